#include <gtest/gtest.h>

#include <cmath>

#include "element/element.hpp"

namespace tamos {
namespace {

Gauss3Rules g3;

// Point i of the n-point rule.
double w(int i, int n) {
  return g3.w[i - 1][n - 1];
}
double x(int i, int n) {
  return g3.x[i - 1][n - 1];
}

TEST(Gauss3, OneToThreePointGaussLegendreRules) {
  for (auto &row : g3.w)
    for (double &v : row) v = -1.0; // whatever was there before
  gauss3(g3);
  EXPECT_EQ(w(1, 1), 2.0);
  EXPECT_EQ(x(1, 1), 0.0);
  // 2 points: -1/sqrt(3), +1/sqrt(3) to the 13 digits the beams use.
  EXPECT_NEAR(x(1, 2), -1.0 / std::sqrt(3.0), 1e-13);
  EXPECT_NEAR(x(2, 2), 1.0 / std::sqrt(3.0), 1e-13);
  EXPECT_EQ(x(1, 2), -0.5773502691896);
  EXPECT_EQ(w(1, 2), 1.0);
  EXPECT_EQ(w(2, 2), 1.0);
  // 3 points in the order minus, plus, centre: -sqrt(3/5), +sqrt(3/5), 0; weights 5/9, 5/9, 8/9.
  EXPECT_NEAR(x(1, 3), -std::sqrt(0.6), 1e-15);
  EXPECT_NEAR(x(2, 3), std::sqrt(0.6), 1e-15);
  EXPECT_EQ(x(3, 3), 0.0);
  EXPECT_DOUBLE_EQ(w(1, 3), 5.0 / 9.0);
  EXPECT_DOUBLE_EQ(w(2, 3), 5.0 / 9.0);
  EXPECT_DOUBLE_EQ(w(3, 3), 8.0 / 9.0);
  // The places beyond a rule's points are 0.
  for (int i = 2; i <= 3; ++i) EXPECT_EQ(w(i, 1) + x(i, 1), 0.0);
  EXPECT_EQ(w(3, 2) + x(3, 2), 0.0);
  // Each rule integrates x^k over [-1, 1] exactly up to k = 2n - 1.
  for (int n = 1; n <= 3; ++n)
    for (int k = 0; k <= 2 * n - 1; ++k) {
      double s = 0.0;
      for (int i = 1; i <= n; ++i) s += w(i, n) * std::pow(x(i, n), k);
      EXPECT_NEAR(s, k % 2 == 0 ? 2.0 / (k + 1) : 0.0, 1e-12) << n << " points, x^" << k;
    }
}

} // namespace
} // namespace tamos
