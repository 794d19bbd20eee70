// One card of the deck: 160 columns of text and where it came from.
#pragma once

#include <cstdint>
#include <string_view>

namespace tamos {

inline constexpr int kCardCols = 160;

struct Card {
  char text[kCardCols];
  // Line of the deck text file that holds the card (0 when unknown).
  std::int64_t line = 0;

  std::string_view view() const { return std::string_view(text, kCardCols); }
  // Columns first..last, 1-based and inclusive.
  std::string_view cols(int first, int last) const {
    return std::string_view(text + first - 1, static_cast<size_t>(last - first + 1));
  }
  char col(int k) const { return text[k - 1]; }
  bool blankIn(int first, int last) const {
    for (int k = first; k <= last; ++k)
      if (text[k - 1] != ' ') return false;
    return true;
  }
  void setBlank() {
    for (char &c : text) c = ' ';
  }
};

} // namespace tamos
