#include <gtest/gtest.h>

#include <cmath>

#include "element/element.hpp"

namespace tamos {
namespace {

struct Axes {
  double x[3], y[3], z[3];
};

Axes axesOf(const Mat<6, 6> &t) {
  Axes a{};
  for (int i = 0; i < 3; ++i) {
    a.x[i] = t(i + 1, 1);
    a.y[i] = t(i + 1, 2);
    a.z[i] = t(i + 1, 3);
  }
  return a;
}

// Both diagonal blocks carry the same axes and the off-diagonal blocks are zero.
void expectBlockDiagonal(const Mat<6, 6> &t) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(t(i + 3, j + 3), t(i, j));
      EXPECT_EQ(t(i, j + 3), 0.0);
      EXPECT_EQ(t(i + 3, j), 0.0);
    }
}

struct FrameCase {
  double end2[3];
  double v[3];
  Axes expected;
};

class ElrotFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ElrotFrame, AxesFollowTheChordAndTheOrientationVector) {
  const FrameCase &c = GetParam();
  Mat<6, 6> t;
  std::int32_t status = -1;
  elrot(t, 1.0, 2.0, 3.0, 1.0 + c.end2[0], 2.0 + c.end2[1], 3.0 + c.end2[2],
        Span<const double>(c.v), status);
  ASSERT_EQ(status, 0);
  const Axes a = axesOf(t);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.x[i], c.expected.x[i], 1e-15);
    EXPECT_NEAR(a.y[i], c.expected.y[i], 1e-15);
    EXPECT_NEAR(a.z[i], c.expected.z[i], 1e-15);
  }
  expectBlockDiagonal(t);
}

const double r2 = std::sqrt(0.5);
INSTANTIATE_TEST_SUITE_P(
    Cases, ElrotFrame,
    ::testing::Values(
        // Along global X with v = Z and with v = Y.
        FrameCase{{2, 0, 0}, {0, 0, 1}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        FrameCase{{2, 0, 0}, {0, 1, 0}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        // A v that is not perpendicular to the axis, and long: only its perpendicular part counts.
        FrameCase{{2, 0, 0}, {3, 0, 5}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        // Along global Z with v = X: y = X x Z = -Y, z = X.
        FrameCase{{0, 0, 4}, {1, 0, 0}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
        // Diagonal in the XY plane with v = Z.
        FrameCase{{3, 3, 0}, {0, 0, 2}, {{r2, r2, 0}, {-r2, r2, 0}, {0, 0, 1}}}));

TEST(Elrot, ObliqueFrameIsRightHandedWithZInThePlaneOfXAndV) {
  Mat<6, 6> t;
  std::int32_t status = -1;
  const double v[3] = {0.3, -1.2, 0.7};
  elrot(t, 0.5, -1.0, 2.0, 2.5, 0.25, 1.0, Span<const double>(v), status);
  ASSERT_EQ(status, 0);
  const Axes a = axesOf(t);
  const double d[3] = {2.0, 1.25, -1.0};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  auto dot = [](const double *p, const double *q) {
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
  };
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.x[i], d[i] / len, 1e-15);
  EXPECT_NEAR(dot(a.x, a.x), 1.0, 1e-15);
  EXPECT_NEAR(dot(a.y, a.y), 1.0, 1e-15);
  EXPECT_NEAR(dot(a.z, a.z), 1.0, 1e-15);
  EXPECT_NEAR(dot(a.x, a.y), 0.0, 1e-15);
  EXPECT_NEAR(dot(a.x, a.z), 0.0, 1e-15);
  EXPECT_NEAR(dot(a.y, v), 0.0, 1e-15); // v lies in the x-z plane
  EXPECT_GT(dot(a.z, v), 0.0);          // and z points to its side
  // z = x cross y
  EXPECT_NEAR(a.z[0], a.x[1] * a.y[2] - a.x[2] * a.y[1], 1e-15);
  EXPECT_NEAR(a.z[1], a.x[2] * a.y[0] - a.x[0] * a.y[2], 1e-15);
  EXPECT_NEAR(a.z[2], a.x[0] * a.y[1] - a.x[1] * a.y[0], 1e-15);
  expectBlockDiagonal(t);
}

struct DegenerateCase {
  double end2[3];
  double v[3];
  std::int32_t status;
};

class ElrotDegenerate : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(ElrotDegenerate, LimitCountsAsDegenerateAndLeavesTUnwritten) {
  const DegenerateCase &c = GetParam();
  Mat<6, 6> t;
  for (double &x : t.v) x = 7.0;
  std::int32_t status = -1;
  elrot(t, 0, 0, 0, c.end2[0], c.end2[1], c.end2[2], Span<const double>(c.v), status);
  EXPECT_EQ(status, c.status);
  if (c.status != 0) {
    for (double x : t.v) EXPECT_EQ(x, 7.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElrotDegenerate,
    ::testing::Values(DegenerateCase{{1e-8, 0, 0}, {0, 0, 1}, 1}, // length exactly 1e-8
                      DegenerateCase{{0, 0, 0}, {0, 0, 1}, 1},
                      DegenerateCase{{2e-8, 0, 0}, {0, 0, 1}, 0},
                      DegenerateCase{{1, 0, 0}, {0, 0, 1e-8}, 2}, // |v| exactly 1e-8
                      DegenerateCase{{1, 0, 0}, {0, 0, 2e-8}, 0},
                      // |unit(v) x x| exactly 1e-8, then just above
                      DegenerateCase{{1, 0, 0}, {1, 1e-8, 0}, 3},
                      DegenerateCase{{1, 0, 0}, {1, 2e-8, 0}, 0},
                      // parallel to the axis, whatever the length of v
                      DegenerateCase{{0, 3, 0}, {0, -5, 0}, 3}));

TEST(Setori, StoresYAndZAxesAtBothEndsFromEachElementsProperty) {
  // Element 1 runs from node 1 to node 2 along X with property 2 (v = Y); element 2 runs from
  // node 3 down to node 1 along -Z with property 1 (v = X).
  const double coord[9] = {0, 0, 0, 4, 0, 0, 0, 0, 5};
  const double vvec[6] = {1, 0, 0, 0, 1, 0};
  const std::int32_t lpros[4] = {2, 0, 1, 0};
  const std::int32_t lnods[4] = {1, 2, 3, 1};
  double dvec1[12], dvec2[12];
  setori(Span<double>(dvec1), Span<double>(dvec2), Span<const double>(coord),
         Span<const double>(vvec), Span<const std::int32_t>(lpros), Span<const std::int32_t>(lnods),
         2);
  // Element 1: x = X, v = Y gives y = -Z, z = Y.
  const double y1[3] = {0, 0, -1}, z1[3] = {0, 1, 0};
  // Element 2: x = -Z, v = X gives y = X cross (-Z) = Y, z = x cross y = X.
  const double y2[3] = {0, 1, 0}, z2[3] = {1, 0, 0};
  for (int end = 0; end < 2; ++end)
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(dvec1[3 * end + i], y1[i], 1e-15);
      EXPECT_NEAR(dvec2[3 * end + i], z1[i], 1e-15);
      EXPECT_NEAR(dvec1[6 + 3 * end + i], y2[i], 1e-15);
      EXPECT_NEAR(dvec2[6 + 3 * end + i], z2[i], 1e-15);
    }
}

} // namespace
} // namespace tamos
