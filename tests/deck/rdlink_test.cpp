// The link and spring property readers. Each block is pre-scanned and then read back from the
// scratch deck, as a run does, so every test also checks that the reader takes exactly the
// cards the pre-scan copied (the next card after the reader is the following keyword card).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck/deck.hpp"
#include "deck/reader.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::TempDir;

// A card built field after field from column 1, each value right-justified in its width.
struct Line {
  // The card text built so far; each call appends on the right, so a field starts at the sum of
  // the widths before it.
  std::string t;
  // Pads on the left with w minus the value's length spaces, so the value must fit in w columns;
  // after nine 10-wide fields, f(5, "1") puts the 1 in column 95.
  Line &f(int w, const std::string &v) {
    t += std::string(static_cast<size_t>(w) - v.size(), ' ') + v;
    return *this;
  }
  // Leaves w columns blank, so those fields read as blank; three 10-wide fields plus skip(30)
  // place a following f(5, ...) in columns 61-65.
  Line &skip(int w) {
    t += std::string(static_cast<size_t>(w), ' ');
    return *this;
  }
  // Consecutive fields of one width.
  Line &fs(int w, std::initializer_list<std::string> vs) {
    for (const auto &v : vs) f(w, v);
    return *this;
  }
  // The implicit conversion lets a Line stand directly in a std::vector<std::string> of cards, or
  // be concatenated after an explicit std::string().
  operator std::string() const { return t; }
};

// What a reader stored, with the record words numbered from 1.
struct Read {
  // readBlock sizes these from the pre-scan counts: one id word, 8 integer words, 24 real words
  // and 3 vector components per property.
  std::vector<std::int32_t> idpro, iptab;
  // nsptb holds the spring curve rows column by column: three columns of nsptab rows each.
  std::vector<double> rptab, vvec, nsptb;
  // Copied from the ControlParameters the pre-scan filled; nsptab is also the stride between nsptb
  // columns.
  std::int32_t nptab = 0, nsptab = 0;
  // The DeckState built in readBlock counts errors into this word, so every input error the reader
  // reports lands here.
  std::int32_t ierr = 0;
  // The counters the reader advanced, such as props and spRows, copied out after the call.
  ReadCounters c;
  std::string listing;
  // True only if the reader stopped at its block end and the card after it is the /forc keyword of
  // the load block.
  bool endedAtNextBlock = false;

  // Properties are numbered from 1; at() throws for a property beyond the table instead of reading
  // past it.
  std::int32_t id(int p) const { return idpro.at(static_cast<size_t>(p - 1)); }
  // Word k of property p sits at 8 * (p - 1) + k - 1, so ipt(2, 5) is iptab[12].
  std::int32_t ipt(int p, int k) const {
    return iptab.at(static_cast<size_t>(8 * (p - 1) + k - 1));
  }
  // The same layout with 24 words per property: rpt(3, 7) is rptab[54].
  double rpt(int p, int k) const { return rptab.at(static_cast<size_t>(24 * (p - 1) + k - 1)); }
  double vv(int p, int k) const { return vvec.at(static_cast<size_t>(3 * (p - 1) + k - 1)); }
  // Column c of curve row r.
  double nsp(int r, int c) const { return nsptb.at(static_cast<size_t>((c - 1) * nsptab + r - 1)); }
};

// Dispatches the index that keywordIndex returns to that keyword's reader; any index not listed
// fails the current test.
void callReader(int kw, std::int32_t n, CardStream &in, DeckState &s) {
  switch (kw) {
  case 7:
    rdscal(in, s, n);
    break;
  case 8:
    // rdnspr and rdgap read one property per call, so they are called once per counted property;
    // the other readers take the count themselves.
    for (std::int32_t k = 0; k < n; ++k) rdnspr(in, s);
    break;
  case 9:
    for (std::int32_t k = 0; k < n; ++k) rdgap(in, s);
    break;
  case 17:
    rdnsp2(in, s, n);
    break;
  case 18:
    rdhsup(in, s, n);
    break;
  case 19:
    rdpcca(in, s, n);
    break;
  case 20:
    rdpivo(in, s, n);
    break;
  case 28:
    rddans(in, s, n);
    break;
  case 31:
    rdoons(in, s, n);
    break;
  case 33:
    rdtake(in, s, n);
    break;
  default:
    // FAIL() records a fatal failure and returns from this void function, so no reader runs.
    FAIL() << "not a link keyword: " << kw;
  }
}

// Pre-scans "/kw" with its cards (and a load block after it), then runs the keyword's reader on
// the scratch deck with the counted number of cards.
Read readBlock(const std::string &kw, const std::vector<std::string> &cards) {
  std::string text = "/" + kw + "\n";
  for (const auto &c : cards) text += c + "\n";
  // The /forc block after the cards ends the link block at a keyword card, which is what
  // endedAtNextBlock looks for.
  text += "/forc\n" + std::string(Line().fs(10, {"1", "1", "0", "0", "3", "100"})) + "\n";

  TempDir dir;
  test::writeFile(dir / "deck.ind", text);
  TextUnit deck, scratch;
  EXPECT_TRUE(deck.openRead((dir / "deck.ind").string()));
  EXPECT_TRUE(scratch.openScratch());
  // Captures the listing so that the pre-scan's messages and the reader's messages can be
  // inspected.
  listing().capture();
  ControlParameters cp;
  std::int32_t mxcels = 0, perr = 0;
  CardCounter cnt;
  // The pre-scan copies the cards to the scratch unit, counts each keyword's cards into cnt and
  // fills cp with table sizes such as nptab and nsptab.
  prescan(cp, mxcels, cnt, deck, scratch, perr);
  EXPECT_EQ(perr, 0) << listing().captured();
  // Drops the pre-scan's own output, so r.listing holds only what the reader writes; the hsup and
  // direction tests compare the listing exactly.
  listing().clearCaptured();

  Read r;
  r.nptab = cp.nptab;
  r.nsptab = cp.nsptab;
  // The tables start at zero, so any word the reader leaves alone reads as 0 in the checks.
  r.idpro.assign(static_cast<size_t>(cp.nptab), 0);
  r.iptab.assign(static_cast<size_t>(8 * cp.nptab), 0);
  r.rptab.assign(static_cast<size_t>(24 * cp.nptab), 0.0);
  r.vvec.assign(static_cast<size_t>(3 * cp.nptab), 0.0);
  r.nsptb.assign(static_cast<size_t>(3 * cp.nsptab), 0.0);
  // The checks read r's vectors, so the vectors are sized before m's tables are assigned from them
  // and are not resized afterwards.
  Model m{};
  m.idpro = r.idpro;
  m.iptab = r.iptab;
  m.rptab = r.rptab;
  m.vvec = r.vvec;
  m.nsptb = r.nsptb;

  // Reads the scratch copy from its start, as a run does, so the reader sees the cards exactly as
  // the pre-scan wrote them.
  scratch.rewind();
  CardStream in(scratch);
  // The first card is the keyword card itself; keywordIndex maps it to the index that both
  // callReader and cnt.n use.
  const Card &head = in.next();
  const int k = keywordIndex(head);
  RunBlocks rb;
  m.cp = &cp;
  // The counters start empty and errors count into r.ierr.
  DeckState s{m, {}, r.ierr, cp, rb};
  // Passes the card count the pre-scan found, so a reader that takes more or fewer cards than were
  // copied does not end at the block end.
  callReader(k, cnt.n[static_cast<size_t>(k)], in, s);
  // next() is called only when the stream is already at the block end, because && skips its right
  // side when the left is false.
  r.endedAtNextBlock = in.atBlockEnd() && in.next().cols(1, 5) == "/forc";
  r.c = s.c;
  r.listing = listing().captured();
  // Closes the listing so that the next readBlock starts a fresh capture.
  listing().close();
  return r;
}

// Lines of the listing that hold `text`.
int linesWith(const std::string &listing, const std::string &text) {
  // Counts lines, not occurrences: a line that holds the text twice counts once.
  int n = 0;
  for (const auto &l : test::splitLines(listing))
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

// Exact comparisons are used because every component in these tests is a short decimal or a
// default 0 or 1.
void expectVector(const Read &r, int p, double x, double y, double z) {
  EXPECT_EQ(r.vv(p, 1), x) << "property " << p;
  EXPECT_EQ(r.vv(p, 2), y) << "property " << p;
  EXPECT_EQ(r.vv(p, 3), z) << "property " << p;
}

TEST(Rdlink, ScalarSpringVariantsAndTheTwoCouplingTerms) {
  // id, variant, six reals, flag; the V-vector card carries two couplings stored positive.
  Read r = readBlock("scal",
                     {
                         Line().fs(10, {"11", "0", "1.", "2.", "3.", "4.", "5.", "6."}),
                         Line().fs(10, {"12", "1", "10", "20", "30", "40", "50", "60"}).f(5, "1"),
                         Line().fs(10, {"0.", "1.", "0.", "-2.5", "-3.5"}),
                         Line().fs(10, {"13", "7", "-1.", "0", "0", "0", "0", "0"}).f(5, "1"),
                         Line().fs(10, {"1.", "0.", "0.", "4.", "5."}),
                         Line().fs(10, {"14", "-1"}),
                     });
  EXPECT_TRUE(r.endedAtNextBlock);
  EXPECT_EQ(r.ierr, 0);
  ASSERT_EQ(r.c.props, 4);
  // Variants 0 and 1 give types 1 and 2; the variants 7 and -1 of properties 13 and 14 both give
  // type 22.
  const int types[] = {1, 2, 22, 22};
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(r.id(p), 10 + p);
    EXPECT_EQ(r.ipt(p, 5), types[p - 1]) << "property " << p;
    EXPECT_EQ(r.ipt(p, 1), 0) << "property " << p; // no material word
  }
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(r.rpt(1, k), k);
    EXPECT_EQ(r.rpt(2, k), 10.0 * k);
  }
  EXPECT_EQ(r.rpt(3, 1), -1.0);
  // Without the card the couplings are 0 and the vector is the default.
  EXPECT_EQ(r.rpt(1, 7), 0.0);
  EXPECT_EQ(r.rpt(1, 8), 0.0);
  expectVector(r, 1, 0, 0, 1);
  // Property 12's V-vector card holds -2.5 and -3.5 in fields 4 and 5; words 7 and 8 store them as
  // 2.5 and 3.5, and fields 1-3 become the vector.
  EXPECT_EQ(r.rpt(2, 7), 2.5);
  EXPECT_EQ(r.rpt(2, 8), 3.5);
  expectVector(r, 2, 0, 1, 0);
  // Property 13's couplings, 4. and 5., are already positive and are kept as read.
  EXPECT_EQ(r.rpt(3, 7), 4.0);
  EXPECT_EQ(r.rpt(3, 8), 5.0);
  expectVector(r, 3, 1, 0, 0);
}

TEST(Rdlink, NonlinearSpringCurveRowsFollowEachOther) {
  // Property 21: 3 points after a V-vector card (two point cards, the second with one point).
  // Property 22: a point count of 0 reads two points from one card.
  Read r = readBlock("nspr", {
                                 Line().fs(10, {"21", "2", "100.", "0.5", "4.", "3"}).f(5, "1"),
                                 Line().fs(10, {"1.", "1.", "0."}),
                                 Line().fs(10, {"0.", "1.", "1.", "2.", "0.5", "0.8"}),
                                 Line().fs(10, {"5.", "0.1", "0.9"}),
                                 Line().fs(10, {"22", "3", "7.", "8.", "9.", "0"}),
                                 Line().fs(10, {"-1.", "3.", "4.", "6.", "7.", "8."}),
                             });
  EXPECT_TRUE(r.endedAtNextBlock);
  EXPECT_EQ(r.ierr, 0) << r.listing;
  ASSERT_EQ(r.c.props, 2);
  // Three rows for property 21, plus the two rows that property 22's point count of 0 reads.
  ASSERT_EQ(r.nsptab, 5);
  EXPECT_EQ(r.c.spRows, 5);

  EXPECT_EQ(r.id(1), 21);
  // Type 3 in word 5; word 1 takes the second field, 2, and word 2 the point count.
  EXPECT_EQ(r.ipt(1, 5), 3);
  EXPECT_EQ(r.ipt(1, 1), 2);
  EXPECT_EQ(r.ipt(1, 2), 3);
  EXPECT_EQ(r.ipt(1, 4), 0); // rows before the first row of the property
  EXPECT_EQ(r.rpt(1, 1), 100.0);
  EXPECT_EQ(r.rpt(1, 2), 0.5);
  EXPECT_EQ(r.rpt(1, 3), 4.0);
  expectVector(r, 1, 1, 1, 0);

  EXPECT_EQ(r.id(2), 22);
  EXPECT_EQ(r.ipt(2, 2), 2);
  // Word 4 of property 22 is 3, the rows property 21 already holds, so its own rows start at row
  // 4.
  EXPECT_EQ(r.ipt(2, 4), 3);
  expectVector(r, 2, 0, 0, 1);

  // Rows 1-3 belong to property 21, rows 4-5 to property 22; the columns are nsptab apart.
  const double rows[5][3] = {
      {0., 1., 1.}, {2., 0.5, 0.8}, {5., 0.1, 0.9}, {-1., 3., 4.}, {6., 7., 8.}};
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 3; ++col)
      EXPECT_EQ(r.nsp(row, col), rows[row - 1][col - 1]) << "row " << row << " column " << col;
  EXPECT_EQ(r.nsptb[5], 1.0); // column 2 of row 1 stands right after column 1 of row 5
}

// A point count of 1 becomes 2: both points of the card are read, and the second point's third
// column is the card's last value, 3.
TEST(Rdlink, NonlinearSpringWithOnePointReadsTwo) {
  Read r = readBlock("nspr", {
                                 Line().fs(10, {"5", "1", "1.", "1.", "2.", "1"}),
                                 Line().fs(10, {"0.", "1.", "1.", "1.", "2.", "3."}),
                             });
  EXPECT_TRUE(r.endedAtNextBlock);
  EXPECT_EQ(r.ipt(1, 2), 2);
  EXPECT_EQ(r.c.spRows, 2);
  EXPECT_EQ(r.nsp(2, 3), 3.0);
}

TEST(Rdlink, GapVectorDefaultAndSecondCard) {
  Read r = readBlock("gap ", {
                                 Line().fs(10, {"31", "0.25", "1000."}).skip(30).f(5, "1"),
                                 Line().fs(10, {"1.", "2.", "3.", "4.", "5.", "99."}),
                                 Line().fs(10, {"32", "0.", "1000.", "0.", "0.", "2."}),
                                 Line().fs(10, {"33", "0.", "1000.", "3E-8", "0.", "0."}),
                             });
  EXPECT_TRUE(r.endedAtNextBlock);
  EXPECT_EQ(r.ierr, 0);
  ASSERT_EQ(r.c.props, 3);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(r.id(p), 30 + p);
    // All three gap properties get type 6 and no material word; the main card's fields 4-6 are the
    // vector.
    EXPECT_EQ(r.ipt(p, 5), 6);
    EXPECT_EQ(r.ipt(p, 1), 0);
  }
  EXPECT_EQ(r.rpt(1, 1), 0.25);
  EXPECT_EQ(r.rpt(1, 2), 1000.0);
  for (int k = 3; k <= 7; ++k) {
    EXPECT_EQ(r.rpt(1, k), k - 2.0); // five fields of the second card; the sixth is not read
    // Property 32 has no second card, so its words 3-7 stay 0.
    EXPECT_EQ(r.rpt(2, k), 0.0);
  }
  EXPECT_EQ(r.rpt(1, 8), 0.0);
  expectVector(r, 1, 1, 0, 1); // blank vector
  expectVector(r, 2, 0, 0, 2); // kept as read
  expectVector(r, 3, 1, 0, 1); // squared length 9e-16 is taken as zero
}

TEST(Rdlink, GapWithANegativeFlagHasNoSecondCard) {
  // Read directly: the card after the main card opens the next block.
  TempDir dir;
  // The flag -1 sits in columns 61-65, after five fields and ten blank columns.
  test::writeFile(dir / "s.ind",
                  std::string(Line().fs(10, {"40", "1.", "2.", "0.", "1."}).skip(10).f(5, "-1")) +
                      "\n/forc\n");
  TextUnit u;
  ASSERT_TRUE(u.openRead((dir / "s.ind").string()));
  std::vector<std::int32_t> idpro(1), iptab(8);
  std::vector<double> rptab(24), vvec(3);
  // Built by hand without a pre-scan: one property slot, and the reader is called directly on the
  // unit.
  Model m{};
  m.idpro = idpro;
  m.iptab = iptab;
  m.rptab = rptab;
  m.vvec = vvec;
  std::int32_t ierr = 0;
  ControlParameters cpDeck;
  RunBlocks rbDeck;
  m.cp = &cpDeck;
  DeckState s{m, {}, ierr, cpDeck, rbDeck};
  CardStream in(u);
  rdgap(in, s);
  EXPECT_TRUE(in.atBlockEnd());
  EXPECT_EQ(idpro[0], 40);
  // Word 3 stays 0 because no second card was read; vvec[1] is the y component, the 1. in field 5
  // of the main card.
  EXPECT_EQ(rptab[2], 0.0);
  EXPECT_EQ(vvec[1], 1.0);
}

TEST(Rdlink, RubberBearingWordsAndVector) {
  Read r =
      readBlock("nsp2", {
                            Line().fs(10, {"41", "3", "2", "12", "4", "250.", "0.35"}).f(5, "1"),
                            Line().fs(10, {"0.", "0.", "-1."}),
                            Line().fs(10, {"42", "1", "7", "10", "1", "10.", "20."}),
                        });
  EXPECT_TRUE(r.endedAtNextBlock);
  EXPECT_EQ(r.ierr, 0);
  ASSERT_EQ(r.c.props, 2);
  EXPECT_EQ(r.id(1), 41);
  // Type 4; word 1 takes the second field, 3, and the kind, grade and unit codes are stored as
  // reals in words 3-5.
  EXPECT_EQ(r.ipt(1, 5), 4);
  EXPECT_EQ(r.ipt(1, 1), 3);
  EXPECT_EQ(r.rpt(1, 1), 250.0);
  EXPECT_EQ(r.rpt(1, 2), 0.35);
  EXPECT_EQ(r.rpt(1, 3), 2.0);  // kind of bearing
  EXPECT_EQ(r.rpt(1, 4), 12.0); // rubber grade
  EXPECT_EQ(r.rpt(1, 5), 4.0);  // unit code
  // The vector 0, 0, -1 is kept with its negative sign.
  expectVector(r, 1, 0, 0, -1);
  EXPECT_EQ(r.rpt(2, 3), 7.0);
  EXPECT_EQ(r.rpt(2, 4), 10.0);
  EXPECT_EQ(r.rpt(2, 5), 1.0);
  expectVector(r, 2, 0, 0, 1);
}

// The law has skeletons for kinds 1 to 6 of grades 8, 10 and 12 and for kind 7 of grades 10 and
// 12, and four unit codes: every other code is an input error of the reader (a kind and its grade
// count once, a unit code apart).
TEST(Rdlink, RubberBearingCodesOutsideTheirListsAreErrors) {
  const struct {
    const char *kind, *grade, *unit;
    int errors;
  } cases[] = {{"1", "8", "1", 0},  {"6", "10", "2", 0}, {"7", "12", "3", 0},  {"7", "10", "4", 0},
               {"0", "12", "1", 1}, {"8", "12", "1", 1}, {"99", "12", "1", 1}, {"-1", "12", "1", 1},
               {"2", "9", "1", 1},  {"2", "0", "1", 1},  {"7", "8", "1", 1},   {"2", "12", "0", 1},
               {"2", "12", "5", 1}, {"9", "9", "9", 2}};
  // {"9", "9", "9"} has a bad kind with its grade and a bad unit, hence two errors; {"7", "8",
  // "1"} pairs a valid kind with a grade that kind does not have.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.grade + " " + c.unit);
    Read r = readBlock("nsp2", {Line().fs(10, {"41", "3", c.kind, c.grade, c.unit, "250.", "1."})});
    EXPECT_EQ(r.ierr, c.errors);
  }
}

TEST(Rdlink, SlidingSupportTypesWordsAndPositiveDs2) {
  struct Case {
    std::string variant, ds2;
    int type;
    bool error;
  } cases[] = {{"1", "-2.", 32, false},
               {"2", "0.", 31, false},
               {"0", "0.5", 30, true},
               {"5", "-0.5", 30, false}};
  for (const auto &c : cases) {
    Read r = readBlock("hsup", {Line()
                                    .fs(10, {"51", "2", c.variant, "1.", "2.", "3.", "4.", "5.",
                                             "6.", "7.", c.ds2})
                                    .f(5, "1"),
                                Line().fs(10, {"0.", "1.", "0.", "9.", "9.", "9.", "9."})});
    SCOPED_TRACE("variant " + c.variant + " ds2 " + c.ds2);
    EXPECT_TRUE(r.endedAtNextBlock);
    // Variant 1 gives type 32 and 2 gives 31, while 0 and 5 both give 30; only the positive ds2 of
    // 0.5 is an error.
    EXPECT_EQ(r.ipt(1, 5), c.type);
    EXPECT_EQ(r.ipt(1, 1), 2);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(r.rpt(1, k), k);
    EXPECT_EQ(r.rpt(1, 8), std::stod(c.ds2)); // stored all the same
    // The 9. values after the vector on the second card are not stored, so word 9 stays 0.
    EXPECT_EQ(r.rpt(1, 9), 0.0);
    expectVector(r, 1, 0, 1, 0);
    EXPECT_EQ(r.ierr, c.error ? 1 : 0);
    EXPECT_EQ(linesWith(r.listing, "ds2"), c.error ? 1 : 0);
  }
  // The blank fields read as 0, ds2 = 12.5 lands in word 8, and without a flag the vector is the
  // default.
  Read r = readBlock("hsup", {Line().fs(10, {"52", "1", "0", "", "", "", "", "", "", "", "12.5"})});
  EXPECT_EQ(r.listing, "** error ds2 must be negative or zero but ds2=     12.5000\n");
  expectVector(r, 1, 0, 0, 1);
}

TEST(Rdlink, LinksWithPlayKeepOrTurnTheSignOfThePlay) {
  // play, k1, k2, Fy; a zero second stiffness is a perfectly plastic link and stays valid.
  const std::vector<std::string> cards = {
      Line().fs(10, {"61", "3", "-0.5", "1000.", "0.", "50."}).f(5, "1"),
      Line().fs(10, {"1.", "0.", "0.", "7.", "7.", "7."}),
      Line().fs(10, {"62", "1", "0.2", "0.", "10.", "5."}),
  };
  struct Case {
    std::string kw;
    int type;
    double play;
  } cases[] = {{"pcca", 5, -0.5}, {"pivo", 7, 0.5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kw);
    // Both keywords read the same cards; only the type and the sign of the play differ, pcca
    // keeping -0.5 and pivo storing 0.5.
    Read r = readBlock(c.kw, cards);
    EXPECT_TRUE(r.endedAtNextBlock);
    ASSERT_EQ(r.c.props, 2);
    EXPECT_EQ(r.id(1), 61);
    EXPECT_EQ(r.ipt(1, 5), c.type);
    EXPECT_EQ(r.ipt(1, 1), 3);
    EXPECT_EQ(r.rpt(1, 1), c.play);
    EXPECT_EQ(r.rpt(1, 2), 1000.0);
    EXPECT_EQ(r.rpt(1, 3), 0.0);
    EXPECT_EQ(r.rpt(1, 4), 50.0);
    expectVector(r, 1, 1, 0, 0);
    // Property 62 has no flag, so its vector is the default.
    expectVector(r, 2, 0, 0, 1);
    // Property 62 has k1 = 0: one error naming it.
    EXPECT_EQ(r.ierr, 1);
    EXPECT_EQ(linesWith(r.listing, "/" + c.kw + " property        62"), 1) << r.listing;
    EXPECT_EQ(linesWith(r.listing, "k1"), 1);
  }
}

TEST(Rdlink, DansAndOonsExchangeTheirRealsPairwise) {
  // r1 .. r6 = 1 .. 6 on both keywords.
  const std::vector<std::string> six = {
      Line().fs(10, {"71", "4", "1.", "2.", "3.", "4.", "5.", "6."}).f(5, "1"),
      Line().fs(10, {"0.", "-1.", "0."})};
  Read o = readBlock("oons", six);
  EXPECT_TRUE(o.endedAtNextBlock);
  EXPECT_EQ(o.ierr, 0);
  // Type 9 for oons; dans below gets 8.
  EXPECT_EQ(o.ipt(1, 5), 9);
  EXPECT_EQ(o.ipt(1, 1), 4);
  // oons swaps every pair: r1 .. r6 = 1 .. 6 become 2, 1, 4, 3, 6, 5.
  const double oons[] = {2, 1, 4, 3, 6, 5};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(o.rpt(1, k), oons[k - 1]) << "oons word " << k;
  expectVector(o, 1, 0, -1, 0);

  Read d = readBlock("dans", six);
  EXPECT_TRUE(d.endedAtNextBlock);
  EXPECT_EQ(d.ierr, 0);
  EXPECT_EQ(d.ipt(1, 5), 8);
  // dans swaps only the first two pairs and keeps r5 and r6 in place.
  const double dans[] = {2, 1, 4, 3, 5, 6};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(d.rpt(1, k), dans[k - 1]) << "dans word " << k;
  expectVector(d, 1, 0, -1, 0);
}

TEST(Rdlink, DansDefaultsTheFirstSkeletonPoint) {
  struct Case {
    std::string r1, r2, r3, r4, r6;
    double w1, w2, w6;
  } cases[] = {
      {"9.", "0.", "10.", "20.", "3.", 4, 2, 9}, // word 6 takes r1 as read, not 2
      {"1.", "-1.", "10.", "20.", "3.", 4, 2, 3},
      {"1.", "2.", "10.", "20.", "0.5", 2, 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("r1 " + c.r1 + " r2 " + c.r2);
    // The fields after the id and the direction are r1, r2, r3, r4, r5 = 0.7 and r6.
    Read r = readBlock("dans", {Line().fs(10, {"81", "1", c.r1, c.r2, c.r3, c.r4, "0.7", c.r6})});
    EXPECT_TRUE(r.endedAtNextBlock);
    EXPECT_EQ(r.ierr, 0) << r.listing;
    // Case 1: r2 = 0 gives words 1 and 2 the values r4/5 = 4 and r3/5 = 2, even though r1 is 9.
    // Case 2 does the same for r2 = -1. Case 3 keeps r2 = 2 and r1 = 1 as read.
    EXPECT_EQ(r.rpt(1, 1), c.w1);
    EXPECT_EQ(r.rpt(1, 2), c.w2);
    // Words 3 and 4 hold r4 and r3, the second pair swapped; word 5 holds 0.7 as read.
    EXPECT_EQ(r.rpt(1, 3), std::stod(c.r4));
    EXPECT_EQ(r.rpt(1, 4), std::stod(c.r3));
    EXPECT_EQ(r.rpt(1, 5), 0.7);
    // Word 6 is 9 in case 1 (r1 as read), 3 in case 2 (r6) and 1 in case 3, where r6 = 0.5 gives
    // way to r1 = 1.
    EXPECT_EQ(r.rpt(1, 6), c.w6);
    expectVector(r, 1, 0, 0, 1);
  }
}

TEST(Rdlink, DansSkeletonValuesThatTheLawDividesBy) {
  // Words after the defaults: p1 = r2 (or r4/5), p2 = r1 (or r3/5), p3 = r4, p4 = r3.
  struct Case {
    std::string name, r1, r2, r3, r4;
    int errors;
    std::string what;
  } cases[] = {
      {"p1 = 0 and p3 = p1 after the default", "1.", "0.", "10.", "0.", 2, "p1 may not be 0"},
      {"p3 = p1", "1.", "2.", "10.", "2.", 1, "p3 and p1"},
      {"p4 = p2", "1.", "2.", "1.", "5.", 1, "p4 and p2"},
      {"r2 = 0 replaced by a fifth of r4", "1.", "0.", "10.", "20.", 0, ""}, // p1 = 4
      {"negative values", "-1.", "-2.", "-3.", "-4.", 0, ""},                // p1 = -0.8, p3 = -4
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Only r1 to r4 are given; r5 and r6 read as blank.
    Read r = readBlock("dans", {Line().fs(10, {"91", "1", c.r1, c.r2, c.r3, c.r4})});
    EXPECT_TRUE(r.endedAtNextBlock);
    EXPECT_EQ(r.ierr, c.errors) << r.listing;
    // Every error line names property 91, so the number of such lines equals the error count.
    EXPECT_EQ(linesWith(r.listing, "/dans property        91"), c.errors);
    if (!c.what.empty()) {
      EXPECT_EQ(linesWith(r.listing, c.what), 1) << r.listing;
    }
  }
}

TEST(Rdlink, NonlinearSpringValuesThatTheLawDividesBy) {
  struct Case {
    std::string name, p3;
    std::vector<std::string> points; // one string per point card
    int n;
    int errors;
  } cases[] = {
      {"p3 = 1", "1.", {Line().fs(10, {"0.", "1.", "1.", "1.", "1.", "1."})}, 2, 1},
      {"equal abscissae of two points",
       "2.",
       {Line().fs(10, {"1.", "1.", "1.", "1.", "2.", "2."})},
       2,
       1},
      {"equal abscissae in the first segment",
       "2.",
       {Line().fs(10, {"0.", "1.", "1.", "0.", "2.", "2."}), Line().fs(10, {"3.", "3.", "3."})},
       3,
       1},
      {"equal abscissae in the last segment",
       "2.",
       {Line().fs(10, {"0.", "1.", "1.", "1.", "2.", "2."}),
        Line().fs(10, {"2.", "1.", "1.", "2.", "2.", "2."})},
       4,
       1},
      {"a step inside the curve",
       "2.",
       {Line().fs(10, {"0.", "1.", "1.", "1.", "2.", "2."}),
        Line().fs(10, {"1.", "1.", "1.", "2.", "2.", "2."})},
       4,
       0},
      {"everything at once",
       "1.",
       {Line().fs(10, {"0.", "1.", "1.", "0.", "2.", "2."}), Line().fs(10, {"0.", "1.", "1."})},
       3,
       3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> cards = {
        Line().fs(10, {"95", "1", "1.", "1.", c.p3, std::to_string(c.n)})};
    cards.insert(cards.end(), c.points.begin(), c.points.end());
    Read r = readBlock("nspr", cards);
    EXPECT_TRUE(r.endedAtNextBlock);
    EXPECT_EQ(r.ierr, c.errors) << r.listing;
    EXPECT_EQ(linesWith(r.listing, "/nspr property        95"), c.errors) << r.listing;
    // p3 = 1 is an error yet is stored unchanged in word 3.
    EXPECT_EQ(r.rpt(1, 3), std::stod(c.p3)); // stored all the same
  }
}

TEST(Rdlink, TakeLinkCards) {
  Read r = readBlock(
      "take", {
                  // Without a flag: words 8-13 stay 0 and the vector is the default.
                  Line().fs(10, {"101", "2", "1", "1.", "2.", "3.", "4.", "0.", "0."}),
                  // Card 2 and card 3.
                  Line().fs(10, {"102", "3", "2", "1.", "2.", "3.", "4.", "-0.4", "1.5"}).f(5, "1"),
                  Line().skip(30).fs(10, {"8.", "9.", "10.", "11.", "12.", "13."}).f(5, "2"),
                  Line().fs(10, {"0.", "0.", "2.", "5", "6.", "7."}),
                  // Card 2 without card 3.
                  Line().fs(10, {"103", "1", "7", "1.", "2."}).skip(40).f(5, "1"),
                  Line().fs(10, {"xx", "xx", "xx"}).fs(10, {"1.", "", "", "", "", "6."}),
              });
  EXPECT_TRUE(r.endedAtNextBlock);
  EXPECT_EQ(r.ierr, 0);
  ASSERT_EQ(r.c.props, 3);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(r.id(p), 100 + p);
    EXPECT_EQ(r.ipt(p, 5), 33);
  }
  EXPECT_EQ(r.ipt(1, 1), 2);
  // Law 1 from field 3 goes to word 6; fields 4-7 fill words 1-4, and fields 8 and 9 go to words 5
  // and 7.
  EXPECT_EQ(r.rpt(1, 6), 1.0);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(r.rpt(1, k), k);
  EXPECT_EQ(r.rpt(1, 5), 0.0); // zeros stay as read
  EXPECT_EQ(r.rpt(1, 7), 0.0);
  for (int k = 8; k <= 13; ++k) EXPECT_EQ(r.rpt(1, k), 0.0);
  expectVector(r, 1, 0, 0, 1);

  // Property 102's flag in columns 91-95 brings card 2, whose fields 4-9 are words 8-13. Card 2's
  // flag 2 brings card 3, which carries the vector 0, 0, 2.
  EXPECT_EQ(r.ipt(2, 1), 3);
  EXPECT_EQ(r.rpt(2, 6), 2.0);
  EXPECT_EQ(r.rpt(2, 5), -0.4);
  EXPECT_EQ(r.rpt(2, 7), 1.5);
  for (int k = 8; k <= 13; ++k) EXPECT_EQ(r.rpt(2, k), k);
  expectVector(r, 2, 0, 0, 2);

  // Property 103's card 2 has no flag, so there is no card 3. Its "xx" fields 1-3 are not read,
  // and fields 4 and 9 give words 8 and 13.
  EXPECT_EQ(r.rpt(3, 6), 7.0);
  EXPECT_EQ(r.rpt(3, 8), 1.0);
  EXPECT_EQ(r.rpt(3, 13), 6.0);
  expectVector(r, 3, 0, 0, 1);
}

TEST(Rdlink, PropertiesFollowTheRecordsAlreadyStored) {
  // A second keyword block appends after the first: the counter is carried over.
  TempDir dir;
  const std::string text = std::string(Line().fs(10, {"7", "1", "1.", "2."})) + "\n" +
                           std::string(Line().fs(10, {"8", "0", "5.", "0.", "0.", "0."})) + "\n" +
                           "/forc\n";
  test::writeFile(dir / "s.ind", text);
  TextUnit u;
  ASSERT_TRUE(u.openRead((dir / "s.ind").string()));
  std::vector<std::int32_t> idpro(3), iptab(24);
  std::vector<double> rptab(72), vvec(9);
  Model m{};
  m.idpro = idpro;
  m.iptab = iptab;
  m.rptab = rptab;
  m.vvec = vvec;
  std::int32_t ierr = 0;
  ControlParameters cpDeck;
  RunBlocks rbDeck;
  m.cp = &cpDeck;
  DeckState s{m, {}, ierr, cpDeck, rbDeck};
  // Slot 1 counts as already taken, so the first property stored goes to index 1 and idpro[0]
  // keeps its 0.
  s.c.props = 1;
  CardStream in(u);
  listing().capture();
  // Each call takes one card and advances the shared counter, so rdscal writes after rdpivo's
  // record, and the stream then stands at /forc.
  rdpivo(in, s, 1);
  rdscal(in, s, 1);
  listing().close();
  EXPECT_TRUE(in.atBlockEnd());
  EXPECT_EQ(s.c.props, 3);
  EXPECT_EQ(idpro[0], 0);
  EXPECT_EQ(idpro[1], 7);
  // Property 2's word 5 is pivo's type 7, and its word 2 is the card's 2.
  EXPECT_EQ(iptab[8 + 4], 7);
  EXPECT_EQ(rptab[24 + 1], 2.0);
  EXPECT_EQ(idpro[2], 8);
  // Property 3 has variant 0 and gets type 1 and first real 5.; with no flag its z component is
  // the default 1.
  EXPECT_EQ(iptab[16 + 4], 1);
  EXPECT_EQ(rptab[48], 5.0);
  EXPECT_EQ(vvec[8], 1.0);
}

TEST(Rdlink, LinkDirectionsAndTheValuesTheirLawsDivideBy) {
  // The one-dof links act on local direction 1 to 6; the oons law divides by d1, d2 - d1 and
  // d3 - d2 (card pairs (F, d): words 1, 3, 5 = r2, r4, r6); every take law's stiffness by word
  // 2, the piecewise-linear take law (3) by D1 - E1, D2 - D1 and E2 - E1 (words 2, 4, 9, 11).
  struct Case {
    std::string name, kw;
    std::vector<std::string> cards;
    std::vector<std::string> errors; // the texts after "property <id>: ", in order
  };
  const std::string dir = "the local direction must lie from 1 to 6";
  const Case cases[] = {
      {"pcca 0", "pcca", {Line().fs(10, {"11", "0", "0.1", "100.", "10.", "50."})}, {dir}},
      {"pivo 7", "pivo", {Line().fs(10, {"11", "7", "0.1", "100.", "10.", "50."})}, {dir}},
      {"pcca 6", "pcca", {Line().fs(10, {"11", "6", "0.1", "100.", "10.", "50."})}, {}},
      {"nspr -1",
       "nspr",
       {Line().fs(10, {"11", "-1", "50.", "10.", "5.", "2"}),
        Line().fs(10, {"0.", "1.", "1.", "10.", "1.", "1."})},
       {dir}},
      {"dans 9",
       "dans",
       {Line().fs(10, {"11", "9", "100.", "1.", "150.", "3.", "5.", "120."})},
       {dir}},
      {"oons sound",
       "oons",
       {Line().fs(10, {"11", "1", "100.", "1.", "150.", "3.", "160.", "5."})},
       {}},
      {"oons d1 = 0",
       "oons",
       {Line().fs(10, {"11", "1", "100.", "0.", "150.", "3.", "160.", "5."})},
       {"the first deformation d1 may not be 0"}},
      {"oons d2 = d1 and direction 0",
       "oons",
       {Line().fs(10, {"11", "0", "100.", "1.", "150.", "1.", "160.", "5."})},
       {dir, "the deformations d2 and d1 may not be equal"}},
      {"oons d3 = d2",
       "oons",
       {Line().fs(10, {"11", "1", "100.", "1.", "150.", "3.", "160.", "3."})},
       {"the deformations d3 and d2 may not be equal"}},
      {"take law 1 with dy = 0",
       "take",
       {Line().fs(10, {"11", "1", "1", "100."})},
       {"the deformation of word 2 may not be 0"}},
      {"take law 2 sound",
       "take",
       {Line().fs(10, {"11", "2", "2", "100.", "1.", "", "", "0.5"})},
       {}},
      {"take law 3 sound",
       "take",
       {Line().fs(10, {"11", "1", "3", "100.", "1.", "150.", "3."}).skip(20).f(5, "1"),
        Line().skip(30).fs(10, {"-50.", "-1.", "-80.", "-2."})},
       {}},
      {"take law 3 with equal breakpoints",
       "take",
       {Line().fs(10, {"11", "1", "3", "100.", "1.", "150.", "1."}).skip(20).f(5, "1"),
        Line().skip(30).fs(10, {"-50.", "1.", "-80.", "1."})},
       {"the breakpoint deformations D1 and E1 may not be equal",
        "the breakpoint deformations D2 and D1 may not be equal",
        "the breakpoint deformations E2 and E1 may not be equal"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Read r = readBlock(c.kw, c.cards);
    EXPECT_TRUE(r.endedAtNextBlock);
    // Each case holds one property, id 11.
    ASSERT_EQ(r.c.props, 1);
    std::string expected;
    for (const std::string &e : c.errors)
      expected += " ** error ** /" + c.kw + " property        11: " + e + "\n";
    // The listing must equal the expected error lines exactly and in order, so a sound card writes
    // nothing at all.
    EXPECT_EQ(r.listing, expected);
    EXPECT_EQ(r.ierr, static_cast<std::int32_t>(c.errors.size()));
  }
}

} // namespace
} // namespace tamos
