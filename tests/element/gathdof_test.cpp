#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "element/element.hpp"

namespace tamos {
namespace {

using Ints = std::vector<std::int32_t>;
using Reals = std::vector<double>;

struct Gathered {
  Reals v = Reals(24, -9.0);
  Ints eq = Ints(24, -99);
  std::int32_t count = -1;
};

Gathered gather(std::int32_t code, const Ints &eqin, const Reals &vin, const Ints &nodes,
                const Ints &msnd, const Reals &coord, const Reals &mpctb, std::int32_t nummpc) {
  Gathered g;
  gathdof(Span<double>(g.v), Span<std::int32_t>(g.eq), g.count, code, eqin, vin, nodes, msnd, coord,
          static_cast<std::int32_t>(nodes.size()), mpctb, nummpc, MpcMasters{});
  return g;
}

// Four nodes: 1 independent at the origin, 2 a rigid-link slave of node 4, 3 a slave of
// constraint record 1, and 4 the master at (1, 2, 3).
const Reals kCoord = {0, 0, 0, 3, -1, 5, 0, 0, 0, 1, 2, 3};
const Ints kMsnd = {0, 4, -1, 0};

Reals record() {
  Reals a(36);
  for (int k = 0; k < 36; ++k) a[k] = k + 1; // (i, j) at 6 (j - 1) + i: a(i, j) = i + 6 (j - 1)
  return a;
}

TEST(Gathdof, IndependentNodesAreCopied) {
  const Ints eq = {1, 2, 3, 4, 5, 6, -7, 8, 0, 10, 11, 12};
  const Reals v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Gathered g = gather(0, eq, v, {1, 4}, kMsnd, kCoord, record(), 1);
  ASSERT_EQ(g.count, 12);
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(g.eq[k], eq[k]);
    EXPECT_EQ(g.v[k], v[k]);
  }
}

TEST(Gathdof, RigidLinkSlaveForceReachesTheMasterWithItsMoment) {
  // Slave 2 at (3, -1, 5), master 4 at (1, 2, 3): d = (2, -3, 2). f = (1, 2, -1), m = (0.5, 0, 0).
  const Ints eq = {-1, -2, -3, -4, -5, -6};
  const Reals v = {1, 2, -1, 0.5, 0, 0};
  const Gathered g = gather(0, eq, v, {2}, kMsnd, kCoord, record(), 1);
  ASSERT_EQ(g.count, 6);
  // d x f = (-3 * -1 - 2 * 2, 2 * 1 - 2 * -1, 2 * 2 - -3 * 1) = (-1, 4, 7).
  const double expected[6] = {1, 2, -1, 0.5 - 1, 4, 7};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(g.v[k], expected[k]) << k;
    EXPECT_EQ(g.eq[k], eq[k]);
  }
  // A slave at its master's place passes its values unchanged.
  const Reals here = {0, 0, 0, 3, -1, 5, 0, 0, 0, 3, -1, 5};
  const Gathered h = gather(0, eq, v, {2}, kMsnd, here, record(), 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(h.v[k], v[k]);
}

TEST(Gathdof, ConstraintSlaveTakesTheTransposedRecord) {
  const Ints eq = {-1, 2, -3, 4, 5, 6};
  const Reals v = {1, 0, 0, 0, 0, 2};
  const Gathered g = gather(0, eq, v, {3}, kMsnd, kCoord, record(), 1);
  // (A^T v)(i) = a(1, i) + 2 a(6, i) = (1 + 6 (i - 1)) + 2 (6 + 6 (i - 1)) = 13 + 18 (i - 1).
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(g.v[i - 1], 13.0 + 18 * (i - 1)) << i;
  // A record number beyond nummpc (a node equality) keeps the values.
  const Gathered h = gather(0, eq, v, {3}, kMsnd, kCoord, record(), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(h.v[k], v[k]);
}

TEST(Gathdof, ExtensionGroupsCarryTheSlavesOwnValuesAtItsFreeEquations) {
  // Code 11 on a one-node list: a second group with the node's numbers and its untransformed
  // values where the number is above 0.
  const Ints eq = {-1, 2, -3, 4, 0, 16};
  const Reals v = {1, 2, 3, 4, 5, 6};
  const Gathered g = gather(11, eq, v, {3}, kMsnd, kCoord, record(), 1);
  ASSERT_EQ(g.count, 12);
  const double ext[6] = {0, 2, 0, 4, 0, 6};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(g.eq[6 + k], eq[k]);
    EXPECT_EQ(g.v[6 + k], ext[k]);
  }
  // A rigid-link slave has only tied numbers: its extension group adds nothing.
  const Ints tied = {-1, -2, -3, -4, -5, -6};
  const Gathered r = gather(11, tied, v, {2}, kMsnd, kCoord, record(), 1);
  for (int k = 6; k < 12; ++k) EXPECT_EQ(r.v[k], 0.0);
  // Two nodes, the second marked (code 1 + 10 x 2): the group follows both node groups.
  const Ints eq2 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Reals v2 = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
  const Gathered t = gather(21, eq2, v2, {1, 4}, kMsnd, kCoord, record(), 1);
  ASSERT_EQ(t.count, 18);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(t.eq[12 + k], 7 + k);
    EXPECT_EQ(t.v[12 + k], 2.0);
  }
}

TEST(Asmvec, AddsAtAbsoluteNumbersAndSkipsZero) {
  Reals g(8, 1.0);
  const Ints eq = {3, -3, 0, 8, 1};
  const Reals v = {10, 20, 30, 40, 50};
  asmvec(Span<double>(g), eq, v, 5);
  const Reals expected = {51, 1, 31, 1, 1, 1, 1, 41};
  EXPECT_EQ(g, expected);
}

TEST(RigidOffset, ForceMatricesAddTheMomentOfTheForce) {
  // rigtrf: d = q - p = (1, 2, 3); rigtrf2: d = p - q.
  const double p[6] = {1, 1, 1, 2, 3, 4};
  const double f[6] = {0, 0, 1, 5, 6, 7};
  Mat<6, 6> t, t2;
  for (double &x : t.v) x = 9.0;
  rigtrf(t, Span<const double>(p));
  rigtrf2(t2, Span<const double>(p));
  // d x (0, 0, 1) = (2, -1, 0).
  const double e1[6] = {0, 0, 1, 7, 5, 7}, e2[6] = {0, 0, 1, 3, 7, 7};
  for (int i = 1; i <= 6; ++i) {
    double y1 = 0, y2 = 0;
    for (int j = 1; j <= 6; ++j) {
      y1 += t(i, j) * f[j - 1];
      y2 += t2(i, j) * f[j - 1];
    }
    EXPECT_DOUBLE_EQ(y1, e1[i - 1]) << i;
    EXPECT_DOUBLE_EQ(y2, e2[i - 1]) << i;
  }
}

TEST(Matinv, InvertsWithRowExchangesAndReportsAZeroColumn) {
  // A needs a row exchange in its first column; its inverse worked out by hand.
  Reals a = {0, 2, 1, 1, 0, 0, 0, 1, 1}; // columns (0, 2, 1), (1, 0, 0), (0, 1, 1)
  Ints work(3);
  std::int32_t info = 5;
  matinv(3, Span<double>(a), Span<std::int32_t>(work), info);
  EXPECT_EQ(info, 0);
  // A = [[0, 1, 0], [2, 0, 1], [1, 0, 1]], det = -1; inverse [[0, 1, -1], [1, 0, 0], [0, -1, 2]].
  const Reals inv = {0, 1, 0, 1, 0, -1, -1, 0, 2};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], inv[k], 1e-15) << k;
  Reals s = {1, 2, 0, 0, 0, 0, 3, 4, 5};
  matinv(3, Span<double>(s), Span<std::int32_t>(work), info);
  EXPECT_EQ(info, -1);
}

TEST(Nodtrf, LeavesTheValuesAsGiven) {
  Reals v = {1, 2, 3, 4, 5, 6};
  const Reals rec = record();
  nodtrf(Span<double>(v), kMsnd, kCoord, 2, rec, 1);
  nodtrf(Span<double>(v), kMsnd, kCoord, 3, rec, 1);
  EXPECT_EQ(v, (Reals{1, 2, 3, 4, 5, 6}));
}

TEST(UncalledGather, Gathdof0TurnsTheSlaveEndsAndAdds) {
  Reals g(10, 0.0);
  Reals v = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const Ints eq = {1, 2, 3, 4, 5, 6, 0, -7, 8, 9, 10, 10};
  // End 1 (node 1 at the origin) is a slave of node 4 at (1, 2, 3): d = (-1, -2, -3),
  // d x (1, 0, 0) = (0, -3, 2). End 2 has no master.
  gathdof0(Span<double>(g), Span<double>(v), kCoord, 4, 1, 0, 3, eq);
  const Reals expected = {1, 0, 0, 0, -3, 2, 1, 0, 0, 0};
  EXPECT_EQ(g, expected);
  EXPECT_EQ(v[4], -3.0);
}

TEST(UncalledGather, Slvdisp0FillsNodesAndTurnsSlaves) {
  // Three nodes: 1 free (equations 1-6), 2 a rigid slave of node 1 one unit along x (all tied),
  // 3 a slave of record 1 tied in dof 1 only; two vectors of length 7.
  const Ints idof = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6, -1, 7, 0, 0, 0, 0};
  const Ints msnd = {0, 1, -1};
  const Reals coord = {0, 0, 0, 1, 0, 0, 5, 5, 5};
  Reals mp(36, 0.0);
  mp[0] = 2.0; // a(1, 1)
  for (int i = 1; i < 6; ++i) mp[7 * i] = 1.0;
  const Reals veq = {0, 0, 0, 0, 0, 0.1, 9, 1, 2, 3, 0, 0, 0, 4};
  Reals out(36, -1.0);
  slvdisp0(Span<double>(out), veq, coord, msnd, idof, 3, 7, 2, mp, 1);
  // Vector 1: node 2 = rigoff(x1, x2) (u, theta) = u + theta x (1, 0, 0) = (0, 0.1, 0).
  const Reals v1 = {0, 0, 0, 0, 0, 0.1, 0, 0.1, 0, 0, 0, 0.1, 0, 9, 0, 0, 0, 0};
  for (int k = 0; k < 18; ++k) EXPECT_NEAR(out[k], v1[k], 1e-15) << k;
  // Vector 2: node 3 dof 1 = 2 x its gathered value 1.
  EXPECT_EQ(out[18 + 12], 2.0);
  EXPECT_EQ(out[18 + 13], 4.0);
}

TEST(UncalledGather, SumdofAddsTheMappedValuesWithinTheBound) {
  const Reals g = {1, 2, 3, 4, 5};
  const Ints map = {5, 4, 3, 2, 1};
  const Ints items = {1, 2, 0, 6, 5, -1, 2, 2, 2, 2, 2, 2};
  Reals s(6, 9.0);
  sumdof(Span<double>(s), g, items, map, 2, 5);
  EXPECT_EQ(s, (Reals{5 + 4, 4 + 4, 4, 4, 1 + 4, 4}));
  sumdof(Span<double>(s), g, items, map, 0, 5);
  EXPECT_EQ(s, Reals(6, 0.0));
}

} // namespace
} // namespace tamos
