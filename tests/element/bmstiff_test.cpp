/*
 * Checks the two-node beam kernels against dense reference products built with the test's Dense
 * matrices. The kernels covered are the midpoint stiffness, the one-node congruence transforms,
 * the odd matrix-vector loop, the fibre gradient table, the small 3 x 3 products and celstr0's
 * sharing of initial strains. Each test fills plain arrays, calls one kernel and compares entry by
 * entry, using exact equality where a value is only copied.
 */
#include <gtest/gtest.h>

#include <random>

#include "dense.hpp"
#include "element/element.hpp"

namespace tamos {
namespace {

using test::Dense;

TEST(Bmstiff, EqualsLengthTimesBTransposeDBAtTheMidpoint) {
  // Generalized strains at the midpoint, node 1 then node 2 (u, v, w, tx, ty, tz):
  // axial (u2-u1)/L, shear xy (v2-v1)/L - (tz1+tz2)/2, shear xz (w2-w1)/L + (ty1+ty2)/2,
  // twist (tx2-tx1)/L, curvatures (ty2-ty1)/L and (tz2-tz1)/L.
  const double e = 210.0, g = 80.0, len = 2.5;
  // Section words in Section's order (area, gy, gz, iy, iz, iyz, j, ky, kz); gy, gz and iyz are
  // zero, so D below has only diagonal terms.
  const double s[9] = {3.0, 0.0, 0.0, 1.5, 2.5, 0.0, 0.7, 1.2, 1.4};
  const double area = s[0], iy = s[3], iz = s[4], j = s[6], ky = s[7], kz = s[8];
  Dense b(6, 12);
  b(1, 1) = -1 / len, b(1, 7) = 1 / len;
  b(2, 2) = -1 / len, b(2, 8) = 1 / len, b(2, 6) = -0.5, b(2, 12) = -0.5;
  b(3, 3) = -1 / len, b(3, 9) = 1 / len, b(3, 5) = 0.5, b(3, 11) = 0.5;
  b(4, 4) = -1 / len, b(4, 10) = 1 / len;
  b(5, 5) = -1 / len, b(5, 11) = 1 / len;
  b(6, 6) = -1 / len, b(6, 12) = 1 / len;
  Dense d(6, 6);
  // The shear stiffnesses are divided by the shear factors, here 1.2 and 1.4.
  d(1, 1) = e * area, d(2, 2) = g * area / ky, d(3, 3) = g * area / kz;
  d(4, 4) = g * j, d(5, 5) = e * iy, d(6, 6) = e * iz;
  Dense expected = test::transpose(b) * d * b;
  // One-point integration at the midpoint: the weight is the whole length.
  for (double &x : expected.v) x *= len;
  Mat<12, 12> k;
  // Every entry starts at 99, so any entry bmstiff leaves unwritten fails the comparison.
  for (double &x : k.v) x = 99.0;
  bmstiff(k, Span<const double>(s), e, g, len);
  for (int r = 1; r <= 12; ++r)
    for (int c = 1; c <= 12; ++c) EXPECT_NEAR(k(r, c), expected(r, c), 1e-12) << r << "," << c;
}

// Copies a Dense into a fixed-size Mat entry by entry; both are indexed from 1.
Mat<12, 12> toMat12(const Dense &d) {
  Mat<12, 12> m;
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) m(i, j) = d(i, j);
  return m;
}
Mat<6, 6> toMat6(const Dense &d) {
  Mat<6, 6> m;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) m(i, j) = d(i, j);
  return m;
}

TEST(NodeTransforms, TurnOneNodeAndReportRowsSixAndTwelve) {
  std::mt19937 gen(4);
  const Dense k = test::randomDense(12, 12, gen);
  const Dense t = test::randomDense(6, 6, gen);
  for (int node = 1; node <= 2; ++node) {
    // B is the identity with t in the chosen node's 6 x 6 diagonal block, so B^T K B turns only
    // that node's six dofs.
    Dense b = Dense::identity(12);
    const int q = 6 * (node - 1);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) b(q + i, q + j) = t(i, j);
    const Dense expected = test::transpose(b) * k * b;
    Mat<12, 12> m = toMat12(k);
    double d[12];
    if (node == 1)
      trnod1(m, toMat6(t), Span<double>(d));
    else
      trnod2(m, toMat6(t), Span<double>(d));
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 12; ++j) EXPECT_NEAR(m(i, j), expected(i, j), 1e-13);
    // d gets rows 6 and 12 of the turned matrix over the turned node's six columns; these are
    // copies, hence EXPECT_EQ.
    for (int c = 1; c <= 6; ++c) {
      EXPECT_EQ(d[c - 1], m(6, q + c));
      EXPECT_EQ(d[6 + c - 1], m(12, q + c));
    }
  }
  const Dense a = test::randomDense(6, 6, gen);
  Mat<6, 6> am = toMat6(a);
  double d6[6];
  // The same congruence on a lone 6 x 6 matrix; its row 6 is reported in d6.
  trsym6(am, toMat6(t), Span<double>(d6));
  const Dense e6 = test::transpose(t) * a * t;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_NEAR(am(i, j), e6(i, j), 1e-13);
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(d6[c - 1], am(6, c));
}

TEST(Mxvodd, ClearsOneEntryAccumulatesIntoAllAndCopiesBackEachPass) {
  // n = 2, A = [[1, 2], [3, 4]], x = (1, 1), w = (10, 20) on entry.
  // i = 1: w = (0, 20) + (A11 x1, A12 x2) = (1, 22); x = (1, 22).
  // i = 2: w = (1, 0) + (A21 x1, A22 x2) = (1 + 3, 88); x = (4, 88).
  const double a[4] = {1, 3, 2, 4};
  double x[2] = {1, 1}, w[2] = {10, 20};
  // a holds A column by column ({1, 3, 2, 4} gives A12 = 2). Each pass clears w(i), adds A(i, j)
  // x(j) into every w(j) and copies w back into x. So the result (4, 88) differs from the plain
  // product A x = (3, 7).
  mxvodd(Span<double>(x), Span<const double>(a), 2, Span<double>(w));
  EXPECT_EQ(x[0], 4.0);
  EXPECT_EQ(x[1], 88.0);
}

TEST(Fibgrad, FormsTheGradientTableTimesB) {
  const double len = 2.0, xi = 0.5, y = 0.3, z = -0.2;
  double du[12];
  for (int i = 0; i < 12; ++i) du[i] = 0.1 * (i + 1) * (i % 2 ? -1 : 1);
  std::mt19937 gen(8);
  const Dense b = test::randomDense(7, 12, gen);
  double r[36];
  // r takes the 3 x 7 gradient table times the 7 x 12 B, 36 values in the same storage order as
  // expected.v.
  fibgrad(len, xi, y, z, Span<const double>(du), Span<const double>(b.v), Span<double>(r));
  auto u = [&](int k) { return du[k - 1]; };
  // Expected table: bending adds z and -y times the end-rotation differences to the axial strain;
  // rotations are weighted 0.25 at node 1 and 0.75 at node 2.
  const double eps = (u(7) - u(1) + z * (u(11) - u(5)) - y * (u(12) - u(6))) / len;
  const double g1 = (u(8) - u(2) - z * (u(10) - u(4))) / len;
  const double g2 = (u(9) - u(3) + y * (u(10) - u(4))) / len;
  const double rx = 0.25 * u(4) + 0.75 * u(10), ry = 0.25 * u(5) + 0.75 * u(11),
               rz = 0.25 * u(6) + 0.75 * u(12);
  Dense g(3, 7);
  const double rows[3][7] = {
      {eps, g1, g2, 0, 0, 0, 0}, {-rz, 0, rx, eps, g2, 0, 0}, {ry, -rx, 0, 0, 0, eps, g1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 7; ++j) g(i + 1, j + 1) = rows[i][j];
  const Dense expected = g * b;
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(r[i], expected.v[i], 1e-14);
}

TEST(SmallKernels, InPlaceAndBlockProducts) {
  Mat<3, 3> r;
  const double rv[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // columns (1,2,3), (4,5,6), (7,8,9)
  for (int i = 0; i < 9; ++i) r.v[i] = rv[i];
  double x1 = 1, x2 = 0, x3 = -1;
  // x becomes R x with R stored by columns: 1 times column 1 minus 1 times column 3 gives (-6, -6,
  // -6).
  mv3inpl(r, x1, x2, x3);
  EXPECT_EQ(x1, 1 - 7);
  EXPECT_EQ(x2, 2 - 8);
  EXPECT_EQ(x3, 3 - 9);
  // C(2:4, 1:3) := A(2:4, 1:3) R in 4 x 3 matrices; row 1 of C untouched.
  std::mt19937 gen(2);
  const Dense a = test::randomDense(4, 3, gen);
  Dense c(4, 3);
  // Every entry starts at 5, so row 1, which blk3mul must leave alone, is checked to still hold 5.
  for (double &v : c.v) v = 5.0;
  blk3mul(Span<const double>(a.v), Span<double>(c.v), r, 2, 1, 4);
  for (int i = 2; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0;
      for (int l = 1; l <= 3; ++l) s += a(i, l) * r(l, j);
      EXPECT_NEAR(c(i, j), s, 1e-15);
    }
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(c(1, j), 5.0);
  nulsub();
}

TEST(Celstr0, AddsTheShareToTheCellsOfTheNamedMaterialAndToElasticBeams) {
  // Property 1: fibre section (type 0) with one block and one deck, records 2 and 3 of isblk;
  // property 2: elastic beam (type 10); property 3: truss (type 11).
  const std::int32_t lpint = 8;
  const std::int32_t iptab[24] = {1, 1, 0, 1, 0,  0, 0, 0, //
                                  0, 0, 0, 0, 10, 0, 0, 0, //
                                  0, 0, 0, 0, 11, 0, 0, 0};
  // Record 1 belongs to another section; record 2: 2 x 2 cells of material 5 from cell 1;
  // record 3: a deck of 3 points of material 7 from cell 5.
  const std::int32_t isblk[12] = {1, 1, 0, 5, 2, 2, 0, 1000005, 1, 3, 4, 7};
  // Element 1: fibre, state word 10; element 2: elastic beam, row 2; element 3: truss.
  const std::int32_t lpros[6] = {1, 10, 2, 2, 3, 1};
  const std::int32_t items[8] = {1, 5, 2, 5, 3, 5, 1, 7};
  // Each share enters as a quarter of its value: 0.004 gives 0.001 and -0.002 gives -0.0005.
  // Element 1's cells count from state word 10, so block cells 1-4 land at rows 11-14 and deck
  // points 5-7 at rows 15-17.
  const double values[8] = {0.004, 1.0, 0.008, 1.0, 0.4, 1.0, -0.002, 1.0};
  std::vector<double> eicel(3 * 20, 0.5), elinit(12, 0.25);
  celstr0(Span<double>(eicel), Span<double>(elinit), Span<const std::int32_t>(lpros),
          Span<const std::int32_t>(iptab), Span<const std::int32_t>(isblk),
          Span<const std::int32_t>(items), Span<const double>(values), lpint, 4, 4);
  for (int row = 1; row <= 20; ++row) {
    double e1 = 0.5, e23 = 0.5;
    // The rows the shares reach also get words 2 and 3 set to 0; record 1 and the truss item
    // change nothing.
    if (row >= 11 && row <= 14) e1 = 0.5 + 0.001, e23 = 0.0;  // material 5 cells
    if (row >= 15 && row <= 17) e1 = 0.5 - 0.0005, e23 = 0.0; // material 7 points
    EXPECT_DOUBLE_EQ(eicel[3 * row - 3], e1) << row;
    EXPECT_EQ(eicel[3 * row - 2], e23) << row;
    EXPECT_EQ(eicel[3 * row - 1], e23) << row;
  }
  // The elastic beam's row 2 starts at word 6 of elinit; only that word gains 0.008 / 4 = 0.002.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(elinit[i], i == 6 ? 0.25 + 0.002 : 0.25) << i;
}

} // namespace
} // namespace tamos
