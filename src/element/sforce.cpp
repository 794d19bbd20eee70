// Internal forces: the two-node element loop.
#include <algorithm>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/elemloop.hpp"
#include "element/lineform.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// The local end forces f and their global components g of one element; 0 or the error code that
// ends the pass. An element without a force kernel has zero forces.
std::int32_t elementForces(const LineElement &el, const LineKernels &kern, const Pass &pass,
                           ElementFault &fault, LineFrames &fr, double (&f)[12], double (&g)[12]) {
  if (kern.dead != nullptr && kern.dead(el)) { // zero forces, written in every pass
    const Span<double> stored = el.an.elementForces(el.e);
    for (int i = 0; i < 12; ++i) stored[i] = 0.0;
    return 0;
  }
  if (kern.forces == nullptr) return 0;
  if (!lineFrame(fr, kern.forceFrame, el.ends, pass.kanal,
                 followsLargeDisplacements(el, kern, pass), fault, pass.trace))
    return fault.code();
  if (const std::int32_t err = kern.forces(el, fr, pass, Span<double>(f), fault); err != 0)
    return err;
  const Mat<6, 6> &t = lineRotation(fr, kern.forceFrame);
  for (int blk = 0; blk < 12; blk += 6)
    matvec(Span<double>(g + blk, 6), Span<const double>(t.v), Span<const double>(f + blk, 6), 6);
  return 0;
}

// One two-node element of the force loop: the live form (older = false) and the older form of
// intfor, which forms the fibre beam with fibfor and has no axial members. Hands on the global end
// forces, condensed onto the masters of slave nodes.
struct TwoNodeForces {
  const Model &m;
  Analysis &an;
  TakeHistory &take;
  const Pass &pass;
  bool older;

  std::int32_t operator()(std::int32_t e, ElementFault &fault, UnitOutput &out) const {
    const Trace tr = pass.trace;
    if (tr.at(1)) lput(listing(), " elem_id=", m.idel(e));
    const std::int64_t p = m.elementRef(e).property();
    const std::int32_t type = m.prop(p).type();
    Formulation form = kindOf(type).form;
    if (form == Formulation::rigidLink) return 0;
    // The older loop has no axial members: they get zero forces.
    if (older && form == Formulation::axialMember) form = Formulation::none;
    const LineElement el{
        m, an, take, e, m.idel(e), p, m.elementRef(e).stateRow(), type, older, elemEnds(m, an, e)};

    double f[12] = {}; // local end forces
    double g[12] = {}; // global end forces
    LineFrames fr;
    if (const std::int32_t err = elementForces(el, lineKernels(form), pass, fault, fr, f, g);
        err != 0)
      return err;
    if (!allFinite(Span<const double>(f)) || !allFinite(Span<const double>(g)))
      return nonFiniteElement(el.id, "end forces");
    std::int32_t count = 0;
    const Span<std::int32_t> eqs = out.eqs(24);
    gathdof(out.values(24), eqs, count, m.jsinf(e), an.elementEqs(e), Span<const double>(g),
            m.elementNodes(e), m.msnd, m.coord, 2, m.mpctb, m.cp->nummpc,
            MpcMasters{m.mpcnd, an.idof});
    out.put(count);

    if (tr.at(1)) {
      lput(listing(),
           older ? "**current force(local) elid=" : "** current force(local)** elid=", el.id);
      fput(listing(), "(1p,6e12.5,/,3x,1p,6e12.5)", Span<const double>(f));
    }
    return 0;
  }
};

// The two-node element loop.
void twoNodeForces(const Model &m, Analysis &an, TakeHistory &take, const Pass &pass,
                   std::int32_t &ierr, bool older) {
  const ControlParameters &cp = *m.cp;
  const Trace tr = pass.trace;
  if (tr.at(1)) lput(listing(), older ? " ** into intfor **" : " ** into sintfor **");
  ierr = 0;
  if (cp.numel < 1) return;
  ElementFault fault;
  TwoNodeForces unit{m, an, take, pass, older};
  const LoopSetup setup{.units = cp.numel,
                        .target = forceTarget(an, pass),
                        .unitValues = 24,
                        .unitEqs = 24,
                        .workers = pass.workers,
                        .large = cp.numel >= kThreadedLineElements,
                        .inOrder = tr.at(1) || inOrderKinds(m)};
  ierr = runUnits(setup, fault, UnitWork(unit));
}

} // namespace

void sintfor(const Model &m, Analysis &an, TakeHistory &take, const Pass &pass,
             std::int32_t &ierr) {
  twoNodeForces(m, an, take, pass, ierr, false);
}

void intfor(const Model &m, Analysis &an, TakeHistory &take, const Pass &pass, std::int32_t &ierr) {
  twoNodeForces(m, an, take, pass, ierr, true);
}

} // namespace tamos
