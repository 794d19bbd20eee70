// Equation numbering (setdof, ifpre), element equation lists and column heights (leqnset,
// colht), diagonal addresses (diagadr), and two helpers that no path reaches (colhtbm, dofpair).
#include "setup/eqnum.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

// Word of dof k (1..6) of node n (1-based) in a table of six words per node.
inline std::int64_t dofWord(std::int64_t n, int k) {
  return 6 * (n - 1) + k;
}

// Ties dof k of the slave to the master for every digit k of the code, read from the right, at
// most six of them, until the remaining value is below 1. A digit 0 or above 6 names no dof.
void tieDigits(Span<std::int32_t> idof, std::int32_t master, std::int32_t slave,
               std::int32_t code) {
  for (int n = 0; n < 6 && code >= 1; ++n, code /= 10) {
    const int k = code % 10;
    if (k >= 1 && k <= 6) idof(dofWord(slave, k)) = -master;
  }
}

// Makes every tie name the node that owns the dof. A master whose own dof is tied to a third
// node hands the tie on to that node; following the chain ends at a node whose code is not
// negative. A chain that closes on itself has no owner: its lowest node is set free and the
// others tie to it. Ties that already name an owner (the usual case) are left as they are.
void resolveTieChains(Span<std::int32_t> idof, std::int32_t numnp) {
  for (std::int64_t i = 1; i <= numnp; ++i) {
    for (int k = 1; k <= 6; ++k) {
      std::int32_t &code = idof(dofWord(i, k));
      if (code >= 0 || idof(dofWord(-static_cast<std::int64_t>(code), k)) >= 0) continue;
      auto next = [&](std::int64_t n) { return -static_cast<std::int64_t>(idof(dofWord(n, k))); };
      // Walk the chain; a node met again (checked against marks set at doubling distances)
      // lies on a ring.
      std::int64_t r = next(i), mark = i, power = 1, len = 1;
      bool ring = false;
      while (idof(dofWord(r, k)) < 0) {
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
        idof(dofWord(low, k)) = 0;
        if (low == i) continue;
        for (r = next(i); idof(dofWord(r, k)) < 0;) r = next(r);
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
    const std::int32_t node = ispc(2 * j - 1);
    std::int32_t code = ispc(2 * j);
    for (int k = 6; k >= 1; --k, code /= 10) idof(dofWord(node, k)) = code % 10 != 0 ? 1 : 0;
  }
  // Rigid-link slaves: all six dofs tied to the master.
  for (std::int64_t i = 1; i <= numnp; ++i) {
    const std::int32_t m = msnd(i);
    if (m > 0)
      for (int k = 1; k <= 6; ++k) idof(dofWord(i, k)) = -m;
  }
  // MPC slaves, then node-equality slaves: the dofs their digit codes name.
  for (std::int64_t j = 1; j <= nummpc; ++j)
    tieDigits(idof, mpcnd(3 * j - 2), mpcnd(3 * j - 1), mpcnd(3 * j));
  for (std::int64_t j = 1; j <= numndeq; ++j)
    tieDigits(idof, ndeqtb(3 * j - 2), ndeqtb(3 * j - 1), ndeqtb(3 * j));
  // Global switches restrain their dof at every node, slaves included.
  for (int k = 1; k <= 6; ++k) {
    if (isets(k) == 0) continue;
    for (std::int64_t i = 1; i <= numnp; ++i) idof(dofWord(i, k)) = 1;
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
      std::int32_t &e = idof(dofWord(i, k));
      if (e < 0) e = -idof(dofWord(-static_cast<std::int64_t>(e), k));
    }
  if (tr.at(1)) {
    fput(listing(), "(/,5x,a)", "nid (   ) no. of unknowns (ifpre)");
    for (std::int64_t i = 1; i <= numnp; ++i)
      fput(listing(), "(i10,'(',i8,')',2x,6i8)", idnp(i), i, idof.sub(dofWord(i, 1) - 1, 6));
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
  // The equation numbers of `nodes` nodes, node after node, into `out`.
  auto gather = [&](Span<const std::int32_t> nodeList, std::int64_t first, int nodes,
                    Span<std::int32_t> out) {
    for (int j = 0; j < nodes; ++j) {
      const std::int32_t node = nodeList[first + j];
      for (int k = 1; k <= 6; ++k) out[6 * j + k - 1] = idof(dofWord(node, k));
    }
  };
  for (std::int64_t e = 0; e < numel; ++e) gather(lnods, 2 * e, 2, leqns.sub(12 * e, 12));
  for (std::int64_t q = 0; q < numqb; ++q) gather(lnodqb, 3 * q, 3, leqqb.sub(18 * q, 18));

  const bool debug = tr.at(1);
  if (debug) {
    fput(listing(), "(/,5x,a)", "connectivity array (leqns)");
    fput(listing(), "(10x,a)", " elid      dof no.");
    for (std::int64_t e = 1; e <= numel; ++e)
      fput(listing(), "(i8,1x,i8,6i8,/,18x,6i8)", e, elementIds(e), leqns.sub(12 * (e - 1), 12));
    fput(listing(), "(/,5x,a)", "connectivity array (leqqb)");
    fput(listing(), "(10x,a)", " elid      dof no.");
    for (std::int64_t q = 1; q <= numqb; ++q)
      fput(listing(), "(i8,1x,i8,6i8,/,18x,6i8,/,18x,6i8)", q, elementIds(numel + q),
           leqqb.sub(18 * (q - 1), 18));
  }

  for (std::int64_t i = 1; i <= neqns; ++i) mht(i) = 0;
  for (std::int64_t e = 0; e < numel; ++e) colht(mht, leqns.sub(12 * e, 12), neqns);
  for (std::int64_t q = 0; q < numqb; ++q) colht(mht, leqqb.sub(18 * q, 18), neqns);

  if (debug) {
    fput(listing(), "(/,5x,a)", "connectivity array (leqns4)");
    fput(listing(), "(6x,a)", " elid      dof no.");
  }
  std::int32_t leqns4[24];
  for (std::int64_t s = 1; s <= numels; ++s) {
    gather(lnods4, 4 * (s - 1), 4, Span<std::int32_t>(leqns4));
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
      const std::int32_t node = pairs(3 * (j - 1) + end + 1);
      for (int k = 1; k <= 6; ++k) eqs[6 * end + k - 1] = idof(dofWord(node, k));
    }
    colht(mht, Span<const std::int32_t>(eqs), neqns);
  }
}

void dofpair(Span<std::int32_t> flags, Span<const std::int32_t> records, std::int32_t count) {
  for (std::int64_t j = 1; j <= count; ++j) {
    const std::int32_t a = records(3 * j - 2), b = records(3 * j - 1), k = records(3 * j);
    for (int d = 1; d <= 6; ++d) flags(dofWord(b, d)) = 1;
    if (k < 1 || k > 6) continue;
    flags(dofWord(a, k)) = 0;
    flags(dofWord(b, k)) = 0;
  }
}

} // namespace tamos
