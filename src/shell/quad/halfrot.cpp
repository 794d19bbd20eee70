// Half-angle rotation of the four-node shell: the rotation by half the angle about the same axis.
#include <cmath>

#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// Near-identity bound on 3 - trace R, 1e-10 held in single precision.
constexpr double kNearIdentity = static_cast<double>(1e-10f);

} // namespace

// For a turn by theta about the unit axis n: t = 1 + 2 cos theta, c = 2 cos(theta/2) and
// d = 3 - t = 2 (1 - cos theta). Then H = cos(theta/2) I + sin(theta/2) N + (1 - cos(theta/2)) n
// n^T (N v = n x v) comes out of R as H = m I + k R_sym + R_skew/(2c): the symmetric part of R
// yields n n^T through the division by d, the skew part sin(theta/2) N through the division by 2c.
// Near the identity the flag f switches the division by d off arithmetically (g = 0, m = 1), so
// that no pass branches per slot: the diagonal is then exactly 1 and only the skew part remains. A
// d that is not a number counts as near the identity.
void halfrot(int lo, int hi, const Mat3Slots &r, Mat3Slots &h) {
  for (int s = lo; s <= hi; ++s) {
    const double t = r(1, 1, s) + r(2, 2, s) + r(3, 3, s);
    const double d = 3.0 - t;
    const double u = t + 1.0; // max(t, -1) + 1: real when rounding pushes t below -1
    const double c = std::sqrt(u < 0.0 ? 0.0 : u);
    const double f = d > kNearIdentity ? 0.0 : 1.0; // 1 also for a d that is not a number
    const double g = 1.0 / ((1.0 - f) * d + f) - f;
    const double k = (2.0 - c) * g;
    const double m = (1.0 + c - t) * g + f;
    const double hs = (2.0 - c) * 0.5 * g;
    const double p = 0.5 / c;
    for (int i = 1; i <= 3; ++i) h(i, i, s) = m + k * r(i, i, s);
    auto pair = [&](int i, int j) {
      const double sym = hs * (r(i, j, s) + r(j, i, s));
      const double skew = (r(i, j, s) - r(j, i, s)) * p;
      h(i, j, s) = sym + skew;
      h(j, i, s) = sym - skew;
    };
    pair(2, 1);
    pair(3, 1);
    pair(3, 2);
  }
}

} // namespace tamos
