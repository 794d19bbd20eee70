// Static analysis: the skyline factorization and solution.
//
// The stiffness `stiff` is a symmetric matrix stored by active columns. For equation n the
// diagonal term is at the 1-based address maxa(n); addresses maxa(n) + 1 to maxa(n+1) - 1 hold
// the column's terms above the diagonal, row n - 1 first and the top row of the column last.
// `maxa` has neqns + 1 values (maxa(1) = 1), so column n has maxa(n+1) - maxa(n) - 1 terms
// above its diagonal.
#pragma once

#include <cstdint>

#include "common/span.hpp"

namespace tamos {

// Factorizes stiff in place into L D L^T: the diagonal addresses receive the pivots d(n), the
// other addresses the multipliers of L. A pivot of magnitude 1e-20 or less is replaced by 1.0
// with a warning on the listing when autoConstraint is not 0; otherwise the message block goes
// to the screen and the listing and ierr is set to the equation number. The largest and the
// smallest pivot and the number of negative pivots are reported on the listing. A system of
// one equation (or none) is neither tested nor reported. ierr is 0 on success.
void skydcmp(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
             std::int32_t autoConstraint, std::int32_t &ierr);

// Solves with the factors of skydcmp: v holds the right-hand side (neqns values) on entry and
// the solution on return. Nothing is done when neqns < 1.
void redbak(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
            std::int32_t neqns);

// Dot product of the first n values of x and y; 0 when n < 1. No path reaches it.
double dotv(Span<const double> x, Span<const double> y, std::int32_t n);

// Sets every diagonal term of magnitude 1e-12 or less to 1.0. No path reaches it.
void diagfix(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns);

} // namespace tamos
