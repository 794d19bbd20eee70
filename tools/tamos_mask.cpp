// tamos-mask DECK.dat
//
// Turns a plain deck file into the masked deck file DECK.msk (every card blank-padded to 160
// columns and masked word by word), followed by the digest record of the deck file, and writes
// run.dat naming DECK.dat, DECK.msk and DECK.lst, both beside the deck, with a fourth line that
// says the masked deck ends with its digest record. The key number is the integer in columns 3-8
// of the deck's first line when that line begins with "$ ", else 0. Run tamos in the deck's
// directory afterwards.
//
// Both files are written whole under temporary names beside them (NAME.PID.tmp), flushed to the
// device and only then renamed into place, the masked deck first: a tamos-mask that is killed or
// fails leaves the pair of files as it was, or the new masked deck beside the old run.dat, which
// names the same files when it was written for this deck (and otherwise names another deck, whose
// pair is whole), or the new pair. tamos checks the pair it reads with the digest.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "common/deckmask.hpp"
#include "common/fields.hpp"
#include "common/replace.hpp"
#include "common/runfiles.hpp"
#include "control/control.hpp"

namespace fs = std::filesystem;

namespace {

int fail(const std::string &msg) {
  std::fprintf(stderr, "tamos-mask: %s\n", msg.c_str());
  return 1;
}

// The temporary files that are not yet in place, for the signal handler that removes them when
// the process is interrupted or terminated: the one piece of process state that a handler must
// reach without arguments.
struct Pending {
  char path[2][4096];
  volatile std::sig_atomic_t live[2];
};
Pending pending{};

extern "C" void removePending(int sig) {
  for (int k = 0; k < 2; ++k)
    if (pending.live[k] != 0) ::unlink(pending.path[k]);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// The signals that remove the temporary files before they end the process.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A temporary file of slot k (0 the masked deck, 1 run.dat) beside target, open for writing and
// known to the signal handler. Null with errno when it cannot be made. The signals wait while the
// file is made and noted, so that none finds a file that it does not know.
std::FILE *openPending(int k, const std::string &target, std::string &tmp) {
  sigset_t stops, was;
  sigemptyset(&stops);
  for (const int sig : kStopSignals) sigaddset(&stops, sig);
  sigprocmask(SIG_BLOCK, &stops, &was);
  int fd = tamos::createBeside(target, tmp);
  int err = errno;
  if (fd >= 0 && tmp.size() >= sizeof pending.path[k]) {
    ::close(fd);
    ::unlink(tmp.c_str());
    fd = -1;
    err = ENAMETOOLONG;
  }
  if (fd >= 0) {
    std::memcpy(pending.path[k], tmp.c_str(), tmp.size() + 1);
    pending.live[k] = 1;
  }
  sigprocmask(SIG_SETMASK, &was, nullptr);
  if (fd < 0) {
    errno = err;
    return nullptr;
  }
  std::FILE *f = ::fdopen(fd, "wb");
  if (f == nullptr) ::close(fd);
  return f;
}

// Why line `line` (its text without its line end) is no card: the columns beyond the 160 of a
// card, and their cause where it can be told.
std::string longLine(const std::string &text, long line) {
  const std::string where = "line " + std::to_string(line) + " is " + std::to_string(text.size()) +
                            " columns long, longer than a card (160 columns)";
  // Carriage returns inside a line: its lines end in CR alone, which no line end follows here.
  if (const std::size_t cr = text.find('\r'); cr != std::string::npos)
    return where + ": it holds carriage returns (CR) that end no line, the first in column " +
           std::to_string(cr + 1) +
           ": the deck's lines end in CR alone, as some old editors write them; give it line ends"
           " of LF (tr '\\r' '\\n' < OLD.dat > NEW.dat) and mask that";
  std::string beyond = text.substr(160, 20);
  for (char &c : beyond)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  const std::string columns = text.size() == 161
                                  ? "column 161 holds"
                                  : "columns 161 to " + std::to_string(text.size()) + " hold";
  return where + ": " + columns + " \"" + beyond + (text.size() > 180 ? "...\"" : "\"") +
         "; shorten the line to 160 columns (a card's fields end there)";
}

// Removes the temporary files that are not in place.
void removeAllPending() {
  for (int k = 0; k < 2; ++k)
    if (pending.live[k] != 0) {
      ::unlink(pending.path[k]);
      pending.live[k] = 0;
    }
}

// Renames the temporary file of slot k onto its target. False (errno set) on failure.
bool putInPlace(int k, const std::string &tmp, const std::string &target) {
  if (std::rename(tmp.c_str(), target.c_str()) != 0) return false;
  pending.live[k] = 0;
  return true;
}

} // namespace

int main(int argc, char **argv) {
  using namespace tamos;
  if (argc != 2) return fail("usage: tamos-mask DECK.dat");
  reportFileSizeLimit();
  const fs::path deckPath(argv[1]);
  const std::string name = deckPath.filename().string();
  if (name.size() > static_cast<size_t>(kMaxFileName))
    return fail("the deck file name " + name + " is longer than 128 characters");
  if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".dat") != 0)
    return fail("the deck file name " + name + " must end in .dat");
  if (name.find(".dat") != name.size() - 4)
    return fail("the deck file name " + name + " may hold \".dat\" only as its suffix");
  const std::string stem = name.substr(0, name.size() - 4);
  if (stem.find_first_of(" \t\n") != std::string::npos)
    return fail("the deck file name " + name + " may not hold blanks");

  // A named pipe or a device is refused before it is read: it would make tamos-mask wait, or read
  // without end.
  const OpenedFile opened = openInput(deckPath.string());
  std::FILE *in = opened.fd >= 0 ? ::fdopen(opened.fd, "rb") : nullptr;
  if (!in) {
    if (opened.fd >= 0) ::close(opened.fd);
    return fail("cannot read " + deckPath.string() + ": " +
                (opened.fd >= 0 ? std::string(std::strerror(errno)) : opened.why));
  }
  const fs::path dir = deckPath.parent_path();
  const fs::path mskPath = dir / (stem + ".msk");
  const fs::path runPath = dir / "run.dat";
  const std::string where =
      dir.empty() ? std::string("this directory") : "the directory " + dir.string();
  // A run of tamos holds the lock of every directory it writes in, and reads run.dat and the
  // masked deck of its working directory: those of a run that is going stay as they are. The lock
  // is held, with the mark that tells a run that tamos-mask holds it, until both files are in
  // place.
  const DirectoryLock lock = lockDirectory(dir.empty() ? "." : dir.string(), true);
  if (lock.outcome == DirectoryLock::busy || lock.outcome == DirectoryLock::masking) {
    std::fclose(in);
    if (lock.outcome == DirectoryLock::masking)
      return fail("another tamos-mask is writing in " + where +
                  ": its run.dat and masked deck are left to it; try again once it has finished");
    return fail("a run of tamos is going in " + where +
                ": its run.dat and masked deck are left as they are; wait for the run to end");
  }
  if (lock.outcome == DirectoryLock::failed) {
    std::fclose(in);
    return fail("cannot lock " + where + " (" + std::strerror(lock.err) +
                "), which keeps a run of tamos from reading run.dat and the masked deck while"
                " they are written; tamos needs the lock as well");
  }
  if (lock.outcome == DirectoryLock::noLocks)
    std::fprintf(stderr,
                 "tamos-mask: warning: the file system of %s takes no locks (%s): a run of tamos"
                 " started there while this one writes is not stopped\n",
                 where.c_str(), std::strerror(lock.err));
  // A name that is a symbolic link is written through: the file it leads to is replaced.
  const ReplaceTarget mskTarget = replaceTarget(mskPath.string());
  const ReplaceTarget runTarget = replaceTarget(runPath.string());
  for (const auto &[target, shown] : {std::pair{mskTarget, mskPath}, std::pair{runTarget, runPath}})
    if (target.path.empty()) {
      std::fclose(in);
      return fail("cannot write " + shown.string() + ": it " + target.refusal);
    }
  // A signal that the process was started to ignore (a job in the background, nohup) stays
  // ignored.
  for (const int sig : kStopSignals)
    if (std::signal(sig, removePending) == SIG_IGN) std::signal(sig, SIG_IGN);
  std::string mskTmp, runTmp;
  std::FILE *out = openPending(0, mskTarget.path, mskTmp);
  if (!out) {
    const int err = errno;
    std::fclose(in);
    removeAllPending();
    return fail("cannot write " + mskPath.string() + ": " + std::strerror(err));
  }

  std::uint32_t mask = deckMask(0);    // an empty deck file has no key line
  std::uint64_t digest = kDigestBasis; // of every byte of the deck file
  long line = 0;
  bool unended = false; // the last line has no line end
  std::string text;
  bool ok = true;
  std::string why;
  for (;;) {
    text.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') text.push_back(static_cast<char>(c));
    digest = deckDigest(digest, reinterpret_cast<const unsigned char *>(text.data()), text.size());
    if (c == '\n') {
      const unsigned char end = '\n';
      digest = deckDigest(digest, &end, 1);
    }
    if (c == EOF && text.empty()) break;
    unended = c == EOF;
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (line == 1) {
      std::int32_t key = 0;
      if (text.compare(0, 2, "$ ") == 0) {
        std::string field = text.substr(2, 6);
        if (!parseInt(field, key)) {
          ok = false;
          why = "the key number in columns 3-8 of line 1 is not an integer";
          break;
        }
      }
      mask = deckMask(key);
    }
    if (text.size() > 160) {
      ok = false;
      why = longLine(text, line);
      break;
    }
    unsigned char rec[kMaskedRecordBytes];
    std::fill(std::begin(rec), std::end(rec), static_cast<unsigned char>(' '));
    std::copy(text.begin(), text.end(), rec); // a blank-padded record, not a C string
    maskRecord(rec, mask);
    if (std::fwrite(rec, 1, sizeof rec, out) != sizeof rec) {
      ok = false;
      why = "write error on " + mskPath.string() + " (" + std::strerror(errno) + ")";
      break;
    }
  }
  std::fclose(in);
  // The digest lets tamos tell a deck file changed since it was masked.
  if (ok) {
    unsigned char rec[kMaskedRecordBytes];
    digestRecord(rec, digest);
    maskRecord(rec, mask);
    if (std::fwrite(rec, 1, sizeof rec, out) != sizeof rec) {
      ok = false;
      why = "write error on " + mskPath.string() + " (" + std::strerror(errno) + ")";
    }
  }
  if (!closeWhole(out) && ok) {
    ok = false;
    why = "write error on " + mskPath.string() + " (" + std::strerror(errno) + ")";
  }
  if (!ok) {
    removeAllPending();
    return fail(deckPath.string() + ": " + why);
  }

  std::FILE *run = openPending(1, runTarget.path, runTmp);
  if (!run) {
    const int err = errno;
    removeAllPending();
    return fail("cannot write " + runPath.string() + ": " + std::strerror(err));
  }
  std::fprintf(run, "%s\n%s.msk\n%s.lst\n%s\n", name.c_str(), stem.c_str(), stem.c_str(),
               std::string(kDigestLine).c_str());
  if (!closeWhole(run)) {
    const int err = errno;
    removeAllPending();
    return fail("write error on " + runPath.string() + " (" + std::strerror(err) + ")");
  }
  // The masked deck first: a stop between the two renames leaves it beside the old run.dat, which
  // names it too when it was written for this deck (the digest then checks the new pair), and
  // otherwise names the whole pair of another deck.
  if (!putInPlace(0, mskTmp, mskTarget.path)) {
    const int err = errno;
    removeAllPending();
    return fail("cannot write " + mskPath.string() + ": " + std::strerror(err));
  }
  if (!putInPlace(1, runTmp, runTarget.path)) {
    const int err = errno;
    removeAllPending();
    return fail("cannot write " + runPath.string() + ": " + std::strerror(err) + " (" +
                mskPath.string() + " is written)");
  }
  syncDirectoryOf(mskTarget.path);
  syncDirectoryOf(runTarget.path);
  std::printf(" %ld cards of %s masked into %s.msk; run.dat names %s, %s.msk and %s.lst\n", line,
              name.c_str(), stem.c_str(), name.c_str(), stem.c_str(), stem.c_str());
  // A deck cut inside its last card still masks and runs, with that card's last fields short.
  if (unended)
    std::printf(" ** warning ** line %ld of %s, its last, has no line end: the deck may have been"
                " cut short inside that card\n",
                line, name.c_str());
  return 0;
}
