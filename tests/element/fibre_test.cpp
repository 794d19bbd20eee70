// The two-node fibre beam: its stiffness and forces against the elastic beam and the closed forms
// of a layered rectangle (bending stiffness, moment-curvature of an elasto-plastic section up to
// the plastic moment), the commit rule, the error codes of the force pass, imposed strains, the
// initial-stress matrix, its wiring into the element loops and the older uncalled forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "beammodel.hpp"
#include "element/element.hpp"
#include "fibremodel.hpp"

namespace tamos {
namespace {

using test::BeamModel;
using test::FibreModel;
using test::LoopScope;
using test::rectangle;
using test::Section;
using test::SectionKit;

constexpr double kE = 2.0e5, kG = 8.0e4;

// Elasto-plastic steel (trilinear type 0 with three equal stresses): E, yield stress sy.
constexpr double kSy = 250.0;
std::int32_t steel(FibreModel &f) {
  return f.material(0, kE, kG,
                    {{10, kSy / kE}, {11, kSy}, {12, 0.1}, {13, kSy}, {14, 0.2}, {15, kSy}});
}

// One fibre beam from (0, 0, 0) to (len, 0, 0), local z = global z.
struct OneBeam {
  FibreModel f;
  std::int32_t prop = 0;
  double len;
  Trace tr{-1}; // the print level of its passes
  explicit OneBeam(double l) : len(l) {}
  void build(const SectionKit &kit, double ky = 1, double kz = 1, double kt = 1) {
    prop = f.section(kit, {0, 0, 1}, ky, kz, kt);
    f.b.node(0, 0, 0);
    f.b.node(len, 0, 0);
    f.element(1, 2, prop);
    f.finish();
  }
  BeamFrame frame(std::array<double, 12> du = {}) const { return test::straightFrame(len, du); }
  Mat<12, 12> stiffness(std::int32_t iter, std::int32_t kanal, std::array<double, 12> du = {},
                        Mat<12, 12> *ks = nullptr) const {
    Mat<12, 12> k, s;
    sfibmat(k, s, 0, frame(du), f.tables(prop), FibreCellsIn(f.cells()), iter, kanal, 1001, tr);
    if (ks) *ks = s;
    return k;
  }
  std::array<double, 12> forces(std::array<double, 12> du, std::int32_t pass, std::int32_t commit,
                                std::int32_t &ierr) {
    std::array<double, 12> out{};
    sfibfor(Span<double>(out.data(), 12), 0, frame(du), f.tables(prop), f.cells(),
            CellRun{.laws = pass, .commit = commit > 0, .id = 1001, .tr = tr}, ierr);
    return out;
  }
};

// Pure bending about local y: the end rotations -/+ kappa L / 2 give exx = z kappa.
std::array<double, 12> curvature(double kappa, double len) {
  std::array<double, 12> du{};
  du[4] = -kappa * len / 2;
  du[10] = kappa * len / 2;
  return du;
}

TEST(FibreBeam, OneElasticMaterialGivesTheStiffnessAndForcesOfTheElasticBeam) {
  // A 4 x 3 cell rectangle on a skew element, shear factors 0.8, 0.7 and torsion factor 0.9,
  // against the elastic beam with the section's own A, I, J (J times the torsion factor).
  const double b = 0.3, h = 0.5, ky = 0.8, kz = 0.7, kt = 0.9;
  const std::array<double, 3> p2{1.2, -0.9, 2.0}, v{0.3, 1.0, 0.2};
  LoopScope scope;
  FibreModel fm;
  const std::int32_t mat = fm.material(-1, kE, kG);
  const std::int32_t prop = fm.section(rectangle(b, h, 4, 3, mat), v, ky, kz, kt);
  fm.b.node(0, 0, 0), fm.b.node(p2[0], p2[1], p2[2]);
  fm.element(1, 2, prop);
  const double *rp = &fm.b.rptab[24 * (prop - 1)];
  // The section properties: A = b h, Iy = b h^3/12 (1 - 1/16), Iz = h b^3/12 (1 - 1/9).
  EXPECT_NEAR(rp[0], b * h, 1e-15);
  EXPECT_NEAR(rp[3], b * h * h * h / 12 * (1 - 1.0 / 16), 1e-15);
  EXPECT_NEAR(rp[4], h * b * b * b / 12 * (1 - 1.0 / 9), 1e-15);

  BeamModel eb;
  const std::int32_t emat = eb.material(kE, kG);
  const Section s{.ax = rp[0],
                  .gy = rp[1],
                  .gz = rp[2],
                  .iy = rp[3],
                  .iz = rp[4],
                  .iyz = rp[5],
                  .ajg = rp[6] * kt,
                  .aky = ky,
                  .akz = kz};
  const std::int32_t eprop = eb.property(10, emat, s, v);
  eb.node(0, 0, 0), eb.node(p2[0], p2[1], p2[2]);
  eb.element(1, 2, eprop);

  // Stiffness, both models free (12 equations).
  eb.finish();
  scope.fault = sstiff(eb.m, eb.an, scope.take, eb.neqns,
                       Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  fm.finish();
  scope.fault = sstiff(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
                       Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  ASSERT_EQ(fm.b.neqns, 12);
  double big = 0;
  for (int i = 1; i <= 12; ++i) big = std::max(big, std::abs(eb.k(i, i)));
  for (int i = 1; i <= 12; ++i)
    for (int j = i; j <= 12; ++j) EXPECT_NEAR(fm.b.k(i, j), eb.k(i, j), 1e-12 * big) << i << j;

  // Forces of the same increments, elastic (pass 0) and through the material law (pass 1).
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1e-3, 1e-3);
  for (std::int32_t pass : {0, 1}) {
    for (size_t k = 0; k < 12; ++k) fm.b.ddisp[k] = eb.ddisp[k] = u(gen);
    std::fill(fm.b.fint.begin(), fm.b.fint.end(), 0.0);
    std::fill(eb.fint.begin(), eb.fint.end(), 0.0);
    std::int32_t ierr = 7, eerr = 7;
    sforce(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
           Pass{.kanal = 0,
                .commit = true,
                .mode = (pass == 0 ? MaterialMode::elastic : MaterialMode::laws),
                .trace = scope.tr},
           ierr);
    sforce(eb.m, eb.an, scope.take, eb.neqns,
           Pass{.kanal = 0,
                .commit = true,
                .mode = (pass == 0 ? MaterialMode::elastic : MaterialMode::laws),
                .trace = scope.tr},
           eerr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(eerr, 0);
    double fbig = 0;
    for (double x : eb.fint) fbig = std::max(fbig, std::abs(x));
    for (size_t k = 0; k < 12; ++k) {
      EXPECT_NEAR(fm.b.fint[k], eb.fint[k], 1e-12 * fbig) << pass << " " << k;
      EXPECT_NEAR(fm.b.elfor[k], eb.elfor[k], 1e-12 * fbig) << pass << " " << k;
    }
    // The commit pass restarts from the stored stresses: reset both models.
    std::fill(fm.sgcel.begin(), fm.sgcel.end(), 0.0);
    std::fill(eb.rodst.begin(), eb.rodst.end(), 0.0);
  }
}

TEST(FibreBeam, RectangleOfNLayersBendsWithEIOneMinusOneOverNSquared) {
  // n layers across z, one cell across y: Iy = b h^3/12 (1 - 1/n^2), Iz = 0; the bending part
  // of the stiffness K(theta_y1, theta_y1) - K(theta_y1, theta_y2) = 2 E Iy / L (the shear terms
  // are equal in both), the axial term E A / L.
  const double b = 0.2, h = 0.6, len = 3.0;
  for (std::int32_t n : {1, 2, 3, 4, 10}) {
    LoopScope scope;
    OneBeam ob(len);
    const std::int32_t mat = ob.f.material(-1, kE, kG);
    ob.build(rectangle(b, h, n, 1, mat));
    const Mat<12, 12> k = ob.stiffness(1, 0);
    const double iy = b * h * h * h / 12 * (1 - 1.0 / (n * n));
    EXPECT_NEAR(k(5, 5) - k(5, 11), 2 * kE * iy / len, 1e-9 * kE * b * h * h * h / len) << n;
    EXPECT_NEAR(k(6, 6) - k(6, 12), 0.0, 1e-9 * kE * b * h * h * h / len) << n;
    EXPECT_NEAR(k(1, 1), kE * b * h / len, 1e-9 * kE * b * h / len) << n;
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 12; ++j) EXPECT_EQ(k(i, j), k(j, i));
  }
}

TEST(FibreBeam, SteelSectionReachesThePlasticMomentUnderBending) {
  // Rectangle 100 x 200 of 8 steel layers, sy = 250: under growing curvature each layer carries
  // E z kappa up to +/- sy, so M(kappa) = sum A_i z_i min(E |z_i| kappa, sy) sign(z_i); with all
  // layers yielded the moment is the plastic moment sy b h^2 / 4 (exact for an even count).
  const double b = 100, h = 200, len = 1000, ky = 2 * kSy / kE / h;
  const std::int32_t n = 8;
  LoopScope scope;
  OneBeam ob(len);
  const std::int32_t mat = steel(ob.f);
  ob.build(rectangle(b, h, n, 1, mat));
  const double mp = kSy * b * h * h / 4;
  const double dk = ky / 4;
  double kappa = 0;
  for (int step = 1; step <= 40; ++step) {
    kappa += dk;
    std::int32_t ierr = 0;
    const std::array<double, 12> f = ob.forces(curvature(dk, len), 1, 1, ierr);
    ASSERT_EQ(ierr, 0);
    double m = 0;
    for (int i = 1; i <= n; ++i) {
      const double z = h / 2 - (i - 0.5) * h / n;
      const double s = std::clamp(kE * z * kappa, -kSy, kSy);
      m += b * h / n * z * s;
    }
    EXPECT_NEAR(f[10], m, 1e-9 * mp) << step;
    EXPECT_NEAR(f[4], -m, 1e-9 * mp) << step;
    EXPECT_NEAR(f[0], 0.0, 1e-9 * mp / h) << step; // no axial force
  }
  std::int32_t ierr = 0;
  const std::array<double, 12> f = ob.forces({}, 1, 0, ierr);
  EXPECT_NEAR(f[10], mp, 1e-9 * mp);
  // Tangent: elastic in the first pass of an increment; with a further curvature increment
  // every layer goes on yielding and the bending tangent is 0.
  const double iy = b * h * h * h / 12 * (1 - 1.0 / (n * n));
  Mat<12, 12> k = ob.stiffness(1, 0, curvature(dk, len));
  EXPECT_NEAR(k(5, 5) - k(5, 11), 2 * kE * iy / len, 1e-9 * kE * iy / len);
  k = ob.stiffness(2, 0, curvature(dk, len));
  EXPECT_NEAR(k(5, 5) - k(5, 11), 0.0, 1e-9 * kE * iy / len);
  // Unloading is elastic again.
  k = ob.stiffness(2, 0, curvature(-dk, len));
  EXPECT_NEAR(k(5, 5) - k(5, 11), 2 * kE * iy / len, 1e-9 * kE * iy / len);
}

TEST(FibreBeam, PassWithoutCommitLeavesTheCellStatesBitIdentical) {
  // Steel cantilever of two elements after three committed plastic steps: passes without commit
  // give the same forces every time and change no state word; the commit pass does.
  LoopScope scope;
  FibreModel fm;
  const std::int32_t mat = steel(fm);
  const std::int32_t prop = fm.section(rectangle(100, 200, 6, 2, mat));
  fm.b.node(0, 0, 0), fm.b.node(500, 0, 0), fm.b.node(1000, 0, 0);
  fm.element(1, 2, prop);
  fm.element(2, 3, prop);
  fm.b.support(1, 111111);
  fm.finish();
  ASSERT_EQ(fm.numcel, 24);
  auto push = [&](double w, std::int32_t commit) {
    fm.b.ddisp[6 * 2 + 2] = w; // tip deflection along z
    fm.b.ddisp[6 * 2 + 4] = -1.5 * w / 1000;
    fm.b.ddisp[6 * 1 + 2] = w * 5 / 16;
    fm.b.ddisp[6 * 1 + 4] = -1.5 * w / 1000 * 3 / 4;
    std::fill(fm.b.fint.begin(), fm.b.fint.end(), 0.0);
    std::int32_t ierr = 7;
    sforce(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
           Pass{.kanal = 0, .commit = commit > 0, .mode = MaterialMode::laws, .trace = scope.tr},
           ierr);
    EXPECT_EQ(ierr, 0);
    return fm.b.fint;
  };
  for (int s = 0; s < 3; ++s) push(-6.0, 1);
  const FibreModel::State before = fm.state();
  EXPECT_NE(std::count(fm.stcel.begin(), fm.stcel.end(), 1), 0) << "some cells have yielded";
  const std::vector<double> elfor = fm.b.elfor;
  const std::vector<double> f1 = push(-4.0, 0);
  const std::vector<double> f2 = push(-4.0, 0);
  EXPECT_EQ(f1, f2);
  EXPECT_TRUE(fm.state() == before);
  EXPECT_EQ(fm.b.elfor, elfor);
  push(-4.0, 1);
  EXPECT_FALSE(fm.state() == before);
  EXPECT_NE(fm.b.elfor, elfor);
}

TEST(FibreBeam, UltimateStrainsOfTheConcreteLawsEndTheForcePass) {
  // An axial strain eps committed in a linear-analysis pass (pass 0, commit 1) on a section of
  // one material: types 1, 2, 3 compare it with -(field 6) and field 7, strictly; other types
  // never. L = 2, b = 0.25, h = 0.5 keep the strain exact.
  struct Case {
    std::int32_t type;
    double eps;
    std::int32_t code;
  };
  const double epsu = 0.0035, epsut = 0.001;
  const Case cases[] = {
      {2, -epsu, 0},    {2, -epsu * 1.001, -10}, {2, epsut, 0}, {2, epsut * 1.01, -11},
      {1, -0.004, -10}, {3, 0.002, -11},         {0, -0.1, 0},  {-1, 0.1, 0},
      {5, -0.1, 0}};
  for (const Case &c : cases) {
    LoopScope scope;
    OneBeam ob(2.0);
    const std::int32_t mat = ob.f.material(c.type, 3.0e4, 1.2e4, {{6, epsu}, {7, epsut}});
    ob.build(rectangle(0.25, 0.5, 2, 1, mat));
    std::array<double, 12> du{};
    du[6] = 2 * c.eps;
    std::int32_t ierr = 0;
    ob.forces(du, 0, 1, ierr);
    EXPECT_EQ(ierr, c.code) << c.type << " " << c.eps;
    EXPECT_EQ(ob.f.epcel[0], c.eps);
    const std::string text = scope.text();
    if (c.code == -10) {
      EXPECT_NE(text.find(" **error * ultimate strain(compress) over ** elid=        1001\n"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find(" epsi="), std::string::npos);
      EXPECT_NE(text.find(" epsu="), std::string::npos);
    } else if (c.code == -11) {
      EXPECT_NE(text.find(" **error  ultimate strain(tension) over ** elid=        1001\n"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find(" epsut="), std::string::npos);
    } else {
      EXPECT_EQ(text, "");
    }
  }
}

TEST(FibreBeam, UltimateStrainOfAnEarlyCellReachesTheCaller) {
  // Block 1 of concrete (type 2) crushes, block 2 of linear material is sound. Pass 0 goes
  // through every cell and returns -10; pass 1 stops at the next cell that reaches the law,
  // with the " elid=" line, and commits nothing of it.
  for (std::int32_t pass : {0, 1}) {
    LoopScope scope;
    OneBeam ob(2.0);
    const std::int32_t conc = ob.f.material(2, 3.0e4, 1.2e4,
                                            {{6, 0.001},
                                             {7, 0.1},
                                             {8, 1e-4},
                                             {9, 5e-4},
                                             {10, 0.001},
                                             {11, 30},
                                             {12, 0.002},
                                             {13, 35},
                                             {14, 0.0035},
                                             {15, 36}});
    const std::int32_t lin = ob.f.material(-1, 3.0e4, 1.2e4);
    SectionKit kit;
    kit.wall(1, 1, -0.125, 0.25, 0.125, 0.25, 0.5, 0.5, conc);
    kit.wall(1, 1, -0.125, -0.25, 0.125, -0.25, 0.5, 0.5, lin);
    ob.build(kit);
    // Committed: the concrete cell already beyond its ultimate strain.
    ob.f.epcel[0] = -0.002;
    std::array<double, 12> du{};
    du[6] = -2e-5; // small further shortening: below every law limit
    std::int32_t ierr = 0;
    ob.forces(du, pass, 1, ierr);
    EXPECT_EQ(ierr, -10) << pass;
    const std::string text = scope.text();
    EXPECT_NE(text.find("ultimate strain(compress)"), std::string::npos);
    if (pass == 0) {
      EXPECT_EQ(text.find(" elid=    1001\n"), std::string::npos) << text;
      EXPECT_DOUBLE_EQ(ob.f.epcel[3], -1e-5); // cell 2 committed
    } else {
      EXPECT_NE(text.find(" elid=    1001\n"), std::string::npos) << text;
      EXPECT_EQ(ob.f.epcel[3], 0.0); // cell 2 not committed
    }
  }
}

TEST(FibreBeam, TrilinearReversalEndsTheLoopWithMinusNine) {
  // Element 1: steel at the yield stress in tension; an increment that reverses it past the
  // yield stress in compression: -9, the " elid=" line, nothing stored, element 2 not
  // assembled.
  LoopScope scope;
  FibreModel fm;
  const std::int32_t mat = steel(fm);
  const std::int32_t prop = fm.section(rectangle(10, 10, 1, 1, mat));
  fm.b.node(0, 0, 0), fm.b.node(100, 0, 0), fm.b.node(200, 0, 0);
  fm.element(1, 2, prop);
  fm.element(2, 3, prop);
  fm.finish();
  fm.sgcel[0] = kSy;
  fm.stcel[0] = 1;
  fm.b.ddisp[6] = -100 * 3 * kSy / kE; // strain -3 eps_y on element 1, +3 eps_y on element 2
  const FibreModel::State before = fm.state();
  std::int32_t ierr = 0;
  sforce(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
         Pass{.kanal = 0, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr}, ierr);
  EXPECT_EQ(ierr, -9);
  EXPECT_TRUE(fm.state() == before);
  for (double v : fm.b.fint) EXPECT_EQ(v, 0.0);
  const std::string text = scope.text();
  EXPECT_NE(text.find(" ** fatal error incremental stress"), std::string::npos) << text;
  EXPECT_NE(text.find(" elid=    1001\n"), std::string::npos) << text;
}

TEST(FibreBeam, CellJacobianNotAboveTheLimitEndsTheForcePassWithMinusFive) {
  // A section 1e-4 x 1e-4 on a beam of length 0.01: det = 1.25e-11 for every cell.
  LoopScope scope;
  FibreModel fm;
  const std::int32_t mat = fm.material(-1, kE, kG);
  const std::int32_t prop = fm.section(rectangle(1e-4, 1e-4, 2, 1, mat));
  fm.b.node(0, 0, 0), fm.b.node(0.01, 0, 0);
  fm.element(1, 2, prop);
  fm.finish();
  scope.fault = sstiff(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
                       Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  const std::string msg = "  **determinant is too small to calculate the reverse **det=";
  std::string text = scope.text();
  EXPECT_NE(text.find(msg), std::string::npos) << text;
  for (double v : fm.b.stiff) EXPECT_EQ(v, 0.0); // both cells left out
  for (std::int32_t pass : {0, 1}) {
    listing().clearCaptured();
    fm.b.ddisp[6] = 1e-6;
    std::int32_t ierr = 0;
    sforce(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
           Pass{.kanal = 0,
                .commit = true,
                .mode = (pass == 0 ? MaterialMode::elastic : MaterialMode::laws),
                .trace = scope.tr},
           ierr);
    EXPECT_EQ(ierr, -5) << pass;
    text = scope.text();
    // Pass 1 leaves after the first cell, pass 0 reports every cell.
    size_t count = 0;
    for (size_t at = text.find(msg); at != std::string::npos; at = text.find(msg, at + 1)) ++count;
    EXPECT_EQ(count, pass == 1 ? 1u : 2u) << text;
    EXPECT_EQ(text.find(" elid=    1001\n") != std::string::npos, pass == 1) << text;
    for (double v : fm.epcel) EXPECT_EQ(v, 0.0);
  }
}

TEST(FibreBeam, ImposedStrainAndCellFactor) {
  // One cell, L = 2, b = 0.25, h = 0.5 (exact strains). eicel eps0 with no displacement gives the
  // stress -E eps0 and leaves epcel alone; eacel 0 freezes the stress whatever the increment and
  // removes the cell from K0; eacel 1/2 halves it.
  LoopScope scope;
  OneBeam ob(2.0);
  const std::int32_t mat = ob.f.material(-1, kE, kG);
  ob.build(rectangle(0.25, 0.5, 1, 1, mat));
  const double area = 0.125;
  ob.f.eicel[0] = 1e-4;
  std::int32_t ierr = 0;
  std::array<double, 12> f = ob.forces({}, 1, 1, ierr);
  EXPECT_DOUBLE_EQ(ob.f.sgcel[0], -kE * 1e-4);
  EXPECT_EQ(ob.f.epcel[0], 0.0);
  EXPECT_DOUBLE_EQ(f[6], -kE * 1e-4 * area); // the tension it takes to hold the length
  ob.f.eicel[0] = 0;
  ob.f.eacel[0] = 0.0;
  std::array<double, 12> du{};
  du[6] = 2e-3;
  du[8] = 1e-3;
  f = ob.forces(du, 1, 1, ierr);
  EXPECT_DOUBLE_EQ(ob.f.sgcel[0], -kE * 1e-4);
  EXPECT_EQ(ob.f.sgcel[2], 0.0);
  EXPECT_DOUBLE_EQ(ob.f.epcel[0], 1e-3); // the strain from the displacements all the same
  for (double v : ob.stiffness(1, 0).v) EXPECT_EQ(v, 0.0);
  ob.f.eacel[0] = 1.0;
  const Mat<12, 12> full = ob.stiffness(1, 0);
  ob.f.eacel[0] = 0.5;
  const Mat<12, 12> half = ob.stiffness(1, 0);
  for (int k = 0; k < 144; ++k) EXPECT_DOUBLE_EQ(half.v[k], full.v[k] / 2);
  EXPECT_EQ(ierr, 0);
}

TEST(FibreBeam, BlocksOfZeroModulusAreSwitchedOff) {
  // Block 1 of E = 0 (G not 0): no stiffness, no force, its state kept; block 2 of E < 0 is
  // integrated. The older form fibmat integrates block 1's shear all the same.
  LoopScope scope;
  OneBeam ob(2.0);
  const std::int32_t off = ob.f.material(-1, 0.0, kG);
  const std::int32_t neg = ob.f.material(-1, -kE, kG);
  SectionKit kit;
  kit.wall(1, 1, -0.125, 0.25, 0.125, 0.25, 0.5, 0.5, off);
  kit.wall(1, 1, -0.125, -0.25, 0.125, -0.25, 0.5, 0.5, neg);
  ob.build(kit);
  const double area = 0.125;
  const Mat<12, 12> k = ob.stiffness(1, 0);
  EXPECT_DOUBLE_EQ(k(1, 1), -kE * area / 2);
  EXPECT_DOUBLE_EQ(k(2, 2), kG * area / 2); // shear of block 2 only
  Mat<12, 12> old, ks;
  fibmat(old, ks, 0, ob.frame(), ob.f.tables(ob.prop), FibreCellsIn(ob.f.cells()), 1, 0, 1001,
         scope.tr);
  EXPECT_DOUBLE_EQ(old(1, 1), -kE * area / 2);
  EXPECT_DOUBLE_EQ(old(2, 2), 2 * kG * area / 2);
  ob.f.sgcel[0] = 5.0;
  std::array<double, 12> du{};
  du[6] = 2e-4;
  std::int32_t ierr = 0;
  const std::array<double, 12> f = ob.forces(du, 1, 1, ierr);
  EXPECT_EQ(ob.f.sgcel[0], 5.0);
  EXPECT_EQ(ob.f.epcel[0], 0.0);
  EXPECT_DOUBLE_EQ(ob.f.sgcel[3], -kE * 1e-4);
  EXPECT_DOUBLE_EQ(f[6], -kE * 1e-4 * area);
}

TEST(FibreBeam, SectionWithoutRecordsGivesNoStiffnessAndNoForces) {
  LoopScope scope;
  OneBeam ob(2.0);
  ob.f.material(-1, kE, kG);
  ob.build(SectionKit{});
  for (double v : ob.stiffness(2, 2).v) EXPECT_EQ(v, 0.0);
  std::array<double, 12> du{};
  du[6] = 1e-3;
  std::int32_t ierr = 0;
  for (double v : ob.forces(du, 1, 1, ierr)) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(ierr, 0);
}

TEST(FibreBeam, InitialStressMatrixUnderKanalTwoIsThatOfTheAxialForceOnTheBentAxis) {
  // A committed uniform axial stress s on a 4 x 4 rectangle, no increment, first pass, through
  // the loop: the end forces are -N, +N along x (N = s A), no moments. The matrix of kanal 2 is
  // that of kanal 0 plus the initial-stress matrix of the axial force on the bent axis of a
  // cubic beam, N / (30 L) [36 3L -36 3L; 3L 4L^2 -3L -L^2; -36 -3L 36 -3L; 3L -L^2 -3L 4L^2] on
  // (v1, rz1, v2, rz2) and the same with the signs of the rotations turned on (w1, ry1, w2,
  // ry2), and nothing else. kanal 1 adds nothing. A cell whose factor eacel is 0 still carries
  // its stress into those terms.
  const double b = 0.4, h = 0.6, len = 2.0, s = -30.0;
  const double L = len;
  const double cubic[4][4] = {{36, 3 * L, -36, 3 * L},
                              {3 * L, 4 * L * L, -3 * L, -L * L},
                              {-36, -3 * L, 36, -3 * L},
                              {3 * L, -L * L, -3 * L, 4 * L * L}};
  for (const double factor : {1.0, 0.0}) {
    LoopScope scope;
    OneBeam ob(len);
    const std::int32_t mat = ob.f.material(-1, kE, kG);
    ob.build(rectangle(b, h, 4, 4, mat));
    for (size_t r = 0; r < 16; ++r) ob.f.sgcel[3 * r] = s;
    std::fill(ob.f.eacel.begin(), ob.f.eacel.end(), factor);
    const double n = s * b * h;
    auto matrix = [&](std::int32_t kanal) {
      BeamModel &m = ob.f.b;
      std::fill(m.stiff.begin(), m.stiff.end(), 0.0);
      EXPECT_EQ(sstiff(m.m, m.an, scope.take, m.neqns, Pass{.iteration = 1, .kanal = kanal}), 0);
      Mat<12, 12> k;
      for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j)
          k(i, j) =
              m.k(m.eq((i - 1) / 6 + 1, (i - 1) % 6 + 1), m.eq((j - 1) / 6 + 1, (j - 1) % 6 + 1));
      return k;
    };
    // The place of dof i (1-based) in the planes' lists, and the sign of its rotation.
    auto place = [](int i, int plane, int &at, double &sign) {
      const int node = (i - 1) / 6, d = (i - 1) % 6 + 1;
      const int t = plane == 0 ? 2 : 3, r = plane == 0 ? 6 : 5;
      sign = 1;
      if (d == t)
        at = 2 * node;
      else if (d == r) {
        at = 2 * node + 1;
        sign = plane == 0 ? 1.0 : -1.0;
      } else
        at = -1;
    };
    const Mat<12, 12> k0 = matrix(0), k1 = matrix(1), k2 = matrix(2);
    const double tol = 1e-9 * std::max(k0(1, 1), std::abs(n));
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 12; ++j) {
        double w = 0;
        for (int plane = 0; plane < 2; ++plane) {
          int a = 0, c = 0;
          double sa = 1, sc = 1;
          place(i, plane, a, sa);
          place(j, plane, c, sc);
          if (a >= 0 && c >= 0) w += n / (30 * L) * sa * sc * cubic[a][c];
        }
        EXPECT_NEAR(k1(i, j), k0(i, j), tol) << factor << " " << i << "," << j;
        EXPECT_NEAR(k2(i, j), k0(i, j) + w, tol) << factor << " " << i << "," << j;
      }
  }
}

TEST(FibreBeam, CommitPassStoresEndForcesAndTurnsTheOrientationVectors) {
  // A beam along x with a twist increment at node 2: every pass adds the same forces; a commit
  // pass stores them in elfor (local to the frame at the end of the increment, whose x axis the
  // twist leaves on the chord) and, with kanal 1, turns the vectors at each end by the exact
  // rotation of its increment (node 1 none, node 2 0.1 about x).
  for (std::int32_t kanal : {0, 1}) {
    for (std::int32_t commit : {0, 1}) {
      LoopScope scope;
      FibreModel fm;
      const std::int32_t mat = fm.material(-1, kE, kG);
      const std::int32_t prop = fm.section(rectangle(0.2, 0.2, 2, 2, mat));
      fm.b.node(0, 0, 0), fm.b.node(2, 0, 0);
      fm.element(1, 2, prop);
      fm.finish();
      fm.b.ddisp[9] = 0.1;
      std::int32_t ierr = 0;
      sforce(
          fm.b.m, fm.b.an, scope.take, fm.b.neqns,
          Pass{.kanal = kanal, .commit = commit > 0, .mode = MaterialMode::laws, .trace = scope.tr},
          ierr);
      ASSERT_EQ(ierr, 0);
      const double torque = fm.b.fint[fm.b.eq(2, 4) - 1];
      EXPECT_GT(torque, 0.0);
      if (commit)
        EXPECT_NEAR(fm.b.elfor[9], torque, 1e-13 * torque);
      else
        for (double v : fm.b.elfor) EXPECT_EQ(v, 0.0);
      // dvec1 of node 2 turned from (0, 1, 0) by 0.1 about x.
      const bool turned = commit && kanal > 0;
      EXPECT_EQ(fm.b.dvec1[0], 0.0);
      EXPECT_EQ(fm.b.dvec1[1], 1.0);
      EXPECT_NEAR(fm.b.dvec1[4], turned ? std::cos(0.1) : 1.0, 1e-15);
      EXPECT_NEAR(fm.b.dvec1[5], turned ? std::sin(0.1) : 0.0, 1e-15);
      EXPECT_NEAR(fm.b.dvec2[4], turned ? -std::sin(0.1) : 0.0, 1e-15);
    }
  }
}

TEST(FibreBeam, TracesAtPrintLevelsOneAndTwo) {
  // Three cells in one block: the stress trace of the force pass and the modulus trace of the
  // stiffness at print level 1 cover the first and the last cell only; level 2 lists B and K0.
  LoopScope scope(1);
  OneBeam ob(2.0);
  ob.tr = scope.tr;
  const std::int32_t mat = ob.f.material(-1, kE, kG);
  ob.build(rectangle(0.25, 0.5, 3, 1, mat));
  std::array<double, 12> du{};
  du[6] = 2e-4;
  std::int32_t ierr = 0;
  ob.forces(du, 1, 0, ierr);
  std::string text = scope.text();
  EXPECT_EQ(text.rfind("  *** into sfibfor\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n\n** incremental strain(1-3) &  epsi icel=   1block no=   1 strain at "
                      "last step(intfor)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("** incremental strain(1-3) &  epsi icel=   3block no=   1"),
            std::string::npos);
  EXPECT_EQ(text.find("icel=   2block"), std::string::npos);
  EXPECT_NE(text.find(" **current  sig(1-3) pstat=    0 icel=    1 normal stress at last step\n"
                      " 0.2000000E+02 0.0000000E+00 0.0000000E+00 cstat=  0 0.0000000E+00\n"),
            std::string::npos)
      << text;
  listing().clearCaptured();
  ob.stiffness(1, 0);
  text = scope.text();
  EXPECT_NE(text.find(" ***D matrix *** and area at icel=           1  elid=        1001\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("icel=           3  elid="), std::string::npos);
  EXPECT_EQ(text.find("icel=           2  elid="), std::string::npos);
  EXPECT_EQ(text.find("(K0)"), std::string::npos);
  ob.tr.level = 2;
  listing().clearCaptured();
  ob.stiffness(1, 2);
  text = scope.text();
  EXPECT_NE(text.find("  ** local element stiffness (K0)**\n  ** elid=        1001\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  ** local initial stress matrix(ks) **\n"), std::string::npos);
  listing().clearCaptured();
  ob.forces(du, 1, 0, ierr);
  EXPECT_NE(scope.text().find("  icel=           2  ** B0  matrix *** \n           1 =>"),
            std::string::npos)
      << scope.text();
}

// ---- the older uncalled forms

TEST(FibreBeamOlderForms, OlderLoopsFormTheFibreBeamWithFibmatAndFibfor) {
  // stifbm and intfor on an elastic fibre cantilever give what sstifbm and sintfor give, with
  // their own trace lines; eqfor lists the internal forces by six. fibfor keeps the committed
  // state code in a linear pass.
  LoopScope scope(1);
  FibreModel fm;
  const std::int32_t mat = fm.material(-1, kE, kG);
  const std::int32_t prop = fm.section(rectangle(0.2, 0.3, 2, 2, mat));
  fm.b.node(0, 0, 0), fm.b.node(1, 0, 0), fm.b.node(2, 0, 0);
  fm.element(1, 2, prop);
  fm.element(2, 3, prop);
  fm.b.support(1, 111111);
  fm.finish();
  std::int32_t ierr = 9;
  ierr = sstifbm(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
                 Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  const std::vector<double> live = fm.b.stiff;
  std::fill(fm.b.stiff.begin(), fm.b.stiff.end(), 0.0);
  listing().clearCaptured();
  ierr = stifbm(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
                Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  EXPECT_EQ(ierr, 0);
  for (size_t k = 0; k < live.size(); ++k) EXPECT_NEAR(fm.b.stiff[k], live[k], 1e-9 * live[0]);
  std::string text = scope.text();
  EXPECT_NE(text.find(" stiffness matrix(2-node only) (diagonal terms)**\niiter=   1\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("       1==>"), std::string::npos);

  fm.b.ddisp[6 * 2 + 2] = 1e-3;
  fm.stcel[0] = 4;
  listing().clearCaptured();
  intfor(fm.b.m, fm.b.an, scope.take,
         Pass{.kanal = 0, .commit = true, .mode = MaterialMode::elastic, .trace = scope.tr}, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(fm.stcel[0], 4);
  text = scope.text();
  EXPECT_EQ(text.rfind("  ** into intfor **\n", 0), 0u) << text;
  EXPECT_NE(text.find(" **current force(local) elid=        1002\n"), std::string::npos);
  EXPECT_EQ(text.find("into sfibfor"), std::string::npos);
  const std::vector<double> old = fm.b.fint;
  std::fill(fm.b.fint.begin(), fm.b.fint.end(), 0.0);
  std::fill(fm.sgcel.begin(), fm.sgcel.end(), 0.0);
  std::fill(fm.hicel.begin(), fm.hicel.end(), 3.0);
  sintfor(fm.b.m, fm.b.an, scope.take,
          Pass{.kanal = 0, .commit = true, .mode = MaterialMode::elastic, .trace = scope.tr}, ierr);
  for (size_t k = 0; k < old.size(); ++k) EXPECT_NEAR(fm.b.fint[k], old[k], 1e-12);
  // The live routine's linear pass leaves state 0 and no history.
  EXPECT_EQ(fm.stcel[0], 0);
  for (double v : fm.hicel) EXPECT_EQ(v, 0.0);

  std::fill(fm.b.fint.begin(), fm.b.fint.end(), 0.0);
  std::fill(fm.sgcel.begin(), fm.sgcel.end(), 0.0);
  listing().clearCaptured();
  eqfor(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
        Pass{.kanal = 0, .commit = false, .mode = MaterialMode::elastic, .trace = scope.tr}, ierr);
  text = scope.text();
  EXPECT_NE(text.find("  internal force(eqfor )**\n      1="), std::string::npos) << text;
  EXPECT_NE(text.find("\n      7="), std::string::npos);
  EXPECT_EQ(text.find("\n     13="), std::string::npos); // 12 equations
}

TEST(FibreBeamOlderForms, OlderLoopsHaveNoAxialMembers) {
  // An axial member (type 50) beside a fibre beam: the older loops pass it over without a
  // message, the stiffness leaving it out and the forces giving it zeros.
  LoopScope scope;
  FibreModel fm;
  const std::int32_t mat = fm.material(-1, kE, kG);
  const std::int32_t prop = fm.section(rectangle(0.2, 0.3, 1, 1, mat));
  const std::int32_t extr = fm.b.property(50, 1, Section{});
  fm.b.node(0, 0, 0), fm.b.node(1, 0, 0);
  fm.element(1, 2, prop);
  fm.b.element(1, 2, extr);
  fm.b.support(1, 111111);
  fm.finish();
  std::int32_t ierr = 9;
  ierr = stifbm(fm.b.m, fm.b.an, scope.take, fm.b.neqns,
                Pass{.iteration = 1, .kanal = 0, .trace = scope.tr});
  EXPECT_EQ(scope.fault, 0);
  EXPECT_DOUBLE_EQ(fm.b.k(fm.b.eq(2, 1), fm.b.eq(2, 1)), kE * 0.06);
  fm.b.ddisp[6] = 1e-4;
  intfor(fm.b.m, fm.b.an, scope.take,
         Pass{.kanal = 0, .commit = true, .mode = MaterialMode::elastic, .trace = scope.tr}, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_DOUBLE_EQ(fm.b.fint[fm.b.eq(2, 1) - 1], kE * 0.06 * 1e-4);
  for (int k = 12; k < 24; ++k) EXPECT_EQ(fm.b.elfor[static_cast<size_t>(k)], 0.0);
  EXPECT_EQ(scope.text(), "");
}

TEST(FibreBeamOlderForms, FibforReportsWithItsOwnLabels) {
  // The ultimate-strain message names the element with " elem="; a failing law ends the element
  // with " elem_id=" and the record number.
  {
    LoopScope scope;
    OneBeam ob(2.0);
    const std::int32_t mat = ob.f.material(2, 3.0e4, 1.2e4, {{6, 0.001}, {7, 0.1}});
    ob.build(rectangle(0.25, 0.5, 1, 1, mat));
    std::array<double, 12> du{};
    du[6] = -2 * 0.002;
    std::int32_t ierr = 0;
    std::array<double, 12> f{};
    fibfor(Span<double>(f.data(), 12), 0, ob.frame(du), ob.f.tables(ob.prop), ob.f.cells(),
           CellRun{.laws = 0, .commit = true, .id = 1001, .tr = scope.tr}, ierr);
    EXPECT_EQ(ierr, -10);
    EXPECT_NE(scope.text().find(" **error * ultimate strain(compress) over ** elem=        1001\n"),
              std::string::npos)
        << scope.text();
  }
  {
    LoopScope scope;
    OneBeam ob(100.0);
    const std::int32_t mat = steel(ob.f);
    ob.build(rectangle(10, 10, 1, 1, mat));
    ob.f.sgcel[0] = kSy;
    std::array<double, 12> du{};
    du[6] = -100 * 3 * kSy / kE;
    std::int32_t ierr = 0;
    std::array<double, 12> f{};
    fibfor(Span<double>(f.data(), 12), 0, ob.frame(du), ob.f.tables(ob.prop), ob.f.cells(),
           CellRun{.laws = 1, .commit = true, .id = 1001, .tr = scope.tr}, ierr);
    EXPECT_EQ(ierr, -9);
    EXPECT_EQ(ob.f.sgcel[0], kSy);
    EXPECT_NE(scope.text().find("  elem_id=        1001  block+deck no=           1\n"),
              std::string::npos)
        << scope.text();
  }
}

} // namespace
} // namespace tamos
