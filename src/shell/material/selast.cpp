// Linear elastic shell layer.
#include "shell/material/lawkit.hpp"

namespace tamos {

// Updates an elastic shell layer per slot: the elastic matrix from fillDela is copied into every
// slot's tangent, shear stresses take g (xy) or kappa times g (transverse) times their strains,
// and depl(3) is overwritten with a thickness strain from the committed zz stress and in-plane
// strains before the normal stresses use it. The updated stresses are then copied into sgeo.
void selast(const LayerMaterial &mat, double kappa, int lo, int hi, TangentSlots &dmat,
            TensorSlots &sgeo, TensorSlots &sigl, TensorSlots &depl) {
  const layer::Elastic c = layer::elastic(mat);
  Mat<6, 6> d;
  layer::fillDela(d, c, kappa);
  for (int s = lo; s <= hi; ++s)
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) dmat(i, j, s) = d(i, j);

  const double ks = kappa * c.g;
  for (int s = lo; s <= hi; ++s) {
    sigl(4, s) += c.g * depl(4, s);
    sigl(5, s) += ks * depl(5, s);
    sigl(6, s) += ks * depl(6, s);
  }
  for (int s = lo; s <= hi; ++s)
    depl(3, s) = -(sigl(3, s) + c.lam * (depl(1, s) + depl(2, s))) / (c.lam + 2.0 * c.g);
  for (int s = lo; s <= hi; ++s) {
    const double m = -(depl(1, s) + depl(2, s) + depl(3, s)) * layer::kThird;
    const double p = -c.k3 * m;
    for (int i = 1; i <= 3; ++i) sigl(i, s) += p + 2.0 * c.g * (depl(i, s) + m);
  }
  for (int i = 1; i <= 6; ++i)
    for (int s = lo; s <= hi; ++s) sgeo(i, s) = sigl(i, s);
}

} // namespace tamos
