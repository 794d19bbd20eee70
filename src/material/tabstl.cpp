// Table laws: elastic inside a moving range [L, U]; beyond it the yield stress follows a point
// table of (strain, stress) as a function of the accumulated plastic strain, the range moving
// with it and growing by the hardening share c. Type 6 has a table of 5 points (tabstl), the
// shear-panel type 10 one of 3 (shrtab, for one shear component).
//
// Row fields: 5 c; point i at fields 10 + 2(i-1) (strain) and 11 + 2(i-1) (stress); the pair
// after the table serves the tangent beyond the last point.
// History: 1 accumulated strain (below eps1 counts as eps1), 2 U (0 counts as sig1), 3 L (0
// counts as -sig1). States: 0 elastic, -k / +k yielding in tension / compression on segment k.
#include <algorithm>
#include <cmath>

#include "material/material.hpp"

namespace tamos {

namespace {

// x times the share |over| / |rise| of a step that overshoots a limit; a step that raises no
// stress (zero modulus) counts whole.
double beyond(double x, double over, double rise) {
  return rise == 0.0 ? x : x * std::abs(over) / std::abs(rise);
}

// Stress on segment j (points j and j+1) at the strain x. A segment of zero length (two equal
// strains) gives the stress of its right end.
double onSegment(Span<const double> table, std::int32_t j, double x) {
  const double x0 = table(2 * j - 1), y0 = table(2 * j);
  const double x1 = table(2 * j + 1), y1 = table(2 * j + 2);
  if (x1 == x0) return y1;
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

MatState tablaw(Span<const double> row, const MatState &old, double deps, std::int32_t n) {
  if (std::abs(deps) < 1e-20) return old;
  MatState trial = old;
  const double c = row(MatCurve::Share), eps1 = row(MatCurve::Eps1), sig1 = row(MatCurve::Sig1),
               e = sig1 / eps1;
  double acc = old.h(1) < eps1 ? eps1 : old.h(1);
  double u = old.h(2) == 0.0 ? sig1 : old.h(2);
  double l = old.h(3) == 0.0 ? -sig1 : old.h(3);

  const double t = old.sig + e * deps;
  enum { elastic, tension, compression } step = elastic;
  double dp = 0.0;
  if (old.code == 0) {
    if (t > u) {
      step = tension;
      dp = beyond(std::abs(deps), t - u, e * deps);
    } else if (t < l) {
      step = compression;
      dp = beyond(std::abs(deps), t - l, e * deps);
    }
  } else if (old.code >= 1) {
    if (deps < 0.0) {
      step = compression;
      dp = std::abs(deps);
    } else if (t > u) {
      step = tension;
      dp = beyond(std::abs(deps), t - u, e * deps);
    }
  } else {
    if (deps > 0.0) {
      step = tension;
      dp = std::abs(deps);
    } else if (t < l) {
      step = compression;
      dp = beyond(std::abs(deps), t - l, e * deps);
    }
  }

  const Span<const double> table = row.sub(MatCurve::Eps1 - 1, 2 * n);
  double ds = 0.0;
  std::int32_t seg = 0;
  switch (step) {
  case elastic:
    trial.code = 0;
    trial.sig = t;
    break;
  case tension: {
    tabwalk(ds, seg, acc, dp, table, n);
    u += ds;
    trial.code = -seg;
    const double sy = sig1 + c * (u - sig1);
    l = std::max(l, u - 2.0 * sy);
    trial.sig = u;
    break;
  }
  case compression: {
    tabwalk(ds, seg, acc, dp, table, n);
    l -= ds;
    trial.code = seg;
    const double sy = sig1 + c * (std::abs(l) - sig1);
    u = std::min(u, l + 2.0 * sy);
    trial.sig = l;
    break;
  }
  }
  trial.h(1) = acc;
  trial.h(2) = u;
  trial.h(3) = l;
  return trial;
}

void tablawt(double &et, Span<const double> row, const MatState &trial) {
  const double e = row(MatCurve::Sig1) / row(MatCurve::Eps1);
  if (trial.code == 0) {
    et = e;
    return;
  }
  // Segment k runs from point k to point k+1; point n+1 is the pair after the table.
  const std::int32_t k = std::abs(trial.code);
  const double x0 = row(MatCurve::Eps1 + 2 * (k - 1)), y0 = row(MatCurve::Sig1 + 2 * (k - 1));
  const double x1 = row(MatCurve::Eps1 + 2 * k), y1 = row(MatCurve::Sig1 + 2 * k);
  et = x1 == x0 ? 0.001 * e : std::max(0.001 * e, (y1 - y0) / (x1 - x0));
}

} // namespace

void tabwalk(double &ds, std::int32_t &seg, double &x, double dx, Span<const double> table,
             std::int32_t n) {
  auto strain = [&](std::int32_t i) { return table(2 * i - 1); };
  std::int32_t j = n - 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (strain(i) > x) {
      j = i - 1;
      break;
    }
  }
  const double y0 = onSegment(table, j, x);
  const double xn = x + dx;
  while (xn > strain(j + 1)) {
    if (j + 1 >= n) { // past the last point: the walk stops there
      x = strain(n);
      ds = table(2 * n) - y0;
      seg = n;
      return;
    }
    ++j;
  }
  x = xn;
  ds = onSegment(table, j, xn) - y0;
  seg = j;
}

MatState tabstl(Span<const double> row, const MatState &old, double deps) {
  return tablaw(row, old, deps, 5);
}

MatState shrtab(Span<const double> row, const MatState &old, double deps) {
  return tablaw(row, old, deps, 3);
}

void tabstlt(double &et, Span<const double> row, const MatState &trial) {
  tablawt(et, row, trial);
}

void shrtabt(double &et, Span<const double> row, const MatState &trial) {
  tablawt(et, row, trial);
}

} // namespace tamos
