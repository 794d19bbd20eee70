// The co-rotational end forces of the elastic beam against the axial, torsional and rigid-body
// cases of a straight beam, and the lines it lists on every call.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "beammodel.hpp"
#include "element/element.hpp"

namespace tamos {
namespace {

using test::LoopScope;

constexpr double kE = 2.0e5, kG = 8.0e4;
// Section values: A, GY, GZ, IY, IZ, IYZ, J, shear factors.
constexpr double kW[9] = {0.02, 0, 0, 4e-5, 2e-5, 0, 1e-5, 1, 1};

struct Beam {
  std::array<double, 12> fg{}, fn{};
  std::array<double, 6> strain{};
};

// A beam from (0, 0, 0) to (4, 0, 0), alp = 2 (half its length), frames to and tn.
Beam forces(const std::array<double, 12> &du, const Mat<3, 3> &to, const Mat<3, 3> &tn) {
  const double x[6] = {0, 0, 0, 4, 0, 0}, s0[6] = {};
  Beam r;
  timmat(Span<double>(r.fg.data(), 12), Span<double>(r.fn.data(), 12),
         Span<double>(r.strain.data(), 6), kE, kG, Span<const double>(kW),
         Span<const double>(du.data(), 12), Span<const double>(x), to, tn, Span<const double>(s0),
         2.0, 7, Trace{});
  return r;
}

Mat<3, 3> identity() {
  Mat<3, 3> m;
  for (int i = 1; i <= 3; ++i) m(i, i) = 1.0;
  return m;
}

TEST(Timmat, StretchAndTwistGiveTheBarAndShaftForces) {
  // u2 = 0.004: strain 0.001, N = E A 0.001 = 4; twist 0.002 at end 2: 0.0005 per length, T =
  // G J 0.0005 = 4e-4.
  LoopScope scope;
  std::array<double, 12> du{};
  du[6] = 0.004;
  du[9] = 0.002;
  const Beam r = forces(du, identity(), identity());
  EXPECT_NEAR(r.strain[0], 0.001, 1e-18);
  EXPECT_NEAR(r.strain[3], 0.0005, 1e-18);
  const double n = kE * kW[0] * 0.001, t = kG * kW[6] * 0.0005;
  const std::array<double, 12> want{-n, 0, 0, -t, 0, 0, n, 0, 0, t, 0, 0};
  for (int k = 0; k < 12; ++k) {
    EXPECT_NEAR(r.fg[k], want[k], 1e-12) << k;
    EXPECT_NEAR(r.fn[k], want[k], 1e-12) << k;
  }
  // Listed whatever the print level.
  const std::string text = scope.text();
  EXPECT_NE(text.find(" ** B0 matrix(in timmat) *** "), std::string::npos) << text;
  EXPECT_NE(text.find(" ** global internal forces **"), std::string::npos);
  EXPECT_NE(text.find("id=           7"), std::string::npos);
}

TEST(Timmat, SmallRigidRotationStrainsNothingToFirstOrder) {
  // Both ends turn by theta about z and end 2 moves by theta x (4, 0, 0): the translational
  // measure is theta^2 along x, the others zero.
  LoopScope scope;
  const double th = 1e-5;
  std::array<double, 12> du{};
  du[5] = du[11] = th;
  du[7] = 4 * th;
  const Beam r = forces(du, identity(), identity());
  EXPECT_NEAR(r.strain[0], th * th, 1e-20);
  for (int k = 1; k < 6; ++k) EXPECT_NEAR(r.strain[k], 0.0, 1e-20) << k;
}

TEST(Timmat, ForcesTurnWithTheEndFrame) {
  // The end frame turned by 90 degrees about z: the axial force acts along its x axis (global
  // y), and the forces in that frame are the bar's again.
  LoopScope scope;
  Mat<3, 3> tn;
  tn(2, 1) = 1.0;
  tn(1, 2) = -1.0;
  tn(3, 3) = 1.0;
  std::array<double, 12> du{};
  du[6] = 0.004;
  const Beam r = forces(du, identity(), tn);
  const double n = kE * kW[0] * 0.001;
  EXPECT_NEAR(r.fg[1], -n, 1e-12);
  EXPECT_NEAR(r.fg[7], n, 1e-12);
  EXPECT_NEAR(r.fn[0], -n, 1e-12);
  EXPECT_NEAR(r.fn[6], n, 1e-12);
}

} // namespace
} // namespace tamos
