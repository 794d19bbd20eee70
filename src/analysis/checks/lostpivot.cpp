// Whether a refinement step that keeps moving a dof held by a pivot near zero deforms the elements
// it moves (a pivot lost to cancellation: a sound model whose stiffness contrast double precision
// cannot hold) or moves them rigidly (a mechanism), and the line that says the first.
#include <algorithm>

#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

std::int32_t stepEnergies(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                          Span<double> step, Span<double> into, Pass pass) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  // The restrained numbers do not move with the step.
  std::fill(step.begin() + neqns, step.begin() + nd, 0.0);
  std::fill_n(into.begin(), nd, 0.0);
  pass.cleared = nullptr;
  pass.magnitudes = into;
  pass.magnitudesOf = step;
  pass.energies = true;
  return sstiff(m, an, take, neqns, pass);
}

void sayLostPivot(const char *level, const std::string &dof, double pivot, double move) {
  fput(screenAndListing(),
       "(a,a,': its pivot was lost to cancellation (a pivot of',1p,e10.2,' of its diagonal):',"
       "' the stiffnesses that meet there differ by about what double precision holds, and a',"
       "' refinement step still moves it by',e10.2,' of its value',/,"
       "a,' make the stiff member rigid (a rigid link or /ndeq) or bring the contrast below',"
       "' about 1e12')",
       level, dof, pivot, move, level);
}

} // namespace tamos
