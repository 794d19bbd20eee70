// Factorization kernels in plain C++, for processors without a wider kernel.
#include "analysis/skyline_tiles.hpp"

namespace tamos::sky {

namespace {
struct Scalar {
  using reg = double;
  static constexpr int w = 1;
  static reg zero() { return 0.0; }
  static reg set1(double x) { return x; }
  static reg load(const double *p) { return *p; }
  static reg loadPart(const double *p, int) { return *p; }
  static reg loadPartOr1(const double *p, int) { return *p; }
  static void store(double *p, reg x) { *p = x; }
  static void storePart(double *p, reg x, int) { *p = x; }
  static reg fma(reg a, reg b, reg c) { return c + a * b; }
  static reg sub(reg a, reg b) { return a - b; }
  static reg div(reg a, reg b) { return a / b; }
  static double hsum(reg x) { return x; }
};
constexpr Kernels kPortable = makeKernels<Scalar, 4, 3>("portable");
} // namespace

const Kernels *portableKernels() {
  return &kPortable;
}

} // namespace tamos::sky
