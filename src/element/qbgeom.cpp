// Geometry of the three-node fibre beam: shape functions and section terms, the axes along the
// member and at a station, the initial directors, the node frames of the stored forces, and the
// cell Jacobian with its gradients.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// Writes r = p x q. The result r must be a separate array from p and q, because r[0] is written
// before p[0] and q[0] are read for r[1].
void cross(const double *p, const double *q, double *r) {
  r[0] = p[1] * q[2] - p[2] * q[1];
  r[1] = p[2] * q[0] - p[0] * q[2];
  r[2] = p[0] * q[1] - p[1] * q[0];
}

double norm(const double *p) {
  return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
}

// The axes e1 = unit(t), e2 = unit(unit(v) x e1), e3 = e1 x e2 as the columns of r; the status of
// qbaxes and qbgeom.
std::int32_t axes(Mat<3, 3> &r, const double *t, const double *v) {
  const double lt = norm(t);
  // The negated test also sends a NaN length to status 1, as well as a length of 1e-8 or less.
  if (!(lt > 1e-8)) return 1;
  const double lv = norm(v);
  if (!(lv > 1e-8)) return 2;
  const double e1[3] = {t[0] / lt, t[1] / lt, t[2] / lt};
  const double u[3] = {v[0] / lv, v[1] / lv, v[2] / lv};
  double w[3];
  cross(u, e1, w);
  const double lw = norm(w);
  // Status 3 means v is parallel to the tangent, so no second axis can be formed. Otherwise e3 =
  // e1 x e2 is the part of unit(v) normal to e1, made unit. For t = (1,0,0) and v = (0,0,1), e2 =
  // (0,1,0) and e3 = (0,0,1).
  if (!(lw > 1e-8)) return 3;
  const double e2[3] = {w[0] / lw, w[1] / lw, w[2] / lw};
  double e3[3];
  cross(e1, e2, e3);
  for (int i = 1; i <= 3; ++i) {
    r(i, 1) = e1[i - 1];
    r(i, 2) = e2[i - 1];
    r(i, 3) = e3[i - 1];
  }
  return 0;
}

} // namespace

// The nodes sit at xi = -1, +1 and 0, in that order. The three N sum to 1 and the three dN sum to
// 0. At xi = 0.5, n = (-0.125, 0.375, 0.75) and dn = (0, 1, -1).
void shpq3(double (&n)[3], double (&dn)[3], double xi) {
  n[0] = xi * (xi - 1.0) / 2.0;
  n[1] = xi * (xi + 1.0) / 2.0;
  n[2] = 1.0 - xi * xi;
  dn[0] = xi - 0.5;
  dn[1] = xi + 0.5;
  dn[2] = -2.0 * xi;
}

// Takes the second entry of each of the first two rows of g3's points and weights, giving the two
// stations used by the callers.
QbRule qbRule(const Gauss3Rules &g3) {
  QbRule r;
  for (int i = 0; i < 2; ++i) {
    r.xi[i] = g3.x[i][1];
    r.w[i] = g3.w[i][1];
  }
  return r;
}

// Column 3a+1 is node a's position, 3a+2 its first director scaled by deta, and 3a+3 its second
// director scaled by dzeta. Rows 1 to 3 are the derivatives of these terms along xi, deta and
// dzeta, so d/ddeta keeps only N_a in column 3a+2.
void shpqb(double (&n)[3], Mat<3, 9> &s, double xi, double deta, double dzeta) {
  double dn[3];
  shpq3(n, dn, xi);
  for (int a = 0; a < 3; ++a) {
    const int c = 3 * a;
    s(1, c + 1) = dn[a];
    s(2, c + 1) = 0.0;
    s(3, c + 1) = 0.0;
    s(1, c + 2) = deta * dn[a];
    s(2, c + 2) = n[a];
    s(3, c + 2) = 0.0;
    s(1, c + 3) = dzeta * dn[a];
    s(2, c + 3) = 0.0;
    s(3, c + 3) = n[a];
  }
}

// The tangent is dX/dxi = sum dN_a X_a, with x holding nine values, node by node. It gives e1, and
// v orients e2 and e3.
std::int32_t qbaxes(Mat<3, 3> &r, Span<const double> v, Span<const double> x, double xi) {
  double n[3], dn[3];
  shpq3(n, dn, xi);
  double t[3] = {};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 3; ++i) t[i] += dn[a] * x[3 * a + i];
  const double vv[3] = {v[0], v[1], v[2]};
  return axes(r, t, vv);
}

// The second axis comes from the interpolated second director scaled by h/2, not from a fixed
// vector. If axes fails, t is left as it was. On success, t carries R on both diagonal blocks, so
// it turns both parts of a six-value vector.
std::int32_t qbgeom(Mat<6, 6> &t, double xi, Span<const double> x, Span<const double> v2,
                    double h) {
  double n[3], dn[3];
  shpq3(n, dn, xi);
  double g1[3] = {}, g3[3] = {};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 3; ++i) {
      g1[i] += dn[a] * x[3 * a + i];
      g3[i] += h / 2 * n[a] * v2[3 * a + i];
    }
  Mat<3, 3> r;
  if (const std::int32_t status = axes(r, g1, g3); status != 0) return status;
  t = Mat<6, 6>{};
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 3; ++c) t(i, c) = t(3 + i, 3 + c) = r(i, c);
  return 0;
}

// If qbgeom fails, s is left partly unset and the status is passed on.
std::int32_t qbstation(QbStation &s, const QbeamNodes &q, double xi, double h) {
  if (const std::int32_t status =
          qbgeom(s.t, xi, Span<const double>(q.x), Span<const double>(q.b), h);
      status != 0)
    return status;
  // local = R^T global, three values at a time
  auto turn = [&](const double *g, double *l) {
    for (int c = 1; c <= 3; ++c) l[c - 1] = s.t(1, c) * g[0] + s.t(2, c) * g[1] + s.t(3, c) * g[2];
  };
  // The positions, the directors a and the directors b hold three values per node, nine in all.
  // The array d holds six per node, eighteen in all, turned three at a time.
  for (int k = 0; k < 9; k += 3) {
    turn(q.x + k, s.x + k);
    turn(q.a + k, s.a + k);
    turn(q.b + k, s.b + k);
  }
  for (int k = 0; k < 18; k += 3) turn(q.d + k, s.d + k);
  crossv(Span<double>(s.v3), 3, Span<const double>(s.a), Span<const double>(s.b));
  // sa and sb are read in qbkern as three 3x3 blocks, one per node, stored column by column at 9k
  // + (i-1) + 3(q-1). They are cleared before skewm fills them.
  for (int k = 0; k < 27; ++k) s.sa[k] = s.sb[k] = 0.0;
  skewm(Span<const double>(s.a), Span<const double>(s.b), Span<double>(s.sa), Span<double>(s.sb),
        3);
  return 0;
}

// The row g[m] is the derivative of the cell point's position along natural coordinate m. Here b/2
// scales the v1 terms and h/2 scales the v2 terms. Only the first n nodes are summed.
void qbjacob(Mat<3, 3> &jinv, double &det, Mat<3, 9> &gx, std::int32_t n, const Mat<3, 9> &s,
             Span<const double> x, double b, double h, Span<const double> v1, Span<const double> v2,
             std::int32_t &ierr) {
  // g[m] = d x / d xi_m, the rows of J.
  double g[3][3] = {};
  for (std::int32_t a = 0; a < n; ++a) {
    const int c = 3 * a;
    for (int m = 1; m <= 3; ++m)
      for (int i = 0; i < 3; ++i)
        g[m - 1][i] += s(m, c + 1) * x[3 * a + i] + b / 2 * s(m, c + 2) * v1[3 * a + i] +
                       h / 2 * s(m, c + 3) * v2[3 * a + i];
  }
  double c23[3], c31[3], c12[3];
  cross(g[1], g[2], c23);
  cross(g[2], g[0], c31);
  cross(g[0], g[1], c12);
  det = g[0][0] * c23[0] + g[0][1] * c23[1] + g[0][2] * c23[2];
  // A negative (inverted) determinant fails here as well as a near-zero or NaN one. In every
  // failing case jinv and gx are left untouched, and only ierr and the listing change.
  if (!(det > 1e-7)) {
    ierr += 1;
    static const Format msg(
        "('error*determinant is too small to calculate the reverse*',2x,'det=',e12.4)");
    fput(listing(), msg, det);
    return;
  }
  // The inverse of the matrix with rows g1, g2, g3 has the columns (g2 x g3, g3 x g1, g1 x g2) /
  // det: column m is the gradient of the natural coordinate m.
  for (int i = 1; i <= 3; ++i) {
    jinv(i, 1) = c23[i - 1] / det;
    jinv(i, 2) = c31[i - 1] / det;
    jinv(i, 3) = c12[i - 1] / det;
  }
  // Chain rule: gx(i, j) = sum over m of jinv(i, m) s(m, j), the gradient along x_i of term j.
  for (int j = 1; j <= 3 * n; ++j)
    for (int i = 1; i <= 3; ++i)
      gx(i, j) = jinv(i, 1) * s(1, j) + jinv(i, 2) * s(2, j) + jinv(i, 3) * s(3, j);
}

std::int32_t qbfloc(Span<double> row, Span<const double> f, Span<const double> x,
                    Span<const double> v2) {
  // Node a is taken at its own xi, in the node order of shpq3. The first nonzero status from
  // qbaxes stops the loop, leaving later nodes of row unwritten.
  static const double xia[3] = {-1.0, 1.0, 0.0};
  for (int a = 0; a < 3; ++a) {
    Mat<3, 3> r;
    if (const std::int32_t status = qbaxes(r, v2.sub(3 * a, 3), x, xia[a]); status != 0)
      return status;
    // The force and the moment of node a are each turned by R^T into the node's own frame.
    for (int o = 6 * a; o < 6 * a + 6; o += 3)
      for (int c = 1; c <= 3; ++c)
        row[o + c - 1] = r(1, c) * f[o] + r(2, c) * f[o + 1] + r(3, c) * f[o + 2];
  }
  return 0;
}

std::int32_t qbref(double (&a)[9], double (&b)[9], Span<const double> x, Span<const double> v) {
  // The middle node's axes from the property's vector, then both ends from its e3.
  Mat<3, 3> r;
  std::int32_t status = qbaxes(r, v, x, 0.0);
  if (status != 0) return status;
  const double e3[3] = {r(1, 3), r(2, 3), r(3, 3)};
  static const double xia[3] = {-1.0, 1.0, 0.0};
  // Node 2 (the middle) comes first and keeps the axes from the property vector. The two end nodes
  // are then oriented by the middle's e3, so all three second directors lean toward one common
  // vector.
  for (int n = 2; n >= 0; --n) {
    if (n < 2) status = qbaxes(r, Span<const double>(e3), x, xia[n]);
    if (status != 0) return status;
    for (int i = 1; i <= 3; ++i) {
      a[3 * n + i - 1] = r(i, 2);
      b[3 * n + i - 1] = r(i, 3);
    }
  }
  return 0;
}

// Elements before a degenerate one already have their directors stored. The first failure returns
// at once through degenerateElement with that element's id.
std::int32_t qbdir(Span<double> dvecq1, Span<double> dvecq2, Span<const double> coord,
                   Span<const double> vvec, Span<const std::int32_t> lproqb,
                   Span<const std::int32_t> lnodqb, std::int32_t numqb,
                   Span<const std::int32_t> idqb, ElementFault &fault) {
  lput(listing(), "** directive vector **");
  for (std::int32_t e = 1; e <= numqb; ++e) {
    const std::int64_t p = elemRef(lproqb, e).property();
    double x[9];
    const Span<const std::int32_t> nodes = rowOf<RowWords::kQbNodes>(lnodqb, e);
    for (int a = 0; a < 3; ++a) {
      const Span<const double> xa = xyzOf(coord, nodes[a]);
      for (int i = 0; i < 3; ++i) x[3 * a + i] = xa[i];
    }
    double a[9], b[9];
    if (const std::int32_t status = qbref(a, b, Span<const double>(x), orientationOf(vvec, p));
        status != 0)
      return degenerateElement(fault, idqb(e), status);
    const Span<double> d1 = rowOf<RowWords::kQbVectors>(dvecq1, e);
    const Span<double> d2 = rowOf<RowWords::kQbVectors>(dvecq2, e);
    for (int k = 0; k < 9; ++k) {
      d1[k] = a[k];
      d2[k] = b[k];
    }
  }
  return 0;
}

} // namespace tamos
