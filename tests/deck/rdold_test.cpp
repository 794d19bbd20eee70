/*
 * Exercises the single-property readers, two load-table readers, a sorted load listing, the card
 * fetcher and the support-digit decoder over small fixed-column decks. The decks are written to a
 * temporary file. Line builds each card from right-justified fields, and Deck writes the cards and
 * opens them as a CardStream. Prop supplies the integer, real and vector words a reader fills, and
 * Listing captures the listing while it is alive. The expected words are traced by hand from the
 * card values, so each test shows where a reader puts each field and which defaults it
 * substitutes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/fortfmt.hpp"
#include "deck/uncalled.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::TempDir;
using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::Pointwise;

// A card built field by field, each value right-justified in its width.
struct Line {
  std::string s;
  Line &f(int w, const std::string &v) {
    // Pads v on the left to w columns; v must be no longer than w, because the width difference is
    // taken as an unsigned count.
    s += std::string(static_cast<size_t>(w) - v.size(), ' ') + v;
    return *this;
  }
  // Integers go through their decimal text, so a minus sign also counts toward the field width.
  Line &f(int w, long long v) { return f(w, std::to_string(v)); }
  operator std::string() const { return s; }
};

// A unit holding the given lines, read through a card stream.
struct Deck {
  TempDir dir;
  TextUnit unit;
  // Declared after unit, so the stream is built over a unit that already exists; reading starts
  // only after the constructor has opened the file.
  CardStream in{unit};
  explicit Deck(const std::vector<std::string> &lines) {
    std::string text;
    // Every line, the last included, ends in a newline.
    for (const auto &l : lines) text += l + "\n";
    test::writeFile(dir / "cards", text);
    // A failed open is recorded as a test failure, but the Deck is still built.
    EXPECT_TRUE(unit.openRead((dir / "cards").string()));
  }
};

// One property's words, as the single-property readers receive them.
struct Prop {
  std::int32_t id = -1;
  std::vector<std::int32_t> ipt = std::vector<std::int32_t>(8);
  std::vector<double> rpt = std::vector<double>(24);
  // Filled with -9 so that a test shows every vector word a reader writes, the default vector
  // included.
  std::vector<double> vv = std::vector<double>(3, -9.0);
  PropertyRecord rec() {
    // The tests expect the reader's writes to reach id, ipt, rpt and vv, so the record is built
    // over this Prop's members and must not outlive it.
    return {id, PropRecord(Span<std::int32_t>(ipt), Span<double>(rpt), Span<double>(vv), 8, 24, 1)};
  }
  // The first n real words, for comparing a prefix of rpt.
  std::vector<double> words(int n) const { return {rpt.begin(), rpt.begin() + n}; }
};

// Captures the listing from construction until destruction; tests put it in a block so the capture
// ends before later checks.
struct Listing {
  Listing() { listing().capture(); }
  ~Listing() { listing().close(); }
  std::vector<std::string> lines() const { return test::splitLines(listing().captured()); }
};

// Card 41 carries r1..r7 = 1, 5, 2, 3, 4, 6, -0.5 and flag 0. r2 = 5 fills words 2 and 3, so nine
// words come out from seven reals. ds2 = -0.5 lands in word 8, and the vector defaults to (0, 0,
// 1).
TEST(UncalledReaders, Rdhsup0RepeatsR2AndChecksDs2) {
  Prop p;
  std::int32_t ierr = 0;
  {
    Deck d({Line()
                .f(5, 41)
                .f(5, 3)
                .f(10, "1.")
                .f(10, "5.")
                .f(10, "2.")
                .f(10, "3.")
                .f(10, "4.")
                .f(10, "6.")
                .f(10, "-.5")
                .f(5, 0)});
    Listing lst;
    rdhsup0(d.in, p.rec(), ierr);
    // An empty listing shows that a negative ds2 raises no error.
    EXPECT_TRUE(lst.lines().empty());
  }
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(p.id, 41);
  EXPECT_EQ(p.ipt[0], 3);
  // Integer word 5 is expected to be 22 here, 20 for rdhsup1 and 21 for rdptri0, and none of these
  // values comes from the card.
  EXPECT_EQ(p.ipt[4], 22);
  EXPECT_THAT(p.words(9), Pointwise(DoubleEq(), {1.0, 5.0, 5.0, 2.0, 3.0, 4.0, 6.0, -0.5, 0.0}));
  EXPECT_THAT(p.vv, Pointwise(DoubleEq(), {0.0, 0.0, 1.0}));

  // A positive ds2 is counted; the flag fetches the vector card.
  Prop q;
  // Blank fields read as 0, so only r1 = 1 and ds2 = 0.25 are set. Flag 1 makes the reader take a
  // second card for the vector, and the /end card after it must stay unread.
  Deck d({Line()
              .f(5, 42)
              .f(5, 0)
              .f(10, "1.")
              .f(10, "")
              .f(10, "")
              .f(10, "")
              .f(10, "")
              .f(10, "")
              .f(10, ".25")
              .f(5, 1),
          Line().f(10, "1.").f(10, "2.").f(10, "3.").f(10, "7.").f(10, "8.").f(10, "9."), "/end"});
  Listing lst;
  rdhsup0(d.in, q.rec(), ierr);
  // ierr carries over from the first call, where it stayed 0, so 1 means exactly one error was
  // counted.
  EXPECT_EQ(ierr, 1);
  EXPECT_THAT(lst.lines(),
              ElementsAre("** error ds2 must be negative or zero but ds2=      0.2500"));
  // Only the first three values of the vector card reach vv; 7, 8 and 9 are not used.
  EXPECT_THAT(q.vv, Pointwise(DoubleEq(), {1.0, 2.0, 3.0}));
  // The rejected ds2 is still stored in word 8.
  EXPECT_EQ(q.rpt[7], 0.25);
  Card next;
  // The next card is /end, which proves the reader consumed exactly the property card and the
  // vector card.
  EXPECT_TRUE(d.in.get(next) && next.col(1) == '/');
}

TEST(UncalledReaders, Rdhsup1OrdersItsWordsAndReadsWord7) {
  Prop p;
  std::int32_t ierr = 0;
  {
    // Reals r1..r6 = 1, 2, 3, -4, 5, 6 are stored as r5, r1, r2, r6, r3, r4. Word 7 is the vector
    // card's fourth value, 2.5, and its first three values form the vector. ds2 here is r4 = -4,
    // so no error is raised.
    Deck d({Line()
                .f(5, 7)
                .f(5, 2)
                .f(10, "1.")
                .f(10, "2.")
                .f(10, "3.")
                .f(10, "-4.")
                .f(10, "5.")
                .f(10, "6.")
                .f(5, 1),
            Line().f(10, "0.").f(10, "1.").f(10, "0.").f(10, "2.5").f(10, "").f(10, "").f(10, "")});
    // No Listing is in scope, so this call's output is not checked; only ierr shows that no error
    // was counted.
    rdhsup1(d.in, p.rec(), ierr);
  }
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(p.id, 7);
  EXPECT_EQ(p.ipt[0], 2);
  EXPECT_EQ(p.ipt[4], 20);
  EXPECT_THAT(p.words(7), Pointwise(DoubleEq(), {5.0, 1.0, 2.0, 6.0, 3.0, -4.0, 2.5}));
  EXPECT_THAT(p.vv, Pointwise(DoubleEq(), {0.0, 1.0, 0.0}));

  // No flag: vector (0, 0, 1) and word 7 = 0; ds2 = r4 positive is counted.
  Prop q;
  // Preset so that the expected 0 in word 7 shows the reader clears the word when there is no
  // vector card.
  q.rpt[6] = 99.0;
  Deck d({Line().f(5, 8).f(5, 0).f(10, "").f(10, "").f(10, "").f(10, "1.5").f(10, "").f(10, "").f(
      5, 0)});
  Listing lst;
  rdhsup1(d.in, q.rec(), ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_THAT(lst.lines(),
              ElementsAre("** error ds2 must be negative or zero but ds2=      1.5000"));
  EXPECT_THAT(q.vv, Pointwise(DoubleEq(), {0.0, 0.0, 1.0}));
  EXPECT_EQ(q.rpt[6], 0.0);
  // r4 = 1.5 moves to word 6 under the same reordering and is kept despite the error.
  EXPECT_EQ(q.rpt[5], 1.5);
}

// Runs with and without the vector flag. The two blank 10-column fields put the flag at columns
// 71-75, the same columns as on rdhsup1's card.
TEST(UncalledReaders, Rdptri0RepeatsR1) {
  for (int flag : {0, 1}) {
    Prop p;
    std::vector<std::string> cards = {
        Line().f(5, 12).f(5, 4).f(10, "1.").f(10, "2.").f(10, "3.").f(10, "4.").f(20, "").f(5,
                                                                                            flag)};
    // The vector card holds 1 and two blank fields, which read as 0, so the vector is (1, 0, 0).
    if (flag) cards.push_back(Line().f(10, "1.").f(10, "").f(10, ""));
    Deck d(cards);
    rdptri0(d.in, p.rec());
    EXPECT_EQ(p.id, 12);
    EXPECT_EQ(p.ipt[0], 4);
    EXPECT_EQ(p.ipt[4], 21);
    // r1 fills words 1 and 2, followed by r2..r4, and word 6 is 0.
    EXPECT_THAT(p.words(6), Pointwise(DoubleEq(), {1.0, 1.0, 2.0, 3.0, 4.0, 0.0}));
    EXPECT_THAT(p.vv, Pointwise(DoubleEq(), flag ? std::vector<double>{1.0, 0.0, 0.0}
                                                 : std::vector<double>{0.0, 0.0, 1.0}));
  }
}

TEST(UncalledReaders, Rdforc0AppendsPairsAfterTheCounter) {
  std::vector<std::int32_t> pairs(12, -1);
  std::vector<double> vals(6, -1.0);
  std::int32_t count = 1;
  // Each card holds from, to, step, an integer paired with each item, and a real. Card 1 (3 to 7,
  // step 2) yields items 3, 5 and 7, each paired with 5 and given 2.5. Card 2 runs from 9 down to
  // 4 and yields nothing. Card 3 (11, 0, 0) yields item 11 alone.
  Deck d({Line().f(10, 3).f(10, 7).f(10, 2).f(10, 5).f(10, "2.5"),
          Line().f(10, 9).f(10, 4).f(10, 0).f(10, 1).f(10, "1."), // counts nothing
          Line().f(10, 11).f(10, 0).f(10, 0).f(10, 6).f(10, "15")});
  // 3 is the number of cards to read. count 1 means one pair is already stored, so the four new
  // pairs fill pair slots 2-5 and count ends at 1 + 4 = 5.
  rdforc0(d.in, 3, count, Span<std::int32_t>(pairs), Span<double>(vals));
  EXPECT_EQ(count, 5);
  // Slots 1 and 6 keep -1, so the reader writes only between the counter and the last new pair.
  EXPECT_THAT(pairs, ElementsAre(-1, -1, 3, 5, 5, 5, 7, 5, 11, 6, -1, -1));
  EXPECT_THAT(vals, Pointwise(DoubleEq(), {-1.0, 2.5, 2.5, 2.5, 15.0, -1.0}));
}

// Nodal-load tables with the items of sets 1, 1, 3 (two integer words and one real each).
struct Forc6 {
  // ildpnt and rldpnt hold each item's start offset into ildat and rldat, plus one entry past the
  // last item. With count 3, entry 4 (6 and 3) marks the end.
  std::vector<std::int32_t> lsetno{1, 1, 3, 0, 0, 0, 0, 0, 0, 0},
      ildpnt{0, 2, 4, 6, 0, 0, 0, 0, 0, 0}, rldpnt{0, 1, 2, 3, 0, 0, 0, 0, 0, 0};
  std::vector<std::int32_t> ildat{101, 1, 102, 2, 103, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<double> rldat{1.0, 2.0, 3.0, 0, 0, 0, 0, 0, 0};
  std::int32_t count = 3;
  // Reads one card into six items (50, k), k = 1..6, with real 10k, all in set lset.
  void insert(std::int32_t lset) {
    Deck d({Line().f(10, 50).f(10, "10.").f(10, "20.").f(10, "30.").f(10, "40.").f(10, "50.").f(
        10, "60.")});
    rdforc6(d.in, lset,
            LoadTables{Span<std::int32_t>(lsetno), Span<std::int32_t>(ildpnt),
                       Span<std::int32_t>(rldpnt), Span<std::int32_t>(ildat), Span<double>(rldat)},
            count);
  }
};

TEST(UncalledReaders, Rdforc6InsertsSixItemsAfterTheirSet) {
  Forc6 t;
  t.insert(2);
  // 3 stored items plus 6 inserted make 9. Each pointer table then runs to its tenth entry: 18
  // integer words and 9 reals.
  EXPECT_EQ(t.count, 9);
  EXPECT_THAT(t.lsetno, ElementsAre(1, 1, 2, 2, 2, 2, 2, 2, 3, 0));
  EXPECT_THAT(t.ildpnt, ElementsAre(0, 2, 4, 6, 8, 10, 12, 14, 16, 18));
  EXPECT_THAT(t.rldpnt, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
  // The new items go after the two items of set 1 and before set 3, whose item (103, 3) moves up
  // by 12 integer words.
  EXPECT_THAT(t.ildat,
              ElementsAre(101, 1, 102, 2, 50, 1, 50, 2, 50, 3, 50, 4, 50, 5, 50, 6, 103, 3));
  EXPECT_THAT(t.rldat, Pointwise(DoubleEq(), {1.0, 2.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 3.0}));

  // A set above every item goes after them; a set below every item before them.
  Forc6 end;
  // Set 5 is above every stored set, so the six items are appended after (103, 3).
  end.insert(5);
  EXPECT_THAT(end.lsetno, ElementsAre(1, 1, 3, 5, 5, 5, 5, 5, 5, 0));
  EXPECT_EQ(end.ildpnt[9], 18);
  EXPECT_EQ(end.rldpnt[9], 9);
  EXPECT_THAT(std::vector<std::int32_t>(end.ildat.begin(), end.ildat.begin() + 8),
              ElementsAre(101, 1, 102, 2, 103, 3, 50, 1));
  Forc6 front;
  // Set 0 is below every stored set, so the six items come first and the old items shift up by 12
  // integer words and 6 reals.
  front.insert(0);
  EXPECT_THAT(front.lsetno, ElementsAre(0, 0, 0, 0, 0, 0, 1, 1, 3, 0));
  EXPECT_THAT(front.ildpnt, ElementsAre(0, 2, 4, 6, 8, 10, 12, 14, 16, 18));
  EXPECT_THAT(std::vector<std::int32_t>(front.ildat.begin() + 10, front.ildat.end()),
              ElementsAre(50, 6, 101, 1, 102, 2, 103, 3));
  EXPECT_THAT(front.rldat,
              Pointwise(DoubleEq(), {10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 1.0, 2.0, 3.0}));
}

TEST(UncalledReaders, Rdploa0SortsAndLists) {
  std::vector<std::int32_t> lsetno{3, 2, 1};
  std::vector<std::int32_t> pairs{30, 3, 20, 2, 10, 1};
  std::vector<double> vals{0.3, 1.0, 3.0, 3.0, 0.2, 1.0, 2.0, 2.0, 0.0, 0.5, -1.0, 1.0};
  Listing lst;
  // 3 is the item count. lsetno is sorted ascending, and each item's pair and four reals move with
  // it.
  rdploa0(Span<std::int32_t>(lsetno), Span<std::int32_t>(pairs), Span<double>(vals), 3);
  EXPECT_THAT(lsetno, ElementsAre(1, 2, 3));
  EXPECT_THAT(pairs, ElementsAre(10, 1, 20, 2, 30, 3));
  EXPECT_THAT(vals,
              Pointwise(DoubleEq(), {0.0, 0.5, -1.0, 1.0, 0.2, 1.0, 2.0, 2.0, 0.3, 1.0, 3.0, 3.0}));
  const std::string b10(10, ' ');
  // Each row gives its position after sorting, the element, the direction and the four reals in
  // 11-column E format. -1.0000E+00 fills all 11 columns, so it abuts the value before it.
  EXPECT_THAT(lst.lines(),
              ElementsAre("", "   pload(lsetsrt)  ", "",
                          "       element      direction " + b10 + "a          b       pa       pb",
                          std::string("    1 ") + "   10" + "     " + "    1" + b10 +
                              " 0.0000E+00 5.0000E-01-1.0000E+00 1.0000E+00",
                          std::string("    2 ") + "   20" + "     " + "    2" + b10 +
                              " 2.0000E-01 1.0000E+00 2.0000E+00 2.0000E+00",
                          std::string("    3 ") + "   30" + "     " + "    3" + b10 +
                              " 3.0000E-01 1.0000E+00 3.0000E+00 3.0000E+00"));
}

TEST(UncalledReaders, NxtcardSkipsCommentsAndBlankCards) {
  const std::string data = std::string(29, ' ') + "5" + std::string(20, ' ') + "x";
  TempDir dir;
  // The file holds a $ comment, a line with text only from column 31 on, an empty line, the data
  // card and a last card. The test expects the first three lines to be skipped.
  test::writeFile(dir / "in", "$ comment\n" + std::string(30, ' ') + "123\n\n" + data + "\nnext\n");
  TextUnit in, out;
  ASSERT_TRUE(in.openRead((dir / "in").string()));
  out.capture();
  Card c;
  EXPECT_EQ(nxtcard(c, in, out), 0);
  // The card comes back padded with blanks to 160 columns.
  EXPECT_EQ(std::string(c.view()), data + std::string(160 - data.size(), ' '));
  // The returned card is echoed to out, padded to 160 columns and followed by a newline.
  EXPECT_EQ(out.captured(), data + std::string(160 - data.size(), ' ') + "\n");
  EXPECT_EQ(nxtcard(c, in, out), 0);
  // Both cards have been returned, so the third call reaches end of file and gives 1.
  EXPECT_EQ(nxtcard(c, in, out), 1);

  TextUnit only;
  test::writeFile(dir / "only", "$ one\n\n" + std::string(30, ' ') + "7\n$ two\n");
  ASSERT_TRUE(only.openRead((dir / "only").string()));
  out.clearCaptured();
  // A file with no card that the fetcher accepts gives 1 at once and echoes nothing.
  EXPECT_EQ(nxtcard(c, only, out), 1);
  EXPECT_TRUE(out.captured().empty());
}

TEST(UncalledReaders, SpcdecDecodesSupportDigitsAndSets) {
  std::vector<std::int32_t> idof(18, -1);
  const std::vector<std::int32_t> ispc{2, 100010, 3, 11};
  // 3 nodes with 6 words each; 2 is the number of (node, code) pairs in ispc. Each code is read as
  // six digits, the first being word 1, so 11 stands for 000011. The six flags are merged into
  // every node, and every word is overwritten, none keeping -1.
  spcdec(Span<std::int32_t>(idof), 3, 2, {0, 0, 1, 0, 0, 0}, Span<const std::int32_t>(ispc));
  EXPECT_THAT(idof, ElementsAre(0, 0, 1, 0, 0, 0,   // node 1: /sets only
                                1, 0, 1, 0, 1, 0,   // node 2: 100010 and /sets
                                0, 0, 1, 0, 1, 1)); // node 3: 000011 and /sets
}

} // namespace
} // namespace tamos
