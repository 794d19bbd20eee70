// Bodies of the factorization kernels, written once over a vector type V:
//   V::reg, V::w (doubles per register), zero(), set1(x), load(p), loadPart(p, n) (the first
//   n < w values, the rest 0), loadPartOr1(p, n) (the rest 1), store(p, x), storePart(p, x, n),
//   fma(a, b, c) = c + a b, sub(a, b), div(a, b), hsum(x).
// Each instruction set's file includes this after switching the compiler to its instruction set,
// defines its V and fills its table with makeKernels<V, MK, MV>(). Nothing else may be included
// after the switch: inline functions of a shared header compiled there could be taken by the
// linker for every caller.
#pragma once

#include <cstdint>
#include <utility>

#include "analysis/skyline_kernels.hpp"

namespace tamos::sky {

// See BlockFn. A row of the targets stays in registers while each multiplier is broadcast
// against it; the MK x MV sums never leave the registers during the call.
template <class V, int MK, int MV>
void blockUpdate(const double *const *l, const double *p, std::int64_t m, double *c) {
  using R = typename V::reg;
  R acc[MK][MV];
  const double *lp[MK];
#pragma GCC unroll 8
  for (int a = 0; a < MK; ++a) {
    lp[a] = l[a];
#pragma GCC unroll 8
    for (int v = 0; v < MV; ++v) acc[a][v] = V::load(c + a * kPanel + v * V::w);
  }
  for (std::int64_t i = 0; i < m; ++i, p += kPanel) {
    R y[MV];
#pragma GCC unroll 8
    for (int v = 0; v < MV; ++v) y[v] = V::load(p + v * V::w);
#pragma GCC unroll 8
    for (int a = 0; a < MK; ++a) {
      const R x = V::set1(lp[a][-i]);
#pragma GCC unroll 8
      for (int v = 0; v < MV; ++v) acc[a][v] = V::fma(x, y[v], acc[a][v]);
    }
  }
#pragma GCC unroll 8
  for (int a = 0; a < MK; ++a)
#pragma GCC unroll 8
    for (int v = 0; v < MV; ++v) V::store(c + a * kPanel + v * V::w, acc[a][v]);
}

template <class V>
void finishRow(const double *l, const double *p, std::int64_t m, const double *c, double *pk,
               int nv) {
  using R = typename V::reg;
  for (int v = 0; v < nv; ++v) {
    const std::int64_t j = std::int64_t{v} * V::w;
    R s = V::load(c + j);
    for (std::int64_t i = 0; i < m; ++i) s = V::fma(V::set1(l[-i]), V::load(p + i * kPanel + j), s);
    V::store(pk + j, V::sub(V::load(pk + j), s));
  }
}

template <class V> double dotRun(const double *a, const double *b, std::int64_t m) {
  using R = typename V::reg;
  R s0 = V::zero(), s1 = V::zero();
  std::int64_t i = 0;
  for (; i + 2 * V::w <= m; i += 2 * V::w) {
    s0 = V::fma(V::load(a + i), V::load(b + i), s0);
    s1 = V::fma(V::load(a + i + V::w), V::load(b + i + V::w), s1);
  }
  for (; i + V::w <= m; i += V::w) s0 = V::fma(V::load(a + i), V::load(b + i), s0);
  if (i < m) {
    const int n = static_cast<int>(m - i);
    s1 = V::fma(V::loadPart(a + i, n), V::loadPart(b + i, n), s1);
  }
  return V::hsum(s0) + V::hsum(s1);
}

template <class V> double divideRun(double *p, const double *d, std::int64_t m) {
  using R = typename V::reg;
  R b = V::zero();
  std::int64_t i = 0;
  for (; i + V::w <= m; i += V::w) {
    const R g = V::load(p + i);
    const R q = V::div(g, V::load(d + i));
    b = V::fma(q, g, b);
    V::store(p + i, q);
  }
  if (i < m) {
    const int n = static_cast<int>(m - i);
    const R g = V::loadPart(p + i, n);
    // Lanes past the run divide 0 by 1.
    const R q = V::div(g, V::loadPartOr1(d + i, n));
    b = V::fma(q, g, b);
    V::storePart(p + i, q, n);
  }
  return V::hsum(b);
}

template <class V, int MK, int... B>
constexpr void fillBlockRow(Kernels &k, std::integer_sequence<int, B...>) {
  ((k.block[MK - 1][B] = &blockUpdate<V, MK, B + 1>), ...);
}

template <class V, int MV, int... A>
constexpr void fillBlocks(Kernels &k, std::integer_sequence<int, A...>) {
  (fillBlockRow<V, A + 1>(k, std::make_integer_sequence<int, MV>{}), ...);
}

template <class V, int MK, int MV> constexpr Kernels makeKernels(const char *name) {
  static_assert(MK >= 1 && MK <= kMaxK && MV >= 1 && MV <= kMaxV);
  static_assert(kPanel % V::w == 0);
  Kernels k{};
  k.name = name;
  k.w = V::w;
  k.maxK = MK;
  k.maxV = MV;
  fillBlocks<V, MV>(k, std::make_integer_sequence<int, MK>{});
  k.finishRow = &finishRow<V>;
  k.dot = &dotRun<V>;
  k.divide = &divideRun<V>;
  return k;
}

} // namespace tamos::sky
