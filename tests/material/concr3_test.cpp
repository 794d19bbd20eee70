// Exponential concrete law (type 3) against values worked out by hand from its formulas.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "material/matkit.hpp"

namespace tamos {
namespace {

using namespace mattest;

// sig1 = 30 at eps1 = 0.002; E = E0 = 2 sig1/eps1 = 30000; ft = E et0 = 3, envelope
// 6000 (0.0006 - h2), residual 0.03. At x = h1/eps1 = 0.5: K = 0.8439773859944595,
// S = 171.428574 K (1 - exp(-0.175)) = 23.227653597152027, E0 K = 25319.321579833784.
const Row kType3{{1, 30000.0}, {6, 0.0035}, {7, 0.1},  {8, 0.0001},    {9, 0.0006},
                 {10, 0.002},  {11, 30.0},  {12, 2.0}, {13, 2.8571429}};
constexpr double kS05 = 23.227653597152027;

// The envelope at the largest compressive strain h: 171.428574 K(x) (1 - exp(-0.35 x)).
double envelope(double h) {
  const double x = h / 0.002;
  return 2.0 * 30.0 * 2.8571429 * std::exp(-0.73 * x * (1.0 - std::exp(-1.25 * x))) *
         (1.0 - std::exp(-0.35 * x));
}
constexpr double kE0K05 = 25319.321579833784;

struct Case {
  const char *name;
  Point from;
  double deps;
  double sig;
  int cstat;
  double h1, h2;
};

TEST(Concrete3, BranchesAgainstHandValues) {
  const Case cases[] = {
      {"virgin compression lands on the envelope", at(0), -0.001, -kS05, 1, 0.001, 0.0},
      {"unloading with the damaged modulus", at(-kS05, {0.001}), 0.0002, -kS05 + kE0K05 * 0.0002, 0,
       0.001, 0.0},
      {"reloading below the envelope", at(0, {0.001}), -0.0001, -kE0K05 * 0.0001, 0, 0.001, 0.0},
      // f = (|t| - S)/|ds| = 0.36261057; h1 = 0.001 + f 0.0002
      {"reloading past the envelope", at(-20, {0.001}), -0.0002, -24.230569227308873, 1,
       0.001072522113715607, 0.0},
      {"first tension from zero goes onto the softening line", at(0), 0.0001, 3.0, -2, 0.0, 0.0001},
      {"secant unloading from the envelope", at(3, {0, 0.0001}), -0.00005, 1.5, -1, 0.0, 0.0001},
      // Past zero stress the rest of the step is a compression step from zero; never compressed
      // before, the concrete meets its envelope at once (S(0) = 0).
      {"unloading past zero, undamaged", at(3, {0, 0.0001}), -0.0002, -envelope(0.0001), 1, 0.0001,
       0.0001},
      {"unloading past zero, damaged", at(3, {0.001, 0.0001}), -0.0002, -0.0002 * kE0K05 * 0.5, 0,
       0.001, 0.0001},
      {"secant reloading below the envelope", at(1.5, {0, 0.0001}), 0.00002, 2.1, -1, 0.0, 0.0001},
      {"reaching the envelope halfway", at(1.5, {0, 0.0001}), 0.0001, 2.7, -2, 0.0, 0.00015},
      {"below the envelope past zero", at(1.5, {0, 0.0001}), -0.0001, -envelope(0.00005), 1,
       0.00005, 0.0001},
      {"residual beyond et1", at(0.03, {0, 0.001}), 0.0001, 0.03, -2, 0.0, 0.0011},
      // Tensile stress with no softening yet: the secant is unbounded.
      {"unbounded secant, opening", at(1.0), 0.0001, 3.0, -2, 0.0, 0.0001},
      {"unbounded secant, closing", at(1.0), -0.0001, -envelope(0.0001), 1, 0.0001, 0.0},
      // Damaged (h1 = 0.001): zero stress after 0.0001 of the step; the rest, -0.0021, is elastic
      // with E0 K up to S = 23.23 and then runs along the envelope.
      {"unloading past zero onto the envelope", at(3, {0.001, 0.0001}), -0.0022,
       -envelope(0.0031 - kS05 / kE0K05), 1, 0.0031 - kS05 / kE0K05, 0.0001},
      {"unbounded secant, no increment", at(1.0), 0.0, 1.0, -1, 0.0, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = update(3, kType3, unused(c.from, {2, 3}), c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9 * std::max(1.0, std::abs(c.sig)));
    EXPECT_EQ(t.cstat, c.cstat);
    EXPECT_NEAR(t.hist[0], c.h1, 1e-15);
    EXPECT_NEAR(t.hist[1], c.h2, 1e-15);
    EXPECT_EQ(t.hist[2], kUnset);
    EXPECT_EQ(t.hist[3], kUnset);
  }
}

TEST(Concrete3, TangentByState) {
  struct T {
    const char *name;
    int cstat;
    double h1old, h2old, h1new, et;
  } cases[] = {
      {"softening", -2, 0.0, 0.0001, 0.0, 0.0},
      {"secant before softening", -1, 0.0, 0.0, 0.0, 0.0},
      // The secant the update uses, with the committed h2: 6000 (0.0006 - 0.0001) / 0.0001.
      {"secant", -1, 0.0, 0.0001, 0.0, 30000.0},
      {"envelope slope", 1, 0.0, 0.0, 0.001, 14478.13769402197},
      {"envelope without change of h1", 1, 0.001, 0.0, 0.001, kE0K05},
      {"far down the envelope the slope is negative", 1, 0.0039, 0.0, 0.004, 15.0},
      {"elastic: committed h1", 0, 0.001, 0.0, 0.0015, kE0K05},
  };
  for (const T &c : cases) {
    SCOPED_TRACE(c.name);
    double et = -1.0;
    const Point hold = at(0.0, {c.h1old, c.h2old});
    const Point hnew = at(0.0, {c.h1new, c.h2old + 0.00005}, c.cstat);
    concr3t(et, kType3.span(), state(hnew), state(hold));
    EXPECT_NEAR(et, c.et, 1e-9 * std::max(1.0, c.et));
  }
}

TEST(Concrete3, TangentMatchesFiniteDifferencesOnTheEnvelopeAndTheElasticLines) {
  struct F {
    const char *name;
    Point from;
    double deps;
  } cases[] = {
      {"envelope from the virgin state", at(0), -0.001},
      {"envelope past its peak", at(-25, {0.0035}), -0.0005},
      {"unloading", at(-kS05, {0.001}), 0.0002},
      {"reloading", at(0, {0.001}), -0.0001},
  };
  for (const F &c : cases) {
    SCOPED_TRACE(c.name);
    const Trial t = update(3, kType3, unused(c.from, {2, 3}), c.deps);
    const double et = tangent(3, kType3, c.from, t);
    const double fd = slopeOf(3, kType3, c.from, c.deps, 1e-9);
    if (fd > 0.0) {
      EXPECT_NEAR(fd, et, 1e-5 * et);
    } else { // past the peak the tangent is the floor, not the negative slope
      EXPECT_EQ(et, 0.001 * 15000.0);
    }
  }
}

TEST(Concrete3, CyclicPathVisitsEveryBranch) {
  const double targets[] = {-0.001, -0.0005, 0.0003, -0.0002, -0.003, 0.0004, -0.006};
  Point p;
  std::set<int> seen;
  for (double target : targets) {
    while (std::abs(target - p.eps) > 1e-12) {
      const double d = std::copysign(std::min(0.00002, std::abs(target - p.eps)), target - p.eps);
      const Trial t = update(3, kType3, p, d);
      ASSERT_TRUE(std::isfinite(t.sig));
      EXPECT_GE(t.hist[0], p.hist[0]);
      EXPECT_GE(t.hist[1], p.hist[1]);
      EXPECT_LE(t.sig, 3.6);
      seen.insert(t.cstat);
      commit(p, t);
    }
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1}));
  EXPECT_EQ(p.stat, 1);
}

TEST(Concrete3, UncalledThreeComponentVariant) {
  // Its own row: 1 peak stress, 2 peak strain, 5 and 6 the factors, 8 et0, 9 et1, 11 G.
  // ft = et0 x 30 / 0.002 = 1.5; the softening line 1.5 ((0.0006 - h2)/0.0005)^2.
  const Row r{{1, 30.0},   {2, 0.002},  {5, 2.0},     {6, 2.8571429},
              {8, 0.0001}, {9, 0.0006}, {11, 12000.0}};
  double sig[3] = {kUnset, kUnset, kUnset}, dh1 = kUnset, dh2 = kUnset;
  std::int32_t cstat = kUnsetCode;
  {
    const double d[3] = {-0.001, 0.001, -0.002}, s[3] = {0.0, 1.0, 2.0};
    concr3b(Span<double>(sig, 3), dh1, dh2, cstat, 0.0, 0.0, Span<const double>(d, 3),
            Span<const double>(s, 3), r.span());
    EXPECT_EQ(cstat, 1);
    EXPECT_NEAR(sig[0], -kS05, 1e-9);
    EXPECT_DOUBLE_EQ(sig[1], 13.0);
    EXPECT_DOUBLE_EQ(sig[2], -22.0);
    EXPECT_NEAR(dh1, 0.001, 1e-18);
    EXPECT_EQ(dh2, 0.0);
  }
  {
    const double d[3] = {0.0002, 0.0, 0.0}, s[3] = {0.0, 0.0, 0.0};
    concr3b(Span<double>(sig, 3), dh1, dh2, cstat, 0.0005, 0.0, Span<const double>(d, 3),
            Span<const double>(s, 3), r.span());
    EXPECT_EQ(cstat, -2);
    EXPECT_NEAR(sig[0], 1.5 * 0.64, 1e-12);
    EXPECT_EQ(dh1, 0.0);
    EXPECT_NEAR(dh2, 0.0002, 1e-18);
  }
  {
    const double d[3] = {0.0001, 0.0, 0.0}, s[3] = {1.5, 0.0, 0.0};
    concr3b(Span<double>(sig, 3), dh1, dh2, cstat, 0.0, 0.0001, Span<const double>(d, 3),
            Span<const double>(s, 3), r.span());
    EXPECT_EQ(cstat, -2);
    EXPECT_NEAR(sig[0], 0.96, 1e-12);
    EXPECT_NEAR(dh2, 0.0001, 1e-18);
  }
}

} // namespace
} // namespace tamos
