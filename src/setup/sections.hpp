// Fibre cross-sections: the cells of every section, its properties and the warping of thin-walled
// sections.
#pragma once

#include <cstdint>

#include "common/layout.hpp"
#include "common/span.hpp"

namespace tamos {

// ---- one fibre section
// Record kinds of a section block code (kind x 1000000 + material index).
inline constexpr std::int32_t kCodeBase = BlockInt::kCodeBase;
inline constexpr std::int32_t kStraight = BlockInt::kStraight;
inline constexpr std::int32_t kArc = BlockInt::kArc;

// The block records and the cell rows of one section. Records hold 4 integers (isblk, see
// BlockInt) and 6 reals (rsblk, see BlockReal): the nb blocks first, then the nd decks. A
// record's first cell counts the cells of the section before it; cell rows (see CellReal) are
// counted from the section's first row.
struct SectionRecords {
  std::int32_t nb = 0, nd = 0;
  std::int32_t kind = 0;          // section kind: 1 or 2 thin-walled, any other value solid
  Span<const std::int32_t> isblk; // from the section's first record on
  Span<const double> rsblk;       // from the section's first record on
  Span<double> cells;             // celtb from the section's first row on

  BlockRecordIn block(std::int32_t rec) const { return BlockRecordIn(isblk, rec); }
  double rw(std::int32_t rec, BlockReal::Word w) const {
    return BlockRealView<const double>(rsblk, rec).word(w);
  }
  std::int32_t recKind(std::int32_t rec) const { return block(rec).kind(); }
  std::int32_t recMat(std::int32_t rec) const { return block(rec).material(); }
  // Cell row k (from 1) of the section's record rec.
  CellRecord cell(std::int32_t rec, std::int32_t k) const {
    return CellRecord(cells, std::int64_t{block(rec).firstCell()} + k);
  }
};

// Cells of the nb blocks: ycel, zcel, area.
void blkcel(const SectionRecords &s);
// Point fibres of the nd decks: ycel, zcel, area.
void dckcel(const SectionRecords &s);
// Torsion terms of a solid section: wy = -zcel, wz = ycel for block cells; deck points 0.
void celtor(const SectionRecords &s);
// Sums the cells into words 1-7 and 11-15 of the section's real property record `rp` (E and G
// of the materials from `rmtab`, `lmreal` reals per material).
void secprop(Span<double> rp, const SectionRecords &s, Span<const double> rmtab,
             std::int32_t lmreal);

// ---- thin-walled sections
// Sizes of the profile work space for a section of the given blocks: S segments and P points
// at most.
struct ProfileEstimate {
  std::int64_t segs = 0, points = 0;
};
ProfileEstimate profileEstimate(const SectionRecords &s);
inline constexpr std::int32_t kMaxProfilePoints = 1000;

// The wall profile of a thin-walled section, as views into the set-up's work space.
struct ThinProfile {
  std::int32_t npoint = 0, nseg = 0, neqw = 0;
  // Per point: coordinates; the merge target, which becomes the equation number (0: unused);
  // a status word.
  Span<double> py, pz;
  Span<std::int32_t> peq, pstat;
  // Per segment: end points (2 words), kind (0 straight, 1 arc), thickness, shear modulus,
  // length, and for an arc the term by which the swept area exceeds that of its chord.
  Span<std::int32_t> ends, skind;
  Span<double> thick, shear, length, arcx;
  // Segment of each cell of the section (0: none).
  Span<std::int32_t> cellSeg;
};
// Profile points and segments of the section's blocks, and the cell-to-segment map.
void thinprf(const SectionRecords &s, Span<const double> rmtab, std::int32_t lmreal,
             ThinProfile &pf);
// Merges the points that the walls share and numbers the warping variables (neqw).
void thinnod(ThinProfile &pf);
// Warping values of the solved profile: per segment the derivative and the two end values.
struct WarpingField {
  Span<double> kmat, wval; // warping matrix (neqw x neqw) and values (neqw)
  Span<double> wder, w1, w2;
};
// Assembles the warping system K w = F.
void thinasm(const ThinProfile &pf, WarpingField &wf);
// Solves for the warping function, subtracts its thickness-weighted mean (thinnrm) and lists
// the derivatives. A singular system stops the run.
void thin00(const ThinProfile &pf, WarpingField &wf);
void thinnrm(const ThinProfile &pf, Span<double> wval);
// The arc branch of the warping system for one segment, which no path reaches: km = [k, -k; -k,
// k] with k = 0.5 G t, and the load pair f = (k r1 (th2 - th1), -k r1 (th2 - th1)).
void thinseg(Mat<2, 2> &km, double (&f)[2], double g, double t, double r1, double th1, double th2);
// Segment lengths from their end points and the centroid (yc, zc) of the profile's segment
// mid-points weighted by thickness x length, subtracted from every point; no path reaches it. A
// profile without thickness-length leaves the points and gives (0, 0).
void thinctr(ThinProfile &pf, double &yc, double &zc);
// Warping-based torsion terms wy, wz and warping values wn of the block cells, with the cell
// listing; deck points get 0.
void thincel(const SectionRecords &s, const ThinProfile &pf, const WarpingField &wf);

// ---- the section set-up
// For every fibre-section property (type code 0) in order: checks the work space the section
// needs, builds its cells and torsion terms (after the warping function for a thin-walled
// section) and its properties. Reads the counts of `m.cp` (nptab, lpint, lpreal, lmreal) and
// the rows of m.celtb (mxcels = its length / 6).
// rwk, iwk: the free work space after the model arrays; freeReal, freeInt: the lengths the
// storage checks count as available (at most the lengths of the views). ierr is -1 when a check
// fails; the sections after it get no cells.
void secset(const Model &m, Span<double> rwk, std::int64_t freeReal, Span<std::int32_t> iwk,
            std::int64_t freeInt, std::int32_t &ierr);

} // namespace tamos
