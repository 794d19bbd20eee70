#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/deckmask.hpp"
#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/runfiles.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "control/control.hpp"

namespace tamos {

namespace {

// Reads one line into a blank-padded buffer of `width` characters (a carriage return that ends it
// dropped). Returns 0, -1 at the end of the file, or the error number of a failed read.
// `length`, when given, receives the length of the whole line without its trailing blanks, which
// may exceed `width`.
int readLine(std::FILE *f, std::string &buf, int width, std::int64_t *length = nullptr) {
  buf.assign(static_cast<size_t>(width), ' ');
  int c = std::getc(f);
  if (c == EOF) return std::ferror(f) ? (errno ? errno : 5) : -1;
  std::int64_t n = 0, last = 0, lastBefore = 0;
  int prev = 0;
  while (c != EOF && c != '\n') {
    if (n < width) buf[static_cast<size_t>(n)] = static_cast<char>(c);
    ++n;
    lastBefore = last;
    if (c != ' ') last = n;
    prev = c;
    c = std::getc(f);
  }
  if (prev == '\r') {
    if (n <= width) buf[static_cast<size_t>(n - 1)] = ' ';
    last = lastBefore;
  }
  if (length != nullptr) *length = last;
  return std::ferror(f) ? (errno ? errno : 5) : 0;
}

[[noreturn]] void fileErrorStop(int code, const std::string &name) {
  StringSink s;
  fput(s, "(//20('*')//'** File I-O error==> maybe File not found! error no=',i6)", code);
  std::string text = s.take();
  screen().putLine(text);
  stopRun(StopTo::screen, {"fname=" + padded(name, kMaxFileName)});
}

[[noreturn]] void fileLayerStop(const std::string &what, const std::string &cure = {}) {
  stopRunWithCure(StopTo::screen, " ** file error: " + what, cure);
}

// A name on line `line` of run.dat of `length` characters (trailing blanks left out) is taken
// whole or not at all: cut to the 128 that a run takes, it would name another file, which the run
// would read, or write over.
void nameFits(int line, const char *what, std::int64_t length) {
  if (length <= kMaxFileName) return;
  const char *const nth[] = {"", "first", "second", "third"};
  fileLayerStop("the " + std::string(nth[line]) + " line of run.dat names " + what + " by " +
                    std::to_string(length) + " characters, and a run takes names of at most " +
                    std::to_string(kMaxFileName) +
                    ": the first 128 of them would name another file",
                "    Name it by at most " + std::to_string(kMaxFileName) +
                    " characters in run.dat (a path relative to the working directory, or a"
                    " shorter one through a symbolic link).");
}

// How the messages name a file that the deck restarts from: "r.ckp of /rest on line 22".
std::string restartNamed(const RestartName &r) {
  return r.name + " of /" + std::string(r.keyword) + " on line " + std::to_string(r.line);
}

// The files that the deck's /rest and /init cards name, read from the masked deck (of `bytes`
// bytes, under `mask`) as the deck text file will hold it: its records unmasked, each followed by
// a line end, taken as getCard takes the lines of the deck text file. The file is left at an
// unknown position.
std::vector<RestartName> restartNamesOf(std::FILE *masked, std::int64_t bytes, std::uint32_t mask) {
  RestartNames names;
  if (std::fseek(masked, 0, SEEK_SET) != 0) return {};
  // Read in large blocks: a deck may hold hundreds of thousands of cards, of which only the
  // keyword cards and the cards after a /rest or /init card are looked at.
  constexpr std::int64_t kRecordsPerRead = 8192;
  std::vector<unsigned char> buf(static_cast<std::size_t>(kRecordsPerRead) * kMaskedRecordBytes);
  Card card;
  std::int64_t lines = 0;
  for (std::int64_t left = bytes / kMaskedRecordBytes; left > 0;) {
    const auto want = static_cast<std::size_t>(std::min(left, kRecordsPerRead));
    const std::size_t got = std::fread(buf.data(), kMaskedRecordBytes, want, masked);
    for (std::size_t k = 0; k < got; ++k) {
      unsigned char *rec = buf.data() + k * kMaskedRecordBytes;
      maskRecord(rec, mask);
      // Each line end in the record ends a line, and so does the record's end.
      const char *at = reinterpret_cast<const char *>(rec);
      const char *const end = at + kMaskedRecordBytes;
      for (;;) {
        const auto *nl = static_cast<const char *>(std::memchr(at, '\n', end - at));
        const char *const stop = nl != nullptr ? nl : end;
        ++lines;
        if (names.awaiting() || (stop > at && *at == '/')) {
          auto n = std::min<std::ptrdiff_t>(stop - at, kCardCols);
          if (n > 0 && n < kCardCols && at[n - 1] == '\r') --n;
          std::memcpy(card.text, at, static_cast<size_t>(n));
          std::memset(card.text + n, ' ', static_cast<size_t>(kCardCols - n));
          card.line = lines;
          names.card(card);
        }
        if (nl == nullptr) break;
        at = nl + 1;
      }
    }
    if (got < want) break;
    left -= static_cast<std::int64_t>(got);
  }
  return names.names();
}

std::string trimmed(const std::string &s) {
  return s.substr(0, static_cast<size_t>(lentrim(s, static_cast<int>(s.size()))));
}

// The number of the last line of an open file when that line has no line end (the file may
// have been cut inside it), else 0. Leaves the file at an unknown position.
std::int64_t unendedLastLine(std::FILE *f) {
  if (std::fseek(f, -1, SEEK_END) != 0) return 0; // empty, or not a file that seeks
  if (std::getc(f) == '\n' || std::fseek(f, 0, SEEK_SET) != 0) return 0;
  std::int64_t ends = 0;
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    for (size_t i = 0; i < n; ++i) ends += buf[i] == '\n';
  return std::ferror(f) ? 0 : ends + 1;
}

// A stream on an input of the run (openInput), null when it cannot be opened: the reason in
// `opened`.
std::FILE *openRunInput(const std::string &name, OpenedFile &opened) {
  opened = openInput(name);
  if (opened.fd < 0) return nullptr;
  std::FILE *f = ::fdopen(opened.fd, "rb");
  if (f == nullptr) {
    opened.err = errno;
    opened.why = std::strerror(errno);
    ::close(opened.fd);
  }
  return f;
}

// An input that is no regular file: the run would wait on it, or read it without end.
[[noreturn]] void notAFile(const std::string &what, const OpenedFile &opened) {
  stopRun(StopTo::screen,
          {" ** file error: cannot read " + what + ": " + opened.why,
           "    A run reads run.dat, the deck file and the masked deck file from regular files."});
}

// The digest of every byte of a file; false when it cannot be read.
bool fileDigest(const std::string &name, std::uint64_t &digest) {
  OpenedFile opened;
  std::FILE *f = openRunInput(name, opened);
  if (!f) return false;
  digest = kDigestBasis;
  unsigned char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) digest = deckDigest(digest, buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Writes the deck text file `textName` from the `cards` records of the masked deck (under `mask`),
// made anew and none of `inputs`; returns it as one of the run's files, which no output may be. A
// file that cannot be written, or a deck that cannot be read, stops the run: the file cut short is
// removed (it must not pass for a whole deck).
RunFile writeDeckText(std::FILE *masked, const std::string &maskedName, std::int64_t cards,
                      std::uint32_t mask, const std::string &textName,
                      std::span<const RunFile> inputs) {
  const OpenedFile opened = openOutput(textName, {.notOneOf = inputs});
  std::FILE *out = opened.fd >= 0 ? ::fdopen(opened.fd, "wb") : nullptr;
  if (!out) {
    const int err = opened.fd >= 0 ? errno : opened.err;
    if (opened.fd >= 0) ::close(opened.fd);
    std::fclose(masked);
    stopRunWithCure(StopTo::both,
                    " ** file error: cannot write the deck text file " + textName + ": " +
                        (opened.fd >= 0 ? std::string(std::strerror(err)) : opened.why),
                    fileCure(err, textName, true));
  }
  std::setvbuf(out, nullptr, _IOFBF, 1 << 20);
  std::setvbuf(masked, nullptr, _IOFBF, 1 << 20);
  unsigned char rec[kMaskedRecordBytes + 1];
  int readErr = 0, writeErr = 0;
  for (std::int64_t k = 0; k < cards && readErr == 0 && writeErr == 0; ++k) {
    errno = 0;
    if (std::fread(rec, 1, kMaskedRecordBytes, masked) != kMaskedRecordBytes) {
      readErr = std::ferror(masked) && errno != 0 ? errno : EIO;
      break;
    }
    maskRecord(rec, mask);
    rec[kMaskedRecordBytes] = '\n';
    errno = 0;
    if (std::fwrite(rec, 1, kMaskedRecordBytes + 1, out) != kMaskedRecordBytes + 1)
      writeErr = errno != 0 ? errno : EIO;
  }
  std::fclose(masked);
  errno = 0;
  if (std::fclose(out) != 0 && writeErr == 0) writeErr = errno != 0 ? errno : EIO;
  if (readErr != 0 || writeErr != 0) {
    // A deck text file cut short must not pass for a whole deck.
    std::remove(textName.c_str());
    if (readErr != 0)
      stopRun(StopTo::both, {" ** file error: cannot read the masked deck file " + maskedName +
                             " (" + std::strerror(readErr) + ")"});
    stopRunWithCure(StopTo::both,
                    " ** file error: cannot write the deck text file " + textName + " (" +
                        std::strerror(writeErr) + ")",
                    fileCure(writeErr, textName, true));
  }
  return {opened.id, "the deck text file " + textName};
}

} // namespace

std::string deckTextName(const std::string &deckName) {
  std::string name = padded(deckName, kMaxFileName);
  size_t pos = name.find(".dat");
  std::string out = (pos == std::string::npos ? std::string() : name.substr(0, pos)) + ".ind";
  return padded(out, kMaxFileName);
}

void runset(std::string &deckText, std::string &listName, DeckFileNote &note, RunLocks *locks) {
  // The working directory is the run's own before run.dat and the masked deck are read: where
  // tamos-mask is writing them, the run stops and says so instead of reading them half written.
  if (locks != nullptr) locks->take({"run.dat"});
  std::vector<RunFile> inputs;
  OpenedFile opened;
  std::FILE *run = openRunInput("run.dat", opened);
  if (!run) {
    if (opened.err == 0) notAFile("run.dat in the working directory", opened);
    fileLayerStop("cannot open run.dat in the working directory: " + opened.why,
                  fileCure(opened.err, "run.dat", false));
  }
  inputs.push_back({opened.id, "run.dat"});
  std::string buf;
  std::int64_t length = 0;
  if (readLine(run, buf, kMaxFileName, &length) != 0) fileLayerStop("run.dat has no first line");
  nameFits(1, "the deck file", length);
  std::string deckName = buf;

  std::FILE *deck = openRunInput(trimmed(deckName), opened);
  if (!deck) {
    if (opened.err == 0) notAFile("the deck file " + trimmed(deckName), opened);
    // A file that is there but cannot be opened is no file not found.
    if (opened.err != ENOENT)
      fileLayerStop("cannot open the deck file " + trimmed(deckName) + ": " + opened.why,
                    fileCure(opened.err, trimmed(deckName), false));
    fileErrorStop(opened.err, deckName);
  }
  inputs.push_back({opened.id, "the deck file " + trimmed(deckName)});
  std::string first;
  int st = readLine(deck, first, 80);
  note.name = trimmed(deckName);
  note.unendedLine = unendedLastLine(deck);
  std::fclose(deck);
  std::int32_t key = 0;
  if (st == 0 && first.compare(0, 2, "$ ") == 0 &&
      !parseInt(std::string_view(first).substr(2, 6), key))
    fileLayerStop("the key number in columns 3-8 of the first line of " + trimmed(deckName) +
                  " is not an integer");

  deckText = deckTextName(deckName);

  st = readLine(run, buf, kMaxFileName, &length);
  if (st > 0) fileErrorStop(st, buf);
  if (st < 0) fileLayerStop("run.dat has no second line (the masked deck file)");
  nameFits(2, "the masked deck file", length);
  std::string maskedName = trimmed(buf);
  std::FILE *masked = openRunInput(maskedName, opened);
  if (!masked) {
    if (opened.err == 0) notAFile("the masked deck file " + maskedName, opened);
    fileLayerStop("cannot open the masked deck file " + maskedName + ": " + opened.why,
                  fileCure(opened.err, maskedName, false));
  }
  inputs.push_back({opened.id, "the masked deck file " + maskedName});
  struct stat sb {};
  if (fstat(fileno(masked), &sb) != 0 || sb.st_size % kMaskedRecordBytes != 0) {
    std::fclose(masked);
    fileLayerStop("the masked deck file " + maskedName + " is not made of whole 160-byte records");
  }

  if (readLine(run, buf, kMaxFileName, &length) != 0) {
    std::fclose(masked);
    fileLayerStop("run.dat has no third line (the listing file)");
  }
  nameFits(3, "the listing file", length);
  listName = buf;
  // A fourth line, which earlier editions neither write nor read, says that tamos-mask wrote the
  // masked deck with its digest record.
  const bool digestNamed = readLine(run, buf, kMaxFileName) == 0 && trimmed(buf) == kDigestLine;
  std::fclose(run);

  // The files the deck restarts from are inputs too, which no output may be.
  const std::uint32_t mask = deckMask(key);
  const std::vector<RestartName> restarts = restartNamesOf(masked, sb.st_size, mask);
  for (const RestartName &r : restarts)
    if (struct stat rs{}; ::stat(r.name.c_str(), &rs) == 0 && S_ISREG(rs.st_mode))
      inputs.push_back(
          {{static_cast<std::uint64_t>(rs.st_dev), static_cast<std::uint64_t>(rs.st_ino)},
           "the restart file " + restartNamed(r)});

  // Nothing has been written yet. The files the run writes must be its own, and the directories
  // it writes them in (the listing's, through its links) are its own from here on, or the run
  // stops.
  const std::string textName = trimmed(deckText);
  chkfiles(textName, trimmed(listName), inputs, restarts);
  if (locks != nullptr) locks->take({"run.dat", textName, writtenPath(trimmed(listName))});

  // The last record of a masked deck written by tamos-mask holds the digest of the deck file it
  // masked: a deck file edited since would run as it was before the edit.
  std::int64_t cards = sb.st_size / kMaskedRecordBytes;
  note.masked = maskedName;
  bool digested = false;
  unsigned char last[kMaskedRecordBytes], raw[kMaskedRecordBytes];
  if (cards > 0 &&
      std::fseek(masked, static_cast<long>((cards - 1) * kMaskedRecordBytes), SEEK_SET) == 0 &&
      std::fread(last, 1, kMaskedRecordBytes, masked) == kMaskedRecordBytes) {
    std::memcpy(raw, last, sizeof raw);
    maskRecord(last, mask);
    std::uint64_t recorded = 0, now = 0;
    if (readDigestRecord(last, recorded)) {
      digested = true;
      --cards;
      if (!fileDigest(note.name, now)) {
        std::fclose(masked);
        fileLayerStop("cannot read the deck file " + note.name);
      }
      if (now != recorded) {
        const std::vector<std::string> why = mskdiff(note.name, maskedName, masked, cards, mask);
        std::fclose(masked);
        stopRun(StopTo::screen, std::vector<std::string_view>(why.begin(), why.end()));
      }
    }
  }
  // Without its digest record, a masked deck that run.dat gives as written with one was cut short
  // (its cards whole up to a point) or replaced: its cards cannot be taken for the deck's. One
  // whose last record is a digest record under another key was masked from a deck of that key.
  if (!digested && digestNamed) {
    std::fclose(masked);
    if (std::int32_t other = 0; cards > 0 && digestKey(raw, other))
      stopRun(StopTo::screen,
              {" ** file error: the masked deck file " + maskedName +
                   " was masked from a deck file whose key number (columns 3-8 of its first"
                   " line) is " +
                   std::to_string(other) + ", " + note.name + "'s is " + std::to_string(key) +
                   ": it was masked from another deck file, or the key of " + note.name +
                   " has changed since",
               "    Run tamos-mask " + note.name +
                   " again (the run would read the cards unmasked with the wrong key)."});
    stopRun(StopTo::screen,
            {" ** file error: the masked deck file " + maskedName + " ends without the digest" +
                 " record that run.dat says it was written with: it was cut short or replaced;" +
                 " run tamos-mask " + note.name + " again",
             "    (the run would read the deck without the cards after the cut)"});
  }
  note.undigested = !digested;
  if (std::fseek(masked, 0, SEEK_SET) != 0) {
    std::fclose(masked);
    fileLayerStop("cannot read the masked deck file " + maskedName);
  }

  // The run starts to write. The listing first, opened once and written through that descriptor:
  // emptied, it no longer tells of an earlier run's results, which go next (the status file
  // first), so that no file of an earlier run beside the deck text file stays to be taken for this
  // run's, and none that vouches for others stays without them.
  const OpenedFile lst = openListing(trimmed(listName), inputs, textName, locks);
  if (!listing().openWrite(lst, trimmed(listName))) {
    std::fclose(masked);
    fileLayerStop("cannot write the listing file " + trimmed(listName) + ": " + listing().whyNot());
  }
  note.listingOpen = true;
  rmfiles(textName);
  inputs.push_back(writeDeckText(masked, maskedName, cards, mask, textName, inputs));
  note.own = inputs;
}

void askfil(const std::string &prompt, std::string &name, int maxLength, int &failure) {
  screen().putLine(prompt + fstr("('(less than ',i3,' characters)')", maxLength));
  failure = 0;
  for (int attempt = 1; attempt <= 4; ++attempt) {
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    name = padded(line, maxLength);
    std::string trimmedName = name.substr(0, static_cast<size_t>(lentrim(name, maxLength)));
    struct stat sb {};
    if (!trimmedName.empty() && stat(trimmedName.c_str(), &sb) == 0) return;
    if (attempt < 4) screen().putLine(" file " + trimmedName + " not found re_enter ");
  }
  failure = 1;
}

} // namespace tamos
