#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <random>
#include <vector>

#include "analysis/analysis.hpp"
#include "dense.hpp"
#include "element/element.hpp"

namespace tamos {
namespace {

using test::Dense;

std::vector<double> pack(const Dense &k) {
  std::vector<double> p;
  for (int i = 1; i <= k.rows; ++i)
    for (int j = i; j <= k.rows; ++j) p.push_back(k(i, j));
  return p;
}

double packedAt(const std::vector<double> &p, int i, int j, int n) {
  return i <= j ? p[packedPos(i, j, n) - 1] : p[packedPos(j, i, n) - 1];
}

// A full skyline of neqns equations: column a holds rows 1..a.
struct Skyline {
  int neqns;
  std::vector<std::int32_t> maxa;
  std::vector<double> stiff;
  explicit Skyline(int n) : neqns(n), maxa(n + 1) {
    maxa[0] = 1;
    for (int i = 1; i <= n; ++i) maxa[i] = maxa[i - 1] + i;
    stiff.assign(maxa[n] - 1, 0.0);
  }
  void add(const std::vector<double> &k, const std::vector<std::int32_t> &eq) {
    skyadd(Span<double>(stiff), Span<const std::int32_t>(maxa), neqns, Span<const double>(k),
           Span<const std::int32_t>(eq), static_cast<std::int32_t>(eq.size()));
  }
  double at(int b, int a) const { // row b <= column a
    return stiff[maxa[a - 1] + a - b - 1];
  }
};

// Sum of K over the element pairs whose absolute equation numbers are free: P^T K P with the
// 0/1 incidence matrix P of the element's degrees of freedom on the free equations.
Dense assembled(const Dense &k, const std::vector<std::int32_t> &eq, int neqns) {
  Dense p(k.rows, neqns);
  for (int i = 1; i <= k.rows; ++i) {
    const int a = std::abs(eq[i - 1]);
    if (a <= neqns) p(i, a) = 1.0;
  }
  return test::transpose(p) * k * p;
}

void expectSkylineEquals(const Skyline &s, const Dense &g, double tol) {
  for (int a = 1; a <= s.neqns; ++a)
    for (int b = 1; b <= a; ++b) EXPECT_NEAR(s.at(b, a), g(b, a), tol) << b << "," << a;
}

// The element's slave displacements from the master's: u_s = u_m + theta_m x d.
Dense leverArm(const double d[3]) {
  Dense s = Dense::identity(6);
  for (int c = 0; c < 3; ++c) {
    const double e[3] = {c == 0 ? 1.0 : 0.0, c == 1 ? 1.0 : 0.0, c == 2 ? 1.0 : 0.0};
    const double x[3] = {e[1] * d[2] - e[2] * d[1], e[2] * d[0] - e[0] * d[2],
                         e[0] * d[1] - e[1] * d[0]};
    for (int i = 0; i < 3; ++i) s(1 + i, 4 + c) = x[i];
  }
  return s;
}

struct Condensed {
  std::vector<double> kout = std::vector<double>(300, -9.0);
  std::vector<std::int32_t> eqout = std::vector<std::int32_t>(24, -99);
  std::int32_t n = 0;
};

Condensed condense(std::vector<double> &kin, const std::vector<std::int32_t> &eq, std::int32_t code,
                   const std::vector<std::int32_t> &nodes, const std::vector<std::int32_t> &msnd,
                   const std::vector<double> &pos, const std::vector<double> &mpctb,
                   std::int32_t nummpc) {
  Condensed c;
  rigcon(Span<double>(c.kout), Span<std::int32_t>(c.eqout), c.n, code, Span<const std::int32_t>(eq),
         Span<double>(kin), Span<const std::int32_t>(nodes), Span<const std::int32_t>(msnd),
         Span<const double>(pos), static_cast<std::int32_t>(eq.size()), Span<const double>(mpctb),
         nummpc, MpcMasters{});
  return c;
}

TEST(Rigoff, MapsMasterMotionToTheSlaveThroughTheLeverArm) {
  const double p[6] = {1.0, 2.0, 3.0, 2.5, 1.0, 3.25}; // master, then slave
  Mat<6, 6> t;
  rigoff(t, Span<const double>(p));
  const double d[3] = {1.5, -1.0, 0.25};
  const Dense s = leverArm(d);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(t(i, j), s(i, j)) << i << "," << j;
}

TEST(Rigcon, ElementWithoutSlavesIsCopiedAndAddsEveryPairOnce) {
  std::mt19937 g(1);
  const Dense k = test::randomSymmetric(12, g);
  std::vector<double> kin = pack(k);
  std::vector<std::int32_t> eq(12);
  for (int i = 0; i < 12; ++i) eq[i] = 12 - i; // reversed, so that pairs come in both orders
  const std::vector<std::int32_t> msnd = {0, 0};
  const Condensed c = condense(kin, eq, 0, {1, 2}, msnd, std::vector<double>(6, 0.0), {}, 0);
  ASSERT_EQ(c.n, 12);
  for (int i = 0; i < 78; ++i) EXPECT_EQ(c.kout[i], kin[i]);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c.eqout[i], eq[i]);
  Skyline s(12);
  s.add(c.kout, std::vector<std::int32_t>(c.eqout.begin(), c.eqout.begin() + 12));
  int touched = 0;
  for (double x : s.stiff) touched += x != 0.0;
  EXPECT_EQ(touched, 78);
  expectSkylineEquals(s, assembled(k, eq, 12), 0.0);
}

TEST(Rigcon, AxialSpringOnARigidLinkSlaveFeelsTheMastersRotationThroughTheArm) {
  // Spring of stiffness 3 along X between node 1 and node 2; node 2 hangs on node 3 at
  // d = (0, 1, 0), so u_x(2) = u_x(3) - theta_z(3) and the spring stretches by
  // u_x(3) - theta_z(3) - u_x(1).
  Dense k(12, 12);
  k(1, 1) = k(7, 7) = 3.0;
  k(1, 7) = k(7, 1) = -3.0;
  std::vector<double> kin = pack(k);
  const std::vector<double> pos = {0, 0, 0, 4, 1, 0, 4, 0, 0};
  const std::vector<std::int32_t> msnd = {0, 3, 0};
  // Node 1 has equations 1..6, the master node 3 equations 7..12; the slave is tied to them.
  const std::vector<std::int32_t> eq = {1, 2, 3, 4, 5, 6, -7, -8, -9, -10, -11, -12};
  const Condensed c = condense(kin, eq, 0, {1, 2}, msnd, pos, {}, 0);
  ASSERT_EQ(c.n, 12);
  Skyline s(12);
  s.add(c.kout, std::vector<std::int32_t>(c.eqout.begin(), c.eqout.begin() + 12));
  Dense expected(12, 12);
  const int ux1 = 1, uxm = 7, rzm = 12;
  const int idx[3] = {ux1, uxm, rzm};
  const double coef[3] = {-1.0, 1.0, -1.0}; // stretch = -ux1 + uxm - rzm
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) expected(idx[i], idx[j]) = 3.0 * coef[i] * coef[j];
  expectSkylineEquals(s, expected, 1e-15);
}

struct SlaveCase {
  const char *name;
  std::int32_t msnd1, msnd2; // master words of the element's nodes 1 and 2
};

class RigconSlaves : public ::testing::TestWithParam<SlaveCase> {};

// The condensed element equals B^T K B, B mapping master motion to the element's nodes; a
// constraint word beyond the constraint records leaves its node alone.
TEST_P(RigconSlaves, CondensedMatrixIsTheCongruenceWithTheSlaveToMasterMap) {
  const SlaveCase &sc = GetParam();
  std::mt19937 g(7);
  const Dense k = test::randomSymmetric(12, g);
  const Dense m = test::randomDense(6, 6, g); // constraint record 1
  const std::vector<double> mpctb(m.v.begin(), m.v.end());
  // Element nodes 1 and 2; node 3 at (1, -2, 0.5) may be a master.
  const std::vector<double> pos = {2.0, 0.5, -1.0, 3.0, 1.0, 1.0, 1.0, -2.0, 0.5};
  const std::vector<std::int32_t> msnd = {sc.msnd1, sc.msnd2, 0};
  auto nodeMap = [&](std::int32_t w, int node) {
    if (w >= 1) {
      const double d[3] = {pos[3 * node - 3] - pos[3 * w - 3], pos[3 * node - 2] - pos[3 * w - 2],
                           pos[3 * node - 1] - pos[3 * w - 1]};
      return leverArm(d);
    }
    if (w == -1) return m;
    return Dense::identity(6);
  };
  Dense b(12, 12);
  const Dense b1 = nodeMap(sc.msnd1, 1), b2 = nodeMap(sc.msnd2, 2);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) b(i, j) = b1(i, j), b(6 + i, 6 + j) = b2(i, j);
  const Dense expected = test::transpose(b) * k * b;
  std::vector<double> kin = pack(k);
  std::vector<std::int32_t> eq(12);
  for (int i = 0; i < 12; ++i) eq[i] = -(i + 1);
  const Condensed c = condense(kin, eq, 0, {1, 2}, msnd, pos, mpctb, 1);
  ASSERT_EQ(c.n, 12);
  for (int i = 1; i <= 12; ++i)
    for (int j = i; j <= 12; ++j) {
      EXPECT_NEAR(packedAt(c.kout, i, j, 12), expected(i, j), 1e-13) << i << "," << j;
      EXPECT_EQ(packedAt(kin, i, j, 12), packedAt(c.kout, i, j, 12)); // transformed in place
    }
  for (int i = 0; i < 12; ++i) EXPECT_EQ(c.eqout[i], eq[i]); // numbers are copied, not changed
}

INSTANTIATE_TEST_SUITE_P(Cases, RigconSlaves,
                         ::testing::Values(SlaveCase{"rigidAtNode2", 0, 3},
                                           SlaveCase{"rigidAtNode1", 3, 0},
                                           SlaveCase{"rigidAndConstraint", 3, -1},
                                           SlaveCase{"constraintAndEquality", -1, -2}),
                         [](const auto &info) { return info.param.name; });

TEST(Rigcon, ConstraintSlaveWithFreeNumbersGetsAnAppendedBlock) {
  std::mt19937 g(13);
  const Dense k = test::randomSymmetric(12, g);
  const Dense m = test::randomDense(6, 6, g);
  const std::vector<double> mpctb(m.v.begin(), m.v.end());
  // Node 1 is the slave of constraint record 1 in its first two degrees of freedom only.
  const std::vector<std::int32_t> eq = {-7, -8, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12};
  std::vector<double> kin = pack(k);
  const Condensed c = condense(kin, eq, 11, {1, 2}, {-1, 0}, std::vector<double>(6, 0.0), mpctb, 1);
  ASSERT_EQ(c.n, 18);
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(c.eqout[i - 1], eq[i - 1]);
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(c.eqout[12 + d - 1], eq[d - 1]);
  // Rows and columns 1..12: the congruence with the constraint matrix at node 1.
  Dense b = Dense::identity(12);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) b(i, j) = m(i, j);
  const Dense turned = test::transpose(b) * k * b;
  for (int i = 1; i <= 12; ++i)
    for (int j = i; j <= 12; ++j)
      EXPECT_NEAR(packedAt(c.kout, i, j, 18), turned(i, j), 1e-13) << i << "," << j;
  // The appended columns hold node 1's untransformed terms in the columns of its free numbers;
  // the appended block the rest of the node's congruence with W + P, P the 0/1 diagonal of its
  // free numbers: (W + P)^T K11 (W + P) - W^T K11 W.
  Dense p(6, 6), k11(6, 6);
  for (int d = 1; d <= 6; ++d) p(d, d) = eq[d - 1] > 0 ? 1.0 : 0.0;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) k11(i, j) = k(i, j);
  Dense wp = m;
  for (int d = 1; d <= 6; ++d) wp(d, d) += p(d, d);
  const Dense whole = test::transpose(wp) * k11 * wp, main = test::transpose(m) * k11 * m;
  for (int d = 1; d <= 6; ++d) {
    const bool free = eq[d - 1] > 0;
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(packedAt(c.kout, i, 12 + d, 18), 0.0) << i << "," << d;
    for (int i = 7; i <= 12; ++i)
      EXPECT_EQ(packedAt(c.kout, i, 12 + d, 18), free ? k(d, i) : 0.0) << i << "," << d;
    for (int r = 1; r <= d; ++r)
      EXPECT_NEAR(packedAt(c.kout, 12 + r, 12 + d, 18), whole(r, d) - main(r, d), 1e-13)
          << r << "," << d;
  }
  // Added up at the equation numbers, the element is the congruence with diag(W + P, I).
  Dense t = Dense::identity(12);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) t(i, j) = wp(i, j);
  Skyline s(12);
  s.add(std::vector<double>(c.kout.begin(), c.kout.begin() + 171),
        std::vector<std::int32_t>(c.eqout.begin(), c.eqout.begin() + 18));
  expectSkylineEquals(s, assembled(test::transpose(t) * k * t, eq, 12), 1e-12);
}

// Both ends hang on masters and at least one is a constraint slave with free numbers: the
// element, added up at its equation numbers, must be B^T K B, B the map from the equations to the
// element's twelve dofs: a constraint slave moves as W u_m + P u_s (W its record's rows, whose
// columns are the master's dofs whatever the slave ties, P the 0/1 diagonal of its own numbers),
// a rigid-link slave by the lever arm, an independent node as its own numbers -- the motion under
// which gathdof turns its forces. The records' rows use every column, the ones the slave keeps
// too (a lever: slave uz = master uz - a master ry), so that those columns reach the master's
// numbers and not the slave's own. The appended columns of one end carry the other end's
// transformation, and two appended blocks couple.
struct TwoSlaveCase {
  const char *name;
  std::int32_t msnd1, msnd2, code;
  std::vector<std::int32_t> eq;
};

void PrintTo(const TwoSlaveCase &c, std::ostream *os) {
  *os << c.name;
}

class RigconTwoSlaves : public ::testing::TestWithParam<TwoSlaveCase> {};

TEST_P(RigconTwoSlaves, AddedUpTheElementIsTheCongruenceWithBothEndsMaps) {
  const TwoSlaveCase &sc = GetParam();
  std::mt19937 g(29);
  const Dense k = test::randomSymmetric(12, g);
  // Constraint records 1 and 2, both of master node 3 (equations 13..18): coefficients in the
  // rows of the tied dofs only, as the set-up stores them; record 1 ties dofs 1 and 2, record 2
  // ties dofs 2, 3 and 6.
  Dense w1(6, 6), w2(6, 6);
  const Dense r = test::randomDense(6, 6, g);
  for (int j = 1; j <= 6; ++j) {
    for (int i : {1, 2}) w1(i, j) = r(i, j);
    for (int i : {2, 3, 6}) w2(i, j) = r(i, j) + 0.5;
  }
  std::vector<double> mpctb(w1.v.begin(), w1.v.end());
  mpctb.insert(mpctb.end(), w2.v.begin(), w2.v.end());
  const std::vector<std::int32_t> mpcnd = {3, 1, 12, 3, 2, 236};
  std::vector<std::int32_t> idof(18, 0);
  for (int d = 1; d <= 6; ++d) idof[12 + d - 1] = 12 + d;
  const MpcMasters masters{Span<const std::int32_t>(mpcnd), Span<const std::int32_t>(idof)};
  // Element nodes 1 and 2; node 3 the masters' node.
  const std::vector<double> pos = {2.0, 0.5, -1.0, 3.0, 1.0, 1.0, 1.0, -2.0, 0.5};
  const std::vector<std::int32_t> msnd = {sc.msnd1, sc.msnd2, 0};
  const int neqns = 18;
  Dense b(12, neqns);
  auto nodeMap = [&](std::int32_t w, int node) {
    const int first = 6 * (node - 1);
    Dense c(6, 6); // on the master's six numbers 13..18
    bool mapped = true;
    if (w >= 1) {
      const double d[3] = {pos[3 * node - 3] - pos[3 * w - 3], pos[3 * node - 2] - pos[3 * w - 2],
                           pos[3 * node - 1] - pos[3 * w - 1]};
      c = leverArm(d);
    } else if (w == -1 || w == -2) {
      c = w == -1 ? w1 : w2;
    } else {
      mapped = false; // independent, or a node equality slave: its own numbers
    }
    for (int i = 1; i <= 6; ++i) {
      const std::int32_t own = sc.eq[first + i - 1];
      if (mapped)
        for (int j = 1; j <= 6; ++j) b(first + i, 12 + j) += c(i, j);
      if ((!mapped || (w < 0 && own > 0)) && std::abs(own) <= neqns)
        b(first + i, std::abs(own)) += 1.0;
    }
  };
  nodeMap(sc.msnd1, 1);
  nodeMap(sc.msnd2, 2);
  const Dense expected = test::transpose(b) * k * b;

  std::vector<double> kin = pack(k);
  const std::vector<std::int32_t> nodes = {1, 2};
  Condensed cd;
  rigcon(Span<double>(cd.kout), Span<std::int32_t>(cd.eqout), cd.n, sc.code,
         Span<const std::int32_t>(sc.eq), Span<double>(kin), Span<const std::int32_t>(nodes),
         Span<const std::int32_t>(msnd), Span<const double>(pos), 12, Span<const double>(mpctb), 2,
         masters);
  Skyline s(neqns);
  s.add(std::vector<double>(cd.kout.begin(), cd.kout.begin() + cd.n * (cd.n + 1) / 2),
        std::vector<std::int32_t>(cd.eqout.begin(), cd.eqout.begin() + cd.n));
  expectSkylineEquals(s, expected, 1e-12);

  // gathdof adds B^T f at the same numbers: the stiffness is the derivative of those forces.
  const Dense f = test::randomDense(12, 1, g);
  const Dense btf = test::transpose(b) * f;
  std::vector<double> byEq(neqns, 0.0), vals(24);
  std::vector<std::int32_t> eqs(24);
  std::int32_t count = 0;
  gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, sc.code,
          Span<const std::int32_t>(sc.eq), Span<const double>(f.v), Span<const std::int32_t>(nodes),
          Span<const std::int32_t>(msnd), Span<const double>(pos), 2, Span<const double>(mpctb), 2,
          masters);
  for (int i = 0; i < count; ++i)
    if (std::abs(eqs[i]) <= neqns) byEq[std::abs(eqs[i]) - 1] += vals[i];
  for (int a = 0; a < neqns; ++a) EXPECT_NEAR(byEq[a], btf(a + 1, 1), 1e-13) << a + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RigconTwoSlaves,
    ::testing::Values(
        // Node 1 tied by record 1 in dofs 1, 2 (the master's equations 13, 14); node 2 a
        // rigid-link slave of node 3 (equations 13..18).
        TwoSlaveCase{
            "constraintAndRigid", -1, 3, 11, {-13, -14, 1, 2, 3, 4, -13, -14, -15, -16, -17, -18}},
        TwoSlaveCase{
            "rigidAndConstraint", 3, -1, 21, {-13, -14, -15, -16, -17, -18, -13, -14, 1, 2, 3, 4}},
        // Both ends constraint slaves with free numbers: two appended blocks.
        TwoSlaveCase{"twoConstraints", -1, -2, 32, {-13, -14, 1, 2, 3, 4, 5, -14, -15, 6, 7, -18}},
        // Node 2 holds its own dof 5 (number 19, restrained); column 5 of its record still
        // reaches the master's 17.
        TwoSlaveCase{"restrainedOwnNumber", 0, -2, 21, {1, 2, 3, 4, 5, 6, 7, -14, -15, 8, 19, -18}},
        // Only node 2 has free numbers; node 1 is a node equality slave.
        TwoSlaveCase{"equalityAndConstraint",
                     -3,
                     -2,
                     21,
                     {-13, -14, -15, -16, -17, -18, 5, -14, -15, 6, 7, -18}}),
    [](const auto &info) { return info.param.name; });

TEST(Skyadd, RestrainedNumbersAddNothingAndTiedNumbersAddAtTheirMaster) {
  std::mt19937 g(17);
  const Dense k = test::randomSymmetric(12, g);
  // neqns = 8: numbers 13..15 are restrained; node 2's first dof is tied to equation 1.
  const std::vector<std::int32_t> eq = {1, 2, 13, 14, 3, 4, -1, 5, 6, 7, 8, 15};
  Skyline s(8);
  s.add(pack(k), eq);
  expectSkylineEquals(s, assembled(k, eq, 8), 1e-15);
  // Two element dofs on equation 1 add their coupling twice.
  EXPECT_NEAR(s.at(1, 1), k(1, 1) + k(7, 7) + 2 * k(1, 7), 1e-15);

  Skyline r(8);
  r.add(pack(k), std::vector<std::int32_t>{9, 10, 11, 12, 13, 14, -9, -10, 15, 16, 17, 18});
  for (double x : r.stiff) EXPECT_EQ(x, 0.0);
}

} // namespace
} // namespace tamos
