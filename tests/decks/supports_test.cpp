// End-to-end incremental runs of a mass on a sliding support and on a rubber bearing under a
// lateral force, checked against the equilibrium worked out by hand.
//
// The mass (node 2) stands 1 above the ground node 1; the elements run from the ground up, so
// their local x axis is global Z, and the orientation vector (1, 0, 0) makes local z = global X:
// the supports act in their local direction 3, the lateral force is along X, and node 2 is free
// in X only. A linear spring of stiffness 10 in parallel (a type-31 fixing whose break force is
// never reached) keeps the structure stable while the support slides.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/deckfixture.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::CardText;
using test::readFile;
using test::RunResult;
using test::TempDir;

std::string card(const CardText &c) {
  return c.str() + "\n";
}

// A real of at most 10 columns with its decimal point.
std::string real(double v) {
  char buf[32];
  for (int p = 10; p >= 1; --p) {
    std::snprintf(buf, sizeof buf, "%#.*g", p, v);
    if (std::strlen(buf) <= 10) return buf;
  }
  ADD_FAILURE() << "no 10-column form for " << v;
  return "0.";
}

// Ground node 1 clamped, node 2 at (0, 0, 1) free in X only.
std::string mass() {
  return "$ 000021\n/titl\nmass on a lateral support\n/node\n" +
         card(CardText().ints({1, 2, 1}).at(76, 10, "0.").at(86, 10, "0.").at(96, 10, "1.")) +
         "/supp\n" + card(CardText().at(1, 10, 1).text(11, "111111")) +
         card(CardText().at(1, 10, 2).text(11, "011111"));
}

// A /hsup card: property id, variant, the eight reals; then the orientation card (1, 0, 0).
std::string hsup(int id, int variant, std::vector<double> w) {
  CardText c;
  c.ints({id, 3, variant});
  for (size_t k = 0; k < w.size(); ++k) c.at(31 + 10 * static_cast<int>(k), 10, real(w[k]));
  c.at(111, 5, 1);
  return card(c) + card(CardText().at(1, 10, "1.").at(11, 10, "0.").at(21, 10, "0."));
}

// The parallel spring: a fixing of stiffness k that breaks at 1e20.
std::vector<double> spring(double k) {
  return {k, 0, k, 1e20, 1e20};
}

std::string elements(int n) {
  std::string d = "/elem\n";
  for (int e = 1; e <= n; ++e) d += card(CardText().ints({e, 0, 0, e, 1, 2}));
  return d;
}

// Lateral force items of load set `set` on node 2.
std::string force(int set, double v) {
  return card(CardText().ints({set, 2, 0, 1, 1}).at(51, 10, real(v)));
}

struct Case {
  int set, incr;
};

std::string anal(std::vector<Case> cases, double rtol) {
  CardText c;
  c.ints({50, 0}).at(21, 10, real(rtol)).at(31, 10, real(rtol));
  c.at(41, 10, static_cast<long long>(cases.size()));
  for (size_t k = 0; k < cases.size(); ++k) {
    const int col = 51 + 20 * static_cast<int>(k);
    c.at(col, 10, cases[k].set).at(col + 10, 1, 0).at(col + 11, 9, cases[k].incr);
  }
  std::string d = "/anal\n" + card(c) + "/dpri\n";
  for (size_t k = 0; k < cases.size(); ++k)
    d += card(CardText().ints({static_cast<long long>(k + 1), 1}));
  return d;
}

// X displacement of node 2 in every displacement table of the listing, in order.
std::vector<double> lateral(const std::string &lst) {
  std::vector<double> out;
  std::istringstream in(lst);
  std::string l;
  bool table = false;
  while (std::getline(in, l)) {
    if (l == " /*   displacements   */") {
      table = true;
      continue;
    }
    if (!table) continue;
    const size_t first = l.find_first_not_of(' ');
    if (first == std::string::npos || !std::isdigit(static_cast<unsigned char>(l[first]))) continue;
    for (char &ch : l)
      if (ch == 'D') ch = 'E';
    std::istringstream row(l);
    int id = 0;
    double x = 0;
    row >> id >> x;
    if (id == 2) {
      out.push_back(x);
      table = false;
    }
  }
  return out;
}

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

void expectPath(const std::vector<double> &got, const std::vector<double> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-5) << "step " << k + 1;
}

// Friction support of type 32 (k0 = 1000, stoppers of stiffness 200 at +-0.5, friction 10,
// break force 1000): with the spring, P = 1010 u in stick up to the friction force, then
// P = 10 + 10 u while sliding, and P = 10 + 200 (u - 0.5) + 10 u on the stopper. Loaded to 24
// in four increments: u = 6/1010, 0.2 (sliding), 108/210 and 114/210 (on the stopper).
TEST(SupportDecks, MassSlidesPastTheFrictionForceOntoTheStopper) {
  const std::string deck = mass() + "/hsup\n" + hsup(1, 1, {1000, 200, 0, 10, 1000, 5, 0.5, -0.5}) +
                           hsup(2, 2, spring(10)) + elements(2) + "/forc\n" + force(1, 24) +
                           anal({{1, 4}}, 1e-12);
  TempDir dir;
  const RunResult r = test::runDeck(dir, "fric", deck);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" Normal termination "), std::string::npos) << r.out;
  expectPath(lateral(readFile(dir / "fric.lst")), {6.0 / 1010, 0.2, 108.0 / 210, 114.0 / 210});
}

// A fixing of type 31 (stiffness 1000, break force 15, then friction 10 with stick stiffness
// 1000) beside a spring of 1000. Case 1 loads to 36 in three increments: the fixing holds at 12
// and 24 (u = P / 2000); at 36 it has broken, decayed to the friction force and slides:
// u = (36 - 10) / 1000. Case 2 takes 45 off in three increments: sticking again from 0.026 the
// force falls by 2000 per unit, u = 0.026 - 15/2000 and 0.026 - 30/2000; at -9 the support
// slides back at -10 and u = (-9 + 10) / 1000.
TEST(SupportDecks, FixingBreaksThenSlidesBothWays) {
  const std::string deck = mass() + "/hsup\n" + hsup(1, 2, {1000, 0, 1000, 15, 10}) +
                           hsup(2, 2, spring(1000)) + elements(2) + "/forc\n" + force(1, 36) +
                           force(2, -45) + anal({{1, 3}, {2, 3}}, 1e-12);
  TempDir dir;
  const RunResult r = test::runDeck(dir, "fix", deck);
  ASSERT_EQ(r.status, 0) << r.out;
  expectPath(lateral(readFile(dir / "fix.lst")), {0.006, 0.012, 0.026, 0.0185, 0.011, 0.001});
}

// A rubber bearing of kind 2, grade 12, unit code 1, area 100 and rubber thickness 1 under a
// lateral force of 100 in one increment: it ends on the skeleton where 100 TMAX(u) = 100, that
// is 1.81 u - 0.723 u^2 + 0.228 u^3 = 1. The committing pass writes its two lines once; the
// secant stiffness to the skeleton needs a dozen passes for the tight tolerance.
TEST(SupportDecks, MassOnARubberBearing) {
  const std::string deck =
      mass() + "/nsp2\n" +
      card(CardText().ints({1, 3, 2, 12, 1}).at(51, 10, "100.").at(61, 10, "1.").at(71, 5, 1)) +
      card(CardText().at(1, 10, "1.").at(11, 10, "0.").at(21, 10, "0.")) + elements(1) + "/forc\n" +
      force(1, 100) + anal({{1, 1}}, 1e-14);
  TempDir dir;
  const RunResult r = test::runDeck(dir, "brg", deck);
  ASSERT_EQ(r.status, 0) << r.out;
  // The root of the skeleton polynomial by bisection.
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    const double u = (lo + hi) / 2;
    (1.81 * u - 0.723 * u * u + 0.228 * u * u * u < 1 ? lo : hi) = u;
  }
  const std::string lst = readFile(dir / "brg.lst");
  const std::vector<double> u = lateral(lst);
  ASSERT_EQ(u.size(), 1u);
  EXPECT_NEAR(u[0], lo, 1e-5);
  EXPECT_EQ(count(lst, "--QUIT:      KST=  3"), 1u);
  // Until the first commit the bearing's state is new in every call: its echo comes with the
  // stiffness and the force of every pass.
  EXPECT_EQ(count(lst, "KIND OF BEARING =         2\n"), 2 * count(lst, " iteration="));
}

} // namespace
} // namespace tamos
