// Small per-slot vector algebra of the four-node shell kernels, and the two steps that several of
// them share: the layer quadrilateral of a thickness point and the 45-degree frame.
#pragma once

#include <cmath>
#include <span>

#include "shell/quad/quad.hpp"

namespace tamos::quad {

struct V3 {
  double x, y, z;
};

inline V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator-(V3 a) {
  return {-a.x, -a.y, -a.z};
}
inline V3 operator*(double s, V3 a) {
  return {s * a.x, s * a.y, s * a.z};
}
inline double dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// a times the reciprocal of its length; no guard.
inline V3 unit(V3 a) {
  return (1.0 / std::sqrt(dot(a, a))) * a;
}

// Members first, first + 1, first + 2 of a group at slot s.
template <int N> V3 get(const SlotGroup<N> &g, int first, int s) {
  return {g(first, s), g(first + 1, s), g(first + 2, s)};
}
template <int N> void put(SlotGroup<N> &g, int first, int s, V3 v) {
  g(first, s) = v.x;
  g(first + 1, s) = v.y;
  g(first + 2, s) = v.z;
}
// Corner a of a nodal group.
inline V3 node(const NodalSlots &g, int a, int s) {
  return get(g, nodal(a, 1), s);
}
// Column j of a 3 x 3 matrix group.
inline V3 column(const Mat3Slots &m, int j, int s) {
  return get(m, 3 * (j - 1) + 1, s);
}

// 1/sqrt(2) as a double.
inline constexpr double kHalfRoot2 = 0.7071067811865476;

struct Frame {
  V3 e1, e2, e3;
};

// The 45-degree frame of the tangents g1 and g2.
inline Frame frame45(V3 g1, V3 g2) {
  const V3 n = unit(cross(g1, g2));
  const V3 b = unit(unit(g1) + unit(g2));
  const V3 m = cross(n, b);
  return {kHalfRoot2 * (b - m), kHalfRoot2 * (b + m), n};
}

// The frame of a point with the tangents g1 and g2 whose first axis follows e1c, the first axis
// of another frame (the layer centre's): e3 = unit(g1 x g2), e1 = e1c less its part along e3,
// made unit, e2 = e3 x e1. On a flat element it is the other frame itself.
inline Frame alignedFrame(V3 g1, V3 g2, V3 e1c) {
  const V3 n = unit(cross(g1, g2));
  const V3 e1 = unit(e1c - dot(e1c, n) * n);
  return {e1, cross(n, e1), n};
}

inline void putFrame(Mat3Slots &q, int s, const Frame &f) {
  put(q, 1, s, f.e1);
  put(q, 4, s, f.e2);
  put(q, 7, s, f.e3);
}

// Edge vectors of a layer quadrilateral: s1 = P2 - P1, s2 = P3 - P4 (along xi), s3 = P4 - P1,
// s4 = P3 - P2 (along eta).
struct Edges {
  V3 s1, s2, s3, s4;
};

// The layer quadrilateral of slot s at the corner heights w_a t_a, w_a = (zeta - e_a)/2: the
// heights and edges into geo (layout of LayerGeoSlots) from the corner positions x and directors
// d. Returns the edges.
inline Edges layerQuad(const double (&w)[4], int s, const SlotGroup<4> &thk, const NodalSlots &d,
                       const NodalSlots &x, LayerGeoSlots &geo) {
  V3 p[4];
  for (int a = 1; a <= 4; ++a) {
    const double c = thk(a, s) * w[a - 1];
    geo(a, s) = c;
    p[a - 1] = node(x, a, s) + c * node(d, a, s);
  }
  const Edges ed{p[1] - p[0], p[2] - p[3], p[3] - p[0], p[2] - p[1]};
  auto store = [&](int first, V3 u, V3 v) {
    geo(first, s) = u.x;
    geo(first + 1, s) = v.x;
    geo(first + 2, s) = u.y;
    geo(first + 3, s) = v.y;
    geo(first + 4, s) = u.z;
    geo(first + 5, s) = v.z;
  };
  store(5, ed.s1, ed.s2);
  store(11, ed.s3, ed.s4);
  return ed;
}

// The edges of a layer quadrilateral back from its geometry group.
inline Edges edgesOf(const LayerGeoSlots &geo, int s) {
  auto pair = [&](int first, V3 &u, V3 &v) {
    u = {geo(first, s), geo(first + 2, s), geo(first + 4, s)};
    v = {geo(first + 1, s), geo(first + 3, s), geo(first + 5, s)};
  };
  Edges ed;
  pair(5, ed.s1, ed.s2);
  pair(11, ed.s3, ed.s4);
  return ed;
}

// The quarter factors of an in-plane point (xi, eta) and the half shape values N_a/2.
struct PointFactors {
  double xm, xp, em, ep; // (1 - xi)/4, (1 + xi)/4, (1 - eta)/4, (1 + eta)/4
  double half[4];
  PointFactors(double xi, double eta)
      : xm((1.0 - xi) * 0.25), xp((1.0 + xi) * 0.25), em((1.0 - eta) * 0.25),
        ep((1.0 + eta) * 0.25), half{(em + em) * xm, (xp + xp) * em, (ep + ep) * xp,
                                     (xm + xm) * ep} {}
};

// The base vectors of a layer at an in-plane point of slot s, from the layer's edges in geo and
// the directors d: g1 = dx/dxi, g2 = dx/deta, g3 = dx/dzeta = sum_a T_a d_a with the thickness
// weights T_a = t_a N_a/2; and the rows of J^-1 = [g1 g2 g3]^-1, h1 = grad xi, h2 = grad eta,
// h3 = grad zeta, with r = 1/det J.
struct PointBasis {
  V3 g1, g2, g3;
  double tw[4];
  V3 h1, h2, h3;
  double r;
};
inline PointBasis pointBasis(const PointFactors &f, int s, const SlotGroup<4> &thk,
                             const NodalSlots &d, const LayerGeoSlots &geo) {
  PointBasis b;
  for (int a = 0; a < 4; ++a) b.tw[a] = thk(a + 1, s) * f.half[a];
  const Edges ed = edgesOf(geo, s);
  b.g1 = f.em * ed.s1 + f.ep * ed.s2;
  b.g2 = f.xm * ed.s3 + f.xp * ed.s4;
  b.g3 = ((b.tw[0] * node(d, 1, s) + b.tw[1] * node(d, 2, s)) + b.tw[2] * node(d, 3, s)) +
         b.tw[3] * node(d, 4, s);
  const V3 c = cross(b.g2, b.g3);
  b.r = 1.0 / dot(b.g1, c);
  b.h1 = b.r * c;
  b.h2 = b.r * cross(b.g3, b.g1);
  b.h3 = b.r * cross(b.g1, b.g2);
  return b;
}

// The tying points of the transverse shears, in the order of TieSlots: the corners p -> q of
// the edge each lies on, and the edge vector's place among the layer's edges.
struct TiePoint {
  int p, q;
  V3 Edges::*edge;
};
inline constexpr TiePoint kTies[4] = {
    {1, 2, &Edges::s1}, {4, 3, &Edges::s2}, {1, 4, &Edges::s3}, {2, 3, &Edges::s4}};

// The natural derivatives dN_a/dxi, dN_a/deta of the four corners at a point.
struct ShapeSlopes {
  double xi[4], eta[4];
  explicit ShapeSlopes(const PointFactors &f)
      : xi{-f.em, f.em, f.ep, -f.ep}, eta{-f.xm, -f.xp, f.xp, f.xm} {}
};

// The reference surface x = sum_a N_a x_a through the corners at an in-plane point: its unit
// normal n, its area weight |g1 x g2| (g1 = dx/dxi, g2 = dx/deta) and the surface gradients of
// the shape functions, grad N_a = N_a,xi h1 + N_a,eta h2 with h1 = g2 x n/det, h2 = n x g1/det
// the duals of g1 and g2 in the surface, det = |g1 x g2|.
struct SurfacePoint {
  V3 n;
  double da;
  V3 grad[4];
};
inline SurfacePoint surfacePoint(const ShapeSlopes &sl, int s, const NodalSlots &x) {
  V3 g1{0, 0, 0}, g2{0, 0, 0};
  for (int a = 1; a <= 4; ++a) {
    g1 = g1 + sl.xi[a - 1] * node(x, a, s);
    g2 = g2 + sl.eta[a - 1] * node(x, a, s);
  }
  const V3 m = cross(g1, g2);
  SurfacePoint p;
  p.da = std::sqrt(dot(m, m));
  p.n = (1.0 / p.da) * m;
  const V3 h1 = (1.0 / p.da) * cross(g2, p.n), h2 = (1.0 / p.da) * cross(p.n, g1);
  for (int a = 0; a < 4; ++a) p.grad[a] = sl.xi[a] * h1 + sl.eta[a] * h2;
  return p;
}

// The 2 x 2 in-plane points, in the order (-a, -a), (a, -a), (a, a), (-a, a), a = 1/sqrt(3).
inline constexpr double kGauss = 0.5773502691896257;
inline constexpr double kPointXi[4] = {-kGauss, kGauss, kGauss, -kGauss};
inline constexpr double kPointEta[4] = {-kGauss, -kGauss, kGauss, kGauss};

// The per-node factors (zeta - e_a)/2 of a thickness point.
inline void halfOffsets(double zeta, std::span<const double, 4> e, double (&w)[4]) {
  for (int a = 0; a < 4; ++a) w[a] = 0.5 * (zeta - e[static_cast<std::size_t>(a)]);
}

} // namespace tamos::quad
