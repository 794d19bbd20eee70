// Decks through the model set-up and the model checks: the renumbering figures and the node
// table of a run that goes on to the analysis placement, and the set-up and check errors that
// end a run with their count.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/deckfixture.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::CardText;

std::string line(const CardText &c) {
  return c.str() + "\n";
}
std::string ints(std::initializer_list<long long> v) {
  return line(CardText().ints(v));
}
std::string node(long long id, const char *x) {
  return line(CardText().ints({id, 0, 0}).at(31, 15, x).at(46, 15, "0.").at(61, 15, "0."));
}

const std::string kMaterial =
    "/mate\n" + line(CardText().ints({1, -1}).at(21, 10, "0.3").at(51, 10, "2.05e5"));
const std::string kBeam = "/prop\n" + line(CardText()
                                               .ints({1, 1})
                                               .at(21, 10, "100.")
                                               .at(31, 10, "1000.")
                                               .at(41, 10, "1000.")
                                               .at(51, 10, "500."));
std::string linear(long long lset) {
  return "/anal\n" + line(CardText().ints({1, -1, 0, 0, 1}).at(51, 10, lset).at(62, 9, 1));
}
std::string force(long long lset, long long nodeId) {
  return "/forc\n" + line(CardText().ints({lset, nodeId, 0, 0, 3}).at(51, 10, "-100."));
}

struct Result {
  test::RunResult run;
  std::string lst;
};
Result run(const std::string &name, const std::string &deck) {
  test::TempDir dir;
  Result r;
  r.run = test::runDeck(dir, name, "$ 000011\n" + deck);
  r.lst = test::readFile(dir / (name + ".lst"));
  return r;
}

long long valueAfter(const std::string &text, const std::string &label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return -1;
  std::istringstream in(text.substr(at + label.size()));
  long long v = -1;
  in >> v;
  return v;
}

TEST(SetupDecks, ChainGivenOutOfOrderIsRenumberedAndPlaced) {
  // Nodes 10 .. 50 on the x axis in the order 30 - 10 - 50 - 20 - 40, beams along that chain;
  // the check point names load set 1.
  std::string deck = "/node\n" + node(10, "1.") + node(20, "3.") + node(30, "0.") + node(40, "4.") +
                     node(50, "2.");
  deck += "/supp\n" + line(CardText().at(1, 10, 30).text(11, "111111"));
  deck += kMaterial + kBeam + "/elem\n" + ints({1, 0, 0, 1, 30, 10}) + ints({2, 0, 0, 1, 10, 50}) +
          ints({3, 0, 0, 1, 50, 20}) + ints({4, 0, 0, 1, 20, 40});
  deck += "/ckpo\n" + line(CardText().ints({0, 1, 1}).text(31, "chain.ckp"));
  deck += force(1, 40) + linear(1);
  const Result r = run("chain", deck);
  EXPECT_EQ(r.run.status, 0) << r.run.out << r.lst;
  EXPECT_NE(r.run.out.find(" Normal termination "), std::string::npos);
  // Input positions 1 .. 5 hold 10 .. 50: low = 1, 2, 1, 2, 1; renumbered from 30 (position 3).
  EXPECT_EQ(valueAfter(r.lst, " profile ( old )        = "), 13);
  EXPECT_EQ(valueAfter(r.lst, " profile ( new )        = "), 9);
  EXPECT_EQ(valueAfter(r.lst, " max band width ( old ) = "), 5);
  EXPECT_EQ(valueAfter(r.lst, " max band width ( new ) = "), 2);
  EXPECT_EQ(valueAfter(r.lst, " nwktl="), 36 * 4 + 21 * 5);
  EXPECT_NE(
      r.lst.find(" new node id refference table\n"
                 "      10(      2 )       20(      4 )       30(      1 )       40(      5 )\n"
                 "      50(      3 )\n"),
      std::string::npos)
      << r.lst;
  EXPECT_EQ(r.lst.find("No check point"), std::string::npos);
}

// Node 1 is the master of rigid group 90, whose link 1-2 makes node 2 a slave.
const std::string kRigid = "/node\n" + node(1, "0.") + node(2, "1.") + node(3, "2.") + kMaterial +
                           kBeam + "/rigi\n" + ints({90, 1}) + "/elem\n" +
                           ints({1, 0, 0, 90, 1, 2}) + ints({2, 0, 0, 1, 2, 3});

TEST(SetupDecks, SupportOnARigidSlaveEndsTheRun) {
  const Result r =
      run("slave", kRigid + "/supp\n" + line(CardText().at(1, 10, 2).text(11, "111111")) +
                       force(1, 3) + linear(1));
  EXPECT_EQ(r.run.status, 1) << r.run.out;
  EXPECT_NE(r.run.out.find(" Error termination ** error code=     1\n"), std::string::npos);
  EXPECT_NE(r.lst.find("** error **You must not support Slave node(       2)\n"
                       " You should support Master node(       1)\n"),
            std::string::npos)
      << r.lst;
  // The check-point line of a deck without /ckpo comes before.
  EXPECT_NE(r.lst.find(" ** No check point exist** lset=    0 incr=  0\n"), std::string::npos);
}

TEST(SetupDecks, EnforcedDisplacementOnARigidSlaveEndsTheRun) {
  const Result r = run(
      "endi", kRigid + "/supp\n" + line(CardText().at(1, 10, 1).text(11, "111111")) + "/endi\n" +
                  line(CardText().ints({1, 2, 0, 0, 3}).at(51, 10, "1.")) + linear(1));
  EXPECT_EQ(r.run.status, 1) << r.run.out;
  EXPECT_NE(r.run.out.find(" Error termination ** error code=     1\n"), std::string::npos);
  EXPECT_NE(r.lst.find("** error *You must not constrain Slave node(       2)\n"
                       " You should support Master node(       1)\n"),
            std::string::npos)
      << r.lst;
}

TEST(SetupDecks, ConstraintOnAMissingNodeStopsBeforeTheRenumbering) {
  const Result r =
      run("mpc", "/node\n" + node(1, "0.") + node(2, "1.") + kMaterial + kBeam + "/elem\n" +
                     ints({1, 0, 0, 1, 1, 2}) + "/mpc\n" + ints({1, 0, 0, 9, 1}) +
                     line(CardText().ints({1}).at(11, 10, "1.")) + force(1, 2) + linear(1));
  EXPECT_EQ(r.run.status, 1) << r.run.out;
  EXPECT_NE(r.run.out.find(" Error termination ** error code=     1\n"), std::string::npos);
  EXPECT_NE(r.lst.find("** error master or slave node not found msnd=       1 nsnd=       9\n"),
            std::string::npos)
      << r.lst;
  EXPECT_EQ(r.lst.find("profile"), std::string::npos);
}

TEST(SetupDecks, ReferencesThatDoNotExistAreCounted) {
  // A beam of property 7 (there is only 1) and a support on node 99.
  const Result r =
      run("refs", "/node\n" + node(1, "0.") + node(2, "1.") + "/supp\n" +
                      line(CardText().at(1, 10, 99).text(11, "111111")) + kMaterial + kBeam +
                      "/elem\n" + ints({1, 0, 0, 7, 1, 2}) + force(1, 2) + linear(1));
  EXPECT_EQ(r.run.status, 1) << r.run.out;
  EXPECT_NE(r.run.out.find(" Error termination ** error code=     2\n"), std::string::npos);
  EXPECT_NE(r.lst.find(" node id=      99\n"), std::string::npos) << r.lst;
  EXPECT_NE(r.lst.find(" in element id=       1\n"), std::string::npos);
}

TEST(SetupDecks, FibreSectionOfTwoAndThreeNodeBeamsRunsThroughTheSectionSetUp) {
  // Section 5: one block of 2 x 3 cells; a two-node beam 1-2 and a three-node beam 2-3 whose
  // middle node the reader makes.
  std::string deck = "/node\n" + node(1, "0.") + node(2, "1000.") + node(3, "2000.");
  deck += "/supp\n" + line(CardText().at(1, 10, 1).text(11, "111111")) + kMaterial;
  deck += "/sect\n" +
          line(CardText().ints({5, 1, 1, 0}).at(66, 10, "0.").at(76, 10, "1.").at(86, 10, "0."));
  deck += line(CardText()
                   .ints({2, 3})
                   .at(21, 10, "-50.")
                   .at(31, 10, "-100.")
                   .at(41, 10, "-50.")
                   .at(51, 10, "100.")
                   .at(61, 10, "100."));
  deck += "/elem\n" + ints({1, 0, 0, 5, 1, 2}) + "/cqli\n" + ints({2, 0, 0, 5, 2, 3, 0});
  deck += force(1, 3) + linear(1);
  const Result r = run("fibre", deck);
  // The set-up stages pass: the run reaches the second storage check (what the analysis does
  // with fibre beams is not this test's business).
  const size_t nwktl = r.lst.find("  nwktl=");
  ASSERT_NE(nwktl, std::string::npos) << r.lst;
  EXPECT_EQ(r.lst.substr(0, nwktl).find("error"), std::string::npos) << r.lst;
  // Four nodes (the middle node included) along a line: 1-2 and the triangle 2-3-middle.
  EXPECT_EQ(valueAfter(r.lst, " profile ( new )        = "), 1 + 2 + 2 + 3);
}

TEST(SetupDecks, CellRowsOfAllFibreBeamsBeyondThirtyTwoBitsAreInsufficientStorage) {
  // 2200 beams on a section of 1000 x 1000 cells: 2.2e9 cell rows, far beyond the work areas.
  std::string deck = "/node\n" + line(CardText()
                                          .ints({1, 2201, 1})
                                          .at(31, 15, "0.")
                                          .at(46, 15, "0.")
                                          .at(61, 15, "0.")
                                          .at(76, 10, "1."));
  deck += "/supp\n" + line(CardText().at(1, 10, 1).text(11, "111111")) + kMaterial;
  deck += "/sect\n" +
          line(CardText().ints({5, 1, 1, 0}).at(66, 10, "0.").at(76, 10, "1.").at(86, 10, "0."));
  deck += line(CardText()
                   .ints({1000, 1000})
                   .at(21, 10, "-50.")
                   .at(31, 10, "-100.")
                   .at(41, 10, "-50.")
                   .at(51, 10, "100.")
                   .at(61, 10, "100."));
  deck += "/elem\n" + ints({1, 2200, 1, 5, 1, 2}) + force(1, 2201) + linear(1);
  const Result r = run("cells", deck);
  EXPECT_EQ(r.run.status, 1) << r.run.out;
  EXPECT_NE(r.run.out.find(" Error termination ** error code=    -1\n"), std::string::npos)
      << r.run.out;
  EXPECT_NE(r.lst.find("** error 01 ** insufficient storage in  a()"), std::string::npos);
}

} // namespace
} // namespace tamos
