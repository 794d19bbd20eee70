#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "setup/setup.hpp"
#include "support/framegen.hpp"
#include "tables.hpp"
#include "testutil.hpp"

namespace tamos {
namespace {

using test::Capture;
using test::hasLine;
using test::Tables;

struct Checked {
  std::int32_t setupErr = 0, ierr = 0;
  std::string text;
};

// The set-up, then chkmodl, or chkslv when `slaves` is set.
Checked check(Tables &t, bool slaves = false) {
  Capture cap;
  Checked c;
  SetupResults res;
  modset(res, t.m, t.rb, t.iwk(), c.setupErr);
  listing().capture(); // the set-up's own lines are not looked at here
  if (slaves)
    chkslv(t.m, c.ierr);
  else
    chkmodl(t.m, c.ierr);
  c.text = cap.text();
  return c;
}

TEST(Chkmodl, SupportOnARigidSlave) {
  // Rigid group 90 (master 1, link 1-2); node 4 is an MPC slave of node 3. Supports on 1, 2, 4.
  LayoutCounts c;
  c.numnp = 4, c.numel = 1, c.nptab = 1, c.numspc = 3, c.nummpc = 1;
  Tables t(c);
  for (int k = 1; k <= 4; ++k) t.node(k, k, k, 0, 0);
  t.prop(1, 90, 99, 1);
  t.elem(1, 1, 90, 1, 2);
  t.mpc(1, 3, 4, 1, {1});
  t.spc(1, 1);
  t.spc(2, 2);
  t.spc(3, 4);
  const Checked r = check(t);
  ASSERT_EQ(r.setupErr, 0);
  EXPECT_EQ(r.ierr, 1) << r.text;
  EXPECT_EQ(r.text, "** error **You must not support Slave node(       2)\n"
                    " You should support Master node(       1)\n");
}

TEST(Chkmodl, OrientationVectorsAndElementAxes) {
  LayoutCounts c;
  c.numnp = 7, c.numel = 4, c.numqb = 3, c.nptab = 8, c.numsec = 2, c.nmtab = 1;
  Tables t(c);
  t.node(1, 1, 0, 0, 0);
  t.node(2, 2, 1, 0, 0);
  t.node(3, 3, 1, 0, 0); // where node 2 is
  t.node(4, 4, 1, 1, 0);
  t.node(5, 5, 0, 0, 1);
  t.node(6, 6, 0, 0, 0.5);
  t.node(7, 7, 0.5, 0, 0);
  t.mat(1, 1);
  t.prop(1, 101, 11, 0, {0, 0, 0}); // truss without a vector: reported
  t.prop(2, 102, 20, 1, {0, 0, 0}); // shell section: vector not needed
  t.prop(3, 103, 99, 1, {0, 0, 0}); // rigid link: vector not needed
  t.prop(4, 104, 10, 1, {2, 0, 0});
  t.prop(5, 105, 10, 1, {1, 1e-3, 0});
  t.prop(6, 106, 3, 0, {0, 0, 0}); // spring without a vector: reported
  t.prop(7, 107, 0, 1, {0, 0, 0}); // sections of one 1 x 1 block
  t.ipt(7, 4) = 0;
  t.prop(8, 108, 0, 1, {2, 0, 0});
  t.ipt(8, 4) = 1;
  for (int r = 0; r < 2; ++r) {
    t.m.isblk[4 * r] = t.m.isblk[4 * r + 1] = 1;
    t.m.isblk[4 * r + 3] = 1;
  }
  t.elem(1, 1, 101, 1, 2);     // zero vector
  t.elem(2, 2, 104, 1, 2);     // along x with v = (2, 0, 0)
  t.elem(3, 3, 105, 1, 2);     // at a small angle: accepted
  t.elem(4, 4, 104, 2, 3);     // no length
  t.beam(1, 21, 107, 1, 5, 6); // zero vector: passed over (its property is reported)
  t.beam(2, 22, 108, 1, 2, 7); // parallel
  t.beam(3, 23, 108, 2, 3, 4); // no length
  const Checked r = check(t);
  ASSERT_EQ(r.setupErr, 0);
  EXPECT_EQ(r.ierr, 8) << r.text;
  const std::string zero = "  v-vector comp.=  0.0000E+00  0.0000E+00  0.0000E+00\n";
  const std::string along = "  v-vector comp.=  0.2000E+01  0.0000E+00  0.0000E+00\n";
  // The property whose vector it is (its card, where the deck's lines are known: see the deck
  // tests).
  const auto cure = [](int id) {
    return " ** property id=     " + std::to_string(id) +
           ": give it an orientation vector off the element's axis (see the V-vector card in"
           " docs/cards.md)\n";
  };
  EXPECT_EQ(r.text, "** error  V-vector amplitude is zero ** pid=     101\n" + zero +
                        "** error  V-vector amplitude is zero ** pid=     106\n" + zero +
                        "** error  V-vector amplitude is zero ** pid=     107\n" + zero +
                        "** error  V-vector amplitude is zero ** element=       1\n" + zero +
                        " ** error --the local x axis agrees with V vector of\n"
                        "           element=       2 l_node=       1 r_node=       2\n" +
                        along + cure(104) + " ** error ---no length of element=       4\n" +
                        " ** error --the local x axis agrees with V vector of\n"
                        "           element=      22 l_node=       1 r_node=       2\n" +
                        along + cure(108) + " ** error ---no length of element=      23\n");
}

TEST(Chkmodl, NodeEqualityMasterThatIsASlave) {
  LayoutCounts c;
  c.numnp = 4, c.numndeq = 3;
  Tables t(c);
  for (int k = 1; k <= 4; ++k) t.node(k, 10 * k);
  t.ndeq(1, 10, 20);
  t.ndeq(2, 20, 30);
  t.ndeq(3, 40, 40);
  const Checked r = check(t);
  ASSERT_EQ(r.setupErr, 0);
  EXPECT_EQ(r.ierr, 2) << r.text;
  EXPECT_EQ(r.text, " Master node(      20 ) can not be redefined as  Slave node(      20\n"
                    " Master node(      40 ) can not be redefined as  Slave node(      40\n");
}

// Four-node shells of a live material that the element kernels cannot work on: coincident
// nodes, edges in line at a corner, or a Jacobian that is not positive (a crossed quadrilateral,
// a corner bent inwards); and their sections with a corner thickness not above 0 (all four, one
// of them, negative ones), once per section, naming the section. A shell of a material with
// E = 0 and a triangle are not looked at here.
TEST(Chkmodl, DegenerateFourNodeShells) {
  LayoutCounts c;
  c.numnp = 9, c.numels = 11, c.nptab = 6, c.nmtab = 2;
  Tables t(c);
  t.node(1, 1, 0, 0, 0);
  t.node(2, 2, 1, 0, 0);
  t.node(3, 3, 1, 1, 0);
  t.node(4, 4, 0, 1, 0);
  t.node(5, 5, 1, 1, 0);  // where node 3 is
  t.node(6, 6, -1, 0, 0); // on the line of nodes 2 and 1
  t.node(7, 7, 2, 0, 0);  // with 1, 8, 9 a dart: the corner at node 8 bent inwards
  t.node(8, 8, 0.3, 0.3, 0);
  t.node(9, 9, 0, 2, 0);
  t.mat(1, 1);
  t.mat(2, 2);
  t.m.rmtab(1) = 1000.0; // material 1 is live, material 2 has E = 0
  t.m.mtype(1) = -1;
  const std::array<double, 4> thick[6] = {{0.2, 0.2, 0.2, 0.2}, {0, 0, 0, 0},
                                          {0.2, 0, 0.2, 0.2},   {0, 0, 0, 0},
                                          {0.2, 0.2, 0.2, 0.2}, {-0.2, -0.2, -0.2, -0.2}};
  const std::int32_t type[6] = {20, 20, 20, 20, 21, 20}, mat[6] = {1, 1, 1, 2, 1, 1};
  for (int p = 1; p <= 6; ++p) {
    t.prop(p, 200 + p, type[p - 1], mat[p - 1]);
    for (int k = 0; k < 4; ++k) {
      t.m.rptab(24 * (p - 1) + 9 + k) = thick[p - 1][static_cast<std::size_t>(k)];
      t.m.rptab(24 * (p - 1) + 13 + k) = 0.5;
    }
  }
  t.shell(1, 1, 201, {1, 2, 3, 4});   // sound
  t.shell(2, 2, 201, {1, 2, 3, 5});   // nodes 3 and 5 at one place
  t.shell(3, 3, 201, {1, 2, 4, 3});   // crossed: no area at the centre
  t.shell(4, 4, 202, {1, 2, 3, 4});   // no thickness
  t.shell(5, 5, 203, {1, 2, 3, 4});   // one corner without thickness
  t.shell(11, 11, 203, {1, 2, 3, 4}); // the same section: said once
  t.shell(6, 6, 204, {1, 2, 3, 5});   // E = 0: no element call, not checked
  t.shell(7, 7, 205, {1, 2, 3, 3});   // a triangle
  t.shell(8, 8, 201, {1, 2, 3, 6});   // edges 1-2 and 1-6 in line at node 1
  t.shell(9, 9, 206, {1, 2, 3, 4});   // negative thickness
  t.shell(10, 10, 201, {1, 7, 8, 9}); // positive at the centre, turned over at point (g, g)
  const Checked r = check(t);
  ASSERT_EQ(r.setupErr, 0) << r.text;
  EXPECT_EQ(r.ierr, 7) << r.text;
  EXPECT_EQ(r.text,
            " ** error --coincident nodes       3       5 of shell element=       2\n"
            " ** error --jacobian not positive in shell element=       3 at xi= 0.0000 eta= 0.0000"
            " zeta= -1.0\n"
            " ** error ** /pshe id=     202: the thickness  0.0000E+00 at corner 1 is not above 0;"
            " a four-node shell section gives all four (card 2, columns 1-40)\n"
            " ** error ** /pshe id=     203: the thickness  0.0000E+00 at corner 2 is not above 0;"
            " a four-node shell section gives all four (card 2, columns 1-40)\n"
            " ** error --edges in line at node       1 of shell element=       8\n"
            " ** error ** /pshe id=     206: the thickness -2.0000E-01 at corner 1 is not above 0;"
            " a four-node shell section gives all four (card 2, columns 1-40)\n"
            " ** error --jacobian not positive in shell element=      10 at xi= 0.5774 eta= 0.5774"
            " zeta= -1.0\n");
}

TEST(Chkmodl, DegenerateThreeNodeShells) {
  LayoutCounts c;
  c.numnp = 6, c.numels = 7, c.nptab = 4, c.nmtab = 2;
  Tables t(c);
  t.node(1, 1, 0, 0, 0);
  t.node(2, 2, 1, 0, 0);
  t.node(3, 3, 0, 1, 0);
  t.node(4, 4, 1, 1e-9, 0);   // within 1e-8 of node 2
  t.node(5, 5, 2, 0, 0);      // on the line of nodes 1 and 2
  t.node(6, 6, 0.5, 1e-4, 0); // a flat sliver with 1 and 2, but not in line
  t.mat(1, 1);
  t.mat(2, 2);
  t.m.rmtab(1) = 1000.0; // material 1 is live, material 2 has E = 0
  t.m.mtype(1) = -1;
  const double thick[4] = {0.2, 0.0, -0.1, 0.2};
  const std::int32_t mat[4] = {1, 1, 1, 2};
  for (int p = 1; p <= 4; ++p) {
    t.prop(p, 300 + p, 21, mat[p - 1]);
    t.m.rptab(24 * (p - 1) + 9) = thick[p - 1];
  }
  t.shell(1, 11, 301, {1, 2, 3, 3}); // sound
  t.shell(2, 12, 301, {1, 2, 4, 4}); // nodes 2 and 4 at one place
  t.shell(3, 13, 301, {1, 5, 2, 2}); // in line
  t.shell(4, 14, 301, {1, 2, 6, 6}); // a sliver: accepted
  t.shell(5, 15, 302, {1, 2, 3, 3}); // no thickness
  t.shell(6, 16, 303, {1, 2, 3, 3}); // negative thickness
  t.shell(7, 17, 304, {1, 5, 2, 2}); // E = 0: the loops skip it, not checked
  const Checked r = check(t);
  ASSERT_EQ(r.setupErr, 0) << r.text;
  EXPECT_EQ(r.ierr, 4) << r.text;
  EXPECT_EQ(r.text, " ** error --coincident nodes       2       4 of shell element=      12\n"
                    " ** error --nodes in line (no area) of shell element=      13\n"
                    " ** error --thickness  0.0000E+00 not positive of shell element=      15\n"
                    " ** error --thickness -1.0000E-01 not positive of shell element=      16\n");
}

// Enforced displacements on a rigid slave, and on a node that no element holds nor ties to one
// (an id written wrong): an MPC slave whose master an element holds is held.
TEST(Chkslv, EnforcedDisplacementOnARigidSlaveOrANodeThatNothingHolds) {
  LayoutCounts c;
  c.numnp = 5, c.numel = 1, c.nptab = 1, c.nummpc = 1, c.nlcase = 1, c.mxlset = 5, c.mxild = 10;
  Tables t(c);
  for (int k = 1; k <= 5; ++k) t.node(k, k, k, 0, 0);
  t.prop(1, 90, 99, 1);
  t.elem(1, 1, 90, 1, 2);
  t.mpc(1, 1, 4, 1, {1});
  t.load(2, 1, {2, 1}); // rigid slave: reported
  t.load(2, 1, {4, 1}); // MPC slave: not reported
  t.load(2, 1, {1, 3});
  t.load(2, 1, {3, 3}); // a node of nothing: reported
  t.load(2, 1, {5, 3}); // likewise
  t.m.lcset(1) = 1;
  t.rb.ickpo = {1, 1};
  const Checked r = check(t, true);
  ASSERT_EQ(r.setupErr, 0);
  EXPECT_EQ(r.ierr, 3);
  const std::string nothing = ", which no element holds (nor a rigid link, /ndeq or /mpc ties to"
                              " one): its enforced displacement would move nothing else\n";
  EXPECT_EQ(r.text, "** error *You must not constrain Slave node(       2)\n"
                    " You should support Master node(       1)\n"
                    " ** error ** /endi on node id         3" +
                        nothing + " ** error ** /endi on node id         5" + nothing);
}

TEST(Chkmodl, GeneratedFramePassesEveryCheck) {
  test::FrameModel fm({4, 3, 2, true});
  Capture cap;
  SetupResults res;
  std::int32_t ierr = 0;
  modset(res, fm.m, fm.rb, fm.iwk(), ierr);
  ASSERT_EQ(ierr, 0) << cap.text();
  chkmodl(fm.m, ierr);
  EXPECT_EQ(ierr, 0) << cap.text();
  chkslv(fm.m, ierr);
  EXPECT_EQ(ierr, 0);
  // 24 nodes, 3 x 3 x 2 + 4 x 2 x 2 + 4 x 3 x 1 = 46 elastic beams, 12 supports on z = 0.
  EXPECT_EQ(res.numrod, 46);
  EXPECT_EQ(res.numcel + res.numns + res.numgap + res.numtru + res.nrlink, 0);
  for (std::int32_t k = 1; k <= 12; ++k) {
    const std::int32_t n = fm.m.ispc(2 * k - 1);
    EXPECT_EQ(fm.m.coord(3 * n), 0.0);
    const std::int32_t id = fm.m.idnp(n);
    EXPECT_LE(id, 12); // ids 1 .. 12 lie in the bottom layer
  }
  // Each element joins grid neighbours: its user ids differ by 1, 4 or 12 and its nodes lie one
  // unit apart.
  for (std::int32_t e = 1; e <= 46; ++e) {
    const std::int32_t a = fm.m.lnods(2 * e - 1), b = fm.m.lnods(2 * e);
    const std::int32_t d = fm.m.idnp(b) - fm.m.idnp(a);
    EXPECT_TRUE(d == 1 || d == 4 || d == 12) << e;
    double len2 = 0;
    for (int c = 0; c < 3; ++c) {
      const double dx = fm.m.coord(3 * b - c) - fm.m.coord(3 * a - c);
      len2 += dx * dx;
    }
    EXPECT_EQ(len2, 1.0);
  }
}

} // namespace
} // namespace tamos
