// Fuzz target: the card field readers, on every field layout of the deck (single digits, I5,
// I10, F10 and F15 fields, with 0, 4 or 7 implied decimals) at every column of a card, and the
// range rule of the generating cards.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/card.hpp"
#include "common/fields.hpp"

namespace {

// A reader that accepts a field must give a value that the program can use as it stands.
void require(bool holds) {
  if (!holds) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace tamos;
  Card card;
  card.setBlank();
  std::copy_n(reinterpret_cast<const char *>(data), std::min<std::size_t>(size, kCardCols),
              card.text);
  for (const int width : {1, 5, 10, 15}) {
    for (int col = 1; col + width - 1 <= kCardCols; ++col) {
      std::int32_t i = 0;
      if (tryInt(card, col, width, i)) {
        // The value written back reads as itself.
        std::int32_t again = -1;
        require(parseInt(std::to_string(i), again) && again == i);
      }
      for (const int implied : {0, 4, 7}) {
        double r = 0;
        bool scaled = false;
        // Only a field of implied decimals can have them applied.
        if (tryReal(card, col, width, r, implied, &scaled))
          require(std::isfinite(r) && (!scaled || implied > 0));
      }
    }
  }
  std::int32_t from = 0, to = 0, step = 0;
  if (tryInt(card, 1, 10, from) && tryInt(card, 11, 10, to) && tryInt(card, 21, 10, step)) {
    for (const ToDefault rule : {ToDefault::whenZero, ToDefault::whenNotPositive}) {
      const Range r = makeRange(from, to, step, rule);
      require(r.items() >= 0 && r.step != 0);
    }
  }
  return 0;
}
