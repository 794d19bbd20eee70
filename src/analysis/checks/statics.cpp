// The statics of each connected part of a model: whether its reactions balance its loads about
// every axis. The balance of the free equations does not see it: an element whose end forces leave
// a couple (a spring across a length, which passes its shear without the couple of that length)
// or a tie between two nodes apart passes its forces on, and the supports take them without that
// couple. Each part is measured on its own: its loads and reactions about the centre of its own
// box, against its own loads and reactions, so that a part beside it, however large its loads or
// far its nodes, changes nothing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

double norm3(const double (&v)[3]) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A force or moment v along dof d (1..6) at x (from the point the moments are taken about) into
// the resultant of s.
void addTerm(Statics &s, const double (&x)[3], std::int32_t d, double v) {
  if (d > 3) {
    s.moment[d - 4] += v;
    return;
  }
  const int i = d - 1, j = (i + 1) % 3, l = (i + 2) % 3;
  s.force[i] += v;
  s.moment[j] += x[l] * v; // x cross e_i has x_l along e_j and -x_j along e_l
  s.moment[l] -= x[j] * v;
}

// Its magnitude into the scales of s: a force to the force scale and, times its distance r from
// the point, to the moment scale; a moment to the moment scale and to `moments`.
void addScale(Statics &s, double &moments, double r, std::int32_t d, double v) {
  if (d > 3) {
    s.momentScale += std::abs(v);
    moments += std::abs(v);
    return;
  }
  s.forceScale += std::abs(v);
  s.momentScale += std::abs(v) * r;
}

// The two-node elements whose own end forces may leave a couple: the springs and links, which act
// on one dof or on six uncoupled ones, and the trusses and axial members, whose components across
// their chord pass a force without its couple. Beams and shells balance their own end forces.
bool actsAcross(Formulation f) {
  switch (f) {
  case Formulation::link:
  case Formulation::rubberBearing:
  case Formulation::slidingSupport:
  case Formulation::axialMember:
  case Formulation::truss:
  case Formulation::linkTruss:
    return true;
  default:
    return false;
  }
}

// The couple that the committed end forces of two-node element e leave, in global components:
// m1 + m2 + d x f2, d the line from its first node to its second at the nodes' current
// coordinates, the forces in the frame they act in. A link's frame is that of its first
// coordinates, whatever its nodes move (under controls 1 and 2 a link whose nodes moved across its
// axis leaves the couple of its force across that move); the general truss and the axial member
// take theirs on their chord. False when the element could not form its frame. The distance of
// the nodes is returned in `len`.
bool ownCouple(const Model &m, const Analysis &a, std::int32_t e, double (&c)[3], double &len) {
  const Span<const std::int32_t> ends = m.elementNodes(e);
  const Span<const double> p = m.xyz(ends(1)), q = m.xyz(ends(2));
  const double d[3] = {q(1) - p(1), q(2) - p(2), q(3) - p(3)};
  len = norm3(d);
  const Formulation form = m.prop(m.elementRef(e).property()).kind().form;
  const Span<const double> z = a.endVectors2(e);
  Mat<6, 6> t;
  std::int32_t status = 0;
  if (form == Formulation::truss || form == Formulation::axialMember) {
    const double v[3] = {z(1) + z(4), z(2) + z(5), z(3) + z(6)};
    elrot(t, p(1), p(2), p(3), q(1), q(2), q(3), Span<const double>(v), status);
  } else {
    const Span<const double> p0 = m.xyz0(ends(1)), q0 = m.xyz0(ends(2));
    elrot(t, p0(1), p0(2), p0(3), q0(1), q0(2), q0(3), z.sub(0, 3), status);
  }
  if (status != 0) return false;
  double dl[3];
  for (int k = 1; k <= 3; ++k) dl[k - 1] = t(1, k) * d[0] + t(2, k) * d[1] + t(3, k) * d[2];
  const Span<const double> f = a.elementForces(e);
  const double cl[3] = {f(4) + f(10) + dl[1] * f(9) - dl[2] * f(8),
                        f(5) + f(11) + dl[2] * f(7) - dl[0] * f(9),
                        f(6) + f(12) + dl[0] * f(8) - dl[1] * f(7)};
  for (int r = 1; r <= 3; ++r) c[r - 1] = t(r, 1) * cl[0] + t(r, 2) * cl[1] + t(r, 3) * cl[2];
  return true;
}

// Whether a node-equality code ties a translation (0 ties all six dofs).
bool tiesTranslation(std::int32_t code) {
  if (code == 0) return true;
  for (; code > 0; code /= 10)
    if (const std::int32_t digit = code % 10; digit >= 1 && digit <= 3) return true;
  return false;
}

double distance(const Model &m, std::int32_t p, std::int32_t q) {
  const double d[3] = {m.xyz(q)(1) - m.xyz(p)(1), m.xyz(q)(2) - m.xyz(p)(2),
                       m.xyz(q)(3) - m.xyz(p)(3)};
  return norm3(d);
}

// The nodal forces so far on the slaves of node equalities and constraints. The equations took
// them at their masters (nfload, through gathdof): a node equality hands the force on as it
// stands, without the couple of the distance it moves it by. `moved` (by equation) gets what the
// equations took of them, `own` each force at its own node as (node, dof, value). A rigid link
// hands on the couple of its offset with the force: its slaves need nothing. The linear analysis
// (istep 0) holds the loads of case icase; the incremental one those of the cases before it and
// istep increments of icase.
struct SlaveLoad {
  std::int32_t node, dof;
  double value;
};
void slaveLoads(const Model &m, const Analysis &a, std::int32_t icase, std::int32_t istep,
                std::vector<double> &moved, std::vector<SlaveLoad> &own) {
  const ControlParameters &cp = *m.cp;
  for (std::int32_t c = istep > 0 ? 1 : icase; c <= icase; ++c) {
    const LoadSlot forces = loadSlot(m, c, kSlotForce);
    const std::int32_t nincr = istep > 0 ? caseIncrements(m, c) : 1;
    const std::int32_t steps = c < icase || istep == 0 ? nincr : istep;
    for (std::int64_t k = 1; k <= forces.count; ++k) {
      const auto it = forces.item<NodeLoadItem>(k);
      const std::int32_t n = it.node(), d = it.dof();
      if (n < 1 || n > cp.numnp || m.msnd(n) >= 0 || d < 1 || d > 6) continue;
      const double value = it.value() / nincr * steps;
      if (moved.empty()) {
        std::int32_t last = 0;
        for (std::int64_t j = 1; j <= 6 * std::int64_t{cp.numnp}; ++j)
          last = std::max(last, std::abs(a.idof(j)));
        moved.assign(static_cast<std::size_t>(last) + 1, 0.0);
      }
      double w[6] = {}, v[12];
      w[d - 1] = value;
      std::int32_t eq[12], count = 0;
      const std::int32_t node[1] = {n};
      gathdof(Span<double>(v, 12), Span<std::int32_t>(eq, 12), count, nodeLoadCode(m, n),
              nodeDofs(Span<const std::int32_t>(a.idof), n), Span<const double>(w, 6),
              Span<const std::int32_t>(node, 1), m.msnd, m.coord, 1, m.mpctb, cp.nummpc,
              MpcMasters{m.mpcnd, a.idof});
      for (std::int32_t i = 0; i < count; ++i)
        if (const std::int32_t e = std::abs(eq[i]); e != 0 && e < std::ssize(moved))
          moved[static_cast<std::size_t>(e)] += v[i];
      own.push_back({n, d, value});
    }
  }
}

} // namespace

std::vector<Statics> statics(const Model &m, const Analysis &a, const ModelParts &parts,
                             std::int32_t neqns, Span<const double> magnitudes, std::int32_t icase,
                             std::int32_t istep) {
  const ControlParameters &cp = *m.cp;
  const std::int32_t numnp = cp.numnp;
  std::vector<Statics> out(static_cast<std::size_t>(parts.count));
  const auto of = [&](std::int32_t n) -> Statics * {
    const std::int32_t p = parts.of(n);
    return p > 0 ? &out[static_cast<std::size_t>(p - 1)] : nullptr;
  };

  // The box of each part's nodes at their current coordinates, and its lowest node id.
  std::vector<double> box(6 * static_cast<std::size_t>(parts.count));
  for (std::size_t i = 0; i < out.size(); ++i)
    for (int c = 0; c < 3; ++c) box[6 * i + c] = HUGE_VAL, box[6 * i + 3 + c] = -HUGE_VAL;
  for (std::int32_t n = 1; n <= numnp; ++n) {
    Statics *s = of(n);
    if (s == nullptr) continue;
    const std::size_t i = static_cast<std::size_t>(s - out.data());
    for (int c = 0; c < 3; ++c) {
      box[6 * i + c] = std::min(box[6 * i + c], m.xyz(n)(c + 1));
      box[6 * i + 3 + c] = std::max(box[6 * i + 3 + c], m.xyz(n)(c + 1));
    }
    s->node = s->node == 0 ? m.idnp(n) : std::min(s->node, m.idnp(n));
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      out[i].centre[c] = 0.5 * (box[6 * i + c] + box[6 * i + 3 + c]);
      d2 += (box[6 * i + 3 + c] - box[6 * i + c]) * (box[6 * i + 3 + c] - box[6 * i + c]);
    }
    out[i].size = std::sqrt(d2);
  }

  std::vector<double> moved;
  std::vector<SlaveLoad> own;
  slaveLoads(m, a, icase, istep, moved, own);
  const auto movedAt = [&](std::int32_t e) {
    return e < std::ssize(moved) ? moved[static_cast<std::size_t>(e)] : 0.0;
  };

  // Every equation at the node that owns it (a tied dof carries minus its master's number, and a
  // rigid link's offsets are in its master's moments): its internal forces, the loads and the
  // reactions less what the free equations keep unbalanced, with the slaves' loads taken back to
  // their own nodes below. A part's rounding: what roundingOf leaves of the magnitudes of its
  // elements' forces.
  std::vector<double> moments(out.size(), 0.0);
  std::vector<PartRow> floors(out.size());
  const auto at = [&](const Statics &s, std::int32_t n, double(&x)[3]) {
    for (int c = 0; c < 3; ++c) x[c] = m.xyz(n)(c + 1) - s.centre[c];
  };
  for (std::int32_t n = 1; n <= numnp; ++n) {
    Statics *s = of(n);
    if (s == nullptr) continue;
    const std::size_t i = static_cast<std::size_t>(s - out.data());
    double x[3];
    at(*s, n, x);
    const double r = norm3(x);
    for (std::int32_t d = 1; d <= 6; ++d) {
      const std::int64_t k = 6 * std::int64_t{n - 1} + d;
      const std::int32_t e = a.idof(k);
      if (e < 1) continue;
      addTerm(*s, x, d, a.fint(e) - movedAt(e));
      addScale(*s, moments[i], r, d, a.rload(k) - movedAt(e));
      if (e > neqns) addScale(*s, moments[i], r, d, a.fint(e) - a.rload(k));
      (d <= 3 ? floors[i].force : floors[i].moment) += roundingOf(magnitudes(e));
    }
  }
  for (const SlaveLoad &l : own) {
    Statics *s = of(l.node);
    if (s == nullptr) continue;
    double x[3];
    at(*s, l.node, x);
    addTerm(*s, x, l.dof, l.value);
    addScale(*s, moments[static_cast<std::size_t>(s - out.data())], norm3(x), l.dof, l.value);
  }
  // A moment counts in the force scale as a pair of forces across the part; loads and reactions
  // that rounding leaves count at what it leaves.
  for (std::size_t i = 0; i < out.size(); ++i) {
    Statics &s = out[i];
    const PartRow &r = floors[i];
    if (s.size > 0.0) s.forceScale += moments[i] / s.size;
    s.forceScale = std::max(s.forceScale, r.force + (s.size > 0.0 ? r.moment / s.size : 0.0));
    s.momentScale = std::max(s.momentScale, r.moment + r.force * s.size);
  }

  // The couples that the springs, links and trusses of each part leave by their formulation.
  for (std::int32_t e = 1; e <= cp.numel; ++e) {
    if (!actsAcross(m.prop(m.elementRef(e).property()).kind().form)) continue;
    Statics *s = of(m.elementNodes(e)(1));
    double c[3], len = 0.0;
    if (s == nullptr || !ownCouple(m, a, e, c, len)) continue;
    for (int k = 0; k < 3; ++k) s->couples[k] += c[k];
    const double size = norm3(c);
    if (!(size > kStaticsMiss * s->momentScale)) continue;
    ++s->count;
    if (size > s->couple) s->worst = e, s->couple = size, s->length = len;
  }
  // The ties between nodes apart: node equalities of a translation, and constraints.
  for (std::int32_t r = 1; r <= cp.numndeq; ++r) {
    const std::int32_t p = m.ndeqPair(r).master(), q = m.ndeqPair(r).slave();
    if (Statics *s = of(p); s != nullptr && tiesTranslation(m.ndeqPair(r).code()))
      s->tiesApart |= distance(m, p, q) > 0.0;
  }
  for (std::int32_t r = 1; r <= cp.nummpc; ++r) {
    const std::int32_t p = m.mpcPair(r).master(), q = m.mpcPair(r).slave();
    if (Statics *s = of(p); s != nullptr) s->tiesApart |= distance(m, p, q) > 0.0;
  }
  return out;
}

StaticsVerdict staticsVerdict(const Statics &s) {
  StaticsVerdict v;
  const auto share = [](double value, double scale) {
    return value > 0.0 ? (scale > 0.0 ? value / scale : HUGE_VAL) : 0.0;
  };
  double rest[3];
  for (int k = 0; k < 3; ++k) rest[k] = s.moment[k] - s.couples[k];
  v.force = share(norm3(s.force), s.forceScale);
  v.moment = share(norm3(s.moment), s.momentScale);
  v.element = share(s.couple, s.momentScale);
  v.rest = share(norm3(rest), s.momentScale);
  // The couples that springs, links, trusses and ties leave by their formulation are a modelling
  // approximation, bound by kStaticsCouple: one element's, all of them together, or the ties' (the
  // part of the miss that no element's couple explains, where the part has ties between nodes
  // apart). What nothing explains, and any force, is bound by kStaticsMiss.
  v.miss = v.force > kStaticsMiss || v.moment > kStaticsCouple || v.element > kStaticsCouple ||
           v.rest > (s.tiesApart ? kStaticsCouple : kStaticsMiss);
  return v;
}

bool warnStatics(const Model &m, const Analysis &a, const ModelParts &model, std::int32_t neqns,
                 Span<const double> magnitudes, std::int32_t icase, std::int32_t istep) {
  const std::vector<Statics> parts = statics(m, a, model, neqns, magnitudes, icase, istep);
  bool said = false;
  for (const Statics &s : parts) {
    const StaticsVerdict v = staticsVerdict(s);
    if (!v.miss) continue;
    said = true;
    const std::string where =
        istep > 0
            ? fstr(Format("(' load case',i5,' increment',i5)", IntOverflow::widen), icase, istep)
            : fstr("(' load case',i5)", icase);
    double rest[3];
    for (int k = 0; k < 3; ++k) rest[k] = s.moment[k] - s.couples[k];
    // The line of the misses has content where one of them is beyond what rounding leaves;
    // otherwise the lines that follow say what is left (an element's own couple), each naming
    // the case and the part itself.
    const bool missed = v.moment > kStaticsMiss || v.force > kStaticsMiss;
    const std::string head =
        missed ? std::string() : where + fstr("(', part of node id',i10,':')", s.node);
    if (missed)
      fput(screenAndListing(),
           "(' ** warning **',a,': the reactions do not balance the loads of the part of node',"
           "' id',i10,': about the centre of its box (',1p,3e11.3,') their moment misses by',"
           "e11.3,' (',e9.2,' of the moments of its loads and reactions), their force by',"
           "e11.3,' (',e9.2,'), beside what the free dofs keep unbalanced')",
           where, s.node, Span<const double>(s.centre, 3), norm3(s.moment), v.moment,
           norm3(s.force), v.force);
    if (s.worst > 0)
      fput(screenAndListing(),
           "(' ** warning **',a,' element id',i10,', ',a,' between nodes',1p,e11.3,' apart,',"
           "' passes a force across the line of its nodes without its couple (',e11.3,',',"
           "e9.2,' of those moments);',i8,' element(s) in all leave such a couple: see the',"
           "' /scal card in docs/cards.md')",
           head, m.idel(s.worst), m.prop(m.elementRef(s.worst).property()).kind().name, s.length,
           s.couple, v.element, s.count);
    if (v.rest > kStaticsMiss && s.tiesApart)
      fput(screenAndListing(),
           "(' ** warning **',a,' node equalities or constraints between nodes apart pass',"
           "' their forces without the couple of their distance: they leave',1p,e11.3,' (',"
           "e9.2,' of those moments): see the /ndeq card in docs/cards.md')",
           head, norm3(rest), v.rest);
    else if (v.rest > kStaticsMiss || v.force > kStaticsMiss)
      fput(screenAndListing(),
           "(' ** warning **',a,' no spring, link, truss or tie between nodes apart leaves',"
           "' it: the loads or the elements'' forces act elsewhere than the equations take',"
           "' them (moment',1p,e11.3,',',e9.2,' of those moments)')",
           head, norm3(rest), v.rest);
  }
  return said;
}

} // namespace tamos
