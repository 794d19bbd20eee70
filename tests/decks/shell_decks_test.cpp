// End-to-end runs of shells beyond what their deck files state: the layer stresses of the
// membrane patch test from the result file, and the check point and restart of plastic shell
// models (three- and four-node) against the continuous run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::card;
using test::CardText;
using test::DeckRun;
using test::TempDir;

float real(std::uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// The n values of step k (0-based) of a block result file.
std::vector<std::uint32_t> step(const DeckRun &r, const std::string &ext, int k, std::size_t n) {
  const std::vector<std::uint32_t> w = test::resultWords(r.files.at(ext));
  EXPECT_GE(w.size(), (k + 1) * n) << ext;
  if (w.size() < (k + 1) * n) return {};
  return {w.begin() + static_cast<std::ptrdiff_t>(k * n),
          w.begin() + static_cast<std::ptrdiff_t>((k + 1) * n)};
}

TEST(ShellDecks, MembranePatchTestStressInvariantsAreEqualAndExact) {
  // tri-patch.dat: 14 triangles, 5 thickness points held per shell (lshsta 120), of which the
  // triangle uses four (rule row 5). Each triangle has its own axes, so compare the invariants.
  const DeckRun r = test::runDeckFile(test::testDeck("tri-patch.dat"));
  ASSERT_TRUE(r.normal()) << r.run.out;
  const int shells = 14, lshsta = 120;
  const auto w = step(r, ".sgs", 0, static_cast<std::size_t>(shells * lshsta));
  ASSERT_FALSE(w.empty());
  const double e = 200000.0, nu = 0.3, g = e / (2 * (1 + nu)), e1 = e / (1 - nu * nu);
  const double sxx = e1 * (1e-6 + nu * -0.4e-6), syy = e1 * (nu * 1e-6 - 0.4e-6), sxy = g * 1e-6;
  const double i1 = sxx + syy, eq = std::sqrt(sxx * sxx - sxx * syy + syy * syy + 3 * sxy * sxy);
  double i1lo = 1e30, i1hi = -1e30, eqlo = 1e30, eqhi = -1e30;
  for (int s = 0; s < shells; ++s)
    for (int k = 0; k < 4; ++k)
      for (int p = 0; p < 4; ++p) {
        const std::size_t at = static_cast<std::size_t>(s * lshsta + 24 * k + 6 * p);
        const double xx = real(w[at]), yy = real(w[at + 1]), zz = real(w[at + 2]),
                     xy = real(w[at + 3]);
        EXPECT_EQ(zz, 0.0);
        EXPECT_EQ(real(w[at + 4]), 0.0); // no transverse shear
        const double a = xx + yy, b = std::sqrt(xx * xx - xx * yy + yy * yy + 3 * xy * xy);
        i1lo = std::min(i1lo, a), i1hi = std::max(i1hi, a);
        eqlo = std::min(eqlo, b), eqhi = std::max(eqhi, b);
      }
  // Equal across the triangles to 1e-5, within 0.1% of the closed form.
  EXPECT_LT(i1hi - i1lo, 1e-5 * i1) << i1lo << " " << i1hi;
  EXPECT_LT(eqhi - eqlo, 1e-5 * eq) << eqlo << " " << eqhi;
  EXPECT_NEAR(i1lo, i1, 1e-3 * i1);
  EXPECT_NEAR(eqlo, eq, 1e-3 * eq);
  // The fifth thickness point of the state rows, which the triangle does not have, stays 0.
  for (int s = 0; s < shells; ++s)
    for (int c = 0; c < 24; ++c)
      EXPECT_EQ(real(w[static_cast<std::size_t>(s * lshsta + 96 + c)]), 0.0);
}

// A deck of 40 increments run through, and run again from the check point of its increment 20:
// the last step of both runs has the same words in every result file of the shells.
void restartMatchesTheContinuousRun(const std::string &file, std::size_t nodes,
                                    std::size_t layerWords) {
  const std::string deck = test::readFile(test::testDeck(file));
  const std::string ckpo =
      "/ckpo\n" + card(CardText().at(11, 10, 1).at(21, 10, 20).text(31, "save.ckp"));
  const std::string rest = "/rest\n" + card(CardText().text(11, "save.ckp"));
  TempDir full, part;
  const DeckRun a = test::runDeckIn(full, "strip", deck + ckpo);
  ASSERT_TRUE(a.normal()) << a.run.out;
  ASSERT_TRUE(fs::exists(full / "save.ckp"));
  fs::copy_file(full / "save.ckp", part / "save.ckp");
  const DeckRun b = test::runDeckIn(part, "strip", deck + rest);
  ASSERT_TRUE(b.normal()) << b.run.out;
  ASSERT_EQ(a.steps.size(), 40u);
  ASSERT_EQ(b.steps.size(), 20u);
  EXPECT_EQ(b.steps.front().incr, 21);
  // Shells carry everything they need in the layer state, the displacements and (four-node
  // shells) their directors: the same words.
  EXPECT_EQ(step(a, ".dis", 39, 6 * nodes), step(b, ".dis", 19, 6 * nodes));
  EXPECT_EQ(step(a, ".sgs", 39, layerWords), step(b, ".sgs", 19, layerWords));
  EXPECT_EQ(step(a, ".ess", 39, layerWords), step(b, ".ess", 19, layerWords));
  EXPECT_EQ(step(a, ".unb", 39, 6 * nodes), step(b, ".unb", 19, 6 * nodes));
}

TEST(ShellDecks, RestartFromACheckPointContinuesAsTheContinuousRun) {
  // tri-plastic.dat: 40 increments that carry the layers of a shell strip far into plasticity.
  restartMatchesTheContinuousRun("tri-plastic.dat", 10, 8 * 264);
}

TEST(ShellDecks, FourNodeShellsRestartAsTheContinuousRun) {
  // quad-plastic.dat: two plastic strips of four shells each, 20 nodes, 11 thickness points.
  restartMatchesTheContinuousRun("quad-plastic.dat", 20, 8 * 264);
}

// quad-rollup.dat: strips of four-node shells rolled up to a half circle (E = 1e7, Poisson's ratio
// 0, two thickness points). The total strain of a layer point turns with the layer as its stress
// does, so at the end, when the tip shells have turned through a half circle, the strain of every
// point is still its stress over E (Hooke's law at Poisson's ratio 0): compared by their sizes
// (the root of the sum of the squared tensor components, which no turn changes), within 1%, for
// bending strains of about 9e-3. (A total strain that kept the global components of its earlier
// increments would add up strains of ever other directions: at the tip about 0.6 of the size.)
TEST(ShellDecks, FourNodeShellStrainsTurnWithTheirStresses) {
  const DeckRun r = test::runDeckFile(test::testDeck("quad-rollup.dat"));
  ASSERT_TRUE(r.normal()) << r.run.out;
  const int shells = 48, lshsta = 48;
  const std::size_t n = static_cast<std::size_t>(shells * lshsta);
  const auto sg = step(r, ".sgs", r.stepIndex(), n), es = step(r, ".ess", r.stepIndex(), n);
  ASSERT_FALSE(sg.empty());
  ASSERT_FALSE(es.empty());
  // The size of a symmetric tensor from its members xx, yy, zz, xy, yz, zx (shears times f).
  auto size = [](const std::vector<std::uint32_t> &w, std::size_t at, double f) {
    double q = 0;
    for (std::size_t c = 0; c < 6; ++c)
      q += (c < 3 ? 1.0 : 2.0 * f * f) * real(w[at + c]) * real(w[at + c]);
    return std::sqrt(q);
  };
  double worst = 0;
  for (std::size_t at = 0; at < n; at += 6) {
    const double want = size(sg, at, 1.0) / 1e7, got = size(es, at, 0.5);
    EXPECT_GT(want, 8.5e-3) << at / 6;
    worst = std::max(worst, std::abs(got - want) / want);
  }
  EXPECT_LT(worst, 0.01);
}

// The linear analysis and the first increment of the material nonlinear analysis (control 0) of
// an elastic model of shells solve the same equations: the shells take the same initial
// geometry, and their forces, the drilling term's included, are their matrix times the
// displacements. The same load in one increment of control 0 converges in at most five passes
// (the limit set here) and ends where the linear analysis ends.
void linearAndControlZeroAgree(const char *file) {
  const std::string deck = test::readFile(test::testDeck(file));
  TempDir a, b;
  const DeckRun linear = test::runDeckIn(a, "linear", deck);
  const DeckRun zero = test::runDeckIn(b, "zero", test::withAnalysis(deck, 5, 0, 0.0));
  ASSERT_TRUE(linear.normal()) << file << linear.run.out;
  ASSERT_TRUE(zero.normal()) << file << zero.run.out;
  EXPECT_LE(zero.passes(), 5) << file;
  double big = 0, gap = 0;
  for (const auto &[node, at] : linear.internal) {
    const auto u = linear.disp(node, linear.stepIndex()), v = zero.disp(node, zero.stepIndex());
    for (int k = 0; k < 6; ++k) {
      big = std::max(big, std::abs(u[static_cast<size_t>(k)]));
      gap = std::max(gap, std::abs(u[static_cast<size_t>(k)] - v[static_cast<size_t>(k)]));
    }
  }
  EXPECT_LT(gap, 1e-6 * big) << file;
}

TEST(ShellDecks, FourNodeShellsLinearAndControlZeroAgree) {
  for (const char *file :
       {"quad-roof.dat", "quad-pinched-hemisphere-16.dat", "quad-strip-torsion.dat"})
    linearAndControlZeroAgree(file);
}

// The curved roof of triangles: the increment converges in three passes.
TEST(ShellDecks, ThreeNodeShellsLinearAndControlZeroAgree) {
  linearAndControlZeroAgree("tri-roof.dat");
}

// quad-twisted-beam.dat, an elastic strip of warped four-node shells (a quarter turn over its
// length), run under control 2 with each load case taken in one increment and in 20. An elastic
// model ends where its loads take it, whatever the increments: the two runs end their cases at
// the same displacements (the answer is within 2e-4 of the linear one; what the moving geometry
// adds, the tip's shortening under its deflection, is the same in both). That needs the drilling
// term's strain kept from one increment to the next as the layer stresses are: dropped at every
// commit, it left the answer of 20 increments 0.35% away from that of one.
TEST(ShellDecks, FourNodeShellsUnderControlTwoEndWhateverTheIncrements) {
  const std::string deck = test::readFile(test::testDeck("quad-twisted-beam.dat"));
  const std::string card = "\n/anal\n         1        -1       0.0       0.0         2         1"
                           "         1         2         1\n";
  const auto at = deck.find(card);
  ASSERT_NE(at, std::string::npos);
  auto control2 = [&](int n) {
    char c[128];
    std::snprintf(c, sizeof c, "\n/anal\n%10d%10d  1.00e-14  1.00e-09%10d%10d%1d%9d%10d%1d%9d\n",
                  20, 2, 2, 1, 0, n, 2, 0, n);
    return deck.substr(0, at) + c + deck.substr(at + card.size());
  };
  TempDir a, b;
  const DeckRun one = test::runDeckIn(a, "one", control2(1));
  const DeckRun twenty = test::runDeckIn(b, "twenty", control2(20));
  ASSERT_TRUE(one.normal()) << one.run.out;
  ASSERT_TRUE(twenty.normal()) << twenty.run.out;
  ASSERT_EQ(twenty.steps.size(), 40u);
  double big = 0, gap = 0;
  for (const auto &[node, at] : one.internal)
    for (int c = 1; c <= 2; ++c) {
      const auto u = one.disp(node, one.stepIndex(c, 1)),
                 v = twenty.disp(node, twenty.stepIndex(c, 20));
      for (size_t k = 0; k < 6; ++k) {
        big = std::max(big, std::abs(u[k]));
        gap = std::max(gap, std::abs(u[k] - v[k]));
      }
    }
  EXPECT_GT(big, 5e-3);
  EXPECT_LT(gap, 1e-5 * big);
}

// tri-roof.dat, the curved roof of triangles, at a thousandth of its load under control 2, in one
// increment and in 40. The same answer whatever the increments (measured 1e-7 of the largest
// displacement apart): the drilling strain of each corner is kept from one increment to the next,
// as the layer stresses are. Dropped at every commit, it left the answer of 40 increments 0.22%
// of the largest displacement away from that of one (8 x 8 squares: 0.35% at the middle of the
// free edge, 0.64% in 100 increments).
TEST(ShellDecks, ThreeNodeShellsUnderControlTwoEndWhateverTheIncrements) {
  std::string deck = test::readFile(test::testDeck("tri-roof.dat"));
  for (const auto &[from, to] : {std::pair<std::string, std::string>{"-38.349519", "-0.0383495"},
                                 {"-76.699039", "-0.0766990"},
                                 {"-153.39807", "-0.1533981"}})
    for (std::size_t at = deck.find(from); at != std::string::npos; at = deck.find(from, at))
      deck.replace(at, from.size(), to);
  const std::string card = "\n/anal\n         1        -1        0.        0.         1         10"
                           "        1\n";
  const auto at = deck.find(card);
  ASSERT_NE(at, std::string::npos);
  auto control2 = [&](int n) {
    char c[96];
    std::snprintf(c, sizeof c, "\n/anal\n%10d%10d  1.00e-12  1.00e-09%10d%10d%1d%9d\n", 20, 2, 1, 1,
                  0, n);
    return deck.substr(0, at) + c + deck.substr(at + card.size());
  };
  TempDir a, b;
  const DeckRun one = test::runDeckIn(a, "one", control2(1));
  const DeckRun forty = test::runDeckIn(b, "forty", control2(40));
  ASSERT_TRUE(one.normal()) << one.run.out;
  ASSERT_TRUE(forty.normal()) << forty.run.out;
  ASSERT_EQ(forty.steps.size(), 40u);
  double big = 0, gap = 0;
  for (const auto &[node, at] : one.internal) {
    const auto u = one.disp(node, one.stepIndex()), v = forty.disp(node, forty.stepIndex());
    for (size_t k = 0; k < 6; ++k) {
      big = std::max(big, std::abs(u[k]));
      gap = std::max(gap, std::abs(u[k] - v[k]));
    }
  }
  EXPECT_GT(big, 2e-4);
  EXPECT_LT(gap, 1e-5 * big);
}

} // namespace
} // namespace tamos
