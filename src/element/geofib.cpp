// Element geometry of the fibre beam and the truss, and the updates of orientation vectors.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

// Collects, for element e, both end nodes' current and initial coordinates, their displacement
// increments from an.ddisp, the element's two end-vector sets and the ids used in faults and
// listings.
ElemEnds elemEnds(const Model &m, const Analysis &an, std::int32_t e) {
  const Span<const std::int32_t> ends = m.elementNodes(e);
  const std::int64_t i = ends(1), j = ends(2);
  ElemEnds n;
  n.x1 = m.xyz(i);
  n.x2 = m.xyz(j);
  n.x01 = m.xyz0(i);
  n.x02 = m.xyz0(j);
  n.u1 = nodeDofs(an.ddisp, i);
  n.u2 = nodeDofs(an.ddisp, j);
  n.dvec1 = an.endVectors1(e);
  n.dvec2 = an.endVectors2(e);
  n.id1 = m.idnp(i);
  n.id2 = m.idnp(j);
  n.id = m.idel(e);
  return n;
}

namespace {

// The element's local end increments (or global ones for the elastic beam) at print level 2.
void printEndIncrements(const ElemEnds &n, const double (&d)[12]) {
  // The formats are built once, on first use.
  static const Format head("(' ** eldisp ** ielem=',i3)");
  static const Format row("(i3,'=>',6g11.4)");
  fput(listing(), head, n.id);
  fput(listing(), row, n.id1, Span<const double>(d, 6));
  fput(listing(), row, n.id2, Span<const double>(d + 6, 6));
}

// out := R^T v for the 3-vector v, R the upper-left block of t.
void turnBack(const Mat<6, 6> &t, const double *v, double *out) {
  for (int c = 1; c <= 3; ++c) out[c - 1] = t(1, c) * v[0] + t(2, c) * v[1] + t(3, c) * v[2];
}

std::int32_t frame(Mat<6, 6> &t, const double (&p1)[3], const double (&p2)[3], const ElemEnds &n) {
  // The reference vector for elrot is the sum of dvec2's two three-vectors.
  const double v[3] = {n.dvec2[0] + n.dvec2[3], n.dvec2[1] + n.dvec2[4], n.dvec2[2] + n.dvec2[5]};
  std::int32_t status = 0;
  elrot(t, p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], Span<const double>(v), status);
  return status;
}

double distance(const double (&p1)[3], const double (&p2)[3]) {
  const double dx = p2[0] - p1[0], dy = p2[1] - p1[1], dz = p2[2] - p1[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// Builds the element frame from the two end positions, then gives the end positions, increments
// and end vectors in local axes. It returns a nonzero fault code when elrot fails.
std::int32_t geofib(BeamFrame &g, const ElemEnds &n, std::int32_t kanal, ElementFault &fault,
                    Trace tr) {
  double p1[3], p2[3];
  for (int c = 0; c < 3; ++c) {
    // A nonzero kanal places the ends at mid-increment, that is, current position plus half the
    // increment; for x1 = (0, 0, 0) and u1 = (2, 0, 0), p1 is (1, 0, 0). A zero kanal uses the
    // initial positions.
    p1[c] = kanal != 0 ? n.x1[c] + n.u1[c] / 2 : n.x01[c];
    p2[c] = kanal != 0 ? n.x2[c] + n.u2[c] / 2 : n.x02[c];
  }
  if (const std::int32_t status = frame(g.t, p1, p2, n); status != 0)
    return degenerateElement(fault, n.id, status);
  g.len = distance(p1, p2);
  turnBack(g.t, p1, g.x);
  turnBack(g.t, p2, g.x + 3);
  for (int k = 0; k < 12; k += 3) {
    const double *u = k < 6 ? &n.u1[k] : &n.u2[k - 6];
    turnBack(g.t, u, g.d + k);
  }
  for (int k = 0; k < 6; k += 3) {
    turnBack(g.t, &n.dvec1[k], g.a + k);
    turnBack(g.t, &n.dvec2[k], g.b + k);
  }
  for (int c = 0; c < 3; ++c) {
    // h keeps the rotation increments in global axes; they are not turned.
    g.h[c] = n.u1[3 + c];
    g.h[3 + c] = n.u2[3 + c];
  }
  if (tr.at(2)) printEndIncrements(n, g.d);
  return 0;
}

// Builds the start and end states of a corotational beam from end 1's position and the increments,
// and frames both with corot. It then updates the elongation and sets g.t from the end frame.
std::int32_t beammot(BeamMotion &g, const ElemEnds &n, ElementFault &fault, Trace tr) {
  g.start.n = g.end.n = 2;
  const Span<const double> u[2] = {n.u1, n.u2};
  // The positions from the start of end 1: its chord, and the ends' translations.
  double chord[3], du[3];
  for (int c = 0; c < 3; ++c) {
    chord[c] = n.x2[c] - n.x1[c];
    du[c] = n.u2[c] - n.u1[c];
  }
  const double x[2][3] = {{0, 0, 0}, {chord[0], chord[1], chord[2]}};
  for (int a = 0; a < 2; ++a) {
    double t[3];
    for (int c = 0; c < 3; ++c) {
      t[c] = u[a][3 + c];
      g.theta[3 * a + c] = t[c];
      g.start.v[a][c] = x[a][c];
      g.end.v[a][c] = x[a][c] + u[a][c];
      // dvec1 and dvec2 each hold one three-vector per end; the end-state copies are then turned
      // by that end's rotation increment.
      g.start.v[2 + a][c] = g.end.v[2 + a][c] = n.dvec1[3 * a + c];
      g.start.v[4 + a][c] = g.end.v[4 + a][c] = n.dvec2[3 * a + c];
    }
    Mat<3, 3> r;
    rotmat(r, t);
    rotvec(Span<double>(g.end.v[2 + a], 3), r);
    rotvec(Span<double>(g.end.v[4 + a], 3), r);
  }
  double len2 = 0;
  for (int c = 0; c < 3; ++c) len2 += (n.x02[c] - n.x01[c]) * (n.x02[c] - n.x01[c]);
  g.len0 = std::sqrt(len2);
  // A start length of 1e-8 or less gives fault status 1 before corot is tried.
  std::int32_t status = g.len0 > 1e-8 ? 0 : 1;
  if (status == 0) status = corot(g.c0, g.start, g.len0);
  if (status == 0) status = corot(g.c1, g.end, g.len0);
  if (status != 0) return degenerateElement(fault, n.id, status);
  // The chord's stretch over the increment from the displacements (see BeamMotion).
  const double stretch = (2 * dot3(chord, du) + dot3(du, du)) / (g.c0.len + g.c1.len);
  // The end elongation accumulates onto the start's value, together with the change in bow.
  g.c1.dl[0] = g.c0.dl[0] + stretch + (g.c1.bow - g.c0.bow);
  // g.t is block-diagonal, with the end frame's rotation in both 3-by-3 blocks.
  g.t = Mat<6, 6>{};
  for (int i = 1; i <= 3; ++i)
    for (int c = 1; c <= 3; ++c) g.t(i, c) = g.t(3 + i, 3 + c) = g.c1.r(i, c);
  if (tr.at(2)) {
    double d[12];
    for (int k = 0; k < 12; k += 3) turnBack(g.t, k < 6 ? &n.u1[k] : &n.u2[k - 6], d + k);
    printEndIncrements(n, d);
  }
  return 0;
}

// Like geofib, but a nonzero kanal takes the current positions themselves, and only the end
// increments are turned into local axes.
std::int32_t geotru(LinkFrame &g, const ElemEnds &n, std::int32_t kanal, ElementFault &fault,
                    Trace tr) {
  double p1[3], p2[3];
  for (int c = 0; c < 3; ++c) {
    p1[c] = kanal != 0 ? n.x1[c] : n.x01[c];
    p2[c] = kanal != 0 ? n.x2[c] : n.x02[c];
  }
  if (const std::int32_t status = frame(g.t, p1, p2, n); status != 0)
    return degenerateElement(fault, n.id, status);
  g.len = distance(p1, p2);
  for (int k = 0; k < 12; k += 3) {
    const double *u = k < 6 ? &n.u1[k] : &n.u2[k - 6];
    turnBack(g.t, u, g.du + k);
  }
  if (tr.at(2)) printEndIncrements(n, g.du);
  return 0;
}

std::int32_t lnkgeo(LinkFrame &g, const ElemEnds &n, ElementFault &fault, Trace tr) {
  const double p1[3] = {n.x01[0], n.x01[1], n.x01[2]};
  const double p2[3] = {n.x02[0], n.x02[1], n.x02[2]};
  std::int32_t status = 0;
  // Always uses the initial positions, and only the first three-vector of dvec2 as the reference,
  // not the sum used by frame.
  elrot(g.t, p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], n.dvec2.sub(0, 3), status);
  if (status != 0) return degenerateElement(fault, n.id, status);
  g.len = distance(p1, p2);
  for (int k = 0; k < 12; k += 3) {
    const double *u = k < 6 ? &n.u1[k] : &n.u2[k - 6];
    turnBack(g.t, u, g.du + k);
  }
  if (tr.at(2)) printEndIncrements(n, g.du);
  return 0;
}

// Builds the frame from the current or the initial positions. g.x gets mid-increment positions
// when kanal is nonzero, while d, a and b stay in global axes.
std::int32_t bmgeo(BeamFrame &g, const ElemEnds &n, std::int32_t kanal, ElementFault &fault,
                   Trace tr) {
  double p1[3], p2[3];
  for (int c = 0; c < 3; ++c) {
    p1[c] = kanal != 0 ? n.x1[c] : n.x01[c];
    p2[c] = kanal != 0 ? n.x2[c] : n.x02[c];
    g.x[c] = kanal != 0 ? p1[c] + n.u1[c] / 2 : p1[c];
    g.x[3 + c] = kanal != 0 ? p2[c] + n.u2[c] / 2 : p2[c];
  }
  if (const std::int32_t status = frame(g.t, p1, p2, n); status != 0)
    return degenerateElement(fault, n.id, status);
  g.len = distance(p1, p2);
  for (int k = 0; k < 6; ++k) {
    g.d[k] = n.u1[k];
    g.d[6 + k] = n.u2[k];
    g.a[k] = n.dvec1[k];
    g.b[k] = n.dvec2[k];
    g.h[k] = 0;
  }
  if (kanal > 0) {
    // With kanal > 0, both halves of h get a quarter of the summed end rotations. For rotations
    // (0.2, 0, 0) and (0.4, 0, 0), h is (0.15, 0, 0) twice, and rotupd turns a and b by it.
    for (int c = 0; c < 3; ++c) g.h[c] = g.h[3 + c] = 0.25 * (n.u1[3 + c] + n.u2[3 + c]);
    rotupd(Span<double>(g.a), Span<double>(g.b), Span<const double>(g.h), 2);
  }
  if (tr.at(2)) printEndIncrements(n, g.d);
  return 0;
}

// Turns triple i of v1 and v2 by the rotation whose vector is triple i of theta, for i below n. a
// and b are the series of sin θ/θ and (1 − cos θ)/θ² truncated after the θ⁴ terms, with s = θ².
void rotupd(Span<double> v1, Span<double> v2, Span<const double> theta, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int64_t o = 3 * static_cast<std::int64_t>(i);
    const double t1 = theta[o], t2 = theta[o + 1], t3 = theta[o + 2];
    const double s = t1 * t1 + t2 * t2 + t3 * t3;
    const double a = 1 - s / 6 + s * s / 120;
    const double b = 0.5 - s / 24 + s * s / 720;
    // W w = t x w; R = I + a W + b W^2.
    Mat<3, 3> w;
    w(1, 2) = -t3, w(1, 3) = t2, w(2, 1) = t3, w(2, 3) = -t1, w(3, 1) = -t2, w(3, 2) = t1;
    Mat<3, 3> r;
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q) {
        double w2 = 0;
        for (int l = 1; l <= 3; ++l) w2 += w(p, l) * w(l, q);
        r(p, q) = (p == q ? 1.0 : 0.0) + a * w(p, q) + b * w2;
      }
    for (Span<double> v : {v1, v2}) {
      // The old components are copied first, because each new one uses all three.
      const double x[3] = {v[o], v[o + 1], v[o + 2]};
      for (int p = 1; p <= 3; ++p) v[o + p - 1] = r(p, 1) * x[0] + r(p, 2) * x[1] + r(p, 3) * x[2];
    }
  }
}

// Resets a truss's end vectors from the deformed chord c and the reference a, the sum of dvec2's
// triples. It uses n = unit(a × c) and m = c × n, which is a unit vector since c and n are
// orthonormal. For a = (0, 0, 1) and c = (1, 0, 0), n = (0, 1, 0) and m = (0, 0, 1).
std::int32_t trudir(Span<double> dvec1, Span<double> dvec2, Span<const double> x1,
                    Span<const double> x2, Span<const double> u1, Span<const double> u2,
                    std::int32_t id, ElementFault &fault) {
  constexpr double kTiny = 1e-8;
  auto norm = [](const double(&v)[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  };
  auto cross = [](const double(&p)[3], const double(&q)[3], double(&r)[3]) {
    r[0] = p[1] * q[2] - p[2] * q[1];
    r[1] = p[2] * q[0] - p[0] * q[2];
    r[2] = p[0] * q[1] - p[1] * q[0];
  };
  double a[3], c[3], nv[3], mv[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = dvec2[k] + dvec2[3 + k];
    c[k] = (x2[k] + u2[k]) - (x1[k] + u1[k]);
  }
  // A degenerate truss keeps its vectors; the analysis ends with its fault.
  const double la = norm(a), lc = norm(c);
  // Faults 1, 2 and 3 mark a zero chord, a zero reference and a reference parallel to the chord,
  // each under 1e-8.
  if (lc <= kTiny) return degenerateElement(fault, id, 1);
  if (la <= kTiny) return degenerateElement(fault, id, 2);
  for (int k = 0; k < 3; ++k) {
    a[k] /= la;
    c[k] /= lc;
  }
  cross(a, c, nv);
  const double ln = norm(nv);
  if (ln <= kTiny) return degenerateElement(fault, id, 3);
  for (double &v : nv) v /= ln;
  cross(c, nv, mv);
  for (int k = 0; k < 3; ++k) {
    dvec1[k] = dvec1[3 + k] = nv[k];
    dvec2[k] = dvec2[3 + k] = mv[k];
  }
  return 0;
}

// Fills t block-diagonally, with columns a × b, a and b, in that order, in both 3-by-3 blocks.
void rotaxes(Mat<6, 6> &t, Span<const double> a, Span<const double> b) {
  const double x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  t = Mat<6, 6>{};
  for (int o = 0; o <= 3; o += 3)
    for (int c = 1; c <= 3; ++c) {
      t(o + c, o + 1) = x[c - 1];
      t(o + c, o + 2) = a[c - 1];
      t(o + c, o + 3) = b[c - 1];
    }
}

} // namespace tamos
