// Finite rotations of the beams' nodes: the rotation of a rotation vector.
#include <cmath>

#include "element/element.hpp"

namespace tamos {

namespace {

// The coefficients of the rotation t (a = |t|): sin a / a and (1 - cos a) / a^2. Below a = 0.1
// the series to the fourth power of a^2 hold them to rounding (the next term is below 3e-16),
// where the closed forms lose digits to cancellation.
struct RotCoef {
  double s1, c2;
};

RotCoef coefficients(const double (&t)[3]) {
  const double q = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
  if (q < 0.01) {
    return {1 - q / 6 * (1 - q / 20 * (1 - q / 42 * (1 - q / 72))),
            0.5 * (1 - q / 12 * (1 - q / 30 * (1 - q / 56 * (1 - q / 90))))};
  }
  const double a = std::sqrt(q);
  return {std::sin(a) / a, (1 - std::cos(a)) / q};
}

// m := I + p W + r W^2 with W w = t x w.
void compose(Mat<3, 3> &m, const double (&t)[3], double p, double r) {
  const double x = t[0], y = t[1], z = t[2];
  // W^2 = t t^T - |t|^2 I.
  const double q = x * x + y * y + z * z;
  m(1, 1) = 1 + r * (x * x - q);
  m(2, 2) = 1 + r * (y * y - q);
  m(3, 3) = 1 + r * (z * z - q);
  m(1, 2) = -p * z + r * x * y;
  m(2, 1) = p * z + r * x * y;
  m(1, 3) = p * y + r * x * z;
  m(3, 1) = -p * y + r * x * z;
  m(2, 3) = -p * x + r * y * z;
  m(3, 2) = p * x + r * y * z;
}

} // namespace

void rotmat(Mat<3, 3> &r, const double (&t)[3]) {
  const RotCoef c = coefficients(t);
  compose(r, t, c.s1, c.c2);
}

void rotvec(Span<double> v, const Mat<3, 3> &r) {
  const double x = v[0], y = v[1], z = v[2];
  for (int i = 1; i <= 3; ++i) v[i - 1] = r(i, 1) * x + r(i, 2) * y + r(i, 3) * z;
}

} // namespace tamos
