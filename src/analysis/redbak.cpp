#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/analysis.hpp"
#include "analysis/skyline_kernels.hpp"
#include "common/workers.hpp"

namespace tamos {

namespace {

// Rows and columns of a block of the solution: the forward sums of a column are taken block by
// block of rows, so that a block's share can be formed as soon as the rows of the block are
// solved, on whichever thread.
constexpr std::int64_t kSolveBlock = sky::kSolveBlock;
// Below this many words of profile, or columns of fewer than four blocks on average, one thread
// solves: the profile is read once by each of the two sweeps, a small one from the caches faster
// than threads can share it out, and short columns leave a block little to do before it waits for
// the block before it.
constexpr std::int64_t kThreadedSolveWords = std::int64_t{1} << 23;

// The factors of skydcmp through raw addresses: column n's terms above its diagonal run from
// row n - 1 (above(n)[0]) up to its top row (above(n)[height(n) - 1]).
class Factors {
public:
  Factors(const double *a, const std::int32_t *maxa) : a_(a), ma_(maxa) {}
  const double *above(std::int64_t n) const { return a_ + ma_[n - 1]; }
  // Column n with its entry (r, n) at col(n)[-r].
  const double *col(std::int64_t n) const { return above(n) + (n - 1); }
  std::int64_t height(std::int64_t n) const { return std::int64_t{ma_[n]} - ma_[n - 1] - 1; }
  std::int64_t top(std::int64_t n) const { return n - height(n); }
  double diag(std::int64_t n) const { return a_[ma_[n - 1] - 1]; }
  // Sum over rows r0..r1 of column n of L(r, n) x[r] (x 1-based), in the order of revDot.
  double dot(const double *x, std::int64_t n, std::int64_t r0, std::int64_t r1) const {
    return sky::revDot(above(n) + (n - 1 - r1), x + r1, r1 - r0 + 1);
  }
  // x[r] -= L(r, n) xn for the rows r0..r1 of column n.
  void axpy(double *x, std::int64_t n, std::int64_t r0, std::int64_t r1, double xn) const {
    sky::revAxpy(above(n) + (n - 1 - r1), x + r1, r1 - r0 + 1, xn);
  }

private:
  const double *a_;
  const std::int32_t *ma_;
};

// The sweeps of a solution to run: both, the back one alone (after the forward reduction that
// goes with the factorization: SkylineOptions::forward), or the forward one alone.
enum class Sweeps { both, back, forward };

std::int64_t blockOf(std::int64_t r) {
  return (r - 1) / kSolveBlock;
}
std::int64_t blockFirst(std::int64_t b) {
  return b * kSolveBlock + 1;
}

// The forward sum of column n over rows r0..r1 (block b's rows of the column, or part of them),
// added to the sum of the blocks before: the first block's share starts the sum.
void addShare(double &s, bool &started, double share) {
  s = started ? s + share : share;
  started = true;
}

// The sweeps of a solution on the calling thread. Forward: each column's sum is the chain of its
// blocks' shares, block by block of rows from its top; back: each column's terms from the last
// column down, so that every value takes its terms from the last column first.
void solveInOrder(const Factors &f, double *x, std::int64_t neqns, Sweeps sweeps) {
  if (sweeps != Sweeps::back)
    for (std::int64_t n = 2; n <= neqns; ++n) sky::forwardColumn(f.col(n), x, f.top(n), n);
  if (sweeps == Sweeps::forward) return;
  for (std::int64_t n = 1; n <= neqns; ++n) x[n] /= f.diag(n);
  for (std::int64_t n = neqns; n >= 2; --n) {
    const std::int64_t h = f.height(n);
    if (h > 0) f.axpy(x, n, n - h, n - 1, x[n]);
  }
}

// A flag per block, set when the block's values are final in the sweep under way.
class BlockFlags {
public:
  void reset(std::int64_t blocks) {
    if (static_cast<std::int64_t>(size_) < blocks) {
      flags_ = std::make_unique<std::atomic<std::uint32_t>[]>(static_cast<std::size_t>(blocks));
      size_ = static_cast<std::size_t>(blocks);
    }
    for (std::int64_t b = 0; b < blocks; ++b) flags_[b].store(0, std::memory_order_relaxed);
  }
  void set(std::int64_t b) {
    flags_[b].store(1, std::memory_order_release);
    flags_[b].notify_all();
  }
  bool isSet(std::int64_t b) const { return flags_[b].load(std::memory_order_acquire) != 0; }
  // A block takes microseconds: a waiting thread spins for a while, then offers its processor to
  // others, and only then sleeps.
  void waitFor(std::int64_t b) const {
    for (int spin = 0;; ++spin) {
      if (flags_[b].load(std::memory_order_acquire) != 0) return;
      if (spin < 256) {
#if defined(__SSE2__)
        _mm_pause();
#endif
      } else if (spin < 1024) {
        std::this_thread::yield();
      } else {
        flags_[b].wait(0, std::memory_order_acquire);
      }
    }
  }

private:
  std::unique_ptr<std::atomic<std::uint32_t>[]> flags_;
  std::size_t size_ = 0;
};

// The flags of the solution, kept with the pool from solve to solve.
class SolveRoom : public Workers::Kept {
public:
  BlockFlags done;
};

// The forward sweep of column block k on the calling thread: each column's shares over the blocks
// of rows before k, each once its rows are solved, then block k's own rows column by column.
void forwardBlock(const Factors &f, double *x, std::int64_t neqns, std::int64_t k,
                  const BlockFlags &done) {
  const std::int64_t c0 = blockFirst(k), c1 = std::min(blockFirst(k + 1) - 1, neqns);
  double s[kSolveBlock];
  bool started[kSolveBlock] = {};
  std::int64_t first = k;
  for (std::int64_t n = c0; n <= c1; ++n) first = std::min(first, blockOf(f.top(n)));
  // The blocks of rows solved already are taken column by column, each column's shares one
  // after the other down its terms, then the others block by block as they are solved.
  std::int64_t ready = first;
  while (ready < k && done.isSet(ready)) ++ready;
  for (std::int64_t n = c0; n <= c1; ++n)
    for (std::int64_t i = first; i < ready; ++i) {
      const std::int64_t r0 = std::max(f.top(n), blockFirst(i)), r1 = blockFirst(i + 1) - 1;
      if (r0 <= r1) addShare(s[n - c0], started[n - c0], f.dot(x, n, r0, r1));
    }
  for (std::int64_t i = ready; i < k; ++i) {
    done.waitFor(i);
    const std::int64_t r1 = blockFirst(i + 1) - 1;
    for (std::int64_t n = c0; n <= c1; ++n) {
      const std::int64_t r0 = std::max(f.top(n), blockFirst(i));
      if (r0 <= r1) addShare(s[n - c0], started[n - c0], f.dot(x, n, r0, r1));
    }
  }
  for (std::int64_t n = c0; n <= c1; ++n) {
    const std::int64_t r0 = std::max(f.top(n), c0);
    if (r0 < n) addShare(s[n - c0], started[n - c0], f.dot(x, n, r0, n - 1));
    if (started[n - c0]) x[n] -= s[n - c0];
  }
}

// The back sweep of row block i on the calling thread: its values divided by their pivots, then
// the terms of every later column that reaches its rows, from the last column down, each column
// block once its values are final, then the terms of the block's own columns.
void backBlock(const Factors &f, double *x, std::int64_t neqns, std::int64_t i,
               const BlockFlags &done) {
  const std::int64_t r0 = blockFirst(i), r1 = std::min(blockFirst(i + 1) - 1, neqns);
  for (std::int64_t r = r0; r <= r1; ++r) x[r] /= f.diag(r);
  const std::int64_t blocks = blockOf(neqns) + 1;
  for (std::int64_t k = blocks - 1; k > i; --k) {
    const std::int64_t c0 = blockFirst(k), c1 = std::min(blockFirst(k + 1) - 1, neqns);
    bool reaches = false;
    for (std::int64_t n = c0; n <= c1 && !reaches; ++n) reaches = f.top(n) <= r1;
    if (!reaches) continue;
    // The next column block's terms of these rows, 64 short runs, are asked for now.
    if (k - 1 > i)
      for (std::int64_t n = c0 - 1; n >= c0 - kSolveBlock && n >= 1; --n) {
        const std::int64_t top = f.top(n);
        if (top > r1) continue;
        const double *p = f.above(n) + (n - 1 - r1);
        for (std::int64_t j = 0; j <= r1 - std::max(top, r0); j += 8) __builtin_prefetch(p + j);
      }
    done.waitFor(k);
    for (std::int64_t n = c1; n >= c0; --n)
      if (f.top(n) <= r1) f.axpy(x, n, std::max(f.top(n), r0), r1, x[n]);
  }
  for (std::int64_t n = r1; n > r0; --n) {
    const std::int64_t top = std::max(f.top(n), r0);
    if (top < n) f.axpy(x, n, top, n - 1, x[n]);
  }
}

// The forward sweep (where `sweeps` asks for it) takes each column's sum over its rows block by
// block of kSolveBlock rows, the blocks' shares chained in order; the back sweep subtracts every
// column's terms from the last column down. On several threads the workers take column blocks in
// order for the forward sweep and row blocks from the last for the back sweep, each waiting only
// for the blocks whose values it needs; every sum and every value is formed by the same operations
// in the same order whatever the number of threads.
void solve(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
           std::int32_t neqns, Workers *workers, Sweeps sweeps) {
  if (neqns < 1) return;
  // The whole profile lies in stiff and v holds neqns values (checked slices stop here).
  (void)stiff(maxa(neqns + 1) - 1);
  (void)v(neqns);
  const Factors f(stiff.data(), maxa.data());
  double *x = v.data() - 1; // x[n] is v(n)
  const std::int64_t words = std::int64_t{maxa(neqns + 1)} - 1;
  const std::int64_t blocks = blockOf(neqns) + 1;
  const bool large = words >= kThreadedSolveWords && words >= 4 * kSolveBlock * neqns;
  const int threads =
      workers == nullptr || blocks < 2
          ? 1
          : static_cast<int>(std::min<std::int64_t>(jobThreads(workers, 0, large), blocks));
  if (threads <= 1) {
    solveInOrder(f, x, neqns, sweeps);
    return;
  }
  std::unique_ptr<SolveRoom> room = workers->take<SolveRoom>();
  BlockFlags &done = room->done;
  for (const bool forward : {true, false}) {
    if (forward ? sweeps == Sweeps::back : sweeps == Sweeps::forward) continue;
    done.reset(blocks);
    std::atomic<std::int64_t> next{0};
    runWorkers(workers, threads, [&](int) {
      for (std::int64_t t; (t = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
        if (forward) {
          forwardBlock(f, x, neqns, t, done);
          done.set(t);
        } else {
          backBlock(f, x, neqns, blocks - 1 - t, done);
          done.set(blocks - 1 - t);
        }
      }
    });
  }
  workers->give(std::move(room));
}

} // namespace

void redbak(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
            std::int32_t neqns, Workers *workers) {
  solve(stiff, v, maxa, neqns, workers, Sweeps::both);
}

void redbakAfterForward(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
                        std::int32_t neqns, Workers *workers) {
  solve(stiff, v, maxa, neqns, workers, Sweeps::back);
}

void forwardReduce(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
                   std::int32_t neqns, Workers *workers) {
  solve(stiff, v, maxa, neqns, workers, Sweeps::forward);
}

void factorUpper(Span<const double> stiff, Span<const double> x, Span<double> y,
                 Span<const std::int32_t> maxa, std::int32_t neqns) {
  if (neqns < 1) return;
  (void)stiff(maxa(neqns + 1) - 1);
  (void)x(neqns);
  (void)y(neqns);
  const Factors f(stiff.data(), maxa.data());
  std::copy_n(x.begin(), neqns, y.begin());
  const double *u = x.data() - 1; // 1-based
  double *out = y.data() - 1;
  // Column n adds U(r, n) x(n) to the rows above it, the columns from the last one down: the
  // profile is read as one descending stream, as by the back sweep of the solution.
  for (std::int64_t n = neqns; n >= 2; --n)
    if (f.height(n) > 0 && u[n] != 0.0) f.axpy(out, n, f.top(n), n - 1, -u[n]);
}

void redbak(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
            std::int32_t neqns) {
  redbak(stiff, v, maxa, neqns, nullptr);
}

} // namespace tamos
