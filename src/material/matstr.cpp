// Front door of the uniaxial material library: the stress update and the tangent of one
// material point, by the law that the material kinds (common/matkinds.hpp) give its type.
#include <array>

#include "common/matkinds.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

using StressFn = MatState (*)(Span<const double> row, const MatState &old, double deps,
                              std::int32_t &ierr);
using TangentFn = void (*)(double &et, Span<const double> row, const MatState &trial,
                           const MatState &old);

// One row of the table: the law it serves, its stress update (null: no law, the committed state
// stays) and its tangent (null: the caller's value stays).
struct UniaxialLaw {
  MatLaw law;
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

// The stress update and tangent of every law of the material kinds, in the order of MatLaw. The
// types whose law is elsewhere keep the stress and give field 1; `refused` gives neither.
constexpr std::array<UniaxialLaw, kMatLaws> kLaws{{
    {MatLaw::none, nullptr, ofTrial<elastic>},
    {MatLaw::refused, nullptr, nullptr},
    {MatLaw::shellLayers, nullptr, ofTrial<elastic>},
    {MatLaw::shearOnly, nullptr, ofTrial<elastic>},
    {MatLaw::linear, cannotFail<linear>, ofTrial<elastic>},
    {MatLaw::trilinear, trilin, ofTrial<trilint>},
    {MatLaw::trilinearMirrored, trilinr, ofTrial<trilint>},
    {MatLaw::concrete, cannotFail<concr1>, ofTrial<concr1t>},
    {MatLaw::expConcrete, cannotFail<concr3>, concr3t},
    {MatLaw::menegotto, cannotFail<mpstl>, ofTrial<mpstlt>},
    {MatLaw::multiLinear, cannotFail<mlstl>, ofTrial<mlstlt>},
    {MatLaw::table, cannotFail<tabstl>, ofTrial<tabstlt>},
    {MatLaw::plateau, cannotFail<law8>, ofTrial<tan8>},
    {MatLaw::movingRange, cannotFail<trikin>, ofTrial<trikint>},
    {MatLaw::nonlinearElastic, cannotFail<nlel20>, ofTrial<nlel20t>},
    {MatLaw::twoSidedElastic, cannotFail<nlel21>, ofTrial<bilint>},
    {MatLaw::twoSidedBilinear, cannotFail<bilin30>, ofTrial<bilint>},
    {MatLaw::reloadingConcrete, cannotFail<concr31>, ofTrial<concr31t>},
}};

// Row l serves law l: every law has its row, and a new law without one fails to compile.
constexpr bool everyLawHasItsRow() {
  for (std::size_t l = 0; l < kLaws.size(); ++l)
    if (static_cast<std::size_t>(kLaws[l].law) != l) return false;
  return true;
}
static_assert(everyLawHasItsRow(), "the laws are not in the order of MatLaw");

const UniaxialLaw &lawOf(std::int32_t mtype) {
  return kLaws[static_cast<std::size_t>(materialKind(mtype).law)];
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
