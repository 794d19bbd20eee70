/*
 * Helpers for fixed-width records: the last non-blank column, and cutting or blank-padding to a
 * width.
 */
#include "common/text.hpp"

namespace tamos {

int lentrim(std::string_view text, int length) {
  if (length < 1) return 0;
  // Clamped to the text's size: lentrim("ab  ", 9) starts at 4 and returns 2.
  int n = length < static_cast<int>(text.size()) ? length : static_cast<int>(text.size());
  while (n > 0 && text[static_cast<size_t>(n - 1)] == ' ') --n;
  return n;
}

std::string padded(std::string_view s, int width) {
  std::string out(s.substr(0, static_cast<size_t>(width)));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

} // namespace tamos
