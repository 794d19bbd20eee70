// Springs, gaps and links: their element matrices and end forces through the two-node loops
// (placement on the local dof, turning to global axes, assembly), the state words a stiffness
// pass and a force pass with and without commit leave, and each kind's law against hand values.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "beammodel.hpp"
#include "common/fortfmt.hpp"
#include "element/element.hpp"
#include "material/material.hpp"
#include "support/tangentcheck.hpp"

namespace tamos {
namespace {

using test::BeamModel;
using test::LoopScope;
using V3 = std::array<double, 3>;
using Reals = std::vector<double>;

// A force pass of a one-dof kernel as the force loop makes it: the kernel reads the committed
// words of the row and writes its trial state into a copy; the words its family keeps in every
// pass go back, and in a commit pass the whole trial state and the end forces fl (elfor).
template <class Kernel>
void springPass(std::array<std::int32_t, 3> &insta, std::array<double, 5> &nshis, double &nsst1,
                double &nsst2, double &nsst3, unsigned everyPass, bool commit,
                const std::array<double, 12> &fl, std::array<double, 12> &elfor, Kernel &&kernel) {
  const SpringRow row{nsst1, nsst2, nsst3, Span<double>(nshis.data(), 5),
                      Span<std::int32_t>(insta.data(), 3)};
  const SpringState c = row.load();
  SpringState t = c;
  kernel(c, t);
  row.store(t, commit ? SpringWords::all : everyPass);
  if (commit) elfor = fl;
}

// The committed state of a row held in a test's words.
SpringState stateOf(const std::array<std::int32_t, 3> &insta, const std::array<double, 5> &nshis,
                    double nsst1 = 0, double nsst2 = 0, double nsst3 = 0) {
  SpringState s;
  s.largest = nsst1;
  s.deformation = nsst2;
  s.force = nsst3;
  for (int w = 1; w <= 5; ++w) s.his(w) = nshis[w - 1];
  for (int w = 1; w <= 3; ++w) s.state(w) = insta[w - 1];
  return s;
}

// A skew right-handed frame: the element axis, and the orientation vector that is its local z.
const V3 kEx{1.0 / 3, 2.0 / 3, 2.0 / 3}, kEy{2.0 / 3, 1.0 / 3, -2.0 / 3},
    kEz{-2.0 / 3, 2.0 / 3, -1.0 / 3};
const V3 kOrigin{1, -1, 2};
constexpr double kLen = 2.0;

// Local direction d (1..6) in global components: the axis of its translation or rotation.
V3 axisOf(std::int32_t d) {
  const std::int32_t a = (d - 1) % 3;
  return a == 0 ? kEx : a == 1 ? kEy : kEz;
}

// One link element from node 1 (clamped) to node 2 along kEx, with its property and the state
// arrays of its kind. Spring and link kinds own spring row 1, the gap gap row 1.
struct Rig {
  BeamModel b;
  Reals nsst1, nsst2, nsst3, nshis, gapst, nsptb;
  std::vector<std::int32_t> insta, igsta;

  // clamp: node 1 fully restrained; without it all twelve dofs are free equations.
  Rig(std::int32_t type, std::int32_t dof, const Reals &reals, const Reals &curve = {},
      bool clamp = true) {
    b.node(kOrigin[0], kOrigin[1], kOrigin[2]);
    b.node(kOrigin[0] + kLen * kEx[0], kOrigin[1] + kLen * kEx[1], kOrigin[2] + kLen * kEx[2]);
    std::vector<std::int32_t> ip(8, 0);
    ip[0] = dof;
    ip[4] = type;
    Reals rp(24, 0.0);
    for (size_t k = 0; k < reals.size(); ++k) rp[k] = reals[k];
    if (type == 3) { // the curve: points of (amplitude, stiffness factor, strength factor)
      ip[1] = static_cast<std::int32_t>(curve.size() / 3);
      ip[3] = 0;
    }
    b.iptab.insert(b.iptab.end(), ip.begin(), ip.end());
    b.rptab.insert(b.rptab.end(), rp.begin(), rp.end());
    b.vvec.insert(b.vvec.end(), kEz.begin(), kEz.end());
    b.element(1, 2, 1);
    b.lpros[1] = type == 1 ? 0 : 1;
    if (clamp) b.support(1, 111111);
    b.finish();

    nsst1.assign(1, 0.0);
    nsst2.assign(1, 0.0);
    nsst3.assign(1, 0.0);
    nshis.assign(5, 0.0);
    insta.assign(3, 0);
    gapst.assign(1, 0.0);
    igsta.assign(1, 0);
    const std::int32_t n = static_cast<std::int32_t>(curve.size() / 3);
    nsptb.assign(static_cast<size_t>(3 * std::max(n, 1)), 0.0);
    for (std::int32_t j = 0; j < n; ++j)
      for (int c = 0; c < 3; ++c) nsptb[static_cast<size_t>(c * n + j)] = curve[3 * j + c];
    b.cp.nsptab = std::max(n, 1);
    b.an.nsst1 = Span<double>(nsst1);
    b.an.nsst2 = Span<double>(nsst2);
    b.an.nsst3 = Span<double>(nsst3);
    b.an.nshis = Span<double>(nshis);
    b.an.insta = Span<std::int32_t>(insta);
    b.an.gapst = Span<double>(gapst);
    b.an.igsta = Span<std::int32_t>(igsta);
    b.m.nsptb = Span<double>(nsptb);
  }

  // Moves node 2 by t along local direction d (a translation or a rotation of that axis).
  void move(std::int32_t d, double t) {
    const V3 a = axisOf(d);
    const int first = d <= 3 ? 0 : 3;
    for (int c = 0; c < 3; ++c) b.ddisp[static_cast<size_t>(6 + first + c)] = t * a[c];
  }

  // Node-2 block of the assembled stiffness (its six free equations).
  double k22(int i, int j) const { return b.k(b.eq(2, i), b.eq(2, j)); }
  // Internal force at node n, dof i (node 1's numbers are the restrained ones).
  double fint(int n, int i) const { return b.fint[static_cast<size_t>(b.eq(n, i) - 1)]; }

  // Every state word, to compare passes.
  struct Words {
    Reals r;
    std::vector<std::int32_t> i;
    bool operator==(const Words &) const = default;
  };
  Words words() const {
    Words w;
    for (const Reals *v : {&nsst1, &nsst2, &nsst3, &nshis, &gapst, &b.elfor})
      w.r.insert(w.r.end(), v->begin(), v->end());
    w.i = insta;
    w.i.insert(w.i.end(), igsta.begin(), igsta.end());
    return w;
  }
};

void expectOneDofBlock(const Rig &g, std::int32_t d, double k, const char *what) {
  const V3 a = axisOf(d);
  const int off = d <= 3 ? 0 : 3;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const bool in = (i > off && i <= off + 3) && (j > off && j <= off + 3);
      const double want = in ? k * a[i - off - 1] * a[j - off - 1] : 0.0;
      EXPECT_NEAR(g.k22(i, j), want, 1e-12 * std::abs(k) + 1e-14) << what << " " << i << j;
    }
}

// ---- the loops

struct Kind {
  const char *name;
  std::int32_t type, dof;
  Reals reals;
  Reals curve;
  double move;          // of node 2 along the local dof before the passes
  double k;             // the first stiffness pass's tangent
  double f;             // the force on node 2 along the local dof in the first force pass
  std::int32_t gapInit; // gap: igsta and gapst = node distance as the state reset leaves them
};

// pcca/pivo: play, k1, k2, Fy. dans: (d1, F1), (d2, F2), k3, Fs; its first pass uses the second
// slope. oons: (d1, F1), (d2, F2), (d3, F3). take law 1: Fy, dy. nspr: strength, stiffness,
// ratio with a flat curve. gap: closing length, stiffness.
const Kind kKinds[] = {
    {"nspr", 3, 2, {50, 10, 5}, {0, 1, 1, 10, 1, 1}, 0.5, 50, 25, 0},
    {"pcca", 5, 3, {0.1, 100, 10, 50}, {}, 0.3, 100, 20, 0},
    {"pcca open", 5, 1, {0.1, 100, 10, 50}, {}, -0.3, 0, 0, 0},
    {"pivo", 7, 1, {0.0, 100, 10, 50}, {}, -0.2, 100, -20, 0},
    {"dans", 8, 5, {1, 100, 3, 150, 5, 120}, {}, 0.01, 25, 1, 0},
    {"oons", 9, 6, {1, 100, 3, 150, 5, 160}, {}, -0.01, 100, -1, 0},
    {"take", 33, 4, {100, 1, 0, 0, 0, 1}, {}, 0.25, 100, 25, 0},
    {"gap", 6, 1, {2.5, 1000}, {}, -0.1, 1000, -100, 1}, // closed: pushes node 2 back
};

TEST(Links, StiffnessOnTheLocalDofTurnedToGlobalAxes) {
  for (const Kind &c : kKinds) {
    LoopScope scope;
    Rig g(c.type, c.dof, c.reals, c.curve);
    g.move(c.dof, c.move);
    if (c.gapInit) {
      g.igsta[0] = 1;
      g.gapst[0] = kLen;
    }
    const Rig::Words before = g.words();
    scope.fault = sstiff(g.b.m, g.b.an, scope.take, g.b.neqns,
                         Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
    EXPECT_EQ(scope.fault, 0) << c.name;
    expectOneDofBlock(g, c.dof, c.k, c.name);
    EXPECT_EQ(g.words(), before) << c.name; // the laws ran on copies
  }
}

TEST(Links, ScalSpringIsTheSixBySixMatrixInGlobalAxes) {
  LoopScope scope;
  const Reals p{1, 2, 3, 4, 5, 6, 0.5, 0.25};
  Rig g(1, 0, p);
  scope.fault = sstiff(g.b.m, g.b.an, scope.take, g.b.neqns,
                       Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  // S in local axes, R S R^T per 3 x 3 block with R = [ex ey ez].
  double s[6][6] = {};
  for (int i = 0; i < 6; ++i) s[i][i] = p[static_cast<size_t>(i)];
  s[1][5] = s[5][1] = -0.5;
  s[2][4] = s[4][2] = 0.25;
  const V3 r[3] = {kEx, kEy, kEz};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double want = 0;
      for (int a = 0; a < 3; ++a)
        for (int q = 0; q < 3; ++q)
          want += r[a][i % 3] * s[3 * (i / 3) + a][3 * (j / 3) + q] * r[q][j % 3];
      EXPECT_NEAR(g.k22(i + 1, j + 1), want, 1e-12) << i << j;
    }

  // Its force is K times the increments plus the committed end forces.
  g.b.ddisp[6] = 0.1;
  g.b.ddisp[10] = -0.2;
  g.b.elfor[1] = 7.0; // committed local fy at node 1
  std::int32_t ierr = 0;
  sforce(g.b.m, g.b.an, scope.take, g.b.neqns,
         Pass{.kanal = 0, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  ASSERT_EQ(ierr, 0);
  for (int i = 0; i < 6; ++i) {
    double want = 0; // node 2: global K22 u2
    for (int j = 0; j < 6; ++j) want += g.k22(i + 1, j + 1) * g.b.ddisp[static_cast<size_t>(6 + j)];
    EXPECT_NEAR(g.fint(2, i + 1), want, 1e-12) << i;
  }
  // Node 1 gets -K22 u2 plus the committed 7 along local y.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(g.fint(1, i + 1), -g.fint(2, i + 1) + 7.0 * kEy[i], 1e-12);
  EXPECT_EQ(g.b.elfor[1], 7.0); // no commit
}

TEST(Links, EndForcesAlongTheLocalDofAndWhatEachPassStores) {
  for (const Kind &c : kKinds) {
    LoopScope scope;
    Rig g(c.type, c.dof, c.reals, c.curve);
    g.move(c.dof, c.move);
    if (c.gapInit) {
      g.igsta[0] = 1;
      g.gapst[0] = kLen;
    }
    const Rig::Words before = g.words();

    // A force pass without commit: fint gets the forces, and only the trial words change.
    std::int32_t ierr = 0;
    sforce(g.b.m, g.b.an, scope.take, g.b.neqns,
           Pass{.kanal = 0, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    ASSERT_EQ(ierr, 0) << c.name;
    const V3 a = axisOf(c.dof);
    const int off = c.dof <= 3 ? 1 : 4;
    for (int q = 0; q < 3; ++q) {
      EXPECT_NEAR(g.fint(2, off + q), c.f * a[q], 1e-10) << c.name;
      EXPECT_NEAR(g.fint(1, off + q), -c.f * a[q], 1e-10) << c.name;
    }
    Rig::Words trial = g.words();
    Rig::Words expected = before;
    switch (c.type) {
    case 3: // the branch code (elastic)
      EXPECT_EQ(trial.i[0], 0);
      break;
    case 6: // the status (closed)
      expected.i[3] = 1;
      break;
    case 8: // the trial state
      expected.i[2] = 0;
      break;
    case 9: // the trial state and the reversal point (not reversed: as committed)
      expected.i[1] = 0;
      break;
    default:
      break;
    }
    EXPECT_EQ(trial, expected) << c.name;

    // The committing pass stores the new state.
    std::fill(g.b.fint.begin(), g.b.fint.end(), 0.0);
    sforce(g.b.m, g.b.an, scope.take, g.b.neqns,
           Pass{.kanal = 0, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(g.b.elfor[static_cast<size_t>(c.dof - 1)], -c.f, 1e-10) << c.name;
    EXPECT_NEAR(g.b.elfor[static_cast<size_t>(c.dof + 5)], c.f, 1e-10) << c.name;
    switch (c.type) {
    case 3:
      EXPECT_NEAR(g.nsst1[0], std::abs(c.move), 1e-15);
      EXPECT_NEAR(g.nsst2[0], c.move, 1e-15);
      EXPECT_NEAR(g.nsst3[0], c.f, 1e-12);
      break;
    case 5:
    case 7:
    case 33:
      EXPECT_NEAR(g.nsst2[0], c.move, 1e-15) << c.name;
      EXPECT_NEAR(g.nsst3[0], c.f, 1e-12) << c.name;
      EXPECT_NE(g.insta[0], 0) << c.name;
      break;
    case 6:
      EXPECT_NEAR(g.gapst[0], kLen + c.move, 1e-15);
      break;
    case 8:
    case 9:
      EXPECT_NEAR(g.nshis[0], c.move, 1e-15) << c.name;
      EXPECT_NEAR(g.nshis[1], c.f, 1e-12) << c.name;
      break;
    default:
      break;
    }
  }
}

TEST(Links, PccaWritesItsParameterLinesInEveryPassUntilTheFirstCommit) {
  LoopScope scope;
  Rig g(5, 1, {0.1, 100, 10, 50});
  g.move(1, 0.3);
  auto passes = [&](std::int32_t commit) {
    listing().clearCaptured();
    scope.fault = sstiff(g.b.m, g.b.an, scope.take, g.b.neqns,
                         Pass{.iteration = 2, .kanal = 1, .trace = scope.tr});
    std::int32_t ierr = 0;
    std::fill(g.b.fint.begin(), g.b.fint.end(), 0.0);
    sforce(g.b.m, g.b.an, scope.take, g.b.neqns,
           Pass{.kanal = 1, .commit = commit > 0, .mode = MaterialMode::laws, .trace = scope.tr},
           ierr);
    return scope.text();
  };
  const std::string first = passes(0);
  // Stiffness pass and force pass: each its parameter block (five lines) and its contact line.
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 12) << first;
  EXPECT_EQ(passes(1), first); // still not committed when the pass starts
  const std::string after = passes(0);
  EXPECT_EQ(after, "  ds=     0.100  dy=     0.600\n  ds=     0.100  dy=     0.600\n");
}

TEST(Links, TakeLinkBeyondTheHistoryTableEndsTheAnalysis) {
  LoopScope scope;
  Rig g(33, 1, {100, 1, 0, 0, 0.5, 2});
  g.b.lpros[1] = kTakeRows + 1;
  g.b.lproAll[1] = kTakeRows + 1;
  scope.fault = sstiff(g.b.m, g.b.an, scope.take, g.b.neqns,
                       Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  EXPECT_EQ(scope.fault, code(TermCode::storage));
  const std::string msg = " ** error ** element id=    1001: take link of law 2 on spring row    "
                          "200001, beyond the 200000 rows of its history table; error code=  -1\n";
  EXPECT_EQ(scope.text(), msg);
  EXPECT_EQ(scope.screenText(), msg);
  std::int32_t ierr = 0;
  sforce(g.b.m, g.b.an, scope.take, g.b.neqns,
         Pass{.kanal = 0, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  EXPECT_EQ(ierr, code(TermCode::storage));
  // The bilinear law needs no table row.
  LoopScope other;
  Rig h(33, 1, {100, 1, 0, 0, 0.5, 1});
  h.b.lpros[1] = kTakeRows + 1;
  h.b.lproAll[1] = kTakeRows + 1;
  h.insta.assign(3 * (kTakeRows + 1), 0);
  h.nsst1.assign(kTakeRows + 1, 0.0);
  h.nsst2.assign(kTakeRows + 1, 0.0);
  h.nsst3.assign(kTakeRows + 1, 0.0);
  h.nshis.assign(5 * (kTakeRows + 1), 0.0);
  h.b.an.insta = Span<std::int32_t>(h.insta);
  h.b.an.nsst1 = Span<double>(h.nsst1);
  h.b.an.nsst2 = Span<double>(h.nsst2);
  h.b.an.nsst3 = Span<double>(h.nsst3);
  h.b.an.nshis = Span<double>(h.nshis);
  scope.fault = sstiff(h.b.m, h.b.an, scope.take, h.b.neqns,
                       Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  EXPECT_EQ(scope.fault, 0);
  expectOneDofBlock(h, 1, 100, "take law 1");
}

TEST(Links, LinkOnCoincidentNodesIsADegenerateElement) {
  // Its frame comes from the initial coordinates; two at one place leave it undefined.
  for (std::int32_t type : {1, 3, 5, 6, 7, 8, 9, 33}) {
    LoopScope scope;
    Rig g(type, 1, {1, 100, 3, 150, 5, 160});
    for (int c = 0; c < 3; ++c) g.b.coord0[static_cast<size_t>(3 + c)] = kOrigin[c];
    scope.fault = sstiff(g.b.m, g.b.an, scope.take, g.b.neqns,
                         Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
    EXPECT_EQ(scope.fault, code(TermCode::degenerateElement)) << type;
    for (double v : g.b.stiff) EXPECT_EQ(v, 0.0) << type;
    std::int32_t ierr = 0;
    sforce(g.b.m, g.b.an, scope.take, g.b.neqns,
           Pass{.kanal = 0, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    EXPECT_EQ(ierr, code(TermCode::degenerateElement)) << type;
    EXPECT_NE(scope.text().find("element id=    1001: zero length"), std::string::npos) << type;
  }
}

// ---- nspr

struct Nspr {
  // Strength 50, stiffness 10, ratio 5 on a curve of factors 1: F1 = 50, k2 = 10, k1 = 50; the
  // yield lines are F = +-50 + 10 d.
  Reals rp = Reals(24, 0.0);
  std::vector<std::int32_t> ip = {2, 2, 0, 0, 3, 0, 0, 0};
  Reals tb = {0, 10, 1, 1, 1, 1}; // columns: amplitudes, stiffness factors, strength factors
  std::array<std::int32_t, 3> insta{};
  Nspr() {
    rp[0] = 50;
    rp[1] = 10;
    rp[2] = 5;
  }
  double f = 0, a = 0, du = 0;
  std::array<double, 12> fl{}, elfor{};
  // One force pass over `step` from the committed state (d0, f0, amp, branch s).
  void step(double d0, double f0, double amp, std::int32_t s, double step) {
    insta[1] = s;
    pass(d0, f0, amp, step);
  }
  // A force pass that leaves the branch words as the last pass left them; a, du and f are the
  // new amplitude, the deformation increment and the force of its trial state.
  void pass(double d0, double f0, double amp, double step) {
    Reals ul(12, 0.0);
    ul[7] = step; // dof 2 of node 2
    std::array<double, 5> nshis{};
    double n1 = amp, n2 = d0, n3 = f0;
    springPass(insta, nshis, n1, n2, n3, SpringWord::Nspr::kEveryPass, false, fl, elfor,
               [&](const SpringState &c, SpringState &t) {
                 nsprf(Span<double>(fl.data(), 12), Span<const std::int32_t>(ip),
                       Span<const double>(rp), 2, Span<const double>(tb), Span<const double>(ul), c,
                       t);
                 a = t.largest;
                 du = t.deformation - c.deformation;
                 f = t.force;
               });
  }
};

TEST(Nspr, BranchesOfTheBilinearLaw) {
  struct Case {
    double d0, f0;
    std::int32_t s;
    double du;
    std::int32_t sNew;
    double f;
  };
  const Case cases[] = {
      {0, 0, 0, 0.5, 0, 25},    // elastic
      {0, 0, 0, 2.0, 1, 70},    // trial 100 beyond Fu = 62.5: the excess scaled by k2/k1
      {2, 70, 1, -0.5, 0, 45},  // reversal: elastic again
      {2, 70, 1, 1.0, 1, 80},   // on along the upper line
      {2, 70, 0, 0.0, 1, 70},   // exactly at the bound: takes the bound's branch
      {0, 0, 0, -2.0, -1, -70}, // the lower line
      {-2, -70, -1, -1.0, -1, -80}, {-2, -70, -1, 0.5, 0, -45},
  };
  for (const Case &c : cases) {
    Nspr n;
    n.step(c.d0, c.f0, 0, c.s, c.du);
    EXPECT_EQ(n.insta[0], c.sNew) << c.d0 << " " << c.du;
    EXPECT_NEAR(n.f, c.f, 1e-12) << c.d0 << " " << c.du;
    EXPECT_EQ(n.du, c.du);
    EXPECT_EQ(n.a, std::abs(c.d0 + c.du));
    EXPECT_EQ(n.fl[1], -n.f);
    EXPECT_EQ(n.fl[7], n.f);
  }
}

TEST(Nspr, EveryPassOfAnIncrementStepsFromTheCommittedBranch) {
  // From zero a step of 2 yields (70, as above). The trial branch that pass leaves for the
  // stiffness must not make a later pass of the same increment take the upper line from the
  // start point (62.5 + 10 x 2 = 82.5), nor make a smaller step plastic: 0.5 is elastic (25).
  Nspr n;
  n.step(0, 0, 0, 0, 2.0);
  EXPECT_EQ(n.insta[0], 1);
  n.pass(0, 0, 0, 2.0);
  EXPECT_NEAR(n.f, 70.0, 1e-12);
  EXPECT_EQ(n.insta[0], 1);
  n.pass(0, 0, 0, 0.5);
  EXPECT_NEAR(n.f, 25.0, 1e-12);
  EXPECT_EQ(n.insta[0], 0);
}

TEST(Nspr, TheCurveFollowsTheLargestAmplitude) {
  Nspr n;
  n.tb = {0, 4, 1, 0.5, 1, 2}; // factors fall to 0.5 (stiffness) and rise to 2 (strength) at 4
  // Amplitude 2: k2 = 7.5, k1 = 37.5, F1 = 75; elastic from zero (Fu = 93.75).
  n.step(0, 0, 0, 0, 2.0);
  EXPECT_EQ(n.insta[0], 0);
  EXPECT_NEAR(n.f, 75.0, 1e-12);
  EXPECT_EQ(n.a, 2.0);
  // The amplitude reached before (3) wins over the new deformation (1.5).
  n.step(1.0, 37.5, 3.0, 0, 0.5);
  EXPECT_EQ(n.a, 3.0);
  // Stiffness: x = max(|1 + 0.5|, 3) = 3, factor 0.625: 6.25, or 31.25 on the elastic branch.
  for (std::int32_t s : {0, 1}) {
    Mat<12, 12> k;
    n.insta[0] = s;
    Reals ul(12, 0.0);
    ul[7] = 0.5;
    nsprk(k, Span<const std::int32_t>(n.ip), Span<const double>(n.rp),
          stateOf(n.insta, {}, 3.0, 1.0), 2, Span<const double>(n.tb), Span<const double>(ul));
    const double kv = s == 0 ? 31.25 : 6.25;
    EXPECT_DOUBLE_EQ(k(2, 2), kv);
    EXPECT_DOUBLE_EQ(k(8, 8), kv);
    EXPECT_DOUBLE_EQ(k(2, 8), -kv);
    EXPECT_DOUBLE_EQ(k(8, 2), -kv);
  }
  // Beyond the end of the curve the spring carries nothing.
  n.step(3.5, 60, 3.5, 1, 1.0);
  EXPECT_EQ(n.f, 0.0);
  EXPECT_EQ(n.insta[0], 0);
  EXPECT_EQ(n.a, 4.5);
}

// ---- gap

TEST(Gap, ClosesOpensAndCarriesItsForceWhileClosed) {
  // Closing length 2.5, stiffness 1000.
  Reals rp(24, 0.0);
  rp[0] = 2.5;
  rp[1] = 1000;
  struct Case {
    double gapst, elfor1, du;
    std::int32_t s;
    double f;
  };
  const Case cases[] = {
      {3.0, 0, -0.4, 0, 0},     // open and still open at 2.6
      {3.0, 0, -0.6, 1, 100},   // closes: the overlap 0.1 times k
      {2.4, 100, -0.1, 1, 200}, // closed: committed force plus k times the shortening
      {2.4, 100, 0.05, 1, 50},  {2.4, 100, 0.2, 0, 0}, // opens
  };
  for (const Case &c : cases) {
    LoopScope scope(1);
    std::array<double, 12> fl{}, elfor{};
    elfor[0] = c.elfor1;
    elfor[6] = -c.elfor1;
    Reals ul(12, 0.0);
    ul[0] = 0.3;
    ul[6] = 0.3 + c.du; // a rigid motion of both ends adds nothing
    double gapst = c.gapst;
    std::int32_t igsta = 7;
    // A force pass as the loop makes it: the status goes back in every pass, the distance and
    // the forces in a commit pass.
    auto pass = [&](bool commit) {
      const GapState c{.distance = gapst, .closed = igsta};
      GapState t = c;
      gapf(Span<double>(fl.data(), 12), Span<const double>(rp), Span<const double>(ul),
           Span<const double>(elfor.data(), 12), c, t, 42, scope.tr);
      igsta = t.closed;
      if (!commit) return;
      gapst = t.distance;
      elfor = fl;
    };
    pass(false);
    EXPECT_EQ(igsta, c.s) << c.gapst << " " << c.du;
    EXPECT_NEAR(fl[0], c.f, 1e-9) << c.gapst << " " << c.du;
    EXPECT_NEAR(fl[6], -c.f, 1e-9);
    EXPECT_EQ(gapst, c.gapst); // no commit
    EXPECT_EQ(elfor[0], c.elfor1);
    EXPECT_EQ(scope.text(), fstr("(' ielem=',i10,'  status=',i2,' gap length=',1p,e12.5)", 42, c.s,
                                 c.gapst + c.du) +
                                "\n");
    pass(true);
    EXPECT_NEAR(gapst, c.gapst + c.du, 1e-15);
    EXPECT_NEAR(elfor[0], c.f, 1e-9);
  }
  // The stiffness follows the status of the last force pass.
  for (std::int32_t s : {0, 1}) {
    Mat<12, 12> k;
    gapk(k, Span<const double>(rp), s);
    EXPECT_EQ(k(1, 1), s * 1000.0);
    EXPECT_EQ(k(7, 7), s * 1000.0);
    EXPECT_EQ(k(1, 7), -s * 1000.0);
    double sum = 0;
    for (double v : k.v) sum += std::abs(v);
    EXPECT_EQ(sum, s * 4000.0);
  }
}

// ---- oons

// Skeleton (1, 100), (3, 150), (5, 160): slopes 100, 25, 5.
struct Oons {
  Reals rp = {1, 100, 3, 150, 5, 160};
  std::vector<std::int32_t> ip = {1, 0, 0, 0, 9, 0, 0, 0};
  std::array<std::int32_t, 3> insta{};
  std::array<double, 5> nshis{};
  std::array<double, 12> fl{}, elfor{};
  void step(double delta, std::int32_t commit = 1) {
    Reals ul(12, 0.0);
    ul[6] = delta;
    double n1 = 0, n2 = 0, n3 = 0;
    springPass(insta, nshis, n1, n2, n3, SpringWord::Oons::kEveryPass, commit > 0, fl, elfor,
               [&](const SpringState &c, SpringState &t) {
                 oonsfor(Span<double>(fl.data(), 12), Span<const std::int32_t>(ip),
                         Span<const double>(rp), Span<const double>(ul), c, t);
               });
  }
  double k(std::int32_t iter) {
    Mat<12, 12> m;
    oonsstf(m, Span<const std::int32_t>(ip), Span<const double>(rp), stateOf(insta, nshis), iter);
    return m(1, 1);
  }
  double f() const { return fl[6]; }
};

TEST(Oons, SkeletonReversalSecantAndZeroCrossings) {
  Oons o;
  // From the origin past F1: the part of the step beyond d1 goes on with the second slope.
  o.step(1.4);
  EXPECT_EQ(o.insta[0], 1);
  EXPECT_NEAR(o.f(), 110, 1e-12);
  EXPECT_NEAR(o.nshis[0], 1.4, 1e-15);
  // Past F2: clipped at the corner, the overshoot goes on along the third slope.
  o.step(2.0);
  EXPECT_EQ(o.insta[0], 2);
  EXPECT_NEAR(o.f(), 152, 1e-12);
  EXPECT_NEAR(o.nshis[0], 3.4, 1e-15);
  // Reversal: towards the origin along the secant through the reversal point.
  o.step(-1.0);
  EXPECT_EQ(o.insta[0], 3);
  EXPECT_NEAR(o.f(), 152 - 152 / 3.4, 1e-12);
  EXPECT_NEAR(o.nshis[2], 3.4, 1e-15);
  EXPECT_NEAR(o.nshis[3], 152, 1e-12);
  EXPECT_NEAR(o.k(1), 152 / 3.4, 1e-12);

  // On the secant past the reversal point: back on the skeleton (branch 2 beyond F2).
  Oons back = o;
  back.step(1.5);
  EXPECT_EQ(back.insta[0], 2);
  EXPECT_NEAR(back.f(), 152 + 0.5 * 5, 1e-10);
  EXPECT_NEAR(back.nshis[0], 3.9, 1e-12);

  // Through zero force on the secant: branch 0 from the origin with the remaining fraction
  // Fu / dF of the step.
  const double f0 = o.f();
  o.step(-3.0);
  const double df = 152 / 3.4 * -3.0, fu = f0 + df;
  EXPECT_EQ(o.insta[0], 0);
  EXPECT_NEAR(o.f(), 100 * (-3.0 * fu / df), 1e-10);
  EXPECT_NEAR(o.nshis[0], 2.4 - 3.0, 1e-12);
  EXPECT_NEAR(o.nshis[0], -0.6, 1e-12); // the remaining part is the deformation past the origin
}

TEST(Oons, ReversalThroughZeroGoesOnFromTheOrigin) {
  Oons o;
  o.step(1.4); // branch 1 at 110
  o.step(-2.0);
  // The secant 110 / 1.4 overshoots zero by Fu; the part Fu / dF of the step goes on along the
  // first slope from the origin: -0.6 of deformation past it.
  EXPECT_EQ(o.insta[0], 0);
  EXPECT_NEAR(o.f(), -60, 1e-10);
  EXPECT_NEAR(o.nshis[0], -0.6, 1e-12);
  EXPECT_NEAR(o.nshis[2], 1.4, 1e-15);
  EXPECT_NEAR(o.nshis[3], 110, 1e-12);
}

TEST(Oons, TrialPassesWriteTheStateAndReversalPointTheStiffnessThenReads) {
  Oons o;
  o.step(1.4); // committed on branch 1
  const auto committed = o.nshis;
  const auto elfor = o.elfor;
  // A trial pass that ends on branch 2: the next stiffness pass of the increment has the third
  // slope, the first pass of an increment the committed state's.
  o.step(2.0, 0);
  EXPECT_EQ(o.insta[0], 1);
  EXPECT_EQ(o.insta[1], 2);
  EXPECT_NEAR(o.k(2), 5, 1e-12);
  EXPECT_NEAR(o.k(1), 25, 1e-12);
  EXPECT_EQ(o.nshis, committed);
  EXPECT_EQ(o.elfor, elfor);
  // A trial reversal writes the reversal point even without commit.
  o.step(-0.5, 0);
  EXPECT_EQ(o.insta[1], 3);
  EXPECT_NEAR(o.nshis[2], 1.4, 1e-15);
  EXPECT_NEAR(o.nshis[3], 110, 1e-12);
  EXPECT_EQ(o.nshis[0], committed[0]);
  EXPECT_EQ(o.nshis[1], committed[1]);
  EXPECT_NEAR(o.k(2), 110 / 1.4, 1e-12);
  // A state outside 0 to 3 keeps its force and gives 0 as the new state.
  Oons x;
  x.insta[0] = 7;
  x.nshis[1] = 33;
  x.step(0.5);
  EXPECT_EQ(x.insta[0], 0);
  EXPECT_EQ(x.f(), 33.0);
}

// ---- dans

// Skeleton (1, 100), (3, 150): slopes 100 and 25; third slope 5; sliding force 120. Unloading
// from the outer corner reaches the sliding force at 3 - (120 + 150) / 25 = -7.8.
struct Dans {
  Reals rp = {1, 100, 3, 150, 5, 120};
  std::vector<std::int32_t> ip = {3, 0, 0, 0, 8, 0, 0, 0};
  std::array<std::int32_t, 3> insta{};
  std::array<double, 5> nshis{};
  std::array<double, 12> fl{}, elfor{};
  Dans(double d = 0, double f = 0, std::int32_t s = 0, std::int32_t g = 0) {
    nshis[0] = d;
    nshis[1] = f;
    insta[0] = s;
    insta[1] = g;
  }
  void step(double x, std::int32_t commit = 1) {
    Reals ul(12, 0.0);
    ul[8] = x;
    double n1 = 0, n2 = 0, n3 = 0;
    springPass(insta, nshis, n1, n2, n3, SpringWord::Dans::kEveryPass, commit > 0, fl, elfor,
               [&](const SpringState &c, SpringState &t) {
                 dansf(Span<double>(fl.data(), 12), Span<const std::int32_t>(ip),
                       Span<const double>(rp), Span<const double>(ul), c, t);
               });
  }
  double f() const { return fl[8]; }
};

TEST(Dans, SkeletonThirdBranchSlidingAndSticking) {
  struct Case {
    const char *what;
    double d, f;
    std::int32_t s, g;
    double x;
    double dNew, fNew;
    std::int32_t sNew, gNew;
  };
  const Case cases[] = {
      {"elastic", 0, 0, 0, 0, 0.5, 0.5, 50, 0, 0},
      {"both corners in one pass", 0, 0, 0, 0, 4, 4, 155, 2, 1},
      {"both corners, negative", 0, 0, 0, 0, -4, -4, -155, 2, -1},
      {"second branch", 1.5, 112.5, 1, 0, 1.0, 2.5, 137.5, 1, 0},
      {"second branch back to elastic", 2, 125, 1, 0, -1.5, 0.5, 50, 0, 0},
      {"third branch on", 4, 155, 2, 1, 1, 5, 160, 2, 1},
      {"third branch reversal", 4, 155, 2, 1, -1, 3, 150, 2, 1},
      {"reversal onto the second slope", 4, 155, 2, 1, -2, 2, 125, 1, 1},
      {"reversal onto sliding", 4, 155, 2, 1, -13, -9, -120, 3, 1},
      // Long enough to carry the third branch's own line through zero force (155 - 5 x 40):
      // still a reversal, which slides.
      {"long reversal onto sliding", 4, 155, 2, 1, -40, -36, -120, 3, 1},
      {"sliding on", -9, -120, 3, 1, -1, -10, -120, 3, 1},
      {"sticking after a small reversal", -10, -120, 3, 1, 1, -9, -95, 4, 1},
      {"sticking moves with k2", -9, -95, 4, 1, 2, -7, -45, 4, 1},
      {"large reversal slides the other way", -10, -120, 3, 1, 12, 2, 120, 3, 1},
      {"out of sticking into sliding", -9, -95, 4, 1, 10, 1, 120, 3, 1},
  };
  for (const Case &c : cases) {
    Dans t(c.d, c.f, c.s, c.g);
    t.step(c.x);
    EXPECT_EQ(t.insta[0], c.sNew) << c.what;
    EXPECT_EQ(t.insta[1], c.gNew) << c.what;
    EXPECT_EQ(t.insta[2], c.sNew) << c.what;
    EXPECT_NEAR(t.nshis[0], c.dNew, 1e-12) << c.what;
    EXPECT_NEAR(t.nshis[1], c.fNew, 1e-10) << c.what;
    EXPECT_NEAR(t.f(), c.fNew, 1e-10) << c.what;
    EXPECT_NEAR(t.elfor[2], -c.fNew, 1e-10) << c.what;
  }
}

TEST(Dans, TrialPassWritesOnlyItsTrialStateAndTheStiffnessReadsIt) {
  Dans t(4, 155, 2, 1);
  t.step(-2, 0);
  EXPECT_EQ(t.insta[0], 2);
  EXPECT_EQ(t.insta[1], 1);
  EXPECT_EQ(t.insta[2], 1);
  EXPECT_EQ(t.nshis[0], 4.0);
  EXPECT_EQ(t.nshis[1], 155.0);
  EXPECT_EQ(t.elfor, (std::array<double, 12>{}));

  struct Case {
    std::int32_t iter, trial, committed;
    double k;
  };
  const Case cases[] = {
      {1, 2, 2, 25}, // first pass: the second slope whatever the state
      {1, 5, 0, 25}, {2, 0, 0, 100}, {2, 1, 0, 25},
      {2, 4, 0, 25}, {2, 2, 0, 5},   {2, 3, 2, 0}, // sliding: the force stays at the sliding force
      {2, 3, 3, 0},  {3, 5, 0, 0},   {2, -1, 0, 0},
  };
  for (const Case &c : cases) {
    Mat<12, 12> k;
    const std::array<std::int32_t, 3> st{c.committed, 0, c.trial};
    dansstf(k, Span<const std::int32_t>(t.ip), Span<const double>(t.rp), stateOf(st, {}), c.iter);
    EXPECT_EQ(k(3, 3), c.k) << c.iter << " " << c.trial;
    EXPECT_EQ(k(3, 9), -c.k);
    EXPECT_EQ(k(9, 9), c.k);
  }
}

// ---- pcca, pivo and take through their element routines

TEST(Links, PlayLinksCommitTheirLawState) {
  // pcca: contact at p = 0.1, yield at X0 = 0.6.
  const Reals rp = {0.1, 100, 10, 50};
  const std::vector<std::int32_t> ip = {2, 0, 0, 0, 5, 0, 0, 0};
  std::array<std::int32_t, 3> insta{};
  std::array<double, 5> nshis{};
  std::array<double, 12> fl{}, elfor{};
  double u = 0, f = 0;
  Reals ul(12, 0.0);
  ul[1] = -0.2;
  ul[7] = 0.6; // deformation 0.8
  listing().capture();
  double n1 = 0;
  auto pcca = [&](bool commit) {
    springPass(insta, nshis, n1, u, f, SpringWord::Law::kEveryPass, commit, fl, elfor,
               [&](const SpringState &c, SpringState &t) {
                 pccafor(Span<double>(fl.data(), 12), Span<const std::int32_t>(ip),
                         Span<const double>(rp), Span<const double>(ul), c, t);
               });
  };
  pcca(false);
  EXPECT_NEAR(fl[7], 52, 1e-12);
  EXPECT_EQ(insta[0], 0);
  EXPECT_EQ(u, 0.0);
  EXPECT_EQ(nshis[0], 0.0);
  pcca(true);
  EXPECT_EQ(insta[0], 3);
  EXPECT_NEAR(u, 0.8, 1e-15);
  EXPECT_NEAR(f, 52, 1e-12);
  EXPECT_NEAR(nshis[0], 0.6, 1e-15);
  EXPECT_NEAR(elfor[1], -52, 1e-12);
  listing().close();

  // pivo keeps both yield deformations.
  const std::vector<std::int32_t> ipv = {2, 0, 0, 0, 7, 0, 0, 0};
  std::array<std::int32_t, 3> iv{};
  std::array<double, 5> hv{};
  double uv = 0, fv = 0;
  ul[7] = -1.0; // deformation -0.8
  springPass(iv, hv, n1, uv, fv, SpringWord::Law::kEveryPass, true, fl, elfor,
             [&](const SpringState &c, SpringState &t) {
               pivofor(Span<double>(fl.data(), 12), Span<const std::int32_t>(ipv),
                       Span<const double>(rp), Span<const double>(ul), c, t);
             });
  EXPECT_EQ(iv[0], -3);
  EXPECT_NEAR(fv, -52, 1e-12);
  EXPECT_NEAR(uv, -0.8, 1e-15);
  EXPECT_NEAR(hv[0], 0.6, 1e-15);
  EXPECT_NEAR(hv[1], -0.6, 1e-15);
}

TEST(Links, TakeLawSelectorIsTheIntegerPartOfWordSix) {
  TakeHistory take;
  // Words 1-4 (100, 1, 150, 3) and 8-11 (-50, -1, -80, -2): the bilinear law has k0 = 100; the
  // piecewise-linear one has the second positive slope kP = 25.
  Reals rp(24, 0.0);
  rp[0] = 100;
  rp[1] = 1;
  rp[2] = 150;
  rp[3] = 3;
  rp[4] = 0.5;
  rp[7] = -50;
  rp[8] = -1;
  rp[9] = -80;
  rp[10] = -2;
  const std::vector<std::int32_t> ip = {1, 0, 0, 0, 33, 0, 0, 0};
  struct Case {
    double selector;
    double kStiff; // from a committed state 2 at u = 4, F = c + 4 kp, stepping back by 0.5
    double fBack;
  };
  const double kp = 100 * 9.999999747378752e-06, f4 = 100 - kp + 4 * kp;
  const Case cases[] = {
      {1.0, 100, f4 - 50},  // bilinear: elastic unloading
      {2.9, 50, f4 - 25},   // degrading: k0 (1/4)^0.5
      {-7.0, 100, f4 - 50}, // any other value: bilinear
      {3.0, 25, 162.5},     // piecewise linear: kP, P1 + kP (3.5 - D1)
  };
  for (const Case &c : cases) {
    rp[5] = c.selector;
    std::array<std::int32_t, 3> insta{2, 0, 0};
    Reals ul(12, 0.0);
    ul[6] = -0.5;
    // The take laws own no nshis word: a commit hands them back as they were.
    std::array<double, 5> nshis{7, 8, 9, 10, 11};
    Mat<12, 12> k;
    takek(k, Span<const std::int32_t>(ip), Span<const double>(rp),
          stateOf(insta, nshis, 0, 4.0, f4), Span<const double>(ul), take, 9);
    EXPECT_NEAR(k(1, 1), c.kStiff, 1e-12) << c.selector;
    std::array<double, 12> fl{}, elfor{};
    double n1 = 0, u = 4.0, f = f4;
    springPass(insta, nshis, n1, u, f, SpringWord::Law::kEveryPass, true, fl, elfor,
               [&](const SpringState &cs, SpringState &t) {
                 takefor(Span<double>(fl.data(), 12), Span<const std::int32_t>(ip),
                         Span<const double>(rp), Span<const double>(ul), cs, t, take, 9);
               });
    EXPECT_NEAR(f, c.fBack, 1e-9) << c.selector;
    EXPECT_NEAR(fl[6], c.fBack, 1e-9) << c.selector;
    EXPECT_EQ(u, 3.5);
    EXPECT_EQ(nshis, (std::array<double, 5>{7, 8, 9, 10, 11})) << c.selector;
  }
}

// The piecewise-linear take law (selector 3) with the breakpoints (D1, P1) = (1, 100),
// (D2, P2) = (3, 150), (E1, N1) = (-1, -50), (E2, N2) = (-2, -80): the middle slope
// k0 = 150 / 2 = 75, the outer slopes kP = 50 / 2 = 25 and kN = 30.
Reals piecewiseTake(double p2 = 150) {
  Reals rp(11, 0.0);
  rp[0] = 100;
  rp[1] = 1;
  rp[2] = p2;
  rp[3] = 3;
  rp[5] = 3;
  rp[7] = -50;
  rp[8] = -1;
  rp[9] = -80;
  rp[10] = -2;
  return rp;
}

// Increments that stretch a link along local direction d by t (node 2 moves, node 1 stays).
test::Vec stretch(std::int32_t d, double t) {
  test::Vec u(12, 0.0);
  const V3 a = axisOf(d);
  for (int c = 0; c < 3; ++c) u[static_cast<size_t>(6 + c)] = t * a[c];
  return u;
}

TEST(Links, PiecewiseTakeStiffnessIsTheSlopeOfItsForceOnEachBranch) {
  // Committed state (s, u, F) and the trial step t of the increment; the tangent is the slope of
  // the branch the step ends on, whatever the committed state reads as for the bilinear law.
  struct Case {
    const char *name;
    std::int32_t s;
    double u, f, t, k;
  };
  const Case cases[] = {
      {"first call, no step", 0, 0, 0, 0, 75},
      {"first call into the positive outer branch", 0, 0, 0, 2, 25},
      {"middle range", 1, 0.5, 37.5, -0.2, 75},
      {"middle range into the negative outer branch", 1, -0.5, -37.5, -1.0, 30},
      {"positive outer branch, loading", 2, 2, 125, 0.5, 25},
      {"positive outer branch, unloading on it", 2, 2, 125, -0.5, 25},
      {"back from the outer branch into the middle", 2, 2, 125, -1.5, 75},
      {"negative outer branch", 4, -1.5, -65, -0.3, 30},
  };
  for (const Case &c : cases) {
    LoopScope scope;
    Rig g(33, 1, piecewiseTake(), {}, false);
    g.insta[0] = c.s;
    g.nsst2[0] = c.u;
    g.nsst3[0] = c.f;
    const Rig::Words before = g.words();
    test::LoopElement el{g.b.m, g.b.an, g.b.neqns, 0, 2};
    const test::TangentCheck t = test::checkTangent(el.force(), el.stiffness(), stretch(1, c.t),
                                                    test::nodeSteps(2, 1e-6, 1e-6));
    EXPECT_LT(t.error, 1e-7) << c.name << "\n" << t.report();
    // Along the link axis a: a^T K22 a is the link's own stiffness.
    const V3 a = axisOf(1);
    double k = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) k += a[i - 1] * t.K(6 + i, 6 + j) * a[j - 1];
    EXPECT_NEAR(k, c.k, 1e-12 * c.k) << c.name;
    EXPECT_EQ(g.words(), before) << c.name; // neither pass commits
  }
}

TEST(Links, TangentIsTheSlopeOfTheForceOnEveryBranch) {
  // Each link committed along `path` (one force pass with commit per step), then a trial step t
  // ending on the branch whose slope k the stiffness of a later pass must give: central
  // differences of the force loop against the stiffness loop. The oons and dans stiffnesses read
  // the trial state of the last force pass, so a force pass at the trial step comes first. The
  // differences step 1e-4, far from every corner, so that the nearly flat yield line of the take
  // law (1e-5 of its first slope) is not lost in rounding.
  const Reals play{0.5, 100, 5, 50};             // pcca, pivo: play, k1, k2, Fy
  const Reals skeleton{0.5, 50, 2, 100, 6, 120}; // oons: (0.5, 50), (2, 100), (6, 120)
  const Reals dans{0.5, 50, 2, 100, 5, 50};      // (0.5, 50), (2, 100), k3 5, Fs 50
  const Reals bilinear{50, 0.5, 0, 0, 0, 1};     // take law 1: Fy 50, dy 0.5
  const double k2 = 50.0 / 1.5, kp = 100 * 9.999999747378752e-06;
  struct Case {
    const char *name;
    std::int32_t type;
    const Reals &reals;
    Reals path;
    double t, k;
  };
  const Case cases[] = {
      {"pcca open", 5, play, {}, 0.3, 0},
      {"pcca in contact", 5, play, {}, 0.8, 100},
      {"pcca yielding", 5, play, {}, 2, 5},
      {"pcca unloading from the yield line", 5, play, {2}, -0.5, 100},
      {"pcca open again", 5, play, {2}, -3, 0},
      {"pivo in contact, negative side", 7, play, {}, -0.8, 100},
      {"pivo yielding, negative side", 7, play, {}, -2, 5},
      {"pivo from the positive yield line to the negative one", 7, play, {2}, -4, 5},
      {"oons first slope", 9, skeleton, {}, 0.3, 100},
      {"oons second slope", 9, skeleton, {}, 1, k2},
      {"oons third slope", 9, skeleton, {}, 3, 5},
      {"oons secant to the origin", 9, skeleton, {4}, -1, 27.5},
      {"oons through the origin, first slope", 9, skeleton, {4}, -4.3, 100},
      {"oons through the origin, second slope", 9, skeleton, {4}, -5.5, k2},
      {"oons through the origin, third slope", 9, skeleton, {4}, -8, 5},
      {"dans first slope", 8, dans, {}, 0.3, 100},
      {"dans second slope", 8, dans, {}, 1, k2},
      {"dans third slope", 8, dans, {}, 3, 5},
      {"dans unloading on the third slope", 8, dans, {3}, -0.5, 5},
      {"dans unloading on the second slope", 8, dans, {3}, -2, k2},
      {"dans unloading onto sliding", 8, dans, {3}, -6, 0},
      {"dans sliding on", 8, dans, {3, -6}, -1, 0},
      {"dans sticking", 8, dans, {3, -6}, 1, k2},
      {"dans through the band to the other sliding force", 8, dans, {3, -6}, 4, 0},
      {"take elastic", 33, bilinear, {}, 0.3, 100},
      {"take yielding", 33, bilinear, {}, 1, kp},
      {"take unloading", 33, bilinear, {1}, -0.5, 100},
      {"take unloading onto the other yield line", 33, bilinear, {1}, -2, kp},
  };
  for (const Case &c : cases) {
    LoopScope scope;
    Rig g(c.type, 1, c.reals, {}, false);
    for (const double step : c.path) {
      g.move(1, step);
      std::int32_t ierr = 0;
      sforce(g.b.m, g.b.an, scope.take, g.b.neqns,
             Pass{.kanal = 0, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
      ASSERT_EQ(ierr, 0) << c.name;
    }
    test::LoopElement el{g.b.m, g.b.an, g.b.neqns, 0, 2};
    const test::ForceFn force = el.force();
    const test::StiffnessFn stiffness = el.stiffness();
    const test::TangentCheck t = test::checkTangent(
        force,
        [&](const test::Vec &u, test::Vec &k) {
          test::Vec f(u.size());
          force(u, f);
          stiffness(u, k);
        },
        stretch(1, c.t), test::nodeSteps(2, 1e-4, 1e-4));
    EXPECT_LT(t.error, 1e-7) << c.name << "\n" << t.report();
    const V3 a = axisOf(1);
    double k = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) k += a[i - 1] * t.K(6 + i, 6 + j) * a[j - 1];
    EXPECT_NEAR(k, c.k, 1e-9 * std::max(1.0, c.k)) << c.name;
  }
}

TEST(Links, PiecewiseTakeStiffnessNeverWaitsForTheOperator) {
  // A falling positive outer branch (P2 = 50: kP = -25). Its force pass pauses; the stiffness
  // pass gives the falling slope and neither writes to the screen nor reads a line.
  LoopScope scope;
  std::istringstream typed("typed\n");
  std::streambuf *saved = std::cin.rdbuf(typed.rdbuf());
  Rig g(33, 1, piecewiseTake(50));
  g.insta[0] = 2;
  g.nsst2[0] = 2;
  g.nsst3[0] = 75;
  g.move(1, 0.5);
  scope.fault = sstiff(g.b.m, g.b.an, scope.take, g.b.neqns,
                       Pass{.iteration = 2, .kanal = 0, .trace = scope.tr});
  std::string line;
  std::getline(std::cin, line);
  std::cin.rdbuf(saved);
  EXPECT_EQ(scope.fault, 0);
  expectOneDofBlock(g, 1, -25, "falling branch");
  EXPECT_EQ(scope.screenText(), "");
  EXPECT_EQ(line, "typed");
}

} // namespace
} // namespace tamos
