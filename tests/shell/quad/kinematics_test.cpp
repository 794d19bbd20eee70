// Layer geometry (laygeo) and Gauss-point kinematics (gpkin) of the four-node shell: strain and
// spin increments against the gradient of the interpolated increment field, rigid motions, the
// 45-degree frames and their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shell/quad/quadkit.hpp"

namespace tamos {
namespace {

using namespace test::q4;

const double kPi = std::acos(-1.0);

struct Layer {
  std::unique_ptr<Block> blk = newBlock();
  QuadElementArrays &el = blk->el;
  QuadPointArrays &pt = blk->pt;
  void laygeo(double zeta, const std::array<double, 4> &e, int lo, int hi) {
    tamos::laygeo(zeta, e, lo, hi, pt.dstr, pt.thinc, pt.law.qframe, pt.lgeo, el.ddir, el.dirm,
                  el.xyzm, el.dxd, el.vcm, el.thk);
    for (int c = 1; c <= 3; ++c)
      for (int s = lo; s <= hi; ++s) pt.ecm(c, s) = pt.law.qframe(c, 1, s);
  }
  void gpkin(double xi, double eta, int lo, int hi) {
    tiestr(lo, hi, pt.etie, pt.lgeo, el.thk, el.dirm, el.dxyz, el.ddir);
    tamos::gpkin(xi, eta, lo, hi, pt.law.qframe, pt.dstr, el.dxyz, el.ddir, el.thk, el.dirm,
                 pt.lgeo, pt.etie, pt.ecm);
  }
  Frame3 frame(int s) const {
    return {col(pt.law.qframe, 1, s), col(pt.law.qframe, 2, s), col(pt.law.qframe, 3, s)};
  }
};

// Engineering strains (xx, yy, zz, xy, yz, zx) and half the curl (about x, y, z) of a gradient.
std::array<double, 6> strains(const M3 &l) {
  return {l[0][0], l[1][1], l[2][2], l[0][1] + l[1][0], l[1][2] + l[2][1], l[2][0] + l[0][2]};
}
P3 spin(const M3 &l) {
  return {0.5 * (l[2][1] - l[1][2]), 0.5 * (l[0][2] - l[2][0]), 0.5 * (l[1][0] - l[0][1])};
}

void expectFrame(const Frame3 &got, const Frame3 &want, double tol) {
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(got.e1[c], want.e1[c], tol) << "e1 " << c;
    EXPECT_NEAR(got.e2[c], want.e2[c], tol) << "e2 " << c;
    EXPECT_NEAR(got.e3[c], want.e3[c], tol) << "e3 " << c;
  }
}

// On warped shells with arbitrary translation and director increments: laygeo gives the strain
// and half the curl of sum_a N_a (du_a + c_a ddir_a) at the layer centre, gpkin its strain at
// each in-plane point with the transverse shears tied at the edge midpoints, both with respect
// to the mid-increment position, and both their 45-degree frames; laygeo's layer heights and
// edges are those of the layer points.
TEST(QuadKinematics, IncrementsMatchTheGradientOfTheInterpolatedField) {
  std::mt19937 g(31);
  Layer L;
  const int lo = 6, hi = 8;
  Shell sh[17];
  std::array<P3, 4> du[17], dd[17];
  for (int s = lo; s <= hi; ++s) {
    sh[s] = warpedShell(g);
    sh[s].e = sh[lo].e;
    for (int a = 0; a < 4; ++a) du[s][a] = randomVec(g, 1), dd[s][a] = randomVec(g, 0.3);
    putMid(L.el, s, sh[s]);
    putIncrements(L.el, s, du[s], dd[s]);
  }
  for (double zeta : {-1.0, 0.25, 1.0}) {
    L.laygeo(zeta, sh[lo].e, lo, hi);
    for (int s = lo; s <= hi; ++s) {
      SCOPED_TRACE("zeta " + std::to_string(zeta) + " slot " + std::to_string(s));
      const Shell &h = sh[s];
      const M3 l = h.gradient(du[s], dd[s], 0, 0, zeta);
      const std::array<double, 6> e = strains(l);
      const P3 w = spin(l);
      const double tol = 1e-10;
      for (int c = 0; c < 6; ++c) EXPECT_NEAR(L.pt.dstr(c + 1, s), e[c], tol) << c;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(L.pt.thinc(c + 1, s), w[c], tol) << c;
      const std::array<P3, 3> tg = h.tangents(0, 0, zeta);
      expectFrame(L.frame(s), frameOf(tg[0], tg[1]), 1e-12);

      P3 p[4];
      for (int a = 0; a < 4; ++a) {
        EXPECT_NEAR(L.pt.lgeo(a + 1, s), h.height(a, zeta), 1e-16);
        p[a] = add(h.x[a], scale(h.height(a, zeta), h.d[a]));
      }
      const P3 edge[4] = {sub(p[1], p[0]), sub(p[2], p[3]), sub(p[3], p[0]), sub(p[2], p[1])};
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(L.pt.lgeo(5 + 2 * c, s), edge[0][c], 1e-15);
        EXPECT_NEAR(L.pt.lgeo(6 + 2 * c, s), edge[1][c], 1e-15);
        EXPECT_NEAR(L.pt.lgeo(11 + 2 * c, s), edge[2][c], 1e-15);
        EXPECT_NEAR(L.pt.lgeo(12 + 2 * c, s), edge[3][c], 1e-15);
      }
    }
    for (int gp = 0; gp < 4; ++gp) {
      L.gpkin(kGaussXi[gp], kGaussEta[gp], lo, hi);
      for (int s = lo; s <= hi; ++s) {
        SCOPED_TRACE("zeta " + std::to_string(zeta) + " point " + std::to_string(gp + 1) +
                     " slot " + std::to_string(s));
        const M3 st = sh[s].assumedStrain(du[s], dd[s], kGaussXi[gp], kGaussEta[gp], zeta);
        const std::array<double, 6> e = {st[0][0],     st[1][1],     st[2][2],
                                         2 * st[0][1], 2 * st[1][2], 2 * st[2][0]};
        for (int c = 0; c < 6; ++c) EXPECT_NEAR(L.pt.dstr(c + 1, s), e[c], 1e-10) << c;
        const std::array<P3, 3> tg = sh[s].tangents(kGaussXi[gp], kGaussEta[gp], zeta);
        const std::array<P3, 3> tc = sh[s].tangents(0, 0, zeta);
        expectFrame(L.frame(s), alignedFrame(tg[0], tg[1], frameOf(tc[0], tc[1])), 1e-12);
      }
    }
  }
}

// A rigid motion of the mid-increment configuration: translations w x X_a + v and director
// increments w x d_a move every point by w x x + v, so the strain is zero and the spin is w; a
// translation alone gives neither.
TEST(QuadKinematics, RigidMotionsStrainNothing) {
  std::mt19937 g(4);
  Layer L;
  const Shell sh = warpedShell(g);
  const P3 v = {0.3, -0.2, 0.7}, w = {0.02, -0.05, 0.03};
  std::array<P3, 4> du, dd, moved, still{};
  for (int a = 0; a < 4; ++a) {
    du[a] = add(cross(w, sh.x[a]), v);
    dd[a] = cross(w, sh.d[a]);
    moved[a] = v;
  }
  putMid(L.el, 1, sh);
  putMid(L.el, 2, sh);
  putIncrements(L.el, 1, du, dd);
  putIncrements(L.el, 2, moved, still);
  for (double zeta : {-1.0, 0.0, 0.8}) {
    L.laygeo(zeta, sh.e, 1, 2);
    for (int c = 1; c <= 6; ++c) {
      EXPECT_NEAR(L.pt.dstr(c, 1), 0.0, 1e-15) << c;
      EXPECT_EQ(L.pt.dstr(c, 2), 0.0) << c;
    }
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(L.pt.thinc(c, 1), w[static_cast<std::size_t>(c - 1)], 1e-15) << c;
      EXPECT_EQ(L.pt.thinc(c, 2), 0.0) << c;
    }
    for (int gp = 0; gp < 4; ++gp) {
      L.gpkin(kGaussXi[gp], kGaussEta[gp], 1, 2);
      for (int c = 1; c <= 6; ++c) {
        EXPECT_NEAR(L.pt.dstr(c, 1), 0.0, 1e-15) << c;
        EXPECT_NEAR(L.pt.dstr(c, 2), 0.0, 1e-15) << c;
      }
    }
  }
}

// Numbering the corners from the second on (2, 3, 4, 1) turns the layer frame a quarter turn
// about e3: the new e1 is the old e2, the new e2 minus the old e1.
TEST(QuadKinematics, CornerRenumberingTurnsTheFrameAQuarterTurn) {
  std::mt19937 g(8);
  Layer L;
  Shell sh = warpedShell(g);
  sh.e = {0.1, 0.1, 0.1, 0.1};
  Shell turned = sh;
  for (int a = 0; a < 4; ++a) {
    turned.x[a] = sh.x[(a + 1) % 4];
    turned.d[a] = sh.d[(a + 1) % 4];
    turned.t[a] = sh.t[(a + 1) % 4];
  }
  putMid(L.el, 1, sh);
  putMid(L.el, 2, turned);
  L.laygeo(0.4, sh.e, 1, 2);
  const Frame3 a = L.frame(1), b = L.frame(2);
  expectFrame(b, {a.e2, scale(-1, a.e1), a.e3}, 1e-14);
}

// The 45-degree frame on flat elements: a rectangle's frame is the global one at the centre and
// at every in-plane point; a parallelogram whose edges meet at 45 degrees ((0, 0, 0), (2, 0, 0),
// (3, 1, 0), (1, 1, 0)) has e1 = (cos 22.5, -sin 22.5, 0) and e2 = (sin 22.5, cos 22.5, 0) at
// its centre, the bisector of its edge directions turned by -45 and +45 degrees.
TEST(QuadKinematics, FramesOfFlatElements) {
  Layer L;
  Shell rect, para;
  const P3 px[4] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 1, 0}};
  for (int a = 0; a < 4; ++a) {
    rect.x[a] = {3 * kXi[a], 0.5 * kEta[a], 0};
    para.x[a] = px[a];
    rect.d[a] = para.d[a] = {0, 0, 1};
    rect.t[a] = para.t[a] = 0.1;
  }
  putMid(L.el, 15, rect);
  putMid(L.el, 16, para);
  const Frame3 global = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double c = std::cos(kPi / 8), s = std::sin(kPi / 8);
  const Frame3 tilted = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  L.laygeo(0.5, rect.e, 15, 16);
  expectFrame(L.frame(15), global, 1e-15);
  expectFrame(L.frame(16), tilted, 1e-15);
  EXPECT_NEAR(c, 0.92388, 5e-6);
  for (int gp = 0; gp < 4; ++gp) {
    L.gpkin(kGaussXi[gp], kGaussEta[gp], 15, 16);
    expectFrame(L.frame(15), global, 1e-15);
    expectFrame(L.frame(16), tilted, 1e-15); // a parallelogram has the same tangents everywhere
  }
}

// Closed forms of the Gauss-point strain increment on the flat square (-1..1)^2 with directors
// (0, 0, 1) and thickness 0.1, at every in-plane point.
TEST(QuadKinematics, GaussPointStrainsOnTheFlatSquare) {
  struct Case {
    const char *what;
    P3 du, dd;                  // per corner: the coefficients of (x_a, y_a, 1)
    int dux, duy, ddx;          // which of x_a, y_a multiplies du, and x_a dd (0: none)
    double zeta;                // with e = 0: c_a = 0.05 zeta
    std::array<double, 6> want; // at the point (g, g)
  };
  const double gg = 1 / std::sqrt(3.0);
  // c_a = 0.025 is the layer at zeta = 0.5. A director rate that grows along x shears zx by the
  // rate where it is tied, at the midpoints of the edges along x (x = 0): not at all.
  const Case cases[] = {
      {"stretch x", {0.01, 0, 0}, {0, 0, 0}, 1, 0, 0, 0.5, {0.01, 0, 0, 0, 0, 0}},
      {"shear xy", {0.01, 0, 0}, {0, 0, 0}, 2, 0, 0, 0.5, {0, 0, 0, 0.01, 0, 0}},
      {"shear zx", {0, 0, 0.01}, {0, 0, 0}, 1, 0, 0, 0.5, {0, 0, 0, 0, 0, 0.01}},
      {"director rate", {0, 0, 0}, {0.02, 0, 0}, 0, 0, 1, 0.5, {0.025 * 0.02, 0, 0, 0, 0, 0}},
      {"thickness change", {0, 0, 0}, {0, 0, 0.1}, 0, 0, 0, -0.3, {0, 0, 0.1, 0, 0, 0}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Layer L;
    Shell sq;
    std::array<P3, 4> du{}, dd{};
    for (int a = 0; a < 4; ++a) {
      const double xy[3] = {kXi[a], kEta[a], 1.0};
      sq.x[a] = {kXi[a], kEta[a], 0};
      sq.d[a] = {0, 0, 1};
      sq.t[a] = 0.1;
      if (k.dux) du[a] = scale(xy[k.dux - 1], k.du);
      dd[a] = scale(k.ddx ? kXi[a] : 1.0, k.dd);
    }
    putMid(L.el, 3, sq);
    putIncrements(L.el, 3, du, dd);
    L.laygeo(k.zeta, sq.e, 3, 3);
    L.gpkin(gg, gg, 3, 3);
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(L.pt.dstr(c + 1, 3), k.want[c], 1e-15) << c;
  }
}

} // namespace
} // namespace tamos
