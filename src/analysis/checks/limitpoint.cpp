// Limit and bifurcation points under load control: the negative pivots of the tangent of the
// state an increment converged to, and the warnings that the load has passed such a point.
#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

std::int32_t convergedNegatives(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                                std::int32_t neqns, std::int32_t iteration, std::int32_t &ierr) {
  std::int32_t cleared = 0, negative = 0;
  ierr = sstiff(m, an, take, neqns,
                Pass{.iteration = iteration,
                     .kanal = 2,
                     .trialStresses = true,
                     .workers = &workers,
                     .cleared = &cleared});
  if (ierr != 0) return 0;
  skydcmp(an.stiff, an.maxa, neqns, 1, ierr,
          SkylineOptions{.workers = &workers, .negative = &negative, .quiet = true});
  return negative;
}

// An increment under load control whose iteration formed a tangent with `negative` negative
// pivots at a state it reached (pass 2 on), where the converged tangent of the increment before
// had none: the load has passed a limit or bifurcation point there, whether the increment ends on
// the unstable branch beyond it (its converged tangent keeps the negative pivots) or has jumped to
// another stable one (a snap-through). Says so on the screen and the listing.
void warnLimitPoint(std::int32_t icase, std::int32_t istep, std::int32_t negative) {
  fput(screenAndListing(),
       Format("(' ** warning ** load case',i5,' increment',i5,': the tangent stiffness lost its',"
              "' positive definiteness (',i8,' negative pivots; none at the increment before):',/,"
              "' ** warning ** the load has passed a limit or bifurcation point, and the answers"
              " from',' here on may lie on another branch than the one it loaded along')",
              IntOverflow::widen),
       icase, istep, negative);
}

// An increment under load control whose converged tangent is positive definite, as was the one
// before, but along whose path the work of the forces on its displacement falls (lodinc's
// PathLoss): it passed a limit point and the unstable branch beyond it within itself, and lies on
// another branch (a snap-through in one increment). Says so on the screen and the listing.
void warnPathLoss(const Model &m, const ModelParts &parts, std::int32_t icase, std::int32_t istep,
                  const PathLoss &p) {
  // The part's node of the lowest id.
  std::int32_t node = 0;
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n)
    if (parts.of(n) == p.part && (node == 0 || m.idnp(n) < m.idnp(node))) node = n;
  fput(screenAndListing(),
       Format("(' ** warning ** load case',i5,' increment',i5,': the stiffness along the"
              " increment',' is below zero in the part of node id',i10,', between',f7.4,' and',"
              "f7.4,' of it',' (the work of the part''s forces on its displacement falls from',"
              "1p,e11.3,' to',e11.3,'):',/,' ** warning ** the load has passed a limit or"
              " bifurcation point, and the answers from',' here on may lie on another branch"
              " than the one it loaded along')",
              IntOverflow::widen),
       icase, istep, m.idnp(node), p.from, p.to, p.workFrom, p.workTo);
}

} // namespace tamos
