// The check of the data cards for text that no field of its card reads.
#include <string>
#include <string_view>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {

std::string_view keywordName(int kw) {
  std::string_view name = keywordKind(kw).name;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// Columns first..last and the text in them, shortened when long: "columns 81-96 ("note ...")".
std::string describe(const Card &card, int first, int last) {
  constexpr int kLongest = 24;
  std::string text(card.cols(first, last));
  if (static_cast<int>(text.size()) > kLongest) text = text.substr(0, kLongest - 3) + "...";
  std::string where = first == last
                          ? "column " + std::to_string(first)
                          : "columns " + std::to_string(first) + "-" + std::to_string(last);
  return where + " (\"" + text + "\")";
}

} // namespace

void StrayText::check(const Card &card, const ColumnsRead &read) {
  if (kw_ == kNoKeyword) return; // a card read outside a block of the deck reader
  // Every stretch of columns that no field read, by the text it holds.
  std::string found;
  int runs = 0;
  std::string last;
  for (int k = 1; k <= kCardCols;) {
    if (read.has(k)) {
      ++k;
      continue;
    }
    int end = k;
    while (end < kCardCols && !read.has(end + 1)) ++end;
    int a = k, b = end;
    while (a <= b && card.col(a) == ' ') ++a;
    while (b >= a && card.col(b) == ' ') --b;
    if (a <= b) {
      if (runs > 0) found += (runs > 1 ? ", " : "") + last;
      last = describe(card, a, b);
      ++runs;
    }
    k = end + 1;
  }
  if (runs == 0) return;
  found += (runs > 1 ? " and " : "") + last;
  if (shown_[static_cast<std::size_t>(kw_)] >= kShownPerKeyword) {
    ++notShown_;
    return;
  }
  ++shown_[static_cast<std::size_t>(kw_)];
  fput(screenAndListing(),
       "(' ** warning ** /',a,' card on line',i8,' has text that no field reads: ',a)",
       keywordName(kw_), card.line, found);
}

void StrayText::endBlock() {
  if (notShown_ > 0)
    fput(screenAndListing(),
         "(' ** warning ** ... and',i8,' more /',a,' card',a,' with text that no field reads')",
         notShown_, keywordName(kw_), notShown_ == 1 ? "" : "s");
  notShown_ = 0;
}

} // namespace tamos
