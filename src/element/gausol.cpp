/*
 * Solves A X = B for m right-hand sides by Gaussian elimination with row pivoting. A and B are
 * column-major with leading dimensions lda and ldb and are read through 1-based accessors. A ends
 * holding the unit upper factor and B the solution. While eliminating, the routine tracks the sign
 * and the log of the product of pivot magnitudes, returned through pprod. It also tracks the
 * smallest and largest pivots, which together with any replaced pivot decide whether err reports
 * an ill-conditioned system.
 */
#include <algorithm>
#include <cmath>

#include "element/vecaxes.hpp"

namespace tamos {

void gausol(std::int32_t lda, Span<double> a, std::int32_t ldb, Span<double> b, std::int32_t n,
            std::int32_t m, double tol, double &pprod, std::int32_t &err) {
  auto A = [&](std::int32_t i, std::int32_t j) -> double & {
    return a(static_cast<std::int64_t>(j - 1) * lda + i);
  };
  auto B = [&](std::int32_t i, std::int32_t j) -> double & {
    return b(static_cast<std::int64_t>(j - 1) * ldb + i);
  };

  err = 0;
  // An n of 0 or less returns at once, and an n of 1 only divides B with no tolerance check; in
  // both cases pprod is left unchanged.
  if (n <= 0) return;
  if (n == 1) {
    for (std::int32_t j = 1; j <= m; ++j) B(1, j) /= A(1, 1);
    return;
  }

  // The starting smallest pivot and the exponent cap are single-precision constants.
  double pmin = static_cast<double>(1e38f);
  double pmax = 0;
  double sign = 1;
  double logsum = 0;
  bool replaced = false;

  for (std::int32_t k = 1; k <= n; ++k) {
    std::int32_t ipiv = k;
    double big = std::fabs(A(k, k));
    for (std::int32_t i = k + 1; i <= n; ++i) {
      if (std::fabs(A(i, k)) > big) {
        big = std::fabs(A(i, k));
        ipiv = i;
      }
    }
    double pivot = A(ipiv, k);
    // A replaced pivot adds log 1 = 0 to logsum and counts as magnitude 1 in pmin and pmax, so mag
    // is never zero below.
    if (big < tol || big == 0) {
      // A nearly singular column: its pivot becomes 1 and the pivot row of B is dropped.
      for (std::int32_t j = 1; j <= m; ++j) B(ipiv, j) = 0;
      pivot = 1.0;
      replaced = true;
    }
    const double mag = std::fabs(pivot);
    logsum += std::log(mag);
    sign *= pivot / mag;
    pmax = std::max(pmax, mag);
    pmin = std::min(pmin, mag);

    // Only columns k..n are swapped and scaled; earlier columns of these rows are not moved.
    for (std::int32_t j = k; j <= n; ++j) {
      const double t = A(ipiv, j);
      A(ipiv, j) = A(k, j);
      A(k, j) = t / pivot;
    }
    for (std::int32_t j = 1; j <= m; ++j) {
      const double t = B(ipiv, j);
      B(ipiv, j) = B(k, j);
      B(k, j) = t / pivot;
    }
    if (k == n) break;

    for (std::int32_t j = 1; j <= m; ++j) {
      const double bk = B(k, j);
      for (std::int32_t i = k + 1; i <= n; ++i) B(i, j) -= A(i, k) * bk;
    }
    for (std::int32_t j = k + 1; j <= n; ++j) {
      const double akj = A(k, j);
      for (std::int32_t i = k + 1; i <= n; ++i) A(i, j) -= A(i, k) * akj;
    }
  }

  // Back substitution on the unit upper factor, clearing each row's column r from the last row
  // upward.
  for (std::int32_t j = 1; j <= m; ++j) {
    for (std::int32_t r = n; r >= 2; --r) {
      const double br = B(r, j);
      for (std::int32_t i = 1; i <= r - 1; ++i) B(i, j) -= A(i, r) * br;
    }
  }

  // Only the exponent is capped, so a large product saturates rather than overflowing, while a
  // tiny one can still underflow toward zero.
  pprod = sign * std::exp(std::min(logsum, static_cast<double>(174.6f)));
  // With pivot magnitudes 4 and 0.001 and tol = 1e-3, pmin / pmax = 0.00025 < tol, so err is set
  // even though no pivot was replaced.
  err = (replaced || tol > pmin / pmax) ? kGausolIll : 0;
}

} // namespace tamos
