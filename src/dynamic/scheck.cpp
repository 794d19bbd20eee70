// Shift of the Sturm-sequence check: clusters of converged eigenvalues and the count expected
// below the shift.
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "dynamic/dynamic.hpp"

namespace tamos {

namespace {
// 1 +/- 0.01 with the 0.01 held in single precision.
constexpr double kUp = 1.0 + static_cast<double>(0.01f);
constexpr double kDown = 1.0 - static_cast<double>(0.01f);
} // namespace

void scheck(Span<const double> vals, Span<const double> conv, Span<double> upper,
            Span<double> lower, Span<double> cupper, Span<double> counts, std::int32_t nvec,
            std::int32_t &nexp, double tol, double &shift, LineSink &out) {
  for (std::int32_t i = 1; i <= nvec; ++i) {
    upper(i) = vals(i) * kUp;
    lower(i) = vals(i) * kDown;
  }
  std::int32_t nfound = 0;
  for (std::int32_t i = 1; i <= nvec; ++i)
    if (conv(i) < tol) ++nfound;
  if (nfound < 1) {
    fput(out, "('0***error   solution stop in *scheck*',/,12x,'no eigenvalues found.',/)");
    stopRun(StopTo::listing, {});
  }

  for (std::int32_t k = 1; k <= nfound; ++k) counts(k) = 1.0;

  // Clusters over the found eigenvalues: an eigenvalue whose lower bound lies below the upper
  // bound of the one before it joins that one's cluster.
  std::int32_t nc = 1; // clusters
  std::int32_t i = 2;  // next eigenvalue
  if (nfound == 1) {
    cupper(1) = upper(1);
  } else {
    for (;;) {
      while (i <= nfound && lower(i) < upper(i - 1)) {
        counts(nc) += 1.0;
        ++i;
      }
      cupper(nc) = upper(i - 1);
      if (i > nfound) break;
      ++nc; // eigenvalue i opens the next cluster
      ++i;
      if (i > nfound) {
        cupper(nc) = upper(i - 1);
        break;
      }
    }
  }

  // Unconverged eigenvalues just above the last cluster join it while their bounds overlap and
  // their measure is not above the tolerance (a lone found eigenvalue is extended as well).
  // The clustering ends with i = nfound + 1, so i stays within the nvec eigenvalues.
  while (nfound < nvec && lower(i) < upper(i - 1) && conv(i) <= tol) {
    cupper(nc) = upper(i);
    ++nfound;
    counts(nc) += 1.0;
    ++i;
  }

  fput(out, "(/,/,4x,' upper bounds on eigenvalue clusters ')");
  fput(out, "(/,5x,6e18.10)", cupper.sub(0, nc));
  fput(out, "(/,4x,' no of eigenvalues in each cluster')");
  fput(out, "('0',6f20.0)", counts.sub(0, nc));

  for (std::int32_t k = nc; k >= 2; --k) {
    double sum = 0.0;
    for (std::int32_t l = 1; l < k; ++l) sum += counts(l);
    counts(k) += sum;
  }
  fput(out, "(/,4x,' no of eigenvalues less then upper bounds ')");
  fput(out, "('0',6f20.0)", counts.sub(0, nc));

  std::int32_t kc = nc;
  for (std::int32_t k = 1; k <= nc; ++k)
    if (static_cast<std::int32_t>(counts(k)) >= nfound) {
      kc = k;
      break;
    }
  shift = cupper(kc);
  nexp = static_cast<std::int32_t>(counts(kc));
}

} // namespace tamos
