// The areas of the elements that carry their forces through one: a general truss, an axial member
// and an elastic beam. An area left blank reads 0. A truss or an axial member of no area carries
// nothing at all (a bar of a three-bar truss so written left the others to carry the load, and the
// run ended normally with another answer): a counted input error naming the property's card. An
// elastic beam of no area still carries its moments (its bending and torsion do not use the
// area), which may be meant: a warning on the screen and the listing naming the card. A property
// that no element uses may keep a 0, as may a truss with no material in any component (it
// carries nothing by its materials).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

// Where a kind's area stands: its word in the property record and its columns on the card; no
// columns for a kind without one. `refused`: an element of the kind without area carries nothing.
struct AreaField {
  PropReal::Word word = PropReal::Area;
  int first = 0, last = 0;
  bool refused = true;
};

AreaField areaOf(const PropRecord &pr) {
  switch (pr.kind().form) {
  case Formulation::elasticBeam:
    return {PropReal::Area, 21, 30, false};
  case Formulation::truss:
  case Formulation::linkTruss:
    // Every component (axial and the two shears) carries its stress times the area.
    if (pr.word(PropInt::Material) <= 0 && pr.word(PropInt::Material2) <= 0 &&
        pr.word(PropInt::Material3) <= 0)
      return {};
    return {PropReal::Area, 41, 50};
  case Formulation::axialMember:
    return {PropReal::Extr::Area, 51, 60};
  default:
    return {};
  }
}

} // namespace

void chkarea(const Model &m, std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  // The first two-node element (its id) that uses each property.
  std::vector<std::int32_t> user(static_cast<std::size_t>(cp.nptab) + 1, 0);
  for (std::int32_t k = cp.numel; k >= 1; --k) {
    const std::int32_t p = m.elementRef(k).property();
    if (p >= 1 && p <= cp.nptab) user[static_cast<std::size_t>(p)] = m.idel(k);
  }
  for (std::int32_t p = 1; p <= cp.nptab; ++p) {
    const std::int32_t e = user[static_cast<std::size_t>(p)];
    if (e == 0) continue;
    const PropRecord pr = m.prop(p);
    const AreaField a = areaOf(pr);
    if (a.first == 0 || pr.real(a.word) != 0.0) continue;
    const std::int64_t line = cardLine(m.lines, CardLines::props, p);
    if (a.refused) {
      fput(listing(),
           "(' ** error ** property id=',i8,' (',a,'): its area (columns ',i0,'-',i0,') is 0,',"
           "' and element id=',i8,' uses it: an element of no area carries no force; write the',"
           "' area (a blank field reads 0)')",
           m.idpro(p), pr.kind().name, a.first, a.last, e);
      putCardLine(line);
      ++ierr;
      continue;
    }
    fput(screenAndListing(),
         "(' ** warning ** property id=',i8,' (',a,') on line',i8,': its area (columns ',i0,"
         "'-',i0,') is 0, and element id=',i8,' uses it: the beam carries no axial force and',"
         "' no shear (its shear area is the area times the shear factor), its moments alone;',"
         "' a blank field reads 0')",
         m.idpro(p), pr.kind().name, line, a.first, a.last, e);
  }
}

} // namespace tamos
