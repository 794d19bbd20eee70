// The skyline L D L^T reduction column by column in plain loops, the way the active-column
// (Crout) scheme is written down: a reference for the factorization's faster kernels. No pivot
// test; with `replaceSmall`, a pivot of magnitude 1e-20 or less becomes 1.0 as it is formed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tamos::test {

// stiff and maxa as the solver stores them (maxa[0] = 1, 1-based addresses).
inline void colsolReduce(std::vector<double> &stiff, const std::vector<std::int32_t> &maxa,
                         int neqns, bool replaceSmall) {
  auto a = [&](std::int64_t addr) -> double & { return stiff[addr - 1]; };
  for (int n = 1; n <= neqns; ++n) {
    const std::int64_t kn = maxa[n - 1], kl = kn + 1, ku = maxa[n] - 1, kh = ku - kl;
    if (kh > 0) {
      std::int64_t k = n - kh, ic = 0, klt = ku;
      for (std::int64_t j = 0; j < kh; ++j) {
        ++ic;
        --klt;
        const std::int64_t ki = maxa[k - 1], nd = maxa[k] - ki - 1;
        if (nd > 0) {
          const std::int64_t kk = std::min(ic, nd);
          double c = 0.0;
          for (std::int64_t l = 1; l <= kk; ++l) c += a(ki + l) * a(klt + l);
          a(klt) -= c;
        }
        ++k;
      }
    }
    if (kh >= 0) {
      std::int64_t k = n;
      double b = 0.0;
      for (std::int64_t kk = kl; kk <= ku; ++kk) {
        --k;
        const double c = a(kk) / a(maxa[k - 1]);
        b += c * a(kk);
        a(kk) = c;
      }
      a(kn) -= b;
    }
    if (replaceSmall && std::fabs(a(kn)) <= 1e-20) a(kn) = 1.0;
  }
}

} // namespace tamos::test
