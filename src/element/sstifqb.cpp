// The stiffness loop of the three-node fibre beams.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/elemloop.hpp"

namespace tamos {

std::int32_t qbNodes(QbeamNodes &q, const Model &m, const Analysis &an, std::int32_t e,
                     std::int32_t kanal, bool large, bool atStart) {
  q = QbeamNodes{};
  const Span<const std::int32_t> nodes = m.qbeamNodes(e);
  for (int a = 0; a < 3; ++a) {
    const Span<const double> x = m.xyz(nodes[a]), x0 = m.xyz0(nodes[a]),
                             u = nodeDofs(an.ddisp, nodes[a]);
    for (int i = 0; i < 3; ++i) {
      const double ui = atStart ? 0.0 : u[i];
      q.x[3 * a + i] = x[i] + (kanal != 0 ? ui : 0.0);
      q.xs[3 * a + i] = x[i];
      q.x0[3 * a + i] = x0[i];
    }
    for (int i = 0; i < 6; ++i) q.d[6 * a + i] = atStart ? 0.0 : u[i];
  }
  const Span<const double> a = an.qbeamVectors1(e), b = an.qbeamVectors2(e);
  for (int k = 0; k < 9; ++k) {
    q.a[k] = a[k];
    q.b[k] = b[k];
  }
  q.large = large;
  if (!large) return 0;
  return qbref(q.a0, q.b0, Span<const double>(q.x0), m.orientation(m.qbeamRef(e).property()));
}

namespace {

// One beam of the stiffness loop: the live form (older = false) and the older one of stifqb.
// Ends the loop with the beam's error word when that is not 0.
struct QbStiffness {
  const Model &m;
  Analysis &an;
  const Pass &pass;
  const QbRule &rule;
  const FibreCellsIn &cells;
  bool older;

  std::int32_t operator()(std::int32_t e, ElementFault &fault, UnitOutput &out) const {
    const ControlParameters &cp = *m.cp;
    const std::int32_t iter = pass.iteration, kanal = pass.kanal;
    const Trace tr = pass.trace;
    const std::int64_t p = m.qbeamRef(e).property(), row0 = m.qbeamRef(e).stateRow();
    QbeamNodes q;
    // Under large displacements the first pass of an increment is formed at the start of the
    // increment (as the two-node beams do, sstiff.cpp).
    if (const std::int32_t status =
            qbNodes(q, m, an, e, kanal, kanal > 0 && !older, kanal > 0 && !older && pass.predicted);
        status != 0) {
      degenerateElement(fault, m.idqb(e), status);
      return 0;
    }
    const FibreTables ft = fibreTables(m, p);
    Mat<18, 18> k;
    std::int32_t ierr = 0;
    const std::int32_t status =
        older ? fibqmat(k, row0, q, rule, ft, cells, iter, kanal, m.idqb(e), ierr, fault, tr)
              : sfibqmat(k, row0, q, rule, ft, cells, iter, kanal, m.idqb(e), ierr, fault, tr);
    if (ierr != 0) return ierr;
    if (status != 0) return 0; // a degenerate station: reported, the beam left out
    // The skyline holds symmetric matrices: the exact tangent of a beam under large displacements
    // enters by its symmetric part.
    for (int j = 2; j <= 18; ++j)
      for (int i = 1; i < j; ++i) k(i, j) = k(j, i) = 0.5 * (k(i, j) + k(j, i));

    if (tr.at(2)) {
      lput(listing(), " ** stiffness including a rigid link effect**");
      for (int i = 1; i <= 18; ++i) {
        double row[18];
        for (int j = 1; j <= 18; ++j) row[j - 1] = k(i, j);
        lput(listing(), i, Span<const double>(row));
      }
    }
    double packed[171];
    kpack(Span<double>(packed), Span<const double>(k.v), 18);
    // Condensed: up to three appended blocks of six.
    std::int32_t nc = 0;
    rigcon(out.values(36 * 37 / 2), out.eqs(36), nc, m.jsinf(cp.numel + e), an.qbeamEqs(e),
           Span<double>(packed), m.qbeamNodes(e), m.msnd, m.coord, 18, m.mpctb, cp.nummpc,
           MpcMasters{m.mpcnd, an.idof});
    out.put(nc);
    return 0;
  }
};

void qbStiffLoop(const Model &m, Analysis &an, std::int32_t neqns, const Pass &pass,
                 ElementFault &fault, std::int32_t &ierr, bool older) {
  const ControlParameters &cp = *m.cp;
  const Trace tr = pass.trace;
  if (tr.at(1)) lput(listing(), older ? " ** into stifqb **" : " ** into sstifqb **");
  ierr = 0;
  // The rules are constants: filled here, as every pass needs them.
  Gauss3Rules g3;
  gauss3(g3);
  const QbRule rule = qbRule(g3);
  const FibreCellsIn cells(fibreCells(an));
  QbStiffness unit{m, an, pass, rule, cells, older};
  const LoopSetup setup{.units = cp.numqb,
                        .target = stiffnessTarget(an, neqns, pass),
                        .unitValues = 36 * 37 / 2,
                        .unitEqs = 36,
                        .workers = pass.workers,
                        .large = cp.numqb >= kThreadedLineElements / 4,
                        .inOrder = tr.at(1),
                        .again = true};
  ierr = runUnits(setup, fault, UnitWork(unit));
}

} // namespace

void sstifqb(const Model &m, Analysis &an, std::int32_t neqns, const Pass &pass,
             ElementFault &fault, std::int32_t &ierr) {
  qbStiffLoop(m, an, neqns, pass, fault, ierr, false);
}

void stifqb(const Model &m, Analysis &an, std::int32_t neqns, const Pass &pass, ElementFault &fault,
            std::int32_t &ierr) {
  qbStiffLoop(m, an, neqns, pass, fault, ierr, true);
}

} // namespace tamos
