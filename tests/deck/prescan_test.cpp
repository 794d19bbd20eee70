#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck/deck.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::TempDir;

// A deck built card by card: each field is right-justified in its columns.
struct DeckText {
  std::vector<std::string> cards;
  DeckText &card(const std::string &text) {
    cards.push_back(text);
    return *this;
  }
  // Fields of width w placed from column 1 on.
  DeckText &ints(std::initializer_list<long long> values, int w = 10) {
    std::string s;
    for (long long v : values) {
      std::string f = std::to_string(v);
      s += std::string(static_cast<size_t>(w) - f.size(), ' ') + f;
    }
    return card(s);
  }
  std::string text() const {
    std::string t;
    for (const auto &c : cards) t += c + "\n";
    return t;
  }
};

// Places `value` right-justified in columns col..col+width-1 of a card.
std::string at(std::string card, int col, int width, const std::string &value) {
  if (card.size() < static_cast<size_t>(col + width - 1))
    card.resize(static_cast<size_t>(col + width - 1), ' ');
  card.replace(static_cast<size_t>(col - 1), static_cast<size_t>(width),
               std::string(static_cast<size_t>(width) - value.size(), ' ') + value);
  return card;
}

struct Scan {
  ControlParameters cp;
  std::int32_t mxcels = -1;
  CardCounter cnt;
  std::int32_t ierr = -1;
  std::string listing;
  std::string screen;
  std::vector<std::string> scratch;
};

// Runs the pre-scan over the deck with a captured listing and screen (unless the caller keeps
// the screen where it is); returns what it counted and the cards it copied to the scratch deck.
Scan prescanOf(const DeckText &deck, bool captureScreen = true) {
  TempDir dir;
  test::writeFile(dir / "deck.ind", deck.text());
  TextUnit in, scratch;
  EXPECT_TRUE(in.openRead((dir / "deck.ind").string()));
  EXPECT_TRUE(scratch.openScratch());
  listing().capture();
  if (captureScreen) screen().capture();
  Scan s;
  prescan(s.cp, s.mxcels, s.cnt, in, scratch, s.ierr);
  s.listing = listing().captured();
  listing().close();
  if (captureScreen) {
    s.screen = screen().captured();
    screen().attach(stdout);
  }
  scratch.rewind();
  Card c;
  while (scratch.getCard(c)) s.scratch.emplace_back(c.view());
  return s;
}

// A deck that passes: one node and one nodal force.
DeckText withLoad(DeckText d) {
  d.card("/forc").ints({1, 1, 0, 0, 3, 100});
  return d;
}

TEST(Prescan, NodeRangesCountTheirNodes) {
  DeckText d;
  d.card("/node").ints({1, 0, 0}).ints({1, 10, 3}).ints({1, 10, 4}).ints({5, 1, 1});
  Scan s = prescanOf(withLoad(d));
  EXPECT_EQ(s.ierr, 0);
  EXPECT_EQ(s.cp.numnp, 1 + 4 + 3 + 0); // a range running backwards adds nothing
  EXPECT_EQ(s.cnt.n[2], 4);
}

TEST(Prescan, SupportAndElementRangesTakeFromWhenToIsNotPositive) {
  DeckText d;
  d.card("/supp").card(at(at("         1111000", 21, 10, "-5"), 31, 10, "0"));
  d.card("/elem").ints({101, 103, 0, 1, 1, 2}).ints({7, -2, 0, 1, 1, 2});
  Scan s = prescanOf(withLoad(d));
  EXPECT_EQ(s.cp.numspc, 1);
  EXPECT_EQ(s.cp.numel, 4);
}

TEST(Prescan, MaterialsFetchTheirDataCardsByType) {
  struct Case {
    int type;
    int cards;
  } cases[] = {{5, 1}, {31, 2}, {-1, 0}, {0, 1}, {2, 2}, {11, 1}};
  for (const auto &c : cases) {
    DeckText d;
    d.card("/mate").ints({1, c.type});
    for (int k = 0; k < c.cards; ++k) d.card("  data card " + std::to_string(k + 1) + "    0.1");
    d.card("/node").ints({1, 0, 0});
    Scan s = prescanOf(withLoad(d));
    EXPECT_EQ(s.ierr, 0) << "type " << c.type << "\n" << s.listing;
    EXPECT_EQ(s.cp.nmtab, 1);
    EXPECT_EQ(s.cp.numnp, 1) << "type " << c.type; // the next block is seen as a block
  }
}

TEST(Prescan, PressureCardsCountPairsAndContinuations) {
  DeckText d;
  d.card("/node").ints({1, 0, 0});
  d.card("/pres").ints({1, 5, 6, 0, 0}).ints({1, 5, 0, 0, -6}).card("   cont   card");
  Scan s = prescanOf(d);
  EXPECT_EQ(s.ierr, 0) << s.listing;
  // Card 1: two items with p = 1; card 2: one item with p = 6 and one continuation card.
  EXPECT_EQ(s.cp.mxlset, 3);
  EXPECT_EQ(s.cp.mxild, 2 * 3 + 1 * 8 + 1);
  EXPECT_EQ(s.cp.mxrld, 2 * 1 + 6 + 1);
  EXPECT_EQ(s.cnt.n[39], 2);
}

TEST(Prescan, MpcHeadersFetchOneRowCardPerDigit) {
  struct Case {
    int code, rows;
  } cases[] = {{123456, 6}, {12, 2}, {1, 1}, {0, 6}, {-3, 6}};
  for (const auto &c : cases) {
    DeckText d;
    d.card("/node").ints({1, 2, 0});
    d.card("/mpc ").ints({1, 0, 0, 2, c.code});
    for (int k = 0; k < c.rows; ++k) d.ints({1, 1});
    Scan s = prescanOf(withLoad(d));
    EXPECT_EQ(s.ierr, 0) << "code " << c.code << "\n" << s.listing;
    EXPECT_EQ(s.cp.nummpc, 1);
    EXPECT_EQ(s.cp.mxlset, 1) << "code " << c.code; // the /forc block is still found
  }
}

TEST(Prescan, NonlinearSpringPointCards) {
  struct Case {
    int points, cards, rows;
  } cases[] = {{0, 1, 2}, {1, 1, 2}, {5, 3, 5}};
  for (const auto &c : cases) {
    DeckText d;
    d.card("/nspr").card(at(at("         1", 51, 10, std::to_string(c.points)), 61, 5, "1"));
    d.card("   vvec card");
    // Two points to a card, in columns 1-30 and 31-60.
    for (int k = 0; k < c.cards; ++k)
      d.card("       0.1       0.2       0.3       0.4       0.5       0.6");
    Scan s = prescanOf(withLoad(d));
    EXPECT_EQ(s.ierr, 0) << s.listing;
    EXPECT_EQ(s.cp.nsptab, c.rows);
    EXPECT_EQ(s.cp.mxlset, 1);
  }
}

TEST(Prescan, GapSecondCardFollowsAFlagOfOneOrMore) {
  for (int flag : {-1, 0, 1, 2}) {
    DeckText d;
    d.card("/gap ").card(at("         1", 61, 5, std::to_string(flag)));
    if (flag >= 1) d.card("   second card");
    d.card("/node").ints({1, 0, 0});
    Scan s = prescanOf(withLoad(d));
    EXPECT_EQ(s.ierr, 0) << "flag " << flag << "\n" << s.listing;
    EXPECT_EQ(s.cp.numnp, 1) << "flag " << flag;
  }
}

TEST(Prescan, ShellSectionsSizeTheLayerStateAndRuleTables) {
  DeckText d;
  d.card("/pshe").ints({1, 1, 0, 5, 3, 0}).card("   thickness");
  for (int k = 0; k < 5; ++k) d.card("   point");
  Scan s = prescanOf(withLoad(d));
  EXPECT_EQ(s.ierr, 0) << s.listing;
  EXPECT_EQ(s.cp.lthtab, 6);
  EXPECT_EQ(s.cp.lshsta, 120);
  EXPECT_EQ(s.cp.nthtab, 1);

  DeckText none;
  none.card("/node").ints({1, 0, 0});
  Scan n = prescanOf(withLoad(none));
  EXPECT_EQ(n.cp.lshsta, 48);
  EXPECT_EQ(n.cp.lthtab, 3);
}

TEST(Prescan, ThicknessPointCountsOutsideTheBuiltInRulesAreErrors) {
  struct Case {
    const char *kw;
    int points, rule, shape;
    bool error;
  } cases[] = {
      {"/pshe", 12, 0, 0, true},  // built-in rule row
      {"/pshe", 12, 1, 1, true},  // triangle kind
      {"/pshe", 12, 1, 0, false}, // quadrilateral with rule 1 takes any count
      {"/pshe", 12, 2, 0, false}, // quadrilateral with its own rule row
      {"/pshe", -1, 2, 0, true},  // no count below 1
      {"/pshe", 11, 0, 0, false}, {"/pshe", 0, 0, 1, false},
      {"/ptri", 12, 0, 0, true},  {"/ptri", 11, 0, 0, false},
  };
  for (const auto &c : cases) {
    DeckText d;
    d.card(c.kw).ints({1, 1, 0, c.points, c.rule, c.shape}).card("   thickness");
    Scan s = prescanOf(withLoad(d));
    EXPECT_EQ(s.ierr, c.error ? 1 : 0) << c.kw << " m=" << c.points << " rule=" << c.rule << "\n"
                                       << s.listing;
  }
  // /ptri counts enter the layer-state size like /pshe's.
  DeckText d;
  d.card("/ptri").ints({1, 1, 0, 7}).card("   thickness");
  EXPECT_EQ(prescanOf(withLoad(d)).cp.lshsta, 24 * 7);
}

TEST(Prescan, SectionBlocksAndDecksCountCells) {
  DeckText d;
  d.card("/sect").ints({1, 1, 2, 1});
  d.ints({3, 4}).ints({0, -2}); // a block of 12 cells; a block raised to 1 x 1
  d.ints({5});                  // a deck of 5 points
  Scan s = prescanOf(withLoad(d));
  EXPECT_EQ(s.ierr, 0) << s.listing;
  EXPECT_EQ(s.cp.numsec, 3);
  EXPECT_EQ(s.mxcels, 12 + 1 + 5);

  DeckText neg;
  neg.card("/sect").ints({1, 1, -1, 0});
  EXPECT_EQ(prescanOf(withLoad(neg)).ierr, 1);
  DeckText negDeck;
  negDeck.card("/sect").ints({1, 1, 0, 1}).ints({-4});
  EXPECT_EQ(prescanOf(withLoad(negDeck)).ierr, 1);
}

TEST(Prescan, CommentsBlankCardsAndContinuationCards) {
  DeckText d;
  d.card("$ a comment").card("   stray data card before any keyword");
  d.card("/prop").card(at("         1         1    5000.0", 76, 5, "1"));
  d.card("$ comments are skipped between a card and its continuation");
  d.card(""); // a blank continuation card is the V-vector card
  d.card(std::string(30, ' ') + "   dropped: blank in columns 1-30");
  Scan s = prescanOf(withLoad(d));
  EXPECT_EQ(s.ierr, 0) << s.listing;
  EXPECT_EQ(s.cp.nptab, 1);
  EXPECT_EQ(s.cnt.n[15], 1);
  // Copied: the stray card, /prop, its card, the blank continuation, /forc and its card.
  ASSERT_EQ(s.scratch.size(), 6u);
  EXPECT_EQ(s.scratch[0].substr(0, 8), "   stray");
  EXPECT_EQ(s.scratch[3], std::string(160, ' '));
}

// A misspelt keyword would drop its block without a word: the pre-scan names it, its line, the
// cards it ignores and the keyword it most likely meant, on the screen and the listing, once the
// block ends.
TEST(Prescan, BlocksThatNoReaderTakesAreNamedWithTheirLineAndCards) {
  DeckText d;
  d.card("   stray card 1").card("$ comment").card("   stray card 2"); // lines 1-3
  d.card("/node").ints({1, 0, 0});                                     // lines 4-5
  d.card("/elme").ints({1, 0, 0, 1, 1, 2}).ints({2}).card("");         // lines 6-9
  d.card("/ELEM");                                                     // line 10
  d.card("/idum").ints({7});                                           // lines 11-12: a placeholder
  d.card("/gaps").ints({1});                                           // lines 13-14
  d.card("/xyzw");                                                     // line 15: nothing near
  Scan s = prescanOf(d);
  const std::string want =
      " ** warning ** data cards before the first keyword card ignored:       2\n"
      " ** warning ** unknown keyword /elme on line       6 ignored with its data cards:       2;"
      " did you mean /elem?\n"
      " ** warning ** unknown keyword /ELEM on line      10 ignored with its data cards:       0;"
      " did you mean /elem?\n"
      " ** warning ** unknown keyword /gaps on line      13 ignored with its data cards:       1;"
      " did you mean /gap?\n"
      " ** warning ** unknown keyword /xyzw on line      15 ignored with its data cards:       0\n";
  EXPECT_EQ(s.screen, want);
  // On the listing each stands where its block ends, before the next keyword card.
  const size_t elme = s.listing.find("unknown keyword /elme");
  ASSERT_NE(elme, std::string::npos) << s.listing;
  EXPECT_LT(s.listing.find("/elme"), elme);
  EXPECT_GT(s.listing.find("/ELEM"), elme);
  EXPECT_NE(s.listing.find("unknown keyword /gaps on line      13"), std::string::npos);
  EXPECT_EQ(s.cp.numel, 0);

  // A deck of known keywords gets no such line.
  EXPECT_EQ(prescanOf(withLoad(DeckText().card("/node").ints({1, 0, 0}))).screen, "");
}

TEST(Prescan, ContinuationCardsOfModelKeywordsKeep150Columns) {
  DeckText d;
  d.card("/prop").card(at("         1", 76, 5, "1"));
  d.card("       1.0" + std::string(140, ' ') + "XXXXXXXXXX");
  Scan s = prescanOf(withLoad(d));
  ASSERT_GE(s.scratch.size(), 3u);
  EXPECT_EQ(s.scratch[2].substr(150), std::string(10, ' '));
}

TEST(Prescan, MissingContinuationCardStopsThePrescan) {
  DeckText d;
  d.card("/prop").card(at("         1", 76, 5, "1"));
  d.card("/forc").ints({1, 1, 0, 0, 3, 100});
  Scan s = prescanOf(d);
  EXPECT_EQ(s.ierr, 1);
  EXPECT_NE(s.listing.find(" ** error ** /prop: the continuation card that columns  76-80 announce"
                           " is missing: the next card is the keyword card /forc on line       3\n"
                           " ** card on line       2 of the deck text file\n"),
            std::string::npos)
      << s.listing;
  EXPECT_EQ(s.listing.find("control parameters"), std::string::npos);
}

// The continuation cards that a card's fields announce and that are not there name what
// announced them: the type of a material (an id and a type written in each other's columns, a
// type that is none), the number of load cases of /anal, the curve points of /nspr (two to a
// card: a point a card is an error of its own, and leaves the last cards to be read as springs of
// their own).
TEST(Prescan, MissingContinuationCardsNameWhatAnnouncedThem) {
  struct Case {
    const char *name;
    DeckText deck;
    std::string message;
    std::int32_t ierr = 1;
  };
  const Case cases[] = {
      {"a type that is none", DeckText().card("/mate").ints({1, 16}),
       " ** error ** /mate: card     1 of the     1 data cards of material id=1, whose type  16"
       " (columns 11-20) is not a material type (the types are -1 to 15, 19, 20, 21, 30 and 31),"
       " is missing: the next card is the keyword card /forc on line       3\n"
       " ** card on line       2 of the deck text file\n"},
      {"an id and a type written in each other's columns", DeckText().card("/mate").ints({-1, 1}),
       " ** error ** /mate: card     1 of the     2 data cards of type   1 (concrete), in columns"
       " 11-20 of the card of material id=-1, is missing: the next card is the keyword card /forc"
       " on line       3\n"},
      {"a load case that needs a card after the /anal card",
       DeckText().card("/anal").ints({0, -1, 0, 0, 4}),
       " ** error ** /anal: card     1 of the     1 cards of the load cases after the third (4 load"
       " cases in columns 41-50: three on the /anal card, seven to each card after it) is missing:"
       " the next card is the keyword card /forc on line       3\n"},
      {"curve points written one to a card, three of them",
       DeckText()
           .card("/nspr")
           .ints({1, 1, 0, 0, 0, 3})
           .card("     0.001        1.        1.")
           .card("      0.01        1.        1.")
           .card("       0.1        1.        1."),
       " ** error ** /nspr: the card on line       3 holds one curve point, in columns 1-30: the"
       " /nspr card on line       2 gives     3 points, which stand two to a card, in columns 1-30"
       " and 31-60\n ** card on line       3 of the deck text file\n"
       // The third point's card is read as a spring of its own, of 2 points.
       " ** error ** /nspr: card     1 of the     1 cards of the curve points of the /nspr card on"
       " line 5 (2 points, two to a card: columns 1-30 and 31-60) is missing: the next card is the"
       " keyword card /forc on line       6\n ** card on line       5 of the deck text file\n",
       2},
      {"curve points written one to a card, four of them",
       DeckText()
           .card("/nspr")
           .ints({1, 1, 0, 0, 0, 4})
           .card("     0.001        1.        1.")
           .card("      0.01        1.        1.")
           .card("       0.1        1.        1.")
           .card("        1.        1.        1."),
       " ** error ** /nspr: the card on line       3 holds one curve point, in columns 1-30: the"
       " /nspr card on line       2 gives     4 points, which stand two to a card, in columns 1-30"
       " and 31-60\n ** card on line       3 of the deck text file\n",
       3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DeckText d = c.deck;
    const Scan s = prescanOf(d.card("/forc").ints({1, 1, 0, 0, 3, 100}));
    EXPECT_EQ(s.ierr, c.ierr) << s.listing;
    EXPECT_NE(s.listing.find(c.message), std::string::npos) << s.listing;
  }
}

// A counted field that does not convert (letters, a sign or a point without digits) stops the run
// at once before any reader sees it, naming the line and the columns, as every field of the deck
// does: in the range fields of /node, /elem and /supp (they once gave a counted "invarid card"),
// the counts of /mate, /sect and /pshe, and the flags and counts of the other keywords.
TEST(PrescanDeathTest, CountedFieldThatDoesNotConvertStopsTheRun) {
  auto stops = [](const DeckText &d) {
    screen().attach(stderr);
    prescanOf(withLoad(d), false);
  };
  struct Case {
    const char *keyword;
    std::string card;
    const char *where;
  };
  const Case cases[] = {
      {"/node", at("         1", 11, 10, "abc") + "         1", "columns 11-20 of line 2"},
      {"/node", at("         1", 11, 10, "-"), "columns 11-20 of line 2"},
      {"/node", at("         1", 11, 10, "+."), "columns 11-20 of line 2"},
      {"/elem", at("        +.", 11, 10, "4"), "columns 1-10 of line 2"},
      {"/elem", at("         1", 21, 10, "+."), "columns 21-30 of line 2"},
      {"/supp", at("         1111111", 21, 10, "+."), "columns 21-30 of line 2"},
      {"/supp", at("         1111111", 31, 10, "."), "columns 31-40 of line 2"},
      {"/mate", at("         1", 11, 10, "-"), "columns 11-20 of line 2"},
      {"/sect", at("         1         1", 21, 10, "+."), "columns 21-30 of line 2"},
      {"/pshe", at("         1         1", 31, 10, "x"), "columns 31-40 of line 2"},
      {"/gtru", at("         1", 81, 5, "x"), "columns 81-85 of line 2"},
      {"/gtru", at("         1", 81, 5, "-"), "columns 81-85 of line 2"},
      {"/anal", at("         1        -1", 41, 10, "+"), "columns 41-50 of line 2"},
  };
  for (const Case &c : cases)
    EXPECT_EXIT(stops(DeckText().card(c.keyword).card(c.card)), testing::ExitedWithCode(2), c.where)
        << c.keyword << " " << c.card;
}

TEST(Prescan, AnalysisCardAndItsContinuations) {
  DeckText d;
  d.card("/node").ints({1, 0, 0});
  d.card("/anal").ints({0, -1, 0, 0, 11}).card("  cases 4-10").card("  case 11");
  Scan s = prescanOf(withLoad(d));
  EXPECT_EQ(s.ierr, 0) << s.listing;
  EXPECT_EQ(s.cp.nlcase, 11);
  EXPECT_EQ(s.cnt.n[40], 1);

  DeckText twice;
  twice.card("/anal").ints({0, -1, 0, 0, 1}).ints({0, -1, 0, 0, 1});
  Scan t = prescanOf(withLoad(twice));
  EXPECT_EQ(t.ierr, 1);
  EXPECT_NE(
      t.listing.find(" ** error ** /anal: the card on line       3 is not read: a deck has one"
                     " /anal card (line       2), which names all its load cases: their"
                     " number in columns 41-50 (1 there), the first three on it and seven to"
                     " each card after it\n ** card on line       3 of the deck text file\n"),
      std::string::npos)
      << t.listing;

  // A second /anal block is the same fault.
  DeckText second;
  second.card("/anal").ints({0, -1, 0, 0, 1}).card("/anal").ints({0, 0, 0, 0, 1});
  EXPECT_NE(prescanOf(withLoad(second)).listing.find("/anal: the card on line       4 is not read"),
            std::string::npos);

  DeckText negative;
  negative.card("/anal").ints({0, -1, 0, 0, -2});
  EXPECT_EQ(prescanOf(withLoad(negative)).ierr, 1);
}

TEST(Prescan, SecondBlockOfAKeywordIsAnError) {
  DeckText d;
  d.card("/node").ints({1, 0, 0}).card("/elem").ints({1, 0, 0, 1, 1, 1});
  d.card("/node").ints({2, 0, 0});
  Scan s = prescanOf(withLoad(d));
  EXPECT_EQ(s.ierr, 1);
  EXPECT_NE(s.listing.find("/node opens a second block"), std::string::npos) << s.listing;

  // Control cards, titles, placeholders and unknown keywords may repeat.
  DeckText ok;
  ok.card("/titl").card("one").card("/titl").card("two");
  ok.card("/debu").ints({1}).card("/debu").ints({2});
  ok.card("/idum").card("  x").card("/idum").card("  y");
  ok.card("/zzzz").card("  x").card("/zzzz").card("  y");
  EXPECT_EQ(prescanOf(withLoad(ok)).ierr, 0);
}

// A deck without a load item cannot be read on; the pre-scan says what else it lacks, so that an
// empty deck, or a title alone, is told that it makes no model.
TEST(Prescan, NoLoadItemIsAnError) {
  const std::string noElements = " ** error ** the model has no elements: no /elem, /cqli, /cqua"
                                 " or /ctri card made one (a keyword the reader does not know drops"
                                 " its cards)\n";
  const std::string noCase = " ** error ** no load case: the deck needs an /anal card that names"
                             " at least one load case\n";
  const std::string noLoads = " ** error ** the deck has no loads: no /forc, /endi, /ploa, /pres,"
                              " /sufl, /stra, /cree, /stre or /acce card made a load item (a card"
                              " whose range makes nothing makes none), and a load case of /anal"
                              " applies the load set that such cards fill\n";
  struct Case {
    const char *name;
    DeckText deck;
    std::string listing;
    std::int32_t ierr;
  };
  const Case cases[] = {
      {"an empty deck", DeckText(), noElements + noCase + noLoads, 3},
      {"a title alone", DeckText().card("/titl").card("title"), noElements + noCase + noLoads, 3},
      {"a model and a load case without a load",
       DeckText()
           .card("/node")
           .ints({1, 2, 1})
           .card("/elem")
           .ints({1, 0, 0, 1, 1, 2})
           .card("/anal")
           .ints({0, -1, 0, 0, 1}),
       noLoads, 1},
      {"a load card whose range makes nothing",
       DeckText()
           .card("/elem")
           .ints({1, 0, 0, 1, 1, 2})
           .card("/forc")
           .ints({1, 5, 4, 1, 3, 100})
           .card("/anal")
           .ints({0, -1, 0, 0, 1}),
       noLoads, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Scan s = prescanOf(c.deck);
    EXPECT_EQ(s.ierr, c.ierr) << s.listing;
    EXPECT_NE(s.listing.find(c.listing), std::string::npos) << s.listing;
  }
}

TEST(Prescan, SummaryLines) {
  DeckText d;
  d.card("/node").ints({1, 5, 1});
  d.card("/elem").ints({1, 4, 1, 1, 1, 2});
  d.card("/forc").ints({1, 5, 0, 0, 3, 100});
  d.card("/endi").ints({1, 1, 0, 0, 1, 0});
  Scan s = prescanOf(d);
  EXPECT_EQ(s.ierr, 0);
  const std::string expected =
      "/node" + std::string(155, ' ') + "\n" + "/elem" + std::string(155, ' ') + "\n" + "/forc" +
      std::string(155, ' ') + "\n" + "/endi" + std::string(155, ' ') + "\n" +
      " number of nordal forces      1 number of enforced displacements     1\n"
      " number of element forces     0 number of prestresses      0\n"
      " number of pressure loads      0 number of stresses(for shell)      0\n"
      "\n"
      "\n"
      " /**  control parameters  **/\n"
      " numnp =       5 numel =       4 numqb =       0 numspc =       0\n"
      " numsec =       0 nptab =       0 nmtab =       0 mxcels=       0\n"
      " numels=       0 nlcase =    0 mxild=       5 mxrld =       3\n"
      " mxlset=       2\n"
      " numndeq=     0     nummpc=     0\n";
  EXPECT_EQ(s.listing, expected);
}

TEST(Prescan, ThreeNodeBeamsWithoutMiddleNodeReserveOne) {
  DeckText d;
  d.card("/cqli").card(
      at("         1         3         1         1         1         2", 61, 10, "0"));
  Scan s = prescanOf(withLoad(d));
  EXPECT_EQ(s.cp.numqb, 3);
  EXPECT_EQ(s.cp.numnp, 3);
}

} // namespace
} // namespace tamos
