// Per-case dof flags and stiffness extension words.
#include <gtest/gtest.h>

#include <vector>

#include "anlkit.hpp"

namespace tamos {
namespace {

using test::AnlModel;
using Codes = std::vector<std::int32_t>;

Codes codesOf(const AnlModel &t, int n) {
  return Codes(t.an.idof.begin() + 6 * (n - 1), t.an.idof.begin() + 6 * n);
}

// Nodes: 1-2 beam, 2-3 truss (type 11), 3-4 truss (type 111), three-node beam 5 6 7, triangle
// 7 8 9 9, node equality 10 -> 1, node 11 the master of an MPC whose slave is node 2, node 12
// the master of a rigid link whose slave is node 4, node 13 in nothing.
struct FlagModel : AnlModel {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 13;
    c.numel = 3;
    c.numqb = 1;
    c.numels = 1;
    c.nptab = 3;
    c.numndeq = 1;
    c.nummpc = 1;
    c.nlcase = 1;
    c.mxild = 4;
    c.mxrld = 2;
    return c;
  }
  FlagModel() : AnlModel(counts()) {
    const std::int32_t lnods[] = {1, 2, 2, 3, 3, 4};
    for (int k = 0; k < 6; ++k) m.lnods[k] = lnods[k];
    const std::int32_t pairs[] = {1, 0, 2, 1, 3, 2};
    for (int k = 0; k < 6; ++k) m.lpros[k] = pairs[k];
    ip(1, 5) = 10;
    ip(2, 5) = 11;
    ip(3, 5) = 111;
    m.lnodqb(1) = 5;
    m.lnodqb(2) = 6;
    m.lnodqb(3) = 7;
    const std::int32_t shell[] = {7, 8, 9, 9};
    for (int k = 0; k < 4; ++k) m.lnods4[k] = shell[k];
    m.ndeqtb(1) = 10;
    m.ndeqtb(2) = 1;
    m.ndeqtb(3) = 123;
    m.mpcnd(1) = 11;
    m.mpcnd(2) = 2;
    m.mpcnd(3) = 1;
    m.msnd(4) = 12;
  }
};

// A constraint master carries its slaves: restrained, it held them (a rigid link's master that no
// element kept every slave in place). A node of nothing stays restrained.
TEST(Dofflag, FreesWhatElementsNodeEqualitiesAndConstraintMastersStiffen) {
  FlagModel t;
  for (std::int32_t &c : t.an.idof) c = -3;
  dofflag(t.an.idof, t.m);
  const Codes free6(6, 0), rot = {0, 0, 0, 1, 1, 1}, fixed6(6, 1);
  const Codes expect[13] = {free6, free6, rot,   rot,   free6, free6, free6,
                            free6, free6, free6, free6, free6, fixed6};
  for (int n = 1; n <= 13; ++n) EXPECT_EQ(codesOf(t, n), expect[n - 1]) << "node " << n;
}

// The enforced displacements of the case restrain their dofs whatever the codes were.
TEST(Dofflag, EdfixRestrainsTheEnforcedDofs) {
  FlagModel t;
  for (std::int32_t &c : t.an.idof) c = 0;
  t.an.idof(6 * 3 + 1) = -5; // node 4, dof 1 tied
  const std::int32_t items[] = {2, 5, 4, 1};
  LoadSlot s;
  s.count = 2;
  s.items = Span<const std::int32_t>(items, 4);
  edfix(t.an.idof, s);
  EXPECT_EQ(codesOf(t, 2), (Codes{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(codesOf(t, 4), (Codes{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(codesOf(t, 1), Codes(6, 0));
  s.count = 0;
  edfix(t.an.idof, s);
  EXPECT_EQ(codesOf(t, 3), Codes(6, 0));
}

TEST(Jsinf, ElementFlagFromItsConstraintSlaves) {
  // msnd of nodes 1 to 5: independent, MPC slave 1, MPC slave 2, slave of MPC record 3 (beyond
  // nummpc = 2), rigid-link slave of node 1.
  const std::int32_t msnd[] = {0, -1, -2, -3, 1};
  const std::int32_t nummpc = 2;
  const std::vector<std::int32_t> own = {-1, -2, 7, 8, 9, 10}, tied = {-1, -2, -3, -4, -5, -6},
                                  free = {1, 2, 3, 4, 5, 6};
  struct Case {
    std::vector<std::int32_t> nodes;
    std::vector<std::vector<std::int32_t>> eqs;
    std::int32_t flag;
  };
  const Case cases[] = {
      {{1, 2}, {free, own}, 21},
      {{2, 3}, {own, own}, 32},
      {{2, 1}, {own, free}, 11},
      {{2, 3}, {tied, own}, 21}, // a slave with no equation of its own is not counted
      {{4, 5}, {own, own}, 0},   // beyond nummpc, and a rigid-link slave
      {{1, 1, 3}, {free, free, own}, 41},
      {{1, 1, 1, 2}, {free, free, free, own}, 81},
      {{2, 1, 3, 2}, {own, free, own, own}, 3 + 10 * 13},
      {{}, {}, 0},
  };
  for (const Case &c : cases) {
    std::vector<std::int32_t> eq;
    for (const auto &e : c.eqs) eq.insert(eq.end(), e.begin(), e.end());
    const auto n = static_cast<std::int32_t>(c.nodes.size());
    EXPECT_EQ(jsinfel(Span<const std::int32_t>(msnd, 5), Span<const std::int32_t>(eq),
                      Span<const std::int32_t>(c.nodes), n, nummpc),
              c.flag)
        << "case with flag " << c.flag;
  }
}

// Every family from its own equation list; the shells from idof; listed at kdebug 1.
TEST(Jsinf, JsinfsetCoversEveryFamilyAndListsTheFlags) {
  Trace tr{-1};
  FlagModel t;
  t.m.msnd(3) = -1; // MPC slave: second node of element 2, first of element 3
  t.m.msnd(7) = -1; // third node of the beam, first of the shell
  t.m.msnd(9) = -2; // beyond nummpc = 1
  for (int k = 1; k <= 66; ++k) t.an.idof(k) = k;
  for (int e = 1; e <= 3; ++e)
    for (int a = 1; a <= 2; ++a)
      for (int d = 1; d <= 6; ++d)
        t.an.leqns(12 * (e - 1) + 6 * (a - 1) + d) =
            t.an.idof(6 * (t.m.lnods(2 * e - 2 + a) - 1) + d);
  for (int a = 1; a <= 3; ++a)
    for (int d = 1; d <= 6; ++d)
      t.an.leqqb(6 * (a - 1) + d) = t.an.idof(6 * (t.m.lnodqb(a) - 1) + d);
  test::ListingCapture cap;
  tr.level = 1;
  jsinfset(t.m.jsinf, t.m, t.an.leqns, t.an.leqqb, t.an.idof, tr);
  EXPECT_EQ(t.m.jsinf(1), 0);
  EXPECT_EQ(t.m.jsinf(2), 21);
  EXPECT_EQ(t.m.jsinf(3), 11);
  EXPECT_EQ(t.m.jsinf(4), 41);
  EXPECT_EQ(t.m.jsinf(5), 11);
  EXPECT_EQ(cap.text(), " stiffness extension flag(jsinf)\n"
                        "       0      21      11      41      11\n");

  // A shell whose slave has all its dofs tied gets no extension.
  for (int d = 1; d <= 6; ++d) t.an.idof(6 * 6 + d) = -d;
  tr.level = 0;
  jsinfset(t.m.jsinf, t.m, t.an.leqns, t.an.leqqb, t.an.idof, tr);
  EXPECT_EQ(t.m.jsinf(5), 0);
}

} // namespace
} // namespace tamos
