// Initial-stress matrix of the three-node fibre beam: the derivative of its end forces at the
// committed cell stresses with respect to the translations of its nodes.
//
// At a station the forces are T f_loc, and the force rows of f_loc sum w B^T sig over the cells.
// The translation columns of B hold only the gradients g_k = gx(:, 3k + 1) of the shape functions
// (the directors and the warping terms sit in the rotation columns), so node k gets
// w (g_k . sig, g_k,x sig_2 sqrt(ky), g_k,x sig_3 sqrt(kz)). The station frame R follows the axis
// tangent g1 = sum dN_a X_a, with e2 across the interpolated second director, which translations
// do not move. A translation of node a along i turns the frame by dR = R W (W skew, in proportion
// to dN_a) and so turns every position and director seen in the frame by -W, which turns the
// cell Jacobian J into J W; the node also moves in the frame by r = R(i, :), adding the rank-one
// term s(:, 3a + 1) r^T to J. Hence d gx = -W gx - g_a (r . gx), d det / det = r . g_a, and the
// forces move by dR f_loc + R d f_loc.
#include <cmath>

#include "element/element.hpp"

namespace tamos {

namespace {

double dot(const double *p, const double *q) {
  return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}

void cross(const double *p, const double *q, double *r) {
  crossv(Span<double>(r, 3), 1, Span<const double>(p, 3), Span<const double>(q, 3));
}

// The frame rate W = R^T dR of the station st at xi when the axis tangent g1 moves by e_i
// (i = 1..3): e1 = g1 / |g1|, e2 = unit(u x e1) with u the direction of the second director's
// interpolation, e3 = e1 x e2.
Mat<3, 3> frameRate(const QbStation &st, const QbeamNodes &q, double xi, int i) {
  double n[3], dn[3];
  shpq3(n, dn, xi);
  double g1[3] = {}, u[3] = {};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) {
      g1[c] += dn[k] * q.x[3 * k + c];
      u[c] += n[k] * q.b[3 * k + c];
    }
  const double lg1 = std::sqrt(dot(g1, g1)), lu = std::sqrt(dot(u, u));
  double e1[3], e2[3], w[3];
  for (int c = 0; c < 3; ++c) {
    e1[c] = st.t(c + 1, 1);
    e2[c] = st.t(c + 1, 2);
    u[c] /= lu;
  }
  cross(u, e1, w);
  const double lw = std::sqrt(dot(w, w));
  double de1[3], dw[3], de2[3], de3[3], t1[3], t2[3];
  for (int c = 0; c < 3; ++c) de1[c] = ((c == i - 1 ? 1.0 : 0.0) - e1[c] * e1[i - 1]) / lg1;
  cross(u, de1, dw);
  const double p2 = dot(e2, dw);
  for (int c = 0; c < 3; ++c) de2[c] = (dw[c] - e2[c] * p2) / lw;
  cross(de1, e2, t1);
  cross(e1, de2, t2);
  for (int c = 0; c < 3; ++c) de3[c] = t1[c] + t2[c];
  const double *de[3] = {de1, de2, de3};
  Mat<3, 3> wr;
  for (int p = 1; p <= 3; ++p)
    for (int col = 1; col <= 3; ++col)
      wr(p, col) =
          st.t(1, p) * de[col - 1][0] + st.t(2, p) * de[col - 1][1] + st.t(3, p) * de[col - 1][2];
  return wr;
}

// The force rows of B^T sig at the gradients gx: node k's three values at f[3k .. 3k + 2]; ry, rz
// the square roots of the shear factors across y and z.
void forceRows(double (&f)[9], const double (&gx)[9], const double (&sig)[3], double ry,
               double rz) {
  for (int k = 0; k < 3; ++k) {
    const double *g = gx + 3 * k;
    f[3 * k] = g[0] * sig[0] + g[1] * sig[1] + g[2] * sig[2];
    f[3 * k + 1] = g[0] * sig[1] * ry;
    f[3 * k + 2] = g[0] * sig[2] * rz;
  }
}

} // namespace

void qbkgeo(Mat<18, 18> &ks, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
            const FibreTables &t, const FibreCellsIn &c) {
  const double bw = t.rp(PropReal::Width), bh = t.rp(PropReal::Height);
  const double ry = std::sqrt(t.rp(PropReal::ShearY)), rz = std::sqrt(t.rp(PropReal::ShearZ));
  const std::int32_t nrec = t.ip(PropInt::Blocks) + t.ip(PropInt::Decks);
  const std::int64_t cell0 = t.ip(PropInt::FirstCell);
  Mat<9, 9> df; // d f_i / d X_j: node and component of the force, node and component moved

  for (int ip = 1; ip <= 2; ++ip) {
    const double xi = rule.xi[ip - 1], wgt = rule.w[ip - 1];
    QbStation st;
    if (qbstation(st, q, xi, bh) != 0) return;
    double n[3], dn[3];
    shpq3(n, dn, xi);
    const Mat<3, 3> wr[3] = {frameRate(st, q, xi, 1), frameRate(st, q, xi, 2),
                             frameRate(st, q, xi, 3)};
    double floc[9] = {};
    Mat<9, 9> dfl;

    for (std::int32_t rec = 1; rec <= nrec; ++rec) {
      const FibreRecord fr = fibreRecord(t, rec);
      if (!(std::abs(fr.row(MatReal::Modulus)) > 0)) continue;
      for (std::int64_t ic = 1; ic <= fr.ncell; ++ic) {
        const CellView<const double> cell = t.cell(cell0 + fr.c0 + ic);
        const std::int64_t r = row0 + 2 * (fr.c0 + ic - 1) + ip;
        const Span<const double> sgc = c.stress(r);
        const double sig[3] = {sgc(CellComp::Axial), sgc(CellComp::ShearY), sgc(CellComp::ShearZ)};
        QbCell pt;
        std::int32_t jac = 0;
        if (!qbcell(pt, st, xi, cell.y(), cell.z(), bw, bh, jac)) continue;
        const double w = 4 * cell.area() / (bw * bh) * wgt * pt.det;

        double g[9], f[9];
        for (int k = 0; k < 3; ++k)
          for (int m = 1; m <= 3; ++m) g[3 * k + m - 1] = pt.gx(m, 3 * k + 1);
        forceRows(f, g, sig, ry, rz);
        for (int k = 0; k < 9; ++k) floc[k] += w * f[k];

        for (int j = 0; j < 9; ++j) {
          const int a = j / 3, i = j % 3 + 1;
          const Mat<3, 3> &wj = wr[i - 1];
          double rg[3], dg[9], dfc[9];
          for (int k = 0; k < 3; ++k)
            rg[k] = st.t(i, 1) * g[3 * k] + st.t(i, 2) * g[3 * k + 1] + st.t(i, 3) * g[3 * k + 2];
          for (int k = 0; k < 3; ++k)
            for (int m = 1; m <= 3; ++m)
              dg[3 * k + m - 1] = -dn[a] * (wj(m, 1) * g[3 * k] + wj(m, 2) * g[3 * k + 1] +
                                            wj(m, 3) * g[3 * k + 2]) -
                                  g[3 * a + m - 1] * rg[k];
          forceRows(dfc, dg, sig, ry, rz);
          const double tr = rg[a];
          for (int k = 0; k < 9; ++k) dfl(k + 1, j + 1) += w * (dfc[k] + tr * f[k]);
        }
      }
    }

    // f = R f_loc node by node: dR = R W turns f_loc, R turns its rate.
    for (int j = 0; j < 9; ++j) {
      const Mat<3, 3> &wj = wr[j % 3];
      const double s = dn[j / 3];
      for (int o = 0; o < 9; o += 3) {
        double v[3];
        for (int p = 1; p <= 3; ++p)
          v[p - 1] = s * (wj(p, 1) * floc[o] + wj(p, 2) * floc[o + 1] + wj(p, 3) * floc[o + 2]) +
                     dfl(o + p, j + 1);
        for (int i = 1; i <= 3; ++i)
          df(o + i, j + 1) += st.t(i, 1) * v[0] + st.t(i, 2) * v[1] + st.t(i, 3) * v[2];
      }
    }
  }

  // The symmetric part of the forces against the translations.
  auto dof = [](int j) { return 6 * (j / 3) + j % 3 + 1; };
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) ks(dof(i), dof(j)) += (df(i + 1, j + 1) + df(j + 1, i + 1)) / 2;
}

} // namespace tamos
