// Initial-stress matrix of the three-node shell: the symmetric part of the derivative of its
// nodal forces with respect to the corner positions, the layer stresses held fixed.
#include "shell/tri.hpp"

namespace tamos {

namespace {

// A value with its derivatives with respect to the local coordinates (x2, x3, y3) of the
// corners: forward differentiation of the closed forms below.
struct D3 {
  double v = 0, d[3] = {0, 0, 0};
  D3() = default;
  D3(double x) : v(x) {} // NOLINT(google-explicit-constructor): a constant
  D3(double x, double d0, double d1, double d2) : v(x), d{d0, d1, d2} {}
  static D3 var(double x, int i) {
    D3 r(x);
    r.d[i] = 1;
    return r;
  }
};
D3 operator+(const D3 &a, const D3 &b) {
  return {a.v + b.v, a.d[0] + b.d[0], a.d[1] + b.d[1], a.d[2] + b.d[2]};
}
D3 operator-(const D3 &a, const D3 &b) {
  return {a.v - b.v, a.d[0] - b.d[0], a.d[1] - b.d[1], a.d[2] - b.d[2]};
}
D3 operator-(const D3 &a) {
  return {-a.v, -a.d[0], -a.d[1], -a.d[2]};
}
D3 operator*(const D3 &a, const D3 &b) {
  return {a.v * b.v, a.d[0] * b.v + a.v * b.d[0], a.d[1] * b.v + a.v * b.d[1],
          a.d[2] * b.v + a.v * b.d[2]};
}
D3 operator/(const D3 &a, const D3 &b) {
  const double q = a.v / b.v;
  return {q, (a.d[0] - q * b.d[0]) / b.v, (a.d[1] - q * b.d[1]) / b.v, (a.d[2] - q * b.d[2]) / b.v};
}

// The 15 local nodal forces of the resultants r per unit area (Mxx, Myy, Mxy, Nxx, Nyy, Nxy, then
// Qyz, Qxz of each in-plane point), held fixed while the corners move: the forces of triflc with
// the resultants r times the area and the geometric terms of the corners (0, 0), (x2, 0),
// (x3, y3), without the area guard.
void localForces(const D3 &x2, const D3 &x3, const D3 &y3, const double *r, D3 *f) {
  const D3 area = 0.5 * y3 * x2;
  D3 res[12];
  for (int i = 0; i < 12; ++i) res[i] = r[i] * area;
  const D3 &mxx = res[0], &myy = res[1], &mxy = res[2], &nxx = res[3], &nyy = res[4], &nxy = res[5];
  const D3 n1x = -0.5 * y3 / area, n1y = -0.5 * (x2 - x3) / area, n2y = -0.5 * x3 / area,
           n3y = 0.5 * x2 / area;
  // Transverse shear columns of the relative rotations (times the area, then over it).
  const D3 h = y3 / 12.0;
  const D3 gxzy3 = x2 * h, gyzx1 = (x3 - 2.0 * x2) * h, gyzy1 = (x2 * x2 - x3 * x3) / 12.0,
           gyzx2 = -h * (x2 + x3), gyzy2 = x3 * (x3 - 2.0 * x2) / 12.0, gyzx3 = -3.0 * gxzy3,
           gyzy3 = (2.0 * x3 - x2) * x2 / 12.0, gxzx1 = -y3 * h, gxzy1 = (x3 + 2.0 * x2) * h,
           gxzx2 = y3 * h, gxzy2 = (3.0 * x2 - x3) * h;
  // The shear forces of the points: their sum on the centroid's columns, and the circulation c's
  // row times the points' offsets.
  D3 qyz, qxz, qc;
  for (int g = 1; g <= 3; ++g) {
    D3 dxz, dyz;
    tiedOffset(x2, x3, y3, g, dxz, dyz);
    const D3 &py = res[4 + 2 * g], &px = res[5 + 2 * g];
    qyz = qyz + py;
    qxz = qxz + px;
    qc = qc + dyz * py + dxz * px;
  }
  D3 cx[3], cy[3];
  tiedCurl(x2, x3, y3, cx, cy);
  auto qs = [&](const D3 &gyz, const D3 &gxz) { return (gyz * qyz + gxz * qxz) / area; };
  const D3 fu[3] = {n1x * nxx + n1y * nxy, -n1x * nxx + n2y * nxy, n3y * nxy};
  const D3 fv[3] = {n1y * nyy + n1x * nxy, n2y * nyy - n1x * nxy, n3y * nyy};
  const D3 mx[3] = {-(n1y * myy + n1x * mxy) + qs(gyzx1, gxzx1) + cx[0] * qc,
                    -(n2y * myy - n1x * mxy) + qs(gyzx2, gxzx2) + cx[1] * qc,
                    -n3y * myy + qs(gyzx3, 0.0) + cx[2] * qc};
  const D3 my[3] = {n1x * mxx + n1y * mxy + qs(gyzy1, gxzy1) + cy[0] * qc,
                    -n1x * mxx + n2y * mxy + qs(gyzy2, gxzy2) + cy[1] * qc,
                    n3y * mxy + qs(gyzy3, gxzy3) + cy[2] * qc};
  D3 fw[3];
  fw[2] = -(mx[0] + mx[1] + mx[2]) / y3;
  fw[1] = (my[0] + my[1] + my[2] - x3 * fw[2]) / x2;
  fw[0] = -(fw[1] + fw[2]);
  for (int a = 0; a < 3; ++a) {
    f[3 * a] = fu[a];
    f[3 * a + 1] = fv[a];
    f[3 * a + 2] = fw[a];
    f[9 + 2 * a] = mx[a];
    f[9 + 2 * a + 1] = my[a];
  }
}

// What a unit move of corner a (1..3) along local axis c (1 u, 2 v, 3 w) does to the element, for
// the corners (0, 0), (x2, 0), (x3, y3): the spin w of its frame, w = (b, -a, c) with a and b the
// slopes of the moved normal deflection and c the turn of edge 1-2 in the plane, and the change dg
// of its local coordinates (x2, x3, y3): dx2 = du2 - du1, dx3 = du3 - du1 + y3 c,
// dy3 = dv3 - dv1 - x3 c.
struct CornerMove {
  double w[3] = {0, 0, 0}, dg[3] = {0, 0, 0};
};

CornerMove cornerMove(int a, int c, double x2, double x3, double y3) {
  CornerMove m;
  if (c == 1) {
    m.dg[0] = a == 1 ? -1.0 : a == 2 ? 1.0 : 0.0;
    m.dg[1] = a == 2 ? 0.0 : a == 1 ? -1.0 : 1.0;
  } else if (c == 2) { // turns edge 1-2 when at node 1 or 2
    const double dc = a == 1 ? -1 / x2 : a == 2 ? 1 / x2 : 0.0;
    m.w[2] = dc;
    m.dg[1] = y3 * dc;
    m.dg[2] = -x3 * dc + (a == 1 ? -1.0 : a == 3 ? 1.0 : 0.0);
  } else { // tilts the normal
    const double da = a == 1 ? -1 / x2 : a == 2 ? 1 / x2 : 0.0;
    const double db = a == 1 ? (x3 - x2) / (x2 * y3) : a == 2 ? -x3 / (x2 * y3) : 1 / y3;
    m.w[0] = db;
    m.w[1] = -da;
  }
  return m;
}

// The change of the local force f (with its derivatives) and of the local moment m = (mx, my, 0)
// of a corner under a corner move: w x f + df/dg dg and w x m + dm/dg dg, into rows row..row + 5
// of k at column j.
void turnAndStretch(const CornerMove &m, const D3 *f, const D3 *mo, double (&k)[18][18], int row,
                    int j) {
  auto along = [&](const D3 &q) { return q.d[0] * m.dg[0] + q.d[1] * m.dg[1] + q.d[2] * m.dg[2]; };
  const double *w = m.w;
  k[row][j] += w[1] * f[2].v - w[2] * f[1].v + along(f[0]);
  k[row + 1][j] += w[2] * f[0].v - w[0] * f[2].v + along(f[1]);
  k[row + 2][j] += w[0] * f[1].v - w[1] * f[0].v + along(f[2]);
  k[row + 3][j] += -w[2] * mo[1].v + along(mo[0]);
  k[row + 4][j] += w[2] * mo[0].v + along(mo[1]);
  k[row + 5][j] += w[0] * mo[1].v - w[1] * mo[0].v;
}

} // namespace

void trigs(int lo, int hi, const TriGeom &geo, const TriResultants &res, TriMatrix &k) {
  for (int s = lo; s <= hi; ++s) {
    const double x2 = geo.tx2(s), x3 = geo.tx3(s), y3 = geo.ty3(s);
    const double area = 0.5 * x2 * y3;
    double r[12];
    for (int i = 0; i < 12; ++i) r[i] = res(i + 1, s) / area;
    D3 f[15];
    localForces(D3::var(x2, 0), D3::var(x3, 1), D3::var(y3, 2), r, f);

    // A move of the corners by local translations turns the frame and changes the corners'
    // local coordinates: the global forces T f then change by T (w x f + df/dg dg), force and
    // moment of each corner alike (the moment's component along the normal is 0).
    double kl[18][18] = {};
    for (int a = 1; a <= 3; ++a)
      for (int c = 1; c <= 3; ++c) {
        const CornerMove m = cornerMove(a, c, x2, x3, y3);
        const int j = 6 * (a - 1) + c - 1;
        for (int b = 0; b < 3; ++b) turnAndStretch(m, f + 3 * b, f + 9 + 2 * b, kl, 6 * b, j);
      }
    // The symmetric part, in local components like the element matrix, which trirot turns with
    // the current frame, the frame of both the forces and the moments.
    for (int i = 0; i < 18; ++i)
      for (int j = 0; j < 18; ++j) k(i + 1, j + 1, s) += 0.5 * (kl[i][j] + kl[j][i]);
  }
}

} // namespace tamos
