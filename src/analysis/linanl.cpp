// The linear analysis: the equations are numbered and the stiffness formed and factorized once;
// every load case is then solved from the initial state, evaluated by one committing force pass
// (refined first when its solution does not carry its loads) and written out.
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/analysis.hpp"
#include "analysis/checks/checks.hpp"
#include "analysis/linear.hpp"
#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"
#include "element/element.hpp"
#include "element/vecaxes.hpp"
#include "setup/eqnum.hpp"
#include "shell/shell.hpp"

namespace tamos {

namespace {

// Six values per node, with the user node id: (I8, 6(1X, 1P E11.4))-like rows of a debug list.
void listNodeRows(const char *title, Span<const double> v, const Model &m, const char *layout) {
  listing().putLine(title);
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n)
    fput(listing(), layout, m.idnp(n), nodeDofs(v, n));
}

// Equation-ordered values four to a line: number, "=>", value.
void listByEquation(const char *title, Span<const double> v, std::int32_t neqns) {
  listing().putLine(title);
  static const Format item("(i6,'=>',1p,e12.4)");
  for (std::int32_t e = 1; e <= neqns; e += 4) {
    std::string text;
    for (std::int32_t j = e; j <= std::min(neqns, e + 3); ++j) {
      StringSink one;
      fput(one, item, j, v(j));
      text += one.take();
    }
    listing().putLine(text);
  }
}

// Initial strains and shell layer stresses are loads of the incremental analysis only: a linear
// case that carries them says that they are left out, lest its results pass for their answer.
// (Enforced displacements in a linear analysis are refused with the deck.)
void warnLeftOut(const Model &m, std::int32_t icase) {
  static const struct {
    std::int32_t slot;
    const char *what;
  } leftOut[] = {{kSlotStrain, "initial-strain loads"}, {kSlotLayer, "shell layer stresses"}};
  for (const auto &[slot, what] : leftOut)
    if (const std::int32_t count = loadSlot(m, icase, slot).count; count > 0)
      fput(screenAndListing(),
           "(' ** warning ** load case',i5,': the linear analysis leaves out its',i8,1x,a)", icase,
           count, what);
}

// Prestress and imposed cell strains act through the element state, not through the load
// vector: their share of the load is minus the internal forces they give at zero displacement,
// found by a force pass without commit (as the incremental analysis starts such increments), so
// that a member free to move takes their deformation instead of leaving it unbalanced. Takes
// those forces off the case's load by equation in `unbal`; false when the pass fails (`ierr`).
bool imposedLoad(const Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                 std::int32_t neqns, std::int32_t icase, Trace tr, std::int32_t &ierr) {
  if (loadSlot(m, icase, kSlotCreep).count <= 0 && loadSlot(m, icase, kSlotPrestress).count <= 0)
    return true;
  if ((ierr = internalForces(m, a, take, workers, neqns, false, tr)) != 0) return false;
  const std::int64_t nd = 6 * static_cast<std::int64_t>(m.cp->numnp);
  for (std::int64_t j = 0; j < nd; ++j)
    if (a.idof[j] > 0) a.unbal(a.idof[j]) -= a.fint(a.idof[j]);
  return true;
}

// The linear analysis keeps no state to save or to restore: a check-point request or a restart
// file is ignored, and says so, lest a later run look for a file that this one never wrote or
// this run pass for the continuation of an earlier one.
void warnNoCheckpoint(const RunBlocks &rb) {
  const auto named = [](const std::array<char, 40> &name) {
    return lentrim(std::string_view(name.data(), name.size()), static_cast<int>(name.size())) > 0;
  };
  const char *ignored[] = {named(rb.ckpfil) ? "writes no check point: the /ckpo card" : nullptr,
                           named(rb.rstfil) ? "reads no restart file: the /rest or /init card"
                                            : nullptr};
  for (const char *what : ignored)
    if (what != nullptr)
      fput(screenAndListing(), "(' ** warning ** the linear analysis ',a,' is ignored')", what);
}

// The refinement for accuracy (kDofUnbalance, kWholeUnbalance): a long chain's first solution.
// Whether the solution carries its loads is the verdict's (kBackwardError), not these shares'.
// The larger of the balance's shares, each against its bound: 1 or below needs no refinement. A
// settled solution (kSettled) is held to the balance of the whole alone.
double excess(const Balance &b, bool settled = false) {
  const double whole = std::max(b.force, b.moment) / kWholeUnbalance;
  return settled ? whole : std::max(b.dof / kDofUnbalance, whole);
}

// The largest magnitude of the first n words of v (from 1).
double largest(Span<const double> v, std::int32_t n) {
  double big = 0.0;
  for (std::int32_t e = 1; e <= n; ++e) big = std::max(big, std::abs(v(e)));
  return big;
}

// A line of the listing with the balance of the committing pass (step < 0) or of refinement step
// `step` (0: the solution of the committing pass, by a force pass without commit).
void listBalance(std::int32_t icase, int step, const Balance &b) {
  const std::string text =
      step < 0 ? std::string("committing pass") : fstr("('refinement step',i3)", step);
  fput(listing(),
       "(' load case',i5,', ',a,': unbalance of one dof',1p,e11.3,', of the whole',e11.3,"
       "' (force)',e11.3,' (moment), of the loads')",
       icase, text, b.dof, b.force, b.moment);
}

// What the refinement of a solution came to: the steps it took and the balance of the solution
// kept.
struct Refined {
  int steps = 0;
  Balance kept;
};

// Refines the solution edvec of load case icase, whose committing force pass left the residual
// `first` out of balance, with the factorized stiffness: each step solves for the residual of the
// step before and adds the correction. The residuals are those of force passes without commit
// from the state the case started with (which the committing pass left): the state is put back
// first, prestress included. Stops when the solution carries its loads, after a step that gains
// too little (kept only when it carries them), after a step that settles the solution (kSettled)
// or after kRefinementSteps steps; keeps in edvec and ddisp the solution of the best balance and
// leaves the state as the case started, for the committing pass to run again.
Refined refine(const Model &m, Analysis &a, const StateRows &rows, TakeHistory &take,
               Workers &workers, std::int32_t neqns, std::int32_t icase, const LoadScale &scale,
               const Balance &first, std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  const Trace quiet{};
  Refined out{.kept = first};
  listBalance(icase, -1, first);
  if (!restartCase(m, a, rows, icase, ierr)) return out;
  // The best solution so far, by equation (dload is free once the case's loads are assembled).
  const Span<double> best = a.dload;
  std::copy_n(a.edvec.begin(), neqns, best.begin());
  if ((ierr = forcePass(m, a, take, workers, neqns, false, quiet)) != 0) return out;
  out.kept = balance(m, a.idof, a.resid, neqns, scale);
  listBalance(icase, 0, out.kept);
  double kept = excess(out.kept);
  Balance prev = out.kept; // the balance of the step before
  while (kept > 1.0 && out.steps < kRefinementSteps) {
    std::copy_n(a.resid.begin(), neqns, a.solv.begin());
    redbak(a.stiff, a.solv, a.maxa, neqns, &workers);
    if (!finiteAtDofs(a.solv, neqns, "solution", m, a.idof, ierr)) return out;
    for (std::int32_t e = 1; e <= neqns; ++e) a.edvec(e) += a.solv(e);
    slvdisp(a.ddisp, a.edvec, m.coord, m.msnd, a.idof, cp.numnp, m.mpctb, cp.nummpc, m.mpcnd,
            quiet);
    if ((ierr = forcePass(m, a, take, workers, neqns, false, quiet)) != 0) return out;
    const Balance now = balance(m, a.idof, a.resid, neqns, scale);
    listBalance(icase, ++out.steps, now);
    const bool settled = largest(a.solv, neqns) <= kSettled * largest(a.edvec, neqns);
    const double e = excess(now, settled);
    // A step gains when it halves the excess, or that of the whole: what rounding leaves of a
    // stiff member's force at its dofs may not shrink while the whole comes into balance. It
    // also gains when it halves the whole's force or moment share and no share of the kept
    // balance grows: the rounding of a stiff spring's force across an offset leaves a couple
    // that no step takes away while the force comes into balance. (A share of 0 does not halve:
    // a free body's steps, each adding the same rigid motion, leave every share as it was.)
    const bool halved = e <= kRefinementGain * kept;
    const Balance &b = out.kept;
    const bool better =
        now.dof <= b.dof && now.force <= b.force && now.moment <= b.moment &&
        (now.force < kRefinementGain * b.force || now.moment < kRefinementGain * b.moment);
    const bool gained =
        halved || better || excess(now, true) <= kRefinementGain * excess(prev, true);
    prev = now;
    // The solution kept is the one of the best balance: a step that does not halve its excess is
    // kept only when it carries the loads, or when it is better in every share.
    if (halved || better || e <= 1.0) {
      out.kept = now;
      kept = e;
      std::copy_n(a.edvec.begin(), neqns, best.begin());
    }
    if (!gained || settled) break;
  }
  std::copy_n(best.begin(), neqns, a.edvec.begin());
  slvdisp(a.ddisp, a.edvec, m.coord, m.msnd, a.idof, cp.numnp, m.mpctb, cp.nummpc, m.mpcnd, quiet);
  restartCase(m, a, rows, icase, ierr);
  return out;
}

// The committing force pass of a linear load case again, and its results written, as the run's
// checks ask for them (ModelChecks::linearCase).
class CaseSteps final : public LinearCaseSteps {
public:
  CaseSteps(const Model &m, Analysis &a, const StateRows &rows, AnalysisTables &t,
            TakeHistory &take, Workers &workers, std::int32_t neqns, std::int32_t icase, Trace tr)
      : m_(m), a_(a), rows_(rows), t_(t), take_(take), workers_(workers), neqns_(neqns),
        icase_(icase), tr_(tr) {}

  std::int32_t commit(Span<double> magnitudes) override {
    return forcePass(m_, a_, take_, workers_, neqns_, true, tr_, magnitudes);
  }

  // The committed state's residual gathered (unbalance at free dofs, reactions at restrained
  // ones), its displacements, and the result files and printed results of the case.
  std::int32_t writeResults() override {
    const ControlParameters &cp = *m_.cp;
    const std::int64_t nd = 6 * static_cast<std::int64_t>(cp.numnp);
    std::int32_t ierr = 0;
    if (!finiteState(m_, a_, ierr)) return ierr;
    if (tr_.at(1)) listByEquation(" residual vector ", a_.resid, neqns_);
    std::copy_n(a_.ddisp.begin(), nd, a_.disp.begin());
    for (std::int64_t j = 0; j < nd; ++j)
      if (a_.idof[j] != 0) a_.unbal[j] = a_.resid(std::abs(a_.idof[j]));
    // A value that the result files cannot hold ends the analysis as a non-finite one does.
    if (stepWritten(1, m_.lcout(icase_)) && !fitsResultFiles(m_, a_, rows_, ierr)) return ierr;
    wrstep(t_.rs, cp, icase_, m_.lcset(icase_), 1, m_.lcout(icase_), a_, rows_);
    prtres(icase_, m_.lcset(icase_), 1, m_.lcPrint(icase_), m_, a_,
           Span<const std::int32_t>(t_.tabs.counts));
    return 0;
  }

private:
  const Model &m_;
  Analysis &a_;
  const StateRows &rows_;
  AnalysisTables &t_;
  TakeHistory &take_;
  Workers &workers_;
  std::int32_t neqns_, icase_;
  Trace tr_;
};

// Load case icase of the linear analysis, from the initial state: its loads in full, one solution
// with the factorized stiffness, one committing force pass, and its results written. A solution
// that does not carry its loads is refined first (refine); the run's checks then judge it
// (ModelChecks::linearCase), and one that cannot be brought to carry its loads writes its results
// and, where the model shows a mechanism, ends the analysis with code(TermCode::mechanism).
// Returns the error word.
std::int32_t linearCase(const Model &m, Analysis &a, const StateRows &rows, AnalysisTables &t,
                        TakeHistory &take, Workers &workers, std::int32_t neqns,
                        ModelChecks &checks, std::int32_t icase) {
  const ControlParameters &cp = *m.cp;
  const std::int32_t numnp = cp.numnp;
  const std::int64_t nd = 6 * static_cast<std::int64_t>(numnp);
  std::int32_t ierr = 0;
  // Every case starts from the initial state of every state word.
  if ((ierr = initialState(m, a, rows)) != 0) return ierr;
  for (std::int64_t k = 0; k < rows.numcel; ++k) a.eacel[k] = 1.0;
  std::fill_n(a.ddisp.begin(), nd, 0.0);
  zero2v(a.rload, a.disp, numnp);

  // The case is the one increment 1: traced at the deck's level when the case and the
  // increment are the ones asked for (0 asks for every one).
  Trace tr{cp.kdebug};
  tr.level = (cp.kdcase == 0 || cp.kdcase == icase) ? cp.kdebug : 0;
  if (cp.kdstep != 0 && cp.kdstep != 1) tr.level = 0;

  fput(listing(), "(/40('*')/' icase=',i5,' istep=',i5)", icase, 1);

  std::fill_n(a.eicel.begin(), 3 * static_cast<std::int64_t>(rows.numcel), 0.0);
  std::fill_n(a.resid.begin(), nd, 0.0);
  std::fill_n(a.dload.begin(), nd, 0.0);
  std::fill_n(a.edvec.begin(), nd, 0.0);

  // Loads in full, in this order: creep, element loads, prestress, acceleration, nodal forces,
  // surface pressure.
  static const std::int32_t order[] = {kSlotCreep, kSlotElement, kSlotPrestress,
                                       kSlotAccel, kSlotForce,   kSlotPressure};
  for (const std::int32_t k : order) {
    const LoadSlot s = loadSlot(m, icase, k);
    if (s.count <= 0) continue;
    switch (k) {
    case kSlotCreep:
      crload(a.cells(), rows.numcel, 1, s, m);
      break;
    case kSlotElement:
      elload(a.dload, 1, s, m, a.leqns, a.leqqb, a.idof, t.g3, tr);
      break;
    case kSlotPrestress:
      psload(m, a, 1, s, ierr, tr);
      if (ierr != 0) lput(listing(), " after psload ierr=", ierr);
      break;
    case kSlotAccel:
      acload(a.dload, 1, s, m, a, tr);
      break;
    case kSlotForce:
      nfload(a.dload, 1, s, a.idof, m, tr);
      break;
    default:
      prsload(a.dload, 1, s, a.idof, m, t.shp, tr);
      break;
    }
    if (ierr != 0) return ierr;
  }
  warnLeftOut(m, icase);

  for (std::int64_t j = 0; j < nd; ++j)
    if (a.idof[j] > 0) a.rload[j] += a.dload(a.idof[j]);
  if (tr.at(1)) listNodeRows(" load vector(rload)", a.rload, m, "(i8,1p,6e12.4)");
  autocon(m, a, neqns, checks.constrained(), checks.diagonal());

  for (std::int64_t j = 0; j < nd; ++j)
    if (a.idof[j] > 0) a.unbal(a.idof[j]) = a.rload[j];
  if (!imposedLoad(m, a, take, workers, neqns, icase, tr, ierr)) return ierr;
  std::copy_n(a.unbal.begin(), nd, a.resid.begin());
  std::copy_n(a.resid.begin(), neqns, a.solv.begin());
  const LoadScale scale = loadScale(m, a.idof, a.solv, neqns);
  if (tr.at(1)) listByEquation(" load vector(before redbak)* ", a.solv, neqns);

  redbak(a.stiff, a.solv, a.maxa, neqns, &workers);
  if (!finiteAtDofs(a.solv, neqns, "solution", m, a.idof, ierr)) return ierr;
  if (tr.at(1)) listByEquation(" load vector(after redbak)***", a.solv, neqns);

  for (std::int32_t e = 1; e <= neqns; ++e) a.edvec(e) += a.solv(e);
  slvdisp(a.ddisp, a.edvec, m.coord, m.msnd, a.idof, numnp, m.mpctb, cp.nummpc, m.mpcnd, tr);
  if (tr.at(1))
    listNodeRows(" ** incremental disp(ddisp) in sub lodinc **", a.ddisp, m,
                 "(i10,'=>',1p,6e11.4)");

  // The committing pass keeps the magnitudes of the elements' forces for the checks.
  const Span<double> magnitudes = checks.magnitudes();
  std::fill_n(magnitudes.begin(), nd, 0.0);
  if ((ierr = forcePass(m, a, take, workers, neqns, true, tr, magnitudes)) != 0) return ierr;
  const Balance first = balance(m, a.idof, a.resid, neqns, scale);
  Refined refined{.kept = first};
  const bool refining = excess(first) > 1.0;
  if (refining) {
    refined = refine(m, a, rows, take, workers, neqns, icase, scale, first, ierr);
    if (ierr != 0) return ierr;
  }
  CaseSteps steps(m, a, rows, t, take, workers, neqns, icase, tr);
  return checks.linearCase(m, a, rows, take, workers, neqns, icase, refined.steps, refining, steps);
}

} // namespace

// The internal forces fint (by equation) of a pass over the elements at the displacements ddisp
// from the state the case started with, in the linear analysis's pass: elastic, at the initial
// geometry; commit: the pass commits the state. Returns the error word of the pass.
// With `magnitudes` not empty the pass adds there the magnitudes of the elements' forces (sum over
// the elements of |f_e| at each equation number).
std::int32_t internalForces(const Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                            std::int32_t neqns, bool commit, Trace tr, Span<double> magnitudes) {
  std::int32_t ierr = 0;
  std::fill_n(a.fint.begin(), 6 * static_cast<std::int64_t>(m.cp->numnp), 0.0);
  sforce(m, a, take, neqns,
         Pass{.kanal = 0,
              .commit = commit,
              .mode = MaterialMode::elastic,
              .trace = tr,
              .workers = &workers,
              .magnitudes = magnitudes},
         ierr);
  return ierr;
}

// The state every load case starts from: every state word at its initial value and the shell
// corner normals built anew. Returns the error word of stinit.
std::int32_t initialState(const Model &m, Analysis &a, const StateRows &rows) {
  const ControlParameters &cp = *m.cp;
  std::int32_t ierr = 0;
  for (std::int32_t r = 1; r <= rows.numns; ++r) {
    a.nsst1(r) = 0.0;
    a.instaRow(r)(3) = 0;
  }
  stinit(m, a, rows, ierr);
  if (ierr != 0) return ierr;
  std::int32_t shflag = 0;
  shaxes(m.coord0, m.rptab, m.lpros4, m.lnods4, m.shax, m.shthk, cp.numels, cp.lpreal, shflag);
  return 0;
}

// Brings load case icase back to the state it started with: the initial state and its prestress.
// False when that fails (ierr).
bool restartCase(const Model &m, Analysis &a, const StateRows &rows, std::int32_t icase,
                 std::int32_t &ierr) {
  if ((ierr = initialState(m, a, rows)) != 0) return false;
  if (const LoadSlot s = loadSlot(m, icase, kSlotPrestress); s.count > 0)
    psload(m, a, 1, s, ierr, Trace{});
  return ierr == 0;
}

// The initial state marks every gap closed; the one stiffness of this analysis takes each gap as
// its initial distance leaves it (closed at or below the gap length, open above), as the force
// pass will find it.
void gapsAsFormed(const Model &m, Analysis &a) {
  for (std::int32_t e = 1; e <= m.cp->numel; ++e) {
    const std::int32_t p = m.elementRef(e).property();
    if (m.prop(p).kind().type != ElemType::gap) continue;
    const std::int32_t r = m.elementRef(e).stateRow();
    a.igsta(r) = a.gapst(r) <= m.prop(p).real(PropReal::Gap::Distance) ? 1 : 0;
  }
}

// Internal forces at the displacements ddisp from the state the case started with, and the
// residual rload - fint at every equation number. commit: the pass commits the state (the one
// that gives the case its results). Returns the error word of the pass or of a residual that is
// not finite.
std::int32_t forcePass(const Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                       std::int32_t neqns, bool commit, Trace tr, Span<double> magnitudes) {
  std::int32_t ierr = internalForces(m, a, take, workers, neqns, commit, tr, magnitudes);
  if (ierr != 0) return ierr;
  const std::int64_t nd = 6 * static_cast<std::int64_t>(m.cp->numnp);
  for (std::int64_t j = 0; j < nd; ++j)
    if (a.idof[j] > 0) a.resid(a.idof[j]) = a.rload[j] - a.fint(a.idof[j]);
  finiteAtDofs(a.resid, static_cast<std::int32_t>(nd), "residual", m, a.idof, ierr);
  return ierr;
}

std::int32_t linanl(const Model &m, Analysis &an, const StateRows &rows, const RunBlocks &rb,
                    AnalysisTables &t, TakeHistory &take, Workers &workers,
                    std::int64_t nwktlPlaced, std::int64_t realFree, const std::string &deckText) {
  const ControlParameters &cp = *m.cp;
  const std::int32_t numnp = cp.numnp;
  const std::int64_t nd = 6 * static_cast<std::int64_t>(numnp);
  std::int32_t ierr = 0;
  // The print level of the stages before the load cases; each case then sets its own.
  Trace tr{cp.kdebug};
  warnNoCheckpoint(rb);

  shpq4(t.shp);
  gaustab(t.tabs);
  gauss3(t.g3);
  for (std::int64_t k = 0; k < rows.numcel; ++k) an.eacel[k] = 1.0;

  if (cp.numel > 0) setori(an.dvec1, an.dvec2, m.coord, m.vvec, m.lpros, m.lnods, cp.numel);
  if (ElementFault fault; cp.numqb > 0 && qbdir(an.dvecq1, an.dvecq2, m.coord, m.vvec, m.lproqb,
                                                m.lnodqb, cp.numqb, m.idqb, fault) != 0) {
    return fault.code(); // a beam without axes: reported
  }
  std::int32_t shflag = 0;
  shaxes(m.coord0, m.rptab, m.lpros4, m.lnods4, m.shax, m.shthk, cp.numels, cp.lpreal, shflag);

  opnres(t.rs, deckText, cp.numels, rows.numns, rows.numcel);

  // Equation numbers once, from the supports, ties and /sets digits only.
  std::fill(an.idof.begin(), an.idof.end(), 0);
  std::int32_t neqns = 0;
  std::int64_t nwktl = 0;
  setdof(an.idof, numnp, cp.numspc, cp.nummpc, cp.numndeq, rb.isets, m.ispc, m.mpcnd, m.ndeqtb,
         m.msnd);
  ifpre(neqns, an.idof, numnp, m.idnp, tr);
  leqnset(an.mht, an.leqns, an.leqqb, neqns, cp.numel, cp.numqb, cp.numels, an.idof, m.lnods,
          m.lnodqb, m.lnods4, m.idAll, tr);
  mpcHeights(an.mht, m, an.leqns, an.leqqb, an.idof, neqns);
  diagadr(an.maxa, an.mht, neqns, nwktl);
  jsinfset(m.jsinf, m, an.leqns, an.leqqb, an.idof, tr);

  // The exact skyline may outgrow the set-up's estimate (ties and extension groups): its excess
  // must fit the real words after the placed matrix before the matrix is touched.
  if (nwktl > nwktlPlaced) {
    chkstor(nwktl - nwktlPlaced, 0, realFree, 0, ierr);
    if (ierr != 0) {
      clsres(t.rs);
      return ierr;
    }
  }
  Analysis a = an;
  a.stiff = Span<double>(an.stiff.data(), nwktl + 1);

  // The single stiffness must see the state every load case starts from (gap rows, seeded
  // histories, sliding supports): the state the per-case reset below gives.
  for (std::int32_t r = 1; r <= rows.numns; ++r) {
    a.nsst1(r) = 0.0;
    a.instaRow(r)(3) = 0;
  }
  stinit(m, a, rows, ierr);
  if (ierr != 0) {
    clsres(t.rs);
    return ierr;
  }
  gapsAsFormed(m, a);

  std::fill_n(a.ddisp.begin(), nd, 0.0);
  std::fill_n(a.disp.begin(), nd, 0.0);
  // The pair sums of the element matrices, for the verdict's cheap bounds, in the free real words
  // after the skyline (none where they do not fit: the exact measures then decide alone).
  Span<double> pairs;
  if (const std::int64_t at = std::max<std::int64_t>(0, nwktl - nwktlPlaced),
      words = kPairWords * std::int64_t{neqns};
      at + words <= realFree) {
    pairs = a.rwk.sub(at, words);
    std::fill(pairs.begin(), pairs.end(), 0.0);
  }
  // The profile is cleared by the stiffness pass, column by column as it adds to them.
  std::int32_t cleared = 0;
  ierr = sstiff(m, a, take, neqns,
                Pass{.iteration = 1,
                     .kanal = 0,
                     .trace = tr,
                     .workers = &workers,
                     .cleared = &cleared,
                     .pairs = pairs});
  if (ierr != 0) {
    // An element that cannot be formed: its message is written; no case runs.
    clsres(t.rs);
    return ierr;
  }
  // The equations constrained automatically are said again in every load case, with the loads
  // the case puts on them.
  AutoConstrained constrained = constrainedList(a, neqns);
  // The run's checks keep each equation's diagonal term before the factorization, for the ratio
  // of its pivot to it, and how many pivots fell below kNoisePivot of theirs.
  ModelChecks checks(m, 0);
  std::int64_t noisy = 0;
  skydcmp(a.stiff, a.maxa, neqns, 1, ierr,
          SkylineOptions{.workers = &workers, .diagonal = checks.diagonal(), .noisy = &noisy},
          &constrained);
  if (ierr != 0) {
    clsres(t.rs);
    return ierr;
  }
  checks.factorized(a, neqns, constrained, noisy, pairs);

  for (std::int32_t icase = 1; icase <= cp.nlcase && ierr == 0; ++icase)
    ierr = linearCase(m, a, rows, t, take, workers, neqns, checks, icase);
  clsres(t.rs);
  return ierr;
}

} // namespace tamos
