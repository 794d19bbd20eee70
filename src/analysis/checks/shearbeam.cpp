// Elastic beams that deform mostly in shear although they are slender. The elastic beam takes its
// section strains at its middle: its curvature is the difference of its end rotations over its
// length, its shear strain the chord's rotation less the mean of its end rotations. A member cut
// into one element and bent in double curvature (a portal's column, a beam between two joints
// that turn alike) has no curvature at its middle: it does not bend, and only its shear stiffness
// G A holds it, some 1 / phi times the bending stiffness it lacks (phi = 12 E I / (G A L^2)).
// Such an element shows a shear strain V / (G A) as large as the rotations at its nodes, where a
// slender member cut finely keeps its shear strains at a small share of them everywhere, at an
// inflection point too (its rotations are largest there).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

struct Vec {
  double x, y, z;
};

double norm(const Vec &v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The part of node n's rotation square to the unit axis e.
double turnAcross(const Analysis &a, std::int32_t n, const Vec &e) {
  const Span<const double> d = nodeDofs(a.disp, n);
  const Vec r{d(4), d(5), d(6)};
  const double along = r.x * e.x + r.y * e.y + r.z * e.z;
  return norm(Vec{r.x - along * e.x, r.y - along * e.y, r.z - along * e.z});
}

} // namespace

ShearBeam shearBeam(const Model &m, const Analysis &a, std::int32_t e) {
  ShearBeam s;
  const std::int32_t p = m.elementRef(e).property();
  const PropRecord prop = m.prop(p);
  if (prop.kind().form != Formulation::elasticBeam) return s;
  const MatRecord mat = m.material(prop.material());
  const double ym = mat.modulus(), gm = mat.shearModulus(), area = prop.real(PropReal::Area);
  const Span<const std::int32_t> ends = m.elementNodes(e);
  const Span<const double> p1 = m.xyz0(ends(1)), p2 = m.xyz0(ends(2));
  const Vec d{p2(1) - p1(1), p2(2) - p1(2), p2(3) - p1(3)};
  const double len = norm(d);
  if (!(ym > 0.0 && gm > 0.0 && area > 0.0 && len > 0.0)) return s;
  const Vec axis{d.x / len, d.y / len, d.z / len};
  s.turn = std::max(turnAcross(a, ends(1), axis), turnAcross(a, ends(2), axis));
  // Shear along local y goes with bending about z, shear along z with bending about y.
  const Span<const double> strain = a.rodRow(m.elementRef(e).stateRow());
  const double shear[2] = {std::abs(strain(2)), std::abs(strain(3))};
  const double inertia[2] = {prop.real(PropReal::InertiaZ), prop.real(PropReal::InertiaY)};
  const double factor[2] = {prop.real(PropReal::ShearY), prop.real(PropReal::ShearZ)};
  for (int k = 0; k < 2; ++k) {
    if (shear[k] <= s.shear) continue;
    s.shear = shear[k];
    s.phi = 12.0 * ym * inertia[k] / (gm * area * factor[k] * len * len);
  }
  return s;
}

bool warnShearBeams(const Model &m, const Analysis &a, std::int32_t icase, std::int32_t istep) {
  const std::int32_t numel = m.cp->numel;
  // What rounding leaves of a strain or a rotation: a share of the largest of the model's elastic
  // beams.
  // The elements that deform mostly in shear are kept as they are met, and named below where
  // their strain is above that floor.
  double largest = 0.0;
  std::vector<std::pair<std::int32_t, ShearBeam>> candidates;
  for (std::int32_t e = 1; e <= numel; ++e) {
    const ShearBeam s = shearBeam(m, a, e);
    largest = std::max({largest, s.shear, s.turn});
    if (s.phi < kShearBeamSlender && s.shear > kShearBeamShare * s.turn)
      candidates.emplace_back(e, s);
  }
  const double floor = kShearBeamFloor * largest;
  std::int64_t found = 0;
  for (const auto &[e, s] : candidates) {
    if (!(s.shear > floor)) continue;
    if (++found > kShearBeamsNamed) continue;
    const std::string where = istep > 0 ? fstr("(' load case',i5,' increment',i5)", icase, istep)
                                        : fstr("(' load case',i5)", icase);
    const std::int64_t line = cardLine(m.lines, CardLines::elements, e);
    const std::string card =
        line > 0 ? fstr("(' (/elem card on line',i8,')')", line) : std::string();
    const std::string share =
        s.turn > 0.0 ? fstr("(1p,e10.2,' times the rotations at its nodes')", s.shear / s.turn)
                     : std::string(" and its nodes do not turn");
    fput(screenAndListing(),
         "(' ** warning **',a,': elastic beam element id',i10,a,' deforms mostly in shear',"
         "' (shear strain',1p,e10.2,',',a,') although it is slender (12 E I / (G A L^2) =',"
         "e10.2,'): it takes its curvature at its middle, and a member of one element bent in',"
         "' double curvature does not bend; cut each member into about 10 elements (see /prop',"
         "' in docs/cards.md)')",
         where, m.idel(e), card, s.shear, share, s.phi);
  }
  if (found > kShearBeamsNamed)
    fput(screenAndListing(),
         "(' ** warning ** ... and',i10,' more elastic beams that deform mostly in shear')",
         found - kShearBeamsNamed);
  return found > 0;
}

} // namespace tamos
