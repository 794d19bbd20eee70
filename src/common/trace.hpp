// The print level that a stage or a pass traces at, handed down as a value.
#pragma once

#include <cstdint>

namespace tamos {

// Level 1 and above trace routine entries, load vectors and iteration details; 2 and above add
// element geometry and state; 3 and above add matrices. -1 (no /debu card) prints like 0.
struct Trace {
  std::int32_t level = 0;
  // True when the level is n or above.
  constexpr bool at(std::int32_t n) const { return level >= n; }
};

} // namespace tamos
