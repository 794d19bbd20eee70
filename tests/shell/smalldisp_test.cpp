// Shells under the analysis controls that are not large-displacement (0, which the linear analysis
// passes as well): their nodal forces are linear in the displacements and are the matrix they
// assemble times the increments, on top of what the committed stresses give; control 2 keeps the
// moving geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "trimodel.hpp"

namespace tamos {
namespace {

using test::LoopScope;
using test::ShellModel;

constexpr double kE = 2.1e5, kNu = 0.3;
using Vec = std::vector<double>;

struct Shape {
  const char *name;
  std::int32_t type; // 20 four-node shell, 21 triangle
  int nodes;
};

// A flat element turned in space (its plane is normal to n), so that each of its dofs couples
// with all three global directions; corners from the local points (x, y).
std::unique_ptr<ShellModel> turnedShell(const Shape &sh, std::array<double, 3> &n) {
  const double a = 0.7, c = std::cos(a), s = std::sin(a);
  // Local axes: e1 = (c, s, 0), e2 = (-s c, c c, s) / ..., e3 = e1 x e2.
  const std::array<double, 3> e1{c, s, 0.0}, e2{-s * c, c * c, s};
  n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  auto m = std::make_unique<ShellModel>();
  const std::int32_t p = m->section(m->material(kE, kNu), 0.05, 2, sh.type);
  const double local[4][2] = {{0.0, 0.0}, {1.1, 0.1}, {1.2, 0.9}, {0.1, 0.8}};
  for (int k = 0; k < sh.nodes; ++k) {
    const double x = local[k][0], y = local[k][1];
    m->node(1.0 + x * e1[0] + y * e2[0], 2.0 + x * e1[1] + y * e2[1], x * e1[2] + y * e2[2]);
  }
  if (sh.nodes == 4)
    m->shell(1, 2, 3, 4, p);
  else
    m->tri(1, 2, 3, p);
  m->finish();
  return m;
}

// Increments of every dof: translations of size t, rotations of size r with no part about the
// normal n (the drilling term of the matrix has no partner in the forces).
Vec increments(int nodes, double t, double r, const std::array<double, 3> &n) {
  Vec u(static_cast<size_t>(6 * nodes));
  for (int i = 0; i < 6 * nodes; ++i)
    u[static_cast<size_t>(i)] = (i % 6 < 3 ? t : r) * std::sin(1.0 + 2.0 * i);
  for (int a = 0; a < nodes; ++a) {
    double *w = &u[static_cast<size_t>(6 * a + 3)];
    const double d = w[0] * n[0] + w[1] * n[1] + w[2] * n[2];
    for (int k = 0; k < 3; ++k) w[k] -= d * n[static_cast<size_t>(k)];
  }
  return u;
}

// The nodal forces of the force pass at increments u (no commit), by node and dof.
Vec forces(ShellModel &s, const Vec &u, std::int32_t kanal) {
  std::copy(u.begin(), u.end(), s.ddisp.begin());
  s.forces(0, kanal);
  Vec f(u.size());
  for (int a = 1; a <= static_cast<int>(u.size()) / 6; ++a)
    for (int d = 1; d <= 6; ++d)
      f[static_cast<size_t>(6 * (a - 1) + d - 1)] = s.fint[static_cast<size_t>(s.eq(a, d) - 1)];
  return f;
}

double largest(const Vec &v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::abs(x));
  return m;
}

class SmallDisplacement : public ::testing::TestWithParam<Shape> {};

// At turns of 0.2 rad and translations of 5% of the size, doubling or reversing the increments
// doubles or reverses the forces exactly (to round-off) under control 0; under control 2 the
// same increments give forces that miss twice the single ones by more than 1% (the stretch of
// the turned element), which shows that the increments are large enough to tell.
TEST_P(SmallDisplacement, ForcesAreLinearInTheIncrementsUnderControlZeroOnly) {
  const Shape &sh = GetParam();
  LoopScope scope;
  std::array<double, 3> n{};
  auto s = turnedShell(sh, n);
  const Vec u = increments(sh.nodes, 0.05, 0.2, n);
  Vec u2(u), um(u);
  for (size_t i = 0; i < u.size(); ++i) u2[i] = 2 * u[i], um[i] = -u[i];

  const Vec f = forces(*s, u, 0), f2 = forces(*s, u2, 0), fm = forces(*s, um, 0);
  const double scale = largest(f);
  ASSERT_GT(scale, 0.0);
  for (size_t i = 0; i < u.size(); ++i) {
    EXPECT_NEAR(f2[i], 2 * f[i], 1e-12 * scale) << sh.name << " dof " << i + 1;
    EXPECT_NEAR(fm[i], -f[i], 1e-12 * scale) << sh.name << " dof " << i + 1;
  }

  const Vec g = forces(*s, u, 2), g2 = forces(*s, u2, 2);
  double miss = 0;
  for (size_t i = 0; i < u.size(); ++i) miss = std::max(miss, std::abs(g2[i] - 2 * g[i]));
  EXPECT_GT(miss, 1e-2 * largest(g)) << sh.name;
}

// With committed layer stresses (membrane and bending, global components for the four-node
// shell, element axes for the triangle: both are read as they are stored) the forces at the
// increments u are those of the stresses alone plus the first pass's matrix times u: the
// stresses do not turn with the increment and the geometry does not move. (The four-node shell's
// matrix and its force operator agree to about 1e-8 even at rest, as its tangent check shows;
// the triangle's to round-off.)
TEST_P(SmallDisplacement, ForcesAreTheStressForcesPlusTheMatrixTimesTheIncrements) {
  const Shape &sh = GetParam();
  LoopScope scope;
  std::array<double, 3> n{};
  auto s = turnedShell(sh, n);
  for (int g = 1; g <= 4; ++g)
    for (int k = 1; k <= 2; ++k) {
      s->sg(s->sgsh, 1, k, g, 1) = 105.0 + (k == 2 ? 40.0 : -40.0);
      s->sg(s->sgsh, 1, k, g, 2) = 50.0;
      s->sg(s->sgsh, 1, k, g, 4) = 20.0;
    }
  const Vec u = increments(sh.nodes, 0.05, 0.2, n);
  const Vec zero(u.size(), 0.0);
  const Vec f0 = forces(*s, zero, 0), f = forces(*s, u, 0);
  s->stiffness(1, 0);
  Vec ku(u.size(), 0.0);
  const int nd = 6 * sh.nodes;
  for (int i = 0; i < nd; ++i)
    for (int j = 0; j < nd; ++j)
      ku[static_cast<size_t>(i)] += s->k(s->eq(i / 6 + 1, i % 6 + 1), s->eq(j / 6 + 1, j % 6 + 1)) *
                                    u[static_cast<size_t>(j)];
  const double scale = largest(ku);
  ASSERT_GT(largest(f0), 0.0);
  for (size_t i = 0; i < u.size(); ++i)
    EXPECT_NEAR(f[i] - f0[i], ku[i], 1e-7 * scale) << sh.name << " dof " << i + 1;
  // The stiffness pass sees the same element whatever the increments (and changes no state).
  const Vec k1 = ku;
  std::copy(u.begin(), u.end(), s->ddisp.begin());
  s->stiffness(2, 0);
  for (int i = 0; i < nd; ++i) {
    double sum = 0;
    for (int j = 0; j < nd; ++j)
      sum += s->k(s->eq(i / 6 + 1, i % 6 + 1), s->eq(j / 6 + 1, j % 6 + 1)) *
             u[static_cast<size_t>(j)];
    EXPECT_NEAR(sum, k1[static_cast<size_t>(i)], 1e-12 * scale) << sh.name << " dof " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SmallDisplacement,
                         ::testing::Values(Shape{"four-node shell", 20, 4},
                                           Shape{"triangle", 21, 3}),
                         [](const ::testing::TestParamInfo<Shape> &i) {
                           return std::string(i.param.type == 20 ? "FourNode" : "Triangle");
                         });

} // namespace
} // namespace tamos
