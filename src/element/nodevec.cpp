// Strains of the large-displacement beams as quadratic forms of their nodal vectors, and the end
// forces and tangent of a stress-weighted sum of such strains.
//
// A beam of n nodes has 3n nodal vectors v_i: its positions x_a, y directors y_a and z directors
// z_a. Every strain is a sum of terms c P . Q with P = sum p_i v_i and Q = sum q_i v_i, so that a
// sum of strains weighted by their stresses is the quadratic form (1/2) sum C_ij v_i . v_j of a
// symmetric matrix C. A node moves by du_a and turns by the spin dw_a: dx_a = du_a,
// dy_a = dw_a x y_a, dz_a = dw_a x z_a. The end forces are the derivative of the form along
// (du_a, dw_a), with n_i = sum_j C_ij v_j the derivative along v_i:
//   f(u_a) = n(x_a),  f(w_a) = y_a x n(y_a) + z_a x n(z_a)
// (the moments conjugate to the spins). Their derivative is the tangent: with [a] the matrix of
// a x (.), so that [a][b] = b a^T - (a . b) I,
//   K(u_a, u_b) = C(x_a, x_b) I
//   K(u_a, w_b) = -C(x_a, y_b) [y_b] - C(x_a, z_b) [z_b]
//   K(w_a, u_b) = C(y_a, x_b) [y_a] + C(z_a, x_b) [z_a]
//   K(w_a, w_b) = -sum over d, e of C(d_a, e_b) [d_a][e_b] (d, e the y and z directors), plus
//                 for b = a the turn of the node's own directors: y_a n(y_a)^T - (n(y_a) . y_a) I
//                 and the same for z_a.
// Only that last term is not symmetric; it makes the tangent the exact derivative.
#include <cassert>
#include <cmath>

#include "element/element.hpp"

namespace tamos {

namespace {

// out := sum_i w_i v_i over the nodal vectors.
void combine(const NodeVecs &x, const double *w, double *out) {
  out[0] = out[1] = out[2] = 0;
  for (int i = 0; i < x.count(); ++i)
    if (w[i] != 0)
      for (int c = 0; c < 3; ++c) out[c] += w[i] * x.v[i][c];
}

// The generalized forces of the nodes from n_i, the derivative along each nodal vector v_i:
// f(u_a) = n(x_a), f(w_a) = y_a x n(y_a) + z_a x n(z_a).
void nodeForces(Span<double> f, const double (&nd)[9][3], const NodeVecs &x) {
  const int n = x.n;
  for (int a = 0; a < n; ++a) {
    double wy[3], wz[3];
    cross3(x.v[n + a], nd[n + a], wy);
    cross3(x.v[2 * n + a], nd[2 * n + a], wz);
    for (int c = 0; c < 3; ++c) {
      f[6 * a + c] = nd[a][c];
      f[6 * a + 3 + c] = wy[c] + wz[c];
    }
  }
}

// Term (r, c) (1-based) of the 6n x 6n matrix k, column by column.
double &at(Span<double> k, int dofs, int r, int c) {
  return k[(r - 1) + static_cast<std::int64_t>(dofs) * (c - 1)];
}

// Adds s [a] to the 3 x 3 block of k whose first row is r and first column c.
void addSkew(Span<double> k, int dofs, int r, int c, double s, const double *a) {
  at(k, dofs, r, c + 1) -= s * a[2];
  at(k, dofs, r, c + 2) += s * a[1];
  at(k, dofs, r + 1, c) += s * a[2];
  at(k, dofs, r + 1, c + 2) -= s * a[0];
  at(k, dofs, r + 2, c) -= s * a[1];
  at(k, dofs, r + 2, c + 1) += s * a[0];
}

// Adds s [a][b] = s (b a^T - (a . b) I) to the block at (r, c).
void addSkewSkew(Span<double> k, int dofs, int r, int c, double s, const double *a,
                 const double *b) {
  const double ab = dot3(a, b);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      at(k, dofs, r + i, c + j) += s * (b[i] * a[j] - (i == j ? ab : 0.0));
}

} // namespace

StrainTerm &Strain::add(double c) {
  assert(nt < 6);
  StrainTerm &t = this->t[nt++];
  t = StrainTerm{};
  t.c = c;
  return t;
}

double strainval(const Strain &e, const NodeVecs &x) {
  double s = 0;
  for (int k = 0; k < e.nt; ++k) {
    double p[3], q[3];
    combine(x, e.t[k].p, p);
    combine(x, e.t[k].q, q);
    s += e.t[k].c * dot3(p, q);
  }
  return s;
}

void straingrd(Span<double> g, const Strain &e, const NodeVecs &x) {
  const int nv = x.count();
  // d[i]: the derivative of e along v_i.
  double d[9][3] = {};
  for (int k = 0; k < e.nt; ++k) {
    const StrainTerm &t = e.t[k];
    double p[3], q[3];
    combine(x, t.p, p);
    combine(x, t.q, q);
    for (int i = 0; i < nv; ++i)
      for (int c = 0; c < 3; ++c) d[i][c] += t.c * (t.p[i] * q[c] + t.q[i] * p[c]);
  }
  nodeForces(g, d, x);
}

void formadd(Mat<9, 9> &cm, const Strain &e, double s, int nv) {
  for (int k = 0; k < e.nt; ++k) {
    const StrainTerm &t = e.t[k];
    const double sc = s * t.c;
    if (sc == 0) continue;
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nv; ++i) cm(i + 1, j + 1) += sc * (t.p[i] * t.q[j] + t.q[i] * t.p[j]);
  }
}

void formfor(Span<double> f, const Mat<9, 9> &cm, const NodeVecs &x) {
  double nd[9][3];
  for (int i = 0; i < x.count(); ++i) {
    double w[9];
    for (int j = 0; j < x.count(); ++j) w[j] = cm(i + 1, j + 1);
    combine(x, w, nd[i]);
  }
  nodeForces(f, nd, x);
}

void formstf(Span<double> k, const Mat<9, 9> &cm, const NodeVecs &x) {
  const int n = x.n, dofs = 6 * n;
  auto cc = [&](int i, int j) { return cm(i + 1, j + 1); };
  for (int a = 0; a < n; ++a) {
    const int ua = 6 * a + 1, wa = 6 * a + 4;
    for (int b = 0; b < n; ++b) {
      const int ub = 6 * b + 1, wb = 6 * b + 4;
      const double cxx = cc(a, b);
      for (int i = 0; i < 3; ++i) at(k, dofs, ua + i, ub + i) += cxx;
      for (int d = 1; d <= 2; ++d) {
        const double *vb = x.v[d * n + b], *va = x.v[d * n + a];
        addSkew(k, dofs, ua, wb, -cc(a, d * n + b), vb);
        addSkew(k, dofs, wa, ub, cc(d * n + a, b), va);
        for (int e = 1; e <= 2; ++e)
          addSkewSkew(k, dofs, wa, wb, -cc(d * n + a, e * n + b), va, x.v[e * n + b]);
      }
    }
    // The node's own directors turn with it.
    for (int d = 1; d <= 2; ++d) {
      const int i = d * n + a;
      double w[9], nd[3];
      for (int j = 0; j < x.count(); ++j) w[j] = cc(i, j);
      combine(x, w, nd);
      const double *va = x.v[i];
      const double vn = dot3(va, nd);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          at(k, dofs, wa + r, wa + c) += va[r] * nd[c] - (r == c ? vn : 0.0);
    }
  }
}

void cellstr(Strain (&e)[3], const Mat<3, 9> &g, int n, double ky, double kz, double kt) {
  const double rky = std::sqrt(ky), rkz = std::sqrt(kz), rkt = std::sqrt(kt);
  // Coefficients of F_i over the nodal vectors, position and director parts apart.
  double fx[3][9] = {}, fv[3][9] = {}, f[3][9] = {};
  for (int i = 1; i <= 3; ++i)
    for (int a = 0; a < n; ++a) {
      fx[i - 1][a] = g(i, 3 * a + 1);
      fv[i - 1][n + a] = g(i, 3 * a + 2);
      fv[i - 1][2 * n + a] = g(i, 3 * a + 3);
    }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 9; ++k) f[i][k] = fx[i][k] + fv[i][k];
  for (Strain &s : e) s = Strain{};
  StrainTerm &xx = e[0].add(0.5);
  for (int k = 0; k < 9; ++k) xx.p[k] = xx.q[k] = f[0][k];
  const double rs[3] = {0, rky, rkz};
  for (int i = 1; i <= 2; ++i) {
    StrainTerm &sv = e[i].add(1.0);
    StrainTerm &sx = e[i].add(1.0);
    for (int k = 0; k < 9; ++k) {
      sv.p[k] = rs[i] * fx[0][k] + rkt * fv[0][k];
      sv.q[k] = fv[i][k];
      sx.p[k] = f[0][k];
      sx.q[k] = fx[i][k];
    }
  }
}

} // namespace tamos
