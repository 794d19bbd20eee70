#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/workarea.hpp"
#include "control/control.hpp"
#include "setup/setup.hpp"
#include "tables.hpp"

namespace tamos {
namespace {

using test::Capture;
using test::Tables;

// A model of two-node elements between node positions (ids are ten times the position).
std::unique_ptr<Tables> lines(int numnp, const std::vector<std::pair<int, int>> &edges,
                              std::int64_t spare = 100000) {
  LayoutCounts c;
  c.numnp = numnp;
  c.numel = static_cast<std::int64_t>(edges.size());
  c.nptab = 1;
  auto t = std::make_unique<Tables>(c, spare);
  for (int k = 1; k <= numnp; ++k) t->node(k, 10 * k, k, 0, 0);
  for (std::size_t e = 0; e < edges.size(); ++e)
    t->elem(static_cast<std::int32_t>(e + 1), static_cast<std::int32_t>(101 + e), 7,
            10 * edges[e].first, 10 * edges[e].second);
  t->prop(1, 7, 50, 0, {0, 1, 0});
  return t;
}

std::vector<std::int32_t> renumber(Tables &t) {
  std::int32_t ierr = 0;
  gritem(t.m, ierr);
  EXPECT_EQ(ierr, 0);
  renum(t.m, t.iwk(), ierr);
  EXPECT_EQ(ierr, 0);
  return {t.m.newnum.begin(), t.m.newnum.begin() + t.cp.numnp};
}

// The integer that follows `label` on its free-format line.
long long valueAfter(const std::string &text, const std::string &label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return -999999;
  std::istringstream in(text.substr(at + label.size()));
  long long v = -999999;
  in >> v;
  return v;
}

using V = std::vector<std::int32_t>;

TEST(Renum, ChainGivenInRandomOrderIsNumberedFromOneEndToTheOther) {
  // Positions 3 - 1 - 5 - 2 - 4 form a chain. Both ends have degree 1; the lower (3) starts.
  auto t = lines(5, {{3, 1}, {1, 5}, {5, 2}, {2, 4}});
  Capture cap;
  SetupResults res;
  std::int32_t ierr = 0;
  modset(res, t->m, t->rb, t->iwk(), ierr);
  EXPECT_EQ(ierr, 0) << cap.text();
  EXPECT_EQ(V(t->m.newnum.begin(), t->m.newnum.begin() + 5), (V{2, 4, 1, 5, 3}));
  // Input numbering: low = 1, 2, 1, 2, 1 gives 1 + 1 + 3 + 3 + 5; renumbered 2 numnp - 1.
  EXPECT_EQ(valueAfter(cap.text(), " profile ( old )        = "), 13);
  EXPECT_EQ(valueAfter(cap.text(), " profile ( new )        = "), 9);
  EXPECT_EQ(valueAfter(cap.text(), " max band width ( old ) = "), 5);
  EXPECT_EQ(valueAfter(cap.text(), " max band width ( new ) = "), 2);
  // The smaller profile is the new one: no word of keeping the input numbering.
  EXPECT_EQ(cap.text().find("the input numbering is kept"), std::string::npos) << cap.text();
  EXPECT_EQ(res.nwktl, 36 * (9 - 5) + 21 * 5);
  EXPECT_EQ(valueAfter(cap.text(), " nwktl="), 36 * (9 - 5) + 21 * 5);
}

TEST(Renum, QueueTiesGoToTheEarliestPositionAfterSwapRemoval) {
  // 1 - 2, 2 - {3, 4, 5}, {3, 4, 5} - 6. Numbering from 1 (end node 6): after 1 and 3 the queue
  // is (2, 5, 4, 6), 5 having taken the place of 3; 5 and 4 tie and 5 comes first.
  auto t = lines(6, {{1, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 6}, {4, 6}, {5, 6}});
  Capture cap;
  SetupResults res;
  std::int32_t ierr = 0;
  modset(res, t->m, t->rb, t->iwk(), ierr);
  EXPECT_EQ(ierr, 0) << cap.text();
  EXPECT_EQ(V(t->m.newnum.begin(), t->m.newnum.begin() + 6), (V{1, 4, 2, 5, 3, 6}));
  // Old: low = 1, 1, 2, 2, 2, 3. New elements (1,4) (4,2) (4,5) (4,3) (2,6) (5,6) (3,6):
  // low = 1, 2, 3, 1, 4, 2. The new numbering is kept although its band is wider.
  EXPECT_EQ(valueAfter(cap.text(), " profile ( old )        = "), 16);
  EXPECT_EQ(valueAfter(cap.text(), " profile ( new )        = "), 14);
  EXPECT_EQ(valueAfter(cap.text(), " max band width ( old ) = "), 4);
  EXPECT_EQ(valueAfter(cap.text(), " max band width ( new ) = "), 5);
  EXPECT_EQ(res.nwktl, 36 * 8 + 21 * 6);
  // The new-number table: user id, new number, four to a line, input order.
  EXPECT_NE(cap.text().find(" new node id refference table\n"
                            "      10(      1 )       20(      4 )       30(      2 )       40(  "
                            "    5 )"),
            std::string::npos)
      << cap.text();
  EXPECT_NE(cap.text().find("\n      50(      3 )       60(      6 )"), std::string::npos);
}

TEST(Renum, IsolatedNodesFirstThenEachPartFromItsLowestDegreeNode) {
  // A triangle 1-2-3 (degree 2), a pair 4-5 (degree 1) and node 6 on its own.
  auto t = lines(6, {{1, 2}, {2, 3}, {3, 1}, {4, 5}});
  EXPECT_EQ(renumber(*t), (V{4, 6, 5, 2, 3, 1}));
}

TEST(Renum, TriangularShellIsItsOwnNeighbourAtTheRepeatedNode) {
  LayoutCounts c;
  c.numnp = 3;
  c.numels = 1;
  c.nptab = 1;
  Tables t(c);
  for (int k = 1; k <= 3; ++k) t.node(k, k);
  t.shell(1, 1, 1, {1, 2, 3, 3});
  // Node 3 has the neighbours 2, 3, 3, 1 (degree 4): from node 1 (end node 2) it comes second.
  EXPECT_EQ(renumber(t), (V{1, 3, 2}));
  for (std::int64_t k = 1; k <= 4; ++k) t.m.npn(k) = t.m.newnum(t.m.npn(k));
  std::int64_t profile = 0, band = 0;
  profbw(profile, band, t.m, t.iwk());
  EXPECT_EQ(profile, 6);
  EXPECT_EQ(band, 3);
}

TEST(Renum, ConstraintPairsAndBeamsJoinTheGraph) {
  // 1 - 2 by an element, 2 - 3 by a node equality, 3 - 4 by an MPC, and a three-node beam
  // 4 - 5 - 6: one chain 1..6 whose numbering runs from node 1.
  LayoutCounts c;
  c.numnp = 6;
  c.numel = 1;
  c.numndeq = 1;
  c.nummpc = 1;
  c.numqb = 1;
  Tables t(c);
  for (int k = 1; k <= 6; ++k) t.node(k, 100 + k);
  t.elem(1, 1, 1, 101, 102);
  t.ndeq(1, 102, 103);
  t.mpc(1, 104, 103, 1, {1});
  t.beam(1, 1, 1, 104, 106, 105);
  const V n = renumber(t);
  EXPECT_EQ(n[0], 1);
  EXPECT_EQ(n[1], 2);
  EXPECT_EQ(n[2], 3);
  EXPECT_EQ(n[3], 4);
  // The beam is a triangle: 5 and 6 both neighbour 4 and each other.
  EXPECT_EQ(std::min(n[4], n[5]), 5);
  // The graph resolved the beam's node ids in place; the records keep theirs.
  EXPECT_EQ(t.m.lnodqb(2), 6);
  EXPECT_EQ(t.m.ndeqtb(1), 102);
}

TEST(Renum, InputNumberingStaysWhenTheNewOneHasTheLargerProfile) {
  // A 2 x 2 plate of four-node shells numbered row by row, nodes 1-2-3 / 4-5-6 / 7-8-9. Each
  // node's lowest neighbour (shell diagonals included, as the profile counts whole items):
  // 1, 1, 2, 1, 1, 2, 4, 4, 5, so the input profile is 1+2+2+4+5+5+4+5+5 = 33. The profile
  // reduction starts from a corner and runs along the diagonals, which is worse on a grid.
  LayoutCounts c;
  c.numnp = 9;
  c.numels = 4;
  c.nmtab = 1;
  c.nptab = 1;
  Tables t(c);
  for (int k = 1; k <= 9; ++k) t.node(k, 10 * k);
  t.prop(1, 1, 20, 5);
  t.mat(1, 5);
  t.shell(1, 1, 1, {10, 20, 50, 40});
  t.shell(2, 2, 1, {20, 30, 60, 50});
  t.shell(3, 3, 1, {40, 50, 80, 70});
  t.shell(4, 4, 1, {50, 60, 90, 80});
  Capture cap;
  SetupResults res;
  std::int32_t ierr = 0;
  modset(res, t.m, t.rb, t.iwk(), ierr);
  EXPECT_EQ(ierr, 0) << cap.text();
  EXPECT_EQ(valueAfter(cap.text(), " profile ( old )        = "), 33);
  EXPECT_GT(valueAfter(cap.text(), " profile ( new )        = "), 33);
  EXPECT_NE(cap.text().find(" the input numbering is kept: its profile is the smaller"),
            std::string::npos)
      << cap.text();
  EXPECT_EQ(V(t.m.newnum.begin(), t.m.newnum.begin() + 9), (V{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(t.m.lnods4(13), 5); // shell 4 keeps its input nodes
  EXPECT_EQ(t.m.lnods4(15), 9);
  EXPECT_EQ(res.nwktl, 36 * (33 - 9) + 21 * 9);
  // The profile measured on the graph after the set-up is the input one.
  std::int64_t profile = 0, band = 0;
  profbw(profile, band, t.m, t.iwk());
  EXPECT_EQ(profile, 33);
  EXPECT_EQ(band, 5);
}

TEST(Renum, NorenKeepsTheInputNumbering) {
  auto t = lines(5, {{3, 1}, {1, 5}, {5, 2}, {2, 4}});
  t->cp.noren = 1;
  Capture cap;
  SetupResults res;
  std::int32_t ierr = 0;
  modset(res, t->m, t->rb, t->iwk(), ierr);
  EXPECT_EQ(ierr, 0) << cap.text();
  EXPECT_EQ(V(t->m.newnum.begin(), t->m.newnum.begin() + 5), (V{1, 2, 3, 4, 5}));
  EXPECT_EQ(valueAfter(cap.text(), " profile ( old )        = "), 13);
  EXPECT_EQ(valueAfter(cap.text(), " profile ( new )        = "), 13);
  EXPECT_EQ(valueAfter(cap.text(), " max band width ( new ) = "), 5);
  EXPECT_NE(cap.text().find("      10(      1 )       20(      2 )       30(      3 )"),
            std::string::npos);
  // The ids and coordinates stay where they were.
  EXPECT_EQ(t->m.idnp(3), 30);
  EXPECT_EQ(t->m.coord(7), 3.0);
}

TEST(Renum, WorkSpaceFiguresAndStorageChecks) {
  // Four elements: S = 8 node entries, E = 8 slots; the first check needs S + E + numnp + 1 = 22,
  // the second the compacted 8 + 4 numnp + 2 = 30.
  {
    auto t = lines(5, {{3, 1}, {1, 5}, {5, 2}, {2, 4}}, 30);
    Capture cap;
    std::int32_t ierr = 0;
    gritem(t->m, ierr);
    renum(t->m, t->iwk(), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(valueAfter(cap.text(), "size of work area      ..."), 30);
    EXPECT_EQ(valueAfter(cap.text(), "size of adjancency list..."), 8);
    EXPECT_EQ(valueAfter(cap.text(), "offset1(index)         ..."), 1);
    EXPECT_EQ(valueAfter(cap.text(), "offset2(list)          ..."), 7);
    EXPECT_EQ(valueAfter(cap.text(), "offset3(element data)  ..."), 15);
    EXPECT_NE(cap.text().find("     ** sufficient storage in ia()\n"
                              "           required =         22  available =         30"),
              std::string::npos)
        << cap.text();
    EXPECT_NE(cap.text().find("           required =         30  available =         30"),
              std::string::npos);
  }
  {
    // One word short of the second check.
    auto t = lines(5, {{3, 1}, {1, 5}, {5, 2}, {2, 4}}, 29);
    Capture cap;
    SetupResults res;
    std::int32_t ierr = 0;
    modset(res, t->m, t->rb, t->iwk(), ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_NE(cap.text().find("     ** error 01 ** insufficient storage in ia()\n"
                              "           required =         30  available =         29"),
              std::string::npos)
        << cap.text();
    EXPECT_NE(cap.screenText().find("insufficient storage in ia()"), std::string::npos);
    // Nothing more is printed and the tables keep their ids.
    EXPECT_EQ(cap.text().find("profile"), std::string::npos);
    EXPECT_EQ(t->m.idnp(1), 10);
  }
  {
    // Not even numnp words: the first check fails.
    auto t = lines(5, {{3, 1}, {1, 5}, {5, 2}, {2, 4}}, 4);
    Capture cap;
    SetupResults res;
    std::int32_t ierr = 0;
    modset(res, t->m, t->rb, t->iwk(), ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_NE(cap.text().find("required =         22  available =          4"), std::string::npos)
        << cap.text();
  }
}

TEST(Renum, NodeOutsideTheModelInTheGraphCannotBeAssembled) {
  auto t = lines(3, {{1, 2}});
  std::int32_t ierr = 0;
  gritem(t->m, ierr);
  t->m.npn(2) = 9; // no such node
  Capture cap;
  renum(t->m, t->iwk(), ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(cap.screenText(),
            "\n\n ***error in graph***\n\n cannot assemble node adjacency list\n\n"
            " check npn and xnpn arrays\n");
  EXPECT_EQ(cap.text().find("size of work area"), std::string::npos);
}

TEST(Renum, SkylineEstimateOfALargeProfileNeedsMoreThanThirtyTwoBits) {
  // Node 1 joined to each of the other 11,999 nodes, numbering kept: low(k) = 1, so the profile is
  // n (n + 1) / 2 = 72,006,000 and nwktl = 36 (72,006,000 - 12,000) + 21 x 12,000.
  const int n = 12000;
  std::vector<std::pair<int, int>> spokes;
  for (int k = 2; k <= n; ++k) spokes.emplace_back(1, k);
  auto t = lines(n, spokes, 20 * n);
  t->cp.noren = 1;
  Capture cap;
  SetupResults res;
  std::int32_t ierr = 0;
  modset(res, t->m, t->rb, t->iwk(), ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(valueAfter(cap.text(), " profile ( new )        = "), 72006000);
  EXPECT_EQ(valueAfter(cap.text(), " max band width ( new ) = "), n);
  EXPECT_EQ(res.nwktl, 2592036000LL);
  EXPECT_EQ(valueAfter(cap.text(), " nwktl="), 2592036000LL);
  // Such a skyline does not fit the real area: the second storage check says so.
  LayoutCounts c = countsFrom(t->cp, 0);
  addSetupCounts(c, res);
  const SecondLayout second = placeAnalysis(c, t->layout);
  chkstor(second.reqReal, second.reqInt, 180000000, 45000000, ierr);
  EXPECT_EQ(ierr, -1);
}

} // namespace
} // namespace tamos
