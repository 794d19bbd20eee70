// Through the thickness of the three-node shell: the thickness points, the layer strains, the
// stress resultants and the laminate stiffnesses.
#include "shell/tri.hpp"

namespace tamos {

void trizw(int lo, int hi, Span<const double> shthk, double zeta, double omega, const Slots &tarea,
           Slots &zpt, Slots &wpt, Slots &thkpt) {
  for (int s = lo; s <= hi; ++s) {
    thkpt(s) = rowOf<RowWords::kShellThickness>(shthk, s)(1);
    wpt(s) = (thkpt(s) * (0.5 * omega)) * tarea(s);
  }
  // Between the lower face z = -t/2 (zeta = -1) and the upper face z = t/2.
  for (int s = lo; s <= hi; ++s)
    zpt(s) = thkpt(s) * (-0.5 * ((1.0 - zeta) * 0.5) + (1.0 + zeta) * 0.25);
}

double shearShare(double t, double h) {
  return t * t / (t * t + kShearStab * h * h);
}

void trilay(int lo, int hi, int g, const TriStrains &e, const Slots &shf, TensorSlots &epslay,
            const Slots &zpt) {
  for (int s = lo; s <= hi; ++s) {
    const double z = zpt(s);
    epslay(1, s) = e.dexx(s) + z * e.dkxx(s);
    epslay(2, s) = e.deyy(s) - z * e.dtxdy(s);
    epslay(3, s) = 0.0; // settled by the layer law
    epslay(4, s) = e.dexy(s) + z * e.dkxy(s);
    epslay(5, s) = shf(s) * e.gyzp(g, s);
    epslay(6, s) = shf(s) * e.gxzp(g, s);
  }
}

void trires(int lo, int hi, int g, const TensorSlots &sig, TriResultants &res, const Slots &zpt,
            const Slots &wpt) {
  for (int s = lo; s <= hi; ++s) {
    const double w = wpt(s), wz = w * zpt(s);
    res(kMxx, s) += sig(1, s) * wz;
    res(kMyy, s) += sig(2, s) * wz;
    res(kMxy, s) += sig(4, s) * wz;
    res(kNxx, s) += sig(1, s) * w;
    res(kNyy, s) += sig(2, s) * w;
    res(kNxy, s) += sig(4, s) * w;
    res(kQyz(g), s) += sig(5, s) * w;
    res(kQxz(g), s) += sig(6, s) * w;
  }
}

void trilam(int lo, int hi, int g, TriLaminate &lam, const Slots &zpt, const Slots &wpt,
            const Mat3Slots &cplay, const Slots &gslay, const Slots &shf) {
  for (int s = lo; s <= hi; ++s) {
    const double w1 = wpt(s), w2 = w1 * zpt(s), w3 = w2 * zpt(s);
    for (int e = 1; e <= 9; ++e) {
      lam.a(e, s) += w1 * cplay(e, s);
      lam.b(e, s) += w2 * cplay(e, s);
      lam.d(e, s) += cplay(e, s) * w3;
    }
    lam.s(g, s) += shf(s) * gslay(s) * w1;
  }
}

} // namespace tamos
