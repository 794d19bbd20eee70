// Trilinear law with a moving elastic range (type 19): the first-yield levels follow the last
// unloading point at the distance 2 sig1; after unloading from a third branch the second-yield
// levels are remembered, so that reloading runs elastically straight back onto that branch.
//
// Row fields: 10 eps1, 11 sig1, 12 eps2, 13 sig2, 14 eps3, 15 sig3.
// History, each 0 meaning its default: 1 U1 (sig1), 2 U2 (sig2), 3 L1 (-sig1), 4 L2 (-sig2).
// States: 0 elastic; -1/-2 positive second/third branch; 1/2 negative; -20/20 elastic after
// unloading from the positive/negative third branch.
#include <cmath>

#include "material/material.hpp"

namespace tamos {

namespace {

// x times the share |over| / |rise| of a step that overshoots a limit; a step that raises no
// stress (zero modulus) counts whole.
double beyond(double x, double over, double rise) {
  return rise == 0.0 ? x : x * std::abs(over) / std::abs(rise);
}

struct Trikin {
  double sig1, sig2, e, e2, e3;
};

Trikin trikinConst(Span<const double> row) {
  Trikin k;
  k.sig1 = row(MatCurve::Sig1);
  k.sig2 = row(MatCurve::Sig2);
  k.e = k.sig1 / row(MatCurve::Eps1);
  k.e2 = (k.sig2 - k.sig1) / (row(MatCurve::Eps2) - row(MatCurve::Eps1));
  k.e3 = (row(MatCurve::Sig3) - k.sig2) / (row(MatCurve::Eps3) - row(MatCurve::Eps2));
  return k;
}

} // namespace

MatState trikin(Span<const double> row, const MatState &old, double deps) {
  if (std::abs(deps) < 1e-20) return old;
  MatState trial = old;
  const Trikin k = trikinConst(row);
  double u1 = old.h(1) == 0.0 ? k.sig1 : old.h(1);
  double u2 = old.h(2) == 0.0 ? k.sig2 : old.h(2);
  double l1 = old.h(3) == 0.0 ? -k.sig1 : old.h(3);
  double l2 = old.h(4) == 0.0 ? -k.sig2 : old.h(4);
  const double s = old.sig, d = deps, t = s + k.e * d;
  const double dd = 2.0 * (k.sig2 - k.sig1);

  // Yielding from the first-yield level with the plastic strain p, on to the third branch past
  // the second-yield level.
  auto positive = [&](double p) {
    const double s2 = u1 + k.e2 * p;
    if (s2 <= u2) {
      trial.code = -1;
      trial.sig = s2;
    } else {
      trial.sig = u2 + k.e3 * beyond(p, s2 - u2, k.e2 * p);
      trial.code = -2;
    }
  };
  auto negative = [&](double p) {
    const double s2 = l1 + k.e2 * p;
    if (s2 >= l2) {
      trial.code = 1;
      trial.sig = s2;
    } else {
      trial.sig = l2 + k.e3 * beyond(p, s2 - l2, k.e2 * p);
      trial.code = 2;
    }
  };

  // Elastic in the range of state 0 ([L1, U1]), 20 ([L2, U1]) or -20 ([L1, U2]); past an edge
  // the rest of the step yields from it.
  auto inRange = [&](std::int32_t state) {
    const double up = state == -20 ? u2 : u1, low = state == 20 ? l2 : l1;
    if (t > up) {
      if (state == -20) {
        trial.sig = u2 + k.e3 * beyond(d, t - u2, k.e * d);
        trial.code = -2;
      } else {
        positive(beyond(d, t - u1, k.e * d));
      }
    } else if (t < low) {
      if (state == 20) {
        trial.sig = l2 + k.e3 * beyond(d, t - l2, k.e * d);
        trial.code = 2;
      } else {
        negative(beyond(d, t - l1, k.e * d));
      }
    } else {
      trial.code = state;
      trial.sig = t;
    }
  };

  switch (old.code) {
  case 0:
  case 20:
  case -20:
    inRange(old.code);
    break;
  case -1:
    if (d < 0.0) {
      // Unloading moves the range to [s - 2 sig1, s]; a step that reaches past its lower edge
      // yields there.
      u1 = s;
      l1 = s - 2.0 * k.sig1;
      inRange(0);
    } else {
      const double s2 = s + k.e2 * d;
      if (s2 <= u2) {
        trial.code = -1;
        trial.sig = s2;
      } else {
        trial.sig = u2 + k.e3 * beyond(d, s2 - u2, k.e2 * d);
        trial.code = -2;
      }
    }
    break;
  case 1:
    if (d > 0.0) {
      l1 = s;
      u1 = s + 2.0 * k.sig1;
      inRange(0);
    } else {
      const double s2 = s + k.e2 * d;
      if (s2 >= l2) {
        trial.code = 1;
        trial.sig = s2;
      } else {
        trial.sig = l2 + k.e3 * beyond(d, s2 - l2, k.e2 * d);
        trial.code = 2;
      }
    }
    break;
  case -2:
    if (d < 0.0) {
      u2 = s;
      l1 = s - 2.0 * k.sig1;
      l2 = l1 - dd;
      inRange(-20);
    } else {
      trial.code = -2;
      trial.sig = s + k.e3 * d;
    }
    break;
  case 2:
    if (d > 0.0) {
      l2 = s;
      u1 = s + 2.0 * k.sig1;
      u2 = u1 + dd;
      inRange(20);
    } else {
      trial.code = 2;
      trial.sig = s + k.e3 * d;
    }
    break;
  default:
    trial.sig = t;
    break;
  }
  trial.h(1) = u1;
  trial.h(2) = u2;
  trial.h(3) = l1;
  trial.h(4) = l2;
  return trial;
}

void trikint(double &et, Span<const double> row, const MatState &trial) {
  const Trikin k = trikinConst(row);
  switch (trial.code) {
  case -1:
  case 1:
    et = k.e2;
    break;
  case -2:
  case 2:
    et = k.e3 > 0.001 * k.e ? k.e3 : 0.001 * k.e;
    break;
  default:
    et = k.e;
    break;
  }
}

} // namespace tamos
