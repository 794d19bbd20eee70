/*
 * Fills the cell table of every fibre-beam section and then computes its properties. For each such
 * property, secset builds a SectionRecords view of its block records, deck records and cells, and
 * checks work space for the estimated profile. It runs the thin-walled profile and warping steps
 * when the section kind asks for them. It then lays out block and deck cells, sets per-cell
 * torsion and warping values, and calls secprop.
 */
#include <cassert>
#include <cmath>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/workarea.hpp"
#include "setup/sections.hpp"

namespace tamos {

// Cell index k runs with i (across nt) fastest, then j (along nw). An arc block splits r1..r2 into
// nt rings and th1..th2 into nw sectors, with each cell at its mid radius and mid angle. Because
// rad is the mid radius, rad*dr*dth is the exact area of each annular sector piece.
void blkcel(const SectionRecords &s) {
  for (std::int32_t r = 1; r <= s.nb; ++r) {
    const std::int32_t nt = s.block(r).along(), nw = s.block(r).across();
    if (s.recKind(r) == kArc) {
      const double r1 = s.rw(r, BlockReal::Radius1), th1 = s.rw(r, BlockReal::Angle1),
                   r2 = s.rw(r, BlockReal::Radius2), th2 = s.rw(r, BlockReal::Angle2);
      const double yc = s.rw(r, BlockReal::ArcCentreY), zc = s.rw(r, BlockReal::ArcCentreZ);
      const double dr = (r2 - r1) / nt, dth = (th2 - th1) / nw;
      for (std::int32_t k = 1; k <= nt * nw; ++k) {
        const std::int32_t i = (k - 1) % nt + 1, j = (k - 1) / nt + 1;
        const double rad = r1 + (i - 0.5) * dr, th = th1 + (j - 0.5) * dth;
        s.cell(r, k).y() = yc + rad * std::cos(th);
        s.cell(r, k).z() = zc + rad * std::sin(th);
        s.cell(r, k).area() = rad * dr * dth;
      }
      continue;
    }
    const double y1 = s.rw(r, BlockReal::Y1), z1 = s.rw(r, BlockReal::Z1),
                 y2 = s.rw(r, BlockReal::Y2), z2 = s.rw(r, BlockReal::Z2);
    const double t1 = s.rw(r, BlockReal::Thickness1), t2 = s.rw(r, BlockReal::Thickness2);
    const double len = std::sqrt((y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
    const double cy = (y2 - y1) / len, cz = (z2 - z1) / len;
    // A straight wall has nw pieces along its length and nt layers across its thickness, which
    // varies linearly from t1 at the first point to t2 at the second.
    const double ds = len / nw;
    // The first face is the reference line moved by t1/2 along the left normal (-cz, cy);
    // the cells are laid from it across the local thickness.
    const double p0y = y1 - 0.5 * t1 * cz, p0z = z1 + 0.5 * t1 * cy;
    for (std::int32_t k = 1; k <= nt * nw; ++k) {
      const std::int32_t i = (k - 1) % nt + 1, j = (k - 1) / nt + 1;
      const double sp = (j - 0.5) * ds;
      // Thickness at the cell's mid-length. With len 10, nw 2, t1 2 and t2 4, the first column has
      // sp 2.5 and t = (7.5*2 + 2.5*4)/10 = 2.5. With nt 1, that cell's area is 2.5*5 = 12.5.
      const double t = ((len - sp) * t1 + sp * t2) / len;
      const double h = t / nt;
      const double u = (i - 0.5) * h;
      // u is measured from the first face along the right normal (cz, -cy), back across the
      // reference line.
      s.cell(r, k).y() = p0y + cy * sp + cz * u;
      s.cell(r, k).z() = p0z + cz * sp - cy * u;
      s.cell(r, k).area() = h * ds;
    }
  }
}

// Deck records are point rows: n points spaced evenly from the first to the last position, ends
// included, each carrying the record's point area. A single point sits at the first position,
// which also avoids dividing by n - 1 = 0.
void dckcel(const SectionRecords &s) {
  for (std::int32_t r = s.nb + 1; r <= s.nb + s.nd; ++r) {
    const std::int32_t n = s.block(r).across();
    if (s.recKind(r) == kArc) {
      const double rad = s.rw(r, BlockReal::PointRadius), th1 = s.rw(r, BlockReal::PointAngle1),
                   th2 = s.rw(r, BlockReal::PointAngle2);
      const double yc = s.rw(r, BlockReal::PointCentreY), zc = s.rw(r, BlockReal::PointCentreZ),
                   area = s.rw(r, BlockReal::PointArea);
      for (std::int32_t k = 1; k <= n; ++k) {
        const double th = n == 1 ? th1 : th1 + (k - 1) * (th2 - th1) / (n - 1);
        s.cell(r, k).y() = yc + rad * std::cos(th);
        s.cell(r, k).z() = zc + rad * std::sin(th);
        s.cell(r, k).area() = area;
      }
      continue;
    }
    const double y1 = s.rw(r, BlockReal::Y1), z1 = s.rw(r, BlockReal::Z1),
                 y2 = s.rw(r, BlockReal::Y2), z2 = s.rw(r, BlockReal::Z2);
    const double area = s.rw(r, BlockReal::PointArea);
    for (std::int32_t k = 1; k <= n; ++k) {
      const double f = n == 1 ? 0.0 : static_cast<double>(k - 1) / (n - 1);
      s.cell(r, k).y() = y1 + f * (y2 - y1);
      s.cell(r, k).z() = z1 + f * (z2 - z1);
      s.cell(r, k).area() = area;
    }
  }
}

// Used for sections that are not thin-walled: block cells get torsion values (-z, y), and deck
// cells get zero torsion and warping values.
void celtor(const SectionRecords &s) {
  for (std::int32_t r = 1; r <= s.nb; ++r) {
    for (std::int32_t k = 1; k <= s.block(r).along() * s.block(r).across(); ++k) {
      s.cell(r, k).torsionY() = -s.cell(r, k).z();
      s.cell(r, k).torsionZ() = s.cell(r, k).y();
    }
  }
  for (std::int32_t r = s.nb + 1; r <= s.nb + s.nd; ++r) {
    for (std::int32_t k = 1; k <= s.block(r).across(); ++k) {
      s.cell(r, k).torsionY() = 0;
      s.cell(r, k).torsionZ() = 0;
      s.cell(r, k).warping() = 0;
    }
  }
}

// Gives upper bounds on profile segments and points, used to size work space before the profile
// exists. Each straight wall adds nb segments and nb + 1 points, each arc adds 2 and 3. For
// example, three straight walls give 9 segments and 12 points.
ProfileEstimate profileEstimate(const SectionRecords &s) {
  // A straight wall may be cut by every other block; an arc makes two segments.
  ProfileEstimate e;
  for (std::int32_t r = 1; r <= s.nb; ++r) {
    if (s.recKind(r) == kArc) {
      e.segs += 2;
      e.points += 3;
    } else {
      e.segs += s.nb;
      e.points += s.nb + 1;
    }
  }
  return e;
}

namespace {

// Kinds 1 and 2 take the thin-walled path, here and in secprop.
bool thinWalled(std::int32_t kind) {
  return kind == 1 || kind == 2;
}

// The thin-walled steps before the cells: profile, point limit, merging, the second storage
// check and the warping function. Returns false when the work space is short (ierr = -1).
bool thinWarping(const SectionRecords &s, const Model &m, const ProfileEstimate &est,
                 std::int64_t firstReal, Span<double> rwk, std::int64_t freeReal,
                 Span<std::int32_t> iwk, std::int64_t freeInt, std::int64_t mxcels, ThinProfile &pf,
                 WarpingField &wf, std::int32_t &ierr) {
  // Real words are taken from the start of rwk in order: 2P point coordinates, then 4S segment
  // values. Integer words take 2S segment ends, 3P point flags and mxcels cell-to-segment entries.
  const std::int64_t S = est.segs, P = est.points;
  std::int64_t at = 0;
  auto takeR = [&](std::int64_t n) {
    Span<double> v = rwk.sub(at, n);
    at += n;
    return v;
  };
  pf.py = takeR(P);
  pf.pz = takeR(P);
  pf.thick = takeR(S);
  pf.shear = takeR(S);
  pf.length = takeR(S);
  pf.arcx = takeR(S);
  std::int64_t ai = 0;
  auto takeI = [&](std::int64_t n) {
    Span<std::int32_t> v = iwk.sub(ai, n);
    ai += n;
    return v;
  };
  pf.ends = takeI(2 * S);
  pf.skind = takeI(P);
  pf.peq = takeI(P);
  pf.pstat = takeI(P);
  pf.cellSeg = takeI(mxcels);

  thinprf(s, m.rmtab, m.cp->lmreal, pf);
  // The run stops, rather than returning an error, when the profile built by thinprf has more
  // points than kMaxProfilePoints.
  if (pf.npoint > kMaxProfilePoints)
    stopRun(StopTo::both,
            {fstr("('** fatal error=>section data defined nodes over ',i8)", pf.npoint)});
  thinnod(pf);

  // The size of the warping system is known only after thinprf and thinnod, so this second check
  // follows them. It covers the neqw by neqw matrix, its vector and three per-segment arrays,
  // placed right after the profile arrays.
  const std::int64_t neqw = pf.neqw;
  chkstor(firstReal + neqw * neqw + neqw + 3 * S, 0, freeReal, freeInt, ierr);
  if (ierr != 0) return false;
  wf.kmat = takeR(neqw * neqw);
  wf.wval = takeR(neqw);
  wf.wder = takeR(S);
  wf.w1 = takeR(S);
  wf.w2 = takeR(S);
  thin00(pf, wf);
  return true;
}

} // namespace

void secset(const Model &m, Span<double> rwk, std::int64_t freeReal, Span<std::int32_t> iwk,
            std::int64_t freeInt, std::int32_t &ierr) {
  assert(freeReal <= rwk.size() && freeInt <= iwk.size());
  // Number of cell records in the whole cell table; it sizes the cell-to-segment list for any
  // section.
  const std::int64_t mxcels = m.celtb.size() / CellReal::kWords;
  for (std::int64_t p = 1; p <= m.cp->nptab; ++p) {
    const PropRecord prop = m.prop(p);
    if (prop.kind().type != ElemType::fibreBeam) continue;

    SectionRecords s;
    s.nb = prop.word(PropInt::Blocks);
    s.nd = prop.word(PropInt::Decks);
    s.kind = prop.word(PropInt::Kind);
    const std::int64_t r0 = prop.word(PropInt::FirstBlock), nrec = s.nb + s.nd;
    // The views cover nb + nd records starting at record r0, blocks before decks. The cells run
    // from the section's first cell to the end of the table.
    s.isblk = Span<const std::int32_t>(m.isblk.sub(BlockInt::kWords * r0, BlockInt::kWords * nrec));
    s.rsblk = Span<const double>(m.rsblk.sub(BlockReal::kWords * r0, BlockReal::kWords * nrec));
    s.cells = m.celtb.from(CellReal::kWords * std::int64_t{prop.word(PropInt::FirstCell)});

    const ProfileEstimate est = profileEstimate(s);
    const std::int64_t needReal = 2 * est.points + 4 * est.segs + 1;
    // A shortfall ends the whole loop with ierr set, so later sections keep their cells and
    // properties unchanged.
    chkstor(needReal, mxcels + 2 * est.segs + 4 * est.points + 1, freeReal, freeInt, ierr);
    if (ierr != 0) return;

    ThinProfile pf;
    WarpingField wf;
    if (thinWalled(s.kind) &&
        !thinWarping(s, m, est, needReal, rwk, freeReal, iwk, freeInt, mxcels, pf, wf, ierr))
      return;

    // The order matters: positions and areas come first, then torsion and warping values, then the
    // integrals in secprop that read them.
    blkcel(s);
    if (s.nd > 0) dckcel(s);
    if (thinWalled(s.kind))
      thincel(s, pf, wf);
    else
      celtor(s);
    secprop(m.prop(p).reals(), s, m.rmtab, m.cp->lmreal);
  }
}

} // namespace tamos
