// Listing helpers of the set-up tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace tamos::test {

inline std::vector<std::string> listingLines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Whether a line holds the pieces in this order (free-format lines, whose spacing between the
// items is the formatter's).
inline bool hasFreeLine(const std::string &text, const std::vector<std::string> &pieces) {
  for (const std::string &line : listingLines(text)) {
    std::size_t at = 0;
    bool all = true;
    for (const std::string &p : pieces) {
      at = line.find(p, at);
      if (at == std::string::npos) {
        all = false;
        break;
      }
      at += p.size();
    }
    if (all) return true;
  }
  return false;
}

// The lines that contain `piece`, in order.
inline std::vector<std::string> linesWith(const std::string &text, const std::string &piece) {
  std::vector<std::string> out;
  for (const std::string &line : listingLines(text))
    if (line.find(piece) != std::string::npos) out.push_back(line);
  return out;
}

// Whether the listing holds this exact line.
inline bool hasLine(const std::string &text, const std::string &line) {
  for (const std::string &l : listingLines(text))
    if (l == line) return true;
  return false;
}

} // namespace tamos::test
