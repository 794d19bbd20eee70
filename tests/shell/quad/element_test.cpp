// The four-node shell through the shell loops: its element matrix against the central differences
// of its nodal forces at stressed, turned states, and the tangent it cannot condense.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../trimodel.hpp"
#include "support/tangentcheck.hpp"

namespace tamos {
namespace {

using test::LoopScope;
using test::ShellModel;

constexpr double kE = 2.1e5, kNu = 0.3;

using Vec3 = std::array<double, 3>;

// The rotation that the element applies to a director over an increment theta: the Cayley turn
// of theta/2, twice.
Vec3 turned(const Vec3 &d, const Vec3 &theta) {
  const Vec3 h{theta[0] / 2, theta[1] / 2, theta[2] / 2};
  const double k = 2.0 / (4.0 + h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  auto once = [&](const Vec3 &v) {
    const Vec3 c{h[1] * v[2] - h[2] * v[1], h[2] * v[0] - h[0] * v[2], h[0] * v[1] - h[1] * v[0]};
    const Vec3 cc{h[1] * c[2] - h[2] * c[1], h[2] * c[0] - h[0] * c[2], h[0] * c[1] - h[1] * c[0]};
    return Vec3{v[0] + 2 * k * c[0] + k * cc[0], v[1] + 2 * k * c[1] + k * cc[1],
                v[2] + 2 * k * c[2] + k * cc[2]};
  };
  return once(once(d));
}

// The element matrix is held against the symmetric part of the force derivative, rotations about
// the directors projected out (where the rotation vector's composition, which the matrix takes
// as a spin, weighs most against the drilling term's small stiffness), entries on the scale
// sqrt(d_i d_j). It is formed in the end-of-increment geometry while the strains are measured in
// the mid-increment one, and its initial-stress terms are those of the membrane forces on the
// translations (none for the bending stresses, none on the rotations); what it misses grows with
// the increment and the stress. Measured: at rest 0; increments 1e-6 1e-6; rotations 0.01
// 5.9e-3; membrane stress E/2000 3.8e-4, E/200 3.8e-3 (4.3e-3 without the initial-stress terms);
// bending stress E/2000 2.6e-5, E/200 2.6e-4; after a committed increment of 1e-3 (turns 1e-2)
// 3.0e-3, of 1e-2 (turns 0.1, stresses about E/100) 2.8e-2. The bounds hold those with a margin.
// Under analysis control 0 the shell stays on its initial geometry, its forces are linear in the
// displacements and the matrix is their derivative at any state, the drilling term's included
// (0 with stresses of E/200 and turns of 0.2 after a committed increment).
struct TangentState {
  const char *name;
  double angle;   // turn of the shell in space
  double sigma;   // committed membrane stress xx (half of it in yy), global components
  double bend;    // committed bending stress, + at the upper points, - at the lower
  double u, r;    // size of the translation and rotation increments
  int kanal;      // 2: initial-stress terms; 1: moving geometry without them
  double bound;   // largest error accepted
  double pre = 0; // size of a committed increment before the state (rotations 10 times it)
};

class QuadTangent : public ::testing::TestWithParam<TangentState> {};

TEST_P(QuadTangent, AgainstCentralDifferencesOfTheForces) {
  const TangentState &st = GetParam();
  LoopScope scope;
  auto s = std::make_unique<ShellModel>();
  const std::int32_t p = s->section(s->material(kE, kNu), 0.05, 2, 20);
  const double c = std::cos(st.angle), sn = std::sin(st.angle);
  // A skewed, slightly warped quadrilateral turned about (1, 1, 0)/sqrt 2.
  auto at = [&](double x, double y, double z) {
    const double h = (x + y) / 2, d = (x - y) / 2;
    return Vec3{h + d * c - z * sn / std::sqrt(2.0), h - d * c + z * sn / std::sqrt(2.0),
                d * sn * std::sqrt(2.0) + z * c};
  };
  for (auto [x, y, z] :
       {std::array{0.0, 0.0, 0.0}, {1.1, 0.1, 0.02}, {1.2, 0.9, -0.01}, {0.1, 0.8, 0.03}}) {
    const Vec3 q = at(x, y, z);
    s->node(q[0], q[1], q[2]);
  }
  s->shell(1, 2, 3, 4, p);
  s->finish();
  for (int g = 1; g <= 4; ++g)
    for (int k = 1; k <= 2; ++k) {
      s->sg(s->sgsh, 1, k, g, 1) = st.sigma + (k == 2 ? st.bend : -st.bend);
      s->sg(s->sgsh, 1, k, g, 2) = st.sigma / 2;
    }
  if (st.pre != 0) {
    for (int i = 0; i < 24; ++i)
      s->ddisp[static_cast<size_t>(i)] =
          (i % 6 < 3 ? st.pre : 10 * st.pre) * std::cos(0.3 + 1.7 * i);
    s->forces(1, st.kanal);
    for (int i = 0; i < 24; ++i) s->disp[static_cast<size_t>(i)] = s->ddisp[static_cast<size_t>(i)];
  }
  test::Vec u(24);
  for (int i = 0; i < 24; ++i)
    u[static_cast<size_t>(i)] = (i % 6 < 3 ? st.u : st.r) * std::sin(1.0 + 2.0 * i);
  const test::LoopElement loop{s->m, s->an, s->neqns, st.kanal, 2};
  const test::TangentCheck t =
      test::checkTangent(loop.force(), loop.stiffness(), u, test::nodeSteps(4, 1e-7, 1e-7));
  std::vector<Vec3> dir(4);
  for (size_t a = 0; a < 4; ++a)
    dir[a] = st.kanal > 0
                 ? turned({s->shax[12 * 0 + 3 * a], s->shax[3 * a + 1], s->shax[3 * a + 2]},
                          {u[6 * a + 3], u[6 * a + 4], u[6 * a + 5]})
                 : Vec3{s->shax[3 * a], s->shax[3 * a + 1], s->shax[3 * a + 2]};
  std::vector<double> sym(24 * 24);
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 24; ++j)
      sym[static_cast<size_t>(i + 24 * j)] =
          (t.jac[static_cast<size_t>(i + 24 * j)] + t.jac[static_cast<size_t>(j + 24 * i)]) / 2;
  // The largest error over all entries, each on the scale sqrt(d_i d_j) of its diagonal terms.
  auto largest = [](const std::vector<double> &a, const std::vector<double> &b, int &wi, int &wj) {
    double err = 0;
    for (int i = 0; i < 24; ++i)
      for (int j = 0; j < 24; ++j) {
        const double di = std::max(std::abs(a[static_cast<size_t>(i * 25)]),
                                   std::abs(b[static_cast<size_t>(i * 25)]));
        const double dj = std::max(std::abs(a[static_cast<size_t>(j * 25)]),
                                   std::abs(b[static_cast<size_t>(j * 25)]));
        if (di * dj == 0) continue;
        const double e =
            std::abs(a[static_cast<size_t>(i + 24 * j)] - b[static_cast<size_t>(i + 24 * j)]) /
            std::sqrt(di * dj);
        if (e > err) err = e, wi = i + 1, wj = j + 1;
      }
    return err;
  };
  int wi = 0, wj = 0;
  const double err = largest(test::project(t.k, 24, dir), test::project(sym, 24, dir), wi, wj);
  // The drilling term is in the forces as well as in the matrix: on the initial geometry, and at
  // rest on any, the whole matrix, rotations about the directors included, is the derivative.
  if (st.kanal == 0 || st.r == 0) {
    int di = 0, dj = 0;
    const double whole = largest(t.k, sym, di, dj);
    EXPECT_LT(whole, std::max(st.bound, 1e-7))
        << st.name << " (whole matrix) at " << di << "," << dj << "\n"
        << t.report();
  }
  EXPECT_LT(err, st.bound) << st.name << " at " << wi << "," << wj << "\n" << t.report();
  RecordProperty("error", std::to_string(err));
}

INSTANTIATE_TEST_SUITE_P(
    States, QuadTangent,
    ::testing::Values(
        TangentState{"flat, unstressed, at rest", 0.0, 0, 0, 0, 0, 0, 1e-7},
        TangentState{"turned, unstressed, at rest", 0.9, 0, 0, 0, 0, 2, 1e-7},
        TangentState{"turned, small increments", 0.9, 0, 0, 1e-6, 1e-6, 2, 1e-5},
        TangentState{"turned, rotations 0.01", 0.9, 0, 0, 1e-3, 1e-2, 2, 1e-2},
        TangentState{"turned, membrane stress E/2000", 0.9, 105, 0, 1e-6, 1e-6, 2, 1e-3},
        TangentState{"turned, bending stress E/2000", 0.9, 0, 105, 1e-6, 1e-6, 2, 5e-4},
        TangentState{"turned, membrane stress E/200, no initial stress", 0.9, 1050, 0, 1e-6, 1e-6,
                     1, 1e-2},
        TangentState{"turned, membrane stress E/200", 0.9, 1050, 0, 1e-6, 1e-6, 2, 1e-2},
        TangentState{"turned, bending stress E/200", 0.9, 0, 1050, 1e-6, 1e-6, 2, 3e-3},
        TangentState{"after a committed increment 1e-3, turns 1e-2", 0.9, 0, 0, 1e-6, 1e-6, 2, 5e-3,
                     1e-3},
        TangentState{"after a committed increment 1e-2, turns 0.1", 0.9, 0, 0, 1e-6, 1e-6, 2, 6e-2,
                     1e-2},
        TangentState{"control 0, stressed, rotations 0.2, after a committed increment", 0.9, 1050,
                     1050, 5e-2, 0.2, 0, 1e-6, 1e-2}));

TEST(QuadElement, ATangentWithoutThicknessNormalStiffnessEndsTheAnalysisNamingTheShell) {
  // An elastic layer of Poisson's ratio 0.7 (G = E/3.4, between E/4 and E/3): its thickness-normal
  // diagonal lambda + 2G = G (4G - E)/(3G - E) is negative, and the condensation to zero normal
  // stress would divide by it. The shell adds nothing and the pass notes -8.
  LoopScope scope;
  auto s = std::make_unique<ShellModel>();
  const std::int32_t p = s->section(s->material(kE, 0.7), 0.05, 2, 20);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) s->node(x, y, 0.0);
  s->shell(1, 2, 3, 4, p);
  s->finish();
  s->stiffness();
  EXPECT_EQ(s->fault, -8);
  EXPECT_NE(scope.screenText().find("element id=    7001: thickness-normal stiffness of a layer "
                                    "not positive; error code=  -8"),
            std::string::npos)
      << scope.screenText();
  for (std::int32_t i = 1; i <= s->neqns; ++i) EXPECT_EQ(s->k(i, i), 0.0) << i;
}

// Under control 1 a force pass hands its directors and drilling strains to the loop, which keeps
// them only in a commit pass: a pass without commit leaves them bit-identical; a commit turns the
// directors of a flat square by its nodes' rotation about x, e_z to (0, -sin t, cos t), and keeps
// the drilling strains of a turn of one node about the normal.
TEST(QuadElement, TheLoopKeepsTheTrialDirectorsAndDrillingStrainsOnlyWhenItCommits) {
  LoopScope scope;
  auto s = std::make_unique<ShellModel>();
  const std::int32_t p = s->section(s->material(kE, kNu), 0.05, 2, 20);
  for (auto [x, y] : {std::array{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) s->node(x, y, 0.0);
  s->shell(1, 2, 3, 4, p);
  s->finish();
  const double t = 0.01, phi = 1e-3;
  for (int a = 0; a < 4; ++a) s->ddisp[static_cast<size_t>(6 * a + 3)] = t;
  s->ddisp[5] = phi; // node 1 turns about the normal
  const std::vector<double> shax = s->shax, shdrl = s->shdrl;
  s->forces(0, 1);
  EXPECT_EQ(s->shax, shax);
  EXPECT_EQ(s->shdrl, shdrl);
  s->forces(1, 1);
  for (int a = 1; a < 4; ++a) { // node 1 turns about the normal as well
    EXPECT_NEAR(s->shax[static_cast<size_t>(3 * a)], 0.0, 1e-14) << a;
    EXPECT_NEAR(s->shax[static_cast<size_t>(3 * a + 1)], -std::sin(t), 1e-12) << a;
    EXPECT_NEAR(s->shax[static_cast<size_t>(3 * a + 2)], std::cos(t), 1e-12) << a;
  }
  bool drilled = false;
  for (int g = 0; g < 4; ++g) drilled = drilled || s->shdrl[static_cast<size_t>(g)] != 0.0;
  EXPECT_TRUE(drilled);
}

} // namespace
} // namespace tamos
