// Decks that once ended " Normal termination " with a wrong answer or lost input, beyond what
// their expect cards say (misspelt-keyword, analysis-control-99, singular-*, sound-cantilever*
// in this folder): a listing that cannot be written, the count of the automatic constraints,
// said once per load case, two runs in one directory and a file-size limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "control/control.hpp"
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

// Two runs started in one directory once both ended normally over mixed files. A run holds the
// directory's lock for its life: here a process that took it as a run does (and then waits) makes
// a second run refuse to start, with status 2, leaving the files of the run before untouched. The
// lock goes with the process that held it: once it is killed, a run starts as usual.
TEST(SilentFaults, SecondRunInADirectoryIsRefusedAndALockDiesWithItsRun) {
  TempDir dir;
  const std::string deck = test::readFile(test::testDeck("sound-cantilever.dat"));
  ASSERT_EQ(test::runDeck(dir, "sc", deck).status, 0);
  const std::string lst = test::readFile(dir / "sc.lst"), dis = test::readFile(dir / "sc.ind.dis");

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    close(ready[0]);
    if (chdir(dir.path().c_str()) != 0) _exit(1);
    RunLocks lock;
    lock.take({"run.dat"});
    if (write(ready[1], "1", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);

  const RunResult second = test::runIn(dir.path(), TAMOS_EXE);
  EXPECT_EQ(second.status, 2) << second.out;
  EXPECT_NE(second.out.find(" ** file error: another run of tamos is running in this directory"),
            std::string::npos)
      << second.out;
  EXPECT_EQ(second.out.find("termination"), std::string::npos) << second.out;
  EXPECT_EQ(test::readFile(dir / "sc.lst"), lst);
  EXPECT_EQ(test::readFile(dir / "sc.ind.dis"), dis);

  kill(holder, SIGKILL);
  int st = 0;
  waitpid(holder, &st, 0);
  const RunResult after = test::runIn(dir.path(), TAMOS_EXE);
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_EQ(test::readFile(dir / "sc.lst"), lst);
}

// A file-size limit once ended the run by its signal (status 153), with no message. A write
// beyond it now fails as on a full device: the run stops with status 2 and names the file. The
// limit lets the listing and the deck text file through (a few kB) and stops the result files,
// which are written in records of 40960 bytes.
TEST(SilentFaults, FileSizeLimitIsReportedAsAWriteError) {
  TempDir dir;
  test::writeFile(dir / "sc.dat", test::readFile(test::testDeck("sound-cantilever.dat")));
  ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"sc.dat"}).status, 0);
  const RunResult r = test::runIn(dir.path(), TAMOS_EXE, {}, [] {
    const rlimit limit{20000, 20000};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find(" ** file error: cannot write the file sc.ind."), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("(File too large)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("termination"), std::string::npos) << r.out;
}

} // namespace
} // namespace tamos
