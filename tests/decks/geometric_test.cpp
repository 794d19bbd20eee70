// The geometric nonlinear analysis (kanal 2) against the analysis with p-delta only (kanal 1)
// on the same decks: the roll-ups, the imperfect columns and the bent shell strips of tests/decks,
// which state their closed-form answers themselves. The two analyses share the internal forces and
// differ only in the tangent, so kanal 2 must end where kanal 1 ends once kanal 1 is driven to a
// tight tolerance, and it must not take more passes than kanal 1 to get there. Near a limit point
// (the column at 0.98 of its critical load) the initial-stress terms are what keeps the
// iteration short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// The passes of each increment, in order.
std::vector<int> incrementPasses(const DeckRun &r) {
  std::vector<int> passes;
  const std::string label = "** Convergence Check **  total iterations=";
  for (auto at = r.listing.find(label); at != std::string::npos; at = r.listing.find(label, at + 1))
    passes.push_back(std::stoi(r.listing.substr(at + label.size(), 5)));
  return passes;
}

struct Deck {
  const char *file;
  bool fewer = false;   // kanal 2 takes fewer passes than kanal 1, not only as few
  bool definite = true; // no negative pivot in any pass
  // Equal load increments on a structure that turns steadily: from the second increment on, the
  // first stiffness pass is formed at the last increment, close to where the increment ends, so
  // each takes fewer passes than the first increment, whose first pass has no such predictor.
  bool predicted = false;
};

TEST(GeometricNonlinear, EndsWhereKanalOneEndsInNoMorePasses) {
  for (const Deck &d : {Deck{"rollup-quarter-beams.dat", false, true, true},
                        {"rollup-half-beams.dat", false, true, true},
                        {"rollup-quarter-fibres.dat", false, true, true},
                        {"rollup-half-fibres.dat", false, true, true},
                        {"rollup-quarter-qbeams.dat", false, true, true},
                        {"column-imperfect.dat", true},
                        {"quad-strip-kanal2.dat", false, true},
                        {"quad-rollup.dat", false, true},
                        {"quad-column-imperfect.dat", true}}) {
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
    if (d.definite) {
      EXPECT_EQ(negativePivots(two), 0) << d.file;
    }
    if (d.predicted) {
      const std::vector<int> per = incrementPasses(two);
      ASSERT_GT(per.size(), 1u) << d.file;
      for (size_t k = 1; k < per.size(); ++k)
        EXPECT_LT(per[k], per[0]) << d.file << " increment " << k + 1;
    }
  }
}

} // namespace
} // namespace tamos
