// Factorization kernels in plain C++, for processors without a wider kernel.
#include "analysis/skyline_tiles.hpp"

namespace tamos::sky {

namespace {
struct Scalar {
  using reg = double;
  static constexpr int w = 1;
  static reg set1(double x) { return x; }
  static reg load(const double *p) { return *p; }
  static void store(double *p, reg x) { *p = x; }
  static reg fma(reg a, reg b, reg c) { return c + a * b; }
  static reg sub(reg a, reg b) { return a - b; }
  static reg div(reg a, reg b) { return a / b; }
};
constexpr Kernels kPortable = makeKernels<Scalar, 4, 3>("portable");
} // namespace

const Kernels *portableKernels() {
  return &kPortable;
}

} // namespace tamos::sky
