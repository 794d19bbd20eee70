/*
 * Copies per-entity rows of m doubles from an old numbering to a new one. With equal counts the
 * rows copy straight across; otherwise each new id takes the row of its first matching old id, or
 * zeros when no old id matches.
 */
#include "analysis/ckpt.hpp"

namespace tamos {

void mapids(Span<double> dest, Span<const double> src, Span<const std::int32_t> newIds,
            Span<const std::int32_t> oldIds, std::int32_t newCount, std::int32_t oldCount,
            std::int32_t m) {
  const std::int64_t w = m;
  if (newCount == oldCount) {
    for (std::int64_t k = 0; k < w * newCount; ++k) dest[k] = src[k];
    return;
  }
  for (std::int64_t i = 0; i < newCount; ++i) {
    std::int64_t from = -1;
    for (std::int64_t j = 0; j < oldCount; ++j) {
      if (oldIds[j] == newIds[i]) {
        from = j;
        break;
      }
    }
    for (std::int64_t v = 0; v < w; ++v) dest[w * i + v] = from < 0 ? 0.0 : src[w * from + v];
  }
}

} // namespace tamos
