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

// d := the derivative of Ji(t)^T m along dt: Ji^T = I + [t]/2 + eta [t]^2, so
// d = dt x m / 2 + eta (dt x (t x m) + t x (dt x m)) + mu (t . dt) t x (t x m).
void inverseTangentRate(const double (&t)[3], const double *m, const double *dt, double *d) {
  double eta = 0, mu = 0;
  inverseCoefficients(dot3(t, t), eta, mu);
  double tm[3], dtm[3], a[3], b[3], c[3], e[3];
  cross3(t, m, tm);
  cross3(dt, m, dtm);
  cross3(dt, tm, a);
  cross3(t, dtm, b);
  cross3(t, tm, c);
  const double td = dot3(t, dt);
  for (int i = 0; i < 3; ++i) e[i] = 0.5 * dtm[i] + eta * (a[i] + b[i]) + mu * td * c[i];
  for (int i = 0; i < 3; ++i) d[i] = e[i];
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

// The frame's turn oml (local components) along the dofs dd (12, global: u1, w1, u2, w2).
void frameTurn(const CoRot &c, const NodeVecs &x, const double *dd, double (&oml)[3]) {
  double du[3], r2[3], r3[3], z1r[3], z2r[3];
  for (int i = 0; i < 3; ++i) {
    du[i] = dd[6 + i] - dd[i];
    r2[i] = c.r(i + 1, 2);
    r3[i] = c.r(i + 1, 3);
  }
  cross3(x.v[4], r2, z1r);
  cross3(x.v[5], r2, z2r);
  oml[2] = dot3(r2, du) / c.len;
  oml[1] = -dot3(r3, du) / c.len;
  oml[0] = c.p1 / c.p3 * oml[2] - (dot3(dd + 3, z1r) + dot3(dd + 9, z2r)) / (2 * c.p3);
}

// The deformations' variation dl (7) along dd.
void deformationRate(const CoRot &c, const NodeVecs &x, const double *dd, double (&dl)[7]) {
  double oml[3];
  frameTurn(c, x, dd, oml);
  double du[3], r1[3];
  for (int i = 0; i < 3; ++i) {
    du[i] = dd[6 + i] - dd[i];
    r1[i] = c.r(i + 1, 1);
  }
  dl[0] = dot3(r1, du);
  for (int a = 0; a < 2; ++a) {
    double wl[3], th[3];
    mulT(c.r, dd + 3 + 6 * a, wl);
    for (int i = 0; i < 3; ++i) wl[i] -= oml[i];
    mul(c.ji[a], wl, th);
    for (int i = 0; i < 3; ++i) dl[1 + 3 * a + i] = th[i];
  }
  double h[7];
  bowingRates(c, h);
  for (int q = 1; q < 7; ++q) dl[0] += h[q] * dl[q];
}

// The end forces' variation df (12) along dd at fixed local forces fl.
void forceRate(const CoRot &c, const NodeVecs &x, const double (&fl)[7], const double *dd,
               double *df) {
  const double len = c.len;
  double oml[3], om[3];
  frameTurn(c, x, dd, oml);
  mul(c.r, oml, om);
  double r[3][3], dr[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) r[k][i] = c.r(i + 1, k + 1);
    cross3(om, r[k], dr[k]);
  }
  double du[3];
  for (int i = 0; i < 3; ++i) du[i] = dd[6 + i] - dd[i];
  const double dlen = dot3(r[0], du);
  // The ends' z directors and the mean p, and their rates.
  const double *z[2] = {x.v[4], x.v[5]};
  double dz[2][3], p[3], dp[3];
  cross3(dd + 3, z[0], dz[0]);
  cross3(dd + 9, z[1], dz[1]);
  for (int i = 0; i < 3; ++i) {
    p[i] = 0.5 * (z[0][i] + z[1][i]);
    dp[i] = 0.5 * (dz[0][i] + dz[1][i]);
  }
  const double dp1 = dot3(dr[0], p) + dot3(r[0], dp), dp3 = dot3(dr[2], p) + dot3(r[2], dp);
  const double eta = c.p1 / c.p3, deta = (dp1 - eta * dp3) / c.p3;
  // mt_a = Ji_a^T ml_a and their rates along the end rotations' rates.
  double mt[2][3], dmt[2][3];
  for (int a = 0; a < 2; ++a) {
    mulT(c.ji[a], fl + 1 + 3 * a, mt[a]);
    double wl[3], dth[3];
    mulT(c.r, dd + 3 + 6 * a, wl);
    for (int i = 0; i < 3; ++i) wl[i] -= oml[i];
    mul(c.ji[a], wl, dth);
    inverseTangentRate(c.thl[a], fl + 1 + 3 * a, dth, dmt[a]);
  }
  double m[3], dm[3];
  for (int i = 0; i < 3; ++i) {
    m[i] = mt[0][i] + mt[1][i];
    dm[i] = dmt[0][i] + dmt[1][i];
  }
  // f = N (-r1, 0, r1, 0) + (R mt_1 at w1, R mt_2 at w2)
  //     - c3 (-r2/l, 0, r2/l, 0) - c2 (r3/l, 0, -r3/l, 0) + c1 (0, z1 x r2, 0, z2 x r2),
  // c3 = m_3 + eta m_1, c2 = m_2, c1 = m_1 / (2 pl_3).
  const double c3 = m[2] + eta * m[0], c2 = m[1], c1 = m[0] / (2 * c.p3);
  const double dc3 = dm[2] + deta * m[0] + eta * dm[0], dc2 = dm[1],
               dc1 = dm[0] / (2 * c.p3) - m[0] * dp3 / (2 * c.p3 * c.p3);
  const double n = fl[0];
  double tu[3];
  for (int i = 0; i < 3; ++i) {
    // The rate of the u2 block; the u1 block is its opposite.
    const double dg3 = dr[1][i] / len - r[1][i] * dlen / (len * len);
    const double dg2 = dr[2][i] / len - r[2][i] * dlen / (len * len);
    tu[i] = n * dr[0][i] - (dc3 * r[1][i] / len + c3 * dg3) + (dc2 * r[2][i] / len + c2 * dg2);
  }
  for (int i = 0; i < 3; ++i) {
    df[i] = -tu[i];
    df[6 + i] = tu[i];
  }
  for (int a = 0; a < 2; ++a) {
    double rm[3], t1[3], t2[3], zr[3], dzr1[3], dzr2[3];
    mul(c.r, mt[a], rm);
    cross3(om, rm, t1);
    mul(c.r, dmt[a], t2);
    cross3(z[a], r[1], zr);
    cross3(dz[a], r[1], dzr1);
    cross3(z[a], dr[1], dzr2);
    for (int i = 0; i < 3; ++i)
      df[3 + 6 * a + i] = t1[i] + t2[i] + dc1 * zr[i] + c1 * (dzr1[i] + dzr2[i]);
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
  for (int j = 1; j <= 12; ++j) {
    double dd[12] = {}, dl[7];
    dd[j - 1] = 1;
    deformationRate(c, x, dd, dl);
    for (int i = 1; i <= 7; ++i) b(i, j) = dl[i - 1];
  }
}

void crstf(Mat<12, 12> &k, const CoRot &c, const NodeVecs &x, const double (&fl)[7],
           const Mat<7, 7> &kl, bool geometric) {
  Mat<7, 12> b;
  crdef(b, c, x);
  Mat<7, 12> kb;
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i <= 7; ++i) {
      double v = 0;
      for (int l = 1; l <= 7; ++l) v += kl(i, l) * b(l, j);
      kb(i, j) = v;
    }
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i <= 12; ++i) {
      double v = 0;
      for (int l = 1; l <= 7; ++l) v += b(l, i) * kb(l, j);
      k(i, j) = v;
    }
  if (!geometric) return;
  double fe[7];
  bowedForces(c, fl, fe);
  for (int j = 1; j <= 12; ++j) {
    double dd[12] = {}, df[12];
    dd[j - 1] = 1;
    forceRate(c, x, fe, dd, df);
    for (int i = 1; i <= 12; ++i) k(i, j) += df[i - 1];
  }
  // N Bt^T H Bt: the slopes k = 2, 3 of both ends, rows 1 + k and 4 + k of B.
  const double g = fl[0] * c.len0 / 30;
  for (int kk = 1; kk < 3; ++kk) {
    const int r1 = 2 + kk, r2 = 5 + kk; // 1-based rows of B
    for (int j = 1; j <= 12; ++j) {
      const double h1 = g * (4 * b(r1, j) - b(r2, j)), h2 = g * (4 * b(r2, j) - b(r1, j));
      for (int i = 1; i <= 12; ++i) k(i, j) += b(r1, i) * h1 + b(r2, i) * h2;
    }
  }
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
  for (int j = 1; j <= 12; ++j) {
    double dd[12] = {}, oml[3], om[3];
    dd[j - 1] = 1;
    frameTurn(c, x, dd, oml);
    mul(c.r, oml, om);
    for (int a = 0; a < n; ++a) {
      double mo[3];
      cross3(f.data() + 6 * a + 3, om, mo);
      for (int i = 0; i < 3; ++i)
        k[(6 * a + 3 + i) + static_cast<std::int64_t>(dofs) * (j - 1)] += mo[i];
    }
  }
}

} // namespace tamos
