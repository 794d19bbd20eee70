// The checks of a load case of the linear analysis, made by the run's checks object: the
// refinement at pivots near zero, the verdict on the solution and the warnings of the case, in
// their order around the case's results.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/checks/checks.hpp"
#include "analysis/linear.hpp"

namespace tamos {

void ModelChecks::factorized(const Analysis &a, std::int32_t neqns, const AutoConstrained &c,
                             std::int64_t noisy, Span<const double> pairs) {
  constrained_ = c;
  noise_ = noisy > 0;
  pairs_ = pairs;
  // The connected parts that hold such pivots: the verdict and the refinement at them are theirs.
  noiseParts_.clear();
  if (noise_ && neqns > 0) {
    noiseParts_.assign(static_cast<std::size_t>(neqns), 0);
    const Span<const double> diag = diagonal();
    connectedParts(a.stiff, a.maxa, neqns, Span<std::int32_t>(noiseParts_),
                   [&](std::int32_t e) { return noisePivot(a, diag, e); });
  }
}

std::int32_t ModelChecks::linearCase(const Model &m, Analysis &a, const StateRows &rows,
                                     TakeHistory &take, Workers &workers, std::int32_t neqns,
                                     std::int32_t icase, int refinedSteps, bool refined,
                                     LinearCaseSteps &steps) {
  const std::int64_t nd = nd_;
  const Span<const double> diag = diagonal();
  const Span<double> magnitudes = this->magnitudes();
  const Span<const std::int32_t> part(noiseParts_);
  std::int32_t ierr = 0;
  bool again = refined; // the committing pass must run again on the solution kept
  Verdict v;
  v.noise = noise_;
  if (v.noise) {
    const IterationRoom vectors = room();
    v.settled =
        settle(m, a, rows, take, workers, neqns, icase, part, diag, vectors.b.sub(0, nd), ierr);
    if (ierr != 0) return ierr;
    // The motion that the pivots near zero alone give the solution, against the one stiffness at
    // the state the case started with, where settle leaves it.
    gapsAsFormed(m, a);
    v.rigid = pivotMechanism(m, a, take, workers, neqns, diag, a.edvec, a.ddisp, parts_, sizes_,
                             loadedNodes_, vectors.a.sub(0, nd), vectors.b.sub(0, nd),
                             Pass{.iteration = 1, .kanal = 0, .workers = &workers}, ierr);
    if (ierr != 0 || !restartCase(m, a, rows, icase, ierr)) return ierr;
    again = true;
  }
  if (again) {
    std::fill_n(magnitudes.begin(), nd, 0.0);
    if ((ierr = steps.commit(magnitudes)) != 0) return ierr;
  }
  const AutoConstrained &c = constrained_;
  constrainedNodes(m, a, neqns, c, a.fint);
  // The equations judged: those constrained automatically, less any of a dangling piece where
  // one keeps the forces there (no load, and no element's force standing, at it).
  std::vector<std::int32_t> judged(c.listed().begin(), c.listed().end());
  const auto keeps = [&](std::span<const std::int32_t> eqs) {
    return constrainedKeeps(m, a.idof, neqns, eqs, a.resid, magnitudes, a.unbal);
  };
  v.constrained = keeps(judged);
  // Where one keeps them: the size above which an element's force stands.
  const double stands = v.constrained.q > kBackwardError ? forcesStandAbove(m, a, a.fint) : 0.0;
  if (v.constrained.q > kBackwardError) {
    v.constrained = judgedWithoutDangling(
        m, a, workers, neqns, judged, parts_, sizes_, loadedNodes_, room().a.sub(0, nd), keeps,
        [&](std::int32_t e) { return a.unbal(e) == 0.0 && std::abs(a.fint(e)) <= stands; });
  }
  // Where one keeps the forces there, those without a load where the elements' forces stand: the
  // exact measures below take what rounding leaves of those forces from the terms that make them.
  // Only where no step moves the solution along pivots near zero: a solution that moves along a
  // mechanism has displacements that rounding made, and the terms they make measure nothing.
  std::vector<std::int32_t> standing;
  if (v.constrained.q > kBackwardError && v.settled.move.q < kMechanism && v.rigid.move.q == 0.0) {
    for (const std::int32_t e : judged)
      if (e >= 1 && e <= neqns && a.unbal(e) == 0.0 && std::abs(a.fint(e)) > stands)
        standing.push_back(e);
  }
  v.unlisted = c.count > static_cast<std::int64_t>(c.listed().size());
  // Imposed strains and prestress put forces in the committing pass's magnitudes that cancel at
  // a dof: their case is judged by the exact measures alone.
  const bool imposed =
      loadSlot(m, icase, kSlotCreep).count > 0 || loadSlot(m, icase, kSlotPrestress).count > 0;
  v.backward =
      imposed ? Worst{.q = HUGE_VAL} : cheapBackward(m, a, neqns, magnitudes, diag, pairs_);
  // The committing pass's residual at a dof against what the forces there come to, for the
  // unbalance warning: at the equations constrained automatically the forces; the others are
  // measured against s_i below, where its lower bounds do not show them small.
  Worst unbalance = v.constrained;
  if ((ierr = steps.writeResults()) != 0) return ierr;
  // The statics of the reactions, from the committing pass's forces, before the exact scale
  // below may put the state back to the case's start.
  warnStatics(m, a, parts_, neqns, magnitudes, icase, 0);
  warnShearBeams(m, a, icase, 0);

  // Where the cheap measures do not show the residual small, the exact ones (the results are
  // written: the state may go back to the case's start).
  const bool backward = v.backward.q > kBackwardError;
  if (backward || !standing.empty()) {
    // Made at the first case that needs them, zero.
    if (made_.empty()) {
      const auto words = static_cast<std::size_t>(nd) + 1;
      made_.assign(words, 0.0);
      imposed_.assign(words, 0.0);
      load_.assign(words, 0.0);
    }
    const ExactRoom room{.forces = magnitudes,
                         .made = Span<double>(made_).sub(0, nd),
                         .imposed = Span<double>(imposed_).sub(0, nd),
                         .load = Span<double>(load_).sub(0, nd)};
    if ((ierr = exactScale(m, a, rows, take, workers, neqns, icase, room)) != 0) return ierr;
    if (!standing.empty()) {
      v.constrained = constrainedKeepsExact(m, a.idof, neqns, judged, standing, a.resid, room);
      unbalance = v.constrained;
    }
    const auto share = [&](const double r, std::int32_t e, std::int64_t k) {
      const double s = room.forces(e) + std::abs(room.load(k));
      return std::pair{keptShare(r, s, roundingOf(room.made(e), room.imposed(e))), s};
    };
    if (backward) {
      v.backward = worstShare(m, a.idof, neqns, [&](std::int32_t e, std::int64_t k) {
        return share(a.resid(e), e, k);
      });
      // The committing pass's residual, as the unbalance file holds it.
      if (const Worst w =
              worstShare(m, a.idof, neqns,
                         [&](std::int32_t e, std::int64_t k) { return share(a.unbal(k), e, k); });
          w.q > unbalance.q)
        unbalance = w;
    }
  }
  v.noiseThere =
      v.noise && ((v.backward.q > kBackwardError && noisyPart(part, a.idof(v.backward.at))) ||
                  v.settled.move.q >= kMechanism);
  // The size of the displacements, once the verdict is known: a case that ends -12 moves along
  // its mechanism, or a pivot lost to cancellation, not with units at fault. The case started at
  // rest: its displacements are ddisp (the exact scale may have put disp back).
  std::copy_n(a.ddisp.begin(), nd, a.disp.begin());
  warnLargeDisplacement(m, a, icase, 0, !carries(v) && mechanism(v));
  unbalanceWarning(m, a, unbalance);
  return sayVerdict(m, a, diag, icase, refinedSteps + v.settled.steps, v);
}

} // namespace tamos
