// Element faults of the loops: degenerate frames and non-finite values.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

std::int32_t degenerateElement(ElementFault &fault, std::int32_t id, std::int32_t status) {
  // Only the first fault of a pass is reported: the analysis ends with it.
  if (fault.any()) return status;
  static const Format fmt("(' ** error ** element id=',i8,': ',a,'; error code=',i4)");
  const char *cause = status == 1   ? "zero length"
                      : status == 2 ? "zero orientation vector"
                                    : "orientation vector along the element";
  fput(screenAndListing(), fmt, id, cause, code(TermCode::degenerateElement));
  fault.note(code(TermCode::degenerateElement));
  return status;
}

std::int32_t nonFiniteElement(std::int32_t id, std::string_view what) {
  static const Format fmt("(' ** error ** element id=',i8,': non-finite ',a,'; error code=',i4)");
  fput(screenAndListing(), fmt, id, what, code(TermCode::nonFinite));
  return code(TermCode::nonFinite);
}

bool allFinite(Span<const double> v) {
  for (const double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

} // namespace tamos
