// Rows 3 to 8 of the strain operator of the four-node shell at one thickness point.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// The rows are taken once per thickness point at the layer centre, end-of-increment geometry,
// in the centre's 45-degree frame (t1, t2, n). With J = [g1 g2 g3] at the centre, r1, r2, r3
// are grad(xi)/4, grad(eta)/4 and grad(zeta)/4, so that along an axis a
//   dN_a = xi_a (a . r1) + eta_a (a . r2),  C = (a . r3)/2 = (a . grad zeta)/8,
//   the director term E_a = c_a dN_a + t_a C = d(N_a c_a)/da.
// Each group of three columns is first written in local components, coefficients of the
// translation (or director change) along t1, t2, n, with (p, q, r) the derivatives along t1, t2,
// n:
//   row 3 (q, p, -)   row 4 (-, r, q)   row 5 (r, -, p)
//   row 6 (q, -p, -)  row 7 (-, r, -q)  row 8 (-r, -, p)
// then turned into global components (bopcols), and the director-change coefficients of each
// node turned into coefficients of its rotation (bopnod).
void bopthk(double zeta, std::span<const double, 4> e, int lo, int hi, BmatSlots &bmat,
            LayerGeoSlots &bgeo, const SlotGroup<4> &thk, const SlotGroup<3> &vce,
            const NodalSlots &dirn, const NodalSlots &xyzc) {
  double w[4];
  halfOffsets(zeta, e, w);
  Mat3Slots frame;
  for (int s = lo; s <= hi; ++s) {
    const Edges ed = layerQuad(w, s, thk, dirn, xyzc, bgeo);
    const V3 g1 = 0.25 * (ed.s1 + ed.s2), g2 = 0.25 * (ed.s3 + ed.s4), g3 = get(vce, 1, s);

    const V3 c = cross(g2, g3);
    const double q = 0.25 / dot(g1, c);
    const V3 r1 = q * c, r2 = q * cross(g3, g1), r3 = q * cross(g1, g2);

    const Frame f = frame45(g1, g2);
    putFrame(frame, s, f);
    const V3 axes[3] = {f.e1, f.e2, f.e3};

    // dn[k][a]: derivative of N_k along axis a; de[k][a]: of N_k c_k.
    double dn[4][3], de[4][3];
    for (int a = 0; a < 3; ++a) {
      const double ca = dot(axes[a], r1), cb = dot(axes[a], r2), cc = 0.5 * dot(axes[a], r3);
      dn[0][a] = -(ca + cb);
      dn[1][a] = ca - cb;
      dn[2][a] = -dn[0][a];
      dn[3][a] = -dn[1][a];
      de[0][a] = bgeo(1, s) * dn[0][a] + thk(1, s) * cc;
      de[1][a] = bgeo(2, s) * dn[1][a] + thk(2, s) * cc;
      de[2][a] = thk(3, s) * cc - bgeo(3, s) * dn[0][a];
      de[3][a] = thk(4, s) * cc - bgeo(4, s) * dn[1][a];
    }

    for (int k = 1; k <= 4; ++k)
      for (int group = 0; group < 2; ++group) {
        const int col = 6 * (k - 1) + 3 * group + 1;
        const double(&d)[3] = group == 0 ? dn[k - 1] : de[k - 1];
        const double p = d[0], qq = d[1], r = d[2];
        bmat(3, col, s) = qq;
        bmat(3, col + 1, s) = p;
        bmat(4, col + 1, s) = r;
        bmat(4, col + 2, s) = qq;
        bmat(5, col, s) = r;
        bmat(5, col + 2, s) = p;
        bmat(6, col, s) = qq;
        bmat(6, col + 1, s) = -p;
        bmat(7, col + 1, s) = r;
        bmat(7, col + 2, s) = -qq;
        bmat(8, col, s) = -r;
        bmat(8, col + 2, s) = p;
      }
  }
  bopcols(bmat, lo, hi, frame);
  for (int k = 1; k <= 4; ++k)
    bopnod(bmat, 6 * k - 2, dirn(nodal(k, 1)), dirn(nodal(k, 2)), dirn(nodal(k, 3)), lo, hi);
}

} // namespace tamos
