#include "common/stop.hpp"

#include <cstdio>
#include <cstdlib>

#include "common/span.hpp"
#include "common/units.hpp"

namespace tamos {

void stopRun(StopTo where, std::initializer_list<std::string_view> lines) {
  stopRun(where, std::span<const std::string_view>(lines.begin(), lines.size()));
}

void stopRun(StopTo where, std::span<const std::string_view> lines) {
  if (LineCapture *c = LineCapture::active()) {
    c->stopHere(static_cast<int>(where));
    for (std::string_view line : lines) c->keepStop(static_cast<int>(where), line);
    throw CapturedStop{};
  }
  for (std::string_view line : lines) {
    if (where != StopTo::listing) screen().putLine(line);
    if (where != StopTo::screen) listing().putLine(line);
  }
  flushAllUnits();
#ifdef TAMOS_STOP_THROWS
  throw RunStopped{};
#else
  std::_Exit(kExitStop);
#endif
}

void sliceOutOfBounds(std::int64_t index, std::int64_t size) {
  std::fprintf(stderr, "slice index %lld outside its length %lld\n", static_cast<long long>(index),
               static_cast<long long>(size));
  std::abort();
}

} // namespace tamos
