// The warning of a range card that makes nothing.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "deck/reader.hpp"

namespace tamos {

void noItems(const Card &c, std::string_view kw, const Range &r) {
  // The count is 0 or less only where `to` lies beyond `from` against the step's direction.
  const char *why = r.step > 0 ? "to lies below from, and a step above 0 counts up"
                               : "to lies above from, and a step below 0 counts down";
  fput(screenAndListing(),
       "(' ** warning ** /',a4,' card on line',i8,' generates nothing: from',i10,' to',i10,"
       "' step',i10,' (',a,')')",
       kw, c.line, r.from, r.to, r.step, why);
}

} // namespace tamos
