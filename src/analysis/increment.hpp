// The iteration of one load increment of the incremental analysis (lodinc), what it ends with,
// and its convergence ratios.
#pragma once

#include <cstdint>

#include "analysis/analysis.hpp"
#include "analysis/checks/checks.hpp"

namespace tamos {

// What the iteration of one load increment ends with: its error word (0, or the code that ends
// the analysis), its passes including the committing one, the largest free residual at the start
// of the last pass and the last convergence ratios.
struct IncrementOutcome {
  std::int32_t ierr = 0;
  std::int32_t passes = 0;
  double rmax = 0.0;
  double ewi = 0.0, epi = 0.0;
  // Negative pivots of the tangents: of the first pass (formed at the state the increment
  // starts from, one increment ahead for the line elements: see lodinc.cpp), the most of any later
  // pass (formed at states the iteration reached), and of the committing pass (at the converged
  // state).
  std::int32_t firstNegative = 0, reachedNegative = 0, negative = 0;
  // The equations that the last factorization (of the committing pass) constrained
  // automatically: how many; an.iwk holds their numbers, as far as neqns words reach, and the
  // checks' diagonal that factorization's diagonal terms before it, by equation.
  std::int64_t constrained = 0;
  // How many pivots of the last factorization fell below kNoisePivot of their diagonal terms.
  std::int64_t noisy = 0;
  // Under load control (see lodinc): the negative pivots of the tangent of the state the
  // increment converged to with the initial-stress terms of its own stresses (controls 1 and 2;
  // -1 when not formed), and a fall of the work of the forces along the increment's path.
  std::int32_t convergedNegative = -1;
  PathLoss path;
  // An iteration that ends on a mechanism (ierr the mechanism's code): what the screen was told
  // (unconvergedMechanism).
  IncrementFault cause = IncrementFault::none;
};

// Brings one load increment to equilibrium. On entry rload holds the accumulated load with this
// increment, resid the increment's load and edvec its enforced displacements by equation, iterv
// the total displacement by equation; nonForce counts the increment's loads other than forces
// (a starting force pass without commit then forms the residual), and prestress says that one of
// them wrote into the committed state (see lodinc.cpp). Each pass forms the tangent,
// factorizes, solves into solv, adds it to edvec and evaluates the internal forces (a correction
// that overshoots for the second time in the increment is cut back, see lodinc.cpp); from pass 2
// on, epi < rtolp or ewi < rtold starts one more, committing, pass. More passes than niter end
// the increment with 9999; so does a committing pass whose correction, its work ratio above rtold,
// carried a fibre cell past its ultimate strain (a line names the cause and the cure), where one
// within the tolerance keeps the cell's -10 or -11. an.stiff must cover the profile of an.maxa.
// checks: the run's checks, whose vectors receive, by equation number, the magnitudes of the
// committing pass's element forces (the sum over the elements of |f_e| there, restrained numbers
// included) and each factorization's diagonal terms before it; and whose record of what the case's
// factorizations constrained automatically the iteration keeps (the first that constrains any
// reports them, see ConstraintsSeen). Under load control (checks.watch() not null), once the
// ratios are met and before the committing pass, the tangent of the converged state with its own
// stresses is factorized where it may have lost its positive definiteness
// (convergedTangentWanted: convergedNegative) and the increment's path is searched (pathLoss, in
// the parts of the watch); the trial state is then formed again as it was. An iteration that runs
// out of its passes, or a pass from the second on whose correction runs away (ewi not finite or
// above kRunaway) at a factorization with a pivot near zero, is tested for a mechanism
// (unconvergedMechanism, in the checks' room); where it shows one, the increment ends with
// code(TermCode::mechanism) and `cause`. tr: the increment's print level. workers: the helper
// threads of the solver and of the passes over the elements.
[[nodiscard]] IncrementOutcome lodinc(const Model &m, Analysis &an, TakeHistory &take,
                                      Workers &workers, std::int32_t neqns,
                                      const AnalysisControls &ac, std::int32_t nonForce,
                                      bool prestress, Trace tr, ModelChecks &checks);

// Convergence ratios over equations 1 .. neqns, u = dispeq + edvec: ewi = sum |resid du| / d,
// epi = sum |u resid| / d, d = sum |p u| (1.0 when below 1e-20).
void convrat(double &ewi, double &epi, Span<const double> dispeq, Span<const double> edvec,
             Span<const double> resid, Span<const double> p, Span<const double> du,
             std::int32_t neqns);

} // namespace tamos
