// The link laws with play (pcca one-sided, pivo two-sided) and the nodal-spring curve, stepped
// along deformation paths against hand values.
//
// Parameters of both links: play p = 0.5, k1 = 100, k2 = 10, Fy = 50, so the initial yield
// deformation is X0 = Fy / k1 + p = 1 and the contact deformation is p (or -p) until a side
// first yields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos {
namespace {

constexpr double kP = 0.5, kK1 = 100, kK2 = 10, kFy = 50;

const PlayLink kLink{kP, kK1, kK2, kFy};

// Committed state of one link carried from step to step (every step commits).
using Link = LinkState;

struct Step {
  double du;
  std::int32_t s;  // state after the step
  double f, k;     // force and tangent after the step
  double x1 = NAN; // pcca: yield deformation; pivo: positive yield deformation (NAN: not checked)
  double x2 = NAN; // pivo: negative yield deformation
};

TEST(Pccalaw, PlayClosesYieldsUnloadsAndRecontactsAtThePermanentSet) {
  StringSink out;
  Link l;
  const Step path[] = {
      {0.3, 1, 0, 0, 1.0},     // inside the play
      {0.4, 2, 20, 100, 1.0},  // contact at u = p: (0.7 - 0.5) k1
      {0.5, 3, 52, 10, 1.0},   // past X0: 50 + 0.2 k2
      {1.8, 3, 70, 10, 1.0},   // on to 3 X0
      {-0.2, 2, 50, 100, 3.0}, // reversal: Xy := 3, elastic from 70
      {-1.0, 1, 0, 0, 3.0},    // the force reaches 0 at u - Fp/k1 = 2.3: open again
      {-1.0, 1, 0, 0, 3.0},    // never a negative force
      {2.0, 2, 50, 100, 3.0},  // contact again at 2.3: (2.8 - 2.3) k1
      {0.5, 3, 73, 10, 3.0},   // yields again at 3: 70 + 0.3 k2
  };
  double u = 0;
  for (const Step &st : path) {
    double k = -1;
    pccalaw(kLink, st.du, k, l, out);
    u += st.du;
    EXPECT_EQ(l.s, st.s) << u;
    EXPECT_NEAR(l.f, st.f, 1e-12) << u;
    EXPECT_EQ(k, st.k) << u;
    EXPECT_EQ(l.x1, st.x1) << u;
    EXPECT_NEAR(l.u, u, 1e-15);
  }
  // Parameter lines on the first call, then one line per call with the contact deformation and
  // the yield deformation after the step.
  const std::string k1 = "\x8F\x89\x8A\xFA\x8D\x84\x90\xAB\x81\x81";
  const std::string k2 = "\x93\xF1\x8E\x9F\x8D\x84\x90\xAB\x81\x81";
  const std::string fy = "\x8D\x7E\x95\x9A\x97\xCD\x81\x81";
  const std::string play = "\x8F\x89\x8A\xFA\x97\x56\x82\xD1\x97\xCA\x81\x81";
  const std::string xy = "\x8F\x89\x8A\xFA\x8D\x7E\x95\x9A\x95\xCF\x88\xCA\x81\x81";
  const std::string expected = "  " + k1 + "        0.100E+03  " + k2 + "        0.100E+02  " + fy +
                               "        0.500E+02\n" + "  " + play + "       0.500\n\n" + "  " +
                               xy + "       1.000\n\n" +
                               "  ds=     0.500  dy=     1.000\n"
                               "  ds=     0.500  dy=     1.000\n"
                               "  ds=     0.500  dy=     1.000\n"
                               "  ds=     0.500  dy=     1.000\n"
                               "  ds=     2.300  dy=     3.000\n"
                               "  ds=     2.300  dy=     3.000\n"
                               "  ds=     2.300  dy=     3.000\n"
                               "  ds=     2.300  dy=     3.000\n"
                               "  ds=     2.300  dy=     3.000";
  EXPECT_EQ(out.take(), expected);
}

TEST(Pccalaw, FirstCallStartsFromZeroDeformationAndANegativeStepStaysOpen) {
  StringSink out;
  Link l;
  l.u = 7.0; // whatever the row held: the first call starts from 0
  double k = -1;
  pccalaw(kLink, -2.0, k, l, out);
  EXPECT_EQ(l.s, 1);
  EXPECT_EQ(l.f, 0.0);
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(l.u, -2.0);
  EXPECT_EQ(l.x1, 1.0);
  // A single step straight past X0 from the open play.
  Link m;
  pccalaw(kLink, 1.5, k, m, out);
  EXPECT_EQ(m.s, 3);
  EXPECT_NEAR(m.f, 55.0, 1e-12);
  EXPECT_EQ(k, kK2);
}

TEST(Pivolaw, BothSidesCloseYieldAndMoveTheirYieldPoints) {
  Link l;
  const Step path[] = {
      {0.3, 1, 0, 0, 1.0, -1.0},       // inside the play: no stiffness (p > 0)
      {-0.4, 1, 0, 0, 1.0, -1.0},      // still open on the other side
      {-0.6, -2, -20, 100, 1.0, -1.0}, // contact at -p
      {-0.5, -3, -52, 10, 1.0, -1.0},  // past -X0
      {-0.8, -3, -60, 10, 1.0, -1.0},  // on to -2
      {0.3, -2, -30, 100, 1.0, -2.0},  // reversal: XN := -2, new contact at -1.4
      {0.8, 1, 0, 0, 1.0, -2.0},       // through the contact at -1.4 into the play
      {1.0, 1, 0, 0, 1.0, -2.0},       // u = 0.1
      {1.4, 3, 55, 10, 1.0, -2.0},     // through contact at 0.5 and yield at 1 in one step
      {-3.0, -2, -10, 100, 1.0, -2.0}, // from yielding straight to the negative contact (-1.4)
  };
  double u = 0;
  for (const Step &st : path) {
    double k = -1;
    pivolaw(kLink, st.du, k, l);
    u += st.du;
    EXPECT_EQ(l.s, st.s) << u;
    EXPECT_NEAR(l.f, st.f, 1e-12) << u;
    EXPECT_EQ(k, st.k) << u;
    EXPECT_EQ(l.x1, st.x1) << u;
    EXPECT_EQ(l.x2, st.x2) << u;
    EXPECT_NEAR(l.u, u, 1e-15) << u;
  }
}

TEST(Pivolaw, YieldingSideReturnsThroughItsOwnContact) {
  Link l;
  double k = 0;
  pivolaw(kLink, 2.0, k, l); // yields at 1: F = 60
  ASSERT_EQ(l.s, 3);
  // Back by 0.3: XP := 2, elastic from 60; the new contact is 2 - 60 / k1 = 1.4.
  pivolaw(kLink, -0.3, k, l);
  EXPECT_EQ(l.s, 2);
  EXPECT_NEAR(l.f, 30.0, 1e-12);
  EXPECT_EQ(l.x1, 2.0);
  // Back past 1.4 into the play.
  pivolaw(kLink, -0.5, k, l);
  EXPECT_EQ(l.s, 1);
  EXPECT_EQ(l.f, 0.0);
  // Again from 1.2 up to 2.5: contact at 1.4, yield again only at 2.
  pivolaw(kLink, 1.3, k, l);
  EXPECT_EQ(l.s, 3);
  EXPECT_NEAR(l.f, 60.0 + 0.5 * kK2, 1e-12);
}

TEST(Pivolaw, StepsEndingExactlyOnTheOtherSidesPointsTakeThatSide) {
  // From one side's contact branch, a step that ends exactly on the other side's contact point
  // gives no force, and one that ends exactly at its yield point gives the yield force.
  struct Case {
    double du1, du2;
    std::int32_t s;
    double f;
  };
  const Case cases[] = {
      {-0.75, 1.25, 1, 0.0},  // from -2 onto +p
      {-0.75, 1.75, 2, 50.0}, // from -2 onto +X0
      {0.75, -1.25, 1, 0.0},  // from 2 onto -p
      {0.75, -1.75, -2, -50.0},
  };
  for (const Case &c : cases) {
    Link l;
    double k = 0;
    pivolaw(kLink, c.du1, k, l);
    ASSERT_EQ(std::abs(l.s), 2);
    pivolaw(kLink, c.du2, k, l);
    EXPECT_EQ(l.s, c.s) << c.du1 << " " << c.du2;
    EXPECT_EQ(l.f, c.f) << c.du1 << " " << c.du2;
  }
}

TEST(Pivolaw, WithoutPlayTheOpenStateHasTheFirstStiffness) {
  Link l;
  double k = -1;
  pivolaw(PlayLink{0.0, kK1, kK2, kFy}, 0.0, k, l);
  EXPECT_EQ(l.s, 1);
  EXPECT_EQ(l.f, 0.0);
  EXPECT_EQ(k, kK1);
  EXPECT_EQ(l.x1, 0.5);
  EXPECT_EQ(l.x2, -0.5);
  // Without play any step takes force at once.
  pivolaw(PlayLink{0.0, kK1, kK2, kFy}, -0.2, k, l);
  EXPECT_EQ(l.s, -2);
  EXPECT_NEAR(l.f, -20.0, 1e-12);
}

TEST(Nsprlaw, TableWithAbscissae) {
  const double x[] = {0.0, 1.0, 3.0}, y[] = {2.0, 4.0, 10.0};
  const Span<const double> xs(x), ys(y);
  struct Case {
    double at, value;
  };
  const Case cases[] = {
      {0.5, 3.0},   {1.0, 4.0},  // a point on an abscissa starts the next segment
      {2.0, 7.0},   {3.0, 10.0}, // the last abscissa is on the last segment
      {3.0001, 0},  {-1.0, 0.0}, // beyond the table 0; below it the first segment runs on
      {-0.25, 1.5},
  };
  for (const Case &c : cases) EXPECT_NEAR(nsprlaw(1, 3, xs, ys, c.at), c.value, 1e-14) << c.at;
}

TEST(Nsprlaw, EquallySpacedTableAndSine) {
  const double h[] = {1.0}, y[] = {2.0, 4.0, 10.0};
  struct Case {
    double at, value;
  };
  // Value i at i h; below h the first segment runs on.
  for (const Case &c : {Case{1.0, 2.0}, Case{1.5, 3.0}, Case{2.5, 7.0}, Case{3.0, 10.0},
                        Case{3.5, 0.0}, Case{0.5, 1.0}})
    EXPECT_NEAR(nsprlaw(0, 3, Span<const double>(h), Span<const double>(y), c.at), c.value, 1e-14)
        << c.at;
  // Frequency 0.5 and phase 90 degrees, amplitude 3, with the constant 6.2831853.
  const double fp[] = {0.5, 90.0}, amp[] = {3.0};
  for (double at : {0.0, 0.25, 1.0, 1.7}) {
    const double v = 3.0 * std::sin(90.0 * 6.2831853 / 360 + 0.5 * 6.2831853 * at);
    EXPECT_EQ(nsprlaw(2, 1, Span<const double>(fp), Span<const double>(amp), at), v);
    EXPECT_NEAR(v, 3.0 * std::cos(M_PI * at), 1e-6);
  }
}

} // namespace
} // namespace tamos
