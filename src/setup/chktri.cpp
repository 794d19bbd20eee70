// Geometry checks of the three-node shells before an analysis: a triangle of a live material whose
// geometry the element cannot work on (its kernels divide by an edge length, a local coordinate
// and the area without a test, and a thickness that is not positive gives no stiffness or a
// negative one) is a counted input error, named by its element id and its card line. So is a
// section of a live material that has no layer law of the triangle, named by its card line.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/cardmsgs.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "material/matkinds.hpp"
#include "setup/internal.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

// Two nodes closer than this are at one place; a triangle whose area is not above this times its
// longest edge squared has its nodes in line.
constexpr double kTol = 1e-8;

struct P3 {
  double x, y, z;
};
P3 minus(P3 a, P3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double len(P3 a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// What a fault of a shell lies in: its nodes (the element card) or its section (the property
// card, named as well). Each has the name of its kind of message.
enum class Fault { none, coincident, inLine, thickness };
const char *kindName(Fault f) {
  switch (f) {
  case Fault::coincident:
    return "coincident nodes";
  case Fault::inLine:
    return "nodes in line";
  default:
    return "thickness not above 0";
  }
}

// Writes the message of the first fault of one triangle and returns which it was.
Fault degenerate(LineSink &lst, const Model &m, std::int32_t id, const std::int32_t (&n)[3],
                 const P3 (&x)[3], double t) {
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      if (len(minus(x[b], x[a])) <= kTol) {
        fput(lst, "(' ** error --coincident nodes',2i8,' of shell element=',i8)", m.idnp(n[a]),
             m.idnp(n[b]), id);
        return Fault::coincident;
      }
  const P3 e12 = minus(x[1], x[0]), e13 = minus(x[2], x[0]), e23 = minus(x[2], x[1]);
  const P3 c{e12.y * e13.z - e12.z * e13.y, e12.z * e13.x - e12.x * e13.z,
             e12.x * e13.y - e12.y * e13.x};
  const double longest = std::max({len(e12), len(e13), len(e23)});
  if (0.5 * len(c) <= kTol * longest * longest) {
    fput(lst, "(' ** error --nodes in line (no area) of shell element=',i8)", id);
    return Fault::inLine;
  }
  if (!(t > 0.0)) {
    fput(lst, "(' ** error --thickness',1p,e12.4,' not positive of shell element=',i8)", t, id);
    return Fault::thickness;
  }
  return Fault::none;
}

} // namespace

void chktri(const Model &m, std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  std::vector<bool> lawChecked(static_cast<std::size_t>(cp.nptab) + 1, false);
  // The shells of one range card share the card, and a few messages.
  CardMessages msgs;
  for (std::int32_t s = 1; s <= cp.numels; ++s) {
    const std::int32_t p = m.shellRef(s).property();
    const PropRecord prop = m.prop(p);
    if (kindOf(prop.type()).type == ElemType::quadShell) continue;
    const std::int32_t mat = prop.material();
    if (mat < 1 || !(m.material(mat).modulus() > 0)) continue; // the loops skip the element
    // A material without a layer law of the triangle would leave its layers without stress or
    // stiffness in every pass: one error per section that its triangles use.
    if (!mayUse(MatUse::triLayer, materialKind(m.mtype(mat)))) {
      if (!lawChecked[static_cast<std::size_t>(p)]) {
        fput(listing(),
             "(' ** error --material id',i8,' of type',i5,' has no layer law of the three-node',"
             "' shell (types ',a,' have); shell section pid=',i8,', first shell element=',i8)",
             m.idmat(mat), m.mtype(mat), setupdetail::typesAt(MatUse::triLayer), m.idpro(p),
             m.idsh(s));
        putCardLine(m.lines, CardLines::props, p);
        ++ierr;
      }
      lawChecked[static_cast<std::size_t>(p)] = true;
    }
    std::int32_t n[3];
    P3 x[3];
    for (int a = 0; a < 3; ++a) {
      n[a] = m.shellNodes(s)[a];
      const Span<const double> c = m.xyz(n[a]);
      x[a] = {c(1), c(2), c(3)};
    }
    // The element takes the thickness of its first node.
    HeldLines said;
    const Fault f = degenerate(said, m, m.idsh(s), n, x, prop.thickness(1));
    if (f == Fault::none) continue;
    ++ierr;
    // A thickness fault names the section's card too.
    const std::int64_t line =
        cardLine(m.lines, CardLines::elements, m.idel.size() + m.idqb.size() + s);
    msgs.put(line, kindName(f), [&](LineSink &out) {
      said.writeTo(out);
      putCardLine(out, line);
      if (f == Fault::thickness) putCardLine(out, cardLine(m.lines, CardLines::props, p));
    });
  }
}

} // namespace tamos
