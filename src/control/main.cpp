// The main program: no arguments; reads run.dat in the working directory.
#include <memory>
#include <string>

#include "common/fpmode.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"
#include "control/control.hpp"

int main() {
  using namespace tamos;
  setFlushToZero();
  const auto run = std::make_unique<RunContext>();
  scrbox(run->rb, "tamos");
  std::string deckText, listName;
  runset(deckText, listName);
  std::int32_t ierr =
      maindrv(*run, kRealCapacity, kIntCapacity, realArea(), intArea(), deckText, listName);
  flushAllUnits();
  return ierr == 0 ? kExitNormal : kExitError;
}
