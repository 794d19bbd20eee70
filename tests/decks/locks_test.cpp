// One run to a directory: a run holds the lock of every directory it writes in (its working
// directory, those of the deck text and result files and of the listing that run.dat names, and
// that of its check point), and tamos-mask leaves run.dat and the masked deck of a directory whose
// run is going as they are. Two runs whose run.dat named files in a third directory both ran,
// over each other's files, when only the working directory was locked.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "control/control.hpp"
#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RunResult;
using test::TempDir;
using test::writeFile;

// Another process that holds the lock of a directory, as a run that is going holds it (or, with
// `mask`, as tamos-mask holds it while it writes), until the object goes.
class Holder {
public:
  explicit Holder(const fs::path &dir, bool mask = false) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      if (lockDirectory(dir.string(), mask).outcome != DirectoryLock::held) _exit(1);
      if (write(ready[1], "1", 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1) << "no lock on " << dir;
    close(ready[0]);
  }
  ~Holder() {
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  Holder(const Holder &) = delete;
  Holder &operator=(const Holder &) = delete;

private:
  pid_t pid_ = -1;
};

// Every file under a directory, by path, with its bytes.
std::map<std::string, std::string> tree(const fs::path &dir) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().string()] = readFile(e.path());
  return files;
}

// The number of times `what` occurs in `text`.
std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string ckpo(const std::string &name) {
  return "/ckpo\n" + test::card(test::CardText().at(11, 10, 1).at(21, 10, 4).text(31, name));
}

// A run in `work` whose run.dat names files elsewhere, while another process holds the lock of
// one directory: a run that writes in that directory stops at once (status 2) and leaves every
// file as it was; one that does not write there runs.
TEST(Locks, EveryDirectoryARunWritesInIsItsOwn) {
  TempDir root;
  const fs::path work = root / "work", shared = root / "shared", other = root / "other";
  for (const fs::path &d : {work, shared, other}) fs::create_directory(d);
  const std::string bar = readFile(test::testDeck("data/checkpoint-bar.dat"));
  writeFile(shared / "x.dat", bar);
  writeFile(work / "w.dat", bar + ckpo("../shared/w.ckp"));
  ASSERT_EQ(test::runIn(shared, TAMOS_MASK_EXE, {"x.dat"}).status, 0);
  ASSERT_EQ(test::runIn(work, TAMOS_MASK_EXE, {"w.dat"}).status, 0);
  fs::remove(shared / "run.dat");
  fs::rename(work / "run.dat", work / "w.run");

  const std::string busy = " ** file error: another run of tamos is running in the directory ";
  const std::string here = " ** file error: another run of tamos is running in this directory";
  struct Row {
    const char *what;
    std::string runDat; // run.dat of the run in `work`
    fs::path held;      // the directory another process holds
    std::string line;   // the message of the stop; empty: the run ends normally
    bool listing;       // the stop comes once the listing is open
  } rows[] = {
      {"deck text and results in shared", "../shared/x.dat\n../shared/x.msk\nx.lst\n", shared,
       busy + fs::canonical(shared).string() + ", where this run writes its files", false},
      {"listing in shared", "w.dat\nw.msk\n../shared/w.lst\n", shared,
       busy + fs::canonical(shared).string() + ", where this run writes its files", false},
      {"every file in shared, the working directory held",
       "../shared/x.dat\n../shared/x.msk\n"
       "../shared/x.lst\n",
       work, here, false},
      {"check point in shared", "w.dat\nw.msk\nw.lst\n", shared,
       busy + fs::canonical(shared).string() + ", where this run writes its files", true},
      {"every file in shared, another directory held",
       "../shared/x.dat\n../shared/x.msk\n"
       "../shared/x.lst\n",
       other, "", false},
      {"the listing a device", "../shared/x.dat\n../shared/x.msk\n/dev/null\n", "/dev", "", false},
      // Written through its link, into shared: that directory is locked, not the link's.
      {"the listing a symbolic link into shared", "w.dat\nw.msk\nlinked.lst\n", shared,
       busy + fs::canonical(shared).string() + ", where this run writes its files", false},
  };
  fs::create_symlink("../shared/w.lst", work / "linked.lst");
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    writeFile(work / "run.dat", row.runDat);
    const std::map<std::string, std::string> before = tree(root.path());
    const Holder holder(row.held);
    const RunResult r = test::runTamos(work);
    if (row.line.empty()) {
      EXPECT_EQ(r.status, 0) << r.out;
      continue;
    }
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(row.line), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("termination"), std::string::npos) << r.out;
    if (!row.listing) {
      EXPECT_TRUE(tree(root.path()) == before) << "a file was written";
      continue;
    }
    // Stopped before the analysis: nothing in shared, and the message in the listing too.
    EXPECT_FALSE(fs::exists(shared / "w.ckp"));
    EXPECT_NE(readFile(work / "w.lst").find(row.line), std::string::npos);
  }
}

// tamos-mask leaves run.dat and the masked deck of a directory whose run is going as they are,
// and says why; once the run has ended it masks as usual.
TEST(Locks, MaskToolLeavesTheFilesOfARunThatIsGoing) {
  TempDir dir;
  const std::string bar = readFile(test::testDeck("data/checkpoint-bar.dat"));
  writeFile(dir / "a.dat", bar);
  writeFile(dir / "b.dat", bar + "$ another deck\n");
  ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"a.dat"}).status, 0);
  const std::string runDat = readFile(dir / "run.dat"), msk = readFile(dir / "a.msk");
  {
    const Holder holder(dir.path());
    for (const std::string &deck : {std::string("a.dat"), std::string("b.dat")}) {
      SCOPED_TRACE(deck);
      const RunResult m = test::runIn(dir.path(), TAMOS_MASK_EXE, {deck});
      EXPECT_NE(m.status, 0) << m.out;
      EXPECT_NE(m.out.find("tamos-mask: a run of tamos is going in this directory: its run.dat and"
                           " masked deck are left as they are; wait for the run to end"),
                std::string::npos)
          << m.out;
    }
    // Named with its directory.
    const RunResult m =
        test::runIn(fs::temp_directory_path(), TAMOS_MASK_EXE, {(dir / "a.dat").string()});
    EXPECT_NE(m.status, 0) << m.out;
    EXPECT_NE(m.out.find("a run of tamos is going in the directory " + dir.path().string()),
              std::string::npos)
        << m.out;
    EXPECT_EQ(readFile(dir / "run.dat"), runDat);
    EXPECT_EQ(readFile(dir / "a.msk"), msk);
    EXPECT_FALSE(fs::exists(dir / "b.msk"));
  }
  EXPECT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"b.dat"}).status, 0);
  EXPECT_TRUE(fs::exists(dir / "b.msk"));
}

// A directory that the run may write in but not read (mode 333), or only search (111), cannot be
// locked: the run went on unguarded and two runs at once both ended normally over one listing.
// Now it stops at once (status 2) with the cause, before it writes anything, for the working
// directory and for a directory of the files run.dat names alike. As root the cases run as nobody.
TEST(Locks, ADirectoryThatCannotBeLockedStopsTheRun) {
  const test::Unprivileged user;
  TempDir root;
  const fs::path work = root / "work", out = work / "out";
  fs::create_directories(out / "sub");
  for (const fs::path &d : {root.path(), work, out, out / "sub"}) ASSERT_TRUE(user.own(d));
  fs::permissions(root.path(), fs::perms::owner_all | fs::perms::others_exec);
  writeFile(work / "w.dat", readFile(test::testDeck("data/checkpoint-bar.dat")));
  const RunResult m = test::runIn(work, TAMOS_MASK_EXE, {"w.dat"}, user.inChild());
  if (m.status == 126) GTEST_SKIP() << "cannot run as user " << user.uid;
  ASSERT_EQ(m.status, 0) << m.out;
  const std::string denied = ", where this run writes its files: Permission denied";
  struct Row {
    const char *what;
    std::string runDat;
    fs::path locked;
    fs::perms mode;
    std::string line;
    bool readable = true; // the cure is read permission on the directory
  } rows[] = {
      {"working directory, mode 333", "w.dat\nw.msk\nw.lst\n", work, fs::perms(0333),
       " ** file error: cannot lock this directory" + denied},
      {"working directory, mode 111", "w.dat\nw.msk\nw.lst\n", work, fs::perms(0111),
       " ** file error: cannot lock this directory" + denied},
      {"listing in a directory of mode 333", "w.dat\nw.msk\nout/w.lst\n", out, fs::perms(0333),
       " ** file error: cannot lock the directory " + fs::canonical(out).string() + denied},
      {"listing in a directory that cannot be reached", "w.dat\nw.msk\nout/sub/w.lst\n", out,
       fs::perms(0), " ** file error: cannot reach the directory out/sub" + denied, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    writeFile(work / "run.dat", row.runDat);
    const std::map<std::string, std::string> before = tree(root.path());
    fs::permissions(row.locked, row.mode);
    const RunResult r = test::runIn(work, TAMOS_EXE, {}, user.inChild());
    fs::permissions(row.locked, fs::perms(0755));
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(row.line + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("    give it (chmod u+r ") != std::string::npos, row.readable) << r.out;
    EXPECT_EQ(r.out.find("termination"), std::string::npos) << r.out;
    EXPECT_TRUE(tree(root.path()) == before) << "a file was written";
  }
}

// On a file system that takes no locks (here every flock fails with ENOLCK, from a library loaded
// before the C library), the run and tamos-mask name the directory in a warning and go on.
TEST(Locks, AFileSystemWithoutLocksIsNamedAndTheRunGoesOn) {
  TempDir dir;
  writeFile(dir / "w.dat", readFile(test::testDeck("data/checkpoint-bar.dat")));
  const auto preload = [] {
    setenv("LD_PRELOAD", TAMOS_NOLOCKS_LIB, 1);
    // The sanitizers' runtime need not come first in a build that has them.
    const char *was = std::getenv("ASAN_OPTIONS");
    const std::string opts =
        std::string(was ? was : "") + (was ? ":" : "") + "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", opts.c_str(), 1);
  };
  const RunResult m = test::runIn(dir.path(), TAMOS_MASK_EXE, {"w.dat"}, preload);
  EXPECT_EQ(m.status, 0) << m.out;
  EXPECT_NE(m.out.find("tamos-mask: warning: the file system of this directory takes no locks (No"
                       " locks available): a run of tamos started there while this one writes is"
                       " not stopped\n"),
            std::string::npos)
      << m.out;
  const RunResult r = test::runIn(dir.path(), TAMOS_EXE, {}, preload);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string line = " ** warning ** the file system of this directory takes no locks (No"
                           " locks available): another run that writes there at the same time is"
                           " not stopped\n";
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  EXPECT_EQ(count(r.out, " takes no locks "), 1u) << r.out;
  EXPECT_NE(readFile(dir / "w.lst").find(line), std::string::npos);
}

// tamos started while tamos-mask writes read run.dat or the masked deck half written, and said
// "... is not made of whole 160-byte records" or "run.dat has no first line". The working
// directory is now locked before either is read, and the lock of tamos-mask carries a mark that
// lets the run say who holds it: the run stops (status 2), says that tamos-mask is writing and
// writes nothing, whether run.dat is there yet or not. A second tamos-mask is told the same.
TEST(Locks, RunStartedWhileTamosMaskWritesSaysSo) {
  TempDir dir;
  const std::string bar = readFile(test::testDeck("data/checkpoint-bar.dat"));
  writeFile(dir / "a.dat", bar);
  const std::string masking = " ** file error: tamos-mask is writing a masked deck and run.dat in"
                              " this directory; this run would read or mix them half written.\n"
                              "    Run tamos again once tamos-mask has finished.\n";
  {
    const Holder mask(dir.path(), true);
    const std::map<std::string, std::string> before = tree(dir.path());
    const RunResult r = test::runTamos(dir.path());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(masking), std::string::npos) << r.out;
    EXPECT_TRUE(tree(dir.path()) == before) << "a file was written";
    const RunResult m = test::runIn(dir.path(), TAMOS_MASK_EXE, {"a.dat"});
    EXPECT_NE(m.status, 0) << m.out;
    EXPECT_NE(m.out.find("tamos-mask: another tamos-mask is writing in this directory"),
              std::string::npos)
        << m.out;
    EXPECT_FALSE(fs::exists(dir / "run.dat"));
  }
  ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"a.dat"}).status, 0);
  {
    const Holder mask(dir.path(), true);
    const RunResult r = test::runTamos(dir.path());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(masking), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "a.lst"));
  }
  // A run that holds the lock is named as a run.
  {
    const Holder run(dir.path());
    const RunResult r = test::runTamos(dir.path());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(" ** file error: another run of tamos is running in this directory"),
              std::string::npos)
        << r.out;
  }
  EXPECT_EQ(test::runTamos(dir.path()).status, 0);
}

} // namespace
} // namespace tamos
