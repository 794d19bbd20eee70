// Initial-stress matrix of the membrane forces of the four-node shell.
#include "element/element.hpp"
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using namespace quad;

// At each 2 x 2 point the membrane force tensor S = (t/2) |g1 x g2| nres (t the thickness
// interpolated to the point) acts on the translations through the gradients of the reference
// surface: K(a i, b i) += grad N_a . S . grad N_b for each direction i, the term that turns the
// membrane forces with the surface (the string and the plate under compression).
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
      const double xx = f * r(1, s), yy = f * r(2, s), zz = f * r(3, s), xy = f * r(4, s),
                   yz = f * r(5, s), zx = f * r(6, s);
      V3 sg[4];
      for (int a = 0; a < 4; ++a) {
        const V3 v = sp.grad[a];
        sg[a] = {xx * v.x + xy * v.y + zx * v.z, xy * v.x + yy * v.y + yz * v.z,
                 zx * v.x + yz * v.y + zz * v.z};
      }
      for (int a = 1; a <= 4; ++a)
        for (int b = a; b <= 4; ++b) {
          const double kab = dot(sp.grad[a - 1], sg[b - 1]);
          for (int i = 1; i <= 3; ++i) {
            const int r1 = 6 * (a - 1) + i, c1 = 6 * (b - 1) + i;
            k[packedPos(r1, c1, 24) - 1] += kab;
          }
        }
    }
  }
}

} // namespace tamos
