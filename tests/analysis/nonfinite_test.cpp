// Non-finite values end an analysis with -7, naming where they lie: vectors by equation name a
// node and dof, element forces, stiffness and state name the element.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/anlkit.hpp"
#include "analysis/increment.hpp"
#include "common/workers.hpp"
#include "element/element.hpp"
#include "material/material.hpp"
#include "setup/eqnum.hpp"

namespace tamos {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Three nodes along x, two general trusses in series (ids 11 and 12) of trilinear steel, node 1
// fixed and nodes 2 and 3 free along x only; a force of 1000 along x at node 3 (ids 101-103).
struct TwoBars {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 3, c.numel = 2, c.nptab = 1, c.nmtab = 1, c.nlcase = 1, c.numtru = 2;
    c.mxild = 1, c.mxrld = 1, c.mxlset = 1, c.nwktl = 8;
    return c;
  }
  TwoBars() : t(counts()) {
    Model &m = t.m;
    Analysis &an = t.an;
    for (int n = 1; n <= 3; ++n) t.node(n, 1000.0 * (n - 1), 0, 0);
    for (int e = 1; e <= 2; ++e) {
      m.lnods(2 * e - 1) = e, m.lnods(2 * e) = e + 1;
      m.lpros(2 * e - 1) = 1, m.lpros(2 * e) = e;
      m.idel(e) = 10 + e;
    }
    t.ip(1, 1) = 1, t.ip(1, 5) = 11;
    t.rp(1, 1) = 100.0, t.rp(1, 8) = 1, t.rp(1, 9) = 1;
    m.vvec(3) = 1;
    m.mtype(1) = 0;
    const std::vector<std::pair<int, double>> row = {{1, 2e5},    {2, 8e4},   {10, 0.001},
                                                     {11, 200.0}, {12, 0.01}, {13, 250.0},
                                                     {14, 0.05},  {15, 300.0}};
    for (const auto &[k, v] : row) m.rmtab(k) = v;
    // Equations: node 2 x is 1, node 3 x is 2; every other dof is fixed and numbered after them.
    std::int32_t fixed = 2;
    for (std::int64_t k = 1; k <= 18; ++k) an.idof(k) = k == 7 ? 1 : k == 13 ? 2 : ++fixed;
    neqns = 2;
    leqnset(an.mht, an.leqns, an.leqqb, neqns, 2, 0, 0, an.idof, m.lnods, m.lnodqb, m.lnods4,
            m.idAll, Trace{});
    diagadr(an.maxa, an.mht, neqns, nwktl);
    setori(an.dvec1, an.dvec2, m.coord, m.vvec, m.lpros, m.lnods, 2);
    an.rload(13) = 1000.0;
    an.resid(2) = 1000.0;
    ac.niter = 10, ac.kanal = 0, ac.rtold = 1e-8, ac.rtolp = 1e-8;
    screen().capture();
  }
  ~TwoBars() { screen().close(); }

  std::int32_t run() {
    ModelChecks checks(t.m, ac.kanal);
    Workers workers;
    return lodinc(t.m, t.an, take, workers, neqns, ac, 0, false, Trace{}, checks).ierr;
  }

  test::AnlModel t;
  TakeHistory take;
  AnalysisControls ac;
  std::int32_t neqns = 0;
  std::int64_t nwktl = 0;
};

TEST(NonFinite, IncrementWithoutThemConverges) {
  test::ListingCapture cap;
  TwoBars b;
  ASSERT_EQ(b.run(), 0) << cap.text();
  // Both bars carry the load: 1000 / 100 = 10 each, strain 5e-5, so node 3 moves 2 x 0.05.
  EXPECT_NEAR(b.t.an.ddisp(13), 0.1, 1e-12);
  EXPECT_NEAR(b.t.an.sgtru(1), 10.0, 1e-9);
  EXPECT_NEAR(b.t.an.sgtru(4), 10.0, 1e-9);
}

TEST(NonFinite, PlantedValueEndsTheIncrementNamingWhereItLies) {
  struct Case {
    const char *what;
    void (*plant)(TwoBars &);
    const char *message;
  };
  const Case cases[] = {
      // A committed stress enters the force of the first pass.
      {"committed truss stress", [](TwoBars &b) { b.t.an.sgtru(1) = kNaN; },
       " ** error ** element id=      11: non-finite end forces; error code=  -7"},
      // A history word the trilinear law neither reads nor writes: it passes every force pass
      // and is found in the committed state.
      {"unused history word", [](TwoBars &b) { b.t.an.hitru(12 + 4) = kNaN; },
       " ** error ** element id=      12: non-finite truss history; error code=  -7"},
      {"committed strain", [](TwoBars &b) { b.t.an.eptru(4) = -HUGE_VAL; },
       " ** error ** element id=      12: non-finite truss strain; error code=  -7"},
      {"load", [](TwoBars &b) { b.t.an.resid(2) = HUGE_VAL; },
       " ** error ** node id=     103 dof= 1: non-finite residual; error code=  -7"},
      // The element matrix is formed before any force.
      {"area", [](TwoBars &b) { b.t.rp(1, 1) = kNaN; },
       " ** error ** element id=      11: non-finite stiffness; error code=  -7"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test::ListingCapture cap;
    TwoBars b;
    c.plant(b);
    EXPECT_EQ(b.run(), code(TermCode::nonFinite));
    const std::string lst = cap.text();
    EXPECT_NE(lst.find(std::string(c.message) + "\n"), std::string::npos) << lst;
    EXPECT_NE(screen().captured().find(std::string(c.message) + "\n"), std::string::npos);
    // Nothing non-finite was listed before the message.
    const std::string before = lst.substr(0, lst.find(c.message));
    EXPECT_EQ(before.find("NaN"), std::string::npos) << before;
    EXPECT_EQ(before.find("Infinity"), std::string::npos) << before;
  }
}

// The result files hold single-precision reals: a finite value that rounds beyond the largest
// single would be written as an infinity, so the step is refused as a non-finite one is, naming
// a node and dof (displacements before unbalances) or the element. A value just above the largest
// single that rounds down to it still fits.
TEST(NonFinite, StepBeyondTheSinglePrecisionOfTheResultFilesNamesWhereItLies) {
  constexpr double kMax = std::numeric_limits<float>::max();
  struct Case {
    const char *what;
    void (*plant)(Analysis &);
    const char *message; // nullptr: the step fits
  };
  const Case cases[] = {
      {"largest single, and a little above it",
       [](Analysis &an) {
         an.disp(7) = kMax * (1 + 1e-9);
         an.elfor(24) = -kMax;
       },
       nullptr},
      {"displacement", [](Analysis &an) { an.disp(8) = -4.0e38; },
       " ** error ** node id=     102 dof= 2: displacement -4.0000E+38 beyond the single precision"
       " of the result files; error code=  -7"},
      {"reaction after a displacement",
       [](Analysis &an) {
         an.unbal(1) = 1e39;
         an.disp(13) = 5e38;
       },
       " ** error ** node id=     103 dof= 1: displacement  5.0000E+38"},
      {"reaction", [](Analysis &an) { an.unbal(1) = 1e39; },
       " ** error ** node id=     101 dof= 1: unbalance  1.0000E+39"},
      {"end force", [](Analysis &an) { an.elfor(13) = 1e39; },
       " ** error ** element id=      12: end force  1.0000E+39 beyond the single precision of"
       " the result files; error code=  -7"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test::ListingCapture cap;
    TwoBars b;
    ASSERT_EQ(b.run(), 0);
    const StateRows rows{0, 0, 0, 0, 2};
    std::int32_t ierr = 0;
    c.plant(b.t.an);
    EXPECT_EQ(fitsResultFiles(b.t.m, b.t.an, rows, ierr), c.message == nullptr);
    EXPECT_EQ(ierr, c.message == nullptr ? 0 : code(TermCode::nonFinite));
    if (c.message != nullptr) {
      EXPECT_NE(cap.text().find(c.message), std::string::npos) << cap.text();
      EXPECT_NE(screen().captured().find(c.message), std::string::npos);
    }
  }
}

TEST(NonFinite, VectorsByEquationNameTheFirstNodeAndDof) {
  TwoBars b;
  test::ListingCapture cap;
  Analysis &an = b.t.an;
  for (std::int64_t k = 1; k <= 18; ++k) an.idof(k) = 0;
  an.idof(7) = 1, an.idof(13) = 2;
  an.idof(6) = 3;   // node 1 rz: a restrained number beyond the free ones
  an.idof(14) = -2; // node 3 y tied to equation 2
  std::vector<double> v(4, 1.0);
  std::int32_t ierr = 0;
  EXPECT_TRUE(finiteAtDofs(Span<const double>(v), 3, "solution", b.t.m, an.idof, ierr));
  EXPECT_EQ(ierr, 0);
  v[3] = kNaN; // number 4: carried by no dof
  EXPECT_TRUE(finiteAtDofs(Span<const double>(v), 4, "solution", b.t.m, an.idof, ierr));
  v[2] = kNaN; // number 3: beyond `last` = 2, then within 3
  EXPECT_TRUE(finiteAtDofs(Span<const double>(v), 2, "solution", b.t.m, an.idof, ierr));
  EXPECT_FALSE(finiteAtDofs(Span<const double>(v), 3, "residual", b.t.m, an.idof, ierr));
  EXPECT_EQ(ierr, code(TermCode::nonFinite));
  v[2] = 1.0;
  v[1] = kNaN; // number 2: node 3 x, before the tied node 3 y
  EXPECT_FALSE(finiteAtDofs(Span<const double>(v), 3, "solution", b.t.m, an.idof, ierr));
  EXPECT_EQ(cap.text(),
            " ** error ** node id=     101 dof= 6: non-finite residual; error code=  -7\n"
            " ** error ** node id=     103 dof= 1: non-finite solution; error code=  -7\n");
}

} // namespace
} // namespace tamos
