// Equation numbering (setdof, ifpre), element equation lists and column heights (leqnset,
// colht), diagonal addresses (diagadr), and two helpers that no path reaches (colhtbm, dofpair).
#include "setup/eqnum.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/records.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

// Ties dof k of the slave to the master for every digit k of the code, read from the right, at
// most six of them, until the remaining value is below 1. A digit 0 or above 6 names no dof.
void tieDigits(Span<std::int32_t> idof, std::int32_t master, std::int32_t slave,
               std::int32_t code) {
  for (int n = 0; n < 6 && code >= 1; ++n, code /= 10) {
    const int k = code % 10;
    if (k >= 1 && k <= 6) nodeDofs(idof, slave)(k) = -master;
  }
}

// Makes every tie name the node that owns the dof. A master whose own dof is tied to a third
// node hands the tie on to that node; following the chain ends at a node whose code is not
// negative. A chain that closes on itself has no owner: its lowest node is set free and the
// others tie to it. Ties that already name an owner (the usual case) are left as they are.
void resolveTieChains(Span<std::int32_t> idof, std::int32_t numnp) {
  for (std::int64_t i = 1; i <= numnp; ++i) {
    for (int k = 1; k <= 6; ++k) {
      std::int32_t &code = nodeDofs(idof, i)(k);
      if (code >= 0 || nodeDofs(idof, -static_cast<std::int64_t>(code))(k) >= 0) continue;
      auto next = [&](std::int64_t n) { return -static_cast<std::int64_t>(nodeDofs(idof, n)(k)); };
      // Walk the chain; a node met again (checked against marks set at doubling distances)
      // lies on a ring.
      std::int64_t r = next(i), mark = i, power = 1, len = 1;
      bool ring = false;
      while (nodeDofs(idof, r)(k) < 0) {
        if (r == mark) {
          ring = true;
          break;
        }
        if (len == power) {
          mark = r;
          power *= 2;
          len = 0;
        }
        r = next(r);
        ++len;
      }
      if (ring) {
        std::int64_t low = r;
        for (std::int64_t j = next(r); j != r; j = next(j)) low = std::min(low, j);
        nodeDofs(idof, low)(k) = 0;
        if (low == i) continue;
        for (r = next(i); nodeDofs(idof, r)(k) < 0;) r = next(r);
      }
      code = -static_cast<std::int32_t>(r);
    }
  }
}

} // namespace

void setdof(Span<std::int32_t> idof, std::int32_t numnp, std::int32_t numspc, std::int32_t nummpc,
            std::int32_t numndeq, Span<const std::int32_t> isets, Span<const std::int32_t> ispc,
            Span<const std::int32_t> mpcnd, Span<const std::int32_t> ndeqtb,
            Span<const std::int32_t> msnd) {
  // Supports: one digit per dof, dof 6 rightmost; every dof of the node is written.
  for (std::int64_t j = 1; j <= numspc; ++j) {
    const std::int32_t node = supportRec(ispc, j).node();
    std::int32_t code = supportRec(ispc, j).code();
    for (int k = 6; k >= 1; --k, code /= 10) nodeDofs(idof, node)(k) = code % 10 != 0 ? 1 : 0;
  }
  // Rigid-link slaves: all six dofs tied to the master.
  for (std::int64_t i = 1; i <= numnp; ++i) {
    const std::int32_t m = msnd(i);
    if (m > 0)
      for (int k = 1; k <= 6; ++k) nodeDofs(idof, i)(k) = -m;
  }
  // MPC slaves, then node-equality slaves: the dofs their digit codes name.
  for (std::int64_t j = 1; j <= nummpc; ++j)
    tieDigits(idof, pairRec(mpcnd, j).master(), pairRec(mpcnd, j).slave(),
              pairRec(mpcnd, j).code());
  for (std::int64_t j = 1; j <= numndeq; ++j)
    tieDigits(idof, pairRec(ndeqtb, j).master(), pairRec(ndeqtb, j).slave(),
              pairRec(ndeqtb, j).code());
  // Global switches restrain their dof at every node, slaves included.
  for (int k = 1; k <= 6; ++k) {
    if (isets(k) == 0) continue;
    for (std::int64_t i = 1; i <= numnp; ++i) nodeDofs(idof, i)(k) = 1;
  }
}

void ifpre(std::int32_t &neqns, Span<std::int32_t> idof, std::int32_t numnp,
           Span<const std::int32_t> idnp, Trace tr) {
  const std::int64_t nw = 6 * static_cast<std::int64_t>(numnp);
  resolveTieChains(idof, numnp);
  // Free dofs first, in node and dof order; restrained ones are marked 0 for the second pass.
  std::int32_t n = 0;
  for (std::int64_t w = 1; w <= nw; ++w) {
    std::int32_t &e = idof(w);
    if (e == 0)
      e = ++n;
    else if (e > 0)
      e = 0;
  }
  neqns = n;
  for (std::int64_t w = 1; w <= nw; ++w)
    if (idof(w) == 0) idof(w) = ++n;
  fput(listing(), "(' neqns=',i10)", neqns);
  // Ties take the master's number of the same dof, whatever its kind.
  for (std::int64_t i = 1; i <= numnp; ++i)
    for (int k = 1; k <= 6; ++k) {
      std::int32_t &e = nodeDofs(idof, i)(k);
      if (e < 0) e = -nodeDofs(idof, -static_cast<std::int64_t>(e))(k);
    }
  if (tr.at(1)) {
    fput(listing(), "(/,5x,a)", "nid (   ) no. of unknowns (ifpre)");
    for (std::int64_t i = 1; i <= numnp; ++i)
      fput(listing(), "(i10,'(',i8,')',2x,6i8)", idnp(i), i, nodeDofs(idof, i));
  }
}

void colht(Span<std::int32_t> mht, Span<const std::int32_t> eqs, std::int32_t neqns) {
  std::int32_t low = 2100000000;
  for (const std::int32_t e : eqs) low = std::min(low, std::abs(e));
  for (const std::int32_t e : eqs) {
    const std::int32_t a = std::abs(e);
    if (a >= 1 && a <= neqns) mht(a) = std::max(mht(a), a - low);
  }
}

void leqnset(Span<std::int32_t> mht, Span<std::int32_t> leqns, Span<std::int32_t> leqqb,
             std::int32_t neqns, std::int32_t numel, std::int32_t numqb, std::int32_t numels,
             Span<const std::int32_t> idof, Span<const std::int32_t> lnods,
             Span<const std::int32_t> lnodqb, Span<const std::int32_t> lnods4,
             Span<const std::int32_t> elementIds, Trace tr) {
  // The equation numbers of an element's nodes, node after node, into `out`.
  auto gather = [&](Span<const std::int32_t> nodes, Span<std::int32_t> out) {
    for (std::int64_t j = 0; j < nodes.size(); ++j) {
      const Span<const std::int32_t> dofs = nodeDofs(idof, nodes[j]);
      for (int k = 1; k <= 6; ++k) out[6 * j + k - 1] = dofs(k);
    }
  };
  for (std::int64_t e = 1; e <= numel; ++e)
    gather(rowOf<RowWords::kElemNodes>(lnods, e), rowOf<RowWords::kElemEqs>(leqns, e));
  for (std::int64_t q = 1; q <= numqb; ++q)
    gather(rowOf<RowWords::kQbNodes>(lnodqb, q), rowOf<RowWords::kQbEqs>(leqqb, q));

  const bool debug = tr.at(1);
  if (debug) {
    fput(listing(), "(/,5x,a)", "connectivity array (leqns)");
    fput(listing(), "(10x,a)", " elid      dof no.");
    for (std::int64_t e = 1; e <= numel; ++e)
      fput(listing(), "(i8,1x,i8,6i8,/,18x,6i8)", e, elementIds(e),
           rowOf<RowWords::kElemEqs>(leqns, e));
    fput(listing(), "(/,5x,a)", "connectivity array (leqqb)");
    fput(listing(), "(10x,a)", " elid      dof no.");
    for (std::int64_t q = 1; q <= numqb; ++q)
      fput(listing(), "(i8,1x,i8,6i8,/,18x,6i8,/,18x,6i8)", q, elementIds(numel + q),
           rowOf<RowWords::kQbEqs>(leqqb, q));
  }

  for (std::int64_t i = 1; i <= neqns; ++i) mht(i) = 0;
  for (std::int64_t e = 1; e <= numel; ++e) colht(mht, rowOf<RowWords::kElemEqs>(leqns, e), neqns);
  for (std::int64_t q = 1; q <= numqb; ++q) colht(mht, rowOf<RowWords::kQbEqs>(leqqb, q), neqns);

  if (debug) {
    fput(listing(), "(/,5x,a)", "connectivity array (leqns4)");
    fput(listing(), "(6x,a)", " elid      dof no.");
  }
  std::int32_t leqns4[24];
  for (std::int64_t s = 1; s <= numels; ++s) {
    gather(rowOf<RowWords::kShellNodes>(lnods4, s), Span<std::int32_t>(leqns4));
    colht(mht, Span<const std::int32_t>(leqns4), neqns);
    if (debug)
      fput(listing(), "(i8,1x,i8,2x,6i8,3(/,19x,6i8))", s, elementIds(numel + numqb + s),
           Span<const std::int32_t>(leqns4));
  }
}

void diagadr(Span<std::int32_t> maxa, Span<const std::int32_t> mht, std::int32_t neqns,
             std::int64_t &nwktl) {
  constexpr std::int64_t kMaxAddress = std::numeric_limits<std::int32_t>::max();
  for (std::int64_t i = 1; i <= neqns + 1; ++i) maxa(i) = 0;
  maxa(1) = 1;
  std::int64_t next = 1;
  if (neqns >= 1) {
    next = 2;
    maxa(2) = 2;
    for (std::int64_t i = 2; i <= neqns; ++i) {
      next += static_cast<std::int64_t>(mht(i)) + 1;
      maxa(i + 1) = static_cast<std::int32_t>(std::min(next, kMaxAddress));
    }
  }
  nwktl = next - maxa(1);
  fput(listing(), "(/,5x,a,i10)", "no. of eqations(neqns)=", neqns);
  fput(listing(), "(/,5x,a)", "address of global matrix diagonal elements(implicit)");
  fput(listing(), "(8i10)", maxa.sub(0, static_cast<std::int64_t>(neqns) + 1));
}

void colhtbm(Span<std::int32_t> mht, Span<const std::int32_t> pairs, std::int32_t count,
             Span<const std::int32_t> idof, std::int32_t neqns) {
  std::int32_t eqs[12];
  for (std::int64_t j = 1; j <= count; ++j) {
    for (int end = 0; end < 2; ++end) {
      const std::int32_t node = end == 0 ? pairRec(pairs, j).master() : pairRec(pairs, j).slave();
      for (int k = 1; k <= 6; ++k) eqs[6 * end + k - 1] = nodeDofs(idof, node)(k);
    }
    colht(mht, Span<const std::int32_t>(eqs), neqns);
  }
}

void dofpair(Span<std::int32_t> flags, Span<const std::int32_t> records, std::int32_t count) {
  for (std::int64_t j = 1; j <= count; ++j) {
    const std::int32_t a = pairRec(records, j).master(), b = pairRec(records, j).slave(),
                       k = pairRec(records, j).code();
    for (int d = 1; d <= 6; ++d) nodeDofs(flags, b)(d) = 1;
    if (k < 1 || k > 6) continue;
    nodeDofs(flags, a)(k) = 0;
    nodeDofs(flags, b)(k) = 0;
  }
}

} // namespace tamos
