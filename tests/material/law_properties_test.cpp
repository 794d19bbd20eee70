// Properties every uniaxial law keeps along cyclic strain histories, law by law from one table:
//  - one history walked in coarse and in fine steps gives the same stress at the strains both
//    walks reach (exactly for the laws whose branches are closed forms of the strain, to the
//    step error of the skeleton update for the others), also when the fine walk takes a step of
//    zero at every reversal;
//  - no stress lies outside the range that the law's state and history define, and no step moves
//    the stress by more than the elastic modulus times the step;
//  - where the tangent is meant to be the derivative of the stress, it equals a central
//    difference of the stress with respect to the step.
// The ranges are worked out here from the laws' formulas, not taken from the laws' code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "material/material.hpp"
#include "material/matkit.hpp"

namespace tamos {
namespace {

using namespace mattest;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Bounds {
  double lo = -kInf, hi = kInf;
};

// ---- the laws' skeletons and envelopes, from their formulas

// Trilinear (types 0, 2, 9): yield stress at the accumulated plastic strain h1.
double trilinYield(const Row &r, double h1) {
  const double e = r(1), s1 = r(11), s2 = r(13);
  const double e2 = std::min(0.98 * e, (s2 - s1) / (r(12) - r(10)));
  const double e3 = std::min(0.95 * e, (r(15) - s2) / (r(14) - r(12)));
  const double ep2 = (r(12) - r(10)) - (s2 - s1) / e;
  return h1 <= ep2 ? s1 + e * e2 / (e - e2) * h1 : s2 + e * e3 / (e - e3) * (h1 - ep2);
}

// Tension softening envelope at the softening strain h: from ft et1 / (et1 - et0) down to the
// residual 0.01 ft.
double softEnvelope(double ft, double et0, double et1, double h) {
  if (h > et1) return 0.01 * ft;
  return std::max((et1 - h) * ft / (et1 - et0), 0.01 * ft);
}

// Compression skeleton of the concrete laws 1, 7 and 31 with the modulus m, floored at zero.
double concreteSkeleton(const Row &r, double m, double h) {
  const double epscc = r(10), sigcc = r(11);
  if (h <= 0.0) return 0.0;
  if (h > epscc) return std::max(sigcc - r(13) * (h - epscc), 0.0);
  const double n = m * epscc / (m * epscc - sigcc);
  return m * h * (1.0 - std::pow(h / epscc, n - 1.0) / n);
}

// Envelope of the exponential concrete law (type 3) at the largest compressive strain h.
double exponentialEnvelope(const Row &r, double h) {
  const double x = h / r(10);
  const double k = std::exp(-0.73 * x * (1.0 - std::exp(-1.25 * x)));
  return r(12) * r(11) * r(13) * k * (1.0 - std::exp(-0.35 * x));
}

// Skeleton stress of the plateau-hardening law (type 8) at the cumulative plastic strain h3,
// held at its peak.
double plateauSkeleton(const Row &r, double h3) {
  const double a = r(13), b = r(14), c = r(15);
  double x = std::max(h3 - r(12), 0.0);
  if (b > c * a) x = std::min(x, c * c * a / (b - c * a));
  return r(11) + b * std::log(1.0 + x / c) + (a - b / c) * x;
}

// ---- one law's table row

struct Law {
  const char *name;
  std::int32_t mtype; // through matstr and mattan, except 10 and 15 (their own entries)
  Row row;
  double scale;             // strain unit of the legs
  std::vector<double> legs; // targets of the history, in units of scale
  double maxStep;           // longest step of the coarse walk, in units of scale
  double tol;               // coarse against fine, in stress
  double modulus;           // largest stress change per unit step (0: not checked)
  Bounds (*range)(const Row &, const Trial &, double eps);
  // Whether the tangent of the trial state t (reached from p) is the derivative of the stress.
  bool (*derivative)(const Row &, const Point &p, const Trial &t, double et);
  double fdTol; // relative
};

Trial step(const Law &law, const Point &p, double deps) {
  if (law.mtype == 10) return trialOf(shrtab(law.row.span(), state(p), deps), deps);
  if (law.mtype == 15) {
    double gt = 0, h = 0;
    return trialOf(ramosg(law.row.span(), state(p), deps, gt, h), deps);
  }
  return update(law.mtype, law.row, p, deps);
}

double tangentOf(const Law &law, const Point &p, const Trial &t) {
  double et = kUnset;
  if (law.mtype == 10) {
    shrtabt(et, law.row.span(), state(t));
  } else if (law.mtype == 15) {
    double h = 0;
    ramosg(law.row.span(), state(p), t.deps, et, h);
  } else {
    et = tangent(law.mtype, law.row, p, t);
  }
  return et;
}

// ---- the table

Bounds noBounds(const Row &, const Trial &, double) {
  return {};
}

Bounds trilin0(const Row &r, const Trial &t, double) {
  const double sy = trilinYield(r, t.hist[0]);
  return {-sy, sy};
}
Bounds trilin2(const Row &r, const Trial &t, double) {
  return {-trilinYield(r, t.hist[0]), softEnvelope(r(1) * r(8), r(8), r(9), t.hist[1])};
}
Bounds trilin9(const Row &r, const Trial &t, double) {
  return {-softEnvelope(r(1) * r(8), r(8), r(9), t.hist[1]), trilinYield(r, t.hist[0])};
}
bool trilinDerivative(const Row &r, const Point &, const Trial &t, double) {
  if (t.cstat >= 0) return true;
  // The secant below the envelope, while the envelope's line lies above its residual.
  const double h2 = t.hist[1], et0 = r(8), et1 = r(9);
  return t.cstat == -1 && h2 > 0.0 && (et1 - h2) / (et1 - et0) > 0.01;
}

Bounds concrete1(const Row &r, const Trial &t, double) {
  const double h2 = t.hist[1];
  return {-concreteSkeleton(r, r(12), t.hist[0]),
          h2 > 0.0 ? softEnvelope(r(12) * r(8), r(8), r(9), h2) : 0.0};
}
bool concrete1Derivative(const Row &r, const Point &, const Trial &t, double et) {
  return t.cstat == 0 || t.cstat == -1 || (t.cstat == 1 && et > 0.01 * r(12) * (1 + 1e-9));
}

Bounds concrete31(const Row &r, const Trial &t, double) {
  return {-concreteSkeleton(r, r(1), t.hist[0]), 0.01 * r(1) * r(8)};
}
bool concrete31Derivative(const Row &, const Point &, const Trial &t, double) {
  return t.cstat == 0 || t.cstat == 1 || t.cstat == 3;
}

Bounds concrete3(const Row &r, const Trial &t, double) {
  return {-exponentialEnvelope(r, t.hist[0]), softEnvelope(r(1) * r(8), r(8), r(9), t.hist[1])};
}
bool concrete3Derivative(const Row &r, const Point &p, const Trial &t, double et) {
  if (t.cstat == 0 || t.cstat == -1) return true;
  return t.cstat == 1 && t.hist[0] > p.hist[0] + 1e-12 && et > 0.001 * r(11) / r(10) * (1 + 1e-9);
}

// Menegotto-Pinto: every branch lies between the two hardening asymptotes.
Bounds menegotto(const Row &r, const Trial &, double eps) {
  const double eh = (r(13) - r(11)) / (r(12) - r(10));
  return {-r(11) + eh * (eps + r(10)), r(11) + eh * (eps - r(10))};
}
bool menegottoDerivative(const Row &, const Point &, const Trial &t, double) {
  return t.cstat == 1 || t.cstat == 2;
}

// Laws with an elastic range [L, U] in history words 2 and 3 (0 meaning -+sig1).
Bounds movingRange(const Row &r, const Trial &t, double) {
  return {t.hist[2] == 0.0 ? -r(11) : t.hist[2], t.hist[1] == 0.0 ? r(11) : t.hist[1]};
}
bool multilinearDerivative(const Row &, const Point &, const Trial &t, double) {
  return t.cstat == 0 || std::abs(t.cstat) == 2; // the plateau's tangent is a floor
}
bool table6Derivative(const Row &, const Point &, const Trial &t, double) {
  return std::abs(t.cstat) < 5; // beyond the last point the stress is flat
}
bool table10Derivative(const Row &, const Point &, const Trial &t, double) {
  return std::abs(t.cstat) < 3;
}

Bounds plateau8(const Row &r, const Trial &t, double) {
  const double y = plateauSkeleton(r, t.hist[2]);
  return {-y, y};
}
// The skeleton step splits the step with the hardening slope at its start: from the plateau
// (slope 0) onto the skeleton (slope a0) that is not the slope at its end.
bool plateau8Derivative(const Row &r, const Point &p, const Trial &t, double et) {
  const std::int32_t s = std::abs(t.cstat);
  if (s == 2 && std::abs(p.stat) == 1) return false;
  return s % 10 == 0 || ((s == 2 || s == 11 || s == 21) && et > 0.005 * r(11) / r(10) * 1.0001);
}

// Type 19: the range of each elastic state, and each branch between the levels it runs from.
Bounds trikin19(const Row &, const Trial &t, double) {
  const double u1 = t.hist[0], u2 = t.hist[1], l1 = t.hist[2], l2 = t.hist[3];
  switch (t.cstat) {
  case 0:
    return {l1, u1};
  case 20:
    return {l2, u1};
  case -20:
    return {l1, u2};
  case -1:
    return {u1, u2};
  case 1:
    return {l2, l1};
  case -2:
    return {u2, kInf};
  default:
    return {-kInf, l2};
  }
}

// Nonlinear-elastic laws: the stress is the curve's value at the strain.
Bounds elastic20(const Row &r, const Trial &, double eps) {
  const double e2 = (r(13) - r(11)) / (r(12) - r(10));
  double s = r(1) * eps;
  if (eps > r(10)) s = r(11) + e2 * (eps - r(10));
  if (eps < -r(10)) s = -r(11) + e2 * (eps + r(10));
  return {s, s};
}
Bounds elastic21(const Row &r, const Trial &, double eps) {
  double s = r(1) * eps;
  if (eps > r(10)) s = r(11) + r(14) * (eps - r(10));
  if (eps < r(12)) s = r(13) + r(15) * (eps - r(12));
  return {s, s};
}

// Type 30: between the current lower and upper yield points of the two lines.
Bounds bilinear30(const Row &r, const Trial &t, double) {
  return {r(13) + r(15) * (t.hist[1] - r(12)), r(11) + r(14) * (t.hist[0] - r(10))};
}

bool always(const Row &, const Point &, const Trial &, double) {
  return true;
}

std::vector<Law> laws() {
  // Trilinear: (0.001, 200) (0.011, 300) (0.051, 400), E = 200000, E2 = 10000, E3 = 2500.
  const Row steel3{{1, 2e5},    {10, 0.001}, {11, 200.0}, {12, 0.011},
                   {13, 300.0}, {14, 0.051}, {15, 400.0}};
  // Trilinear concrete: (0.001, 20) (0.003, 30) (0.01, 33), cracking at et0 = 0.0001 (ft 2),
  // softening to et1 = 0.001.
  const Row concrete3lin{{1, 2e4},    {8, 0.0001}, {9, 0.001}, {10, 0.001}, {11, 20.0},
                         {12, 0.003}, {13, 30.0},  {14, 0.01}, {15, 33.0}};
  // Concrete 1: peak 30 at 0.002, Ec 30000, descending 5000; ft 3, softening to 0.0006.
  const Row conc1{{1, 30000.0}, {8, 0.0001},   {9, 0.0006},  {10, 0.002},
                  {11, 30.0},   {12, 30000.0}, {13, 5000.0}, {16, 0.8}};
  // Concrete 7: E 25000, peak 40 at 0.0025, descending 8000.
  const Row conc7{{1, 25000.0}, {8, 0.0001},   {9, 0.0006},  {10, 0.0025},
                  {11, 40.0},   {12, 25000.0}, {13, 8000.0}, {16, 0.2}};
  // Exponential concrete: peak 30 at 0.002, E = 30000.
  const Row conc3{{1, 30000.0}, {8, 0.0001}, {9, 0.0006},    {10, 0.002},
                  {11, 30.0},   {12, 2.0},   {13, 2.8571429}};
  const Row mp{{10, 0.002}, {11, 400.0}, {12, 0.102}, {13, 600.0},
               {14, 20.0},  {15, 18.5},  {16, 0.15}};
  const Row multi{{5, 0.5}, {10, 0.002}, {11, 400.0}, {13, 0.01}, {14, 2000.0}, {15, 0.02}};
  const Row table6{{5, 0.3},    {10, 0.002}, {11, 400.0}, {12, 0.01},  {13, 450.0},
                   {14, 0.03},  {15, 500.0}, {16, 0.06},  {17, 520.0}, {18, 0.1},
                   {19, 530.0}, {20, 530.0}, {21, 10.0}};
  const Row table10{{5, 0.3},    {10, 0.002}, {11, 400.0}, {12, 0.01},
                    {13, 450.0}, {14, 0.03},  {15, 500.0}};
  // Plateau-hardening: sig1 400 at 0.002, plateau 0.01, hardening to its peak at x = 0.4.
  const Row plateau{{10, 0.002}, {11, 400.0}, {12, 0.01}, {13, 3000.0}, {14, 63.0},
                    {15, 0.02},  {16, 0.5},   {17, 0.5},  {18, 0.01},   {19, 1.0},
                    {20, 0.0},   {21, 1.0},   {22, -0.01}};
  Row plateauLong = plateau;
  plateauLong(17) = 0.05;
  plateauLong(18) = 0.1;
  const Row ro{{10, 0.001}, {11, 100.0}, {12, 1.0}, {13, 2.0}};
  const Row tri{{10, 0.001}, {11, 200.0}, {12, 0.011}, {13, 300.0}, {14, 0.111}, {15, 400.0}};
  const Row nl20{{1, 2e5}, {10, 0.001}, {11, 200.0}, {12, 0.011}, {13, 300.0}};
  // Breakpoints (0.001, 100) and (-0.003, -300) on one line through the origin.
  const Row nl21{{1, 1e5},     {10, 0.001},  {11, 100.0}, {12, -0.003},
                 {13, -300.0}, {14, 5000.0}, {15, 2000.0}};
  const Row bil{{1, 2e5},     {10, 0.001},  {11, 200.0}, {12, -0.001},
                {13, -200.0}, {14, 2000.0}, {15, 4000.0}};

  const std::vector<double> steelLegs{3, -3, 12, -12, 30, -5, 8, -40, 0};
  const std::vector<double> concreteLegs{-1, 0.3, -2.5, -0.5, -4, 0.25, -6, 1, -9, -2};
  const std::vector<double> cyclic{2, -1, 6, -4, 5, -10, 12, -3, 3, -12, 0};
  return {
      // The trilinear law stops a reversal past the other yield stress (-9): the coarse walk
      // keeps its steps below 2 sig1 / E.
      {"trilinear steel (0)", 0, steel3, 0.001, steelLegs, 1.5, 1e-9, 2e5, trilin0,
       trilinDerivative, 1e-6},
      {"trilinear concrete (2)", 2, concrete3lin, 0.001,
       std::vector<double>{-1.5, 0.5, -3, 1.5, -6, 0.2, -12, 2, -2}, 1e3, 1e-9, 0, trilin2,
       trilinDerivative, 1e-6},
      {"trilinear concrete, mirrored (9)", 9, concrete3lin, 0.001,
       std::vector<double>{1.5, -0.5, 3, -1.5, 6, -0.2, 12, -2, 2}, 1e3, 1e-9, 0, trilin9,
       trilinDerivative, 1e-6},
      {"concrete (1)", 1, conc1, 0.001, concreteLegs, 1e3, 1e-9, 0, concrete1, concrete1Derivative,
       1e-6},
      {"confined concrete (7)", 7, conc7, 0.001, concreteLegs, 1e3, 1e-9, 0, concrete1,
       concrete1Derivative, 1e-6},
      {"concrete with reloading curve (31)", 31, conc1, 0.001, concreteLegs, 1e3, 1e-9, 0,
       concrete31, concrete31Derivative, 1e-6},
      {"exponential concrete (3)", 3, conc3, 0.001, concreteLegs, 1e3, 1e-9, 0, concrete3,
       concrete3Derivative, 1e-6},
      {"Menegotto-Pinto (4)", 4, mp, 0.002, cyclic, 1e3, 1e-9, 2e5, menegotto, menegottoDerivative,
       1e-6},
      {"multi-linear steel (5)", 5, multi, 0.002, cyclic, 1e3, 1e-9, 2e5, movingRange,
       multilinearDerivative, 1e-6},
      {"table steel (6)", 6, table6, 0.002, cyclic, 1e3, 1e-9, 2e5, movingRange, table6Derivative,
       1e-6},
      {"shear-panel table (10)", 10, table10, 0.002, cyclic, 1e3, 1e-9, 2e5, movingRange,
       table10Derivative, 1e-6},
      // The skeleton step of type 8 splits the step with the hardening slope at its start:
      // coarse and fine walks part by that step error, a few hundredths of a unit of stress
      // here (on the transition curves they agree to rounding).
      {"plateau-hardening, short curves (8)", 8, plateau, 0.002, cyclic, 0.5, 0.1, 2e5, plateau8,
       plateau8Derivative, 1e-3},
      {"plateau-hardening, long curves (8)", 8, plateauLong, 0.002, cyclic, 0.5, 0.1, 2e5, plateau8,
       plateau8Derivative, 1e-3},
      // Ramberg-Osgood inverts its skeleton by Newton's method, stopping after a step below
      // 1e-4 (so some 1e-8 from the root).
      {"Ramberg-Osgood (15)", 15, ro, 0.001, std::vector<double>{1, -2, 3, -3, 5, -1, 0}, 1e3, 1e-6,
       1e5, noBounds, always, 1e-3},
      {"trilinear, moving range (19)", 19, tri, 0.001,
       std::vector<double>{5, -3, 30, -40, 40, -2, 0}, 1e3, 1e-9, 2e5, trikin19, always, 1e-6},
      {"nonlinear elastic (20)", 20, nl20, 0.001, steelLegs, 1e3, 1e-9, 0, elastic20, always, 1e-6},
      {"nonlinear elastic, two sides (21)", 21, nl21, 0.001, steelLegs, 1e3, 1e-9, 0, elastic21,
       always, 1e-6},
      {"bilinear (30)", 30, bil, 0.001, std::vector<double>{3, -3, 8, -10, 2, 0}, 1e3, 1e-9, 2e5,
       bilinear30, always, 1e-6},
  };
}

// Walks the legs of a law in steps of at most maxStep / refine, checking every step; returns
// the stress at the end of every coarse step.
std::vector<double> walk(const Law &law, int refine, bool checkTangent) {
  std::vector<double> out;
  Point p;
  double at = 0.0; // strain reached, in units of scale
  for (const double target : law.legs) {
    const int coarse =
        std::max(1, static_cast<int>(std::ceil(std::abs(target - at) / law.maxStep - 1e-12)));
    const double d = (target - at) * law.scale / (coarse * refine);
    for (int k = 0; k < coarse * refine; ++k) {
      const Trial t = step(law, p, d);
      EXPECT_EQ(t.ierr, 0);
      const double eps = p.eps + d;
      SCOPED_TRACE(::testing::Message() << "strain " << eps << " state " << p.stat << " -> "
                                        << t.cstat << " stress " << p.sig << " -> " << t.sig);
      EXPECT_TRUE(std::isfinite(t.sig));
      const Bounds b = law.range(law.row, t, eps);
      const double slack = 1e-9 * std::max(1.0, std::abs(t.sig));
      EXPECT_GE(t.sig, b.lo - slack);
      EXPECT_LE(t.sig, b.hi + slack);
      if (law.modulus > 0.0) {
        EXPECT_LE(std::abs(t.sig - p.sig), law.modulus * std::abs(d) + slack);
      }

      const double et = tangentOf(law, p, t);
      if (checkTangent && law.derivative(law.row, p, t, et)) {
        const double h = 1e-6 * std::abs(d);
        const Trial up = step(law, p, d + h), down = step(law, p, d - h);
        if (up.cstat == t.cstat && down.cstat == t.cstat) {
          const double fd = (up.sig - down.sig) / (2 * h);
          EXPECT_NEAR(et, fd, law.fdTol * std::max(std::abs(fd), 1e-3 * law.modulus + 1.0));
        }
      }
      commit(p, t);
      if ((k + 1) % refine == 0) out.push_back(p.sig);
    }
    at = target;
    if (refine > 1) {
      // A step of zero changes nothing: the stress stays, and the walk goes on as if it had
      // not been taken (a state that forgot its direction would part from the coarse walk).
      const Trial z = step(law, p, 0.0);
      EXPECT_EQ(z.sig, p.sig) << "zero step at the end of the leg to " << target;
      commit(p, z);
    }
  }
  return out;
}

TEST(LawProperties, CoarseAndFineWalksAgreeStayInRangeAndTheTangentIsTheSlope) {
  for (const Law &law : laws()) {
    SCOPED_TRACE(law.name);
    const std::vector<double> coarse = walk(law, 1, false);
    const std::vector<double> fine = walk(law, 40, true);
    ASSERT_EQ(coarse.size(), fine.size());
    double worst = 0.0;
    for (size_t k = 0; k < coarse.size(); ++k) {
      EXPECT_NEAR(coarse[k], fine[k], law.tol) << "coarse step " << k + 1;
      worst = std::max(worst, std::abs(coarse[k] - fine[k]));
    }
    RecordProperty(std::string(law.name) + " coarse-fine",
                   (::testing::Message() << worst).GetString());
  }
}

} // namespace
} // namespace tamos
