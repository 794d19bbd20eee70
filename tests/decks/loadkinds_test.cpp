// End-to-end runs of the element loads and the acceleration load on beams of elastic beam
// elements, against hand statics, and the load kinds that the arc length method refuses run in a
// method-0 case. (Each load kind in a case of the arc length method and the prestress runs are
// decks of their own: tests/decks/arc-length-*.dat and prestress-*.dat.)
//
// The beams lie along x. Their element bends with a constant curvature, the moment at its middle
// over E I, and its chord follows the mean of its end rotations plus the shear strain V / (G A);
// so for a statically determinate beam under nodal loads the node rotations and deflections
// follow from statics alone: theta(j + 1) = theta(j) + h M(mid j) / (E I) and
// v(j + 1) = v(j) + h (theta(j) + theta(j + 1)) / 2 + h V(mid j) / (G A).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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
using test::RunResult;
using test::TempDir;

// ---- deck text

std::string card(const CardText &c) {
  return c.str() + "\n";
}

// A real of at most 10 columns that carries its decimal point (no implied decimals).
std::string real(double v) {
  char buf[32];
  for (int p = 10; p >= 1; --p) {
    std::snprintf(buf, sizeof buf, "%#.*g", p, v);
    if (std::strlen(buf) <= 10) return buf;
  }
  ADD_FAILURE() << "no 10-column form for " << v;
  return "0.";
}

struct Beam {
  int n = 4; // elements; nodes 1 .. n + 1 along x
  double len = 4000, e = 2.05e5, sg = 7.85e-5, area = 5000, iy = 4.57e7, iz = 2.0e7, tor = 9.0e7;
  const char *root = "111111"; // restraint digits of node 1
  const char *tip = nullptr;   // and of node n + 1
  // Further cards of the node and element blocks, and further keyword blocks after /elem.
  std::string moreNodes, moreElems, moreBlocks;
  double h() const { return len / n; }
  double g() const { return e / 2.6; } // Poisson's ratio 0.3
};

// The beam, its material (with its specific gravity), its property and its elements; the node
// numbers are kept as given.
std::string model(const Beam &b) {
  std::string d = "/titl\nbeam of elastic beam elements\n";
  d += "/node\n" +
       card(CardText()
                .ints({1, b.n + 1, 1})
                .at(31, 15, "0.")
                .at(46, 15, "0.")
                .at(61, 15, "0.")
                .at(76, 10, real(b.h()))
                .at(86, 10, "0.")
                .at(96, 10, "0.")) +
       b.moreNodes;
  d += "/supp\n" + card(CardText().at(1, 10, 1).text(11, b.root));
  if (b.tip) d += card(CardText().at(1, 10, b.n + 1).text(11, b.tip));
  d +=
      "/mate\n" +
      card(CardText().ints({1, -1}).at(21, 10, "0.3").at(31, 10, real(b.sg)).at(51, 10, real(b.e)));
  d += "/prop\n" + card(CardText()
                            .ints({1, 1})
                            .at(21, 10, real(b.area))
                            .at(31, 10, real(b.iy))
                            .at(41, 10, real(b.iz))
                            .at(51, 10, real(b.tor)));
  d += "/elem\n" + card(CardText().ints({1, b.n, 1, 1, 1, 2})) + b.moreElems + b.moreBlocks;
  d += "/debu\n" + card(CardText().ints({0, 0, 0, 1}));
  return d;
}

// /ploa card: load set, elements from .. to, direction, pa, pb, a, b.
std::string ploa(int set, int from, int to, int dir, double pa, double pb, double a, double b) {
  return card(CardText()
                  .ints({set, from, to, 1, dir})
                  .at(51, 10, real(pa))
                  .at(61, 10, real(pb))
                  .at(71, 10, real(a))
                  .at(81, 10, real(b)));
}

struct Case {
  int set, method, incr;
};

// /anal card: passes, analysis control, tolerances 0, the cases.
std::string anal(int kanal, std::vector<Case> cases, int niter = 16) {
  CardText c;
  c.ints({niter, kanal}).at(21, 10, "0.").at(31, 10, "0.");
  c.at(41, 10, static_cast<long long>(cases.size()));
  for (size_t k = 0; k < cases.size(); ++k) {
    const int col = 51 + 20 * static_cast<int>(k);
    c.at(col, 10, cases[k].set).at(col + 10, 1, cases[k].method).at(col + 11, 9, cases[k].incr);
  }
  return "/anal\n" + card(c);
}

// Displacements and unbalance forces listed at every step.
std::string printAll(int cases) {
  std::string d = "/dpri\n", r = "/rpri\n";
  for (int k = 1; k <= cases; ++k) {
    d += card(CardText().ints({k, 1}));
    r += card(CardText().ints({k, 1}));
  }
  return d + r;
}

// ---- what a run leaves

using Row = std::array<double, 6>;
using Table = std::map<int, Row>; // user node id -> six values

// Every table of six values per node that follows a line equal to `title`, in listing order.
std::vector<Table> tables(const std::string &lst, const std::string &title) {
  std::vector<Table> out;
  const std::vector<std::string> ls = test::splitLines(lst);
  for (size_t i = 0; i < ls.size(); ++i) {
    if (ls[i] != title) continue;
    Table t;
    size_t k = i + 1;
    while (k < ls.size() &&
           (ls[k].find_first_not_of(' ') == std::string::npos ||
            !std::isdigit(static_cast<unsigned char>(ls[k][ls[k].find_first_not_of(' ')]))))
      ++k;
    for (; k < ls.size() && ls[k].find_first_not_of(' ') != std::string::npos; ++k) {
      std::istringstream in(ls[k]);
      int id = 0;
      Row r{};
      in >> id;
      for (double &v : r) in >> v;
      if (!in) break;
      t[id] = r;
    }
    out.push_back(t);
  }
  return out;
}

// The data words of every record of a result file, end to end.
std::vector<std::uint32_t> words(const std::filesystem::path &p) {
  const std::string b = readFile(p);
  std::vector<std::uint32_t> w;
  std::size_t at = 0;
  while (at + 4 <= b.size()) {
    std::uint32_t len = 0;
    std::memcpy(&len, b.data() + at, 4);
    for (std::size_t k = 0; k < len / 4; ++k) {
      std::uint32_t v = 0;
      std::memcpy(&v, b.data() + at + 4 + 4 * k, 4);
      w.push_back(v);
    }
    at += len + 8;
  }
  return w;
}

// The six values of node n (its number: the renumbering is off) at step k of ".dis".
Row nodeDisp(const std::filesystem::path &dis, int nodes, int k, int n) {
  const std::vector<std::uint32_t> w = words(dis);
  Row r{};
  for (int i = 0; i < 6; ++i) {
    float f = 0;
    std::memcpy(&f, &w.at(static_cast<size_t>(6 * nodes * (k - 1) + 6 * (n - 1) + i)), 4);
    r[static_cast<size_t>(i)] = f;
  }
  return r;
}

// ---- hand statics

// Consistent end loads of a linear line load pa .. pb over the fractions a .. b of an element of
// length h: h times the integrals of (1 - s) p and s p, by Simpson's rule (exact here).
std::pair<double, double> endLoads(double h, double a, double b, double pa, double pb) {
  auto p = [&](double s) { return pa + (s - a) * (pb - pa) / (b - a); };
  const double mid = (a + b) / 2, w = (b - a) / 6;
  return {h * w * ((1 - a) * p(a) + 4 * (1 - mid) * p(mid) + (1 - b) * p(b)),
          h * w * (a * p(a) + 4 * mid * p(mid) + b * p(b))};
}

// Node deflections v and rotations theta (index 0 = node 1) of the beam under nodal forces f
// across it (one per node), bending with rigidity ei and shear rigidity ga: a cantilever clamped
// at node 1, or (simply) supported at both ends. Moments and shears from the forces to the right
// of each element's middle, the far support's reaction included.
struct Deflection {
  std::vector<double> v, theta;
};
Deflection deflect(const Beam &b, const std::vector<double> &f, double ei, double ga, bool simply) {
  const int n = b.n;
  const double h = b.h(), len = b.len;
  std::vector<double> forces = f;
  if (simply) {
    double moment = 0;
    for (int i = 0; i <= n; ++i) moment += f[static_cast<size_t>(i)] * i * h;
    forces[static_cast<size_t>(n)] -= moment / len; // the reaction at the far end
  }
  auto sweep = [&](double theta0) {
    Deflection d{{0.0}, {theta0}};
    for (int j = 0; j < n; ++j) {
      const double mid = (j + 0.5) * h;
      double m = 0, v = 0;
      for (int i = j + 1; i <= n; ++i) {
        m += forces[static_cast<size_t>(i)] * (i * h - mid);
        v += forces[static_cast<size_t>(i)];
      }
      const double th = d.theta.back() + h * m / ei;
      d.v.push_back(d.v.back() + h * (d.theta.back() + th) / 2 + h * v / ga);
      d.theta.push_back(th);
    }
    return d;
  };
  if (!simply) return sweep(0.0);
  // The far end's deflection is linear in the first rotation: make it 0.
  const double w0 = sweep(0.0).v.back();
  return sweep(-w0 / len);
}

// ---- element loads

TEST(ElementLoads, UniformLoadOnACantileverAgainstStatics) {
  // A uniform q along y over every element (a card with pa alone), in a linear case and in two
  // increments of an incremental case: the ends of each element take q h / 2.
  Beam b;
  const double q = 2.5;
  std::vector<double> f(static_cast<size_t>(b.n + 1), q * b.h());
  f[0] = f[static_cast<size_t>(b.n)] = q * b.h() / 2;
  const Deflection d = deflect(b, f, b.e * b.iz, b.g() * b.area, false);
  // The discrete tip deflection lies between the lumped-load and the distributed-load answers
  // of beam theory.
  const double l4 = q * std::pow(b.len, 4) / (b.e * b.iz);
  EXPECT_GT(d.v.back(), l4 / 8);
  EXPECT_LT(d.v.back(), l4 / 6);

  const std::string loads = "/ploa\n" + card(CardText().ints({1, 1, 4, 1, 2}).at(51, 10, real(q)));
  for (int kanal : {-1, 0}) {
    TempDir dir;
    const RunResult r = test::runDeck(
        dir, "ul", model(b) + loads + anal(kanal, {{1, 0, kanal < 0 ? 1 : 2}}) + printAll(1));
    ASSERT_EQ(r.status, 0) << r.out;
    const int steps = kanal < 0 ? 1 : 2;
    for (int k = 1; k <= steps; ++k)
      for (int n = 1; n <= b.n + 1; ++n) {
        const Row u = nodeDisp(dir / "ul.ind.dis", b.n + 1, k, n);
        const double share = double(k) / steps;
        const double v = share * d.v[static_cast<size_t>(n - 1)];
        const double th = share * d.theta[static_cast<size_t>(n - 1)];
        EXPECT_NEAR(u[1], v, 2e-6 * d.v.back()) << kanal << " step " << k << " node " << n;
        EXPECT_NEAR(u[5], th, 2e-6 * d.theta.back()) << kanal << " step " << k << " node " << n;
        EXPECT_EQ(u[2], 0.0);
      }
    // The clamped node carries the whole load and its moment; the others are in balance.
    const std::vector<Table> u = tables(readFile(dir / "ul.lst"), " unbalance force");
    ASSERT_EQ(u.size(), static_cast<size_t>(steps));
    EXPECT_NEAR(u.back().at(1)[1], q * b.len, 1e-3 * q * b.len);
    EXPECT_NEAR(u.back().at(1)[5], q * b.len * b.len / 2, 1e-3 * q * b.len * b.len / 2);
    for (int n = 2; n <= b.n + 1; ++n)
      for (double x : u.back().at(n)) EXPECT_LT(std::abs(x), 1e-3) << n;
  }
}

TEST(ElementLoads, TrapezoidalLoadsOverPartsOfASimplySupportedBeam) {
  // Pinned at node 1, on a roller at node 5. A trapezoid from -3 at a quarter to -1 at three
  // quarters of element 2 and a uniform -2 over the second half of element 3, along y.
  Beam b;
  b.root = "111100";
  b.tip = "011000";
  const double h = b.h();
  std::vector<double> f(static_cast<size_t>(b.n + 1), 0.0);
  auto [f21, f22] = endLoads(h, 0.25, 0.75, -3.0, -1.0);
  auto [f31, f32] = endLoads(h, 0.5, 1.0, -2.0, -2.0);
  f[1] += f21;
  f[2] += f22 + f31;
  f[3] += f32;
  EXPECT_NEAR(f31, -2.0 * h / 8, 1e-9); // pL/8 and 3pL/8
  EXPECT_NEAR(f32, -2.0 * h * 3 / 8, 1e-9);
  const Deflection d = deflect(b, f, b.e * b.iz, b.g() * b.area, true);

  // The supports react to the loads as to the distributed loads themselves: the trapezoid's
  // resultant -1000 acts at its centroid, x = 1000 + 250 + 500 (3 + 2 x 1) / (3 (3 + 1)) =
  // 1458.33.., the uniform's -1000 at x = 2750.
  const double total = -1000.0 - 1000.0;
  const double moment = -1000.0 * (1250.0 + 500.0 * 5.0 / 12.0) - 1000.0 * 2750.0;
  const double far = moment / b.len, near = total - far;

  const std::string deck = model(b) + "/ploa\n" + ploa(1, 2, 2, 2, -3.0, -1.0, 0.25, 0.75) +
                           ploa(1, 3, 3, 2, -2.0, -2.0, 0.5, 1.0) + anal(-1, {{1, 0, 1}}) +
                           printAll(1);
  TempDir dir;
  const RunResult r = test::runDeck(dir, "tr", deck);
  ASSERT_EQ(r.status, 0) << r.out;
  const double vmax = *std::min_element(d.v.begin(), d.v.end());
  for (int n = 1; n <= b.n + 1; ++n) {
    const Row u = nodeDisp(dir / "tr.ind.dis", b.n + 1, 1, n);
    EXPECT_NEAR(u[1], d.v[static_cast<size_t>(n - 1)], 2e-6 * std::abs(vmax)) << n;
    EXPECT_NEAR(u[5], d.theta[static_cast<size_t>(n - 1)], 2e-6 * std::abs(d.theta[0])) << n;
  }
  const std::vector<Table> u = tables(readFile(dir / "tr.lst"), " unbalance force");
  ASSERT_EQ(u.size(), 1u);
  EXPECT_NEAR(u[0].at(1)[1], near, 1e-3 * std::abs(near));
  EXPECT_NEAR(u[0].at(b.n + 1)[1], far, 1e-3 * std::abs(far));
  for (int n = 2; n <= b.n; ++n)
    for (double x : u[0].at(n)) EXPECT_LT(std::abs(x), 1e-4) << n;
}

// ---- acceleration

TEST(AccelerationLoad, SelfWeightOfAllElementsAndOfOneElement) {
  // Case 1: every element, along y, the value left blank (-1 g): each element's weight
  // rho A h in halves at its ends. Case 2: element 3 alone at 2 g along z. (A block whose first
  // card loads every element may hold no other card: the all-elements card comes second.)
  Beam b;
  const double w = b.sg * b.area * b.h();
  const std::string deck =
      model(b) + "/acce\n" + card(CardText().ints({2, 3, 0, 0, 3}).at(51, 10, "2.")) +
      card(CardText().ints({1, 0, 0, 0, 2})) + anal(-1, {{1, 0, 1}, {2, 0, 1}}) + printAll(2);
  TempDir dir;
  const RunResult r = test::runDeck(dir, "ac", deck);
  ASSERT_EQ(r.status, 0) << r.out;

  std::vector<double> f(static_cast<size_t>(b.n + 1), -w);
  f[0] = f[static_cast<size_t>(b.n)] = -w / 2;
  const Deflection d = deflect(b, f, b.e * b.iz, b.g() * b.area, false);
  for (int n = 1; n <= b.n + 1; ++n) {
    const Row u = nodeDisp(dir / "ac.ind.dis", b.n + 1, 1, n);
    EXPECT_NEAR(u[1], d.v[static_cast<size_t>(n - 1)], 2e-6 * std::abs(d.v.back())) << n;
    EXPECT_NEAR(u[5], d.theta[static_cast<size_t>(n - 1)], 2e-6 * std::abs(d.theta.back())) << n;
  }
  const std::vector<Table> u = tables(readFile(dir / "ac.lst"), " unbalance force");
  ASSERT_EQ(u.size(), 2u);
  // The clamped node carries the weight and its moment about the root.
  EXPECT_NEAR(u[0].at(1)[1], -w * b.n, 1e-3 * w * b.n);
  EXPECT_NEAR(u[0].at(1)[5], -w * b.n * b.len / 2, 1e-3 * w * b.n * b.len / 2);
  // Element 3 spans x = 2h .. 3h: 2 rho A h along z at 2.5 h (moment about y: -x Fz).
  EXPECT_NEAR(u[1].at(1)[2], 2 * w, 1e-3 * 2 * w);
  EXPECT_NEAR(u[1].at(1)[4], -2 * w * 2.5 * b.h(), 1e-3 * 5 * w * b.h());
  EXPECT_LT(std::abs(u[1].at(1)[1]), 1e-6);
  for (int n = 2; n <= b.n + 1; ++n)
    for (double x : u[1].at(n)) EXPECT_LT(std::abs(x), 1e-4) << n;
  const Row tip = nodeDisp(dir / "ac.ind.dis", b.n + 1, 2, b.n + 1);
  EXPECT_GT(tip[2], 0.0);
  EXPECT_LT(std::abs(tip[1]), 1e-9);
}

// ---- prestress

// ---- loads of method-0 cases that the arc length method refuses (the refusals themselves are
// the decks arc-length-*.dat)

TEST(ArcLength, TheSameLoadsOfMethodZeroRunToTheirEnd) {
  // Initial-strain and creep items on elastic beams change nothing, yet make their increments
  // start from a force pass; a tip force follows in a third case. (A load set of a cell strain
  // load may carry no force.)
  Beam b;
  const std::string loads = "/forc\n" + card(CardText().ints({3, 5, 0, 0, 2}).at(51, 10, "100.")) +
                            "/stra\n" + card(CardText().ints({1, 1, 4, 1, 1}).at(51, 10, "0.5")) +
                            "/cree\n" + card(CardText().ints({2, 2, 0, 0, 1}).at(51, 10, "0.01"));
  std::vector<double> f(static_cast<size_t>(b.n + 1), 0.0);
  f.back() = 100.0;
  const Deflection d = deflect(b, f, b.e * b.iz, b.g() * b.area, false);
  // Incremental: the cases are stages; the linear analysis solves each alone and applies no
  // initial-strain load.
  for (int kanal : {0, -1}) {
    TempDir dir;
    const int incr = kanal < 0 ? 1 : 2;
    const RunResult r = test::runDeck(
        dir, "m0", model(b) + loads + anal(kanal, {{1, 0, incr}, {2, 0, incr}, {3, 0, incr}}));
    ASSERT_EQ(r.status, 0) << r.out;
    for (int k = 1; k <= 3 * incr; ++k) {
      const double want = k <= 2 * incr ? 0.0 : d.v.back() * (k - 2 * incr) / incr;
      EXPECT_NEAR(nodeDisp(dir / "m0.ind.dis", b.n + 1, k, b.n + 1)[1], want, 2e-6 * d.v.back())
          << kanal << " " << k;
    }
  }
}

} // namespace
} // namespace tamos
