// The ordering of load items by load set id, shared by the load card readers.
#pragma once

#include <cstdint>
#include <utility>

#include "common/span.hpp"

namespace tamos {

// Orders ids ascending by exchanges (a selection sort): position i takes the first occurrence
// of the smallest id after it, when that id is smaller than its own. Every exchange of ids i
// and j (0-based) is also passed to exchange(i, j), which moves the items' other data along.
template <class Exchange> void sortBySet(Span<std::int32_t> ids, Exchange exchange) {
  const std::int64_t n = ids.size();
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    std::int64_t j = -1;
    std::int32_t smallest = ids[i];
    for (std::int64_t k = i + 1; k < n; ++k) {
      if (ids[k] < smallest) {
        smallest = ids[k];
        j = k;
      }
    }
    if (j < 0) continue;
    std::swap(ids[i], ids[j]);
    exchange(i, j);
  }
}

} // namespace tamos
