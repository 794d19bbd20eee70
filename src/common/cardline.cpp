/*
 * Writes the line that names a deck card after a message, to the listing or another sink, either
 * by a deck line or by a record of a CardLines table; a line of 0 or less writes nothing.
 */
#include "common/card.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

void putCardLine(LineSink &out, std::int64_t line) {
  if (line > 0) fput(out, "(' ** card on line',i8,' of the deck text file')", line);
}

void putCardLine(std::int64_t line) {
  putCardLine(listing(), line);
}

void putCardLine(const CardLines *lines, CardLines::Table t, std::int64_t k) {
  if (lines != nullptr) putCardLine(lines->of(t, k));
}

} // namespace tamos
