// Exponential concrete law (type 3): the compression envelope and the unloading stiffness both
// follow from the largest compressive strain through exponential damage terms; the tension side
// cracks and softens linearly with secant unloading.
#include <cmath>

#include "material/material.hpp"
#include "material/softening.hpp"

namespace tamos {

namespace {

// Stiffness retention at the normalised largest compressive strain x.
double retention(double x) {
  return std::exp(-0.73 * x * (1.0 - std::exp(-1.25 * x)));
}

// Envelope and unloading modulus: peak strain eps1, initial modulus c1 sig1/eps1 and the
// envelope height factor c1 sig1 c2.
struct Envelope {
  double eps1, e0, height;
  double stress(double h) const {
    const double x = h / eps1;
    return height * retention(x) * (1.0 - std::exp(-0.35 * x));
  }
  double unloading(double h) const { return e0 * retention(h / eps1); }
};

// Secant of the tension side: finite once softening has begun, unbounded before it (h2 = 0).
struct Secant {
  double es;
  bool unbounded;
  // es x d; an unbounded secant gives an infinite stress step in the direction of d (none for
  // d = 0).
  double times(double d) const {
    if (!unbounded) return es * d;
    return d > 0.0 ? HUGE_VAL : d < 0.0 ? -HUGE_VAL : 0.0;
  }
};

// One material-point update of the scheme on the normal component: s, d the stress and the
// strain increment, h1 and h2 updated in place; envelopeAt(h2) the tension envelope stress at
// the softening strain h2 (used only when the material has a tension side).
void update(double &sig, double &h1, double &h2, std::int32_t &cstat, const Envelope &env, double s,
            double d, bool tensionSide, auto &&envelopeAt) {
  double st = 0.0;
  Secant sec{0.0, false};
  if (tensionSide) {
    st = envelopeAt(h2);
    if (h2 > 0.0)
      sec.es = st / h2;
    else
      sec.unbounded = true;
  }
  auto soften = [&](double f, double strain) {
    cstat = -2;
    h2 += (1.0 - f) * strain;
    sig = envelopeAt(h2);
  };
  const double eu = env.unloading(h1); // damaged modulus from the committed h1
  // A compression step of the strain dd from the stress s0 <= 0: elastic with the damaged
  // modulus up to the envelope, then along it.
  auto compress = [&](double s0, double dd) {
    const double ds = eu * dd, t = s0 + ds;
    const double sx = env.stress(h1);
    if (std::abs(t) <= sx) {
      cstat = 0;
      sig = t;
    } else {
      const double f = ds == 0.0 ? 1.0 : (std::abs(t) - sx) / std::abs(ds);
      h1 -= dd * f;
      cstat = 1;
      sig = -env.stress(h1);
    }
  };

  if (s <= 0.0) {
    const double ds = eu * d, t = s + ds;
    if (ds <= 0.0) {
      compress(s, d);
    } else if (t <= 0.0) {
      cstat = 0;
      sig = t;
    } else {
      const double dt = d * (1.0 - std::abs(s / ds));
      const double v = sec.times(dt);
      if (v <= st) {
        cstat = -1;
        sig = v;
      } else {
        soften(sec.unbounded ? 0.0 : st / v, dt);
      }
    }
    return;
  }
  // Unloading past zero stress: the rest of the step is a compression step from zero.
  const double ds = sec.times(d);
  if (s < st) {
    if (ds > 0.0) {
      if (s + ds < st) {
        cstat = -1;
        sig = s + ds;
      } else {
        soften(std::isinf(ds) ? 0.0 : (st - s) / ds, d);
      }
    } else if (s + ds >= 0.0) {
      cstat = -1;
      sig = s + ds;
    } else {
      compress(0.0, d * (1.0 - (std::isinf(ds) ? 0.0 : s / std::abs(ds))));
    }
  } else if (ds >= 0.0) {
    soften(0.0, d);
  } else if (st + ds > 0.0) {
    cstat = -1;
    sig = st + ds;
  } else {
    compress(0.0, d * (1.0 - (std::isinf(ds) ? 0.0 : st / std::abs(ds))));
  }
}

} // namespace

MatState concr3(Span<const double> row, const MatState &old, double deps) {
  MatState trial = old;
  const double e = row(MatReal::Modulus), et0 = row(MatLimit::CrackStrain),
               et1 = row(MatLimit::TensionEnd), eps1 = row(MatExpConcrete::EpsPeak),
               sig1 = row(MatExpConcrete::SigPeak), c1 = row(MatExpConcrete::Stiffness),
               c2 = row(MatExpConcrete::Height);
  const Envelope env{eps1, c1 * sig1 / eps1, c1 * sig1 * c2};
  const bool tensionSide = et1 > 0.0;
  const double ft = tensionSide ? e * et0 : 0.0;
  auto envelopeAt = [&](double h) { return softening::stress(h, ft, et0, et1); };
  double sig = 0.0, h1 = old.h(1), h2 = old.h(2);
  update(sig, h1, h2, trial.code, env, old.sig, deps, tensionSide, envelopeAt);
  trial.sig = sig;
  trial.h(1) = h1;
  trial.h(2) = h2;
  return trial;
}

void concr3t(double &et, Span<const double> row, const MatState &trial, const MatState &old) {
  const double et0 = row(MatLimit::CrackStrain), et1 = row(MatLimit::TensionEnd),
               eps1 = row(MatExpConcrete::EpsPeak), sig1 = row(MatExpConcrete::SigPeak),
               c1 = row(MatExpConcrete::Stiffness), c2 = row(MatExpConcrete::Height);
  const double e1 = sig1 / eps1;
  switch (trial.code) {
  case -2:
    et = 0.0;
    return;
  case -1: {
    // The secant of the update: the envelope stress at the softening strain over that strain.
    const double h2 = old.h(2);
    if (h2 <= 0.0 || et1 <= 0.0)
      et = 0.0;
    else
      et = softening::stress(h2, row(MatReal::Modulus) * et0, et0, et1) / h2;
    return;
  }
  case 1:
    if (std::abs(trial.h(1) - old.h(1)) > 1e-12) {
      const double x = trial.h(1) / eps1, k = retention(x);
      const double slope = c1 * e1 * c2 *
                           (-0.73 * k * (1.0 + (1.25 * x - 1.0) * std::exp(-1.25 * x)) *
                                (1.0 - std::exp(-0.35 * x)) +
                            0.35 * k * std::exp(-0.35 * x));
      et = slope > 0.0 ? slope : 0.001 * e1;
      return;
    }
    break;
  default:
    break;
  }
  et = c1 * e1 * retention(old.h(1) / eps1);
}

namespace {
// Fields of the row of the three-component variant below.
struct OldRow {
  enum Field : int {
    Sig1 = 1,
    Eps1 = 2,
    Stiffness = 5,
    Height = 6,
    CrackStrain = 8,
    TensionEnd = 9,
    Shear = 11,
  };
};
} // namespace

// Three-component variant on a row of its own layout (1 peak stress, 2 peak strain, 5 and 6 the
// initial-stiffness and envelope factors, 8 et0, 9 et1, 11 G), with a parabolic softening line;
// returns the increments of the two history values and moves the two shear components with G.
void concr3b(Span<double> sigNew, double &dh1, double &dh2, std::int32_t &cstat, double h1,
             double h2, Span<const double> deps, Span<const double> sigOld,
             Span<const double> row) {
  const double sig1 = row(OldRow::Sig1), eps1 = row(OldRow::Eps1), c1 = row(OldRow::Stiffness),
               c2 = row(OldRow::Height), et0 = row(OldRow::CrackStrain),
               et1 = row(OldRow::TensionEnd), g = row(OldRow::Shear);
  const Envelope env{eps1, c1 * sig1 / eps1, c1 * sig1 * c2};
  const bool tensionSide = et1 > 0.0;
  const double ft = tensionSide ? et0 * sig1 / eps1 : 0.0;
  auto envelopeAt = [&](double h) {
    const double residual = 0.01 * ft;
    if (h > et1 || et1 == et0) return residual;
    const double w = (et1 - h) / (et1 - et0), line = ft * w * w;
    return line > residual ? line : residual;
  };
  double sig = 0.0, n1 = h1, n2 = h2;
  update(sig, n1, n2, cstat, env, sigOld(1), deps(1), tensionSide, envelopeAt);
  sigNew(1) = sig;
  sigNew(2) = sigOld(2) + g * deps(2);
  sigNew(3) = sigOld(3) + g * deps(3);
  dh1 = n1 - h1;
  dh2 = n2 - h2;
}

} // namespace tamos
