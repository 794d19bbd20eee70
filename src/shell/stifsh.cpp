// The shell loops: every shell in blocks of 16, each run of consecutive shells of one property
// record handed to its formulation, then slot by slot condensation onto the masters of slave
// nodes and addition into the global matrix (stifsh) or force vector (iforsh).
#include <algorithm>

#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/elemloop.hpp"
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// Stiffness extension word of a slot for its own nodes. A triangle is stored with its third node
// repeated as the fourth, so a third node that is an MPC slave with free dofs is counted twice in
// the shell's word (the pressure and acceleration loads read it over four nodes); the triangle's
// three nodes take it once.
std::int32_t slotFlag(std::int32_t flag, bool quad) {
  const std::int32_t mask = flag / 10, count = flag % 10;
  if (quad || (mask & 8) == 0) return flag;
  return 10 * (mask & 7) + count - 1;
}

// One block: slot tables, then every run of equal property records to its formulation; a run of a
// material with E (field 1) not above 0 is skipped, and `dead` is told of it.
template <class Dead>
void runBlock(const Model &m, const ShellPass &pass, const ShellState &st,
              const IntegrationTables &tabs, ShellBlock &blk, ElementFault &fault, Dead dead) {
  const ControlParameters &cp = *m.cp;
  std::fill(std::begin(blk.k), std::end(blk.k), 0.0);
  for (Slots &a : blk.force.m) std::fill(std::begin(a.v), std::end(a.v), 0.0);
  blk.trial.clear();
  const std::int64_t b = blk.base;
  shgath(m.lnods4.from(4 * b), m.lpros4.from(2 * b), m.jsinf.from(cp.numel + cp.numqb + b), blk.t,
         1, blk.nslot);
  int lo = 1;
  for (int i = 1; i <= blk.nslot; ++i) {
    if (i < blk.nslot && blk.t.prop(i) == blk.t.prop(i + 1)) continue;
    const std::int64_t k = blk.t.prop(lo);
    const ShellRun run{blk.base, lo, i, m.prop(k).ints(), m.prop(k).reals(), m.prop(k).material()};
    // Not above 0 also holds for a modulus that is not a number.
    if (m.material(run.mat).modulus() > 0.0) {
      if (kindOf(run.iprow(5)).form == Formulation::quadShell)
        quadsh(run, pass, st, tabs, blk, fault);
      else
        trish(run, pass, st, tabs, blk, fault);
    } else {
      dead(run);
    }
    lo = i + 1;
  }
}

// The slot's node list and its equation numbers, six per node from idof.
void slotDofs(const ShellBlock &blk, const Analysis &an, int s, std::int32_t (&nodes)[4],
              std::int32_t (&eqs)[24]) {
  for (int a = 1; a <= 4; ++a) {
    nodes[a - 1] = blk.t.n(a, s);
    const Span<const std::int32_t> dofs = nodeDofs(an.idof, nodes[a - 1]);
    for (int d = 1; d <= 6; ++d) eqs[6 * (a - 1) + d - 1] = dofs(d);
  }
}

void printSlotMatrix(int s, std::int32_t type, Span<const double> pc, Span<const std::int32_t> eqc,
                     std::int32_t n) {
  lput(listing(), "eid=", s, " iop=", type);
  static const Format col("(' ak=>',' col=',i2)");
  static const Format row("(i3,'=>',(t6,1p,6e12.4))");
  for (std::int32_t r = 1; r <= n; ++r) {
    fput(listing(), col, r);
    const std::int64_t first = packedPos(r, r, n);
    fput(listing(), row, first, pc.sub(first - 1, n - r + 1));
  }
  fput(listing(), "('dof=>',(t6,12i8))", eqc.sub(0, n));
}

// A commit pass keeps the trial directors and drilling strains that the formulations handed
// over for the slots of block blk.
void commitTrial(const ShellBlock &blk, const ShellState &st) {
  for (int s = 1; s <= blk.nslot; ++s) {
    const std::int64_t e = std::int64_t{blk.base} + s;
    const Span<double> dir = rowOf<RowWords::kShellNormals>(st.shax, e);
    for (int j = 1; j <= blk.trial.dirWords[s]; ++j) dir(j) = blk.trial.dir[s - 1][j - 1];
    const Span<double> drill = rowOf<4>(st.shdrl, e);
    for (int g = 1; g <= blk.trial.drillWords[s]; ++g) drill(g) = blk.trial.drill[s - 1][g - 1];
  }
}

} // namespace

ShellState shellState(const Model &m, const Analysis &an) {
  const ControlParameters &cp = *m.cp;
  ShellState st;
  st.coord0 = m.coord0;
  st.disp = an.disp;
  st.ddisp = an.ddisp;
  st.shax = m.shax;
  st.shthk = m.shthk;
  st.sgsh = an.sgsh;
  st.hssh = an.hssh;
  st.essh = an.essh;
  st.shdrl = an.shdrl;
  st.mtype = m.mtype;
  st.rmtab = m.rmtab;
  st.thtab = m.thtab;
  st.idsh = m.idsh;
  st.lshsta = cp.lshsta;
  st.lthtab = cp.lthtab;
  st.lmreal = cp.lmreal;
  return st;
}

void shgath(Span<const std::int32_t> lnods4, Span<const std::int32_t> lpros4,
            Span<const std::int32_t> jsinf, SlotTables &t, int lo, int hi) {
  for (int i = lo; i <= hi; ++i) {
    const Span<const std::int32_t> corners = rowOf<RowWords::kShellNodes>(lnods4, i);
    for (int a = 1; a <= 4; ++a) t.n(a, i) = corners(a);
    t.prop(i) = elemRef(lpros4, i).property();
    t.flag(i) = jsinf(i);
  }
}

namespace {

// The shells of block b (from 1): base and slots in use.
void startBlock(ShellBlock &blk, std::int32_t b, std::int32_t numels) {
  blk.base = (b - 1) * kSlots;
  blk.nslot = std::min<std::int32_t>(numels - blk.base, kSlots);
}

// The condensed matrix of every slot of one block, onto the masters of slave nodes.
struct ShellStiffness {
  const Model &m;
  const Analysis &an;
  const IntegrationTables &tabs;
  const ShellPass &pass;
  const ShellState &st;

  std::int32_t operator()(std::int32_t b, ElementFault &fault, UnitOutput &out) const {
    const ControlParameters &cp = *m.cp;
    ShellBlock blk;
    startBlock(blk, b, cp.numels);
    runBlock(m, pass, st, tabs, blk, fault, [](const ShellRun &) {});
    for (int s = 1; s <= blk.nslot; ++s) {
      const std::int32_t type = m.prop(blk.t.prop(s)).type();
      const bool quad = kindOf(type).form == Formulation::quadShell;
      const std::int32_t ndof = quad ? 24 : 18;
      std::int32_t nodes[4], eqs[24], n = 0;
      slotDofs(blk, an, s, nodes, eqs);
      const Span<double> pc = out.values(48 * 49 / 2);
      const Span<std::int32_t> eqc = out.eqs(48);
      rigcon(pc, eqc, n, slotFlag(blk.t.flag(s), quad), Span<const std::int32_t>(eqs, ndof),
             blk.matrix(s).sub(0, ndof * (ndof + 1) / 2), Span<const std::int32_t>(nodes, ndof / 6),
             m.msnd, m.coord0, ndof, m.mpctb, cp.nummpc, MpcMasters{m.mpcnd, an.idof});
      if (pass.trace.at(2)) printSlotMatrix(s, type, pc, eqc, n);
      out.put(n);
    }
    return 0;
  }
};

// The nodal forces of every slot of one block, moved onto the masters of slave nodes; `dead` is
// told of every run that forms nothing.
template <class Dead> struct ShellForces {
  const Model &m;
  const Analysis &an;
  const IntegrationTables &tabs;
  const ShellPass &pass;
  const ShellState &st;
  Dead dead;

  std::int32_t operator()(std::int32_t b, ElementFault &fault, UnitOutput &out) const {
    const ControlParameters &cp = *m.cp;
    ShellBlock blk;
    startBlock(blk, b, cp.numels);
    runBlock(m, pass, st, tabs, blk, fault, dead);
    if (pass.commit > 0) commitTrial(blk, st);
    for (int s = 1; s <= blk.nslot; ++s) {
      const bool quad = kindOf(m.prop(blk.t.prop(s)).type()).form == Formulation::quadShell;
      const std::int32_t nnode = quad ? 4 : 3;
      std::int32_t nodes[4], eqs[24], n = 0;
      slotDofs(blk, an, s, nodes, eqs);
      double v[24];
      for (int c = 1; c <= 6 * nnode; ++c) v[c - 1] = blk.force(c, s);
      const Span<std::int32_t> eqc = out.eqs(48);
      gathdof(out.values(48), eqc, n, slotFlag(blk.t.flag(s), quad),
              Span<const std::int32_t>(eqs, 6 * nnode), Span<const double>(v, 6 * nnode),
              Span<const std::int32_t>(nodes, nnode), m.msnd, m.coord0, nnode, m.mpctb, cp.nummpc,
              MpcMasters{m.mpcnd, an.idof});
      out.put(n);
    }
    return 0;
  }
};

std::int32_t shellBlocks(const Model &m) {
  return (m.cp->numels + kSlots - 1) / kSlots;
}

} // namespace

void stifsh(const Model &m, Analysis &an, const IntegrationTables &tabs, std::int32_t neqns,
            const Pass &ps, ElementFault &fault) {
  const ControlParameters &cp = *m.cp;
  const Trace tr = ps.trace;
  if (tr.at(1)) lput(listing(), " into stifsh **");
  if (cp.numels < 1) return;
  const ShellPass pass{.iphase = 2,
                       .commit = 0,
                       .itflag = ps.iteration != 1 ? 1 : 0,
                       .kanal = ps.kanal,
                       .trace = tr};
  // Before any solution of the increment the shells' stresses and initial-stress terms are
  // those of the committed state, not of the last increment applied again.
  ShellState st = shellState(m, an);
  st.fromCommitted = ps.predicted;
  const ShellStiffness unit{m, an, tabs, pass, st};
  const LoopSetup setup{.units = shellBlocks(m),
                        .target = stiffnessTarget(an, neqns, ps),
                        .unitValues = kSlots * (48 * 49 / 2),
                        .unitEqs = kSlots * 48,
                        .unitPieces = kSlots,
                        .workers = ps.workers,
                        .large = shellBlocks(m) >= kThreadedShellBlocks,
                        .inOrder = tr.at(1),
                        .again = true};
  (void)runUnits(setup, fault, UnitWork(unit));
}

void iforsh(const Model &m, Analysis &an, const IntegrationTables &tabs, std::int32_t neqns,
            const Pass &pass, ElementFault &fault) {
  const ControlParameters &cp = *m.cp;
  const Trace tr = pass.trace;
  if (tr.at(1)) lput(listing(), " into iforsh");
  if (cp.numels < 1) return;
  const ShellPass ps{.iphase = 3,
                     .commit = pass.commit ? 1 : 0,
                     .itflag = pass.mode == MaterialMode::laws ? 1 : 0,
                     .kanal = pass.kanal,
                     .trace = tr};
  const ShellState st = shellState(m, an);
  const std::int64_t lshsta = cp.lshsta;
  // A skipped run's shells carry no layer state and no drilling strain.
  auto dead = [&](const ShellRun &run) {
    const std::int64_t shells = run.hi - run.lo + 1, before = std::int64_t{run.base} + run.lo - 1;
    std::fill_n(an.shdrl.sub(4 * before, 4 * shells).begin(), 4 * shells, 0.0);
    if (lshsta < 1) return;
    const std::int64_t first = before * lshsta, n = shells * lshsta;
    for (Span<double> v : {an.sgsh, an.essh, an.hssh}) std::fill_n(v.sub(first, n).begin(), n, 0.0);
  };
  const ShellForces<decltype(dead)> unit{m, an, tabs, ps, st, dead};
  const LoopSetup setup{.units = shellBlocks(m),
                        .target = forceTarget(an, pass),
                        .unitValues = kSlots * 48,
                        .unitEqs = kSlots * 48,
                        .unitPieces = kSlots,
                        .workers = pass.workers,
                        .large = shellBlocks(m) >= kThreadedShellBlocks,
                        .inOrder = tr.at(1)};
  (void)runUnits(setup, fault, UnitWork(unit));
  if (tr.at(1)) {
    lput(listing(), "shell nordal internal force(eqfor )**");
    static const Format pairs("(4(i8,'=>',1p,e12.4))");
    for (std::int32_t e = 1; e <= neqns; e += 4) {
      FmtArg items[8];
      int k = 0;
      for (std::int32_t q = e; q <= std::min(neqns, e + 3); ++q) {
        items[k++] = fmtArg(q);
        items[k++] = fmtArg(an.fint(q));
      }
      fwriteArgs(listing(), pairs, std::span<const FmtArg>(items, static_cast<std::size_t>(k)));
    }
  }
}

} // namespace tamos
