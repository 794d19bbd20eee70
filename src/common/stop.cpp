/*
 * Ends a run at once with its last lines. stopRun writes the lines to the screen, the listing or
 * both, flushes every unit, and then exits with kExitStop or, in a TAMOS_STOP_THROWS build, throws
 * RunStopped. On a thread whose lines are captured, it hands the lines to the capture and throws
 * CapturedStop instead. memoryStop builds its message in fixed buffers, and sliceOutOfBounds
 * aborts without going through the units.
 */
#include "common/stop.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "common/span.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"

namespace tamos {

void stopRun(StopTo where, std::initializer_list<std::string_view> lines) {
  // The list form is wrapped as a span, so both forms share one body.
  stopRun(where, std::span<const std::string_view>(lines.begin(), lines.size()));
}

void stopRun(StopTo where, std::span<const std::string_view> lines) {
  if (LineCapture *c = LineCapture::active()) {
    // The capture keeps the stop and its lines with the item that stopped; the caller that shares
    // out the items stops the run later.
    c->stopHere(static_cast<int>(where));
    for (std::string_view line : lines) c->keepStop(static_cast<int>(where), line);
    throw CapturedStop{};
  }
  for (std::string_view line : lines) {
    if (where != StopTo::listing) screen().putLine(line);
    // With StopTo::both, each line goes to the screen and to the listing, in order.
    if (where != StopTo::screen) listing().putLine(line);
  }
  // std::_Exit runs no exit handlers and flushes no streams, so the units must be flushed first.
  flushAllUnits();
#ifdef TAMOS_STOP_THROWS
  throw RunStopped{};
#else
  std::_Exit(kExitStop);
#endif
}

void stopRunWithCure(StopTo where, std::string_view line, std::string_view cure) {
  // stopRun never returns, so a non-empty cure alone reaches the two-line call.
  if (cure.empty()) stopRun(where, {line});
  stopRun(where, {line, cure});
}

namespace {
// The address space, in GB, below which no run goes through: the work areas, the stacks of the
// threads, the program and its buffers.
constexpr double kRunAddressSpace = 1.6;
} // namespace

void memoryStop(const char *what) {
  // Releasing the capture first makes stopRun write the lines itself instead of throwing
  // CapturedStop.
  LineCapture::release();
  char first[256], second[400];
  // With an empty `what`, both %s give nothing and the line ends at "memory".
  std::snprintf(first, sizeof first,
                " ** memory error: the system gives this run no more memory%s%s",
                *what ? " for " : "", what);
  // The work areas are reserved whole (their pages cost memory only once a model uses them).
  const double areas =
      static_cast<double>(kRealCapacity * sizeof(double) + kIntCapacity * sizeof(std::int32_t)) /
      (1 << 30);
  // The limit is in bytes: divided by 2^20 it gives MB, and divided by 1024 it gives the KB that
  // ulimit -v takes.
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    std::snprintf(second, sizeof second,
                  "    The process may use %.0f MB of address space (ulimit -v %llu); a run needs"
                  " about %.1f GB of it (%.2f GB for its work areas, whose pages take memory"
                  " only as a model uses them): raise the limit (ulimit -v unlimited).",
                  static_cast<double>(limit.rlim_cur) / (1 << 20),
                  static_cast<unsigned long long>(limit.rlim_cur / 1024), kRunAddressSpace, areas);
  else
    std::snprintf(second, sizeof second,
                  "    The machine has no more memory to give (the process has no limit of its"
                  " own, ulimit -v): free some, or run a smaller model.");
  stopRun(StopTo::both, {first, second});
}

// Writes to stderr and aborts, so a bad index stops at once wherever it is met.
void sliceOutOfBounds(std::int64_t index, std::int64_t size) {
  std::fprintf(stderr, "slice index %lld outside its length %lld\n", static_cast<long long>(index),
               static_cast<long long>(size));
  std::abort();
}

} // namespace tamos
