// The finite rotations and the co-rotational frame of the two-node beams: the rotation and its
// tangent, the frame's deformations against their rigid-motion invariance, and the end forces'
// derivative (the tangent without its symmetric part taken) against central differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

#include "dense.hpp"
#include "element/element.hpp"
#include "support/tangentcheck.hpp"

namespace tamos {
namespace {

using test::Dense;

// ---- the rotation of a rotation vector

TEST(FiniteRotation, RotationIsOrthogonalAndTurnsAboutItsAxis) {
  // A quarter turn about z takes x to y exactly; a turn by a about a unit axis n keeps n and
  // turns a vector square to n by a.
  const double qz[3] = {0, 0, M_PI / 2};
  Mat<3, 3> r;
  rotmat(r, qz);
  EXPECT_NEAR(r(1, 1), 0.0, 1e-15);
  EXPECT_NEAR(r(2, 1), 1.0, 1e-15);
  EXPECT_NEAR(r(3, 1), 0.0, 1e-15);
  for (const double a : {1e-9, 0.05, 0.0999, 0.1001, 0.5, 2.0, 3.0}) {
    const double n[3] = {2.0 / 3, -1.0 / 3, 2.0 / 3},
                 m[3] = {1 / std::sqrt(5.0), 2 / std::sqrt(5.0), 0};
    const double t[3] = {a * n[0], a * n[1], a * n[2]};
    rotmat(r, t);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double rtr = 0;
        for (int k = 1; k <= 3; ++k) rtr += r(k, i) * r(k, j);
        EXPECT_NEAR(rtr, i == j ? 1.0 : 0.0, 1e-15) << a;
      }
    double rn[3] = {n[0], n[1], n[2]}, rm[3] = {m[0], m[1], m[2]};
    rotvec(Span<double>(rn), r);
    rotvec(Span<double>(rm), r);
    const double cosa = rm[0] * m[0] + rm[1] * m[1] + rm[2] * m[2];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rn[k], n[k], 1e-15) << a;
    EXPECT_NEAR(cosa, std::cos(a), 1e-15) << a;
  }
}

TEST(FiniteRotation, ComposedRotationIsTheProductOnTheBranchNearestTheSum) {
  // R(rotcompose(t, w)) = R(w) R(t) for small, large and nearly opposite turns; turns about one
  // axis add up exactly (a planar problem keeps its sums), also beyond pi, and of the vectors of
  // the product the one nearest t + w is kept, so that a turn beyond pi goes on past it.
  struct Case {
    std::array<double, 3> t, w;
  };
  const Case cases[] = {
      {{1e-4, -2e-4, 3e-4}, {-5e-5, 1e-5, 2e-5}}, {{0.3, -0.2, 0.5}, {0.05, 0.1, -0.02}},
      {{1.2, 0.4, -0.9}, {-0.7, 1.1, 0.3}},       {{3.0, 0.0, 0.0}, {0.0, 0.3, 0.0}},
      {{0.0, 2.9, 0.1}, {0.2, 0.4, 0.05}},        {{-1.0, 0.5, 0.2}, {1.0, -0.5, -0.2}}};
  for (const Case &c : cases) {
    double t[3] = {c.t[0], c.t[1], c.t[2]};
    const double t0[3] = {c.t[0], c.t[1], c.t[2]}, w[3] = {c.w[0], c.w[1], c.w[2]};
    rotcompose(t, w);
    Mat<3, 3> rt, rw, r;
    rotmat(rt, t0);
    rotmat(rw, w);
    rotmat(r, t);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double p = 0;
        for (int k = 1; k <= 3; ++k) p += rw(i, k) * rt(k, j);
        EXPECT_NEAR(r(i, j), p, 2e-15) << c.t[0] << " " << c.w[0];
      }
    // The branch: no turn of 2 pi between the product's vector and the sum (they differ by
    // about (w x t) / 2).
    double gap = 0;
    for (int k = 0; k < 3; ++k) gap = std::max(gap, std::abs(t[k] - t0[k] - w[k]));
    EXPECT_LT(gap, 1.5) << c.t[0] << " " << c.w[0];
  }
  for (const double a : {0.1, 2.0, 3.1, 6.0}) {
    // About a coordinate axis the sum exactly; about another one to rounding.
    double t[3] = {0, 0, a}, w[3] = {0, 0, 0.1};
    rotcompose(t, w);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[1], 0.0);
    EXPECT_EQ(t[2], a + 0.1) << a;
    double u[3] = {0.6 * a, -0.8 * a, 0}, v[3] = {0.06, -0.08, 0};
    rotcompose(u, v);
    EXPECT_NEAR(u[0], 0.6 * a + 0.06, 1e-14) << a;
    EXPECT_NEAR(u[1], -0.8 * a - 0.08, 1e-14) << a;
    EXPECT_NEAR(u[2], 0.0, 1e-14) << a;
  }
  // Nearly about one axis, past pi: the vector stays on the far side (not 2 pi shorter).
  double t[3] = {0, 0, 3.1}, w[3] = {1e-6, 0, 0.1};
  rotcompose(t, w);
  EXPECT_NEAR(t[2], 3.2, 1e-6);
}

TEST(FiniteRotation, TangentOfTheChecksIsTheDerivativeOfTheRotation) {
  // The rotation's tangent that the checks use to turn derivatives by rotation increments into
  // derivatives by turns: R(t + h e_k) R(t)^T = R(J e_k h) to first order, so its skew part over
  // h is J e_k.
  for (const double a : {0.0, 0.03, 0.0999, 0.1001, 0.7, 2.5}) {
    const double t[3] = {0.6 * a, -0.64 * a, 0.48 * a};
    const std::array<double, 9> jt = test::rotationTangent(t);
    Mat<3, 3> j, r0;
    for (int q = 0; q < 9; ++q) j.v[q] = jt[static_cast<size_t>(q)];
    rotmat(r0, t);
    const double h = 1e-6;
    for (int k = 0; k < 3; ++k) {
      double tp[3] = {t[0], t[1], t[2]}, tm[3] = {t[0], t[1], t[2]};
      tp[k] += h;
      tm[k] -= h;
      Mat<3, 3> rp, rm;
      rotmat(rp, tp);
      rotmat(rm, tm);
      // W = (R(t+h) - R(t-h)) R(t)^T / 2h.
      Mat<3, 3> w;
      for (int p = 1; p <= 3; ++p)
        for (int q = 1; q <= 3; ++q)
          for (int l = 1; l <= 3; ++l) w(p, q) += (rp(p, l) - rm(p, l)) * r0(q, l) / (2 * h);
      EXPECT_NEAR(w(3, 2), j(1, k + 1), 1e-9) << a << " " << k;
      EXPECT_NEAR(w(1, 3), j(2, k + 1), 1e-9) << a << " " << k;
      EXPECT_NEAR(w(2, 1), j(3, k + 1), 1e-9) << a << " " << k;
    }
  }
}

// ---- the co-rotational frame

// A two-node beam's nodal vectors: ends x1, x2, both ends' triads the frame of (y, z), then node
// a's triad turned by turn[a].
NodeVecs beamVectors(const std::array<double, 3> &x1, const std::array<double, 3> &x2,
                     const std::array<double, 3> &y, const std::array<double, 3> &z,
                     const std::array<std::array<double, 3>, 2> &turn) {
  NodeVecs v;
  v.n = 2;
  for (int c = 0; c < 3; ++c) {
    v.v[0][c] = x1[c];
    v.v[1][c] = x2[c];
  }
  for (int a = 0; a < 2; ++a) {
    for (int c = 0; c < 3; ++c) {
      v.v[2 + a][c] = y[c];
      v.v[4 + a][c] = z[c];
    }
    const double t[3] = {turn[a][0], turn[a][1], turn[a][2]};
    Mat<3, 3> r;
    rotmat(r, t);
    rotvec(Span<double>(v.v[2 + a], 3), r);
    rotvec(Span<double>(v.v[4 + a], 3), r);
  }
  return v;
}

// The configuration v moved by q (12: u1, theta1, u2, theta2): translations added, triads turned.
NodeVecs moved(const NodeVecs &v, const double *q) {
  NodeVecs m = v;
  for (int a = 0; a < 2; ++a) {
    for (int c = 0; c < 3; ++c) m.v[a][c] += q[6 * a + c];
    const double t[3] = {q[6 * a + 3], q[6 * a + 4], q[6 * a + 5]};
    Mat<3, 3> r;
    rotmat(r, t);
    rotvec(Span<double>(m.v[2 + a], 3), r);
    rotvec(Span<double>(m.v[4 + a], 3), r);
  }
  return m;
}

// A turned element: chord along (0.6, 0.48, 0.64) of length 5, triad from the vector (0.2, -0.3,
// 1), ends turned apart.
NodeVecs skewBeam(double spread) {
  const double l = 5;
  const std::array<double, 3> e1 = {0.6, 0.48, 0.64};
  // z: the part of (0.2, -0.3, 1) square to e1, y = z x e1.
  const double v[3] = {0.2, -0.3, 1};
  const double ve = v[0] * e1[0] + v[1] * e1[1] + v[2] * e1[2];
  std::array<double, 3> z{}, y{};
  double nz = 0;
  for (int c = 0; c < 3; ++c) {
    z[c] = v[c] - ve * e1[c];
    nz += z[c] * z[c];
  }
  for (double &c : z) c /= std::sqrt(nz);
  y = {z[1] * e1[2] - z[2] * e1[1], z[2] * e1[0] - z[0] * e1[2], z[0] * e1[1] - z[1] * e1[0]};
  return beamVectors({1, -2, 0.5}, {1 + l * e1[0], -2 + l * e1[1], 0.5 + l * e1[2]}, y, z,
                     {{{0.02 * spread, -0.05 * spread, 0.04 * spread},
                       {-0.03 * spread, 0.06 * spread, 0.01 * spread}}});
}

TEST(CoRotational, RigidMotionsLeaveTheDeformations) {
  // Any rigid motion of a deformed element, a turn of any size about any axis and a
  // translation, leaves its stretch and its end rotations in the frame as they were.
  const NodeVecs v = skewBeam(1.0);
  CoRot c0;
  ASSERT_EQ(corot(c0, v, 4.9), 0);
  for (const std::array<double, 3> axis : {std::array<double, 3>{1, 0, 0},
                                           {0, 1, 0},
                                           {0, 0, 1},
                                           {0.6, 0.48, 0.64},
                                           {-0.3, 0.9, 0.3}}) {
    for (const double a : {0.5, 1.5, 3.0}) {
      double n = 0;
      for (double c : axis) n += c * c;
      const double t[3] = {a * axis[0] / std::sqrt(n), a * axis[1] / std::sqrt(n),
                           a * axis[2] / std::sqrt(n)};
      Mat<3, 3> r;
      rotmat(r, t);
      NodeVecs w = v;
      for (auto &vec : w.v) {
        rotvec(Span<double>(vec, 3), r);
      }
      for (int a2 = 0; a2 < 2; ++a2) w.v[a2][0] += 7.0, w.v[a2][2] -= 3.0;
      CoRot c1;
      ASSERT_EQ(corot(c1, w, 4.9), 0);
      for (int q = 0; q < 7; ++q) EXPECT_NEAR(c1.dl[q], c0.dl[q], 1e-13) << a << " " << q;
    }
  }
}

TEST(CoRotational, DeformationsOfAStretchAndOfEndTurnsInTheFrame) {
  // Along x with the frame of (y, z): stretched by 0.1, end 1 turned 0.02 about z and end 2
  // 0.03 about y and -0.01 about x. The chord stays on x and the mean z director stays square to
  // it to first order... exactly: the frame's r2 is unit(p x r1) whatever p, so the frame turns
  // about x only by the mean twist. The deformations are the stretch and the end turns against
  // that frame.
  const NodeVecs v =
      beamVectors({0, 0, 0}, {2.1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {{{0, 0, 0.02}, {-0.01, 0.03, 0}}});
  CoRot c;
  ASSERT_EQ(corot(c, v, 2.0), 0);
  // The stretch: the chord's 0.1 and the bowing of the slopes about y (0 and 0.03) and z (0.02
  // and 0, to first order), (2 / 30) (2 0.03^2 + 2 0.02^2).
  EXPECT_NEAR(c.dl[0], 0.1 + 2.0 / 30 * (2 * 0.03 * 0.03 + 2 * 0.02 * 0.02), 2e-6);
  // The mean z director p = (z1 + z2)/2 with z1 = z (a turn about z keeps it) and z2 = R z: the
  // frame turns about x by atan of p's y component over its z component.
  Mat<3, 3> r2;
  const double t2[3] = {-0.01, 0.03, 0};
  rotmat(r2, t2);
  const double py = 0.5 * r2(2, 3), pz = 0.5 * (1 + r2(3, 3));
  const double frame = -std::atan2(py, pz); // the frame's turn about x
  EXPECT_NEAR(c.r(3, 2), std::sin(frame), 1e-15);
  // End 1's rotation against the frame: R_x(-frame) R_z(0.02), whose log has x component -frame
  // to first order and z component 0.02.
  EXPECT_NEAR(c.dl[3], 0.02, 1e-4);
  EXPECT_NEAR(c.dl[1], -frame, 1e-3);
  EXPECT_NEAR(c.dl[5], 0.03, 1e-3);
}

TEST(CoRotational, CircularArcKeepsItsLength) {
  // The ends of an arc of radius rho and turn phi with their triads tangent to it: the chord is
  // 2 rho sin(phi / 2), the end slopes are -/+ phi / 2, and the bowing makes up the arc's length
  // rho phi over the chord to fourth order in phi: stretch rho phi^5 / 1920 + O(phi^7) against
  // the initial length rho phi. In the plane x-y (about z) and, turned, in x-z (about y).
  for (const double phi : {0.05, 0.1, 0.2, 0.4})
    for (const bool aboutY : {false, true}) {
      const double rho = 3.0, half = phi / 2, ch = 2 * rho * std::sin(half);
      const std::array<double, 3> e = {std::cos(half), 0, 0};
      NodeVecs v;
      if (!aboutY)
        v = beamVectors({0, 0, 0}, {ch, 0, 0}, {0, 1, 0}, {0, 0, 1},
                        {{{0, 0, -half}, {0, 0, half}}});
      else
        v = beamVectors({0, 0, 0}, {ch, 0, 0}, {0, 1, 0}, {0, 0, 1},
                        {{{0, half, 0}, {0, -half, 0}}});
      (void)e;
      CoRot c;
      ASSERT_EQ(corot(c, v, rho * phi), 0);
      const double want = rho * std::pow(phi, 5) / 1920;
      EXPECT_NEAR(c.dl[0], want, 0.02 * want + 1e-15) << phi << " " << aboutY;
      // Without the bowing the chord alone would be short by rho phi^3 / 24.
      EXPECT_NEAR(ch - rho * phi, -rho * std::pow(phi, 3) / 24, 0.01 * rho * std::pow(phi, 3));
    }
}

// Central differences of a function of the 12 dofs q against a matrix k (column by column).
double gapToDifferences(const std::function<void(const double *, double *)> &f, const double *q,
                        const Mat<12, 12> &k, int rows, double h, std::string &where) {
  double worst = 0, scale = 0;
  for (double x : k.v) scale = std::max(scale, std::abs(x));
  for (int j = 0; j < 12; ++j) {
    double qp[12], qm[12], fp[12] = {}, fm[12] = {};
    for (int l = 0; l < 12; ++l) qp[l] = qm[l] = q[l];
    qp[j] += h;
    qm[j] -= h;
    f(qp, fp);
    f(qm, fm);
    for (int i = 0; i < rows; ++i) {
      const double d = (fp[i] - fm[i]) / (2 * h);
      const double gap = std::abs(d - k(i + 1, j + 1)) / scale;
      if (gap > worst) {
        worst = gap;
        where = std::to_string(i + 1) + "," + std::to_string(j + 1) + ": " +
                std::to_string(k(i + 1, j + 1)) + " against " + std::to_string(d);
      }
    }
  }
  return worst;
}

TEST(CoRotational, DeformationRatesAreTheDerivativeOfTheDeformations) {
  // B of crdef against central differences of the deformations, the configuration turned far
  // from the start and moved by q (translations, and rotations applied to the triads as they
  // stand: the turns).
  const double q0[12] = {0.1, -0.2, 0.05, 0.2, -0.1, 0.15, -0.3, 0.6, 0.4, -0.25, 0.3, 0.2};
  const NodeVecs base = moved(skewBeam(2.0), q0);
  auto deformations = [&](const double *q, double *out) {
    CoRot c;
    ASSERT_EQ(corot(c, moved(base, q), 4.9), 0);
    for (int i = 0; i < 7; ++i) out[i] = c.dl[i];
  };
  CoRot c;
  ASSERT_EQ(corot(c, base, 4.9), 0);
  Mat<7, 12> b;
  crdef(b, c, base);
  Mat<12, 12> k; // B in its first 7 rows
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 12; ++j) k(i, j) = b(i, j);
  const double zero[12] = {};
  std::string where;
  EXPECT_LT(gapToDifferences(deformations, zero, k, 7, 1e-6, where), 1e-8) << where;
}

TEST(CoRotational, TangentIsTheDerivativeOfTheEndForces) {
  // The end forces of fixed local forces against their derivative (the initial-stress part of
  // crstf), in full, at configurations turned far from the start: the derivative is not
  // symmetric and is held as it is.
  const double fl[7] = {3.0, 0.7, -1.1, 0.4, -0.5, 0.9, 1.3};
  for (const double spread : {0.0, 1.0, 4.0}) {
    for (const double size : {0.0, 0.3, 1.0}) {
      double q0[12] = {0.1, -0.2, 0.05, 0.2, -0.1, 0.15, -0.3, 0.6, 0.4, -0.25, 0.3, 0.2};
      for (double &x : q0) x *= size;
      const NodeVecs base = moved(skewBeam(spread), q0);
      auto forces = [&](const double *q, double *f) {
        const NodeVecs v = moved(base, q);
        CoRot c;
        ASSERT_EQ(corot(c, v, 4.9), 0);
        crfor(Span<double>(f, 12), c, v, fl);
      };
      CoRot c;
      ASSERT_EQ(corot(c, base, 4.9), 0);
      Mat<12, 12> k;
      crstf(k, c, base, fl, Mat<7, 7>{}, InitialStress::all);
      const double zero[12] = {};
      std::string where;
      EXPECT_LT(gapToDifferences(forces, zero, k, 12, 1e-6, where), 1e-8)
          << spread << " " << size << " " << where;
    }
  }
}

TEST(CoRotational, TangentTermsAddUp) {
  // At a turned, deformed configuration: the material part is B^T kl B of crdef's B for a kl
  // with zeros off its blocks (axial, torsion, the two planes of bending) and a coupling; the
  // initial-stress terms add to it as they come alone (kl = 0); leaving the frame turn out adds
  // crfram's term for crfor's end forces.
  const double q0[12] = {0.1, -0.2, 0.05, 0.2, -0.1, 0.15, -0.3, 0.6, 0.4, -0.25, 0.3, 0.2};
  const NodeVecs x = moved(skewBeam(2.0), q0);
  CoRot c;
  ASSERT_EQ(corot(c, x, 4.9), 0);
  const double fl[7] = {3.0, 0.7, -1.1, 0.4, -0.5, 0.9, 1.3};
  Mat<7, 7> kl;
  kl(1, 1) = 2000;
  kl(2, 2) = kl(5, 5) = 30, kl(2, 5) = kl(5, 2) = -30;
  kl(3, 3) = kl(6, 6) = 400, kl(3, 6) = kl(6, 3) = 200;
  kl(4, 4) = kl(7, 7) = 600, kl(4, 7) = kl(7, 4) = 300;
  kl(1, 3) = kl(3, 1) = 5;
  Mat<7, 12> b;
  crdef(b, c, x);
  Mat<12, 12> material, all, geometric, less;
  crstf(material, c, x, fl, kl, InitialStress::none);
  crstf(all, c, x, fl, kl, InitialStress::all);
  crstf(geometric, c, x, fl, Mat<7, 7>{}, InitialStress::all);
  crstf(less, c, x, fl, kl, InitialStress::lessFrameTurn);
  double f[12];
  crfor(Span<double>(f, 12), c, x, fl);
  Mat<12, 12> turned = all;
  crfram(Span<double>(turned.v), 2, c, x, Span<const double>(f, 12));
  double scale = 0;
  for (double v : all.v) scale = std::max(scale, std::abs(v));
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) {
      double btkb = 0;
      for (int p = 1; p <= 7; ++p)
        for (int q = 1; q <= 7; ++q) btkb += b(p, i) * kl(p, q) * b(q, j);
      EXPECT_NEAR(material(i, j), btkb, 1e-13 * scale) << i << "," << j;
      EXPECT_NEAR(all(i, j), btkb + geometric(i, j), 1e-13 * scale) << i << "," << j;
      EXPECT_NEAR(less(i, j), turned(i, j), 1e-13 * scale) << i << "," << j;
    }
}

} // namespace
} // namespace tamos
