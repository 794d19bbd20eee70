// Rubber-bearing law: a hysteresis rule in the shear stress and strain of the rubber whose loop
// follows from the largest strain reached, and its skeleton polynomials.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "material/bearcore.hpp"
#include "material/material.hpp"

namespace tamos {

namespace bearing {

// Rows for kinds 1 to 6 are indexed by kind minus one, and the high-damping rows by kHighDamping10
// or kHighDamping12. Each coefficient goes through sp, so it carries single-precision rounding.
const Row kRows[8] = {
    // kinds 1 to 6, grade 12
    {{sp(1.65f), sp(0.428f), sp(0.111f)},
     {sp(1.54f), sp(0.565f), sp(0.0754f)},
     {sp(0.8f), sp(0.349f), sp(0.05f)},
     sp(0.888f),
     sp(0.65f),
     {sp(12.746f), sp(1.146f), sp(0.318f)}},
    {{sp(1.81f), sp(0.723f), sp(0.228f)},
     {sp(1.34f), sp(0.675f), sp(0.125f)},
     {sp(0.727f), sp(0.399f), sp(0.0736f)},
     sp(0.875f),
     sp(0.5f),
     {sp(11.8f), sp(1.22f), sp(0.94f)}},
    {{sp(1.47f), sp(0.533f), sp(0.207f)},
     {sp(1.15f), sp(0.485f), sp(0.0819f)},
     {sp(0.289f), sp(0.167f), sp(0.0334f)},
     sp(0.875f),
     sp(0.6f),
     {sp(3.99f), sp(1.44f), sp(0.8f)}},
    {{sp(1.8f), sp(0.624f), sp(0.155f)},
     {sp(1.438f), sp(0.635f), sp(0.098f)},
     {sp(0.777f), sp(0.348f), sp(0.053f)},
     sp(0.85f),
     sp(0.5f),
     {sp(10.5f), sp(1.19f), sp(0.86f)}},
    {{sp(1.64f), sp(0.37f), sp(0.085f)},
     {sp(1.59f), sp(0.579f), sp(0.077f)},
     {sp(0.8f), sp(0.349f), sp(0.05f)},
     sp(0.888f),
     sp(0.69f),
     {sp(12.746f), sp(1.146f), sp(0.318f)}},
    {{sp(1.99f), sp(0.784f), sp(0.197f)},
     {sp(1.34f), sp(0.675f), sp(0.125f)},
     {sp(0.727f), sp(0.399f), sp(0.0736f)},
     sp(0.85f),
     sp(0.5f),
     {sp(11.8f), sp(1.22f), sp(0.94f)}},
    // kind 7, grades 10 and 12
    {{sp(2.18f), sp(1.03f), sp(0.263f)},
     {sp(1.58f), sp(0.841f), sp(0.154f)},
     {sp(0.806f), sp(0.422f), sp(0.0728f)},
     sp(0.875f),
     sp(0.5f),
     {sp(13.1f), sp(1.54f), sp(1.21f)}},
    {{sp(1.81f), sp(0.67f), sp(0.198f)},
     {sp(1.38f), sp(0.633f), sp(0.108f)},
     {sp(0.784f), sp(0.376f), sp(0.0635f)},
     sp(0.85f),
     sp(0.5f),
     {sp(10.5f), sp(1.19f), sp(0.86f)}},
};

// Prefixes one space and stops through stopRun on the screen only. Because halt is declared
// [[noreturn]], the default branches of stressOf and stiffnessFactor may end without a return.
void halt(std::string_view text) {
  std::string line = " ";
  line += text;
  stopRun(StopTo::screen, {line});
}

namespace {

// Computes a g - b g^2 + c g^3 from the coefficients in order; for (2, 1, 0.5) at g = 2 that is 4
// - 4 + 4 = 4.
double cubic(const double (&c)[3], double g) {
  return c[0] * g - c[1] * g * g + c[2] * g * g * g;
}

} // namespace

// Fields are filled in dependency order: g2 from t3, t2 and gama3, then t1 from g2, then g3 and g1
// from the peak point (g, tmax). The reset leaves every field not set here at zero, so the
// small-strain branch returns zero stresses and corner strains.
void evaluate(const Row &row, double g, BearSkeleton &sk) {
  sk = BearSkeleton{};
  if (std::fabs(g) < kTol) {
    sk.g1 = row.g0[0];
    sk.g2 = row.g0[1];
    sk.g3 = row.g0[2];
  } else {
    sk.tmax = cubic(row.tmax, g);
    sk.t3 = cubic(row.t3, g);
    sk.t2 = cubic(row.t2, g);
    sk.gama1 = row.r1 * g;
    sk.gama3 = row.r3 * g;
    sk.g2 = (sk.t3 - sk.t2) / sk.gama3;
    sk.t1 = sk.gama1 * sk.g2 - sk.t2;
    sk.g3 = (sk.tmax - sk.t3) / (g - sk.gama3);
    sk.g1 = (sk.tmax - sk.t1) / (g - sk.gama1);
  }
  // The check follows both branches, so equal initial moduli in a row also stop the run.
  if (std::fabs(sk.g1 - sk.g2) < kTol) halt("ERROR: K1=K2 OF BEARING");
}

// Corner strains gama1 and gama3 are not scaled; grade 8 gives r = 2/3.
void scaleGrade(std::int32_t kg, BearSkeleton &sk) {
  if (kg == 10 || kg == 8) {
    const double r = kg / 12.0;
    for (double *v : {&sk.g1, &sk.g2, &sk.g3, &sk.tmax, &sk.t1, &sk.t2, &sk.t3}) *v *= r;
  } else if (kg != 12) {
    halt("ERROR: KG SHOULD BE ONE OF 8, 10, 12");
  }
}

// Each unit code scales force per area by its own factor, and stiffnessFactor returns the
// reciprocal of that factor. For code 4 the stress takes /1000 and x kGravity, while the stiffness
// takes 1000 / kGravity.
double stressOf(double f, double a, std::int32_t unit) {
  switch (unit) {
  case 1:
    return f / a;
  case 2:
    return f / 1000 / a;
  case 3:
    return f / 1000000 / a;
  case 4:
    return f / a / 1000 * kGravity;
  default:
    halt("ERROR:  UNKNOWN UNIT COMPOSITION");
  }
}

double stiffnessFactor(std::int32_t unit) {
  switch (unit) {
  case 1:
    return 1.0;
  case 2:
    return 1000.0;
  case 3:
    return 1000000.0;
  case 4:
    return 1000 / kGravity;
  default:
    halt("ERROR:  UNKNOWN UNIT COMPOSITION");
  }
}

namespace {

// The state rules of a step that reaches no new peak: the step's modulus on the skeleton sk,
// with the new state code s and branch points x1, x2.
double stateRule(const BearSkeleton &sk, double t, double du, double u0, double u, std::int32_t &s,
                 double &x1, double &x2) {
  // Modulus of a step that runs from u0 to p on a branch of modulus ga, then on to u on one of
  // modulus gb.
  auto twoBranch = [&](double p, double ga, double gb) {
    // A weighted mean of the two moduli over the step: u0 = 0, p = 1, u = 3, du = 3, ga = 10, gb =
    // 4 gives (10 + 8) / 3 = 6.
    return ((p - u0) * ga + (u - p) * gb) / du;
  };
  // The thickness t turns the corner strain gama3 into the displacement scale of u, u0, x1 and x2.
  const double g3 = sk.gama3 * t;
  double gs = 0.0;
  // g1 differs from g2 here because evaluate stops the run otherwise.
  const double elastic = 2 * sk.t2 / (sk.g1 - sk.g2) * t; // the elastic range of a reversal
  switch (s) {
  case 0:
  case 1: // inner branch between x1 and x2
    // Passing x2 while loading leaves the inner branch. When x2 has not reached g3 the step goes
    // onto branch 2, ending at g3; otherwise it goes straight onto branch 3, which starts at g3.
    if (du > 0 && u > x2) {
      if (x2 <= g3) {
        s = 2;
        gs = twoBranch(x2, sk.g1, sk.g2);
        x1 = x2;
        x2 = g3;
      } else {
        s = 3;
        gs = twoBranch(x2, sk.g1, sk.g3);
        x1 = g3;
        x2 = 0.0;
      }
    } else if (du < 0 && u < x1) {
      if (x1 >= -g3) {
        s = -2;
        gs = twoBranch(x1, sk.g1, sk.g2);
        x2 = x1;
        x1 = -g3;
      } else {
        s = -3;
        gs = twoBranch(x1, sk.g1, sk.g3);
        x2 = -g3;
        x1 = 0.0;
      }
    } else {
      s = 1;
      gs = sk.g1;
    }
    break;
  case 2: // second branch, loading positive
    if (du > 0 && u > x2) {
      s = 3;
      gs = twoBranch(x2, sk.g2, sk.g3);
      x1 = x2;
      x2 = 0.0;
    } else if (du < 0) {
      double ur = u0 - elastic;
      if (ur / t < -sk.gama3) ur -= (-ur - g3) * (sk.g3 - sk.g2) / (sk.g1 - sk.g3);
      // A step that stays short of ur remains on the inner branch at g1, between ur and u0; one
      // that passes ur continues on branch -2.
      if (ur <= u) {
        s = 1;
        x1 = ur;
        x2 = u0;
        gs = sk.g1;
      } else {
        s = -2;
        gs = twoBranch(ur, sk.g1, sk.g2);
        x2 = ur;
        x1 = -g3;
      }
    } else {
      gs = sk.g2;
    }
    break;
  case 3: // third branch, loading positive; x1 is where it began
    if (du < 0) {
      // The elastic range of this reversal grows with the distance u0 - x1 travelled on branch 3,
      // beyond the 2 t2 of a reversal from branch 2.
      const double ur = u0 - (2 * sk.t2 + (u0 - x1) * (sk.g3 - sk.g2) / t) / (sk.g1 - sk.g2) * t;
      if (ur <= u) {
        s = 1;
        x1 = ur;
        x2 = u0;
        gs = sk.g1;
      } else {
        s = -2;
        gs = twoBranch(ur, sk.g1, sk.g2);
        x2 = ur;
        x1 = -g3;
      }
    } else {
      gs = sk.g3;
    }
    break;
  case -2: // second branch, loading negative
    if (du < 0 && u < x1) {
      s = -3;
      gs = twoBranch(x1, sk.g2, sk.g3);
      x2 = x1;
      x1 = 0.0;
    } else if (du > 0) {
      double ur = u0 + elastic;
      if (ur / t > sk.gama3) ur += (ur - g3) * (sk.g3 - sk.g2) / (sk.g1 - sk.g3);
      if (u <= ur) {
        s = 1;
        x1 = u0;
        x2 = ur;
        gs = sk.g1;
      } else {
        s = 2;
        gs = twoBranch(ur, sk.g1, sk.g2);
        x1 = ur;
        x2 = g3;
      }
    } else {
      gs = sk.g2;
    }
    break;
  case -3: // third branch, loading negative; x2 is where it began
    if (du > 0) {
      const double ur = u0 + (2 * sk.t2 + (x2 - u0) * (sk.g3 - sk.g2) / t) / (sk.g1 - sk.g2) * t;
      if (u <= ur) {
        s = 1;
        x1 = u0;
        x2 = ur;
        gs = sk.g1;
      } else {
        s = 2;
        gs = twoBranch(ur, sk.g1, sk.g2);
        x1 = ur;
        x2 = g3;
      }
    } else {
      gs = sk.g3;
    }
    break;
  // A state code outside -3 to 3 gives a zero modulus and leaves s, x1 and x2 unchanged.
  default:
    gs = 0.0;
    break;
  }
  return gs;
}

} // namespace

void step(SkeletonOf skeleton, LineSink &echo, std::int32_t kb, std::int32_t kg, std::int32_t unit,
          double t, double a, double du, double &k, std::int32_t &s, double &u0, double &f,
          double &umax, double &x1, double &x2) {
  // The stress before the step, taken from the force committed so far, feeds the modulus of a new
  // peak.
  const double tau0 = stressOf(f, a, unit);
  const double u = u0 + du;

  BearSkeleton sk;
  // The first call resets umax, echoes the bearing and sets inner branch bounds symmetric about
  // zero. Later calls take the skeleton at the largest strain reached, umax / t.
  if (s == 0) {
    umax = 0.0;
    // Static formats are parsed once and shared by all calls.
    static const Format bearingEcho("(/,'KIND OF BEARING =',i10,/,'G OF BEARING (kgf/cm^2)=',i10,/,"
                                    "'KIND OF UNIT =',i10,/,'THICKNESS OF BEARING =',e15.5,/,"
                                    "'AREA OF BEARING =',e15.5)");
    fput(echo, bearingEcho, kb, kg, unit, t, a);
    skeleton(kb, kg, 0.0, sk);
    static const Format init("(/,'-- INITIAL STATE --- : G0=',f10.4)");
    static const Format head("(7x,'Geq',8x,'G1',8x,'G2',8x,'G3',6x,'TMAX',8x,'T1',8x,'T2',8x,"
                             "'T3',5x,'GAMA1',5x,'GAMA2',5x,'GAMA3')");
    static const Format line("(7x,'INI',10f10.3)");
    fput(echo, init, 0.0);
    fput(echo, head);
    fput(echo, line, sk.g1, sk.g2, sk.g3, sk.tmax, sk.t1, sk.t2, sk.t3, sk.gama1, 0.0, sk.gama3);
    x2 = sk.t2 / (sk.g1 - sk.g2) * t;
    x1 = -x2;
    u0 = 0.0;
  } else {
    skeleton(kb, kg, umax / t, sk);
  }

  double gs = 0.0;
  // A new peak needs |u| to exceed umax by more than kTol in strain: t = 2, umax = 0.1, u = 0.13
  // gives 0.015 and counts. For tau0 of the step's sign, the modulus then raises the stress
  // magnitude from |tau0| to tmax over the step.
  if ((std::fabs(u) - umax) / t > kTol) { // a new peak: the step ends on the skeleton
    umax = std::fabs(u);
    skeleton(kb, kg, std::fabs(u) / t, sk);
    gs = (sk.tmax - std::fabs(tau0)) / std::fabs(du / t);
    if (du > 0) {
      // After a peak the bearing is on branch 3, with its start point at g3 on the step's side and
      // the other bound 0, as the third-branch rules expect.
      s = 3;
      x1 = sk.gama3 * t;
      x2 = 0.0;
    } else {
      s = -3;
      x1 = 0.0;
      x2 = -sk.gama3 * t;
    }
  } else {
    gs = stateRule(sk, t, du, u0, u, s, x1, x2);
  }

  u0 = u;
  // One stiffness covers the whole step, so f is updated explicitly from it.
  k = gs * a / t * stiffnessFactor(unit);
  f += k * du;
}

} // namespace bearing

// Here kind 7 is the high-damping kind. Each call writes the strains and skeleton to the listing,
// and step calls it at least once per step.
void bearprm(std::int32_t kb, std::int32_t kg, double g, BearSkeleton &sk) {
  using namespace bearing;
  if (kb < 1 || kb > 7) halt("ERROR:  UNKNOWN BEARING TYPE IS FOUND");
  if (kb == 7 && kg != 10 && kg != 12) halt("ERROR: KG SHOULD BE 10 or 12 FOR SHDR BEARINGS");
  evaluate(kRows[kb < 7 ? kb - 1 : (kg == 10 ? kHighDamping10 : kHighDamping12)], g, sk);
  if (kb <= 6) scaleGrade(kg, sk);

  static const Format strains("(/,' G0=',f10.3,' G1=',f10.3,' G3=',f10.3)");
  static const Format head("(7x,'G1',8x,'G2',8x,'G3',6x,'TMAX',8x,'T1',8x,'T2',8x,'T3')");
  static const Format values("(7f10.3)");
  fput(listing(), strains, g, sk.gama1, sk.gama3);
  fput(listing(), head);
  fput(listing(), values, sk.g1, sk.g2, sk.g3, sk.tmax, sk.t1, sk.t2, sk.t3);
}

void bearlaw(std::int32_t kb, std::int32_t kg, std::int32_t unit, double t, double a, double du,
             double &k, std::int32_t &s, double &u0, double &f, double &umax, double &x1,
             double &x2) {
  // Only kb above 7 is caught here; a kind below 1 stops inside bearprm.
  if (kb > 7) bearing::halt("KB SHOULD BE 1 TO 7. PLEASE CHECK AGAIN.");
  bearing::step(bearprm, listing(), kb, kg, unit, t, a, du, k, s, u0, f, umax, x1, x2);
}

void bearstf(double &k, double g, double a, double t, std::int32_t unit) {
  // Gives the stiffness from a modulus g, using the same unit factor as step.
  k = g * a / t * bearing::stiffnessFactor(unit);
}

void bearstf0(double &k, double g, double a, double t, std::int32_t unit) {
  bearstf(k, g, a, t, unit);
}

} // namespace tamos
