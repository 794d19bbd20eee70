// An increment whose iteration does not converge because its corrections run along a mechanism:
// the same tests as the verdict of a converged increment, made on the last pass.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

bool pivotNearZero(const Analysis &an, std::int32_t neqns, Span<const double> diag) {
  for (std::int32_t e = 1; e <= neqns; ++e)
    if (std::abs(an.stiff(an.maxa(e))) < kNoisePivot * std::abs(diag(e))) return true;
  return false;
}

IncrementFault unconvergedMechanism(const Model &m, Analysis &an, TakeHistory &take,
                                    Workers &workers, std::int32_t neqns, std::int32_t kanal,
                                    const AutoConstrained &last, const IterationRoom &room,
                                    bool constrained, std::int32_t &ierr) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  // Nothing to tell without an equation constrained automatically or a pivot near zero.
  if (!(constrained && last.count > 0) && !pivotNearZero(an, neqns, room.diag))
    return IncrementFault::none;
  const auto dof = [&](std::int64_t at) {
    return fstr("(' node id',i10,' dof',i2)", m.idnp(nodeOf(at)), dofOf(at));
  };
  const Span<double> forces = room.a.sub(0, nd + 1), loads = room.b.sub(0, nd + 1);
  // The magnitudes of the elements' forces at the state the last pass reached (a force pass
  // without commit forms that trial state again; the residual stays the last pass's).
  if (constrained) {
    std::fill(forces.begin(), forces.end(), 0.0);
    std::fill(loads.begin(), loads.end(), 0.0); // the pass's own forces, not wanted
    trialForces(m, an, take, workers, neqns, kanal, loads, forces, ierr);
    if (ierr != 0) return IncrementFault::none;
    for (std::int64_t k = 1; k <= nd; ++k)
      if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns) loads(e) = an.rload(k);
    // Every such equation is judged, loaded or not: the iteration's residual there is the load
    // that the elimination brings to it, which no pass reduces.
    if (const Worst w = constrainedKeeps(m, an.idof, neqns, last.listed(), an.resid, forces, loads);
        w.q > kBackwardError) {
      sayConstrainedKeeps(dof(w.at), w.q);
      return IncrementFault::uncarried;
    }
  }
  // The last correction (in solv) against the increment so far, with the last pass's factors.
  const PivotMechanism r =
      pivotMechanism(m, an, take, workers, neqns, room.diag, an.solv, an.ddisp, room.parts,
                     room.sizes, room.loadedNodes, forces, loads,
                     Pass{.iteration = 1, .kanal = kanal, .workers = &workers}, ierr);
  if (ierr != 0) return IncrementFault::none;
  if (r.move.q > 0.0) {
    sayPivotMechanism(" ** error **", dof(r.move.at), r.move.q, r.pivot);
    return r.pushed ? IncrementFault::uncarried : IncrementFault::mechanism;
  }
  if (!constrained) return IncrementFault::none;
  // The iteration ran out of its passes at a factorization that rounding alone holds somewhere: a
  // refinement step there tells a mechanism from a pivot lost to cancellation, whose stiff
  // member's forces carry the rounding of its displacements beyond the loads at every pass.
  const RoundedStep step = roundedPivotStep(m, an, take, workers, neqns, kanal, room.diag, forces,
                                            loads, room.parts, room.sizes, room.loadedNodes, ierr);
  if (ierr != 0 || !step.mechanism) return IncrementFault::none;
  return step.uncarried ? IncrementFault::uncarried : IncrementFault::mechanism;
}

namespace {

// At the equations of `last`, constrained automatically by the pass's factorization, the share of
// the forces there that the correction du (an.solv) leaves of the residual: resid - K du against
// what the elements' forces of du come to there (|K du|, the net of their forces, a lower bound
// of their magnitudes) and the load, as constrainedKeeps measures a solution, K the element
// matrices of `pass` (the tangent that was factorized; the restrained numbers do not move). What
// rounding leaves counts as none: that of those forces, and that of the product's terms (|K| |du|,
// kEvaluationRounding of it as of an imposed force's terms), which a correction along a
// mechanism makes many decades larger than the forces it leaves (pin-jointed bars without a
// diagonal beside a stiff rider: a net force of 2,432 against terms of 3.5e19, 400 times below
// their rounding; a spring of no stiffness in the load path beside it: 500 against 6.2e11, 3e4
// times above). The worst.
Worst keptAhead(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                const AutoConstrained &last, Pass pass, std::int32_t &ierr) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  const auto words = static_cast<std::size_t>(nd) + 1;
  std::vector<double> du(words, 0.0), made(words, 0.0), product(words, 0.0);
  std::copy_n(an.solv.begin(), neqns, du.begin());
  const Span<const double> step = Span<const double>(du).sub(0, nd);
  pass.cleared = nullptr;
  if ((ierr = stiffnessMagnitudes(m, an, take, neqns, step, Span<double>(made).sub(0, nd), pass)) !=
      0)
    return {};
  pass.magnitudes = Span<double>(product).sub(0, nd);
  pass.magnitudesOf = step;
  pass.product = true;
  if ((ierr = sstiff(m, an, take, neqns, pass)) != 0) return {};
  const auto eqs = last.listed();
  return worstShare(m, an.idof, neqns, [&](std::int32_t e, std::int64_t k) {
    if (!std::binary_search(eqs.begin(), eqs.end(), e)) return std::pair{0.0, 0.0};
    const auto i = static_cast<std::size_t>(e - 1);
    const double forces = std::abs(product[i]), s = forces + std::abs(an.rload(k));
    return std::pair{keptShare(an.resid(e) - product[i], s, roundingOf(forces, made[i])), s};
  });
}

} // namespace

IncrementFault correctionMechanism(const Model &m, Analysis &an, TakeHistory &take,
                                   Workers &workers, std::int32_t neqns, const Pass &pass,
                                   const AutoConstrained &last, const IterationRoom &room,
                                   std::int32_t &ierr) {
  // An equation constrained automatically that is coupled to others cut a mechanism off: its
  // pivot was zero, whatever the units. The 1.0 the factorization put in its place is no measure
  // against its diagonal: 2.8e-10 of a turn's diagonal in N and mm, 2.8e-4 in kN and m.
  const bool cut = last.count > 0 && coupledAmong(an.stiff, an.maxa, neqns, last);
  const bool noisy = pivotNearZero(an, neqns, room.diag);
  if (!cut && !noisy) return IncrementFault::none;
  const auto dof = [&](std::int64_t at) {
    return fstr("(' node id',i10,' dof',i2)", m.idnp(nodeOf(at)), dofOf(at));
  };
  // Where the correction leaves such an equation the load that the elimination brought to it, it
  // is named by that.
  if (cut) {
    const Worst w = keptAhead(m, an, take, neqns, last, pass, ierr);
    if (ierr != 0) return IncrementFault::none;
    if (w.q > kBackwardError) {
      sayConstrainedKeeps(dof(w.at), w.q);
      return IncrementFault::uncarried;
    }
  }
  if (!noisy) return IncrementFault::none;
  // The increment with the correction, by equation (restrained numbers: the enforced values) and
  // by dof; turns about one axis add up, which is all a measure of how far a part moves needs.
  std::vector<double> made(an.edvec.begin(), an.edvec.end());
  const Span<double> step(made);
  for (std::int32_t e = 1; e <= neqns; ++e) step(e) += an.solv(e);
  std::vector<double> motion(an.ddisp.begin(), an.ddisp.end());
  slvdisp(Span<double>(motion), step, m.coord, m.msnd, an.idof, m.cp->numnp, m.mpctb, m.cp->nummpc,
          m.mpcnd, Trace{});
  const PivotMechanism r =
      pivotMechanism(m, an, take, workers, neqns, room.diag, an.solv, Span<const double>(motion),
                     room.parts, room.sizes, room.loadedNodes, room.a, room.b,
                     Pass{.iteration = 1, .kanal = pass.kanal, .workers = &workers}, ierr);
  if (ierr != 0 || r.move.q == 0.0) return IncrementFault::none;
  sayPivotMechanism(" ** error **", dof(r.move.at), r.move.q, r.pivot);
  return r.pushed ? IncrementFault::uncarried : IncrementFault::mechanism;
}

void trialForces(const Model &m, const Analysis &an, TakeHistory &take, Workers &workers,
                 std::int32_t neqns, std::int32_t kanal, Span<double> into, Span<double> magnitudes,
                 std::int32_t &ierr) {
  Analysis b = an;
  b.fint = into;
  sforce(m, b, take, neqns,
         Pass{.kanal = kanal,
              .commit = false,
              .mode = MaterialMode::laws,
              .workers = &workers,
              .magnitudes = magnitudes},
         ierr);
}

void sayConstrainedKeeps(const std::string &dof, double kept) {
  fput(screenAndListing(),
       "(' ** error **',a,' keeps',1p,e11.3,' of the forces there: its equation was',"
       "' constrained automatically and no element carries its load')",
       dof, kept);
}

} // namespace tamos
