#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/units.hpp"
#include "deck/reader.hpp"
#include "support/deckbuild.hpp"
#include "support/deckfixture.hpp"

namespace tamos {
namespace {

using test::CardText;
using test::ReadDeck;

using test::card;
std::string ints(std::initializer_list<long long> v) {
  return card(CardText().ints(v));
}

// One load case of load set 1 with one nodal force on node 1.
const std::string kLoad = "/forc\n" + card(CardText().ints({1, 1, 0, 0, 3}).at(51, 10, "100.")) +
                          "/anal\n" +
                          card(CardText().ints({0, -1, 0, 0, 1}).at(51, 10, 1).at(62, 9, 1));

TEST(Rddeck, NodesGenerateIdsAndAccumulateIncrements) {
  ReadDeck r(
      "/node\n" +
      card(CardText().ints({1, 3, 1}).at(31, 15, "0.5").at(76, 10, "1.5").at(96, 10, "-2.")) +
      ints({10, 0, 0}) + ints({20, 29, 4}) + kLoad);
  EXPECT_EQ(r.ierr, 0) << r.listing;
  const std::int32_t ids[] = {1, 2, 3, 10, 20, 24, 28};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(r.m.idnp[k], ids[k]);
  EXPECT_DOUBLE_EQ(r.m.coord(1), 0.5);
  EXPECT_DOUBLE_EQ(r.m.coord(4), 2.0);
  EXPECT_DOUBLE_EQ(r.m.coord(7), 3.5);
  EXPECT_DOUBLE_EQ(r.m.coord(9), -4.0);
}

TEST(Rddeck, SupportsElementsAndBeams) {
  ReadDeck r("/node\n" + ints({1, 60, 1}) + "/supp\n" +
             card(CardText().at(1, 10, 1).at(11, 6, "111000").at(21, 10, -5)) +
             card(CardText().at(1, 10, 7).at(11, 6, "000001").at(21, 10, 9)) + "/elem\n" +
             ints({101, 103, 0, 1, 1, 2}) + "/cqli\n" + ints({1, 3, 1, 2, 1, 2, 0}) +
             ints({4, 8, 2, 2, 1, 2, 50}) + kLoad);
  EXPECT_EQ(r.ierr, 0) << r.listing;
  // Supports: node 1 alone, then nodes 7, 8, 9, each its own record.
  const std::int32_t spc[] = {1, 111000, 7, 1, 8, 1, 9, 1};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(r.m.ispc[k], spc[k]);
  const std::int32_t nodes[] = {1, 2, 2, 3, 3, 4};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.m.lnods[k], nodes[k]);
  EXPECT_EQ(r.m.idel(3), 103);
  EXPECT_EQ(r.m.lpros(5), 1);
  // Beams without a middle node get a generated one; given middle nodes advance by the step.
  EXPECT_EQ(r.m.lnodqb(3), 10000061);
  EXPECT_EQ(r.m.lnodqb(6), 10000062);
  EXPECT_EQ(r.m.lnodqb(12), 50);
  EXPECT_EQ(r.m.lnodqb(15), 52);
  EXPECT_EQ(r.m.lnodqb(18), 54);
  EXPECT_EQ(r.m.lnodqb(16), 5); // end node 1 of the third beam of the card, advanced twice
}

TEST(Rddeck, MiddleNodeLiesHalfwayBetweenTheEnds) {
  ReadDeck r("/node\n" + ints({1, 0, 0}) +
             card(CardText().ints({2, 0, 0}).at(31, 15, "2.").at(46, 15, "4.").at(61, 15, "6.")) +
             "/cqli\n" + ints({1, 0, 0, 1, 1, 2, 0}) + kLoad);
  EXPECT_EQ(r.ierr, 0) << r.listing;
  EXPECT_EQ(r.m.idnp(3), 10000003);
  EXPECT_DOUBLE_EQ(r.m.coord(7), 1.0);
  EXPECT_DOUBLE_EQ(r.m.coord(8), 2.0);
  EXPECT_DOUBLE_EQ(r.m.coord(9), 3.0);
}

TEST(Rddeck, MiddleNodeOfABeamWithAMissingEndIsAnError) {
  ReadDeck r("/node\n" + ints({1, 0, 0}) + "/cqli\n" + ints({1, 0, 0, 1, 1, 9, 0}) + kLoad);
  // midnod reports the beam; chkdeck then reports the missing end node and the middle node 0.
  EXPECT_NE(r.listing.find("three-node beam         1: end node         9 not found"),
            std::string::npos)
      << r.listing;
  EXPECT_EQ(r.ierr, 3);
}

TEST(Rddeck, CodesOfSupportsEqualitiesAndConstraints) {
  ReadDeck r("/node\n" + ints({1, 9, 1}) + "/supp\n" +
             card(CardText().at(1, 10, 1).at(11, 6, "120000")) + "/ndeq\n" + ints({1, 0, 0, 2, 0}) +
             ints({3, 0, 0, 4, 3}) + ints({5, 0, 0, 6, 17}) + "/mpc \n" + ints({7, 0, 0, 8, 13}) +
             card(CardText()
                      .at(1, 10, 246)
                      .at(11, 10, "1.")
                      .at(21, 10, "2.")
                      .at(31, 10, "3.")
                      .at(41, 10, "4.")) +
             card(CardText().at(1, 10, 0).at(11, 10, "5.")) + kLoad);
  EXPECT_EQ(r.ierr, 2) << r.listing; // support digit 2 and ndeq code 17
  EXPECT_EQ(r.m.ndeqtb(3), 123456);
  EXPECT_EQ(r.m.ndeqtb(6), 3);
  EXPECT_EQ(r.m.mpcnd(3), 13);
  EXPECT_EQ(r.m.mpcdof(1), 246);
  EXPECT_EQ(r.m.mpcdof(2), 123456);
  // Row 1 keeps its first three coefficients in columns 1-3; the fourth is ignored.
  EXPECT_DOUBLE_EQ(r.m.mpctb(1 + 6 * 0), 1.0);
  EXPECT_DOUBLE_EQ(r.m.mpctb(1 + 6 * 2), 3.0);
  EXPECT_DOUBLE_EQ(r.m.mpctb(1 + 6 * 3), 0.0);
  EXPECT_DOUBLE_EQ(r.m.mpctb(2 + 6 * 0), 5.0);
  EXPECT_NE(r.listing.find("restraint digits 120000 must be 0 or 1"), std::string::npos);
}

TEST(Rddeck, BeamProperties) {
  ReadDeck r("/node\n" + ints({1, 0, 0}) + "/prop\n" +
             card(CardText()
                      .ints({5, 1})
                      .at(21, 10, "100.")
                      .at(31, 10, "2.")
                      .at(41, 10, "3.")
                      .at(51, 10, "4.")) +
             card(CardText().ints({6, 1}).at(61, 1, 1).at(76, 5, 1)) +
             card(CardText().at(1, 10, "1.").at(21, 10, "1.")) + "/gpro\n" +
             card(CardText().ints({7, 2}).at(21, 10, "9.").at(81, 5, 1)) +
             card(CardText().at(1, 10, "0.5").at(11, 10, "0.").at(21, 10, "-2.").at(72, 1, 1)) +
             "/gtru\n" + card(CardText().ints({8, 1, 2, 3}).at(71, 10, 5)) + "/rigi\n" +
             ints({9, 1}) + kLoad);
  EXPECT_EQ(r.ierr, 2) << r.listing; // one pin flag on /prop 6 and one on /gpro 7
  // /prop echoes its card's first 150 columns.
  EXPECT_NE(r.listing.find("         5         1      100.        2.        3.        4." +
                           std::string(90, ' ') + "\n"),
            std::string::npos);
  auto ip = [&](int p, int k) { return r.m.iptab(8 * (p - 1) + k); };
  auto rp = [&](int p, int k) { return r.m.rptab(24 * (p - 1) + k); };
  auto vv = [&](int p, int k) { return r.m.vvec(3 * (p - 1) + k); };
  EXPECT_EQ(ip(1, 5), 10);
  EXPECT_DOUBLE_EQ(rp(1, 1), 100.0);
  EXPECT_DOUBLE_EQ(rp(1, 7), 4.0);
  EXPECT_DOUBLE_EQ(rp(1, 8), 1.0);
  EXPECT_DOUBLE_EQ(vv(1, 3), 1.0);
  EXPECT_EQ(ip(2, 7), 2048);
  EXPECT_DOUBLE_EQ(vv(2, 1), 1.0);
  EXPECT_DOUBLE_EQ(vv(2, 3), 1.0);
  EXPECT_DOUBLE_EQ(vv(2, 2), 0.0);
  // /gpro card 2: factors not positive become 1; its flag 0 leaves the default vector.
  EXPECT_DOUBLE_EQ(rp(3, 6), 0.5);
  EXPECT_DOUBLE_EQ(rp(3, 8), 1.0);
  EXPECT_DOUBLE_EQ(rp(3, 9), 1.0);
  EXPECT_EQ(ip(3, 7), 1);
  EXPECT_DOUBLE_EQ(vv(3, 3), 1.0);
  EXPECT_EQ(ip(4, 5), 111);
  EXPECT_EQ(ip(4, 3), 3);
  EXPECT_EQ(ip(5, 1), 1);
  EXPECT_EQ(ip(5, 5), 99);
  EXPECT_NE(r.listing.find("**error>> Now section data can not use pin release condition sid="
                           "         6\n"),
            std::string::npos);
}

TEST(Rddeck, AnalysisCardDefaultsAndContinuations) {
  std::string cases = card(CardText()
                               .ints({0, 2, 0, 0, 10})
                               .at(51, 10, 11)
                               .at(61, 1, 0)
                               .at(62, 9, 4)
                               .at(71, 10, 12)
                               .at(81, 1, 1)
                               .at(82, 9, 5)
                               .at(91, 10, 13)
                               .at(102, 9, 6));
  CardText cont;
  for (int k = 0; k < 7; ++k)
    cont.at(1 + 20 * k, 10, 14 + k).at(11 + 20 * k, 1, 0).at(12 + 20 * k, 9, 7 + k);
  ReadDeck r("/node\n" + ints({1, 0, 0}) + "/forc\n" + ints({11, 1, 0, 0, 3, 100}) + "/anal\n" +
             cases + card(cont));
  EXPECT_EQ(r.ac.niter, 16);
  EXPECT_EQ(r.ac.kanal, 2);
  EXPECT_DOUBLE_EQ(r.ac.rtold, 2e-5);
  EXPECT_DOUBLE_EQ(r.ac.rtolp, 0.001);
  EXPECT_EQ(r.cp.nlcase, 10);
  EXPECT_EQ(r.m.lcset(1), 11);
  EXPECT_EQ(r.m.lcmeth(2), 1);
  EXPECT_EQ(r.m.loadCase(3).increments(), 6);
  EXPECT_EQ(r.m.lcset(10), 20);
  EXPECT_EQ(r.m.loadCase(10).increments(), 13);
  // Only load set 11 has items: the other nine cases report their missing load set.
  EXPECT_EQ(r.ierr, 9) << r.listing;
}

TEST(Rddeck, NoLoadCaseIsAnError) {
  ReadDeck r("/node\n" + ints({1, 0, 0}) + "/forc\n" + ints({1, 1, 0, 0, 3, 100}));
  EXPECT_EQ(r.ierr, 1);
  EXPECT_NE(r.listing.find("no load case"), std::string::npos);
  EXPECT_NE(r.listing.find(" input error count=           1\n"), std::string::npos) << r.listing;
}

TEST(Rddeck, IncrementsMustBePositiveUnlessLinear) {
  const std::string base =
      "/node\n" + ints({1, 0, 0}) + "/forc\n" + ints({1, 1, 0, 0, 3, 100}) + "/anal\n";
  ReadDeck lin(base + card(CardText().ints({0, -1, 0, 0, 1}).at(51, 10, 1)));
  EXPECT_EQ(lin.ierr, 0) << lin.listing;
  ReadDeck inc(base + card(CardText().ints({0, 0, 0, 0, 1}).at(51, 10, 1)));
  EXPECT_EQ(inc.ierr, 1);
}

TEST(Rddeck, ControlAndPrintCards) {
  ReadDeck r("/titl\nfirst title\nsecond card\n/node\n" + ints({1, 0, 0}) + "/sets\n001010\n" +
             "/rest\n" + card(CardText().text(11, "restart.ckp")) + "/init\n" +
             card(CardText().at(10, 1, 0).text(11, "init.ckp")) + "/debu\n" + ints({2, 3, 4, 1}) +
             "/ckpo\n" + card(CardText().at(11, 10, 2).at(21, 10, 5).text(31, "out.ckp")) +
             "/forc\n" + ints({1, 1, 0, 0, 3, 100}) + "/anal\n" +
             card(CardText().ints({0, -1, 0, 0, 5}).at(51, 10, 1).at(71, 10, 1).at(91, 10, 1)) +
             card(CardText().at(1, 10, 1).at(21, 10, 1)) + "/dpri\n" + ints({3, 0}) + ints({7, 2}) +
             "/sout\n" + ints({2, 4}));
  EXPECT_EQ(r.ierr, 0) << r.listing;
  EXPECT_EQ(std::string(r.rb.title.data(), 11), "first title");
  EXPECT_NE(r.listing.find(" secon\n"), std::string::npos); // the extra card is echoed, ignored
  EXPECT_EQ(r.rb.isets[2], 1);
  EXPECT_EQ(r.rb.isets[4], 1);
  EXPECT_EQ(r.ac.irest, 2); // the last of /rest and /init decides
  EXPECT_EQ(std::string(r.rb.rstfil.data(), 8), "init.ckp");
  EXPECT_EQ(r.cp.kdebug, 2);
  EXPECT_EQ(r.cp.noren, 1);
  EXPECT_EQ(r.rb.ickpo[0], 2);
  EXPECT_EQ(r.rb.ickpo[1], 5);
  EXPECT_EQ(r.m.lcprt(5 * 2 + 1), 1);
  EXPECT_EQ(r.m.lcprt(5 * 2 + 2), 99999);
  EXPECT_EQ(r.m.lcprt(5 * 4 + 1), 99999);
  EXPECT_EQ(r.m.lcout(2), 4);
  EXPECT_EQ(r.m.lcout(1), 1);
}

TEST(Rddeck, EmptyControlBlockDoesNotSwallowTheNextKeyword) {
  ReadDeck r("/titl\n/node\n" + ints({1, 0, 0}) + "/debu\n" + kLoad);
  EXPECT_EQ(r.ierr, 0) << r.listing;
  EXPECT_EQ(r.m.idnp(1), 1);
  EXPECT_EQ(r.cp.kdebug, -1);
  EXPECT_EQ(r.cp.kdcase, 0);
}

TEST(Rddeck, InitDigitChoosesTheRestartMode) {
  ReadDeck r("/node\n" + ints({1, 0, 0}) + "/init\n" + card(CardText().at(10, 1, 7)) + kLoad);
  EXPECT_EQ(r.ac.irest, 3);
  ReadDeck none("/node\n" + ints({1, 0, 0}) + kLoad);
  EXPECT_EQ(none.ac.irest, 0);
}

TEST(Rddeck, KeywordEchoOfTheSecondPass) {
  ReadDeck r("/node\n" + ints({1, 0, 0}) + "/zzzz\n   junk\n" + kLoad);
  // Cards that a reader takes are not echoed; a card left to the main loop is, by its first five
  // columns.
  EXPECT_NE(r.listing.find("\n /node\n /zzzz\n    ju\n /forc\n /anal\n"), std::string::npos)
      << r.listing;
}

// Analysis controls other than -1, 0, 1 and 2 would run the incremental analysis under the label
// of the linear one: an input error that names the /anal card's line.
TEST(Rddeck, AnalysisControlOutsideItsFourValuesIsAnError) {
  for (const int kanal : {-1, 0, 1, 2, 3, 99, -2, -7}) {
    // The /anal card is line 6.
    ReadDeck r("/node\n" + ints({1, 0, 0}) + "/forc\n" + ints({1, 1, 0, 0, 3, 100}) + "/anal\n" +
               card(CardText().ints({0, kanal, 0, 0, 1}).at(51, 10, 1).at(62, 9, 1)));
    const bool bad = kanal < -1 || kanal > 2;
    EXPECT_EQ(r.ierr, bad ? 1 : 0) << kanal << r.listing;
    char line[96];
    std::snprintf(line, sizeof line,
                  " ** error ** /anal on line       6: analysis control%6d is not -1, 0, 1 or 2\n",
                  kanal);
    EXPECT_EQ(r.listing.find(line) != std::string::npos, bad) << kanal << r.listing;
  }
}

// A range card whose to lies before its from (11 to 6, step 1, meant as 6 to 11) makes nothing:
// a second /forc card so written once dropped its load without a word. Every keyword whose cards
// carry a range says so, naming the keyword and the line; a range of one item (to 0) is a card
// like any other.
TEST(Rddeck, EveryRangeCardThatMakesNothingIsWarnedAbout) {
  struct Case {
    const char *kw;
    std::string card; // the card, whose range runs from 11 to 6 step 1
  };
  const Case cases[] = {
      {"node", ints({11, 6, 1})},
      {"supp", card(CardText().at(1, 10, 11).at(11, 6, "111111").at(21, 10, 6).at(31, 10, 1))},
      {"elem", ints({11, 6, 1, 1, 1, 2})},
      {"cqli", ints({11, 6, 1, 1, 1, 2, 0})},
      {"ndeq", ints({11, 6, 1, 2, 0})},
      {"mpc ", ints({11, 6, 1, 2, 1}) + card(CardText().at(1, 10, 1).at(11, 10, "1."))},
      {"cqua", ints({11, 6, 1, 1, 1, 2, 3, 4})},
      {"ctri", ints({11, 6, 1, 1, 1, 2, 3})},
      {"forc", ints({1, 11, 6, 1, 3, 100})},
      {"endi", ints({1, 11, 6, 1, 3, 100})},
      {"ploa", ints({1, 11, 6, 1, 3, 100})},
      {"pres", ints({1, 11, 6, 1, 1, 100, 1})},
      {"sufl", ints({1, 11, 6, 1, 100})},
      {"stra", ints({1, 11, 6, 1, 1, 100})},
      {"cree", ints({1, 11, 6, 1, 1, 100})},
      {"stre", ints({1, 11, 6, 1, 1}) + ints({1})},
      {"acce", ints({1, 11, 6, 1, 3})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kw);
    // Lines 1 and 2 a block of one card, line 3 the keyword of the case.
    const std::string before =
        std::string(c.kw) == "node" ? "/titl\nranges\n" : "/node\n" + ints({1, 0, 0});
    // The /forc card of the load case joins the block of a /forc case.
    const std::string load = std::string(c.kw) == "forc" ? kLoad.substr(6) : kLoad;
    ReadDeck r(before + "/" + c.kw + "\n" + c.card + load);
    char want[160];
    std::snprintf(want, sizeof want,
                  " ** warning ** /%s card on line       4 generates nothing: from        11 to"
                  "         6 step         1 (to lies below from, and a step above 0 counts up)\n",
                  c.kw);
    EXPECT_NE(r.listing.find(want), std::string::npos) << r.listing;
  }
  // A range of one item, and a range that counts down, make their items without a word.
  ReadDeck one("/node\n" + ints({1, 2, 1}) + "/forc\n" + ints({1, 2, 0, 0, 3, 100}) +
               ints({1, 2, 1, -1, 3, 100}) + kLoad.substr(6));
  EXPECT_EQ(one.listing.find("generates nothing"), std::string::npos) << one.listing;
  EXPECT_EQ(one.ierr, 0) << one.listing;
}

// Materials, properties and elements of every kind are looked up by id: a second record with the
// same id, anywhere in its table, is an input error, as for nodes and supports.
TEST(Rddeck, DuplicateIdsOfMaterialsPropertiesAndElementsAreErrors) {
  ReadDeck r("/node\n" + ints({1, 9, 1}) + "/mate\n" + ints({1, -1}) + ints({2, -1}) +
             ints({1, -1}) + "/rigi\n" + ints({10, 1}) + ints({11, 1}) + ints({10, 1}) +
             ints({10, 1}) + "/elem\n" + ints({1, 2, 1, 10, 1, 2}) + "/cqli\n" +
             ints({2, 0, 0, 10, 3, 4, 5}) + "/cqua\n" + ints({3, 0, 0, 10, 5, 6, 7, 8}) +
             ints({7, 0, 0, 10, 6, 7, 8, 9}) + "/ctri\n" + ints({3, 0, 0, 10, 1, 2, 3}) + kLoad);
  // Each message names the card of the later record: deck line 6 holds the second material 1,
  // lines 10 and 11 /rigi records 3 and 4, line 15 the beam, line 20 the triangle.
  auto at = [](int line) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " ** card on line%8d of the deck text file\n", line);
    return std::string(buf);
  };
  const std::string want = " double defined material_id=       1\n" + at(6) +
                           // properties 10: records 1-3, 1-4 and 3-4
                           " *error =>double defined pid\npid=      10  dumy\n" + at(10) +
                           " *error =>double defined pid\npid=      10  dumy\n" + at(11) +
                           " *error =>double defined pid\npid=      10  dumy\n" + at(11) +
                           // a beam with the id of a two-node element, a triangle with a quad's
                           " double defined elem_id=       2\n" + at(15) +
                           " double defined elem_id=       3\n" + at(20);
  EXPECT_NE(r.listing.find(want), std::string::npos) << r.listing;
  EXPECT_EQ(r.ierr, 6) << r.listing;
}

} // namespace
} // namespace tamos
