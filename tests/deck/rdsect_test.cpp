/*
 * Tests rdsect, which reads a /sect block of section header cards, each followed by its block and
 * deck cards. It stores them into a Model's property words, vector table and per-record integer
 * and real tables. CardText places right-justified values at given columns, and block and deck lay
 * out the two record card formats. Sections owns the zeroed tables, points the Model at them, and
 * runs the reader over cards written to a scratch file while capturing the listing. The expected
 * words are traced by hand from the cards: division counts, default materials, thickness defaults,
 * radian angles, running cell counts and the reordering of deck reals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/units.hpp"
#include "deck/reader.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

// A card built field by field, each value right-justified in its columns.
struct CardText {
  std::string text;
  CardText &at(int col, const std::string &value, int width = 10) {
    // Grows the text to the field's last column first, so fields can be set in any order and the
    // gaps stay blank.
    if (text.size() < static_cast<size_t>(col + width - 1))
      text.resize(static_cast<size_t>(col + width - 1), ' ');
    // Columns are 1-based. The value replaces columns col to col + width - 1 and must fit in
    // width.
    text.replace(static_cast<size_t>(col - 1), static_cast<size_t>(width),
                 std::string(static_cast<size_t>(width) - value.size(), ' ') + value);
    return *this;
  }
};

// Block card (2I10, 6R10, 2I10).
std::string block(const std::string &nt, const std::string &nw,
                  const std::vector<std::string> &reals, const std::string &mat,
                  const std::string &kind) {
  CardText c;
  c.at(1, nt).at(11, nw);
  // The k-th real starts at column 21 + 10k, so six reals fill columns 21-80 ahead of the integers
  // at 81 and 91.
  for (size_t k = 0; k < reals.size(); ++k) c.at(21 + 10 * static_cast<int>(k), reals[k]);
  return c.at(81, mat).at(91, kind).text;
}

// Deck card (2I10, 7R10, I10).
std::string deck(const std::string &n, const std::string &mat,
                 const std::vector<std::string> &reals, const std::string &kind) {
  CardText c;
  c.at(1, n).at(11, mat);
  // Seven reals fill columns 21-90, which leaves the kind at 91.
  for (size_t k = 0; k < reals.size(); ++k) c.at(21 + 10 * static_cast<int>(k), reals[k]);
  return c.at(91, kind).text;
}

// Section tables over local arrays, zeroed, and the reader's state over them.
struct Sections {
  // Sized per property (8 integer words, 24 real words, 3 vector values) and per record (4 integer
  // words, 6 real words) to match the strides of ip, rp, vec, irec and rrec.
  std::vector<std::int32_t> idpro, iptab, isblk;
  std::vector<double> rptab, vvec, rsblk;
  ControlParameters cpDeck;
  RunBlocks rbDeck;
  Model m{};
  std::int32_t ierr = 0;
  // Declared after m, ierr and the control blocks it is built from, so they exist when it is
  // constructed.
  DeckState s{m, ReadCounters{}, ierr, cpDeck, rbDeck};
  std::string listing;

  Sections(int nprop, int nrec)
      : idpro(nprop), iptab(8 * nprop), isblk(4 * nrec), rptab(24 * nprop), vvec(3 * nprop),
        rsblk(6 * nrec) {
    // The Model is pointed at these vectors so that the reader's writes land in them; the vectors
    // are never resized afterwards.
    m.cp = &cpDeck;
    m.idpro = idpro;
    m.iptab = iptab;
    m.isblk = isblk;
    m.rptab = rptab;
    m.vvec = vvec;
    m.rsblk = rsblk;
  }

  // Runs the reader over the cards of one /sect block holding `nsect` sections.
  void read(const std::vector<std::string> &cards, std::int32_t nsect) {
    test::TempDir dir;
    std::string text;
    for (const auto &c : cards) text += c + "\n";
    test::writeFile(dir / "scratch", text);
    TextUnit unit;
    ASSERT_TRUE(unit.openRead((dir / "scratch").string()));
    CardStream in(unit);
    // s.in points at the local stream only for the call and is reset afterwards, because the
    // stream does not outlive read.
    s.in = &in;
    tamos::listing().capture();
    rdsect(in, s, nsect);
    s.in = nullptr;
    // listing keeps only this call's capture, replacing the text of any earlier read.
    listing = tamos::listing().captured();
    tamos::listing().close();
  }

  // All accessors are 1-based: property p and word k, record b, or the vector of property p.
  std::int32_t ip(int p, int k) const { return iptab[static_cast<size_t>(8 * (p - 1) + k - 1)]; }
  double rp(int p, int k) const { return rptab[static_cast<size_t>(24 * (p - 1) + k - 1)]; }
  std::vector<std::int32_t> irec(int b) const {
    return {isblk.begin() + 4 * (b - 1), isblk.begin() + 4 * b};
  }
  std::vector<double> rrec(int b) const {
    return {rsblk.begin() + 6 * (b - 1), rsblk.begin() + 6 * b};
  }
  std::vector<double> vec(int p) const {
    return {vvec.begin() + 3 * (p - 1), vvec.begin() + 3 * p};
  }
};

void expectReals(const std::vector<double> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  // Labels each mismatch with its 1-based word number.
  for (size_t k = 0; k < want.size(); ++k) EXPECT_DOUBLE_EQ(got[k], want[k]) << "word " << k + 1;
}

// Degrees converted with pi = 3.1415927: 90 deg -> 1.57079635, 45 deg -> 0.785398175.
constexpr double kQuarter = 1.57079635, kEighth = 0.785398175;

TEST(Rdsect, BlocksAndDecksOfOneSection) {
  // One property, and five record slots for three blocks and two decks.
  Sections t(1, 5);
  // Every "no effect" field of the header holds a value, so that a field read from the wrong
  // columns shows.
  const std::string header = CardText{}
                                 .at(1, "101")
                                 .at(11, "7")
                                 .at(21, "3")
                                 .at(31, "2")
                                 .at(56, "99")
                                 .at(66, "0.")
                                 .at(76, "-1.")
                                 .at(86, "0.")
                                 .at(96, "3.5")
                                 .at(106, "4.5")
                                 .at(116, "8")
                                 .at(126, "1.2")
                                 .at(136, "0.")
                                 .at(146, "-3.")
                                 .text;
  // Header: id 101, material 7, 3 blocks and 2 decks, with the vector (0, -1, 0) in columns 66-95.
  // Columns 126, 136 and 146 hold 1.2, 0. and -3.
  t.read({header,
          // straight, t2 = 0 takes t1, material 0 takes the section's 7
          block("2", "3", {"0.", "0.", "10.", "0.", "0.5", "0."}, "0", "0"),
          // division counts 0 and -3 become 1; t2 = -1 takes t1; a positive flag is straight
          block("0", "-3", {"0.", "0.", "0.", "5.", "0.4", "-1."}, "9", "5"),
          // arc with r2 - r1 = 0.1, angles 0 and 90 degrees
          block("2", "4", {"10.", "0.", "10.1", "90.", "1.", "2."}, "0", "-1"),
          // straight deck of 3 points; its material 0 stays 0
          deck("3", "0", {"1.", "1.", "1.", "3.", "0.2", "0.", "0."}, "0"),
          // arc deck: r, theta1, (unused), theta2, A, yc, zc
          deck("4", "5", {"8.", "-45.", "99.", "45.", "0.3", "1.5", "-2.5"}, "-1")},
         1);

  EXPECT_EQ(t.ierr, 0);
  EXPECT_EQ(t.listing, "");
  EXPECT_EQ(t.s.c.props, 1);
  EXPECT_EQ(t.s.c.blocks, 5);
  EXPECT_EQ(t.idpro[0], 101);
  const std::vector<std::int32_t> words = {t.ip(1, 1), t.ip(1, 2), t.ip(1, 3), t.ip(1, 4),
                                           t.ip(1, 5), t.ip(1, 6), t.ip(1, 7), t.ip(1, 8)};
  // Words 1 and 2 take the block and deck counts; word 4 is 0 because no records precede this
  // section.
  EXPECT_EQ(words, (std::vector<std::int32_t>{3, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(t.rp(1, 8), 1.2);
  // The 0. and -3. of columns 136 and 146 both come out as 1.0, while the 1.2 in word 8 is kept.
  EXPECT_DOUBLE_EQ(t.rp(1, 9), 1.0);
  EXPECT_DOUBLE_EQ(t.rp(1, 10), 1.0);
  expectReals(t.vec(1), {0, -1, 0});

  // Word 3 is the running cell count: 0, 2 x 3, + 1 x 1, + 2 x 4, + 3.
  EXPECT_EQ(t.irec(1), (std::vector<std::int32_t>{2, 3, 0, 7}));
  EXPECT_EQ(t.irec(2), (std::vector<std::int32_t>{1, 1, 6, 9}));
  EXPECT_EQ(t.irec(3), (std::vector<std::int32_t>{2, 4, 7, 1000007}));
  EXPECT_EQ(t.irec(4), (std::vector<std::int32_t>{1, 3, 15, 0}));
  EXPECT_EQ(t.irec(5), (std::vector<std::int32_t>{1, 4, 18, 1000005}));
  // Word 6 of a block is t2, which takes t1 when t2 is 0 or -1.
  expectReals(t.rrec(1), {0, 0, 10, 0, 0.5, 0.5});
  expectReals(t.rrec(2), {0, 0, 0, 5, 0.4, 0.4});
  // Arc angles are stored in radians (90 degrees becomes kQuarter), and t1 and t2 = 1 and 2 are
  // kept.
  expectReals(t.rrec(3), {10, 0, 10.1, kQuarter, 1, 2});
  // A straight deck stores y1, z1, y2, z2, then 0, with its A of 0.2 moved to word 6.
  expectReals(t.rrec(4), {1, 1, 1, 3, 0, 0.2});
  // An arc deck stores r, theta1, theta2, yc, zc and A; the unused 99 is dropped.
  expectReals(t.rrec(5), {8, -kEighth, kEighth, 1.5, -2.5, 0.3});
}

TEST(Rdsect, SectionsFollowOneAnother) {
  Sections t(3, 3);
  t.read(
      {// blank vector columns: (0, 0, 1)
       CardText{}.at(1, "1").at(11, "3").at(21, "1").at(31, "1").text,
       block("1", "1", {"0.", "0.", "1.", "0.", "0.1", "0.1"}, "0", "0"),
       // one point at equal end points is accepted
       deck("1", "0", {"2.", "2.", "2.", "2.", "0.5", "0.", "0."}, "0"),
       // no block and no deck; an explicit zero vector is replaced as well
       CardText{}.at(1, "2").at(11, "3").at(66, "0.").at(76, "-0.").at(86, "0.").text,
       CardText{}.at(1, "3").at(11, "4").at(21, "1").at(66, "0.").at(76, "0.").at(86, "-2.").text,
       block("3", "2", {"1.", "0.", "2.", "180.", "0.", "0."}, "0", "-1")},
      3);

  // On failure, the listing is printed to show what was reported.
  EXPECT_EQ(t.ierr, 0) << t.listing;
  EXPECT_EQ(t.s.c.props, 3);
  EXPECT_EQ(t.s.c.blocks, 3);
  EXPECT_EQ(t.idpro, (std::vector<std::int32_t>{1, 2, 3}));
  // Word 4: the records stored before the section.
  EXPECT_EQ(t.ip(1, 4), 0);
  // Section 1 stored one block and one deck and section 2 stored none, so sections 2 and 3 both
  // see 2 earlier records.
  EXPECT_EQ(t.ip(2, 4), 2);
  EXPECT_EQ(t.ip(3, 4), 2);
  EXPECT_EQ(t.ip(2, 1), 0);
  EXPECT_EQ(t.ip(2, 2), 0);
  // Section 1's one-point deck: count 1 after the block's 1 x 1 cells, material 0.
  EXPECT_EQ(t.irec(2), (std::vector<std::int32_t>{1, 1, 1, 0}));
  // The third section's cell count starts again at 0.
  EXPECT_EQ(t.irec(3), (std::vector<std::int32_t>{3, 2, 0, 1000004}));
  // 180 degrees is twice kQuarter, and the arc's zero t1 and t2 stay 0.
  expectReals(t.rrec(3), {1, 0, 2, 2 * kQuarter, 0, 0});
  expectReals(t.vec(1), {0, 0, 1});
  // An explicit (0, -0, 0) is replaced by (0, 0, 1), as a blank vector is, while (0, 0, -2) is
  // kept.
  expectReals(t.vec(2), {0, 0, 1});
  expectReals(t.vec(3), {0, 0, -2});
  // Blank columns for words 8-10 give 1.0 in every section.
  for (int p = 1; p <= 3; ++p)
    for (int k = 8; k <= 10; ++k) EXPECT_DOUBLE_EQ(t.rp(p, k), 1.0);
}

TEST(Rdsect, GeometryAndPinErrorsAreCountedAndTheRecordsKept) {
  Sections t(1, 4);
  // Header id 55, material 1, 2 blocks and 2 decks, plus a one-column pin flag in column 41 that
  // the listing reports as not allowed for section data.
  t.read({CardText{}.at(1, "55").at(11, "1").at(21, "2").at(31, "2").at(41, "1", 1).text,
          // a wall 1e-6 long
          block("1", "1", {"1.5", "2.", "1.5", "2.000001", "0.1", "0."}, "0", "0"),
          // an arc without radial depth
          block("1", "1", {"10.", "0.", "10.", "30.", "0.", "0."}, "0", "-1"),
          // two points at one place
          deck("2", "1", {"3.", "3.", "3.", "3.", "0.5", "0.", "0."}, "0"),
          // an arc deck has no geometry test
          deck("5", "1", {"0.", "0.", "0.", "0.", "0.", "0.", "0."}, "-1")},
         1);

  // Four errors are counted: the pin flag, the 1e-6 wall taken as one point, the arc with r1 = r2,
  // and the coincident deck points. The arc deck adds none.
  EXPECT_EQ(t.ierr, 4);
  // Each report is followed by the line number of the card that caused it.
  EXPECT_EQ(t.listing,
            "**error>> Now section data can not use pin release condition sid=        55\n"
            " ** card on line       1 of the deck text file\n"
            " *** error wrong center coordinates ** sid=      55\n"
            " block no.=   1 y1,z1=      1.5000      2.0000 y2,z2=      1.5000      2.0000\n"
            " ** /sect id=      55 block no.=   1: its end points y1, z1 and y2, z2 (columns"
            " 21-60) are one point; a straight block runs from the first to the second: write"
            " the two ends of its line\n"
            " ** card on line       2 of the deck text file\n"
            " *** error wrong radius **\n"
            " block no.=       2 r1=     10.0000 r2=     10.0000\n"
            " ** card on line       3 of the deck text file\n"
            " *** error wrong center coordinates ** sid=      55\n"
            " deck no.=   1 y1,z1=      3.0000      3.0000 y2,z2=      3.0000      3.0000\n"
            " ** /sect id=      55 deck no.=   1: its end points y1, z1 and y2, z2 (columns"
            " 21-60) are one point; a straight row of fibres runs from the first to the second:"
            " write the two ends of its line\n"
            " ** card on line       4 of the deck text file\n");
  // With the pin flag given, word 7 is expected to be 2048.
  EXPECT_EQ(t.ip(1, 7), 2048);
  // All four records are stored despite the errors.
  EXPECT_EQ(t.s.c.blocks, 4);
  EXPECT_EQ(t.irec(1), (std::vector<std::int32_t>{1, 1, 0, 1}));
  EXPECT_EQ(t.irec(2), (std::vector<std::int32_t>{1, 1, 1, 1000001}));
  EXPECT_EQ(t.irec(3), (std::vector<std::int32_t>{1, 2, 2, 1}));
  EXPECT_EQ(t.irec(4), (std::vector<std::int32_t>{1, 5, 4, 1000001}));
  // The wall's z2 is kept exactly as read, even though the listing shows it to four decimals.
  expectReals(t.rrec(1), {1.5, 2, 1.5, 2.000001, 0.1, 0.1});
}

TEST(RdsectDeathTest, MoreRecordsThanTheTablesHoldStopsTheRun) {
  // Room for one record, while the header announces two blocks.
  Sections t(1, 1);
  const std::vector<std::string> cards = {
      CardText{}.at(1, "1").at(11, "1").at(21, "2").text,
      block("1", "1", {"0.", "0.", "1.", "0.", "0.1", "0."}, "0", "0"),
      block("1", "1", {"0.", "0.", "1.", "0.", "0.1", "0."}, "0", "0")};
  // stderr is attached inside the child so the fatal message reaches the stream EXPECT_EXIT
  // matches; the run must end with exit code 2.
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        t.read(cards, 1);
      },
      testing::ExitedWithCode(2), "more section blocks than the pre-scan counted");
}

} // namespace
} // namespace tamos
