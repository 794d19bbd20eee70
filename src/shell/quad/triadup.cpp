// Nodal director update of the four-node shell.
#include <cmath>

#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using quad::cross;
using quad::dot;
using quad::node;
using quad::put;
using quad::V3;

// Every pass recomputes the directors from the committed ones and the whole increment so far.
// The director turns with its node, by the node's rotation increment phi exactly: the Cayley
// matrix of h turns by 2 atan(|h|/2), so h = 2 tan(|phi|/4) phi/|phi| turns by phi/2, and twice
// by phi. The director in the middle of the increment is the mean of the first and the last,
// as the middle corner is the mean of the corner's first and last positions: a rigid turn of the
// shell then strains no layer, however large (with the directors turned by 4 atan(|phi|/4) and
// the middle one a turn by half of it, a rigid turn by 0.2 rad in one increment left transverse
// shears of 2e-4, by 1 rad of 2%). With R = I + W, W v = k (2 h x v + h x (h x v)), k = 2/(4 +
// |h|^2), the director changes are W d0 and W (d0 + W d0): formed apart from the director itself,
// they keep their relative precision however small the increment (dirn - dir0 would lose it to
// cancellation, and the forces of small increments with it).
void triadup(Span<const double> shthk, int lo, int hi, NodalSlots &dirn, NodalSlots &dirm,
             SlotGroup<6> &dxd, SlotGroup<3> &vcm, SlotGroup<3> &vce, SlotGroup<4> &thk,
             NodalSlots &ddir, const NodalSlots &dxyz, const NodalSlots &dir0,
             const NodalSlots &hrot) {
  for (int a = 1; a <= 4; ++a)
    for (int s = lo; s <= hi; ++s) {
      const V3 half = node(hrot, a, s);
      const double q = std::sqrt(dot(half, half));
      const V3 h = q > 0.0 ? (2.0 * std::tan(0.5 * q) / q) * half : half;
      const double k = 2.0 / (((4.0 + h.x * h.x) + h.y * h.y) + h.z * h.z);
      auto change = [&](V3 v) {
        const V3 c = cross(h, v);
        return k * (2.0 * c + cross(h, c));
      };
      const V3 d0 = node(dir0, a, s);
      const V3 c1 = change(d0);
      const V3 dd = c1 + change(d0 + c1);
      put(dirm, nodal(a, 1), s, d0 + 0.5 * dd);
      put(dirn, nodal(a, 1), s, d0 + dd);
      put(ddir, nodal(a, 1), s, dd);
    }
  for (int s = lo; s <= hi; ++s) {
    const Span<const double> t = rowOf<RowWords::kShellThickness>(shthk, s);
    for (int a = 1; a <= 4; ++a) thk(a, s) = t(a);
    for (int c = 1; c <= 3; ++c) {
      dxd(2 * c - 1, s) = dxyz(nodal(1, c), s) - dxyz(nodal(3, c), s);
      dxd(2 * c, s) = dxyz(nodal(2, c), s) - dxyz(nodal(4, c), s);
      auto centre = [&](const NodalSlots &d) {
        return 0.125 * (((thk(1, s) * d(nodal(1, c), s) + thk(2, s) * d(nodal(2, c), s)) +
                         thk(3, s) * d(nodal(3, c), s)) +
                        thk(4, s) * d(nodal(4, c), s));
      };
      vcm(c, s) = centre(dirm);
      vce(c, s) = centre(dirn);
    }
  }
}

} // namespace tamos
