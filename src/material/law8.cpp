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

// Hardening slope H'(x): 0 at x = 0 (the plateau) and beyond the peak of H, and 0 without c > 0
// (as the formula gives it for c = 0).
double fn8hyp(double x, double a, double b, double c) {
  if (c > 0.0 && x > 0.0 && x <= c * c * a / (b - c * a)) return a + b / (x + c) - b / c;
  return 0.0;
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
    sig1 = row(11);
    e0 = sig1 / row(10);
    lp = row(12);
    a0 = row(13);
    b0 = row(14);
    c0 = row(15);
    ka = row(16);
    la = row(17);
    lb = row(18);
    ma = row(19);
    mb = row(20);
    kc = row(21);
    m0 = row(22);
    const double xp = std::max(h3 - lp, 0.0);
    y = sig1 + hard(xp);
    hp = fn8hyp(xp, a0, b0, c0);
    w = 2.0 * sig1 * fn8pow(h3, ka, kc);
    m = fn8exp(xp, mb, ma, m0);
    e = 2.0 * y - w;
  }
  double hard(double xp) const { return fn8log(xp, a0, b0, c0); }
  double rise(double x, double len) const { return fn8plx(x, hp, len, e, m); }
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

  // Plastic part p of the strain d on a curve, by five fixed-point passes on the split of d
  // into p and the elastic strain of the secant rise to the coordinate x(p) reached. Past the
  // end of the curve the rise goes on along the skeleton (the curve ends there with height e
  // and slope H'), so that an estimate beyond the end does not count the whole step as plastic.
  template <class X> double curveStrain(double d, X x) const {
    double p = 0.9 * d;
    for (int pass = 0; pass < 5; ++pass) {
      double xc = x(p);
      if (xc <= 0.0) xc = 1e-20;
      const double rise = xc <= h2 ? k.rise(xc, h2) : k.e + k.hp * (xc - h2);
      p = k.e0 * d / (rise / xc + k.e0);
    }
    return p;
  }

  // Curve towards tension (states -11, -21) from the stress s0 with the strain d.
  void curveUp(std::int32_t state, double s0, double d) {
    const double x0 = h1 - h4;
    const double p = curveStrain(d, [&](double q) { return q + x0; });
    if (std::abs(p + x0) <= h2) {
      h1 += p;
      st = state;
      sig = k.rise(std::abs(p + x0), h2) - (k.y - k.w);
      return;
    }
    h1 = h4 + h2;
    // What is left of d past the end of the curve. The estimate above may call the curve
    // passed when the strain balance says the end was not reached; no plastic strain then runs
    // against the step.
    const double pr = std::max(d - (k.y - s0) / k.e0 - (h2 - x0), 0.0);
    if (state == -11)
      plateau(1, pr, k.y);
    else
      harden(2, k.e0 * pr);
  }

  // Curve towards compression (states 11, 21): the mirror image.
  void curveDown(std::int32_t state, double s0, double d) {
    const double x0 = h4 - h1;
    const double p = curveStrain(d, [&](double q) { return x0 - q; });
    if (std::abs(x0 - p) <= h2) {
      h1 += p;
      st = state;
      sig = (k.y - k.w) - k.rise(std::abs(x0 - p), h2);
      return;
    }
    h1 = h4 - h2;
    const double pr = std::min(d + (s0 + k.y) / k.e0 - (x0 - h2), 0.0);
    if (state == 11)
      plateau(-1, pr, -k.y);
    else
      harden(-2, k.e0 * pr);
  }

  // Length of the curve that starts on leaving the elastic state `state` (+-10, 20, 30, 40);
  // after a reversal on a curve (30, 40) the new length is shortened by what was left of the
  // old one, down to no curve at all (a negative length would end the curve behind its start).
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
  // towards compression starts at its lower edge.
  void rangeTension(std::int32_t state, double s, double d) {
    const double t = s + k.e0 * d, edge = k.y - k.w;
    if (t >= edge) {
      st = state;
      sig = t;
      return;
    }
    const double dn = d - (edge - s) / k.e0;
    h2 = newLength(state);
    h4 = h1;
    curveDown(state == 10 || state == 30 ? 11 : 21, edge, dn);
  }

  // Elastic on the compression-side range [-Y, w - Y] (states -10, -20, -30, -40).
  void rangeCompression(std::int32_t state, double s, double d) {
    const double t = s + k.e0 * d, edge = k.w - k.y;
    if (t <= edge) {
      st = state;
      sig = t;
      return;
    }
    const double dn = d - (edge - s) / k.e0;
    h2 = newLength(state);
    h4 = h1;
    curveUp(state == -10 || state == -30 ? -11 : -21, edge, dn);
  }

  // Where the curve was left on reversing from it (states +-30, +-40), as a rise above the
  // start of the curve.
  double leftAt() const { return k.rise(std::max(std::abs(h4 - h1), 1e-10), h2); }
};

} // namespace

void law8(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
          Span<const double> histOld, double sigOld, double deps, std::int32_t,
          Span<const double> row) {
  if (std::abs(deps) < 1e-20) {
    sigNew = sigOld;
    for (int k = 1; k <= 4; ++k) histNew(k) = histOld(k);
    cstat = pstat;
    return;
  }
  const Law8 k(row, histOld(3));
  Step8 z{k, histOld(1), histOld(2), histOld(3), histOld(4)};
  const double s = sigOld, d = deps, t = s + k.e0 * d;

  switch (pstat) {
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
      z.curveDown(pstat, s, d);
    else
      z.rangeCompression(pstat == 11 ? -30 : -40, s, d);
    break;
  case -11:
  case -21:
    if (d >= 0.0)
      z.curveUp(pstat, s, d);
    else
      z.rangeTension(pstat == -11 ? 30 : 40, s, d);
    break;
  case 30:
  case 40: {
    const double lim = z.leftAt() - (k.y - k.w);
    if (t > lim)
      z.curveUp(pstat == 30 ? -11 : -21, lim, d - (lim - s) / k.e0);
    else
      z.rangeTension(pstat, s, d);
    break;
  }
  case -30:
  case -40: {
    const double lim = (k.y - k.w) - z.leftAt();
    if (t < lim)
      z.curveDown(pstat == -30 ? 11 : 21, lim, d - (lim - s) / k.e0);
    else
      z.rangeCompression(pstat, s, d);
    break;
  }
  default:
    z.plateau(pstat, d, s);
    break;
  }
  sigNew = z.sig;
  cstat = z.st;
  histNew(1) = z.h1;
  histNew(2) = z.h2;
  histNew(3) = z.h3;
  histNew(4) = z.h4;
}

namespace {

// Tangent of the trial state; `least` is the smallest curve coordinate, `floor` whether the
// result is kept at 0.005 E0 at least.
double tangent8(Span<const double> row, Span<const double> hist, std::int32_t cstat, double least,
                bool floor) {
  const Law8 k(row, hist(3));
  if (cstat % 10 == 0) return k.e0;
  const double p = std::abs(cstat) < 10 ? k.hp
                                        : fn8plg(std::max(std::abs(hist(4) - hist(1)), least), k.hp,
                                                 k.m, k.e, hist(2));
  const double et = k.e0 * p / (p + k.e0);
  return floor ? std::max(et, 0.005 * k.e0) : et;
}

} // namespace

void tan8(double &et, Span<const double> row, Span<const double> histNew, std::int32_t cstat,
          std::int32_t) {
  et = tangent8(row, histNew, cstat, 1e-10, true);
}

void tan8b(double &et, Span<const double> row, Span<const double> hist, std::int32_t cstat,
           std::int32_t, std::int32_t flag) {
  et = flag == 1 ? row(11) / row(10) : tangent8(row, hist, cstat, 1e-8, false);
}

} // namespace tamos
