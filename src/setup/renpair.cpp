// Node records of negative id turned into node pairs and supports; no path reaches it.
#include "setup/setup.hpp"

namespace tamos {

void renpair(Span<const std::int32_t> recs, std::int32_t nrec, Span<std::int32_t> pairs,
             std::int32_t &npair, Span<std::int32_t> ids, std::int32_t &nid,
             Span<std::int32_t> ispc, std::int32_t &nspc) {
  for (std::int32_t j = 1; j <= nrec; ++j) {
    const std::int32_t id = recs(3 * j - 2), k = recs(3 * j);
    if (id >= 0) continue;
    // The supports of node -id that stand before this record lose digit k.
    if (k >= 1 && k <= 6) {
      std::int32_t place = 1;
      for (int d = 6; d > k; --d) place *= 10;
      for (std::int32_t s = 1; s <= nspc; ++s) {
        if (ispc(2 * s - 1) != -id) continue;
        std::int32_t &code = ispc(2 * s);
        code -= (code / place % 10) * place;
      }
    }
    ++npair;
    pairs(2 * npair - 1) = -id;
    pairs(2 * npair) = id;
    ids(++nid) = id;
    ++nspc;
    ispc(2 * nspc - 1) = id;
    ispc(2 * nspc) = k;
  }
}

} // namespace tamos
