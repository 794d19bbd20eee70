// Thickness rules of the four-node shell: the points through the thickness of a shell section,
// their weights and the layer material of each.
#include <cmath>

#include "shell/quad/quad.hpp"

namespace tamos {

ThicknessRule thkrule(Span<const std::int32_t> iprow, const IntegrationTables &tabs) {
  ThicknessRule r;
  r.row = iprow(2);
  r.sel = iprow(4);
  r.n = r.sel == 0 ? tabs.counts[r.row - 1] : r.row;
  // The spacing is formed in single precision; the positions follow it bit for bit.
  r.h = r.n >= 2 ? static_cast<double>(2.0f / static_cast<float>(r.n - 1)) : 2.0;
  return r;
}

ThicknessPoint thkpt(const ThicknessRule &r, int k, const IntegrationTables &tabs,
                     Span<const double> thtab, std::int32_t lthtab) {
  if (r.sel == 0)
    return {tabs.pos[11 * (r.row - 1) + k - 1], tabs.wgt[11 * (r.row - 1) + k - 1], 0};
  if (r.sel > 0) {
    const double w = k == 1 || k == r.n ? r.h / 2 : r.h;
    return {(k - 1) * r.h - 1.0, w, 0};
  }
  // Section j = -sel: rows of positions, weights and material numbers (held as reals).
  const std::int64_t base = 3 * std::int64_t{lthtab} * (-r.sel - 1);
  const double d = thtab(base + 2 * std::int64_t{lthtab} + k);
  // The material number rounded half away from zero; 0 or less keeps the run's material.
  const auto id = static_cast<std::int32_t>(d >= 0 ? d + 0.5 : d - 0.5);
  return {thtab(base + k), thtab(base + lthtab + k), id > 0 ? id : 0};
}

} // namespace tamos
