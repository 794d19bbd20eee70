// End-to-end runs with springs, gaps and links: a beam on two springs against hand statics in
// the linear and the incremental analysis, a gap that closes under a load applied in
// increments, and a link without play that yields and unloads along a load path.
//
// The elastic beams bend with a constant curvature and shear with G A (shear factor 1), so a
// member of length a fixed against rotation at one end and loaded by Q across its other end
// deflects Q a^3 / (4 E I) + Q a / (G A) there (one element: the cantilever formula
// Q a^3 / (3 E I) (1 - 1 / (4 n^2)) with n = 1) and turns by Q a^2 / (2 E I); n elements:
// Q L^3 / (3 E I) (1 - 1 / (4 n^2)) + Q L / (G A). G = E / 2.6 (Poisson's ratio 0.3).
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/deckfixture.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::CardText;
using test::readFile;
using test::TempDir;

constexpr double kE = 2.05e5, kArea = 5000, kIy = 4.57e7, kIz = 2.0e7, kTor = 9.0e7;
constexpr double kG = kE / 2.6;

std::string card(const CardText &c) {
  return c.str() + "\n";
}

// A real of at most 10 columns that carries its decimal point.
std::string real(double v) {
  char buf[32];
  for (int p = 10; p >= 1; --p) {
    std::snprintf(buf, sizeof buf, "%#.*g", p, v);
    if (std::strlen(buf) <= 10) return buf;
  }
  ADD_FAILURE() << "no 10-column form for " << v;
  return "0.";
}

std::string node(int id, double x, double y, double z) {
  return card(
      CardText().ints({id, 0, 0}).at(31, 15, real(x)).at(46, 15, real(y)).at(61, 15, real(z)));
}

std::string supp(int id, const std::string &digits) {
  return card(CardText().at(1, 10, id).text(11, digits));
}

std::string elem(int id, int prop, int i, int j) {
  return card(CardText().ints({id, 0, 0, prop, i, j}));
}

// Linear material 1 and the elastic beam property 1 along x (local z = global z).
std::string beamProperty() {
  return "/mate\n" + card(CardText().ints({1, -1}).at(21, 10, "0.3").at(51, 10, real(kE))) +
         "/prop\n" +
         card(CardText()
                  .ints({1, 1})
                  .at(21, 10, real(kArea))
                  .at(31, 10, real(kIy))
                  .at(41, 10, real(kIz))
                  .at(51, 10, real(kTor)));
}

std::string force(int set, int n, int dir, double v) {
  return card(CardText().ints({set, n, 0, 0, dir}).at(51, 10, real(v)));
}

std::string anal(int niter, int kanal, int incr) {
  CardText c;
  c.ints({niter, kanal}).at(21, 10, "0.").at(31, 10, "0.").at(41, 10, 1);
  c.at(51, 10, 1).at(61, 1, 0).at(62, 9, incr);
  return "/anal\n" + card(c);
}

std::string everyStep() {
  return "/dpri\n" + card(CardText().ints({1, 1})) + "/rpri\n" + card(CardText().ints({1, 1}));
}

using Row = std::array<double, 6>;
using Table = std::map<int, Row>; // user node id -> six values

// Every table of six values per node that follows a line equal to `title`, in listing order.
std::vector<Table> tables(const std::string &lst, const std::string &title) {
  std::vector<Table> out;
  const std::vector<std::string> ls = test::splitLines(lst);
  auto blank = [](const std::string &l) { return l.find_first_not_of(' ') == std::string::npos; };
  for (size_t i = 0; i < ls.size(); ++i) {
    if (ls[i] != title) continue;
    Table t;
    size_t k = i + 1;
    while (k < ls.size() && (blank(ls[k]) || !std::isdigit(static_cast<unsigned char>(
                                                 ls[k][ls[k].find_first_not_of(' ')]))))
      ++k;
    for (; k < ls.size() && !blank(ls[k]); ++k) {
      std::string s = ls[k];
      for (char &c : s)
        if (c == 'D') c = 'E';
      std::istringstream in(s);
      int id = 0;
      Row r{};
      in >> id;
      for (double &v : r) in >> v;
      t[id] = r;
    }
    out.push_back(t);
  }
  return out;
}

std::vector<Table> displacements(const std::string &lst) {
  return tables(lst, " /*   displacements   */");
}
std::vector<Table> unbalance(const std::string &lst) {
  return tables(lst, " unbalance force");
}

// ---- a beam on two springs

// Beam nodes 1, 2, 3 at x = 0, 2000, 4000; nodes 11 and 13 fixed 1000 below nodes 1 and 3, each
// joined to them by a scal spring whose local x (its first stiffness) is the global z axis. The
// load P acts down at node 2; the beam is held out of its plane and along x at node 2.
std::string springBeamDeck(int kanal, double k, double p) {
  std::string d = "$ 000031\n/titl\nbeam on two springs\n/node\n";
  d += node(1, 0, 0, 0) + node(2, 2000, 0, 0) + node(3, 4000, 0, 0);
  d += node(11, 0, 0, -1000) + node(13, 4000, 0, -1000);
  d += "/supp\n" + supp(1, "010101") + supp(2, "110101") + supp(3, "010101") + supp(11, "111111") +
       supp(13, "111111");
  d += beamProperty();
  d += "/scal\n" + card(CardText().ints({2, 0}).at(21, 10, real(k)).at(81, 5, 1)) +
       card(CardText().at(1, 10, "1.").at(11, 10, "0.").at(21, 10, "0."));
  d += "/elem\n" + elem(1, 1, 1, 2) + elem(2, 1, 2, 3) + elem(11, 2, 11, 1) + elem(13, 2, 13, 3);
  d += "/forc\n" + force(1, 2, 3, -p);
  d += anal(10, kanal, kanal < 0 ? 1 : 2) + everyStep();
  return d;
}

TEST(LinkDecks, BeamOnTwoSpringsCarriesHalfTheLoadOnEachSpring) {
  const double k = 1000, p = 10000, a = 2000;
  const double q = p / 2; // each spring's share
  const double sink = q / k;
  const double bend = q * a * a * a / (4 * kE * kIy) + q * a / (kG * kArea);
  const double turn = q * a * a / (2 * kE * kIy);
  for (int kanal : {-1, 0}) {
    SCOPED_TRACE(kanal);
    TempDir dir;
    const test::RunResult r = test::runDeck(dir, "sb", springBeamDeck(kanal, k, p));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string lst = readFile(dir / "sb.lst");
    const std::vector<Table> d = displacements(lst);
    const std::vector<Table> u = unbalance(lst);
    ASSERT_EQ(d.size(), kanal < 0 ? 1u : 2u);
    ASSERT_EQ(u.size(), d.size());
    for (size_t s = 0; s < d.size(); ++s) {
      const double f = kanal < 0 ? 1.0 : (s + 1) / 2.0; // share of the load in the step
      const Table &t = d[s];
      EXPECT_NEAR(t.at(1)[2], -f * sink, 1e-4 * sink) << s;
      EXPECT_NEAR(t.at(3)[2], -f * sink, 1e-4 * sink) << s;
      EXPECT_NEAR(t.at(2)[2], -f * (sink + bend), 1e-4 * (sink + bend)) << s;
      EXPECT_NEAR(t.at(1)[4], f * turn, 1e-4 * turn) << s; // the ends turn towards the middle
      EXPECT_NEAR(t.at(3)[4], -f * turn, 1e-4 * turn) << s;
      EXPECT_NEAR(t.at(1)[0], 0.0, 1e-9) << s;
      EXPECT_EQ(t.at(11), Row{}) << s;
      // Each spring hands half the load to its fixed node; the beam nodes are in balance.
      EXPECT_NEAR(u[s].at(11)[2], -f * q, 1e-3 * q) << s;
      EXPECT_NEAR(u[s].at(13)[2], -f * q, 1e-3 * q) << s;
      EXPECT_NEAR(u[s].at(1)[2], 0.0, 1e-6 * q) << s;
      EXPECT_NEAR(u[s].at(2)[2], 0.0, 1e-6 * q) << s;
    }
  }
}

// ---- a gap closing under a growing load

// A cantilever of four beams (nodes 1 to 5 along x, L = 4000, node 1 clamped) whose tip hangs
// 500 above the fixed node 6; a gap joins them and closes when their distance falls to 490,
// i.e. after a tip deflection of 10. The tip load grows in four increments.
std::string gapDeck(double p, double kGap) {
  std::string d = "$ 000032\n/titl\ngap under a cantilever tip\n/node\n";
  d += card(CardText()
                .ints({1, 5, 1})
                .at(31, 15, "0.")
                .at(46, 15, "0.")
                .at(61, 15, "0.")
                .at(76, 10, "1000.")
                .at(86, 10, "0.")
                .at(96, 10, "0."));
  d += node(6, 4000, 0, -500);
  d += "/supp\n" + supp(1, "111111") + supp(6, "111111");
  d += beamProperty();
  d += "/gap\n" +
       card(CardText().at(1, 10, 2).at(11, 10, "490.").at(21, 10, real(kGap)).at(31, 10, "1."));
  d += "/elem\n" + card(CardText().ints({1, 4, 1, 1, 1, 2})) + elem(11, 2, 5, 6);
  d += "/forc\n" + force(1, 5, 3, -p);
  d += anal(20, 0, 4) + everyStep();
  return d;
}

// The linear analysis forms its one stiffness with each gap as its initial distance leaves it: a
// gap closed from the start carries its share, an open one none; either way the solution is in
// equilibrium.
TEST(LinkDecks, LinearAnalysisTakesEachGapAsItStarts) {
  const double p = 10000, kGap = 1000, len = 4000;
  const double flex = len * len * len / (3 * kE * kIy) * (1 - 1.0 / 64) + len / (kG * kArea);
  const double kb = 1 / flex;
  for (const bool closed : {true, false}) {
    std::string deck = gapDeck(p, kGap);
    // The gap length on the /gap card: 510 closes the 500 of the initial distance, 490 not.
    const std::string open = "      490.";
    deck.replace(deck.find(open), open.size(), closed ? "      510." : open);
    const std::string incremental = anal(20, 0, 4);
    deck.replace(deck.find(incremental), incremental.size(), anal(20, -1, 1));
    TempDir dir;
    const test::RunResult r = test::runDeck(dir, "lg", deck);
    ASSERT_EQ(r.status, 0) << r.out;
    const double w = p / (kb + (closed ? kGap : 0.0));
    const std::vector<Table> disp =
        tables(test::readFile(dir / "lg.lst"), " /*   displacements   */");
    ASSERT_EQ(disp.size(), 1u);
    const double uz = disp[0].at(5)[2];
    EXPECT_NEAR(uz, -w, 1e-4 * w) << (closed ? "closed" : "open");
  }
}

TEST(LinkDecks, GapClosesUnderAGrowingLoadAndThenShares) {
  const double p = 10000, kGap = 1000, gap = 10, len = 4000;
  const double flex = len * len * len / (3 * kE * kIy) * (1 - 1.0 / 64) + len / (kG * kArea);
  const double kb = 1 / flex; // tip stiffness of the cantilever
  TempDir dir;
  const test::RunResult r = test::runDeck(dir, "gp", gapDeck(p, kGap));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "gp.lst");
  const std::vector<Table> d = displacements(lst);
  const std::vector<Table> u = unbalance(lst);
  ASSERT_EQ(d.size(), 4u);
  ASSERT_EQ(u.size(), 4u);
  ASSERT_LT(kb * gap, p / 2); // the gap closes in the second increment
  ASSERT_GT(kb * gap, p / 4);
  for (int s = 1; s <= 4; ++s) {
    const double load = p * s / 4;
    const bool closed = load > kb * gap;
    // Open: the cantilever alone. Closed: the rest of the load beyond closing on both.
    const double w = closed ? gap + (load - kb * gap) / (kb + kGap) : load / kb;
    const double fGap = closed ? (w - gap) * kGap : 0.0;
    const Table &t = d[static_cast<size_t>(s - 1)];
    EXPECT_NEAR(t.at(5)[2], -w, 1e-4 * w) << s;
    EXPECT_EQ(t.at(6), Row{}) << s;
    // The fixed node under the gap takes the gap's force, the clamp the rest.
    EXPECT_NEAR(u[static_cast<size_t>(s - 1)].at(6)[2], -fGap, 1e-3 * load) << s;
    EXPECT_NEAR(u[static_cast<size_t>(s - 1)].at(1)[2], -(load - fGap), 1e-3 * load) << s;
  }
}

// ---- a link law along a load path

// Node 2 hangs on a pivo link without play (k1 = 100, k2 = 10, Fy = 50: yield at a deformation
// of 0.5) from the fixed node 1 and is loaded along the link; its other dofs are held. The load
// goes to 60 in three increments (the link yields: deformation 0.5 + 10 / k2 = 1.5), then a
// second case takes 45 off again in three: the link unloads along k1 from its new yield point.
TEST(LinkDecks, PivoLinkYieldsAndUnloadsElastically) {
  std::string d = "$ 000033\n/titl\npivo link along a load path\n/node\n";
  d += node(1, 0, 0, 0) + node(2, 0, 0, 100);
  d += "/supp\n" + supp(1, "111111") + supp(2, "110111");
  d += "/pivo\n" +
       card(CardText()
                .ints({3, 1})
                .at(21, 10, "0.")
                .at(31, 10, "100.")
                .at(41, 10, "10.")
                .at(51, 10, "50.")
                .at(61, 5, 1)) +
       card(CardText().at(1, 10, "1.").at(11, 10, "0.").at(21, 10, "0."));
  d += "/elem\n" + elem(1, 3, 1, 2);
  d += "/forc\n" + force(1, 2, 3, 60) + force(2, 2, 3, -45);
  CardText a;
  a.ints({30, 0}).at(21, 10, "0.").at(31, 10, "0.").at(41, 10, 2);
  a.at(51, 10, 1).at(61, 1, 0).at(62, 9, 3).at(71, 10, 2).at(81, 1, 0).at(82, 9, 3);
  d += "/anal\n" + card(a);
  d += "/dpri\n" + card(CardText().ints({1, 1})) + card(CardText().ints({2, 1}));
  TempDir dir;
  const test::RunResult r = test::runDeck(dir, "pv", d);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<Table> t = displacements(readFile(dir / "pv.lst"));
  ASSERT_EQ(t.size(), 6u);
  // Loads 20, 40, 60, then 45, 30, 15.
  const double expected[] = {20 / 100.0,       40 / 100.0,       0.5 + 10 / 10.0,
                             1.5 - 15 / 100.0, 1.5 - 30 / 100.0, 1.5 - 45 / 100.0};
  for (int s = 0; s < 6; ++s)
    EXPECT_NEAR(t[static_cast<size_t>(s)].at(2)[2], expected[s], 1e-6) << s;
}

} // namespace
} // namespace tamos
