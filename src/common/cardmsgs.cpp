/*
 * Carries out the limiter. admit finds or adds a card's entry by its deck line, closes the
 * previous card when a message about a different card arrives, and counts the message under its
 * kind. close and flush write the closing lines for the counts held back.
 */
#include "common/cardmsgs.hpp"

#include "common/fortfmt.hpp"

namespace tamos {

CardMessages::CardMessages(int shown) : CardMessages(listing(), shown) {}

bool CardMessages::admit(std::int64_t line, std::string_view kind) {
  if (line <= 0) return true;
  // try_emplace keeps the first index given to a line, so a card that comes back reuses its entry
  // and its tallies.
  const auto [at, added] = index_.try_emplace(line, cards_.size());
  if (added) cards_.push_back(Card{line, {}});
  if (current_ != at->second) {
    if (current_ != kNone) close(cards_[current_]);
    current_ = at->second;
  }
  std::vector<Tally> &kinds = cards_[current_].kinds;
  auto t = kinds.begin();
  while (t != kinds.end() && t->kind != kind) ++t;
  if (t == kinds.end()) t = kinds.insert(t, Tally{std::string(kind)});
  ++t->seen;
  // With shown_ = 3, messages one to three of a kind pass, and the fourth and later are held.
  if (t->seen <= shown_) return true;
  ++t->held;
  ++heldTotal_;
  return false;
}

void CardMessages::close(Card &card) {
  for (Tally &t : card.kinds) {
    // A kind that already has its closing line is skipped here; whatever it holds after that waits
    // for flush, which names the card.
    if (t.held <= 0 || t.closed) continue;
    fput(out_, "(' ... and',1x,i0,' more like it (',a,')')", t.held, t.kind);
    t.held = 0;
    t.closed = true;
  }
}

void CardMessages::flush() {
  if (current_ != kNone) close(cards_[current_]);
  current_ = kNone;
  // What came after a card's closing lines: its messages came apart, so the line names the card.
  for (Card &card : cards_) {
    for (Tally &t : card.kinds) {
      if (t.held <= 0) continue;
      fput(out_, "(' ... and',1x,i0,' more like it (',a,') about the card on line',i8)", t.held,
           t.kind, card.line);
      t.held = 0;
    }
  }
}

} // namespace tamos
