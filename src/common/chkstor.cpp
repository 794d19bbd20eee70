#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"

namespace tamos {

namespace {
void report(std::int64_t req, std::int64_t avail, const char *area, std::int32_t &ierr) {
  if (req <= 0) return;
  static const Format ok("(/5x,'** sufficient storage in ',a4/11x,'required = ',i10,"
                         "'  available = ',i10/)");
  static const Format bad("(/5x,'** error 01 ** insufficient storage in ',a4/11x,"
                          "'required = ',i10,'  available = ',i10/)");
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
