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

void rdcqua(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "cqua");
}
void rdctri(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "ctri");
}
void rdpshe(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "pshe");
}
void rdptri(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "ptri");
}

} // namespace tamos
