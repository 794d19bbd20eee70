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
// the derivative of f at fixed fl: that of the terms above at fixed me_a, formed column by column
// as the derivative along each dof (forceRate), and N Bt^T H Bt from the rate of the bowing's
// share, Bt the rows of B for the end rotations and H = (len0 / 30) [4 -1; -1 4] on the slopes of
// each plane.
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
  for (int k = 1; k < 3; ++k) {
    const double t1 = c.thl[0][k], t2 = c.thl[1][k];
    c.dl[0] += len0 / 30 * (2 * t1 * t1 - t1 * t2 + 2 * t2 * t2);
  }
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

// The frame's vectors r[k] = r_{k+1}, and its turn along each of the 12 unit dofs (global: u1,
// w1, u2, w2), local (oml = G^T e_j) and, with `global`, in global components (om = R oml).
struct FrameTurns {
  double r[3][3];
  double oml[12][3];
  double om[12][3];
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
    double *u1 = g.oml[i], *w1 = g.oml[3 + i], *u2 = g.oml[6 + i], *w2 = g.oml[9 + i];
    u1[0] = -e, u1[1] = b, u1[2] = -a;
    u2[0] = e, u2[1] = -b, u2[2] = a;
    w1[0] = -(z1r[i] / (2 * c.p3)), w1[1] = w1[2] = 0;
    w2[0] = -(z2r[i] / (2 * c.p3)), w2[1] = w2[2] = 0;
  }
  if (global)
    for (int j = 0; j < 12; ++j) mul(c.r, g.oml[j], g.om[j]);
}

// bt := B^T (12 x 7): row j the deformations' variation along the unit dof j.
void deformationRates(Mat<12, 7> &bt, const FrameTurns &g, const CoRot &c) {
  double h[7];
  bowingRates(c, h);
  for (int j = 0; j < 12; ++j) {
    const int node = j / 6, dof = j % 6;
    double dl[7];
    // The chord's stretch r1 . (du_2 - du_1).
    dl[0] = dof >= 3 ? 0.0 : node == 0 ? -g.r[0][dof] : g.r[0][dof];
    for (int a = 0; a < 2; ++a) {
      // dthl_a = Ji(thl_a) (R^T dw_a - oml).
      double wl[3];
      for (int i = 0; i < 3; ++i)
        wl[i] = (node == a && dof >= 3 ? c.r(dof - 2, i + 1) : 0.0) - g.oml[j][i];
      mul(c.ji[a], wl, dl + 1 + 3 * a);
    }
    for (int q = 1; q < 7; ++q) dl[0] += h[q] * dl[q];
    for (int q = 0; q < 7; ++q) bt(j + 1, q + 1) = dl[q];
  }
}

// What the end forces' variations at fixed local forces share over the dofs: the bowed forces
// fe, the moments mt_a = Ji(thl_a)^T me_a and their sum m, the coefficients c1..c3 of crfor,
// R mt_a, z_a x r2, and the coefficients of the inverse tangents' rates with the products of
// thl_a and me_a that do not vary.
struct ForceTerms {
  double fe[7];
  double p[3];
  double eta, c1, c2, c3;
  double m[3];
  double rm[2][3], zr[2][3];
  double etaA[2], muA[2], tm[2][3], ttm[2][3];
};

void forceTerms(ForceTerms &t, const FrameTurns &g, const CoRot &c, const NodeVecs &x,
                const double (&fl)[7]) {
  bowedForces(c, fl, t.fe);
  const double *z[2] = {x.v[4], x.v[5]};
  for (int i = 0; i < 3; ++i) t.p[i] = 0.5 * (z[0][i] + z[1][i]);
  t.eta = c.p1 / c.p3;
  double mt[2][3];
  for (int a = 0; a < 2; ++a) mulT(c.ji[a], t.fe + 1 + 3 * a, mt[a]);
  for (int i = 0; i < 3; ++i) t.m[i] = mt[0][i] + mt[1][i];
  t.c3 = t.m[2] + t.eta * t.m[0], t.c2 = t.m[1], t.c1 = t.m[0] / (2 * c.p3);
  for (int a = 0; a < 2; ++a) {
    mul(c.r, mt[a], t.rm[a]);
    cross3(z[a], g.r[1], t.zr[a]);
    inverseCoefficients(dot3(c.thl[a], c.thl[a]), t.etaA[a], t.muA[a]);
    cross3(c.thl[a], t.fe + 1 + 3 * a, t.tm[a]);
    cross3(c.thl[a], t.tm[a], t.ttm[a]);
  }
}

// df (12) := the end forces' variation along the unit dof j at fixed local forces, bt the
// deformations' variations (the end rotations' rates dthl_a along j are its row j).
void forceRate(const ForceTerms &t, const FrameTurns &g, const CoRot &c, const NodeVecs &x,
               const Mat<12, 7> &bt, int j, double *df) {
  const double len = c.len;
  const double *om = g.om[j];
  double dr[3][3];
  for (int k = 0; k < 3; ++k) cross3(om, g.r[k], dr[k]);
  const int node = j / 6, dof = j % 6;
  const bool turn = dof >= 3;
  const double dlen = turn ? 0.0 : node == 0 ? -g.r[0][dof] : g.r[0][dof];
  // The ends' z directors' rates and the rate of their mean p.
  const double *z[2] = {x.v[4], x.v[5]};
  double dz[2][3] = {}, dp[3];
  if (turn) {
    double e[3] = {};
    e[dof - 3] = 1;
    cross3(e, z[node], dz[node]);
  }
  for (int i = 0; i < 3; ++i) dp[i] = 0.5 * (dz[0][i] + dz[1][i]);
  const double dp1 = dot3(dr[0], t.p) + dot3(g.r[0], dp), dp3 = dot3(dr[2], t.p) + dot3(g.r[2], dp);
  const double eta = t.eta, deta = (dp1 - eta * dp3) / c.p3;
  // The rates of mt_a: d(Ji^T me)/d thl along dthl = dt x me / 2 + eta (dt x (t x me) +
  // t x (dt x me)) + mu (t . dt) t x (t x me).
  double dmt[2][3];
  for (int a = 0; a < 2; ++a) {
    const double dt[3] = {bt(j + 1, 2 + 3 * a), bt(j + 1, 3 + 3 * a), bt(j + 1, 4 + 3 * a)};
    const double *th = c.thl[a];
    double dtm[3], p[3], q[3];
    cross3(dt, t.fe + 1 + 3 * a, dtm);
    cross3(dt, t.tm[a], p);
    cross3(th, dtm, q);
    const double td = dot3(th, dt);
    for (int i = 0; i < 3; ++i)
      dmt[a][i] = 0.5 * dtm[i] + t.etaA[a] * (p[i] + q[i]) + t.muA[a] * td * t.ttm[a][i];
  }
  double dm[3];
  for (int i = 0; i < 3; ++i) dm[i] = dmt[0][i] + dmt[1][i];
  const double *m = t.m;
  const double c3 = t.c3, c2 = t.c2, c1 = t.c1;
  const double dc3 = dm[2] + deta * m[0] + eta * dm[0], dc2 = dm[1],
               dc1 = dm[0] / (2 * c.p3) - m[0] * dp3 / (2 * c.p3 * c.p3);
  const double n = t.fe[0];
  const double *r1 = g.r[1], *r2 = g.r[2];
  double tu[3];
  for (int i = 0; i < 3; ++i) {
    // The rate of the u2 block; the u1 block is its opposite.
    // The chord's rate is 0 along the turns, and so are the terms it takes.
    const double dg3 = turn ? dr[1][i] / len : dr[1][i] / len - r1[i] * dlen / (len * len);
    const double dg2 = turn ? dr[2][i] / len : dr[2][i] / len - r2[i] * dlen / (len * len);
    tu[i] = n * dr[0][i] - (dc3 * r1[i] / len + c3 * dg3) + (dc2 * r2[i] / len + c2 * dg2);
  }
  for (int i = 0; i < 3; ++i) {
    df[i] = -tu[i];
    df[6 + i] = tu[i];
  }
  for (int a = 0; a < 2; ++a) {
    double t1[3], t2[3], dzr1[3], dzr2[3];
    cross3(om, t.rm[a], t1);
    mul(c.r, dmt[a], t2);
    cross3(dz[a], r1, dzr1);
    cross3(z[a], dr[1], dzr2);
    for (int i = 0; i < 3; ++i)
      df[3 + 6 * a + i] = t1[i] + t2[i] + dc1 * t.zr[a][i] + c1 * (dzr1[i] + dzr2[i]);
  }
}

} // namespace

void crfor(Span<double> f, const CoRot &c, const NodeVecs &x, const double (&fl)[7]) {
  double fe[7];
  bowedForces(c, fl, fe);
  double mt[2][3];
  for (int a = 0; a < 2; ++a) mulT(c.ji[a], fe + 1 + 3 * a, mt[a]);
  double m[3];
  for (int i = 0; i < 3; ++i) m[i] = mt[0][i] + mt[1][i];
  const double c3 = m[2] + c.p1 / c.p3 * m[0], c2 = m[1], c1 = m[0] / (2 * c.p3);
  for (int i = 1; i <= 3; ++i) {
    const double u2 = fe[0] * c.r(i, 1) - c3 * c.r(i, 2) / c.len + c2 * c.r(i, 3) / c.len;
    f[i - 1] = -u2;
    f[5 + i] = u2;
  }
  for (int a = 0; a < 2; ++a) {
    double rm[3], r2[3], zr[3];
    mul(c.r, mt[a], rm);
    for (int i = 0; i < 3; ++i) r2[i] = c.r(i + 1, 2);
    cross3(x.v[4 + a], r2, zr);
    for (int i = 0; i < 3; ++i) f[3 + 6 * a + i] = rm[i] + c1 * zr[i];
  }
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
  double moments[2][3];
  if (geometric) {
    forceTerms(t, g, c, x, fl);
    // The end moments of crfor's forces.
    for (int a = 0; a < 2; ++a)
      for (int i = 0; i < 3; ++i) moments[a][i] = t.rm[a][i] + t.c1 * t.zr[a][i];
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
    double df[12];
    forceRate(t, g, c, x, bt, j - 1, df);
    const double hy1 = gn * (4 * bt(j, 3) - bt(j, 6)), hy2 = gn * (4 * bt(j, 6) - bt(j, 3));
    const double hz1 = gn * (4 * bt(j, 4) - bt(j, 7)), hz2 = gn * (4 * bt(j, 7) - bt(j, 4));
    for (int i = 1; i <= 12; ++i)
      k(i, j) = 0.0 + bt(i, 1) * s[0] + bt(i, 2) * s[1] + bt(i, 3) * s[2] + bt(i, 4) * s[3] +
                bt(i, 5) * s[4] + bt(i, 6) * s[5] + bt(i, 7) * s[6] + df[i - 1] +
                (bt(i, 3) * hy1 + bt(i, 6) * hy2) + (bt(i, 4) * hz1 + bt(i, 7) * hz2);
    if (terms == InitialStress::lessFrameTurn)
      for (int a = 0; a < 2; ++a) {
        double mo[3];
        cross3(moments[a], g.om[j - 1], mo);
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
      cross3(f.data() + 6 * a + 3, g.om[j - 1], mo);
      for (int i = 0; i < 3; ++i)
        k[(6 * a + 3 + i) + static_cast<std::int64_t>(dofs) * (j - 1)] += mo[i];
    }
  }
}

} // namespace tamos
