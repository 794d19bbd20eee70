// Load-case records: the number of increments and the load slots of a case.
#include <cassert>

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

} // namespace tamos
