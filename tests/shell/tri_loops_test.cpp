// The shell loops with three-node shells: blocks, runs and their properties, skipped runs,
// slave nodes, the layer state a pass may or may not change, the unsupported material type, a
// four-node shell beside a triangle, and the element matrix against the derivative of the
// nodal forces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shell/tri.hpp"
#include "support/tangentcheck.hpp"
#include "trimodel.hpp"

namespace tamos {
namespace {

using test::eigenvalues;
using test::LoopScope;
using test::ShellModel;

constexpr double kE = 2.1e5, kNu = 0.3;

// The dense matrix of every equation of a model (all dofs free), row and column by equation.
std::vector<double> dense(const ShellModel &s) {
  const int n = s.neqns;
  std::vector<double> k(static_cast<size_t>(n) * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) k[static_cast<size_t>((i - 1) + n * (j - 1))] = s.k(i, j);
  return k;
}

// Triangle number q of the run tests: each of its own shape and orientation.
std::array<std::array<double, 3>, 3> triangle(int q) {
  const double c = std::cos(0.4 * q), sn = std::sin(0.4 * q);
  const double x2 = 1.0 + 0.1 * q, x3 = 0.2 + 0.05 * q, y3 = 0.8 + 0.03 * q;
  auto at = [&](double x, double y) {
    return std::array<double, 3>{10.0 * q + c * x, sn * x + 0.3 * y, 0.9 * y - 0.2 * x};
  };
  return {at(0, 0), at(x2, 0), at(x3, y3)};
}

TEST(Stifsh, RunsOfEqualRecordsAcrossBlocksGiveEachShellItsOwnSection) {
  // 17 separate triangles (two blocks, the second of one slot) with the records
  // A A B A | A ... | B and a skipped record D (E = 0) at shells 6 and 7: every triangle's
  // matrix and forces must be those of the same triangle alone with its own section.
  LoopScope scope;
  const char pattern[] = "AABAADDABBAAAAAAB";
  auto build = [&](ShellModel &s, const std::vector<int> &which) {
    const std::int32_t live = s.material(kE, kNu), dead = s.material(0.0, kNu);
    const std::int32_t a = s.section(live, 0.1, 2), b = s.section(live, 0.25, 4),
                       d = s.section(dead, 0.1, 2);
    for (int q : which) {
      const auto x = triangle(q);
      const std::int32_t n1 = s.node(x[0][0], x[0][1], x[0][2]),
                         n2 = s.node(x[1][0], x[1][1], x[1][2]),
                         n3 = s.node(x[2][0], x[2][1], x[2][2]);
      const char p = pattern[q - 1];
      s.tri(n1, n2, n3, p == 'A' ? a : p == 'B' ? b : d);
    }
    s.finish();
  };
  std::vector<int> all;
  for (int q = 1; q <= 17; ++q) all.push_back(q);
  auto whole = std::make_unique<ShellModel>();
  build(*whole, all);
  for (size_t i = 0; i < whole->ddisp.size(); ++i) whole->ddisp[i] = 1e-4 * std::sin(1.0 + i);
  whole->stiffness();
  whole->forces();
  const auto kw = dense(*whole);
  for (int q = 1; q <= 17; ++q) {
    auto one = std::make_unique<ShellModel>();
    build(*one, {q});
    for (size_t i = 0; i < one->ddisp.size(); ++i) one->ddisp[i] = whole->ddisp[18 * (q - 1) + i];
    one->stiffness();
    one->forces();
    const auto k1 = dense(*one);
    const int off = 18 * (q - 1);
    for (int i = 1; i <= 18; ++i) {
      EXPECT_EQ(whole->fint[static_cast<size_t>(off + i - 1)],
                one->fint[static_cast<size_t>(i - 1)])
          << q << " " << i;
      for (int j = 1; j <= 18; ++j)
        EXPECT_EQ(kw[static_cast<size_t>((off + i - 1) + whole->neqns * (off + j - 1))],
                  k1[static_cast<size_t>((i - 1) + 18 * (j - 1))])
            << q << " " << i << " " << j;
    }
    const bool skipped = pattern[q - 1] == 'D';
    EXPECT_EQ(one->k(1, 1) == 0.0, skipped) << q;
  }
}

TEST(Iforsh, ASkippedRunLosesItsLayerStateInEveryForcePass) {
  LoopScope scope;
  auto s = std::make_unique<ShellModel>();
  const std::int32_t live = s->material(kE, kNu), dead = s->material(-1.0, kNu);
  const std::int32_t a = s->section(live, 0.1), d = s->section(dead, 0.1);
  std::int32_t n[4];
  for (int i = 0; i < 4; ++i) n[i] = s->node(i % 2, i / 2, 0.0);
  s->tri(n[0], n[1], n[3], a);
  s->tri(n[0], n[3], n[2], d);
  s->finish();
  for (auto *v : {&s->sgsh, &s->hssh, &s->essh}) std::fill(v->begin(), v->end(), 3.0);
  s->forces(0);
  for (auto *v : {&s->sgsh, &s->hssh, &s->essh})
    for (int i = 0; i < s->lshsta; ++i) {
      EXPECT_EQ((*v)[static_cast<size_t>(i)], 3.0);                  // the live shell keeps it
      EXPECT_EQ((*v)[static_cast<size_t>(s->lshsta + i)], 0.0) << i; // the skipped one loses it
    }
}

// A plate of four triangles on five nodes (a square with its centre), stressed and turned.
struct Plate {
  std::unique_ptr<ShellModel> s = std::make_unique<ShellModel>();
  explicit Plate(std::int32_t type = -1, std::int32_t rule = 2) {
    const std::int32_t mat = s->material(kE, kNu, type);
    if (type == 11) {
      s->row(mat, 11) = 250.0;
      s->row(mat, 12) = 2000.0;
      s->row(mat, 5) = 0.5;
    }
    const std::int32_t p = s->section(mat, 0.1, rule);
    const std::int32_t c = s->node(0.5, 0.5, 0.1), a = s->node(0, 0, 0), b = s->node(1, 0, 0.05),
                       d = s->node(1, 1, 0.0), e = s->node(0, 1, -0.05);
    s->tri(a, b, c, p);
    s->tri(b, d, c, p);
    s->tri(d, e, c, p);
    s->tri(e, a, c, p);
    s->finish();
  }
};

TEST(Trish, StiffnessAndUncommittedForcePassesLeaveTheLayerStateBitForBit) {
  LoopScope scope;
  Plate pl(11);
  ShellModel &s = *pl.s;
  for (size_t i = 0; i < s.sgsh.size(); ++i) {
    s.sgsh[i] = 40.0 * std::sin(0.3 * i);
    s.hssh[i] = 1e-3 * std::cos(0.7 * i);
    s.essh[i] = 1e-4 * std::sin(1.1 * i);
  }
  for (size_t i = 0; i < s.ddisp.size(); ++i) s.ddisp[i] = 4e-3 * std::sin(2.0 + i); // yields
  const auto sg = s.sgsh, hs = s.hssh, es = s.essh, ax = s.shax;
  s.stiffness(1);
  s.stiffness(2);
  s.forces(0);
  EXPECT_EQ(s.sgsh, sg);
  EXPECT_EQ(s.hssh, hs);
  EXPECT_EQ(s.essh, es);
  EXPECT_EQ(s.shax, ax);
  // A committing pass: groups 1-3 of every thickness point are the three in-plane points, whose
  // in-plane strains grew by the same increment (membrane and bending strains are constant over
  // the element); group 4 holds their mean. The normal stands in all four corner places of the
  // directors.
  s.forces(1);
  bool plastic = false;
  for (int e = 1; e <= 4; ++e) {
    for (int k = 1; k <= 2; ++k)
      for (int c = 1; c <= 6; ++c) {
        auto at = [&](int g) {
          return static_cast<size_t>((e - 1) * s.lshsta + 24 * (k - 1) + 6 * (g - 1) + c - 1);
        };
        if (c == 1 || c == 2 || c == 4) {
          for (int g = 2; g <= 3; ++g)
            EXPECT_NEAR(s.essh[at(g)] - es[at(g)], s.essh[at(1)] - es[at(1)], 1e-17);
        }
        for (const std::vector<double> *v : {&s.sgsh, &s.hssh, &s.essh}) {
          const double mean = ((*v)[at(1)] + (*v)[at(2)] + (*v)[at(3)]) / 3.0;
          EXPECT_NEAR((*v)[at(4)], mean, 1e-13 * (1.0 + std::abs(mean)));
        }
      }
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(s.sg(s.sgsh, e, k, 1, 3), 0.0); // zero normal stress
      plastic = plastic || s.sg(s.hssh, e, k, 1, 3) >
                               hs[static_cast<size_t>((e - 1) * s.lshsta + 24 * (k - 1) + 2)];
    }
    for (int a = 1; a <= 3; ++a)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(s.shax[static_cast<size_t>(12 * (e - 1) + 3 * a + c)],
                  s.shax[static_cast<size_t>(12 * (e - 1) + c)]);
    double len = 0;
    for (int c = 0; c < 3; ++c)
      len += s.shax[static_cast<size_t>(12 * (e - 1) + c)] *
             s.shax[static_cast<size_t>(12 * (e - 1) + c)];
    EXPECT_NEAR(len, 1.0, 1e-12);
  }
  EXPECT_TRUE(plastic);
}

TEST(Trikern, UnsupportedMaterialTypeIsReportedAtEveryThicknessPointAndAddsNothing) {
  LoopScope scope;
  Plate pl(12, 4); // Drucker-Prager: no law of the triangle; rule row 4 has three points
  ShellModel &s = *pl.s;
  for (size_t i = 0; i < s.sgsh.size(); ++i) s.sgsh[i] = 5.0;
  s.stiffness();
  const std::string one = "\n\n     Material type   12 is not currently implemented\n"
                          "       for this shell element formulation\n\n\n";
  std::string three;
  for (int k = 0; k < 3; ++k) three += one;
  // One run of four shells: the message once per thickness point and pass.
  EXPECT_EQ(scope.screenText(), three);
  EXPECT_EQ(scope.text(), "");
  // Only the drilling term remains, and it is a thousandth of nothing.
  for (int i = 1; i <= s.neqns; ++i) EXPECT_EQ(s.k(i, i), 0.0);
  // The force pass keeps the committed stresses in the resultants.
  s.forces(1);
  EXPECT_EQ(scope.screenText(), three + three);
  EXPECT_EQ(s.sg(s.sgsh, 2, 3, 4, 1), 5.0);
  double sum = 0;
  for (double f : s.fint) sum += std::abs(f);
  EXPECT_GT(sum, 0.0);
}

TEST(Stifsh, AFourNodeShellAndATriangleOfOneBlockEachReachTheirFormulation) {
  LoopScope scope;
  auto s = std::make_unique<ShellModel>();
  const std::int32_t mat = s->material(kE, kNu);
  const std::int32_t t = s->section(mat, 0.1), q = s->section(mat, 0.1, 2, 20);
  std::int32_t n[5];
  for (int i = 0; i < 4; ++i) n[i] = s->node(i % 2, i / 2, 0.0);
  n[4] = s->node(2.0, 0.0, 0.0);
  s->tri(n[1], n[4], n[3], t);
  s->shell(n[0], n[1], n[3], n[2], q);
  s->finish();
  s->stiffness();
  EXPECT_EQ(s->fault, 0);
  // Node 1 belongs to the four-node shell alone, node 5 to the triangle alone.
  for (const std::int32_t node : {n[0], n[4]})
    for (int d = 1; d <= 3; ++d) EXPECT_GT(s->k(s->eq(node, d), s->eq(node, d)), 0.0) << node;
}

TEST(Stifsh, APassBeforeAnySolutionIsFormedAtTheCommittedState) {
  // A four-node shell and a triangle carry a committed stressed state; the increment that
  // brought them there is still in ddisp when the next increment's first stiffness pass is
  // formed (it is the line elements' predictor). The shells must form that pass, initial-stress
  // terms included, exactly as at a zero increment, not with that increment applied again.
  LoopScope scope;
  auto s = std::make_unique<ShellModel>();
  const std::int32_t mat = s->material(kE, kNu);
  const std::int32_t t = s->section(mat, 0.1), q = s->section(mat, 0.1, 2, 20);
  std::int32_t n[5];
  for (int i = 0; i < 4; ++i) n[i] = s->node(i % 2, i / 2, 0.1 * i * i);
  n[4] = s->node(2.0, 0.2, 0.0);
  s->tri(n[1], n[4], n[3], t);
  s->shell(n[0], n[1], n[3], n[2], q);
  s->finish();
  for (size_t i = 0; i < s->ddisp.size(); ++i) s->ddisp[i] = 2e-3 * std::sin(0.7 + i);
  s->forces(1, 2);
  s->disp = s->ddisp; // the increment is committed; ddisp still holds it
  const std::vector<double> last = s->ddisp;

  s->stiffness(1, 2, true);
  ASSERT_EQ(s->fault, 0);
  const auto predicted = dense(*s);
  std::fill(s->ddisp.begin(), s->ddisp.end(), 0.0);
  s->stiffness(1, 2);
  EXPECT_EQ(predicted, dense(*s));
  s->ddisp = last;
  s->stiffness(1, 2);
  EXPECT_NE(predicted, dense(*s)); // the increment would have mattered
}

TEST(Stifsh, PrintLevelsListTheLoopsTheSlotMatricesAndTheForces) {
  // Print level 2: the loops' entries, each slot's condensed matrix row by row with its equation
  // numbers, the triangle's force lines after its kernel in both passes, and fint by equation.
  LoopScope scope(2);
  auto s = std::make_unique<ShellModel>();
  s->tr = scope.tr;
  const std::int32_t p = s->section(s->material(kE, kNu), 0.1);
  s->node(0, 0, 0), s->node(1, 0, 0), s->node(0, 1, 0);
  s->tri(1, 2, 3, p);
  s->finish();
  s->ddisp[2] = 1e-3;
  s->stiffness();
  s->forces();
  const std::string t = scope.text();
  for (const char *line :
       {" into stifsh **\n", "eid=", " ak=> col= 1\n", "  1=> ", " ak=> col=18\n", "171=> ",
        "dof=>       1       2", "element internal force**\n", "iphase,iref=   2   0\n",
        "iphase,iref=   3   0\n", "id rx1,rx2,rx3=\n", "id rz1,rz2,rz3=\n", "id ry5,ry6,ry7=\n",
        "  1  0.0000E+00  0.0000E+00  0.0000E+00\n", " into iforsh\n",
        " shell nordal internal force(eqfor )**\n", "       1=>"})
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
}

TEST(Stifsh, AThirdNodeThatIsAnMpcSlaveCountsOnceForTheTriangle) {
  // The shell's extension word counts its stored fourth node, a repeat of the third: the loops
  // take the triangle's own word, the same as jsinf of its three nodes.
  LoopScope scope;
  auto build = [](ShellModel &s) {
    const std::int32_t mat = s.material(kE, kNu);
    const std::int32_t p = s.section(mat, 0.1);
    const std::int32_t a = s.node(0, 0, 0), b = s.node(1, 0, 0), c = s.node(0.2, 0.9, 0),
                       m = s.node(0.2, 0.9, 0.5);
    s.tri(a, b, c, p);
    std::array<double, 36> rec{};
    rec[14] = 1.0;       // (3, 3)
    rec[26] = 0.3;       // (3, 5): a column that the slave does not tie
    s.mpc(m, c, 3, rec); // node c's z follows node m's z and ry
    s.finish();
  };
  auto stored = std::make_unique<ShellModel>(), own = std::make_unique<ShellModel>();
  build(*stored);
  build(*own);
  ASSERT_EQ(stored->jsinf[0], 10 * (4 + 8) + 2);
  // jsinf of the triangle's three nodes: node 3 is an MPC slave with free dofs.
  std::int32_t eqs[18];
  for (int a = 0; a < 3; ++a)
    for (int d = 1; d <= 6; ++d)
      eqs[6 * a + d - 1] = own->eq(own->lnods4[static_cast<size_t>(a)], d);
  own->jsinf[0] = jsinfel(own->m.msnd, Span<const std::int32_t>(eqs), own->m.lnods4.sub(0, 3), 3,
                          own->cp.nummpc);
  ASSERT_EQ(own->jsinf[0], 10 * 4 + 1);
  for (ShellModel *s : {stored.get(), own.get()}) {
    for (size_t i = 0; i < s->ddisp.size(); ++i) s->ddisp[i] = 1e-3 * std::cos(0.5 + i);
    s->stiffness();
    s->forces();
  }
  EXPECT_EQ(dense(*stored), dense(*own));
  EXPECT_EQ(stored->fint, own->fint);
  EXPECT_GT(stored->k(stored->eq(4, 3), stored->eq(4, 3)), 0.0); // the master takes node 3's z
}

// ---- the element matrix as the derivative of the nodal forces

// The triangle of the tangent checks: local nodes (0, 0), (1, 0), (0.3, 0.8) turned by `angle`
// about the axis (1, 1, 0)/sqrt 2, thickness 0.05 at two Gauss points. Returns the global
// position of the local point (x, y).
std::array<double, 3> turnedPoint(double angle, double x, double y) {
  const double c = std::cos(angle), sn = std::sin(angle);
  const double h = (x + y) / 2, d = (x - y) / 2; // components along (1,1,0)/sqrt2 etc.
  return {h + d * c, h - d * c, d * sn * std::sqrt(2.0)};
}
constexpr double kLocal[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.3, 0.8}};

std::unique_ptr<ShellModel> tangentTriangle(double angle, std::int32_t mat_type, double sy,
                                            double et) {
  auto s = std::make_unique<ShellModel>();
  const std::int32_t mat = s->material(kE, kNu, mat_type);
  if (mat_type == 11) {
    s->row(mat, 5) = 1.0; // isotropic hardening
    s->row(mat, 11) = sy;
    s->row(mat, 12) = et;
  }
  const std::int32_t p = s->section(mat, 0.05, 2);
  for (const auto &x : kLocal) {
    const auto q = turnedPoint(angle, x[0], x[1]);
    s->node(q[0], q[1], q[2]);
  }
  s->tri(1, 2, 3, p);
  s->finish();
  return s;
}

struct TangentFit {
  double err = 0, skew = 0;
  std::string report;
};

// The stiffness of pass `iter` against the symmetric part of the central differences of the
// forces about the increments u, entries on the scale sqrt(d_i d_j).
TangentFit tangentFit(ShellModel &s, const test::Vec &u, std::int32_t iter,
                      std::int32_t kanal = 2) {
  const test::LoopElement loop{s.m, s.an, s.neqns, kanal, iter};
  const test::TangentCheck t =
      test::checkTangent(loop.force(), loop.stiffness(), u, test::nodeSteps(3, 1e-7, 1e-7));
  return {t.error, t.skew, t.report()};
}

// Under analysis control 2 the element matrix adds the initial-stress matrix of the committed
// stresses, the symmetric part of the forces' derivative at fixed stress. Against the symmetric
// part of the central differences of the forces (entries on the scale sqrt(d_i d_j)) it is exact
// at rest and at any stress when the increments are small; inside an increment it misses what
// is of the order of the increment: it takes the rotations as turns, where a change d of a
// rotation increment theta turns a corner by J(theta) d = d + theta x d / 2 + ..., the turn of
// the frames within the increment, and the stresses that the increment adds to the committed
// ones. Measured: at rest 1.4e-12; increments 1e-6 5.5e-7, with membrane stresses of E/2000 and
// E/200, bending stress E/2000 or transverse shear stress E/2000 alike; rotation increments 0.01
// 8.7e-4, stressed 8.7e-4. (The matrix of control 1, without the initial-stress terms, misses
// 7.3e-3 at a membrane stress of E/200 and increments of 1e-6.) Under analysis control 0 the
// element stays on its initial geometry and its forces are linear in the increments: the matrix
// is their derivative at any state, to the differences' error (measured 2.5e-9 with stresses of
// E/200 and turns of 0.2).
struct TangentState {
  const char *name;
  double angle;  // turn of the triangle in space
  double sigma;  // committed membrane stress xx (and half of it in yy) at every layer point
  double bend;   // committed bending stress: +bend at the upper point, -bend at the lower
  double shear;  // committed transverse shear stress yz (and -0.7 times it in xz)
  double u;      // size of the translation increments
  double r;      // size of the rotation increments
  double bound;  // largest error accepted
  int kanal = 2; // analysis control
};

class TriTangent : public ::testing::TestWithParam<TangentState> {};

TEST_P(TriTangent, AgainstCentralDifferencesOfTheForces) {
  const TangentState &st = GetParam();
  LoopScope scope;
  auto s = tangentTriangle(st.angle, -1, 0, 0);
  for (int g = 1; g <= 4; ++g)
    for (int k = 1; k <= 2; ++k) {
      s->sg(s->sgsh, 1, k, g, 1) = st.sigma + (k == 2 ? st.bend : -st.bend);
      s->sg(s->sgsh, 1, k, g, 2) = st.sigma / 2;
      s->sg(s->sgsh, 1, k, g, 5) = st.shear;
      s->sg(s->sgsh, 1, k, g, 6) = -0.7 * st.shear;
    }
  test::Vec u(18);
  for (int i = 0; i < 18; ++i)
    u[static_cast<size_t>(i)] = (i % 6 < 3 ? st.u : st.r) * std::sin(1.0 + 2.0 * i);
  const TangentFit fit = tangentFit(*s, u, 2, st.kanal);
  EXPECT_LT(fit.err, st.bound) << st.name << ", skew of the derivative " << fit.skew << "\n"
                               << fit.report;
  RecordProperty("error", (std::ostringstream{} << std::scientific << fit.err).str());
}

INSTANTIATE_TEST_SUITE_P(
    States, TriTangent,
    ::testing::Values(
        TangentState{"flat, unstressed, at rest", 0.0, 0, 0, 0, 0, 0, 1e-8},
        TangentState{"turned, unstressed, small increments", 0.9, 0, 0, 0, 1e-6, 1e-6, 1e-5},
        TangentState{"turned, unstressed, rotations 0.01", 0.9, 0, 0, 0, 1e-3, 1e-2, 2e-2},
        TangentState{"turned, membrane stress E/2000", 0.9, 105, 0, 0, 1e-6, 1e-6, 1e-5},
        TangentState{"turned, membrane stress E/200", 0.9, 1050, 0, 0, 1e-6, 1e-6, 1e-5},
        TangentState{"turned, bending stress E/2000", 0.9, 0, 105, 0, 1e-6, 1e-6, 1e-5},
        TangentState{"turned, transverse shear stress E/2000", 0.9, 0, 0, 105, 1e-6, 1e-6, 1e-5},
        TangentState{"turned, stressed, rotations 0.01", 0.9, 105, 105, 105, 1e-3, 1e-2, 2e-2},
        TangentState{"control 0, turned, stressed, rotations 0.2", 0.9, 1050, 1050, 1050, 5e-2, 0.2,
                     1e-6, 0}));

// A von Mises layer on its yield surface (uniaxial stress sy = E/1000 along local x at every
// layer point) stretched further along local x, with increments of 1e-8 of every dof on top; every
// point stays plastic. The first pass of an increment takes the continuum elasto-plastic tangent,
// while the forces come from the return to the yield surface, whose derivative is softer by about
// 3 G de_p / sy (de_p the plastic strain increment): 1.2 % for a plastic stretch of 1e-5, 0.1 %
// for 1e-6 (the initial-stress terms hold the committed membrane stress of E/1000). Measured:
// Et = E/20 with a stretch of 1e-6 9.7e-4, perfectly plastic 1.0e-3, perfectly plastic with 1e-5
// 1.0e-2. Every pass of the increment takes it, the first and the later ones alike (an elastic
// matrix in the later passes was 0.7 off here).
TEST(Trikern, PlasticTangentOfEveryPassAgainstCentralDifferences) {
  const double angle = 0.9, sy = 210.0;
  struct Case {
    double et, stretch, bound;
  };
  for (const Case c : {Case{kE / 20, 1e-6, 2e-3}, Case{0.0, 1e-6, 2e-3}, Case{0.0, 1e-5, 2e-2}}) {
    LoopScope scope;
    auto s = tangentTriangle(angle, 11, sy, c.et);
    for (int g = 1; g <= 4; ++g)
      for (int k = 1; k <= 2; ++k) s->sg(s->sgsh, 1, k, g, 1) = sy;
    const auto o = turnedPoint(angle, 0, 0), ex = turnedPoint(angle, 1, 0);
    test::Vec u(18);
    for (int a = 0; a < 3; ++a)
      for (int d = 0; d < 6; ++d) {
        const auto i = static_cast<size_t>(6 * a + d);
        const double along = d < 3 ? c.stretch * kLocal[a][0] *
                                         (ex[static_cast<size_t>(d)] - o[static_cast<size_t>(d)])
                                   : 0.0;
        u[i] = along + 1e-8 * std::sin(1.0 + 2.0 * static_cast<double>(i));
      }
    for (const std::int32_t pass : {1, 2, 7}) {
      const TangentFit fit = tangentFit(*s, u, pass);
      EXPECT_LT(fit.err, c.bound) << "Et " << c.et << ", stretch " << c.stretch << ", pass " << pass
                                  << "\n"
                                  << fit.report;
    }
  }
}

// The forces take a corner's rotation relative to the turn of the element's chord chi,
// J(chi) (theta_k - chi), about the axes of the current frame, in which they turn their moments;
// the matrix takes turns, and a change d of a rotation increment turns the corner by J(chi) d.
// At fixed translations the forces are linear in the rotation increments, so the force
// differences are exact. Within an increment that turns the triangle rigidly by 0.3 (chi is that
// turn) and deforms it by the corners' rotations:
// - a change that turns a corner about the current normal changes the forces by the drilling term
//   alone, and the matrix answers that turn with the drilling term alone;
// - a change that turns a corner about any axis changes the forces as the matrix's column of
//   that turn says (the matrix of analysis control 1; control 2 adds the symmetric part of the
//   initial-stress terms, whose rotation columns are the transposed moment rows and have no
//   force, held against the differences in TriTangent), but for the midpoint rule: the strains
//   are taken on the mid-increment corners, which a turn by phi draws in by cos(phi/2) across its
//   axis, so that the forces answer a turn more stiffly by up to about (phi/2)^2 (measured: 0.4 %
//   of the column for phi = 0.3).
TEST(Trish, TheMatrixTakesTheRotationsInTheFrameOfTheForces) {
  LoopScope scope;
  auto s = tangentTriangle(0.9, -1, 0, 0);
  for (int g = 1; g <= 4; ++g)
    for (int k = 1; k <= 2; ++k) {
      s->sg(s->sgsh, 1, k, g, 1) = 105.0 + (k == 2 ? 105.0 : -105.0);
      s->sg(s->sgsh, 1, k, g, 2) = 52.5;
    }
  // The increment: a rigid turn by 0.3 about (0.3, 0.5, 0.81) through corner 1, and the corners'
  // rotations apart from it by about 1e-4.
  using V3 = std::array<double, 3>;
  test::Vec u(18);
  const double phi = 0.3;
  const V3 ax{0.3 / 1.0, 0.5, 0.81};
  const double l = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
  const V3 e{ax[0] / l, ax[1] / l, ax[2] / l};
  {
    const double c = std::cos(phi), sn = std::sin(phi);
    for (int a = 0; a < 3; ++a) {
      V3 r;
      for (size_t q = 0; q < 3; ++q)
        r[q] = s->coord0[static_cast<size_t>(3 * a) + q] - s->coord0[q];
      const V3 w{e[1] * r[2] - e[2] * r[1], e[2] * r[0] - e[0] * r[2], e[0] * r[1] - e[1] * r[0]};
      const double d = e[0] * r[0] + e[1] * r[1] + e[2] * r[2];
      for (size_t q = 0; q < 3; ++q) {
        const auto i = static_cast<size_t>(6 * a) + q;
        u[i] = r[q] * (c - 1) + w[q] * sn + e[q] * d * (1 - c);
        u[i + 3] = phi * e[q] + 1e-4 * std::cos(1.0 + 3.0 * i);
      }
    }
  }
  auto normal = [&](double share) { // the unit normal at X + share u
    V3 x[3];
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c)
        x[a][static_cast<size_t>(c)] =
            s->coord0[static_cast<size_t>(3 * a + c)] + share * u[static_cast<size_t>(6 * a + c)];
    V3 e12, e13, n;
    for (size_t c = 0; c < 3; ++c) {
      e12[c] = x[1][c] - x[0][c];
      e13[c] = x[2][c] - x[0][c];
    }
    n = {e12[1] * e13[2] - e12[2] * e13[1], e12[2] * e13[0] - e12[0] * e13[2],
         e12[0] * e13[1] - e12[1] * e13[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double &v : n) v /= len;
    return n;
  };
  const V3 nmid = normal(0.5), nend = normal(1.0);
  const double cosphi = nmid[0] * nend[0] + nmid[1] * nend[1] + nmid[2] * nend[2];
  ASSERT_LT(cosphi, 0.999); // the increment tilts the triangle

  const test::LoopElement loop{s->m, s->an, s->neqns, 1, 2};
  const test::ForceFn force = loop.force();
  test::Vec k(18 * 18);
  loop.stiffness()(u, k);
  double kmax = 0;
  for (const double v : k) kmax = std::max(kmax, std::abs(v));
  // The change of the rotation increment that turns a corner by `turn` about `axis`: J(chi)^-1
  // turn axis, J^-1 = I - [chi]/2 + (1/a^2 - (1 + cos a)/(2 a sin a)) [chi]^2, a = |chi|.
  const double chi[3] = {phi * e[0], phi * e[1], phi * e[2]};
  const double eta = 1 / (phi * phi) - (1 + std::cos(phi)) / (2 * phi * std::sin(phi));
  auto change = [&](const V3 &v, double turn) {
    const V3 cv{chi[1] * v[2] - chi[2] * v[1], chi[2] * v[0] - chi[0] * v[2],
                chi[0] * v[1] - chi[1] * v[0]};
    const V3 ccv{chi[1] * cv[2] - chi[2] * cv[1], chi[2] * cv[0] - chi[0] * cv[2],
                 chi[0] * cv[1] - chi[1] * cv[0]};
    V3 d;
    for (size_t c = 0; c < 3; ++c) d[c] = turn * (v[c] - 0.5 * cv[c] + eta * ccv[c]);
    return d;
  };
  {
    // J(chi) of the kernel undoes it.
    double j[3][3];
    turnTangent(chi, j);
    const V3 v{0.2, -0.7, 0.4}, d = change(v, 1.0);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(j[i][0] * d[0] + j[i][1] * d[1] + j[i][2] * d[2], v[i], 1e-14);
  }
  const double turn = 1e-3;
  const V3 axes[4] = {nend, nmid, V3{1, 0, 0}, V3{0, 0.6, -0.8}};
  for (int q = 0; q < 4; ++q)
    for (int corner = 0; corner < 3; ++corner) {
      const V3 &axis = axes[q];
      const bool drilling = q == 0;
      test::Vec ut = u, f0(18), f1(18);
      const V3 d = change(axis, turn);
      for (size_t c = 0; c < 3; ++c) ut[static_cast<size_t>(6 * corner + 3) + c] += d[c];
      force(u, f0);
      force(ut, f1);
      double big = 0;
      test::Vec col(18, 0.0);
      for (size_t i = 0; i < 18; ++i) {
        for (size_t c = 0; c < 3; ++c)
          col[i] += k[i + 18 * (static_cast<size_t>(6 * corner + 3) + c)] * axis[c];
        big = std::max(big, std::abs(col[i]));
      }
      const double tol = drilling ? 1e-9 : 1e-2;
      for (size_t i = 0; i < 18; ++i)
        EXPECT_NEAR((f1[i] - f0[i]) / turn, col[i], tol * big)
            << "corner " << corner + 1 << " dof " << i + 1 << " axis " << axis[0];
      if (drilling) { // only the drilling term holds it: far below the bending columns
        EXPECT_GT(big, 0.0);
        EXPECT_LT(big, 1e-2 * kmax);
      }
    }
}

// One free triangle, elastic and unstressed: the drilling term holds each corner's turn about the
// normal against the membrane's in-plane turn, so that in its plane (u, v and the turns about the
// normal) the rigid translations and the rigid turn are its only free modes; out of its plane
// (w and the two in-plane turns) the three rigid modes alone: the three curvatures and the tied
// shear field (its centroid value and its circulation, which holds d(thx)/dx + d(thy)/dy) hold
// the six deformation modes. Six zero eigenvalues in all, for every shape, thick or thin, flat in
// x-y or turned in space. (With the centroid value of the shear alone, seven.)
TEST(Trish, OneFreeTriangleHasNoFreeModeBesideTheRigidOnes) {
  struct Shape {
    double x2, x3, y3, t, angle;
  };
  for (const Shape sh : {Shape{1.0, 0.0, 1.0, 0.05, 0.0}, Shape{2.0, 2.6, 0.4, 0.3, 0.0},
                         Shape{1.0, 0.3, 0.8, 0.01, 0.9}, Shape{2.0, 2.6, 0.4, 0.3, 1.7},
                         Shape{3.0, -0.5, 0.6, 0.001, 0.4}}) {
    LoopScope scope;
    ShellModel s;
    const std::int32_t p = s.section(s.material(kE, kNu), sh.t, 3);
    for (const auto &x : {std::array<double, 2>{0, 0}, std::array<double, 2>{sh.x2, 0},
                          std::array<double, 2>{sh.x3, sh.y3}}) {
      const auto q = turnedPoint(sh.angle, x[0], x[1]);
      s.node(q[0], q[1], q[2]);
    }
    s.tri(1, 2, 3, p);
    s.finish();
    s.stiffness();
    const std::vector<double> k = dense(s);
    // Zero eigenvalues of the rows and columns `dofs` (of six per corner), and the smallest of the
    // others over the largest.
    auto count = [&](const std::vector<int> &dofs) {
      const int n = 3 * static_cast<int>(dofs.size());
      std::vector<double> sub(static_cast<size_t>(n) * n);
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
          sub[static_cast<size_t>(a + n * b)] =
              k[static_cast<size_t>((6 * (a % 3) + dofs[static_cast<size_t>(a / 3)]) +
                                    18 * (6 * (b % 3) + dofs[static_cast<size_t>(b / 3)]))];
      const auto e = eigenvalues(sub, n);
      double big = 0;
      for (const double v : e) big = std::max(big, std::abs(v));
      int zero = 0;
      double smallest = big;
      for (const double v : e) {
        EXPECT_GT(v, -1e-10 * big);
        if (std::abs(v) < 1e-10 * big)
          ++zero;
        else
          smallest = std::min(smallest, v);
      }
      EXPECT_GT(smallest, 1e-9 * big) << sh.x2 << " " << sh.t;
      return zero;
    };
    if (sh.angle == 0.0) {
      EXPECT_EQ(count({0, 1, 5}), 3) << sh.x2 << " " << sh.t; // u, v, turn about z
      EXPECT_EQ(count({2, 3, 4}), 3) << sh.x2 << " " << sh.t; // w, turns about x and y
    }
    EXPECT_EQ(count({0, 1, 2, 3, 4, 5}), 6) << sh.x2 << " " << sh.t;
  }
}

// A rigid motion of one increment under analysis control 2, by 0.1 to 3 rad about the local x,
// the local y, the normal or an oblique axis, with and without a translation, from the initial
// place or from one already turned: the corners' translations are those of the turn about corner
// 1 (plus the translation) and every corner turns by the same rotation vector. The triangle holds
// committed layer stresses (membrane, bending and transverse shear) and drilling strains. A rigid
// motion strains nothing: the committed layer strains, stresses and drilling strains stay as they
// were, and the nodal forces are those of the start turned by the motion, moments included.
// Measured: 1e-13 at most. (With the chord's turn taken as its slopes, and the drilling strain as
// the corner's turn less the membrane's linear turn on the current corners, these motions strained
// the layers by up to 2.2e-6, 2.5e-3 and 0.56 at 0.1, 1 and 3 rad, and the drilling term by up to
// 1.6e-4, 0.16 and 2.8.)
TEST(Trish, ARigidMotionOfAnySizeLeavesTheStateAndTurnsTheForces) {
  using V3 = std::array<double, 3>;
  // Rodrigues' rotation by phi about the unit axis e.
  auto turn = [](const V3 &e, double phi, const V3 &v) {
    const double c = std::cos(phi), sn = std::sin(phi), d = e[0] * v[0] + e[1] * v[1] + e[2] * v[2];
    const V3 w{e[1] * v[2] - e[2] * v[1], e[2] * v[0] - e[0] * v[2], e[0] * v[1] - e[1] * v[0]};
    V3 r;
    for (size_t i = 0; i < 3; ++i) r[i] = v[i] * c + w[i] * sn + e[i] * d * (1 - c);
    return r;
  };
  auto unit = [](V3 v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double &x : v) x /= l;
    return v;
  };
  const double angle = 0.9;
  const V3 ex = unit({1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0.0}); // local axes of the triangle
  const V3 ez = unit({-0.5 * std::sin(angle), 0.5 * std::sin(angle), std::cos(angle)});
  const V3 ey{ez[1] * ex[2] - ez[2] * ex[1], ez[2] * ex[0] - ez[0] * ex[2],
              ez[0] * ex[1] - ez[1] * ex[0]};
  const V3 axes[4] = {ex, ey, ez, unit({0.6, -0.48, 0.64})};
  const V3 before = unit({0.2, 0.9, -0.3}); // the turn of the start already turned
  double largest = 0.0;
  for (const V3 &axis : axes)
    for (const double phi : {0.1, 0.5, 1.0, 2.0, 3.0})
      for (const V3 move : {V3{0, 0, 0}, V3{0.7, -1.3, 0.4}})
        for (const bool turned : {false, true}) {
          LoopScope scope;
          auto s = tangentTriangle(angle, -1, 0, 0);
          ASSERT_EQ(s->neqns, 18);
          for (int g = 1; g <= 4; ++g)
            for (int k = 1; k <= 2; ++k) {
              s->sg(s->sgsh, 1, k, g, 1) = 105.0 + (k == 2 ? 60.0 : -60.0);
              s->sg(s->sgsh, 1, k, g, 2) = -40.0;
              s->sg(s->sgsh, 1, k, g, 4) = 30.0;
              s->sg(s->sgsh, 1, k, g, 5) = 20.0;
              s->sg(s->sgsh, 1, k, g, 6) = -15.0;
            }
          for (int k = 1; k <= 3; ++k) s->shdrl[static_cast<size_t>(k)] = 1e-4 * k;
          const std::vector<double> sg0 = s->sgsh, dr0 = s->shdrl;
          // The start: the initial place, or turned by 0.8 about `before` through corner 1 and
          // moved (the rotations of the start are not the triangle's concern).
          V3 x0[3];
          for (int a = 0; a < 3; ++a) {
            V3 r, q;
            for (size_t c = 0; c < 3; ++c) {
              q[c] = s->coord0[static_cast<size_t>(3 * a) + c];
              r[c] = q[c] - s->coord0[c];
            }
            const V3 rt = turned ? turn(before, 0.8, r) : r;
            for (size_t c = 0; c < 3; ++c) {
              x0[a][c] = s->coord0[c] + rt[c] + (turned ? 0.3 * (c + 1.0) : 0.0);
              s->disp[static_cast<size_t>(6 * a) + c] = x0[a][c] - q[c];
            }
          }
          const V3 e = turned ? turn(before, 0.8, axis) : axis;
          s->forces(0, 2);
          const std::vector<double> f0 = s->fint;
          double big = 0;
          for (const double v : f0) big = std::max(big, std::abs(v));
          // The motion of the increment.
          for (int a = 0; a < 3; ++a) {
            V3 r;
            for (size_t c = 0; c < 3; ++c) r[c] = x0[a][c] - x0[0][c];
            const V3 rt = turn(e, phi, r);
            for (size_t c = 0; c < 3; ++c) {
              s->ddisp[static_cast<size_t>(6 * a) + c] = rt[c] - r[c] + move[c];
              s->ddisp[static_cast<size_t>(6 * a + 3) + c] = phi * e[c];
            }
          }
          s->forces(1, 2);
          const std::string where = "axis " + std::to_string(axis[0]) + " " +
                                    std::to_string(axis[2]) + ", phi " + std::to_string(phi) +
                                    (turned ? ", turned start" : "");
          for (size_t i = 0; i < s->essh.size(); ++i) {
            EXPECT_NEAR(s->essh[i], 0.0, 1e-12) << where;
            EXPECT_NEAR(s->sgsh[i], sg0[i], 1e-7) << where;
            largest = std::max(largest, std::abs(s->essh[i]));
          }
          for (int k = 1; k <= 3; ++k) {
            const double d = s->shdrl[static_cast<size_t>(k)] - dr0[static_cast<size_t>(k)];
            EXPECT_NEAR(d, 0.0, 1e-12) << where;
            largest = std::max(largest, std::abs(d));
          }
          for (int a = 0; a < 3; ++a)
            for (int j = 0; j < 2; ++j) {
              V3 v;
              for (size_t c = 0; c < 3; ++c) v[c] = f0[static_cast<size_t>(6 * a + 3 * j) + c];
              const V3 r = turn(e, phi, v);
              for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(s->fint[static_cast<size_t>(6 * a + 3 * j) + c], r[c], 1e-9 * big)
                    << where << ", corner " << a + 1 << " component " << 3 * j + c + 1;
            }
        }
  RecordProperty("largest", (std::ostringstream{} << std::scientific << largest).str());
}

TEST(Trish, TheElementMatrixTurnsWithTheTriangle) {
  // The same triangle in the x-y plane and turned in space: K_turned = R K_flat R^T node block by
  // node block, the drilling term included.
  LoopScope scope;
  const double ang = 1.1, ax[3] = {0.2, -0.6, 0.77};
  const double n = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
  const double u[3] = {ax[0] / n, ax[1] / n, ax[2] / n}, c = std::cos(ang), sn = std::sin(ang);
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double cr = i == j ? 0.0 : ((j == (i + 1) % 3) ? -u[(i + 2) % 3] : u[(i + 1) % 3]);
      r[i][j] = (i == j ? c : 0.0) + (1 - c) * u[i] * u[j] + sn * cr;
    }
  const double loc[3][3] = {{0, 0, 0}, {1.2, 0, 0}, {0.4, 0.9, 0}};
  std::vector<double> k[2];
  for (int turned = 0; turned < 2; ++turned) {
    auto s = std::make_unique<ShellModel>();
    const std::int32_t p = s->section(s->material(kE, kNu), 0.08, 3);
    for (const auto &x : loc) {
      double g[3];
      for (int i = 0; i < 3; ++i)
        g[i] = turned ? r[i][0] * x[0] + r[i][1] * x[1] + r[i][2] * x[2] : x[i];
      s->node(g[0], g[1], g[2]);
    }
    s->tri(1, 2, 3, p);
    s->finish();
    s->stiffness();
    k[turned] = dense(*s);
  }
  std::vector<double> rk(18 * 18, 0.0); // R K_flat R^T
  for (int bi = 0; bi < 6; ++bi)
    for (int bj = 0; bj < 6; ++bj)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double sum = 0;
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
              sum +=
                  r[i][p] * k[0][static_cast<size_t>((3 * bi + p) + 18 * (3 * bj + q))] * r[j][q];
          rk[static_cast<size_t>((3 * bi + i) + 18 * (3 * bj + j))] = sum;
        }
  double big = 0;
  for (double v : k[1]) big = std::max(big, std::abs(v));
  for (size_t i = 0; i < rk.size(); ++i)
    EXPECT_NEAR(k[1][i], rk[i], 1e-10 * big) << i % 18 << " " << i / 18;
}

} // namespace
} // namespace tamos
