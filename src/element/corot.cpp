// The co-rotational frame of the two-node beams under large displacements: the frame that follows
// the element, the deformations of the element in it, and the end forces and tangent of the
// element from those of its small-displacement form in that frame.
//
// The frame R = [r1, r2, r3] at a configuration: r1 along the chord x_2 - x_1 (length l),
// r2 = unit(p x r1) with p = (z_1 + z_2)/2 the mean of the ends' z directors, r3 = r1 x r2 (elrot
// with the sum of the z directors). With pl = R^T p, pl_2 = 0 and pl_3 > 0.
// The deformations: the stretch of the axis and the rotations thl_a = log(R^T Q_a) of the ends'
// triads Q_a = [y_a x z_a, y_a, z_a] against the frame (zero at the initial configuration, where
// the stored triads are the element's frame). The stretch of the axis is
//   e = l - len0 + (len0 / 30) sum_k (2 t_1k^2 - t_1k t_2k + 2 t_2k^2),  t_ak = thl_a,k (k = 2, 3),
// the chord's stretch and the length that the bowed axis (the cubic through the ends with the
// slopes t_1k, t_2k) has over its chord: the element's local form, linear in its deformations,
// then has the initial-stress terms of the cubic (N len0 / 30 [4 -1; -1 4] on the end slopes, with
// N / l on the turn of the chord below), and a circular arc of turn phi keeps its length
// (len0 phi^2 / 24 over the chord).
//
// Their variations, for translations du_a and turns dw_a of the ends (dz_a = dw_a x z_a): the
// frame turns by om = R oml with
//   oml_3 = r2 . (du_2 - du_1) / l,  oml_2 = -r3 . (du_2 - du_1) / l,
//   oml_1 = eta oml_3 - (dw_1 . (z_1 x r2) + dw_2 . (z_2 x r2)) / (2 pl_3),  eta = pl_1 / pl_3,
// i.e. oml = G^T dd; the stretch changes by r1 . (du_2 - du_1), and the end rotations by
// dthl_a = Ji(thl_a) (R^T dw_a - oml), Ji(t) the inverse of the tangent of the rotation t
// (R(t + dt) = R(J dt) R(t), J = I + ((1 - cos a)/a^2) [t] + ((a - sin a)/a^3) [t]^2, a = |t|),
// and the stretch of the axis by de = r1 . (du_2 - du_1) + sum_a h_a . dthl_a with the bowing's
// rates h_1k = (len0 / 30) (4 t_1k - t_2k), h_2k = (len0 / 30) (4 t_2k - t_1k) (k = 2, 3).
// The end forces of the local forces fl = (N, ml_1, ml_2) are therefore
//   f = N (-r1, 0, r1, 0) + sum_a (R mt_a at w_a) - G (mt_1 + mt_2),  mt_a = Ji(thl_a)^T me_a,
// me_a = ml_a + N h_a the end moments with the bowing's share, and the tangent is B^T kl B plus
// the derivative of f at fixed fl: that of the terms above at fixed me_a, formed as the
// derivatives along the unit dofs (forceRates), and N Bt^T H Bt from the rate of the bowing's
// share, Bt the rows of B for the end rotations and H = (len0 / 30) [4 -1; -1 4] on the slopes of
// each plane. The rates are linear in the dofs: the turn of the frame G, B and the end forces'
// rates are formed once for the twelve unit dofs from what the dofs share, and each entry keeps
// the operations, in their order, of its derivative along its own dof.
#include <cmath>

#include "element/element.hpp"

namespace tamos {

namespace {

// y := m x (3 x 3).
void mul(const Mat<3, 3> &m, const double *x, double *y) {
  for (int i = 1; i <= 3; ++i) y[i - 1] = m(i, 1) * x[0] + m(i, 2) * x[1] + m(i, 3) * x[2];
}

// y := m^T x.
void mulT(const Mat<3, 3> &m, const double *x, double *y) {
  for (int i = 1; i <= 3; ++i) y[i - 1] = m(1, i) * x[0] + m(2, i) * x[1] + m(3, i) * x[2];
}

// The coefficient eta(a) = 1/a^2 - (1 + cos a)/(2 a sin a) of the inverse tangent and
// mu(a) = eta'(a)/a, a = |t|; series below a = 0.1.
void inverseCoefficients(double q, double &eta, double &mu) {
  if (q < 0.01) {
    eta = 1.0 / 12 + q / 720 + q * q / 30240 + q * q * q / 1209600;
    mu = 1.0 / 360 + q / 7560 + q * q / 201600;
    return;
  }
  const double a = std::sqrt(q), s = std::sin(a), c = std::cos(a);
  eta = 1 / q - (1 + c) / (2 * a * s);
  // eta' = -2/a^3 + (1 + c)/(2 a^2 s) + 1/(2 a (1 - c)).
  mu = (-2 / (q * a) + (1 + c) / (2 * q * s) + 1 / (2 * a * (1 - c))) / a;
}

// ji := Ji(t) = I - [t]/2 + eta [t]^2, the inverse of the rotation's tangent J(t).
void inverseTangent(Mat<3, 3> &ji, const double (&t)[3]) {
  const double q = dot3(t, t);
  double eta = 0, mu = 0;
  inverseCoefficients(q, eta, mu);
  const double x = t[0], y = t[1], z = t[2];
  ji(1, 1) = 1 + eta * (x * x - q);
  ji(2, 2) = 1 + eta * (y * y - q);
  ji(3, 3) = 1 + eta * (z * z - q);
  ji(1, 2) = 0.5 * z + eta * x * y;
  ji(2, 1) = -0.5 * z + eta * x * y;
  ji(1, 3) = -0.5 * y + eta * x * z;
  ji(3, 1) = 0.5 * y + eta * x * z;
  ji(2, 3) = 0.5 * x + eta * y * z;
  ji(3, 2) = -0.5 * x + eta * y * z;
}

// The rotation vector of the rotation r (|t| below pi), from the quaternion of r.
void rotlog(const Mat<3, 3> &r, double (&t)[3]) {
  const double tr = r(1, 1) + r(2, 2) + r(3, 3);
  double w = 0, v[3] = {};
  // The largest of 4 w^2 = 1 + tr and 4 v_i^2 = 1 + 2 r_ii - tr gives the most digits.
  const double cand[4] = {tr, r(1, 1), r(2, 2), r(3, 3)};
  int k = 0;
  for (int i = 1; i < 4; ++i)
    if (cand[i] > cand[k]) k = i;
  if (k == 0) {
    const double s = 2 * std::sqrt(1 + tr);
    w = s / 4;
    v[0] = (r(3, 2) - r(2, 3)) / s;
    v[1] = (r(1, 3) - r(3, 1)) / s;
    v[2] = (r(2, 1) - r(1, 2)) / s;
  } else {
    const int i = k, j = i % 3 + 1, l = j % 3 + 1;
    const double s = 2 * std::sqrt(1 + 2 * r(i, i) - tr);
    v[i - 1] = s / 4;
    v[j - 1] = (r(j, i) + r(i, j)) / s;
    v[l - 1] = (r(l, i) + r(i, l)) / s;
    w = (r(l, j) - r(j, l)) / s;
  }
  if (w < 0) {
    w = -w;
    for (double &x : v) x = -x;
  }
  const double sv = std::sqrt(dot3(v, v));
  // t = 2 atan(|v| / w) v / |v|.
  const double f = sv < 1e-4 * w ? 2 / w * (1 - sv * sv / (3 * w * w)) : 2 * std::atan2(sv, w) / sv;
  for (int i = 0; i < 3; ++i) t[i] = f * v[i];
}

} // namespace

std::int32_t corot(CoRot &c, const NodeVecs &x, double len0) {
  const double *x1 = x.v[0], *x2 = x.v[1];
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = x2[i] - x1[i];
  c.len = std::sqrt(dot3(d, d));
  if (!(c.len > 1e-8)) return 1;
  double r1[3], r2[3], r3[3], p[3], s[3];
  for (int i = 0; i < 3; ++i) {
    r1[i] = d[i] / c.len;
    p[i] = 0.5 * (x.v[4][i] + x.v[5][i]);
  }
  cross3(p, r1, s);
  const double ls = std::sqrt(dot3(s, s));
  if (!(ls > 1e-8)) return 3;
  for (int i = 0; i < 3; ++i) r2[i] = s[i] / ls;
  cross3(r1, r2, r3);
  for (int i = 1; i <= 3; ++i) {
    c.r(i, 1) = r1[i - 1];
    c.r(i, 2) = r2[i - 1];
    c.r(i, 3) = r3[i - 1];
  }
  c.p1 = dot3(r1, p);
  c.p3 = dot3(r3, p);
  c.dl[0] = c.len - len0;
  for (int a = 0; a < 2; ++a) {
    // R^T Q_a, Q_a = [y_a x z_a, y_a, z_a].
    const double *ya = x.v[2 + a], *za = x.v[4 + a];
    double ta[3];
    cross3(ya, za, ta);
    const double *q[3] = {ta, ya, za};
    Mat<3, 3> rq;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        rq(i, j) = c.r(1, i) * q[j - 1][0] + c.r(2, i) * q[j - 1][1] + c.r(3, i) * q[j - 1][2];
    double t[3];
    rotlog(rq, t);
    for (int i = 0; i < 3; ++i) {
      c.thl[a][i] = t[i];
      c.dl[1 + 3 * a + i] = t[i];
    }
    inverseTangent(c.ji[a], t);
  }
  c.len0 = len0;
  c.bow = 0;
  for (int k = 1; k < 3; ++k) {
    const double t1 = c.thl[0][k], t2 = c.thl[1][k];
    c.bow += len0 / 30 * (2 * t1 * t1 - t1 * t2 + 2 * t2 * t2);
  }
  c.dl[0] += c.bow;
  return 0;
}

namespace {

// The bowing's rates h (7, on the deformations; h[0] = 0): the derivative of the axis's stretch
// beyond the chord's by the end rotations.
void bowingRates(const CoRot &c, double (&h)[7]) {
  for (double &x : h) x = 0;
  for (int k = 1; k < 3; ++k) {
    const double t1 = c.thl[0][k], t2 = c.thl[1][k];
    h[1 + k] = c.len0 / 30 * (4 * t1 - t2);
    h[4 + k] = c.len0 / 30 * (4 * t2 - t1);
  }
}

// fe := fl with the bowing's share N h added to the end moments.
void bowedForces(const CoRot &c, const double (&fl)[7], double (&fe)[7]) {
  double h[7];
  bowingRates(c, h);
  for (int q = 0; q < 7; ++q) fe[q] = fl[q] + fl[0] * h[q];
}

// The frame's vectors r[k] = r_{k+1}, and its turn along each of the 12 unit dofs j (global: u1,
// w1, u2, w2), local (oml[i][j] = (G^T e_j)_i) and, with `global`, in global components
// (om = R oml). The rates below run over the dofs in their innermost loops.
struct FrameTurns {
  double r[3][3];
  double oml[3][12];
  double om[3][12];
};

void frameTurns(FrameTurns &g, const CoRot &c, const NodeVecs &x, bool global) {
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) g.r[k][i] = c.r(i + 1, k + 1);
  double z1r[3], z2r[3];
  cross3(x.v[4], g.r[1], z1r);
  cross3(x.v[5], g.r[1], z2r);
  const double eta = c.p1 / c.p3;
  for (int i = 0; i < 3; ++i) {
    // Along u2_i: oml_3 = r2_i / l, oml_2 = -r3_i / l, oml_1 = eta oml_3; along u1_i their
    // opposites. Along w1_i and w2_i only oml_1 = -(z_a x r2)_i / (2 pl_3).
    const double a = g.r[1][i] / c.len, b = g.r[2][i] / c.len, e = eta * a;
    g.oml[0][i] = -e, g.oml[1][i] = b, g.oml[2][i] = -a;
    g.oml[0][6 + i] = e, g.oml[1][6 + i] = -b, g.oml[2][6 + i] = a;
    g.oml[0][3 + i] = -(z1r[i] / (2 * c.p3)), g.oml[1][3 + i] = g.oml[2][3 + i] = 0;
    g.oml[0][9 + i] = -(z2r[i] / (2 * c.p3)), g.oml[1][9 + i] = g.oml[2][9 + i] = 0;
  }
  if (global)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 12; ++j)
        g.om[i][j] =
            c.r(i + 1, 1) * g.oml[0][j] + c.r(i + 1, 2) * g.oml[1][j] + c.r(i + 1, 3) * g.oml[2][j];
}

// The chord's stretch r1 . (du_2 - du_1) along the unit dof j.
double chordRate(const FrameTurns &g, int j) {
  const int node = j / 6, dof = j % 6;
  return dof >= 3 ? 0.0 : node == 0 ? -g.r[0][dof] : g.r[0][dof];
}

// bt := B^T (12 x 7): row j the deformations' variation along the unit dof j.
void deformationRates(Mat<12, 7> &bt, const FrameTurns &g, const CoRot &c) {
  for (int a = 0; a < 2; ++a) {
    // dthl_a = Ji(thl_a) (R^T dw_a - oml).
    double wl[3][12];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 12; ++j) wl[i][j] = 0.0 - g.oml[i][j];
      for (int m = 0; m < 3; ++m)
        wl[i][3 + 6 * a + m] = c.r(m + 1, i + 1) - g.oml[i][3 + 6 * a + m];
    }
    const Mat<3, 3> &ji = c.ji[a];
    for (int i = 1; i <= 3; ++i)
      for (int j = 0; j < 12; ++j)
        bt(j + 1, 1 + 3 * a + i) = ji(i, 1) * wl[0][j] + ji(i, 2) * wl[1][j] + ji(i, 3) * wl[2][j];
  }
  double h[7];
  bowingRates(c, h);
  for (int j = 0; j < 12; ++j) {
    double d = chordRate(g, j);
    for (int q = 1; q < 7; ++q) d += h[q] * bt(j + 1, q + 1);
    bt(j + 1, 1) = d;
  }
}

// What crfor's end forces are made of: the bowed forces fe, the moments mt_a = Ji(thl_a)^T me_a
// and their sum m, the coefficients c1..c3, R mt_a and z_a x r2.
struct EndForceTerms {
  double fe[7];
  double eta, c1, c2, c3;
  double m[3];
  double rm[2][3], zr[2][3];
  // The end moment of end a (global).
  double moment(int a, int i) const { return rm[a][i] + c1 * zr[a][i]; }
};

void endForceTerms(EndForceTerms &t, const CoRot &c, const NodeVecs &x, const double (&fl)[7]) {
  bowedForces(c, fl, t.fe);
  t.eta = c.p1 / c.p3;
  double mt[2][3];
  for (int a = 0; a < 2; ++a) mulT(c.ji[a], t.fe + 1 + 3 * a, mt[a]);
  for (int i = 0; i < 3; ++i) t.m[i] = mt[0][i] + mt[1][i];
  t.c3 = t.m[2] + t.eta * t.m[0], t.c2 = t.m[1], t.c1 = t.m[0] / (2 * c.p3);
  const double r2[3] = {c.r(1, 2), c.r(2, 2), c.r(3, 2)};
  for (int a = 0; a < 2; ++a) {
    mul(c.r, mt[a], t.rm[a]);
    cross3(x.v[4 + a], r2, t.zr[a]);
  }
}

// What the end forces' variations at fixed local forces share over the dofs besides the end
// forces' own terms: the mean p of the z directors, and the coefficients of the inverse tangents'
// rates with the products of thl_a and me_a that do not vary.
struct ForceTerms : EndForceTerms {
  double p[3];
  double etaA[2], muA[2], tm[2][3], ttm[2][3];
};

void forceTerms(ForceTerms &t, const CoRot &c, const NodeVecs &x, const double (&fl)[7]) {
  endForceTerms(t, c, x, fl);
  for (int i = 0; i < 3; ++i) t.p[i] = 0.5 * (x.v[4][i] + x.v[5][i]);
  for (int a = 0; a < 2; ++a) {
    inverseCoefficients(dot3(c.thl[a], c.thl[a]), t.etaA[a], t.muA[a]);
    cross3(c.thl[a], t.fe + 1 + 3 * a, t.tm[a]);
    cross3(c.thl[a], t.tm[a], t.ttm[a]);
  }
}

// df (12 x 12) := the end forces' variations along the unit dofs at fixed local forces (column
// j along dof j), bt the deformations' variations (the end rotations' rates dthl_a along j are
// its row j).
void forceRates(Mat<12, 12> &df, const ForceTerms &t, const FrameTurns &g, const CoRot &c,
                const NodeVecs &x, const Mat<12, 7> &bt) {
  const double len = c.len, eta = t.eta;
  const double(&om)[3][12] = g.om;
  const double(&r)[3][3] = g.r;
  // The frame's vectors' rates dr_k = om x r_k.
  double dr[3][3][12];
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 12; ++j) {
      dr[k][0][j] = om[1][j] * r[k][2] - om[2][j] * r[k][1];
      dr[k][1][j] = om[2][j] * r[k][0] - om[0][j] * r[k][2];
      dr[k][2][j] = om[0][j] * r[k][1] - om[1][j] * r[k][0];
    }
  double dlen[12];
  for (int j = 0; j < 12; ++j) dlen[j] = chordRate(g, j);
  // The ends' z directors' rates (along their own turns only) and the rate of their mean p.
  const double *z[2] = {x.v[4], x.v[5]};
  double dz[2][3][12] = {};
  for (int a = 0; a < 2; ++a)
    for (int m = 0; m < 3; ++m) {
      double e[3] = {}, d[3];
      e[m] = 1;
      cross3(e, z[a], d);
      for (int i = 0; i < 3; ++i) dz[a][i][3 + 6 * a + m] = d[i];
    }
  double dp[3][12];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 12; ++j) dp[i][j] = 0.5 * (dz[0][i][j] + dz[1][i][j]);
  const double *p = t.p;
  double dp3[12], deta[12];
  for (int j = 0; j < 12; ++j) {
    const double dp1 = dr[0][0][j] * p[0] + dr[0][1][j] * p[1] + dr[0][2][j] * p[2] +
                       (r[0][0] * dp[0][j] + r[0][1] * dp[1][j] + r[0][2] * dp[2][j]);
    dp3[j] = dr[2][0][j] * p[0] + dr[2][1][j] * p[1] + dr[2][2][j] * p[2] +
             (r[2][0] * dp[0][j] + r[2][1] * dp[1][j] + r[2][2] * dp[2][j]);
    deta[j] = (dp1 - eta * dp3[j]) / c.p3;
  }
  // The rates of mt_a: d(Ji^T me)/d thl along dthl = dt x me / 2 + eta (dt x (t x me) +
  // t x (dt x me)) + mu (t . dt) t x (t x me).
  double dmt[2][3][12];
  for (int a = 0; a < 2; ++a) {
    const double *th = c.thl[a], *me = t.fe + 1 + 3 * a, *tm = t.tm[a], *ttm = t.ttm[a];
    const double ea = t.etaA[a], ma = t.muA[a];
    double dt[3][12], dtm[3][12], td[12];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 12; ++j) dt[i][j] = bt(j + 1, 2 + 3 * a + i);
    for (int i = 0; i < 3; ++i) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      for (int j = 0; j < 12; ++j) dtm[i][j] = dt[i1][j] * me[i2] - dt[i2][j] * me[i1];
    }
    for (int j = 0; j < 12; ++j) td[j] = th[0] * dt[0][j] + th[1] * dt[1][j] + th[2] * dt[2][j];
    for (int i = 0; i < 3; ++i) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      for (int j = 0; j < 12; ++j) {
        const double pa = dt[i1][j] * tm[i2] - dt[i2][j] * tm[i1];   // (dt x (t x me))_i
        const double qa = th[i1] * dtm[i2][j] - th[i2] * dtm[i1][j]; // (t x (dt x me))_i
        dmt[a][i][j] = 0.5 * dtm[i][j] + ea * (pa + qa) + ma * td[j] * ttm[i];
      }
    }
  }
  const double *m = t.m;
  const double c3 = t.c3, c2 = t.c2, c1 = t.c1, n = t.fe[0];
  double dc1[12], dc2[12], dc3[12];
  for (int j = 0; j < 12; ++j) {
    const double dm0 = dmt[0][0][j] + dmt[1][0][j], dm1 = dmt[0][1][j] + dmt[1][1][j],
                 dm2 = dmt[0][2][j] + dmt[1][2][j];
    dc3[j] = dm2 + deta[j] * m[0] + eta * dm0;
    dc2[j] = dm1;
    dc1[j] = dm0 / (2 * c.p3) - m[0] * dp3[j] / (2 * c.p3 * c.p3);
  }
  // The rate of the u2 block; the u1 block is its opposite.
  double tu[3][12];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 12; ++j) {
      const double dg3 = dr[1][i][j] / len - r[1][i] * dlen[j] / (len * len);
      const double dg2 = dr[2][i][j] / len - r[2][i] * dlen[j] / (len * len);
      tu[i][j] = n * dr[0][i][j] - (dc3[j] * r[1][i] / len + c3 * dg3) +
                 (dc2[j] * r[2][i] / len + c2 * dg2);
    }
  for (int j = 1; j <= 12; ++j)
    for (int i = 0; i < 3; ++i) {
      df(1 + i, j) = -tu[i][j - 1];
      df(7 + i, j) = tu[i][j - 1];
    }
  for (int a = 0; a < 2; ++a) {
    const double *rm = t.rm[a], *zr = t.zr[a], *za = z[a];
    for (int i = 0; i < 3; ++i) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      for (int j = 0; j < 12; ++j) {
        // (om x R mt_a + R dmt_a + dc1 (z_a x r2) + c1 (dz_a x r2 + z_a x dr2))_i.
        const double t1 = om[i1][j] * rm[i2] - om[i2][j] * rm[i1];
        const double t2 = c.r(i + 1, 1) * dmt[a][0][j] + c.r(i + 1, 2) * dmt[a][1][j] +
                          c.r(i + 1, 3) * dmt[a][2][j];
        const double dzr1 = dz[a][i1][j] * r[1][i2] - dz[a][i2][j] * r[1][i1];
        const double dzr2 = za[i1] * dr[1][i2][j] - za[i2] * dr[1][i1][j];
        df(4 + 6 * a + i, j + 1) = t1 + t2 + dc1[j] * zr[i] + c1 * (dzr1 + dzr2);
      }
    }
  }
}

} // namespace

void crfor(Span<double> f, const CoRot &c, const NodeVecs &x, const double (&fl)[7]) {
  EndForceTerms t;
  endForceTerms(t, c, x, fl);
  for (int i = 1; i <= 3; ++i) {
    const double u2 = t.fe[0] * c.r(i, 1) - t.c3 * c.r(i, 2) / c.len + t.c2 * c.r(i, 3) / c.len;
    f[i - 1] = -u2;
    f[5 + i] = u2;
  }
  for (int a = 0; a < 2; ++a)
    for (int i = 0; i < 3; ++i) f[3 + 6 * a + i] = t.moment(a, i);
}

void crdef(Mat<7, 12> &b, const CoRot &c, const NodeVecs &x) {
  FrameTurns g;
  frameTurns(g, c, x, false);
  Mat<12, 7> bt;
  deformationRates(bt, g, c);
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i <= 7; ++i) b(i, j) = bt(j, i);
}

void crstf(Mat<12, 12> &k, const CoRot &c, const NodeVecs &x, const double (&fl)[7],
           const Mat<7, 7> &kl, InitialStress terms) {
  const bool geometric = terms != InitialStress::none;
  FrameTurns g;
  frameTurns(g, c, x, geometric);
  Mat<12, 7> bt;
  deformationRates(bt, g, c);
  // kbt = (kl B)^T over kl's nonzero terms (a zero term adds nothing to a sum begun at 0).
  Mat<12, 7> kbt;
  for (int i = 1; i <= 7; ++i)
    for (int l = 1; l <= 7; ++l) {
      const double s = kl(i, l);
      if (s == 0) continue;
      for (int j = 1; j <= 12; ++j) kbt(j, i) += s * bt(j, l);
    }
  ForceTerms t;
  Mat<12, 12> df;
  double moments[2][3]; // those of crfor's forces
  if (geometric) {
    forceTerms(t, c, x, fl);
    forceRates(df, t, g, c, x, bt);
    for (int a = 0; a < 2; ++a)
      for (int i = 0; i < 3; ++i) moments[a][i] = t.moment(a, i);
  }
  // N Bt^T H Bt: H = (len0 / 30) [4 -1; -1 4] on the slopes about y and about z of both ends,
  // rows 3 and 6 and rows 4 and 7 of B.
  const double gn = fl[0] * c.len0 / 30;
  // Every rate along u1_i is the opposite of the rate along u2_i, to the last bit: both are
  // linear in the dof and differ only in its sign. The columns along w1, u2 and w2 are formed,
  // those along u1 are their opposites (0 - x: a zero stays +0).
  for (int j = 4; j <= 12; ++j) {
    // B^T kl B: each term in the order of l, from 0, in one sweep of the column.
    double s[7];
    for (int l = 0; l < 7; ++l) s[l] = kbt(j, l + 1);
    if (!geometric) {
      for (int i = 1; i <= 12; ++i)
        k(i, j) = 0.0 + bt(i, 1) * s[0] + bt(i, 2) * s[1] + bt(i, 3) * s[2] + bt(i, 4) * s[3] +
                  bt(i, 5) * s[4] + bt(i, 6) * s[5] + bt(i, 7) * s[6];
      continue;
    }
    // Then the end forces' rate and N Bt^T H Bt, the slopes about y and then about z.
    const double hy1 = gn * (4 * bt(j, 3) - bt(j, 6)), hy2 = gn * (4 * bt(j, 6) - bt(j, 3));
    const double hz1 = gn * (4 * bt(j, 4) - bt(j, 7)), hz2 = gn * (4 * bt(j, 7) - bt(j, 4));
    for (int i = 1; i <= 12; ++i)
      k(i, j) = 0.0 + bt(i, 1) * s[0] + bt(i, 2) * s[1] + bt(i, 3) * s[2] + bt(i, 4) * s[3] +
                bt(i, 5) * s[4] + bt(i, 6) * s[5] + bt(i, 7) * s[6] + df(i, j) +
                (bt(i, 3) * hy1 + bt(i, 6) * hy2) + (bt(i, 4) * hz1 + bt(i, 7) * hz2);
    if (terms == InitialStress::lessFrameTurn)
      for (int a = 0; a < 2; ++a) {
        double mo[3];
        const double om[3] = {g.om[0][j - 1], g.om[1][j - 1], g.om[2][j - 1]};
        cross3(moments[a], om, mo);
        for (int i = 1; i <= 3; ++i) k(6 * a + 3 + i, j) += mo[i - 1];
      }
  }
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 12; ++i) k(i, j) = 0.0 - k(i, j + 6);
}

BeamFrame crlocal(const BeamMotion &m) {
  BeamFrame g;
  for (int i = 1; i <= 6; ++i) g.t(i, i) = 1;
  g.len = m.len0;
  g.x[3] = m.len0;
  g.a[1] = g.a[4] = 1;
  g.b[2] = g.b[5] = 1;
  g.d[6] = m.c1.dl[0] - m.c0.dl[0];
  for (int i = 0; i < 3; ++i) {
    g.d[3 + i] = m.c1.dl[1 + i] - m.c0.dl[1 + i];
    g.d[9 + i] = m.c1.dl[4 + i] - m.c0.dl[4 + i];
  }
  return g;
}

namespace {

// The local end dof (1-based, of 12) of deformation q (1-based, of 7).
constexpr int kDeformationDof[7] = {7, 4, 5, 6, 10, 11, 12};

} // namespace

void crpick(double (&fl)[7], Span<const double> f) {
  for (int q = 0; q < 7; ++q) fl[q] = f[kDeformationDof[q] - 1];
}

void crpick(Mat<7, 7> &kl, const Mat<12, 12> &k) {
  for (int q = 1; q <= 7; ++q)
    for (int r = 1; r <= 7; ++r) kl(q, r) = k(kDeformationDof[q - 1], kDeformationDof[r - 1]);
}

void crfram(Span<double> k, int n, const CoRot &c, const NodeVecs &x, Span<const double> f) {
  const int dofs = 6 * n;
  FrameTurns g;
  frameTurns(g, c, x, true);
  for (int j = 1; j <= 12; ++j) {
    for (int a = 0; a < n; ++a) {
      double mo[3];
      const double om[3] = {g.om[0][j - 1], g.om[1][j - 1], g.om[2][j - 1]};
      cross3(f.data() + 6 * a + 3, om, mo);
      for (int i = 0; i < 3; ++i)
        k[(6 * a + 3 + i) + static_cast<std::int64_t>(dofs) * (j - 1)] += mo[i];
    }
  }
}

} // namespace tamos
