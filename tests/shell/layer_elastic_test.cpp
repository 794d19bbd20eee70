// Elastic shell layer.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/layerkit.hpp"

namespace tamos {
namespace {

using test::Iso;

TEST(Selast, UniaxialStrainGivesThePlaneStressModuli) {
  const Iso c;
  const double kappa = 5.0 / 6.0, ex = 1e-3, gxy = 2e-3, gyz = -1e-3, gzx = 4e-4;
  auto p = test::newPoint();
  p->matrow = test::elasticMat(c);
  test::setStrain(*p, 3, ex, 0.0, gxy, gyz, gzx);
  test::callSelast(*p, 3, 3, kappa);

  const double e1 = c.e / (1.0 - c.nu * c.nu);
  // The single-precision 1/3 leaves a relative error near 1e-8 in the normal stresses.
  EXPECT_NEAR(p->sigl(1, 3), e1 * ex, 1e-7 * e1 * ex);
  EXPECT_NEAR(p->sigl(2, 3), c.nu * e1 * ex, 1e-7 * e1 * ex);
  EXPECT_NEAR(p->sigl(3, 3), 0.0, 1e-7 * e1 * ex);
  // For eyy = 0, plane stress needs ezz = -nu / (1 - nu) ex; for nu 0.3 that is about -0.43 ex.
  EXPECT_NEAR(p->depl(3, 3), -c.nu / (1.0 - c.nu) * ex, 1e-15);
  EXPECT_NEAR(p->sigl(4, 3), c.g() * gxy, 1e-10);
  // Only the transverse shears carry the factor kappa; the in-plane shear takes G alone.
  EXPECT_NEAR(p->sigl(5, 3), kappa * c.g() * gyz, 1e-10);
  EXPECT_NEAR(p->sigl(6, 3), kappa * c.g() * gzx, 1e-10);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(p->sgeo(i, 3), p->sigl(i, 3));
}

TEST(Selast, CommittedNormalStressIsRemovedByTheThicknessStrain) {
  const Iso c;
  auto p = test::newPoint();
  p->matrow = test::elasticMat(c);
  test::setStress(*p, 1, {10.0, -4.0, 50.0, 3.0, 2.0, 1.0});
  test::callSelast(*p, 1, 1);

  // With no strain increment, the thickness strain alone removes the committed 50, since szz moves
  // by (lam + 2G) ezz; sxx and syy then each move by lam ezz.
  const double ezz = -50.0 / (c.lam() + 2.0 * c.g());
  EXPECT_NEAR(p->depl(3, 1), ezz, 1e-18);
  // Up to the rounding of the single-precision 1/3 in the volumetric part (about 1e-8 of 50).
  EXPECT_NEAR(p->sigl(3, 1), 0.0, 1e-6);
  EXPECT_NEAR(p->sigl(1, 1), 10.0 + c.lam() * ezz, 1e-6);
  EXPECT_NEAR(p->sigl(2, 1), -4.0 + c.lam() * ezz, 1e-6);
  // No shear strain is given, so the shears keep their committed values.
  EXPECT_EQ(p->sigl(4, 1), 3.0);
  EXPECT_EQ(p->sigl(5, 1), 2.0);
  EXPECT_EQ(p->sigl(6, 1), 1.0);
}

TEST(Selast, TangentIsTheElasticMatrixInEverySlot) {
  const Iso c;
  const double kappa = 0.8;
  auto p = test::newPoint();
  p->matrow = test::elasticMat(c);
  // Sevens mark every slot, so the untouched slots outside the run stay recognisable.
  for (double &v : p->dmat.v) v = 7.0;
  test::setStrain(*p, 2, 1e-3, 2e-3);
  test::callSelast(*p, 2, 5, kappa);
  for (int s = 2; s <= 5; ++s)
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) {
        double want = 0.0;
        // Isotropic matrix: a normal block of lam + 2G and lam, G for the in-plane shear, kappa G
        // for the transverse shears.
        if (i <= 3 && j <= 3) want = i == j ? c.lam() + 2.0 * c.g() : c.lam();
        if (i == j && i == 4) want = c.g();
        if (i == j && i > 4) want = kappa * c.g();
        EXPECT_NEAR(p->dmat(i, j, s), want, 1e-9 * c.e) << s << " " << i << " " << j;
      }
  // Slots 1 and 6 lie outside the run from 2 to 5 and keep their sevens.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      EXPECT_EQ(p->dmat(i, j, 1), 7.0);
      EXPECT_EQ(p->dmat(i, j, 6), 7.0);
    }
}

} // namespace
} // namespace tamos
