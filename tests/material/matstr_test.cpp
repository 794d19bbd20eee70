// Dispatch of the material library: the linear case, codes without a law and the tangents that
// the dispatcher forms itself. The laws' own tests run through the dispatcher too.
#include <gtest/gtest.h>

#include "material/matkit.hpp"

namespace tamos {
namespace {

using namespace mattest;

TEST(Matstr, LinearCaseIsOneMultiplyAddAndClearsTheHistory) {
  const Row row{{1, 1000.0}, {2, 400.0}};
  struct C {
    int mtype;
    double deps, sig;
  } cases[] = {{-1, 0.002, 7.0}, {-1, 0.0, 5.0}, {-7, -0.001, 4.0}};
  for (const C &c : cases) {
    SCOPED_TRACE(c.deps);
    const Trial t = update(c.mtype, row, at(5.0, {1, 2, 3, 4}, 2), c.deps, 6);
    EXPECT_DOUBLE_EQ(t.sig, c.sig);
    EXPECT_EQ(t.cstat, 0);
    EXPECT_EQ(t.hist, (std::array<double, 4>{0, 0, 0, 0}));
    EXPECT_EQ(t.ierr, 6); // never cleared
  }
}

TEST(Matstr, CodesWithoutALawKeepTheCommittedState) {
  // The shear-only laws, the shell layer types, and codes that no card defines.
  const Row row{{1, 1000.0}, {10, 0.001}, {11, 1.0}};
  for (int mtype : {10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 29, 32, 51, 52, 99}) {
    SCOPED_TRACE(mtype);
    const Trial t = update(mtype, row, at(5.0, {1, 2, 3, 4}, 2), 0.002, 6);
    EXPECT_EQ(t.sig, 5.0);
    EXPECT_EQ(t.cstat, 2);
    EXPECT_EQ(t.hist, (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_EQ(t.ierr, 6);
  }
}

double tangentOf(int mtype, const Row &row, int cstat) {
  double et = kUnset;
  MatState t;
  t.code = cstat;
  mattan(et, row.span(), mtype, t, MatState{});
  return et;
}

TEST(Mattan, CodesWithoutATangentLawGiveField1Except51And52) {
  const Row row{{1, 1234.0}, {2, 99.0}, {10, 0.001}, {11, 1.0}, {14, 5.0}, {15, 6.0}};
  for (int mtype : {-1, -3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 29, 32, 50, 53, 99}) {
    SCOPED_TRACE(mtype);
    for (int cstat : {0, 1, -1, 3}) EXPECT_EQ(tangentOf(mtype, row, cstat), 1234.0);
  }
  for (int mtype : {51, 52}) {
    SCOPED_TRACE(mtype);
    EXPECT_EQ(tangentOf(mtype, row, 0), kUnset);
  }
}

TEST(Mattan, NonlinearElasticAndBilinearTangentsByState) {
  // Type 20: E inside, the secant slope of the second branch (300 - 200)/(0.003 - 0.001) outside.
  const Row t20{{1, 200000.0}, {10, 0.001}, {11, 200.0}, {12, 0.003}, {13, 300.0}};
  EXPECT_EQ(tangentOf(20, t20, 0), 200000.0);
  EXPECT_DOUBLE_EQ(tangentOf(20, t20, 1), 50000.0);
  // Types 21 and 30: field 14 beyond the positive breakpoint, 15 beyond the negative one.
  const Row t21{{1, 10000.0}, {10, 0.001}, {11, 12.0}, {12, -0.002},
                {13, -18.0},  {14, 500.0}, {15, 700.0}};
  for (int mtype : {21, 30}) {
    SCOPED_TRACE(mtype);
    EXPECT_EQ(tangentOf(mtype, t21, -1), 500.0);
    EXPECT_EQ(tangentOf(mtype, t21, 1), 700.0);
    EXPECT_EQ(tangentOf(mtype, t21, 0), 10000.0);
    EXPECT_EQ(tangentOf(mtype, t21, 2), 10000.0);
  }
}

} // namespace
} // namespace tamos
