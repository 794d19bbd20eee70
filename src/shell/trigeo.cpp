// Kinematics of the three-node shell: the generalized strain increments of the load increment in
// the mid-increment frame, and the strain-displacement matrices of the current configuration.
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

void trigeo(const TriFrame &tmid, const TriFrame &tcur, const EdgeSlots &edmid, TriGeom &geo,
            const CornerIncrements &dinc, TriStrains &e, int lo, int hi) {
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
    // Slopes of the linear deflection: the chord rotation of the element.
    const double a = (e.dwl(2, s) - e.dwl(1, s)) / x2;
    const double b =
        ((e.dwl(3, s) - e.dwl(1, s)) * x2 - x3 * (e.dwl(2, s) - e.dwl(1, s))) / (y3 * x2);
    // Relative rotations: the corners' rotation increments about the in-plane axes of the
    // current frame, in which the forces turn their moments, less the chord rotation. A rigid
    // turn has the same components in every frame it passes through (the axis does not move).
    for (int k = 1; k <= 3; ++k) {
      const int d = 6 * (k - 1) + 3;
      auto about = [&](int axis) {
        return tcur(1, axis, s) * dinc(d + 1, s) + tcur(2, axis, s) * dinc(d + 2, s) +
               tcur(3, axis, s) * dinc(d + 3, s);
      };
      e.dtxr(k, s) = about(1) - b;
      e.dtyr(k, s) = about(2) + a;
    }
    const double n1x = geo.tn1x(s), n1y = geo.tn1y(s), n2y = geo.tn2y(s), n3y = geo.tn3y(s);
    e.dexx(s) = (e.dul(1, s) - e.dul(2, s)) * n1x;
    e.dvdx(s) = (e.dvl(1, s) - e.dvl(2, s)) * n1x;
    e.dtxdx(s) = (e.dtxr(1, s) - e.dtxr(2, s)) * n1x;
    e.dkxx(s) = (e.dtyr(1, s) - e.dtyr(2, s)) * n1x;
    e.dudy(s) = n1y * e.dul(1, s) + n2y * e.dul(2, s) + n3y * e.dul(3, s);
    e.deyy(s) = n1y * e.dvl(1, s) + n2y * e.dvl(2, s) + n3y * e.dvl(3, s);
    e.dtxdy(s) = n1y * e.dtxr(1, s) + n2y * e.dtxr(2, s) + n3y * e.dtxr(3, s);
    e.dtydy(s) = n1y * e.dtyr(1, s) + n2y * e.dtyr(2, s) + n3y * e.dtyr(3, s);
    e.dexy(s) = e.dudy(s) + e.dvdx(s);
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
