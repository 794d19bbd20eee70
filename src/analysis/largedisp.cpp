// Displacements that small-displacement theory cannot answer for. The linear analysis and the
// incremental analysis under controls 0 and 1 take every beam, truss and shell at its first
// geometry (control 1 adds the p-delta moments only): a node of theirs that moves by a sizeable
// part of the model's size has an answer that no longer follows from the model. Springs and links
// act on the deformation between their nodes in the frame of their first coordinates under every
// control, whatever their nodes move: their nodes are not measured.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

// Whether small-displacement theory takes elements of the kind at their first geometry: beams,
// trusses on their chord and shells, not springs and links.
bool hasGeometry(const ElementKind &k) {
  switch (k.form) {
  case Formulation::fibreBeam:
  case Formulation::elasticBeam:
  case Formulation::truss:
  case Formulation::quadShell:
  case Formulation::triShell:
    return true;
  default:
    return false;
  }
}

// The box of the first coordinates of the nodes met, the range of their translations, and the
// node of those that moves most beyond the translation that every one of them shares.
struct Reach {
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  double ulo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, uhi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  std::vector<std::int32_t> nodes;
  double moved = 0.0;
  std::int32_t node = 0;

  void meet(const Model &m, const Analysis &a, std::int32_t n) {
    const Span<const double> u = nodeDofs(a.disp, n);
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], m.xyz0(n)(c + 1));
      hi[c] = std::max(hi[c], m.xyz0(n)(c + 1));
      ulo[c] = std::min(ulo[c], u(c + 1));
      uhi[c] = std::max(uhi[c], u(c + 1));
    }
    nodes.push_back(n);
  }
  // A translation that every node met shares, component by component (the one of least
  // magnitude where all move the same way, else 0), moves no element: small-displacement theory
  // answers for it exactly (a model on a soft spring that gives way as a whole). The node that
  // moves most beyond it.
  void measure(const Analysis &a) {
    double shared[3];
    for (int c = 0; c < 3; ++c) shared[c] = ulo[c] > 0.0 ? ulo[c] : uhi[c] < 0.0 ? uhi[c] : 0.0;
    for (const std::int32_t n : nodes) {
      const Span<const double> u = nodeDofs(a.disp, n);
      double d2 = 0.0;
      for (int c = 0; c < 3; ++c) d2 += (u(c + 1) - shared[c]) * (u(c + 1) - shared[c]);
      if (const double d = std::sqrt(d2); d > moved) moved = d, node = n;
    }
  }
  double size() const {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c)
      if (hi[c] >= lo[c]) d2 += (hi[c] - lo[c]) * (hi[c] - lo[c]);
    return std::sqrt(d2);
  }
};

} // namespace

bool warnLargeDisplacement(const Model &m, const Analysis &a, std::int32_t icase,
                           std::int32_t istep) {
  const ControlParameters &cp = *m.cp;
  Reach r;
  for (std::int32_t e = 1; e <= cp.numel; ++e)
    if (hasGeometry(m.prop(m.elementRef(e).property()).kind()))
      for (const std::int32_t n : m.elementNodes(e)) r.meet(m, a, n);
  for (std::int32_t q = 1; q <= cp.numqb; ++q)
    for (const std::int32_t n : m.qbeamNodes(q)) r.meet(m, a, n);
  for (std::int32_t s = 1; s <= cp.numels; ++s)
    for (const std::int32_t n : m.shellNodes(s)) r.meet(m, a, n);
  r.measure(a);
  const double size = r.size();
  // Nodes all at one point leave nothing to measure against.
  if (!(size > 0.0) || !(r.moved > kLargeDisplacement * size)) return false;
  const std::string where = istep > 0 ? fstr("(' load case',i5,' increment',i5)", icase, istep)
                                      : fstr("(' load case',i5)", icase);
  for (TextUnit *u : {&screen(), &listing()})
    fput(*u,
         "(' ** warning **',a,': node id',i10,' moves by',1p,e11.3,',',e10.2,' times the size of',"
         "' the model (',e10.3,', the diagonal of the box of its beams'', trusses'' and shells''',"
         "' nodes):',/,' ** warning ** beyond',0p,f5.2,' of it the answer of small displacements',"
         "' is far from the model''s; check the units (a modulus in GPa with lengths in mm?),',"
         "' or use analysis control 2 for large displacements')",
         where, m.idnp(r.node), r.moved, r.moved / size, size, kLargeDisplacement);
  return true;
}

} // namespace tamos
