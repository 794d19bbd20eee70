#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/units.hpp"
#include "deck/reader.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

// A card of fields of 10 columns from column 1 on, each value right-justified; further text can
// be put at any column.
struct CardText {
  std::string text;
  explicit CardText(std::initializer_list<std::string> fields = {}) {
    int col = 1;
    for (const auto &f : fields) {
      at(col, f);
      col += 10;
    }
  }
  CardText &at(int col, const std::string &value, int width = 10) {
    if (text.size() < static_cast<size_t>(col + width - 1))
      text.resize(static_cast<size_t>(col + width - 1), ' ');
    text.replace(static_cast<size_t>(col - 1), static_cast<size_t>(width),
                 std::string(static_cast<size_t>(width) - value.size(), ' ') + value);
    return *this;
  }
  operator std::string() const { return text; }
};

using Reader = void (*)(CardStream &, DeckState &, std::int32_t);

// Shell and property tables over local arrays and the reader's state over them. The tables
// start zeroed, except lpros4, whose second words the readers must leave alone.
struct Shells {
  std::vector<std::int32_t> idsh, lpros4, lnods4, idpro, iptab;
  std::vector<double> rptab, vvec, thtab;
  Model m{};
  std::int32_t ierr = 0;
  ControlParameters cp;
  RunBlocks rb;
  DeckState s{m, ReadCounters{}, ierr, cp, rb};
  std::string listing;

  // `nshell` shells (five lnods4 words each, as the work area reserves), `nprop` properties and
  // `rows` thickness-rule rows of `lthtab` values per vector.
  Shells(int nshell, int nprop, int rows, int lthtab)
      : idsh(nshell), lpros4(2 * nshell, -1), lnods4(5 * nshell), idpro(nprop), iptab(8 * nprop),
        rptab(24 * nprop), vvec(3 * nprop), thtab(3 * lthtab * rows) {
    m.idsh = idsh;
    m.lpros4 = lpros4;
    m.lnods4 = lnods4;
    m.idpro = idpro;
    m.iptab = iptab;
    m.rptab = rptab;
    m.vvec = vvec;
    m.thtab = thtab;
    cp.lthtab = lthtab;
    m.cp = &cp;
  }
  Shells(const Shells &) = delete;

  // Runs `reader` over the cards of one keyword block counted as `ncard` cards.
  void read(Reader reader, const std::vector<std::string> &cards, std::int32_t ncard) {
    test::TempDir dir;
    std::string text;
    for (const auto &c : cards) text += c + "\n";
    test::writeFile(dir / "scratch", text);
    TextUnit unit;
    ASSERT_TRUE(unit.openRead((dir / "scratch").string()));
    CardStream in(unit);
    tamos::listing().capture();
    reader(in, s, ncard);
    listing += tamos::listing().captured();
    tamos::listing().close();
  }

  std::vector<std::int32_t> ip(int p) const {
    return {iptab.begin() + 8 * (p - 1), iptab.begin() + 8 * (p - 1) + 5};
  }
  double rp(int p, int k) const { return rptab[static_cast<size_t>(24 * (p - 1) + k - 1)]; }
  // Vector v (1 positions, 2 weights, 3 materials) of thickness-rule row r, all lthtab values.
  std::vector<double> row(int r, int v) const {
    const auto len = static_cast<size_t>(cp.lthtab);
    const auto first = thtab.begin() + static_cast<std::ptrdiff_t>(len * (3 * (r - 1) + v - 1));
    return {first, first + static_cast<std::ptrdiff_t>(len)};
  }
};

void expectReals(const std::vector<double> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_DOUBLE_EQ(got[k], want[k]) << "value " << k + 1;
}

TEST(Rdshell, QuadrilateralAndTriangleRangesFillOneShellTable) {
  Shells t(6, 0, 0, 3);
  t.read(rdcqua,
         {CardText{"10", "14", "2", "3", "1", "2", "3", "4"},
          // to 0 and step 0: one shell
          CardText{"20", "0", "0", "4", "9", "10", "11", "12"},
          // to below from: no shell, and a warning naming the card
          CardText{"30", "25", "1", "4", "1", "2", "3", "4"}},
         3);
  // Columns 71-80 of a triangle card are not read.
  t.read(rdctri, {CardText{"40", "41", "1", "5", "5", "6", "7"}.at(71, "x")}, 1);

  EXPECT_EQ(t.ierr, 0);
  EXPECT_EQ(t.listing, " ** warning ** /cqua card on line       3 generates nothing: from        30"
                       " to        25 step         1 (to lies below from, and a step above 0"
                       " counts up)\n");
  EXPECT_EQ(t.s.c.shells, 6);
  EXPECT_EQ(t.idsh, (std::vector<std::int32_t>{10, 12, 14, 20, 40, 41}));
  EXPECT_EQ(t.lpros4, (std::vector<std::int32_t>{3, -1, 3, -1, 3, -1, 4, -1, 5, -1, 5, -1}));
  // Four nodes per shell, one shell after the other; the nodes advance by the step and a
  // triangle repeats its third node. The reserve at the end is not written.
  EXPECT_EQ(t.lnods4, (std::vector<std::int32_t>{1,  2, 3, 4, 3, 4, 5, 6, 5, 6, 7, 8, 9, 10, 11,
                                                 12, 5, 6, 7, 7, 6, 7, 8, 8, 0, 0, 0, 0, 0,  0}));
}

TEST(Rdshell, SectionsWithBuiltInAndTabulatedRules) {
  Shells t(0, 5, 3, 5);
  t.read(rdpshe,
         {// rule 2, 4 points: row 1; columns 51-80 of the thickness card are not read
          CardText{"201", "6", "0.9", "4", "2", "0"},
          CardText{"0.1", "0.2", "0.3", "0.4", "0.05"}.at(51, "x"),
          // rule 0: no row; shear factor 0 and m 0 take their defaults
          CardText{"202", "6", "0.", "0", "0", "1"}, CardText{"0.2", "0.2", "0.2", "0.2"},
          // rule 1: no row
          CardText{"203", "6", "-1.", "3", "1", "0"}, CardText{"0.3", "0.3", "0.3", "0.3"},
          // rule 2 with m 0: two points, row 2
          CardText{"204", "8", "0.7", "0", "2", "0"}, CardText{"0.4", "0.4", "0.4", "0.4"},
          // rule 3: three point cards; weight 0 counts 1, then 1 + 1 + 2 scales to 2
          CardText{"205", "2", "0.8", "3", "3", "0"}, CardText{"0.5", "0.5", "0.5", "0.5"},
          CardText{"-0.5", "1.", "3"}, CardText{"0.2", "0.", "4"}, CardText{"0.9", "2.", "5"}},
         5);

  EXPECT_EQ(t.ierr, 0);
  EXPECT_EQ(t.listing, "");
  EXPECT_EQ(t.s.c.props, 5);
  EXPECT_EQ(t.s.c.ruleRows, 3);
  EXPECT_EQ(t.idpro, (std::vector<std::int32_t>{201, 202, 203, 204, 205}));
  // Words 1-5: material, points, rule, selector, type.
  EXPECT_EQ(t.ip(1), (std::vector<std::int32_t>{6, 4, 2, -1, 20}));
  EXPECT_EQ(t.ip(2), (std::vector<std::int32_t>{6, 2, 0, 0, 21}));
  EXPECT_EQ(t.ip(3), (std::vector<std::int32_t>{6, 3, 1, 1, 20}));
  EXPECT_EQ(t.ip(4), (std::vector<std::int32_t>{8, 2, 2, -2, 20}));
  EXPECT_EQ(t.ip(5), (std::vector<std::int32_t>{2, 3, 3, -3, 20}));
  EXPECT_DOUBLE_EQ(t.rp(1, 1), 0.9);
  EXPECT_EQ(t.rp(2, 1), 0.8333333333333334);
  EXPECT_EQ(t.rp(3, 1), 0.8333333333333334);
  std::vector<double> words;
  for (int k = 9; k <= 16; ++k) words.push_back(t.rp(1, k));
  expectReals(words, {0.1, 0.2, 0.3, 0.4, 0.05, 0.05, 0.05, 0.05});
  EXPECT_DOUBLE_EQ(t.rp(2, 13), 0.0);

  // Rows of lthtab = 5 values; the values past the section's points stay 0.
  expectReals(t.row(1, 1), {-0.75, -0.25, 0.25, 0.75, 0});
  expectReals(t.row(1, 2), {0.5, 0.5, 0.5, 0.5, 0});
  expectReals(t.row(1, 3), {6, 6, 6, 6, 0});
  expectReals(t.row(2, 1), {-0.5, 0.5, 0, 0, 0});
  expectReals(t.row(2, 2), {1, 1, 0, 0, 0});
  expectReals(t.row(2, 3), {8, 8, 0, 0, 0});
  expectReals(t.row(3, 1), {-0.5, 0.2, 0.9, 0, 0});
  expectReals(t.row(3, 2), {0.5, 0.5, 1.0, 0, 0});
  expectReals(t.row(3, 3), {3, 4, 5, 0, 0});
}

TEST(Rdshell, RuleThreePointOutsideTheThicknessIsAnError) {
  Shells t(0, 3, 2, 5);
  t.read(rdpshe,
         {CardText{"301", "2", "0.", "4", "3", "0"}, CardText{"0.1", "0.1", "0.1", "0.1"},
          CardText{"-1.", "1.", "3"}, CardText{"-1.0000001", "1.", "4"}, CardText{"1.", "3.", "5"},
          CardText{"2.5", "1.", "6"},
          // rule 3 with m 0 reads two point cards, then the next section follows
          CardText{"302", "2", "0.", "0", "3", "0"}, CardText{"0.1", "0.1", "0.1", "0.1"},
          CardText{"-0.5", "1.", "7"}, CardText{"0.5", "1.", "7"},
          CardText{"303", "2", "0.", "2", "0", "0"}, CardText{"0.1", "0.1", "0.1", "0.1"}},
         3);

  EXPECT_EQ(t.ierr, 2);
  EXPECT_EQ(t.listing, " ** error integral point invarid **\n"
                       "-1<=-1.0000001<=1  ?\n"
                       " ** error integral point invarid **\n"
                       "-1<= 2.5000000<=1  ?\n");
  // The refused points are not stored; the weights kept, 1 and 3, are scaled to 2.
  expectReals(t.row(1, 1), {-1, 0, 1, 0, 0});
  expectReals(t.row(1, 2), {0.5, 0, 1.5, 0, 0});
  expectReals(t.row(1, 3), {3, 0, 5, 0, 0});
  expectReals(t.row(2, 1), {-0.5, 0.5, 0, 0, 0});
  expectReals(t.row(2, 2), {1, 1, 0, 0, 0});
  EXPECT_EQ(t.idpro, (std::vector<std::int32_t>{301, 302, 303}));
  EXPECT_EQ(t.ip(3), (std::vector<std::int32_t>{2, 2, 0, 0, 20}));
}

TEST(Rdshell, TriangleSections) {
  Shells t(0, 2, 0, 3);
  // Filled words show which words the reader writes.
  t.rptab.assign(t.rptab.size(), 9.0);
  t.iptab.assign(t.iptab.size(), 9);
  t.read(rdptri,
         {// columns 41-60 of card 1 and 11-80 of card 2 are not read
          CardText{"401", "2", "0.", "0"}.at(41, "x").at(51, "x"), CardText{"0.2"}.at(11, "x"),
          CardText{"402", "3", "0.75", "5"}, CardText{"0.15"}},
         2);

  EXPECT_EQ(t.ierr, 0);
  EXPECT_EQ(t.idpro, (std::vector<std::int32_t>{401, 402}));
  EXPECT_EQ(t.ip(1), (std::vector<std::int32_t>{2, 2, 0, 0, 21}));
  EXPECT_EQ(t.ip(2), (std::vector<std::int32_t>{3, 5, 0, 0, 21}));
  EXPECT_EQ(t.rp(1, 1), 0.8333333333333334);
  EXPECT_DOUBLE_EQ(t.rp(2, 1), 0.75);
  std::vector<double> words;
  for (int k = 9; k <= 16; ++k) words.push_back(t.rp(1, k));
  expectReals(words, {0.2, 0.2, 0.2, 0.2, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(t.rp(2, 12), 0.15);
}

TEST(RdshellDeathTest, MoreRuleRowsThanTheTableHoldsStopsTheRun) {
  Shells t(0, 2, 1, 3);
  const std::vector<std::string> cards = {CardText{"1", "2", "0.", "2", "2", "0"}, CardText{"0.1"},
                                          CardText{"2", "2", "0.", "2", "2", "0"}, CardText{"0.1"}};
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        t.read(rdpshe, cards, 2);
      },
      testing::ExitedWithCode(2), "more thickness-rule points or rows than the pre-scan counted");
}

} // namespace
} // namespace tamos
