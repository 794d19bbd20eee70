#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/control.hpp"
#include "common/units.hpp"
#include "setup/eqnum.hpp"

namespace tamos {
namespace {

using Ints = std::vector<std::int32_t>;

// Captures the listing for one test; tr is the print level the test numbers at.
class ListingCapture {
public:
  explicit ListingCapture(std::int32_t kdebug = -1) : tr{kdebug} { listing().capture(); }
  ~ListingCapture() { listing().close(); }
  std::string text() const { return listing().captured(); }
  Trace tr;
};

// A small model for the numbering: nodes, their codes and the records setdof reads.
struct Mesh {
  std::int32_t numnp;
  Ints idof, msnd, idnp, ispc, mpcnd, ndeqtb;
  std::array<std::int32_t, 6> isets{};
  Ints lnods, lnodqb, lnods4, ids;
  std::int32_t neqns = -1;
  std::int64_t nwktl = -1;
  Ints mht, maxa, leqns, leqqb;
  Trace tr{-1}; // the print level of the numbering

  explicit Mesh(std::int32_t n, std::int32_t startCode = 0)
      : numnp(n), idof(6 * n, startCode), msnd(n, 0), idnp(n) {
    for (std::int32_t i = 0; i < n; ++i) idnp[i] = 100 + i + 1;
  }
  void support(std::int32_t node, std::int32_t code) { ispc.insert(ispc.end(), {node, code}); }
  void mpc(std::int32_t master, std::int32_t slave, std::int32_t code) {
    mpcnd.insert(mpcnd.end(), {master, slave, code});
  }
  void ndeq(std::int32_t master, std::int32_t slave, std::int32_t code) {
    ndeqtb.insert(ndeqtb.end(), {master, slave, code});
  }
  std::int32_t nummpc() const { return static_cast<std::int32_t>(mpcnd.size() / 3); }
  std::int32_t numndeq() const { return static_cast<std::int32_t>(ndeqtb.size() / 3); }

  void setdof() {
    tamos::setdof(idof, numnp, static_cast<std::int32_t>(ispc.size() / 2), nummpc(), numndeq(),
                  isets, ispc, mpcnd, ndeqtb, msnd);
  }
  void number() {
    setdof();
    ifpre(neqns, idof, numnp, idnp, tr);
  }
  // The whole sequence of a driver: codes, numbers, element lists and skyline.
  void layout() {
    number();
    const auto numel = static_cast<std::int32_t>(lnods.size() / 2);
    const auto numqb = static_cast<std::int32_t>(lnodqb.size() / 3);
    const auto numels = static_cast<std::int32_t>(lnods4.size() / 4);
    mht.assign(6 * numnp, -7);
    maxa.assign(6 * numnp + 1, -7);
    leqns.assign(12 * numel, 0);
    leqqb.assign(18 * numqb, 0);
    if (ids.empty())
      for (std::int32_t e = 0; e < numel + numqb + numels; ++e) ids.push_back(1000 + e + 1);
    leqnset(mht, leqns, leqqb, neqns, numel, numqb, numels, idof, lnods, lnodqb, lnods4, ids, tr);
    diagadr(maxa, mht, neqns, nwktl);
  }
  std::int32_t eq(std::int32_t node, int dof) const { return idof[6 * (node - 1) + dof - 1]; }
  Ints eqs(std::int32_t node) const {
    return Ints(idof.begin() + 6 * (node - 1), idof.begin() + 6 * node);
  }
};

Ints seq(std::int32_t from, std::int32_t to) {
  Ints v;
  for (std::int32_t i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// ---- setdof

TEST(Setdof, SupportCodeWritesAllSixDigitsOverTheStartingCodes) {
  // Starting codes 1 (as the incremental analysis hands them): 110000 frees dofs 3 to 6.
  Mesh m(2, 1);
  m.support(2, 110000);
  m.support(1, 1);
  m.setdof();
  EXPECT_EQ(m.idof, (Ints{0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(Setdof, NonZeroSupportDigitRestrains) {
  Mesh m(1);
  m.support(1, 203090);
  m.setdof();
  EXPECT_EQ(m.idof, (Ints{1, 0, 1, 0, 1, 0}));
}

TEST(Setdof, SlavesTieToTheirMasters) {
  // Node 2 rigid slave of 4; MPC 35 ties dofs 3 and 5 of node 3 to node 1, the other codes of
  // node 3 (from its support) stay; a node equality with 123456 ties all of node 5 to node 1.
  Mesh m(5);
  m.msnd = {0, 4, -1, 0, -2};
  m.support(2, 111111); // overridden by the tie
  m.support(3, 100001);
  m.mpc(1, 3, 35);
  m.ndeq(1, 5, 123456);
  m.setdof();
  EXPECT_EQ(m.eqs(1), (Ints{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.eqs(2), (Ints{-4, -4, -4, -4, -4, -4}));
  EXPECT_EQ(m.eqs(3), (Ints{1, 0, -1, 0, -1, 1}));
  EXPECT_EQ(m.eqs(5), (Ints{-1, -1, -1, -1, -1, -1}));
}

TEST(Setdof, DigitsOutsideOneToSixNameNoDof) {
  // 7 and 0 would land on the neighbouring nodes' words; more than six digits: the six rightmost.
  Mesh m(3);
  m.mpc(1, 2, 70);
  m.ndeq(3, 2, 1234562);
  m.setdof();
  EXPECT_EQ(m.eqs(1), (Ints{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.eqs(2), (Ints{0, -3, -3, -3, -3, -3}));
  EXPECT_EQ(m.eqs(3), (Ints{0, 0, 0, 0, 0, 0}));
  Mesh z(2);
  z.mpc(1, 2, 10); // digit 1 only
  z.setdof();
  EXPECT_EQ(z.eqs(1), (Ints{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(z.eqs(2), (Ints{-1, 0, 0, 0, 0, 0}));
}

TEST(Setdof, SetsSwitchRestrainsItsDofEverywhereSlavesIncluded) {
  Mesh m(3);
  m.msnd = {0, 1, 0};
  m.mpc(1, 3, 6);
  m.isets = {0, 0, 0, 0, 0, 1};
  m.setdof();
  EXPECT_EQ(m.eqs(1), (Ints{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(m.eqs(2), (Ints{-1, -1, -1, -1, -1, 1}));
  EXPECT_EQ(m.eqs(3), (Ints{0, 0, 0, 0, 0, 1}));
}

// ---- ifpre

TEST(Ifpre, FreeDofsFirstThenRestrainedInNodeOrder) {
  ListingCapture lst;
  Mesh m(3);
  m.support(1, 111111);
  m.support(3, 110000);
  m.number();
  EXPECT_EQ(m.neqns, 10);
  EXPECT_EQ(m.eqs(1), seq(11, 16));
  EXPECT_EQ(m.eqs(2), seq(1, 6));
  EXPECT_EQ(m.eqs(3), (Ints{17, 18, 7, 8, 9, 10}));
  EXPECT_EQ(lst.text(), " neqns=        10\n");
}

TEST(Ifpre, TiedDofTakesMinusTheMastersNumberRestrainedOnesIncluded) {
  // Master 2 with dof 1 restrained; node 1 its rigid slave (the slave before the master), node 3
  // an MPC slave on dofs 1 and 4.
  ListingCapture lst;
  Mesh m(3);
  m.msnd = {2, 0, -1};
  m.support(2, 100000);
  m.mpc(2, 3, 14);
  m.number();
  // Free: node 2 dofs 2-6 -> 1..5, node 3 dofs 2, 3, 5, 6 -> 6..9; restrained: node 2 dof 1 -> 10.
  EXPECT_EQ(m.neqns, 9);
  EXPECT_EQ(m.eqs(2), (Ints{10, 1, 2, 3, 4, 5}));
  EXPECT_EQ(m.eqs(1), (Ints{-10, -1, -2, -3, -4, -5}));
  EXPECT_EQ(m.eqs(3), (Ints{-10, 6, 7, -3, 8, 9}));
}

TEST(Ifpre, NoFreeDofGivesZeroEquations) {
  ListingCapture lst;
  Mesh m(2, 1);
  m.number();
  EXPECT_EQ(m.neqns, 0);
  EXPECT_EQ(m.idof, seq(1, 12));
}

TEST(Ifpre, ChainOfTiesEndsAtTheOwnerOfTheDof) {
  // Node 2 tied to node 3, itself tied to node 1 (both orders of the chain along the numbering).
  ListingCapture lst;
  Mesh m(4);
  m.msnd = {0, -1, -2, -3};
  m.mpc(3, 2, 1);
  m.mpc(1, 3, 1);
  m.mpc(2, 4, 2); // node 4 dof 2 tied to node 2, whose dof 2 is its own
  m.number();
  EXPECT_EQ(m.neqns, 21);
  EXPECT_EQ(m.eq(1, 1), 1);
  EXPECT_EQ(m.eq(2, 1), -1);
  EXPECT_EQ(m.eq(3, 1), -1);
  EXPECT_EQ(m.eq(4, 2), -m.eq(2, 2));
  EXPECT_GT(m.eq(2, 2), 0);
}

TEST(Ifpre, RingOfTiesIsOwnedByItsLowestNode) {
  // Dof 1: 3 -> 2 -> 4 -> 3 (a ring) with node 1 hanging on it; dof 2: node 2 tied to itself.
  ListingCapture lst;
  Mesh m(4);
  m.mpc(2, 3, 1);
  m.mpc(4, 2, 1);
  m.mpc(3, 4, 1);
  m.mpc(3, 1, 1);
  m.mpc(2, 2, 2);
  m.number();
  // Free dofs in order: node 1 dofs 2-6 (1-5), node 2 dofs 1-6 (6-11), node 3 dofs 2-6,
  // node 4 dofs 2-6.
  EXPECT_EQ(m.neqns, 21);
  EXPECT_EQ(m.eqs(2), seq(6, 11));
  EXPECT_EQ(m.eq(1, 1), -6);
  EXPECT_EQ(m.eq(3, 1), -6);
  EXPECT_EQ(m.eq(4, 1), -6);
}

TEST(Ifpre, DebugTableListsEveryNode) {
  ListingCapture lst(1);
  Mesh m(2);
  m.tr = lst.tr;
  m.msnd = {0, 1};
  m.support(1, 1);
  m.number();
  EXPECT_EQ(lst.text(), " neqns=         5\n"
                        "\n"
                        "     nid (   ) no. of unknowns (ifpre)\n"
                        "       101(       1)         1       2       3       4       5       6\n"
                        "       102(       2)        -1      -2      -3      -4      -5      -6\n");
}

// ---- colht

TEST(Colht, HeightsReachTheSmallestNumberOfTheElement) {
  struct Case {
    const char *what;
    Ints eqs;
    Ints before, after; // mht(1..6)
  } cases[] = {
      {"all free", {5, 2, 6}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 3, 4}},
      {"signs ignored, restrained number skipped",
       {-4, 9, 3, -6},
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 1, 0, 3}},
      {"lower heights kept", {4, 5, 6}, {0, 0, 0, 2, 0, 5}, {0, 0, 0, 2, 1, 5}},
      {"every number restrained or tied to a restrained one",
       {7, -8, 9},
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0}},
      {"restrained number below none of the free ones",
       {6, 12, 5},
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 1}},
  };
  for (const Case &c : cases) {
    Ints mht = c.before;
    colht(mht, c.eqs, 6);
    EXPECT_EQ(mht, c.after) << c.what;
  }
}

// ---- diagadr

TEST(Diagadr, AddressesFollowTheColumnHeights) {
  ListingCapture lst;
  Ints mht = {9, 1, 0, 3}; // column 1 holds only its diagonal whatever mht(1) says
  Ints maxa(5, -1);
  std::int64_t nwktl = -1;
  diagadr(maxa, mht, 4, nwktl);
  EXPECT_EQ(maxa, (Ints{1, 2, 4, 5, 9}));
  EXPECT_EQ(nwktl, 8);
  EXPECT_EQ(lst.text(), "\n"
                        "     no. of eqations(neqns)=         4\n"
                        "\n"
                        "     address of global matrix diagonal elements(implicit)\n"
                        "         1         2         4         5         9\n");
}

TEST(Diagadr, NoEquations) {
  ListingCapture lst;
  Ints maxa = {-1, -1}, mht;
  std::int64_t nwktl = -1;
  diagadr(maxa, mht, 0, nwktl);
  EXPECT_EQ(maxa, (Ints{1, -1}));
  EXPECT_EQ(nwktl, 0);
  EXPECT_EQ(lst.text(), "\n     no. of eqations(neqns)=         0\n\n"
                        "     address of global matrix diagonal elements(implicit)\n"
                        "         1\n");
}

TEST(Diagadr, LengthBeyond32BitsIsReportedWhole) {
  // A skyline no stiffness area can hold: the caller's storage check must see its true length.
  ListingCapture lst;
  Ints mht = {0, 2000000000, 2000000000}, maxa(4);
  std::int64_t nwktl = 0;
  diagadr(maxa, mht, 3, nwktl);
  EXPECT_EQ(maxa, (Ints{1, 2, 2000000003, 2147483647}));
  EXPECT_EQ(nwktl, 4000000003LL);
}

TEST(Diagadr, EightAddressesToALine) {
  ListingCapture lst(2); // written whatever the print level
  Ints mht(8, 0), maxa(9);
  std::int64_t nwktl = 0;
  diagadr(maxa, mht, 8, nwktl);
  EXPECT_EQ(nwktl, 8);
  EXPECT_NE(lst.text().find("         1         2         3         4         5         6"
                            "         7         8\n         9\n"),
            std::string::npos)
      << lst.text();
}

// ---- the whole sequence

TEST(Layout, CantileverOfTwoElementsFillsTheFullTriangle) {
  // Nodes 1-2-3 in a line, node 1 fixed: 12 free equations all coupled through node 2.
  ListingCapture lst;
  Mesh m(3);
  m.support(1, 111111);
  m.lnods = {1, 2, 2, 3};
  m.layout();
  EXPECT_EQ(m.neqns, 12);
  Ints first = seq(13, 18), firstEl = seq(1, 6);
  first.insert(first.end(), firstEl.begin(), firstEl.end());
  EXPECT_EQ(Ints(m.leqns.begin(), m.leqns.begin() + 12), first);
  EXPECT_EQ(Ints(m.leqns.begin() + 12, m.leqns.end()), seq(1, 12));
  EXPECT_EQ(Ints(m.mht.begin(), m.mht.begin() + 12), seq(0, 11));
  for (std::int32_t i = 1; i <= 13; ++i) EXPECT_EQ(m.maxa[i - 1], 1 + i * (i - 1) / 2) << i;
  EXPECT_EQ(m.nwktl, 78);
  EXPECT_EQ(m.maxa[12], m.nwktl + 1);
  // mht beyond neqns is left alone.
  EXPECT_EQ(m.mht[12], -7);
}

TEST(Layout, ElementBetweenNodesOneAndThreeReachesEquationOne) {
  ListingCapture lst;
  Mesh m(3);
  m.lnods = {1, 3};
  m.layout();
  EXPECT_EQ(m.neqns, 18);
  Ints expect = seq(0, 5);
  expect.insert(expect.end(), 6, 0);
  for (std::int32_t e = 13; e <= 18; ++e) expect.push_back(e - 1);
  EXPECT_EQ(m.mht, expect);
  // 6 columns of node 1 (21 terms), 6 diagonals of node 2, columns of 13..18 terms.
  EXPECT_EQ(m.nwktl, 21 + 6 + (13 + 18) * 6 / 2);
}

TEST(Layout, BeamAndTriangleShell) {
  // Three-node beam on nodes 1, 2, 3 and a triangle 3, 4, 5 (its fourth node repeats the third).
  ListingCapture lst;
  Mesh m(5);
  m.lnodqb = {1, 2, 3};
  m.lnods4 = {3, 4, 5, 5};
  m.layout();
  EXPECT_EQ(m.neqns, 30);
  EXPECT_EQ(m.leqqb, seq(1, 18));
  for (std::int32_t i = 1; i <= 30; ++i) EXPECT_EQ(m.mht[i - 1], i <= 18 ? i - 1 : i - 13) << i;
  // Columns 1-18: 1 + 2 + ... + 18 = 171 terms; columns 19-30: 7 + 8 + ... + 18 = 150 terms.
  EXPECT_EQ(m.nwktl, 321);
}

TEST(Layout, RigidSlaveAndRestrainedMasterDof) {
  // Master 1 with dof 3 restrained, node 2 its rigid slave, element (2, 3).
  ListingCapture lst;
  Mesh m(3);
  m.msnd = {0, 1, 0};
  m.support(1, 1000);
  m.lnods = {2, 3};
  m.layout();
  // Free: node 1 dofs 1, 2, 4, 5, 6 -> 1..5; node 3 -> 6..11; node 1 dof 3 restrained -> 12.
  EXPECT_EQ(m.neqns, 11);
  EXPECT_EQ(m.leqns, (Ints{-1, -2, -12, -3, -4, -5, 6, 7, 8, 9, 10, 11}));
  // The tied restrained number is above neqns and changes no height.
  EXPECT_EQ(Ints(m.mht.begin(), m.mht.begin() + 11), seq(0, 10));
  EXPECT_EQ(m.nwktl, 66);
}

TEST(Layout, FullyRestrainedElementChangesNoHeight) {
  ListingCapture lst;
  Mesh m(3);
  m.support(1, 111111);
  m.support(2, 111111);
  m.lnods = {1, 2};
  m.layout();
  EXPECT_EQ(m.neqns, 6);
  EXPECT_EQ(Ints(m.mht.begin(), m.mht.begin() + 6), (Ints{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.nwktl, 6);
}

TEST(Layout, EveryCallNumbersAfreshFromItsStartingCodes) {
  // Load case 1 with codes 0; case 2 restrains dof 1 of node 2 (an enforced displacement): the
  // same arrays numbered again hold case 2's numbers only.
  ListingCapture lst;
  Mesh m(2);
  m.lnods = {1, 2};
  m.layout();
  EXPECT_EQ(m.neqns, 12);
  EXPECT_EQ(m.nwktl, 78);
  m.idof.assign(12, 0);
  m.idof[6] = 1;
  m.layout();
  EXPECT_EQ(m.neqns, 11);
  EXPECT_EQ(m.eq(2, 1), 12);
  EXPECT_EQ(m.leqns, (Ints{1, 2, 3, 4, 5, 6, 12, 7, 8, 9, 10, 11}));
  EXPECT_EQ(m.nwktl, 66);
}

TEST(Layout, DebugListsOfTheElementEquations) {
  ListingCapture lst(1);
  Mesh m(4, 1); // every dof restrained: numbers follow node order from 1
  m.tr = lst.tr;
  m.lnods = {1, 2};
  m.lnodqb = {2, 3, 4};
  m.lnods4 = {1, 2, 3, 3};
  m.ids = {11, 22, 33};
  m.layout();
  const std::string text = lst.text();
  const std::string expect = "\n"
                             "     connectivity array (leqns)\n"
                             "           elid      dof no.\n"
                             "       1       11       1       2       3       4       5       6\n"
                             "                         7       8       9      10      11      12\n"
                             "\n"
                             "     connectivity array (leqqb)\n"
                             "           elid      dof no.\n"
                             "       1       22       7       8       9      10      11      12\n"
                             "                        13      14      15      16      17      18\n"
                             "                        19      20      21      22      23      24\n"
                             "\n"
                             "     connectivity array (leqns4)\n"
                             "       elid      dof no.\n"
                             "       1       33         1       2       3       4       5       6\n"
                             "                          7       8       9      10      11      12\n"
                             "                         13      14      15      16      17      18\n"
                             "                         13      14      15      16      17      18\n"
                             "\n"
                             "     no. of eqations(neqns)=         0\n";
  EXPECT_NE(text.find(expect), std::string::npos) << text;
}

TEST(Layout, NoDebugListsBelowLevelOne) {
  ListingCapture lst(0);
  Mesh m(2);
  m.tr = lst.tr;
  m.lnods = {1, 2};
  m.layout();
  EXPECT_EQ(lst.text().find("connectivity"), std::string::npos);
  EXPECT_EQ(lst.text().find("ifpre"), std::string::npos);
}

// ---- helpers no path reaches

TEST(Colhtbm, PairsActLikeTwoNodeElements) {
  ListingCapture lst;
  Mesh m(3);
  m.number();
  const Ints pairs = {1, 3, 99, 2, 3, -5};
  Ints mht(18, 0);
  colhtbm(mht, pairs, 2, m.idof, m.neqns);
  Ints expect = seq(0, 5);
  for (std::int32_t e = 7; e <= 12; ++e) expect.push_back(e - 7);
  for (std::int32_t e = 13; e <= 18; ++e) expect.push_back(e - 1);
  EXPECT_EQ(mht, expect);
}

TEST(Dofpair, FreesTheNamedDofOfBothNodes) {
  Ints flags(18, 0);
  const Ints records = {1, 2, 3, 3, 2, 5, 1, 3, 0, 1, 3, 7};
  dofpair(flags, records, 4);
  // Record 2 sets node 2 again after record 1 freed its dof 3; records 3 and 4 name no dof.
  EXPECT_EQ(flags, (Ints{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1}));
}

} // namespace
} // namespace tamos
