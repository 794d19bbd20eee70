// Uniaxial material laws: the stress update and tangent of one material point, selected by the
// material type code.
//
// A material row holds lmreal (23) doubles; field k is row(k). Field 1 is the elastic modulus E.
// A material point (MatState) carries its stress, its total strain, a state code and four
// history words. Positive stress and strain are tension; laws that tell the two sides apart by
// the sign of the state code use negative codes for the tension side.
//
// A law is a pure function of (material row, committed state, strain increment) -> trial state:
// the trial state starts as a copy of the committed one, so that the words a law does not write
// (the history words it does not use, everything for a code without a law) keep their committed
// values. Tangents read the trial state the stress update of the same pass returned (and some
// the committed one). The material row comes as Span<const double>, field k at row(k).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/records.hpp"
#include "common/span.hpp"
#include "common/units.hpp"

namespace tamos {

// State of one material point and component.
struct MatState {
  double sig = 0.0;      // stress
  double eps = 0.0;      // total strain: the laws read the committed value, the caller keeps it
  std::int32_t code = 0; // state code
  double hist[4] = {};   // history words 1 to 4, h(k)

  double &h(int k) { return Span<double>(hist)(k); }
  double h(int k) const { return Span<const double>(hist)(k); }
};

// ---- dispatch: one table of laws by material type

// Stress update of one material point and component by material type:
//   below 0  linear: sig = E deps + old.sig, history 0, code 0;
//   0, 2 trilin; 9 trilinr; 1, 7 concr1; 3 concr3; 31 concr31; 4 mpstl; 5 mlstl; 6 tabstl;
//   8 law8; 19 trikin; 20 nlel20; 21 nlel21; 30 bilin30;
//   any other code (10-18, 22-29, above 31): the committed state unchanged.
// ierr is never cleared; only the trilinear laws (0, 2, 9) set it (-9).
MatState matstr(Span<const double> row, std::int32_t mtype, const MatState &old, double deps,
                std::int32_t &ierr);

// Tangent of the trial state that matstr just returned (old: the committed state). Types 0-9,
// 19, 20, 21, 30, 31 have their law's tangent; 51 and 52 leave et as it was; every other code,
// negative ones included, gives field 1.
void mattan(double &et, Span<const double> row, std::int32_t mtype, const MatState &trial,
            const MatState &old);

// ---- trilinear laws (types 0, 2 and 9)

// Trilinear skeleton with isotropic hardening (history word 1: accumulated plastic strain) and,
// when field 9 (et1) is positive, a cracking and linear softening tension side with secant
// unloading (word 2: tension softening strain). States 0 elastic, 1 and 2 second and third
// branch, -1 tension secant branch, -2 tension softening. An increment that reverses the stress
// and would carry it past the yield stress of the other side writes a message, sets ierr = -9
// and returns the committed stress and history with code 0.
MatState trilin(Span<const double> row, const MatState &old, double deps, std::int32_t &ierr);
// The trilinear laws take the slope of the second branch of the card as at most this share of E,
// that of the third as at most the next (single-precision constants).
inline constexpr double kTrilinearCap2 = static_cast<double>(0.98f);
inline constexpr double kTrilinearCap3 = static_cast<double>(0.95f);
// The mirror image of trilin (type 9): its cracking side is the compression side.
MatState trilinr(Span<const double> row, const MatState &old, double deps, std::int32_t &ierr);
void trilint(double &et, Span<const double> row, const MatState &t);

// ---- concrete laws (types 1, 7 and 31)

// Rising curve to the peak (field 10 epscc, 11 sigcc) and a straight descending branch (13 Edes)
// in compression with elastic unloading of slope Ec (field 12); cracking and linear softening in
// tension. History 1: largest compressive strain (magnitude); 2: tension softening strain.
MatState concr1(Span<const double> row, const MatState &old, double deps);
void concr1t(double &et, Span<const double> row, const MatState &t);
// Hysteretic concrete (type 31) stepped through a state machine driven by the committed code:
// linear unloading, parabolic reloading, residual tension plateau. History 1: largest
// compressive strain; 3: the current strain as the law tracks it.
MatState concr31(Span<const double> row, const MatState &old, double deps);
void concr31t(double &et, Span<const double> row, const MatState &t);

// ---- exponential concrete (type 3)

// Envelope and unloading stiffness from exponential damage terms of the largest compressive
// strain (history 1); tension as concr1 (history 2).
MatState concr3(Span<const double> row, const MatState &old, double deps);
void concr3t(double &et, Span<const double> row, const MatState &t, const MatState &old);
// Older three-component variant on a row of its own layout; returns the increments dh1, dh2 of
// the two history values. No path reaches it.
void concr3b(Span<double> sigNew, double &dh1, double &dh2, std::int32_t &cstat, double h1,
             double h2, Span<const double> deps, Span<const double> sigOld, Span<const double> row);

// ---- Menegotto-Pinto and multi-linear steel (types 4 and 5)

MatState mpstl(Span<const double> row, const MatState &old, double deps);
void mpstlt(double &et, Span<const double> row, const MatState &t);
MatState mlstl(Span<const double> row, const MatState &old, double deps);
void mlstlt(double &et, Span<const double> row, const MatState &t);

// ---- table laws (types 6 and 10)

// 5-point table law (type 6, through matstr) and the same law on a 3-point table (type 10,
// called by the element routines for one shear component).
MatState tabstl(Span<const double> row, const MatState &old, double deps);
MatState shrtab(Span<const double> row, const MatState &old, double deps);
void tabstlt(double &et, Span<const double> row, const MatState &t);
void shrtabt(double &et, Span<const double> row, const MatState &t);
// Advances the accumulated strain x by dx along the n points (strain, stress) of table; ds is the
// stress change between the old and the new x, seg the segment reached.
void tabwalk(double &ds, std::int32_t &seg, double &x, double dx, Span<const double> table,
             std::int32_t n);

// ---- trilinear law with a moving elastic range (type 19)

MatState trikin(Span<const double> row, const MatState &old, double deps);
void trikint(double &et, Span<const double> row, const MatState &t);

// ---- Ramberg-Osgood (type 15; shear components only)

// The trial shear stress and state with the tangent shear modulus gt and an equivalent damping
// ratio h.
MatState ramosg(Span<const double> row, const MatState &old, double deps, double &gt, double &h);
// Solves x = y (1 + alpha |y|^beta) for y; xChk and dxdy are the skeleton value and slope at
// the last iterate before the final step.
void roinv(double &y, double &xChk, double &dxdy, double x, double alpha, double beta);

// ---- cyclic plateau-hardening law (type 8)

MatState law8(Span<const double> row, const MatState &old, double deps);
void tan8(double &et, Span<const double> row, const MatState &t);
// Variant of tan8 that no path reaches.
void tan8b(double &et, Span<const double> row, const MatState &t, std::int32_t flag);
// Formula routines of the type-8 curves.
double fn8log(double x, double a, double b, double c);
double fn8hyp(double x, double a, double b, double c);
double fn8pow(double x, double a, double c);
double fn8sqr(double x, double b, double c);
double fn8exp(double x, double a, double b, double d);
double fn8plx(double x, double a, double c, double e, double b);
double fn8plg(double x, double a, double b, double e, double c);

// ---- nonlinear-elastic and bilinear laws (types 20, 21 and 30)

// The total strain old.eps drives the nonlinear-elastic laws; they keep no history.
MatState nlel20(Span<const double> row, const MatState &old, double deps);
MatState nlel21(Span<const double> row, const MatState &old, double deps);
MatState bilin30(Span<const double> row, const MatState &old, double deps);

// ---- link laws: the state of a one-dof link and the laws with play

// State of a one-dof link law in the element's spring row: the state code s (insta word 1), the
// accumulated deformation u (nsst2), the force f (nsst3) and the law's own deformations x1, x2
// (nshis words 1 and 2: the pcca law's yield deformation; the pivo law's positive and negative
// yield deformations). A law updates it in place from the committed values; the stiffness
// routines run the law on a copy, the force routines commit it.
struct LinkState {
  std::int32_t s = 0;
  double u = 0.0, f = 0.0;
  double x1 = 0.0, x2 = 0.0;
};

// Parameters of the links with play (pcca, pivo): property reals 1 to 4.
struct PlayLink {
  double p = 0.0;  // initial play (a deformation)
  double k1 = 0.0; // first stiffness
  double k2 = 0.0; // second stiffness, after yielding
  double fy = 0.0; // yield force
};
PlayLink playLink(Span<const double> rp);

// One step of the pcca link (one-sided: force only in tension once the play p is closed) for the
// deformation increment du; k the tangent. The first call (s = 0) sets x1 = Fy / k1 + p and
// u = 0 and writes the parameter lines; every call writes the line with the contact deformation
// and the yield deformation x1 to `out`.
void pccalaw(const PlayLink &c, double du, double &k, LinkState &st, LineSink &out);
// The two-sided counterpart (states 1, 2, 3 and -2, -3 for the negative side) with the positive
// and negative yield deformations x1 and x2. Writes nothing.
void pivolaw(const PlayLink &c, double du, double &k, LinkState &st);
// Curve value at arg: mode 1 interpolates the table (x(i), y(i)), i = 1..n, linearly (the first
// segment extended below x(1)) and gives 0 beyond x(n); mode 0 the equally spaced table y(i) at
// i x(1); any other mode y(1) sin(x(2) 2 pi / 360 + x(1) 2 pi arg).
double nsprlaw(std::int32_t mode, std::int32_t n, Span<const double> x, Span<const double> y,
               double arg);

// ---- take link laws

// Parameters of a take link: the law selector and the constants of its law, from the property
// reals.
struct TakeLink {
  std::int32_t law = 1;      // the integer part of the selector: 2 takelw3, 3 takelw2, else takelw1
  double fy = 0.0, dy = 0.0; // takelw1 and takelw3: yield force and deformation
  double a = 0.0;            // takelw3: exponent of the unloading stiffness
  // takelw2: the positive breakpoints (d1, p1), (d2, p2) and the negative ones (e1, n1),
  // (e2, n2). Each field reads the PropReal::Take word of its name.
  double p1 = 0.0, d1 = 0.0, p2 = 0.0, d2 = 0.0;
  double n1 = 0.0, e1 = 0.0, n2 = 0.0, e2 = 0.0;
};
TakeLink takeLink(Span<const double> rp);

// One step of a take law for the deformation increment du: the state s, u and f updated in place
// from the committed values, k the tangent.
//   takelw1  symmetric bilinear law (states 1 to 5);
//   takelw2  piecewise linear with the breakpoints (d1, p1), (d2, p2) and (e1, n1), (e2, n2);
//            a falling branch (k < 0) writes its loop number and k on the screen and waits for
//            a line on the console;
//   takelw3  degrading hysteresis (states 1 to 11) with the unloading exponent a; it keeps a
//            history record per spring row `row` (1..kTakeRows) in `hist` that every call
//            rewrites.
void takelw1(const TakeLink &c, double du, double &k, LinkState &st);
void takelw2(const TakeLink &c, double du, double &k, LinkState &st);
// The step of takelw2 without the pause: k is the slope of the branch the step ends on. The
// stiffness of the take link uses it, since a stiffness pass never waits for the operator.
void takelw2Step(const TakeLink &c, double du, double &k, LinkState &st);
// Rows of the takelw3 history table. A row outside it is worked on a spare record that restarts
// from the committed values at every call; the element routines never pass one.
inline constexpr std::int32_t kTakeRows = 200000;

// History record of one spring row of takelw3: reals first, then the two branch words, so that
// a record has no padding and is written to the check point as it is.
struct TakeRecord {
  double maxU, minU, maxF, minF; // extremes of the committed deformation and force
  double kuP, kuN;               // unloading stiffness from the positive and the negative branch
  double k4, k7, k9, k11;        // stiffness of the reloading branches of those states
  double kuJ, kuI;               // inner unloading stiffness of states 8 and 10
  double fa, ua, ka;             // where the inner unloading of state 8 began
  double fb, ub, kb;             // the same for state 10
  std::int32_t ra, rb;           // the branch each inner unloading left
};
inline constexpr int kTakeRecordReals = 18;
static_assert(sizeof(TakeRecord) == 8 * kTakeRecordReals + 2 * 4, "no padding in a take record");

// The takelw3 history of a run, one record per spring row (1..kTakeRows), all zero at start.
// It is model state like the spring rows of the work areas: the run context owns it, the
// check point saves it and a restart restores it.
class TakeHistory {
public:
  TakeHistory();
  TakeRecord &row(std::int32_t r) { return rows_[static_cast<std::size_t>(r - 1)]; }
  // The first n rows, n at most kTakeRows.
  Span<TakeRecord> rows(std::int64_t n) { return Span<TakeRecord>(rows_.get(), n); }
  // The record worked on for a row outside the table.
  TakeRecord &spare() { return spare_; }
  // Every record back to zero (a fresh model).
  void clear();

private:
  struct Free {
    void operator()(TakeRecord *p) const { std::free(p); }
  };
  std::unique_ptr<TakeRecord[], Free> rows_;
  TakeRecord spare_{};
};

void takelw3(const TakeLink &c, double du, double &k, LinkState &st, TakeHistory &hist,
             std::int32_t row);

// ---- sliding supports (element types 30, 31 and 32)
//
// A sliding support acts in one local direction n (1..6, iptab word 1) of a two-node link. Its
// state lies in the element's spring row: the committed force F0 (nsst3), the accumulated
// deformation u0 (nsst2, the sum of the committed increments), insta (3 words: the state code s,
// the positive-side flag A and the negative-side flag B; a flag is set when its lowest bit is 1)
// and nshis (5 words: word 1 is 1.0 and read by no law, words 2 to 4 belong to the law, word 5
// is the tangent K). The law constants are rptab words 1 to 8 of the property, named per law in
// PropReal::Usrmdlt, PropReal::Fsupport and PropReal::Msupport:
//
//   word  type 30 (usrmdlt)        type 31 (fsupport)        type 32 (msupport)
//   1     k1 positive stopper      k1 fixing, post-break     k0 stick stiffness
//   2     k2 negative, loading     -                         kS stopper and decay slope
//   3     k3 negative, unloading   k0 stick stiffness        -
//   4     -                        Fb break force            Fy friction force
//   5     -                        Fy friction force         Fu stopper break force
//   6     Fy positive limit        -                         Fr residual friction force
//   7     dA0 initial gap          -                         dP positive stopper position
//   8     dB negative stopper      -                         dM negative stopper position
//
// The laws consume the increment branch by branch: when the trial force of a branch crosses a
// threshold, the part of the increment that brings the force there is used up, the state
// changes and the rest goes on in the new state within the same call, unless the branch ends
// the call. They work on the caller's copies and return trial values only. A stored state that
// no transition can produce stops the run at once (screen message, exit status 2), some after a
// free-format diagnostic line.

// Tangent of a sliding support for the increment du from the committed state c of its spring
// row (SpringWord::Support; nothing is changed): k starts at the slope word and is the tangent
// the law of the type (iptab word 5) leaves; another type leaves k untouched. ip and rp are the
// property's integer and real records.
void hsupk(double &k, double du, Span<const std::int32_t> ip, Span<const double> rp,
           const SpringState &c);

// Force of a sliding support for the increment du: f (12 local end forces) := 0 except
// f(n) = -F and f(n+6) = +F, and the trial state t: the law's history words and state words,
// the force F and the position u0 + du. Another type leaves f and t untouched.
void hsupf(Span<double> f, std::int32_t n, double du, Span<const std::int32_t> ip,
           Span<const double> rp, const SpringState &c, SpringState &t);

// Initial state of a sliding support, on a spring row that the state reset has zeroed:
//   type 30: s = 0, A = B = -1, nshis = (1, dA0, 0, -, 0);
//   type 31: s = 2, A = B = -1, nshis = (1, -, -, 0, k1);
//   type 32: s = 0, A = B = -1, nshis = (1, 0, -, -, k0).
// Other types: nothing.
void hsupini(Span<double> nshis, Span<std::int32_t> insta, Span<const std::int32_t> ip,
             Span<const double> rp);

// Type 30: a gap between a yielding positive stopper (contact at the edge dA, which follows the
// permanent set) and a negative stopper at dB with loading stiffness k2 and unloading stiffness
// k3. States 0 gap open, 3 positive contact, 1 positive stopper yielding, -1 negative loading,
// -4 negative unloading and reloading, -5 negative side open between uR and dB. n serves the
// diagnostic lines only.
void usrmdlt(std::int32_t n, std::int32_t &s, double &k, double k1, double k2, double k3, double du,
             double u0, double &dA, double dB, double f0, double fy, double &f, double &fm,
             double &uR, std::int32_t &a, std::int32_t &b);

// Type 31: a fixing of stiffness k1 that breaks at +-Fb (state 2), then a friction slider with
// stick stiffness k0 and friction force Fy; on the broken side the force decays along -k1 from
// Fb to Fy (states 3, -3) with elastic unloading from the decay branch (5, -5); 0 stick, +1 and
// -1 sliding. fs is the force at the start of the last unloading from the decay branch.
void fsupport(std::int32_t n, std::int32_t &s, double &k, double k1, double k0, double fb,
              double fy, double du, double &f, double f0, double &fs, std::int32_t &a,
              std::int32_t &b);

// Type 32: a friction slider (stick k0, friction Fy) between two stoppers at dP and dM of
// stiffness kS that break above Fu; after a break the force decays with the slope kd from Fu
// to the residual friction Fr, and on that side the slider slides at Fr and meets no stopper.
// States 0 stick, +-1 sliding, +-3 stopper contact, +-4 decay, +-5 unloading from the decay
// branch; fm is the force at the last reversal on the decay branch. Whether a sliding slider
// meets a stopper is decided by its position at the end of the step, u0 + du.
void msupport(std::int32_t n, std::int32_t &s, double &k, double k0, double ks, double kd,
              double fy, double fu, double fr, double du, double u0, double &f, double f0,
              double &fm, double dP, double dM, std::int32_t &a, std::int32_t &b);

// ---- rubber bearing (element type 4)
//
// The law works in the shear stress (kgf/cm^2) and strain of the rubber: the force per bearing
// area a is turned into a stress by the unit code (1: F/a; 2: F/1000/a; 3: F/1000000/a;
// 4: F/a/1000 x 9.8), the deformation into a strain by the rubber thickness t, and the modulus
// of the step back into a stiffness G a / t by the inverse factor. The skeleton follows from the
// largest strain reached through cubic polynomials, one set per bearing kind kb (1 to 7) and
// rubber grade kg (12, 10 or 8 for kinds 1 to 6; 10 or 12 for kind 7).

// The skeleton at a shear strain: moduli of the inner, second and third branches, the stress
// on the skeleton and three stress levels, and the strains of the two corners.
struct BearSkeleton {
  double g1 = 0, g2 = 0, g3 = 0, tmax = 0, t1 = 0, t2 = 0, t3 = 0, gama1 = 0, gama3 = 0;
};

// One step du of a bearing: k (out) the stiffness of the step; s (0 before the first committed
// step, then -3, -2, 1, 2, 3), u0, f, umax, x1, x2 the state, updated in place (f the new
// force, u0 := u0 + du). Writes the skeleton lines to the listing on every call, and the
// bearing echo and its initial state on a call with s = 0. Stops the run (screen message, exit
// status 2) for kb above 7, an unknown unit code, and through bearprm.
void bearlaw(std::int32_t kb, std::int32_t kg, std::int32_t unit, double t, double a, double du,
             double &k, std::int32_t &s, double &u0, double &f, double &umax, double &x1,
             double &x2);

// The skeleton at the strain g (initial moduli below 1e-5), with its four listing lines. Stops
// the run for a kind outside 1 to 7, a grade the kind does not have, or equal first and second
// moduli.
void bearprm(std::int32_t kb, std::int32_t kg, double g, BearSkeleton &sk);

// k := g a / t converted to a stiffness by the unit code (stops the run for an unknown code).
// No path reaches them.
void bearstf(double &k, double g, double a, double t, std::int32_t unit);
void bearstf0(double &k, double g, double a, double t, std::int32_t unit);

// ---- variants of the rubber bearing that no path reaches

// The skeleton of bearprm without its listing lines, with kind 4 the high-damping bearing: grades
// 10 and 12 take the rows that bearprm gives kind 7, unscaled, and another grade stops the run
// with the high-damping grade message. Kinds 1 to 3, 5 and 6 are those of bearprm; a kind outside
// 1 to 6 (kind 7 too) stops the run as an unknown bearing type.
void bearprm0(std::int32_t kb, std::int32_t kg, double g, BearSkeleton &sk);
// The second entry into bearprm0: the same skeleton for the same kind, grade and strain.
void bearprm1(std::int32_t kb, std::int32_t kg, double g, BearSkeleton &sk);

// The text file that takes the bearing echoes of beardbg, "debug.msg" in the working directory
// unless another path is given: opened (created, or overwritten when it exists) by the first
// echo written to it and kept open for the later echoes of its owner's lifetime. A file that
// cannot be opened stops the run.
class BearDebugFile {
public:
  explicit BearDebugFile(std::string path = "debug.msg");
  LineSink &sink(); // the open file
  TextUnit unit;    // a unit that captures (tests) is used as it is

private:
  std::string path_;
};

// What beardbg did with a step.
enum class BearDebugStep {
  stepped,               // the bearing took the step
  noAction,              // a kind above 7: nothing was read or written
  gapSpringNotAvailable, // kind 7, a gap spring with two slopes: not available, nothing written
};

// A bearing step as bearlaw, but the bearing echo and the initial state of a first call go to the
// debug file instead of the listing, the skeleton comes from bearprm0 (no listing lines), a kind
// above 7 returns without action and kind 7 returns its not-available status. The other stops are
// those of bearlaw and bearprm0.
[[nodiscard]] BearDebugStep beardbg(BearDebugFile &dbg, std::int32_t kb, std::int32_t kg,
                                    std::int32_t unit, double t, double a, double du, double &k,
                                    std::int32_t &s, double &u0, double &f, double &umax,
                                    double &x1, double &x2);

} // namespace tamos
