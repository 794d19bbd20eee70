/*
 * Tests of the dense kernels that turn, pack and multiply element matrices. Each test builds its
 * expected result with test::Dense products, transposes or hand sums, then runs the kernel on the
 * same numbers and compares term by term. ktrans, kcongr and ktrans2 are checked against R K R^T
 * or B^T P B forms. kpack and the hand packing in pack share one upper-triangle row layout, which
 * lets the kcongr test compare packed vectors. matvec, rtblk3, cpyset and copy33 are also checked
 * for the words they must leave alone.
 */
#include <gtest/gtest.h>

#include <random>

#include "dense.hpp"
#include "element/element.hpp"

namespace tamos {
namespace {

using test::Dense;

// Both types index from 1, so only the leading 6 x 6 of d is read.
Mat<6, 6> toMat6(const Dense &d) {
  Mat<6, 6> m;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) m(i, j) = d(i, j);
  return m;
}

// A rotation made of the axes of an oblique frame, in both diagonal blocks.
Mat<6, 6> someRotation() {
  Mat<6, 6> t;
  std::int32_t status = -1;
  const double v[3] = {0.2, 0.4, 1.0};
  elrot(t, 0, 0, 0, 1.0, -2.0, 0.5, Span<const double>(v), status);
  return t;
}

// Repeats t along the diagonal nb times, giving the 6nb x 6nb R for the expected R S R^T.
Dense blockDiag(const Mat<6, 6> &t, int nb) {
  Dense r(6 * nb, 6 * nb);
  for (int b = 0; b < nb; ++b)
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) r(6 * b + i, 6 * b + j) = t(i, j);
  return r;
}

class KtransBlocks : public ::testing::TestWithParam<int> {};

TEST_P(KtransBlocks, GivesTKTransposeOfTheMatrixBuiltFromTheLowerBlocks) {
  const int nb = GetParam(), n = 6 * nb;
  std::mt19937 g(11 + nb);
  Dense k = test::randomDense(n, n, g); // upper off-diagonal blocks unrelated to the lower ones
  Dense sym = k;
  // Each upper off-diagonal block (bi, bj) becomes the transpose of the lower block (bj, bi), so
  // the expected result depends only on the lower blocks. Diagonal blocks stay unsymmetric.
  for (int bi = 0; bi < nb; ++bi)
    for (int bj = bi + 1; bj < nb; ++bj)
      for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) sym(6 * bi + i, 6 * bj + j) = k(6 * bj + j, 6 * bi + i);
  const Mat<6, 6> t = someRotation();
  const Dense r = blockDiag(t, nb);
  const Dense expected = r * sym * test::transpose(r);
  ktrans(Span<double>(k.v), t, nb);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) EXPECT_NEAR(k(i, j), expected(i, j), 1e-14) << i << "," << j;
}

// nb = 1 transforms the single (unsymmetric) block and copies nothing.
INSTANTIATE_TEST_SUITE_P(Nodes, KtransBlocks, ::testing::Values(1, 2, 3));

TEST(Kpack, IdentityOfOrder12HasItsOnesAtTheRowStarts) {
  Dense k = Dense::identity(12);
  double p[78];
  kpack(Span<double>(p), Span<const double>(k.v), 12);
  // Row i of a packed order-12 triangle starts after rows of 12, 11, … terms: row 2 at 1 + 12 =
  // 13, row 3 at 13 + 11 = 24, the last at 12 x 13 / 2 = 78.
  const int ones[12] = {1, 13, 24, 34, 43, 51, 58, 64, 69, 73, 76, 78};
  int next = 0;
  // next advances only on a match, so ones must be listed in ascending order.
  for (int pos = 1; pos <= 78; ++pos) {
    const bool one = next < 12 && ones[next] == pos;
    EXPECT_EQ(p[pos - 1], one ? 1.0 : 0.0) << pos;
    if (one) ++next;
  }
}

TEST(Kpack, TermIJOfASymmetricMatrixLandsAtItsPackedPosition) {
  std::mt19937 g(3);
  const Dense k = test::randomSymmetric(7, g);
  double p[28];
  kpack(Span<double>(p), Span<const double>(k.v), 7);
  for (int i = 1; i <= 7; ++i)
    for (int j = i; j <= 7; ++j)
      EXPECT_EQ(p[(i - 1) * 7 - (i - 1) * (i - 2) / 2 + (j - i)], k(i, j));
  double untouched[1] = {5.0};
  // Order 0 packs nothing, so the sentinel 5 must survive.
  kpack(Span<double>(untouched), Span<const double>(k.v), 0);
  EXPECT_EQ(untouched[0], 5.0);
}

// Row-by-row upper triangle, the same layout the Kpack tests check.
std::vector<double> pack(const Dense &k) {
  std::vector<double> p;
  for (int i = 1; i <= k.rows; ++i)
    for (int j = i; j <= k.rows; ++j) p.push_back(k(i, j));
  return p;
}

class KcongrNode : public ::testing::TestWithParam<int> {};

// k = 1 has no earlier rows and k = nn no later columns to turn.
TEST_P(KcongrNode, GivesBTransposePBWithTOnTheNodesBlock) {
  // Three nodes of six dofs. b is the identity except for t on node k's diagonal block, so B^T P B
  // changes only node k's rows and columns.
  const int k = GetParam(), nn = 3, n = 18;
  std::mt19937 g(5 + k);
  const Dense p = test::randomSymmetric(n, g);
  const Dense t = test::randomDense(6, 6, g);
  Dense b = Dense::identity(n);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) b(6 * (k - 1) + i, 6 * (k - 1) + j) = t(i, j);
  const std::vector<double> expected = pack(test::transpose(b) * p * b);
  std::vector<double> packed = pack(p);
  kcongr(Span<double>(packed), toMat6(t), k, nn);
  ASSERT_EQ(packed.size(), expected.size());
  for (size_t i = 0; i < packed.size(); ++i) EXPECT_NEAR(packed[i], expected[i], 1e-14) << i;
}

INSTANTIATE_TEST_SUITE_P(Nodes, KcongrNode, ::testing::Values(1, 2, 3));

TEST(Kcongr, IdentityLeavesThePackedMatrixUnchanged) {
  std::mt19937 g(9);
  const std::vector<double> p0 = pack(test::randomSymmetric(12, g));
  std::vector<double> p = p0;
  // The identity at node 2 of 2 must reproduce every word exactly, not just within rounding.
  kcongr(Span<double>(p), toMat6(Dense::identity(6)), 2, 2);
  EXPECT_EQ(p, p0);
}

TEST(Matvec, FormsAxAndLeavesYAloneForAnEmptyMatrix) {
  const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10}; // columns (1,2,3), (4,5,6), (7,8,10)
  const double x[3] = {1, -1, 2};
  double y[3] = {9, 9, 9};
  // Column-major A of order 3: y1 = 1·1 + 4·(-1) + 7·2 = 11.
  matvec(Span<double>(y), Span<const double>(a), Span<const double>(x), 3);
  EXPECT_EQ(y[0], 1 - 4 + 14);
  EXPECT_EQ(y[1], 2 - 5 + 16);
  EXPECT_EQ(y[2], 3 - 6 + 20);
  double z[1] = {9};
  matvec(Span<double>(z), Span<const double>(a), Span<const double>(x), 0);
  EXPECT_EQ(z[0], 9);
}

TEST(UnreachedKernels, BlockProductsMatchTheirDenseForms) {
  std::mt19937 g(21);
  // rtblk3: B(2:4, 3:5) := R^T A(2:4, 3:5) in 6 x 6 matrices; nothing else of B written.
  const Dense a = test::randomDense(6, 6, g);
  const Dense r = test::randomDense(3, 3, g);
  Mat<3, 3> rm;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) rm(i, j) = r(i, j);
  Dense b(6, 6);
  // Filling with 4 exposes any write outside the 3 x 3 target block.
  for (double &x : b.v) x = 4.0;
  rtblk3(Span<const double>(a.v), Span<double>(b.v), rm, 2, 3, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      if (i >= 2 && i <= 4 && j >= 3 && j <= 5) {
        double s = 0;
        // Block row i uses column i-1 of R against rows 2 to 4 of A, which is R^T times the
        // sub-block.
        for (int l = 1; l <= 3; ++l) s += r(l, i - 1) * a(l + 1, j);
        EXPECT_NEAR(b(i, j), s, 1e-15);
      } else {
        EXPECT_EQ(b(i, j), 4.0);
      }
    }
  // ktrans2: lower blocks turned with A at node 1 and B at node 2; K12 untouched.
  Dense k = test::randomDense(12, 12, g);
  const Dense k0 = k;
  const Dense ta = test::randomDense(6, 6, g), tb = test::randomDense(6, 6, g);
  ktrans2(Span<double>(k.v), toMat6(ta), toMat6(tb));
  auto block = [](const Dense &m, int r0, int c0) {
    Dense s(6, 6);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) s(i, j) = m(r0 + i, c0 + j);
    return s;
  };
  // Expected blocks are A K11 A^T, B K21 A^T and B K22 B^T. K12 must stay as in k0.
  const Dense e11 = ta * block(k0, 0, 0) * test::transpose(ta);
  const Dense e21 = tb * block(k0, 6, 0) * test::transpose(ta);
  const Dense e22 = tb * block(k0, 6, 6) * test::transpose(tb);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      EXPECT_NEAR(k(i, j), e11(i, j), 1e-14);
      EXPECT_NEAR(k(6 + i, j), e21(i, j), 1e-14);
      EXPECT_NEAR(k(6 + i, 6 + j), e22(i, j), 1e-14);
      EXPECT_EQ(k(i, 6 + j), k0(i, 6 + j));
    }
}

TEST(UnreachedKernels, CpysetCopiesTheFirstTwoOnlyWhenTheFlagIsPositive) {
  const double asrc[3] = {1, 2, 3}, bsrc[3] = {4, 5, 6}, csrc[6] = {7, 8, 9, 10, 11, 12};
  double dsrc[12];
  for (int i = 0; i < 12; ++i) dsrc[i] = 20 + i;
  // a and b start at zero, so flag 0 shows that nothing was copied into them.
  for (int flag : {0, 1}) {
    double a[3] = {}, b[3] = {}, c[6] = {}, d[12] = {};
    cpyset(Span<double>(a), Span<double>(b), Span<double>(c), Span<double>(d),
           Span<const double>(dsrc), Span<const double>(asrc), Span<const double>(bsrc),
           Span<const double>(csrc), flag);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(a[i], flag > 0 ? asrc[i] : 0.0);
      EXPECT_EQ(b[i], flag > 0 ? bsrc[i] : 0.0);
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c[i], csrc[i]);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(d[i], dsrc[i]);
  }
  double m[9];
  const double src[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // copy33 takes its source first and its destination second.
  copy33(Span<const double>(src), Span<double>(m));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], src[i]);
}

} // namespace
} // namespace tamos
