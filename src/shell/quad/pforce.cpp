// Internal force of the four-node shell: w B^T sigma of one layer point added to each slot's
// nodal forces.
#include "shell/quad/quad.hpp"

namespace tamos {

// Rows 1-5 of B pair with sxx, syy, txy, tyz, tzx; the skew rows 6-8 and the thickness-normal
// stress take no part. Column c of B is dof c of the element, node-major, and feeds force member
// c.
void pforce(int lo, int hi, SlotGroup<24> &force, const BmatSlots &bmat, const Slots &wdv,
            const Slots &sxx, const Slots &syy, const Slots &txy, const Slots &tyz,
            const Slots &tzx) {
  Slots p1, p2, p3, p4, p5;
  for (int s = lo; s <= hi; ++s) {
    p1(s) = wdv(s) * sxx(s);
    p2(s) = wdv(s) * syy(s);
    p3(s) = wdv(s) * txy(s);
    p4(s) = wdv(s) * tyz(s);
    p5(s) = wdv(s) * tzx(s);
  }
  for (int c = 1; c <= 24; ++c)
    for (int s = lo; s <= hi; ++s)
      force(c, s) = force(c, s) + bmat(1, c, s) * p1(s) + bmat(2, c, s) * p2(s) +
                    bmat(3, c, s) * p3(s) + bmat(4, c, s) * p4(s) + bmat(5, c, s) * p5(s);
}

} // namespace tamos
