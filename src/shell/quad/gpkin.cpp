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
// J^-1 from the cofactors of J = [g_xi; g_eta; g_zeta], and the gradient of the increment field
// sum_a N_a (du_a + c_a ddir_a): grad N_a from dN_a/dxi, dN_a/deta, and the director terms
// D_a = c_a grad N_a + T_a grad zeta (c_a the layer heights in lgeo). The strain increment is
// linear in the nodal increments.
void gpkin(double xi, double eta, int lo, int hi, Mat3Slots &qframe, TensorSlots &dstr,
           const NodalSlots &dxyz, const NodalSlots &ddir, const SlotGroup<4> &thk,
           const NodalSlots &dirm, const LayerGeoSlots &lgeo) {
  const PointFactors pf(xi, eta);
  const double nxi[4] = {-pf.em, pf.em, pf.ep, -pf.ep}, neta[4] = {-pf.xm, -pf.xp, pf.xp, pf.xm};
  for (int s = lo; s <= hi; ++s) {
    const PointBasis pb = pointBasis(pf, s, thk, dirm, lgeo);
    putFrame(qframe, s, frame45(pb.g1, pb.g2));

    V3 gradN[4], gradD[4];
    for (int a = 0; a < 4; ++a) {
      gradN[a] = nxi[a] * pb.h1 + neta[a] * pb.h2;
      gradD[a] = lgeo(a + 1, s) * gradN[a] + pb.tw[a] * pb.h3;
    }
    // g[i] = grad du_i.
    V3 g[3];
    for (int i = 1; i <= 3; ++i) {
      V3 sum = dxyz(nodal(1, i), s) * gradN[0];
      for (int a = 2; a <= 4; ++a) sum = sum + dxyz(nodal(a, i), s) * gradN[a - 1];
      for (int a = 1; a <= 4; ++a) sum = sum + ddir(nodal(a, i), s) * gradD[a - 1];
      g[i - 1] = sum;
    }
    dstr(1, s) = g[0].x;
    dstr(2, s) = g[1].y;
    dstr(3, s) = g[2].z;
    dstr(4, s) = g[0].y + g[1].x;
    dstr(5, s) = g[1].z + g[2].y;
    dstr(6, s) = g[2].x + g[0].z;
  }
}

} // namespace tamos
