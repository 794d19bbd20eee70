#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "beammodel.hpp"
#include "element/element.hpp"

namespace tamos {
namespace {

// One element's rows, held here: node 1 at the origin, node 2 at (4, 0, 3) initially and moved
// to (4, 0, 5) at the start of the increment; local z near global y.
struct Ends {
  double x1[3] = {0, 0, 0}, x2[3] = {4, 0, 5};
  double x01[3] = {0, 0, 0}, x02[3] = {4, 0, 3};
  double u1[6] = {0.2, 0.4, -0.2, 0, 0, 0}, u2[6] = {0.6, 0, 0.8, 0, 0, 0};
  double dvec1[6] = {0, 0, 1, 0, 0, 1}, dvec2[6] = {0, 1, 0, 0, 1, 0};
  ElemEnds view() const {
    ElemEnds n;
    n.x1 = Span<const double>(x1), n.x2 = Span<const double>(x2);
    n.x01 = Span<const double>(x01), n.x02 = Span<const double>(x02);
    n.u1 = Span<const double>(u1), n.u2 = Span<const double>(u2);
    n.dvec1 = Span<const double>(dvec1), n.dvec2 = Span<const double>(dvec2);
    n.id1 = 11, n.id2 = 12, n.id = 77;
    return n;
  }
};

// The local x axis of T (first column of the upper block).
void expectAxis(const Mat<6, 6> &t, double x, double y, double z) {
  EXPECT_NEAR(t(1, 1), x, 1e-14);
  EXPECT_NEAR(t(2, 1), y, 1e-14);
  EXPECT_NEAR(t(3, 1), z, 1e-14);
}

TEST(Geometry, PositionsOfEachRoutineByFlag) {
  test::LoopScope scope;
  Ends e;
  // geofib: coord0 with flag 0 whatever coord holds; coord + ddisp/2 otherwise: node 1 at
  // (0.1, 0.2, -0.1), node 2 at (4.3, 0, 5.4).
  BeamFrame f;
  ASSERT_EQ(geofib(f, e.view(), 0, scope.elFault, scope.tr), 0);
  EXPECT_DOUBLE_EQ(f.len, 5.0);
  expectAxis(f.t, 0.8, 0, 0.6);
  ASSERT_EQ(geofib(f, e.view(), 1, scope.elFault, scope.tr), 0);
  const double d[3] = {4.2, -0.2, 5.5};
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  EXPECT_NEAR(f.len, l, 1e-14);
  expectAxis(f.t, d[0] / l, d[1] / l, d[2] / l);
  // Local positions: R^T p, so the axial coordinates differ by the length.
  EXPECT_NEAR(f.x[3] - f.x[0], l, 1e-14);
  EXPECT_NEAR(f.x[4] - f.x[1], 0, 1e-14);
  // geotru: coord (start of the increment) with a flag, coord0 without.
  LinkFrame g;
  ASSERT_EQ(geotru(g, e.view(), 1, scope.elFault, scope.tr), 0);
  EXPECT_NEAR(g.len, std::sqrt(41.0), 1e-14);
  ASSERT_EQ(geotru(g, e.view(), 0, scope.elFault, scope.tr), 0);
  EXPECT_DOUBLE_EQ(g.len, 5.0);
  // lnkgeo: always coord0.
  ASSERT_EQ(lnkgeo(g, e.view(), scope.elFault, scope.tr), 0);
  EXPECT_DOUBLE_EQ(g.len, 5.0);
  expectAxis(g.t, 0.8, 0, 0.6);
  // bmgeo: positions coord + ddisp/2 with a flag, coord0 without; T from coord.
  ASSERT_EQ(bmgeo(f, e.view(), 2, scope.elFault, scope.tr), 0);
  const double xm[6] = {0.1, 0.2, -0.1, 4.3, 0, 5.4};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(f.x[k], xm[k]);
  EXPECT_NEAR(f.len, std::sqrt(41.0), 1e-14);
  ASSERT_EQ(bmgeo(f, e.view(), 0, scope.elFault, scope.tr), 0);
  const double x0[6] = {0, 0, 0, 4, 0, 3};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(f.x[k], x0[k]);
}

TEST(Geometry, LocalIncrementsAreTheTransposedFrameTimesTheNodeIncrements) {
  test::LoopScope scope;
  Ends e;
  // Frame from coord0: x = (0.8, 0, 0.6), y = unit(v x x) = (0.6, 0, -0.8), z = (0, 1, 0).
  LinkFrame g;
  ASSERT_EQ(lnkgeo(g, e.view(), scope.elFault, scope.tr), 0);
  const double expected[12] = {0.8 * 0.2 + 0.6 * -0.2, 0.6 * 0.2 + 0.8 * 0.2, 0.4, 0, 0, 0,
                               0.8 * 0.6 + 0.6 * 0.8,  0.6 * 0.6 - 0.8 * 0.8, 0,   0, 0, 0};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(g.du[k], expected[k], 1e-14) << k;
}

TEST(Geometry, BeamFrameTurnsItsVectorCopiesByHalfTheMeanRotation) {
  test::LoopScope scope;
  Ends e;
  // Both ends turn 0.04 about the global y axis (the stored z vector): the half mean rotation is
  // 0.02; dvec1 = (0, 0, 1) turns to (sin 0.02, 0, cos 0.02) up to the series' remainder.
  e.u1[4] = e.u2[4] = 0.04;
  BeamFrame f;
  ASSERT_EQ(bmgeo(f, e.view(), 1, scope.elFault, scope.tr), 0);
  for (int n = 0; n < 6; n += 3) {
    EXPECT_NEAR(f.h[n + 1], 0.02, 1e-15);
    EXPECT_NEAR(f.a[n], std::sin(0.02), 1e-12);
    EXPECT_NEAR(f.a[n + 2], std::cos(0.02), 1e-12);
    EXPECT_NEAR(f.b[n + 1], 1.0, 1e-15);
  }
  // The stored vectors are the model's: untouched. Without a flag the copies are as stored.
  EXPECT_EQ(e.dvec1[2], 1.0);
  ASSERT_EQ(bmgeo(f, e.view(), 0, scope.elFault, scope.tr), 0);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(f.a[k], e.dvec1[k]);
    EXPECT_EQ(f.b[k], e.dvec2[k]);
    EXPECT_EQ(f.d[k], e.u1[k]);
  }
}

TEST(Geometry, RotationUpdateUsesTheTruncatedSeries) {
  // theta = (0, 0, pi/2): a = 0.6395, b = 0.4056; (1, 0, 0) becomes (1 - b pi^2/4, a pi/2, 0).
  double v1[3] = {1, 0, 0}, v2[3] = {0, 0, 1};
  const double th[3] = {0, 0, std::numbers::pi / 2};
  rotupd(Span<double>(v1), Span<double>(v2), Span<const double>(th), 1);
  EXPECT_NEAR(v1[0], -0.0009, 5e-5);
  EXPECT_NEAR(v1[1], 1.0045, 5e-5);
  EXPECT_EQ(v1[2], 0.0);
  EXPECT_EQ(v2[2], 1.0); // along the axis of rotation
  // Zero rotation leaves both vectors as they are; each node has its own rotation.
  double a[6] = {0.3, 0.4, 0.5, 1, 0, 0}, b[6] = {1, 2, 3, 0, 1, 0};
  const double t2[6] = {0, 0, 0, 0, 0, std::numbers::pi / 2};
  rotupd(Span<double>(a), Span<double>(b), Span<const double>(t2), 2);
  EXPECT_EQ(a[0], 0.3);
  EXPECT_EQ(a[2], 0.5);
  EXPECT_EQ(b[1], 2.0);
  EXPECT_NEAR(a[3], -0.0009, 5e-5);
  EXPECT_NEAR(b[3], -1.0045, 5e-5);
}

TEST(Geometry, RotaxesBuildsBothBlocksFromYAndZ) {
  const double a[3] = {0, 1, 0}, b[3] = {0, 0, 1};
  Mat<6, 6> t;
  for (double &v : t.v) v = 5.0;
  rotaxes(t, Span<const double>(a), Span<const double>(b));
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(t(i, j), i == j ? 1.0 : 0.0);
}

TEST(Geometry, TrussVectorsFollowTheCurrentChord) {
  test::LoopScope scope;
  // Stored vectors neither unit nor perpendicular to the new chord, which runs along x + z.
  double d1[6] = {9, 9, 9, 9, 9, 9}, d2[6] = {0, 2, 1, 0, 1, 0};
  const double x1[3] = {0, 0, 0}, x2[3] = {2, 0, 0}, u1[6] = {}, u2[6] = {0, 0, 2, 0, 0, 0};
  ASSERT_EQ(trudir(Span<double>(d1), Span<double>(d2), Span<const double>(x1),
                   Span<const double>(x2), Span<const double>(u1), Span<const double>(u2), 5,
                   scope.elFault),
            0);
  const double c[3] = {1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)};
  for (int n = 0; n < 6; n += 3) {
    double dot = 0, len = 0, dotn = 0;
    for (int k = 0; k < 3; ++k) {
      dot += d2[n + k] * c[k];
      len += d2[n + k] * d2[n + k];
      dotn += d1[n + k] * d2[n + k];
    }
    EXPECT_NEAR(dot, 0.0, 1e-15);
    EXPECT_NEAR(len, 1.0, 1e-15);
    EXPECT_NEAR(dotn, 0.0, 1e-15);
    EXPECT_GT(d2[n + 1], 0.9); // still close to the old direction, y
  }
  EXPECT_EQ(scope.elFault.code(), 0);
}

// A degenerate frame is reported with -4 and leaves the caller's frame and vectors alone.
TEST(Geometry, DegenerateElementsAreReportedOnce) {
  struct Case {
    const char *what;
    double x02[3];
    double dvec2[6];
    const char *cause;
  };
  const Case cases[] = {
      {"coincident nodes", {0, 0, 0}, {0, 1, 0, 0, 1, 0}, "zero length"},
      {"zero vector", {4, 0, 3}, {0, 0, 0, 0, 0, 0}, "zero orientation vector"},
      {"vector along the chord", {4, 0, 3}, {0.8, 0, 0.6, 0.8, 0, 0.6}, "along the element"},
  };
  for (const Case &c : cases) {
    test::LoopScope scope;
    Ends e;
    for (int k = 0; k < 3; ++k) e.x02[k] = c.x02[k];
    for (int k = 0; k < 6; ++k) e.dvec2[k] = c.dvec2[k];
    LinkFrame g;
    g.t(1, 1) = 42.0;
    EXPECT_NE(lnkgeo(g, e.view(), scope.elFault, scope.tr), 0) << c.what;
    EXPECT_EQ(g.t(1, 1), 42.0) << c.what;
    EXPECT_EQ(scope.elFault.code(), code(TermCode::degenerateElement)) << c.what;
    BeamFrame f;
    EXPECT_NE(geofib(f, e.view(), 0, scope.elFault, scope.tr), 0) << c.what;
    const std::string text = scope.text();
    EXPECT_NE(text.find(" ** error ** element id=      77: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.cause), std::string::npos) << text;
    // One message per fault: the second routine found it pending.
    EXPECT_EQ(text.find("element id", text.find("element id") + 1), std::string::npos) << text;
    EXPECT_NE(scope.screenText().find("error code=  -4"), std::string::npos);
  }
  test::LoopScope scope;
  double d1[6] = {0, 0, 1, 0, 0, 1}, d2[6] = {0, 1, 0, 0, 1, 0};
  const double x[3] = {1, 1, 1}, u[6] = {};
  EXPECT_EQ(trudir(Span<double>(d1), Span<double>(d2), Span<const double>(x), Span<const double>(x),
                   Span<const double>(u), Span<const double>(u), 5, scope.elFault),
            1);
  EXPECT_EQ(d1[2], 1.0);
  EXPECT_EQ(d2[1], 1.0);
  EXPECT_EQ(scope.elFault.code(), code(TermCode::degenerateElement));
}

TEST(Geometry, PrintLevelTwoListsTheEndIncrements) {
  test::LoopScope scope(2);
  Ends e;
  LinkFrame g;
  ASSERT_EQ(lnkgeo(g, e.view(), scope.elFault, scope.tr), 0);
  EXPECT_EQ(scope.text(),
            " ** eldisp ** ielem= 77\n"
            " 11=> 0.4000E-01 0.2800     0.4000      0.000      0.000      0.000    \n"
            " 12=> 0.9600    -0.2800      0.000      0.000      0.000      0.000    \n");
}

} // namespace
} // namespace tamos
