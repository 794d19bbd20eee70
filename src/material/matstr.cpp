// Front door of the uniaxial material library: the stress update and the tangent of one
// material point, looked up in one table of laws by material type.
#include <array>

#include "material/material.hpp"

namespace tamos {

namespace {

using StressFn = MatState (*)(Span<const double> row, const MatState &old, double deps,
                              std::int32_t &ierr);
using TangentFn = void (*)(double &et, Span<const double> row, const MatState &trial,
                           const MatState &old);

// One row of the table: the stress update (null: no law, the committed state stays) and the
// tangent (null: the caller's value stays).
struct UniaxialLaw {
  StressFn stress = nullptr;
  TangentFn tangent = nullptr;
};

// The laws that cannot fail and the tangents that read the trial state only, in the table's
// calling form.
template <MatState (*Law)(Span<const double>, const MatState &, double)>
MatState cannotFail(Span<const double> row, const MatState &old, double deps, std::int32_t &) {
  return Law(row, old, deps);
}

template <void (*Tan)(double &, Span<const double>, const MatState &)>
void ofTrial(double &et, Span<const double> row, const MatState &trial, const MatState &) {
  Tan(et, row, trial);
}

MatState linear(Span<const double> row, const MatState &old, double deps) {
  MatState t = old;
  t.sig = row(MatReal::Modulus) * deps + old.sig;
  for (double &h : t.hist) h = 0.0;
  t.code = 0;
  return t;
}

void elastic(double &et, Span<const double> row, const MatState &) {
  et = row(MatReal::Modulus);
}

// Type 20: E inside the breakpoints, the secant slope of the second branch outside.
void nlel20t(double &et, Span<const double> row, const MatState &t) {
  et = t.code == 0 ? row(MatReal::Modulus)
                   : (row(MatCurve::Sig2) - row(MatCurve::Sig1)) /
                         (row(MatCurve::Eps2) - row(MatCurve::Eps1));
}

// Types 21 and 30: field 14 beyond the positive breakpoint, 15 beyond the negative one.
void bilint(double &et, Span<const double> row, const MatState &t) {
  et = t.code == -1  ? row(MatTwoSided::SlopePlus)
       : t.code == 1 ? row(MatTwoSided::SlopeMinus)
                     : row(MatReal::Modulus);
}

constexpr UniaxialLaw kTrilin{trilin, ofTrial<trilint>};
constexpr UniaxialLaw kConcr1{cannotFail<concr1>, ofTrial<concr1t>};
constexpr UniaxialLaw kNone{nullptr, ofTrial<elastic>};

// Types 0 to 31 by code.
constexpr std::array<UniaxialLaw, 32> kLaws{{
    kTrilin,                                // 0 trilinear steel
    kConcr1,                                // 1 concrete
    kTrilin,                                // 2 trilinear concrete
    {cannotFail<concr3>, concr3t},          // 3 exponential concrete
    {cannotFail<mpstl>, ofTrial<mpstlt>},   // 4 Menegotto-Pinto steel
    {cannotFail<mlstl>, ofTrial<mlstlt>},   // 5 multi-linear steel
    {cannotFail<tabstl>, ofTrial<tabstlt>}, // 6 table law
    kConcr1,                                // 7 concrete
    {cannotFail<law8>, ofTrial<tan8>},      // 8 cyclic plateau hardening
    {trilinr, ofTrial<trilint>},            // 9 mirrored trilinear
    kNone,                                  // 10 shear table (element routines)
    kNone,
    kNone,
    kNone,
    kNone, // 11-14 shell layer types
    kNone, // 15 Ramberg-Osgood (element routines)
    kNone,
    kNone,
    kNone,                                  // 16-18
    {cannotFail<trikin>, ofTrial<trikint>}, // 19 moving elastic range
    {cannotFail<nlel20>, ofTrial<nlel20t>}, // 20 nonlinear elastic
    {cannotFail<nlel21>, ofTrial<bilint>},  // 21 nonlinear elastic, two sides
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,                                    // 22-29
    {cannotFail<bilin30>, ofTrial<bilint>},   // 30 bilinear, two hardening lines
    {cannotFail<concr31>, ofTrial<concr31t>}, // 31 concrete with reloading curve
}};

constexpr UniaxialLaw kLinear{cannotFail<linear>, ofTrial<elastic>};
// Codes the deck checks refuse: neither a stress nor a tangent.
constexpr UniaxialLaw kRefused{nullptr, nullptr};

const UniaxialLaw &lawOf(std::int32_t mtype) {
  if (mtype < 0) return kLinear;
  if (mtype < static_cast<std::int32_t>(kLaws.size()))
    return kLaws[static_cast<std::size_t>(mtype)];
  if (mtype == 51 || mtype == 52) return kRefused;
  return kNone;
}

} // namespace

MatState matstr(Span<const double> row, std::int32_t mtype, const MatState &old, double deps,
                std::int32_t &ierr) {
  const UniaxialLaw &law = lawOf(mtype);
  return law.stress != nullptr ? law.stress(row, old, deps, ierr) : old;
}

void mattan(double &et, Span<const double> row, std::int32_t mtype, const MatState &trial,
            const MatState &old) {
  const UniaxialLaw &law = lawOf(mtype);
  if (law.tangent != nullptr) law.tangent(et, row, trial, old);
}

} // namespace tamos
