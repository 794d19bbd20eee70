#include "analysis/analysis.hpp"
#include "analysis/skyline_kernels.hpp"

namespace tamos {

void redbak(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
            std::int32_t neqns) {
  if (neqns < 1) return;
  // The whole profile lies in stiff and v holds neqns values (checked slices stop here).
  (void)stiff(maxa(neqns + 1) - 1);
  (void)v(neqns);
  const double *a = stiff.data();
  const std::int32_t *ma = maxa.data();
  double *x = v.data() - 1; // x[n] is v(n)
  // Column n's terms above the diagonal run from address maxa(n) + 1 (row n - 1) upwards.
  auto above = [&](std::int64_t n) { return a + ma[n - 1]; };
  auto height = [&](std::int64_t n) { return std::int64_t{ma[n]} - ma[n - 1] - 1; };

  for (std::int64_t n = 1; n <= neqns; ++n) {
    const std::int64_t h = height(n);
    if (h > 0) x[n] -= sky::revDot(above(n), x + n - 1, h);
  }
  for (std::int64_t n = 1; n <= neqns; ++n) x[n] /= a[ma[n - 1] - 1];
  for (std::int64_t n = neqns; n >= 2; --n) {
    const std::int64_t h = height(n);
    if (h > 0) sky::revAxpy(above(n), x + n - 1, h, x[n]);
  }
}

} // namespace tamos
