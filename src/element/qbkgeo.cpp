// Initial-stress matrix of the three-node fibre beam: the derivative of the end forces of the
// committed cell stresses with respect to the translations of the nodes.
//
// The forces are f = sum over the stations of T f_loc, f_loc = sum over the cells of w B^T sigma
// in the station frame R = (e1, e2, e3), e1 along the tangent g1 = sum dN_a X_a of the axis and
// e2 across g3 = (h/2) sum N_a V2_a. A translation dX of the nodes, at fixed stress, turns the
// frame (dR from dg1 = sum dN_a dX_a), so that T f_loc turns with it, and moves what the cells
// see in the frame: the node positions R^T X by dR^T X + R^T dX, the directors R^T V by dR^T V.
// Through them the cell Jacobian (d J^-1 = -J^-1 dJ J^-1, d det = det tr(dJ J^-1)), the
// gradients, B (linear in the gradients and, in its rotation columns, in the skew matrices of
// the directors) and the warping terms change. The directors themselves stay as stored within
// an increment, so no rotation moves the geometry.
#include <cmath>

#include "element/element.hpp"

namespace tamos {

namespace {

void cross(const double *p, const double *q, double *r) {
  crossv(Span<double>(r, 3), 1, Span<const double>(p, 3), Span<const double>(q, 3));
}

double dot(const double *p, const double *q) {
  return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}

// What one direction of the node translations (node a, component i) changes in a station: the
// frame rate dr and the rates of the node positions, directors, their cross products and skew
// matrices in the frame, and the relative rate of dxi/dx.
struct Rate {
  Mat<3, 3> dr, w; // w = R^T dR, skew
  double dx[9] = {}, da[9] = {}, db[9] = {}, dv3[9] = {}, dsa[27] = {}, dsb[27] = {};
  double ddxi = 0;
};

// The rates of direction (a, i) at the station st of xi.
void stationRate(Rate &r, const QbStation &st, const QbeamNodes &q, double xi, double h, int a,
                 int i) {
  double n[3], dn[3];
  shpq3(n, dn, xi);
  double g1[3] = {}, g3[3] = {};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) {
      g1[c] += dn[k] * q.x[3 * k + c];
      g3[c] += h / 2 * n[k] * q.b[3 * k + c];
    }
  const double lg1 = std::sqrt(dot(g1, g1)), lg3 = std::sqrt(dot(g3, g3));
  double e1[3], e2[3], u[3], w[3];
  for (int c = 0; c < 3; ++c) {
    e1[c] = st.t(c + 1, 1);
    e2[c] = st.t(c + 1, 2);
    u[c] = g3[c] / lg3;
  }
  cross(u, e1, w);
  const double lw = std::sqrt(dot(w, w));
  // e1 = g1 / |g1|, e2 = (u x e1) / |u x e1|, e3 = e1 x e2.
  double dg1[3] = {}, de1[3], dw[3], de2[3], de3[3], t1[3], t2[3];
  dg1[i] = dn[a];
  const double p1 = dot(e1, dg1);
  for (int c = 0; c < 3; ++c) de1[c] = (dg1[c] - e1[c] * p1) / lg1;
  cross(u, de1, dw);
  const double p2 = dot(e2, dw);
  for (int c = 0; c < 3; ++c) de2[c] = (dw[c] - e2[c] * p2) / lw;
  cross(de1, e2, t1);
  cross(e1, de2, t2);
  for (int c = 0; c < 3; ++c) de3[c] = t1[c] + t2[c];
  for (int c = 1; c <= 3; ++c) {
    r.dr(c, 1) = de1[c - 1];
    r.dr(c, 2) = de2[c - 1];
    r.dr(c, 3) = de3[c - 1];
  }
  for (int p = 1; p <= 3; ++p)
    for (int q2 = 1; q2 <= 3; ++q2)
      r.w(p, q2) = st.t(1, p) * r.dr(1, q2) + st.t(2, p) * r.dr(2, q2) + st.t(3, p) * r.dr(3, q2);
  // local = R^T global: the rate dR^T global, plus R^T dX for the positions.
  for (int k = 0; k < 3; ++k)
    for (int col = 1; col <= 3; ++col) {
      double sx = 0, sa = 0, sb = 0;
      for (int c = 1; c <= 3; ++c) {
        sx += r.dr(c, col) * q.x[3 * k + c - 1];
        sa += r.dr(c, col) * q.a[3 * k + c - 1];
        sb += r.dr(c, col) * q.b[3 * k + c - 1];
      }
      if (k == a) sx += st.t(i + 1, col);
      r.dx[3 * k + col - 1] = sx;
      r.da[3 * k + col - 1] = sa;
      r.db[3 * k + col - 1] = sb;
    }
  double c1[9], c2[9];
  crossv(Span<double>(c1), 3, Span<const double>(r.da), Span<const double>(st.b));
  crossv(Span<double>(c2), 3, Span<const double>(st.a), Span<const double>(r.db));
  for (int k = 0; k < 9; ++k) r.dv3[k] = c1[k] + c2[k];
  skewm(Span<const double>(r.da), Span<const double>(r.db), Span<double>(r.dsa),
        Span<double>(r.dsb), 3);
  // dxi/dx = 1 / sum dN_k x_k,1: its relative rate.
  const double sum = dn[0] * st.x[0] + dn[1] * st.x[3] + dn[2] * st.x[6];
  r.ddxi = -(dn[0] * r.dx[0] + dn[1] * r.dx[3] + dn[2] * r.dx[6]) / sum;
}

} // namespace

void qbkgeo(Mat<18, 18> &ks, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
            const FibreTables &t, const FibreCellsIn &c) {
  const double bw = t.rp(11), bh = t.rp(12);
  const double ky = t.rp(8), kz = t.rp(9), kt = t.rp(10);
  const std::int32_t nrec = t.ip(1) + t.ip(2);
  const std::int64_t cell0 = t.ip(8);
  const bool warping = t.ip(6) > 0;
  Mat<18, 9> df; // d f / d X_j, j = 3 (node - 1) + component

  for (int ip = 1; ip <= 2; ++ip) {
    const double xi = rule.xi[ip - 1], wgt = rule.w[ip - 1];
    QbStation st;
    if (qbstation(st, q, xi, bh) != 0) return;
    const Span<const double> x(st.x), v3(st.v3), sa(st.sa), sb(st.sb);
    Rate rate[9];
    for (int j = 0; j < 9; ++j) stationRate(rate[j], st, q, xi, bh, j / 3, j % 3);
    double floc[18] = {};
    Mat<18, 9> dfl;

    for (std::int32_t rec = 1; rec <= nrec; ++rec) {
      const FibreRecord fr = fibreRecord(t, rec);
      if (!(std::abs(fr.row(1)) > 0)) continue;
      for (std::int64_t ic = 1; ic <= fr.ncell; ++ic) {
        const Span<const double> cell = t.celtb.sub(6 * (cell0 + fr.c0 + ic - 1), 6);
        const double y = cell(1), z = cell(2), area = cell(3), wy = cell(4), wz = cell(5),
                     wn = cell(6);
        const std::int64_t r = row0 + 2 * (fr.c0 + ic - 1) + ip;
        const double sig[3] = {c.sgcel(3 * r - 2), c.sgcel(3 * r - 1), c.sgcel(3 * r)};
        QbCell pt;
        std::int32_t jac = 0;
        if (!qbcell(pt, st, xi, y, z, bw, bh, jac)) continue;
        const double w = 4 * area / (bw * bh) * wgt * pt.det;

        // B as the force routine forms it: the shear factors, then the warping terms.
        Mat<3, 18> b = pt.bm;
        shrfac(Span<double>(b.v), ky, kz, kt, 3);
        Mat<3, 18> wb; // the warping terms alone
        Mat<3, 3> wg;
        double dxidx = 0;
        if (warping) {
          qbwarp(wb, wg, v3, dxidx, pt.jinv, xi, bw, bh, wn, wy, wz, x);
          for (int k = 0; k < 3 * 18; ++k) b.v[k] += wb.v[k];
        }
        double bts[18];
        for (int k = 1; k <= 18; ++k)
          bts[k - 1] = b(1, k) * sig[0] + b(2, k) * sig[1] + b(3, k) * sig[2];
        for (int k = 0; k < 18; ++k) floc[k] += w * bts[k];

        for (int j = 0; j < 9; ++j) {
          const Rate &rt = rate[j];
          // The frame turns every position and director seen in it by -W, which turns J by
          // J W; the translation of node a along i adds u r^T, u = s(:, 3a + 1) and r = R(i, :).
          // So d J^-1 = -W J^-1 - g r^T J^-1, d gx = -W gx - g (r^T gx) with g = gx(:, 3a + 1),
          // and d det / det = tr(dJ J^-1) = r . g.
          const int na = j / 3, ci = j % 3 + 1;
          double rg[9];
          for (int col = 1; col <= 9; ++col)
            rg[col - 1] = st.t(ci, 1) * pt.gx(1, col) + st.t(ci, 2) * pt.gx(2, col) +
                          st.t(ci, 3) * pt.gx(3, col);
          const double tr = rg[3 * na];
          Mat<3, 9> dgx;
          for (int col = 1; col <= 9; ++col)
            for (int m = 1; m <= 3; ++m)
              dgx(m, col) = -(rt.w(m, 1) * pt.gx(1, col) + rt.w(m, 2) * pt.gx(2, col) +
                              rt.w(m, 3) * pt.gx(3, col)) -
                            pt.gx(m, 3 * na + 1) * rg[col - 1];
          Mat<3, 18> db, db2;
          b0qb(db, bw, bh, dgx, sa, sb);
          b0qb(db2, bw, bh, pt.gx, Span<const double>(rt.dsa), Span<const double>(rt.dsb));
          for (int col = 1; col <= 18; ++col)
            if ((col - 1) % 6 >= 3)
              for (int i = 1; i <= 3; ++i) db(i, col) += db2(i, col);
          shrfac(Span<double>(db.v), ky, kz, kt, 3);
          if (warping) {
            // The warping terms are linear in J^-1 and in V3 and go with dxi/dx.
            Mat<3, 3> dji;
            for (int k = 1; k <= 3; ++k) {
              const double rj = st.t(ci, 1) * pt.jinv(1, k) + st.t(ci, 2) * pt.jinv(2, k) +
                                st.t(ci, 3) * pt.jinv(3, k);
              for (int m = 1; m <= 3; ++m)
                dji(m, k) = -(rt.w(m, 1) * pt.jinv(1, k) + rt.w(m, 2) * pt.jinv(2, k) +
                              rt.w(m, 3) * pt.jinv(3, k)) -
                            pt.gx(m, 3 * na + 1) * rj;
            }
            Mat<3, 18> w1, w2;
            Mat<3, 3> g1, g2;
            double d1 = 0, d2 = 0;
            qbwarp(w1, g1, v3, d1, dji, xi, bw, bh, wn, wy, wz, x);
            qbwarp(w2, g2, Span<const double>(rt.dv3), d2, pt.jinv, xi, bw, bh, wn, wy, wz, x);
            for (int k = 0; k < 3 * 18; ++k) db.v[k] += w1.v[k] + w2.v[k] + rt.ddxi * wb.v[k];
          }
          for (int k = 1; k <= 18; ++k)
            dfl(k, j + 1) +=
                w * (db(1, k) * sig[0] + db(2, k) * sig[1] + db(3, k) * sig[2] + tr * bts[k - 1]);
        }
      }
    }

    // f = T f_loc: the frame's rate turns f_loc, the rest turns with the frame.
    for (int j = 0; j < 9; ++j)
      for (int o = 0; o < 18; o += 3)
        for (int i = 1; i <= 3; ++i) {
          double v = 0;
          for (int k = 1; k <= 3; ++k)
            v += rate[j].dr(i, k) * floc[o + k - 1] + st.t(i, k) * dfl(o + k, j + 1);
          df(o + i, j + 1) += v;
        }
  }

  // The symmetric part of the forces against the translations.
  auto dof = [](int j) { return 6 * (j / 3) + j % 3 + 1; };
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) ks(dof(i), dof(j)) += (df(dof(i), j + 1) + df(dof(j), i + 1)) / 2;
}

} // namespace tamos
