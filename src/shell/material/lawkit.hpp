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
// change, acceptance on the step of the thickness strain. The triangle's laws hold the first two
// in single precision.
struct SecantTol {
  double shift, change, step;
};
inline constexpr SecantTol kQuadSecant{1e-20, 1e-14, 1e-5};
inline constexpr SecantTol kTriSecant{static_cast<double>(1e-20f), static_cast<double>(1e-14f),
                                      1e-5};

// One pass of the secant iteration on the thickness strain: z is the returned normal stress at
// ezz and (ezzPrev, zPrev) the point before it. The pass is accepted when the normal stress no
// longer changes or the step is small against the new thickness strain; the new thickness strain
// is stored at once. Otherwise the points move on and ezz takes the new value. When the second
// thickness strain equals the first (first pass), the two points give no secant: the step then
// takes the elastic slope, and the pass is accepted only if z is already zero.
inline bool secantPass(bool first, double &ezzPrev, double &zPrev, double &ezz, double z,
                       double slope, double &stored, const SecantTol &tol = kQuadSecant) {
  if (first && ezz == ezzPrev) {
    if (std::fabs(z + tol.shift) < tol.change) return true;
    stored = ezz - z / slope;
    zPrev = z;
    ezz = stored;
    return false;
  }
  const double dz = (z + tol.shift) - zPrev;
  if (std::fabs(dz) < tol.change) return true;
  const double ezzNew = ezzPrev - zPrev * (ezz - ezzPrev) / dz;
  stored = ezzNew;
  if (std::fabs(ezz - ezzPrev) < tol.step * std::fabs(ezzNew)) return true;
  ezzPrev = ezz;
  zPrev = z;
  ezz = ezzNew;
  return false;
}

// Whether the normal stress z that a secant iteration leaves after its last pass is zero to the
// rounding of the point's stresses (scale: their size, the yield stress or the equivalent trial
// stress). The iteration's tests, on the change of z between passes and on the step of the
// thickness strain against that strain, cannot see it when the stresses are large and the
// thickness strain increment is near zero: z then wanders at rounding level for all the passes.
inline bool zeroToRounding(double z, double scale) {
  return std::fabs(z) <= 1e-12 * scale;
}

// Elastic constants of a layer material: nu = E/(2G) - 1, lambda, 3K = E/(1 - 2 nu).
struct Elastic {
  double e, g, nu, lam, k3;
};

inline Elastic elastic(const LayerMaterial &mat) {
  Elastic c;
  c.e = mat(MatReal::Modulus);
  c.g = mat(MatReal::ShearModulus);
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

// The von Mises layer tangent of slot s where the point is plastic: the continuum elasto-plastic
// matrix C - b b^T / d at the stress sg (xx, yy, zz, xy, yz, zx) less the traceless back stress
// al (xx, yy, xy, yz, zx), blended with C by the plastic share pf and the elastic share ef; h is
// the hardening modulus and ys the yield stress. Returns false, writing nothing, when a zero
// relative stress on a zero yield stress leaves no plastic direction.
inline bool vonMisesBlend(const Mat<6, 6> &cm, const double (&sg)[6], const double (&al)[5],
                          double h, double ys, double pf, double ef, TangentSlots &out, int s) {
  const double m = -(sg[0] + sg[1] + sg[2]) * kThird;
  const double a[6] = {sg[0] - al[0] + m,     sg[1] - al[1] + m,     sg[2] + al[0] + al[1] + m,
                       2.0 * (sg[3] - al[2]), 2.0 * (sg[4] - al[3]), 2.0 * (sg[5] - al[4])};
  double b[6];
  for (int i = 1; i <= 3; ++i) b[i - 1] = cm(i, 1) * a[0] + cm(i, 2) * a[1] + cm(i, 3) * a[2];
  b[3] = cm(4, 4) * a[3];
  b[4] = cm(5, 5) * a[4];
  b[5] = cm(6, 6) * a[5];
  double d = h * ys * ys / 2.25;
  for (int i = 0; i < 6; ++i) d += a[i] * b[i];
  if (d == 0.0) return false;
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i)
      out(i, j, s) = pf * (cm(i, j) - b[i - 1] * b[j - 1] / d) + ef * cm(i, j);
  return true;
}

// Stress cut-off of the stress laws: field 23, or 1e20 when it is exactly 0.
inline double cutoff(const LayerMaterial &mat) {
  return mat(MatShell::Cutoff) == 0.0 ? kNoCut : mat(MatShell::Cutoff);
}

} // namespace tamos::layer
