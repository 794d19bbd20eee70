// What the rubber-bearing law and its debugging variant share: the skeleton rows of the bearing
// kinds, the evaluation of one row, the unit conversions, the stop line and the hysteresis step.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos::bearing {

// The constants of the law are single-precision values.
constexpr double sp(float v) {
  return static_cast<double>(v);
}
constexpr double kTol = sp(1e-5f);
constexpr double kGravity = sp(9.8f);

// Skeleton row of one bearing kind and grade: the cubic coefficients (a, b, c) of TMAX, T3 and
// T2, the corner ratios r1 and r3, and the initial moduli.
struct Row {
  double tmax[3], t3[3], t2[3], r1, r3, g0[3];
};

// Rows 0 to 5: kinds 1 to 6 at grade 12; rows 6 and 7: the high-damping kind at grades 10 and 12.
inline constexpr int kHighDamping10 = 6, kHighDamping12 = 7;
extern const Row kRows[8];

// Free-format stop line on the screen.
[[noreturn]] void halt(std::string_view text);

// The row's skeleton at the strain g (its initial moduli for |g| below the tolerance); stops the
// run when the first and second moduli come out equal.
void evaluate(const Row &row, double g, BearSkeleton &sk);

// Grades 8 and 10 of kinds with a grade-12 row: every stress and modulus times kg / 12; stops the
// run for another grade.
void scaleGrade(std::int32_t kg, BearSkeleton &sk);

// Force per area as a stress in kgf/cm^2, and the factor that turns a modulus x area / thickness
// back into a stiffness in the deck's units (both stop the run for an unknown unit code).
double stressOf(double f, double a, std::int32_t unit);
double stiffnessFactor(std::int32_t unit);

// The skeleton routine a step uses.
using SkeletonOf = void (*)(std::int32_t kb, std::int32_t kg, double g, BearSkeleton &sk);

// One step of a bearing from the committed stress conversion on (the kind has been checked): the
// skeleton comes from `skeleton`, and the bearing echo and initial state of a first call (s = 0)
// go to `echo`. Arguments and state as bearlaw.
void step(SkeletonOf skeleton, LineSink &echo, std::int32_t kb, std::int32_t kg, std::int32_t unit,
          double t, double a, double du, double &k, std::int32_t &s, double &u0, double &f,
          double &umax, double &x1, double &x2);

} // namespace tamos::bearing
