// Nodal director update of the four-node shell.
#include "shell/quad/quad.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {

using quad::node;
using quad::put;
using quad::V3;

// Both rotations start from the committed director, so every pass recomputes the directors from
// the committed state and the whole increment so far. The Cayley matrix of half the increment
// turns by 2 atan(|phi|/4); applied twice it turns by 4 atan(|phi|/4), close to |phi| for small
// increments (0.08% short at 0.2 rad, 2% at 1 rad).
void triadup(Span<const double> shthk, int lo, int hi, NodalSlots &dirn, NodalSlots &dirm,
             SlotGroup<6> &dxd, SlotGroup<3> &vcm, SlotGroup<3> &vce, SlotGroup<4> &thk,
             NodalSlots &ddir, const NodalSlots &dxyz, const NodalSlots &dir0,
             const NodalSlots &hrot) {
  Mat3Slots rotinc;
  auto turn = [&](int s, V3 v) {
    V3 w;
    w.x = (rotinc(1, 1, s) * v.x + rotinc(1, 2, s) * v.y) + rotinc(1, 3, s) * v.z;
    w.y = (rotinc(2, 1, s) * v.x + rotinc(2, 2, s) * v.y) + rotinc(2, 3, s) * v.z;
    w.z = (rotinc(3, 1, s) * v.x + rotinc(3, 2, s) * v.y) + rotinc(3, 3, s) * v.z;
    return w;
  };
  for (int a = 1; a <= 4; ++a) {
    cayrot(hrot(nodal(a, 1)), hrot(nodal(a, 2)), hrot(nodal(a, 3)), lo, hi, rotinc);
    for (int s = lo; s <= hi; ++s) {
      const V3 mid = turn(s, node(dir0, a, s));
      const V3 end = turn(s, mid);
      put(dirm, nodal(a, 1), s, mid);
      put(dirn, nodal(a, 1), s, end);
      put(ddir, nodal(a, 1), s, end - node(dir0, a, s));
    }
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
