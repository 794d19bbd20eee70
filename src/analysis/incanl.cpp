// The incremental analysis: the load cases are successive stages applied in equal increments,
// each increment iterated to equilibrium, committed and written out; the state carries over from
// one case to the next, and a run can start from a check point of an earlier one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "analysis/analysis.hpp"
#include "analysis/checks/checks.hpp"
#include "analysis/ckpt.hpp"
#include "analysis/increment.hpp"
#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"
#include "element/element.hpp"
#include "element/vecaxes.hpp"
#include "setup/eqnum.hpp"
#include "shell/shell.hpp"

namespace tamos {

namespace {

// The order in which an increment applies its loads, and whether each kind is a load other than a
// force (one that needs the starting force pass and that the arc length method refuses).
struct LoadKind {
  std::int32_t slot;
  bool nonForce;
};
constexpr LoadKind kLoadOrder[] = {
    {kSlotStrain, true},    {kSlotCreep, true},    {kSlotElement, false},
    {kSlotPrestress, true}, {kSlotLayer, true},    {kSlotAccel, false},
    {kSlotForce, false},    {kSlotEnforced, true}, {kSlotPressure, false},
};

// Whether load case icase deforms elements by loads of their own: prestress, imposed strains,
// creep or shell layer stresses.
bool imposesDeformations(const Model &m, std::int32_t icase) {
  return std::ranges::any_of(std::array{kSlotPrestress, kSlotStrain, kSlotCreep, kSlotLayer},
                             [&](std::int32_t k) { return loadSlot(m, icase, k).count > 0; });
}

// Numbers the equations of load case icase: every dof restrained, then freed where an element
// stiffens it, the supports, ties and /sets digits, and the enforced displacements of the case.
// A nodal force on a dof that stays restrained only because no element stiffens it is named, and
// true is returned: no element carries it.
bool numberCase(const Model &m, Analysis &an, const RunBlocks &rb, std::int32_t icase, Trace tr,
                std::int32_t &neqns, std::int64_t &nwktl) {
  const ControlParameters &cp = *m.cp;
  dofflag(an.idof, m);
  for (std::int64_t k = 1; k <= 6 * std::int64_t{cp.numnp}; ++k)
    if (an.idof(k) == 1) an.idof(k) = kNoStiffness;
  setdof(an.idof, cp.numnp, cp.numspc, cp.nummpc, cp.numndeq, rb.isets, m.ispc, m.mpcnd, m.ndeqtb,
         m.msnd);
  edfix(an.idof, loadSlot(m, icase, kSlotEnforced));
  const bool uncarried = nostiff(m, an.idof, loadSlot(m, icase, kSlotForce));
  ifpre(neqns, an.idof, cp.numnp, m.idnp, tr);
  leqnset(an.mht, an.leqns, an.leqqb, neqns, cp.numel, cp.numqb, cp.numels, an.idof, m.lnods,
          m.lnodqb, m.lnods4, m.idAll, tr);
  mpcHeights(an.mht, m, an.leqns, an.leqqb, an.idof, neqns);
  diagadr(an.maxa, an.mht, neqns, nwktl);
  jsinfset(m.jsinf, m, an.leqns, an.leqqb, an.idof, tr);
  return uncarried;
}

// What the loads of an increment come to: the number of loads other than forces among them, and
// the error word (a prestress error ends the increment with its count).
struct Loaded {
  std::int32_t nonForce = 0;
  bool prestress = false; // a prestress load wrote into the committed state
  std::int32_t ierr = 0;
};

// Applies the loads of one increment in their order.
Loaded applyLoads(const Model &m, Analysis &a, const AnalysisTables &t, std::int32_t numcel,
                  std::int32_t icase, Trace tr) {
  const std::int32_t nincr = caseIncrements(m, icase);
  Loaded out;
  std::int32_t &nonForce = out.nonForce, &ierr = out.ierr;
  for (const LoadKind &k : kLoadOrder) {
    const LoadSlot s = loadSlot(m, icase, k.slot);
    if (s.count <= 0) continue;
    if (k.nonForce) ++nonForce;
    switch (k.slot) {
    case kSlotStrain:
      isload(a.cells(), nincr, s, m);
      break;
    case kSlotCreep:
      crload(a.cells(), numcel, nincr, s, m);
      break;
    case kSlotElement:
      elload(a.dload, nincr, s, m, a.leqns, a.leqqb, a.idof, t.g3, tr);
      break;
    case kSlotPrestress:
      out.prestress = true;
      psload(m, a, nincr, s, ierr, tr);
      if (ierr != 0) lput(listing(), " after psload ierr=", ierr);
      break;
    case kSlotLayer:
      lsload(a.sgsh, m.cp->lshsta, nincr, s);
      break;
    case kSlotAccel:
      acload(a.dload, nincr, s, m, a, tr);
      break;
    case kSlotForce:
      nfload(a.dload, nincr, s, a.idof, m, tr);
      break;
    case kSlotEnforced:
      edload(a.edvec, nincr, s, a.idof, m, tr);
      break;
    default:
      prsload(a.dload, nincr, s, a.idof, m, t.shp, tr);
      break;
    }
    if (ierr != 0) break;
  }
  return out;
}

void listLoads(const Model &m, const Analysis &a) {
  listing().putLine(" load vector(rload)");
  static const Format row("(i8,1p,6e12.4)");
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n)
    fput(listing(), row, m.idnp(n), nodeDofs(a.rload, n));
}

// An increment of a load case whose method is the arc length: refused (-30) when it carries a
// load other than a force; otherwise solved by load increments, as there is no arc length solver,
// which the case says once (`announced`). False when the analysis must end.
bool arcLength(std::int32_t icase, std::int32_t nonForce, bool &announced, std::int32_t &ierr) {
  if (nonForce > 0) {
    lput(listing(), " *** error **");
    lput(listing(), " arc length method can be applied to nordal ",
         "forces or  element forces only");
    ierr = code(TermCode::arcLength);
    return false;
  }
  if (!announced)
    fput(screenAndListing(),
         "(' ** load case',i5,': no arc length solver, solved by load increments')", icase);
  announced = true;
  return true;
}

// The start of the analysis: the initial state, or the state of the restart file with the
// start point after its saved step. Returns false when the run must end at once, without result
// files and without status file.
bool startState(Model &m, Analysis &an, TakeHistory &take, const SetupResults &setup,
                const StateRows &rows, const RunBlocks &rb, const AnalysisControls &ac,
                std::array<std::int32_t, 2> &start, double &forceScale, std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  start = {1, 1};
  forceScale = 0.0;
  if (ac.irest != 0) {
    rstart(m, an, take, setup, ac, rb, start, forceScale, ierr);
    return ierr == 0;
  }
  stinit(m, an, rows, ierr);
  if (ierr != 0) return true;
  if (cp.numel > 0) setori(an.dvec1, an.dvec2, m.coord, m.vvec, m.lpros, m.lnods, cp.numel);
  if (ElementFault fault; cp.numqb > 0 && qbdir(an.dvecq1, an.dvecq2, m.coord, m.vvec, m.lproqb,
                                                m.lnodqb, cp.numqb, m.idqb, fault) != 0) {
    ierr = fault.code(); // a beam without axes: reported
    return true;
  }
  zero2v(an.rload, an.disp, cp.numnp);
  if (cp.numels > 0) {
    std::int32_t shflag = 0;
    shaxes(m.coord0, m.rptab, m.lpros4, m.lnods4, m.shax, m.shthk, cp.numels, cp.lpreal, shflag);
  }
  return true;
}

// Where the load cases end: the error word, and the case and increment in progress when an error
// ended the analysis, or one past the last ones after a normal end.
struct CasesOutcome {
  std::int32_t ierr = 0;
  std::int32_t icase = 0, istep = 0;
  bool saved = false; // the check point was written
};

// A check point that /ckpo asks for at a step of the load cases that the run did not reach (it
// stopped before, or a restart started after it) is not written: said on the screen and in the
// listing at the end.
void warnUnsaved(const RunBlocks &rb, bool saved) {
  if (saved || rb.ckpoLine == 0 || rb.ckpoUnmatched || rb.ickpo[0] < 1) return;
  const std::string name = rb.checkPointFile();
  fput(screenAndListing(),
       "(' ** warning ** the check point ',a,' was not written: the run did not reach load"
       " case',i5,', increment',i8,', at which /ckpo on line',i8,' asks for it')",
       name, rb.ickpo[0], rb.ickpo[1], rb.ckpoLine);
}

// The progress line of an increment, on the listing and, with the time elapsed since the run
// started, on the screen.
void announceIncrement(std::int32_t icase, std::int32_t istep, std::int32_t nincr,
                       const RunBlocks &rb) {
  // A case may have up to 999,999,999 increments (columns of 9 on the /anal card): counts beyond
  // the fields are written in full.
  static const Format lst("(/,/,' Load case no.=',i5,' increment/total increments=',i5,'/',i5)",
                          IntOverflow::widen);
  static const Format scr(
      "(/,/,' Load case no.=',i5,' increment/total increments=',i5,'/',i5,'  elapsed',f10.2,"
      "' s')",
      IntOverflow::widen);
  fput(listing(), lst, icase, istep, nincr);
  fput(screen(), scr, icase, istep, nincr, rb.clock.elapsed());
}

// What every increment starts from: no imposed cell strain, no load, residual or solution yet.
void startIncrement(Analysis &a, const StateRows &rows, std::int64_t nd) {
  std::fill_n(a.eacel.begin(), rows.numcel, 1.0);
  std::fill_n(a.eicel.begin(), 3 * std::int64_t{rows.numcel}, 0.0);
  std::fill_n(a.resid.begin(), nd, 0.0);
  std::fill_n(a.dload.begin(), nd, 0.0);
  std::fill_n(a.edvec.begin(), nd, 0.0);
}

// Adds the increment's loads (dload, by equation) into the loads so far (rload, by dof) and into
// the residual, and keeps the displacements so far of the free equations in iterv.
void addLoads(Analysis &a, std::int32_t neqns, std::int64_t nd) {
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = a.idof(k); e > 0) {
      a.rload(k) += a.dload(e);
      a.resid(e) += a.dload(e);
    }
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = a.idof(k); e > 0 && e <= neqns) a.iterv(e) = a.disp(k);
}

// Unbalance at free dofs, reactions at restrained ones, the master's value at tied ones.
void gatherUnbalance(Analysis &a, std::int64_t nd) {
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = a.idof(k); e != 0) a.unbal(k) = a.resid(std::abs(e));
}

// Whether load case icase is under load control: it carries forces (nodal, element, acceleration,
// pressure) and no enforced displacements, which would control its path instead. A path under
// displacement control may descend after a peak, with a tangent that is not positive definite
// about the free dofs, and that is its answer; under load control such a tangent marks an
// equilibrium past a limit or bifurcation point.
bool underLoadControl(const Model &m, std::int32_t icase) {
  if (loadSlot(m, icase, kSlotEnforced).count > 0) return false;
  for (const LoadKind &k : kLoadOrder)
    if (!k.nonForce && loadSlot(m, icase, k.slot).count > 0) return true;
  return false;
}

// Runs the load cases from the start point; ckrun.print is the model print that a check point
// carries.
CasesOutcome runCases(Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                      AnalysisTables &t, const SetupResults &setup, const StateRows &rows,
                      const AnalysisControls &ac, const RunBlocks &rb, std::int64_t realFree,
                      const std::array<std::int32_t, 2> &start, CheckPointRun &ckrun) {
  CasesOutcome out;
  std::int32_t &icase = out.icase, &istep = out.istep, &ierr = out.ierr;
  const ControlParameters &cp = *m.cp;
  const std::int32_t numnp = cp.numnp;
  const std::int64_t nd = 6 * std::int64_t{numnp};
  // The print level in force: the deck's until the first case; then each case's, and within it
  // each increment's. The numbering of a case runs at the level the increment before it left.
  Trace tr{cp.kdebug};
  // The checks of the run: what they keep from one increment to the next.
  ModelChecks checks(m, ac.kanal);
  icase = start[0];
  istep = start[1];
  // A start point past the last case leaves nothing to run: the status reads as after the last
  // increment.
  if (icase > cp.nlcase && cp.nlcase > 0) istep = caseIncrements(m, cp.nlcase) + 1;

  for (; icase <= cp.nlcase; ++icase) {
    const std::int32_t nincr = caseIncrements(m, icase);
    istep = icase == start[0] ? start[1] : 1;

    // Equations and skyline of the case. The case's enforced displacements restrain their dofs,
    // so the skyline may outgrow the set-up's estimate: the excess must fit in the free real
    // words after the placed matrix before the matrix is touched.
    std::int32_t neqns = 0;
    std::int64_t nwktl = 0;
    const bool uncarried = numberCase(m, an, rb, icase, tr, neqns, nwktl);
    chkstor(12 * std::int64_t{numnp} + 1 + std::max<std::int64_t>(0, nwktl - setup.nwktl), -1,
            realFree, 0, ierr);
    if (ierr != 0) return out;
    Analysis a = an;
    a.stiff = Span<double>(an.stiff.data(), nwktl + 1);

    const std::int32_t caseLevel = (cp.kdcase == 0 || cp.kdcase == icase) ? cp.kdebug : 0;
    tr.level = caseLevel;
    const std::int32_t method = m.lcmeth(icase);
    bool announced = false;
    checks.startCase(m, a.idof, neqns, istep,
                     CaseKind{.loadControl = underLoadControl(m, icase),
                              .imposed = imposesDeformations(m, icase),
                              .uncarried = uncarried});

    for (; istep <= nincr; ++istep) {
      announceIncrement(icase, istep, nincr, rb);
      tr.level = (cp.kdstep == 0 || cp.kdstep == istep) ? caseLevel : 0;
      startIncrement(a, rows, nd);
      // ddisp keeps the last increment until the first solution of this one rebuilds it: the
      // first stiffness pass forms the line elements at that predicted increment, a tangent close
      // to the one the increment ends with, but for the beams under large displacements and the
      // trusses on their chords, which it forms at the start of the increment (see sstiff.cpp).
      // The shells, whose stiffness pass takes its stresses from the increment it is given, form
      // that pass at the committed state (Pass::predicted).

      const Loaded loads = applyLoads(m, a, t, rows.numcel, icase, tr);
      ierr = loads.ierr;
      if (ierr != 0) return out;
      const std::int32_t nonForce = loads.nonForce;

      addLoads(a, neqns, nd);
      checks.loadsApplied(m, a, istep, nincr);
      if (tr.at(1)) listLoads(m, a);

      if (method != 0 && !arcLength(icase, nonForce, announced, ierr)) return out;
      const IncrementOutcome inc =
          lodinc(m, a, take, workers, neqns, ac, nonForce, loads.prestress, tr, checks);
      if ((ierr = checks.iterated(m, a, neqns, inc, icase, istep)) != 0) return out;

      fput(screenAndListing(),
           "(/,'** Convergence Check ** ',' total iterations=',i5,/,' Error: ewi=',1p,e12.4,"
           "' epi=',e12.4)",
           inc.passes, inc.ewi, inc.epi);
      // The checks of the converged increment (its coordinates and displacements updated).
      const IncrementEnd end = checks.increment(m, a, take, workers, neqns, inc, icase, istep, tr);
      if ((ierr = end.ierr) != 0) return out;
      gatherUnbalance(a, nd);

      // A value that the result files cannot hold ends the analysis as a non-finite one does.
      if (stepWritten(istep, m.lcout(icase)) && !fitsResultFiles(m, a, rows, ierr)) return out;
      wrstep(t.rs, cp, icase, m.lcset(icase), istep, m.lcout(icase), a, rows);
      prtres(icase, m.lcset(icase), istep, m.lcPrint(icase), m, a,
             Span<const std::int32_t>(t.tabs.counts));
      if (end.ends()) {
        ierr = checks.end(m, icase, istep, nincr, end);
        return out;
      }
      if (ckpsave(m, a, take, setup, rb, ckrun, icase, istep)) {
        out.saved = true;
        checks.checkPointSaved();
      }
    }
  }
  return out;
}

} // namespace

std::int32_t incanl(Model &m, Analysis &an, const SetupResults &setup, const AnalysisControls &ac,
                    const RunBlocks &rb, AnalysisTables &t, TakeHistory &take, Workers &workers,
                    std::int64_t realFree, const std::string &deckText) {
  const ControlParameters &cp = *m.cp;
  const StateRows rows{setup.numcel, setup.numns, setup.numgap, setup.numrod, setup.numtru};
  std::int32_t ierr = 0;

  shpq4(t.shp);
  gaustab(t.tabs);
  gauss3(t.g3);

  // The model print of a check point is taken before anything of the model changes, as a restart
  // takes the deck's.
  CheckPointRun ckrun;
  if (!rb.ckpoUnmatched && rb.ickpo[0] >= 1)
    ckrun.print = modelPrint(m, rb.isets, ac.kanal, rb.ickpo);
  // A run of this deck that was killed while it wrote its check point left the file it wrote.
  if (rb.ckpoLine > 0) ckpclean(rb);
  std::array<std::int32_t, 2> start{1, 1};
  // A check point keeps the word from which an earlier edition's unbalance warning took its scale
  // (the most a dof had carried in the analysis so far). The warning now measures each increment
  // on its own, so the word is written as 0 and a restart leaves it unread.
  double unread = 0.0;
  if (!startState(m, an, take, setup, rows, rb, ac, start, unread, ierr)) {
    warnUnsaved(rb, false);
    return ierr;
  }
  CasesOutcome end{.ierr = ierr, .icase = start[0], .istep = start[1]};
  if (ierr == 0) {
    if (cp.numels > 0) shthkset(m.shthk, m, cp.numels);
    opnres(t.rs, deckText, cp.numels, rows.numns, rows.numcel);
    end = runCases(m, an, take, workers, t, setup, rows, ac, rb, realFree, start, ckrun);
    clsres(t.rs);
  }
  warnUnsaved(rb, end.saved);
  wrstat(deckText, end.ierr, end.icase, end.istep);
  return end.ierr;
}

} // namespace tamos
