// Factorization kernels on 512-bit AVX-512 registers with fused multiply-add. Only this file is
// compiled for that instruction set; the kernels are used when the processor has it.
#include "analysis/skyline_kernels.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstdint>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

#include "analysis/skyline_tiles.hpp"

namespace tamos::sky {
namespace {
struct Avx512 {
  using reg = __m512d;
  static constexpr int w = 8;
  static __mmask8 mask(int n) { return static_cast<__mmask8>((1u << n) - 1u); }
  static reg zero() { return _mm512_setzero_pd(); }
  static reg set1(double x) { return _mm512_set1_pd(x); }
  static reg load(const double *p) { return _mm512_loadu_pd(p); }
  static reg loadPart(const double *p, int n) { return _mm512_maskz_loadu_pd(mask(n), p); }
  static reg loadPartOr1(const double *p, int n) {
    return _mm512_mask_loadu_pd(_mm512_set1_pd(1.0), mask(n), p);
  }
  static void store(double *p, reg x) { _mm512_storeu_pd(p, x); }
  static void storePart(double *p, reg x, int n) { _mm512_mask_storeu_pd(p, mask(n), x); }
  static reg fma(reg a, reg b, reg c) { return _mm512_fmadd_pd(a, b, c); }
  static reg sub(reg a, reg b) { return _mm512_sub_pd(a, b); }
  static reg div(reg a, reg b) { return _mm512_div_pd(a, b); }
  // Halves added pairwise: ((0+4)+(2+6)) + ((1+5)+(3+7)).
  static double hsum(reg x) {
    const __m256d h = _mm256_add_pd(_mm512_maskz_extractf64x4_pd(0xff, x, 0),
                                    _mm512_maskz_extractf64x4_pd(0xff, x, 1));
    const __m128d s = _mm_add_pd(_mm256_castpd256_pd128(h), _mm256_extractf128_pd(h, 1));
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
constexpr Kernels kAvx512 = makeKernels<Avx512, 8, 3>("avx512");
}
const Kernels *avx512Kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") ? &kAvx512 : nullptr;
}
} // namespace tamos::sky

#else
const tamos::sky::Kernels *tamos::sky::avx512Kernels() {
  return nullptr;
}
#endif
