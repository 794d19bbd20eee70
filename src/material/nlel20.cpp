// Nonlinear-elastic laws driven by the total strain: slope E between the two breakpoints and an
// outer slope beyond each, the same path on loading and unloading. Type 20 is symmetric
// (nlel20), type 21 has its own breakpoint and outer slope on each side (nlel21). No history.
//
// Type 20 row fields: 1 E, 10 eps1, 11 sig1, 12 eps2, 13 sig2; states 0 inside, 1 outside.
// Type 21 row fields: 1 E, 10 eps+, 11 sig+, 12 eps- (negative), 13 sig- (negative), 14 outer
// slope on the tension side, 15 on the compression side; states 0 inside, -1 beyond eps+, 1
// beyond eps-. Their tangents: type 20 E inside and the second branch's slope outside (nlel20t),
// types 21 and 30 E inside and the side's outer slope beyond its breakpoint (bilint).
#include <cmath>

#include "material/material.hpp"

namespace tamos {

namespace {

// One side of the law: its breakpoint (strain, stress), the slope beyond it and the state code
// out there.
struct Side {
  double eps, sig, slope;
  std::int32_t state;
};

MatState nlel(const MatState &old, double deps, double e, const Side &pos, const Side &neg) {
  if (std::abs(deps) <= static_cast<double>(1e-10f)) return old;
  MatState trial = old;
  const double s = old.sig, x = old.eps, xn = old.eps + deps;
  if (x > pos.eps) {
    if (xn < neg.eps) {
      // Across the whole inner range in one step: each part of the step with its own slope.
      trial.sig =
          s + pos.slope * (pos.eps - x) + e * (neg.eps - pos.eps) + neg.slope * (xn - neg.eps);
      trial.code = neg.state;
    } else if (xn < pos.eps) {
      const double f = (pos.eps - x) / deps;
      trial.sig = s + deps * (e * (1.0 - f) + pos.slope * f);
      trial.code = 0;
    } else {
      trial.sig = s + pos.slope * deps;
      trial.code = pos.state;
    }
  } else if (x < neg.eps) {
    if (xn > pos.eps) {
      trial.sig =
          s + neg.slope * (neg.eps - x) + e * (pos.eps - neg.eps) + pos.slope * (xn - pos.eps);
      trial.code = pos.state;
    } else if (xn > neg.eps) {
      const double f = (neg.eps - x) / deps;
      trial.sig = s + deps * (e * (1.0 - f) + neg.slope * f);
      trial.code = 0;
    } else {
      trial.sig = s + neg.slope * deps;
      trial.code = neg.state;
    }
  } else if (xn > pos.eps) {
    const double f = (pos.eps - x) / deps;
    trial.sig = pos.sig + (1.0 - f) * deps * pos.slope;
    trial.code = pos.state;
  } else if (xn < neg.eps) {
    const double f = (neg.eps - x) / deps;
    trial.sig = neg.sig + (1.0 - f) * deps * neg.slope;
    trial.code = neg.state;
  } else {
    trial.sig = s + e * deps;
    trial.code = 0;
  }
  return trial;
}

} // namespace

MatState nlel20(Span<const double> row, const MatState &old, double deps) {
  const double eps1 = row(MatCurve::Eps1), sig1 = row(MatCurve::Sig1);
  const double e2 = (row(MatCurve::Sig2) - sig1) / (row(MatCurve::Eps2) - eps1);
  return nlel(old, deps, row(MatReal::Modulus), {eps1, sig1, e2, 1}, {-eps1, -sig1, e2, 1});
}

MatState nlel21(Span<const double> row, const MatState &old, double deps) {
  return nlel(
      old, deps, row(MatReal::Modulus),
      {row(MatTwoSided::EpsPlus), row(MatTwoSided::SigPlus), row(MatTwoSided::SlopePlus), -1},
      {row(MatTwoSided::EpsMinus), row(MatTwoSided::SigMinus), row(MatTwoSided::SlopeMinus), 1});
}

// Type 20: E inside the breakpoints, the secant slope of the second branch outside.
void nlel20t(double &et, Span<const double> row, const MatState &t) {
  et = t.code == 0 ? row(MatReal::Modulus)
                   : (row(MatCurve::Sig2) - row(MatCurve::Sig1)) /
                         (row(MatCurve::Eps2) - row(MatCurve::Eps1));
}

// Types 21 and 30: field 14 beyond the positive breakpoint, 15 beyond the negative one.
void bilint(double &et, Span<const double> row, const MatState &t) {
  et = t.code == -1  ? row(MatTwoSided::SlopePlus)
       : t.code == 1 ? row(MatTwoSided::SlopeMinus)
                     : row(MatReal::Modulus);
}

} // namespace tamos
