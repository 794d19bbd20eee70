// The strain operator of the four-node shell at one in-plane point of a layer.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// At (xi, eta) of the layer in bgeo (end-of-increment geometry), with J = [g1; g2; g3],
//   g1 = dx/dxi, g2 = dx/deta from the layer's edges, g3 = sum_a T_a d_a, T_a = N_a t_a/2,
// and h1, h2, h3 = grad xi, grad eta, grad zeta (the rows of J^-1), the field of a translation
// of node a has the gradient e_j (x) grad N_a and that of its director change the gradient
// v (x) D_a, D_a = grad(N_a c_a) = c_a grad N_a + T_a h3. With (p, q, r) the components of
// grad N_a or D_a on the point's frame (e1, e2, e3), each group of three columns is first written
// in local components (coefficients of the translation or director change along e1, e2, e3):
//   row 1 (p, -, -)  row 2 (-, q, -)
//   row 3 (q, p, -)   row 4 (-, r, q)   row 5 (r, -, p)
//   row 6 (q, -p, -)  row 7 (-, r, -q)  row 8 (-r, -, p)
// then turned into global components (bgpcols, bopcols) and the director-change coefficients of
// each node into coefficients of its rotation (bgpnod, bopnod).
//
// Assumed transverse shear: the covariant shears e_a = g_a . sym H . g3 (a = xi, eta) of the
// field are replaced by those interpolated from the tying rows, which changes the local shears by
//   gamma_13 += 2 (h3 . e3) sum_a (e~_a - e_a) (h_a . e1),  gamma_23 likewise with e2
// (h3 lies along e3). Rows 8 and 7 take the change of rows 5 and 4 with the signs that keep
// H31 = (row 5 + row 8)/2 and H32 = (row 4 - row 7)/2, the slopes of the normal displacement.
// Directly, e_a takes N_a,a g3/2 on a translation of node a and (T_a g_a + c_a N_a,a g3)/2 on its
// director change (grad N_a . g3 = 0, D_a . g3 = T_a).
void bopgau(double xi, double eta, double wthk, int lo, int hi, BmatSlots &bmat, Slots &wdv,
            Mat3Slots &qframe, const SlotGroup<4> &thk, const NodalSlots &dirn,
            const LayerGeoSlots &bgeo, const TieRows &btie, const SlotGroup<3> &ece,
            const SlotMatrices<1, 24> &bxy) {
  const PointFactors pf(xi, eta);
  const ShapeSlopes sl(pf);
  const double wa = 0.5 * (1.0 - eta), wc = 0.5 * (1.0 + eta), wd = 0.5 * (1.0 - xi),
               wb = 0.5 * (1.0 + xi);
  // The changes of rows 4 and 5, global dof components, per slot.
  SlotMatrices<2, 24> dsh;
  for (int s = lo; s <= hi; ++s) {
    const PointBasis pb = pointBasis(pf, s, thk, dirn, bgeo);
    wdv(s) = wthk / pb.r;
    const Frame f = alignedFrame(pb.g1, pb.g2, get(ece, 1, s));
    putFrame(qframe, s, f);

    for (int a = 1; a <= 4; ++a) {
      const V3 gn = sl.xi[a - 1] * pb.h1 + sl.eta[a - 1] * pb.h2;
      const V3 gd = bgeo(a, s) * gn + pb.tw[a - 1] * pb.h3;
      for (int group = 0; group < 2; ++group) {
        const V3 v = group == 0 ? gn : gd;
        const double p = dot(f.e1, v), q = dot(f.e2, v), r = dot(f.e3, v);
        const int col = 6 * (a - 1) + 3 * group + 1;
        bmat(1, col, s) = p;
        bmat(2, col + 1, s) = q;
        bmat(3, col, s) = q;
        bmat(3, col + 1, s) = p;
        bmat(4, col + 1, s) = r;
        bmat(4, col + 2, s) = q;
        bmat(5, col, s) = r;
        bmat(5, col + 2, s) = p;
        bmat(6, col, s) = q;
        bmat(6, col + 1, s) = -p;
        bmat(7, col + 1, s) = r;
        bmat(7, col + 2, s) = -q;
        bmat(8, col, s) = -r;
        bmat(8, col + 2, s) = p;
      }
    }

    const double k3 = 2.0 * dot(pb.h3, f.e3);
    const double c51 = k3 * dot(pb.h1, f.e1), c52 = k3 * dot(pb.h2, f.e1);
    const double c41 = k3 * dot(pb.h1, f.e2), c42 = k3 * dot(pb.h2, f.e2);
    for (int a = 1; a <= 4; ++a) {
      const double nx = sl.xi[a - 1], ny = sl.eta[a - 1], c = bgeo(a, s), t = pb.tw[a - 1];
      const V3 d = node(dirn, a, s);
      const V3 tr1 = (0.5 * nx) * pb.g3, tr2 = (0.5 * ny) * pb.g3;
      const V3 ro1 = cross(d, 0.5 * (t * pb.g1 + (c * nx) * pb.g3));
      const V3 ro2 = cross(d, 0.5 * (t * pb.g2 + (c * ny) * pb.g3));
      const double direct1[6] = {tr1.x, tr1.y, tr1.z, ro1.x, ro1.y, ro1.z};
      const double direct2[6] = {tr2.x, tr2.y, tr2.z, ro2.x, ro2.y, ro2.z};
      for (int j = 1; j <= 6; ++j) {
        const int col = 6 * (a - 1) + j;
        const double d1 = (wa * btie(1, col, s) + wc * btie(2, col, s)) - direct1[j - 1];
        const double d2 = (wd * btie(3, col, s) + wb * btie(4, col, s)) - direct2[j - 1];
        dsh(1, col, s) = c41 * d1 + c42 * d2;
        dsh(2, col, s) = c51 * d1 + c52 * d2;
      }
    }
  }
  bgpcols(bmat, lo, hi, qframe);
  bopcols(bmat, lo, hi, qframe);
  for (int a = 1; a <= 4; ++a) {
    bgpnod(bmat, 6 * a - 2, dirn(nodal(a, 1)), dirn(nodal(a, 2)), dirn(nodal(a, 3)), lo, hi);
    bopnod(bmat, 6 * a - 2, dirn(nodal(a, 1)), dirn(nodal(a, 2)), dirn(nodal(a, 3)), lo, hi);
  }
  for (int s = lo; s <= hi; ++s)
    for (int c = 1; c <= 24; ++c) {
      bmat(3, c, s) = bxy(1, c, s);
      bmat(4, c, s) += dsh(1, c, s);
      bmat(7, c, s) += dsh(1, c, s);
      bmat(5, c, s) += dsh(2, c, s);
      bmat(8, c, s) -= dsh(2, c, s);
    }
}

} // namespace tamos
