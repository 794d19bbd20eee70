// Factorization kernels on 128-bit SSE2 registers (the x86-64 baseline; no FMA).
#include "analysis/skyline_kernels.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "analysis/skyline_tiles.hpp"

namespace tamos::sky {

namespace {
struct Sse2 {
  using reg = __m128d;
  static constexpr int w = 2;
  static reg zero() { return _mm_setzero_pd(); }
  static reg set1(double x) { return _mm_set1_pd(x); }
  static reg load(const double *p) { return _mm_loadu_pd(p); }
  static reg loadPart(const double *p, int) { return _mm_load_sd(p); }
  static reg loadPartOr1(const double *p, int) { return _mm_loadh_pd(_mm_load_sd(p), &kOne); }
  static void store(double *p, reg x) { _mm_storeu_pd(p, x); }
  static void storePart(double *p, reg x, int) { _mm_store_sd(p, x); }
  static reg fma(reg a, reg b, reg c) { return _mm_add_pd(c, _mm_mul_pd(a, b)); }
  static reg sub(reg a, reg b) { return _mm_sub_pd(a, b); }
  static reg div(reg a, reg b) { return _mm_div_pd(a, b); }
  static double hsum(reg x) { return _mm_cvtsd_f64(_mm_add_sd(x, _mm_unpackhi_pd(x, x))); }
  static constexpr double kOne = 1.0;
};
constexpr Kernels kSse2 = makeKernels<Sse2, 4, 3>("sse2");
} // namespace

const Kernels *sse2Kernels() {
  return &kSse2;
}

} // namespace tamos::sky

#else
const tamos::sky::Kernels *tamos::sky::sse2Kernels() {
  return nullptr;
}
#endif
