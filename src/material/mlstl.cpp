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

void mlstl(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
           Span<const double> histOld, double sigOld, double deps, std::int32_t,
           Span<const double> row) {
  if (std::abs(deps) < 1e-20) {
    sigNew = sigOld;
    for (int k = 1; k <= 3; ++k) histNew(k) = histOld(k);
    cstat = pstat;
    return;
  }
  MlSteel m;
  m.c = row(5);
  m.eps1 = row(10);
  m.sig1 = row(11);
  m.epsst = row(13);
  m.est = row(14);
  m.e = m.sig1 / m.eps1;
  m.k = row(15) / m.eps1;

  double acc = histOld(1) < m.eps1 ? m.eps1 : histOld(1);
  double u = histOld(2) == 0.0 ? m.sig1 : histOld(2);
  double l = histOld(3) == 0.0 ? -m.sig1 : histOld(3);

  // Rise of the saturating hardening between the accumulated strains a0 and a1.
  auto rise = [&](double a0, double a1) {
    return m.est / m.k * (std::exp(-m.k * (a0 - m.epsst)) - std::exp(-m.k * (a1 - m.epsst)));
  };
  auto tensionHardened = [&](double du) {
    u += du;
    const double sy = m.sig1 + m.c * (u - m.sig1);
    l = u - 2.0 * sy;
    sigNew = u;
    cstat = -2;
  };
  auto compressionHardened = [&](double dl) {
    l -= dl;
    const double sy = m.sig1 + m.c * (std::abs(l) - m.sig1);
    u = l + 2.0 * sy;
    sigNew = l;
    cstat = 2;
  };

  // Yielding past U or L with the plastic strain dp: along the plateau at +-sig1 until acc
  // reaches epsst, then along the hardening curve from where acc stood (epsst at the least).
  auto yieldTension = [&](double dp) {
    const double a0 = acc > m.epsst ? acc : m.epsst;
    acc += dp;
    if (acc >= m.epsst) {
      tensionHardened(rise(a0, acc));
    } else {
      cstat = -1;
      sigNew = m.sig1;
    }
  };
  auto yieldCompression = [&](double dp) {
    const double a0 = acc > m.epsst ? acc : m.epsst;
    acc += dp;
    if (acc >= m.epsst) {
      compressionHardened(rise(a0, acc));
    } else {
      cstat = 1;
      sigNew = -m.sig1;
    }
  };

  const double s = sigOld, d = deps, t = s + m.e * d;
  if (pstat == 0) {
    if (l < t && t < u) {
      cstat = 0;
      sigNew = t;
    } else if (t >= u) {
      yieldTension(beyond(std::abs(d), t - u, m.e * d));
    } else {
      yieldCompression(beyond(std::abs(d), t - l, m.e * d));
    }
  } else if (pstat == -1 && d >= 0.0) {
    acc += std::abs(d);
    if (acc >= m.epsst) {
      tensionHardened(m.est / m.k * (1.0 - std::exp(-m.k * (acc - m.epsst))));
    } else {
      cstat = -1;
      sigNew = m.sig1;
    }
  } else if (pstat == 1 && d <= 0.0) {
    acc += std::abs(d);
    if (acc >= m.epsst) {
      compressionHardened(m.est / m.k * (1.0 - std::exp(-m.k * (acc - m.epsst))));
    } else {
      cstat = 1;
      sigNew = -m.sig1;
    }
  } else if (pstat == -2 && d >= 0.0) {
    const double a0 = acc;
    acc += std::abs(d);
    tensionHardened(rise(a0, acc));
  } else if (pstat == 2 && d <= 0.0) {
    const double a0 = acc;
    acc += std::abs(d);
    compressionHardened(rise(a0, acc));
  } else if (pstat == -1 || pstat == -2) {
    // Unloading from the tension side: elastic down to L, and past it the rest of the step
    // yields in compression.
    if (t > l) {
      cstat = 0;
      sigNew = t;
    } else {
      yieldCompression(beyond(std::abs(d), t - l, m.e * d));
    }
  } else if (pstat == 1 || pstat == 2) {
    if (t < u) {
      cstat = 0;
      sigNew = t;
    } else {
      yieldTension(beyond(std::abs(d), t - u, m.e * d));
    }
  } else {
    sigNew = 0.0;
  }
  histNew(1) = acc;
  histNew(2) = u;
  histNew(3) = l;
}

void mlstlt(double &et, Span<const double> row, Span<const double> histNew, std::int32_t cstat,
            std::int32_t) {
  const double est = row(14);
  switch (cstat) {
  case -1:
  case 1:
    et = 0.0625 * est;
    break;
  case -2:
  case 2:
    et = est * std::exp(-row(15) / row(10) * (histNew(1) - row(13)));
    break;
  default:
    et = row(11) / row(10);
    break;
  }
}

} // namespace tamos
