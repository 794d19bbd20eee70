// Strain increments of the four-node shell in a local frame: the engineering shears (roteps,
// rotshr) and the in-plane normal strains (rotexy).
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// Halves the shear members of the strain (engineering to tensor shears) and fills wk with
// W(c, r) = component r of S e_c, e_c column c of the frame: wk holds E^T S column by column,
// (S e1)x, (S e2)x, (S e3)x, (S e1)y, ...
void strainOnFrame(int lo, int hi, TensorSlots &strain, const Mat3Slots &e, Mat3Slots &wk) {
  for (int k = 4; k <= 6; ++k)
    for (int s = lo; s <= hi; ++s) strain(k, s) = 0.5 * strain(k, s);
  for (int s = lo; s <= hi; ++s) {
    const double xx = strain(1, s), yy = strain(2, s), zz = strain(3, s);
    const double xy = strain(4, s), yz = strain(5, s), zx = strain(6, s);
#pragma GCC unroll 3
    for (int c = 1; c <= 3; ++c) {
      const double ex = e(1, c, s), ey = e(2, c, s), ez = e(3, c, s);
      wk(c, 1, s) = xx * ex + xy * ey + zx * ez;
      wk(c, 2, s) = xy * ex + yy * ey + yz * ez;
      wk(c, 3, s) = zx * ex + yz * ey + zz * ez;
    }
  }
}

// e_a . (S e_b) from the work matrix.
inline double onAxes(const Mat3Slots &e, const Mat3Slots &wk, int a, int b, int s) {
  return e(1, a, s) * wk(b, 1, s) + e(2, a, s) * wk(b, 2, s) + e(3, a, s) * wk(b, 3, s);
}

} // namespace

void rotexy(int lo, int hi, Slots &xx, Slots &yy, TensorSlots &strain, const Mat3Slots &frame,
            Mat3Slots &wk) {
  strainOnFrame(lo, hi, strain, frame, wk);
  for (int s = lo; s <= hi; ++s) {
    xx(s) = onAxes(frame, wk, 1, 1, s);
    yy(s) = onAxes(frame, wk, 2, 2, s);
  }
}

void roteps(int lo, int hi, Slots &xy, Slots &yz, Slots &zx, TensorSlots &strain,
            const Mat3Slots &frame, Mat3Slots &wk) {
  strainOnFrame(lo, hi, strain, frame, wk);
  for (int s = lo; s <= hi; ++s) {
    xy(s) = 2.0 * onAxes(frame, wk, 1, 2, s);
    yz(s) = 2.0 * onAxes(frame, wk, 2, 3, s);
    zx(s) = 2.0 * onAxes(frame, wk, 1, 3, s);
  }
}

void rotshr(int lo, int hi, Slots &xy, Slots &yz, Slots &zx, const Mat3Slots &frame,
            const Mat3Slots &wk) {
  for (int s = lo; s <= hi; ++s) {
    xy(s) = 2.0 * onAxes(frame, wk, 1, 2, s);
    yz(s) = 2.0 * onAxes(frame, wk, 2, 3, s);
    zx(s) = 2.0 * onAxes(frame, wk, 1, 3, s);
  }
}

} // namespace tamos
