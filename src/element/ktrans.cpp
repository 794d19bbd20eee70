/*
 * Applies 6-by-6 node transforms to element stiffness matrices, held either square or as packed
 * lower triangles, and converts square storage to packed. It also supplies small column-major
 * helpers for matrix-vector products, 3-by-3 block turns and copies. Square matrices are read
 * through MatView with 1-based indices, and packed ones through packedPos. Each transform keeps a
 * work buffer or temporary blocks, because every new entry depends on a whole old row or column.
 */
#include "element/element.hpp"

namespace tamos {

// Replaces each 6-by-6 block at or below the diagonal with T B T^T, then fills the blocks above
// with their transposes. The input's off-diagonal upper blocks are never read.
void ktrans(Span<double> k, const Mat<6, 6> &t, std::int32_t nb) {
  const int n = 6 * nb;
  MatView<double> m(k, n, n);
  double work[6];
  for (int bi = 1; bi <= nb; ++bi) {
    const int c0 = 6 * (bi - 1);
    for (int bj = bi; bj <= nb; ++bj) {
      const int r0 = 6 * (bj - 1);
      // Columns: B(:, c) := T B(:, c).
      for (int c = 1; c <= 6; ++c) {
        for (int i = 1; i <= 6; ++i) {
          double s = 0.0;
          for (int l = 1; l <= 6; ++l) s += t(i, l) * m(r0 + l, c0 + c);
          work[i - 1] = s;
        }
        for (int i = 1; i <= 6; ++i) m(r0 + i, c0 + c) = work[i - 1];
      }
      // Rows: B(r, :) := B(r, :) T^T.
      for (int r = 1; r <= 6; ++r) {
        for (int j = 1; j <= 6; ++j) {
          double s = 0.0;
          for (int l = 1; l <= 6; ++l) s += m(r0 + r, c0 + l) * t(j, l);
          work[j - 1] = s;
        }
        for (int j = 1; j <= 6; ++j) m(r0 + r, c0 + j) = work[j - 1];
      }
    }
  }
  // The blocks above the diagonal mirror those below.
  for (int bi = 1; bi <= nb; ++bi)
    for (int bj = bi + 1; bj <= nb; ++bj)
      for (int c = 1; c <= 6; ++c)
        for (int r = 1; r <= 6; ++r)
          m(6 * (bi - 1) + r, 6 * (bj - 1) + c) = m(6 * (bj - 1) + c, 6 * (bi - 1) + r);
}

// Packs the lower triangle column by column into n(n+1)/2 entries; for n = 3 the order is (1,1),
// (2,1), (3,1), (2,2), (3,2), (3,3).
void kpack(Span<double> p, Span<const double> k, std::int32_t n) {
  if (n < 1) return;
  MatView<const double> m(k, n, n);
  std::int64_t pos = 0;
  for (int j = 1; j <= n; ++j)
    for (int i = j; i <= n; ++i) p[pos++] = m(i, j);
}

// Applies T^T P T to node k's six dofs in the packed symmetric matrix of nn nodes. It changes only
// the entries above node k's block, the block itself and the entries to its right.
void kcongr(Span<double> p, const Mat<6, 6> &t, std::int32_t k, std::int32_t nn) {
  const std::int64_t n = 6 * static_cast<std::int64_t>(nn);
  const std::int64_t s = 6 * static_cast<std::int64_t>(k - 1);
  auto at = [&](std::int64_t i, std::int64_t j) -> double & { return p(packedPos(i, j, n)); };
  double work[6];
  // Rows of earlier nodes: row terms in node k's columns times T.
  for (std::int64_t i = 1; i <= s; ++i) {
    for (int d = 1; d <= 6; ++d) {
      double sum = 0.0;
      for (int c = 1; c <= 6; ++c) sum += at(i, s + c) * t(c, d);
      work[d - 1] = sum;
    }
    for (int d = 1; d <= 6; ++d) at(i, s + d) = work[d - 1];
  }
  // Node k's diagonal block: T^T P_kk T.
  Mat<6, 6> pkk, tmp;
  for (int i = 1; i <= 6; ++i)
    for (int j = i; j <= 6; ++j) pkk(i, j) = pkk(j, i) = at(s + i, s + j);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double sum = 0.0;
      for (int l = 1; l <= 6; ++l) sum += pkk(i, l) * t(l, j);
      tmp(i, j) = sum;
    }
  for (int i = 1; i <= 6; ++i)
    for (int j = i; j <= 6; ++j) {
      double sum = 0.0;
      for (int l = 1; l <= 6; ++l) sum += t(l, i) * tmp(l, j);
      at(s + i, s + j) = sum;
    }
  // Columns of later nodes: T^T times the column terms in node k's rows.
  for (std::int64_t j = s + 7; j <= n; ++j) {
    for (int d = 1; d <= 6; ++d) {
      double sum = 0.0;
      for (int c = 1; c <= 6; ++c) sum += t(c, d) * at(s + c, j);
      work[d - 1] = sum;
    }
    for (int d = 1; d <= 6; ++d) at(s + d, j) = work[d - 1];
  }
}

// Sets y(i) to the sum over j of entry (i, j) times x(j); y is zeroed first, so it must not share
// storage with x. An n below 1 does nothing.
void matvec(Span<double> y, Span<const double> a, Span<const double> x, std::int32_t n) {
  if (n < 1) return;
  MatView<const double> m(a, n, n);
  for (int i = 1; i <= n; ++i) y(i) = 0.0;
  for (int j = 1; j <= n; ++j) {
    const double xj = x(j);
    for (int i = 1; i <= n; ++i) y(i) += m(i, j) * xj;
  }
}

// Overwrites b's 3-by-3 block at rows i..i+2 and columns j..j+2 with R^T times the same block of
// a, both column-major with n rows; the rest of b is untouched.
void rtblk3(Span<const double> a, Span<double> b, const Mat<3, 3> &r, std::int32_t i,
            std::int32_t j, std::int32_t n) {
  auto ia = [&](int row, int col) {
    return a[(row - 1) + static_cast<std::int64_t>(n) * (col - 1)];
  };
  for (int c = 0; c < 3; ++c)
    for (int l = 1; l <= 3; ++l) {
      double sum = 0.0;
      for (int m = 1; m <= 3; ++m) sum += r(m, l) * ia(i + m - 1, j + c);
      b[(i + l - 2) + static_cast<std::int64_t>(n) * (j + c - 1)] = sum;
    }
}

// Turns the first diagonal block by a on both sides, the lower off-diagonal block by b on the left
// and a on the right, and the second diagonal block by b. The upper off-diagonal block is left
// unchanged.
void ktrans2(Span<double> k, const Mat<6, 6> &a, const Mat<6, 6> &b) {
  MatView<double> m(k, 12, 12);
  // Block (r0, c0) := L B R^T with L, R 6 x 6.
  auto turn = [&](int r0, int c0, const Mat<6, 6> &left, const Mat<6, 6> &right) {
    Mat<6, 6> blk, tmp;
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) blk(i, j) = m(r0 + i, c0 + j);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) {
        double sum = 0.0;
        for (int l = 1; l <= 6; ++l) sum += left(i, l) * blk(l, j);
        tmp(i, j) = sum;
      }
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) {
        double sum = 0.0;
        for (int l = 1; l <= 6; ++l) sum += tmp(i, l) * right(j, l);
        m(r0 + i, c0 + j) = sum;
      }
  };
  turn(0, 0, a, a);
  turn(6, 0, b, a);
  turn(6, 6, b, b);
}

void copy33(Span<const double> a, Span<double> b) {
  for (int i = 0; i < 9; ++i) b[i] = a[i];
}

void cpyset(Span<double> a, Span<double> b, Span<double> c, Span<double> d, Span<const double> dsrc,
            Span<const double> asrc, Span<const double> bsrc, Span<const double> csrc,
            std::int32_t flag) {
  // c's six and d's twelve entries are always copied, but a's and b's three only when flag is
  // positive; the sources are passed in the order d, a, b, c.
  if (flag > 0)
    for (int i = 0; i < 3; ++i) {
      a[i] = asrc[i];
      b[i] = bsrc[i];
    }
  for (int i = 0; i < 6; ++i) c[i] = csrc[i];
  for (int i = 0; i < 12; ++i) d[i] = dsrc[i];
}

} // namespace tamos
