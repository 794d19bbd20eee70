// Ramberg-Osgood shear law (type 15).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/units.hpp"
#include "material/material.hpp"
#include "material/matpoint.hpp"

namespace tamos {
namespace {

using namespace matpoint;

constexpr double kPi = 3.1415927;

// gr 0.001, tr 100 (G0 = 100000), alpha 1, beta 2: x = y (1 + y^2).
Row shear(double gr = 0.001, double tr = 100.0, double alpha = 1.0, double beta = 2.0) {
  return Row{{10, gr}, {11, tr}, {12, alpha}, {13, beta}};
}

struct Out {
  double tau = kUnset, gt = kUnset, h = kUnset;
  std::int32_t state = kUnsetState;
  Hist hist = unsetHist();
};

// Captures the listing and the screen for one test and gives the screen back afterwards.
class Ramosg : public testing::Test {
protected:
  void SetUp() override {
    listing().capture();
    screen().capture();
  }
  void TearDown() override {
    listing().close();
    screen().attach(stdout);
  }
  // Words 3 and 4 of the committed history are not the law's: they come back as kUnset.
  static Out step(const Point &p, double deps, const Row &row = shear()) {
    Out o;
    const MatState t = ramosg(row.span(), state(unused(p, {2, 3})), deps, o.gt, o.h);
    o.tau = t.sig;
    o.state = t.code;
    for (int k = 1; k <= 4; ++k) o.hist[static_cast<size_t>(k - 1)] = t.h(k);
    return o;
  }
  // Normalised skeleton strain of the normalised stress y.
  static double skeleton(double y) { return y * (1.0 + y * y); }
};

TEST_F(Ramosg, VirginSteps) {
  // Zero step: no stress, the initial modulus, no damping, state 1.
  Out o = step(Point{}, 0.0);
  EXPECT_EQ(o.tau, 0.0);
  EXPECT_EQ(o.gt, 100000.0);
  EXPECT_EQ(o.h, 0.0);
  EXPECT_EQ(o.state, 1);
  EXPECT_EQ(o.hist, (Hist{0.0, 0.0, kUnset, kUnset}));

  // x = 2: y = 1 (the start x / (1 + alpha) is the root); dx/dy = 1 + 3 y^2 = 4;
  // h = 2 beta (1 - tau / (G0 g)) / ((beta + 2) pi) with tau / (G0 g) = 100 / 200.
  for (double sign : {1.0, -1.0}) {
    o = step(Point{}, sign * 0.002);
    EXPECT_NEAR(o.tau, sign * 100.0, 1e-9);
    EXPECT_NEAR(o.gt, 25000.0, 1e-6);
    EXPECT_NEAR(o.h, 4.0 * 0.5 / (4.0 * kPi), 1e-12);
    EXPECT_EQ(o.state, sign > 0 ? 1 : -1);
    EXPECT_EQ(o.hist, (Hist{0.0, 0.0, kUnset, kUnset}));
  }
  EXPECT_EQ(listing().captured(), " epsr=  0.0000E+00 sigr=  0.0000E+00 str=  0.0000E+00\n"
                                  " epsr=  0.0000E+00 sigr=  0.0000E+00 str=  1.0000E+02\n"
                                  " epsr=  0.0000E+00 sigr=  0.0000E+00 str= -1.0000E+02\n");
}

TEST_F(Ramosg, StatesAndReversals) {
  // From a committed point (eps, sig) in a state, a step of +-0.004 either stays in the state or
  // reverses there: a branch from the reversal point gives tau_r +- 2 tr y with
  // x = (+-0.004) / (2 gr) = +-2, y = +-1, so tau_r +- 200, and Gt = G0 / 4.
  struct Case {
    std::int32_t from;
    double deps;
    std::int32_t to;
    bool reverses;
  };
  const Case cases[] = {
      {1, -0.004, -2, true},   {-1, 0.004, 2, true},    {2, -0.004, -3, true},
      {-2, 0.004, 3, true},    {3, -0.004, -2, true},   {-3, 0.004, 2, true},
      {2, 0.004, 2, false},    {-2, -0.004, -2, false}, {3, 0.004, 3, false},
      {-3, -0.004, -3, false},
  };
  const Point at{50.0, 0.003, 0, {-0.001, -150.0, 0.0, 0.0}}; // an earlier reversal point
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.from << " step " << c.deps);
    Point p = at;
    p.state = c.from;
    const Out o = step(p, c.deps);
    EXPECT_EQ(o.state, c.to);
    const double er = c.reverses ? p.eps : p.h[0], sr = c.reverses ? p.sig : p.h[1];
    EXPECT_EQ(o.hist[0], er);
    EXPECT_EQ(o.hist[1], sr);
    // On the branch: (g - er) / (2 gr) = y (1 + y^2) with y = (tau - sr) / (2 tr).
    const double g = p.eps + c.deps;
    // (Newton stops once a step is below 1e-4 of y: the root to about 1e-8.)
    EXPECT_NEAR(skeleton((o.tau - sr) / 200.0), (g - er) / 0.002, 1e-7);
    if (c.reverses) {
      EXPECT_NEAR(o.tau, sr + (c.deps > 0 ? 200.0 : -200.0), 1e-9);
    }
    EXPECT_NEAR(o.h, 4.0 * (1.0 - o.tau / (100000.0 * g)) / (4.0 * kPi), 1e-12);
  }
}

TEST_F(Ramosg, MasingBranchReachesTheOppositePoint) {
  // After loading to (0.01, 200) on the skeleton (x = 10, y = 2), the reversed branch passes
  // through (-0.01, -200): x = -0.02 / 0.002 = -10, y = -2, tau = 200 - 400.
  Point p{0.0, 0.0, 0, {0, 0, 0, 0}};
  const Out up = step(p, 0.01);
  EXPECT_NEAR(up.tau, 200.0, 1e-7);
  p = Point{up.tau, 0.01, up.state, {up.hist[0], up.hist[1], 0.0, 0.0}};
  const Out down = step(p, -0.02);
  EXPECT_EQ(down.state, -2);
  EXPECT_NEAR(down.tau, -up.tau, 1e-7);
  EXPECT_NEAR(down.hist[0], 0.01, 1e-15);
  EXPECT_EQ(down.hist[1], up.tau);
}

TEST_F(Ramosg, SkeletonIndependentOfTheStepSize) {
  // Monotonic loading to 0.012 in 7 unequal steps: every stress lies on the skeleton of its
  // total strain; the same end point in one step; one listing line per call.
  Point p;
  const double steps[] = {0.0003, 0.0011, 0.002, 0.0001, 0.004, 0.0025, 0.002};
  for (double d : steps) {
    const Out o = step(p, d);
    p = Point{o.tau, p.eps + d, o.state, {o.hist[0], o.hist[1], 0.0, 0.0}};
    EXPECT_EQ(p.state, 1);
    EXPECT_NEAR(skeleton(p.sig / 100.0), p.eps / 0.001, 1e-7 * p.eps / 0.001);
  }
  EXPECT_NEAR(step(Point{}, 0.012).tau, p.sig, 1e-7);
  const std::string text = listing().captured();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
}

TEST_F(Ramosg, TangentMatchesFiniteDifferences) {
  const Point points[] = {{0.0, 0.0, 0, {0, 0, 0, 0}},
                          {150.0, 0.004, 1, {0, 0, 0, 0}},
                          {-30.0, 0.002, -2, {0.01, 200.0, 0, 0}},
                          {10.0, -0.003, 3, {-0.01, -200.0, 0, 0}}};
  for (const Point &p : points)
    for (double d : {0.0004, 0.003, -0.0004, -0.003}) {
      // Stay in the state reached by the step: compare with neighbours of the same direction.
      const Out o = step(p, d);
      const double h = 1e-7 * (d > 0 ? 1 : -1);
      const double fd = (step(p, d + h).tau - step(p, d - h).tau) / (2.0 * h);
      EXPECT_NEAR(o.gt, fd, 1e-3 * fd) << "from " << p.eps << " step " << d;
    }
}

TEST_F(Ramosg, UnknownStateAndSmallStrain) {
  // A state outside -3..3: the committed state stays, the tangent and the damping are not
  // written, and the listing line shows the committed stress.
  Point p{5.0, 0.001, 7, {0.3, 4.5, 0.0, 0.0}};
  Out o = step(p, 0.001, shear());
  EXPECT_EQ(o.tau, 5.0);
  EXPECT_EQ(o.gt, kUnset);
  EXPECT_EQ(o.h, kUnset);
  EXPECT_EQ(o.state, 7);
  EXPECT_EQ(o.hist, (Hist{0.3, 4.5, kUnset, kUnset}));
  EXPECT_EQ(listing().captured(), " epsr=  3.0000E-01 sigr=  4.5000E+00 str=  5.0000E+00\n");

  // |g| below 1e-6: no damping.
  p = Point{0.05, 5e-7, 1, {0.0, 0.0, 0.0, 0.0}};
  o = step(p, 2e-7);
  EXPECT_EQ(o.h, 0.0);
  EXPECT_GT(o.tau, 0.0);
}

TEST_F(Ramosg, RowsWithoutAScaleStayFinite) {
  // gamma_max = 0 (so tau_max = 0): no skeleton, no stress and no stiffness.
  Out o = step(Point{}, 0.002, shear(0.0, 0.0));
  EXPECT_EQ(o.tau, 0.0);
  EXPECT_EQ(o.gt, 0.0);
  EXPECT_EQ(o.h, 0.0);
  // G = 0 (tau_max = 0): no stress, no stiffness, no damping.
  o = step(Point{0.0, 0.001, 1, {0, 0, 0, 0}}, 0.002, shear(0.001, 0.0));
  EXPECT_EQ(o.tau, 0.0);
  EXPECT_EQ(o.gt, 0.0);
  EXPECT_EQ(o.h, 0.0);
  // beta = -2: the damping formula divides by beta + 2; no damping then.
  o = step(Point{}, 0.0005, shear(0.001, 100.0, 0.0, -2.0));
  EXPECT_EQ(o.h, 0.0);
  EXPECT_NEAR(o.tau, 50.0, 1e-9); // alpha = 0: linear
  // alpha = -1, beta = 0: x = 0 y, flat everywhere: no Newton step, the initial modulus.
  o = step(Point{}, 0.0005, shear(0.001, 100.0, -1.0, 0.0));
  EXPECT_TRUE(std::isfinite(o.tau));
  EXPECT_EQ(o.gt, 100000.0);
}

TEST_F(Ramosg, Roinv) {
  double y = kUnset, xc = kUnset, s = kUnset;
  roinv(y, xc, s, 5e-13, 1.0, 2.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(xc, 0.0);
  EXPECT_EQ(s, 1.0);

  // Small x: started at x itself; the result solves the skeleton, and the values returned with
  // it belong to the iterate before the last step.
  roinv(y, xc, s, 0.5, 1.0, 2.0);
  EXPECT_NEAR(skeleton(y), 0.5, 1e-9);
  EXPECT_NEAR(xc, 0.5, 1e-3);
  EXPECT_NEAR(s, 1.0 + 3.0 * y * y, 1e-3);
  EXPECT_EQ(screen().captured(), "");

  // alpha = -1: the large-x start x / (1 + alpha) would divide by zero; started at x. The
  // skeleton y (1 - y^2) folds back, Newton wanders and gives up, with finite values.
  roinv(y, xc, s, 2.0, -1.0, 2.0);
  EXPECT_TRUE(std::isfinite(y) && std::isfinite(xc) && std::isfinite(s));
  screen().clearCaptured();

  // beta = 50, x = 1000: from x / 2 the Newton steps shrink y by about 1/51 a pass and 20
  // passes do not reach the root: the screen line, and the last values.
  roinv(y, xc, s, 1000.0, 1.0, 50.0);
  EXPECT_EQ(screen().captured(), "** iteration over >6\n");
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_GT(y, std::pow(1000.0, 1.0 / 51.0));
  EXPECT_LT(y, 500.0);
}

} // namespace
} // namespace tamos
