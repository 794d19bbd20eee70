// Whole runs inside one process, for the fuzz targets: before each deck the run's shared blocks
// and work areas are set back to their start state, every file of the run is written in a
// private temporary directory that is emptied first, and an immediate stop comes back to the
// caller (built with TAMOS_STOP_THROWS) instead of ending the process.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamos::fuzz {

// A file the run finds in its working directory, such as a restart file named by the deck.
struct InputFile {
  std::string name;
  std::string_view bytes;
};

struct RunOutcome {
  std::int32_t ierr = 0; // the error word at the termination line
  bool stopped = false;  // the run ended in an immediate stop (no termination line)
};

// Runs the deck text as the main driver does, from the pre-scan to the termination line, with
// `files` beside it in the working directory.
RunOutcome runDeck(std::string_view deckText, std::span<const InputFile> files = {});

// The text of a file, read whole; aborts when it cannot be read (a target's own data).
std::string readWhole(const std::string &path);

} // namespace tamos::fuzz
