// The checks of an incremental analysis as one object: what they keep from one increment to the
// next, and the checks of a converged increment in their order.
#include <algorithm>
#include <cmath>

#include "analysis/checks/checks.hpp"
#include "analysis/increment.hpp"

namespace tamos {

IncrementChecks::IncrementChecks(const Model &m, std::int32_t kanal)
    : kanal_(kanal), nd_(6 * std::int64_t{m.cp->numnp}), parts_(modelParts(m)),
      sizes_(partSizes(m, parts_)), rows_(static_cast<std::size_t>(parts_.count) + 1),
      loaded_(rows_), pathRows_(rows_.size()),
      logPivots_(static_cast<std::size_t>(nd_) + 1, std::nan("")),
      firstResidual_(static_cast<std::size_t>(nd_) + 1), watch_{.parts = parts_,
                                                                .rows = pathRows_,
                                                                .logPivots = logPivots_,
                                                                .known = pivotsKnown_,
                                                                .firstResidual = firstResidual_},
      magnitudes_(static_cast<std::size_t>(nd_)), diagonal_(static_cast<std::size_t>(nd_)),
      scratch_(static_cast<std::size_t>(nd_)), room_(static_cast<std::size_t>(nd_)) {}

void IncrementChecks::startCase(bool loadControl, bool uncarried) {
  loadControl_ = loadControl;
  uncarried_ = uncarried;
  seen_ = ConstraintsSeen{};
  saidStatics_ = saidLarge_ = false;
}

void IncrementChecks::loadsApplied(const Model &m, const Analysis &a, std::int32_t istep,
                                   std::int32_t nincr) {
  caseLoads(m, a, parts_, istep, nincr, loaded_);
}

void IncrementChecks::firstPass(const Model &m, const Analysis &an, std::int32_t neqns) {
  if (!loadControl_) return;
  std::copy_n(an.resid.begin(), neqns, firstResidual_.begin() + 1);
  firstWorks(m, an, neqns, watch_);
}

// The tangent of the converged state: the one with its own stresses that lodinc formed under
// controls 1 and 2, or the committing pass's (control 0). A limit point is said where the
// converged tangent before (or, in the run's first increment, the first pass's) had no negative
// pivot.
void IncrementChecks::limitPoints(const Model &m, const IncrementOutcome &inc, std::int32_t icase,
                                  std::int32_t istep) {
  const std::int32_t converged = inc.convergedNegative >= 0 ? inc.convergedNegative : inc.negative;
  if (loadControl_ && (negative_ < 0 ? inc.firstNegative : negative_) == 0) {
    if (const std::int32_t lost = std::max(inc.reachedNegative, converged); lost > 0)
      warnLimitPoint(icase, istep, lost);
    else if (inc.path.lost)
      warnPathLoss(m, parts_, icase, istep, inc.path);
  }
  negative_ = converged;
}

IncrementEnd IncrementChecks::increment(Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                                        std::int32_t neqns, const IncrementOutcome &inc,
                                        std::int32_t icase, std::int32_t istep, Trace tr) {
  IncrementEnd out;
  const Span<const double> forces = magnitudes(), diag = diagonal();
  const Span<double> scratch(scratch_), room(room_);
  limitPoints(m, inc, icase, istep);
  balchk(m, a, neqns, kUnbalanceIncrement, forces, diag, parts_, sizes_, loaded_, rows_,
         kanal_ == 2);
  const AutoConstrained lastConstrained{
      .count = inc.constrained, .eqs = a.iwk.sub(0, std::min<std::int64_t>(neqns, a.iwk.size()))};
  const bool lost = incrementVerdict(m, a, take, workers, neqns, kanal_, lastConstrained, diag,
                                     forces, scratch, room, parts_, sizes_, out.ierr);
  if (out.ierr != 0) return out;
  out.uncarried = uncarried_ || lost;
  out.moving =
      loadSlot(m, icase, kSlotEnforced).count > 0 &&
      movesMechanism(m, a, take, workers, neqns, kanal_, seen_, parts_, rows_, scratch, out.ierr);
  if (out.ierr != 0) return out;

  // The statics and the size of the displacements are those of the committed state.
  updcrd(a.disp, m.coord, a.ddisp, m.cp->numnp, kanal_, tr);
  if (!saidStatics_) saidStatics_ = warnStatics(m, a, neqns, forces, icase, istep);
  if (kanal_ < 2 && !saidLarge_) saidLarge_ = warnLargeDisplacement(m, a, icase, istep, out.ends());
  return out;
}

} // namespace tamos
