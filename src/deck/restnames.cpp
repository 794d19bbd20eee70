// The restart files that a deck names, found before the deck is read.
#include "common/text.hpp"
#include "deck/deck.hpp"

namespace tamos {

void RestartNames::card(const Card &card) {
  if (card.col(1) == '$' || card.blankIn(1, 30)) return; // dropped by the pre-scan
  if (isKeywordCard(card)) {
    const int kw = keywordIndex(card);
    keyword_ = kw == kRest || kw == kInit ? keywordKind(kw).name : std::string_view();
    return;
  }
  if (keyword_.empty()) return;
  const std::string_view field = card.cols(11, 50);
  const int n = lentrim(field, static_cast<int>(field.size()));
  if (n > 0)
    names_.push_back(
        {std::string(field.substr(0, static_cast<std::size_t>(n))), keyword_, card.line});
  keyword_ = {}; // the block's further cards name nothing
}

} // namespace tamos
