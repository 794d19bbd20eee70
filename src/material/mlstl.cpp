// Multi-linear steel (type 5): elastic inside a moving range [L, U], a yield plateau at +-sig1
// until the accumulated strain reaches epsst, then hardening that saturates exponentially with
// the accumulated strain; the range moves with the yield stress and grows by the share c.
//
// Row fields: 5 c, 10 eps1, 11 sig1, 13 epsst, 14 Est, 15 guzi.
// History: 1 accumulated strain (below eps1 counts as eps1), 2 U (0 counts as sig1), 3 L (0
// counts as -sig1). States: 0 elastic, -1/-2 tension plateau/hardening, 1/2 compression.
#include <cmath>

#include "material/material.hpp"

namespace tamos {

namespace {

struct MlSteel {
  double c, eps1, sig1, epsst, est, e, k;
};

// x times the share |over| / |rise| of a step that overshoots a limit; a step that raises no
// stress (zero modulus) counts whole.
double beyond(double x, double over, double rise) {
  return rise == 0.0 ? x : x * std::abs(over) / std::abs(rise);
}

} // namespace

MatState mlstl(Span<const double> row, const MatState &old, double deps) {
  if (std::abs(deps) < 1e-20) return old;
  MatState trial = old;
  MlSteel m;
  m.c = row(MatCurve::Share);
  m.eps1 = row(MatCurve::Eps1);
  m.sig1 = row(MatCurve::Sig1);
  m.epsst = row(MatMultiLinear::HardeningStart);
  m.est = row(MatMultiLinear::Hardening);
  m.e = m.sig1 / m.eps1;
  m.k = row(MatMultiLinear::Decay) / m.eps1;

  double acc = old.h(1) < m.eps1 ? m.eps1 : old.h(1);
  double u = old.h(2) == 0.0 ? m.sig1 : old.h(2);
  double l = old.h(3) == 0.0 ? -m.sig1 : old.h(3);

  // Rise of the saturating hardening between the accumulated strains a0 and a1.
  auto rise = [&](double a0, double a1) {
    return m.est / m.k * (std::exp(-m.k * (a0 - m.epsst)) - std::exp(-m.k * (a1 - m.epsst)));
  };
  auto tensionHardened = [&](double du) {
    u += du;
    const double sy = m.sig1 + m.c * (u - m.sig1);
    l = u - 2.0 * sy;
    trial.sig = u;
    trial.code = -2;
  };
  auto compressionHardened = [&](double dl) {
    l -= dl;
    const double sy = m.sig1 + m.c * (std::abs(l) - m.sig1);
    u = l + 2.0 * sy;
    trial.sig = l;
    trial.code = 2;
  };

  // Yielding past U or L with the plastic strain dp: along the plateau at +-sig1 until acc
  // reaches epsst, then along the hardening curve from where acc stood (epsst at the least).
  auto yieldTension = [&](double dp) {
    const double a0 = acc > m.epsst ? acc : m.epsst;
    acc += dp;
    if (acc >= m.epsst) {
      tensionHardened(rise(a0, acc));
    } else {
      trial.code = -1;
      trial.sig = m.sig1;
    }
  };
  auto yieldCompression = [&](double dp) {
    const double a0 = acc > m.epsst ? acc : m.epsst;
    acc += dp;
    if (acc >= m.epsst) {
      compressionHardened(rise(a0, acc));
    } else {
      trial.code = 1;
      trial.sig = -m.sig1;
    }
  };

  const double s = old.sig, d = deps, t = s + m.e * d;
  if (old.code == 0) {
    if (l < t && t < u) {
      trial.code = 0;
      trial.sig = t;
    } else if (t >= u) {
      yieldTension(beyond(std::abs(d), t - u, m.e * d));
    } else {
      yieldCompression(beyond(std::abs(d), t - l, m.e * d));
    }
  } else if (old.code == -1 && d >= 0.0) {
    acc += std::abs(d);
    if (acc >= m.epsst) {
      tensionHardened(m.est / m.k * (1.0 - std::exp(-m.k * (acc - m.epsst))));
    } else {
      trial.code = -1;
      trial.sig = m.sig1;
    }
  } else if (old.code == 1 && d <= 0.0) {
    acc += std::abs(d);
    if (acc >= m.epsst) {
      compressionHardened(m.est / m.k * (1.0 - std::exp(-m.k * (acc - m.epsst))));
    } else {
      trial.code = 1;
      trial.sig = -m.sig1;
    }
  } else if (old.code == -2 && d >= 0.0) {
    const double a0 = acc;
    acc += std::abs(d);
    tensionHardened(rise(a0, acc));
  } else if (old.code == 2 && d <= 0.0) {
    const double a0 = acc;
    acc += std::abs(d);
    compressionHardened(rise(a0, acc));
  } else if (old.code == -1 || old.code == -2) {
    // Unloading from the tension side: elastic down to L, and past it the rest of the step
    // yields in compression.
    if (t > l) {
      trial.code = 0;
      trial.sig = t;
    } else {
      yieldCompression(beyond(std::abs(d), t - l, m.e * d));
    }
  } else if (old.code == 1 || old.code == 2) {
    if (t < u) {
      trial.code = 0;
      trial.sig = t;
    } else {
      yieldTension(beyond(std::abs(d), t - u, m.e * d));
    }
  } else {
    trial.sig = 0.0;
  }
  trial.h(1) = acc;
  trial.h(2) = u;
  trial.h(3) = l;
  return trial;
}

void mlstlt(double &et, Span<const double> row, const MatState &trial) {
  const double est = row(MatMultiLinear::Hardening);
  switch (trial.code) {
  case -1:
  case 1:
    et = 0.0625 * est;
    break;
  case -2:
  case 2:
    et = est * std::exp(-row(MatMultiLinear::Decay) / row(MatCurve::Eps1) *
                        (trial.h(1) - row(MatMultiLinear::HardeningStart)));
    break;
  default:
    et = row(MatCurve::Sig1) / row(MatCurve::Eps1);
    break;
  }
}

} // namespace tamos
