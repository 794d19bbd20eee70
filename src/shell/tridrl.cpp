// Drilling term of the three-node shell: a penalty on the difference between the rotation of the
// corners about the element's normal and the in-plane rotation of its membrane, in the matrix
// and in the forces alike.
#include "element/element.hpp"
#include "shell/tri.hpp"

namespace tamos {

namespace {

// The dofs on which row k (1..3) of the operator can be non-zero: the nine translations and the
// three rotations of corner k.
constexpr int kRowDofs[3][12] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15},
                                 {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                 {1, 2, 3, 7, 8, 9, 13, 14, 15, 16, 17, 18}};

// Places (from 0) of the packed 18 x 18 matrix of the pairs of kRowDofs[k], x <= y.
struct RowPlaces {
  int at[3][12][12] = {};
  constexpr RowPlaces() {
    for (int k = 0; k < 3; ++k)
      for (int x = 0; x < 12; ++x)
        for (int y = x; y < 12; ++y)
          at[k][x][y] = static_cast<int>(packedPos(kRowDofs[k][x], kRowDofs[k][y], 18)) - 1;
  }
};
constexpr RowPlaces kPlaces;

} // namespace

void tridrl(int lo, int hi, const TriFrame &t, const TriGeom &geo, const Slots &gamma,
            DrillOperator &g, Slots &ga) {
  for (int s = lo; s <= hi; ++s) {
    // The membrane's rotation (dv/dx - du/dy)/2 of the linear in-plane displacements, taken from
    // every row; each corner's rotation about the normal added to its own.
    const double dndx[3] = {geo.tn1x(s), -geo.tn1x(s), 0.0};
    const double dndy[3] = {geo.tn1y(s), geo.tn2y(s), geo.tn3y(s)};
    for (int k = 1; k <= 3; ++k)
      for (int a = 1; a <= 3; ++a)
        for (int i = 1; i <= 3; ++i) {
          g(k, 6 * (a - 1) + i, s) = -0.5 * (dndx[a - 1] * t(i, 2, s) - dndy[a - 1] * t(i, 1, s));
          g(k, 6 * (a - 1) + 3 + i, s) = a == k ? t(i, 3, s) : 0.0;
        }
    ga(s) = gamma(s) * geo.tarea(s);
  }
}

void tridrs(int lo, int hi, const DrillOperator &g, const CornerIncrements &d, SlotGroup<3> &dd) {
  for (int s = lo; s <= hi; ++s)
    for (int k = 1; k <= 3; ++k) {
      double q = 0.0;
      for (const int c : kRowDofs[k - 1]) q += g(k, c, s) * d(c, s);
      dd(k, s) = q;
    }
}

void tridrf(int lo, int hi, const DrillOperator &g, const Slots &ga, const SlotGroup<3> &dc,
            const SlotGroup<3> &dd, SlotGroup<3> &dn, ShellBlock &blk) {
  for (int s = lo; s <= hi; ++s)
    for (int k = 1; k <= 3; ++k) {
      const double q = dc(k, s) + dd(k, s);
      dn(k, s) = q;
      const double p = ga(s) / 3.0 * q;
      for (const int c : kRowDofs[k - 1]) blk.force(c, s) += g(k, c, s) * p;
    }
}

void tridrk(int lo, int hi, const DrillOperator &g, const Slots &ga, ShellBlock &blk) {
  for (int s = lo; s <= hi; ++s) {
    const Span<double> packed = blk.matrix(s);
    const double w = ga(s) / 3.0;
    for (int k = 1; k <= 3; ++k) {
      double v[12];
      for (int x = 0; x < 12; ++x) v[x] = g(k, kRowDofs[k - 1][x], s);
      for (int x = 0; x < 12; ++x) {
        const double wi = w * v[x];
        for (int y = x; y < 12; ++y) packed[kPlaces.at[k - 1][x][y]] += wi * v[y];
      }
    }
  }
}

} // namespace tamos
