// Nodal forces, enforced displacements and the slave conditions of slvdisp.
#include <gtest/gtest.h>

#include <vector>

#include "anlkit.hpp"

namespace tamos {
namespace {

using test::AnlModel;

// Node 1 independent at the origin (free, equations 1-6); node 2 a rigid-link slave of node 1 at
// (2, 1, 0); node 3 an MPC slave of node 1 (record 1) at (5, 0, 0) whose dofs 1 and 2 are tied,
// 3 to 5 own equations 7 to 9 and 6 restrained (16); node 4 with dof 1 free (10) and the others
// restrained (11 to 15). neqns = 10.
struct LoadModel : AnlModel {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 4;
    c.nummpc = 1;
    c.nlcase = 1;
    c.mxild = 20;
    c.mxrld = 10;
    return c;
  }
  LoadModel() : AnlModel(counts()) {
    node(1, 0, 0, 0);
    node(2, 2, 1, 0);
    node(3, 5, 0, 0);
    node(4, 9, 9, 9);
    m.msnd(2) = 1;
    m.msnd(3) = -1;
    const std::int32_t idof[] = {1,  2,  3, 4, 5, 6,  -1, -2, -3, -4, -5, -6,
                                 -1, -2, 7, 8, 9, 16, 10, 11, 12, 13, 14, 15};
    for (int k = 0; k < 24; ++k) an.idof[k] = idof[k];
    // u(1) of the slave = u(1) + 0.5 u(3) of the master, u(2) = u(2) + 2 rz; rows 3-6 empty.
    // Columns 3 and 6 are the master's dofs 3 and 6, which the slave does not tie.
    pairRec(m.mpcnd, 1).master() = 1;
    pairRec(m.mpcnd, 1).slave() = 3;
    pairRec(m.mpcnd, 1).code() = 12;
    mpc(1, 1) = 1.0;
    mpc(1, 3) = 0.5;
    mpc(2, 2) = 1.0;
    mpc(2, 6) = 2.0;
  }
  double &mpc(int i, int j) { return m.mpctb(6 * (j - 1) + i); }

  // A slot over items given as (node, dof, value).
  LoadSlot slot(const std::vector<std::vector<double>> &items) {
    iv.clear();
    rv.clear();
    for (const auto &it : items) {
      iv.push_back(static_cast<std::int32_t>(it[0]));
      iv.push_back(static_cast<std::int32_t>(it[1]));
      rv.push_back(it[2]);
    }
    LoadSlot s;
    s.count = static_cast<std::int32_t>(items.size());
    s.items = Span<const std::int32_t>(iv);
    s.values = Span<const double>(rv);
    return s;
  }
  std::vector<double> dload() const { return {an.dload.begin(), an.dload.end()}; }
  std::vector<std::int32_t> iv;
  std::vector<double> rv;
};

std::vector<double> at(std::initializer_list<std::pair<int, double>> entries) {
  std::vector<double> v(24, 0.0);
  for (auto [e, x] : entries) v[static_cast<std::size_t>(e - 1)] = x;
  return v;
}

TEST(Nfload, ForcesReachTheirEquations) {
  Trace tr{-1};
  struct Case {
    const char *what;
    std::vector<std::vector<double>> items;
    std::int32_t nincr;
    std::vector<double> dload;
  };
  const Case cases[] = {
      {"two items on one dof add up", {{4, 1, 3.0}, {4, 1, 4.0}}, 1, at({{10, 7.0}})},
      {"a share of one increment", {{1, 2, 10.0}}, 4, at({{2, 2.5}})},
      {"a restrained dof at its restrained number", {{4, 3, 2.0}}, 1, at({{12, 2.0}})},
      // f = (0, 0, 5) at offset d = (2, 1, 0): the master gets f and d x f = (5, -10, 0).
      {"rigid-link slave", {{2, 3, 5.0}}, 1, at({{3, 5.0}, {4, 5.0}, {5, -10.0}})},
      {"rigid-link slave, moment", {{2, 6, 3.0}}, 1, at({{6, 3.0}})},
      // M^T (4, 0, 0, 0, 0, 0) = (4, 0, 2, 0, 0, 0) at the master's numbers 1 and 3 (not at the
      // slave's own 7 of dof 3).
      {"MPC slave, tied dof", {{3, 1, 4.0}}, 1, at({{1, 4.0}, {3, 2.0}})},
      // M^T (0, 0, 0, 0, 0, 6) = 0 at the group; the extension group adds 6 at 16.
      {"MPC slave, own dof", {{3, 6, 6.0}}, 1, at({{16, 6.0}})},
      // M^T (0, 0.5, 0, 0, 0, 0) = (0, 0.5, 0, 0, 0, 1): the moment at the master's rz (6), not
      // at the slave's own restrained rz (16).
      {"MPC slave, coefficient on the master's rotation",
       {{3, 2, 1.0}},
       2,
       at({{2, 0.5}, {6, 1.0}})},
  };
  for (const Case &c : cases) {
    LoadModel t;
    nfload(t.an.dload, c.nincr, t.slot(c.items), t.an.idof, t.m, tr);
    EXPECT_EQ(t.dload(), c.dload) << c.what;
  }
}

TEST(Nfload, DebugListing) {
  Trace tr{-1};
  LoadModel t;
  test::ListingCapture cap;
  tr.level = 1;
  nfload(t.an.dload, 2, t.slot({{4, 2, 3.0}}), t.an.idof, t.m, tr);
  EXPECT_EQ(cap.text(),
            "  ** nordal force **\n"
            " ex_node    fx        fy        fz        mx        my        mz\n"
            "  104=> 0.0000E+00 0.1500E+01 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00\n");
}

TEST(Edload, EachItemWritesItsOwnRestrainedDof) {
  Trace tr{-1};
  LoadModel t;
  // Case restraints of the enforced dofs (edfix) give them restrained numbers.
  t.an.idof(6 * 3 + 2) = 11;
  t.an.idof(6 * 3 + 4) = 13;
  for (double &x : t.an.edvec) x = 0.0;
  edload(t.an.edvec, 2, t.slot({{4, 2, 1.0}, {4, 4, -3.0}, {4, 2, 5.0}}), t.an.idof, t.m, tr);
  const std::vector<double> got(t.an.edvec.begin(), t.an.edvec.end());
  EXPECT_EQ(got, at({{11, 2.5}, {13, -1.5}})); // the later item on dof 2 wins

  // The enforced displacement of a rigid-link slave stays at its own dof's number.
  t.an.idof(6 + 3) = 17;
  edload(t.an.edvec, 1, t.slot({{2, 3, 0.25}}), t.an.idof, t.m, tr);
  EXPECT_EQ(t.an.edvec(17), 0.25);
  EXPECT_EQ(t.an.edvec(3), 0.0);

  test::ListingCapture cap;
  tr.level = 1;
  edload(t.an.edvec, 1, t.slot({{4, 1, 1.0}}), t.an.idof, t.m, tr);
  EXPECT_EQ(cap.text(),
            " ** incr enforced disp vector(edload)**\n"
            "  104=> 0.1000E+01 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00 0.0000E+00\n");
}

TEST(Slvdisp, SlavesFollowTheirMasters) {
  Trace tr{-1};
  LoadModel t;
  t.node(2, 1, 0, 0); // the rigid-link slave at (1, 0, 0) from its master
  std::vector<double> eq(24, 0.0);
  eq[5] = 0.01; // master rotation z
  eq[2] = 0.3;  // master w
  eq[0] = 0.1;  // master u
  eq[6] = 0.7;  // slave 3, own dof 3
  eq[7] = 0.8;
  eq[8] = 0.9;
  eq[15] = -0.2; // restrained number 16: an enforced displacement of slave 3, dof 6
  eq[9] = 1.5;   // node 4 dof 1
  eq[12] = 0.05; // node 4 dof 4 (restrained number 13)
  slvdisp(t.an.ddisp, Span<const double>(eq), t.m.coord, t.m.msnd, t.an.idof, 4, t.m.mpctb, 1,
          t.m.mpcnd, tr);
  auto d = [&](int n, int k) { return t.an.ddisp(6 * (n - 1) + k); };
  // Rigid link: translation + theta x (1, 0, 0) = (0.1, 0.01, 0.3), rotation the master's.
  const double rigid[6] = {0.1, 0.01, 0.3, 0.0, 0.0, 0.01};
  for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(d(2, k), rigid[k - 1]) << k;
  // MPC slave: w = M u with u the master's values (dofs 1 to 6 of node 1): dof 1 = 0.1 + 0.5 x
  // 0.3, dof 2 = 0 + 2 x 0.01 -- not the slave's own 0.7 and -0.2 at dofs 3 and 6; the dofs with
  // their own numbers keep their values.
  const double mpc[6] = {0.25, 0.02, 0.7, 0.8, 0.9, -0.2};
  for (int k = 1; k <= 6; ++k) EXPECT_DOUBLE_EQ(d(3, k), mpc[k - 1]) << k;
  // Nodes without a master: exactly their equations' values, restrained numbers included.
  EXPECT_EQ(d(1, 6), 0.01);
  EXPECT_EQ(d(4, 1), 1.5);
  EXPECT_EQ(d(4, 4), 0.05);
}

TEST(Slvdisp, SlaveAtItsMasterAndRecordBeyondNummpc) {
  Trace tr{-1};
  LoadModel t;
  t.node(2, 0, 0, 0);
  t.m.msnd(3) = -2; // no such record: the identity
  std::vector<double> eq(24);
  for (int k = 1; k <= 24; ++k) eq[k - 1] = k;
  slvdisp(t.an.ddisp, Span<const double>(eq), t.m.coord, t.m.msnd, t.an.idof, 4, t.m.mpctb, 1,
          t.m.mpcnd, tr);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(t.an.ddisp(6 + k), k);
  const double slave3[6] = {1, 2, 7, 8, 9, 16};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(t.an.ddisp(12 + k), slave3[k - 1]);
}

TEST(Slvdisp, GMatrixListedAtDebugLevel2) {
  Trace tr{-1};
  LoadModel t;
  std::vector<double> eq(24, 0.0);
  test::ListingCapture cap;
  tr.level = 2;
  slvdisp(t.an.ddisp, Span<const double>(eq), t.m.coord, t.m.msnd, t.an.idof, 4, t.m.mpctb, 1,
          t.m.mpcnd, tr);
  const std::string s = cap.text();
  // Rigid link of node 2, d = (2, 1, 0): columns 4 to 6 carry the skew terms.
  EXPECT_NE(s.find("** G matrix ** > slave,master(mpctb no)=       2       1\n"
                   "  1.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00\n"),
            std::string::npos)
      << s;
  // The negated zero offset dz prints with its sign.
  EXPECT_NE(s.find("\n  0.0000E+00 -0.0000E+00  1.0000E+00  1.0000E+00  0.0000E+00  0.0000E+00\n"
                   "  0.0000E+00  0.0000E+00 -2.0000E+00  0.0000E+00  1.0000E+00  0.0000E+00\n"
                   " -1.0000E+00  2.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  1.0000E+00\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("** G matrix ** > slave,master(mpctb no)=       3      -1\n"
                   "  1.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00\n"
                   "  0.0000E+00  1.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00\n"
                   "  5.0000E-01  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00\n"),
            std::string::npos)
      << s;
}

} // namespace
} // namespace tamos
