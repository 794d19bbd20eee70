// The tangent of the two-node element kinds, held against the central-difference derivative of
// their internal forces as the loops drive both: one element whose twelve dofs are all free
// equations, sstiff's matrix against sforce's fint, at a table of committed states (stressed,
// compressed, bent, turned in space) and at states inside an increment (rigid turns of the
// committed state, with bending and stretching). The beams under large displacements are also
// held, in full, against the derivative of their end forces (lineDerivative), and a table of
// rigid motions checks that a turn of any size leaves their strains as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "beammodel.hpp"
#include "element/lineform.hpp"
#include "fibremodel.hpp"
#include "support/tangentcheck.hpp"
#include "trussmodel.hpp"

namespace tamos {
namespace {

using test::checkTangent;
using test::FibreModel;
using test::forceRowsError;
using test::LoopElement;
using test::LoopScope;
using test::SectionKit;
using test::TangentCheck;
using test::TrussModel;
using test::Vec;

// ---- the check itself, on a force whose derivative is known

TEST(TangentCheck, FindsWhatTheStiffnessLeavesOut) {
  // f(u) = A u + (b . u)^2 c has the derivative J = A + 2 (b . u) c b^T.
  const int n = 3;
  const double a[9] = {4, 1, 0, 2, 5, 1, 0, 1, 3}; // column by column, not symmetric
  const double b[3] = {1, -2, 0.5}, c[3] = {0.3, 0, -0.2};
  const Vec u = {0.2, -0.1, 0.4};
  auto force = [&](const Vec &x, Vec &f) {
    const double s = b[0] * x[0] + b[1] * x[1] + b[2] * x[2];
    for (int i = 0; i < n; ++i) {
      f[i] = s * s * c[i];
      for (int j = 0; j < n; ++j) f[i] += a[i + n * j] * x[j];
    }
  };
  const double s = b[0] * u[0] + b[1] * u[1] + b[2] * u[2]; // 0.6
  Vec jac(9);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) jac[i + n * j] = a[i + n * j] + 2 * s * c[i] * b[j];
  auto symmetric = [&](const Vec &, Vec &k) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) k[i + n * j] = (jac[i + n * j] + jac[j + n * i]) / 2;
  };
  const TangentCheck good = checkTangent(force, symmetric, u, Vec(3, 1e-4));
  EXPECT_LT(good.error, 1e-10) << good.report();
  // J11 = 4.36, J22 = 5, J33 = 2.88; |J - J^T| / 2 is largest on its scale at (2, 3):
  // |(1 + 0) - (1 + 0.48)| / 2 = 0.24 against sqrt(5 x 2.88).
  EXPECT_NEAR(good.skew, 0.24 / std::sqrt(5 * 2.88), 1e-9);

  // Without the quadratic term the stiffness misses 2 (0.6) c b^T, symmetrized; on the scale
  // sqrt(d_i d_j) (d the larger diagonal: 4.36, 5, 3) the largest gap is 0.36 at (1, 1).
  auto linear = [&](const Vec &, Vec &k) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) k[i + n * j] = (a[i + n * j] + a[j + n * i]) / 2;
  };
  const TangentCheck bad = checkTangent(force, linear, u, Vec(3, 1e-4));
  EXPECT_EQ(bad.row, 1);
  EXPECT_EQ(bad.col, 1);
  EXPECT_NEAR(bad.error, 0.36 / 4.36, 1e-9);
}

// ---- committed states of one element

constexpr double kE = 2.0e5, kG = kE / 2.6, kLen = 50.0;

// Fields of an elasto-plastic steel (trilinear type 0 with three equal stresses of 250).
const std::initializer_list<std::pair<int, double>> kSteel = {
    {10, 250 / kE}, {11, 250.0}, {12, 0.1}, {13, 250.0}, {14, 0.2}, {15, 250.0}};

// A committed state: the element runs from the origin to kLen along dir, its frame from the
// orientation vector v; the stored frames of end 1 and end 2 are then turned by turn1 and turn2
// (committed end rotations that the chord did not follow) and node 2 is moved by move2. eps is
// the committed axial strain, ky and kz the curvatures about local y and z, gxz a committed
// shear strain across z.
struct State {
  const char *name;
  std::array<double, 3> dir, v;
  std::array<double, 3> turn1, turn2, move2;
  double eps, ky, kz, gxz;
};

// clang-format off
const State kStates[] = {
    {"unstressed", {1, 0, 0}, {0, 0, 1}, {}, {}, {}, 0, 0, 0, 0},
    {"compressed", {1, 0, 0}, {0, 0, 1}, {}, {}, {}, -1e-3, 0, 0, 0},
    {"stretched", {0, 1, 0}, {1, 0, 0}, {}, {}, {}, 1e-3, 0, 0, 0},
    {"bent", {1, 0, 0}, {0, 0, 1}, {}, {}, {}, 0, 2e-5, -3e-5, 0},
    {"compressed and bent, ends turned", {0.6, 0.8, 0}, {0, 0, 1}, {0, 0, 0.02}, {0.01, 0, -0.01},
     {0.1, -0.05, 0.2}, -5e-4, 1e-5, 2e-5, 0},
    {"turned in space, sheared", {0.6, 0.48, 0.64}, {0.2, -0.3, 1}, {0.01, -0.02, 0.015},
     {-0.01, 0.03, 0.02}, {0.02, -0.03, 0.01}, -8e-4, 1.5e-5, -1e-5, 4e-4},
    {"rolled over, bent", {-0.866, 0, 0.5}, {0.5, 0, 0.866}, {0, 0.03, 0}, {0, -0.03, 0}, {},
     1e-4, 4e-5, 0, 0},
    {"ends turned far apart, bent", {1, 0, 0}, {0, 0, 1}, {0, 0.08, 0.01}, {0.02, -0.08, 0}, {},
     0, 3e-3, 0, 0},
};
// clang-format on

// Turns the stored frame of element 1 (exactly) and moves node 2 as the state says.
void commitGeometry(test::BeamModel &b, const State &s) {
  for (int a = 0; a < 2; ++a) {
    const std::array<double, 3> &t = a == 0 ? s.turn1 : s.turn2;
    const double tv[3] = {t[0], t[1], t[2]};
    Mat<3, 3> r;
    rotmat(r, tv);
    rotvec(b.an.dvec1.sub(3 * a, 3), r);
    rotvec(b.an.dvec2.sub(3 * a, 3), r);
  }
  for (int c = 0; c < 3; ++c) b.coord[3 + c] += s.move2[c];
}

Vec steps() {
  return test::nodeSteps(2, 1e-5 * kLen, 1e-6);
}

std::string where(const State &s, const TangentCheck &c) {
  return std::string(s.name) + "\n" + c.report();
}

// ---- elastic beam

// An elastic beam (A 100, Iy 1e4, Iz 2e4, J 3e4, shear factors 0.8 and 0.9) in the committed
// state s: its rod row holds the section strains.
struct OneBeam {
  test::BeamModel b;
  explicit OneBeam(const State &s) {
    const std::int32_t mat = b.material(kE, kG);
    const test::Section sec{.ax = 100, .iy = 1e4, .iz = 2e4, .ajg = 3e4, .aky = 0.8, .akz = 0.9};
    const std::int32_t p = b.property(10, mat, sec, s.v);
    b.node(0, 0, 0);
    b.node(kLen * s.dir[0], kLen * s.dir[1], kLen * s.dir[2]);
    b.element(1, 2, p);
    b.finish();
    commitGeometry(b, s);
    const double rod[6] = {s.eps, 0, s.gxz, 0, s.ky, s.kz};
    for (int k = 0; k < 6; ++k) b.rodst[k] = rod[k];
  }
  LoopElement element() { return LoopElement{b.m, b.an, b.neqns}; }
};

// ---- fibre beam

// A fibre beam of a 6 x 8 rectangle in 3 x 4 cells (shear factors 0.8, 0.9), of one linear
// material, in the committed state s: each cell holds the normal stress E (eps + z ky - y kz)
// and the shear stress G gxz across z, with the strains to match.
struct OneFibre {
  FibreModel f;
  explicit OneFibre(const State &s, std::int32_t mtype = -1,
                    std::initializer_list<std::pair<int, double>> fields = kSteel) {
    const std::int32_t mat = f.material(mtype, kE, kG, fields);
    SectionKit kit;
    kit.wall(4, 3, -3, 0, 3, 0, 8, 8, mat);
    const std::int32_t p = f.section(kit, s.v, 0.8, 0.9, 1.0);
    f.b.node(0, 0, 0);
    f.b.node(kLen * s.dir[0], kLen * s.dir[1], kLen * s.dir[2]);
    f.element(1, 2, p);
    f.finish();
    commitGeometry(f.b, s);
    const std::int64_t cell0 = f.b.iptab[8 * (p - 1) + 7];
    for (size_t c = 0; c < f.stcel.size(); ++c) {
      const double y = f.celtb[6 * (cell0 + c)], z = f.celtb[6 * (cell0 + c) + 1];
      const double e = s.eps + z * s.ky - y * s.kz;
      f.epcel[3 * c] = e;
      f.sgcel[3 * c] = kE * e;
      f.epcel[3 * c + 2] = s.gxz;
      f.sgcel[3 * c + 2] = kG * s.gxz;
    }
  }
  LoopElement element() { return LoopElement{f.b.m, f.b.an, f.b.neqns}; }
};

TEST(Tangent, FibreBeamWithYieldingCells) {
  // Steel cells (yield strain 1.25e-3) under an increment that stretches the beam by 1e-3 and
  // bends it about y by 2e-4 / unit length: the outer layer (z = 3) goes past yield, the others
  // stay elastic. With kanal 0 the geometry stays as it is and the stiffness from the second
  // pass on is the derivative of the cell stresses: the tangent of each cell's trial state.
  const State &s = kStates[0];
  LoopScope scope;
  OneFibre one(s, 0);
  LoopElement el = one.element();
  el.kanal = 0;
  Vec u(12, 0.0);
  u[6] = 1e-3 * kLen;
  u[4] = -1e-4 * kLen;
  u[10] = 1e-4 * kLen;
  const TangentCheck c = checkTangent(el.force(), el.stiffness(), u, steps());
  EXPECT_LT(c.error, 1e-7) << c.report();
  // Past yield the normal stiffness has dropped below the elastic one.
  el.iter = 1;
  const TangentCheck elastic = checkTangent(el.force(), el.stiffness(), u, steps());
  EXPECT_LT(c.K(7, 7), 0.9 * elastic.K(7, 7));
}

// ---- general truss

// A truss of three linear components (axial, two shears) in the committed state s, through the
// loops with kanal 2 (current chord, initial-stress terms).
struct OneTruss {
  TrussModel t;
  explicit OneTruss(const State &s) {
    const std::int32_t mat = t.material(kE, kG);
    const std::int32_t p = t.gtru(mat, mat, mat, 100, 0.8, 0.9, 11, s.v);
    t.b.node(0, 0, 0);
    t.b.node(kLen * s.dir[0], kLen * s.dir[1], kLen * s.dir[2]);
    t.element(1, 2, p);
    t.finish();
    commitGeometry(t.b, s);
    t.eptru[0] = s.eps;
    t.sgtru[0] = kE * s.eps;
    t.eptru[2] = s.gxz;
    t.sgtru[2] = kG * s.gxz;
  }
  LoopElement element() { return LoopElement{t.b.m, t.b.an, t.b.neqns}; }
};

TEST(Tangent, GeneralTrussAtItsCommittedStates) {
  for (const State &s : kStates) {
    LoopScope scope;
    OneTruss one(s);
    const LoopElement el = one.element();
    const TangentCheck c = checkTangent(el.force(), el.stiffness(), Vec(12, 0.0), steps());
    EXPECT_LT(c.error, 1e-7) << where(s, c);
    EXPECT_EQ(c.asym, 0.0) << where(s, c);
  }
}

// ---- within an increment

// Increments of the current load increment: translations and finite rotations of both ends.
const std::array<double, 12> kIncrement = {0.1,  -0.2, 0.05, 0.03,  0.01, -0.02,
                                           -0.3, 0.6,  0.4,  -0.02, 0.04, 0.05};

Vec increment(double f) {
  Vec u(12);
  for (int k = 0; k < 12; ++k) u[k] = f * kIncrement[k];
  return u;
}

TEST(Tangent, WithinAnIncrementTheTrussLeavesOutTermsOfSecondOrder) {
  // The truss takes the trial stress of the pass and its current chord; what it leaves out is
  // of second order: halving the increment quarters the gap.
  for (const State &s : kStates) {
    LoopScope scope;
    OneTruss tr(s);
    const LoopElement el = tr.element();
    const TangentCheck full = checkTangent(el.force(), el.stiffness(), increment(1), steps());
    const TangentCheck half = checkTangent(el.force(), el.stiffness(), increment(0.5), steps());
    EXPECT_LT(full.error, 0.1) << where(s, full);
    EXPECT_NEAR(half.error / full.error, 0.25, 0.025) << s.name;
    EXPECT_EQ(full.asym, 0.0) << where(s, full);
  }
}

// ---- beams under large displacements (analysis control above 0)

// A state inside an increment: a rigid turn by the rotation vector `turn` of the committed state
// about the middle of the element, and on top of it `deform` times kIncrement (stretching and
// bending; its rotations add to the turn's).
struct Inside {
  const char *name;
  std::array<double, 3> turn;
  double deform;
};

// A unit axis askew to every state's element.
constexpr std::array<double, 3> kSkew = {0.2 / 0.9, -0.5 / 0.9, 0.7483314773547883 / 0.9};

// clang-format off
const Inside kInside[] = {
    {"committed", {}, 0},
    {"turned 0.05 about z", {0, 0, 0.05}, 0},
    {"turned 0.3 about a skew axis", {0.3 * kSkew[0], 0.3 * kSkew[1], 0.3 * kSkew[2]}, 0},
    {"turned 0.15 about x, stretched and bent", {0.15, 0, 0}, 0.5},
    {"turned 0.3 about a skew axis, stretched and bent",
     {0.3 * kSkew[0], 0.3 * kSkew[1], 0.3 * kSkew[2]}, 0.5},
};
// clang-format on

// The increments u of the state `in` of the element on the nodes x1, x2 (their positions at the
// start of the increment).
Vec insideIncrement(const Inside &in, Span<const double> x1, Span<const double> x2) {
  const double t[3] = {in.turn[0], in.turn[1], in.turn[2]};
  Mat<3, 3> r;
  rotmat(r, t);
  Vec u(12, 0.0);
  for (int a = 0; a < 2; ++a) {
    const Span<const double> x = a == 0 ? x1 : x2;
    double d[3];
    for (int c = 0; c < 3; ++c) d[c] = x[c] - 0.5 * (x1[c] + x2[c]);
    for (int c = 0; c < 3; ++c) {
      double rd = 0;
      for (int k = 0; k < 3; ++k) rd += r(c + 1, k + 1) * d[k];
      u[static_cast<size_t>(6 * a + c)] = rd - d[c];
      u[static_cast<size_t>(6 * a + 3 + c)] = t[c];
    }
  }
  for (int k = 0; k < 12; ++k) u[static_cast<size_t>(k)] += in.deform * kIncrement[k];
  return u;
}

TEST(Tangent, TrussTurnedWithinAnIncrementUnderEitherControl) {
  // An unstressed truss turned rigidly within the increment, as the bars of a stiff roof that
  // turns with it: its strain stays zero to fourth order in the turn, so that its forces'
  // derivative has no initial-stress part, and the matrix of either control is that
  // derivative but for the terms of second order that the strain measure leaves (1 - cos of the
  // turn): halving the turn quarters the gap. (A matrix along the chord the increment started
  // from misses the turn of the axial force with the chord, a gap of first order.)
  const State &s = kStates[0];
  for (const std::int32_t kanal : {1, 2})
    for (const Inside &in : {Inside{"turned 0.05 about z", {0, 0, 0.05}, 0},
                             Inside{"turned 0.1 about a skew axis",
                                    {0.1 * kSkew[0], 0.1 * kSkew[1], 0.1 * kSkew[2]},
                                    0}}) {
      double gap[2] = {};
      for (int h = 0; h < 2; ++h) {
        LoopScope scope;
        OneTruss tr(s);
        LoopElement el = tr.element();
        el.kanal = kanal;
        Inside turn = in;
        for (double &t : turn.turn) t /= (1 + h);
        const Vec u = insideIncrement(turn, Span<const double>(tr.t.b.coord.data(), 3),
                                      Span<const double>(tr.t.b.coord.data() + 3, 3));
        const TangentCheck c = checkTangent(el.force(), el.stiffness(), u, steps());
        gap[h] = c.error;
        // The strain measure's term of second order: 1 - cos of the turn on the axial block.
        const double t = std::sqrt(dot3(turn.turn.data(), turn.turn.data()));
        EXPECT_LT(c.error, t * t) << "control " << kanal << ", " << in.name << "\n" << c.report();
      }
      EXPECT_NEAR(gap[1] / gap[0], 0.25, 0.025) << "control " << kanal << ", " << in.name;
    }
}

// The co-rotational frame of element 1 at the end of the increments u.
test::FrameFn frameAt(const Model &m, Analysis &an) {
  return [&m, &an](const Vec &u, std::array<double, 9> &r) {
    for (size_t k = 0; k < 12; ++k) an.ddisp[static_cast<std::int64_t>(k)] = u[k];
    BeamMotion g;
    ElementFault fault;
    EXPECT_EQ(beammot(g, elemEnds(m, an, 1), fault, Trace{}), 0);
    for (size_t k = 0; k < 9; ++k) r[k] = g.c1.r.v[k];
  };
}

// The derivative of element 1's end forces at the increments u (lineDerivative), global, with
// respect to the turns.
test::StiffnessFn derivative(const Model &m, Analysis &an, TakeHistory &take) {
  return [&m, &an, &take](const Vec &u, Vec &k) {
    for (size_t q = 0; q < 12; ++q) an.ddisp[static_cast<std::int64_t>(q)] = u[q];
    const std::int64_t p = m.elementRef(1).property();
    const std::int32_t type = m.prop(p).type();
    const LineElement el{
        m, an, take, 1, m.idel(1), p, m.elementRef(1).stateRow(), type, false, elemEnds(m, an, 1)};
    LineFrames fr;
    ElementFault fault;
    const Pass pass{.iteration = 2, .kanal = 2};
    ASSERT_TRUE(lineFrame(fr, lineKernels(kindOf(type).form).stiffnessFrame, el.ends, 2, true,
                          fault, Trace{}));
    Mat<12, 12> d;
    ASSERT_TRUE(lineDerivative(el, fr, pass, d));
    for (size_t q = 0; q < 144; ++q) k[q] = d.v[q];
  };
}

// The central differences of c with respect to the turns at u.
TangentCheck byTurns(TangentCheck c, const Vec &u) {
  test::toTurns(c, u);
  return c;
}

// One elastic or fibre beam in the committed state s, with its model, loops and derivative.
struct LargeBeam {
  std::unique_ptr<OneBeam> elastic;
  std::unique_ptr<OneFibre> fibre;
  LargeBeam(bool isFibre, const State &s) {
    if (isFibre)
      fibre = std::make_unique<OneFibre>(s);
    else
      elastic = std::make_unique<OneBeam>(s);
  }
  test::BeamModel &b() { return fibre ? fibre->f.b : elastic->b; }
  LoopElement element() { return fibre ? fibre->element() : elastic->element(); }
  Vec inside(const Inside &in) {
    return insideIncrement(in, Span<const double>(b().coord.data(), 3),
                           Span<const double>(b().coord.data() + 3, 3));
  }
};

TEST(Tangent, BeamsAreTheDerivativeOfTheirForcesInsideAnIncrement) {
  // The derivative of the end forces (the moduli and end forces of the trial state, every
  // initial-stress term, the turn of the end moments with the frame) against central
  // differences of the force loop, in full, with respect to the turns: at every committed state
  // and at rigid turns of 0.05 to 0.3 rad of it, with and without stretching and bending.
  for (const bool isFibre : {false, true})
    for (const State &s : kStates)
      for (const Inside &in : kInside) {
        LoopScope scope;
        LargeBeam beam(isFibre, s);
        const LoopElement el = beam.element();
        const Vec u = beam.inside(in);
        const TangentCheck c =
            byTurns(checkTangent(el.force(), derivative(el.m, el.an, *el.take), u, steps()), u);
        EXPECT_LT(test::fullError(c), 2e-7)
            << (isFibre ? "fibre beam, " : "elastic beam, ") << in.name << ", " << where(s, c);
      }
}

// Fields of an elastic-perfectly plastic steel (type 30: yield at 250 both ways, no hardening).
const std::initializer_list<std::pair<int, double>> kFlatSteel = {
    {10, 250 / kE}, {11, 250.0}, {12, -250 / kE}, {13, -250.0}, {14, 0.0}, {15, 0.0}};

TEST(Tangent, FibreBeamFullyYieldedInsideAnIncrementIsTheDerivativeOfItsForces) {
  // Cells of elastic-perfectly plastic steel, unstressed at the start of the increment, under
  // increments that turn the element by 0.15 to 0.3 rad, bend it and stretch it by about 8e-3
  // (the yield strain is 1.25e-3): every cell yields, its modulus is 0, and the element keeps
  // only its shear and twist; what remains of the derivative of its end forces is the turn of
  // the yield forces. The derivative that the element forms there is that of its
  // forces in full (the steps, strains of 1e-5 against a yield overshot by 1e-3, stay on the
  // yield lines).
  for (const State *s : {&kStates[0], &kStates[4], &kStates[5]})
    for (Inside in : {kInside[3], kInside[4]}) {
      in.deform = 0.3;
      LoopScope scope;
      OneFibre one(*s, 30, kFlatSteel);
      const LoopElement el = one.element();
      Vec u = insideIncrement(in, Span<const double>(one.f.b.coord.data(), 3),
                              Span<const double>(one.f.b.coord.data() + 3, 3));
      for (size_t k = 0; k < 3; ++k) u[6 + k] += 8e-3 * kLen * s->dir[k];
      const TangentCheck c =
          byTurns(checkTangent(el.force(), derivative(el.m, el.an, *el.take), u, steps()), u);
      EXPECT_LT(test::fullError(c), 2e-7) << in.name << ", " << where(*s, c);
      // Every cell at its yield stress in tension: the axial force is 250 times the area, 48.
      Vec f(12);
      el.force()(u, f);
      std::array<double, 9> r{};
      frameAt(el.m, el.an)(u, r);
      EXPECT_NEAR(r[0] * f[6] + r[1] * f[7] + r[2] * f[8], 250.0 * 48, 1e-9 * 250 * 48)
          << in.name << ", " << s->name;
    }
}

TEST(Tangent, BeamsAtRigidTurnsOfTheirCommittedStatesTakeTheSymmetricDerivative) {
  // At a committed state, and at a rigid turn of it (whose trial stresses are the committed
  // ones), the loops' matrix under control 2 is the symmetric part of the derivative but for the
  // turn of the end moments with the element's frame, which it leaves out.
  for (const bool isFibre : {false, true})
    for (const State &s : kStates)
      for (const Inside &in : kInside) {
        if (in.deform != 0) continue;
        LoopScope scope;
        LargeBeam beam(isFibre, s);
        const LoopElement el = beam.element();
        const Vec u = beam.inside(in);
        const TangentCheck c = byTurns(checkTangent(el.force(), el.stiffness(), u, steps()), u);
        const TangentCheck w = test::withFrameTurn(c, el.force(), frameAt(el.m, el.an), u, steps());
        const std::string what =
            std::string(isFibre ? "fibre beam, " : "elastic beam, ") + in.name + ", ";
        EXPECT_LT(w.error, 1e-7) << what << where(s, w);
        EXPECT_EQ(c.asym, 0.0) << what << s.name;
      }
}

TEST(Tangent, BeamsWithinAnIncrementTakeTheCommittedStresses) {
  // Inside an increment that stretches and bends the element, the initial-stress terms of the
  // loops' matrix take the committed stresses where the forces have the trial ones: the gap to
  // the symmetric part of the derivative (frame turn aside) halves with the deformation.
  const Inside full{"turned 0.3 about a skew axis, stretched and bent",
                    {0.3 * kSkew[0], 0.3 * kSkew[1], 0.3 * kSkew[2]},
                    0.2};
  Inside half = full;
  half.deform /= 2;
  for (const bool isFibre : {false, true})
    for (const State &s : kStates) {
      double gap[2] = {};
      for (int h = 0; h < 2; ++h) {
        LoopScope scope;
        LargeBeam beam(isFibre, s);
        const LoopElement el = beam.element();
        const Vec u = beam.inside(h == 0 ? full : half);
        const TangentCheck c = byTurns(checkTangent(el.force(), el.stiffness(), u, steps()), u);
        gap[h] = test::withFrameTurn(c, el.force(), frameAt(el.m, el.an), u, steps()).error;
      }
      const std::string what = std::string(isFibre ? "fibre beam, " : "elastic beam, ") + s.name;
      EXPECT_LT(gap[0], 0.05) << what;
      EXPECT_NEAR(gap[1] / gap[0], 0.5, 0.05) << what;
    }
}

TEST(Tangent, BeamsWithinAnIncrementTakeTheStressesOfThePassWhenAsked) {
  // The pass that takes the stresses of the pass (as an increment that spends a prestress does
  // from its second pass): inside an increment that stretches and bends the element, the loops'
  // matrix is the symmetric part of the derivative (frame turn aside), the gap that the committed
  // stresses leave gone.
  const Inside in{"turned 0.3 about a skew axis, stretched and bent",
                  {0.3 * kSkew[0], 0.3 * kSkew[1], 0.3 * kSkew[2]},
                  0.2};
  for (const bool isFibre : {false, true})
    for (const State &s : kStates) {
      LoopScope scope;
      LargeBeam beam(isFibre, s);
      LoopElement el = beam.element();
      el.trialStresses = true;
      const Vec u = beam.inside(in);
      const TangentCheck c = byTurns(checkTangent(el.force(), el.stiffness(), u, steps()), u);
      const TangentCheck w = test::withFrameTurn(c, el.force(), frameAt(el.m, el.an), u, steps());
      EXPECT_LT(w.error, 1e-6) << (isFibre ? "fibre beam, " : "elastic beam, ") << where(s, w);
    }
}

// ---- rigid motions

TEST(RigidMotion, TwoNodeBeamsTurnedWithinOneIncrement) {
  // An element turned rigidly within one increment by 0.5, 1.5 or 3 rad about x, y, z or a skew
  // axis (its middle kept in place): unstressed, it carries no end forces, to rounding (E A 2e7
  // for the elastic beam, 9.6e6 for the fibre beam); stressed, its end forces are the committed
  // ones turned with it.
  struct Axis {
    const char *name;
    std::array<double, 3> n;
  };
  const Axis axes[] = {{"x", {1, 0, 0}}, {"y", {0, 1, 0}}, {"z", {0, 0, 1}}, {"skew", kSkew}};
  for (const bool isFibre : {false, true})
    for (const State *s : {&kStates[0], &kStates[5], &kStates[7]})
      for (const Axis &ax : axes)
        for (const double angle : {0.5, 1.5, 3.0}) {
          LoopScope scope;
          LargeBeam beam(isFibre, *s);
          const LoopElement el = beam.element();
          const std::array<double, 3> &n = ax.n;
          const Inside in{ax.name, {angle * n[0], angle * n[1], angle * n[2]}, 0};
          Vec f0(12, 0.0), f(12, 0.0);
          el.force()(Vec(12, 0.0), f0);
          el.force()(beam.inside(in), f);
          const double t[3] = {in.turn[0], in.turn[1], in.turn[2]};
          Mat<3, 3> r;
          rotmat(r, t);
          double big = 1e-9;
          for (double v : f0) big = std::max(big, std::abs(v));
          for (int blk = 0; blk < 12; blk += 3)
            for (int i = 0; i < 3; ++i) {
              double want = 0;
              for (int k = 0; k < 3; ++k)
                want += r(i + 1, k + 1) * f0[static_cast<size_t>(blk + k)];
              EXPECT_NEAR(f[static_cast<size_t>(blk + i)], want, 1e-9 * std::max(big, kE))
                  << (isFibre ? "fibre beam, " : "elastic beam, ") << s->name << ", " << ax.name
                  << " " << angle << ", dof " << blk + i + 1;
            }
          if (s == &kStates[0]) {
            for (double v : f) EXPECT_LT(std::abs(v), 1e-7) << ax.name << " " << angle;
          }
        }
}

TEST(RigidMotion, StiffBeamFarFromTheOriginKeepsOnlyTheRoundingOfItsDisplacements) {
  // An elastic beam of E A / L = 4e15 whose nodes stand 1e6 from the origin, moved rigidly
  // within one increment (translated by 20 and turned by 1e-3 about a skew axis): its end forces
  // are the rounding of its displacements (E A / L times a few 1e-16 of their 20), not that of
  // where it stands (E A / L times a few 1e-10, the rounding of a coordinate of 1e6), which its
  // chord's stretch, taken as the difference of its current and its initial length, carried.
  for (const double far : {0.0, 1.0e6}) {
    LoopScope scope;
    test::BeamModel b;
    const std::int32_t mat = b.material(kE, kG);
    const test::Section sec{.ax = 1e12, .iy = 1e4, .iz = 2e4, .ajg = 3e4, .aky = 0.8, .akz = 0.9};
    const std::int32_t p = b.property(10, mat, sec, {0, 0, 1});
    const std::array<double, 3> o{far, -far, far}, dir{0.6, 0.48, 0.64};
    b.node(o[0], o[1], o[2]);
    b.node(o[0] + kLen * dir[0], o[1] + kLen * dir[1], o[2] + kLen * dir[2]);
    b.element(1, 2, p);
    b.finish();
    const LoopElement el{b.m, b.an, b.neqns};
    const Inside in{
        "turned 1e-3 about a skew axis", {1e-3 * kSkew[0], 1e-3 * kSkew[1], 1e-3 * kSkew[2]}, 0};
    Vec u = insideIncrement(in, Span<const double>(b.coord.data(), 3),
                            Span<const double>(b.coord.data() + 3, 3));
    const double move[3] = {20, -3, 7};
    for (int a = 0; a < 2; ++a)
      for (int c = 0; c < 3; ++c) u[static_cast<size_t>(6 * a + c)] += move[c];
    Vec f(12, 0.0);
    el.force()(u, f);
    const double ea = kE * sec.ax;
    for (int k = 0; k < 12; ++k)
      EXPECT_LT(std::abs(f[static_cast<size_t>(k)]), 1e-14 * ea * (k % 6 < 3 ? 1.0 : kLen))
          << "1e" << (far > 0 ? 6 : 0) << " from the origin, dof " << k + 1;
  }
}

} // namespace
} // namespace tamos
