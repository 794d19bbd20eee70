// Concrete laws with a rising curve to the peak (epscc, sigcc) and a straight descending branch:
// types 1 and 7 (elastic unloading in compression, cracking and linear softening in tension) and
// type 31 (linear unloading over part of the stress, a parabolic reloading curve and a small
// residual tension plateau, stepped through a state machine).
// Compression is negative; the skeleton is written in magnitudes.
#include <algorithm>
#include <cmath>

#include "material/material.hpp"
#include "material/softening.hpp"

namespace tamos {

namespace {

// Compression skeleton with modulus m: S(h) = m h (1 - (1/n) (h/epscc)^(n-1)) up to the peak,
// n = m epscc / (m epscc - sigcc), then sigcc - edes (h - epscc).
// Two cards give no finite n: m epscc = sigcc (n infinite: the curve is the straight line of
// slope m up to the peak) and m epscc = 0 with sigcc not 0 (n = 0: the curve jumps to the peak
// stress at once). Both are taken at their limits.
struct Skeleton {
  double m, epscc, sigcc, edes, n;
  enum Kind { curve, straight, jump } kind;

  Skeleton(double modulus, Span<const double> row)
      : m(modulus), epscc(row(MatConcrete::EpsPeak)), sigcc(row(MatConcrete::SigPeak)),
        edes(row(MatConcrete::Descent)), n(0.0), kind(curve) {
    const double num = m * epscc, den = num - sigcc;
    if (den == 0.0)
      kind = straight;
    else if (num == 0.0)
      kind = jump;
    else
      n = num / den;
  }

  // 1 - (h/epscc)^(n-1): the slope of the rising curve at h over m (flat after a jump).
  double slopeRatio(double h) const {
    switch (kind) {
    case straight:
      return h < epscc ? 1.0 : 0.0;
    case jump:
      return 0.0;
    default:
      return 1.0 - std::pow(h / epscc, n - 1.0);
    }
  }

  // S(h); the descending branch unfloored.
  double stress(double h) const {
    if (h > epscc) return sigcc - edes * (h - epscc);
    if (h <= 0.0) return 0.0;
    switch (kind) {
    case straight:
      return m * h;
    case jump:
      return sigcc;
    default:
      return m * h * (1.0 - std::pow(h / epscc, n - 1.0) / n);
    }
  }
  // S(h) with the descending branch floored at zero.
  double floored(double h) const {
    const double s = stress(h);
    return h > epscc && s < 0.0 ? 0.0 : s;
  }
};

} // namespace

// ---- types 1 and 7

MatState concr1(Span<const double> row, const MatState &old, double deps) {
  MatState trial = old;
  const double e = row(MatReal::Modulus), et0 = row(MatLimit::CrackStrain),
               et1 = row(MatLimit::TensionEnd), ec = row(MatConcrete::Unloading);
  const Skeleton sk(ec, row);
  const double s = old.sig, d = deps;
  double h1 = old.h(1), h2 = old.h(2);

  // Tension envelope and secant.
  double ft = 0.0, st = 0.0, es = 0.0;
  if (et1 > 0.0) {
    ft = ec * et0;
    if (h2 > 0.0) {
      st = softening::stress(h2, ft, et0, et1);
      es = st / h2;
    } else {
      es = e;
    }
  }

  double sig = 0.0;
  auto soften = [&](double f, double strain) {
    trial.code = -2;
    h2 += (1.0 - f) * strain;
    sig = softening::stress(h2, ft, et0, et1);
  };

  // A compression step of the strain dd from the stress s0 <= 0: elastic up to the skeleton
  // stress of h1, then along the skeleton.
  auto compress = [&](double s0, double dd) {
    const double ds = ec * dd, t = s0 + ds;
    const double s1 = sk.stress(h1);
    if (std::abs(t) >= s1) {
      const double f = ds == 0.0 ? 1.0 : (std::abs(t) - s1) / std::abs(ds);
      h1 += f * std::abs(dd);
      if (h1 <= sk.epscc) {
        trial.code = 1;
        sig = -sk.stress(h1);
      } else {
        trial.code = 2;
        sig = -std::max(sk.stress(h1), 0.0);
      }
    } else {
      trial.code = 0;
      sig = t;
    }
  };

  if (s <= 0.0) {
    const double ds = ec * d, t = s + ds;
    if (ds <= 0.0) {
      compress(s, d);
    } else if (t <= 0.0) {
      trial.code = 0;
      sig = t;
    } else {
      const double dt = d * (1.0 - std::abs(s / ds)), v = es * dt;
      if (st >= v) {
        trial.code = -1;
        sig = v;
      } else {
        soften(st / v, dt);
      }
    }
  } else {
    // Unloading past zero stress: the rest of the step is a compression step from zero.
    const double ds = es * d;
    if (s < st) {
      if (ds <= 0.0) {
        if (s + ds < 0.0) {
          compress(0.0, d * (1.0 - s / std::abs(ds)));
        } else {
          trial.code = -1;
          sig = s + ds;
        }
      } else if (st > s + ds) {
        trial.code = -1;
        sig = s + ds;
      } else {
        soften((st - s) / ds, d);
      }
    } else if (ds < 0.0) {
      if (ds + st <= 0.0) {
        compress(0.0, d * (1.0 - st / std::abs(ds)));
      } else {
        trial.code = -1;
        sig = st + ds;
      }
    } else {
      soften(0.0, d);
    }
  }
  trial.sig = sig;
  trial.h(1) = h1;
  trial.h(2) = h2;
  return trial;
}

void concr1t(double &et, Span<const double> row, const MatState &trial) {
  const double et0 = row(MatLimit::CrackStrain), et1 = row(MatLimit::TensionEnd),
               ec = row(MatConcrete::Unloading);
  switch (trial.code) {
  case -2:
    et = 0.0001 * ec;
    break;
  case -1: {
    // The secant of the update: the envelope stress at the softening strain over that strain.
    const double h2 = trial.h(2);
    if (h2 <= 0.0 || et1 <= 0.0)
      et = 0.0001 * ec;
    else
      et = softening::stress(h2, ec * et0, et0, et1) / h2;
    break;
  }
  case 1: {
    const Skeleton sk(ec, row);
    et = std::max(ec * sk.slopeRatio(trial.h(1)), 0.01 * ec);
    break;
  }
  case 2:
    et = 0.001 * ec;
    break;
  default:
    et = ec;
    break;
  }
}

// ---- type 31

namespace {

// Unloading line and reloading parabola of type 31 from the largest compressive strain h1 (and
// the skeleton stress s there): the line of slope E from the skeleton point down to the stress q
// at the strain er, then the parabola through (er, q) with slope E there and its vertex at
// (et, ft'), stress ft' - k (x - et)^2.
struct Reload {
  double ftr, q, er, et, k;
  Reload(double e, double ftr_, double r, double s, double h1) : ftr(ftr_) {
    q = -r * (s + ftr);
    er = (q + s) / e - h1;
    et = (2.0 * ftr + s - q) / e - h1;
    k = et != er ? e / (2.0 * (et - er)) : 0.0;
  }
};

} // namespace

MatState concr31(Span<const double> row, const MatState &old, double deps) {
  MatState trial = old;
  const double e = row(MatReal::Modulus), et0 = row(MatLimit::CrackStrain),
               et1 = row(MatLimit::TensionEnd), r = row(MatConcrete::UnloadShare);
  const Skeleton sk(e, row);
  const double sigcc = sk.sigcc, edes = sk.edes, epscc = sk.epscc;
  double s = old.sig, d = deps;
  double h1 = old.h(1), x = old.h(3); // x: the strain as the law tracks it

  // A state outside the cycle, and a row without stiffness (sigcc = 0 gives E = 0, for which the
  // unloading line and the parabola do not exist), answer elastically.
  std::int32_t state = old.code;
  if (state < -1 || state > 3 || e == 0.0) {
    trial.code = 0;
    trial.sig = s + e * d;
    trial.h(1) = h1;
    trial.h(3) = x + d;
    return trial;
  }

  const double ftr = et1 > 0.0 ? 0.01 * e * et0 : 0.0;
  Reload c(e, ftr, r, sk.floored(h1), h1);
  double sig = 0.0;
  // Every transition hands the rest of the increment on in the direction of the increment, so the
  // walk ends after a few states (at most -1, 3, 0, 1, 2).
  bool done = false;
  for (int pass = 0; pass < 8 && !done; ++pass) {
    switch (state) {
    case 2:
      if (d <= 0.0) {
        x += d;
        h1 += std::abs(d);
        trial.code = 2;
        sig = -std::max(sigcc - edes * (h1 - epscc), 0.0);
        done = true;
      } else {
        state = 0;
      }
      break;
    case 1:
      if (d <= 0.0) {
        if (h1 + std::abs(d) <= epscc) {
          x += d;
          h1 += std::abs(d);
          trial.code = 1;
          sig = -sk.stress(h1);
          done = true;
        } else {
          d += epscc + x;
          h1 = epscc;
          x = -epscc;
          state = 2;
        }
      } else {
        x = -h1;
        state = 0;
      }
      break;
    case 0: {
      c = Reload(e, ftr, r, sk.floored(h1), h1);
      const double xn = x + d;
      if (xn <= c.er && xn >= -h1) {
        trial.code = 0;
        sig = s + e * d;
        x = xn;
        done = true;
      } else if (xn < -h1) {
        d += h1 + x;
        state = epscc < std::abs(d) + h1 ? 2 : 1;
        s = sk.floored(h1);
        x = -h1;
      } else {
        d = xn - c.er;
        state = 3;
        s = c.q;
        x = c.er;
      }
      break;
    }
    case 3: {
      const double xn = x + d;
      if (xn > c.et) {
        d = d - c.et + x;
        state = -1;
        s = c.ftr;
        x = c.et;
      } else if (xn < c.er) {
        d = d - c.er + x;
        state = 0;
        s = c.q;
        x = c.er;
      } else {
        trial.code = 3;
        // Rounding can leave the stress a hair above the vertex; the root stays real.
        sig = s + d * (std::sqrt(std::max(4.0 * c.k * (c.ftr - s), 0.0)) - c.k * d);
        x = xn;
        done = true;
      }
      break;
    }
    default: { // -1
      const double xn = x + d;
      if (d >= 0.0 || xn >= c.et) {
        trial.code = -1;
        sig = c.ftr;
        x = xn;
        done = true;
      } else {
        d = d - c.et + x;
        state = 3;
        s = c.ftr;
        x = c.et;
      }
      break;
    }
    }
  }
  if (!done) { // not reached: the rest of the increment is taken elastically
    trial.code = 0;
    sig = s + e * d;
    x += d;
  }
  trial.sig = sig;
  trial.h(1) = h1;
  trial.h(3) = x;
  return trial;
}

void concr31t(double &et, Span<const double> row, const MatState &trial) {
  const double e = row(MatReal::Modulus), et0 = row(MatLimit::CrackStrain),
               r = row(MatConcrete::UnloadShare);
  const double h1 = trial.h(1), x = trial.h(3);
  switch (trial.code) {
  case -1:
  case 2:
    et = 0.001 * e;
    break;
  case 1: {
    const Skeleton sk(e, row);
    et = e * sk.slopeRatio(h1);
    break;
  }
  case 3: {
    if (e == 0.0) {
      et = e;
      break;
    }
    const Skeleton sk(e, row);
    const Reload c(e, 0.01 * e * et0, r, sk.stress(h1), h1);
    // A parabola of zero length has no slope of its own: the slope it starts with.
    et = c.et != c.er ? 2.0 * c.k * (c.et - x) : e;
    break;
  }
  default:
    et = e;
    break;
  }
}

} // namespace tamos
