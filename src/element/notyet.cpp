// Element faults of the loops and the one place that element kinds without a formulation reach.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

// Returns the status it was given in every case; status 1 and 2 pick their own cause text, and any
// other value reads as an orientation vector along the element.
std::int32_t degenerateElement(ElementFault &fault, std::int32_t id, std::int32_t status) {
  // Only the first fault of a pass is reported: the analysis ends with it.
  if (fault.any()) return status;
  static const Format fmt("(' ** error ** element id=',i8,': ',a,'; error code=',i4)");
  const char *cause = status == 1   ? "zero length"
                      : status == 2 ? "zero orientation vector"
                                    : "orientation vector along the element";
  // The same line goes to the listing and the screen; the fault then holds kDegenerateElement
  // rather than the status, so later calls in the pass return without printing.
  fput(listing(), fmt, id, cause, kDegenerateElement);
  fput(screen(), fmt, id, cause, kDegenerateElement);
  fault.note(kDegenerateElement);
  return status;
}

// Writes the message and returns kNonFinite but, unlike degenerateElement, records nothing in an
// ElementFault.
std::int32_t nonFiniteElement(std::int32_t id, std::string_view what) {
  static const Format fmt("(' ** error ** element id=',i8,': non-finite ',a,'; error code=',i4)");
  fput(listing(), fmt, id, what, kNonFinite);
  fput(screen(), fmt, id, what, kNonFinite);
  return kNonFinite;
}

// Stops at the first NaN or infinity; an empty span gives true.
bool allFinite(Span<const double> v) {
  for (const double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Names the kind and its type code in one line on each output and returns kNoFormulation.
std::int32_t notyet(std::string_view kind, std::int32_t type, std::int32_t id) {
  static const Format fmt("(' ** error ** element id=',i8,': ',a,' (type code',i4,"
                          "') is not available yet; error code=',i4)");
  fput(listing(), fmt, id, kind, type, kNoFormulation);
  fput(screen(), fmt, id, kind, type, kNoFormulation);
  return kNoFormulation;
}

// Codes 30 to 32 share one name, and any code not listed falls back to the plain word element, so
// the text is never empty.
std::string_view elementKind(std::int32_t type) {
  switch (type) {
  case 0:
    return "two-node fibre beam (sect)";
  case 1:
    return "linear spring (scal)";
  case 3:
    return "nodal spring (nspr)";
  case 4:
    return "rubber bearing (nsp2)";
  case 5:
    return "pcca link";
  case 6:
    return "gap element";
  case 7:
    return "pivo link";
  case 8:
    return "dans link";
  case 9:
    return "oons link";
  case 10:
    return "elastic beam (prop, gpro)";
  case 11:
    return "general truss (gtru)";
  case 111:
    return "general truss (gtru, link frame)";
  case 30:
  case 31:
  case 32:
    return "sliding support (hsup)";
  case 33:
    return "take link";
  case 50:
    return "axial member (extr)";
  case 99:
    return "rigid link (rigi)";
  default:
    return "element";
  }
}

} // namespace tamos
