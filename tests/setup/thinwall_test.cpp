#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "common/stop.hpp"
#include "common/units.hpp"
#include "sectionkit.hpp"

namespace tamos {
namespace {

using test::OneSection;
using test::SecsetRun;
using test::SectionKit;
using test::SectionModel;
using test::storageLines;
constexpr double kPi = std::numbers::pi;

// The profile of one section in work space of its own.
struct Profile {
  std::vector<double> r;
  std::vector<std::int32_t> i;
  ThinProfile pf;
  explicit Profile(const OneSection &o, const std::vector<double> &mats) {
    const ProfileEstimate e = profileEstimate(o.s);
    r.assign(static_cast<size_t>(2 * e.points + 4 * e.segs), 0.0);
    i.assign(static_cast<size_t>(2 * e.segs + 3 * e.points + o.kit.ncell), 0);
    Span<double> rs(r);
    Span<std::int32_t> is(i);
    pf.py = rs.sub(0, e.points);
    pf.pz = rs.sub(e.points, e.points);
    pf.thick = rs.sub(2 * e.points, e.segs);
    pf.shear = rs.sub(2 * e.points + e.segs, e.segs);
    pf.length = rs.sub(2 * e.points + 2 * e.segs, e.segs);
    pf.arcx = rs.sub(2 * e.points + 3 * e.segs, e.segs);
    pf.ends = is.sub(0, 2 * e.segs);
    pf.skind = is.sub(2 * e.segs, e.points);
    pf.peq = is.sub(2 * e.segs + e.points, e.points);
    pf.pstat = is.sub(2 * e.segs + 2 * e.points, e.points);
    pf.cellSeg = is.sub(2 * e.segs + 3 * e.points, o.kit.ncell);
    thinprf(o.s, mats, 23, pf);
  }
  double y(std::int32_t p) const { return pf.py(p); }
  double z(std::int32_t p) const { return pf.pz(p); }
  std::int32_t end(std::int32_t g, int k) const { return pf.ends(2 * (g - 1) + k); }
};

TEST(Thinprf, CornerOfAnLProfileReplacesTheEndsOfBothWalls) {
  // The first wall stops short of the corner; the corner is within 0.501 t of its start.
  OneSection o(SectionKit{}.wall(1, 2, 0.05, 0, 2, 0, 0.2, 0.2).wall(1, 2, 0, 0, 0, 2, 0.2, 0.2));
  Profile p(o, test::materials({{100, 40}}));
  ASSERT_EQ(p.pf.npoint, 4);
  ASSERT_EQ(p.pf.nseg, 2);
  EXPECT_EQ(p.y(1), 0);
  EXPECT_EQ(p.z(1), 0);
  EXPECT_NEAR(p.pf.length(1), 2.0, 1e-12);
  EXPECT_NEAR(p.pf.length(2), 2.0, 1e-12);
  EXPECT_EQ(p.pf.thick(1), 0.2);
  EXPECT_EQ(p.pf.shear(2), 40);

  listing().capture();
  thinnod(p.pf);
  EXPECT_EQ(listing().captured(), " neqw=     3\n");
  listing().close();
  EXPECT_EQ(p.pf.neqw, 3);
  // The second wall's start was merged into the first wall's.
  EXPECT_EQ(p.end(1, 1), 1);
  EXPECT_EQ(p.end(2, 1), 1);
  EXPECT_EQ(p.pf.peq(3), 0);
}

TEST(Thinprf, WebOfATProfileCutsTheFlangeInTwo) {
  OneSection o(SectionKit{}.wall(1, 4, -1, 0, 1, 0, 0.2, 0.2).wall(1, 2, 0, -2, 0, 0, 0.2, 0.2));
  Profile p(o, test::materials({{100, 40}}));
  ASSERT_EQ(p.pf.npoint, 5);
  ASSERT_EQ(p.pf.nseg, 3);
  // The flange's points in order along it, the intersection in the middle.
  EXPECT_EQ(p.y(1), -1);
  EXPECT_NEAR(p.y(2), 0, 1e-15);
  EXPECT_EQ(p.y(3), 1);
  EXPECT_NEAR(p.pf.length(1), 1, 1e-12);
  EXPECT_NEAR(p.pf.length(2), 1, 1e-12);
  // The flange's first two rows of cells on its first segment, the others on the second; the
  // web's rows on the third.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(p.pf.cellSeg(k), k <= 2 ? 1 : 2) << k;
  EXPECT_EQ(p.pf.cellSeg(5), 3);
  EXPECT_EQ(p.pf.cellSeg(6), 3);

  listing().capture();
  thinnod(p.pf);
  listing().close();
  EXPECT_EQ(p.pf.neqw, 4);
  EXPECT_EQ(p.end(3, 2), 2); // the web ends at the flange's middle point
}

TEST(Thinprf, ParallelWallsNeverIntersect) {
  OneSection o(
      SectionKit{}.wall(1, 1, 0, 0, 2, 0, 0.2, 0.2).wall(1, 1, 0, 0.01, 2, 0.01, 0.2, 0.2));
  Profile p(o, test::materials({{100, 40}}));
  EXPECT_EQ(p.pf.npoint, 4);
  EXPECT_EQ(p.pf.nseg, 2);
  EXPECT_EQ(p.z(3), 0.01);
  EXPECT_EQ(p.z(4), 0.01);
}

TEST(Thinprf, ThreeWallsMeetingAtOnePointShareOneVariable) {
  // A Y profile: three wall ends at the origin. Merges chain (third into second into first);
  // every end must reach the point that was kept.
  OneSection o(SectionKit{}
                   .wall(1, 1, 0, 0, 0, 2, 0.2, 0.2)
                   .wall(1, 1, 0, 0, 2, -1, 0.2, 0.2)
                   .wall(1, 1, 0, 0, -2, -1, 0.2, 0.2));
  Profile p(o, test::materials({{100, 40}}));
  listing().capture();
  thinnod(p.pf);
  listing().close();
  EXPECT_EQ(p.pf.neqw, 4);
  EXPECT_EQ(p.pf.peq(p.end(1, 1)), p.pf.peq(p.end(2, 1)));
  EXPECT_EQ(p.pf.peq(p.end(1, 1)), p.pf.peq(p.end(3, 1)));
}

// ---- the warping function through the section set-up

double cel(const SectionModel &sm, int row, int col) {
  return sm.cel(row, col);
}

TEST(ThinWalled, OneWallWarpsLinearlyAlongIt) {
  // Wall x = 1 from z = 0 to 2, t = 1: w2 - w1 = -(y1 z2 - y2 z1) = -2, so w = 1 - z after the
  // mean is taken out; wy - z = 0 and wz + y = y - 1 across the wall.
  SectionModel sm;
  sm.section(SectionKit{}.wall(2, 4, 1, 0, 1, 2, 1, 1), 1);
  sm.build(test::materials({{100, 40}}));
  const SecsetRun r = test::runSecset(sm, 1000, 1000);
  ASSERT_EQ(r.ierr, 0);
  const std::string want = storageLines(" a()", 9, 1000, true) +
                           storageLines("ia()", 8 + 2 + 8 + 1, 1000, true) + " neqw=     2\n" +
                           storageLines(" a()", 9 + 4 + 2 + 3, 1000, true) +
                           " derivative of warping function\n"
                           " -1.0000    \n"
                           "block no=       1\n"
                           "      ycel    zcel       area        wy        wz         wn \n"
                           "    0.7500    0.2500    0.2500  2.500E-01 -1.000E+00  7.500E-01\n"
                           "    1.2500    0.2500    0.2500  2.500E-01 -1.000E+00  7.500E-01\n"
                           "    0.7500    0.7500    0.2500  7.500E-01 -1.000E+00  2.500E-01\n"
                           "    1.2500    0.7500    0.2500  7.500E-01 -1.000E+00  2.500E-01\n"
                           "    0.7500    1.2500    0.2500  1.250E+00 -1.000E+00 -2.500E-01\n"
                           "    1.2500    1.2500    0.2500  1.250E+00 -1.000E+00 -2.500E-01\n"
                           "    0.7500    1.7500    0.2500  1.750E+00 -1.000E+00 -7.500E-01\n"
                           "    1.2500    1.7500    0.2500  1.750E+00 -1.000E+00 -7.500E-01\n";
  EXPECT_EQ(r.lst, want) << r.lst;
  for (int row = 1; row <= 8; ++row) {
    const double z = cel(sm, row, 2);
    EXPECT_NEAR(cel(sm, row, 6), 1 - z, 1e-12) << row;
    EXPECT_NEAR(cel(sm, row, 4), z, 1e-12) << row;
    EXPECT_NEAR(cel(sm, row, 5), -1, 1e-12) << row;
  }
  // J = sum A (y - 1)^2 = L t^3 / 16 for two cells across; Iw = sum A (1 - z)^2.
  EXPECT_NEAR(sm.rp(1, 7), 2.0 / 16, 1e-12);
  EXPECT_NEAR(sm.rp(1, 15), 0.5 * (0.5625 + 0.0625 + 0.0625 + 0.5625), 1e-12);
}

TEST(ThinWalled, ChannelSectorialCoordinateAndShearCentre) {
  // Web y = 0 from z = -h/2 to h/2, flanges of width b at z = +-h/2 towards +y, thickness t.
  // About the web's middle the sectorial coordinate is 0 on the web and +-(h/2) y on the
  // flanges (top +, bottom -); its thickness-weighted mean is 0.
  const double h = 4, b = 2, t = 0.1;
  const int nWeb = 8, nFl = 4;
  SectionModel sm;
  sm.section(SectionKit{}
                 .wall(2, nWeb, 0, -h / 2, 0, h / 2, t, t)
                 .wall(2, nFl, 0, h / 2, b, h / 2, t, t)
                 .wall(2, nFl, 0, -h / 2, b, -h / 2, t, t),
             2);
  sm.build(test::materials({{200, 80}}));
  const SecsetRun r = test::runSecset(sm, 1000, 1000);
  ASSERT_EQ(r.ierr, 0);
  EXPECT_NE(r.lst.find(" neqw=     4\n"), std::string::npos);
  double awz = 0;
  for (int row = 1; row <= 2 * nWeb + 4 * nFl; ++row) {
    const double y = cel(sm, row, 1), z = cel(sm, row, 2), wn = cel(sm, row, 6);
    const double want = row <= 2 * nWeb ? 0.0 : (z > 0 ? 1 : -1) * (h / 2) * y;
    EXPECT_NEAR(wn, want, 1e-12) << "row " << row;
    awz += cel(sm, row, 3) * wn * z;
  }
  // sum A w z = t h^2 b^2 / 4 (the flange cells sample a linear function at mid-points).
  EXPECT_NEAR(awz, t * h * h * b * b / 4, 1e-12);
  // Iy of the cells: web t h^3/12 (1 - 1/nWeb^2), flanges at h/2 +- t/4.
  const double iy =
      t * h * h * h / 12 * (1 - 1.0 / (nWeb * nWeb)) + 2 * b * t * (h * h / 4 + t * t / 16);
  EXPECT_NEAR(sm.rp(1, 4), iy, 1e-12);
  // Shear centre on the side away from the flanges: y_s = -sum(A w z) / Iy, which for thin
  // walls is -3 b^2 / (h + 6 b).
  const double ys = -awz / sm.rp(1, 4);
  EXPECT_NEAR(ys, -3 * b * b / (h + 6 * b), 0.005);
  // Iw = sum A w^2 = 2 (b t) (h/2)^2 (b^2/12) (4 - 1/nFl^2).
  EXPECT_NEAR(sm.rp(1, 15), 2 * b * t * (h * h / 4) * (b * b / 12) * (4 - 1.0 / (nFl * nFl)),
              1e-12);
  // Torsion: the shear strain is +-t/4 in every cell, so J = sum L t^3 / 16.
  EXPECT_NEAR(sm.rp(1, 7), (h + 2 * b) * t * t * t / 16, 1e-15);
}

TEST(ThinWalled, ArcWallAboutItsCentre) {
  // A quarter ring of mean radius 2 about the origin: the shear strain vanishes on the middle
  // line when w' = -2, so w = -4 (theta - pi/4); across the wall the shear strain is rho - 2.
  SectionModel sm;
  sm.section(SectionKit{}.arc(2, 4, 1.9, 0, 2.1, 90, 0, 0), 1);
  sm.build(test::materials({{100, 40}}));
  const SecsetRun r = test::runSecset(sm, 1000, 1000);
  ASSERT_EQ(r.ierr, 0);
  EXPECT_NE(r.lst.find(" neqw=     3\n"), std::string::npos);
  EXPECT_NE(r.lst.find(" derivative of warping function\n -2.0000     -2.0000    \n"),
            std::string::npos)
      << r.lst;
  for (int row = 1; row <= 8; ++row) {
    const double y = cel(sm, row, 1), z = cel(sm, row, 2);
    const double th = std::atan2(z, y), rho = std::hypot(y, z);
    EXPECT_NEAR(cel(sm, row, 6), -4 * (th - kPi / 4), 1e-12) << row;
    // (wy - z, wz + y) = (rho - 2) (-sin th, cos th)
    EXPECT_NEAR(cel(sm, row, 4) - z, -(rho - 2) * std::sin(th), 1e-12) << row;
    EXPECT_NEAR(cel(sm, row, 5) + y, (rho - 2) * std::cos(th), 1e-12) << row;
  }
  // J = area x 0.05^2; area = (2.1^2 - 1.9^2) / 2 x pi / 2 = 0.2 pi.
  EXPECT_NEAR(sm.rp(1, 7), 0.2 * kPi * 0.0025, 1e-12);
}

TEST(ThinWalled, DeckPointsCarryNoShear) {
  SectionModel sm;
  sm.section(SectionKit{}.wall(1, 2, 1, 0, 1, 2, 1, 1).deck(2, 1, 0, 1, 2, 0.5), 1);
  sm.build(test::materials({{100, 40}}));
  const SecsetRun r = test::runSecset(sm, 1000, 1000);
  ASSERT_EQ(r.ierr, 0);
  EXPECT_NEAR(cel(sm, 1, 6), 0.5, 1e-12);
  for (int row = 3; row <= 4; ++row)
    for (int c = 4; c <= 6; ++c) EXPECT_EQ(cel(sm, row, c), 0);
  EXPECT_NEAR(sm.rp(1, 1), 2 + 1, 1e-12);
}

TEST(ThinWalled, SecondStorageCheckCountsTheWarpingSystem) {
  // One wall: 9 reals for the profile, then 9 + neqw^2 + neqw + 3 S = 18.
  SectionModel sm;
  sm.section(SectionKit{}.wall(1, 1, 1, 0, 1, 2, 1, 1), 1)
      .section(SectionKit{}.deck(1, 0, 0, 0, 0, 1));
  sm.build(test::materials({{100, 40}}));
  const SecsetRun r = test::runSecset(sm, 17, 1000);
  EXPECT_EQ(r.ierr, -1);
  const std::string want = storageLines(" a()", 9, 17, true) +
                           storageLines("ia()", 2 + 2 + 8 + 1, 1000, true) + " neqw=     2\n" +
                           storageLines(" a()", 18, 17, false);
  EXPECT_EQ(r.lst, want) << r.lst;
  EXPECT_EQ(sm.cel(1, 3), 0);
  EXPECT_EQ(sm.cel(2, 3), 0);
}

// ---- the two immediate stops

// Sections that stop the set-up; the child process writes the listing (or the screen) on the
// error stream.
void runStopping(const SectionKit &k, bool listingToErr) {
  SectionModel sm;
  sm.section(k, 1);
  sm.build(test::materials({{100, 40}}));
  const std::int64_t nfree = 8 * static_cast<std::int64_t>(k.nb + 1) * (k.nb + 1) + k.ncell + 16;
  std::vector<double> rwk(static_cast<size_t>(nfree));
  std::vector<std::int32_t> iwk(static_cast<size_t>(nfree));
  listing().attach(listingToErr ? stderr : nullptr);
  screen().attach(listingToErr ? nullptr : stderr);
  std::int32_t ierr = 0;
  secset(sm.m, rwk, nfree, iwk, nfree, ierr);
}

SectionKit parallelWalls(int n) {
  SectionKit k;
  for (int i = 0; i < n; ++i) k.wall(1, 1, 0, i, 1, i, 0.01, 0.01);
  return k;
}

TEST(ThinWalled, ProfileCentroidOfTwoWallsMovesThePoints) {
  // Walls (0, 0)-(4, 0) of thickness 0.1 and (0, 0)-(0, 2) of thickness 0.2: t l = 0.4 each,
  // mid-points (2, 0) and (0, 1), centroid (1, 0.5). The lengths are formed anew.
  OneSection o(SectionKit{}.wall(1, 2, 0, 0, 4, 0, 0.1, 0.1).wall(1, 2, 0, 0, 0, 2, 0.2, 0.2));
  Profile p(o, test::materials({{100, 40}}));
  ASSERT_EQ(p.pf.npoint, 4);
  ASSERT_EQ(p.pf.nseg, 2);
  p.pf.length(1) = p.pf.length(2) = 0;
  double yc = 0, zc = 0;
  thinctr(p.pf, yc, zc);
  EXPECT_NEAR(yc, 1.0, 1e-15);
  EXPECT_NEAR(zc, 0.5, 1e-15);
  EXPECT_NEAR(p.pf.length(1), 4.0, 1e-15);
  EXPECT_NEAR(p.pf.length(2), 2.0, 1e-15);
  const double want[4][2] = {{-1, -0.5}, {3, -0.5}, {-1, -0.5}, {-1, 1.5}};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(p.y(i), want[i - 1][0], 1e-15) << i;
    EXPECT_NEAR(p.z(i), want[i - 1][1], 1e-15) << i;
  }
  // Without thickness nothing moves.
  p.pf.thick(1) = p.pf.thick(2) = 0;
  thinctr(p.pf, yc, zc);
  EXPECT_EQ(yc, 0.0);
  EXPECT_EQ(p.y(2), 3.0);
}

TEST(ThinWalled, ArcSegmentOfTheWarpingSystem) {
  // k = 0.5 G t = 0.5 x 80 x 0.25 = 10; f = k r1 (th2 - th1) = 10 x 2 x 0.5.
  Mat<2, 2> km;
  double f[2];
  thinseg(km, f, 80.0, 0.25, 2.0, 0.25, 0.75);
  EXPECT_EQ(km(1, 1), 10.0);
  EXPECT_EQ(km(2, 2), 10.0);
  EXPECT_EQ(km(1, 2), -10.0);
  EXPECT_EQ(km(2, 1), -10.0);
  EXPECT_EQ(f[0], 10.0);
  EXPECT_EQ(f[1], -10.0);
}

TEST(ThinWalledDeathTest, MoreThanAThousandProfilePoints) {
  // 501 walls of two points each.
  EXPECT_EXIT(runStopping(parallelWalls(501), true), testing::ExitedWithCode(kExitStop),
              "^(.*\n)*\\*\\* fatal error=>section data defined nodes over     1002\n$");
  EXPECT_EXIT(runStopping(parallelWalls(501), false), testing::ExitedWithCode(kExitStop),
              "^\\*\\* fatal error=>section data defined nodes over     1002\n$");
}

TEST(ThinWalledDeathTest, SingularWarpingSystem) {
  // Two separate walls: the warping of one of them is not fixed by the other's.
  EXPECT_EXIT(runStopping(parallelWalls(2), true), testing::ExitedWithCode(kExitStop),
              "neqw=     4\n(.*\n)* \\*\\* error ill conditioned matrix\\( in thin00\\)\n$");
  // Nothing on the screen.
  EXPECT_EXIT(runStopping(parallelWalls(2), false), testing::ExitedWithCode(kExitStop), "^$");
}

} // namespace
} // namespace tamos
