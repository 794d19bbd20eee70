// The connected parts of a model: what joins nodes into one body and what does not.
#include <gtest/gtest.h>

#include "analysis/anlkit.hpp"
#include "analysis/checks/checks.hpp"

namespace tamos {
namespace {

// Twelve nodes: a two-node element 1-2, a three-node beam 3-4-5, a triangle (stored as a
// four-node shell whose fourth corner repeats its third) 6-7-8, a rigid-link slave 9 of node 2,
// a node equality 10-11 and an MPC 11-3; node 12 is held by nothing.
TEST(ModelParts, JoinsElementsOfEveryFamilyAndTiesButNotSupports) {
  LayoutCounts c;
  c.numnp = 12;
  c.numel = 1;
  c.numqb = 1;
  c.numels = 1;
  c.numndeq = 1;
  c.nummpc = 1;
  c.nlcase = 1;
  test::AnlModel t(c);
  t.m.elementNodes(1)(1) = 1;
  t.m.elementNodes(1)(2) = 2;
  for (int k = 1; k <= 3; ++k) t.m.qbeamNodes(1)(k) = 2 + k;
  const int corners[4] = {6, 7, 8, 8};
  for (int k = 1; k <= 4; ++k) t.m.shellNodes(1)(k) = corners[k - 1];
  t.m.msnd(9) = 2;
  t.m.ndeqPair(1).master() = 10;
  t.m.ndeqPair(1).slave() = 11;
  t.m.mpcPair(1).master() = 3;
  t.m.mpcPair(1).slave() = 11;

  const ModelParts p = modelParts(t.m);
  EXPECT_EQ(p.count, 3);
  // Part 1: the element and the rigid link's slave; part 2: the beam, the equality and the MPC;
  // part 3: the triangle; node 12 none.
  const std::int32_t expected[13] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 1, 2, 2, 0};
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(p.of(n), expected[n]) << "node " << n;
}

} // namespace
} // namespace tamos
