// End-to-end runs of three-node fibre beams: the elastic cantilever under a tip force against the
// closed form and against a fine cantilever of two-node fibre beams, in the linear analysis and
// in every variant of the incremental one; a quarter-circle cantilever against the closed form of
// the curved beam; a rigid link at the tip; the elasto-plastic cantilever at its collapse load;
// the error codes of its force pass; check point and restart.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "fibredeck.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using namespace test::fibre;
using test::CardText;
using test::readFile;
using test::RunResult;
using test::TempDir;

// What a run leaves: the screen, the listing and the node table.
struct Outcome {
  RunResult run;
  std::string lst;
  std::map<std::int64_t, int> nodes;
  // The six values of node id in output step k of the node file `ext` (".dis", ".unb").
  Row node(const TempDir &dir, const std::string &name, const char *ext, int k, int numnp,
           int id) const {
    return nodeRow(resultStep(dir / (name + ".ind" + ext), k, 6 * numnp), nodes, id);
  }
};

Outcome run(const TempDir &dir, const std::string &name, const std::string &deck) {
  Outcome o;
  o.run = test::runDeck(dir, name, deck);
  o.lst = readFile(dir / (name + ".lst"));
  o.nodes = test::nodeTable(o.lst);
  return o;
}

// The elastic cantilever of three-node beams (see fibredeck.hpp): deflection and rotation at x
// under the tip force p along z, P (L x^2 / 2 - x^3 / 6) / (E I) + P x / (G A) and P (L x -
// x^2 / 2) / (E I) (taken positive for a downward deflection).
struct Closed {
  Cantilever c;
  double p;
  double w(double x) const {
    return p * (c.len * x * x / 2 - x * x * x / 6) / (c.e * c.i()) + p * x / (c.g * c.area());
  }
  double theta(double x) const { return -p * (c.len * x - x * x / 2) / (c.e * c.i()); }
};

TEST(QbeamDecks, ElasticCantileverMatchesTheClosedFormAtEveryNode) {
  // One element and four, linear and incremental with every geometry flag (the tip force is so
  // small that the geometry hardly changes: the deflection is 1/2000 of the length). The
  // two-point rule makes every node exact (see fibredeck.hpp): only the single-precision result
  // file limits the comparison.
  for (const int n : {1, 4}) {
    Cantilever c;
    c.n = n, c.nodes = 3;
    const Closed cf{c, -20000.0};
    struct Run {
      const char *name;
      std::string anal;
      int steps;
    };
    const Run runs[] = {{"lin", anal(1, -1, {{1, 0, 1}}), 1},
                        {"inc0", anal(10, 0, {{1, 0, 4}}), 4},
                        {"inc1", anal(10, 1, {{1, 0, 4}}), 4},
                        {"inc2", anal(10, 2, {{1, 0, 4}}), 4}};
    for (const Run &r : runs) {
      const std::string deck = model(c, linearMaterial(c.e)) + "/forc\n" +
                               item(1, c.tip(), 3, cf.p) + r.anal + intervals("/dpri", {1});
      TempDir dir;
      const Outcome o = run(dir, r.name, deck);
      ASSERT_EQ(o.run.status, 0) << o.run.out;
      EXPECT_NE(o.run.out.find(" Normal termination "), std::string::npos);
      const int numnp = c.tip();
      for (int s = 1; s <= r.steps; ++s) {
        const double f = static_cast<double>(s) / r.steps;
        for (int id = 1; id <= numnp; ++id) {
          const double x = c.len * (id - 1) / (numnp - 1);
          const Row d = o.node(dir, r.name, ".dis", s, numnp, id);
          const double tol = 1e-6 * std::abs(cf.w(c.len));
          EXPECT_NEAR(d[2], f * cf.w(x), tol) << n << r.name << " step " << s << " node " << id;
          EXPECT_NEAR(d[4], f * cf.theta(x), 1e-6 * std::abs(cf.theta(c.len)))
              << n << r.name << " step " << s << " node " << id;
          EXPECT_NEAR(d[1], 0.0, 1e-9) << r.name;
          EXPECT_NEAR(d[3], 0.0, 1e-12) << r.name;
        }
      }
      // The support carries the force and its moment; the free nodes are in balance.
      const Row root = o.node(dir, r.name, ".unb", r.steps, numnp, 1);
      EXPECT_NEAR(root[2], cf.p, 1e-5 * std::abs(cf.p)) << r.name;
      EXPECT_NEAR(root[4], -cf.p * c.len, 1e-5 * std::abs(cf.p) * c.len) << r.name;
      // The stored end forces of the beam at the root, in its node frame (the global axes):
      // the force -P and the moment P L that hold the beam there.
      const std::vector<float> frc =
          resultStep(dir / (std::string(r.name) + ".ind.frc"), r.steps, 18 * n);
      EXPECT_NEAR(frc[2], -cf.p, 1e-5 * std::abs(cf.p)) << r.name;
      EXPECT_NEAR(frc[4], cf.p * c.len, 1e-5 * std::abs(cf.p) * c.len) << r.name;
    }
  }
}

TEST(QbeamDecks, FewThreeNodeBeamsAgreeWithManyTwoNodeBeams) {
  // Four three-node beams and forty two-node beams of the same cantilever under the same tip
  // force, linear and in five increments: the two-node beams' tip deflection falls short of
  // the exact one by its bending part over 4 n^2 = 6400 (see fibredeck.hpp), the rotations
  // agree.
  for (const int kanal : {-1, 0, 2}) {
    Cantilever q, t;
    q.n = 4, q.nodes = 3;
    t.n = 40, t.nodes = 2;
    const double p = -20000.0;
    const std::string a = kanal < 0 ? anal(1, -1, {{1, 0, 1}}) : anal(10, kanal, {{1, 0, 5}});
    const int steps = kanal < 0 ? 1 : 5;
    Row tip[2];
    for (int k = 0; k < 2; ++k) {
      const Cantilever &c = k == 0 ? q : t;
      TempDir dir;
      const Outcome o =
          run(dir, "cmp", model(c, linearMaterial(c.e)) + "/forc\n" + item(1, c.tip(), 3, p) + a);
      ASSERT_EQ(o.run.status, 0) << o.run.out;
      tip[k] = o.node(dir, "cmp", ".dis", steps, c.tip(), c.tip());
    }
    const double bend = p * q.len * q.len * q.len / (3 * q.e * q.i());
    EXPECT_NEAR(tip[1][2], tip[0][2] - bend / (4.0 * t.n * t.n), 1e-6 * std::abs(tip[0][2]))
        << kanal;
    EXPECT_NEAR(tip[1][4], tip[0][4], 1e-6 * std::abs(tip[0][4])) << kanal;
  }
}

TEST(QbeamDecks, QuarterCircleCantileverBendsAsTheCurvedBeam) {
  // A quarter circle of radius R in the x-z plane, clamped at (R, 0, 0), free at (0, 0, R), of
  // eight three-node beams whose nodes lie on the circle; the section is 20 deep in the plane
  // (8 cells) and 10 wide. A force P along x at the free end gives, with the moment P R (1 -
  // sin phi), the normal force -P sin phi and the shear force P cos phi at the angle phi from
  // the clamp, the end displacement along x
  //   P R^3 (3 pi / 4 - 2) / (E I) + P R pi / (4 E A) + P R pi / (4 G A)
  // (a thin curved beam: R / depth = 50, so the curvature's own correction is of the order of
  // 1e-4). The eight parabolas follow the circle within 1e-5 of R.
  const double r = 1000.0, depth = 20.0, width = 10.0, e = 2.0e5, g = e / 2.6, p = 10.0;
  const int n = 8, numnp = 2 * n + 1;
  std::string d = "$ 000031\n/titl\nquarter circle\n/node\n";
  for (int k = 0; k < numnp; ++k) {
    const double phi = std::numbers::pi / 2 * k / (numnp - 1);
    d += card(CardText()
                  .ints({k + 1, 0, 0})
                  .at(31, 15, real(r * std::cos(phi), 15))
                  .at(46, 15, "0.")
                  .at(61, 15, real(r * std::sin(phi), 15)));
  }
  d += "/supp\n" + card(CardText().at(1, 10, 1).text(11, "111111"));
  d += linearMaterial(e);
  // The wall runs along local y, in the plane (the vector (0, 1, 0) puts local z across it).
  d += "/sect\n" +
       card(CardText().ints({1, 1, 1, 0}).at(66, 10, "0.").at(76, 10, "1.").at(86, 10, "0."));
  d += card(CardText()
                .ints({1, 8})
                .at(21, 10, real(-depth / 2))
                .at(31, 10, "0.")
                .at(41, 10, real(depth / 2))
                .at(51, 10, "0.")
                .at(61, 10, real(width))
                .at(71, 10, real(width)));
  d += "/cqli\n" + card(CardText().ints({1, 2 * n - 1, 2, 1, 1, 3, 2}));
  d += "/forc\n" + item(1, numnp, 1, p) + anal(1, -1, {{1, 0, 1}});
  TempDir dir;
  const Outcome o = run(dir, "arc", d);
  ASSERT_EQ(o.run.status, 0) << o.run.out;
  const double i = width * depth * depth * depth / 12 * (1 - 1.0 / 64), a = width * depth;
  const double pi = std::numbers::pi;
  const double want = p * r * r * r * (3 * pi / 4 - 2) / (e * i) + p * r * pi / (4 * e * a) +
                      p * r * pi / (4 * g * a);
  const Row tip = o.node(dir, "arc", ".dis", 1, numnp, numnp);
  EXPECT_NEAR(tip[0], want, 1e-4 * want);
  // Along z (a unit force there in the same energy): P R^3 / (2 E I) - P R / (2 E A) + P R /
  // (2 G A).
  const double wz = p * r * r * r / (2 * e * i) - p * r / (2 * e * a) + p * r / (2 * g * a);
  EXPECT_NEAR(tip[2], wz, 1e-4 * wz);

  EXPECT_NEAR(tip[1], 0.0, 1e-9 * want);
}

TEST(QbeamDecks, RigidLinkHangsTheBeamTipOnItsMaster) {
  // One three-node beam of the default section from node 1 (clamped) to node 3; its tip node 3
  // hangs by a rigid link on node 4 at a further a = 300 along x, which carries the tip force
  // P. The beam's tip takes P and the moment P a:
  //   w3 = P (L^3 / (3 E I) + a L^2 / (2 E I) + L / (G A)),  theta3 = P (L^2 / 2 + a L) / (E I),
  // and the master moves with it as a rigid body: w4 = w3 + a dw/dx at the tip.
  Cantilever c;
  c.n = 1, c.nodes = 3;
  const double p = -20000.0, a = 300.0, ei = c.e * c.i();
  std::string d =
      "$ 000031\n/titl\nrigid link\n/node\n" +
      card(CardText()
               .ints({1, 3, 1})
               .at(31, 15, "0.")
               .at(46, 15, "0.")
               .at(61, 15, "0.")
               .at(76, 10, real(c.len / 2))) +
      card(
          CardText().ints({4, 0, 0}).at(31, 15, real(c.len + a)).at(46, 15, "0.").at(61, 15, "0."));
  d += "/supp\n" + card(CardText().at(1, 10, 1).text(11, "111111")) + linearMaterial(c.e);
  d += section(c);
  d += "/rigi\n" + card(CardText().ints({90, 4}));
  d += "/cqli\n" + card(CardText().ints({1, 0, 0, 1, 1, 3, 2}));
  d += "/elem\n" + card(CardText().ints({2, 0, 0, 90, 4, 3}));
  d += "/forc\n" + item(1, 4, 3, p) + anal(1, -1, {{1, 0, 1}});
  TempDir dir;
  const Outcome o = run(dir, "rig", d);
  ASSERT_EQ(o.run.status, 0) << o.run.out;
  const double len = c.len;
  const double w3 =
      p * (len * len * len / (3 * ei) + a * len * len / (2 * ei) + len / (c.g * c.area()));
  const double slope = p * (len * len / 2 + a * len) / ei; // dw/dx at the tip
  const Row tip = o.node(dir, "rig", ".dis", 1, 4, 3), master = o.node(dir, "rig", ".dis", 1, 4, 4);
  EXPECT_NEAR(tip[2], w3, 1e-6 * std::abs(w3));
  EXPECT_NEAR(tip[4], -slope, 1e-6 * std::abs(slope));
  EXPECT_NEAR(master[2], w3 + a * slope, 1e-6 * std::abs(w3));
  EXPECT_NEAR(master[4], -slope, 1e-6 * std::abs(slope));
}

TEST(QbeamDecks, BeamColumnUnderKanalTwoReachesTheAmplifiedDeflection) {
  // A square 20 x 20 column of 4 x 4 cells, five three-node beams, under a compressive tip force
  // at kL = 1.2 in 4 increments, then a small lateral tip force H in m increments: y = H (tan kL
  // - kL) / (k^3 E I), 2.4 times the linear deflection. The three-node beam balances its forces
  // at the end-of-increment positions with the initial-stress terms in its tangent, so even three
  // increments reach the closed form within the discretization's 2e-4; kanal 0 gives the
  // linear deflection.
  Cantilever c;
  c.n = 5, c.nodes = 3, c.len = 1000, c.b = 20, c.h = 20, c.nz = 4, c.ny = 4;
  const double ei = c.e * c.i(); // the same about both axes
  const double kl = 1.2, k = kl / c.len, p = kl * kl * ei / (c.len * c.len), h = 1.0;
  const double column = h * (std::tan(kl) - kl) / (k * k * k * ei);
  auto lateral = [&](int kanal, int m) {
    const std::string deck = model(c, linearMaterial(c.e)) + "/forc\n" + item(1, c.tip(), 1, -p) +
                             item(2, c.tip(), 2, h) + anal(40, kanal, {{1, 0, 4}, {2, 0, m}});
    TempDir dir;
    const Outcome o = run(dir, "bc", deck);
    EXPECT_EQ(o.run.status, 0) << o.run.out;
    return o.node(dir, "bc", ".dis", 4 + m, c.tip(), c.tip())[1];
  };
  EXPECT_NEAR(lateral(0, 3), h * c.flex(), 1e-6 * h * c.flex());
  EXPECT_NEAR(lateral(2, 3), column, 5e-4 * column);
  EXPECT_NEAR(lateral(2, 30), column, 5e-4 * column);
}

// ---- plastic collapse

TEST(QbeamDecks, SteelCantileverPushedAtItsTipFlattensAtThePlasticCollapseLoad) {
  // Five three-node beams, the tip pushed down 40 in 40 increments. The root section nearest
  // the clamp, at x1 = (Le / 2)(1 - 1 / sqrt 3), carries the largest moment P (L - x1); the
  // force holding the tip is the elastic one up to the first yield of its outer layer (at
  // sy I / (7h/16)) and then levels off at Mp / (L - x1), Mp = sy b h^2 / 4, which it never
  // passes by more than the 0.1 % hardening of the reader's raised stresses.
  Cantilever c;
  c.n = 5, c.nodes = 3;
  const double le = c.len / c.n, x1 = le / 2 * (1 - 1 / std::sqrt(3.0));
  const double mp = kSy * c.b * c.h * c.h / 4, pc = mp / (c.len - x1);
  const double py = kSy * c.i() / (7 * c.h / 16) / (c.len - x1);
  const int steps = 40;
  const std::string deck =
      model(c, steel(c)) + "/endi\n" + item(1, c.tip(), 3, -40.0) + anal(30, 0, {{1, 0, steps}});
  TempDir dir;
  const Outcome o = run(dir, "pc", deck);
  ASSERT_EQ(o.run.status, 0) << o.run.out;
  double last = 0;
  for (int s = 1; s <= steps; ++s) {
    const double tip = 1.0 * s;
    const double force = o.node(dir, "pc", ".unb", s, c.tip(), c.tip())[2];
    if (tip / c.flex() < py) {
      EXPECT_NEAR(force, tip / c.flex(), 1e-5 * force) << s;
    } else {
      EXPECT_LT(force, tip / c.flex()) << s;
    }
    EXPECT_GE(force, last * (1 - 1e-6)) << s;
    EXPECT_LT(force, 1.003 * pc) << s;
    last = force;
  }
  EXPECT_NEAR(last, pc, 3e-3 * pc);
  EXPECT_EQ(readFile(dir / "pc.ind.sts"), status(0, 2, steps + 1));
}

// (The error codes of the force pass are the self-checking decks tests/decks/qbeam-*.dat.)

// ---- check point and restart

// Two stages on a column of four three-node beams: an axial tip force in four increments, then
// a lateral one in three; `extra` adds the check-point or restart card.
std::string restartDeck(int kanal, const std::string &extra) {
  Cantilever c;
  c.n = 4, c.nodes = 3, c.b = 50, c.h = 50, c.nz = 4, c.ny = 4;
  return model(c, steel(c)) + "/forc\n" + item(1, c.tip(), 1, -50000.) +
         item(2, c.tip(), 2, 5000.) + anal(16, kanal, {{1, 0, 4}, {2, 0, 3}}) + extra;
}

TEST(QbeamDecks, RestartFromTheCheckPointEndsWithTheResultsOfTheContinuousRun) {
  // The check point after increment 2 of case 1; the restarted run takes the five increments
  // after it. Without a geometry flag it repeats the continuous run's last step word for word
  // (displacements, the stored end forces in node frames, the cell stresses); with one, its
  // first pass forms the tangent without the increment before, so the runs may part within the
  // convergence tolerance.
  for (const int kanal : {0, 1, 2}) {
    TempDir full, part;
    const std::string ckpo =
        "/ckpo\n" + card(CardText().at(11, 10, 1).at(21, 10, 2).text(31, "save.ckp"));
    const Outcome f = run(full, "cp", restartDeck(kanal, ckpo));
    ASSERT_EQ(f.run.status, 0) << f.run.out;
    fs::copy_file(full / "save.ckp", part / "save.ckp");
    const Outcome r =
        run(part, "cp", restartDeck(kanal, "/rest\n" + card(CardText().text(11, "save.ckp"))));
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_EQ(readFile(part / "cp.ind.sts"), status(0, 3, 4));
    struct File {
      const char *ext;
      int per;
    };
    // 9 nodes; 4 beams of 18 end forces; 4 beams x 16 cells x 2 stations x 3 stresses.
    for (const File &file : {File{".dis", 54}, File{".frc", 72}, File{".sig", 384}}) {
      const std::vector<float> a =
          resultStep(full / (std::string("cp.ind") + file.ext), 7, file.per);
      const std::vector<float> b =
          resultStep(part / (std::string("cp.ind") + file.ext), 5, file.per);
      float big = 0;
      for (float v : a) big = std::max(big, std::abs(v));
      for (size_t k = 0; k < a.size(); ++k) {
        if (kanal == 0)
          EXPECT_EQ(a[k], b[k]) << file.ext << " " << k;
        else
          EXPECT_NEAR(a[k], b[k], 1e-4 * big) << kanal << file.ext << " " << k;
      }
    }
  }
}

} // namespace
} // namespace tamos
