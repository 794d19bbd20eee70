#include "common/fortfmt.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {
// A keyword whose reader is not built yet is refused, never misread.
void notYet(DeckState &s, const char *kw) {
  fput(listing(), "(' ** error ** cards of /',a4,' cannot be read yet')", kw);
  ++s.ierr;
}
} // namespace

void rdmate(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "mate");
}

} // namespace tamos
