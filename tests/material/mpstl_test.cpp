// Menegotto-Pinto steel (type 4).
#include <gtest/gtest.h>

#include <cmath>

#include "material/material.hpp"
#include "material/matpoint.hpp"

namespace tamos {
namespace {

using namespace matpoint;

// eps1 0.002, sig1 400, eps2 0.102, sig2 600: E0 = 200000, Eh = 2000, b = 0.01.
Row steel() {
  return Row{{10, 0.002}, {11, 400.0}, {12, 0.102}, {13, 600.0},
             {14, 20.0},  {15, 18.5},  {16, 0.15}};
}

Trial step(const Row &row, const Point &p, double deps) {
  return trialOf(mpstl(row.span(), state(p), deps));
}

double tangent(const Row &row, const Trial &t) {
  double et = kUnset;
  mpstlt(et, row.span(), state(t));
  return et;
}

// Normalised branch b e + (1 - b) e / (1 + e^R)^(1/R) with b = 0.01.
double shape(double e, double r) {
  return 0.01 * e + 0.99 * e / std::pow(1.0 + std::pow(e, r), 1.0 / r);
}

struct Case {
  const char *what;
  Point from;
  double deps;
  double sig;
  std::int32_t state;
  Hist h;
};

TEST(Mpstl, BranchesFromHandValues) {
  // Virgin targets: (eps1, sig1) towards tension, (-eps1, -sig1) towards compression.
  // From (0.01, 416) the compression target is where 416 + E0 (x - 0.01) meets
  // Eh (eps1 + x) - sig1: x = 0.006, stress -384.
  const double r4 = 20.0 - 18.5 * 4.0 / 4.15; // R after an excursion xi = 4
  const double ec = (2000.0 * 0.002 - 400.0 + 200000.0 * 0.0015 - 380.0) / 198000.0;
  const double sc = 2000.0 * (0.002 + ec) - 400.0;
  const Case cases[] = {
      {"virgin, half way to yield", {}, 0.001, 400.0 * shape(0.5, 20.0), 2, {0, 0, 0, 0.001}},
      {"virgin, far onto the asymptote", {}, 0.01, 400.0 + 2000.0 * 0.008, 2, {0, 0, 0, 0.01}},
      {"virgin towards compression", {}, -0.001, -400.0 * shape(0.5, 20.0), 1, {0, 0, 0, -0.001}},
      {"continuing a tension branch",
       {300.0, 0.003, 2, {0.0, 0.0, 0.0, 0.003}},
       0.001,
       400.0 * shape(2.0, 20.0),
       2,
       {0, 0, 0, 0.004}},
      // The old branch ran from the origin to its target 0.002; it went 0.008 past it: xi = 4.
      {"reversal from tension",
       {416.0, 0.01, 2, {0.0, 0.0, 0.0, 0.01}},
       -0.001,
       416.0 - 800.0 * shape(0.25, r4),
       1,
       {0.01, 416.0, 4.0, 0.009}},
      // Mirror image: the old branch from the origin had its target at -0.002.
      {"reversal from compression",
       {-416.0, -0.01, 1, {0.0, 0.0, 0.0, -0.01}},
       0.001,
       -416.0 + 800.0 * shape(0.25, r4),
       2,
       {-0.01, -416.0, 4.0, -0.009}},
      // A reversal short of the old target records no excursion; the new target is where
      // 380 + E0 (x - 0.0015) meets Eh (eps1 + x) - sig1.
      {"reversal before the target",
       {380.0, 0.0015, 2, {0.0, 0.0, 0.0, 0.0015}},
       -0.0005,
       380.0 + (sc - 380.0) * shape(-0.0005 / (ec - 0.0015), 20.0),
       1,
       {0.0015, 380.0, 0.0, 0.001}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Trial t = step(steel(), c.from, c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9 * std::abs(c.sig) + 1e-9);
    EXPECT_EQ(t.state, c.state);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(t.h[k], c.h[k], 1e-12) << "word " << k + 1;
  }
}

TEST(Mpstl, ReversalCurveStartsWithTheElasticSlope) {
  // From (0.01, 416): the compression branch aims at (0.006, -384); for a tiny step the stress
  // drops by E0 x the step, and the tangent at the reversal point (e* = 0) is E0.
  const Point p{416.0, 0.01, 2, {0.0, 0.0, 0.0, 0.01}};
  const Trial t = step(steel(), p, -1e-9);
  EXPECT_NEAR(t.sig, 416.0 - 200000.0 * 1e-9, 1e-9);
  Trial at = t;
  at.h[3] = 0.01; // the reversal point itself
  EXPECT_NEAR(tangent(steel(), at), 200000.0, 1e-6);
}

TEST(Mpstl, ZeroStepKeepsTheBranchSoThatTheNextStepBackIsAReversal) {
  // deps = 0: the committed stress, state and history words 1-3 kept, word 4 the strain; the
  // tangent is the slope of the branch there, e* = 0.01 / 0.002 = 5.
  const Point p{416.0, 0.01, 2, {0.0, 0.0, 0.0, 0.01}};
  const Trial z = step(steel(), p, 0.0);
  EXPECT_EQ(z.sig, 416.0);
  EXPECT_EQ(z.state, 2);
  EXPECT_EQ(z.h, (Hist{0.0, 0.0, 0.0, 0.01}));
  EXPECT_NEAR(tangent(steel(), z),
              200000.0 * (0.01 + 0.99 / std::pow(1.0 + std::pow(5.0, 20.0), 1.05)), 1e-9);
  // The step back after it is the reversal of the table above: elastic slope at first.
  const Point after{z.sig, 0.01, z.state, z.h};
  const double r4 = 20.0 - 18.5 * 4.0 / 4.15;
  const Trial back = step(steel(), after, -0.001);
  EXPECT_EQ(back.state, 1);
  EXPECT_NEAR(back.sig, 416.0 - 800.0 * shape(0.25, r4), 1e-9);
  EXPECT_EQ(back.h[0], 0.01);
  EXPECT_EQ(back.h[1], 416.0);
  // From the virgin state nothing has a direction yet.
  EXPECT_EQ(step(steel(), Point{}, 0.0).state, 0);

  // A committed state 0 has no branch, so no step is a reversal: the reversal point stays at the
  // origin, so the compression branch is read on the far side of it, e* = (0.009 - 0) / (-0.002 -
  // 0) = -4.5, with |e*| in the power: 0 - 400 (b e* + (1 - b) e* / (1 + 4.5^20)^(1/20)).
  const Point q{416.0, 0.01, 0, {0.0, 0.0, 0.0, 0.01}};
  const Trial t = step(steel(), q, -0.001);
  EXPECT_EQ(t.state, 1);
  EXPECT_EQ(t.h[0], 0.0);
  EXPECT_EQ(t.h[1], 0.0);
  EXPECT_EQ(t.h[2], 0.0);
  EXPECT_NEAR(t.h[3], 0.009, 1e-15);
  const double e = -4.5;
  EXPECT_NEAR(t.sig, -400.0 * (0.01 * e + 0.99 * e / std::pow(1.0 + std::pow(4.5, 20.0), 0.05)),
              1e-9);
  EXPECT_TRUE(std::isfinite(tangent(steel(), t)));
}

TEST(Mpstl, TangentMatchesFiniteDifferences) {
  // Along branches of both signs: virgin, and after a reversal with an excursion.
  const Point starts[] = {{0.0, 0.0, 0, {0, 0, 0, 0}},
                          {416.0, 0.01, 2, {0.0, 0.0, 0.0, 0.01}},
                          {-416.0, -0.01, 1, {0.0, 0.0, 0.0, -0.01}}};
  const double steps[] = {0.0007, 0.0015, 0.004, -0.0007, -0.003};
  for (const Point &p : starts)
    for (double d : steps) {
      SCOPED_TRACE(testing::Message() << "from " << p.eps << " step " << d);
      const Trial t = step(steel(), p, d);
      // The branch of this step, read a little further either way, keeps its reversal point
      // as long as the direction stays.
      const double h = 1e-8 * (d > 0 ? 1 : -1);
      const Trial a = step(steel(), p, d + h), b = step(steel(), p, d - h);
      const double fd = (a.sig - b.sig) / (2.0 * h);
      EXPECT_NEAR(tangent(steel(), t), fd, 1e-4 * 200000.0);
    }
}

TEST(Mpstl, CyclicPathKeepsTheReversalPoints) {
  // Strain path 0 -> 0.01 -> -0.01 -> 0.02: each reversal stores the committed point and the
  // excursion of the branch it ends, measured from that branch's own target.
  Point p;
  auto go = [&](double target, int n) {
    const double d = (target - p.eps) / n;
    for (int i = 0; i < n; ++i) {
      const Trial t = step(steel(), p, d);
      p.sig = t.sig;
      p.state = t.state;
      p.h = t.h;
      p.eps += d;
    }
  };
  go(0.01, 10);
  EXPECT_EQ(p.state, 2);
  EXPECT_NEAR(p.sig, 416.0, 1e-6);
  const double top = p.sig;
  go(-0.01, 20);
  EXPECT_EQ(p.state, 1);
  EXPECT_NEAR(p.h[0], 0.01, 1e-15);
  EXPECT_NEAR(p.h[1], top, 1e-12);
  EXPECT_NEAR(p.h[2], (0.01 - 0.002) / 0.002, 1e-9);
  // The target of that branch: the elastic line from (0.01, top) meets the compression
  // asymptote Eh (eps1 + x) - sig1; R after the excursion 4.
  const double e0c = (2000.0 * 0.002 - 400.0 + 200000.0 * 0.01 - top) / 198000.0;
  const double s0c = 2000.0 * (0.002 + e0c) - 400.0;
  EXPECT_NEAR(p.sig, top + (s0c - top) * shape(-0.02 / (e0c - 0.01), 20.0 - 18.5 * 4.0 / 4.15),
              1e-9);
  const double bottom = p.sig;
  go(0.02, 30);
  EXPECT_EQ(p.state, 2);
  EXPECT_NEAR(p.h[0], -0.01, 1e-15);
  EXPECT_NEAR(p.h[1], bottom, 1e-12);
  const double xi = (e0c + 0.01) / 0.002;
  EXPECT_NEAR(p.h[2], xi, 1e-9);
  const double e0 = (400.0 - 2000.0 * 0.002 - 200000.0 * 0.01 - bottom) / 198000.0;
  const double s0 = 400.0 + 2000.0 * (e0 - 0.002);
  EXPECT_NEAR(p.sig,
              bottom + (s0 - bottom) * shape(0.03 / (e0 + 0.01), 20.0 - 18.5 * xi / (0.15 + xi)),
              1e-9);
}

TEST(Mpstl, DegenerateRowsStayFinite) {
  // Eh = E0 (sig2 - sig1 over eps2 - eps1 equals sig1 / eps1): the asymptote runs along the
  // elastic line, the law is linear.
  const Row lin{{10, 0.002}, {11, 400.0}, {12, 0.004}, {13, 800.0},
                {14, 20.0},  {15, 18.5},  {16, 0.15}};
  Point p{100.0, 0.0005, 2, {0.0, 0.0, 0.0, 0.0005}};
  Trial t = step(lin, p, -0.003);
  EXPECT_NEAR(t.sig, 100.0 - 600.0, 1e-9);
  EXPECT_EQ(t.state, 1);
  EXPECT_EQ(t.h, (Hist{0.0005, 100.0, 0.0, -0.0025}));
  EXPECT_EQ(tangent(lin, t), 200000.0);

  // sig1 = 0: no elastic stiffness; the stress stays at zero.
  const Row flat{{10, 0.002}, {11, 0.0},  {12, 0.102}, {13, 100.0},
                 {14, 20.0},  {15, 18.5}, {16, 0.15}};
  t = step(flat, Point{}, 0.003);
  EXPECT_EQ(t.sig, 0.0);
  EXPECT_EQ(tangent(flat, t), 0.0);

  // A reversal from compression at (0.01, 416), a point of the tension asymptote
  // sig1 + Eh (x - eps1): the new branch is that asymptote.
  const Point on{416.0, 0.01, 1, {0.0, 0.0, 0.0, 0.01}};
  const Trial a = step(steel(), on, 0.001);
  EXPECT_NEAR(a.sig, 418.0, 1e-9);
  EXPECT_EQ(a.state, 2);
  EXPECT_NEAR(tangent(steel(), a), 2000.0, 1e-9);
}

} // namespace
} // namespace tamos
