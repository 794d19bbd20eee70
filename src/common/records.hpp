// Named records of the work areas. Every word of a record that code reads or writes has one
// name here, and the card readers that write a record and the routines that read it go through
// the same name. A record view is a thin accessor over a slice of the work areas: the words stay
// where the layout puts them (word k at offset k - 1), so the model, check-point and result files
// keep their form.
#pragma once

#include <cstdint>

#include "common/kinds.hpp"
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
    // Shells (20, 21).
    ShellShear = 1,        // transverse shear factor
    ShellPointsListed = 2, // listed by the echo under "npnts"; no reader writes it (stays 0)
    ShellRuleListed = 4,   // listed by the echo under "Integral"; no reader writes it (stays 0)
    Thickness1 = 9,        // thickness at corner 1 (2, 3, 4 follow)
    Eccentricity1 = 13,    // offset of the reference surface at corner 1 (2, 3, 4 follow)
  };

  // ---- The constants of the link and spring laws, one group per property card: the reader
  // that stores a word and the law that reads it use the same name. Words no law reads are
  // named for the card only where a reader stores them.

  // /scal (1, 2, 22): the six-dof linear spring.
  struct Scal {
    static constexpr Word K1 = Word(1);       // stiffness of local dof 1 (dofs 2 to 6 follow)
    static constexpr Word Couple26 = Word(7); // |coupling| of dofs 2 and 6 (entered negative)
    static constexpr Word Couple35 = Word(8); // |coupling| of dofs 3 and 5
  };
  // /nspr (3): the nonlinear nodal spring; its curve columns scale the first two words.
  struct Nspr {
    static constexpr Word Strength = Word(1);  // factor of curve column 3: the strength
    static constexpr Word Stiffness = Word(2); // factor of curve column 2: the second slope k2
    static constexpr Word Ratio = Word(3);     // p3: the first slope k1 = p3 k2
  };
  // /gap (6).
  struct Gap {
    static constexpr Word Distance = Word(1);  // the distance at which it closes
    static constexpr Word Stiffness = Word(2); // its stiffness when closed
    static constexpr Word Extra1 = Word(3);    // the second card's five values (to word 7), unread
  };
  // /nsp2 (4): the rubber bearing. Words 3 to 5 hold integer codes as reals.
  struct Nsp2 {
    static constexpr Word Area = Word(1);      // bearing area A
    static constexpr Word Thickness = Word(2); // total rubber thickness t
    static constexpr Word Kind = Word(3);      // kind of bearing KB
    static constexpr Word Grade = Word(4);     // rubber grade KG
    static constexpr Word Unit = Word(5);      // unit code 1 to 4
  };
  // /hsup (30, 31, 32): the eight constants in card order; each sliding law reads its own.
  struct Hsup {
    static constexpr Word Constant1 = Word(1); // the first of the eight (words 1 to 8)
    static constexpr Word Ds2 = Word(8);       // the negative-side position, 0 or negative
  };
  // Type 30 (law usrmdlt): a gap with a yielding stopper and a loading/unloading stopper.
  struct Usrmdlt {
    static constexpr Word K1 = Word(1);      // stiffness of the positive stopper
    static constexpr Word K2 = Word(2);      // loading stiffness of the negative stopper
    static constexpr Word K3 = Word(3);      // its unloading and reloading stiffness
    static constexpr Word Limit = Word(6);   // Fy: limit force of the positive stopper
    static constexpr Word Gap0 = Word(7);    // dA0: initial positive gap
    static constexpr Word NegStop = Word(8); // dB: position of the negative stopper
  };
  // Type 31 (law fsupport): a fixing that breaks and then slides.
  struct Fsupport {
    static constexpr Word K1 = Word(1);       // stiffness of the fixing and the post-break branches
    static constexpr Word K0 = Word(3);       // stick stiffness
    static constexpr Word Break = Word(4);    // Fb: break force of the fixing
    static constexpr Word Friction = Word(5); // Fy: friction force
  };
  // Type 32 (law msupport): a friction slider between two breakable stoppers.
  struct Msupport {
    static constexpr Word K0 = Word(1);       // stick stiffness
    static constexpr Word KS = Word(2);       // stopper stiffness, also the post-break decay
    static constexpr Word Friction = Word(4); // Fy: friction force
    static constexpr Word Break = Word(5);    // Fu: break force of a stopper
    static constexpr Word Residual = Word(6); // Fr: residual friction after a break
    static constexpr Word PosStop = Word(7);  // dP: position of the positive stopper
    static constexpr Word NegStop = Word(8);  // dM: position of the negative stopper
  };
  // /pcca (5) and /pivo (7), which share their card: the links with play.
  struct Pcca {
    static constexpr Word Play = Word(1);  // p: the initial play (/pivo: its magnitude)
    static constexpr Word K1 = Word(2);    // first stiffness
    static constexpr Word K2 = Word(3);    // second stiffness, after yielding
    static constexpr Word Yield = Word(4); // Fy: yield force
  };
  // /dans (8): the skeleton points (p1, p2) and (p3, p4) as (deformation, force).
  struct Dans {
    static constexpr Word P1 = Word(1); // first skeleton deformation
    static constexpr Word P2 = Word(2); // first skeleton force
    static constexpr Word P3 = Word(3); // second skeleton deformation
    static constexpr Word P4 = Word(4); // second skeleton force
    static constexpr Word K3 = Word(5); // third slope
    static constexpr Word Fs = Word(6); // the sliding force fs
  };
  // /oons (9): the skeleton points (d1, f1), (d2, f2), (d3, f3).
  struct Oons {
    static constexpr Word D1 = Word(1);
    static constexpr Word F1 = Word(2);
    static constexpr Word D2 = Word(3);
    static constexpr Word F2 = Word(4);
    static constexpr Word D3 = Word(5);
    static constexpr Word F3 = Word(6);
  };
  // /take (33): word 6 selects the law; words 1 and 2 mean one thing to the bilinear and the
  // degrading laws (selector 1 and 2) and another to the piecewise-linear law (selector 3).
  struct Take {
    static constexpr Word Yield = Word(1);    // selector 1, 2: yield force Fy
    static constexpr Word YieldDef = Word(2); // selector 1, 2: yield deformation dy
    static constexpr Word P1 = Word(1);       // selector 3: positive breakpoints (d1, p1), (d2, p2)
    static constexpr Word D1 = Word(2);
    static constexpr Word P2 = Word(3);
    static constexpr Word D2 = Word(4);
    static constexpr Word Exponent = Word(5); // selector 2: exponent a of the unloading stiffness
    static constexpr Word Law = Word(6);      // 1, 2 (degrading, with a history) or 3, as a real
    static constexpr Word Extra = Word(7);    // the first card's last value, unread
    static constexpr Word N1 = Word(8);       // selector 3: negative breakpoints (e1, n1), (e2, n2)
    static constexpr Word E1 = Word(9);
    static constexpr Word N2 = Word(10);
    static constexpr Word E2 = Word(11); // words 12 and 13 hold the second card's last values
  };
  // /extr (50): the axial member.
  struct Extr {
    static constexpr Word Modulus = Word(1);  // E
    static constexpr Word Modulus2 = Word(2); // E2: the slope beyond a limit
    static constexpr Word Area = Word(4);     // A
    static constexpr Word Yield = Word(5);    // sy: half the width of the elastic range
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
  // The row of the table of element kinds that the type code selects.
  constexpr const ElementKind &kind() const { return kindOf(type()); }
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

// Row i (from 1) of a material table `rmtab` of lmreal fields per material.
template <class R>
constexpr MaterialView<R> materialRow(Span<R> rmtab, std::int64_t lmreal, std::int64_t i) {
  return MaterialView<R>(rmtab.sub(lmreal * (i - 1), lmreal));
}

// ---- Fields 5 to 23 of a material row, by material type. The /mate reader writes each type's
// constants through these names and the type's law reads them through the same names. Several
// types share a layout; each group says which types use it. Field 10 starts at 1.0 in every row
// before the type's card is read. The names convert to the field number, so a law indexes its
// row slice as row(MatCurve::Eps1); a run of fields (a table of curve points) is the first
// field's name plus an offset.

// Ultimate strains and the tension side of the uniaxial laws. The steels (0, 4, 5, 19, 21, 30)
// store one ultimate strain in both 6 and 7 and 0 in 9; the shear table (10) its last strain.
struct MatLimit {
  enum Field : int {
    UltCompression = 6, // ultimate compressive strain (a magnitude)
    UltTension = 7,     // ultimate tensile strain
    CrackStrain = 8,    // concrete: et0, the tension strain at cracking
    TensionEnd = 9,     // concrete: et1, the strain where tension softening ends (0: no tension)
  };
};

// Breakpoints (strain, stress) of the piecewise laws: types 0, 2, 9, 19 and the shear table 10
// three, types 4 and 20 two, the table steel 6 five; types 5 and 22 use the first. Point k is at
// Eps1 + 2 (k - 1) and Sig1 + 2 (k - 1).
struct MatCurve {
  enum Field : int {
    Share = 5, // types 5, 6, 10: share c of the hardening that moves the other side's yield
    Eps1 = 10,
    Sig1 = 11,
    Eps2 = 12,
    Sig2 = 13,
    Eps3 = 14,
    Sig3 = 15,
    Eps4 = 16,
    Sig4 = 17,
    Eps5 = 18,
    Sig5 = 19,
    Beyond = 20, // type 6: the pair after the table (20 = sig5, 21 = 10.0), for the tangent
  };
};

// Concrete with a rising curve and a straight descending branch (types 1, 7 and 31); fields 6-9
// as MatLimit.
struct MatConcrete {
  enum Field : int {
    EpsPeak = 10,   // epscc, the strain at the peak (a magnitude)
    SigPeak = 11,   // sigcc, the peak stress (a magnitude)
    Unloading = 12, // Ec: types 1, 31 2 sigcc / epscc, type 7 the card's E
    Descent = 13,   // Edes, the slope of the descending branch
    Spare14 = 14,   // written 0; no law reads 14 and 15
    Spare15 = 15,
    UnloadShare = 16, // type 31: share of the stress that unloads linearly (0.8; type 7 0.2)
  };
};

// Exponential concrete (type 3); fields 6-9 as MatLimit.
struct MatExpConcrete {
  enum Field : int {
    EpsPeak = 10,   // strain at the peak
    SigPeak = 11,   // peak stress
    Stiffness = 12, // factor c1 of the initial modulus c1 sig1 / eps1 (2.0)
    Height = 13,    // factor c2 of the envelope height c1 sig1 c2 (2.8571429)
  };
};

// Menegotto-Pinto steel (type 4): breakpoints 1 and 2 as MatCurve, then the curvature terms.
struct MatMenegotto {
  enum Field : int {
    R0 = 14, // initial curvature exponent (20.0)
    A1 = 15, // its reduction terms (18.5 and 0.15)
    A2 = 16,
  };
};

// Multi-linear steel (type 5): share and first breakpoint as MatCurve, then the hardening.
struct MatMultiLinear {
  enum Field : int {
    HardeningStart = 13, // epsst, the strain where hardening starts
    Hardening = 14,      // Est, the hardening modulus
    Decay = 15,          // guzi, the decay of the hardening modulus
  };
};

// Cyclic plateau-hardening steel (type 8): first breakpoint as MatCurve, then the curve terms.
struct MatPlateau {
  enum Field : int {
    Plateau = 12, // plateau length lp
    A0 = 13,      // hardening terms a0, b0, c0
    B0 = 14,
    C0 = 15,
    Ka = 16, // narrowing of the elastic range
    La = 17, // transition-curve length terms
    Lb = 18,
    Ma = 19, // transition-curve exponent terms
    Mb = 20,
    Kc = 21, // narrowing exponent
    M0 = 22, // exponent at zero hardening strain
  };
};

// Ramberg-Osgood shear law (type 15).
struct MatRambergOsgood {
  enum Field : int {
    GammaMax = 10, // reference shear strain
    TauMax = 11,   // reference shear stress, G GammaMax
    Alpha = 12,
    Beta = 13,
  };
};

// Laws with a different breakpoint on each side (types 21 and 30); 6, 7 as MatLimit.
struct MatTwoSided {
  enum Field : int {
    EpsPlus = 10, // positive breakpoint
    SigPlus = 11,
    EpsMinus = 12, // negative breakpoint (stored with its sign)
    SigMinus = 13,
    SlopePlus = 14,  // second slope beyond the positive breakpoint
    SlopeMinus = 15, // second slope beyond the negative one
  };
};

// Shell layer laws (types 11, 12 and 13; type 14 is stored as 11). Field 23 is the stress
// cut-off of every layer law (0: none); no card writes it.
struct MatShell {
  enum Field : int {
    IsoShare = 5,      // von Mises: share of isotropic hardening
    Curve = 10,        // von Mises: not 0 when the yield stress follows the curve 14-21
    Yield = 11,        // von Mises: initial yield stress
    Tangent = 12,      // von Mises: tangent modulus Et
    DpK = 11,          // Drucker-Prager: k
    DpAlpha = 12,      // Drucker-Prager: alpha
    DpHyperbolic = 13, // Drucker-Prager (13): the hyperbolic term, squared
    DpLimit = 15,      // Drucker-Prager: a cut-off below this makes the layer nearly void
    CurveStrain1 = 14, // von Mises curve: four strains, then four stresses
    CurveStress1 = 18,
    Cutoff = 23,
  };
};

// ---- Section block record r of `isblk` (4 integers): one block or deck of fibre cells. The
// section reader writes the kind and the material id into the code word; the model set-up
// writes the cells before the record and turns the id into the material's index.
struct BlockInt {
  enum Word : int {
    Along = 1,     // cell divisions along the block (a deck: 1)
    Across = 2,    // cell divisions across it (a deck: its points)
    FirstCell = 3, // cells of the section before the record
    Code = 4,      // kind * kCodeBase + material (an id as read, the index after set-up)
  };
  static constexpr int kWords = 4;
  static constexpr std::int32_t kCodeBase = 1000000;
  // Record kinds: a straight block or deck, an arc block or deck.
  static constexpr std::int32_t kStraight = 0, kArc = 1;
};

// A view of block record r. `I` is the word type, const for a reader.
template <class I> class BlockView {
public:
  static constexpr int kWords = BlockInt::kWords;
  constexpr explicit BlockView(Span<I> w) : w_(w) {}
  // Record r (from 1) of the block records.
  constexpr BlockView(Span<I> isblk, std::int64_t r) : w_(isblk.sub(kWords * (r - 1), kWords)) {}
  // A writable view reads as well.
  template <class I2>
  constexpr BlockView(const BlockView<I2> &b) // NOLINT(google-explicit-constructor)
      : w_(b.words()) {}

  constexpr I &word(BlockInt::Word w) const { return w_(w); }
  constexpr I &along() const { return w_(BlockInt::Along); }
  constexpr I &across() const { return w_(BlockInt::Across); }
  constexpr I &firstCell() const { return w_(BlockInt::FirstCell); }
  constexpr I &code() const { return w_(BlockInt::Code); }
  constexpr std::int32_t kind() const { return code() / BlockInt::kCodeBase; }
  constexpr std::int32_t material() const { return code() % BlockInt::kCodeBase; }
  // Writes the code word of a record of the given kind and material.
  constexpr void setCode(std::int32_t kind, std::int32_t material) const {
    code() = static_cast<std::int32_t>(std::int64_t{kind} * BlockInt::kCodeBase + material);
  }
  constexpr std::int64_t cells() const { return std::int64_t{along()} * across(); }
  // The whole record, in the order of its words.
  constexpr Span<I> words() const { return w_; }

private:
  Span<I> w_;
};

using BlockRecord = BlockView<std::int32_t>;
using BlockRecordIn = BlockView<const std::int32_t>;

// ---- Spring row r of the links and springs (types 3, 4, 5, 7, 8, 9, 30 to 33 and 50): what
// their laws keep between increments. Gaps keep their own rows (`gapst`, `igsta`).
struct SpringState;
struct SpringRow {
  double &nsst1;            // the law's first state word (a spring: the largest deformation)
  double &deformation;      // nsst2: the accumulated deformation
  double &force;            // nsst3: the force (sliding supports, take links, springs)
  Span<double> nshis;       // kHistory (5) history words of the law
  Span<std::int32_t> insta; // kState (3) state words, word 1 the state code
  static constexpr int kHistory = 5, kState = 3;

  // The row as values, and the words of a state that `words` (SpringWords) selects put back.
  inline SpringState load() const;
  inline void store(const SpringState &s, unsigned words) const;
};

// The eleven words of a spring row as values. A link kernel reads the committed state of its
// row and writes its trial state into a copy of it; the element loop puts back the words that
// every force pass keeps (the trial branch a later stiffness pass reads) and, in a commit pass,
// the whole trial state. Words are numbered from 1 as in the row: his(w) is nshis word w and
// state(w) insta word w.
struct SpringState {
  double largest = 0.0, deformation = 0.0, force = 0.0; // nsst1, nsst2, nsst3 (as SpringRow)
  double nshis[SpringRow::kHistory] = {};
  std::int32_t insta[SpringRow::kState] = {};

  constexpr double &his(int w) { return nshis[w - 1]; }
  constexpr double his(int w) const { return nshis[w - 1]; }
  constexpr std::int32_t &state(int w) { return insta[w - 1]; }
  constexpr std::int32_t state(int w) const { return insta[w - 1]; }
};

// Masks of spring-row words, for SpringRow::store.
struct SpringWords {
  static constexpr unsigned none = 0;
  static constexpr unsigned largest = 1u << 0, deformation = 1u << 1, force = 1u << 2;
  static constexpr unsigned his(int w) { return 1u << (2 + w); }
  static constexpr unsigned state(int w) { return 1u << (7 + w); }
  static constexpr unsigned all = (1u << 11) - 1;
};

inline SpringState SpringRow::load() const {
  SpringState s;
  s.largest = nsst1;
  s.deformation = deformation;
  s.force = force;
  for (int w = 1; w <= kHistory; ++w) s.his(w) = nshis(w);
  for (int w = 1; w <= kState; ++w) s.state(w) = insta(w);
  return s;
}

inline void SpringRow::store(const SpringState &s, unsigned words) const {
  if (words == SpringWords::none) return;
  if (words == SpringWords::all) {
    nsst1 = s.largest;
    deformation = s.deformation;
    force = s.force;
    for (int w = 1; w <= kHistory; ++w) nshis(w) = s.his(w);
    for (int w = 1; w <= kState; ++w) insta(w) = s.state(w);
    return;
  }
  if ((words & SpringWords::largest) != 0) nsst1 = s.largest;
  if ((words & SpringWords::deformation) != 0) deformation = s.deformation;
  if ((words & SpringWords::force) != 0) force = s.force;
  for (int w = 1; w <= kHistory; ++w)
    if ((words & SpringWords::his(w)) != 0) nshis(w) = s.his(w);
  for (int w = 1; w <= kState; ++w)
    if ((words & SpringWords::state(w)) != 0) insta(w) = s.state(w);
}

// The words of a spring row by link family: what each word of nshis (His) and insta (State)
// holds, and which words a force pass keeps in every pass (kEveryPass; a commit pass keeps them
// all). The words nsst1 to nsst3 are SpringState::largest, deformation and force.
struct SpringWord {
  // Nonlinear nodal spring (nspr, 3): largest the amplitude reached, deformation, force.
  struct Nspr {
    enum State : int {
      TrialBranch = 1, // the branch (-1, 0, 1) of the last force pass, for the stiffness
      Branch = 2,      // the committed branch the law steps from
    };
    static constexpr unsigned kEveryPass = SpringWords::state(TrialBranch);
  };
  // Rubber bearing (nsp2, 4): largest the deformation reached, deformation, force.
  struct Bearing {
    enum State : int { Code = 1 };               // the law's state code
    enum His : int { Branch1 = 1, Branch2 = 2 }; // the loop's branch points
    static constexpr unsigned kEveryPass = SpringWords::none;
  };
  // Links with play (pcca 5, pivo 7) and the take link (33), through their law's LinkState:
  // deformation and force as the law's.
  struct Law {
    enum State : int { Code = 1 };     // the law's state code
    enum His : int { X1 = 1, X2 = 2 }; // the law's two history values
    static constexpr unsigned kEveryPass = SpringWords::none;
  };
  // Origin-oriented multi-linear link (oons, 9).
  struct Oons {
    enum State : int {
      Branch = 1,      // the committed branch: 0 to 2 the skeleton, 3 towards the origin
      TrialBranch = 2, // the branch of the last force pass, for the stiffness
    };
    enum His : int {
      Deformation = 1,   // where the committed step ended
      Force = 2,         // the committed force
      ReversalDef = 3,   // the last reversal point (deformation, force), kept in every pass
      ReversalForce = 4, //
    };
    static constexpr unsigned kEveryPass = SpringWords::state(TrialBranch) |
                                           SpringWords::his(ReversalDef) |
                                           SpringWords::his(ReversalForce);
  };
  // Link with sliding after its outer corner (dans, 8).
  struct Dans {
    enum State : int {
      Branch = 1,      // the committed branch 0 to 4
      Corner = 2,      // 0 until the outer corner is passed, then its side (+1, -1)
      TrialBranch = 3, // the branch of the last force pass, for the stiffness
    };
    enum His : int { Deformation = 1, Force = 2 }; // the committed deformation and force
    static constexpr unsigned kEveryPass = SpringWords::state(TrialBranch);
  };
  // Sliding supports (30, 31, 32): deformation the position u0, force the force f0.
  struct Support {
    enum State : int {
      Code = 1,     // the law's state code
      Positive = 2, // odd while the positive side (stopper, fixing) holds
      Negative = 3, // the same for the negative side
    };
    enum His : int {
      Flag = 1,    // 1.0 from the start, unread
      Edge = 2,    // type 30: dA, the edge of the positive gap
      LiftOff = 3, // type 30: uR, where the negative stopper lifted off
      Turn = 4,    // type 30: the force of the last reversal; 31, 32: the force where the
                   // decay (31) or the stopper (32) branch was left
      Slope = 5,   // the slope of the state
    };
    static constexpr unsigned kEveryPass = SpringWords::none;
  };
  // Axial member (extr, 50).
  struct Axial {
    enum State : int {
      Branch = 1,      // the committed state: 0 inside the range, -1 past the upper limit, 1
                       // past the lower one
      TrialBranch = 2, // the state of the last force pass
    };
    enum His : int {
      Strain = 1, // total strain
      Stress = 2, // stress (0 after every commit: each increment starts from zero stress)
      Upper = 3,  // upper limit (0 stands for +sy)
      Lower = 4,  // lower limit (0 stands for -sy)
      Slope = 5,  // slope word: 0 after every commit, E once a force pass has run
    };
    static constexpr unsigned kEveryPass =
        SpringWords::state(TrialBranch) | SpringWords::his(Slope);
  };
};

// ---- Gap row r (`gapst`, `igsta`) as values: the distance of its nodes (committed) and its
// status (1 closed, 0 open), which every force pass keeps for the stiffness.
struct GapState {
  double distance = 0.0;
  std::int32_t closed = 0;
};

// Load slots of a load-case record (word 1 the number of increments, slot k in words 3k - 1 to
// 3k + 1: count, ildat offset, rldat offset).
enum LoadSlotKind : std::int32_t {
  kSlotForce = 1,     // /forc nodal forces
  kSlotEnforced = 2,  // /endi enforced displacements
  kSlotElement = 3,   // /ploa element loads
  kSlotPrestress = 4, // /pres prestress
  kSlotUnused = 5,
  kSlotStrain = 6,   // /stra initial-strain load
  kSlotCreep = 7,    // /cree creep load
  kSlotPressure = 8, // /sufl surface pressure
  kSlotAccel = 9,    // /acce acceleration
  kSlotLayer = 10,   // /stre shell layer stresses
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

// ---- Section cell k of `celtb` (6 reals), written by the section set-up: the cell's centre and
// area, and its torsion and warping terms (a solid section's block cell: wy = -z, wz = y; a
// thin-walled section's: from its wall profile; a deck point: 0).
struct CellReal {
  enum Word : int {
    Y = 1,        // centre y
    Z = 2,        // centre z
    Area = 3,     // area
    TorsionY = 4, // torsion term wy
    TorsionZ = 5, // torsion term wz
    Warping = 6,  // warping function wn
  };
  static constexpr int kWords = 6;
};

template <class R> class CellView {
public:
  constexpr CellView() = default;
  constexpr CellView(Span<R> celtb, std::int64_t k)
      : row_(celtb.sub(CellReal::kWords * (k - 1), CellReal::kWords)) {}
  constexpr R &word(CellReal::Word w) const { return row_(w); }
  constexpr R &y() const { return row_(CellReal::Y); }
  constexpr R &z() const { return row_(CellReal::Z); }
  constexpr R &area() const { return row_(CellReal::Area); }
  constexpr R &torsionY() const { return row_(CellReal::TorsionY); }
  constexpr R &torsionZ() const { return row_(CellReal::TorsionZ); }
  constexpr R &warping() const { return row_(CellReal::Warping); }

private:
  Span<R> row_;
};

using CellRecord = CellView<double>;

// ---- Fibre-cell point r: one row per cell at every station of the fibre elements (the
// element's first state row plus the cell's place in its section). Its material point is its
// stress `sgcel` and total strain `epcel` (three components each: axial, then the shears in y
// and z), its law history `hicel` (4 words) and its state code `stcel`; the strain load of the
// current increment is `eicel` (three components) with its factor `eacel`. `R` is the state's
// word type, `I` the state code's and `L` the load's (const for a reader).
struct CellComp {
  enum : int { Axial = 1, ShearY = 2, ShearZ = 3 };
  static constexpr int kComps = 3, kHistory = 4;
};

template <class R, class I, class L> struct CellPoints {
  Span<R> sgcel, epcel, hicel;
  Span<I> stcel;
  Span<L> eicel, eacel;

  constexpr CellPoints() = default;
  constexpr CellPoints(Span<R> sg, Span<R> ep, Span<R> hi, Span<I> st, Span<L> ei, Span<L> ea)
      : sgcel(sg), epcel(ep), hicel(hi), stcel(st), eicel(ei), eacel(ea) {}
  // A writable view reads as well.
  template <class R2, class I2, class L2>
  constexpr CellPoints(const CellPoints<R2, I2, L2> &c) // NOLINT(google-explicit-constructor)
      : sgcel(c.sgcel), epcel(c.epcel), hicel(c.hicel), stcel(c.stcel), eicel(c.eicel),
        eacel(c.eacel) {}

  constexpr Span<R> stress(std::int64_t r) const { return comps(sgcel, r); }
  constexpr Span<R> strain(std::int64_t r) const { return comps(epcel, r); }
  constexpr Span<R> history(std::int64_t r) const {
    return hicel.sub(CellComp::kHistory * (r - 1), CellComp::kHistory);
  }
  constexpr I &code(std::int64_t r) const { return stcel(r); }
  constexpr Span<L> imposed(std::int64_t r) const { return comps(eicel, r); }
  constexpr L &factor(std::int64_t r) const { return eacel(r); }

private:
  template <class T> static constexpr Span<T> comps(Span<T> s, std::int64_t r) {
    return s.sub(CellComp::kComps * (r - 1), CellComp::kComps);
  }
};

// The cell points as the analysis holds them, all writable.
using CellPointRecords = CellPoints<double, std::int32_t, double>;

// ---- Truss row r of a general truss (types 11 and 111): one material point per component c
// (1 axial, 2 and 3 the shears in y and z), each with its state code `itsta`, total strain
// `eptru`, stress `sgtru` and 4 law history words `hitru`.
struct TrussState;
struct TrussRow {
  static constexpr int kComps = 3, kHistory = 4;
  Span<std::int32_t> itsta; // kComps
  Span<double> hitru;       // kComps x kHistory
  Span<double> eptru;       // kComps
  Span<double> sgtru;       // kComps

  std::int32_t &code(int c) const { return itsta(c); }
  double &strain(int c) const { return eptru(c); }
  double &stress(int c) const { return sgtru(c); }
  Span<double> history(int c) const { return hitru.sub(kHistory * (c - 1), kHistory); }

  // The row as values, and a state put back whole (a commit).
  inline TrussState load() const;
  inline void store(const TrussState &s) const;
};

// A truss row as values: a kernel reads the committed state and writes its trial state; a
// commit pass of the element loop puts the trial state back, and keeps `forces` as the
// element's committed end forces (elfor).
struct TrussState {
  struct Point {
    double stress = 0.0, strain = 0.0;
    std::int32_t code = 0;
    double history[TrussRow::kHistory] = {};
  };
  Point comp[TrussRow::kComps]; // component c at comp[c - 1]
  double forces[12] = {};       // the small-displacement end forces a commit keeps

  constexpr Point &at(int c) { return comp[c - 1]; }
  constexpr const Point &at(int c) const { return comp[c - 1]; }
};

inline TrussState TrussRow::load() const {
  TrussState s;
  for (int c = 1; c <= kComps; ++c) {
    TrussState::Point &p = s.at(c);
    p.stress = stress(c);
    p.strain = strain(c);
    p.code = code(c);
    const Span<double> h = history(c);
    for (int w = 1; w <= kHistory; ++w) p.history[w - 1] = h(w);
  }
  return s;
}

inline void TrussRow::store(const TrussState &s) const {
  for (int c = 1; c <= kComps; ++c) {
    const TrussState::Point &p = s.at(c);
    stress(c) = p.stress;
    strain(c) = p.strain;
    code(c) = p.code;
    const Span<double> h = history(c);
    for (int w = 1; w <= kHistory; ++w) h(w) = p.history[w - 1];
  }
}

// ---- Rod row r of `rodst` (6 reals): the section strains of an elastic beam (type 10), in
// the order of its section forces, the axial strain first.
struct RodReal {
  enum Word : int { Axial = 1 };
  static constexpr int kWords = 6;
};

// Row r (from 1) of a table of rod rows.
template <class R> constexpr Span<R> rodRow(Span<R> rodst, std::int64_t r) {
  return rodst.sub(RodReal::kWords * (r - 1), RodReal::kWords);
}

// ---- Section block record r of `rsblk` (6 reals): the geometry of a block or a deck, whose
// words depend on its kind (`BlockRecord::kind()`).
struct BlockReal {
  enum Word : int {
    // Straight block: a wall from (y1, z1) to (y2, z2), thick t1 at the first end and t2 at the
    // second. Straight deck: points from (y1, z1) to (y2, z2).
    Y1 = 1,
    Z1 = 2,
    Y2 = 3,
    Z2 = 4,
    Thickness1 = 5,
    Thickness2 = 6,
    // Arc block: the ring sector between radii r1 and r2 and angles th1 and th2 (radians)
    // about (yc, zc).
    Radius1 = 1,
    Angle1 = 2,
    Radius2 = 3,
    Angle2 = 4,
    ArcCentreY = 5,
    ArcCentreZ = 6,
    // Arc deck: points on radius r from angle th1 to th2 (radians) about (yc, zc).
    PointRadius = 1,
    PointAngle1 = 2,
    PointAngle2 = 3,
    PointCentreY = 4,
    PointCentreZ = 5,
    PointArea = 6, // a deck of either kind: the area of each point
  };
  static constexpr int kWords = 6;
};

template <class R> class BlockRealView {
public:
  constexpr BlockRealView(Span<R> rsblk, std::int64_t r)
      : row_(rsblk.sub(BlockReal::kWords * (r - 1), BlockReal::kWords)) {}
  constexpr R &word(BlockReal::Word w) const { return row_(w); }
  // The whole record, in the order of its words.
  constexpr Span<R> row() const { return row_; }

private:
  Span<R> row_;
};

// ---- Rows that are plain runs of words: the node, element and property tables whose rows
// every routine takes whole (a node's coordinates, an element's nodes and equation numbers).
// Row r (from 1) of such a table is `rowOf<n>(table, r)`; the accessors of Model and Analysis
// and the functions below name the tables' row lengths.
struct RowWords {
  static constexpr int kXyz = 3;            // coord, coord0: x, y, z of a node
  static constexpr int kNodeDofs = 6;       // idof, disp, ddisp, rload, unbal: the 6 dofs of a node
  static constexpr int kOrientation = 3;    // vvec: the orientation vector of a property
  static constexpr int kMpc = 36;           // mpctb: the 6 x 6 matrix of an MPC record
  static constexpr int kMpcColumns = 6;     // mpcdof: per row of that matrix, its column dof code
  static constexpr int kElemNodes = 2;      // lnods: the end nodes of a two-node element
  static constexpr int kElemEqs = 12;       // leqns, elfor: its 12 dofs
  static constexpr int kElemVectors = 6;    // dvec1, dvec2: its orientation vector, twice
  static constexpr int kQbNodes = 3;        // lnodqb: the nodes of a three-node beam
  static constexpr int kQbEqs = 18;         // leqqb, qbfor: its 18 dofs
  static constexpr int kQbVectors = 9;      // dvecq1, dvecq2: a vector at each of its nodes
  static constexpr int kShellNodes = 4;     // lnods4: the corner nodes of a shell
  static constexpr int kShellNormals = 12;  // shax: a normal at each corner
  static constexpr int kShellThickness = 4; // shthk: a thickness at each corner
};

// Row r (from 1) of a table of rows of N words.
template <int N, class T> constexpr Span<T> rowOf(Span<T> table, std::int64_t r) {
  return table.sub(N * (r - 1), N);
}
// The coordinates of node n in `coord` or `coord0` (x, y, z as words 1 to 3).
template <class T> constexpr Span<T> xyzOf(Span<T> coord, std::int64_t n) {
  return rowOf<RowWords::kXyz>(coord, n);
}
// The six dof words of node n in a per-node table (`idof`, `disp`, `ddisp`, `rload`, `unbal`).
template <class T> constexpr Span<T> nodeDofs(Span<T> table, std::int64_t n) {
  return rowOf<RowWords::kNodeDofs>(table, n);
}
// The orientation vector of property p in `vvec`.
template <class T> constexpr Span<T> orientationOf(Span<T> vvec, std::int64_t p) {
  return rowOf<RowWords::kOrientation>(vvec, p);
}
// The 6 x 6 matrix (column by column) of MPC record r in `mpctb`.
template <class T> constexpr Span<T> mpcMatrix(Span<T> mpctb, std::int64_t r) {
  return rowOf<RowWords::kMpc>(mpctb, r);
}

// A record of N words in a table of such records; the views below name its words.
template <int N, class I> class WordsView {
public:
  static constexpr int kWords = N;
  constexpr WordsView(Span<I> table, std::int64_t r) : w_(rowOf<N>(table, r)) {}

protected:
  constexpr I &at(int k) const { return w_(k); }

private:
  Span<I> w_;
};

// ---- Reference pair of an element in `lpros` (two-node elements), `lproqb` (three-node beams)
// or `lpros4` (shells), 2 integers: its property (an id as read, the property's index after the
// model set-up) and its state row (springs, gaps, rods, trusses), or a fibre element's cell rows
// before its first.
template <class I> class ElemRefView : public WordsView<2, I> {
public:
  using WordsView<2, I>::WordsView;
  constexpr I &property() const { return this->at(1); }
  constexpr I &stateRow() const { return this->at(2); }
};
template <class I> constexpr ElemRefView<I> elemRef(Span<I> table, std::int64_t e) {
  return {table, e};
}

// ---- Support record k of `ispc` (2 integers): a node (an id as read, its number after the
// model set-up) and its restraint code, one digit per dof, dof 6 rightmost.
template <class I> class SupportView : public WordsView<2, I> {
public:
  using WordsView<2, I>::WordsView;
  constexpr I &node() const { return this->at(1); }
  constexpr I &code() const { return this->at(2); }
};
template <class I> constexpr SupportView<I> supportRec(Span<I> ispc, std::int64_t k) {
  return {ispc, k};
}

// ---- Node-pair record r of `mpcnd` (an MPC record) or `ndeqtb` (a node equality), 3 integers:
// the master and the slave node (ids as read, numbers after the model set-up) and the code of
// the tied dofs, one digit per dof.
template <class I> class PairView : public WordsView<3, I> {
public:
  using WordsView<3, I>::WordsView;
  constexpr I &master() const { return this->at(1); }
  constexpr I &slave() const { return this->at(2); }
  constexpr I &code() const { return this->at(3); }
};
template <class I> constexpr PairView<I> pairRec(Span<I> table, std::int64_t r) {
  return {table, r};
}

// ---- Print record c of `lcprt` (5 integers): the load case's print intervals in increments
// (0: never), one per section of the results; the print cards /dpri, /fpri, /spri, /rpri set
// words 1 to 4 in that order, no card sets word 5.
struct LcPrintInt {
  enum Word : int {
    Displacements = 1, // /dpri: nodal displacements
    Forces = 2,        // /fpri: element forces
    Stresses = 3,      // /spri: cell and layer stresses
    Reactions = 4,     // /rpri: reactions and unbalance
    Loads = 5,         // the applied loads
  };
  static constexpr int kWords = 5;
};

// ---- Load items in `ildat` (integers) and `rldat` (reals). The items of one load type follow
// each other, each with its type's numbers of integer and real words; the views below name the
// words of item k (from 1) of a run of items of one type, given the run's first integer and real
// words. Node, element and shell words hold ids as read and the indices after the model set-up.
// A /pres item has a width of its own and is read in turn (PrestressItems).
template <int NI, int NR, class I, class R> class LoadItemView {
public:
  static constexpr int kInts = NI;
  static constexpr int kReals = NR;
  // The words are found when read, so that a caller reading only the integer words needs no
  // real words at hand.
  constexpr LoadItemView(Span<I> ints, Span<R> reals, std::int64_t k)
      : i_(ints), r_(reals), k_(k) {}

protected:
  constexpr I &iw(int j) const { return i_(NI * (k_ - 1) + j); }
  constexpr R &rw(int j) const { return r_(NR * (k_ - 1) + j); }

private:
  Span<I> i_;
  Span<R> r_;
  std::int64_t k_;
};

// /forc and /endi: the node, the dof 1..6 and the force or displacement.
template <class I, class R> class NodeLoadItem : public LoadItemView<2, 1, I, R> {
public:
  using LoadItemView<2, 1, I, R>::LoadItemView;
  constexpr I &node() const { return this->iw(1); }
  constexpr I &dof() const { return this->iw(2); }
  constexpr R &value() const { return this->rw(1); }
};

// /ploa: the element (over the two-node elements and the three-node beams), the direction 1..6,
// and a load from the fraction a to the fraction b of the element, pa at a and pb at b.
template <class I, class R> class ElemLoadItem : public LoadItemView<2, 4, I, R> {
public:
  using LoadItemView<2, 4, I, R>::LoadItemView;
  constexpr I &element() const { return this->iw(1); }
  constexpr I &dof() const { return this->iw(2); }
  constexpr R &a() const { return this->rw(1); }
  constexpr R &b() const { return this->rw(2); }
  constexpr R &pa() const { return this->rw(3); }
  constexpr R &pb() const { return this->rw(4); }
};

// /stra and /cree: the element, the material whose cells take the load, the strain and the
// coefficient of the cells.
template <class I, class R> class CellLoadItem : public LoadItemView<2, 2, I, R> {
public:
  using LoadItemView<2, 2, I, R>::LoadItemView;
  constexpr I &element() const { return this->iw(1); }
  constexpr I &material() const { return this->iw(2); }
  constexpr R &strain() const { return this->rw(1); }
  constexpr R &coef() const { return this->rw(2); }
};

// /sufl: the shell and its corner pressures 1..4.
template <class I, class R> class PressureItem : public LoadItemView<1, 4, I, R> {
public:
  using LoadItemView<1, 4, I, R>::LoadItemView;
  constexpr I &shell() const { return this->iw(1); }
  constexpr R &pressure(int c) const { return this->rw(c); }
};

// /acce: the element over all families (0: every element), the direction 1..6 and the
// acceleration in units of gravity.
template <class I, class R> class AccelItem : public LoadItemView<2, 1, I, R> {
public:
  using LoadItemView<2, 1, I, R>::LoadItemView;
  constexpr I &element() const { return this->iw(1); }
  constexpr I &dof() const { return this->iw(2); }
  constexpr R &accel() const { return this->rw(1); }
};

// /stre: the shell, the stress component 1..6, and four pairs j = 1..4 of an in-plane point
// 1..4 and its stress.
template <class I, class R> class LayerStressItem : public LoadItemView<6, 4, I, R> {
public:
  using LoadItemView<6, 4, I, R>::LoadItemView;
  constexpr I &shell() const { return this->iw(1); }
  constexpr I &component() const { return this->iw(2); }
  constexpr I &point(int j) const { return this->iw(2 + j); }
  constexpr R &stress(int j) const { return this->rw(j); }
};

// /pres: 2 + n integers and n reals: the element, the signed pair count m, n = max(1, |m|)
// numbers (from integer word 3 on) and their n values. m = 0 is one value for the whole element.
struct PrestressItem {
  enum Word : int { Element = 1, Count = 2, FirstNumber = 3 };
  std::int32_t e = 0, m = 0, n = 1;
  Span<const std::int32_t> nums; // n numbers
  Span<const double> vals;       // n values
};

// The `count` prestress items that start at the first words of `ints` and `reals`, one after
// another.
class PrestressItems {
public:
  constexpr PrestressItems(Span<const std::int32_t> ints, Span<const double> reals,
                           std::int64_t count)
      : ints_(ints), reals_(reals), count_(count) {}
  constexpr bool next(PrestressItem &it) {
    if (k_ >= count_) return false;
    ++k_;
    const Span<const std::int32_t> w = ints_.from(ip_);
    it.e = w(PrestressItem::Element);
    it.m = w(PrestressItem::Count);
    it.n = it.m > 1 ? it.m : (it.m < -1 ? -it.m : 1);
    it.nums = w.sub(PrestressItem::FirstNumber - 1, it.n);
    it.vals = reals_.sub(rp_, it.n);
    ip_ += PrestressItem::FirstNumber - 1 + it.n;
    rp_ += it.n;
    return true;
  }

private:
  Span<const std::int32_t> ints_;
  Span<const double> reals_;
  std::int64_t count_, k_ = 0, ip_ = 0, rp_ = 0;
};

// Item k (from 1) of type V among the items that follow the first `ints` words of `ildat` and
// the first `reals` words of `rldat`, for reading.
template <template <class, class> class V, class I, class R>
constexpr V<const I, const R> loadItem(Span<I> ildat, Span<R> rldat, std::int64_t ints,
                                       std::int64_t reals, std::int64_t k) {
  return {Span<const I>(ildat.from(ints)), Span<const R>(rldat.from(reals)), k};
}

} // namespace tamos
