// A card field that does not convert stops the run at once, before any termination line, and
// names the line and the columns of the field (the element card on line 5 holds "x" in columns
// 31-40). The counted input errors are the self-checking decks planted-errors and error-lines-*,
// and the table below: small decks, each a sound deck with one card changed, that once ended
// normally with a wrong answer or a message that did not say what was wrong.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "support/deckrun.hpp"

namespace tamos {
namespace {

TEST(DeckErrors, CardFieldThatDoesNotConvertStopsTheRunNamingItsLine) {
  const test::DeckRun r = test::runDeckFile(test::testDeck("data/field-does-not-convert.dat"));
  EXPECT_EQ(r.run.status, 2) << r.run.out;
  EXPECT_NE(r.run.out.find("columns 31-40 of line 5 of the deck text file"), std::string::npos)
      << r.run.out;
  EXPECT_EQ(r.run.out.find("termination"), std::string::npos);
}

// A field that holds no digit is no number: the portal's only load written "-" once read 0 and
// ran to a normal end with no load on the frame.
TEST(DeckErrors, FieldWithoutDigitsStopsTheRunNamingItsLine) {
  const test::DeckRun r = test::runDeckFile(test::testDeck("data/portal-load-without-digits.dat"));
  EXPECT_EQ(r.run.status, 2) << r.run.out;
  EXPECT_NE(r.run.out.find("columns 51-60 of line 22 of the deck text file does not convert\n"
                           "         1         5         0         0         1         -\n"),
            std::string::npos)
      << r.run.out;
  EXPECT_EQ(r.run.out.find("termination"), std::string::npos);
}

// The deck text with the text `from` replaced by `to`, and the same of the deck file `base`.
std::string edit(std::string deck, const std::string &from, const std::string &to) {
  const auto at = deck.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) deck.replace(at, from.size(), to);
  return deck;
}
std::string edited(const char *base, const std::string &from, const std::string &to) {
  return edit(test::readFile(test::testDeck(base)), from, to);
}

// The cantilever of two elastic beams (sound-cantilever.dat): its material card, its load.
constexpr const char *kCantilever = "sound-cantilever.dat";
const std::string kMate = "         1        -1       0.3                         2.0e5";
const std::string kForce = "/forc\n         1         3         0         0         3       10.";

struct Case {
  const char *name;
  std::string deck;
  int code;                         // the error code; 0: a normal end
  std::vector<std::string> listing; // texts of the listing
  std::vector<std::string> screen;  // texts of the screen
  std::vector<std::string> absent;  // texts that neither holds
};

// Runs each case's deck and checks its end, its listing and its screen.
void expectCases(std::span<const Case> cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const test::DeckRun r = test::runDeckIn(dir, "bad", c.deck);
    if (c.code == 0) {
      EXPECT_TRUE(r.normal()) << r.run.out;
    } else {
      EXPECT_EQ(r.run.status, 1) << r.run.out;
      EXPECT_EQ(r.errorCode(), c.code) << r.run.out;
    }
    for (const std::string &t : c.listing) EXPECT_NE(r.listing.find(t), std::string::npos) << t;
    for (const std::string &t : c.screen) EXPECT_NE(r.run.out.find(t), std::string::npos) << t;
    for (const std::string &t : c.absent) {
      EXPECT_EQ(r.listing.find(t), std::string::npos) << t;
      EXPECT_EQ(r.run.out.find(t), std::string::npos) << t;
    }
  }
}

TEST(DeckErrors, WrongValuesAndTrapsEndInAnErrorOrAWarning) {
  const std::string eUses =
      " uses it (property id=       1); E is columns 51-60 of the header card,"
      " or comes from the data card of its type\n ** card on line      19";
  const Case cases[] = {
      {"E in the thermal-expansion columns reads 0",
       edited(kCantilever, kMate, "         1        -1       0.3                   2.0e5"),
       1,
       {" ** error ** /mate id=       1 (linear elastic): its modulus E  0.0000E+00 is not above"
        " 0, and element id=       1" +
        eUses},
       {},
       {}},
      {"a negative E",
       edited(kCantilever, kMate, "         1        -1       0.3                        -2.0e5"),
       1,
       {"its modulus E -2.0000E+05 is not above 0, and element id=       1" + eUses},
       {},
       {}},
      {"a material of E = 0 that no element uses is accepted",
       edited(kCantilever, kMate, kMate + "\n         2        -1       0.3                0."),
       0,
       {},
       {},
       {"is not above 0"}},
      {"a misspelt /elem leaves no element",
       edited(kCantilever, "/elem", "/elme"),
       1,
       {" ** error ** the model has no elements: no /elem, /cqli, /cqua or /ctri card made one"},
       {" ** warning ** unknown keyword /elme"},
       {}},
      {"a misspelt /mate leaves no material",
       edited(kCantilever, "/mate", "/mtae"),
       1,
       {" ** error ** the model has no materials: no /mate card was read, and property id=     "
        "  1 needs one\n ** card on line      21"},
       {},
       {"no elements"}},
      {"/endi in a linear analysis",
       edited(kCantilever, "/forc", "/endi"),
       1,
       {" ** error ** /endi in a linear analysis: load case    1 (load set       1) would leave"
        " its enforced displacements out; run it as an incremental analysis (analysis control 0,"
        " columns 11-20 of /anal)\n ** card on line      25"},
       {},
       {}},
      {"a type-0 steel with a header modulus is linear elastic",
       edited(kCantilever, kMate,
              "         1         0       0.3                         2.0e5\n"
              "      235.   0.00118      235.      0.02      400.       0.2"),
       0,
       {},
       {" ** warning ** /mate id=       1 on line      19: type  0 (trilinear steel) with a"
        " modulus in columns 51-60 is taken as linear elastic (type -1)"},
       {"has no plateau"}},
      {"a type-0 steel of sig1 and eps1 alone has no plateau",
       edited(kCantilever, kMate, "         1         0       0.3\n      235.   0.00118"),
       0,
       {" ** warning ** /mate id=       1 on line      19: type 0 with sig1 and eps1 only"},
       {" ** warning ** /mate id=       1 on line      19: type 0 with sig1 and eps1 only (no"
        " second or third point above them) has no plateau: those points become 1.001 times the"
        " first, and beyond sig1 it hardens at 0.98 E, then 0.95 E"},
       {}},
      {"a type-0 steel with a plateau",
       edited(kCantilever, kMate,
              "         1         0       0.3\n      235.   0.00118      235.      0.02      400.  "
              "     0.2"),
       0,
       {},
       {},
       {"has no plateau", "taken as linear elastic"}},
      {"/acce on elements without specific gravity loads nothing",
       edited(kCantilever, kForce, "/acce\n         1         0         0         0         3"),
       0,
       {" ** warning ** /acce on line      25: no element it loads has a material with a specific"
        " gravity (columns 31-40 of /mate), so it loads nothing"},
       {" ** warning ** /acce on line      25: no element it loads"},
       {}},
      {"/acce on elements with a specific gravity",
       edit(
           edited(kCantilever, kForce, "/acce\n         1         0         0         0         3"),
           kMate, "         1        -1       0.3   7.85e-5               2.0e5"),
       0,
       {},
       {},
       {"loads nothing"}},
      {"a four-node shell section with the first corner's thickness alone",
       edited("quad-plate-ss.dat", "      0.01      0.01      0.01      0.01", "      0.01"),
       1,
       {" ** error ** /pshe id=       1: the thickness  0.0000E+00 at corner 2 is not above 0; a"
        " four-node shell section gives all four (card 2, columns 1-40)\n ** card on line     324"},
       {},
       {"of shell element"}},
      {"a /sufl card whose continuation card is not there",
       edited("quad-plate-ss.dat", "         1         1       256         1        1.",
              "         1         1       256         1        1.                        1"),
       1,
       {" ** error ** /sufl: the continuation card that columns  71-75 announce is missing: the"
        " next card is the keyword card /anal on line     585\n ** card on line     584"},
       {},
       {}},
      {"a /sect wall of no thickness",
       edited("fibre-cantilever-linear.dat", "      200.      200.", "        0.        0."),
       1,
       {" ** error ** /sect id=       1 block no.=   1: thickness t1, t2 =  0.0000E+00  0.0000E+00"
        " (columns 61-80); a wall needs a thickness above 0 at one end at least, and none below"
        " 0\n ** card on line      27"},
       {},
       {"orientation vector"}},
  };
  expectCases(cases);
}

// A material at a place of its element that has no law for it, and a fibre section without
// a cell, once ran to a normal end with another answer: a shell-layer material in a fibre
// section kept its cells' stress where it started (a reaction of 2.1 where 263,158 was right),
// and a section of no block gave its beams nothing to bend. Each is a counted error naming the
// property's card; the places that a law serves stay accepted.
TEST(DeckErrors, MaterialsAndSectionsThatTheirElementsCannotUse) {
  constexpr const char *kFibre = "fibre-cantilever-linear.dat";
  const std::string fibreMate = "         1        -1       0.3                       200000.";
  const std::string shellMaterial = "         1        11       0.3                       "
                                    "200000.\n      250.     2000.        0.";
  const std::string shearPanel = "         1        10       0.3                       200000.\n"
                                 "      100.     0.001      150.     0.005      180.      0.02";
  const std::string rambergOsgood =
      "         1        15    80000.\n     0.001        1.        2.";
  const std::string types = "; types -1, 0 to 10, 19 to 21, 30 and 31 have; element id=       1";
  const Case cases[] = {
      {"a shell-layer material in a fibre section",
       edited(kFibre, fibreMate, shellMaterial),
       1,
       {" ** error ** property id=       1: material id=       1 (type  11, shell von Mises) of"
        " its block   1 has no law of a fibre cell" +
        types + " uses it\n ** card on line      27"},
       {},
       {}},
      {"a Ramberg-Osgood material in a fibre section",
       edited(kFibre, fibreMate, rambergOsgood),
       1,
       {"(type  15, Ramberg-Osgood) of its block   1 has no law of a fibre cell"},
       {},
       {}},
      {"a shear-panel table in a fibre section acts on the cells' shear",
       edited(kFibre, fibreMate, shearPanel),
       0,
       {},
       {},
       {"has no law"}},
      {"a fibre section of no block and no deck",
       edited(kFibre,
              "         1         1         1         0                                 0.        "
              "0.        1.\n         8         2      -50.        0.       50.        0.      200."
              "      200.",
              "         1         1         0         0"),
       1,
       {" ** error ** /sect id=       1 has no fibre cell: no block, and no deck of one fibre or"
        " more (counts in columns 21-40 of its header); element id=       1 uses it\n ** card on"
        " line      26"},
       {},
       {}},
      {"a Ramberg-Osgood material without a modulus in an elastic beam",
       edited(kCantilever, kMate, rambergOsgood),
       1,
       {" ** error ** /mate id=       1 (Ramberg-Osgood): its modulus E  0.0000E+00 is not above"
        " 0, and element id=       1 uses it (property id=       1)"},
       {},
       {"has no law"}},
      {"a shell-layer material in an elastic beam takes its modulus",
       edited(kCantilever, kMate,
              "         1        11       0.3                         2.0e5\n      250.     2000."),
       0,
       {},
       {},
       {"has no"}},
      {"a shear-panel table in the axial component of a truss",
       edited("data/law10-shear-panel.dat", "         1         1         2         0     100.0",
              "         1         2         2         0     100.0"),
       1,
       {" ** error ** property id=       1: material id=       2 (type  10, shear-panel table) of"
        " its axial component has no law of the axial component of a truss; types -1, 0 to 9,"
        " 19 to 21, 30 and 31 have; element id=       1 uses it\n ** card on line      42"},
       {},
       {"shear component"}},
  };
  expectCases(cases);
}

// Values of a /mate card that the law cannot take as written were replaced without a word: a
// negative post-yield modulus of type 30 acted as 0, a negative ultimate strain as the default,
// a breakpoint below the one before it was raised, a second branch steeper than 0.98 E capped.
// Each gets a warning on the screen naming the line, the columns and what is taken. A negative
// Poisson's ratio is an error (docs/cards.md: the ratio lies in [0, 0.5)); 0, written or as
// G = E / 2, is common for beams and stays accepted, without a word.
TEST(DeckErrors, MaterialValuesThatTheLawReplacesOrCannotTake) {
  const std::string warning = " ** warning ** /mate id=       1 on line      20: ";
  const std::string falling = ": below the point before it, where the law's points rise";
  const Case cases[] = {
      {"type 30 with negative slopes beyond its breakpoints",
       edited(
           kCantilever, kMate,
           "         1        30       0.3\n      200.     0.001      200.     0.001    -1000.    "
           "-1000."),
       0,
       {},
       {warning + "E2+ (columns 41-50) -1.0000E+03 is taken as  0.0000E+00: the law takes no"
                  " slope below 0 beyond its breakpoint\n",
        warning + "E2- (columns 51-60) -1.0000E+03 is taken as  0.0000E+00"},
       {}},
      {"a negative ultimate compressive strain of a concrete",
       edited(
           kCantilever, kMate,
           "         1         2       0.2\n       20.     0.001       30.     0.002       35.    "
           " 0.003\n   -0.0035"),
       0,
       {},
       {" ** warning ** /mate id=       1 on line      21: the ultimate compressive strain (columns"
        " 1-10) -3.5000E-03 is taken as  1.0000E-01: below 0, it takes the default, as 0 or a"
        " blank does\n"},
       {}},
      {"a type-0 steel whose second stress falls",
       edited(
           kCantilever, kMate,
           "         1         0       0.3\n      250.   0.00125      200.      0.02      300.    "
           "  0.05"),
       0,
       {},
       {warning + "sig2 (columns 21-30)  2.0000E+02 is taken as  2.5025E+02" + falling},
       {"sig3"}},
      {"a type-0 steel whose second branch is steeper than the law takes",
       edited(
           kCantilever, kMate,
           "         1         0       0.3\n      300.    0.0015      500.    0.0025      600.    "
           "  0.05"),
       0,
       {},
       {warning + "the slope to point 2 of the card, 2.0000E+05, is above 0.98 E (E = sig1 /"
                  " eps1 = 2.0000E+05): the law takes 0.98 E\n"},
       {"the slope to point 3"}},
      {"a flat plateau is raised without a word, as docs/cards.md says",
       edited(
           kCantilever, kMate,
           "         1         0       0.3\n      250.   0.00125      250.      0.02      250.    "
           "  0.05"),
       0,
       {},
       {},
       {"is taken as", "the slope to point"}},
      {"a negative Poisson's ratio",
       edited(kCantilever, kMate, "         1        -1      -0.3                         2.0e5"),
       1,
       {" ** error mat id=       1: Poisson ratio  -0.300 (columns 21-30) is below 0; write it"
        " from 0 to below 0.5, or G\n ** card on line      19"},
       {},
       {}},
      {"a Poisson's ratio of 0",
       edited(kCantilever, kMate, "         1        -1        0.                         2.0e5"),
       0,
       {},
       {},
       {"Poison", "is below 0"}},
      {"G = E / 2, a Poisson's ratio of 0",
       edited(kCantilever, kMate, "         1        -1    1.0e+5                         2.0e5"),
       0,
       {},
       {},
       {"invalid G"}},
  };
  expectCases(cases);
}

// Inputs that once ran to a normal end with another answer and no word:
// - a two-sided law (types 21 and 30) written with eps+ = 0 took its modulus from the compression
//   side alone and ran at twice the modulus. A strain of a breakpoint is a magnitude above 0; a
//   side of strain and stress 0 carries nothing past 0 (no tension) and stays accepted;
// - an axial member or a truss (truss-bar-without-area.dat) whose area was left blank carried
//   nothing. An elastic beam of no area still carries its moments: a warning. A property that no
//   element uses may keep it;
// - an /elem card pasted again with new ids put a second member on the same nodes with the same
//   property, and the tip deflection halved: a warning naming both elements and cards, for shells
//   too. Members of different properties, and rigid links, are passed over.
TEST(DeckErrors, InputsThatRanWrongWithoutAWord) {
  const std::string twoSided = "         1        30       0.3\n";
  const std::string kElem = "/elem\n         1         2         1         1         1         2";
  const std::string copied =
      " ** warning ** element id=      11 has the nodes and the property (id="
      "       1) of element id=       1 (card on line      23): the two act"
      " side by side, as stiff as both; if a card was copied, delete it\n"
      " ** card on line      24";
  const Case cases[] = {
      {"an axial member without area",
       edited("axial-member-linear.dat", "  200000.     2000.                 50.",
              "  200000.     2000.                    "),
       1,
       {" ** error ** property id=       1 (axial member (extr)): its area (columns 51-60) is 0,"
        " and element id=       1 uses it: an element of no area carries no force; write the area"
        " (a blank field reads 0)\n ** card on line      36"},
       {},
       {}},
      {"a truss of no area that no element uses",
       edited(kCantilever, "/elem", "/gtru\n         2         1         0         0\n/elem"),
       0,
       {},
       {},
       {"its area"}},
      {"an elastic beam of no area beside the cantilever's first beam",
       edit(edited(kCantilever, kElem,
                   kElem + "\n         3         0         0         2         1         2"),
            "/prop\n         1         1      100.     1000.     1000.     2000.",
            "/prop\n         1         1      100.     1000.     1000.     2000.\n"
            "         2         1        0.     1000.     1000.     2000."),
       0,
       {},
       {" ** warning ** property id=       2 (elastic beam (prop, gpro)) on line      22: its area"
        " (columns 21-30) is 0, and element id=       3 uses it: the beam carries no axial force"
        " and no shear (its shear area is the area times the shear factor), its moments alone; a"
        " blank field reads 0\n"},
       {"side by side"}},
      {"an elastic beam of no area that no element uses",
       edited(kCantilever, "/prop\n         1         1      100.     1000.     1000.     2000.",
              "/prop\n         1         1      100.     1000.     1000.     2000.\n"
              "         2         1        0.     1000.     1000.     2000."),
       0,
       {},
       {},
       {"its area"}},
      {"an /elem card copied with new ids",
       edited(kCantilever, kElem,
              kElem + "\n        11        12         1         1         1         2"),
       0,
       {copied},
       {copied},
       {}},
      {"a member on the same nodes the other way round",
       edited(kCantilever, kElem,
              kElem + "\n        11         0         0         1         2         1"),
       0,
       {" ** warning ** element id=      11 has the nodes and the property (id=       1) of element"
        " id=       1"},
       {},
       {}},
      {"a shell copied with its corners taken from another one",
       edited("quad-plate-ss.dat",
              "         1         0         0         1         1         2        19        18\n",
              "         1         0         0         1         1         2        19        18\n"
              "      1001         0         0         1         2        19        18         1\n"),
       0,
       {},
       {" ** warning ** element id=    1001 has the nodes and the property (id=       1) of element"
        " id=       1 (card on line     327): the two act side by side, as stiff as both; if a"
        " card was copied, delete it\n ** card on line     328"},
       {}},
      {"members side by side of two properties",
       edit(edited(kCantilever, kElem,
                   kElem + "\n        11         0         0         2         1         2"),
            "/prop\n         1         1      100.     1000.     1000.     2000.",
            "/prop\n         1         1      100.     1000.     1000.     2000.\n"
            "         2         1      100.     1000.     1000.     2000."),
       0,
       {},
       {},
       {"side by side"}},
      {"type 30 with eps+ = 0",
       edited(kCantilever, kMate,
              twoSided + "      250.        0.      250.   0.00125        0.        0."),
       1,
       {" ** error ** /mate id=       1 (type 30): eps+ (columns 11-20)  0.0000E+00 is not above"
        " 0: it is the strain, a magnitude, at the stress  2.5000E+02 of columns 1-10, and the"
        " law's modulus (sig+ + sig-) / (eps+ + eps-) would take it as written\n ** card on line"
        "      20"},
       {},
       {"eps- (columns"}},
      {"type 21 with eps- below 0",
       edited(kCantilever, kMate,
              "         1        21       0.3\n      250.   0.00125      250.  -0.00125"),
       2, // and the modulus of eps+ + eps- = 0
       {" ** error ** /mate id=       1 (type 21): eps- (columns 31-40) -1.2500E-03 is not above"
        " 0"},
       {},
       {"eps+ ("}},
      {"type 30 without tension: sig+ and eps+ 0",
       edited(kCantilever, kMate,
              twoSided + "        0.        0.      250.   0.00125        0.        0."),
       0,
       {},
       {},
       {"is not above 0"}},
  };
  expectCases(cases);
}

// Messages that once named no line or another cause: an /elem on a shell section was told its
// V-vector was zero; an empty deck, or a title alone, "no load sets mxlset= 0"; a /mate type of
// no law "the parameter number of last command is wrong".
TEST(DeckErrors, MessagesNameTheLineAndTheCause) {
  const Case cases[] = {
      {"an /elem on a shell section",
       edited("quad-plate-ss.dat", "/cqua\n",
              "/elem\n      5000         0         0         1         1         2\n/cqua\n"),
       1,
       {" ** error ** element id=    5000: its property id=       1 is a four-node shell (pshe)"
        " section, which a two-node element (/elem) cannot take; /elem takes a beam, truss,"
        " spring, link or rigid-link property, and a shell section goes with /cqua\n ** card on"
        " line     327"},
       {},
       {"V-vector"}},
      {"an empty deck",
       "$ 000017\n",
       3,
       {" ** error ** the model has no elements", " ** error ** no load case",
        " ** error ** the deck has no loads"},
       {},
       {"no load sets"}},
      {"a /mate type of no law",
       edited(kCantilever, kMate, "         1        16       0.3"),
       1,
       {" ** error ** /mate: card     1 of the     1 data cards of material id=1, whose type  16"
        " (columns 11-20) is not a material type"},
       {},
       {"parameter number"}},
  };
  expectCases(cases);
}

// The control requests and load sets of a deck that once ran to a normal end with another answer:
// a /init, /rest or /ckpo card blank in columns 1-30 (the pre-scan drops it, so the run started
// from the virgin state or wrote no check point), a restart without a file name, and a load set
// that no load case applies (its loads were left out without a word).
TEST(DeckErrors, ControlRequestsAndLoadSetsThatWereLostSilently) {
  const std::string lastCard =
      "         0        -1         0         0         1         1         1";
  const std::string incremental =
      edited(kCantilever, lastCard,
             "         0         0         0         0         1         1         1");
  const std::string setTwo =
      kForce + "\n         2         3         0         0         3       10.";
  const std::string unused = " ** warning ** load set       2 (/forc on line      26) is applied by"
                             " no load case of /anal: its loads are left out";
  const Case cases[] = {
      {"/init whose file name starts in column 41",
       edited(kCantilever, lastCard, lastCard + "\n/init\n" + std::string(40, ' ') + "sc.ckp"),
       1,
       {" ** error ** /init on line      28 has no card: a card blank in columns 1-30 is dropped;"
        " its digit goes in column 10, its file name in columns 11-50\n ** card on line      28"},
       {},
       {}},
      {"/rest whose file name starts in column 31, incremental",
       incremental + "/rest\n" + std::string(30, ' ') + "sc.ckp\n",
       1,
       {" ** error ** /rest on line      28 has no card: a card blank in columns 1-30 is dropped;"
        " its file name goes in columns 11-50\n ** card on line      28"},
       {},
       {}},
      {"/ckpo whose load set and increment are blank",
       incremental + "/ckpo\n" + std::string(30, ' ') + "sc.ckp\n",
       1,
       {" ** error ** /ckpo on line      28 has no card: a card blank in columns 1-30 is dropped;"
        " its load set goes in columns 11-20, the increment in 21-30, the file name in 31-70\n"
        " ** card on line      28"},
       {},
       {}},
      {"an empty /init block in a linear analysis",
       edited(kCantilever, lastCard, lastCard + "\n/init\n/dpri\n         1         1"),
       1,
       {" ** error ** /init on line      28 has no card"},
       {},
       {}},
      {"/rest without a file name, incremental",
       incremental + "/rest\n         1\n",
       1,
       {" ** error ** /rest gives no restart file name (columns 11-50)\n ** card on line      29"},
       {},
       {"has no card"}},
      {"/init without a file name, linear: ignored",
       edited(kCantilever, lastCard, lastCard + "\n/init\n         1"),
       0,
       {},
       {},
       {"gives no restart file name"}},
      {"a load set that no load case applies",
       edited(kCantilever, kForce, setTwo),
       0,
       {unused + "\n"},
       {unused + "\n"},
       {}},
      {"a load set that no load case applies, in a deck that writes a check point",
       edit(incremental, kForce, setTwo) + "/ckpo\n                   1         1sc.ckp\n",
       0,
       {},
       {unused + "; a run that restarts from the check point may apply it\n"},
       {}},
      {"seven load sets that no load case applies: five named and a count",
       edited(kCantilever, kForce,
              kForce + "\n         2         3         0         0         3       10."
                       "\n         3         3         0         0         3       10."
                       "\n         4         3         0         0         3       10."
                       "\n         5         3         0         0         3       10."
                       "\n         6         3         0         0         3       10."
                       "\n         7         3         0         0         3       10."
                       "\n         8         3         0         0         3       10."),
       0,
       {},
       {" ** warning ** load set       6 (/forc on line      30) is applied by no load case",
        " ** warning ** ... and       2 more load sets that no load case applies\n"},
       {"load set       7"}},
      {"a load set that a second load case applies",
       edit(edited(kCantilever, kForce, setTwo), lastCard,
            "         0        -1         0         0         2         1         1         2      "
            "   "
            "1"),
       0,
       {},
       {},
       {"is applied by no load case"}},
  };
  expectCases(cases);
}

// /endi on a node that no element holds (an id written wrong) moved nothing and ended normally
// with every reaction 0. A node tied to an element's node by /ndeq (or a rigid link, or an MPC)
// is held through it.
TEST(DeckErrors, EnforcedDisplacementOnANodeThatNoElementHolds) {
  const std::string incremental =
      edit(edited(kCantilever, "         1         3         1", "         1         4         1"),
           "         0        -1         0         0         1         1         1",
           "         0         0         0         0         1         1         1");
  const std::string onNode4 = "/endi\n         1         4         0         0         3       10.";
  const Case cases[] = {
      {"a node of no element",
       edit(incremental, kForce, onNode4),
       1,
       {" ** error ** /endi on node id         4, which no element holds (nor a rigid link, /ndeq"
        " or /mpc ties to one): its enforced displacement would move nothing else\n"
        " ** card on line      25"},
       {},
       {}},
      {"a node that /ndeq ties to the tip",
       edit(incremental, kForce,
            onNode4 + "\n/ndeq\n         4         0         0         3         3"),
       0,
       {},
       {},
       {"which no element holds"}},
  };
  expectCases(cases);
}

// "+." in the "to" field of /node, /elem or /supp was a counted " ** invarid card" of the
// pre-scan (exit 1); it stops the run as every field without digits does, naming the line and
// the columns, before any termination line.
TEST(DeckErrors, RangeFieldWithoutDigitsStopsTheRun) {
  struct Stop {
    const char *from, *to, *where;
  };
  const Stop stops[] = {
      {"         1         3         1", "         1        +.         1",
       "columns 11-20 of line 15"},
      {"         1111111", "         1111111        +.", "columns 21-30 of line 17"},
      {"         1         2         1         1", "         1        +.         1         1",
       "columns 11-20 of line 23"},
  };
  for (const Stop &c : stops) {
    SCOPED_TRACE(c.to);
    test::TempDir dir;
    const test::DeckRun r = test::runDeckIn(dir, "bad", edited(kCantilever, c.from, c.to));
    EXPECT_EQ(r.run.status, 2) << r.run.out;
    EXPECT_NE(r.run.out.find(std::string(c.where) + " of the deck text file does not convert"),
              std::string::npos)
        << r.run.out;
    EXPECT_EQ(r.run.out.find("termination"), std::string::npos) << r.run.out;
  }
}

// One /sufl range over 200,000 ids on a model of 256 shells: every id but the 256 is an error.
// They are all counted, but the listing holds three messages and one line for the rest (it was
// 38 MB), and the screen's code keeps its blank.
TEST(DeckErrors, AFloodOfErrorsFromOneCardIsCountedButNotListed) {
  test::TempDir dir;
  const test::DeckRun r = test::runDeckIn(
      dir, "flood",
      edited("quad-plate-ss.dat", "         1         1       256         1        1.",
             "         1         1    200000         1        1."));
  EXPECT_EQ(r.run.status, 1) << r.run.out;
  EXPECT_EQ(r.errorCode(), 199744);
  EXPECT_LT(r.listing.size(), 2000000u);
  EXPECT_NE(r.listing.find("**error element_id       259 )not found (pressure)*** in lset id=    "
                           "   1\n ** card on line     584 of the deck text file\n ... and 199741"
                           " more like it (element not found)\n"),
            std::string::npos);
  EXPECT_NE(r.run.out.find(" ** error code 199744: "), std::string::npos) << r.run.out;
}

} // namespace
} // namespace tamos
