// Mistakes of a new user that once ended " Normal termination " with a wrong answer and no word,
// each beside its right twin, which must stay normal and silent: small decks, each a sound deck
// with one card changed (or a small generated one).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"

namespace tamos {
namespace {

// The deck text with the text `from` replaced by `to`.
std::string edit(std::string deck, const std::string &from, const std::string &to) {
  const auto at = deck.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) deck.replace(at, from.size(), to);
  return deck;
}
std::string example(const char *name, const std::string &from, const std::string &to) {
  return edit(test::readFile(test::exampleDeck(name)), from, to);
}
std::string testDeck(const char *name, const std::string &from, const std::string &to) {
  return edit(test::readFile(test::testDeck(name)), from, to);
}

struct Case {
  const char *name;
  std::string deck;
  int code;                          // the error code; 0: a normal end
  std::vector<std::string> said;     // texts of the screen (a warning) or the listing (an error)
  std::vector<std::string> absent{}; // texts that neither holds
};

// A right twin says nothing of the kind its mistake is told by.
constexpr const char *kAnyWarning = " ** warning **";

void expectCases(std::span<const Case> cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const test::DeckRun r = test::runDeckIn(dir, "deck", c.deck);
    if (c.code == 0) {
      EXPECT_TRUE(r.normal()) << r.run.out;
    } else {
      EXPECT_EQ(r.run.status, 1) << r.run.out;
      EXPECT_EQ(r.errorCode(), c.code) << r.run.out;
    }
    for (const std::string &t : c.said)
      EXPECT_TRUE(r.run.out.find(t) != std::string::npos || r.listing.find(t) != std::string::npos)
          << t << "\n"
          << r.run.out;
    for (const std::string &t : c.absent) {
      EXPECT_EQ(r.listing.find(t), std::string::npos) << t;
      EXPECT_EQ(r.run.out.find(t), std::string::npos) << t << "\n" << r.run.out;
    }
  }
}

// ---- loads on held dofs
//
// The portal frame (examples/portal.dat) stands in the x-z plane; as a plane frame its /sets may
// hold dof 2 (y) at every node. Its lateral load acts along x at node 5. The cantilever of
// examples/cantilever.dat is clamped at node 1 and loaded at its tip, node 5; the three-bar
// truss of examples/truss.dat is loaded at node 4, whose support holds z.
TEST(NewUserMistakes, LoadsOnHeldDofsAreSaid) {
  const std::string portalLoad = "         1         5         0         0         1    10000.";
  const std::string planeSets = "/sets\n010101\n/node";
  const std::string tipLoad = "         1         5         0         0         3  -10000.0";
  const std::string trussLoad = "         1         4         0         0         2    -2000.";
  const Case cases[] = {
      {"wind along y on a plane frame whose /sets holds y",
       edit(example("portal.dat", portalLoad,
                    "         1         5         0         0         2    10000.\n"
                    "         1         9         0         0         2    10000."),
            "/node", planeSets),
       0,
       {" ** warning ** /forc card on line      59 (load set       1): each of its loads lands"
        " on a dof that the model holds, as every load of load case    1 along dof 2 does, so the"
        " card moves nothing and its loads go to the reactions: node id       5 (held by /sets"
        " (its digit 2))",
        " ** warning ** /forc card on line      60 (load set       1): each of its loads lands on a"
        " dof that the model holds, as every load of load case    1 along dof 2 does, so the card"
        " moves nothing and its loads go to the reactions: node id       9 (held by /sets (its"
        " digit 2))"}},
      {"the right twin: the same plane frame loaded along x",
       edit(example("portal.dat", portalLoad, portalLoad), "/node", planeSets),
       0,
       {},
       {kAnyWarning}},
      {"a tip load written on the clamped node",
       example("cantilever.dat", tipLoad,
               "         1         1         0         0         3  -10000.0"),
       0,
       {" ** warning ** /forc card on line      29 (load set       1): each of its loads lands on"
        " a dof that the model holds, as every load of load case    1 along dof 3 does, so the"
        " card moves nothing and its loads go to the reactions: node id       1 (held by the"
        " /supp card on line      21)"}},
      {"a load over every node, the clamped one included: self-weight node by node",
       example("cantilever.dat", tipLoad,
               "         1         1         5         1         3  -10000.0"),
       0,
       {},
       {kAnyWarning}},
      {"one load on the clamped node beside the tip load: a load pattern that includes its "
       "supports",
       example("cantilever.dat", tipLoad,
               tipLoad + "\n         1         1         0         0         3  -10000.0"),
       0,
       {},
       {kAnyWarning}},
      {"a truss load along the direction its support holds",
       example("truss.dat", trussLoad,
               "         1         4         0         0         3    -2000."),
       0,
       {" ** warning ** /forc card on line      47 (load set       1): each of its loads lands on"
        " a dof that the model holds, as every load of load case    1 along dof 3 does, so the"
        " card moves nothing and its loads go to the reactions: node id       4 (held by the"
        " /supp card on line      35)"},
       {"/forc card on line      46"}},
      {"the right twin: the truss as given",
       test::readFile(test::exampleDeck("truss.dat")),
       0,
       {},
       {kAnyWarning}},
      // In the incremental analysis an /endi card holds its dof in the cases of its load set.
      {"a tip load on the dof that the case's /endi holds",
       edit(example("cantilever.dat", tipLoad,
                    tipLoad +
                        "\n/endi\n         1         5         0         0         3       0."),
            "         1        -1       0.0       0.0         1         10        1",
            "        10         0       0.0       0.0         1         10        1"),
       0,
       {" ** warning ** /forc card on line      29 (load set       1): each of its loads lands on"
        " a dof that the model holds, as every load of load case    1 along dof 3 does, so the"
        " card moves nothing and its loads go to the reactions: node id       5 (held by the"
        " /endi card on line      31 in load case    1)"}},
      {"the right twin: /endi on another dof of the tip",
       edit(example("cantilever.dat", tipLoad,
                    tipLoad +
                        "\n/endi\n         1         5         0         0         2       0."),
            "         1        -1       0.0       0.0         1         10        1",
            "        10         0       0.0       0.0         1         10        1"),
       0,
       {},
       {kAnyWarning}},
  };
  expectCases(cases);
}

// ---- values that a law, a gap or a bearing cannot take
TEST(NewUserMistakes, ValuesThatTheLawsCannotTakeAreRefusedOrSaid) {
  // A bar of examples/truss.dat along y (bar 2, node 2 above node 4) of a tension-only law,
  // written with eps- = eps+ under sig- = 0: the law's one modulus is
  // (sig+ + sig-) / (eps+ + eps-) = 250 / 0.0025 = 1.0e5, half the 2.0e5 of sig+ / eps+.
  const std::string mate = "         1        -1       0.3                       200000.";
  const std::string law30 = "         2        30       0.3\n";
  const std::string bars = "         2         0         0         2         2         4";
  auto bracing = [&](const std::string &card, int type) {
    return edit(example("truss.dat", mate,
                        mate + "\n" + (type == 30 ? law30 : "         2        21       0.3\n") +
                            card),
                "/gtru\n", "/gtru\n         3         2         0         0      100.\n") +
           "";
  };
  const std::string halfModulus =
      " ** warning ** /mate id=       2 on line      39: (type 30): sig+ / eps+ = 2.0000E+05 and"
      " sig- / eps- = 0.0000E+00 (columns 1-40) differ, and the law takes one modulus, (sig+ +"
      " sig-) / (eps+ + eps-) = 1.0000E+05: it yields in tension at sig+ = 2.5000E+02 at the"
      " strain 2.5000E-03 and in compression at sig- = 0.0000E+00 at the strain 0.0000E+00";
  const std::string bearing = "         1         3         2        12         1      100.";
  const std::string gap = "         2      490.     1000.        1.";
  const Case cases[] = {
      {"a tension-only law of type 30 written with eps- = eps+",
       edit(bracing("      250.   0.00125        0.   0.00125        0.        0.", 30), bars,
            "         2         0         0         3         2         4"),
       0,
       {halfModulus}},
      {"the same of type 21, which then carries compression at half its modulus",
       edit(bracing("      250.   0.00125        0.   0.00125        0.        0.", 21), bars,
            "         2         0         0         3         2         4"),
       0,
       {"(type 21): sig+ / eps+ = 2.0000E+05 and sig- / eps- = 0.0000E+00 (columns 1-40) differ,"
        " and the law takes one modulus, (sig+ + sig-) / (eps+ + eps-) = 1.0000E+05: it carries"
        " 1.2500E+02 at eps+ and 1.2500E+02 at eps- (not sig+ and sig-)"}},
      {"the right twin: a tension-only law with eps- = sig- = 0",
       edit(bracing("      250.   0.00125        0.        0.        0.        0.", 30), bars,
            "         2         0         0         3         2         4"),
       0,
       {},
       {kAnyWarning}},
      {"the right twin: both sides on one slope",
       edit(bracing("      250.   0.00125      100.    0.0005        0.        0.", 30), bars,
            "         2         0         0         3         2         4"),
       0,
       {},
       {kAnyWarning}},
      {"a gap of stiffness 0",
       example("gap.dat", gap, "         2      490.        0.        1."),
       1,
       {" ** error ** /gap  property         2: the stiffness when closed (columns 21-30) "
        " 0.0000E+00 is not above 0: a closed gap of it carries no force; write the contact"
        " stiffness (a blank field reads 0)\n ** card on line      42"}},
      {"a gap of a negative stiffness",
       example("gap.dat", gap, "         2      490.    -1000.        1."),
       1,
       {"the stiffness when closed (columns 21-30) -1.0000E+03 is not above 0"}},
      {"the right twin: the gap as given", test::readFile(test::exampleDeck("gap.dat")), 0, {}, {}},
      {"a bearing kind the law has no skeleton for",
       example("bearing.dat", bearing,
               "         1         3        99        12         1      100."),
       1,
       {" ** error ** /nsp2 property         1: the kind of bearing 99 (columns 21-30) is none of"
        " the kinds 1 to 7: 1 to 6 of rubber grade 8, 10 or 12, 7 (high-damping rubber) of grade"
        " 10 or 12\n ** card on line      23"},
       {"KB SHOULD"}},
      {"a rubber grade outside 8, 10 and 12",
       example("bearing.dat", bearing,
               "         1         3         2         9         1      100."),
       1,
       {"the rubber grade 9 (columns 31-40) is none of 8, 10 and 12, the grades (shear moduli in"
        " kgf/cm^2) of bearing kind 2"}},
      {"a high-damping bearing of grade 8",
       example("bearing.dat", bearing,
               "         1         3         7         8         1      100."),
       1,
       {"the rubber grade 8 (columns 31-40) is none of 10 and 12, the grades (shear moduli in"
        " kgf/cm^2) of bearing kind 7"}},
      {"a unit code outside 1 to 4",
       example("bearing.dat", bearing,
               "         1         3         2        12         5      100."),
       1,
       {"the unit code 5 (columns 41-50) is none of the codes 1 to 4"},
       {"UNKNOWN UNIT"}},
      {"the right twin: a high-damping bearing of grade 12",
       example("bearing.dat", bearing,
               "         1         3         7        12         1      100."),
       0,
       {},
       {"error"}},
      {"the right twin: a bearing of grade 8",
       example("bearing.dat", bearing,
               "         1         3         2         8         4      100."),
       0,
       {},
       {"error"}},
  };
  expectCases(cases);
}

// ---- imposed strains and stresses that no material takes
TEST(NewUserMistakes, ImposedStrainsBeyondTheMaterialAreSaid) {
  // The creep card of initial-strain-and-creep-linear.dat imposes 0.01 on the cells of
  // material 1 (linear); the layer stresses of quad-layer-stress.dat are 100 on shells of
  // E = 200000 (0.05 E = 10000).
  const std::string creep = "         2         2         0         0         1      0.01";
  const std::string stre =
      "    1          100.    2          100.    3          100.    4          100.";
  const Case cases[] = {
      {"a temperature in degrees for a strain",
       testDeck("initial-strain-and-creep-linear.dat", creep,
                "         2         2         0         0         1      -30."),
       0,
       {" ** warning ** /cree card on line      36 (load set       2): its imposed strain"
        " -3.0000E+01 (columns 51-60) is more than material id=       1 takes ( 5.000E-02 at most):"
        " a strain of a temperature change is the change times the expansion coefficient,"
        " positive lengthening"}},
      {"the right twin: the creep card as given",
       test::readFile(test::testDeck("initial-strain-and-creep-linear.dat")),
       0,
       {},
       {"/cree card on line"}},
      {"a layer stress in the wrong units",
       testDeck("quad-layer-stress.dat", stre,
                "    1         1.e5     2         1.e5     3         1.e5     4         1.e5"),
       0,
       {" ** warning ** /stre card on line      97 (load set       1): its layer stress  1.0000E+05"
        " is 5.000E-01 times the modulus 2.0000E+05 of shell id=       1 (above 0.05)"}},
      {"the right twin: the layer stresses as given",
       test::readFile(test::testDeck("quad-layer-stress.dat")),
       0,
       {},
       {"/stre card on line"}},
  };
  expectCases(cases);
}

// ---- text in columns that no field reads, or that a field of no effect holds
TEST(NewUserMistakes, TextInFieldsOfNoEffectIsSaid) {
  // The fibre cantilever's section card: its orientation vector (0, 1, 0) in columns 66-95 turns
  // the section about the beam's axis; written 10 columns to the right, it read (0, 0, 1).
  const std::string header = "         1         1         1         0                        "
                             "         0.        0.        1.";
  const std::string turned = "         1         1         1         0                        "
                             "         0.        1.        0.";
  const std::string shifted = "         1         1         1         0                        "
                              "                   0.        1.        0.";
  const std::string prop = "         1         1    5000.0    4.57e7    4.57e7     9.0e7";
  const Case cases[] = {
      {"a /sect orientation vector 10 columns to the right",
       testDeck("fibre-cantilever-linear.dat", header, shifted),
       0,
       {" ** warning ** /sect card on line      26 has text that no field reads: columns 104-105"
        " (\"0.\")"}},
      {"the right twin: the vector in its columns",
       testDeck("fibre-cantilever-linear.dat", header, turned),
       0,
       {},
       {kAnyWarning}},
      {"a /prop V-vector card with a value past its vector",
       example("cantilever.dat", prop,
               prop + "                   1\n        0.        1.        0.                  1."),
       0,
       {" ** warning ** /prop card on line      26 has text that no field reads: columns 49-50"
        " (\"1.\")"}},
      {"the right twin: the V-vector card alone",
       example("cantilever.dat", prop,
               prop + "                   1\n        0.        1.        0."),
       0,
       {},
       {kAnyWarning}},
  };
  expectCases(cases);
}

// ---- shells numbered the other way round
//
// A surface of four-node shells: the nodes and the corners of each shell, clamped at the nodes
// `held`, a force of 1 along z at node `loaded`. E = 2.0e5, thickness 10.
struct Surface {
  std::vector<std::array<double, 3>> nodes; // node k + 1
  std::vector<std::array<int, 4>> shells;   // shell k + 1
  std::vector<int> held;
  int loaded = 0;
};

std::string surfaceDeck(const Surface &s) {
  using namespace test;
  std::string d = keyLine(81) + "/titl\nshells\n/node\n";
  for (std::size_t k = 0; k < s.nodes.size(); ++k)
    d += node(static_cast<long long>(k + 1), s.nodes[k][0], s.nodes[k][1], s.nodes[k][2]);
  d += "/supp\n";
  for (const int n : s.held) d += supp(n, "111111");
  d += "/mate\n" + linearMaterial(1, 2.0e5, 0.3);
  d += "/pshe\n         1         1        0.         3         0         0\n"
       "       10.       10.       10.       10.\n/cqua\n";
  for (std::size_t k = 0; k < s.shells.size(); ++k) {
    char line[128];
    const auto &c = s.shells[k];
    std::snprintf(line, sizeof line, "%10zu%10d%10d%10d%10d%10d%10d%10d\n", k + 1, 0, 0, 1, c[0],
                  c[1], c[2], c[3]);
    d += line;
  }
  d += "/forc\n" + force(1, s.loaded, 3, 1.0);
  return d + anal(1, -1, {{1, 0, 1}});
}

// A plate of n x n shells in the x-y plane, 100 square each: node 1 + i + (n + 1) j at
// (100 i, 100 j); shell 1 + i + n j runs counter-clockwise from its corner (i, j), except the
// shells of row `turned`, which run clockwise. Clamped along x = 0, loaded at the far corner.
Surface plate(int n, int turned = -1) {
  Surface s;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) s.nodes.push_back({100.0 * i, 100.0 * j, 0.0});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = 1 + i + (n + 1) * j, b = a + 1, c = b + n + 1, d = a + n + 1;
      s.shells.push_back(j == turned ? std::array{b, a, d, c} : std::array{a, b, c, d});
    }
  for (int j = 0; j <= n; ++j) s.held.push_back(1 + (n + 1) * j);
  s.loaded = (n + 1) * (n + 1);
  return s;
}

// A tube of `around` flat shells about the x axis (radius 100) and `along` rings 100 long,
// every shell running counter-clockwise seen from outside, but those of the strip `turned`
// around. Clamped at x = 0.
Surface tube(int around, int along, int turned = -1) {
  Surface s;
  for (int j = 0; j <= along; ++j)
    for (int k = 0; k < around; ++k) {
      const double t = 2 * 3.141592653589793 * k / around;
      s.nodes.push_back({100.0 * j, 100 * std::cos(t), 100 * std::sin(t)});
    }
  for (int j = 0; j < along; ++j)
    for (int k = 0; k < around; ++k) {
      const int a = 1 + k + around * j, b = 1 + (k + 1) % around + around * j, c = b + around,
                d = a + around;
      s.shells.push_back(k == turned ? std::array{a, b, c, d} : std::array{a, d, c, b});
    }
  for (int k = 1; k <= around; ++k) s.held.push_back(k);
  s.loaded = around * (along + 1);
  return s;
}

TEST(NewUserMistakes, ShellsNumberedTheOtherWayRoundAreSaid) {
  // Two panels folded along y by 40 degrees, consistently numbered; a box of six shells whose
  // normals point along +x, +y, +z on both faces of each pair (so that they run their edges
  // alike at every corner); two plates crossing along one edge (four shells at it).
  Surface fold;
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i) {
      const double x = i <= 1 ? 100.0 * i : 100 + 100 * std::cos(40 * 3.141592653589793 / 180);
      const double z = i <= 1 ? 0.0 : 100 * std::sin(40 * 3.141592653589793 / 180);
      fold.nodes.push_back({x, 100.0 * j, z});
    }
  fold.shells = {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}};
  fold.held = {1, 4, 7};
  fold.loaded = 9;

  Surface box;
  box.nodes = {{0, 0, 0},   {100, 0, 0},   {100, 100, 0},   {0, 100, 0},
               {0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}};
  box.shells = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 3, 7, 8}, {1, 4, 8, 5}, {2, 3, 7, 6}};
  for (auto &c : box.shells) // each pair of faces with its normal along +x, +y or +z
    if (c == std::array{1, 2, 6, 5} || c == std::array{4, 3, 7, 8}) std::swap(c[1], c[3]);
  box.held = {1, 2, 3, 4};
  box.loaded = 7;

  Surface cross;
  cross.nodes = {{0, 0, 0},      {0, 100, 0}, {100, 0, 0},   {100, 100, 0}, {-100, 0, 0},
                 {-100, 100, 0}, {0, 0, 100}, {0, 100, 100}, {0, 0, -100},  {0, 100, -100}};
  cross.shells = {{1, 3, 4, 2}, {1, 2, 6, 5}, {1, 2, 8, 7}, {1, 9, 10, 2}};
  cross.held = {3, 4, 5, 6, 7, 8, 9, 10};
  cross.loaded = 1;

  const Case cases[] = {
      {"one row of a plate numbered the other way round",
       surfaceDeck(plate(4, 1)),
       0,
       {" ** warning ** the nodes of shell element id= 5, 6, 7, 8 (4 of the      16 shells joined"
        " by smooth edges) run the other way round from their neighbours', so their normals point"
        " against the neighbours': a pressure (/sufl) pushes them the other way, and their top"
        " and bottom layers are swapped; element id=5 (card on line",
        ") runs the edge from node id       7 to node id       6 as element id=1 does"}},
      {"the right twin: the plate numbered alike", surfaceDeck(plate(4)), 0, {}, {kAnyWarning}},
      {"one strip of a tube numbered the other way round",
       surfaceDeck(tube(8, 2, 3)),
       0,
       {" ** warning ** the nodes of shell element id= 4, 12 (2 of the      16 shells"}},
      {"the right twin: the tube numbered alike", surfaceDeck(tube(8, 2)), 0, {}, {kAnyWarning}},
      {"a folded plate", surfaceDeck(fold), 0, {}, {kAnyWarning}},
      {"a box with its normals along the axes", surfaceDeck(box), 0, {}, {kAnyWarning}},
      {"four shells at one edge", surfaceDeck(cross), 0, {}, {kAnyWarning}},
  };
  expectCases(cases);
}

} // namespace
} // namespace tamos
