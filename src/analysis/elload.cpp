// Element loads: distributed line loads over a part of a two-node element or a three-node beam,
// turned into consistent nodal loads of the increment.
#include <cmath>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// The element vector after its number within its family: six values a line, the second line
// from column 11 and the third from column 12.
void listVector(std::int32_t number, Span<const double> v, std::int32_t n) {
  lput(listing(), " ** load vector (add elemental load)**");
  // Two-node elements list 12 values; three-node beams list 18 on three lines.
  static const Format two("(i8,'=>',1p,6e11.4,/,10x,6e11.4)");
  static const Format three("(i8,'=>',1p,6e11.4,/,10x,6e11.4,/,11x,6e11.4)");
  fput(listing(), n == 2 ? two : three, number, v.sub(0, 6 * n));
}

double dist(Span<const double> coord, std::int32_t i, std::int32_t j) {
  const Span<const double> xi = xyzOf(coord, i), xj = xyzOf(coord, j);
  const double dx = xj(1) - xi(1);
  const double dy = xj(2) - xi(2);
  const double dz = xj(3) - xi(3);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// Each item becomes one increment's share of nodal loads on dof d of the element's nodes. The
// share is gathered through gathdof for rigid links and MPCs and added into dload by equation.
// Element numbers above numel are three-node beams, numbered e - numel.
void elload(Span<double> dload, std::int32_t nincr, const LoadSlot &items, const Model &m,
            Span<const std::int32_t> leqns, Span<const std::int32_t> leqqb,
            Span<const std::int32_t> idof, const Gauss3Rules &g3, Trace tr) {
  const std::int32_t numel = m.cp->numel;
  // Each increment carries 1/nincr of the load; with nincr = 4 that is 0.25.
  const double rm = 1.0 / nincr;
  for (std::int64_t k = 1; k <= items.count; ++k) {
    const auto it = items.item<ElemLoadItem>(k);
    const std::int32_t e = it.element(), d = it.dof();
    if (d < 1 || d > 6) continue;
    const double a = it.a(), b = it.b(), pa = it.pa(), pb = it.pb();

    // The array is sized for three nodes; two-node elements use the first 12 words.
    double v[18] = {};
    double vals[36];
    std::int32_t eqs[36], count = 0;
    if (e <= numel) {
      const Span<const std::int32_t> nodes = m.elementNodes(e);
      const double len = dist(m.coord, nodes[0], nodes[1]);
      // Example: a = 0, b = 1, pa = pb = p gives both ends len rm p / 2, half the total each.
      const double ba = 3.0 * (b - a);
      // L/m times the integrals over [a, b] of (1 - s) p(s) and s p(s), p linear.
      v[d - 1] = len * rm / 6.0 *
                 (pa * ((2 * a - b) * a - b * b + ba) + pb * (a * (a + b) - 2 * b * b + ba));
      // Offset 6 is the same dof at the second node.
      v[d + 5] = len * rm / 6.0 * (pa * ((a + b) * b - 2 * a * a) + pb * ((2 * b - a) * b - a * a));
      gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, m.jsinf(e),
              rowOf<RowWords::kElemEqs>(leqns, e), Span<const double>(v, 12), nodes, m.msnd,
              m.coord, 2, m.mpctb, m.cp->nummpc, MpcMasters{m.mpcnd, idof});
    } else {
      const std::int32_t j = e - numel;
      const Span<const std::int32_t> nodes = m.qbeamNodes(j);
      // The fractions [a, b] of the beam map to natural coordinates [2a-1, 2b-1]; dd is that span
      // and h is half of it, the scale of a [-1, 1] rule.
      const double a1 = 2 * a - 1, dd = 2 * (b - a), h = dd / 2;
      // Spans under 0.001 leave v zero, yet they are still gathered and assembled.
      if (dd >= 0.001) {
        double f[3] = {};
        for (int g = 0; g < 3; ++g) {
          // Maps the rule's point from [-1, 1] onto the loaded span.
          const double xi = a1 + (g3.x[g][2] + 1.0) * h;
          double n[3], dn[3];
          shpq3(n, dn, xi);
          double t[3] = {};
          for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c) t[c] += dn[i] * m.xyz(nodes[i])[c];
          // The length of dx/dxi converts natural length to physical length.
          const double jac = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
          // The load is linear from pa at a1 to pb at a1 + dd.
          const double p = pa + (xi - a1) * (pb - pa) / dd;
          for (int i = 0; i < 3; ++i) f[i] += n[i] * p * jac * g3.w[g][2];
        }
        for (int i = 0; i < 3; ++i) v[6 * i + d - 1] = h * rm * f[i];
      }
      gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, m.jsinf(e),
              rowOf<RowWords::kQbEqs>(leqqb, j), Span<const double>(v, 18), nodes, m.msnd, m.coord,
              3, m.mpctb, m.cp->nummpc, MpcMasters{m.mpcnd, idof});
    }
    // asmvec skips zero equation numbers.
    asmvec(dload, Span<const std::int32_t>(eqs), Span<const double>(vals), count);
    if (tr.at(1)) listVector(e <= numel ? e : e - numel, Span<const double>(v), e <= numel ? 2 : 3);
  }
}

} // namespace tamos
