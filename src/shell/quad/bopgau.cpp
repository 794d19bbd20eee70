// Rows 1 and 2 of the strain operator of the four-node shell at one in-plane point.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// At (xi, eta) of the layer in bgeo (end-of-increment geometry), with the quarter factors
// p = (1 - xi)/4, p' = (1 + xi)/4, q = (1 - eta)/4, q' = (1 + eta)/4:
//   g1 = q (P2 - P1) + q' (P3 - P4),  g2 = p (P4 - P1) + p' (P3 - P2),
//   g3 = sum_a T_a d_a with T_a = N_a t_a/2 (the derivative of x along zeta),
// h1, h2, h3 = grad xi, grad eta, grad zeta (the rows of J^-1), and along the frame axes e_k
// (k = 1, 2) the derivatives of N_a and of the director term N_a c_a:
//   N_a,k = dN_a/dxi (e_k . h1) + dN_a/deta (e_k . h2),  R_ak = c_a N_a,k + T_a (e_k . h3).
// Row 1 gets N_a,1 and R_a1 in the first column of each group, row 2 N_a,2 and R_a2 in the
// second; bgpcols spreads them along e1 and e2 and bgpnod turns the director-change groups into
// rotation coefficients.
void bopgau(double xi, double eta, double wthk, int lo, int hi, BmatSlots &bmat, Slots &wdv,
            Mat3Slots &qframe, const SlotGroup<4> &thk, const NodalSlots &dirn,
            const LayerGeoSlots &bgeo) {
  const PointFactors pf(xi, eta);
  const double p = pf.xm, pp = pf.xp, q = pf.em, qp = pf.ep;
  for (int s = lo; s <= hi; ++s) {
    const PointBasis pb = pointBasis(pf, s, thk, dirn, bgeo);
    wdv(s) = wthk / pb.r;

    const Frame f = frame45(pb.g1, pb.g2);
    putFrame(qframe, s, f);

    const V3 axes[2] = {f.e1, f.e2};
    for (int k = 1; k <= 2; ++k) {
      const V3 ek = axes[k - 1];
      const double dxi = dot(ek, pb.h1), deta = dot(ek, pb.h2), dzeta = dot(ek, pb.h3);
      const double dn[4] = {-(q * dxi + p * deta), q * dxi - pp * deta, qp * dxi + pp * deta,
                            p * deta - qp * dxi};
      for (int a = 1; a <= 4; ++a) {
        bmat(k, 6 * a - 6 + k, s) = dn[a - 1];
        bmat(k, 6 * a - 3 + k, s) = bgeo(a, s) * dn[a - 1] + pb.tw[a - 1] * dzeta;
      }
    }
  }
  bgpcols(bmat, lo, hi, qframe);
  for (int a = 1; a <= 4; ++a)
    bgpnod(bmat, 6 * a - 2, dirn(nodal(a, 1)), dirn(nodal(a, 2)), dirn(nodal(a, 3)), lo, hi);
}

} // namespace tamos
