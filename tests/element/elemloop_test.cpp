// The passes over the elements shared out to threads (runUnits): on every thread count the sums
// are the bits of the units added one after the other, the units' text comes in unit order, the
// first fault and the code that ends a pass are those of the first unit in order, and a unit
// that stops the run does so after the text of the units before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "common/workers.hpp"
#include "element/element.hpp"
#include "element/elemloop.hpp"

namespace tamos {
namespace {

constexpr std::int32_t kEqs = 60;

// A full profile of kEqs equations: column n holds rows 1..n.
std::vector<std::int32_t> fullMaxa() {
  std::vector<std::int32_t> maxa(kEqs + 1);
  maxa[0] = 1;
  for (std::int32_t n = 1; n <= kEqs; ++n) maxa[static_cast<size_t>(n)] = maxa[n - 1] + n;
  return maxa;
}

// Words of the target: the profile, and room beyond it for the vector's numbers above neqns.
std::int64_t matrixWords() {
  return std::int64_t{kEqs} * (kEqs + 1) / 2 + 8;
}

// The values a magnitudes pass multiplies, by number (also beyond neqns), of mixed signs.
std::vector<double> magnitudesOf() {
  std::vector<double> u(static_cast<size_t>(matrixWords()));
  for (size_t k = 0; k < u.size(); ++k) u[k] = (k % 3 == 0 ? -1.0 : 1.0) * std::ldexp(1.0, k % 7);
  return u;
}

// Unit u's pieces: two packed matrices of order 3 at equations spread over the profile (some
// repeated, one above neqns or 0 to be left out), with values of very different sizes, so that the
// sums depend on their order.
struct Pieces {
  std::int32_t eq(std::int32_t u, int p, int i) const {
    const std::int32_t e = 1 + (u * 7 + p * 13 + i * 29) % (kEqs + 4); // 61..64 beyond neqns
    return (u + i) % 11 == 0 ? -e : (u % 17 == 5 && i == 2 ? 0 : e);
  }
  double value(std::int32_t u, int p, int k) const {
    return std::ldexp(1.0 + 0.1 * ((u * 31 + p * 7 + k) % 10), (u * 5 + k) % 60 - 30);
  }
  void put(std::int32_t u, UnitOutput &out, bool matrix) const {
    for (int p = 0; p < 2; ++p) {
      const std::int32_t n = 3;
      const Span<double> v = out.values(matrix ? 6 : 3);
      const Span<std::int32_t> e = out.eqs(3);
      for (int i = 0; i < 3; ++i) e[i] = eq(u, p, i);
      for (int k = 0; k < (matrix ? 6 : 3); ++k) v[k] = value(u, p, k);
      out.put(n);
    }
  }
};

// What a pass left: the target's words (and the magnitudes beside a vector), the listing and
// screen lines, the code and the fault.
struct Result {
  std::vector<double> words, abs;
  std::string listing, screen;
  std::int32_t code = 0, fault = 0;
};

struct Job {
  bool matrix = true;
  // With matrix: |K| |u| into a vector instead of the skyline; without: the magnitudes too.
  bool magnitudes = false;
  bool again = true;
  std::int32_t units = 700;
  std::int32_t faultAt = 0; // a unit that notes a fault (with a line of its own), 0 none
  std::int32_t endAt = 0;   // a unit that ends the pass with code 9, 0 none
  std::int64_t unitValues = 12;
  bool pairs = false;  // a skyline with its pair sums (into Result::abs)
  bool beside = false; // a skyline with K u beside it (into Result::abs)
};

Result run(const Job &j, Workers *workers) {
  listing().capture();
  screen().capture();
  std::vector<std::int32_t> maxa = fullMaxa();
  std::vector<double> words(static_cast<size_t>(matrixWords()), 0.0);
  std::vector<double> abs(static_cast<size_t>(matrixWords()), 0.0);
  const std::vector<double> u = magnitudesOf();
  const AssemblyTarget target =
      j.matrix ? (j.magnitudes
                      ? AssemblyTarget::magnitudes(Span<double>(words), Span<const double>(u))
                      : AssemblyTarget::skyline(
                            Span<double>(words), Span<const std::int32_t>(maxa), kEqs, nullptr,
                            j.pairs ? Span<double>(abs).sub(0, kPairWords * kEqs) : Span<double>(),
                            j.beside ? Span<double>(abs) : Span<double>(),
                            j.beside ? Span<const double>(u) : Span<const double>()))
               : AssemblyTarget::vector(Span<double>(words),
                                        j.magnitudes ? Span<double>(abs) : Span<double>());
  const Pieces pieces;
  auto unit = [&](std::int32_t u, ElementFault &fault, UnitOutput &out) -> std::int32_t {
    if (u % 50 == 3) lput(listing(), " unit", u);
    if (u % 90 == 7) lput(screen(), " screen of unit", u);
    if (u == j.faultAt && !fault.any()) {
      lput(listing(), " fault of unit", u);
      fault.note(-4);
      return 0;
    }
    if (u == j.endAt) return 9;
    pieces.put(u, out, j.matrix);
    return 0;
  };
  const LoopSetup setup{.units = j.units,
                        .target = target,
                        .unitValues = j.unitValues,
                        .unitEqs = 6,
                        .unitPieces = 2,
                        .workers = workers,
                        .large = true,
                        .again = j.again};
  ElementFault fault;
  Result r;
  r.code = runUnits(setup, fault, UnitWork(unit));
  r.fault = fault.code();
  r.words = words;
  r.abs = abs;
  r.listing = listing().captured();
  r.screen = screen().captured();
  listing().close();
  screen().close();
  return r;
}

// The same pass on one thread and on pools of 2, 3 and 8: the same bits, lines, code and fault.
void sameOnEveryCount(const Job &j, const char *what) {
  const Result one = run(j, nullptr);
  for (int threads : {2, 3, 8}) {
    Workers pool;
    pool.fixThreads(threads);
    const Result many = run(j, &pool);
    SCOPED_TRACE(::testing::Message() << what << " on " << threads << " threads");
    EXPECT_EQ(many.code, one.code);
    EXPECT_EQ(many.fault, one.fault);
    EXPECT_EQ(many.listing, one.listing);
    EXPECT_EQ(many.screen, one.screen);
    ASSERT_EQ(many.words.size(), one.words.size());
    for (size_t k = 0; k < one.words.size(); ++k) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(many.words[k]),
                std::bit_cast<std::uint64_t>(one.words[k]))
          << "word " << k;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(many.abs[k]), std::bit_cast<std::uint64_t>(one.abs[k]))
          << "magnitude " << k;
    }
  }
}

// On one thread every piece is added as skyadd (asmvec) adds it, unit after unit; on several
// threads the windows are small (a unit asks for room of 40000 values: three to a thread), so
// that the pass takes many windows.
TEST(RunUnits, SumsAreTheBitsOfOneThreadOnEveryCountWindowsSmallOrLarge) {
  for (bool matrix : {true, false}) {
    const Result one = run({.matrix = matrix}, nullptr);
    // The reference: the pieces added in order by the adders of the serial loops.
    std::vector<std::int32_t> maxa = fullMaxa();
    std::vector<double> ref(static_cast<size_t>(matrixWords()), 0.0);
    const Pieces pieces;
    for (std::int32_t u = 1; u <= 700; ++u)
      for (int p = 0; p < 2; ++p) {
        std::int32_t e[3];
        double v[6];
        for (int i = 0; i < 3; ++i) e[i] = pieces.eq(u, p, i);
        for (int k = 0; k < 6; ++k) v[k] = pieces.value(u, p, k);
        if (matrix)
          skyadd(Span<double>(ref), Span<const std::int32_t>(maxa), kEqs, Span<const double>(v),
                 Span<const std::int32_t>(e), 3);
        else
          asmvec(Span<double>(ref), Span<const std::int32_t>(e), Span<const double>(v), 3);
      }
    EXPECT_EQ(one.words, ref) << (matrix ? "matrix" : "vector");
    EXPECT_NE(one.listing.find("653"), std::string::npos) << one.listing;
    sameOnEveryCount({.matrix = matrix}, matrix ? "matrix" : "vector");
    sameOnEveryCount({.matrix = matrix, .unitValues = 40000}, "small windows");
    sameOnEveryCount({.matrix = matrix, .magnitudes = true}, matrix ? "|K| |u|" : "|v|");
    sameOnEveryCount({.matrix = matrix, .magnitudes = true, .unitValues = 40000},
                     "magnitudes, small windows");
  }
  sameOnEveryCount({.pairs = true}, "pair sums");
  sameOnEveryCount({.beside = true}, "K u beside the skyline");
  sameOnEveryCount({.unitValues = 40000, .beside = true}, "K u beside, small windows");
  sameOnEveryCount({.unitValues = 40000, .pairs = true}, "pair sums, small windows");
}

// A packed matrix of order n (numbers eq) raised to order `order` by numbers 0 (left out) with
// zero terms: the pieces below count for the pair sums, which only matrices of order above
// kPairOrder add to.
struct Raised {
  std::vector<std::int32_t> eq;
  std::vector<double> k;
};
Raised raised(std::span<const std::int32_t> eq, std::span<const double> k,
              std::int32_t order = kPairOrder + 1) {
  const auto n = static_cast<std::int64_t>(eq.size());
  Raised r{std::vector<std::int32_t>(static_cast<size_t>(order), 0),
           std::vector<double>(static_cast<size_t>(std::int64_t{order} * (order + 1) / 2), 0.0)};
  std::copy(eq.begin(), eq.end(), r.eq.begin());
  for (std::int64_t i = 1; i <= n; ++i)
    for (std::int64_t j = i; j <= n; ++j)
      r.k[static_cast<size_t>(packedPos(i, j, order) - 1)] =
          k[static_cast<size_t>(packedPos(i, j, n) - 1)];
  return r;
}

// The pair sums of a stiffness pass, on a piece worked by hand: each number once, with the
// largest root of its diagonal terms, numbers 0 and beyond neqns left out, pairs more than
// kPairWords apart left out, a matrix of order kPairOrder (two-node elements) left out; and, on
// many pieces (numbers repeated within a piece), the sum of a pair times the magnitude at
// either number is never above the magnitudes pass's |K| x at the other.
TEST(RunUnits, PairSumsAreLowerBoundsOfStiffnessTimesDisplacement) {
  // Order 4 at 3, 5, 3 again and 12; then order 3 at 0, 5 and 62 (beyond neqns); both raised to
  // kPairOrder + 1. Then the first again at 20, 21, 20 and 22, raised to kPairOrder only.
  auto unit = [](std::int32_t u, ElementFault &, UnitOutput &out) -> std::int32_t {
    const auto put = [&](std::initializer_list<std::int32_t> e, std::initializer_list<double> k,
                         std::int32_t order) {
      const Raised r =
          raised(std::span(e.begin(), e.size()), std::span(k.begin(), k.size()), order);
      std::copy(r.eq.begin(), r.eq.end(), out.eqs(order).begin());
      std::copy(r.k.begin(), r.k.end(), out.values(static_cast<std::int64_t>(r.k.size())).begin());
      out.put(order);
    };
    // by rows: k11 k12 k13 k14 k22 k23 k24 k33 k34 k44
    const std::initializer_list<double> k4{4.0, 1.0, 2.0, 1.0, -9.0, 3.0, 1.0, 16.0, 1.0, 25.0};
    if (u == 1)
      put({3, -5, 3, 12}, k4, kPairOrder + 1);
    else if (u == 2)
      put({0, 5, 62}, {1.0, 1.0, 1.0, 36.0, 1.0, 49.0}, kPairOrder + 1);
    else
      put({20, 21, 20, 22}, k4, kPairOrder);
    return 0;
  };
  Workers two;
  two.fixThreads(2);
  for (Workers *pool : {static_cast<Workers *>(nullptr), &two}) {
    std::vector<std::int32_t> maxa = fullMaxa();
    std::vector<double> words(static_cast<size_t>(matrixWords()), 0.0);
    std::vector<double> pairs(static_cast<size_t>(kPairWords * kEqs), 0.0);
    ElementFault fault;
    (void)runUnits(LoopSetup{.units = 3,
                             .target = AssemblyTarget::skyline(Span<double>(words),
                                                               Span<const std::int32_t>(maxa), kEqs,
                                                               nullptr, Span<double>(pairs)),
                             .unitValues = (kPairOrder + 1) * (kPairOrder + 2) / 2,
                             .unitEqs = kPairOrder + 1,
                             .workers = pool,
                             .large = true},
                   fault, UnitWork(unit));
    // Number 3 takes the larger root of its two diagonal terms, 4 (of 16, not 2 + 4); 5 has 3
    // (of |-9|); 12 is 9 from 3 and 7 from 5: no pair. The second piece has one number that
    // counts; the third, of order kPairOrder, adds nothing. So the one sum is 4 * 3 at word
    // kPairWords (5 - 1) + 2.
    EXPECT_EQ(pairs[kPairWords * 4 + 1], 12.0);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), 0.0), kPairWords * kEqs - 1);
  }

  // The bound on many pieces of order 3 whose numbers lie close together (the first and the
  // last the same, some beyond neqns, some negative), with values of both signs and of sizes
  // 2^-30 to 2^30.
  const std::vector<double> u = magnitudesOf();
  std::vector<double> ku(static_cast<size_t>(matrixWords()), 0.0);
  std::vector<double> pairs(static_cast<size_t>(kPairWords * kEqs), 0.0);
  const Pieces pieces;
  for (std::int32_t n = 1; n <= 700; ++n) {
    std::int32_t e[3];
    double v[6];
    for (int i = 0; i < 3; ++i) {
      e[i] = 1 + (n * 5 + (i % 2) * (n % 6)) % (kEqs + 3);
      if ((n + i) % 7 == 0) e[i] = -e[i];
    }
    for (int k = 0; k < 6; ++k) v[k] = (k % 4 == 1 ? -1.0 : 1.0) * pieces.value(n, 0, k);
    const Raised r = raised(e, v);
    const Span<const double> k(r.k);
    const Span<const std::int32_t> eq(r.eq);
    magnitudesRange(Span<double>(ku), Span<const double>(u), k, eq, kPairOrder + 1, 1, INT32_MAX);
    pairsRange(Span<double>(pairs), kEqs, k, eq, kPairOrder + 1, 1, kEqs);
  }
  int tested = 0;
  for (std::int32_t b = 2; b <= kEqs; ++b)
    for (std::int32_t d = 1; d <= kPairWords && b - d >= 1; ++d) {
      const double c = pairs[static_cast<size_t>(kPairWords * (b - 1) + d - 1)];
      if (c == 0.0) continue;
      ++tested;
      const std::int32_t a = b - d;
      EXPECT_LE(c * std::abs(u[static_cast<size_t>(b - 1)]), ku[static_cast<size_t>(a - 1)])
          << a << " " << b;
      EXPECT_LE(c * std::abs(u[static_cast<size_t>(a - 1)]), ku[static_cast<size_t>(b - 1)])
          << a << " " << b;
    }
  EXPECT_GT(tested, 50);
}

// The magnitudes beside a force pass and |K| x of a stiffness pass, on two pieces worked by hand:
// numbers by their absolute values, 0 left out, numbers beyond neqns taken (a reaction's
// equation), each row summed before it is added.
TEST(RunUnits, MagnitudesOfForcesAndOfStiffnessTimesDisplacement) {
  // Order 3 at equations 3, -5 and 0; then order 2 at 5 and 62 (beyond neqns = 60).
  auto unit = [](bool matrix) {
    return [matrix](std::int32_t u, ElementFault &, UnitOutput &out) -> std::int32_t {
      if (u == 1) {
        const std::int32_t e[] = {3, -5, 0};
        const double k[] = {2.0, -1.0, 7.0, 4.0, 7.0, 7.0}; // k11 k12 k13 k22 k23 k33
        const double v[] = {3.0, -4.0, 9.0};
        std::copy_n(e, 3, out.eqs(3).begin());
        std::copy_n(matrix ? k : v, matrix ? 6 : 3, out.values(matrix ? 6 : 3).begin());
        out.put(3);
      } else {
        const std::int32_t e[] = {5, 62};
        const double k[] = {1.0, -3.0, 5.0};
        const double v[] = {-2.0, 6.0};
        std::copy_n(e, 2, out.eqs(2).begin());
        std::copy_n(matrix ? k : v, matrix ? 3 : 2, out.values(matrix ? 3 : 2).begin());
        out.put(2);
      }
      return 0;
    };
  };
  std::vector<double> u(70, 0.0);
  u[2] = 10.0; // u(3)
  u[4] = -1.0; // u(5)
  u[61] = 0.5; // u(62)
  Workers two;
  two.fixThreads(2);
  for (Workers *pool : {static_cast<Workers *>(nullptr), &two}) {
    std::vector<double> g(70, 0.0), gAbs(70, 0.0), ku(70, 0.0);
    auto forces = unit(false);
    auto stiffness = unit(true);
    ElementFault fault;
    (void)runUnits(LoopSetup{.units = 2,
                             .target = AssemblyTarget::vector(Span<double>(g), Span<double>(gAbs)),
                             .unitValues = 3,
                             .unitEqs = 3,
                             .workers = pool,
                             .large = true},
                   fault, UnitWork(forces));
    (void)runUnits(
        LoopSetup{.units = 2,
                  .target = AssemblyTarget::magnitudes(Span<double>(ku), Span<const double>(u)),
                  .unitValues = 6,
                  .unitEqs = 3,
                  .workers = pool,
                  .large = true},
        fault, UnitWork(stiffness));
    // Forces: 3 at 3; -4 at 5 and -2 at 5 again; 6 at 62; the 9 at number 0 is left out.
    EXPECT_EQ(g[2], 3.0);
    EXPECT_EQ(g[4], -6.0);
    EXPECT_EQ(g[61], 6.0);
    EXPECT_EQ(gAbs[2], 3.0);
    EXPECT_EQ(gAbs[4], 6.0);
    EXPECT_EQ(gAbs[61], 6.0);
    // |K| x, x the displacements raised to the piece's energy level (largest sqrt(k_jj) |u_j|).
    // Piece 1: level sqrt(2) 10, so x = (10, 10 sqrt(2) / 2); row 3: 2 * 10 + 1 * 5 sqrt(2), row
    // 5: 1 * 10 + 4 * 5 sqrt(2); the column of number 0 adds nothing. Piece 2: level sqrt(5) / 2,
    // x = (sqrt(5) / 2, 0.5); row 5: 1 * sqrt(5) / 2 + 3 * 0.5, row 62: 3 * sqrt(5) / 2 + 5 * 0.5.
    const double r2 = std::sqrt(2.0), r5 = std::sqrt(5.0);
    EXPECT_NEAR(ku[2], 20.0 + 5.0 * r2, 1e-12);
    EXPECT_NEAR(ku[4], 10.0 + 20.0 * r2 + r5 / 2 + 1.5, 1e-12);
    EXPECT_NEAR(ku[61], 1.5 * r5 + 2.5, 1e-12);
    EXPECT_EQ(std::count(ku.begin(), ku.end(), 0.0), 67);

    // K u beside a skyline of 60 equations, u zero past them: piece 1, row 3: 2 * 10 + (-1) (-1)
    // = 21, row 5: -1 * 10 + 4 * (-1) = -14; piece 2, row 5: 1 * (-1) - 3 * 0 = -1; row 62 lies
    // past the skyline. The skyline gets what it gets without it.
    std::vector<double> within = u;
    within[61] = 0.0;
    std::vector<std::int32_t> maxa = fullMaxa();
    std::vector<double> alone(static_cast<size_t>(matrixWords()), 0.0), words = alone,
                                                                        beside(70, 0.0);
    for (const bool with : {false, true}) {
      auto matrices = unit(true);
      (void)runUnits(
          LoopSetup{.units = 2,
                    .target = AssemblyTarget::skyline(
                        Span<double>(with ? words : alone), Span<const std::int32_t>(maxa), kEqs,
                        nullptr, {}, with ? Span<double>(beside) : Span<double>(),
                        with ? Span<const double>(within) : Span<const double>()),
                    .unitValues = 6,
                    .unitEqs = 3,
                    .workers = pool,
                    .large = true},
          fault, UnitWork(matrices));
    }
    EXPECT_EQ(words, alone);
    EXPECT_EQ(beside[2], 21.0);
    EXPECT_EQ(beside[4], -15.0);
    EXPECT_EQ(std::count(beside.begin(), beside.end(), 0.0), 68);
  }
}

// A stiffness pass (formed again in order where a unit faults) reports the first fault and goes
// on; a force pass ends at the first unit in order that returns a code: its text is the last
// written, the units after it are neither added nor written.
TEST(RunUnits, FaultsAndEndsComeFromTheFirstUnitInOrder) {
  sameOnEveryCount({.faultAt = 401}, "fault");
  sameOnEveryCount({.faultAt = 401, .unitValues = 40000}, "fault, small windows");
  const Result ended = run({.matrix = false, .again = false, .endAt = 353}, nullptr);
  EXPECT_EQ(ended.code, 9);
  EXPECT_NE(ended.listing.find("353"), std::string::npos) << ended.listing;
  EXPECT_EQ(ended.listing.find("403"), std::string::npos) << ended.listing;
  sameOnEveryCount({.matrix = false, .again = false, .endAt = 353}, "end");
  sameOnEveryCount({.matrix = false, .again = false, .endAt = 353, .unitValues = 40000},
                   "end, small windows");
  sameOnEveryCount({.again = true, .endAt = 353}, "end of a pass formed again");
}

// 200 units on `threads`, unit 57 stopping the run; units before and after it write to the screen.
void stopAtUnit57(int threads) {
  screen().attach(stderr);
  Workers pool;
  pool.fixThreads(threads);
  std::vector<double> g(80, 0.0);
  auto unit = [&](std::int32_t u, ElementFault &, UnitOutput &out) -> std::int32_t {
    if (u == 12 || u == 40) lput(screen(), " before the stop, unit", u);
    if (u == 57) stopRun(StopTo::screen, {" the stop of unit 57"});
    if (u == 90) lput(screen(), " after the stop");
    out.eqs(1)[0] = u % 70 + 1;
    out.values(1)[0] = 1.0;
    out.put(1);
    return 0;
  };
  const LoopSetup setup{.units = 200,
                        .target = AssemblyTarget::vector(Span<double>(g)),
                        .unitValues = 1,
                        .unitEqs = 1,
                        .workers = &pool,
                        .large = true};
  ElementFault fault;
  (void)runUnits(setup, fault, UnitWork(unit));
}

// A unit that stops the run: the lines of the units before it, its own, then the stop's, and the
// process ends with the stop's status.
TEST(RunUnitsDeathTest, AStopComesAfterTheTextOfTheUnitsBeforeIt) {
  for (int threads : {1, 3})
    EXPECT_EXIT(stopAtUnit57(threads), ::testing::ExitedWithCode(kExitStop),
                "before the stop, unit +12\n +before the stop, unit +40\n the stop of unit 57\n$")
        << threads << " threads";
}

// A skyline that the pass clears as it goes: a band of 3000 equations (about 120,000 words, so
// that it is cleared in several chunks), its words not yet cleared holding NaN. Each unit adds a
// matrix of order 40 (820 values: a thread's memory holds some 160 units, so that the pass takes
// several windows), the units up the band, every seventh back by up to 500 equations (the windows'
// ranges overlap and go back); the columns after 2439 get no term, and one unit's fault makes a
// window be formed again in order. Once the caller has cleared the columns the pass did not
// reach, the words are the bits of the pass into a clear skyline, whatever the thread count, and
// whether the pass starts with none or some of the columns clear.
TEST(RunUnits, ASkylineClearedAsThePassGoesGetsTheSumsOfAClearOne) {
  constexpr std::int32_t kBand = 3000, kHeight = 40, kOrder = 40, kUnits = 2400;
  std::vector<std::int32_t> maxa(kBand + 1);
  maxa[0] = 1;
  for (std::int32_t n = 1; n <= kBand; ++n)
    maxa[static_cast<size_t>(n)] = maxa[n - 1] + std::min(n, kHeight);
  const std::int64_t words = maxa[kBand] - 1;
  auto unitWork = [&](std::int32_t u, ElementFault &fault, UnitOutput &out) -> std::int32_t {
    if (u == 1611 && !fault.any()) fault.note(-4);
    const std::int32_t c = std::max(1, u - (u % 7 == 0 ? (u * 37) % 500 : 0));
    const Span<double> v = out.values(kOrder * (kOrder + 1) / 2);
    const Span<std::int32_t> e = out.eqs(kOrder);
    for (int i = 0; i < kOrder; ++i)
      e[i] = u % 13 == 0 && i == 3 ? 0 : (u % 19 == 0 && i == 2 ? kBand + 5 : c + i);
    for (int k = 0; k < kOrder * (kOrder + 1) / 2; ++k)
      v[k] = std::ldexp(1.0 + 0.1 * ((u * 3 + k) % 10), (u + k) % 40 - 20);
    out.put(kOrder);
    return 0;
  };
  // The pass into the words given, clearing after column `cleared` as it goes (none: the words
  // are clear), then the caller's clearing of the rest.
  auto pass = [&](std::vector<double> &w, std::int32_t *cleared, Workers *pool) {
    const LoopSetup setup{.units = kUnits,
                          .target = AssemblyTarget::skyline(
                              Span<double>(w), Span<const std::int32_t>(maxa), kBand, cleared),
                          .unitValues = kOrder * (kOrder + 1) / 2,
                          .unitEqs = kOrder,
                          .workers = pool,
                          .large = true,
                          .again = true};
    ElementFault fault;
    (void)runUnits(setup, fault, UnitWork(unitWork));
    EXPECT_EQ(fault.code(), -4);
    if (cleared != nullptr) {
      clearColumns(Span<double>(w), Span<const std::int32_t>(maxa), *cleared + 1, kBand, pool);
      *cleared = kBand;
    }
  };
  std::vector<double> clear(static_cast<size_t>(words), 0.0);
  pass(clear, nullptr, nullptr);
  for (std::int32_t startClear : {0, 1000}) {
    for (int threads : {1, 2, 3, 8}) {
      Workers pool;
      pool.fixThreads(threads);
      std::vector<double> w(static_cast<size_t>(words), std::nan(""));
      std::fill(w.begin(), w.begin() + (maxa[static_cast<size_t>(startClear)] - 1), 0.0);
      std::int32_t cleared = startClear;
      pass(w, &cleared, threads == 1 ? nullptr : &pool);
      SCOPED_TRACE(::testing::Message()
                   << threads << " threads, clear up to column " << startClear);
      for (size_t k = 0; k < w.size(); ++k)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(w[k]), std::bit_cast<std::uint64_t>(clear[k]))
            << "word " << k;
    }
  }
}

// The whole profile cleared, as the caller of a pass clears the columns it did not reach: every
// word is zeroed and none after it, whatever the count of threads, for profiles small and large
// (columns of uneven heights, so that the threads' pieces of about 2 MB end inside and between
// columns).
TEST(ClearColumns, ZeroesExactlyTheProfileSmallOrLargeOnAPoolOrNot) {
  Workers pool, fixed;
  fixed.fixThreads(3);
  for (Workers *workers : {static_cast<Workers *>(nullptr), &pool, &fixed})
    for (std::int32_t neqns : {0, 1, 37, 9000}) {
      std::vector<std::int32_t> maxa(static_cast<size_t>(neqns) + 1, 1);
      for (std::int32_t n = 1; n <= neqns; ++n)
        maxa[static_cast<size_t>(n)] =
            maxa[static_cast<size_t>(n) - 1] + 1 + std::min<std::int32_t>(n - 1, 1 + n % 1500);
      const std::int64_t words = maxa.back() - 1;
      std::vector<double> v(static_cast<size_t>(words) + 3, 7.0);
      clearColumns(Span<double>(v), Span<const std::int32_t>(maxa), 1, neqns, workers);
      EXPECT_EQ(std::count(v.begin(), v.end(), 0.0), words) << neqns;
      EXPECT_EQ(v[static_cast<size_t>(words)], 7.0);
      EXPECT_EQ(v[static_cast<size_t>(words) + 2], 7.0);
    }
}

// The energies target: a step's energy in each element matrix against the same sum with every
// term positive, the largest over the matrices at a number. A rigid motion gives rounding, a
// deformation a share of order 1 (hand values: a bar of stiffness k whose ends move by u1 and u2
// gives k (u1 - u2)^2 against k (|u1| + |u2|)^2; a beam of length L bent by end rotations +t and
// -t gives 4 EI t^2 / L against 12 EI t^2 / L, 1/3).
TEST(EnergiesTarget, RigidMotionsAtRoundingDeformationsOfOrderOne) {
  // Two bars in line at numbers 1-2 (E A / L = 1) and 2-3 (1e15), packed of order 2.
  const double soft[] = {1.0, -1.0, 1.0}, stiff[] = {1e15, -1e15, 1e15};
  const std::int32_t e12[] = {1, 2}, e23[] = {2, -3};
  struct Case {
    const char *name;
    std::vector<double> u;
    std::vector<double> share; // at numbers 1, 2, 3
  } cases[] = {
      {"both move rigidly", {0.5, 0.5, 0.5}, {0.0, 0.0, 0.0}},
      {"the stiff bar carried along, the soft one stretched", {0.0, 1.0, 1.0}, {1.0, 1.0, 0.0}},
      {"both stretched", {0.0, 1.0, 3.0}, {1.0, 1.0, 0.25}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> g(3, 0.0);
    energiesRange(Span<double>(g), Span<const double>(c.u), Span<const double>(soft),
                  Span<const std::int32_t>(e12), 2, 1, INT32_MAX);
    energiesRange(Span<double>(g), Span<const double>(c.u), Span<const double>(stiff),
                  Span<const std::int32_t>(e23), 2, 1, INT32_MAX);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(g[static_cast<size_t>(i)], c.share[static_cast<size_t>(i)], 1e-15) << i + 1;
  }

  // A plane beam (w1, t1, w2, t2), L 1000, EI 9.3685e12: a rigid turn about its first end, and
  // bending by opposite end rotations; numbers 2..5, number 1 untouched (0: left out).
  const double l = 1000.0, ei = 9.3685e12, c = ei / (l * l * l);
  const double full[4][4] = {{12 * c, 6 * l * c, -12 * c, 6 * l * c},
                             {6 * l * c, 4 * l * l * c, -6 * l * c, 2 * l * l * c},
                             {-12 * c, -6 * l * c, 12 * c, -6 * l * c},
                             {6 * l * c, 2 * l * l * c, -6 * l * c, 4 * l * l * c}};
  std::vector<double> k;
  for (int i = 0; i < 4; ++i)
    for (int j = i; j < 4; ++j) k.push_back(full[i][j]);
  const std::int32_t eq[] = {2, 3, 4, 5};
  const double t = 1.7e-3;
  const std::vector<double> turn = {9.0, 0.0, t, t * l, t}, bend = {9.0, 0.0, t, 0.0, -t};
  std::vector<double> g(5, 0.0);
  energiesRange(Span<double>(g), Span<const double>(turn), Span<const double>(k),
                Span<const std::int32_t>(eq), 4, 1, INT32_MAX);
  EXPECT_EQ(g[0], 0.0);
  EXPECT_LT(g[1], 1e-15);
  g.assign(5, 0.0);
  energiesRange(Span<double>(g), Span<const double>(bend), Span<const double>(k),
                Span<const std::int32_t>(eq), 4, 1, INT32_MAX);
  EXPECT_NEAR(g[4], 1.0 / 3.0, 1e-15);
  // Restricted to the rows at numbers 2..3, the others are left as they were.
  g.assign(5, 0.0);
  energiesRange(Span<double>(g), Span<const double>(bend), Span<const double>(k),
                Span<const std::int32_t>(eq), 4, 2, 3);
  EXPECT_NEAR(g[1], 1.0 / 3.0, 1e-15);
  EXPECT_EQ(g[3], 0.0);
}

} // namespace
} // namespace tamos
