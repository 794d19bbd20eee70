// Sliding supports: the laws of types 30, 31 and 32 branch by branch against hand values, their
// stops, and the stiffness and force drivers with the initial state.
//
// The constants are binary fractions, so that every force and position of the hand calculations
// is exact in floating point and compared with ==.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "material/material.hpp"
#include "stopkit.hpp"

namespace tamos {
namespace {

using test::screenOfStop;

// The state words one call of a law reads and writes.
struct State {
  std::int32_t s = 0, a = -1, b = -1;
  double f = 0, k = 0;
  double w = 0; // the law's force word: fs of type 31, fm of type 32
};

std::string describe(const State &x) {
  return "s=" + std::to_string(x.s) + " A=" + std::to_string(x.a) + " B=" + std::to_string(x.b) +
         " F=" + std::to_string(x.f) + " K=" + std::to_string(x.k) + " w=" + std::to_string(x.w);
}

void expectState(const State &got, const State &want, const std::string &what) {
  EXPECT_EQ(got.s, want.s) << what << ": " << describe(got);
  EXPECT_EQ(got.a, want.a) << what << ": " << describe(got);
  EXPECT_EQ(got.b, want.b) << what << ": " << describe(got);
  EXPECT_EQ(got.f, want.f) << what << ": " << describe(got);
  EXPECT_EQ(got.k, want.k) << what << ": " << describe(got);
  EXPECT_EQ(got.w, want.w) << what << ": " << describe(got);
}

// ---- type 31: k1 = 64, k0 = 32, Fb = 8, Fy = 2

constexpr double k1 = 64, k0 = 32, fb = 8, fy = 2;

State fsup(State x, double du) {
  double f = 0;
  fsupport(1, x.s, x.k, k1, k0, fb, fy, du, f, x.f, x.w, x.a, x.b);
  x.f = f;
  return x;
}

TEST(Fsupport, BranchesAgainstHandValues) {
  struct Case {
    const char *what;
    State from;
    double du;
    State to;
  };
  const Case cases[] = {
      {"fixing holds", {2, -1, -1, 0, k1, 0}, 0.0625, {2, -1, -1, 4, k1, 0}},
      {"fixing holds at exactly Fb", {2, -1, -1, 0, k1, 0}, 0.125, {2, -1, -1, 8, k1, 0}},
      {"fixing holds at exactly -Fb", {2, -1, -1, 0, k1, 0}, -0.125, {2, -1, -1, -8, k1, 0}},
      // 16 > 8: 1/8 of the step reaches Fb, the other 1/8 decays by 8 and stops at Fy.
      {"break, decay to Fy, slide", {2, -1, -1, 0, k1, 0}, 0.25, {1, 0, -1, 2, 0, 0}},
      {"break, decay part way", {2, -1, -1, 0, k1, 0}, 0.15625, {3, 0, -1, 6, 0, 0}},
      {"negative break", {2, -1, -1, 0, k1, 0}, -0.15625, {-3, -1, 0, -6, 0, 0}},
      {"negative break to -Fy", {2, -1, -1, 0, k1, 0}, -0.25, {-1, -1, 0, -2, 0, 0}},
      // After the positive break.
      {"decay continues", {3, 0, -1, 6, 0, 0}, 0.03125, {3, 0, -1, 4, 0, 0}},
      {"unload from the decay", {3, 0, -1, 6, 0, 0}, -0.03125, {5, 0, -1, 4, k1, 6}},
      {"unload into stick", {3, 0, -1, 6, 0, 0}, -0.09375, {0, 0, -1, 1, k0, 6}},
      {"reload back onto the decay", {5, 0, -1, 4, k1, 6}, 0.0625, {3, 0, -1, 4, 0, 6}},
      {"unloading stays elastic", {5, 0, -1, 4, k1, 6}, -0.015625, {5, 0, -1, 3, k1, 6}},
      {"unloading into stick", {5, 0, -1, 4, k1, 6}, -0.0625, {0, 0, -1, 1, k0, 6}},
      {"stick", {0, 0, -1, 1, k0, 6}, -0.03125, {0, 0, -1, 0, k0, 6}},
      {"stick at exactly Fy", {0, 0, -1, 1, k0, 6}, 0.03125, {0, 0, -1, 2, k0, 6}},
      {"stick at exactly -Fy", {0, 0, -1, 1, k0, 6}, -0.09375, {0, 0, -1, -2, k0, 6}},
      {"stick to sliding", {0, 0, -1, 1, k0, 6}, 0.0625, {1, 0, -1, 2, 0, 6}},
      {"stick to negative sliding", {0, 0, -1, 1, k0, 6}, -0.125, {-1, 0, -1, -2, 0, 6}},
      {"sliding", {1, 0, -1, 2, 0, 6}, 10, {1, 0, -1, 2, 0, 6}},
      {"sliding reverses into stick", {1, 0, -1, 2, 0, 6}, -0.0625, {0, 0, -1, 0, k0, 6}},
      {"sliding reverses through stick", {1, 0, -1, 2, 0, 6}, -0.25, {-1, 0, -1, -2, 0, 6}},
      // After the negative break, mirrored.
      {"negative decay continues", {-3, -1, 0, -6, 0, 0}, -0.03125, {-3, -1, 0, -4, 0, 0}},
      {"negative decay to -Fy", {-3, -1, 0, -6, 0, 0}, -0.125, {-1, -1, 0, -2, 0, 0}},
      {"unload from the negative decay", {-3, -1, 0, -6, 0, 0}, 0.03125, {-5, -1, 0, -4, k1, -6}},
      {"unload into stick, negative", {-3, -1, 0, -6, 0, 0}, 0.09375, {0, -1, 0, -1, k0, -6}},
      {"reload onto the negative decay", {-5, -1, 0, -4, k1, -6}, -0.0625, {-3, -1, 0, -4, 0, -6}},
      {"negative unloading at exactly -Fy",
       {-5, -1, 0, -4, k1, -6},
       0.03125,
       {-5, -1, 0, -2, k1, -6}},
      {"negative unloading into stick", {-5, -1, 0, -4, k1, -6}, 0.0625, {0, -1, 0, -1, k0, -6}},
      {"stick after the negative break", {0, -1, 0, -1, k0, -6}, 0.125, {1, -1, 0, 2, 0, -6}},
  };
  for (const Case &c : cases) expectState(fsup(c.from, c.du), c.to, c.what);
}

// After a break the rest of the increment runs on: a fine and a coarse path to the same end give
// the same force.
TEST(Fsupport, BreakIsIndependentOfTheStepSize) {
  State one = fsup({2, -1, -1, 0, k1, 0}, 0.15625);
  State many{2, -1, -1, 0, k1, 0};
  for (int i = 0; i < 5; ++i) many = fsup(many, 0.03125);
  EXPECT_EQ(one.f, 6.0);
  expectState(many, one, "five steps");
}

TEST(FsupportDeathTest, InconsistentStatesStop) {
  struct Case {
    State from;
    const char *screen;
  };
  const Case cases[] = {
      {{0, 0, -1, 1, 5, 0}, "error at fsupport 2-0\n"},
      {{0, -1, 0, 1, 5, 0}, "error at fsupport 3-1\n"},
      {{1, 0, 0, 1, 0, 0}, "error at fsupport unbilivable case\n"},
      {{-3, 0, -1, 6, 0, 0},
       "           1          -3           0          -1   6.0000000000000000        "
       "0.0000000000000000     \n"
       "error not return fsupport\n"},
      {{2, -1, 0, 0, 0, 0},
       "           1           2          -1           0   0.0000000000000000        "
       "0.0000000000000000     \n"
       "error not return fsupport\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(screenOfStop([&] { fsup(c.from, 0.01); }), c.screen) << c.from.s;
}

// ---- type 30: k1 = 64, k2 = 32, k3 = 128, Fy = 4, gap edge dA = 1/4, negative stopper dB = -1/2

struct Gap {
  std::int32_t s = 0, a = -1, b = -1;
  double f = 0, k = 0, u = 0, dA = 0.25, fm = 0, uR = 0;
};

Gap step30(Gap x, double du, double kk2 = 32, double kk3 = 128) {
  double f = 0;
  usrmdlt(1, x.s, x.k, 64, kk2, kk3, du, x.u, x.dA, -0.5, x.f, 4, f, x.fm, x.uR, x.a, x.b);
  x.f = f;
  x.u += du;
  return x;
}

void expectGap(const Gap &got, const Gap &want, const std::string &what) {
  EXPECT_EQ(got.s, want.s) << what;
  EXPECT_EQ(got.a, want.a) << what;
  EXPECT_EQ(got.b, want.b) << what;
  EXPECT_EQ(got.f, want.f) << what;
  EXPECT_EQ(got.k, want.k) << what;
  EXPECT_EQ(got.dA, want.dA) << what;
  EXPECT_EQ(got.fm, want.fm) << what;
  EXPECT_EQ(got.uR, want.uR) << what;
}

TEST(Usrmdlt, BranchesAgainstHandValues) {
  struct Case {
    const char *what;
    Gap from;
    double du;
    Gap to; // its u is not compared (the driver accumulates it)
  };
  const Case cases[] = {
      {"gap stays open", {}, 0.125, {}},
      {"contact, force at exactly Fy", {}, 0.3125, {3, 0, -1, 4, 64, 0, 0.25, 0, 0}},
      {"contact and yield", {}, 0.375, {1, 0, -1, 4, 0, 0, 0.25, 0, 0}},
      {"contact unloads", {3, 0, -1, 4, 64, 0.3125}, -0.03125, {3, 0, -1, 2, 64, 0, 0.25}},
      // The force returns to zero at u = 0.25, where contact was made.
      {"lift-off at the edge", {3, 0, -1, 4, 64, 0.3125}, -0.125, {0, -1, -1, 0, 0, 0, 0.25}},
      {"yielding goes on", {1, 0, -1, 4, 0, 0.375}, 0.125, {1, 0, -1, 4, 0, 0, 0.25}},
      {"unload from yield", {1, 0, -1, 4, 0, 0.375}, -0.03125, {3, 0, -1, 2, 64, 0, 0.25}},
      // Lift-off 1/16 below the yield point: the permanent set moves the edge to 0.3125.
      {"lift-off after yield", {1, 0, -1, 4, 0, 0.375}, -0.125, {0, -1, -1, 0, 0, 0, 0.3125}},
      {"negative contact", {}, -0.625, {-1, -1, 0, -4, 32, 0, 0.25}},
      {"negative loading", {-1, -1, 0, -4, 32, -0.625}, -0.125, {-1, -1, 0, -8, 32, 0, 0.25}},
      {"negative unloading",
       {-1, -1, 0, -4, 32, -0.625},
       0.015625,
       {-4, -1, 0, -2, 128, 0, 0.25, -4}},
      // Past the reversal force: back on the loading branch, -4 + 32 (-1/32 + 1/64).
      {"reloading past the reversal",
       {-4, -1, 0, -2, 128, -0.609375, 0.25, -4},
       -0.03125,
       {-1, -1, 0, -4.5, 32, 0, 0.25, -4}},
      // Zero force after 1/64: the side opens at uR = -0.59375.
      {"negative lift-off",
       {-4, -1, 0, -2, 128, -0.609375, 0.25, -4},
       0.0625,
       {-5, -1, 0, 0, 0, 0, 0.25, -4, -0.59375}},
      {"open side",
       {-5, -1, 0, 0, 0, -0.546875, 0.25, -4, -0.59375},
       0.03125,
       {-5, -1, 0, 0, 0, 0, 0.25, -4, -0.59375}},
      {"contact again where it was lost",
       {-5, -1, 0, 0, 0, -0.546875, 0.25, -4, -0.59375},
       -0.0625,
       {-4, -1, 0, -2, 128, 0, 0.25, -4, -0.59375}},
      {"back in the gap",
       {-5, -1, 0, 0, 0, -0.546875, 0.25, -4, -0.59375},
       0.5,
       {0, -1, -1, 0, 0, 0, 0.25, -4, -0.59375}},
      // One call from the open negative side through the gap into positive contact.
      {"across the whole gap",
       {-5, -1, 0, 0, 0, -0.546875, 0.25, -4, -0.59375},
       0.84375,
       {3, 0, -1, 3, 64, 0, 0.25, -4, -0.59375}},
  };
  for (const Case &c : cases) expectGap(step30(c.from, c.du), c.to, c.what);
}

// Contact made and lost along the elastic branch leaves the edge where it was, in any steps.
TEST(Usrmdlt, ElasticContactLosesContactAtTheEdgeWhateverTheStepSize) {
  for (int n : {1, 3, 7, 10}) {
    Gap x;
    for (int i = 0; i < n; ++i) x = step30(x, 0.3 / n);
    EXPECT_EQ(x.s, 3) << n;
    for (int i = 0; i < n; ++i) x = step30(x, -0.4 / n);
    EXPECT_EQ(x.s, 0) << n;
    EXPECT_EQ(x.f, 0.0) << n;
    EXPECT_NEAR(x.dA, 0.25, 1e-15) << n;
  }
}

// A position less than 1e-5 beyond the edge counts as on the edge; 2^-16 beyond does not.
TEST(Usrmdlt, PositionWithinTheToleranceOfTheEdgeIsOnTheEdge) {
  Gap x;
  x.u = 0.25 + 0x1p-18;
  EXPECT_EQ(step30(x, 0.03125).f, 2.0);
  x.u = 0.25 + 0x1p-16;
  EXPECT_EQ(step30(x, 0.03125).f, 2.0 + 0x1p-10);
}

TEST(UsrmdltDeathTest, InconsistentStatesStop) {
  struct Case {
    Gap from;
    double du;
    const char *screen;
  };
  const Case cases[] = {
      {{0, 0, -1},
       0.01,
       "           1           0           0          -1\nerror at tscon2-iy=1\n"},
      {{0, -1, 0},
       0.01,
       "           1           0          -1           0\nerror at tscon2-iy=2\n"},
      {{-4, -1, 0, -2, 64, -0.6},
       0.01,
       "           1          -4 -0.59999999999999998        1.0000000000000000E-002   "
       "64.000000000000000        0.0000000000000000     \nerror at usrmdlt -4-01\n"},
      {{-4, -1, 0, -2, 128, -0.25},
       0.01,
       "           1          -4 -0.25000000000000000        1.0000000000000000E-002   "
       "128.00000000000000        0.0000000000000000     \nerror at usrmdlt -4-02\n"},
      {{-4, -1, 0, 1, 128, -0.6},
       0.01,
       "           1          -4 -0.59999999999999998        1.0000000000000000E-002   "
       "128.00000000000000        0.0000000000000000     \nerror at usrmdlt -4-03\n"},
      {{7, -1, -1, 1.5, 2},
       0.25,
       "           1           7   2.0000000000000000        1.5000000000000000        "
       "0.0000000000000000       0.25000000000000000     \nerror not return usrmdlt\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(screenOfStop([&] { step30(c.from, c.du); }), c.screen) << c.from.s;
}

// With k3 below k2 the unloading negative stopper passes dB before its force is back to zero:
// from -16 at u = -0.625 (k2 = 128) the force returns to zero at -0.125 with k3 = 32.
TEST(UsrmdltDeathTest, SoftUnloadingPastTheNegativeStopperStops) {
  const Gap from{-1, -1, 0, -16, 128, -0.625};
  const std::string pastStopper =
      "iy\x82\xAA"
      "-5\x82\xC8\x82\xCC\x82\xC9\x91\x8A\x91\xCE\x95\xCF\x88\xCA\x82\xAA"
      "0\x82\xE6\x82\xE8\x91\xE5\x82\xAB\x82\xAD\x82\xC8\x82\xC1\x82\xC4\x82\xA2\x82\xE9\n";
  EXPECT_EQ(screenOfStop([&] { step30(from, 0.75, 128, 32); }),
            "           1          -5 -0.12500000000000000       0.25000000000000000        "
            "0.0000000000000000        0.0000000000000000     \n" +
                pastStopper);
}

// ---- type 32: k0 = 64, kS = 16, Fy = 2, Fu = 6, Fr = 1, stoppers at +-1/2

struct Slider {
  std::int32_t s = 0, a = -1, b = -1;
  double f = 0, k = 64, u = 0, fm = 0;
};

Slider step32(Slider x, double du, double k0 = 64, double ks = 16, double fy = 2, double fu = 6,
              double dp = 0.5, double dm = -0.5) {
  double f = 0;
  msupport(1, x.s, x.k, k0, ks, ks, fy, fu, 1, du, x.u, f, x.f, x.fm, dp, dm, x.a, x.b);
  x.f = f;
  x.u += du;
  return x;
}

void expectSlider(const Slider &got, const Slider &want, const std::string &what) {
  EXPECT_EQ(got.s, want.s) << what;
  EXPECT_EQ(got.a, want.a) << what;
  EXPECT_EQ(got.b, want.b) << what;
  EXPECT_EQ(got.f, want.f) << what;
  EXPECT_EQ(got.k, want.k) << what;
  EXPECT_EQ(got.fm, want.fm) << what;
}

TEST(Msupport, BranchesAgainstHandValues) {
  struct Case {
    const char *what;
    Slider from;
    double du;
    Slider to; // its u is not compared
  };
  const Case cases[] = {
      // Stage 1: both stoppers intact.
      {"stick", {}, 0.015625, {0, -1, -1, 1, 64}},
      {"stick to sliding", {}, 0.25, {1, -1, -1, 2, 0}},
      {"sliding", {1, -1, -1, 2, 0, 0.25}, 0.125, {1, -1, -1, 2, 0}},
      {"sliding up to exactly dP", {1, -1, -1, 2, 0, 0.25}, 0.25, {1, -1, -1, 2, 0}},
      {"sliding down to exactly dM", {-1, -1, -1, -2, 0, -0.25}, -0.25, {-1, -1, -1, -2, 0}},
      {"onto the positive stopper", {1, -1, -1, 2, 0, 0.25}, 0.375, {3, -1, -1, 4, 16}},
      {"onto the negative stopper", {-1, -1, -1, -2, 0, -0.25}, -0.375, {-3, -1, -1, -4, 16}},
      {"stopper at exactly Fu holds", {3, -1, -1, 4, 16, 0.625}, 0.125, {3, -1, -1, 6, 16}},
      // 4 + 3 > 6: 1/8 reaches Fu, the other 1/16 decays by 1; the tangent stays -kS.
      {"positive stopper breaks", {3, -1, -1, 4, 16, 0.625}, 0.1875, {4, 0, -1, 5, -16}},
      // After the break the decay reaches Fr within the step and the slider slides at Fr.
      {"break, decay and slide at Fr", {3, -1, -1, 4, 16, 0.625}, 0.5, {1, 0, -1, 1, 0}},
      {"unload from the stopper into sliding",
       {3, -1, -1, 4, 16, 0.625},
       -0.25,
       {-1, -1, -1, -2, 0}},
      {"negative stopper breaks", {-3, -1, -1, -4, 16, -0.625}, -0.1875, {-4, -1, 0, -5, 0}},
      // Stage 2: the positive stopper broken.
      {"decay goes on", {4, 0, -1, 5, -16, 0.6875}, 0.0625, {4, 0, -1, 4, -16}},
      {"unload from the decay", {4, 0, -1, 5, -16, 0.6875}, -0.125, {5, 0, -1, 3, 16, 0.6875, 5}},
      {"reload back onto the decay",
       {5, 0, -1, 3, 16, 0.5625, 5},
       0.25,
       {4, 0, -1, 3, 0, 0.5625, 5}},
      {"unload through stick into sliding",
       {5, 0, -1, 3, 16, 1.0, 5},
       -0.25,
       {-1, 0, -1, -2, 0, 1.0, 5}},
      {"sliding at Fr", {1, 0, -1, 1, 0, 0.9}, 5.0, {1, 0, -1, 1, 0}},
      {"stick limit is Fr", {0, 0, -1, 0, 64, 0.9}, 0.03125, {1, 0, -1, 1, 0}},
      {"p at exactly dM touches the stopper",
       {-1, 0, -1, -2, 0, -0.25},
       -0.25,
       {-3, 0, -1, -2, 16}},
      {"negative stopper breaks in stage 2", {-3, 0, -1, -4, 16, -0.625}, -0.25, {-4, 0, 0, -4, 0}},
      // Stage 3: the negative stopper broken.
      {"positive contact in stage 3", {1, -1, 0, 2, 0, 0.25}, 0.375, {3, -1, 0, 4, 16}},
      {"positive stopper breaks in stage 3", {3, -1, 0, 4, 16, 0.625}, 0.1875, {4, 0, 0, 5, 0}},
      {"negative decay goes on", {-4, -1, 0, -5, 0, -0.7}, -0.0625, {-4, -1, 0, -4, 0}},
      {"unload from the negative decay",
       {-4, -1, 0, -5, 0, -0.7},
       0.125,
       {-5, -1, 0, -3, 16, 0, -5}},
      {"negative decay to -Fr", {-4, -1, 0, -5, 0, -0.7}, -0.5, {-1, -1, 0, -1, 0}},
      {"negative sliding at Fr", {-1, -1, 0, -1, 0, -0.9}, -5.0, {-1, -1, 0, -1, 0}},
      {"reload past the reversal force",
       {-5, -1, 0, -3, 16, -0.6, -5},
       -0.25,
       {-4, -1, 0, -3, 0, 0, -5}},
      {"negative unloading to exactly -Fr",
       {-5, -1, 0, -3, 16, -0.6, -5},
       0.125,
       {-5, -1, 0, -1, 16, 0, -5}},
      // Stage 4: both broken.
      {"decay in stage 4", {4, 0, 0, 5, 0, 0.7}, 0.0625, {4, 0, 0, 4, 0}},
      // -4 + 3 reaches -Fr after 3/16, then stick from -1 over the last 1/64.
      {"negative unloading reaches -Fr and sticks",
       {-4, 0, 0, -4, 0, -0.8},
       0.203125,
       {0, 0, 0, 0, 64}},
      {"slides far without a stopper", {1, 0, 0, 1, 0, 100}, 50, {1, 0, 0, 1, 0}},
      {"slides far the other way", {-1, 0, 0, -1, 0, -100}, -500, {-1, 0, 0, -1, 0}},
  };
  for (const Case &c : cases) expectSlider(step32(c.from, c.du), c.to, c.what);
}

// A slider meets its stopper at the same deformation in one step or in several: its position at
// the end of the step decides. From 0 to 3/4: stick up to 1/32, sliding, the stopper from 1/2 on:
// 2 + 16 x 1/4 = 6.
TEST(Msupport, StopperContactIsIndependentOfTheStepSize) {
  for (int n : {1, 2, 3, 6}) {
    Slider x;
    for (int i = 0; i < n; ++i) x = step32(x, 0.75 / n);
    EXPECT_EQ(x.s, 3) << n;
    EXPECT_EQ(x.f, 6.0) << n;
  }
}

// A small reversal out of contact with the negative stopper: the force unloads to -Fy, sticks
// and slides at +Fy from about the stopper position on. With kS = 128, k0 = 1024, Fy = 8 and the
// contact force -32 at u = -1.1875, the step +1/4 unloads over 3/16, sticks over 1/64 and
// slides; the slider ends at -0.9375, between the stoppers.
TEST(Msupport, SmallReversalOutOfStopperContactSlides) {
  const Slider from{-3, -1, -1, -32, 128, -1.1875};
  const Slider x = step32(from, 0.25, 1024, 128, 8, 48, 1, -1);
  expectSlider(x, {1, -1, -1, 8, 0}, "reversal");
}

TEST(MsupportDeathTest, InconsistentStatesStop) {
  struct Case {
    Slider from;
    double du;
    const char *screen;
  };
  const Case cases[] = {
      {{-1, -1, -1, -2, 0, 2.0}, -0.125, "error at msupport 1-1\n"},
      {{1, -1, -1, 2, 0, -2.0}, 0.125, "error at msupport 1-2\n"},
      {{1, 0, -1, 1, 0, -2.0}, 0.125, "error at msupport 2-3\n"},
      {{-1, -1, 0, -1, 0, 2.0}, -0.125, "error at msupport 3-3\n"},
      {{4, -1, -1, 5, 0},
       0.0625,
       "           1           4          -1          -1\nerror at msupport 2-1\n"},
      {{3, 0, -1, 4, 16},
       0.0625,
       "           1           3   4.0000000000000000        0.0000000000000000     \n"
       "error not return msupport\n"},
      {{-5, 0, -1, -3, 16},
       0.0625,
       "           1          -5  -3.0000000000000000        0.0000000000000000     \n"
       "error not return msupport\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(screenOfStop([&] { step32(c.from, c.du); }), c.screen) << c.from.s;
}

// ---- drivers and initial state

struct Row {
  std::array<std::int32_t, 8> ip{};
  std::array<double, 24> rp{};
  std::array<std::int32_t, 3> insta{};
  std::array<double, 5> nshis{};
  std::array<double, 12> elfor{};
  double f0 = 0, u0 = 0;

  Row(std::int32_t type, std::int32_t n, std::initializer_list<double> words) {
    ip[0] = n;
    ip[4] = type;
    int k = 0;
    for (double w : words) rp[static_cast<size_t>(k++)] = w;
    hsupini(Span<double>(nshis), Span<std::int32_t>(insta), Span<const std::int32_t>(ip),
            Span<const double>(rp));
  }
  double nsst1 = 0;
  SpringRow row() {
    return SpringRow{nsst1, u0, f0, Span<double>(nshis), Span<std::int32_t>(insta)};
  }
  double k(double du) {
    double kk = -1;
    hsupk(kk, du, Span<const std::int32_t>(ip), Span<const double>(rp), row().load());
    return kk;
  }
  // A force pass as the element loop makes it: the support keeps no word in a pass without
  // commit; a commit keeps the whole trial state and the forces.
  std::array<double, 12> force(double du, std::int32_t commit) {
    std::array<double, 12> f;
    f.fill(99);
    const SpringState c = row().load();
    SpringState t = c;
    hsupf(Span<double>(f), ip[0], du, Span<const std::int32_t>(ip), Span<const double>(rp), c, t);
    row().store(t, commit > 0 ? SpringWords::all : SpringWord::Support::kEveryPass);
    if (commit > 0) elfor = f;
    return f;
  }
};

TEST(Hsup, InitialStateByType) {
  const Row t30(30, 1, {1, 2, 3, 4, 5, 6, 7, -8});
  EXPECT_EQ(t30.insta, (std::array<std::int32_t, 3>{0, -1, -1}));
  EXPECT_EQ(t30.nshis, (std::array<double, 5>{1, 7, 0, 0, 0}));
  const Row t31(31, 1, {1, 2, 3, 4, 5, 6, 7, -8});
  EXPECT_EQ(t31.insta, (std::array<std::int32_t, 3>{2, -1, -1}));
  EXPECT_EQ(t31.nshis, (std::array<double, 5>{1, 0, 0, 0, 1}));
  const Row t32(32, 1, {1, 2, 3, 4, 5, 6, 7, -8});
  EXPECT_EQ(t32.insta, (std::array<std::int32_t, 3>{0, -1, -1}));
  EXPECT_EQ(t32.nshis, (std::array<double, 5>{1, 0, 0, 0, 1}));
  const Row other(33, 1, {1, 2});
  EXPECT_EQ(other.insta, (std::array<std::int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(other.nshis, (std::array<double, 5>{0, 0, 0, 0, 0}));
}

// Type 31 (k1 = 64, k0 = 32, Fb = 8, Fy = 2) through the drivers: the tangent of the trial state,
// the force in direction n, and a commit that makes the trial state the committed one.
TEST(Hsup, DriversCommitOnlyWithTheFlag) {
  Row r(31, 6, {64, 0, 32, 8, 2});
  EXPECT_EQ(r.k(0.0625), 64.0);
  EXPECT_EQ(r.k(0.25), 0.0); // the trial state slides
  const Row before = r;
  std::array<double, 12> f = r.force(0.15625, 0);
  std::array<double, 12> want{};
  want[5] = -6;
  want[11] = 6;
  EXPECT_EQ(f, want);
  EXPECT_EQ(r.insta, before.insta);
  EXPECT_EQ(r.nshis, before.nshis);
  EXPECT_EQ(r.elfor, before.elfor);
  EXPECT_EQ(r.f0, 0.0);
  EXPECT_EQ(r.u0, 0.0);

  r.nshis[1] = r.nshis[2] = 55; // words 2 and 3 are not the law's: they stay
  f = r.force(0.15625, 1);
  EXPECT_EQ(f, want);
  EXPECT_EQ(r.elfor, want);
  EXPECT_EQ(r.insta, (std::array<std::int32_t, 3>{3, 0, -1}));
  EXPECT_EQ(r.nshis, (std::array<double, 5>{1, 55, 55, 0, 0}));
  EXPECT_EQ(r.f0, 6.0);
  EXPECT_EQ(r.u0, 0.15625);
  // From the committed decay state: unloading, with its own tangent.
  EXPECT_EQ(r.k(-0.03125), 64.0);
  r.force(-0.03125, 1);
  EXPECT_EQ(r.f0, 4.0);
  EXPECT_EQ(r.u0, 0.125);
  EXPECT_EQ(r.nshis, (std::array<double, 5>{1, 55, 55, 6, 64}));
}

// Type 30 commits nshis words 2 to 5 (edge, lift-off position, reversal force, tangent).
TEST(Hsup, GapSupportCommitsItsFourWords) {
  Row r(30, 2, {64, 32, 128, 0, 0, 4, 0.25, -0.5});
  EXPECT_EQ(r.k(0.125), 0.0);
  EXPECT_EQ(r.k(0.3125), 64.0);
  r.force(-0.625, 1);
  r.force(0.015625, 1);
  EXPECT_EQ(r.insta, (std::array<std::int32_t, 3>{-4, -1, 0}));
  EXPECT_EQ(r.nshis, (std::array<double, 5>{1, 0.25, 0, -4, 128}));
  EXPECT_EQ(r.f0, -2.0);
  EXPECT_EQ(r.u0, -0.609375);
  const std::array<double, 12> f = r.force(0.0625, 1);
  EXPECT_EQ(f[1], 0.0);
  EXPECT_EQ(f[7], 0.0);
  EXPECT_EQ(r.nshis, (std::array<double, 5>{1, 0.25, -0.59375, -4, 0}));
  EXPECT_EQ(r.insta, (std::array<std::int32_t, 3>{-5, -1, 0}));
}

// Type 32 through the drivers: the stick stiffness, then the stopper.
TEST(Hsup, FrictionSupportThroughTheDrivers) {
  Row r(32, 3, {64, 16, 0, 2, 6, 1, 0.5, -0.5});
  EXPECT_EQ(r.k(0.015625), 64.0);
  const std::array<double, 12> f = r.force(0.75, 1);
  EXPECT_EQ(f[2], -6.0);
  EXPECT_EQ(f[8], 6.0);
  EXPECT_EQ(r.insta, (std::array<std::int32_t, 3>{3, -1, -1}));
  // A further 1/16 breaks the stopper: on the decay the tangent is -kS.
  EXPECT_EQ(r.k(0.0625), -16.0);
}

TEST(Hsup, OtherTypesAreLeftAlone) {
  Row r(33, 1, {64, 0, 32, 8, 2});
  EXPECT_EQ(r.k(0.25), -1.0);
  std::array<double, 12> f = r.force(0.25, 1);
  for (double v : f) EXPECT_EQ(v, 99.0);
  EXPECT_EQ(r.u0, 0.0);
}

} // namespace
} // namespace tamos
