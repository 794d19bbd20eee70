/*
 * Drives the deck's load-card readers one block at a time and checks what each stores, counts and
 * lists. Line builds fixed-column cards, readLoads writes them to a scratch file ending in a
 * "/anal" keyword card, and it points a Model and DeckState at the vectors of a Loads before
 * calling the reader. Loads keeps the item tables: item k's integer words run from ildpnt[k-1] up
 * to ildpnt[k], and its real words run the same way through rldpnt. After the call, readLoads
 * captures the listing and reads the next card, so each test sees the tables, the error count and
 * whether the reader stopped exactly at its own cards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "deck/deck.hpp"
#include "deck/reader.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::TempDir;
using ::testing::ContainsRegex;
using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::Pointwise;

// A card built field by field, each value right-justified in its width.
struct Line {
  // The card text so far; each call appends one field, so fields land in call order from column 1.
  std::string s;
  Line &f(int w, const std::string &v) {
    // Left-pads the value so it ends on the field's last column; f(10, "2.") appends eight blanks
    // and then "2.". Callers keep each value within its width.
    s += std::string(static_cast<size_t>(w) - v.size(), ' ') + v;
    return *this;
  }
  // Integer fields use std::to_string, so f(5, 1) gives four blanks and "1" with no decimal point.
  Line &f(int w, long long v) { return f(w, std::to_string(v)); }
  // Writes each value in a 10-column field; i({lset, from, to, step, direction}) fills columns
  // 1-50, the layout every reader's first card uses in these tests.
  Line &i(std::initializer_list<long long> values) {
    for (long long v : values) f(10, v);
    return *this;
  }
  // A field of w blank columns, used to skip columns, as before the /sufl flag in columns 71-75.
  Line &x(int w) { return f(w, ""); }
  // Lets a Line go straight into a std::vector<std::string> of cards.
  operator std::string() const { return s; }
};

using LoadReader = std::int32_t (*)(CardStream &, DeckState &, std::int32_t);

// Capacity of the item tables (kItems items) and of the word arrays (kWords words each).
constexpr int kItems = 24, kWords = 200;

// The load-item tables and load data after one reader call.
struct Loads {
  // The pointer tables hold kItems + 1 entries because entry k marks where item k ends; entry 0 is
  // the start of item 1 and stays 0.
  std::vector<std::int32_t> lsetno = std::vector<std::int32_t>(kItems + 1),
                            ildpnt = std::vector<std::int32_t>(kItems + 1),
                            rldpnt = std::vector<std::int32_t>(kItems + 1),
                            ildat = std::vector<std::int32_t>(kWords);
  // Real words of all items, indexed through rldpnt the way ildat is indexed through ildpnt.
  std::vector<double> rldat = std::vector<double>(kWords);
  // The error count; readLoads passes it into DeckState, and the tests read it back after the
  // call.
  std::int32_t ierr = 0;
  // The reader's return value, which the tests compare with the number of items stored; -1 until a
  // reader has run.
  std::int32_t count = -1;
  bool tookItsCards = false; // the card after the reader's cards is the next keyword card
  // The listing the reader wrote, one entry per line, with empty entries for blank lines.
  std::vector<std::string> lst;

  // Load set id and words of load item k (from 1).
  std::int32_t lset(int k) const { return lsetno[static_cast<size_t>(k - 1)]; }
  // Copies ildat from ildpnt[k-1] up to ildpnt[k]; with ildpnt {0, 2, 4}, iw(2) is ildat[2] and
  // ildat[3].
  std::vector<std::int32_t> iw(int k) const {
    const auto b = static_cast<size_t>(ildpnt[static_cast<size_t>(k - 1)]);
    const auto e = static_cast<size_t>(ildpnt[static_cast<size_t>(k)]);
    return {ildat.begin() + static_cast<long>(b), ildat.begin() + static_cast<long>(e)};
  }
  // Same slicing for the real words through rldpnt.
  std::vector<double> rw(int k) const {
    const auto b = static_cast<size_t>(rldpnt[static_cast<size_t>(k - 1)]);
    const auto e = static_cast<size_t>(rldpnt[static_cast<size_t>(k)]);
    return {rldat.begin() + static_cast<long>(b), rldat.begin() + static_cast<long>(e)};
  }
  // Load set ids of items first to last, both included, in table order.
  std::vector<std::int32_t> sets(int first, int last) const {
    std::vector<std::int32_t> v;
    for (int k = first; k <= last; ++k) v.push_back(lset(k));
    return v;
  }
};

// Runs one load reader on the data cards of a block, taking `ncard` cards as the pre-scan
// counted them. `before` items (set 9, two integer words -1 and one real word -1 each) are
// stored ahead of the block.
Loads readLoads(LoadReader rd, const std::vector<std::string> &cards, std::int32_t ncard,
                int before = 0) {
  // All tables start zeroed from the vector constructors, so untouched pointer entries read 0.
  Loads l;
  // Each preloaded item ends at integer word 2k and real word k; with before = 2 this gives ildpnt
  // {0, 2, 4} and rldpnt {0, 1, 2}.
  for (int k = 1; k <= before; ++k) {
    l.lsetno[static_cast<size_t>(k - 1)] = 9;
    l.ildpnt[static_cast<size_t>(k)] = 2 * k;
    l.rldpnt[static_cast<size_t>(k)] = k;
  }
  // Fills the preloaded words with -1 so a test can check that the reader left them alone.
  for (int w = 0; w < 2 * before; ++w) l.ildat[static_cast<size_t>(w)] = -1;
  for (int w = 0; w < before; ++w) l.rldat[static_cast<size_t>(w)] = -1.0;

  // The scratch file lives in a temporary directory owned by this call.
  TempDir dir;
  std::string text;
  // Each card becomes one text line, and the keyword card after them is what tookItsCards looks
  // for.
  for (const auto &c : cards) text += c + "\n";
  text += "/anal\n";
  test::writeFile(dir / "scratch", text);
  // A file that does not open fails the test but the reader still runs.
  TextUnit unit;
  EXPECT_TRUE(unit.openRead((dir / "scratch").string()));
  // The reader pulls its cards through this stream, so any card it leaves unread is the one tested
  // below.
  CardStream in(unit);
  // The spans view the Loads vectors, so everything the reader stores lands in l and nothing is
  // copied back.
  Model m{};
  m.lsetno = Span<std::int32_t>(l.lsetno);
  m.ildpnt = Span<std::int32_t>(l.ildpnt);
  m.rldpnt = Span<std::int32_t>(l.rldpnt);
  m.ildat = Span<std::int32_t>(l.ildat);
  m.rldat = Span<double>(l.rldat);
  // Deck-level parameters and blocks the reader needs; the Model also points at the same
  // ControlParameters.
  ControlParameters cpDeck;
  RunBlocks rbDeck;
  m.cp = &cpDeck;
  DeckState s{m, ReadCounters{}, l.ierr, cpDeck, rbDeck};
  // Tells the reader how many items are already stored, so its block starts after them.
  s.c.items = before;
  // Listing output goes to a capture buffer only for the reader call, and is closed before the
  // next test.
  listing().capture();
  l.count = rd(in, s, ncard);
  l.lst = test::splitLines(listing().captured());
  listing().close();
  // True only if a card follows and it is a keyword card, which means the reader took exactly its
  // data and continuation cards.
  Card next;
  l.tookItsCards = in.get(next) && isKeywordCard(next);
  // The item count is left for the caller to advance; the reader reports its items only through
  // its return value.
  EXPECT_EQ(s.c.items, before) << "the deck reader advances the item position, not the reader";
  return l;
}

// A string of n spaces, for building expected listing lines.
std::string blanks(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// The load value in columns 51-60 has four implied decimals when written without a point: "1500"
// reads 1500 / 10^4 = 0.15 and "15" reads 0.0015, while "1500." and "-2.5" read as written. Blank
// and "0" give 0 with no warning.
TEST(LoadCards, ForcValueFieldHasFourImpliedDecimals) {
  struct Case {
    const char *field;
    double value;
    bool warned; // a value that the implied decimals scale gets a warning naming its line
  };
  for (const Case &c :
       {Case{"1500", 0.15, true}, Case{"1500.", 1500.0, false}, Case{"15", 0.0015, true},
        Case{"-2.5", -2.5, false}, Case{"", 0.0, false}, Case{"0", 0.0, false}}) {
    SCOPED_TRACE(c.field);
    // Load set 1, element 7 alone (to and step 0), direction 3, then the value field.
    const Loads l = readLoads(rdforc, {Line().i({1, 7, 0, 0, 3}).f(10, c.field)}, 1);
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.lset(1), 1);
    // Integer words are the element id and the direction; the only real word is the value.
    EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{7, 3}));
    ASSERT_EQ(l.rw(1).size(), 1u);
    EXPECT_DOUBLE_EQ(l.rw(1)[0], c.value);
    EXPECT_EQ(l.ierr, 0);
    // A warning is a listing line, not an error: ierr stays 0 either way.
    EXPECT_EQ(l.lst.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_THAT(l.lst[0], testing::StartsWith(" ** warning ** line       1, columns 51-60 (load"
                                                " value): " +
                                                std::string(c.field) + " has no decimal point"));
    }
  }
}

// A range stands for one item per id; the block follows the items already stored, and a
// range that counts nothing generates nothing.
TEST(LoadCards, RangesAppendAfterTheStoredItems) {
  // Two items are preloaded. The first card covers ids 1, 4, 7 and 10 (step 3), the second runs
  // from 10 down to 5 and yields nothing, and the third is id 20 alone, so 4 + 0 + 1 = 5 items
  // come from 3 cards.
  const Loads l = readLoads(rdforc,
                            {Line().i({4, 1, 10, 3, 2}).f(10, "2."),
                             Line().i({4, 10, 5, 0, 1}).f(10, "9."), // to below from
                             Line().i({4, 20, 0, 0, 6}).f(10, "1.")},
                            3, 2);
  ASSERT_EQ(l.count, 5);
  EXPECT_TRUE(l.tookItsCards);
  // Items 3-7 are the block, after the two preloaded set-9 items.
  EXPECT_THAT(l.sets(1, 7), ElementsAre(9, 9, 4, 4, 4, 4, 4));
  // The block starts after the 4 integer and 2 real words stored; the entry after its last
  // item holds the words used.
  EXPECT_THAT(std::vector<std::int32_t>(l.ildpnt.begin(), l.ildpnt.begin() + 9),
              ElementsAre(0, 2, 4, 6, 8, 10, 12, 14, 0));
  EXPECT_THAT(std::vector<std::int32_t>(l.rldpnt.begin(), l.rldpnt.begin() + 9),
              ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 0));
  // Element id and direction per item; the range expands to one item per id.
  const std::vector<std::vector<std::int32_t>> words = {{1, 2}, {4, 2}, {7, 2}, {10, 2}, {20, 6}};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(l.iw(k + 3), words[static_cast<size_t>(k)]);
  // Item 7 comes from the third card, value 1; item 3 from the first, value 2.
  EXPECT_THAT(l.rw(7), Pointwise(DoubleEq(), {1.0}));
  EXPECT_THAT(l.rw(3), Pointwise(DoubleEq(), {2.0}));
  // The stored items are untouched.
  EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{-1, -1}));
  EXPECT_THAT(l.rw(2), Pointwise(DoubleEq(), {-1.0}));
}

// Both /forc and /ploa check the direction in columns 41-50. One card covering ids 5 and 6 with
// direction 7 stores both items but counts one error and lists one message with its card.
TEST(LoadCards, DirectionOutsideOneToSixIsCountedAndItemsAreKept) {
  for (LoadReader rd : {rdforc, rdploa}) {
    const Loads l = readLoads(rd, {Line().i({2, 5, 6, 0, 7}).f(10, "1.")}, 1);
    EXPECT_EQ(l.count, 2);
    EXPECT_EQ(l.ierr, 1);
    EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(l.iw(2), (std::vector<std::int32_t>{6, 7}));
    EXPECT_THAT(l.lst, ElementsAre(" ** error invalid direction",
                                   "lset=       2 elem id=       5 direction=  7",
                                   " ** direction 7 (columns 41-50) is not 1 to 6: 1, 2, 3"
                                   " along x, y, z; 4, 5, 6 about them",
                                   " ** card on line       1 of the deck text file"));
  }
  // Direction 0 is also out of range, while 6 is the last one accepted.
  const Loads zero = readLoads(rdforc, {Line().i({2, 5, 0, 0, 0}).f(10, "1.")}, 1);
  EXPECT_EQ(zero.ierr, 1);
  const Loads six = readLoads(rdforc, {Line().i({2, 5, 0, 0, 6}).f(10, "1.")}, 1);
  EXPECT_EQ(six.ierr, 0);
  EXPECT_TRUE(six.lst.empty());
}

// /ploa stores a, b, pa, pb as real words. From these cases: a blank pb (or 0) takes pa, and then
// a blank or 0 b becomes 1; a given pb leaves b as read. Any result outside 0 <= a < b <= 1 counts
// one error, but the item is still stored.
TEST(LoadCards, PloaDefaultsAndDistributionPattern) {
  struct Case {
    const char *pa, *pb, *a, *b;
    std::vector<double> words; // a, b, pa, pb
    const char *ab;            // the " a= b=" line of an error, or nullptr
  };
  const std::vector<Case> cases = {
      // pa alone: uniform over the whole element
      {"3.", "", "", "", {0.0, 1.0, 3.0, 3.0}, nullptr},
      {"3.", "0.", "0.", "0.", {0.0, 1.0, 3.0, 3.0}, nullptr},
      {"1.", "2.", ".2", "1.", {0.2, 1.0, 1.0, 2.0}, nullptr},
      {"1.", "2.", "0.", ".5", {0.0, 0.5, 1.0, 2.0}, nullptr},
      {"1.", "2.", ".5", ".5", {0.5, 0.5, 1.0, 2.0}, " a=      0.50 b=      0.50"},
      {"1.", "2.", ".2", "1.5", {0.2, 1.5, 1.0, 2.0}, " a=      0.20 b=      1.50"},
      // the default applies and leaves a negative a
      {"4.", "", "-.1", "", {-0.1, 1.0, 4.0, 4.0}, " a=     -0.10 b=      1.00"},
      // pb given: no default, and b = 0 is not above a
      {"1.", "5.", "", "", {0.0, 0.0, 1.0, 5.0}, " a=      0.00 b=      0.00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.pa) + "/" + c.pb + "/" + c.a + "/" + c.b);
    // pa, pb, a and b fill columns 51-60, 61-70, 71-80 and 81-90.
    const Loads l = readLoads(
        rdploa, {Line().i({1, 8, 0, 0, 2}).f(10, c.pa).f(10, c.pb).f(10, c.a).f(10, c.b)}, 1);
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{8, 2}));
    EXPECT_THAT(l.rw(1), Pointwise(DoubleEq(), c.words));
    // An invalid pattern lists the heading, a line with a and b in fixed format, and the card's
    // line number.
    if (c.ab) {
      EXPECT_EQ(l.ierr, 1);
      EXPECT_THAT(l.lst, ElementsAre(" **  distribution pattern invalid (0<=a<b<=1) ", c.ab,
                                     " ** card on line       1 of the deck text file"));
    } else {
      EXPECT_EQ(l.ierr, 0);
      EXPECT_TRUE(l.lst.empty());
    }
  }
}

TEST(LoadCards, PresReadsItsPairsFromContinuationCards) {
  // n = -5: three pairs on the card, two on a continuation card; codes below 1 on the card
  // become 1, continuation codes stay as read. Every element of the range gets the pairs.
  const Loads l = readLoads(rdpres,
                            {Line()
                                 .i({1, 10, 12, 2, -5})
                                 .f(10, "1.5")
                                 .f(10, 0)
                                 .f(10, "2.5")
                                 .f(10, 2)
                                 .f(10, "3.5")
                                 .f(10, -1),
                             Line().f(10, "4.5").f(10, 0).f(10, "5.5").f(10, -3)},
                            1);
  // Ids 10 to 12 in steps of 2 give two items, each with element id, n and five codes (seven
  // integer words) plus five pressures.
  ASSERT_EQ(l.count, 2);
  EXPECT_TRUE(l.tookItsCards);
  // The codes read 0, 2, -1 on the card become 1, 2, 1; the continuation codes 0 and -3 are kept.
  EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{10, -5, 1, 2, 1, 0, -3}));
  EXPECT_EQ(l.iw(2), (std::vector<std::int32_t>{12, -5, 1, 2, 1, 0, -3}));
  EXPECT_THAT(l.rw(1), Pointwise(DoubleEq(), {1.5, 2.5, 3.5, 4.5, 5.5}));
  EXPECT_THAT(l.rw(2), Pointwise(DoubleEq(), {1.5, 2.5, 3.5, 4.5, 5.5}));
  // Two items of 7 integer and 5 real words end at 14 and 10.
  EXPECT_EQ(l.ildpnt[2], 14);
  EXPECT_EQ(l.rldpnt[2], 10);
  EXPECT_EQ(l.ierr, 0);
}

// With n = 0 only the first pressure is kept, with code 0 stored in place of the 4 read; the
// second pair on the card is ignored.
TEST(LoadCards, PresWithNZeroStoresOneValueAndCodeZero) {
  const Loads l =
      readLoads(rdpres, {Line().i({3, 20, 0, 0, 0}).f(10, "9.").f(10, 4).f(10, "8.").f(10, 5)}, 1);
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{20, 0, 0}));
  EXPECT_THAT(l.rw(1), Pointwise(DoubleEq(), {9.0}));
}

// The continuation cards of a card are read even when its range counts nothing, so the cards
// that follow stay in step.
TEST(LoadCards, PresTakesExactlyItsContinuationCards) {
  // cont is how many continuation cards n needs. The first card holds three pairs and each
  // continuation holds up to four, so |n| = 7 needs 1, 8 needs 2 and 12 needs 3, which is
  // ceil((|n| - 3) / 4).
  struct Case {
    int n, cont;
  };
  for (const Case &c : {Case{3, 0}, Case{-4, 1}, Case{7, 1}, Case{8, 2}, Case{-12, 3}}) {
    SCOPED_TRACE(c.n);
    // From 10 down to 5 generates no item, but its continuations must still be read.
    std::vector<std::string> cards = {Line().i({1, 10, 5, 0, c.n})}; // to below from
    for (int k = 0; k < c.cont; ++k) cards.push_back(Line().f(10, "1.").f(10, 1));
    cards.push_back(Line().i({1, 30, 0, 0, 1}).f(10, "7.").f(10, 2));
    // ncard counts only the two first cards, not the continuations.
    const Loads l = readLoads(rdpres, cards, 2);
    EXPECT_TRUE(l.tookItsCards);
    ASSERT_EQ(l.count, 1);
    // The only item stored is the one from the card after the continuations.
    EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{30, 1, 2}));
  }
}

TEST(LoadCards, SuflFlagAndPressureTable) {
  // The first card has flag 0 and one pressure. The second has flag 1 in columns 71-75, so the
  // card after it carries three more pressures in columns 1-30; the 99 in columns 31-40 is not
  // stored. ncard is 2, so the continuation is not counted.
  const Loads l = readLoads(rdsufl,
                            {Line().i({2, 5, 0, 0}).f(10, "2.5"),
                             Line().i({1, 7, 0, 0}).f(10, "1.").x(20).f(5, 1),
                             Line().f(10, "-2.").f(10, "3.e5").f(10, ".125").f(10, 99)},
                            2);
  ASSERT_EQ(l.count, 2);
  EXPECT_TRUE(l.tookItsCards);
  // The items are sorted by load set, so the second card's set 1 comes first.
  EXPECT_THAT(l.sets(1, 2), ElementsAre(1, 2));
  EXPECT_EQ(l.iw(1), std::vector<std::int32_t>{7});
  EXPECT_THAT(l.rw(1), Pointwise(DoubleEq(), {1.0, -2.0, 3.0e5, 0.125}));
  EXPECT_EQ(l.iw(2), std::vector<std::int32_t>{5});
  EXPECT_THAT(l.rw(2), Pointwise(DoubleEq(), {2.5, 2.5, 2.5, 2.5})); // flag 0: p1 four times
  const std::string e = " 2.5000E+00";
  // The table follows the sorted order, with each pressure in 11-column E format.
  EXPECT_THAT(l.lst, ElementsAre("", "  pressure  ", "",
                                 blanks(5) + "lset     element " + blanks(4) + "pressure ",
                                 blanks(9) + "1 " + blanks(9) + "7 " +
                                     " 1.0000E+00-2.0000E+00 3.0000E+05 1.2500E-01",
                                 blanks(9) + "2 " + blanks(9) + "5 " + e + e + e + e));
}

// /stra and /cree: a line per item in card order, then the sorted table.
TEST(LoadCards, StraAndCreeListings) {
  // Set, element, to, step, material id in columns 41-50, then strain and coefficient in columns
  // 51-70.
  const std::vector<std::string> cards = {Line().i({2, 4, 0, 0, 7}).f(10, ".001").f(10, "0"),
                                          Line().i({1, 5, 0, 0, 8}).f(10, "-.0125").f(10, ".5")};
  // Element columns of the two sorted table rows, shared by the /stra and /cree expectations.
  const std::string row1 = "       1 " + blanks(7) + "5", row2 = "       2 " + blanks(7) + "4";
  const Loads st = readLoads(rdstra, cards, 2);
  ASSERT_EQ(st.count, 2);
  // After sorting, set 1 (element 5, material 8) is item 1; the integer words are element and
  // material, and the reals are strain and coefficient.
  EXPECT_EQ(st.iw(1), (std::vector<std::int32_t>{5, 8}));
  EXPECT_THAT(st.rw(1), Pointwise(DoubleEq(), {-0.0125, 0.5}));
  EXPECT_EQ(st.iw(2), (std::vector<std::int32_t>{4, 7}));
  EXPECT_THAT(st.rw(2), Pointwise(DoubleEq(), {0.001, 1.0})); // coefficient 0 becomes 1.0
  EXPECT_THAT(
      st.lst,
      ElementsAre("lset,id,mid=       2       4       7 strain,coef=      0.0010      1.0000",
                  "lset,id,mid=       1       5       8 strain,coef=     -0.0125      0.5000", "",
                  "   strain(lsetsrt)  ", "",
                  blanks(6) + " element" + blanks(6) + "mid " + blanks(10) + "strain    coef",
                  row1 + "  " + "       8" + blanks(7) + "-1.2500E-02 5.0000E-01",
                  row2 + "  " + "       7" + blanks(7) + " 1.0000E-03 1.0000E+00"));

  // /cree stores the same words from the same cards; only its listing text and column widths
  // differ.
  const Loads cr = readLoads(rdcree, cards, 2);
  ASSERT_EQ(cr.count, 2);
  EXPECT_EQ(cr.iw(1), (std::vector<std::int32_t>{5, 8}));
  EXPECT_THAT(cr.rw(2), Pointwise(DoubleEq(), {0.001, 1.0}));
  EXPECT_THAT(
      cr.lst,
      ElementsAre("lset,elid,mid=       2       4       7 creep,coef=      0.0010      1.0000",
                  "lset,elid,mid=       1       5       8 creep,coef=     -0.0125      0.5000", "",
                  "   creep(lsetsrt)  ", "",
                  blanks(10) + " element" + blanks(8) + "mid " + blanks(10) + "creep    coef",
                  row1 + blanks(5) + "       8" + blanks(10) + "-1.2500E-02 5.0000E-01",
                  row2 + blanks(5) + "       7" + blanks(10) + " 1.0000E-03 1.0000E+00"));
}

TEST(LoadCards, StreStressesHaveSevenImpliedDecimals) {
  // Elements 3 and 4 with component 2; the second card holds four (point, stress) pairs of 5 and
  // 15 columns. Stresses without a point have seven implied decimals: 5000000 / 10^7 = 0.5 and
  // -2500000 reads -0.25. "1.5" reads as written and a blank reads 0 without a warning.
  const Loads l = readLoads(rdstre,
                            {Line().i({1, 3, 4, 0, 2}), Line()
                                                            .f(5, 1)
                                                            .f(15, "5000000")
                                                            .f(5, 2)
                                                            .f(15, "1.5")
                                                            .f(5, 3)
                                                            .f(15, "-2500000")
                                                            .f(5, 4)
                                                            .f(15, "")},
                            1);
  ASSERT_EQ(l.count, 2);
  EXPECT_TRUE(l.tookItsCards);
  EXPECT_EQ(l.ierr, 0);
  // Integer words are element, component and the four point numbers; every element of the range
  // gets the same words.
  EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{3, 2, 1, 2, 3, 4}));
  EXPECT_EQ(l.iw(2), (std::vector<std::int32_t>{4, 2, 1, 2, 3, 4}));
  EXPECT_THAT(l.rw(2), Pointwise(DoubleEq(), {0.5, 1.5, -0.25, 0.0}));
  // The two stresses written without a point and not 0 are warned about, by line and columns.
  EXPECT_THAT(l.lst, ElementsAre(" ** warning ** line       2, columns 6-20 (stress): 5000000 has"
                                 " no decimal point and reads  5.0000E-01 with its 7 implied"
                                 " decimals",
                                 " ** warning ** line       2, columns 46-60 (stress): -2500000"
                                 " has no decimal point and reads -2.5000E-01 with its 7 implied"
                                 " decimals"));
}

// Every point number outside 1 to 4 is one error; the component must be 1 to 6. The item is
// stored all the same.
TEST(LoadCards, StrePointAndComponentErrors) {
  // Each case gives the component, the four point numbers and the errors expected. Case 2 has
  // points 5 and -1 for two errors; the last case has a bad component and point 0 for two.
  struct Case {
    int comp;
    std::vector<int> points;
    int errors;
  };
  const std::vector<Case> cases = {{2, {1, 2, 3, 0}, 1}, {2, {5, 2, -1, 4}, 2},
                                   {1, {1, 1, 1, 1}, 0}, {6, {4, 3, 2, 1}, 0},
                                   {7, {1, 2, 3, 4}, 1}, {0, {0, 2, 3, 4}, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.comp);
    Line pts;
    // Each pair is a 5-column point number and a 15-column stress of 1.
    for (int p : c.points) pts.f(5, p).f(15, "1.");
    const Loads l = readLoads(rdstre, {Line().i({6, 31, 0, 0, c.comp}), pts}, 1);
    EXPECT_EQ(l.ierr, c.errors);
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.iw(1), (std::vector<std::int32_t>{31, c.comp, c.points[0], c.points[1], c.points[2],
                                                  c.points[3]}));
    // Each message names its card: the first for the component, the second for the points.
    EXPECT_EQ(static_cast<int>(l.lst.size()), 2 * c.errors);
    // The point message names the second card, the one that holds the points.
    if (c.comp == 2 && c.errors == 1) {
      EXPECT_THAT(l.lst, ElementsAre("** error invarid integral point num.=  0 in elid=      31",
                                     " ** card on line       2 of the deck text file"));
    }
    // The component message names the first card.
    if (c.comp == 7) {
      EXPECT_EQ(l.lst[1], " ** card on line       1 of the deck text file");
    }
    if (c.comp == 7) {
      EXPECT_THAT(l.lst[0], ContainsRegex("/stre.*load set +6 element +31"));
    }
  }
}

TEST(LoadCards, AcceAllElementsAndTable) {
  // Element id 0 on a single card loads all elements; an acceleration of 0 becomes -1.0.
  const Loads all = readLoads(rdacce, {Line().i({1, 0, 0, 0, 3})}, 1);
  ASSERT_EQ(all.count, 1);
  EXPECT_EQ(all.ierr, 0);
  EXPECT_EQ(all.iw(1), (std::vector<std::int32_t>{0, 3}));
  EXPECT_THAT(all.rw(1), Pointwise(DoubleEq(), {-1.0}));
  EXPECT_THAT(all.lst,
              ElementsAre("", "  acceleration force  ", "",
                          blanks(5) + "lset    elem_id   dir      accel(G) ",
                          blanks(9) + "1 " + blanks(5) + "0 " + blanks(5) + "3 " + "-1.0000E+00"));

  // Two cards sorted by load set: set 2 is listed first although its card comes second.
  const Loads two = readLoads(
      rdacce, {Line().i({3, 12, 0, 0, 1}).f(10, ".5"), Line().i({2, 11, 0, 0, 2}).f(10, "-2.")}, 2);
  ASSERT_EQ(two.count, 2);
  EXPECT_EQ(two.ierr, 0);
  EXPECT_THAT(two.lst,
              ElementsAre("", "  acceleration force  ", "",
                          blanks(5) + "lset    elem_id   dir      accel(G) ",
                          blanks(9) + "2 " + blanks(4) + "11 " + blanks(5) + "2 " + "-2.0000E+00",
                          blanks(9) + "3 " + blanks(4) + "12 " + blanks(5) + "1 " + " 5.0000E-01"));
}

// Element id 0 on the first item of a block of more than one item is an error: no table and
// no sort.
TEST(LoadCards, AcceElementZeroInALargerBlockIsAnError) {
  // Expected text of the all-elements error.
  const std::string msg = "** error ** Do not specify member when you want to load all members";
  const Loads two = readLoads(
      rdacce, {Line().i({2, 0, 0, 0, 3}).f(10, "1."), Line().i({1, 5, 0, 0, 3}).f(10, "1.")}, 2);
  // The error stops the sort, so the sets stay in card order (2, 1), and only the message is
  // listed, with no table.
  EXPECT_EQ(two.ierr, 1);
  EXPECT_EQ(two.count, 2);
  EXPECT_THAT(two.sets(1, 2), ElementsAre(2, 1));
  EXPECT_THAT(two.lst, ElementsAre(msg));

  // A range from 0 to 2 still stores three items (0, 1, 2) and counts the same error.
  const Loads range = readLoads(rdacce, {Line().i({1, 0, 2, 0, 3}).f(10, "1.")}, 1);
  EXPECT_EQ(range.ierr, 1);
  EXPECT_EQ(range.count, 3);
  EXPECT_THAT(range.lst, ElementsAre(msg));

  // id 0 on a later card is not looked at
  const Loads later = readLoads(
      rdacce, {Line().i({1, 5, 0, 0, 3}).f(10, "1."), Line().i({1, 0, 0, 0, 3}).f(10, "1.")}, 2);
  EXPECT_EQ(later.ierr, 0);
}

TEST(LoadCards, AcceDirectionOutsideOneToSixIsCounted) {
  for (int dir : {0, 7}) {
    // Elements 8 and 9 with direction 0 or 7.
    const Loads l = readLoads(rdacce, {Line().i({4, 8, 9, 0, dir}).f(10, "1.")}, 1);
    EXPECT_EQ(l.ierr, 1);
    EXPECT_EQ(l.count, 2);
    // Two lines for the message, then four heading lines and one row per item; unlike the
    // element-0 error, this error still lists the table.
    ASSERT_EQ(l.lst.size(), 8u); // the message and its card, then the table of the two items
    EXPECT_THAT(l.lst[0], ContainsRegex("/acce.*load set +4 element +8"));
    EXPECT_EQ(l.lst[1], " ** card on line       1 of the deck text file");
  }
}

TEST(LoadCards, BlockIsSortedByLoadSetWithItsWords) {
  // Two card orders must give the same sorted result.
  for (const std::vector<int> &order : {std::vector<int>{3, 1, 2}, std::vector<int>{3, 2, 1}}) {
    std::vector<std::string> cards;
    for (int set : order)
      cards.push_back(Line().i({set, 10 * set, 0, 0, set}).f(10, std::to_string(set) + "."));
    // One set-9 item is preloaded and stays first although 9 is the largest set, so only the block
    // is sorted.
    const Loads l = readLoads(rdforc, cards, 3, 1);
    ASSERT_EQ(l.count, 3);
    EXPECT_THAT(l.sets(1, 4), ElementsAre(9, 1, 2, 3));
    for (int set = 1; set <= 3; ++set) {
      // Each item keeps its own words after the move: set s has element 10s, direction s and value
      // s.
      EXPECT_EQ(l.iw(set + 1), (std::vector<std::int32_t>{10 * set, set}));
      EXPECT_THAT(l.rw(set + 1), Pointwise(DoubleEq(), {double(set)}));
    }
  }
}

// /pres items of different widths move as whole items; their words stay contiguous.
TEST(LoadCards, PresItemsOfDifferentWidthsAreSortedWhole) {
  // Set 2 has n = 4, taking one continuation and storing 6 integer and 4 real words. Set 1 has n =
  // 0, storing 3 and 1. One set-9 item is preloaded.
  const Loads l = readLoads(
      rdpres,
      {Line().i({2, 10, 0, 0, 4}).f(10, "1.").f(10, 1).f(10, "2.").f(10, 2).f(10, "3.").f(10, 3),
       Line().f(10, "4.").f(10, 4), Line().i({1, 20, 0, 0, 0}).f(10, "9.")},
      2, 1);
  ASSERT_EQ(l.count, 2);
  EXPECT_THAT(l.sets(1, 3), ElementsAre(9, 1, 2));
  // After the sort, set 1 takes integer words 2-5 and set 2 takes 5-11, so the ends are 2, 5 and
  // 11; later entries stay 0.
  EXPECT_THAT(l.ildpnt,
              testing::ElementsAreArray(std::vector<std::int32_t>{
                  0, 2, 5, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Real ends 1, 2 and 6: one word for the preloaded item, one for set 1 and four for set 2.
  EXPECT_THAT(std::vector<std::int32_t>(l.rldpnt.begin(), l.rldpnt.begin() + 4),
              ElementsAre(0, 1, 2, 6));
  EXPECT_EQ(l.iw(2), (std::vector<std::int32_t>{20, 0, 0}));
  EXPECT_THAT(l.rw(2), Pointwise(DoubleEq(), {9.0}));
  EXPECT_EQ(l.iw(3), (std::vector<std::int32_t>{10, 4, 1, 2, 3, 4}));
  EXPECT_THAT(l.rw(3), Pointwise(DoubleEq(), {1.0, 2.0, 3.0, 4.0}));
}

// Tables too small for a block mean the two passes disagree: the run stops before writing
// past them.
TEST(LoadCardsDeathTest, MoreItemsThanTheTablesHoldStopTheRun) {
  // Ids 1 to kItems + 1 make one item more than the tables hold. EXPECT_EXIT runs the reader in a
  // child process and needs exit code kExitStop; the empty pattern accepts any output.
  EXPECT_EXIT(readLoads(rdforc, {Line().i({1, 1, kItems + 1, 0, 3}).f(10, "1.")}, 1),
              testing::ExitedWithCode(kExitStop), "");
}

} // namespace
} // namespace tamos
