// Named records of the work areas. Every word of a record that code reads or writes has one
// name here, and the card readers that write a record and the routines that read it go through
// the same name. A record view is a thin accessor over a slice of the work areas: the words stay
// where the layout puts them (word k at offset k - 1), so the model, check-point and result files
// keep their form.
#pragma once

#include <cstdint>

#include "common/span.hpp"

namespace tamos {

// ---- Property record p: `iptab` (lpint = 8 integers), `rptab` (lpreal = 24 reals) and the
// orientation vector `vvec` (3 reals). Word 5 is the element type code of every property; what
// the other words hold depends on the kind, so one word can carry several names, each for the
// kinds named beside it.
struct PropInt {
  enum Word : int {
    Material = 1,   // material (an id as read, the material's index after the model set-up)
    Direction = 1,  // links and springs: the local dof 1..6 they act on
    Master = 1,     // rigid link: master node (an id as read, the node's index after set-up)
    Blocks = 1,     // fibre section: number of block records nb
    Material2 = 2,  // /gtru: material of the shear component in y (0 none)
    Decks = 2,      // fibre section: number of deck records nd
    Points = 2,     // shell: thickness points (or rule row); nonlinear spring: curve points
    Material3 = 3,  // /gtru: material of the shear component in z (0 none)
    Rule = 3,       // shell: thickness rule as read
    FirstBlock = 4, // fibre section: block records stored before the section's first
    Selector = 4,   // shell: thickness-rule selector (0, 1, or minus a `thtab` row)
    CurveRow = 4,   // nonlinear spring: `nsptb` rows before the first point of its curve
    Type = 5,       // element type code
    Kind = 6,       // fibre section: 0 solid, > 0 thin-walled (warping terms)
    Pins = 7,       // pin-release code of the twelve flags (0: none)
    FirstCell = 8,  // fibre section: cell rows of `celtb` before the section's first
  };
};

struct PropReal {
  enum Word : int {
    // Beams (elastic beam 10, fibre section 0 as the section set-up writes it, truss 11/111).
    Area = 1,         // area A (fibre section: divided by the first block's modulus)
    FirstMomentY = 2, // first moment coupling axial force and bending about y
    FirstMomentZ = 3, // first moment coupling axial force and bending about z
    InertiaY = 4,     // second moment about y
    InertiaZ = 5,     // second moment about z
    InertiaYZ = 6,    // product moment
    Torsion = 7,      // torsion constant
    ShearY = 8,       // shear factor in y
    ShearZ = 9,       // shear factor in z
    ShearT = 10,      // fibre section: torsion shear factor
    Width = 11,       // fibre section: extent in y
    Height = 12,      // fibre section: extent in z
    CentreY = 13,     // fibre section: (ymin + ymax) / (ymin - ymax)
    CentreZ = 14,     // fibre section: (zmin + zmax) / (zmin - zmax)
    Warping = 15,     // fibre section: warping constant
    // Links and springs.
    Gap = 1,          // gap (6): the distance at which it closes
    GapStiffness = 2, // gap (6): its stiffness when closed
    TakeLaw = 6,      // take link (33): its law, 1, 2 (degrading, with a history) or 3
    // Shells (20, 21).
    ShellShear = 1,     // transverse shear factor
    Thickness1 = 9,     // thickness at corner 1 (2, 3, 4 follow)
    Eccentricity1 = 13, // offset of the reference surface at corner 1 (2, 3, 4 follow)
  };
};

// A view of property record p. `I` and `R` are the work-area word types, const for a reader.
template <class I, class R> class PropView {
public:
  constexpr PropView(Span<I> iptab, Span<R> rptab, Span<R> vvec, std::int64_t lpint,
                     std::int64_t lpreal, std::int64_t p)
      : iptab_(iptab), rptab_(rptab), vvec_(vvec), ioff_(lpint * (p - 1)), roff_(lpreal * (p - 1)),
        voff_(3 * (p - 1)), lpint_(lpint), lpreal_(lpreal) {}

  constexpr I &word(PropInt::Word w) const { return iptab_[ioff_ + w - 1]; }
  constexpr R &real(PropReal::Word w) const { return rptab_[roff_ + w - 1]; }
  constexpr I &type() const { return word(PropInt::Type); }
  constexpr I &material() const { return word(PropInt::Material); }
  // Corner c (1..4) of a shell: its thickness and its offset.
  constexpr R &thickness(int c) const { return rptab_[roff_ + PropReal::Thickness1 + c - 2]; }
  constexpr R &eccentricity(int c) const { return rptab_[roff_ + PropReal::Eccentricity1 + c - 2]; }
  // The whole record, for the routines that take it as a slice (words from 1).
  constexpr Span<I> ints() const { return iptab_.sub(ioff_, lpint_); }
  constexpr Span<R> reals() const { return rptab_.sub(roff_, lpreal_); }
  constexpr Span<R> vvec() const { return vvec_.sub(voff_, 3); }

private:
  Span<I> iptab_;
  Span<R> rptab_, vvec_;
  std::int64_t ioff_, roff_, voff_, lpint_, lpreal_;
};

using PropRecord = PropView<std::int32_t, double>;

// ---- Material row i: `rmtab` (lmreal = 23 reals). Fields 1 to 4 are common to every type; the
// fields after them are the constants of the type's law, which each law reads in its own order.
struct MatReal {
  enum Word : int {
    Modulus = 1,      // elastic modulus E
    ShearModulus = 2, // shear modulus G
    Gravity = 3,      // specific gravity (weight per volume)
    Expansion = 4,    // thermal expansion coefficient
  };
};

template <class R> class MaterialView {
public:
  constexpr explicit MaterialView(Span<R> row) : row_(row) {}
  constexpr R &field(MatReal::Word w) const { return row_(w); }
  constexpr R &modulus() const { return row_(MatReal::Modulus); }
  constexpr R &shearModulus() const { return row_(MatReal::ShearModulus); }
  // The whole row, for the laws (field k is row(k)).
  constexpr Span<R> row() const { return row_; }

private:
  Span<R> row_;
};

using MatRecord = MaterialView<double>;

// ---- Section block record r of `isblk` (4 integers): one block or deck of fibre cells.
class BlockRecord {
public:
  constexpr explicit BlockRecord(Span<const std::int32_t> w) : w_(w) {}
  constexpr std::int32_t along() const { return w_(1); }     // cell divisions along the block
  constexpr std::int32_t across() const { return w_(2); }    // cell divisions across it
  constexpr std::int32_t firstCell() const { return w_(3); } // section cells before its first
  constexpr std::int32_t code() const { return w_(4); }      // kind * 1000000 + material
  constexpr std::int32_t material() const { return w_(4) % 1000000; }
  constexpr std::int64_t cells() const { return std::int64_t{w_(1)} * w_(2); }

private:
  Span<const std::int32_t> w_;
};

// ---- Spring row r of the links and springs (types 3, 4, 5, 7, 8, 9, 30 to 33 and 50): what
// their laws keep between increments. Gaps keep their own rows (`gapst`, `igsta`).
struct SpringRow {
  double &nsst1;            // the law's first state word (a spring: the largest deformation)
  double &deformation;      // nsst2: the accumulated deformation
  double &force;            // nsst3: the force (sliding supports, take links, springs)
  Span<double> nshis;       // 5 history words of the law
  Span<std::int32_t> insta; // 3 state words, word 1 the state code
};

// ---- Load case c of `lctab` (llcase = 31 integers): its number of increments, then one slot of
// three words per load type t (1 to 10): the number of the case's items of that type and the
// words of `ildat` and `rldat` before the first of them.
struct LoadCaseInt {
  enum Word : int {
    Increments = 1, // increments the case is applied in
    SlotCount = 2,  // slot 1: items of load type 1 (slot t at word + 3 (t - 1))
    SlotInts = 3,   // slot 1: `ildat` words before its first item
    SlotReals = 4,  // slot 1: `rldat` words before its first item
  };
  static constexpr int kSlotWords = 3;
};

template <class I> class LoadCaseView {
public:
  constexpr LoadCaseView(Span<I> lctab, std::int64_t llcase, std::int64_t c)
      : row_(lctab.sub(llcase * (c - 1), llcase)) {}
  constexpr I &increments() const { return row_(LoadCaseInt::Increments); }
  constexpr I &count(int t) const { return slot(LoadCaseInt::SlotCount, t); }
  constexpr I &intsBefore(int t) const { return slot(LoadCaseInt::SlotInts, t); }
  constexpr I &realsBefore(int t) const { return slot(LoadCaseInt::SlotReals, t); }

private:
  constexpr I &slot(LoadCaseInt::Word w, int t) const {
    return row_(w + LoadCaseInt::kSlotWords * (t - 1));
  }
  Span<I> row_;
};

using LoadCaseRecord = LoadCaseView<std::int32_t>;

} // namespace tamos
