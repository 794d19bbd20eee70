#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "deck/loadsort.hpp"

namespace tamos {
namespace {

using Exchanges = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The ordering as a selection sort does it: position i takes the first occurrence of the smallest
// id after it when that id is smaller than its own.
Exchanges selectionSort(std::vector<std::int32_t> &ids) {
  Exchanges ex;
  const std::int64_t n = static_cast<std::int64_t>(ids.size());
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    std::int64_t j = -1;
    std::int32_t smallest = ids[static_cast<size_t>(i)];
    for (std::int64_t k = i + 1; k < n; ++k)
      if (ids[static_cast<size_t>(k)] < smallest) smallest = ids[static_cast<size_t>(j = k)];
    if (j < 0) continue;
    std::swap(ids[static_cast<size_t>(i)], ids[static_cast<size_t>(j)]);
    ex.emplace_back(i, j);
  }
  return ex;
}

Exchanges sorted(std::vector<std::int32_t> &ids) {
  Exchanges ex;
  sortBySet(Span<std::int32_t>(ids),
            [&](std::int64_t i, std::int64_t j) { ex.emplace_back(i, j); });
  return ex;
}

// Equal load set ids keep whatever order the exchanges leave them in, and the echoes and the
// model file show it: the same exchanges must be made, in the same order.
TEST(LoadSort, MakesTheExchangesOfASelectionSort) {
  std::mt19937 rng(20240519);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = std::uniform_int_distribution<int>(0, 300)(rng);
    const int sets = std::uniform_int_distribution<int>(1, 8)(rng); // many equal ids
    std::vector<std::int32_t> ids(static_cast<size_t>(n));
    for (auto &v : ids) v = std::uniform_int_distribution<int>(-2, sets)(rng);
    std::vector<std::int32_t> want = ids;
    const Exchanges wantEx = selectionSort(want);
    const Exchanges got = sorted(ids);
    ASSERT_EQ(ids, want) << "trial " << trial;
    ASSERT_EQ(got, wantEx) << "trial " << trial;
  }
}

TEST(LoadSort, SmallAndOrderedLists) {
  struct Case {
    std::vector<std::int32_t> ids, want;
    Exchanges ex;
  } cases[] = {
      {{}, {}, {}},
      {{5}, {5}, {}},
      {{1, 2, 2, 3}, {1, 2, 2, 3}, {}},
      // Cards of load sets 3, 1, 2 are stored in the order 1, 2, 3.
      {{3, 1, 2}, {1, 2, 3}, {{0, 1}, {1, 2}}},
      // The first of two equal smallest ids is taken.
      {{4, 1, 1, 2}, {1, 1, 2, 4}, {{0, 1}, {1, 2}, {2, 3}}},
  };
  for (Case &c : cases) {
    EXPECT_EQ(sorted(c.ids), c.ex);
    EXPECT_EQ(c.ids, c.want);
  }
}

} // namespace
} // namespace tamos
