#include <algorithm>
#include <cmath>

#include "analysis/analysis.hpp"
#include "analysis/skyline_kernels.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

constexpr double kZeroPivot = 1e-20;
// Columns reduced together: every multiplier column read is used for all of them.
constexpr int kPanel = 8;

// The skyline seen through raw addresses once its extent has been checked.
class Skyline {
public:
  Skyline(double *a, const std::int32_t *maxa) : a_(a), maxa_(maxa) {}
  // Entry (r, n) of the profile, top(n) <= r <= n, is col(n)[-r].
  double *col(std::int64_t n) const { return a_ + maxa_[n - 1] - 1 + n; }
  std::int64_t top(std::int64_t n) const { return n - (maxa_[n] - maxa_[n - 1] - 1); }
  double &diag(std::int64_t n) const { return a_[maxa_[n - 1] - 1]; }

private:
  double *a_;
  const std::int32_t *maxa_;
};

// Largest and smallest pivot so far, with their equations.
struct PivotWatch {
  double big, small;
  std::int64_t nbig = 1, nsmall = 1;
};

// s[j] = sum of l[i] g[j][i], i < m, for `count` runs g (at most kPanel).
void multiDot(int count, const double *l, const double *const *g, std::int64_t m, double *s) {
  switch (count) {
  case 1:
    s[0] = sky::dot(l, g[0], m);
    break;
  case 2:
    sky::multiDot<2>(l, g, m, s);
    break;
  case 3:
    sky::multiDot<3>(l, g, m, s);
    break;
  case 4:
    sky::multiDot<4>(l, g, m, s);
    break;
  case 5:
    sky::multiDot<5>(l, g, m, s);
    break;
  case 6:
    sky::multiDot<6>(l, g, m, s);
    break;
  case 7:
    sky::multiDot<7>(l, g, m, s);
    break;
  default:
    sky::multiDot<kPanel>(l, g, m, s);
    break;
  }
}

// Divides column n by the pivots above it, forms its pivot and tests it. Returns false when the
// factorization has to stop at this column.
bool finishColumn(const Skyline &sk, std::int64_t n, std::int32_t autoConstraint, PivotWatch &w) {
  double *c = sk.col(n);
  double b = 0.0;
  for (std::int64_t k = n - 1; k >= sk.top(n); --k) {
    const double g = c[-k];
    const double q = g / sk.diag(k);
    b += q * g;
    c[-k] = q;
  }
  double &dn = sk.diag(n);
  dn -= b;
  const double d = dn;
  if (d > w.big) w.big = d, w.nbig = n;
  if (d < w.small) w.small = d, w.nsmall = n;
  if (std::fabs(d) > kZeroPivot) return true;
  if (autoConstraint != 0) {
    fput(listing(), "(a)", " automatical constrains **");
    fput(listing(), "(a,i10,a,e20.12)", " pivot for eqation ", n, "  pivot=", d);
    dn = 1.0;
    return true;
  }
  static const Format stop("(/,/,a,/,/,a,i10,/,/,a,e20.12)");
  for (TextUnit *u : {&screen(), &listing()}) {
    fput(*u, stop, " stop - stiffness matrix not positive definite  ",
         " nonpositive pivot for equation ", n, " pivot =  ", d);
    fput(*u, "(a)", " Probably support conditions are insuficient **");
  }
  return false;
}

} // namespace

// Left-looking active-column reduction, kPanel columns at a time. Column n's terms above the
// diagonal are first reduced, row k from the top down, by g(k, n) -= sum over r < k of
// L(r, k) g(r, n), then divided by the pivots d(k), which gives the multipliers L(k, n) and
// d(n) = a(n, n) - sum of L(k, n) g(k, n). A panel walks the rows k once for all its columns,
// and finishes each of its own columns (division, pivot test, replacement) in column order
// just before that column's multipliers are first needed, so the pivots are tested and
// replaced in the same order as a column-by-column reduction.
void skydcmp(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
             std::int32_t autoConstraint, std::int32_t &ierr) {
  ierr = 0;
  if (neqns <= 1) return;
  // The whole profile lies in stiff (checked slices stop here when it does not).
  (void)stiff(maxa(neqns + 1) - 1);
  const Skyline sk(stiff.data(), maxa.data());

  PivotWatch w{sk.diag(1), sk.diag(1)};
  const double *g[kPanel];
  std::int64_t gtop[kPanel];
  double s[kPanel];
  for (std::int64_t n0 = 1; n0 <= neqns; n0 += kPanel) {
    const std::int64_t n1 = std::min<std::int64_t>(n0 + kPanel - 1, neqns);
    std::int64_t t = n0;
    for (std::int64_t n = n0; n <= n1; ++n) t = std::min(t, sk.top(n));
    std::int64_t next = n0; // first column of the panel not finished yet
    for (std::int64_t k = t + 1; k < n1; ++k) {
      while (next <= k) {
        if (!finishColumn(sk, next, autoConstraint, w)) {
          ierr = static_cast<std::int32_t>(next);
          return;
        }
        ++next;
      }
      const std::int64_t tk = sk.top(k);
      if (tk == k) continue; // column k has no multipliers
      // Columns of the panel after k that hold row k below their top row.
      int count = 0;
      std::int64_t r0 = tk;
      double *target[kPanel];
      for (std::int64_t n = std::max(k + 1, n0); n <= n1; ++n) {
        const std::int64_t tn = sk.top(n);
        if (tn >= k) continue;
        target[count] = sk.col(n) - k;
        g[count] = sk.col(n) - (k - 1);
        gtop[count] = tn;
        r0 = std::max(r0, tn);
        ++count;
      }
      if (count == 0) continue;
      // Rows r0..k-1 are common to column k and all the targets; the rows above r0 that some
      // targets share with column k are summed for each target on its own.
      const double *l = sk.col(k) - (k - 1);
      const std::int64_t m = k - r0;
      multiDot(count, l, g, m, s);
      for (int j = 0; j < count; ++j) {
        const std::int64_t extra = r0 - std::max(tk, gtop[j]);
        if (extra > 0) s[j] += sky::dot(l + m, g[j] + m, extra);
        *target[j] -= s[j];
      }
    }
    while (next <= n1) {
      if (!finishColumn(sk, next, autoConstraint, w)) {
        ierr = static_cast<std::int32_t>(next);
        return;
      }
      ++next;
    }
  }

  std::int32_t negative = 0;
  for (std::int64_t n = 1; n <= neqns; ++n)
    if (sk.diag(n) < 0.0) ++negative;
  fput(listing(), "(a)", "max diagonal term of stiffness (after decomp)");
  fput(listing(), "(a,i10,a,1pe12.4)", " dof no=", w.nbig, " max diagnal term=", w.big);
  fput(listing(), "(a,i10,a,1pe12.4)", " dof no=", w.nsmall, " min diagnal term=", w.small);
  fput(listing(), "(a,i5)", " number of negative diagnal terms=", negative);
}

double dotv(Span<const double> x, Span<const double> y, std::int32_t n) {
  if (n < 1) return 0.0;
  return sky::dot(x.sub(0, n).data(), y.sub(0, n).data(), n);
}

void diagfix(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns) {
  for (std::int32_t n = 1; n <= neqns; ++n) {
    double &d = stiff(maxa(n));
    if (std::fabs(d) <= 1e-12) d = 1.0;
  }
}

} // namespace tamos
