#include <gtest/gtest.h>

#include "anlkit.hpp"

namespace tamos {
namespace {

// Slot k of case c: words 3k - 1 to 3k + 1 of the case's record; the offsets count from 0.
TEST(LoadSlots, CountAndFirstItems) {
  LayoutCounts c;
  c.numnp = 1;
  c.nlcase = 2;
  c.mxild = 10;
  c.mxrld = 5;
  test::AnlModel t(c);
  for (int k = 1; k <= 10; ++k) t.m.ildat(k) = 100 + k;
  for (int k = 1; k <= 5; ++k) t.m.rldat(k) = 0.5 * k;
  const std::int64_t rec2 = 31;
  t.m.lctab(rec2 + 1) = 4;         // case 2: 4 increments
  t.m.lctab(rec2 + 2 * 3 - 1) = 2; // slot 2: 2 items from ildat(7), rldat(4)
  t.m.lctab(rec2 + 2 * 3) = 6;
  t.m.lctab(rec2 + 2 * 3 + 1) = 3;
  EXPECT_EQ(caseIncrements(t.m, 2), 4);
  const LoadSlot s = loadSlot(t.m, 2, kSlotEnforced);
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(s.items(1), 107);
  EXPECT_EQ(s.items(4), 110);
  EXPECT_EQ(s.values(1), 2.0);
  EXPECT_EQ(loadSlot(t.m, 2, kSlotForce).count, 0);
  EXPECT_EQ(loadSlot(t.m, 1, kSlotEnforced).count, 0);
}

} // namespace
} // namespace tamos
