// Layer tangent of the three-node shell's von Mises layer and its condensation to zero normal
// stress.
#include "shell/material/lawkit.hpp"

namespace tamos {

void tritan(const LayerMaterial &mat, double kappa, int lo, int hi, int itflag,
            const Mat<6, 6> &dmat, TangentSlots &dtan6, const TensorSlots &sig,
            const HistorySlots &hist, const Slots &plflag, const Slots &plfrac, const Slots &elfrac,
            Mat3Slots &dplane, Slots &gshear) {
  using namespace layer;
  const Mat<6, 6> cm = dmat;
  const double e = mat(MatReal::Modulus), et = mat(MatShell::Tangent);
  const double h = e * et / (e - et);
  const double beta = mat(MatShell::IsoShare);
  const double cut = mat(MatShell::Cutoff) == 0.0 ? kNoCutF : mat(MatShell::Cutoff);
  const bool curve = mat(MatShell::Curve) != 0.0;
  const std::span<const double, 4> cx(&mat.w[MatShell::CurveStrain1 - 1], 4),
      cy(&mat.w[MatShell::CurveStress1 - 1], 4);

  // The elastic matrix; 1e-6 of it beyond the cut-off, in the first pass of an increment only.
  Slots sy, hs;
  for (int s = lo; s <= hi; ++s) {
    sy(s) = mat(MatShell::Yield) + beta * h * hist(3, s);
    hs(s) = h;
    if (curve) curvlk(cx, cy, hist(3, s), sy(s), hs(s));
    const double factor = sy(s) > cut && itflag <= 0 ? kSmallF : 1.0;
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) dtan6(i, j, s) = factor * cm(i, j);
    gshear(s) = kappa * mat(MatReal::ShearModulus);
  }

  // The elasto-plastic blend of the slots that end plastic, in the first pass of an increment
  // only: every later pass takes the elastic matrix.
  if (itflag <= 0)
    for (int s = lo; s <= hi; ++s) {
      if (plflag(s) == 0.0) continue;
      const double sg[6] = {sig(1, s), sig(2, s), sig(3, s), sig(4, s), sig(5, s), sig(6, s)};
      const double al[5] = {hist(1, s), hist(2, s), hist(4, s), hist(5, s), hist(6, s)};
      vonMisesBlend(cm, sg, al, hs(s), sy(s), plfrac(s), elfrac(s), dtan6, s);
    }

  tricond(lo, hi, dtan6, dplane);
}

void tricond(int lo, int hi, const TangentSlots &dtan6, Mat3Slots &dplane) {
  // In-plane components xx, yy, xy are rows and columns 1, 2, 4 of the layer tangent; zz (3) is
  // condensed out.
  static constexpr int kIn[3] = {1, 2, 4};
  for (int s = lo; s <= hi; ++s) {
    double c[3], mm[6][3];
    for (int q = 0; q < 3; ++q) c[q] = -dtan6(3, kIn[q], s) / dtan6(3, 3, s);
    for (int r = 1; r <= 6; ++r)
      for (int q = 0; q < 3; ++q) mm[r - 1][q] = dtan6(r, kIn[q], s) + c[q] * dtan6(r, 3, s);
    for (int q = 0; q < 3; ++q)
      for (int p = 0; p < 3; ++p) dplane(p + 1, q + 1, s) = mm[kIn[p] - 1][q] + c[p] * mm[2][q];
  }
}

} // namespace tamos
