// The kernels of the three-node shell: frames, strain increments and strain operators, the
// thickness integration, the laminate, the element matrix and the nodal forces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "element/element.hpp"
#include "shell/tri.hpp"

namespace tamos {
namespace {

using V3 = std::array<double, 3>;

V3 cross(const V3 &a, const V3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 sub(const V3 &a, const V3 &b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const V3 &a, const V3 &b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
V3 unit(const V3 &a) {
  const double l = std::sqrt(dot(a, a));
  return {a[0] / l, a[1] / l, a[2] / l};
}

// A triangle in space: its local frame (x along edge 1-2, z the normal) placed by an arbitrary
// rotation, node 1 at p, local node positions (0, 0), (x2, 0), (x3, y3).
struct Placed {
  V3 ex, ey, ez, p;
  double x2, x3, y3;
  V3 at(double x, double y) const {
    return {p[0] + x * ex[0] + y * ey[0], p[1] + x * ex[1] + y * ey[1],
            p[2] + x * ex[2] + y * ey[2]};
  }
  V3 node(int a) const { return a == 1 ? at(0, 0) : a == 2 ? at(x2, 0) : at(x3, y3); }
  // Global components of a local vector.
  V3 global(double lx, double ly, double lz) const {
    return {lx * ex[0] + ly * ey[0] + lz * ez[0], lx * ex[1] + ly * ey[1] + lz * ez[1],
            lx * ex[2] + ly * ey[2] + lz * ez[2]};
  }
};

Placed placed(double x2, double x3, double y3, V3 axis = {0.3, -0.5, 0.8}, double angle = 0.7,
              V3 p = {1.0, 2.0, -0.5}) {
  // Rodrigues' rotation of the global axes.
  const V3 u = unit(axis);
  const double c = std::cos(angle), s = std::sin(angle);
  auto rot = [&](const V3 &v) {
    const V3 w = cross(u, v);
    const double d = dot(u, v);
    return V3{v[0] * c + w[0] * s + u[0] * d * (1 - c), v[1] * c + w[1] * s + u[1] * d * (1 - c),
              v[2] * c + w[2] * s + u[2] * d * (1 - c)};
  };
  return {rot({1, 0, 0}), rot({0, 1, 0}), rot({0, 0, 1}), p, x2, x3, y3};
}

void setCorners(CornerSlots &x, int s, const Placed &t) {
  for (int a = 1; a <= 3; ++a)
    for (int c = 1; c <= 3; ++c) x(corner(a, c), s) = t.node(a)[static_cast<size_t>(c - 1)];
}

// ---- frames

TEST(Trifrm, AxesEdgesAndTheGuardOfTheNormal) {
  CornerSlots xm, xc;
  auto set = [&](CornerSlots &x, int s, V3 a, V3 b, V3 c) {
    for (int k = 1; k <= 3; ++k) {
      x(corner(1, k), s) = a[static_cast<size_t>(k - 1)];
      x(corner(2, k), s) = b[static_cast<size_t>(k - 1)];
      x(corner(3, k), s) = c[static_cast<size_t>(k - 1)];
    }
  };
  set(xm, 2, {0, 0, 0}, {2, 0, 0}, {0, 1, 0});
  set(xc, 2, {0, 0, 0}, {2, 0, 0}, {0, 1, 0});
  set(xm, 3, {0, 0, 0}, {0, 1, 0}, {2, 0, 0}); // the order 1, 3, 2
  set(xc, 3, {0, 0, 0}, {0, 1, 0}, {2, 0, 0});
  set(xm, 4, {0, 0, 0}, {1e-5, 0, 0}, {0, 1e-5, 0}); // |e13 x e23| = 1e-10
  set(xc, 4, {0, 0, 0}, {1e-5, 0, 0}, {0, 1e-5, 0});
  set(xm, 5, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}); // in line
  set(xc, 5, {0, 0, 0}, {1, 0, 0}, {3, 0, 0});
  TriFrame tm, tc;
  EdgeSlots em, ec;
  tm(1, 1, 1) = tc(1, 1, 6) = em(1, 1) = 9.0;
  trifrm(tm, tc, em, ec, xm, xc, 2, 5);

  // Both normals have the length |n| / (|n| + 1e-20).
  const double g = 2.0 / (2.0 + 1e-20);
  for (const TriFrame *t : {&tm, &tc}) {
    EXPECT_EQ((*t)(1, 1, 2), 1.0);
    EXPECT_EQ((*t)(2, 1, 2), 0.0);
    EXPECT_DOUBLE_EQ((*t)(3, 3, 2), g);
    EXPECT_DOUBLE_EQ((*t)(2, 2, 2), g);
    EXPECT_EQ((*t)(1, 3, 2), 0.0);
    // Reversed order: the normal turns over.
    EXPECT_DOUBLE_EQ((*t)(3, 3, 3), -g);
    // The collinear triangle: local x along the line, zero normal and local y, all finite.
    EXPECT_EQ((*t)(1, 1, 5), 1.0);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ((*t)(i, 3, 5), 0.0);
      EXPECT_EQ((*t)(i, 2, 5), 0.0);
    }
  }
  // Twice the area 1e-10: the guard shortens the axes by a relative 1e-10 alone.
  for (const TriFrame *t : {&tm, &tc}) {
    EXPECT_NEAR((*t)(3, 3, 4), 1.0 / (1.0 + 1e-10), 1e-15);
    EXPECT_NEAR((*t)(2, 2, 4), 1.0 / (1.0 + 1e-10), 1e-15);
  }
  const double edges[9] = {2, 0, 0, 0, 1, 0, -2, 1, 0};
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(em(k, 2), edges[k - 1]);
    EXPECT_EQ(ec(k, 2), edges[k - 1]);
  }
  // Slots outside the run are not touched.
  EXPECT_EQ(tm(1, 1, 1), 9.0);
  EXPECT_EQ(tc(1, 1, 6), 9.0);
  EXPECT_EQ(em(1, 1), 9.0);
}

// ---- strain increments and strain operators

// Frames, strain increments and current operators of triangles whose configurations coincide
// (xm = xc) unless xc is given apart.
struct Kin {
  CornerSlots x, xc;
  bool apart = false;
  TriFrame tm, tc;
  EdgeSlots em, ec;
  TriGeom gm, gc;
  TriStrains e;
  TriBop b;
  CornerIncrements d;
  void run(int lo, int hi) {
    trifrm(tm, tc, em, ec, x, apart ? xc : x, lo, hi);
    trigeo(tm, tc, em, gm, d, apart, e, lo, hi);
    tribop(lo, hi, tc, b, ec, gc);
  }
  std::array<double, 8> strains(int s) const {
    return {e.dexx(s),   e.deyy(s), e.dexy(s), e.dkxx(s),
            -e.dtxdy(s), e.dkxy(s), e.dgyz(s), e.dgxz(s)};
  }
};

// The triangles of the strain tests, each placed in space differently.
const Placed kTris[3] = {placed(2.0, 0.6, 1.5), placed(1.0, 1.3, 0.8, {-1, 0.2, 0.1}, 2.1),
                         placed(3.0, -0.5, 2.2, {0, 1, 1}, -1.2, {0, 0, 0})};

TEST(Trigeo, RigidMotionsGiveNoStrain) {
  for (const V3 &p : {V3{0.01, 0, 0}, V3{0, 0.02, 0}, V3{0, 0, -0.015}, V3{0.01, -0.02, 0.005}}) {
    auto k = std::make_unique<Kin>();
    for (int s = 1; s <= 3; ++s) {
      const Placed &t = kTris[s - 1];
      setCorners(k->x, s, t);
      // A rigid translation plus the rotation p about node 1: dU_a = p x (X_a - X_1).
      for (int a = 1; a <= 3; ++a) {
        const V3 du = cross(p, sub(t.node(a), t.node(1)));
        for (int c = 1; c <= 3; ++c) {
          k->d(6 * (a - 1) + c, s) = 0.3 * c + du[static_cast<size_t>(c - 1)];
          k->d(6 * (a - 1) + 3 + c, s) = p[static_cast<size_t>(c - 1)];
        }
      }
    }
    k->run(1, 3);
    // What remains of strains of the order of p is rounding.
    for (int s = 1; s <= 3; ++s) {
      for (double v : k->strains(s)) EXPECT_NEAR(v, 0.0, 1e-15);
      for (int a = 1; a <= 3; ++a) {
        EXPECT_NEAR(k->e.dtxr(a, s), 0.0, 1e-15);
        EXPECT_NEAR(k->e.dtyr(a, s), 0.0, 1e-15);
        EXPECT_NEAR(k->e.dtzr(a, s), 0.0, 1e-15);
      }
    }
  }
}

// A rigid turn by a finite angle phi within the increment, with or without a translation t:
// the translations t + (R - I)(X - X1) from the committed corners X, the rotation increment phi
// times the axis, the strains formed between the mid-increment corners X + (R - I)(X - X1)/2 + t/2
// and the current ones R (X - X1) + X1 + t. The midpoint rule leaves no membrane strain, and the
// chord of the deflection turns by the turn itself whatever its size and axis (in-plane, normal
// or oblique), so that no relative rotation is left either: no bending, shear or drilling strain.
// What remains is rounding, of the order of 1e-16 times w = 2 tan(phi/2) = 28 at phi = 3 (measured
// 9e-14). With the chord's turn taken as its slopes w the corners lagged by 2 tan(phi/2) - phi
// (0.43 for a quarter turn), and a guard of 1e-10 on the length of the mid-increment normal left
// strains of 1e-10 / |n| times w (1.4e-6 at phi = 3 about the normal, |n| the mid-increment
// triangle's 0.004).
TEST(Trigeo, RigidMotionsOfAnySizeGiveNoStrain) {
  double largest = 0.0;
  for (const V3 &axis :
       {V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}, V3{0.6, -0.48, 0.64}, V3{-0.3, 0.9, 0.1}})
    for (const double phi : {0.1, 0.5, 1.0, 2.0, 3.0})
      for (const V3 &move : {V3{0, 0, 0}, V3{0.7, -1.3, 0.4}}) {
        auto k = std::make_unique<Kin>();
        k->apart = true;
        for (int s = 1; s <= 3; ++s) {
          const Placed &t = kTris[s - 1];
          // The axis in the triangle's own axes, turned into global components.
          const V3 ax = unit(t.global(axis[0], axis[1], axis[2]));
          const double c = std::cos(phi), sn = std::sin(phi);
          for (int a = 1; a <= 3; ++a) {
            const V3 r = sub(t.node(a), t.node(1));
            const V3 w = cross(ax, r);
            const double dd = dot(ax, r);
            for (int cc = 1; cc <= 3; ++cc) {
              const auto i = static_cast<size_t>(cc - 1);
              const double du = move[i] + r[i] * (c - 1) + w[i] * sn + ax[i] * dd * (1 - c);
              k->d(6 * (a - 1) + cc, s) = du;
              k->d(6 * (a - 1) + 3 + cc, s) = phi * ax[i];
              k->x(corner(a, cc), s) = t.node(a)[i] + 0.5 * du;
              k->xc(corner(a, cc), s) = t.node(a)[i] + du;
            }
          }
        }
        k->run(1, 3);
        for (int s = 1; s <= 3; ++s) {
          std::vector<double> all;
          for (const double e : k->strains(s)) all.push_back(e);
          for (int m = 1; m <= 3; ++m)
            for (const double e : {k->e.gyzp(m, s), k->e.gxzp(m, s), k->e.dtxr(m, s),
                                   k->e.dtyr(m, s), k->e.dtzr(m, s)})
              all.push_back(e);
          for (const double e : all) {
            EXPECT_NEAR(e, 0.0, 1e-13) << "axis " << axis[0] << " " << axis[1] << " " << axis[2]
                                       << ", phi " << phi << ", triangle " << s;
            largest = std::max(largest, std::abs(e));
          }
        }
      }
  RecordProperty("largest", (std::ostringstream{} << std::scientific << largest).str());
}

// The rotation of the rotation vector t, and the rotation vector of a rotation r (turn below pi).
std::array<std::array<double, 3>, 3> rotation(const V3 &t) {
  Mat<3, 3> m;
  rotmat(m, {t[0], t[1], t[2]});
  std::array<std::array<double, 3>, 3> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<size_t>(i)][static_cast<size_t>(j)] = m(i + 1, j + 1);
  return r;
}
V3 rotationVector(const std::array<std::array<double, 3>, 3> &r) {
  const double c = std::clamp((r[0][0] + r[1][1] + r[2][2] - 1) / 2, -1.0, 1.0);
  const double a = std::acos(c), f = a < 1e-12 ? 0.5 : a / (2 * std::sin(a));
  return {f * (r[2][1] - r[1][2]), f * (r[0][2] - r[2][0]), f * (r[1][0] - r[0][1])};
}
std::array<std::array<double, 3>, 3> product(const std::array<std::array<double, 3>, 3> &a,
                                             const std::array<std::array<double, 3>, 3> &b) {
  std::array<std::array<double, 3>, 3> p{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j)
      for (size_t k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

// The tangent of a turn t: exp(t + h d) exp(t)^T = exp(h J(t) d) to the first order in h, for
// turns below and above the bound of the series.
TEST(Trigeo, TheTangentOfATurnCarriesAChangeOfItsVectorIntoATurnInFront) {
  for (const V3 &t : {V3{0, 0, 0}, V3{2e-3, -1e-3, 5e-4}, V3{0.05, 0.07, -0.02},
                      V3{0.3, -0.5, 0.81}, V3{-1.9, 0.4, 1.1}})
    for (const V3 &d : {V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}, V3{0.3, -0.6, 0.2}}) {
      const double h = 1e-6;
      double j[3][3];
      turnTangent({t[0], t[1], t[2]}, j);
      const auto back = rotation({-t[0], -t[1], -t[2]});
      const V3 up = rotationVector(
          product(rotation({t[0] + h * d[0], t[1] + h * d[1], t[2] + h * d[2]}), back));
      const V3 down = rotationVector(
          product(rotation({t[0] - h * d[0], t[1] - h * d[1], t[2] - h * d[2]}), back));
      for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR((up[i] - down[i]) / (2 * h), j[i][0] * d[0] + j[i][1] * d[1] + j[i][2] * d[2],
                    1e-8)
            << t[0] << " " << i;
    }
}

// Under a finite rigid turn chi of the element within the increment, each corner turned apart
// from it by a small psi_k (its rotation increment the vector of exp(psi_k) exp(chi)): the
// relative rotations are psi_k about the axes of the current frame, to the first order in psi,
// whatever the size of chi. (The rotation increments less the chord's turn, without J(chi), give
// J(chi)^-1 psi_k: psi_k turned by about chi/2, part of a bending rotation taken as drilling.)
TEST(Trigeo, TheRelativeRotationIsTheTurnFromTheChordToTheCorner) {
  const V3 psi[3] = {V3{2e-5, -1e-5, 3e-5}, V3{-1.5e-5, 2.5e-5, 1e-5}, V3{1e-5, 1e-5, -2e-5}};
  for (const double phi : {0.3, 1.2, 2.5}) {
    auto k = std::make_unique<Kin>();
    k->apart = true;
    for (int s = 1; s <= 3; ++s) {
      const Placed &t = kTris[s - 1];
      const V3 ax = unit(t.global(0.3, -0.8, 0.5));
      const V3 chi{phi * ax[0], phi * ax[1], phi * ax[2]};
      const auto r = rotation(chi);
      for (int a = 1; a <= 3; ++a) {
        const V3 x = sub(t.node(a), t.node(1));
        const V3 th = rotationVector(product(rotation(psi[a - 1]), r));
        for (size_t c = 0; c < 3; ++c) {
          const double du = r[c][0] * x[0] + r[c][1] * x[1] + r[c][2] * x[2] - x[c];
          k->d(6 * (a - 1) + static_cast<int>(c) + 1, s) = du;
          k->d(6 * (a - 1) + static_cast<int>(c) + 4, s) = th[c];
          k->x(corner(a, static_cast<int>(c) + 1), s) = t.node(a)[c] + 0.5 * du;
          k->xc(corner(a, static_cast<int>(c) + 1), s) = t.node(a)[c] + du;
        }
      }
    }
    k->run(1, 3);
    for (int s = 1; s <= 3; ++s)
      for (int a = 1; a <= 3; ++a) {
        const V3 &p = psi[a - 1];
        const double want[3] = {
            k->tc(1, 1, s) * p[0] + k->tc(2, 1, s) * p[1] + k->tc(3, 1, s) * p[2],
            k->tc(1, 2, s) * p[0] + k->tc(2, 2, s) * p[1] + k->tc(3, 2, s) * p[2],
            k->tc(1, 3, s) * p[0] + k->tc(2, 3, s) * p[1] + k->tc(3, 3, s) * p[2]};
        EXPECT_NEAR(k->e.dtxr(a, s), want[0], 1e-9) << phi << " " << s << " " << a;
        EXPECT_NEAR(k->e.dtyr(a, s), want[1], 1e-9) << phi << " " << s << " " << a;
        EXPECT_NEAR(k->e.dtzr(a, s), want[2], 1e-9) << phi << " " << s << " " << a;
      }
  }
}

// Local fields on a placed triangle: u = a1 x + a2 y, v = a3 x + a4 y, w = w0 + w1 x + w2 y,
// thx = r0 + r1 x + r2 y, thy = q0 + q1 x + q2 y, turned into global corner increments.
struct Field {
  double a1, a2, a3, a4, w0, w1, w2, r0, r1, r2, q0, q1, q2;
};

void applyField(CornerIncrements &d, int s, const Placed &t, const Field &f) {
  const double xs[3] = {0, t.x2, t.x3}, ys[3] = {0, 0, t.y3};
  for (int a = 1; a <= 3; ++a) {
    const double x = xs[a - 1], y = ys[a - 1];
    const V3 tr = t.global(f.a1 * x + f.a2 * y, f.a3 * x + f.a4 * y, f.w0 + f.w1 * x + f.w2 * y);
    const V3 ro = t.global(f.r0 + f.r1 * x + f.r2 * y, f.q0 + f.q1 * x + f.q2 * y, 0.0);
    for (int c = 1; c <= 3; ++c) {
      d(6 * (a - 1) + c, s) = tr[static_cast<size_t>(c - 1)];
      d(6 * (a - 1) + 3 + c, s) = ro[static_cast<size_t>(c - 1)];
    }
  }
}

TEST(Trigeo, ConstantMembraneStrainAndCurvatureAreExact) {
  // exx = a1, eyy = a4, gxy = a2 + a3; kxx = q1, kyy = -r2, kxy = q2 - r1. The linear rotations
  // come with w such that the shear strains of the field vanish where the element ties them:
  // with w linear the element takes the relative rotations, whose constant part is the shear.
  const Field f{1e-3, -2e-4, 5e-4, 3e-4, 0.0, 0.0, 0.0, 0.0, 2e-3, -7e-4, 0.0, 4e-4, 1.5e-3};
  auto k = std::make_unique<Kin>();
  for (int s = 1; s <= 3; ++s) {
    setCorners(k->x, s, kTris[s - 1]);
    applyField(k->d, s, kTris[s - 1], f);
  }
  k->run(1, 3);
  // Exact but for rounding.
  for (int s = 1; s <= 3; ++s) {
    const auto e = k->strains(s);
    const double expect[6] = {1e-3, 3e-4, 3e-4, 4e-4, 7e-4, 1.5e-3 - 2e-3};
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(e[static_cast<size_t>(i)], expect[i], 1e-12 * std::abs(expect[i])) << s << i;
  }
}

TEST(Trigeo, ConstantRelativeRotationIsTheShearStrain) {
  // A constant relative y rotation t gives gxz = t, a constant relative x rotation gyz = -t.
  auto k = std::make_unique<Kin>();
  for (int s = 1; s <= 2; ++s) setCorners(k->x, s, kTris[s - 1]);
  applyField(k->d, 1, kTris[0], Field{0, 0, 0, 0, 0.1, 0, 0, 0, 0, 0, 3e-3, 0, 0});
  applyField(k->d, 2, kTris[1], Field{0, 0, 0, 0, -0.2, 0, 0, 3e-3, 0, 0, 0, 0, 0});
  k->run(1, 2);
  EXPECT_NEAR(k->e.dgxz(1), 3e-3, 1e-12);
  EXPECT_NEAR(k->e.dgyz(1), 0.0, 1e-12);
  EXPECT_NEAR(k->e.dgyz(2), -3e-3, 1e-12);
  EXPECT_NEAR(k->e.dgxz(2), 0.0, 1e-12);
}

// The eight generalized strains of the local dofs u (18, node by node u, v, w, thx, thy, thz)
// through the strain-displacement matrices of slot s.
std::array<double, 8> bTimes(const TriBop &b, int s, const double (&u)[18]) {
  const int mm[6] = {1, 7, 13, 2, 8, 14}, mb[9] = {3, 9, 15, 4, 10, 16, 5, 11, 17};
  std::array<double, 8> e{};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 6; ++c)
      e[static_cast<size_t>(r - 1)] += b.bmem(r, c, s) * u[mm[c - 1] - 1];
  for (int c = 1; c <= 9; ++c) {
    for (int r = 1; r <= 3; ++r)
      e[static_cast<size_t>(2 + r)] += b.bbend(r, c, s) * u[mb[c - 1] - 1];
    for (int r = 1; r <= 2; ++r)
      e[static_cast<size_t>(5 + r)] += b.bshear(r, c, s) * u[mb[c - 1] - 1];
  }
  return e;
}

TEST(Tribop, FieldsOfTheLocalTriangle) {
  // Nodes (0, 0), (2, 0), (0.6, 1.5) in the x-y plane: the frame is the global one.
  auto k = std::make_unique<Kin>();
  setCorners(k->x, 1, placed(2.0, 0.6, 1.5, {0, 0, 1}, 0.0, {0, 0, 0}));
  k->run(1, 1);
  const double xs[3] = {0, 2.0, 0.6}, ys[3] = {0, 0, 1.5};
  struct Row {
    int dof;           // 1 u, 2 v, 3 w, 4 thx, 5 thy
    double cx, cy, c0; // the dof's field c0 + cx x + cy y
    int dof2;          // a second field (0: none)
    double dx2, dy2;
    std::array<double, 8> e; // exx, eyy, gxy, kxx, kyy, kxy, gyz, gxz
  } rows[] = {
      {1, 1, 0, 0, 0, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},  // u = x
      {1, 0, 1, 0, 2, 1, 0, {0, 0, 2, 0, 0, 0, 0, 0}},  // u = y, v = x
      {5, 1, 0, 0, 0, 0, 0, {0, 0, 0, 1, 0, 0, 0, 0}},  // thy = x (the shear of thy: ignored)
      {4, 0, 1, 0, 0, 0, 0, {0, 0, 0, 0, -1, 0, 0, 0}}, // thx = y
      {5, 0, 0, 1, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}},  // thy = 1
      {4, 0, 0, 1, 0, 0, 0, {0, 0, 0, 0, 0, 0, -1, 0}}, // thx = 1
      {3, 1, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}},  // w = x
      {3, 0, 1, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 1, 0}},  // w = y
  };
  for (const Row &r : rows) {
    double u[18] = {};
    for (int a = 0; a < 3; ++a) {
      u[6 * a + r.dof - 1] = r.c0 + r.cx * xs[a] + r.cy * ys[a];
      if (r.dof2 != 0) u[6 * a + r.dof2 - 1] = r.dx2 * xs[a] + r.dy2 * ys[a];
    }
    const auto e = bTimes(k->b, 1, u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(e[i], r.e[i], 1e-14) << r.dof << " row " << i;
    // The shear rows of a linear rotation field are its value at the tying points: test only
    // the constant fields and the deflections.
    if ((r.cx == 0 && r.cy == 0) || r.dof == 3) {
      for (int i = 6; i < 8; ++i) EXPECT_NEAR(e[i], r.e[i], 1e-14) << r.dof << " row " << i;
    }
  }
  // The deflection columns of the bending rows vanish.
  for (int j = 1; j <= 3; ++j)
    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(k->b.bbend(r, j, 1), 0.0, 1e-15);
}

TEST(Tribop, AppliedToTheLocalIncrementsGivesTheStrainIncrements) {
  // With the middle and the end of the increment at one place, the operators times the local
  // increments are trigeo's strain increments, for any increments.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u01(-1e-3, 1e-3);
  auto k = std::make_unique<Kin>();
  for (int s = 1; s <= 3; ++s) {
    setCorners(k->x, s, kTris[s - 1]);
    for (int i = 1; i <= 18; ++i) k->d(i, s) = u01(gen);
  }
  k->run(1, 3);
  for (int s = 1; s <= 3; ++s) {
    double u[18];
    for (int a = 1; a <= 3; ++a)
      for (int j = 1; j <= 2; ++j) { // translations, rotations
        V3 gl;
        for (int c = 1; c <= 3; ++c)
          gl[static_cast<size_t>(c - 1)] = k->d(6 * (a - 1) + 3 * (j - 1) + c, s);
        for (int i = 1; i <= 3; ++i) {
          const double loc =
              k->tc(1, i, s) * gl[0] + k->tc(2, i, s) * gl[1] + k->tc(3, i, s) * gl[2];
          u[6 * (a - 1) + 3 * (j - 1) + i - 1] = loc;
        }
      }
    // Equal but for rounding.
    const auto e = bTimes(k->b, s, u), g = k->strains(s);
    for (int i = 0; i < 8; ++i)
      EXPECT_NEAR(e[static_cast<size_t>(i)], g[static_cast<size_t>(i)], 1e-15) << s << " " << i;
  }
}

// ---- through the thickness

TEST(Trizw, PositionsWeightsAndTheFirstThicknessOnly) {
  Slots area, z, w, t;
  area(2) = 3.0;
  const double shthk[8] = {0, 0, 0, 0, 0.4, 9, 9, 9}; // slot 2's row: only its first value counts
  for (auto [zeta, omega, zz] : {std::array{0.0, 2.0, 0.0}, std::array{1.0, 1.0 / 3, 0.2},
                                 std::array{-1.0, 1.0 / 3, -0.2}}) {
    trizw(2, 2, Span<const double>(shthk), zeta, omega, area, z, w, t);
    EXPECT_EQ(t(2), 0.4);
    EXPECT_DOUBLE_EQ(z(2), zz);
    EXPECT_DOUBLE_EQ(w(2), 0.4 * omega / 2 * 3.0);
  }
  EXPECT_EQ(z(1), 0.0);
}

TEST(Trires, TwoPointRuleIntegratesAStressLinearInZ) {
  // sigma_xx = s0 + s1 z over the thickness t, area A: N = s0 t A, M = s1 t^3/12 A.
  const double t = 0.3, a = 2.0, s0 = 10.0, s1 = 400.0;
  const IntegrationTables &tab = shellRules();
  Slots area, z, w, th;
  area(1) = a;
  const double shthk[4] = {t, 0, 0, 0};
  TensorSlots sig;
  TriResultants res;
  for (int k = 1; k <= 2; ++k) {
    trizw(1, 1, Span<const double>(shthk), tab.pos[11 + k - 1], tab.wgt[11 + k - 1], area, z, w,
          th);
    sig(1, 1) = s0 + s1 * z(1);
    sig(3, 1) = 1e6; // the normal stress takes no part
    sig(5, 1) = 2.0;
    trires(1, 1, 2, sig, res, z, w); // in-plane point 2
  }
  EXPECT_NEAR(res(kNxx, 1), s0 * t * a, 1e-12);
  EXPECT_NEAR(res(kMxx, 1), s1 * t * t * t / 12 * a, 1e-12);
  EXPECT_NEAR(res(kQyz(2), 1), 2.0 * t * a, 1e-12);
  EXPECT_EQ(res(kQyz(1), 1), 0.0);
  EXPECT_EQ(res(kNyy, 1), 0.0);
}

TEST(Trilam, HomogeneousElasticLayerGivesTheClassicalRigidities) {
  // Rule row 2 (two Gauss points) and one elastic layer: A = t C area, B = 0, D = t^3/12 C area,
  // S = t kappa G area; rule row 1 (one point): D = 0.
  const double e = 2.1e5, nu = 0.3, g = e / (2 * (1 + nu)), t = 0.25, area = 1.7, kappa = 5.0 / 6;
  LayerMaterial mat;
  mat(1) = e;
  mat(2) = g;
  const double c[9] = {e / (1 - nu * nu),
                       nu * e / (1 - nu * nu),
                       0,
                       nu * e / (1 - nu * nu),
                       e / (1 - nu * nu),
                       0,
                       0,
                       0,
                       g};
  const IntegrationTables &tab = shellRules();
  for (int row : {1, 2}) {
    Slots ar, z, w, th, gs, one;
    ar(1) = area;
    one(1) = 1.0;
    const double shthk[4] = {t, 0, 0, 0};
    TensorSlots sig, eps;
    Mat3Slots cp;
    TriLaminate lam;
    for (int k = 1; k <= tab.counts[row - 1]; ++k) {
      trizw(1, 1, Span<const double>(shthk), tab.pos[11 * (row - 1) + k - 1],
            tab.wgt[11 * (row - 1) + k - 1], ar, z, w, th);
      triela(mat, kappa, 1, 1, sig, eps, cp, gs);
      trilam(1, 1, 3, lam, z, w, cp, gs, one); // in-plane point 3
    }
    for (int i = 1; i <= 9; ++i) {
      EXPECT_NEAR(lam.a(i, 1), t * c[i - 1] * area, 1e-9 * e) << row;
      EXPECT_NEAR(lam.b(i, 1), 0.0, 1e-9 * e) << row;
      EXPECT_NEAR(lam.d(i, 1), row == 1 ? 0.0 : t * t * t / 12 * c[i - 1] * area, 1e-9 * e) << row;
    }
    EXPECT_NEAR(lam.s(3, 1), t * kappa * g * area, 1e-9 * e);
    EXPECT_EQ(lam.s(1, 1), 0.0);
  }
}

// ---- element matrix

TEST(Trik, SymmetricWithoutDrillingAndUncoupledWithoutB) {
  auto k = std::make_unique<Kin>();
  setCorners(k->x, 1, kTris[0]);
  k->run(1, 1);
  TriLaminate lam;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      lam.a(i, j, 1) = 100.0 / (i + j) + (i == j ? 50 : 0);
      lam.d(i, j, 1) = 3.0 / (i + j) + (i == j ? 2 : 0);
    }
  for (int g = 1; g <= 3; ++g) lam.s(g, 1) = 40.0;
  auto km = std::make_unique<TriMatrix>();
  trik(1, 1, k->b, lam, *km);
  const int membrane[6] = {1, 2, 7, 8, 13, 14}, plate[9] = {3, 4, 5, 9, 10, 11, 15, 16, 17};
  for (int i = 1; i <= 18; ++i) {
    for (int d : {6, 12, 18}) {
      EXPECT_EQ((*km)(i, d, 1), 0.0);
      EXPECT_EQ((*km)(d, i, 1), 0.0);
    }
    for (int j = 1; j <= 18; ++j) EXPECT_NEAR((*km)(i, j, 1), (*km)(j, i, 1), 1e-12 * 100);
  }
  for (int i : membrane)
    for (int j : plate) EXPECT_EQ((*km)(i, j, 1), 0.0);
  EXPECT_GT((*km)(1, 1, 1), 0.0);
  EXPECT_GT((*km)(4, 4, 1), 0.0);
}

// ---- drilling term

// The drilling forces of the corner displacements d of slot 1 (global, node by node).
std::array<double, 18> drillForces(const Kin &k, double gamma, int s) {
  DrillOperator g;
  Slots gm, ga;
  gm(s) = gamma;
  tridrl(s, s, k.tc, k.gc, gm, g, ga);
  ShellBlock blk;
  SlotGroup<3> dc, dd, dn;
  tridrs(s, s, g, k.d, dd);
  tridrf(s, s, g, ga, dc, dd, dn, blk);
  std::array<double, 18> f{};
  for (int c = 1; c <= 18; ++c) f[static_cast<size_t>(c - 1)] = blk.force(c, s);
  return f;
}

TEST(TriDrill, RigidMotionsAreFreeAndATurnAboutTheNormalIsHeld) {
  const double gamma = 250.0;
  for (int s = 1; s <= 3; ++s) {
    const Placed &t = kTris[s - 1];
    auto k = std::make_unique<Kin>();
    setCorners(k->x, s, t);
    // A translation with a rotation p about node 1 (any axis): no drilling force.
    const V3 p{0.01, -0.02, 0.03};
    for (int a = 1; a <= 3; ++a) {
      const V3 du = cross(p, sub(t.node(a), t.node(1)));
      for (int c = 1; c <= 3; ++c) {
        k->d(6 * (a - 1) + c, s) = 0.2 * c + du[static_cast<size_t>(c - 1)];
        k->d(6 * (a - 1) + 3 + c, s) = p[static_cast<size_t>(c - 1)];
      }
    }
    k->run(s, s);
    for (const double f : drillForces(*k, gamma, s)) EXPECT_NEAR(f, 0.0, 1e-12);
    // Corner 1 turned by th about the normal alone: the energy gamma A/6 times the sum of
    // (theta_k - omega)^2, omega = 0, gives the moment gamma A th / 3 along the normal at corner
    // 1 and none at the others, and the membrane's in-plane turn takes -gamma A th / 3 through its
    // translations.
    k->d = CornerIncrements{};
    const double th = 1e-3;
    for (int c = 1; c <= 3; ++c) k->d(3 + c, s) = th * t.ez[static_cast<size_t>(c - 1)];
    const auto f = drillForces(*k, gamma, s);
    const double area = 0.5 * t.x2 * t.y3, m0 = gamma * area * th;
    for (int a = 1; a <= 3; ++a)
      for (int c = 1; c <= 3; ++c)
        EXPECT_NEAR(f[static_cast<size_t>(6 * (a - 1) + 3 + c - 1)],
                    m0 * (a == 1 ? 1.0 / 3 : 0.0) * t.ez[static_cast<size_t>(c - 1)], 1e-12)
            << s << a << c;
    // The translational forces are those of the in-plane turn omega = (dv/dx - du/dy)/2 under the
    // generalized force -m0/3: their moment about the normal balances the three moments.
    double turn = 0;
    for (int a = 1; a <= 3; ++a) {
      const V3 fa{f[static_cast<size_t>(6 * (a - 1))], f[static_cast<size_t>(6 * (a - 1) + 1)],
                  f[static_cast<size_t>(6 * (a - 1) + 2)]};
      turn += dot(cross(sub(t.node(a), t.node(1)), fa), t.ez);
    }
    EXPECT_NEAR(turn + m0 / 3, 0.0, 1e-12);
  }
}

TEST(TriDrill, TheMatrixIsTheDerivativeOfTheForces) {
  auto k = std::make_unique<Kin>();
  const int s = 2;
  setCorners(k->x, s, kTris[1]);
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1e-3, 1e-3);
  for (int c = 1; c <= 18; ++c) k->d(c, s) = u(gen);
  k->run(s, s);
  const double gamma = 80.0;
  const auto f = drillForces(*k, gamma, s);
  DrillOperator g;
  Slots gm, ga;
  gm(s) = gamma;
  tridrl(s, s, k->tc, k->gc, gm, g, ga);
  ShellBlock blk;
  tridrk(s, s, g, ga, blk);
  for (int i = 1; i <= 18; ++i) {
    double kd = 0;
    for (int j = 1; j <= 18; ++j)
      kd += blk.matrix(s)(packedPos(std::min(i, j), std::max(i, j), 18)) * k->d(j, s);
    EXPECT_NEAR(kd, f[static_cast<size_t>(i - 1)], 1e-15) << i;
  }
  // Positions 172 to 300 of the slot stay untouched.
  for (int p = 172; p <= 300; ++p) EXPECT_EQ(blk.matrix(s)(p), 0.0);
}

// ---- nodal forces

TEST(Triflc, ForcesBalanceTheElementAndMomentsLieInItsPlane) {
  auto k = std::make_unique<Kin>();
  for (int s = 1; s <= 3; ++s) setCorners(k->x, s, kTris[s - 1]);
  k->run(1, 3);
  TriResultants res;
  const double r[12] = {3, -1, 0.5, 20, -7, 4, 1.5, -2.5, 0.7, 1.1, -0.4, 2.0};
  for (int s = 1; s <= 3; ++s)
    for (int i = 1; i <= 12; ++i) res(i, s) = r[i - 1] * s;
  for (int i = 1; i <= 12; ++i) res(i, 3) = 0.0;
  res(kNxx, 3) = 12.0; // slot 3: Nxx alone
  TriLocalForces f;
  triflc(1, 3, k->b, res, k->gc, f);
  ShellBlock blk;
  blk.force(19, 2) = 5.0;
  trifgl(1, 3, k->tc, f, blk);
  for (int s = 1; s <= 2; ++s) {
    const double x[3] = {0, k->gc.tx2(s), k->gc.tx3(s)}, y[3] = {0, 0, k->gc.ty3(s)};
    double fz = 0, mx = 0, my = 0, fx = 0, fy = 0;
    for (int a = 0; a < 3; ++a) {
      const double fw = f(3 * a + 3, s);
      fx += f(3 * a + 1, s);
      fy += f(3 * a + 2, s);
      fz += fw;
      mx += f(10 + 2 * a, s) + y[a] * fw;
      my += f(11 + 2 * a, s) - x[a] * fw;
    }
    const double scale = 100.0;
    EXPECT_NEAR(fz, 0.0, 1e-12 * scale);
    EXPECT_NEAR(mx, 0.0, 1e-12 * scale);
    EXPECT_NEAR(my, 0.0, 1e-12 * scale);
    EXPECT_NEAR(fx, 0.0, 1e-12 * scale);
    EXPECT_NEAR(fy, 0.0, 1e-12 * scale);
    // Global moments perpendicular to the current normal; node 4 zero.
    for (int a = 1; a <= 3; ++a) {
      double mn = 0;
      for (int c = 1; c <= 3; ++c) mn += blk.force(6 * (a - 1) + 3 + c, s) * k->tc(c, 3, s);
      EXPECT_NEAR(mn, 0.0, 1e-12 * scale);
    }
    for (int c = 19; c <= 24; ++c) EXPECT_EQ(blk.force(c, s), 0.0);
  }
  // Nxx alone: forces along local x only, tn1x Nxx and -tn1x Nxx.
  EXPECT_DOUBLE_EQ(f(1, 3), k->gc.tn1x(3) * 12.0);
  EXPECT_DOUBLE_EQ(f(4, 3), -k->gc.tn1x(3) * 12.0);
  for (int i : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(f(i, 3), 0.0) << i;
}

TEST(Trifgl, TheIdentityFrameKeepsTheLocalForces) {
  TriFrame t;
  for (int i = 1; i <= 3; ++i) t(i, i, 1) = 1.0;
  TriLocalForces f;
  for (int i = 1; i <= 15; ++i) f(i, 1) = i;
  ShellBlock blk;
  trifgl(1, 1, t, f, blk);
  for (int a = 1; a <= 3; ++a) {
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(blk.force(6 * (a - 1) + c, 1), 3 * (a - 1) + c);
    EXPECT_EQ(blk.force(6 * (a - 1) + 4, 1), 10 + 2 * (a - 1));
    EXPECT_EQ(blk.force(6 * (a - 1) + 5, 1), 11 + 2 * (a - 1));
    EXPECT_EQ(blk.force(6 * (a - 1) + 6, 1), 0.0);
  }
}

} // namespace
} // namespace tamos
