// Point matrix, point stiffness, internal force and drilling terms of the four-node shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "element/element.hpp"
#include "shell/quad/quadkit.hpp"

namespace tamos {
namespace {

using Ext = std::array<double, 9>;
using M9 = std::array<std::array<double, 9>, 9>;
// The five stresses sxx, syy, txy, tyz, tzx.
using Stress = std::array<double, 5>;

// Extended index (0-based) of generalized strain a (0-based): eps_zz (2) is condensed out.
constexpr int kExt[8] = {0, 1, 3, 4, 5, 6, 7, 8};

// Half the sum over i, j, k of s_jk du_i/dx_j du_i/dx_k (szz = 0), the displacement gradient
// written through the extended strains: du/dy = (gxy + wxy)/2, dv/dx = (gxy - wxy)/2, ...
double initialStressEnergy(const Ext &e, const Stress &st) {
  double L[3][3];
  L[0][0] = e[0], L[1][1] = e[1], L[2][2] = e[2];
  L[0][1] = (e[3] + e[6]) / 2, L[1][0] = (e[3] - e[6]) / 2;
  L[1][2] = (e[4] + e[7]) / 2, L[2][1] = (e[4] - e[7]) / 2;
  L[2][0] = (e[5] + e[8]) / 2, L[0][2] = (e[5] - e[8]) / 2;
  const double s[3][3] = {{st[0], st[2], st[4]}, {st[2], st[1], st[3]}, {st[4], st[3], 0.0}};
  double w = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) w += s[j][k] * L[i][j] * L[i][k];
  return w / 2;
}

// Its Hessian, by polarization on the unit vectors (exact for a quadratic form).
M9 initialStressMatrix(const Stress &st) {
  auto w = [&](int a, int b) {
    Ext e{};
    e[static_cast<size_t>(a)] += 1;
    if (b >= 0) e[static_cast<size_t>(b)] += 1;
    return initialStressEnergy(e, st);
  };
  M9 g{};
  for (int a = 0; a < 9; ++a)
    for (int b = 0; b < 9; ++b) g[a][b] = a == b ? 2 * w(a, -1) : w(a, b) - w(a, -1) - w(b, -1);
  return g;
}

// The extended 9 x 9 matrix condensed on its third strain, in the generalized strains.
std::array<std::array<double, 8>, 8> condensed(const M9 &m) {
  std::array<std::array<double, 8>, 8> d{};
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) {
      const int i = kExt[a], j = kExt[b];
      d[a][b] = m[i][j] - m[i][2] * m[2][j] / m[2][2];
    }
  return d;
}

void putStress(Slots (&s)[5], int slot, const Stress &st) {
  for (int k = 0; k < 5; ++k) s[k](slot) = st[static_cast<size_t>(k)];
}

TangentSlots randomTangent(std::mt19937 &g, bool symmetric) {
  std::uniform_real_distribution<double> u(-1, 1);
  TangentSlots c;
  for (int s = 1; s <= 16; ++s)
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) {
        if (symmetric && i > j) continue;
        c(i, j, s) = (i == j ? 4.0 : 0.0) + u(g);
        if (symmetric) c(j, i, s) = c(i, j, s);
      }
  return c;
}

// ---- pmat0, pmatgs, gsterm

// Isotropic elastic tangent: the plane-stress matrix in xx, yy with G for xy and the transverse
// shear terms of C unchanged; nothing in the skew rows and columns.
TEST(PointMatrix, IsotropicTangentGivesPlaneStress) {
  const double e = 210000, nu = 0.3, g = e / (2 * (1 + nu)), kappa = 5.0 / 6;
  const double lam = e * nu / ((1 + nu) * (1 - 2 * nu));
  TangentSlots c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c(i, j, 6) = i == j ? lam + 2 * g : lam;
  c(4, 4, 6) = g, c(5, 5, 6) = c(6, 6, 6) = kappa * g;
  PointMatSlots d;
  pmat0(6, 6, d, c);
  const double p = e / (1 - nu * nu);
  double want[8][8] = {};
  want[0][0] = want[1][1] = p;
  want[0][1] = want[1][0] = nu * p;
  want[2][2] = g;
  want[3][3] = want[4][4] = kappa * g;
  for (int a = 1; a <= 8; ++a)
    for (int b = 1; b <= 8; ++b) EXPECT_NEAR(d(a, b, 6), want[a - 1][b - 1], 1e-9) << a << b;
}

// A non-symmetric tangent: D(a, b) = C(i, j) - C(i, 3) C(3, j)/C(3, 3), factors from row 3 and
// corrections from column 3.
TEST(PointMatrix, NonSymmetricTangent) {
  std::mt19937 g(2);
  const TangentSlots c = randomTangent(g, false);
  PointMatSlots d;
  pmat0(1, 16, d, c);
  for (int s = 1; s <= 16; ++s)
    for (int a = 1; a <= 8; ++a)
      for (int b = 1; b <= 8; ++b) {
        double want = 0;
        if (a <= 5 && b <= 5) {
          const int i = kExt[a - 1] + 1, j = kExt[b - 1] + 1;
          want = c(i, j, s) - c(i, 3, s) * c(3, j, s) / c(3, 3, s);
        }
        EXPECT_NEAR(d(a, b, s), want, 1e-14);
      }
}

// gsterm is the Hessian of the initial-stress energy; it writes only its non-zero upper terms
// and the mirror image.
TEST(PointMatrix, InitialStressMatrixIsTheEnergyHessian) {
  const Stress st = {3.0, -2.0, 0.7, -1.1, 0.4};
  Slots s5[5];
  putStress(s5, 9, st);
  auto m = std::make_unique<ExtMatSlots>();
  for (int j = 1; j <= 9; ++j)
    for (int i = 1; i <= 9; ++i) m->operator()(i, j, 9) = i < j ? 0.0 : -99.0;
  m->operator()(3, 3, 9) = 42.0; // not a term of G: kept
  gsterm(9, 9, *m, s5[0], s5[1], s5[2], s5[3], s5[4]);
  const M9 g = initialStressMatrix(st);
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 9; ++j) {
      if (i == 3 && j == 3)
        EXPECT_EQ((*m)(3, 3, 9), 42.0);
      else
        EXPECT_NEAR((*m)(i, j, 9), g[i - 1][j - 1], 1e-15) << i << "," << j;
    }
}

// pmatgs condenses C + G: with no stress it is pmat0 (skew rows 0); under sxx alone the extra
// terms are sxx on (1,1), sxx/4 on (3,3), (5,5), (6,6), (8,8), (5,8), and -sxx/4 on (3,6); in
// general the condensation of C + G.
TEST(PointMatrix, InitialStressTerms) {
  std::mt19937 gen(5);
  const TangentSlots c = randomTangent(gen, true);
  Slots zero[5], uni[5], gen5[5];
  const Stress none{}, sx = {8.0, 0, 0, 0, 0}, any = {1.5, -0.8, 0.6, 2.0, -1.2};
  for (int s = 1; s <= 16; ++s)
    putStress(zero, s, none), putStress(uni, s, sx), putStress(gen5, s, any);
  PointMatSlots d0, dz, du, dg;
  pmat0(1, 16, d0, c);
  pmatgs(1, 16, dz, zero[0], zero[1], zero[2], zero[3], zero[4], c);
  pmatgs(1, 16, du, uni[0], uni[1], uni[2], uni[3], uni[4], c);
  pmatgs(1, 16, dg, gen5[0], gen5[1], gen5[2], gen5[3], gen5[4], c);
  const M9 g = initialStressMatrix(any);
  for (int s = 1; s <= 16; ++s) {
    M9 m = g;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) m[i][j] += c(i + 1, j + 1, s);
    const auto want = condensed(m);
    for (int a = 1; a <= 8; ++a)
      for (int b = 1; b <= 8; ++b) {
        EXPECT_EQ(dz(a, b, s), d0(a, b, s));
        // sxx = 8: 8 on (1,1), 2 on (3,3), (5,5), (6,6), (8,8), (5,8), (8,5), -2 on (3,6), (6,3).
        const int lo = std::min(a, b), hi = std::max(a, b);
        double extra = 0;
        if (lo == 1 && hi == 1) extra = 8.0;
        if ((lo == hi && (lo == 3 || lo == 5 || lo == 6 || lo == 8)) || (lo == 5 && hi == 8))
          extra = 2.0;
        if (lo == 3 && hi == 6) extra = -2.0;
        EXPECT_NEAR(du(a, b, s), d0(a, b, s) + extra, 1e-13) << a << "," << b;
        EXPECT_NEAR(dg(a, b, s), want[a - 1][b - 1], 1e-13) << a << "," << b;
      }
  }
}

// ---- pstiff

// A block's slot matrices, B operators and point data.
struct PointData {
  std::vector<double> k = std::vector<double>(16 * 300);
  std::unique_ptr<BmatSlots> b = std::make_unique<BmatSlots>();
  Slots w, st[5];
  TangentSlots c;
};

// The dense product sum_rq B(r, j) D(r, q) B(q, i) w over r, q < n (term (j, i) of w B^T D B).
double dense(const BmatSlots &b, const PointMatSlots &d, double w, int n, int i, int j, int s) {
  double x = 0;
  for (int r = 1; r <= n; ++r)
    for (int q = 1; q <= n; ++q) x += b(r, j, s) * d(r, q, s) * b(q, i, s);
  return w * x;
}

// The slot's packed matrix grows by term (j, i) of w B^T D B, D from pmat0 over the first five
// strains; a non-symmetric D shows that orientation. A weight of 0 adds nothing; slots outside
// the run are not touched.
TEST(Pstiff, AddsTheWeightedTripleProduct) {
  std::mt19937 g(17);
  std::uniform_real_distribution<double> u(-1, 1);
  PointData p;
  p.c = randomTangent(g, false);
  for (int s = 1; s <= 16; ++s) {
    for (int r = 1; r <= 8; ++r)
      for (int c = 1; c <= 24; ++c) (*p.b)(r, c, s) = u(g);
    p.w(s) = s == 6 ? 0.0 : 0.5 + u(g) * 0.25;
  }
  for (auto &x : p.k) x = u(g);
  std::vector<double> k = p.k;
  pstiff(4, 12, 300, Span<double>(k), *p.b, p.w, p.c, false);
  PointMatSlots d;
  pmat0(1, 16, d, p.c);
  for (int s = 1; s <= 16; ++s)
    for (int i = 1; i <= 24; ++i)
      for (int j = i; j <= 24; ++j) {
        const std::size_t at = static_cast<std::size_t>(300 * (s - 1) + packedPos(i, j, 24) - 1);
        if (s < 4 || s > 12 || s == 6) {
          EXPECT_EQ(k[at], p.k[at]);
        } else {
          EXPECT_NEAR(k[at] - p.k[at], dense(*p.b, d, p.w(s), 5, i, j, s), 1e-12);
        }
      }
}

// ---- pgeom

// The membrane forces' initial-stress terms on the flat rectangle (-a..a) x (-b..b), a = 2,
// b = 1, thickness 0.1, under the membrane stress sxx = 100 at every thickness point (weights
// summing to 2), the force per width N = 10 along x: with Ixx, Iyy, Ixy the integrals of
// N_p,x N_q,x, N_p,y N_q,y, N_p,x N_q,y over the rectangle (exact by the 2 x 2 rule), the
// translations out of the plane take N Ixx (the string), those across the force in the plane
// N Ixx/2, those along it -N Iyy/2 (the forces' own area takes up the stretch), and the two
// in-plane directions couple by -N (Iyx - Ixy)/2; the rotations take nothing.
TEST(Pgeom, MembraneForcesOnTheTranslations) {
  NodalSlots x;
  SlotGroup<4> thk;
  TensorSlots nres[4];
  const double a = 2, b = 1, t = 0.1;
  for (int c = 1; c <= 4; ++c) {
    x(nodal(c, 1), 5) = a * test::q4::kXi[c - 1];
    x(nodal(c, 2), 5) = b * test::q4::kEta[c - 1];
    thk(c, 5) = t;
  }
  for (auto &r : nres) r(1, 5) = 100.0 * 2; // sum over the points of weight times the stress
  std::vector<double> k(16 * 300, 0.0);
  pgeom(5, 5, 300, Span<double>(k), nres, thk, x);
  const double n = 100.0 * t;
  auto at = [&](int r, int c) {
    return k[static_cast<size_t>(300 * 4 + packedPos(std::min(r, c), std::max(r, c), 24) - 1)];
  };
  for (int p = 1; p <= 4; ++p)
    for (int q = 1; q <= 4; ++q) {
      SCOPED_TRACE(std::to_string(p) + " " + std::to_string(q));
      const double xp = test::q4::kXi[p - 1], xq = test::q4::kXi[q - 1];
      const double ep = test::q4::kEta[p - 1], eq = test::q4::kEta[q - 1];
      const double ixx = xp * xq * b / (8 * a) * (2 + 2.0 / 3 * ep * eq);
      const double iyy = ep * eq * a / (8 * b) * (2 + 2.0 / 3 * xp * xq);
      const double ixy = xp * eq / 4, iyx = ep * xq / 4;
      const int u = 6 * (p - 1), v = 6 * (q - 1);
      EXPECT_NEAR(at(u + 3, v + 3), n * ixx, 1e-14);
      EXPECT_NEAR(at(u + 2, v + 2), n * ixx / 2, 1e-14);
      EXPECT_NEAR(at(u + 1, v + 1), -n * iyy / 2, 1e-14);
      if (p <= q) {
        EXPECT_NEAR(at(u + 1, v + 2), -n * (iyx - ixy) / 2, 1e-14);
      }
      for (int i = 1; i <= 6; ++i)
        for (int j = 4; j <= 6; ++j) EXPECT_EQ(at(u + i, v + j), 0.0);
      EXPECT_EQ(at(u + 1, v + 3), 0.0);
      EXPECT_EQ(at(u + 2, v + 3), 0.0);
    }
  // Other slots take nothing.
  for (int r = 1; r <= 300; ++r) EXPECT_EQ(k[static_cast<size_t>(r - 1)], 0.0);
}

// ---- pforce

// Each slot's forces grow by w B^T (sxx, syy, txy, tyz, tzx) over rows 1-5, column c into member
// c; a B with nothing in its rotation columns leaves the moments alone.
TEST(Pforce, AddsTheWeightedStressResultant) {
  std::mt19937 g(23);
  std::uniform_real_distribution<double> u(-1, 1);
  PointData p;
  SlotGroup<24> f0;
  for (int s = 1; s <= 16; ++s) {
    for (int r = 1; r <= 8; ++r)
      for (int c = 1; c <= 24; ++c) (*p.b)(r, c, s) = (s == 9 && (c - 1) % 6 >= 3) ? 0.0 : u(g);
    p.w(s) = u(g);
    putStress(p.st, s, {u(g), u(g), u(g), u(g), u(g)});
    for (int c = 1; c <= 24; ++c) f0(c, s) = u(g);
  }
  SlotGroup<24> f = f0;
  pforce(2, 9, f, *p.b, p.w, p.st[0], p.st[1], p.st[2], p.st[3], p.st[4]);
  for (int s = 1; s <= 16; ++s)
    for (int c = 1; c <= 24; ++c) {
      if (s < 2 || s > 9) {
        EXPECT_EQ(f(c, s), f0(c, s));
        continue;
      }
      if (s == 9 && (c - 1) % 6 >= 3) {
        EXPECT_EQ(f(c, s), f0(c, s));
      }
      double want = 0;
      for (int r = 1; r <= 5; ++r) want += (*p.b)(r, c, s) * p.st[r - 1](s);
      EXPECT_NEAR(f(c, s) - f0(c, s), p.w(s) * want, 1e-14);
    }
}

// ---- drill4, drillf

// Drilling term on the flat square (-1..1)^2 in the xy plane, kd = 1: the full modulus on the
// mean of delta over the four points, a tenth of it on their departures from the mean. The
// rotations about z: delta_g takes N_a(g) of theta_a, the mean 1/4 of each, so the term is
// 4 (1/4)^2 + 0.1 (M_ab - 1/4) with M_ab the 2 x 2 sums of N_a N_b (4/9 on the diagonal, 2/9
// between neighbours, 1/9 across): 0.269444, 0.247222 and 0.236111. The translations enter
// through the in-plane turn omega = (dv/dx - du/dy)/2, so delta takes N_a,y/2 on u_x and -N_a,x/2
// on u_y of node a; the rotations about x and y take no part.
TEST(Drill4, FlatSquareInClosedForm) {
  NodalSlots x;
  Slots kd;
  for (int a = 1; a <= 4; ++a) {
    x(nodal(a, 1), 2) = test::q4::kXi[a - 1];
    x(nodal(a, 2), 2) = test::q4::kEta[a - 1];
  }
  kd(2) = 1.0;
  std::vector<double> k(16 * 300, 0.0);
  drill4(2, 2, 300, Span<double>(k), kd, x);
  auto at = [&](int i, int j) { return k[static_cast<size_t>(300 + packedPos(i, j, 24) - 1)]; };
  for (int a = 1; a <= 4; ++a)
    for (int b = a; b <= 4; ++b) {
      const int across = (a + 2 - 1) % 4 + 1;
      const double want = a == b        ? 0.25 + 0.1 * (4.0 / 9 - 0.25)
                          : b == across ? 0.25 + 0.1 * (1.0 / 9 - 0.25)
                                        : 0.25 + 0.1 * (2.0 / 9 - 0.25);
      EXPECT_NEAR(at(6 * a, 6 * b), want, 1e-15) << a << " " << b;
      for (int r = 4; r <= 5; ++r) EXPECT_EQ(at(6 * (a - 1) + r, 6 * b), 0.0);
    }
  // A turn of the square about z by t, u = -t y, v = t x, and the same rotation t at every node
  // leaves delta = 0: no force.
  SlotGroup<24> u, f;
  for (int a = 1; a <= 4; ++a) {
    u(6 * a - 5, 2) = -0.01 * test::q4::kEta[a - 1];
    u(6 * a - 4, 2) = 0.01 * test::q4::kXi[a - 1];
    u(6 * a, 2) = 0.01;
  }
  SlotGroup<4> none, delta;
  drillf(2, 2, f, kd, x, u, none, delta);
  for (int c = 1; c <= 24; ++c) EXPECT_NEAR(f(c, 2), 0.0, 1e-17) << c;
  // u_x = y alone: omega = -1/2 everywhere, delta = 1/2; its forces on the rotations about z are
  // kd sum_g N_a/2 = 1/2.
  SlotGroup<24> uy, fy;
  for (int a = 1; a <= 4; ++a) uy(6 * a - 5, 2) = test::q4::kEta[a - 1];
  drillf(2, 2, fy, kd, x, uy, none, delta);
  for (int a = 1; a <= 4; ++a) EXPECT_NEAR(fy(6 * a, 2), 0.5, 1e-15) << a;
  for (int g = 1; g <= 4; ++g) EXPECT_NEAR(delta(g, 2), 0.5, 1e-15) << g;
  // A committed strain of -1/2 at every point and the same u_x = y: delta = 0, no force; a
  // committed 1/2 with no displacement acts as the displacement did.
  SlotGroup<4> back, ahead, d0, d1;
  SlotGroup<24> f0, f1, zero;
  for (int g = 1; g <= 4; ++g) back(g, 2) = -0.5, ahead(g, 2) = 0.5;
  drillf(2, 2, f0, kd, x, uy, back, d0);
  drillf(2, 2, f1, kd, x, zero, ahead, d1);
  for (int c = 1; c <= 24; ++c) {
    EXPECT_NEAR(f0(c, 2), 0.0, 1e-15) << c;
    EXPECT_NEAR(f1(c, 2), fy(c, 2), 1e-15) << c;
  }
  for (int g = 1; g <= 4; ++g) {
    EXPECT_NEAR(d0(g, 2), 0.0, 1e-15) << g;
    EXPECT_EQ(d1(g, 2), 0.5) << g;
  }
}

// On warped shells the term's forces are its matrix times the displacement, and a rigid motion
// (translations w x x_a + v, rotations w) gives none: the element keeps its six rigid-body
// modes.
TEST(Drill4, ForcesAreTheMatrixTimesTheDisplacementAndRigidMotionsAreFree) {
  std::mt19937 g(29);
  NodalSlots x;
  Slots kd;
  SlotGroup<24> u, rigid;
  for (int s = 3; s <= 5; ++s) {
    const test::q4::Shell sh = test::q4::warpedShell(g);
    kd(s) = 0.5 + s;
    const test::q4::P3 v = test::q4::randomVec(g, 1), w = test::q4::randomVec(g, 0.1);
    for (int a = 1; a <= 4; ++a) {
      const test::q4::P3 r = test::q4::add(test::q4::cross(w, sh.x[a - 1]), v);
      for (int c = 1; c <= 3; ++c) {
        x(nodal(a, c), s) = sh.x[a - 1][static_cast<size_t>(c - 1)];
        rigid(6 * (a - 1) + c, s) = r[static_cast<size_t>(c - 1)];
        rigid(6 * (a - 1) + 3 + c, s) = w[static_cast<size_t>(c - 1)];
      }
    }
    for (int c = 1; c <= 24; ++c) u(c, s) = std::sin(1.3 * c + s);
  }
  std::vector<double> k(16 * 300, 0.0);
  drill4(3, 5, 300, Span<double>(k), kd, x);
  SlotGroup<24> f, fr;
  SlotGroup<4> none, delta;
  drillf(3, 5, f, kd, x, u, none, delta);
  drillf(3, 5, fr, kd, x, rigid, none, delta);
  for (int s = 3; s <= 5; ++s)
    for (int i = 1; i <= 24; ++i) {
      double ku = 0, scale = 0;
      for (int j = 1; j <= 24; ++j) {
        const double kij = k[static_cast<size_t>(
            300 * (s - 1) + packedPos(std::min(i, j), std::max(i, j), 24) - 1)];
        ku += kij * u(j, s);
        scale += std::fabs(kij);
      }
      EXPECT_NEAR(f(i, s), ku, 1e-12 * scale) << s << " " << i;
      EXPECT_NEAR(fr(i, s), 0.0, 1e-14 * scale) << s << " " << i;
    }
}

} // namespace
} // namespace tamos
