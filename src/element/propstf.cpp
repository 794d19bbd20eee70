// General elastic beam: section rigidities, tangent stiffness and end forces.
//
// The beam works with six section strains measured over the whole chord at its middle: with
// r = (P2 - P1)/2 and the increments (u1, theta1, u2, theta2) in global components,
//   B0 du = 0.5 ((u2 - u1) + r x (theta1 + theta2), theta2 - theta1),
// and the section strains are R^T (B0 du) / (L/2) on each group of three (axial, shear y, shear z,
// twist, bending about y, bending about z). A rigid-body motion gives B0 du = 0.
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

// The parts both routines share: the positions, half the chord length, r x and B0.
struct Chord {
  double alp = 0; // L/2 from the positions as given
  Mat<3, 3> sr;   // skew of r
  Mat<6, 12> b0;
};

Chord chord(Span<const double> du, Span<const double> x, std::int32_t kanal) {
  Chord c;
  double r[3];
  double d2 = 0;
  for (int k = 0; k < 3; ++k) {
    const double dx = x[3 + k] - x[k];
    d2 += dx * dx;
    // From the first pass of a nonlinear analysis on, the ends move by half their increment on
    // top of the positions given.
    const double p1 = kanal >= 1 ? x[k] + du[k] / 2 : x[k];
    const double p2 = kanal >= 1 ? x[3 + k] + du[6 + k] / 2 : x[3 + k];
    r[k] = (p2 - p1) / 2;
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

void propstf(Mat<12, 12> &k, Mat<12, 12> &ks, double e, double g, Span<const double> w,
             Span<const double> du, Span<const double> x, Span<const double> strain,
             const Mat<6, 6> &t, std::int32_t kanal, std::int32_t id, Trace tr) {
  const Chord c = chord(du, x, kanal);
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

  if (kanal >= 2) {
    // The section forces n, m of the committed section strains, in global components on the
    // frame of the pass.
    double s[6], v[6];
    for (int q = 0; q < 6; ++q) s[q] = strain[q];
    globalForces(v, d, s, t);
    Mat<3, 3> sn, sm, pm;
    skew3(sn, Span<const double>(v, 3));
    skew3(sm, Span<const double>(v + 3, 3));
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double x2 = 0;
        for (int l = 1; l <= 3; ++l) x2 += c.sr(i, l) * sn(l, j);
        pm(i, j) = x2;
      }
    // The initial-stress matrix is the symmetric part of the derivative of the end forces
    //   g = (-n, n x r - m, n, n x r + m)
    // at fixed section strains. Two things move: the moment arm r = (P2 - P1)/2 with the
    // translations, dr = (du2 - du1)/2, and the frame that carries n and m, which turns by
    // a quarter of the sum of the end rotations, dphi = (dtheta1 + dtheta2)/4, so that
    // dn = dphi x n and dm = dphi x m. The derivative is
    //   rows of u1, u2:         -dn, +dn                 = +Sn dphi, -Sn dphi
    //   rows of theta1, theta2: dn x r + n x dr -/+ dm   = (Pm +/- Sm) dphi + Sn dr
    // (Sv w = v x w, Pm = Sr Sn), and its symmetric part
    //   (theta_k, u1) = -3/8 Sn, (theta_k, u2) = +3/8 Sn, and the transposed blocks;
    //   (theta_k, theta_l) = (A + A^T)/2 with A = (Pm + Sm)/4 in the rows of theta1 and
    //   (Pm - Sm)/4 in the rows of theta2, the same in both column groups;
    //   translation-translation blocks 0.
    // What the derivative holds beyond this goes with the strain increment of the load increment
    // (the increment's strain turning with the frame, the change of L/2, the moment arm inside
    // B0 du): not symmetric, and its symmetric part couples the stiff axial direction with the
    // soft bending ones through an indefinite block, so it is left out.
    // The forces are those of the committed strains (the state at the start of the increment),
    // not those of the trial strains of the pass: in mid-iteration the trial strains carry the
    // transient forces of a predictor that turns the elements (a rigid turn by theta lengthens
    // the chord measure by about theta^2 / 2, which E A turns into a large axial force), and
    // the geometric terms of those forces make the matrix indefinite where the committed
    // state's do not.
    for (int th = 3; th <= 9; th += 6)
      for (int u = 0; u <= 6; u += 6) {
        const double sign = u == 0 ? -0.375 : 0.375;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) {
            ks(th + i, u + j) = sign * sn(i, j);
            ks(u + j, th + i) = sign * sn(i, j);
          }
      }
    auto a = [&](int bi, int i, int j) {
      return bi == 1 ? (pm(i, j) + sm(i, j)) / 4 : (pm(i, j) - sm(i, j)) / 4;
    };
    for (int bi = 1; bi <= 2; ++bi)
      for (int bj = 1; bj <= 2; ++bj)
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j)
            ks(6 * bi - 3 + i, 6 * bj - 3 + j) += (a(bi, i, j) + a(bj, j, i)) / 2;
  }

  if (tr.at(3)) {
    lput(listing(), " ** local element stiffness (K0)**");
    lput(listing(), " ** elid=", id);
    printRows(k);
    if (kanal >= 2) {
      lput(listing(), " ** local initial stress matrix(ks) **");
      printRows(ks);
    }
  }
  for (int i = 0; i < 144; ++i) k.v[i] += ks.v[i];
}

void propfor(Span<double> f, Span<double> s, double e, double g, Span<const double> w,
             Span<const double> du, Span<const double> x, Span<const double> strain,
             const Mat<6, 6> &t, std::int32_t kanal, Trace tr) {
  const Chord c = chord(du, x, kanal);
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
