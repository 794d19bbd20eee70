// General elastic beam: section rigidities, tangent stiffness and end forces of the beam under
// small displacements, which the large displacements take in the beam's co-rotational frame.
//
// The beam works with six section strains measured over the whole chord at its middle: with
// r = (P2 - P1)/2 and the increments (u1, theta1, u2, theta2) in global components,
//   B0 du = 0.5 ((u2 - u1) + r x (theta1 + theta2), theta2 - theta1),
// and the section strains are R^T (B0 du) / (L/2) on each group of three (axial, shear y, shear z,
// twist, bending about y, bending about z). A small rigid-body motion gives B0 du = 0.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

void dmatbm(Mat<6, 6> &d, double e, double g, Span<const double> w) {
  using W = PropReal;
  const double a = w(W::Area);
  d = Mat<6, 6>{};
  d(1, 1) = e * a;
  d(2, 2) = g * a * w(W::ShearY);
  d(3, 3) = g * a * w(W::ShearZ);
  d(4, 4) = g * w(W::Torsion);
  d(5, 5) = e * w(W::InertiaY);
  d(6, 6) = e * w(W::InertiaZ);
  d(1, 5) = d(5, 1) = e * w(W::FirstMomentY);
  d(1, 6) = d(6, 1) = -e * w(W::FirstMomentZ);
  d(5, 6) = d(6, 5) = -e * w(W::InertiaYZ);
}

void skew3(Mat<3, 3> &s, Span<const double> v) {
  s(2, 1) = v[2];
  s(3, 1) = -v[1];
  s(1, 2) = -v[2];
  s(3, 2) = v[0];
  s(1, 3) = v[1];
  s(2, 3) = -v[0];
}

namespace {

// The parts both routines share: half the chord length, r x and B0.
struct Chord {
  double alp = 0; // L/2 from the positions as given
  Mat<3, 3> sr;   // skew of r
  Mat<6, 12> b0;
};

Chord chord(Span<const double> x) {
  Chord c;
  double r[3];
  double d2 = 0;
  for (int k = 0; k < 3; ++k) {
    const double dx = x[3 + k] - x[k];
    d2 += dx * dx;
    r[k] = dx / 2;
  }
  c.alp = std::sqrt(d2) / 2;
  skew3(c.sr, Span<const double>(r));
  for (int i = 1; i <= 3; ++i) {
    c.b0(i, i) = -0.5;
    c.b0(i, 6 + i) = 0.5;
    c.b0(3 + i, 3 + i) = -0.5;
    c.b0(3 + i, 9 + i) = 0.5;
    for (int j = 1; j <= 3; ++j) {
      c.b0(i, 3 + j) = 0.5 * c.sr(i, j);
      c.b0(i, 9 + j) = 0.5 * c.sr(i, j);
    }
  }
  return c;
}

// s := T^T (B0 du) / alp + strain: the total section strains.
void sectionStrains(double (&s)[6], const Chord &c, Span<const double> du,
                    Span<const double> strain, const Mat<6, 6> &t) {
  double e[6];
  for (int i = 1; i <= 6; ++i) {
    double v = 0;
    for (int j = 1; j <= 12; ++j) v += c.b0(i, j) * du[j - 1];
    e[i - 1] = v;
  }
  for (int i = 1; i <= 6; ++i) {
    double v = 0;
    for (int l = 1; l <= 6; ++l) v += t(l, i) * e[l - 1];
    s[i - 1] = v / c.alp + strain[i - 1];
  }
}

// v := T D s: the section forces in global components.
void globalForces(double (&v)[6], const Mat<6, 6> &d, const double (&s)[6], const Mat<6, 6> &t) {
  double w[6];
  for (int i = 1; i <= 6; ++i) {
    double x = 0;
    for (int l = 1; l <= 6; ++l) x += d(i, l) * s[l - 1];
    w[i - 1] = x;
  }
  for (int i = 1; i <= 6; ++i) {
    double x = 0;
    for (int l = 1; l <= 6; ++l) x += t(i, l) * w[l - 1];
    v[i - 1] = x;
  }
}

template <int R, int C> void printRows(const Mat<R, C> &m) {
  for (int i = 1; i <= R; ++i) {
    double row[C];
    for (int j = 1; j <= C; ++j) row[j - 1] = m(i, j);
    lput(listing(), Span<const double>(row));
  }
}

} // namespace

void propstf(Mat<12, 12> &k, double e, double g, Span<const double> w, Span<const double> x,
             const Mat<6, 6> &t, std::int32_t id, Trace tr) {
  const Chord c = chord(x);
  Mat<6, 6> d;
  dmatbm(d, e, g, w);

  // M = T D T^T, then K = (4/L) B0^T M B0 = (2/alp) B0^T M B0.
  Mat<6, 6> td, mm;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double v = 0;
      for (int l = 1; l <= 6; ++l) v += t(i, l) * d(l, j);
      td(i, j) = v;
    }
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double v = 0;
      for (int l = 1; l <= 6; ++l) v += td(i, l) * t(j, l);
      mm(i, j) = v;
    }
  // With the 3 x 3 blocks X = M(1:3, 1:3), Y = M(1:3, 4:6), Z = M(4:6, 4:6) and the column
  // blocks of B0, u1: 0.5 (-I, 0), theta1: 0.5 (Sr, -I), u2: 0.5 (I, 0), theta2: 0.5 (Sr, I):
  //   K(u1, u1) = K(u2, u2) = -K(u1, u2) = c X,
  //   K(u2, theta1) = -K(u1, theta1) = c (X Sr - Y), K(u2, theta2) = -K(u1, theta2) = c (X Sr + Y),
  //   K(theta_s, theta_t) = c (Sr^T X Sr + t Sr^T Y + s Y^T Sr + s t Z), s, t = -1 (theta1), +1,
  // with c = (2/alp)/4.
  const double cf = 0.5 / c.alp;
  Mat<3, 3> xs, sxs, sy;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double v = 0;
      for (int l = 1; l <= 3; ++l) v += mm(i, l) * c.sr(l, j);
      xs(i, j) = v;
    }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double v = 0, w = 0;
      for (int l = 1; l <= 3; ++l) {
        v += c.sr(l, i) * xs(l, j);
        w += c.sr(l, i) * mm(l, 3 + j);
      }
      sxs(i, j) = v;
      sy(i, j) = w;
    }
  const int u[2] = {0, 6}, th[2] = {3, 9};
  const double sign[2] = {-1.0, 1.0};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const double x = cf * mm(i, j);
      for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
          k(u[a] + i, u[b] + j) = sign[a] * sign[b] * x;
          // Rows of u, columns of theta, and the mirrored terms.
          const double ut = sign[a] * cf * (xs(i, j) + sign[b] * mm(i, 3 + j));
          k(u[a] + i, th[b] + j) = ut;
          k(th[b] + j, u[a] + i) = ut;
          k(th[a] + i, th[b] + j) = cf * (sxs(i, j) + sign[b] * sy(i, j) + sign[a] * sy(j, i) +
                                          sign[a] * sign[b] * mm(3 + i, 3 + j));
        }
      }
    }

  if (tr.at(3)) {
    lput(listing(), " ** local element stiffness (K0)**");
    lput(listing(), " ** elid=", id);
    printRows(k);
  }
}

void propfor(Span<double> f, Span<double> s, double e, double g, Span<const double> w,
             Span<const double> du, Span<const double> x, Span<const double> strain,
             const Mat<6, 6> &t, Trace tr) {
  const Chord c = chord(x);
  Mat<6, 6> d;
  dmatbm(d, e, g, w);
  double st[6], v[6];
  sectionStrains(st, c, du, strain, t);
  globalForces(v, d, st, t);
  // g = 2 B0^T v = (-n, n x r - m, n, n x r + m), then f = T^T g.
  double gg[12];
  for (int j = 1; j <= 12; ++j) {
    double y = 0;
    for (int l = 1; l <= 6; ++l) y += c.b0(l, j) * v[l - 1];
    gg[j - 1] = 2 * y;
  }
  for (int blk = 0; blk < 12; blk += 6)
    for (int i = 1; i <= 6; ++i) {
      double y = 0;
      for (int l = 1; l <= 6; ++l) y += t(l, i) * gg[blk + l - 1];
      f[blk + i - 1] = y;
    }
  for (int i = 0; i < 6; ++i) s[i] = st[i];

  if (tr.at(3)) {
    lput(listing(), "  ***D matrix ***");
    printRows(d);
    lput(listing(), "** local ddisp **");
    lput(listing(), du.sub(0, 12));
    lput(listing(), " ** B0 matrix *** ", " alp=", c.alp);
    printRows(c.b0);
    lput(listing(), " Tm-matrix");
    Mat<3, 3> r;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) r(i, j) = t(i, j);
    printRows(r);
  }
  if (tr.at(2)) {
    lput(listing(), " ** strain(1-6) **");
    lput(listing(), Span<const double>(st));
  }
}

} // namespace tamos
