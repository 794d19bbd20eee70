// Strain increment of a layer point of the four-node shell out of the point frame, through the
// half-step rotation, into the total strain, which turns with the layer.
#include "shell/quad/quad.hpp"

namespace tamos {

// With E the increment as a symmetric tensor (halved shears), F the frame, H the half-step
// rotation and T the total strain before the increment (halved shears): the total strain turns
// with the layer through the whole increment as the stress does, the increment through its second
// half, S = H T H^T + F E F^T and the new total R = H S H^T, with doubled shears. The work matrix
// holds F E, then H S. Unlike the stress, the increment keeps its thickness component. On the
// initial geometry H is the identity and the increment is simply added. The small loops are
// unrolled so that the slot loop vectorizes.
void rotacc(int lo, int hi, TensorSlots &epsl, const TensorSlots &depl, const Mat3Slots &rhalf,
            const Mat3Slots &qframe, Mat3Slots &wk) {
  constexpr int pa[6] = {0, 1, 2, 0, 1, 0}, pb[6] = {0, 1, 2, 1, 2, 2};
  for (int s = lo; s <= hi; ++s) {
    const double E[3][3] = {{depl(1, s), 0.5 * depl(4, s), 0.5 * depl(6, s)},
                            {0.5 * depl(4, s), depl(2, s), 0.5 * depl(5, s)},
                            {0.5 * depl(6, s), 0.5 * depl(5, s), depl(3, s)}};
    auto F = [&](int i, int k) { return qframe(i + 1, k + 1, s); };
    auto H = [&](int i, int k) { return rhalf(i + 1, k + 1, s); };
    double X[3][3], S[3][3], Y[3][3];
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j)
#pragma GCC unroll 3
      for (int i = 0; i < 3; ++i) {
        X[i][j] = F(i, 0) * E[0][j] + F(i, 1) * E[1][j] + F(i, 2) * E[2][j];
        wk(i + 1, j + 1, s) = X[i][j];
      }
    const double T[3][3] = {{epsl(1, s), 0.5 * epsl(4, s), 0.5 * epsl(6, s)},
                            {0.5 * epsl(4, s), epsl(2, s), 0.5 * epsl(5, s)},
                            {0.5 * epsl(6, s), 0.5 * epsl(5, s), epsl(3, s)}};
    double U[3][3];
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j)
#pragma GCC unroll 3
      for (int i = 0; i < 3; ++i)
        U[i][j] = H(i, 0) * T[0][j] + H(i, 1) * T[1][j] + H(i, 2) * T[2][j];
#pragma GCC unroll 6
    for (int c = 0; c < 6; ++c) {
      const int a = pa[c], b = pb[c];
      S[a][b] = (F(a, 0) * X[b][0] + F(a, 1) * X[b][1] + F(a, 2) * X[b][2]) +
                (H(b, 0) * U[a][0] + H(b, 1) * U[a][1] + H(b, 2) * U[a][2]);
      S[b][a] = S[a][b];
    }
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j)
#pragma GCC unroll 3
      for (int i = 0; i < 3; ++i) {
        Y[i][j] = H(i, 0) * S[0][j] + H(i, 1) * S[1][j] + H(i, 2) * S[2][j];
        wk(i + 1, j + 1, s) = Y[i][j];
      }
    double R[6];
#pragma GCC unroll 6
    for (int c = 0; c < 6; ++c) {
      const int a = pa[c], b = pb[c];
      R[c] = H(a, 0) * Y[b][0] + H(a, 1) * Y[b][1] + H(a, 2) * Y[b][2];
    }
    epsl(1, s) = R[0];
    epsl(2, s) = R[1];
    epsl(3, s) = R[2];
    epsl(4, s) = 2.0 * R[3];
    epsl(5, s) = 2.0 * R[4];
    epsl(6, s) = 2.0 * R[5];
  }
}

} // namespace tamos
