// Displacements that small-displacement theory cannot answer for. The linear analysis and the
// incremental analysis under control 0 take every beam, truss and shell at its first geometry
// (controls 1 and 2 follow the nodes where they move, and their forces act where the members
// stand): a node of theirs that moves by a sizeable part of the size of the structure it belongs
// to has an answer that no longer follows from the model. Each connected part is measured on its
// own, against its own size and beyond its own shared translation: a part beside it, far or near,
// fixed or moving, changes nothing. Springs and links act on the deformation between their nodes in
// the frame of their first coordinates under every control, whatever their nodes move: their nodes
// are not measured.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/checks/checks.hpp"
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
                           std::int32_t istep, bool mechanism) {
  const ControlParameters &cp = *m.cp;
  const ModelParts parts = modelParts(m);
  std::vector<Reach> reach(static_cast<std::size_t>(parts.count));
  const auto meet = [&](std::int32_t n) {
    if (const std::int32_t p = parts.of(n); p > 0)
      reach[static_cast<std::size_t>(p - 1)].meet(m, a, n);
  };
  for (std::int32_t e = 1; e <= cp.numel; ++e)
    if (hasGeometry(m.prop(m.elementRef(e).property()).kind()))
      for (const std::int32_t n : m.elementNodes(e)) meet(n);
  for (std::int32_t q = 1; q <= cp.numqb; ++q)
    for (const std::int32_t n : m.qbeamNodes(q)) meet(n);
  for (std::int32_t s = 1; s <= cp.numels; ++s)
    for (const std::int32_t n : m.shellNodes(s)) meet(n);
  bool said = false;
  for (Reach &r : reach) {
    r.measure(a);
    const double size = r.size();
    // A part of springs and links alone, or of nodes all at one point, leaves nothing to measure
    // against.
    if (!(size > 0.0) || !(r.moved > kLargeDisplacement * size)) continue;
    said = true;
    const std::string where =
        istep > 0
            ? fstr(Format("(' load case',i5,' increment',i5)", IntOverflow::widen), icase, istep)
            : fstr("(' load case',i5)", icase);
    {
      fput(screenAndListing(),
           "(' ** warning **',a,': node id',i10,' moves by',1p,e11.3,',',e10.2,' times the size',"
           "' of its part (',e10.3,', the diagonal of the box of the part''s beam, truss and',"
           "' shell nodes):')",
           where, m.idnp(r.node), r.moved, r.moved / size, size);
      if (mechanism)
        fput(screenAndListing(), "(a)",
             " ** warning ** this is the motion of a mechanism, or of a load that no element"
             " carries, on which the run ends: see the error that follows");
      else
        fput(screenAndListing(),
             "(' ** warning ** beyond',f5.2,' of it the answer of small displacements is far',"
             "' from the model''s; check the units (a modulus in GPa with lengths in mm?), or',"
             "' use analysis control 2 for large displacements')",
             kLargeDisplacement);
    }
  }
  return said;
}

} // namespace tamos
