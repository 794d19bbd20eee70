// Decks that once ended " Normal termination " with a wrong answer or lost input: each now says
// what is wrong, with the code and exit status that go with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/deckfixture.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::CardText;
using test::RunResult;
using test::TempDir;

std::string card(const CardText &c) {
  return c.str() + "\n";
}
std::string ints(std::initializer_list<long long> v) {
  return card(CardText().ints(v));
}

std::string errorLine(int code) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " Error termination ** error code=%6d\n", code);
  return buf;
}
const char *kNormal = " Normal termination \n";

// A cantilever of two elastic beams along x, 1000 long, clamped at node 1 (lines 1-11, `mates`
// after its material card), then `middle`, then a tip force of 10 across it (load set 1) and the
// /anal card with `kanal`.
struct Cantilever {
  std::string middle, mates;
  int kanal = -1, increments = 1;
  const char *modulus = "2.0e5";
  bool supported = true, elements = true;
  bool loose = false; // a node 4 that no element reaches takes the force instead of the tip

  std::string deck() const {
    std::string d = "$ 000017\n/titl\nsilent faults\n";
    d += "/node\n" + card(CardText().ints({1, 3, 1}).at(76, 10, "500."));
    if (loose) d += card(CardText().ints({4, 0, 0}).at(46, 15, "500."));
    if (supported) d += "/supp\n" + card(CardText().at(1, 10, 1).text(11, "111111"));
    d += "/mate\n" + card(CardText().ints({1, -1}).at(21, 10, "0.3").at(51, 10, modulus)) + mates;
    d += "/prop\n" + card(CardText()
                              .ints({1, 1})
                              .at(21, 10, "100.")
                              .at(31, 10, "1000.")
                              .at(41, 10, "1000.")
                              .at(51, 10, "2000."));
    d += middle;
    if (elements) d += "/elem\n" + ints({1, 2, 1, 1, 1, 2});
    d += "/forc\n" + card(CardText().ints({1, loose ? 4 : 3, 0, 0, 3}).at(51, 10, "10."));
    d += "/anal\n" + card(CardText().ints({0, kanal, 0, 0, 1}).at(51, 10, 1).at(62, 9, increments));
    return d;
  }
};
std::string cantilever(const std::string &middle, int kanal = -1, const std::string &mates = "") {
  Cantilever c;
  c.middle = middle;
  c.kanal = kanal;
  c.mates = mates;
  return c.deck();
}

struct Row {
  const char *what;
  std::string deck;
  int status;                       // exit status
  std::string end;                  // termination line
  std::vector<std::string> screen;  // lines expected on the screen, in this order
  std::vector<std::string> listing; // and on the listing
};

void check(const Row &row) {
  SCOPED_TRACE(row.what);
  TempDir dir;
  const RunResult r = test::runDeck(dir, "sf", row.deck);
  EXPECT_EQ(r.status, row.status) << r.out;
  EXPECT_NE(r.out.find(row.end), std::string::npos) << r.out;
  const std::string lst = test::readFile(dir / "sf.lst");
  EXPECT_NE(lst.find(row.end), std::string::npos);
  size_t at = 0;
  for (const std::string &line : row.screen) {
    at = r.out.find(line, at);
    EXPECT_NE(at, std::string::npos) << "screen, in this order: " << line << "\n" << r.out;
    if (at == std::string::npos) break;
  }
  at = 0;
  for (const std::string &line : row.listing) {
    at = lst.find(line, at);
    EXPECT_NE(at, std::string::npos) << "listing, in this order: " << line << "\n" << lst;
    if (at == std::string::npos) break;
  }
}

TEST(SilentFaults, InputThatWasDroppedOrMisreadIsNamed) {
  const Row rows[] = {
      {"a misspelt keyword",
       cantilever("/elme\n" + ints({5, 0, 0, 1, 2, 3})),
       0,
       kNormal,
       {" ** warning ** unknown keyword /elme on line      12 ignored with its data cards:       "
        "1\n"},
       {"/elme", " ** warning ** unknown keyword /elme on line      12", "/elem"}},
      {"an analysis control outside -1, 0, 1, 2",
       cantilever("", 99),
       1,
       errorLine(1),
       {},
       {" ** error ** /anal on line      17: analysis control    99 is not -1, 0, 1 or 2\n",
        " input error count=           1\n"}},
      {"two materials with one id",
       cantilever("", -1, ints({1, -1})),
       1,
       errorLine(1),
       {},
       {" double defined material_id=       1\n"}},
  };
  for (const Row &row : rows) check(row);
}

// A listing on a full device lost every line and the run still ended with status 0: a file
// that cannot be written stops the run (status 2) with its name on the screen, before any
// termination line.
TEST(SilentFaults, ListingThatCannotBeWrittenStopsTheRun) {
  TempDir dir;
  ASSERT_EQ(test::runDeck(dir, "sf", cantilever("")).status, 0);
  test::writeFile(dir / "run.dat", "sf.dat\nsf.msk\n/dev/full\n");
  const RunResult r = test::runIn(dir.path(), TAMOS_EXE);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(
      r.out.find(" ** file error: cannot write the file /dev/full (No space left on device)\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("termination"), std::string::npos) << r.out;
}

// Models without stiffness where the load acts ended normally with displacements of load / 1.0
// and reactions that did not balance the load, and nothing on the screen. The analysis still
// runs as before, and now says: how many equations were constrained automatically (screen, once
// per load case), which of them carry a load (node and dof, screen and listing), and that the
// solution leaves an unbalance (screen and listing).
TEST(SilentFaults, SingularModelsSayWhatIsWrong) {
  const std::string many = " equations constrained automatically (zero pivots set to 1.0)\n";
  const std::string unstable = " ** warning ** the model is unstable or ill-conditioned, or its"
                               " forces do not follow its stiffness\n";
  const std::string tipLoad = " ** warning ** node id         3 dof 3 carries the load  1.0000E+01"
                              " and no stiffness: its equation";
  const std::string tipUnbalance = " ** warning ** unbalance  1.0000E+01 at node id         3 dof 3"
                                   " is above 1.0E-03 times the largest load or internal force"
                                   "  1.0000E+01:\n";
  Cantilever noModulus, noElements, loose, noSupports, looseIncr, noModulusIncr;
  noModulus.modulus = "0.";
  noElements.elements = false;
  loose.loose = true;
  noSupports.supported = false;
  looseIncr.loose = true, looseIncr.kanal = 0, looseIncr.increments = 2;
  noModulusIncr.modulus = "0.", noModulusIncr.kanal = 0, noModulusIncr.increments = 2;
  const Row rows[] = {
      // Node 1 clamped: the twelve dofs of nodes 2 and 3 have no stiffness at all.
      {"no modulus",
       noModulus.deck(),
       0,
       kNormal,
       {" ** warning **        12" + many, tipLoad, tipUnbalance, unstable},
       {tipLoad, tipUnbalance, unstable}},
      {"no elements",
       noElements.deck(),
       0,
       kNormal,
       {" ** warning **        12" + many, tipLoad, tipUnbalance, unstable},
       {}},
      // The six dofs of a node that no element reaches.
      {"a loaded node that no element reaches",
       loose.deck(),
       0,
       kNormal,
       {" ** warning **         6" + many,
        " ** warning ** node id         4 dof 3 carries the load  1.0000E+01 and no stiffness",
        " ** warning ** unbalance  1.0000E+01 at node id         4 dof 3", unstable},
       {}},
      // Free in space: the rigid-body modes of the straight beam leave six zero pivots.
      {"no support",
       noSupports.deck(),
       0,
       kNormal,
       {" ** warning **         6" + many, tipLoad, tipUnbalance, unstable},
       {}},
      // The incremental analysis restrains a dof that no element stiffens: a support that the
      // deck does not have takes the force.
      {"a loaded node that no element reaches, incremental",
       looseIncr.deck(),
       0,
       kNormal,
       {" ** warning ** node id         4 dof 3 carries the load  1.0000E+01 and no element"
        " stiffens it: it is restrained automatically\n"},
       {" ** warning ** node id         4 dof 3 carries the load  1.0000E+01 and no element"
        " stiffens it: it is restrained automatically\n"}},
      // Half the load in the first increment; the iteration cannot converge.
      {"no modulus, incremental",
       noModulusIncr.deck(),
       1,
       errorLine(9999),
       {" ** warning **        12" + many,
        " ** warning ** node id         3 dof 3 carries the load  5.0000E+00 and no stiffness"},
       {}},
  };
  for (const Row &row : rows) check(row);

  // Once per load case, though every pass factorizes.
  TempDir dir;
  const RunResult r = test::runDeck(dir, "sf", noModulusIncr.deck());
  size_t n = 0;
  for (size_t at = r.out.find(many); at != std::string::npos; at = r.out.find(many, at + 1)) ++n;
  EXPECT_EQ(n, 1u) << r.out;
}

// A sound model, linear or incremental with the geometry flag, shows none of these warnings.
TEST(SilentFaults, SoundModelsShowNoWarning) {
  Cantilever linear, incremental;
  incremental.kanal = 2, incremental.increments = 4;
  for (const Cantilever &c : {linear, incremental}) {
    TempDir dir;
    const RunResult r = test::runDeck(dir, "sf", c.deck());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
  }
}

} // namespace
} // namespace tamos
