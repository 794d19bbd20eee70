#include <algorithm>
#include <cmath>
#include <utility>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "setup/sections.hpp"

namespace tamos {

namespace {

// An arc wall is two segments, split at its middle angle: row j of its nw rows of cells lies on
// the first one when its angle is before the middle.
bool onFirstHalf(std::int32_t j, std::int32_t nw) {
  return 2 * j - 1 < nw;
}

// The wall of a straight block: reference line, unit direction and length.
struct Wall {
  double y1, z1, cy, cz, len;
  Wall(const SectionRecords &s, std::int32_t r)
      : y1(s.rw(r, BlockReal::Y1)), z1(s.rw(r, BlockReal::Z1)), cy(s.rw(r, BlockReal::Y2) - y1),
        cz(s.rw(r, BlockReal::Z2) - z1), len(std::sqrt(cy * cy + cz * cz)) {
    cy /= len;
    cz /= len;
  }
  double along(double y, double z) const { return (y - y1) * cy + (z - z1) * cz; }
};

} // namespace

void thinprf(const SectionRecords &s, Span<const double> rmtab, std::int32_t lmreal,
             ThinProfile &pf) {
  std::int32_t np = 0, ns = 0;
  auto addPoint = [&](double y, double z) {
    ++np;
    pf.py(np) = y;
    pf.pz(np) = z;
    return np;
  };
  auto addSeg = [&](std::int32_t p1, std::int32_t p2, std::int32_t kind, double t, double g,
                    double len, double arcx) {
    ++ns;
    pf.ends(2 * ns - 1) = p1;
    pf.ends(2 * ns) = p2;
    pf.skind(ns) = kind;
    pf.thick(ns) = t;
    pf.shear(ns) = g;
    pf.length(ns) = len;
    pf.arcx(ns) = arcx;
    return ns;
  };
  auto mapRow = [&](std::int32_t r, std::int32_t j, std::int32_t seg) {
    const std::int32_t nt = s.block(r).along();
    for (std::int32_t i = 1; i <= nt; ++i)
      pf.cellSeg(s.block(r).firstCell() + (j - 1) * nt + i) = seg;
  };

  for (std::int32_t b = 1; b <= s.nb; ++b) {
    const std::int32_t nt = s.block(b).along(), nw = s.block(b).across();
    for (std::int32_t k = 1; k <= nt * nw; ++k) pf.cellSeg(s.block(b).firstCell() + k) = 0;
    const double g = materialRow(rmtab, lmreal, s.recMat(b)).shearModulus();

    if (s.recKind(b) == kArc) {
      // The middle line of the sector, at the mean radius, through three points.
      const double r1 = s.rw(b, BlockReal::Radius1), th1 = s.rw(b, BlockReal::Angle1),
                   r2 = s.rw(b, BlockReal::Radius2), th2 = s.rw(b, BlockReal::Angle2);
      const double yc = s.rw(b, BlockReal::ArcCentreY), zc = s.rw(b, BlockReal::ArcCentreZ);
      const double rm = 0.5 * (r1 + r2), half = 0.5 * (th2 - th1);
      const std::int32_t pa = addPoint(yc + rm * std::cos(th1), zc + rm * std::sin(th1));
      const std::int32_t pm =
          addPoint(yc + rm * std::cos(th1 + half), zc + rm * std::sin(th1 + half));
      const std::int32_t pb = addPoint(yc + rm * std::cos(th2), zc + rm * std::sin(th2));
      // The area an arc sweeps exceeds that of its chord by rm^2 (dth - sin dth) / 2.
      const double len = rm * std::fabs(half), arcx = rm * rm * (half - std::sin(half));
      const std::int32_t g1 = addSeg(pa, pm, kArc, r2 - r1, g, len, arcx);
      const std::int32_t g2 = addSeg(pm, pb, kArc, r2 - r1, g, len, arcx);
      for (std::int32_t j = 1; j <= nw; ++j) mapRow(b, j, onFirstHalf(j, nw) ? g1 : g2);
      continue;
    }

    const Wall w(s, b);
    const double t2 = s.rw(b, BlockReal::Thickness2);
    const std::int32_t first = addPoint(w.y1, w.z1);
    addPoint(s.rw(b, BlockReal::Y2), s.rw(b, BlockReal::Z2));
    // Every other straight block whose line crosses this wall near it cuts the wall there.
    for (std::int32_t c = 1; c <= s.nb; ++c) {
      if (c == b || s.recKind(c) == kArc) continue;
      const Wall o(s, c);
      const double tc = s.rw(c, BlockReal::Thickness2);
      const double det = w.cy * o.cz - w.cz * o.cy;
      if (std::fabs(det) < 0.0001) continue;
      const double dy = o.y1 - w.y1, dz = o.z1 - w.z1;
      const double sb = (dy * o.cz - dz * o.cy) / det;
      const double sc = (dy * w.cz - dz * w.cy) / det;
      if (!(-tc < sb && sb < w.len + tc && -t2 < sc && sc < o.len + t2)) continue;
      const double xy = w.y1 + sb * w.cy, xz = w.z1 + sb * w.cz;
      std::int32_t at;
      if (sb < 0.501 * tc)
        at = first;
      else if (std::fabs(sb - w.len) < 0.501 * tc)
        at = first + 1;
      else
        at = addPoint(xy, xz);
      pf.py(at) = xy;
      pf.pz(at) = xz;
    }
    // The wall's points in order along it.
    const std::int32_t last = np;
    auto sAt = [&](std::int32_t p) { return w.along(pf.py(p), pf.pz(p)); };
    for (std::int32_t i = first; i < last; ++i) {
      for (std::int32_t j = i + 1; j <= last; ++j) {
        if (sAt(j) < sAt(i)) {
          std::swap(pf.py(i), pf.py(j));
          std::swap(pf.pz(i), pf.pz(j));
        }
      }
    }
    const std::int32_t seg0 = ns + 1;
    for (std::int32_t p = first; p < last; ++p)
      addSeg(p, p + 1, kStraight, t2, g, sAt(p + 1) - sAt(p), 0);
    // Each row of cells lies on the segment that ends at the first point beyond its position.
    const double sFirst = sAt(first), sLast = sAt(last);
    for (std::int32_t j = 1; j <= nw; ++j) {
      const double pos = sFirst + (j - 0.5) * (sLast - sFirst) / nw;
      for (std::int32_t p = first + 1; p <= last; ++p) {
        if (sAt(p) > pos) {
          mapRow(b, j, seg0 + (p - first - 1));
          break;
        }
      }
    }
  }
  pf.npoint = np;
  pf.nseg = ns;
}

void thinnod(ThinProfile &pf) {
  const std::int32_t np = pf.npoint, ns = pf.nseg;
  double tmax = 0;
  for (std::int32_t g = 1; g <= ns; ++g) tmax = std::max(tmax, pf.thick(g));
  for (std::int32_t i = 1; i <= np; ++i) {
    pf.peq(i) = i;
    pf.pstat(i) = 1;
  }
  // A point within an eighth of the thickness of a wall that ends at it is merged into the
  // first point found near it; a point that others were merged into is kept.
  for (std::int32_t i = 1; i <= np; ++i) {
    for (std::int32_t j = 1; j <= np; ++j) {
      if (i == j) continue;
      const double d = std::hypot(pf.py(i) - pf.py(j), pf.pz(i) - pf.pz(j));
      if (d > 0.5 * tmax) continue;
      bool found = false;
      for (std::int32_t g = 1; g <= ns && !found; ++g)
        found = (pf.ends(2 * g - 1) == j || pf.ends(2 * g) == j) && pf.thick(g) * 0.125 >= d;
      if (found && pf.pstat(j) != 2) {
        pf.pstat(j) = 0;
        pf.peq(j) = i;
        pf.pstat(i) = 2;
      }
    }
  }
  // Segment ends move to the point their point was merged into, following merged points to the
  // one that was kept (a merge never makes a cycle: a kept point is not merged again).
  for (std::int32_t e = 1; e <= 2 * ns; ++e) {
    std::int32_t p = pf.ends(e);
    for (std::int32_t step = 0; pf.peq(p) != p && step < np; ++step) p = pf.peq(p);
    pf.ends(e) = p;
  }
  for (std::int32_t i = 1; i <= np; ++i) pf.pstat(i) = 0;
  for (std::int32_t e = 1; e <= 2 * ns; ++e) pf.pstat(pf.ends(e)) = 1;
  pf.neqw = 0;
  for (std::int32_t i = 1; i <= np; ++i) pf.peq(i) = pf.pstat(i) != 0 ? ++pf.neqw : 0;
  fput(listing(), "(' neqw=',i6)", pf.neqw);
}

void thincel(const SectionRecords &s, const ThinProfile &pf, const WarpingField &wf) {
  static const Format head("(6x,'ycel    zcel       area        wy',8x,'wz         wn ')");
  static const Format line("(3f10.4,3(1x,1pe10.3))");
  for (std::int32_t b = 1; b <= s.nb; ++b) {
    const std::int32_t nt = s.block(b).along(), nw = s.block(b).across();
    const bool arc = s.recKind(b) == kArc;
    for (std::int32_t k = 1; k <= nt * nw; ++k) {
      const std::int32_t g = pf.cellSeg(s.block(b).firstCell() + k);
      const double y = s.cell(b, k).y(), z = s.cell(b, k).z();
      double cy, cz, sp;
      if (arc) {
        // Along the arc in the direction of its angles, at the cell's angle.
        const double th1 = s.rw(b, BlockReal::Angle1), th2 = s.rw(b, BlockReal::Angle2);
        const std::int32_t j = (k - 1) / nt + 1;
        const double th = th1 + (j - 0.5) * (th2 - th1) / nw;
        const double sgn = th2 >= th1 ? 1.0 : -1.0;
        cy = -sgn * std::sin(th);
        cz = sgn * std::cos(th);
        const double tha = onFirstHalf(j, nw) ? th1 : 0.5 * (th1 + th2);
        sp =
            0.5 * (s.rw(b, BlockReal::Radius1) + s.rw(b, BlockReal::Radius2)) * std::fabs(th - tha);
      } else {
        const Wall w(s, b);
        cy = w.cy;
        cz = w.cz;
        sp = 0;
        if (g > 0) {
          const std::int32_t p1 = pf.ends(2 * g - 1);
          sp = std::fabs((y - pf.py(p1)) * cy + (z - pf.pz(p1)) * cz);
        }
      }
      double wd = 0, wn = 0;
      if (g > 0) {
        const double len = pf.length(g);
        wd = wf.wder(g);
        wn = len > 0 ? ((len - sp) * wf.w1(g) + sp * wf.w2(g)) / len : wf.w1(g);
      }
      s.cell(b, k).torsionY() = (cz * y + wd) * cy + cz * cz * z;
      s.cell(b, k).torsionZ() = (wd - cy * z) * cz - cy * cy * y;
      s.cell(b, k).warping() = wn;
    }
    fput(listing(), "('block no=',i8)", b);
    fput(listing(), head);
    for (std::int32_t k = 1; k <= nt * nw; ++k)
      fput(listing(), line, s.cell(b, k).y(), s.cell(b, k).z(), s.cell(b, k).area(),
           s.cell(b, k).torsionY(), s.cell(b, k).torsionZ(), s.cell(b, k).warping());
  }
  for (std::int32_t r = s.nb + 1; r <= s.nb + s.nd; ++r) {
    for (std::int32_t k = 1; k <= s.block(r).across(); ++k) {
      s.cell(r, k).torsionY() = 0;
      s.cell(r, k).torsionZ() = 0;
      s.cell(r, k).warping() = 0;
    }
  }
}

} // namespace tamos
