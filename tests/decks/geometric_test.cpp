// The geometric nonlinear analysis (kanal 2) against the analysis with p-delta only (kanal 1)
// on the same decks: the roll-ups, the elastica, the imperfect columns and the bent shell strips
// of tests/decks, which state their closed-form answers themselves. The two analyses share the
// internal forces and differ only in the tangent, so kanal 2 must end where kanal 1 ends once
// kanal 1 is driven to a tight tolerance, and it must not take more passes than kanal 1 to get
// there. Near a limit point (the column at 0.98 of its critical load) the initial-stress terms
// are what keeps the iteration short. The beams' tangent is the derivative of their forces: near
// the solution each pass takes the residual down by two orders of magnitude and more, and their
// answers do not depend on the size of the increments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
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

// The residual norms of each increment's passes, in order ("residual norm=" lines, closed by
// each convergence check).
std::vector<std::vector<double>> residualHistories(const DeckRun &r) {
  std::vector<std::vector<double>> out(1);
  const std::string norm = " residual norm=", check = "** Convergence Check **";
  size_t at = 0;
  while (true) {
    const size_t n = r.listing.find(norm, at), c = r.listing.find(check, at);
    if (n == std::string::npos && c == std::string::npos) break;
    if (n < c) {
      out.back().push_back(std::stod(r.listing.substr(n + norm.size(), 12)));
      at = n + 1;
    } else {
      out.emplace_back();
      at = c + 1;
    }
  }
  out.pop_back();
  return out;
}

// The deck with its first load case taken in n increments (printed at the last).
std::string withIncrements(const std::string &deck, int n) {
  std::string out = deck;
  for (const char *key : {"\n/anal\n", "\n/dpri\n"}) {
    const auto at = out.find(key) + 7;
    const auto end = out.find('\n', at);
    std::string card = out.substr(at, end - at);
    char f[16];
    std::snprintf(f, sizeof f, key[2] == 'a' ? "%9d" : "%10d", n);
    card.replace(key[2] == 'a' ? 61 : 10, key[2] == 'a' ? 9 : 10, f);
    out = out.substr(0, at) + card + out.substr(end);
  }
  return out;
}

enum class Passes : std::int8_t {
  any,   // not compared: see the slender three-node beams below
  asFew, // kanal 2 takes no more passes than kanal 1
  fewer, // kanal 2 takes fewer passes than kanal 1
};

struct Deck {
  const char *file;
  Passes passes = Passes::asFew;
  bool definite = true; // no negative pivot in any pass
  // A beam deck: the residual falls by at least 100 in the last pass of every increment of
  // three passes or more (unless the pass before it is down to the rounding of the forces, 1e-6
  // of the increment's largest residual), and the answer in twice the increments is the same.
  bool beams = false;
};

void PrintTo(const Deck &d, std::ostream *os) {
  *os << d.file;
}

class GeometricNonlinear : public ::testing::TestWithParam<Deck> {};

TEST_P(GeometricNonlinear, EndsWhereKanalOneEndsInNoMorePasses) {
  const Deck &d = GetParam();
  const std::string deck = test::readFile(test::testDeck(d.file));
  TempDir a, b, c;
  const DeckRun two = test::runDeckIn(a, "two", deck);
  const DeckRun one = test::runDeckIn(b, "one", test::withAnalysis(deck, 400, 1, 0));
  const DeckRun tight = test::runDeckIn(c, "tight", test::withAnalysis(deck, 400, 1, 1e-10));
  ASSERT_TRUE(two.normal()) << d.file << two.run.out;
  ASSERT_TRUE(one.normal()) << d.file << one.run.out;
  ASSERT_TRUE(tight.normal()) << d.file << tight.run.out;
  auto gapTo = [&two](const DeckRun &other, double &big) {
    double gap = 0;
    for (const auto &[node, at] : two.internal) {
      const auto u = two.disp(node, two.stepIndex()), v = other.disp(node, other.stepIndex());
      for (int k = 0; k < 3; ++k) {
        big = std::max(big, std::abs(v[k]));
        gap = std::max(gap, std::abs(u[k] - v[k]));
      }
    }
    return gap;
  };
  double big = 0;
  // 2e-4: the default tolerances stop the columns at 0.98 of their critical load, where the bow
  // is 50 times the imperfection, that far from the tight answer.
  const double gap = gapTo(tight, big);
  EXPECT_LT(gap, 2e-4 * big) << d.file;
  if (d.passes == Passes::fewer) {
    EXPECT_LT(two.passes(), one.passes()) << d.file;
  } else if (d.passes == Passes::asFew) {
    EXPECT_LE(two.passes(), one.passes()) << d.file;
  }
  if (d.definite) {
    EXPECT_EQ(negativePivots(two), 0) << d.file;
  }
  if (!d.beams) return;
  const std::vector<std::vector<double>> res = residualHistories(two);
  ASSERT_EQ(res.size(), incrementPasses(two).size()) << d.file;
  for (size_t k = 0; k < res.size(); ++k) {
    const std::vector<double> &h = res[k];
    if (h.size() < 3 || h[h.size() - 2] < 1e-6 * *std::max_element(h.begin(), h.end())) continue;
    EXPECT_LT(h.back(), 1e-2 * h[h.size() - 2]) << d.file << " increment " << k + 1;
  }
  TempDir e;
  const int n = static_cast<int>(res.size());
  const DeckRun twice = test::runDeckIn(e, "twice", withIncrements(deck, 2 * n));
  ASSERT_TRUE(twice.normal()) << d.file << twice.run.out;
  ASSERT_EQ(incrementPasses(twice).size(), static_cast<size_t>(2 * n)) << d.file;
  double size = 0;
  const double moved = gapTo(twice, size);
  EXPECT_LT(moved, 1e-4 * size) << d.file;
}

// Out of the plane (the cantilevers under a skew tip force, the helix) the matrix is not the
// derivative: its initial-stress terms take the committed stresses and it leaves out the turn of
// the end moments with the frame, so there the residual falls by 0.03 to 0.1 a pass near the
// solution. Under the helix's end moment, a vector that keeps its direction, kanal 1 takes a
// pass or two fewer than kanal 2.
// The slender three-node beams (A 1e4, I 1) end each increment of kanal 1 a pass earlier: the
// work criterion takes its last residual, 10 to 100 times that of kanal 2's pass, and its
// five passes against kanal 2's five or six.
constexpr Passes asFew = Passes::asFew, fewer = Passes::fewer, any = Passes::any;
const Deck kDecks[] = {{"rollup-quarter-beams.dat", asFew, true, true},
                       {"rollup-half-beams.dat", asFew, true, true},
                       {"rollup-quarter-fibres.dat", asFew, true, true},
                       {"rollup-half-fibres.dat", asFew, true, true},
                       {"rollup-quarter-qbeams.dat", asFew, true, true},
                       {"rollup-half-qbeams.dat", asFew, true, true},
                       {"rollup-quarter-beams-slender.dat", asFew, true, true},
                       {"rollup-half-beams-slender.dat", asFew, true, true},
                       {"rollup-quarter-qbeams-slender.dat", any, true, true},
                       {"rollup-half-qbeams-slender.dat", any, true, true},
                       {"elastica-beams.dat", fewer, true, true},
                       {"elastica-fibres.dat", fewer, true, true},
                       {"elastica-qbeams.dat", fewer, true, true},
                       {"column-imperfect.dat", fewer},
                       {"cantilever-3d-beams.dat", fewer},
                       {"cantilever-3d-fibres.dat", fewer},
                       {"helix-beams.dat", any},
                       {"quad-strip-kanal2.dat", asFew},
                       {"quad-rollup.dat", asFew},
                       {"quad-column-imperfect.dat", fewer}};

INSTANTIATE_TEST_SUITE_P(Decks, GeometricNonlinear, ::testing::ValuesIn(kDecks),
                         [](const ::testing::TestParamInfo<Deck> &i) {
                           std::string n = i.param.file;
                           n = n.substr(0, n.find('.'));
                           for (char &ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

} // namespace
} // namespace tamos
