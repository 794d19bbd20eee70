// The three-node fibre beam: its axes and directors on straight and curved members, the cell
// Jacobian and its limit, the cell operators against rigid-body and bending fields, the element
// matrix against central differences of the element forces, the commit rule and the error words
// of its stiffness and force routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "beammodel.hpp"
#include "element/element.hpp"
#include "fibremodel.hpp"
#include "support/tangentcheck.hpp"

namespace tamos {
namespace {

using test::BeamModel;
using test::FibreModel;
using test::LoopScope;
using test::rectangle;
using test::SectionKit;

constexpr double kE = 2.0e5, kG = 8.0e4;

// Elasto-plastic steel: the trilinear law (type 0) with the yield stress sy at sy / E and the
// two further stresses raised by 0.1 % each, as the material reader leaves them.
constexpr double kSy = 250.0;
std::int32_t steel(FibreModel &f) {
  return f.material(0, kE, kG,
                    {{10, kSy / kE},
                     {11, kSy},
                     {12, 0.1},
                     {13, 1.001 * kSy},
                     {14, 0.2},
                     {15, 1.001 * 1.001 * kSy}});
}

using V3 = std::array<double, 3>;

V3 cross(const V3 &a, const V3 &b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3 &a, const V3 &b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A rotation of space: 0.7 rad about the unit axis (1, 2, 2) / 3.
V3 turn(const V3 &p) {
  const V3 k{1.0 / 3, 2.0 / 3, 2.0 / 3};
  const double c = std::cos(0.7), s = std::sin(0.7);
  const V3 kxp = cross(k, p);
  const double kp = dot(k, p);
  V3 r;
  for (int i = 0; i < 3; ++i) r[i] = p[i] * c + kxp[i] * s + k[i] * kp * (1 - c);
  return r;
}

// Three nodes in the order end 1, end 2, middle: an arc of chord 2 along x and rise d along z
// (the middle node at (1, 0, d)), turned by `turn` and moved by (3, -1, 2).
std::array<double, 9> arcNodes(double d, bool turned) {
  const V3 p[3] = {{0, 0, 0}, {2, 0, 0}, {1, 0, d}};
  std::array<double, 9> x{};
  for (int a = 0; a < 3; ++a) {
    const V3 q = turned ? turn(p[a]) : p[a];
    for (int i = 0; i < 3; ++i) x[3 * a + i] = q[i] + (turned ? (i == 0 ? 3 : i == 1 ? -1 : 2) : 0);
  }
  return x;
}

// The directors of one beam on the nodes x with the property vector v (through qbdir).
void directors(const std::array<double, 9> &x, const V3 &v, double (&a)[9], double (&b)[9]) {
  const std::int32_t lpro[2] = {1, 0}, lnod[3] = {1, 2, 3}, id[1] = {901};
  double d1[9], d2[9];
  ElementFault fault;
  ASSERT_EQ(qbdir(Span<double>(d1), Span<double>(d2), Span<const double>(x.data(), 9),
                  Span<const double>(v.data(), 3), Span<const std::int32_t>(lpro),
                  Span<const std::int32_t>(lnod), 1, Span<const std::int32_t>(id), fault),
            0);
  ASSERT_FALSE(fault.any());
  for (int k = 0; k < 9; ++k) {
    a[k] = d1[k];
    b[k] = d2[k];
  }
}

void expectVec(const double *got, const V3 &want, double tol, const std::string &what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " component " << i;
}

// ---- axes and directors

TEST(QbeamAxes, StraightMemberHasOneFrameAtEveryNode) {
  // Nodes along (1, 2, 2) / 3 with the middle node at mid-length, vector (0, 0, 1): e1 the axis,
  // e2 = unit(v x e1), e3 = e1 x e2 at xi = -1, 0, +1 and in the directors of all three nodes.
  const V3 e1{1.0 / 3, 2.0 / 3, 2.0 / 3}, v{0, 0, 1};
  const V3 vx = cross(v, e1);
  const double lv = std::sqrt(dot(vx, vx));
  const V3 e2{vx[0] / lv, vx[1] / lv, vx[2] / lv}, e3 = cross(e1, e2);
  std::array<double, 9> x{};
  for (int i = 0; i < 3; ++i) {
    x[3 + i] = 6 * e1[i];
    x[6 + i] = 3 * e1[i];
  }
  for (double xi : {-1.0, 0.0, 1.0, 0.3}) {
    Mat<3, 3> r;
    ASSERT_EQ(qbaxes(r, Span<const double>(v.data(), 3), Span<const double>(x.data(), 9), xi), 0);
    for (int c = 1; c <= 3; ++c) {
      const V3 &want = c == 1 ? e1 : c == 2 ? e2 : e3;
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(r(i, c), want[i - 1], 1e-15) << xi << " " << c;
    }
  }
  LoopScope scope;
  double a[9], b[9];
  directors(x, v, a, b);
  for (int n = 0; n < 3; ++n) {
    expectVec(a + 3 * n, e2, 1e-15, "dvecq1");
    expectVec(b + 3 * n, e3, 1e-15, "dvecq2");
  }
  EXPECT_EQ(scope.text(), " ** directive vector **\n"); // the heading once, no values
}

TEST(QbeamAxes, CurvedMemberTurnsItsEndDirectorsWithTheTangent) {
  // The arc through (0, 0, 0), (2, 0, 0) with its middle node at (1, 0, d): the parabola
  // z = d (1 - (x - 1)^2) has the slopes +2d and -2d at the ends and 0 in the middle. With v =
  // (0, 0, 1) the middle frame is (x, y, z); the ends keep y and tilt e3 with their tangent:
  // e3 = (-2d, 0, 1) / s at end 1 and (2d, 0, 1) / s at end 2, s = sqrt(1 + 4 d^2).
  const double d = 0.4, s = std::sqrt(1 + 4 * d * d);
  const std::array<double, 9> x = arcNodes(d, false);
  const V3 v{0, 0, 1};
  Mat<3, 3> r;
  ASSERT_EQ(qbaxes(r, Span<const double>(v.data(), 3), Span<const double>(x.data(), 9), -1.0), 0);
  EXPECT_NEAR(r(1, 1), 1 / s, 1e-15);
  EXPECT_NEAR(r(3, 1), 2 * d / s, 1e-15);
  LoopScope scope;
  double a[9], b[9];
  directors(x, v, a, b);
  const V3 y{0, 1, 0};
  for (int n = 0; n < 3; ++n) expectVec(a + 3 * n, y, 1e-15, "dvecq1");
  expectVec(b, {-2 * d / s, 0, 1 / s}, 1e-15, "dvecq2 end 1");
  expectVec(b + 3, {2 * d / s, 0, 1 / s}, 1e-15, "dvecq2 end 2");
  expectVec(b + 6, {0, 0, 1}, 1e-15, "dvecq2 middle");

  // Turned and moved in space, the directors turn with the member.
  const std::array<double, 9> xt = arcNodes(d, true);
  double at[9], bt[9];
  directors(xt, turn(v), at, bt);
  for (int n = 0; n < 3; ++n) {
    expectVec(at + 3 * n, turn({a[3 * n], a[3 * n + 1], a[3 * n + 2]}), 1e-14, "turned dvecq1");
    expectVec(bt + 3 * n, turn({b[3 * n], b[3 * n + 1], b[3 * n + 2]}), 1e-14, "turned dvecq2");
  }
}

TEST(QbeamAxes, DegenerateAxesAreReportedAsDegenerateElements) {
  struct Case {
    const char *what;
    std::array<double, 9> x;
    V3 v;
    std::int32_t status;
    const char *cause;
  };
  const Case cases[] = {
      {"coincident nodes", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 1}, 1, "zero length"},
      {"zero vector", {0, 0, 0, 2, 0, 0, 1, 0, 0}, {0, 0, 0}, 2, "zero orientation vector"},
      {"vector along the axis",
       {0, 0, 0, 2, 0, 0, 1, 0, 0},
       {-3, 0, 0},
       3,
       "orientation vector along the element"},
  };
  for (const Case &c : cases) {
    Mat<3, 3> r;
    EXPECT_EQ(qbaxes(r, Span<const double>(c.v.data(), 3), Span<const double>(c.x.data(), 9), 0.0),
              c.status)
        << c.what;
    LoopScope scope;
    const std::int32_t lpro[2] = {1, 0}, lnod[3] = {1, 2, 3}, id[1] = {901};
    double d1[9] = {}, d2[9] = {};
    ElementFault fault;
    EXPECT_EQ(qbdir(Span<double>(d1), Span<double>(d2), Span<const double>(c.x.data(), 9),
                    Span<const double>(c.v.data(), 3), Span<const std::int32_t>(lpro),
                    Span<const std::int32_t>(lnod), 1, Span<const std::int32_t>(id), fault),
              c.status)
        << c.what;
    EXPECT_EQ(fault.code(), code(TermCode::degenerateElement)) << c.what;
    EXPECT_NE(scope.text().find(std::string("element id=     901: ") + c.cause), std::string::npos)
        << scope.text();
  }
}

TEST(QbeamAxes, NodeFramesOfTheStoredForces) {
  // On the arc of rise d the force (0, 0, 1) at end 1 is, in that node's frame (e1 = (1, 0, 2d)
  // / s, e2 = y, e3 = (-2d, 0, 1) / s), (2d, 0, 1) / s; moments turn the same way.
  const double d = 0.4, s = std::sqrt(1 + 4 * d * d);
  const std::array<double, 9> x = arcNodes(d, false);
  LoopScope scope;
  double a[9], b[9];
  directors(x, {0, 0, 1}, a, b);
  double f[18] = {}, row[18] = {};
  f[2] = 1.0;  // end 1 force z
  f[10] = 1.0; // end 2 moment y
  f[15] = 1.0; // middle moment x
  ASSERT_EQ(qbfloc(Span<double>(row), Span<const double>(f), Span<const double>(x.data(), 9),
                   Span<const double>(b)),
            0);
  const double want[18] = {2 * d / s, 0, 1 / s, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
  for (int k = 0; k < 18; ++k) EXPECT_NEAR(row[k], want[k], 1e-15) << k;
}

// ---- cell Jacobian and operators

TEST(QbeamJacobian, DeterminantOfOneTenMillionthCounts) {
  // Straight beam of length 2 along x, b = 2: at xi = 0 the rows of J are (1, 0, 0), (0, 1, 0)
  // and (0, 0, h/2), det = h/2 exactly. 1e-7 counts one error with the message and forms
  // nothing; just above it the inverse and gradients are formed and the word stays.
  const double x[9] = {0, 0, 0, 2, 0, 0, 1, 0, 0};
  const double v1[9] = {0, 1, 0, 0, 1, 0, 0, 1, 0}, v2[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  struct Case {
    double half;
    std::int32_t after;
  };
  for (const Case c : {Case{1e-7, 4}, Case{1.0000001e-7, 3}, Case{-1.0, 4}}) {
    LoopScope scope;
    double n[3];
    Mat<3, 9> s, gx;
    shpqb(n, s, 0.0, 0.3, -0.5);
    Mat<3, 3> jinv;
    jinv(1, 1) = 42.0;
    double det = 0;
    std::int32_t ierr = 3;
    qbjacob(jinv, det, gx, 3, s, Span<const double>(x), 2.0, 2 * c.half, Span<const double>(v1),
            Span<const double>(v2), ierr);
    EXPECT_EQ(det, c.half);
    EXPECT_EQ(ierr, c.after) << c.half;
    if (c.after == 4) {
      EXPECT_EQ(jinv(1, 1), 42.0);
      EXPECT_NE(scope.text().find("error*determinant is too small to calculate the reverse*  det="),
                std::string::npos)
          << scope.text();
    } else {
      EXPECT_EQ(jinv(3, 3), 1 / c.half);
      EXPECT_EQ(scope.text(), "");
    }
  }
}

// A cell point of a curved, turned beam: its section terms, gradients, B and G.
struct CellPoint {
  QbeamNodes q;
  QbStation st;
  Mat<3, 9> s, gx;
  Mat<3, 3> jinv;
  double det = 0;
  Mat<3, 18> b;
  Mat<9, 18> g;
  double bw = 0.3, bh = 0.5, deta = 0.4, dzeta = -0.7, xi = 0.5773502691896;

  explicit CellPoint(double rise = 0.4) {
    const std::array<double, 9> x = arcNodes(rise, true);
    for (int k = 0; k < 9; ++k) q.x[k] = x[static_cast<size_t>(k)];
    directors(x, turn({0.2, 0.1, 1}), q.a, q.b);
    EXPECT_EQ(qbstation(st, q, xi, bh), 0);
    double n[3];
    shpqb(n, s, xi, deta, dzeta);
    std::int32_t ierr = 0;
    qbjacob(jinv, det, gx, 3, s, Span<const double>(st.x), bw, bh, Span<const double>(st.a),
            Span<const double>(st.b), ierr);
    EXPECT_EQ(ierr, 0);
    b0qb(b, bw, bh, gx, Span<const double>(st.sa), Span<const double>(st.sb));
    gmatqb(g, bw, bh, gx, Span<const double>(st.sa), Span<const double>(st.sb), Trace{});
  }
  // The point's position in the station frame.
  V3 position() const {
    double n[3], dn[3];
    shpq3(n, dn, xi);
    V3 p{};
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i)
        p[i] += n[a] * (st.x[3 * a + i] + bw / 2 * deta * st.a[3 * a + i] +
                        bh / 2 * dzeta * st.b[3 * a + i]);
    return p;
  }
};

TEST(QbeamOperators, GradientsOfTheSectionTermsInvertTheMapping) {
  // x = sum_a [N_a X_a + (b/2) N_a deta V1_a + (h/2) N_a dzeta V2_a], so the gradients of the
  // three section terms of every node, weighted by X, V1 and V2, sum to the identity, and those
  // of N_a alone sum to zero.
  LoopScope scope;
  const CellPoint c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0, sn = 0;
      for (int a = 0; a < 3; ++a) {
        sum += c.gx(i, 3 * a + 1) * c.st.x[3 * a + j] +
               c.bw / 2 * c.gx(i, 3 * a + 2) * c.st.a[3 * a + j] +
               c.bh / 2 * c.gx(i, 3 * a + 3) * c.st.b[3 * a + j];
        sn += c.gx(i, 3 * a + 1);
      }
      EXPECT_NEAR(sum, i == j + 1 ? 1.0 : 0.0, 1e-13) << i << " " << j;
      EXPECT_NEAR(sn, 0.0, 1e-13) << i;
    }
}

TEST(QbeamOperators, RigidMotionStrainsNothingAndGradientIsItsRotation) {
  // The increments of a small rigid motion: u_a = t + theta x X_a, theta_a = theta. The
  // interpolated field is then t + theta x x everywhere, so B gives zero strains and G the
  // gradient d u_i / d x_j = (theta x e_j)_i.
  LoopScope scope;
  const CellPoint c;
  const V3 t{0.3, -0.2, 0.5}, th{0.01, -0.02, 0.015};
  double d[18];
  for (int a = 0; a < 3; ++a) {
    const V3 u = cross(th, {c.st.x[3 * a], c.st.x[3 * a + 1], c.st.x[3 * a + 2]});
    for (int i = 0; i < 3; ++i) {
      d[6 * a + i] = t[i] + u[i];
      d[6 * a + 3 + i] = th[i];
    }
  }
  for (int r = 1; r <= 3; ++r) {
    double e = 0;
    for (int j = 1; j <= 18; ++j) e += c.b(r, j) * d[j - 1];
    EXPECT_NEAR(e, 0.0, 1e-15) << r;
  }
  for (int j = 1; j <= 3; ++j) {
    V3 ej{};
    ej[j - 1] = 1.0;
    const V3 w = cross(th, ej);
    for (int i = 1; i <= 3; ++i) {
      double gij = 0;
      for (int k = 1; k <= 18; ++k) gij += c.g(3 * (j - 1) + i, k) * d[k - 1];
      EXPECT_NEAR(gij, w[i - 1], 1e-15) << i << " " << j;
    }
  }
}

TEST(QbeamOperators, StrainsAreTheSymmetricPartsOfTheGradient) {
  // exx = du1/dx, gxy = du1/dy + du2/dx, gxz = du1/dz + du3/dx, column by column, with and
  // without the warping terms of a thin-walled cell added to both.
  LoopScope scope;
  CellPoint c;
  for (bool warped : {false, true}) {
    if (warped) {
      Mat<3, 3> wg;
      double dxidx = 0;
      qbwarp(c.b, wg, Span<const double>(c.st.v3), dxidx, c.jinv, c.xi, c.bw, c.bh, 0.7, -0.3, 0.2,
             Span<const double>(c.st.x));
      qbwarpg(c.g, wg, Span<const double>(c.st.v3), dxidx);
    }
    for (int k = 1; k <= 18; ++k) {
      EXPECT_NEAR(c.b(1, k), c.g(1, k), 1e-13) << warped << " " << k;
      EXPECT_NEAR(c.b(2, k), c.g(4, k) + c.g(2, k), 1e-13) << warped << " " << k;
      EXPECT_NEAR(c.b(3, k), c.g(7, k) + c.g(3, k), 1e-13) << warped << " " << k;
    }
  }
}

// A straight beam of length 2 along x (middle node at x = 1) with the directors y and z.
QbeamNodes straightBeam() {
  QbeamNodes q;
  const double xs[3] = {0, 2, 1};
  for (int a = 0; a < 3; ++a) {
    q.x[3 * a] = xs[a];
    q.a[3 * a + 1] = 1.0;
    q.b[3 * a + 2] = 1.0;
  }
  return q;
}

TEST(QbeamOperators, UniformBendingOfAStraightBeam) {
  // Straight beam of length 2 along x with directors y and z, a cell at (y, z): the nodal
  // rotations theta_y = k x and deflections w = -k x^2 / 2 are a uniform curvature k about y,
  // which the quadratic field holds exactly: exx = k z, no shear.
  LoopScope scope;
  const QbeamNodes q = straightBeam();
  const double k = 0.003, bw = 0.4, bh = 0.6, y = 0.05, z = -0.2;
  double d[18] = {};
  for (int a = 0; a < 3; ++a) {
    const double x = q.x[3 * a];
    d[6 * a + 2] = -k * x * x / 2;
    d[6 * a + 4] = k * x;
  }
  for (double xi : {-0.5773502691896, 0.5773502691896}) {
    QbStation st;
    ASSERT_EQ(qbstation(st, q, xi, bh), 0);
    QbCell pt;
    std::int32_t ierr = 0;
    ASSERT_TRUE(qbcell(pt, st, xi, y, z, bw, bh, ierr));
    EXPECT_NEAR(pt.det, 1.0 * bw / 2 * bh / 2, 1e-15);
    double e[3] = {};
    for (int r = 1; r <= 3; ++r)
      for (int j = 1; j <= 18; ++j) e[r - 1] += pt.bm(r, j) * d[j - 1];
    EXPECT_NEAR(e[0], k * z, 1e-16) << xi;
    EXPECT_NEAR(e[1], 0.0, 1e-16) << xi;
    EXPECT_NEAR(e[2], 0.0, 1e-16) << xi;
  }
}

TEST(QbeamOperators, WarpingTermsOfAStraightBeam) {
  // Length 2 along x, b = h = 2, at xi = 0: J = I, dxi/dx = 1, V3 = V1 x V2 = x. The natural
  // gradients (wn N_a'', wy N_a', wz N_a') go into the theta-x columns only: node 1 (N' =
  // -1/2, N'' = 1) and node 3 (N' = 0, N'' = -2).
  const QbeamNodes q = straightBeam();
  QbStation st;
  ASSERT_EQ(qbstation(st, q, 0.0, 2.0), 0);
  Mat<3, 3> jinv, g;
  for (int i = 1; i <= 3; ++i) jinv(i, i) = 1.0;
  Mat<3, 18> b;
  double dxidx = 0;
  const double wn = 0.7, wy = -0.3, wz = 0.2;
  qbwarp(b, g, Span<const double>(st.v3), dxidx, jinv, 0.0, 2.0, 2.0, wn, wy, wz,
         Span<const double>(st.x));
  EXPECT_EQ(dxidx, 1.0);
  Mat<3, 18> want;
  want(1, 4) = wn, want(2, 4) = -wy / 2, want(3, 4) = -wz / 2;  // node 1 theta-x
  want(1, 10) = wn, want(2, 10) = wy / 2, want(3, 10) = wz / 2; // node 2 theta-x
  want(1, 16) = -2 * wn;                                        // node 3 theta-x
  for (int r = 1; r <= 3; ++r)
    for (int j = 1; j <= 18; ++j) EXPECT_NEAR(b(r, j), want(r, j), 1e-16) << r << " " << j;
}

// ---- element matrix and forces

// One three-node beam of property `prop` over its two state rows per cell, on the nodes x with
// directors a, b; the stiffness and the forces of the nodal increments d at the positions x (+
// the translations of d when kanal is not 0). Under kanal 1 and 2 the beam follows large
// displacements: its initial configuration is that of build(), and a commit moves its positions
// and turns its directors.
struct OneQbeam {
  FibreModel f;
  std::int32_t prop = 0;
  std::array<double, 9> x0{};
  double a[9] = {}, b[9] = {};
  double xi[9] = {}, ai[9] = {}, bi[9] = {}; // the initial configuration
  Gauss3Rules g3;

  void build(const SectionKit &kit, const std::array<double, 9> &x, const V3 &v, double ky = 1,
             double kz = 1, double kt = 1) {
    prop = f.section(kit, v, ky, kz, kt);
    f.numcel = 2 * kit.ncell;
    f.finish();
    x0 = x;
    directors(x, v, a, b);
    for (int k = 0; k < 9; ++k) {
      xi[k] = x[static_cast<size_t>(k)];
      ai[k] = a[k];
      bi[k] = b[k];
    }
    gauss3(g3);
    listing().clearCaptured(); // the heading of qbdir
  }
  QbeamNodes nodes(const std::array<double, 18> &d, std::int32_t kanal) const {
    QbeamNodes q;
    for (int n = 0; n < 3; ++n)
      for (int i = 0; i < 3; ++i) {
        q.xs[3 * n + i] = x0[static_cast<size_t>(3 * n + i)];
        q.x[3 * n + i] = x0[static_cast<size_t>(3 * n + i)] +
                         (kanal != 0 ? d[static_cast<size_t>(6 * n + i)] : 0.0);
      }
    for (int k = 0; k < 18; ++k) q.d[k] = d[static_cast<size_t>(k)];
    for (int k = 0; k < 9; ++k) {
      q.a[k] = a[k];
      q.b[k] = b[k];
      q.x0[k] = xi[k];
      q.a0[k] = ai[k];
      q.b0[k] = bi[k];
    }
    q.large = kanal != 0;
    return q;
  }
  // The derivative of the end forces (kanal 2, trial stresses, nothing left out).
  Mat<18, 18> derivative(const std::array<double, 18> &d) const {
    Mat<18, 18> k;
    ElementFault fault;
    std::int32_t ierr = 0;
    EXPECT_EQ(qbnlstf(k, 0, nodes(d, 2), qbRule(g3), f.tables(prop), FibreCellsIn(f.cells()), 2, 2,
                      901, ierr, fault, Trace{}, true),
              0);
    EXPECT_EQ(ierr, 0);
    return k;
  }
  Mat<18, 18> stiffness(const std::array<double, 18> &d, std::int32_t iter, std::int32_t kanal,
                        std::int32_t &ierr) const {
    Mat<18, 18> k;
    ElementFault fault;
    EXPECT_EQ(sfibqmat(k, 0, nodes(d, kanal), qbRule(g3), f.tables(prop), FibreCellsIn(f.cells()),
                       iter, kanal, 901, ierr, fault, Trace{}),
              0);
    EXPECT_FALSE(fault.any());
    return k;
  }
  std::array<double, 18> forces(const std::array<double, 18> &d, std::int32_t pass,
                                std::int32_t commit, std::int32_t kanal, std::int32_t &ierr) {
    std::array<double, 18> out{};
    ElementFault fault;
    const QbeamNodes q = nodes(d, kanal);
    EXPECT_EQ(sfibqfor(Span<double>(out.data(), 18), 0, q, qbRule(g3), f.tables(prop), f.cells(),
                       CellRun{.laws = pass, .commit = commit > 0, .id = 901}, ierr, fault),
              0);
    EXPECT_FALSE(fault.any());
    if (commit > 0 && q.large) {
      for (int k = 0; k < 9; ++k) x0[static_cast<size_t>(k)] = q.x[k];
      qbturn(a, b, q);
    }
    return out;
  }
  // Central differences of the forces (pass 1, no commit) about d, step h on every increment.
  Mat<18, 18> differences(const std::array<double, 18> &d, std::int32_t kanal, double h) {
    Mat<18, 18> k;
    for (int j = 0; j < 18; ++j) {
      std::array<double, 18> dp = d, dm = d;
      dp[static_cast<size_t>(j)] += h;
      dm[static_cast<size_t>(j)] -= h;
      std::int32_t ierr = 0;
      const std::array<double, 18> fp = forces(dp, 1, 0, kanal, ierr);
      const std::array<double, 18> fm = forces(dm, 1, 0, kanal, ierr);
      EXPECT_EQ(ierr, 0);
      for (int i = 0; i < 18; ++i)
        k(i + 1, j + 1) = (fp[static_cast<size_t>(i)] - fm[static_cast<size_t>(i)]) / (2 * h);
    }
    return k;
  }
};

double largest(const Mat<18, 18> &k) {
  double m = 0;
  for (double v : k.v) m = std::max(m, std::abs(v));
  return m;
}

// The largest difference between two matrices over the largest term of the first; infinite
// when a term is not finite.
double relDiff(const Mat<18, 18> &k, const Mat<18, 18> &r) {
  double m = 0;
  for (int i = 0; i < 18 * 18; ++i) {
    const double d = std::abs(k.v[i] - r.v[i]);
    if (!std::isfinite(d) || !std::isfinite(k.v[i])) return INFINITY;
    m = std::max(m, d);
  }
  return m / largest(k);
}

// The increments of a stressed, deformed state: stretching, bending both ways and twisting.
std::array<double, 18> someIncrements(double s) {
  std::array<double, 18> d{};
  const double v[18] = {0.1,   -0.2, 0.3,  0.02, -0.01, 0.03,  0.5,  0.2,   -0.4,
                        -0.03, 0.02, 0.01, 0.25, 0.1,   -0.15, 0.01, -0.02, 0.02};
  for (int k = 0; k < 18; ++k) d[static_cast<size_t>(k)] = s * v[k];
  return d;
}

TEST(QbeamElement, TangentIsTheDerivativeOfTheForcesOnATurnedCurvedMember) {
  // A 3 x 2 cell rectangle on the turned arc of rise 0.4, shear factors 0.8, 0.7, 0.9. The
  // cells first commit the stresses of one increment; about a second increment the stiffness
  // of pass 2 is compared with central differences of the force routine. Without a geometry
  // flag the forces are linear in an elastic increment and follow the trial states of the
  // laws in a plastic one, whose tangents the stiffness takes: both agree to the differences'
  // rounding.
  struct Case {
    const char *what;
    bool plastic;
    double scale, tol;
  };
  for (const Case c : {Case{"elastic", false, 1e-3, 1e-7}, Case{"plastic", true, 1e-2, 1e-6}}) {
    LoopScope scope;
    OneQbeam q;
    const std::int32_t mat = c.plastic ? steel(q.f) : q.f.material(-1, kE, kG);
    q.build(rectangle(0.3, 0.5, 3, 2, mat), arcNodes(0.4, true), turn({0.2, 0.1, 1}), 0.8, 0.7,
            0.9);
    std::int32_t ierr = 0;
    q.forces(someIncrements(c.scale), 1, 1, 0, ierr);
    ASSERT_EQ(ierr, 0);
    if (c.plastic) {
      // Most cells have yielded: the stress of many stands at the yield stress.
      int yielded = 0;
      for (size_t r = 0; r < q.f.stcel.size(); ++r) yielded += q.f.stcel[r] != 0;
      EXPECT_GT(yielded, 4);
    }
    const std::array<double, 18> d = someIncrements(0.5 * c.scale);
    const Mat<18, 18> k = q.stiffness(d, 2, 0, ierr);
    const Mat<18, 18> fd = q.differences(d, 0, 1e-7 * c.scale);
    EXPECT_LT(relDiff(k, fd), c.tol) << c.what;
    EXPECT_EQ(ierr, 0);
  }
}

TEST(QbeamElement, UnstressedTangentOfEveryGeometryFlagIsTheDerivativeAtTheStart) {
  // With no stress and no increment the positions' share of the derivative multiplies a zero
  // stress: the tangent of every geometry flag (the initial-stress terms of kanal 2 vanish with
  // the stress) is the derivative of the forces with the positions moving with the increment.
  for (std::int32_t kanal : {1, 2}) {
    LoopScope scope;
    OneQbeam q;
    q.build(rectangle(0.3, 0.5, 3, 2, q.f.material(-1, kE, kG)), arcNodes(0.4, true),
            turn({0.2, 0.1, 1}), 0.8, 0.7, 0.9);
    std::int32_t ierr = 0;
    const std::array<double, 18> zero{};
    const Mat<18, 18> k = q.stiffness(zero, 2, kanal, ierr);
    EXPECT_LT(relDiff(k, q.differences(zero, kanal, 1e-9)), 1e-7) << kanal;
  }
}

// A straight beam of length 2 along x (middle node at x = 1), section vector z.
std::array<double, 9> straight() {
  return {0, 0, 0, 2, 0, 0, 1, 0, 0};
}

// Axial increments that stretch a straight beam of length 2 by eps.
std::array<double, 18> stretch(double eps) {
  std::array<double, 18> d{};
  d[6] = 2 * eps;
  d[12] = eps;
  return d;
}

TEST(QbeamElement, CommitStoresTheTrialStatesAndOtherwiseNothingChanges) {
  // A uniform stretch eps of an elastic 2 x 2 cell rectangle: every cell point takes the strain
  // eps and the stress E eps, the end forces are -/+ E A eps with nothing at the middle node.
  const double eps = 1e-4, b = 0.2, h = 0.4;
  for (std::int32_t pass : {0, 1})
    for (std::int32_t commit : {0, 1}) {
      LoopScope scope;
      OneQbeam q;
      q.build(rectangle(b, h, 2, 2, q.f.material(-1, kE, kG)), straight(), {0, 0, 1});
      for (size_t k = 0; k < q.f.sgcel.size(); ++k) q.f.sgcel[k] = 0.5 * static_cast<double>(k);
      const FibreModel::State before = q.f.state();
      std::int32_t ierr = 0;
      const std::array<double, 18> f = q.forces(stretch(eps), pass, commit, 0, ierr);
      EXPECT_EQ(ierr, 0);
      if (commit == 0) {
        EXPECT_TRUE(q.f.state() == before) << pass;
        continue;
      }
      ASSERT_EQ(q.f.stcel.size(), 8u);
      for (size_t r = 0; r < 8; ++r) {
        EXPECT_NEAR(q.f.epcel[3 * r], eps, 1e-18) << r;
        EXPECT_NEAR(q.f.epcel[3 * r + 1], 0.0, 1e-18) << r;
        EXPECT_NEAR(q.f.sgcel[3 * r], 1.5 * static_cast<double>(r) + kE * eps, 1e-12) << r;
        EXPECT_NEAR(q.f.sgcel[3 * r + 1], 0.5 * (3 * static_cast<double>(r) + 1), 1e-12) << r;
        EXPECT_EQ(q.f.stcel[r], 0);
      }
      (void)f;
    }
  // The forces of a stretch alone.
  LoopScope scope;
  OneQbeam q;
  q.build(rectangle(b, h, 2, 2, q.f.material(-1, kE, kG)), straight(), {0, 0, 1});
  std::int32_t ierr = 0;
  const std::array<double, 18> f = q.forces(stretch(eps), 1, 0, 0, ierr);
  const double n = kE * b * h * eps;
  for (int k = 0; k < 18; ++k)
    EXPECT_NEAR(f[static_cast<size_t>(k)], k == 0 ? -n : k == 6 ? n : 0.0, 1e-12 * n) << k;
}

TEST(QbeamElement, ImposedStrainAndCellFactorShapeTheMechanicalIncrement) {
  // d eps = (B d - eicel) x eacel: an imposed strain equal to the stretch leaves no stress, the
  // factor 1/2 halves it; the stored strain takes the whole stretch either way.
  const double eps = 2e-4;
  struct Case {
    double imposed, factor, stress;
  };
  for (const Case c :
       {Case{eps, 1.0, 0.0}, Case{0.0, 0.5, kE * eps / 2}, Case{eps / 2, 2.0, kE * eps}}) {
    LoopScope scope;
    OneQbeam q;
    q.build(rectangle(0.2, 0.4, 1, 1, q.f.material(-1, kE, kG)), straight(), {0, 0, 1});
    for (size_t r = 0; r < q.f.eacel.size(); ++r) {
      q.f.eicel[3 * r] = c.imposed;
      q.f.eacel[r] = c.factor;
    }
    std::int32_t ierr = 0;
    q.forces(stretch(eps), 1, 1, 0, ierr);
    for (size_t r = 0; r < q.f.eacel.size(); ++r) {
      EXPECT_NEAR(q.f.sgcel[3 * r], c.stress, 1e-12) << c.imposed << " " << c.factor;
      EXPECT_NEAR(q.f.epcel[3 * r], eps, 1e-18);
    }
  }
}

TEST(QbeamElement, RecordOfZeroModulusIsLeftOutOfStiffnessAndForces) {
  // Two walls of one layer each, at z = +/- 0.1; the lower one of modulus 0 adds nothing, so the
  // beam is the upper wall alone: its stiffness and forces, and its cells' states only, change.
  LoopScope scope;
  OneQbeam two, one;
  const std::int32_t a = two.f.material(-1, kE, kG), off = two.f.material(-1, 0.0, kG);
  SectionKit k2;
  k2.wall(1, 2, -0.1, 0.1, 0.1, 0.1, 0.05, 0.05, a)
      .wall(1, 2, -0.1, -0.1, 0.1, -0.1, 0.05, 0.05, off);
  two.build(k2, arcNodes(0.3, true), turn({0, 0, 1}));
  const std::int32_t a1 = one.f.material(-1, kE, kG);
  one.f.material(-1, 0.0, kG);
  SectionKit k1;
  k1.wall(1, 2, -0.1, 0.1, 0.1, 0.1, 0.05, 0.05, a1);
  one.build(k1, arcNodes(0.3, true), turn({0, 0, 1}));
  // The same section extents: the natural coordinates of the upper wall's cells agree only
  // when b and h do.
  two.f.b.rptab[24 * (two.prop - 1) + 10] = one.f.b.rptab[24 * (one.prop - 1) + 10];
  two.f.b.rptab[24 * (two.prop - 1) + 11] = one.f.b.rptab[24 * (one.prop - 1) + 11];
  std::int32_t ierr = 0;
  const std::array<double, 18> d = someIncrements(1e-3);
  const Mat<18, 18> kt = two.stiffness(d, 1, 2, ierr), ko = one.stiffness(d, 1, 2, ierr);
  EXPECT_LT(relDiff(ko, kt), 1e-14);
  const std::array<double, 18> ft = two.forces(d, 1, 1, 2, ierr), fo = one.forces(d, 1, 1, 2, ierr);
  EXPECT_EQ(ierr, 0);
  for (size_t i = 0; i < 18; ++i) EXPECT_NEAR(ft[i], fo[i], 1e-14 * kE) << i;
  for (size_t r = 4; r < 8; ++r) EXPECT_EQ(two.f.sgcel[3 * r], 0.0) << "rows of the lower wall";
}

TEST(QbeamElement, FailedCellJacobiansAreCountedAndLeaveEveryLaterCellOut) {
  // A 1e-3 x 1e-3 section on a beam of length 0.02: det = (L/2)(b/2)(h/2) = 2.5e-9 for every
  // cell, so each of the 2 x 2 cells fails at both stations: the word ends at 8, the stiffness
  // and the forces stay zero, and nothing is stored.
  for (std::int32_t pass : {0, 1}) {
    LoopScope scope;
    OneQbeam q;
    q.build(rectangle(1e-3, 1e-3, 2, 2, q.f.material(-1, kE, kG)),
            {0, 0, 0, 0.02, 0, 0, 0.01, 0, 0}, {0, 0, 1});
    const FibreModel::State before = q.f.state();
    std::int32_t ierr = 0;
    const Mat<18, 18> k = q.stiffness(someIncrements(1e-5), 1, 0, ierr);
    EXPECT_EQ(ierr, 8);
    EXPECT_EQ(largest(k), 0.0);
    ierr = 0;
    const std::array<double, 18> f = q.forces(someIncrements(1e-5), pass, 1, 0, ierr);
    EXPECT_EQ(ierr, 8) << pass;
    for (double v : f) EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(q.f.state() == before);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = scope.text().find("error*determinant", at)) != std::string::npos;
         ++at)
      ++lines;
    EXPECT_EQ(lines, 16u) << "one message per failed cell and call";
  }
}

TEST(QbeamElement, UltimateStrainsOfTheConcreteLawsSetTheirCodes) {
  // The stored normal strain of every cell point, with no increment: types 1, 2, 3 compare it
  // with -(field 6) and field 7, strictly; other types never.
  struct Case {
    std::int32_t type;
    double eps;
    std::int32_t code;
  };
  const double epsu = 0.0035, epsut = 0.001;
  const Case cases[] = {{2, -epsu, 0},    {2, std::nextafter(-epsu, -1.0), -10},
                        {2, epsut, 0},    {2, std::nextafter(epsut, 1.0), -11},
                        {1, -0.004, -10}, {3, 0.002, -11},
                        {0, -0.1, 0},     {-1, 0.1, 0},
                        {5, -0.1, 0}};
  for (const Case &c : cases) {
    LoopScope scope;
    OneQbeam q;
    const std::int32_t mat = q.f.material(c.type, 3.0e4, 1.2e4, {{6, epsu}, {7, epsut}});
    q.build(rectangle(0.25, 0.5, 2, 1, mat), straight(), {0, 0, 1});
    for (size_t r = 0; r < q.f.stcel.size(); ++r) q.f.epcel[3 * r] = c.eps;
    std::int32_t ierr = 0;
    q.forces({}, 0, 0, 0, ierr);
    EXPECT_EQ(ierr, c.code) << c.type << " " << c.eps;
    const std::string text = scope.text();
    if (c.code == -10)
      EXPECT_NE(text.find(" **error * ultimate strain(compress) over ** elem=         901\n"),
                std::string::npos)
          << text;
    else if (c.code == -11)
      EXPECT_NE(text.find(" **error  ultimate strain(tension) over ** elem=         901\n"),
                std::string::npos)
          << text;
    else
      EXPECT_EQ(text, "");
  }
}

TEST(QbeamElement, MaterialErrorEndsTheForcePassAtTheCellThatFails) {
  // Every cell point holds the committed stress 100 of a steel of yield stress 250; a
  // shortening whose elastic stress step is -400 reverses past the other side's yield stress:
  // with pass 1 the law answers -9 at the first cell and the element returns at once, nothing
  // stored. The stiffness of pass 2 meets the same law, keeps its -9 and goes on.
  LoopScope scope;
  OneQbeam q;
  q.build(rectangle(0.2, 0.4, 2, 1, steel(q.f)), straight(), {0, 0, 1});
  for (size_t r = 0; r < q.f.stcel.size(); ++r) q.f.sgcel[3 * r] = 100.0;
  const FibreModel::State before = q.f.state();
  std::int32_t ierr = 0;
  q.forces(stretch(-400 / kE), 1, 1, 0, ierr);
  EXPECT_EQ(ierr, -9);
  EXPECT_TRUE(q.f.state() == before);
  ierr = 0;
  const Mat<18, 18> k = q.stiffness(stretch(-400 / kE), 2, 0, ierr);
  EXPECT_EQ(ierr, -9);
  EXPECT_GT(largest(k), 0.0);
}

TEST(QbeamElement, UltimateStrainIsNotTurnedIntoAnotherCodeByALaterFailedJacobian) {
  // A strongly curved beam (parabola of rise 0.4 on a chord of 2: radius of curvature 1.25)
  // with two walls of one layer: a concrete wall at z = +2.5 whose stored strain lies beyond
  // its ultimate compressive strain, and a wall at z = -2.5, beyond the centre of curvature,
  // where the mapping turns over (det < 0). The crushed wall's -10 stands; the failed cells are
  // left out and counted only while no other code is held.
  LoopScope scope;
  OneQbeam q;
  const std::int32_t conc = q.f.material(2, 3.0e4, 1.2e4, {{6, 0.0035}, {7, 0.001}});
  const std::int32_t lin = q.f.material(-1, 3.0e4, 1.2e4);
  SectionKit k;
  k.wall(1, 1, -0.5, 2.5, 0.5, 2.5, 0.2, 0.2, conc)
      .wall(1, 1, -0.5, -2.5, 0.5, -2.5, 0.2, 0.2, lin);
  q.build(k, arcNodes(0.4, false), {0, 0, 1});
  q.f.epcel[0] = q.f.epcel[3] = -0.004; // the concrete cell at both stations
  std::int32_t ierr = 0;
  q.forces({}, 0, 0, 0, ierr);
  EXPECT_EQ(ierr, -10);
  EXPECT_NE(scope.text().find("error*determinant"), std::string::npos);
  // Without the crushed wall the failed cells are counted: one per station.
  q.f.epcel[0] = q.f.epcel[3] = 0.0;
  ierr = 0;
  q.forces({}, 0, 0, 0, ierr);
  EXPECT_EQ(ierr, 2);
}

TEST(QbeamElement, MatrixIsExactlySymmetricInEveryPass) {
  // Without the initial-stress terms (kanal 0 and 1); those of kanal 2 turn the end moments and
  // the directors, and the loop takes the symmetric part of the matrix.
  LoopScope scope;
  OneQbeam q;
  q.build(rectangle(0.3, 0.5, 3, 2, steel(q.f)), arcNodes(0.4, true), turn({0.2, 0.1, 1}), 0.8, 0.7,
          0.9);
  std::int32_t ierr = 0;
  q.forces(someIncrements(4e-3), 1, 1, 2, ierr);
  for (std::int32_t iter : {1, 2})
    for (std::int32_t kanal : {0, 1}) {
      const Mat<18, 18> k = q.stiffness(someIncrements(2e-3), iter, kanal, ierr);
      for (int i = 1; i <= 18; ++i)
        for (int j = 1; j < i; ++j) EXPECT_EQ(k(i, j), k(j, i)) << iter << kanal << i << j;
    }
  EXPECT_EQ(ierr, 0);
}

// ---- tangent with the initial-stress terms (kanal 2)

// A committed state of one beam: the 3 x 2 cell rectangle of the tests above on an arc of rise
// `rise` (turned in space or not), stressed by one committed increment of someIncrements(load),
// elastic or of yielding steel, which a second committed increment of -unload times the first
// takes back in part; its stored directors then turned at each node by `turn` times a fixed set
// of angles (end rotations the axis did not follow), and, for a thin-walled section, warping data
// on every cell.
struct QbState {
  const char *name;
  bool plastic;
  double load, unload, rise;
  bool turned;
  double turn;
  bool warping;
};

// clang-format off
const QbState kQbStates[] = {
    {"unstressed, curved and turned", false, 0, 0, 0.4, true, 0, false},
    {"stretched and bent, straight", false, 1e-3, 0, 0, false, 0, false},
    {"stretched and bent, curved and turned", false, 1e-3, 0, 0.4, true, 0, false},
    {"bent, directors turned off the axis", false, 1e-3, 0, 0.4, true, 0.05, false},
    {"bent, thin-walled with warping", false, 1e-3, 0, 0.4, true, 0.05, true},
    {"yielded, then unloaded in part", true, 1e-2, 0.3, 0.4, true, 0.05, false},
};
// clang-format on

struct QbAtState {
  OneQbeam q;
  explicit QbAtState(const QbState &s) {
    const std::int32_t mat = s.plastic ? steel(q.f) : q.f.material(-1, kE, kG);
    // The stiffness scales the warping terms by the shear factors, the force routine does not:
    // a thin-walled section is checked with factors of 1.
    const bool w = s.warping;
    q.build(rectangle(0.3, 0.5, 3, 2, mat), arcNodes(s.rise, s.turned), turn({0.2, 0.1, 1}),
            w ? 1.0 : 0.8, w ? 1.0 : 0.7, w ? 1.0 : 0.9);
    if (s.warping) {
      q.f.b.iptab[8 * (q.prop - 1) + 5] = 1;
      const size_t cell0 = static_cast<size_t>(q.f.b.iptab[8 * (q.prop - 1) + 7]);
      for (size_t c = 0; c < 6; ++c) {
        double *cell = &q.f.celtb[6 * (cell0 + c)];
        cell[3] = 0.3 * cell[1];     // wy
        cell[4] = -0.2 * cell[0];    // wz
        cell[5] = cell[0] * cell[1]; // wn
      }
    }
    std::int32_t ierr = 0;
    q.forces(someIncrements(s.load), 1, 1, 0, ierr);
    if (s.unload != 0) q.forces(someIncrements(-s.unload * s.load), 1, 1, 0, ierr);
    EXPECT_EQ(ierr, 0);
    const double theta[9] = {0.02, -0.01, 0.03, -0.03, 0.02, 0.01, 0.01, 0.03, -0.02};
    double t[9];
    for (int k = 0; k < 9; ++k) t[k] = s.turn * theta[k];
    rotupd(Span<double>(q.a), Span<double>(q.b), Span<const double>(t), 3);
  }
  test::ForceFn force(std::int32_t kanal) {
    return [this, kanal](const test::Vec &u, test::Vec &f) {
      std::int32_t ierr = 0;
      const std::array<double, 18> out = q.forces(increments(u), 1, 0, kanal, ierr);
      EXPECT_EQ(ierr, 0);
      for (size_t k = 0; k < 18; ++k) f[k] = out[k];
    };
  }
  test::StiffnessFn stiffness(std::int32_t kanal) const {
    return [this, kanal](const test::Vec &u, test::Vec &k) {
      std::int32_t ierr = 0;
      const Mat<18, 18> m = q.stiffness(increments(u), 2, kanal, ierr);
      EXPECT_EQ(ierr, 0);
      for (size_t i = 0; i < 18 * 18; ++i) k[i] = m.v[i];
    };
  }
  // The symmetric part of the stiffness, as the loop takes it.
  test::StiffnessFn symmetric(std::int32_t kanal) const {
    return [this, kanal](const test::Vec &u, test::Vec &k) {
      stiffness(kanal)(u, k);
      for (size_t i = 0; i < 18; ++i)
        for (size_t j = 0; j < i; ++j)
          k[i + 18 * j] = k[j + 18 * i] = 0.5 * (k[i + 18 * j] + k[j + 18 * i]);
    };
  }
  static std::array<double, 18> increments(const test::Vec &u) {
    std::array<double, 18> d{};
    for (size_t k = 0; k < 18; ++k) d[k] = u[k];
    return d;
  }
};

test::Vec qbSteps(double h = 1e-8) {
  return test::nodeSteps(3, h, h);
}

// A state inside an increment: a rigid turn by the rotation vector `turn` of the committed state
// about the mean of its nodes, and on top of it someIncrements(deform) (stretching, bending both
// ways, twisting; its rotations add to the turn's).
struct QbInside {
  const char *name;
  std::array<double, 3> turn;
  double deform;
};

constexpr std::array<double, 3> kSkew = {0.2 / 0.9, -0.5 / 0.9, 0.7483314773547883 / 0.9};

// clang-format off
const QbInside kQbInside[] = {
    {"committed", {}, 0},
    {"turned 0.05 about z", {0, 0, 0.05}, 0},
    {"turned 0.3 about a skew axis", {0.3 * kSkew[0], 0.3 * kSkew[1], 0.3 * kSkew[2]}, 0},
    {"turned 0.15 about x, stretched and bent", {0.15, 0, 0}, 2e-3},
    {"turned 0.3 about a skew axis, stretched and bent",
     {0.3 * kSkew[0], 0.3 * kSkew[1], 0.3 * kSkew[2]}, 2e-3},
};
// clang-format on

test::Vec qbInside(const OneQbeam &q, const QbInside &in) {
  const double t[3] = {in.turn[0], in.turn[1], in.turn[2]};
  Mat<3, 3> r;
  rotmat(r, t);
  double c[3] = {};
  for (int n = 0; n < 3; ++n)
    for (int i = 0; i < 3; ++i) c[i] += q.x0[static_cast<size_t>(3 * n + i)] / 3;
  const std::array<double, 18> d = someIncrements(in.deform);
  test::Vec u(18, 0.0);
  for (int n = 0; n < 3; ++n) {
    double x[3];
    for (int i = 0; i < 3; ++i) x[i] = q.x0[static_cast<size_t>(3 * n + i)] - c[i];
    for (int i = 0; i < 3; ++i) {
      double rx = 0;
      for (int k = 0; k < 3; ++k) rx += r(i + 1, k + 1) * x[k];
      u[static_cast<size_t>(6 * n + i)] = rx - x[i];
      u[static_cast<size_t>(6 * n + 3 + i)] = t[i];
    }
  }
  for (size_t k = 0; k < 18; ++k) u[k] += d[k];
  return u;
}

// The co-rotational frame of the beam's end nodes at the end of the increments u (positions
// moved, directors turned exactly).
test::FrameFn qbFrame(const OneQbeam &q) {
  return [&q](const test::Vec &u, std::array<double, 9> &r) {
    NodeVecs ends;
    ends.n = 2;
    for (int a = 0; a < 2; ++a) {
      const double t[3] = {u[static_cast<size_t>(6 * a + 3)], u[static_cast<size_t>(6 * a + 4)],
                           u[static_cast<size_t>(6 * a + 5)]};
      Mat<3, 3> rot;
      rotmat(rot, t);
      for (int i = 0; i < 3; ++i) {
        ends.v[a][i] = q.x0[static_cast<size_t>(3 * a + i)] + u[static_cast<size_t>(6 * a + i)];
        ends.v[2 + a][i] = q.a[3 * a + i];
        ends.v[4 + a][i] = q.b[3 * a + i];
      }
      rotvec(Span<double>(ends.v[2 + a], 3), rot);
      rotvec(Span<double>(ends.v[4 + a], 3), rot);
    }
    CoRot c;
    EXPECT_EQ(corot(c, ends, 1.0), 0);
    for (size_t k = 0; k < 9; ++k) r[k] = c.r.v[k];
  };
}

TEST(QbeamTangent, IsTheDerivativeOfTheEndForcesInsideAnIncrement) {
  // The derivative of the end forces (trial stresses, every initial-stress term, nothing left
  // out) against central differences of the force routine under kanal 2, in full, with respect
  // to the turns: at every committed state and at rigid turns of 0.05 to 0.3 rad of it, with and
  // without stretching, bending and twisting. The yielded state is taken back into the elastic
  // range, so that the differences do not straddle the kink between loading and unloading.
  for (const QbState &s : kQbStates)
    for (const QbInside &in : kQbInside) {
      LoopScope scope;
      QbAtState at(s);
      const test::Vec u = qbInside(at.q, in);
      const test::StiffnessFn exact = [&at](const test::Vec &v, test::Vec &k) {
        const Mat<18, 18> m = at.q.derivative(QbAtState::increments(v));
        for (size_t i = 0; i < 18 * 18; ++i) k[i] = m.v[i];
      };
      test::TangentCheck c = test::checkTangent(at.force(2), exact, u, qbSteps());
      test::toTurns(c, u);
      EXPECT_LT(test::fullError(c), 1e-7) << s.name << ", " << in.name << "\n" << c.report();
    }
}

TEST(QbeamTangent, AtRigidTurnsOfCommittedStatesTheMatrixIsTheSymmetricDerivative) {
  // At a committed state, and at a rigid turn of it (whose trial stresses are the committed
  // ones), the symmetric part of the matrix of kanal 2 is that of the derivative but for the
  // turn of the end moments with the frame of the end nodes, which it leaves out. Without the
  // initial-stress terms (kanal 1) the same check fails by far on a stressed state.
  for (const QbState &s : kQbStates)
    for (const QbInside &in : kQbInside) {
      if (in.deform != 0) continue;
      LoopScope scope;
      QbAtState at(s);
      const test::Vec u = qbInside(at.q, in);
      test::TangentCheck c = test::checkTangent(at.force(2), at.symmetric(2), u, qbSteps());
      test::toTurns(c, u);
      const test::TangentCheck w = test::withFrameTurn(c, at.force(2), qbFrame(at.q), u, qbSteps());
      EXPECT_LT(w.error, 1e-7) << s.name << ", " << in.name << "\n" << w.report();
      if (s.load == 0) continue;
      test::TangentCheck k1 = test::checkTangent(at.force(2), at.symmetric(1), u, qbSteps());
      test::toTurns(k1, u);
      EXPECT_GT(test::withFrameTurn(k1, at.force(2), qbFrame(at.q), u, qbSteps()).error, 1e-4)
          << s.name;
    }
}

TEST(QbeamTangent, WithinAnIncrementTheMatrixTakesTheCommittedStresses) {
  // Inside an increment that stretches and bends the beam, the initial-stress terms of the
  // matrix take the committed stresses where the forces have the trial ones: the gap to the
  // symmetric part of the derivative (frame turn aside) halves with the deformation.
  const QbState &s = kQbStates[3];
  const QbInside full{"turned 0.3, bent", {0.3 * kSkew[0], 0.3 * kSkew[1], 0.3 * kSkew[2]}, 4e-4};
  QbInside half = full;
  half.deform /= 2;
  double gap[2] = {};
  for (int h = 0; h < 2; ++h) {
    LoopScope scope;
    QbAtState at(s);
    const test::Vec u = qbInside(at.q, h == 0 ? full : half);
    test::TangentCheck c = test::checkTangent(at.force(2), at.symmetric(2), u, qbSteps());
    test::toTurns(c, u);
    gap[h] = test::withFrameTurn(c, at.force(2), qbFrame(at.q), u, qbSteps()).error;
  }
  EXPECT_LT(gap[0], 1e-2);
  EXPECT_NEAR(gap[1] / gap[0], 0.5, 0.05);
}

TEST(RigidMotion, ThreeNodeBeamTurnedWithinOneIncrement) {
  // A beam turned rigidly within one increment by 0.5, 1.5 or 3 rad about x, y, z or a skew axis
  // (about the mean of its nodes): unstressed, it carries no end forces, to rounding (E A 3e4);
  // stressed, its end forces are the committed ones turned with it.
  struct Axis {
    const char *name;
    std::array<double, 3> n;
  };
  const Axis axes[] = {{"x", {1, 0, 0}}, {"y", {0, 1, 0}}, {"z", {0, 0, 1}}, {"skew", kSkew}};
  for (const QbState *s : {&kQbStates[0], &kQbStates[2], &kQbStates[4]})
    for (const Axis &ax : axes)
      for (const double angle : {0.5, 1.5, 3.0}) {
        LoopScope scope;
        QbAtState at(*s);
        const QbInside in{ax.name, {angle * ax.n[0], angle * ax.n[1], angle * ax.n[2]}, 0};
        test::Vec f0(18, 0.0), f(18, 0.0);
        at.force(2)(test::Vec(18, 0.0), f0);
        at.force(2)(qbInside(at.q, in), f);
        const double t[3] = {in.turn[0], in.turn[1], in.turn[2]};
        Mat<3, 3> r;
        rotmat(r, t);
        double big = 0;
        for (double v : f0) big = std::max(big, std::abs(v));
        for (size_t blk = 0; blk < 18; blk += 3)
          for (size_t i = 0; i < 3; ++i) {
            double want = 0;
            for (size_t k = 0; k < 3; ++k)
              want += r(static_cast<int>(i) + 1, static_cast<int>(k) + 1) * f0[blk + k];
            EXPECT_NEAR(f[blk + i], want, 1e-10 * big + 1e-10)
                << s->name << ", " << ax.name << " " << angle << ", dof " << blk + i + 1;
          }
      }
}

// ---- the older uncalled forms (fibqmat, fibqfor and their loops stifqb, iforqb0)

// The element matrix of pass 2 inside an increment and the forces of that increment, of the live
// routines and of their older forms, at each committed state above: without imposed strains, with
// cell factors of 1 and without a record of zero modulus the older forms are the live ones to
// the last bit. A commit stores the same cell states. (With a geometry flag the live routines
// follow large displacements, which the older forms do not.)
TEST(QbeamOlderForms, MatrixAndForcesOfTheLiveRoutinesAtStressedStates) {
  const std::int32_t kanal = 0;
  for (const QbState &s : kQbStates) {
    LoopScope scope;
    QbAtState live(s), older(s);
    const std::array<double, 18> d = someIncrements(2e-4);
    std::int32_t ierr = 0;
    ElementFault fault;
    const Mat<18, 18> k = live.q.stiffness(d, 2, kanal, ierr);
    Mat<18, 18> ko;
    EXPECT_EQ(fibqmat(ko, 0, older.q.nodes(d, kanal), qbRule(older.q.g3),
                      older.q.f.tables(older.q.prop), FibreCellsIn(older.q.f.cells()), 2, kanal,
                      901, ierr, fault, Trace{}),
              0);
    for (int i = 0; i < 18 * 18; ++i) ASSERT_EQ(ko.v[i], k.v[i]) << s.name << " " << i;
    for (std::int32_t commit : {0, 1}) {
      const std::array<double, 18> f = live.q.forces(d, 1, commit, kanal, ierr);
      std::array<double, 18> fo{};
      EXPECT_EQ(fibqfor(Span<double>(fo.data(), 18), 0, older.q.nodes(d, kanal), qbRule(older.q.g3),
                        older.q.f.tables(older.q.prop), older.q.f.cells(),
                        CellRun{.laws = 1, .commit = commit > 0, .id = 901}, ierr, fault),
                0);
      EXPECT_EQ(fo, f) << s.name;
      EXPECT_TRUE(older.q.f.state() == live.q.f.state()) << s.name;
    }
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(fault.any());
  }
}

TEST(QbeamOlderForms, ElasticPassOfTheOlderForceKeepsTheCommittedStateCodes) {
  // Material switch 0 with a commit, at a yielded state: the forces and stresses are the live
  // ones, but the older form keeps each point's committed state code where the live one stores
  // the elastic code 0.
  LoopScope scope;
  const QbState yielded{"yielded", true, 1e-2, 0, 0.4, true, 0, false};
  QbAtState live(yielded), older(yielded);
  const std::array<double, 18> d = someIncrements(2e-4);
  std::int32_t ierr = 0;
  ElementFault fault;
  const std::vector<std::int32_t> codes = older.q.f.stcel;
  const std::array<double, 18> f = live.q.forces(d, 0, 1, 0, ierr);
  std::array<double, 18> fo{};
  fibqfor(Span<double>(fo.data(), 18), 0, older.q.nodes(d, 0), qbRule(older.q.g3),
          older.q.f.tables(older.q.prop), older.q.f.cells(),
          CellRun{.laws = 0, .commit = true, .id = 901}, ierr, fault);
  EXPECT_EQ(fo, f);
  EXPECT_EQ(older.q.f.sgcel, live.q.f.sgcel);
  EXPECT_EQ(older.q.f.epcel, live.q.f.epcel);
  EXPECT_EQ(older.q.f.stcel, codes);
  int plastic = 0;
  for (size_t r = 0; r < codes.size(); ++r) {
    plastic += codes[r] != 0;
    EXPECT_EQ(live.q.f.stcel[r], 0) << r;
  }
  EXPECT_GT(plastic, 4);
}

TEST(QbeamOlderForms, InitialStressTermsAreThoseOfTheGreenStrain) {
  // The older form's kanal-2 terms: G^T S G of every cell point with its trial stress, the
  // displacement gradient taken from the translations and the turned directors. On a straight
  // beam of length L = 2 stretched to the stress s = E 1e-3 (N = s A) with no increment, they
  // are the string matrix of the quadratic shape functions, (s / (3 L)) [7 1 -8; 1 7 -8;
  // -8 -8 16] over the nodes (end 1, end 2, middle), for every translation times A, for the
  // rotation about x times Iy + Iz, about y times Iy = sum z^2 area, about z times Iz = sum
  // y^2 area; nothing couples two components. The 2 x 2 cells of the 0.2 x 0.4 rectangle sit at
  // y = +-0.05, z = +-0.1 with the area 0.02: A = 0.08, Iy = 8e-4, Iz = 2e-4. (The live routine
  // takes the derivative of its end forces, whose stress acts on the current configuration: see
  // the QbeamTangent tests.)
  LoopScope scope;
  OneQbeam q;
  q.build(rectangle(0.2, 0.4, 2, 2, q.f.material(-1, kE, kG)), straight(), {0, 0, 1});
  std::int32_t ierr = 0;
  q.forces(stretch(1e-3), 1, 1, 0, ierr);
  const std::array<double, 18> zero{};
  Mat<18, 18> k2, k1;
  ElementFault fault;
  for (std::int32_t kanal : {1, 2})
    fibqmat(kanal == 2 ? k2 : k1, 0, q.nodes(zero, kanal), qbRule(q.g3), q.f.tables(q.prop),
            FibreCellsIn(q.f.cells()), 2, kanal, 901, ierr, fault, Trace{});
  EXPECT_EQ(ierr, 0);
  const double s = kE * 1e-3, len = 2;
  const double string[3][3] = {{7, 1, -8}, {1, 7, -8}, {-8, -8, 16}};
  const double factor[6] = {0.08, 0.08, 0.08, 1e-3, 8e-4, 2e-4};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) {
          const double want = i == j ? s / (3 * len) * string[a][b] * factor[i - 1] : 0.0;
          EXPECT_NEAR(k2(6 * a + i, 6 * b + j) - k1(6 * a + i, 6 * b + j), want, 1e-9)
              << "node " << a << " dof " << i << ", node " << b << " dof " << j;
        }
}

TEST(QbeamOlderForms, ThinWalledMatrixIsTheDerivativeOfTheOlderForces) {
  // A thin-walled section with shear factors 0.8, 0.7, 0.9: the older forms add the warping
  // terms after the shear factors, both the matrix and the forces, so that inside an increment
  // the matrix of pass 2 is the derivative of the forces (elastic, no geometry flag: the forces
  // are linear in the increments). The live matrix scales the warping terms by the factors too
  // and misses by far.
  LoopScope scope;
  OneQbeam q;
  q.build(rectangle(0.3, 0.5, 3, 2, q.f.material(-1, kE, kG)), arcNodes(0.4, true),
          turn({0.2, 0.1, 1}), 0.8, 0.7, 0.9);
  q.f.b.iptab[8 * (q.prop - 1) + 5] = 1;
  const size_t cell0 = static_cast<size_t>(q.f.b.iptab[8 * (q.prop - 1) + 7]);
  for (size_t c = 0; c < 6; ++c) {
    double *cell = &q.f.celtb[6 * (cell0 + c)];
    cell[3] = 0.3 * cell[1];     // wy
    cell[4] = -0.2 * cell[0];    // wz
    cell[5] = cell[0] * cell[1]; // wn
  }
  std::int32_t ierr = 0;
  q.forces(someIncrements(1e-3), 1, 1, 0, ierr);
  const test::Vec u(18, 1e-4);
  const test::ForceFn force = [&](const test::Vec &v, test::Vec &f) {
    std::array<double, 18> out{};
    ElementFault fault;
    std::int32_t e = 0;
    fibqfor(Span<double>(out.data(), 18), 0, q.nodes(QbAtState::increments(v), 0), qbRule(q.g3),
            q.f.tables(q.prop), q.f.cells(), CellRun{.laws = 1, .id = 901}, e, fault);
    for (size_t k = 0; k < 18; ++k) f[k] = out[k];
  };
  auto stiffness = [&](bool older) -> test::StiffnessFn {
    return [&q, older](const test::Vec &v, test::Vec &k) {
      Mat<18, 18> m;
      ElementFault fault;
      std::int32_t e = 0;
      (older ? fibqmat : sfibqmat)(m, 0, q.nodes(QbAtState::increments(v), 0), qbRule(q.g3),
                                   q.f.tables(q.prop), FibreCellsIn(q.f.cells()), 2, 0, 901, e,
                                   fault, Trace{});
      for (size_t i = 0; i < 18 * 18; ++i) k[i] = m.v[i];
    };
  };
  const test::TangentCheck c = test::checkTangent(force, stiffness(true), u, qbSteps(1e-6));
  EXPECT_LT(c.error, 1e-8) << c.report();
  const test::TangentCheck l = test::checkTangent(force, stiffness(false), u, qbSteps(1e-6));
  EXPECT_GT(l.error, 1e-3) << l.report();
  EXPECT_EQ(ierr, 0);
}

// Two three-node beams end to end on five nodes of an arc (radius 3, 0.15 rad a node, turned in
// space), clamped at node 1, of one fibre section of yielding steel, as the loops see them: the
// equation numbers and the skyline of the two beams, their directors from qbdir, two cell rows a
// cell and the stored end forces.
struct QbeamPair {
  FibreModel f;
  std::int32_t prop = 0;
  std::vector<std::int32_t> lnodqb{1, 3, 2, 3, 5, 4}, lproqb, jsinf{0, 0}, ids{5001, 5002},
      leqqb = std::vector<std::int32_t>(36, 0), none;
  std::vector<double> dvecq1 = std::vector<double>(18, 0.0), dvecq2 = dvecq1,
                      qbfor = std::vector<double>(36, 0.0);

  QbeamPair() {
    BeamModel &b = f.b;
    const std::int32_t mat = steel(f);
    const V3 v = turn({0.2, 0.1, 1});
    prop = f.section(rectangle(0.3, 0.5, 3, 2, mat), v, 0.8, 0.7, 0.9);
    for (int k = 0; k < 5; ++k) {
      const V3 p = turn({3 * std::sin(0.15 * k), 0, 3 * (1 - std::cos(0.15 * k))});
      b.node(p[0] + 3, p[1] - 1, p[2] + 2);
    }
    b.support(1, 111111);
    lproqb = {prop, 0, prop, 12};
    f.numcel = 24;
    f.finish();
    b.cp.numqb = 2;
    leqnset(b.mht, b.leqns, leqqb, b.neqns, 0, 2, 0, b.idof, b.lnods, lnodqb, none, ids, Trace{});
    diagadr(b.maxa, b.mht, b.neqns, b.nwktl);
    b.stiff.assign(static_cast<size_t>(b.nwktl + 1), 0.0);
    b.m.lnodqb = Span<std::int32_t>(lnodqb);
    b.m.lproqb = Span<std::int32_t>(lproqb);
    b.m.jsinf = Span<std::int32_t>(jsinf);
    b.m.idqb = Span<std::int32_t>(ids);
    b.an.leqqb = Span<std::int32_t>(leqqb);
    b.an.dvecq1 = Span<double>(dvecq1);
    b.an.dvecq2 = Span<double>(dvecq2);
    b.an.qbfor = Span<double>(qbfor);
    b.an.stiff = Span<double>(b.stiff);
    b.an.maxa = Span<std::int32_t>(b.maxa);
    ElementFault fault;
    EXPECT_EQ(qbdir(b.an.dvecq1, b.an.dvecq2, b.m.coord, b.m.vvec, b.m.lproqb, b.m.lnodqb, 2,
                    b.m.idqb, fault),
              0);
    listing().clearCaptured();
  }
  // Increments at nodes 2 to 5 growing along the arc: stretching, bending both ways, twisting.
  void increment(double s) {
    for (int n = 1; n < 5; ++n)
      for (int i = 0; i < 6; ++i)
        f.b.ddisp[static_cast<size_t>(6 * n + i)] =
            s * n * (i < 3 ? 0.1 * (i + 1) * (i == 1 ? -1 : 1) : 0.02 * (i - 2));
  }
  void forces(bool older, std::int32_t kanal, bool commit, Trace tr = {}) {
    std::fill(f.b.fint.begin(), f.b.fint.end(), 0.0);
    std::int32_t ierr = 0;
    const Pass pass{.kanal = kanal, .commit = commit, .mode = MaterialMode::laws, .trace = tr};
    (older ? iforqb0 : iforqb)(f.b.m, f.b.an, pass, ierr);
    EXPECT_EQ(ierr, 0);
  }
  void stiffness(bool older, std::int32_t kanal, Trace tr = {}) {
    std::fill(f.b.stiff.begin(), f.b.stiff.end(), 0.0);
    std::int32_t ierr = 0;
    ElementFault fault;
    const Pass pass{.iteration = 2, .kanal = kanal, .trace = tr};
    (older ? stifqb : sstifqb)(f.b.m, f.b.an, f.b.neqns, pass, fault, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_FALSE(fault.any());
  }
};

TEST(QbeamOlderForms, OlderLoopsAssembleAndForceAsTheLiveLoopsAtAStressedState) {
  // Both pairs first commit one increment that yields the steel (through the live force loop),
  // then take a second increment: the stiffness of its second pass and its forces and commit
  // are the same, term for term, through the older loops (without a geometry flag: with one the
  // live loops follow large displacements).
  const std::int32_t kanal = 0;
  LoopScope scope;
  QbeamPair live, older;
  for (QbeamPair *p : {&live, &older}) {
    p->increment(2e-2);
    p->forces(false, kanal, true);
    p->increment(2e-3);
  }
  int yielded = 0;
  for (std::int32_t c : live.f.stcel) yielded += c != 0;
  EXPECT_GT(yielded, 4);
  live.stiffness(false, kanal);
  older.stiffness(true, kanal);
  EXPECT_EQ(older.f.b.stiff, live.f.b.stiff);
  EXPECT_GT(*std::max_element(live.f.b.stiff.begin(), live.f.b.stiff.end()), 0.0);
  for (bool commit : {false, true}) {
    live.forces(false, kanal, commit);
    older.forces(true, kanal, commit);
    EXPECT_EQ(older.f.b.fint, live.f.b.fint) << commit;
    EXPECT_TRUE(older.f.state() == live.f.state()) << commit;
    EXPECT_EQ(older.qbfor, live.qbfor) << commit;
    EXPECT_EQ(older.dvecq1, live.dvecq1) << commit;
    EXPECT_EQ(older.dvecq2, live.dvecq2) << commit;
  }
}

TEST(QbeamOlderForms, OlderLoopsWriteTheirOwnTraceLines) {
  // The stiffness loop its own entry line, the force loop its own line for the stored forces.
  LoopScope scope(1);
  QbeamPair p;
  p.increment(1e-4);
  p.stiffness(true, 0, scope.tr);
  EXPECT_EQ(scope.text().rfind("  ** into stifqb **\n", 0), 0u) << scope.text();
  EXPECT_EQ(scope.text().find("into sfibqmat"), std::string::npos);
  listing().clearCaptured();
  p.forces(true, 0, true, scope.tr);
  EXPECT_NE(scope.text().find(" ** current force(grobal)** ielem=        5002\n"),
            std::string::npos)
      << scope.text();
  EXPECT_EQ(scope.text().find("into sfibqfor"), std::string::npos);
}

} // namespace
} // namespace tamos
