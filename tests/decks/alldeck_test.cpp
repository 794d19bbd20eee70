// One deck that uses every keyword of the table, every load kind, every control card, every
// material type with a law and every property kind: read through both passes into its tables,
// and run through the model set-up and the model checks. A second deck plants one error per
// reader check and ends the run with their count.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/control.hpp"
#include "deck/keywords.hpp"
#include "support/deckfixture.hpp"
#include "support/deckrun.hpp"

namespace tamos {
namespace {

// The deck of every keyword: tests/decks/data/all-keywords.dat (its comment cards describe the
// model and the load sets).
std::string allDeck() {
  return test::readFile(test::testDeck("data/all-keywords.dat"));
}

// The deck read once through both passes, with the blocks it filled.
struct AllRead {
  test::ReadDeck r{allDeck()};
  const ControlParameters &cp = r.cp;
  const RunBlocks &rb = r.rb;
  const CardCounter &counter = r.ncard;
};

const AllRead &allRead() {
  static const AllRead a;
  return a;
}

std::string text(const char *begin, size_t n) {
  std::string s(begin, n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// ---- the read

TEST(AllDeck, IsReadWithoutErrorAndEveryCountMatchesTheCards) {
  const AllRead &a = allRead();
  EXPECT_EQ(a.r.prescanErr, 0) << a.r.listing;
  EXPECT_EQ(a.r.ierr, 0) << a.r.listing;
  EXPECT_EQ(a.r.listing.find("error"), std::string::npos) << a.r.listing;
  const ControlParameters &cp = a.cp;
  EXPECT_EQ(cp.numnp, 60); // 58 on cards, 2 middle nodes
  EXPECT_EQ(cp.numel, 30);
  EXPECT_EQ(cp.numqb, 3);
  EXPECT_EQ(cp.numels, 8);
  EXPECT_EQ(cp.numspc, 5);
  EXPECT_EQ(cp.nptab, 33);
  EXPECT_EQ(cp.nmtab, 22);
  EXPECT_EQ(cp.numsec, 5);
  EXPECT_EQ(a.r.mxcels, 8 + 3 + 3 + 4 + 4);
  // The curve rows: 3 + 2 points, after the one row that the first model card reserves.
  EXPECT_EQ(cp.nsptab, 1 + 3 + 2);
  EXPECT_EQ(cp.numndeq, 3);
  EXPECT_EQ(cp.nummpc, 2);
  EXPECT_EQ(cp.lshsta, 24 * 5);
  EXPECT_EQ(cp.lthtab, 6);
  EXPECT_EQ(cp.nthtab, 2);
  EXPECT_EQ(cp.nlcase, 5);
  EXPECT_EQ(cp.mxlset, 19);
  EXPECT_EQ(cp.mxild, 6 + 4 + 6 + 10 + 3 + 4 + 2 + 12 + 2 + 1);
  EXPECT_EQ(cp.mxrld, 3 + 2 + 12 + 6 + 12 + 4 + 2 + 8 + 1 + 1);

  // Data cards per keyword (continuation cards not counted); the placeholders count none.
  const int cards[kNumKeywords + 1] = {0, 1, 7, 4, 27, 22, 2, 3, 2, 2, 1, 1, 1, 1, 1, 2, 2, 1,
                                       3, 1, 1, 2, 1,  4,  5, 2, 2, 1, 1, 2, 1, 1, 1, 2, 0, 0,
                                       2, 2, 2, 2, 1,  1,  3, 1, 1, 2, 2, 2, 1, 1, 1, 1};
  for (int k = 1; k <= kNumKeywords; ++k)
    EXPECT_EQ(a.counter.n[static_cast<size_t>(k)], cards[k]) << "keyword /" << keywordKind(k).name;
}

TEST(AllDeck, ReaderEchoesEveryKeywordCardAndTheCardsItIgnores) {
  const AllRead &a = allRead();
  std::vector<std::string> echo;
  for (const std::string &l : test::splitLines(a.r.listing))
    if (l.size() == 6 && l[0] == ' ' && (l[1] == '/' || l == " a sec" || l == " place"))
      echo.push_back(l);
  std::vector<std::string> expected;
  for (int k = 1; k <= kNumKeywords; ++k) {
    expected.push_back(" /" + std::string(keywordKind(k).name));
    if (k == kTitl) expected.push_back(" a sec"); // the second title card
    if (k == kIdum1) {
      expected.push_back(" place"); // the placeholder's data card
      expected.push_back(" /idum"); // the second placeholder block
      ++k;
    }
  }
  EXPECT_EQ(echo, expected) << a.r.listing;
}

TEST(AllDeck, TopologyTables) {
  const Model &m = allRead().r.m;
  // Nodes in card order, then the two middle nodes.
  const std::int32_t ids[] = {61, 62, 71, 73, 75, 77, 79, 40, 41, 42, 43, 50};
  for (int k = 1; k <= 30; ++k) EXPECT_EQ(m.idnp(k), k);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(m.idnp(31 + k), ids[k]);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(m.idnp(43 + k), 301 + k);
    EXPECT_EQ(m.idnp(51 + k), 401 + k);
  }
  EXPECT_EQ(m.idnp(59), 10000059);
  EXPECT_EQ(m.idnp(60), 10000060);
  auto xyz = [&](int n, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(m.coord(3 * n - 2), x) << "node " << n;
    EXPECT_DOUBLE_EQ(m.coord(3 * n - 1), y) << "node " << n;
    EXPECT_DOUBLE_EQ(m.coord(3 * n), z) << "node " << n;
  };
  xyz(30, 29, 0, 0);
  xyz(32, 0, 4, 0);
  xyz(33, 4, -1, 0.5);
  xyz(37, 12, -1, 1.5);
  xyz(41, 6, 6, 0);
  xyz(42, 5, 6, 0);
  xyz(50, 7, 10, 0);
  xyz(58, 7, 11, 0);
  xyz(59, 1, 6, 0); // halfway between 40 and 41
  xyz(60, 3, 6, 0);

  const std::int32_t spc[] = {1, 111111, 40, 111111, 301, 111111, 401, 111111, 61, 111000};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(m.ispc[k], spc[k]);

  const std::int32_t props[] = {1,  10, 10, 11, 12, 13, 14, 15, 16, 60, 61, 62, 63, 64, 65,
                                66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 10, 10, 10, 90};
  for (int e = 1; e <= 30; ++e) {
    EXPECT_EQ(m.idel(e), e);
    EXPECT_EQ(m.lpros(2 * e - 1), props[e - 1]) << "element " << e;
    EXPECT_EQ(m.lpros(2 * e), 0);
    EXPECT_EQ(m.lnods(2 * e - 1), e < 30 ? e : 61);
    EXPECT_EQ(m.lnods(2 * e), e < 30 ? e + 1 : 62);
  }

  const std::int32_t qb[] = {40, 41, 10000059, 41, 42, 10000060, 42, 43, 50};
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(m.idqb(b), 200 + b);
    EXPECT_EQ(m.lproqb(2 * b - 1), 2);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(m.lnodqb(3 * (b - 1) + k), qb[3 * (b - 1) + k - 1]);
  }

  const std::int32_t sh[][6] = {{1001, 80, 301, 302, 402, 401}, {1002, 81, 302, 303, 403, 402},
                                {1003, 82, 303, 304, 404, 403}, {1004, 82, 304, 305, 405, 404},
                                {1005, 83, 305, 306, 406, 405}, {2001, 85, 306, 307, 407, 407},
                                {2002, 85, 307, 308, 408, 408}, {2003, 84, 306, 407, 406, 406}};
  for (int e = 1; e <= 8; ++e) {
    EXPECT_EQ(m.idsh(e), sh[e - 1][0]);
    EXPECT_EQ(m.lpros4(2 * e - 1), sh[e - 1][1]);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(m.lnods4(4 * (e - 1) + k), sh[e - 1][1 + k]);
  }

  const std::int32_t ndeq[] = {9, 75, 123456, 11, 77, 3, 13, 79, 3};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(m.ndeqtb[k], ndeq[k]);

  const std::int32_t mpc[] = {5, 71, 13, 7, 73, 13};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(m.mpcnd[k], mpc[k]);
  for (int r = 0; r < 2; ++r) {
    const std::int32_t dof[] = {246, 5, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m.mpcdof[6 * r + k], dof[k]);
    // Row 1 keeps three coefficients (code 246), row 2 one (code 5); the rest stays 0.
    std::vector<double> block(36, 0.0);
    block[0] = 1.0;  // (1, 1)
    block[6] = 2.0;  // (1, 2)
    block[12] = 3.0; // (1, 3)
    block[1] = 7.0;  // (2, 1)
    for (int k = 0; k < 36; ++k) EXPECT_DOUBLE_EQ(m.mpctb[36 * r + k], block[k]) << k;
  }
}

// Property record p: id, type code, the integer words 1-4 and 7, real words, vector.
struct PropRow {
  int p;
  std::int32_t id, type;
  std::int32_t iw[5];     // words 1, 2, 3, 4, 7
  std::vector<double> rw; // words 1 .. size
  double v[3] = {0, 0, 0};
};

TEST(AllDeck, PropertyRecordsInDeckOrder) {
  const Model &m = allRead().r.m;
  const double shear = 5.0 / 6.0;
  const PropRow rows[] = {
      {1, 1, 0, {2, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0.8, 1, 1}, {0, 1, 0}},
      {2, 2, 0, {1, 0, 0, 4, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 1}},
      {3, 60, 1, {0, 0, 0, 0, 0}, {1000, 2000, 3000, 4000, 5000, 6000, 7, 8}, {0, 1, 0}},
      {4, 61, 2, {0, 0, 0, 0, 0}, {10, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1}},
      {5, 62, 22, {0, 0, 0, 0, 0}, {20}, {0, 0, 1}},
      {6, 63, 3, {1, 3, 0, 0, 0}, {1000, 0.1, 2}, {0, 1, 0}},
      {7, 64, 3, {2, 2, 0, 3, 0}, {500, 0.2, 3}, {0, 0, 1}},
      {8, 65, 6, {0, 0, 0, 0, 0}, {0.5, 1000, 1, 2, 3, 4, 5, 0}, {1, 0, 1}},
      {9, 66, 6, {0, 0, 0, 0, 0}, {0.1, 2000, 0, 0, 0, 0, 0}, {0, 0, 2}},
      {10, 10, 10, {1, 0, 0, 0, 0}, {100, 0, 0, 1000, 2000, 0, 500, 1, 1, 0}, {0, 1, 0}},
      {11, 11, 10, {1, 0, 0, 0, 0}, {200, 0, 0, 3000, 4000, 0, 600, 1, 1}, {0, 0, 1}},
      {12, 12, 10, {1, 0, 0, 0, 0}, {150, 5, 6, 1100, 1200, 7, 300, 0.8, 1}, {0, 1, 0}},
      {13, 13, 10, {1, 0, 0, 0, 0}, {50, 0, 0, 10, 20, 0, 30, 1, 1}, {0, 0, 1}},
      {14, 67, 4, {1, 0, 0, 0, 0}, {1000, 50, 1, 12, 1}, {0, 0, 1}},
      {15, 68, 30, {1, 0, 0, 0, 0}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, -0.5, 0}, {0, 1, 0}},
      {16, 69, 32, {2, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 0}, {0, 0, 1}},
      {17, 70, 31, {3, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, -1}, {0, 0, 1}},
      {18, 71, 5, {2, 0, 0, 0, 0}, {-0.5, 1000, 100, 50}, {0, 0, 1}},
      {19, 72, 7, {3, 0, 0, 0, 0}, {0.5, 1000, 100, 50}, {0, 1, 0}},
      {20, 90, 99, {61, 0, 0, 0, 0}, {0}, {0, 0, 0}},
      {21, 80, 20, {13, 2, 0, 0, 0}, {shear, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 0}},
      {22, 81, 20, {13, 5, 1, 1, 0}, {0.9, 0, 0, 0, 0, 0, 0, 0, 12, 12, 12, 12, 3, 3, 3, 3, 0}},
      {23, 82, 20, {14, 4, 2, -1, 0}, {shear, 0, 0, 0, 0, 0, 0, 0, 8, 9, 10, 11, 0, 0, 0, 0}},
      {24, 83, 20, {13, 3, 3, -2, 0}, {shear, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 0}},
      {25, 84, 21, {13, 2, 0, 0, 0}, {0.8, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 0, 0, 0, 0}},
      {26, 14, 11, {2, 12, 17, 0, 0}, {100, 0, 0, 0, 0, 0, 0, 1, 0.5}, {0, 0, 1}},
      {27, 15, 111, {2, 0, 0, 0, 0}, {50, 0, 0, 0, 0, 0, 0, 2, 1}, {0, 1, 0}},
      {28, 73, 8, {1, 0, 0, 0, 0}, {4, 2, 20, 10, 0.5, 3}, {0, 0, 1}},
      {29, 85, 21, {13, 3, 0, 0, 0}, {shear, 0, 0, 0, 0, 0, 0, 0, .2, .2, .2, .2, 0, 0, 0, 0}},
      {30, 74, 9, {2, 0, 0, 0, 0}, {2, 1, 4, 3, 6, 5}, {0, 1, 0}},
      {31, 16, 50, {3, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 0}, {0, 1, 0}},
      {32, 75, 33, {1, 0, 0, 0, 0}, {10, 20, 30, 40, -0.4, 2, 1.5, 1, 2, 3, 4, 5, 6, 0}, {0, 1, 0}},
      {33, 76, 33, {2, 0, 0, 0, 0}, {1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1}},
  };
  for (const PropRow &row : rows) {
    const std::int64_t p = row.p;
    SCOPED_TRACE("property record " + std::to_string(p) + " id " + std::to_string(row.id));
    EXPECT_EQ(m.idpro(p), row.id);
    EXPECT_EQ(m.iptab(8 * (p - 1) + 5), row.type);
    const int words[] = {1, 2, 3, 4, 7};
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(m.iptab(8 * (p - 1) + words[k]), row.iw[k]) << "iptab word " << words[k];
    for (size_t k = 0; k < row.rw.size(); ++k)
      EXPECT_DOUBLE_EQ(m.rptab(24 * (p - 1) + static_cast<std::int64_t>(k) + 1), row.rw[k])
          << "rptab word " << k + 1;
    if (row.type == 20 || row.type == 21) continue; // shell sections carry no vector
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(m.vvec(3 * (p - 1) + k + 1), row.v[k]);
  }
  // The spring curves: rows 1-3 of property 63, rows 4-5 of property 64, by columns of
  // nsptab = 6 rows.
  const double curve[3][5] = {{-1, 0, 1, -2, 2}, {-100, 0, 100, -50, 50}, {0.5, 0, 0.5, 1, 1}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 5; ++r) EXPECT_DOUBLE_EQ(m.nsptb(6 * c + r + 1), curve[c][r]);
}

TEST(AllDeck, SectionBlocksAndThicknessRules) {
  const Model &m = allRead().r.m;
  const std::int32_t isblk[5][4] = {
      {2, 4, 0, 2}, {1, 3, 8, 1000004}, {1, 3, 11, 2}, {1, 4, 14, 1000002}, {2, 2, 0, 2}};
  const double pi = 3.1415927;
  const double rsblk[5][6] = {{-100, 0, 100, 0, 20, 20},
                              {50, 0, 60, 90 / 180.0 * pi, 0, 10},
                              {-80, -20, 80, -20, 0, 100},
                              {40, 0, 180 / 180.0 * pi, 5, 0, 50},
                              {0, -50, 0, 50, 30, 30}};
  for (int b = 0; b < 5; ++b) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m.isblk[4 * b + k], isblk[b][k]) << b << " " << k;
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(m.rsblk[6 * b + k], rsblk[b][k]) << b << " " << k;
  }
  // Two rule rows of lthtab = 6 values per vector: rule 2 with 4 points, rule 3 with 3.
  const double row1[18] = {-0.75, -0.25, 0.25, 0.75, 0,  0,  0.5, 0.5, 0.5,
                           0.5,   0,     0,    14,   14, 14, 14,  0,   0};
  const double row2[18] = {-0.5, 0, 0.5, 0, 0, 0, 0.5, 0.5, 1, 0, 0, 0, 13, 15, 14, 0, 0, 0};
  for (int k = 0; k < 18; ++k) {
    EXPECT_DOUBLE_EQ(m.thtab[k], row1[k]) << k;
    EXPECT_DOUBLE_EQ(m.thtab[18 + k], row2[k]) << k;
  }
}

TEST(AllDeck, MaterialTypesAndRows) {
  const Model &m = allRead().r.m;
  const std::int32_t types[] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                10, 11, 12, 13, 11, 15, 19, 20, 21, 30, 31};
  for (int i = 1; i <= 22; ++i) {
    EXPECT_EQ(m.idmat(i), i);
    EXPECT_EQ(m.mtype(i), types[i - 1]) << "material " << i;
  }
  auto f = [&](int i, int k) { return m.rmtab(23 * (i - 1) + k); };
  auto sgl = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  // Linear: the header modulus, G from Poisson's ratio 0.3.
  EXPECT_DOUBLE_EQ(f(1, 1), 2.05e5);
  EXPECT_DOUBLE_EQ(f(1, 2), 2.05e5 / 2.6);
  EXPECT_DOUBLE_EQ(f(1, 3), 7.85e-6);
  EXPECT_DOUBLE_EQ(f(1, 4), 1.2e-5);
  // Trilinear steel: the second point raised above the first.
  const double tri[] = {300 / 0.0015, 80000,          0,           0,    0,
                        sgl(0.1),     sgl(0.1),       0,           0,    0.0015,
                        300,          1.001 * 0.0015, 1.001 * 300, 0.02, 400};
  for (int k = 1; k <= 15; ++k) EXPECT_DOUBLE_EQ(f(2, k), tri[k - 1]) << k;
  // Exponential concrete with a blank second card: every tension default.
  EXPECT_DOUBLE_EQ(f(5, 1), 2 * 30 / 0.002);
  EXPECT_DOUBLE_EQ(f(5, 6), sgl(0.1));
  EXPECT_DOUBLE_EQ(f(5, 7), sgl(0.1));
  EXPECT_DOUBLE_EQ(f(5, 8), 0.002 * 0.0001);
  EXPECT_DOUBLE_EQ(f(5, 9), sgl(0.0005));
  EXPECT_DOUBLE_EQ(f(5, 12), 2.0);
  EXPECT_DOUBLE_EQ(f(5, 13), 2.8571429);
  // Multi-linear steel: the hardening start as a multiple of eps1, Est = E / 100.
  EXPECT_DOUBLE_EQ(f(7, 1), 300 / 0.0015);
  EXPECT_DOUBLE_EQ(f(7, 13), 10 * 0.0015);
  EXPECT_DOUBLE_EQ(f(7, 14), 300 / 0.0015 / 100);
  EXPECT_DOUBLE_EQ(f(7, 5), 0.3);
  EXPECT_DOUBLE_EQ(f(7, 15), 0.5);
  EXPECT_DOUBLE_EQ(f(7, 6), 0.2);
  // Confined concrete: rho_s = 4 x 100 / (100 x 400) = 0.01; epscc = 0.4 x 0.033 x 0.01 x 300 /
  // 30 + 0.002 = 0.00332; sigcc = 0.2 x 3.8 x 0.01 x 300 + 30 = 32.28; Edes = 11.2 x 900 / 3.
  EXPECT_NEAR(f(9, 10), 0.00332, 1e-8);
  EXPECT_NEAR(f(9, 11), 32.28, 1e-4);
  EXPECT_NEAR(f(9, 13), 3360, 1e-2);
  EXPECT_NEAR(f(9, 6), 0.00332, 1e-8); // blank ultimate strain: epscc
  EXPECT_DOUBLE_EQ(f(9, 1), 25000);
  EXPECT_DOUBLE_EQ(f(9, 16), sgl(0.2));
  // Shear-panel table: field 1 keeps the header modulus, G = sig1 / eps1.
  EXPECT_DOUBLE_EQ(f(12, 1), 1000);
  EXPECT_DOUBLE_EQ(f(12, 2), 100 / 0.001);
  EXPECT_DOUBLE_EQ(f(12, 6), 0.01);
  // Shell von Mises with a curve (type 14, kept as 11): H = 20 / 0.011, Et = E H / (H + E).
  EXPECT_DOUBLE_EQ(f(16, 2), 2.0e5 / 2.6);
  EXPECT_DOUBLE_EQ(f(16, 11), 200);
  EXPECT_DOUBLE_EQ(f(16, 12), 4e9 / 2.22e6);
  EXPECT_DOUBLE_EQ(f(16, 15), 0.011);
  EXPECT_DOUBLE_EQ(f(16, 21), 240);
  // Drucker-Prager: the third value squared.
  EXPECT_DOUBLE_EQ(f(14, 13), 9);
  EXPECT_DOUBLE_EQ(f(14, 2), 30000 / 2.4);
  // Ramberg-Osgood in single precision: tau_max = G gamma_max.
  EXPECT_DOUBLE_EQ(f(17, 11), static_cast<double>(80000.0f * static_cast<float>(0.01)));
  // Non-symmetric law: a negative second slope becomes 0.
  EXPECT_DOUBLE_EQ(f(20, 12), -sgl(0.0015));
  EXPECT_DOUBLE_EQ(f(20, 13), -300);
  EXPECT_DOUBLE_EQ(f(20, 14), 1000);
  EXPECT_DOUBLE_EQ(f(20, 15), 0);
  EXPECT_NEAR(f(20, 1), 2e5, 0.1);
}

TEST(AllDeck, LoadItemsAndLoadCases) {
  const Model &m = allRead().r.m;
  const std::int32_t lset[] = {1, 1, 4, 1, 2, 1, 5, 5, 1, 5, 1, 3, 3, 2, 2, 3, 1, 1, 1};
  const std::int32_t ip[] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 23,
                             26, 27, 28, 29, 31, 33, 35, 41, 47, 49};
  const std::int32_t rp[] = {0,  1,  2,  3,  4,  5,  9,  13, 17, 22,
                             23, 27, 31, 35, 37, 39, 41, 45, 49, 50};
  for (int k = 1; k <= 19; ++k) EXPECT_EQ(m.lsetno(k), lset[k - 1]) << "item " << k;
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(m.ildpnt(k), ip[k - 1]) << "item " << k;
    EXPECT_EQ(m.rldpnt(k), rp[k - 1]) << "item " << k;
  }
  // The items' words. Items of one load set within a block may stand in any order: the
  // element loads of set 5 (elements 2 and 3) and the pressures of set 3 (shells 1001, 1002)
  // are compared as sets.
  const std::int32_t iwords[] = {28, 1,    30, 1, 12, 2, 27, 6,    29, 3,    4, 3, 0, 0, 0, 0, 5,
                                 -5, 1,    1,  3, 4,  0, 6,  0,    0,  2001, 0, 0, 8, 2, 9, 2, 201,
                                 2,  1003, 2,  1, 2,  3, 4,  1004, 2,  1,    2, 3, 4, 0, 3};
  for (int k = 1; k <= 49; ++k) {
    if ((k >= 13 && k <= 16) || k == 28 || k == 29) continue;
    EXPECT_EQ(m.ildat(k), iwords[k - 1]) << "ildat " << k;
  }
  std::vector<std::int32_t> set5 = {m.ildat(13), m.ildat(14), m.ildat(15), m.ildat(16)};
  std::sort(set5.begin(), set5.end());
  EXPECT_EQ(set5, (std::vector<std::int32_t>{2, 2, 2, 3}));
  EXPECT_EQ(std::min(m.ildat(28), m.ildat(29)), 1001);
  EXPECT_EQ(std::max(m.ildat(28), m.ildat(29)), 1002);
  const double rwords[] = {-10, -10, 0.15, 0.01, 0.0025, 0.25,  0.75, -2,    -4,  0,
                           1,   -5,  -5,   0,    1,      -5,    -5,   100,   200, 300,
                           400, 500, 50,   1,    2,      3,     4,    0.5,   0.5, 0.5,
                           0.5, 0.5, 0.5,  0.5,  0.5,    0.001, 1,    0.001, 1,   -0.0005,
                           0.5, 0.5, -1,   0.1,  0,      0.5,   -1,   0.1,   0,   -1};
  for (int k = 1; k <= 50; ++k) EXPECT_DOUBLE_EQ(m.rldat(k), rwords[k - 1]) << "rldat " << k;

  // Directory: items per slot, then items before each slot's first.
  const std::int32_t dir[] = {3, 2, 3, 2, 0, 2, 1, 3, 1, 2, 0, 3, 5, 8, 0, 13, 15, 10, 18, 16};
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(m.ltypdir(k), dir[k - 1]) << k;

  // Load-case records: increments, then (count, ildat position, rldat position) per slot.
  const std::int32_t lctab[5][31] = {
      {2, 2, 0, 0, 1, 6, 3, 1,  10, 5, 1,  16, 17, 0,  0, 0,
       0, 0, 0, 0, 0, 0, 1, 26, 23, 1, 47, 49, 2,  35, 41},
      {1, 0,  0,  0, 1, 8, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
       2, 29, 35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 0,  0,  0, 0,  0,  0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 1, 33, 39, 2, 27, 27, 0, 0, 0, 0, 0, 0},
      {3, 1, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {4, 0, 0, 0, 0, 0, 0, 2, 12, 9, 1, 23, 22, 0, 0, 0,
       0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0,  0,  0, 0}};
  for (int c = 0; c < 5; ++c)
    for (int w = 0; w < 31; ++w)
      EXPECT_EQ(m.lctab[31 * c + w], lctab[c][w]) << "case " << c + 1 << " word " << w + 1;
  for (int c = 1; c <= 5; ++c) {
    EXPECT_EQ(m.lcset(c), c);
    EXPECT_EQ(m.lcmeth(c), c == 4 ? 1 : 0);
  }
  // Print intervals (rows 1-4 from /dpri, /fpri, /spri, /rpri) and result-file intervals.
  const std::int32_t lcprt[5][5] = {{5, 99999, 99999, 99999, 99999},
                                    {99999, 4, 99999, 99999, 99999},
                                    {1, 99999, 99999, 99999, 99999},
                                    {99999, 99999, 99999, 3, 99999},
                                    {99999, 99999, 1, 99999, 99999}};
  const std::int32_t lcout[] = {2, 7, 1, 1, 1};
  for (int c = 0; c < 5; ++c) {
    for (int r = 0; r < 5; ++r) EXPECT_EQ(m.lcprt[5 * c + r], lcprt[c][r]) << c << " " << r;
    EXPECT_EQ(m.lcout[c], lcout[c]);
  }
}

TEST(AllDeck, ControlCards) {
  const AllRead &a = allRead();
  EXPECT_EQ(text(a.rb.title.data(), a.rb.title.size()), "all keywords in one deck");
  EXPECT_EQ(a.rb.isets, (std::array<std::int32_t, 6>{0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(a.rb.ickpo, (std::array<std::int32_t, 2>{1, 2}));
  EXPECT_EQ(text(a.rb.ckpfil.data(), a.rb.ckpfil.size()), "alldeck.ckp");
  // /rest, then /init with a digit: the last card decides.
  EXPECT_EQ(text(a.rb.rstfil.data(), a.rb.rstfil.size()), "restart.ckp");
  EXPECT_EQ(a.r.ac.irest, 3);
  EXPECT_EQ(a.cp.kdebug, 1);
  EXPECT_EQ(a.cp.kdcase, 2);
  EXPECT_EQ(a.cp.kdstep, 3);
  EXPECT_EQ(a.cp.noren, 0);
  EXPECT_EQ(a.r.ac.niter, 16);
  EXPECT_EQ(a.r.ac.kanal, 0);
  EXPECT_DOUBLE_EQ(a.r.ac.rtold, 2e-5);
  EXPECT_DOUBLE_EQ(a.r.ac.rtolp, 0.005);
  EXPECT_EQ(a.rb.anltab, (std::array<std::int32_t, 9>{1, 0, 2, 2, 0, 1, 3, 0, 1}));
}

// ---- the run

// The listing position just after the n-th occurrence of `what`, or npos.
size_t after(const std::string &text, const std::string &what, int n, size_t from = 0) {
  for (int k = 0; k < n; ++k) {
    const size_t at = text.find(what, from);
    if (at == std::string::npos) return at;
    from = at + what.size();
  }
  return from;
}

TEST(AllDeck, RunsThroughTheSetUpAndTheChecksToTheSecondStorageCheck) {
  test::TempDir dir;
  const test::RunResult r = test::runDeck(dir, "alldeck", allDeck());
  const std::string lst = test::readFile(dir / "alldeck.lst");
  // Storage reports of the real area: the first placement, one per fibre section (two) and the
  // second placement, which comes after the renumbering table.
  const size_t table = lst.find(" nwktl=");
  ASSERT_NE(table, std::string::npos) << r.out << lst;
  const size_t second = after(lst, "     ** sufficient storage in  a()\n", 4);
  ASSERT_NE(second, std::string::npos) << r.out << lst;
  EXPECT_GT(second, table);
  const std::string upTo = lst.substr(0, second);
  EXPECT_EQ(upTo.find("error"), std::string::npos) << upTo;
  EXPECT_EQ(upTo.find("insufficient"), std::string::npos);
  EXPECT_EQ(upTo.find("not found"), std::string::npos);
  EXPECT_EQ(upTo.find("No check point"), std::string::npos); // /ckpo names load set 1

  // The pre-scan's summary.
  const char *summary[] = {
      " number of nordal forces      3 number of enforced displacements     2\n",
      " number of element forces     3 number of prestresses      2\n",
      " number of pressure loads      3 number of stresses(for shell)      2\n",
      " numnp =      60 numel =      30 numqb =       3 numspc =       5\n",
      " numsec =       5 nptab =      33 nmtab =      22 mxcels=      22\n",
      " numels=       8 nlcase =    5 mxild=      50 mxrld =      51\n",
      " mxlset=      19\n",
      " numndeq=     3     nummpc=     2\n",
  };
  for (const char *s : summary) EXPECT_NE(upTo.find(s), std::string::npos) << s;

  // Keyword cards: the pre-scan writes the whole card, the reader its first five columns; both
  // in deck order.
  size_t pre = 0, rd = upTo.find(" numndeq=");
  for (int k = 1; k <= kNumKeywords; ++k) {
    const std::string kw = "/" + std::string(keywordKind(k).name);
    pre = upTo.find(kw + std::string(155, ' ') + "\n", pre);
    rd = upTo.find("\n " + kw + "\n", rd);
    EXPECT_NE(pre, std::string::npos) << kw;
    EXPECT_NE(rd, std::string::npos) << kw;
    if (pre == std::string::npos || rd == std::string::npos) break;
    ++pre;
    ++rd;
  }
  // A few lines of the readers' own output.
  const std::string lines[] = {
      // the /prop echo
      "        10         1      100.     1000.     2000.      500." + std::string(19, ' ') + "1",
      // cell strains, before and after the sort
      "lset,id,mid=       2       8       2 strain,coef=      0.0010      1.0000\n",
      "       2        9         2        1.0000E-03 1.0000E+00\n",
      "lset,elid,mid=       3     201       2 creep,coef=     -0.0005      0.5000\n",
      "       3      201            2          -5.0000E-04 5.0000E-01\n",
      // surface pressures and accelerations, sorted
      "         1       2001  1.0000E+00 2.0000E+00 3.0000E+00 4.0000E+00\n",
      "         1      0      3 -1.0000E+00\n",
  };
  for (const std::string &s : lines) EXPECT_NE(upTo.find(s), std::string::npos) << s;
}

// ---- material types without a law, in a deck of their own

// An integer as a free-format line writes it; a text that follows a number is set off by one
// more blank.
std::string listInt(long long v) {
  const std::string s = std::to_string(v);
  return std::string(12 - s.size(), ' ') + s;
}

TEST(AllDeck, MaterialTypesWithoutALawAreReadInStepAndRefused) {
  // Types that no law reads, each with the data card the pre-scan counts, which the reader
  // passes over; a type 22 and a type -2 with a modulus (made linear), a type -3 without a
  // card, and a trilinear steel with a zero modulus in its header.
  const test::ReadDeck r(test::readFile(test::testDeck("data/material-types.dat")));
  ASSERT_EQ(r.prescanErr, 0) << r.listing;

  const std::int32_t types[] = {22, 16, 17, 18, 23, 29, 32, -1, -3, -1, 0};
  for (int i = 1; i <= 11; ++i) {
    EXPECT_EQ(r.m.idmat(i), i);
    EXPECT_EQ(r.m.mtype(i), types[i - 1]) << "material " << i;
  }
  auto f = [&](int i, int k) { return r.m.rmtab(23 * (i - 1) + k); };
  // Type 22: E = field 11 / field 10 of a row that holds 1.0 in field 10 and nothing in 11.
  EXPECT_DOUBLE_EQ(f(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(f(1, 10), 1.0);
  EXPECT_DOUBLE_EQ(f(8, 1), 3.0e4);
  EXPECT_DOUBLE_EQ(f(8, 2), 3.0e4 / 2.5);
  EXPECT_DOUBLE_EQ(f(10, 1), 100.0);
  // A zero modulus in the header: the line, no error, the card's law kept.
  EXPECT_NE(r.listing.find("  ** error Young modulus must not be 0 value\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(f(11, 1), 300 / 0.0015);
  EXPECT_DOUBLE_EQ(f(11, 13), 350);

  // Every type outside -1..15, 19, 20, 21, 30, 31 is refused once, in material order.
  size_t at = 0;
  for (long long type : {22, 16, 17, 18, 23, 29, 32, -3}) {
    at = r.listing.find(" illegal material type mtype=" + listInt(type) + "\n", at);
    EXPECT_NE(at, std::string::npos) << type << "\n" << r.listing;
  }
  EXPECT_EQ(r.ierr, 8) << r.listing;
  EXPECT_NE(r.listing.find(" input error count=" + listInt(8) + "\n"), std::string::npos);
}

// ---- planted errors

// tests/decks/data/every-check-planted.dat passes the pre-scan and plants one error for every
// check of the readers and of the post-deck steps. Its listing lines, in listing order, after
// the keyword of the block whose cards plant them:
std::vector<std::string> plantedMessages() {
  return {
      // /titl
      // /node
      // /supp
      " ** error ** /supp node         5: restraint digits 121000 must be 0 or 1\n",
      // /elem
      // /mate
      " ** error mat id=       2  starin   0.0000E+00 must be >0\n",
      " concrete tension data error **\n et0 < et1  but et0=  0.1000E-02 >= et1="
      "  0.5000E-03\n",
      " **error Drucker Prager -- matrial invarid\nalpha=   1.000) must be less "
      "than 1\n",
      "**error=> invalid G modulas => 1.20000E+05 mid=       5 mtype=      11\n"
      " because Poison Ratio must be 0 <= pr <0.5  pr=   -0.17\n",
      " ** error mat id=       6  E/Est must not be 0\n",
      "  ** error Young modulus must not be 0 value\n", // not counted
      // /sect

      "**error>> Now section data can not use pin release condition sid=         1\n",

      " *** error wrong center coordinates ** sid=       1\n block no.=   1 y1,z1=     "
      " 0.0000      0.0000 y2,z2=      0.0000      0.0000\n",

      " *** error wrong radius **\n block no.=       2 r1=     10.0000 r2=     10.0000\n",

      " *** error wrong center coordinates ** sid=       1\n deck no.=   1 y1,z1=      "
      "5.0000      5.0000 y2,z2=      5.0000      5.0000\n",
      // /nspr

      " ** error ** /nspr property        63: the stiffness ratio p3 may not be 1\n",
      // /prop
      "        10         1      100.     1000.     2000.      500.1",

      "**error>> Now section data can not use pin release condition sid=        10\n",
      // /gpro

      "**error>> Now section data can not use pin release condition sid=        12\n",
      // /hsup
      "** error ds2 must be negative or zero but ds2=      0.5000\n",
      // /pcca

      " ** error ** /pcca property        71: the first stiffness k1 may not be 0\n",
      // /ndeq
      " ** error ** /ndeq node         1: dof code        17 must hold the digits 1 "
      "to 6, at most six of them\n",
      // /cqua
      // /pshe
      " ** error integral point invarid **\n-1<= 1.5000000<=1  ?\n",
      // /cqli
      // /mpc

      " ** error ** /mpc  node         2: column code         7 must hold the digits "
      "1 to 6, at most six of them\n",
      // /dans

      " ** error ** /dans property        73: the skeleton values p4 and p2 may not be "
      "equal\n",
      // /forc
      " ** error invalid direction\nlset=       1 elem id=       3 direction=  7\n",
      // /ploa
      " ** error invalid direction\nlset=       3 elem id=       1 direction=  9\n",

      " **  distribution pattern invalid (0<=a<b<=1) \n a=      0.50 b=      0.50\n",
      // /anal
      " ** error ** load case    4 has     0 increments\n",
      // /stra
      // /cree
      // /stre
      "** error invarid integral point num.=  5 in elid=    1001\n",
      // /acce
      "** error ** Do not specify member when you want to load all members\n",
      // The post-deck checks.
      " illegal material type mtype=" + listInt(16) + "\n",
      " *error =>double defined pid\npid=      10  prop\n",
      " double defined support node=id=       2\n",
      " double defined elem_id=       2\n",
      " double defined node_id=       4\n",
      " not found node-id connected to element=" + listInt(3) + "  right node-id=" + listInt(99) +
          "\n",
      " not found node-id connected to element=" + listInt(201) + "  node-id=" + listInt(97) + "\n",
      " not found node-id connected to element=" + listInt(1001) + "\n  3=> node-id=      96\n",
      "  loading set not found ** error lcase=" + listInt(9) + "\n",
      " must not load creep with other kinds of load\n",
      "must not load shrinkage with other kinds of load\n",
  };
}

TEST(AllDeck, EveryPlantedErrorIsReportedCountedAndEndsTheRun) {
  const std::vector<std::string> messages = plantedMessages();
  const std::string deck = test::readFile(test::testDeck("data/every-check-planted.dat"));
  test::TempDir dir;
  const test::RunResult r = test::runDeck(dir, "planted", deck);
  const std::string lst = test::readFile(dir / "planted.lst");
  size_t from = 0;
  for (const std::string &msg : messages) {
    const size_t at = lst.find(msg, from);
    EXPECT_NE(at, std::string::npos) << "missing, in this order: " << msg << "\n" << lst;
    if (at != std::string::npos) from = at + msg.size();
  }
  // Every message counts one error, but the /prop echo and the zero modulus line.
  EXPECT_EQ(messages.size() - 2, 36u);
  EXPECT_NE(lst.find(" input error count=" + listInt(36) + "\n", from), std::string::npos) << lst;
  EXPECT_NE(r.out.find(" Error termination ** error code=    36\n"), std::string::npos) << r.out;
  EXPECT_NE(lst.find(" Error termination ** error code=    36\n"), std::string::npos);
  EXPECT_EQ(r.status, 1) << r.out;
  // The run ends after the deck reader: no renumbering.
  EXPECT_EQ(lst.find("profile"), std::string::npos);
}

} // namespace
} // namespace tamos
