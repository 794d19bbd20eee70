// The convergence ratios, and the storage check of a load case's skyline in the incremental
// analysis on a hand-filled one-beam model.
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/anlkit.hpp"
#include "analysis/increment.hpp"
#include "common/workers.hpp"
#include "material/material.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

TEST(Convrat, RatiosOfResidualWorkAndForceToTheLoadWork) {
  // u = dispeq + edvec = (1.5, 1, 1): load work |2 x 1.5| + |-4 x 1| = 7, correction work
  // |0.1 x 1| + |-0.2 x 2| + |0.3 x -1| = 0.8, residual work |1.5 x 0.1| + 0.2 + 0.3 = 0.65.
  const std::vector<double> dispeq{1, 0, 2, 9}, edvec{0.5, 1, -1, 9}, resid{0.1, -0.2, 0.3, 9},
      du{1, 2, -1, 9};
  struct Row {
    std::vector<double> p;
    double denominator;
  };
  for (const Row &row : {Row{{2, -4, 0, 9}, 7.0}, Row{{0, 0, 0, 9}, 1.0},
                         Row{{1e-21, 0, 0, 9}, 1.0}, Row{{2e-19 / 3, 0, 0, 9}, 1e-19}}) {
    double ewi = 0, epi = 0;
    convrat(ewi, epi, dispeq, edvec, resid, row.p, du, 3);
    EXPECT_NEAR(ewi, 0.8 / row.denominator, 1e-12 * ewi) << row.denominator;
    EXPECT_NEAR(epi, 0.65 / row.denominator, 1e-12 * epi) << row.denominator;
  }
}

// Node 1 clamped, node 2 at x = 1000, one elastic beam, one load case of one increment with a
// force of -100 in z at node 2. The set-up's skyline estimate is 10 words; the exact skyline of
// the six free equations of node 2 is 21.
struct OneBeam {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 2, c.numel = 1, c.numspc = 1, c.nptab = 1, c.nmtab = 1, c.nlcase = 1;
    c.mxild = 2, c.mxrld = 1, c.mxlset = 1, c.nwktl = 10, c.numrod = 1;
    return c;
  }
  OneBeam() : t(counts()) {
    Model &m = t.m;
    t.node(1, 0, 0, 0);
    t.node(2, 1000, 0, 0);
    m.lnods(1) = 1, m.lnods(2) = 2;
    m.lpros(1) = 1, m.lpros(2) = 1;
    m.idel(1) = 1;
    t.ip(1, 1) = 1, t.ip(1, 5) = 10;
    t.rp(1, 1) = 1000, t.rp(1, 4) = 1e4, t.rp(1, 5) = 1e4, t.rp(1, 7) = 2e4;
    t.rp(1, 8) = 1, t.rp(1, 9) = 1;
    m.vvec(3) = 1;
    m.mtype(1) = -1;
    m.rmtab(1) = kE, m.rmtab(2) = kE / 2.6;
    m.ispc(1) = 1, m.ispc(2) = 111111;
    const LoadCaseRecord lc = m.loadCase(1);
    lc.increments() = 1;                                          // one increment
    lc.count(1) = 1, lc.intsBefore(1) = 0, lc.realsBefore(1) = 0; // slot 1: one nodal force
    m.ildat(1) = 2, m.ildat(2) = 3;
    m.rldat(1) = -100;
    m.lcset(1) = 1, m.lcout(1) = 1;
    for (int k = 1; k <= 5; ++k) m.lcprt(k) = 99999;
    setup.nwktl = 10;
    setup.numrod = 1;
    ac.niter = 16, ac.kanal = 0, ac.rtold = 2e-5, ac.rtolp = 1e-3;
    screen().capture();
  }
  ~OneBeam() { screen().close(); }

  static constexpr double kE = 2e5;
  test::AnlModel t;
  SetupResults setup;
  AnalysisControls ac;
  RunBlocks rb;
  std::unique_ptr<AnalysisTables> tables = std::make_unique<AnalysisTables>();
  TakeHistory take;
};

TEST(Incanl, SkylineBeyondTheEstimateMustFitInTheFreeRealArea) {
  // Required: 12 numnp + 1 = 25, plus the 11 words the exact skyline needs beyond the placed one.
  for (const std::int64_t free : {35, 36}) {
    test::ListingCapture cap;
    OneBeam b;
    test::TempDir dir;
    const std::string deckText = (dir / "one.ind").string();
    // The placed matrix and the words after it, up to the end of the local area.
    const std::size_t first = static_cast<std::size_t>(b.t.second.a[aStiff].start - 1);
    for (std::size_t k = first; k < b.t.a.size(); ++k) b.t.a[k] = 555.0;
    Workers workers;
    const std::int32_t ierr =
        incanl(b.t.m, b.t.an, b.setup, b.ac, b.rb, *b.tables, b.take, workers, free, deckText);
    const std::string lst = cap.text();
    if (free == 35) {
      EXPECT_EQ(ierr, -1);
      EXPECT_NE(lst.find("     ** error 01 ** insufficient storage in  a()\n"
                         "           required =         36  available =         35\n"),
                std::string::npos)
          << lst;
      for (std::size_t k = first; k < b.t.a.size(); ++k) EXPECT_EQ(b.t.a[k], 555.0) << k;
      EXPECT_EQ(test::readFile(dir / "one.ind.sts"),
                " ierr=      -1\n icase=       1\n istep=       1\n");
    } else {
      EXPECT_EQ(ierr, 0) << lst;
      EXPECT_NE(lst.find("     ** sufficient storage in  a()\n"
                         "           required =         36  available =         36\n"),
                std::string::npos);
      // One element: P L^3 / (3 E I) (1 - 1/4) + P L / (G A).
      const double w =
          -100 * 1e9 / (3 * OneBeam::kE * 1e4) * 0.75 - 100 * 1000 / (OneBeam::kE / 2.6 * 1000);
      EXPECT_NEAR(b.t.an.disp(9), w, 1e-9 * std::abs(w));
      EXPECT_EQ(test::readFile(dir / "one.ind.sts"),
                " ierr=       0\n icase=       2\n istep=       2\n");
    }
  }
}

} // namespace
} // namespace tamos
