#include <cassert>
#include <cstdlib>

#include "element/element.hpp"
#include "element/elemloop.hpp"

namespace tamos {

void rigoff(Mat<6, 6> &t, Span<const double> p) {
  const double dx = p[3] - p[0], dy = p[4] - p[1], dz = p[5] - p[2];
  t = Mat<6, 6>{};
  for (int i = 1; i <= 6; ++i) t(i, i) = 1.0;
  t(1, 5) = dz;
  t(1, 6) = -dy;
  t(2, 4) = -dz;
  t(2, 6) = dx;
  t(3, 4) = dy;
  t(3, 5) = -dx;
}

bool mpcCross(std::int32_t (&cross)[6], const MpcMasters &mm, Span<const double> mpctb,
              std::int32_t j) {
  for (std::int32_t &c : cross) c = 0;
  if (mm.mpcnd.size() < 3 * std::int64_t{j} || mm.idof.empty()) return false;
  const auto rec = pairRec(mm.mpcnd, j);
  if (rec.master() < 1 || 6 * std::int64_t{rec.master()} > mm.idof.size()) return false;
  bool tied[6] = {};
  for (std::int32_t code = rec.code(); code > 0; code /= 10)
    if (const std::int32_t d = code % 10; d >= 1 && d <= 6) tied[d - 1] = true;
  const Span<const double> w = mpcMatrix(mpctb, j);
  const Span<const std::int32_t> eqs = nodeDofs(mm.idof, rec.master());
  bool any = false;
  for (int c = 0; c < 6; ++c) {
    if (tied[c]) continue;
    bool used = false;
    for (int r = 0; r < 6; ++r) used = used || w[r + 6 * c] != 0.0;
    if (!used) continue;
    cross[c] = -std::abs(eqs[c]);
    any = true;
  }
  return any;
}

void rigcon(Span<double> kout, Span<std::int32_t> eqout, std::int32_t &nout, std::int32_t code,
            Span<const std::int32_t> eqin, Span<double> kin, Span<const std::int32_t> nodes,
            Span<const std::int32_t> msnd, Span<const double> pos, std::int32_t n,
            Span<const double> mpctb, std::int32_t nummpc, const MpcMasters &masters) {
  const std::int32_t nn = n / 6;
  const std::int32_t m = code % 10;
  const std::int32_t mask = code / 10;
  const std::int32_t big = 6 * (nn + m);
  nout = big;

  // The element's own terms keep their places in the (possibly larger) result.
  auto copyOwn = [&] {
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t j = i; j <= n; ++j) kout(packedPos(i, j, big)) = kin(packedPos(i, j, n));
  };
  for (std::int32_t i = 1; i <= n; ++i) eqout(i) = eqin(i);
  copyOwn();

  // The slave-to-master matrix of element node k; false for a node without master.
  auto slaveMap = [&](std::int32_t k, Mat<6, 6> &tm) {
    const std::int32_t node = nodes(k);
    const std::int32_t t = msnd(node);
    if (t >= 1) {
      const Span<const double> xm = xyzOf(pos, t), xi = xyzOf(pos, node);
      const double p[6] = {xm(1), xm(2), xm(3), xi(1), xi(2), xi(3)};
      rigoff(tm, Span<const double>(p));
      return true;
    }
    if (t < 0 && -t <= nummpc) {
      const Span<const double> rec = mpcMatrix(mpctb, -t);
      for (int i = 0; i < 36; ++i) tm.v[i] = rec[i];
      return true;
    }
    return false;
  };

  if (m > 0) {
    for (std::int32_t j = n + 1; j <= big; ++j)
      for (std::int32_t i = 1; i <= j; ++i) kout(packedPos(i, j, big)) = 0.0;
    // One appended block of six per marked node, filled from the untransformed matrix in the
    // columns of the node's free (positive) numbers. The node moves as W u + P u, W its
    // constraint matrix on its numbers (tied ones: the master's) and P the 0/1 diagonal of its
    // free numbers; the congruence below forms W^T K W, so the block holds the rest of
    // (W + P)^T K (W + P): P^T K P + W^T K P + P^T K W. Against the rows of another node u the
    // appended columns hold T_u^T K P (T_u that node's own map, I when it has none), and two
    // appended blocks couple by P^T K P, so that the whole is the congruence that gathdof's
    // forces follow. A row r of W^T K P belongs to the master's dof r: in the block, where the
    // block's number r is the master's (the record ties the slave's dof r, or column r of W is
    // empty and the row is 0); in the node's own row r, which names the master's number, where
    // column r of W leads elsewhere than the slave's number (mpcCross).
    auto k0 = [&](std::int32_t i, std::int32_t j) {
      return i <= j ? kin(packedPos(i, j, n)) : kin(packedPos(j, i, n));
    };
    std::int32_t firstOf[4] = {}; // first row of the element node of each appended block
    std::int32_t b = 0;
    for (std::int32_t k = 1; k <= nn; ++k) {
      if (((mask >> (k - 1)) & 1) == 0) continue;
      if (++b > m) break;
      const std::int32_t bb = 6 * (nn + b - 1);
      const std::int32_t s = 6 * (k - 1);
      firstOf[b - 1] = s;
      Mat<6, 6> w{};
      std::int32_t cross[6] = {};
      const std::int32_t t = msnd(nodes(k));
      if (t < 0 && -t <= nummpc) {
        for (int i = 0; i < 36; ++i) w.v[i] = mpcMatrix(mpctb, -t)[i];
        mpcCross(cross, masters, mpctb, -t);
      }
      // (W^T K)(r, d) over the node's own six rows and columns.
      auto wk = [&](std::int32_t r, std::int32_t d) {
        double sum = 0.0;
        for (std::int32_t i = 1; i <= 6; ++i) sum += w(i, r) * k0(s + i, s + d);
        return sum;
      };
      for (std::int32_t d = 1; d <= 6; ++d) {
        const bool freeD = eqin(s + d) > 0;
        if (freeD)
          for (std::int32_t u = 1; u <= nn; ++u) {
            if (u == k) continue;
            const std::int32_t su = 6 * (u - 1);
            Mat<6, 6> tu;
            const bool mapped = slaveMap(u, tu);
            for (std::int32_t r = 1; r <= 6; ++r) {
              double e = 0.0;
              if (mapped)
                for (std::int32_t l = 1; l <= 6; ++l) e += tu(l, r) * k0(su + l, s + d);
              else
                e = k0(su + r, s + d);
              kout(packedPos(su + r, bb + d, big)) = e;
            }
          }
        for (std::int32_t r = 1; r <= d; ++r) {
          const bool freeR = eqin(s + r) > 0;
          double e = 0.0;
          if (freeR && freeD) e += k0(s + r, s + d);
          if (freeD && cross[r - 1] == 0) e += wk(r, d);
          if (freeR && cross[d - 1] == 0) e += wk(d, r);
          kout(packedPos(bb + r, bb + d, big)) = e;
        }
        if (freeD)
          for (std::int32_t r = 1; r <= 6; ++r)
            if (cross[r - 1] != 0) kout(packedPos(s + r, bb + d, big)) = wk(r, d);
        // Against the appended blocks before this one.
        for (std::int32_t c = 1; c < b && freeD; ++c) {
          const std::int32_t sc = firstOf[c - 1], bc = 6 * (nn + c - 1);
          for (std::int32_t r = 1; r <= 6; ++r)
            if (eqin(sc + r) > 0) kout(packedPos(bc + r, bb + d, big)) = k0(sc + r, s + d);
        }
      }
      for (std::int32_t d = 1; d <= 6; ++d) eqout(bb + d) = eqin(s + d);
    }
  }

  // Slave nodes: congruence with the slave-to-master matrix at the node's block, whose columns
  // are the master's dofs.
  for (std::int32_t k = 1; k <= nn; ++k) {
    Mat<6, 6> tm;
    if (!slaveMap(k, tm)) continue;
    kcongr(kin, tm, k, nn);
    copyOwn();
    if (const std::int32_t t = msnd(nodes(k)); t < 0) {
      std::int32_t cross[6];
      if (mpcCross(cross, masters, mpctb, -t))
        for (std::int32_t c = 1; c <= 6; ++c)
          if (cross[c - 1] != 0) eqout(6 * (k - 1) + c) = cross[c - 1];
    }
  }
}

void skyadd(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
            Span<const double> k, Span<const std::int32_t> eq, std::int32_t n) {
  skyaddRange(stiff, maxa, neqns, k, eq, n, 1, neqns);
}

} // namespace tamos
