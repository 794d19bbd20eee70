// tamos-mask DECK.dat
//
// Turns a plain deck file into the masked deck file DECK.msk (every card blank-padded to 160
// columns and masked word by word), followed by the digest record of the deck file, and writes
// run.dat naming DECK.dat, DECK.msk and DECK.lst, both beside the deck. The key number is the
// integer in columns 3-8 of the deck's first line when that line begins with "$ ", else 0. Run
// tamos in the deck's directory afterwards.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "common/deckmask.hpp"
#include "common/fields.hpp"
#include "control/control.hpp"

namespace fs = std::filesystem;

namespace {

int fail(const std::string &msg) {
  std::fprintf(stderr, "tamos-mask: %s\n", msg.c_str());
  return 1;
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

  std::FILE *in = std::fopen(deckPath.c_str(), "rb");
  if (!in) return fail("cannot open " + deckPath.string() + ": " + std::strerror(errno));
  const fs::path dir = deckPath.parent_path();
  const fs::path mskPath = dir / (stem + ".msk");
  const fs::path runPath = dir / "run.dat";
  const std::string where =
      dir.empty() ? std::string("this directory") : "the directory " + dir.string();
  // A run of tamos holds the lock of every directory it writes in, and reads run.dat and the
  // masked deck of its working directory: those of a run that is going stay as they are. The lock
  // is held, with the mark that tells a run that tamos-mask holds it, until the files are written.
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
  std::FILE *out = std::fopen(mskPath.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return fail("cannot write " + mskPath.string() + ": " + std::strerror(errno));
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
      why = "line " + std::to_string(line) + " is longer than 160 columns";
      break;
    }
    unsigned char rec[kMaskedRecordBytes];
    std::fill(std::begin(rec), std::end(rec), static_cast<unsigned char>(' '));
    std::copy(text.begin(), text.end(), rec); // a blank-padded record, not a C string
    maskRecord(rec, mask);
    if (std::fwrite(rec, 1, sizeof rec, out) != sizeof rec) {
      ok = false;
      why = "write error on " + mskPath.string();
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
      why = "write error on " + mskPath.string();
    }
  }
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    why = "write error on " + mskPath.string();
  }
  if (!ok) {
    std::remove(mskPath.c_str());
    return fail(deckPath.string() + ": " + why);
  }

  std::FILE *run = std::fopen(runPath.c_str(), "wb");
  if (!run) return fail("cannot write " + runPath.string() + ": " + std::strerror(errno));
  std::fprintf(run, "%s\n%s.msk\n%s.lst\n", name.c_str(), stem.c_str(), stem.c_str());
  if (std::fclose(run) != 0) return fail("write error on " + runPath.string());
  std::printf(" %ld cards of %s masked into %s.msk; run.dat names %s, %s.msk and %s.lst\n", line,
              name.c_str(), stem.c_str(), name.c_str(), stem.c_str(), stem.c_str());
  // A deck cut inside its last card still masks and runs, with that card's last fields short.
  if (unended)
    std::printf(" ** warning ** line %ld of %s, its last, has no line end: the deck may have been"
                " cut short inside that card\n",
                line, name.c_str());
  return 0;
}
