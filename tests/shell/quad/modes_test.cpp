// The zero-energy modes of one free four-node shell, for a table of shapes: its matrix less the
// drilling term has exactly the six rigid-body modes and the four turns about the corner
// directors; with the drilling term, exactly the six.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../trimodel.hpp"
#include "shell/quad/quad.hpp"

namespace tamos {
namespace {

using test::eigenvalues;
using test::LoopScope;
using test::ShellModel;
using Vec3 = std::array<double, 3>;

struct Shape {
  const char *name;
  std::array<Vec3, 4> x;
};

class QuadModes : public ::testing::TestWithParam<Shape> {};

TEST_P(QuadModes, RigidBodyAndDrillingModesOnly) {
  const Shape &sh = GetParam();
  LoopScope scope;
  auto s = std::make_unique<ShellModel>();
  const double e = 2.1e5, nu = 0.3, t = 0.1;
  const std::int32_t p = s->section(s->material(e, nu), t, 2, 20);
  for (const Vec3 &x : sh.x) s->node(x[0], x[1], x[2]);
  s->shell(1, 2, 3, 4, p);
  s->finish();
  s->stiffness(1, 0);
  ASSERT_EQ(s->neqns, 24);
  // The element matrix in its dof order, and the drilling term alone: the two Gauss points
  // through the thickness weigh 1 each.
  std::vector<double> k(24 * 24), drill(16 * 300, 0.0);
  NodalSlots x;
  SlotGroup<4> thk;
  for (int a = 1; a <= 4; ++a) {
    thk(a, 1) = t;
    for (int c = 1; c <= 3; ++c) x(nodal(a, c), 1) = sh.x[static_cast<size_t>(a - 1)][c - 1];
  }
  Slots kd;
  drillk(1, 1, 2 * e / (2 * (1 + nu)), thk, x, kd);
  drill4(1, 1, 300, Span<double>(drill), kd, x);
  for (int i = 1; i <= 24; ++i)
    for (int j = 1; j <= 24; ++j)
      k[static_cast<size_t>((i - 1) + 24 * (j - 1))] =
          s->k(s->eq((i - 1) / 6 + 1, (i - 1) % 6 + 1), s->eq((j - 1) / 6 + 1, (j - 1) % 6 + 1));
  std::vector<double> bare = k;
  for (int i = 1; i <= 24; ++i)
    for (int j = 1; j <= 24; ++j)
      bare[static_cast<size_t>((i - 1) + 24 * (j - 1))] -=
          drill[static_cast<size_t>(packedPos(std::min(i, j), std::max(i, j), 24) - 1)];

  // Count the eigenvalues below 1e-9 of the largest; the next one must stand clear of them.
  auto zeros = [](const std::vector<double> &m, double &gap) {
    const std::vector<double> ev = eigenvalues(m, 24);
    const double top = ev.back();
    int n = 0;
    while (n < 24 && std::abs(ev[static_cast<size_t>(n)]) < 1e-9 * top) ++n;
    gap = n < 24 ? ev[static_cast<size_t>(n)] / top : 0.0;
    for (double v : ev) EXPECT_GT(v, -1e-9 * top) << "a negative eigenvalue";
    return n;
  };
  double gapBare = 0, gapFull = 0;
  EXPECT_EQ(zeros(bare, gapBare), 10) << sh.name;
  EXPECT_GT(gapBare, 1e-7) << sh.name;
  EXPECT_EQ(zeros(k, gapFull), 6) << sh.name;
  EXPECT_GT(gapFull, 1e-7) << sh.name;
  RecordProperty("smallest nonzero without drilling", std::to_string(gapBare));
  RecordProperty("smallest nonzero with drilling", std::to_string(gapFull));

  // The four further zeros of the bare matrix are the turns about the corner directors.
  for (int a = 1; a <= 4; ++a) {
    std::vector<double> v(24, 0.0);
    for (int c = 0; c < 3; ++c)
      v[static_cast<size_t>(6 * (a - 1) + 3 + c)] = s->shax[static_cast<size_t>(3 * (a - 1) + c)];
    double big = 0, out = 0;
    for (int i = 0; i < 24; ++i) {
      double r = 0;
      for (int j = 0; j < 24; ++j)
        r += bare[static_cast<size_t>(i + 24 * j)] * v[static_cast<size_t>(j)];
      out = std::max(out, std::abs(r));
      big = std::max(big, std::abs(bare[static_cast<size_t>(i * 25)]));
    }
    EXPECT_LT(out, 1e-10 * big) << sh.name << " corner " << a;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, QuadModes,
    ::testing::Values(
        Shape{"flat square", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}},
        Shape{"trapezoid", {{{0, 0, 0}, {2, 0, 0}, {1.5, 1, 0}, {0.5, 1, 0}}}},
        Shape{"irregular", {{{0, 0, 0}, {1.3, 0.2, 0}, {1.0, 0.9, 0}, {0.1, 1.4, 0}}}},
        Shape{"warped", {{{0, 0, 0}, {1.1, 0.1, 0.08}, {1.2, 0.9, -0.06}, {0.1, 0.8, 0.09}}}},
        Shape{"long and thin", {{{0, 0, 0}, {5, 0, 0}, {5, 0.4, 0}, {0, 0.4, 0}}}}),
    [](const ::testing::TestParamInfo<Shape> &i) {
      std::string n = i.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

} // namespace
} // namespace tamos
