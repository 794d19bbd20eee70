// Element frames of the three-node shell at the middle and at the end of the increment.
#include <cmath>

#include "shell/tri.hpp"

namespace tamos {

void triframe(TriFrame &t, EdgeSlots &ed, const CornerSlots &x, double g, int lo, int hi) {
  for (int s = lo; s <= hi; ++s) {
    for (int c = 1; c <= 3; ++c) {
      ed(c, s) = x(corner(2, c), s) - x(corner(1, c), s);
      ed(3 + c, s) = x(corner(3, c), s) - x(corner(1, c), s);
      ed(6 + c, s) = x(corner(3, c), s) - x(corner(2, c), s);
    }
    // Local x along edge 1-2, without a guard.
    const double r =
        1.0 / std::sqrt(ed(1, s) * ed(1, s) + ed(2, s) * ed(2, s) + ed(3, s) * ed(3, s));
    const double ex[3] = {ed(1, s) * r, ed(2, s) * r, ed(3, s) * r};
    // Normal from e13 x e23 (equal to e12 x e13).
    const double nx = ed(5, s) * ed(9, s) - ed(6, s) * ed(8, s);
    const double ny = ed(6, s) * ed(7, s) - ed(4, s) * ed(9, s);
    const double nz = ed(4, s) * ed(8, s) - ed(5, s) * ed(7, s);
    const double q = 1.0 / (std::sqrt(nx * nx + ny * ny + nz * nz) + g);
    const double ez[3] = {nx * q, ny * q, nz * q};
    // Local y = normal x local x, not normalised again.
    const double ey[3] = {ez[1] * ex[2] - ez[2] * ex[1], ez[2] * ex[0] - ez[0] * ex[2],
                          ez[0] * ex[1] - ez[1] * ex[0]};
    for (int i = 1; i <= 3; ++i) {
      t(i, 1, s) = ex[i - 1];
      t(i, 2, s) = ey[i - 1];
      t(i, 3, s) = ez[i - 1];
    }
  }
}

void trifrm(TriFrame &tmid, TriFrame &tcur, EdgeSlots &edmid, EdgeSlots &edcur,
            const CornerSlots &xm, const CornerSlots &xc, int lo, int hi) {
  triframe(tmid, edmid, xm, kFrameGuard, lo, hi);
  triframe(tcur, edcur, xc, kFrameGuard, lo, hi);
}

} // namespace tamos
