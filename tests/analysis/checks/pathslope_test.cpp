// The stiffness at the end of an increment, du . K du of each part, from what the pass before
// convergence kept (K du0 beside its tangent, its correction c and the residual r = K c),
// against du . K du formed from K itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/checks/checks.hpp"

namespace tamos {
namespace {

// Two parts of three equations each (equations 1-3 and 4-6), K block-diagonal and positive
// definite, and what a pass kept of it: du0, K du0, c and r = K c.
struct Kept {
  double k[6][6] = {};
  PassSlope slope;
  std::vector<std::int32_t> part{1, 1, 1, 2, 2, 2};

  Kept() {
    const double blocks[2][3][3] = {{{4.0, 1.0, -0.5}, {1.0, 3.0, 0.25}, {-0.5, 0.25, 2.0}},
                                    {{9.0, -2.0, 1.0}, {-2.0, 5.0, -1.5}, {1.0, -1.5, 7.0}}};
    for (int b = 0; b < 2; ++b)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) k[3 * b + i][3 * b + j] = blocks[b][i][j];
    slope.du0 = {0.3, -1.2, 0.8, 2.0, 0.5, -0.7};
    slope.c = {0.01, 0.02, -0.015, -0.03, 0.012, 0.004};
    slope.kdu0 = times(slope.du0);
    slope.r = times(slope.c);
    slope.formed = true;
  }
  std::vector<double> times(const std::vector<double> &x) const {
    std::vector<double> y(6, 0.0);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) y[i] += k[i][j] * x[j];
    return y;
  }
  // du . K du over each part, from K.
  std::vector<double> ends(const std::vector<double> &du) const {
    const std::vector<double> kdu = times(du);
    std::vector<double> e(3, 0.0);
    for (int i = 0; i < 6; ++i) e[part[i]] += du[i] * kdu[i];
    return e;
  }
};

// du: du0 + s c + e by equation, in a vector of words 1..6 (word 0 unused).
std::vector<double> increment(const Kept &p, double s, const std::vector<double> &e) {
  std::vector<double> du(7, 0.0);
  for (int i = 0; i < 6; ++i) du[i + 1] = p.slope.du0[i] + s * p.slope.c[i] + e[i];
  return du;
}

TEST(PathSlope, EndStiffnessFromWhatThePassKept) {
  const Kept p;
  struct Case {
    const char *name;
    double s;
    std::vector<double> e;
    bool given;    // keptEnds gives the ends
    double within; // relative to the part's du . K du
  } cases[] = {
      {"the whole correction", 1.0, std::vector<double>(6, 0.0), true, 1e-14},
      {"a correction cut to 0.3 of itself", 0.3, std::vector<double>(6, 0.0), true, 1e-14},
      // A composed turn leaves a few 1e-6 of the correction: e . K e is some 1e-11 of c . K c.
      {"a remainder of 1e-6 of the correction",
       1.0,
       {0.0, 0.0, 0.0, 3e-8, -2e-8, 1e-8},
       true,
       1e-12},
      // e . e / c . c of 0.01 times c . r leaves 1e-5 of the part's du . K du: too much.
      {"a remainder of 0.1 of the correction", 1.0, {0.0, 0.0, 0.0, 3e-3, -2e-3, 1e-3}, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> du = increment(p, c.s, c.e);
    std::vector<double> exact(6);
    for (int i = 0; i < 6; ++i) exact[i] = du[i + 1];
    const std::vector<double> want = p.ends(exact);
    std::vector<double> got(3, 0.0);
    const bool given = keptEnds(p.slope, Span<const double>(du.data() + 1, 6),
                                Span<const std::int32_t>(p.part), 6, got);
    ASSERT_EQ(given, c.given);
    if (!given) {
      EXPECT_EQ(got, std::vector<double>(3, 0.0)); // left alone
      continue;
    }
    EXPECT_EQ(got[0], 0.0);
    for (int k = 1; k <= 2; ++k) EXPECT_NEAR(got[k], want[k], c.within * want[k]) << k;
  }
  // Nothing kept: no ends.
  Kept none;
  none.slope.formed = false;
  std::vector<double> got(3, 0.0);
  const std::vector<double> du = increment(none, 1.0, std::vector<double>(6, 0.0));
  EXPECT_FALSE(keptEnds(none.slope, Span<const double>(du.data() + 1, 6),
                        Span<const std::int32_t>(none.part), 6, got));
}

} // namespace
} // namespace tamos
