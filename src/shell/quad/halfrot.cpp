// Half-angle rotation of the four-node shell: the rotation by half the angle about the same axis.
#include <cmath>

#include "shell/quad/quad.hpp"

namespace tamos {

// For a turn by theta about the unit axis n, R = I + sin(theta) N + (1 - cos(theta)) N N (N v = n x
// v) and its unit quaternion is (w, v) = (cos(theta/2), sin(theta/2) n): w = sqrt(1 + trace R)/2
// and v the skew part of R over 4w. The half turn's quaternion is (1 + w, v) made unit, since
// 1 + cos(theta/2) = 2 cos^2(theta/4) and sin(theta/2) = 2 sin(theta/4) cos(theta/4). Every step
// keeps its relative precision however small the turn, so that H of a small rotation is as exact
// as R (the increments of a layer point turn it by 1e-5 rad and less, where a division by
// 3 - trace R would leave errors of 1e-16 / theta^2). Beyond 120 degrees, where w gets small,
// H comes from the symmetric and skew parts of R instead: with t = trace R, c = 2 cos(theta/2)
// and d = 3 - t = 2 (1 - cos theta), H = cos(theta/2) I + sin(theta/2) N + (1 - cos(theta/2)) n
// n^T is m I + k R_sym + R_skew/(2c), the symmetric part of R yielding n n^T through the division
// by d (at least 3 there). A trace that is not a number takes that branch and gives not a number.
void halfrot(int lo, int hi, const Mat3Slots &r, Mat3Slots &h) {
  for (int s = lo; s <= hi; ++s) {
    const double t = r(1, 1, s) + r(2, 2, s) + r(3, 3, s);
    if (t > 0.0) {
      const double w = 0.5 * std::sqrt(1.0 + t);
      const double f = 0.25 / w;
      double x = (r(3, 2, s) - r(2, 3, s)) * f, y = (r(1, 3, s) - r(3, 1, s)) * f,
             z = (r(2, 1, s) - r(1, 2, s)) * f, q = 1.0 + w;
      const double g = 1.0 / std::sqrt(((q * q + x * x) + y * y) + z * z);
      q *= g, x *= g, y *= g, z *= g;
      h(1, 1, s) = 1.0 - 2.0 * (y * y + z * z);
      h(2, 2, s) = 1.0 - 2.0 * (z * z + x * x);
      h(3, 3, s) = 1.0 - 2.0 * (x * x + y * y);
      h(2, 1, s) = 2.0 * (x * y + q * z);
      h(1, 2, s) = 2.0 * (x * y - q * z);
      h(3, 1, s) = 2.0 * (z * x - q * y);
      h(1, 3, s) = 2.0 * (z * x + q * y);
      h(3, 2, s) = 2.0 * (y * z + q * x);
      h(2, 3, s) = 2.0 * (y * z - q * x);
      continue;
    }
    const double d = 3.0 - t;
    const double u = t + 1.0; // max(t, -1) + 1: real when rounding pushes t below -1
    const double c = std::sqrt(u < 0.0 ? 0.0 : u);
    const double g = 1.0 / d;
    const double k = (2.0 - c) * g;
    const double m = (1.0 + c - t) * g;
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
