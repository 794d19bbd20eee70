// The checks of an incremental analysis as one object: what they keep from one increment to the
// next, and the checks of a converged increment in their order.
#include <algorithm>
#include <cmath>

#include "analysis/checks/checks.hpp"
#include "analysis/increment.hpp"
#include "common/termcodes.hpp"

namespace tamos {

ModelChecks::ModelChecks(const Model &m, std::int32_t kanal)
    : kanal_(kanal), nd_(6 * std::int64_t{m.cp->numnp}), parts_(modelParts(m)),
      sizes_(partSizes(m, parts_)), loadedNodes_(loadedNodes(m)),
      rows_(static_cast<std::size_t>(parts_.count) + 1), loaded_(rows_),
      magnitudes_(static_cast<std::size_t>(nd_) + 1), diagonal_(magnitudes_.size()) {}

IterationRoom ModelChecks::room() {
  if (scratch_.empty()) {
    scratch_.assign(magnitudes_.size(), 0.0);
    spare_.assign(magnitudes_.size(), 0.0);
  }
  return IterationRoom{.parts = parts_,
                       .sizes = sizes_,
                       .a = Span<double>(scratch_),
                       .b = Span<double>(spare_),
                       .loadedNodes = loadedNodes_,
                       .diag = Span<const double>(diagonal_).sub(0, nd_),
                       .loads = loaded_};
}

void ModelChecks::keepDiagonal(std::int32_t neqns) {
  if (kept_.empty()) kept_.assign(diagonal_.size(), 0.0);
  std::copy_n(diagonal_.begin(), std::min<std::int64_t>(neqns, nd_), kept_.begin());
}

void ModelChecks::startCase(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                            std::int32_t firstStep, const CaseKind &kind) {
  kind_ = kind;
  if (kind_.loadControl) watch_.startCase(m, idof, neqns);
  seen_ = ConstraintsSeen{};
  firstStep_ = firstStep;
  firstConstrained_ = 0;
  saidStatics_ = saidShear_ = saidLarge_ = false;
}

void ModelChecks::loadsApplied(const Model &m, const Analysis &a, std::int32_t istep,
                               std::int32_t nincr) {
  caseLoads(m, a, parts_, istep, nincr, loaded_);
  watch_.last = istep == nincr;
  reportedBefore_ = seen_.reported;
}

void ModelChecks::firstPass(const Model &m, const Analysis &an, std::int32_t neqns) {
  if (!kind_.loadControl) return;
  std::copy_n(an.resid.begin(), neqns, watch_.firstResidual.begin() + 1);
  firstWorks(m, an, neqns, watch_);
}

std::int32_t ModelChecks::iterated(const Model &m, const Analysis &a, std::int32_t neqns,
                                   const IncrementOutcome &inc, std::int32_t icase,
                                   std::int32_t istep) {
  if (!reportedBefore_ && seen_.reported) {
    firstConstrained_ = istep;
    const AutoConstrained c = constrainedList(a, neqns, inc.constrained);
    constrainedNodes(m, a, neqns, c, a.fint);
  }
  std::int32_t ierr = inc.ierr;
  // An iteration that ended on a mechanism has named it: the increment ends as a converged one
  // that shows it does, with the likely cause where a later increment lost the tangent that held
  // the loads.
  if (ierr == code(TermCode::mechanism) && inc.cause != IncrementFault::none) {
    ierr = mechanismEnd(icase, istep, inc.cause);
    if (inc.cause == IncrementFault::uncarried && firstConstrained_ > firstStep_)
      stepTooLarge(icase, caseIncrements(m, icase), firstConstrained_, seen_.firstPass);
  }
  if (ierr != 0) bigRotations(m, icase);
  return ierr;
}

// The tangent of the converged state: the one with its own stresses that lodinc formed under
// controls 1 and 2, or the committing pass's (control 0). Under load control, from a tangent
// positive definite before it (the increment before's, or in the run's first increment the first
// pass's), an increment that ends past a limit point, or off its path, is said.
void ModelChecks::limitPoints(const Model &m, const IncrementOutcome &inc, std::int32_t icase,
                              std::int32_t istep) {
  const std::int32_t converged = inc.convergedNegative >= 0 ? inc.convergedNegative : inc.negative;
  if (kind_.loadControl && (negative_ < 0 ? inc.firstNegative : negative_) == 0) {
    if (const std::int32_t lost = std::max(inc.reachedNegative, converged); lost > 0)
      warnLimitPoint(icase, istep, lost);
    else if (inc.path.lost)
      warnPathLoss(m, watch_.parts, icase, istep, inc.path);
  }
  negative_ = converged;
}

// The checks of a converged increment that speak once a case: the statics of the reactions,
// elastic beams that deform mostly in shear, and under control 0 large displacements, with the
// enforced rotations above a radian that may have made them. farOff: the increment's loads go
// nowhere (the large displacement is a mechanism's).
void ModelChecks::warnOnce(const Model &m, const Analysis &a, std::int32_t neqns,
                           std::int32_t icase, std::int32_t istep, bool farOff) {
  if (!saidStatics_) saidStatics_ = warnStatics(m, a, parts_, neqns, magnitudes(), icase, istep);
  if (!saidShear_) saidShear_ = warnShearBeams(m, a, icase, istep);
  // Only an analysis that keeps the first geometry (control 0) answers with small displacements;
  // controls 1 and 2 follow the moving nodes.
  if (kanal_ < 1 && !saidLarge_) {
    saidLarge_ = warnLargeDisplacement(m, a, icase, istep, farOff);
    if (saidLarge_) bigRotations(m, icase);
  }
}

IncrementEnd ModelChecks::increment(Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                                    std::int32_t neqns, const IncrementOutcome &inc,
                                    std::int32_t icase, std::int32_t istep, Trace tr) {
  IncrementEnd out{.uncarried = kind_.uncarried};
  const Span<const double> forces = magnitudes(), diag = diagonal();
  const IterationRoom vectors = this->room();
  const Span<double> scratch = vectors.a.sub(0, nd_), room = vectors.b.sub(0, nd_);
  limitPoints(m, inc, icase, istep);
  balchk(m, a, neqns, kUnbalanceIncrement, forces, diag, parts_, sizes_, loaded_, rows_,
         kanal_ == 2);
  const AutoConstrained lastConstrained = constrainedList(a, neqns, inc.constrained);
  out.fault = incrementVerdict(m, a, take, workers, neqns, kanal_, lastConstrained, diag, forces,
                               scratch, room, parts_, sizes_, loadedNodes_, out.ierr,
                               firstConstrained_ == firstStep_);
  if (out.ierr != 0) return out;
  out.moving = loadSlot(m, icase, kSlotEnforced).count > 0 &&
               movesMechanism(m, a, take, workers, neqns, kanal_, seen_, parts_, rows_, scratch,
                              room, kind_.imposed, out.ierr);
  if (out.ierr != 0) return out;

  // The statics and the size of the displacements are those of the committed state.
  updcrd(a.disp, m.coord, a.ddisp, m.cp->numnp, kanal_, tr);
  warnOnce(m, a, neqns, icase, istep, out.ends());
  return out;
}

std::int32_t ModelChecks::end(const Model &m, std::int32_t icase, std::int32_t istep,
                              std::int32_t nincr, const IncrementEnd &end) const {
  const IncrementFault cause = end.uncarried || end.fault == IncrementFault::uncarried
                                   ? IncrementFault::uncarried
                               : end.moving ? IncrementFault::enforced
                                            : end.fault;
  const std::int32_t ierr = mechanismEnd(icase, istep, cause);
  // Loads that an increment after the case's first lost the tangent of (the verdict found loads
  // that no element carries, none of them on a dof that no element stiffens).
  if (!end.uncarried && end.fault == IncrementFault::uncarried && firstConstrained_ > firstStep_)
    stepTooLarge(icase, nincr, firstConstrained_, seen_.firstPass);
  if (!saidLarge_) bigRotations(m, icase);
  return ierr;
}

} // namespace tamos
