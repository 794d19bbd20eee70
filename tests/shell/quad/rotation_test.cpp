// Finite rotations of the four-node shell: the Cayley rotation and the nodal director update.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shell/quad/quadkit.hpp"

namespace tamos {
namespace {

using namespace test::q4;

const double kPi = std::acos(-1.0);

TEST(Cayrot, ZeroVectorGivesTheIdentityExactly) {
  Slots z;
  Mat3Slots r;
  cayrot(z, z, z, 1, 16, r);
  for (int s = 1; s <= 16; ++s)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(r(i, j, s), i == j ? 1.0 : 0.0);
}

// (t, 0, 0): a turn about x by 2 atan(t/2), R22 = R33 = (4 - t^2)/(4 + t^2), R32 = -R23 =
// 4t/(4 + t^2); t = 2 is a quarter turn.
TEST(Cayrot, RotationAboutX) {
  Slots tx, zero;
  const double ts[] = {0.1, -0.7, 2.0, 15.0};
  for (int k = 0; k < 4; ++k) tx(k + 5) = ts[k];
  Mat3Slots r;
  cayrot(tx, zero, zero, 5, 8, r);
  for (int k = 0; k < 4; ++k) {
    const int s = k + 5;
    const double t = ts[k], c = (4 - t * t) / (4 + t * t), sn = 4 * t / (4 + t * t);
    EXPECT_EQ(r(1, 1, s), 1.0);
    EXPECT_NEAR(r(2, 2, s), c, 1e-15);
    EXPECT_NEAR(r(3, 3, s), c, 1e-15);
    EXPECT_NEAR(r(3, 2, s), sn, 1e-15);
    EXPECT_NEAR(r(2, 3, s), -sn, 1e-15);
    EXPECT_NEAR(std::atan2(r(3, 2, s), r(2, 2, s)), 2 * std::atan(t / 2), 1e-14);
    for (int j = 2; j <= 3; ++j) EXPECT_EQ(r(1, j, s) + r(j, 1, s), 0.0);
  }
}

// Any vector: R orthogonal, R theta = theta, the skew part 4k theta, and the angle of the turn
// (from the trace) 2 atan(|theta|/2).
TEST(Cayrot, GeneralVector) {
  std::mt19937 g(5);
  Slots a, b, c;
  for (int s = 1; s <= 16; ++s) {
    const P3 v = randomVec(g, s * 0.4);
    a(s) = v[0], b(s) = v[1], c(s) = v[2];
  }
  Mat3Slots r;
  cayrot(a, b, c, 1, 16, r);
  for (int s = 1; s <= 16; ++s) {
    const P3 th = {a(s), b(s), c(s)};
    const double n2 = dot(th, th), k = 2 / (4 + n2);
    for (int i = 1; i <= 3; ++i) {
      double rt = 0;
      for (int j = 1; j <= 3; ++j) {
        double rrt = 0;
        for (int l = 1; l <= 3; ++l) rrt += r(i, l, s) * r(j, l, s);
        EXPECT_NEAR(rrt, i == j ? 1.0 : 0.0, 1e-15);
        rt += r(i, j, s) * th[static_cast<std::size_t>(j - 1)];
      }
      EXPECT_NEAR(rt, th[static_cast<std::size_t>(i - 1)], 1e-14 * (1 + std::sqrt(n2)));
    }
    EXPECT_NEAR(r(2, 1, s) - r(1, 2, s), 4 * k * th[2], 1e-15);
    EXPECT_NEAR(r(1, 3, s) - r(3, 1, s), 4 * k * th[1], 1e-15);
    EXPECT_NEAR(r(3, 2, s) - r(2, 3, s), 4 * k * th[0], 1e-15);
    const double cosang = (r(1, 1, s) + r(2, 2, s) + r(3, 3, s) - 1) / 2;
    EXPECT_NEAR(cosang, std::cos(2 * std::atan(std::sqrt(n2) / 2)), 1e-14);
  }
}

// The element arrays of a run whose committed directors and half rotations are given per node.
struct Triad {
  std::unique_ptr<Block> blk = newBlock();
  double shthk[16 * 4] = {};
  void run(int lo, int hi) {
    QuadElementArrays &el = blk->el;
    triadup(Span<const double>(shthk), lo, hi, el.dirn, el.dirm, el.dxd, el.vcm, el.vce, el.thk,
            el.ddir, el.dxyz, el.dir0, el.hrot);
  }
  P3 get(const NodalSlots &g, int a, int s) const {
    return {g(nodal(a, 1), s), g(nodal(a, 2), s), g(nodal(a, 3), s)};
  }
  void set(NodalSlots &g, int a, int s, P3 v) {
    for (int c = 0; c < 3; ++c) g(nodal(a, c + 1), s) = v[static_cast<std::size_t>(c)];
  }
};

TEST(Triadup, ZeroIncrementLeavesTheDirectorsBitForBit) {
  std::mt19937 g(9);
  Triad t;
  for (int a = 1; a <= 4; ++a) t.set(t.blk->el.dir0, a, 2, unit(randomVec(g, 1)));
  t.run(2, 2);
  for (int a = 1; a <= 4; ++a)
    for (int c = 1; c <= 3; ++c) {
      const int m = nodal(a, c);
      EXPECT_EQ(t.blk->el.dirm(m, 2), t.blk->el.dir0(m, 2));
      EXPECT_EQ(t.blk->el.dirn(m, 2), t.blk->el.dir0(m, 2));
      EXPECT_EQ(t.blk->el.ddir(m, 2), 0.0);
    }
}

// An increment phi turns the director by phi exactly, about phi; the director of the middle of
// the increment is the mean of the first and the last (the chord's midpoint, of length
// cos(|phi|/2)). A quarter turn about y takes (0, 0, 1) to (1, 0, 0), the middle one to
// (1/2, 0, 1/2). A turn about the director itself leaves it in place; a zero director stays
// zero.
TEST(Triadup, DirectorsTurnByTheIncrement) {
  Triad t;
  QuadElementArrays &el = t.blk->el;
  const int s = 11;
  t.set(el.dir0, 1, s, {0, 0, 1});
  t.set(el.hrot, 1, s, {0, kPi / 4, 0}); // phi = pi/2 about y
  t.set(el.dir0, 2, s, {0.6, 0, 0.8});
  t.set(el.hrot, 2, s, {0.3 * 0.6, 0, 0.3 * 0.8});
  t.set(el.dir0, 3, s, {0, 0, 0});
  t.set(el.hrot, 3, s, {0.2, -0.1, 0.3});
  t.set(el.dir0, 4, s, {0, 1, 0});
  t.set(el.hrot, 4, s, {0.05, 0, 0}); // 0.1 about x
  t.run(s, s);

  const P3 m1 = t.get(el.dirm, 1, s), n1 = t.get(el.dirn, 1, s), dd1 = t.get(el.ddir, 1, s);
  const P3 wm = {0.5, 0, 0.5}, wn = {1, 0, 0}, wd = {1, 0, -1};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(m1[c], wm[c], 1e-15);
    EXPECT_NEAR(n1[c], wn[c], 1e-15);
    EXPECT_NEAR(dd1[c], wd[c], 1e-15);
  }
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(t.get(el.dirn, 2, s)[c], t.get(el.dir0, 2, s)[c], 1e-16);
    EXPECT_EQ(t.get(el.dirn, 3, s)[c], 0.0);
    EXPECT_EQ(t.get(el.ddir, 3, s)[c], 0.0);
  }
  // 0.1 about x: y turns towards z by 0.1.
  const P3 n4 = t.get(el.dirn, 4, s), m4 = t.get(el.dirm, 4, s);
  EXPECT_NEAR(n4[1], std::cos(0.1), 1e-15);
  EXPECT_NEAR(n4[2], std::sin(0.1), 1e-15);
  EXPECT_NEAR(m4[1], (1 + std::cos(0.1)) / 2, 1e-15);
  EXPECT_NEAR(m4[2], std::sin(0.1) / 2, 1e-15);
}

// The director changes of small increments keep their relative precision: to first order the
// change is phi x d0, and the next terms are of relative size |phi|, so for phi of 1e-9 the change
// matches phi x d0 to 1e-9 of itself. (Taken as dirn - dir0 it would carry the rounding of the
// director, 1e-16, a relative error of 1e-7, and the forces of small increments with it.)
TEST(Triadup, SmallIncrementsKeepTheChangesPrecise) {
  std::mt19937 g(4);
  Triad t;
  QuadElementArrays &el = t.blk->el;
  for (int a = 1; a <= 4; ++a) {
    t.set(el.dir0, a, 6, unit(randomVec(g, 1)));
    t.set(el.hrot, a, 6, randomVec(g, 0.5e-9));
  }
  t.run(6, 6);
  for (int a = 1; a <= 4; ++a) {
    const P3 d = t.get(el.dir0, a, 6), h = t.get(el.hrot, a, 6);
    const P3 first = {2 * (h[1] * d[2] - h[2] * d[1]), 2 * (h[2] * d[0] - h[0] * d[2]),
                      2 * (h[0] * d[1] - h[1] * d[0])};
    const P3 dd = t.get(el.ddir, a, 6), dm = t.get(el.dirm, a, 6);
    const double size = std::sqrt(first[0] * first[0] + first[1] * first[1] + first[2] * first[2]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(dd[c], first[c], 1e-9 * size) << a << " " << c;
      EXPECT_EQ(t.get(el.dirn, a, 6)[c], d[c] + dd[c]);
      EXPECT_NEAR(dm[c], d[c] + first[c] / 2, 1e-16);
    }
  }
}

// thk from the slot's shthk row, the diagonal differences of the translation increments, and
// the centre thickness vectors 1/8 sum t_a d_a (a zero thickness drops its node).
TEST(Triadup, ThicknessDiagonalsAndCentreVectors) {
  std::mt19937 g(2);
  Triad t;
  QuadElementArrays &el = t.blk->el;
  const int s = 4;
  const double th[4] = {0.2, 0.0, 0.3, 0.25};
  for (int a = 1; a <= 4; ++a) {
    t.shthk[4 * (s - 1) + a - 1] = th[a - 1];
    t.set(el.dir0, a, s, unit(randomVec(g, 1)));
    t.set(el.hrot, a, s, randomVec(g, 0.2));
    t.set(el.dxyz, a, s, randomVec(g, 1));
  }
  t.run(s, s);
  for (int a = 1; a <= 4; ++a) EXPECT_EQ(el.thk(a, s), th[a - 1]);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(el.dxd(2 * c - 1, s), el.dxyz(nodal(1, c), s) - el.dxyz(nodal(3, c), s));
    EXPECT_EQ(el.dxd(2 * c, s), el.dxyz(nodal(2, c), s) - el.dxyz(nodal(4, c), s));
    double vm = 0, ve = 0;
    for (int a = 1; a <= 4; ++a) {
      vm += th[a - 1] * el.dirm(nodal(a, c), s);
      ve += th[a - 1] * el.dirn(nodal(a, c), s);
    }
    EXPECT_NEAR(el.vcm(c, s), vm / 8, 1e-16);
    EXPECT_NEAR(el.vce(c, s), ve / 8, 1e-16);
  }
  // Unit directors stay unit at the end; the middle one is the mean of the first and the last.
  for (int a = 1; a <= 4; ++a) {
    EXPECT_NEAR(norm(t.get(el.dirn, a, s)), 1.0, 1e-15);
    for (int c = 1; c <= 3; ++c)
      EXPECT_NEAR(el.dirm(nodal(a, c), s), (el.dir0(nodal(a, c), s) + el.dirn(nodal(a, c), s)) / 2,
                  3e-16);
  }
}

} // namespace
} // namespace tamos
