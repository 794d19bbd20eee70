// Concrete laws of types 1, 7 and 31 against values worked out by hand from their branches.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "material/matkit.hpp"

namespace tamos {
namespace {

using namespace mattest;

// Type 1: sigcc = 30 at epscc = 0.002, Ec = E = 30000, so n = 2 and S(h) = 30000 h (1 - h/0.004)
// (S(0.001) = 22.5); descending 30 - 5000 (h - 0.002), zero at 0.008. Tension: ft = Ec et0 = 3,
// envelope 6000 (0.0006 - h2), residual 0.03.
const Row kType1{{1, 30000.0}, {6, 0.0035}, {7, 0.1},      {8, 0.0001},  {9, 0.0006},
                 {10, 0.002},  {11, 30.0},  {12, 30000.0}, {13, 5000.0}, {16, 0.8}};
// Type 7: E = 25000 from the card, sigcc = 40 at epscc = 0.0025: n = 62.5 / 22.5.
const Row kType7{{1, 25000.0}, {8, 0.0001},   {9, 0.0006},  {10, 0.0025},
                 {11, 40.0},   {12, 25000.0}, {13, 8000.0}, {16, 0.2}};

struct Case {
  const char *name;
  const Row *row;
  Point from;
  double deps;
  double sig;
  int cstat;
  double h1, h2;
};

TEST(Concrete1, BranchesAgainstHandValues) {
  const Case cases[] = {
      {"virgin compression lands on the curve", &kType1, at(0), -0.001, -22.5, 1, 0.001, 0.0},
      {"past the peak in one step", &kType1, at(0), -0.003, -25.0, 2, 0.003, 0.0},
      {"descending branch floored at zero", &kType1, at(0), -0.01, 0.0, 2, 0.01, 0.0},
      {"further down the descending branch", &kType1, at(-25, {0.003}), -0.001, -20.0, 2, 0.004,
       0.0},
      {"reloading from below onto the descending branch", &kType1, at(-10, {0.003}), -0.001, -22.5,
       2, 0.0035, 0.0},
      {"unloading with slope Ec", &kType1, at(-22.5, {0.001}), 0.0005, -7.5, 0, 0.001, 0.0},
      {"unloading past zero: the tensile part softens at once", &kType1, at(-22.5, {0.001}), 0.001,
       2.1, -2, 0.001, 0.00025},
      {"reloading below the curve is elastic", &kType1, at(-7.5, {0.001}), -0.0002, -13.5, 0, 0.001,
       0.0},
      {"reloading onto the curve", &kType1, at(-7.5, {0.001}), -0.001, -28.125, 1, 0.0015, 0.0},
      {"virgin tension", &kType1, at(0), 0.0001, 3.0, -2, 0.0, 0.0001},
      {"secant unloading from the envelope", &kType1, at(2.1, {0.001, 0.00025}), -0.0001, 1.26, -1,
       0.001, 0.00025},
      {"unloading from the envelope past zero", &kType1, at(2.1, {0.001, 0.00025}), -0.0005, -7.5,
       0, 0.001, 0.00025},
      {"secant reloading below the envelope", &kType1, at(1.26, {0, 0.00025}), 0.00005, 1.68, -1,
       0.0, 0.00025},
      {"reaching the envelope halfway", &kType1, at(1.26, {0, 0.00025}), 0.0002, 1.5, -2, 0.0,
       0.00035},
      // Past zero stress the rest of the step, -0.00015, is a compression step from zero: never
      // compressed before (S(0) = 0), it lies on the curve, 4.5 (1 - 0.00015 / 0.004).
      {"below the envelope past zero", &kType1, at(1.26, {0, 0.00025}), -0.0003, -4.33125, 1,
       0.00015, 0.00025},
      // From 2.1 the step -0.002 reaches zero after 0.00025; the elastic rest would give -52.5,
      // past S(0.001) = 22.5: the last 30 / 52.5 of it runs along the curve to the peak.
      {"unloading from the envelope past zero onto the curve", &kType1, at(2.1, {0.001, 0.00025}),
       -0.002, -30.0, 1, 0.002, 0.00025},
      {"residual beyond et1", &kType1, at(0.03, {0, 0.001}), 0.001, 0.03, -2, 0.0, 0.002},
      {"type 7: the curve of exponent n", &kType7, at(0), -0.001, -23.234801274803406, 1, 0.001,
       0.0},
      {"type 7: descending branch", &kType7, at(0), -0.004, -28.0, 2, 0.004, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int mtype = c.row == &kType7 ? 7 : 1;
    const Trial t = update(mtype, *c.row, unused(c.from, {2, 3}), c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9 * std::max(1.0, std::abs(c.sig)));
    EXPECT_EQ(t.cstat, c.cstat);
    EXPECT_NEAR(t.hist[0], c.h1, 1e-15);
    EXPECT_NEAR(t.hist[1], c.h2, 1e-15);
    EXPECT_EQ(t.hist[2], kUnset);
    EXPECT_EQ(t.hist[3], kUnset);
  }
}

TEST(Concrete1, TangentByState) {
  struct T {
    const Row *row;
    int cstat;
    double h1, h2, et;
  } cases[] = {
      {&kType1, -2, 0.0, 0.0003, 3.0},
      {&kType1, -1, 0.0, 0.0, 3.0},
      // The secant the update uses: 6000 (0.0006 - 0.00025) / 0.00025.
      {&kType1, -1, 0.0, 0.00025, 8400.0},
      // Beyond et1 the residual 0.03 over h2.
      {&kType1, -1, 0.0, 0.001, 30.0},
      {&kType1, 1, 0.001, 0.0, 15000.0},
      {&kType1, 1, 0.002, 0.0, 300.0}, // at the peak: the floor 0.01 Ec
      {&kType1, 2, 0.004, 0.0, 30.0},
      {&kType1, 0, 0.004, 0.0, 30000.0},
      {&kType7, 1, 0.001, 0.0, 20096.670207787236},
  };
  for (const T &c : cases) {
    SCOPED_TRACE(c.cstat);
    double et = 0.0;
    concr1t(et, c.row->span(), state(at(0.0, {c.h1, c.h2}, c.cstat)));
    EXPECT_NEAR(et, c.et, 1e-9 * c.et);
  }
}

TEST(Concrete1, TangentMatchesFiniteDifferencesOnTheCurveAndTheElasticLines) {
  struct F {
    const char *name;
    int mtype;
    const Row *row;
    Point from;
    double deps;
  } cases[] = {
      {"type 1 curve", 1, &kType1, at(0), -0.001},
      {"type 1 curve from below", 1, &kType1, at(-7.5, {0.001}), -0.001},
      {"type 7 curve", 7, &kType7, at(0), -0.0015},
      {"unloading", 1, &kType1, at(-22.5, {0.001}), 0.0005},
      {"elastic reloading", 7, &kType7, at(-5.0, {0.001}), -0.0001},
  };
  for (const F &c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = update(c.mtype, *c.row, c.from, c.deps);
    const double et = tangent(c.mtype, *c.row, c.from, t);
    EXPECT_NEAR(slopeOf(c.mtype, *c.row, c.from, c.deps, 1e-9), et, 1e-5 * et);
  }
}

TEST(Concrete1, CyclicPathVisitsEveryBranch) {
  const double targets[] = {-0.0015, -0.0005, 0.0004, -0.001, -0.004, -0.002, 0.0005, -0.009};
  Point p;
  std::set<int> seen;
  for (double target : targets) {
    while (std::abs(target - p.eps) > 1e-12) {
      const double d = std::copysign(std::min(0.00005, std::abs(target - p.eps)), target - p.eps);
      const Trial t = update(1, kType1, p, d);
      ASSERT_TRUE(std::isfinite(t.sig));
      EXPECT_GE(t.hist[0], p.hist[0]);
      EXPECT_GE(t.hist[1], p.hist[1]);
      EXPECT_GE(t.sig, -30.0 - 1e-9); // never beyond the peak
      EXPECT_LE(t.sig, 3.6);          // nor above the tension envelope's start
      seen.insert(t.cstat);
      commit(p, t);
    }
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // The last compression went past 0.008: nothing is left of the strength.
  EXPECT_EQ(p.stat, 2);
  EXPECT_EQ(p.sig, 0.0);
}

TEST(Concrete1, DegenerateCardsStayFinite) {
  {
    // Type 7 with E = 0: the curve rises to the peak at once.
    Row r = kType7;
    r(1) = r(12) = 0.0;
    const Trial t = update(7, r, at(0), -0.001);
    EXPECT_EQ(t.cstat, 1);
    EXPECT_EQ(t.sig, -40.0);
    EXPECT_EQ(tangent(7, r, at(0), t), 0.0);
  }
  {
    // Type 7 with E epscc = sigcc: the curve is the straight line of slope E.
    Row r = kType7;
    r(1) = r(12) = 16000.0;
    const Trial t = update(7, r, at(0), -0.001);
    EXPECT_EQ(t.cstat, 1);
    EXPECT_NEAR(t.sig, -16.0, 1e-12);
    EXPECT_EQ(tangent(7, r, at(0), t), 16000.0);
  }
  {
    // Type 1 with sigcc = 0 (E = Ec = 0): nothing moves.
    Row r = kType1;
    r(1) = r(11) = r(12) = 0.0;
    for (double d : {-0.001, 0.001}) {
      const Trial t = update(1, r, at(0), d);
      EXPECT_EQ(t.sig, 0.0);
      EXPECT_EQ(tangent(1, r, at(0), t), 0.0);
    }
  }
  {
    // et0 left to a default equal to et1: the envelope is the residual 0.01 ft = 0.18 at once.
    Row r = kType1;
    r(8) = 0.0006;
    const Trial t = update(1, r, at(0), 0.0001);
    EXPECT_EQ(t.cstat, -2);
    EXPECT_NEAR(t.sig, 0.18, 1e-15);
    const Point below = at(0.1, {0, 0.0001});
    const Trial s = update(1, r, below, -0.00001);
    EXPECT_EQ(s.cstat, -1);
    EXPECT_NEAR(s.sig, 0.1 - 0.018, 1e-15);
    EXPECT_NEAR(tangent(1, r, below, s), 1800.0, 1e-9);
  }
}

// ---- type 31: word 1 the largest compressive strain, word 3 the strain the law tracks.
// Constants (ft' = 0.01 E et0 = 0.03, r = 0.8):
//   virgin: q = -0.024, er = -8e-7, et = 2.8e-6, k = 30000 / 7.2e-6;
//   h1 = 0.001 (S = 22.5): q = -18.024, er = -0.0008508, et = 0.0003528.

// Type 31 has the card and row of type 1.
Row type31() {
  return kType1;
}

struct Case31 {
  const char *name;
  Point from;
  double deps;
  double sig;
  int cstat;
  double h1, e;
};

TEST(Concrete31, StateMachineAgainstHandValues) {
  const Row r = type31();
  const Case31 cases[] = {
      {"virgin tension onto the parabola", at(0), 1e-6, 0.0165, 3, 0.0, 1e-6},
      {"virgin tension past the vertex onto the plateau", at(0), 1e-5, 0.03, -1, 0.0, 1e-5},
      {"virgin compression onto the curve", at(0), -0.001, -22.5, 1, 0.001, -0.001},
      {"virgin compression onto the descending branch", at(0), -0.003, -25.0, 2, 0.003, -0.003},
      {"from the curve past the peak", at(-22.5, {0.001, 0, -0.001}, 1), -0.003, -20.0, 2, 0.004,
       -0.004},
      {"unloading from the curve on the line", at(-22.5, {0.001, 0, -0.001}, 1), 0.0001, -19.5, 0,
       0.001, -0.0009},
      {"unloading from the curve past er onto the parabola", at(-22.5, {0.001, 0, -0.001}, 1),
       0.0002, -16.532161515453645, 3, 0.001, -0.0008},
      {"back down the parabola past er onto the line", at(-16.5, {0.001, 0, -0.0008}, 3), -0.0001,
       -19.5, 0, 0.001, -0.0009},
      {"unloading from the descending branch", at(-25, {0.003, 0, -0.003}, 2), 0.0001, -22.0, 0,
       0.003, -0.0029},
      {"line back onto the curve", at(-19.5, {0.001, 0, -0.0009}, 0), -0.0002, -23.925, 1, 0.0011,
       -0.0011},
      {"plateau keeps ft' in tension", at(0.03, {0.001, 0, 0.001}, -1), 0.001, 0.03, -1, 0.001,
       0.002},
      {"plateau keeps ft' while above et", at(0.03, {0.001, 0, 0.001}, -1), -0.0001, 0.03, -1,
       0.001, 0.0009},
      {"from the plateau below et onto the parabola", at(0.03, {0.001, 0, 0.0004}, -1), -0.0002,
       -0.2609750747756734, 3, 0.001, 0.0002},
      {"state outside the cycle: elastic", at(1.0, {0.001, 0, 0.0005}, 7), 0.0001, 4.0, 0, 0.001,
       0.0006},
      {"negative state outside the cycle", at(1.0, {0.001, 0, 0.0005}, -2), -0.0001, -2.0, 0, 0.001,
       0.0004},
  };
  for (const Case31 &c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = update(31, r, unused(c.from, {1, 3}), c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9 * std::max(1.0, std::abs(c.sig)));
    EXPECT_EQ(t.cstat, c.cstat);
    EXPECT_NEAR(t.hist[0], c.h1, 1e-15);
    EXPECT_NEAR(t.hist[2], c.e, 1e-15);
    EXPECT_EQ(t.hist[1], kUnset); // words 2 and 4 are not the law's
    EXPECT_EQ(t.hist[3], kUnset);
  }
}

TEST(Concrete31, TangentByState) {
  const Row r = type31();
  struct T {
    const char *name;
    int cstat;
    double h1, e, et;
  } cases[] = {
      {"plateau", -1, 0.001, 0.001, 30.0},
      {"descending", 2, 0.004, -0.004, 30.0},
      {"curve", 1, 0.001, -0.001, 15000.0},
      {"parabola", 3, 0.001, -0.0008, 28733.79860418744},
      {"virgin parabola", 3, 0.0, 1e-6, 15000.0},
      // Far down the descending branch the parabola of the tangent uses the unfloored -10.
      {"parabola after the strength is gone", 3, 0.01, -0.0103, 16831.10999244906},
      {"line", 0, 0.001, -0.0009, 30000.0},
      {"other", 9, 0.001, -0.0009, 30000.0},
  };
  for (const T &c : cases) {
    SCOPED_TRACE(c.name);
    double et = 0.0;
    concr31t(et, r.span(), state(at(0.0, {c.h1, 0.0, c.e}, c.cstat)));
    EXPECT_NEAR(et, c.et, 1e-7 * c.et);
  }
}

TEST(Concrete31, TangentMatchesFiniteDifferences) {
  const Row r = type31();
  struct F {
    const char *name;
    Point from;
    double deps;
  } cases[] = {
      {"virgin parabola", at(0), 1e-6},
      {"parabola after unloading", at(-22.5, {0.001, 0, -0.001}, 1), 0.0002},
      {"curve", at(0), -0.001},
      {"line", at(-22.5, {0.001, 0, -0.001}, 1), 0.0001},
  };
  for (const F &c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = update(31, r, unused(c.from, {1, 3}), c.deps);
    const double et = tangent(31, r, c.from, t);
    EXPECT_NEAR(slopeOf(31, r, c.from, c.deps, 1e-11), et, 1e-4 * et);
  }
}

TEST(Concrete31, CyclicPathVisitsEveryStateAndTracksTheStrain) {
  const Row r = type31();
  const double targets[] = {0.00002, -0.001, -0.0007, -0.0012, 0.0005,
                            0.0001,  -0.003, -0.002,  0.001,   -0.0025};
  Point p;
  std::set<int> seen;
  for (double target : targets) {
    while (std::abs(target - p.eps) > 1e-12) {
      const double d = std::copysign(std::min(0.00001, std::abs(target - p.eps)), target - p.eps);
      const Trial t = update(31, r, p, d);
      ASSERT_TRUE(std::isfinite(t.sig));
      EXPECT_GE(t.hist[0], p.hist[0]);
      EXPECT_LE(t.sig, 0.03 + 1e-12); // the plateau is the most tension it takes
      seen.insert(t.cstat);
      commit(p, t);
      EXPECT_NEAR(p.hist[2], p.eps, 1e-12); // every transition hands the whole increment on
    }
  }
  EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2, 3}));
}

TEST(Concrete31, DegenerateCasesStayFinite) {
  {
    // sigcc = 0 gives E = 0: no line and no parabola exist; the answer is elastic.
    Row r = type31();
    r(1) = r(11) = r(12) = 0.0;
    const Trial t = update(31, r, at(0.5, {0, 0, 0.0001}, 3), 0.0001);
    EXPECT_EQ(t.cstat, 0);
    EXPECT_EQ(t.sig, 0.5);
    EXPECT_NEAR(t.hist[2], 0.0002, 1e-18);
    EXPECT_EQ(tangent(31, r, at(0), t), 0.0);
  }
  {
    // A committed stress a rounding above the vertex ft' of the parabola.
    const Row r = type31();
    const Trial t = update(31, r, at(0.03 + 1e-15, {0, 0, 2.8e-6}, 3), -1e-7);
    EXPECT_EQ(t.cstat, 3);
    EXPECT_NEAR(t.sig, 0.029958333333333333, 1e-12);
  }
}

} // namespace
} // namespace tamos
