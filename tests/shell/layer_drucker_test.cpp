// Drucker-Prager shell layers: the sharp and the hyperbolic cone under zero normal stress, their
// consistent tangents and the small matrix product they use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/layerkit.hpp"

namespace tamos {
namespace {

using test::Iso;

// f = sqrt(3 J2 + a) + alpha I1 - k of the stress of slot s.
double yieldFn(const LayerPointArrays &p, int s, double a = 0.0) {
  const double sx = p.sigl(1, s), sy = p.sigl(2, s), sz = p.sigl(3, s);
  const double q = 0.5 * ((sx - sy) * (sx - sy) + (sy - sz) * (sy - sz) + (sz - sx) * (sz - sx)) +
                   3.0 * (p.sigl(4, s) * p.sigl(4, s) + p.sigl(5, s) * p.sigl(5, s) +
                          p.sigl(6, s) * p.sigl(6, s));
  return std::sqrt(q + a) + p.matrow(12) * (sx + sy + sz) - p.matrow(11);
}

// Paths of a perfectly plastic cone with associated flow from a zero state, for the multiplier
// dl: the stress (in-plane xx, yy) on the cone and the strains that reach it. With the flow
// vector n = 3 s / (2 sqrt(3 J2)) + alpha I at the final stress the strains are Hooke's plus
// dl n.
struct DpPath {
  const char *name;
  double sxx, syy;      // final stress
  double exx, eyy, ezz; // strain increments
};

DpPath uniaxial(const Iso &c, double k, double alpha, double dl) {
  const double s = k / (1.0 + alpha);
  const auto el = c.strain(s, 0, 0);
  return {"uniaxial",
          s,
          0.0,
          el[0] + dl * (1.0 + alpha),
          el[1] + dl * (alpha - 0.5),
          el[2] + dl * (alpha - 0.5)};
}

DpPath biaxial(const Iso &c, double k, double alpha, double dl) {
  const double s = k / (1.0 + 2.0 * alpha);
  const auto el = c.strain(s, s, 0);
  return {"equal biaxial",           s, s, el[0] + dl * (0.5 + alpha), el[1] + dl * (0.5 + alpha),
          el[2] + dl * (alpha - 1.0)};
}

DpPath shear(const Iso &c, double k, double alpha, double dl) {
  // sxx = -syy = s: sqrt(3 J2) = sqrt(3) s, I1 = 0.
  const double s = k / std::sqrt(3.0);
  const auto el = c.strain(s, -s, 0);
  const double h = std::sqrt(3.0) / 2.0;
  return {"in-plane shear",  s, -s, el[0] + dl * (h + alpha), el[1] + dl * (-h + alpha),
          el[2] + dl * alpha};
}

TEST(S12mns, PathsOfTheConeMatchTheirClosedForms) {
  // Both laws with a = 0 (the hyperbola is then the cone). The equal biaxial path with alpha
  // 0.45 is one whose secant iteration of the sharp cone does not settle: the warning is
  // written and the slot is solved again with the apex taken into account.
  const Iso c;
  const double k = 100.0, dl = 0.002;
  for (const double alpha : {0.0, 0.2, 0.45}) {
    for (const DpPath &path :
         {uniaxial(c, k, alpha, dl), biaxial(c, k, alpha, dl), shear(c, k, alpha, dl)}) {
      for (const int law : {12, 13}) {
        SCOPED_TRACE(std::string(path.name) + " alpha " + std::to_string(alpha) + " type " +
                     std::to_string(law));
        auto p = test::newPoint();
        p->matrow = test::druckerMat(k, alpha, 0.0, c);
        test::setStrain(*p, 2, path.exx, path.eyy);
        p->hisl(3, 2) = 0.5;
        test::Units units;
        law == 12 ? test::callS12(*p, 2, 2) : test::callS13(*p, 2, 2);
        EXPECT_EQ(units.scr(), "");
        EXPECT_EQ(p->plfl(2), 1.0);
        // Stresses within 1e-4: the single-precision 1/3 of the mean rounds the large trial
        // mean of the increment (some 200) at about 1e-5.
        EXPECT_NEAR(p->sigl(1, 2), path.sxx, 1e-4);
        EXPECT_NEAR(p->sigl(2, 2), path.syy, 1e-4);
        EXPECT_EQ(p->sigl(3, 2), 0.0);
        EXPECT_NEAR(p->depl(3, 2), path.ezz, 1e-9);
        EXPECT_NEAR(p->dlam(2), dl, 1e-9);
        EXPECT_EQ(p->hisl(3, 2), 0.5 + p->dlam(2));
        EXPECT_NEAR(yieldFn(*p, 2), 0.0, 1e-4);
      }
    }
  }
}

TEST(S12mns, UnsettledIterationWarnsOnTheListingForEverySlot) {
  const Iso c;
  const std::string two[] = {" ## in s12mns ## warning. in shell el-plastic main\n"
                             " zero normal stress not achieved in 20 iterations\n",
                             " ## in s13mns ## warning. in shell el-plastic main\n"
                             " zero normal stress not achieved in 20 iterations\n"};
  {
    // Equal biaxial tension on a cone of alpha 0.45: the secant of the sharp cone does not
    // settle; the closed-form stress k / (1 + 2 alpha) is still reached.
    auto p = test::newPoint();
    p->matrow = test::druckerMat(100.0, 0.45, 0.0, c);
    test::setStrain(*p, 1, 0.000845, 0.000845);
    test::setStrain(*p, 2, 0.000845, 0.000845);
    test::Units units;
    test::callS12(*p, 1, 2);
    EXPECT_EQ(units.scr(), "");
    EXPECT_EQ(units.lst(), two[0] + two[0]);
    for (int s = 1; s <= 2; ++s) {
      EXPECT_NEAR(p->sigl(1, s), 100.0 / 1.9, 1e-4);
      EXPECT_NEAR(p->sigl(2, s), 100.0 / 1.9, 1e-4);
    }
  }
  {
    // A strongly rounded apex (sqrt(a) = 88 against k = 100) under biaxial tension: the
    // hyperbolic law's secant does not settle either.
    auto p = test::newPoint();
    p->matrow = test::druckerMat(100.0, 0.252247, 7729.91, c);
    test::setStrain(*p, 1, 0.00262255, 0.00442644);
    test::setStrain(*p, 2, 0.00262255, 0.00442644);
    test::Units units;
    test::callS13(*p, 1, 2);
    EXPECT_EQ(units.scr(), "");
    EXPECT_EQ(units.lst(), two[1] + two[1]);
    for (int s = 1; s <= 2; ++s) EXPECT_EQ(p->sigl(3, s), 0.0);
  }
}

TEST(S12mns, ElasticRunAndElasticSlotsOfAPlasticRun) {
  const Iso c;
  for (const int law : {12, 13}) {
    auto p = test::newPoint();
    p->matrow = test::druckerMat(100.0, 0.2, law == 13 ? 400.0 : 0.0, c);
    test::setStress(*p, 1, {10.0, 5.0, 8.0, 1.0, 0.0, 0.0});
    test::setStrain(*p, 1, 1e-4, -5e-5, 2e-5, 1e-5, -1e-5);
    p->dlam(1) = 0.25;
    p->hisl(3, 1) = 0.125;
    auto q = std::make_unique<LayerPointArrays>(*p);
    law == 12 ? test::callS12(*p, 1, 1) : test::callS13(*p, 1, 1);

    // The elastic answer: zero normal stress, the thickness strain from the elastic estimate.
    auto e = std::make_unique<LayerPointArrays>(*q);
    test::callSelast(*e, 1, 1);
    EXPECT_EQ(p->plfl(1), 0.0) << law;
    EXPECT_EQ(p->sigl(3, 1), 0.0) << law;
    EXPECT_EQ(p->depl(3, 1), e->depl(3, 1)) << law;
    for (int i : {1, 2, 4, 5, 6}) EXPECT_NEAR(p->sigl(i, 1), e->sigl(i, 1), 1e-9) << law << i;
    EXPECT_EQ(p->dlam(1), 0.25) << law;
    EXPECT_EQ(p->hisl(3, 1), 0.125) << law;

    // The same slot beside a yielding one: the same stress, a multiplier of 0.
    const DpPath y = uniaxial(c, 100.0, 0.2, 0.002);
    test::setStrain(*q, 2, y.exx, y.eyy);
    law == 12 ? test::callS12(*q, 1, 2) : test::callS13(*q, 1, 2);
    EXPECT_EQ(q->plfl(2), 1.0) << law;
    EXPECT_EQ(q->plfl(1), 0.0) << law;
    EXPECT_EQ(q->dlam(1), 0.0) << law;
    EXPECT_EQ(q->hisl(3, 1), 0.125) << law;
    EXPECT_EQ(q->sigl(3, 1), 0.0) << law;
    for (int i : {1, 2, 4, 5, 6}) EXPECT_NEAR(q->sigl(i, 1), e->sigl(i, 1), 1e-9) << law << i;
  }
}

TEST(S12mns, YieldFunctionExactlyZeroCountsAsPlastic) {
  // (1, -1, 0) has I1 = 0 and sqrt(3 J2) = sqrt(3) = k.
  for (const int law : {12, 13}) {
    auto p = test::newPoint();
    p->matrow = test::druckerMat(std::sqrt(3.0), 0.2);
    test::setStress(*p, 1, {1.0, -1.0, 0.0, 0.0, 0.0, 0.0});
    law == 12 ? test::callS12(*p, 1, 1) : test::callS13(*p, 1, 1);
    EXPECT_EQ(p->plfl(1), 1.0) << law;
    EXPECT_EQ(p->dlam(1), 0.0) << law;
    EXPECT_EQ(p->hisl(3, 1), 0.0) << law;
    EXPECT_NEAR(p->sigl(1, 1), 1.0, 1e-14) << law;
    EXPECT_NEAR(p->sigl(2, 1), -1.0, 1e-14) << law;
  }
}

// The positive root of (1 - alpha^2) s^2 + 2 k alpha s + a - k^2 = 0: the uniaxial stress on
// the hyperbolic cone, sqrt(s^2 + a) + alpha s = k.
double uniaxialOnHyperbola(double k, double alpha, double a) {
  const double aa = 1.0 - alpha * alpha, b = 2.0 * k * alpha, cc = a - k * k;
  return (-b + std::sqrt(b * b - 4.0 * aa * cc)) / (2.0 * aa);
}

TEST(S13mns, UniaxialReturnLandsOnTheHyperbola) {
  // The law scales the trial deviator by 1 - 3G dl / sqrt(3 J2 + a) of the trial and moves the
  // mean by 3K alpha dl. A trial with a uniaxial deviator sigma_tr chosen so that this return
  // gives the uniaxial stress s on the hyperbola (s = sigma_tr (1 - 3G dl / sqrt(sigma_tr^2 +
  // a)), solved here by bisection), and a mean raised by 3K alpha dl, is returned to (s, 0, 0)
  // with the multiplier dl.
  const Iso c;
  const double k = 100.0, alpha = 0.2, dl = 0.002, g3 = 3.0 * c.g(), k3 = 3.0 * c.k();
  for (const double a : {100.0, 900.0, 2500.0}) {
    const double s = uniaxialOnHyperbola(k, alpha, a);
    double lo = s, hi = s + g3 * dl + 1.0;
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (lo + hi);
      (mid - g3 * dl * mid / std::sqrt(mid * mid + a) < s ? lo : hi) = mid;
    }
    const double tr = 0.5 * (lo + hi), pm = s / 3.0 + k3 * alpha * dl;
    const auto e = c.strain(2.0 / 3.0 * tr + pm, -tr / 3.0 + pm, -tr / 3.0 + pm);
    auto p = test::newPoint();
    p->matrow = test::druckerMat(k, alpha, a, c);
    test::setStrain(*p, 1, e[0], e[1]);
    test::callS13(*p, 1, 1);
    EXPECT_EQ(p->plfl(1), 1.0) << a;
    EXPECT_NEAR(p->sigl(1, 1), s, 1e-4) << a;
    EXPECT_NEAR(p->sigl(2, 1), 0.0, 1e-4) << a;
    EXPECT_NEAR(p->depl(3, 1), e[1], 1e-9) << a;
    EXPECT_NEAR(p->dlam(1), dl, 1e-9) << a;
    EXPECT_NEAR(yieldFn(*p, 1, a), 0.0, 1e-4) << a;
  }
}

TEST(S12mns, CutOffMeasures) {
  // On the uniaxial path (alpha 0.2, k 100, dl 0.002) the last trial has sqrt(3 J2) =
  // 83.3 + 3G dl = 544.9 (J2 near 98970) and the returned stress 3 J2 = 6944. A limit of 50000
  // cuts the sharp cone (J2 of the trial) but not the hyperbola (3 J2 of the result); 5000
  // cuts both; 0 none; a negative limit every slot, elastic ones included.
  const Iso c;
  const DpPath y = uniaxial(c, 100.0, 0.2, 0.002);
  struct Case {
    double limit;
    bool cut12, cut13;
  };
  for (const Case &cs : {Case{0.0, false, false}, Case{50000.0, true, false},
                         Case{5000.0, true, true}, Case{-1.0, true, true}}) {
    for (const int law : {12, 13}) {
      auto p = test::newPoint();
      p->matrow = test::druckerMat(100.0, 0.2, 0.0, c);
      p->matrow(23) = cs.limit;
      test::setStrain(*p, 1, y.exx, y.eyy, 1e-6, 1e-6, 1e-6);
      test::setStrain(*p, 2, 1e-6, 0.0);
      p->hisl(3, 1) = 0.0;
      law == 12 ? test::callS12(*p, 1, 2) : test::callS13(*p, 1, 2);
      const bool cut = law == 12 ? cs.cut12 : cs.cut13;
      EXPECT_EQ(p->plfl(1), 1.0);
      EXPECT_NEAR(p->hisl(3, 1), 0.002, 1e-6) << cs.limit << " " << law;
      for (int i : {1, 2, 4, 5, 6}) {
        EXPECT_EQ(p->sigl(i, 1) == 0.0, cut) << cs.limit << " " << law << " " << i;
        EXPECT_EQ(p->sgeo(i, 1), p->sigl(i, 1));
        EXPECT_EQ(p->sigl(i, 2) == 0.0, cs.limit < 0.0 || i > 2) << cs.limit << " " << law;
      }
    }
  }
}

TEST(S12mns, TrialWithoutDeviatorStaysFinite) {
  // A blank k puts an unloaded point on the apex of the cone (f = 0 with a zero deviator), where
  // the cone's scale would be 0/0: the deviator stays zero and the mean goes to the apex, here
  // the stress-free state itself.
  for (const int law : {12, 13}) {
    auto p = test::newPoint();
    p->matrow = test::druckerMat(0.0, 0.2);
    law == 12 ? test::callS12(*p, 1, 1) : test::callS13(*p, 1, 1);
    EXPECT_EQ(p->plfl(1), 1.0) << law;
    EXPECT_EQ(p->dlam(1), 0.0) << law;
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(p->sigl(i, 1), 0.0) << law << " " << i;
  }
}

// ---- tangents

// Tangent of slot s times the vector v.
std::array<double, 6> times(const LayerPointArrays &p, int s, const std::array<double, 6> &v) {
  std::array<double, 6> r{};
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) r[i - 1] += p.dmat(i, j, s) * v[j - 1];
  return r;
}

TEST(D12mns, ElasticCasesFirstPassAndLowCutOff) {
  const Iso c;
  auto base = test::newPoint();
  base->matrow = test::druckerMat(100.0, 0.2, 400.0, c);
  const DpPath y = uniaxial(c, 100.0, 0.2, 0.002);
  test::setStrain(*base, 1, y.exx, y.eyy);
  test::setStrain(*base, 2, y.exx, y.eyy);
  test::callS13(*base, 1, 2);
  ASSERT_EQ(base->plfl(1), 1.0);
  const Mat<6, 6> cm = base->dela;
  auto scaled = [&](const LayerPointArrays &p, int s, double f) {
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j)
        if (p.dmat(i, j, s) != f * cm(i, j)) return false;
    return true;
  };
  for (const int law : {12, 13}) {
    {
      auto p = std::make_unique<LayerPointArrays>(*base);
      law == 12 ? test::callD12(*p, 1, 2, 0) : test::callD13(*p, 1, 2, 0);
      EXPECT_TRUE(scaled(*p, 1, 1.0) && scaled(*p, 2, 1.0)) << law;
    }
    {
      auto p = std::make_unique<LayerPointArrays>(*base);
      p->plfl(2) = 0.0;
      law == 12 ? test::callD12(*p, 1, 2, 1) : test::callD13(*p, 1, 2, 1);
      EXPECT_FALSE(scaled(*p, 1, 1.0)) << law;
      EXPECT_TRUE(scaled(*p, 2, 1.0)) << law;
    }
    {
      // A cut-off below field 15 (0 for these types): 1e-6 of the elastic matrix for every
      // slot; the sharp cone stops there, the hyperbolic one still forms its plastic slots.
      auto p = std::make_unique<LayerPointArrays>(*base);
      p->matrow(23) = -1.0;
      p->plfl(2) = 0.0;
      law == 12 ? test::callD12(*p, 1, 2, 1) : test::callD13(*p, 1, 2, 1);
      EXPECT_TRUE(scaled(*p, 2, static_cast<double>(1e-6f))) << law;
      EXPECT_EQ(scaled(*p, 1, static_cast<double>(1e-6f)), law == 12) << law;
    }
  }
}

TEST(D12mns, ZeroMultiplierGivesTheContinuumTangent) {
  // dlambda 0: C - (C n)(C n)^T / (n . C n), symmetric, mapping the flow vector to zero.
  const Iso c;
  // With a > 0 a stress without deviator still has the flow vector alpha (1, 1, 1, 0, 0, 0).
  const std::array<double, 6> general = {60.0, 20.0, 0.0, 15.0, 5.0, -4.0}, none = {};
  struct Case {
    double a;
    std::array<double, 6> sig;
  };
  for (const auto &[a, sig] : {Case{0.0, general}, Case{400.0, general}, Case{400.0, none}}) {
    auto p = test::newPoint();
    p->matrow = test::druckerMat(100.0, 0.2, a, c);
    test::callS12(*p, 1, 1); // the elastic matrix
    test::setStress(*p, 1, sig);
    p->plfl(1) = 1.0;
    p->dlam(1) = 0.0;
    a == 0.0 ? test::callD12(*p, 1, 1, 1) : test::callD13(*p, 1, 1, 1);

    const double sx = sig[0], sy = sig[1], sz = sig[2];
    const double q = 0.5 * ((sx - sy) * (sx - sy) + sy * sy + sx * sx) +
                     3.0 * (sig[3] * sig[3] + sig[4] * sig[4] + sig[5] * sig[5]) + a;
    const double r = 0.5 / std::sqrt(q);
    const std::array<double, 6> n = {r * (2 * sx - sy - sz) + 0.2,
                                     r * (2 * sy - sx - sz) + 0.2,
                                     r * (2 * sz - sx - sy) + 0.2,
                                     r * 6 * sig[3],
                                     r * 6 * sig[4],
                                     r * 6 * sig[5]};
    std::array<double, 6> cn{};
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) cn[i - 1] += p->dela(i, j) * n[j - 1];
    double ncn = 0.0;
    for (int i = 0; i < 6; ++i) ncn += n[i] * cn[i];
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) {
        EXPECT_NEAR(p->dmat(i, j, 1), p->dela(i, j) - cn[i - 1] * cn[j - 1] / ncn, 1e-9 * c.e);
        EXPECT_NEAR(p->dmat(i, j, 1), p->dmat(j, i, 1), 1e-9 * c.e);
      }
    for (double v : times(*p, 1, n)) EXPECT_NEAR(v, 0.0, 1e-7 * c.e);
  }
}

TEST(D12mns, TangentIsTheDerivativeOfTheReturn) {
  // Central differences of the sharp cone's return (and of the hyperbolic one with a = 0)
  // against the consistent tangent condensed to zero normal stress, at a finite plastic
  // increment. The return scales the transverse shears with the deviator, which the tangent
  // follows when their modulus is G itself (kappa 1).
  const std::array<double, 5> e0 = {1.5e-3, -4e-4, 8e-4, 3e-4, -2e-4};
  const double h = 1e-7;
  for (const int law : {12, 13}) {
    auto run = [&](const std::array<double, 5> &e, LayerPointArrays &p) {
      p.matrow = test::druckerMat(100.0, 0.25, 0.0);
      test::setStress(p, 1, {30.0, 10.0, 0.0, 5.0, 2.0, -1.0});
      test::setStrain(p, 1, e[0], e[1], e[2], e[3], e[4]);
      law == 12 ? test::callS12(p, 1, 1, 1.0) : test::callS13(p, 1, 1, 1.0);
    };
    auto p0 = test::newPoint();
    run(e0, *p0);
    ASSERT_EQ(p0->plfl(1), 1.0);
    law == 12 ? test::callD12(*p0, 1, 1, 1) : test::callD13(*p0, 1, 1, 1);
    const auto d = test::condensed(*p0, 1);
    const int idx[5] = {1, 2, 4, 5, 6};
    for (int b = 0; b < 5; ++b) {
      auto ep = e0, em = e0;
      ep[static_cast<size_t>(b)] += h;
      em[static_cast<size_t>(b)] -= h;
      auto pp = test::newPoint(), pm = test::newPoint();
      run(ep, *pp);
      run(em, *pm);
      for (int a = 0; a < 5; ++a) {
        const double fd = (pp->sigl(idx[a], 1) - pm->sigl(idx[a], 1)) / (2.0 * h);
        EXPECT_NEAR(fd, d[static_cast<size_t>(a)][static_cast<size_t>(b)], 2.0)
            << law << " " << a << " " << b;
      }
    }
  }
}

TEST(D12mns, StresslessPlasticSlotOfTheSharpConeKeepsAMillionthOfTheElasticMatrix) {
  // A stress the sharp cone's law cut off has no deviator and no flow direction.
  auto p = test::newPoint();
  p->matrow = test::druckerMat(100.0, 0.2);
  test::callS12(*p, 1, 1);
  p->plfl(1) = 1.0;
  p->dlam(1) = 0.01;
  test::callD12(*p, 1, 1, 1);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      EXPECT_EQ(p->dmat(i, j, 1), static_cast<double>(1e-6f) * p->dela(i, j));
}

TEST(Matmul, ProductsRowByRow) {
  const double a0[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10}; // column by column
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double w[3];
  double a[9];
  std::copy(a0, a0 + 9, a);
  matmul(Span<double>(a), Span<const double>(id), 3, Span<double>(w));
  EXPECT_TRUE(std::equal(a, a + 9, a0));
  double i3[9];
  std::copy(id, id + 9, i3);
  matmul(Span<double>(i3), Span<const double>(a0), 3, Span<double>(w));
  EXPECT_TRUE(std::equal(i3, i3 + 9, a0));
  // [[1, 4, 7], [2, 5, 8], [3, 6, 10]] times [[1, 0, 2], [0, 1, 0], [1, 0, 0]].
  const double b[9] = {1, 0, 1, 0, 1, 0, 2, 0, 0};
  std::copy(a0, a0 + 9, a);
  matmul(Span<double>(a), Span<const double>(b), 3, Span<double>(w));
  const double want[9] = {8, 10, 13, 4, 5, 6, 2, 4, 6};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(a[k], want[k]) << k;
  std::copy(a0, a0 + 9, a);
  matmul(Span<double>(a), Span<const double>(b), 0, Span<double>(w));
  EXPECT_TRUE(std::equal(a, a + 9, a0));
}

} // namespace
} // namespace tamos
