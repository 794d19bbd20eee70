// Rotations of a symmetric tensor (tensor shears) of the four-node shell by a 3 x 3 matrix per
// slot: Q S Q^T (rotsym), Q^T S Q (rotsymt), and Q S Q^T of a plane-stress tensor whose zz is
// taken as 0 (rotps).
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

enum class Turn { forward, back, planeStress };

// The small loops are unrolled so that the slot loop vectorizes. Each slot's products are formed
// from the tensor as it was on entry and the result written over it; the work matrix keeps the
// first product W (Q S, or Q^T S).
template <Turn kTurn> void turn(int lo, int hi, TensorSlots &t, const Mat3Slots &q, Mat3Slots &wk) {
  for (int s = lo; s <= hi; ++s) {
    const double zz = kTurn == Turn::planeStress ? 0.0 : t(3, s);
    const double S[3][3] = {
        {t(1, s), t(4, s), t(6, s)}, {t(4, s), t(2, s), t(5, s)}, {t(6, s), t(5, s), zz}};
    // A(i, k) = Q(i, k) for Q S Q^T, Q(k, i) for Q^T S Q.
    auto A = [&](int i, int k) { return kTurn == Turn::back ? q(k, i, s) : q(i, k, s); };
    double W[3][3];
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j)
#pragma GCC unroll 3
      for (int i = 0; i < 3; ++i) {
        if (kTurn == Turn::planeStress && j == 2)
          W[i][j] = A(i + 1, 1) * S[0][j] + A(i + 1, 2) * S[1][j];
        else
          W[i][j] = A(i + 1, 1) * S[0][j] + A(i + 1, 2) * S[1][j] + A(i + 1, 3) * S[2][j];
        wk(i + 1, j + 1, s) = W[i][j];
      }
    // S'(a, b) = sum_k A(a, k) W(b, k) for (1,1), (2,2), (3,3), (1,2), (2,3), (1,3).
    constexpr int pa[6] = {0, 1, 2, 0, 1, 0}, pb[6] = {0, 1, 2, 1, 2, 2};
#pragma GCC unroll 6
    for (int c = 0; c < 6; ++c) {
      const int a = pa[c], b = pb[c];
      t(c + 1, s) = A(a + 1, 1) * W[b][0] + A(a + 1, 2) * W[b][1] + A(a + 1, 3) * W[b][2];
    }
  }
}

} // namespace

void rotsym(int lo, int hi, TensorSlots &t, const Mat3Slots &q, Mat3Slots &wk) {
  turn<Turn::forward>(lo, hi, t, q, wk);
}

void rotsymt(int lo, int hi, TensorSlots &t, const Mat3Slots &q, Mat3Slots &wk) {
  turn<Turn::back>(lo, hi, t, q, wk);
}

void rotps(int lo, int hi, TensorSlots &t, const Mat3Slots &q, Mat3Slots &wk) {
  turn<Turn::planeStress>(lo, hi, t, q, wk);
}

} // namespace tamos
