// Thickness rules of the four-node shell, and the small block kernels that nothing calls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shell/quad/quad.hpp"

namespace tamos {
namespace {

struct RuleCase {
  std::int32_t word2, word4;
  std::vector<double> zeta, w;
};

// Tabulated rows, equally spaced points with trapezoid weights (the spacing in single
// precision: with four points the last one lies 6e-8 beyond the top face) and the single point
// of the equally spaced rule at the bottom face with weight 1.
TEST(ThicknessRule, PointsAndWeights) {
  IntegrationTables tabs;
  gaustab(tabs);
  const double g = 1.0 / std::sqrt(3.0);
  const RuleCase cases[] = {
      {1, 0, {0.0}, {2.0}},
      {2, 0, {-g, g}, {1.0, 1.0}},
      {4, 0, {-1.0, 0.0, 1.0}, {1.0 / 3, 4.0 / 3, 1.0 / 3}},
      {4,
       1,
       {-1.0, -0.3333333134651184, 0.3333333730697632, 1.0000000596046448},
       {0.3333333432674408, 0.6666666865348816, 0.6666666865348816, 0.3333333432674408}},
      {2, 1, {-1.0, 1.0}, {1.0, 1.0}},
      {3, 1, {-1.0, 0.0, 1.0}, {0.5, 1.0, 0.5}},
      {5, 3, {-1.0, -0.5, 0.0, 0.5, 1.0}, {0.25, 0.5, 0.5, 0.5, 0.25}},
      {9,
       1,
       {-1, -0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1},
       {0.125, .25, .25, .25, .25, .25, .25, .25, 0.125}},
      {1, 1, {-1.0}, {1.0}},
  };
  for (const RuleCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.word2 << " " << c.word4);
    const std::int32_t ip[8] = {1, c.word2, 0, c.word4, 20, 0, 0, 0};
    const ThicknessRule r = thkrule(Span<const std::int32_t>(ip), tabs);
    ASSERT_EQ(r.n, static_cast<int>(c.zeta.size()));
    for (int k = 1; k <= r.n; ++k) {
      const ThicknessPoint p = thkpt(r, k, tabs, Span<const double>(), 0);
      const double tol = c.word4 == 0 ? 1e-15 : 0.0;
      EXPECT_NEAR(p.zeta, c.zeta[k - 1], tol) << k;
      EXPECT_NEAR(p.w, c.w[k - 1], tol) << k;
      EXPECT_EQ(p.mat, 0);
    }
  }
  const std::int32_t none[8] = {1, 0, 0, 2, 20, 0, 0, 0};
  EXPECT_EQ(thkrule(Span<const std::int32_t>(none), tabs).n, 0);
}

// An explicit section: positions and weights as stored; the material entry rounds half away from
// zero, and 0 or a negative number keeps the run's material.
TEST(ThicknessRule, ExplicitSection) {
  IntegrationTables tabs;
  gaustab(tabs);
  const int len = 7;
  std::vector<double> thtab(3 * len * 2, 0.0);
  const double zeta[6] = {-0.9, -0.5, 0.0, 0.3, 0.6, 0.95};
  const double w[6] = {0.2, 0.4, 0.5, 0.3, 0.3, 0.3};
  const double mat[6] = {0.0, -0.4, 0.4, 2.5, 1.49, -2.6};
  const int want[6] = {0, 0, 0, 3, 1, 0};
  for (int k = 1; k <= 6; ++k) {
    thtab[static_cast<size_t>(3 * len + k - 1)] = zeta[k - 1];
    thtab[static_cast<size_t>(4 * len + k - 1)] = w[k - 1];
    thtab[static_cast<size_t>(5 * len + k - 1)] = mat[k - 1];
  }
  const std::int32_t ip[8] = {1, 6, 3, -2, 20, 0, 0, 0};
  const ThicknessRule r = thkrule(Span<const std::int32_t>(ip), tabs);
  ASSERT_EQ(r.n, 6);
  for (int k = 1; k <= 6; ++k) {
    const ThicknessPoint p = thkpt(r, k, tabs, Span<const double>(thtab), len);
    EXPECT_EQ(p.zeta, zeta[k - 1]);
    EXPECT_EQ(p.w, w[k - 1]);
    EXPECT_EQ(p.mat, want[k - 1]) << k;
  }
}

// ---- kernels that nothing calls

// The matrices are read as upper triangles column by column. Prescribing dof 7 (node 2, x) of
// slot 2 moves its column to the right-hand side, clears its row and column, puts 1 on the
// diagonal and -u in its row (row 4 of F: translations first); an unknown id and a negative
// flag change nothing; slot 1 lies outside the run.
TEST(Presc24, PrescribedDof) {
  const int n = 300, m = 24;
  std::vector<double> k(16 * n);
  auto K = [&](int s, int r, int c) -> double & {
    if (r > c) std::swap(r, c);
    return k[static_cast<size_t>(n * (s - 1) + c * (c - 1) / 2 + r - 1)];
  };
  for (int s = 1; s <= 2; ++s)
    for (int c = 1; c <= 24; ++c)
      for (int r = 1; r <= c; ++r) K(s, r, c) = 100 * r + c;
  std::vector<std::int32_t> ids(16 * m);
  for (int s = 1; s <= 2; ++s)
    for (int i = 1; i <= 24; ++i) ids[static_cast<size_t>(m * (s - 1) + i - 1)] = 1000 + i;
  const std::int32_t items[3] = {1007, 9999, 1001}, flags[3] = {0, 0, -1};
  Slots u;
  u(1) = u(2) = 0.5;
  SlotGroup<24> f;
  const std::vector<double> k0 = k;
  presc24(f, Span<double>(k), n, Span<const std::int32_t>(ids), m, Span<const std::int32_t>(items),
          Span<const std::int32_t>(flags), u, 3, 2, 2);
  const int row[24] = {1, 2, 3, 13, 14, 15, 4,  5,  6,  16, 17, 18,
                       7, 8, 9, 19, 20, 21, 10, 11, 12, 22, 23, 24};
  for (int q = 1; q <= 24; ++q) {
    const double want = q == 7 ? -0.5 : (q < 7 ? 100 * q + 7 : 700 + q) * 0.5;
    EXPECT_EQ(f(row[q - 1], 2), want) << q;
    EXPECT_EQ(K(2, q, 7), q == 7 ? 1.0 : 0.0);
    EXPECT_EQ(f(row[q - 1], 1), 0.0);
  }
  EXPECT_EQ(K(2, 3, 5), 305.0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(k[static_cast<size_t>(i)], k0[static_cast<size_t>(i)]);
}

TEST(Qadd12, QuarterSums) {
  SlotGroup<6> q;
  for (int c = 1; c <= 6; ++c) q(c, 3) = 4.0 * c;
  struct Case {
    int k, n, e;
    bool first, second;
  } cases[] = {{1, 4, 1, true, false},
               {4, 4, 1, false, true},
               {1, 1, 1, true, true},
               {2, 4, 1, false, false},
               {1, 1, 0, false, false}};
  for (const Case &c : cases) {
    std::vector<double> r(16 * 12, 1.0);
    qadd12(3, 3, c.k, c.n, Span<double>(r), q, c.e);
    for (int v = 1; v <= 6; ++v) {
      EXPECT_EQ(r[static_cast<size_t>(24 + v - 1)], c.first ? 1.0 + v : 1.0);
      EXPECT_EQ(r[static_cast<size_t>(24 + 6 + v - 1)], c.second ? 1.0 + v : 1.0);
    }
    EXPECT_EQ(r[12], 1.0);
  }
}

// a := b x a: x cross y is z, so y becomes (b = x) x y = z and b = a gives 0.
TEST(Cross4, PartnerTimesVector) {
  NodalSlots a, b;
  const double av[4][3] = {{0, 1, 0}, {1, 2, 3}, {0.5, -1, 2}, {4, 0, -1}};
  const double bv[4][3] = {{1, 0, 0}, {1, 2, 3}, {0, 0, 0}, {2, 1, 1}};
  for (int v = 1; v <= 4; ++v)
    for (int c = 1; c <= 3; ++c)
      a(nodal(v, c), 5) = av[v - 1][c - 1], b(nodal(v, c), 5) = bv[v - 1][c - 1];
  Slots w1, w2;
  cross4(5, 5, a, b, w1, w2);
  const double want[4][3] = {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {-1, 6, -4}};
  for (int v = 1; v <= 4; ++v)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(a(nodal(v, c), 5), want[v - 1][c - 1]) << v << c;
  EXPECT_EQ(w1(5), -1.0);
  EXPECT_EQ(w2(5), 6.0);
}

} // namespace
} // namespace tamos
