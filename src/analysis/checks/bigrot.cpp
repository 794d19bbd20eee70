// Enforced rotations above 1 radian, named once a case has warned or failed: most likely a
// translation written on the direction of a rotation.
#include <cmath>
#include <cstdint>

#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

// Walks the case's enforced items in order, naming each rotation above 1 radian until
// kBigRotationsNamed are named, then reports how many more were found.
void bigRotations(const Model &m, std::int32_t icase) {
  const LoadSlot enforced = loadSlot(m, icase, kSlotEnforced);
  std::int64_t seen = 0;
  for (std::int64_t k = 1; k <= enforced.count; ++k) {
    const auto it = enforced.item<NodeLoadItem>(k);
    // Dofs 4 to 6 are the rotations. The negated test also skips a value that is not a number.
    if (it.dof() < 4 || !(std::abs(it.value()) > 1.0)) continue;
    // seen counts every large rotation, named or not. With a limit of 3 and 5 found, three are
    // named and the last line says 2 more.
    if (++seen > kBigRotationsNamed) continue;
    // The item's record locates its /endi card line for the message.
    const std::int64_t line =
        cardLine(m.lines, CardLines::items, itemRecord(m, kSlotEnforced, &it.node()));
    fput(screenAndListing(),
         "(' ** warning ** load case',i5,': /endi card on line',i8,' enforces at node id',i10,"
         "' a rotation of',1p,e12.4,' about ',a,' (direction',i2,', columns 41-50): above 1',"
         "' radian (57 degrees), most likely a translation written on the direction of a',"
         "' rotation (rotations are in radians)')",
         icase, line, m.idnp(it.node()), it.value(),
         it.dof() == 4   ? "x"
         : it.dof() == 5 ? "y"
                         : "z",
         it.dof());
  }
  if (seen > kBigRotationsNamed)
    fput(screenAndListing(),
         "(' ** warning ** ... and',i8,' more enforced rotations above 1 radian')",
         seen - kBigRotationsNamed);
}

} // namespace tamos
