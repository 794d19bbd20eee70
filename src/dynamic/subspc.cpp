// Closing stage of an eigen solution: skyline products, error norms of the computed pairs and the
// Sturm-sequence count below a shift.
#include <cassert>
#include <cmath>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "dynamic/dynamic.hpp"

namespace tamos {

namespace {

// y := A x for the symmetric skyline matrix A (both triangles).
void skyprod(Span<double> y, Span<const double> a, Span<const double> x,
             Span<const std::int32_t> maxa, std::int32_t neqns) {
  for (std::int32_t i = 1; i <= neqns; ++i) y(i) = 0.0;
  // Diagonal and upper part: the stored column of i times x(i).
  for (std::int32_t i = 1; i <= neqns; ++i) {
    const std::int64_t top = maxa(i);
    const double xi = x(i);
    for (std::int64_t k = top; k < maxa(i + 1); ++k) y(i - (k - top)) += a(k) * xi;
  }
  // Lower part: row i of the lower triangle is the stored column of i.
  for (std::int32_t i = 2; i <= neqns; ++i) {
    const std::int64_t top = maxa(i);
    double s = 0.0;
    for (std::int64_t k = top + 1; k < maxa(i + 1); ++k) s += a(k) * x(i - (k - top));
    y(i) += s;
  }
}

double dot(Span<const double> x, Span<const double> y, std::int32_t n) {
  double s = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) s += x(i) * y(i);
  return s;
}

} // namespace

void skymul(Span<double> y, Span<const double> a, Span<const double> x,
            Span<const std::int32_t> maxa, std::int32_t neqns, std::int64_t length) {
  if (neqns >= length) {
    for (std::int32_t i = 1; i <= neqns; ++i) y(i) = a(i) * x(i);
    return;
  }
  skyprod(y, a, x, maxa, neqns);
}

void subspc(Span<double> k, Span<const double> mass, Span<const std::int32_t> maxa,
            Span<const double> vecs, Span<const double> vals, Span<double> work1,
            Span<double> work2, Span<double> errnorm, Span<const double> conv, Span<double> upper,
            Span<double> lower, Span<double> cupper, std::int32_t neqns, std::int64_t klen,
            std::int64_t mlen, std::int32_t nreq, double tol, std::int32_t nvec, std::int32_t sturm,
            LineSink &out) {
  const std::int64_t n = neqns;
  for (std::int32_t j = 1; j <= nreq; ++j) {
    const Span<const double> r = vecs.sub((j - 1) * n, n);
    skymul(work1, k, r, maxa, neqns, klen);
    double a = 0.0;
    for (std::int32_t i = 1; i <= neqns; ++i) a += work1(i) * work1(i);
    skymul(work2, mass, r, maxa, neqns, mlen);
    double b = 0.0;
    for (std::int32_t i = 1; i <= neqns; ++i) {
      work1(i) -= vals(j) * work2(i);
      b += work1(i) * work1(i);
    }
    // K r = 0 with a zero residual is an exact pair of eigenvalue 0 (a rigid-body mode).
    errnorm(j) = a == 0.0 && b == 0.0 ? 0.0 : std::sqrt(b) / std::sqrt(a);
  }
  fput(out, "(/,/,4x,' error norms on the eigenvalues')");
  fput(out, "(/,5x,6e18.10)", errnorm.sub(0, nreq > 0 ? nreq : 0));

  if (sturm == 0) return;

  // scheck keeps one count per cluster, up to nvec of them, in the norm array.
  assert(errnorm.size() >= nvec);
  std::int32_t nexp = 0;
  double shift = 0.0;
  scheck(vals, conv, upper, lower, cupper, errnorm, nvec, nexp, tol, shift, out);
  fput(out, "(/,4x,' check applied at shift',e22.14)", shift);

  if (neqns < mlen) {
    for (std::int64_t t = 1; t <= klen; ++t) k(t) -= mass(t) * shift;
  } else {
    for (std::int32_t i = 1; i <= neqns; ++i) k(maxa(i)) -= mass(i) * shift;
  }
  std::int32_t ierr = 0;
  skydcmp(k, maxa, neqns, 1, ierr);

  std::int32_t nneg = 0;
  for (std::int32_t i = 1; i <= neqns; ++i)
    if (k(maxa(i)) < 0.0) ++nneg;
  if (nneg == nexp)
    fput(out, "(/,/,5x,' we found the lowest',i4,' eigenvalues')", nneg);
  else
    fput(out, "(/,/,5x,' there are',i4,' eigenvalues missing ')", nneg - nexp);
}

void skyquad(Span<double> q, std::int32_t nvec, Span<const double> k, Span<const std::int32_t> maxa,
             Span<const double> vecs, Span<const double> div, std::int32_t neqns,
             Span<double> work) {
  const std::int64_t n = neqns > 0 ? neqns : 0;
  for (std::int32_t j = 1; j <= nvec; ++j) {
    const Span<const double> r = vecs.sub((j - 1) * n, n);
    skyprod(work, k, r, maxa, neqns);
    q(j) = dot(r, work, neqns) / div(j);
  }
}

void eigprt(std::int32_t nreq, Span<const double> k, Span<const std::int32_t> maxa,
            Span<const double> vecs, Span<const double> vals, std::int32_t neqns,
            Span<double> work) {
  static const Format fmt("('check eig=',e12.4,' eigen value=',e12.4)");
  const std::int64_t n = neqns > 0 ? neqns : 0;
  for (std::int32_t j = 1; j <= nreq; ++j) {
    const Span<const double> r = vecs.sub((j - 1) * n, n);
    skyprod(work, k, r, maxa, neqns);
    fput(listing(), fmt, dot(r, work, neqns), vals(j));
  }
}

} // namespace tamos
