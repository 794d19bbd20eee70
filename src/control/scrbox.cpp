/*
 * Draws a four-line box of asterisks on the screen or in the listing; scrbox first copies the
 * edition text into the run blocks.
 */
#include <cstring>

#include "common/control.hpp"
#include "common/units.hpp"
#include "control/control.hpp"

namespace tamos {

namespace {
void box(LineSink &u) {
  u.putLine("****************************************");
  u.putLine("*");
  u.putLine("*");
  u.putLine("****************************************");
}
} // namespace

void scrbox(RunBlocks &rb, const char *edition) {
  rb.edition.fill(' ');
  std::size_t n = std::strlen(edition);
  // At most 8 characters are copied, so a longer edition is cut to its first 8, and a shorter one
  // keeps the blanks of the fill after it.
  std::memcpy(rb.edition.data(), edition, n < 8 ? n : 8);
  box(screen());
}

void lstbox() {
  box(listing());
}

} // namespace tamos
