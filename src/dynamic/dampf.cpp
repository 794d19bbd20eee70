// Stiffness-proportional damping forces of the two-node elements.
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "dynamic/dynamic.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {
// Words of an element's packed 12 x 12 matrix in kel (the upper triangle, row by row).
constexpr int kPacked12 = 12 * 13 / 2;
} // namespace

// Row i of the packed upper triangle starts at packedPos(i, i, n). Each stored term (i, j) with j
// > i is used twice: once for row i and once, mirrored, for row j. For n = 2 with a = [a11, a12,
// a22], this gives y1 = a11 x1 + a12 x2 and y2 = a12 x1 + a22 x2.
void dampmv(Span<double> y, Span<const double> a, std::int32_t n, Span<const double> x) {
  for (std::int32_t i = 1; i <= n; ++i) y(i) = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int64_t row = packedPos(i, i, n); // (i, i), then (i, i + 1), ... (i, n)
    double s = 0.0;
    for (std::int32_t j = i; j <= n; ++j) s += a(row + j - i) * x(j);
    y(i) += s;
    // The mirrored lower-triangle terms start at j = i + 1, so the diagonal is counted only once.
    for (std::int32_t j = i + 1; j <= n; ++j) y(j) += a(row + j - i) * x(i);
  }
}

void dampf(Span<double> force, Span<const double> kel, Span<const double> coordB,
           Span<const double> coordA, const ControlParameters &cp, const Model &m,
           Span<const double> dvec, Span<const double> vel, std::int32_t iswc, double beta) {
  for (std::int32_t e = 1; e <= cp.numel; ++e) {
    const std::int64_t p = m.elementRef(e).property();
    const ElementKind &kind = kindOf(m.prop(p).type());
    // Rigid links skip the zeroing below, so their force rows keep whatever they held.
    if (kind.form == Formulation::rigidLink) continue;
    const Span<const double> stored = rowOf<kPacked12>(kel, e);
    // Example: beta 0.05 and pextra 0.02 give 0.07; pextra 0 or less gives beta alone. For a
    // viscous kind the stored matrix is used unscaled.
    const double factor = kind.viscous ? 1.0 : (m.pextra(p) > 0.0 ? beta + m.pextra(p) : beta);

    double ce[kPacked12];
    for (int i = 0; i < kPacked12; ++i) ce[i] = factor * stored[i];
    const std::int64_t n1 = m.elementNodes(e)(1), n2 = m.elementNodes(e)(2);
    const Span<const double> v1 = nodeDofs(vel, n1), v2 = nodeDofs(vel, n2);
    double v[12];
    // The velocities are ordered node 1's six dofs, then node 2's, matching the 12 x 12 matrix.
    for (int i = 0; i < 6; ++i) {
      v[i] = v1[i];
      v[6 + i] = v2[i];
    }
    double g[12];
    dampmv(Span<double>(g), Span<const double>(ce), 12, Span<const double>(v));

    const Span<const double> xyz = iswc == 0 || kind.linkEnds ? coordA : coordB;
    const Span<const double> x1 = xyzOf(xyz, n1), x2 = xyzOf(xyz, n2);
    // The sum of the element's two stored orientation vectors.
    const Span<const double> d = rowOf<RowWords::kElemVectors>(dvec, e);
    const double vsum[3] = {d(1) + d(4), d(2) + d(5), d(3) + d(6)};
    Mat<6, 6> t;
    std::int32_t status = 0;
    elrot(t, x1(1), x1(2), x1(3), x2(1), x2(2), x2(3), Span<const double>(vsum), status);

    const Span<double> row = rowOf<RowWords::kElemEqs>(force, e);
    // The row is zeroed before the status test, so an element without a frame ends with zeros
    // rather than old values.
    for (int i = 0; i < 12; ++i) row[i] = 0.0;
    if (status != 0) continue; // no frame to turn the forces with: the row stays zero
    // Both nodes' six values go through the same 6 x 6 rotation t.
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
    fput(listing(), fmt, m.idel(e), rowOf<RowWords::kElemEqs>(force, e));
}

} // namespace tamos
