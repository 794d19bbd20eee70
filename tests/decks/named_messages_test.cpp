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

// ---- the right models

// Examples/cantilever.dat: four elastic beams along x, clamped at node 1, P down z at node 5.
const std::string kCantilever = R"($ 000017
/titl
cantilever
/node
         1         5         1            0.0            0.0            0.0    1000.0       0.0       0.0
/supp
         1111111
/mate
         1        -1       0.3       0.0       0.0    2.05e5
/prop
         1         1    5000.0    4.57e7    4.57e7     9.0e7
/elem
         1         4         1         1         1         2
/forc
         1         5         0         0         3  -10000.0
/anal
         1        -1       0.0       0.0         1         10        1
)";

// A three-bar truss in the x-y plane, /sets holding z and the rotations.
const std::string kTruss = R"($ 000017
/titl
three-bar truss
/sets
001111
/node
         1         0         0         -1000.          1000.             0.
         2         0         0             0.          1000.             0.
         3         0         0          1000.          1000.             0.
         4         0         0             0.             0.             0.
/supp
         1111111
         2111111
         3111111
/mate
         1        -1       0.3                       200000.
/gtru
         1         1         0         0      100.
/elem
         1         0         0         1         1         4
         2         0         0         1         2         4
         3         0         0         1         3         4
/forc
         1         4         0         0         1     1000.
         1         4         0         0         2    -2000.
/anal
         1        -1        0.        0.         1         10        1
)";

// A cantilever of a plane frame in the x-z plane (/sets 010101) whose section gives no Iz and
// no torsion constant: nothing out of its plane needs them.
const std::string kPlaneBeam = R"($ 000017
/titl
plane frame in x-z
/sets
010101
/node
         1         5         1             0.             0.             0.     1000.
/supp
         1111111
/mate
         1        -1       0.3                       205000.
/prop
         1         1    5000.0    4.57e7        0.        0.
/elem
         1         4         1         1         1         2
/forc
         1         5         0         0         3   -10000.
/anal
         1        -1        0.        0.         1         10        1
)";

// A Howe truss in the x-z plane: the bottom chord 1-5 of four bars, the top chord 7-9, verticals,
// and diagonals rising to the middle; pinned at node 1, on a roller at node 5.
const std::string kHowe = R"($ 000017
/titl
howe truss
/sets
010111
/node
         1         5         1             0.             0.             0.     1000.
         7         9         1          1000.             0.          1000.     1000.
/supp
         1111111
         5101111
/mate
         1        -1       0.3                       200000.
/gtru
         1         1         0         0      100.                                  1
        0.        1.        0.
/elem
         1         0         0         1         1         2
        15        17         1         1         2         3
         2         3         1         1         7         8
         6         8         1         1         2         7
        11         0         0         1         1         7
        12         0         0         1         5         9
        13         0         0         1         2         8
        14         0         0         1         4         8
/forc
         1         3         0         0         3   -10000.
/anal
         1        -1        0.        0.         1         10        1
)";

// Examples/bearing.dat: a mass on a rubber bearing, its local direction 3 turned along X by the
// orientation vector (1, 0, 0); the bearing leaves its couple (the statics warning says so).
const std::string kBearing = R"($ 000021
/titl
mass on a lateral support
/node
         1         2         1                                                     0.        0.        1.
/supp
         1111111
         2011111
/nsp2
         1         3         2        12         1      100.        1.    1
        1.        0.        0.
/elem
         1         0         0         1         1         2
/forc
         1         2         0         1         1      100.
/anal
        50         0    1.e-14    1.e-14         1         10        1
)";

// A mast of four elastic beams up z, clamped, guyed from its top to the anchors 11 and 12.
const std::string kGuyed = R"($ 000017
/titl
guyed mast
/node
         1         5         1             0.             0.             0.        0.        0.     1000.
        11         0         0          3000.             0.             0.
        12         0         0         -3000.             0.             0.
/supp
         1111111
        11111111
        12111111
/mate
         1        -1       0.3                       205000.
/prop
         1         1    5000.0    4.57e7    4.57e7     9.0e7                   1
        1.        0.        0.
/gtru
         2         1         0         0      100.
/elem
         1         4         1         1         1         2
        11         0         0         2         5        11
        12         0         0         2         5        12
/forc
         1         5         0         0         1    10000.
/anal
         1        -1        0.        0.         1         10        1
)";

// Examples/fibre.dat: a cantilever of ten fibre beams, clamped at node 1, P down z at node 11.
const std::string kFibre = R"($ 000031
/titl
cantilever of fibre beams
/node
         1        11         1             0.             0.             0.      100.        0.        0.
/supp
         1111111
/mate
         1        -1       0.3                       200000.
/sect
         1         1         1         0                                 0.        0.        1.
         8         2      -50.        0.       50.        0.      200.      200.
/elem
         1        10         1         1         1         2
/forc
         1        11         0         0         3   -20000.
/anal
         1        -1        0.        0.         1         10        1
)";

// Examples/quadshell.dat: a strip of eight four-node shells clamped at x = 0, bent by tip moments.
const std::string kQuads = R"($ 000023
/titl
strip of four-node shells
/node
         1         9         1             0.             0.             0.     125.0       0.0       0.0
       101       109         1             0.           100.             0.     125.0       0.0       0.0
/supp
         1111111
       101111111
/mate
         1        -1       0.0                      205000.0
/pshe
         1         1       0.0         2         0         0
      10.0      10.0      10.0      10.0
/cqua
         1         8         1         1         1         2       102       101
/forc
         1         9         0         0         5     100.0
         1       109         0         0         5     100.0
/anal
         1        -1       0.0       0.0         1         10        1
)";

// Examples/trishell.dat: the same strip in sixteen triangles.
const std::string kTriangles = R"($ 000023
/titl
strip of triangles
/node
         1         9         1             0.             0.             0.     125.0       0.0       0.0
       101       109         1             0.           100.             0.     125.0       0.0       0.0
/supp
         1111111
       101111111
/mate
         1        -1       0.0                      205000.0
/ptri
         1         1       0.0         2
      10.0
/ctri
         1         8         1         1         1         2       102
        11        18         1         1         1       102       101
/forc
         1         9         0         0         5     100.0
         1       109         0         0         5     100.0
/anal
         1        -1       0.0       0.0         1         10        1
)";

// Two rubber bearings 1 high (of kBearing's law), their tops joined by a beam without stiffness
// worth the name, pushed apart by 50 each: their couples cancel, so the reactions balance the
// loads, and each bearing's own couple is the whole of what the statics check finds.
std::string bearingsApart(const char *x) {
  return std::string(R"($ 000021
/titl
two bearings pushed apart
/node
         1         2         1                                                     0.        0.        1.
         3         4         1)") +
         x + R"(             0.             0.        0.        0.        1.
/supp
         1111111
         2011111
         3111111
         4011111
/mate
         1        -1       0.3                       200000.
/nsp2
         1         3         2        12         1      100.        1.    1
        1.        0.        0.
/prop
         2         1    1.0e-6    1.0e-6    1.0e-6    1.0e-6
/elem
         1         0         0         1         1         2
         2         0         0         1         3         4
         3         0         0         2         2         4
/forc
         1         2         0         0         1     -50.
         1         4         0         0         1      50.
/anal
        50         0    1.e-14    1.e-14         1         10        1
)";
}

// Tests/decks/fibre-portal-pushover.dat with the columns' tops under 20000 each and a flat
// plateau (type 21, E2 = 0): pushed 200 along x at node 21 in `incr` increments.
std::string pushover(const char *incr) {
  return std::string(R"($ 000103
/titl
portal pushover
/sets
010101
/node
         1        21         1             0.             0.             0.        0.        0.      150.
        22        60         1           150.             0.          3000.      150.        0.        0.
        61        81         1          6000.             0.          3000.        0.        0.     -150.
/supp
         1111111
        81111111
/mate
         1        2176923.0769
      250.   0.00125      250.   0.00125        0.        0.       0.2
/sect
         1         1         1         0                                 0.        0.        1.
         8         2      -50.        0.       50.        0.      200.      200.
         2         1         1         0                                 1.        0.        0.
         8         2      -50.        0.       50.        0.      200.      200.
/elem
         1        20         1         2         1         2
        21        60         1         1        21        22
        61        80         1         2        61        62
/endi
         1        21         0         0         1      200.
/forc
         1        21         0         0         3   -20000.
         1        61         0         0         3   -20000.
/anal
        30         0        0.        0.         1         1)") +
         incr + "\n";
}

struct Twin {
  const char *name;
  std::string mistake, right;
  std::vector<std::string> said; // each once, on the screen and the listing together
  bool rightSilent = true;       // the twin says nothing (else: it runs normally)
};

void runTwins(const std::vector<Twin> &twins) {
  for (const Twin &t : twins) {
    SCOPED_TRACE(t.name);
    {
      test::TempDir dir;
      const test::DeckRun r = test::runDeckIn(dir, "wrong", t.mistake);
      const std::string all = r.run.out + "\n" + r.listing;
      for (const std::string &s : t.said) EXPECT_GE(count(all, s), 1) << s << "\n" << all;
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
  const std::vector<Twin> twins = {
      {"a /sets code that lost its leading zero holds y and frees the rotation about z",
       sub(kTruss, "\n001111\n", "\n01111\n"),
       kTruss,
       {"         1 equations constrained automatically",
        kAuto + "         4 (/node card on line      10): rz: no load and no element's force"}},
      {"a beam generated along y in a frame of the x-z plane",
       sub(kPlaneBeam, "     1000.\n", "        0.     1000.\n"),
       kPlaneBeam,
       {kAuto + "         2 (/node card on line       7): ry: no load and no element's force",
        kAuto + "         5 (/node card on line       7): ry: no load and no element's force"}},
      {"a support that was never written",
       sub(kTruss, "         3111111\n", ""),
       kTruss,
       {kAuto + "         3 (/node card on line       9): uy: no load and no element's force"}},
      {"a chord written as one element instead of four",
       sub(kHowe,
           "         1         0         0         1         1         2\n"
           "        15        17         1         1         2         3\n",
           "         1         0         0         1         1         5\n"),
       kHowe,
       {kAuto + "         3 (/node card on line       7): ux: no load and no element's force",
        kAuto + "         7 (/node card on line       8): uz: the elements' forces  1.497E+03"}},
      {"a rubber bearing turned along its own axis",
       sub(kBearing, "        1.        0.        0.\n", "        0.        1.        0.\n"),
       kBearing,
       {kAuto + "         2 (/node card on line       5): ux: the load  1.000E+02"},
       false},
      {"a guy's anchor left free",
       sub(kGuyed, "        12111111\n", ""),
       kGuyed,
       {kAuto + "        12 (/node card on line       7): uy, uz, rx, ry, rz: no load and no"
                " element's force"}},
  };
  runTwins(twins);
}

// Messages about one card: each names the card's line, the field and the cure.
TEST(NamedMessages, EachNamesTheCardTheFieldAndTheCure) {
  const std::string column = sub(
      sub(kCantilever, "0.0    1000.0       0.0       0.0", "0.0       0.0       0.0    1000.0"),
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
       sub(kCantilever, "         1         10        1", "         2         10        1"),
       kCantilever,
       {" loading set not found ** error lcase=           0\n ** /anal announces 2 load cases"
        " (columns 41-50) and load case 2 has no load set (columns 71-80 blank): write the load"
        " set of every case, or lower the number of cases\n ** card on line      17"}},
      {"Poisson's ratio 0.5 in columns 21-30, read as G",
       sub(kCantilever, "        -1       0.3", "        -1       0.5"),
       kCantilever,
       {"**error=> invalid G modulas => 5.00000E-01 mid=       1 mtype=      -1\n because Poison"
        " Ratio must be 0 <= pr <0.5  pr= 2.0E+05\n ** columns 21-30 hold  0.5000, which reads"
        " as G, not as Poisson's ratio: a value of 0.5 or more is G; write a ratio below 0.5, or"
        " G itself, E / (2 (1 + ratio)) with E =  2.0500E+05\n ** card on line       9"}},
      {"a /sect block whose end points coincide",
       sub(kFibre, "      -50.        0.       50.        0.",
           "      -50.        0.      -50.        0."),
       kFibre,
       {" *** error wrong center coordinates ** sid=       1\n block no.=   1 y1,z1=    -50.0000"
        "      0.0000 y2,z2=    -50.0000      0.0000\n ** /sect id=       1 block no.=   1: its"
        " end points y1, z1 and y2, z2 (columns 21-60) are one point; a straight block runs"
        " from the first to the second: write the two ends of its line\n ** card on line      12"}},
      {"a support on a node that no card makes",
       sub(kCantilever, "         1111111", "         9111111"),
       kCantilever,
       {" node id=       9\n ** /supp: node id 9 (columns 1-10, 21-40) is made by no /node card:"
        " write a node's id\n ** card on line       7 of the deck text file"}},
      {"four-node shells whose /pshe gives a triangle's shape",
       sub(kQuads, "         1         1       0.0         2         0         0",
           "         1         1       0.0         2         0         1"),
       kQuads,
       {"** invalid property reference **elid=       1 element type= 21\n ** /pshe id=       1"
        " (card on line      13) is a triangle section by its shape (columns 51-60 not 0), and"
        "       8 four-node shells name it (the first: element id       1): write 0 there for a"
        " four-node section, or give the four-node shells a section of their own\n ** card on"
        " line      16 of the deck text file"}},
      {"a /node card typed with a tab",
       sub(kCantilever,
           "         1         5         1            0.0            0.0            0.0    1000.0",
           "         1         5         1     0.0     0.0     0.0\t1000.0"),
       kCantilever,
       {" ** input error: the field in columns 31-45 of line 5 of the deck text file does not"
        " convert",
        " ** column 55, after the field, holds a tab (character code 9): it takes one column of"
        " the card, not the blanks that an editor shows for it, so the text around it stands in"
        " other columns than it seems to; write the card with blanks in place of tabs"}},
      {"prestress on a rubber bearing",
       sub(kBearing, "/anal",
           "/pres\n         1         1         0         0         0      100.         1\n/anal"),
       kBearing,
       {"invalid element type ** perhaps scalar elem.\n elid=       1\n ** /pres: element id       "
        "1"
        " is a rubber bearing (nsp2) (property id       1), which takes no prestress: only trusses"
        " (/gtru), elastic beams (/prop, /gpro) and fibre beams (/sect) do; leave it out of the"
        " range of the /pres card (columns 11-40)\n ** card on line      17 of the deck text file\n"
        "  after psload ierr=           1"},
       false},
      {"a triangle whose third node is blank",
       sub(kTriangles, "        11        18         1         1         1       102       101",
           "        11        18         1         1         1       102"),
       kTriangles,
       {" not found node-id connected to element=          11\n  3=> node-id=       0\n ** node 3"
        " of the shell (columns 61-70) is blank: a triangle (/ctri) takes its three nodes in"
        " columns 41-70, a four-node shell (/cqua) its four in columns 41-80\n ** card on line "
        "     17"}},
      {"a nodal force on a node that no card makes",
       sub(kCantilever, "         1         5         0         0         3",
           "         1         6         0         0         3"),
       kCantilever,
       {" in lset id=       1\n ** node id 6 (columns 11-40) is made by no /node card: write a"
        " node's id\n ** card on line      15 of the deck text file"}},
      {"a nodal force in direction 7",
       sub(kCantilever, "         1         5         0         0         3",
           "         1         5         0         0         7"),
       kCantilever,
       {"lset=       1 elem id=       5 direction=  7\n ** direction 7 (columns 41-50) is not 1 to"
        " 6: 1, 2, 3 along x, y, z; 4, 5, 6 about them\n ** card on line      15"}},
      {"bearings whose couples cancel: only the line of the couple, naming the case and the part",
       bearingsApart("            10."),
       bearingsApart("          1000."),
       {" ** warning ** load case    1 increment    1, part of node id         1: element id    "
        "     1, rubber bearing (nsp2) between nodes  1.000E+00 apart, passes a force across the"
        " line of its nodes without its couple ("}},
      {"a push-over in 4 increments whose base sections yield through in one",
       pushover("         4"),
       pushover("        40"),
       {" ** error ** load case    1 increment    2: no element carries the nodal forces named"
        " above",
        " ** error ** load case    1: its tangent stiffness held those dofs when the case began"
        " and lost them at increment    2 (pass  4), where the elements there yielded through"
        " within one step of 1/4 of the case (a section all on the plateau of its law): a step"
        " that large is the likely cause; take smaller increments (columns 62-70 of the case on"
        " /anal), unless the load lies beyond what the structure carries"}},
      {"a tip translation of 200 written on the rotation about y",
       sub(sub(kCantilever, "/forc\n         1         5         0         0         3  -10000.0",
               "/endi\n         1         5         0         0         5      200."),
           "         1        -1       0.0       0.0         1         10        1",
           "        10         0       0.0       0.0         1         1         4"),
       sub(sub(kCantilever, "/forc\n         1         5         0         0         3  -10000.0",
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
