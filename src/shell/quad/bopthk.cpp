// The four-node shell's strain operator at one thickness point: the layer's geometry and the
// rows of its tying shears, end-of-increment geometry.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// At the tying point between corners p -> q (edge vector s, G = t_p d_p + t_q d_q), the shear
//   e = (s . (t_p v_p + t_q v_q) + G . (U_q - U_p))/16,  U_a = u_a + c_a v_a,
// takes G/16 on the translation of q and -G/16 on that of p, (t_q s + c_q G)/16 on the director
// change v_q and (t_p s - c_p G)/16 on v_p; with v_a = theta_a x d_a the rotation of node a
// takes d_a x (its director-change coefficient), since w . (theta x d) = theta . (d x w).
//
// At the layer centre, with J = [g1 g2 g3] (g3 = vce), r1, r2, r3 = grad(xi)/4, grad(eta)/4,
// grad(zeta)/4 and the 45-degree frame (t1, t2, n) of g1 and g2, the derivatives along the axes
// are dN_a = xi_a (a . r1) + eta_a (a . r2) and, of the director term, E_a = c_a dN_a +
// t_a (a . r3)/2; the in-plane shear H12 + H21 takes dN_a,2 t1 + dN_a,1 t2 on the translation of
// node a and d_a x (E_a,2 t1 + E_a,1 t2) on its rotation.
void bopthk(double zeta, std::span<const double, 4> e, int lo, int hi, TieRows &btie,
            LayerGeoSlots &bgeo, SlotGroup<3> &ece, SlotMatrices<1, 24> &bxy,
            const SlotGroup<4> &thk, const SlotGroup<3> &vce, const NodalSlots &dirn,
            const NodalSlots &xyzc) {
  double w[4];
  halfOffsets(zeta, e, w);
  for (int s = lo; s <= hi; ++s) {
    const Edges ed = layerQuad(w, s, thk, dirn, xyzc, bgeo);

    const V3 g1 = 0.25 * (ed.s1 + ed.s2), g2 = 0.25 * (ed.s3 + ed.s4), g3 = get(vce, 1, s);
    const V3 cr = cross(g2, g3);
    const double q = 0.25 / dot(g1, cr);
    const V3 r1 = q * cr, r2 = q * cross(g3, g1), r3 = q * cross(g1, g2);
    const Frame f = frame45(g1, g2);
    put(ece, 1, s, f.e1);
    const V3 axes[2] = {f.e1, f.e2};
    double dn[4][2], de[4][2];
    for (int a = 0; a < 2; ++a) {
      const double ca = dot(axes[a], r1), cb = dot(axes[a], r2), cc = 0.5 * dot(axes[a], r3);
      dn[0][a] = -(ca + cb);
      dn[1][a] = ca - cb;
      dn[2][a] = -dn[0][a];
      dn[3][a] = -dn[1][a];
      for (int k = 0; k < 4; ++k) de[k][a] = bgeo(k + 1, s) * dn[k][a] + thk(k + 1, s) * cc;
    }
    for (int k = 1; k <= 4; ++k) {
      const V3 tr = dn[k - 1][1] * f.e1 + dn[k - 1][0] * f.e2;
      const V3 ro = cross(node(dirn, k, s), de[k - 1][1] * f.e1 + de[k - 1][0] * f.e2);
      const double v[6] = {tr.x, tr.y, tr.z, ro.x, ro.y, ro.z};
      for (int j = 1; j <= 6; ++j) bxy(1, 6 * (k - 1) + j, s) = v[j - 1];
    }

    for (int k = 1; k <= 4; ++k) {
      const TiePoint &tp = kTies[k - 1];
      for (int c = 1; c <= 24; ++c) btie(k, c, s) = 0.0;
      const V3 dp = node(dirn, tp.p, s), dq = node(dirn, tp.q, s), sv = ed.*tp.edge;
      const double tpp = thk(tp.p, s), tq = thk(tp.q, s);
      const V3 g = 0.0625 * (tpp * dp + tq * dq);
      const V3 wp = cross(dp, 0.0625 * tpp * sv - bgeo(tp.p, s) * g);
      const V3 wq = cross(dq, 0.0625 * tq * sv + bgeo(tp.q, s) * g);
      const int cp = 6 * (tp.p - 1), cq = 6 * (tp.q - 1);
      const double gv[3] = {g.x, g.y, g.z}, wpv[3] = {wp.x, wp.y, wp.z},
                   wqv[3] = {wq.x, wq.y, wq.z};
      for (int j = 1; j <= 3; ++j) {
        btie(k, cp + j, s) = -gv[j - 1];
        btie(k, cq + j, s) = gv[j - 1];
        btie(k, cp + 3 + j, s) = wpv[j - 1];
        btie(k, cq + 3 + j, s) = wqv[j - 1];
      }
    }
  }
}

} // namespace tamos
