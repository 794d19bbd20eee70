// Element matrix of the three-node shell: the local matrix from the strain-displacement matrices
// and the laminate, and its turn to global axes and packing.
#include "element/element.hpp"
#include "shell/tri.hpp"

namespace tamos {

namespace {

// Local dof of each membrane column (u, v of nodes 1-3) and of each bending and shear column
// (w, thx, thy of nodes 1-3).
constexpr int kMm[6] = {1, 7, 13, 2, 8, 14};
constexpr int kMb[9] = {3, 9, 15, 4, 10, 16, 5, 11, 17};

} // namespace

void trik(int lo, int hi, const TriBop &b, const TriLaminate &lam, TriMatrix &k) {
  for (int s = lo; s <= hi; ++s) {
    // Adds bl^T L br (bl with cl columns at the local dofs ml, br with cr columns at mr): the
    // product L br is formed once per column; `mirror` adds its transpose as well.
    auto add = [&](const auto &bl, int cl, const int *ml, const Mat3Slots &l, const auto &br,
                   int cr, const int *mr, bool mirror) {
      double p[3][9];
      for (int d = 1; d <= cr; ++d)
        for (int r = 1; r <= 3; ++r)
          p[r - 1][d - 1] =
              l(r, 1, s) * br(1, d, s) + l(r, 2, s) * br(2, d, s) + l(r, 3, s) * br(3, d, s);
      for (int c = 1; c <= cl; ++c)
        for (int d = 1; d <= cr; ++d) {
          const double t =
              bl(1, c, s) * p[0][d - 1] + bl(2, c, s) * p[1][d - 1] + bl(3, c, s) * p[2][d - 1];
          k(ml[c - 1], mr[d - 1], s) += t;
          if (mirror) k(mr[d - 1], ml[c - 1], s) += t;
        }
    };
    add(b.bmem, 6, kMm, lam.a, b.bmem, 6, kMm, false); // membrane
    add(b.bmem, 6, kMm, lam.b, b.bbend, 9, kMb, true); // coupling, both blocks from bmem^T B bbend
    add(b.bbend, 9, kMb, lam.d, b.bbend, 9, kMb, false); // bending
    // Transverse shear at each in-plane point: both shear strains take the point's rigidity and
    // do not couple.
    for (int g = 1; g <= 3; ++g) {
      const SlotMatrices<2, 9> &bp = b.bshearp[g - 1];
      const double sg = lam.s(g, s);
      for (int c = 1; c <= 9; ++c)
        for (int d = 1; d <= 9; ++d)
          k(kMb[c - 1], kMb[d - 1], s) +=
              sg * (bp(1, c, s) * bp(1, d, s) + bp(2, c, s) * bp(2, d, s));
    }
  }
}

void trirot(int lo, int hi, ShellBlock &blk, const TriFrame &tcur, TriMatrix &k) {
  for (int s = lo; s <= hi; ++s) {
    // Every 3 x 3 block, translations and rotations alike: K_IJ := R K_IJ R^T.
    for (int bi = 0; bi < 6; ++bi)
      for (int bj = 0; bj < 6; ++bj) {
        double w[3][3];
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) {
            double sum = 0.0;
            for (int q = 1; q <= 3; ++q) sum += tcur(i, q, s) * k(3 * bi + q, 3 * bj + j, s);
            w[i - 1][j - 1] = sum;
          }
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) {
            double sum = 0.0;
            for (int q = 1; q <= 3; ++q) sum += w[i - 1][q - 1] * tcur(j, q, s);
            k(3 * bi + i, 3 * bj + j, s) = sum;
          }
      }
    // The lower triangle column by column is the upper triangle row by row.
    const Span<double> packed = blk.matrix(s);
    int at = 0;
    for (int j = 1; j <= 18; ++j)
      for (int i = j; i <= 18; ++i) packed[at++] = k(i, j, s);
  }
}

} // namespace tamos
