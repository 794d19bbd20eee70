// Quarter sums of six block arrays into a twelve-value record per slot (nothing calls it).
#include "shell/quad/quad.hpp"

namespace tamos {

// Four calls with the same index pair on a cleared record leave the average of the four values
// in the first half (k = 1), the second half (k = n) or both (k = n = 1).
void qadd12(int lo, int hi, int k, int n, Span<double> r, const SlotGroup<6> &q, int enable) {
  if (enable != 1) return;
  for (const int half : {0, 6}) {
    if ((half == 0 && k != 1) || (half == 6 && k != n)) continue;
    for (int s = lo; s <= hi; ++s)
      for (int c = 1; c <= 6; ++c) r(12 * (s - 1) + half + c) += 0.25 * q(c, s);
  }
}

} // namespace tamos
