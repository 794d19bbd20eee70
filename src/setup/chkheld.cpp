// Loads that land on dofs that the model holds move nothing: they go straight to the reactions,
// and the run ends normally with the answer of a model without them (wind along y on a plane
// frame whose /sets holds dof 2, a tip load written on the clamped node, a truss load along a
// direction that a support holds). Where no nodal force or acceleration of a load case along a
// dof lands on a free dof, each /forc and /acce card that gives such loads gets a warning on the
// screen and the listing naming the card, its loads' nodes and what holds each: a support card,
// the /sets digit, or in an incremental analysis an /endi card of the case. A case that loads a
// free dof along the same dof says nothing: self-weight written node by node, the supports'
// nodes included, is a right model, as is a card that covers supports among free nodes. A case
// with element loads or pressures is not judged (they load the free dofs by their shapes). The
// dofs that the analysis constrains because no element stiffens them are not held by the user:
// the checks of the solution speak of those.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/records.hpp"
#include "common/units.hpp"
#include "setup/internal.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

// What holds one dof of one node: nothing, the /sets digit, a support record or an /endi item.
struct Hold {
  enum Kind : std::int8_t { none, sets, support, enforced } kind = none;
  std::int64_t line = 0; // the holding card's deck line (support and /endi)
};

// What the supports and the /sets digits hold. The /sets digits hold their dof at every node
// whatever the node's support card gives (setdof does the same).
class FixedHolds {
public:
  FixedHolds(const Model &m, const RunBlocks &rb) : m_(m), rb_(rb) {
    support_.assign(static_cast<std::size_t>(m.cp->numnp), 0);
    for (std::int32_t k = 1; k <= m.cp->numspc; ++k) {
      const std::int32_t node = m.support(k).node();
      if (node >= 1 && node <= m.cp->numnp) support_[static_cast<std::size_t>(node - 1)] = k;
    }
  }
  // What holds dof d of node n.
  Hold at(std::int32_t n, std::int32_t d) const {
    if (rb_.isets[static_cast<std::size_t>(d - 1)] != 0) return {Hold::sets, 0};
    const std::int32_t k = support_[static_cast<std::size_t>(n - 1)];
    if (k == 0) return {};
    std::int32_t code = m_.support(k).code();
    for (int e = 6; e > d; --e) code /= 10;
    if (code % 10 == 0) return {};
    return {Hold::support, cardLine(m_.lines, CardLines::supports, k)};
  }

private:
  const Model &m_;
  const RunBlocks &rb_;
  std::vector<std::int32_t> support_; // per node: its support record, 0 none
};

// One load of a card as the message names it: its node, its dof and what holds it.
struct HeldLoad {
  std::int32_t node, dof;
  Hold hold;
};

// A card being judged: its line, load set and direction, and its loads while each lands on a
// held dof.
struct CardLoads {
  std::int64_t line = 0;
  std::int32_t lset = 0, dof = 0;
  bool free = false; // a load of the card lands on a dof that nothing holds
  std::vector<HeldLoad> loads;

  // Notes the card's load on node n, held by h (or free).
  void note(std::int32_t n, Hold h) {
    if (free) return;
    if (h.kind == Hold::none) {
      free = true;
      loads.clear();
      return;
    }
    loads.push_back({n, dof, h});
  }
};

// The cards of one kind in a load case, in the order of their first load, found by their line.
struct Cards {
  std::vector<CardLoads> list;
  std::unordered_map<std::int64_t, std::size_t> at;

  // The card on `line`, added when it is new.
  CardLoads &of(std::int64_t line, std::int32_t lset, std::int32_t dof) {
    const auto [it, added] = at.try_emplace(line, list.size());
    if (added) list.push_back(CardLoads{line, lset, dof, false, {}});
    return list[it->second];
  }
};

void warnCard(const Model &m, const CardLoads &c, const char *kw, std::int32_t lcase,
              const char *what) {
  constexpr std::size_t kNamed = 3;
  std::string places;
  for (std::size_t k = 0; k < c.loads.size() && k < kNamed; ++k) {
    const HeldLoad &l = c.loads[k];
    std::string by;
    switch (l.hold.kind) {
    case Hold::sets:
      by = fstr("('/sets (its digit',i2,')')", l.dof);
      break;
    case Hold::support:
      by = fstr("('the /supp card on line',i8)", l.hold.line);
      break;
    default:
      by = fstr("('the /endi card on line',i8,' in load case',i5)", l.hold.line, lcase);
      break;
    }
    places += fstr("(a,'node id',i8,' (held by ',a,')')", k == 0 ? "" : ", ", m.idnp(l.node), by);
  }
  if (c.loads.size() > kNamed)
    places += fstr("(' and',i8,' more')", static_cast<std::int64_t>(c.loads.size() - kNamed));
  fput(screenAndListing(),
       "(' ** warning ** /',a,' card on line',i8,' (load set',i8,'): ',a,' a dof that the',"
       "' model holds, as every load of load case',i5,' along dof',i2,' does, so the card',"
       "' moves nothing and its loads go to the reactions: ',a)",
       kw, c.line, c.lset, what, lcase, c.dof, places);
}

// Calls visit(q) for every load item q of load slot `slot` in load set lset.
template <class Visit> void eachItem(const Model &m, int slot, std::int32_t lset, Visit visit) {
  const ControlParameters &cp = *m.cp;
  if (slot > cp.nltype) return;
  const std::int32_t count = m.ltypdir(slot), before = m.ltypdir(cp.nltype + slot);
  for (std::int32_t q = before + 1; q <= before + count; ++q)
    if (m.lsetno(q) == lset) visit(q);
}

// One load case: what holds each dof in it, and its /forc and /acce cards.
class LoadCase {
public:
  LoadCase(const Model &m, const FixedHolds &fixed, std::int32_t c, bool incremental)
      : m_(m), fixed_(fixed), case_(c), lset_(m.lcset(c)) {
    // The incremental analysis holds the dofs of the case's enforced displacements too.
    if (incremental)
      eachItem(m_, kSlotEnforced, lset_, [&](std::int32_t q) {
        const auto it = loadItem<NodeLoadItem>(m_.ildat, m_.rldat, m_.ildpnt(q), m_.rldpnt(q), 1);
        if (valid(it.node(), it.dof()))
          enforced_.emplace(at(it.node(), it.dof()), cardLine(m_.lines, CardLines::items, q));
      });
  }

  // Whether the case has element loads or pressures, which load the free dofs by their shapes.
  bool shaped() const {
    bool any = false;
    for (const int slot : {kSlotElement, kSlotPressure})
      eachItem(m_, slot, lset_, [&](std::int32_t) { any = true; });
    return any;
  }

  // Nodal forces: a card of value 0 loads nothing.
  void forces() {
    eachItem(m_, kSlotForce, lset_, [&](std::int32_t q) {
      const auto it = loadItem<NodeLoadItem>(m_.ildat, m_.rldat, m_.ildpnt(q), m_.rldpnt(q), 1);
      const std::int32_t n = it.node(), d = it.dof();
      if (it.value() != 0.0 && valid(n, d))
        forces_.of(cardLine(m_.lines, CardLines::items, q), lset_, d).note(n, hold(n, d));
    });
  }

  // Accelerations: the mass of each element that weighs goes to its nodes along the direction.
  // `seen` marks the nodes met by the card being read.
  void accelerations(std::vector<bool> &seen) {
    const ControlParameters &cp = *m_.cp;
    const std::int32_t all = cp.numel + cp.numqb + cp.numels;
    std::int64_t card = -1; // the line whose nodes `seen` marks
    eachItem(m_, kSlotAccel, lset_, [&](std::int32_t q) {
      const auto it = loadItem<AccelItem>(m_.ildat, m_.rldat, m_.ildpnt(q), m_.rldpnt(q), 1);
      const std::int32_t e = it.element(), d = it.dof();
      if (d < 1 || d > 6) return;
      const std::int64_t line = cardLine(m_.lines, CardLines::items, q);
      CardLoads &loads = accels_.of(line, lset_, d);
      if (line != card) {
        seen.assign(static_cast<std::size_t>(cp.numnp), false);
        card = line;
      }
      const auto load = [&](std::int32_t k) {
        if (!setupdetail::weighs(m_, k)) return;
        for (const std::int32_t n : m_.anyElementNodes(k)) {
          if (!valid(n, d) || seen[static_cast<std::size_t>(n - 1)]) continue;
          seen[static_cast<std::size_t>(n - 1)] = true;
          loads.note(n, hold(n, d));
        }
      };
      if (e == 0)
        for (std::int32_t k = 1; k <= all && !loads.free; ++k) load(k);
      else if (e >= 1 && e <= all && !loads.free)
        load(e);
    });
  }

  // Warns of each card whose loads lie along a dof along which no load of the case lands on a
  // free dof; `warned` holds the cards named already.
  void warn(std::unordered_set<std::int64_t> &warned) const {
    bool moves[7] = {};
    for (const Cards *cards : {&forces_, &accels_})
      for (const CardLoads &l : cards->list) moves[l.dof] = moves[l.dof] || l.free;
    const auto judge = [&](const Cards &cards, const char *kw, const char *what) {
      for (const CardLoads &l : cards.list)
        if (!moves[l.dof] && !l.loads.empty() && l.line > 0 && warned.insert(l.line).second)
          warnCard(m_, l, kw, case_, what);
    };
    judge(forces_, "forc", "each of its loads lands on");
    judge(accels_, "acce", "each node of the elements it loads takes its share along");
  }

private:
  static std::int64_t at(std::int32_t n, std::int32_t d) {
    return 6 * static_cast<std::int64_t>(n - 1) + d - 1;
  }
  bool valid(std::int32_t n, std::int32_t d) const {
    return n >= 1 && n <= m_.cp->numnp && d >= 1 && d <= 6;
  }
  Hold hold(std::int32_t n, std::int32_t d) const {
    const auto e = enforced_.find(at(n, d));
    return e != enforced_.end() ? Hold{Hold::enforced, e->second} : fixed_.at(n, d);
  }

  const Model &m_;
  const FixedHolds &fixed_;
  std::int32_t case_, lset_;
  std::unordered_map<std::int64_t, std::int64_t> enforced_; // dof (at) -> /endi line
  Cards forces_, accels_;
};

} // namespace

void chkheld(const Model &m, const RunBlocks &rb, const AnalysisControls &ac) {
  const ControlParameters &cp = *m.cp;
  if (cp.numnp < 1) return;
  if (m.ltypdir(kSlotForce) <= 0 && (kSlotAccel > cp.nltype || m.ltypdir(kSlotAccel) <= 0)) return;
  const FixedHolds fixed(m, rb);
  std::unordered_set<std::int64_t> warned; // each card is named once, at the first case it fits
  std::vector<bool> seen;
  for (std::int32_t c = 1; c <= cp.nlcase; ++c) {
    LoadCase lc(m, fixed, c, ac.kanal != -1);
    if (lc.shaped()) continue;
    lc.forces();
    lc.accelerations(seen);
    lc.warn(warned);
  }
}

} // namespace tamos
