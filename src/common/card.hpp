// One card of the deck: 160 columns of text and where it came from.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tamos {

class LineSink;

inline constexpr int kCardCols = 160;

// The columns of one card that fields have read (or that its reader named as fields of its
// layout it passes over), for the deck reader to find the text of a card that no field reads.
class ColumnsRead {
public:
  // Starts anew for the card on `line`.
  void reset(std::int64_t line) {
    line_ = line;
    bits_.fill(0);
  }
  // Columns first..last (1-based) of the card on `line` were read; a card of another line is
  // not this one (a copy of a card read before), and leaves the record as it is.
  void mark(std::int64_t line, int first, int last) {
    if (line != line_) return;
    for (int k = first < 1 ? 1 : first; k <= last && k <= kCardCols; ++k)
      bits_[static_cast<std::size_t>((k - 1) / 64)] |= std::uint64_t{1} << ((k - 1) % 64);
  }
  bool has(int col) const {
    return (bits_[static_cast<std::size_t>((col - 1) / 64)] >> ((col - 1) % 64) & 1U) != 0;
  }

private:
  std::array<std::uint64_t, (kCardCols + 63) / 64> bits_{};
  std::int64_t line_ = 0;
};

struct Card {
  char text[kCardCols];
  // Line of the deck text file that holds the card (0 when unknown).
  std::int64_t line = 0;
  // Where the field reader notes the columns it reads of this card, when someone watches them
  // (the deck reader's card stream, for the card it handed out last); copies share it.
  ColumnsRead *read = nullptr;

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

// Where the model's records came from: for each record, the line of the deck text file that
// holds the card that generated it. The deck reader fills the tables; the checks after the deck
// and the model set-up name the card of a record in their messages.
class CardLines {
public:
  enum Table {
    supports, // support records
    elements, // two-node elements, then three-node beams, then shells (as the id slices)
    props,    // property records
    items,    // load items
    cases,    // load cases (the /anal card or its continuation card)
    ndeqs,    // node-equality records
    mpcs,     // MPC records
    nodes,    // nodes, in the order of their cards
    mats,     // materials (the header card)
    vvecs,    // property records: the V-vector card (0: the property has none)
    kTables
  };
  // Record k (from 1) of a table came from deck line `line`.
  void set(Table t, std::int64_t k, std::int64_t line) {
    auto &v = lines_[t];
    if (k < 1) return;
    if (static_cast<std::int64_t>(v.size()) < k) v.resize(static_cast<size_t>(k), 0);
    v[static_cast<size_t>(k - 1)] = line;
  }
  // The line of record k; 0 when unknown.
  std::int64_t of(Table t, std::int64_t k) const {
    const auto &v = lines_[t];
    return k >= 1 && k <= static_cast<std::int64_t>(v.size()) ? v[static_cast<size_t>(k - 1)] : 0;
  }

  // The card of property record p as its keyword reads it: the keyword (four letters) and the
  // first columns of the 5-column flags that announce its V-vector card: `flag` on the property's
  // card, and `flag2` on the continuation card that flag announces, when that card is not the
  // V-vector card itself (0: none). No flag: the card holds its vector itself (/sect).
  struct PropCard {
    std::string_view keyword;
    std::int16_t flag = 0, flag2 = 0;
  };
  void setPropCard(std::int64_t p, PropCard c) {
    if (p < 1) return;
    if (static_cast<std::int64_t>(cards_.size()) < p) cards_.resize(static_cast<size_t>(p));
    cards_[static_cast<size_t>(p - 1)] = c;
  }
  // Empty keyword: not known.
  PropCard propCard(std::int64_t p) const {
    return p >= 1 && p <= static_cast<std::int64_t>(cards_.size())
               ? cards_[static_cast<size_t>(p - 1)]
               : PropCard{};
  }

private:
  std::array<std::vector<std::int64_t>, kTables> lines_;
  std::vector<PropCard> cards_;
};

// Writes the line that follows a message about one card and names it:
// " ** card on line     123 of the deck text file". Nothing when the line is not known (0).
void putCardLine(std::int64_t line);
// The same to another unit than the listing.
void putCardLine(LineSink &out, std::int64_t line);
// The same for record k of a table, when the tables are there.
void putCardLine(const CardLines *lines, CardLines::Table t, std::int64_t k);
// The line of record k of a table; 0 when the tables are not there or do not know it.
inline std::int64_t cardLine(const CardLines *lines, CardLines::Table t, std::int64_t k) {
  return lines != nullptr ? lines->of(t, k) : 0;
}

} // namespace tamos
