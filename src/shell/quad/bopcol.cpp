// Column-group transforms of the strain operator of the four-node shell: local components of a
// group of three columns into global ones.
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// Row r of the group at column c: b := u e_i + v e_j, with u, v the entries read and e_i, e_j
// columns i and j of the frame. All three entries are written.
void combine(BmatSlots &bmat, int r, int c, int s, double u, int i, double v, int j,
             const Mat3Slots &f) {
  for (int k = 1; k <= 3; ++k) bmat(r, c + k - 1, s) = u * f(k, i, s) + v * f(k, j, s);
}

} // namespace

void bopcol(BmatSlots &bmat, int c, int lo, int hi, const Mat3Slots &frame) {
  // Rows 3 to 8 carry the shear and skew terms of the axis pairs 12, 23, 31: each row has no
  // entry along the axis its pair leaves out.
  static constexpr int kPair[6][2] = {{1, 2}, {2, 3}, {1, 3}, {1, 2}, {2, 3}, {1, 3}};
  for (int r = 3; r <= 8; ++r) {
    const int i = kPair[r - 3][0], j = kPair[r - 3][1];
    for (int s = lo; s <= hi; ++s)
      combine(bmat, r, c, s, bmat(r, c + i - 1, s), i, bmat(r, c + j - 1, s), j, frame);
  }
}

void bopcols(BmatSlots &bmat, int lo, int hi, const Mat3Slots &frame) {
  for (int c = 1; c <= 22; c += 3) bopcol(bmat, c, lo, hi, frame);
}

void bgpcol(BmatSlots &bmat, int c, int lo, int hi, const Mat3Slots &frame) {
  for (int s = lo; s <= hi; ++s) {
    const double b1 = bmat(1, c, s), b2 = bmat(2, c + 1, s);
    for (int k = 1; k <= 3; ++k) {
      bmat(1, c + k - 1, s) = b1 * frame(k, 1, s);
      bmat(2, c + k - 1, s) = b2 * frame(k, 2, s);
    }
  }
}

void bgpcols(BmatSlots &bmat, int lo, int hi, const Mat3Slots &frame) {
  for (int c = 1; c <= 22; c += 3) bgpcol(bmat, c, lo, hi, frame);
}

} // namespace tamos
