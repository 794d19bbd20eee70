// Whether the enforced displacements of an increment move a mechanism of the model without any
// force: a structure bent by them takes reactions, one moved as a rigid body deforms no element.
#include <algorithm>
#include <cmath>

#include "analysis/checks/checks.hpp"
#include "element/element.hpp"
#include "element/vecaxes.hpp"

namespace tamos {

namespace {

// How far the increment (ddisp, on the coordinates it started from) departs from a rigid motion of
// two-node element e, as a fraction of how far the element moves (0 when it does not move): for a
// beam the difference of its end rotations times its length and the move of one end against the
// other less the turn of the chord by their mean rotation (to first order under control 0,
// exactly under controls 1 and 2, which turn the nodes by their rotation vectors); for a truss or
// an axial member the change of its length; for a spring or link the move of one end against the
// other, which is what it deforms by. A rigid link moves rigidly.
double deformedShare(const Model &m, const Analysis &a, std::int32_t e, std::int32_t kanal) {
  const Formulation form = m.prop(m.elementRef(e).property()).kind().form;
  if (form == Formulation::rigidLink || form == Formulation::none) return 0.0;
  const std::int32_t na = m.elementNodes(e)(1), nb = m.elementNodes(e)(2);
  const Span<const double> ua = nodeDofs(a.ddisp, na), ub = nodeDofs(a.ddisp, nb);
  double c[3], du[3], ta[3], tb[3], mean[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = m.xyz(nb)(i + 1) - m.xyz(na)(i + 1);
    du[i] = ub(i + 1) - ua(i + 1);
    ta[i] = ua(i + 4);
    tb[i] = ub(i + 4);
    mean[i] = 0.5 * (ta[i] + tb[i]);
  }
  const double len = std::sqrt(dot3(c, c));
  const double moved =
      std::sqrt(dot3(ua.data(), ua.data())) + std::sqrt(dot3(ub.data(), ub.data()));
  const double turned = (std::sqrt(dot3(ta, ta)) + std::sqrt(dot3(tb, tb))) * len;
  double off = 0.0;
  switch (form) {
  case Formulation::fibreBeam:
  case Formulation::elasticBeam: {
    double rigid[3];
    if (kanal > 0) {
      Mat<3, 3> r;
      rotmat(r, mean);
      for (int i = 0; i < 3; ++i) rigid[i] = c[i];
      rotvec(Span<double>(rigid), r);
      for (int i = 0; i < 3; ++i) rigid[i] -= c[i];
    } else {
      cross3(mean, c, rigid);
    }
    double d2 = 0.0, t2 = 0.0;
    for (int i = 0; i < 3; ++i) {
      d2 += (du[i] - rigid[i]) * (du[i] - rigid[i]);
      t2 += (tb[i] - ta[i]) * (tb[i] - ta[i]);
    }
    off = std::sqrt(d2) + std::sqrt(t2) * len;
    break;
  }
  case Formulation::truss:
  case Formulation::linkTruss:
  case Formulation::axialMember:
    if (kanal > 0) {
      double end[3];
      for (int i = 0; i < 3; ++i) end[i] = c[i] + du[i];
      off = std::abs(std::sqrt(dot3(end, end)) - len);
    } else {
      off = std::abs(dot3(c, du)) / len;
    }
    break;
  default: {
    double t2 = 0.0;
    for (int i = 0; i < 3; ++i) t2 += (tb[i] - ta[i]) * (tb[i] - ta[i]);
    off = std::sqrt(dot3(du, du)) + std::sqrt(t2) * len;
    break;
  }
  }
  const double moves = moved + turned;
  return moves > 0.0 ? off / moves : 0.0;
}

} // namespace

bool movesMechanism(const Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                    std::int32_t neqns, std::int32_t kanal, const ConstraintsSeen &seen,
                    const ModelParts &parts, std::span<PartRow> rows, Span<double> scratch,
                    Span<double> room, bool imposed, std::int32_t &ierr) {
  if (!seen.coupled) return false;
  const ControlParameters &cp = *m.cp;
  const std::int64_t nd = 6 * std::int64_t{cp.numnp};
  double enforced = 0.0, moved = 0.0;
  for (std::int64_t k = 1; k <= nd; ++k) {
    const std::int32_t e = a.idof(k);
    if (e <= 0) continue;
    double &largest = e <= neqns ? moved : enforced;
    largest = std::max(largest, std::abs(a.edvec(e)));
  }
  if (enforced == 0.0 || moved == 0.0) return false;
  std::fill_n(scratch.begin(), nd, 0.0);
  if ((ierr = stiffnessMagnitudes(m, a, take, neqns, a.edvec, scratch,
                                  Pass{.iteration = 1, .kanal = kanal, .workers = &workers})) != 0)
    return false;
  // rows[p].force: 1 where a restrained dof of part p takes a reaction.
  std::fill(rows.begin(), rows.end(), PartRow{});
  bool resisted = true;
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = a.idof(k);
        e > neqns && std::abs(a.resid(e)) > kNoReaction * scratch(e))
      rows[static_cast<std::size_t>(parts.of(nodeOf(k)))].force = 1.0;
  for (std::size_t p = 1; p < rows.size(); ++p) resisted = resisted && rows[p].force != 0.0;
  if (resisted) return false;
  const AutoConstrained c = constrainedList(a, neqns, seen.last);
  const auto eqs = c.listed();
  // Equations beyond the list cannot be followed: the motion is taken to run through them.
  if (c.count > static_cast<std::int64_t>(eqs.size())) return true;
  // scratch(n): 1 at node n of a constrained equation whose part takes no reaction.
  std::fill_n(scratch.begin(), cp.numnp, 0.0);
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = a.idof(k);
        e >= 1 && e <= neqns && std::binary_search(eqs.begin(), eqs.end(), e) &&
        rows[static_cast<std::size_t>(parts.of(nodeOf(k)))].force == 0.0)
      scratch(nodeOf(k)) = 1.0;
  auto marked = [&](Span<const std::int32_t> nodes) {
    for (const std::int32_t n : nodes)
      if (n >= 1 && n <= cp.numnp && scratch(n) != 0.0) return true;
    return false;
  };
  // The energy of the increment in each element against the magnitudes of its terms, at every
  // number of the element (the enforced ones too): an element that deforms along a mechanism
  // stores none of it beyond the rounding of its terms. Where the case imposes deformations of
  // its own (`imposed`), one that deforms with energy while nothing reacts takes them (a
  // prestressed member that shortens freely). Without such loads no element stores energy while
  // no support reacts, and one that seems to holds a state that the motion along the mechanism
  // has carried away (an iteration run far along it): every deformed element counts there.
  if (imposed) {
    std::fill_n(room.begin(), nd, 0.0);
    Pass energies{.iteration = 1, .kanal = kanal, .workers = &workers};
    energies.magnitudes = room;
    energies.magnitudesOf = a.edvec;
    energies.energies = true;
    if ((ierr = sstiff(m, a, take, neqns, energies)) != 0) return false;
  }
  // The least share over an element's numbers: each number holds the most of the elements there.
  auto stores = [&](Span<const std::int32_t> nodes) {
    if (!imposed) return false;
    double least = HUGE_VAL;
    for (const std::int32_t n : nodes)
      if (n >= 1 && n <= cp.numnp)
        for (std::int32_t d = 1; d <= 6; ++d)
          if (const std::int32_t e = std::abs(a.idof(6 * std::int64_t{n - 1} + d)); e >= 1)
            least = std::min(least, room(e));
    return least >= kElementRounding;
  };
  for (std::int32_t e = 1; e <= cp.numel; ++e)
    if (marked(m.elementNodes(e)) && deformedShare(m, a, e, kanal) > kStepDeforms &&
        !stores(m.elementNodes(e)))
      return true;
  for (std::int32_t q = 1; q <= cp.numqb; ++q)
    if (marked(m.qbeamNodes(q)) && !stores(m.qbeamNodes(q))) return true;
  for (std::int32_t q = 1; q <= cp.numels; ++q)
    if (marked(m.shellNodes(q)) && !stores(m.shellNodes(q))) return true;
  return false;
}

} // namespace tamos
