// The one place where an analysis meets a part of the program that is not built yet.
#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

void notBuilt(std::string_view what, std::int32_t id, std::int32_t &ierr) {
  const std::string line = fstr("(' ** error ** not built yet: ',a,' (id',i10,')')", what, id);
  listing().putLine(line);
  screen().putLine(line);
  ierr = kNotBuilt;
}

} // namespace tamos
