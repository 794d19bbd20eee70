// The internal-force loop of the three-node fibre beams.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/elemloop.hpp"

namespace tamos {

namespace {

// One beam of the force loop: the live form (older = false) and the older one of iforqb0.
struct QbForces {
  // References shared by every unit; older selects fibqfor and a qbNodes call without the update
  // flag in place of sfibqfor.
  const Model &m;
  Analysis &an;
  const Pass &ps;
  const QbRule &rule;
  const FibreCells &cells;
  bool older;

  // Computes one beam's 18 end forces, commits the director and force updates on a committing
  // pass, and gathers the forces into the unit's output. It returns 0, the fault code or the force
  // routine's ierr.
  std::int32_t operator()(std::int32_t e, ElementFault &fault, UnitOutput &out) const {
    const ControlParameters &cp = *m.cp;
    const Trace tr = ps.trace;
    const std::int32_t kanal = ps.kanal;
    if (tr.at(1)) lput(listing(), " elem_id=", m.idqb(e));
    const std::int64_t p = m.qbeamRef(e).property(), row0 = m.qbeamRef(e).stateRow();
    QbeamNodes q;
    // The last argument is true only for the live form with a positive kanal.
    if (const std::int32_t status = qbNodes(q, m, an, e, kanal, kanal > 0 && !older); status != 0) {
      degenerateElement(fault, m.idqb(e), status);
      return fault.code();
    }
    const FibreTables ft = fibreTables(m, p);
    double f[18];
    std::int32_t ierr = 0;
    const CellRun run = cellForces(ps, m.idqb(e));
    const std::int32_t status =
        older ? fibqfor(Span<double>(f), row0, q, rule, ft, cells, run, ierr, fault)
              : sfibqfor(Span<double>(f), row0, q, rule, ft, cells, run, ierr, fault);
    if (status != 0) return fault.code();
    if (ierr != 0) return ierr;

    // Updates happen only on committing passes; with neither the large flag nor a positive kanal,
    // the vectors stay as they are.
    if (ps.commit) {
      const Span<double> v1 = an.qbeamVectors1(e), v2 = an.qbeamVectors2(e);
      if (q.large) {
        // The directors turn by the exact rotations that the pass's strains took.
        double a[9], b[9];
        qbturn(a, b, q);
        for (int k = 0; k < 9; ++k) {
          v1[k] = a[k];
          v2[k] = b[k];
        }
      } else if (kanal > 0) {
        double r[9];
        // r takes each of the three nodes' rotation increments, entries 3..5 of its six in q.d,
        // and rotupd turns both vector sets by them.
        for (int a = 0; a < 3; ++a)
          for (int i = 0; i < 3; ++i) r[3 * a + i] = q.d[6 * a + 3 + i];
        rotupd(v1, v2, Span<const double>(r), 3);
      }
      const Span<double> row = an.qbeamForces(e);
      if (const std::int32_t bad = qbfloc(row, Span<const double>(f), Span<const double>(q.x), v2);
          bad != 0) {
        degenerateElement(fault, m.idqb(e), bad);
        return fault.code();
      }
      if (tr.at(1)) {
        lput(listing(),
             older ? "** current force(grobal)** ielem=" : "** current force(Local) ielem=",
             m.idqb(e));
        lput(listing(), Span<const double>(row));
      }
    }

    std::int32_t count = 0;
    // The 36 slots fit 6 × (3 + k) for a code whose last digit k is at most 3.
    const Span<std::int32_t> eqs = out.eqs(36);
    gathdof(out.values(36), eqs, count, m.jsinf(cp.numel + e), an.qbeamEqs(e),
            Span<const double>(f), m.qbeamNodes(e), m.msnd, m.coord, 3, m.mpctb, cp.nummpc,
            MpcMasters{m.mpcnd, an.idof});
    out.put(count);
    return 0;
  }
};

// Builds the constant rules and cell data once per call, then runs one QbForces unit per beam
// through runUnits, whose result becomes ierr.
void qbForceLoop(const Model &m, Analysis &an, const Pass &ps, std::int32_t &ierr, bool older) {
  const ControlParameters &cp = *m.cp;
  const Trace tr = ps.trace;
  if (tr.at(1)) lput(listing(), " ** into iforqb **");
  ierr = 0;
  ElementFault fault;
  // The rules are constants: filled here, as every pass needs them.
  Gauss3Rules g3;
  gauss3(g3);
  const QbRule rule = qbRule(g3);
  const FibreCells cells = fibreCells(an);
  QbForces unit{m, an, ps, rule, cells, older};
  // Ordered running is requested whenever level-1 tracing is on, the level at which each unit
  // writes to the listing.
  const LoopSetup setup{.units = cp.numqb,
                        .target = forceTarget(an, ps),
                        .unitValues = 36,
                        .unitEqs = 36,
                        .workers = ps.workers,
                        .large = cp.numqb >= kThreadedLineElements / 4,
                        .inOrder = tr.at(1)};
  ierr = runUnits(setup, fault, UnitWork(unit));
}

} // namespace

// The live form, using sfibqfor.
void iforqb(const Model &m, Analysis &an, const Pass &pass, std::int32_t &ierr) {
  qbForceLoop(m, an, pass, ierr, false);
}

// The older form, using fibqfor and its global-force label.
void iforqb0(const Model &m, Analysis &an, const Pass &pass, std::int32_t &ierr) {
  qbForceLoop(m, an, pass, ierr, true);
}

} // namespace tamos
