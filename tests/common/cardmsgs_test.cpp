// The limiter of the messages that one card causes: the first few of a kind are written, the
// rest counted, and one closing line per kind and card says how many were held back.
#include <gtest/gtest.h>

#include <string>

#include "common/cardmsgs.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {
namespace {

// Hands "message <n>" about the card on `line` of `kind` to the limiter; returns the text
// written.
struct Said {
  TextUnit out;
  CardMessages msgs{out};
  int n = 0;
  Said() { out.capture(); }
  void say(std::int64_t line, const char *kind) {
    ++n;
    msgs.put(line, kind, [&](LineSink &o) { lput(o, "message " + std::to_string(n)); });
  }
  std::string text() {
    msgs.flush();
    return out.captured();
  }
};

TEST(CardMessages, AFewOfAKindPerCardThenOneLineWithTheRest) {
  Said r;
  for (int k = 0; k < 10; ++k) r.say(12, "missing");
  r.say(12, "other"); // another kind of the same card: its own few
  r.say(40, "missing");
  EXPECT_EQ(r.text(), " message 1\n message 2\n message 3\n message 11\n"
                      " ... and 7 more like it (missing)\n"
                      " message 12\n");
  EXPECT_EQ(r.msgs.heldBack(), 7);
}

// A range card of elements on nodes that do not exist: each element misses its left and its
// right node, and the two kinds take turns. Each kind gets its few messages and one closing line,
// after the card's last message and before the next card's.
TEST(CardMessages, KindsThatTakeTurnsOnOneCardGetOneClosingLineEach) {
  Said r;
  for (int k = 0; k < 100; ++k) {
    r.say(12, "left node not found");
    r.say(12, "right node not found");
  }
  r.say(13, "left node not found");
  EXPECT_EQ(r.text(), " message 1\n message 2\n message 3\n message 4\n message 5\n message 6\n"
                      " ... and 97 more like it (left node not found)\n"
                      " ... and 97 more like it (right node not found)\n"
                      " message 201\n");
  EXPECT_EQ(r.msgs.heldBack(), 194);
}

TEST(CardMessages, AMessageWithoutItsCardIsAlwaysWritten) {
  Said r;
  for (int k = 0; k < 5; ++k) r.say(0, "missing");
  EXPECT_EQ(r.text(), " message 1\n message 2\n message 3\n message 4\n message 5\n");
}

// Messages of two cards that alternate (a check that visits the records by id): each card's
// closing line is written once when the other card's messages start, and what comes after it
// once more at the end, naming the card, so that the closing lines stay as few as the cards.
TEST(CardMessages, CardsThatTakeTurnsGetTwoClosingLinesAtMost) {
  Said r;
  for (int k = 0; k < 5; ++k) r.say(7, "missing");
  for (int k = 0; k < 5; ++k) r.say(9, "missing");
  for (int k = 0; k < 100; ++k) {
    r.say(7, "missing");
    r.say(9, "missing");
  }
  const std::string text = r.text();
  EXPECT_EQ(text, " message 1\n message 2\n message 3\n ... and 2 more like it (missing)\n"
                  " message 6\n message 7\n message 8\n ... and 2 more like it (missing)\n"
                  " ... and 100 more like it (missing) about the card on line       7\n"
                  " ... and 100 more like it (missing) about the card on line       9\n");
  EXPECT_EQ(r.msgs.heldBack(), 204);
}

// say() follows each message it writes with the line naming its card; put() writes the message
// alone.
TEST(CardMessages, SayNamesTheCardAfterTheMessage) {
  TextUnit out;
  out.capture();
  CardMessages msgs(out, 1);
  auto write = [](LineSink &o) { lput(o, "missing"); };
  msgs.say(27, "missing", write);
  msgs.say(27, "missing", write);
  msgs.say(0, "missing", write);
  msgs.put(28, "missing", write);
  msgs.flush();
  EXPECT_EQ(out.captured(), " missing\n ** card on line      27 of the deck text file\n"
                            " missing\n ... and 1 more like it (missing)\n missing\n");
}

TEST(CardMessages, TheDestructorWritesWhatIsLeft) {
  TextUnit out;
  out.capture();
  int written = 0;
  {
    CardMessages msgs(out, 1);
    for (int k = 0; k < 2; ++k) msgs.put(3, "a", [&](LineSink &) { ++written; });
  }
  EXPECT_EQ(written, 1);
  EXPECT_EQ(out.captured(), " ... and 1 more like it (a)\n");
}

} // namespace
} // namespace tamos
