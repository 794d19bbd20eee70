// Cell kernels of the fibre beams against closed forms: the cell Jacobian and strain-displacement
// matrix of a straight beam against the beam formulas, exactness for rigid motions of a distorted
// element, shear factors, warping terms, the displacement gradient and the initial-stress terms,
// and the trial state of a cell point.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "beammodel.hpp"
#include "dense.hpp"
#include "element/element.hpp"
#include "fibremodel.hpp"
#include "material/material.hpp"

namespace tamos {
namespace {

using test::LoopScope;
using test::straightFrame;

constexpr double kLen = 2.0, kB = 0.3, kH = 0.5;

struct Cell {
  Mat<3, 3> jinv, d1, d2;
  double det = 0;
  std::int32_t status = 0;
  Mat<3, 12> b;
};

// Jacobian and B0 of the cell point (y, z) of the frame g.
Cell cellAt(const BeamFrame &g, double bw, double bh, double y, double z) {
  Cell c;
  celjac(c.jinv, c.det, c.d1, c.d2, Span<const double>(g.x), bw, bh, y, z, Span<const double>(g.a),
         Span<const double>(g.b), c.status);
  double sa[18] = {}, sb[18] = {};
  skewm(Span<const double>(g.a), Span<const double>(g.b), Span<double>(sa), Span<double>(sb), 2);
  if (c.status == 0) b0fib(c.b, c.d1, c.d2, Span<const double>(sa), Span<const double>(sb));
  return c;
}

TEST(FibreKernels, StraightBeamCellStrainsAreTheBeamFormulas) {
  // exx = u' + z theta_y' - y theta_z', gxy = v' - z theta_x' - mean theta_z, gxz = w' +
  // y theta_x' + mean theta_y: the closed form bmatst with the solid torsion terms wy = -z,
  // wz = y.
  const BeamFrame g = straightFrame(kLen);
  for (auto [y, z] : {std::pair{0.0, 0.0}, {0.1, -0.2}, {-0.15, 0.25}, {0.07, 0.0}}) {
    const Cell c = cellAt(g, kB, kH, y, z);
    ASSERT_EQ(c.status, 0);
    EXPECT_NEAR(c.det, kLen * kB * kH / 8, 1e-15);
    Mat<3, 12> ref;
    bmatst(kLen, 0.0, y, z, -z, y, ref);
    for (int s = 1; s <= 3; ++s)
      for (int j = 1; j <= 12; ++j) EXPECT_NEAR(c.b(s, j), ref(s, j), 1e-14) << s << "," << j;
    // Hand values of a few terms: theta-z of end 1 in exx, theta-x of end 2 in gxz.
    EXPECT_NEAR(c.b(1, 6), y / kLen, 1e-15);
    EXPECT_NEAR(c.b(3, 10), y / kLen, 1e-15);
    EXPECT_NEAR(c.b(2, 12), -0.5, 1e-15);
  }
}

// Cross product and a random distorted element: ends apart along about x, orientation vectors
// neither unit nor orthogonal and different at the two ends.
std::array<double, 3> crossp(const double *a, const double *b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

BeamFrame distorted(std::mt19937 &gen) {
  std::uniform_real_distribution<double> u(-0.15, 0.15);
  BeamFrame g = straightFrame(kLen);
  for (double &v : g.x) v += u(gen);
  for (double &v : g.a) v += u(gen);
  for (double &v : g.b) v += u(gen);
  return g;
}

TEST(FibreKernels, RigidMotionOfADistortedElementGivesNoStrain) {
  // u_a = t + r x X_a, theta_a = r interpolates to u = t + r x x everywhere: no strain, and the
  // displacement gradient is the skew matrix of r, d u_i / d x_j = (r x e_j)_i.
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    BeamFrame g = distorted(gen);
    const double t[3] = {u(gen), u(gen), u(gen)}, r[3] = {u(gen), u(gen), u(gen)};
    for (int a = 0; a < 2; ++a) {
      const std::array<double, 3> rx = crossp(r, &g.x[3 * a]);
      for (int i = 0; i < 3; ++i) {
        g.d[6 * a + i] = t[i] + rx[static_cast<size_t>(i)];
        g.d[6 * a + 3 + i] = r[i];
      }
    }
    const double y = 0.4 * kB * u(gen), z = 0.4 * kH * u(gen);
    const Cell c = cellAt(g, kB, kH, y, z);
    ASSERT_EQ(c.status, 0);
    for (int s = 1; s <= 3; ++s) {
      double e = 0;
      for (int j = 1; j <= 12; ++j) e += c.b(s, j) * g.d[j - 1];
      EXPECT_NEAR(e, 0.0, 1e-13) << trial << " row " << s;
    }
    double sa[18] = {}, sb[18] = {};
    skewm(Span<const double>(g.a), Span<const double>(g.b), Span<double>(sa), Span<double>(sb), 2);
    Mat<9, 12> gm;
    gmatbm(gm, c.d1, c.d2, Span<const double>(sa), Span<const double>(sb), Trace{});
    for (int j = 1; j <= 3; ++j) {
      const double ej[3] = {j == 1 ? 1.0 : 0.0, j == 2 ? 1.0 : 0.0, j == 3 ? 1.0 : 0.0};
      const std::array<double, 3> rej = crossp(r, ej);
      for (int i = 1; i <= 3; ++i) {
        double v = 0;
        for (int q = 1; q <= 12; ++q) v += gm(3 * (j - 1) + i, q) * g.d[q - 1];
        EXPECT_NEAR(v, rej[static_cast<size_t>(i - 1)], 1e-13) << trial << " " << i << j;
      }
    }
  }
}

TEST(FibreKernels, JacobianGradientsAreThoseOfTheMapping) {
  // The gradient sets against central differences of the natural coordinates of the mapping
  // x(xi, eta, zeta), inverted numerically: grad N_1 = -grad xi / 2, grad(N_1 y) = -y grad xi / 2
  // + (b/4) grad eta, grad(N_1 z) = -z grad xi / 2 + (h/4) grad zeta.
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 10; ++trial) {
    const BeamFrame g = distorted(gen);
    const double y = 0.3 * kB * u(gen), z = 0.3 * kH * u(gen);
    const Cell c = cellAt(g, kB, kH, y, z);
    ASSERT_EQ(c.status, 0);
    auto map = [&](double xi, double eta, double zeta, int i) {
      const double n[2] = {(1 - xi) / 2, (1 + xi) / 2};
      double v = 0;
      for (int a = 0; a < 2; ++a)
        v += n[a] *
             (g.x[3 * a + i] + kB / 2 * eta * g.a[3 * a + i] + kH / 2 * zeta * g.b[3 * a + i]);
      return v;
    };
    // J(m, i) = d x_i / d xi_m at (0, 2y/b, 2z/h) by central differences, then its inverse.
    const double p0[3] = {0.0, 2 * y / kB, 2 * z / kH}, dh = 1e-5;
    test::Dense jm(3, 3);
    for (int m = 0; m < 3; ++m)
      for (int i = 0; i < 3; ++i) {
        double pp[3] = {p0[0], p0[1], p0[2]}, pm[3] = {p0[0], p0[1], p0[2]};
        pp[m] += dh, pm[m] -= dh;
        jm(m + 1, i + 1) = (map(pp[0], pp[1], pp[2], i) - map(pm[0], pm[1], pm[2], i)) / (2 * dh);
      }
    // grad xi_m (component i) = (J^-1)(i, m) by cofactors.
    const double det = jm(1, 1) * (jm(2, 2) * jm(3, 3) - jm(2, 3) * jm(3, 2)) -
                       jm(1, 2) * (jm(2, 1) * jm(3, 3) - jm(2, 3) * jm(3, 1)) +
                       jm(1, 3) * (jm(2, 1) * jm(3, 2) - jm(2, 2) * jm(3, 1));
    EXPECT_NEAR(c.det, det, 1e-9);
    auto inv = [&](int i, int m) {
      const int r1 = m % 3 + 1, r2 = (m + 1) % 3 + 1, c1 = i % 3 + 1, c2 = (i + 1) % 3 + 1;
      return (jm(r1, c1) * jm(r2, c2) - jm(r1, c2) * jm(r2, c1)) / det;
    };
    for (int i = 1; i <= 3; ++i) {
      const double gxi = inv(i, 1), geta = inv(i, 2), gzeta = inv(i, 3);
      EXPECT_NEAR(c.d1(i, 1), -gxi / 2, 1e-8);
      EXPECT_NEAR(c.d2(i, 1), gxi / 2, 1e-8);
      EXPECT_NEAR(c.d1(i, 2), -y * gxi / 2 + kB / 4 * geta, 1e-8);
      EXPECT_NEAR(c.d2(i, 3), z * gxi / 2 + kH / 4 * gzeta, 1e-8);
    }
  }
}

TEST(FibreKernels, FailedJacobianWritesItsMessageAndMinusFiveOnly) {
  LoopScope scope;
  const BeamFrame g = straightFrame(kLen);
  Cell c;
  c.jinv(1, 1) = c.d1(2, 2) = c.d2(3, 3) = 7.0;
  c.status = -10; // an earlier code of the element survives a sound cell
  celjac(c.jinv, c.det, c.d1, c.d2, Span<const double>(g.x), kB, kH, 0, 0, Span<const double>(g.a),
         Span<const double>(g.b), c.status);
  EXPECT_EQ(c.status, -10);
  EXPECT_EQ(scope.text(), "");
  // det = L b h / 8 = 1e-8.
  celjac(c.jinv, c.det, c.d1, c.d2, Span<const double>(g.x), 1e-7, 0.4, 0, 0,
         Span<const double>(g.a), Span<const double>(g.b), c.status);
  EXPECT_EQ(c.status, -5);
  EXPECT_NEAR(c.det, 1e-8, 1e-22);
  EXPECT_EQ(scope.text().rfind("  **determinant is too small to calculate the reverse **det=", 0),
            0u)
      << scope.text();
  // Inverse and gradients are left as they were.
  EXPECT_DOUBLE_EQ(c.jinv(1, 1), 2 / kLen);
  EXPECT_DOUBLE_EQ(c.d1(2, 2), 0.5);
  EXPECT_DOUBLE_EQ(c.d2(3, 3), 0.5);
}

TEST(FibreKernels, ShearFactorsScaleTheirTermsOnly) {
  // Every term 1, then the factors 4, 9, 16: square roots 2, 3, 4.
  for (std::int32_t n : {2, 3}) {
    std::vector<double> b(static_cast<size_t>(18 * n), 1.0);
    shrfac(Span<double>(b), 4.0, 9.0, 16.0, n);
    for (std::int32_t k = 0; k < n; ++k)
      for (int c = 1; c <= 6; ++c)
        for (int s = 1; s <= 3; ++s) {
          double want = 1.0;
          if (s == 2 && (c == 2 || c == 6)) want = 2.0;
          if (s == 3 && (c == 3 || c == 5)) want = 3.0;
          if (c == 4 && s >= 2) want = 4.0;
          EXPECT_EQ(b[static_cast<size_t>(18 * k + 3 * (c - 1) + s - 1)], want) << s << "," << c;
        }
  }
}

TEST(FibreKernels, CrossProductsAndSkewMatrices) {
  const double a[6] = {1, 2, 3, -0.5, 0.25, 4}, b[6] = {0, -1, 2, 3, 1, -2};
  double c[6];
  crossv(Span<double>(c), 2, Span<const double>(a), Span<const double>(b));
  const double want[6] = {7, -2, -1, -4.5, 11, -1.25};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(c[k], want[k]);
  // S(a) w = w x a; the diagonal terms stay as given.
  double sa[18], sb[18];
  for (int k = 0; k < 18; ++k) sa[k] = sb[k] = 9.0;
  skewm(Span<const double>(a), Span<const double>(b), Span<double>(sa), Span<double>(sb), 2);
  const double w[3] = {0.3, -1.1, 0.7};
  for (int k = 0; k < 2; ++k) {
    for (const auto &[s, v] : {std::pair{sa, a}, std::pair{sb, b}}) {
      const std::array<double, 3> wx = crossp(w, v + 3 * k);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[9 * k + 4 * i], 9.0);
        double r = 0;
        for (int q = 0; q < 3; ++q)
          if (q != i) r += s[9 * k + i + 3 * q] * w[q];
        EXPECT_NEAR(r, wx[static_cast<size_t>(i)], 1e-15);
      }
    }
  }
}

TEST(FibreKernels, WarpingTermsOfAStraightCell) {
  // gxy += wy (theta_x2 - theta_x1)/L and gxz += wz (theta_x2 - theta_x1)/L; nothing else.
  const BeamFrame g = straightFrame(kLen);
  Cell c = cellAt(g, kB, kH, 0.1, -0.05);
  Mat<3, 12> before = c.b;
  double v3[6];
  crossv(Span<double>(v3), 2, Span<const double>(g.a), Span<const double>(g.b));
  const double wy = 0.7, wz = -0.3;
  fibwarp(c.b, c.jinv, kB, kH, wy, wz, Span<const double>(g.x), Span<const double>(v3), 2);
  before(2, 4) -= wy / kLen, before(2, 10) += wy / kLen;
  before(3, 4) -= wz / kLen, before(3, 10) += wz / kLen;
  for (int s = 1; s <= 3; ++s)
    for (int j = 1; j <= 12; ++j) EXPECT_NEAR(c.b(s, j), before(s, j), 1e-15) << s << "," << j;
}

TEST(FibreKernels, InitialStressTermsAreGTransposedSG) {
  // Against the product w G^T S G with S the 9 x 9 block matrix [[sxx, txy, txz], [txy, 0, 0],
  // [txz, 0, 0]] (times the 3 x 3 identity), on the node blocks on and above the diagonal.
  std::mt19937 gen(3);
  const BeamFrame g = distorted(gen);
  const Cell c = cellAt(g, kB, kH, 0.05, 0.1);
  double sa[18] = {}, sb[18] = {};
  skewm(Span<const double>(g.a), Span<const double>(g.b), Span<double>(sa), Span<double>(sb), 2);
  Mat<9, 12> gm;
  gmatbm(gm, c.d1, c.d2, Span<const double>(sa), Span<const double>(sb), Trace{});
  const double sig[3] = {3.0, -1.5, 0.8}, w = 0.7;
  Mat<12, 12> ks;
  geostf(Span<double>(ks.v), Span<const double>(gm.v), Span<const double>(sig), w, 2);
  test::Dense gd(9, 12), s(9, 9);
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 12; ++j) gd(i, j) = gm(i, j);
  for (int i = 1; i <= 3; ++i) {
    s(i, i) = sig[0];
    s(i, 3 + i) = s(3 + i, i) = sig[1];
    s(i, 6 + i) = s(6 + i, i) = sig[2];
  }
  const test::Dense ref = test::transpose(gd) * s * gd;
  for (int p = 1; p <= 12; ++p)
    for (int q = 1; q <= 12; ++q) {
      const bool upperBlock = (p - 1) / 6 <= (q - 1) / 6;
      EXPECT_NEAR(ks(p, q), upperBlock ? w * ref(p, q) : 0.0, 1e-12) << p << "," << q;
    }
}

TEST(FibreKernels, RotationTermsOfTheInitialStressComeFromTauXzAlone) {
  // Straight cell at (y, z): d_k(1,2) = s y 2/L, d_k(1,3) = s z 2/L (s = -1/2, +1/2); a = e_y,
  // b = e_z: (2,2) += -w s z (2/L) txz, (2,3) += w s y txz / L, nothing else.
  const BeamFrame g = straightFrame(kLen);
  const double y = 0.1, z = -0.2, w = 1.5;
  const Cell c = cellAt(g, kB, kH, y, z);
  Mat<12, 12> ks;
  const double noTxz[3] = {5.0, 3.0, 0.0};
  ksrot(ks, c.d1, c.d2, Span<const double>(noTxz), Span<const double>(g.a), Span<const double>(g.b),
        w);
  for (double v : ks.v) EXPECT_EQ(v, 0.0);
  const double sig[3] = {5.0, 3.0, 2.0};
  ksrot(ks, c.d1, c.d2, Span<const double>(sig), Span<const double>(g.a), Span<const double>(g.b),
        w);
  Mat<12, 12> want;
  for (int k = 0; k < 2; ++k) {
    const double s = k == 0 ? -0.5 : 0.5;
    want(6 * k + 5, 6 * k + 5) = -w * s * z * 2 / kLen * sig[2];
    want(6 * k + 5, 6 * k + 6) = w * s * y * sig[2] / kLen;
  }
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j) EXPECT_NEAR(ks(i, j), want(i, j), 1e-15) << i << "," << j;
}

TEST(FibreKernels, StraightBeamMatricesOfTheClosedForms) {
  // bmatst and b7lin at xi = 0.5 (N1 = 1/4, N2 = 3/4), L = 4, fibre (y, z) = (2, 3), torsion
  // terms (5, 7): every written term by hand; the others keep their value.
  Mat<3, 12> b;
  for (double &v : b.v) v = 99.0;
  bmatst(4.0, 0.5, 2.0, 3.0, 5.0, 7.0, b);
  const double rows[3][12] = {{-0.25, 99, 99, 99, -0.75, 0.5, 0.25, 99, 99, 99, 0.75, -0.5},
                              {99, -0.25, 99, -1.25, 99, -0.25, 99, 0.25, 99, 1.25, 99, -0.75},
                              {99, 99, -0.25, -1.75, 0.25, 99, 99, 99, 0.25, 1.75, 0.75, 99}};
  for (int s = 1; s <= 3; ++s)
    for (int j = 1; j <= 12; ++j) EXPECT_EQ(b(s, j), rows[s - 1][j - 1]) << s << "," << j;

  Mat<7, 12> b7;
  for (double &v : b7.v) v = 99.0;
  b7lin(b7, 4.0, 0.5, 2.0, 3.0);
  const double rows7[7][12] = {{-0.25, 99, 99, 99, -0.75, 0.5, 0.25, 99, 99, 99, 0.75, -0.5},
                               {99, -0.25, 99, 0.75, 99, 99, 99, 0.25, 99, -0.75, 99, 99},
                               {99, 99, -0.25, -0.5, 99, 99, 99, 99, 0.25, 0.5, 99, 99},
                               {99, 99, 99, 99, 99, -0.25, 99, 99, 99, 99, 99, -0.75},
                               {99, 99, 99, 0.25, 99, 99, 99, 99, 99, 0.75, 99, 99},
                               {99, 99, 99, 99, 0.25, 99, 99, 99, 99, 99, 0.75, 99},
                               {99, 99, 99, -0.25, 99, 99, 99, 99, 99, -0.75, 99, 99}};
  for (int s = 1; s <= 7; ++s)
    for (int j = 1; j <= 12; ++j) EXPECT_EQ(b7(s, j), rows7[s - 1][j - 1]) << s << "," << j;
}

TEST(FibreKernels, CellForceOfAStraightBeam) {
  // f += A L B^T sig at mid-length with the shear terms scaled: a fibre at (y, z) = (0.5, -1)
  // with sig = (10, 4, 2), A = 3, L = 2, factors ky = 4 (x2), kz = 1, kt = 9 (x3).
  double f[12];
  for (double &v : f) v = 1.0;
  const double sig[3] = {10, 4, 2};
  celfor0(Span<double>(f), 0.5, -1.0, 3.0, 1.0, 0.5, 2.0, 4.0, 1.0, 9.0, Span<const double>(sig));
  // A L = 6. exx terms: u -/+ 1/2, theta-y -/+ z/L = +/-0.5, theta-z +/- y/L = +/-0.25.
  // gxy (x2 on v and theta-z, x3 on theta-x): v -/+ 1/2, theta-x -/+ wy/L, theta-z -1/2 both.
  // gxz (x3 on theta-x): w -/+ 1/2, theta-x -/+ wz/L, theta-y +1/2 both.
  const double want[12] = {1 + 6 * 10 * -0.5,
                           1 + 6 * 4 * -1.0,
                           1 + 6 * 2 * -0.5,
                           1 + 6 * (4 * 3 * -0.5 + 2 * 3 * -0.25),
                           1 + 6 * (10 * 0.5 + 2 * 0.5),
                           1 + 6 * (10 * 0.25 + 4 * 2 * -0.5),
                           1 + 6 * 10 * 0.5,
                           1 + 6 * 4 * 1.0,
                           1 + 6 * 2 * 0.5,
                           1 + 6 * (4 * 3 * 0.5 + 2 * 3 * 0.25),
                           1 + 6 * (10 * -0.5 + 2 * 0.5),
                           1 + 6 * (10 * -0.25 + 4 * 2 * -0.5)};
  for (int j = 0; j < 12; ++j) EXPECT_NEAR(f[j], want[j], 1e-12) << j + 1;
}

TEST(FibreKernels, TrialStateOfACellPoint) {
  const double sigOld[3] = {10, 2, -3}, epsOld[3] = {1e-4, 0, 0}, histOld[4] = {1, 2, 3, 4};
  const double deps[3] = {1e-3, 2e-3, -1e-3};
  // The committed state of the law component c (0-based) with state code `code`.
  auto committed = [&](int c, std::int32_t code, const double(&hist)[4]) {
    MatState m;
    m.sig = sigOld[c];
    m.eps = epsOld[c];
    m.code = code;
    for (int k = 0; k < 4; ++k) m.hist[k] = hist[k];
    return m;
  };
  // Linear material: all three elastic, the history cleared, state 0.
  {
    std::vector<double> row(23, 0.0);
    row[0] = 1000, row[1] = 400;
    double sig[3];
    std::int32_t ierr = 0;
    const MatState t =
        celstr(Span<double>(sig), Span<const double>(sigOld), committed(0, 3, histOld),
               Span<const double>(deps), Span<const double>(row), -1, ierr);
    EXPECT_DOUBLE_EQ(sig[0], 11.0);
    EXPECT_DOUBLE_EQ(sig[1], 2.8);
    EXPECT_DOUBLE_EQ(sig[2], -3.4);
    EXPECT_EQ(t.code, 0);
    for (double h : t.hist) EXPECT_EQ(h, 0.0);
    EXPECT_EQ(ierr, 0);
  }
  // Type 10: normal and first shear stress elastic, the second through the table law, whose
  // state and history the point carries.
  {
    std::vector<double> row(23, 0.0);
    row[0] = 1000, row[1] = 400;
    row[9] = 0.001, row[10] = 0.4, row[11] = 0.002, row[12] = 0.5, row[13] = 0.01, row[14] = 0.6;
    double sig[3];
    std::int32_t ierr = 0;
    const MatState old = committed(2, 0, histOld);
    const MatState want = shrtab(Span<const double>(row), old, deps[2]);
    const MatState t = celstr(Span<double>(sig), Span<const double>(sigOld), old,
                              Span<const double>(deps), Span<const double>(row), 10, ierr);
    EXPECT_DOUBLE_EQ(sig[0], 11.0);
    EXPECT_DOUBLE_EQ(sig[1], 2.8);
    EXPECT_EQ(sig[2], want.sig);
    EXPECT_NE(want.sig, sigOld[2]);
    EXPECT_EQ(t.code, want.code);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.hist[k], want.hist[k]);
  }
  // A type without a uniaxial law (15 serves shear only): the normal stress, state and history
  // stay the committed ones, the shears are elastic.
  {
    std::vector<double> row(23, 0.0);
    row[0] = 1000, row[1] = 400;
    double sig[3];
    std::int32_t ierr = 0;
    const MatState t =
        celstr(Span<double>(sig), Span<const double>(sigOld), committed(0, 3, histOld),
               Span<const double>(deps), Span<const double>(row), 15, ierr);
    EXPECT_EQ(sig[0], 10.0);
    EXPECT_DOUBLE_EQ(sig[1], 2.8);
    EXPECT_EQ(t.code, 3);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.hist[k], histOld[k]);
  }
  // The trilinear law's -9 passes through.
  {
    LoopScope scope;
    std::vector<double> row(23, 0.0);
    row[0] = 1000, row[1] = 400;
    row[9] = 0.01, row[10] = 10, row[11] = 0.02, row[12] = 10.01, row[13] = 0.03, row[14] = 10.02;
    const double yielded[3] = {10, 0, 0}, back[3] = {-0.05, 0, 0}, zero[4] = {};
    double sig[3];
    std::int32_t ierr = 0;
    MatState old = committed(0, 1, zero);
    old.sig = yielded[0];
    const MatState t = celstr(Span<double>(sig), Span<const double>(yielded), old,
                              Span<const double>(back), Span<const double>(row), 0, ierr);
    EXPECT_EQ(ierr, -9);
    EXPECT_EQ(t.code, 0);
    EXPECT_NE(scope.text().find(" ** fatal error incremental stress"), std::string::npos);
  }
}

} // namespace
} // namespace tamos
