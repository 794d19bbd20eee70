// The check-point request (/ckpo) of an incremental analysis, as a user gets it wrong: a file name
// that is one of the run's own files once replaced that file with a check point, and a step that
// the load cases do not have, or that the run never reached, wrote nothing and said nothing; the
// run ended normally either way. A name or a step that cannot be right is an input error naming
// the /ckpo card; a step that the run did not reach is a warning on the screen at the end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/runfiles.hpp"
#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RunResult;
using test::TempDir;

const std::string kErrorLine = " Error termination ** error code=     1";

std::string bar() {
  return readFile(test::testDeck("data/checkpoint-bar.dat"));
}

std::string ckpo(long long lset, long long incr, const std::string &name) {
  return "/ckpo\n" + test::card(test::CardText().at(11, 10, lset).at(21, 10, incr).text(31, name));
}

// The number of times `what` occurs in `text`.
std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The number of lines of a deck: the line of its /ckpo card, which these decks end with.
long long lastLine(const std::string &deck) {
  long long lines = 0;
  for (const char c : deck) lines += c == '\n';
  return lines;
}

// The line that names the /ckpo card after an input error.
std::string cardLine(const std::string &deck) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " ** card on line%8lld of the deck text file\n", lastLine(deck));
  return buf;
}

// Whether a file holds a check point: every one ends with its check record "cksm" and 12 bytes.
bool holdsCheckPoint(const fs::path &p) {
  const std::string bytes = fs::exists(p) ? readFile(p) : std::string();
  return bytes.size() >= 20 && bytes.compare(bytes.size() - 20, 4, "cksm") == 0;
}

// Every file of the run that a /ckpo name can stand for, spelt as a user may spell it: an input
// error that names the file and the card, the run ends before the analysis, and the file holds no
// check point. A file beside them (and the same file on another deck's run) is written as asked.
TEST(CheckpointRequest, NameOfOneOfTheRunsOwnFilesIsAnInputError) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  const RunResult first = test::runDeck(dir, "cp", bar() + ckpo(1, 4, "cp.ckp"));
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_TRUE(holdsCheckPoint(dir / "cp.ckp"));
  fs::create_symlink("cp.lst", dir / "link.lst");
  // A run makes its result files anew: a hard link stays the run's file only to one of its inputs.
  fs::create_hard_link(dir / "cp.dat", dir / "hard.dat");

  struct Row {
    std::string name, what; // the /ckpo name, and what the message calls the file
  };
  std::vector<Row> rows = {
      {"cp.dat", "the deck file cp.dat"},
      {"cp.msk", "the masked deck file cp.msk"},
      {"cp.lst", "the listing cp.lst"},
      {"run.dat", "the run file run.dat"},
      {"cp.ind", "the deck text file cp.ind"},
      {"cp.ind.in", "the model file cp.ind.in"},
      {"cp.ind.lid", "a result file cp.ind.lid"},
      {"cp.ind.unb", "a result file cp.ind.unb"},
      {"cp.ind.sts", "the status file cp.ind.sts"},
      {"./cp.lst", "the listing cp.lst"},
      {"sub/../cp.ind.frc", "a result file cp.ind.frc"},
      {"link.lst", "the listing cp.lst"},
      {"hard.dat", "the deck file cp.dat"},
  };
  // The name field has 40 columns.
  if (const std::string abs = (dir / "cp.ind.rld").string(); abs.size() <= 40)
    rows.push_back({abs, "a result file cp.ind.rld"});
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const std::string deck = bar() + ckpo(1, 4, row.name);
    const RunResult r = test::runDeck(dir, "cp", deck);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(kErrorLine), std::string::npos) << r.out;
    const std::string lst = readFile(dir / "cp.lst");
    EXPECT_NE(lst.find(" ** error ** /ckpo: the check-point file " + row.name + " is " + row.what +
                       " of this run, which the check point would replace\n" + cardLine(deck)),
              std::string::npos)
        << lst;
    EXPECT_NE(lst.find(" input error count=           1\n"), std::string::npos);
    EXPECT_FALSE(holdsCheckPoint(dir / row.name));
  }

  // Names that are not the run's files.
  for (const std::string name : {"cp.ind.ckp", "sub/cp.lst", "CP.LST"}) {
    SCOPED_TRACE(name);
    const RunResult r = test::runDeck(dir, "cp", bar() + ckpo(1, 4, name));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(holdsCheckPoint(dir / name));
  }
}

// A name that cannot take a check point stopped the run (status 2) only when the first check point
// was due, after the increments before it, or, given by a symbolic link, was written over the link.
// Now such a name is an input error naming the /ckpo card, before the analysis; as root the case
// of a directory that cannot be written in runs as nobody.
TEST(CheckpointRequest, NameThatCannotTakeACheckPointIsAnInputError) {
  TempDir dir;
  const bool root = geteuid() == 0;
  fs::create_directory(dir / "d");
  fs::create_directory(dir / "ro");
  test::writeFile(dir / "plain", "a user's file\n");
  fs::create_symlink("gone/none.ckp", dir / "dangling.ckp");
  fs::create_symlink("d", dir / "todir.ckp");
  fs::create_symlink("loop2.ckp", dir / "loop1.ckp");
  fs::create_symlink("loop1.ckp", dir / "loop2.ckp");
  fs::create_symlink("/dev/null", dir / "null.ckp");
  if (root) {
    ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((dir / "ro").c_str(), 65534, 65534), 0);
  }
  fs::permissions(dir / "ro", fs::perms(0555));
  const std::function<void()> asUser = [root] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
  };
  struct Row {
    std::string name, why;
  } rows[] = {
      {"dangling.ckp", "is a symbolic link to gone/none.ckp, which does not exist"},
      {"todir.ckp", "is a symbolic link to the directory d"},
      {"loop1.ckp", "is a symbolic link that leads round in a loop"},
      {"null.ckp", "is a symbolic link to /dev/null, which is not a regular file"},
      {"d", "is a directory"},
      {"/dev/null", "is not a regular file"},
      {"nodir/bar.ckp", "would be written in the directory nodir, which does not exist"},
      {"plain/bar.ckp", "would be written in plain, which is no directory"},
      {"ro/bar.ckp",
       "would be written in the directory ro, which cannot be written in (Permission denied)"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const std::string deck = bar() + ckpo(2, 1, row.name);
    test::writeFile(dir / "bar.dat", deck);
    ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"bar.dat"}, asUser).status, 0);
    const RunResult r = test::runIn(dir.path(), TAMOS_EXE, {}, asUser);
    if (r.status == 126) GTEST_SKIP() << "cannot run as nobody";
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(kErrorLine), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Load case no.="), std::string::npos) << "the analysis started";
    const std::string lst = readFile(dir / "bar.lst");
    EXPECT_NE(lst.find(" ** error ** /ckpo: the check-point file " + row.name + " " + row.why +
                       ": no check point could be written\n" + cardLine(deck)),
              std::string::npos)
        << lst;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.ckp"));
  EXPECT_FALSE(fs::exists(dir / "gone"));
  EXPECT_TRUE(fs::is_empty(dir / "d"));
  EXPECT_TRUE(fs::is_empty(dir / "ro"));
  EXPECT_EQ(readFile(dir / "plain"), "a user's file\n");
}

// A check point named by a symbolic link was written as a regular file in place of the link, and
// the file the link leads to kept its old contents. The file behind the link (through a chain of
// links, into another directory) now takes the check point, the temporary file beside it, and the
// link stays; a restart reads it through the link.
TEST(CheckpointRequest, NameThatIsASymbolicLinkIsWrittenThrough) {
  TempDir dir;
  fs::create_directory(dir / "store");
  test::writeFile(dir / "store" / "real.ckp", "an old check point\n");
  fs::create_symlink("store/real.ckp", dir / "first.ckp");
  fs::create_symlink("first.ckp", dir / "bar.ckp");
  const RunResult r = test::runDeck(dir, "bar", bar() + ckpo(1, 2, "bar.ckp"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(dir / "bar.ckp"));
  EXPECT_TRUE(fs::is_symlink(dir / "first.ckp"));
  EXPECT_TRUE(holdsCheckPoint(dir / "store" / "real.ckp"));
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir / "store"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"real.ckp"});

  const std::string rest = "/rest\n" + test::card(test::CardText().text(11, "bar.ckp"));
  const RunResult again = test::runDeck(dir, "bar", bar() + rest);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_NE(readFile(dir / "bar.lst").find(" ** All files were completely read "),
            std::string::npos);
}

// A step that no load case has is an input error; a linear analysis, which ignores the card,
// refuses none.
TEST(CheckpointRequest, StepThatTheLoadCasesDoNotHaveIsAnInputError) {
  const std::string none = " ** error ** /ckpo names load set       7, which no load case of /anal"
                           " applies: no check point could be written\n";
  auto beyond = [](long long incr, long long lcase, long long lset, long long n) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  " ** error ** /ckpo names increment%8lld of load case%5lld (load set%8lld),"
                  " which has%8lld increments: no check point could be written\n",
                  incr, lcase, lset, n);
    return std::string(buf);
  };
  struct Row {
    long long lset, incr;
    std::string error; // empty: the check point is written
  } rows[] = {
      {1, 0, beyond(0, 1, 1, 4)},
      {1, -1, beyond(-1, 1, 1, 4)},
      {1, 5, beyond(5, 1, 1, 4)},
      {2, 3, beyond(3, 2, 2, 2)},
      {7, 1, none},
      {0, 1, " load set       0,"},
      {1, 4, ""},
      {2, 2, ""},
      {2, 1, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::to_string(row.lset) + "/" + std::to_string(row.incr));
    TempDir dir;
    const std::string deck = bar() + ckpo(row.lset, row.incr, "bar.ckp");
    const RunResult r = test::runDeck(dir, "bar", deck);
    const std::string lst = readFile(dir / "bar.lst");
    if (row.error.empty()) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_TRUE(holdsCheckPoint(dir / "bar.ckp"));
      EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(kErrorLine), std::string::npos) << r.out;
    const std::string error = row.error.back() == '\n' ? row.error + cardLine(deck) : row.error;
    EXPECT_NE(lst.find(error), std::string::npos) << lst;
    EXPECT_FALSE(fs::exists(dir / "bar.ckp"));

    // The linear analysis ignores the card, and says so.
    TempDir lin;
    std::string linear = deck;
    linear.replace(linear.find("         5         0        0."), 20, "         5        -1");
    const RunResult l = test::runDeck(lin, "bar", linear);
    EXPECT_EQ(l.status, 0) << l.out;
    EXPECT_NE(l.out.find("the /ckpo card is ignored"), std::string::npos) << l.out;
  }
}

// A step that the load cases have but the run did not reach writes nothing: a warning on the
// screen and in the listing at the end says so, whether the run ended normally (a restart that
// starts after the step) or with an error (a restart file that is missing).
TEST(CheckpointRequest, StepThatTheRunDidNotReachIsWarnedAbout) {
  TempDir dir;
  ASSERT_EQ(test::runDeck(dir, "bar", bar() + ckpo(1, 2, "bar.ckp")).status, 0);
  const std::string rest = "/rest\n" + test::card(test::CardText().text(11, "bar.ckp"));
  const std::string deck = bar() + rest + ckpo(1, 1, "again.ckp");
  char warning[200];
  std::snprintf(warning, sizeof warning,
                " ** warning ** the check point again.ckp was not written: the run did not reach"
                " load case    1, increment       1, at which /ckpo on line%8lld asks for it\n",
                lastLine(deck));
  const RunResult after = test::runDeck(dir, "bar", deck);
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_NE(after.out.find(warning), std::string::npos) << after.out;
  EXPECT_LT(after.out.find(warning), after.out.find(" Normal termination"));
  EXPECT_NE(readFile(dir / "bar.lst").find(warning), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "again.ckp"));

  // The same request with a restart file that is not there: 2222, and the same warning.
  const std::string missing = "/rest\n" + test::card(test::CardText().text(11, "gone.ckp"));
  const RunResult gone = test::runDeck(dir, "bar", bar() + missing + ckpo(1, 1, "again.ckp"));
  EXPECT_EQ(gone.status, 1) << gone.out;
  EXPECT_NE(gone.out.find(" error code=  2222"), std::string::npos) << gone.out;
  EXPECT_NE(gone.out.find(warning), std::string::npos) << gone.out;

  // Reached, the step is written and nothing is said.
  const RunResult reached = test::runDeck(dir, "bar", bar() + rest + ckpo(2, 1, "again.ckp"));
  EXPECT_EQ(reached.status, 0) << reached.out;
  EXPECT_EQ(reached.out.find("was not written"), std::string::npos) << reached.out;
  EXPECT_TRUE(holdsCheckPoint(dir / "again.ckp"));
}

// A run killed while it wrote its check point left NAME.PID.tmp (megabytes) for ever: a later run
// that writes the same check point removes those of processes that are gone, and says so on the
// screen and in the listing. It once removed every NAME.DIGITS.tmp whose number was no live
// process, a user's files and a symbolic link among them. Now only what such a run leaves is
// removed: a regular file, never a link, whose number can be a process id (below 2^22, the
// kernel's largest bound, here), whose process is gone and that begins with a check-point header.
TEST(CheckpointRequest, OnlyTheUnfinishedCheckPointsOfKilledRunsAreRemoved) {
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  int st = 0;
  ASSERT_EQ(waitpid(gone, &st, 0), gone);
  const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
  TempDir dir;
  // What a killed run leaves: the start of a check point, its header whole.
  ASSERT_EQ(test::runDeck(dir, "bar", bar() + ckpo(2, 2, "bar.ckp")).status, 0);
  const std::string whole = readFile(dir / "bar.ckp");
  const std::string unfinished = whole.substr(0, 300);
  // The same as the edition before this one wrote it, its header of 13 words.
  std::string earlier = unfinished;
  const std::int32_t fiftyTwo = 52;
  earlier.erase(56, 4);
  std::memcpy(&earlier[0], &fiftyTwo, 4);
  std::memcpy(&earlier[56], &fiftyTwo, 4);
  fs::remove(dir / "bar.ckp");

  const std::vector<std::string> removed = {"bar.ckp." + dead + ".tmp",
                                            "bar.ckp." + dead + "-3.tmp"};
  test::writeFile(dir / removed[0], unfinished);
  test::writeFile(dir / removed[1], earlier);
  struct Kept {
    std::string name, bytes;
  };
  const std::vector<Kept> kept = {
      // Numbers that no process id can be.
      {"bar.ckp.20241216.tmp", unfinished},
      {"bar.ckp.123456789.tmp", unfinished},
      // A user's file, or one cut before its header was whole.
      {"bar.ckp." + dead + "-1.tmp", "results of 16 December"},
      {"bar.ckp." + dead + "-2.tmp", ""},
      {"bar.ckp." + dead + "-4.tmp", unfinished.substr(0, 40)},
      // A process that exists.
      {"bar.ckp." + alive + ".tmp", unfinished},
      // Names that are not those of a temporary file.
      {"bar.ckp.0" + dead + ".tmp", unfinished},
      {"bar.ckp." + dead + "-100.tmp", unfinished},
      {"bar.ckp." + dead + "x.tmp", unfinished},
      {"bar.ckp.tmp", unfinished},
      {"bar.ckp." + dead + ".tmp.1", unfinished},
      {"other.ckp." + dead + ".tmp", unfinished},
      {"xbar.ckp." + dead + ".tmp", unfinished},
      {"bar.ckp." + dead + "-.tmp", unfinished},
      {"target", unfinished},
  };
  for (const Kept &k : kept) test::writeFile(dir / k.name, k.bytes);
  // Symbolic links, to a file that begins as a check point, and a directory.
  fs::create_symlink("target", dir / "bar.ckp.4000000.tmp");
  fs::create_symlink("target", dir / ("bar.ckp." + dead + "-5.tmp"));
  fs::create_directory(dir / ("bar.ckp." + dead + "-6.tmp"));

  const RunResult r = test::runDeck(dir, "bar", bar() + ckpo(2, 2, "bar.ckp"));
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "bar.lst");
  for (const std::string &name : removed) {
    EXPECT_FALSE(fs::exists(dir / name)) << name;
    const std::string line =
        " ** removed " + name + ", a check point left unfinished by a run whose process is gone\n";
    EXPECT_NE(lst.find(line), std::string::npos) << name;
    EXPECT_NE(r.out.find(line), std::string::npos) << name;
  }
  EXPECT_EQ(count(r.out, " ** removed "), removed.size()) << r.out;
  for (const Kept &k : kept) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / k.name))) << k.name;
    EXPECT_EQ(readFile(dir / k.name), k.bytes) << k.name;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "bar.ckp.4000000.tmp"));
  EXPECT_TRUE(fs::is_symlink(dir / ("bar.ckp." + dead + "-5.tmp")));
  EXPECT_TRUE(fs::is_directory(dir / ("bar.ckp." + dead + "-6.tmp")));
  EXPECT_EQ(readFile(dir / "bar.ckp"), whole);
}

// The names that a /ckpo file is compared with are every file that a run writes: decks of fibre
// beams, springs and shells leave no other file, and among them every suffix of the list.
TEST(CheckpointRequest, OwnFilesAreEveryFileARunWrites) {
  std::set<std::string> seen;
  for (const char *deck :
       {"fibre-cantilever-incremental.dat", "data/restart-links.dat", "quad-plastic.dat"}) {
    SCOPED_TRACE(deck);
    TempDir dir;
    ASSERT_EQ(test::runDeck(dir, "own", readFile(test::testDeck(deck))).status, 0);
    for (const auto &e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name == "own.dat" || name == "own.msk" || name == "run.dat" || name == "own.lst" ||
          name == "own.ind")
        continue;
      EXPECT_EQ(name.rfind("own.ind.", 0), 0u) << name;
      const std::string suffix = name.substr(7);
      EXPECT_NE(std::find(kDeckTextSuffixes.begin(), kDeckTextSuffixes.end(), suffix),
                kDeckTextSuffixes.end())
          << name;
      seen.insert(suffix);
    }
  }
  EXPECT_EQ(seen.size(), kDeckTextSuffixes.size());
}

} // namespace
} // namespace tamos
