#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"

namespace tamos {

namespace {
void report(std::int64_t req, std::int64_t avail, const char *area, std::int32_t &ierr) {
  if (req <= 0) return;
  // A need beyond ten digits (a node id near 2^31 sizes a table by it) is written in full.
  static const Format ok("(/5x,'** sufficient storage in ',a4/11x,'required = ',i10,"
                         "'  available = ',i10/)",
                         IntOverflow::widen);
  static const Format bad("(/5x,'** error 01 ** insufficient storage in ',a4/11x,"
                          "'required = ',i10,'  available = ',i10/)",
                          IntOverflow::widen);
  if (req <= avail) {
    fput(listing(), ok, area, req, avail);
    return;
  }
  fput(screenAndListing(), bad, area, req, avail);
  ierr = code(TermCode::storage);
}
} // namespace

void chkstor(std::int64_t reqReal, std::int64_t reqInt, std::int64_t availReal,
             std::int64_t availInt, std::int32_t &ierr) {
  ierr = 0;
  report(reqReal, availReal, " a()", ierr);
  report(reqInt, availInt, "ia()", ierr);
}

} // namespace tamos
