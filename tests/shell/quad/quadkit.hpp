// Helpers of the four-node shell kinematics tests: a shell described by its corners, directors,
// thicknesses and offsets, its position and displacement fields evaluated directly from the
// bilinear interpolation, their gradients by central differences, and the filling of the block
// arrays for one slot.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "shell/quad/quad.hpp"

namespace tamos::test::q4 {

using P3 = std::array<double, 3>;
// 3 x 3 matrix, m[i][j] row i column j.
using M3 = std::array<P3, 3>;

inline P3 add(P3 a, P3 b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline P3 sub(P3 a, P3 b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline P3 scale(double s, P3 a) {
  return {s * a[0], s * a[1], s * a[2]};
}
inline double dot(P3 a, P3 b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline P3 cross(P3 a, P3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double norm(P3 a) {
  return std::sqrt(dot(a, a));
}
inline P3 unit(P3 a) {
  return scale(1.0 / norm(a), a);
}

// Corner a (0-based) at (kXi[a], kEta[a]).
inline constexpr double kXi[4] = {-1, 1, 1, -1}, kEta[4] = {-1, -1, 1, 1};
// The 2 x 2 Gauss points in the shell's order.
inline const double kG = 1.0 / std::sqrt(3.0);
inline const double kGaussXi[4] = {-kG, kG, kG, -kG}, kGaussEta[4] = {-kG, -kG, kG, kG};

inline double shape(int a, double xi, double eta) {
  return (1 + kXi[a] * xi) * (1 + kEta[a] * eta) / 4;
}

struct Shell {
  std::array<P3, 4> x{}, d{};
  std::array<double, 4> t{}, e{};

  double height(int a, double zeta) const { return t[a] * (zeta - e[a]) / 2; }
  P3 position(double xi, double eta, double zeta) const {
    P3 p{};
    for (int a = 0; a < 4; ++a)
      p = add(p, scale(shape(a, xi, eta), add(x[a], scale(height(a, zeta), d[a]))));
    return p;
  }
  // sum_a N_a (u_a + c_a v_a).
  P3 field(const std::array<P3, 4> &u, const std::array<P3, 4> &v, double xi, double eta,
           double zeta) const {
    P3 f{};
    for (int a = 0; a < 4; ++a)
      f = add(f, scale(shape(a, xi, eta), add(u[a], scale(height(a, zeta), v[a]))));
    return f;
  }
  // Tangents dx/dxi, dx/deta, dx/dzeta by central differences (exact up to rounding: the
  // position is linear in each natural coordinate alone).
  std::array<P3, 3> tangents(double xi, double eta, double zeta) const {
    const double h = 1e-3;
    return {scale(0.5 / h, sub(position(xi + h, eta, zeta), position(xi - h, eta, zeta))),
            scale(0.5 / h, sub(position(xi, eta + h, zeta), position(xi, eta - h, zeta))),
            scale(0.5 / h, sub(position(xi, eta, zeta + h), position(xi, eta, zeta - h)))};
  }
  // d f_i / d x_j of the field at a point, by central differences in the natural coordinates.
  M3 gradient(const std::array<P3, 4> &u, const std::array<P3, 4> &v, double xi, double eta,
              double zeta) const {
    const double h = 1e-3;
    const std::array<P3, 3> g = tangents(xi, eta, zeta);
    const std::array<P3, 3> df = {
        scale(0.5 / h, sub(field(u, v, xi + h, eta, zeta), field(u, v, xi - h, eta, zeta))),
        scale(0.5 / h, sub(field(u, v, xi, eta + h, zeta), field(u, v, xi, eta - h, zeta))),
        scale(0.5 / h, sub(field(u, v, xi, eta, zeta + h), field(u, v, xi, eta, zeta - h)))};
    // grad xi, grad eta, grad zeta: the rows of the inverse of J = [g1 g2 g3].
    const double det = dot(g[0], cross(g[1], g[2]));
    const std::array<P3, 3> grad = {scale(1 / det, cross(g[1], g[2])),
                                    scale(1 / det, cross(g[2], g[0])),
                                    scale(1 / det, cross(g[0], g[1]))};
    M3 m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) m[i][j] += df[k][i] * grad[k][j];
    return m;
  }
  // Derivatives of the field along xi, eta, zeta at a point, by central differences (exact up to
  // rounding, as for the tangents).
  std::array<P3, 3> fieldRates(const std::array<P3, 4> &u, const std::array<P3, 4> &v, double xi,
                               double eta, double zeta) const {
    const double h = 1e-3;
    return {scale(0.5 / h, sub(field(u, v, xi + h, eta, zeta), field(u, v, xi - h, eta, zeta))),
            scale(0.5 / h, sub(field(u, v, xi, eta + h, zeta), field(u, v, xi, eta - h, zeta))),
            scale(0.5 / h, sub(field(u, v, xi, eta, zeta + h), field(u, v, xi, eta, zeta - h)))};
  }
  // Covariant strain e_ij = (g_i . f,j + g_j . f,i)/2 of the field at a point, i, j over xi,
  // eta, zeta.
  M3 covariantStrain(const std::array<P3, 4> &u, const std::array<P3, 4> &v, double xi, double eta,
                     double zeta) const {
    const std::array<P3, 3> g = tangents(xi, eta, zeta), f = fieldRates(u, v, xi, eta, zeta);
    M3 e{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) e[i][j] = 0.5 * (dot(g[i], f[j]) + dot(g[j], f[i]));
    return e;
  }
  // The strain of the field at a point, global components (tensor shears), with its transverse
  // shears tied: e_xi,zeta interpolated linearly in eta between its values at (0, -1) and (0, 1),
  // e_eta,zeta linearly in xi between (-1, 0) and (1, 0), every other covariant component that of
  // the field at the point; sum_ij e_ij h_i h_j^T with h the dual base vectors (grad xi, grad eta,
  // grad zeta).
  M3 assumedStrain(const std::array<P3, 4> &u, const std::array<P3, 4> &v, double xi, double eta,
                   double zeta) const {
    M3 e = covariantStrain(u, v, xi, eta, zeta);
    const double exz = 0.5 * (1 - eta) * covariantStrain(u, v, 0, -1, zeta)[0][2] +
                       0.5 * (1 + eta) * covariantStrain(u, v, 0, 1, zeta)[0][2];
    const double eyz = 0.5 * (1 - xi) * covariantStrain(u, v, -1, 0, zeta)[1][2] +
                       0.5 * (1 + xi) * covariantStrain(u, v, 1, 0, zeta)[1][2];
    e[0][2] = e[2][0] = exz;
    e[1][2] = e[2][1] = eyz;
    const std::array<P3, 3> g = tangents(xi, eta, zeta);
    const double det = dot(g[0], cross(g[1], g[2]));
    const std::array<P3, 3> h = {scale(1 / det, cross(g[1], g[2])),
                                 scale(1 / det, cross(g[2], g[0])),
                                 scale(1 / det, cross(g[0], g[1]))};
    M3 s{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) s[k][l] += e[i][j] * h[i][k] * h[j][l];
    return s;
  }
  double centreThickness(int c) const {
    double s = 0;
    for (int a = 0; a < 4; ++a) s += t[a] * d[a][static_cast<std::size_t>(c)];
    return s / 8;
  }
};

// The frame whose e1 and e2 lie in the plane of g1 and g2, 45 degrees on either side of their
// bisector (e1 towards g1), e3 along g1 x g2; built by turning the bisector about the normal.
struct Frame3 {
  P3 e1, e2, e3;
};
inline Frame3 frameOf(P3 g1, P3 g2) {
  const P3 n = unit(cross(g1, g2));
  const P3 b = unit(add(unit(g1), unit(g2)));
  const P3 nb = cross(n, b);
  const double c = std::cos(std::acos(-1.0) / 4), s = std::sin(std::acos(-1.0) / 4);
  return {add(scale(c, b), scale(-s, nb)), add(scale(c, b), scale(s, nb)), n};
}

// The frame of a point with the tangents g1, g2 whose first axis follows that of another frame
// (the layer centre's): the normal along g1 x g2, the first axis the other frame's first axis
// less its part along the normal, the second completing the right-handed triad.
inline Frame3 alignedFrame(P3 g1, P3 g2, const Frame3 &centre) {
  const P3 n = unit(cross(g1, g2));
  const P3 e1 = unit(sub(centre.e1, scale(dot(centre.e1, n), n)));
  return {e1, cross(n, e1), n};
}

// F^T G F: a gradient in the components of a frame.
inline M3 inFrame(const M3 &g, const Frame3 &f) {
  const P3 e[3] = {f.e1, f.e2, f.e3};
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) r[i][j] += e[i][k] * g[k][l] * e[j][l];
  return r;
}

// The eight generalized strains of a local gradient H (H[i][j] = du_i/dx_j).
inline std::array<double, 8> strainRows(const M3 &h) {
  return {h[0][0],           h[1][1],           h[0][1] + h[1][0], h[1][2] + h[2][1],
          h[2][0] + h[0][2], h[0][1] - h[1][0], h[1][2] - h[2][1], h[2][0] - h[0][2]};
}

// A warped, skewed quadrilateral with directors off the normal, four thicknesses and four
// offsets, varied by the generator.
inline Shell warpedShell(std::mt19937 &g) {
  std::uniform_real_distribution<double> u(-1, 1);
  Shell sh;
  const P3 base[4] = {{0, 0, 0}, {2.1, 0.2, 0.3}, {2.4, 1.9, -0.2}, {-0.1, 1.7, 0.25}};
  for (int a = 0; a < 4; ++a) {
    sh.x[a] = add(base[a], {0.2 * u(g), 0.2 * u(g), 0.2 * u(g)});
    sh.d[a] = unit({0.25 * u(g), 0.25 * u(g), 1.0});
    sh.t[a] = 0.2 + 0.05 * u(g);
    sh.e[a] = 0.3 * u(g);
  }
  return sh;
}

inline P3 randomVec(std::mt19937 &g, double size) {
  std::uniform_real_distribution<double> u(-size, size);
  return {u(g), u(g), u(g)};
}

// Slot s of the element arrays for the kernels that read the end-of-increment geometry
// (xyzc, dirn, thk, vce) or the mid-increment one (xyzm, dirm, thk, vcm).
inline void putGeometry(NodalSlots &xyz, NodalSlots &dir, SlotGroup<3> &centre, SlotGroup<4> &thk,
                        int s, const Shell &sh) {
  for (int a = 0; a < 4; ++a) {
    thk(a + 1, s) = sh.t[a];
    for (int c = 0; c < 3; ++c) {
      xyz(nodal(a + 1, c + 1), s) = sh.x[a][c];
      dir(nodal(a + 1, c + 1), s) = sh.d[a][c];
    }
  }
  for (int c = 0; c < 3; ++c) centre(c + 1, s) = sh.centreThickness(c);
}
inline void putEnd(QuadElementArrays &el, int s, const Shell &sh) {
  putGeometry(el.xyzc, el.dirn, el.vce, el.thk, s, sh);
}
inline void putMid(QuadElementArrays &el, int s, const Shell &sh) {
  putGeometry(el.xyzm, el.dirm, el.vcm, el.thk, s, sh);
}
// Translation increments du (dxyz and their diagonal differences dxd) and director increments
// dd (ddir) of slot s.
inline void putIncrements(QuadElementArrays &el, int s, const std::array<P3, 4> &du,
                          const std::array<P3, 4> &dd) {
  for (int a = 0; a < 4; ++a)
    for (int c = 0; c < 3; ++c) {
      el.dxyz(nodal(a + 1, c + 1), s) = du[a][c];
      el.ddir(nodal(a + 1, c + 1), s) = dd[a][c];
    }
  for (int c = 0; c < 3; ++c) {
    el.dxd(2 * c + 1, s) = du[0][c] - du[2][c];
    el.dxd(2 * c + 2, s) = du[1][c] - du[3][c];
  }
}

inline P3 col(const Mat3Slots &m, int j, int s) {
  return {m(1, j, s), m(2, j, s), m(3, j, s)};
}

// Both block-array records of a run, on the heap.
struct Block {
  QuadElementArrays el;
  QuadPointArrays pt;
};
inline std::unique_ptr<Block> newBlock() {
  return std::make_unique<Block>();
}

} // namespace tamos::test::q4
