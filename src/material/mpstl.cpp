// Menegotto-Pinto steel (type 4): after every reversal a curve leaves the reversal point with
// the elastic slope E0 and bends onto the hardening asymptote of the side it moves to; the
// curvature parameter R drops with the plastic excursion of the branch before.
//
// Row fields: 10 eps1, 11 sig1, 12 eps2, 13 sig2, 14 R0, 15 a1, 16 a2.
// History: 1 reversal strain, 2 reversal stress, 3 plastic excursion (in eps1), 4 total strain
// after the increment. States: 0 virgin, 1 branch towards compression, 2 towards tension.
#include <algorithm>
#include <cmath>

#include "material/material.hpp"

namespace tamos {

namespace {

struct MpSteel {
  double eps1, sig1, e0, eh, b, r0, a1, a2;
};

MpSteel mpConst(Span<const double> row) {
  MpSteel c;
  c.eps1 = row(MatCurve::Eps1);
  c.sig1 = row(MatCurve::Sig1);
  c.e0 = c.sig1 / c.eps1;
  c.eh = (row(MatCurve::Sig2) - c.sig1) / (row(MatCurve::Eps2) - c.eps1);
  // With sig1 = 0 the elastic line is flat and the curve has no height; b only has to stay
  // finite there.
  c.b = c.e0 != 0.0 ? c.eh / c.e0 : 0.0;
  c.r0 = row(MatMenegotto::R0);
  c.a1 = row(MatMenegotto::A1);
  c.a2 = row(MatMenegotto::A2);
  return c;
}

// The asymptotes run parallel to the elastic line: every branch is that straight line.
bool straight(const MpSteel &c) {
  return c.e0 == c.eh;
}

// Where the elastic line through the reversal point (epsr, sigr) meets the hardening asymptote
// of the tension side (dir 2) or of the compression side (dir 1).
void target(const MpSteel &c, double epsr, double sigr, int dir, double &epst, double &sigt) {
  if (dir == 2) {
    epst = (c.sig1 - c.eh * c.eps1 + c.e0 * epsr - sigr) / (c.e0 - c.eh);
    sigt = c.sig1 + c.eh * (epst - c.eps1);
  } else {
    epst = (c.eh * c.eps1 - c.sig1 + c.e0 * epsr - sigr) / (c.e0 - c.eh);
    sigt = c.eh * (c.eps1 + epst) - c.sig1;
  }
}

double curveR(const MpSteel &c, double xi) {
  return c.r0 - c.a1 * xi / (c.a2 + xi);
}

// Stress at the strain eps on the branch from the reversal point towards side dir.
double branch(const MpSteel &c, double epsr, double sigr, double xi, double eps, int dir) {
  if (straight(c)) return sigr + c.e0 * (eps - epsr);
  double epst, sigt;
  target(c, epsr, sigr, dir, epst, sigt);
  // A reversal point on the asymptote itself: the branch is the asymptote.
  if (epst == epsr) return sigr + c.eh * (eps - epsr);
  const double es = (eps - epsr) / (epst - epsr);
  const double r = curveR(c, xi);
  // |e*| in the power: a branch read on the far side of its reversal point stays defined.
  return sigr + (sigt - sigr) * (c.b * es + (1.0 - c.b) * es /
                                                std::pow(1.0 + std::pow(std::abs(es), r), 1.0 / r));
}

} // namespace

MatState mpstl(Span<const double> row, const MatState &old, double deps) {
  MatState trial = old;
  double epsr = old.h(1), sigr = old.h(2), xi = old.h(3);
  if (deps == 0.0) {
    // No step changes nothing: the branch and its direction stay, so that the next step the
    // other way is still seen as a reversal.
    trial.h(4) = old.eps;
    return trial;
  }
  const MpSteel c = mpConst(row);
  const double epsNew = old.eps + deps;
  // A reversal (the committed branch ran the other way) measures how far the old branch went
  // past its own target, then moves the reversal point to the committed point.
  const int dir = deps > 0.0 ? 2 : 1;
  if (old.code == 3 - dir) {
    if (!straight(c)) {
      double epst, sigt;
      target(c, epsr, sigr, old.code, epst, sigt);
      xi = std::max(dir == 2 ? (epst - old.eps) / c.eps1 : (old.eps - epst) / c.eps1, 0.0);
    }
    sigr = old.sig;
    epsr = old.eps;
  }
  trial.sig = branch(c, epsr, sigr, xi, epsNew, dir);
  trial.code = dir;
  trial.h(1) = epsr;
  trial.h(2) = sigr;
  trial.h(3) = xi;
  trial.h(4) = epsNew;
  return trial;
}

void mpstlt(double &et, Span<const double> row, const MatState &trial) {
  const MpSteel c = mpConst(row);
  if (trial.code == 0 || straight(c)) {
    et = c.e0;
    return;
  }
  const double epsr = trial.h(1), sigr = trial.h(2), xi = trial.h(3), eps = trial.h(4);
  double epst = 0.0, sigt = 0.0;
  if (trial.code == 1 || trial.code == 2) target(c, epsr, sigr, trial.code, epst, sigt);
  if (epst == epsr) {
    et = c.eh; // on the asymptote
    return;
  }
  const double r = curveR(c, xi);
  const double es = (eps - epsr) / (epst - epsr);
  et = c.e0 * (c.b + (1.0 - c.b) / std::pow(1.0 + std::pow(std::abs(es), r), 1.0 + 1.0 / r));
}

} // namespace tamos
