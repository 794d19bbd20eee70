// Layer tangent of the von Mises shell layer: the elastic matrix, blended for plastic slots with
// the continuum elasto-plastic matrix by the plastic share of the increment.
#include "shell/material/lawkit.hpp"

namespace tamos {

void d3mns(const LayerMaterial &mat, int lo, int hi, int itflag, TangentSlots &dmat,
           const Mat<6, 6> &dela, const TensorSlots &sigl, const HistorySlots &hisl,
           const Slots &alzz, const Mat3Slots &qframe, const Slots &plfl, const Slots &dlam,
           const Slots &elsh, Mat3Slots &wk9) {
  using namespace layer;
  // 1.
  const Mat<6, 6> cm = dela;
  const double e = mat(MatReal::Modulus), et = mat(MatShell::Tangent);
  double h = e * et / (e - et);
  const double beta = mat(MatShell::IsoShare);
  const double cut = mat(MatShell::Cutoff) == 0.0 ? kNoCutF : mat(MatShell::Cutoff);
  const bool curve = mat(MatShell::Curve) != 0.0;
  const std::span<const double, 4> cx(&mat.w[MatShell::CurveStrain1 - 1], 4),
      cy(&mat.w[MatShell::CurveStress1 - 1], 4);

  // 2. Back stress in the layer frame, kept here: A' = T^T (A T), A T in wk9.
  Slots axx = hisl(1), ayy = hisl(2), axy = hisl(4), ayz = hisl(5), azx = hisl(6);
  if (beta < kBetaOff) {
    for (int s = lo; s <= hi; ++s) {
      const double A[3][3] = {
          {axx(s), axy(s), azx(s)}, {axy(s), ayy(s), ayz(s)}, {azx(s), ayz(s), alzz(s)}};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          wk9(i, j, s) = A[i - 1][0] * qframe(1, j, s) + A[i - 1][1] * qframe(2, j, s) +
                         A[i - 1][2] * qframe(3, j, s);
      auto at = [&](int i, int j) {
        return qframe(1, i, s) * wk9(1, j, s) + qframe(2, i, s) * wk9(2, j, s) +
               qframe(3, i, s) * wk9(3, j, s);
      };
      const double xx = at(1, 1), yy = at(2, 2), xy = at(1, 2), yz = at(2, 3), zx = at(1, 3);
      axx(s) = xx;
      ayy(s) = yy;
      axy(s) = xy;
      ayz(s) = yz;
      azx(s) = zx;
    }
  }

  // 3. Elastic part, 1e-6 of it beyond the cut-off.
  Slots sy;
  for (int s = lo; s <= hi; ++s) {
    sy(s) = mat(MatShell::Yield) + beta * h * hisl(3, s);
    if (curve) {
      double slope;
      curvlk(cx, cy, hisl(3, s), sy(s), slope);
    }
    const double factor = sy(s) <= cut ? 1.0 : kSmallF;
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) dmat(i, j, s) = factor * cm(i, j);
  }

  // 4. Plastic part, from the second pass of an increment on.
  if (itflag == 0) return;
  for (int s = lo; s <= hi; ++s) {
    if (!(sy(s) <= cut) || plfl(s) == 0.0) continue;
    double ys = sy(s);
    if (curve) curvlk(cx, cy, hisl(3, s), ys, h);
    const double sg[6] = {sigl(1, s), sigl(2, s), sigl(3, s), sigl(4, s), sigl(5, s), sigl(6, s)};
    const double al[5] = {axx(s), ayy(s), axy(s), ayz(s), azx(s)};
    vonMisesBlend(cm, sg, al, h, ys, dlam(s), elsh(s), dmat, s);
  }
}

} // namespace tamos
