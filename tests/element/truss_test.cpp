// General truss (types 11 and 111): stiffness and forces of its three components against closed
// forms, the initial-stress stiffness, an elasto-plastic bar past yield, the commit and the
// frame update, through the element loops and directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "element/element.hpp"
#include "support/testutil.hpp"
#include "trussmodel.hpp"

namespace tamos {
namespace {

using test::LoopScope;
using test::TrussModel;
using V3 = std::array<double, 3>;

constexpr double kE = 200.0, kGy = 80.0, kGz = 50.0;

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Local axes of a bar along ex with the orientation vector v: y = unit(v x x), z = x x y.
struct Axes {
  V3 x, y, z;
};
Axes axes(const V3 &ex, const V3 &v) {
  auto cross = [](const V3 &a, const V3 &b) {
    return V3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto unit = [](V3 a) {
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (double &c : a) c /= n;
    return a;
  };
  Axes a;
  a.x = unit(ex);
  a.y = unit(cross(v, a.x));
  a.z = cross(a.x, a.y);
  return a;
}

// ---- stiffness of the three components

TEST(Truss, StiffnessIsEAOverLAlongTheBarAndGAkOverLAcrossIt) {
  struct Case {
    std::int32_t type, kanal, iter;
    bool shear; // y and z shear materials given
    bool axial; // axial material given
    V3 du;      // increment of node 2 (the small-displacement matrix whatever it is)
  };
  const Case cases[] = {
      {11, 0, 1, true, true, {0, 0, 0}},
      {111, 0, 3, true, true, {0, 0, 0}},
      {11, 1, 2, true, true, {0.01, 0.03, -0.02}},
      {111, 1, 2, true, true, {0.01, 0.03, -0.02}},
      {11, 0, 1, false, true, {0, 0, 0}},
      // An unloaded straight bar under the geometry flag 2: E A / L along it, nothing more.
      {11, 2, 1, true, true, {0, 0, 0}},
      {11, 2, 2, false, false, {0.01, 0.03, -0.02}},
  };
  const V3 origin{1, -1, 2}, ex{1.0 / 3, 2.0 / 3, 2.0 / 3}, v{-2.0 / 3, 2.0 / 3, -1.0 / 3};
  const double len = 3.0, area = 2.0, ky = 0.8, kz = 0.6;
  for (const Case &c : cases) {
    LoopScope scope;
    TrussModel t;
    const std::int32_t ma = t.material(kE, 77.0), my = t.material(999.0, kGy),
                       mz = t.material(999.0, kGz);
    const std::int32_t p =
        t.gtru(c.axial ? ma : 0, c.shear ? my : 0, c.shear ? mz : 0, area, ky, kz, c.type, v);
    t.b.node(origin[0], origin[1], origin[2]);
    t.b.node(origin[0] + len * ex[0], origin[1] + len * ex[1], origin[2] + len * ex[2]);
    t.element(1, 2, p);
    t.b.support(1, 111111);
    t.b.support(2, 111);
    t.finish();
    for (int d = 1; d <= 3; ++d) t.ddisp(2, d) = c.du[d - 1];
    scope.fault = sstiff(t.b.m, t.b.an, scope.take, t.b.neqns,
                         Pass{.iteration = c.iter, .kanal = c.kanal, .trace = scope.tr});
    ASSERT_EQ(scope.fault, 0);

    const Axes a = axes(ex, v);
    const double kx = c.axial ? kE * area / len : 0.0;
    const double kyy = c.shear ? kGy * area * ky / len : 0.0;
    const double kzz = c.shear ? kGz * area * kz / len : 0.0;
    // Type 11 under the geometry flag: the axial force, and so its modulus's share of the
    // stiffness, acts along the current chord (len ex + du).
    V3 chord = a.x;
    if (c.type == 11 && c.kanal != 0) {
      double n = 0;
      for (int d = 0; d < 3; ++d) n += std::pow(chord[d] = len * ex[d] + c.du[d], 2);
      for (double &x : chord) x /= std::sqrt(n);
    }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const double expected = kx * chord[i - 1] * chord[j - 1] + kyy * a.y[i - 1] * a.y[j - 1] +
                                kzz * a.z[i - 1] * a.z[j - 1];
        EXPECT_NEAR(t.k(2, i, 2, j), expected, 1e-12) << c.type << " " << c.kanal << " " << i << j;
      }
    EXPECT_EQ(t.itsta, std::vector<std::int32_t>(3, 0)) << "a stiffness pass writes no state";
    EXPECT_EQ(t.sgtru, std::vector<double>(3, 0.0));
  }
}

// ---- forces and commit

TEST(Truss, ForcesOfTheThreeComponentsAndTheirCommit) {
  struct Case {
    bool axial, shear;
  };
  // Bar along x (local axes are global), L = 2, A = 3, ky = 0.8, kz = 0.6; the y shear is
  // linear, the z shear has a concrete material (type 1), which a shear component takes
  // linearly with its G too.
  const double len = 2.0, area = 3.0, ky = 0.8, kz = 0.6;
  const double dx = 0.004, dv = 0.01, dw = -0.006;
  for (const Case &c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    LoopScope scope;
    TrussModel t;
    const std::int32_t ma = t.material(kE, 0.0), my = t.material(0.0, kGy),
                       mz = t.material(0.0, kGz, 1);
    const std::int32_t p =
        t.gtru(c.axial ? ma : 0, c.shear ? my : 0, c.shear ? mz : 0, area, ky, kz);
    t.b.node(0, 0, 0);
    t.b.node(len, 0, 0);
    t.element(1, 2, p);
    t.b.support(1, 111111);
    t.b.support(2, 111);
    t.finish();
    t.sgtru = {5.0, 2.0, -1.0};
    t.eptru = {0.01, 0.02, 0.03};
    t.itsta = {4, 7, 9};
    for (int k = 0; k < 12; ++k) t.hitru[k] = k + 1.0;
    t.ddisp(2, 1) = dx;
    t.ddisp(2, 2) = dv;
    t.ddisp(2, 3) = dw;
    for (int k = 0; k < 12; ++k) t.b.elfor[k] = -50.0 - k;

    const double s = c.axial ? 5.0 + kE * dx / len : 0.0;
    const double ty = c.shear ? 2.0 + kGy * dv / len : 0.0;
    const double tz = c.shear ? -1.0 + kGz * dw / len : 0.0;
    const double n = area * s, vy = ky * area * ty, vz = kz * area * tz;

    // A pass without commit: the forces, no state written.
    const auto sgtru = t.sgtru, eptru = t.eptru, hitru = t.hitru, elfor = t.b.elfor;
    const auto itsta = t.itsta;
    std::int32_t ierr = 5;
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = 0, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    ASSERT_EQ(ierr, 0);
    const double node2[3] = {n, vy, vz};
    for (int d = 1; d <= 3; ++d) {
      EXPECT_NEAR(t.fint(2, d), node2[d - 1], 1e-12) << d;
      EXPECT_NEAR(t.fint(1, d), -node2[d - 1], 1e-12) << d;
    }
    EXPECT_EQ(t.sgtru, sgtru);
    EXPECT_EQ(t.eptru, eptru);
    EXPECT_EQ(t.hitru, hitru);
    EXPECT_EQ(t.itsta, itsta);
    EXPECT_EQ(t.b.elfor, elfor);

    // The commit pass gives the same forces and makes the trial state the committed one.
    const auto fint = t.b.fint;
    t.clearForces();
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = 0, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(t.b.fint, fint);
    EXPECT_NEAR(t.sgtru[0], s, 1e-13);
    EXPECT_NEAR(t.sgtru[1], ty, 1e-13);
    EXPECT_NEAR(t.sgtru[2], tz, 1e-13);
    EXPECT_NEAR(t.eptru[0], 0.01 + dx / len, 1e-15);
    EXPECT_NEAR(t.eptru[1], 0.02 + dv / len, 1e-15);
    EXPECT_NEAR(t.eptru[2], 0.03 + dw / len, 1e-15);
    // The linear axial law clears its history and state code; the linear shear components and
    // the components without a material keep theirs.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.hitru[k], c.axial ? 0.0 : k + 1.0) << k;
    for (int k = 4; k < 12; ++k) EXPECT_EQ(t.hitru[k], k + 1.0) << k;
    EXPECT_EQ(t.itsta, (std::vector<std::int32_t>{c.axial ? 0 : 4, 7, 9}));
    const double ef[12] = {-n, -vy, -vz, 0, 0, 0, n, vy, vz, 0, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(t.b.elfor[k], ef[k], 1e-12) << k;
  }
}

// An unstressed bar pulled sideways by Dv: under the geometry flag (type 11) the axial strain
// is Dv^2/(2 L^2) and N acts along the current chord, (L, Dv)/Ln; the type-111 variant and the
// flag 0 see no axial strain. The y shear adds Vy = ky A G Dv/L across the bar in every case.
// The stored end forces keep the small-displacement form.
TEST(Truss, SidewaysIncrementUnderTheGeometryFlag) {
  struct Case {
    std::int32_t type, kanal;
    bool large;
  };
  const double len = 2.0, area = 3.0, ky = 0.8, dv = 0.2;
  for (const Case &c :
       {Case{11, 1, true}, Case{11, 2, true}, Case{111, 1, false}, Case{11, 0, false}}) {
    LoopScope scope;
    TrussModel t;
    const std::int32_t p =
        t.gtru(t.material(kE, 0.0), t.material(0.0, kGy), 0, area, ky, 1.0, c.type);
    t.b.node(0, 0, 0);
    t.b.node(len, 0, 0);
    t.element(1, 2, p);
    t.b.support(1, 111111);
    t.b.support(2, 111);
    t.finish();
    t.ddisp(2, 2) = dv;
    std::int32_t ierr = 0;
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = c.kanal, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr},
           ierr);
    ASSERT_EQ(ierr, 0);
    const double n = c.large ? area * kE * dv * dv / (2 * len * len) : 0.0;
    const double ln = std::sqrt(len * len + dv * dv);
    const double vy = ky * area * kGy * dv / len;
    EXPECT_NEAR(t.fint(2, 1), c.large ? n * len / ln : 0.0, 1e-13) << c.type << c.kanal;
    EXPECT_NEAR(t.fint(2, 2), vy + (c.large ? n * dv / ln : 0.0), 1e-13) << c.type << c.kanal;
    EXPECT_NEAR(t.fint(1, 2), -vy - (c.large ? n * dv / ln : 0.0), 1e-13);
    EXPECT_NEAR(t.sgtru[0], n / area, 1e-15);
    EXPECT_NEAR(t.b.elfor[0], -n, 1e-13);
    EXPECT_NEAR(t.b.elfor[1], -vy, 1e-13);
    EXPECT_NEAR(t.b.elfor[6], n, 1e-13);
    EXPECT_NEAR(t.b.elfor[7], vy, 1e-13);
  }
}

// ---- initial-stress stiffness

// A string 1-2-3 along x under a committed stress s0: under the geometry flag 2 its middle node
// has the lateral stiffness 2 N / L (N = s0 A) besides the axial 2 E A / L; without the flag 2,
// or as the type-111 variant, it has none.
TEST(Truss, StretchedStringHasTheLateralStiffnessNOverL) {
  struct Case {
    std::int32_t type, kanal, iter;
    bool lateral;
  };
  const double len = 2.0, area = 3.0, s0 = 10.0;
  for (const Case &c : {Case{11, 2, 1, true}, Case{11, 2, 2, true}, Case{11, 1, 2, false},
                        Case{11, 0, 1, false}, Case{111, 2, 2, false}}) {
    LoopScope scope;
    TrussModel t;
    const std::int32_t p = t.gtru(t.material(kE, 0.0), 0, 0, area, 1.0, 1.0, c.type);
    t.b.node(0, 0, 0);
    t.b.node(len, 0, 0);
    t.b.node(2 * len, 0, 0);
    t.element(1, 2, p);
    t.element(2, 3, p);
    t.b.support(1, 111111);
    t.b.support(3, 111111);
    t.b.support(2, 111);
    t.finish();
    t.sgtru[0] = t.sgtru[3] = s0;
    scope.fault = sstiff(t.b.m, t.b.an, scope.take, t.b.neqns,
                         Pass{.iteration = c.iter, .kanal = c.kanal, .trace = scope.tr});
    const double lateral = c.lateral ? 2 * s0 * area / len : 0.0;
    EXPECT_NEAR(t.k(2, 1, 2, 1), 2 * kE * area / len, 1e-12) << c.type << c.kanal << c.iter;
    EXPECT_NEAR(t.k(2, 2, 2, 2), lateral, 1e-12) << c.type << c.kanal << c.iter;
    EXPECT_NEAR(t.k(2, 3, 2, 3), lateral, 1e-12) << c.type << c.kanal << c.iter;
    EXPECT_EQ(t.k(2, 1, 2, 2), 0.0);
  }
}

// Under the geometry flag 2 the stiffness of a prestressed skew bar is the derivative of its end
// forces: K d equals the central difference of the internal forces along d.
TEST(Truss, InitialStressStiffnessIsTheDerivativeOfTheForces) {
  LoopScope scope;
  TrussModel t;
  const V3 origin{1, -1, 2}, ex{1.0 / 3, 2.0 / 3, 2.0 / 3}, v{-2.0 / 3, 2.0 / 3, -1.0 / 3};
  const double len = 3.0, area = 2.0, s0 = 15.0;
  const std::int32_t p = t.gtru(t.material(kE, 0.0), 0, 0, area, 1.0, 1.0, 11, v);
  t.b.node(origin[0], origin[1], origin[2]);
  t.b.node(origin[0] + len * ex[0], origin[1] + len * ex[1], origin[2] + len * ex[2]);
  t.element(1, 2, p);
  t.b.support(1, 111111);
  t.b.support(2, 111);
  t.finish();
  t.sgtru[0] = s0;
  scope.fault = sstiff(t.b.m, t.b.an, scope.take, t.b.neqns,
                       Pass{.iteration = 2, .kanal = 2, .trace = scope.tr});

  std::int32_t ierr = 0;
  sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
         Pass{.kanal = 2, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  ASSERT_EQ(ierr, 0);
  const std::vector<double> f0 = t.b.fint;
  // The prestress force along the bar.
  for (int d = 1; d <= 3; ++d) EXPECT_NEAR(t.fint(2, d), s0 * area * ex[d - 1], 1e-12);

  // Central differences of the forces along a direction d.
  const double h = 1e-4;
  const V3 dir{0.3, -0.7, 0.5};
  std::vector<double> fp, fm;
  for (double sign : {1.0, -1.0}) {
    for (int d = 1; d <= 3; ++d) t.ddisp(2, d) = sign * h * dir[d - 1];
    t.clearForces();
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = 2, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    ASSERT_EQ(ierr, 0);
    (sign > 0 ? fp : fm) = t.b.fint;
  }
  for (int i = 1; i <= 3; ++i) {
    double kd = 0;
    for (int j = 1; j <= 3; ++j) kd += t.k(2, i, 2, j) * dir[j - 1];
    const std::size_t q = static_cast<std::size_t>(std::abs(t.b.eq(2, i)) - 1);
    EXPECT_NEAR((fp[q] - fm[q]) / (2 * h), kd, 1e-6 * std::abs(kd)) << i;
  }
  // The prestress part is what the initial-stress terms add across the bar.
  const Axes a = axes(ex, v);
  double across = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) across += a.y[i - 1] * t.k(2, i, 2, j) * a.y[j - 1];
  EXPECT_NEAR(across, s0 * area / len, 1e-12);
}

// ---- elasto-plastic bar

// A steel bar (trilinear, flat second branch: sig2 = sig1) stretched in increments of 0.3 times
// its yield strain: the force grows by E A / L per unit elongation up to the yield force A sig1
// and stays there; the tangent of the second pass is E A / L while elastic and 0 on the plateau,
// the first pass of every increment is elastic. Unloading is elastic; a reversal that would pass
// the far yield stress in one step is refused by the law, whose code the truss does not pass on:
// the stress stays as committed.
TEST(Truss, ElastoPlasticBarHoldsTheYieldForce) {
  LoopScope scope;
  TrussModel t;
  const double len = 1000.0, area = 100.0, e = 2.0e5, sig1 = 200.0, eps1 = 0.001;
  const std::int32_t mat = t.material(e, 0.0, 0);
  const double row[] = {eps1, sig1, 0.02, sig1, 0.05, 300.0};
  for (int k = 0; k < 6; ++k) t.field(mat, 10 + k) = row[k];
  t.b.node(0, 0, 0);
  t.b.node(len, 0, 0);
  t.element(1, 2, t.gtru(mat, 0, 0, area));
  t.b.support(1, 111111);
  t.b.support(2, 11111);
  t.finish();
  ASSERT_EQ(t.b.neqns, 1);

  const double step = 0.3 * eps1 * len; // elongation per increment
  double elong = 0;
  auto increment = [&](double du, double force, double tangent, std::int32_t state) {
    SCOPED_TRACE(elong + du);
    t.ddisp(2, 1) = du;
    t.clearStiffness();
    scope.fault = sstiff(t.b.m, t.b.an, scope.take, t.b.neqns,
                         Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
    EXPECT_NEAR(t.k(2, 1, 2, 1), e * area / len, 1e-9);
    t.clearStiffness();
    scope.fault = sstiff(t.b.m, t.b.an, scope.take, t.b.neqns,
                         Pass{.iteration = 2, .kanal = 0, .trace = scope.tr});
    EXPECT_NEAR(t.k(2, 1, 2, 1), tangent, 1e-9);
    std::int32_t ierr = 0;
    t.clearForces();
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = 0, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(t.fint(2, 1), force, 1e-8);
    t.clearForces();
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = 0, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(t.b.elfor[6], force, 1e-8);
    EXPECT_NEAR(t.sgtru[0], force / area, 1e-10);
    EXPECT_EQ(t.itsta[0], state);
    elong += du;
    EXPECT_NEAR(t.eptru[0], elong / len, 1e-15);
  };
  const double ka = e * area / len, fy = area * sig1;
  increment(step, ka * step, ka, 0);
  increment(step, 2 * ka * step, ka, 0);
  increment(step, 3 * ka * step, ka, 0);
  increment(step, fy, 0.0, 1); // yields within the increment, at a third of it
  EXPECT_NEAR(t.hitru[0], 0.2 * eps1, 1e-15) << "plastic strain";
  increment(step, fy, 0.0, 1);
  increment(step, fy, 0.0, 1);
  EXPECT_NEAR(t.hitru[0], 0.8 * eps1, 1e-15) << "accumulated plastic strain";
  increment(-2 * step, fy - 2 * ka * step, ka, 0); // elastic unloading

  // A reversal of 5 times the yield strain: the law writes its message and refuses the step.
  const double committed = t.sgtru[0];
  t.ddisp(2, 1) = -25 * step;
  std::int32_t ierr = 0;
  t.clearForces();
  sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
         Pass{.kanal = 0, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(count(scope.text(), " ** fatal error incremental stress"), 1u);
  EXPECT_NEAR(t.fint(2, 1), area * committed, 1e-8);
  EXPECT_EQ(t.sgtru[0], committed);
  EXPECT_EQ(t.itsta[0], 0);
}

// ---- moduli of the first and later passes, called directly

struct Direct {
  TrussModel t;
  std::int32_t steel = 0, kin19 = 0, concrete = 0, ro = 0;
  std::vector<std::int32_t> ip = std::vector<std::int32_t>(8, 0);
  std::vector<double> rp = std::vector<double>(24, 0.0);
  Direct() {
    steel = t.material(2.0e5, 0.0, 0);
    const double s[] = {0.001, 200.0, 0.02, 200.0, 0.05, 300.0};
    for (int k = 0; k < 6; ++k) t.field(steel, 10 + k) = s[k];
    kin19 = t.material(1.0e4, 9000.0, 19); // E of the law: sig1/eps1 = 1e4
    const double k19[] = {0.001, 10.0, 0.011, 15.0, 0.111, 16.0};
    for (int k = 0; k < 6; ++k) t.field(kin19, 10 + k) = k19[k];
    concrete = t.material(3.0e4, 70.0, 1);
    ro = t.material(1000.0, 1000.0, 15);
    const double r[] = {0.001, 1.0, 1.0, 2.0};
    for (int k = 0; k < 4; ++k) t.field(ro, 10 + k) = r[k];
    t.b.node(0, 0, 0);
    t.b.node(2, 0, 0);
    t.element(1, 2, t.gtru(0, 0, 0, 1.0));
    t.finish();
    rp[0] = 3.0; // area
    rp[7] = 0.8; // ky
    rp[8] = 0.6; // kz
  }
  TrussData data() {
    return TrussData{Span<const std::int32_t>(ip), Span<const double>(rp),
                     Span<const std::int32_t>(t.b.mtype), Span<const double>(t.b.rmtab), 23};
  }
  TrussState row() { return t.b.an.trussRow(1).load(); }
  // A force pass as the loop makes it: the trial state and its end forces go back in a commit.
  std::int32_t force(double (&f)[12], const double (&du)[12], double len, std::int32_t large,
                     std::int32_t id, ElementFault &fault, bool commit) {
    const TrussState c = row();
    TrussState trial = c;
    const std::int32_t status =
        trufor(Span<double>(f), data(), c, trial, Span<const double>(du), len, large, id, fault);
    if (status == 0 && commit) t.b.an.trussRow(1).store(trial);
    return status;
  }
};

TEST(Truss, FirstPassModuliAreElasticLaterOnesTheTangentsOfTheLaws) {
  struct Case {
    std::int32_t iter;
    std::array<std::int32_t, 3> committedState;
    std::array<double, 3> du; // D, Dv, Dw
    double et, gy, gz;
  };
  const double len = 2.0;
  const Case cases[] = {
      // Whatever the state, the first pass takes E and the G of the materials.
      {1, {1, -1, 0}, {0.01, 0.01, 0.01}, 2.0e5, 9000.0, 70.0},
      // Past the yield strain: the flat second branch of the steel, the second slope of the
      // type-19 law ((15 - 10)/(0.011 - 0.001) = 500); concrete shear stays linear.
      {2, {0, 0, 0}, {0.004, 0.006, 0.01}, 0.0, 500.0, 70.0},
      // Elastic steps: the initial slopes of the laws (type 19: sig1/eps1, not its G).
      {2, {0, 0, 0}, {0.001, 0.001, 0.01}, 2.0e5, 1.0e4, 70.0},
  };
  for (const Case &c : cases) {
    LoopScope scope;
    Direct d;
    d.ip[0] = d.steel;
    d.ip[1] = d.kin19;
    d.ip[2] = d.concrete;
    for (int k = 0; k < 3; ++k) d.t.itsta[k] = c.committedState[k];
    const double du[12] = {0, 0, 0, 0, 0, 0, c.du[0], c.du[1], c.du[2], 0, 0, 0};
    Mat<12, 12> k;
    ASSERT_EQ(trumat(k, d.data(), d.row(), Span<const double>(du), len, c.iter, 0, 9, scope.elFault,
                     scope.tr),
              0);
    EXPECT_NEAR(k(1, 1), c.et * 3.0 / len, 1e-9) << c.iter;
    EXPECT_NEAR(k(7, 1), -c.et * 3.0 / len, 1e-9);
    EXPECT_NEAR(k(2, 2), c.gy * 3.0 * 0.8 / len, 1e-9) << c.iter;
    EXPECT_NEAR(k(8, 2), -c.gy * 3.0 * 0.8 / len, 1e-9);
    EXPECT_NEAR(k(3, 3), c.gz * 3.0 * 0.6 / len, 1e-9) << c.iter;
    EXPECT_NEAR(k(9, 9), c.gz * 3.0 * 0.6 / len, 1e-9);
    // Nothing else: no rotations, no coupling between the components.
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 12; ++j)
        if (i > 9 || j > 9 || (i - 1) % 6 != (j - 1) % 6) {
          EXPECT_EQ(k(i, j), 0.0) << i << "," << j;
        }
    EXPECT_EQ(d.t.itsta, (std::vector<std::int32_t>{c.committedState[0], c.committedState[1],
                                                    c.committedState[2]}));
  }
}

// A shear component of the Ramberg-Osgood type writes the law's line whenever the law runs: in
// the stiffness from the second pass on, in every force pass.
TEST(Truss, RambergOsgoodShearWritesItsLineOnEveryCall) {
  LoopScope scope;
  Direct d;
  d.ip[2] = d.ro;
  const double du[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0.001, 0, 0, 0};
  Mat<12, 12> k;
  trumat(k, d.data(), d.row(), Span<const double>(du), 2.0, 1, 0, 9, scope.elFault, scope.tr);
  EXPECT_EQ(count(scope.text(), " epsr="), 0u);
  EXPECT_NEAR(k(3, 3), 1000.0 * 3.0 * 0.6 / 2.0, 1e-9);
  trumat(k, d.data(), d.row(), Span<const double>(du), 2.0, 2, 0, 9, scope.elFault, scope.tr);
  EXPECT_EQ(count(scope.text(), " epsr="), 1u);
  double f[12];
  d.force(f, du, 2.0, 0, 9, scope.elFault, false);
  EXPECT_EQ(count(scope.text(), " epsr="), 2u);
}

TEST(Truss, PrintLevelOneTracesTheAxialLaw) {
  LoopScope scope(1);
  Direct d;
  d.ip[0] = d.steel;
  d.t.sgtru[0] = 20.0;
  d.t.eptru[0] = 1e-4;
  const double du[12] = {0, 0, 0, 0, 0, 0, 0.004, 0, 0, 0, 0, 0};
  Mat<12, 12> k;
  trumat(k, d.data(), d.row(), Span<const double>(du), 2.0, 2, 0, 9, scope.elFault, scope.tr);
  const std::vector<std::string> ls = test::splitLines(scope.text());
  ASSERT_EQ(ls.size(), 3u) << scope.text();
  EXPECT_EQ(ls[0], " *** into trumat");
  EXPECT_EQ(ls[1], "yung=  0.0000E+00 cstat=  1 pstat=  0 for gtruss");
  EXPECT_EQ(ls[2].rfind(" current str=", 0), 0u) << ls[2];
  EXPECT_NE(ls[2].find(" sigi,epsi="), std::string::npos) << ls[2];
  // The first pass takes E without the law and writes only the entry line.
  listing().clearCaptured();
  trumat(k, d.data(), d.row(), Span<const double>(du), 2.0, 1, 0, 9, scope.elFault, scope.tr);
  EXPECT_EQ(scope.text(), " *** into trumat\n");
}

// A chord shortened to nothing within the increment has no direction under the geometry flag:
// the element is reported as degenerate and forms nothing, the state stays.
TEST(Truss, ChordShortenedToNothingIsADegenerateElement) {
  LoopScope scope;
  Direct d;
  d.ip[0] = d.steel;
  const double du[12] = {0, 0, 0, 0, 0, 0, -2.0, 0, 0, 0, 0, 0};
  Mat<12, 12> k;
  ElementFault fault;
  EXPECT_EQ(trumat(k, d.data(), d.row(), Span<const double>(du), 2.0, 2, 2, 1234, fault, scope.tr),
            1);
  EXPECT_EQ(fault.code(), code(TermCode::degenerateElement));
  for (double v : k.v) EXPECT_EQ(v, 0.0);
  EXPECT_NE(scope.text().find("element id=    1234: zero length; error code=  -4"),
            std::string::npos);
  // Under the flag 1 the axial force acts along the current chord too.
  fault = ElementFault{};
  EXPECT_EQ(trumat(k, d.data(), d.row(), Span<const double>(du), 2.0, 2, 1, 1234, fault, scope.tr),
            1);
  EXPECT_EQ(fault.code(), code(TermCode::degenerateElement));
  fault = ElementFault{};
  double f[12] = {};
  EXPECT_EQ(d.force(f, du, 2.0, 1, 1234, fault, true), 1);
  EXPECT_EQ(fault.code(), code(TermCode::degenerateElement));
  EXPECT_EQ(d.t.sgtru, std::vector<double>(3, 0.0));
  EXPECT_EQ(d.t.eptru, std::vector<double>(3, 0.0));
  // Without the flag the bar is merely crushed.
  fault = ElementFault{};
  EXPECT_EQ(d.force(f, du, 2.0, 0, 1234, fault, false), 0);
  EXPECT_LT(f[6], 0.0);
}

// ---- the frame of the general truss

// In a commit pass under the geometry flag the type-11 truss re-forms its orientation vectors on
// the current chord; the type-111 variant, a pass without commit and the flag 0 keep them.
TEST(Truss, CommitUnderTheGeometryFlagTurnsTheFrameOfType11Only) {
  struct Case {
    std::int32_t type, commit, kanal;
    bool turns;
  };
  for (const Case &c : {Case{11, 1, 1, true}, Case{11, 1, 2, true}, Case{111, 1, 1, false},
                        Case{11, 0, 1, false}, Case{11, 1, 0, false}}) {
    LoopScope scope;
    TrussModel t;
    const std::int32_t p = t.gtru(t.material(kE, 0.0), 0, 0, 1.0, 1.0, 1.0, c.type);
    t.b.node(0, 0, 0);
    t.b.node(1, 0, 0);
    t.element(1, 2, p);
    t.b.support(1, 111111);
    t.b.support(2, 111);
    t.finish();
    t.ddisp(2, 3) = 0.5; // the chord turns to (1, 0, 0.5)
    const auto dvec1 = t.b.dvec1, dvec2 = t.b.dvec2;
    std::int32_t ierr = 0;
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = c.kanal,
                .commit = c.commit > 0,
                .mode = MaterialMode::laws,
                .trace = scope.tr},
           ierr);
    ASSERT_EQ(ierr, 0);
    if (!c.turns) {
      EXPECT_EQ(t.b.dvec1, dvec1);
      EXPECT_EQ(t.b.dvec2, dvec2);
      continue;
    }
    const double r = std::sqrt(1.25);
    const double y[3] = {0, 1, 0}, z[3] = {-0.5 / r, 0, 1 / r};
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(t.b.dvec1[k], y[k % 3], 1e-15) << k;
      EXPECT_NEAR(t.b.dvec2[k], z[k % 3], 1e-15) << k;
    }
  }
}

} // namespace
} // namespace tamos
