// The model counts a test fixture places its work areas from, copied into its control
// parameters (the fields every fixture needs; a fixture sets its own extras after).
#pragma once

#include <cstdint>

#include "common/control.hpp"
#include "common/layout.hpp"

namespace tamos::test {

inline void setCounts(ControlParameters &cp, const LayoutCounts &c) {
  auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
  cp.numnp = i32(c.numnp);
  cp.numel = i32(c.numel);
  cp.numqb = i32(c.numqb);
  cp.numels = i32(c.numels);
  cp.numspc = i32(c.numspc);
  cp.numsec = i32(c.numsec);
  cp.nptab = i32(c.nptab);
  cp.nmtab = i32(c.nmtab);
  cp.numndeq = i32(c.numndeq);
  cp.nummpc = i32(c.nummpc);
  cp.nlcase = i32(c.nlcase);
  cp.mxild = i32(c.mxild);
  cp.mxrld = i32(c.mxrld);
}

} // namespace tamos::test
