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
  static reg set1(double x) { return _mm256_set1_pd(x); }
  static reg load(const double *p) { return _mm256_loadu_pd(p); }
  static void store(double *p, reg x) { _mm256_storeu_pd(p, x); }
  static reg fma(reg a, reg b, reg c) { return _mm256_fmadd_pd(a, b, c); }
  static reg sub(reg a, reg b) { return _mm256_sub_pd(a, b); }
  static reg div(reg a, reg b) { return _mm256_div_pd(a, b); }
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
