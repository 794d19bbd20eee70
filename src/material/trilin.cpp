// Trilinear laws of types 0, 2 and 9: a symmetric trilinear skeleton with isotropic hardening
// driven by the accumulated plastic strain and, for concrete (et1 > 0), a cracking and linear
// softening tension side with secant unloading and reloading. Type 9 is type 2 mirrored.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "material/material.hpp"
#include "material/softening.hpp"

namespace tamos {

namespace {

// Slope of a branch of the card, at most cap x E. Breakpoints with the same strain (the concrete
// cards do not raise the third strain) make the branch as steep as the cap allows.
double cappedSlope(double dsig, double deps, double cap) {
  if (deps == 0.0) return cap;
  const double s = dsig / deps;
  return s < cap ? s : cap;
}

// Yield-stress growth per unit plastic strain on a branch of slope ek: E ek / (E - ek). A zero
// modulus (a card with sig1 = 0) gives no growth.
double hardening(double e, double ek) {
  return e == ek ? 0.0 : e * ek / (e - ek);
}

struct Trilinear {
  double e, et0, et1, ft;
  double sig1, sig2;
  double e2, e3; // capped slopes of the update
  double ep2;    // plastic strain at the second breakpoint
};

Trilinear constants(Span<const double> row) {
  Trilinear c;
  c.e = row(MatReal::Modulus);
  c.et0 = row(MatLimit::CrackStrain);
  c.et1 = row(MatLimit::TensionEnd);
  c.ft = c.et1 > 0.0 ? c.e * c.et0 : 0.0;
  const double eps1 = row(MatCurve::Eps1), eps2 = row(MatCurve::Eps2), eps3 = row(MatCurve::Eps3);
  c.sig1 = row(MatCurve::Sig1);
  c.sig2 = row(MatCurve::Sig2);
  const double sig3 = row(MatCurve::Sig3);
  c.e2 = cappedSlope(c.sig2 - c.sig1, eps2 - eps1, kTrilinearCap2 * c.e);
  c.e3 = cappedSlope(sig3 - c.sig2, eps3 - eps2, kTrilinearCap3 * c.e);
  // With E = 0 the elastic part of the second breakpoint has no meaning; all of it is plastic.
  c.ep2 = (eps2 - eps1) - (c.e != 0.0 ? (c.sig2 - c.sig1) / c.e : 0.0);
  return c;
}

// The update of trilin on (s, d); the tension side runs when `tension` is set. Returns false
// (ierr = -9, cstat = 0, nothing else written) on a reversal past the other side's yield stress.
bool update(double &sig, double &h1, double &h2, std::int32_t &cstat, const Trilinear &c, double s,
            double d, bool tension, std::int32_t &ierr) {
  const double e = c.e;
  double ed = e * d;

  if (tension) {
    const double st = softening::stress(h2, c.ft, c.et0, c.et1);
    const double es = h2 <= 1e-12 ? e : st / h2;
    // Softening from the envelope over the strain `strain`, a fraction f of it used before.
    auto soften = [&](double f, double strain) {
      cstat = -2;
      h2 += (1.0 - f) * strain;
      sig = softening::stress(h2, c.ft, c.et0, c.et1);
    };
    if (s <= 0.0 && ed > 0.0) {
      const double t = s + ed;
      if (t <= 0.0) {
        cstat = 0;
        sig = t;
      } else {
        const double dt = d * (1.0 - std::abs(s / ed));
        if (st >= es * dt) {
          cstat = -1;
          sig = es * dt;
        } else {
          soften(st / (es * dt), dt);
        }
      }
      return true;
    }
    if (s > 0.0) {
      // Unloading past zero stress ends the tension branch: the rest of the step is a
      // compression step from zero, on the skeleton below.
      bool crossed = false;
      const double ds = es * d;
      if (s >= st) {
        if (ds >= 0.0) {
          soften(0.0, d);
        } else if (st + ds > 0.0) {
          cstat = -1;
          sig = st + ds;
        } else {
          d *= 1.0 - st / std::abs(ds);
          crossed = true;
        }
      } else if (ds > 0.0) {
        if (s + ds < st) {
          cstat = -1;
          sig = s + ds;
        } else {
          soften((st - s) / ds, d);
        }
      } else if (s + ds >= 0.0) {
        cstat = -1;
        sig = s + ds;
      } else {
        d *= 1.0 - s / std::abs(ds);
        crossed = true;
      }
      if (!crossed) return true;
      s = 0.0;
      ed = e * d;
    }
  }

  // Skeleton with isotropic hardening.
  const double sy =
      h1 <= c.ep2 ? c.sig1 + hardening(e, c.e2) * h1 : c.sig2 + hardening(e, c.e3) * (h1 - c.ep2);
  const double t = s + ed;
  if (s * ed < 0.0 && std::abs(t) > sy) {
    static const Format fmt(
        "(' ** fatal error incremental stress ',g12.4,' larger than smax ',g12.4,' prest=',g12.4)");
    fput(listing(), fmt, ed, sy, s);
    ierr = code(TermCode::stressReversal);
    cstat = 0;
    return false;
  }
  if ((std::abs(s) >= sy && s * ed <= 0.0) || (std::abs(s) < sy && std::abs(t) < sy)) {
    cstat = 0;
    sig = t;
    return true;
  }
  // Yielding: the fraction a of the increment is elastic.
  const double a = (sy - std::abs(s)) / std::abs(ed);
  const double atEdge = s + a * ed;
  if (sy > c.sig2) {
    cstat = 2;
    sig = atEdge + (1.0 - a) * c.e3 * d;
    h1 += (1.0 - a) * (e - c.e3) / e * std::abs(d);
    return true;
  }
  const double d2 = (1.0 - a) * d;
  const double t2 = atEdge + c.e2 * d2;
  if (std::abs(t2) <= c.sig2) {
    cstat = 1;
    sig = t2;
    h1 += std::abs(d2) * (e - c.e2) / e;
    return true;
  }
  // The second branch ends inside the increment.
  const double b = (c.sig2 - sy) / std::abs(c.e2 * d2);
  cstat = 2;
  sig = atEdge + (b * c.e2 + (1.0 - b) * c.e3) * d2;
  h1 += std::abs(d2) * (b * (e - c.e2) / e + (1.0 - b) * (e - c.e3) / e);
  return true;
}

MatState run(Span<const double> row, const MatState &old, double s, double d, bool tension,
             double sign, std::int32_t &ierr) {
  const Trilinear c = constants(row);
  MatState trial = old;
  double sig = 0.0, h1 = old.h(1), h2 = old.h(2);
  if (!update(sig, h1, h2, trial.code, c, s, d, tension, ierr)) return trial;
  trial.sig = sign * sig;
  trial.h(1) = h1;
  trial.h(2) = h2;
  return trial;
}

} // namespace

MatState trilin(Span<const double> row, const MatState &old, double deps, std::int32_t &ierr) {
  return run(row, old, old.sig, deps, row(MatLimit::TensionEnd) > 0.0, 1.0, ierr);
}

MatState trilinr(Span<const double> row, const MatState &old, double deps, std::int32_t &ierr) {
  return run(row, old, -old.sig, -deps, true, -1.0, ierr);
}

void trilint(double &et, Span<const double> row, const MatState &trial) {
  const double e = row(MatReal::Modulus), et0 = row(MatLimit::CrackStrain),
               et1 = row(MatLimit::TensionEnd);
  const double eps1 = row(MatCurve::Eps1), sig1 = row(MatCurve::Sig1), eps2 = row(MatCurve::Eps2),
               sig2 = row(MatCurve::Sig2), eps3 = row(MatCurve::Eps3), sig3 = row(MatCurve::Sig3);
  const double floor = 0.0004 * e;
  switch (trial.code) {
  case -2:
    et = floor;
    break;
  case -1: {
    const double h2 = trial.h(2);
    if (h2 <= 1e-12) {
      et = e;
      break;
    }
    // A softening line of zero length leaves the secant of the residual stress.
    const double secant =
        et1 == et0 ? 0.01 * e * et0 / h2 : e * et0 * (et1 - h2) / (et1 - et0) / h2;
    et = secant > floor ? secant : floor;
    break;
  }
  case 1:
    et = (sig2 - sig1) / (eps2 - eps1);
    break;
  case 2:
    // Breakpoints 2 and 3 at one strain: the capped slope of the update.
    et = eps3 == eps2 ? kTrilinearCap3 * e : (sig3 - sig2) / (eps3 - eps2);
    break;
  default:
    et = sig1 / eps1;
    break;
  }
}

} // namespace tamos
