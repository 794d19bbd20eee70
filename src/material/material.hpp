// Uniaxial material laws: the stress update and tangent of one material point, selected by the
// material type code.
//
// A material row holds lmreal (23) doubles; field k is row(k). Field 1 is the elastic modulus E.
// A material point carries a state code (committed `pstat`, trial `cstat`), four history words,
// its stress and its total strain. Every law is a pure function of its arguments: it returns
// the trial stress, state code and history and never touches the committed state (apart from
// the listing and screen lines some laws write). Positive stress and strain are tension; laws
// that tell the two sides apart by the sign of the state code use negative codes for the
// tension side. History words a law does not use are left unwritten.
//
// Argument conventions of every routine below: the material row and the history words that are
// only read come as Span<const double> (history: 4 words), trial history as Span<double> (4
// words), scalar results by reference, scalar inputs by value. `rowlen` is the row length
// (lmreal); no law reads it.
#pragma once

#include <cstdint>

#include "common/span.hpp"
#include "common/units.hpp"

namespace tamos {

// ---- dispatch

// Stress update of one material point and component by material type:
//   below 0  linear: sigNew = E deps + sigOld, histNew = 0, cstat = 0;
//   0, 2 trilin; 9 trilinr; 1, 7 concr1; 3 concr3; 31 concr31; 4 mpstl; 5 mlstl; 6 tabstl;
//   8 law8; 19 trikin; 20 nlel20; 21 nlel21; 30 bilin30;
//   any other code (10-18, 22-29, above 31): nothing is written.
// ierr is never cleared; only the trilinear laws (0, 2, 9) set it (-9).
// epsOld is the committed total strain; the new strain is the caller's business.
void matstr(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
            Span<const double> histOld, double sigOld, double epsOld, double deps,
            Span<const double> row, std::int32_t rowlen, std::int32_t mtype, std::int32_t &ierr);

// Tangent of the trial state (cstat, histNew) that matstr just returned, histOld the committed
// history. Types 0-9, 19, 20, 21, 30, 31 have their law's tangent; 51 and 52 leave et as it
// was; every other code, negative ones included, gives field 1.
void mattan(double &et, std::int32_t mtype, Span<const double> row, std::int32_t cstat,
            Span<const double> histNew, Span<const double> histOld, std::int32_t rowlen);

// ---- trilinear laws (types 0, 2 and 9)

// Trilinear skeleton with isotropic hardening (history word 1: accumulated plastic strain) and,
// when field 9 (et1) is positive, a cracking and linear softening tension side with secant
// unloading (word 2: tension softening strain). States 0 elastic, 1 and 2 second and third
// branch, -1 tension secant branch, -2 tension softening. An increment that reverses the stress
// and would carry it past the yield stress of the other side writes a message, sets ierr = -9
// and cstat = 0 and leaves sigNew and histNew unwritten.
void trilin(double &sigNew, Span<double> histNew, std::int32_t &cstat, Span<const double> histOld,
            double deps, std::int32_t rowlen, double sigOld, Span<const double> row,
            std::int32_t &ierr);
// The mirror image of trilin (type 9): its cracking side is the compression side.
void trilinr(double &sigNew, Span<double> histNew, std::int32_t &cstat, Span<const double> histOld,
             double deps, std::int32_t rowlen, double sigOld, Span<const double> row,
             std::int32_t &ierr);
void trilint(double &et, Span<const double> row, Span<const double> histNew, std::int32_t cstat,
             std::int32_t rowlen);

// ---- concrete laws (types 1, 7 and 31)

// Rising curve to the peak (field 10 epscc, 11 sigcc) and a straight descending branch (13 Edes)
// in compression with elastic unloading of slope Ec (field 12); cracking and linear softening in
// tension. History 1: largest compressive strain (magnitude); 2: tension softening strain.
void concr1(double &sigNew, Span<double> histNew, std::int32_t &cstat, Span<const double> histOld,
            double sigOld, double deps, std::int32_t rowlen, Span<const double> row);
void concr1t(double &et, Span<const double> row, Span<const double> histNew, std::int32_t cstat,
             std::int32_t rowlen);
// Hysteretic concrete (type 31) stepped through a state machine driven by pstat: linear
// unloading, parabolic reloading, residual tension plateau. History 1: largest compressive
// strain; 3: the current strain as the law tracks it.
void concr31(double &sigNew, Span<double> histNew, std::int32_t &cstat, Span<const double> histOld,
             std::int32_t pstat, double sigOld, double deps, std::int32_t rowlen,
             Span<const double> row);
void concr31t(double &et, Span<const double> row, std::int32_t cstat, Span<const double> histNew,
              std::int32_t rowlen);

// ---- exponential concrete (type 3)

// Envelope and unloading stiffness from exponential damage terms of the largest compressive
// strain (history 1); tension as concr1 (history 2).
void concr3(double &sigNew, Span<double> histNew, std::int32_t &cstat, Span<const double> histOld,
            double deps, std::int32_t rowlen, double sigOld, Span<const double> row);
void concr3t(double &et, Span<const double> row, Span<const double> histNew, std::int32_t cstat,
             Span<const double> histOld, std::int32_t rowlen);
// Older three-component variant on a row of its own layout; returns the increments dh1, dh2 of
// the two history values. No path reaches it.
void concr3b(Span<double> sigNew, double &dh1, double &dh2, std::int32_t &cstat, double h1,
             double h2, Span<const double> deps, std::int32_t rowlen, Span<const double> sigOld,
             Span<const double> row);

// ---- Menegotto-Pinto and multi-linear steel (types 4 and 5)

void mpstl(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
           Span<const double> histOld, double sigOld, double epsOld, double deps,
           std::int32_t rowlen, Span<const double> row);
void mpstlt(double &et, Span<const double> row, Span<const double> histNew, std::int32_t cstat,
            std::int32_t rowlen);
void mlstl(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
           Span<const double> histOld, double sigOld, double deps, std::int32_t rowlen,
           Span<const double> row);
void mlstlt(double &et, Span<const double> row, Span<const double> histNew, std::int32_t cstat,
            std::int32_t rowlen);

// ---- table laws (types 6 and 10)

// 5-point table law (type 6, through matstr) and the same law on a 3-point table (type 10,
// called by the element routines for one shear component).
void tabstl(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
            Span<const double> histOld, double sigOld, double deps, std::int32_t rowlen,
            Span<const double> row);
void shrtab(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
            Span<const double> histOld, double sigOld, double deps, std::int32_t rowlen,
            Span<const double> row);
void tabstlt(double &et, Span<const double> row, std::int32_t cstat, std::int32_t rowlen);
void shrtabt(double &et, Span<const double> row, std::int32_t cstat, std::int32_t rowlen);
// Advances the accumulated strain x by dx along the n points (strain, stress) of table; ds is the
// stress change between the old and the new x, seg the segment reached.
void tabwalk(double &ds, std::int32_t &seg, double &x, double dx, Span<const double> table,
             std::int32_t n);

// ---- trilinear law with a moving elastic range (type 19)

void trikin(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
            Span<const double> histOld, double sigOld, double deps, std::int32_t rowlen,
            Span<const double> row);
void trikint(double &et, Span<const double> row, std::int32_t cstat, std::int32_t rowlen);

// ---- Ramberg-Osgood (type 15; shear components only)

// tauNew with the tangent shear modulus gt and an equivalent damping ratio h.
void ramosg(double &tauNew, double &gt, double &h, Span<double> histNew, std::int32_t &cstat,
            std::int32_t pstat, Span<const double> histOld, double sigOld, double epsOld,
            double deps, std::int32_t rowlen, Span<const double> row);
// Solves x = y (1 + alpha |y|^beta) for y; xChk and dxdy are the skeleton value and slope at
// the last iterate before the final step.
void roinv(double &y, double &xChk, double &dxdy, double x, double alpha, double beta);

// ---- cyclic plateau-hardening law (type 8)

void law8(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
          Span<const double> histOld, double sigOld, double deps, std::int32_t rowlen,
          Span<const double> row);
void tan8(double &et, Span<const double> row, Span<const double> histNew, std::int32_t cstat,
          std::int32_t rowlen);
// Variant of tan8 that no path reaches.
void tan8b(double &et, Span<const double> row, Span<const double> hist, std::int32_t cstat,
           std::int32_t rowlen, std::int32_t flag);
// Formula routines of the type-8 curves.
double fn8log(double x, double a, double b, double c);
double fn8hyp(double x, double a, double b, double c);
double fn8pow(double x, double a, double c);
double fn8sqr(double x, double b, double c);
double fn8exp(double x, double a, double b, double d);
double fn8plx(double x, double a, double c, double e, double b);
double fn8plg(double x, double a, double b, double e, double c);

// ---- nonlinear-elastic and bilinear laws (types 20, 21 and 30)

// The total strain epsOld drives the nonlinear-elastic laws; they keep no history.
void nlel20(double &sigNew, double deps, std::int32_t &cstat, std::int32_t pstat,
            std::int32_t rowlen, double sigOld, double epsOld, Span<const double> row);
void nlel21(double &sigNew, double deps, std::int32_t &cstat, std::int32_t pstat,
            std::int32_t rowlen, double sigOld, double epsOld, Span<const double> row);
void bilin30(double &sigNew, Span<double> histNew, std::int32_t &cstat, std::int32_t pstat,
             Span<const double> histOld, double sigOld, double deps, std::int32_t rowlen,
             Span<const double> row);

// ---- link laws with play and the nodal-spring curve

// One step of the pcca link (one-sided: force only in tension once the play p is closed) with
// the parameters p, k1, k2, Fy and the deformation increment du. s, u and xy (the current yield
// deformation) are the state, in/out; f enters as the committed force and returns the new one,
// k the tangent. The first call (s = 0) sets xy = Fy / k1 + p and u = 0 and writes the parameter
// lines; every call writes the line with the contact deformation and xy to `out`.
void pccalaw(double p, double k1, double k2, double fy, double du, double &k, double &f,
             std::int32_t &s, double &u, double &xy, LineSink &out);
// The two-sided counterpart (states 1, 2, 3 and -2, -3 for the negative side) with the positive
// and negative yield deformations xp and xn. Writes nothing.
void pivolaw(double p, double k1, double k2, double fy, double du, double &k, double &f,
             std::int32_t &s, double &u, double &xp, double &xn);
// Curve value at arg: mode 1 interpolates the table (x(i), y(i)), i = 1..n, linearly (the first
// segment extended below x(1)) and gives 0 beyond x(n); mode 0 the equally spaced table y(i) at
// i x(1); any other mode y(1) sin(x(2) 2 pi / 360 + x(1) 2 pi arg).
double nsprlaw(std::int32_t mode, std::int32_t n, Span<const double> x, Span<const double> y,
               double arg);

// ---- take link laws

// One step of a take law: du the deformation increment; u, f and s the deformation, force and
// state, updated in place from the committed values; k the tangent. fy and dy are property
// words 1 and 2; the words w.. are passed along unread.
//   takelw1  symmetric bilinear law (states 1 to 5);
//   takelw2  piecewise linear with the breakpoints (d1, p1), (d2, p2) and (e1, n1), (e2, n2);
//            a falling branch (k < 0) writes its loop number and k on the screen and waits for
//            a line on the console;
//   takelw3  degrading hysteresis (states 1 to 11) with the unloading exponent a; it keeps a
//            history record per spring row `row` (1..kTakeRows) that every call rewrites.
void takelw1(double fy, double dy, double w3, double w4, double w5, double du, double &k, double &u,
             double &f, std::int32_t &s);
void takelw2(double p1, double d1, double p2, double d2, double n1, double e1, double n2, double e2,
             double w12, double w13, double w5, double w7, double du, double &k, double &u,
             double &f, std::int32_t &s, std::int32_t row);
void takelw3(double fy, double dy, double w3, double w4, double a, double du, double &k, double &u,
             double &f, std::int32_t &s, std::int32_t row);
// Rows of the takelw3 history table. A row outside it is worked on a spare record that restarts
// from the committed values at every call; the element routines never pass one.
inline constexpr std::int32_t kTakeRows = 200000;
// Clears the history table (a fresh run).
void takeHistoryClear();

} // namespace tamos
