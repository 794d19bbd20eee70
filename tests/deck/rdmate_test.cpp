/*
 * Tests the material-block reader rdmate. Each case writes fixed-column cards and a closing "/end"
 * card to a temporary file, then runs rdmate on a CardStream over that file. It gets back the
 * identifier, type and 23-field value tables, the error counter, the captured listing and whether
 * the stream stopped right before "/end". The case tables cover stored rows and defaults per type,
 * single-precision derivations, error and warning texts, the columns 21-30 shear rule for every
 * accepted kind, and the number of data cards each type takes. readMats is the one path into
 * rdmate here, and every assertion reads its Mats result through Mats::f, with fields numbered
 * from 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "deck/reader.hpp"
#include "material/matkinds.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::TempDir;

// A card of 10-column fields, each right-justified; "" leaves the field blank.
std::string card(std::initializer_list<std::string> fields) {
  // Each field takes exactly 10 columns, padded on the left with spaces. So card({"1", "0"}) is
  // nine blanks, "1", nine blanks, "0". An empty list gives an empty line, which the cases use as
  // a blank card.
  std::string c;
  for (const std::string &f : fields) c += std::string(10 - f.size(), ' ') + f;
  return c;
}

// Single-precision constants as they are stored.
constexpr double k01s = 0.10000000149011612;
// These are the doubles equal to float 0.1 and float 0.0005. The row expectations use them where
// the reader stores those defaults through single precision, since a comparison against the double
// 0.1 itself would not match.
constexpr double k00005s = 0.0005000000237487257;

// Fields per material row of rmtab. Row i takes indices kRow*(i-1) up to kRow*i-1.
constexpr int kRow = 23;

// Result of one readMats call: copies of the tables rdmate filled, its error count, the listing it
// wrote and the stream-position check.
struct Mats {
  std::vector<std::int32_t> idmat, mtype;
  std::vector<double> rmtab;
  // ierr receives the reader's error count. mats is the material counter after the block; it
  // starts from the number of rows read before, not from 0.
  std::int32_t ierr = 0, mats = 0;
  std::string listing;
  bool inStep = false; // the card after the block is the next keyword card
  // Field k (1 to 23) of material i (1-based). For example, material 2, field 1 is index 23 * 1 +
  // 0 = 23.
  double f(int i, int k) const { return rmtab[static_cast<size_t>(kRow * (i - 1) + k - 1)]; }
};

// Reads `nmat` materials from the cards (the block after its keyword card) into tables of
// `nmat + before` rows, after `before` materials already read.
Mats readMats(const std::vector<std::string> &cards, int nmat, int before = 0) {
  // The deck goes to a file in a fresh directory because the reader takes its cards from a
  // TextUnit opened on a path.
  TempDir dir;
  std::string text;
  for (const std::string &c : cards) text += c + "\n";
  // The closing keyword card lets inStep tell whether rdmate took exactly the block's cards. One
  // card too few or too many leaves some other card next.
  text += "/end\n";
  test::writeFile(dir / "mate.txt", text);
  TextUnit unit;
  // A failed open is recorded as a test failure and the function goes on, since a function
  // returning Mats cannot use a gtest ASSERT.
  EXPECT_TRUE(unit.openRead((dir / "mate.txt").string()));
  CardStream in(unit);
  Mats r;
  // Rows 1 to before stand for materials read earlier and stay zero. All tables are zero-filled,
  // so any field rdmate does not write reads as 0.
  const size_t n = static_cast<size_t>(nmat + before);
  r.idmat.assign(n, 0);
  r.mtype.assign(n, 0);
  r.rmtab.assign(n * kRow, 0.0);
  // The model's spans view the Mats vectors, so each write rdmate makes lands directly in r.
  Model m{};
  m.idmat = Span<std::int32_t>(r.idmat);
  m.mtype = Span<std::int32_t>(r.mtype);
  m.rmtab = Span<double>(r.rmtab);
  // Control parameters and run blocks are fresh for each call. The model's cp points at the same
  // control parameters the state is given.
  ControlParameters cpDeck;
  RunBlocks rbDeck;
  m.cp = &cpDeck;
  // r.ierr is handed to the state so the errors rdmate counts show up in the result. The second
  // member stays at its default.
  DeckState s{m, {}, r.ierr, cpDeck, rbDeck};
  // Starting the counter at before puts the block's first material in row before + 1.
  s.c.mats = before;
  // Capture brackets only the rdmate call, so the listing holds the reader's messages and nothing
  // else.
  listing().capture();
  rdmate(in, s, nmat);
  r.listing = listing().captured();
  listing().close();
  r.mats = s.c.mats;
  Card next;
  // The next card must begin with the appended "/end" in columns 1-4. If get fails, inStep is
  // false as well.
  r.inStep = in.get(next) && next.cols(1, 4) == "/end";
  return r;
}

// One material read with no error: its cards, the type code expected in mtype, and the whole
// expected row.
struct RowCase {
  const char *name;
  std::vector<std::string> cards; // header and data cards of one material
  std::int32_t type;              // type code stored
  std::map<int, double> fields;   // every field the reader writes; the others stay 0
  // The warning of a value written on the card that the reader replaces (the text after the
  // line number); nullptr: none.
  const char *replaced = nullptr;
};

// Every field of the row against the expected values, unnamed fields 0.
void expectRow(const Mats &r, int i, const std::map<int, double> &fields, const char *name) {
  // All 23 fields are compared. A field written where none was expected fails just as a wrong
  // value does.
  for (int k = 1; k <= kRow; ++k) {
    const auto it = fields.find(k);
    const double want = it == fields.end() ? 0.0 : it->second;
    EXPECT_DOUBLE_EQ(r.f(i, k), want) << name << ", field " << k;
  }
}

// A blank field 2 is Poisson's ratio 0: G = E / 2 for every type with a modulus.
TEST(Rdmate, EachTypeStoresItsRowWithDefaults) {
  // Each case is read alone as the single material of its block. Only nonzero fields are listed,
  // and "(s)" in a name marks a constant taken through single precision.
  const std::vector<RowCase> cases = {
      {"type 0: sig2 = sig1 and eps2 = eps1 are raised by 1.001, then sig3 and eps3",
       {card({"1", "0", "80000.", "7.85", "1.2e-5"}),
        card({"300.", ".0015", "300.", ".0015", "0.", "0."})},
       0,
       {{1, 2.0e5},
        {2, 80000.},
        {3, 7.85},
        {4, 1.2e-5},
        {6, k01s},
        {7, k01s},
        {10, .0015},
        {11, 300.},
        {12, .0015015},
        {13, 300.3},
        {14, .0015030015},
        {15, 300.6003}}},
      {"type 19: rising breakpoints and the ultimate strain kept",
       {card({"2", "19"}), card({"250.", ".00125", "300.", ".01", "350.", ".05", ".08"})},
       19,
       {{1, 2.0e5},
        {2, 1.0e5},
        {6, .08},
        {7, .08},
        {10, .00125},
        {11, 250.},
        {12, .01},
        {13, 300.},
        {14, .05},
        {15, 350.}}},
      {"type 2: blank tension card gives et0 = 0.0001 eps1, et1 = 0.0005 (s), 0.1 (s) limits",
       {card({"3", "2"}), card({"20.", ".001", "30.", ".002", "10.", ".0035"}), ""},
       2,
       {{1, 20000.},
        {2, 10000.},
        {6, k01s},
        {7, k01s},
        {8, 1.0e-7},
        {9, k00005s},
        {10, .001},
        {11, 20.},
        {12, .002},
        {13, 30.},
        {14, .0035},
        {15, 30.03}},
       "sig3 (columns 41-50)  1.0000E+01 is taken as  3.0030E+01: below the point before it,"
       " where the law's points rise"},
      {"type 3: E = 2 sig1/eps1, shape constants",
       {card({"4", "3"}), card({"25.", ".002", "1.", "2."}),
        card({".0035", ".0001", ".001", ".002"})},
       3,
       {{1, 25000.},
        {2, 12500.},
        {6, .0035},
        {7, .002},
        {8, .0001},
        {9, .001},
        {10, .002},
        {11, 25.},
        {12, 2.0},
        {13, 2.8571429}}},
      {"type 4: sig2 below sig1 raised, curve constants",
       {card({"5", "4"}), card({"400.", ".002", "350.", ".02", "1.", "2."})},
       4,
       {{1, 2.0e5},
        {2, 1.0e5},
        {6, k01s},
        {7, k01s},
        {10, .002},
        {11, 400.},
        {12, .02},
        {13, 400.4},
        {14, 20.},
        {15, 18.5},
        {16, .15}},
       "sig2 (columns 21-30)  3.5000E+02 is taken as  4.0040E+02: below the point before it, where "
       "the law's points rise"},
      {"type 5: epsst above 1 is a multiple of eps1, Est = E / ratio",
       {card({"6", "5"}), card({"300.", ".0015", "10.", "50.", ".5", ".3", ".2"})},
       5,
       {{1, 2.0e5},
        {2, 1.0e5},
        {5, .3},
        {6, .2},
        {7, .2},
        {10, .0015},
        {11, 300.},
        {13, .015},
        {14, 4000.},
        {15, .5}}},
      {"type 6: eps2 = eps1 kept, eps3 raised by 1.01 (s), eps4 by 1.01",
       {card({"7", "6"}), card({"300.", ".0015", "310.", ".0015", "400.", ".001", ".5"}),
        card({"450.", "0.", "500.", ".1"})},
       6,
       {{1, 2.0e5},
        {2, 1.0e5},
        {5, .5},
        {10, .0015},
        {11, 300.},
        {12, .0015},
        {13, 310.},
        {14, 0.0015149999856948853}, // 0.0015 x 1.0099999904632568
        {15, 400.},
        {16, 0.0015301499855518341}, // 1.01 x field 14
        {17, 450.},
        {18, .1},
        {19, 500.},
        {20, 500.},
        {21, 10.}},
       "eps3 (columns 51-60)  1.0000E-03 is taken as  1.5150E-03: below the point before it, where "
       "the law's points rise"},
      {"type 8: both cards, m0 defaults to -0.01",
       {card({"8", "8"}), card({"300.", ".0015", ".01", "1.", "2.", "3.", "4.", "5."}),
        card({"6.", "7.", "8.", "9."})},
       8,
       {{1, 2.0e5},
        {2, 1.0e5},
        {10, .0015},
        {11, 300.},
        {12, .01},
        {13, 1.},
        {14, 2.},
        {15, 3.},
        {16, 4.},
        {17, 6.},
        {18, 7.},
        {19, 8.},
        {20, 9.},
        {21, 5.},
        {22, -.01}}},
      {"type 10: G = sig1/eps1, header E kept, eps2 raised by 1.01 (s)",
       {card({"9", "10", "", "", "", "2.0e5"}),
        card({"100.", ".001", "150.", ".0005", "200.", ".002", ".1", "5"})},
       10,
       {{1, 2.0e5},
        {2, 1.0e5},
        {5, .1},
        {6, .002},
        {7, .002},
        {10, .001},
        {11, 100.},
        {12, 0.001009999990463257},
        {13, 150.},
        {14, .002},
        {15, 200.}},
       "eps2 (columns 31-40)  5.0000E-04 is taken as  1.0100E-03: below the point before it, where "
       "the law's points rise"},
      {"type 11: Poisson's ratio 0.3 with E 2.0e5 becomes G = 2.0e5/2.6",
       {card({"10", "11", "0.3", "", "", "2.0e5"}), card({"235.", "2000.", ".5"})},
       11,
       {{1, 2.0e5}, {2, 2.0e5 / 2.6}, {5, .5}, {11, 235.}, {12, 2000.}}},
      {"type 11: G = E / 2 is Poisson's ratio 0, as a blank field is",
       {card({"10", "11", "1.0e5", "", "", "2.0e5"}), card({"235.", "2000.", ".5"})},
       11,
       {{1, 2.0e5}, {2, 1.0e5}, {5, .5}, {11, 235.}, {12, 2000.}}},
      {"type 12: a valid G, the third value squared",
       {card({"11", "12", "80000.", "", "", "2.0e5"}), card({"10.", ".3", "2."})},
       12,
       {{1, 2.0e5}, {2, 80000.}, {10, 1.}, {11, 10.}, {12, .3}, {13, 4.}}},
      {"type 13: alpha 0.999 lies below the single-precision limit 0.999 (s)",
       {card({"12", "13", "80000.", "", "", "2.0e5"}), card({"10.", ".999", "2."})},
       13,
       {{1, 2.0e5}, {2, 80000.}, {10, 1.}, {11, 10.}, {12, .999}, {13, 4.}}},
      {"type 14: stored as 11, yield from the curve, Et = E H / (E + H)",
       {card({"13", "14", "0.3", "", "", "2.0e5"}),
        card({"0.", "235.", ".01", "335.", ".02", "400.", ".05", "450."})},
       11,
       {{1, 2.0e5},
        {2, 2.0e5 / 2.6},
        {10, 1.},
        {11, 235.},
        {12, 2.0e9 / 2.1e5}, // H = 100/0.01 = 1e4
        {15, .01},
        {16, .02},
        {17, .05},
        {18, 235.},
        {19, 335.},
        {20, 400.},
        {21, 450.}}},
      {"type 1 (single precision): Ec in float, E from the stored fields in double",
       {card({"14", "1"}), card({"30.", ".002", "5000."}), card({".004"})},
       1,
       {{1, 29999.99857507653},
        {2, 29999.99857507653 / 2}, // 60 / 0.0020000000949949026
        {6, 0.004000000189989805},  // 0.004 (s)
        {7, k01s},
        {8, 2.0000000233721948e-07}, // 0.002 (s) x 0.0001 (s)
        {9, k00005s},
        {10, 0.0020000000949949026},
        {11, 30.},
        {12, 29999.998046875}, // 60 / 0.002 rounded to float
        {13, 5000.},
        {16, 0.800000011920929}}},
      {"type 15 (single precision): tau_max = G gamma_max",
       {card({"15", "15", "80000."}), card({".004", "1.5", "2."})},
       15,
       {{2, 80000.}, {10, 0.004000000189989805}, {11, 320.}, {12, 1.5}, {13, 2.}}},
      {"type 20 (single precision): sig2 raised by 1.001 in float",
       {card({"16", "20"}), card({"100.", ".001", "50.", ".01"})},
       20,
       {{1, 99999.9921875},
        {2, 99999.9921875 / 2}, // 100 / 0.001 (s) in float
        {10, 0.0010000000474974513},
        {11, 100.},
        {12, 0.009999999776482582},
        {13, 100.10000610351562}},
       "sig2 (columns 21-30)  5.0000E+01 is taken as  1.0010E+02: below the point before it, where "
       "the law's points rise"},
      {"type 21 (single precision): E from both sides, negative E2+ becomes 0",
       {card({"17", "21"}), card({"100.", ".001", "200.", ".002", "-5.", "1000."})},
       21,
       {{1, 100000.},
        {2, 50000.},
        {6, k01s},
        {7, k01s},
        {10, 0.0010000000474974513},
        {11, 100.},
        {12, -0.0020000000949949026},
        {13, -200.},
        {15, 1000.}},
       "E2+ (columns 41-50) -5.0000E+00 is taken as  0.0000E+00: the law takes no slope below 0"
       " beyond its breakpoint"},
      {"type 30 reads as type 21",
       {card({"18", "30"}), card({"100.", ".001", "200.", ".002", "0.", "0.", ".05"})},
       30,
       {{1, 100000.},
        {2, 50000.},
        {6, 0.05000000074505806},
        {7, 0.05000000074505806},
        {10, 0.0010000000474974513},
        {11, 100.},
        {12, -0.0020000000949949026},
        {13, -200.}}},
      {"type -1: no data card, the header modulus and G from Poisson's ratio",
       {card({"19", "-1", "0.3", "", "", "2.05e5"})},
       -1,
       {{1, 2.05e5}, {2, 2.05e5 / 2.6}, {10, 1.}}},
      {"type 22: its data card is passed over, E = field 11 / field 10",
       {card({"20", "22"}), card({"1.", "2.", "3."})},
       22,
       {{10, 1.}}},
  };
  // For each case, the error count, the listing, the card position, the counter, the identifier,
  // the stored type and then the whole row are checked. The warning prefix expects the identifier
  // as characters 3-10 of the header card, which is its right-justified 8-column form.
  for (const RowCase &c : cases) {
    const Mats r = readMats(c.cards, 1);
    // Every case in this table is error-free. Type 0 and the replaced-value cases still write a
    // warning, and warnings do not count as errors.
    EXPECT_EQ(r.ierr, 0) << c.name;
    // Type 0 without a point above the first hardens on: the one warning of the table.
    if (c.type == 0)
      EXPECT_NE(r.listing.find(" ** warning ** /mate id=       1 on line       1: type 0 with sig1"
                               " and eps1 only (no second or third point above them) has no"
                               " plateau"),
                std::string::npos)
          << c.name;
    else if (c.replaced != nullptr)
      EXPECT_EQ(r.listing, " ** warning ** /mate id=" + c.cards[0].substr(2, 8) +
                               " on line       2: " + c.replaced + "\n")
          << c.name;
    else
      EXPECT_EQ(r.listing, "") << c.name;
    // A reader that takes too few or too many data cards for its type leaves a card other than
    // "/end" next.
    EXPECT_TRUE(r.inStep) << c.name;
    // One material read after none before gives a counter of exactly 1.
    EXPECT_EQ(r.mats, 1) << c.name;
    // std::stoi skips the leading blanks of the right-justified identifier field.
    EXPECT_EQ(r.idmat[0], std::stoi(c.cards[0].substr(0, 10))) << c.name;
    // The stored type can differ from the card's: type 14 is expected as 11.
    EXPECT_EQ(r.mtype[0], c.type) << c.name;
    expectRow(r, 1, c.fields, c.name);
  }
}

// True when v is exactly a single-precision value.
bool isFloat(double v) {
  // Round-tripping through float keeps only the values float can hold exactly. The double 0.1
  // fails, while float 0.1 widened to double passes.
  return static_cast<double>(static_cast<float>(v)) == v;
}

// Type 7 derives its row from section data. Every field must be a float value, and the derived
// fields must sit near the hand-worked numbers in the comment below.
TEST(Rdmate, ConfinedConcreteDerivesItsCurveInSinglePrecision) {
  // rho = 4 x 0.5 / (10 x 20) = 0.01 (below 0.018); alpha, beta default to 0.2, 0.4.
  // epscc = 0.4 x 0.033 x 0.01 x 300 / 30 + 0.002 = 0.00332
  // sigcc = 0.2 x 3.8 x 0.01 x 300 + 30 = 32.28
  // Edes = 11.2 x 30^2 / (0.01 x 300) = 3360
  // switch 2: ultimate strain = epscc + 0.2 sigcc / Edes = 0.00332 + 0.0019214286
  const double epscc = 0.00332, sigcc = 32.28, edes = 3360.0;
  ASSERT_FALSE(isFloat(0.1)); // the check itself must not be folded away
  // Field 9 of the data card chooses the ultimate strain. Switch 2 adds 0.2 x 32.28 / 3360, about
  // 0.0019214, to epscc; switch 1 keeps epscc itself.
  for (const auto &[sw, ultc] : std::vector<std::pair<std::string, double>>{
           {"2", epscc + 0.2 * sigcc / edes}, {"1", epscc}}) {
    // Header columns 21-30 hold 10000., a value of 0.5 or more, which is kept as G in field 2. The
    // blank line after the data card is the second data card that type 7 reads.
    const Mats r = readMats({card({"1", "7", "10000."}),
                             card({"25000.", "30.", "300.", ".5", "10.", "20.", "", "", sw}), ""},
                            1);
    // None of the derivation steps divides by zero here, so the reader counts no error and writes
    // nothing.
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.listing, "");
    EXPECT_TRUE(r.inStep);
    EXPECT_EQ(r.mtype[0], 7);
    // Derived values carry float rounding, so they are compared within a relative tolerance of
    // 3e-7, a few float steps. Field 8 is epscc x 1e-4.
    const std::map<int, double> approx = {
        {6, ultc}, {8, epscc * 1e-4}, {10, epscc}, {11, sigcc}, {13, edes}};
    for (int k = 1; k <= kRow; ++k) {
      const double v = r.f(1, k);
      // Every field, derived or copied, must be a float value widened to double.
      EXPECT_TRUE(isFloat(v)) << "field " << k << " = " << v;
      if (approx.count(k)) {
        EXPECT_NEAR(v, approx.at(k), 3e-7 * approx.at(k)) << "field " << k;
      }
    }
    // Values copied or defaulted rather than derived match exactly. Field 12 repeats the 25000. of
    // field 1, field 7 is 0.1 (s), and field 16 is 0.2 (s).
    const std::map<int, double> exact = {{1, 25000.},  {2, 10000.},  {7, k01s},
                                         {9, k00005s}, {12, 25000.}, {16, 0.20000000298023224}};
    for (const auto &[k, v] : exact) EXPECT_DOUBLE_EQ(r.f(1, k), v) << "field " << k;
    // Every field type 7 does not write stays at the zero readMats filled in.
    for (int k : {3, 4, 5, 14, 15, 17, 18, 19, 20, 21, 22, 23}) EXPECT_EQ(r.f(1, k), 0.0);
  }
}

// A material whose cards trip a check: the expected error count, the whole listing text, and only
// the fields worth pinning.
struct MessageCase {
  const char *name;
  std::vector<std::string> cards;
  std::int32_t ierr;
  std::string listing;
  std::map<int, double> fields; // some fields of the row
};

// Messages are compared in full, so any change to their wording or number formats fails the case.
TEST(Rdmate, CardChecksWriteTheirMessages) {
  const std::vector<MessageCase> cases = {
      {"type 0 with eps1 = 0: strain message, E stays from the header",
       {card({"3", "0"}), card({"300.", "0.", "310.", ".01", "320.", ".02"})},
       1,
       " ** error mat id=       3  starin   0.0000E+00 must be >0\n",
       {{1, 0.}, {10, 0.}, {11, 300.}}},
      {"type 20 with a negative eps1",
       {card({"4", "20"}), card({"100.", "-.001", "200.", ".01"})},
       1,
       " ** error mat id=       4  starin  -0.1000E-02 must be >0\n",
       {{10, -0.0010000000474974513}}},
      {"type 2: et1 defaulted to 0.0005 (s) is compared with et0 = 0.001 as read",
       {card({"5", "2"}), card({"20.", ".001", "30.", ".002", "40.", ".0035"}), card({"", ".001"})},
       1,
       " concrete tension data error **\n et0 < et1  but et0=  0.1000E-02 >= et1=  0.5000E-03\n",
       {{1, 20000.}, {8, .001}, {9, k00005s}}},
      {"type 31: et1 below et0",
       {card({"6", "31"}), card({"30.", ".002", "5000."}), card({"", ".002", ".001"})},
       1,
       " concrete tension data error **\n et0 < et1  but et0=  0.2000E-02 >= et1=  0.1000E-02\n",
       {{8, 0.0020000000949949026}, {9, 0.0010000000474974513}}},
      {"type 11: a G that gives a negative Poisson's ratio",
       {card({"7", "11", "1.25e5", "", "", "2.0e5"}), card({"235."})},
       1,
       "**error=> invalid G modulas => 1.25000E+05 mid=       7 mtype=      11\n"
       " because Poison Ratio must be 0 <= pr <0.5  pr=   -0.20\n"
       " ** G (columns 21-30) must lie above E / 3 and at most E / 2, E =  2.0000E+05: write G"
       " of this E, or Poisson's ratio below 0.5\n",
       {{2, 1.25e5}, {11, 235.}}},
      {"type -1: Poisson's ratio 0.5 in columns 21-30 reads as G (E / (2 G) - 1 = 29999)",
       {card({"11", "-1", "0.5", "", "", "30000."})},
       1,
       "**error=> invalid G modulas => 5.00000E-01 mid=      11 mtype=      -1\n"
       " because Poison Ratio must be 0 <= pr <0.5  pr=29999.00\n"
       " ** columns 21-30 hold  0.5000, which reads as G, not as Poisson's ratio: a value of 0.5"
       " or more is G; write a ratio below 0.5, or G itself, E / (2 (1 + ratio)) with E = "
       " 3.0000E+04\n",
       {{1, 30000.}, {2, 0.5}}},
      {"linear override: the G rule names type -1",
       {card({"8", "0", "6.0e4", "", "", "2.0e5"}),
        card({"300.", ".0015", "310.", ".01", "320.", ".02"})},
       1,
       " ** warning ** /mate id=       8 on line       1: type  0 (trilinear steel) with a"
       " modulus in columns 51-60 is taken as linear elastic (type -1): its data cards are not"
       " used; leave columns 51-60 blank for its law\n"
       "**error=> invalid G modulas => 6.00000E+04 mid=       8 mtype=      -1\n"
       " because Poison Ratio must be 0 <= pr <0.5  pr=    0.67\n"
       " ** G (columns 21-30) must lie above E / 3 and at most E / 2, E =  2.0000E+05: write G"
       " of this E, or Poisson's ratio below 0.5\n",
       {{1, 2.0e5}, {2, 6.0e4}}},
      {"type 12: alpha 1 is refused and nothing of the card is stored",
       {card({"9", "12", "80000.", "", "", "2.0e5"}), card({"10.", "1.", "2."})},
       1,
       " **error Drucker Prager -- matrial invarid\nalpha=   1.000) must be less than 1\n",
       {{2, 80000.}, {11, 0.}, {12, 0.}, {13, 0.}}},
      {"type 13: alpha 0.9995 is above the limit",
       {card({"10", "13", "80000.", "", "", "2.0e5"}), card({"10.", ".9995", "2."})},
       1,
       " **error Drucker Prager -- matrial invarid\nalpha=   1.000) must be less than 1\n",
       {{12, 0.}}},
  };
  // Each case is one material. A card refused by a check must still leave the stream at "/end", so
  // the next material would be read from the right card.
  for (const MessageCase &c : cases) {
    const Mats r = readMats(c.cards, 1);
    // A refused card counts one error in each case of this table, even where the listing has
    // several lines.
    EXPECT_EQ(r.ierr, c.ierr) << c.name;
    EXPECT_EQ(r.listing, c.listing) << c.name;
    EXPECT_TRUE(r.inStep) << c.name;
    // Only the listed fields are checked, for example to show that a refused Drucker-Prager card
    // stores nothing in fields 11 to 13.
    for (const auto &[k, v] : c.fields) EXPECT_DOUBLE_EQ(r.f(1, k), v) << c.name << ", field " << k;
  }
}

// A positive modulus in header columns 51-60 overrides the law of type 0. These cases pin down
// when the type changes and what G becomes.
TEST(Rdmate, HeaderModulusMakesTheMaterialLinear) {
  const std::string tri = card({"300.", ".0015", "310.", ".01", "320.", ".02"});
  // A positive modulus in the header: type -1 with that E, the card's row kept, and a warning
  // that the law of the type is not used.
  Mats r = readMats({card({"1", "0", "80000.", "", "", "2.05e5"}), tri}, 1);
  // Type 0 becomes -1 because the header holds 2.05e5.
  EXPECT_EQ(r.mtype[0], -1);
  // The override itself is only a warning and counts no error.
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(r.listing, " ** warning ** /mate id=       1 on line       1: type  0 (trilinear"
                       " steel) with a modulus in columns 51-60 is taken as linear elastic (type"
                       " -1): its data cards are not used; leave columns 51-60 blank for its"
                       " law\n");
  EXPECT_DOUBLE_EQ(r.f(1, 1), 2.05e5);
  EXPECT_DOUBLE_EQ(r.f(1, 2), 80000.); // nu = 0.28125: G kept
  // Field 11 still holds the sig1 of the data card: the card is read although its law is not used.
  EXPECT_DOUBLE_EQ(r.f(1, 11), 300.);

  // A zero modulus: the type stays, the free-format line is written, no error is counted.
  r = readMats({card({"2", "0", "", "", "", "0."}), tri}, 1);
  // A header modulus of 0 does not override, and the type keeps its trilinear law.
  EXPECT_EQ(r.mtype[0], 0);
  EXPECT_EQ(r.ierr, 0);
  // This message is written without counting an error, so ierr stays 0.
  EXPECT_EQ(r.listing, "  ** error Young modulus must not be 0 value\n");
  EXPECT_DOUBLE_EQ(r.f(1, 1), 2.0e5); // sig1/eps1

  // A negative type takes the header's value whatever it is, and becomes -1.
  r = readMats({card({"3", "-4", "0.25", "", "", "0."})}, 1);
  // Type -4 is stored as -1 even with a header modulus of 0. No data card follows, since negative
  // types read none.
  EXPECT_EQ(r.mtype[0], -1);
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(r.listing, "");
  EXPECT_DOUBLE_EQ(r.f(1, 2), 0.0); // 0 / (2 x 1.25)

  // A blank modulus text leaves a linear material without modulus: its Poisson's ratio gives
  // G = 0.
  r = readMats({card({"4", "-1", "0.3"})}, 1);
  // Blank columns 51-60 count as no modulus. Field 1 stays 0, and ratio 0.3 gives G = 0 / (2 x
  // 1.3) = 0 with no error.
  EXPECT_EQ(r.mtype[0], -1);
  EXPECT_EQ(r.ierr, 0);
  EXPECT_DOUBLE_EQ(r.f(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(r.f(1, 2), 0.0);

  // Types 10 to 14 keep their type with a header modulus.
  r = readMats({card({"5", "11", "0.3", "", "", "2.0e5"}), card({"235."})}, 1);
  // With the same kind of header, type 11 keeps its type, unlike type 0 above.
  EXPECT_EQ(r.mtype[0], 11);
}

// Each case puts a zero where the reader would divide. The reader must count an error, write its
// line and leave the quotient field as it was, instead of storing an infinity or NaN.
TEST(Rdmate, ZeroDivisorsAreCountedErrors) {
  struct Case {
    const char *name;
    std::vector<std::string> cards;
    std::string listing;
    std::map<int, double> fields; // the field that would hold the quotient stays as it was
  };
  // A third card shared by types 1 and 31 that holds no zero of its own, so only the data card's
  // zero is under test.
  const std::string tension = card({".004", "", ".001"});
  const std::vector<Case> cases = {
      {"type 1: epscc 0",
       {card({"21", "1", "", "", "", ""}), card({"30.", "", "5000."}), tension},
       " ** error mat id=      21  epscc must not be 0\n",
       {{1, 0.}, {12, 0.}, {11, 30.}}},
      {"type 31: epscc 0",
       {card({"22", "31"}), card({"30.", "0.", "5000."}), tension},
       " ** error mat id=      22  epscc must not be 0\n",
       {{12, 0.}}},
      {"type 10: eps1 0",
       {card({"23", "10", "80000."}), card({"100.", "0.", "150.", ".001", "200.", ".002"})},
       " ** error mat id=      23  eps1 must not be 0\n",
       {{2, 80000.}, {12, .001}}},
      {"type 5: ratio and guzi 0",
       {card({"24", "5"}), card({"300.", ".0015", ".015", "0.", "0.", ".3"})},
       " ** error mat id=      24  E/Est must not be 0\n"
       " ** error mat id=      24  guzi must not be 0\n",
       {{1, 2.0e5}, {14, 0.}, {13, .015}}},
      {"type 7: Ah, s and d 0",
       {card({"25", "7"}), card({"25000.", "30.", "300."}), ""},
       " ** error mat id=      25  Ah must not be 0\n"
       " ** error mat id=      25  s must not be 0\n"
       " ** error mat id=      25  d must not be 0\n",
       {{1, 25000.}, {10, 1.}, {11, 0.}, {13, 0.}, {6, 0.}, {8, 0.}}},
      {"type 7: sigsy 0 makes rho_s x sigsy 0",
       {card({"26", "7"}), card({"25000.", "30.", "0.", ".5", "10.", "20."}), ""},
       " ** error mat id=      26  rho_s x sigsy must not be 0\n",
       {{13, 0.}}},
      {"type 7: sigck 0",
       {card({"27", "7"}), card({"25000.", "0.", "300.", ".5", "10.", "20."}), ""},
       " ** error mat id=      27  sigck must not be 0\n",
       {{10, 1.}, {11, 0.}}},
      {"type 14: second curve strain 0",
       {card({"28", "14", "80000.", "", "", "2.0e5"}), card({"0.", "235.", "0.", "335."})},
       " ** error mat id=      28  second curve strain must not be 0\n",
       {{11, 235.}, {12, 0.}}},
      {"type 14: E + H = 0",
       {card({"29", "14", "80000.", "", "", "2.0e5"}), card({"0.", "235.", ".5", "-99765."})},
       " ** error mat id=      29  E + H must not be 0\n",
       {{12, 0.}}},
      {"type 2: equal first and second strains",
       {card({"30", "2"}), card({"20.", ".001", "30.", ".001", "40.", ".0035"}), ""},
       " ** error mat id=      30  eps2 - eps1 must not be 0\n",
       {{1, 20000.}, {12, .001}}},
      {"type 9: equal first and second strains",
       {card({"31", "9"}), card({"20.", ".001", "30.", ".001", "40.", ".0035"}), ""},
       " ** error mat id=      31  eps2 - eps1 must not be 0\n",
       {{12, .001}}},
      {"type 4: equal first and second strains",
       {card({"32", "4"}), card({"400.", ".002", "500.", ".002"})},
       " ** error mat id=      32  eps2 - eps1 must not be 0\n",
       {{12, .002}}},
      {"type 20: equal first and second strains",
       {card({"33", "20"}), card({"100.", ".001", "200.", ".001"})},
       " ** error mat id=      33  eps2 - eps1 must not be 0\n",
       {{1, 99999.9921875}}},
      {"type 21: eps+ + eps- = 0, a law of no stress at all",
       {card({"34", "21", "", "", "", ""}), card({"0.", "0.", "0.", "0."})},
       " ** error mat id=      34  eps+ + eps- must not be 0\n",
       {{1, 0.}}},
      {"type 21: eps- below 0, a strain written with its sign",
       {card({"34", "21", "", "", "", ""}), card({"100.", ".001", "200.", "-.001"})},
       " ** error ** /mate id=      34 (type 21): eps- (columns 31-40) -1.0000E-03 is not above"
       " 0: it is the strain, a magnitude, at the stress  2.0000E+02 of columns 21-30, and the"
       " law's modulus (sig+ + sig-) / (eps+ + eps-) would take it as written\n"
       " ** error mat id=      34  eps+ + eps- must not be 0\n",
       {{1, 0.}, {13, -200.}}},
      {"Poisson's ratio -1",
       {card({"35", "11", "-1.", "", "", "2.0e5"}), card({"235."})},
       " ** error mat id=      35: Poisson ratio  -1.000 (columns 21-30) is below 0; write it"
       " from 0 to below 0.5, or G\n",
       {{2, -1.}}},
      {"G below 0, below any Poisson's ratio",
       {card({"36", "11", "-80000.", "", "", "2.0e5"}), card({"235."})},
       " ** error mat id=      36: G -8.0000E+04 (columns 21-30) is below 0; write G above 0,"
       " or Poisson's ratio from 0 to below 0.5\n",
       {{2, -80000.}}},
  };
  // One material per case. The listing may hold several errors, as the type 5 and type 7 cases do.
  for (const Case &c : cases) {
    const Mats r = readMats(c.cards, 1);
    // One message line per counted error.
    EXPECT_EQ(r.ierr, std::count(c.listing.begin(), c.listing.end(), '\n')) << c.name;
    // The exact listing also pins the order of the messages, for example Ah before s before d.
    EXPECT_EQ(r.listing, c.listing) << c.name;
    EXPECT_TRUE(r.inStep) << c.name;
    for (const auto &[k, v] : c.fields) EXPECT_DOUBLE_EQ(r.f(1, k), v) << c.name << ", field " << k;
    // No field of the row may hold an infinity or NaN left by a division by zero.
    for (int k = 1; k <= kRow; ++k) EXPECT_TRUE(std::isfinite(r.f(1, k))) << c.name;
  }

  // Equal strains that the law raises or keeps on purpose are no error.
  const std::string equal = card({"300.", ".0015", "310.", ".0015", "320.", ".02", ".5"});
  // Types 0, 19 and 6 each read a card with eps1 = eps2 = 0.0015. Type 6 also takes a second data
  // card, a further point at 0.03.
  for (const auto &cards :
       std::vector<std::vector<std::string>>{{card({"36", "0"}), equal},
                                             {card({"37", "19"}), equal},
                                             {card({"38", "6"}), equal, card({"330.", ".03"})}}) {
    const Mats r = readMats(cards, 1);
    // Equal strains that a law raises or keeps are neither counted nor written as errors.
    EXPECT_EQ(r.ierr, 0) << cards[0];
    EXPECT_EQ(r.listing, "") << cards[0];
    EXPECT_TRUE(r.inStep) << cards[0];
  }
}

// Columns 21-30 by material type, over every type the post-deck check accepts: a type with a
// modulus (E, as its cards give it) turns a value below 0.5 into G = E / (2 (1 + nu)) and refuses
// a G whose ratio E / (2 G) - 1 lies outside (0, 0.5); Ramberg-Osgood, which has no modulus,
// refuses a value below 0.5 and keeps a G; the shear-panel table takes G from its card.
TEST(Rdmate, ShearFieldRuleForEveryType) {
  // Data cards that each reader takes without an error.
  const std::map<MatReader, std::vector<std::string>> data = {
      {MatReader::none, {}},
      {MatReader::trilinear, {card({"300.", ".0015", "310.", ".01", "320.", ".02"})}},
      {MatReader::concrete,
       {card({"20.", ".001", "30.", ".002", "35.", ".003"}),
        card({".0035", ".0001", ".001", ".002"})}},
      {MatReader::peakConcrete, {card({"30.", ".002", "5000."}), card({".004"})}},
      {MatReader::expConcrete,
       {card({"25.", ".002", "1.", "2."}), card({".0035", ".0001", ".001", ".002"})}},
      {MatReader::menegotto, {card({"400.", ".002", "450.", ".02"})}},
      {MatReader::multiLinear, {card({"300.", ".0015", "10.", "50.", ".5", ".3", ".2"})}},
      {MatReader::table,
       {card({"300.", ".0015", "310.", ".01", "400.", ".02", ".5"}),
        card({"450.", ".03", "500.", ".1"})}},
      {MatReader::confined, {card({"2.0e5", "30.", "300.", ".5", "10.", "20."}), card({})}},
      {MatReader::plateau,
       {card({"300.", ".0015", ".01", "1.", "2.", "3.", "4.", "5."}),
        card({"6.", "7.", "8.", "9."})}},
      {MatReader::shearPanel, {card({"100.", ".001", "150.", ".002", "200.", ".003", ".1"})}},
      {MatReader::vonMises, {card({"235.", "2000.", ".5"})}},
      {MatReader::drucker, {card({"10.", ".3", "2."})}},
      {MatReader::vonMisesCurve,
       {card({"0.", "235.", ".01", "335.", ".02", "400.", ".05", "450."})}},
      {MatReader::rambergOsgood, {card({".004", "1.5", "2."})}},
      {MatReader::nonlinearElastic, {card({"100.", ".001", "150.", ".01"})}},
      {MatReader::twoSided, {card({"100.", ".001", "200.", ".002", "0.", "0.", ".05"})}},
  };
  // Each accepted kind is read three times with different columns 21-30: ratio 0.25, a G for ratio
  // 0.3, and G = E, whose ratio is -0.5.
  for (const MaterialKind &k : kMaterialKinds) {
    if (!k.accepted) continue;
    // code gives the integer type written in header columns 11-20.
    const std::string type = std::to_string(code(k.type));
    // The header's modulus where it does not make the material linear.
    const std::string e = k.headerModulus && k.type != MatType::linear ? "" : "2.0e5";
    // Builds the header of material 7 with the given columns 21-30 and the chosen modulus text,
    // then appends the reader's data cards. data.at throws std::out_of_range for a reader with no
    // entry.
    const auto read = [&](const std::string &g) {
      std::vector<std::string> cards{card({"7", type, g, "", "", e})};
      for (const std::string &c : data.at(k.reader)) cards.push_back(c);
      return readMats(cards, 1);
    };
    // A value in at most 10 columns, with its decimal point.
    const auto field = [](double v) {
      // %#.6g keeps six significant digits and always prints a decimal point. So 2.0e5 / 2.6
      // prints as 76923.1 and 2.0e5 prints as 200000., both within 10 columns.
      char text[16];
      std::snprintf(text, sizeof text, "%#.6g", v);
      return std::string(text);
    };
    // Ratio 0.25 is turned into G where the kind has a modulus. Field 1 of that read gives the
    // modulus the other two reads are built from.
    const Mats nu = read("0.25");
    const double modulus = nu.f(1, 1);
    const std::string g = field(modulus / 2.6);                  // nu = 0.3
    // badRatio writes G = E, so E / (2 G) - 1 = -0.5, outside the accepted range.
    const Mats given = read(g), badRatio = read(field(modulus)); // nu = -0.5
    // Each kind's shearField says which rule its reader applies to columns 21-30.
    switch (k.shearField) {
    case ShearField::orPoisson:
      EXPECT_EQ(nu.ierr, 0) << k.name;
      // Ratio 0.25 gives G = E / (2 x 1.25) = E / 2.5.
      EXPECT_DOUBLE_EQ(nu.f(1, 2), modulus / 2.5) << k.name;
      EXPECT_GT(modulus, 0.0) << k.name;
      EXPECT_EQ(given.ierr, 0) << k.name;
      // The written G is stored as its printed text parses, not as modulus / 2.6 in full
      // precision.
      EXPECT_DOUBLE_EQ(given.f(1, 2), std::stod(g)) << k.name;
      EXPECT_EQ(badRatio.ierr, 1) << k.name;
      EXPECT_NE(badRatio.listing.find("invalid G modulas"), std::string::npos) << k.name;
      // The error line prints the stored type right-justified in 8 columns, which characters 3-10
      // of a card field reproduce. For a header override that stored type is -1, not the type on
      // the card.
      EXPECT_NE(badRatio.listing.find(" mtype=" + card({std::to_string(nu.mtype[0])}).substr(2)),
                std::string::npos)
          << k.name << badRatio.listing;
      break;
    case ShearField::required:
      // Without a modulus, a value below 0.5 cannot become G, so ratio 0.25 gives one counted
      // error.
      EXPECT_EQ(nu.ierr, 1) << k.name;
      EXPECT_NE(nu.listing.find("has no modulus to turn a Poisson ratio into G"), std::string::npos)
          << k.name;
      // A value of 0.5 or more is taken as G and kept as written, with no error.
      EXPECT_EQ(read("80000.").ierr, 0) << k.name;
      EXPECT_DOUBLE_EQ(read("80000.").f(1, 2), 80000.) << k.name;
      break;
    case ShearField::fromCards:
      // The shear-panel reader takes G from its data card, 100 / 0.001 = 1.0e5, whatever columns
      // 21-30 hold, and counts no error for any of the three reads.
      for (const Mats *r : {&nu, &given, &badRatio}) {
        EXPECT_EQ(r->ierr, 0) << k.name;
        EXPECT_DOUBLE_EQ(r->f(1, 2), 1.0e5) << k.name; // sig1 / eps1
      }
      break;
    case ShearField::asRead:
      // An accepted kind must follow one of the three rules above.
      ADD_FAILURE() << k.name << ": accepted, but its field 2 is not read by the rule";
      break;
    }
  }
}

// The reader of every type takes the data cards that the pre-scan counted for it (the cards
// here carry values no law can use: the point is the step, not the row).
TEST(Rdmate, EveryTypeReadsTheDataCardsThePrescanCounts) {
  // Codes beyond the kind table's types: 16, 25, 40, 99, and -5 as a negative code.
  // MatType::negative is skipped in the loop below because -5 already supplies a negative code.
  std::vector<std::int32_t> codes{16, 25, 40, 99, -5};
  for (const MaterialKind &k : kMaterialKinds)
    if (k.type != MatType::negative) codes.push_back(code(k.type));
  for (const std::int32_t type : codes) {
    std::vector<std::string> cards{card({"7", std::to_string(type), "80000."})};
    // materialKind(type).cards is the count the pre-scan uses. Each card carries only 1. and
    // 0.001, so the row may be refused, but inStep still shows whether exactly that many cards
    // were taken.
    for (int c = 0; c < materialKind(type).cards; ++c) cards.push_back(card({"1.", "0.001"}));
    const Mats r = readMats(cards, 1);
    EXPECT_TRUE(r.inStep) << "type " << type;
    // The counter must advance by one even where the card values are refused.
    EXPECT_EQ(r.mats, 1) << "type " << type;
  }
}

TEST(Rdmate, UnreadTypesPassOverTheirDataCardAndTheNextMaterialReadsRight) {
  // One material read before; types 16, 25 and 40 each have a data card that no law reads, a
  // negative type has none.
  const Mats r =
      readMats({card({"51", "16", "80000."}), card({"1.", "2.", "3.", "4."}), card({"52", "25"}),
                card({"x"}), // never converted
                card({"53", "-1", "", "", "", "1.0e4"}), card({"54", "40"}), card({"9."}),
                card({"55", "0"}), card({"300.", ".0015", "310.", ".01", "320.", ".02", ".05"})},
               5, 1);
  // None of the five materials counts an error or writes a message, including type 25, whose data
  // card holds only "x".
  EXPECT_EQ(r.ierr, 0);
  EXPECT_EQ(r.listing, "");
  EXPECT_TRUE(r.inStep);
  // The counter starts from the one material before the block: 1 + 5 = 6.
  EXPECT_EQ(r.mats, 6);
  // Row 1 keeps identifier 0 and type 0 from before the block. The block fills rows 2 to 6 in card
  // order.
  EXPECT_EQ(r.idmat, (std::vector<std::int32_t>{0, 51, 52, 53, 54, 55}));
  EXPECT_EQ(r.mtype, (std::vector<std::int32_t>{0, 16, 25, -1, 40, 0}));
  // Reading the block must not touch the row of the material before it.
  expectRow(r, 1, {}, "row before the block");
  // Type 16 keeps the header G, 80000., and writes 1. into field 10. None of its data card's
  // values reaches the row.
  expectRow(r, 2, {{2, 80000.}, {10, 1.}}, "type 16");
  // Type -1 with header modulus 1.0e4 and a blank ratio gives G = E / 2 = 5000.
  expectRow(r, 4, {{1, 1.0e4}, {2, 1.0e4 / 2.0}, {10, 1.}}, "type -1");
  // The type-0 material after them reads as in the row table, with 0.05 as its limit in fields 6
  // and 7. This shows the passed-over cards left the stream aligned.
  expectRow(r, 6,
            {{1, 2.0e5},
             {2, 1.0e5},
             {6, .05},
             {7, .05},
             {10, .0015},
             {11, 300.},
             {12, .01},
             {13, 310.},
             {14, .02},
             {15, 320.}},
            "type 0 after them");
}

} // namespace
} // namespace tamos
