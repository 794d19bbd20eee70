// The limiter of the messages that one card causes: the first few of a kind are written, the
// rest counted, and one line says how many were held back.
#include <gtest/gtest.h>

#include <string>

#include "common/cardmsgs.hpp"
#include "common/units.hpp"

namespace tamos {
namespace {

// Admits and writes "message <n>" for each (line, kind) in turn; returns the text written.
struct Said {
  TextUnit out;
  CardMessages msgs{out};
  int n = 0;
  Said() { out.capture(); }
  void say(std::int64_t line, const char *kind) {
    ++n;
    if (msgs.admit(line, kind)) out.putLine(" message " + std::to_string(n));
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
  EXPECT_EQ(r.text(), " message 1\n message 2\n message 3\n ... and 7 more like it\n"
                      " message 11\n message 12\n");
  EXPECT_EQ(r.msgs.heldBack(), 7);
}

TEST(CardMessages, AMessageWithoutItsCardIsAlwaysWritten) {
  Said r;
  for (int k = 0; k < 5; ++k) r.say(0, "missing");
  EXPECT_EQ(r.text(), " message 1\n message 2\n message 3\n message 4\n message 5\n");
}

// Messages of two cards that alternate: each card's summary is written once when the other
// card's messages start, and what comes after it once more at the end, naming the card, so that
// the summaries stay as few as the cards.
TEST(CardMessages, CardsThatTakeTurnsGetTwoSummariesAtMost) {
  Said r;
  for (int k = 0; k < 5; ++k) r.say(7, "missing");
  for (int k = 0; k < 5; ++k) r.say(9, "missing");
  for (int k = 0; k < 100; ++k) {
    r.say(7, "missing");
    r.say(9, "missing");
  }
  const std::string text = r.text();
  EXPECT_EQ(text, " message 1\n message 2\n message 3\n ... and 2 more like it\n"
                  " message 6\n message 7\n message 8\n ... and 2 more like it\n"
                  " ... and 100 more like it about the card on line       7\n"
                  " ... and 100 more like it about the card on line       9\n");
  EXPECT_EQ(r.msgs.heldBack(), 204);
}

TEST(CardMessages, TheDestructorWritesWhatIsLeft) {
  TextUnit out;
  out.capture();
  {
    CardMessages msgs(out, 1);
    EXPECT_TRUE(msgs.admit(3, "a"));
    EXPECT_FALSE(msgs.admit(3, "a"));
  }
  EXPECT_EQ(out.captured(), " ... and 1 more like it\n");
}

} // namespace
} // namespace tamos
