// Factorization kernels on 256-bit AVX2 registers with fused multiply-add. Only this file is
// compiled for that instruction set; the kernels are used when the processor has it.
#include "analysis/skyline_kernels.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstdint>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

#include "analysis/skyline_tiles.hpp"

namespace tamos::sky {
namespace {
struct Avx2 {
  using reg = __m256d;
  static constexpr int w = 4;
  static __m256i mask(int n) {
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(n), _mm256_setr_epi64x(0, 1, 2, 3));
  }
  static reg zero() { return _mm256_setzero_pd(); }
  static reg set1(double x) { return _mm256_set1_pd(x); }
  static reg load(const double *p) { return _mm256_loadu_pd(p); }
  static reg loadPart(const double *p, int n) { return _mm256_maskload_pd(p, mask(n)); }
  static reg loadPartOr1(const double *p, int n) {
    const __m256i m = mask(n);
    return _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_maskload_pd(p, m), _mm256_castsi256_pd(m));
  }
  static void store(double *p, reg x) { _mm256_storeu_pd(p, x); }
  static void storePart(double *p, reg x, int n) { _mm256_maskstore_pd(p, mask(n), x); }
  static reg fma(reg a, reg b, reg c) { return _mm256_fmadd_pd(a, b, c); }
  static reg sub(reg a, reg b) { return _mm256_sub_pd(a, b); }
  static reg div(reg a, reg b) { return _mm256_div_pd(a, b); }
  static double hsum(reg x) {
    const __m128d s = _mm_add_pd(_mm256_castpd256_pd128(x), _mm256_extractf128_pd(x, 1));
    return _mm_cvtsd_f64(_mm_add_sd(s, _mm_unpackhi_pd(s, s)));
  }
};
} // namespace
} // namespace tamos::sky

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace tamos::sky {
namespace {
constexpr Kernels kAvx2 = makeKernels<Avx2, 4, 3>("avx2");
}
const Kernels *avx2Kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? &kAvx2 : nullptr;
}
} // namespace tamos::sky

#else
const tamos::sky::Kernels *tamos::sky::avx2Kernels() {
  return nullptr;
}
#endif
