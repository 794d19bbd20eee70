// Files that are not what their names say. A listing or result file linked into another run's
// directory was written there; the listing written over the deck, the masked deck or run.dat
// replaced it and the run ended normally; a named pipe in place of an input or output made tamos
// wait for ever with nothing on the screen, and /dev/zero as the deck read without end; a run
// refused before its result files left those of the run before beside its new listing. Every run
// here is refused (status 2, the file named, nothing written) or runs whole, and no other run's
// files nor its own inputs change.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RunResult;
using test::TempDir;
using test::writeFile;

// A run that waits on a named pipe ends by the alarm (status 128 + 14) instead of holding up the
// suite.
void alarmed() {
  alarm(30);
}

RunResult tamosIn(const fs::path &dir) {
  RunResult r = test::runIn(dir, TAMOS_EXE, {}, alarmed);
  r.out = test::withoutElapsed(r.out);
  return r;
}

// Every regular file under a directory (links followed, named pipes and devices left out), by path,
// with its bytes.
std::map<std::string, std::string> tree(const fs::path &dir) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().string()] = readFile(e.path());
  return files;
}

const std::string kRunDat = "x.dat\nx.msk\nx.lst\ntamos-mask digest fnv1a64\n";

std::string runDat(const std::string &deck, const std::string &masked, const std::string &lst) {
  return deck + "\n" + masked + "\n" + lst + "\ntamos-mask digest fnv1a64\n";
}

// Runs A and B of one deck, each in its directory, one after the other: B's files are another
// run's, and A's run, changed by each row, must leave them whole.
TEST(Files, EveryOutputIsTheRunsOwnAndNoInputIsWrittenOver) {
  TempDir root;
  const fs::path a = root / "a", b = root / "b";
  const std::string deck = readFile(test::testDeck("sound-cantilever.dat"));
  for (const fs::path &d : {a, b}) {
    fs::create_directory(d);
    writeFile(d / "x.dat", deck);
    ASSERT_EQ(test::runIn(d, TAMOS_MASK_EXE, {"x.dat"}).status, 0);
    ASSERT_EQ(tamosIn(d).status, 0);
  }
  const std::string dis = readFile(b / "x.ind.dis");
  const std::string aPipe = ": it is a named pipe (fifo), not a regular file";
  const std::string own = "the listing would be written over it";
  // The file `name` of A made anew as a named pipe, a symbolic link or a hard link.
  auto fifo = [&](const char *name) {
    fs::remove(a / name);
    ASSERT_EQ(mkfifo((a / name).c_str(), 0600), 0);
  };
  auto symlink = [&](const char *to, const char *name) {
    fs::remove(a / name);
    fs::create_symlink(to, a / name);
  };
  auto hardLink = [&](const fs::path &to, const char *name) {
    fs::remove(a / name);
    fs::create_hard_link(to, a / name);
  };

  struct Row {
    const char *what;
    std::function<void()> make; // in A, after the run before
    std::string line;           // the refusal; empty: the run goes whole
  } rows[] = {
      {"a named pipe as the listing", [&] { fifo("x.lst"); },
       " ** file error: cannot write the listing file x.lst" + aPipe},
      {"a named pipe as the deck text file", [&] { fifo("x.ind"); },
       " ** file error: cannot write the deck text file x.ind" + aPipe},
      {"a named pipe as a result file", [&] { fifo("x.ind.frc"); },
       " ** file error: cannot write the result file x.ind.frc" + aPipe},
      {"a named pipe as the model file", [&] { fifo("x.ind.in"); },
       " ** file error: cannot write the model file x.ind.in" + aPipe},
      {"a named pipe as the status file", [&] { fifo("x.ind.sts"); },
       " ** file error: cannot write the status file x.ind.sts" + aPipe},
      {"a named pipe as run.dat", [&] { fifo("run.dat"); },
       " ** file error: cannot read run.dat in the working directory" + aPipe},
      {"a named pipe as the masked deck", [&] { fifo("x.msk"); },
       " ** file error: cannot read the masked deck file x.msk" + aPipe},
      {"a named pipe as the deck", [&] { fifo("x.dat"); },
       " ** file error: cannot read the deck file x.dat" + aPipe},
      {"a directory as a result file",
       [&] {
         fs::remove(a / "x.ind.dis");
         fs::create_directory(a / "x.ind.dis");
       },
       " ** file error: cannot write the result file x.ind.dis: it is a directory"},
      {"/dev/zero as the deck",
       [&] { writeFile(a / "run.dat", runDat("/dev/zero", "x.msk", "x.lst")); },
       " ** file error: cannot read the deck file /dev/zero: it is a character device, not a"
       " regular file"},
      {"/dev/zero as the listing",
       [&] { writeFile(a / "run.dat", runDat("x.dat", "x.msk", "/dev/zero")); },
       " ** file error: cannot write the listing file /dev/zero: it is a character device, not a"
       " regular file"},
      {"/dev/null as the listing",
       [&] { writeFile(a / "run.dat", runDat("x.dat", "x.msk", "/dev/null")); }, ""},
      {"the listing is the deck",
       [&] { writeFile(a / "run.dat", runDat("x.dat", "x.msk", "x.dat")); },
       " ** file error: the listing file x.dat is the same file as the deck file x.dat: " + own},
      {"the listing is the masked deck",
       [&] { writeFile(a / "run.dat", runDat("x.dat", "x.msk", "x.msk")); },
       " ** file error: the listing file x.msk is the same file as the masked deck file x.msk: " +
           own},
      {"the listing is run.dat",
       [&] { writeFile(a / "run.dat", runDat("x.dat", "x.msk", "./run.dat")); },
       " ** file error: the listing file ./run.dat is the same file as run.dat: " + own},
      {"the listing a symbolic link to the deck", [&] { symlink("x.dat", "x.lst"); },
       " ** file error: the listing file x.lst is the same file as the deck file x.dat: " + own},
      {"the listing a hard link to the deck", [&] { hardLink(a / "x.dat", "x.lst"); },
       " ** file error: the listing file x.lst is the same file as the deck file x.dat: " + own},
      {"the listing is a result file",
       [&] { writeFile(a / "run.dat", runDat("x.dat", "x.msk", "x.ind.dis")); },
       " ** file error: the listing file x.ind.dis is the result file x.ind.dis of this run: the"
       " one would be written over the other"},
      {"the listing a hard link to another run's", [&] { hardLink(b / "x.lst", "x.lst"); },
       " ** file error: cannot write the listing file x.lst: it is a file of 2 names (hard links),"
       " which writing it would change under its other names too"},
      {"a result file a symbolic link to another run's",
       [&] { symlink("../b/x.ind.dis", "x.ind.dis"); },
       " ** file error: the result file x.ind.dis, which this run writes, is a symbolic link to"
       " ../b/x.ind.dis: the run would write through it into a file not its own"},
      {"a result file a hard link to another run's",
       [&] { hardLink(b / "x.ind.dis", "x.ind.dis"); }, ""},
      {"the deck text file is the masked deck",
       [&] {
         fs::rename(a / "x.msk", a / "x.ind");
         writeFile(a / "run.dat", runDat("x.dat", "x.ind", "x.lst"));
       },
       " ** file error: the deck text file x.ind, which this run writes, is the same file as the"
       " masked deck file x.ind: writing it would destroy that"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // A's files as the run before left them.
    for (const auto &e : fs::directory_iterator(a)) fs::remove_all(e.path());
    for (const auto &e : fs::directory_iterator(b))
      if (e.is_regular_file()) fs::copy_file(e.path(), a / e.path().filename());
    row.make();
    const std::map<std::string, std::string> before = tree(root.path());
    const RunResult r = tamosIn(a);
    if (row.line.empty()) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(readFile(a / "x.ind.dis"), dis);
      for (const auto &[name, bytes] : before)
        if (name.rfind(b.string(), 0) == 0) {
          EXPECT_EQ(readFile(name), bytes) << name;
        }
      continue;
    }
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(row.line + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("termination"), std::string::npos) << r.out;
    EXPECT_TRUE(tree(root.path()) == before) << "a file was written";
  }
}

// tamos-mask reads a deck file only: a named pipe or a device is refused before it is read.
TEST(Files, MaskToolReadsRegularFilesOnly) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "p.dat").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "z.dat");
  for (const auto &[name, why] :
       {std::pair{"p.dat", "it is a named pipe (fifo), not a regular file"},
        std::pair{"z.dat", "it is a character device, not a regular file"}}) {
    SCOPED_TRACE(name);
    const RunResult m = test::runIn(dir.path(), TAMOS_MASK_EXE, {name}, alarmed);
    EXPECT_EQ(m.status, 1) << m.out;
    EXPECT_NE(m.out.find("tamos-mask: cannot read " + std::string(name) + ": " + why + "\n"),
              std::string::npos)
        << m.out;
    EXPECT_FALSE(fs::exists(dir / "run.dat"));
  }
}

// A run that stops before its analysis (an input error, a field that does not convert) left the
// result files of the run before it beside its own new listing, where a reader took them for its
// results (a cantilever refused for a changed load kept the displacements of the load before). A
// run removes them when it starts to write.
TEST(Files, ARefusedRunLeavesNoResultsOfTheRunBefore) {
  const std::string deck = readFile(test::testDeck("sound-cantilever.dat"));
  const std::string load = "         1         3         0         0         3       10.";
  ASSERT_NE(deck.find(load), std::string::npos);
  struct Row {
    const char *what;
    std::string load; // the new tip load card
    int status;
  } rows[] = {
      {"an input error (a node that the deck does not have)",
       "         1         9         0         0         3       20.", 1},
      {"a field that does not convert",
       "         1         3         0         0         3       2x.", 2},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    ASSERT_EQ(test::runDeck(dir, "x", deck).status, 0);
    ASSERT_TRUE(fs::exists(dir / "x.ind.dis"));
    std::string changed = deck;
    changed.replace(changed.find(load), load.size(), row.load);
    const RunResult r = test::runDeck(dir, "x", changed);
    EXPECT_EQ(r.status, row.status) << r.out;
    for (const auto &e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().rfind("x.ind.", 0), std::string::npos)
          << e.path().filename() << " of the run before is left";
    EXPECT_NE(readFile(dir / "x.ind").find(row.load), std::string::npos);
  }
}

// Under a small limit of address space the run ended by abort (status 134) with nothing on the
// screen, and under a small stack it crashed in a pass over the shells. Every limit now ends with
// a message and status 2, or the run goes on.
TEST(Files, SmallLimitsEndWithAMessageOrRunWhole) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers reserve far more address space and stack than the program";
#endif
  TempDir dir;
  writeFile(dir / "quadshell.dat", readFile(fs::path(TAMOS_EXAMPLES) / "quadshell.dat"));
  ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"quadshell.dat"}).status, 0);
  const RunResult whole = tamosIn(dir.path());
  ASSERT_EQ(whole.status, 0) << whole.out;
  const std::string dis = readFile(dir / "quadshell.ind.dis");

  for (const rlim_t mb : {10, 30, 200, 1500}) {
    SCOPED_TRACE(std::to_string(mb) + " MB of address space");
    const RunResult r = test::runIn(dir.path(), TAMOS_EXE, {}, [mb] {
      const rlimit limit{mb << 20, mb << 20};
      setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(" ** memory error: the system gives this run no more memory"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("(ulimit -v " + std::to_string(mb << 10) + ")"), std::string::npos)
        << r.out;
  }
  // The deepest calls (the shells' kernels) run on the program's own stacks.
  for (const rlim_t kb : {64, 128, 256}) {
    SCOPED_TRACE(std::to_string(kb) + " KB of stack");
    const RunResult r = test::runIn(dir.path(), TAMOS_EXE, {}, [kb] {
      const rlimit limit{kb << 10, kb << 10};
      setrlimit(RLIMIT_STACK, &limit);
    });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(readFile(dir / "quadshell.ind.dis"), dis);
  }
}

} // namespace
} // namespace tamos
