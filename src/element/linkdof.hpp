// The one-dof form shared by the springs, gaps and links: they act on one local degree of
// freedom d (1..6) of both ends of the element.
#pragma once

#include <cstdint>

#include "common/records.hpp"
#include "common/span.hpp"

namespace tamos {

// The element's local dof: the property's direction word, or 0 when it lies outside 1..6 (the
// property readers refuse such a word; an element routine given one forms nothing).
inline std::int32_t linkDof(Span<const std::int32_t> ip) {
  const std::int32_t d = ip(PropInt::Direction);
  return d >= 1 && d <= 6 ? d : 0;
}

// Relative deformation increment along dof d: second end minus first end.
inline double linkDelta(Span<const double> ul, std::int32_t d) {
  return ul(d + 6) - ul(d);
}

// k at (d, d) and (d + 6, d + 6), -k at (d, d + 6) and (d + 6, d).
inline void placeOneDof(Mat<12, 12> &k, std::int32_t d, double kv) {
  k(d, d) = kv;
  k(d + 6, d + 6) = kv;
  k(d, d + 6) = -kv;
  k(d + 6, d) = -kv;
}

// 12 end forces: -f at d, +f at d + 6, 0 elsewhere.
inline void oneDofForces(Span<double> fl, std::int32_t d, double f) {
  for (std::int64_t i = 1; i <= 12; ++i) fl(i) = 0.0;
  fl(d) = -f;
  fl(d + 6) = f;
}

} // namespace tamos
