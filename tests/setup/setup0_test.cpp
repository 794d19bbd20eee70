/*
 * Checks the model set-up routines (modset, setup0, ldsetup and mpcexp) from outside, through the
 * tables they rewrite and the listing they print. Each test builds a Tables object, either from
 * deck text read by ReadDeck or from LayoutCounts filled in by hand, and runs a routine under
 * Capture. It then compares renumbered nodes, resolved indices, cell-row offsets and error counts
 * with values worked out by hand. setUp is the usual path: it returns the set-up results, the
 * error word (the number of errors found, or -1 when fatal) and the captured listing, so a test
 * can match exact message lines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "setup/setup.hpp"
#include "support/deckbuild.hpp"
#include "support/deckfixture.hpp"
#include "tables.hpp"
#include "testutil.hpp"

namespace tamos {
namespace {

using test::Capture;
using test::CardText;
using test::hasFreeLine;
using test::hasLine;
using test::linesWith;
using test::ReadDeck;
using test::Tables;

using test::card;
// Builds one card of integer fields through CardText().ints.
std::string ints(std::initializer_list<long long> v) {
  return card(CardText().ints(v));
}
// Puts the id, then two zeros, in the integer fields, and x, y and z in 15-column fields starting
// at columns 31, 46 and 61; y and z default to "0.".
std::string nodeCard(long long id, const char *x, const char *y = "0.", const char *z = "0.") {
  return card(CardText().ints({id, 0, 0}).at(31, 15, x).at(46, 15, y).at(61, 15, z));
}

// What one modset run leaves behind; ierr starts at 0, so a nonzero value was set by the routine.
struct SetupRun {
  SetupResults res;
  std::int32_t ierr = 0;
  std::string text;
};

// The Capture is made before modset so that everything printed during the run ends up in text.
SetupRun setUp(Tables &t) {
  Capture cap;
  SetupRun r;
  modset(r.res, t.m, t.rb, t.iwk(), r.ierr);
  r.text = cap.text();
  return r;
}

TEST(Setup0, DeckWithIdsInAnyOrderComesBackInTheNewNodeOrder) {
  // Nodes 30, 10, 20 stored in that order; elements 10-20 and 20-30; a support on node 10. The
  // positions 1 (30), 2 (10), 3 (20) form the chain 2 - 3 - 1, numbered from position 1.
  ReadDeck r("/node\n" + nodeCard(30, "3.") + nodeCard(10, "1.", "0.5") + nodeCard(20, "2.") +
             "/supp\n" + card(CardText().at(1, 10, 10).at(11, 6, "111000")) + "/elem\n" +
             ints({1, 0, 0, 6, 10, 20}) + ints({2, 0, 0, 5, 20, 30}) + "/extr\n" + ints({5, 0}) +
             ints({6, 0}));
  Tables t(r);
  const SetupRun run = setUp(t);
  ASSERT_EQ(run.ierr, 0) << run.text;
  // newnum is indexed by stored position: position 1 (id 30) gets 1, position 3 (id 20) gets 2 and
  // position 2 (id 10) gets 3, following the chain from position 1.
  const std::int32_t newnum[] = {1, 3, 2};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.m.newnum[k], newnum[k]);
  // idnp and coord in the new order.
  const std::int32_t ids[] = {30, 20, 10};
  const double x[] = {3, 2, 1};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(t.m.idnp[k], ids[k]);
    EXPECT_EQ(t.m.coord[3 * k], x[k]);
  }
  EXPECT_EQ(t.m.coord(8), 0.5); // y of node 10, now node 3
  // Elements and supports name new node numbers; properties their index.
  const std::int32_t lnods[] = {3, 2, 2, 1};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(t.m.lnods[k], lnods[k]);
  // The support node id 10 is replaced by its new number 3, and the fixity code is kept as read.
  EXPECT_EQ(t.m.ispc(1), 3);
  EXPECT_EQ(t.m.ispc(2), 111000);
  // The /extr records give property ids 5 and 6 the indices 1 and 2, so element 1 (property 6)
  // gets 2 and element 2 (property 5) gets 1.
  EXPECT_EQ(t.m.lpros(1), 2);
  EXPECT_EQ(t.m.lpros(3), 1);
  // Axial elements are spring rows 1 and 2.
  EXPECT_EQ(t.m.lpros(2), 1);
  EXPECT_EQ(t.m.lpros(4), 2);
  EXPECT_EQ(run.res.numns, 2);
  // With no constraints, no node has a master.
  EXPECT_EQ(t.m.msnd(1), 0);
}

// Two fibre sections, springs, a gap, an elastic beam, trusses, a scalar spring and a three-node
// beam: state rows and resolved material ids.
TEST(Setup0, StateRowsAndPropertyWords) {
  LayoutCounts c;
  c.numnp = 12, c.numel = 9, c.numqb = 1, c.nptab = 9, c.numsec = 4, c.nmtab = 2;
  Tables t(c);
  // Ids equal positions here, so later ids can be read as positions.
  for (int k = 1; k <= 12; ++k) t.node(k, k, k, 0.1 * k * k, 0);
  // Material position 1 has id 8 and position 2 has id 7, so resolved material indices run the
  // other way round from the ids.
  t.mat(1, 8);
  t.mat(2, 7);
  // Section 101: two blocks (2 x 3, arc 1 x 4) and a deck of 5 fibres; section 102: one block 2
  // x 2.
  t.prop(1, 101, 0, 2);
  // Word 2 is the deck count and word 4 the number of records before this section's first one, so
  // section 102 starts at record 4.
  t.ipt(1, 2) = 1;
  t.ipt(1, 4) = 0;
  t.prop(2, 102, 0, 1);
  t.ipt(2, 4) = 3;
  // Word 3 is 0 before set-up, and word 4 carries material 7 or 8 above the part that tells a
  // straight block from an arc.
  const std::int32_t blocks[4][4] = {{2, 3, 0, 7}, {1, 4, 0, 1000007}, {1, 5, 0, 7}, {2, 2, 0, 8}};
  for (int r = 0; r < 4; ++r)
    for (int w = 0; w < 4; ++w) t.m.isblk[4 * r + w] = blocks[r][w];
  t.prop(3, 103, 3);
  t.prop(4, 104, 6);
  t.prop(5, 105, 10, 8);
  t.prop(6, 106, 11, 7);
  t.ipt(6, 3) = 8;
  t.prop(7, 107, 111);
  t.prop(8, 108, 1);
  t.prop(9, 109, 50);
  const std::int32_t pids[] = {101, 102, 103, 109, 104, 105, 106, 107, 108};
  for (int e = 1; e <= 9; ++e) t.elem(e, e, pids[e - 1], e, e + 1);
  // Element 9's second word, which the set-up is expected to leave alone.
  t.m.lpros(18) = 77; // a scalar spring keeps its second word
  t.beam(1, 21, 101, 10, 12, 11);
  const SetupRun run = setUp(t);
  ASSERT_EQ(run.ierr, 0) << run.text;
  // Cells: section 101 has 6 + 4 + 5 = 15, section 102 has 4; the beam takes two rows per cell.
  EXPECT_EQ(run.res.numcel, 15 + 4 + 30);
  EXPECT_EQ(run.res.numns, 2);
  EXPECT_EQ(run.res.numgap, 1);
  EXPECT_EQ(run.res.numrod, 1);
  EXPECT_EQ(run.res.numtru, 2);
  EXPECT_EQ(run.res.nrlink, 0);
  // The other kinds number their rows from 1 in element order: the two springs get 1 and 2, the
  // gap 1, the rod 1 and the two trusses 1 and 2.
  const std::int32_t row[] = {0, 15, 1, 2, 1, 1, 1, 2, 77};
  for (int e = 1; e <= 9; ++e) EXPECT_EQ(t.m.lpros(2 * e), row[e - 1]) << "element " << e;
  EXPECT_EQ(t.m.lproqb(2), 19);
  EXPECT_EQ(t.m.lproqb(1), 1);
  // Section words: cell rows before the section, cells before each record, material index.
  EXPECT_EQ(t.ipt(1, 8), 0);
  EXPECT_EQ(t.ipt(2, 8), 15);
  // Word 3 becomes the running cell count within each section (0, 6, 10, then 0 again for section
  // 102), and word 4 keeps its upper part with the material id replaced by its index (7 becomes 2,
  // 8 becomes 1).
  const std::int32_t blockWords[4][2] = {{0, 2}, {6, 1000002}, {10, 2}, {0, 1}};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(t.m.isblk[4 * r + 2], blockWords[r][0]) << "record " << r + 1;
    EXPECT_EQ(t.m.isblk[4 * r + 3], blockWords[r][1]) << "record " << r + 1;
  }
  EXPECT_EQ(t.ipt(5, 1), 1);
  EXPECT_EQ(t.ipt(6, 1), 2);
  // An unset material word stays 0, while the ids 7 and 8 in words 1 and 3 become 2 and 1.
  EXPECT_EQ(t.ipt(6, 2), 0);
  EXPECT_EQ(t.ipt(6, 3), 1);
}

// 2150 beams on a section of 1000 x 1000 cells need 2.15e9 cell rows: more than 32 bits hold.
// The count stops at the largest 32-bit value, so that the storage check of the analysis arrays
// refuses it, and so do the offsets of the elements beyond that point.
TEST(Setup0, CellRowsBeyondThirtyTwoBitsStopAtTheLargestValue) {
  constexpr std::int32_t kBeams = 2150;
  LayoutCounts c;
  c.numnp = kBeams + 2, c.numel = kBeams, c.numqb = 1, c.nptab = 1, c.numsec = 1, c.nmtab = 1;
  Tables t(c);
  for (int k = 1; k <= kBeams + 2; ++k) t.node(k, k, k);
  t.mat(1, 1);
  t.prop(1, 5, 0, 1);
  // Each element on this section takes 1000 x 1000 = 1e6 cell rows.
  const std::int32_t block[4] = {1000, 1000, 0, 1};
  for (int w = 0; w < 4; ++w) t.m.isblk[w] = block[w];
  for (int e = 1; e <= kBeams; ++e) t.elem(e, e, 5, e, e + 1);
  t.beam(1, 1, 5, kBeams + 1, kBeams + 2, kBeams);
  const SetupRun run = setUp(t);
  ASSERT_EQ(run.ierr, 0) << run.text;
  constexpr std::int32_t kMax = 2147483647;
  EXPECT_EQ(run.res.numcel, kMax);
  // Element 2148 starts at 2147 x 1e6 = 2,147,000,000, which is still below 2,147,483,647; element
  // 2149 would start at 2,148,000,000, so it gets the largest value instead.
  EXPECT_EQ(t.m.lpros(2 * 2148), 2147000000); // the last offset that 32 bits hold
  EXPECT_EQ(t.m.lpros(2 * 2149), kMax);
  EXPECT_EQ(t.m.lpros(2 * kBeams), kMax);
  EXPECT_EQ(t.m.lproqb(2), kMax);
}

TEST(Setup0, MaterialAndMasterNodeIdsThatDoNotExist) {
  LayoutCounts c;
  c.numnp = 1, c.nptab = 7, c.numsec = 1, c.nmtab = 1, c.lthtab = 3, c.nthtab = 1;
  Tables t(c);
  t.node(1, 1);
  t.mat(1, 8);
  t.prop(1, 110, 0, 1);
  // A 1 x 1 block whose material id 99 does not exist.
  t.m.isblk(1) = t.m.isblk(2) = 1;
  t.m.isblk(4) = 1000099;
  t.prop(2, 111, 10, 99);
  t.prop(3, 112, 11, 8);
  t.ipt(3, 2) = 99;
  t.prop(4, 113, 21, 99);
  // A quadrilateral section with a rule row whose second layer names material 99.
  t.prop(5, 120, 20, 8);
  t.ipt(5, 2) = 2;
  t.ipt(5, 3) = 3;
  t.ipt(5, 4) = -1;
  t.m.thtab(7) = 8;
  t.m.thtab(8) = 99;
  t.prop(6, 130, 99, 555);
  t.prop(7, 140, 20, 8, {0, 0, 0});
  const SetupRun run = setUp(t);
  // One error each for section 110, rod 111, section 112, pshell 113, rule layer 2 of 120 and
  // rigid 130; property 140, with material 8, adds none.
  EXPECT_EQ(run.ierr, 6) << run.text;
  const std::string &s = run.text;
  EXPECT_TRUE(hasFreeLine(s, {"** error *  material id ", "99", " not found ", "(setup0)"}));
  EXPECT_TRUE(hasLine(s, " in section =     110"));
  EXPECT_TRUE(hasFreeLine(s, {"**error * material id ", "99", " not found ", "(setup0)"}));
  EXPECT_TRUE(hasLine(s, " in rod =     111"));
  EXPECT_TRUE(hasLine(s, " in section =     112"));
  EXPECT_TRUE(hasLine(s, " in pshell =     113"));
  EXPECT_TRUE(hasLine(s, " in integral rule layer=  2 pid=     120"));
  EXPECT_TRUE(hasFreeLine(s, {"* error * master node ", "555", " not found", "(setup0)"}));
  EXPECT_TRUE(hasLine(s, " in rigid =     130"));
  // What exists is resolved all the same: the first layer and the section's own material.
  EXPECT_EQ(t.m.thtab(7), 1.0);
  EXPECT_EQ(t.m.thtab(8), 99.0);
  EXPECT_EQ(t.ipt(5, 1), 1);
  EXPECT_EQ(t.ipt(3, 1), 1);
}

TEST(Setup0, SupportAndPropertyIdsThatDoNotExist) {
  LayoutCounts c;
  c.numnp = 4, c.numel = 1, c.numqb = 1, c.numels = 1, c.numspc = 2, c.nptab = 1;
  Tables t(c);
  for (int k = 1; k <= 4; ++k) t.node(k, 10 * k, k, k * k, 0);
  t.prop(1, 5, 50);
  t.spc(1, 10);
  t.spc(2, 77);
  t.elem(1, 1, 55, 10, 20);
  t.beam(1, 2, 56, 20, 30, 40);
  t.shell(1, 3, 57, {10, 20, 30, 40});
  const SetupRun run = setUp(t);
  // One missing support node (77) and three missing property ids (55, 56, 57), one per element
  // kind.
  EXPECT_EQ(run.ierr, 4) << run.text;
  const std::string &s = run.text;
  EXPECT_TRUE(hasFreeLine(s, {"** error * support node not found(setup0) "}));
  EXPECT_TRUE(hasLine(s, " node id=      77"));
  EXPECT_TRUE(hasFreeLine(s, {"** error * property id(", "55", ")not found"}));
  EXPECT_TRUE(hasLine(s, " in element id=       1"));
  EXPECT_TRUE(hasFreeLine(s, {"** error * property id(", "56", ")not found"}));
  EXPECT_TRUE(hasLine(s, " in element id=       2"));
  EXPECT_TRUE(hasFreeLine(s, {"** error property id(", "57", ")not found"}));
  EXPECT_TRUE(hasLine(s, " in element id=       3"));
}

TEST(Setup0, ConstraintNodesThatDoNotExistStopBeforeTheRenumbering) {
  LayoutCounts c;
  c.numnp = 3, c.numel = 1, c.nummpc = 1, c.numndeq = 2;
  Tables t(c);
  for (int k = 1; k <= 3; ++k) t.node(k, k);
  t.elem(1, 1, 1, 1, 2);
  t.mpc(1, 500, 2, 1, {1});
  t.ndeq(1, 1, 3);
  t.ndeq(2, 3, 600);
  const SetupRun run = setUp(t);
  // One error for the MPC's missing master 500 and one for the node-equality record's missing
  // slave 600.
  EXPECT_EQ(run.ierr, 2);
  EXPECT_TRUE(
      hasLine(run.text, "** error master or slave node not found msnd=     500 nsnd=       2"))
      << run.text;
  EXPECT_TRUE(
      hasLine(run.text, "** error master or slave node not found msnd=       3 nsnd=     600"));
  // The absence of these later listing lines shows that the set-up stopped before renumbering and
  // work-space sizing.
  EXPECT_EQ(run.text.find("size of work area"), std::string::npos);
  EXPECT_EQ(run.text.find("profile"), std::string::npos);
}

// Rigid links read from a deck: node 1 is the master of rigi 90, whose links 1-2 and 1-3 run
// along x; rigi 91 has master 6 and the link 6-4 across x.
const std::string kRigidNodes = "/node\n" + nodeCard(1, "0.") + nodeCard(2, "1.") +
                                nodeCard(3, "2.") + nodeCard(4, "3.") + nodeCard(5, "4.") +
                                nodeCard(6, "3.", "5.") + "/rigi\n" + ints({90, 1}) + ints({91, 6});

TEST(Setup0, RigidGroupsGiveMasterTableAndOrientation) {
  ReadDeck r(kRigidNodes + "/elem\n" + ints({1, 0, 0, 90, 1, 2}) + ints({2, 0, 0, 90, 1, 3}) +
             ints({3, 0, 0, 91, 6, 4}));
  Tables t(r);
  const SetupRun run = setUp(t);
  ASSERT_EQ(run.ierr, 0) << run.text;
  EXPECT_EQ(run.res.nrlink, 3);
  // Maps a stored position to its new number, since renumbering may move the nodes of the deck.
  auto nn = [&](int pos) { return t.m.newnum(pos); };
  EXPECT_EQ(t.m.msnd(nn(1)), 0); // the master stays independent
  EXPECT_EQ(t.m.msnd(nn(2)), nn(1));
  EXPECT_EQ(t.m.msnd(nn(3)), nn(1));
  EXPECT_EQ(t.m.msnd(nn(4)), nn(6));
  EXPECT_EQ(t.m.msnd(nn(6)), 0);
  EXPECT_EQ(t.m.msnd(nn(5)), 0);
  EXPECT_EQ(t.ipt(1, 1), nn(1)); // master id -> new node number
  // Three words per rigid property, in property order: group 90 (links along x) gives 0, 1, 1 and
  // group 91 (link along y) gives 1, 0, 0.
  const double v90[] = {0, 1, 1}, v91[] = {1, 0, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(t.m.vvec[k], v90[k]);
    EXPECT_EQ(t.m.vvec[3 + k], v91[k]);
  }
}

TEST(Setup0, NodeInTwoRigidGroupsAndMasterThatIsASlave) {
  {
    // Node 2 belongs to a link of 90 and a link of 91: reported once, at the second link.
    ReadDeck r(kRigidNodes + "/elem\n" + ints({1, 0, 0, 90, 1, 2}) + ints({2, 0, 0, 91, 6, 2}) +
               ints({3, 0, 0, 91, 6, 4}));
    Tables t(r);
    const SetupRun run = setUp(t);
    // Node 2 is a slave in both groups; this is reported once, naming the second link and its
    // group 91.
    EXPECT_EQ(run.ierr, 1) << run.text;
    EXPECT_TRUE(hasLine(run.text, "**error Master node must be only one on the same  rigid group"));
    EXPECT_TRUE(hasLine(run.text,
                        " Master node=       6 Refer rigid link=       2 refer rigid id=      91"));
  }
  {
    // Master 6 of rigi 91 is a slave of rigi 90: one message per slave of 91.
    ReadDeck r(kRigidNodes + "/elem\n" + ints({1, 0, 0, 90, 1, 6}) + ints({2, 0, 0, 91, 4, 5}));
    Tables t(r);
    const SetupRun run = setUp(t);
    // Node 6 is a slave of 90 and the master of 91's two slaves, 4 and 5, so there are two
    // messages and ierr is 2.
    EXPECT_EQ(run.ierr, 2) << run.text;
    EXPECT_EQ(linesWith(run.text, "** error  Master node=       6 must not be a slave node").size(),
              2u);
  }
}

// Constraints between nodes 1..6: MPC and node-equality records, rigid links (master, a, b).
struct TieCase {
  const char *name;
  std::vector<std::pair<int, int>> mpc, ndeq;
  std::vector<std::tuple<int, int, int>> rigid;
  // Each pair is (master, slave), each triple is (master, link node a, link node b), and the node
  // ids 1 to 6 equal their positions.
  std::vector<int> reported; // master ids of "must not be a slave node", in order
};

// The counts come from the case, so the Tables object can only be built here; it is handed back
// through out for the caller to inspect.
SetupRun tieModel(const TieCase &tc, std::unique_ptr<Tables> &out) {
  LayoutCounts c;
  c.numnp = 6;
  c.nummpc = static_cast<std::int64_t>(tc.mpc.size());
  c.numndeq = static_cast<std::int64_t>(tc.ndeq.size());
  c.numel = static_cast<std::int64_t>(tc.rigid.size());
  c.nptab = c.numel;
  out = std::make_unique<Tables>(c);
  Tables &t = *out;
  for (int k = 1; k <= 6; ++k) t.node(k, k, k, 0.1 * k * k, 0);
  int j = 0;
  for (auto [m, s] : tc.mpc) t.mpc(++j, m, s, 1, {1});
  j = 0;
  for (auto [m, s] : tc.ndeq) t.ndeq(++j, m, s);
  j = 0;
  for (auto [m, a, b] : tc.rigid) {
    ++j;
    // Rigid group j is property 90 + j of type 99 with master m, and element j links a and b under
    // it.
    t.prop(j, 90 + j, 99, m);
    t.elem(j, j, 90 + j, a, b);
  }
  return setUp(t);
}

TEST(Setup0, MastersThatAreSlaves) {
  const TieCase cases[] = {
      {"MPC master is an MPC slave", {{1, 2}, {3, 1}}, {}, {}, {1}},
      {"MPC master is a node-equality slave", {{1, 2}}, {{3, 1}}, {}, {1}},
      {"MPC master is a rigid slave", {{1, 2}}, {}, {{5, 5, 1}}, {1}},
      {"node-equality master is a rigid slave", {}, {{1, 2}}, {{5, 5, 1}}, {1}},
      {"node-equality master is an MPC slave", {{3, 1}}, {{1, 2}}, {}, {1}},
      {"node-equality master is a node-equality slave (model checks)",
       {},
       {{3, 1}, {1, 2}},
       {},
       {}},
      {"rigid master is an MPC slave", {{3, 5}}, {}, {{5, 5, 1}}, {5}},
      {"rigid master is a node-equality slave", {}, {{3, 5}}, {{5, 5, 1}}, {5}},
      {"rigid master is a rigid slave", {}, {}, {{6, 6, 5}, {5, 1, 2}}, {5, 5}},
      {"slave of two records", {{1, 2}}, {{3, 2}}, {}, {2}},
      {"MPC master is a rigid master", {{5, 2}}, {}, {{5, 5, 1}}, {}},
  };
  for (const TieCase &tc : cases) {
    std::unique_ptr<Tables> t;
    const SetupRun run = tieModel(tc, t);
    std::vector<int> got;
    for (const std::string &line : linesWith(run.text, "must not be a slave node"))
      got.push_back(std::stoi(line.substr(22, 8)));
    EXPECT_EQ(got, tc.reported) << tc.name << "\n" << run.text;
    // The error word counts exactly these messages, so a case that expects none also expects ierr
    // 0.
    EXPECT_EQ(run.ierr, static_cast<std::int32_t>(tc.reported.size())) << tc.name;
  }
}

// The master of a rigid group that is a slave is named with its group and whose slave it is.
TEST(Setup0, RigidMasterThatIsASlaveSaysWhoseSlave) {
  struct Case {
    TieCase tie;
    std::string line;
  };
  const Case cases[] = {
      {{"rigid master is a rigid slave", {}, {}, {{6, 6, 5}, {5, 1, 2}}, {5, 5}},
       " ** it is the master of /rigi id=      92 and a node of the links of /rigi id=      91, a"
       " slave of its master node id=       6: a master must not be a slave; tie the nodes to one"
       " master, or give /rigi id=      92 a master of its own"},
      {{"rigid master is a node-equality slave", {}, {{3, 5}}, {{5, 5, 1}}, {5}},
       " ** it is the master of /rigi id=      91 and the slave of the /ndeq record: a master must"
       " not be a slave"},
  };
  for (const Case &c : cases) {
    // Names the failing case, since both cases share one expectation line.
    SCOPED_TRACE(c.tie.name);
    std::unique_ptr<Tables> t;
    const SetupRun run = tieModel(c.tie, t);
    // Each reported master gets one explaining line, so the count of matching lines equals the
    // number of reports.
    EXPECT_EQ(linesWith(run.text, c.line).size(), c.tie.reported.size()) << run.text;
  }
}

TEST(Setup0, MasterTableOfConstraints) {
  LayoutCounts c;
  c.numnp = 4, c.nummpc = 1, c.numndeq = 1;
  Tables t(c);
  for (int k = 1; k <= 4; ++k) t.node(k, 10 * k);
  t.mpc(1, 10, 20, 1, {1});
  t.ndeq(1, 30, 40);
  const SetupRun run = setUp(t);
  ASSERT_EQ(run.ierr, 0) << run.text;
  auto nn = [&](int pos) { return t.m.newnum(pos); };
  // The slave of MPC record 1 gets -1 and the slave of node-equality record 1 gets -2; masters and
  // free nodes get 0.
  EXPECT_EQ(t.m.msnd(nn(2)), -1);
  EXPECT_EQ(t.m.msnd(nn(4)), -2);
  EXPECT_EQ(t.m.msnd(nn(1)), 0);
  // Both tables store (master, slave) pairs as new node numbers.
  EXPECT_EQ(t.m.mpcnd(1), nn(1));
  EXPECT_EQ(t.m.mpcnd(2), nn(2));
  EXPECT_EQ(t.m.ndeqtb(1), nn(3));
  EXPECT_EQ(t.m.ndeqtb(2), nn(4));
}

TEST(Setup0, ElementsWhosePropertyDoesNotFitTheirShape) {
  LayoutCounts c;
  c.numnp = 8, c.numqb = 1, c.numels = 2, c.nptab = 3, c.nmtab = 1;
  Tables t(c);
  for (int k = 1; k <= 8; ++k) t.node(k, k, k % 3, k / 3, 0);
  t.prop(1, 1, 10);
  t.prop(2, 2, 20);
  t.prop(3, 3, 21);
  t.mat(1, 0);
  t.beam(1, 21, 1, 1, 2, 3);       // not a fibre section
  t.shell(1, 31, 2, {4, 5, 6, 6}); // a triangle with a quadrilateral section
  t.shell(2, 32, 3, {5, 6, 7, 8}); // a quadrilateral with a triangle section
  const SetupRun run = setUp(t);
  // Three elements whose property type does not fit their shape give ierr 3, and each message
  // names the element id and the property type.
  EXPECT_EQ(run.ierr, 3) << run.text;
  EXPECT_TRUE(hasLine(run.text, "** invalid property reference **elid=      21 element type= 10"));
  EXPECT_TRUE(hasLine(run.text, "** invalid property reference **elid=      31 element type= 20"));
  EXPECT_TRUE(hasLine(run.text, "** invalid property reference **elid=      32 element type= 21"));
}

TEST(Setup0, DebugPrintsTheInternalNodeTable) {
  LayoutCounts c;
  c.numnp = 2, c.numel = 1, c.nptab = 1;
  Tables t(c);
  t.node(1, 7, 1.5, 0, -2);
  t.node(2, 3, 2.5, 0, -2);
  t.prop(1, 1, 50, 0, {0, 1, 0});
  t.elem(1, 1, 1, 3, 7);
  // kdebug 1 makes the set-up print the internal node table, as "id( new number )" lines.
  t.cp.kdebug = 1;
  const SetupRun run = setUp(t);
  ASSERT_EQ(run.ierr, 0) << run.text;
  EXPECT_NE(run.text.find("\n\n internal node table(setup0)  **\n       7(       1 )"),
            std::string::npos)
      << run.text;
  EXPECT_NE(run.text.find("\n       3(       2 )"), std::string::npos);
}

TEST(Setup0, ShortWorkSpaceIsFatal) {
  LayoutCounts c;
  c.numnp = 3;
  Tables t(c);
  for (int k = 1; k <= 3; ++k) t.node(k, k);
  Capture cap;
  SetupResults res;
  std::int32_t ierr = 0;
  // Two words of integer work space are too few for three nodes.
  setup0(res, t.m, t.iwk().sub(0, 2), ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_TRUE(hasFreeLine(cap.text(), {" ** fatal error * iwk momory over **"}));
  // The fatal stop leaves idnp as it was stored.
  EXPECT_EQ(t.m.idnp(1), 1);
}

// ---- load items and the check-point request

TEST(Ldsetup, LoadItemsNameNodesElementsAndMaterials) {
  LayoutCounts c;
  c.numnp = 3, c.numel = 2, c.numqb = 1, c.numels = 1, c.nmtab = 1, c.nlcase = 1;
  c.mxlset = 24, c.mxild = 80;
  Tables t(c);
  for (int k = 1; k <= 3; ++k) t.node(k, k);
  t.m.idel(1) = 11;
  t.m.idel(2) = 12;
  t.m.idqb(1) = 21;
  t.m.idsh(1) = 31;
  t.mat(1, 7);
  t.load(1, 5, {2, 1});
  t.load(1, 5, {9, 1});
  t.load(2, 5, {3, 2});
  t.load(2, 5, {8, 2});
  t.load(3, 5, {11, 1});
  t.load(3, 5, {31, 1});
  // One-word items such as this prestress id take one ildat word, while most other items here take
  // two.
  t.load(4, 5, {99});
  t.load(5, 5, {1});
  t.load(5, 5, {7});
  t.load(6, 5, {21, 7});
  t.load(7, 5, {12, 7});
  t.load(7, 5, {31, 6});
  t.load(8, 5, {31});
  t.load(8, 5, {11});
  t.load(9, 5, {0, 1});
  t.load(9, 5, {21, 1});
  t.load(9, 5, {31, 1});
  t.load(9, 5, {99, 1});
  t.load(10, 5, {77, 1});
  t.m.lcset(1) = 5;
  Capture cap;
  std::int32_t ierr = 0;
  ldsetup(t.m, t.rb, ierr);
  const std::string s = cap.text();
  // Ten messages: nodes 9, 8 and 7, shell 31 twice, elements 99 (twice), 11 and 77, and material
  // 6.
  EXPECT_EQ(ierr, 10) << s;
  // Ids that are found become positions, and the rest stay as given. Acceleration items number the
  // line elements, beams and shells together (11, 12, 21, 31 as 1 to 4), so 21 becomes 3 and 31
  // becomes 4, while 0 stays 0.
  const std::int32_t words[][2] = {{1, 2},   {3, 9},   {5, 3},   {7, 8},  {9, 1},   {11, 31},
                                   {13, 99}, {14, 1},  {15, 7},  {16, 3}, {17, 1},  {18, 2},
                                   {19, 1},  {20, 31}, {21, 6},  {22, 1}, {23, 11}, {24, 0},
                                   {26, 3},  {28, 4},  {30, 99}, {32, 77}};
  for (const auto &w : words) EXPECT_EQ(t.m.ildat(w[0]), w[1]) << "word " << w[0];
  EXPECT_TRUE(hasFreeLine(s, {"**error  node id(", "9", " )not found (nordal force)***"}));
  EXPECT_TRUE(hasFreeLine(s, {"**error node id(", "8", " )not found (enforced disp)***"}));
  // A line-element load on a shell id: the id is there, the load cannot act on it.
  EXPECT_TRUE(hasFreeLine(s, {"**error element id(", "31",
                              " )is a shell element, which takes no element load (/ploa) ***"}));
  EXPECT_TRUE(
      hasFreeLine(s, {"**error element id(", "99", " )not found (prestress) in setups***"}));
  EXPECT_TRUE(hasFreeLine(s, {" node id(", "7", " )not found (deform node)***"}));
  EXPECT_TRUE(hasFreeLine(s, {"**error element id(", "31",
                              " )is a shell element, which takes no creep load (/cree) ***"}));
  EXPECT_TRUE(hasFreeLine(s, {"**error mat id(", "6", " )not found (creep) in setups***"}));
  EXPECT_TRUE(
      hasLine(s, "**error element_id        11 )not found (pressure)*** in lset id=       5"));
  EXPECT_TRUE(hasFreeLine(s, {"**error element id(", "99", " )not found (accleration)***"}));
  EXPECT_TRUE(hasFreeLine(s, {"**error element id(", "77", " )not found (stress) in setups***"}));
  // Every message but those of the pressure and shell layer loads has its set line.
  std::size_t setLines = 0;
  for (const std::string &line : test::listingLines(s)) setLines += line == " in lset id=       5";
  EXPECT_EQ(setLines, 8u);
  EXPECT_EQ(linesWith(s, "(stress)").size(), 1u);
}

TEST(Ldsetup, CheckPointRequestBecomesALoadCase) {
  struct Case {
    std::int32_t lset, incr;
    std::int32_t caseOut;
    bool unmatched;
  };
  // The load sets are 3, 5, 5. Set 5 maps to its first case, 2. Set 4 has no case, so the request
  // is flagged and its word is left as 4. Set 0 is flagged and stays 0.
  const Case cases[] = {{5, 2, 2, false}, {4, 7, 4, true}, {0, 0, 0, true}};
  for (const Case &k : cases) {
    LayoutCounts c;
    c.numnp = 1, c.nlcase = 3;
    Tables t(c);
    t.m.lcset(1) = 3;
    t.m.lcset(2) = 5;
    t.m.lcset(3) = 5;
    t.rb.ickpo = {k.lset, k.incr};
    Capture cap;
    std::int32_t ierr = 0;
    ldsetup(t.m, t.rb, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(t.rb.ickpo[0], k.caseOut);
    EXPECT_EQ(t.rb.ickpo[1], k.incr);
    EXPECT_EQ(t.rb.ckpoUnmatched, k.unmatched);
    // The set number is padded to five columns: four spaces before one digit, three before two.
    const std::string line =
        " ** No check point exist** lset=" + std::string(k.lset < 10 ? "    " : "   ") +
        std::to_string(k.lset) + " incr=  " + std::to_string(k.incr);
    EXPECT_EQ(hasLine(cap.text(), line), k.unmatched) << cap.text();
  }
}

// ---- MPC blocks

TEST(Mpcexp, CompactRowsGoToTheirDofs) {
  // Row code 13 with column codes 246 and 5, read from a deck.
  ReadDeck r("/node\n" + ints({1, 2, 1}) + "/mpc\n" + ints({1, 0, 0, 2, 13}) +
             card(CardText()
                      .ints({246})
                      .at(11, 10, "1.")
                      .at(21, 10, "2.")
                      .at(31, 10, "3.")
                      .at(41, 10, "9.")) +
             card(CardText().ints({5}).at(11, 10, "4.").at(21, 10, "8.")));
  Tables t(r);
  mpcexp(t.m);
  // The first 36 words of mpctb, viewed as a 6 x 6 block.
  MatView<double> w(t.m.mpctb.sub(0, 36), 6, 6);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double want = 0;
      if (i == 1 && j == 2) want = 1;
      if (i == 1 && j == 4) want = 2;
      if (i == 1 && j == 6) want = 3;
      if (i == 3 && j == 5) want = 4;
      EXPECT_EQ(w(i, j), want) << i << "," << j;
    }
}

TEST(Mpcexp, FullCodesKeepTheBlock) {
  LayoutCounts c;
  c.numnp = 2, c.nummpc = 1;
  Tables t(c);
  // Codes 123456 name all six dofs, so the stored block already has its full layout and must come
  // back unchanged.
  t.mpc(1, 1, 2, 123456, {123456, 123456, 123456, 123456, 123456, 123456});
  for (int k = 1; k <= 36; ++k) t.m.mpctb(k) = k;
  mpcexp(t.m);
  for (int k = 1; k <= 36; ++k) EXPECT_EQ(t.m.mpctb(k), k);
}

} // namespace
} // namespace tamos
