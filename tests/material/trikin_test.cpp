// Trilinear law with a moving elastic range (type 19).
#include <gtest/gtest.h>

#include <vector>

#include "material/material.hpp"
#include "material/matpoint.hpp"

namespace tamos {
namespace {

using namespace matpoint;

// (0.001, 200) (0.011, 300) (0.111, 400): E = 200000, E2 = 10000, E3 = 1000, D = 200.
Row tri() {
  return Row{{10, 0.001}, {11, 200.0}, {12, 0.011}, {13, 300.0}, {14, 0.111}, {15, 400.0}};
}

Trial step(const Point &p, double deps, const Row &row = tri()) {
  return trialOf(trikin(row.span(), state(p), deps));
}

struct Case {
  const char *what;
  Point from;
  double deps;
  double sig;
  std::int32_t state;
  Hist h; // U1, U2, L1, L2
};

TEST(Trikin, BranchesFromHandValues) {
  const Hist virgin{200.0, 300.0, -200.0, -300.0};
  const Case cases[] = {
      {"virgin elastic", {}, 0.0005, 100.0, 0, virgin},
      // 0.001 elastic to 200, then 0.001 at E2.
      {"virgin to the second branch", {}, 0.002, 210.0, -1, virgin},
      // 0.001 elastic, 0.01 at E2 to 300, the rest 0.009 at E3.
      {"virgin to the third branch", {}, 0.02, 309.0, -2, virgin},
      {"virgin to the negative third branch", {}, -0.02, -309.0, 2, virgin},
      {"second branch on", {250.0, 0.0, -1, virgin}, 0.001, 260.0, -1, virgin},
      // 250 + E2 x 0.01 = 350 passes U2 = 300 half way: the other 0.005 at E3.
      {"second branch into the third", {250.0, 0.0, -1, virgin}, 0.01, 305.0, -2, virgin},
      // Unloading from the second branch moves the range to [s - 2 sig1, s].
      {"unloading from the second branch",
       {250.0, 0.0, -1, virgin},
       -0.001,
       50.0,
       0,
       {250.0, 300.0, -150.0, -300.0}},
      // A reversing step is elastic only to the far edge of the moved range: from 250 the
      // step -0.003 reaches t = -350, 200 below L1 = -150, and yields there for 0.001.
      {"reversal from the second branch past L1",
       {250.0, 0.0, -1, virgin},
       -0.003,
       -160.0,
       1,
       {250.0, 300.0, -150.0, -300.0}},
      // From the third branch the range is [309 - 400, 309]: t = -291 lies 200 below it.
      {"reversal from the third branch past L1",
       {309.0, 0.0, -2, virgin},
       -0.003,
       -101.0,
       1,
       {200.0, 309.0, -91.0, -291.0}},
      // From -320 the range is [-320, 80]: t = 280 lies 200 above it, 0.001 of the step at E2.
      {"reversal from the negative third branch past U1",
       {-320.0, 0.0, 2, virgin},
       0.003,
       90.0,
       -1,
       {80.0, 280.0, -200.0, -320.0}},
      {"reloading yields again at the unloading point",
       {50.0, 0.0, 0, {250.0, 300.0, -150.0, -300.0}},
       0.0015,
       255.0,
       -1,
       {250.0, 300.0, -150.0, -300.0}},
      {"unloading from the negative second branch",
       {-250.0, 0.0, 1, virgin},
       0.001,
       -50.0,
       0,
       {150.0, 300.0, -250.0, -300.0}},
      {"negative second branch into the third", {-250.0, 0.0, 1, virgin}, -0.01, -305.0, 2, virgin},
      {"third branch on", {309.0, 0.0, -2, virgin}, 0.01, 319.0, -2, virgin},
      {"negative third branch on", {-309.0, 0.0, 2, virgin}, -0.01, -319.0, 2, virgin},
      // Unloading from the positive third branch remembers U2 = s; the lower levels follow at
      // 2 sig1 and 2 sig2 below it; U1 stays.
      {"unloading from the third branch",
       {309.0, 0.0, -2, virgin},
       -0.001,
       109.0,
       -20,
       {200.0, 309.0, -91.0, -291.0}},
      // Reloading skips the second branch: elastic to 309, then E3.
      {"reloading onto the third branch",
       {109.0, 0.0, -20, {200.0, 309.0, -91.0, -291.0}},
       0.0015,
       309.5,
       -2,
       {200.0, 309.0, -91.0, -291.0}},
      {"elastic in the remembered range",
       {109.0, 0.0, -20, {200.0, 309.0, -91.0, -291.0}},
       -0.0005,
       9.0,
       -20,
       {200.0, 309.0, -91.0, -291.0}},
      // Down from 109: elastic to L1 = -91 (0.001), E2 for 0.001.
      {"negative yield after the third branch",
       {109.0, 0.0, -20, {200.0, 309.0, -91.0, -291.0}},
       -0.002,
       -101.0,
       1,
       {200.0, 309.0, -91.0, -291.0}},
      // Elastic 0.001 to -91, E2 for 0.02 to -291 = s - 2 sig2, then E3 for the rest 0.029.
      {"to the negative third branch at s - 2 sig2",
       {109.0, 0.0, -20, {200.0, 309.0, -91.0, -291.0}},
       -0.05,
       -320.0,
       2,
       {200.0, 309.0, -91.0, -291.0}},
      {"unloading from the negative third branch",
       {-320.0, 0.0, 2, virgin},
       0.001,
       -120.0,
       20,
       {80.0, 280.0, -200.0, -320.0}},
      {"back onto the negative third branch",
       {-120.0, 0.0, 20, {80.0, 280.0, -200.0, -320.0}},
       -0.0015,
       -320.5,
       2,
       {80.0, 280.0, -200.0, -320.0}},
      {"positive yield from state 20",
       {-120.0, 0.0, 20, {80.0, 280.0, -200.0, -320.0}},
       0.0015,
       85.0,
       -1,
       {80.0, 280.0, -200.0, -320.0}},
      {"elastic in state 20",
       {-120.0, 0.0, 20, {80.0, 280.0, -200.0, -320.0}},
       0.0005,
       -20.0,
       20,
       {80.0, 280.0, -200.0, -320.0}},
      // An unknown state: the elastic trial, the state kept.
      {"unknown state", {10.0, 0.0, 5, virgin}, 0.001, 210.0, 5, virgin},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Trial t = step(c.from, c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9);
    EXPECT_EQ(t.state, c.state);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(t.h[k], c.h[k], 1e-9) << "word " << k + 1;
  }
}

TEST(Trikin, TinyIncrementCopiesTheCommittedState) {
  const Point p{123.0, 0.0, -20, {0.0, 5.0, 0.0, 0.0}};
  const Trial t = step(p, 1e-21);
  EXPECT_EQ(t.sig, 123.0);
  EXPECT_EQ(t.state, -20);
  EXPECT_EQ(t.h, (Hist{0.0, 5.0, 0.0, 0.0}));
}

TEST(Trikin, Tangents) {
  struct T {
    std::int32_t state;
    double et;
  };
  const T cases[] = {{0, 200000.0}, {-1, 10000.0},   {1, 10000.0},   {-2, 1000.0},
                     {2, 1000.0},   {-20, 200000.0}, {20, 200000.0}, {7, 200000.0}};
  for (const T &c : cases) {
    double et = kUnset;
    trikint(et, tri().span(), trialState(c.state));
    EXPECT_NEAR(et, c.et, 1e-9) << "state " << c.state;
  }
  // A third branch flatter than 0.001 E takes that floor.
  Row flat = tri();
  flat(15) = 305.0; // E3 = 50 < 200
  double et = kUnset;
  trikint(et, flat.span(), trialState(-2));
  EXPECT_EQ(et, 200.0);
}

TEST(Trikin, CyclicPathVisitsEveryState) {
  Point p;
  std::vector<std::int32_t> seen;
  auto go = [&](double target) {
    const double d = (target - p.eps) / 40.0;
    for (int i = 0; i < 40; ++i) {
      const Trial t = step(p, d);
      p.sig = t.sig;
      p.state = t.state;
      p.h = t.h;
      p.eps += d;
      if (seen.empty() || seen.back() != p.state) seen.push_back(p.state);
      // Elastic states keep the stress inside their range: [L1, U1] in state 0, [L1, U2] in
      // -20, [L2, U1] in 20; the second branches lie between the two levels of their side.
      const double u1 = p.h[0], u2 = p.h[1], l1 = p.h[2], l2 = p.h[3], s = p.sig, tol = 1e-9;
      switch (p.state) {
      case 0:
        EXPECT_TRUE(l1 - tol <= s && s <= u1 + tol);
        break;
      case -20:
        EXPECT_TRUE(l1 - tol <= s && s <= u2 + tol);
        break;
      case 20:
        EXPECT_TRUE(l2 - tol <= s && s <= u1 + tol);
        break;
      case -1:
        EXPECT_TRUE(u1 - tol <= s && s <= u2 + tol);
        break;
      case 1:
        EXPECT_TRUE(l2 - tol <= s && s <= l1 + tol);
        break;
      default:
        break;
      }
    }
  };
  go(0.005); // second branch
  go(0.0);   // unloading, then the negative second branch
  go(0.03);  // second and third branches
  go(-0.04); // -20, then the negative branches
  go(0.038); // 20 (a step of 390 inside the range 400 wide), then the positive ones
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, -1, 0, 1, 0, -1, -2, -20, 1, 2, 20, -1, -2}));
}

} // namespace
} // namespace tamos
