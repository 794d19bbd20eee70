// Point stiffness of the four-node shell: w B^T D B of one layer point added to each slot's
// packed element matrix.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "shell/quad/quad.hpp"

namespace tamos {

void putPacked24(Span<const double> k) {
  static const Format row("(i2,'=>',1p,6e12.4:/3x,6e12.4:/4x,6e12.4:/5x,6e12.4)");
  for (int i = 1; i <= 24; ++i) fput(listing(), row, i, k.sub(packedPos(i, i, 24) - 1, 25 - i));
}

namespace {

void putPoint(int s, const PointMatSlots &dp, const BmatSlots &bmat, Span<const double> k) {
  static const Format dline("(2x,1p,5e12.4)");
  for (int r = 1; r <= 5; ++r)
    fput(listing(), dline, dp(r, 1, s), dp(r, 2, s), dp(r, 3, s), dp(r, 4, s), dp(r, 5, s));
  lput(listing(), " ** B0 matrix ** k=", s);
  static const Format brow("(i3,'=>',6e12.4,/,(5x,6e12.4))");
  for (int r = 1; r <= 5; ++r) {
    double b[24];
    for (int c = 1; c <= 24; ++c) b[c - 1] = bmat(r, c, s);
    fput(listing(), brow, r, Span<const double>(b));
  }
  lput(listing(), "** shell element stiffness **");
  putPacked24(k);
}

// K(i, j) += sum_r B(r, j) P(r, i), j >= i, r = 1..n, for one slot: P = D B with the weighted
// point matrix D. The rows of B are laid out along j so that each packed row of K is one loop.
template <int n> void addPoint(const double *d, const double *b, double *k) {
  double p[24][8]; // p[c][r] = (D B)(r, c)
  for (int c = 0; c < 24; ++c) {
    for (int r = 0; r < n; ++r) p[c][r] = d[r] * b[8 * c];
    for (int q = 1; q < n; ++q)
      for (int r = 0; r < n; ++r) p[c][r] += d[r + 8 * q] * b[q + 8 * c];
  }
  double bt[8][24]; // bt[r][j] = B(r, j)
  for (int j = 0; j < 24; ++j)
    for (int r = 0; r < n; ++r) bt[r][j] = b[r + 8 * j];
  double *row = k;
  for (int i = 0; i < 24; ++i) {
    double t[24];
    for (int j = i; j < 24; ++j) t[j] = bt[0][j] * p[i][0];
    for (int r = 1; r < n; ++r)
      for (int j = i; j < 24; ++j) t[j] += bt[r][j] * p[i][r];
    for (int j = i; j < 24; ++j) row[j - i] += t[j];
    row += 24 - i;
  }
}

} // namespace

void pstiff(int lo, int hi, int ldk, Span<double> kslots, const BmatSlots &bmat, const Slots &wdv,
            const TangentSlots &dmat, bool print) {
  if (hi < lo) return;
  PointMatSlots dp;
  pmat0(lo, hi, dp, dmat);
  for (int s = lo; s <= hi; ++s)
    for (int j = 1; j <= 8; ++j)
      for (int i = 1; i <= 8; ++i) dp(i, j, s) = dp(i, j, s) * wdv(s);
  for (int s = lo; s <= hi; ++s) {
    Span<double> k = kslots.sub(std::int64_t{ldk} * (s - 1), 300);
    addPoint<5>(dp.v + 64 * (s - 1), bmat.v + 192 * (s - 1), k.data());
  }
  if (print)
    for (int s = lo; s <= hi; ++s)
      putPoint(s, dp, bmat, kslots.sub(std::int64_t{ldk} * (s - 1), 300));
}

} // namespace tamos
