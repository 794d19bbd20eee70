#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/anlkit.hpp"
#include "dynamic/dynamic.hpp"

namespace tamos {
namespace {

using Reals = std::vector<double>;
using Ints = std::vector<std::int32_t>;

// A model of numnp nodes and two-node elements over a full skyline of neqns equations, with the
// effective stiffness and load and the four node vectors of the step.
struct Eff {
  test::AnlModel am;
  std::int32_t neqns;
  Reals aeff, feff, u, q, p, v;
  Ints nmrec;
  Reals nmval;

  Eff(const LayoutCounts &c, std::int32_t n, double a0, double f0)
      : am(c), neqns(n), u(6 * c.numnp), q(6 * c.numnp), p(6 * c.numnp), v(6 * c.numnp) {
    for (std::int32_t i = 1; i <= n + 1; ++i) am.an.maxa(i) = 1 + (i - 1) * i / 2;
    aeff.assign(static_cast<size_t>(n) * (n + 1) / 2, a0);
    feff.assign(static_cast<size_t>(n), f0);
  }
  // Node n's six equation numbers are 6 (n - 1) + 1 .. 6 n.
  void numberNodes() {
    for (std::int64_t i = 1; i <= am.an.idof.size(); ++i)
      am.an.idof(i) = static_cast<std::int32_t>(i);
  }
  // Term (i, j) of the effective stiffness.
  double k(int i, int j) const {
    if (i > j) std::swap(i, j);
    return aeff[am.an.maxa(j) + j - i - 1];
  }
  void element(int e, int prop, int n1, int n2, const Ints &eqs) {
    am.m.lpros(2 * e - 1) = prop;
    am.m.lnods(2 * e - 1) = n1;
    am.m.lnods(2 * e) = n2;
    for (int i = 0; i < 12; ++i) am.an.leqns[12 * (e - 1) + i] = eqs[i];
  }
  void run(double g, double a0, double a1, double alpha) {
    NodalMasses nm;
    nm.count = static_cast<std::int32_t>(nmval.size());
    nm.rec = nmrec;
    nm.value = nmval;
    StepVectors sv;
    sv.u = u;
    sv.q = q;
    sv.p = p;
    sv.v = v;
    sv.a0 = a0;
    sv.a1 = a1;
    sv.alpha = alpha;
    effmas(aeff, feff, am.cp, am.m, am.an, neqns, nm, g, sv);
  }
};

Ints range(int from, int to) {
  Ints r;
  for (int i = from; i <= to; ++i) r.push_back(i);
  return r;
}

LayoutCounts counts(int numnp, int numel, int nptab) {
  LayoutCounts c;
  c.numnp = numnp;
  c.numel = numel;
  c.nptab = nptab;
  c.nmtab = 1;
  return c;
}

// A truss (type 11) of length 3 from (1, 2, 2) to (3, 3, 4), area 0.5, specific gravity 6, and a
// spring (type 3) from node 2 to node 3; g = 2: m = 6 / 2 x 0.5 x 0.5 x 3 = 2.25 at each node.
void trussAndSpring(Eff &t, double pextra) {
  test::AnlModel &a = t.am;
  a.node(1, 1, 2, 2);
  a.node(2, 3, 3, 4);
  a.node(3, 5, 0, 0);
  a.ip(1, 1) = 1;
  a.ip(1, 5) = 11;
  a.rp(1, 1) = 0.5;
  a.m.pextra(1) = pextra;
  a.ip(2, 1) = 1;
  a.ip(2, 5) = 3;
  a.rp(2, 1) = 100.0; // a spring property with an area-like value: still no mass
  a.m.rmtab(3) = 6.0;
  a.m.rmtab(1) = 1.0;
  t.element(1, 1, 1, 2, range(1, 12));
  t.element(2, 2, 2, 3, range(7, 18));
}

TEST(Effmas, TrussMassAndDampingOnTheTranslationsOnly) {
  struct Case {
    double pextra, damping; // the property's extra value and the damping coefficient it gives
  };
  // alpha = 0.1; a negative extra value adds its magnitude, a positive one is not used.
  for (const Case c : {Case{0.0, 0.1}, Case{0.3, 0.1}, Case{-0.2, 0.3}}) {
    Eff t(counts(3, 2, 2), 18, 1.0, 0.5);
    trussAndSpring(t, c.pextra);
    // Node 1 x: Q = 1. Node 2 y: u = 0.5, P = 1, Q = 2, V = 3. Node 2 rotation x and node 3 y
    // carry values too, which must not load them.
    t.q[0] = 1.0;
    t.u[7] = 0.5;
    t.p[7] = 1.0;
    t.q[7] = 2.0;
    t.v[7] = 3.0;
    t.u[9] = t.p[9] = t.q[9] = t.v[9] = 1.0;
    t.q[13] = 4.0;
    t.run(2.0, 4.0, 3.0, 0.1);

    const double m = 2.25, cd = c.damping * m;
    const double diag = 4.0 * m + 3.0 * cd; // a0 m + a1 c
    for (int j = 1; j <= 18; ++j)
      for (int i = 1; i <= j; ++i) {
        const bool mass = i == j && (i <= 3 || (i >= 7 && i <= 9));
        EXPECT_DOUBLE_EQ(t.k(i, j), 1.0 + (mass ? diag : 0.0)) << i << "," << j << " " << c.pextra;
      }
    Reals expected(18, 0.5);
    expected[0] += m * 1.0;                                              // m (P + Q - a0 u)
    expected[7] += m * (1.0 + 2.0 - 4.0 * 0.5) + cd * (3.0 - 3.0 * 0.5); // + c (V - a1 u)
    EXPECT_EQ(t.feff.size(), expected.size());
    for (int i = 0; i < 18; ++i) EXPECT_DOUBLE_EQ(t.feff[i], expected[i]) << i << " " << c.pextra;
  }
}

TEST(Effmas, NodalMassesOnTheSelectedDofs) {
  // Nodal masses of weight 8 (g = 2: m = 4, alpha = 0.5: c = 2) at node 1 (code 123), node 2
  // (code 456) and node 3 (code 9071: the digit 1 selects x; 0, 7 and 9 select nothing).
  struct Case {
    double a0, a1, diag, load; // diag = a0 m + a1 c; load at node 2 rotation x
  };
  // Node 2 rotation x: u = 7, P = 1, Q = 2, V = 3: m (P + Q - a0 u) + c (V - a1 u).
  for (const Case c :
       {Case{3, 5, 3 * 4 + 5 * 2, 4 * (3 - 21) + 2 * (3 - 35)}, Case{0, 0, 0, 4 * 3 + 2 * 3}}) {
    Eff t(counts(3, 0, 1), 18, 0.0, 0.0);
    t.numberNodes();
    t.nmrec = {1, 123, 2, 456, 3, 9071};
    t.nmval = {8.0, 8.0, 8.0};
    t.u[9] = 7;
    t.p[9] = 1;
    t.q[9] = 2;
    t.v[9] = 3;
    t.p[3] = 5; // node 1 rotation x: no mass selected there
    t.run(2.0, c.a0, c.a1, 0.5);
    for (int j = 1; j <= 18; ++j)
      for (int i = 1; i <= j; ++i) {
        const bool mass = i == j && (i <= 3 || (i >= 10 && i <= 12) || i == 13);
        EXPECT_DOUBLE_EQ(t.k(i, j), mass ? c.diag : 0.0) << i << "," << j;
      }
    for (int i = 1; i <= 18; ++i) EXPECT_DOUBLE_EQ(t.feff[i - 1], i == 10 ? c.load : 0.0) << i;
  }
}

TEST(Effmas, NodalMassOnAConstraintSlaveTiedInOneDof) {
  // Node 1 is the slave of constraint record 1 in x only (x = master node 2's x); y and z keep
  // their own numbers 2 and 3. Its mass (code 123, m = 4) must reach equation 7 through the
  // record and equations 2 and 3 through the appended block of its free numbers.
  LayoutCounts lc = counts(2, 0, 1);
  lc.nummpc = 1;
  Eff t(lc, 12, 0.0, 0.0);
  t.numberNodes();
  t.am.an.idof(1) = -7;
  t.am.m.msnd(1) = -1;
  t.am.m.mpcnd(1) = 2; // master node 2, slave node 1, x tied
  t.am.m.mpcnd(2) = 1;
  t.am.m.mpcnd(3) = 1;
  t.am.m.mpctb(1) = 1.0; // W(1, 1): the slave's x follows the value at its first number
  t.nmrec = {1, 123};
  t.nmval = {8.0};
  t.q[0] = 1;
  t.q[1] = 2;
  t.q[2] = 3;
  t.run(2.0, 3.0, 5.0, 0.5);
  const double e = 3.0 * 4.0 + 5.0 * 0.5 * 4.0;
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i <= j; ++i)
      EXPECT_DOUBLE_EQ(t.k(i, j), i == j && (i == 2 || i == 3 || i == 7) ? e : 0.0)
          << i << "," << j;
  const Reals load = {0, 8, 12, 0, 0, 0, 4, 0, 0, 0, 0, 0}; // m Q
  EXPECT_EQ(t.feff, load);
}

TEST(Effmas, MassOfARigidLinkSlaveReachesItsMaster) {
  // Truss from node 1 (0, 0, 0) to node 2 (3, 0, 0); node 2 hangs on master node 3 at
  // (3, 0, -1), d = (0, 0, 1): u2 = u3 + theta3 x d = (u3x + ty, u3y - tx, u3z). The mass term
  // e = a0 m + a1 c at the slave's translations becomes e on master dofs x, y, z, rx, ry and
  // the couplings (x, ry) = e, (y, rx) = -e.
  Eff t(counts(3, 1, 1), 12, 0.0, 0.0);
  test::AnlModel &a = t.am;
  a.node(1, 0, 0, 0);
  a.node(2, 3, 0, 0);
  a.node(3, 3, 0, -1);
  a.ip(1, 1) = 1;
  a.ip(1, 5) = 10;
  a.rp(1, 1) = 0.5;
  a.m.rmtab(3) = 6.0;
  a.m.msnd(2) = 3;
  Ints eqs = range(1, 6);
  for (int d = 7; d <= 12; ++d) eqs.push_back(-d);
  t.element(1, 1, 1, 2, eqs);
  t.q[6] = 1.0; // node 2, x: the force m Q on the slave
  t.run(2.0, 4.0, 3.0, 0.1);
  const double m = 2.25, e = 4.0 * m + 3.0 * 0.1 * m;
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i <= j; ++i) {
      double expected = 0.0;
      if (i == j && (i <= 3 || (i >= 7 && i <= 11))) expected = e;
      if (i == 7 && j == 11) expected = e;
      if (i == 8 && j == 10) expected = -e;
      EXPECT_NEAR(t.k(i, j), expected, 1e-12) << i << "," << j;
    }
  // The slave's force m Q along x reaches the master with the moment d x f about y.
  for (int i = 1; i <= 12; ++i) EXPECT_DOUBLE_EQ(t.feff[i - 1], i == 7 || i == 11 ? m : 0.0) << i;
}

TEST(Effmas, SectionAndShellMassesLumpedToTheNodes) {
  // Density: specific gravity 4 over g = 2. A section of two cells of area 0.1 (A = 0.2) on a
  // two-node fibre beam and on a three-node beam, both straight of length 2: m = w_k rho A L
  // with w = 1/2, 1/2 and the single-precision 1/6, 1/6, 2/3 (rho A L = 0.8). A triangle of legs
  // 3 and 4 (area 6) and thickness 0.2, stored with its last corner twice: a third of rho t A =
  // 2.4 at each node, the last node taking both of its corners. A square of side 2 and the same
  // thickness: a quarter of 1.6 at each corner. a0 = 1, a1 = 0: the diagonal is the mass, on the
  // translations only; the load m Q with Q = 1 everywhere.
  LayoutCounts lc = counts(13, 1, 3);
  lc.numqb = 1;
  lc.numels = 2;
  lc.mxcels = 2;
  lc.numsec = 1;
  Eff t(lc, 78, 0.0, 0.0);
  test::AnlModel &a = t.am;
  a.node(1, 0, 0, 0);
  a.node(2, 2, 0, 0);
  a.node(3, 0, 5, 0);
  a.node(4, 2, 5, 0);
  a.node(5, 1, 5, 0);
  a.node(6, 0, 0, 7);
  a.node(7, 0, 3, 7);
  a.node(8, 0, 0, 11);
  a.node(9, 1, 1, -3);
  a.node(10, -1, 1, -3);
  a.node(11, -1, -1, -3);
  a.node(12, 1, -1, -3);
  t.numberNodes();
  a.m.mtype(1) = -1;
  a.m.rmtab(1) = 2e5;
  a.m.rmtab(3) = 4.0;
  // Property 1: the fibre section (one block of two cells, extents 0.4 x 0.2).
  a.ip(1, 1) = 1;
  a.ip(1, 5) = 0;
  a.rp(1, 11) = 0.4;
  a.rp(1, 12) = 0.2;
  const std::int32_t blk[] = {1, 2, 0, 1};
  for (int k = 0; k < 4; ++k) a.m.isblk[k] = blk[k];
  a.m.celtb(1) = -0.1, a.m.celtb(3) = 0.1;
  a.m.celtb(7) = 0.1, a.m.celtb(9) = 0.1;
  // Properties 2 and 3: the triangle and the square shell, material 1.
  a.ip(2, 1) = 1, a.ip(2, 5) = 21;
  a.ip(3, 1) = 1, a.ip(3, 5) = 20;
  for (int k = 13; k <= 16; ++k) a.rp(2, k) = a.rp(3, k) = 1.0;
  t.element(1, 1, 1, 2, range(1, 12));
  const std::int32_t qb[] = {3, 4, 5};
  for (int k = 0; k < 3; ++k) {
    a.m.lnodqb[k] = qb[k];
    for (int d = 0; d < 6; ++d) a.an.leqqb[6 * k + d] = 6 * (qb[k] - 1) + d + 1;
  }
  const std::int32_t sh[] = {6, 7, 8, 8, 9, 10, 11, 12};
  for (int k = 0; k < 8; ++k) a.m.lnods4[k] = sh[k];
  const std::int32_t pairs[] = {1, 0, 1, 0, 2, 0, 3, 0};
  for (int k = 0; k < 8; ++k) a.m.lproAll[k] = pairs[k];
  for (int k = 0; k < 3; ++k) {
    a.an.dvec1(k + 1) = a.an.dvec1(k + 4) = k == 1 ? 1.0 : 0.0;
    a.an.dvec2(k + 1) = a.an.dvec2(k + 4) = k == 2 ? 1.0 : 0.0;
    for (int n = 0; n < 3; ++n) {
      a.an.dvecq1(3 * n + k + 1) = k == 1 ? 1.0 : 0.0;
      a.an.dvecq2(3 * n + k + 1) = k == 2 ? 1.0 : 0.0;
    }
  }
  const double normal[2][3] = {{1, 0, 0}, {0, 0, 1}};
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 3; ++i) a.m.shax(12 * s + 3 * k + i + 1) = normal[s][i];
      a.m.shthk(4 * s + k + 1) = 0.2;
    }
  for (double &x : t.q) x = 1.0;
  t.run(2.0, 1.0, 0.0, 0.0);

  const double sixth = static_cast<double>(0.16666667f),
               twothirds = static_cast<double>(0.6666667f);
  const double mass[13] = {0,   0.4, 0.4, 0.8 * sixth, 0.8 * sixth, 0.8 * twothirds, 0.8, 0.8,
                           0.8, 0.4, 0.4, 0.4,         0.4};
  for (int n = 1; n <= 12; ++n)
    for (int d = 1; d <= 6; ++d) {
      const int q = 6 * (n - 1) + d;
      const double want = d <= 3 ? mass[n] : 0.0;
      // vol8's Gauss constants carry 13 digits.
      EXPECT_NEAR(t.k(q, q), want, 1e-12) << "node " << n << " dof " << d;
      EXPECT_NEAR(t.feff[static_cast<size_t>(q - 1)], want, 1e-12) << "node " << n << " dof " << d;
    }
}

TEST(Effmas, PrintLevelListsTheDiagonalAndTheLoad) {
  // One node, nodal mass code 13 of weight 4 (g = 2: m = 2), a0 = 1, a1 = 0: diagonal 2 at
  // equations 1 and 3; P = 0.5 along x gives the load 1.
  for (int kdebug : {0, 1}) {
    Eff t(counts(1, 0, 1), 6, 0.0, 0.0);
    t.numberNodes();
    t.nmrec = {1, 13};
    t.nmval = {4.0};
    t.p[0] = 0.5;
    t.am.cp.kdebug = kdebug;
    test::ListingCapture cap;
    t.run(2.0, 1.0, 0.0, 0.0);
    if (kdebug == 0) {
      EXPECT_EQ(cap.text(), "");
      continue;
    }
    EXPECT_EQ(cap.text(),
              "** effective stiff(mass contribution)(diagonal terms) **\n"
              " neqns=       6\n"
              "     1==>  2.0000E+00     2==>  0.0000E+00     3==>  2.0000E+00\n"
              "     4==>  0.0000E+00     5==>  0.0000E+00     6==>  0.0000E+00\n"
              "** effective load(mass contribution)**\n"
              "      1=  1.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00\n");
  }
}

TEST(Prteff, CombinesThreeMatricesAndListsColumnsFromTheTop) {
  // Two equations, full skyline: addresses 1 = (1, 1), 2 = (2, 2), 3 = (1, 2).
  const Ints maxa = {1, 2, 4};
  const Reals b = {1, 1, 1}, c = {2, 2, 2};
  ControlParameters cp;
  for (int kdebug : {1, 2}) {
    Reals a = {1, 2, 3};
    cp.kdebug = kdebug;
    test::ListingCapture cap;
    // a (1 + f3) + b f2 + c f1 with f1 = 0.5, f2 = 2, f3 = 1: 2 a + 2 + 1.
    prteff(a, 3, 2, b, c, maxa, 0.5, 2.0, 1.0, cp);
    EXPECT_EQ(a, (Reals{5, 7, 9}));
    if (kdebug < 2) {
      EXPECT_EQ(cap.text(), "");
      continue;
    }
    EXPECT_EQ(cap.text(), "\n"
                          " ** effective stiffness matrix ***\n"
                          "  column=           1\n"
                          "   5.000    \n"
                          "  column=           2\n"
                          "   9.000       7.000    \n");
  }
}

TEST(Prteff, LongColumnsWrapAfterSixTerms) {
  // One column of eight terms (equation 8 of a full profile): seven above the diagonal.
  Ints maxa(10);
  for (int i = 1; i <= 9; ++i) maxa[i - 1] = 1 + (i - 1) * i / 2;
  Reals a(36, 0.0), zero(36, 0.0);
  for (int r = 1; r <= 8; ++r) a[maxa[7] + 8 - r - 1] = r; // term (r, 8) = r
  ControlParameters cp;
  cp.kdebug = 2;
  test::ListingCapture cap;
  prteff(a, 36, 8, zero, zero, maxa, 0.0, 0.0, 0.0, cp);
  const std::string text = cap.text();
  const std::string col8 =
      "  column=           8\n"
      "   1.000       2.000       3.000       4.000       5.000       6.000    \n"
      "   7.000       8.000    \n";
  ASSERT_GE(text.size(), col8.size());
  EXPECT_EQ(text.substr(text.size() - col8.size()), col8);
}

} // namespace
} // namespace tamos
