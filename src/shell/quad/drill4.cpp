// Drilling stabilisation of the four-node shell.
#include <algorithm>

#include "element/element.hpp"
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// 0.01 held in single precision.
constexpr double kDrill = static_cast<double>(0.01f);

} // namespace

// A turn of a node about its own director moves no point of the shell, so nothing in the element
// matrix resists it. Each node gets d V V^T in its rotation block, V its end-of-increment
// director and d the drilling factor times the largest of the block's three diagonal terms as
// they stand (no floor, no absolute value). The four factors of a slot are taken before the
// first addition; the blocks of the nodes are disjoint.
void drill4(int lo, int hi, int ldk, Span<double> kslots, const NodalSlots &dirn) {
  for (int s = lo; s <= hi; ++s) {
    double *k = kslots.sub(std::int64_t{ldk} * (s - 1), 300).data();
    auto at = [&](int i, int j) -> double & { return k[packedPos(i, j, 24) - 1]; };
    double d[4];
    for (int a = 1; a <= 4; ++a) {
      const int r = 6 * a - 2;
      d[a - 1] = kDrill * std::max({at(r, r), at(r + 1, r + 1), at(r + 2, r + 2)});
    }
    for (int a = 1; a <= 4; ++a) {
      const int r = 6 * a - 2;
      const double vx = dirn(nodal(a, 1), s), vy = dirn(nodal(a, 2), s), vz = dirn(nodal(a, 3), s),
                   da = d[a - 1];
      at(r, r) += da * vx * vx;
      at(r, r + 1) += da * vx * vy;
      at(r, r + 2) += da * vx * vz;
      at(r + 1, r + 1) += da * vy * vy;
      at(r + 1, r + 2) += da * vy * vz;
      at(r + 2, r + 2) += da * vz * vz;
    }
  }
}

} // namespace tamos
