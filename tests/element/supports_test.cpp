// Sliding supports (types 30 to 32) and the rubber bearing (type 4) between two nodes, through
// the stiffness and internal-force loops: where the stiffness lands, the end forces and reactions
// in global axes, and what a pass with and without commit stores.
//
// The element runs from node 1 at the origin to node 2 at (0, 2, 0) with the orientation vector
// (0, 0, 1): its local x axis is global Y, local y is -X and local z is Z. Node 1 is clamped;
// node 2 is free only in the global direction in which the element acts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "beammodel.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos {
namespace {

using test::BeamModel;
using test::LoopScope;
using test::Section;

struct Link {
  BeamModel b;
  std::vector<double> nsst1, nsst2, nsst3, nshis;
  std::vector<std::int32_t> insta;
  std::int32_t free = 0; // the global dof of node 2 that is free
  TakeHistory take;

  // type and local direction d; rp: the property reals from word 1 on; free: the global dof.
  Link(std::int32_t type, std::int32_t d, std::initializer_list<double> rp, std::int32_t freeDof)
      : free(freeDof) {
    b.node(0, 0, 0);
    b.node(0, 2, 0);
    const std::int32_t p = b.property(type, d, Section{});
    int k = 0;
    for (double w : rp) b.rptab[static_cast<size_t>(24 * (p - 1) + k++)] = w;
    b.element(1, 2, p);
    b.support(1, 111111);
    // Digits for dofs 1 to 6, dof 6 rightmost: all restrained but the free one.
    std::int32_t code = 0;
    for (int dof = 1; dof <= 6; ++dof) code = 10 * code + (dof == free ? 0 : 1);
    b.support(2, code);
    b.finish();
    b.lproAll[1] = 1; // spring row 1
    nsst1.assign(1, 0.0);
    nsst2.assign(1, 0.0);
    nsst3.assign(1, 0.0);
    nshis.assign(5, 0.0);
    insta.assign(3, 0);
    b.an.nsst1 = Span<double>(nsst1);
    b.an.nsst2 = Span<double>(nsst2);
    b.an.nsst3 = Span<double>(nsst3);
    b.an.nshis = Span<double>(nshis);
    b.an.insta = Span<std::int32_t>(insta);
    hsupini(b.an.nshis, b.an.insta, b.m.iptab.sub(0, 8), b.m.rptab.sub(0, 24));
  }
  double stiffness() {
    std::fill(b.stiff.begin(), b.stiff.end(), 0.0);
    EXPECT_EQ(sstiff(b.m, b.an, take, b.neqns, Pass{.iteration = 1, .kanal = 0}), 0);
    EXPECT_EQ(b.neqns, 1);
    return b.k(1, 1);
  }
  // Internal forces for the increment u of node 2 in its free direction: (node 2, node 1).
  std::array<double, 2> force(double u, std::int32_t commit) {
    std::fill(b.ddisp.begin(), b.ddisp.end(), 0.0);
    b.ddisp[static_cast<size_t>(6 + free - 1)] = u;
    std::fill(b.fint.begin(), b.fint.end(), 0.0);
    std::int32_t ierr = 0;
    sforce(b.m, b.an, take, b.neqns,
           Pass{.kanal = 0, .commit = commit > 0, .mode = MaterialMode::laws}, ierr);
    EXPECT_EQ(ierr, 0);
    return {b.fint[static_cast<size_t>(std::abs(b.eq(2, free)) - 1)],
            b.fint[static_cast<size_t>(std::abs(b.eq(1, free)) - 1)]};
  }
};

// A fixing of type 31 (k1 = 64, k0 = 32, Fb = 8, Fy = 2) in each local translation: the
// stiffness sits on the free dof of node 2 whatever the sign of the local axis, the force follows
// k1 u and node 1 takes the reaction.
TEST(SupportElement, StiffnessAndForceInEachLocalDirection) {
  struct Case {
    std::int32_t d, global;
  };
  for (const Case c : {Case{1, 2}, Case{2, 1}, Case{3, 3}}) {
    LoopScope scope;
    Link l(31, c.d, {64, 0, 32, 8, 2}, c.global);
    EXPECT_EQ(l.stiffness(), 64.0) << c.d;
    const std::array<double, 2> f = l.force(0.0625, 0);
    EXPECT_EQ(f[0], 4.0) << c.d;
    EXPECT_EQ(f[1], -4.0) << c.d;
    // Past the break force: 8 at 1/8, then the decay down to Fy = 2 at 1/4.
    EXPECT_EQ(l.force(0.25, 0)[0], 2.0) << c.d;
    EXPECT_EQ(scope.text(), "");
  }
}

// A pass without commit stores nothing; the committing pass stores the trial state, the force,
// the accumulated deformation and the end forces; the next stiffness follows the committed
// state.
TEST(SupportElement, CommitPassStoresTheTrialState) {
  LoopScope scope;
  Link l(31, 2, {64, 0, 32, 8, 2}, 1);
  l.force(0.15625, 0);
  EXPECT_EQ(l.insta, (std::vector<std::int32_t>{2, -1, -1}));
  EXPECT_EQ(l.nsst2[0], 0.0);
  EXPECT_EQ(l.nsst3[0], 0.0);
  for (double v : l.b.elfor) EXPECT_EQ(v, 0.0);

  // Local y is -X: the deformation is -5/32, the fixing breaks on its negative side and decays
  // to -6.
  const std::array<double, 2> f = l.force(0.15625, 1);
  EXPECT_EQ(f[0], 6.0);
  EXPECT_EQ(f[1], -6.0);
  EXPECT_EQ(l.insta, (std::vector<std::int32_t>{-3, -1, 0}));
  EXPECT_EQ(l.nsst2[0], -0.15625);
  EXPECT_EQ(l.nsst3[0], -6.0);
  std::vector<double> elfor(12, 0.0);
  elfor[1] = 6;
  elfor[7] = -6;
  EXPECT_EQ(l.b.elfor, elfor);
  // Committed on the decay branch: an increment that unloads it has the stiffness k1.
  l.b.ddisp[6] = -0.03125;
  EXPECT_EQ(l.stiffness(), 64.0);
  l.b.ddisp[6] = 0.03125;
  EXPECT_EQ(l.stiffness(), 0.0);
}

// The friction support of type 32 sliding onto its stopper (k0 = 64, kS = 16, Fy = 2, Fu = 6,
// Fr = 1, stoppers at +-1/2), acting along the element (local x = Y).
TEST(SupportElement, FrictionSupportBetweenTwoNodes) {
  LoopScope scope;
  Link l(32, 1, {64, 16, 0, 2, 6, 1, 0.5, -0.5}, 2);
  EXPECT_EQ(l.stiffness(), 64.0);
  EXPECT_EQ(l.force(0.25, 0)[0], 2.0);  // sliding at Fy
  EXPECT_EQ(l.force(0.625, 0)[0], 4.0); // 1/8 into the stopper
  EXPECT_EQ(l.force(-0.75, 1)[0], -6.0);
  EXPECT_EQ(l.insta, (std::vector<std::int32_t>{-3, -1, -1}));
  // A further -1/16 breaks the negative stopper; its decay branch has the tangent 0.
  l.b.ddisp[7] = -0.0625;
  EXPECT_EQ(l.stiffness(), 0.0);
  l.b.ddisp[7] = 0.0625; // unloading from the stopper
  EXPECT_EQ(l.stiffness(), 16.0);
}

// A rubber bearing of kind 2, grade 12, unit code 1, area 100 and rubber thickness 1 along local
// y: the first stiffness is the initial G1 x A / t = 11.8 x 100; an increment of 1 reaches the
// skeleton at the strain 1, F = A TMAX(1) = 131.5; the committing pass writes its two lines.
TEST(BearingElement, StiffnessForceAndCommitLines) {
  LoopScope scope;
  Link l(4, 2, {100, 1, 2, 12, 1}, 1);
  EXPECT_NEAR(l.stiffness(), 1180.0, 1180.0 * 1e-7);
  const std::string first = scope.text();
  EXPECT_NE(first.find("KIND OF BEARING =         2\n"), std::string::npos);

  std::array<double, 2> f = l.force(1.0, 0);
  EXPECT_NEAR(f[0], 131.5, 1e-5);
  EXPECT_NEAR(f[1], -131.5, 1e-5);
  EXPECT_EQ(scope.text().find("--QUIT:"), std::string::npos);
  EXPECT_EQ(l.insta[0], 0);
  EXPECT_EQ(l.nsst2[0], 0.0);

  listing().clearCaptured();
  f = l.force(1.0, 1);
  EXPECT_NEAR(f[0], 131.5, 1e-5);
  const std::string text = scope.text();
  const std::string quit = "--QUIT:      KST= -3       EK=   131.500\n"
                           "      DD=  -1.000     DP=  -1.000     dy1=   0.000    DY2=  -0.500"
                           "   DMAX=   1.000  FP=-0.1315E+03\n";
  ASSERT_GE(text.size(), quit.size());
  EXPECT_EQ(text.substr(text.size() - quit.size()), quit);
  EXPECT_EQ(text.find("--QUIT:"), text.rfind("--QUIT:"));
  EXPECT_EQ(l.insta[0], -3);
  EXPECT_EQ(l.nsst1[0], 1.0);
  EXPECT_EQ(l.nsst2[0], -1.0);
  EXPECT_NEAR(l.nsst3[0], -131.5, 1e-5);
  EXPECT_EQ(l.nshis[0], 0.0);
  EXPECT_EQ(l.nshis[1], -0.5);
  EXPECT_NEAR(l.b.elfor[1], 131.5, 1e-5);
  EXPECT_NEAR(l.b.elfor[7], -131.5, 1e-5);
}

} // namespace
} // namespace tamos
