// Tensor kernels of the four-node shell: half-angle rotation, strain components on a frame,
// symmetric tensor turns and the strain accumulation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "shell/quad/quadkit.hpp"

namespace tamos {
namespace {

using namespace test::q4;

const double kPi = std::acos(-1.0);

// The rotation by angle t about the unit axis n (Rodrigues), 1 - cos t formed as 2 sin^2(t/2).
M3 rotation(P3 n, double t) {
  const double v = 2 * std::sin(t / 2) * std::sin(t / 2), s = std::sin(t);
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? 1 - v : 0.0) + v * n[i] * n[j];
  r[0][1] -= s * n[2], r[1][0] += s * n[2];
  r[0][2] += s * n[1], r[2][0] -= s * n[1];
  r[1][2] -= s * n[0], r[2][1] += s * n[0];
  return r;
}
M3 mul(const M3 &a, const M3 &b) {
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
M3 tr(const M3 &a) {
  M3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}
void put(Mat3Slots &m, int s, const M3 &a) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i + 1, j + 1, s) = a[i][j];
}
M3 get(const Mat3Slots &m, int s) {
  M3 a{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = m(i + 1, j + 1, s);
  return a;
}
// Tensor members xx, yy, zz, xy, yz, zx as a matrix; `eng` halves the shears (strains).
M3 tensor(const TensorSlots &t, int s, bool eng = false) {
  const double f = eng ? 0.5 : 1.0;
  return {P3{t(1, s), f * t(4, s), f * t(6, s)}, P3{f * t(4, s), t(2, s), f * t(5, s)},
          P3{f * t(6, s), f * t(5, s), t(3, s)}};
}
void putTensor(TensorSlots &t, int s, const M3 &a, bool eng = false) {
  const double f = eng ? 2.0 : 1.0;
  t(1, s) = a[0][0], t(2, s) = a[1][1], t(3, s) = a[2][2];
  t(4, s) = f * a[0][1], t(5, s) = f * a[1][2], t(6, s) = f * a[0][2];
}
M3 randomSym(std::mt19937 &g) {
  std::uniform_real_distribution<double> u(-1, 1);
  M3 a{};
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) a[i][j] = a[j][i] = u(g);
  return a;
}
M3 randomRotation(std::mt19937 &g, double maxAngle) {
  std::uniform_real_distribution<double> u(0, 1);
  return rotation(unit(randomVec(g, 1)), maxAngle * u(g));
}
void expectNear(const M3 &a, const M3 &b, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << i << "," << j;
}

// ---- halfrot

TEST(Halfrot, IdentityGivesTheIdentityExactly) {
  Mat3Slots r, h;
  put(r, 3, rotation({0, 0, 1}, 0.0));
  halfrot(3, 3, r, h);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(h(i, j, 3), i == j ? 1.0 : 0.0);
}

// A quarter turn about z gives the eighth turn: cos 45 on the diagonal, +-sin 45 off it.
TEST(Halfrot, QuarterTurnGivesHalfOfIt) {
  Mat3Slots r, h;
  const M3 q = {P3{0, -1, 0}, P3{1, 0, 0}, P3{0, 0, 1}};
  put(r, 16, q);
  halfrot(16, 16, r, h);
  const double c = std::sqrt(0.5);
  expectNear(get(h, 16), {P3{c, -c, 0}, P3{c, c, 0}, P3{0, 0, 1}}, 1e-15);
}

// Any turn by less than a half turn: H H = R and H is the turn by half the angle about the same
// axis, on either side of 120 degrees, where the kernel changes its formula.
TEST(Halfrot, HalfTheAngleAboutTheSameAxis) {
  std::mt19937 g(3);
  Mat3Slots r, h;
  P3 axes[16];
  double angles[16];
  std::uniform_real_distribution<double> u(0, 1);
  for (int s = 1; s <= 16; ++s) {
    axes[s - 1] = unit(randomVec(g, 1));
    angles[s - 1] = s == 1 ? 1e-3 : s == 2 ? 2 * kPi / 3 : 0.99 * kPi * u(g);
    put(r, s, rotation(axes[s - 1], angles[s - 1]));
  }
  halfrot(1, 16, r, h);
  for (int s = 1; s <= 16; ++s) {
    expectNear(get(h, s), rotation(axes[s - 1], angles[s - 1] / 2), 1e-12);
    expectNear(mul(get(h, s), get(h, s)), get(r, s), 1e-12);
  }
}

// Small turns, as the layer points take them in every increment: H is exact to the last bits of
// its departure from the identity, sin(theta/2) and 1 - cos(theta/2), down to turns of 1e-9.
// (Formed from 3 - trace R, the diagonal would carry errors of 1e-16/theta^2 and the equilibrium
// iterations would stall at a residual of that order.)
TEST(Halfrot, SmallTurnsKeepTheirPrecision) {
  Mat3Slots r, h;
  const P3 n = unit(P3{0.3, -0.5, 0.8});
  for (const double t : {1e-2, 1e-4, 1e-5, 1e-6, 1e-7, 1e-9}) {
    put(r, 5, rotation(n, t));
    halfrot(5, 5, r, h);
    const M3 want = rotation(n, t / 2), got = get(h, 5);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // The departure from the identity, of size t/2 off the diagonal and t^2/8 on it.
        const double dep = std::abs(want[i][j] - (i == j ? 1.0 : 0.0));
        EXPECT_NEAR(got[i][j], want[i][j], 1e-14 * std::max(dep, t * t) + 1e-300)
            << t << " " << i << "," << j;
      }
  }
}

// ---- rotexy, roteps

// Frame e1 = y, e2 = -x, e3 = z: rotexy gives (yy, xx), roteps (-xy, -zx, yz), and the shear
// members come back halved. The identity frame returns the components to the last bit.
TEST(StrainOnFrame, AxisFrames) {
  TensorSlots d;
  const double v[6] = {0.11, -0.23, 0.37, 0.41, -0.53, 0.67};
  for (int c = 1; c <= 6; ++c) d(c, 4) = d(c, 5) = v[c - 1];
  Mat3Slots f;
  put(f, 4, {P3{0, -1, 0}, P3{1, 0, 0}, P3{0, 0, 1}});
  put(f, 5, {P3{1, 0, 0}, P3{0, 1, 0}, P3{0, 0, 1}});
  Slots xx, yy, xy, yz, zx;
  Mat3Slots wk;
  TensorSlots d2 = d;
  rotexy(4, 5, xx, yy, d, f, wk);
  roteps(4, 5, xy, yz, zx, d2, f, wk);
  EXPECT_EQ(xx(4), v[1]);
  EXPECT_EQ(yy(4), v[0]);
  EXPECT_EQ(xy(4), -v[3]);
  EXPECT_EQ(yz(4), -v[5]);
  EXPECT_EQ(zx(4), v[4]);
  EXPECT_EQ(xx(5), v[0]);
  EXPECT_EQ(yy(5), v[1]);
  EXPECT_EQ(xy(5), v[3]);
  EXPECT_EQ(yz(5), v[4]);
  EXPECT_EQ(zx(5), v[5]);
  for (int c = 4; c <= 6; ++c) EXPECT_EQ(d(c, 4), 0.5 * v[c - 1]);
}

// Any orthonormal frame: the outputs are the components of E^T S E (engineering shears), and the
// work matrix holds E^T S.
TEST(StrainOnFrame, GeneralFrame) {
  std::mt19937 g(8);
  for (int s = 1; s <= 16; ++s) {
    const M3 strain = randomSym(g), e = randomRotation(g, kPi);
    TensorSlots d, d2;
    putTensor(d, s, strain, true);
    d2 = d;
    Mat3Slots f, wk;
    put(f, s, e);
    Slots xx, yy, xy, yz, zx;
    rotexy(s, s, xx, yy, d, f, wk);
    roteps(s, s, xy, yz, zx, d2, f, wk);
    const M3 loc = mul(tr(e), mul(strain, e));
    EXPECT_NEAR(xx(s), loc[0][0], 1e-15);
    EXPECT_NEAR(yy(s), loc[1][1], 1e-15);
    EXPECT_NEAR(xy(s), 2 * loc[0][1], 1e-15);
    EXPECT_NEAR(yz(s), 2 * loc[1][2], 1e-15);
    EXPECT_NEAR(zx(s), 2 * loc[0][2], 1e-15);
    expectNear(get(wk, s), mul(tr(e), strain), 1e-15);
  }
}

// ---- rotsym, rotsymt, rotps

// A pure shear xy = 1 turned by 45 degrees about z: rotsym gives xx = -1, yy = 1; rotsymt the
// opposite.
TEST(TensorTurn, ShearByFortyFiveDegrees) {
  Mat3Slots q, wk;
  put(q, 2, rotation({0, 0, 1}, kPi / 4));
  TensorSlots a, b;
  a(4, 2) = b(4, 2) = 1.0;
  rotsym(2, 2, a, q, wk);
  rotsymt(2, 2, b, q, wk);
  const double want[2][6] = {{-1, 1, 0, 0, 0, 0}, {1, -1, 0, 0, 0, 0}};
  for (int c = 1; c <= 6; ++c) {
    EXPECT_NEAR(a(c, 2), want[0][c - 1], 1e-15);
    EXPECT_NEAR(b(c, 2), want[1][c - 1], 1e-15);
  }
}

// rotsym and rotsymt are Q S Q^T and Q^T S Q, inverse of each other for an orthogonal Q; the
// work matrix holds the first product.
TEST(TensorTurn, ForwardAndBack) {
  std::mt19937 g(21);
  TensorSlots t;
  Mat3Slots q, wk;
  M3 S[17], Q[17];
  for (int s = 1; s <= 16; ++s) {
    S[s] = randomSym(g), Q[s] = randomRotation(g, kPi);
    putTensor(t, s, S[s]);
    put(q, s, Q[s]);
  }
  rotsym(1, 16, t, q, wk);
  for (int s = 1; s <= 16; ++s) {
    expectNear(tensor(t, s), mul(Q[s], mul(S[s], tr(Q[s]))), 1e-15);
    expectNear(get(wk, s), mul(Q[s], S[s]), 1e-15);
  }
  rotsymt(1, 16, t, q, wk);
  for (int s = 1; s <= 16; ++s) {
    expectNear(tensor(t, s), S[s], 1e-14);
    expectNear(get(wk, s), mul(tr(Q[s]), mul(Q[s], mul(S[s], tr(Q[s])))), 1e-14);
  }
}

// rotps reads no zz: with e1 = z, e2 = y, e3 = -x a local xx = 1 becomes the global zz = 1
// whatever the local zz holds (5, or not a number); rotsym would carry the 5 to xx.
TEST(TensorTurn, PlaneStressIgnoresTheNormalStress) {
  Mat3Slots q, wk;
  const M3 frame = {P3{0, 0, -1}, P3{0, 1, 0}, P3{1, 0, 0}};
  put(q, 7, frame);
  put(q, 8, frame);
  TensorSlots t, u;
  t(1, 7) = 1.0, t(3, 7) = 5.0;
  t(1, 8) = 1.0, t(3, 8) = std::numeric_limits<double>::quiet_NaN();
  u = t;
  rotps(7, 8, t, q, wk);
  for (int s = 7; s <= 8; ++s)
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(t(c, s), c == 3 ? 1.0 : 0.0) << s << " " << c;
  rotsym(7, 7, u, q, wk);
  EXPECT_EQ(u(1, 7), 5.0);
  // Any frame: the result has no normal stress on e3 and equals E S0 E^T.
  std::mt19937 g(4);
  const M3 e = randomRotation(g, kPi);
  M3 s0 = randomSym(g);
  putTensor(t, 9, s0);
  put(q, 9, e);
  rotps(9, 9, t, q, wk);
  s0[2][2] = 0;
  expectNear(tensor(t, 9), mul(e, mul(s0, tr(e))), 1e-15);
  const P3 n = {e[0][2], e[1][2], e[2][2]};
  P3 sn{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sn[static_cast<size_t>(i)] += tensor(t, 9)[i][j] * n[j];
  EXPECT_NEAR(dot(n, sn), 0.0, 1e-15);
}

// ---- rotacc

TEST(Rotacc, Cases) {
  const M3 id = {P3{1, 0, 0}, P3{0, 1, 0}, P3{0, 0, 1}};
  const M3 swap = {P3{0, -1, 0}, P3{1, 0, 0}, P3{0, 0, 1}}; // e1 = y, e2 = -x
  const M3 quarter = rotation({0, 0, 1}, kPi / 2);
  struct Case {
    M3 f, h;
    double inc[6], before[6], after[6];
  } cases[] = {
      {id, id, {1, 2, 3, 4, 5, 6}, {0.5, 0, 0, 0, 0, -1}, {1.5, 2, 3, 4, 5, 5}},
      {swap, id, {1, 0, 0, 0, 0, 0}, {}, {0, 1, 0, 0, 0, 0}},
      {id, quarter, {0, 0, 0, 0.3, 0, 0}, {}, {0, 0, 0, -0.3, 0, 0}},
      {id, id, {0, 0, 0.25, 0, 0, 0}, {}, {0, 0, 0.25, 0, 0, 0}},
      // The total strain turns with the layer through the whole increment (a half turn about z:
      // the shears yz and zx change sign), the increment through its second half.
      {id, quarter, {0, 0, 0, 0.3, 0, 0}, {1, 2, 0, 0.4, 0.6, 0.8}, {1, 2, 0, 0.1, -0.6, -0.8}},
  };
  int s = 1;
  for (const Case &c : cases) {
    TensorSlots eps, dep;
    Mat3Slots f, h, wk;
    put(f, s, c.f);
    put(h, s, c.h);
    for (int k = 1; k <= 6; ++k) eps(k, s) = c.before[k - 1], dep(k, s) = c.inc[k - 1];
    rotacc(s, s, eps, dep, h, f, wk);
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(eps(k, s), c.after[k - 1], 1e-15) << s << " " << k;
    ++s;
  }
  // Any frame, rotation and total strain T: H (H T H^T + F E F^T) H^T with doubled shears; wk
  // holds H (H T H^T + F E F^T).
  std::mt19937 g(31);
  const M3 e = randomSym(g), t0 = randomSym(g), fr = randomRotation(g, kPi),
           hh = randomRotation(g, 0.5);
  TensorSlots eps, dep;
  Mat3Slots f, h, wk;
  putTensor(dep, 9, e, true);
  putTensor(eps, 9, t0, true);
  put(f, 9, fr);
  put(h, 9, hh);
  rotacc(9, 9, eps, dep, h, f, wk);
  M3 sum = mul(fr, mul(e, tr(fr)));
  const M3 turned = mul(hh, mul(t0, tr(hh)));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sum[i][j] += turned[i][j];
  expectNear(tensor(eps, 9, true), mul(hh, mul(sum, tr(hh))), 1e-15);
  expectNear(get(wk, 9), mul(hh, sum), 1e-15);
}

} // namespace
} // namespace tamos
