// Per-case dof flags of the incremental analysis and the stiffness extension words.
#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "setup/eqnum.hpp"

namespace tamos {

// Every dof starts restrained (1), and each member then clears (0) the dofs its nodes need, so a
// node that no member touches keeps all six restrained. Clearing never sets a 1, so the largest
// need wins: a node on an element whose kind has 3 dofs and also on a shell ends with all six
// free.
void dofflag(Span<std::int32_t> idof, const Model &m) {
  const std::int64_t numnp = m.cp->numnp, numel = m.cp->numel, numqb = m.cp->numqb,
                     numels = m.cp->numels;
  // Six words per node, so k runs over 6 numnp entries.
  for (std::int64_t k = 1; k <= 6 * numnp; ++k) idof(k) = 1;
  // Clears dofs 1 to `last` of node n; clearing a node twice changes nothing, so shared nodes need
  // no check.
  auto freeNode = [&](std::int64_t n, int last) {
    const Span<std::int32_t> dofs = nodeDofs(idof, n);
    for (int d = 1; d <= last; ++d) dofs(d) = 0;
  };
  for (std::int64_t e = 1; e <= numel; ++e) {
    const std::int64_t p = m.elementRef(e).property();
    // Only the first `dofs` of the kind are freed here; higher dofs of the node stay restrained
    // unless another member frees them.
    const int last = kindOf(m.prop(p).type()).dofs;
    for (const std::int32_t n : m.elementNodes(e)) freeNode(n, last);
  }
  for (std::int64_t q = 1; q <= numqb; ++q)
    for (const std::int32_t n : m.qbeamNodes(q)) freeNode(n, 6);
  for (std::int64_t s = 1; s <= numels; ++s)
    for (const std::int32_t n : m.shellNodes(s)) freeNode(n, 6);
  for (std::int64_t r = 1; r <= m.cp->numndeq; ++r) {
    freeNode(m.ndeqPair(r).master(), 6);
    freeNode(m.ndeqPair(r).slave(), 6);
  }
  // The master of a rigid link or an MPC carries the dofs of its slaves, which are tied to its
  // own: restrained, it would hold every slave where it stands (a rigid floor whose master is a
  // node of no element would neither move nor take its loads). Its dofs that nothing stiffens
  // meet a zero pivot instead, as in the linear analysis.
  for (std::int64_t n = 1; n <= numnp; ++n)
    if (m.msnd(n) > 0) freeNode(m.msnd(n), 6);
  // MPC masters get all six freed for the same reason as rigid-link masters.
  for (std::int64_t r = 1; r <= m.cp->nummpc; ++r) freeNode(m.mpcPair(r).master(), 6);
}

// Restrains the node dof named by each item of the enforced slot, overriding a clearing by
// dofflag, so it has to run after dofflag.
void edfix(Span<std::int32_t> idof, const LoadSlot &enforced) {
  for (std::int64_t k = 1; k <= enforced.count; ++k) {
    const auto it = enforced.item<NodeLoadItem>(k);
    nodeDofs(idof, it.node())(it.dof()) = 1;
  }
}

// Counts the nodes that are MPC slaves (msnd negative and within nummpc) and hold at least one
// equation number among their six words, and sets bit k-1 of a mask for node k. It returns count +
// 10 mask. Example: nodes 1 and 3 of three qualify, so c = 2, mask = 1 + 4 = 5 and the result is
// 52; gathdof splits it back with % 10 and / 10.
std::int32_t jsinfel(Span<const std::int32_t> msnd, Span<const std::int32_t> eqs,
                     Span<const std::int32_t> nodes, std::int32_t nnode, std::int32_t nummpc) {
  // 0 is the code for no extra blocks.
  if (nnode < 1) return 0;
  std::int32_t c = 0, mask = 0, bit = 1;
  for (std::int32_t k = 1; k <= nnode; ++k) {
    const std::int32_t ms = msnd(nodes(k));
    if (ms < 0 && -ms <= nummpc) {
      bool own = false;
      for (int d = 1; d <= 6; ++d) own = own || eqs(6 * (k - 1) + d) >= 1;
      if (own) {
        ++c;
        mask += bit;
      }
    }
    // The bit doubles for every node, qualifying or not, so bit k-1 always stands for node k.
    bit *= 2;
  }
  return c + 10 * mask;
}

// Fills one flag per member: two-node elements at e, three-node beams at numel + q, and shells at
// numel + numqb + s.
void jsinfset(Span<std::int32_t> jsinf, const Model &m, Span<const std::int32_t> leqns,
              Span<const std::int32_t> leqqb, Span<const std::int32_t> idof, Trace tr) {
  const std::int64_t numel = m.cp->numel, numqb = m.cp->numqb, numels = m.cp->numels;
  const std::int32_t nummpc = m.cp->nummpc;
  for (std::int64_t e = 1; e <= numel; ++e)
    jsinf(e) = jsinfel(m.msnd, rowOf<RowWords::kElemEqs>(leqns, e), m.elementNodes(e), 2, nummpc);
  for (std::int64_t q = 1; q <= numqb; ++q)
    jsinf(numel + q) =
        jsinfel(m.msnd, rowOf<RowWords::kQbEqs>(leqqb, q), m.qbeamNodes(q), 3, nummpc);
  std::int32_t work[24];
  for (std::int64_t s = 1; s <= numels; ++s) {
    const Span<const std::int32_t> nodes = m.shellNodes(s);
    // Shells have no row in the equation tables, so their 24 words are built from idof, node by
    // node.
    for (int a = 1; a <= 4; ++a)
      for (int d = 1; d <= 6; ++d) work[6 * (a - 1) + d - 1] = nodeDofs(idof, nodes(a))(d);
    jsinf(numel + numqb + s) = jsinfel(m.msnd, Span<const std::int32_t>(work), nodes, 4, nummpc);
  }
  if (tr.at(1)) {
    fput(listing(), "(a)", " stiffness extension flag(jsinf)");
    fput(listing(), "(10i8)", jsinf.sub(0, numel + numqb + numels));
  }
}

// For each member with MPC-slave nodes, this appends the cross numbers that mpcCross gives to the
// member's own equation numbers and raises the column heights over that longer list. With no MPCs
// it does nothing.
void mpcHeights(Span<std::int32_t> mht, const Model &m, Span<const std::int32_t> leqns,
                Span<const std::int32_t> leqqb, Span<const std::int32_t> idof, std::int32_t neqns) {
  const std::int32_t nummpc = m.cp->nummpc;
  if (nummpc < 1) return;
  const MpcMasters masters{m.mpcnd, idof};
  // The element's numbers and, after them, the master's numbers of its slaves' other columns.
  std::int32_t list[24 + 4 * 6];
  auto raise = [&](Span<const std::int32_t> eqs, Span<const std::int32_t> nodes) {
    std::int64_t n = eqs.size();
    for (std::int64_t i = 0; i < n; ++i) list[i] = eqs[i];
    for (const std::int32_t node : nodes) {
      const std::int32_t t = m.msnd(node);
      std::int32_t cross[6];
      // Nodes that are not MPC slaves, and slaves for which mpcCross returns false, add nothing.
      if (t >= 0 || -t > nummpc || !mpcCross(cross, masters, m.mpctb, -t)) continue;
      for (const std::int32_t e : cross)
        if (e != 0) list[n++] = e;
    }
    // A member whose nodes added no cross numbers leaves mht unchanged here.
    if (n > eqs.size()) colht(mht, Span<const std::int32_t>(list, n), neqns);
  };
  for (std::int64_t e = 1; e <= m.cp->numel; ++e)
    raise(rowOf<RowWords::kElemEqs>(leqns, e), m.elementNodes(e));
  for (std::int64_t q = 1; q <= m.cp->numqb; ++q)
    raise(rowOf<RowWords::kQbEqs>(leqqb, q), m.qbeamNodes(q));
  std::int32_t work[24];
  for (std::int64_t s = 1; s <= m.cp->numels; ++s) {
    const Span<const std::int32_t> nodes = m.shellNodes(s);
    for (int a = 1; a <= 4; ++a)
      for (int d = 1; d <= 6; ++d) work[6 * (a - 1) + d - 1] = nodeDofs(idof, nodes(a))(d);
    // Shell numbers again come from idof, as in jsinfset.
    raise(Span<const std::int32_t>(work), nodes);
  }
}

} // namespace tamos
