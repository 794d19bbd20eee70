#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/units.hpp"
#include "support/deckbuild.hpp"
#include "support/deckfixture.hpp"

namespace tamos {
namespace {

using test::card;
using test::CardText;

// The two passes over a deck, with the screen captured too.
struct Read {
  std::string listing, screen;
  double firstLoad = 0; // the value of the first load item
};

Read readDeck(const std::string &deck) {
  screen().capture();
  Read r;
  {
    test::ReadDeck d(deck);
    r.listing = d.listing;
    r.firstLoad = d.m.rldat(1);
  }
  r.screen = screen().captured();
  screen().attach(stdout);
  return r;
}

std::string ints(std::initializer_list<long long> v) {
  return card(CardText().ints(v));
}

const std::string kAnal =
    "/anal\n" + card(CardText().ints({0, -1, 0, 0, 1}).at(51, 10, 1).at(62, 9, 1));

// Text in columns that no field of its card reads is named with the card's line and the
// columns, on the screen and the listing, and the values read are those of the fields alone: a
// load written one column to the right loses its last digit.
TEST(StrayText, TextOutsideTheFieldsOfItsCardIsNamed) {
  const std::string deck =
      "/titl\n" + std::string(90, 't') + "\n" +                                          // 1-2
      "/node   the nodes of the beam\n" +                                                // 3
      card(CardText().ints({1, 3, 1}).text(110, "node note")) +                          // 4
      "/supp\n" + card(CardText().at(1, 10, 1).at(11, 7, "1111111")) +                   // 5-6
      "/elem\n" + card(CardText().ints({1, 2, 1, 1, 1, 2}).text(61, "x")) +              // 7-8
      "/mate\n" + card(CardText().ints({1, -1}).at(21, 10, "0.3").at(51, 10, "2.0e5")) + // 9-10
      "/prop\n" +                                                                        // 11
      card(CardText().ints({1, 1}).at(21, 10, "100.").text(74, "x").text(90, "note")) +  // 12
      "/forc\n" + card(CardText().ints({1, 3, 0, 0, 3}).at(52, 10, "-100.5")) +          // 13-14
      kAnal;
  const Read r = readDeck(deck);
  const std::string want =
      " ** warning ** /node card on line       4 has text that no field reads: columns 110-118"
      " (\"node note\")\n"
      " ** warning ** /supp card on line       6 has text that no field reads: column 17 (\"1\")\n"
      " ** warning ** /elem card on line       8 has text that no field reads: column 61 (\"x\")\n"
      " ** warning ** /prop card on line      12 has text that no field reads: column 74 (\"x\")"
      " and columns 90-93 (\"note\")\n"
      " ** warning ** /forc card on line      14 has text that no field reads: column 61 (\"5\")\n";
  EXPECT_EQ(r.screen, want);
  for (std::size_t at = 0, next; at < want.size(); at = next + 1) {
    next = want.find('\n', at);
    EXPECT_NE(r.listing.find(want.substr(at, next - at + 1)), std::string::npos)
        << want.substr(at, next - at);
  }
  EXPECT_EQ(r.firstLoad, -100.0);
}

// The fields that a card's own count leaves unread are not read: text in them is named, as a
// value spilt one column to the right of the last counted field is (the /pres pair beyond its
// count, an /mpc coefficient beyond its row's code, a second point on the last /nspr curve card,
// a case beyond the count on an /anal card). The cards of a material type that no law reads are
// passed over whole, a title card is text from end to end, and a keyword card's columns after the
// keyword are a note.
TEST(StrayText, FieldsThatACountLeavesUnreadAreStray) {
  const std::string deck =
      "/titl   the run's title follows\n" + std::string(150, 't') + "\n" + "/pres\n" + // 1-3
      card(CardText()                                                                  // 4
               .ints({1, 1, 0, 0, 1})
               .at(51, 10, "5.")
               .at(61, 10, 1)
               .at(71, 10, "6.")
               .at(81, 10, 2)) +
      "/mpc \n" + ints({1, 0, 0, 2, 1}) +                                             // 5-6
      card(CardText().ints({1}).at(11, 10, "1.").at(21, 10, "2.").at(61, 10, "6.")) + // 7
      "/nspr\n" +                                                                     // 8
      card(CardText()                                                                 // 9
               .ints({7, 1})
               .at(21, 10, "1.")
               .at(31, 10, "2.")
               .at(41, 10, "3.")
               .at(51, 10, 3)) +
      card(CardText() // 10
               .at(1, 10, "1.")
               .at(11, 10, "1.")
               .at(21, 10, "1.")
               .at(31, 10, "2.")
               .at(41, 10, "1.")
               .at(51, 10, "1.")) +
      card(CardText() // 11
               .at(1, 10, "3.")
               .at(11, 10, "1.")
               .at(21, 10, "1.")
               .at(31, 10, "9.")
               .at(41, 10, "9.")
               .at(51, 10, "9.")) +
      "/mate\n" + ints({5, 16}) + card(CardText().at(1, 10, "1.").text(30, "not read")) + // 12-14
      "/forc\n" + card(CardText().ints({1, 1, 0, 0, 3}).at(51, 10, "1.")) + "/anal\n" +   // 15-17
      card(CardText()                                                                     // 18
               .ints({0, -1, 0, 0, 4})
               .at(51, 10, 1)
               .at(62, 9, 1)
               .at(71, 10, 1)
               .at(82, 9, 1)
               .at(91, 10, 1)
               .at(102, 9, 1)) +
      card(CardText().at(1, 10, 1).at(12, 9, 1).at(21, 10, 1).at(32, 9, 1)); // 19
  const Read r = readDeck(deck);
  for (const char *want :
       {"/pres card on line       4 has text that no field reads: columns 79-90",
        "/mpc card on line       7 has text that no field reads: columns 29-70",
        "/nspr card on line      11 has text that no field reads: columns 39-60",
        "/anal card on line      19 has text that no field reads: columns 30-40"}) {
    EXPECT_NE(r.screen.find(want), std::string::npos) << want << "\n" << r.screen;
    EXPECT_NE(r.listing.find(want), std::string::npos) << want;
  }
  for (const char *kw : {"/titl card", "/mate card", "/forc card"})
    EXPECT_EQ(r.screen.find(kw), std::string::npos) << kw << "\n" << r.screen;
}

// A deck with notes in its spare columns is not flooded: a few cards of each keyword are named,
// over all its blocks, and the others of a block are counted at the end of the block.
TEST(StrayText, AFewCardsOfEachKeywordThenTheirCount) {
  std::string deck = "/node\n";
  for (int k = 1; k <= 5; ++k) deck += card(CardText().ints({k, 0, 0}).text(120, "note"));
  deck += "/elem\n";
  for (int k = 1; k <= 4; ++k) deck += card(CardText().ints({k, 0, 0, 1, 1, 2}).text(70, "*"));
  for (int k = 1; k <= 4; ++k) deck += "/ckpo\n" + card(CardText().ints({9, 1, 1}));
  deck += "/forc\n" + card(CardText().ints({1, 1, 0, 0, 3}).at(51, 10, "1.").text(80, "n")) + kAnal;
  const Read r = readDeck(deck);
  auto lines = [&](const std::string &kw) {
    int n = 0;
    for (std::size_t at = r.screen.find("/" + kw + " card on line"); at != std::string::npos;
         at = r.screen.find("/" + kw + " card on line", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(lines("node"), 3);
  EXPECT_EQ(lines("elem"), 3);
  EXPECT_EQ(lines("ckpo"), 3);
  EXPECT_EQ(lines("forc"), 1);
  const std::string more[] = {
      " ** warning ** ... and       2 more /node cards with text that no field reads\n",
      " ** warning ** ... and       1 more /elem card with text that no field reads\n",
      " ** warning ** ... and       1 more /ckpo card with text that no field reads\n"};
  for (const std::string &m : more) EXPECT_NE(r.screen.find(m), std::string::npos) << m;
  EXPECT_EQ(r.screen.find("more /forc"), std::string::npos);
  // On the listing a block's count stands at its end, before the next keyword's echo.
  const std::size_t nodeMore = r.listing.find(more[0]);
  ASSERT_NE(nodeMore, std::string::npos) << r.listing;
  EXPECT_LT(r.listing.find("/node card on line       4"), nodeMore);
  EXPECT_GT(r.listing.find(" /elem\n"), nodeMore);
}

} // namespace
} // namespace tamos
