// Operator matrix of two six-dof nodes from four nine-vectors (no caller).
#include "shell/quad/quad.hpp"

namespace tamos {

void bopv9(Mat<9, 12> &m, std::span<const double, 9> a, std::span<const double, 9> b,
           const Mat<3, 3> &c, const Mat<3, 3> &d) {
  // Fills columns col0+1 to col0+6 for one node. Among the first three, only column col0+q of row
  // i is written, so the others keep whatever m held.
  auto node = [&](std::span<const double, 9> v, int col0) {
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q) {
        // Rows run 1 to 9 in p-major order: p = 2, q = 3 gives row 6.
        const int i = 3 * (p - 1) + q;
        m(i, col0 + q) = v[static_cast<std::size_t>(p - 1)];
        for (int j = 1; j <= 3; ++j)
          m(i, col0 + 3 + j) = v[static_cast<std::size_t>(2 + p)] * c(q, j) +
                               v[static_cast<std::size_t>(5 + p)] * d(q, j);
      }
  };
  // Node a takes columns 1-6 and node b takes columns 7-12.
  node(a, 0);
  node(b, 6);
}

} // namespace tamos
