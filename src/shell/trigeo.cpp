// Kinematics of the three-node shell: the generalized strain increments of the load increment in
// the mid-increment frame, and the strain-displacement matrices of the current configuration.
#include <cmath>

#include "shell/tri.hpp"

namespace tamos {

namespace {

// The guard added to the area before it is inverted: 1e-20 held in single precision.
constexpr double kAreaGuard = static_cast<double>(1e-20f);

double dot3(const TriFrame &t, int axis, const SlotGroup<9> &v, int first, int s) {
  return t(1, axis, s) * v(first, s) + t(2, axis, s) * v(first + 1, s) +
         t(3, axis, s) * v(first + 2, s);
}

// Local coordinates of nodes 2 and 3 in frame t from the edges e12, e13, and the geometric terms
// that follow from them: area, shape-function derivatives and the transverse shear coefficients
// of the centroid value of the covariant shear field tied at the edge midpoints.
void geomTerms(const TriFrame &t, const EdgeSlots &ed, TriGeom &g, int s) {
  const double x2 = dot3(t, 1, ed, 1, s), x3 = dot3(t, 1, ed, 4, s), y3 = dot3(t, 2, ed, 4, s);
  g.tx2(s) = x2;
  g.tx3(s) = x3;
  g.ty3(s) = y3;
  g.tarea(s) = 0.5 * y3 * x2;
  g.tb2(s) = 0.5 * y3;
  g.tb1(s) = -g.tb2(s);
  g.tc1(s) = -0.5 * (x2 - x3);
  g.tc2(s) = -0.5 * x3;
  g.tc3(s) = 0.5 * x2;
  g.tainv(s) = 1.0 / (g.tarea(s) + kAreaGuard);
  g.tn1x(s) = g.tb1(s) * g.tainv(s);
  g.tn1y(s) = g.tc1(s) * g.tainv(s);
  g.tn2y(s) = g.tc2(s) * g.tainv(s);
  g.tn3y(s) = g.tc3(s) * g.tainv(s);
  const double h = y3 / 12.0;
  g.gxzy3(s) = x2 * h;
  g.gyzx1(s) = (x3 - 2.0 * x2) * h;
  g.gyzy1(s) = (x2 * x2 - x3 * x3) / 12.0;
  g.gyzx2(s) = -h * (x2 + x3);
  g.gyzy2(s) = x3 * (x3 - 2.0 * x2) / 12.0;
  g.gyzx3(s) = -3.0 * g.gxzy3(s);
  g.gyzy3(s) = (2.0 * x3 - x2) * x2 / 12.0;
  g.gxzx1(s) = -y3 * h;
  g.gxzy1(s) = (x3 + 2.0 * x2) * h;
  g.gxzx2(s) = -g.gxzx1(s);
  g.gxzy2(s) = (3.0 * x2 - x3) * h;
}

} // namespace

void turnTangent(const double (&t)[3], double (&j)[3][3]) {
  const double q = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
  // (1 - cos a)/a^2 and (a - sin a)/a^3: their series to the fourth power of q below q = 0.01,
  // where the closed forms lose digits to cancellation.
  double p, r;
  if (q < 0.01) {
    p = 0.5 * (1.0 - q / 12.0 * (1.0 - q / 30.0 * (1.0 - q / 56.0 * (1.0 - q / 90.0))));
    r = (1.0 - q / 20.0 * (1.0 - q / 42.0 * (1.0 - q / 72.0 * (1.0 - q / 110.0)))) / 6.0;
  } else {
    const double a = std::sqrt(q);
    p = (1.0 - std::cos(a)) / q;
    r = (a - std::sin(a)) / (q * a);
  }
  // [t] v = t x v and [t]^2 = t t^T - q I.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) j[i][k] = r * t[i] * t[k] + (i == k ? 1.0 - r * q : 0.0);
  j[0][1] -= p * t[2];
  j[1][0] += p * t[2];
  j[0][2] += p * t[1];
  j[2][0] -= p * t[1];
  j[1][2] -= p * t[0];
  j[2][1] += p * t[0];
}

double turnOfGibbs(double r) {
  // 2 atan(r/2) / r = 1 - r^2/12 + r^4/80 - ...: the series where its next term is below the
  // rounding.
  if (r < 1e-4) return 1.0 - r * r / 12.0;
  return 2.0 * std::atan(0.5 * r) / r;
}

void trigeo(const TriFrame &tmid, const TriFrame &tcur, const EdgeSlots &edmid, TriGeom &geo,
            const CornerIncrements &dinc, bool finite, TriStrains &e, int lo, int hi) {
  for (int s = lo; s <= hi; ++s) {
    // Local translation increments of the corners.
    for (int a = 1; a <= 3; ++a) {
      const int d = 6 * (a - 1);
      auto along = [&](int axis) {
        return tmid(1, axis, s) * dinc(d + 1, s) + tmid(2, axis, s) * dinc(d + 2, s) +
               tmid(3, axis, s) * dinc(d + 3, s);
      };
      e.dul(a, s) = along(1);
      e.dvl(a, s) = along(2);
      e.dwl(a, s) = along(3);
    }
    geomTerms(tmid, edmid, geo, s);
    const double x2 = geo.tx2(s), x3 = geo.tx3(s), y3 = geo.ty3(s);
    const double n1x = geo.tn1x(s), n1y = geo.tn1y(s), n2y = geo.tn2y(s), n3y = geo.tn3y(s);
    e.dexx(s) = (e.dul(1, s) - e.dul(2, s)) * n1x;
    e.dvdx(s) = (e.dvl(1, s) - e.dvl(2, s)) * n1x;
    e.dudy(s) = n1y * e.dul(1, s) + n2y * e.dul(2, s) + n3y * e.dul(3, s);
    e.deyy(s) = n1y * e.dvl(1, s) + n2y * e.dvl(2, s) + n3y * e.dvl(3, s);
    e.dexy(s) = e.dudy(s) + e.dvdx(s);
    // Slopes of the linear deflection: the chord rotation of the element.
    const double a = (e.dwl(2, s) - e.dwl(1, s)) / x2;
    const double b =
        ((e.dwl(3, s) - e.dwl(1, s)) * x2 - x3 * (e.dwl(2, s) - e.dwl(1, s))) / (y3 * x2);
    // The turn of the element over the increment: the skew part of the gradient of the
    // translation increments on the mid-increment corners, w = (b, -a, (dv/dx - du/dy)/2) in the
    // mid-increment frame. A rigid turn R gives that gradient exactly as 2 (R - I)(R + I)^-1, the
    // skew matrix of 2 tan(phi/2) times the axis, whatever the axis; its turn vector, phi times
    // the axis, is w times 2 atan(|w|/2) / |w|. On the moving geometry the chord turns by that
    // vector, in global components; on the initial geometry (one configuration, forces linear in
    // the displacements) by w itself.
    double chord[3] = {};
    const double w[3] = {b, -a, 0.5 * (e.dvdx(s) - e.dudy(s))};
    if (finite) {
      const double f = turnOfGibbs(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
      for (int i = 1; i <= 3; ++i)
        chord[i - 1] = f * (tmid(i, 1, s) * w[0] + tmid(i, 2, s) * w[1] + tmid(i, 3, s) * w[2]);
    }
    // Relative rotations, about the axes of the current frame, in which the forces turn their
    // moments: the turn that carries the chord's turn to the corner's, J(chord) (theta_k - chord)
    // to the first order in their difference (exp(chord + d) = exp(J d) exp(chord)). A rigid
    // motion leaves none; the component about the normal is the corner's drilling strain
    // increment. On the initial geometry the two frames are one and the chord's turn has the
    // components w there.
    double jc[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    if (finite) turnTangent(chord, jc);
    for (int k = 1; k <= 3; ++k) {
      const int d = 6 * (k - 1) + 3;
      double rel[3] = {dinc(d + 1, s), dinc(d + 2, s), dinc(d + 3, s)};
      if (finite) {
        const double dt[3] = {rel[0] - chord[0], rel[1] - chord[1], rel[2] - chord[2]};
        for (int i = 0; i < 3; ++i) rel[i] = jc[i][0] * dt[0] + jc[i][1] * dt[1] + jc[i][2] * dt[2];
      }
      auto about = [&](int axis) {
        const double v =
            tcur(1, axis, s) * rel[0] + tcur(2, axis, s) * rel[1] + tcur(3, axis, s) * rel[2];
        return finite ? v : v - w[axis - 1];
      };
      e.dtxr(k, s) = about(1);
      e.dtyr(k, s) = about(2);
      e.dtzr(k, s) = about(3);
    }
    e.dtxdx(s) = (e.dtxr(1, s) - e.dtxr(2, s)) * n1x;
    e.dkxx(s) = (e.dtyr(1, s) - e.dtyr(2, s)) * n1x;
    e.dtxdy(s) = n1y * e.dtxr(1, s) + n2y * e.dtxr(2, s) + n3y * e.dtxr(3, s);
    e.dtydy(s) = n1y * e.dtyr(1, s) + n2y * e.dtyr(2, s) + n3y * e.dtyr(3, s);
    e.dkxy(s) = e.dtydy(s) - e.dtxdx(s);
    e.dgyz(s) =
        (geo.gyzx1(s) * e.dtxr(1, s) + geo.gyzy1(s) * e.dtyr(1, s) + geo.gyzx2(s) * e.dtxr(2, s) +
         geo.gyzy2(s) * e.dtyr(2, s) + geo.gyzx3(s) * e.dtxr(3, s) + geo.gyzy3(s) * e.dtyr(3, s)) *
        geo.tainv(s);
    e.dgxz(s) =
        (geo.gxzx1(s) * e.dtxr(1, s) + geo.gxzy1(s) * e.dtyr(1, s) + geo.gxzx2(s) * e.dtxr(2, s) +
         geo.gxzy2(s) * e.dtyr(2, s) + geo.gxzy3(s) * e.dtyr(3, s)) *
        geo.tainv(s);
    // The tied shear at the in-plane points: the centroid value plus c times its offset there.
    double cx[3], cy[3];
    tiedCurl(x2, x3, y3, cx, cy);
    double c = 0.0;
    for (int k = 1; k <= 3; ++k) c += cx[k - 1] * e.dtxr(k, s) + cy[k - 1] * e.dtyr(k, s);
    for (int g = 1; g <= 3; ++g) {
      double dxz, dyz;
      tiedOffset(x2, x3, y3, g, dxz, dyz);
      e.gxzp(g, s) = e.dgxz(s) + c * dxz;
      e.gyzp(g, s) = e.dgyz(s) + c * dyz;
    }
  }
}

void tribop(int lo, int hi, const TriFrame &tcur, TriBop &b, const EdgeSlots &edcur, TriGeom &geo) {
  for (int s = lo; s <= hi; ++s) {
    geomTerms(tcur, edcur, geo, s);
    const double x2 = geo.tx2(s), x3 = geo.tx3(s), y3 = geo.ty3(s);
    const double n1x = geo.tn1x(s), n1y = geo.tn1y(s), n2y = geo.tn2y(s), n3y = geo.tn3y(s);

    // Membrane: columns u(1..3), v(1..3).
    const double mem[6][3] = {{n1x, 0, n1y}, {-n1x, 0, n2y}, {0, 0, n3y},
                              {0, n1y, n1x}, {0, n2y, -n1x}, {0, n3y, 0}};
    for (int c = 1; c <= 6; ++c)
      for (int r = 1; r <= 3; ++r) b.bmem(r, c, s) = mem[c - 1][r - 1];

    // Bending, rotation columns thx(1..3) (4..6) and thy(1..3) (7..9).
    const double rot[6][3] = {{0, -n1y, -n1x}, {0, -n2y, n1x}, {0, -n3y, 0},
                              {n1x, 0, n1y},   {-n1x, 0, n2y}, {0, 0, n3y}};
    for (int c = 4; c <= 9; ++c)
      for (int r = 1; r <= 3; ++r) b.bbend(r, c, s) = rot[c - 4][r - 1];

    // Relative rotations by the deflections: thx' = thx - dw/dy, thy' = thy + dw/dx.
    const double yx = y3 * x2;
    const double wx[3] = {(x2 - x3) / yx, x3 / yx, -(x2 / yx)};
    const double wy[3] = {-1.0 / x2, 1.0 / x2, 0.0};
    for (int j = 1; j <= 3; ++j)
      for (int m = 1; m <= 3; ++m) {
        b.dtdw(m, j, s) = wx[j - 1];
        b.dtdw(3 + m, j, s) = wy[j - 1];
      }

    // Transverse shear, rotation columns.
    const double ti = geo.tainv(s);
    const double sh[6][2] = {{geo.gyzx1(s), geo.gxzx1(s)}, {geo.gyzx2(s), geo.gxzx2(s)},
                             {geo.gyzx3(s), 0.0},          {geo.gyzy1(s), geo.gxzy1(s)},
                             {geo.gyzy2(s), geo.gxzy2(s)}, {geo.gyzy3(s), geo.gxzy3(s)}};
    for (int c = 4; c <= 9; ++c)
      for (int r = 1; r <= 2; ++r) b.bshear(r, c, s) = sh[c - 4][r - 1] * ti;

    // Deflection columns of both through the relative rotations.
    for (int j = 1; j <= 3; ++j) {
      for (int r = 1; r <= 3; ++r) {
        double sum = 0.0;
        for (int m = 1; m <= 6; ++m) sum += b.bbend(r, 3 + m, s) * b.dtdw(m, j, s);
        b.bbend(r, j, s) = sum;
      }
      for (int r = 1; r <= 2; ++r) {
        double sum = 0.0;
        for (int m = 1; m <= 6; ++m) sum += b.bshear(r, 3 + m, s) * b.dtdw(m, j, s);
        b.bshear(r, j, s) = sum;
      }
    }

    // At the in-plane points: the centroid rows plus c's row times the point's offset. c holds
    // differences of the rotations alone, so the chord (the deflection columns) does not enter.
    double cx[3], cy[3];
    tiedCurl(x2, x3, y3, cx, cy);
    for (int g = 1; g <= 3; ++g) {
      double dxz, dyz;
      tiedOffset(x2, x3, y3, g, dxz, dyz);
      SlotMatrices<2, 9> &bp = b.bshearp[g - 1];
      for (int c = 1; c <= 9; ++c) {
        const double dc = c <= 3 ? 0.0 : c <= 6 ? cx[c - 4] : cy[c - 7];
        bp(1, c, s) = b.bshear(1, c, s) + dyz * dc;
        bp(2, c, s) = b.bshear(2, c, s) + dxz * dc;
      }
    }
  }
}

} // namespace tamos
