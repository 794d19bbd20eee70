// Rubber-bearing law: the skeleton polynomials, the hysteresis branches, the unit conversions,
// the listing lines and the stops.
//
// Hand values of kind 2 at the strain g = 1 (grade 12, table coefficients as decimals):
//   TMAX = 1.81 - 0.723 + 0.228 = 1.315, T3 = 1.34 - 0.675 + 0.125 = 0.79,
//   T2 = 0.727 - 0.399 + 0.0736 = 0.4016, GAMA1 = 0.875, GAMA3 = 0.5,
//   G2 = (0.79 - 0.4016) / 0.5 = 0.7768, T1 = 0.875 x 0.7768 - 0.4016 = 0.2781,
//   G3 = (1.315 - 0.79) / 0.5 = 1.05, G1 = (1.315 - 0.2781) / 0.125 = 8.2952.
// The law uses the single-precision numbers nearest to the coefficients, so these agree to about
// 1e-7 relative.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "common/units.hpp"
#include "material/material.hpp"
#include "stopkit.hpp"

namespace tamos {
namespace {

using test::screenOfStop;

constexpr double G1 = 8.2952, G2 = 0.7768, G3 = 1.05, TMAX = 1.315, T1 = 0.2781, T2 = 0.4016,
                 T3 = 0.79;

void expectRel(double got, double want, double rel, const std::string &what = "") {
  EXPECT_NEAR(got, want, rel * std::fabs(want)) << what;
}

struct ListingScope {
  ListingScope() { listing().capture(); }
  ~ListingScope() { listing().close(); }
  std::string text() const { return listing().captured(); }
};

TEST(Bearprm, SkeletonAgainstHandValues) {
  ListingScope cap;
  BearSkeleton sk;
  bearprm(2, 12, 1.0, sk);
  expectRel(sk.g1, G1, 1e-6, "G1");
  expectRel(sk.g2, G2, 1e-6, "G2");
  expectRel(sk.g3, G3, 1e-6, "G3");
  expectRel(sk.tmax, TMAX, 1e-6, "TMAX");
  expectRel(sk.t1, T1, 1e-6, "T1");
  expectRel(sk.t2, T2, 1e-6, "T2");
  expectRel(sk.t3, T3, 1e-6, "T3");
  EXPECT_EQ(sk.gama1, 0.875);
  EXPECT_EQ(sk.gama3, 0.5);
  EXPECT_EQ(cap.text(), "\n"
                        " G0=     1.000 G1=     0.875 G3=     0.500\n"
                        "       G1        G2        G3      TMAX        T1        T2        T3\n"
                        "     8.295     0.777     1.050     1.315     0.278     0.402     0.790\n");
}

TEST(Bearprm, InitialModuliBelowTheStrainTolerance) {
  struct Case {
    std::int32_t kb, kg;
    double g1, g2, g3;
  };
  for (const Case c : {Case{1, 12, 12.746, 1.146, 0.318}, Case{3, 12, 3.99, 1.44, 0.8},
                       Case{7, 10, 13.1, 1.54, 1.21}, Case{7, 12, 10.5, 1.19, 0.86}}) {
    for (double g : {0.0, 9.9e-6, -9.9e-6}) {
      BearSkeleton sk;
      bearprm(c.kb, c.kg, g, sk);
      expectRel(sk.g1, c.g1, 1e-7, "G1");
      expectRel(sk.g2, c.g2, 1e-7, "G2");
      expectRel(sk.g3, c.g3, 1e-7, "G3");
      for (double v : {sk.tmax, sk.t1, sk.t2, sk.t3, sk.gama1, sk.gama3}) EXPECT_EQ(v, 0.0);
    }
  }
  // Just above the tolerance the polynomials count.
  BearSkeleton sk;
  bearprm(2, 12, 1.1e-5, sk);
  EXPECT_GT(sk.tmax, 0.0);
}

// Grades 8 and 10 scale every stress and modulus of kinds 1 to 6 by 2/3 and 5/6 of grade 12;
// the two grades of kind 7 are rows of their own.
TEST(Bearprm, GradesScaleKindsOneToSix) {
  for (std::int32_t kb = 1; kb <= 6; ++kb)
    for (double g : {0.0, 0.5, 1.5}) {
      BearSkeleton base, s8, s10;
      bearprm(kb, 12, g, base);
      bearprm(kb, 8, g, s8);
      bearprm(kb, 10, g, s10);
      const double b[] = {base.g1, base.g2, base.g3, base.tmax, base.t1, base.t2, base.t3};
      const double e8[] = {s8.g1, s8.g2, s8.g3, s8.tmax, s8.t1, s8.t2, s8.t3};
      const double e10[] = {s10.g1, s10.g2, s10.g3, s10.tmax, s10.t1, s10.t2, s10.t3};
      for (int i = 0; i < 7; ++i) {
        expectRel(e8[i], b[i] * 2 / 3, 1e-14, "grade 8");
        expectRel(e10[i], b[i] * 5 / 6, 1e-14, "grade 10");
      }
      EXPECT_EQ(s8.gama1, base.gama1);
      EXPECT_EQ(s8.gama3, base.gama3);
    }
  BearSkeleton a, b;
  bearprm(7, 10, 1.0, a);
  bearprm(7, 12, 1.0, b);
  // Kind 7, g = 1: TMAX = 2.18 - 1.03 + 0.263 for grade 10, 1.81 - 0.67 + 0.198 for grade 12.
  expectRel(a.tmax, 1.413, 1e-6);
  expectRel(b.tmax, 1.338, 1e-6);
}

// A bearing whose state is given word by word.
struct Bearing {
  std::int32_t kb = 2, kg = 12, unit = 1;
  double t = 1, a = 1;
  std::int32_t s = 0;
  double u0 = 0, f = 0, umax = 0, x1 = 0, x2 = 0, k = -1;
  Bearing &step(double du) {
    bearlaw(kb, kg, unit, t, a, du, k, s, u0, f, umax, x1, x2);
    return *this;
  }
};

// A first step of zero deformation: the inner branch of the initial skeleton, K = G1 A / t.
TEST(Bearlaw, FirstStepOfZeroDeformation) {
  ListingScope cap;
  Bearing b;
  b.kb = 1;
  b.t = 2;
  b.a = 100;
  b.step(0.0);
  EXPECT_EQ(b.s, 1);
  expectRel(b.k, 12.746 * 100 / 2, 1e-7);
  EXPECT_EQ(b.f, 0.0);
  EXPECT_EQ(b.u0, 0.0);
  EXPECT_EQ(b.umax, 0.0);
  EXPECT_EQ(b.x1, 0.0);
  EXPECT_EQ(b.x2, 0.0);
  EXPECT_EQ(cap.text(), "\n"
                        "KIND OF BEARING =         1\n"
                        "G OF BEARING (kgf/cm^2)=        12\n"
                        "KIND OF UNIT =         1\n"
                        "THICKNESS OF BEARING =    0.20000E+01\n"
                        "AREA OF BEARING =    0.10000E+03\n"
                        "\n"
                        " G0=     0.000 G1=     0.000 G3=     0.000\n"
                        "       G1        G2        G3      TMAX        T1        T2        T3\n"
                        "    12.746     1.146     0.318     0.000     0.000     0.000     0.000\n"
                        "\n"
                        "-- INITIAL STATE --- : G0=    0.0000\n"
                        "       Geq        G1        G2        G3      TMAX        T1        T2"
                        "        T3     GAMA1     GAMA2     GAMA3\n"
                        "       INI    12.746     1.146     0.318     0.000     0.000     0.000"
                        "     0.000     0.000     0.000     0.000\n");
}

// A first step of 2 on a thickness of 2 (strain 1) ends on the skeleton: F = A TMAX(1), and the
// third branch starts at GAMA3 t = 1. The skeleton is listed twice (strains 0 and 1).
TEST(Bearlaw, NewPeakEndsOnTheSkeleton) {
  for (double sign : {1.0, -1.0}) {
    ListingScope cap;
    Bearing b;
    b.t = 2;
    b.a = 10;
    b.step(2 * sign);
    EXPECT_EQ(b.s, sign > 0 ? 3 : -3);
    expectRel(b.k, TMAX * 10 / 2, 1e-6);
    expectRel(b.f, sign * TMAX * 10, 1e-6);
    EXPECT_EQ(b.u0, 2 * sign);
    EXPECT_EQ(b.umax, 2.0);
    EXPECT_EQ(b.x1, sign > 0 ? 1.0 : 0.0);
    EXPECT_EQ(b.x2, sign > 0 ? 0.0 : -1.0);
    const std::string text = cap.text();
    std::size_t n = 0;
    for (std::size_t p = text.find("\n G0="); p != std::string::npos;
         p = text.find("\n G0=", p + 1))
      ++n;
    EXPECT_EQ(n, 2u);
    EXPECT_NE(text.find(" G0=     1.000 G1=     0.875 G3=     0.500\n"), std::string::npos);
  }
}

// From the skeleton at strain 1 to strain 1.5: the step's modulus is the secant to the skeleton,
// so the new force is A TMAX(1.5) in the units of the code whatever the committed force; its
// stiffness converts the committed force by the code. TMAX(1.5) = 2.715 - 1.62675 + 0.7695.
TEST(Bearlaw, UnitCodesConvertStressAndStiffness) {
  const double tmax15 = 1.85775;
  struct Case {
    std::int32_t unit;
    double factor; // force units per kgf
  };
  for (const Case c : {Case{1, 1}, Case{2, 1000}, Case{3, 1e6}, Case{4, 1000 / 9.8}}) {
    Bearing b;
    b.unit = c.unit;
    b.a = 2;
    b.s = 3;
    b.u0 = b.umax = 1;
    b.x1 = 0.5;
    b.f = 2 * c.factor; // a stress of 1
    b.step(0.5);
    expectRel(b.k, (tmax15 - 1) / 0.5 * 2 * c.factor, 1e-6, std::to_string(c.unit));
    expectRel(b.f, tmax15 * 2 * c.factor, 1e-6, std::to_string(c.unit));
    EXPECT_EQ(b.umax, 1.5);
  }
  // Code 4 takes 9.8 in single precision: a force of 1000 on an area of 1 is a stress of
  // 9.800000190734863, and the stiffness is converted back by 1000 / 9.800000190734863.
  Bearing b;
  b.unit = 4;
  b.s = 3;
  b.u0 = b.umax = 1;
  b.f = 1000;
  b.step(0.5);
  const double g = 9.800000190734863, tmax = 1.8577499371021986; // TMAX(1.5), single constants
  EXPECT_NEAR(b.k, (tmax - g) / 0.5 * 1000 / g, 1e-9);
}

// The peak counts only when the strain passes it by more than 1e-5 (single precision): a step
// ending 0.75e-5 x t beyond it stays on the inner branch, one ending 1.25e-5 x t beyond it is a
// new peak.
TEST(Bearlaw, NewPeakToleranceIsAStrain) {
  Bearing in;
  in.t = 2;
  in.a = 3;
  in.s = 1;
  in.umax = 2;
  in.u0 = 1.8;
  in.x1 = -10;
  in.x2 = 10;
  Bearing out = in;
  in.step(0.2 + 1.5e-5);
  EXPECT_EQ(in.s, 1);
  EXPECT_EQ(in.umax, 2.0);
  expectRel(in.k, G1 * 3 / 2, 1e-6);
  out.step(0.2 + 2.5e-5);
  EXPECT_EQ(out.s, 3);
  EXPECT_DOUBLE_EQ(out.umax, 2.0 + 2.5e-5);
  // TMAX at the strain 1.0000125, single-precision coefficients.
  expectRel(out.f, 3 * 1.3150130529057769, 1e-12);
}

TEST(Bearlaw, BranchesAgainstHandValues) {
  struct Case {
    const char *what;
    std::int32_t s;
    double u0, x1, x2, du;
    std::int32_t s1;
    double x1n, x2n, gs; // the step's modulus; K = gs for A = t = 1
  };
  // Strain 1 is the peak: G1 .. T3 above; GAMA3 t = 0.5; the elastic range of a reversal is
  // 2 T2 / (G1 - G2) = 0.8032 / 7.5184 = 0.1068312...
  const double el = 2 * T2 / (G1 - G2);
  // From 0.9 on the third branch that began at 0.5: 0.9 - (0.8032 + 0.4 (G3 - G2)) / (G1 - G2).
  const double ur3 = 0.9 - (2 * T2 + 0.4 * (G3 - G2)) / (G1 - G2);
  // From -0.45 on the second branch the reversal point -0.45 - el passes -0.5 by 0.0568...: it
  // moves on by that times (G3 - G2) / (G1 - G3).
  const double urc = -0.45 - el - (0.45 + el - 0.5) * (G3 - G2) / (G1 - G3);
  const Case cases[] = {
      {"inner branch", 1, 0, -0.1, 0.1, 0.05, 1, -0.1, 0.1, G1},
      {"inner to second", 1, 0, -0.1, 0.1, 0.2, 2, 0.1, 0.5, (G1 + G2) / 2},
      {"inner to third", 1, 0.5, -0.1, 0.6, 0.2, 3, 0.5, 0, (G1 + G3) / 2},
      {"inner to negative second", 1, 0, -0.1, 0.1, -0.2, -2, -0.5, -0.1, (G1 + G2) / 2},
      {"inner to negative third", 1, -0.5, -0.6, 0.1, -0.2, -3, 0, -0.5, (G1 + G3) / 2},
      {"second branch", 2, 0.2, 0.1, 0.5, 0.1, 2, 0.1, 0.5, G2},
      {"second into third", 2, 0.4, 0.1, 0.5, 0.2, 3, 0.5, 0, (G2 + G3) / 2},
      {"reversal inside the elastic range", 2, 0.3, 0.1, 0.5, -0.05, 1, 0.3 - el, 0.3, G1},
      {"reversal through the elastic range", 2, 0.3, 0.1, 0.5, -0.2, -2, -0.5, 0.3 - el,
       (-el * G1 + (0.1 - 0.3 + el) * G2) / -0.2},
      {"reversal corrected for the third branch", 2, -0.45, -0.6, 0.5, -0.05, 1, urc, -0.45, G1},
      {"third branch", 3, 0.7, 0.5, 0, 0.1, 3, 0.5, 0, G3},
      {"reversal from the third branch", 3, 0.9, 0.5, 0, -0.05, 1, ur3, 0.9, G1},
      {"negative second branch", -2, -0.2, -0.5, -0.1, -0.1, -2, -0.5, -0.1, G2},
      {"negative reversal inside the range", -2, -0.3, -0.5, -0.1, 0.05, 1, -0.3, -0.3 + el, G1},
      {"negative third branch", -3, -0.7, 0, -0.5, -0.1, -3, 0, -0.5, G3},
      {"reversal from the negative third", -3, -0.9, 0, -0.5, 0.05, 1, -0.9, -ur3, G1},
      {"unknown state", 7, 0.2, 0, 0, 0.1, 7, 0, 0, 0},
  };
  for (const Case &c : cases) {
    Bearing b;
    b.s = c.s;
    b.u0 = c.u0;
    b.umax = 1;
    b.x1 = c.x1;
    b.x2 = c.x2;
    b.step(c.du);
    EXPECT_EQ(b.s, c.s1) << c.what;
    EXPECT_NEAR(b.x1, c.x1n, 2e-6) << c.what;
    EXPECT_NEAR(b.x2, c.x2n, 2e-6) << c.what;
    EXPECT_NEAR(b.k, c.gs, 2e-6 * std::fabs(c.gs) + 1e-15) << c.what;
    EXPECT_NEAR(b.f, c.gs * c.du, 2e-6) << c.what;
    EXPECT_EQ(b.u0, c.u0 + c.du) << c.what;
    EXPECT_EQ(b.umax, 1.0) << c.what;
  }
}

TEST(Bearlaw, UncalledStiffnessConversions) {
  double k = 0;
  bearstf(k, 2, 3, 4, 1);
  EXPECT_EQ(k, 1.5);
  bearstf(k, 2, 3, 4, 3);
  EXPECT_EQ(k, 1.5e6);
  bearstf0(k, 2, 3, 4, 2);
  EXPECT_EQ(k, 1500.0);
  bearstf0(k, 2, 3, 4, 4);
  EXPECT_NEAR(k, 1500 / 9.800000190734863, 1e-12);
}

TEST(BearlawDeathTest, StopsWithTheirConsoleLines) {
  struct Case {
    std::int32_t kb, kg, unit;
    const char *screen;
  };
  const Case cases[] = {
      {8, 12, 1, " KB SHOULD BE 1 TO 7. PLEASE CHECK AGAIN.\n"},
      {1, 12, 5, " ERROR:  UNKNOWN UNIT COMPOSITION\n"},
      {1, 12, 0, " ERROR:  UNKNOWN UNIT COMPOSITION\n"},
      {0, 12, 1, " ERROR:  UNKNOWN BEARING TYPE IS FOUND\n"},
      {7, 8, 1, " ERROR: KG SHOULD BE 10 or 12 FOR SHDR BEARINGS\n"},
      {1, 9, 1, " ERROR: KG SHOULD BE ONE OF 8, 10, 12\n"},
  };
  for (const Case &c : cases) {
    const std::string got = screenOfStop([&] {
      Bearing b;
      b.kb = c.kb;
      b.kg = c.kg;
      b.unit = c.unit;
      b.step(0.1);
    });
    EXPECT_EQ(got, c.screen) << c.kb << " " << c.kg << " " << c.unit;
  }
}

} // namespace
} // namespace tamos
