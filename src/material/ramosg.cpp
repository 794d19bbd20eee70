// Ramberg-Osgood shear law (type 15): the skeleton x = y (1 + alpha |y|^beta) in the normalised
// strain x = gamma / gr and stress y = tau / tr, with Masing branches (the skeleton scaled by 2
// from the last reversal point). Besides the stress it returns the tangent shear modulus and an
// equivalent damping ratio, and it writes one listing line on every call.
//
// Row fields: 10 gr (reference strain), 11 tr (reference stress), 12 alpha, 13 beta.
// History: 1 reversal strain, 2 reversal stress. States: 0 virgin, +-1 skeleton, +-2 and +-3
// Masing branches; the sign is the direction of loading.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos {

void roinv(double &y, double &xChk, double &dxdy, double x, double alpha, double beta) {
  if (std::abs(x) < 1e-12) {
    y = 0.0;
    xChk = 0.0;
    dxdy = 1.0;
    return;
  }
  // The start value: x itself for small strains, otherwise scaled down by 1 + alpha (when that
  // is not 0).
  y = std::abs(x) <= static_cast<double>(0.8f) || 1.0 + alpha == 0.0 ? x : x / (1.0 + alpha);
  for (int pass = 1; pass <= 20; ++pass) {
    const double p = std::pow(std::abs(y), beta);
    xChk = y * (1.0 + alpha * p);
    dxdy = 1.0 + alpha * p + alpha * p * beta;
    if (dxdy == 0.0) return; // a flat point of the skeleton: no Newton step from here
    const double dy = (x - xChk) / dxdy;
    y += dy;
    const double step = std::abs(y) >= 1e-4 ? dy / y : dy;
    if (std::abs(step) < 1e-4) return;
  }
  static const Format over("('** iteration over >6')");
  fput(screen(), over);
}

MatState ramosg(Span<const double> row, const MatState &old, double deps, double &gt, double &h) {
  MatState trial = old;
  const double gr = row(MatRambergOsgood::GammaMax), tr = row(MatRambergOsgood::TauMax),
               alpha = row(MatRambergOsgood::Alpha), beta = row(MatRambergOsgood::Beta);
  // A zero reference strain (and so a zero reference stress) leaves no skeleton: no stress and
  // no stiffness.
  const double g0 = gr != 0.0 ? tr / gr : 0.0;
  auto norm = [&](double strain, double scale) { return gr != 0.0 ? strain / (scale * gr) : 0.0; };
  double gammar = old.h(1), taur = old.h(2);

  // Equivalent damping ratio at the strain g.
  auto damping = [&](double g) {
    if (std::abs(g) < 1e-6 || g0 == 0.0 || beta + 2.0 == 0.0) return 0.0;
    return 2.0 * beta * (1.0 - trial.sig / (g0 * g)) / ((beta + 2.0) * 3.1415927);
  };

  double y, xChk, dxdy;
  if (old.code == 0) {
    trial.code = deps >= 0.0 ? 1 : -1;
    roinv(y, xChk, dxdy, norm(deps, 1.0), alpha, beta);
    trial.sig = y * tr;
    gt = dxdy != 0.0 ? g0 / dxdy : g0;
    gammar = 0.0;
    taur = 0.0;
    h = damping(deps);
  } else if (old.code >= -3 && old.code <= 3) {
    // Stay in the state while the increment runs its way; otherwise reverse at the committed
    // point into the branch of the other direction.
    std::int32_t state = old.code;
    const bool up = deps >= 0.0, down = deps <= 0.0;
    switch (old.code) {
    case 1:
      if (!up) state = -2;
      break;
    case -1:
      if (!down) state = 2;
      break;
    case 2:
      if (!up) state = -3;
      break;
    case -2:
      if (!down) state = 3;
      break;
    case 3:
      if (!up) state = -2;
      break;
    default: // -3
      if (!down) state = 2;
      break;
    }
    if (state != old.code) {
      gammar = old.eps;
      taur = old.sig;
    }
    const double g = old.eps + deps;
    if (state == 1 || state == -1) {
      roinv(y, xChk, dxdy, norm(g, 1.0), alpha, beta);
      trial.sig = y * tr;
    } else {
      roinv(y, xChk, dxdy, norm(g - gammar, 2.0), alpha, beta);
      trial.sig = taur + 2.0 * y * tr;
    }
    gt = dxdy != 0.0 ? g0 / dxdy : g0;
    trial.code = state;
    h = damping(g);
  }
  trial.h(1) = gammar;
  trial.h(2) = taur;
  static const Format line("(' epsr=',1p,e12.4,' sigr=',e12.4,' str=',e12.4)");
  fput(listing(), line, gammar, taur, trial.sig);
  return trial;
}

} // namespace tamos
