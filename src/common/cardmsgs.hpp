// One card can stand for many records (a range of node, element or load ids), and a fault of the
// card then repeats for every record it made: a load range over a gap of 200,000 ids once wrote
// 199,744 messages. The messages of one kind about one card go through this limiter: it writes
// the first few itself and counts the others, and one closing line per kind and card,
// " ... and N more like it (left node not found)", says how many were held back and of what
// kind. Every fault is counted in the stage's error word all the same (error() does it), so
// that the count stays exact.
//
// A message whose card is not known (line 0) is always written. The closing lines of a card are
// written where its messages end: when a message about another card comes, and at the latest by
// flush() (or the destructor). A check that comes back to a card after its closing lines (one
// that visits the records in the order of their ids) gets one more closing line per kind at the
// end for what it held back since, naming the card.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/units.hpp"

namespace tamos {

class CardMessages {
public:
  // Messages of one kind about one card that are written before the others are held back.
  static constexpr int kShown = 3;

  explicit CardMessages(LineSink &out, int shown = kShown) : out_(out), shown_(shown) {}
  explicit CardMessages(int shown = kShown); // to the listing
  ~CardMessages() { flush(); }
  CardMessages(const CardMessages &) = delete;
  CardMessages &operator=(const CardMessages &) = delete;

  // A message of kind `kind` about the card on deck line `line`, followed by the line that names
  // the card (" ** card on line ..."): `write(out)` writes the message's own lines, through the
  // formatter, when it is among the first few of its kind about the card; otherwise it is only
  // counted. `kind` names the kind in the closing line, in the user's words ("left node not
  // found"): the messages of one card that say different things have kinds of their own.
  template <class Write> void say(std::int64_t line, std::string_view kind, Write &&write) {
    if (!admit(line, kind)) return;
    write(out_);
    putCardLine(out_, line);
  }
  // An input error: counted in the stage's error word `ierr`, and its message handed on as by
  // say().
  template <class Write>
  void error(std::int32_t &ierr, std::int64_t line, std::string_view kind, Write &&write) {
    ++ierr;
    say(line, kind, write);
  }
  // The same as say() without the line naming the card: the rows of a table, and messages that
  // name their cards themselves.
  template <class Write> void put(std::int64_t line, std::string_view kind, Write &&write) {
    if (admit(line, kind)) write(out_);
  }
  // Writes the closing lines of every card that has messages held back.
  void flush();
  // How many messages were held back in all, for the tests.
  std::int64_t heldBack() const { return heldTotal_; }

private:
  struct Tally {
    std::string kind;
    std::int64_t seen = 0, held = 0; // held: held back since the last closing line
    bool closed = false;             // its closing line has been written once
  };
  struct Card {
    std::int64_t line;
    std::vector<Tally> kinds; // in the order they came
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Whether the message is to be written; it is counted either way.
  bool admit(std::int64_t line, std::string_view kind);
  void close(Card &card);

  LineSink &out_;
  int shown_;
  std::vector<Card> cards_;                             // in the order they came
  std::unordered_map<std::int64_t, std::size_t> index_; // deck line -> its entry of cards_
  std::size_t current_ = kNone;                         // the card of the last message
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
