#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/analysis.hpp"
#include "common/units.hpp"
#include "common/workers.hpp"
#include "support/colsol.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

// A symmetric matrix in skyline form together with its dense copy.
struct System {
  int n = 0;
  std::vector<std::int32_t> maxa;
  std::vector<double> stiff;
  std::vector<double> full; // n x n, column-major

  // heights[i] = terms above the diagonal of column i + 1 (heights[0] must be 0).
  explicit System(const std::vector<int> &heights) : n(static_cast<int>(heights.size())) {
    maxa.assign(n + 1, 0);
    maxa[0] = 1;
    for (int i = 1; i <= n; ++i) maxa[i] = maxa[i - 1] + heights[i - 1] + 1;
    stiff.assign(maxa[n] - 1, 0.0);
    full.assign(static_cast<size_t>(n) * n, 0.0);
  }
  int top(int col) const { return col - (maxa[col] - maxa[col - 1] - 1); }
  void set(int r, int c, double v) { // r <= c, within the profile
    stiff[maxa[c - 1] + c - r - 1] = v;
    full[(r - 1) + static_cast<size_t>(n) * (c - 1)] = v;
    full[(c - 1) + static_cast<size_t>(n) * (r - 1)] = v;
  }
  double at(int r, int c) const { return stiff[maxa[c - 1] + c - r - 1]; }
  double a(int i, int j) const { return full[(i - 1) + static_cast<size_t>(n) * (j - 1)]; }

  void factor(std::int32_t autoConstraint, std::int32_t &ierr, SkylineOptions o = {}) {
    skydcmp(Span<double>(stiff), Span<const std::int32_t>(maxa), n, autoConstraint, ierr, o);
  }
  std::vector<double> solve(std::vector<double> v) const {
    redbak(Span<const double>(stiff), Span<double>(v), Span<const std::int32_t>(maxa), n);
    return v;
  }
};

// Random diagonally dominant system: off-diagonal terms in (-1, 1) within a random profile;
// the diagonal is the row's absolute sum plus one, negative where `negativeEvery` says.
System randomSystem(int n, int maxHeight, unsigned seed, int negativeEvery = 0) {
  std::mt19937 g(seed);
  std::uniform_int_distribution<int> hd(0, maxHeight);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<int> h(n);
  for (int i = 1; i < n; ++i) {
    h[i] = std::min(i, hd(g));
    if (g() % 7 == 0) h[i] = i; // now and then a column up to row 1
    if (g() % 11 == 0) h[i] = 0;
  }
  System s(h);
  std::vector<double> rowsum(n + 1, 0.0);
  for (int c = 1; c <= n; ++c)
    for (int r = s.top(c); r < c; ++r) {
      const double v = u(g);
      s.set(r, c, v);
      rowsum[r] += std::fabs(v);
      rowsum[c] += std::fabs(v);
    }
  for (int i = 1; i <= n; ++i) {
    const double sign = negativeEvery > 0 && i % negativeEvery == 0 ? -1.0 : 1.0;
    s.set(i, i, sign * (rowsum[i] + 1.0));
  }
  return s;
}

// Dense L D L^T of the full matrix, no pivoting: d and L (column-major, unit diagonal).
struct DenseLdl {
  std::vector<double> d, l;
};
DenseLdl denseLdl(const System &s) {
  const int n = s.n;
  DenseLdl f{std::vector<double>(n + 1), std::vector<double>(static_cast<size_t>(n) * n)};
  auto L = [&](int i, int j) -> double & {
    return f.l[(i - 1) + static_cast<size_t>(n) * (j - 1)];
  };
  for (int j = 1; j <= n; ++j) {
    double dj = s.a(j, j);
    for (int k = 1; k < j; ++k) dj -= L(j, k) * L(j, k) * f.d[k];
    f.d[j] = dj;
    for (int i = j + 1; i <= n; ++i) {
      double v = s.a(i, j);
      for (int k = 1; k < j; ++k) v -= L(i, k) * L(j, k) * f.d[k];
      L(i, j) = v / dj;
    }
  }
  return f;
}

// Gaussian elimination with partial pivoting on the dense matrix.
std::vector<double> denseSolve(const System &s, std::vector<double> b) {
  const int n = s.n;
  std::vector<double> a = s.full;
  auto A = [&](int i, int j) -> double & { return a[i + static_cast<size_t>(n) * j]; };
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(A(i, k)) > std::fabs(A(p, k))) p = i;
    for (int j = 0; j < n; ++j) std::swap(A(k, j), A(p, j));
    std::swap(b[k], b[p]);
    for (int i = k + 1; i < n; ++i) {
      const double m = A(i, k) / A(k, k);
      for (int j = k; j < n; ++j) A(i, j) -= m * A(k, j);
      b[i] -= m * b[k];
    }
  }
  for (int k = n - 1; k >= 0; --k) {
    double v = b[k];
    for (int j = k + 1; j < n; ++j) v -= A(k, j) * b[j];
    b[k] = v / A(k, k);
  }
  return b;
}

// Every kernel this build and this processor run.
std::vector<SkylineKernel> kernels() {
  std::vector<SkylineKernel> ks;
  for (SkylineKernel k :
       {SkylineKernel::Portable, SkylineKernel::Sse2, SkylineKernel::Avx2, SkylineKernel::Avx512})
    if (skylineKernelAvailable(k)) ks.push_back(k);
  return ks;
}

class Captured : public ::testing::Test {
protected:
  void SetUp() override {
    listing().capture();
    screen().capture();
    listing().clearCaptured();
    screen().clearCaptured();
  }
  std::vector<std::string> listed() const { return test::splitLines(listing().captured()); }
  std::vector<std::string> shown() const { return test::splitLines(screen().captured()); }
};

using SkydcmpRandom = Captured;

// Random profiles with columns of every height (zero included, up to row 1), sizes on both
// sides of the reduction's column groups, positive and indefinite.
TEST_F(SkydcmpRandom, FactorsAndSolutionsMatchDenseReferences) {
  for (SkylineKernel kernel : kernels())
    for (int n : {2, 3, 7, 8, 9, 17, 40, 97}) {
      for (int maxHeight : {1, 5, 30}) {
        for (int negativeEvery : {0, 3}) {
          SCOPED_TRACE(::testing::Message() << skylineKernelName(kernel) << " n=" << n
                                            << " h=" << maxHeight << " neg=" << negativeEvery);
          System s = randomSystem(n, maxHeight, 100 * n + maxHeight + negativeEvery, negativeEvery);
          const DenseLdl ref = denseLdl(s);
          listing().clearCaptured();
          std::int32_t ierr = -1;
          s.factor(0, ierr, {.kernel = kernel, .threads = 1});
          ASSERT_EQ(ierr, 0);
          int negatives = 0;
          for (int c = 1; c <= n; ++c) {
            EXPECT_NEAR(s.at(c, c), ref.d[c], 1e-12 * std::fabs(ref.d[c])) << c;
            negatives += ref.d[c] < 0;
            for (int r = s.top(c); r < c; ++r)
              EXPECT_NEAR(s.at(r, c), ref.l[(c - 1) + static_cast<size_t>(n) * (r - 1)], 1e-12)
                  << r << "," << c;
          }
          // The summary: equation numbers where the extremes are well apart from the runners-up.
          const std::vector<std::string> lines = listed();
          ASSERT_EQ(lines.size(), 4u);
          EXPECT_EQ(lines[0], "max diagonal term of stiffness (after decomp)");
          std::vector<int> order(n);
          for (int i = 0; i < n; ++i) order[i] = i + 1;
          std::sort(order.begin(), order.end(), [&](int x, int y) { return ref.d[x] < ref.d[y]; });
          const int smallest = order.front(), largest = order.back();
          auto value = [](const std::string &line) {
            return std::strtod(line.c_str() + 36, nullptr);
          };
          EXPECT_NEAR(value(lines[1]), ref.d[largest], 1e-4 * std::fabs(ref.d[largest]));
          EXPECT_NEAR(value(lines[2]), ref.d[smallest], 1e-4 * std::fabs(ref.d[smallest]));
          if (ref.d[order[n - 1]] - ref.d[order[n - 2]] > 1e-9 * std::fabs(ref.d[largest])) {
            EXPECT_EQ(std::atoi(lines[1].substr(8, 10).c_str()), largest);
          }
          if (ref.d[order[1]] - ref.d[order[0]] > 1e-9 * std::fabs(ref.d[smallest])) {
            EXPECT_EQ(std::atoi(lines[2].substr(8, 10).c_str()), smallest);
          }
          EXPECT_EQ(std::atoi(lines[3].substr(34).c_str()), negatives);

          std::vector<double> b(n);
          for (int i = 0; i < n; ++i) b[i] = std::sin(1.0 + i);
          const std::vector<double> x = s.solve(b), xref = denseSolve(s, b);
          for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], xref[i], 1e-12) << i;
        }
      }
    }
}

// Larger systems, many column groups wide: a band, a ragged profile with columns up to row 1, an
// indefinite one. Each kernel's factors agree with the column-by-column reduction to rounding,
// and its bits do not depend on the number of threads, started for the call or kept in a pool
// from call to call.
TEST_F(SkydcmpRandom, EveryKernelMatchesTheColumnReductionWithTheSameBitsOnAnyThreadCount) {
  Workers pool;
  std::vector<System> systems;
  {
    std::vector<int> h(500);
    for (int i = 0; i < 500; ++i) h[i] = std::min(i, 70);
    System band(h);
    std::mt19937 g(9);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int c = 1; c <= band.n; ++c) {
      for (int r = band.top(c); r < c; ++r) band.set(r, c, u(g));
      band.set(c, c, 150.0);
    }
    systems.push_back(band);
  }
  systems.push_back(randomSystem(700, 150, 11));
  systems.push_back(randomSystem(400, 90, 12, 4));
  for (const System &s0 : systems) {
    std::vector<double> ref = s0.stiff;
    test::colsolReduce(ref, s0.maxa, s0.n, false);
    for (SkylineKernel kernel : kernels()) {
      SCOPED_TRACE(::testing::Message() << skylineKernelName(kernel) << " n=" << s0.n);
      System one = s0;
      std::int32_t ierr = -1;
      one.factor(0, ierr, {.kernel = kernel, .threads = 1});
      ASSERT_EQ(ierr, 0);
      double worst = 0.0;
      for (size_t i = 0; i < ref.size(); ++i)
        worst =
            std::max(worst, std::fabs(one.stiff[i] - ref[i]) / std::max(1.0, std::fabs(ref[i])));
      EXPECT_LT(worst, 1e-13);
      for (int threads : {2, 3, 8})
        for (Workers *workers : {static_cast<Workers *>(nullptr), &pool}) {
          System many = s0;
          many.factor(0, ierr, {.kernel = kernel, .threads = threads, .workers = workers});
          ASSERT_EQ(ierr, 0);
          EXPECT_TRUE(many.stiff == one.stiff)
              << threads << " threads" << (workers != nullptr ? " of the pool" : "");
        }
    }
  }
}

// The solution on the workers: ragged profiles (columns up to row 1, columns of no height, and a
// narrow band whose blocks of rows only the next block reaches) give the same bits on 1, 2, 3 and 8
// threads, and solve the system.
TEST_F(SkydcmpRandom, SolutionHasTheSameBitsOnAnyThreadCount) {
  std::vector<System> systems{randomSystem(700, 150, 21), randomSystem(530, 40, 22, 5)};
  {
    std::vector<int> h(900);
    for (int i = 0; i < 900; ++i) h[i] = std::min(i, 30);
    System band(h);
    std::mt19937 g(23);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int c = 1; c <= band.n; ++c) {
      for (int r = band.top(c); r < c; ++r) band.set(r, c, u(g));
      band.set(c, c, 70.0);
    }
    systems.push_back(band);
  }
  for (System &s : systems) {
    SCOPED_TRACE(::testing::Message() << "n=" << s.n);
    const System a = s;
    std::int32_t ierr = -1;
    s.factor(0, ierr);
    ASSERT_EQ(ierr, 0);
    std::vector<double> b(static_cast<size_t>(s.n));
    for (int i = 0; i < s.n; ++i) b[static_cast<size_t>(i)] = std::sin(1.0 + i) * (1 + i % 7);
    const std::vector<double> one = s.solve(b);
    // A x = b, to rounding.
    double worst = 0.0;
    for (int i = 1; i <= s.n; ++i) {
      double r = -b[static_cast<size_t>(i) - 1];
      for (int j = 1; j <= s.n; ++j) r += a.a(i, j) * one[static_cast<size_t>(j) - 1];
      worst = std::max(worst, std::fabs(r));
    }
    EXPECT_LT(worst, 1e-11);
    for (int threads : {2, 3, 8}) {
      Workers pool;
      pool.fixThreads(threads);
      std::vector<double> many = b;
      redbak(Span<const double>(s.stiff), Span<double>(many), Span<const std::int32_t>(s.maxa), s.n,
             &pool);
      EXPECT_TRUE(many == one) << threads << " threads";
    }
  }
}

// A band of the given half-width with terms in (-1, 1) and the diagonal `diag`.
System banded(int n, int width, double diag, unsigned seed) {
  std::vector<int> h(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) h[static_cast<size_t>(i)] = std::min(i, width);
  System s(h);
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int c = 1; c <= n; ++c) {
    for (int r = s.top(c); r < c; ++r) s.set(r, c, u(g));
    s.set(c, c, diag);
  }
  return s;
}

bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The right-hand side reduced forward during the factorization and then solved by
// redbakAfterForward has the bits of factorize-then-redbak, and forwardReduce after the
// factorization the bits of the reduction during it, on 1, 2, 3 and 8 threads, on the
// profiles where the column chains differ: a band, a ragged profile (columns up to row 1 and of
// no height, a column of no height at the first row of a block of the forward sums), one
// equation, a band under automatic constraint (replaced pivots, their columns and rows zero), and
// a right-hand side with zeros of both signs.
TEST_F(SkydcmpRandom, ForwardSweepDuringTheFactorizationGivesTheBitsOfRedbak) {
  struct Case {
    const char *name;
    System s;
    std::int32_t autoConstraint;
  };
  std::vector<Case> cases;
  cases.push_back({"band", banded(500, 70, 150.0, 31), 0});
  cases.push_back({"ragged", randomSystem(700, 150, 32, 6), 0});
  {
    System s = randomSystem(300, 90, 33);
    for (int c : {64, 65, 129, 130})
      for (int r = s.top(c); r < c; ++r) s.set(r, c, 0.0);
    // The same values in a profile whose columns 64, 65, 129 and 130 hold no term above their
    // diagonal.
    std::vector<int> h(static_cast<size_t>(s.n));
    for (int c = 1; c <= s.n; ++c)
      h[static_cast<size_t>(c) - 1] = c == 64 || c == 65 || c == 129 || c == 130 ? 0 : c - s.top(c);
    System z(h);
    for (int c = 1; c <= s.n; ++c)
      for (int r = z.top(c); r <= c; ++r) z.set(r, c, s.at(r, c));
    cases.push_back({"columns of no height", z, 0});
  }
  {
    System one({0});
    one.set(1, 1, 4.0);
    cases.push_back({"one equation", one, 0});
  }
  {
    System s = banded(300, 20, 30.0, 34);
    for (int z : {10, 100, 211})
      for (int k = std::max(1, z - 20); k <= std::min(s.n, z + 20); ++k)
        s.set(std::min(k, z), std::max(k, z), 0.0);
    cases.push_back({"automatic constraint", s, 1});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> b(static_cast<size_t>(c.s.n));
    for (int i = 0; i < c.s.n; ++i)
      b[static_cast<size_t>(i)] = i % 9 == 4 ? 0.0 : i % 9 == 7 ? -0.0 : std::cos(2.0 + i);
    System ref = c.s;
    std::int32_t ierr = -1;
    ref.factor(c.autoConstraint, ierr, {.threads = 1});
    ASSERT_EQ(ierr, 0);
    const std::vector<double> x = ref.solve(b);
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads");
      Workers pool;
      pool.fixThreads(threads);
      System s = c.s;
      std::vector<double> v = b;
      s.factor(c.autoConstraint, ierr,
               {.threads = threads, .workers = &pool, .forward = Span<double>(v)});
      ASSERT_EQ(ierr, 0);
      EXPECT_TRUE(s.stiff == ref.stiff);
      std::vector<double> alone = b;
      forwardReduce(Span<const double>(ref.stiff), Span<double>(alone),
                    Span<const std::int32_t>(s.maxa), s.n, &pool);
      EXPECT_TRUE(sameBits(alone, v));
      redbakAfterForward(Span<const double>(s.stiff), Span<double>(v),
                         Span<const std::int32_t>(s.maxa), s.n, &pool);
      EXPECT_TRUE(sameBits(v, x));
    }
  }
}

// A factorization that stops reduces no column past the stop and reports it as it does without a
// right-hand side; a system of no equations leaves the right-hand side alone.
TEST_F(SkydcmpRandom, ForwardSweepStopsWithTheFactorization) {
  Workers pool;
  for (auto [n, c, threads] : {std::tuple{20, 13, 1}, {600, 413, 8}, {600, 300, 3}}) {
    SCOPED_TRACE(::testing::Message() << "n=" << n << " threads=" << threads);
    std::vector<int> h(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) h[static_cast<size_t>(i)] = std::min(i, 4);
    System s(h);
    for (int k = 1; k <= n; ++k) s.set(k, k, 1.0);
    s.set(c - 1, c, 1.0); // d(c) = 1 - 1 = 0
    // Columns past the stop couple to the row before: a forward sweep over them would change v.
    for (int k = c + 2; k <= n; ++k) s.set(k - 1, k, 0.5);
    std::vector<double> v(static_cast<size_t>(n), 1.0);
    std::int32_t ierr = -1;
    s.factor(0, ierr, {.threads = threads, .workers = &pool, .forward = Span<double>(v)});
    EXPECT_EQ(ierr, c);
    for (int k = c + 1; k <= n; ++k) EXPECT_EQ(v[static_cast<size_t>(k) - 1], 1.0) << k;
  }
  double v[1] = {3.0};
  const std::int32_t maxa[1] = {1};
  double stiff[1] = {0.0};
  std::int32_t ierr = -1;
  skydcmp(Span<double>(stiff), Span<const std::int32_t>(maxa), 0, 0, ierr,
          {.forward = Span<double>(v, 0)});
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(v[0], 3.0);
}

// A diagonal system of the given pivots (a 1-column skyline at every equation).
System diagonal(const std::vector<double> &d) {
  System s(std::vector<int>(d.size(), 0));
  for (size_t i = 0; i < d.size(); ++i)
    s.set(static_cast<int>(i) + 1, static_cast<int>(i) + 1, d[i]);
  return s;
}

using SkydcmpPivots = Captured;

TEST_F(SkydcmpPivots, ExactlyTheLimitStopsWithTheEquationNumberOnScreenAndListing) {
  for (double d : {1e-20, -1e-20, 0.0}) {
    SetUp();
    System s = diagonal({4.0, d, 3.0});
    std::int32_t ierr = -1;
    s.factor(0, ierr);
    EXPECT_EQ(ierr, 2);
    const std::string pivot = d == 0.0  ? " pivot =    0.000000000000E+00"
                              : d > 0.0 ? " pivot =    0.100000000000E-19"
                                        : " pivot =   -0.100000000000E-19";
    const std::vector<std::string> block = {"",
                                            "",
                                            " stop - stiffness matrix not positive definite  ",
                                            "",
                                            " nonpositive pivot for equation          2",
                                            "",
                                            pivot,
                                            " Probably support conditions are insuficient **"};
    EXPECT_EQ(shown(), block);
    EXPECT_EQ(listed(), block); // and no summary
  }
}

TEST_F(SkydcmpPivots, JustAboveTheLimitAndNegativePivotsAreAcceptedAndCounted) {
  System s = diagonal({2.0, -1.0, 1.5e-20, 3.0, -1.0});
  std::int32_t ierr = -1;
  s.factor(0, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(shown().empty());
  const std::vector<std::string> expected = {
      "max diagonal term of stiffness (after decomp)",
      " dof no=         4 max diagnal term=  3.0000E+00",
      " dof no=         2 min diagnal term= -1.0000E+00", // equal pivots keep the first
      " number of negative diagnal terms=    2"};
  EXPECT_EQ(listed(), expected);
}

TEST_F(SkydcmpPivots, EqualPivotsReportTheFirstEquationForBoth) {
  System s = diagonal({2.0, 2.0, 2.0});
  std::int32_t ierr = -1;
  s.factor(0, ierr);
  const std::vector<std::string> lines = listed();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], " dof no=         1 max diagnal term=  2.0000E+00");
  EXPECT_EQ(lines[2], " dof no=         1 min diagnal term=  2.0000E+00");
}

// A single equation is tested like any other: a zero pivot stops the factorization, or, under
// automatic constraint, becomes 1.0, so that the solution stays finite.
TEST_F(SkydcmpPivots, OneEquationIsTestedAndReportedLikeAnyOther) {
  {
    System s = diagonal({0.0});
    std::int32_t ierr = -1;
    s.factor(0, ierr);
    EXPECT_EQ(ierr, 1);
    const std::vector<std::string> block = {"",
                                            "",
                                            " stop - stiffness matrix not positive definite  ",
                                            "",
                                            " nonpositive pivot for equation          1",
                                            "",
                                            " pivot =    0.000000000000E+00",
                                            " Probably support conditions are insuficient **"};
    EXPECT_EQ(shown(), block);
    EXPECT_EQ(listed(), block);
  }
  SetUp();
  {
    System s = diagonal({-1e-21});
    std::int32_t ierr = -1;
    s.factor(1, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(s.at(1, 1), 1.0);
    EXPECT_EQ(s.solve({2.5})[0], 2.5);
    EXPECT_TRUE(shown().empty());
    const std::vector<std::string> expected = {
        " automatical constrains **",
        " pivot for eqation          1  pivot= -0.100000000000E-20",
        "max diagonal term of stiffness (after decomp)",
        " dof no=         1 max diagnal term= -1.0000E-21",
        " dof no=         1 min diagnal term= -1.0000E-21",
        " number of negative diagnal terms=    0"};
    EXPECT_EQ(listed(), expected);
  }
  SetUp();
  {
    System one = diagonal({4.0});
    std::int32_t ierr = -1;
    one.factor(0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(one.solve({2.0})[0], 0.5);
    EXPECT_EQ(listed().size(), 4u);
  }
}

// [[1, 0, 0], [0, -1e-21, 1], [0, 1, 2]]: the second pivot is -1e-21. Replaced by 1.0, the
// third column sees L(2,3) = 1 and d(3) = 2 - 1 = 1; the summary reports -1e-21 as the smallest
// pivot but counts no negative one.
TEST_F(SkydcmpPivots, AutomaticConstraintReplacesThePivotBeforeLaterColumnsUseIt) {
  System s({0, 1, 1});
  s.set(1, 1, 1.0);
  s.set(2, 2, -1e-21);
  s.set(2, 3, 1.0);
  s.set(3, 3, 2.0);
  s.set(1, 2, 0.0);
  std::int32_t ierr = -1;
  s.factor(1, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(s.at(2, 2), 1.0);
  EXPECT_EQ(s.at(2, 3), 1.0);
  EXPECT_EQ(s.at(3, 3), 1.0);
  EXPECT_TRUE(shown().empty());
  const std::vector<std::string> expected = {
      " automatical constrains **",
      " pivot for eqation          2  pivot= -0.100000000000E-20",
      "max diagonal term of stiffness (after decomp)",
      " dof no=         1 max diagnal term=  1.0000E+00",
      " dof no=         2 min diagnal term= -1.0000E-21",
      " number of negative diagnal terms=    0"};
  EXPECT_EQ(listed(), expected);
}

// The same in a larger banded system: every replaced pivot is 1.0 when the later columns read
// it, so the factors equal those of a dense L D L^T in which each such pivot is set to 1.0 as it
// is reached.
TEST_F(SkydcmpPivots, AutomaticConstraintInsideABandMatchesTheDenseReplacement) {
  const int n = 30;
  System s(std::vector<int>(n, 0));
  {
    std::vector<int> h(n);
    for (int i = 0; i < n; ++i) h[i] = std::min(i, 6);
    s = System(h);
  }
  std::mt19937 g(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int c = 1; c <= n; ++c) {
    for (int r = s.top(c); r < c; ++r) s.set(r, c, u(g));
    s.set(c, c, 13.0);
  }
  // Equations 10 and 21 lose their stiffness: their columns and rows become zero.
  for (int z : {10, 21})
    for (int k = 1; k <= n; ++k)
      if (std::abs(k - z) <= 6) s.set(std::min(k, z), std::max(k, z), 0.0);
  // Dense reference with the replacement.
  std::vector<double> d(n + 1);
  std::vector<double> l(static_cast<size_t>(n + 1) * (n + 1));
  auto L = [&](int i, int j) -> double & { return l[i + static_cast<size_t>(n + 1) * j]; };
  std::vector<int> replaced;
  for (int j = 1; j <= n; ++j) {
    double dj = s.a(j, j);
    for (int k = 1; k < j; ++k) dj -= L(j, k) * L(j, k) * d[k];
    if (std::fabs(dj) <= 1e-20) dj = 1.0, replaced.push_back(j);
    d[j] = dj;
    for (int i = j + 1; i <= n; ++i) {
      double v = s.a(i, j);
      for (int k = 1; k < j; ++k) v -= L(i, k) * L(j, k) * d[k];
      L(i, j) = v / dj;
    }
  }
  ASSERT_EQ(replaced, (std::vector<int>{10, 21}));
  const System s0 = s;
  for (SkylineKernel kernel : kernels())
    for (int threads : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << skylineKernelName(kernel) << " threads=" << threads);
      s = s0;
      listing().clearCaptured();
      std::int32_t ierr = -1;
      // The replaced equations are also handed back, in order, as far as the list reaches.
      std::vector<std::int32_t> eqs(static_cast<size_t>(threads == 1 ? n : 1), -1);
      AutoConstrained constrained{.count = 99, .eqs = Span<std::int32_t>(eqs)};
      skydcmp(Span<double>(s.stiff), Span<const std::int32_t>(s.maxa), n, 1, ierr,
              {.kernel = kernel, .threads = threads}, &constrained);
      EXPECT_EQ(ierr, 0);
      EXPECT_EQ(constrained.count, 2);
      EXPECT_EQ(eqs[0], 10);
      if (threads == 1) {
        EXPECT_EQ(eqs[1], 21);
      }
      for (int c = 1; c <= n; ++c) {
        EXPECT_NEAR(s.at(c, c), d[c], 1e-12 * std::fabs(d[c])) << c;
        for (int r = s.top(c); r < c; ++r) EXPECT_NEAR(s.at(r, c), L(c, r), 1e-12) << r << "," << c;
      }
      const std::vector<std::string> lines = listed();
      ASSERT_EQ(lines.size(), 8u);
      EXPECT_EQ(lines[1].substr(0, 29), " pivot for eqation         10");
      EXPECT_EQ(lines[3].substr(0, 29), " pivot for eqation         21");
      EXPECT_EQ(lines[6].substr(0, 18),
                " dof no=        10"); // a zero pivot, before its replacement
    }
}

TEST_F(SkydcmpPivots, StopInsideABandReportsItsEquation) {
  // Unit diagonal with a unit coupling between equations c - 1 and c: d(c) = 1 - 1 = 0. The
  // larger system stops while later column groups are under way on other threads (of a pool
  // the next factorization runs on again).
  Workers pool;
  for (auto [n, c, threads] :
       {std::tuple{20, 13, 1}, {20, 13, 3}, {600, 413, 8}, {600, 413, 8}, {600, 300, 4}}) {
    SCOPED_TRACE(::testing::Message() << "n=" << n << " threads=" << threads);
    SetUp();
    std::vector<int> h(n);
    for (int i = 0; i < n; ++i) h[i] = std::min(i, 4);
    System s(h);
    for (int k = 1; k <= n; ++k) s.set(k, k, 1.0);
    s.set(c - 1, c, 1.0);
    std::int32_t ierr = -1;
    s.factor(0, ierr, {.threads = threads, .workers = n > 20 ? &pool : nullptr});
    EXPECT_EQ(ierr, c);
    const std::vector<std::string> lines = listed();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4].substr(0, 32), " nonpositive pivot for equation ");
    EXPECT_EQ(std::atoi(lines[4].substr(32).c_str()), c);
    EXPECT_EQ(shown(), lines);
  }
}

TEST(Redbak, SolvesOneAndTwoEquationsByHandAndIgnoresAnEmptySystem) {
  // [[4, 2], [2, 5]] x = (8, 13): d = (4, 4), L(1,2) = 0.5; x = (14, 36) / 16.
  System s({0, 1});
  s.set(1, 1, 4.0);
  s.set(1, 2, 2.0);
  s.set(2, 2, 5.0);
  listing().capture();
  std::int32_t ierr = -1;
  s.factor(0, ierr);
  const std::vector<double> x = s.solve({8.0, 13.0});
  EXPECT_EQ(s.at(2, 2), 4.0);
  EXPECT_EQ(s.at(1, 2), 0.5);
  EXPECT_NEAR(x[0], (8.0 * 5 - 2 * 13.0) / 16.0, 1e-15);
  EXPECT_NEAR(x[1], (4.0 * 13 - 2 * 8.0) / 16.0, 1e-15);
  double v[1] = {3.0};
  const std::int32_t maxa[1] = {1};
  const double stiff[1] = {0.0};
  redbak(Span<const double>(stiff), Span<double>(v, 0), Span<const std::int32_t>(maxa), 0);
  EXPECT_EQ(v[0], 3.0);
}

// The factors K = U^T D U that skydcmp leaves: U x (factorUpper) and the forward sweep alone
// (forwardReduce) give U^-T K x = D U x, K x formed from the dense copy; the diagonal terms as they
// were come out beside the factorization on any thread count; and a pivot below 1e-8 of its
// diagonal term counts as noisy: [[1, 1], [1, 1 + 1e-10]] leaves 1e-10 at its second equation.
TEST_F(SkydcmpRandom, FactorProductsGiveTheMatrixBackAndTheDiagonalAsItWas) {
  for (int threads : {1, 4})
    for (int n : {1, 9, 40, 97})
      for (int negativeEvery : {0, 3}) {
        SCOPED_TRACE(::testing::Message()
                     << "threads=" << threads << " n=" << n << " neg=" << negativeEvery);
        System s = randomSystem(n, 30, 7 * n + negativeEvery, negativeEvery);
        const System before = s;
        std::vector<double> diagonal(n, -1.0), x(n), y(n), z(n);
        std::int64_t noisy = -1;
        std::int32_t ierr = -1;
        s.factor(0, ierr,
                 {.threads = threads, .diagonal = Span<double>(diagonal), .noisy = &noisy});
        ASSERT_EQ(ierr, 0);
        EXPECT_EQ(noisy, 0);
        for (int i = 1; i <= n; ++i) EXPECT_EQ(diagonal[i - 1], before.a(i, i)) << i;
        for (int i = 0; i < n; ++i) x[i] = std::cos(0.5 + i);
        const Span<const std::int32_t> maxa(s.maxa);
        factorUpper(Span<const double>(s.stiff), Span<const double>(x), Span<double>(y), maxa, n);
        for (int i = 1; i <= n; ++i) {
          y[i - 1] *= s.at(i, i);
          z[i - 1] = 0.0;
          for (int j = 1; j <= n; ++j) z[i - 1] += before.a(i, j) * x[j - 1];
        }
        forwardReduce(Span<const double>(s.stiff), Span<double>(z), maxa, n, nullptr);
        for (int i = 1; i <= n; ++i)
          EXPECT_NEAR(z[i - 1], y[i - 1], 1e-12 * std::fabs(before.a(i, i))) << i;
      }
  System s({0, 1});
  s.set(1, 1, 1.0);
  s.set(1, 2, 1.0);
  s.set(2, 2, 1.0 + 1e-10);
  std::int64_t noisy = -1;
  std::int32_t ierr = -1;
  s.factor(0, ierr, {.noisy = &noisy});
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(noisy, 1);
}

TEST(Dotv, SumsProductsAndIsZeroForNoTerms) {
  const double x[5] = {1, 2, 3, 4, 5}, y[5] = {2, -1, 0.5, 1, -2};
  EXPECT_EQ(dotv(Span<const double>(x), Span<const double>(y), 5), 2 - 2 + 1.5 + 4 - 10);
  EXPECT_EQ(dotv(Span<const double>(x), Span<const double>(y), 0), 0.0);
  EXPECT_EQ(dotv(Span<const double>(x), Span<const double>(y), -3), 0.0);
}

TEST(Diagfix, SetsDiagonalTermsUpToTheLimitToOne) {
  System s({0, 1, 0});
  s.set(1, 1, 1e-12);
  s.set(1, 2, 1e-13); // off the diagonal: left alone
  s.set(2, 2, -2e-12);
  s.set(3, 3, -1e-12);
  diagfix(Span<double>(s.stiff), Span<const std::int32_t>(s.maxa), 3);
  EXPECT_EQ(s.at(1, 1), 1.0);
  EXPECT_EQ(s.at(1, 2), 1e-13);
  EXPECT_EQ(s.at(2, 2), -2e-12);
  EXPECT_EQ(s.at(3, 3), 1.0);
}

// A chain of m unit springs, free at both ends, whose last diagonal term is made 1 + delta: the
// factorization leaves pivots of 1 and a last one of delta, the pivot of the chain's rigid
// translation x = (1, ..., 1). The factors' magnitudes give that motion the energy
// sum |d_j| (|x_j| + |l_j+1,j| |x_j+1|)^2 = 4 m + |delta|, which rounding changes by some eps of
// itself: a negative pivot counts only below -8 eps of it (-7.1e-13 for m = 100), however far it
// is below -1e-13 of its diagonal term. A lone negative diagonal term counts whatever its size.
TEST(Skydcmp, NegativePivotsCountBeyondTheRoundingOfTheirMotionsEnergy) {
  struct Case {
    const char *what;
    int springs;
    double delta;
    std::int32_t negative;
  } cases[] = {
      {"within the rounding of the chain's translation", 100, -4e-13, 0},
      {"beyond it", 100, -2e-12, 1},
      {"a short chain, whose translation takes less along", 2, -4e-13, 1},
      {"a stiffness of its own", 0, -2.0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int n = c.springs + 1;
    std::vector<int> heights(static_cast<size_t>(n), 1);
    heights[0] = 0;
    System s(heights);
    for (int i = 1; i <= n; ++i) {
      s.set(i, i, (i == 1 || i == n ? 1.0 : 2.0));
      if (i > 1) s.set(i - 1, i, -1.0);
    }
    s.set(n, n, (n == 1 ? 0.0 : 1.0) + c.delta);
    std::int32_t ierr = 0, negative = -1;
    s.factor(1, ierr, SkylineOptions{.negative = &negative, .quiet = true});
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(negative, c.negative);
  }
}

} // namespace
} // namespace tamos
