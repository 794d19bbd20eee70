// The geometric nonlinear analysis (kanal 2) against the analysis with p-delta only (kanal 1)
// on the same decks: the roll-ups and the imperfect column of tests/decks, which state their
// closed-form answers themselves. The two analyses share the internal forces and differ only
// in the tangent, so kanal 2 must end where kanal 1 ends once kanal 1 is driven to a tight
// tolerance, and it must not take more passes than kanal 1 to get there. Near a limit point
// (the column at 0.98 of its critical load) the initial-stress terms are what keeps the
// iteration short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/deckrun.hpp"

namespace tamos {
namespace {

using test::DeckRun;
using test::TempDir;

int negativePivots(const DeckRun &r) {
  int most = 0;
  const std::string label = " number of negative diagnal terms=";
  for (auto at = r.listing.find(label); at != std::string::npos; at = r.listing.find(label, at + 1))
    most = std::max(most, std::stoi(r.listing.substr(at + label.size(), 5)));
  return most;
}

struct Deck {
  const char *file;
  bool fewer; // kanal 2 takes fewer passes than kanal 1, not only as few
};

TEST(GeometricNonlinear, EndsWhereKanalOneEndsInNoMorePasses) {
  for (const Deck &d : {Deck{"rollup-quarter-beams.dat", false},
                        {"rollup-half-beams.dat", false},
                        {"rollup-quarter-fibres.dat", false},
                        {"rollup-half-fibres.dat", false},
                        {"rollup-quarter-qbeams.dat", false},
                        {"column-imperfect.dat", true}}) {
    const std::string deck = test::readFile(test::testDeck(d.file));
    TempDir a, b, c;
    const DeckRun two = test::runDeckIn(a, "two", deck);
    const DeckRun one = test::runDeckIn(b, "one", test::withAnalysis(deck, 400, 1, 0));
    const DeckRun tight = test::runDeckIn(c, "tight", test::withAnalysis(deck, 400, 1, 1e-10));
    ASSERT_TRUE(two.normal()) << d.file << two.run.out;
    ASSERT_TRUE(one.normal()) << d.file << one.run.out;
    ASSERT_TRUE(tight.normal()) << d.file << tight.run.out;
    double big = 0, gap = 0;
    for (const auto &[node, at] : two.internal) {
      const auto u = two.disp(node, two.stepIndex()), v = tight.disp(node, tight.stepIndex());
      for (int k = 0; k < 3; ++k) {
        big = std::max(big, std::abs(v[k]));
        gap = std::max(gap, std::abs(u[k] - v[k]));
      }
    }
    EXPECT_LT(gap, 1e-4 * big) << d.file;
    if (d.fewer)
      EXPECT_LT(two.passes(), one.passes()) << d.file;
    else
      EXPECT_LE(two.passes(), one.passes()) << d.file;
    EXPECT_EQ(negativePivots(two), 0) << d.file;
  }
}

} // namespace
} // namespace tamos
