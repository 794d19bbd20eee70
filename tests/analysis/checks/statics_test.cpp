// The verdict on a part's statics: what nothing explains, and any force, is a miss beyond a
// millionth of the part's scales; the couples that springs, links, trusses and ties leave by their
// formulation are a modelling approximation, a miss beyond a thousandth of its moments.
#include <gtest/gtest.h>

#include "analysis/checks/checks.hpp"

namespace tamos {
namespace {

struct Part {
  const char *name;
  double force, moment; // the resultant's force along x and moment about y
  double couples;       // the springs' couples about y, all of them
  double couple;        // the largest one's magnitude
  bool ties;            // node equalities or constraints between nodes apart
  double forceScale, momentScale;
  bool miss;
};

TEST(StaticsVerdict, ModellingCouplesAgainstAThousandthTheRestAgainstAMillionth) {
  // The moment scale of a cantilever 4000 long on its spring: 8.1e7.
  const Part parts[] = {
      {"a spring 1 long leaves P x 1", 0, 1e4, 1e4, 1e4, false, 2e4, 8.1e7, false},
      {"a spring 100 long leaves P x 100", 0, 1e6, 1e6, 1e6, false, 2e4, 8.1e7, true},
      {"two springs each below the bound, above it together", 0, 1.2e5, 1.2e5, 6e4, false, 2e4,
       8.1e7, true},
      {"a spring above the bound whose couple another one's cancels", 0, 0, 0, 1e6, false, 2e4,
       8.1e7, true},
      {"a moment that nothing explains", 0, 1e3, 0, 0, false, 2e4, 8.1e7, true},
      {"the same moment where ties between nodes apart leave it", 0, 1e3, 0, 0, true, 2e4, 8.1e7,
       false},
      {"ties that leave P x 1000", 0, 1e7, 0, 0, true, 2e4, 9.0e7, true},
      {"the couples explained, the rest rounding", 0, 1e4 + 1e-3, 1e4, 1e4, false, 2e4, 8.1e7,
       false},
      {"a force that nothing explains", 1e-1, 0, 0, 0, true, 2e4, 8.1e7, true},
      {"a part that carries nothing", 0, 0, 0, 0, false, 0, 0, false},
      {"a moment where the part carries nothing", 0, 1e-20, 0, 0, false, 0, 0, true},
  };
  for (const Part &p : parts) {
    SCOPED_TRACE(p.name);
    Statics s;
    s.force[0] = p.force;
    s.moment[1] = p.moment;
    s.couples[1] = p.couples;
    s.couple = p.couple;
    s.tiesApart = p.ties;
    s.forceScale = p.forceScale;
    s.momentScale = p.momentScale;
    EXPECT_EQ(staticsVerdict(s).miss, p.miss);
  }
}

} // namespace
} // namespace tamos
