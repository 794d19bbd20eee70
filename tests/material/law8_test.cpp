// Cyclic plateau-hardening law (type 8).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "material/material.hpp"
#include "material/matpoint.hpp"

namespace tamos {
namespace {

using namespace matpoint;

// sig1 400, eps1 0.002 (E0 = 200000), plateau lp = 0.01; hardening a0 3000, b0 63, c0 0.02
// (H' from 3000 down to 0 at x = 0.4); range narrowing ka 0.5, kc 1; curve length la, lb;
// exponent ma 1, mb 0, m0 -0.01.
Row steel(double la = 0.5, double lb = 0.01) {
  return Row{{10, 0.002}, {11, 400.0}, {12, 0.01}, {13, 3000.0}, {14, 63.0}, {15, 0.02}, {16, 0.5},
             {17, la},    {18, lb},    {19, 1.0},  {20, 0.0},    {21, 1.0},  {22, -0.01}};
}

// The hardening of that row and its slope; the skeleton stays at its peak from x = 0.4 on.
double hard(double x) {
  x = std::min(x, 0.4);
  return 63.0 * std::log(1.0 + x / 0.02) + (3000.0 - 63.0 / 0.02) * x;
}
double slope(double x) {
  return 3000.0 + 63.0 / (x + 0.02) - 63.0 / 0.02;
}
// Width of the elastic range at the cumulative plastic strain h3.
double width(double h3) {
  return 800.0 * (0.5 + 0.5 / (1.0 + 100.0 * h3));
}
// Length of a new curve: (lb / la) sqrt((2 la + 100 h3) 100 h3) / 100 with la 0.5, lb 0.01.
double length(double h3) {
  return 0.02 * std::sqrt((1.0 + 100.0 * h3) * 100.0 * h3) * 0.01;
}

Trial step(const Point &p, double deps, const Row &row = steel()) {
  return trialOf(law8(row.span(), state(p), deps));
}

double tangent(std::int32_t state, const Hist &h, const Row &row = steel()) {
  double et = kUnset;
  tan8(et, row.span(), trialState(state, h));
  return et;
}

TEST(Law8, FormulaRoutines) {
  EXPECT_NEAR(fn8log(0.1, 3000.0, 63.0, 0.02), 63.0 * std::log(6.0) - 15.0, 1e-12);
  EXPECT_EQ(fn8hyp(0.0, 3000.0, 63.0, 0.02), 0.0); // the plateau
  EXPECT_NEAR(fn8hyp(0.1, 3000.0, 63.0, 0.02), 375.0, 1e-9);
  EXPECT_EQ(fn8hyp(0.5, 3000.0, 63.0, 0.02), 0.0); // beyond the peak of H at 0.4
  EXPECT_NEAR(fn8pow(0.01, 0.5, 1.0), 0.75, 1e-15);
  EXPECT_NEAR(fn8sqr(0.01, 0.5, 0.01), 0.02 * std::sqrt(2.0) * 0.01, 1e-18);
  EXPECT_EQ(fn8exp(0.0, 0.0, 1.0, -0.01), -0.01);
  EXPECT_NEAR(fn8exp(0.01, 0.0, 1.0, -0.01), 1.0 / 3.0 - 1.0, 1e-15);

  // A curve of length c = 0.001 and height e = 50 ending with slope a = 100, exponent -0.5:
  // zero rise at its start, e at its end, 0 past it; slope a at the end and past it.
  const double c = 0.001, e = 50.0, a = 100.0, b = -0.5;
  EXPECT_NEAR(fn8plx(1e-20, a, c, e, b), 0.0, 1e-4);
  EXPECT_NEAR(fn8plx(c, a, c, e, b), e, 1e-12);
  EXPECT_EQ(fn8plx(2 * c, a, c, e, b), 0.0);
  // r = 1/2: a x + (a c - e) r^(1+b) ((1+b) ln r - 1).
  EXPECT_NEAR(fn8plx(0.5 * c, a, c, e, b),
              0.05 + (0.1 - 50.0) * std::sqrt(0.5) * (0.5 * std::log(0.5) - 1.0), 1e-12);
  EXPECT_EQ(fn8plg(c, a, b, e, c), a);
  EXPECT_EQ(fn8plg(2 * c, a, b, e, c), a);
  for (double x : {0.1 * c, 0.5 * c, 0.9 * c}) {
    const double h = 1e-9;
    const double fd = (fn8plx(x + h, a, c, e, b) - fn8plx(x - h, a, c, e, b)) / (2 * h);
    EXPECT_NEAR(fn8plg(x, a, b, e, c), fd, 1e-5 * std::abs(fd)) << "x " << x;
  }
}

TEST(Law8, FormulaRoutinesOnBlankOrNegativeConstants) {
  // Without c0 (blank) the logarithmic terms have no value: H = a0 x with the slope a0; a
  // negative a0 never rises, so the skeleton stays at sig1 (slope 0).
  EXPECT_EQ(fn8log(0.1, 3000.0, 63.0, 0.0), 300.0);
  EXPECT_EQ(fn8hyp(0.1, 3000.0, 63.0, 0.0), 3000.0);
  EXPECT_EQ(fn8log(0.1, 3000.0, 63.0, -0.02), 300.0);
  EXPECT_EQ(fn8hyp(0.01, 3000.0, 63.0, -0.02), 3000.0);
  EXPECT_EQ(fn8hyp(0.01, -3000.0, 63.0, 0.02), 0.0);
  // b0 <= c0 a0: H rises for ever, with the slope a0 - b0 x / (c0 (x + c0)); b0 = 0 is the line.
  EXPECT_NEAR(fn8hyp(0.02, 3000.0, 30.0, 0.02), 3000.0 - 30.0 * 0.02 / (0.02 * 0.04), 1e-9);
  EXPECT_EQ(fn8hyp(0.5, 3000.0, 0.0, 0.02), 3000.0);
  // Without la (blank) there is no transition curve.
  EXPECT_EQ(fn8sqr(0.01, 0.0, 0.01), 0.0);
  EXPECT_EQ(fn8sqr(0.01, -0.5, 0.01), 0.0);
  // (e^mb + 1) ma + 100 x = 0: the exponent at zero hardening strain.
  EXPECT_EQ(fn8exp(0.01, 0.0, -0.5, -0.01), -0.01);
}

struct Case {
  const char *what;
  Point from;
  double deps;
  double sig;
  std::int32_t state;
  Hist h;
};

TEST(Law8, SkeletonAndElasticBranches) {
  const double y3 = 400.0 + hard(0.003);               // skeleton stress at h3 = 0.013
  const double p5 = 200.0 / (200000.0 + slope(0.003)); // hardening step of 0.001 there
  const double p9 = (300.0 - (y3 - 200.0)) / (200000.0 + slope(0.003));
  const Case cases[] = {
      {"virgin elastic", {}, 0.001, 200.0, 0, {0, 0, 0, 0}},
      // t = 600: a third of the step is plastic.
      {"virgin onto the plateau", {}, 0.003, 400.0, 1, {0.001, 0, 0.001, 0}},
      {"virgin onto the compression plateau", {}, -0.003, -400.0, -1, {-0.001, 0, 0.001, 0}},
      {"along the plateau",
       {400.0, 0.0, 1, {0.002, 0, 0.002, 0}},
       0.001,
       400.0,
       1,
       {0.003, 0, 0.003, 0}},
      // h3 0.008 + 0.005 passes lp by 0.003: that part is a hardening step from xp = 0,
      // where H' = 0, so all of it is plastic.
      {"plateau into hardening",
       {400.0, 0.0, 1, {0.008, 0, 0.008, 0}},
       0.005,
       y3,
       2,
       {0.013, 0, 0.013, 0}},
      {"compression plateau into hardening",
       {-400.0, 0.0, -1, {-0.008, 0, 0.008, 0}},
       -0.005,
       -y3,
       -2,
       {-0.013, 0, 0.013, 0}},
      // Hardening step: p = E0 d / (E0 + H'(xp)).
      {"hardening on",
       {y3, 0.0, 2, {0.013, 0, 0.013, 0}},
       0.001,
       400.0 + hard(0.003 + p5),
       2,
       {0.013 + p5, 0, 0.013 + p5, 0}},
      {"compression hardening on",
       {-y3, 0.0, -2, {-0.013, 0, 0.013, 0}},
       -0.001,
       -400.0 - hard(0.003 + p5),
       -2,
       {-0.013 - p5, 0, 0.013 + p5, 0}},
      // Unloading from the plateau (h3 0.001): the range is [Y - w, Y] = [400 - w, 400].
      {"unloading from the plateau",
       {400.0, 0.0, 1, {0.001, 0, 0.001, 0}},
       -0.001,
       200.0,
       10,
       {0.001, 0, 0.001, 0}},
      {"unloading from compression hardening",
       {-y3, 0.0, -2, {-0.013, 0, 0.013, 0}},
       0.001,
       -y3 + 200.0,
       -20,
       {-0.013, 0, 0.013, 0}},
      {"reloading onto the plateau at Y",
       {200.0, 0.0, 10, {0.001, 0, 0.001, 0}},
       0.0015,
       400.0,
       1,
       {0.0015, 0, 0.0015, 0}},
      {"reloading onto the compression plateau",
       {-200.0, 0.0, -10, {-0.001, 0, 0.001, 0}},
       -0.0015,
       -400.0,
       -1,
       {-0.0015, 0, 0.0015, 0}},
      // From 200 in state 20 (h3 0.013): elastic to Y, the excess stress 300 - (Y - 200) goes
      // to hardening.
      {"reloading onto the skeleton",
       {200.0, 0.0, 20, {0.013, 0, 0.013, 0}},
       0.0015,
       400.0 + hard(0.003 + p9),
       2,
       {0.013 + p9, 0, 0.013 + p9, 0}},
      {"elastic in state 20",
       {200.0, 0.0, 20, {0.013, 0, 0.013, 0}},
       -0.001,
       0.0,
       20,
       {0.013, 0, 0.013, 0}},
      {"elastic in state -10",
       {-200.0, 0.0, -10, {-0.001, 0, 0.001, 0}},
       0.001,
       0.0,
       -10,
       {-0.001, 0, 0.001, 0}},
      // An unknown state: a plateau step with that code at the committed stress.
      {"unknown state",
       {123.0, 0.0, 7, {0.002, 0, 0.002, 0}},
       0.001,
       123.0,
       7,
       {0.003, 0, 0.003, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Trial t = step(c.from, c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9);
    EXPECT_EQ(t.state, c.state);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(t.h[k], c.h[k], 1e-15) << "word " << k + 1;
  }
}

TEST(Law8, TinyIncrementCopiesTheCommittedState) {
  const Point p{123.0, 0.0, -21, {1.0, 2.0, 3.0, 4.0}};
  const Trial t = step(p, -1e-21);
  EXPECT_EQ(t.sig, 123.0);
  EXPECT_EQ(t.state, -21);
  EXPECT_EQ(t.h, (Hist{1.0, 2.0, 3.0, 4.0}));
}

TEST(Law8, CurvePassedWithinTheStep) {
  // Unloading from the plateau (h3 0.001) in state 10 at 200: the range reaches down to
  // Y - w = 400 - w; past it a curve of length L = length(0.001) starts towards -Y = -400,
  // h4 = h1. The step -0.0035 leaves d' = -0.0035 - (200 - w) / E0 below the edge; the curve
  // needs its height e = 2 Y - w elastically and L plastically, the rest pr is plateau.
  const double w = width(0.001), len = length(0.001), e = 800.0 - w;
  const double dr = -0.0035 - (200.0 - w) / 200000.0;
  const double pr = dr + e / 200000.0 + len;
  ASSERT_LT(pr, 0.0);
  const Trial t = step(Point{200.0, 0.0, 10, {0.001, 0, 0.001, 0}}, -0.0035);
  EXPECT_EQ(t.state, -1);
  EXPECT_NEAR(t.sig, -400.0, 1e-9);
  EXPECT_NEAR(t.h[0], 0.001 - len + pr, 1e-15);
  EXPECT_NEAR(t.h[1], len, 1e-18);
  EXPECT_NEAR(t.h[2], 0.001 - pr, 1e-15); // the curve itself adds nothing to h3
  EXPECT_NEAR(t.h[3], 0.001, 1e-18);
}

TEST(Law8, CurveReachedButNotPassed) {
  // The same start with -0.003: |d'| = |-0.003 - (200 - w) / E0| is less than e / E0 + L, so the
  // step ends on the curve: the stress lies on it at the plastic coordinate h4 - h1, between
  // the edge 400 - w and -400, and the plastic part is less than L and less than d'.
  const double w = width(0.001), len = length(0.001), e = 800.0 - w;
  const double dr = -0.003 - (200.0 - w) / 200000.0;
  ASSERT_LT(-dr, e / 200000.0 + len);
  const Trial t = step(Point{200.0, 0.0, 10, {0.001, 0, 0.001, 0}}, -0.003);
  EXPECT_EQ(t.state, 11);
  EXPECT_NEAR(t.h[1], len, 1e-18);
  EXPECT_EQ(t.h[2], 0.001);
  EXPECT_EQ(t.h[3], 0.001);
  const double x = t.h[3] - t.h[0];
  EXPECT_GT(x, 0.0);
  EXPECT_LT(x, len);
  EXPECT_LT(x, -dr);
  // At the plateau H' = 0 and the exponent is m0.
  EXPECT_NEAR(t.sig, (400.0 - w) - fn8plx(x, 0.0, len, e, -0.01), 1e-9);
  EXPECT_LT(t.sig, 400.0 - w);
  EXPECT_GT(t.sig, -400.0);
  // The strain split of the step: the plastic part and the elastic strain of the rise of the
  // curve make up d'.
  EXPECT_NEAR(x + fn8plx(x, 0.0, len, e, -0.01) / 200000.0, -dr, 1e-15);

  // The mirror image from state -10 at -200.
  const Trial m = step(Point{-200.0, 0.0, -10, {-0.001, 0, 0.001, 0}}, 0.003);
  EXPECT_EQ(m.state, -11);
  EXPECT_NEAR(m.sig, -t.sig, 1e-9);
  EXPECT_NEAR(m.h[0], -t.h[0], 1e-18);
}

TEST(Law8, CurveOfNoLengthLeavesTheRangeOpenToTheSkeleton) {
  // State 30 after a reversal 0.0002 into an old curve of length 0.001: the new curve towards
  // compression would be length(h3) - (0.001 - 0.0002) < 0 long, so there is none. A curve of
  // no length takes no plastic strain: below the edge Y - w the point stays elastic down to the
  // skeleton at -Y, then goes onto the plateau there.
  ASSERT_LT(length(0.001) - 0.0008, 0.0);
  const Hist h{0.0008, 0.001, 0.001, 0.001}; // h4 - h1 = 0.0002
  Trial t = step(Point{0.0, 0.0, 30, h}, -0.0019);
  EXPECT_EQ(t.state, 30);
  EXPECT_NEAR(t.sig, -380.0, 1e-9);
  EXPECT_EQ(t.h, h);
  // -0.0025 reaches -Y = -400 after 0.002; the rest 0.0005 lies on the plateau.
  t = step(Point{0.0, 0.0, 30, h}, -0.0025);
  EXPECT_EQ(t.state, -1);
  EXPECT_NEAR(t.sig, -400.0, 1e-9);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(t.h[k], (Hist{0.0003, 0.0, 0.0015, 0.0008})[k], 1e-15) << "word " << k + 1;

  // The mirror image from state -30.
  const Hist m{-0.0008, 0.001, 0.001, -0.001};
  t = step(Point{0.0, 0.0, -30, m}, 0.0019);
  EXPECT_EQ(t.state, -30);
  EXPECT_NEAR(t.sig, 380.0, 1e-9);
  EXPECT_EQ(t.h, m);
  t = step(Point{0.0, 0.0, -30, m}, 0.0025);
  EXPECT_EQ(t.state, 1);
  EXPECT_NEAR(t.sig, 400.0, 1e-9);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(t.h[k], (Hist{-0.0003, 0.0, 0.0015, -0.0008})[k], 1e-15) << "word " << k + 1;
}

TEST(Law8, CurveStressIsTheCurveValueWhateverTheSteps) {
  // From the skeleton at h3 = 0.013 (xp = 0.003, Y = 400 + H(0.003)) the strain goes back by
  // 0.0038 in 1 to 190 steps. Elastic down to the edge Y - w takes w / E0; the rest dn runs
  // onto the curve of length L = length(0.013) and height e = 2 Y - w, ending with the slope
  // H'(0.003), of exponent m = 1 / (2 + 100 xp) - 1. The coordinate x reached solves
  // x + rise(x) / E0 = dn, found here by bisection, and the stress is (Y - w) - rise(x).
  const double e0 = 200000.0, y = 400.0 + hard(0.003), w = width(0.013), len = length(0.013);
  const double e = 2.0 * y - w, a = slope(0.003), m = 1.0 / (2.0 + 0.3) - 1.0;
  auto rise = [&](double x) {
    const double r = x / len;
    return a * x + (a * len - e) * std::pow(r, 1.0 + m) * ((1.0 + m) * std::log(r) - 1.0);
  };
  const double dn = 0.0038 - w / e0;
  ASSERT_LT(dn, len + e / e0); // the curve is not passed
  double lo = 0.0, hi = len;
  for (int i = 0; i < 200; ++i) {
    const double x = 0.5 * (lo + hi);
    (x + rise(x) / e0 < dn ? lo : hi) = x;
  }
  const double x = 0.5 * (lo + hi), expected = (y - w) - rise(x);

  for (const int n : {1, 4, 19, 190}) {
    SCOPED_TRACE(n);
    Point p{y, 0.0, 2, {0.013, 0.0, 0.013, 0.0}};
    for (int i = 0; i < n; ++i) {
      const Trial t = step(p, -0.0038 / n);
      p = Point{t.sig, p.eps - 0.0038 / n, t.state, t.h};
    }
    EXPECT_EQ(p.state, 21);
    EXPECT_NEAR(p.sig, expected, 1e-9);
    EXPECT_NEAR(p.h[3] - p.h[0], x, 1e-12);
  }
}

TEST(Law8, ReversalOnACurveAndResumingIt) {
  // On curve 11 (towards compression) at the plastic coordinate x = h4 - h1 of a curve of
  // length L: a step back up is elastic in state -30 while below the edge w - Y; a step down
  // from there resumes the curve once the stress is back where it was left,
  // lim = (Y - w) - rise(x).
  const double w = width(0.001), len = length(0.001), e = 800.0 - w;
  const double x = 0.5 * len;
  const Hist h{0.001 - x, len, 0.001, 0.001};
  const double lim = (400.0 - w) - fn8plx(x, 0.0, len, e, -0.01);
  Trial t = step(Point{lim, 0.0, 11, h}, 0.0001);
  EXPECT_EQ(t.state, -30);
  EXPECT_NEAR(t.sig, lim + 20.0, 1e-9);
  EXPECT_EQ(t.h, h);

  // From state -30 at lim + 20: down 20 / E0 reaches lim, the rest continues the curve.
  t = step(Point{lim + 20.0, 0.0, -30, h}, -0.0001 - 1e-6);
  EXPECT_EQ(t.state, 11);
  EXPECT_LT(t.h[0], h[0]);
  EXPECT_LT(t.sig, lim);
  EXPECT_NEAR(t.sig, (400.0 - w) - fn8plx(t.h[3] - t.h[0], 0.0, len, e, -0.01), 1e-9);
  // Not quite back down: elastic in -30.
  t = step(Point{lim + 20.0, 0.0, -30, h}, -0.00005);
  EXPECT_EQ(t.state, -30);
  EXPECT_NEAR(t.sig, lim + 10.0, 1e-9);
}

TEST(Law8, Tangents) {
  const double e0 = 200000.0;
  // Elastic states (multiples of 10) give E0.
  for (std::int32_t s : {0, 10, -10, 20, -20, 30, -30, 40, -40})
    EXPECT_EQ(tangent(s, {0.0, 0.0, 0.02, 0.0}), e0) << "state " << s;
  // Plateau: H'(0) = 0, the floor 0.005 E0.
  EXPECT_EQ(tangent(1, {0.001, 0.0, 0.001, 0.0}), 0.005 * e0);
  // Skeleton at xp = 0.001: E0 H' / (H' + E0) with H' = 2850.
  EXPECT_NEAR(tangent(-2, {-0.011, 0.0, 0.011, 0.0}), e0 * 2850.0 / (e0 + 2850.0), 1e-9);
  // At xp = 0.1 (H' = 375) the series value is below the floor; tan8b has no floor.
  EXPECT_EQ(tangent(2, {0.11, 0.0, 0.11, 0.0}), 0.005 * e0);
  double et = kUnset;
  const Hist h{0.11, 0.0, 0.11, 0.0};
  tan8b(et, steel().span(), trialState(2, h), 0);
  EXPECT_NEAR(et, e0 * 375.0 / (e0 + 375.0), 1e-9);
  tan8b(et, steel().span(), trialState(2, h), 1);
  EXPECT_EQ(et, e0);

  // On a curve: the curve slope at the plastic coordinate |h4 - h1| in series with E0.
  const double w = width(0.001), len = length(0.001), e = 800.0 - w;
  const double p = fn8plg(0.3 * len, 0.0, -0.01, e, len);
  EXPECT_NEAR(tangent(21, {0.001 - 0.3 * len, len, 0.001, 0.001}), e0 * p / (p + e0), 1e-6);
  // At the very start of a curve the coordinate is taken as 1e-10 (tan8b: 1e-8).
  const double p0 = fn8plg(1e-10, 0.0, -0.01, e, len);
  EXPECT_NEAR(tangent(-11, {0.001, len, 0.001, 0.001}), std::max(e0 * p0 / (p0 + e0), 1000.0),
              1e-6);
  const Hist h0{0.001, len, 0.001, 0.001};
  tan8b(et, steel().span(), trialState(-11, h0), 0);
  const double p8 = fn8plg(1e-8, 0.0, -0.01, e, len);
  EXPECT_NEAR(et, e0 * p8 / (p8 + e0), 1e-6);
}

TEST(Law8, SkeletonTangentMatchesFiniteDifferences) {
  for (const Point &p :
       {Point{410.0, 0.0, 2, {0.013, 0, 0.013, 0}}, Point{-420.0, 0.0, -2, {-0.03, 0, 0.04, 0}}}) {
    const double d = p.state > 0 ? 1e-4 : -1e-4, h = 1e-8 * (d > 0 ? 1 : -1);
    const Trial t = step(p, d);
    const double fd = (step(p, d + h).sig - step(p, d - h).sig) / (2.0 * h);
    EXPECT_NEAR(tangent(t.state, t.h), fd, 1e-3 * fd);
  }
}

TEST(Law8, CyclicPathsVisitEveryState) {
  // Small cycles on the plateau, then legs of varying amplitude and step count, with short
  // (la 0.5, lb 0.01) and long (la 0.05, lb 0.1) transition curves. After every step: the
  // stress never beyond the skeleton stress Y of the new h3, h3 never decreasing.
  std::set<std::int32_t> seen;
  for (const Row &row : {steel(), steel(0.05, 0.1)}) {
    Point p;
    auto go = [&](double target, int n) {
      const double d = (target - p.eps) / n;
      for (int i = 0; i < n; ++i) {
        const Trial t = step(p, d, row);
        const double y = 400.0 + hard(std::max(t.h[2] - 0.01, 0.0));
        EXPECT_LE(std::abs(t.sig), y + 1e-9) << "state " << p.state << " -> " << t.state;
        EXPECT_GE(t.h[2], p.h[2]);
        p.sig = t.sig;
        p.state = t.state;
        p.h = t.h;
        p.eps += d;
        seen.insert(p.state);
      }
    };
    const double legs[][2] = {{0.004, 4}, {0.0, 4},   {0.0035, 3},  {-0.001, 3},
                              {0.0, 2},   {-0.01, 5}, {-0.0095, 1}, {-0.011, 2}};
    for (const auto &leg : legs) go(leg[0], static_cast<int>(leg[1]));
    for (int k = 1; k <= 60; ++k) go(0.02 * std::sin(1.7 * k), 1 + (7 * k) % 13);
  }
  EXPECT_EQ(seen, (std::set<std::int32_t>{-40, -30, -21, -20, -11, -10, -2, -1, 0, 1, 2, 10, 11, 20,
                                          21, 30, 40}));
}

TEST(Law8, BlankHardeningAndCurveFieldsStayFinite) {
  // A card with only sig1, eps1 and lp: H = 0 (perfectly plastic after the plateau), no
  // transition curves, no narrowing (w = 2 sig1).
  const Row row{{10, 0.002}, {11, 400.0}, {12, 0.005}, {22, -0.01}};
  Point p;
  for (int k = 1; k <= 30; ++k) {
    const double target = 0.01 * std::sin(0.9 * k), d = (target - p.eps) / 5.0;
    for (int i = 0; i < 5; ++i) {
      const Trial t = step(p, d, row);
      ASSERT_TRUE(std::isfinite(t.sig) && std::isfinite(t.h[0]) && std::isfinite(t.h[1]) &&
                  std::isfinite(t.h[2]) && std::isfinite(t.h[3]));
      EXPECT_LE(std::abs(t.sig), 400.0 + 1e-9);
      double et = kUnset;
      tan8(et, row.span(), state(t));
      EXPECT_TRUE(std::isfinite(et));
      p = Point{t.sig, p.eps + d, t.state, t.h};
    }
  }
}

} // namespace
} // namespace tamos
