// Cyclic plateau-hardening law (type 8): a yield plateau of length lp (in cumulative plastic
// strain), a saturating hardening skeleton, an elastic range that narrows as cumulative plastic
// strain grows, and after every reversal a transition curve that ends on the skeleton.
//
// Row fields: 10 eps1, 11 sig1, 12 lp, 13 a0, 14 b0, 15 c0 (hardening), 16 ka, 21 kc (narrowing),
// 17 la, 18 lb (curve length), 19 ma, 20 mb, 22 m0 (curve exponent).
// History: 1 plastic strain (signed), 2 length of the current curve, 3 cumulative plastic
// strain, 4 plastic strain at the last reversal.
// States (sign = side of the last yielding, + tension): 0 virgin; 1 plateau; 2 skeleton; 10, 20
// elastic after unloading from 1, 2; 11, 21 on a curve towards compression; 30, 40 elastic
// after reversing from curve -11, -21; and the mirror images.
#include <algorithm>
#include <cmath>

#include "material/material.hpp"

namespace tamos {

// Hardening H(x). The logarithmic terms need c > 0; without it only the linear term stays, as
// it does for b = 0.
double fn8log(double x, double a, double b, double c) {
  if (c <= 0.0) return a * x;
  return b * std::log(1.0 + x / c) + (a - b / c) * x;
}

namespace {

// Where the hardening H(x) = b ln(1 + x/c) + (a - b/c) x stops rising: its slope a - b x / (c (x
// + c)) falls to zero at c^2 a / (b - c a) when b > c a; with b <= c a it rises for ever, and with
// a <= 0 it never rises. Without c > 0, H is the line a x.
double hardPeak(double a, double b, double c) {
  if (a <= 0.0) return 0.0;
  if (c > 0.0 && b > c * a) return c * c * a / (b - c * a);
  return HUGE_VAL;
}

} // namespace

// Hardening slope H'(x): 0 at x = 0 (the plateau) and from the peak of H on, where the skeleton
// stays at its peak stress; the derivative of H in between (a alone without c > 0).
double fn8hyp(double x, double a, double b, double c) {
  if (x <= 0.0 || x >= hardPeak(a, b, c)) return 0.0;
  return c > 0.0 ? a + b / (x + c) - b / c : a;
}

double fn8pow(double x, double a, double c) {
  return a + (1.0 - a) / std::pow(1.0 + 100.0 * x, c);
}

// Length of a new transition curve; it needs b > 0, without it there is no curve.
double fn8sqr(double x, double b, double c) {
  if (b <= 0.0) return 0.0;
  return c / b * std::sqrt((2.0 * b + 100.0 * x) * 100.0 * x) * 0.01;
}

// Exponent of the transition curve; d at zero hardening strain (and where the denominator
// vanishes).
double fn8exp(double x, double a, double b, double d) {
  if (x <= 0.0) return d;
  const double den = (std::exp(a) + 1.0) * b + 100.0 * x;
  return den != 0.0 ? b / den - 1.0 : d;
}

// Stress rise along a transition curve of length c and height e that ends with the slope a.
double fn8plx(double x, double a, double c, double e, double b) {
  if (x > c) return 0.0;
  const double r = x / c;
  return a * x + (a * c - e) * std::pow(r, 1.0 + b) * ((1.0 + b) * std::log(r) - 1.0);
}

// Slope of that curve.
double fn8plg(double x, double a, double b, double e, double c) {
  if (x > c) return a;
  const double r = x / c;
  return a + (1.0 + b) * (1.0 + b) * (a - e / c) * std::pow(r, b) * std::log(r);
}

namespace {

// The constants of a row and the curves at the cumulative plastic strain h3.
struct Law8 {
  double e0, sig1, lp, a0, b0, c0, ka, kc, la, lb, ma, mb, m0;
  double y, hp, w, m, e; // skeleton stress and slope, range width, curve exponent and height

  Law8(Span<const double> row, double h3) {
    sig1 = row(MatCurve::Sig1);
    e0 = sig1 / row(MatCurve::Eps1);
    lp = row(MatPlateau::Plateau);
    a0 = row(MatPlateau::A0);
    b0 = row(MatPlateau::B0);
    c0 = row(MatPlateau::C0);
    ka = row(MatPlateau::Ka);
    la = row(MatPlateau::La);
    lb = row(MatPlateau::Lb);
    ma = row(MatPlateau::Ma);
    mb = row(MatPlateau::Mb);
    kc = row(MatPlateau::Kc);
    m0 = row(MatPlateau::M0);
    const double xp = std::max(h3 - lp, 0.0);
    y = sig1 + hard(xp);
    hp = fn8hyp(xp, a0, b0, c0);
    w = 2.0 * sig1 * fn8pow(h3, ka, kc);
    m = fn8exp(xp, mb, ma, m0);
    e = 2.0 * y - w;
  }
  // The skeleton's hardening, held at its peak beyond it (where the slope fn8hyp is zero).
  double hard(double xp) const { return fn8log(std::min(xp, hardPeak(a0, b0, c0)), a0, b0, c0); }
  // Stress rise along a curve of length len at the coordinate x from its start, and its slope.
  // (A coordinate a rounding past the end of the curve is its end.)
  double rise(double x, double len) const {
    return x > 0.0 ? fn8plx(std::min(x, len), hp, len, e, m) : 0.0;
  }
  double riseSlope(double x, double len) const {
    return x > 0.0 ? fn8plg(x, hp, m, e, len) : HUGE_VAL;
  }
};

struct Step8 {
  const Law8 &k;
  double h1, h2, h3, h4;
  double sig = 0.0;
  std::int32_t st = 0;

  // Along the skeleton with the excess stress increment dd in state +-2.
  void harden(std::int32_t state, double dd) {
    const double p = dd / (k.e0 + k.hp);
    h1 += p;
    h3 += std::abs(p);
    sig = (state > 0 ? 1.0 : -1.0) * (k.sig1 + k.hard(std::max(h3 - k.lp, 0.0)));
    st = state;
  }

  // Along the plateau at the stress q with the plastic strain p; past its end onto the
  // skeleton within the step.
  void plateau(std::int32_t state, double p, double q) {
    if (h3 + std::abs(p) <= k.lp) {
      st = state;
      h1 += p;
      h3 += std::abs(p);
      sig = q;
      return;
    }
    const double rest = std::abs(p) - (k.lp - h3);
    const double sp = p >= 0.0 ? 1.0 : -1.0;
    h1 += (k.lp - h3) * sp;
    h3 = k.lp;
    harden(state > 0 ? 2 : -2, k.e0 * rest * sp);
  }

  // Curve step with the strain d from the stress s0: towards tension (dir 1, states -11 and -21)
  // or towards compression (dir -1, states 11 and 21). Seen in the direction of the step the
  // curve rises from w - Y at its start by rise(x) to Y at its end x = h2, x counting the
  // plastic strain along it; x0 is the part already covered. The plastic part q of the step
  // solves the strain balance
  //   g(q) = c(x0 + q) - s0' + E0 (q - d') = 0      (s0', d' in the direction of the step),
  // so that the stress is the curve's value at the coordinate reached, whatever the steps, and
  // never beyond the elastic trial (q >= 0). g rises with q; where it is still negative at the
  // end of the curve, the step passes the curve and goes on along the skeleton.
  void curve(std::int32_t state, double s0, double d) {
    const double dir = state < 0 ? 1.0 : -1.0;
    const double x0 = std::max(dir * (h1 - h4), 0.0), dd = dir * d, ss = dir * s0;
    auto onCurve = [&](double x) { return k.w - k.y + k.rise(x, h2); };
    auto g = [&](double q) { return onCurve(x0 + q) - ss + k.e0 * (q - dd); };
    const double qEnd = h2 - x0;
    if (qEnd <= 0.0 || g(qEnd) <= 0.0) {
      h1 = h4 + dir * h2;
      // The strain left past the end of the curve, where the stress is Y.
      const double rest = std::max(dd - (k.y - ss) / k.e0 - std::max(qEnd, 0.0), 0.0);
      if (std::abs(state) == 11)
        plateau(state < 0 ? 1 : -1, dir * rest, dir * k.y);
      else
        harden(state < 0 ? 2 : -2, dir * k.e0 * rest);
      return;
    }
    // Newton's method kept inside a bracket [lo, hi] of the root, bisecting where a step would
    // leave it. The curve may start almost vertically (exponents near -1), with the root then a
    // tiny fraction of the step: the bracket is narrowed relative to its own size, and the
    // stress is taken from the strain balance, which a small error in q hardly moves; both ways
    // agree to the tolerance on g.
    double lo = 0.0, hi = qEnd;
    if (dd < hi && g(dd) >= 0.0) hi = dd;
    double q = hi;
    const double tol = 1e-13 * (k.y + std::abs(ss) + k.e0 * dd);
    for (int it = 0; it < 300 && hi - lo > 1e-15 * hi; ++it) {
      const double gq = g(q);
      if (std::abs(gq) <= tol) break;
      (gq < 0.0 ? lo : hi) = q;
      const double next = q - gq / (k.e0 + k.riseSlope(x0 + q, h2));
      q = next > lo && next < hi ? next : 0.5 * (lo + hi);
    }
    h1 += dir * q;
    st = state;
    sig = dir * (ss + k.e0 * (dd - q));
  }

  // Length of the curve that starts on leaving the elastic state `state` (+-10, 20, 30, 40);
  // after a reversal on a curve (30, 40) the new length is shortened by what was left of the
  // old one, down to no curve at all.
  double newLength(std::int32_t state) const {
    const double len = fn8sqr(h3, k.la, k.lb);
    switch (std::abs(state)) {
    case 30:
      return std::max(len - (h2 - std::abs(h4 - h1)), 0.0);
    case 40:
      return std::max(len - h2 + std::abs(h4 - h1) * (k.w / (2.0 * k.y) + 1.0), 0.0);
    default:
      return len;
    }
  }

  // Elastic on the tension-side range [Y - w, Y] (states 10, 20, 30, 40); below it a curve
  // towards compression starts at its lower edge. Without a curve (none of positive length)
  // the range reaches down to the skeleton at -Y: a curve of no length is no plastic strain.
  void rangeTension(std::int32_t state, double s, double d) {
    const double t = s + k.e0 * d, edge = k.y - k.w;
    const double len = t >= edge ? 0.0 : newLength(state);
    if (t >= edge || (len <= 0.0 && t >= -k.y)) {
      st = state;
      sig = t;
      return;
    }
    const bool plateauSide = state == 10 || state == 30;
    if (len <= 0.0) {
      const double rest = d - (-k.y - s) / k.e0;
      h2 = 0.0;
      h4 = h1;
      if (plateauSide)
        plateau(-1, rest, -k.y);
      else
        harden(-2, k.e0 * rest);
      return;
    }
    const double dn = d - (edge - s) / k.e0;
    h2 = len;
    h4 = h1;
    curve(plateauSide ? 11 : 21, edge, dn);
  }

  // Elastic on the compression-side range [-Y, w - Y] (states -10, -20, -30, -40).
  void rangeCompression(std::int32_t state, double s, double d) {
    const double t = s + k.e0 * d, edge = k.w - k.y;
    const double len = t <= edge ? 0.0 : newLength(state);
    if (t <= edge || (len <= 0.0 && t <= k.y)) {
      st = state;
      sig = t;
      return;
    }
    const bool plateauSide = state == -10 || state == -30;
    if (len <= 0.0) {
      const double rest = d - (k.y - s) / k.e0;
      h2 = 0.0;
      h4 = h1;
      if (plateauSide)
        plateau(1, rest, k.y);
      else
        harden(2, k.e0 * rest);
      return;
    }
    const double dn = d - (edge - s) / k.e0;
    h2 = len;
    h4 = h1;
    curve(plateauSide ? -11 : -21, edge, dn);
  }

  // Where the curve was left on reversing from it (states +-30, +-40), as a rise above the
  // start of the curve.
  double leftAt() const { return k.rise(std::abs(h4 - h1), h2); }
};

} // namespace

MatState law8(Span<const double> row, const MatState &old, double deps) {
  if (std::abs(deps) < 1e-20) return old;
  MatState trial = old;
  const Law8 k(row, old.h(3));
  Step8 z{k, old.h(1), old.h(2), old.h(3), old.h(4)};
  const double s = old.sig, d = deps, t = s + k.e0 * d;

  switch (old.code) {
  case 0:
    if (std::abs(t) <= k.sig1) {
      z.st = 0;
      z.sig = t;
    } else {
      const double sd = d > 0.0 ? 1.0 : -1.0;
      const double p = d * (std::abs(t) - k.sig1) / std::abs(k.e0 * d);
      z.plateau(d > 0.0 ? 1 : -1, p, sd * k.sig1);
    }
    break;
  case 1:
    if (d > 0.0)
      z.plateau(1, d, k.sig1);
    else
      z.rangeTension(10, s, d);
    break;
  case -1:
    if (d < 0.0)
      z.plateau(-1, d, -k.sig1);
    else
      z.rangeCompression(-10, s, d);
    break;
  case 2:
    if (d > 0.0)
      z.harden(2, k.e0 * d);
    else
      z.rangeTension(20, s, d);
    break;
  case -2:
    if (d < 0.0)
      z.harden(-2, k.e0 * d);
    else
      z.rangeCompression(-20, s, d);
    break;
  case 10:
    if (t > k.y)
      z.plateau(1, d - (k.y - s) / k.e0, k.y);
    else
      z.rangeTension(10, s, d);
    break;
  case 20:
    if (t > k.y)
      z.harden(2, k.e0 * (d - (k.y - s) / k.e0));
    else
      z.rangeTension(20, s, d);
    break;
  case -10:
    if (t < -k.y)
      z.plateau(-1, d - (-k.y - s) / k.e0, -k.y);
    else
      z.rangeCompression(-10, s, d);
    break;
  case -20:
    if (t < -k.y)
      z.harden(-2, k.e0 * (d - (-k.y - s) / k.e0));
    else
      z.rangeCompression(-20, s, d);
    break;
  case 11:
  case 21:
    if (d <= 0.0)
      z.curve(old.code, s, d);
    else
      z.rangeCompression(old.code == 11 ? -30 : -40, s, d);
    break;
  case -11:
  case -21:
    if (d >= 0.0)
      z.curve(old.code, s, d);
    else
      z.rangeTension(old.code == -11 ? 30 : 40, s, d);
    break;
  case 30:
  case 40: {
    const double lim = z.leftAt() - (k.y - k.w);
    if (t > lim)
      z.curve(old.code == 30 ? -11 : -21, lim, d - (lim - s) / k.e0);
    else
      z.rangeTension(old.code, s, d);
    break;
  }
  case -30:
  case -40: {
    const double lim = (k.y - k.w) - z.leftAt();
    if (t < lim)
      z.curve(old.code == -30 ? 11 : 21, lim, d - (lim - s) / k.e0);
    else
      z.rangeCompression(old.code, s, d);
    break;
  }
  default:
    z.plateau(old.code, d, s);
    break;
  }
  trial.sig = z.sig;
  trial.code = z.st;
  trial.h(1) = z.h1;
  trial.h(2) = z.h2;
  trial.h(3) = z.h3;
  trial.h(4) = z.h4;
  return trial;
}

namespace {

// Tangent of the trial state; `least` is the smallest curve coordinate, `floor` whether the
// result is kept at 0.005 E0 at least.
double tangent8(Span<const double> row, const MatState &trial, double least, bool floor) {
  const Law8 k(row, trial.h(3));
  if (trial.code % 10 == 0) return k.e0;
  const double p =
      std::abs(trial.code) < 10
          ? k.hp
          : fn8plg(std::max(std::abs(trial.h(4) - trial.h(1)), least), k.hp, k.m, k.e, trial.h(2));
  const double et = k.e0 * p / (p + k.e0);
  return floor ? std::max(et, 0.005 * k.e0) : et;
}

} // namespace

void tan8(double &et, Span<const double> row, const MatState &trial) {
  et = tangent8(row, trial, 1e-10, true);
}

void tan8b(double &et, Span<const double> row, const MatState &trial, std::int32_t flag) {
  et = flag == 1 ? row(MatCurve::Sig1) / row(MatCurve::Eps1) : tangent8(row, trial, 1e-8, false);
}

} // namespace tamos
