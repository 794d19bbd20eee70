#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "control/control.hpp"

namespace tamos {

// The screen's line also tells the time elapsed since the run started, at its end.
void termin(std::int32_t ierr, const RunClock &clock, bool analysis) {
  const double t = clock.elapsed();
  if (ierr != code(TermCode::normal)) {
    fput(screen(),
         "(//20('*')//' Error termination ** error code=',i6,'  elapsed',f10.2,' s'//"
         "20('*'))",
         ierr, t);
    fput(listing(), "(//20('*')//' Error termination ** error code=',i6//20('*'))", ierr);
    // Why the run stopped and what usually cures it, on the screen: the listing has the
    // messages that name where.
    if (const TermRow *r = termRow(ierr, analysis)) {
      fput(screen(), "(' ** error code',i6,': ',a)", ierr, r->reason);
      fput(screen(), "(' ** usual cure: ',a,' (docs/codes.md)')", r->cure);
    }
  } else {
    fput(screen(), "(//20('*')//' Normal termination ','  elapsed',f10.2,' s'//20('*'))", t);
    fput(listing(), "(//20('*')//' Normal termination '//20('*'))");
  }
}

} // namespace tamos
