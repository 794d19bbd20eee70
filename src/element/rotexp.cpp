// Finite rotations of the nodes: the rotation of a rotation vector, and the rotation vector of two
// rotations in turn.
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

namespace {

// The unit quaternion (q0, qv) of the rotation t: cos(a / 2) and (sin(a / 2) / a) t, a = |t|.
void quaternion(const double (&t)[3], double &q0, double (&qv)[3]) {
  const double q = dot3(t, t), a = std::sqrt(q);
  q0 = std::cos(a / 2);
  // sin(a / 2) / a; below a = 1e-3 its series to a^4 (the next term is below 1e-19).
  const double k = a < 1e-3 ? 0.5 * (1 - q / 24 * (1 - q / 80)) : std::sin(a / 2) / a;
  for (int i = 0; i < 3; ++i) qv[i] = k * t[i];
}

} // namespace

void rotcompose(double (&t)[3], const double (&w)[3]) {
  double c[3];
  cross3(w, t, c);
  if (c[0] == 0 && c[1] == 0 && c[2] == 0) { // turns about one axis add up
    for (int i = 0; i < 3; ++i) t[i] += w[i];
    return;
  }
  double w0 = 0, wv[3], t0 = 0, tv[3];
  quaternion(w, w0, wv);
  quaternion(t, t0, tv);
  // q = q(w) q(t).
  double q0 = w0 * t0 - dot3(wv, tv), qv[3], wt[3];
  cross3(wv, tv, wt);
  for (int i = 0; i < 3; ++i) qv[i] = w0 * tv[i] + t0 * wv[i] + wt[i];
  if (q0 < 0) { // the same rotation, by the angle below pi
    q0 = -q0;
    for (double &x : qv) x = -x;
  }
  const double sv = std::sqrt(dot3(qv, qv));
  // The angle 2 atan(|qv| / q0) about qv / |qv|; of the turns by it plus a multiple of 2 pi,
  // the one nearest the sum t + w.
  const double f =
      sv < 1e-4 * q0 ? 2 / q0 * (1 - sv * sv / (3 * q0 * q0)) : 2 * std::atan2(sv, q0) / sv;
  double r[3], sum[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = f * qv[i];
    sum[i] = t[i] + w[i];
  }
  const double phi = f * sv;
  if (sv > 0) {
    constexpr double kTwoPi = 6.283185307179586;
    const double along = dot3(sum, qv) / sv; // the sum's share along the axis
    const double turns = std::round((along - phi) / kTwoPi);
    for (int i = 0; i < 3; ++i) r[i] += turns * kTwoPi * qv[i] / sv;
  }
  for (int i = 0; i < 3; ++i) t[i] = r[i];
}

void rotvec(Span<double> v, const Mat<3, 3> &r) {
  const double x = v[0], y = v[1], z = v[2];
  for (int i = 1; i <= 3; ++i) v[i - 1] = r(i, 1) * x + r(i, 2) * y + r(i, 3) * z;
}

} // namespace tamos
