#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "control/control.hpp"

namespace tamos {

namespace {
void line(LineSink &u, std::int32_t ierr) {
  if (ierr != 0)
    fput(u, "(//20('*')//' Error termination ** error code=',i6//20('*'))", ierr);
  else
    fput(u, "(//20('*')//' Normal termination '//20('*'))");
}
} // namespace

void termin(std::int32_t ierr) {
  line(screen(), ierr);
  line(listing(), ierr);
}

} // namespace tamos
