// Finite rotation by the Cayley formula, for a run of slots.
#include "shell/quad/quad.hpp"

namespace tamos {

// R = (I - S/2)^-1 (I + S/2) = I + 2k S + k S^2 with k = 2/(4 + a^2 + b^2 + c^2) for theta =
// (a, b, c): no trigonometric function, no square root and no guard. The entries with a minus
// sign are formed as 0 - (...), so that a zero vector gives +0 off the diagonal.
void cayrot(const Slots &tx, const Slots &ty, const Slots &tz, int lo, int hi, Mat3Slots &r) {
  for (int s = lo; s <= hi; ++s) {
    const double a = tx(s), b = ty(s), c = tz(s);
    const double aa = a * a, bb = b * b, cc = c * c;
    const double ab = a * b, ac = a * c, bc = b * c;
    const double a2 = 2.0 * a, b2 = 2.0 * b, c2 = 2.0 * c;
    const double k = 2.0 / (((4.0 + aa) + bb) + cc);
    r(1, 1, s) = 1.0 - (bb + cc) * k;
    r(2, 1, s) = (c2 + ab) * k;
    r(3, 1, s) = 0.0 - ((b2 - ac) * k);
    r(1, 2, s) = 0.0 - ((c2 - ab) * k);
    r(2, 2, s) = 1.0 - (cc + aa) * k;
    r(3, 2, s) = (bc + a2) * k;
    r(1, 3, s) = (ac + b2) * k;
    r(2, 3, s) = 0.0 - ((a2 - bc) * k);
    r(3, 3, s) = 1.0 - (aa + bb) * k;
  }
}

} // namespace tamos
