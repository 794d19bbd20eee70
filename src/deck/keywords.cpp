#include <cstring>

#include "deck/keywords.hpp"

namespace tamos {

int keywordIndex(const Card &card) {
  for (const KeywordKind &k : kKeywordKinds)
    if (std::memcmp(card.text + 1, k.name.data(), 4) == 0) return k.kw;
  return kNoKeyword;
}

void setwid(std::int32_t &lmreal, std::int32_t &lpint, std::int32_t &lpreal) {
  lmreal = 23;
  lpint = 8;
  lpreal = 24;
}

} // namespace tamos
