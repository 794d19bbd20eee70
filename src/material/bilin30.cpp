// Bilinear plastic law with separate hardening lines (type 30): elastic with slope E between an
// upper yield point on the positive line sp + E2+ (x - ep) and a lower one on the negative line
// sn + E2- (x - en). Yielding moves the yield point of its side along its line and places the
// other one where the elastic line through the new stress meets the other line.
//
// Row fields: 1 E, 10 ep, 11 sp, 12 en, 13 sn, 14 E2+, 15 E2-.
// History: 1 a+ and 2 a-, the strain positions of the upper and lower yield points on their
// lines. States: 0 elastic, -1 on the positive line, 1 on the negative line.
#include <cmath>

#include "material/material.hpp"

namespace tamos {

namespace {

// x times the share |over| / |rise| of a step that overshoots a limit; a step that raises no
// stress (zero modulus) counts whole.
double beyond(double x, double over, double rise) {
  return rise == 0.0 ? x : x * std::abs(over) / std::abs(rise);
}

} // namespace

MatState bilin30(Span<const double> row, const MatState &old, double deps) {
  if (std::abs(deps) < 1e-20) return old;
  MatState trial = old;
  double ap = old.h(1), an = old.h(2);
  const double e = row(MatReal::Modulus), ep = row(MatTwoSided::EpsPlus),
               sp = row(MatTwoSided::SigPlus), en = row(MatTwoSided::EpsMinus),
               sn = row(MatTwoSided::SigMinus);
  const double e2p = row(MatTwoSided::SlopePlus), e2n = row(MatTwoSided::SlopeMinus);
  const double s = old.sig, d = deps;

  // A line parallel to the elastic one is never met: that yield point stays where it was
  // (yielding there would follow the elastic slope anyway).
  auto onPositive = [&] {
    trial.sig = sp + e2p * (ap - ep);
    trial.code = -1;
    if (e != e2n) an = (sn - en * e2n + e * ap - trial.sig) / (e - e2n);
  };
  auto onNegative = [&] {
    trial.sig = sn + e2n * (an - en);
    trial.code = 1;
    if (e != e2p) ap = (sp - ep * e2p + e * an - trial.sig) / (e - e2p);
  };

  const double up = sp + e2p * (ap - ep), low = sn + e2n * (an - en);
  const double t = s + e * d;
  // Past the lower or upper yield point the rest of the step yields on that line.
  auto yieldNegative = [&] {
    an += beyond(d, t - low, e * d);
    onNegative();
  };
  auto yieldPositive = [&] {
    ap += beyond(d, t - up, e * d);
    onPositive();
  };
  auto elastic = [&] {
    trial.code = 0;
    trial.sig = t;
  };

  switch (old.code) {
  case 0:
    if (t >= up)
      yieldPositive();
    else if (t <= low)
      yieldNegative();
    else
      elastic();
    break;
  case -1:
    if (d >= 0.0) {
      ap += d;
      onPositive();
    } else if (t <= low) { // a reversal that reaches the lower yield point
      yieldNegative();
    } else {
      elastic();
    }
    break;
  case 1:
    if (d < 0.0) {
      an += d;
      onNegative();
    } else if (t >= up) {
      yieldPositive();
    } else {
      elastic();
    }
    break;
  default:
    trial.sig = 0.0;
    break;
  }
  trial.h(1) = ap;
  trial.h(2) = an;
  return trial;
}

} // namespace tamos
