#include <string>

#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "control/control.hpp"

namespace tamos {

namespace {

// The code as the termination lines show it: right-justified in 6 characters, and as wide as it
// needs when that is not enough (an error count of a million). `room` keeps one blank before
// it, for a line where the code follows a word.
std::string codeField(std::int32_t ierr, bool room) {
  std::string six = fstr("(i6)", ierr);
  if (six.find('*') == std::string::npos && (!room || six.front() == ' ')) return six;
  return (room ? " " : "") + fstr("(i0)", ierr);
}

} // namespace

// The screen's line also tells the time elapsed since the run started, at its end.
void termin(std::int32_t ierr, const RunClock &clock, bool analysis) {
  const double t = clock.elapsed();
  if (ierr != code(TermCode::normal)) {
    const std::string shown = codeField(ierr, false);
    fput(screen(),
         "(//20('*')//' Error termination ** error code=',a,'  elapsed',f10.2,' s'//"
         "20('*'))",
         shown, t);
    fput(listing(), "(//20('*')//' Error termination ** error code=',a//20('*'))", shown);
    // Why the run stopped and what usually cures it, on the screen: the listing has the
    // messages that name where.
    if (const TermRow *r = termRow(ierr, analysis)) {
      fput(screen(), "(' ** error code',a,': ',a)", codeField(ierr, true), r->reason);
      fput(screen(), "(' ** usual cure: ',a,' (docs/codes.md)')", r->cure);
    }
  } else {
    fput(screen(), "(//20('*')//' Normal termination ','  elapsed',f10.2,' s'//20('*'))", t);
    fput(listing(), "(//20('*')//' Normal termination '//20('*'))");
  }
}

} // namespace tamos
