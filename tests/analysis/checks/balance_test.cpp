// Whether a solution carries its loads: the scale of the loads and the balance of a residual, on
// a hand-made state of three free nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/anlkit.hpp"
#include "analysis/checks/checks.hpp"

namespace tamos {
namespace {

// Nodes 101 at (0, 0, 0), 102 at (2, 0, 0) and 103 at (2, 2, 0), every dof free: node n dof d is
// equation 6 (n - 1) + d. The box of the nodes has its centre at (1, 1, 0) and the diagonal
// sqrt(8).
struct ThreeNodes {
  ThreeNodes() : t(counts()) {
    t.node(1, 0, 0, 0);
    t.node(2, 2, 0, 0);
    t.node(3, 2, 2, 0);
    for (int k = 1; k <= 18; ++k) t.an.idof(k) = k;
  }
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 3;
    c.nlcase = 1;
    c.nwktl = 30;
    return c;
  }
  static int eq(int node, int dof) { return 6 * (node - 1) + dof; }
  test::AnlModel t;
};

const double kSize = std::sqrt(8.0);

TEST(LoadScale, SumsForcesAndMomentsEachWithTheOthersShareOverTheModelsSize) {
  ThreeNodes s;
  Span<double> b = s.t.an.solv;
  b(ThreeNodes::eq(1, 3)) = -3.0;
  b(ThreeNodes::eq(2, 4)) = 4.0;
  const LoadScale l = loadScale(s.t.m, s.t.an.idof, b, 18);
  EXPECT_DOUBLE_EQ(l.size, kSize);
  EXPECT_DOUBLE_EQ(l.force, 3.0 + 4.0 / kSize);
  EXPECT_DOUBLE_EQ(l.moment, 4.0 + 3.0 * kSize);
  EXPECT_EQ(l.centre[0], 1.0);
  EXPECT_EQ(l.centre[1], 1.0);
  EXPECT_EQ(l.centre[2], 0.0);
  // Equations beyond neqns (restrained) are no load of the solution.
  const LoadScale none = loadScale(s.t.m, s.t.an.idof, b, 2);
  EXPECT_EQ(none.force, 0.0);
  EXPECT_EQ(none.moment, 0.0);
}

// The scale of one force of 10: 10 as a force, 10 sqrt(8) as a moment.
TEST(Balance, TakesTheLargestDofAndTheResultantsAboutTheCentre) {
  struct Item {
    int node, dof;
    double value;
  };
  struct Case {
    const char *what;
    std::vector<Item> residual;
    double dof;
    std::int64_t at;
    double force, moment;
  } cases[] = {
      {"balanced", {}, 0.0, 0, 0.0, 0.0},
      // z forces of 0.001 and -0.001 at x = 0 and x = 2: a couple of 0.002 about y.
      {"a couple", {{1, 3, 1e-3}, {2, 3, -1e-3}}, 1e-4, 3, 0.0, 2e-3 / (10 * kSize)},
      // The same with a moment of -0.002 about y at node 103: nothing is left of the whole.
      {"a couple and its moment", {{1, 3, 1e-3}, {2, 3, -1e-3}, {3, 5, -2e-3}}, 1e-4, 3, 0.0, 0.0},
      // A y force of 0.01 at (2, 2, 0), one unit along x from the centre: 0.01 about z.
      {"one force", {{3, 2, 1e-2}}, 1e-3, 14, 1e-3, 1e-2 / (10 * kSize)},
      // A moment is measured against the moment scale.
      {"one moment", {{2, 6, 0.5}}, 0.5 / (10 * kSize), 12, 0.0, 0.5 / (10 * kSize)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ThreeNodes s;
    s.t.an.solv(ThreeNodes::eq(3, 3)) = 10.0;
    const LoadScale l = loadScale(s.t.m, s.t.an.idof, s.t.an.solv, 18);
    for (const Item &i : c.residual) s.t.an.resid(ThreeNodes::eq(i.node, i.dof)) = i.value;
    const Balance b = balance(s.t.m, s.t.an.idof, s.t.an.resid, 18, l);
    EXPECT_DOUBLE_EQ(b.dof, c.dof);
    EXPECT_EQ(b.at, c.at);
    EXPECT_NEAR(b.force, c.force, 1e-18);
    EXPECT_NEAR(b.moment, c.moment, 1e-18);
  }
}

TEST(Balance, AResidualWithoutLoadsIsInfinitelyOutOfBalance) {
  ThreeNodes s;
  const LoadScale l = loadScale(s.t.m, s.t.an.idof, s.t.an.solv, 18);
  Balance b = balance(s.t.m, s.t.an.idof, s.t.an.resid, 18, l);
  EXPECT_EQ(b.dof, 0.0);
  EXPECT_EQ(b.force, 0.0);
  EXPECT_EQ(b.moment, 0.0);
  // An x force at (2, 0, 0), off the centre: a force and a moment without a scale.
  s.t.an.resid(ThreeNodes::eq(2, 1)) = 1e-30;
  b = balance(s.t.m, s.t.an.idof, s.t.an.resid, 18, l);
  EXPECT_TRUE(std::isinf(b.dof));
  EXPECT_TRUE(std::isinf(b.force));
  EXPECT_TRUE(std::isinf(b.moment));
}

} // namespace
} // namespace tamos
