// Trilinear laws of types 0, 2 and 9 against values worked out by hand from their branches.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/units.hpp"
#include "material/matkit.hpp"

namespace tamos {
namespace {

using namespace mattest;

// Steel: E = 200000; E2 = 100/0.01 = 10000; E3 = 50/0.05 = 1000; ep2 = 0.01 - 100/E = 0.0095;
// yield stress sig1 + 10526.3158 h1 up to h1 = ep2, then sig2 + 1005.0251 (h1 - ep2).
const Row kSteel{{1, 200000.0}, {6, 0.1},    {7, 0.1},    {9, 0.0},    {10, 0.001},
                 {11, 200.0},   {12, 0.011}, {13, 300.0}, {14, 0.061}, {15, 350.0}};
// Concrete: E = 20000, E2 = 10000, E3 = 2500; ft = E et0 = 2; envelope 2000 (0.0011 - h2),
// at least 0.02; st(0) = 2.2.
const Row kConcrete{{1, 20000.0}, {6, 0.1},    {7, 0.1},   {8, 0.0001}, {9, 0.0011}, {10, 0.001},
                    {11, 20.0},   {12, 0.002}, {13, 30.0}, {14, 0.004}, {15, 35.0}};

struct Case {
  const char *name;
  int mtype;
  const Row *row;
  Point from;
  double deps;
  double sig;
  int cstat;
  double h1, h2;
};

TEST(Trilinear, BranchesAgainstHandValues) {
  const Case cases[] = {
      // type 0: symmetric skeleton, tension and compression alike
      {"elastic loading", 0, &kSteel, at(0), 0.0005, 100.0, 0, 0.0, 0.0},
      {"yield onto the second branch", 0, &kSteel, at(0), 0.002, 210.0, 1, 0.00095, 0.0},
      {"same in compression", 0, &kSteel, at(0), -0.002, -210.0, 1, 0.00095, 0.0},
      {"through the second branch into the third", 0, &kSteel, at(0), 0.02, 309.0, 2, 0.018455,
       0.0},
      {"third branch from elastic, plastic part only", 0, &kSteel, at(0, {0.018455}), 0.01, 317.455,
       2, 0.026867725, 0.0},
      {"further on the second branch", 0, &kSteel, at(210, {0.00095}), 0.001, 220.0, 1, 0.0019,
       0.0},
      {"unloading from the second branch", 0, &kSteel, at(210, {0.00095}), -0.0005, 110.0, 0,
       0.00095, 0.0},
      {"isotropic hardening: compression yields at -210", 0, &kSteel, at(0, {0.00095}), -0.002,
       -219.5, 1, 0.0018525, 0.0},
      // type 2: tension side
      {"secant branch below st(0)", 2, &kConcrete, at(0), 0.0001, 2.0, -1, 0.0, 0.0},
      {"first crack: 0.55 of the step to st(0), rest softens", 2, &kConcrete, at(0), 0.0002, 2.02,
       -2, 0.0, 0.00009},
      {"from compressive stress: only the tensile part", 2, &kConcrete, at(-1), 0.0002, 2.12, -2,
       0.0, 0.00004},
      {"on the envelope, further softening", 2, &kConcrete, at(2.02, {0, 0.00009}), 0.0001, 1.82,
       -2, 0.0, 0.00019},
      {"unloading from the envelope on the secant", 2, &kConcrete, at(2.02, {0, 0.00009}), -0.00005,
       2.02 - 2.02 / 0.00009 * 0.00005, -1, 0.0, 0.00009},
      {"unloading from the envelope past zero", 2, &kConcrete, at(2.02, {0, 0.00009}), -0.0002,
       -2.2, 0, 0.0, 0.00009},
      {"below the envelope, reloading on the secant", 2, &kConcrete, at(0.5, {0, 0.00009}), 0.00005,
       0.5 + 2.02 / 0.00009 * 0.00005, -1, 0.0, 0.00009},
      {"below the envelope, reaching it", 2, &kConcrete, at(0.5, {0, 0.00009}), 0.0001,
       1.9554455445544554, -2, 0.0, 0.00012227722772277228},
      {"below the envelope, unloading past zero", 2, &kConcrete, at(0.5, {0, 0.00009}), -0.0001,
       -1.5544554455445545, 0, 0.0, 0.00009},
      {"residual 0.01 ft beyond et1", 2, &kConcrete, at(0.2, {0, 0.001}), 0.0005, 0.02, -2, 0.0,
       0.0015},
      {"compression yield keeps the softening strain", 2, &kConcrete, at(-2.2, {0, 0.00009}),
       -0.001, -21.1, 1, 0.000055, 0.00009},
      // type 9: the cracking side is the compression side
      {"type 9: compressive secant branch", 9, &kConcrete, at(0), -0.0001, -2.0, -1, 0.0, 0.0},
      {"type 9: compressive crack", 9, &kConcrete, at(0), -0.0002, -2.02, -2, 0.0, 0.00009},
      {"type 9: tension yields on the skeleton", 9, &kConcrete, at(0), 0.002, 30.0, 1, 0.0005, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = update(c.mtype, *c.row, unused(c.from, {2, 3}), c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9 * std::max(1.0, std::abs(c.sig)));
    EXPECT_EQ(t.cstat, c.cstat);
    EXPECT_NEAR(t.hist[0], c.h1, 1e-15);
    EXPECT_NEAR(t.hist[1], c.h2, 1e-15);
    EXPECT_EQ(t.hist[2], kUnset); // words 3 and 4 are not the law's
    EXPECT_EQ(t.hist[3], kUnset);
    EXPECT_EQ(t.ierr, 0);
  }
}

TEST(Trilinear, SecondSlopeIsCappedAtTheSinglePrecisionFactorOfE) {
  // A card slope of 200000 = E: the update takes 0.98 E with 0.98 in single precision, the
  // tangent the raw card slope.
  const Row steep{{1, 200000.0}, {10, 0.001},  {11, 200.0}, {12, 0.0015},
                  {13, 300.0},   {14, 0.0615}, {15, 350.0}};
  const Trial t = update(0, steep, at(0), 0.0011);
  EXPECT_EQ(t.cstat, 1);
  // a = 200/220, so 0.0001 of the step is on the second branch.
  EXPECT_NEAR(t.sig, 200.0 + 0.9800000190734863 * 200000.0 * 0.0001, 1e-10);
  EXPECT_GT(std::abs(t.sig - 219.6), 1e-7);
  EXPECT_DOUBLE_EQ(tangent(0, steep, at(0), t), 200000.0);
}

TEST(Trilinear, MonotonicLoadingDoesNotDependOnTheStepSize) {
  // Strain 0.02: yield at 0.001, sig2 reached at 0.011, then 9e-3 on the third slope: 309.
  for (int steps : {1, 7, 100}) {
    SCOPED_TRACE(steps);
    Point p;
    for (int i = 0; i < steps; ++i) commit(p, update(0, kSteel, p, 0.02 / steps));
    EXPECT_NEAR(p.sig, 309.0, 1e-9);
    EXPECT_EQ(p.stat, 2);
  }
}

// Only the symmetric skeleton reaches the check: with a tension side, a stress reversal always
// runs through the tension branches first.
TEST(Trilinear, ReversalPastTheOtherYieldStressStopsWithMinus9) {
  listing().capture();
  // From +210 (yield stress 210) a step of E d = -600 would end at -390.
  const Trial t = update(0, kSteel, at(210, {0.00095}), -0.003, 3);
  EXPECT_EQ(t.ierr, -9);
  EXPECT_EQ(t.cstat, 0);
  EXPECT_EQ(t.sig, 210.0); // the committed stress and history stay
  EXPECT_EQ(t.hist[0], 0.00095);
  EXPECT_EQ(t.hist[1], 0.0);
  EXPECT_EQ(listing().captured(), " ** fatal error incremental stress   -600.0     larger than "
                                  "smax    210.0     prest=   210.0    \n");

  listing().close();

  // A reversal that stays inside the other side's yield stress is elastic and leaves ierr.
  const Trial ok = update(0, kSteel, at(210, {0.00095}), -0.002, 3);
  EXPECT_EQ(ok.ierr, 3);
  EXPECT_EQ(ok.cstat, 0);
  EXPECT_NEAR(ok.sig, -190.0, 1e-9);
}

TEST(Trilinear, Type9IsType2Mirrored) {
  // Along a cyclic path the type-9 answer from (s, d) is minus the type-2 answer from (-s, -d),
  // with the same state code and history.
  Point p9;
  const double steps[] = {-0.0001, -0.0001, 0.00005, -0.0002, 0.0003, 0.002,
                          -0.0004, -0.0003, 0.001,   0.0005,  -0.003, 0.0002};
  for (double d : steps) {
    Point p2 = p9;
    p2.sig = -p9.sig;
    const Trial a = update(9, kConcrete, p9, d);
    const Trial b = update(2, kConcrete, p2, -d);
    EXPECT_DOUBLE_EQ(a.sig, -b.sig);
    EXPECT_EQ(a.cstat, b.cstat);
    EXPECT_EQ(a.hist, b.hist);
    commit(p9, a);
  }
}

TEST(Trilinear, TangentByState) {
  // E = 20000, et0 = 0.0001, et1 = 0.0011.
  struct T {
    int cstat;
    double h2, et;
  } cases[] = {
      {-2, 0.0005, 0.0004 * 20000.0},
      {-1, 0.0, 20000.0},                             // no softening yet: E
      {-1, 0.00009, 2.0 * 0.00101 / 0.001 / 0.00009}, // the secant st/h2
      {-1, 0.002, 0.0004 * 20000.0},                  // beyond et1 the term is negative
      {1, 0.0, 10000.0},
      {2, 0.0, 2500.0},
      {0, 0.0, 20000.0},
      {7, 0.0, 20000.0},
  };
  for (const T &c : cases) {
    SCOPED_TRACE(c.cstat);
    double et = 0.0;
    trilint(et, kConcrete.span(), state(at(0.0, {0.0, c.h2}, c.cstat)));
    EXPECT_NEAR(et, c.et, 1e-9 * c.et);
  }
}

TEST(Trilinear, TangentMatchesFiniteDifferencesOnSmoothBranches) {
  struct F {
    const char *name;
    int mtype;
    const Row *row;
    Point from;
    double deps;
  } cases[] = {
      {"elastic", 0, &kSteel, at(0), 0.0005},
      {"second branch", 0, &kSteel, at(0), 0.002},
      {"third branch", 0, &kSteel, at(0), 0.02},
      {"second branch in compression", 0, &kSteel, at(0), -0.002},
      {"tension secant", 2, &kConcrete, at(0.5, {0, 0.00009}), 0.00005},
      {"tension secant before cracking", 2, &kConcrete, at(0), 0.00005},
      {"elastic compression", 2, &kConcrete, at(0), -0.0005},
      {"type 9 compressive secant", 9, &kConcrete, at(0), -0.00005},
      {"type 9 tension second branch", 9, &kConcrete, at(0), 0.0015},
  };
  for (const F &c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = update(c.mtype, *c.row, c.from, c.deps);
    const double et = tangent(c.mtype, *c.row, c.from, t);
    EXPECT_NEAR(slopeOf(c.mtype, *c.row, c.from, c.deps, 1e-9), et, 1e-5 * et);
  }
}

TEST(Trilinear, CyclicPathVisitsEveryBranch) {
  // Crack, unload, compress onto the third branch, unload, reopen the crack, compress again.
  const double targets[] = {0.0003, 0.0, -0.004, -0.001, 0.0005, -0.006, 0.001};
  const double step = 0.00005;
  Point p;
  std::set<int> seen;
  double h1 = 0.0, h2 = 0.0;
  for (double target : targets) {
    while (std::abs(target - p.eps) > 1e-12) {
      const double d = std::copysign(std::min(step, std::abs(target - p.eps)), target - p.eps);
      const Trial t = update(2, kConcrete, p, d);
      ASSERT_EQ(t.ierr, 0);
      ASSERT_TRUE(std::isfinite(t.sig));
      EXPECT_GE(t.hist[0], h1); // both strains only grow
      EXPECT_GE(t.hist[1], h2);
      h1 = t.hist[0];
      h2 = t.hist[1];
      seen.insert(t.cstat);
      commit(p, t);
      if (p.stat == 1 || p.stat == 2) {
        // On the skeleton the yield stress follows the stress: a further small step in the same
        // direction moves with the branch slope, not with E.
        const double slope = slopeOf(2, kConcrete, p, d * 1e-3, d * 1e-5);
        EXPECT_NEAR(slope, p.stat == 1 ? 10000.0 : 2500.0, 1.0);
      }
    }
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // Ends in tension on the secant or the envelope, never above the envelope's start.
  EXPECT_GT(p.sig, 0.0);
  EXPECT_LE(p.sig, 2.2);
}

TEST(Trilinear, DegenerateCardsStayFinite) {
  {
    // et0 left to its default equal to et1: no softening line, the residual at once.
    Row r = kConcrete;
    r(8) = 0.0011;
    const Trial t = update(2, r, at(0), 0.0001);
    EXPECT_EQ(t.cstat, -2);
    EXPECT_NEAR(t.sig, 0.01 * 20000.0 * 0.0011, 1e-12);
    // f = 0.22 / 2 of the step reaches the residual, the rest softens.
    EXPECT_NEAR(t.hist[1], 0.89 * 0.0001, 1e-18);
    Point below = at(0.1, {0, t.hist[1]});
    const Trial s = update(2, r, below, 0.00001);
    EXPECT_EQ(s.cstat, -1);
    const double et = tangent(2, r, below, s);
    EXPECT_NEAR(et, 0.22 / 0.000089, 1e-6);
  }
  {
    // Concrete card with the second and third strains equal: the third slope is 0.95 E.
    Row r = kConcrete;
    r(14) = 0.002;
    const Trial t = update(2, r, at(0), -0.003); // half of the 0.002 left reaches sig2
    EXPECT_EQ(t.cstat, 2);
    EXPECT_NEAR(t.sig, -(30.0 + 0.949999988079071 * 20000.0 * 0.001), 1e-9);
    EXPECT_NEAR(tangent(2, r, at(0), t), 0.949999988079071 * 20000.0, 1e-9);
  }
  {
    // sig1 = 0: zero modulus and zero strength; the stress does not move.
    const Row r{{1, 0.0}, {10, 0.001}, {12, 0.001001}, {14, 0.001002}};
    for (double d : {0.01, -0.01}) {
      const Trial t = update(0, r, at(5.0, {0.001}), d);
      EXPECT_EQ(t.cstat, 0);
      EXPECT_EQ(t.sig, 5.0);
      EXPECT_EQ(t.hist[0], 0.001);
    }
  }
}

} // namespace
} // namespace tamos
