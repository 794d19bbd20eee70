#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "beammodel.hpp"
#include "element/element.hpp"

namespace tamos {
namespace {

using test::BeamModel;
using test::LoopScope;
using test::Section;

constexpr double kE = 200.0, kG = 80.0;
const Section kSection{.ax = 2.0, .iy = 0.7, .iz = 0.4, .ajg = 0.9, .aky = 0.8, .akz = 0.6};

using V3 = std::array<double, 3>;
V3 cross(const V3 &a, const V3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3 &a, const V3 &b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A cantilever of n elastic beams from `origin` along the unit vector ex, node 1 clamped; the
// orientation vector v fixes the local z axis.
struct Cantilever {
  BeamModel b;
  std::int32_t tip = 0;
  Cantilever(std::int32_t n, double len, const V3 &origin, const V3 &ex, const V3 &v) {
    const std::int32_t mat = b.material(kE, kG);
    const std::int32_t prop = b.property(10, mat, kSection, v);
    for (std::int32_t k = 0; k <= n; ++k) {
      const double s = len * k / n;
      b.node(origin[0] + s * ex[0], origin[1] + s * ex[1], origin[2] + s * ex[2]);
    }
    for (std::int32_t k = 1; k <= n; ++k) b.element(k, k + 1, prop);
    b.support(1, 111111);
    tip = n + 1;
  }
};

// Factorizes the assembled stiffness and solves for the load vector by equation.
std::vector<double> solve(BeamModel &b, std::vector<double> load) {
  std::int32_t ierr = 0;
  skydcmp(b.an.stiff, b.an.maxa, b.neqns, 0, ierr);
  EXPECT_EQ(ierr, 0);
  redbak(b.an.stiff, Span<double>(load), b.an.maxa, b.neqns);
  return load;
}

// The node increments of a solution: free equations take the solved values, the rest 0.
void setIncrements(BeamModel &b, const std::vector<double> &u) {
  for (std::int32_t n = 1; n <= b.numnp(); ++n)
    for (std::int32_t d = 1; d <= 6; ++d) {
      const std::int32_t q = std::abs(b.eq(n, d));
      b.ddisp[6 * (n - 1) + d - 1] = q >= 1 && q <= b.neqns ? u[q - 1] : 0.0;
    }
}

V3 nodeVector(const BeamModel &b, const std::vector<double> &byEq, std::int32_t n, int first) {
  V3 r{};
  for (int c = 0; c < 3; ++c) r[c] = byEq[std::abs(b.eq(n, first + c)) - 1];
  return r;
}

// Tip load P along the local y or z axis of a cantilever of n one-point shear-flexible beams:
// the section moments are the midpoint values of the linear moment diagram, so the nodal
// rotations are exact, theta = P L^2 / (2 E I); the deflection is the trapezoidal sum of the
// rotations, PL^3/(3EI) - (h^2/12) P L / (E I) = PL^3/(3EI) (1 - 1/(4 n^2)), plus the shear
// deflection P L / (G A k).
TEST(Loops, CantileverTipDeflectionAndReactions) {
  struct Case {
    std::int32_t n;
    V3 origin, ex, ey, ez;
    bool alongZ; // load along local z (bending about y), else along local y
  };
  const V3 gx{1, 0, 0}, gy{0, 1, 0}, gz{0, 0, 1};
  const V3 sx{1.0 / 3, 2.0 / 3, 2.0 / 3}, sy{2.0 / 3, 1.0 / 3, -2.0 / 3},
      sz{-2.0 / 3, 2.0 / 3, -1.0 / 3};
  const Case cases[] = {
      {1, {0, 0, 0}, gx, gy, gz, false}, {2, {0, 0, 0}, gx, gy, gz, false},
      {4, {0, 0, 0}, gx, gy, gz, false}, {4, {0, 0, 0}, gx, gy, gz, true},
      {3, {1, -1, 2}, sx, sy, sz, true}, {5, {1, -1, 2}, sx, sy, sz, false},
  };
  const double len = 3.0, p = 1.5;
  for (const Case &c : cases) {
    LoopScope scope;
    Cantilever cl(c.n, len, c.origin, c.ex, c.ez);
    BeamModel &b = cl.b;
    b.finish();
    ASSERT_EQ(b.neqns, 6 * c.n);
    scope.fault =
        sstiff(b.m, b.an, scope.take, b.neqns, Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
    EXPECT_EQ(scope.fault, 0);

    const V3 q = c.alongZ ? c.ez : c.ey;
    const double ei = kE * (c.alongZ ? kSection.iy : kSection.iz);
    const double ga = kG * kSection.ax * (c.alongZ ? kSection.akz : kSection.aky);
    std::vector<double> load(b.neqns, 0.0);
    for (int d = 0; d < 3; ++d) load[b.eq(cl.tip, d + 1) - 1] = p * q[d];
    const std::vector<double> u = solve(b, load);

    const double nn = c.n;
    const double defl = p * len * len * len / (3 * ei) * (1 - 1 / (4 * nn * nn)) + p * len / ga;
    const V3 ut = nodeVector(b, u, cl.tip, 1), tt = nodeVector(b, u, cl.tip, 4);
    EXPECT_NEAR(dot(ut, q), defl, 1e-12) << c.n;
    EXPECT_NEAR(dot(ut, c.ex), 0.0, 1e-12);
    // Tip rotation about the bending axis: local z for a load along y, -local y for one along z.
    const double rot = p * len * len / (2 * ei);
    EXPECT_NEAR(c.alongZ ? -dot(tt, c.ey) : dot(tt, c.ez), rot, 1e-12) << c.n;

    // Internal forces of the solution: the load at the free equations, the reactions
    // (-P q and -(L ex) x (P q)) at the restrained ones.
    setIncrements(b, u);
    std::int32_t ierr = 7;
    sforce(b.m, b.an, scope.take, b.neqns,
           Pass{.kanal = 0, .commit = false, .mode = MaterialMode::elastic, .trace = scope.tr},
           ierr);
    ASSERT_EQ(ierr, 0);
    for (std::int32_t k = 1; k <= b.neqns; ++k) EXPECT_NEAR(b.fint[k - 1], load[k - 1], 1e-11);
    const V3 pq{p * q[0], p * q[1], p * q[2]};
    const V3 arm{len * c.ex[0], len * c.ex[1], len * c.ex[2]};
    const V3 mom = cross(arm, pq);
    const V3 rf = nodeVector(b, b.fint, 1, 1), rm = nodeVector(b, b.fint, 1, 4);
    for (int d = 0; d < 3; ++d) {
      EXPECT_NEAR(rf[d], -pq[d], 1e-11);
      EXPECT_NEAR(rm[d], -mom[d], 1e-11);
    }
  }
}

// A rigid arm of length a at the tip: the cantilever ends at a slave node S whose master M
// stands a further a along the axis; the tip load P (along y) acts on M. The beam carries P and
// the moment a P at S: deflection of S = PL^3/(3EI)(1 - 1/(4n^2)) + PL/(GA k) + aP L^2/(2EI),
// rotation of S = PL^2/(2EI) + aP L/(EI); M moves by the deflection of S plus a times its
// rotation. The internal forces of that motion give back P at M's equations.
TEST(Loops, CantileverWithARigidArmAtTheTip) {
  LoopScope scope;
  const std::int32_t n = 3;
  const double len = 3.0, a = 0.8, p = 1.5;
  Cantilever cl(n, len, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  BeamModel &b = cl.b;
  const std::int32_t s = cl.tip;
  const std::int32_t mnode = b.node(len + a, 0, 0);
  const std::int32_t rigi = b.property(99, mnode, Section{});
  b.element(mnode, s, rigi);
  b.rigidSlave(s, mnode);
  b.finish();
  ASSERT_EQ(b.neqns, 6 * n); // S has no equations of its own; M has six
  for (int d = 1; d <= 6; ++d) EXPECT_EQ(b.eq(s, d), -b.eq(mnode, d));

  scope.fault =
      sstiff(b.m, b.an, scope.take, b.neqns, Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  std::vector<double> load(b.neqns, 0.0);
  load[b.eq(mnode, 2) - 1] = p;
  const std::vector<double> u = solve(b, load);

  const double ei = kE * kSection.iz, ga = kG * kSection.ax * kSection.aky;
  const double ds = p * len * len * len / (3 * ei) * (1 - 1.0 / (4 * n * n)) + p * len / ga +
                    a * p * len * len / (2 * ei);
  const double ts = p * len * len / (2 * ei) + a * p * len / ei;
  EXPECT_NEAR(u[b.eq(mnode, 2) - 1], ds + a * ts, 1e-12);
  EXPECT_NEAR(u[b.eq(mnode, 6) - 1], ts, 1e-12);

  // Increments: the chain from the solution, S from M by the rigid motion u_M + theta x (S - M).
  setIncrements(b, u);
  const V3 um = nodeVector(b, u, mnode, 1), th = nodeVector(b, u, mnode, 4);
  const V3 arm = cross(th, {-a, 0, 0});
  for (int d = 0; d < 3; ++d) {
    b.ddisp[6 * (s - 1) + d] = um[d] + arm[d];
    b.ddisp[6 * (s - 1) + 3 + d] = th[d];
  }
  std::int32_t ierr = 0;
  sforce(b.m, b.an, scope.take, b.neqns,
         Pass{.kanal = 0, .commit = false, .mode = MaterialMode::elastic, .trace = scope.tr}, ierr);
  ASSERT_EQ(ierr, 0);
  for (std::int32_t k = 1; k <= b.neqns; ++k) EXPECT_NEAR(b.fint[k - 1], load[k - 1], 1e-11) << k;
}

// A beam from a clamped node to a slave S of master M, which stands one unit off the beam's end
// across it: pulling S along the axis by d gives the end force N = EA d / L at S; M receives N
// and the moment (x_S - x_M) x (N, 0, 0) = (0, 0, N).
TEST(Loops, ForceOnARigidLinkSlaveReachesTheMasterWithItsMoment) {
  LoopScope scope;
  BeamModel b;
  const double len = 2.0, d = 0.01;
  const std::int32_t mat = b.material(kE, kG);
  const std::int32_t prop = b.property(10, mat, kSection);
  const std::int32_t n1 = b.node(0, 0, 0), s = b.node(len, 0, 0), mnode = b.node(len, 1, 0);
  b.element(n1, s, prop);
  b.element(mnode, s, b.property(99, mnode, Section{}));
  b.support(n1, 111111);
  b.rigidSlave(s, mnode);
  b.finish();
  b.ddisp[6 * (s - 1)] = d;
  b.ddisp[6 * (mnode - 1)] = d;
  std::int32_t ierr = 0;
  sforce(b.m, b.an, scope.take, b.neqns,
         Pass{.kanal = 0, .commit = false, .mode = MaterialMode::elastic, .trace = scope.tr}, ierr);
  ASSERT_EQ(ierr, 0);
  const double nf = kE * kSection.ax * d / len;
  const double expected[6] = {nf, 0, 0, 0, 0, nf};
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(b.fint[b.eq(mnode, k) - 1], expected[k - 1], 1e-13);
  // The reaction at the clamped end.
  EXPECT_NEAR(b.fint[b.eq(n1, 1) - 1], -nf, 1e-13);
}

// Elements 1 and 2: elastic beams (2 along y); 3: a beam whose material has E = 0; 4: a rigid
// link; 5: a scal variant (type 22). State arrays are filled with marks to see every write.
struct StateModel {
  BeamModel b;
  StateModel() {
    const std::int32_t mat = b.material(kE, kG), soft = b.material(0.0, kG);
    const std::int32_t prop = b.property(10, mat, kSection);
    const std::int32_t n1 = b.node(0, 0, 0), n2 = b.node(2, 0, 0), n3 = b.node(2, 3, 0),
                       n4 = b.node(5, 3, 0);
    b.element(n1, n2, prop);
    b.element(n2, n3, prop);
    b.element(n3, n4, b.property(10, soft, kSection));
    b.element(n4, n2, b.property(99, n4, Section{}));
    b.element(n1, n3, b.property(22, 0, Section{}));
    b.support(n1, 111111);
    b.finish();
    for (std::size_t k = 0; k < b.elfor.size(); ++k) b.elfor[k] = 7.0 + k;
    for (std::size_t k = 0; k < b.rodst.size(); ++k) b.rodst[k] = 1e-4 * (k % 6 == 0 ? 1 : 0);
    // Node 2 stretches element 1 by 2a and both its ends twist by phi; node 3 follows node 2.
    for (std::int32_t n : {n2, n3}) {
      b.ddisp[6 * (n - 1)] = 2 * a;
      b.ddisp[6 * (n - 1) + 3] = phi;
    }
    b.ddisp[6 * (n1 - 1) + 3] = phi;
  }
  static constexpr double a = 0.002, phi = 0.01;
};

TEST(Loops, PassWithoutCommitLeavesTheStateBitIdentical) {
  LoopScope scope;
  StateModel sm;
  BeamModel &b = sm.b;
  const auto elfor = b.elfor, rodst = b.rodst, dvec1 = b.dvec1, dvec2 = b.dvec2;
  const auto coord = b.coord, ddisp = b.ddisp;
  std::vector<double> first;
  for (int pass = 0; pass < 2; ++pass) {
    std::fill(b.fint.begin(), b.fint.end(), 0.0);
    std::int32_t ierr = 0;
    sforce(b.m, b.an, scope.take, b.neqns,
           Pass{.kanal = 1, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    ASSERT_EQ(ierr, 0);
    if (pass == 0) first = b.fint;
  }
  EXPECT_EQ(b.fint, first);
  EXPECT_EQ(b.rodst, rodst);
  EXPECT_EQ(b.dvec1, dvec1);
  EXPECT_EQ(b.dvec2, dvec2);
  EXPECT_EQ(b.coord, coord);
  EXPECT_EQ(b.ddisp, ddisp);
  // Only the beam whose material has E = 0 gets its end forces reset, in every pass.
  for (std::size_t k = 0; k < elfor.size(); ++k)
    EXPECT_EQ(b.elfor[k], k / 12 == 2 ? 0.0 : elfor[k]) << k;
  // The stiffness pass writes no state either, with the initial-stress terms on.
  scope.fault =
      sstiff(b.m, b.an, scope.take, b.neqns, Pass{.iteration = 2, .kanal = 2, .trace = scope.tr});
  EXPECT_EQ(b.rodst, rodst);
  EXPECT_EQ(b.dvec1, dvec1);
  EXPECT_EQ(b.dvec2, dvec2);
}

TEST(Loops, CommitPassWritesStrainsEndForcesAndOrientationVectors) {
  LoopScope scope;
  StateModel sm;
  BeamModel &b = sm.b;
  const auto before = b.elfor;
  std::int32_t ierr = 0;
  sforce(b.m, b.an, scope.take, b.neqns,
         Pass{.kanal = 1, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  ASSERT_EQ(ierr, 0);
  // Element 1 (along x, L = 2): node 2 lengthens its chord by 2a and both ends twist alike, a
  // turn of the element as a whole, which strains it not. Axial strain 2a / L on top of the
  // committed 1e-4.
  const double e1 = 2 * StateModel::a / 2 + 1e-4;
  EXPECT_NEAR(b.rodst[0], e1, 1e-15);
  for (int k = 1; k < 6; ++k) EXPECT_NEAR(b.rodst[k], 0.0, 1e-15) << k;
  const double n = kE * kSection.ax * e1;
  const double f1[12] = {-n, 0, 0, 0, 0, 0, n, 0, 0, 0, 0, 0};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(b.elfor[k], f1[k], 1e-12) << k;
  // Its stored vectors turn with its ends by phi about x: y = (0, cos, sin), z = (0, -sin, cos).
  const double c = std::cos(StateModel::phi), s = std::sin(StateModel::phi);
  for (int k = 0; k < 6; k += 3) {
    EXPECT_NEAR(b.dvec1[k + 1], c, 1e-14);
    EXPECT_NEAR(b.dvec1[k + 2], s, 1e-14);
    EXPECT_NEAR(b.dvec2[k + 1], -s, 1e-14);
    EXPECT_NEAR(b.dvec2[k + 2], c, 1e-14);
  }
  // Element 3 (E = 0) has zero end forces; the rigid link and the scal variant keep theirs.
  for (int k = 24; k < 36; ++k) EXPECT_EQ(b.elfor[k], 0.0);
  for (int k = 36; k < 60; ++k) EXPECT_EQ(b.elfor[k], before[k]);
  // Without a geometry flag the vectors stay.
  StateModel sm0;
  const auto d1 = sm0.b.dvec1;
  sforce(sm0.b.m, sm0.b.an, scope.take, sm0.b.neqns,
         Pass{.kanal = 0, .commit = true, .mode = MaterialMode::elastic, .trace = scope.tr}, ierr);
  EXPECT_EQ(sm0.b.dvec1, d1);
  EXPECT_NEAR(sm0.b.rodst[0], StateModel::a + 1e-4, 1e-15);
}

TEST(Loops, RigidLinksScalVariantsAndZeroModulusAddNoStiffness) {
  LoopScope scope;
  StateModel sm;
  scope.fault = sstiff(sm.b.m, sm.b.an, scope.take, sm.b.neqns,
                       Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  // The same model with elements 1 and 2 only.
  BeamModel b;
  const std::int32_t mat = b.material(kE, kG);
  const std::int32_t prop = b.property(10, mat, kSection);
  b.node(0, 0, 0), b.node(2, 0, 0), b.node(2, 3, 0), b.node(5, 3, 0);
  b.element(1, 2, prop);
  b.element(2, 3, prop);
  b.support(1, 111111);
  b.finish();
  scope.fault =
      sstiff(b.m, b.an, scope.take, b.neqns, Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  ASSERT_EQ(b.neqns, sm.b.neqns);
  for (std::int32_t i = 1; i <= b.neqns; ++i)
    for (std::int32_t j = 1; j <= i; ++j) EXPECT_EQ(sm.b.k(j, i), b.k(j, i)) << j << "," << i;
  EXPECT_EQ(scope.fault, 0);
}

// (The shell loops have tests of their own, tests/shell.)

// Nodes that fall together during a nonlinear analysis: the stiffness pass leaves the element
// out and keeps -4, the force pass ends with it at once.
TEST(Loops, ElementDegeneratedDuringTheAnalysisEndsItWithCodeMinusFour) {
  LoopScope scope;
  BeamModel b;
  const std::int32_t mat = b.material(kE, kG);
  const std::int32_t prop = b.property(10, mat, kSection);
  b.node(0, 0, 0), b.node(2, 0, 0), b.node(4, 0, 0);
  b.element(1, 2, prop);
  b.element(2, 3, prop);
  b.element(1, 3, prop);
  b.support(1, 111111);
  b.finish();
  // The increments have moved node 3 onto node 2.
  b.coord[6] = 2.0;
  scope.fault =
      sstiff(b.m, b.an, scope.take, b.neqns, Pass{.iteration = 1, .kanal = 1, .trace = scope.tr});
  EXPECT_EQ(scope.fault, code(TermCode::degenerateElement));
  for (double v : b.stiff) EXPECT_TRUE(std::isfinite(v));
  // Elements 1 (node 2) and 3 (node 3) only: EA / L each, L the initial length (2 and 4) that
  // their co-rotational frames measure their stretch against.
  EXPECT_NEAR(b.k(b.eq(2, 1), b.eq(2, 1)), kE * kSection.ax / 2, 1e-12);
  EXPECT_NEAR(b.k(b.eq(3, 1), b.eq(3, 1)), kE * kSection.ax / 4, 1e-12);
  EXPECT_EQ(b.k(b.eq(2, 1), b.eq(3, 1)), 0.0);
  std::int32_t ierr = 0;
  sforce(b.m, b.an, scope.take, b.neqns,
         Pass{.kanal = 1, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  EXPECT_EQ(ierr, code(TermCode::degenerateElement));
  // Nothing is parked between passes: every force pass finds the fault on its own.
  ierr = 0;
  sforce(b.m, b.an, scope.take, b.neqns,
         Pass{.kanal = 1, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  EXPECT_EQ(ierr, code(TermCode::degenerateElement));
  const std::string text = scope.text();
  EXPECT_NE(text.find("element id=    1002: zero length; error code=  -4"), std::string::npos);
}

TEST(Loops, TraceAndDiagonalListing) {
  LoopScope scope(1);
  BeamModel b;
  const std::int32_t mat = b.material(kE, kG);
  b.node(0, 0, 0), b.node(2.5, 0, 0);
  b.element(1, 2, b.property(10, mat, kSection));
  b.element(1, 2, b.property(99, 1, Section{}));
  b.support(1, 111111);
  b.finish();
  scope.fault =
      sstiff(b.m, b.an, scope.take, b.neqns, Pass{.iteration = 3, .kanal = 0, .trace = scope.tr});
  // Diagonal of node 2: EA/L, G A AKY/L, G A AKZ/L, GJ/L, G A AKZ L/4 + E IY/L,
  // G A AKY L/4 + E IZ/L.
  EXPECT_EQ(scope.text(), "  ** into sstiff **\n"
                          "  ** into sstifbm **\n"
                          " **stiffness matrix(diagonal terms)* iter=           3\n"
                          "maxai\n"
                          "         1     2     4     7    11    16\n"
                          "     1=> 1.60000E+02     2=> 5.12000E+01     3=> 3.84000E+01"
                          "     4=> 2.88000E+01\n"
                          "     5=> 1.16000E+02     6=> 1.12000E+02\n");
  listing().clearCaptured();
  std::int32_t ierr = 0;
  sforce(b.m, b.an, scope.take, b.neqns,
         Pass{.kanal = 0, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  // The rigid link prints its id but no forces.
  EXPECT_EQ(scope.text(),
            "  ** into sforce **\n"
            "  ** into sintfor **\n"
            "  elem_id=        1001\n"
            " ** current force(local)** elid=        1001\n"
            " 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00\n"
            "    0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00 0.00000E+00\n"
            "  elem_id=        1002\n");
}

// Print levels 2 and 3 add the element matrices and the beam's working values, in this order.
TEST(Loops, PrintLevelThreeListsTheElementMatrices) {
  LoopScope scope(3);
  BeamModel b;
  const std::int32_t mat = b.material(kE, kG);
  b.node(0, 0, 0), b.node(2.5, 0, 0);
  b.element(1, 2, b.property(10, mat, kSection));
  b.support(1, 111111);
  b.finish();
  scope.fault =
      sstiff(b.m, b.an, scope.take, b.neqns, Pass{.iteration = 1, .kanal = 2, .trace = scope.tr});
  std::int32_t ierr = 0;
  sforce(b.m, b.an, scope.take, b.neqns,
         Pass{.kanal = 2, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  const std::string text = scope.text();
  std::size_t at = 0;
  for (const char *line :
       {" ** eldisp ** ielem=***\n101=>", "  ** local element stiffness (K0)**",
        "  ** elid=        1001", "  ** global element stiffness (Kd+Ks)**", "  ielem=           1",
        "    1 1.60000E+02 ", "\n     -1.60000E+02",
        " **stiffness including a rigid  effect** elid=        1001", " col= 1\n  1=>",
        " col=12\n 78=>",
        "dof=>       7       8       9      10      11      12       1       2"
        "       3       4       5       6\n",
        "**stiffness matrix(diagonal terms)* iter=", "  ** into sforce **", "   ***D matrix ***",
        " ** local ddisp **", "  ** B0 matrix ***  alp=", "  Tm-matrix", "  ** strain(1-6) **",
        " ** current force(local)** elid="}) {
    const std::size_t next = text.find(line, at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << text;
    at = next;
  }
}

} // namespace
} // namespace tamos
