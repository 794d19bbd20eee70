#include "common/cardmsgs.hpp"

#include "common/fortfmt.hpp"

namespace tamos {

CardMessages::CardMessages(int shown) : CardMessages(listing(), shown) {}

bool CardMessages::admit(std::int64_t line, const char *kind) {
  if (line <= 0) return true;
  auto [it, added] = tally_.try_emplace(Key{line, kind});
  if (added) order_.push_back(it);
  if (last_ != tally_.end() && last_ != it && !last_->second.summarised) summarise(last_, false);
  last_ = it;
  Tally &t = it->second;
  ++t.seen;
  if (t.seen <= shown_) return true;
  ++t.held;
  ++heldTotal_;
  return false;
}

void CardMessages::summarise(std::map<Key, Tally>::iterator it, bool late) {
  Tally &t = it->second;
  if (t.held <= 0) return;
  // Once the card's own messages are further up, the line names the card again.
  if (late)
    fput(out_, "(' ... and',1x,i0,' more like it about the card on line',i8)", t.held,
         it->first.first);
  else
    fput(out_, "(' ... and',1x,i0,' more like it')", t.held);
  t.held = 0;
  t.summarised = true;
}

void CardMessages::flush() {
  if (last_ != tally_.end() && !last_->second.summarised) summarise(last_, false);
  for (const auto &it : order_) summarise(it, true);
  last_ = tally_.end();
}

} // namespace tamos
