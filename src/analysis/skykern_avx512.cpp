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
  static reg set1(double x) { return _mm512_set1_pd(x); }
  static reg load(const double *p) { return _mm512_loadu_pd(p); }
  static void store(double *p, reg x) { _mm512_storeu_pd(p, x); }
  static reg fma(reg a, reg b, reg c) { return _mm512_fmadd_pd(a, b, c); }
  static reg sub(reg a, reg b) { return _mm512_sub_pd(a, b); }
  static reg div(reg a, reg b) { return _mm512_div_pd(a, b); }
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
