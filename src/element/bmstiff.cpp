// Small dense-matrix routines that no path of the program calls.
#include "element/element.hpp"

namespace tamos {

// Builds the 12 x 12 stiffness of a two-node beam with shear deformation, dofs 1-6 at the first
// node and 7-12 at the second; for example, e = 200, area = 2 and len = 4 give k(1,1) = k(7,7) =
// 100 and k(1,7) = -100.
void bmstiff(Mat<12, 12> &k, Span<const double> s, double e, double g, double len) {
  const double area = s(1), iy = s(4), iz = s(5), tj = s(7), ky = s(8), kz = s(9);
  // Starts from zero, so every term that no pair or sym call sets, such as the couplings between
  // the two bending planes, stays zero.
  k = Mat<12, 12>{};
  auto pair = [&](int i, int j, double diag, double off) {
    k(i, i) = k(j, j) = diag;
    k(i, j) = k(j, i) = off;
  };
  auto sym = [&](int i, int j, double v) { k(i, j) = k(j, i) = v; };
  pair(1, 7, e * area / len, -e * area / len);
  pair(2, 8, g * area / (ky * len), -g * area / (ky * len));
  pair(3, 9, g * area / (kz * len), -g * area / (kz * len));
  pair(4, 10, g * tj / len, -g * tj / len);
  // Bending about y (w, theta-y) with the shear strain (w2 - w1)/L + (theta-y1 + theta-y2)/2.
  pair(5, 11, g * area * len / (4 * kz) + e * iy / len, g * area * len / (4 * kz) - e * iy / len);
  // These terms come from L (GA/kz) b b^T with b = (-1/L, 1/2, 1/L, 1/2) on (w1, theta-y1, w2,
  // theta-y2); for example, w1 with theta-y1 gives -GA/(2 kz).
  const double cz = g * area / (2 * kz);
  sym(3, 5, -cz);
  sym(3, 11, -cz);
  sym(9, 5, cz);
  sym(9, 11, cz);
  // Bending about z (v, theta-z) with the shear strain (v2 - v1)/L - (theta-z1 + theta-z2)/2.
  pair(6, 12, g * area * len / (4 * ky) + e * iz / len, g * area * len / (4 * ky) - e * iz / len);
  // Here b = (-1/L, -1/2, 1/L, -1/2) on (v1, theta-z1, v2, theta-z2), so the sign of each coupling
  // is the reverse of the y plane's.
  const double cy = g * area / (2 * ky);
  sym(2, 6, cy);
  sym(2, 12, cy);
  sym(8, 6, -cy);
  sym(8, 12, -cy);
}

void mxvodd(Span<double> x, Span<const double> a, std::int32_t n, Span<double> w) {
  // With n below 1, x and w are left untouched.
  if (n < 1) return;
  MatView<const double> m(a, n, n);
  for (int i = 1; i <= n; ++i) {
    w(i) = 0.0;
    for (int j = 1; j <= n; ++j) w(j) += m(i, j) * x(j);
    for (int j = 1; j <= n; ++j) x(j) = w(j);
  }
}

namespace {
// K := B^T K B for a 12 x 12 matrix, B the identity except T on the block at offset q.
void turnNode(Mat<12, 12> &k, const Mat<6, 6> &t, int q) {
  // Holds one row, then one column, of six products, so the block is overwritten only after all
  // six have read the old terms.
  double work[6];
  // The first pass forms K T on columns q+1 to q+6; the second forms T^T times that result on rows
  // q+1 to q+6.
  for (int i = 1; i <= 12; ++i) {
    for (int j = 1; j <= 6; ++j) {
      double s = 0.0;
      for (int l = 1; l <= 6; ++l) s += k(i, q + l) * t(l, j);
      work[j - 1] = s;
    }
    for (int j = 1; j <= 6; ++j) k(i, q + j) = work[j - 1];
  }
  for (int j = 1; j <= 12; ++j) {
    for (int i = 1; i <= 6; ++i) {
      double s = 0.0;
      for (int l = 1; l <= 6; ++l) s += t(l, i) * k(q + l, j);
      work[i - 1] = s;
    }
    for (int i = 1; i <= 6; ++i) k(q + i, j) = work[i - 1];
  }
}
} // namespace

void trnod1(Mat<12, 12> &k, const Mat<6, 6> &t, Span<double> d) {
  // Offset 0 turns the first node's block; d then takes rows 6 and 12 of columns 1 to 6, so d
  // needs 12 terms.
  turnNode(k, t, 0);
  for (int c = 1; c <= 6; ++c) {
    d(c) = k(6, c);
    d(6 + c) = k(12, c);
  }
}

void trnod2(Mat<12, 12> &k, const Mat<6, 6> &t, Span<double> d) {
  // Offset 6 turns the second node's block, and d takes rows 6 and 12 of columns 7 to 12.
  turnNode(k, t, 6);
  for (int c = 1; c <= 6; ++c) {
    d(c) = k(6, 6 + c);
    d(6 + c) = k(12, 6 + c);
  }
}

void fibgrad(double len, double xi, double y, double z, Span<const double> du, Span<const double> b,
             Span<double> r) {
  const double eps = (du(7) - du(1) + z * (du(11) - du(5)) - y * (du(12) - du(6))) / len;
  const double g1 = (du(8) - du(2) - z * (du(10) - du(4))) / len;
  const double g2 = (du(9) - du(3) + y * (du(10) - du(4))) / len;
  // The rotations are interpolated linearly in xi: xi = -1 gives du(4), xi = 1 gives du(10), and
  // xi = 0 gives their mean.
  const double rx = ((1 - xi) * du(4) + (1 + xi) * du(10)) / 2;
  const double ry = ((1 - xi) * du(5) + (1 + xi) * du(11)) / 2;
  const double rz = ((1 - xi) * du(6) + (1 + xi) * du(12)) / 2;
  Mat<3, 7> g;
  g(1, 1) = eps, g(1, 2) = g1, g(1, 3) = g2;
  g(2, 1) = -rz, g(2, 3) = rx, g(2, 4) = eps, g(2, 5) = g2;
  g(3, 1) = ry, g(3, 2) = -rx, g(3, 6) = eps, g(3, 7) = g1;
  MatView<const double> bm(b, 7, 12);
  MatView<double> rm(r, 3, 12);
  // r, 3 x 12, is the product of the 3 x 7 g and the 7 x 12 b.
  for (int c = 1; c <= 12; ++c)
    for (int i = 1; i <= 3; ++i) {
      double s = 0.0;
      for (int m = 1; m <= 7; ++m) s += g(i, m) * bm(m, c);
      rm(i, c) = s;
    }
}

void nulsub() {}

void trsym6(Mat<6, 6> &a, const Mat<6, 6> &t, Span<double> d) {
  // at holds A T, so a can be overwritten with T^T A T while the second loop reads only at; d then
  // receives row 6 of the result.
  Mat<6, 6> at;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double s = 0.0;
      for (int l = 1; l <= 6; ++l) s += a(i, l) * t(l, j);
      at(i, j) = s;
    }
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double s = 0.0;
      for (int l = 1; l <= 6; ++l) s += t(l, i) * at(l, j);
      a(i, j) = s;
    }
  for (int c = 1; c <= 6; ++c) d(c) = a(6, c);
}

void mv3inpl(const Mat<3, 3> &r, double &x1, double &x2, double &x3) {
  // Keeps the old values, so x2 and x3 are still computed from the x1 and x2 that came in.
  const double a = x1, b = x2, c = x3;
  x1 = r(1, 1) * a + r(1, 2) * b + r(1, 3) * c;
  x2 = r(2, 1) * a + r(2, 2) * b + r(2, 3) * c;
  x3 = r(3, 1) * a + r(3, 2) * b + r(3, 3) * c;
}

void blk3mul(Span<const double> a, Span<double> c, const Mat<3, 3> &r, std::int32_t i,
             std::int32_t j, std::int32_t ld) {
  // The column counts come from the span sizes divided by ld; only the 3 x 3 block of c whose
  // corner is (i, j) is written.
  const int cols = static_cast<int>(a.size() / ld);
  MatView<const double> am(a, ld, cols);
  MatView<double> cm(c, ld, static_cast<int>(c.size() / ld));
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q) {
      double s = 0.0;
      for (int l = 0; l < 3; ++l) s += am(i + p, j + l) * r(l + 1, q + 1);
      cm(i + p, j + q) = s;
    }
}

void celstr0(Span<double> eicel, Span<double> elinit, Span<const std::int32_t> lpros,
             Span<const std::int32_t> iptab, Span<const std::int32_t> isblk,
             Span<const std::int32_t> items, Span<const double> values, std::int32_t lpint,
             std::int32_t nincr, std::int32_t nitems) {
  // Only the strain load of the cell points is written.
  const CellPointRecords cells({}, {}, {}, {}, eicel, {});
  for (std::int32_t t = 1; t <= nitems; ++t) {
    const CellLoadItem<const std::int32_t, const double> it(items, values, t);
    const std::int64_t e = it.element();
    const std::int32_t mat = it.material();
    // Each call adds one increment's share, e.g. a strain of 0.003 with nincr = 3 adds 0.001.
    const double share = it.strain() / nincr;
    const std::int64_t p = elemRef(lpros, e).property();
    const std::int64_t w = elemRef(lpros, e).stateRow();
    const PropView<const std::int32_t, const double> prop(iptab, {}, {}, lpint, 0, p);
    if (prop.kind().type == ElemType::fibreBeam) {
      // For example, FirstBlock = 10, Blocks = 2 and Decks = 1 cover records 11 to 13.
      const std::int64_t first = prop.word(PropInt::FirstBlock) + 1,
                         last = prop.word(PropInt::FirstBlock) + prop.word(PropInt::Blocks) +
                                prop.word(PropInt::Decks);
      for (std::int64_t rec = first; rec <= last; ++rec) {
        const BlockRecordIn blk(isblk, rec);
        // Only the blocks of the item's material get the strain.
        if (blk.material() != mat) continue;
        for (std::int64_t i = 1; i <= blk.cells(); ++i) {
          // The cell's row is w plus the block's first cell plus i; axial strain accumulates
          // across items, while both shears are set to zero.
          const Span<double> imposed = cells.imposed(w + blk.firstCell() + i);
          imposed(CellComp::Axial) += share;
          imposed(CellComp::ShearY) = 0.0;
          imposed(CellComp::ShearZ) = 0.0;
        }
      }
    } else if (prop.kind().type == ElemType::elasticBeam) {
      rodRow(elinit, w)(RodReal::Axial) += share;
    }
  }
}

} // namespace tamos
