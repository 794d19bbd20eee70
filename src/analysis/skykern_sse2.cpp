// Factorization kernels on 128-bit SSE2 registers (the x86-64 baseline; no FMA).
#include "analysis/skyline_kernels.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "analysis/skyline_tiles.hpp"

namespace tamos::sky {

namespace {
// The vector type that the kernel bodies are written over, here two doubles to a 128-bit register.
struct Sse2 {
  using reg = __m128d;
  static constexpr int w = 2;
  static reg set1(double x) { return _mm_set1_pd(x); }
  static reg load(const double *p) { return _mm_loadu_pd(p); }
  static void store(double *p, reg x) { _mm_storeu_pd(p, x); }
  // A separate multiply and add: the product is rounded before the add, since SSE2 has no fused
  // instruction.
  static reg fma(reg a, reg b, reg c) { return _mm_add_pd(c, _mm_mul_pd(a, b)); }
  static reg sub(reg a, reg b) { return _mm_sub_pd(a, b); }
  static reg div(reg a, reg b) { return _mm_div_pd(a, b); }
};
// Block calls take up to 4 multiplier columns and 3 vectors of targets, that is 6 doubles a row.
constexpr Kernels kSse2 = makeKernels<Sse2, 4, 3>("sse2");
} // namespace

const Kernels *sse2Kernels() {
  return &kSse2;
}

} // namespace tamos::sky

#else
// Without SSE2 in this build, callers get nullptr and must use another kernel set.
const tamos::sky::Kernels *tamos::sky::sse2Kernels() {
  return nullptr;
}
#endif
