// Bodies of the factorization kernels, written once over a vector type V:
//   V::reg, V::w (doubles per register), zero(), load(p), loadPart(p, n) (the first n < w
//   values, the rest 0), loadPartOr1(p, n) (the rest 1), store(p, x), storePart(p, x, n),
//   fma(a, b, c) = c + a b, div(a, b), hsum(x), and addSums<N>(x, s): s[b] += hsum(x[b]) for
//   b < N, in an order of its own.
// Each instruction set's file includes this after switching the compiler to its instruction set,
// defines its V and fills its table with makeKernels<V, MN>(). Nothing else may be included
// after the switch: inline functions of a shared header compiled there could be taken by the
// linker for every caller.
#pragma once

#include <cstdint>
#include <utility>

#include "analysis/skyline_kernels.hpp"

namespace tamos::sky {

// Dot products of MK runs l with MN runs g, all of length m, added to s (see TileFn). The g
// values of one step stay in registers while each l run streams past them.
template <class V, int MK, int MN>
void tileDots(const double *const *l, const double *const *g, std::int64_t m, double *s) {
  using R = typename V::reg;
  R acc[MK][MN];
  const double *lp[MK];
  const double *gp[MN];
#pragma GCC unroll 8
  for (int a = 0; a < MK; ++a) {
    lp[a] = l[a];
#pragma GCC unroll 8
    for (int b = 0; b < MN; ++b) acc[a][b] = V::zero();
  }
#pragma GCC unroll 8
  for (int b = 0; b < MN; ++b) gp[b] = g[b];
  std::int64_t i = 0;
  for (; i + V::w <= m; i += V::w) {
    R y[MN];
#pragma GCC unroll 8
    for (int b = 0; b < MN; ++b) y[b] = V::load(gp[b] + i);
#pragma GCC unroll 8
    for (int a = 0; a < MK; ++a) {
      const R x = V::load(lp[a] + i);
#pragma GCC unroll 8
      for (int b = 0; b < MN; ++b) acc[a][b] = V::fma(x, y[b], acc[a][b]);
    }
  }
  if (i < m) {
    const int n = static_cast<int>(m - i);
    R y[MN];
#pragma GCC unroll 8
    for (int b = 0; b < MN; ++b) y[b] = V::loadPart(gp[b] + i, n);
#pragma GCC unroll 8
    for (int a = 0; a < MK; ++a) {
      const R x = V::loadPart(lp[a] + i, n);
#pragma GCC unroll 8
      for (int b = 0; b < MN; ++b) acc[a][b] = V::fma(x, y[b], acc[a][b]);
    }
  }
#pragma GCC unroll 8
  for (int a = 0; a < MK; ++a) V::template addSums<MN>(acc[a], s + a * kTileNMax);
}

// s[b] += the sum of the lanes of x[b], b < N, one register at a time: the plain reduction for a
// vector type without a faster one.
template <class V, int N> void addSumsEach(const typename V::reg *x, double *s) {
#pragma GCC unroll 8
  for (int b = 0; b < N; ++b) s[b] += V::hsum(x[b]);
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
constexpr void fillTileRow(Kernels &k, std::integer_sequence<int, B...>) {
  ((k.tile[MK - 1][B] = &tileDots<V, MK, B + 1>), ...);
}

template <class V, int MN> constexpr Kernels makeKernels(const char *name) {
  static_assert(MN >= 1 && MN <= kTileNMax);
  Kernels k{};
  k.name = name;
  k.tileN = MN;
  const auto row = std::make_integer_sequence<int, MN>{};
  fillTileRow<V, 1>(k, row);
  fillTileRow<V, 2>(k, row);
  fillTileRow<V, 3>(k, row);
  fillTileRow<V, 4>(k, row);
  static_assert(kTileK == 4);
  k.divide = &divideRun<V>;
  return k;
}

} // namespace tamos::sky
