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

std::int32_t rdforc(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "forc");
  return 0;
}
std::int32_t rdploa(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "ploa");
  return 0;
}
std::int32_t rdpres(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "pres");
  return 0;
}
std::int32_t rdsufl(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "sufl");
  return 0;
}
std::int32_t rdstra(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "stra");
  return 0;
}
std::int32_t rdcree(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "cree");
  return 0;
}
std::int32_t rdstre(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "stre");
  return 0;
}
std::int32_t rdacce(CardStream &, DeckState &s, std::int32_t) {
  notYet(s, "acce");
  return 0;
}

} // namespace tamos
