// The verdict on a load case of the linear analysis: refinement steps at pivots near zero, the
// backward error of the solution from its cheap bounds or its exact measures, and the lines that
// say where the solution does not carry its loads.
#include <algorithm>
#include <cmath>

#include "analysis/checks/checks.hpp"
#include "analysis/linear.hpp"
#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// The dof that a solution moving along a mechanism is named by: one that carries a load and that
// the step moves by kMechanism or more (the mechanism leaves that load to nothing), else the
// equation of the pivot near zero that moves the most.
const Worst &moving(const Settled &s) {
  return s.loaded.q >= kMechanism ? s.loaded : s.move;
}

} // namespace

// Whether equation e's pivot fell below kNoisePivot of the diagonal term it had before the
// factorization (in diag).
bool noisePivot(const Analysis &a, Span<const double> diag, std::int32_t e) {
  const double d = std::abs(diag(e));
  return d > 0.0 && std::abs(a.stiff(a.maxa(e))) < kNoisePivot * d;
}

namespace {

// A part of the model that holds no pivot near zero moves only where a refinement step (its
// correction in solv) settles it, by at most kSettled of its solution (the rounding of its
// forces); one whose forces do not follow the factorized stiffness (a gap that the solution
// closes) keeps the one solution, which no step brings to carry its loads: its correction is
// taken back. The largest move of each such part goes in fint, free until the next force pass.
void holdUnsettledParts(const Model &m, Analysis &a, std::int32_t neqns,
                        Span<const std::int32_t> part) {
  if (part.empty()) return;
  const auto root = [&](std::int32_t e) { return std::abs(part(e)); };
  for (std::int32_t e = 1; e <= neqns; ++e) a.fint(e) = 0.0;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k)
    if (const std::int32_t e = a.idof(k); e >= 1 && e <= neqns && !noisyPart(part, e))
      a.fint(root(e)) = std::max(a.fint(root(e)), moveShare(a.idof, neqns, a.edvec, a.solv, e, k));
  for (std::int32_t e = 1; e <= neqns; ++e)
    if (!noisyPart(part, e) && a.fint(root(e)) > kSettled) a.solv(e) = 0.0;
}

} // namespace

// Refinement steps for a solution whose factorization left pivots below kNoisePivot of their
// diagonals: from the state the case started with, each step's force pass without commit gives
// the residual, the factors the correction, and its move at those equations decides: at most
// kSettled, the solution is determined there (a sound model with a stiffness contrast, refined
// until its rounding settles). The steps go on while each correction there is at most half the
// one before; a mechanism's correction stays as large as the solution it came with, step after
// step. A solution left moving by kMechanism or more is put back as it came (its results are
// those of the first solution); one that settles, or keeps moving by less, is kept. A connected
// part without such pivots (part: the connected parts, see connectedParts) moves only where a
// step settles it (holdUnsettledParts). Leaves the state as the case started.
Settled settle(const Model &m, Analysis &a, const StateRows &rows, TakeHistory &take,
               Workers &workers, std::int32_t neqns, std::int32_t icase,
               Span<const std::int32_t> part, Span<const double> diag, Span<double> first,
               std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  Settled out;
  if (!restartCase(m, a, rows, icase, ierr)) return out;
  std::copy_n(a.edvec.begin(), neqns, first.begin());
  auto noise = [&](std::int32_t e) { return noisePivot(a, diag, e); };
  auto move = [&](double by) {
    for (std::int32_t e = 1; e <= neqns; ++e) a.edvec(e) += by * a.solv(e);
    slvdisp(a.ddisp, a.edvec, m.coord, m.msnd, a.idof, cp.numnp, m.mpctb, cp.nummpc, m.mpcnd,
            Trace{});
  };
  auto work = [&]() { // the correction's work on the residual
    double w = 0.0;
    for (std::int32_t e = 1; e <= neqns; ++e) w += a.solv(e) * a.resid(e);
    return w;
  };
  double before = HUGE_VAL; // the largest correction at those equations in the step before
  double s0 = 0.0;          // the last correction's work on the residual it was solved for
  for (;;) {
    if ((ierr = forcePass(m, a, take, workers, neqns, false, Trace{})) != 0) return out;
    // A correction that overshoots (its work on the new residual reversed and above half the
    // old one: a pivot that rounding made far too small) is cut back to where that work
    // vanishes, as an increment's correction is.
    if (const double s1 = out.steps > 0 ? work() : 0.0; s0 > 0.0 && s1 < -kOvershoot * s0) {
      move(s0 / (s0 - s1) - 1.0);
      if ((ierr = forcePass(m, a, take, workers, neqns, false, Trace{})) != 0) return out;
    }
    std::copy_n(a.resid.begin(), neqns, a.solv.begin());
    redbak(a.stiff, a.solv, a.maxa, neqns, &workers);
    if (!finiteAtDofs(a.solv, neqns, "solution", m, a.idof, ierr)) return out;
    holdUnsettledParts(m, a, neqns, part);
    out.move = worstShare(m, a.idof, neqns, [&](std::int32_t e, std::int64_t k) {
      return std::pair{noise(e) ? moveShare(a.idof, neqns, a.edvec, a.solv, e, k) : 0.0, 0.0};
    });
    out.loaded = worstShare(m, a.idof, neqns, [&](std::int32_t e, std::int64_t k) {
      return std::pair{a.rload(k) != 0.0 ? moveShare(a.idof, neqns, a.edvec, a.solv, e, k) : 0.0,
                       0.0};
    });
    double now = 0.0;
    for (std::int32_t e = 1; e <= neqns; ++e)
      if (noise(e)) now = std::max(now, std::abs(a.solv(e)));
    if (out.move.q <= kSettled || now > kRefinementGain * before || out.steps == kRefinementSteps)
      break;
    before = now;
    s0 = work();
    move(1.0);
    ++out.steps;
  }
  if (out.move.q >= kMechanism) {
    // The last step against the one stiffness, at the state it was formed at.
    if (!restartCase(m, a, rows, icase, ierr)) return out;
    gapsAsFormed(m, a);
    if ((ierr = stepEnergies(m, a, take, neqns, a.solv, a.fint,
                             Pass{.iteration = 1, .kanal = 0, .workers = &workers})) != 0)
      return out;
    out.deformed = worstShare(m, a.idof, neqns, [&](std::int32_t e, std::int64_t k) {
                     const bool moved =
                         moveShare(a.idof, neqns, a.edvec, a.solv, e, k) >= kMechanism;
                     return std::pair{moved ? a.fint(e) : 0.0, 0.0};
                   }).q;
  }
  if (out.move.q >= kMechanism && out.steps > 0) {
    std::copy_n(first.begin(), neqns, a.edvec.begin());
    slvdisp(a.ddisp, a.edvec, m.coord, m.msnd, a.idof, cp.numnp, m.mpctb, cp.nummpc, m.mpcnd,
            Trace{});
    out.steps = 0;
  }
  restartCase(m, a, rows, icase, ierr);
  return out;
}

// The backward error of the committing pass from what it gives at no cost: at each free equation
// the residual against sum |f_e| (magnitudes, by equation) + |f_i| (the loads solved for, a.unbal
// by equation), what rounding leaves of it bounded below by roundingOf of the largest of sum
// |f_e|, |K_ii u_i| (diag: the diagonal before the factorization) and the pair sums of the
// stiffness pass times the displacements of their partners (pairs, where formed: they raise the
// bound where every force is zero but for rounding, the in-plane dofs of a plate in bending),
// each no larger than (|K| x)_i. A share found there is at least the one of the exact floor, so
// a solution that passes here passes the exact test too. Only for a case without imposed strains
// or prestress, whose forces are those of the deformation.
Worst cheapBackward(const Model &m, const Analysis &a, std::int32_t neqns,
                    Span<const double> magnitudes, Span<const double> diag,
                    Span<const double> pairs) {
  const auto paired = [&](std::int32_t e) {
    double most = 0.0;
    if (pairs.empty()) return most;
    for (std::int32_t d = 1; d <= kPairWords; ++d) {
      if (e - d >= 1)
        most = std::max(most,
                        pairs(std::int64_t{kPairWords} * (e - 1) + d) * std::abs(a.edvec(e - d)));
      if (e + d <= neqns)
        most = std::max(most, pairs(std::int64_t{kPairWords} * (e + d - 1) + d) *
                                  std::abs(a.edvec(e + d)));
    }
    return most;
  };
  return worstShare(m, a.idof, neqns, [&](std::int32_t e, std::int64_t) {
    const double s = magnitudes(e) + std::abs(a.unbal(e));
    const double floor =
        roundingOf(std::max({magnitudes(e), std::abs(diag(e) * a.edvec(e)), paired(e)}));
    return std::pair{keptShare(a.resid(e), s, floor), s};
  });
}

// The exact measures of the verdict: from the state the case started with, where the case has
// imposed strains or prestress, the forces that they leave at no displacement (a force pass
// without commit: their magnitudes into `imposed`, and the net load, the loads less them, into
// `load`), then the state without them (the initial state, no imposed strain); a force pass
// without commit at the solution gives sum |f_e| of the deformation (`forces`) and the residual,
// where the case has imposed loads or an axial member (whose force the committing pass drops),
// otherwise the committing pass's (`forces` as it came, a.unbal by dof); then (|K_e| x_e)_i of the
// stiffness pass that formed the factorized matrix into `made`. `imposed` must not be a.fint,
// which the passes use. Leaves the state as the
// case started (its prestress and imposed strains) and the total displacements at 0.
std::int32_t exactScale(const Model &m, Analysis &a, const StateRows &rows, TakeHistory &take,
                        Workers &workers, std::int32_t neqns, std::int32_t icase,
                        const ExactRoom &room) {
  const ControlParameters &cp = *m.cp;
  const std::int64_t nd = 6 * std::int64_t{cp.numnp};
  std::int32_t ierr = 0;
  if (!restartCase(m, a, rows, icase, ierr)) return ierr;
  // The passes start from the case's start, where nothing has moved yet (the results, written,
  // hold the displacements).
  std::fill_n(a.disp.begin(), nd, 0.0);
  std::copy_n(a.rload.begin(), nd, room.load.begin());
  const LoadSlot creep = loadSlot(m, icase, kSlotCreep);
  const bool imposed = creep.count > 0 || loadSlot(m, icase, kSlotPrestress).count > 0;
  std::fill_n(room.made.begin(), nd, 0.0);
  if (imposed) {
    std::fill_n(a.ddisp.begin(), nd, 0.0);
    if ((ierr = internalForces(m, a, take, workers, neqns, false, Trace{}, room.made)) != 0)
      return ierr;
    for (std::int64_t k = 1; k <= nd; ++k)
      if (const std::int32_t e = a.idof(k); e >= 1) room.load(k) -= a.fint(e);
    if ((ierr = initialState(m, a, rows)) != 0) return ierr;
    std::fill_n(a.eacel.begin(), rows.numcel, 1.0);
    std::fill_n(a.eicel.begin(), 3 * std::int64_t{rows.numcel}, 0.0);
    slvdisp(a.ddisp, a.edvec, m.coord, m.msnd, a.idof, cp.numnp, m.mpctb, cp.nummpc, m.mpcnd,
            Trace{});
  }
  bool drops = false;
  for (std::int64_t p = 1; p <= cp.nptab && !drops; ++p)
    drops = m.prop(p).kind().form == Formulation::axialMember;
  if (imposed || drops) {
    std::fill_n(room.forces.begin(), nd, 0.0);
    if ((ierr = internalForces(m, a, take, workers, neqns, false, Trace{}, room.forces)) != 0)
      return ierr;
    for (std::int64_t k = 1; k <= nd; ++k)
      if (const std::int32_t e = a.idof(k); e >= 1 && e <= neqns)
        a.resid(e) = room.load(k) - a.fint(e);
  } else {
    for (std::int64_t k = 1; k <= nd; ++k)
      if (const std::int32_t e = a.idof(k); e >= 1 && e <= neqns) a.resid(e) = a.unbal(k);
  }
  std::copy_n(room.made.begin(), nd, room.imposed.begin());
  std::fill_n(room.made.begin(), nd, 0.0);
  gapsAsFormed(m, a);
  ierr = stiffnessMagnitudes(m, a, take, neqns, a.edvec, room.made,
                             Pass{.iteration = 1, .kanal = 0, .workers = &workers});
  if (ierr == 0) restartCase(m, a, rows, icase, ierr);
  if (ierr == 0 && creep.count > 0) crload(a.cells(), rows.numcel, 1, creep, m);
  return ierr;
}

Worst constrainedKeepsExact(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                            std::span<const std::int32_t> eqs,
                            std::span<const std::int32_t> standing, Span<const double> resid,
                            const ExactRoom &room) {
  return worstShare(m, idof, neqns, [&](std::int32_t e, std::int64_t k) {
    if (!std::binary_search(eqs.begin(), eqs.end(), e)) return std::pair{0.0, 0.0};
    const double load = room.load(k), forces = room.forces(e);
    const double s = forces + std::abs(load);
    double floor = roundingOf(forces);
    if (load == 0.0 && std::binary_search(standing.begin(), standing.end(), e))
      floor = std::max(floor, roundingOf(0.0, room.made(e)));
    return std::pair{keptShare(resid(e), s, floor), s};
  });
}

// Whether the verdict finds the solution carrying its loads and determined by the model.
bool carries(const Verdict &v) {
  return v.backward.q <= kBackwardError && v.constrained.q <= kBackwardError && !v.unlisted &&
         v.settled.move.q < kMechanism && v.rigid.move.q == 0.0;
}

// Whether the model shows a mechanism where the solution does not carry its loads: an equation
// constrained automatically keeps its load (or such equations went unlisted), or a pivot that
// rounding may have left of a zero in the connected part of the dof whose residual fails (the
// solution then does not carry its loads there, or moves along it). A part apart from it, sound
// or not, says nothing of it.
bool mechanism(const Verdict &v) {
  return v.constrained.q > kBackwardError || v.unlisted || v.noiseThere || v.rigid.move.q > 0.0;
}

// The linear unbalance warning: a committing pass whose residual (written to the unbalance file)
// keeps above kUnbalanceLinear of s_i at a dof, measured against the lower bounds of s_i
// (cheap) or, where they were not enough, against s_i (scale by equation, the loads' share added
// here, the residual by dof in a.unbal). Says so on the screen and the listing.
void unbalanceWarning(const Model &m, const Analysis &a, const Worst &w) {
  if (w.q <= kUnbalanceLinear || w.at == 0) return;
  fput(screenAndListing(),
       "(' ** warning ** unbalance',1p,e12.4,' at node id',i10,' dof',i2,' is above',e8.1,"
       "' times what its elements'' forces and loads come to there',e12.4,':',/,"
       "' ** warning ** the model is unstable or ill-conditioned, or its forces do not',"
       "' follow its stiffness')",
       std::abs(a.unbal(w.at)), m.idnp(nodeOf(w.at)), dofOf(w.at), kUnbalanceLinear, w.scale);
}

// The lines of a load case whose solution does not carry its loads (level " ** error **" where
// the model shows a mechanism, " ** warning **" otherwise), and of one whose answer keeps fewer
// digits than its contrast allows: on the screen and the listing. Returns the code that ends the
// analysis, or 0.
std::int32_t sayVerdict(const Model &m, const Analysis &a, Span<const double> diag,
                        std::int32_t icase, int steps, const Verdict &v) {
  auto dof = [&](std::int64_t at) {
    at = std::max<std::int64_t>(at, 1);
    return fstr("(' node id',i10,' dof',i2)", m.idnp(nodeOf(at)), dofOf(at));
  };
  const auto pivot = [&](std::int64_t at) {
    const std::int32_t e = a.idof(std::max<std::int64_t>(at, 1));
    return e >= 1 ? std::abs(a.stiff(a.maxa(e)) / diag(e)) : 0.0;
  };
  if (carries(v)) {
    const Worst &w = v.settled.move;
    if (w.q > kDigits)
      fput(screenAndListing(),
           "(' ** warning ** load case',i5,':',a,' keeps about',i2,' digits: a refinement',"
           "' step still moves it by',1p,e10.2,' of its value (its pivot is',e10.2,' of its',"
           "' diagonal: a stiffness contrast near what double precision holds)')",
           icase, dof(w.at), static_cast<int>(std::floor(-std::log10(w.q))), w.q, pivot(w.at));
    return 0;
  }
  const bool error = mechanism(v);
  const char *level = error ? " ** error **" : " ** warning **";
  {
    // A mechanism that no load pushes along: the loads are carried, the answer is not determined.
    if (v.backward.q <= kBackwardError && v.constrained.q <= kBackwardError && !v.unlisted &&
        v.rigid.move.q > 0.0 && !v.rigid.pushed)
      fput(screenAndListing(),
           "(a,' load case',i5,': the solution is not determined by the model:')", level, icase);
    else
      fput(screenAndListing(),
           "(a,' load case',i5,': the solution does not carry its loads (refinement steps',i2,"
           "'):')",
           level, icase, steps);
    if (v.constrained.q > kBackwardError)
      fput(screenAndListing(),
           "(a,a,' keeps',1p,e11.3,' of the forces there: its equation was constrained',"
           "' automatically and no element carries its load')",
           level, dof(v.constrained.at), v.constrained.q);
    else if (v.unlisted)
      fput(screenAndListing(), "(a,a)", level,
           " equations constrained automatically that the factorization did not list may keep"
           " a load");
    else if (v.rigid.move.q > 0.0)
      sayPivotMechanism(level, dof(v.rigid.move.at), v.rigid.move.q, v.rigid.pivot);
    else if (const Worst &w = moving(v.settled);
             w.q >= kMechanism && v.settled.deformed > kStepDeforms)
      sayLostPivot(level, dof(w.at), pivot(v.settled.move.at), w.q);
    else if (w.q >= kMechanism)
      fput(screenAndListing(),
           "(a,a,' moves along a mechanism that rounding alone holds: a refinement step moves',"
           "' it by',1p,e10.2,' of its value (a pivot of',e10.2,' of its diagonal holds it)')",
           level, dof(w.at), w.q, pivot(v.settled.move.at));
    else
      fput(screenAndListing(),
           "(a,a,' keeps',1p,e11.3,' of what its elements'' forces and loads come to there')",
           level, dof(v.backward.at), v.backward.q);
    if (!error)
      fput(screenAndListing(), "(a,a,/,a,a)", level,
           " no equation constrained automatically keeps a load and no pivot is near zero:", level,
           " its elements' forces do not follow the stiffness of the linear analysis (a gap"
           " that the solution closes or opens, a link or support past its first branch): run"
           " it in an incremental analysis");
  }
  return error ? code(TermCode::mechanism) : 0;
}

} // namespace tamos
