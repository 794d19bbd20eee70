// Constants and small pieces shared by the layer laws of this folder.
#pragma once

#include <cmath>

#include "element/vecaxes.hpp"
#include "shell/material/layerlaw.hpp"

namespace tamos::layer {

// Single-precision constants of the laws, used at their single-precision value.
inline constexpr double kThird = static_cast<double>(1.0f / 3.0f);  // 0.3333333432674408
inline constexpr double kBetaOff = static_cast<double>(0.9999999f); // 0.9999998807907104
inline constexpr double kSmallF = static_cast<double>(1e-6f);       // 9.999999974752427e-07
inline constexpr double kNoCutF = static_cast<double>(1e20f);       // 1.0000000200408773e20
// Stress cut-off of the stress laws when field 23 is 0.
inline constexpr double kNoCut = 1e20;

// The zero normal stress iteration: added to the returned normal stress, acceptance on its
// change, acceptance on the step of the thickness strain.
inline constexpr double kZzShift = 1e-20;
inline constexpr double kZzTol = 1e-14;
inline constexpr double kStepTol = 1e-5;

// One pass of the secant iteration on the thickness strain: z is the returned normal stress at
// ezz and (ezzPrev, zPrev) the point before it. The pass is accepted when the normal stress no
// longer changes or the step is small against the new thickness strain; the new thickness strain
// is stored at once. Otherwise the points move on and ezz takes the new value. When the second
// thickness strain equals the first (first pass), the two points give no secant: the step then
// takes the elastic slope, and the pass is accepted only if z is already zero.
inline bool secantPass(bool first, double &ezzPrev, double &zPrev, double &ezz, double z,
                       double slope, double &stored) {
  if (first && ezz == ezzPrev) {
    if (std::fabs(z + kZzShift) < kZzTol) return true;
    stored = ezz - z / slope;
    zPrev = z;
    ezz = stored;
    return false;
  }
  const double dz = (z + kZzShift) - zPrev;
  if (std::fabs(dz) < kZzTol) return true;
  const double ezzNew = ezzPrev - zPrev * (ezz - ezzPrev) / dz;
  stored = ezzNew;
  if (std::fabs(ezz - ezzPrev) < kStepTol * std::fabs(ezzNew)) return true;
  ezzPrev = ezz;
  zPrev = z;
  ezz = ezzNew;
  return false;
}

// Elastic constants of a layer material: nu = E/(2G) - 1, lambda, 3K = E/(1 - 2 nu).
struct Elastic {
  double e, g, nu, lam, k3;
};

inline Elastic elastic(const LayerMaterial &mat) {
  Elastic c;
  c.e = mat(1);
  c.g = mat(2);
  c.nu = c.e / (2.0 * c.g) - 1.0;
  c.lam = c.e * c.nu / ((1.0 + c.nu) * (1.0 - 2.0 * c.nu));
  c.k3 = c.e / (1.0 - 2.0 * c.nu);
  return c;
}

// The elastic matrix: lambda + 2G and lambda in the normal block, G for xy, kappa G for yz, zx.
inline void fillDela(Mat<6, 6> &d, const Elastic &c, double kappa) {
  zerov(Span<double>(d.v), 36);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) d(i, j) = i == j ? c.lam + 2.0 * c.g : c.lam;
  d(4, 4) = c.g;
  d(5, 5) = kappa * c.g;
  d(6, 6) = kappa * c.g;
}

// Stress cut-off of the stress laws: field 23, or 1e20 when it is exactly 0.
inline double cutoff(const LayerMaterial &mat) {
  return mat(23) == 0.0 ? kNoCut : mat(23);
}

} // namespace tamos::layer
