// A dangling piece: a mechanism that moves only nodes that no load of the run reaches (a bar hung
// from a structure to a node that nothing else holds, swinging about its end). Rounding alone holds
// it, as it holds a mechanism that leaves loads to nothing; its shape tells them apart.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/checks/checks.hpp"

namespace tamos {

// Marks every node that some load of any case reaches. A nonzero nodal force marks its node.
// Element, strain, creep, acceleration and prestress loads mark their elements' nodes, and
// pressure and layer loads mark their shells' nodes. movesOnlyUnloaded takes a mode and says
// whether each dof that moves noticeably within its part belongs to an unmarked node.
// danglingEquation forms the mode that one equation alone carries from the factors and hands it to
// that test, so loadedNodes must have run first.
std::vector<char> loadedNodes(const Model &m) {
  const ControlParameters &cp = *m.cp;
  // Indexed by node number 1..numnp with slot 0 unused; ids out of range are ignored.
  std::vector<char> loaded(static_cast<std::size_t>(cp.numnp) + 1, 0);
  const auto node = [&](std::int32_t n) {
    if (n >= 1 && n <= cp.numnp) loaded[static_cast<std::size_t>(n)] = 1;
  };
  const auto nodes = [&](Span<const std::int32_t> of) {
    for (const std::int32_t n : of) node(n);
  };
  // Beams, quadratic beams and shells share one element numbering for anyElementNodes.
  const std::int32_t all = cp.numel + cp.numqb + cp.numels;
  const auto element = [&](std::int32_t e) {
    if (e >= 1 && e <= all) nodes(m.anyElementNodes(e));
  };
  const auto shell = [&](std::int32_t s) {
    if (s >= 1 && s <= cp.numels) nodes(m.shellNodes(s));
  };
  for (std::int32_t c = 1; c <= cp.nlcase; ++c) {
    if (const LoadSlot s = loadSlot(m, c, kSlotForce); s.count > 0)
      for (std::int64_t q = 1; q <= s.count; ++q)
        if (const auto it = s.item<NodeLoadItem>(q); it.value() != 0.0) node(it.node());
    if (const LoadSlot s = loadSlot(m, c, kSlotElement); s.count > 0)
      for (std::int64_t q = 1; q <= s.count; ++q) element(s.item<ElemLoadItem>(q).element());
    for (const std::int32_t k : {kSlotStrain, kSlotCreep}) {
      const LoadSlot s = loadSlot(m, c, k);
      for (std::int64_t q = 1; q <= s.count; ++q) element(s.item<CellLoadItem>(q).element());
    }
    if (const LoadSlot s = loadSlot(m, c, kSlotPressure); s.count > 0)
      for (std::int64_t q = 1; q <= s.count; ++q) shell(s.item<PressureItem>(q).shell());
    if (const LoadSlot s = loadSlot(m, c, kSlotLayer); s.count > 0)
      for (std::int64_t q = 1; q <= s.count; ++q) shell(s.item<LayerStressItem>(q).shell());
    if (const LoadSlot s = loadSlot(m, c, kSlotAccel); s.count > 0)
      for (std::int64_t q = 1; q <= s.count; ++q) {
        const std::int32_t e = s.item<AccelItem>(q).element();
        // An acceleration item with element 0 loads every element, marking all their nodes.
        if (e != 0) {
          element(e);
          continue;
        }
        for (std::int32_t j = 1; j <= all; ++j) element(j);
      }
    if (const LoadSlot s = loadSlot(m, c, kSlotPrestress); s.count > 0) {
      PrestressItems items(s.items, s.values, s.count);
      for (PrestressItem it; items.next(it);) element(it.e);
    }
  }
  return loaded;
}

bool movesOnlyUnloaded(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                       Span<const double> mode, const ModelParts &parts,
                       std::span<const double> sizes, std::span<const char> loaded) {
  // With no marks there is nothing to tell loaded from unloaded, so nothing is called dangling.
  if (loaded.empty()) return false;
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  const auto row = [&](std::int64_t k) { return static_cast<std::size_t>(parts.of(nodeOf(k))); };
  // Rotations are scaled by the part's size to compare with translations: a turn of 0.01 in a part
  // of size 5 counts as 0.05.
  const auto length = [&](std::int64_t k) { return dofOf(k) <= 3 ? 1.0 : sizes[row(k)]; };
  // most holds each part's largest weighted move, indexed like row.
  std::vector<double> most(static_cast<std::size_t>(parts.count) + 1, 0.0);
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = idof(k); e >= 1 && e <= neqns)
      most[row(k)] = std::max(most[row(k)], std::abs(mode(e)) * length(k));
  bool moves = false;
  for (std::int64_t k = 1; k <= nd; ++k) {
    const std::int32_t e = idof(k);
    if (e < 1 || e > neqns) continue;
    const double by = std::abs(mode(e)) * length(k);
    // A move below kDigits of its part's largest is rounding: with a largest of 2.0, a move of
    // 1e-4 falls below 2e-4 and is skipped.
    if (by == 0.0 || by < kDigits * most[row(k)]) continue;
    // A single loaded node that moves ends the test.
    if (loaded[static_cast<std::size_t>(nodeOf(k))] != 0) return false;
    moves = true;
  }
  // False also when nothing moves, as for an all-zero mode.
  return moves;
}

bool danglingEquation(const Model &m, const Analysis &an, Workers &workers, std::int32_t neqns,
                      std::int32_t e, const ModelParts &parts, std::span<const double> sizes,
                      std::span<const char> loaded, Span<double> mode) {
  // Returns before mode is touched when e is out of range.
  if (loaded.empty() || e < 1 || e > neqns) return false;
  // The mode that equation e alone carries: L^-T at e (its pivot, set to 1.0, divided out again).
  std::fill_n(mode.begin(), neqns, 0.0);
  mode(e) = an.stiff(an.maxa(e));
  // Only the back substitution runs, over the factors held in an.stiff.
  redbakAfterForward(an.stiff, mode, an.maxa, neqns, &workers);
  return movesOnlyUnloaded(m, an.idof, neqns, mode, parts, sizes, loaded);
}

} // namespace tamos
