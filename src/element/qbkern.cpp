// Cell operators of the three-node fibre beam: the strain-displacement and displacement-gradient
// matrices of a cell point and the warping terms of a thin-walled section.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

// Each node fills six columns. Translations give the axial row d(1,1) and the two shear rows. The
// three rotation columns combine the director gradients with columns q of the scaled skew
// matrices.
void b0qb(Mat<3, 18> &bm, double b, double h, const Mat<3, 9> &gx, Span<const double> sa,
          Span<const double> sb) {
  for (int k = 0; k < 3; ++k) {
    // D(i, j): gradient along x_i of the section term j of node k; A, B: the skew matrices of
    // the node's directors with the scale of the section.
    auto d = [&](int i, int j) { return gx(i, 3 * k + j); };
    auto a = [&](int i, int q) { return b / 2 * sa[9 * k + (i - 1) + 3 * (q - 1)]; };
    auto s = [&](int i, int q) { return h / 2 * sb[9 * k + (i - 1) + 3 * (q - 1)]; };
    const int o = 6 * k;
    bm(1, o + 1) = d(1, 1);
    bm(2, o + 1) = d(2, 1);
    bm(3, o + 1) = d(3, 1);
    bm(1, o + 2) = 0.0;
    bm(2, o + 2) = d(1, 1);
    bm(3, o + 2) = 0.0;
    bm(1, o + 3) = 0.0;
    bm(2, o + 3) = 0.0;
    bm(3, o + 3) = d(1, 1);
    for (int q = 1; q <= 3; ++q) {
      bm(1, o + 3 + q) = d(1, 2) * a(1, q) + d(1, 3) * s(1, q);
      bm(2, o + 3 + q) =
          d(2, 2) * a(1, q) + d(1, 2) * a(2, q) + d(2, 3) * s(1, q) + d(1, 3) * s(2, q);
      bm(3, o + 3 + q) =
          d(3, 2) * a(1, q) + d(1, 2) * a(3, q) + d(3, 3) * s(1, q) + d(1, 3) * s(3, q);
    }
  }
}

// The section coordinates map to natural ones by 2y/b and 2z/h. For example, y = b/4 gives deta =
// 0.5, and y = ±b/2 gives ±1.
bool qbcell(QbCell &p, const QbStation &st, double xi, double y, double z, double b, double h,
            std::int32_t &ierr) {
  double n[3];
  Mat<3, 9> s;
  shpqb(n, s, xi, 2 * y / b, 2 * z / h);
  std::int32_t bad = 0;
  qbjacob(p.jinv, p.det, p.gx, 3, s, Span<const double>(st.x), b, h, Span<const double>(st.a),
          Span<const double>(st.b), bad);
  // The cell's own failure adds to ierr only while ierr is not negative. Once ierr is positive,
  // every later call returns false and bm is not formed.
  if (bad != 0 && ierr >= 0) ierr += bad;
  if (bad != 0 || ierr > 0) return false;
  b0qb(p.bm, b, h, p.gx, Span<const double>(st.sa), Span<const double>(st.sb));
  return true;
}

// Row 3(m-1) + i holds the derivative of displacement component i along x_m. Translation column i
// of node k takes gx(m, 3k+1), and the rotation columns take the scaled skew terms.
void gmatqb(Mat<9, 18> &g, double b, double h, const Mat<3, 9> &gx, Span<const double> sa,
            Span<const double> sb, Trace tr) {
  g = Mat<9, 18>{};
  for (int k = 0; k < 3; ++k)
    for (int m = 1; m <= 3; ++m)
      for (int i = 1; i <= 3; ++i) {
        const int row = 3 * (m - 1) + i;
        g(row, 6 * k + i) = gx(m, 3 * k + 1);
        for (int q = 1; q <= 3; ++q)
          g(row, 6 * k + 3 + q) = b / 2 * gx(m, 3 * k + 2) * sa[9 * k + (i - 1) + 3 * (q - 1)] +
                                  h / 2 * gx(m, 3 * k + 3) * sb[9 * k + (i - 1) + 3 * (q - 1)];
      }
  // At trace level 3, only the first six columns (node 1's) of each of the nine rows are listed.
  if (tr.at(3)) {
    lput(listing(), " ** G matrix **");
    for (int r = 1; r <= 9; ++r) {
      double row[6];
      for (int j = 1; j <= 6; ++j) row[j - 1] = g(r, j);
      lput(listing(), r, Span<const double>(row));
    }
  }
}

// Only x[0], x[3] and x[6] enter dxidx = 1/(dx/dxi). For ends at 0 and L with the middle at L/2,
// dx/dxi = L/2 at any xi, so dxidx = 2/L. bm is added to, so it must already hold b0qb's rows,
// while g is overwritten.
void qbwarp(Mat<3, 18> &bm, Mat<3, 3> &g, Span<const double> v3, double &dxidx,
            const Mat<3, 3> &jinv, double xi, double b, double h, double wn, double wy, double wz,
            Span<const double> x) {
  double n[3], dn[3];
  shpq3(n, dn, xi);
  // The second derivatives of the quadratic shape functions do not depend on xi.
  static const double d2n[3] = {1.0, 1.0, -2.0};
  dxidx = 1.0 / (dn[0] * x[0] + dn[1] * x[3] + dn[2] * x[6]);
  for (int a = 0; a < 3; ++a) {
    const double nat[3] = {wn * d2n[a], b / 2 * wy * dn[a], h / 2 * wz * dn[a]};
    for (int i = 1; i <= 3; ++i)
      g(i, a + 1) = jinv(i, 1) * nat[0] + jinv(i, 2) * nat[1] + jinv(i, 3) * nat[2];
    const double cx = v3[3 * a] * dxidx, cy = v3[3 * a + 1] * dxidx, cz = v3[3 * a + 2] * dxidx;
    const int o = 6 * a;
    bm(1, o + 4) += g(1, a + 1) * cx;
    bm(2, o + 4) += g(2, a + 1) * cx;
    bm(3, o + 4) += g(3, a + 1) * cx;
    bm(2, o + 5) += g(1, a + 1) * cy;
    bm(3, o + 6) += g(1, a + 1) * cz;
  }
}

// Uses the g and dxidx from qbwarp, so it must follow that call. It adds each node's warping term
// into rotation column k of the gradient rows 3(j-1) + k.
void qbwarpg(Mat<9, 18> &gd, const Mat<3, 3> &g, Span<const double> v3, double dxidx) {
  for (int a = 0; a < 3; ++a)
    for (int k = 1; k <= 3; ++k)
      for (int j = 1; j <= 3; ++j)
        gd(3 * (j - 1) + k, 6 * a + 3 + k) += v3[3 * a + k - 1] * g(j, a + 1) * dxidx;
}

} // namespace tamos
