// Shell layer stresses: initial stresses added straight into the committed layer stresses.
#include "analysis/analysis.hpp"

namespace tamos {

void lsload(Span<double> sgsh, std::int32_t lshsta, std::int32_t nincr, const LoadSlot &items) {
  const std::int64_t np = lshsta / 24;
  for (std::int64_t k = 1; k <= items.count; ++k) {
    const auto it = items.item<LayerStressItem>(k);
    const std::int32_t s = it.shell(), c = it.component();
    // Components and points index the shell's own row: others would reach its neighbours.
    if (c < 1 || c > 6) continue;
    for (int j = 1; j <= 4; ++j) {
      const std::int32_t t = it.point(j);
      if (t < 1 || t > 4) continue;
      const double v = it.stress(j) / nincr;
      const std::int64_t at = std::int64_t{s - 1} * lshsta + 6 * (t - 1) + c;
      for (std::int64_t p = 1; p <= np; ++p) sgsh(at + 24 * (p - 1)) += v;
    }
  }
}

} // namespace tamos
