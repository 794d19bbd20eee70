// Generalized point matrix of the four-node shell: the layer tangent condensed to zero
// thickness-normal stress, with (pmatgs) or without (pmat0) the initial-stress terms.
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// Extended index of generalized strain a: 1 eps_xx, 2 eps_yy, 4 gamma_xy, 5 gamma_yz,
// 6 gamma_zx, 7-9 the skew terms xy, yz, zx; 3 (eps_zz) is condensed out.
constexpr int kExt[9] = {0, 1, 2, 4, 5, 6, 7, 8, 9};

// The non-zero upper-triangle terms of the initial-stress matrix of one slot, m(i, j) giving the
// place of term (i, j), then the lower triangle as their mirror image; other terms are not
// written. h holds the halved stresses, then the quartered ones.
template <class At>
void initialStress(At &&m, double sxx, double syy, double txy, double tyz, double tzx) {
  double h[5] = {0.5 * sxx, 0.5 * syy, 0.5 * txy, 0.5 * tyz, 0.5 * tzx};
  m(1, 1) = sxx;
  m(2, 2) = syy;
  m(1, 4) = m(1, 7) = m(2, 4) = h[2];
  m(2, 7) = -h[2];
  m(2, 5) = m(2, 8) = m(3, 5) = h[3];
  m(3, 8) = -h[3];
  m(1, 6) = m(3, 6) = m(3, 9) = h[4];
  m(1, 9) = -h[4];
  for (double &x : h) x = 0.5 * x;
  m(4, 4) = m(7, 7) = h[0] + h[1];
  m(4, 7) = h[1] - h[0];
  m(5, 5) = m(8, 8) = h[1];
  m(5, 8) = -h[1];
  m(6, 6) = m(6, 9) = m(9, 9) = h[0];
  m(5, 6) = m(5, 9) = h[2];
  m(6, 8) = m(8, 9) = -h[2];
  m(4, 6) = m(6, 7) = h[3];
  m(4, 9) = m(7, 9) = -h[3];
  m(4, 5) = m(4, 8) = h[4];
  m(5, 7) = m(7, 8) = -h[4];
  for (int j = 2; j <= 9; ++j)
    for (int i = 1; i < j; ++i) m(j, i) = m(i, j);
}

// D(a, b) = M(i, j) - M(i, 3) M(3, j) / M(3, 3), i = j(a), j = j(b), for a, b = 1..n: the
// factors f(j) = -M(3, j)/M(3, 3) from row 3, column condensation A = M(:, j(b)) + f M(:, 3),
// then row condensation. n = 5 leaves the skew terms out; with n = 8 the skew term xy (extended
// 7) takes no factor, M(3, 7) and M(7, 3) being zero by construction.
template <int n> void condense(const Mat<9, 9> &m, PointMatSlots &d, int s) {
  constexpr int rows = n == 5 ? 6 : 9;
  double f[10] = {};
  for (int b = 1; b <= n; ++b)
    if (kExt[b] != 7) f[kExt[b]] = -m(3, kExt[b]) / m(3, 3);
  Mat<9, 8> a;
  for (int b = 1; b <= n; ++b)
    for (int i = 1; i <= rows; ++i)
      a(i, b) = kExt[b] == 7 ? m(i, 7) : m(i, kExt[b]) + f[kExt[b]] * m(i, 3);
  for (int b = 1; b <= 8; ++b)
    for (int r = 1; r <= 8; ++r) d(r, b, s) = 0.0;
  for (int b = 1; b <= n; ++b)
    for (int r = 1; r <= n; ++r)
      d(r, b, s) = kExt[r] == 7 ? a(7, b) : a(kExt[r], b) + f[kExt[r]] * a(3, b);
}

} // namespace

void gsterm(int lo, int hi, ExtMatSlots &m, const Slots &sxx, const Slots &syy, const Slots &txy,
            const Slots &tyz, const Slots &tzx) {
  for (int s = lo; s <= hi; ++s) {
    initialStress([&](int i, int j) -> double & { return m(i, j, s); }, sxx(s), syy(s), txy(s),
                  tyz(s), tzx(s));
  }
}

void pmat0(int lo, int hi, PointMatSlots &d, const TangentSlots &c) {
  for (int s = lo; s <= hi; ++s) {
    Mat<9, 9> m;
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) m(i, j) = c(i, j, s);
    condense<5>(m, d, s);
  }
}

void pmatgs(int lo, int hi, PointMatSlots &d, const Slots &sxx, const Slots &syy, const Slots &txy,
            const Slots &tyz, const Slots &tzx, const TangentSlots &c) {
  for (int s = lo; s <= hi; ++s) {
    Mat<9, 9> m;
    initialStress([&](int i, int j) -> double & { return m(i, j); }, sxx(s), syy(s), txy(s), tyz(s),
                  tzx(s));
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) m(i, j) = m(i, j) + c(i, j, s);
    condense<8>(m, d, s);
  }
}

} // namespace tamos
