// Decks that once ended " Normal termination " with a wrong answer or lost input, beyond what
// their expect cards say (misspelt-keyword, analysis-control-99, singular-*, sound-cantilever*
// in this folder): a listing that cannot be written, and the count of the automatic
// constraints, said once per load case.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/deckrun.hpp"

namespace tamos {
namespace {

using test::RunResult;
using test::TempDir;

// A listing on a full device lost every line and the run still ended with status 0: a file
// that cannot be written stops the run (status 2) with its name on the screen, before any
// termination line.
TEST(SilentFaults, ListingThatCannotBeWrittenStopsTheRun) {
  TempDir dir;
  ASSERT_EQ(test::runDeck(dir, "sf", test::readFile(test::testDeck("sound-cantilever.dat"))).status,
            0);
  test::writeFile(dir / "run.dat", "sf.dat\nsf.msk\n/dev/full\n");
  const RunResult r = test::runTamos(dir.path());
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(
      r.out.find(" ** file error: cannot write the file /dev/full (No space left on device)\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("termination"), std::string::npos) << r.out;
}

// Every pass of the increment factorizes the singular matrix, but the screen counts the
// equations constrained automatically once per load case.
TEST(SilentFaults, AutomaticConstraintsAreCountedOncePerLoadCase) {
  const test::DeckRun r = test::expectDeck(test::testDeck("singular-no-modulus-incremental.dat"));
  const std::string many = " equations constrained automatically (zero pivots set to 1.0)\n";
  std::size_t n = 0;
  for (std::size_t at = r.run.out.find(many); at != std::string::npos;
       at = r.run.out.find(many, at + 1))
    ++n;
  EXPECT_EQ(n, 1u) << r.run.out;
}

} // namespace
} // namespace tamos
