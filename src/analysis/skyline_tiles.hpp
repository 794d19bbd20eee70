// Bodies of the factorization kernels, written once over a vector type V:
//   V::reg, V::w (doubles per register), set1(x), load(p), store(p, x), fma(a, b, c) = c + a b,
//   sub(a, b), div(a, b).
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
    // The multiplier columns were written by other workers: each is asked for a few lines
    // ahead of its stream, once a line (8 rows), beyond what the hardware fetches by itself.
    if ((i & 7) == 0)
#pragma GCC unroll 8
      for (int a = 0; a < MK; ++a) prefetchBelow(lp[a] - i, kLeadRows);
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

template <class V>
void divideRows(const double *p, const double *d, std::int64_t m, double *q, int nv) {
  for (std::int64_t i = 0; i < m; ++i, p += kPanel, q += kPanel) {
    const typename V::reg x = V::set1(d[i]);
    for (int v = 0; v < nv; ++v) V::store(q + v * V::w, V::div(V::load(p + v * V::w), x));
  }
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
  k.divideRows = &divideRows<V>;
  return k;
}

} // namespace tamos::sky
