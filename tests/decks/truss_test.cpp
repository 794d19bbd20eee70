// End-to-end runs of general trusses and axial members against hand statics: a three-bar truss
// (linear, in increments, as the link-frame variant), the same truss with an elasto-plastic
// middle bar carried past its yield load, a shallow two-bar truss under large displacements and
// an axial member in a linear analysis.
//
// The three-bar truss: bars from the supports (-H, H), (0, H) and (H, H) to the joint at the
// origin, all of axial rigidity EA, side bars at 45 degrees. Under a horizontal force Q and a
// vertical force P (positive up) at the joint:
//   u = Q H / (2 EA sin^2 c cos c),  v = P H / (EA (1 + 2 cos^3 c)),  c = 45 degrees,
// and the bar forces (tension positive) N1 = EA (u - v) / (2H), N2 = -EA v / H,
// N3 = -EA (u + v) / (2H).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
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
using test::RunResult;
using test::TempDir;

// ---- deck text

std::string card(const CardText &c) {
  return c.str() + "\n";
}

// A real in at most 10 columns with a decimal point (no implied decimals).
std::string real(double v) {
  char buf[32];
  for (int p = 10; p >= 1; --p) {
    std::snprintf(buf, sizeof buf, "%#.*g", p, v);
    if (std::string(buf).size() <= 10) return buf;
  }
  ADD_FAILURE() << "no 10-column form for " << v;
  return "0.";
}

std::string node(int id, double x, double y) {
  char b[64];
  std::snprintf(b, sizeof b, "%.4f", x);
  std::string xs = b;
  std::snprintf(b, sizeof b, "%.4f", y);
  return card(CardText().ints({id}).at(31, 15, xs).at(46, 15, std::string(b)).at(61, 15, "0."));
}

std::string support(int id, const char *digits) {
  return card(CardText().at(1, 10, id).text(11, digits));
}

std::string element(int id, int prop, int n1, int n2) {
  return card(CardText().ints({id, 0, 0, prop, n1, n2}));
}

// /gtru card: axial material only, area, variant flag.
std::string gtru(int id, int mat, double area, int variant = 0) {
  return card(CardText().ints({id, mat, 0, 0}).at(41, 10, real(area)).at(71, 10, variant));
}

std::string force(int set, int n, int dir, double v) {
  return card(CardText().ints({set, n, 0, 0, dir}).at(51, 10, real(v)));
}

// /anal with one load case of load set 1 in `incr` increments.
std::string anal(int niter, int kanal, int incr) {
  return "/anal\n" + card(CardText()
                              .ints({niter, kanal})
                              .at(21, 10, "0.")
                              .at(31, 10, "0.")
                              .at(41, 10, 1)
                              .at(51, 10, 1)
                              .at(61, 1, 0)
                              .at(62, 9, incr));
}

std::string prints() {
  return "/dpri\n" + card(CardText().ints({1, 1})) + "/fpri\n" + card(CardText().ints({1, 1})) +
         "/rpri\n" + card(CardText().ints({1, 1}));
}

constexpr double kH = 1000.0, kArea = 100.0, kE = 2.0e5, kEA = kE * kArea;

// The three-bar truss; the material card(s) come from the caller (material 1 for the side bars,
// material `midMat` for the middle bar).
std::string threeBar(const std::string &materials, int midMat, int variant, double q, double p) {
  std::string d = "$ 000017\n/titl\nthree-bar truss\n/node\n";
  d += node(1, -kH, kH) + node(2, 0, kH) + node(3, kH, kH) + node(4, 0, 0);
  d += "/supp\n" + support(1, "111111") + support(2, "111111") + support(3, "111111") +
       support(4, "001111");
  d += "/mate\n" + materials;
  d += "/gtru\n" + gtru(1, 1, kArea, variant) + gtru(2, midMat, kArea, variant);
  d += "/elem\n" + element(1, 1, 1, 4) + element(2, 2, 2, 4) + element(3, 1, 3, 4);
  d += "/forc\n";
  if (q != 0) d += force(1, 4, 1, q);
  if (p != 0) d += force(1, 4, 2, p);
  return d;
}

std::string linearSteel() {
  return card(CardText().ints({1, -1}).at(21, 10, "0.3").at(51, 10, real(kE)));
}

// ---- what a run leaves in the listing

using Row = std::array<double, 6>;
using Table = std::map<int, Row>;

double number(std::string s) {
  for (char &c : s)
    if (c == 'D') c = 'E';
  return std::stod(s);
}

bool blank(const std::string &s) {
  return s.find_first_not_of(' ') == std::string::npos;
}

// The listing gives displacements to five significant digits and forces to two decimals.

// Every table of six values per id that follows a line equal to `title`; for the element forces
// the second end's line (starting with "-") is stored under minus the id.
std::vector<Table> tables(const std::string &lst, const std::string &title) {
  std::vector<Table> out;
  const std::vector<std::string> ls = test::splitLines(lst);
  for (size_t i = 0; i < ls.size(); ++i) {
    if (ls[i] != title) continue;
    Table t;
    size_t k = i + 1;
    while (k < ls.size() &&
           (blank(ls[k]) ||
            !(std::isdigit(static_cast<unsigned char>(ls[k][ls[k].find_first_not_of(' ')])))))
      ++k;
    int last = 0;
    for (; k < ls.size() && !blank(ls[k]); ++k) {
      std::istringstream in(ls[k]);
      std::string first;
      in >> first;
      const int id = first == "-" ? -last : std::stoi(first);
      if (first != "-") last = id;
      Row r{};
      for (double &v : r) {
        std::string w;
        in >> w;
        v = number(w);
      }
      t[id] = r;
    }
    out.push_back(t);
  }
  return out;
}

std::vector<Table> displacements(const std::string &lst) {
  return tables(lst, " /*   displacements   */");
}
std::vector<Table> elementForces(const std::string &lst) {
  return tables(lst, " /*   element forces   */");
}

// Axial force of element id (tension positive) from its end forces, both ends checked.
double axial(const Table &f, int id) {
  const Row &a = f.at(id), &b = f.at(-id);
  EXPECT_NEAR(a[0], -b[0], 0.011) << id;
  for (int k = 1; k < 6; ++k) {
    EXPECT_NEAR(a[k], 0.0, 0.011) << id;
    EXPECT_NEAR(b[k], 0.0, 0.011) << id;
  }
  return b[0];
}

// ---- the three-bar truss

TEST(TrussDecks, ThreeBarTrussAgainstHandStatics) {
  const double q = 1000.0, p = -2000.0;
  const double c = std::sqrt(0.5);
  const double u = q * kH / (2 * kEA * 0.5 * c), v = p * kH / (kEA * (1 + 2 * c * c * c));
  const double n[3] = {kEA * (u - v) / (2 * kH), -kEA * v / kH, -kEA * (u + v) / (2 * kH)};
  // By hand statics the middle bar carries no share of Q and the side bars +-Q / (2 sin c).
  EXPECT_NEAR(n[0] - n[2], 2 * q / (2 * c), 1e-9);

  struct Case {
    int kanal, incr, variant;
  };
  for (const Case &k : {Case{-1, 1, 0}, Case{-1, 1, 1}, Case{0, 4, 0}, Case{0, 3, 1}}) {
    SCOPED_TRACE("kanal " + std::to_string(k.kanal) + " variant " + std::to_string(k.variant));
    TempDir dir;
    const std::string deck =
        threeBar(linearSteel(), 1, k.variant, q, p) + anal(5, k.kanal, k.incr) + prints();
    const RunResult r = test::runDeck(dir, "tb", deck);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string lst = readFile(dir / "tb.lst");
    EXPECT_NE(r.out.find("Normal termination"), std::string::npos) << r.out;

    const std::vector<Table> d = displacements(lst), f = elementForces(lst);
    ASSERT_EQ(d.size(), static_cast<size_t>(k.incr));
    ASSERT_EQ(f.size(), static_cast<size_t>(k.incr));
    for (int s = 1; s <= k.incr; ++s) {
      const double share = static_cast<double>(s) / k.incr;
      const Row &joint = d[static_cast<size_t>(s - 1)].at(4);
      EXPECT_NEAR(joint[0], share * u, 1e-4 * std::abs(share * u)) << s;
      EXPECT_NEAR(joint[1], share * v, 1e-4 * std::abs(share * v)) << s;
      for (int c2 = 2; c2 < 6; ++c2) EXPECT_EQ(joint[c2], 0.0);
      for (int id = 1; id <= 3; ++id)
        EXPECT_NEAR(axial(f[static_cast<size_t>(s - 1)], id), share * n[id - 1], 0.011) << s;
    }
    // The supports take the loads back.
    EXPECT_NE(lst.find("  -1000.       2000.       0.000       0.000       0.000       0.000"),
              std::string::npos);
  }
}

// ---- elasto-plastic middle bar

// The middle bar is of trilinear steel with yield stress 200 (yield force Ny = 20000, strain
// 0.001) on a plateau; the side bars stay elastic. The middle bar yields at P1 = Ny (1 + 2 cos^3
// c) = 34142; above it its force stays at Ny and the side bars carry N = (P - Ny) / (2 cos c), up
// to the limit load Ny (1 + 2 cos c) = 48284. The reader lifts a flat second branch to 1.001
// sig1, so the plateau rises with the slope E2 = 0.2 / 0.019: with the strain of the middle bar
// e = |v| / H and the side bars' e cos^2 c,
//   P = A (200 + E2 (e - 0.001)) + 2 EA cos^3 c e.
TEST(TrussDecks, ElastoPlasticMiddleBarHoldsItsYieldForce) {
  const double c = std::sqrt(0.5), ny = 200.0 * kArea, step = 4000.0;
  const double e2 = (1.001 * 200.0 - 200.0) / (0.02 - 0.001);
  const int incr = 11;
  const std::string materials = linearSteel() + card(CardText().ints({2, 0}).at(21, 10, "0.")) +
                                card(CardText()
                                         .at(1, 10, "200.")
                                         .at(11, 10, "0.001")
                                         .at(21, 10, "200.")
                                         .at(31, 10, "0.02")
                                         .at(41, 10, "300.")
                                         .at(51, 10, "0.05"));
  TempDir dir;
  const std::string deck =
      threeBar(materials, 2, 0, 0.0, -step * incr) + anal(20, 0, incr) + prints();
  const RunResult r = test::runDeck(dir, "ep", deck);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "ep.lst");
  const std::vector<Table> d = displacements(lst), f = elementForces(lst);
  ASSERT_EQ(d.size(), static_cast<size_t>(incr));
  ASSERT_EQ(f.size(), static_cast<size_t>(incr));
  const double p1 = ny * (1 + 2 * c * c * c);
  int plastic = 0;
  for (int s = 1; s <= incr; ++s) {
    SCOPED_TRACE(s);
    const double pl = step * s;
    const double v = d[static_cast<size_t>(s - 1)].at(4)[1];
    const Table &fs = f[static_cast<size_t>(s - 1)];
    const double nm = axial(fs, 2), ns = axial(fs, 1);
    EXPECT_NEAR(axial(fs, 3), ns, 0.011);
    double e = pl / (kEA * (1 + 2 * c * c * c)); // elastic
    if (pl > p1) {
      ++plastic;
      e = (pl - ny + kArea * e2 * 0.001) / (kArea * e2 + 2 * kEA * c * c * c);
      EXPECT_NEAR(nm, kArea * (200.0 + e2 * (e - 0.001)), 0.011);
      EXPECT_LT(nm, ny + 1.0) << "the plateau";
    } else {
      EXPECT_NEAR(nm, kEA * e, 0.011);
    }
    EXPECT_NEAR(v, -e * kH, 1e-4 * e * kH);
    EXPECT_NEAR(ns, kEA * c * c * e, 0.011);
  }
  EXPECT_EQ(plastic, 3);
}

// ---- a perfectly plastic chain under an enforced displacement

// Two equal bars in series along x, node 1 fixed, node 3 pulled by an enforced displacement,
// node 2 free along x: one free equation. The material is bilinear with flat hardening lines,
// yield stress 200 at the strain 0.001 in both directions, so each bar's force is at most
// Ny = 200 x 100 = 20000 in magnitude. Case 1 pulls node 3 to 3 in three increments: the bars
// yield together at 2, and beyond it neither bar has any stiffness left, so the free equation's
// pivot is zero. Each further case moves node 3 by the given amount in one increment.
std::string plasticChain(const std::vector<double> &moves) {
  std::string d = "$ 000017\n/titl\nperfectly plastic chain\n/node\n";
  d += node(1, 0, 0) + node(2, kH, 0) + node(3, 2 * kH, 0);
  d += "/supp\n" + support(1, "111111") + support(2, "011111") + support(3, "011111");
  d += "/mate\n" + card(CardText().ints({1, 30}).at(21, 10, "0.3")) +
       card(CardText()
                .at(1, 10, "200.")
                .at(11, 10, "0.001")
                .at(21, 10, "200.")
                .at(31, 10, "0.001")
                .at(41, 10, "0.")
                .at(51, 10, "0."));
  d += "/gtru\n" + gtru(1, 1, kArea);
  d += "/elem\n" + element(1, 1, 1, 2) + element(2, 1, 2, 3);
  d += "/endi\n" + force(1, 3, 1, 3.0);
  for (size_t k = 0; k < moves.size(); ++k) d += force(static_cast<int>(k) + 2, 3, 1, moves[k]);
  CardText c;
  c.ints({20, 0}).at(21, 10, "0.").at(31, 10, "0.");
  c.at(41, 10, static_cast<long long>(moves.size() + 1));
  for (size_t k = 0; k <= moves.size(); ++k) {
    const int col = 51 + 20 * static_cast<int>(k);
    c.at(col, 10, static_cast<long long>(k + 1)).at(col + 10, 1, 0).at(col + 11, 9, k == 0 ? 3 : 1);
  }
  d += "/anal\n" + card(c);
  for (const char *kw : {"/dpri\n", "/fpri\n", "/rpri\n"}) {
    d += kw;
    for (size_t k = 0; k <= moves.size(); ++k)
      d += card(CardText().ints({static_cast<long long>(k + 1), 1}));
  }
  return d;
}

TEST(TrussDecks, PerfectlyPlasticChainWithOneFreeEquation) {
  TempDir dir;
  const RunResult r = test::runDeck(dir, "pc", plasticChain({}));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "pc.lst");
  const std::vector<Table> d = displacements(lst), f = elementForces(lst);
  ASSERT_EQ(f.size(), 3u);
  // Elastic at 1, both at the yield force from 2 on.
  const double n[3] = {10000.0, 20000.0, 20000.0};
  for (size_t s = 0; s < 3; ++s) {
    EXPECT_NEAR(axial(f[s], 1), n[s], 0.011) << s;
    EXPECT_NEAR(axial(f[s], 2), n[s], 0.011) << s;
  }
  EXPECT_NEAR(d[0].at(2)[0], 0.5, 1e-6);
  EXPECT_NEAR(d[1].at(2)[0], 1.0, 1e-6);
  // At 3 any position of node 2 that keeps both bars yielded is in equilibrium.
  EXPECT_GE(d[2].at(2)[0], 1.0 - 1e-6);
  EXPECT_LE(d[2].at(2)[0], 2.0 + 1e-6);
  // The zero pivot of the one free equation was constrained, not divided by.
  EXPECT_NE(lst.find(" pivot for eqation          1  pivot="), std::string::npos);
  EXPECT_EQ(lst.find("NaN"), std::string::npos);
}

// The chain pulled to 3 is pushed back to -3 in one increment: the bars shorten by 6 together,
// three times the width 2 of their elastic range, so both must end at the compressive yield
// force. Node 2 may then lie anywhere that keeps both bars yielded in compression: bar 1 at a
// strain of -0.001 or less (u2 <= -1), bar 2 at a strain (-3 - u2) / 1000 no higher than its
// plastic strain (at most 0.002) minus 0.001 (u2 >= -4).
TEST(TrussDecks, PerfectlyPlasticChainPushedBackInOneIncrementEndsAtTheCompressiveLimit) {
  TempDir dir;
  const RunResult r = test::runDeck(dir, "pr", plasticChain({-6.0}));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "pr.lst");
  const std::vector<Table> d = displacements(lst), f = elementForces(lst);
  ASSERT_EQ(f.size(), 4u);
  EXPECT_NEAR(axial(f[3], 1), -20000.0, 0.011);
  EXPECT_NEAR(axial(f[3], 2), -20000.0, 0.011);
  EXPECT_LE(d[3].at(2)[0], -1.0 + 1e-6);
  EXPECT_GE(d[3].at(2)[0], -4.0 - 1e-6);
  EXPECT_NEAR(d[3].at(3)[0], -3.0, 1e-9);
}

// ---- a shallow two-bar truss under large displacements

// Bars from (-a, 0) and (a, 0) to the apex (0, h), h = a / 10, loaded downwards at the apex.
// Their axial strain is the sum of the increments' chord changes over the chord, which tends to
// the logarithmic strain: with the apex lowered by w and Ln = sqrt(a^2 + (h - w)^2),
//   P = -2 EA ln(Ln / L0) (h - w) / Ln,
// which reaches its limit 7634 at w = 42.4. Up to 0.7 times that load the geometry flag 2 follows
// the curve; the flag 0 gives the linear answer P L0 / (2 EA sin^2 a), 25 % short of it.
TEST(TrussDecks, ShallowTwoBarTrussUnderLargeDisplacements) {
  const double a = 1000.0, h = 100.0, l0 = std::hypot(a, h);
  auto load = [&](double w) {
    const double ln = std::hypot(a, h - w);
    return -2 * kEA * std::log(ln / l0) * (h - w) / ln;
  };
  auto deflection = [&](double p) { // on the rising branch, w < 42.4
    double lo = 0, hi = 42.0;
    for (int i = 0; i < 200; ++i) ((load((lo + hi) / 2) < p) ? lo : hi) = (lo + hi) / 2;
    return lo;
  };
  const double total = 5300.0;
  const int incr = 10;
  auto deck = [&](int kanal) {
    std::string d = "$ 000017\n/titl\nshallow two-bar truss\n/node\n";
    d += node(1, -a, 0) + node(2, a, 0) + node(3, 0, h);
    d += "/supp\n" + support(1, "111111") + support(2, "111111") + support(3, "001111");
    d += "/mate\n" + linearSteel() + "/gtru\n" + gtru(1, 1, kArea);
    d += "/elem\n" + element(1, 1, 1, 3) + element(2, 1, 2, 3);
    d += "/forc\n" + force(1, 3, 2, -total);
    return d + anal(30, kanal, incr) + prints();
  };
  TempDir dir;
  const RunResult r = test::runDeck(dir, "vm", deck(2));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<Table> d = displacements(readFile(dir / "vm.lst"));
  ASSERT_EQ(d.size(), static_cast<size_t>(incr));
  for (int s = 1; s <= incr; ++s) {
    const double w = deflection(total * s / incr);
    EXPECT_NEAR(-d[static_cast<size_t>(s - 1)].at(3)[1], w, 1e-3 * w) << s;
    EXPECT_NEAR(d[static_cast<size_t>(s - 1)].at(3)[0], 0.0, 1e-9) << s;
  }

  TempDir lin;
  ASSERT_EQ(test::runDeck(lin, "vm", deck(0)).status, 0);
  const std::vector<Table> d0 = displacements(readFile(lin / "vm.lst"));
  ASSERT_EQ(d0.size(), static_cast<size_t>(incr));
  const double sina = h / l0;
  EXPECT_NEAR(-d0.back().at(3)[1], total * l0 / (2 * kEA * sina * sina), 1e-4 * 13.5);
}

// ---- axial member

// An axial member (dof 1) from a fixed node to a node free along it, pulled by P in a linear
// analysis: its stiffness E A / L gives u = P L / (E A). The linear analysis is a commit pass,
// which leaves the member with zero end forces: its force is not among the internal forces, so
// the support shows no reaction and the loaded node the whole load as unbalance.
TEST(TrussDecks, AxialMemberInALinearAnalysis) {
  const double len = 2000.0, e = 2.0e5, area = 50.0, p = 1000.0;
  std::string d = "$ 000017\n/titl\naxial member\n/node\n";
  d += node(1, 0, 0) + node(2, len, 0);
  d += "/supp\n" + support(1, "111111") + support(2, "011111");
  d += "/extr\n" + card(CardText()
                            .ints({1, 1})
                            .at(21, 10, real(e))
                            .at(31, 10, real(e / 100))
                            .at(51, 10, real(area))
                            .at(61, 10, real(1.0e9)));
  d += "/elem\n" + element(1, 1, 1, 2) + "/forc\n" + force(1, 2, 1, p);
  d += anal(1, -1, 1) + prints();
  TempDir dir;
  const RunResult r = test::runDeck(dir, "ax", d);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "ax.lst");
  const std::vector<Table> disp = displacements(lst), f = elementForces(lst);
  ASSERT_EQ(disp.size(), 1u);
  EXPECT_NEAR(disp[0].at(2)[0], p * len / (e * area), 1e-4 * p * len / (e * area));
  ASSERT_EQ(f.size(), 1u);
  for (double v : f[0].at(1)) EXPECT_EQ(v, 0.0);
  for (double v : f[0].at(-1)) EXPECT_EQ(v, 0.0);
  const std::vector<Table> unb = tables(lst, " unbalance force");
  ASSERT_EQ(unb.size(), 1u);
  EXPECT_NEAR(unb[0].at(2)[0], p, 1e-6);
  EXPECT_NEAR(unb[0].at(1)[0], 0.0, 1e-9);
}

} // namespace
} // namespace tamos
