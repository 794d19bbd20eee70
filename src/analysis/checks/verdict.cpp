// The verdict on a solution that both analyses share: what rounding leaves of a residual at a dof,
// the share of its forces that a residual keeps, equations constrained automatically that keep
// their loads, loads that no element carries, the connected parts of a model, and the motion of a
// refinement step at a pivot near zero.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

double keptShare(double r, double s, double floor) {
  r = std::abs(r);
  if (r == 0.0 || r <= floor) return 0.0;
  return s > 0.0 ? r / s : HUGE_VAL;
}

Worst constrainedKeeps(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                       std::span<const std::int32_t> eqs, Span<const double> resid,
                       Span<const double> forces, Span<const double> load, bool loadedOnly) {
  if (eqs.empty()) return Worst{}; // no equation judged: the pass over the dofs finds nothing
  return worstShare(m, idof, neqns, [&](std::int32_t e, std::int64_t) {
    if ((loadedOnly && load(e) == 0.0) || !std::binary_search(eqs.begin(), eqs.end(), e))
      return std::pair{0.0, 0.0};
    const double s = forces(e) + std::abs(load(e));
    return std::pair{keptShare(resid(e), s, roundingOf(forces(e))), s};
  });
}

double moveShare(Span<const std::int32_t> idof, std::int32_t neqns, Span<const double> u,
                 Span<const double> du, std::int32_t e, std::int64_t k) {
  const auto larger = [&](std::int32_t j) {
    return std::max(std::abs(u(j)), std::abs(u(j) + du(j)));
  };
  const std::int64_t first = 6 * std::int64_t{nodeOf(k) - 1} + (dofOf(k) <= 3 ? 1 : 4);
  double node = 0.0;
  for (std::int64_t j = first; j < first + 3; ++j)
    if (const std::int32_t ej = idof(j); ej >= 1 && ej <= neqns) node = std::max(node, larger(ej));
  const double own = larger(e);
  const double scale = own >= kZeroShare * node ? own : node;
  const double move = std::abs(du(e));
  if (move == 0.0) return 0.0;
  return scale > 0.0 ? move / scale : HUGE_VAL;
}

namespace {

// The root of e's part, halving the path on the way.
std::int32_t rootOf(Span<std::int32_t> part, std::int32_t e) {
  while (part(e) != e) {
    part(e) = part(part(e));
    e = part(e);
  }
  return e;
}

} // namespace

void linkParts(Span<const double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
               Span<std::int32_t> part) {
  for (std::int32_t e = 1; e <= neqns; ++e) part(e) = e;
  // Column n holds its term of row n - j at maxa(n) + j, j from 1 to its height.
  for (std::int32_t n = 2; n <= neqns; ++n) {
    const std::int32_t height = maxa(n + 1) - maxa(n) - 1;
    for (std::int32_t j = 1; j <= height; ++j) {
      if (stiff(maxa(n) + j) == 0.0) continue;
      const std::int32_t a = rootOf(part, n), b = rootOf(part, n - j);
      if (a != b) part(std::max(a, b)) = std::min(a, b);
    }
  }
  // Every equation to its root, the first equation of its part (a root is below its members).
  for (std::int32_t e = 1; e <= neqns; ++e) part(e) = part(part(e));
}

void markPart(Span<std::int32_t> part, std::int32_t e) {
  const std::int32_t root = std::abs(part(e));
  part(root) = -root;
}

bool lostLoads(const Model &m, const Analysis &an, std::int32_t neqns,
               Span<const double> magnitudes, Span<const double> diag) {
  bool any = false;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k) {
    const std::int32_t e = an.idof(k);
    if (e < 1 || e > neqns) continue;
    const double load = std::fabs(an.rload(k));
    // Most dofs carry no load: with forces of any size (not NaN) the floor below holds it.
    if (load == 0.0 && magnitudes(e) >= 0.0) continue;
    const double floor =
        roundingOf(std::max(magnitudes(e), std::abs(diag(e) * (an.disp(k) + an.ddisp(k)))));
    if (load <= floor || magnitudes(e) > kLostLoad * load) continue;
    any = true;
    fput(screenAndListing(),
         "(' ** error ** node id',i10,' dof',i2,' carries the load',1p,e12.4,' and no',"
         "' element''s force there: nothing carries it')",
         m.idnp(nodeOf(k)), dofOf(k), an.rload(k));
  }
  return any;
}

RoundedStep roundedPivotStep(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                             std::int32_t neqns, std::int32_t kanal, Span<const double> diag,
                             Span<double> scratch, Span<double> room, const ModelParts &parts,
                             std::span<const double> sizes, std::span<const char> loaded,
                             std::int32_t &ierr) {
  RoundedStep out;
  const auto dof = [&](std::int64_t at) {
    return fstr("(' node id',i10,' dof',i2)", m.idnp(nodeOf(at)), dofOf(at));
  };
  const auto noise = [&](std::int32_t e) {
    const double d = std::abs(diag(e));
    return d > 0.0 && std::abs(an.stiff(an.maxa(e))) < kRoundedPivot * d;
  };
  bool anyNoise = false;
  for (std::int32_t e = 1; e <= neqns && !anyNoise; ++e) anyNoise = noise(e);
  if (!anyNoise) return out;
  std::copy_n(an.resid.begin(), neqns, scratch.begin());
  redbak(an.stiff, scratch, an.maxa, neqns, &workers);
  if (!finiteAtDofs(scratch, neqns, "solution", m, an.idof, ierr)) return out;
  // A step's move against how far the increment has moved the node's connected part: its
  // largest translation, or rotation times the part's size (supported and enforced dofs
  // included), so that rotations and translations are measured alike and a dof that stands
  // still but for rounding (the rotations of a straight column) is not measured against
  // itself. A motion along a mechanism moves a dof by many times its part's motion; the
  // correction that the iteration's tolerance leaves moves it by a small share of it.
  const std::int32_t numnp = m.cp->numnp;
  const auto length = [&](std::int32_t n, std::int32_t dof) {
    return dof <= 3 ? 1.0 : sizes[static_cast<std::size_t>(parts.of(n))];
  };
  // Held apart from `room`, which the step's energies overwrite before the last moves are measured.
  std::vector<double> reach(static_cast<std::size_t>(parts.count) + 1, 0.0);
  for (std::int32_t n = 1; n <= numnp; ++n) {
    double &r = reach[static_cast<std::size_t>(parts.of(n))];
    for (std::int32_t d = 1; d <= 6; ++d) {
      const std::int64_t k = 6 * std::int64_t{n - 1} + d;
      r = std::max(r, std::abs(an.disp(k) + an.ddisp(k)) * length(n, d));
    }
  }
  const auto move = [&](std::int32_t e, std::int64_t k) {
    const std::int32_t n = nodeOf(k);
    const double l = length(n, dofOf(k));
    const double by = std::abs(scratch(e)) * l;
    const double part = std::max(reach[static_cast<std::size_t>(parts.of(n))],
                                 std::abs(an.disp(k) + an.ddisp(k) + scratch(e)) * l);
    return by == 0.0 ? 0.0 : (part > 0.0 ? by / part : HUGE_VAL);
  };
  const Worst w = worstShare(m, an.idof, neqns, [&](std::int32_t e, std::int64_t k) {
    return std::pair{noise(e) ? move(e, k) : 0.0, 0.0};
  });
  if (w.q >= kMechanism) {
    // Named by a dof that carries a load and moves with it, as the linear analysis names it.
    const Worst atLoad = worstShare(m, an.idof, neqns, [&](std::int32_t e, std::int64_t k) {
      return std::pair{an.rload(k) != 0.0 ? move(e, k) : 0.0, 0.0};
    });
    // A dangling piece: each such pivot that the step moves carries a motion that no load
    // reaches (the modes take `room`, which the energies below overwrite).
    bool dangling = atLoad.q < kMechanism;
    for (std::int64_t k = 1; k <= 6 * std::int64_t{numnp} && dangling; ++k)
      if (const std::int32_t e = an.idof(k);
          e >= 1 && e <= neqns && noise(e) && move(e, k) >= kMechanism)
        dangling = danglingEquation(m, an, workers, neqns, e, parts, sizes, loaded, room);
    if (dangling) return out;
    out.mechanism = true;
    const Worst &named = atLoad.q >= kMechanism ? atLoad : w;
    out.uncarried = atLoad.q >= kMechanism;
    const std::int32_t e = an.idof(w.at);
    // Whether the step deforms the elements it moves: a pivot lost to cancellation.
    if ((ierr = stepEnergies(m, an, take, neqns, scratch, room,
                             Pass{.iteration = 1, .kanal = kanal, .workers = &workers})) != 0)
      return out;
    const double deformed = worstShare(m, an.idof, neqns, [&](std::int32_t j, std::int64_t k) {
                              return std::pair{move(j, k) >= kMechanism ? room(j) : 0.0, 0.0};
                            }).q;
    if (deformed > kStepDeforms)
      sayLostPivot(" ** error **", dof(named.at), std::abs(an.stiff(an.maxa(e)) / diag(e)),
                   named.q);
    else
      fput(screenAndListing(),
           "(' ** error **',a,' moves along a mechanism that rounding alone holds: a',"
           "' refinement step moves it by',1p,e10.2,' of its value (a pivot of',e10.2,' of',"
           "' its diagonal holds it)')",
           dof(named.at), named.q, std::abs(an.stiff(an.maxa(e)) / diag(e)));
  }
  return out;
}

IncrementFault incrementVerdict(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                                std::int32_t neqns, std::int32_t kanal,
                                const AutoConstrained &constrained, Span<const double> diag,
                                Span<const double> forces, Span<double> scratch, Span<double> room,
                                const ModelParts &parts, std::span<const double> sizes,
                                std::span<const char> loaded, std::int32_t &ierr, bool fromStart) {
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  const auto dof = [&](std::int64_t at) {
    return fstr("(' node id',i10,' dof',i2)", m.idnp(nodeOf(at)), dofOf(at));
  };
  bool uncarried = false;
  // The loads by equation, for the equations constrained automatically.
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns) scratch(e) = an.rload(k);
  // A load is kept. At an equation without one where the elements' forces stand, the residual is
  // what rounding leaves of the forces of the members that meet there (a free node that a stiff
  // bar carries along). Where none stands and the case's first tangent constrained equations
  // already (a model that is a mechanism at rest, not a section that yielded through later), the
  // equation is judged as the linear verdict judges it: a residual there keeps the forces that
  // meet at a dof that nothing holds.
  std::vector<std::int32_t> unloaded;
  if (fromStart) {
    const double stands = forcesStandAbove(m, an, an.fint);
    for (const std::int32_t e : constrained.listed())
      if (e >= 1 && e <= neqns && scratch(e) == 0.0 && std::abs(an.fint(e)) <= stands)
        unloaded.push_back(e);
  }
  Worst kept =
      constrainedKeeps(m, an.idof, neqns, constrained.listed(), an.resid, forces, scratch, true);
  // Those of a dangling piece are not judged: no load reaches what they hold.
  if (const Worst w = judgedWithoutDangling(
          m, an, workers, neqns, unloaded, parts, sizes, loaded, room,
          [&](std::span<const std::int32_t> eqs) {
            return constrainedKeeps(m, an.idof, neqns, eqs, an.resid, forces, scratch, false);
          },
          [](std::int32_t) { return true; });
      w.q > kept.q)
    kept = w;
  if (kept.q > kBackwardError) {
    uncarried = true;
    sayConstrainedKeeps(dof(kept.at), kept.q);
  }

  // The motion that the pivots near zero alone give the increment, against its last tangent at
  // the state it converged to: the same measure as the linear verdict's. Its energies are those
  // of the elements' material part at the moving geometry (control 1's): under control 2 the
  // tangent took the initial-stress terms of the increment's start, while the committed ones
  // are the converged state's, so that a motion rigid to that tangent would read the change of
  // those stresses (the rounding force of a stiff member that carries nothing) as a
  // deformation. A motion that stresses hold leaves no pivot near zero.
  const PivotMechanism rigid = pivotMechanism(
      m, an, take, workers, neqns, diag, an.edvec, an.ddisp, parts, sizes, loaded, scratch, room,
      Pass{.iteration = 1, .kanal = std::min(kanal, std::int32_t{1}), .workers = &workers}, ierr);
  if (ierr != 0) return IncrementFault::mechanism;
  if (rigid.move.q > 0.0) {
    sayPivotMechanism(" ** error **", dof(rigid.move.at), rigid.move.q, rigid.pivot);
    // Loads that push along the mechanism are carried by nothing.
    return rigid.pushed ? IncrementFault::uncarried : IncrementFault::mechanism;
  }

  // One refinement step at the pivots that rounding alone can leave (below kRoundedPivot of their
  // diagonal terms: none where none is below kNoisePivot).
  static_assert(kRoundedPivot < kNoisePivot);
  const RoundedStep step = rigid.near ? roundedPivotStep(m, an, take, workers, neqns, kanal, diag,
                                                         scratch, room, parts, sizes, loaded, ierr)
                                      : RoundedStep{};
  if (ierr != 0) return IncrementFault::mechanism;
  uncarried = uncarried || step.uncarried;
  const bool mechanism = step.mechanism;

  // An axial member gives no force in the committing pass: its force comes from a pass without
  // commit at the increment (the others' forces there only raise what the dof carries).
  Span<const double> carried = forces;
  bool axial = false;
  for (std::int64_t p = 1; p <= m.cp->nptab && !axial; ++p)
    axial = m.prop(p).kind().form == Formulation::axialMember;
  if (axial) {
    // The pass writes its forces into `room`: the committing pass's (an.fint) give the reactions.
    std::fill_n(scratch.begin(), nd, 0.0);
    std::fill_n(room.begin(), nd, 0.0);
    trialForces(m, an, take, workers, neqns, kanal, room, scratch, ierr);
    if (ierr != 0) return IncrementFault::mechanism;
    for (std::int64_t e = 1; e <= nd; ++e) scratch(e) = std::max(scratch(e), forces(e));
    carried = scratch;
  }
  if (lostLoads(m, an, neqns, carried, diag) || uncarried) return IncrementFault::uncarried;
  return mechanism ? IncrementFault::mechanism : IncrementFault::none;
}

std::int32_t mechanismEnd(std::int32_t icase, std::int32_t istep, IncrementFault cause) {
  const char *why = "";
  switch (cause) {
  case IncrementFault::uncarried:
    why = "no element carries the nodal forces named above";
    break;
  case IncrementFault::mechanism:
    why = "its answer is not determined by the model: see the dof named above";
    break;
  default:
    why = "its enforced displacements move the model without any force: every reaction is zero"
          " where equations were constrained automatically";
    break;
  }
  fput(screenAndListing(),
       Format("(' ** error ** load case',i5,' increment',i5,': ',a)", IntOverflow::widen), icase,
       istep, why);
  return code(TermCode::mechanism);
}

void stepTooLarge(std::int32_t icase, std::int32_t nincr, std::int32_t firstStep,
                  std::int32_t firstPass) {
  fput(screenAndListing(),
       "(' ** error ** load case',i5,': its tangent stiffness held those dofs when the case',"
       "' began and lost them at increment',i5,' (pass',i3,'), where the elements there',"
       "' yielded through within one step of 1/',i0,' of the case (a section all on the',"
       "' plateau of its law): a step that large is the likely cause; take smaller',"
       "' increments (columns 62-70 of the case on /anal), unless the load lies beyond what',"
       "' the structure carries')",
       icase, firstStep, firstPass, nincr);
}

} // namespace tamos
