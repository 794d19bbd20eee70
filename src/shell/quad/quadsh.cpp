// The four-node shell's block driver.
#include "element/element.hpp"
#include "shell/quad/quad.hpp"

namespace tamos {

// Not built yet: the run is reported once per pass (first fault kept) and left out, so that the
// analysis ends with -99 naming this driver and the run's first shell.
void quadsh(const ShellRun &run, const ShellPass &, const ShellState &st, const IntegrationTables &,
            ShellBlock &) {
  if (pendingElementFault() == 0)
    noteElementFault(notyet("four-node shell: block driver quadsh", 20,
                            st.idsh(std::int64_t{run.base} + run.lo)));
}

} // namespace tamos
