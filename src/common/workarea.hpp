// The two work areas that hold every model and analysis array.
#pragma once

#include <cstdint>

#include "common/span.hpp"

namespace tamos {

inline constexpr std::int64_t kRealCapacity = 180'000'000;
inline constexpr std::int64_t kIntCapacity = 45'000'000;

// The real area `a` and the integer area `ia`: fixed capacity, zero at start. Pages are mapped
// on first touch, so a small model touches only the words it uses; they are 2 MB pages where the
// system grants them.
Span<double> realArea();
Span<std::int32_t> intArea();

// A zeroed anonymous mapping of `bytes` bytes, as the work areas are made, with 2 MB pages
// requested when hugePages is set. Stops the run (memoryStop) when it cannot be reserved.
void *mapArea(std::int64_t bytes, bool hugePages);

// Compares the required lengths of both work areas with what is available and reports both on
// the listing; ierr is -1 when either does not fit. Lengths of 0 or less are not checked.
void chkstor(std::int64_t reqReal, std::int64_t reqInt, std::int64_t availReal,
             std::int64_t availInt, std::int32_t &ierr);

} // namespace tamos
