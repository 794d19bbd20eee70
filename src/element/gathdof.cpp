// Element vectors into equation-ordered vectors, with the node transformations of slave nodes.
#include <cmath>
#include <cstdlib>

#include "element/element.hpp"

namespace tamos {

namespace {

// Resets t and fills it with the identity plus the moment rows of a force offset by d, so forces
// pass unchanged and each moment gains d × f. For d = (1, 0, 0) and f = (0, 1, 0), the third
// moment gains 1. Indices are 1-based.
void offsetForce(Mat<6, 6> &t, double dx, double dy, double dz) {
  t = Mat<6, 6>{};
  for (int i = 1; i <= 6; ++i) t(i, i) = 1.0;
  // Rows of the moments: m + d x f.
  t(4, 2) = -dz;
  t(4, 3) = dy;
  t(5, 1) = dz;
  t(5, 3) = -dx;
  t(6, 1) = -dy;
  t(6, 2) = dx;
}

} // namespace

// The offset runs from the first point (p[0..2]) to the second (p[3..5]); the callers here put the
// master's coordinates first, so moments are taken about the master.
void rigtrf(Mat<6, 6> &t, Span<const double> p) {
  offsetForce(t, p[3] - p[0], p[4] - p[1], p[5] - p[2]);
}

// The same transform with the offset reversed, from the second point to the first.
void rigtrf2(Mat<6, 6> &t, Span<const double> p) {
  offsetForce(t, p[0] - p[3], p[1] - p[4], p[2] - p[5]);
}

// Sets count to the slots it fills: the element's own 6n entries, then six per node that code
// repeats. It then transforms the own entries of each node whose msnd entry selects a master or a
// record.
void gathdof(Span<double> vout, Span<std::int32_t> eqout, std::int32_t &count, std::int32_t code,
             Span<const std::int32_t> eqin, Span<const double> vin, Span<const std::int32_t> nodes,
             Span<const std::int32_t> msnd, Span<const double> coord, std::int32_t n,
             Span<const double> mpctb, std::int32_t nummpc, const MpcMasters &masters) {
  const std::int32_t own = 6 * n;
  for (std::int32_t i = 0; i < own; ++i) {
    eqout[i] = eqin[i];
    vout[i] = vin[i];
  }
  // The last digit of code counts the repeated nodes, and the rest is a bit mask over the
  // element's nodes. For code = 52 and n = 3, k = 2 and mask = 5, so nodes 0 and 2 fill slots
  // 18..23 and 24..29, and count = 30.
  const std::int32_t k = code % 10;
  if (k < 1) {
    count = own;
  } else {
    count = 6 * (n + k);
    for (std::int32_t i = own; i < count; ++i) {
      vout[i] = 0.0;
      eqout[i] = 0;
    }
    const std::int32_t mask = code / 10;
    std::int32_t next = own;
    // The loop stops once count slots are filled, so surplus mask bits are ignored, and slots with
    // no matching bit keep the zeroes set above.
    for (std::int32_t i = 0; i < n && next < count; ++i) {
      if (((mask >> i) & 1) == 0) continue;
      for (std::int32_t d = 0; d < 6; ++d) {
        eqout[next + d] = eqin[6 * i + d];
        // Repeated slots take the untransformed input, and only where the equation number is
        // positive.
        vout[next + d] = eqin[6 * i + d] > 0 ? vin[6 * i + d] : 0.0;
      }
      next += 6;
    }
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t node = nodes[i];
    // A positive entry names a master and gives the rigid offset; a negative one within 1..nummpc
    // names a record of mpctb; any other value leaves the node as copied.
    const std::int32_t m = msnd(node);
    Mat<6, 6> t;
    if (m > 0) {
      const Span<const double> xm = xyzOf(coord, m), xi = xyzOf(coord, node);
      const double p[6] = {xm[0], xm[1], xm[2], xi[0], xi[1], xi[2]};
      rigtrf(t, Span<const double>(p));
    } else if (m < 0 && -m <= nummpc) {
      const Span<const double> rec = mpcMatrix(mpctb, -m);
      // The transpose of the record's matrix: component c is the master's dof c.
      for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c) t(r, c) = rec[(c - 1) + 6 * (r - 1)];
      std::int32_t cross[6];
      // When mpcCross reports a result, each nonzero entry replaces the node's equation number,
      // and zero entries keep the copied one.
      if (mpcCross(cross, masters, mpctb, -m))
        for (int c = 0; c < 6; ++c)
          if (cross[c] != 0) eqout[6 * i + c] = cross[c];
    } else {
      continue;
    }
    // The six values are rebuilt from vin, not vout, so the transform acts on the original element
    // values.
    matvec(vout.sub(6 * i, 6), Span<const double>(t.v), vin.sub(6 * i, 6), 6);
  }
}

// Adds each value into g at the absolute value of its equation number, so negative numbers still
// assemble, zero ones are skipped and repeated ones accumulate.
void asmvec(Span<double> g, Span<const std::int32_t> eq, Span<const double> v, std::int32_t count) {
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t j = std::abs(eq[k]);
    if (j != 0) g(j) += v[k];
  }
}

// Inverts a in place by Gauss-Jordan elimination with partial pivoting, recording each pivot row
// in work. info is 0 on success and -1 when a column has no nonzero pivot, which leaves a partly
// reduced.
void matinv(std::int32_t n, Span<double> a, Span<std::int32_t> work, std::int32_t &info) {
  MatView<double> m(a, n, n);
  for (std::int32_t c = 1; c <= n; ++c) {
    std::int32_t p = c;
    double big = std::abs(m(c, c));
    for (std::int32_t r = c + 1; r <= n; ++r)
      if (std::abs(m(r, c)) > big) {
        big = std::abs(m(r, c));
        p = r;
      }
    if (big == 0.0) {
      info = -1;
      return;
    }
    work(c) = p;
    if (p != c)
      for (std::int32_t j = 1; j <= n; ++j) std::swap(m(c, j), m(p, j));
    const double q = 1.0 / m(c, c);
    // Setting the pivot slot to 1 before scaling leaves 1/pivot there, and zeroing m(r, c) below
    // leaves -f/pivot, so the inverse builds up in the same storage.
    m(c, c) = 1.0;
    for (std::int32_t j = 1; j <= n; ++j) m(c, j) *= q;
    for (std::int32_t r = 1; r <= n; ++r) {
      if (r == c) continue;
      const double f = m(r, c);
      m(r, c) = 0.0;
      for (std::int32_t j = 1; j <= n; ++j) m(r, j) -= f * m(c, j);
    }
  }
  // The row swaps are undone as column swaps in reverse order.
  for (std::int32_t c = n; c >= 1; --c)
    if (work(c) != c)
      for (std::int32_t i = 1; i <= n; ++i) std::swap(m(i, c), m(i, work(c)));
  info = 0;
}

void nodtrf(Span<double>, Span<const std::int32_t>, Span<const double>, std::int32_t,
            Span<const double>, std::int32_t) {
  // The item's value stands at its own restrained degree of freedom (see the declaration).
}

// Carries each end's six values in v to its master when that master is positive, then adds all
// twelve into g by eq; v is changed in place.
void gathdof0(Span<double> g, Span<double> v, Span<const double> coord, std::int32_t master1,
              std::int32_t node1, std::int32_t master2, std::int32_t node2,
              Span<const std::int32_t> eq) {
  const std::int32_t masters[2] = {master1, master2}, ends[2] = {node1, node2};
  for (int k = 0; k < 2; ++k) {
    if (masters[k] <= 0) continue;
    const Span<const double> xm = xyzOf(coord, masters[k]), xi = xyzOf(coord, ends[k]);
    const double p[6] = {xm[0], xm[1], xm[2], xi[0], xi[1], xi[2]};
    Mat<6, 6> t;
    rigtrf(t, Span<const double>(p));
    // matvec zeroes its output before reading its input, so the input is copied first.
    double copy[6];
    for (int d = 0; d < 6; ++d) copy[d] = v[6 * k + d];
    matvec(v.sub(6 * k, 6), Span<const double>(t.v), Span<const double>(copy), 6);
  }
  asmvec(g, eq, v, 12);
}

// For each of nv vectors, spreads the equation values over six dofs per node. For nodes with a
// nonzero msnd entry, it then recomputes the slave components from the node's transform.
void slvdisp0(Span<double> vnode, Span<const double> veq, Span<const double> coord,
              Span<const std::int32_t> msnd, Span<const std::int32_t> idof, std::int32_t numnp,
              std::int32_t len, std::int32_t nv, Span<const double> mpctb, std::int32_t nummpc) {
  const std::int64_t nn = 6 * static_cast<std::int64_t>(numnp);
  for (std::int32_t v = 0; v < nv; ++v) {
    const Span<double> out = vnode.sub(nn * v, nn);
    const Span<const double> in = veq.sub(static_cast<std::int64_t>(len) * v, len);
    for (std::int64_t k = 0; k < nn; ++k) {
      const std::int32_t j = std::abs(idof[k]);
      // Equation numbers are read at their absolute value, and those outside 1..len give zero.
      out[k] = j >= 1 && j <= len ? in(j) : 0.0;
    }
    for (std::int32_t node = 1; node <= numnp; ++node) {
      const std::int32_t m = msnd(node);
      if (m == 0) continue;
      Mat<6, 6> t;
      if (m > 0) {
        const Span<const double> xm = xyzOf(coord, m), xi = xyzOf(coord, node);
        const double p[6] = {xm[0], xm[1], xm[2], xi[0], xi[1], xi[2]};
        rigoff(t, Span<const double>(p));
      } else if (-m <= nummpc) {
        const Span<const double> rec = mpcMatrix(mpctb, -m);
        // Unlike in gathdof, the record is used as stored, not transposed.
        for (int i = 0; i < 36; ++i) t.v[i] = rec[i];
      } else {
        for (int i = 1; i <= 6; ++i) t(i, i) = 1.0;
      }
      const Span<double> u = nodeDofs(out, node);
      const Span<const std::int32_t> dofs = nodeDofs(idof, node);
      double w[6];
      matvec(Span<double>(w), Span<const double>(t.v), Span<const double>(u), 6);
      // Only components with a negative idof entry take the transformed value; w is computed from
      // the whole untouched vector first.
      for (int d = 0; d < 6; ++d)
        if (dofs[d] < 0) u[d] = w[d];
    }
  }
}

// Sets s to six sums over count items of g(map(j)) for each item's entry j; entries outside
// 1..bound add nothing.
void sumdof(Span<double> s, Span<const double> g, Span<const std::int32_t> items,
            Span<const std::int32_t> map, std::int32_t count, std::int32_t bound) {
  for (int d = 0; d < 6; ++d) s[d] = 0.0;
  for (std::int32_t it = 0; it < count; ++it)
    for (int d = 0; d < 6; ++d) {
      const std::int32_t j = items[6 * static_cast<std::int64_t>(it) + d];
      if (j >= 1 && j <= bound) s[d] += g(map(j));
    }
}

} // namespace tamos
