// The linear analysis: the equations are numbered and the stiffness formed and factorized once;
// every load case is then solved from the initial state, evaluated by one committing force pass
// and written out.
#include <algorithm>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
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
      for (TextUnit *u : {&listing(), &screen()})
        fput(*u, "(' ** warning ** load case',i5,': the linear analysis leaves out its',i8,1x,a)",
             icase, count, what);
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
  const std::int64_t nd = 6 * static_cast<std::int64_t>(m.cp->numnp);
  std::fill_n(a.fint.begin(), nd, 0.0);
  sforce(m, a, take, neqns,
         Pass{.kanal = 0,
              .commit = false,
              .mode = MaterialMode::elastic,
              .trace = tr,
              .workers = &workers},
         ierr);
  if (ierr != 0) return false;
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
      for (TextUnit *u : {&listing(), &screen()})
        fput(*u, "(' ** warning ** the linear analysis ',a,' is ignored')", what);
}

// Load case icase of the linear analysis, from the initial state: its loads in full, one solution
// with the factorized stiffness, one committing force pass, and its results written. Returns the
// error word.
std::int32_t linearCase(const Model &m, Analysis &a, const StateRows &rows, AnalysisTables &t,
                        TakeHistory &take, Workers &workers, std::int32_t neqns,
                        const AutoConstrained &constrained, std::int32_t icase) {
  const ControlParameters &cp = *m.cp;
  const std::int32_t numnp = cp.numnp;
  const std::int64_t nd = 6 * static_cast<std::int64_t>(numnp);
  std::int32_t ierr = 0;
  std::int32_t shflag = 0;
  // Every case starts from the initial state of every state word.
  for (std::int32_t r = 1; r <= rows.numns; ++r) {
    a.nsst1(r) = 0.0;
    a.instaRow(r)(3) = 0;
  }
  stinit(m, a, rows, ierr);
  if (ierr != 0) return ierr;
  for (std::int64_t k = 0; k < rows.numcel; ++k) a.eacel[k] = 1.0;
  shaxes(m.coord0, m.rptab, m.lpros4, m.lnods4, m.shax, m.shthk, cp.numels, cp.lpreal, shflag);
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
      elload(a.dload, 1, s, m, a.leqns, a.leqqb, t.g3, tr);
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
  autocon(m, a, neqns, constrained);

  for (std::int64_t j = 0; j < nd; ++j)
    if (a.idof[j] > 0) a.unbal(a.idof[j]) = a.rload[j];
  if (!imposedLoad(m, a, take, workers, neqns, icase, tr, ierr)) return ierr;
  std::copy_n(a.unbal.begin(), nd, a.resid.begin());
  std::copy_n(a.resid.begin(), neqns, a.solv.begin());
  if (tr.at(1)) listByEquation(" load vector(before redbak)* ", a.solv, neqns);

  redbak(a.stiff, a.solv, a.maxa, neqns, &workers);
  if (!finiteAtDofs(a.solv, neqns, "solution", m, a.idof, ierr)) return ierr;
  if (tr.at(1)) listByEquation(" load vector(after redbak)***", a.solv, neqns);

  for (std::int32_t e = 1; e <= neqns; ++e) a.edvec(e) += a.solv(e);
  slvdisp(a.ddisp, a.edvec, m.coord, m.msnd, a.idof, numnp, m.mpctb, cp.nummpc, tr);
  if (tr.at(1))
    listNodeRows(" ** incremental disp(ddisp) in sub lodinc **", a.ddisp, m,
                 "(i10,'=>',1p,6e11.4)");

  std::fill_n(a.fint.begin(), nd, 0.0);
  sforce(m, a, take, neqns,
         Pass{.kanal = 0,
              .commit = true,
              .mode = MaterialMode::elastic,
              .trace = tr,
              .workers = &workers},
         ierr);
  if (ierr != 0) return ierr;

  for (std::int64_t j = 0; j < nd; ++j)
    if (a.idof[j] > 0) a.resid(a.idof[j]) = a.rload[j] - a.fint(a.idof[j]);
  if (!finiteAtDofs(a.resid, static_cast<std::int32_t>(nd), "residual", m, a.idof, ierr))
    return ierr;
  if (!finiteState(m, a, ierr)) return ierr;
  if (tr.at(1)) listByEquation(" residual vector ", a.resid, neqns);
  double forceScale = 0.0; // every case stands alone
  balchk(m, a, neqns, kUnbalanceLinear, forceScale);

  std::copy_n(a.ddisp.begin(), nd, a.disp.begin());
  for (std::int64_t j = 0; j < nd; ++j)
    if (a.idof[j] != 0) a.unbal[j] = a.resid(std::abs(a.idof[j]));

  // A value that the result files cannot hold ends the analysis as a non-finite one does.
  if (stepWritten(1, m.lcout(icase)) && !fitsResultFiles(m, a, rows, ierr)) return ierr;
  wrstep(t.rs, cp, icase, m.lcset(icase), 1, m.lcout(icase), a, rows);
  prtres(icase, m.lcset(icase), 1, m.lcPrint(icase), m, a, Span<const std::int32_t>(t.tabs.counts));
  return 0;
}

} // namespace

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
  // The reset marks every gap closed; the one stiffness of this analysis takes each gap as its
  // initial distance leaves it (closed at or below the gap length, open above), as the force
  // pass will find it.
  for (std::int32_t e = 1; e <= cp.numel; ++e) {
    const std::int32_t p = m.elementRef(e).property();
    if (m.prop(p).kind().type != ElemType::gap) continue;
    const std::int32_t r = m.elementRef(e).stateRow();
    a.igsta(r) = a.gapst(r) <= m.prop(p).real(PropReal::Gap::Distance) ? 1 : 0;
  }

  std::fill_n(a.ddisp.begin(), nd, 0.0);
  std::fill_n(a.disp.begin(), nd, 0.0);
  // The profile is cleared by the stiffness pass, column by column as it adds to them.
  std::int32_t cleared = 0;
  ierr = sstiff(
      m, a, take, neqns,
      Pass{.iteration = 1, .kanal = 0, .trace = tr, .workers = &workers, .cleared = &cleared});
  if (ierr != 0) {
    // An element that cannot be formed: its message is written; no case runs.
    clsres(t.rs);
    return ierr;
  }
  // The equations constrained automatically are said again in every load case, with the loads
  // the case puts on them.
  AutoConstrained constrained{.eqs = a.iwk.sub(0, std::min<std::int64_t>(neqns, a.iwk.size()))};
  skydcmp(a.stiff, a.maxa, neqns, 1, ierr, SkylineOptions{.workers = &workers}, &constrained);
  if (ierr != 0) {
    clsres(t.rs);
    return ierr;
  }

  for (std::int32_t icase = 1; icase <= cp.nlcase && ierr == 0; ++icase)
    ierr = linearCase(m, a, rows, t, take, workers, neqns, constrained, icase);
  clsres(t.rs);
  return ierr;
}

} // namespace tamos
