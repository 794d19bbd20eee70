// Prescribed degrees of freedom of the four-node shell's element matrices (nothing calls it: the
// analysis restrains prescribed dofs through the equation numbering).
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// Row of the right-hand side of local dof i (node-major, six per node): translations in rows
// 1-12, rotations in rows 13-24.
constexpr int kRow[24] = {1, 2, 3, 13, 14, 15, 4,  5,  6,  16, 17, 18,
                          7, 8, 9, 19, 20, 21, 10, 11, 12, 22, 23, 24};

} // namespace

// The matrices are read here as the upper triangle column by column: term (k, c), k <= c, at
// c (c - 1)/2 + k. For each item of a slot, in list order: the prescribed column goes to the
// right-hand side (K x + F = 0 form), row and column are cleared, the diagonal becomes 1 and the
// row of F takes -u.
void presc24(SlotGroup<24> &f, Span<double> k, int ldk, Span<const std::int32_t> ids, int m,
             Span<const std::int32_t> items, Span<const std::int32_t> flags, const Slots &u,
             int count, int lo, int hi) {
  for (int s = lo; s <= hi; ++s) {
    auto K = [&](int r, int c) -> double & {
      return k[std::int64_t{ldk} * (s - 1) + c * (c - 1) / 2 + r - 1];
    };
    for (int j = 1; j <= count; ++j) {
      if (flags(j) < 0) continue;
      int i = 0;
      for (int q = 1; q <= 24 && i == 0; ++q)
        if (ids(std::int64_t{m} * (s - 1) + q) == items(j)) i = q;
      if (i == 0) continue;
      const double v = u(s);
      for (int r = 1; r <= i; ++r) {
        f(kRow[r - 1], s) += K(r, i) * v;
        K(r, i) = 0.0;
      }
      for (int c = i + 1; c <= 24; ++c) {
        f(kRow[c - 1], s) += K(i, c) * v;
        K(i, c) = 0.0;
      }
      K(i, i) = 1.0;
      f(kRow[i - 1], s) = -v;
    }
  }
}

} // namespace tamos
