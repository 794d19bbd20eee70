// Nonlinear-elastic laws of types 20 and 21.
#include <gtest/gtest.h>

#include <cmath>

#include "material/material.hpp"
#include "material/matpoint.hpp"

namespace tamos {
namespace {

using namespace matpoint;

// Type 20: (0.001, 200) and (0.011, 300): E = 200000, E2 = 10000.
Row sym() {
  return Row{{1, 200000.0}, {10, 0.001}, {11, 200.0}, {12, 0.011}, {13, 300.0}};
}
// The type-20 curve.
double curve20(double x) {
  if (x > 0.001) return 200.0 + 10000.0 * (x - 0.001);
  if (x < -0.001) return -200.0 + 10000.0 * (x + 0.001);
  return 200000.0 * x;
}

// Type 21: eps+ 0.001, sig+ 100, eps- -0.003, sig- -300: E = 400 / 0.004 = 100000 (the inner
// line through the origin); outer slopes 5000 and 2000.
Row nonsym() {
  return Row{{1, 100000.0}, {10, 0.001},  {11, 100.0}, {12, -0.003},
             {13, -300.0},  {14, 5000.0}, {15, 2000.0}};
}
double curve21(double x) {
  if (x > 0.001) return 100.0 + 5000.0 * (x - 0.001);
  if (x < -0.003) return -300.0 + 2000.0 * (x + 0.003);
  return 100000.0 * x;
}

struct Out {
  double sig = kUnset;
  std::int32_t state = kUnsetState;
};

Out outOf(const MatState &t) {
  return Out{t.sig, t.code};
}
Out step20(double sig, double eps, std::int32_t code, double deps) {
  return outOf(nlel20(sym().span(), state(Point{sig, eps, code, {}}), deps));
}
Out step21(double sig, double eps, std::int32_t code, double deps) {
  return outOf(nlel21(nonsym().span(), state(Point{sig, eps, code, {}}), deps));
}

struct Case {
  const char *what;
  double eps, deps;
  std::int32_t state;
};

TEST(Nlel20, StepsLandOnTheCurve) {
  // From a point on the curve every step ends on it, with state 1 outside +-eps1.
  const Case cases[] = {
      {"inside", 0.0, 0.0005, 0},
      {"inside to beyond eps1", 0.0, 0.002, 1},
      {"inside to beyond -eps1", 0.0, -0.002, 1},
      {"beyond on", 0.002, 0.001, 1},
      {"beyond back inside", 0.002, -0.0015, 0},
      {"beyond -eps1 back inside", -0.002, 0.0015, 0},
      {"beyond -eps1 further", -0.002, -0.003, 1},
      // Across the whole inner range in one step, either way.
      {"from beyond eps1 to beyond -eps1", 0.002, -0.004, 1},
      {"from beyond -eps1 to beyond eps1", -0.0015, 0.005, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Out o = step20(curve20(c.eps), c.eps, std::abs(c.eps) > 0.001 ? 1 : 0, c.deps);
    EXPECT_NEAR(o.sig, curve20(c.eps + c.deps), 1e-9);
    EXPECT_EQ(o.state, c.state);
  }
  // Back inside: (eps1 - e) / deps of the step at E2, the rest at E: 210 - 10 - 100.
  EXPECT_NEAR(step20(210.0, 0.002, 1, -0.0015).sig, 100.0, 1e-9);
}

TEST(Nlel20, SmallStepKeepsTheCommittedState) {
  // |deps| up to the single-precision 1e-10 returns the committed stress and state.
  Out o = step20(123.0, 0.002, 1, 1e-11);
  EXPECT_EQ(o.sig, 123.0);
  EXPECT_EQ(o.state, 1);
  o = step20(123.0, 0.002, 1, -1e-10);
  EXPECT_EQ(o.sig, 123.0);
  o = step20(0.0, 0.0, 0, 2e-10);
  EXPECT_NEAR(o.sig, 200000.0 * 2e-10, 1e-15);
}

TEST(Nlel20, PathIndependent) {
  // Out to 2 eps1 and back to 0 and on to -3 eps1 in uneven steps: the stress stays on the
  // curve, and returns to 0 at zero strain.
  double sig = 0.0, eps = 0.0;
  std::int32_t state = 0;
  const double steps[] = {0.0004,  0.0009,  0.0007,  -0.0003, -0.0012,
                          -0.0005, -0.0002, -0.0011, -0.0015, 0.0001};
  double total = 0.0;
  for (double d : steps) {
    const Out o = step20(sig, eps, state, d);
    sig = o.sig;
    state = o.state;
    eps += d;
    total += d;
    EXPECT_NEAR(sig, curve20(eps), 1e-9) << "at " << eps;
    if (std::abs(total) < 1e-15) {
      EXPECT_NEAR(sig, 0.0, 1e-9);
    }
  }
}

TEST(Nlel21, StepsLandOnTheCurve) {
  const Case cases[] = {
      // A small eps+ against a large |eps-|: the same step yields in tension only.
      {"tension past eps+", 0.0, 0.002, -1},
      {"compression of the same size stays inside", 0.0, -0.002, 0},
      {"compression past eps-", 0.0, -0.004, 1},
      {"beyond eps+ on", 0.002, 0.001, -1},
      {"beyond eps+ back inside", 0.002, -0.0015, 0},
      {"beyond eps- back inside", -0.004, 0.002, 0},
      {"beyond eps- further", -0.004, -0.001, 1},
      {"from beyond eps+ to beyond eps-", 0.002, -0.006, 1},
      {"from beyond eps- to beyond eps+", -0.004, 0.006, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t from = c.eps > 0.001 ? -1 : c.eps < -0.003 ? 1 : 0;
    const Out o = step21(curve21(c.eps), c.eps, from, c.deps);
    EXPECT_NEAR(o.sig, curve21(c.eps + c.deps), 1e-9);
    EXPECT_EQ(o.state, c.state);
  }
  // Crossing eps- from inside restarts from sig-: -300 + 0.25 x (-0.004) x 2000.
  EXPECT_NEAR(step21(0.0, 0.0, 0, -0.004).sig, -302.0, 1e-9);
  const Out o = step21(55.0, 0.002, -1, 5e-11);
  EXPECT_EQ(o.sig, 55.0);
  EXPECT_EQ(o.state, -1);
}

} // namespace
} // namespace tamos
