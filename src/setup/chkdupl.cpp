// Two elements of one family on the same nodes with the same property: most likely a card copied
// with new ids (an /elem card pasted again halved a cantilever's tip deflection, without a word).
// Members side by side may be meant, so this is a warning on the screen and the listing, naming
// both elements and both cards; the run goes on. Rigid links are passed over: a second one ties
// nothing more.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/cardmsgs.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

// An element as the comparison sees it: its family (1 two-node, 2 three-node, 3 shell), its
// property and its end or corner nodes in ascending order (a member is the same whichever way
// round its nodes are given), packed two numbers to a word so that the sort compares three words;
// `mid` the middle node of a three-node beam, `record` its place in the card-line tables.
struct Member {
  std::array<std::uint64_t, 3> key{};
  std::int32_t mid = 0;
  std::int64_t record = 0;
  std::int32_t id = 0;
  std::int32_t family() const { return static_cast<std::int32_t>(key[0] >> 32); }
  std::int32_t property() const { return static_cast<std::int32_t>(key[0] & 0xffffffffU); }
};

std::uint64_t pair(std::int32_t high, std::int32_t low) {
  return (std::uint64_t{static_cast<std::uint32_t>(high)} << 32) | static_cast<std::uint32_t>(low);
}

Member member(std::int32_t family, std::int32_t property, std::array<std::int32_t, 4> nodes,
              std::int32_t mid, std::int64_t record, std::int32_t id) {
  std::sort(nodes.begin(), nodes.end());
  return {{pair(family, property), pair(nodes[0], nodes[1]), pair(nodes[2], nodes[3])},
          mid,
          record,
          id};
}

// Three-node beams on the same end nodes are one member when their middle nodes stand at one
// place (those the program puts halfway are nodes of their own).
bool sameMiddle(const Model &m, const Member &a, const Member &b) {
  if (a.mid == b.mid) return true;
  const Span<const double> xa = m.xyz(a.mid), xb = m.xyz(b.mid);
  return xa(1) == xb(1) && xa(2) == xb(2) && xa(3) == xb(3);
}

} // namespace

void chkdupl(const Model &m) {
  const ControlParameters &cp = *m.cp;
  std::vector<Member> members;
  members.reserve(static_cast<std::size_t>(cp.numel) + cp.numqb + cp.numels);
  for (std::int32_t k = 1; k <= cp.numel; ++k) {
    const std::int32_t p = m.elementRef(k).property();
    if (kindOf(m.prop(p).type()).form == Formulation::rigidLink) continue;
    const Span<const std::int32_t> n = m.elementNodes(k);
    members.push_back(member(1, p, {0, 0, n(1), n(2)}, 0, k, m.idel(k)));
  }
  for (std::int32_t b = 1; b <= cp.numqb; ++b) {
    const Span<const std::int32_t> n = m.qbeamNodes(b);
    members.push_back(member(2, m.qbeamRef(b).property(), {0, 0, n(1), n(2)}, n(3),
                             m.idel.size() + b, m.idqb(b)));
  }
  for (std::int32_t s = 1; s <= cp.numels; ++s) {
    const Span<const std::int32_t> n = m.shellNodes(s);
    members.push_back(member(3, m.shellRef(s).property(), {n(1), n(2), n(3), n(4)}, 0,
                             m.idel.size() + m.idqb.size() + s, m.idsh(s)));
  }
  // Equal keys keep the order of the tables: the earlier element is the one repeated.
  std::sort(members.begin(), members.end(), [](const Member &a, const Member &b) {
    return a.key != b.key ? a.key < b.key : a.record < b.record;
  });

  CardMessages msgs(screenAndListing());
  for (std::size_t first = 0, k = 1; k < members.size(); ++k) {
    if (members[k].key != members[first].key) {
      first = k;
      continue;
    }
    // The earliest element of the group that it repeats.
    std::size_t j = first;
    while (j < k && members[j].family() == 2 && !sameMiddle(m, members[j], members[k])) ++j;
    if (j == k) continue;
    const Member &a = members[j], &b = members[k];
    const std::int64_t line = cardLine(m.lines, CardLines::elements, b.record);
    msgs.say(line, "same nodes and property as another element", [&](LineSink &out) {
      fput(out,
           "(' ** warning ** element id=',i8,' has the nodes and the property (id=',i8,') of',"
           "' element id=',i8,' (card on line',i8,'): the two act side by side, as stiff as',"
           "' both; if a card was copied, delete it')",
           b.id, m.idpro(a.property()), a.id, cardLine(m.lines, CardLines::elements, a.record));
    });
  }
}

} // namespace tamos
