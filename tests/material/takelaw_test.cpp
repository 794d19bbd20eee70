// The take link laws stepped along deformation paths against hand values: the bilinear law
// (takelw1), the piecewise-linear law with its operator pause (takelw2) and the degrading law
// with its history record per spring row (takelw3).
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos {
namespace {

// Fy = 100, dy = 1: k0 = 100, the yield branch kp = k0 x 1e-5 in single precision and the yield
// lines c + kp u and kp u - c.
constexpr double kFy = 100, kDy = 1, kK0 = 100;
const double kp = kK0 * 9.999999747378752e-06;
const double kc = kFy - kDy * kp;

// Committed state of one take link (every step commits).
struct Take {
  TakeHistory *hist = nullptr; // takelw3's records
  double u = 0, f = 0, k = 0;
  std::int32_t s = 0;
  // Runs one step of a law on the state and keeps what it returns.
  template <class Step> void run(Step step) {
    LinkState st{.s = s, .u = u, .f = f};
    step(st);
    s = st.s;
    u = st.u;
    f = st.f;
  }
  void lw1(double du) {
    run([&](LinkState &st) { takelw1(TakeLink{.fy = kFy, .dy = kDy}, du, k, st); });
  }
  void lw3(double du, double a = 0.5, std::int32_t row = 5) {
    const TakeLink c{.law = 2, .fy = kFy, .dy = kDy, .a = a};
    run([&](LinkState &st) { takelw3(c, du, k, st, *hist, row); });
  }
};

TEST(Takelw1, BilinearLoopWithElasticReversals) {
  struct Step {
    double du;
    std::int32_t s;
    double f, k;
  };
  const Step path[] = {
      {0.5, 1, 50, kK0},
      {1.0, 2, kFy + 0.5 * kp, kp},  // past dy onto the positive yield line
      {0.5, 2, kFy + kp, kp},        // along it
      {-0.5, 3, 50 + kp, kK0},       // reversal: elastic
      {-3.0, 4, -kc - 1.5 * kp, kp}, // onto the negative yield line at u = -1.5
      {-0.5, 4, -kc - 2.0 * kp, kp},
      {0.5, 5, -kc - 2.0 * kp + 50, kK0}, // reversal: elastic
      {3.0, 2, kc + 1.5 * kp, kp},        // onto the positive line at 1.5
  };
  Take t;
  for (const Step &st : path) {
    t.lw1(st.du);
    EXPECT_EQ(t.s, st.s) << t.u;
    EXPECT_NEAR(t.f, st.f, 1e-9) << t.u;
    EXPECT_EQ(t.k, st.k) << t.u;
  }
  EXPECT_NEAR(t.u, 1.5, 1e-15);
}

TEST(Takelw1, FirstStepsAndReversalsThatCrossTheOtherLine) {
  // Straight to -2 dy in the first step: the mirror of the positive side.
  Take a;
  a.lw1(-2.0);
  EXPECT_EQ(a.s, 4);
  EXPECT_NEAR(a.f, -kFy - kDy * kp, 1e-12);
  Take b;
  b.lw1(2.0);
  EXPECT_EQ(b.s, 2);
  EXPECT_NEAR(b.f, kFy + kDy * kp, 1e-12);
  // A reversal step leaving the yield branch unloads elastically up to the other line and goes
  // on along it: from 2 to -1.5 it ends on the negative line, not at kFy + kp - 350, and the
  // next step follows that line.
  b.lw1(-3.5);
  EXPECT_EQ(b.s, 4);
  EXPECT_NEAR(b.f, -1.5 * kp - kc, 1e-9);
  EXPECT_EQ(b.k, kp);
  b.lw1(-0.1);
  EXPECT_EQ(b.s, 4);
  EXPECT_NEAR(b.f, -1.6 * kp - kc, 1e-9);
  // The mirror image from the negative line; a shorter reversal stays elastic.
  a.lw1(3.5);
  EXPECT_EQ(a.s, 2);
  EXPECT_NEAR(a.f, kc + 1.5 * kp, 1e-9);
  a.lw1(-0.5);
  EXPECT_EQ(a.s, 3);
  EXPECT_NEAR(a.f, kc + 1.5 * kp - 50, 1e-9);
  // Before yielding a step that moves back towards the middle from beyond dy is elastic.
  Take c;
  c.s = 1;
  c.u = 2.0;
  c.lw1(-0.5);
  EXPECT_EQ(c.s, 1);
  EXPECT_EQ(c.f, -50.0);
  EXPECT_EQ(c.k, kK0);
}

// Piecewise-linear law: breakpoints (1, 100), (3, 150) and (-1, -80), (-2, -120): k0 = 90,
// kP = 25, kN = 40.
struct Lw2 {
  double p1 = 100, d1 = 1, p2 = 150, d2 = 3, n1 = -80, e1 = -1, n2 = -120, e2 = -2;
  double u = 0, f = 0, k = 0;
  std::int32_t s = 0;
  void step(double du) {
    const TakeLink c{
        .law = 3, .p1 = p1, .d1 = d1, .p2 = p2, .d2 = d2, .n1 = n1, .e1 = e1, .n2 = n2, .e2 = e2};
    LinkState st{.s = s, .u = u, .f = f};
    takelw2(c, du, k, st);
    s = st.s;
    u = st.u;
    f = st.f;
  }
};

TEST(Takelw2, BranchesAndIncrementalMiddleRange) {
  struct Step {
    double du;
    std::int32_t s;
    double f, k;
  };
  const Step path[] = {
      {0.5, 1, 45, 90},    {1.5, 2, 125, 25}, // P1 + kP (2 - 1)
      {-1.5, 1, -10, 90},  // back in the middle: unloads with k0 from the force reached
      {-2.0, 4, -100, 40}, // N1 + kN (-1.5 + 1)
      {1.0, 1, -10, 90},   // u = -0.5
      {-0.5, 1, -55, 90},  // exactly on E1: still the middle range
  };
  Lw2 t;
  for (const Step &st : path) {
    t.step(st.du);
    EXPECT_EQ(t.s, st.s) << t.u;
    EXPECT_NEAR(t.f, st.f, 1e-12) << t.u;
    EXPECT_EQ(t.k, st.k) << t.u;
  }
}

TEST(Takelw2, FallingBranchPausesForTheOperatorEveryTime) {
  screen().capture();
  std::istringstream typed("go on\nsecond\n");
  std::streambuf *saved = std::cin.rdbuf(typed.rdbuf());
  Lw2 t;
  t.p2 = 50; // kP = -25
  t.step(2.0);
  EXPECT_EQ(t.s, 2);
  EXPECT_EQ(t.k, -25.0);
  EXPECT_EQ(t.f, 75.0);
  t.step(0.5);  // again on the falling branch: a second pause
  t.step(-2.0); // the middle range: no pause
  std::string rest;
  std::getline(std::cin, rest);
  std::cin.rdbuf(saved);
  EXPECT_EQ(rest, ""); // both typed lines were taken and discarded
  const std::string label = "\x83\x8B\x81\x5B\x83\x76\x94\xD4\x8D\x86\x3D\x20";
  EXPECT_EQ(screen().captured(),
            label + "   2     k =     -0.250E+02\n" + label + "   2     k =     -0.250E+02\n");
  screen().close();
}

TEST(Takelw3, DegradingLoopWithInnerUnloading) {
  TakeHistory hist;
  Take t{&hist};
  // Primary branch to 4 dy.
  t.lw3(4.0);
  EXPECT_EQ(t.s, 2);
  EXPECT_NEAR(t.f, kc + 4 * kp, 1e-12);
  EXPECT_EQ(t.k, kp);
  const double f1 = t.f;

  // Unloading from 4 dy with a = 0.5: half the initial stiffness.
  t.lw3(-0.5);
  EXPECT_EQ(t.s, 3);
  EXPECT_EQ(t.k, 50.0);
  EXPECT_NEAR(t.f, f1 - 25, 1e-12);
  const double f2 = t.f;

  // Past zero force: the zero point u0 = 3.5 - f2 / 50, then towards the negative peak
  // (-dy, -Fy) with the stiffness Fy / (u0 + dy).
  t.lw3(-2.0);
  const double u0 = 3.5 - f2 / 50, k4 = kFy / (u0 + kDy);
  EXPECT_EQ(t.s, 4);
  EXPECT_NEAR(t.k, k4, 1e-12);
  EXPECT_NEAR(t.f, (1.5 - u0) * k4, 1e-12);
  const double f3 = t.f;

  // A small reversal: inner unloading (state 8) with the negative unloading stiffness; no
  // negative deformation has been committed yet, so it is k0.
  t.lw3(0.1);
  EXPECT_EQ(t.s, 8);
  EXPECT_EQ(t.k, kK0);
  EXPECT_NEAR(t.f, f3 + 10, 1e-12);

  // Reversing again: the inner line meets the branch it left where it left it (u = 1.5), and
  // the step goes on along that branch.
  t.lw3(-0.2);
  EXPECT_EQ(t.s, 4);
  EXPECT_NEAR(t.k, k4, 1e-12);
  EXPECT_NEAR(t.f, f3 - 0.1 * k4, 1e-12);

  // On past the negative yield line.
  t.lw3(-3.0);
  EXPECT_EQ(t.s, 5);
  EXPECT_NEAR(t.f, -1.6 * kp - kc, 1e-12);
  EXPECT_EQ(t.k, kp);
  const double f5 = t.f;

  // Unloading from the smaller negative excursion (1.6 dy): stiffer than half, k0 / sqrt(1.6).
  t.lw3(0.6);
  const double kuN = kK0 / std::sqrt(1.6);
  EXPECT_EQ(t.s, 6);
  EXPECT_NEAR(t.k, kuN, 1e-12);
  EXPECT_NEAR(t.f, f5 + 0.6 * kuN, 1e-12);
  const double f6 = t.f;

  // Past zero towards the positive peak (4, f1).
  t.lw3(1.0);
  const double v0 = -1.0 - f6 / kuN, k7 = f1 / (4 - v0);
  EXPECT_EQ(t.s, 7);
  EXPECT_NEAR(t.k, k7, 1e-12);
  EXPECT_NEAR(t.u, 0.0, 1e-15);
  EXPECT_NEAR(t.f, (t.u - v0) * k7, 1e-12);
  const double f7 = t.f;

  // Inner unloading from state 7 (state 10) with the positive unloading stiffness (50), then
  // back up to the branch it left.
  t.lw3(-0.1);
  EXPECT_EQ(t.s, 10);
  EXPECT_EQ(t.k, 50.0);
  EXPECT_NEAR(t.f, f7 - 5, 1e-12);
  t.lw3(0.05);
  EXPECT_EQ(t.s, 10);
  EXPECT_NEAR(t.f, f7 - 2.5, 1e-12);
  t.lw3(0.2);
  EXPECT_EQ(t.s, 7);
  EXPECT_NEAR(t.k, k7, 1e-12);
  EXPECT_NEAR(t.f, f7 + 0.15 * k7, 1e-12);

  // Up to the positive yield line again.
  t.lw3(5.0);
  EXPECT_EQ(t.s, 2);
  EXPECT_NEAR(t.f, kc + 5.15 * kp, 1e-12);
  EXPECT_NEAR(t.u, 5.15, 1e-12);
}

TEST(Takelw3, StepsThatCarryABranchPastItsPeakEndOnTheYieldLine) {
  // From 4 dy on the primary branch (unloading stiffness 50, zero force at u0 = 4 - f1 / 50) one
  // step to -6: the line towards the negative peak (-dy, -Fy) passes it at -1 and would reach
  // (-6 - u0) Fy / (u0 + dy), about -266, at -6; the step ends on the negative yield line.
  TakeHistory hist;
  Take t{&hist};
  t.lw3(4.0);
  const double u0 = 4 - t.f / 50;
  Take far = t;
  far.lw3(-10.0);
  EXPECT_EQ(far.s, 5);
  EXPECT_NEAR(far.f, -6 * kp - kc, 1e-12);
  EXPECT_EQ(far.k, kp);
  // Short of the peak the step stays on that line.
  Take near = t;
  near.lw3(-4.5);
  EXPECT_EQ(near.s, 4);
  EXPECT_NEAR(near.f, (-0.5 - u0) * kFy / (u0 + kDy), 1e-12);

  // The mirror image from -4 dy, and a return from inner unloading to a branch that would pass
  // the peak: from state 8 (the branch towards the negative peak left at 1.5, see the loop
  // above), one step to -3 ends on the negative line too.
  Take m{&hist};
  m.lw3(-4.0, 0.5, 6);
  m.lw3(10.0, 0.5, 6);
  EXPECT_EQ(m.s, 2);
  EXPECT_NEAR(m.f, kc + 6 * kp, 1e-12);
  Take r{&hist};
  r.lw3(4.0, 0.5, 7);
  r.lw3(-0.5, 0.5, 7);
  r.lw3(-2.0, 0.5, 7);
  r.lw3(0.1, 0.5, 7);
  ASSERT_EQ(r.s, 8);
  r.lw3(-4.6, 0.5, 7);
  EXPECT_EQ(r.s, 5);
  EXPECT_NEAR(r.f, -3 * kp - kc, 1e-12);
}

TEST(Takelw3, ZeroStepsKeepTheBranchAndRepeatedPassesAgree) {
  TakeHistory hist;
  Take t{&hist};
  t.lw3(4.0);
  t.lw3(-0.5);
  t.lw3(-2.0); // state 4
  ASSERT_EQ(t.s, 4);
  const Take before = t;
  // A pass with no deformation keeps the state, the force and the branch stiffness.
  Take z = before;
  z.lw3(0.0);
  EXPECT_EQ(z.s, 4);
  EXPECT_EQ(z.f, before.f);
  EXPECT_EQ(z.k, before.k);
  // Trial passes from the same committed state give the same answer however often they run.
  Take p1 = before, p2 = before;
  p1.lw3(0.3);
  p2.lw3(0.3);
  EXPECT_EQ(p1.s, p2.s);
  EXPECT_EQ(p1.f, p2.f);
  EXPECT_EQ(p1.k, p2.k);
}

TEST(Takelw3, RowsKeepTheirOwnHistory) {
  TakeHistory hist;
  // Row 5 yields to 4 dy, row 6 to 9 dy; unloading stiffnesses k0 / 2 and k0 / 3.
  Take a{&hist}, b{&hist};
  a.lw3(4.0, 0.5, 5);
  b.lw3(9.0, 0.5, 6);
  a.lw3(-0.1, 0.5, 5);
  b.lw3(-0.1, 0.5, 6);
  EXPECT_EQ(a.k, 50.0);
  EXPECT_NEAR(b.k, kK0 / 3, 1e-12);
  // The last row of the table holds a record too; a row outside it works from the committed
  // state alone and writes no row.
  Take c{&hist}, d{&hist};
  c.lw3(4.0, 0.5, kTakeRows);
  c.lw3(-0.1, 0.5, kTakeRows);
  EXPECT_EQ(c.k, 50.0);
  d.lw3(4.0, 0.5, kTakeRows + 1);
  d.lw3(-0.1, 0.5, kTakeRows + 1);
  EXPECT_EQ(d.s, 3);
  EXPECT_EQ(d.k, 50.0);
  // An exponent of 0 unloads with k0 whatever the excursion.
  Take e{&hist};
  e.lw3(4.0, 0.0, 7);
  e.lw3(-0.1, 0.0, 7);
  EXPECT_EQ(e.k, kK0);
}

} // namespace
} // namespace tamos
