#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "element/vecaxes.hpp"

namespace tamos {
namespace {

struct Solve {
  std::vector<double> a, b;
  double pprod = -99;
  std::int32_t err = -1;
};

// A and B given row by row (as written on paper), stored column by column.
Solve solve(int n, int m, std::vector<double> rowsA, std::vector<double> rowsB, double tol,
            int ldb = 0) {
  if (ldb == 0) ldb = n;
  Solve s;
  s.a.assign(static_cast<size_t>(n * n), 0.0);
  s.b.assign(static_cast<size_t>(ldb * m), 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) s.a[j * n + i] = rowsA[i * n + j];
    for (int j = 0; j < m; ++j) s.b[j * ldb + i] = rowsB[i * m + j];
  }
  gausol(n, s.a, ldb, s.b, n, m, tol, s.pprod, s.err);
  return s;
}

struct Case {
  const char *what;
  int n;
  std::vector<double> a, b, x;
  double tol, pprod;
  std::int32_t err;
};

TEST(Gausol, SmallSystems) {
  const Case cases[] = {
      // Rows exchanged at the first step; the product of the pivots is 1, not the determinant.
      {"swap", 2, {0, 1, 1, 0}, {1, 2}, {2, 1}, 1e-7, 1.0, 0},
      // A negative pivot carries its sign.
      {"negative pivot", 2, {-2, 0, 0, 3}, {4, 9}, {-2, 3}, 1e-7, -6.0, 0},
      // Pivots 8, -0.75 and -2/3 after two exchanges; X = (1, 2, 3).
      {"3x3", 3, {2, 1, 1, 4, 3, 3, 8, 7, 9}, {7, 19, 49}, {1, 2, 3}, 1e-7, 4.0, 0},
      // Pivot magnitudes 1000 and 0.001: none replaced, but their ratio is below tol.
      {"ratio below tol", 2, {1000, 0, 0, 0.001}, {1000, 0.002}, {1, 2}, 1e-5, 1.0, 920},
      {"ratio above tol", 2, {1000, 0, 0, 0.001}, {1000, 0.002}, {1, 2}, 1e-7, 1.0, 0},
      // A replaced pivot: the second column leaves 0 on the diagonal; its pivot becomes 1, the
      // second right-hand side is dropped, and the system is reported singular.
      {"singular", 2, {1, 1, 1, 1}, {3, 5}, {3, 0}, 1e-7, 1.0, 920},
      {"tiny pivot", 2, {1, 0, 0, 1e-8}, {2, 5}, {2, 0}, 1e-7, 1.0, 920},
      // An exact zero column with a tolerance of 0 is replaced too (no division by 0).
      {"zero column, tol 0", 2, {0, 0, 0, 2}, {1, 4}, {0, 2}, 0.0, 2.0, 920},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Solve s = solve(c.n, 1, c.a, c.b, c.tol);
    for (int i = 0; i < c.n; ++i) EXPECT_NEAR(s.b[i], c.x[i], 1e-12) << "x" << i + 1;
    EXPECT_NEAR(s.pprod, c.pprod, 1e-12);
    EXPECT_EQ(s.err, c.err);
  }
}

TEST(Gausol, ProductOfHugePivotsIsCappedAtTheLargestExponent) {
  // ln(1e90) = 207.2 > 174.6: the product is exp(174.6) in the single-precision value.
  Solve s = solve(3, 1, {1e30, 0, 0, 0, 1e30, 0, 0, 0, -1e30}, {1e30, 2e30, 3e30}, 1e-7);
  EXPECT_DOUBLE_EQ(s.b[0], 1.0);
  EXPECT_DOUBLE_EQ(s.b[1], 2.0);
  EXPECT_DOUBLE_EQ(s.b[2], -3.0);
  EXPECT_DOUBLE_EQ(s.pprod, -std::exp(174.60000610351562));
  EXPECT_EQ(s.err, 0);
}

TEST(Gausol, OneEquationDividesEachRightHandSideOnce) {
  Solve s = solve(1, 3, {4}, {8, -2, 1}, 1e-7);
  EXPECT_EQ(s.b, (std::vector<double>{2, -0.5, 0.25}));
  EXPECT_EQ(s.pprod, -99); // not written
  EXPECT_EQ(s.err, 0);

  // No equation: nothing is touched.
  std::vector<double> a{5}, b{7};
  double pprod = -99;
  std::int32_t err = -1;
  gausol(1, a, 1, b, 0, 1, 1e-7, pprod, err);
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(err, 0);
}

TEST(Gausol, NoRightHandSideOnlyFactorises) {
  std::vector<double> a{2, 4, 1, 3}; // [[2, 1], [4, 3]] by columns
  std::vector<double> b;
  double pprod = 0;
  std::int32_t err = -1;
  gausol(2, a, 2, Span<double>(b), 2, 0, 1e-7, pprod, err);
  // Pivot 4 (rows exchanged), then 1 - 0.5 * 3 = -0.5.
  EXPECT_DOUBLE_EQ(pprod, -2.0);
  EXPECT_EQ(err, 0);
}

TEST(Gausol, LeadingDimensionOfTheRightHandSidesAboveTheOrder) {
  // Two right-hand sides in columns of 3 words; the third word of each column is not touched.
  Solve s = solve(2, 2, {2, 1, 1, 3}, {3, 1, 4, 2}, 1e-7, 3);
  EXPECT_NEAR(s.b[0], 1, 1e-14);
  EXPECT_NEAR(s.b[1], 1, 1e-14);
  EXPECT_EQ(s.b[2], 0);
  EXPECT_NEAR(s.b[3], 0.2, 1e-14);
  EXPECT_NEAR(s.b[4], 0.6, 1e-14);
  EXPECT_EQ(s.b[5], 0);
}

TEST(Gausol, SolvesDenseSystemsOfSeveralRightHandSides) {
  // Residual check on systems of the sizes the callers pass (up to 6 x 6, six right-hand
  // sides), with rows that need exchanging.
  for (int n = 2; n <= 6; ++n) {
    const int m = n;
    std::vector<double> a(static_cast<size_t>(n * n)), b(static_cast<size_t>(n * m));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        a[j * n + i] = std::sin(1.3 * (i + 1) + 0.7 * (j + 1) * (j + 2)) + (i == n - 1 - j ? 3 : 0);
    for (int k = 0; k < n * m; ++k) b[k] = std::cos(0.9 * k);
    const std::vector<double> a0 = a, b0 = b;
    double pprod = 0;
    std::int32_t err = -1;
    gausol(n, a, n, b, n, m, 1e-6, pprod, err);
    EXPECT_EQ(err, 0);
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i) {
        double r = -b0[j * n + i];
        for (int k = 0; k < n; ++k) r += a0[k * n + i] * b[j * n + k];
        EXPECT_NEAR(r, 0, 1e-12) << "n=" << n << " row " << i + 1 << " rhs " << j + 1;
      }
  }
}

} // namespace
} // namespace tamos
