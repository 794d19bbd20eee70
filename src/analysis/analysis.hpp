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

// ---- element vectors into equation-ordered vectors
//
// Node groups are six values per node (three forces, three moments, global components) beside the
// node's six equation numbers. msnd of a node: m > 0 slave of a rigid link with master node m,
// -j with j <= nummpc slave of constraint record j (mpctb: 36 values per record, column by
// column), 0 (or a node equality, -j beyond nummpc) independent.

// Lists the n node groups of an element (eqin, vin; n nodes in `nodes`) as (value, equation
// number) pairs: count = 6 n, or 6 (n + k) with k = code mod 10 extension groups, one for each set
// bit i - 1 of code div 10 (node i), holding node i's six equation numbers and its input values at
// the numbers above 0 (0 elsewhere). The group of a rigid-link slave becomes [[I, 0], [S, I]]
// times its values, S the skew matrix of (slave - master) from coord: the force stays and the
// moment gains (x_slave - x_master) x f; the group of a constraint slave becomes the transpose of
// its record's matrix times its values. Extension groups are never transformed. vout and eqout
// need 6 (n + k) values.
void gathdof(Span<double> vout, Span<std::int32_t> eqout, std::int32_t &count, std::int32_t code,
             Span<const std::int32_t> eqin, Span<const double> vin, Span<const std::int32_t> nodes,
             Span<const std::int32_t> msnd, Span<const double> coord, std::int32_t n,
             Span<const double> mpctb, std::int32_t nummpc);

// g(|eq_k|) += v_k for k = 1 .. count; number 0 is skipped, numbers above neqns are added too.
void asmvec(Span<double> g, Span<const std::int32_t> eq, Span<const double> v, std::int32_t count);

// Rigid-offset force matrices from p = (p, q) (six values): T = [[I, 0], [S, I]], S the skew
// matrix of d (S w = d x w), d = q - p (rigtrf) or p - q (rigtrf2); all 36 terms written.
void rigtrf(Mat<6, 6> &t, Span<const double> p);
void rigtrf2(Mat<6, 6> &t, Span<const double> p);

// Gauss-Jordan inversion in place of the n x n matrix a (column by column) with row pivoting;
// work holds n integers. info = 0, or -1 (a partly transformed) when a column has no pivot.
void matinv(std::int32_t n, Span<double> a, Span<std::int32_t> work, std::int32_t &info);

// Node transformation step of an enforced displacement: the value v (six per node) of an item is
// used as given at the item's own degree of freedom, which the case restrains, for slave nodes
// too; nothing is carried over to a master. v stays unchanged.
void nodtrf(Span<double> v, Span<const std::int32_t> msnd, Span<const double> coord,
            std::int32_t node, Span<const double> mpctb, std::int32_t nummpc);

// ---- routines that no path reaches

// For each end whose master (master1, master2) is above 0 its six values of v (12, in/out) become
// rigtrf(x_master, x_node) times them; then all twelve are added into g at |eq|, 0 skipped.
void gathdof0(Span<double> g, Span<double> v, Span<const double> coord, std::int32_t master1,
              std::int32_t node1, std::int32_t master2, std::int32_t node2,
              Span<const std::int32_t> eq);

// For each of nv equation-ordered vectors (length len each, one after another in veq): the node
// values (6 per node, numnp nodes, one vector after another in vnode) take the value at the
// absolute equation number of idof when it lies in 1 .. len, else 0; then every slave node takes,
// at each degree of freedom with a negative equation number, the component of T times its six
// values, T = the record's matrix as stored (constraint record within nummpc), the identity
// (beyond), or rigoff(x_master, x_node) (rigid-link slave).
void slvdisp0(Span<double> vnode, Span<const double> veq, Span<const double> coord,
              Span<const std::int32_t> msnd, Span<const std::int32_t> idof, std::int32_t numnp,
              std::int32_t len, std::int32_t nv, Span<const double> mpctb, std::int32_t nummpc);

// s(d) := sum over the count items (six integers each in items) of g(map(j)), j the item's d-th
// integer, counted only when 1 <= j <= bound.
void sumdof(Span<double> s, Span<const double> g, Span<const std::int32_t> items,
            Span<const std::int32_t> map, std::int32_t count, std::int32_t bound);

} // namespace tamos
