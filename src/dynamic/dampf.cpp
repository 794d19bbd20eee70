// Stiffness-proportional damping forces of the two-node elements.
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "dynamic/dynamic.hpp"
#include "element/element.hpp"

namespace tamos {

void dampmv(Span<double> y, Span<const double> a, std::int32_t n, Span<const double> x) {
  for (std::int32_t i = 1; i <= n; ++i) y(i) = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int64_t row = packedPos(i, i, n); // (i, i), then (i, i + 1), ... (i, n)
    double s = 0.0;
    for (std::int32_t j = i; j <= n; ++j) s += a(row + j - i) * x(j);
    y(i) += s;
    for (std::int32_t j = i + 1; j <= n; ++j) y(j) += a(row + j - i) * x(i);
  }
}

void dampf(Span<double> force, Span<const double> kel, Span<const double> coordB,
           Span<const double> coordA, const ControlParameters &cp, const Model &m,
           Span<const double> dvec, Span<const double> vel, std::int32_t iswc, double beta) {
  for (std::int32_t e = 1; e <= cp.numel; ++e) {
    const std::int64_t p = m.lpros(2 * e - 1);
    const ElementKind &kind = kindOf(m.prop(p).type());
    if (kind.form == Formulation::rigidLink) continue;
    const std::int64_t e0 = static_cast<std::int64_t>(e) - 1;
    const Span<const double> stored = kel.sub(78 * e0, 78);
    const double factor = kind.viscous ? 1.0 : (m.pextra(p) > 0.0 ? beta + m.pextra(p) : beta);

    double ce[78];
    for (int i = 0; i < 78; ++i) ce[i] = factor * stored[i];
    const std::int64_t n1 = m.lnods(2 * e - 1), n2 = m.lnods(2 * e);
    double v[12];
    for (int i = 0; i < 6; ++i) {
      v[i] = vel[6 * (n1 - 1) + i];
      v[6 + i] = vel[6 * (n2 - 1) + i];
    }
    double g[12];
    dampmv(Span<double>(g), Span<const double>(ce), 12, Span<const double>(v));

    const Span<const double> xyz = iswc == 0 || kind.linkEnds ? coordA : coordB;
    const double vsum[3] = {dvec[6 * e0] + dvec[6 * e0 + 3], dvec[6 * e0 + 1] + dvec[6 * e0 + 4],
                            dvec[6 * e0 + 2] + dvec[6 * e0 + 5]};
    Mat<6, 6> t;
    std::int32_t status = 0;
    elrot(t, xyz(3 * n1 - 2), xyz(3 * n1 - 1), xyz(3 * n1), xyz(3 * n2 - 2), xyz(3 * n2 - 1),
          xyz(3 * n2), Span<const double>(vsum), status);

    const Span<double> row = force.sub(12 * e0, 12);
    for (int i = 0; i < 12; ++i) row[i] = 0.0;
    if (status != 0) continue; // no frame to turn the forces with: the row stays zero
    for (int a = 0; a < 2; ++a)
      for (int i = 1; i <= 6; ++i) {
        double s = 0.0;
        for (int j = 1; j <= 6; ++j) s += t(i, j) * g[6 * a + j - 1];
        row[6 * a + i - 1] = s;
      }
  }

  fput(listing(), "(' ** damping force**')");
  fput(listing(),
       "(' element',7x,'  fx  ',7x,' fy         fz   ',5x,' mx ',7x,'  my          mz')");
  static const Format fmt("(i8,6e12.4,/,6x,'-',1x,6e12.4)");
  for (std::int32_t e = 1; e <= cp.numel; ++e)
    fput(listing(), fmt, m.idel(e), force.sub(12 * (static_cast<std::int64_t>(e) - 1), 12));
}

} // namespace tamos
