// Inner loops of the skyline factorization and solution, on contiguous runs of the profile.
// Several partial sums per loop let the reductions run on packed SSE2 registers (the x86-64
// baseline) without reassociating anything the compiler is not allowed to reassociate.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tamos::sky {

// ---- Factorization kernels, one set per instruction set, chosen at run time.

// A panel holds the columns that one worker reduces together; its target columns above their
// diagonals are copied side by side, row after row (kPanel values a row), so that a row of all
// targets is a few registers. Rows of the finished columns are taken kBlock at a time.
inline constexpr int kPanel = 48;
inline constexpr int kBlock = 8;
// The block kernels ask for the lines of their multiplier columns this many rows ahead of the
// row they are at (a line every 8 rows).
inline constexpr std::int64_t kLeadRows = 64;
// Asks for the line of the place `back` doubles below p. The place may lie outside p's array
// (a prefetch never faults), so its address is formed as an integer.
inline void prefetchBelow(const double *p, std::int64_t back) {
  __builtin_prefetch(
      reinterpret_cast<const void *>(reinterpret_cast<std::uintptr_t>(p) -
                                     static_cast<std::uintptr_t>(back) * sizeof(double)),
      0, 3);
}
// Asks for the line of p, to be written: on x86-64 with PREFETCHW, which brings the line in owned
// so that the store that follows need not ask for it again (processors before it take the
// instruction as a no-op); the compilers emit it only when told the processor has it, which the
// baseline build does not.
inline void prefetchForWrite(const double *p) {
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*reinterpret_cast<const char *>(p)));
#else
  __builtin_prefetch(p, 1, 3);
#endif
}
// The most multiplier columns and the most vectors of targets one block call takes.
inline constexpr int kMaxK = 8;
inline constexpr int kMaxV = 3;

// c[a * kPanel + j] += the sum over i < m, in order, of l[a][-i] p[i * kPanel + j], for the MK
// columns l and the MV vectors of targets j starting at p (MK, MV from the table position). Each
// c value is one chain of fused multiply-adds, whatever the tile holds.
using BlockFn = void (*)(const double *const *l, const double *p, std::int64_t m, double *c);

struct Kernels {
  const char *name;
  int w;    // doubles in a vector of targets
  int maxK; // multiplier columns of a full block call
  int maxV; // vectors of targets of a full block call
  BlockFn block[kMaxK][kMaxV];
  // For the first nv vectors of targets: s = c + the sum over i < m, in order, of
  // l[-i] p[i * kPanel + j]; then pk[j] -= s.
  void (*finishRow)(const double *l, const double *p, std::int64_t m, const double *c, double *pk,
                    int nv);
  // For the first nv vectors of targets: q[i * kPanel + j] = p[i * kPanel + j] / d[i], i < m.
  void (*divideRows)(const double *p, const double *d, std::int64_t m, double *q, int nv);
};

// The kernels of each instruction set, or nullptr where this build or this processor has none.
const Kernels *portableKernels(); // plain C++, always there
const Kernels *sse2Kernels();
const Kernels *avx2Kernels();   // 256-bit with FMA
const Kernels *avx512Kernels(); // 512-bit with FMA

// ---- Solution kernels.

#if defined(__SSE2__)
inline double hsum(__m128d x) {
  return _mm_cvtsd_f64(_mm_add_sd(x, _mm_unpackhi_pd(x, x)));
}
#endif

// Sum of a[i] b[i], i = 0..m-1.
inline double dot(const double *a, const double *b, std::int64_t m) {
  std::int64_t i = 0;
  double s = 0.0;
#if defined(__SSE2__)
  __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd(),
          s3 = _mm_setzero_pd();
  for (; i + 8 <= m; i += 8) {
    s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
    s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(a + i + 2), _mm_loadu_pd(b + i + 2)));
    s2 = _mm_add_pd(s2, _mm_mul_pd(_mm_loadu_pd(a + i + 4), _mm_loadu_pd(b + i + 4)));
    s3 = _mm_add_pd(s3, _mm_mul_pd(_mm_loadu_pd(a + i + 6), _mm_loadu_pd(b + i + 6)));
  }
  for (; i + 2 <= m; i += 2)
    s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
  s = hsum(_mm_add_pd(_mm_add_pd(s0, s1), _mm_add_pd(s2, s3)));
#else
  double t0 = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;
  for (; i + 4 <= m; i += 4) {
    t0 += a[i] * b[i];
    t1 += a[i + 1] * b[i + 1];
    t2 += a[i + 2] * b[i + 2];
    t3 += a[i + 3] * b[i + 3];
  }
  s = (t0 + t1) + (t2 + t3);
#endif
  for (; i < m; ++i) s += a[i] * b[i];
  return s;
}

// s[j] = sum of l[i] g[j][i], i = 0..m-1, for the P runs g[0..P-1]: each value of l is loaded
// once for all P runs.
template <int P>
inline void multiDot(const double *l, const double *const *g, std::int64_t m, double *s) {
  std::int64_t i = 0;
#if defined(__SSE2__)
  __m128d acc[P];
  const double *gj[P];
#pragma GCC unroll 16
  for (int j = 0; j < P; ++j) acc[j] = _mm_setzero_pd(), gj[j] = g[j];
  for (; i + 2 <= m; i += 2) {
    const __m128d x = _mm_loadu_pd(l + i);
#pragma GCC unroll 16
    for (int j = 0; j < P; ++j) acc[j] = _mm_add_pd(acc[j], _mm_mul_pd(x, _mm_loadu_pd(gj[j] + i)));
  }
#pragma GCC unroll 16
  for (int j = 0; j < P; ++j) s[j] = hsum(acc[j]);
#else
  for (int j = 0; j < P; ++j) s[j] = 0.0;
  for (; i + 2 <= m; i += 2)
    for (int j = 0; j < P; ++j) s[j] += l[i] * g[j][i] + l[i + 1] * g[j][i + 1];
#endif
  for (; i < m; ++i)
    for (int j = 0; j < P; ++j) s[j] += l[i] * g[j][i];
}

// Sum of p[j] q[-j], j = 0..m-1 (p ascending, q descending).
inline double revDot(const double *p, const double *q, std::int64_t m) {
  std::int64_t j = 0;
  double s = 0.0;
#if defined(__SSE2__)
  __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd();
  for (; j + 4 <= m; j += 4) {
    const __m128d q0 = _mm_loadu_pd(q - j - 1), q1 = _mm_loadu_pd(q - j - 3);
    s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(p + j), _mm_shuffle_pd(q0, q0, 1)));
    s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(p + j + 2), _mm_shuffle_pd(q1, q1, 1)));
  }
  s = hsum(_mm_add_pd(s0, s1));
#else
  double t0 = 0.0, t1 = 0.0;
  for (; j + 2 <= m; j += 2) {
    t0 += p[j] * q[-j];
    t1 += p[j + 1] * q[-j - 1];
  }
  s = t0 + t1;
#endif
  for (; j < m; ++j) s += p[j] * q[-j];
  return s;
}

// Rows of a block of the forward sweep of the solution: a column's sum over its rows is taken in
// shares over the blocks of kSolveBlock rows (counted from row 1) that it reaches.
inline constexpr std::int64_t kSolveBlock = 64;

// The forward sweep's step for column n of the factors: x[n] -= the sum over r = top..n-1 of
// L(r, n) x[r], where col[-r] = L(r, n) and x is 1-based. The sum is the chain of the column's
// shares over its blocks of rows from its top down, each share a revDot, the first share starting
// the chain. Every forward sweep forms each column's sum this way, on whichever thread and at
// whichever time it runs, so that the solution has the same bits.
inline void forwardColumn(const double *col, double *x, std::int64_t top, std::int64_t n) {
  if (top >= n) return;
  double s = 0.0;
  for (std::int64_t r0 = top; r0 < n;) {
    const std::int64_t r1 = std::min(((r0 - 1) / kSolveBlock + 1) * kSolveBlock, n - 1);
    const double share = revDot(col - r1, x + r1, r1 - r0 + 1);
    s = r0 == top ? share : s + share;
    r0 = r1 + 1;
  }
  x[n] -= s;
}

// q[-j] -= p[j] x, j = 0..m-1 (p ascending, q descending). The terms are taken from the high
// end of p down, so that a back-substitution walking the columns from the last one reads the
// profile as one descending stream.
inline void revAxpy(const double *p, double *q, std::int64_t m, double x) {
  std::int64_t j = m;
#if defined(__SSE2__)
  const __m128d xx = _mm_set1_pd(x);
  for (; j >= 4; j -= 4) {
    const __m128d p0 = _mm_loadu_pd(p + j - 2), p1 = _mm_loadu_pd(p + j - 4);
    const __m128d q0 = _mm_loadu_pd(q - j + 1), q1 = _mm_loadu_pd(q - j + 3);
    _mm_storeu_pd(q - j + 1, _mm_sub_pd(q0, _mm_mul_pd(_mm_shuffle_pd(p0, p0, 1), xx)));
    _mm_storeu_pd(q - j + 3, _mm_sub_pd(q1, _mm_mul_pd(_mm_shuffle_pd(p1, p1, 1), xx)));
  }
#endif
  for (; j > 0; --j) q[-(j - 1)] -= p[j - 1] * x;
}

} // namespace tamos::sky
