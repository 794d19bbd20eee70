#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "setup/setup.hpp"

namespace tamos {
namespace {

using Ints = std::vector<std::int32_t>;

TEST(Renpair, NegativeNodeRecordsBecomePairsAndSupports) {
  // Records (id, -, k): node 3 (positive: passed over), -7 (digit 2), -5 (digit 6, already 0 in
  // node 5's code) and -8 (k = 9: no digit of its code to clear). Supports before: node 7
  // 111111, node 8 110011, node 5 101010.
  const Ints recs = {3, 0, 4, -7, 0, 2, -5, 0, 6, -8, 0, 9};
  Ints pairs(8, 0), ids(4, 0), ispc(14, 0);
  const Ints before = {7, 111111, 8, 110011, 5, 101010};
  for (size_t k = 0; k < before.size(); ++k) ispc[k] = before[k];
  std::int32_t npair = 0, nid = 0, nspc = 3;
  renpair(recs, 4, pairs, npair, ids, nid, ispc, nspc);
  EXPECT_EQ(npair, 3);
  EXPECT_EQ(nid, 3);
  EXPECT_EQ(nspc, 6);
  EXPECT_EQ(pairs, (Ints{7, -7, 5, -5, 8, -8, 0, 0}));
  EXPECT_EQ(ids, (Ints{-7, -5, -8, 0}));
  EXPECT_EQ(ispc, (Ints{7, 101111, 8, 110011, 5, 101010, -7, 2, -5, 6, -8, 9, 0, 0}));
}

} // namespace
} // namespace tamos
