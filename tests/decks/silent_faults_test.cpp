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
std::string cantilever(const std::string &middle, int kanal = -1, const std::string &mates = "") {
  std::string d = "$ 000017\n/titl\nsilent faults\n";
  d += "/node\n" + card(CardText().ints({1, 3, 1}).at(76, 10, "500."));
  d += "/supp\n" + card(CardText().at(1, 10, 1).text(11, "111111"));
  d += "/mate\n" + card(CardText().ints({1, -1}).at(21, 10, "0.3").at(51, 10, "2.0e5")) + mates;
  d += "/prop\n" + card(CardText()
                            .ints({1, 1})
                            .at(21, 10, "100.")
                            .at(31, 10, "1000.")
                            .at(41, 10, "1000.")
                            .at(51, 10, "2000."));
  d += middle;
  d += "/elem\n" + ints({1, 2, 1, 1, 1, 2});
  d += "/forc\n" + card(CardText().ints({1, 3, 0, 0, 3}).at(51, 10, "10."));
  d += "/anal\n" + card(CardText().ints({0, kanal, 0, 0, 1}).at(51, 10, 1).at(62, 9, 1));
  return d;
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

} // namespace
} // namespace tamos
