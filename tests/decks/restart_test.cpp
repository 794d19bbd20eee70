// A restart repeats the run in one go, word for word: for every element kind and analysis control
// 0, 1 and 2, a run restarted from a check point writes, from the increment after the saved one,
// the same result files, status file and listing (passes, residuals and results) as the run that
// did not stop, but for the lines a load case says once (withoutCaseNotes). The first pass of an
// increment forms the line elements one increment ahead, at the increment before; the check point
// carries that increment for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

// A deck and where its check point is taken: after increment `incr` of the load case of load set
// `set`.
struct Row {
  const char *kind; // the element kind it stands for (the test's name)
  fs::path deck;
  int set, incr;
};

// The deck with the analysis control of its /anal card replaced.
std::string withControl(const std::string &deck, int kanal) {
  const auto key = deck.find("\n/anal\n");
  EXPECT_NE(key, std::string::npos);
  const auto at = key + 7;
  std::string card = deck.substr(at, deck.find('\n', at) - at);
  card.resize(std::max<size_t>(card.size(), 20), ' ');
  char field[16];
  std::snprintf(field, sizeof field, "%10d", kanal);
  card.replace(10, 10, field);
  return deck.substr(0, at) + card + deck.substr(deck.find('\n', at));
}

// The values of a result file, its closing record of 99999 taken off.
std::vector<std::uint32_t> values(const fs::path &p) {
  std::vector<std::uint32_t> w = test::resultWords(readFile(p));
  while (!w.empty() && w.back() == 99999u) w.pop_back();
  return w;
}

// The listing from the progress line of load case c, increment i, to its end.
std::string listingFrom(const std::string &lst, int c, int i) {
  char line[64];
  std::snprintf(line, sizeof line, " Load case no.=%5d increment/total increments=%5d/", c, i);
  const auto at = lst.find(line);
  return at == std::string::npos ? std::string() : lst.substr(at);
}

// The listing without the lines that a load case says once, at its first increment that has
// them (reactions that miss the moment of the loads, a displacement far beyond small ones): a
// restarted run has not said them before and says them at its first increment that has them, where
// the run in one go may have said them before the check point.
std::string withoutCaseNotes(const std::string &lst) {
  static const char *const notes[] = {"the reactions do not balance the loads",
                                      "passes a force across the line of its nodes",
                                      "pass their forces without the couple of their distance",
                                      "no spring, link, truss or tie between nodes apart leaves it",
                                      "times the size of its part",
                                      "the answer of small displacements is far from the model's",
                                      "this is the motion of a mechanism"};
  std::string out;
  for (std::size_t at = 0; at < lst.size();) {
    const std::size_t end = std::min(lst.find('\n', at), lst.size());
    const std::string line = lst.substr(at, end - at);
    bool note = false;
    for (const char *n : notes) note |= line.find(n) != std::string::npos;
    if (!note) out += line + "\n";
    at = end + 1;
  }
  return out;
}

// gtest names a row by its kind.
void PrintTo(const Row &row, std::ostream *os) {
  *os << row.kind;
}

class RestartRepeatsTheRun : public ::testing::TestWithParam<Row> {};

TEST_P(RestartRepeatsTheRun, WordForWordUnderEveryAnalysisControl) {
  const Row &row = GetParam();
  const std::string base = readFile(row.deck);
  const std::string ckpo =
      "/ckpo\n" +
      test::card(test::CardText().at(11, 10, row.set).at(21, 10, row.incr).text(31, "save.ckp"));
  const std::string rest = "/rest\n" + test::card(test::CardText().text(11, "save.ckp"));
  for (int kanal : {0, 1, 2}) {
    SCOPED_TRACE("analysis control " + std::to_string(kanal));
    const std::string deck = withControl(base, kanal);
    TempDir full, part;
    const test::RunResult f = test::runDeck(full, "rr", deck + ckpo);
    ASSERT_EQ(f.status, 0) << f.out;
    ASSERT_TRUE(fs::exists(full / "save.ckp")) << "no check point at the request";
    fs::copy_file(full / "save.ckp", part / "save.ckp");
    const test::RunResult r = test::runDeck(part, "rr", deck + rest);
    ASSERT_EQ(r.status, 0) << r.out;

    // The steps of the restarted run are the last ones of the run in one go.
    const std::vector<std::uint32_t> lidFull = values(full / "rr.ind.lid"),
                                     lidPart = values(part / "rr.ind.lid");
    ASSERT_GT(lidPart.size(), 0u) << "nothing after the check point";
    ASSERT_GT(lidFull.size(), lidPart.size());
    const size_t stepsFull = lidFull.size() / 3, stepsPart = lidPart.size() / 3;
    EXPECT_EQ(std::vector<std::uint32_t>(lidFull.end() - static_cast<long>(lidPart.size()),
                                         lidFull.end()),
              lidPart);
    for (const char *ext :
         {".dis", ".frc", ".eps", ".sig", ".sta", ".nsp", ".sgs", ".ess", ".unb"}) {
      const fs::path a = full / (std::string("rr.ind") + ext),
                     b = part / (std::string("rr.ind") + ext);
      ASSERT_EQ(fs::exists(a), fs::exists(b)) << ext;
      if (!fs::exists(a)) continue;
      const std::vector<std::uint32_t> va = values(a), vb = values(b);
      ASSERT_EQ(va.size() % stepsFull, 0u) << ext;
      const size_t per = va.size() / stepsFull;
      ASSERT_EQ(vb.size(), per * stepsPart) << ext;
      EXPECT_TRUE(std::vector<std::uint32_t>(va.end() - static_cast<long>(vb.size()), va.end()) ==
                  vb)
          << ext << " differs";
    }
    EXPECT_EQ(readFile(part / "rr.ind.sts"), readFile(full / "rr.ind.sts"));
    const int c = static_cast<int>(lidPart[0]), i = static_cast<int>(lidPart[1]);
    const std::string tail = listingFrom(readFile(full / "rr.lst"), c, i);
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(withoutCaseNotes(listingFrom(readFile(part / "rr.lst"), c, i)),
              withoutCaseNotes(tail));
  }
}

const Row kRows[] = {
    {"FibreBeam", test::testDeck("rollup-quarter-fibres.dat"), 1, 4},
    {"ThreeNodeBeam", test::testDeck("rollup-quarter-qbeams.dat"), 1, 5},
    {"PlasticFibreBeam", test::testDeck("fibre-plastic-pdelta.dat"), 1, 20},
    {"ElasticBeam", test::exampleDeck("pdelta.dat"), 1, 2},
    {"GeneralTruss", test::testDeck("three-bar-incremental.dat"), 1, 2},
    {"LinkTruss", test::testDeck("three-bar-incremental-variant1.dat"), 1, 1},
    {"NonlinearSpring", test::testDeck("nspr-bilinear-every-pass.dat"), 3, 2},
    {"Gap", test::exampleDeck("gap.dat"), 1, 2},
    {"SlidingSupport", test::exampleDeck("sliding-support.dat"), 1, 2},
    {"FixingSupport", test::testDeck("fixing.dat"), 1, 2},
    {"PivoLink", test::exampleDeck("pivo.dat"), 1, 2},
    {"TakeLink", test::testDeck("take-piecewise-soft-cantilevers.dat"), 1, 3},
    {"SpringsLinksBearingAxialMember", test::testDeck("data/restart-links.dat"), 1, 2},
    {"QuadShell", test::testDeck("quad-plastic.dat"), 1, 30},
    {"TriShell", test::testDeck("tri-arc.dat"), 1, 5},
};

INSTANTIATE_TEST_SUITE_P(ElementKinds, RestartRepeatsTheRun, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) {
                           return std::string(info.param.kind);
                         });

} // namespace
} // namespace tamos
