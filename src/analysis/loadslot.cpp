// Load-case records: the number of increments and the load slots of a case.
#include <cassert>
#include <cstdint>

#include "analysis/analysis.hpp"
#include "common/control.hpp"

namespace tamos {

std::int32_t caseIncrements(const Model &m, std::int32_t icase) {
  return m.loadCase(icase).increments();
}

LoadSlot loadSlot(const Model &m, std::int32_t icase, std::int32_t k) {
  assert(k >= 1 && k <= 10);
  const LoadCaseRecord lc = m.loadCase(icase);
  LoadSlot s;
  s.count = lc.count(k);
  if (s.count > 0) {
    s.items = Span<const std::int32_t>(m.ildat.from(lc.intsBefore(k)));
    s.values = Span<const double>(m.rldat.from(lc.realsBefore(k)));
  }
  return s;
}

std::int64_t itemRecord(const Model &m, std::int32_t slot, const std::int32_t *first) {
  // Addresses compared as numbers: `first` may lie outside the table (a slot built elsewhere).
  const auto at = reinterpret_cast<std::uintptr_t>(first);
  const auto base = reinterpret_cast<std::uintptr_t>(m.ildat.data());
  if (at < base || at >= base + sizeof(std::int32_t) * static_cast<std::uintptr_t>(m.ildat.size()))
    return 0;
  const auto p = static_cast<std::int64_t>((at - base) / sizeof(std::int32_t));
  const std::int32_t count = m.ltypdir(slot), before = m.ltypdir(m.cp->nltype + slot);
  for (std::int32_t q = before + 1; q <= before + count; ++q)
    if (m.ildpnt(q) == p) return q;
  return 0;
}

} // namespace tamos
