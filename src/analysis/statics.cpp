// The statics of the whole model: whether the reactions balance the loads about every axis. The
// balance of the free equations does not see it: an element whose end forces leave a couple (a
// spring across a length, which passes its shear without the couple of that length) or a tie
// between two nodes apart passes its forces on, and the supports take them without that couple.
#include <algorithm>
#include <cmath>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

double norm3(const double (&v)[3]) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A force or moment v along dof d (1..6) at x (from the point the moments are taken about): adds
// it to the resultant `to`, or (addScale) its magnitude to the force scale and its magnitude times
// its distance from the point to the moment scale (a moment: its magnitude, also to `moments`).
void addTerm(Statics &to, const double (&x)[3], std::int32_t d, double v) {
  if (d > 3) {
    to.moment[d - 4] += v;
    return;
  }
  const int i = d - 1, j = (i + 1) % 3, l = (i + 2) % 3;
  to.force[i] += v;
  to.moment[j] += x[l] * v; // x cross e_i has x_l along e_j and -x_j along e_l
  to.moment[l] -= x[j] * v;
}
void addScale(Statics &to, double &moments, const double (&x)[3], std::int32_t d, double v) {
  if (d > 3) {
    to.momentScale += std::abs(v);
    moments += std::abs(v);
    return;
  }
  to.forceScale += std::abs(v);
  to.momentScale += std::abs(v) * std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
}

// The two-node elements whose own end forces may leave a couple: the springs and links, which act
// in the frame of their first coordinates on one dof or on six uncoupled ones, and the trusses,
// whose shear components act across their chord. Beams and shells balance their own end forces.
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

// The couple that the committed end forces of two-node element e leave, in its local axes: m1 +
// m2 + d x f2, d the line from its first node to its second in those axes, at the nodes' current
// coordinates. A link's axes are those of its first coordinates, whatever its nodes move (under
// controls 1 and 2 a link whose nodes moved across its axis leaves the couple of its force across
// that move); the general truss takes its axes on its current chord. The distance of the nodes is
// returned in `len`.
double ownCouple(const Model &m, const Analysis &a, std::int32_t e, double &len) {
  const Span<const std::int32_t> ends = m.elementNodes(e);
  const Span<const double> p = m.xyz(ends(1)), q = m.xyz(ends(2));
  const double d[3] = {q(1) - p(1), q(2) - p(2), q(3) - p(3)};
  len = norm3(d);
  double dl[3] = {len, 0.0, 0.0};
  if (m.prop(m.elementRef(e).property()).kind().form != Formulation::truss) {
    const Span<const double> p0 = m.xyz0(ends(1)), q0 = m.xyz0(ends(2));
    Mat<6, 6> t;
    std::int32_t status = 0;
    elrot(t, p0(1), p0(2), p0(3), q0(1), q0(2), q0(3), a.endVectors2(e).sub(0, 3), status);
    if (status != 0) return 0.0; // a frame the element itself could not form
    for (int c = 1; c <= 3; ++c) dl[c - 1] = t(1, c) * d[0] + t(2, c) * d[1] + t(3, c) * d[2];
  }
  const Span<const double> f = a.elementForces(e);
  const double c[3] = {f(4) + f(10) + dl[1] * f(9) - dl[2] * f(8),
                       f(5) + f(11) + dl[2] * f(7) - dl[0] * f(9),
                       f(6) + f(12) + dl[0] * f(8) - dl[1] * f(7)};
  return norm3(c);
}

// The element whose own end forces leave the largest couple above `least`, and how many leave one.
struct Couples {
  std::int32_t worst = 0, count = 0;
  double couple = 0.0, length = 0.0;
};
Couples couples(const Model &m, const Analysis &a, double least) {
  Couples out;
  for (std::int32_t e = 1; e <= m.cp->numel; ++e) {
    if (!actsAcross(m.prop(m.elementRef(e).property()).kind().form)) continue;
    double len = 0.0;
    const double c = ownCouple(m, a, e, len);
    if (!(c > least)) continue;
    ++out.count;
    if (c > out.couple) out.worst = e, out.couple = c, out.length = len;
  }
  return out;
}

} // namespace

Statics statics(const Model &m, const Analysis &a, std::int32_t neqns) {
  const std::int32_t numnp = m.cp->numnp;
  Statics s;
  const NodeBox box = nodeBox(m);
  std::copy_n(box.centre, 3, s.centre);
  const double size = box.size;
  // A tied dof carries minus its master's number: the master's equation holds its load and forces,
  // the moments of a rigid link's offsets included.
  double moments = 0.0;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{numnp}; ++k) {
    const std::int32_t e = a.idof(k);
    if (e < 1) continue;
    const std::int32_t d = dofOf(k);
    double x[3];
    for (int c = 0; c < 3; ++c) x[c] = m.xyz(nodeOf(k))(c + 1) - s.centre[c];
    addTerm(s, x, d, a.fint(e));
    addScale(s, moments, x, d, a.rload(k));
    if (e > neqns) addScale(s, moments, x, d, a.fint(e) - a.rload(k));
  }
  // A moment counts in the force scale as a pair of forces across the model; loads and reactions
  // that rounding leaves count at what it leaves.
  s.forceScale += moments / size;
  const RoundingFloor r = roundingFloor(m, a, neqns);
  s.forceScale = std::max(s.forceScale, r.force + r.moment / size);
  s.momentScale = std::max(s.momentScale, r.moment + r.force * size);
  return s;
}

RoundingFloor roundingFloor(const Model &m, const Analysis &an, std::int32_t neqns) {
  RoundingFloor r;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k) {
    const std::int32_t e = an.idof(k);
    if (e < 1 || e > neqns) continue;
    double &f = dofOf(k) <= 3 ? r.force : r.moment;
    f = std::max(f, kRoundingFloor * std::abs(an.stiff(an.maxa(e)) * an.disp(k)));
  }
  return r;
}

bool warnStatics(const Model &m, const Analysis &a, std::int32_t neqns, std::int32_t icase,
                 std::int32_t istep) {
  const Statics s = statics(m, a, neqns);
  const double force = norm3(s.force), moment = norm3(s.moment);
  const double forceShare = force > 0.0 ? force / s.forceScale : 0.0;
  const double momentShare = moment > 0.0 ? moment / s.momentScale : 0.0;
  if (!(forceShare > kStaticsMiss || momentShare > kStaticsMiss)) return false;

  const Couples c = couples(m, a, kStaticsMiss * s.momentScale);
  const std::string where = istep > 0 ? fstr("(' load case',i5,' increment',i5)", icase, istep)
                                      : fstr("(' load case',i5)", icase);
  for (TextUnit *u : {&screen(), &listing()}) {
    fput(*u,
         "(' ** warning **',a,': the reactions do not balance the loads: about the centre of',"
         "' the model (',1p,3e11.3,') their moment misses by',e11.3,' (',e9.2,' of the moments',"
         "' of the loads and reactions), their force by',e11.3,' (',e9.2,'), beside what the',"
         "' free dofs keep unbalanced')",
         where, Span<const double>(s.centre, 3), moment, momentShare, force, forceShare);
    if (c.worst > 0)
      fput(*u,
           "(' ** warning ** element id',i10,', ',a,' between nodes',1p,e11.3,' apart, passes',"
           "' a force across the line of its nodes without its couple (',e11.3,');',i8,"
           "' element(s) in all leave such a couple: see the /scal card in docs/cards.md')",
           m.idel(c.worst), m.prop(m.elementRef(c.worst).property()).kind().name, c.length,
           c.couple, c.count);
    else
      fput(*u, "(a)",
           " ** warning ** no spring or truss leaves a couple of its own: node equalities or"
           " constraints between nodes apart pass their forces without the couple of their"
           " distance");
  }
  return true;
}

} // namespace tamos
