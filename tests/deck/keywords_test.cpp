#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

// A keyword card that is not in the table names the keywords it most likely meant: one equal to
// it but for case, else every keyword one edit away; never a placeholder, nothing when none is
// near.
TEST(KeywordTable, NearKeywordsOfAnUnknownOne) {
  using Names = std::vector<std::string_view>;
  const struct {
    const char *word;
    Names near;
  } cases[] = {
      {"ELEM", {"elem"}}, // case alone
      {"NoDe", {"node"}},
      {"GAP ", {"gap"}},  // a keyword of three letters and a blank
      {"elme", {"elem"}}, // two neighbours swapped
      {"fors", {"forc"}}, // a letter changed
      {"gaps", {"gap"}},  // a letter added
      {"mpcs", {"mpc"}},
      {"elm ", {"elem"}},         // a letter dropped
      {" ele", {"elem"}},         // blanks at the ends left out
      {"Elme", {"elem"}},         // case and an edit
      {"secs", {"sect", "sets"}}, // every one at one edit, in table order
      {"pri ", {"ptri", "dpri", "fpri", "spri", "rpri"}},
      {"idun", {}}, // a placeholder is never meant
      {"xyzw", {}}, // two edits or more: nothing
      {"leme", {}},
      {"    ", {}},
  };
  for (const auto &c : cases) EXPECT_EQ(nearKeywords(c.word), c.near) << "[" << c.word << "]";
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
