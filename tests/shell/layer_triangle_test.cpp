// The layer laws of the three-node shell: elastic plane stress, the von Mises return without any
// turn of the back stress, its tangent and the condensation to zero normal stress.
#include <gtest/gtest.h>

#include <memory>

#include "shell/layerkit.hpp"

namespace tamos {
namespace {

// The block arrays of one triangle thickness point.
struct TriPoint {
  LayerMaterial mat;
  TensorSlots sig, dstrn;
  HistorySlots hist;
  Slots plflag, plfrac, elfrac, gshear;
  Mat3Slots dplane;
  Mat<6, 6> dmat;
  TangentSlots dtan6;
};

constexpr double kKappa = 5.0 / 6.0;

void strain(TriPoint &p, int s, double exx, double eyy, double gxy = 0, double gyz = 0,
            double gzx = 0) {
  p.dstrn(1, s) = exx;
  p.dstrn(2, s) = eyy;
  p.dstrn(4, s) = gxy;
  p.dstrn(5, s) = gyz;
  p.dstrn(6, s) = gzx;
}

void pla(TriPoint &p, int lo, int hi, int iphase = 2) {
  tripla(p.mat, kKappa, lo, hi, iphase, p.dmat, p.sig, p.hist, p.dstrn, p.plflag, p.plfrac,
         p.elfrac);
}
void tan(TriPoint &p, int lo, int hi, int itflag) {
  tritan(p.mat, kKappa, lo, hi, itflag, p.dmat, p.dtan6, p.sig, p.hist, p.plflag, p.plfrac,
         p.elfrac, p.dplane, p.gshear);
}

// The plane-stress elastic matrix [[E1, E2, 0], [E2, E1, 0], [0, 0, G]] of slot s.
void expectPlaneElastic(const Mat3Slots &d, int s, const test::Iso &c, double scale = 1.0) {
  const double e1 = c.e / (1 - c.nu * c.nu), tol = 1e-9 * c.e * scale;
  EXPECT_NEAR(d(1, 1, s), scale * e1, tol);
  EXPECT_NEAR(d(2, 2, s), scale * e1, tol);
  EXPECT_NEAR(d(1, 2, s), scale * c.nu * e1, tol);
  EXPECT_NEAR(d(2, 1, s), scale * c.nu * e1, tol);
  EXPECT_NEAR(d(3, 3, s), scale * c.g(), tol);
  for (auto [i, j] : {std::pair{1, 3}, {3, 1}, {2, 3}, {3, 2}}) EXPECT_NEAR(d(i, j, s), 0.0, tol);
}

TEST(Triela, PlaneStressFromTheInPlaneStrainsAlone) {
  const test::Iso c;
  TriPoint p;
  p.mat = test::elasticMat(c);
  strain(p, 2, 1e-3, -2e-4, 3e-4, 1e-4, -2e-4);
  p.sig(1, 2) = 10.0;
  p.sig(3, 2) = 55.0; // a committed normal stress does not enter
  p.sig(5, 2) = 1.0;
  p.sig(1, 3) = 77.0; // outside the run
  triela(p.mat, kKappa, 2, 2, p.sig, p.dstrn, p.dplane, p.gshear);
  const double e1 = c.e / (1 - c.nu * c.nu);
  EXPECT_NEAR(p.sig(1, 2), 10.0 + e1 * (1e-3 - c.nu * 2e-4), 1e-9);
  EXPECT_NEAR(p.sig(2, 2), e1 * (c.nu * 1e-3 - 2e-4), 1e-9);
  EXPECT_EQ(p.sig(3, 2), 0.0);
  EXPECT_NEAR(p.sig(4, 2), c.g() * 3e-4, 1e-9);
  EXPECT_NEAR(p.sig(5, 2), 1.0 + kKappa * c.g() * 1e-4, 1e-9);
  EXPECT_NEAR(p.sig(6, 2), -kKappa * c.g() * 2e-4, 1e-9);
  // Plane stress: ezz = -nu/(1 - nu) (exx + eyy).
  EXPECT_NEAR(p.dstrn(3, 2), -c.nu / (1 - c.nu) * 8e-4, 1e-15);
  expectPlaneElastic(p.dplane, 2, c);
  EXPECT_NEAR(p.gshear(2), kKappa * c.g(), 1e-9);
  EXPECT_EQ(p.sig(1, 3), 77.0);
  EXPECT_EQ(p.gshear(1), 0.0);
}

TEST(Tripla, ElasticRunIsTheElasticLawAndLeavesTheSharesAlone) {
  const test::Iso c;
  TriPoint p, q;
  p.mat = test::vonMisesMat(250.0, 2000.0, 0.5, c);
  q.mat = test::elasticMat(c);
  for (int s = 1; s <= 3; ++s) {
    strain(p, s, 2e-4 * s, -1e-4, 1e-4, 5e-5, 0.0);
    strain(q, s, 2e-4 * s, -1e-4, 1e-4, 5e-5, 0.0);
    p.plfrac(s) = p.elfrac(s) = -7.0;
    p.hist(1, s) = q.hist(1, s) = 3.0;
  }
  pla(p, 1, 3);
  triela(q.mat, kKappa, 1, 3, q.sig, q.dstrn, q.dplane, q.gshear);
  for (int s = 1; s <= 3; ++s) {
    // The same stresses but for the single-precision 1/3 of the von Mises law's split.
    for (int i : {1, 2, 4, 5, 6}) EXPECT_NEAR(p.sig(i, s), q.sig(i, s), 1e-8 * c.e) << s << i;
    EXPECT_EQ(p.sig(3, s), 0.0);
    EXPECT_NEAR(p.dstrn(3, s), q.dstrn(3, s), 1e-16);
    EXPECT_EQ(p.plflag(s), 0.0);
    EXPECT_EQ(p.plfrac(s), -7.0);
    EXPECT_EQ(p.elfrac(s), -7.0);
    EXPECT_EQ(p.hist(1, s), 3.0);
    EXPECT_EQ(p.hist(3, s), 0.0);
  }
}

// Equibiaxial in-plane strain e on a virgin point with isotropic linear hardening: the stress
// stays equibiaxial, s = sy + H epbar and e = (1 - nu) s / E + epbar / 2, so
// s = (sy + 2 H e) / (1 + 2 H (1 - nu) / E).
TEST(Tripla, EquibiaxialHardeningMatchesTheClosedForm) {
  const test::Iso c;
  struct Row {
    double et, beta, e;
  } rows[] = {{0.0, 1.0, 4e-3}, {2000.0, 1.0, 4e-3}, {20000.0, 1.0, 1e-2}};
  for (const Row &r : rows) {
    TriPoint p;
    p.mat = test::vonMisesMat(250.0, r.et, r.beta, c);
    strain(p, 1, r.e, r.e);
    pla(p, 1, 1, 3);
    const double h = test::hardening(r.et, c);
    const double s = (250.0 + 2 * h * r.e) / (1 + 2 * h * (1 - c.nu) / c.e);
    const double ep = 2 * (r.e - (1 - c.nu) * s / c.e);
    EXPECT_NEAR(p.sig(1, 1), s, 1e-4 * s) << r.et;
    EXPECT_NEAR(p.sig(2, 1), s, 1e-4 * s) << r.et;
    EXPECT_EQ(p.sig(3, 1), 0.0);
    EXPECT_NEAR(p.hist(3, 1), ep, 1e-4 * ep) << r.et;
    EXPECT_EQ(p.plflag(1), 1.0);
    // Plastic incompressibility: ezz = -(1 - 2 nu)/(1 - nu)... elastic part plus -epbar.
    EXPECT_NEAR(p.dstrn(3, 1), -2 * c.nu * s / c.e - ep, 1e-4 * ep) << r.et;
  }
}

TEST(Tripla, KinematicShareMovesTheBackStressWithoutTurningIt) {
  // Purely kinematic hardening: the yield stress stays, the back stress takes H dep xi / q.
  const test::Iso c;
  TriPoint p;
  p.mat = test::vonMisesMat(250.0, 2000.0, 0.0, c);
  strain(p, 1, 4e-3, 4e-3);
  pla(p, 1, 1, 3);
  const double h = test::hardening(2000.0, c);
  // Equibiaxial: the relative stress is s - a with a = (ax, ax, -2 ax), ax = H epbar / 3 (the
  // back-stress deviator moves by (2/3) H times the plastic strain (epbar/2, epbar/2, -epbar)).
  const double ep = p.hist(3, 1);
  EXPECT_GT(ep, 0.0);
  EXPECT_NEAR(p.hist(1, 1), h * ep / 3, 1e-4 * h * ep);
  EXPECT_NEAR(p.hist(2, 1), h * ep / 3, 1e-4 * h * ep);
  EXPECT_NEAR(p.hist(4, 1), 0.0, 1e-9);
  // On the surface of radius 250 about the back stress: s - (ax - (-2 ax)) = 250.
  EXPECT_NEAR(p.sig(1, 1) - 3 * p.hist(1, 1), 250.0, 1e-3);
}

TEST(Tripla, SharesOnlyForSlotsThatEndPlasticAndOnlyInTheStiffnessPass) {
  const test::Iso c;
  TriPoint p;
  p.mat = test::vonMisesMat(250.0, 2000.0, 1.0, c);
  strain(p, 1, 1e-4, 0.0);  // elastic
  strain(p, 2, 4e-3, 4e-3); // plastic from a virgin state
  for (int s = 1; s <= 2; ++s) p.plfrac(s) = p.elfrac(s) = -7.0;
  TriPoint force = p;
  pla(p, 1, 2, 2);
  EXPECT_EQ(p.plfrac(1), -7.0);
  EXPECT_EQ(p.elfrac(1), -7.0);
  // The straight trial path from the committed zero stress, at the thickness strain ezz that the
  // iteration ends with, crosses the surface at 250 of its equivalent stress
  // q_trial = 2 G (e - ezz): the share beyond is 1 - 250 / q_trial.
  const double qt = 2 * c.g() * (4e-3 - p.dstrn(3, 2));
  EXPECT_NEAR(p.plfrac(2), 1 - 250.0 / qt, 1e-4);
  EXPECT_NEAR(p.elfrac(2), 250.0 / qt, 1e-4);
  pla(force, 1, 2, 3);
  EXPECT_EQ(force.plfrac(2), -7.0);
  EXPECT_EQ(force.elfrac(2), -7.0);
}

TEST(Tripla, CutOffOnlyWhenFieldTwentyThreeIsGiven) {
  const test::Iso c;
  for (double cut : {0.0, 100.0}) {
    TriPoint p;
    p.mat = test::vonMisesMat(250.0, 2000.0, 1.0, c);
    p.mat(23) = cut;
    strain(p, 1, 4e-3, 4e-3, 1e-4, 1e-4, 1e-4);
    pla(p, 1, 1, 3);
    if (cut == 0.0) {
      EXPECT_GT(p.sig(1, 1), 250.0);
    } else {
      for (int i = 1; i <= 6; ++i) EXPECT_EQ(p.sig(i, 1), 0.0) << i;
      EXPECT_GT(p.hist(3, 1), 0.0); // the plastic strain still grows
      EXPECT_EQ(p.plflag(1), 1.0);
    }
  }
}

TEST(Tripla, EveryUnsettledSlotWarnsOnTheScreenAndTheListing) {
  // A steeply softening curve leaves the thickness iteration of these increments unsettled.
  const test::Iso c;
  TriPoint p;
  p.mat = test::vonMisesMat(250.0, 0.0, 0.0, c);
  p.mat(10) = 1.0;
  p.mat(15) = 0.001;
  p.mat(18) = 250.0;
  p.mat(19) = 250.0 - 0.8 * 3.0 * c.g() * 0.001;
  strain(p, 1, 0.001125, 0.0005625);
  strain(p, 2, 0.001125, 0.0005625);
  test::Units units;
  pla(p, 1, 2);
  const std::string line = " zero normal stress not achieved in 20 iterations\n";
  EXPECT_EQ(units.scr(), line + line);
  EXPECT_EQ(units.lst(), line + line);
  EXPECT_EQ(p.sig(3, 1), 0.0);
}

TEST(Tricond, CondensesTheNormalComponentOutOfAnyTangent) {
  // An arbitrary symmetric positive tangent against K(p, q) - K(p, 3) K(3, q) / K(3, 3).
  TangentSlots k;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) k(i, j, 4) = (i == j ? 50.0 : 0.0) + 1.0 / (i + j);
  Mat3Slots d;
  d(1, 1, 3) = 9.0;
  tricond(4, 4, k, d);
  const int in[3] = {1, 2, 4};
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q)
      EXPECT_NEAR(d(p + 1, q + 1, 4),
                  k(in[p], in[q], 4) - k(in[p], 3, 4) * k(3, in[q], 4) / k(3, 3, 4), 1e-12);
  EXPECT_EQ(d(1, 1, 3), 9.0);
}

TEST(Tritan, LaterPassesAndElasticSlotsTakeThePlaneStressElasticMatrix) {
  const test::Iso c;
  TriPoint p;
  p.mat = test::vonMisesMat(250.0, 2000.0, 1.0, c);
  strain(p, 1, 1e-4, 0.0);
  strain(p, 2, 4e-3, 4e-3);
  pla(p, 1, 2, 2);
  ASSERT_EQ(p.plflag(2), 1.0);
  tan(p, 1, 2, 1);
  for (int s = 1; s <= 2; ++s) {
    expectPlaneElastic(p.dplane, s, c);
    EXPECT_NEAR(p.gshear(s), kKappa * c.g(), 1e-9);
  }
  tan(p, 1, 2, 0);
  expectPlaneElastic(p.dplane, 1, c);
  EXPECT_LT(p.dplane(1, 1, 2), 0.9 * c.e / (1 - c.nu * c.nu));
}

TEST(Tritan, FirstPassBlendOfAPerfectlyPlasticPointTakesNoEquibiaxialStress) {
  // On the yield surface at an equibiaxial stress with Et = 0, an equibiaxial strain increment
  // cannot raise the stress: the condensed elasto-plastic tangent maps (1, 1, 0) to zero. The
  // blend with plfrac = 1 is that tangent; plfrac = 0 is the elastic matrix.
  const test::Iso c;
  TriPoint p;
  p.mat = test::vonMisesMat(250.0, 0.0, 1.0, c);
  strain(p, 1, 4e-3, 4e-3);
  strain(p, 2, 4e-3, 4e-3);
  pla(p, 1, 2, 2);
  p.plfrac(1) = 1.0;
  p.elfrac(1) = 0.0;
  p.plfrac(2) = 0.0;
  p.elfrac(2) = 1.0;
  tan(p, 1, 2, 0);
  const double scale = c.e;
  EXPECT_NEAR(p.dplane(1, 1, 1) + p.dplane(1, 2, 1), 0.0, 1e-6 * scale);
  EXPECT_NEAR(p.dplane(2, 1, 1) + p.dplane(2, 2, 1), 0.0, 1e-6 * scale);
  EXPECT_NEAR(p.dplane(1, 1, 1), p.dplane(2, 2, 1), 1e-9 * scale);
  EXPECT_NEAR(p.dplane(1, 2, 1), p.dplane(2, 1, 1), 1e-9 * scale);
  expectPlaneElastic(p.dplane, 2, c);
}

TEST(Tritan, CutOffScalesOnlyElasticSlotsOfTheFirstPass) {
  const test::Iso c;
  TriPoint p;
  p.mat = test::vonMisesMat(250.0, 2000.0, 1.0, c);
  p.mat(23) = 100.0; // below every yield stress
  strain(p, 1, 1e-4, 0.0);
  pla(p, 1, 1, 2);
  ASSERT_EQ(p.plflag(1), 0.0);
  tan(p, 1, 1, 0);
  expectPlaneElastic(p.dplane, 1, c, static_cast<double>(1e-6f));
  tan(p, 1, 1, 1);
  expectPlaneElastic(p.dplane, 1, c);
}

} // namespace
} // namespace tamos
