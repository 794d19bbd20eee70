// Turning of the stored back stress of the von Mises layers.
#include "shell/material/layerlaw.hpp"

namespace tamos {

void rotbak(int lo, int hi, Slots &axx, Slots &ayy, Slots &axy, Slots &ayz, Slots &azx,
            const Mat3Slots &r, Mat3Slots &w) {
  Slots azz;
  for (int s = lo; s <= hi; ++s) azz(s) = -(axx(s) + ayy(s));

  // S(i, j) of slot s, symmetric, with zz implied.
  auto S = [&](int i, int j, int s) -> double {
    const int k = i <= j ? 10 * i + j : 10 * j + i;
    switch (k) {
    case 11:
      return axx(s);
    case 22:
      return ayy(s);
    case 33:
      return azz(s);
    case 12:
      return axy(s);
    case 23:
      return ayz(s);
    default:
      return azx(s); // 13
    }
  };
  // W = S R^T, row by row in w.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      Slots &wij = w(3 * (i - 1) + j);
      for (int s = lo; s <= hi; ++s)
        wij(s) = S(i, 1, s) * r(j, 1, s) + S(i, 2, s) * r(j, 2, s) + S(i, 3, s) * r(j, 3, s);
    }
  // S' = R W; five entries, zz stays implied.
  auto turned = [&](Slots &out, int i, int j) {
    for (int s = lo; s <= hi; ++s)
      out(s) = r(i, 1, s) * w(j, s) + r(i, 2, s) * w(3 + j, s) + r(i, 3, s) * w(6 + j, s);
  };
  // Each output entry reads all five inputs through W, which is complete before any is written.
  turned(axx, 1, 1);
  turned(ayy, 2, 2);
  turned(axy, 1, 2);
  turned(ayz, 2, 3);
  turned(azx, 1, 3);
}

} // namespace tamos
