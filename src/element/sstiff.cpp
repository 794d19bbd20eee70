// Global tangent stiffness: the two-node element loop.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/elemloop.hpp"
#include "element/lineform.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// One two-node element of the stiffness loop: the live form (older = false) and the older form of
// stifbm, which forms the fibre beam with fibmat and has no axial members.
struct TwoNodeStiffness {
  const Model &m;
  Analysis &an;
  TakeHistory &take;
  const Pass &pass;
  bool older;

  std::int32_t operator()(std::int32_t e, ElementFault &fault, UnitOutput &out) const {
    const Trace tr = pass.trace;
    const std::int64_t p = m.elementRef(e).property();
    const std::int32_t type = m.prop(p).type();
    Formulation form = kindOf(type).form;
    if (older && form == Formulation::axialMember) form = Formulation::none;
    const LineKernels &kern = lineKernels(form);
    if (kern.stiffness == nullptr) return 0; // rigid links and kinds without a matrix
    LineElement el{
        m, an, take, e, m.idel(e), p, m.elementRef(e).stateRow(), type, older, elemEnds(m, an, e)};
    const bool large = followsLargeDisplacements(el, kern, pass);
    // A beam under large displacements forms the first pass of an increment at the start of the
    // increment: its tangent at the end of the last increment's displacement, in the global
    // frame of the start, turns its stiff axial terms across the path and stiffens the first
    // solution far beyond the tangent's (a roll-up's second increment then turns its tip by 40 %
    // of the increment's turn in that pass and needs three more to recover). So does a truss
    // whose force follows its current chord: the first solution runs from the start of the
    // increment along a straight line, and with the axial terms along the chord turned ahead by
    // theta it shortens a bar that turns by theta by theta^2 / 2 (it stretches it by as much
    // along the chord of the start); a stiff bar's trial force is then a compression far beyond
    // its force, and the next pass's initial-stress terms of it take away the stiffness of what
    // the bar holds (a stiff roof on columns shows a negative pivot where it has none).
    static constexpr double kAtRest[6] = {};
    const bool onChord = kern.stiffnessFrame == LineFrameKind::chord && pass.kanal != 0;
    if ((large || onChord) && pass.predicted) el.ends.u1 = el.ends.u2 = Span<const double>(kAtRest);
    Mat<12, 12> k{};
    if (kern.dead == nullptr || !kern.dead(el)) { // a dead element adds a zero matrix
      LineFrames fr;
      if (!lineFrame(fr, kern.stiffnessFrame, el.ends, pass.kanal, large, fault, tr)) return 0;
      if (!kern.stiffness(el, fr, pass, k, fault)) return 0;
      if (!kern.globalStiffness)
        ktrans(Span<double>(k.v), lineRotation(fr, kern.stiffnessFrame), 2);
    }

    // The skyline holds symmetric matrices: an element's tangent that is not (the exact
    // derivative of a beam under large displacements) enters by its symmetric part.
    for (int j = 2; j <= 12; ++j)
      for (int i = 1; i < j; ++i) k(i, j) = k(j, i) = 0.5 * (k(i, j) + k(j, i));
    if (!allFinite(Span<const double>(k.v))) {
      // Left out of the matrix; the pass returns the fault and the analysis ends with it.
      if (!fault.any()) fault.note(nonFiniteElement(el.id, "stiffness"));
      return 0;
    }
    double packed[78];
    kpack(Span<double>(packed), Span<const double>(k.v), 12);
    const Span<double> pc = out.values(300);
    const Span<std::int32_t> eqc = out.eqs(24);
    std::int32_t nc = 0;
    rigcon(pc, eqc, nc, m.jsinf(e), an.elementEqs(e), Span<double>(packed), m.elementNodes(e),
           m.msnd, m.coord, 12, m.mpctb, m.cp->nummpc, MpcMasters{m.mpcnd, an.idof});
    if (tr.at(3)) {
      lput(listing(), "**stiffness including a rigid  effect** elid=", el.id);
      static const Format col("(' col=',i2)");
      static const Format row("(i3,'=>',(t6,1p,6e12.4))");
      for (std::int32_t i = 1; i <= nc; ++i) {
        fput(listing(), col, i);
        const std::int64_t first = packedPos(i, i, nc);
        fput(listing(), row, first, pc.sub(first - 1, nc - i + 1));
      }
      fput(listing(), "('dof=>',(t6,12i8))", eqc.sub(0, nc));
    }
    out.put(nc);
    return 0;
  }
};

// The two-node element loop: returns its first element fault (0 when none).
std::int32_t twoNodeStiffness(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                              const Pass &pass, bool older) {
  const ControlParameters &cp = *m.cp;
  ElementFault fault;
  if (cp.numel < 1) return 0;
  TwoNodeStiffness unit{m, an, take, pass, older};
  const LoopSetup setup{.units = cp.numel,
                        .target = stiffnessTarget(an, neqns, pass),
                        .unitValues = 300,
                        .unitEqs = 24,
                        .workers = pass.workers,
                        .large = cp.numel >= kThreadedLineElements,
                        .inOrder = pass.trace.at(1) || inOrderKinds(m),
                        .again = true};
  (void)runUnits(setup, fault, UnitWork(unit));
  return fault.code();
}

} // namespace

std::int32_t sstifbm(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                     const Pass &pass) {
  if (pass.trace.at(1)) lput(listing(), " ** into sstifbm **");
  return twoNodeStiffness(m, an, take, neqns, pass, false);
}

std::int32_t stifbm(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                    const Pass &pass) {
  if (pass.trace.at(1)) lput(listing(), " ** into sstifbm **");
  const std::int32_t fault = twoNodeStiffness(m, an, take, neqns, pass, true);
  if (pass.trace.at(1)) {
    lput(listing(), "stiffness matrix(2-node only) (diagonal terms)**");
    fput(listing(), "('iiter=',i4)", pass.iteration);
    static const Format diag("(3(i8,'==>',1p,d12.4))");
    for (std::int32_t i = 1; i <= neqns; i += 3) {
      FmtArg items[6];
      int n = 0;
      for (std::int32_t q = i; q <= neqns && q < i + 3; ++q) {
        items[n++] = fmtArg(q);
        items[n++] = fmtArg(an.stiff(an.maxa(q)));
      }
      fwriteArgs(listing(), diag, std::span<const FmtArg>(items, static_cast<std::size_t>(n)));
    }
  }
  return fault;
}

} // namespace tamos
