// Run control: the run set-up and the main driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/runfiles.hpp"
#include "common/span.hpp"
#include "common/workers.hpp"
#include "deck/deck.hpp"
#include "material/material.hpp"

namespace tamos {

// Everything a run keeps besides the work areas, owned by the main program and handed by the
// main driver to each stage as the parts it reads or writes: the control parameters, the run
// blocks, the card counts of the pre-scan, the take-law history (model state that the check
// point saves), the tables and result files of the analysis, and the helper threads of the skyline
// solver (joined when the context goes). Large (the result set and the
// history table): it lives on the heap, made once before the run starts.
// What the run set-up found in the deck file and the masked deck file besides the key.
struct DeckFileNote {
  std::string name;             // the deck file, as run.dat names it (trimmed)
  std::int64_t unendedLine = 0; // the number of its last line when that has no line end, else 0
  std::string masked;           // the masked deck file, as run.dat names it
  bool undigested = false;      // the masked deck holds no digest of the deck file
  bool listingOpen = false;     // the run set-up opened the listing (the listing unit holds it)
  // The run's files that none of its outputs may be: run.dat, the deck file, the masked deck file
  // and the deck text file, each once it is open.
  std::vector<RunFile> own;
};

// Advisory locks on the directories a run writes in, held while the object lives (the system
// drops them with the process, however it ends, and they leave no file behind): two runs whose
// files share a directory would write over each other's, and tamos-mask would rewrite the masked
// deck or run.dat of a run that is going.
class RunLocks {
public:
  RunLocks() = default;
  ~RunLocks();
  RunLocks(const RunLocks &) = delete;
  RunLocks &operator=(const RunLocks &) = delete;
  // Takes the lock of the directory of every file named (relative to the working directory; the
  // working directory itself for a name without one) that it does not hold yet, each directory
  // once, in the order of their identities on the file system, so that runs that share several
  // directories never each hold one that the other wants. A name that stands for something other
  // than a regular file (a device such as /dev/null) names no directory of the run's, and a
  // directory that does not exist is left to the file's own open. When another process holds
  // one of the locks, or a lock cannot be taken (a directory the run may not read), the run stops
  // at once (status 2) with a message on the screen and, when `listingOpen`, on the listing. A
  // directory whose file system takes no such locks is named in a warning on the screen (and on
  // the listing when it is open; otherwise the listing's copy waits in listingNotes) and left
  // unguarded.
  void take(const std::vector<std::string> &files, bool listingOpen = false);
  // The warnings given before the listing was open, for the listing.
  const std::vector<std::string> &listingNotes() const { return notes_; }

private:
  // A directory taken: its lock, or none (fd -1) where the file system takes no locks.
  struct Held {
    std::uint64_t dev = 0, ino = 0;
    int fd = -1;
  };
  std::vector<Held> held_;
  std::vector<std::string> notes_;
};

// The lock of a directory, taken without waiting.
struct DirectoryLock {
  enum Outcome {
    held,    // fd holds the lock until it is closed
    busy,    // another process holds it
    masking, // tamos-mask holds it, while it writes a masked deck and run.dat
    noLocks, // the directory's file system takes no such locks (err says how it refused)
    failed   // the directory could not be opened or locked (err)
  };
  Outcome outcome = failed;
  int fd = -1;
  int err = 0;
};
// Takes the advisory lock of a directory. With `mask`, the lock also carries the mark of
// tamos-mask, which lets a run that finds the directory locked say who holds it.
DirectoryLock lockDirectory(const std::string &dir, bool mask = false);

struct RunContext {
  DeckFileNote deckFile;
  RunLocks locks;
  ControlParameters cp;
  RunBlocks rb;
  CardCounter ncard;
  TakeHistory take;
  AnalysisTables tables;
  Workers workers;
};

// A write beyond the process's file-size limit fails as on a full device (the writer names the
// file and stops the run with status 2) instead of ending the process by the limit's signal.
void reportFileSizeLimit();

// A memory request that the system refuses (an allocation, a thread's stack) stops the run with a
// message (memoryStop, status 2) instead of ending the process by a signal.
void reportMemoryShortage();

// The stack of every thread of the run, reserved by the program: the deepest chain of calls (a pass
// over the shells, whose kernels keep a block of elements in their frames) takes about 200 KB, and
// the system's limit of the main thread's stack (ulimit -s) may be smaller.
inline constexpr std::size_t kRunStackBytes = std::size_t{8} << 20;
// Runs body() on a thread whose stack of kRunStackBytes the program reserves, makes that the stack
// of every thread that the run starts, and gives body's value. A stack that cannot be reserved
// stops the run (memoryStop).
int runOnOwnStack(int (*body)());

// Writes the start-up box on the screen and keeps the edition name for the model-file header.
void scrbox(RunBlocks &rb, const char *edition);
// Writes the start-up box to the listing.
void lstbox();

// Reads run.dat, turns the masked deck into the deck text file and returns the deck text file
// name and the listing file name (128 characters each, blank-padded), and what it noted of the
// deck file. Stops the process on a file error. With `locks`, it takes the locks of the
// directories the run writes in (the working directory, and those of the deck text file and the
// listing) before it writes anything.
void runset(std::string &deckText, std::string &listName, DeckFileNote &note,
            RunLocks *locks = nullptr);
// The deck text file name: the deck file name up to its first ".dat", then ".ind" (".ind" alone
// when ".dat" does not occur), blank-padded to 128 characters.
std::string deckTextName(const std::string &deckName);

// Checks the files that a run writes before it writes any, and stops the run (status 2, on the
// screen) naming the file and what to do, when one of them cannot be the run's own: the deck text
// file `textName` and the files written beside it must each be missing or a regular file (of any
// number of names), and none of `inputs`; the listing (followed through its links) must be
// missing, a regular file of one name that is none of `inputs` nor of the files beside the deck
// text file, or the null or the full device. A file that the deck restarts from (`restarts`) is
// neither the listing nor a file beside the deck text file, by its name or as a file.
void chkfiles(const std::string &textName, const std::string &listing,
              std::span<const RunFile> inputs, std::span<const RestartName> restarts = {});
// Opens the listing `listing` once, for the run to write it through the descriptor it gives: the
// file opened is checked as chkfiles checks the name (a regular file of one name, or the null or
// the full device; none of `inputs` nor of the files beside the deck text file `textName`), the
// lock of the directory where it is is taken (`locks`), and the name must still lead to that file
// then; only then is it emptied. A name that led elsewhere at the open than at the check (a link
// swapped in meanwhile) stops the run, as does a file that is not the run's own (status 2).
OpenedFile openListing(const std::string &listing, std::span<const RunFile> inputs,
                       const std::string &textName, RunLocks *locks);
// Removes the deck text file `textName` and the files written beside it that an earlier run left,
// so that none stands beside this run's listing as if it were this run's: only the names go (a
// file of other names stays under them). The status file goes first, then the step list, the
// result files, the model file and the deck text file, so that a run killed among them leaves no
// status file that vouches for results that are gone. A file that its directory does not let the
// run remove is emptied instead; one that can be neither stops the run (status 2).
void rmfiles(const std::string &textName);

// Says, when the masked deck's digest record is not that of the deck file `deckName`, where the
// two part: the first line of the deck file whose card the masked deck (its `cards` records, under
// `mask`, read from `masked`) does not hold and the column where they differ, or that the numbers
// of lines and cards differ, or that the cards are alike but the bytes of the deck file are not
// (its line ends, or blanks at the ends of its lines). The lines of the stop's message.
std::vector<std::string> mskdiff(const std::string &deckName, const std::string &maskedName,
                                 std::FILE *masked, std::int64_t cards, std::uint32_t mask);
// The key number that a digest record was masked with, when the last record `rec` (as read) is a
// digest record under some mask; false when it is none.
bool digestKey(const unsigned char *rec, std::int32_t &key);

// Prompts on the screen for the name of an existing file, at most four tries; failure is 1
// after the fourth miss. No path of the program reaches it.
void askfil(const std::string &prompt, std::string &name, int maxLength, int &failure);

// Writes the termination line for the error word on the screen and on the listing; the screen's
// line carries the time elapsed on the run's clock and, after an error, the code's reason and
// usual cure from the table of termination codes (`analysis`: the run ended in the analysis,
// where a count is not one of input errors).
void termin(std::int32_t ierr, const RunClock &clock, bool analysis);

// Runs one analysis from the deck text file to the termination line; returns the final ierr.
std::int32_t maindrv(RunContext &run, std::int64_t realCap, std::int64_t intCap, Span<double> a,
                     Span<std::int32_t> ia, const std::string &deckText,
                     const std::string &listName);

} // namespace tamos
