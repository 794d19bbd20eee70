// Node records of negative id turned into node pairs and supports; no path reaches it.
#include "setup/setup.hpp"

namespace tamos {

void renpair(Span<const std::int32_t> recs, std::int32_t nrec, Span<std::int32_t> pairs,
             std::int32_t &npair, Span<std::int32_t> ids, std::int32_t &nid,
             Span<std::int32_t> ispc, std::int32_t &nspc) {
  for (std::int32_t j = 1; j <= nrec; ++j) {
    const std::int32_t id = pairRec(recs, j).master(), k = pairRec(recs, j).code();
    if (id >= 0) continue;
    // The supports of node -id that stand before this record lose digit k.
    if (k >= 1 && k <= 6) {
      std::int32_t place = 1;
      for (int d = 6; d > k; --d) place *= 10;
      for (std::int32_t s = 1; s <= nspc; ++s) {
        if (supportRec(ispc, s).node() != -id) continue;
        std::int32_t &code = supportRec(ispc, s).code();
        code -= (code / place % 10) * place;
      }
    }
    ++npair;
    pairs(2 * npair - 1) = -id;
    pairs(2 * npair) = id;
    ids(++nid) = id;
    ++nspc;
    supportRec(ispc, nspc).node() = id;
    supportRec(ispc, nspc).code() = k;
  }
}

} // namespace tamos
