// Run control: the run set-up and the main driver.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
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
};

struct RunContext {
  DeckFileNote deckFile;
  ControlParameters cp;
  RunBlocks rb;
  CardCounter ncard;
  TakeHistory take;
  AnalysisTables tables;
  Workers workers;
};

// Holds an advisory lock on the working directory while it lives, so that two runs do not write
// their files into one directory at once: when another process holds it, the run stops at once
// (status 2) with a message on the screen, before it has written anything. The lock goes with
// the process, however it ends.
class RunDirectoryLock {
public:
  RunDirectoryLock();
  ~RunDirectoryLock();
  RunDirectoryLock(const RunDirectoryLock &) = delete;
  RunDirectoryLock &operator=(const RunDirectoryLock &) = delete;

private:
  int fd_ = -1;
};

// A write beyond the process's file-size limit fails as on a full device (the writer names the
// file and stops the run with status 2) instead of ending the process by the limit's signal.
void reportFileSizeLimit();

// Writes the start-up box on the screen and keeps the edition name for the model-file header.
void scrbox(RunBlocks &rb, const char *edition);
// Writes the start-up box to the listing.
void lstbox();

// Reads run.dat, turns the masked deck into the deck text file and returns the deck text file
// name and the listing file name (128 characters each, blank-padded), and what it noted of the
// deck file. Stops the process on a file error.
void runset(std::string &deckText, std::string &listName, DeckFileNote &note);
// The deck text file name: the deck file name up to its first ".dat", then ".ind" (".ind" alone
// when ".dat" does not occur), blank-padded to 128 characters.
std::string deckTextName(const std::string &deckName);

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
