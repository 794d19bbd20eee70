// Geometry checks of the four-node shells before an analysis: a shell of a live material whose
// geometry the element kernels cannot work on (they divide by lengths and Jacobian determinants
// without a test) is a counted input error, named by its element id and its card line. So is a
// section with a thickness point whose material has no layer law of the element.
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

// Geometric tolerance of the model checks: absolute for the distance of two nodes, relative (a
// sine) for the angle of two edges and for a Jacobian against the product of its tangents.
constexpr double kTol = 1e-8;

struct V3 {
  double x, y, z;
};
V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(double s, V3 a) {
  return {s * a.x, s * a.y, s * a.z};
}
double dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double len(V3 a) {
  return std::sqrt(dot(a, a));
}

// Corner a (0-based) at (kXi[a], kEta[a]).
constexpr double kXi[4] = {-1, 1, 1, -1}, kEta[4] = {-1, -1, 1, 1};

// The faults of a shell's geometry, each with the name of its kind of message.
enum class Fault { none, coincident, edgesInLine, jacobian };
const char *kindName(Fault f) {
  switch (f) {
  case Fault::coincident:
    return "coincident nodes";
  case Fault::edgesInLine:
    return "edges in line";
  default:
    return "jacobian not positive";
  }
}

// Checks one shell with corner nodes n (positions x), positive thicknesses t and offsets e;
// writes the message of the first fault found and returns which it was.
Fault degenerate(LineSink &lst, const Model &m, std::int32_t id, const std::int32_t (&n)[4],
                 const V3 (&x)[4], const double (&t)[4], const double (&e)[4]) {
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      if (len(x[b] - x[a]) <= kTol) {
        fput(lst, "(' ** error --coincident nodes',2i8,' of shell element=',i8)", m.idnp(n[a]),
             m.idnp(n[b]), id);
        return Fault::coincident;
      }
  // Corner normals as the analysis forms them for the directors: the cross product of the unit
  // edges that meet at the corner. Edges in line leave no normal.
  auto unit = [](V3 v) { return (1.0 / len(v)) * v; };
  const V3 e12 = unit(x[1] - x[0]), e23 = unit(x[2] - x[1]), e14 = unit(x[3] - x[0]),
           e43 = unit(x[2] - x[3]);
  const V3 normal[4] = {cross(e12, e14), cross(e12, e23), cross(e43, e23), cross(e43, e14)};
  V3 d[4];
  for (int a = 0; a < 4; ++a) {
    if (len(normal[a]) <= kTol) {
      fput(lst, "(' ** error --edges in line at node',i8,' of shell element=',i8)", m.idnp(n[a]),
           id);
      return Fault::edgesInLine;
    }
    d[a] = unit(normal[a]);
  }
  // At the centre and the 2 x 2 Gauss points of the bottom face, the mid-surface and the top
  // face of x = sum N_a (x_a + t_a (zeta - e_a)/2 d_a): det J = g1 . (g2 x g3), and the surface
  // Jacobian (g1 x g2) . n_c against the normal n_c at the centre (a corner bent inwards turns
  // its director over, so det J alone can stay positive there).
  const double g = 1.0 / std::sqrt(3.0);
  const double pts[5][2] = {{0, 0}, {-g, -g}, {g, -g}, {g, g}, {-g, g}};
  for (double zeta : {-1.0, 0.0, 1.0}) {
    V3 nc{0, 0, 0};
    for (int k = 0; k < 5; ++k) {
      const double(&pt)[2] = pts[k];
      V3 g1{0, 0, 0}, g2{0, 0, 0}, g3{0, 0, 0};
      for (int a = 0; a < 4; ++a) {
        const double nxi = kXi[a] * (1 + kEta[a] * pt[1]) / 4,
                     neta = kEta[a] * (1 + kXi[a] * pt[0]) / 4,
                     na = (1 + kXi[a] * pt[0]) * (1 + kEta[a] * pt[1]) / 4;
        const V3 p = x[a] + (t[a] * (zeta - e[a]) / 2) * d[a];
        g1 = g1 + nxi * p;
        g2 = g2 + neta * p;
        g3 = g3 + (na * t[a] / 2) * d[a];
      }
      const V3 n = cross(g1, g2);
      if (k == 0) nc = n;
      const double scale = len(g1) * len(g2);
      if (dot(g1, cross(g2, g3)) <= kTol * scale * len(g3) ||
          dot(n, nc) <= kTol * scale * len(nc)) {
        fput(lst,
             "(' ** error --jacobian not positive in shell element=',i8,' at xi=',f7.4,"
             "' eta=',f7.4,' zeta=',f5.1)",
             id, pt[0], pt[1], zeta);
        return Fault::jacobian;
      }
    }
  }
  return Fault::none;
}

// The material of every thickness point of section p must have a layer law of the four-node
// shell: the section's own material, or the layer material of a point of its rule row (0 or
// less keeps the section's). Writes one message for the first that has none and returns false.
bool layerLaws(const Model &m, std::int32_t p, std::int32_t firstShell) {
  const PropRecord prop = m.prop(p);
  const std::int32_t mat = prop.material(), sel = prop.word(PropInt::Selector);
  const std::int64_t lth = m.cp->lthtab;
  auto refuse = [&](std::int32_t k, std::int32_t at) {
    fput(listing(),
         "(' ** error --material id',i8,' of type',i5,' has no layer law of the four-node',"
         "' shell (types ',a,' have); shell section pid=',i8,', thickness point',i4,"
         "', first shell element=',i8)",
         m.idmat(at), m.mtype(at), setupdetail::typesAt(MatUse::quadLayer), m.idpro(p), k,
         m.idsh(firstShell));
    putCardLine(m.lines, CardLines::props, p);
    return false;
  };
  const auto hasLaw = [&](std::int32_t at) {
    return mayUse(MatUse::quadLayer, materialKind(m.mtype(at)));
  };
  if (sel >= 0 || -sel > m.cp->nthtab) return hasLaw(mat) || refuse(1, mat);
  const std::int64_t base = 3 * lth * (-sel - 1);
  for (std::int32_t k = 1; k <= prop.word(PropInt::Points) && k <= lth; ++k) {
    // The layer material as the integration takes it: rounded half away from zero.
    const double d = m.thtab(base + 2 * lth + k);
    const auto id = static_cast<std::int32_t>(d >= 0 ? d + 0.5 : d - 0.5);
    const std::int32_t at = id > 0 && id <= m.cp->nmtab ? id : mat;
    if (!hasLaw(at)) return refuse(k, at);
  }
  return true;
}

// Every corner of a four-node shell needs its thickness: the element interpolates the corner
// values, so that one corner at 0 gives it a point without stiffness there (card 2 of /pshe
// giving the first corner alone reads 0 at the three others). One error for the section, which
// names its card; returns false then.
bool cornerThicknesses(const Model &m, std::int32_t p) {
  const PropRecord prop = m.prop(p);
  for (int c = 1; c <= 4; ++c) {
    const double t = prop.thickness(c);
    if (t > 0) continue; // not above 0 also holds for a thickness that is not a number
    fput(listing(),
         "(' ** error ** /pshe id=',i8,': the thickness',1p,e12.4,' at corner',i2,"
         "' is not above 0; a four-node shell section gives all four (card 2, columns 1-40)')",
         m.idpro(p), t, c);
    putCardLine(m.lines, CardLines::props, p);
    return false;
  }
  return true;
}

} // namespace

void chkquad(const Model &m, std::int32_t &ierr) {
  std::vector<bool> lawChecked(static_cast<std::size_t>(m.cp->nptab) + 1, false);
  // Sections whose corner thicknesses were looked at: 1 sound, -1 refused.
  std::vector<int> thickChecked(static_cast<std::size_t>(m.cp->nptab) + 1, 0);
  // The shells of one range card share the card, and a few messages.
  CardMessages msgs;
  for (std::int32_t s = 1; s <= m.cp->numels; ++s) {
    const std::int32_t p = m.shellRef(s).property();
    const PropRecord prop = m.prop(p);
    if (kindOf(prop.type()).type != ElemType::quadShell) continue;
    const std::int32_t mat = prop.material();
    if (mat < 1 || m.material(mat).modulus() <= 0) continue; // the loops skip the element
    // One error per section that its shells use, for a layer material without a law: the
    // integration would stop the run at it.
    if (!lawChecked[static_cast<std::size_t>(p)]) {
      lawChecked[static_cast<std::size_t>(p)] = true;
      if (!layerLaws(m, p, s)) ++ierr;
    }
    int &thick = thickChecked[static_cast<std::size_t>(p)];
    if (thick == 0) {
      thick = cornerThicknesses(m, p) ? 1 : -1;
      if (thick < 0) ++ierr;
    }
    if (thick < 0) continue; // the geometry is looked at once the section is sound
    std::int32_t n[4];
    V3 x[4];
    double t[4], e[4];
    for (int a = 0; a < 4; ++a) {
      n[a] = m.shellNodes(s)[a];
      const Span<const double> c = m.xyz(n[a]);
      x[a] = {c(1), c(2), c(3)};
      t[a] = prop.thickness(a + 1);
      e[a] = prop.eccentricity(a + 1);
    }
    HeldLines said;
    const Fault f = degenerate(said, m, m.idsh(s), n, x, t, e);
    if (f == Fault::none) continue;
    msgs.error(ierr, cardLine(m.lines, CardLines::elements, m.idel.size() + m.idqb.size() + s),
               kindName(f), [&](LineSink &out) { said.writeTo(out); });
  }
}

} // namespace tamos
