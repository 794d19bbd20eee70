// The strain operator of the four-node shell at the in-plane points (bopgau, with the tying rows
// of bopthk) against the gradient of the interpolated displacement field with its transverse
// shears tied at the edge midpoints, closed forms on a flat rectangle, rigid motions, and the
// column-group and node-rotation steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "shell/quad/quadkit.hpp"

namespace tamos {
namespace {

using namespace test::q4;

// B q for the 24 nodal values q (per node three translations, three rotations).
std::array<double, 8> applyB(const BmatSlots &b, int s, const std::array<P3, 4> &u,
                             const std::array<P3, 4> &theta) {
  std::array<double, 8> r{};
  for (int row = 1; row <= 8; ++row)
    for (int a = 0; a < 4; ++a)
      for (int c = 0; c < 3; ++c)
        r[static_cast<std::size_t>(row - 1)] +=
            b(row, 6 * a + 1 + c, s) * u[a][c] + b(row, 6 * a + 4 + c, s) * theta[a][c];
  return r;
}

// At every in-plane point of every layer, for random nodal translations and rotations of warped
// shells in three slots: B q equals the strains of the field sum_a N_a (u_a + c_a theta_a x d_a)
// in the point's frame, to 1e-7 relative, with its covariant transverse shears tied at the edge
// midpoints (rows 4, 5) and its in-plane shear that of the layer centre in the centre's frame
// (row 3). The weight is the thickness weight times det J; the point's frame has the point's
// normal and the centre's first axis.
TEST(QuadOperator, MatchesTheAssumedStrainOfTheInterpolatedField) {
  std::mt19937 g(7);
  auto blk = newBlock();
  QuadElementArrays &el = blk->el;
  QuadPointArrays &pt = blk->pt;
  const int lo = 3, hi = 5;
  Shell sh[17];
  for (int s = lo; s <= hi; ++s) {
    sh[s] = warpedShell(g);
    // One set of offsets for the run, as the property record gives them.
    sh[s].e = sh[lo].e;
    putEnd(el, s, sh[s]);
  }
  const std::array<double, 4> e = sh[lo].e;
  for (double zeta : {-1.0, -0.35, 0.6, 1.0}) {
    bopthk(zeta, e, lo, hi, pt.btie, pt.bgeo, pt.ece, pt.bxy, el.thk, el.vce, el.dirn, el.xyzc);
    for (int gp = 0; gp < 4; ++gp) {
      const double wthk = 0.37;
      bopgau(kGaussXi[gp], kGaussEta[gp], wthk, lo, hi, pt.bmat, pt.wdv, pt.law.qframe, el.thk,
             el.dirn, pt.bgeo, pt.btie, pt.ece, pt.bxy);
      for (int s = lo; s <= hi; ++s) {
        SCOPED_TRACE("zeta " + std::to_string(zeta) + " point " + std::to_string(gp + 1) +
                     " slot " + std::to_string(s));
        const Shell &h = sh[s];
        const std::array<P3, 3> tg = h.tangents(kGaussXi[gp], kGaussEta[gp], zeta);
        const std::array<P3, 3> tc = h.tangents(0, 0, zeta);
        const Frame3 fc = frameOf(tc[0], tc[1]);
        const Frame3 f = alignedFrame(tg[0], tg[1], fc);
        for (int c = 0; c < 3; ++c) {
          EXPECT_NEAR(pt.law.qframe(c + 1, 1, s), f.e1[c], 1e-12);
          EXPECT_NEAR(pt.law.qframe(c + 1, 2, s), f.e2[c], 1e-12);
          EXPECT_NEAR(pt.law.qframe(c + 1, 3, s), f.e3[c], 1e-12);
        }
        const double det = dot(tg[0], cross(tg[1], tg[2]));
        EXPECT_NEAR(pt.wdv(s), wthk * det, 1e-12 * std::fabs(wthk * det));

        for (int trial = 0; trial < 3; ++trial) {
          std::array<P3, 4> u, theta, dd;
          for (int a = 0; a < 4; ++a) {
            u[a] = randomVec(g, 1.0);
            theta[a] = randomVec(g, 1.0);
            dd[a] = cross(theta[a], h.d[a]);
          }
          const std::array<double, 8> got = applyB(pt.bmat, s, u, theta);
          const M3 st = inFrame(h.assumedStrain(u, dd, kGaussXi[gp], kGaussEta[gp], zeta), f);
          const M3 hc = inFrame(h.gradient(u, dd, 0, 0, zeta), fc);
          const std::array<double, 5> want = {st[0][0], st[1][1], hc[0][1] + hc[1][0], 2 * st[1][2],
                                              2 * st[0][2]};
          double big = 0;
          for (double x : want) big = std::max(big, std::fabs(x));
          const double tol = 1e-7 * big;
          for (int r = 0; r < 5; ++r) EXPECT_NEAR(got[r], want[r], tol) << "row " << r + 1;
        }
      }
    }
  }
}

// Flat rectangle with sides 2A along x and 2B along y, directors (0, 0, 1), thickness t, offsets
// 0 (c_k = t zeta/2): every point's frame is the global one. At (xi, eta) corner k has
// N_k,x = xi_k (1 + eta_k eta)/(4A) and N_k,y = eta_k (1 + xi_k xi)/(4B); u_x = N c theta_y,
// u_y = -N c theta_x, and d/dz of the director term is N (c' = t/2, dzeta/dz = 2/t). The in-plane
// shear is the centre's, where N_k,x = xi_k/(4A) and N_k,y = eta_k/(4B). The tied
// shears take the rotations at the edge midpoints, where N is 1/2: gamma_yz gets
// -(1 + xi_k xi)/4 on theta_x and gamma_zx (1 + eta_k eta)/4 on theta_y, and w enters both as
// its gradient (exact on a rectangle).
TEST(QuadOperator, FlatRectangleInClosedForm) {
  const double A = 2, B = 1, t = 0.2, zeta = 0.5, c = t * zeta / 2;
  auto blk = newBlock();
  QuadElementArrays &el = blk->el;
  QuadPointArrays &pt = blk->pt;
  Shell sh;
  for (int a = 0; a < 4; ++a) {
    sh.x[a] = {kXi[a] * A, kEta[a] * B, 0};
    sh.d[a] = {0, 0, 1};
    sh.t[a] = t;
  }
  const int s = 9;
  putEnd(el, s, sh);
  bopthk(zeta, sh.e, s, s, pt.btie, pt.bgeo, pt.ece, pt.bxy, el.thk, el.vce, el.dirn, el.xyzc);

  EXPECT_DOUBLE_EQ(c, 0.05);
  for (int a = 1; a <= 4; ++a) EXPECT_DOUBLE_EQ(pt.bgeo(a, s), c);
  EXPECT_DOUBLE_EQ(pt.bgeo(5, s), 4);  // (P2 - P1)x
  EXPECT_DOUBLE_EQ(pt.bgeo(6, s), 4);  // (P3 - P4)x
  EXPECT_DOUBLE_EQ(pt.bgeo(13, s), 2); // (P4 - P1)y
  EXPECT_DOUBLE_EQ(pt.bgeo(14, s), 2); // (P3 - P2)y

  for (int gp = 0; gp < 4; ++gp) {
    const double xi = kGaussXi[gp], eta = kGaussEta[gp];
    bopgau(xi, eta, 0.8, s, s, pt.bmat, pt.wdv, pt.law.qframe, el.thk, el.dirn, pt.bgeo, pt.btie,
           pt.ece, pt.bxy);
    EXPECT_NEAR(pt.wdv(s), 0.8 * A * B * t / 2, 1e-15);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(pt.law.qframe(i, j, s), i == j ? 1.0 : 0.0);
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE("point " + std::to_string(gp + 1) + " node " + std::to_string(k));
      const double xk = kXi[k - 1], ek = kEta[k - 1];
      const double nx = xk * (1 + ek * eta) / (4 * A), ny = ek * (1 + xk * xi) / (4 * B);
      const double cx = xk / (4 * A), cy = ek / (4 * B); // at the centre
      const double ax = (1 + xk * xi) / 4, ay = (1 + ek * eta) / 4;
      const int ux = 6 * k - 5;
      // expected[row - 1][column - ux]: x, y, z translation, rotation about x, y, z
      const double expected[5][6] = {
          {nx, 0, 0, 0, c * nx, 0},        // 1
          {0, ny, 0, -c * ny, 0, 0},       // 2
          {cy, cx, 0, -c * cx, c * cy, 0}, // 3
          {0, 0, ny, -ax, 0, 0},           // 4
          {0, 0, nx, 0, ay, 0},            // 5
      };
      for (int r = 1; r <= 5; ++r)
        for (int j = 0; j < 6; ++j)
          EXPECT_NEAR(pt.bmat(r, ux + j, s), expected[r - 1][j], 1e-15)
              << "row " << r << " col " << ux + j;
    }
  }
}

// What bopgau writes, rows 1 to 5, does not depend on what the operator held before.
TEST(QuadOperator, EveryRowIsWrittenAtThePoint) {
  std::mt19937 g(3);
  auto clean = newBlock(), dirty = newBlock();
  const Shell sh = warpedShell(g);
  std::uniform_real_distribution<double> u(-5, 5);
  for (auto *b : {clean.get(), dirty.get()}) putEnd(b->el, 1, sh);
  for (double &v : dirty->pt.bmat.v) v = u(g);
  for (double &v : dirty->pt.btie.v) v = u(g);
  for (auto *b : {clean.get(), dirty.get()}) {
    bopthk(0.3, sh.e, 1, 1, b->pt.btie, b->pt.bgeo, b->pt.ece, b->pt.bxy, b->el.thk, b->el.vce,
           b->el.dirn, b->el.xyzc);
    bopgau(0.2, -0.4, 1.0, 1, 1, b->pt.bmat, b->pt.wdv, b->pt.law.qframe, b->el.thk, b->el.dirn,
           b->pt.bgeo, b->pt.btie, b->pt.ece, b->pt.bxy);
  }
  for (int c = 1; c <= 24; ++c)
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(dirty->pt.bmat(r, c, 1), clean->pt.bmat(r, c, 1));
}

// A rigid motion of the end-of-increment shell, translations w x X_a + v and rotations w,
// strains nothing at any point of any layer: rows 1 to 5 of B q vanish, the tied shears too.
TEST(QuadOperator, RigidMotionsStrainNothing) {
  std::mt19937 g(17);
  auto blk = newBlock();
  const Shell sh = warpedShell(g);
  putEnd(blk->el, 16, sh);
  const P3 v = {0.3, -0.2, 0.7}, w = {0.02, -0.05, 0.03};
  std::array<P3, 4> u, theta;
  for (int a = 0; a < 4; ++a) {
    u[a] = add(cross(w, sh.x[a]), v);
    theta[a] = w;
  }
  for (double zeta : {-1.0, 0.2, 0.9}) {
    bopthk(zeta, sh.e, 16, 16, blk->pt.btie, blk->pt.bgeo, blk->pt.ece, blk->pt.bxy, blk->el.thk,
           blk->el.vce, blk->el.dirn, blk->el.xyzc);
    for (int gp = 0; gp < 4; ++gp) {
      bopgau(kGaussXi[gp], kGaussEta[gp], 1.0, 16, 16, blk->pt.bmat, blk->pt.wdv,
             blk->pt.law.qframe, blk->el.thk, blk->el.dirn, blk->pt.bgeo, blk->pt.btie, blk->pt.ece,
             blk->pt.bxy);
      const std::array<double, 8> r = applyB(blk->pt.bmat, 16, u, theta);
      for (int k = 0; k < 5; ++k) EXPECT_NEAR(r[k], 0.0, 1e-15) << "row " << k + 1;
    }
  }
}

// The column-group transforms with the identity frame keep the entries a row reads and write 0
// where the local form has no entry; a frame turns a triple into b1 e1 + b2 e2 + b3 e3 over the
// entries read.
TEST(QuadOperator, ColumnGroupTransforms) {
  auto blk = newBlock();
  BmatSlots &b = blk->pt.bmat;
  Mat3Slots id;
  for (int k = 1; k <= 3; ++k) id(k, k, 2) = 1.0;
  for (int r = 1; r <= 8; ++r)
    for (int j = 0; j < 3; ++j) b(r, 4 + j, 2) = 10 * r + j + 1;
  const auto before = b;
  bopcol(b, 4, 2, 2, id);
  bgpcol(b, 4, 2, 2, id);
  // Local entries a row has (1-based within the group).
  const bool has[8][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1},
                          {1, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
  for (int r = 1; r <= 8; ++r)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(b(r, 4 + j, 2), has[r - 1][j] ? before(r, 4 + j, 2) : 0.0) << r << " " << j;

  // A frame turned by 90 degrees about z: e1 = (0, 1, 0), e2 = (-1, 0, 0), e3 = (0, 0, 1).
  Mat3Slots f;
  f(2, 1, 2) = 1, f(1, 2, 2) = -1, f(3, 3, 2) = 1;
  b(3, 1, 2) = 2, b(3, 2, 2) = 5, b(3, 3, 2) = 99;  // row 3 reads (2, 5): 2 e1 + 5 e2
  b(4, 1, 2) = 99, b(4, 2, 2) = 5, b(4, 3, 2) = 7;  // row 4 reads (5, 7): 5 e2 + 7 e3
  b(1, 1, 2) = 3, b(1, 2, 2) = 99, b(1, 3, 2) = 99; // row 1 reads 3: 3 e1
  b(2, 1, 2) = 99, b(2, 2, 2) = 4, b(2, 3, 2) = 99; // row 2 reads 4: 4 e2
  bopcols(b, 2, 2, f);
  bgpcols(b, 2, 2, f);
  const double want[4][3] = {{0, 3, 0}, {-4, 0, 0}, {-5, 2, 0}, {-5, 0, 7}};
  for (int r = 1; r <= 4; ++r)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(b(r, 1 + j, 2), want[r - 1][j]) << r << " " << j;
}

// The node step replaces a row triple b by d x b: (b1, b2, b3) -> (-b2, b1, 0) for d = (0, 0,
// 1); a zero director zeroes the node's rotation entries; twice with a unit director gives
// (d . b) d - b. bopnod does rows 3-8 only, bgpnod rows 1-2 only.
TEST(QuadOperator, NodeRotationColumns) {
  auto blk = newBlock();
  BmatSlots &b = blk->pt.bmat;
  Slots zero, one;
  for (int s = 1; s <= 16; ++s) one(s) = 1.0;
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 24; ++c) b(r, c, 4) = r + 0.5 * c;
  const auto before = b;
  bopnod(b, 10, zero, zero, one, 4, 4); // node 2
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 24; ++c) {
      double want = before(r, c, 4);
      if (r >= 3 && c >= 10 && c <= 12) {
        const double b1 = before(r, 10, 4), b2 = before(r, 11, 4);
        want = c == 10 ? -b2 : c == 11 ? b1 : 0.0;
      }
      EXPECT_EQ(b(r, c, 4), want) << r << " " << c;
    }
  bgpnod(b, 22, zero, zero, zero, 4, 4); // node 4, zero director
  for (int r = 1; r <= 8; ++r)
    for (int c = 22; c <= 24; ++c) EXPECT_EQ(b(r, c, 4), r <= 2 ? 0.0 : before(r, c, 4));

  Slots dx, dy, dz;
  dx(4) = 2.0 / 7, dy(4) = 3.0 / 7, dz(4) = 6.0 / 7;
  const double bt[3] = {b(1, 4, 4), b(1, 5, 4), b(1, 6, 4)};
  bgpnod(b, 4, dx, dy, dz, 4, 4);
  bgpnod(b, 4, dx, dy, dz, 4, 4);
  const double d[3] = {dx(4), dy(4), dz(4)};
  const double db = d[0] * bt[0] + d[1] * bt[1] + d[2] * bt[2];
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(b(1, 4 + j, 4), db * d[j] - bt[j], 1e-14);
}

// The uncalled nine-vector operator: translation blocks from a(1..3), rotation blocks
// a(3 + p) C + a(6 + p) D, entries not named keep their value.
TEST(QuadOperator, NineVectorOperator) {
  Mat<9, 12> m;
  for (double &v : m.v) v = -7.0;
  std::array<double, 9> a{}, b{};
  a[2] = 1;           // a(3): rows 7-9 of the translation columns of node 1
  a[3] = 1, a[6] = 1; // a(4), a(7): rows 1-3 of node 1's rotations hold C + D
  b[0] = 1;           // b(1): rows 1-3 of node 2's translations hold the identity
  Mat<3, 3> c, d;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c(i, j) = i + 10 * j, d(i, j) = 100 * i * j;
  bopv9(m, a, b, c, d);
  for (int q = 1; q <= 3; ++q) {
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(m(3 * (p - 1) + q, q), p == 3 ? 1.0 : 0.0);
      EXPECT_EQ(m(3 * (p - 1) + q, 6 + q), p == 1 ? 1.0 : 0.0);
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(m(3 * (p - 1) + q, 3 + j), p == 1 ? c(q, j) + d(q, j) : 0.0);
        EXPECT_EQ(m(3 * (p - 1) + q, 9 + j), 0.0);
      }
    }
  }
  EXPECT_EQ(m(1, 2), -7.0);
  EXPECT_EQ(m(9, 7), -7.0);
}

} // namespace
} // namespace tamos
