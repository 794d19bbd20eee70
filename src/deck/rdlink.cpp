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

void rdscal(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "scal");
}
void rdnspr(CardStream &, DeckState &s) {
  notYet(s, "nspr");
}
void rdgap(CardStream &, DeckState &s) {
  notYet(s, "gap ");
}
void rdnsp2(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "nsp2");
}
void rdhsup(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "hsup");
}
void rdpcca(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "pcca");
}
void rdpivo(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "pivo");
}
void rddans(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "dans");
}
void rdoons(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "oons");
}
void rdtake(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "take");
}

} // namespace tamos
