// Shell integration tables and the bilinear shape tables of the pressure load.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/shell.hpp"

namespace tamos {
namespace {

// Each table keeps 11 places per rule row, so point k of row r sits at index 11(r - 1) + k - 1;
// row 2, point 1 is index 11.
double pos(const IntegrationTables &t, int r, int k) {
  return t.pos[11 * (r - 1) + k - 1];
}
double wgt(const IntegrationTables &t, int r, int k) {
  return t.wgt[11 * (r - 1) + k - 1];
}

// The four points run (-,-), (+,-), (+,+), (-,+) at 1/sqrt(3), and the corner table has the same
// sign pattern scaled by sqrt(3), the point coordinate's reciprocal.
TEST(Gaustab, InPlanePointsAndCorners) {
  IntegrationTables t;
  gaustab(t);
  const double a = 1.0 / std::sqrt(3.0), b = std::sqrt(3.0);
  const double sx[4] = {-1, 1, 1, -1}, se[4] = {-1, -1, 1, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(t.gpxi[k], sx[k] * a, 2e-16);
    EXPECT_NEAR(t.gpeta[k], se[k] * a, 2e-16);
    EXPECT_NEAR(t.exxi[k], sx[k] * b, 1e-15);
    EXPECT_NEAR(t.exeta[k], se[k] * b, 1e-15);
  }
}

TEST(Gaustab, ThicknessRulesAgainstClosedForms) {
  IntegrationTables t;
  for (double &v : t.pos) v = 9.0; // the tables are filled whatever they held
  gaustab(t);
  // Row 4 also holds three points, but on the endpoints and centre (Simpson weights 1/3, 4/3,
  // 1/3); row 6 is the five-point Lobatto rule with weight 0.1 at the faces.
  const std::int32_t counts[11] = {1, 2, 3, 3, 4, 5, 7, 8, 9, 10, 11};
  for (int r = 0; r < 11; ++r) EXPECT_EQ(t.counts[r], counts[r]);

  struct Point {
    int row, k;
    double x, w;
  };
  const double s35 = std::sqrt(0.6), s37 = std::sqrt(3.0 / 7.0);
  const double a4 = std::sqrt(3.0 / 7.0 - 2.0 / 7.0 * std::sqrt(1.2)),
               b4 = std::sqrt(3.0 / 7.0 + 2.0 / 7.0 * std::sqrt(1.2));
  const double wa4 = (18.0 + std::sqrt(30.0)) / 36.0, wb4 = (18.0 - std::sqrt(30.0)) / 36.0;
  const Point closed[] = {
      {1, 1, 0.0, 2.0},
      {2, 1, -1.0 / std::sqrt(3.0), 1.0},
      {2, 2, 1.0 / std::sqrt(3.0), 1.0},
      {3, 1, -s35, 5.0 / 9.0},
      {3, 2, 0.0, 8.0 / 9.0},
      {3, 3, s35, 5.0 / 9.0},
      {4, 1, -1.0, 1.0 / 3.0},
      {4, 2, 0.0, 4.0 / 3.0},
      {4, 3, 1.0, 1.0 / 3.0},
      {5, 1, -b4, wb4},
      {5, 2, -a4, wa4},
      {5, 3, a4, wa4},
      {5, 4, b4, wb4},
      {6, 1, -1.0, 0.1},
      {6, 2, -s37, 49.0 / 90.0},
      {6, 3, 0.0, 32.0 / 45.0},
      {6, 4, s37, 49.0 / 90.0},
      {6, 5, 1.0, 0.1},
  };
  for (const Point &p : closed) {
    EXPECT_NEAR(pos(t, p.row, p.k), p.x, 1e-15) << "row " << p.row << " point " << p.k;
    EXPECT_NEAR(wgt(t, p.row, p.k), p.w, 1e-15) << "row " << p.row << " point " << p.k;
  }
  // Row 5 to the 14 digits the tables are known by.
  EXPECT_NEAR(pos(t, 5, 4), 0.86113631159405, 1e-14);
  EXPECT_NEAR(wgt(t, 5, 1), 0.34785484513745, 1e-14);

  // Rows 7 to 11 (Gauss-Legendre of 7 to 11 points): ascending, symmetric, and exact for every
  // power up to 2n - 1; the weights sum to 2 in every row; places beyond a row's count are 0.
  for (int r = 1; r <= 11; ++r) {
    // Only the first counts[r - 1] places of a row are used; the rest must read as exact zeros,
    // which the loop below checks.
    const int n = counts[r - 1];
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) sum += wgt(t, r, k);
    EXPECT_NEAR(sum, 2.0, 1e-14) << "row " << r;
    for (int k = n + 1; k <= 11; ++k) {
      EXPECT_EQ(pos(t, r, k), 0.0) << "row " << r;
      EXPECT_EQ(wgt(t, r, k), 0.0) << "row " << r;
    }
    // Rows 1 to 6 were checked against closed forms above; rows 4 and 6 keep the faces as points
    // and are not exact up to degree 2n - 1, so only rows 7 to 11 get the Gauss checks.
    if (r < 7) continue;
    for (int k = 1; k <= n; ++k) {
      if (k > 1) {
        EXPECT_LT(pos(t, r, k - 1), pos(t, r, k)) << "row " << r;
      }
      // Exact equality: the mirrored positions and weights must agree bit for bit, not only to
      // rounding.
      EXPECT_EQ(pos(t, r, k), -pos(t, r, n + 1 - k)) << "row " << r;
      EXPECT_EQ(wgt(t, r, k), wgt(t, r, n + 1 - k)) << "row " << r;
    }
    for (int p = 0; p <= 2 * n - 1; ++p) {
      double s = 0.0;
      for (int k = 1; k <= n; ++k) s += wgt(t, r, k) * std::pow(pos(t, r, k), p);
      // The integral of x^p over [-1, 1] is 2/(p + 1) for even p and 0 for odd p; for p = 2 the
      // sum must give 2/3.
      EXPECT_NEAR(s, p % 2 == 0 ? 2.0 / (p + 1) : 0.0, 1e-14) << "row " << r << ", x^" << p;
    }
    // Not exact for 2n: a Gauss rule of n points, not more.
    double s = 0.0;
    for (int k = 1; k <= n; ++k) s += wgt(t, r, k) * std::pow(pos(t, r, k), 2 * n);
    // The 1e-9 margin keeps the degree-2n error well clear of the 1e-14 rounding allowed above.
    EXPECT_GT(std::fabs(s - 2.0 / (2 * n + 1)), 1e-9) << "row " << r;
  }
}

TEST(Shpq4, BilinearFunctionsAtTheGaussPoints) {
  ShapeTablesQ4 t;
  shpq4(t);
  const double g = 0.5773502691896;
  // Point k lies at (ptx[k], pte[k]) and node a at (nx[a], ne[a]); every table entry 4k + a pairs
  // point k with node a.
  const double ptx[4] = {g, -g, -g, g}, pte[4] = {g, g, -g, -g};
  const double nx[4] = {1, -1, -1, 1}, ne[4] = {1, 1, -1, -1};
  for (int k = 0; k < 4; ++k) {
    double sn = 0, sx = 0, se = 0;
    for (int a = 0; a < 4; ++a) {
      const double n = (1 + ptx[k] * nx[a]) * (1 + pte[k] * ne[a]) / 4;
      const double dx = nx[a] * (1 + pte[k] * ne[a]) / 4;
      const double de = ne[a] * (1 + ptx[k] * nx[a]) / 4;
      EXPECT_NEAR(t.n[4 * k + a], n, 1e-16) << k << " " << a;
      EXPECT_NEAR(t.dxi[4 * k + a], dx, 1e-16) << k << " " << a;
      EXPECT_NEAR(t.deta[4 * k + a], de, 1e-16) << k << " " << a;
      sn += t.n[4 * k + a];
      sx += t.dxi[4 * k + a];
      se += t.deta[4 * k + a];
    }
    // The functions sum to 1 and their derivatives to 0 at each point, as any bilinear partition
    // of unity must.
    EXPECT_NEAR(sn, 1.0, 1e-15);
    EXPECT_NEAR(sx, 0.0, 1e-16);
    EXPECT_NEAR(se, 0.0, 1e-16);
  }
  // Point 1: (1 + g)^2 / 4, (1 - g^2) / 4 twice, (1 - g)^2 / 4.
  const double point1[4] = {0.622008467928, 0.166666666667, 0.044658198739, 0.166666666667};
  // The 5e-13 tolerance matches the twelve digits these values are given to: at (g, g) nodes 2 and
  // 4 give (1 - g^2)/4 = 1/6.
  for (int a = 0; a < 4; ++a) EXPECT_NEAR(t.n[a], point1[a], 5e-13);
  // The point coordinate is the 13-digit constant, not 1/sqrt(3).
  EXPECT_EQ(t.dxi[0], (1 + g) * 0.25);

  ShapeTablesQ4 again;
  shpq4(again);
  // A second fresh table filled by shpq4 must match the first bit for bit.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(again.n[k], t.n[k]);
}

} // namespace
} // namespace tamos
