// Nonlinear-elastic laws driven by the total strain: slope E between the two breakpoints and an
// outer slope beyond each, the same path on loading and unloading. Type 20 is symmetric
// (nlel20), type 21 has its own breakpoint and outer slope on each side (nlel21). No history.
//
// Type 20 row fields: 1 E, 10 eps1, 11 sig1, 12 eps2, 13 sig2; states 0 inside, 1 outside.
// Type 21 row fields: 1 E, 10 eps+, 11 sig+, 12 eps- (negative), 13 sig- (negative), 14 outer
// slope on the tension side, 15 on the compression side; states 0 inside, -1 beyond eps+, 1
// beyond eps-.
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

void nlel(double &sigNew, double deps, std::int32_t &cstat, std::int32_t pstat, double sigOld,
          double epsOld, double e, const Side &pos, const Side &neg) {
  if (std::abs(deps) <= static_cast<double>(1e-10f)) {
    sigNew = sigOld;
    cstat = pstat;
    return;
  }
  const double s = sigOld, x = epsOld, xn = epsOld + deps;
  if (x > pos.eps) {
    if (xn < neg.eps) {
      // Across the whole inner range in one step: each part of the step with its own slope.
      sigNew = s + pos.slope * (pos.eps - x) + e * (neg.eps - pos.eps) + neg.slope * (xn - neg.eps);
      cstat = neg.state;
    } else if (xn < pos.eps) {
      const double f = (pos.eps - x) / deps;
      sigNew = s + deps * (e * (1.0 - f) + pos.slope * f);
      cstat = 0;
    } else {
      sigNew = s + pos.slope * deps;
      cstat = pos.state;
    }
  } else if (x < neg.eps) {
    if (xn > pos.eps) {
      sigNew = s + neg.slope * (neg.eps - x) + e * (pos.eps - neg.eps) + pos.slope * (xn - pos.eps);
      cstat = pos.state;
    } else if (xn > neg.eps) {
      const double f = (neg.eps - x) / deps;
      sigNew = s + deps * (e * (1.0 - f) + neg.slope * f);
      cstat = 0;
    } else {
      sigNew = s + neg.slope * deps;
      cstat = neg.state;
    }
  } else if (xn > pos.eps) {
    const double f = (pos.eps - x) / deps;
    sigNew = pos.sig + (1.0 - f) * deps * pos.slope;
    cstat = pos.state;
  } else if (xn < neg.eps) {
    const double f = (neg.eps - x) / deps;
    sigNew = neg.sig + (1.0 - f) * deps * neg.slope;
    cstat = neg.state;
  } else {
    sigNew = s + e * deps;
    cstat = 0;
  }
}

} // namespace

void nlel20(double &sigNew, double deps, std::int32_t &cstat, std::int32_t pstat, std::int32_t,
            double sigOld, double epsOld, Span<const double> row) {
  const double eps1 = row(10), sig1 = row(11);
  const double e2 = (row(13) - sig1) / (row(12) - eps1);
  nlel(sigNew, deps, cstat, pstat, sigOld, epsOld, row(1), {eps1, sig1, e2, 1},
       {-eps1, -sig1, e2, 1});
}

void nlel21(double &sigNew, double deps, std::int32_t &cstat, std::int32_t pstat, std::int32_t,
            double sigOld, double epsOld, Span<const double> row) {
  nlel(sigNew, deps, cstat, pstat, sigOld, epsOld, row(1), {row(10), row(11), row(14), -1},
       {row(12), row(13), row(15), 1});
}

} // namespace tamos
