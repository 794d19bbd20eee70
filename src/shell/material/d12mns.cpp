// Consistent tangents of the Drucker-Prager shell layers.
#include <cmath>

#include "element/element.hpp"
#include "element/vecaxes.hpp"
#include "shell/material/lawkit.hpp"

namespace tamos {

void matmul(Span<double> a, Span<const double> b, int m, Span<double> w) {
  if (m < 1) return;
  MatView<double> A(a, m, m);
  MatView<const double> B(b, m, m);
  for (int i = 1; i <= m; ++i) {
    for (int j = 1; j <= m; ++j) {
      double sum = 0.0;
      for (int k = 1; k <= m; ++k) sum += A(i, k) * B(k, j);
      w(j) = sum;
    }
    for (int j = 1; j <= m; ++j) A(i, j) = w(j);
  }
}

namespace {

enum class Cone { Sharp, Hyperbolic };

void dpTangent(Cone cone, const LayerMaterial &mat, int lo, int hi, int itflag, TangentSlots &dmat,
               const Mat<6, 6> &dela, const TensorSlots &sigl, const Slots &plfl,
               const Slots &dlam) {
  using namespace layer;
  // 1. Every slot the elastic matrix; all of them 1e-6 of it when the cut-off lies below
  // field 15.
  const Mat<6, 6> cm = dela;
  const double cut = mat(MatShell::Cutoff) == 0.0 ? kNoCutF : mat(MatShell::Cutoff);
  const bool low = cut < mat(MatShell::DpLimit);
  const double factor = low ? kSmallF : 1.0;
  for (int s = lo; s <= hi; ++s)
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) dmat(i, j, s) = factor * cm(i, j);

  // 2. Plastic slots, from the second pass of an increment on.
  if (itflag == 0) return;
  if (cone == Cone::Sharp && low) return;
  const double alpha = mat(MatShell::DpAlpha);
  const double a = cone == Cone::Hyperbolic ? mat(MatShell::DpHyperbolic) : 0.0;
  for (int s = lo; s <= hi; ++s) {
    if (plfl(s) == 0.0) continue;
    const double sx = sigl(1, s), sy = sigl(2, s), sz = sigl(3, s), txy = sigl(4, s),
                 tyz = sigl(5, s), tzx = sigl(6, s);
    // a. Q and r = 1 / (2 sqrt(Q)).
    const double q = 0.5 * ((sx - sy) * (sx - sy) + (sy - sz) * (sy - sz) + (sz - sx) * (sz - sx)) +
                     3.0 * (txy * txy + tyz * tyz + tzx * tzx) + a;
    if (q == 0.0) {
      // No deviator on the sharp cone: under zero normal stress a stress the law cut off (or the
      // apex). Without a flow direction the slot keeps 1e-6 of the elastic matrix, as a von
      // Mises slot beyond its cut-off.
      for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 6; ++i) dmat(i, j, s) = kSmallF * cm(i, j);
      continue;
    }
    const double r = 1.0 / (2.0 * std::sqrt(q));
    // b, c. Gradient of Q and the flow vector.
    const double gr[6] = {2.0 * sx - sy - sz, 2.0 * sy - sx - sz, 2.0 * sz - sx - sy,
                          6.0 * txy,          6.0 * tyz,          6.0 * tzx};
    double n[6];
    for (int i = 0; i < 6; ++i) n[i] = r * gr[i] + (i < 3 ? alpha : 0.0);
    // d. Curvature H = r (P - g g^T / (2Q)).
    Mat<6, 6> h;
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) {
        double pij = 0.0;
        if (i <= 3 && j <= 3) pij = i == j ? 2.0 : -1.0;
        if (i == j && i > 3) pij = 6.0;
        h(i, j) = r * (pij - gr[i - 1] * gr[j - 1] / (2.0 * q));
      }
    // e, f, g. C~ = (I + dlambda C H)^-1 C.
    Mat<6, 6> x = cm, msys;
    double w[6];
    matmul(Span<double>(x.v), Span<const double>(h.v), 6, Span<double>(w));
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) msys(i, j) = dlam(s) * x(i, j) + (i == j ? 1.0 : 0.0);
    x = cm;
    double det = 0.0;
    std::int32_t err = 0;
    gausol(6, Span<double>(msys.v), 6, Span<double>(x.v), 6, 6, 1e-6, det, err);
    // h, i. y = C~ n, tangent C~ - y y^T / (n . y).
    double y[6];
    matvec(Span<double>(y), Span<const double>(x.v), Span<const double>(n), 6);
    double d = 0.0;
    for (int i = 0; i < 6; ++i) d += n[i] * y[i];
    // No flow direction at all (zero deviator without friction): the slot keeps step 1.
    if (d == 0.0) continue;
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) dmat(i, j, s) = x(i, j) - y[i - 1] * y[j - 1] / d;
  }
}

} // namespace

void d12mns(const LayerMaterial &mat, int lo, int hi, int itflag, TangentSlots &dmat,
            const Mat<6, 6> &dela, const TensorSlots &sigl, const Slots &plfl, const Slots &dlam) {
  dpTangent(Cone::Sharp, mat, lo, hi, itflag, dmat, dela, sigl, plfl, dlam);
}

void d13mns(const LayerMaterial &mat, int lo, int hi, int itflag, TangentSlots &dmat,
            const Mat<6, 6> &dela, const TensorSlots &sigl, const Slots &plfl, const Slots &dlam) {
  dpTangent(Cone::Hyperbolic, mat, lo, hi, itflag, dmat, dela, sigl, plfl, dlam);
}

} // namespace tamos
