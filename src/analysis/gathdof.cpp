// Gathering of element and node vectors into vectors by equation number.
#include <cassert>
#include <cstdlib>

#include "analysis/analysis.hpp"
#include "element/element.hpp"

namespace tamos {

// Example: d = (1, 0, 0) sets t(5,3) = -1 and t(6,2) = 1, so a force fy = 1 at the slave gives mz
// = 1.
void rigtrf(Mat<6, 6> &t, Span<const double> p) {
  const double dx = p[3] - p[0], dy = p[4] - p[1], dz = p[5] - p[2];
  t = Mat<6, 6>{};
  for (int i = 1; i <= 6; ++i) t(i, i) = 1.0;
  // Lower left block: the skew matrix of d, so that the moment gains d x f.
  t(4, 2) = -dz;
  t(4, 3) = dy;
  t(5, 1) = dz;
  t(5, 3) = -dx;
  t(6, 1) = -dy;
  t(6, 2) = dx;
}

// The output starts as a copy of the 6n entries. Extra blocks of six are then appended for the
// nodes flagged in code (the code of jsinfel), and each rigid-link or MPC slave's block is then
// replaced by its transformed values. count returns the total entries.
void gathdof(Span<double> vout, Span<std::int32_t> eqout, std::int32_t &count, std::int32_t code,
             Span<const std::int32_t> eqin, Span<const double> vin, Span<const std::int32_t> nodes,
             Span<const std::int32_t> msnd, Span<const double> coord, std::int32_t n,
             Span<const double> mpctb, std::int32_t nummpc) {
  const std::int32_t n6 = 6 * n;
  for (std::int32_t k = 1; k <= n6; ++k) {
    eqout(k) = eqin(k);
    vout(k) = vin(k);
  }
  // Code 52 gives extra = 2 and mask = 5, meaning nodes 1 and 3.
  const std::int32_t extra = code % 10;
  if (extra < 1) {
    count = n6;
  } else {
    count = 6 * (n + extra);
    for (std::int32_t k = n6 + 1; k <= count; ++k) vout(k) = 0.0;
    const std::int32_t mask = code / 10;
    std::int32_t next = n6;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (((mask >> (i - 1)) & 1) == 0) continue;
      // The mask must not have more bits set than `extra` blocks.
      assert(next + 6 <= count);
      for (int d = 1; d <= 6; ++d) {
        const std::int32_t e = eqin(6 * (i - 1) + d);
        eqout(next + d) = e;
        // Entries with no positive equation keep the zero set above.
        if (e > 0) vout(next + d) = vin(6 * (i - 1) + d);
      }
      next += 6;
    }
  }

  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t node = nodes(i);
    const std::int32_t ms = msnd(node);
    Mat<6, 6> t;
    if (ms > 0) {
      // The master's coordinates come first, so d points from master to slave.
      const double p[6] = {coord(3 * ms - 2),   coord(3 * ms - 1),   coord(3 * ms),
                           coord(3 * node - 2), coord(3 * node - 1), coord(3 * node)};
      rigtrf(t, Span<const double>(p));
    } else if (ms < 0 && -ms <= nummpc) {
      const MatView<const double> g(mpctb.sub(36 * std::int64_t{-ms - 1}, 36), 6, 6);
      // The MPC's 36-word table is applied transposed.
      for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b) t(a, b) = g(b, a);
    } else {
      continue;
    }
    double w[6];
    // The transform acts on the input values, and the appended blocks keep the values before it.
    for (int d = 0; d < 6; ++d) w[d] = vin[6 * (i - 1) + d];
    matvec(vout.sub(6 * (i - 1), 6), Span<const double>(t.data(), 36), Span<const double>(w, 6), 6);
  }
}

// Adds each v(k) at |eq(k)|, so a negative number adds at its absolute value and zero is skipped.
void asmvec(Span<double> g, Span<const std::int32_t> eq, Span<const double> v, std::int32_t count) {
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t j = std::abs(eq(k));
    if (j != 0) g(j) += v(k);
  }
}

} // namespace tamos
