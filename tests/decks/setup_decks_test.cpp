// A deck through the model set-up beyond what its expect cards say: fibre sections of two- and
// three-node beams pass every set-up stage without an error before the skyline estimate. (The
// renumbering and the set-up errors are the self-checking decks renumber-chain, rigid-slave-*,
// mpc-missing-node, missing-references and cell-rows-storage.)
#include <gtest/gtest.h>

#include <string>

#include "support/deckrun.hpp"

namespace tamos {
namespace {

TEST(SetupDecks, FibreSectionOfTwoAndThreeNodeBeamsRunsThroughTheSectionSetUp) {
  const test::DeckRun r = test::expectDeck(test::testDeck("data/fibre-sections.dat"));
  const size_t nwktl = r.listing.find("  nwktl=");
  ASSERT_NE(nwktl, std::string::npos) << r.listing;
  EXPECT_EQ(r.listing.substr(0, nwktl).find("error"), std::string::npos) << r.listing;
}

} // namespace
} // namespace tamos
