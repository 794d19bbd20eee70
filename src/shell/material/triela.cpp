// Linear elastic layer of the three-node shell: plane stress with zero normal stress, the
// in-plane tangent and the transverse shear stiffness.
#include "shell/material/lawkit.hpp"

namespace tamos {

void triela(const LayerMaterial &mat, double kappa, int lo, int hi, TensorSlots &sig,
            TensorSlots &dstrn, Mat3Slots &dplane, Slots &gshear) {
  const layer::Elastic c = layer::elastic(mat);
  const double e1 = c.e / (1.0 - c.nu * c.nu), e2 = c.nu * e1, ks = kappa * c.g;
  for (int s = lo; s <= hi; ++s) {
    dstrn(3, s) = -c.lam * (dstrn(1, s) + dstrn(2, s)) / (c.lam + 2.0 * c.g);
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) dplane(i, j, s) = 0.0;
    dplane(1, 1, s) = e1;
    dplane(2, 2, s) = e1;
    dplane(1, 2, s) = e2;
    dplane(2, 1, s) = e2;
    dplane(3, 3, s) = c.g;
    gshear(s) = ks;
    // The committed normal stress does not enter: the layer is in plane stress.
    sig(1, s) += e1 * dstrn(1, s) + e2 * dstrn(2, s);
    sig(2, s) += e2 * dstrn(1, s) + e1 * dstrn(2, s);
    sig(3, s) = 0.0;
    sig(4, s) += c.g * dstrn(4, s);
    sig(5, s) += ks * dstrn(5, s);
    sig(6, s) += ks * dstrn(6, s);
  }
}

} // namespace tamos
