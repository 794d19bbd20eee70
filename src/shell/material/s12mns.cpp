// Perfectly plastic Drucker-Prager shell layers: the sharp cone (type 12) with its closed-form
// multiplier and the cone rounded at the apex by a hyperbola (type 13), corrected by three
// Newton steps; both under zero thickness-normal stress.
#include <algorithm>
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "shell/material/lawkit.hpp"

namespace tamos {

namespace {

enum class Cone { Sharp, Hyperbolic };

void druckerPrager(Cone cone, const LayerMaterial &mat, double kappa, int lo, int hi, Slots &plfl,
                   Slots &dlam, Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl, Slots &epbar,
                   TensorSlots &depl) {
  using namespace layer;
  const Elastic c = elastic(mat);
  const double g = c.g, g2 = 2.0 * g, g3 = 3.0 * g, k3 = c.k3, ks = kappa * g;
  const double kk = mat(MatShell::DpK), alpha = mat(MatShell::DpAlpha);
  const double a = cone == Cone::Hyperbolic ? mat(MatShell::DpHyperbolic) : 0.0;
  const double limit = cutoff(mat);

  // 1. Elastic matrix.
  fillDela(dela, c, kappa);

  // Per-slot work values: trial stress, mean, sqrt(3 J2) (type 12) or 3 J2 (type 13), f, the
  // deviatoric scale, the returned mean and the returned normal stress.
  TensorSlots st;
  Slots p, eq, qq, f, scale, pr, z;

  // 2. Elastic estimate of the thickness strain.
  for (int s = lo; s <= hi; ++s)
    depl(3, s) = -(sigl(3, s) + c.lam * (depl(1, s) + depl(2, s))) / (c.lam + g2);
  // Shears of the trial do not depend on the thickness strain.
  for (int s = lo; s <= hi; ++s) {
    st(4, s) = sigl(4, s) + g * depl(4, s);
    st(5, s) = sigl(5, s) + ks * depl(5, s);
    st(6, s) = sigl(6, s) + ks * depl(6, s);
  }

  // 3, 4. Trial at thickness strain ezz and its invariants.
  auto trial = [&](int s, double ezz) {
    const double v = (depl(1, s) + depl(2, s) + ezz) * kThird;
    st(1, s) = sigl(1, s) + k3 * v + g2 * (depl(1, s) - v);
    st(2, s) = sigl(2, s) + k3 * v + g2 * (depl(2, s) - v);
    st(3, s) = sigl(3, s) + k3 * v + g2 * (ezz - v);
    const double i1 = st(1, s) + st(2, s) + st(3, s);
    p(s) = i1 * kThird;
    const double d12 = st(1, s) - st(2, s), d23 = st(2, s) - st(3, s), d31 = st(3, s) - st(1, s);
    qq(s) = 0.5 * (d12 * d12 + d23 * d23 + d31 * d31) +
            3.0 * (st(4, s) * st(4, s) + st(5, s) * st(5, s) + st(6, s) * st(6, s));
    if (cone == Cone::Sharp) {
      eq(s) = std::sqrt(qq(s));
      f(s) = (eq(s) - kk) + alpha * i1;
    } else {
      f(s) = std::sqrt(qq(s) + a) - kk + alpha * i1;
    }
  };

  // Return of a plastic slot from its trial (f of the trial whatever its sign): multiplier,
  // deviatoric scale, returned mean and returned normal stress.
  const double rate = g3 + 3.0 * k3 * alpha * alpha; // 3G + 9K alpha^2
  auto ret = [&](int s) {
    double dl = f(s) / rate;
    if (qq(s) == 0.0 && (cone == Cone::Sharp || a == 0.0)) {
      // A trial without deviator on the sharp cone: the deviator stays zero and the mean
      // returns to the apex.
      if (alpha != 0.0) dl = f(s) / (3.0 * k3 * alpha * alpha);
      scale(s) = 1.0;
    } else if (cone == Cone::Sharp) {
      scale(s) = 1.0 - g3 * dl / eq(s);
    } else {
      const double aa = qq(s) + a;
      const double cc = g3 / std::sqrt(aa);
      const double i1 = 3.0 * p(s);
      auto newton = [&] {
        scale(s) = 1.0 - cc * dl;
        const double ap = qq(s) * scale(s) * scale(s) + a;
        const double den = 3.0 * (g * qq(s) * scale(s) / std::sqrt(ap * aa) + k3 * alpha * alpha);
        // No flow direction (zero deviator without friction): nothing to correct.
        if (den != 0.0) dl += (std::sqrt(ap) - kk + alpha * (i1 - 3.0 * k3 * alpha * dl)) / den;
      };
      newton();
      newton();
      newton();
    }
    dlam(s) = dl;
    pr(s) = p(s) - k3 * alpha * dl;
    z(s) = (st(3, s) - p(s)) * scale(s) + pr(s);
  };

  // The return to the sharp cone or, where the formula above would turn the deviator over
  // (scale below 0), to its apex; an elastic trial stays. It makes the normal stress a monotone
  // continuous function of the thickness strain.
  auto returnOrApex = [&](int s, double ezz) {
    trial(s, ezz);
    double dl = 0.0;
    scale(s) = 1.0;
    if (f(s) >= 0.0) {
      dl = f(s) / rate;
      scale(s) = eq(s) > 0.0 ? 1.0 - g3 * dl / eq(s) : -1.0;
      if (scale(s) < 0.0) {
        scale(s) = 0.0;
        if (alpha != 0.0) dl = (p(s) - kk / (3.0 * alpha)) / (k3 * alpha);
      }
    }
    dlam(s) = dl;
    pr(s) = p(s) - k3 * alpha * dl;
    z(s) = (st(3, s) - p(s)) * scale(s) + pr(s);
    return z(s);
  };
  // Zero normal stress of a sharp-cone slot by a bracketed search from the elastic estimate
  // ezz0 (regula falsi, Illinois variant); leaves the slot's state at the root in the work
  // values and its thickness strain in depl(3).
  auto apexSafe = [&](int s, double ezz0) {
    double xa = ezz0, za = returnOrApex(s, xa);
    double xb = xa, zb = za;
    double step = std::max(std::fabs(depl(1, s)) + std::fabs(depl(2, s)) + std::fabs(xa), 1e-12);
    const double dir = za > 0.0 ? -1.0 : 1.0;
    for (int i = 0; i < 200 && zb != 0.0 && (zb > 0.0) == (za > 0.0); ++i) {
      xa = xb;
      za = zb;
      xb = xa + dir * step;
      zb = returnOrApex(s, xb);
      step *= 2.0;
    }
    if (zb != 0.0 && (zb > 0.0) != (za > 0.0)) {
      for (int i = 0; i < 200; ++i) {
        const double x = (xa * zb - xb * za) / (zb - za);
        const double zx = returnOrApex(s, x);
        if ((zx > 0.0) != (zb > 0.0)) {
          xa = xb;
          za = zb;
        } else {
          za *= 0.5;
        }
        xb = x;
        zb = zx;
        const double size = std::fabs(pr(s)) + scale(s) * eq(s) + std::fabs(kk);
        if (std::fabs(zx) <= 1e-12 * size || std::fabs(xb - xa) <= 1e-15 * std::fabs(xb)) break;
      }
    }
    depl(3, s) = xb;
  };

  bool anyPlastic = false;
  for (int s = lo; s <= hi; ++s) {
    trial(s, depl(3, s));
    plfl(s) = f(s) >= 0.0 ? 1.0 : 0.0;
    anyPlastic = anyPlastic || plfl(s) == 1.0;
  }

  if (!anyPlastic) {
    // 5. Every slot elastic.
    for (int s = lo; s <= hi; ++s) {
      sigl(1, s) = st(1, s);
      sigl(2, s) = st(2, s);
      sigl(3, s) = 0.0;
      sigl(4, s) = st(4, s);
      sigl(5, s) = st(5, s);
      sigl(6, s) = st(6, s);
    }
  } else {
    // 6. Slot by slot: elastic slots keep their trial, plastic ones iterate on the thickness
    // strain.
    for (int s = lo; s <= hi; ++s) {
      if (plfl(s) != 1.0) {
        scale(s) = 1.0;
        dlam(s) = 0.0;
        pr(s) = p(s);
        continue;
      }
      ret(s);
      const double ezz0 = depl(3, s);
      double ezzPrev = ezz0;
      double zPrev = z(s);
      double ezz = cone == Cone::Sharp ? (3.0 * alpha - depl(1, s) - depl(2, s)) * dlam(s)
                                       : -(depl(1, s) + depl(2, s));
      depl(3, s) = ezz;
      const int passes = cone == Cone::Sharp ? 19 : 20;
      bool accepted = false;
      for (int pass = 1; pass <= passes && !accepted; ++pass) {
        trial(s, ezz);
        ret(s);
        accepted = secantPass(pass == 1, ezzPrev, zPrev, ezz, z(s), c.lam + g2, depl(3, s));
      }
      if (!accepted) {
        if (cone == Cone::Sharp)
          fput(listing(), "(' ## in s12mns ## warning. in shell el-plastic main',/,"
                          "' zero normal stress not achieved in 20 iterations')");
        else
          fput(listing(), "(' ## in s13mns ## warning. in shell el-plastic main',/,"
                          "' zero normal stress not achieved in 20 iterations')");
      }
      // A sharp-cone slot whose secant did not settle, settled where the return turns the
      // deviator over, or was accepted on a far secant step with a normal stress left, is
      // solved again with the apex taken into account.
      if (cone == Cone::Sharp) {
        const double size = std::fabs(pr(s)) + scale(s) * eq(s) + std::fabs(kk);
        if (!accepted || scale(s) < 0.0 || !(std::fabs(z(s)) <= 1e-4 * size)) apexSafe(s, ezz0);
      }
    }

    // 7. Final stress of every slot.
    for (int s = lo; s <= hi; ++s) {
      sigl(1, s) = (st(1, s) - p(s)) * scale(s) + pr(s);
      sigl(2, s) = (st(2, s) - p(s)) * scale(s) + pr(s);
      sigl(3, s) = 0.0;
      sigl(4, s) = st(4, s) * scale(s);
      sigl(5, s) = st(5, s) * scale(s);
      sigl(6, s) = st(6, s) * scale(s);
      epbar(s) += dlam(s);
    }
    if (cone == Cone::Hyperbolic) {
      for (int s = lo; s <= hi; ++s) {
        const double d12 = sigl(1, s) - sigl(2, s);
        qq(s) = 0.5 * (d12 * d12 + sigl(2, s) * sigl(2, s) + sigl(1, s) * sigl(1, s)) +
                3.0 * (sigl(4, s) * sigl(4, s) + sigl(5, s) * sigl(5, s) + sigl(6, s) * sigl(6, s));
      }
    }
  }

  // 8. Stress cut-off: J2 of the last trial (type 12), 3 J2 (type 13).
  for (int s = lo; s <= hi; ++s) {
    const double measure = cone == Cone::Sharp ? eq(s) * eq(s) / 3.0 : qq(s);
    if (measure > limit) {
      sigl(1, s) = 0.0;
      sigl(2, s) = 0.0;
      sigl(4, s) = 0.0;
      sigl(5, s) = 0.0;
      sigl(6, s) = 0.0;
    }
  }
  // 9.
  for (int i = 1; i <= 6; ++i)
    for (int s = lo; s <= hi; ++s) sgeo(i, s) = sigl(i, s);
}

} // namespace

void s12mns(const LayerMaterial &mat, double kappa, int lo, int hi, Slots &plfl, Slots &dlam,
            Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl, Slots &epbar,
            TensorSlots &depl) {
  druckerPrager(Cone::Sharp, mat, kappa, lo, hi, plfl, dlam, dela, sgeo, sigl, epbar, depl);
}

void s13mns(const LayerMaterial &mat, double kappa, int lo, int hi, Slots &plfl, Slots &dlam,
            Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl, Slots &epbar,
            TensorSlots &depl) {
  druckerPrager(Cone::Hyperbolic, mat, kappa, lo, hi, plfl, dlam, dela, sgeo, sigl, epbar, depl);
}

} // namespace tamos
