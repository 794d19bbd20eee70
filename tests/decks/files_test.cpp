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

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "control/control.hpp"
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
      // A name is taken whole: its first 128 characters name another file, the user's.
      {"a listing named by 132 characters, the first 128 a file of the user's",
       [&] {
         writeFile(a / std::string(128, 'L'), "the user's\n");
         writeFile(a / "run.dat", runDat("x.dat", "x.msk", std::string(128, 'L') + ".lst"));
       },
       " ** file error: the third line of run.dat names the listing file by 132 characters, and a"
       " run takes names of at most 128: the first 128 of them would name another file"},
      {"a deck named by 131 characters",
       [&] {
         std::string deck;
         while (deck.size() < 126) deck += "./";
         writeFile(a / "run.dat", runDat(deck + "x.dat", "x.msk", "x.lst"));
       },
       " ** file error: the first line of run.dat names the deck file by 131 characters, and a run"
       " takes names of at most 128: the first 128 of them would name another file"},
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

// The deck with `block` (whole lines) put before its /anal card.
std::string withBlock(const std::string &deck, const std::string &block) {
  const auto at = deck.find("\n/anal\n");
  EXPECT_NE(at, std::string::npos);
  return deck.substr(0, at + 1) + block + deck.substr(at + 1);
}

// The line of a deck that holds `text` first, from 1.
std::string lineOf(const std::string &deck, const std::string &text) {
  const auto at = deck.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return std::to_string(1 + std::count(deck.begin(), deck.begin() + static_cast<long>(at), '\n'));
}

// A check point that a deck restarts from is one of its inputs. Named like a file that the run
// writes beside its deck text file, it was removed by the run's start-up removal of an earlier
// run's results before it was read (the run then ended 2222, no restart file); as the run's
// listing (run.dat's third line, or NAME.lst a link to it) it was emptied before the deck was read
// (-3, damaged). Each run here is refused before anything is removed or written (status 2, both
// files named), and the check point stays byte for byte; one of a name of its own is read.
TEST(Files, AFileToRestartFromIsNeitherRemovedNorWrittenOver) {
  const std::string bar = readFile(test::testDeck("data/checkpoint-bar.dat"));
  const std::string after =
      " of this run, which the run removes when it starts and then writes anew";
  const std::string over = ": the listing would be written over it";
  struct Row {
    const char *what;
    std::string ckp;                            // the check point that w.dat writes
    std::string card;                           // the restart block of r.dat
    std::function<void(const fs::path &)> make; // in the directory, once r.dat is masked
    std::string line; // the refusal, with LINE for the line of the restart card; empty: it runs
  } rows[] = {
      {"/rest a result file's name",
       "r.ind.sta",
       "/rest\n          r.ind.sta\n",
       {},
       " ** file error: the restart file r.ind.sta of /rest on line LINE is the result file"
       " r.ind.sta" +
           after},
      {"/rest the step list's name",
       "r.ind.lid",
       "/rest\n          r.ind.lid\n",
       {},
       " ** file error: the restart file r.ind.lid of /rest on line LINE is the result file"
       " r.ind.lid" +
           after},
      {"/rest the status file's name",
       "r.ind.sts",
       "/rest\n          r.ind.sts\n",
       {},
       " ** file error: the restart file r.ind.sts of /rest on line LINE is the status file"
       " r.ind.sts" +
           after},
      {"/rest a result file's name after a comment card",
       "r.ind.sta",
       "/rest\n$ the check point of w.dat\n          r.ind.sta\n",
       {},
       " ** file error: the restart file r.ind.sta of /rest on line LINE is the result file"
       " r.ind.sta" +
           after},
      {"/init the deck text file's name",
       "r.ind",
       "/init\n          r.ind\n",
       {},
       " ** file error: the restart file r.ind of /init on line LINE is the deck text file r.ind" +
           after},
      {"/rest a link to a result file", "r.ind.dis", "/rest\n          link.ckp\n",
       [](const fs::path &d) { fs::create_symlink("r.ind.dis", d / "link.ckp"); },
       " ** file error: the restart file link.ckp of /rest on line LINE is the result file"
       " r.ind.dis" +
           after},
      {"the listing on run.dat's third line is the check point", "save.ckp",
       "/rest\n          save.ckp\n",
       [](const fs::path &d) { writeFile(d / "run.dat", runDat("r.dat", "r.msk", "save.ckp")); },
       " ** file error: the listing file save.ckp is the same file as the restart file save.ckp of"
       " /rest on line LINE" +
           over},
      {"the listing a link to the check point", "save.ckp", "/rest\n          save.ckp\n",
       [](const fs::path &d) { fs::create_symlink("save.ckp", d / "r.lst"); },
       " ** file error: the listing file r.lst is the same file as the restart file save.ckp of"
       " /rest on line LINE" +
           over},
      {"a check point of a name of its own", "save.ckp", "/rest\n          save.ckp\n", {}, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string ckpo = "/ckpo\n                   1         3" + row.ckp + "\n";
    ASSERT_EQ(test::runDeck(dir, "w", withBlock(bar, ckpo)).status, 0);
    const std::string saved = readFile(dir / row.ckp);
    ASSERT_GT(saved.size(), 0u);
    const std::string deck = withBlock(bar, row.card);
    writeFile(dir / "r.dat", deck);
    ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"r.dat"}).status, 0);
    if (row.make) row.make(dir.path());
    const std::map<std::string, std::string> before = tree(dir.path());
    const RunResult r = tamosIn(dir.path());
    EXPECT_EQ(readFile(dir / row.ckp), saved) << "the check point changed";
    if (row.line.empty()) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_NE(r.out.find(" Normal termination "), std::string::npos) << r.out;
      continue;
    }
    std::string line = row.line;
    // The line of the card that names the file: the block's last.
    const std::string named = row.card.substr(row.card.rfind('\n', row.card.size() - 2) + 1);
    line.replace(line.find("LINE"), 4, lineOf(deck, named));
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << r.out;
    EXPECT_TRUE(tree(dir.path()) == before) << "a file was written or removed";
  }
}

// Sets a program under test to load the library of file events (TAMOS_FILEEVENTS_LIB) with the
// settings given, the sanitizers' runtime (in a build that has them) not asking to come first.
std::function<void()> withFileEvents(std::vector<std::pair<std::string, std::string>> settings) {
  return [settings] {
    setenv("LD_PRELOAD", TAMOS_FILEEVENTS_LIB, 1);
    const char *was = std::getenv("ASAN_OPTIONS");
    const std::string opts =
        std::string(was ? was : "") + (was ? ":" : "") + "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", opts.c_str(), 1);
    for (const auto &[name, value] : settings) setenv(name.c_str(), value.c_str(), 1);
  };
}

// The listing was checked and locked by its name, and opened by that name again later: a symbolic
// link put at the name in between led the open into another run's directory, and both runs ended
// normally with this run's lines in the other's listing. The listing is now opened once, and the
// file opened is checked and its directory locked: a link put at the name just before the open
// (by a library loaded into the run) to another run's listing, to the deck or to a result file of
// the run is refused (status 2), and no file of either run changes but the link.
TEST(Files, AListingSwappedForALinkAtItsOpenIsRefused) {
  TempDir root;
  const fs::path a = root / "a", b = root / "b";
  // Of two titles, so that either listing written over the other shows.
  const std::string deck = readFile(test::testDeck("sound-cantilever.dat"));
  ASSERT_NE(deck.find("\nsilent faults\n"), std::string::npos);
  for (const fs::path &d : {a, b}) {
    fs::create_directory(d);
    std::string titled = deck;
    titled.replace(titled.find("\nsilent faults\n") + 1, 13, "run " + d.filename().string());
    writeFile(d / "x.dat", titled);
    ASSERT_EQ(test::runIn(d, TAMOS_MASK_EXE, {"x.dat"}).status, 0);
    ASSERT_EQ(tamosIn(d).status, 0);
  }
  struct Row {
    const char *what;
    std::string to; // what x.lst becomes a link to as the run opens it
    std::string line;
  } rows[] = {
      {"another run's listing", "../b/x.lst",
       " ** file error: another run of tamos is running in the directory " +
           fs::canonical(b).string() +
           ", where this run writes its files; its files would be mixed with this run's."},
      {"the deck", "x.dat",
       " ** file error: cannot write the listing file x.lst: it is the same file as the deck file"
       " x.dat"},
      {"a result file of the run", "x.ind.dis",
       " ** file error: the listing file x.lst is the result file x.ind.dis of this run: the one"
       " would be written over the other"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // The other run holds its directory while this one starts.
    const DirectoryLock other = lockDirectory(b.string());
    ASSERT_EQ(other.outcome, DirectoryLock::held);
    const std::map<std::string, std::string> before = tree(root.path());
    const RunResult r =
        test::runIn(a, TAMOS_EXE, {},
                    withFileEvents({{"TAMOS_SWAP_AT_OPEN", "x.lst"}, {"TAMOS_SWAP_TO", row.to}}));
    ::close(other.fd);
    ASSERT_TRUE(fs::is_symlink(a / "x.lst")) << "the link was not put in place";
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(row.line + "\n"), std::string::npos) << r.out;
    for (const auto &[name, bytes] : before)
      if (name != (a / "x.lst").string()) {
        EXPECT_EQ(readFile(name), bytes) << name;
      }
    // A's listing back as its run left it.
    fs::remove(a / "x.lst");
    writeFile(a / "x.lst", before.at((a / "x.lst").string()));
  }
}

// A run removed the files of an earlier run one by one, the status file last: a kill among them
// left the earlier status file (ierr 0) and listing (" Normal termination ") beside results that
// were gone. The listing is now emptied first and the status file goes first: killed at each
// removal in turn (by a library loaded into the run), a run leaves the earlier run's set whole, or
// no status file nor listing of it that vouches for results that are missing; run again, it
// leaves its own set whole.
TEST(Files, AKillDuringTheRemovalLeavesNoStatusNorListingThatVouchesForMissingResults) {
  struct Row {
    const char *what;
    std::string deck, load, changed; // the deck, a load card and what the second run loads
  } rows[] = {
      {"an incremental analysis, with a status file",
       readFile(test::testDeck("data/checkpoint-bar.dat")),
       "         1         2         0         0         1     1000.",
       "         1         2         0         0         1     1500."},
      {"a linear analysis", readFile(test::testDeck("sound-cantilever.dat")),
       "         1         3         0         0         3       10.",
       "         1         3         0         0         3       20."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    ASSERT_EQ(test::runDeck(dir, "x", row.deck).status, 0);
    std::map<std::string, std::string> old; // the earlier run's files, by name
    for (const auto &e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name == "x.lst" || name.rfind("x.ind", 0) == 0) old[name] = readFile(e.path());
    }
    ASSERT_NE(old["x.lst"].find(" Normal termination "), std::string::npos);
    std::string deck = row.deck;
    ASSERT_NE(deck.find(row.load), std::string::npos);
    deck.replace(deck.find(row.load), row.load.size(), row.changed);
    writeFile(dir / "x.dat", deck);
    ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"x.dat"}).status, 0);
    int kills = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("killed at unlink " + std::to_string(n));
      // The earlier run's files as it left them.
      for (const auto &e : fs::directory_iterator(dir.path()))
        if (const std::string name = e.path().filename().string();
            name == "x.lst" || name.rfind("x.ind", 0) == 0)
          fs::remove(e.path());
      for (const auto &[name, bytes] : old) writeFile(dir / name, bytes);
      const RunResult r = test::runIn(
          dir.path(), TAMOS_EXE, {}, withFileEvents({{"TAMOS_KILL_AT_UNLINK", std::to_string(n)}}));
      if (r.status != 128 + SIGKILL) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(readFile(dir / "x.lst").find(" Normal termination "), std::string::npos);
        for (const auto &[name, bytes] : old)
          EXPECT_TRUE(fs::exists(dir / name)) << name << " of the run is missing";
        EXPECT_NE(readFile(dir / "x.ind.dis"), old["x.ind.dis"]) << "the earlier run's results";
        break;
      }
      ++kills;
      ASSERT_LT(n, 100) << "the run never got past its removals";
      // What of the earlier run stays whole.
      std::vector<std::string> kept, gone;
      for (const auto &[name, bytes] : old)
        (fs::exists(dir / name) && readFile(dir / name) == bytes ? kept : gone).push_back(name);
      const auto has = [&](const std::string &name) {
        return std::find(kept.begin(), kept.end(), name) != kept.end();
      };
      // The listing vouches for every file of its run, the status file for the others.
      for (const char *vouching : {"x.lst", "x.ind.sts"}) {
        if (!has(vouching)) continue;
        for (const std::string &name : gone)
          EXPECT_EQ(name, "x.lst") << vouching << " of the earlier run stays, but not " << name;
      }
      EXPECT_EQ(readFile(dir / "x.lst").find("termination"), std::string::npos)
          << "a listing tells of a run whose files are not all there";
    }
    // The listing is emptied before the first removal, and there is one removal for each file of
    // the earlier run but the listing (and for the scratch deck after them).
    EXPECT_GE(kills, static_cast<int>(old.size()) - 1);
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

// A deck that was there but could not be opened ended "File I-O error==> maybe File not found!
// error no= 13": a number, and "not found". It is now named with the system's reason and the cure.
TEST(Files, ADeckThatMayNotBeReadIsNamedWithItsCause) {
  const test::Unprivileged user;
  TempDir dir;
  ASSERT_EQ(test::runDeck(dir, "x", readFile(test::testDeck("sound-cantilever.dat"))).status, 0);
  fs::permissions(dir / "x.dat", fs::perms::none);
  const RunResult r = test::runIn(dir.path(), TAMOS_EXE, {}, user.inChild());
  if (r.status == 126) GTEST_SKIP() << "cannot run as user " << user.uid;
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find(" ** file error: cannot open the deck file x.dat: Permission denied\n"
                       "    This run may not read x.dat, or may not search a directory on the way"
                       " to it: give it read permission (chmod u+r x.dat), or run as a user who"
                       " may read it.\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("File I-O error"), std::string::npos) << r.out;
}

// A limit of the process that stops the run is named with its cause and its cure. Under the
// open-file limit a deck ended "File I-O error==> maybe File not found! error no= 24"; a file-size
// limit of 1 KB stopped the run with "reading s.msk or writing s.ind failed" and no cause.
TEST(Files, ALimitIsNamedWithItsCauseAndCure) {
  const std::string deck = readFile(test::testDeck("sound-cantilever.dat"));
  TempDir dir;
  ASSERT_EQ(test::runDeck(dir, "x", deck).status, 0);
  // Every open-file limit that stops the run names the file, the cause and the limit; one of them
  // stops it at the deck. (The sanitizers' runtime needs files of its own to report with.)
#ifndef __SANITIZE_ADDRESS__
  bool deckNamed = false;
  for (rlim_t n = 3; n <= 24; ++n) {
    SCOPED_TRACE("ulimit -n " + std::to_string(n));
    const RunResult r = test::runIn(dir.path(), TAMOS_EXE, {}, [n] {
      const rlimit limit{n, n};
      setrlimit(RLIMIT_NOFILE, &limit);
    });
    // Below a few (and the files the test inherits) the program's libraries cannot be loaded.
    if (r.status == 0 || (r.status == 127 &&
                          r.out.find("error while loading shared libraries") != std::string::npos))
      continue;
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.out.find("File I-O error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": Too many open files\n    The process may hold at most " +
                         std::to_string(n) + " files open at once (ulimit -n " + std::to_string(n) +
                         "), fewer than the run needs: raise the limit"),
              std::string::npos)
        << r.out;
    deckNamed =
        deckNamed ||
        r.out.find(" ** file error: cannot open the deck file x.dat: Too many open files\n") !=
            std::string::npos;
  }
  EXPECT_TRUE(deckNamed);
#endif
  // Every file-size limit names the file, the cause and the limit, from the deck text file (of a
  // few KB) to the result files.
  for (const rlim_t kb : {1, 2, 4, 8, 16}) {
    SCOPED_TRACE("ulimit -f " + std::to_string(kb));
    const RunResult r = test::runIn(dir.path(), TAMOS_EXE, {}, [kb] {
      const rlimit limit{kb << 10, kb << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(" (File too large)\n    The process may write files of at most " +
                         std::to_string(kb << 10) + " bytes (its file-size limit, ulimit -f " +
                         std::to_string(kb) +
                         "): raise the limit (ulimit -f unlimited) and run"
                         " again.\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" ** file error: cannot write the "), std::string::npos) << r.out;
  }
  EXPECT_NE(
      test::runIn(dir.path(), TAMOS_EXE, {},
                  [] {
                    const rlimit limit{1024, 1024};
                    setrlimit(RLIMIT_FSIZE, &limit);
                  })
          .out.find(" ** file error: cannot write the deck text file x.ind (File too large)\n"),
      std::string::npos);
}

// A run that the system gives no thread (the user's limit of processes, ulimit -u 1, as a user
// who is not root) stopped with a memory error for "the stack of the run". It now runs on the main
// thread, whose stack may grow as far, and on no helpers: its results are those of a run on
// threads. Where the main thread's stack may not grow as far either, it stops naming both limits.
TEST(Files, ARunThatGetsNoThreadRunsOnTheMainOneOrNamesTheLimits) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' leak check needs a thread of its own at the end of the run";
#endif
  const test::Unprivileged user;
  TempDir dir;
  ASSERT_TRUE(user.own(dir.path()));
  writeFile(dir / "quadshell.dat", readFile(fs::path(TAMOS_EXAMPLES) / "quadshell.dat"));
  ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"quadshell.dat"}, user.inChild()).status, 0);
  const RunResult whole = test::runIn(dir.path(), TAMOS_EXE, {}, user.inChild());
  if (whole.status == 126) GTEST_SKIP() << "cannot run as user " << user.uid;
  ASSERT_EQ(whole.status, 0) << whole.out;
  const std::string dis = readFile(dir / "quadshell.ind.dis");
  const auto limited = [&](rlim_t stackKb) {
    return [become = user.inChild(), stackKb] {
      if (become) become();
      const rlimit procs{1, 1};
      setrlimit(RLIMIT_NPROC, &procs);
      if (stackKb > 0) {
        const rlimit stack{stackKb << 10, stackKb << 10};
        setrlimit(RLIMIT_STACK, &stack);
      }
    };
  };
  const RunResult one = test::runIn(dir.path(), TAMOS_EXE, {}, limited(0));
  EXPECT_EQ(one.status, 0) << one.out;
  EXPECT_EQ(one.out.find("error"), std::string::npos) << one.out;
  EXPECT_EQ(readFile(dir / "quadshell.ind.dis"), dis);

  const RunResult none = test::runIn(dir.path(), TAMOS_EXE, {}, limited(64));
  EXPECT_EQ(none.status, 2) << none.out;
  EXPECT_NE(none.out.find(" ** process error: the system starts no thread for this run (Resource"
                          " temporarily unavailable): the user may run at most 1 processes and"
                          " threads (ulimit -u 1), and the stack of its main thread may grow to 64"
                          " KB only (ulimit -s 64), less than the 8192 KB that the run needs\n"),
            std::string::npos)
      << none.out;
  EXPECT_EQ(none.out.find("memory error"), std::string::npos) << none.out;
}

} // namespace
} // namespace tamos
