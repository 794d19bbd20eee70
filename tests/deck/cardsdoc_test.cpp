// The card reference (docs/cards.md) against the program: a section for every keyword of the
// keyword table, and the frame it builds from scratch is the portal example, card for card.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "deck/keywords.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;

std::string doc() {
  return test::readFile(fs::path(TAMOS_DOCS) / "cards.md");
}

TEST(CardReference, EveryKeywordOfTheTableHasItsSection) {
  const std::vector<std::string> lines = test::splitLines(doc());
  ASSERT_FALSE(lines.empty());
  for (const KeywordKind &k : kKeywordKinds) {
    std::string kw(k.name);
    while (!kw.empty() && kw.back() == ' ') kw.pop_back(); // "gap " and "mpc "
    bool found = false;
    for (const std::string &l : lines) found = found || l == "### /" + kw;
    EXPECT_TRUE(found) << "no section \"### /" << kw << "\" in docs/cards.md";
  }
}

TEST(CardReference, FrameFromScratchIsThePortalExample) {
  const std::string d = doc();
  const auto at = d.find("## A frame from scratch");
  ASSERT_NE(at, std::string::npos);
  const auto open = d.find("```\n", at);
  ASSERT_NE(open, std::string::npos);
  const auto close = d.find("```", open + 4);
  ASSERT_NE(close, std::string::npos);
  const std::vector<std::string> inDoc = test::splitLines(d.substr(open + 4, close - open - 4));
  // The example's cards without its comment cards (the key line stays).
  std::vector<std::string> example;
  for (const std::string &l :
       test::splitLines(test::readFile(fs::path(TAMOS_EXAMPLES) / "portal.dat")))
    if (l.empty() || l[0] != '$' || l.rfind("$ 0", 0) == 0) example.push_back(l);
  EXPECT_EQ(inDoc, example);
}

} // namespace
} // namespace tamos
