// Cross products of four vector pairs over a block (nothing calls it).
#include "shell/quad/quad.hpp"

namespace tamos {

// a_n := b_n x a_n for the four nodal vectors; w1 and w2 keep the new x and y components until
// the old ones have been used, and hold those of b4 x a4 on return.
void cross4(int lo, int hi, NodalSlots &a, const NodalSlots &b, Slots &w1, Slots &w2) {
  for (int v = 1; v <= 4; ++v) {
    const int x = nodal(v, 1), y = nodal(v, 2), z = nodal(v, 3);
    for (int s = lo; s <= hi; ++s) w2(s) = b(z, s) * a(x, s) - b(x, s) * a(z, s);
    for (int s = lo; s <= hi; ++s) {
      w1(s) = b(y, s) * a(z, s) - b(z, s) * a(y, s);
      a(z, s) = b(x, s) * a(y, s) - b(y, s) * a(x, s);
      a(y, s) = w2(s);
    }
    for (int s = lo; s <= hi; ++s) a(x, s) = w1(s);
  }
}

} // namespace tamos
