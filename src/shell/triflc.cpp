// Nodal forces of the three-node shell: local forces from the stress resultants, then global.
#include "shell/tri.hpp"

namespace tamos {

void triflc(int lo, int hi, const TriBop &b, const TriResultants &res, const TriGeom &geo,
            TriLocalForces &f) {
  for (int s = lo; s <= hi; ++s) {
    const double n1x = geo.tn1x(s), n1y = geo.tn1y(s), n2y = geo.tn2y(s), n3y = geo.tn3y(s);
    const double mxx = res(kMxx, s), myy = res(kMyy, s), mxy = res(kMxy, s);
    const double nxx = res(kNxx, s), nyy = res(kNyy, s), nxy = res(kNxy, s);
    // The shear columns of the rotations times the shear forces, at each in-plane point.
    auto qs = [&](int c) {
      double sum = 0.0;
      for (int g = 1; g <= 3; ++g)
        sum += b.bshearp[g - 1](1, c, s) * res(kQyz(g), s) +
               b.bshearp[g - 1](2, c, s) * res(kQxz(g), s);
      return sum;
    };
    // Membrane: the membrane columns times (Nxx, Nyy, Nxy).
    const double fu[3] = {n1x * nxx + n1y * nxy, -n1x * nxx + n2y * nxy, n3y * nxy};
    const double fv[3] = {n1y * nyy + n1x * nxy, n2y * nyy - n1x * nxy, n3y * nyy};
    // Moments: the bending and shear columns of the rotations.
    const double mx[3] = {-(n1y * myy + n1x * mxy) + qs(4), -(n2y * myy - n1x * mxy) + qs(5),
                          -n3y * myy + qs(6)};
    const double my[3] = {n1x * mxx + n1y * mxy + qs(7), -n1x * mxx + n2y * mxy + qs(8),
                          n3y * mxy + qs(9)};
    // Transverse forces that balance the moments about the local axes through node 1 and sum to
    // zero: a force fw at (x, y) counts y fw about local x and -x fw about local y.
    double fw[3];
    fw[2] = -(mx[0] + mx[1] + mx[2]) / geo.ty3(s);
    fw[1] = (my[0] + my[1] + my[2] - geo.tx3(s) * fw[2]) / geo.tx2(s);
    fw[0] = -(fw[1] + fw[2]);
    for (int a = 1; a <= 3; ++a) {
      f(3 * (a - 1) + 1, s) = fu[a - 1];
      f(3 * (a - 1) + 2, s) = fv[a - 1];
      f(3 * (a - 1) + 3, s) = fw[a - 1];
      f(9 + 2 * (a - 1) + 1, s) = mx[a - 1];
      f(9 + 2 * (a - 1) + 2, s) = my[a - 1];
    }
  }
}

void trifgl(int lo, int hi, const TriFrame &tcur, const TriLocalForces &f, ShellBlock &blk) {
  for (int s = lo; s <= hi; ++s) {
    for (int a = 1; a <= 3; ++a) {
      const double fl[3] = {f(3 * (a - 1) + 1, s), f(3 * (a - 1) + 2, s), f(3 * (a - 1) + 3, s)};
      const double ml[2] = {f(9 + 2 * (a - 1) + 1, s), f(9 + 2 * (a - 1) + 2, s)};
      for (int i = 1; i <= 3; ++i) {
        blk.force(6 * (a - 1) + i, s) =
            tcur(i, 1, s) * fl[0] + tcur(i, 2, s) * fl[1] + tcur(i, 3, s) * fl[2];
        blk.force(6 * (a - 1) + 3 + i, s) = tcur(i, 1, s) * ml[0] + tcur(i, 2, s) * ml[1];
      }
    }
    for (int c = 1; c <= 6; ++c) blk.force(18 + c, s) = 0.0;
  }
}

} // namespace tamos
