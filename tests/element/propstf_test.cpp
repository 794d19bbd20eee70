/*
 * Tests the elastic beam routines against hand-worked results: propstf (element stiffness),
 * propfor (end forces and strains), dmatbm (section rigidity matrix) and skew3 (cross-product
 * matrix). Each test packs a section into a 24-entry row with sectionRow and builds a 6x6 frame
 * with rotaxes from the local y and z axes. The results are then compared with the closed-form
 * local stiffness, its transform into turned global axes, a rigid-body motion and forces from
 * committed strains alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "beammodel.hpp"
#include "dense.hpp"
#include "element/element.hpp"

namespace tamos {
namespace {

using test::Dense;
using test::Section;

// The moduli shared by every routine call and by closedForm, so both sides use the same
// rigidities.
constexpr double kE = 200.0, kG = 80.0;

// Only the first nine slots are filled, in the order ax, gy, gz, iy, iz, iyz, ajg, aky, akz; the
// other fifteen stay zero.
std::array<double, 24> sectionRow(const Section &s) {
  std::array<double, 24> w{};
  const double v[9] = {s.ax, s.gy, s.gz, s.iy, s.iz, s.iyz, s.ajg, s.aky, s.akz};
  for (int k = 0; k < 9; ++k) w[k] = v[k];
  return w;
}

// Stiffness of the beam in its own axes, worked out from its kinematics: constant axial strain,
// twist and curvatures over the chord, shear strains at the middle,
//   gamma_y = (v2 - v1)/L - (tz1 + tz2)/2,  gamma_z = (w2 - w1)/L + (ty1 + ty2)/2,
// integrated once over the length: K = L (sum of rigidity x b b^T).
Dense closedForm(double len, const Section &s) {
  Dense k(12, 12);
  auto sym = [&](int i, int j, double v) { k(i, j) = k(j, i) = v; };
  // Indices are 1-based. With kSection and len 2.5: ea = 200*2/2.5 = 160 and gj = 80*0.9/2.5 =
  // 28.8, the spot values checked in the first test.
  const double ea = kE * s.ax / len, gj = kG * s.ajg / len;
  sym(1, 1, ea), sym(7, 7, ea), sym(1, 7, -ea);
  sym(4, 4, gj), sym(10, 10, gj), sym(4, 10, -gj);
  // Plane x-y: v (2, 8), tz (6, 12); shear rigidity G A AKY, bending E IZ.
  const double sy = kG * s.ax * s.aky, eiz = kE * s.iz;
  sym(2, 2, sy / len), sym(8, 8, sy / len), sym(2, 8, -sy / len);
  // The v-tz coupling comes from the -(tz1 + tz2)/2 term of gamma_y multiplying (v2 - v1)/L over
  // the length, giving +-sy/2.
  sym(2, 6, sy / 2), sym(2, 12, sy / 2), sym(6, 8, -sy / 2), sym(8, 12, -sy / 2);
  // The shear part sy*L/4 is (1/2)^2 integrated over L; the bending part is EI/L.
  sym(6, 6, sy * len / 4 + eiz / len), sym(12, 12, sy * len / 4 + eiz / len);
  sym(6, 12, sy * len / 4 - eiz / len);
  // Plane x-z: w (3, 9), ty (5, 11); shear rigidity G A AKZ, bending E IY.
  const double sz = kG * s.ax * s.akz, eiy = kE * s.iy;
  sym(3, 3, sz / len), sym(9, 9, sz / len), sym(3, 9, -sz / len);
  // The signs are the opposite of the x-y plane because gamma_z carries +(ty1 + ty2)/2.
  sym(3, 5, -sz / 2), sym(3, 11, -sz / 2), sym(5, 9, sz / 2), sym(9, 11, sz / 2);
  sym(5, 5, sz * len / 4 + eiy / len), sym(11, 11, sz * len / 4 + eiy / len);
  sym(5, 11, sz * len / 4 - eiy / len);
  return k;
}

// gy, gz and iyz are left zero, so there is no coupling between axial force and bending, which
// closedForm also leaves out.
const Section kSection{.ax = 2.0, .iy = 0.7, .iz = 0.4, .ajg = 0.9, .aky = 0.8, .akz = 0.6};

// A frame worked out by hand: local x = (1, 2, 2)/3, y = (2, 1, -2)/3, z = (-2, 2, -1)/3.
constexpr double kEx[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
// The three rows are orthonormal and right-handed: (1,2,2) x (2,1,-2) / 9 = (-2,2,-1) / 3, which
// is kEz.
constexpr double kEy[3] = {2.0 / 3, 1.0 / 3, -2.0 / 3};
constexpr double kEz[3] = {-2.0 / 3, 2.0 / 3, -1.0 / 3};

Mat<6, 6> turnedFrame() {
  Mat<6, 6> t;
  rotaxes(t, Span<const double>(kEy), Span<const double>(kEz));
  return t;
}

Mat<6, 6> alongX() {
  const double y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  Mat<6, 6> t;
  rotaxes(t, Span<const double>(y), Span<const double>(z));
  return t;
}

struct Stiffness {
  Mat<12, 12> k;
};

Stiffness stiffness(const Section &s, const double (&x)[6], const Mat<6, 6> &t) {
  const auto w = sectionRow(s);
  Stiffness r;
  propstf(r.k, kE, kG, Span<const double>(w), Span<const double>(x), t, 1, Trace{});
  return r;
}

struct Forces {
  double f[12] = {}, s[6] = {};
};

Forces forces(const Section &sec, const double (&x)[6], const double (&du)[12],
              const double (&strain)[6], const Mat<6, 6> &t) {
  const auto w = sectionRow(sec);
  Forces r;
  propfor(Span<double>(r.f), Span<double>(r.s), kE, kG, Span<const double>(w),
          Span<const double>(du), Span<const double>(x), Span<const double>(strain), t, Trace{});
  return r;
}

TEST(ElasticBeam, StiffnessAlongXIsTheClosedForm) {
  test::LoopScope scope;
  const double len = 2.5;
  // The member is shifted off the origin by (1,1,1) so the result may depend only on the chord
  // length 2.5.
  const double x[6] = {1, 1, 1, 1 + len, 1, 1};
  const Stiffness r = stiffness(kSection, x, alongX());
  const Dense expected = closedForm(len, kSection);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) EXPECT_NEAR(r.k(i, j), expected(i, j), 1e-11) << i << "," << j;
  // Spot values: axial EA/L, torsion GJ/L.
  EXPECT_NEAR(r.k(1, 1), 160.0, 1e-12);
  EXPECT_NEAR(r.k(4, 10), -28.8, 1e-12);
}

TEST(ElasticBeam, TurnedElementIsTheLocalMatrixInGlobalAxes) {
  test::LoopScope scope;
  const double len = 3.0;
  // The second node lies len along kEx, so the chord matches the frame's local x axis.
  const double x[6] = {1, -1, 2, 1 + len * kEx[0], -1 + len * kEx[1], 2 + len * kEx[2]};
  const Stiffness r = stiffness(kSection, x, turnedFrame());
  // Builds the block-diagonal transform with four 3x3 blocks whose columns are ex, ey and ez,
  // mapping local to global components.
  Dense t(12, 12);
  for (int b = 0; b < 12; b += 3)
    for (int c = 1; c <= 3; ++c) {
      t(b + c, b + 1) = kEx[c - 1];
      t(b + c, b + 2) = kEy[c - 1];
      t(b + c, b + 3) = kEz[c - 1];
    }
  const Dense expected = t * closedForm(len, kSection) * test::transpose(t);
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) EXPECT_NEAR(r.k(i, j), expected(i, j), 1e-10) << i << "," << j;
}

TEST(ElasticBeam, RigidBodyMotionGivesNoStrainNoForceAndNoStiffnessForce) {
  test::LoopScope scope;
  const double len = 3.0;
  const double x[6] = {1, -1, 2, 1 + len * kEx[0], -1 + len * kEx[1], 2 + len * kEx[2]};
  const double th[3] = {0.3, -0.2, 0.5}, u1[3] = {0.1, 0.2, -0.3};
  const double d[3] = {x[3] - x[0], x[4] - x[1], x[5] - x[2]};
  // theta x d: for a small rigid rotation theta about node 1, this is the extra translation of
  // node 2.
  const double txd[3] = {th[1] * d[2] - th[2] * d[1], th[2] * d[0] - th[0] * d[2],
                         th[0] * d[1] - th[1] * d[0]};
  const double du[12] = {u1[0],          u1[1],          u1[2],          th[0], th[1], th[2],
                         u1[0] + txd[0], u1[1] + txd[1], u1[2] + txd[2], th[0], th[1], th[2]};
  const double strain[6] = {};
  const Forces f = forces(kSection, x, du, strain, turnedFrame());
  for (double s : f.s) EXPECT_NEAR(s, 0.0, 1e-14);
  for (double v : f.f) EXPECT_NEAR(v, 0.0, 1e-12);
  const Stiffness k = stiffness(kSection, x, turnedFrame());
  for (int i = 1; i <= 12; ++i) {
    double y = 0;
    // A rigid motion must lie in the stiffness null space, so K du vanishes row by row.
    for (int j = 1; j <= 12; ++j) y += k.k(i, j) * du[j - 1];
    EXPECT_NEAR(y, 0.0, 1e-10) << i;
  }
}

TEST(ElasticBeam, EndForcesAreTheStiffnessTimesTheIncrementPlusTheCommittedStrains) {
  test::LoopScope scope;
  const double len = 3.0;
  const double x[6] = {1, -1, 2, 1 + len * kEx[0], -1 + len * kEx[1], 2 + len * kEx[2]};
  const Mat<6, 6> t = turnedFrame();
  const double du[12] = {0.01,  -0.02, 0.03,  0.004,  -0.005, 0.002,
                         -0.02, 0.01,  0.015, -0.003, 0.006,  0.001};
  const double none[6] = {};
  const Forces f = forces(kSection, x, du, none, t);
  const Stiffness k = stiffness(kSection, x, t);
  for (int i = 1; i <= 12; ++i) {
    double kdu = 0;
    for (int j = 1; j <= 12; ++j) kdu += k.k(i, j) * du[j - 1];
    // Global force = T f, node block by node block.
    const int b = i <= 6 ? 0 : 6, r = (i - 1) % 3 + 1, o = b + ((i - 1) % 6 >= 3 ? 3 : 0);
    const double g = t(r, 1) * f.f[o] + t(r, 2) * f.f[o + 1] + t(r, 3) * f.f[o + 2];
    EXPECT_NEAR(g, kdu, 1e-11) << i;
  }
  // Without an increment the committed strains alone: axial strain e0 and curvature kz give
  // N = E A e0 and Mz = E IZ kz in local components: f = (-N .. -Mz, N .. Mz).
  const double zero[12] = {};
  const double strain[6] = {0.001, 0, 0, 0, 0, 0.02};
  const Forces g = forces(kSection, x, zero, strain, t);
  // n = 200*2*0.001 = 0.4 and mz = 200*0.4*0.02 = 1.6.
  const double n = kE * 2.0 * 0.001, mz = kE * 0.4 * 0.02;
  const double expected[12] = {-n, 0, 0, 0, 0, -mz, n, 0, 0, 0, 0, mz};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(g.f[i], expected[i], 1e-12) << i;
  // With no increment, the strains come back exactly as committed.
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(g.s[i], strain[i]);
}

TEST(ElasticBeam, RigidityMatrixEntriesAndSigns) {
  const Section s{
      .ax = 2, .gy = 3, .gz = 5, .iy = 7, .iz = 11, .iyz = 13, .ajg = 17, .aky = 0.5, .akz = 0.25};
  const auto w = sectionRow(s);
  Mat<6, 6> d;
  // Prefilling with 99 shows that dmatbm writes every entry, the zeros included.
  for (double &v : d.v) v = 99.0;
  dmatbm(d, 10.0, 4.0, Span<const double>(w));
  Dense expected(6, 6);
  // With E = 10 and G = 4: EA = 20, G A aky = 4, G A akz = 2, G J = 68, E iy = 70, E iz = 110. The
  // couplings are E gy = 30, -E gz = -50 and -E iyz = -130.
  expected(1, 1) = 20, expected(2, 2) = 4, expected(3, 3) = 2, expected(4, 4) = 68;
  expected(5, 5) = 70, expected(6, 6) = 110;
  expected(1, 5) = expected(5, 1) = 30;
  expected(1, 6) = expected(6, 1) = -50;
  expected(5, 6) = expected(6, 5) = -130;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_DOUBLE_EQ(d(i, j), expected(i, j)) << i << "," << j;
}

TEST(ElasticBeam, Skew3IsTheCrossProductAndKeepsTheDiagonal) {
  Mat<3, 3> s;
  s(1, 1) = 7, s(2, 2) = 8, s(3, 3) = 9;
  const double v[3] = {1, -2, 3};
  skew3(s, Span<const double>(v));
  const double w[3] = {4, 5, -6};
  // Worked by hand: v x w = (12 - 15, 12 + 6, 5 + 8) = (-3, 18, 13).
  const double vxw[3] = {-2 * -6 - 3 * 5, 3 * 4 - 1 * -6, 1 * 5 - -2 * 4};
  for (int i = 1; i <= 3; ++i) {
    // Subtracting the diagonal term leaves the off-diagonal product, which must equal the cross
    // product while the diagonal 7, 8, 9 stays untouched.
    const double sw = s(i, 1) * w[0] + s(i, 2) * w[1] + s(i, 3) * w[2] - s(i, i) * w[i - 1];
    EXPECT_DOUBLE_EQ(sw, vxw[i - 1]);
    EXPECT_EQ(s(i, i), 6.0 + i);
  }
}

} // namespace
} // namespace tamos
