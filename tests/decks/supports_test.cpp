// The rubber bearing of examples/bearing.dat beyond its expect cards: the committing pass writes
// the bearing's two state lines once, and until the first commit the bearing's state is new in
// every call, so its echo comes with the stiffness and the force of every pass. (The sliding
// supports are the self-checking decks examples/sliding-support.dat and tests/decks/fixing.dat.)
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/deckrun.hpp"

namespace tamos {
namespace {

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(SupportDecks, RubberBearingWritesItsStateOnceAndItsEchoInEveryPass) {
  const test::DeckRun r = test::expectDeck(test::exampleDeck("bearing.dat"));
  EXPECT_EQ(count(r.listing, "--QUIT:      KST=  3"), 1u);
  EXPECT_EQ(count(r.listing, "KIND OF BEARING =         2\n"), 2 * count(r.listing, " iteration="));
}

} // namespace
} // namespace tamos
