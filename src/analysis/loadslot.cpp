// Load-case records: the number of increments and the load slots of a case.
#include <cassert>

#include "analysis/analysis.hpp"
#include "common/control.hpp"

namespace tamos {

std::int32_t caseIncrements(const Model &m, std::int32_t icase) {
  return m.lctab(std::int64_t{m.cp->llcase} * (icase - 1) + 1);
}

LoadSlot loadSlot(const Model &m, std::int32_t icase, std::int32_t k) {
  assert(k >= 1 && k <= 10);
  const std::int64_t w = std::int64_t{m.cp->llcase} * (icase - 1) + 3 * k - 1;
  LoadSlot s;
  s.count = m.lctab(w);
  if (s.count > 0) {
    s.items = Span<const std::int32_t>(m.ildat.from(m.lctab(w + 1)));
    s.values = Span<const double>(m.rldat.from(m.lctab(w + 2)));
  }
  return s;
}

} // namespace tamos
