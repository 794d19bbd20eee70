// Multi-linear steel (type 5).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "material/material.hpp"
#include "material/matpoint.hpp"

namespace tamos {
namespace {

using namespace matpoint;

// eps1 0.002, sig1 400 (E = 200000), epsst 0.01, Est 2000, guzi 0.02 (k = 10), share c.
Row steel(double c) {
  return Row{{5, c}, {10, 0.002}, {11, 400.0}, {13, 0.01}, {14, 2000.0}, {15, 0.02}};
}

Trial step(const Row &row, const Point &p, double deps) {
  return trialOf(mlstl(row.span(), state(unused(p, {3})), deps));
}

double tangent(const Row &row, std::int32_t state, const Hist &h) {
  double et = kUnset;
  mlstlt(et, row.span(), trialState(state, h));
  return et;
}

// Hardening rise between accumulated strains a0 and a1: (Est/k)(e^-k(a0-epsst) - e^-k(a1-epsst)).
double rise(double a0, double a1) {
  return 200.0 * (std::exp(-10.0 * (a0 - 0.01)) - std::exp(-10.0 * (a1 - 0.01)));
}

struct Case {
  const char *what;
  double c;
  Point from;
  double deps;
  double sig;
  std::int32_t state;
  double acc, u, l;
};

TEST(Mlstl, BranchesFromHandValues) {
  const double u3 = 400.0 + rise(0.01, 0.015); // plateau left at acc = 0.015
  const double u4 = u3 + rise(0.015, 0.02);
  const double l6 = u4 - 800.0 - rise(0.02, 0.021);
  const Case cases[] = {
      // Defaults written out: acc = eps1, U = sig1, L = -sig1.
      {"virgin elastic", 0.0, {}, 0.001, 200.0, 0, 0.002, 400.0, -400.0},
      // t = 600: a third of the step is plastic, acc 0.002 + 0.001 stays below epsst.
      {"virgin onto the tension plateau", 0.0, {}, 0.003, 400.0, -1, 0.003, 400.0, -400.0},
      {"virgin onto the compression plateau", 0.0, {}, -0.003, -400.0, 1, 0.003, 400.0, -400.0},
      // The plateau stress stays sig1 although U has moved.
      {"on the plateau with a moved U",
       0.0,
       {400.0, 0.0, -1, {0.004, 450.0, -350.0, 0.0}},
       0.001,
       400.0,
       -1,
       0.005,
       450.0,
       -350.0},
      // acc 0.003 + 0.012 = 0.015 passes epsst: U rises from sig1 by (Est/k)(1 - e^-k 0.005);
      // c = 0 keeps the range 2 sig1 wide.
      {"plateau into hardening, c = 0",
       0.0,
       {400.0, 0.0, -1, {0.003, 0.0, 0.0, 0.0}},
       0.012,
       u3,
       -2,
       0.015,
       u3,
       u3 - 800.0},
      // c = 1: sy = U, the range grows with it: L = -U.
      {"plateau into hardening, c = 1",
       1.0,
       {400.0, 0.0, -1, {0.003, 0.0, 0.0, 0.0}},
       0.012,
       u3,
       -2,
       0.015,
       u3,
       -u3},
      {"compression plateau into hardening",
       0.0,
       {-400.0, 0.0, 1, {0.003, 0.0, 0.0, 0.0}},
       -0.012,
       -u3,
       2,
       0.015,
       -u3 + 800.0,
       -u3},
      {"hardening on",
       0.0,
       {u3, 0.0, -2, {0.015, u3, u3 - 800.0, 0.0}},
       0.005,
       u4,
       -2,
       0.02,
       u4,
       u4 - 800.0},
      {"unloading from hardening",
       0.0,
       {u4, 0.0, -2, {0.02, u4, u4 - 800.0, 0.0}},
       -0.001,
       u4 - 200.0,
       0,
       0.02,
       u4,
       u4 - 800.0},
      {"unloading from the compression plateau",
       0.0,
       {-400.0, 0.0, 1, {0.004, 0.0, 0.0, 0.0}},
       0.001,
       -200.0,
       0,
       0.004,
       400.0,
       -400.0},
      // From u4 - 200 down to t = u4 - 1000: the quarter below L = u4 - 800 is plastic, and
      // with acc beyond epsst the step goes straight onto the compression hardening.
      {"elastic range crossed into compression hardening",
       0.0,
       {u4 - 200.0, 0.0, 0, {0.02, u4, u4 - 800.0, 0.0}},
       -0.004,
       l6,
       2,
       0.021,
       l6 + 800.0,
       l6},
      // A reversing step is elastic only down to the other limit: from u4 the step -0.006
      // gives t = u4 - 1200, a third of the step lies below L = u4 - 800 and hardens it.
      {"reversal from hardening past L",
       0.0,
       {u4, 0.0, -2, {0.02, u4, u4 - 800.0, 0.0}},
       -0.006,
       u4 - 800.0 - rise(0.02, 0.022),
       2,
       0.022,
       u4 - rise(0.02, 0.022),
       u4 - 800.0 - rise(0.02, 0.022)},
      // From the tension plateau a third of -0.006 lies past -sig1: the compression plateau.
      {"reversal from the plateau past L",
       0.0,
       {400.0, 0.0, -1, {0.004, 0.0, 0.0, 0.0}},
       -0.006,
       -400.0,
       1,
       0.006,
       400.0,
       -400.0},
      {"reversal from the compression plateau past U",
       0.0,
       {-400.0, 0.0, 1, {0.004, 0.0, 0.0, 0.0}},
       0.006,
       400.0,
       -1,
       0.006,
       400.0,
       -400.0},
      // An unknown state: stress 0, state kept, history with its defaults.
      {"unknown state",
       0.0,
       {123.0, 0.0, 7, {0.0, 0.0, 0.0, 0.0}},
       0.001,
       0.0,
       7,
       0.002,
       400.0,
       -400.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Trial t = step(steel(c.c), c.from, c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9);
    EXPECT_EQ(t.state, c.state);
    EXPECT_NEAR(t.h[0], c.acc, 1e-15);
    EXPECT_NEAR(t.h[1], c.u, 1e-9);
    EXPECT_NEAR(t.h[2], c.l, 1e-9);
    EXPECT_EQ(t.h[3], kUnset) << "word 4 is not the law's";
  }
}

TEST(Mlstl, TinyIncrementCopiesTheCommittedState) {
  const Point p{123.0, 0.0, -2, {0.0, 0.0, 0.0, 0.0}};
  const Trial t = step(steel(0.0), p, 5e-21);
  EXPECT_EQ(t.sig, 123.0);
  EXPECT_EQ(t.state, -2);
  EXPECT_EQ(t.h, (Hist{0.0, 0.0, 0.0, kUnset})); // copied as stored, no defaults
}

TEST(Mlstl, Tangents) {
  const Row row = steel(0.0);
  EXPECT_EQ(tangent(row, 0, {0.015, 0, 0, 0}), 200000.0);
  EXPECT_EQ(tangent(row, 20, {0.015, 0, 0, 0}), 200000.0);
  EXPECT_EQ(tangent(row, -1, {0.015, 0, 0, 0}), 125.0); // 0.0625 Est, the stress is flat there
  EXPECT_EQ(tangent(row, 1, {0.015, 0, 0, 0}), 125.0);
  EXPECT_NEAR(tangent(row, -2, {0.015, 0, 0, 0}), 2000.0 * std::exp(-0.05), 1e-9);
  EXPECT_NEAR(tangent(row, 2, {0.03, 0, 0, 0}), 2000.0 * std::exp(-0.2), 1e-9);

  // On the hardening branch every strain is plastic: dU/dacc is the tangent.
  const Point p{0.0, 0.0, -2, {0.015, 409.0, -391.0, 0.0}};
  const double h = 1e-7;
  const double fd = (step(row, p, 0.002 + h).sig - step(row, p, 0.002 - h).sig) / (2 * h);
  const Trial t = step(row, p, 0.002);
  EXPECT_NEAR(tangent(row, t.state, t.h), fd, 1e-4);
}

TEST(Mlstl, CyclicPathVisitsEveryBranch) {
  // Strain cycles of growing amplitude in small steps; states seen in order and, after every
  // step, the stress between the current L and U (on them when yielding).
  const Row row = steel(0.5);
  Point p;
  std::vector<std::int32_t> seen;
  auto go = [&](double target) {
    const double d = (target - p.eps) / 40.0;
    for (int i = 0; i < 40; ++i) {
      const Trial t = step(row, p, d);
      p.sig = t.sig;
      p.state = t.state;
      p.h = t.h;
      p.eps += d;
      if (seen.empty() || seen.back() != p.state) seen.push_back(p.state);
      EXPECT_LE(p.sig, p.h[1] + 1e-9);
      EXPECT_GE(p.sig, p.h[2] - 1e-9);
    }
  };
  go(0.004);  // plateau: acc 0.004
  go(-0.004); // compression plateau: acc 0.008
  go(0.03);   // plateau to acc 0.01, then hardening
  go(-0.03);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, -1, 0, 1, 0, -1, -2, 0, 2}));
  // Hardening only ever raises the yield stresses: U above sig1 and L below -sig1.
  EXPECT_GT(p.h[1], 0.0);
  EXPECT_LT(p.h[2], -400.0);
}

} // namespace
} // namespace tamos
