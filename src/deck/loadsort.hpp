// The ordering of load items by load set id, shared by the load card readers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "common/span.hpp"

namespace tamos {

// Orders ids ascending by exchanges, as a selection sort does: position i takes the first
// occurrence of the smallest id after it, when that id is smaller than its own. Every exchange
// of ids i and j (0-based) is also passed to exchange(i, j), which moves the items' other data
// along. Equal ids end in the order these exchanges give them, which the echoes and the model
// file show, so that order is kept exactly.
//
// The smallest id after position i, with its first position, comes from a tree of range minima
// over the positions, updated at the position that an exchange changes: O(n log n) in all,
// where scanning the rest of the list at every step took O(n^2).
template <class Exchange> void sortBySet(Span<std::int32_t> ids, Exchange exchange) {
  const std::int64_t n = ids.size();
  if (n < 2) return;
  // A key orders by id, then by position: id * 2^32 + position.
  auto key = [&ids](std::int64_t p) { return std::int64_t{ids[p]} * (std::int64_t{1} << 32) + p; };
  constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
  std::int64_t leaves = 1;
  while (leaves < n) leaves *= 2;
  // Node k holds the smallest key below it.
  std::vector<std::int64_t> tree(static_cast<size_t>(2 * leaves), kNone);
  auto node = [&tree](std::int64_t k) -> std::int64_t & { return tree[static_cast<size_t>(k)]; };
  for (std::int64_t p = 0; p < n; ++p) node(leaves + p) = key(p);
  for (std::int64_t k = leaves - 1; k >= 1; --k) node(k) = std::min(node(2 * k), node(2 * k + 1));
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    // The smallest key of positions i + 1 .. n - 1.
    std::int64_t best = kNone;
    for (std::int64_t lo = leaves + i + 1, hi = leaves + n; lo < hi; lo /= 2, hi /= 2) {
      if (lo & 1) best = std::min(best, node(lo++));
      if (hi & 1) best = std::min(best, node(--hi));
    }
    const std::int64_t j = best & 0xFFFFFFFF;
    if (ids[j] >= ids[i]) continue;
    std::swap(ids[i], ids[j]);
    exchange(i, j);
    // Position j holds a larger id now; position i is never asked for again.
    node(leaves + j) = key(j);
    for (std::int64_t k = (leaves + j) / 2; k >= 1; k /= 2)
      node(k) = std::min(node(2 * k), node(2 * k + 1));
  }
}

} // namespace tamos
