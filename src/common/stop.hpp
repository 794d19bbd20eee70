// Immediate stop of the run and the process exit codes.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

namespace tamos {

// Exit status of the process.
inline constexpr int kExitNormal = 0; // after " Normal termination "
inline constexpr int kExitError = 1;  // after " Error termination "
inline constexpr int kExitStop = 2;   // after an immediate stop

enum class StopTo { screen, listing, both };

// Writes the lines where the caller says, flushes the listing and every open file, and ends the
// process with kExitStop. No termination line is written and no result file is finished.
// A build with TAMOS_STOP_THROWS (the fuzz targets, which run many decks in one process) throws
// RunStopped instead of ending the process, once the lines are written and the files flushed.
[[noreturn]] void stopRun(StopTo where, std::initializer_list<std::string_view> lines);
[[noreturn]] void stopRun(StopTo where, std::span<const std::string_view> lines);
// The same for a message of one line followed, unless it is empty, by the line of its cure.
[[noreturn]] void stopRunWithCure(StopTo where, std::string_view line, std::string_view cure);

// Stops the run (as stopRun, on the screen and the listing) when the system gives it no more
// memory: says so, with what was wanted (`what`, "the work areas", or empty when it is not known)
// and the process's limit of address space (ulimit -v) with what a run reserves, and what to do.
// Allocates nothing, so that it can answer a failed allocation; the lines of a thread whose lines
// are captured go straight to the units.
[[noreturn]] void memoryStop(const char *what);

struct RunStopped {
  int status = kExitStop;
};

// Thrown instead by stopRun on a thread whose lines are captured (LineCapture): the stop's lines
// are kept with the lines of the item that stopped, and the work that shares out the items ends
// the run with them (stopRun again) once the lines of the items before it are written.
struct CapturedStop {};

} // namespace tamos
