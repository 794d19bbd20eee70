// Von Mises shell layer with mixed isotropic and kinematic hardening: radial return under zero
// thickness-normal stress, with the back stress turned with the layer point (four-node shell), or
// in the element frame without any turn (three-node shell).
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "shell/material/lawkit.hpp"

namespace tamos {

namespace {

// Layer-frame turns of the back stress: S := T^T S T (into the layer frame) or T S T^T (out of
// it), T the slot's frame; zz is taken from azz and the five stored components are replaced.
void frameTurn(int lo, int hi, HistorySlots &a, const Slots &azz, const Mat3Slots &t, bool into) {
  for (int s = lo; s <= hi; ++s) {
    const double S[3][3] = {
        {a(1, s), a(4, s), a(6, s)}, {a(4, s), a(2, s), a(5, s)}, {a(6, s), a(5, s), azz(s)}};
    double T[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) T[i][j] = into ? t(i + 1, j + 1, s) : t(j + 1, i + 1, s);
    // P = S T, then T^T P.
    double P[3][3], Q[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        P[i][j] = S[i][0] * T[0][j] + S[i][1] * T[1][j] + S[i][2] * T[2][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        Q[i][j] = T[0][i] * P[0][j] + T[1][i] * P[1][j] + T[2][i] * P[2][j];
    a(1, s) = Q[0][0];
    a(2, s) = Q[1][1];
    a(4, s) = Q[0][1];
    a(5, s) = Q[1][2];
    a(6, s) = Q[0][2];
  }
}

// Current and Older: the four-node shell's law and its older version. Triangle: the three-node
// shell's law, which never turns the back stress, holds the small constants of the thickness
// iteration in single precision, gives the shares of the increment only to the slots that end
// plastic, has no cut-off when field 23 is 0, keeps no copy of the stress and warns for every
// unconverged slot on the screen and the listing.
enum class Edition { Current, Older, Triangle };

void vonMises(Edition ed, const LayerMaterial &mat, double kappa, int lo, int hi, int iphase,
              Slots &plfl, Slots &dlam, Slots &elsh, Mat<6, 6> &dela, TensorSlots &sgeo,
              TensorSlots &sigl, HistorySlots &hisl, Slots &alzz, TensorSlots &depl,
              const Mat3Slots &rhalf, const Mat3Slots &qframe, Mat3Slots &wk9) {
  using namespace layer;
  if (ed == Edition::Older && mat(MatReal::Modulus) - mat(MatShell::Tangent) <= 0.0)
    fput(screen(), "('E,H=',1p,2e12.4)", mat(MatReal::Modulus), mat(MatShell::Tangent));

  // 1. Constants and the elastic matrix.
  const Elastic c = elastic(mat);
  const double g = c.g, g2 = 2.0 * g, g3 = 3.0 * g, ks = kappa * g;
  const bool curve = mat(MatShell::Curve) != 0.0;
  const double beta = curve ? 1.0 : mat(MatShell::IsoShare);
  const double sy0 = mat(MatShell::Yield), et = mat(MatShell::Tangent);
  const double h = c.e * et / (c.e - et);
  const bool tri = ed == Edition::Triangle;
  const double limit =
      tri && mat(MatShell::Cutoff) == 0.0 ? std::numeric_limits<double>::infinity() : cutoff(mat);
  fillDela(dela, c, kappa);
  const bool turn = !tri && beta < kBetaOff;
  Slots &axx = hisl(1), &ayy = hisl(2), &epbar = hisl(3), &axy = hisl(4), &ayz = hisl(5),
        &azx = hisl(6);

  // 2. Back stress into the layer frame.
  if (turn) {
    rotbak(lo, hi, axx, ayy, axy, ayz, azx, rhalf, wk9);
    for (int s = lo; s <= hi; ++s) alzz(s) = -(axx(s) + ayy(s));
    frameTurn(lo, hi, hisl, alzz, qframe, true);
  }

  // 3. Parts that do not depend on the thickness strain.
  Slots sy, hs, rh, q2sh, dep, cr, f, q2, zret;
  TensorSlots st, xi; // trial stress and relative trial deviator
  for (int s = lo; s <= hi; ++s) {
    hs(s) = h;
    st(4, s) = sigl(4, s) + g * depl(4, s);
    st(5, s) = sigl(5, s) + ks * depl(5, s);
    st(6, s) = sigl(6, s) + ks * depl(6, s);
    depl(3, s) = -(sigl(3, s) + c.lam * (depl(1, s) + depl(2, s))) / (c.lam + g2);
    sy(s) = sy0 + beta * h * epbar(s);
    xi(4, s) = st(4, s) - axy(s);
    xi(5, s) = st(5, s) - ayz(s);
    xi(6, s) = st(6, s) - azx(s);
    q2sh(s) = 3.0 * (xi(4, s) * xi(4, s) + xi(5, s) * xi(5, s) + xi(6, s) * xi(6, s));
  }

  // 4. Hardening curve at the committed plastic strain.
  if (curve) {
    const std::span<const double, 4> cx(&mat.w[MatShell::CurveStrain1 - 1], 4),
        cy(&mat.w[MatShell::CurveStress1 - 1], 4);
    for (int s = lo; s <= hi; ++s) curvlk(cx, cy, epbar(s), sy(s), hs(s));
  }

  // Trial normal stresses at thickness strain ezz, the relative deviator, q2 and f.
  auto trial = [&](int s, double ezz) {
    const double m = -(depl(1, s) + depl(2, s) + ezz) * kThird;
    const double p = -c.k3 * m;
    st(1, s) = sigl(1, s) + p + g2 * (depl(1, s) + m);
    st(2, s) = sigl(2, s) + p + g2 * (depl(2, s) + m);
    st(3, s) = sigl(3, s) + p + g2 * (ezz + m);
    const double mean = (st(1, s) + st(2, s) + st(3, s)) * kThird;
    xi(1, s) = st(1, s) - mean - axx(s);
    xi(2, s) = st(2, s) - mean - ayy(s);
    xi(3, s) = st(3, s) - mean + axx(s) + ayy(s);
    q2(s) = 1.5 * (xi(1, s) * xi(1, s) + xi(2, s) * xi(2, s) + xi(3, s) * xi(3, s)) + q2sh(s);
    f(s) = q2(s) - sy(s) * sy(s);
  };
  // Radial return of the trial: plastic flag, dep, the return factor and the normal stress zz.
  auto ret = [&](int s) {
    const double flag = f(s) >= 0.0 ? 1.0 : 0.0;
    const double q = std::sqrt(q2(s)) + 1.0 - flag;
    plfl(s) = flag;
    dep(s) = flag * (q - sy(s)) * rh(s);
    // A zero relative deviator on a zero yield stress has nothing to return.
    cr(s) = q > 0.0 ? g3 * dep(s) / q : 0.0;
    zret(s) = st(3, s) - cr(s) * xi(3, s);
  };

  // 5, 6. Elastic trial at the elastic thickness strain and the yield test.
  bool anyPlastic = false;
  for (int s = lo; s <= hi; ++s) {
    dep(s) = 0.0;
    cr(s) = 0.0;
    rh(s) = 1.0 / (hs(s) + g3);
    trial(s, depl(3, s));
    plfl(s) = f(s) >= 0.0 ? 1.0 : 0.0;
    anyPlastic = anyPlastic || plfl(s) == 1.0;
  }

  if (!anyPlastic) {
    // 7. Every slot elastic.
    for (int s = lo; s <= hi; ++s) {
      sigl(1, s) = st(1, s);
      sigl(2, s) = st(2, s);
      sigl(3, s) = 0.0;
      sigl(4, s) = st(4, s);
      sigl(5, s) = st(5, s);
      sigl(6, s) = st(6, s);
    }
  } else {
    // 8. Zero normal stress iteration of every plastic slot, slot after slot.
    bool warned = false;
    for (int s = lo; s <= hi; ++s) {
      if (plfl(s) != 1.0) continue;
      double ezzPrev = depl(3, s);
      double zPrev = st(3, s);
      double ezz = -(depl(1, s) + depl(2, s));
      depl(3, s) = ezz;
      bool accepted = false;
      for (int pass = 2; pass <= 20 && !accepted; ++pass) {
        trial(s, ezz);
        ret(s);
        accepted = secantPass(pass == 2, ezzPrev, zPrev, ezz, zret(s), c.lam + g2, depl(3, s),
                              tri ? kTriSecant : kQuadSecant);
      }
      // A slot left with a normal stress at the rounding of its stresses reached zero normal
      // stress: it keeps the state of its last pass, as an unsettled slot does, and the laws that
      // runs reach give no warning for it.
      if (accepted || ((tri || ed == Edition::Current) &&
                       zeroToRounding(zret(s), std::max(sy(s), std::sqrt(std::max(q2(s), 0.0))))))
        continue;
      if (tri) {
        lput(screenAndListing(), "zero normal stress not achieved in 20 iterations");
      } else if (ed == Edition::Current) {
        if (!warned)
          fput(screen(),
               "(' ## in s3mns ## warning. ',/,"
               "' zero normal stress not achieved in 20 iterations',e14.4)",
               zret(s));
      } else {
        fput(listing(), "(' ## in s3mns ## warning. in shell el-plastic main',/,"
                        "' zero normal stress not achieved in 20 iterations')");
      }
      warned = true;
    }

    // 9. Plastic and elastic shares of the increment, stiffness pass only (the triangle's: only
    // for the slots that end plastic).
    if (iphase != 3) {
      const double guard = tri ? static_cast<double>(1e-20f) : 1e-20;
      if (!tri)
        for (int s = lo; s <= hi; ++s) dlam(s) = 0.0;
      for (int s = lo; s <= hi; ++s) {
        if (plfl(s) != 1.0) continue;
        double ds[6];
        for (int i = 0; i < 6; ++i) ds[i] = st(i + 1, s) - sigl(i + 1, s);
        const double md = -(ds[0] + ds[1] + ds[2]) * kThird;
        const double dd[3] = {ds[0] + md, ds[1] + md, ds[2] + md};
        const double sy2 = sy(s) * sy(s);
        double t = 1.0;
        // A zero yield stress is a point surface: the whole increment is plastic.
        if (sy2 > 0.0) {
          const double a = 1.5 *
                           (dd[0] * dd[0] + dd[1] * dd[1] + dd[2] * dd[2] +
                            2.0 * (ds[3] * ds[3] + ds[4] * ds[4] + ds[5] * ds[5])) /
                           sy2;
          const double b = 1.5 *
                           (xi(1, s) * dd[0] + xi(2, s) * dd[1] + xi(3, s) * dd[2] +
                            2.0 * (xi(4, s) * ds[3] + xi(5, s) * ds[4] + xi(6, s) * ds[5])) /
                           sy2;
          const double ff = f(s) / sy2;
          const double d = b * b - a * ff;
          if (std::min(d, a) >= guard) t = (b - std::sqrt(d)) / a;
        }
        dlam(s) = std::min(t, 1.0);
        if (tri) elsh(s) = 1.0 - dlam(s);
      }
      if (!tri)
        for (int s = lo; s <= hi; ++s) elsh(s) = 1.0 - dlam(s);
    }

    // 10. Stresses, back stress and plastic strain.
    for (int s = lo; s <= hi; ++s) {
      const double kb = ((1.0 - beta) / g3) * hs(s) * cr(s);
      sigl(1, s) = st(1, s) - cr(s) * xi(1, s);
      sigl(2, s) = st(2, s) - cr(s) * xi(2, s);
      sigl(3, s) = 0.0;
      sigl(4, s) = st(4, s) - cr(s) * xi(4, s);
      sigl(5, s) = st(5, s) - cr(s) * xi(5, s);
      sigl(6, s) = st(6, s) - cr(s) * xi(6, s);
      axx(s) += kb * xi(1, s);
      ayy(s) += kb * xi(2, s);
      axy(s) += kb * xi(4, s);
      ayz(s) += kb * xi(5, s);
      azx(s) += kb * xi(6, s);
      epbar(s) += dep(s);
    }
  }

  // 11. Back stress out of the layer frame and turned by the second half of the rotation.
  if (turn) {
    for (int s = lo; s <= hi; ++s) alzz(s) = -(axx(s) + ayy(s));
    frameTurn(lo, hi, hisl, alzz, qframe, false);
    rotbak(lo, hi, axx, ayy, axy, ayz, azx, rhalf, wk9);
  }
  // The zz of the returned back stress, for the tangent.
  for (int s = lo; s <= hi; ++s) alzz(s) = -(axx(s) + ayy(s));

  // 12. Stress cut-off by the yield stress at the start of the increment.
  for (int s = lo; s <= hi; ++s) {
    if (sy(s) > limit) {
      sigl(1, s) = 0.0;
      sigl(2, s) = 0.0;
      sigl(4, s) = 0.0;
      sigl(5, s) = 0.0;
      sigl(6, s) = 0.0;
    }
  }
  // 13.
  if (!tri)
    for (int i = 1; i <= 6; ++i)
      for (int s = lo; s <= hi; ++s) sgeo(i, s) = sigl(i, s);
}

} // namespace

void s3mns(const LayerMaterial &mat, double kappa, int lo, int hi, int iphase, Slots &plfl,
           Slots &dlam, Slots &elsh, Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl,
           HistorySlots &hisl, Slots &alzz, TensorSlots &depl, const Mat3Slots &rhalf,
           const Mat3Slots &qframe, Mat3Slots &wk9) {
  vonMises(Edition::Current, mat, kappa, lo, hi, iphase, plfl, dlam, elsh, dela, sgeo, sigl, hisl,
           alzz, depl, rhalf, qframe, wk9);
}

void s3mns0(const LayerMaterial &mat, double kappa, int lo, int hi, int iphase, Slots &plfl,
            Slots &dlam, Slots &elsh, Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl,
            HistorySlots &hisl, TensorSlots &depl, const Mat3Slots &rhalf, const Mat3Slots &qframe,
            Mat3Slots &wk9) {
  Slots azz;
  vonMises(Edition::Older, mat, kappa, lo, hi, iphase, plfl, dlam, elsh, dela, sgeo, sigl, hisl,
           azz, depl, rhalf, qframe, wk9);
}

void tripla(const LayerMaterial &mat, double kappa, int lo, int hi, int iphase, Mat<6, 6> &dmat,
            TensorSlots &sig, HistorySlots &hist, TensorSlots &dstrn, Slots &plflag, Slots &plfrac,
            Slots &elfrac) {
  // The triangle turns nothing and keeps no copy of the stress: frames and copies unused.
  TensorSlots copy;
  Slots azz;
  Mat3Slots unused, work;
  vonMises(Edition::Triangle, mat, kappa, lo, hi, iphase, plflag, plfrac, elfrac, dmat, copy, sig,
           hist, azz, dstrn, unused, unused, work);
}

} // namespace tamos
