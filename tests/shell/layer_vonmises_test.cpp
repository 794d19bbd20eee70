// Von Mises shell layer: hardening curve, back-stress turning, stress return with mixed
// hardening under zero normal stress, its tangent and its older twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "element/vecaxes.hpp"
#include "shell/layerkit.hpp"

namespace tamos {
namespace {

using test::Iso;
using R3 = std::array<std::array<double, 3>, 3>;

// ---- hardening curve

TEST(Curvlk, SegmentsAndExtrapolation) {
  struct Case {
    const char *name;
    std::array<double, 4> x, y;
    double q, value, slope;
  };
  const Case cases[] = {
      // Two points: one straight line everywhere.
      {"two points, inside", {0.0, 0.01, 0.0, 0.0}, {250, 300, 0, 0}, 0.004, 270.0, 5000.0},
      {"two points, beyond", {0.0, 0.01, 0.0, 0.0}, {250, 300, 0, 0}, 0.03, 400.0, 5000.0},
      {"x(3) = 0 ends the curve although x(4) is not 0",
       {0.0, 0.01, 0.0, 0.05},
       {250, 300, 0, 900},
       0.03,
       400.0,
       5000.0},
      {"at x(2): y(2) and the first slope",
       {0.0, 0.01, 0.03, 0.0},
       {250, 300, 340, 0},
       0.01,
       300.0,
       5000.0},
      {"second segment", {0.0, 0.01, 0.03, 0.0}, {250, 300, 340, 0}, 0.02, 320.0, 2000.0},
      {"at x(3): the slope on its left",
       {0.0, 0.01, 0.03, 0.06},
       {250, 300, 340, 370},
       0.03,
       340.0,
       2000.0},
      {"third segment", {0.0, 0.01, 0.03, 0.06}, {250, 300, 340, 370}, 0.05, 360.0, 1000.0},
      {"beyond four points", {0.0, 0.01, 0.03, 0.06}, {250, 300, 340, 370}, 0.1, 410.0, 1000.0},
      {"beyond three points", {0.0, 0.01, 0.03, 0.0}, {250, 300, 340, 0}, 0.05, 380.0, 2000.0},
      {"below x(1)", {0.001, 0.011, 0.03, 0.0}, {250, 300, 340, 0}, 0.0, 245.0, 5000.0},
      {"softening last segment", {0.0, 0.01, 0.02, 0.0}, {250, 300, 280, 0}, 0.04, 240.0, -2000.0},
  };
  for (const Case &c : cases) {
    double v = -1, s = -1;
    curvlk(c.x, c.y, c.q, v, s);
    EXPECT_NEAR(v, c.value, 1e-9) << c.name;
    EXPECT_NEAR(s, c.slope, 1e-7) << c.name;
  }
}

// ---- back-stress turning

TEST(Rotbak, IdentityAndQuarterTurnAboutZ) {
  Slots xx, yy, xy, yz, zx;
  Mat3Slots r, w;
  for (int s = 1; s <= kSlots; ++s) {
    xx(s) = 3.0 + s;
    yy(s) = -1.0;
    xy(s) = 0.5;
    yz(s) = 2.0;
    zx(s) = -0.75;
  }
  for (int s = 1; s <= 8; ++s)
    for (int i = 1; i <= 3; ++i) r(i, i, s) = 1.0;
  for (int s = 9; s <= kSlots; ++s) {
    r(1, 2, s) = -1.0;
    r(2, 1, s) = 1.0;
    r(3, 3, s) = 1.0;
  }
  for (int k = 1; k <= 9; ++k) w(k, 1) = w(k, 16) = 99.0;
  rotbak(2, 15, xx, yy, xy, yz, zx, r, w);

  // Identity: unchanged, and W holds S row by row.
  EXPECT_EQ(xx(4), 7.0);
  EXPECT_EQ(yy(4), -1.0);
  EXPECT_EQ(xy(4), 0.5);
  EXPECT_EQ(yz(4), 2.0);
  EXPECT_EQ(zx(4), -0.75);
  const double srow[9] = {7.0, 0.5, -0.75, 0.5, -1.0, 2.0, -0.75, 2.0, -6.0};
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(w(k, 4), srow[k - 1]) << k;
  // A quarter turn about z swaps xx and yy, negates xy, yz takes the old zx and zx minus the
  // old yz.
  EXPECT_EQ(xx(10), -1.0);
  EXPECT_EQ(yy(10), 13.0);
  EXPECT_EQ(xy(10), -0.5);
  EXPECT_EQ(yz(10), -0.75);
  EXPECT_EQ(zx(10), -2.0);
  // Slots outside the run are neither read nor written.
  EXPECT_EQ(xx(1), 4.0);
  EXPECT_EQ(xx(16), 19.0);
  EXPECT_EQ(w(1, 1), 99.0);
  EXPECT_EQ(w(9, 16), 99.0);

  rotbak(5, 4, xx, yy, xy, yz, zx, r, w);
  EXPECT_EQ(xx(5), 8.0);
}

// ---- stress return

// Turns the traceless tensor (xx, yy, xy, yz, zx) to R S R^T.
std::array<double, 5> turned(const R3 &r, std::array<double, 5> a) {
  const double S[3][3] = {{a[0], a[2], a[4]}, {a[2], a[1], a[3]}, {a[4], a[3], -(a[0] + a[1])}};
  double t[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) t[i][j] += r[i][k] * S[k][l] * r[j][l];
  return {t[0][0], t[1][1], t[0][1], t[1][2], t[0][2]};
}

R3 product(const R3 &a, const R3 &b) {
  R3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

R3 transposed(const R3 &a) {
  R3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

std::array<double, 5> backStress(const LayerPointArrays &p, int s) {
  return {p.hisl(1, s), p.hisl(2, s), p.hisl(4, s), p.hisl(5, s), p.hisl(6, s)};
}

void setBackStress(LayerPointArrays &p, int s, std::array<double, 5> a) {
  p.hisl(1, s) = a[0];
  p.hisl(2, s) = a[1];
  p.hisl(4, s) = a[2];
  p.hisl(5, s) = a[3];
  p.hisl(6, s) = a[4];
}

TEST(S3mns, AllElasticRunKeepsTheSharesAndOnlyTurnsTheBackStress) {
  const Iso c;
  const R3 half = test::rotation(M_PI / 12.0, 0.0, 0.0, 1.0); // 15 degrees
  const R3 frame = test::rotation(0.7, 0.36, 0.48, 0.8);
  const std::array<double, 5> alpha = {12.0, -4.0, 3.0, -2.0, 1.0};
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(250.0, 2000.0, 0.0);
  for (int s = 1; s <= 2; ++s) {
    test::setFrame(p->rhalf, s, half);
    test::setFrame(p->qframe, s, frame);
    setBackStress(*p, s, alpha);
    p->hisl(3, s) = 0.01;
    p->dlam(s) = 0.3;
    p->elsh(s) = 0.4;
  }
  test::setStrain(*p, 1, 1e-4, -2e-4, 1e-4, 5e-5, -5e-5);
  test::setStress(*p, 2, {20.0, 10.0, 5.0, 0.0, 0.0, 0.0});
  test::callS3(*p, 1, 2, 2);

  const double kappa = 5.0 / 6.0;
  const double e1 = c.e / (1.0 - c.nu * c.nu);
  EXPECT_NEAR(p->sigl(1, 1), e1 * (1e-4 - c.nu * 2e-4), 1e-6);
  EXPECT_NEAR(p->sigl(2, 1), e1 * (-2e-4 + c.nu * 1e-4), 1e-6);
  EXPECT_NEAR(p->sigl(4, 1), c.g() * 1e-4, 1e-9);
  EXPECT_NEAR(p->sigl(5, 1), kappa * c.g() * 5e-5, 1e-9);
  EXPECT_NEAR(p->depl(3, 2), -5.0 / (c.lam() + 2.0 * c.g()), 1e-18);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_EQ(p->sigl(3, s), 0.0);
    EXPECT_EQ(p->plfl(s), 0.0);
    EXPECT_EQ(p->hisl(3, s), 0.01);
    EXPECT_EQ(p->dlam(s), 0.3);
    EXPECT_EQ(p->elsh(s), 0.4);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(p->sgeo(i, s), p->sigl(i, s));
    // Turned twice by the half-step rotation, whatever the layer frame.
    const auto want = turned(product(half, half), alpha);
    const auto got = backStress(*p, s);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[static_cast<size_t>(k)], want[k], 1e-12) << k;
    EXPECT_NEAR(p->alzz(s), -(got[0] + got[1]), 1e-12);
  }
}

// Increments of one layer point from a zero state to the uniaxial stress sigma along x, and to
// the equal biaxial stress sigma, after a first yield at sy0 with the hardening modulus h.
struct Path {
  const char *name;
  bool biaxial;
};

TEST(S3mns, MonotonicPathsMatchTheClosedFormsForEveryHardeningShare) {
  const Iso c;
  const double sy0 = 250.0, et = 2000.0, h = test::hardening(et), sigma = 300.0;
  const double ep = (sigma - sy0) / h;
  const R3 half = test::rotation(M_PI / 9.0, 0.0, 0.0, 1.0); // 20 degrees
  // Below the single-precision 0.9999999 the back stress is turned by the whole rotation.
  const double betas[] = {1.0, 0.99999995, 0.5, 0.0};
  for (const Path path : {Path{"uniaxial", false}, Path{"biaxial", true}}) {
    for (const double beta : betas) {
      for (const bool older : {false, true}) {
        SCOPED_TRACE(std::string(path.name) + " beta " + std::to_string(beta) +
                     (older ? " s3mns0" : " s3mns"));
        auto p = test::newPoint();
        p->matrow = test::vonMisesMat(sy0, et, beta, c);
        test::setFrame(p->rhalf, 1, half);
        double exx, eyy, ezz;
        if (!path.biaxial) {
          exx = sigma / c.e + ep;
          eyy = -c.nu * sigma / c.e - ep / 2.0;
          ezz = eyy;
        } else {
          exx = eyy = (1.0 - c.nu) * sigma / c.e + ep / 2.0;
          ezz = -2.0 * c.nu * sigma / c.e - ep;
        }
        test::setStrain(*p, 1, exx, eyy);
        test::Units units;
        if (older)
          test::callS30(*p, 1, 1, 2);
        else
          test::callS3(*p, 1, 1, 2);
        EXPECT_EQ(units.scr(), "");
        EXPECT_EQ(units.lst(), "");

        EXPECT_EQ(p->plfl(1), 1.0);
        EXPECT_NEAR(p->sigl(1, 1), sigma, 1e-6);
        EXPECT_NEAR(p->sigl(2, 1), path.biaxial ? sigma : 0.0, 1e-6);
        EXPECT_EQ(p->sigl(3, 1), 0.0);
        EXPECT_NEAR(p->depl(3, 1), ezz, 1e-8 * std::fabs(ezz));
        EXPECT_NEAR(p->hisl(3, 1), ep, 1e-8 * ep);
        // Back stress: the kinematic share of h ep along the flow direction (tensor), formed in
        // the mid-increment frame and so turned by the second half rotation when beta is below
        // the threshold.
        const double kin = (1.0 - beta) * h * ep;
        const std::array<double, 5> layer =
            path.biaxial ? std::array<double, 5>{kin / 3.0, kin / 3.0, 0, 0, 0}
                         : std::array<double, 5>{2.0 * kin / 3.0, -kin / 3.0, 0, 0, 0};
        const auto want = beta < 0.9999999 ? turned(half, layer) : layer;
        const auto got = backStress(*p, 1);
        for (int k = 0; k < 5; ++k)
          EXPECT_NEAR(got[static_cast<size_t>(k)], want[static_cast<size_t>(k)],
                      1e-9 * std::max(1.0, kin))
              << k;
        // Plastic share: the trial leaves the surface of radius sy0 at (q - sy0) / q from the
        // end of the increment, q = sigma + 3 G ep being the trial's von Mises stress.
        const double q = sigma + 3.0 * c.g() * ep;
        EXPECT_NEAR(p->dlam(1), (q - sy0) / q, 1e-9);
        EXPECT_NEAR(p->elsh(1), sy0 / q, 1e-9);
      }
    }
  }
}

TEST(S3mns, MixedHardeningReversesAtTheBauschingerPoint) {
  // Loaded in tension to 300 with beta 1/2 (centre 25, radius 275 in uniaxial terms), the
  // point yields again in compression at -250 and, after a further plastic strain 50/h, stands
  // at -300 with its centre back at 0.
  const Iso c;
  const double sy0 = 250.0, et = 2000.0, h = test::hardening(et);
  // Stresses within 1e-5: the single-precision 1/3 rounds the volumetric part of the large
  // elastic increments.
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(sy0, et, 0.5, c);
  const double ep = 50.0 / h;
  test::setStrain(*p, 1, 300.0 / c.e + ep, -c.nu * 300.0 / c.e - ep / 2.0);
  test::callS3(*p, 1, 1, 3);
  ASSERT_NEAR(p->sigl(1, 1), 300.0, 1e-5);
  ASSERT_NEAR(p->hisl(1, 1), 2.0 / 3.0 * 25.0, 1e-7);

  // Down to -240: elastic.
  auto q = std::make_unique<LayerPointArrays>(*p);
  test::setStrain(*q, 1, -540.0 / c.e, c.nu * 540.0 / c.e);
  test::callS3(*q, 1, 1, 3);
  EXPECT_EQ(q->plfl(1), 0.0);
  EXPECT_NEAR(q->sigl(1, 1), -240.0, 1e-5);
  EXPECT_NEAR(q->sigl(2, 1), 0.0, 1e-5);
  EXPECT_EQ(q->hisl(3, 1), p->hisl(3, 1));

  // Down to -300: plastic from -250 on.
  test::setStrain(*p, 1, -600.0 / c.e - ep, c.nu * 600.0 / c.e + ep / 2.0);
  test::callS3(*p, 1, 1, 3);
  EXPECT_EQ(p->plfl(1), 1.0);
  EXPECT_NEAR(p->sigl(1, 1), -300.0, 1e-5);
  EXPECT_NEAR(p->sigl(2, 1), 0.0, 1e-5);
  EXPECT_NEAR(p->hisl(3, 1), 2.0 * ep, 1e-8 * ep);
  EXPECT_NEAR(p->hisl(1, 1), 0.0, 1e-8);
  EXPECT_NEAR(p->hisl(2, 1), 0.0, 1e-8);
}

TEST(S3mns, HardeningCurveGivesTheStartSlopeForTheWholeIncrement) {
  // Curve (0, 250), (0.01, 300), (0.03, 340): slopes 5000 and 2000. Field 5 is 0 as the reader
  // stores it for a curve, yet the curve makes the hardening isotropic.
  const Iso c;
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(250.0, c.e * 5000.0 / (5000.0 + c.e), 0.0, c);
  p->matrow(10) = 1.0;
  const double cx[4] = {0.0, 0.01, 0.03, 0.0}, cy[4] = {250.0, 300.0, 340.0, 0.0};
  for (int k = 0; k < 4; ++k) {
    p->matrow(14 + k) = cx[k];
    p->matrow(18 + k) = cy[k];
  }
  // Slot 1 from zero to 310 passes the point at 0.01 with the first slope: ep = 60/5000.
  test::setStrain(*p, 1, 310.0 / c.e + 0.012, -c.nu * 310.0 / c.e - 0.006);
  // Slot 2 stands on the second segment at ep = 0.02 (yield 320) and goes to 330: 10/2000.
  p->hisl(3, 2) = 0.02;
  test::setStress(*p, 2, {320.0, 0, 0, 0, 0, 0});
  test::setStrain(*p, 2, 10.0 / c.e + 0.005, -c.nu * 10.0 / c.e - 0.0025);
  test::setFrame(p->rhalf, 1, test::rotation(0.3, 0.0, 0.0, 1.0));
  test::callS3(*p, 1, 2, 2);

  EXPECT_NEAR(p->sigl(1, 1), 310.0, 1e-6);
  EXPECT_NEAR(p->hisl(3, 1), 0.012, 1e-10);
  EXPECT_NEAR(p->sigl(1, 2), 330.0, 1e-6);
  EXPECT_NEAR(p->hisl(3, 2), 0.025, 1e-10);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_NEAR(p->sigl(2, s), 0.0, 1e-6);
    for (int k : {1, 2, 4, 5, 6}) EXPECT_EQ(p->hisl(k, s), 0.0) << s << " " << k;
  }
}

TEST(S3mns, TurnsFollowTheFramesOfTheLayerPoint) {
  // The same point computed with its frames, and in the layer frame with identity frames and
  // the back stress turned beforehand, give the same stress; the stored back stress is the
  // layer-frame one turned back and by the second half rotation.
  const R3 half = test::rotation(0.2, 0.6, 0.0, 0.8);
  const R3 frame = test::rotation(1.1, 0.0, 0.6, 0.8);
  const std::array<double, 5> stored = {40.0, -10.0, 15.0, 5.0, -8.0};
  const LayerMaterial mat = test::vonMisesMat(250.0, 3000.0, 0.3);

  auto a = test::newPoint();
  auto b = test::newPoint();
  a->matrow = b->matrow = mat;
  test::setFrame(a->rhalf, 1, half);
  test::setFrame(a->qframe, 1, frame);
  setBackStress(*a, 1, stored);
  const auto layer = turned(transposed(frame), turned(half, stored));
  setBackStress(*b, 1, layer);
  for (auto *p : {a.get(), b.get()}) {
    p->hisl(3, 1) = 0.002;
    test::setStress(*p, 1, {150.0, 60.0, 0.0, 40.0, 10.0, -5.0});
    test::setStrain(*p, 1, 2e-3, -5e-4, 1e-3, 2e-4, 1e-4);
  }
  test::callS3(*a, 1, 1, 2);
  test::callS3(*b, 1, 1, 2);

  ASSERT_EQ(b->plfl(1), 1.0);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(a->sigl(i, 1), b->sigl(i, 1), 1e-9) << i;
  EXPECT_NEAR(a->depl(3, 1), b->depl(3, 1), 1e-15);
  EXPECT_NEAR(a->hisl(3, 1), b->hisl(3, 1), 1e-15);
  EXPECT_NEAR(a->dlam(1), b->dlam(1), 1e-12);
  const auto want = turned(half, turned(frame, backStress(*b, 1)));
  const auto got = backStress(*a, 1);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[static_cast<size_t>(k)], want[k], 1e-9) << k;
  EXPECT_NEAR(a->alzz(1), -(got[0] + got[1]), 1e-12);
}

TEST(S3mns, PurelyIsotropicHardeningLeavesTheBackStressAlone) {
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(250.0, 2000.0, 1.0);
  test::setFrame(p->rhalf, 1, test::rotation(0.5, 0.0, 0.0, 1.0));
  setBackStress(*p, 1, {20.0, -5.0, 4.0, 3.0, -2.0});
  for (int k = 1; k <= 9; ++k) p->wk9(k, 1) = 42.0;
  test::setStrain(*p, 1, 5e-3, -1e-3, 2e-3);
  test::callS3(*p, 1, 1, 2);
  ASSERT_EQ(p->plfl(1), 1.0);
  const std::array<double, 5> got = backStress(*p, 1);
  const std::array<double, 5> want = {20.0, -5.0, 4.0, 3.0, -2.0};
  EXPECT_EQ(got, want);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(p->wk9(k, 1), 42.0);
}

TEST(S3mns, YieldFunctionExactlyZeroCountsAsPlastic) {
  // Relative stress (-2, 1, 1) against the back stress (2, -1, -1): q^2 = 9 = sy0^2.
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(3.0, 2000.0, 0.0);
  setBackStress(*p, 1, {2.0, -1.0, 0.0, 0.0, 0.0});
  test::callS3(*p, 1, 1, 2);
  EXPECT_EQ(p->plfl(1), 1.0);
  EXPECT_EQ(p->hisl(3, 1), 0.0);
  EXPECT_EQ(p->dlam(1), 1.0); // on the surface with no change: all of the increment
  EXPECT_EQ(p->elsh(1), 0.0);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(p->sigl(i, 1), 0.0);
}

TEST(S3mns, ZeroYieldStressStaysFinite) {
  // A blank yield stress makes every point plastic from the start; a point without relative
  // stress has nothing to return, and the shares of a point surface are the whole increment.
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(0.0, 2000.0, 0.5);
  test::setStrain(*p, 2, 1e-3, 0.0);
  test::callS3(*p, 1, 2, 2);
  test::callD3(*p, 1, 2, 1);
  EXPECT_EQ(p->plfl(1), 1.0);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(p->sigl(i, 1), 0.0);
  EXPECT_EQ(p->dlam(1), 1.0);
  for (int s = 1; s <= 2; ++s) {
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(std::isfinite(p->sigl(i, s))) << s;
    for (double v : p->dmat.slot(s)) EXPECT_TRUE(std::isfinite(v)) << s;
  }
  EXPECT_EQ(p->plfl(2), 1.0);
  EXPECT_GT(p->hisl(3, 2), 0.0);
}

TEST(S3mns, CutOffZeroesTheStressesButTheHistoryGoesOn) {
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(250.0, 2000.0, 0.5);
  p->matrow(23) = 200.0;
  test::setStrain(*p, 1, 5e-3, -2e-3, 1e-3, 1e-3, 1e-3);
  test::setStrain(*p, 2, 1e-5, 0.0);
  test::callS3(*p, 1, 2, 2);
  EXPECT_EQ(p->plfl(1), 1.0);
  EXPECT_GT(p->hisl(3, 1), 0.0);
  EXPECT_NE(p->hisl(1, 1), 0.0);
  for (int s = 1; s <= 2; ++s)
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(p->sigl(i, s), 0.0) << s << " " << i;
      EXPECT_EQ(p->sgeo(i, s), 0.0) << s << " " << i;
    }
}

TEST(S3mns, ForcePassLeavesTheShares) {
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(250.0, 2000.0, 0.5);
  p->dlam(1) = 0.25;
  p->elsh(1) = 0.5;
  test::setStrain(*p, 1, 5e-3, -2e-3);
  test::callS3(*p, 1, 1, 3);
  EXPECT_EQ(p->plfl(1), 1.0);
  EXPECT_EQ(p->dlam(1), 0.25);
  EXPECT_EQ(p->elsh(1), 0.5);
}

// A steeply softening curve (slope -0.8 x 3G) leaves the zero normal stress iteration of these
// in-plane increments unsettled after its passes.
LayerMaterial softeningCurve() {
  const Iso c;
  LayerMaterial m = test::vonMisesMat(250.0, 0.0, 0.0, c);
  m(10) = 1.0;
  m(15) = 0.001;
  m(18) = 250.0;
  m(19) = 250.0 - 0.8 * 3.0 * c.g() * 0.001;
  return m;
}

TEST(S3mns, UnsettledIterationWarnsOnTheScreenOncePerCall) {
  auto p = test::newPoint();
  p->matrow = softeningCurve();
  test::setStrain(*p, 1, 0.001125, 0.0005625);
  test::setStrain(*p, 2, 0.001125, 0.0);
  test::setStrain(*p, 3, 0.001125, 0.0005625);
  const auto committed = std::make_unique<LayerPointArrays>(*p);
  test::Units units;
  test::callS3(*p, 1, 3, 2);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(p->sigl(3, s), 0.0);
  EXPECT_EQ(units.lst(), "");
  // The remaining normal stress follows in E14.4: blanks, an optional sign, 0.dddd, E, the
  // exponent sign and two digits.
  const std::string scr = units.scr();
  const std::string head = " ## in s3mns ## warning. \n"
                           " zero normal stress not achieved in 20 iterations";
  ASSERT_EQ(scr.size(), head.size() + 15) << scr;
  EXPECT_EQ(scr.substr(0, head.size()), head);
  const std::string value = scr.substr(head.size(), 14);
  const std::string mant = value.substr(4);
  EXPECT_EQ(value.substr(0, 3), "   ") << value;
  EXPECT_TRUE(value[3] == ' ' || value[3] == '-') << value;
  EXPECT_TRUE(mant.substr(0, 2) == "0." && mant[6] == 'E' && (mant[7] == '+' || mant[7] == '-') &&
              std::isdigit(mant[8]) && std::isdigit(mant[9]))
      << value;
  EXPECT_EQ(scr.back(), '\n');
  // A second call from the same committed state warns again.
  *p = *committed;
  test::callS3(*p, 1, 1, 3);
  const std::string twice = units.scr();
  EXPECT_EQ(std::count(twice.begin(), twice.end(), '\n'), 4);
}

TEST(S3mns0, OlderTwinWarnsOnTheListingForEverySlotAndReportsEtNotBelowE) {
  {
    auto p = test::newPoint();
    p->matrow = softeningCurve();
    test::setStrain(*p, 1, 0.001125, 0.0005625);
    test::setStrain(*p, 2, 0.001125, 0.0005625);
    test::Units units;
    test::callS30(*p, 1, 2, 2);
    EXPECT_EQ(units.scr(), "");
    const std::string two = " ## in s3mns ## warning. in shell el-plastic main\n"
                            " zero normal stress not achieved in 20 iterations\n";
    EXPECT_EQ(units.lst(), two + two);
  }
  {
    // Et equal to E: the line before anything else, once per call, also for an empty run.
    auto p = test::newPoint();
    p->matrow = test::vonMisesMat(250.0, 200000.0, 1.0);
    test::Units units;
    test::callS30(*p, 3, 2, 2);
    EXPECT_EQ(units.scr(), "E,H=  2.0000E+05  2.0000E+05\n");
    p->matrow(12) = 2.5e5;
    test::callS30(*p, 3, 2, 2);
    EXPECT_EQ(units.scr(), "E,H=  2.0000E+05  2.0000E+05\nE,H=  2.0000E+05  2.5000E+05\n");
    EXPECT_EQ(units.lst(), "");
  }
}

// ---- tangent

// Solves D x = b for the 6 x 6 tangent of slot s.
std::array<double, 6> solve(const LayerPointArrays &p, int s, std::array<double, 6> b) {
  Mat<6, 6> d;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) d(i, j) = p.dmat(i, j, s);
  double det = 0;
  std::int32_t err = 0;
  gausol(6, Span<double>(d.v), 6, Span<double>(b.data(), 6), 6, 1, 1e-30, det, err);
  return b;
}

TEST(D3mns, UniaxialTangentModulusIsEt) {
  // On the uniaxial yield stress with the whole increment plastic, a uniaxial stress rate
  // needs the strain rates 1/Et along x and -nu/E - 1/(2H) across, for every hardening share.
  const Iso c;
  const double et = 2000.0, h = test::hardening(et);
  for (const double beta : {1.0, 0.5, 0.0}) {
    auto p = test::newPoint();
    p->matrow = test::vonMisesMat(250.0, et, beta, c);
    const double ep = 50.0 / h; // to the uniaxial stress 300
    test::setStrain(*p, 1, 300.0 / c.e + ep, -c.nu * 300.0 / c.e - ep / 2.0);
    test::callS3(*p, 1, 1, 2);
    ASSERT_EQ(p->plfl(1), 1.0);
    ASSERT_NEAR(p->sigl(1, 1), 300.0, 1e-6);
    // All of the increment plastic.
    p->dlam(1) = 1.0;
    p->elsh(1) = 0.0;
    test::callD3(*p, 1, 1, 1);
    const auto x = solve(*p, 1, {1.0, 0, 0, 0, 0, 0});
    // Within the rounding of the single-precision 1/3 in the flow direction.
    const double lateral = -c.nu / c.e - 0.5 / h;
    EXPECT_NEAR(1.0 / x[0], et, 1e-7 * et) << beta;
    EXPECT_NEAR(x[1], lateral, 1e-7 * std::fabs(lateral)) << beta;
    EXPECT_NEAR(x[2], lateral, 1e-7 * std::fabs(lateral)) << beta;
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) EXPECT_NEAR(p->dmat(i, j, 1), p->dmat(j, i, 1), 1e-9);
  }
}

TEST(D3mns, PerfectPlasticityMapsTheFlowDirectionToZero) {
  const Iso c;
  auto p = test::newPoint();
  p->matrow = test::vonMisesMat(250.0, 0.0, 1.0, c);
  test::callS3(*p, 1, 1, 2); // the elastic matrix
  test::setStress(*p, 1, {200.0, 80.0, 0.0, 60.0, 30.0, -20.0});
  p->plfl(1) = 1.0;
  p->dlam(1) = 1.0;
  p->elsh(1) = 0.0;
  test::callD3(*p, 1, 1, 1);
  // The deviator with doubled shears, its mean taken with the law's single-precision 1/3.
  const double m = (200.0 + 80.0) * static_cast<double>(1.0f / 3.0f);
  const double a[6] = {200.0 - m, 80.0 - m, -m, 120.0, 60.0, -40.0};
  for (int i = 1; i <= 6; ++i) {
    double r = 0.0;
    for (int j = 1; j <= 6; ++j) r += p->dmat(i, j, 1) * a[j - 1];
    EXPECT_NEAR(r, 0.0, 1e-5) << i;
  }
}

TEST(D3mns, TangentAgreesWithDifferencesOfTheReturn) {
  // From a point on its yield surface, small increments along loading directions: the stress
  // change per unit strain against the tangent condensed to zero normal stress. The return
  // scales the transverse shears by the same factor as the in-plane ones, so it follows the
  // tangent's transverse terms when their modulus is G itself (kappa 1).
  const Iso c;
  const std::array<double, 6> sig = {200.0, 80.0, 0.0, 60.0, 30.0, -20.0};
  const double m = (sig[0] + sig[1]) / 3.0;
  const double sy0 =
      std::sqrt(1.5 * ((sig[0] - m) * (sig[0] - m) + (sig[1] - m) * (sig[1] - m) + m * m) +
                3.0 * (sig[3] * sig[3] + sig[4] * sig[4] + sig[5] * sig[5]));
  const LayerMaterial mat = test::vonMisesMat(sy0, 5000.0, 0.5, c);
  const double t = 1e-8;
  const std::array<double, 5> dirs[] = {{1, 0, 0, 0, 0},    {0, 1, 0, 0, 0},  {0, 0, 1, 0, 0},
                                        {0, 0, 0, 1, 0},    {0, 0, 0, 0, -1}, {1, 0.5, 0.5, 0, 0},
                                        {0.3, -1, 2, 1, -1}};
  for (const auto &v : dirs) {
    auto p = test::newPoint();
    p->matrow = mat;
    test::setStress(*p, 1, sig);
    test::setStrain(*p, 1, t * v[0], t * v[1], t * v[2], t * v[3], t * v[4]);
    test::callS3(*p, 1, 1, 2, 1.0);
    ASSERT_EQ(p->plfl(1), 1.0);
    EXPECT_NEAR(p->dlam(1), 1.0, 1e-6);
    test::callD3(*p, 1, 1, 1);
    const auto d = test::condensed(*p, 1);
    const int idx[5] = {1, 2, 4, 5, 6};
    for (int a = 0; a < 5; ++a) {
      double want = 0.0;
      for (int b = 0; b < 5; ++b)
        want += d[static_cast<size_t>(a)][static_cast<size_t>(b)] * v[static_cast<size_t>(b)];
      const double got = (p->sigl(idx[a], 1) - sig[static_cast<size_t>(idx[a] - 1)]) / t;
      EXPECT_NEAR(got, want, 1e-4 * c.e) << a;
    }
  }
}

TEST(D3mns, ElasticCasesAndCutOff) {
  const Iso c;
  auto base = test::newPoint();
  base->matrow = test::vonMisesMat(250.0, 2000.0, 0.5, c);
  test::setStrain(*base, 1, 5e-3, -2e-3);
  test::setStrain(*base, 2, 5e-3, -2e-3);
  test::callS3(*base, 1, 2, 2);
  ASSERT_EQ(base->plfl(1), 1.0);
  const Mat<6, 6> cm = base->dela;
  auto expectScaled = [&](const LayerPointArrays &p, int s, double f, const char *what) {
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) EXPECT_EQ(p.dmat(i, j, s), f * cm(i, j)) << what;
  };
  {
    auto p = std::make_unique<LayerPointArrays>(*base);
    test::callD3(*p, 1, 2, 0);
    expectScaled(*p, 1, 1.0, "first pass of the increment");
  }
  {
    auto p = std::make_unique<LayerPointArrays>(*base);
    p->plfl(2) = 0.0;
    test::callD3(*p, 1, 2, 1);
    expectScaled(*p, 2, 1.0, "elastic slot");
    EXPECT_NE(p->dmat(1, 1, 1), cm(1, 1));
  }
  {
    auto p = std::make_unique<LayerPointArrays>(*base);
    p->dlam(1) = 0.0;
    p->elsh(1) = 1.0;
    test::callD3(*p, 1, 1, 1);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) EXPECT_NEAR(p->dmat(i, j, 1), cm(i, j), 1e-9);
  }
  {
    // Beyond the cut-off (yield stress at the end of the increment) 1e-6 of the elastic
    // matrix, plastic or not, in every pass.
    for (const int itflag : {0, 1}) {
      auto p = std::make_unique<LayerPointArrays>(*base);
      p->matrow(23) = 251.0;
      p->plfl(2) = 0.0;
      p->hisl(3, 2) = 0.0;
      test::callD3(*p, 1, 2, itflag);
      expectScaled(*p, 1, static_cast<double>(1e-6f), "beyond the cut-off");
      expectScaled(*p, 2, 1.0, "below the cut-off");
    }
  }
}

} // namespace
} // namespace tamos
