// Initial-stress matrix of the membrane forces of the four-node shell.
#include "element/element.hpp"
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// At each 2 x 2 point the membrane force tensor S = (t/2) |g1 x g2| nres (t the thickness
// interpolated to the point) acts on the translations through the gradients g = grad N_a,
// h = grad N_b of the reference surface:
//   K(a i, b j) += (g . S h) delta_ij - Q_ij,
// the first term turning the membrane forces with the surface (the string, the plate under
// compression), Q the part of it that the forces do not have for the stretch of the surface: the
// forces take the stress on the current area and gradients, and the law answers for the stretch.
// With P = I - n n^T and u = P S g, v = P S h (g and h lie in the surface),
//   Q_ij = (g_j v_i + h_i u_j - u_i h_j - g_i v_j + (g . h) (P S P)_ij + (g . S h) P_ij)/2,
// the second derivative of tr(S a b) + tr(S b a) - ((a : S) tr b + tr a (S : b))/2 over the
// in-plane strains a = sym(P e_i g^T), b = sym(P e_j h^T) of the translations. Under a membrane
// force N along x, N/L comes off the axial stiffness and N/(2L) off the in-plane lateral one,
// and the lateral stiffness out of the surface keeps all of N/L.
void pgeom(int lo, int hi, int ldk, Span<double> kslots, const TensorSlots (&nres)[4],
           const SlotGroup<4> &thk, const NodalSlots &x) {
  for (int s = lo; s <= hi; ++s) {
    double *k = kslots.sub(std::int64_t{ldk} * (s - 1), 300).data();
    for (int g = 0; g < 4; ++g) {
      const PointFactors pf(kPointXi[g], kPointEta[g]);
      const SurfacePoint sp = surfacePoint(ShapeSlopes(pf), s, x);
      double t = 0.0;
      for (int a = 1; a <= 4; ++a) t += 2.0 * pf.half[a - 1] * thk(a, s);
      const double f = 0.5 * t * sp.da;
      const TensorSlots &r = nres[g];
      const double sm[3][3] = {{f * r(1, s), f * r(4, s), f * r(6, s)},
                               {f * r(4, s), f * r(2, s), f * r(5, s)},
                               {f * r(6, s), f * r(5, s), f * r(3, s)}};
      const double n[3] = {sp.n.x, sp.n.y, sp.n.z};
      double pr[3][3], psp[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) pr[i][j] = (i == j ? 1.0 : 0.0) - n[i] * n[j];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double v = 0;
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) v += pr[i][p] * sm[p][q] * pr[q][j];
          psp[i][j] = v;
        }
      double gr[4][3], sg[4][3], ps[4][3];
      for (int a = 0; a < 4; ++a) {
        const double gv[3] = {sp.grad[a].x, sp.grad[a].y, sp.grad[a].z};
        for (int i = 0; i < 3; ++i) {
          gr[a][i] = gv[i];
          sg[a][i] = sm[i][0] * gv[0] + sm[i][1] * gv[1] + sm[i][2] * gv[2];
          ps[a][i] = psp[i][0] * gv[0] + psp[i][1] * gv[1] + psp[i][2] * gv[2];
        }
      }
      for (int a = 0; a < 4; ++a)
        for (int b = a; b < 4; ++b) {
          const double *ga = gr[a], *hb = gr[b], *u = ps[a], *v = ps[b];
          const double gsh = ga[0] * sg[b][0] + ga[1] * sg[b][1] + ga[2] * sg[b][2];
          const double gh = ga[0] * hb[0] + ga[1] * hb[1] + ga[2] * hb[2];
          for (int i = 0; i < 3; ++i)
            for (int j = a == b ? i : 0; j < 3; ++j) {
              const double q = 0.5 * (ga[j] * v[i] + hb[i] * u[j] - u[i] * hb[j] - ga[i] * v[j] +
                                      gh * psp[i][j] + gsh * pr[i][j]);
              k[packedPos(6 * a + i + 1, 6 * b + j + 1, 24) - 1] += (i == j ? gsh : 0.0) - q;
            }
        }
    }
  }
}

} // namespace tamos
