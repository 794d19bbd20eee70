// The strain operator of the four-node shell at one in-plane point of a layer.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// At (xi, eta) of the layer in bgeo (end-of-increment geometry), with J = [g1; g2; g3],
//   g1 = dx/dxi, g2 = dx/deta from the layer's edges, g3 = sum_a T_a d_a, T_a = N_a t_a/2,
// and h1, h2, h3 = grad xi, grad eta, grad zeta (the rows of J^-1), the field of a translation of
// node a along v has the gradient v (x) grad N_a and that of its director change v the gradient
// v (x) D_a, D_a = grad(N_a c_a) = c_a grad N_a + T_a h3. On the point's frame (e1, e2, e3) the
// strain H_ij + H_ji of v (x) g is (e_i . v)(e_j . g) + (e_j . v)(e_i . g), so that a row takes
//   row 1: (e1 . g) e1,  row 2: (e2 . g) e2,
//   row 4: (e3 . g) e2 + (e2 . g) e3,  row 5: (e3 . g) e1 + (e1 . g) e3
// on the translation (g = grad N_a) and d_a x (the same with g = D_a) on the rotation, since the
// director change of a turn theta is theta x d_a and w . (theta x d) = theta . (d x w). Row 3 is
// the in-plane shear of the layer centre (bxy).
//
// Assumed transverse shear: the covariant shears e_a = g_a . sym H . g3 (a = xi, eta) of the
// field are replaced by those interpolated from the tying rows, which changes the local shears by
//   gamma_13 += 2 (h3 . e3) sum_a (e~_a - e_a) (h_a . e1),  gamma_23 likewise with e2
// (h3 lies along e3). Directly, e_a takes N_a,a g3/2 on a translation of node a and
// (T_a g_a + c_a N_a,a g3)/2 on its director change (grad N_a . g3 = 0, D_a . g3 = T_a).
void bopgau(double xi, double eta, double wthk, int lo, int hi, BmatSlots &bmat, Slots &wdv,
            Mat3Slots &qframe, const SlotGroup<4> &thk, const NodalSlots &dirn,
            const LayerGeoSlots &bgeo, const TieRows &btie, const SlotGroup<3> &ece,
            const SlotMatrices<1, 24> &bxy) {
  const PointFactors pf(xi, eta);
  const ShapeSlopes sl(pf);
  const double wa = 0.5 * (1.0 - eta), wc = 0.5 * (1.0 + eta), wd = 0.5 * (1.0 - xi),
               wb = 0.5 * (1.0 + xi);
  for (int s = lo; s <= hi; ++s) {
    const PointBasis pb = pointBasis(pf, s, thk, dirn, bgeo);
    wdv(s) = wthk / pb.r;
    const Frame f = alignedFrame(pb.g1, pb.g2, get(ece, 1, s));
    putFrame(qframe, s, f);

    const double k3 = 2.0 * dot(pb.h3, f.e3);
    const double c41 = k3 * dot(pb.h1, f.e2), c42 = k3 * dot(pb.h2, f.e2);
    const double c51 = k3 * dot(pb.h1, f.e1), c52 = k3 * dot(pb.h2, f.e1);
    // The frame's axes and the base vectors turned by the directors (director change to rotation).
    for (int a = 1; a <= 4; ++a) {
      const double nx = sl.xi[a - 1], ny = sl.eta[a - 1], c = bgeo(a, s), t = pb.tw[a - 1];
      const V3 d = node(dirn, a, s);
      const V3 gn = nx * pb.h1 + ny * pb.h2;
      const V3 gd = c * gn + t * pb.h3;
      const V3 de1 = cross(d, f.e1), de2 = cross(d, f.e2), de3 = cross(d, f.e3);
      const double n1 = dot(f.e1, gn), n2 = dot(f.e2, gn), n3 = dot(f.e3, gn);
      const double m1 = dot(f.e1, gd), m2 = dot(f.e2, gd), m3 = dot(f.e3, gd);
      const V3 dg3 = cross(d, pb.g3);
      // Rows 1, 2, 4, 5 and the direct covariant shears, translation (t) and rotation (r).
      const V3 t1 = n1 * f.e1, t2 = n2 * f.e2, t4 = n3 * f.e2 + n2 * f.e3,
               t5 = n3 * f.e1 + n1 * f.e3;
      const V3 r1 = m1 * de1, r2 = m2 * de2, r4 = m3 * de2 + m2 * de3, r5 = m3 * de1 + m1 * de3;
      const V3 x1t = (0.5 * nx) * pb.g3, x2t = (0.5 * ny) * pb.g3;
      const V3 x1r = (0.5 * t) * cross(d, pb.g1) + (0.5 * c * nx) * dg3;
      const V3 x2r = (0.5 * t) * cross(d, pb.g2) + (0.5 * c * ny) * dg3;
      const V3 v[2][6] = {{t1, t2, t4, t5, x1t, x2t}, {r1, r2, r4, r5, x1r, x2r}};
      for (int k = 0; k < 2; ++k) {
        const int c0 = 6 * (a - 1) + 3 * k;
        // Slot s's columns c0 + 1 .. c0 + 3 of the three per-slot matrices.
        const double *ta = btie.v + 96 * (s - 1) + 4 * c0;
        double *bm = bmat.v + 192 * (s - 1) + 8 * c0;
        const double *bx = bxy.v + 24 * (s - 1) + c0;
        const double r[6][3] = {
            {v[k][0].x, v[k][0].y, v[k][0].z}, {v[k][1].x, v[k][1].y, v[k][1].z},
            {v[k][2].x, v[k][2].y, v[k][2].z}, {v[k][3].x, v[k][3].y, v[k][3].z},
            {v[k][4].x, v[k][4].y, v[k][4].z}, {v[k][5].x, v[k][5].y, v[k][5].z}};
        for (int j = 0; j < 3; ++j) {
          // Columns of btie are 4 values apart, those of bmat 8 and of bxy 1.
          const double *tc = ta + 4 * j;
          const double s1 = (wa * tc[0] + wc * tc[1]) - r[4][j];
          const double s2 = (wd * tc[2] + wb * tc[3]) - r[5][j];
          double *bc = bm + 8 * j;
          bc[0] = r[0][j];
          bc[1] = r[1][j];
          bc[2] = bx[j];
          bc[3] = r[2][j] + (c41 * s1 + c42 * s2);
          bc[4] = r[3][j] + (c51 * s1 + c52 * s2);
        }
      }
    }
  }
}

} // namespace tamos
