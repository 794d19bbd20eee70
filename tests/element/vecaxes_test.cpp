/*
 * Checks the vector helpers used by the shell code and the shell-axes routine built on them. zerov
 * clears a leading count of entries. unitdif and unitcrs leave a unit vector, or a zero vector
 * with the flag set to 1. The Shells fixture builds small coordinate, connectivity and property
 * tables and calls shaxes once. shaxes writes four corner normals (twelve reals) and four
 * thicknesses per shell.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "element/vecaxes.hpp"

namespace tamos {
namespace {

using A3 = std::array<double, 3>;

// Takes a span so it can check a three-word slice of shax as well as an array, to an absolute
// 1e-15.
void expectVec(std::span<const double> got, A3 want, const char *what) {
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(got[static_cast<size_t>(k)], want[static_cast<size_t>(k)], 1e-15)
        << what << " " << k;
}

TEST(Vecaxes, Zerov) {
  std::vector<double> a = {1, 2, 3, 4, 5};
  zerov(Span<double>(a), 0);
  EXPECT_EQ(a, (std::vector<double>{1, 2, 3, 4, 5}));
  // A count of zero or below leaves every entry as it was.
  zerov(Span<double>(a), -2);
  EXPECT_EQ(a, (std::vector<double>{1, 2, 3, 4, 5}));
  zerov(Span<double>(a), 3);
  EXPECT_EQ(a, (std::vector<double>{0, 0, 0, 4, 5}));
}

TEST(Vecaxes, UnitDifferenceAndSum) {
  A3 c{9, 9, 9};
  std::int32_t flag = -1;
  // The difference (3, 4, 0) has length 5, so it normalises to (0.6, 0.8, 0).
  unitdif(A3{4, 4, 1}, A3{1, 0, 1}, c, 1, flag); // (3, 4, 0)
  EXPECT_EQ(flag, 0);
  expectVec(c, {0.6, 0.8, 0}, "difference");
  unitdif(A3{1, 0, 2}, A3{-1, 0, -2}, c, 1, flag); // any mode but 2 subtracts
  EXPECT_EQ(flag, 0);
  expectVec(c, {1 / std::sqrt(5.0), 0, 2 / std::sqrt(5.0)}, "difference");
  // Mode 2 adds, and these vectors sum to zero, so the flag is 1 and c is zeroed rather than left
  // at its old value.
  unitdif(A3{1, -2, 3}, A3{-1, 2, -3}, c, 2, flag);
  EXPECT_EQ(flag, 1);
  expectVec(c, {0, 0, 0}, "zero sum");
}

TEST(Vecaxes, UnitCross) {
  A3 c{9, 9, 9};
  std::int32_t flag = -1;
  unitcrs(A3{2, 0, 0}, A3{0, 3, 0}, c, flag);
  EXPECT_EQ(flag, 0);
  expectVec(c, {0, 0, 1}, "x by y");
  unitcrs(A3{0, 0, 5}, A3{0, 2, 0}, c, flag);
  expectVec(c, {-1, 0, 0}, "z by y");
  // The second vector is -2 times the first, so the cross product is zero and the flag is set.
  unitcrs(A3{1, 2, 3}, A3{-2, -4, -6}, c, flag);
  EXPECT_EQ(flag, 1);
  expectVec(c, {0, 0, 0}, "parallel");
}

// Shells over their own small tables; corner coordinates per shell, 24 property reals each.
struct Shells {
  // Each node number is coord.size() / 3 after the push, so numbering starts at 1. A triangle
  // repeats the previous node for corner 4 and adds no coordinates.
  explicit Shells(const std::vector<std::array<A3, 4>> &corners, bool triangleLast = false) {
    const auto n = static_cast<std::int32_t>(corners.size());
    numels = n;
    for (std::int32_t e = 0; e < n; ++e) {
      for (int k = 0; k < 4; ++k) {
        const bool repeat = triangleLast && k == 3;
        if (!repeat)
          for (double v : corners[static_cast<size_t>(e)][static_cast<size_t>(k)])
            coord.push_back(v);
        lnods4.push_back(repeat ? lnods4.back() : static_cast<std::int32_t>(coord.size() / 3));
      }
      // Each shell names property e + 1. Its record starts at 24 e, with corner thicknesses in
      // words 8 to 11: shell 0 gets 0.1, 0.11, 0.12, 0.13.
      lpros4.push_back(e + 1);
      lpros4.push_back(0);
      std::vector<double> rec(24, 0.0);
      for (int k = 0; k < 4; ++k) rec[static_cast<size_t>(8 + k)] = 0.1 * (e + 1) + 0.01 * k;
      rptab.insert(rptab.end(), rec.begin(), rec.end());
    }
    // Outputs start at 9.0 so any word shaxes leaves unwritten can be seen.
    shax.assign(static_cast<size_t>(12 * n), 9.0);
    shthk.assign(static_cast<size_t>(4 * n), 9.0);
  }
  std::int32_t run() {
    std::int32_t flag = -1;
    shaxes(Span<const double>(coord), Span<const double>(rptab), Span<const std::int32_t>(lpros4),
           Span<const std::int32_t>(lnods4), Span<double>(shax), Span<double>(shthk), numels, 24,
           flag);
    return flag;
  }
  // Corner k of shell e occupies words 12 e + 3k to 12 e + 3k + 2.
  std::span<const double> normal(int e, int k) const {
    return std::span<const double>(shax).subspan(static_cast<size_t>(12 * e + 3 * k), 3);
  }
  std::int32_t numels = 0;
  std::vector<double> coord, rptab, shax, shthk;
  std::vector<std::int32_t> lpros4, lnods4;
};

TEST(Vecaxes, ShellCornerNormalsAndThicknesses) {
  // A unit square counter-clockwise in the x-y plane, then a warped quadrilateral whose corner
  // 3 is lifted: n1 = e12 x e14, n2 = e12 x e23, n3 = e43 x e23, n4 = e43 x e14.
  Shells s({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
            {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}}});
  EXPECT_EQ(s.run(), 0);
  for (int k = 0; k < 4; ++k) expectVec(s.normal(0, k), {0, 0, 1}, "square");
  const double r2 = 1 / std::sqrt(2.0), r3 = 1 / std::sqrt(3.0);
  expectVec(s.normal(1, 0), {0, 0, 1}, "warped n1");
  // e12 x e23 = (1, 0, 0) x (0, 1, 1) = (0, -1, 1), scaled to unit length.
  expectVec(s.normal(1, 1), {0, -r2, r2}, "warped n2");
  expectVec(s.normal(1, 2), {-r3, -r3, r3}, "warped n3");
  expectVec(s.normal(1, 3), {-r2, 0, r2}, "warped n4");
  const double thk[] = {0.1, 0.11, 0.12, 0.13, 0.2, 0.21, 0.22, 0.23};
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(s.shthk[static_cast<size_t>(k)], thk[k]);
}

TEST(Vecaxes, TriangleNormalsAtCornersThreeAndFour) {
  // In the x-z plane: e14 runs from corner 1 to corner 3, n3 = n4 = unit(e14 x e23) = -y.
  Shells s({{{{0, 0, 0}, {2, 0, 0}, {0, 0, 3}, {0, 0, 3}}}}, true);
  EXPECT_EQ(s.lnods4[2], s.lnods4[3]);
  EXPECT_EQ(s.run(), 0);
  // e14 = (0, 0, 3) and e23 = (-2, 0, 3) cross to (0, -6, 0).
  for (int k = 0; k < 4; ++k) expectVec(s.normal(0, k), {0, -1, 0}, "triangle");
}

TEST(Vecaxes, DegenerateShellsStopAtTheFirstZeroVector) {
  // Corner 2 on corner 1: nothing written. Corners 1, 2, 4 on a line: n1 is the zero vector and
  // the rest is left. The flag is that of the last shell.
  Shells s({{{{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
            {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}}},
            {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}});
  EXPECT_EQ(s.run(), 0);
  // Shell 0 has a zero-length edge, so none of its words change.
  for (int k = 0; k < 12; ++k) EXPECT_EQ(s.shax[static_cast<size_t>(k)], 9.0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s.shthk[static_cast<size_t>(k)], 9.0);
  expectVec(s.normal(1, 0), {0, 0, 0}, "collinear n1");
  // From word 3 on, shell 1 keeps its 9.0 fill after its zero n1.
  for (int k = 3; k < 12; ++k) EXPECT_EQ(s.shax[static_cast<size_t>(12 + k)], 9.0);
  for (int k = 4; k < 8; ++k) EXPECT_EQ(s.shthk[static_cast<size_t>(k)], 9.0);
  expectVec(s.normal(2, 3), {0, 0, 1}, "good shell");
  Shells last({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
               {{{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}}});
  // Here the degenerate shell comes last, so its flag of 1 is the one returned.
  EXPECT_EQ(last.run(), 1);
}

} // namespace
} // namespace tamos
