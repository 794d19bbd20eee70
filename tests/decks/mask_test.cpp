// tamos-mask and what a kill of it can leave. It truncated NAME.msk at once and wrote its digest
// record last: one kill in five left a file of whole records, which tamos took for a masked deck of
// an earlier edition and ran with part of its cards (of 66 kills of a 400,000-card deck, 13 ended
// normally with 12 % to 95 % of the load). It now writes NAME.msk and run.dat under temporary names
// and renames them into place, the masked deck first, and run.dat says in a fourth line that the
// masked deck ends with its digest record. Every pair of files that a kill can leave is refused by
// tamos or runs whole, as the old deck or as the new one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RunResult;
using test::TempDir;
using test::writeFile;

// A cantilever of two elastic beams whose tip load comes in `cards` force cards of `each`, after
// the /anal card, so that a deck cut after some of them still runs.
std::string cantilever(int cards, const std::string &each) {
  std::string deck =
      "$ 000017\n/node\n         1         3         1" + std::string(51, ' ') +
      "500.\n/supp\n         1111111\n/mate\n         1        -1       0.3" +
      std::string(25, ' ') +
      "2.0e5\n/prop\n         1         1      100.     1000.     1000.     2000.\n"
      "/elem\n         1         2         1         1         1         2\n"
      "/anal\n         0        -1         0         0         1         1         1\n"
      "/forc\n";
  for (int k = 0; k < cards; ++k)
    deck += "         1         3         0         0         3" +
            std::string(10 - each.size(), ' ') + each + "\n";
  return deck;
}

// The deck text file a run makes of a deck: every card blank-padded to 160 columns.
std::string deckText(const std::string &deck) {
  std::string out;
  for (const std::string &line : test::splitLines(deck))
    out += line + std::string(160 - line.size(), ' ') + "\n";
  return out;
}

// The files of a directory, by name, with their bytes.
std::map<std::string, std::string> filesOf(const fs::path &dir) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::directory_iterator(dir))
    files[e.path().filename().string()] = readFile(e.path());
  return files;
}

void putFiles(const fs::path &dir, const std::map<std::string, std::string> &files) {
  for (const auto &e : fs::directory_iterator(dir)) fs::remove(e.path());
  for (const auto &[name, bytes] : files) writeFile(dir / name, bytes);
}

// What tamos makes of the files in dir: refused (status 2, no deck text file written), or run
// whole as one of the decks given (its deck text file is that deck's, whole). Empty when so,
// else what went wrong.
std::string refusedOrWhole(const fs::path &dir, const std::vector<std::string> &decks) {
  fs::remove(dir / "c.ind");
  fs::remove(dir / "o.ind");
  const RunResult r = test::runTamos(dir);
  if (r.status == 2) {
    if (r.out.find(" ** file error: ") == std::string::npos) return "status 2 without a file error";
    return fs::exists(dir / "c.ind") || fs::exists(dir / "o.ind") ? "refused after it wrote" : "";
  }
  for (const char *ind : {"c.ind", "o.ind"})
    if (fs::exists(dir / ind))
      for (const std::string &deck : decks)
        if (readFile(dir / ind) == deckText(deck)) return r.status == 0 ? "" : r.out;
  return "status " + std::to_string(r.status) + " with a deck text file of no whole deck\n" + r.out;
}

// Every pair of files that a kill of tamos-mask can leave, made one by one: for each pair it
// finds (none; this deck's, of this edition or of the earlier one; another deck's), a kill before
// the renames (either temporary file cut anywhere, or whole), between them, or after. tamos
// refuses each, or runs it whole. The new pair with its masked deck cut after whole records (as a
// copy or a crash of the device could leave it) is refused, naming the cause.
TEST(MaskedDeck, EveryPairAKillCanLeaveIsRefusedOrWhole) {
  const std::string oldDeck = cantilever(10, "1."), newDeck = cantilever(10, "2.");
  const std::string other = cantilever(4, "5.");
  // The files tamos-mask writes for each deck.
  auto masked = [](const std::string &name, const std::string &deck) {
    TempDir d;
    writeFile(d / (name + ".dat"), deck);
    EXPECT_EQ(test::runIn(d.path(), TAMOS_MASK_EXE, {name + ".dat"}).status, 0);
    return filesOf(d.path());
  };
  const std::map<std::string, std::string> oldPair = masked("c", oldDeck),
                                           newPair = masked("c", newDeck),
                                           otherPair = masked("o", other);
  const std::string newMsk = newPair.at("c.msk"), newRun = newPair.at("run.dat");
  ASSERT_EQ(newRun, "c.dat\nc.msk\nc.lst\ntamos-mask digest fnv1a64\n");
  ASSERT_EQ(newMsk.size(), 160u * (test::splitLines(newDeck).size() + 1));
  std::map<std::string, std::string> earlierPair = oldPair; // no digest record, run.dat of 3 lines
  earlierPair["c.msk"].resize(earlierPair["c.msk"].size() - 160);
  earlierPair["run.dat"] = "c.dat\nc.msk\nc.lst\n";

  struct Found {
    const char *what;
    std::map<std::string, std::string> files; // besides the deck file c.dat, now the new deck
    std::vector<std::string> decks;           // the decks whose cards may run whole
  } founds[] = {
      {"no pair", {}, {newDeck}},
      {"this deck's pair",
       {{"c.msk", oldPair.at("c.msk")}, {"run.dat", oldPair.at("run.dat")}},
       {newDeck}},
      // Of the earlier edition: a change of the deck cannot be told, the old cards run (warned).
      {"this deck's pair of the earlier edition",
       {{"c.msk", earlierPair.at("c.msk")}, {"run.dat", earlierPair.at("run.dat")}},
       {oldDeck, newDeck}},
      {"another deck's pair",
       {{"o.dat", other}, {"o.msk", otherPair.at("o.msk")}, {"run.dat", otherPair.at("run.dat")}},
       {other, newDeck}},
  };
  // What a kill leaves beside the pair found: the temporary files and what was renamed.
  struct Left {
    std::string what;
    std::map<std::string, std::string> files; // written over the pair found
  };
  std::vector<Left> lefts;
  const std::string mskTmp = "c.msk.4242.tmp", runTmp = "run.dat.4242.tmp";
  lefts.push_back({"nothing", {}});
  // The masked deck's temporary file cut at record boundaries (the last before the digest record
  // among them) and inside records; run.dat's after a line and inside lines, and whole.
  const std::size_t m = newMsk.size(), n = newRun.size();
  for (const std::size_t cut : {std::size_t{0}, std::size_t{80}, m - 160, m - 1})
    lefts.push_back(
        {"masked deck cut at " + std::to_string(cut), {{mskTmp, newMsk.substr(0, cut)}}});
  for (const std::size_t cut : {std::size_t{0}, std::size_t{12}, n - 10, n})
    lefts.push_back({"run.dat cut at " + std::to_string(cut),
                     {{mskTmp, newMsk}, {runTmp, newRun.substr(0, cut)}}});
  lefts.push_back({"the masked deck in place", {{"c.msk", newMsk}, {runTmp, newRun}}});
  lefts.push_back({"both in place", {{"c.msk", newMsk}, {"run.dat", newRun}}});

  TempDir dir;
  int cases = 0;
  for (const Found &found : founds)
    for (const Left &left : lefts) {
      SCOPED_TRACE(std::string(found.what) + ", " + left.what);
      std::map<std::string, std::string> files = found.files;
      files["c.dat"] = newDeck;
      for (const auto &[name, bytes] : left.files) files[name] = bytes;
      putFiles(dir.path(), files);
      EXPECT_EQ(refusedOrWhole(dir.path(), found.decks), "");
      ++cases;
    }
  EXPECT_EQ(cases, 4 * 11);

  // The new pair with its masked deck cut after whole records, up to the last card.
  const std::string cutLine = " ** file error: the masked deck file c.msk ends without the digest"
                              " record that run.dat says it was written with: it was cut short or"
                              " replaced; run tamos-mask c.dat again\n";
  const std::size_t all = newMsk.size() / 160;
  for (const std::size_t records : {std::size_t{0}, std::size_t{1}, all / 2, all - 1}) {
    SCOPED_TRACE("cut after record " + std::to_string(records));
    putFiles(dir.path(),
             {{"c.dat", newDeck}, {"c.msk", newMsk.substr(0, 160 * records)}, {"run.dat", newRun}});
    const RunResult r = test::runTamos(dir.path());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(cutLine), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "c.ind"));
  }
}

// tamos-mask held at a known point of its write: a deck large enough that masking it takes a good
// while, and the process stopped (SIGSTOP) as soon as its temporary masked deck holds part of the
// cards, before it is renamed into place. (A named pipe as the deck would hold it at any point,
// but tamos-mask refuses a deck that is no regular file.)
class MaskStopped {
public:
  // ignoreInterrupt: started as a job in the background is, with SIGINT ignored.
  MaskStopped(const fs::path &dir, const std::string &deck, bool ignoreInterrupt = false)
      : dir_(dir) {
    writeFile(dir / "c.dat", deck);
    pid_ = fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(127);
      if (ignoreInterrupt) std::signal(SIGINT, SIG_IGN);
      execl(TAMOS_MASK_EXE, TAMOS_MASK_EXE, "c.dat", static_cast<char *>(nullptr));
      _exit(127);
    }
    // Stopped once some records are in its temporary masked deck.
    for (int k = 0; k < 2000000; ++k) {
      const std::vector<std::string> tmp = temporaries();
      std::error_code ec;
      if (tmp.size() == 1 && fs::file_size(dir / tmp[0], ec) >= 160 * 1000 && !ec) {
        kill(pid_, SIGSTOP);
        break;
      }
    }
    // Still before its renames: its temporary file is there, and no masked deck of its own.
    EXPECT_EQ(temporaries().size(), 1u);
    EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "tamos-mask ended before it was stopped";
  }
  ~MaskStopped() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  MaskStopped(const MaskStopped &) = delete;
  MaskStopped &operator=(const MaskStopped &) = delete;
  // Sends the signal, lets the process go on and waits for it: its exit status, or 128 + the
  // signal.
  int stop(int sig) {
    kill(pid_, sig);
    kill(pid_, SIGCONT);
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  std::vector<std::string> temporaries() const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".tmp") names.push_back(e.path().filename().string());
    return names;
  }

private:
  fs::path dir_;
  pid_t pid_ = -1;
};

// tamos-mask stopped while it writes, by a signal that can be caught (Ctrl-C, a terminal that
// closes, kill), removes its temporary file and leaves the pair it found; killed (SIGKILL), it
// leaves the temporary file beside the pair found, which tamos runs as before. A tamos-mask that
// fails (a card too long, a full device) leaves the pair found and no temporary file either.
TEST(MaskedDeck, StoppedOrFailingMaskLeavesThePairItFound) {
  const std::string oldDeck = cantilever(10, "1."), newDeck = cantilever(400, "2.");
  // Some 20 MB, masked into 60 MB.
  const std::string large = cantilever(400000, "2.");
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    writeFile(dir / "c.dat", oldDeck);
    ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"c.dat"}).status, 0);
    fs::remove(dir / "c.dat");
    std::map<std::string, std::string> found = filesOf(dir.path());
    {
      MaskStopped mask(dir.path(), large);
      EXPECT_EQ(mask.stop(sig), 128 + sig);
      EXPECT_EQ(mask.temporaries().size(), sig == SIGKILL ? 1u : 0u);
    }
    fs::remove(dir / "c.dat");
    writeFile(dir / "c.dat", oldDeck);
    for (const auto &[name, bytes] : found) EXPECT_EQ(readFile(dir / name), bytes) << name;
    const RunResult r = test::runTamos(dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(readFile(dir / "c.ind"), deckText(oldDeck));
  }

  // Started with Ctrl-C ignored (a job in the background), it keeps ignoring it and writes the
  // pair whole.
  {
    TempDir dir;
    MaskStopped mask(dir.path(), large, true);
    EXPECT_EQ(mask.stop(SIGINT), 0);
    EXPECT_TRUE(mask.temporaries().empty());
    EXPECT_TRUE(fs::exists(dir / "c.msk"));
    EXPECT_TRUE(fs::exists(dir / "run.dat"));
  }

  struct Failing {
    const char *what;
    std::string deck;
    std::function<void()> inChild;
    std::string message;
  } failings[] = {
      {"a card too long",
       newDeck + std::string(161, 'x') + "\n",
       {},
       "tamos-mask: c.dat: line " + std::to_string(test::splitLines(newDeck).size() + 1) +
           " is 161 columns long, longer than a card (160 columns): column 161 holds \"x\";"
           " shorten the line to 160 columns (a card's fields end there)\n"},
      {"a full device", newDeck,
       [] {
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small{};
         small.rlim_cur = small.rlim_max = 4096;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       "tamos-mask: c.dat: write error on c.msk (File too large)"},
  };
  for (const Failing &f : failings) {
    SCOPED_TRACE(f.what);
    TempDir dir;
    writeFile(dir / "c.dat", oldDeck);
    ASSERT_EQ(test::runIn(dir.path(), TAMOS_MASK_EXE, {"c.dat"}).status, 0);
    writeFile(dir / "c.dat", f.deck);
    const std::map<std::string, std::string> found = filesOf(dir.path());
    const RunResult m = test::runIn(dir.path(), TAMOS_MASK_EXE, {"c.dat"}, f.inChild);
    EXPECT_EQ(m.status, 1) << m.out;
    EXPECT_NE(m.out.find(f.message), std::string::npos) << m.out;
    EXPECT_TRUE(filesOf(dir.path()) == found) << "a file was left or changed";
  }
}

} // namespace
} // namespace tamos
