// Table laws: 5-point steel table (type 6) and 3-point shear-panel table (type 10).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "material/material.hpp"
#include "material/matpoint.hpp"

namespace tamos {
namespace {

using namespace matpoint;

// Type 6: points (0.002, 400) (0.01, 420) (0.02, 500) (0.04, 560) (0.08, 600), E = 200000,
// and the pair after the table as the reader writes it (sig5, 10.0).
Row steel(double c) {
  return Row{{5, c},      {10, 0.002}, {11, 400.0}, {12, 0.01},  {13, 420.0},
             {14, 0.02},  {15, 500.0}, {16, 0.04},  {17, 560.0}, {18, 0.08},
             {19, 600.0}, {20, 600.0}, {21, 10.0}};
}

// Type 10: points (0.001, 100) (0.003, 120) (0.01, 130), G = 100000; fields 16, 17 unwritten.
Row panel() {
  return Row{{5, 0.0}, {10, 0.001}, {11, 100.0}, {12, 0.003}, {13, 120.0}, {14, 0.01}, {15, 130.0}};
}

Trial step6(const Row &row, const Point &p, double deps) {
  return trialOf(tabstl(row.span(), state(unused(p, {3})), deps));
}

Trial step10(const Row &row, const Point &p, double deps) {
  return trialOf(shrtab(row.span(), state(unused(p, {3})), deps));
}

struct Case {
  const char *what;
  double c;
  Point from;
  double deps;
  double sig;
  std::int32_t state;
  double acc, u, l;
};

TEST(Tabstl, BranchesFromHandValues) {
  // Compression from (0.003, U 402.5, L -397.5) at s = 0: t = -600 overshoots L by 202.5,
  // dp = 0.003 x 202.5 / 600 = 0.0010125; the walk 0.003 -> 0.0040125 on segment 1 raises the
  // table stress by 20 x 0.0010125 / 0.008.
  const double dl = 20.0 * 0.0010125 / 0.008;
  const Case cases[] = {
      {"virgin elastic", 0.0, {}, 0.001, 200.0, 0, 0.002, 400.0, -400.0},
      // t = 600: a third of the step (0.001) is plastic; the walk starts at acc = eps1 on
      // segment 1: U = 400 + 20 x 0.001 / 0.008; c = 0 lifts L to U - 2 sig1.
      {"virgin tension yield, c = 0", 0.0, {}, 0.003, 402.5, -1, 0.003, 402.5, -397.5},
      // c = 1: sy = U, the range may be 2 U wide, so L stays.
      {"virgin tension yield, c = 1", 1.0, {}, 0.003, 402.5, -1, 0.003, 402.5, -400.0},
      {"virgin compression yield", 0.0, {}, -0.003, -402.5, 1, 0.003, 397.5, -402.5},
      // Plastic 0.02 from acc 0.003: past points 2 and 3 onto segment 3 at 0.023:
      // 500 + 60 x 0.003 / 0.02 = 509.
      {"tension across segments",
       0.0,
       {402.5, 0.0, -1, {0.003, 402.5, -397.5, 0.0}},
       0.02,
       509.0,
       -3,
       0.023,
       509.0,
       -291.0},
      // From acc 0.07 (U 590 on segment 4) past the last point: acc stops at 0.08, U at 600.
      {"past the last point",
       0.0,
       {590.0, 0.0, -4, {0.07, 590.0, -210.0, 0.0}},
       0.05,
       600.0,
       -5,
       0.08,
       600.0,
       -200.0},
      {"beyond the last point stays there",
       0.0,
       {600.0, 0.0, -5, {0.08, 600.0, -200.0, 0.0}},
       0.01,
       600.0,
       -5,
       0.08,
       600.0,
       -200.0},
      {"compression from the unloaded range",
       0.0,
       {0.0, 0.0, 0, {0.003, 402.5, -397.5, 0.0}},
       -0.003,
       -397.5 - dl,
       1,
       0.0040125,
       -397.5 - dl + 800.0,
       -397.5 - dl},
      // State +1 with a compressive step: the whole step is plastic.
      {"compression yielding continues",
       0.0,
       {-402.5, 0.0, 1, {0.003, 397.5, -402.5, 0.0}},
       -0.001,
       -402.5 - 2.5,
       1,
       0.004,
       395.0,
       -405.0},
      // State +1, tension step inside the range: elastic.
      {"unloading from compression",
       0.0,
       {-402.5, 0.0, 1, {0.003, 397.5, -402.5, 0.0}},
       0.001,
       -202.5,
       0,
       0.003,
       397.5,
       -402.5},
      // State +1, tension step past U = 397.5: t = 697.5, dp = 0.0055 x 300 / 1100 = 0.0015 on
      // segment 1.
      {"reversal from compression through the range",
       0.0,
       {-402.5, 0.0, 1, {0.003, 397.5, -402.5, 0.0}},
       0.0055,
       401.25,
       -1,
       0.0045,
       401.25,
       401.25 - 800.0},
      // State -1 with a tension step: all plastic.
      {"tension yielding continues",
       0.0,
       {402.5, 0.0, -1, {0.003, 402.5, -397.5, 0.0}},
       0.001,
       405.0,
       -1,
       0.004,
       405.0,
       -395.0},
      {"unloading from tension",
       0.0,
       {402.5, 0.0, -1, {0.003, 402.5, -397.5, 0.0}},
       -0.001,
       202.5,
       0,
       0.003,
       402.5,
       -397.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Trial t = step6(steel(c.c), c.from, c.deps);
    EXPECT_NEAR(t.sig, c.sig, 1e-9);
    EXPECT_EQ(t.state, c.state);
    EXPECT_NEAR(t.h[0], c.acc, 1e-15);
    EXPECT_NEAR(t.h[1], c.u, 1e-9);
    EXPECT_NEAR(t.h[2], c.l, 1e-9);
    EXPECT_EQ(t.h[3], kUnset);
  }
}

TEST(Tabstl, TinyIncrementCopiesTheCommittedState) {
  const Point p{50.0, 0.0, -3, {0.0, 0.0, 0.0, 0.0}};
  const Trial t = step6(steel(0.0), p, -9e-21);
  EXPECT_EQ(t.sig, 50.0);
  EXPECT_EQ(t.state, -3);
  EXPECT_EQ(t.h, (Hist{0.0, 0.0, 0.0, kUnset}));
}

TEST(Tabstl, TableWalk) {
  const Row row = steel(0.0);
  const Span<const double> table = row.span().sub(9, 10);
  struct W {
    double x, dx, ds;
    std::int32_t seg;
    double xNew;
  };
  const W walks[] = {
      {0.002, 0.001, 2.5, 1, 0.003},
      {0.01, 0.005, 40.0, 2, 0.015},          // from a point exactly: the segment after it
      {0.005, 0.03, 545.0 - 407.5, 3, 0.035}, // two segments on
      {0.06, 0.1, 600.0 - 580.0, 5, 0.08},    // past the end
      {0.08, 0.1, 0.0, 5, 0.08},
      {0.015, 0.005, 40.0, 2, 0.02}, // ends on a point: still that segment
  };
  for (const W &w : walks) {
    SCOPED_TRACE(testing::Message() << "x " << w.x << " dx " << w.dx);
    double ds = kUnset, x = w.x;
    std::int32_t seg = kUnsetState;
    tabwalk(ds, seg, x, w.dx, table, 5);
    EXPECT_NEAR(ds, w.ds, 1e-9);
    EXPECT_EQ(seg, w.seg);
    EXPECT_NEAR(x, w.xNew, 1e-15);
  }
}

TEST(Tabstl, ZeroLengthLastSegment) {
  // eps5 = eps4 (the reader only raises a smaller strain): the last segment is vertical. A walk
  // past it ends at (eps5, sig5); a walk from there finds no rise, and the tangent on it is
  // the floor.
  Row row = steel(0.0);
  row(18) = 0.04;
  const Span<const double> table = row.span().sub(9, 10);
  double ds, x = 0.03;
  std::int32_t seg;
  tabwalk(ds, seg, x, 0.05, table, 5);
  EXPECT_NEAR(ds, 600.0 - 530.0, 1e-9);
  EXPECT_EQ(seg, 5);
  EXPECT_EQ(x, 0.04);
  tabwalk(ds, seg, x, 0.01, table, 5);
  EXPECT_EQ(ds, 0.0);
  EXPECT_EQ(seg, 5);
  double et = kUnset;
  tabstlt(et, row.span(), trialState(4));
  EXPECT_EQ(et, 200.0);
}

TEST(Tabstl, Tangents) {
  struct T {
    std::int32_t state;
    double et;
  };
  // Segment slopes 2500, 8000, 3000, 1000, floored at 0.001 E = 200; beyond the last point the
  // pair (sig5, 10.0) gives (10 - 600) / (600 - 0.08) < 0, so the floor.
  const T t6[] = {{0, 200000.0}, {-1, 2500.0}, {1, 2500.0}, {2, 8000.0},
                  {-3, 3000.0},  {4, 1000.0},  {-5, 200.0}, {5, 200.0}};
  for (const T &t : t6) {
    double et = kUnset;
    tabstlt(et, steel(0.0).span(), trialState(t.state));
    EXPECT_NEAR(et, t.et, 1e-9) << "state " << t.state;
  }
  // Type 10 beyond its last point reads fields 16 and 17 (0 here): max(0.001 G, 130 / 0.01).
  const T t10[] = {{0, 100000.0}, {-1, 10000.0}, {2, 10000.0 / 7.0}, {-3, 13000.0}, {3, 13000.0}};
  for (const T &t : t10) {
    double et = kUnset;
    shrtabt(et, panel().span(), trialState(t.state));
    EXPECT_NEAR(et, t.et, 1e-9) << "state " << t.state;
  }
}

TEST(Shrtab, ThreePointTable) {
  // Virgin: t = 400 overshoots 100 by 300, dp = 0.004 x 300/400 = 0.003; the walk from 0.001
  // passes point 2 (0.003) and ends on segment 2 at 0.004: 120 + 10 x 0.001 / 0.007.
  Trial t = step10(panel(), Point{}, 0.004);
  const double u = 120.0 + 10.0 * 0.001 / 0.007;
  EXPECT_NEAR(t.sig, u, 1e-9);
  EXPECT_EQ(t.state, -2);
  EXPECT_NEAR(t.h[0], 0.004, 1e-15);
  EXPECT_NEAR(t.h[1], u, 1e-9);
  EXPECT_NEAR(t.h[2], u - 200.0, 1e-9);
  // Past the third point: clamped there, state 3 on the compression side.
  const Point p{-u, 0.0, 2, {0.004, 200.0 - u, -u, 0.0}};
  t = step10(panel(), p, -0.02);
  EXPECT_NEAR(t.sig, -130.0, 1e-9);
  EXPECT_EQ(t.state, 3);
  EXPECT_EQ(t.h[0], 0.01);
  EXPECT_NEAR(t.h[1], 70.0, 1e-9);
}

TEST(Tabstl, CyclicPathBothSidesWalkOneTable) {
  // Cycles of growing amplitude: every step ends inside [L, U] or on the edge it yields at, and
  // the yield stresses only follow the table as acc grows.
  const Row row = steel(0.3);
  Point p;
  std::vector<std::int32_t> seen;
  double lastAcc = 0.0;
  auto go = [&](double target) {
    const double d = (target - p.eps) / 50.0;
    for (int i = 0; i < 50; ++i) {
      const Trial t = step6(row, p, d);
      p.sig = t.sig;
      p.state = t.state;
      p.h = t.h;
      p.eps += d;
      if (seen.empty() || seen.back() != p.state) seen.push_back(p.state);
      EXPECT_LE(p.sig, p.h[1] + 1e-9);
      EXPECT_GE(p.sig, p.h[2] - 1e-9);
      EXPECT_GE(p.h[0], lastAcc);
      lastAcc = p.h[0];
      if (p.state < 0) {
        EXPECT_EQ(p.sig, p.h[1]);
      } else if (p.state > 0) {
        EXPECT_EQ(p.sig, p.h[2]);
      }
    }
  };
  // Plastic strain of each leg, roughly its range less the elastic width 2 sig1 / E = 0.004:
  go(0.006);  // acc about 0.006: segment 1
  go(-0.006); // about 0.014: segments 1 and 2 on the compression side
  go(0.03);   // about 0.045: segments 2, 3 and 4 in tension
  go(-0.05);  // past the last point: 4, then 5
  go(0.05);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, -1, 0, 1, 2, 0, -2, -3, -4, 0, 4, 5, 0, -5}));
  EXPECT_EQ(p.h[0], 0.08);
  EXPECT_EQ(p.sig, p.h[1]);
}

} // namespace
} // namespace tamos
