#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "dynamic/dynamic.hpp"

namespace tamos {
namespace {

using Reals = std::vector<double>;

// A block of 8 slots: corner c of slot s has mass 1 + s + c / 10 and sits at
// (s + c, 2 s - c, c - s); loads start at 100.
struct Block {
  static constexpr int kSlots = 8;
  Reals mass = Reals(4 * kSlots);
  std::array<Reals, 12> pos, load;
  Reals fval = {2.0, 1.0, 0.0, -0.5};

  Block() {
    for (int s = 1; s <= kSlots; ++s)
      for (int c = 1; c <= 4; ++c) mass[4 * (s - 1) + c - 1] = 1 + s + c / 10.0;
    for (int c = 1; c <= 4; ++c)
      for (int d = 0; d < 3; ++d) {
        Reals &p = pos[3 * (c - 1) + d];
        p.resize(kSlots);
        for (int s = 1; s <= kSlots; ++s) p[s - 1] = d == 0 ? s + c : d == 1 ? 2 * s - c : c - s;
        load[3 * (c - 1) + d] = Reals(kSlots, 100.0);
      }
  }
  void run(int lo, int hi, const std::array<std::int32_t, 6> &sel,
           const std::array<double, 6> &amp) {
    std::array<Span<const double>, 12> s;
    std::array<Span<double>, 12> t;
    for (int k = 0; k < 12; ++k) {
      s[k] = Span<const double>(pos[k]);
      t[k] = Span<double>(load[k]);
    }
    accbody(lo, hi, fval, mass, s, t, sel, amp);
  }
  double m(int c, int s) const { return mass[4 * (s - 1) + c - 1]; }
  double x(int c, int d, int s) const { return pos[3 * (c - 1) + d][s - 1]; }
  double f(int c, int d, int s) const { return load[3 * (c - 1) + d][s - 1]; }
};

const std::array<double, 6> kAmp = {9.8, 9.8, 9.8, 3.0, 3.0, 3.0};

TEST(Accbody, NothingSelectedOrAnEmptyRangeChangesNothing) {
  Block b;
  const auto before = b.load;
  b.run(1, 8, {0, 0, 0, 0, 0, 0}, kAmp);
  EXPECT_EQ(b.load, before);
  b.run(5, 4, {1, 1, 1, 1, 1, 1}, kAmp);
  EXPECT_EQ(b.load, before);
  // A spin of zero magnitude (function value 0, or amplitude 0) is skipped.
  b.run(1, 8, {0, 0, 0, 3, 0, 0}, kAmp);
  b.run(1, 8, {0, 0, 0, 0, 1, 0}, {9.8, 9.8, 9.8, 3.0, 0.0, 3.0});
  EXPECT_EQ(b.load, before);
}

TEST(Accbody, AccelerationAlongXLoadsEveryCornerByItsMass) {
  // Function 1 has the value 2: a = 2 x 9.8 = 19.6 on the x loads of slots 3 to 6 only.
  Block b;
  b.run(3, 6, {1, 0, 0, 0, 0, 0}, kAmp);
  for (int s = 1; s <= 8; ++s)
    for (int c = 1; c <= 4; ++c) {
      const bool in = s >= 3 && s <= 6;
      EXPECT_DOUBLE_EQ(b.f(c, 0, s), 100.0 + (in ? 19.6 * b.m(c, s) : 0.0)) << s << "," << c;
      EXPECT_EQ(b.f(c, 1, s), 100.0);
      EXPECT_EQ(b.f(c, 2, s), 100.0);
    }
}

TEST(Accbody, SpinAboutZPullsCornersTowardsTheAxis) {
  // Function 2 has the value 1: w = (1 x 3)^2 = 9 on the x and y loads.
  Block b;
  b.pos[0][1] = b.pos[1][1] = 0.0; // corner 1 of slot 2 on the z axis
  b.run(1, 8, {0, 0, 0, 0, 0, 2}, kAmp);
  for (int s = 1; s <= 8; ++s)
    for (int c = 1; c <= 4; ++c) {
      EXPECT_DOUBLE_EQ(b.f(c, 0, s), 100.0 - 9.0 * b.x(c, 0, s) * b.m(c, s)) << s << "," << c;
      EXPECT_DOUBLE_EQ(b.f(c, 1, s), 100.0 - 9.0 * b.x(c, 1, s) * b.m(c, s)) << s << "," << c;
      EXPECT_EQ(b.f(c, 2, s), 100.0);
    }
  EXPECT_EQ(b.f(1, 0, 2), 100.0);
  EXPECT_EQ(b.f(1, 1, 2), 100.0);
}

TEST(Accbody, AllSixComponentsTogether) {
  // Accelerations: x by function 1 (2), y by 4 (-0.5), z by 3 (0: adds nothing). Spins: about x
  // by 1 (w = 36), about y by 2 (w = 9), about z by 4 (w = 2.25).
  Block b;
  b.run(1, 8, {1, 4, 3, 1, 2, 4}, kAmp);
  const double ax = 19.6, ay = -4.9, wx = 36.0, wy = 9.0, wz = 2.25;
  for (int s = 1; s <= 8; ++s)
    for (int c = 1; c <= 4; ++c) {
      const double m = b.m(c, s);
      EXPECT_NEAR(b.f(c, 0, s), 100.0 + ax * m - (wy + wz) * b.x(c, 0, s) * m, 1e-10);
      EXPECT_NEAR(b.f(c, 1, s), 100.0 + ay * m - (wx + wz) * b.x(c, 1, s) * m, 1e-10);
      EXPECT_NEAR(b.f(c, 2, s), 100.0 - (wx + wy) * b.x(c, 2, s) * m, 1e-10);
    }
}

TEST(Accbody, SelectorsOutsideTheFunctionTableAreOff) {
  // -1, 5 and -5 name no function value; the x acceleration beside them still acts although the
  // selectors add up to 0.
  Block b;
  b.run(1, 8, {1, -1, 0, 0, 5, -5}, kAmp);
  for (int s = 1; s <= 8; ++s)
    for (int c = 1; c <= 4; ++c) {
      EXPECT_DOUBLE_EQ(b.f(c, 0, s), 100.0 + 19.6 * b.m(c, s));
      EXPECT_EQ(b.f(c, 1, s), 100.0);
      EXPECT_EQ(b.f(c, 2, s), 100.0);
    }
}

} // namespace
} // namespace tamos
