// End-to-end runs of fibre-section cantilevers whose checks are sweeps and bounds more than
// values: the beam-column under the geometry flag 2 against its amplified deflection, and the
// elasto-plastic cantilever pushed to its plastic collapse (displacement and force control).
// The elastic cantilever (linear and incremental) and the error codes of the fibre beam's force
// pass are the self-checking decks tests/decks/fibre-*.dat.
//
// The cantilevers are those of support/deckbuild.hpp: n two-node fibre beams along x, node 1
// clamped, a rectangular section of nz layers whose bending stiffness is E I with
// I = b h^3 / 12 (1 - 1 / nz^2). Each element bends with the curvature of its mid-length
// section, so under a tip force P along z
//   tip deflection = P L^3 / (3 E I) (1 - 1 / (4 n^2)) + P L / (G A),  tip rotation P L^2 / (2 E
//   I),
// and the root element's section carries the moment P (L - Le / 2): with elasto-plastic steel
// (yield stress sy) and an even layer count the section reaches the plastic moment Mp = sy b h^2
// / 4 when all its layers yield, so the cantilever collapses at P = Mp / (L - Le / 2) (which
// tends to Mp / L as the elements get shorter).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"

namespace tamos {
namespace {

using test::anal;
using test::DeckRun;
using test::FibreCantilever;
using test::force;
using test::intervals;
using test::TempDir;
constexpr double kSy = test::kFibreSteelYield;

TEST(FibreDecks, BeamColumnUnderKanalTwoReachesTheAmplifiedDeflection) {
  // A square 20 x 20 column of 4 x 4 cells, 20 elements, under a compressive tip force at
  // kL = 1.2 in 4 increments, then a small lateral tip force H in m increments. With the shear
  // of the section (G A, the shear factor 1) the tip deflection is
  //   y = (1 + P / GA) (H / P) (tan(k L) / k - L) + H L / GA,  k^2 = P (1 + P / GA) / (E I),
  // 0.317786, 2.4 times the linear deflection (0.317628 without the shear). The forces balance
  // at the end of each increment, so the answer does not depend on the increments, and lies
  // within the discretization's 0.2 % of the closed form. kanal 0 gives the linear deflection.
  // With the default tolerances kanal 2 ends where kanal 1 does when it is driven to a tight
  // tolerance (1e-12: at 1e-9 its slow passes stop 3e-4 short).
  FibreCantilever c;
  c.n = 20, c.len = 1000, c.b = 20, c.h = 20, c.nz = 4, c.ny = 4;
  const double ei = c.e * c.i(); // the same about both axes
  const double kl = 1.2, p = kl * kl * ei / (c.len * c.len), h = 1.0, ga = c.g * c.area();
  const double ks = std::sqrt(p * (1 + p / ga) / ei);
  const double column =
      (1 + p / ga) * (h / p) * (std::tan(ks * c.len) / ks - c.len) + h * c.len / ga;
  EXPECT_NEAR(column, 0.317786, 1e-6);
  auto lateral = [&](int kanal, int m, double rtol = 0) {
    const std::string deck =
        test::fibreCantilever(c, "/mate\n" + test::linearMaterial(1, c.e, 0.3)) + "/forc\n" +
        force(1, 21, 1, -p) + force(2, 21, 2, h) +
        anal(40, kanal, {{1, 0, 4}, {2, 0, m}}, rtol, rtol) + intervals("/dpri", {{1, 4}, {2, m}});
    TempDir dir;
    const DeckRun r = test::runDeckIn(dir, "bc", deck);
    EXPECT_EQ(r.run.status, 0) << r.run.out;
    const auto d = test::listedDisplacements(r.listing);
    EXPECT_EQ(d.size(), 2u);
    return d.size() == 2 ? d[1].at(21)[1] : 0.0;
  };
  EXPECT_NEAR(lateral(0, 3), h * c.flex(), 1e-4 * h * c.flex());
  const double y3 = lateral(2, 3), y30 = lateral(2, 30);
  EXPECT_NEAR(y3, lateral(1, 3, 1e-12), 1e-4 * y3);
  EXPECT_NEAR(y3, y30, 1e-4 * y30);
  EXPECT_NEAR(y30, column, 2e-3 * column);
}

// ---- plastic collapse

TEST(FibreDecks, SteelCantileverPushedAtItsTipFlattensAtThePlasticCollapseLoad) {
  // examples/fibre-plastic.dat: the default cantilever of steel, its tip pushed down 40 in 40
  // increments. The force that holds it is the elastic one up to the first yield (about 5) and
  // then levels off at the collapse load Mp / (L - Le / 2), which it never passes by more than
  // the 0.1 % hardening of the reader's raised stresses.
  const FibreCantilever c;
  const double mp = kSy * c.b * c.h * c.h / 4;
  const double pc = mp / (c.len - c.len / c.n / 2);
  const int steps = 40;
  const DeckRun r = test::runDeckFile(test::exampleDeck("fibre-plastic.dat"));
  ASSERT_EQ(r.run.status, 0) << r.run.out;
  const auto u = test::listingTables(r.listing, " unbalance force");
  ASSERT_EQ(u.size(), static_cast<size_t>(steps));
  // First yield: the outer layer (z = 7h/16) of the root section at the moment sy I / (7h/16).
  const double py = kSy * c.i() / (7 * c.h / 16) / (c.len - c.len / c.n / 2);
  double last = 0;
  for (int s = 1; s <= steps; ++s) {
    const double tip = 1.0 * s;
    const double f = u[static_cast<size_t>(s - 1)].at(11)[2];
    if (tip / c.flex() < py) {
      EXPECT_NEAR(f, tip / c.flex(), 1e-3 * f) << s;
    } else {
      EXPECT_LT(f, tip / c.flex()) << s;
    }
    EXPECT_GE(f, last * (1 - 1e-3)) << s;
    EXPECT_LT(f, 1.003 * pc) << s;
    last = f;
  }
  EXPECT_NEAR(last, pc, 3e-3 * pc);
  // The clamped end carries the same force and its moment about the root.
  EXPECT_NEAR(u.back().at(1)[2], -last, 1e-3 * pc);
  EXPECT_NEAR(u.back().at(1)[4], last * c.len, 2e-3 * pc * c.len);
  EXPECT_EQ(r.files.at(".sts"), test::statusText(0, 2, steps + 1));
}

// A fixed-ended steel beam (L = 4000, the default section) whose middle is pushed down: the
// exact collapse load 8 Mp / L needs the full plastic moment at both ends and at the middle.
// A fibre beam yields where it samples its cells: a two-node beam at the middle of each
// element, a three-node beam at its two stations x1 = (Le / 2)(1 - 1 / sqrt 3) from each of its
// ends. The hinges next to the clamps and to the middle node then stand a distance d inside
// them, and the beam collapses as one of the span L - 4 d: 8 Mp / (L - 2 Le) for two-node beams
// (d = Le / 2), 8 Mp / (L - 0.845 Le) for three-node ones (the card reference's table).
TEST(FibreDecks, FixedEndedBeamCollapsesAsOneOfTheSpanBetweenItsSampledSections) {
  struct Mesh {
    int nodes, n;
  };
  for (const Mesh mesh :
       {Mesh{2, 24}, Mesh{2, 48}, Mesh{2, 96}, Mesh{3, 8}, Mesh{3, 12}, Mesh{3, 24}, Mesh{3, 48}}) {
    FibreCantilever c;
    c.nodes = mesh.nodes, c.n = mesh.n, c.len = 4000, c.clampedTip = true;
    SCOPED_TRACE(std::to_string(c.nodes) + "-node beams: " + std::to_string(c.n));
    const double le = c.len / c.n;
    const double d = c.nodes == 2 ? le / 2 : le / 2 * (1 - 1 / std::sqrt(3.0));
    const double mp = kSy * c.b * c.h * c.h / 4, pc = 8 * mp / (c.len - 4 * d);
    const long long mid = (c.tip() + 1) / 2; // an end node of two elements (n even)
    const int steps = 30;
    const std::string deck = test::fibreCantilever(c, test::fibreSteel(c)) + "/endi\n" +
                             force(1, mid, 3, -60.0) + anal(30, 0, {{1, 0, steps}});
    TempDir dir;
    const DeckRun r = test::runDeckIn(dir, "fixed", deck);
    ASSERT_TRUE(r.normal()) << r.run.out;
    ASSERT_EQ(r.steps.size(), static_cast<size_t>(steps));
    // The force that holds the middle (minus the unbalance there) rises to pc and stays within
    // the 0.1 % hardening of the reader's raised stresses above it.
    double last = 0;
    for (int s = 0; s < steps; ++s) {
      const double f = r.unbalance(mid, s)[2];
      EXPECT_GE(f, last * (1 - 1e-6)) << s;
      EXPECT_LT(f, 1.001 * pc) << s;
      last = f;
    }
    EXPECT_GT(last, pc);
  }
}

TEST(FibreDecks, SteelCantileverUnderATipForceFlowsAtTheCollapseLoad) {
  // Force control, 20 equal increments to 97 % and to 103 % of the collapse load. Below it every
  // increment moves the tip by less than 20 elastic increments; the increment that passes it
  // moves the tip by thousands: only the 0.1 % hardening of the reader's raised stresses is left
  // to carry the last 3 % (about 4 m on this 1 m cantilever).
  const FibreCantilever c;
  const double mp = kSy * c.b * c.h * c.h / 4;
  const double pc = mp / (c.len - c.len / c.n / 2);
  const int steps = 20;
  for (const double share : {0.97, 1.03}) {
    const std::string deck = test::fibreCantilever(c, test::fibreSteel(c)) + "/forc\n" +
                             force(1, 11, 3, -share * pc) + anal(50, 0, {{1, 0, steps}}) +
                             intervals("/dpri", {{1, 1}});
    TempDir dir;
    const DeckRun r = test::runDeckIn(dir, "pf", deck);
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    const auto d = test::listedDisplacements(r.listing);
    ASSERT_EQ(d.size(), static_cast<size_t>(steps));
    const double elastic = share * pc / steps * c.flex();
    double before = 0;
    for (int s = 1; s <= steps; ++s) {
      const double tip = -d[static_cast<size_t>(s - 1)].at(11)[2];
      const double step = tip - before;
      before = tip;
      if (s * share * pc / steps < 0.999 * pc) {
        EXPECT_LT(step, 20 * elastic) << share << " " << s;
      } else {
        EXPECT_GT(step, 1000 * elastic) << share << " " << s;
      }
      if (s == 1) {
        EXPECT_NEAR(step, elastic, 1e-3 * elastic);
      }
    }
    EXPECT_EQ(r.files.at(".sts"), test::statusText(0, 2, steps + 1));
  }
}

// tests/decks/concrete-pushover-runs-away.dat ends 9999: the committing pass of its first large
// increment ran to a strain that no converged state of the cantilever reaches. Driven to its
// converged states (tolerances of 1e-10), or in 60 increments with the default tolerances, the
// same push-over passes no ultimate strain and ends normally.
TEST(FibreDecks, ConcretePushoverReachesNoUltimateStrainOnItsConvergedStates) {
  const std::string deck = test::readFile(test::testDeck("concrete-pushover-runs-away.dat"));
  const std::string three = "         10        3\n";
  ASSERT_NE(deck.find(three), std::string::npos);
  std::string sixty = deck;
  sixty.replace(deck.find(three), three.size(), "         10       60\n");
  for (const std::string &variant : {test::withAnalysis(deck, 100, 0, 1e-10), sixty}) {
    TempDir dir;
    const DeckRun r = test::runDeckIn(dir, "pushover", variant);
    EXPECT_TRUE(r.normal()) << r.run.out;
    EXPECT_EQ(r.listing.find("ultimate strain("), std::string::npos);
  }
}

// A cantilever of ten two-node fibre beams (L 1000, Le 100, its section 100 wide and 200 deep in
// 8 layers of elastic-perfectly plastic steel, 250 at 0.00125, out of its plane held by /sets)
// whose tip is pushed down 30 by /endi in 30 increments: far past the plastic hinge that forms at
// the root element's section, Le / 2 from the clamp, when P = Mp / (L - Le / 2), Mp = sy b h^2 / 4
// = 2.5e8, P = 263157.9 (about 16 of the tip's 30). The hinge's section has no tangent left: the
// factorizations constrain equations automatically. Under control 0 the run ends normally at that
// force. Under control 2 the iteration past the hinge has reached a state 1e24 away, converged by
// its energy ratio, with every reaction 0: such an answer must never end normally. Where a run
// ends normally its tip carries P (within the 0.1 % that the hinge's turn of about 0.03 shortens
// its lever by under control 2) and no node moves further than the tip.
TEST(FibreDecks, CantileverPushedFarPastItsPlasticHingeIsRightOrRefused) {
  const std::string deck = "/titl\nfibre cantilever pushed past its plastic hinge\n"
                           "/sets\n010101\n"
                           "/node\n"
                           "         1        11         1             0.             0.       "
                           "      0.      100.        0.        0.\n"
                           "/supp\n         1111111\n"
                           "/mate\n         1        30       0.3\n"
                           "      250.   0.00125      250.   0.00125        0.        0.\n"
                           "/sect\n"
                           "         1         1         1         0                           "
                           "      0.        0.        1.\n"
                           "         8         2      -50.        0.       50.        0.      200."
                           "      200.\n"
                           "/elem\n         1        10         1         1         1         2\n"
                           "/endi\n         1        11         0         0         3      -30.\n";
  const double p = 250.0 * 100 * 200 * 200 / 4 / (1000 - 50);
  for (const int kanal : {0, 2}) {
    SCOPED_TRACE(kanal);
    TempDir dir;
    const DeckRun r =
        test::runDeckIn(dir, "hinge", test::keyLine(31) + deck + anal(30, kanal, {{1, 0, 30}}));
    if (kanal == 0) {
      EXPECT_TRUE(r.normal()) << r.run.out;
    }
    if (!r.normal()) {
      EXPECT_EQ(r.errorCode(), -12) << r.run.out;
      continue;
    }
    const int last = r.stepIndex();
    EXPECT_NEAR(r.unbalance(11, last)[2], p, (kanal == 0 ? 1e-6 : 2e-3) * p) << r.run.out;
    EXPECT_NEAR(r.unbalance(1, last)[2], -p, (kanal == 0 ? 1e-6 : 2e-3) * p);
    for (std::int64_t n = 1; n <= 11; ++n)
      EXPECT_LE(std::abs(r.disp(n, last)[2]), 30.0 + 1e-9) << n;
  }
}

} // namespace
} // namespace tamos
