// Surface pressure on shells: the bilinear corner pressures acting along the surface normal,
// turned into consistent corner forces of the increment.
#include <cstdlib>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

void prsload(Span<double> dload, std::int32_t nincr, const LoadSlot &items,
             Span<const std::int32_t> idof, const Model &m, const ShapeTablesQ4 &shp, Trace tr) {
  // Shells are numbered after the two-node and three-node elements, so shell s is element first +
  // s, and its jsinf entry is the code passed to gathdof.
  const std::int32_t first = m.cp->numel + m.cp->numqb;
  for (std::int64_t k = 1; k <= items.count; ++k) {
    const auto it = items.item<PressureItem>(k);
    const std::int32_t s = it.shell();
    const Span<const std::int32_t> nodes = m.shellNodes(s);
    double x[4][3], q[4];
    std::int32_t eq[24];
    for (int c = 0; c < 4; ++c) {
      for (int i = 0; i < 3; ++i) x[c][i] = m.xyz(nodes[c])[i];
      for (int d = 0; d < 6; ++d) eq[6 * c + d] = nodeDofs(idof, nodes[c])[d];
      // Each corner pressure is split evenly over the nincr increments.
      q[c] = it.pressure(c + 1) / nincr;
    }
    double v[24] = {};
    // At quadrature point g, a and b are the xi and eta derivatives of the position and p is the
    // pressure interpolated from the corners.
    for (int g = 0; g < 4; ++g) {
      double a[3] = {}, b[3] = {}, p = 0;
      for (int c = 0; c < 4; ++c) {
        const double ds = shp.dxi[4 * g + c], dt = shp.deta[4 * g + c];
        for (int i = 0; i < 3; ++i) {
          a[i] += ds * x[c][i];
          b[i] += dt * x[c][i];
        }
        p += shp.n[4 * g + c] * q[c];
      }
      // The normal a x b; its length is the area factor of the point.
      const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                           a[0] * b[1] - a[1] * b[0]};
      // Each corner gets minus its shape value times p times the unnormalised normal, which
      // carries the area factor. Only entries 0 to 2 of each corner's six are loaded, so the
      // rotations stay 0.
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) v[6 * c + i] -= shp.n[4 * g + c] * p * n[i];
    }
    double vals[48];
    std::int32_t eqs[48], count = 0;
    gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, m.jsinf(first + s),
            Span<const std::int32_t>(eq), Span<const double>(v), nodes, m.msnd, m.coord, 4, m.mpctb,
            m.cp->nummpc, MpcMasters{m.mpcnd, idof});
    asmvec(dload, Span<const std::int32_t>(eqs), Span<const double>(vals), count);
  }
  if (tr.at(1)) {
    lput(listing(), " ** load vector (pressure load)**");
    static const Format row("(i8,'=>',1p,3e11.4)");
    for (std::int64_t n = 1; n <= m.cp->numnp; ++n) {
      double f[3] = {};
      for (int i = 0; i < 3; ++i)
        if (const std::int32_t e = std::abs(nodeDofs(idof, n)[i]); e != 0) f[i] = dload(e);
      fput(listing(), row, m.idnp(n), Span<const double>(f));
    }
  }
}

} // namespace tamos
