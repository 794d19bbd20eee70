// Axial member (type 50): its bilinear law with moving limits, the state words of passes with
// and without commit, its stiffness and its place in the element loops.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "element/element.hpp"
#include "trussmodel.hpp"

namespace tamos {
namespace {

using test::LoopScope;
using test::TrussModel;

// Property: E = 100, E2 = 10, A = 2, sy = 1 (range [-1, 1] until a limit is passed).
constexpr double kE = 100, kE2 = 10, kA = 2, kSy = 1;

struct Member {
  std::vector<std::int32_t> ip = std::vector<std::int32_t>(8, 0);
  std::vector<double> rp = std::vector<double>(24, 0.0);
  std::vector<double> nshis = std::vector<double>(5, 0.0);
  std::vector<std::int32_t> insta = std::vector<std::int32_t>(3, 0);
  std::vector<double> elfor = std::vector<double>(12, 0.0);
  explicit Member(std::int32_t dof) {
    ip[0] = dof;
    ip[4] = 50;
    rp[0] = kE;
    rp[1] = kE2;
    rp[2] = 99.0; // not read
    rp[3] = kA;
    rp[4] = kSy;
    for (int k = 0; k < 12; ++k) elfor[static_cast<std::size_t>(k)] = 30.0 + k;
  }
  ElementFault fault_;
  double nsst1 = 0, nsst2 = 0, nsst3 = 0;
  SpringRow row() {
    return SpringRow{nsst1, nsst2, nsst3, Span<double>(nshis), Span<std::int32_t>(insta)};
  }
  // A force pass as the loop makes it: the trial words kept in every pass, and in a commit pass
  // the state and forces that the commit keeps.
  std::int32_t force(double (&f)[12], const double (&du)[12], double len, std::int32_t commit) {
    const SpringState c = row().load();
    SpringState t = c;
    const std::int32_t status =
        extrfor(Span<double>(f), Span<const double>(rp), Span<const std::int32_t>(ip),
                Span<const double>(du), len, c, t, 77, fault_);
    if (status != 0) return status;
    if (commit == 0) {
      row().store(t, SpringWord::Axial::kEveryPass);
      return 0;
    }
    extrCommit(t, Span<double>(f), Span<const std::int32_t>(ip));
    row().store(t, SpringWords::all);
    for (int k = 0; k < 12; ++k) elfor[static_cast<std::size_t>(k)] = f[k];
    return 0;
  }
  std::int32_t stiffness(Mat<12, 12> &k, double len, std::int32_t iter) {
    return extrk(k, len, Span<const std::int32_t>(ip), Span<const double>(rp), row().load(), iter,
                 77, fault_);
  }
};

TEST(AxialMember, LawStateWordsWithAndWithoutCommit) {
  struct Case {
    std::int32_t q;    // committed state
    double s, u, l, k; // stress, stored limits (0: the default +-sy), slope word
    double de;         // strain increment
    double sn, un, ln; // new stress and limits
    std::int32_t qn;   // new state
  };
  const Case cases[] = {
      // Inside the range.
      {0, 0, 0, 0, 0, 0.005, 0.5, 1, -1, 0},
      // Past the upper limit: E2 on the share 0.5/1.5 of the increment beyond it.
      {0, 0, 0, 0, 0, 0.015, 1.05, 1.05, -0.95, -1},
      // Past the lower limit: E2 on half the increment.
      {0, 0, 0, 0, 0, -0.02, -1.1, 0.9, -1.1, 1},
      // From a stress of 0.4 and with the slope word 50 instead of E.
      {0, 0.4, 0, 0, 0, 0.01, 1.04, 1.04, -0.96, -1},
      {0, 0, 0, 0, 50, 0.03, 1.1, 1.1, -0.9, -1},
      // Last past the upper limit: going on upwards with the slope word (E) drags the range.
      {-1, 0, 0.5, -1.5, 0, 0.003, 0.3, 0.3, -1.7, -1},
      // ... reversing past the lower limit, elastic up to it and E2 beyond.
      {-1, 0, 1.5, -0.5, 0, -0.01, -0.55, 1.45, -0.55, 1},
      // ... reversing inside the range.
      {-1, 0, 1.5, -0.5, 0, -0.002, -0.2, 1.5, -0.5, 0},
      // Last past the lower limit: the mirror images.
      {1, 0, 1.5, -0.5, 0, -0.003, -0.3, 1.7, -0.3, 1},
      {1, 0, 0.5, -1.5, 0, 0.01, 0.55, 0.55, -1.45, -1},
      {1, 0, 0.5, -1.5, 0, 0.002, 0.2, 0.5, -1.5, 0},
      // A range that no longer holds zero stress and a zero increment: the stress goes to the
      // limit (the whole zero step counts as beyond it).
      {1, 0, -0.3, -2.3, 0, 0.0, -0.3, -0.3, -2.3, -1},
      {0, 0, -0.3, -2.3, 0, 0.0, -0.3, -0.3, -2.3, -1},
      {-1, 0, 2.3, 0.3, 0, 0.0, 0.3, 2.3, 0.3, 1},
  };
  const double len = 2.0;
  int row = 0;
  for (const Case &c : cases) {
    ++row;
    for (std::int32_t dof : {1, 2, 6}) {
      SCOPED_TRACE(std::to_string(row) + " dof " + std::to_string(dof));
      for (std::int32_t commit : {0, 1}) {
        Member m(dof);
        m.nshis = {0.25, c.s, c.u, c.l, c.k};
        m.insta = {c.q, 5, 6};
        const std::vector<double> elfor = m.elfor;
        double du[12] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
        du[dof + 5] += c.de * len;
        double f[12];
        ASSERT_EQ(m.force(f, du, len, commit), 0);
        EXPECT_TRUE(std::isfinite(f[dof - 1]));
        EXPECT_EQ(m.insta[1], c.qn) << "state of the last pass, in every pass";
        EXPECT_EQ(m.insta[2], 6);
        if (commit == 0) {
          for (int k = 1; k <= 12; ++k) {
            const double expected = k == dof ? -kA * c.sn : k == dof + 6 ? kA * c.sn : 0.0;
            EXPECT_NEAR(f[k - 1], expected, 1e-12) << k;
          }
          EXPECT_EQ(m.nshis, (std::vector<double>{0.25, c.s, c.u, c.l, c.k > 0 ? c.k : kE}));
          EXPECT_EQ(m.insta[0], c.q);
          EXPECT_EQ(m.elfor, elfor);
        } else {
          // The limits and the state are kept, the stress, slope word and forces reset.
          EXPECT_NEAR(m.nshis[0], 0.25 + c.de, 1e-15);
          EXPECT_EQ(m.nshis[1], 0.0);
          EXPECT_NEAR(m.nshis[2], c.un, 1e-12);
          EXPECT_NEAR(m.nshis[3], c.ln, 1e-12);
          EXPECT_EQ(m.nshis[4], 0.0);
          EXPECT_EQ(m.insta[0], c.qn);
          for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(f[k], 0.0) << k;
            EXPECT_EQ(m.elfor[static_cast<std::size_t>(k)], 0.0) << k;
          }
        }
      }
    }
  }
}

// After a commit the next increment starts from zero stress: the force is A E de until a limit
// is crossed, the limits where the commit left them.
TEST(AxialMember, NextIncrementStartsFromZeroStressWithTheLimitsKept) {
  Member m(1);
  double f[12];
  const double len = 1.0;
  const double du1[12] = {0, 0, 0, 0, 0, 0, 0.015, 0, 0, 0, 0, 0};
  m.force(f, du1, len, 1); // stress 1.05, upper limit 1.05, lower -0.95
  ASSERT_EQ(m.insta[0], -1);
  const double du2[12] = {0, 0, 0, 0, 0, 0, 0.005, 0, 0, 0, 0, 0};
  m.force(f, du2, len, 0);
  EXPECT_NEAR(f[6], kA * kE * 0.005, 1e-13);
  const double du3[12] = {0, 0, 0, 0, 0, 0, -0.009, 0, 0, 0, 0, 0};
  m.force(f, du3, len, 0);
  EXPECT_NEAR(f[6], -kA * kE * 0.009, 1e-13) << "elastic down to the kept lower limit";
  const double du4[12] = {0, 0, 0, 0, 0, 0, -0.0195, 0, 0, 0, 0, 0};
  m.force(f, du4, len, 0);
  EXPECT_NEAR(f[6], kA * (-0.95 + kE2 * (1.0 - 0.95 / 1.95) * -0.0195), 1e-13);
}

TEST(AxialMember, StiffnessModulusByPassAndStateWords) {
  struct Case {
    std::int32_t iter, q1, q2;
    double c; // slope word on entry
    double m; // modulus of the stiffness
  };
  const Case cases[] = {
      {1, 0, 0, 0, kE},  // the first pass takes E, with an empty slope word
      {1, 0, -1, 7, kE}, // ... and with any other
      {2, 0, -1, 7, 7},  // the last pass changed the state to one past a limit
      {2, -1, 0, 7, kE}, // ... back inside the range
      {2, 1, 1, 7, 7},   // unchanged state: the slope word
      {2, 1, 1, 0, kE},  // ... unless it is empty
  };
  const double len = 2.0;
  for (const Case &c : cases) {
    Member m(3);
    m.insta = {c.q1, c.q2, 0};
    m.nshis = {0.1, 0.2, 0.3, 0.4, c.c};
    Mat<12, 12> k;
    ASSERT_EQ(m.stiffness(k, len, c.iter), 0);
    const double kk = kA * c.m / len;
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 12; ++j) {
        const double expected =
            (i == 3 || i == 9) && (j == 3 || j == 9) ? (i == j ? kk : -kk) : 0.0;
        EXPECT_EQ(k(i, j), expected) << c.iter << " " << i << "," << j;
      }
    EXPECT_EQ(m.nshis,
              (std::vector<double>{0.1, 0.2, 0.3, 0.4, c.c})); // a stiffness writes nothing
    EXPECT_EQ(m.insta, (std::vector<std::int32_t>{c.q1, c.q2, 0}));
  }
}

// A dof word outside 1 to 6 names no dof of the element: it is reported once and ends the
// analysis as an element fault; nothing is formed or written.
TEST(AxialMember, DofOutsideOneToSixIsAnElementFault) {
  LoopScope scope;
  for (std::int32_t dof : {0, 7, -2}) {
    listing().clearCaptured();
    screen().clearCaptured();
    Member m(dof);
    m.nshis = {0.1, 0.2, 0.3, 0.4, 0.0};
    Mat<12, 12> k;
    EXPECT_EQ(m.stiffness(k, 1.0, 1), 1);
    for (double v : k.v) EXPECT_EQ(v, 0.0);
    double f[12];
    const double du[12] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(m.force(f, du, 1.0, 1), 1);
    for (double v : f) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(m.nshis, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.0}));
    EXPECT_EQ(m.insta, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(m.fault_.code(), code(TermCode::degenerateElement));
    char line[120];
    std::snprintf(line, sizeof line,
                  " ** error ** element id=      77: axial member acts on dof%11d, not 1 to 6;"
                  " error code=  -4\n",
                  dof);
    EXPECT_EQ(scope.text(), line);
    EXPECT_EQ(scope.screenText(), line);
  }
}

// In the loops the member's stiffness takes the initial length, its force the current chord
// under the geometry flag; a pass without commit adds A s' to the internal forces, the commit
// pass adds nothing and leaves zero end forces.
TEST(AxialMember, InTheLoops) {
  struct Case {
    std::int32_t kanal;
    double len; // chord of the force pass
  };
  for (const Case &c : {Case{0, 2.0}, Case{1, 2.5}, Case{2, 2.5}}) {
    LoopScope scope;
    TrussModel t;
    t.b.node(0, 0, 0);
    t.b.node(2, 0, 0);
    t.element(1, 2, t.extr(1, kE, kE2, kA, kSy));
    t.b.support(1, 111111);
    t.b.support(2, 11111);
    t.finish();
    ASSERT_EQ(t.b.neqns, 1);
    t.b.coord[3] = 2.5; // node 2 after a committed increment of 0.5
    scope.fault = sstiff(t.b.m, t.b.an, scope.take, t.b.neqns,
                         Pass{.iteration = 1, .kanal = c.kanal, .trace = scope.tr});
    EXPECT_NEAR(t.k(2, 1, 2, 1), kA * kE / 2.0, 1e-12);
    EXPECT_EQ(t.nshis[4], 0.0); // the stiffness pass writes no state

    const double du = 0.005, s = kE * du / c.len;
    t.ddisp(2, 1) = du;
    std::int32_t ierr = 0;
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = c.kanal, .commit = false, .mode = MaterialMode::laws, .trace = scope.tr},
           ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(t.fint(2, 1), kA * s, 1e-13) << c.kanal;
    EXPECT_NEAR(t.fint(1, 1), -kA * s, 1e-13);
    EXPECT_EQ(t.insta[1], 0);
    EXPECT_EQ(t.nshis[4], kE);  // the force pass keeps E in the empty slope word
    EXPECT_EQ(t.nshis[1], 0.0); // and not its trial stress

    t.clearForces();
    sforce(t.b.m, t.b.an, scope.take, t.b.neqns,
           Pass{.kanal = c.kanal, .commit = true, .mode = MaterialMode::laws, .trace = scope.tr},
           ierr);
    ASSERT_EQ(ierr, 0);
    for (double v : t.b.fint) EXPECT_EQ(v, 0.0);
    for (double v : t.b.elfor) EXPECT_EQ(v, 0.0);
    EXPECT_NEAR(t.nshis[0], du / c.len, 1e-15);
    EXPECT_EQ(t.nshis[1], 0.0);
    EXPECT_EQ(t.nshis[2], kSy);
    EXPECT_EQ(t.nshis[3], -kSy);
    EXPECT_EQ(t.nshis[4], 0.0);
  }
}

} // namespace
} // namespace tamos
