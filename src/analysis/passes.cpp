// The stiffness and force passes over the element families: two-node elements, three-node beams
// and shells.
#include <algorithm>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/elemloop.hpp"
#include "shell/shell.hpp"

namespace tamos {

namespace {

void printDiagonal(const Analysis &an, std::int32_t neqns, std::int32_t iter) {
  lput(listing(), "**stiffness matrix(diagonal terms)* iter=", iter);
  // A negative equation count lists nothing.
  const std::int64_t n = neqns > 0 ? neqns : 0;
  fput(listing(), "('maxai',/,(t5,12i6))", an.maxa.sub(0, n));
  static const Format pairs("(4(i6,'=>',1p,e12.5))");
  // Four equation and diagonal pairs go on each line; the diagonal of equation q is read at
  // stiff(maxa(q)).
  for (std::int64_t i = 1; i <= n; i += 4) {
    FmtArg items[8];
    int k = 0;
    for (std::int64_t q = i; q <= n && q < i + 4; ++q) {
      items[k++] = fmtArg(static_cast<std::int64_t>(q));
      items[k++] = fmtArg(an.stiff(an.maxa(q)));
    }
    fwriteArgs(listing(), pairs, std::span<const FmtArg>(items, static_cast<std::size_t>(k)));
  }
}

} // namespace

std::int32_t sstiff(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                    const Pass &pass) {
  const ControlParameters &cp = *m.cp;
  if (pass.trace.at(1)) lput(listing(), " ** into sstiff **");
  ElementFault fault;
  // All three families report into one ElementFault, and its code is what the pass returns.
  if (cp.numel > 0) fault.note(sstifbm(m, an, take, neqns, pass));
  if (cp.numqb > 0) {
    // The loop's error word is not reported here: the force pass that follows meets the same
    // cells and ends the analysis with its code.
    std::int32_t err = 0;
    sstifqb(m, an, neqns, pass, fault, err);
  }
  if (cp.numels > 0) stifsh(m, an, shellRules(), neqns, pass, fault);
  if (!pass.magnitudesOf.empty()) return fault.code(); // no skyline formed
  // Clears the columns from *pass.cleared + 1 to neqns and then moves the counter to neqns, so the
  // next call starts after the columns already handled.
  if (pass.cleared != nullptr) {
    clearColumns(an.stiff, an.maxa, *pass.cleared + 1, neqns, pass.workers);
    *pass.cleared = neqns;
  }
  if (pass.trace.at(1)) printDiagonal(an, neqns, pass.iteration);
  return fault.code();
}

// Runs the stiffness pass in magnitude mode on a copy of pass. The cleared pointer is dropped and
// u and into are set, so sstiff returns before the skyline steps. Six values per node of into are
// zeroed first.
std::int32_t stiffnessMagnitudes(const Model &m, Analysis &an, TakeHistory &take,
                                 std::int32_t neqns, Span<const double> u, Span<double> into,
                                 Pass pass) {
  std::fill_n(into.begin(), 6 * static_cast<std::int64_t>(m.cp->numnp), 0.0);
  pass.cleared = nullptr;
  pass.magnitudes = into;
  pass.magnitudesOf = u;
  return sstiff(m, an, take, neqns, pass);
}

void sforce(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns, const Pass &pass,
            std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  if (pass.trace.at(1)) lput(listing(), " ** into sforce **");
  // ierr is tested after each family, so a fault in one family skips the families after it.
  if (cp.numel > 0) sintfor(m, an, take, pass, ierr);
  if (ierr != 0) return;
  if (cp.numqb > 0) iforqb(m, an, pass, ierr);
  if (ierr != 0) return;
  if (cp.numels > 0) {
    ElementFault fault;
    iforsh(m, an, shellRules(), neqns, pass, fault);
    if (fault.any()) ierr = fault.code();
  }
}

void eqfor(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns, const Pass &pass,
           std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  // No error test between the families: every family with elements runs.
  if (cp.numel > 0) intfor(m, an, take, pass, ierr);
  if (cp.numqb > 0) iforqb0(m, an, pass, ierr);
  if (cp.numels > 0) {
    ElementFault fault;
    iforsh(m, an, shellRules(), neqns, pass, fault);
    // A shell fault replaces whatever code the earlier families left in ierr.
    if (fault.any()) ierr = fault.code();
  }
  if (pass.trace.at(1)) {
    lput(listing(), " internal force(eqfor )**");
    static const Format fmt("(i7,'=',1p,6e12.4)");
    // Prints six equations per line: line k covers 6k - 5 to min(6k, neqns). For example, neqns =
    // 14 gives 1-6, 7-12 and 13-14. With neqns = 0 one empty line prints, because the length is
    // clamped at 0.
    for (std::int32_t k = 1; k <= (neqns - 1) / 6 + 1; ++k) {
      const std::int64_t first = 6 * std::int64_t{k} - 5;
      const std::int64_t last = std::min<std::int64_t>(6 * std::int64_t{k}, neqns);
      fput(listing(), fmt, first,
           an.fint.sub(first - 1, std::max<std::int64_t>(last - first + 1, 0)));
    }
  }
}

} // namespace tamos
