// Layer geometry of the four-node shell at the centre of one layer, mid-increment.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// The increment field of the layer is du(xi, eta) = sum_a N_a (du_a + c_a ddir_a), its position
// x = sum_a N_a (X_a + c_a d_a) with c_a a function of zeta (dc_a/dzeta = t_a/2). At the centre
// dN_a/dxi = xi_a/4, dN_a/deta = eta_a/4 and N_a = 1/4, so with J = [g1 g2 g3]:
//   r1 = grad(xi)/4, r2 = grad(eta)/4, r3 = grad(zeta)/8,
//   grad N_1 = -(r1 + r2), grad N_2 = r1 - r2, grad N_3 = -grad N_1, grad N_4 = -grad N_2,
//   grad(N_a c_a) = c_a grad N_a + t_a r3.
// The translations enter through the diagonal differences only: du_1 - du_3 and du_2 - du_4.
void laygeo(double zeta, std::span<const double, 4> e, int lo, int hi, TensorSlots &dstr,
            SlotGroup<3> &thinc, Mat3Slots &qframe, LayerGeoSlots &lgeo, const NodalSlots &ddir,
            const NodalSlots &dirm, const NodalSlots &xyzm, const SlotGroup<6> &dxd,
            const SlotGroup<3> &vcm, const SlotGroup<4> &thk) {
  double w[4];
  halfOffsets(zeta, e, w);
  for (int s = lo; s <= hi; ++s) {
    const Edges ed = layerQuad(w, s, thk, dirm, xyzm, lgeo);
    const V3 g1 = 0.25 * (ed.s1 + ed.s2), g2 = 0.25 * (ed.s3 + ed.s4), g3 = get(vcm, 1, s);

    const V3 c = cross(g2, g3);
    const double q = 0.25 / dot(g1, c);
    const V3 r1 = q * c, r2 = q * cross(g3, g1), r3 = (0.5 * q) * cross(g1, g2);

    const V3 gn1 = -(r1 + r2), gn2 = r1 - r2;
    const V3 grad[4] = {lgeo(1, s) * gn1 + thk(1, s) * r3, lgeo(2, s) * gn2 + thk(2, s) * r3,
                        thk(3, s) * r3 - lgeo(3, s) * gn1, thk(4, s) * r3 - lgeo(4, s) * gn2};

    // l[i][j] = d du_i / d x_j.
    double l[3][3];
    for (int i = 0; i < 3; ++i) {
      const double d13 = dxd(2 * i + 1, s), d24 = dxd(2 * i + 2, s);
      V3 row = d13 * gn1 + d24 * gn2;
      for (int a = 1; a <= 4; ++a) row = row + ddir(nodal(a, i + 1), s) * grad[a - 1];
      l[i][0] = row.x;
      l[i][1] = row.y;
      l[i][2] = row.z;
    }
    dstr(1, s) = l[0][0];
    dstr(2, s) = l[1][1];
    dstr(3, s) = l[2][2];
    dstr(4, s) = l[0][1] + l[1][0];
    dstr(5, s) = l[1][2] + l[2][1];
    dstr(6, s) = l[0][2] + l[2][0];
    thinc(1, s) = 0.5 * (l[2][1] - l[1][2]);
    thinc(2, s) = 0.5 * (l[0][2] - l[2][0]);
    thinc(3, s) = 0.5 * (l[1][0] - l[0][1]);

    putFrame(qframe, s, frame45(g1, g2));
  }
}

} // namespace tamos
