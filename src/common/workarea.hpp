// The two work areas that hold every model and analysis array.
#pragma once

#include <cstdint>

#include "common/span.hpp"

namespace tamos {

inline constexpr std::int64_t kRealCapacity = 180'000'000;
inline constexpr std::int64_t kIntCapacity = 45'000'000;

// The real area `a` and the integer area `ia`: fixed capacity, zero at start. Pages are mapped
// on first touch, so a small model touches only the words it uses.
Span<double> realArea();
Span<std::int32_t> intArea();

} // namespace tamos
