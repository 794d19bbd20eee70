// Gauss-point kinematics of the four-node shell: frame and strain increment at one in-plane point
// of the current layer, mid-increment geometry.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// With the layer's edges (lgeo) and the quarter factors of (xi, eta):
//   g_xi = (1 - eta)/4 (P2 - P1) + (1 + eta)/4 (P3 - P4),
//   g_eta = (1 - xi)/4 (P4 - P1) + (1 + xi)/4 (P3 - P2),
//   g_zeta = sum_a T_a d_a, T_a = N_a t_a/2 (mid-increment directors),
// J^-1 from the cofactors of J = [g_xi; g_eta; g_zeta], and the gradient H of the increment field
// sum_a N_a (du_a + c_a ddir_a): grad N_a from dN_a/dxi, dN_a/deta, and the director terms
// D_a = c_a grad N_a + T_a grad zeta (c_a the layer heights in lgeo). The strain is sym H with
// its covariant transverse shears e_a,zeta = g_a . sym H . g_zeta (a = xi, eta) replaced by the
// assumed ones: S = sym H + sum_a (e~_a - e_a) (h_a h_3^T + h_3 h_a^T), h the rows of J^-1 (the
// contravariant base vectors), which leaves every other covariant component as it is. The
// strain increment is linear in the nodal increments.
void gpkin(double xi, double eta, int lo, int hi, Mat3Slots &qframe, TensorSlots &dstr,
           const NodalSlots &dxyz, const NodalSlots &ddir, const SlotGroup<4> &thk,
           const NodalSlots &dirm, const LayerGeoSlots &lgeo, const TieSlots &etie,
           const SlotGroup<3> &ecm) {
  const PointFactors pf(xi, eta);
  const ShapeSlopes sl(pf);
  const double wa = 0.5 * (1.0 - eta), wc = 0.5 * (1.0 + eta), wd = 0.5 * (1.0 - xi),
               wb = 0.5 * (1.0 + xi);
  for (int s = lo; s <= hi; ++s) {
    const PointBasis pb = pointBasis(pf, s, thk, dirm, lgeo);
    putFrame(qframe, s, alignedFrame(pb.g1, pb.g2, get(ecm, 1, s)));

    V3 gradN[4], gradD[4];
    for (int a = 0; a < 4; ++a) {
      gradN[a] = sl.xi[a] * pb.h1 + sl.eta[a] * pb.h2;
      gradD[a] = lgeo(a + 1, s) * gradN[a] + pb.tw[a] * pb.h3;
    }
    // g[i] = grad du_i: row i of H.
    V3 g[3];
    for (int i = 1; i <= 3; ++i) {
      V3 sum = dxyz(nodal(1, i), s) * gradN[0];
      for (int a = 2; a <= 4; ++a) sum = sum + dxyz(nodal(a, i), s) * gradN[a - 1];
      for (int a = 1; a <= 4; ++a) sum = sum + ddir(nodal(a, i), s) * gradD[a - 1];
      g[i - 1] = sum;
    }
    auto hOf = [&](V3 v) { return V3{dot(g[0], v), dot(g[1], v), dot(g[2], v)}; };
    const V3 hg3 = hOf(pb.g3);
    const double e13 = 0.5 * (dot(pb.g1, hg3) + dot(pb.g3, hOf(pb.g1)));
    const double e23 = 0.5 * (dot(pb.g2, hg3) + dot(pb.g3, hOf(pb.g2)));
    const double d1 = (wa * etie(1, s) + wc * etie(2, s)) - e13;
    const double d2 = (wd * etie(3, s) + wb * etie(4, s)) - e23;
    // S += a h3^T + h3 a^T with a = d1 h1 + d2 h2.
    const V3 av = d1 * pb.h1 + d2 * pb.h2, h3 = pb.h3;
    dstr(1, s) = g[0].x + 2.0 * av.x * h3.x;
    dstr(2, s) = g[1].y + 2.0 * av.y * h3.y;
    dstr(3, s) = g[2].z + 2.0 * av.z * h3.z;
    dstr(4, s) = (g[0].y + g[1].x) + 2.0 * (av.x * h3.y + h3.x * av.y);
    dstr(5, s) = (g[1].z + g[2].y) + 2.0 * (av.y * h3.z + h3.y * av.z);
    dstr(6, s) = (g[2].x + g[0].z) + 2.0 * (av.z * h3.x + h3.z * av.x);
  }
}

} // namespace tamos
