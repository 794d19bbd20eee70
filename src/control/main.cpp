// The main program: no arguments; reads run.dat in the working directory.
#include <cstdio>
#include <memory>
#include <string>

#include "common/fpmode.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"
#include "control/control.hpp"

namespace {

// The deck is named by run.dat, not on the command line: a deck file given as an argument would
// otherwise be ignored while the deck of an earlier tamos-mask runs in its place.
[[noreturn]] void refuseArguments(const char *first) {
  std::fprintf(stderr,
               "tamos: takes no arguments (got \"%s\"): it runs the deck that run.dat in the "
               "working directory names.\n"
               "To run the deck NAME.dat, in its directory:\n"
               "    tamos-mask NAME.dat      (writes NAME.msk and run.dat)\n"
               "    tamos\n",
               first);
  std::exit(tamos::kExitStop);
}

// The run, from the start-up box to the termination line; the exit status.
int runDeck() {
  using namespace tamos;
  const auto run = std::make_unique<RunContext>();
  scrbox(run->rb, "tamos");
  // Reserved before anything is written: a process that may not have them stops here.
  const Span<double> a = realArea();
  const Span<std::int32_t> ia = intArea();
  std::string deckText, listName;
  runset(deckText, listName, run->deckFile, &run->locks);
  std::int32_t ierr = maindrv(*run, kRealCapacity, kIntCapacity, a, ia, deckText, listName);
  flushAllUnits();
  return ierr == 0 ? kExitNormal : kExitError;
}

} // namespace

int main(int argc, char **argv) {
  using namespace tamos;
  if (argc > 1) refuseArguments(argv[1]);
  setFlushToZero(); // the threads started from here on inherit it
  reportFileSizeLimit();
  reportMemoryShortage();
  return runOnOwnStack(runDeck);
}
