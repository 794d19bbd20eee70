// End-to-end runs of three-node fibre beams: the elastic cantilever under a tip force against the
// closed form and against a fine cantilever of two-node fibre beams, in the linear analysis and
// in every variant of the incremental one; the beam-column; the elasto-plastic cantilever at its
// collapse load; check point and restart. The quarter-circle cantilever, the rigid link at the
// tip and the error codes of the force pass are the self-checking decks tests/decks/qbeam-*.dat.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::anal;
using test::DeckRun;
using test::force;
using test::intervals;
using test::readFile;
using test::TempDir;
using Cantilever = test::FibreCantilever;
using Row = std::array<double, 6>;
constexpr double kSy = test::kFibreSteelYield;

std::string linearModel(const Cantilever &c) {
  return test::fibreCantilever(c, "/mate\n" + test::linearMaterial(1, c.e, 0.3));
}

// The elastic cantilever of three-node beams (see support/deckbuild.hpp): deflection and rotation
// at x under the tip force p along z, P (L x^2 / 2 - x^3 / 6) / (E I) + P x / (G A) and P (L x -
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
  // two-point rule makes every node exact (see support/deckbuild.hpp): only the single-precision
  // result file limits the comparison.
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
      const std::string deck = linearModel(c) + "/forc\n" + force(1, c.tip(), 3, cf.p) + r.anal +
                               intervals("/dpri", {{1, 1}});
      TempDir dir;
      const DeckRun o = test::runDeckIn(dir, r.name, deck);
      ASSERT_EQ(o.run.status, 0) << o.run.out;
      EXPECT_TRUE(o.normal());
      const int numnp = c.tip();
      ASSERT_EQ(o.steps.size(), static_cast<size_t>(r.steps));
      for (int s = 1; s <= r.steps; ++s) {
        const double f = static_cast<double>(s) / r.steps;
        for (int id = 1; id <= numnp; ++id) {
          const double x = c.len * (id - 1) / (numnp - 1);
          const Row d = o.disp(id, s - 1);
          const double tol = 1e-6 * std::abs(cf.w(c.len));
          EXPECT_NEAR(d[2], f * cf.w(x), tol) << n << r.name << " step " << s << " node " << id;
          EXPECT_NEAR(d[4], f * cf.theta(x), 1e-6 * std::abs(cf.theta(c.len)))
              << n << r.name << " step " << s << " node " << id;
          EXPECT_NEAR(d[1], 0.0, 1e-9) << r.name;
          EXPECT_NEAR(d[3], 0.0, 1e-12) << r.name;
        }
      }
      // The support carries the force and its moment; the free nodes are in balance.
      const Row root = o.unbalance(1, r.steps - 1);
      EXPECT_NEAR(root[2], cf.p, 1e-5 * std::abs(cf.p)) << r.name;
      EXPECT_NEAR(root[4], -cf.p * c.len, 1e-5 * std::abs(cf.p) * c.len) << r.name;
      // The stored end forces of the beam at the root, in its node frame (the global axes):
      // the force -P and the moment P L that hold the beam there.
      const std::vector<double> frc =
          test::stepValues(o, ".frc", r.steps - 1, static_cast<size_t>(18 * n));
      EXPECT_NEAR(frc[2], -cf.p, 1e-5 * std::abs(cf.p)) << r.name;
      EXPECT_NEAR(frc[4], cf.p * c.len, 1e-5 * std::abs(cf.p) * c.len) << r.name;
    }
  }
}

TEST(QbeamDecks, FewThreeNodeBeamsAgreeWithManyTwoNodeBeams) {
  // Four three-node beams and forty two-node beams of the same cantilever under the same tip
  // force, linear and in five increments: the two-node beams' tip deflection falls short of
  // the exact one by its bending part over 4 n^2 = 6400 (see support/deckbuild.hpp), the rotations
  // agree.
  for (const int kanal : {-1, 0, 2}) {
    Cantilever q, t;
    q.n = 4, q.nodes = 3;
    t.n = 40, t.nodes = 2;
    const double p = -20000.0;
    const std::string a = kanal < 0 ? anal(1, -1, {{1, 0, 1}}) : anal(10, kanal, {{1, 0, 5}});
    Row tip[2];
    for (int k = 0; k < 2; ++k) {
      const Cantilever &c = k == 0 ? q : t;
      TempDir dir;
      const DeckRun o =
          test::runDeckIn(dir, "cmp", linearModel(c) + "/forc\n" + force(1, c.tip(), 3, p) + a);
      ASSERT_EQ(o.run.status, 0) << o.run.out;
      ASSERT_EQ(o.steps.size(), kanal < 0 ? 1u : 5u);
      tip[k] = o.disp(c.tip(), o.stepIndex());
    }
    const double bend = p * q.len * q.len * q.len / (3 * q.e * q.i());
    EXPECT_NEAR(tip[1][2], tip[0][2] - bend / (4.0 * t.n * t.n), 1e-6 * std::abs(tip[0][2]))
        << kanal;
    EXPECT_NEAR(tip[1][4], tip[0][4], 1e-6 * std::abs(tip[0][4])) << kanal;
  }
}

TEST(QbeamDecks, BeamColumnUnderKanalTwoReachesTheAmplifiedDeflection) {
  // A square 20 x 20 column of 4 x 4 cells, five three-node beams, under a compressive tip force
  // at kL = 1.2 in 4 increments, then a small lateral tip force H in m increments. With the shear
  // of the section (G A, the shear factor 1) the tip deflection is
  //   y = (1 + P / GA) (H / P) (tan(k L) / k - L) + H L / GA,  k^2 = P (1 + P / GA) / (E I),
  // 0.317786, 2.4 times the linear deflection (0.317628 without the shear). The three-node beam
  // balances its forces at the end of each increment, so even three increments reach the closed
  // form within the discretization's 2e-4; kanal 0 gives the linear deflection.
  Cantilever c;
  c.n = 5, c.nodes = 3, c.len = 1000, c.b = 20, c.h = 20, c.nz = 4, c.ny = 4;
  const double ei = c.e * c.i(); // the same about both axes
  const double kl = 1.2, p = kl * kl * ei / (c.len * c.len), h = 1.0, ga = c.g * c.area();
  const double ks = std::sqrt(p * (1 + p / ga) / ei);
  const double column =
      (1 + p / ga) * (h / p) * (std::tan(ks * c.len) / ks - c.len) + h * c.len / ga;
  EXPECT_NEAR(column, 0.317786, 1e-6);
  auto lateral = [&](int kanal, int m) {
    const std::string deck = linearModel(c) + "/forc\n" + force(1, c.tip(), 1, -p) +
                             force(2, c.tip(), 2, h) + anal(40, kanal, {{1, 0, 4}, {2, 0, m}});
    TempDir dir;
    const DeckRun o = test::runDeckIn(dir, "bc", deck);
    EXPECT_EQ(o.run.status, 0) << o.run.out;
    EXPECT_EQ(o.steps.size(), static_cast<size_t>(4 + m));
    return o.disp(c.tip(), o.stepIndex(2, m))[1];
  };
  EXPECT_NEAR(lateral(0, 3), h * c.flex(), 1e-6 * h * c.flex());
  EXPECT_NEAR(lateral(2, 3), column, 2e-4 * column);
  EXPECT_NEAR(lateral(2, 30), column, 2e-4 * column);
}

// A fixed-base portal of three-node beams under a lateral load at its top (columns 4000 high,
// beam of span 6000, the default section in the frame's plane, elastic): the moment of every
// member is linear, which the three-node beam holds exactly, so one element per member sways as
// far as two and four do (the card reference's guidance), and as far as slope deflection with
// the members' shear parameters phi = 12 E I / (G A L^2) says, but for the members' axial
// strains (which that leaves out: 0.16 % of the sway here).
TEST(QbeamDecks, PortalOfOneElementPerMemberSwaysAsAFinerOne) {
  const double h = 4000, b = 6000, load = 1000;
  Cantilever sec; // the section and the material
  auto sway = [&](int n) {
    // The columns run along z: their section (2) turns its depth along x.
    const std::string sections = "/sect\n" + test::fibreSectionCards(sec, 1, "0.", "0.", "1.") +
                                 test::fibreSectionCards(sec, 2, "1.", "0.", "0.");
    const std::string deck =
        test::keyLine(47) + "/titl\nportal of three-node beams\n/node\n" +
        test::nodes(1, n + 1, 1, 0, 0, 0, 0, 0, h / n) +
        (n > 1 ? test::nodes(n + 2, 2 * n, 1, b / n, 0, h, b / n, 0, 0) : "") +
        test::nodes(2 * n + 1, 3 * n + 1, 1, b, 0, h, 0, 0, -h / n) + "/sets\n010101\n/supp\n" +
        test::supp(1, "111111") + test::supp(3 * n + 1, "111111") + "/mate\n" +
        test::linearMaterial(1, sec.e, 0.3) + sections + "/cqli\n" +
        test::card(test::CardText().ints({1, n, 1, 2, 1, 2, 0})) +
        test::card(test::CardText().ints({n + 1, 2 * n, 1, 1, n + 1, n + 2, 0})) +
        test::card(test::CardText().ints({2 * n + 1, 3 * n, 1, 2, 2 * n + 1, 2 * n + 2, 0})) +
        "/forc\n" + force(1, n + 1, 1, load) + anal(1, -1, {{1, 0, 1}});
    TempDir dir;
    const DeckRun r = test::runDeckIn(dir, "portal", deck);
    EXPECT_TRUE(r.normal()) << r.run.out;
    return r.normal() ? r.disp(n + 1, 0)[0] : 0.0;
  };
  const double e = sec.e, g = e / 2.6, ei = e * sec.i(), ga = g * sec.area();
  const double phic = 12 * ei / (ga * h * h), phib = 12 * ei / (ga * b * b);
  const double c = ei / (h * (1 + phic)), k = ei / (b * (1 + phib));
  const double alpha = 6 * c / (c * (4 + phic) + 6 * k);
  const double slope = load * h / (2 * c * (12 - 6 * alpha)) * h;
  const double one = sway(1);
  EXPECT_NEAR(sway(2), one, 1e-6 * one);
  EXPECT_NEAR(sway(4), one, 1e-6 * one);
  EXPECT_GT(one, slope);
  EXPECT_LT(one, 1.003 * slope);
}

// ---- plastic collapse

TEST(QbeamDecks, SteelCantileverPushedAtItsTipFlattensAtThePlasticCollapseLoad) {
  // tests/decks/data/qbeam-plastic-push.dat: five three-node beams, the tip pushed down 40 in 40
  // increments. The root section nearest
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
  const DeckRun o = test::runDeckFile(test::testDeck("data/qbeam-plastic-push.dat"));
  ASSERT_EQ(o.run.status, 0) << o.run.out;
  ASSERT_EQ(o.steps.size(), static_cast<size_t>(steps));
  double last = 0;
  for (int s = 1; s <= steps; ++s) {
    const double tip = 1.0 * s;
    const double force = o.unbalance(c.tip(), s - 1)[2];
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
  EXPECT_EQ(o.files.at(".sts"), test::statusText(0, 2, steps + 1));
}

// (The error codes of the force pass are the self-checking decks tests/decks/qbeam-*.dat.)

// ---- check point and restart

// Two stages on a column of four three-node beams: an axial tip force in four increments, then
// a lateral one in three; `extra` adds the check-point or restart card.
std::string restartDeck(int kanal, const std::string &extra) {
  Cantilever c;
  c.n = 4, c.nodes = 3, c.b = 50, c.h = 50, c.nz = 4, c.ny = 4;
  return test::fibreCantilever(c, test::fibreSteel(c)) + "/forc\n" + force(1, c.tip(), 1, -50000.) +
         force(2, c.tip(), 2, 5000.) + anal(16, kanal, {{1, 0, 4}, {2, 0, 3}}) + extra;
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
        "/ckpo\n" + test::card(test::CardText().at(11, 10, 1).at(21, 10, 2).text(31, "save.ckp"));
    const DeckRun f = test::runDeckIn(full, "cp", restartDeck(kanal, ckpo));
    ASSERT_EQ(f.run.status, 0) << f.run.out;
    fs::copy_file(full / "save.ckp", part / "save.ckp");
    const DeckRun r = test::runDeckIn(
        part, "cp",
        restartDeck(kanal, "/rest\n" + test::card(test::CardText().text(11, "save.ckp"))));
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    ASSERT_EQ(f.steps.size(), 7u);
    ASSERT_EQ(r.steps.size(), 5u);
    EXPECT_EQ(r.files.at(".sts"), test::statusText(0, 3, 4));
    struct File {
      const char *ext;
      size_t per;
    };
    // 9 nodes; 4 beams of 18 end forces; 4 beams x 16 cells x 2 stations x 3 stresses.
    for (const File &file : {File{".dis", 54}, File{".frc", 72}, File{".sig", 384}}) {
      const std::vector<double> a = test::stepValues(f, file.ext, 6, file.per);
      const std::vector<double> b = test::stepValues(r, file.ext, 4, file.per);
      double big = 0;
      for (double v : a) big = std::max(big, std::abs(v));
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
