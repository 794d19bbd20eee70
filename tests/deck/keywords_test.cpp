#include <gtest/gtest.h>

#include <set>
#include <string>

#include "deck/deck.hpp"
#include "deck/keywords.hpp"

namespace tamos {
namespace {

// Keyword cards find their rows by name: the first of equal names (the two placeholders) and
// nothing for a name not in the table, compared exactly.
Card cardOf(const std::string &text) {
  Card c;
  c.setBlank();
  text.copy(c.text, text.size());
  return c;
}

TEST(KeywordTable, KeywordCardsFindTheirRows) {
  for (const KeywordKind &k : kKeywordKinds)
    EXPECT_EQ(keywordIndex(cardOf("/" + std::string(k.name))), k.kw == kIdum2 ? kIdum1 : k.kw)
        << k.name;
  EXPECT_EQ(keywordIndex(cardOf("/nodes and more")), kNode); // columns 2-5 only
  for (const char *other : {"/elme", "/NODE", "/gaps", "/mpcs", "/ node"})
    EXPECT_EQ(keywordIndex(cardOf(other)), kNoKeyword) << other;
  EXPECT_EQ(&keywordKind(kNoKeyword), &kUnknownKeyword);
  // Row k of the table is keyword index k: the enumerators and the rows are one list.
  ASSERT_EQ(kNumKeywords, 51);
  for (int k = 1; k <= kNumKeywords; ++k) EXPECT_EQ(keywordKind(k).kw, k);
  EXPECT_EQ(kNoKeyword, 52);
  EXPECT_EQ(keywordKind(kNoKeyword).read, nullptr);
}

// Every load keyword fills a slot of its own (slot 5 has no card kind), and only the load
// keywords count load items; every keyword but the placeholders has a reader.
TEST(KeywordTable, LoadKeywordsFillSlotsOfTheirOwn) {
  std::set<int> slots;
  for (const KeywordKind &k : kKeywordKinds) {
    const bool load = k.count.kind == CountKind::loadItems || k.count.kind == CountKind::pressures;
    EXPECT_EQ(k.slot != 0, load) << k.name;
    if (load) {
      EXPECT_TRUE(slots.insert(k.slot).second) << k.name;
    }
    EXPECT_EQ(k.read == nullptr, k.kw == kIdum1 || k.kw == kIdum2) << k.name;
  }
  EXPECT_EQ(slots, (std::set<int>{1, 2, 3, 4, 6, 7, 8, 9, 10}));
}

} // namespace
} // namespace tamos
