/*
 * Compares an analytic stiffness with a central-difference Jacobian of the internal force.
 * checkTangent evaluates the stiffness once and the force twice per dof, storing both column by
 * column in a TangentCheck, and rescore scores the worst difference from the Jacobian's symmetric
 * part, scaled by the diagonals so rows of different units compare. toTurns and withFrameTurn
 * change the Jacobian's rotational columns and rescore before returning. LoopElement adapts the
 * program's force and stiffness passes to the ForceFn and StiffnessFn signatures.
 */
#include "support/tangentcheck.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "element/element.hpp"

namespace tamos::test {

namespace {

// The diagonal that sets the scale of row and column i: the larger of the stiffness's and the
// symmetric Jacobian's, and never below 1e-12 of the largest one (a dof that nothing stiffens).
Vec diagonalScale(const TangentCheck &c) {
  Vec d(static_cast<size_t>(c.n));
  double big = 0;
  for (int i = 1; i <= c.n; ++i) {
    d[static_cast<size_t>(i - 1)] = std::max(std::abs(c.K(i, i)), std::abs(c.J(i, i)));
    big = std::max(big, d[static_cast<size_t>(i - 1)]);
  }
  // With diagonals 1e6 and 0, the second becomes 1e-6, so an unstiffened dof is never divided by
  // zero.
  for (double &x : d) x = std::max(x, 1e-12 * big);
  // When every diagonal is zero the scales are 1 and the errors are absolute.
  if (big == 0)
    for (double &x : d) x = 1.0;
  return d;
}

} // namespace

double TangentCheck::scale(int i, int j) const {
  // Rebuilds all diagonals on every call, so each scale costs work proportional to n.
  const Vec d = diagonalScale(*this);
  return std::sqrt(d[static_cast<size_t>(i - 1)] * d[static_cast<size_t>(j - 1)]);
}

TangentCheck checkTangent(const ForceFn &force, const StiffnessFn &stiffness, const Vec &u,
                          const Vec &steps) {
  TangentCheck c;
  c.n = static_cast<int>(u.size());
  const size_t n = u.size();
  c.k.assign(n * n, 0.0);
  // stiffness gets a zeroed n*n array to fill.
  stiffness(u, c.k);
  c.jac.assign(n * n, 0.0);
  Vec up, fp(n), fm(n);
  for (size_t j = 0; j < n; ++j) {
    // steps.at throws when steps is shorter than u.
    const double h = steps.at(j);
    up = u;
    // Column j is (f(u + h e_j) - f(u - h e_j)) / 2h, whose truncation error falls as h squared.
    up[j] = u[j] + h;
    // fp and fm are zeroed before each force call, as the stiffness array was.
    std::fill(fp.begin(), fp.end(), 0.0);
    force(up, fp);
    up[j] = u[j] - h;
    std::fill(fm.begin(), fm.end(), 0.0);
    force(up, fm);
    // Entry (i, j) is the derivative of force i by displacement j.
    for (size_t i = 0; i < n; ++i) c.jac[i + n * j] = (fp[i] - fm[i]) / (2 * h);
  }
  rescore(c);
  return c;
}

void rescore(TangentCheck &c) {
  c.error = c.skew = c.asym = 0;
  c.row = c.col = 0;
  const Vec d = diagonalScale(c);
  for (int j = 1; j <= c.n; ++j)
    for (int i = 1; i <= c.n; ++i) {
      // With diagonals 100 and 4, s = 20, so an entry difference of 2 scores 0.1.
      const double s = std::sqrt(d[static_cast<size_t>(i - 1)] * d[static_cast<size_t>(j - 1)]);
      // K is compared with J's symmetric part, so an unsymmetric force derivative is not error by
      // itself; skew and asym report the two asymmetries separately.
      const double sym = (c.J(i, j) + c.J(j, i)) / 2;
      const double e = std::abs(c.K(i, j) - sym) / s;
      // Strictly greater, so on ties the first entry in column order keeps row and col.
      if (e > c.error) {
        c.error = e;
        c.row = i;
        c.col = j;
      }
      c.skew = std::max(c.skew, std::abs(c.J(i, j) - c.J(j, i)) / 2 / s);
      c.asym = std::max(c.asym, std::abs(c.K(i, j) - c.K(j, i)) / s);
    }
}

std::string TangentCheck::report(int worst) const {
  struct Entry {
    int i, j;
    double e;
  };
  std::vector<Entry> all;
  const Vec d = diagonalScale(*this);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i) {
      const double s = std::sqrt(d[static_cast<size_t>(i - 1)] * d[static_cast<size_t>(j - 1)]);
      all.push_back({i, j, std::abs(K(i, j) - (J(i, j) + J(j, i)) / 2) / s});
    }
  // Largest error first; `worst` limits how many rows follow the summary line.
  std::sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.e > b.e; });
  char line[200];
  std::snprintf(line, sizeof line, "error %.3e at (%d,%d), skew of J %.3e, asym of k %.3e\n", error,
                row, col, skew, asym);
  std::string out = line;
  out += "   i   j            k        sym J       J(i,j)       J(j,i)     error\n";
  for (size_t q = 0; q < all.size() && q < static_cast<size_t>(worst); ++q) {
    const Entry &e = all[q];
    std::snprintf(line, sizeof line, "%4d%4d %12.5e %12.5e %12.5e %12.5e %9.2e\n", e.i, e.j,
                  K(e.i, e.j), (J(e.i, e.j) + J(e.j, e.i)) / 2, J(e.i, e.j), J(e.j, e.i), e.e);
    out += line;
  }
  return out;
}

// Against the full J rather than its symmetric part, so a skew J counts as error here.
double fullError(const TangentCheck &c) {
  double worst = 0;
  for (int i = 1; i <= c.n; ++i)
    for (int j = 1; j <= c.n; ++j)
      worst = std::max(worst, std::abs(c.K(i, j) - c.J(i, j)) / c.scale(i, j));
  return worst;
}

double forceRowsError(const TangentCheck &c) {
  // Dofs 4..6 of each group of six are rotations: rot(4) is true, rot(7) false.
  auto rot = [](int i) { return (i - 1) % 6 >= 3; };
  double worst = 0;
  for (int i = 1; i <= c.n; ++i)
    for (int j = 1; j <= c.n; ++j) {
      double ref = (c.J(i, j) + c.J(j, i)) / 2;
      // Where rotation rows meet translation columns, and the reverse, the reference is the
      // translational force row's derivative; other entries are judged against the symmetric part.
      if (rot(i) && !rot(j)) ref = c.J(j, i);
      if (!rot(i) && rot(j)) ref = c.J(i, j);
      worst = std::max(worst, std::abs(c.K(i, j) - ref) / c.scale(i, j));
    }
  return worst;
}

std::array<double, 9> rotationTangent(const double (&t)[3]) {
  const double q = t[0] * t[0] + t[1] * t[1] + t[2] * t[2], a = std::sqrt(q);
  // Below a = 0.1 the series, where the closed forms lose digits.
  const double p =
      q < 0.01 ? 0.5 - q / 24 + q * q / 720 - q * q * q / 40320 : (1 - std::cos(a)) / q;
  const double r = q < 0.01 ? 1.0 / 6 - q / 120 + q * q / 5040 - q * q * q / 362880
                            : (a - std::sin(a)) / (q * a);
  const double x = t[0], y = t[1], z = t[2];
  // I + p W + r W^2, W^2 = t t^T - q I; column by column.
  return {1 + r * (x * x - q), p * z + r * x * y,   -p * y + r * x * z,
          -p * z + r * x * y,  1 + r * (y * y - q), p * x + r * y * z,
          p * y + r * x * z,   -p * x + r * y * z,  1 + r * (z * z - q)};
}

void toTurns(TangentCheck &c, const Vec &u) {
  const int n = c.n;
  // For each node, the tangent of its rotation vector t (dofs 4..6) is inverted and multiplied
  // onto the Jacobian's three rotation columns from the right.
  for (int node = 0; node < n / 6; ++node) {
    const double t[3] = {u.at(static_cast<size_t>(6 * node + 3)),
                         u.at(static_cast<size_t>(6 * node + 4)),
                         u.at(static_cast<size_t>(6 * node + 5))};
    const std::array<double, 9> j = rotationTangent(t);
    // The inverse of J by its cofactors.
    auto m = [&](int r, int col) { return j[static_cast<size_t>(r + 3 * col)]; };
    double inv[3][3];
    const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                       m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                       m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) {
        // Cyclic cofactor: inv(r, col) is cofactor(col, r) / det, with indices taken mod 3 so no
        // sign factor is needed.
        const int r1 = (col + 1) % 3, r2 = (col + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
        inv[r][col] = (m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1)) / det;
      }
    // 0-based column of the node's first rotation dof.
    const int c0 = 6 * node + 3;
    for (int i = 0; i < n; ++i) {
      double row[3];
      // The three old entries are copied first, because each new entry needs all of them.
      for (int k = 0; k < 3; ++k) row[k] = c.jac[static_cast<size_t>(i + n * (c0 + k))];
      for (int k = 0; k < 3; ++k)
        c.jac[static_cast<size_t>(i + n * (c0 + k))] =
            row[0] * inv[0][k] + row[1] * inv[1][k] + row[2] * inv[2][k];
    }
  }
  rescore(c);
}

TangentCheck withFrameTurn(const TangentCheck &c, const ForceFn &force, const FrameFn &frame,
                           const Vec &u, const Vec &steps) {
  const int n = c.n;
  const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
  TangentCheck f;
  f.n = n;
  f.k.assign(nn, 0.0);
  f.jac.assign(nn, 0.0);
  Vec fu(static_cast<size_t>(n), 0.0);
  // Forces at u; their moment parts are turned by each frame rate below.
  force(u, fu);
  std::array<double, 9> r0{}, rp{}, rm{};
  // frame fills a 3x3 rotation stored column by column.
  frame(u, r0);
  for (int j = 0; j < n; ++j) {
    const double h = steps.at(static_cast<size_t>(j));
    Vec up = u, um = u;
    up[static_cast<size_t>(j)] += h;
    um[static_cast<size_t>(j)] -= h;
    frame(up, rp);
    frame(um, rm);
    // W = dR R^T (column by column: R(p, q) = r[p + 3 q]), om its axial vector.
    auto w = [&](int p, int q) {
      double v = 0;
      for (int l = 0; l < 3; ++l)
        v += (rp[static_cast<size_t>(p + 3 * l)] - rm[static_cast<size_t>(p + 3 * l)]) / (2 * h) *
             r0[static_cast<size_t>(q + 3 * l)];
      return v;
    };
    // Axial vector of W: (W32, W13, W21).
    const double om[3] = {w(2, 1), w(0, 2), w(1, 0)};
    for (int a = 0; a < n / 6; ++a) {
      const double *ma = &fu[static_cast<size_t>(6 * a + 3)];
      // mo = m x om, written to the moment rows of every node in column j.
      const double mo[3] = {ma[1] * om[2] - ma[2] * om[1], ma[2] * om[0] - ma[0] * om[2],
                            ma[0] * om[1] - ma[1] * om[0]};
      for (int i = 0; i < 3; ++i)
        f.jac[static_cast<size_t>(6 * a + 3 + i) +
              static_cast<size_t>(n) * static_cast<size_t>(j)] = mo[i];
    }
  }
  // The added term's rotation columns get the same change toTurns makes; c is taken as it stands.
  toTurns(f, u);
  TangentCheck out = c;
  // out keeps c's stiffness and sums the Jacobians, and rescore refreshes the scores.
  for (size_t k = 0; k < nn; ++k) out.jac[k] += f.jac[k];
  rescore(out);
  return out;
}

// Step ht for the three translations and hr for the three rotations of each of nn nodes: nn = 2
// gives 12 steps.
Vec nodeSteps(int nn, double ht, double hr) {
  Vec s;
  for (int a = 0; a < nn; ++a)
    for (int k = 0; k < 6; ++k) s.push_back(k < 3 ? ht : hr);
  return s;
}

ForceFn LoopElement::force() const {
  return [this](const Vec &u, Vec &f) {
    // Six dofs per node of the model.
    const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
    for (std::int64_t k = 0; k < nd; ++k) an.ddisp[k] = u.at(static_cast<size_t>(k));
    std::fill_n(an.fint.begin(), nd, 0.0);
    std::int32_t ierr = 0;
    sforce(m, an, *take, neqns, Pass{.kanal = kanal, .commit = false, .mode = MaterialMode::laws},
           ierr);
    if (ierr != 0) ADD_FAILURE() << "force pass ended with " << ierr;
    // Entry k of f is the internal force at the equation an.idof(k) gives for dof k, so f follows
    // u's dof order.
    for (std::int64_t k = 1; k <= nd; ++k) f.at(static_cast<size_t>(k - 1)) = an.fint(an.idof(k));
  };
}

StiffnessFn LoopElement::stiffness() const {
  return [this](const Vec &u, Vec &kk) {
    const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
    for (std::int64_t k = 0; k < nd; ++k) an.ddisp[k] = u.at(static_cast<size_t>(k));
    std::fill(an.stiff.begin(), an.stiff.end(), 0.0);
    if (const std::int32_t fault =
            sstiff(m, an, *take, neqns,
                   Pass{.iteration = iter, .kanal = kanal, .trialStresses = trialStresses});
        fault != 0)
      ADD_FAILURE() << "stiffness pass noted the fault " << fault;
    // Term (b, a), b <= a, of the skyline matrix; every dof is an equation of a full profile.
    for (std::int64_t p = 1; p <= nd; ++p)
      for (std::int64_t q = 1; q <= nd; ++q) {
        std::int32_t a = an.idof(p), b = an.idof(q);
        // Only one triangle of the profile is stored, so (p, q) and (q, p) read the same term.
        if (b > a) std::swap(a, b);
        // With maxa(a) = 10 and maxa(a + 1) = 14, height is 3, so b from a - 3 to a reads stiff(10
        // + a - b) and terms beyond the height are zero.
        const std::int32_t height = an.maxa(a + 1) - an.maxa(a) - 1;
        const double v = a - b > height ? 0.0 : an.stiff(an.maxa(a) + a - b);
        // kk is filled column by column, like the Jacobian.
        kk.at(static_cast<size_t>((p - 1) + nd * (q - 1))) = v;
      }
  };
}

} // namespace tamos::test
