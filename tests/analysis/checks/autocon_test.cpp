// The warnings of a singular or ill-conditioned model, on a hand-made state of two nodes.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "analysis/anlkit.hpp"
#include "analysis/checks/checks.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

// Two nodes, ids 101 and 102: node 1 restrained in all six dofs (equations 7-12), node 2 free
// (equations 1-6).
struct TwoNodes {
  TwoNodes() : t(counts()) {
    t.node(1, 0, 0, 0);
    t.node(2, 1, 0, 0);
    for (int d = 1; d <= 6; ++d) {
      t.an.idof(d) = 6 + d;
      t.an.idof(6 + d) = d;
    }
    listing().capture();
    screen().capture();
  }
  ~TwoNodes() {
    listing().close();
    screen().attach(stdout);
  }
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 2;
    c.nlcase = 1;
    c.nwktl = 30;
    return c;
  }
  test::AnlModel t;
};

TEST(Autocon, NamesTheConstrainedEquationsThatCarryALoad) {
  TwoNodes s;
  s.t.an.rload(6 + 2) = 4.5;  // node 2 dof 2: equation 2, constrained
  s.t.an.rload(6 + 3) = -1.0; // node 2 dof 3: equation 3, not constrained
  s.t.an.rload(6 + 5) = 2.0;  // node 2 dof 5: equation 5, constrained
  std::vector<std::int32_t> eqs = {2, 4, 5};
  autocon(s.t.m, s.t.an, 6, AutoConstrained{.count = 3, .eqs = Span<std::int32_t>(eqs)});
  const std::string load2 = " ** warning ** node id       102 dof 2 carries the load  4.5000E+00"
                            " and no stiffness: its equation         2 was constrained"
                            " automatically\n";
  const std::string load5 = " ** warning ** node id       102 dof 5 carries the load  2.0000E+00"
                            " and no stiffness: its equation         5 was constrained"
                            " automatically\n";
  EXPECT_EQ(screen().captured(), " ** warning **         3 equations constrained automatically"
                                 " (zero pivots set to 1.0)\n" +
                                     load2 + load5);
  EXPECT_EQ(listing().captured(), load2 + load5);

  // A list that holds only the first of them; none at all says nothing.
  screen().clearCaptured();
  listing().clearCaptured();
  autocon(s.t.m, s.t.an, 6, AutoConstrained{.count = 3, .eqs = Span<std::int32_t>(eqs).sub(0, 1)});
  EXPECT_EQ(listing().captured(), load2 + " ** warning **         2 further equations constrained"
                                          " automatically were not checked for loads\n");
  screen().clearCaptured();
  autocon(s.t.m, s.t.an, 6, AutoConstrained{.count = 0, .eqs = Span<std::int32_t>(eqs)});
  EXPECT_EQ(screen().captured(), "");
}

// An equation that the factorization constrains automatically is a mechanism of the model when it
// is coupled to others, and stands apart when no term of the stiffness reached it: small systems
// factorized by skydcmp, terms (row, column, value) of the upper triangle within the heights of
// the columns.
TEST(CoupledAmong, TellsAMechanismFromAnEquationThatStandsApart) {
  struct Case {
    const char *what;
    std::vector<int> heights;
    std::vector<std::tuple<int, int, double>> terms;
    std::vector<std::int32_t> constrained;
    bool coupled;
  } cases[] = {
      {"an equation without terms, inside the columns of its neighbours",
       {0, 1, 2, 1},
       {{1, 1, 2.0}, {1, 3, -1.0}, {3, 3, 2.0}, {3, 4, -1.0}, {4, 4, 2.0}},
       {2},
       false},
      {"a pivot that the elimination brings to zero",
       {0, 1, 0},
       {{1, 1, 1.0}, {1, 2, -1.0}, {2, 2, 1.0}, {3, 3, 1.0}},
       {2},
       true},
      {"a zero diagonal whose row holds a term", {0, 1}, {{1, 2, 1.0}, {2, 2, 2.0}}, {1}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const auto n = static_cast<std::int32_t>(c.heights.size());
    std::vector<std::int32_t> maxa(static_cast<std::size_t>(n) + 1, 1);
    for (std::int32_t i = 1; i <= n; ++i) maxa[i] = maxa[i - 1] + c.heights[i - 1] + 1;
    std::vector<double> stiff(static_cast<std::size_t>(maxa[n] - 1), 0.0);
    for (const auto &[r, col, v] : c.terms) stiff[maxa[col - 1] + col - r - 1] = v;
    std::vector<std::int32_t> eqs(static_cast<std::size_t>(n), 0);
    AutoConstrained constrained{.eqs = Span<std::int32_t>(eqs)};
    std::int32_t ierr = 0;
    listing().capture();
    skydcmp(Span<double>(stiff), Span<const std::int32_t>(maxa), n, 1, ierr, {}, &constrained);
    listing().close();
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(std::vector<std::int32_t>(eqs.begin(), eqs.begin() + constrained.count),
              c.constrained);
    EXPECT_EQ(
        coupledAmong(Span<const double>(stiff), Span<const std::int32_t>(maxa), n, constrained),
        c.coupled);
    // An equation counted beyond the list may be coupled: it counts as such.
    const AutoConstrained unlisted{.count = constrained.count + 1,
                                   .eqs = constrained.eqs.sub(0, constrained.count)};
    EXPECT_TRUE(
        coupledAmong(Span<const double>(stiff), Span<const std::int32_t>(maxa), n, unlisted));
  }
}

// An increment's unbalance dof by dof: the residual at a free dof against what it carries (its load
// and the magnitudes of its elements' forces), at least kUnbalanceFloor of the most a dof of its
// part carries in the increment or is loaded with by its load case (here node 1's restrained dof, a
// support that takes the forces of node 2's elements), a moment counted as a force over the size of
// the part, and what rounding leaves of the node's stiffness times how far it has moved (1e-12 of
// the diagonal, 1000 here, times the displacement).
TEST(Balchk, MeasuresAnIncrementsUnbalanceAgainstWhatTheDofAndItsPartCarry) {
  struct Case {
    const char *what;
    int dof;             // of node 2 (equation dof), where the residual and the magnitudes are
    double magnitude;    // the sum of |f_e| there
    double load;         // rload there
    double unbalance;    // resid there
    double disp;         // the displacement of every free dof (the rounding floor)
    int supportDof;      // node 1's dof that carries `support` (0: none)
    double support;      // the magnitudes of the forces there
    int supportPart;     // node 1's part (node 2 is of part 1)
    double size;         // the size of part 1
    double caseLoad;     // the most a force dof of part 1 is loaded with by the case
    const char *warning; // "" when none
    bool corotational = false; // lengths from the current coordinates (control 2)
  } cases[] = {
      {"a dof that carries much keeps 20 %", 1, 1000.0, 0.0, 200.0, 0.0, 0, 0.0, 1, 1.0, 0.0, ""},
      {"it keeps 30 %", 1, 1000.0, 0.0, 300.0, 0.0, 0, 0.0, 1, 1.0, 0.0,
       " ** warning ** unbalance  3.0000E+02 at node id       102 dof 1 is above 2.5E-01 times"
       " what it carries  1.0000E+03"},
      // 200 is a third of its elements' forces alone.
      {"its load counts with its forces", 2, 600.0, 400.0, 200.0, 0.0, 0, 0.0, 1, 1.0, 0.0, ""},
      // A free end keeps all its element's force where the ratios of the whole are met: it is
      // measured against a fifth of the most a dof of its part carries, the support's 1000.
      {"a free end keeps all it carries", 3, 9.0, 0.0, 9.0, 0.0, 1, 1000.0, 1, 1.0, 0.0, ""},
      {"a free end that keeps 30 % of a fifth of the most", 3, 9.0, 0.0, 60.0, 0.0, 1, 1000.0, 1,
       1.0, 0.0,
       " ** warning ** unbalance  6.0000E+01 at node id       102 dof 3 is above 2.5E-01 times"
       " what it carries  2.0000E+02"},
      {"the most is another part's", 3, 9.0, 0.0, 9.0, 0.0, 1, 1000.0, 2, 1.0, 0.0,
       " ** warning ** unbalance  9.0000E+00 at node id       102 dof 3 is above 2.5E-01 times"
       " what it carries  9.0000E+00"},
      {"the most is what the case loads the part with", 3, 9.0, 0.0, 9.0, 0.0, 0, 0.0, 1, 1.0,
       1000.0, ""},
      // A moment of 1e6 is a force of 1000 across a part of 1000, of 1 across one of 1e6.
      {"a moment over the size of the part", 3, 9.0, 0.0, 9.0, 0.0, 5, 1.0e6, 1, 1000.0, 0.0, ""},
      {"a moment over a part far larger", 3, 9.0, 0.0, 9.0, 0.0, 5, 1.0e6, 1, 1.0e6, 0.0,
       " ** warning ** unbalance  9.0000E+00 at node id       102 dof 3 is above 2.5E-01 times"
       " what it carries  9.0000E+00"},
      // A structure that turns as a rigid body carries nothing but rounding: its residual is
      // measured against what rounding leaves of its stiffness times its displacement, 1e-7.
      {"nothing but rounding", 5, 1e-20, 0.0, 2e-20, 100.0, 0, 0.0, 1, 1.0, 0.0, ""},
      {"an unbalance above what rounding leaves", 5, 1e-20, 0.0, 1e-7, 100.0, 0, 0.0, 1, 1.0, 0.0,
       " ** warning ** unbalance  1.0000E-07 at node id       102 dof 5 is above 2.5E-01 times"
       " what it carries  1.0000E-07"},
      {"nothing loaded, nothing moves", 4, 0.0, 0.0, 0.0, 0.0, 0, 0.0, 1, 1.0, 0.0, ""},
      // Under control 2 the members' lengths round with where their ends stand: 128 eps of the
      // diagonal times node 2's coordinate, 2.8422e-11, counts there, and not under control 0 or
      // 1.
      {"control 2: the rounding of where the node stands", 1, 1e-20, 0.0, 2e-12, 0.0, 0, 0.0, 1,
       1.0, 0.0, "", true},
      {"control 0 or 1: no such rounding", 1, 1e-20, 0.0, 2e-12, 0.0, 0, 0.0, 1, 1.0, 0.0,
       " ** warning ** unbalance  2.0000E-12 at node id       102 dof 1 is above 2.5E-01 times"
       " what it carries  1.0000E-20"},
      {"control 2: an unbalance above it", 1, 1e-20, 0.0, 1e-10, 0.0, 0, 0.0, 1, 1.0, 0.0,
       " ** warning ** unbalance  1.0000E-10 at node id       102 dof 1 is above 2.5E-01 times"
       " what it carries  2.8422E-11",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TwoNodes s;
    Analysis &an = s.t.an;
    std::vector<double> magnitudes(13, 0.0), diagonal(7, 1000.0);
    for (std::int32_t e = 1; e <= 6; ++e) an.disp(6 + e) = c.disp;
    magnitudes[static_cast<std::size_t>(c.dof)] = c.magnitude;
    if (c.supportDof > 0) magnitudes[static_cast<std::size_t>(6 + c.supportDof)] = c.support;
    an.rload(6 + c.dof) = c.load;
    an.resid(c.dof) = c.unbalance;
    ModelParts parts;
    parts.part = {0, c.supportPart, 1};
    parts.count = 2;
    const std::vector<double> sizes = {1.0, c.size, 1.0};
    std::vector<PartRow> loads(3), rows(3);
    loads[1].force = c.caseLoad;
    const bool warns = *c.warning != '\0';
    EXPECT_EQ(balchk(s.t.m, an, 6, kUnbalanceIncrement, Span<const double>(magnitudes).sub(1, 12),
                     Span<const double>(diagonal).sub(1, 6), parts, sizes, loads, rows,
                     c.corotational),
              !warns);
    const std::string warning =
        warns ? std::string(c.warning) +
                    " (its load and its elements' forces, at least 0.2 of the most a dof of its"
                    " part carries):\n ** warning ** the model is unstable or ill-conditioned,"
                    " or its forces do not follow its stiffness\n"
              : "";
    EXPECT_EQ(screen().captured(), warning);
    EXPECT_EQ(listing().captured(), warning);
  }
}

} // namespace
} // namespace tamos
