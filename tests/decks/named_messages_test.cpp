// Mistakes of a new user's kind that the run tells, each beside its right twin: the message names
// the card, its line, the field and the cure, and the twin (the deck written right) runs normally
// and says nothing. The equations that the factorization constrains automatically are named by
// node and dof, with what stands there and the card that made the node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

std::string deck(const char *name) {
  return test::readFile(test::testDeck(std::string("data/") + name));
}

// `deck` with its first `from` written as `to`.
std::string sub(std::string deck, const std::string &from, const std::string &to) {
  const auto at = deck.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) deck.replace(at, from.size(), to);
  return deck;
}

int count(const std::string &text, const std::string &what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The right models, in tests/decks/data (the messages name the lines of their cards), from which
// each mistake is written by changing a card:
// named-cantilever.dat is examples/cantilever.dat (four elastic beams along x, clamped at node 1,
// P down z at node 5); named-truss.dat a three-bar truss in the x-y plane, /sets holding z and
// the rotations; named-plane-beam.dat a cantilever of a plane frame in the x-z plane (/sets
// 010101) whose section gives no Iz and no torsion constant, which nothing out of its plane
// needs; named-howe.dat a Howe truss in the x-z plane (the bottom chord 1-5 of four bars, the top
// chord 7-9, verticals and diagonals rising to the middle; pinned at node 1, on a roller at node
// 5); named-bearing.dat is examples/bearing.dat (a mass on a rubber bearing turned along X by the
// orientation vector (1, 0, 0), whose couple the statics warning names); named-guyed.dat a mast
// of four elastic beams up z, clamped, guyed from its top to the anchors 11 and 12;
// named-fibre.dat is examples/fibre.dat (ten fibre beams), named-quads.dat examples/quadshell.dat
// and named-triangles.dat examples/trishell.dat (strips of shells clamped at x = 0).
struct Decks {
  std::string cantilever = deck("named-cantilever.dat"), truss = deck("named-truss.dat"),
              planeBeam = deck("named-plane-beam.dat"), howe = deck("named-howe.dat"),
              bearing = deck("named-bearing.dat"), guyed = deck("named-guyed.dat"),
              fibre = deck("named-fibre.dat"), quads = deck("named-quads.dat"),
              triangles = deck("named-triangles.dat"),
              // Two rubber bearings 1 high (of bearing's law) 1000 apart, their tops joined by a
              // beam without stiffness worth the name, pushed apart by 50 each: their couples
              // cancel, so the reactions balance the loads; 10 apart, the couple of each is the
              // whole of what the statics check finds. The push-over is
              // tests/decks/fibre-portal-pushover.dat with the columns' tops under 20000 each
              // and a flat plateau (type 21, E2 = 0), pushed 200 along x at node 21 in 40
              // increments; its base sections yield through within one step of 4.
      bearingsApart = deck("named-bearings-apart.dat"), pushover = deck("named-pushover.dat");
};

struct Twin {
  const char *name;
  std::string mistake, right;
  std::vector<std::string> said;        // each once, on the screen and the listing together
  bool rightSilent = true;              // the twin says nothing (else: it runs normally)
  std::vector<std::string> unsaid = {}; // lines the mistake must not bring
};

void runTwins(const std::vector<Twin> &twins) {
  for (const Twin &t : twins) {
    SCOPED_TRACE(t.name);
    {
      test::TempDir dir;
      const test::DeckRun r = test::runDeckIn(dir, "wrong", t.mistake);
      const std::string all = r.run.out + "\n" + r.listing;
      for (const std::string &s : t.said) EXPECT_GE(count(all, s), 1) << s << "\n" << all;
      for (const std::string &s : t.unsaid) EXPECT_EQ(count(all, s), 0) << s << "\n" << all;
    }
    test::TempDir dir;
    const test::DeckRun r = test::runDeckIn(dir, "right", t.right);
    EXPECT_TRUE(r.normal()) << r.run.out;
    EXPECT_EQ(count(r.run.out, "constrained automatically"), 0) << r.run.out;
    if (t.rightSilent) {
      EXPECT_EQ(count(r.run.out, "warning"), 0) << r.run.out;
      EXPECT_EQ(count(r.listing, "error"), 0) << r.listing;
    }
  }
}

const std::string kAuto = " ** warning ** constrained automatically at node id";

// Six mistakes that the factorization meets as zero pivots: each named equation points at the
// card to mend.
TEST(NamedMessages, EquationsConstrainedAutomaticallyNameTheirNodesAndCards) {
  const Decks d;
  const std::vector<Twin> twins = {
      {"a /sets code that lost its leading zero holds y and frees the rotation about z",
       sub(d.truss, "\n001111\n", "\n01111\n"),
       d.truss,
       {"         1 equations constrained automatically",
        kAuto + "         4 (/node card on line      10): rz: no load and no element's force"}},
      {"a beam generated along y in a frame of the x-z plane",
       sub(d.planeBeam, "     1000.\n", "        0.     1000.\n"),
       d.planeBeam,
       {kAuto + "         2 (/node card on line       7): ry: no load and no element's force",
        kAuto + "         5 (/node card on line       7): ry: no load and no element's force"}},
      {"a support that was never written",
       sub(d.truss, "         3111111\n", ""),
       d.truss,
       {kAuto + "         3 (/node card on line       9): uy: no load and no element's force"}},
      {"a chord written as one element instead of four",
       sub(d.howe,
           "         1         0         0         1         1         2\n"
           "        15        17         1         1         2         3\n",
           "         1         0         0         1         1         5\n"),
       d.howe,
       {kAuto + "         3 (/node card on line       7): ux: no load and no element's force",
        kAuto + "         7 (/node card on line       8): uz: the elements' forces  1.497E+03"}},
      {"a rubber bearing turned along its own axis",
       sub(d.bearing, "        1.        0.        0.\n", "        0.        1.        0.\n"),
       d.bearing,
       {kAuto + "         2 (/node card on line       5): ux: the load  1.000E+02"},
       false},
      {"a guy's anchor left free",
       sub(d.guyed, "        12111111\n", ""),
       d.guyed,
       {kAuto + "        12 (/node card on line       7): uy, uz, rx, ry, rz: no load and no"
                " element's force"}},
  };
  runTwins(twins);
}

// Messages about one card: each names the card's line, the field and the cure.
TEST(NamedMessages, EachNamesTheCardTheFieldAndTheCure) {
  const Decks d;
  const std::string column = sub(
      sub(d.cantilever, "0.0    1000.0       0.0       0.0", "0.0       0.0       0.0    1000.0"),
      "         5         0         0         3  -10000.0",
      "         5         0         0         1  -10000.0");
  const std::vector<Twin> twins = {
      {"a column along z whose property gives no V-vector card",
       column,
       sub(column, "    4.57e7     9.0e7\n",
           "    4.57e7     9.0e7                   1\n        1.        0.        0.\n"),
       {" ** property id=       1 (/prop card on line      11) gives no V-vector card: the"
        " default vector (0, 0, 1) lies along this element; write 1 in columns 76-80 of that"
        " card and after it a V-vector card with a vector off the element's axis in columns"
        " 1-30 (1. 0. 0. for this one, say)\n ** card on line      13 of the deck text file"}},
      {"/anal announces two load cases and lists one",
       sub(d.cantilever, "         1         10        1", "         2         10        1"),
       d.cantilever,
       {" loading set not found ** error lcase=           0\n ** /anal announces 2 load cases"
        " (columns 41-50) and load case 2 has no load set (columns 71-80 blank): write the load"
        " set of every case, or lower the number of cases\n ** card on line      17"}},
      {"Poisson's ratio 0.5 in columns 21-30, read as G",
       sub(d.cantilever, "        -1       0.3", "        -1       0.5"),
       d.cantilever,
       {"**error=> invalid G modulas => 5.00000E-01 mid=       1 mtype=      -1\n because Poison"
        " Ratio must be 0 <= pr <0.5  pr= 2.0E+05\n ** columns 21-30 hold  0.5000, which reads"
        " as G, not as Poisson's ratio: a value of 0.5 or more is G; write a ratio below 0.5, or"
        " G itself, E / (2 (1 + ratio)) with E =  2.0500E+05\n ** card on line       9"}},
      {"a /sect block whose end points coincide",
       sub(d.fibre, "      -50.        0.       50.        0.",
           "      -50.        0.      -50.        0."),
       d.fibre,
       {" *** error wrong center coordinates ** sid=       1\n block no.=   1 y1,z1=    -50.0000"
        "      0.0000 y2,z2=    -50.0000      0.0000\n ** /sect id=       1 block no.=   1: its"
        " end points y1, z1 and y2, z2 (columns 21-60) are one point; a straight block runs"
        " from the first to the second: write the two ends of its line\n ** card on line      12"}},
      {"a support on a node that no card makes",
       sub(d.cantilever, "         1111111", "         9111111"),
       d.cantilever,
       {" node id=       9\n ** /supp: node id 9 (columns 1-10, 21-40) is made by no /node card:"
        " write a node's id\n ** card on line       7 of the deck text file"}},
      {"four-node shells whose /pshe gives a triangle's shape",
       sub(d.quads, "         1         1       0.0         2         0         0",
           "         1         1       0.0         2         0         1"),
       d.quads,
       {"** invalid property reference **elid=       1 element type= 21\n ** /pshe id=       1"
        " (card on line      13) is a triangle section by its shape (columns 51-60 not 0), and"
        "       8 four-node shells name it (the first: element id       1): write 0 there for a"
        " four-node section, or give the four-node shells a section of their own\n ** card on"
        " line      16 of the deck text file"}},
      {"a /node card typed with a tab",
       sub(d.cantilever,
           "         1         5         1            0.0            0.0            0.0    1000.0",
           "         1         5         1     0.0     0.0     0.0\t1000.0"),
       d.cantilever,
       {" ** input error: the field in columns 31-45 of line 5 of the deck text file does not"
        " convert",
        " ** column 55, after the field, holds a tab (character code 9): it takes one column of"
        " the card, not the blanks that an editor shows for it, so the text around it stands in"
        " other columns than it seems to; write the card with blanks in place of tabs"}},
      {"prestress on a rubber bearing",
       sub(d.bearing, "/anal",
           "/pres\n         1         1         0         0         0      100.         1\n/anal"),
       d.bearing,
       {"invalid element type ** perhaps scalar elem.\n elid=       1\n ** /pres: element id       "
        "1"
        " is a rubber bearing (nsp2) (property id       1), which takes no prestress: only trusses"
        " (/gtru), elastic beams (/prop, /gpro) and fibre beams (/sect) do; leave it out of the"
        " range of the /pres card (columns 11-40)\n ** card on line      17 of the deck text file\n"
        "  after psload ierr=           1"},
       false},
      {"a triangle whose third node is blank",
       sub(d.triangles, "        11        18         1         1         1       102       101",
           "        11        18         1         1         1       102"),
       d.triangles,
       {" not found node-id connected to element=          11\n  3=> node-id=       0\n ** node 3"
        " of the shell (columns 61-70) is blank: a triangle (/ctri) takes its three nodes in"
        " columns 41-70, a four-node shell (/cqua) its four in columns 41-80\n ** card on line "
        "     17"}},
      {"a nodal force on a node that no card makes",
       sub(d.cantilever, "         1         5         0         0         3",
           "         1         6         0         0         3"),
       d.cantilever,
       {" in lset id=       1\n ** node id 6 (columns 11-40) is made by no /node card: write a"
        " node's id\n ** card on line      15 of the deck text file"}},
      {"a nodal force in direction 7",
       sub(d.cantilever, "         1         5         0         0         3",
           "         1         5         0         0         7"),
       d.cantilever,
       {"lset=       1 elem id=       5 direction=  7\n ** direction 7 (columns 41-50) is not 1 to"
        " 6: 1, 2, 3 along x, y, z; 4, 5, 6 about them\n ** card on line      15"}},
      {"bearings whose couples cancel: only the line of the couple, naming the case and the part",
       sub(d.bearingsApart, "          1000.", "            10."),
       d.bearingsApart,
       {" ** warning ** load case    1 increment    1, part of node id         1: element id    "
        "     1, rubber bearing (nsp2) between nodes  1.000E+00 apart, passes a force across the"
        " line of its nodes without its couple ("},
       true,
       {" do not balance the loads", "moment misses by"}},
      {"a push-over in 4 increments whose base sections yield through in one",
       sub(d.pushover, "         1         1        40", "         1         1         4"),
       d.pushover,
       {" ** error ** load case    1 increment    2: no element carries the nodal forces named"
        " above",
        " ** error ** load case    1: its tangent stiffness held those dofs when the case began"
        " and lost them at increment    2 (pass  4), where the elements there yielded through"
        " within one step of 1/4 of the case (a section all on the plateau of its law): a step"
        " that large is the likely cause; take smaller increments (columns 62-70 of the case on"
        " /anal), unless the load lies beyond what the structure carries"}},
      {"a tip translation of 200 written on the rotation about y",
       sub(sub(d.cantilever, "/forc\n         1         5         0         0         3  -10000.0",
               "/endi\n         1         5         0         0         5      200."),
           "         1        -1       0.0       0.0         1         10        1",
           "        10         0       0.0       0.0         1         1         4"),
       sub(sub(d.cantilever, "/forc\n         1         5         0         0         3  -10000.0",
               "/endi\n         1         5         0         0         3      200."),
           "         1        -1       0.0       0.0         1         10        1",
           "        10         0       0.0       0.0         1         1         4"),
       {" ** warning ** load case    1: /endi card on line      15 enforces at node id         5"
        " a rotation of  2.0000E+02 about y (direction 5, columns 41-50): above 1 radian (57"
        " degrees), most likely a translation written on the direction of a rotation (rotations"
        " are in radians)"}},
  };
  runTwins(twins);
}

} // namespace
} // namespace tamos
