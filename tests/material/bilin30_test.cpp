// Bilinear law with separate hardening lines (type 30).
#include <gtest/gtest.h>

#include <vector>

#include "material/material.hpp"
#include "material/matpoint.hpp"

namespace tamos {
namespace {

using namespace matpoint;

// ep 0.001, sp 200, en -0.001, sn -200: E = 400 / 0.002 = 200000; E2+ 2000, E2- 4000.
Row bil(double e2n = 4000.0) {
  return Row{{1, 200000.0}, {10, 0.001},  {11, 200.0}, {12, -0.001},
             {13, -200.0},  {14, 2000.0}, {15, e2n}};
}

Trial step(const Point &p, double deps, const Row &row = bil()) {
  return trialOf(bilin30(row.span(), state(unused(p, {2, 3})), deps));
}

// Where the elastic line through (x, s) meets the negative line -200 + 4000 (x' + 0.001), and
// the positive line 200 + 2000 (x' - 0.001).
double onNegative(double x, double s) {
  return (-200.0 + 0.001 * 4000.0 + 200000.0 * x - s) / (200000.0 - 4000.0);
}
double onPositive(double x, double s) {
  return (200.0 - 0.001 * 2000.0 + 200000.0 * x - s) / (200000.0 - 2000.0);
}

struct Case {
  const char *what;
  Point from;
  double deps;
  double sig;
  std::int32_t state;
  double ap, an;
};

TEST(Bilin30, BranchesFromHandValues) {
  const Case cases[] = {
      // Zero history: S+ = 200 + 2000 (0 - 0.001) = 198; t = 400 overshoots by 202:
      // p = 0.002 x 202 / 400 = 0.00101, stress 200 + 2000 x 0.00001.
      {"zero history, tension", {}, 0.002, 200.02, -1, 0.00101, onNegative(0.00101, 200.02)},
      // S- = -200 + 4000 x 0.001 = -196; p = -0.002 x 204 / 400.
      {"zero history, compression",
       {},
       -0.002,
       -200.0 + 4000.0 * (0.001 - 0.00102),
       1,
       onPositive(-0.00102, -200.0 + 4000.0 * (0.001 - 0.00102)),
       -0.00102},
      {"elastic", {}, 0.0005, 100.0, 0, 0.0, 0.0},
      // Yield points at the breakpoints: S+ = 200, p = 0.001.
      {"from the breakpoints",
       {0.0, 0.0, 0, {0.001, -0.001, 0, 0}},
       0.002,
       202.0,
       -1,
       0.002,
       onNegative(0.002, 202.0)},
      {"along the positive line",
       {202.0, 0.0, -1, {0.002, onNegative(0.002, 202.0), 0, 0}},
       0.001,
       204.0,
       -1,
       0.003,
       onNegative(0.003, 204.0)},
      {"unloading from the positive line",
       {202.0, 0.0, -1, {0.002, onNegative(0.002, 202.0), 0, 0}},
       -0.001,
       2.0,
       0,
       0.002,
       onNegative(0.002, 202.0)},
      // From 2 down 0.002: the lower yield point lies where the elastic line from 202 met the
      // negative line; the step overshoots it and moves it along that line.
      {"compression after tension",
       {2.0, 0.0, 0, {0.002, onNegative(0.002, 202.0), 0, 0}},
       -0.002,
       -200.0,
       1,
       onPositive(-0.001, -200.0),
       -0.001},
      {"along the negative line",
       {-200.0, 0.0, 1, {0.001, -0.001, 0, 0}},
       -0.001,
       -204.0,
       1,
       onPositive(-0.002, -204.0),
       -0.002},
      {"unloading from the negative line",
       {-200.0, 0.0, 1, {0.001, -0.001, 0, 0}},
       0.001,
       0.0,
       0,
       0.001,
       -0.001},
      // A reversing step is elastic only to the other yield point: -0.003 from 202 ends where
      // -0.001 and then -0.002 end (the two cases above).
      {"reversal from the positive line past the lower point",
       {202.0, 0.0, -1, {0.002, onNegative(0.002, 202.0), 0, 0}},
       -0.003,
       -200.0,
       1,
       onPositive(-0.001, -200.0),
       -0.001},
      {"reversal from the negative line past the upper point",
       {-200.0, 0.0, 1, {0.001, -0.001, 0, 0}},
       0.003,
       202.0,
       -1,
       0.002,
       onNegative(0.002, 202.0)},
      // Any other state: stress 0, state and positions kept.
      {"unknown state", {50.0, 0.0, 4, {0.001, -0.001, 0, 0}}, 0.001, 0.0, 4, 0.001, -0.001},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Trial t = step(c.from, c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9);
    EXPECT_EQ(t.state, c.state);
    EXPECT_NEAR(t.h[0], c.ap, 1e-15);
    EXPECT_NEAR(t.h[1], c.an, 1e-15);
    EXPECT_EQ(t.h[2], kUnset);
    EXPECT_EQ(t.h[3], kUnset);
  }
}

TEST(Bilin30, TinyIncrementCopiesTheCommittedState) {
  const Trial t = step(Point{7.0, 0.0, -1, {0.3, -0.2, 0, 0}}, 1e-21);
  EXPECT_EQ(t.sig, 7.0);
  EXPECT_EQ(t.state, -1);
  EXPECT_EQ(t.h, (Hist{0.3, -0.2, kUnset, kUnset}));
}

TEST(Bilin30, HardeningLineParallelToTheElasticOne) {
  // E2- = E: the elastic line never meets the negative line; its yield point stays put.
  const Row row = bil(200000.0);
  const Trial t = step(Point{0.0, 0.0, 0, {0.001, -0.001, 0, 0}}, 0.002, row);
  EXPECT_NEAR(t.sig, 202.0, 1e-9);
  EXPECT_EQ(t.state, -1);
  EXPECT_EQ(t.h[1], -0.001);
}

TEST(Bilin30, CyclicPathBetweenTheLines) {
  // Every stress lies between the yield stresses of its positions, on the line of its state.
  Point p{0.0, 0.0, 0, {0.001, -0.001, 0, 0}};
  std::vector<std::int32_t> seen;
  // Every leg is longer than the elastic range (about 2 x 200 / E): each one yields.
  const double targets[] = {0.004, -0.004, 0.006, -0.001, 0.008};
  for (double target : targets) {
    const double d = (target - p.eps) / 25.0;
    for (int i = 0; i < 25; ++i) {
      const Trial t = step(p, d);
      const double up = 200.0 + 2000.0 * (t.h[0] - 0.001);
      const double low = -200.0 + 4000.0 * (t.h[1] + 0.001);
      EXPECT_LE(t.sig, up + 1e-9);
      EXPECT_GE(t.sig, low - 1e-9);
      if (t.state == -1) {
        EXPECT_NEAR(t.sig, up, 1e-9);
      } else if (t.state == 1) {
        EXPECT_NEAR(t.sig, low, 1e-9);
      }
      p = Point{t.sig, p.eps + d, t.state, t.h};
      if (seen.empty() || seen.back() != p.state) seen.push_back(p.state);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, -1, 0, 1, 0, -1, 0, 1, 0, -1}));
}

} // namespace
} // namespace tamos
