// One card can stand for many records (a range of node, element or load ids), and a fault of the
// card then repeats for every record it made: a load range over a gap of 200,000 ids once wrote
// 199,744 messages. The messages of one kind about one card go through this limiter: the first
// few are written, the others only counted, and one line " ... and N more like it" says how many
// were held back. The caller counts every fault in its error word as before, so that the count
// stays exact.
//
// A message whose card is not known (line 0) is always written. The summary of a card is
// written as soon as a message about another card or of another kind comes, so that it follows
// the card's own messages, and at the latest by flush() (or the destructor): the messages of one
// card may come apart, and those held back after its summary then get one more summary line at
// the end, naming the card.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/units.hpp"

namespace tamos {

class CardMessages {
public:
  // Messages of one kind about one card that are written before the others are held back.
  static constexpr int kShown = 3;

  explicit CardMessages(TextUnit &out, int shown = kShown) : out_(out), shown_(shown) {}
  explicit CardMessages(int shown = kShown);
  ~CardMessages() { flush(); }
  CardMessages(const CardMessages &) = delete;
  CardMessages &operator=(const CardMessages &) = delete;

  // Whether the message of kind `kind` about the card on deck line `line` is to be written; it
  // is counted either way. `kind` tells messages of one card apart: the caller's own name for
  // what the message says.
  bool admit(std::int64_t line, const char *kind);
  // Writes the summary of every card that has messages held back.
  void flush();
  // How many messages were held back in all, for the tests.
  std::int64_t heldBack() const { return heldTotal_; }

private:
  using Key = std::pair<std::int64_t, std::string>;
  struct Tally {
    std::int64_t seen = 0, held = 0; // held: held back since the last summary
    bool summarised = false;         // its summary has been written once
  };
  void summarise(std::map<Key, Tally>::iterator it, bool late);

  TextUnit &out_;
  int shown_;
  std::map<Key, Tally> tally_;
  std::vector<std::map<Key, Tally>::iterator> order_; // the cards in the order they came
  std::map<Key, Tally>::iterator last_ = tally_.end();
  std::int64_t heldTotal_ = 0;
};

// The lines of a message made before it is known whether the limiter lets it through.
class HeldLines final : public LineSink {
public:
  void putLine(std::string_view line) override { lines_.emplace_back(line); }
  void writeTo(LineSink &out) const {
    for (const std::string &l : lines_) out.putLine(l);
  }

private:
  std::vector<std::string> lines_;
};

} // namespace tamos
