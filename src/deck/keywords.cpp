#include <cstring>

#include "deck/deck.hpp"

namespace tamos {

const char kKeywords[kNumKeywords][5] = {
    "titl", "node", "supp", "elem", "mate", "sect", "scal", "nspr", "gap ", "sets", "grav",
    "ckpo", "rest", "debu", "prop", "gpro", "nsp2", "hsup", "pcca", "pivo", "ndeq", "rigi",
    "cqua", "pshe", "gtru", "cqli", "mpc ", "dans", "ctri", "ptri", "oons", "extr", "take",
    "idum", "idum", "forc", "endi", "ploa", "pres", "anal", "init", "dpri", "fpri", "spri",
    "rpri", "sout", "sufl", "stra", "cree", "stre", "acce"};

int keywordIndex(const Card &card) {
  for (int k = 0; k < kNumKeywords; ++k)
    if (std::memcmp(card.text + 1, kKeywords[k], 4) == 0) return k + 1;
  return kNoKeyword;
}

void setwid(std::int32_t &lmreal, std::int32_t &lpint, std::int32_t &lpreal) {
  lmreal = 23;
  lpint = 8;
  lpreal = 24;
}

} // namespace tamos
