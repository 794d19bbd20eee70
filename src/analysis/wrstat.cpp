// The status file of the incremental analysis: how it ended, and where.
#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/runfiles.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "common/units.hpp"

namespace tamos {

std::string statusFileName(std::string_view deckText) {
  // lentrim drops the trailing blanks of the deck name, so the suffix follows its last character
  // and not the padding of its field.
  const int n = lentrim(deckText, static_cast<int>(deckText.size()));
  return std::string(deckText.substr(0, static_cast<std::size_t>(n))) +
         std::string(kStatusFileSuffix);
}

void wrstat(std::string_view deckText, std::int32_t ierr, std::int32_t icase, std::int32_t istep) {
  const std::string name = statusFileName(deckText);
  TextUnit f;
  // A status file that cannot be opened for writing stops the run, giving the reason from the unit
  // and a cure from fileCure.
  if (!f.openWrite(name))
    stopRunWithCure(StopTo::both,
                    " ** file error: cannot write the status file " + name + ": " + f.whyNot(),
                    fileCure(f.errNot(), name, true));
  // Three labelled lines are written, each value right-aligned in eight columns.
  fput(f, "(' ierr=',i8,/,' icase=',i8,/,' istep=',i8)", ierr, icase, istep);
  f.close();
}

} // namespace tamos
