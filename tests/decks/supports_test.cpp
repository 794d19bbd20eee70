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
  // A stiffness pass and a force pass each iteration, and the force passes of a search along the
  // path of an increment.
  std::size_t searched = 0;
  const std::string search = " the path of the increment searched for a stiffness below zero in";
  for (auto at = r.listing.find(search); at != std::string::npos;
       at = r.listing.find(search, at + 1))
    searched += std::stoul(r.listing.substr(at + search.size(), 2));
  EXPECT_EQ(count(r.listing, "KIND OF BEARING =         2\n"),
            2 * count(r.listing, " iteration=") + searched);
}

} // namespace
} // namespace tamos
