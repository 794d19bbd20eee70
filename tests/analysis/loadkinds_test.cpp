// Element loads, prestress, cell strain loads, surface pressure, acceleration and shell layer
// stresses on hand-filled tables, against hand values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anlkit.hpp"
#include "element/element.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::AnlModel;
using test::ListingCapture;

// A slot over hand-made items.
struct Slot {
  Slot(std::vector<std::int32_t> i, std::vector<double> r, std::int32_t n)
      : iv(std::move(i)), rv(std::move(r)) {
    s.count = n;
    s.items = Span<const std::int32_t>(iv);
    s.values = Span<const double>(rv);
  }
  std::vector<std::int32_t> iv;
  std::vector<double> rv;
  LoadSlot s;
};

// Every node n numbered 6 (n - 1) + 1 .. 6 n, and the element lists from it.
void numberNodes(AnlModel &t) {
  for (std::int32_t k = 1; k <= 6 * t.cp.numnp; ++k) t.an.idof(k) = k;
  for (std::int32_t e = 1; e <= t.cp.numel; ++e)
    for (int j = 0; j < 2; ++j)
      for (int d = 1; d <= 6; ++d)
        t.an.leqns(12 * (e - 1) + 6 * j + d) = 6 * (t.m.lnods(2 * (e - 1) + j + 1) - 1) + d;
  for (std::int32_t b = 1; b <= t.cp.numqb; ++b)
    for (int j = 0; j < 3; ++j)
      for (int d = 1; d <= 6; ++d)
        t.an.leqqb(18 * (b - 1) + 6 * j + d) = 6 * (t.m.lnodqb(3 * (b - 1) + j + 1) - 1) + d;
}

// dload of node n, dof d.
double at(const AnlModel &t, int n, int d) {
  return t.an.dload(6 * (n - 1) + d);
}

// Sum of every dload entry: what a test did not expect anywhere shows here.
double total(const AnlModel &t) {
  double s = 0;
  for (double v : t.an.dload) s += std::abs(v);
  return s;
}

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// ================================================================ element loads

// Two two-node elements: 1 from node 1 at the origin to node 2 at (3, 4, 0) (length 5), 2 from
// node 3 to node 4 whose second node is a rigid-link slave of node 5. One three-node beam (element
// 3) along x from node 6 at x = 0 to node 7 at x = 6 with its middle node 8 at x = 3.
struct ElemLoadModel : AnlModel {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 8;
    c.numel = 2;
    c.numqb = 1;
    c.nptab = 1;
    return c;
  }
  Gauss3Rules g3;
  Trace tr{-1}; // the print level of run()
  ElemLoadModel() : AnlModel(counts()) {
    node(1, 0, 0, 0);
    node(2, 3, 4, 0);
    node(3, 0, 10, 0);
    node(4, 2, 10, 0);
    node(5, 2, 10, 1);
    node(6, 0, 0, 0);
    node(7, 6, 0, 0);
    node(8, 3, 0, 0);
    const std::int32_t ln[] = {1, 2, 3, 4};
    for (int k = 0; k < 4; ++k) m.lnods[k] = ln[k];
    m.lnodqb(1) = 6;
    m.lnodqb(2) = 7;
    m.lnodqb(3) = 8;
    numberNodes(*this);
    // Node 4 hangs on node 5: its numbers are the master's, negative.
    m.msnd(4) = 5;
    for (int d = 1; d <= 6; ++d) an.leqns(12 + 6 + d) = -(24 + d);
    gauss3(g3);
  }
  void run(const std::vector<std::vector<double>> &items, std::int32_t nincr) {
    std::vector<std::int32_t> iv;
    std::vector<double> rv;
    for (const auto &it : items) {
      iv.push_back(static_cast<std::int32_t>(it[0]));
      iv.push_back(static_cast<std::int32_t>(it[1]));
      rv.insert(rv.end(), it.begin() + 2, it.end());
    }
    const Slot s(iv, rv, static_cast<std::int32_t>(items.size()));
    elload(an.dload, nincr, s.s, m, an.leqns, an.leqqb, an.idof, g3, tr);
  }
};

// L times the integrals over [a, b] of (1 - s) p(s) and s p(s), p linear from pa to pb: by
// Simpson's rule, exact for these quadratics.
std::pair<double, double> endLoads(double len, double a, double b, double pa, double pb) {
  auto p = [&](double s) { return pa + (s - a) * (pb - pa) / (b - a); };
  const double mid = (a + b) / 2, w = (b - a) / 6;
  const double f1 = w * ((1 - a) * p(a) + 4 * (1 - mid) * p(mid) + (1 - b) * p(b));
  const double f2 = w * (a * p(a) + 4 * mid * p(mid) + b * p(b));
  return {len * f1, len * f2};
}

TEST(Elload, TwoNodeElementGetsTheEndReactionsOfTheLoadedSpan) {
  struct Case {
    const char *what;
    double a, b, pa, pb;
    int d, nincr;
    double f1, f2; // hand values (0 when endLoads gives them)
  };
  const double p = 2.0, len = 5.0;
  const Case cases[] = {
      {"uniform over the whole element: pL/2 each", 0, 1, p, p, 3, 1, p * len / 2, p * len / 2},
      {"uniform over the second half: pL/8 and 3pL/8", 0.5, 1, p, p, 2, 1, p * len / 8,
       3 * p * len / 8},
      {"triangle over the whole element: pL/6 and pL/3", 0, 1, 0, p, 1, 1, p * len / 6,
       p * len / 3},
      {"trapezoid over a middle part", 0.2, 0.7, -3.0, 1.5, 3, 1, 0, 0},
      {"a quarter per increment", 0.1, 0.9, 4.0, 2.0, 2, 4, 0, 0},
      {"a moment dof", 0, 1, p, p, 5, 1, p * len / 2, p * len / 2},
  };
  for (const Case &c : cases) {
    ElemLoadModel t;
    t.run({{1, double(c.d), c.a, c.b, c.pa, c.pb}}, c.nincr);
    auto [f1, f2] = endLoads(len, c.a, c.b, c.pa, c.pb);
    if (c.f1 != 0 || c.f2 != 0) {
      EXPECT_NEAR(f1, c.f1, 1e-12) << c.what; // the rule agrees with the closed forms
      EXPECT_NEAR(f2, c.f2, 1e-12) << c.what;
    }
    f1 /= c.nincr;
    f2 /= c.nincr;
    EXPECT_NEAR(at(t, 1, c.d), f1, 1e-12) << c.what;
    EXPECT_NEAR(at(t, 2, c.d), f2, 1e-12) << c.what;
    EXPECT_NEAR(total(t), std::abs(f1) + std::abs(f2), 1e-12) << c.what; // nothing else
  }
}

TEST(Elload, SlaveEndLoadsItsMasterWithTheOffsetMoment) {
  // Element 2 (length 2) under a uniform 3 along z: 3 at each end; the slave end's force
  // reaches master 5, one unit below it, with the moment (0, 0, -1) x (0, 0, 3) = 0; a load
  // along x gives the master the moment (0, 0, -1) x (3, 0, 0) = (0, -3, 0).
  ElemLoadModel t;
  t.run({{2, 3, 0, 1, 3, 3}, {2, 1, 0, 1, 3, 3}}, 1);
  EXPECT_NEAR(at(t, 3, 3), 3.0, 1e-12);
  EXPECT_NEAR(at(t, 3, 1), 3.0, 1e-12);
  EXPECT_NEAR(at(t, 5, 3), 3.0, 1e-12);
  EXPECT_NEAR(at(t, 5, 1), 3.0, 1e-12);
  EXPECT_NEAR(at(t, 5, 5), -3.0, 1e-12);
  EXPECT_NEAR(total(t), 15.0, 1e-12);
}

TEST(Elload, ThreeNodeBeamIntegratesTheLoadedPartOnly) {
  struct Case {
    const char *what;
    double a, b, pa, pb;
    int nincr;
    double f1, f2, f3; // in units of p L
  };
  const double p = 1.5, len = 6.0;
  const Case cases[] = {
      {"uniform over the whole beam", 0, 1, p, p, 1, 1.0 / 6, 1.0 / 6, 2.0 / 3},
      {"uniform over the second half", 0.5, 1, p, p, 1, -1.0 / 24, 5.0 / 24, 1.0 / 3},
      {"rising from 0 to p", 0, 1, 0, p, 1, 0, 1.0 / 6, 1.0 / 3},
      {"uniform, a third per increment", 0, 1, p, p, 3, 1.0 / 18, 1.0 / 18, 2.0 / 9},
      {"b - a below 0.0005: nothing", 0.3, 0.3004, p, p, 1, 0, 0, 0},
  };
  for (const Case &c : cases) {
    ElemLoadModel t;
    t.run({{3, 2, c.a, c.b, c.pa, c.pb}}, c.nincr);
    EXPECT_NEAR(at(t, 6, 2), c.f1 * p * len, 1e-12) << c.what;
    EXPECT_NEAR(at(t, 7, 2), c.f2 * p * len, 1e-12) << c.what;
    EXPECT_NEAR(at(t, 8, 2), c.f3 * p * len, 1e-12) << c.what;
    EXPECT_NEAR(total(t), (std::abs(c.f1) + std::abs(c.f2) + std::abs(c.f3)) * p * len, 1e-12)
        << c.what;
  }
}

TEST(Elload, DirectionOutsideOneToSixIsSkipped) {
  ElemLoadModel t;
  t.run({{1, 7, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1}, {3, 9, 0, 1, 1, 1}}, 1);
  EXPECT_EQ(total(t), 0.0);
}

TEST(Elload, DebugListingShowsEachElementVector) {
  ElemLoadModel t;
  ListingCapture cap;
  t.tr.level = 1;
  t.run({{1, 3, 0, 1, 2, 2}, {3, 2, 0, 1, 1, 1}}, 1);
  const std::string z = " 0.0000E+00";
  auto six = [&](const std::string &v3) { return z + z + v3 + z + z + z; };
  EXPECT_EQ(cap.text(), "  ** load vector (add elemental load)**\n"
                        "       1=>" +
                            six(" 5.0000E+00") + "\n          " + six(" 5.0000E+00") +
                            "\n"
                            "  ** load vector (add elemental load)**\n"
                            "       1=>" +
                            z + " 1.0000E+00" + z + z + z + z + "\n          " + z + " 1.0000E+00" +
                            z + z + z + z + "\n           " + z + " 4.0000E+00" + z + z + z + z +
                            "\n");
}

TEST(Shpq3, ShapeFunctionsAndDerivatives) {
  double n[3], dn[3];
  for (double xi : {-1.0, 1.0, 0.0, 0.3}) {
    shpq3(n, dn, xi);
    EXPECT_NEAR(n[0] + n[1] + n[2], 1.0, 1e-15) << xi;
    EXPECT_NEAR(dn[0] + dn[1] + dn[2], 0.0, 1e-15) << xi;
    // Each is 1 at its own node and 0 at the others.
    EXPECT_NEAR(n[0], xi == -1.0 ? 1.0 : xi == 0.3 ? -0.105 : 0.0, 1e-15) << xi;
    EXPECT_NEAR(n[1], xi == 1.0 ? 1.0 : xi == 0.3 ? 0.195 : 0.0, 1e-15) << xi;
    EXPECT_NEAR(n[2], xi == 0.0 ? 1.0 : xi == 0.3 ? 0.91 : 0.0, 1e-15) << xi;
  }
  shpq3(n, dn, 0.3);
  EXPECT_NEAR(dn[0], -0.2, 1e-15);
  EXPECT_NEAR(dn[1], 0.8, 1e-15);
  EXPECT_NEAR(dn[2], -0.6, 1e-15);
}

// ================================================================ fibre sections and others

// Materials: 1 steel (type 4, E 2e5, specific gravity 7.85), 2 concrete (type 3, E 3e4, 2.4),
// 3 a law without modulus (type 1, E 0, 9.0), 4 linear (E 2e5, G 8e4, 7.85).
// Property 1: a fibre section of two blocks and one deck: block 1 steel of 2 cells (areas 0.01,
// 0.02), block 2 of material 3 with 2 cells (0.1 each), deck 1 concrete, 1 cell (0.05); extents
// 0.4 x 0.6. Property 2 an elastic beam (A 0.02, S 1e-4, Iy 4e-5, Iz 2e-5, J 1e-5, shear factors
// 1), 3 a truss of steel, 4 a spring, 5 a truss without material.
// Elements: 1 fibre (nodes 1-2, rows 1-5), 2 elastic beam (2-3, rod row 1), 3 truss (3-4, row 1),
// 4 spring (4-5), 5 truss without material (4-5, row 2); three-node fibre beam 6 (nodes 5, 7, 6:
// rows 6-15). Nodes along x, 2 apart: 1 at 0 ... 7 at 12.
struct FrameModel : AnlModel {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 7;
    c.numel = 5;
    c.numqb = 1;
    c.nptab = 5;
    c.nmtab = 4;
    c.numsec = 3;
    c.mxcels = 5;
    c.numcel = 15;
    c.numrod = 1;
    c.numtru = 2;
    c.numns = 1;
    return c;
  }
  FrameModel() : AnlModel(counts()) {
    for (int n = 1; n <= 7; ++n) node(n, 2.0 * (n - 1), 0, 0);
    const std::int32_t ln[] = {1, 2, 2, 3, 3, 4, 4, 5, 4, 5};
    for (int k = 0; k < 10; ++k) m.lnods[k] = ln[k];
    m.lnodqb(1) = 5;
    m.lnodqb(2) = 7;
    m.lnodqb(3) = 6;
    const std::int32_t pairs[] = {1, 0, 2, 1, 3, 1, 4, 1, 5, 2, 1, 5};
    for (int k = 0; k < 12; ++k) m.lproAll[k] = pairs[k];
    for (int e = 1; e <= 6; ++e) m.idAll(e) = 100 + e;
    mat(1, 4, 2e5, 7.85);
    mat(2, 3, 3e4, 2.4);
    mat(3, 1, 0.0, 9.0);
    mat(4, -1, 2e5, 7.85);
    rmat(4, 2) = 8e4;

    ip(1, 1) = 2;
    ip(1, 2) = 1;
    ip(1, 4) = 0;
    ip(1, 5) = 0;
    ip(1, 8) = 0;
    rp(1, 11) = 0.4;
    rp(1, 12) = 0.6;
    rp(1, 13) = 0.25;
    rp(1, 14) = -0.5;
    const std::int32_t blk[] = {2, 1, 0, 1, 1, 2, 2, 3, 1, 1, 4, 2};
    for (int k = 0; k < 12; ++k) m.isblk[k] = blk[k];
    const double cells[5][3] = {
        {-0.1, 0.2, 0.01}, {0.1, 0.2, 0.02}, {-0.1, -0.2, 0.1}, {0.1, -0.2, 0.1}, {0.0, 0.0, 0.05}};
    for (int c = 0; c < 5; ++c)
      for (int j = 0; j < 3; ++j) m.celtb(6 * c + j + 1) = cells[c][j];

    ip(2, 1) = 4;
    ip(2, 5) = 10;
    const double sec[] = {0.02, 1e-4, 0, 4e-5, 2e-5, 0, 1e-5, 1, 1};
    for (int k = 0; k < 9; ++k) rp(2, k + 1) = sec[k];
    rp(3, 1) = 0.5;
    ip(3, 1) = 1;
    ip(3, 5) = 11;
    ip(4, 5) = 3;
    ip(5, 1) = 0;
    ip(5, 5) = 111;
    rp(5, 1) = 0.5;
    numberNodes(*this);
    // Frames along x: local y = global y, local z = global z.
    for (int e = 0; e < 5; ++e)
      for (int k = 0; k < 2; ++k) {
        an.dvec1(6 * e + 3 * k + 2) = 1.0;
        an.dvec2(6 * e + 3 * k + 3) = 1.0;
      }
    for (int k = 0; k < 3; ++k) {
      an.dvecq1(3 * k + 2) = 1.0;
      an.dvecq2(3 * k + 3) = 1.0;
    }
  }
  double &rmat(int k, int f) { return m.rmtab(cp.lmreal * (k - 1) + f); }
  void mat(int k, int type, double e, double sg) {
    m.mtype(k) = type;
    rmat(k, 1) = e;
    rmat(k, 3) = sg;
  }
  double &sg(int row, int c) { return an.sgcel(3 * (row - 1) + c); }
  double &ep(int row, int c) { return an.epcel(3 * (row - 1) + c); }
  double &ei(int row, int c) { return an.eicel(3 * (row - 1) + c); }
};

TEST(Psstrn, StrainGoesWithTheStressOfTheSteelAndLinearTypesOnly) {
  const double row[3] = {2e5, 0, 0};
  for (std::int32_t type : {-1, 0, 4, 5, 6, 8, 51})
    EXPECT_DOUBLE_EQ(psstrn(100.0, type, Span<const double>(row)), 5e-4) << type;
  for (std::int32_t type : {1, 2, 3, 7, 9, 10, 19, 30})
    EXPECT_EQ(psstrn(100.0, type, Span<const double>(row)), 0.0) << type;
}

// The prestress items of one slot: (element, m, numbers...) and the values.
Slot presItems(const std::vector<std::pair<std::vector<std::int32_t>, std::vector<double>>> &its) {
  std::vector<std::int32_t> iv;
  std::vector<double> rv;
  for (const auto &[i, r] : its) {
    iv.insert(iv.end(), i.begin(), i.end());
    rv.insert(rv.end(), r.begin(), r.end());
  }
  return Slot(iv, rv, static_cast<std::int32_t>(its.size()));
}

TEST(Psload, FibreSectionsGetStressAndStrainByRecord) {
  Trace tr{-1};
  FrameModel t;
  // Block stress on every block of element 1 (steel: stress and strain; material 3 without
  // modulus: nothing); a deck stress on the three-node beam in two increments (concrete: stress
  // only, both stations); one listed block of element 1.
  const Slot s = presItems({{{1, 0, 0}, {100.0}}, {{6, 1, 1}, {-50.0}}, {{1, -1, 1}, {30.0}}});
  std::int32_t ierr = 7;
  psload(t.m, t.an, 2, s.s, ierr, tr);
  EXPECT_EQ(ierr, 0);
  for (int row : {1, 2}) {
    EXPECT_DOUBLE_EQ(t.sg(row, 1), 65.0) << row;
    EXPECT_DOUBLE_EQ(t.ep(row, 1), 65.0 / 2e5) << row;
    EXPECT_EQ(t.sg(row, 2), 0.0);
    EXPECT_EQ(t.ep(row, 3), 0.0);
  }
  for (int row : {3, 4, 5}) EXPECT_EQ(t.sg(row, 1), 0.0) << row;
  // Three-node beam: cell i of a record with first cell c0 at station q is row 5 + 2 (c0 + i - 1)
  // + q; the deck's cell (c0 = 4) is rows 14 and 15.
  for (int row = 6; row <= 15; ++row) {
    EXPECT_EQ(t.sg(row, 1), row >= 14 ? -25.0 : 0.0) << row;
    EXPECT_EQ(t.ep(row, 1), 0.0) << row;
  }
}

TEST(Psload, ElasticBeamsAndTrusses) {
  Trace tr{-1};
  FrameModel t;
  // Element 2: an axial force, then forces on components 1 and 5 (one 6 x 6 solve). Element 3:
  // a truss stress in two increments; element 5 has no material and gets nothing.
  const double n = 1000.0, my = 3.0;
  const Slot s = presItems(
      {{{2, 0, 0}, {n}}, {{2, 2, 1, 5}, {n, my}}, {{3, 0, 0}, {100.0}}, {{5, 0, 0}, {100.0}}});
  std::int32_t ierr = 0;
  psload(t.m, t.an, 2, s.s, ierr, tr);
  EXPECT_EQ(ierr, 0);
  const double e = 2e5, a = 0.02, sy = 1e-4, iy = 4e-5;
  // [[E A, E S], [E S, E Iy]] (x1, x5) = (N, My) / 2.
  const double det = e * e * (a * iy - sy * sy);
  const double x1 = e * (n / 2 * iy - my / 2 * sy) / det, x5 = e * (my / 2 * a - n / 2 * sy) / det;
  EXPECT_NEAR(t.an.rodst(1), n / 2 / (e * a) + x1, 1e-12 * std::abs(x1));
  EXPECT_NEAR(t.an.rodst(5), x5, 1e-12 * std::abs(x5));
  for (int k : {2, 3, 4, 6}) EXPECT_EQ(t.an.rodst(k), 0.0) << k;
  EXPECT_DOUBLE_EQ(t.an.sgtru(1), 50.0);
  EXPECT_DOUBLE_EQ(t.an.eptru(1), 50.0 / 2e5);
  EXPECT_EQ(t.an.sgtru(2), 0.0);
  EXPECT_EQ(t.an.sgtru(4), 0.0);
  EXPECT_EQ(t.an.eptru(4), 0.0);
}

TEST(Psload, ItemsThatCannotBeAppliedAreCountedAndSkippedWhole) {
  Trace tr{-1};
  struct Case {
    const char *what;
    std::vector<std::int32_t> items;
    std::vector<double> values;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a spring",
       {4, 2, 1, 2},
       {5.0, 6.0},
       "invalid element type ** perhaps scalar elem.\n elid=     104\n"
       " ** /pres: element id     104 is a nodal spring (nspr) (property id       0), which takes"
       " no prestress: only trusses (/gtru), elastic beams (/prop, /gpro) and fibre beams (/sect)"
       " do; leave it out of the range of the /pres card (columns 11-40)\n"},
      {"block 3 of two",
       {1, -2, 1, 3},
       {5.0, 6.0},
       " ** error ** prestress of element id=     101: block     3 is not in its section\n"},
      {"deck 2 of one",
       {6, 1, 2},
       {5.0},
       " ** error ** prestress of element id=     106: deck     2 is not in its section\n"},
      {"component 7",
       {2, 2, 1, 7},
       {5.0, 6.0},
       " ** error ** prestress of element id=     102: component     7 is not 1 to 6\n"},
      {"a negative count on an elastic beam",
       {2, -1, 1},
       {5.0},
       " ** error ** prestress of element id=     102: elastic beam with    -1 pairs: give the "
       "components with a positive count\n"},
      {"two values on a truss",
       {3, 2, 1, 1},
       {5.0, 6.0},
       " ** error ** prestress of element id=     103: a truss takes one stress, not     2\n"},
  };
  for (const Case &c : cases) {
    FrameModel t;
    // The refused item first: the truss item after it is read from its own start.
    std::vector<std::int32_t> iv = c.items;
    std::vector<double> rv = c.values;
    iv.insert(iv.end(), {3, 0, 0});
    rv.push_back(40.0);
    const Slot s(iv, rv, 2);
    ListingCapture cap;
    std::int32_t ierr = 0;
    psload(t.m, t.an, 1, s.s, ierr, tr);
    EXPECT_EQ(ierr, 1) << c.what;
    EXPECT_EQ(cap.text(), c.message) << c.what;
    EXPECT_DOUBLE_EQ(t.an.sgtru(1), 40.0) << c.what;
    double touched = 0;
    for (double v : t.an.sgcel) touched += std::abs(v);
    for (double v : t.an.rodst) touched += std::abs(v);
    EXPECT_EQ(touched, 0.0) << c.what;
  }
}

TEST(Psload, DebugListingAfterAllItems) {
  Trace tr{-1};
  FrameModel t;
  ListingCapture cap;
  tr.level = 1;
  const Slot s = presItems({{{1, 0, 0}, {100.0}},
                            {{1, 1, 1}, {20.0}},
                            {{2, 2, 1, 5}, {1000.0, 3.0}},
                            {{3, 0, 0}, {100.0}}});
  std::int32_t ierr = 0;
  psload(t.m, t.an, 1, s.s, ierr, tr);
  EXPECT_EQ(cap.text(), "  ** prestress ***\n"
                        " ielem=       1 block(deck) no.=    0\n"
                        "sigi= 0.1000E+03 0.1000E+03\n"
                        " ielem=       1 block(deck) no.=    1\n"
                        "sigi= 0.2000E+02\n"
                        " ielem=       2 comp no=  1 force=  0.1000E+04 comp no=  5 force=  "
                        "0.3000E+01\n"
                        " ielem=       3 pstr=  1.0000E+02\n");
}

// Cell strain items: (element, material) and (v, cell factor).
Slot cellItems(const std::vector<std::vector<double>> &its) {
  std::vector<std::int32_t> iv;
  std::vector<double> rv;
  for (const auto &it : its) {
    iv.push_back(static_cast<std::int32_t>(it[0]));
    iv.push_back(static_cast<std::int32_t>(it[1]));
    rv.push_back(it[2]);
    rv.push_back(it[3]);
  }
  return Slot(iv, rv, static_cast<std::int32_t>(its.size()));
}

TEST(Isload, ImposedStrainFollowsTheCurrentStrain) {
  FrameModel t;
  // Concrete deck of element 1 (row 5) in compression, the three-node beam's deck (rows 14, 15)
  // in tension, steel block of element 1 (rows 1, 2); eicel holds earlier values everywhere.
  for (double &v : t.an.eicel) v = 0.125;
  for (double &v : t.an.eacel) v = 1.0;
  t.ep(5, 1) = -0.002;
  t.ep(5, 2) = 0.004;
  t.ep(5, 3) = -0.006;
  t.ep(14, 1) = t.ep(15, 1) = 0.001;
  t.ep(14, 2) = 0.008;
  t.ep(1, 1) = 0.003;
  t.ep(1, 3) = -0.001;
  t.ep(2, 2) = 0.002;
  const Slot s = cellItems(
      {{1, 2, 0.5, 0.75}, {6, 2, 0.5, 2.0}, {1, 1, 0.5, 1.0}, {2, 4, 0.5, 3.0}, {3, 1, 0.5, 3.0}});
  isload(t.an.cells(), 2, s.s, t.m);
  // Concrete in compression: adds v/m times the strain; in tension: axial cleared.
  EXPECT_DOUBLE_EQ(t.ei(5, 1), 0.125 - 0.0005);
  EXPECT_DOUBLE_EQ(t.ei(5, 2), 0.125 + 0.001);
  EXPECT_DOUBLE_EQ(t.ei(5, 3), 0.125 - 0.0015);
  EXPECT_EQ(t.an.eacel(5), 0.75);
  for (int row : {14, 15}) {
    EXPECT_EQ(t.ei(row, 1), 0.0) << row;
    EXPECT_EQ(t.an.eacel(row), 2.0) << row;
  }
  EXPECT_DOUBLE_EQ(t.ei(14, 2), 0.125 + 0.002);
  EXPECT_DOUBLE_EQ(t.ei(15, 2), 0.125);
  // Steel: all three replaced.
  const double want1[3] = {0.00075, 0.0, -0.00025}, want2[3] = {0.0, 0.0005, 0.0};
  for (int c = 1; c <= 3; ++c) {
    EXPECT_DOUBLE_EQ(t.ei(1, c), want1[c - 1]) << c;
    EXPECT_DOUBLE_EQ(t.ei(2, c), want2[c - 1]) << c;
  }
  // Material 3's block (rows 3, 4), the beam's other cells, elastic beam and truss: untouched.
  for (int row : {3, 4, 6, 7, 13}) {
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(t.ei(row, c), 0.125) << row;
    EXPECT_EQ(t.an.eacel(row), 1.0) << row;
  }
}

TEST(Crload, CreepAddsAxialStrainAndClearsTheShear) {
  FrameModel t;
  for (double &v : t.an.eicel) v = 0.125;
  for (double &v : t.an.eacel) v = 0.5;
  // Every cell point starts from 0 and 1.0; the three-node beam's steel cells (rows 6-9) take a
  // quarter of 0.001 at both stations, with their shear parts cleared; the elastic beam's item
  // changes nothing. Two items on the same cells add up.
  const Slot s = cellItems({{6, 1, 0.001, 1.5}, {2, 4, 0.1, 2.0}, {6, 1, 0.002, 2.5}});
  crload(t.an.cells(), 15, 4, s.s, t.m);
  for (int row = 1; row <= 15; ++row) {
    const bool hit = row >= 6 && row <= 9;
    EXPECT_DOUBLE_EQ(t.ei(row, 1), hit ? 0.00075 : 0.0) << row;
    EXPECT_EQ(t.ei(row, 2), 0.0) << row;
    EXPECT_EQ(t.ei(row, 3), 0.0) << row;
    EXPECT_EQ(t.an.eacel(row), hit ? 2.5 : 1.0) << row;
  }
}

// ================================================================ acceleration

TEST(Acload, MassesOfTheLineElementsAgainstHandStatics) {
  Trace tr{-1};
  // Fibre element 1 (length 2): the cells with a modulus, sum of rho A = 7.85 x 0.03 + 2.4 x
  // 0.05 = 0.3555, half of rho A L at each end; elastic beam 2: 0.5 x 7.85 x 0.02 x 2; truss 3:
  // 0.5 x 7.85 x 0.5 x 2; spring 4 and truss 5 without material: nothing; three-node beam 6
  // (length 4): 1/6, 1/6, 2/3 of rho A L (single-precision weights).
  const double fib = 0.3555, beam = 0.5 * 7.85 * 0.02 * 2, truss = 0.5 * 7.85 * 0.5 * 2;
  struct Case {
    const char *what;
    std::vector<std::int32_t> items;
    std::vector<double> values;
    std::int32_t nincr;
    std::vector<double> fz; // dload along dof 3 at nodes 1 .. 7
  };
  const double q = fib * 4;
  const std::vector<Case> cases = {
      {"all elements, the other items ignored",
       {0, 3, 2, 1},
       {-2.0, 100.0},
       2,
       {-fib, -fib - beam, -beam - truss, -truss, -q / 6, -q * 2 / 3, -q / 6}},
      {"listed: the three-node beam only", {6, 3}, {1.0}, 1, {0, 0, 0, 0, q / 6, q * 2 / 3, q / 6}},
      {"listed: fibre element and truss, spring, element 0 and beyond",
       {1, 3, 3, 3, 4, 3, 0, 3, 99, 3},
       {1.0, 2.0, 5.0, 5.0, 5.0},
       1,
       {fib, fib, 2 * truss, 2 * truss, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    FrameModel t;
    const Slot s(c.items, c.values, static_cast<std::int32_t>(c.values.size()));
    acload(t.an.dload, c.nincr, s.s, t.m, t.an, tr);
    double sum = 0;
    for (int n = 1; n <= 7; ++n) {
      // The three-node beam's nodes 5, 7, 6 take 1/6, 1/6, 2/3 of its mass.
      EXPECT_NEAR(at(t, n, 3), c.fz[static_cast<size_t>(n - 1)], 2e-7) << c.what << " node " << n;
      sum += std::abs(c.fz[static_cast<size_t>(n - 1)]);
    }
    EXPECT_NEAR(total(t), sum, 2e-7) << c.what;
  }
}

TEST(Acload, FibreMassIsTheCellVolumeWhateverTheSectionExtents) {
  Trace tr{-1};
  FrameModel t;
  // celmas0 (the older form) sums rho A L / 2 directly; celmas integrates the cells through the
  // section mapping: equal for a straight element, whatever its section's reference axis.
  double m0[2], m1[2];
  celmas0(Span<double>(m0), 1, t.m, 1.0, 2.0);
  for (double r13 : {0.0, 0.25, -0.8}) {
    t.rp(1, 13) = r13;
    t.rp(1, 14) = -r13;
    const double x[6] = {0, 0, 0, 2, 0, 0}, v1[6] = {0, 1, 0, 0, 1, 0}, v2[6] = {0, 0, 1, 0, 0, 1};
    celmas(Span<double>(m1), 1, t.m, 2.0, Span<const double>(x), Span<const double>(v1),
           Span<const double>(v2), 2, 101, tr);
    EXPECT_NEAR(m1[0], 0.3555 / 2, 1e-14) << r13; // divisor 2
    EXPECT_NEAR(m1[1], 0.3555 / 2, 1e-14) << r13;
  }
  EXPECT_NEAR(m0[0], 0.3555, 1e-14);
  EXPECT_NEAR(m0[1], 0.3555, 1e-14);
}

TEST(Acload, ThreeNodeBeamWeighsTheVolumeOfItsQuadraticMap) {
  // A straight three-node beam of length 2 whose middle node stands at x = 0.8: its map x(xi) =
  // sum N_a X_a has dx/dxi = 1 + 0.4 xi, so Simpson's rule at the node stations (-1, +1, 0) gives
  // node k the mass 2 w_k rho A dx/dxi: rho A (0.2, 0.4667, 1.3333) with rho A = 0.3555 (w =
  // 1/6, 1/6, 2/3 in single precision). They add up to rho A L and their moment about node 1 is
  // rho A L^2 / 2, the beam's own: the weight acts at the middle of the beam. (The straight line
  // between the ends would give the masses (1/6, 1/6, 2/3) rho A L, whose moment puts the weight
  // at x = 0.87.)
  Trace tr{-1};
  FrameModel t;
  const double x[9] = {0, 0, 0, 2, 0, 0, 0.8, 0, 0};
  const double v1[9] = {0, 1, 0, 0, 1, 0, 0, 1, 0}, v2[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  double ms[3];
  celmas(Span<double>(ms), 1, t.m, 1.0, Span<const double>(x), Span<const double>(v1),
         Span<const double>(v2), 3, 106, tr);
  const double ra = 0.3555, sixth = static_cast<double>(0.16666667f),
               twoThirds = static_cast<double>(0.6666667f);
  EXPECT_NEAR(ms[0], 2 * sixth * 0.6 * ra, 1e-14);
  EXPECT_NEAR(ms[1], 2 * sixth * 1.4 * ra, 1e-14);
  EXPECT_NEAR(ms[2], 2 * twoThirds * 1.0 * ra, 1e-14);
  EXPECT_NEAR(ms[0] + ms[1] + ms[2], 2 * ra, 2e-7);
  EXPECT_NEAR(2 * ms[1] + 0.8 * ms[2], 2 * ra, 2e-7);
}

TEST(Acload, CellListingAndTheTooSmallDeterminant) {
  Trace tr{-1};
  FrameModel t;
  ListingCapture cap;
  tr.level = 3;
  // An element whose ends coincide: every cell's Jacobian determinant is 0, reported, and adds
  // nothing.
  double ms[2] = {1, 1};
  const double x[6] = {2, 0, 0, 2, 0, 0}, v1[6] = {0, 1, 0, 0, 1, 0}, v2[6] = {0, 0, 1, 0, 0, 1};
  celmas(Span<double>(ms), 1, t.m, 1.0, Span<const double>(x), Span<const double>(v1),
         Span<const double>(v2), 2, 101, tr);
  EXPECT_EQ(ms[0], 0.0);
  EXPECT_EQ(ms[1], 0.0);
  const std::string text = cap.text();
  // Three cells with a modulus at each of the two nodes.
  EXPECT_EQ(count(text, "error*determinant is too small to calculate the reverse*  det=  "
                        "0.0000E+00\n"),
            6u)
      << text;
  EXPECT_EQ(text.rfind("error*determinant is too small to calculate the reverse*  det=  "
                       "0.0000E+00\n icel=           1  elid=         101\n"
                       "a,b,xi,det=  4.0000E-01  6.0000E-01 -1.0000E+00  0.0000E+00\n",
                       0),
            0u)
      << text;
}

TEST(Shpl2, LinearFunctionsAndTheirSectionTerms) {
  double n[2], b[18];
  shpl2(n, b, 0.5, 0.3, -0.2, 0.1, 0.4);
  EXPECT_EQ(n[0], 0.25);
  EXPECT_EQ(n[1], 0.75);
  const double want[18] = {-0.5, 0, 0, -0.1, 0.25, 0, 0.3,  0, 0.25,
                           0.5,  0, 0, 0.1,  0.75, 0, -0.3, 0, 0.75};
  for (int k = 0; k < 18; ++k) EXPECT_NEAR(b[k], want[k], 1e-15) << k;
}

// One square shell of side 2 in the x-y plane (corners counter-clockwise from +z), one triangle
// (its fourth node repeating the third) with legs 3 and 4 in the y-z plane, and a square of side
// 2 in the y-z plane whose normal is +x.
struct ShellModel : AnlModel {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 11;
    c.numels = 3;
    c.nptab = 2;
    c.nmtab = 1;
    return c;
  }
  ShellModel() : AnlModel(counts()) {
    node(1, 1, 1, 0);
    node(2, -1, 1, 0);
    node(3, -1, -1, 0);
    node(4, 1, -1, 0);
    node(5, 0, 0, 0);
    node(6, 0, 3, 0);
    node(7, 0, 0, 4);
    node(8, 5, 1, 1);
    node(9, 5, -1, 1);
    node(10, 5, -1, -1);
    node(11, 5, 1, -1);
    const std::int32_t ln[] = {1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11};
    for (int k = 0; k < 12; ++k) m.lnods4[k] = ln[k];
    const std::int32_t pairs[] = {1, 0, 2, 0, 1, 0};
    for (int k = 0; k < 6; ++k) m.lpros4[k] = pairs[k];
    for (int s = 1; s <= 3; ++s) m.idsh(s) = 500 + s;
    m.mtype(1) = -1;
    m.rmtab(1) = 2e5;
    m.rmtab(3) = 2.5;
    ip(1, 1) = 1;
    ip(1, 5) = 20;
    ip(2, 1) = 1;
    ip(2, 5) = 21;
    for (int k = 13; k <= 16; ++k) rp(1, k) = 1.0;
    numberNodes(*this);
    shpq4(shp);
  }
  void setShellFrames(double t) {
    // Corner normals and thicknesses as the set-up gives them for these flat shells.
    const double nrm[3][3] = {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}};
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 3; ++i) m.shax(12 * s + 3 * k + i + 1) = nrm[s][i];
        m.shthk(4 * s + k + 1) = t;
      }
  }
  ShapeTablesQ4 shp;
};

TEST(Acload, ShellCornersGetAQuarterOfTheSquaresMass) {
  Trace tr{-1};
  // rho L^2 t A / 4 at each corner: 2.5 x 4 x 0.2 x (-1) / 4 = -0.5; the offset factors (1:
  // node at mid-thickness, 0: on the bottom face) do not change a flat shell's mass.
  for (double offset : {1.0, 0.0}) {
    ShellModel t;
    t.setShellFrames(0.2);
    for (int k = 13; k <= 16; ++k) t.rp(1, k) = offset;
    const Slot s({1, 3}, {-1.0}, 1);
    acload(t.an.dload, 1, s.s, t.m, t.an, tr);
    for (int n = 1; n <= 4; ++n) EXPECT_NEAR(at(t, n, 3), -0.5, 1e-12) << offset << " " << n;
    EXPECT_NEAR(total(t), 2.0, 1e-12);
  }
  // vol8 alone: the triangle's mass is rho x area x t (2.5 x 6 x 0.2 = 3).
  ShellModel t;
  t.setShellFrames(0.2);
  double ms[4];
  const double x[12] = {0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 4};
  vol8(Span<double>(ms), t.m.shax.sub(12, 12), t.m.shthk.sub(4, 4), t.m.rptab.sub(24, 24),
       Span<const double>(x), 2.5);
  EXPECT_NEAR(ms[0] + ms[1] + ms[2] + ms[3], 3.0, 1e-12);
}

TEST(Acload, DebugListingOfBothModes) {
  Trace tr{-1};
  {
    FrameModel t;
    ListingCapture cap;
    tr.level = 1;
    const Slot s({3, 1}, {2.0}, 1);
    acload(t.an.dload, 1, s.s, t.m, t.an, tr);
    const std::string z = " 0.0000E+00", f = " 7.8500E+00";
    EXPECT_EQ(cap.text(), "  ** load vector (accel  load)**\n"
                          "     103=>" +
                              f + z + z + z + z + z + "\n          " + f + z + z + z + z + z +
                              "\n");
  }
  {
    // A three-node beam: three lines, the third from column 12.
    FrameModel t;
    ListingCapture cap;
    tr.level = 1;
    const Slot s({6, 1}, {1.0}, 1);
    acload(t.an.dload, 1, s.s, t.m, t.an, tr);
    const std::vector<std::string> ls = test::splitLines(cap.text());
    ASSERT_EQ(ls.size(), 4u) << cap.text();
    EXPECT_EQ(ls[1].substr(0, 10), "     106=>");
    EXPECT_EQ(ls[2].substr(0, 11), "           ");
    EXPECT_EQ(ls[3].substr(0, 12), "            ");
    EXPECT_EQ(ls[3].substr(12, 10), "9.4800E-01");
  }
  ShellModel t;
  t.setShellFrames(0.2);
  ListingCapture cap;
  tr.level = 1;
  const Slot all({0, 3}, {-1.0}, 1);
  acload(t.an.dload, 1, all.s, t.m, t.an, tr);
  EXPECT_EQ(cap.text().rfind(" ** load vector(accel load(shell))**\n     501=>", 0), 0u)
      << cap.text();
}

// ================================================================ surface pressure

TEST(Prsload, PressureAgainstTheNormalOfTheCorners) {
  Trace tr{-1};
  struct Case {
    const char *what;
    std::int32_t shell;
    double p[4];
    std::int32_t nincr;
    int dof;                  // force direction
    std::vector<int> nodes;   // corner nodes
    std::vector<double> want; // force along dof at each corner node
  };
  const std::vector<Case> cases = {
      {"uniform on a square: -L^2/4 at each corner",
       1,
       {1, 1, 1, 1},
       1,
       3,
       {1, 2, 3, 4},
       {-1, -1, -1, -1}},
      // p = (1 + t)/2: the corners on the loaded edge take -L^2/6, the others -L^2/12.
      {"pressure 1, 1, 0, 0",
       1,
       {1, 1, 0, 0},
       1,
       3,
       {1, 2, 3, 4},
       {-4.0 / 6, -4.0 / 6, -4.0 / 12, -4.0 / 12}},
      {"half per increment", 1, {1, 1, 1, 1}, 2, 3, {1, 2, 3, 4}, {-0.5, -0.5, -0.5, -0.5}},
      {"normal along x", 3, {2, 2, 2, 2}, 1, 1, {8, 9, 10, 11}, {-2, -2, -2, -2}},
  };
  for (const Case &c : cases) {
    ShellModel t;
    double p[4];
    for (int k = 0; k < 4; ++k) p[k] = c.p[k];
    const Slot s({c.shell}, std::vector<double>(p, p + 4), 1);
    prsload(t.an.dload, c.nincr, s.s, t.an.idof, t.m, t.shp, tr);
    double sum = 0;
    for (size_t k = 0; k < c.nodes.size(); ++k) {
      EXPECT_NEAR(at(t, c.nodes[k], c.dof), c.want[k], 1e-12) << c.what << " " << k;
      sum += std::abs(c.want[k]);
    }
    EXPECT_NEAR(total(t), sum, 1e-12) << c.what;
  }
  // A triangle: the total is -p times its area (6) along its normal (+x).
  ShellModel t;
  const Slot s({2}, {1.5, 1.5, 1.5, 1.5}, 1);
  prsload(t.an.dload, 1, s.s, t.an.idof, t.m, t.shp, tr);
  EXPECT_NEAR(at(t, 5, 1) + at(t, 6, 1) + at(t, 7, 1), -9.0, 1e-12);
  EXPECT_NEAR(total(t), 9.0, 1e-12);
}

TEST(Prsload, DebugListingShowsTheForcesOfEveryNode) {
  Trace tr{-1};
  ShellModel t;
  ListingCapture cap;
  tr.level = 1;
  const Slot s({1}, {1, 1, 1, 1}, 1);
  prsload(t.an.dload, 1, s.s, t.an.idof, t.m, t.shp, tr);
  const std::string text = cap.text();
  EXPECT_EQ(text.rfind("  ** load vector (pressure load)**\n"
                       "     101=> 0.0000E+00 0.0000E+00-1.0000E+00\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("     111=> 0.0000E+00 0.0000E+00 0.0000E+00\n"), std::string::npos);
}

// ================================================================ shell layer stresses

TEST(Lsload, ValuesReachEveryThicknessPointOfTheirInPlanePoint) {
  LayoutCounts c;
  c.numels = 3;
  c.lshsta = 72; // three thickness points
  AnlModel t(c);
  auto sg = [&](int s, int p, int pt, int comp) {
    return t.an.sgsh(72 * (s - 1) + 24 * (p - 1) + 6 * (pt - 1) + comp);
  };
  // Shell 3, component 1: 10 at point 2 over 5 increments; point 0 left out; a second item on
  // the same point adds up; component 7 and point 5 are skipped.
  const Slot s({3, 1, 2, 0, 0, 0, 3, 1, 2, 4, 0, 0, 2, 7, 1, 1, 1, 1, 2, 4, 5, 5, 5, 5},
               {10.0, 99.0, 99.0, 99.0, 5.0, 1.5, 0.0, 0.0, 3.0, 3.0, 3.0, 3.0, 7.0, 7.0, 7.0, 7.0},
               4);
  lsload(t.an.sgsh, 72, 5, s.s);
  double sum = 0;
  for (double v : t.an.sgsh) sum += std::abs(v);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_DOUBLE_EQ(sg(3, p, 2, 1), 2.0 + 1.0) << p;
    EXPECT_DOUBLE_EQ(sg(3, p, 4, 1), 0.3) << p;
  }
  EXPECT_NEAR(sum, 3 * 3.3, 1e-12);
}

} // namespace
} // namespace tamos
