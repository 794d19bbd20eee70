// The checks of a converged increment measure the part of the model they speak of: a shallow truss
// that snaps through in one increment (at 20.8 and at 1000 times its limit load), a straight
// column past its Euler load under controls 1 and 2 (in five increments, in one, and after a case
// of other loads), a strut that buckles beside a tie that stiffens, an axial member that keeps its
// load, a fibre cantilever that enforced displacements move as a mechanism and a simply supported
// beam that a settling support turns as a rigid body (which ends normally, its free twist left
// alone) give one verdict each: alone, beside a far part that carries loads a hundred times theirs,
// with a stiff rider (a stub 1e12 times as stiff as their members, hanging free from one of their
// nodes), and in kN and m. Right models at the extremes (units scaled by 1e-4 and 1e4, a stiffness
// contrast of 1e12, 100,000 beams, loads of 1e-6 and 1e6 side by side) get none of these lines.
#include <gtest/gtest.h>

#include <string>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::card;
using test::CardText;
using test::real;

bool holds(const std::string &text, const std::string &what) {
  return text.find(what) != std::string::npos;
}

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One setting of a model: its units (a model length unit of `mm` millimetres, a force unit of `n`
// newtons) and what stands beside it.
struct Variant {
  const char *name;
  double mm = 1.0, n = 1.0;
  bool far = false;   // a cantilever far away under a tip force of 1e5 (N), in the same case
  bool rider = false; // a stub 1e12 times as stiff as the model where it hangs (at node `host`)
  bool grid = false;  // a lattice of beams far below, its top corner pushed by 1e3 (N), in the case
};

// The nodes along an edge of the lattice.
constexpr long long kLattice = 8;

const Variant kVariants[] = {
    {.name = "alone"},
    {.name = "beside a far part", .far = true},
    {.name = "with a stiff rider", .rider = true},
    {.name = "in kN and m", .mm = 1000.0, .n = 1000.0},
    {.name = "in kN and m, beside a far part, with a stiff rider",
     .mm = 1000.0,
     .n = 1000.0,
     .far = true,
     .rider = true},
};

// Values in N and mm, written in the variant's units.
struct Units {
  double mm, n;
  double len(double v) const { return v / mm; }
  double force(double v) const { return v / n; }
  double stress(double v) const { return v * mm * mm / n; }
  double area(double v) const { return v / (mm * mm); }
  double inertia(double v) const { return v / (mm * mm * mm * mm); }
};

// A model's cards by block, and what the variant adds to them: the far cantilever (nodes 901-905,
// material and property 9, elements 901-904, its load in load set 1) and the rider (node 999,
// material and property 8, element 999, from node `host` along z, 100 long, of area 1000): its
// modulus makes its axial stiffness 1e12 times `hostStiffness`, the model's stiffness there (in
// N / mm), the contrast that double precision still holds beside the model's own.
struct Deck {
  // The cards of /mate and /prop (elastic beams), the other property blocks with their keywords,
  // the load block with its keyword and the /anal block.
  std::string nodes, supports, materials, beams, sections, elements, loads, analysis;
  std::string text(const Variant &v, long long host, double hostStiffness) const {
    const Units u{v.mm, v.n};
    std::string n = nodes, s = supports, mt = materials, pr = beams, el = elements, ld = loads;
    if (v.far) {
      n += test::nodes(901, 905, 1, 0, u.len(1.0e5), 0, u.len(250), 0, 0);
      s += test::supp(901, "111111");
      mt += test::linearMaterial(9, u.stress(2.05e5), 0.3);
      pr += test::prop(9, 9, u.area(5000), u.inertia(4.57e7), u.inertia(4.57e7), u.inertia(9.0e7));
      el += test::elems(901, 904, 1, 9, 901, 902);
      // In the model's /forc block, or in one of its own beside an /endi block.
      ld += (ld.starts_with("/forc") ? "" : "/forc\n") + test::force(1, 905, 3, u.force(1.0e5));
    }
    if (v.grid) {
      // kLattice^3 nodes 250 apart, far below (from node 3001, x first, then y, then z), beams
      // along the three axes (the upright ones of property 6), the bottom layer clamped: the
      // profile's columns hold over 200 terms on average, however the equations are ordered.
      const long long l = kLattice;
      mt += test::linearMaterial(7, u.stress(2.05e5), 0.3);
      for (const long long id : {6, 7})
        pr +=
            test::prop(id, 7, u.area(5000), u.inertia(4.57e7), u.inertia(4.57e7), u.inertia(9.0e7),
                       id == 6 ? std::vector<double>{1.0, 0.0, 0.0} : std::vector<double>{});
      long long elem = 3001;
      for (long long k = 0; k < l; ++k)
        for (long long j = 0; j < l; ++j) {
          const long long first = 3001 + l * j + l * l * k;
          n += test::nodes(first, first + l - 1, 1, 0, u.len(250.0 * j), u.len(-1.0e5 + 250.0 * k),
                           u.len(250), 0, 0);
          el += test::elems(elem, elem + l - 2, 1, 7, first, first + 1);
          elem += l - 1;
          if (j + 1 < l) {
            el += test::elems(elem, elem + l - 1, 1, 7, first, first + l);
            elem += l;
          }
          if (k + 1 < l) {
            el += test::elems(elem, elem + l - 1, 1, 6, first, first + l * l);
            elem += l;
          }
        }
      s += test::supp(3001, "111111", 3000 + l * l);
      ld += (ld.starts_with("/forc") ? "" : "/forc\n") +
            test::force(1, 3000 + l * l * l, 1, u.force(1.0e3));
    }
    if (v.rider) {
      n += test::node(999, 0, 0, 0); // placed by placeRider, over the host
      mt += test::linearMaterial(8, u.stress(1e12 * hostStiffness * 100 / 1000), 0.3);
      pr += test::prop(8, 8, u.area(1000), u.inertia(1e4), u.inertia(1e4), u.inertia(2e4),
                       {1.0, 0.0, 0.0});
      el += test::elem(999, 8, host, 999);
    }
    return test::keyLine(17) + "/titl\nincrement checks\n/node\n" + n + "/supp\n" + s +
           (mt.empty() ? "" : "/mate\n" + mt) + (pr.empty() ? "" : "/prop\n" + pr) + sections +
           "/elem\n" + el + ld + analysis;
  }
};

// The rider's node stands 100 (mm) above its host.
std::string placeRider(std::string deck, const Units &u, double x, double y, double z) {
  const std::string at = test::node(999, 0, 0, 0);
  const auto p = deck.find(at);
  if (p != std::string::npos) deck.replace(p, at.size(), test::node(999, x, y, z + u.len(100)));
  return deck;
}

// The shallow two-bar truss of tests/decks/shallow-truss-snap-one-increment.dat (apex node 3 at
// (0, 0, 50), EA 1e6), its apex loaded down by `load` in `incr` increments under control 2.
std::string snapTruss(const Variant &v, double load, int incr) {
  const Units u{v.mm, v.n};
  Deck d;
  d.nodes = test::node(1, u.len(-1000), 0, 0) + test::node(2, u.len(1000), 0, 0) +
            test::node(3, 0, 0, u.len(50));
  d.supports = test::supp(1, "111111") + test::supp(2, "111111") + test::supp(3, "010111");
  d.materials = test::linearMaterial(1, u.stress(1.0e6), 0.3);
  d.sections = "/gtru\n" + card(CardText().ints({1, 1, 0, 0}).at(41, 10, real(u.area(1.0))));
  d.elements = test::elem(1, 1, 1, 3) + test::elem(2, 1, 2, 3);
  d.loads = "/forc\n" + test::force(1, 3, 3, -u.force(load));
  d.analysis = test::anal(50, 2, {{.lset = 1, .incr = incr}});
  // The apex's stiffness along z: 2 EA h^2 / L0^3 = 5.0.
  return placeRider(d.text(v, 3, 5.0), u, 0, 0, u.len(50));
}

// A cantilever of 20 elastic beams along x, 1000 long (E 2e5, A 1000, I 1e4, J 2e4), clamped at
// node 1, tip at node 21: the nodes, support, material, property and elements of a deck.
Deck cantilever(const Units &u) {
  Deck d;
  d.nodes = test::nodes(1, 21, 1, 0, 0, 0, u.len(50), 0, 0);
  d.supports = test::supp(1, "111111");
  d.materials = test::linearMaterial(1, u.stress(2.0e5), 0.3);
  d.beams = test::prop(1, 1, u.area(1000), u.inertia(1e4), u.inertia(1e4), u.inertia(2e4));
  d.elements = test::elems(1, 20, 1, 1, 1, 2);
  return d;
}

// The straight cantilever column of tests/decks/column-past-euler-kanal1.dat: twice its Euler
// load in `incr` increments under control `kanal`.
std::string column(const Variant &v, int kanal, int incr = 5) {
  const Units u{v.mm, v.n};
  Deck d = cantilever(u);
  d.loads = "/forc\n" + test::force(1, 21, 1, -u.force(9869.60));
  d.analysis = test::anal(40, kanal, {{.lset = 1, .incr = incr}});
  // The tip's stiffness across the column: 3 E I / L^3 = 6.
  return placeRider(d.text(v, 21, 6.0), u, u.len(1000), 0, 0);
}

// The column above after a case of other loads: case 1 pulls a stub of its own (a bar 100 long
// along y from node 30, clamped, to node 31, A 1000) by 1e5 along its axis, case 2 pushes the
// column to 1.05 times its Euler load in 21 increments, 0.05 of it each, under control `kanal`.
// The first increment past the Euler load is case 2's 21st, its last; the loads of case 2 are
// those of case 1 with the column's added, no multiple of them, and the stub's load, held,
// outweighs the column's throughout. The column only shortens, by P L / (E A) = 0.025908; the
// stub stretches by T L / (E A) = 0.05.
std::string columnAfterAnotherCase(const Variant &v, int kanal) {
  const Units u{v.mm, v.n};
  Deck d = cantilever(u);
  d.nodes += test::node(30, 0, u.len(-200), 0) + test::node(31, 0, u.len(-100), 0);
  d.supports += test::supp(30, "111111") + test::supp(31, "101111");
  d.elements += test::elem(30, 1, 30, 31);
  d.loads =
      "/forc\n" + test::force(1, 31, 2, u.force(1.0e5)) + test::force(2, 21, 1, -u.force(5181.54));
  d.analysis = test::anal(40, kanal, {{.lset = 1, .incr = 1}, {.lset = 2, .incr = 21}});
  return placeRider(d.text(v, 21, 6.0), u, u.len(1000), 0, 0);
}

// A strut beside a tie, one part under control 2: the column above pushed to 1.2 times its Euler
// load in three increments, clamped at node 1 but for its twist (rx), and a tie of ten elastic
// beams (A 1000, I 100, J 2e4) from node 1 along y to node 50, pulled along y by 438.818 at node
// 50: the tie holds node 1's twist, and its lateral stiffness, 3 E I / L^3 and T / L of each
// mode, rises with its tension as the column's falls with its compression. From increment 2 to
// increment 3 the tie's pivots rise as much as the column's fall (their logarithms sum to
// -3.2e-4): the determinant of the part stays where it was while the column passes its Euler
// load. The column only shortens, by P L / (E A) = 0.029609; the tie stretches by T L / (E A) =
// 0.0021941.
std::string strutAndTie(const Variant &v) {
  const Units u{v.mm, v.n};
  Deck d = cantilever(u);
  d.nodes += test::nodes(41, 50, 1, 0, u.len(100), 0, 0, u.len(100), 0);
  d.supports = test::supp(1, "111011");
  d.beams += test::prop(2, 1, u.area(1000), u.inertia(100), u.inertia(100), u.inertia(2e4));
  d.elements += test::elem(41, 2, 1, 41) + test::elems(42, 50, 1, 2, 41, 42);
  d.loads = "/forc\n" + test::force(1, 21, 1, -u.force(5921.76)) +
            test::force(1, 50, 2, u.force(438.818359375));
  d.analysis = test::anal(40, 2, {{.lset = 1, .incr = 3}});
  return placeRider(d.text(v, 21, 6.0), u, u.len(1000), 0, 0);
}

// The axial member of tests/decks/axial-member-beside-cantilever.dat, alone: its force is reset
// at each commit, and its load of 60 up stays unbalanced at node 10.
std::string axialMember(const Variant &v) {
  const Units u{v.mm, v.n};
  Deck d;
  d.nodes = test::node(9, u.len(400), 0, 0) + test::node(10, u.len(400), 0, u.len(100));
  d.supports = test::supp(9, "111111") + test::supp(10, "110111");
  d.sections = "/extr\n" +
               card(CardText()
                        .ints({7, 1})
                        .at(21, 10, real(u.stress(2.0e5)))
                        .at(31, 10, real(u.stress(2000)))
                        .at(41, 10, "0.")
                        .at(51, 10, real(u.area(1.0)))
                        .at(61, 10, real(u.stress(100)))
                        .at(81, 5, 1)) +
               card(CardText().at(1, 10, "1.").at(11, 10, "0.").at(21, 10, "0."));
  d.elements = test::elem(5, 7, 9, 10);
  d.loads = "/forc\n" + test::force(1, 10, 3, u.force(60));
  d.analysis = test::anal(30, 0, {{.lset = 1, .incr = 4}});
  // Node 10's stiffness: E A / L = 2000.
  return placeRider(d.text(v, 10, 2000.0), u, u.len(400), 0, u.len(100));
}

// The fibre cantilever of tests/decks/singular-fibre-one-cell-across.dat: every cell on the axis of
// the bending that its enforced tip displacement asks for.
std::string fibreMechanism(const Variant &v) {
  const Units u{v.mm, v.n};
  Deck d;
  d.nodes = test::nodes(1, 11, 1, 0, 0, 0, u.len(100), 0, 0);
  d.supports = test::supp(1, "111111");
  d.materials = card(CardText().ints({1, 0}).at(21, 10, real(u.stress(76923.0769)))) +
                card(CardText()
                         .at(1, 10, real(u.stress(250)))
                         .at(11, 10, "0.00125")
                         .at(21, 10, real(u.stress(250)))
                         .at(31, 10, "0.1")
                         .at(41, 10, real(u.stress(250)))
                         .at(51, 10, "0.2"));
  d.sections =
      "/sect\n" +
      card(CardText().ints({1, 1, 1, 0}).at(66, 10, "0.").at(76, 10, "0.").at(86, 10, "1.")) +
      card(CardText()
               .ints({1, 8})
               .at(21, 10, real(u.len(-50)))
               .at(31, 10, "0.")
               .at(41, 10, real(u.len(50)))
               .at(51, 10, "0.")
               .at(61, 10, real(u.len(200)))
               .at(71, 10, real(u.len(200))));
  d.elements = test::elems(1, 10, 1, 1, 1, 2);
  d.loads = "/endi\n" + test::force(1, 11, 3, -u.len(40));
  d.analysis = test::anal(30, 0, {{.lset = 1, .incr = 10}});
  // The tip's stiffness along y, across the cells' row: about 3 E I / L^3 = 1e3.
  return placeRider(d.text(v, 11, 1e3), u, u.len(1000), 0, 0);
}

// The simply supported beam of tests/decks/beam-support-settles.dat: its roller lowered by 10,
// its ends free to twist.
std::string settlingBeam(const Variant &v) {
  const Units u{v.mm, v.n};
  Deck d;
  d.nodes = test::nodes(1, 11, 1, 0, 0, 0, u.len(400), 0, 0);
  d.supports = test::supp(1, "111000") + test::supp(11, "011000");
  d.materials = test::linearMaterial(1, u.stress(2.0e5), 0.3);
  d.beams = test::prop(1, 1, u.area(1000), u.inertia(1e4), u.inertia(1e4), u.inertia(2e4));
  d.elements = test::elems(1, 10, 1, 1, 1, 2);
  d.loads = "/endi\n" + test::force(1, 11, 3, -u.len(10));
  d.analysis = test::anal(20, 0, {{.lset = 1, .incr = 2}});
  // The stiffness at mid-span: 48 E I / L^3 = 1.5.
  return placeRider(d.text(v, 6, 1.5), u, u.len(2000), 0, 0);
}

test::DeckRun run(const test::TempDir &dir, const std::string &deck) {
  return test::runDeckIn(dir, "checks", deck);
}

const std::string kPassed = " ** warning ** the load has passed a limit or bifurcation point";
// The truss's line names its apex, the node of its free equations (its supports hold all six
// dofs of theirs).
const std::string kSnapped = " ** warning ** load case    1 increment    1: the stiffness along the"
                             " increment is below zero in the part of node id         3,";

TEST(IncrementChecks, EachCheckFindsOneVerdictWhateverStandsBesideTheModelAndTheUnits) {
  for (const Variant &v : kVariants) {
    SCOPED_TRACE(v.name);
    {
      SCOPED_TRACE("a truss loaded to 20.8 times its limit load in one increment");
      test::TempDir dir;
      const test::DeckRun r = run(dir, snapTruss(v, 1000.0, 1));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_TRUE(holds(r.run.out, kSnapped)) << r.run.out;
      EXPECT_EQ(count(r.run.out, kPassed), 1u) << r.run.out;
      EXPECT_NEAR(r.disp(3, r.stepIndex())[2] * v.mm, -158.780, 0.002);
    }
    {
      // The unstable range of the apex (w from 21.15 to 78.85) lies at 0.050 to 0.186 of the
      // increment, and every slope of the cubic of the work is above zero. The apex lands at
      // w = 424.438 (the strain of tests/decks/shallow-truss-snap-one-increment.dat, by
      // bisection).
      SCOPED_TRACE("the truss loaded to 1000 times its limit load in one increment");
      test::TempDir dir;
      const test::DeckRun r = run(dir, snapTruss(v, 48010.0, 1));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_TRUE(holds(r.run.out, kSnapped)) << r.run.out;
      EXPECT_EQ(count(r.run.out, kPassed), 1u) << r.run.out;
      EXPECT_NEAR(r.disp(3, r.stepIndex())[2] * v.mm, -424.438, 0.01);
    }
    {
      SCOPED_TRACE("the truss loaded to 1.5 times its limit load in one increment");
      test::TempDir dir;
      const test::DeckRun r = run(dir, snapTruss(v, 72.0, 1));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_TRUE(holds(r.run.out, " ** warning ** load case    1 increment    1: the tangent"
                                   " stiffness lost its positive definiteness"))
          << r.run.out;
      EXPECT_EQ(count(r.run.out, kPassed), 1u) << r.run.out;
    }
    {
      // 45 is below the limit load 48.01 (w = 21.15): the increment stays on the near branch.
      SCOPED_TRACE("the truss loaded to 0.94 times its limit load in one increment");
      test::TempDir dir;
      const test::DeckRun r = run(dir, snapTruss(v, 45.0, 1));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_FALSE(holds(r.run.out, "warning")) << r.run.out;
      EXPECT_GT(r.disp(3, r.stepIndex())[2] * v.mm, -21.15);
    }
    for (const int kanal : {1, 2})
      for (const int incr : {5, 1}) {
        // In five increments the first past the Euler load is the third (1.2 P_cr); in one, there
        // is no next increment to say it at.
        SCOPED_TRACE("a column past its Euler load under control " + std::to_string(kanal) +
                     " in increments: " + std::to_string(incr));
        test::TempDir dir;
        const test::DeckRun r = run(dir, column(v, kanal, incr));
        EXPECT_TRUE(r.normal()) << r.run.out;
        EXPECT_TRUE(holds(r.run.out, " ** warning ** load case    1 increment    " +
                                         std::to_string(incr == 5 ? 3 : 1) +
                                         ": the tangent stiffness lost its positive"
                                         " definiteness (       2 negative pivots"))
            << r.run.out;
        EXPECT_EQ(count(r.run.out, kPassed), 1u) << r.run.out;
        EXPECT_NEAR(r.disp(21, r.stepIndex())[0] * v.mm, -0.049348, 1e-6);
      }
    for (const int kanal : {1, 2}) {
      SCOPED_TRACE("a column past its Euler load after a case of other loads under control " +
                   std::to_string(kanal));
      test::TempDir dir;
      const test::DeckRun r = run(dir, columnAfterAnotherCase(v, kanal));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_TRUE(holds(r.run.out, " ** warning ** load case    2 increment   21: the tangent"
                                   " stiffness lost its positive definiteness ("))
          << r.run.out;
      EXPECT_EQ(count(r.run.out, kPassed), 1u) << r.run.out;
      // Past the bifurcation, the rounding that the rider leaves starts the column's bow: its
      // tip comes down the further by up to 1.4e-5 under control 2 (a bow of 1.3 at the tip).
      EXPECT_NEAR(r.disp(21, r.stepIndex())[0] * v.mm, -0.025908, 2e-5);
      EXPECT_NEAR(r.disp(31, r.stepIndex())[1] * v.mm, 0.05, 1e-6);
    }
    {
      SCOPED_TRACE("a strut past its Euler load beside a tie that stiffens");
      test::TempDir dir;
      const test::DeckRun r = run(dir, strutAndTie(v));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_TRUE(holds(r.run.out, " ** warning ** load case    1 increment    3: the tangent"
                                   " stiffness lost its positive definiteness (       2 negative"
                                   " pivots"))
          << r.run.out;
      EXPECT_EQ(count(r.run.out, kPassed), 1u) << r.run.out;
      EXPECT_NEAR(r.disp(21, r.stepIndex())[0] * v.mm, -0.029609, 1e-6);
      EXPECT_NEAR(r.disp(50, r.stepIndex())[1] * v.mm, 0.0021941, 1e-6);
    }
    {
      SCOPED_TRACE("an axial member that keeps its load");
      test::TempDir dir;
      const test::DeckRun r = run(dir, axialMember(v));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_EQ(count(r.run.out, " at node id        10 dof 3 is above 2.5E-01 times what it"
                                 " carries"),
                4u)
          << r.run.out;
      EXPECT_EQ(count(r.run.out, "unbalance"), 4u) << r.run.out;
    }
    {
      SCOPED_TRACE("a fibre cantilever moved as a mechanism");
      test::TempDir dir;
      const test::DeckRun r = run(dir, fibreMechanism(v));
      EXPECT_EQ(r.errorCode(), -12) << r.run.out;
      EXPECT_TRUE(holds(r.run.out, " ** error ** load case    1 increment    1: its enforced"
                                   " displacements move the model without any force"))
          << r.run.out;
    }
    {
      SCOPED_TRACE("a simply supported beam turned by a settling support");
      test::TempDir dir;
      const test::DeckRun r = run(dir, settlingBeam(v));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_FALSE(holds(r.run.out, "error **")) << r.run.out;
      EXPECT_FALSE(holds(r.run.out, "unbalance")) << r.run.out;
      EXPECT_NEAR(r.disp(6, r.stepIndex())[2] * v.mm, -5.0, 1e-6);
    }
  }
}

// A right cantilever (20 elastic beams along x, 1000 long, E 2e5, A 1000, I 1e4, J 2e4, clamped
// at node 1) under a tip force across it of P = 0.5 E I / L^2 in four increments, under controls 0,
// 1 and 2: in units scaled by 1e-4 and 1e4, with a rider 1e12 times as stiff as its tip, beside a
// far part loaded 1e6 times as much or 1e-6 times as much. None of the checks speaks.
std::string rightCantilever(const Variant &v, int kanal, double farLoad) {
  const Units u{v.mm, v.n};
  Deck d = cantilever(u);
  d.loads = "/forc\n" + test::force(1, 21, 3, u.force(0.5 * 2.0e9 / 1.0e6));
  d.analysis = test::anal(40, kanal, {{.lset = 1, .incr = 4}});
  std::string deck = placeRider(d.text(v, 21, 6.0), u, u.len(1000), 0, 0);
  // The far part's load: 1e5 in the deck builder, scaled here. A heavier load comes with a
  // modulus as much higher, so that the far part moves as little (3.6 at its tip) and stays a
  // right model of small displacements itself.
  const std::string far = test::force(1, 905, 3, u.force(1.0e5));
  if (const auto at = deck.find(far); at != std::string::npos)
    deck.replace(at, far.size(), test::force(1, 905, 3, u.force(farLoad)));
  const std::string farMaterial = test::linearMaterial(9, u.stress(2.05e5), 0.3);
  if (const auto at = deck.find(farMaterial); at != std::string::npos && farLoad > 1.0e5)
    deck.replace(at, farMaterial.size(),
                 test::linearMaterial(9, u.stress(2.05e5 * farLoad / 1.0e5), 0.3));
  return deck;
}

TEST(IncrementChecks, RightModelsAtTheExtremesGetNoneOfTheirLines) {
  struct Setting {
    const char *name;
    Variant v;
    double farLoad = 1.0e5;
  } settings[] = {
      {"lengths and forces 1e-4 of mm and N", {.name = "", .mm = 1e-4, .n = 1e-4}},
      {"lengths and forces 1e4 of mm and N", {.name = "", .mm = 1e4, .n = 1e4}},
      {"a rider 1e12 times as stiff as the tip", {.name = "", .rider = true}},
      {"beside a part loaded with 1e6 times its force", {.name = "", .far = true}, 1.0e9},
      {"beside a part loaded with 1e-6 times its force", {.name = "", .far = true}, 1.0e-3},
  };
  for (const Setting &s : settings)
    for (const int kanal : {0, 1, 2}) {
      SCOPED_TRACE(std::string(s.name) + ", control " + std::to_string(kanal));
      test::TempDir dir;
      const test::DeckRun r = run(dir, rightCantilever(s.v, kanal, s.farLoad));
      EXPECT_TRUE(r.normal()) << r.run.out;
      EXPECT_FALSE(holds(r.run.out, "warning")) << r.run.out;
    }
  // 100,000 elastic beams of length 1 in a line (A 1, I 1e8, J 2e8), clamped at its first node,
  // under a tip force across it of 1e-3 E I / L^2 (L = 1e5) in two increments of control 2.
  const std::string chain =
      test::keyLine(17) + "/titl\nchain\n/node\n" + test::nodes(1, 100001, 1, 0, 0, 0, 1, 0, 0) +
      "/supp\n" + test::supp(1, "111111") + "/mate\n" + test::linearMaterial(1, 2.0e5, 0.3) +
      "/prop\n" + test::prop(1, 1, 1.0, 1.0e8, 1.0e8, 2.0e8) + "/elem\n" +
      test::elems(1, 100000, 1, 1, 1, 2) + "/forc\n" + test::force(1, 100001, 3, 2.0) +
      test::anal(20, 2, {{.lset = 1, .incr = 2}});
  test::TempDir dir;
  const test::DeckRun r = run(dir, chain);
  EXPECT_TRUE(r.normal()) << r.run.out;
  EXPECT_FALSE(holds(r.run.out, "warning")) << r.run.out;
}

// The lines of the screen that speak of a check: its warnings and errors.
std::string checkLines(const std::string &screen) {
  std::string lines;
  for (std::size_t at = 0; at < screen.size();) {
    const std::size_t end = std::min(screen.find('\n', at), screen.size());
    const std::string line = screen.substr(at, end - at);
    if (holds(line, "warning") || holds(line, "error")) lines += line + "\n";
    at = end + 1;
  }
  return lines;
}

// Beside a lattice of 512 nodes whose profile is wide (its columns hold over 200 terms), the
// search along an increment's path takes the stiffness at the increment's end from the product
// of the element matrices that the pass before convergence forms beside its tangent, where a
// model of a narrow profile reads the factors again: the models of the checks say what they say
// alone, the lattice adds no line, and the search takes as many force passes.
TEST(IncrementChecks, OneVerdictBesideALatticeOfAWideProfile) {
  const Variant alone{.name = "alone"}, grid{.name = "beside a lattice", .grid = true};
  struct Model {
    const char *name;
    std::string (*deck)(const Variant &);
  } models[] = {
      {"a truss at 20.8 times its limit load in two increments",
       [](const Variant &v) { return snapTruss(v, 2000.0, 2); }},
      {"a column past its Euler load under control 2",
       [](const Variant &v) { return column(v, 2); }},
      {"a right cantilever under control 1",
       [](const Variant &v) { return rightCantilever(v, 1, 1.0e5); }},
      {"a right cantilever under control 2",
       [](const Variant &v) { return rightCantilever(v, 2, 1.0e5); }},
  };
  const std::string searched = " the path of the increment searched for a stiffness below zero";
  for (const Model &model : models) {
    SCOPED_TRACE(model.name);
    test::TempDir one, two;
    const test::DeckRun a = run(one, model.deck(alone)), b = run(two, model.deck(grid));
    EXPECT_TRUE(a.normal()) << a.run.out;
    EXPECT_TRUE(b.normal()) << b.run.out;
    EXPECT_EQ(checkLines(b.run.out), checkLines(a.run.out));
    EXPECT_EQ(count(b.listing, searched), count(a.listing, searched));
    for (const std::int64_t node : {3, 21})
      if (a.internal.contains(node)) {
        const auto da = a.disp(node, a.stepIndex()), db = b.disp(node, b.stepIndex());
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(db[c], da[c], 1e-6 * (1.0 + std::abs(da[c])));
      }
  }
}

// A cantilever of 50,000 elastic beams of length 4 (E 2.05e5, A 5000, I = J 4.57e7) under 0.5
// down at its tip in two increments of control 1. Its last pivots, at mid-span, are 1.4e-10 of
// their diagonals: the mode they carry bends the span from the clamp and carries the rest
// rigidly, and the second increment's correction moves along it by 1e-4 of the tip's motion. The
// tip goes down by P L^3 / 3EI + P L / GA (G = E / 2.6) = 142.32115 less what large displacements
// take off it, 4/105 (P L^2 / EI)^3 L = 0.00007: 142.32108.
TEST(IncrementChecks, SlenderSteelChainBendsAlongItsPivotsNearZero) {
  const std::string steel =
      test::keyLine(17) + "/titl\nsteel chain\n/node\n" +
      test::nodes(1, 50001, 1, 0, 0, 0, 4, 0, 0) + "/supp\n" + test::supp(1, "111111") + "/mate\n" +
      test::linearMaterial(1, 2.05e5, 0.3) + "/prop\n" +
      test::prop(1, 1, 5000.0, 4.57e7, 4.57e7, 4.57e7) + "/elem\n" +
      test::elems(1, 50000, 1, 1, 1, 2) + "/forc\n" + test::force(1, 50001, 3, -0.5) +
      test::anal(30, 1, {{.lset = 1, .incr = 2}});
  test::TempDir dir;
  const test::DeckRun r = run(dir, steel);
  ASSERT_TRUE(r.normal()) << r.run.out;
  EXPECT_FALSE(holds(r.run.out, "warning")) << r.run.out;
  EXPECT_NEAR(r.disp(50001, r.stepIndex())[2], -142.32108, 2e-3);
}

// A cantilever along x of five elastic beams of 200 (E 2.05e5, A 5000, I 45700, J 9e7), clamped
// at node 1, 1000 down at its tip (node 6), and a general truss of `area` from the tip at 45
// degrees in the x-z plane to node 7, which nothing else holds: one increment of 20 passes at most
// under control `kanal`.
std::string danglingBar(double area, int kanal) {
  Deck d;
  d.nodes = test::nodes(1, 6, 1, 0, 0, 0, 200, 0, 0) + test::node(7, 1100, 0, 100);
  d.supports = test::supp(1, "111111");
  d.materials = test::linearMaterial(1, 2.05e5, 0.3);
  d.beams = test::prop(1, 1, 5000, 45700, 45700, 9e7);
  d.sections = "/gtru\n" + card(CardText().ints({3, 1, 0, 0}).at(41, 10, real(area)));
  d.elements = test::elems(1, 5, 1, 1, 1, 2) + test::elem(31, 3, 6, 7);
  d.loads = "/forc\n" + test::force(1, 6, 3, -1000);
  d.analysis = test::anal(20, kanal, {{.lset = 1, .incr = 1}});
  return d.text(kVariants[0], 6, 0.0);
}

// Node 7 swings about the tip with no load on it: the bar keeps its length and carries nothing,
// whatever its stiffness, and the tip goes down as the cantilever alone: the linear answer of the
// five beams, P L^3 / 3EI + P L / GA - P L^3 / (12 EI n^2) = 35.2270, less what the elastica
// takes off it under large displacements, 4/105 alpha^3 L = 0.0463 (alpha = P L^2 / EI =
// 0.10674): 35.1807, within a few per cent of that correction, 0.002, for five elements. The
// equations across the bar are constrained automatically and said. Under control 1 a bar 1e7 or
// 1e10 times as stiff as the tip (E A / L 1.45e10 or 1.45e13 against 3 E I / L^3 0.028) keeps
// its force down to what rounding leaves of it, with no other line (at 1e10 the pivot across the
// bar, cancelled and set to 1.0, is 1.2e-13 of its diagonal in N and mm: a pivot lost all the
// same); at 1e12 its force is all rounding (some 1e3, a stretch of 1e-12 of the bar), and no
// unbalance is said. A straight column at twice its Euler load in one increment, under the same
// controls, still warns.
TEST(IncrementChecks, DanglingBarCarriesNothingAndTheColumnPastItsEulerLoadStillWarns) {
  for (const int kanal : {1, 2})
    for (const double area : {1e2, 1e7, 1e10, 1e12}) {
      // Under control 1 a bar of 1e2 is refused as a mechanism elsewhere.
      if (kanal == 1 && area < 1e3) continue;
      SCOPED_TRACE("control " + std::to_string(kanal) + ", bar area " + std::to_string(area));
      test::TempDir dir;
      const test::DeckRun r = run(dir, danglingBar(area, kanal));
      const std::string &out = r.run.out;
      ASSERT_TRUE(r.normal()) << out;
      EXPECT_TRUE(holds(out, " ** warning **         2 equations constrained automatically"))
          << out;
      EXPECT_NEAR(r.disp(6, r.stepIndex())[2], -35.1807, 0.002);
      if (kanal == 2) continue;
      EXPECT_FALSE(holds(out, "unbalance")) << out;
      if (area > 1e11) continue;
      EXPECT_FALSE(holds(out, "lost its positive definiteness")) << out;
      EXPECT_NEAR(r.endForces(31, r.stepIndex())[0], 0.0, 1.0);
    }
  for (const int kanal : {1, 2}) {
    SCOPED_TRACE("a column at twice its Euler load in one increment under control " +
                 std::to_string(kanal));
    test::TempDir dir;
    const test::DeckRun r = run(dir, column(kVariants[0], kanal, 1));
    EXPECT_TRUE(holds(r.run.out, " ** warning ** load case    1 increment    1: the tangent"
                                 " stiffness lost its positive definiteness (       2 negative"
                                 " pivots"))
        << r.run.out;
  }
}

} // namespace
} // namespace tamos
