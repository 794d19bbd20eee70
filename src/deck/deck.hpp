// The card deck: the pre-scan; the keyword table and its indexes are deck/keywords.hpp, the card
// readers of the second pass deck/reader.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/card.hpp"
#include "common/control.hpp"
#include "common/units.hpp"
#include "deck/keywords.hpp"

namespace tamos {

// Index (1..51) of the keyword in columns 2-5 of a keyword card, compared exactly; 52 when the
// keyword is not in the table.
int keywordIndex(const Card &card);
// The keywords of the table (without their trailing blanks) that a word which is not one of
// them most likely meant: those equal to it but for the case of its letters, or else those one
// edit away (a letter changed, added or dropped, or two neighbouring letters swapped); blanks at
// the word's ends are left out and the placeholders are never named. Empty when none is near.
std::vector<std::string_view> nearKeywords(std::string_view word);
inline bool isKeywordCard(const Card &card) {
  return card.col(1) == '/';
}

// A file that a deck names to restart from: the name in columns 11-50 of the card of a /rest or
// /init block (trailing blanks dropped), the keyword ("rest" or "init") and the card's line.
struct RestartName {
  std::string name;
  std::string_view keyword;
  std::int64_t line = 0;
};
// Finds, card by card before the deck is read, every file that its /rest and /init blocks name, as
// the pre-scan and the deck reader take them: comment cards and cards blank in columns 1-30 are
// dropped, and the first card of such a block names its file. Every block counts, whatever the
// analysis (a linear one ignores them), so that no file the deck names as an input is taken for
// one the run may write.
class RestartNames {
public:
  void card(const Card &card);
  const std::vector<RestartName> &names() const { return names_; }
  // A /rest or /init card came, and the card that names its file has not: every card counts. Else
  // only keyword cards do.
  bool awaiting() const { return !keyword_.empty(); }

private:
  std::string_view keyword_; // of the block whose first card is awaited; empty: none
  std::vector<RestartName> names_;
};

// Per keyword, the number of data cards its reader takes in the second pass (continuation cards
// not counted). Index 1..51.
struct CardCounter {
  std::array<std::int32_t, kNumKeywords + 1> n{};
};

// First pass over the deck text file: drops comment and blank cards, copies the others to the
// scratch deck, counts every keyword's cards and items into the control parameters and the card
// counter table, and writes the summary to the listing. `mxcels` is the cell count of every
// section together. Errors are counted in ierr.
void prescan(ControlParameters &cp, std::int32_t &mxcels, CardCounter &counter, TextUnit &deck,
             TextUnit &scratch, std::int32_t &ierr);

// A deck that makes no model: no element, no load case, no load. Each writes its message to the
// listing and counts one input error; the pre-scan says all that apply when the deck has no load
// (an empty deck, or a title alone), the deck reader and chkempty the first two otherwise.
void noElements(std::int32_t &ierr);
void noLoadCase(std::int32_t &ierr);
void noLoads(std::int32_t &ierr);

// Sets the fixed record widths: lmreal 23, lpint 8, lpreal 24.
void setwid(std::int32_t &lmreal, std::int32_t &lpint, std::int32_t &lpreal);

} // namespace tamos
