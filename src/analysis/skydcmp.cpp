#include <algorithm>
#include <atomic>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <span>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/analysis.hpp"
#include "analysis/checks/limits.hpp"
#include "analysis/skyline_kernels.hpp"
#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "common/workers.hpp"

namespace tamos {

namespace {

constexpr std::int64_t kPanel = sky::kPanel;
constexpr std::int64_t kBlock = sky::kBlock;
// Row blocks before the panel are divided one by one but stored and added to the sums among the
// panel's own columns this many rows at a time.
constexpr int kBatch = 4 * kBlock;
static_assert(kPanel % kBlock == 0);
// The forward sweep that follows the factorization asks for the lines of this many columns ahead.
constexpr std::int64_t kFollowAhead = 4;
// Below this much work (sum of squared column heights) one thread does it all.
constexpr double kThreadedWork = 4e7;

// The skyline seen through raw addresses once its extent has been checked.
class Skyline {
public:
  Skyline(double *a, const std::int32_t *maxa) : a_(a), maxa_(maxa) {}
  // Entry (r, n) of the profile, top(n) <= r <= n, is col(n)[-r]: a column's rows run upwards
  // with the address.
  double *col(std::int64_t n) const { return a_ + maxa_[n - 1] - 1 + n; }
  std::int64_t top(std::int64_t n) const { return n - (maxa_[n] - maxa_[n - 1] - 1); }
  double &diag(std::int64_t n) const { return a_[maxa_[n - 1] - 1]; }

private:
  double *a_;
  const std::int32_t *maxa_;
};

// The negative pivots below -kRoundedPivot of the diagonal terms their equations had before the
// factorization that are judged again once it is finished (judgeNegatives), each at the cost of a
// back substitution: at most this many (a limit point of the tests leaves 1 to 4); any beyond them
// count as they were counted.
constexpr int kJudged = 8;

// Largest and smallest pivot so far, with their equations, and the negative pivots kept: all of
// them, and those beyond what rounding leaves of a zero pivot (below -kRoundedPivot of the diagonal
// term the equation had before the factorization, and of what was eliminated into it: see
// judgeNegatives), with the equations of the first kJudged of the latter.
struct PivotWatch {
  double big, small;
  std::int64_t nbig = 1, nsmall = 1;
  std::int32_t negative = 0, beyondRounding = 0;
  std::int64_t noisy = 0; // pivots below kNoisePivot of their diagonal terms
  std::int64_t judged[kJudged] = {};
};

// Counts the pivot d of equation n that took the place of the diagonal term `before`: noisy,
// negative, negative beyond the rounding of that term.
void count(PivotWatch &w, std::int64_t n, double d, double before) {
  if (std::fabs(d) < kNoisePivot * std::fabs(before)) ++w.noisy;
  if (d < 0.0) ++w.negative;
  if (d < -kRoundedPivot * std::fabs(before)) {
    if (w.beyondRounding < kJudged) w.judged[w.beyondRounding] = n;
    ++w.beyondRounding;
  }
}

// The measure of what rounding leaves of the pivot d_n of the finished factors L D L^T: they are
// those of the matrix less a perturbation E of at most some eps |L| |D| |L^T|, and d_n is the
// energy x^T K x of the motion x that moves equation n by 1 and the equations before it as the
// factors eliminate them (L^T x = e_n over rows 1..n), which E changes by at most some eps times
// x^T |L| |D| |L^T| x = sum over j <= n of |d_j| y_j^2, y = |L|^T |x|: returns that sum. It is
// |d_n| plus what was eliminated into it where the motion is that of its own equation alone, and
// far more where the pivot's motion takes stiff members along (a column and a tie that spin about
// the column's axis). x and y: room for n + 1 values each.
double pivotRounding(const Skyline &sk, std::int64_t n, std::span<double> x, std::span<double> y) {
  std::fill_n(x.begin(), n + 1, 0.0);
  std::fill_n(y.begin(), n + 1, 0.0);
  x[static_cast<std::size_t>(n)] = 1.0;
  double energy = 0.0;
  for (std::int64_t i = n; i >= 1; --i) {
    const double xi = x[static_cast<std::size_t>(i)];
    const double ai = std::fabs(xi);
    double &yi = y[static_cast<std::size_t>(i)];
    yi += ai;
    energy += std::fabs(sk.diag(i)) * yi * yi;
    if (xi == 0.0) continue;
    const double *c = sk.col(i);
    for (std::int64_t r = sk.top(i); r < i; ++r) {
      x[static_cast<std::size_t>(r)] -= c[-r] * xi;
      y[static_cast<std::size_t>(r)] += std::fabs(c[-r]) * ai;
    }
  }
  return energy;
}

// The negative pivots that w took beyond the rounding of their diagonal terms (the first kJudged
// of them), judged again against pivotRounding: they count where they are below
// -kPivotEnergyRounding of it. Reads the finished factors; room: 2 (neqns + 1) values, or empty
// (none judged again).
std::int32_t judgeNegatives(const Skyline &sk, const PivotWatch &w, std::span<double> room,
                            std::int64_t neqns) {
  const auto words = static_cast<std::size_t>(neqns + 1);
  if (w.beyondRounding == 0 || room.size() < 2 * words) return w.beyondRounding;
  const std::int32_t judged = std::min(w.beyondRounding, static_cast<std::int32_t>(kJudged));
  std::int32_t beyond = w.beyondRounding - judged;
  for (std::int32_t i = 0; i < judged; ++i) {
    const std::int64_t n = w.judged[i];
    if (sk.diag(n) <
        -kPivotEnergyRounding * pivotRounding(sk, n, room.first(words), room.subspan(words, words)))
      ++beyond;
  }
  return beyond;
}

// Tests the pivot p of column n and gives the value the factorization goes on with: p itself, or
// 1.0 under automatic constraint when |p| is not above the limit. The watch sees the pivot before
// any replacement. Every pivot passes here once, in equation order. Returns false when the
// factorization has to stop at this column.
bool acceptPivot(std::int64_t n, double &p, std::int32_t autoConstraint, PivotWatch &w,
                 AutoConstrained *constrained, bool quiet) {
  if (p > w.big) w.big = p, w.nbig = n;
  if (p < w.small) w.small = p, w.nsmall = n;
  if (std::fabs(p) > kZeroPivot) return true;
  if (autoConstraint != 0) {
    if (!quiet) {
      fput(listing(), "(a)", " automatical constrains **");
      fput(listing(), "(a,i10,a,e20.12)", " pivot for eqation ", n, "  pivot=", p);
    }
    p = 1.0;
    if (constrained != nullptr) {
      if (constrained->count < constrained->eqs.size())
        constrained->eqs[constrained->count] = static_cast<std::int32_t>(n);
      ++constrained->count;
    }
    return true;
  }
  static const Format stop("(/,/,a,/,/,a,i10,/,/,a,e20.12)");
  {
    fput(screenAndListing(), stop, " stop - stiffness matrix not positive definite  ",
         " nonpositive pivot for equation ", n, " pivot =  ", p);
    fput(screenAndListing(), "(a)", " Probably support conditions are insuficient **");
  }
  return false;
}

// The sums of one entry of a column being reduced: g(k, n) -= sum over r < k of L(r, k) g(r, n),
// where L is the finished column k and g the column n above its diagonal, both within their
// profiles, and the pivot d(n) = a(n, n) - sum over r < n of L(r, n) g(r, n). Each sum is one
// chain of multiply-adds over r upwards from the first row the two columns share (or from a row
// above it, where the chain only adds zeros), kept in registers or parked in memory between row
// blocks, never split into partial sums. How a sum is formed depends only on the profile, never
// on which worker forms it, so every thread count gives the same bits.
class Factorization {
public:
  // x: the right-hand side to reduce forward (1-based, x[1] .. x[neqns]), or null.
  // diagonal: receives each diagonal term as it was (1-based), or null.
  Factorization(const Skyline &sk, const sky::Kernels &kern, std::int64_t neqns,
                std::int32_t autoConstraint, AutoConstrained *constrained, double *x, bool quiet,
                double *diagonal)
      : sk_(sk), kern_(kern), neqns_(neqns), autoConstraint_(autoConstraint),
        constrained_(constrained), w_{sk.diag(1), sk.diag(1)}, x_(x), quiet_(quiet),
        diagonal_(diagonal) {}

  std::int64_t panels() const { return (neqns_ + kPanel - 1) / kPanel; }

  // Takes panels in order until none is left or a pivot stopped the factorization.
  // rows: room for the largest panel's copy (sized by skydcmp), reused from panel to panel.
  void work(std::span<double> rows) {
    for (;;) {
      const std::int64_t p = next_.fetch_add(1, std::memory_order_relaxed);
      if (p >= panels() || stopAt_.load(std::memory_order_relaxed) != 0) return;
      const std::int64_t j0 = p * kPanel + 1;
      runPanel(j0, std::min(j0 + kPanel - 1, neqns_), rows);
      follow();
    }
  }

  // The forward sweep of the right-hand side over the columns finished since it last ran, unless
  // another thread is at it (that one goes on over what it finds finished when it is through).
  // Columns are taken in order, each once all of it is finished and the values of its rows are
  // final: the sweep gives the bits of redbak's. Nothing is done once the factorization stopped.
  void follow() {
    if (x_ == nullptr) return;
    for (;;) {
      if (following_.exchange(true, std::memory_order_acquire)) return;
      const std::int64_t last =
          std::min<std::int64_t>(finished_.load(std::memory_order_acquire), neqns_);
      // A stop is stored before the finished count it leaves, so it is seen here.
      const bool stopped = stopAt_.load(std::memory_order_relaxed) != 0;
      if (!stopped) {
        for (std::int64_t n = forwarded_ + 1; n <= last; ++n) {
          // The columns have mostly left this processor's caches by now, and a panel's few
          // columns are too short a stream for the hardware to fetch ahead: the column
          // kFollowAhead on is asked for, one line (8 rows) at a time.
          if (const std::int64_t a = n + kFollowAhead; a <= last) {
            const double *c = sk_.col(a);
            for (std::int64_t r = sk_.top(a); r < a; r += 8) __builtin_prefetch(c - r);
          }
          sky::forwardColumn(sk_.col(n), x_, sk_.top(n), n);
        }
        forwarded_ = std::max(forwarded_, last);
      }
      following_.store(false, std::memory_order_release);
      if (stopped || finished_.load(std::memory_order_relaxed) <= last) return;
    }
  }

  std::int64_t stoppedAt() const { return stopAt_.load(); }
  const PivotWatch &watch() const { return w_; }

private:
  // Waits until columns 1..col are finished; false when the factorization stopped instead.
  // A row block takes microseconds, less than a sleeping thread needs to wake up, so a worker
  // first spins for a while (some hundred microseconds), then offers its processor to others for
  // a while, and only then sleeps.
  bool waitFor(std::int64_t col) {
    for (int spin = 0;; ++spin) {
      const std::int32_t f = finished_.load(std::memory_order_acquire);
      if (f >= col) return stopAt_.load(std::memory_order_relaxed) == 0;
      if (spin < 4096) {
        relax();
      } else if (spin < 4096 + 4096) {
        std::this_thread::yield();
      } else {
        finished_.wait(f, std::memory_order_acquire);
      }
    }
  }
  static void relax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
  }
  void publish(std::int64_t col) {
    finished_.store(static_cast<std::int32_t>(col), std::memory_order_release);
    finished_.notify_all();
  }
  void stop(std::int64_t col) {
    stopAt_.store(col);
    finished_.store(INT32_MAX, std::memory_order_release);
    finished_.notify_all();
  }

  // A column of a panel or a row block: its number, its top row and its entry (r, n) at
  // base[-r].
  struct Column {
    std::int64_t n, top;
    double *base;
  };
  Column column(std::int64_t n) const {
    return {n, sk_.top(n), sk_.col(n)};
  }
  // Orders a few columns by their top rows, equal tops in column order.
  static void sortByTop(Column *cols, std::int64_t count) {
    for (std::int64_t i = 1; i < count; ++i) {
      const Column c = cols[i];
      std::int64_t j = i;
      for (; j > 0 && cols[j - 1].top > c.top; --j) cols[j] = cols[j - 1];
      cols[j] = c;
    }
  }

  // The targets of a panel, sorted by their top rows, copied side by side: entry (r, n) of the
  // target in position b is row(r)[b], the diagonal included. Rows above a target's top are 0.
  // Beside the copy, the sums over the rows done so far that the panel's own rows need:
  // own[a * kPanel + b] = sum of L(r, n_a) g(r, n_b) over the row blocks done, for the targets
  // n_a < n_b in positions a and b (other places hold values nothing reads).
  struct Panel {
    std::int64_t j0, j1, count;
    Column targets[kPanel];
    int pos[kPanel];              // position of column j0 + i among the targets
    std::int64_t vecTop[kPanel];  // top row of each vector of targets (its first)
    std::int64_t vecLast[kPanel]; // last column among the targets of each vector
    int vectors;                  // vectors of targets
    std::int64_t r0;              // first row held, the first of a row block
    double *p;                    // rows r0..j1, kPanel values each
    double *row(std::int64_t r) const { return p + (r - r0) * kPanel; }
    alignas(64) double own[kPanel * kPanel];
    // Up to kBatch rows of multipliers L(k, n) of the targets, row by row (kPanel values a row)
    // and column by column (kBatch values a target, the last row first).
    alignas(64) double lRows[kBatch * kPanel];
    alignas(64) double lCols[kPanel * kBatch];
    // Nothing more: the copy below is as fast as the panel's place on the stack lets it be (with
    // 48 more words here it took a quarter longer on a frame of 30 storeys, one thread).
  };

  void runPanel(std::int64_t j0, std::int64_t j1, std::span<double> rows);
  void updateRows(const Panel &pn, std::int64_t k0, std::int64_t k1);
  // Asks for the profile's lines of rows k0..k0 + kBlock - 1 of the targets, to be written.
  static void prefetchRows(const Panel &pn, std::int64_t k0) {
    for (int b = 0; b < pn.count; ++b) {
      const Column &t = pn.targets[b];
      const std::int64_t last = std::min(k0 + kBlock - 1, t.n);
      if (last < t.top) continue;
      sky::prefetchForWrite(t.base - last);
      sky::prefetchForWrite(t.base - std::max(k0, t.top));
    }
  }
  void storeMultipliers(Panel &pn, std::int64_t k0, std::int64_t k1, bool toProfile);
  void addToOwn(Panel &pn, std::int64_t k0, std::int64_t k1);
  int vectorsFrom(const Panel &pn, std::int64_t r) const {
    int nv = 0;
    while (nv < pn.vectors && pn.vecTop[nv] <= r) ++nv;
    return nv;
  }

  const Skyline sk_;
  const sky::Kernels &kern_;
  const std::int64_t neqns_;
  const std::int32_t autoConstraint_;
  AutoConstrained *const constrained_; // written by the worker finishing a column, in order
  PivotWatch w_;                       // written by the worker finishing a column, in column order
  std::atomic<std::int64_t> next_{0};
  std::atomic<std::int32_t> finished_{0};
  std::atomic<std::int64_t> stopAt_{0};
  double *const x_;                    // the right-hand side reduced forward, or null
  std::int64_t forwarded_ = 0;         // its columns reduced so far, in order: held by the follower
  std::atomic<bool> following_{false}; // taken by the thread that runs the forward sweep
  const bool quiet_;                   // no listing lines of automatic constraints
  double *const diagonal_;             // the diagonal terms as they were (1-based), or null
};

// Reduces the columns j0..j1 against the finished columns before them, row block by row block.
// After each row block its multipliers go to the profile and its share of the sums among the
// panel's own columns is added, so that when the last column before the panel is finished, only
// the rows of the panel itself are left: one row after the other, each a short sum over the rows
// of its block, its pivot, and a division.
void Factorization::runPanel(std::int64_t j0, std::int64_t j1, std::span<double> rows) {
  Panel pn;
  pn.j0 = j0;
  pn.j1 = j1;
  pn.count = j1 - j0 + 1;
  for (std::int64_t n = j0; n <= j1; ++n) pn.targets[n - j0] = column(n);
  sortByTop(pn.targets, pn.count);
  for (int b = 0; b < pn.count; ++b) pn.pos[pn.targets[b].n - j0] = b;
  pn.vectors = static_cast<int>((pn.count + kern_.w - 1) / kern_.w);
  for (int v = 0; v < pn.vectors; ++v) {
    pn.vecTop[v] = pn.targets[v * kern_.w].top;
    pn.vecLast[v] = 0;
    for (std::int64_t b = v * kern_.w; b < std::min<std::int64_t>((v + 1) * kern_.w, pn.count); ++b)
      pn.vecLast[v] = std::max(pn.vecLast[v], pn.targets[b].n);
  }
  // From the first row of the first row block that reaches a target, and at least the panel's
  // own rows.
  pn.r0 = std::min((pn.targets[0].top - 1) / kBlock * kBlock + 1, j0);

  // The copy, on a 64-byte boundary.
  assert(rows.size() >= static_cast<std::size_t>(j1 - pn.r0 + 1) * kPanel + 8);
  pn.p = rows.data() + (8 - reinterpret_cast<std::uintptr_t>(rows.data()) / sizeof(double) % 8) % 8;
  std::fill_n(pn.own, kPanel * kPanel, 0.0);
  // Eight targets at a time, one line of each row, from the panel's last row up: each row's line
  // is written once and whole, and the eight columns are read as rising streams. Entry (r, n)
  // lies in the profile for top <= r <= n; elsewhere the copy holds 0, as it does past the last
  // target.
  constexpr int kLine = 8;
  constexpr int kAhead = 32;
  static_assert(kPanel % kLine == 0);
  const std::int64_t copied = (pn.vectors * kern_.w + kLine - 1) / kLine * kLine;
  for (std::int64_t b0 = 0; b0 < copied; b0 += kLine) {
    const double *base[kLine];
    std::int64_t lo[kLine], hi[kLine];
    for (int i = 0; i < kLine; ++i) {
      const bool real = b0 + i < pn.count;
      const Column &t = pn.targets[real ? b0 + i : 0];
      base[i] = t.base;
      lo[i] = t.top;
      hi[i] = real ? t.n : t.top - 1; // an empty range: nothing is read
    }
    double *q = pn.row(j1) + b0;
    for (std::int64_t r = j1; r >= pn.r0; --r, q -= kPanel) {
      if ((r & 7) == 0)
        for (int i = 0; i < kLine; ++i) __builtin_prefetch(base[i] - r + kAhead);
      for (int i = 0; i < kLine; ++i) {
        const bool in = r >= lo[i] && r <= hi[i];
        const std::int64_t at = in ? r : lo[i]; // in the column whatever r is
        const double v = base[i][-at];
        q[i] = in ? v : 0.0;
      }
    }
  }

  // The profile's lines that each row block's multipliers go to were last read when the panel
  // was copied: they are fetched one row block ahead.
  prefetchRows(pn, pn.r0);
  for (std::int64_t k0 = pn.r0; k0 < j0; k0 += kBlock) {
    const std::int64_t k1 = k0 + kBlock - 1;
    prefetchRows(pn, k0 + kBlock);
    if (!waitFor(k1)) return;
    updateRows(pn, k0, k1);
    double d[kBlock];
    for (std::int64_t k = k0; k <= k1; ++k) d[k - k0] = sk_.diag(k);
    const std::int64_t b0 = (k0 - pn.r0) / kBatch * kBatch + pn.r0; // first row of the batch
    kern_.divideRows(pn.row(k0), d, kBlock, pn.lRows + (k0 - b0) * kPanel, pn.vectors);
    if (k1 - b0 + 1 == kBatch || k1 + 1 == j0) {
      storeMultipliers(pn, b0, k1, true);
      addToOwn(pn, b0, k1);
    }
  }
  for (std::int64_t k0 = j0 + kBlock; k0 <= j1; k0 += kBlock) prefetchRows(pn, k0);
  if (!waitFor(j0 - 1)) return;
  // The panel's own rows, in order: row k adds the rows of its block above it to the sums of the
  // rows before the block, which gives row k of every later target and the pivot of column k;
  // divided by the pivot, it is row k of the multipliers.
  for (std::int64_t k0 = j0; k0 <= j1; k0 += kBlock) {
    const std::int64_t k1 = std::min(k0 + kBlock - 1, j1);
    for (std::int64_t k = k0; k <= k1; ++k) {
      const int pk = pn.pos[k - j0];
      const Column &kc = pn.targets[pk];
      const std::int64_t from = std::max(k0, kc.top);
      const int nv = vectorsFrom(pn, k);
      double *row = pn.row(k);
      // Row k of the copy is as it came from the profile until it is finished here: its
      // diagonal term as it was before the factorization. (Read here, not copied for every
      // target into an array of 48 words in this frame: with that array runPanel took 16 % of a
      // linear frame of 20,000 nodes on one thread instead of 13.7 %.)
      const double before = row[pk];
      kern_.finishRow(kc.base - from, pn.row(from), k - from, pn.own + pk * kPanel, row, nv);
      double d = row[pk];
      if (diagonal_ != nullptr) diagonal_[k] = before;
      if (!acceptPivot(k, d, autoConstraint_, w_, constrained_, quiet_)) {
        stop(k);
        return;
      }
      sk_.diag(k) = d;
      count(w_, k, d, before);
      for (std::int64_t n = j0; n <= k; ++n) row[pn.pos[n - j0]] = 0.0;
      double *l = pn.lRows + (k - k0) * kPanel;
      kern_.divideRows(row, &d, 1, l, pn.vectors);
      for (std::int64_t n = k + 1; n <= j1; ++n) {
        const Column &t = pn.targets[pn.pos[n - j0]];
        if (t.top <= k) t.base[-k] = l[pn.pos[n - j0]];
      }
    }
    publish(k1);
    if (k1 < j1) {
      storeMultipliers(pn, k0, k1, false);
      addToOwn(pn, k0, k1);
    }
  }
}

// Rows k0..k1 of the panel's targets, from the finished columns k0..k1 before the panel: first
// the sums over the rows above the block, every target at once, then row by row down the block.
void Factorization::updateRows(const Panel &pn, std::int64_t k0, std::int64_t k1) {
  Column ks[kBlock];
  int nk = 0;
  for (std::int64_t k = k0; k <= k1; ++k) ks[nk++] = column(k);
  sortByTop(ks, nk);
  int slot[kBlock]; // position of row k0 + i in ks
  for (int a = 0; a < nk; ++a) slot[ks[a].n - k0] = a;
  const int nv = vectorsFrom(pn, k1); // vectors of targets with rows at or above k1
  if (nv == 0) return;

  // The next block's columns are read from their first rows down, mostly from other workers'
  // caches: their first lines, up to where the kernels' own look-ahead takes over, are asked for
  // now, before the hardware sees their streams.
  if (k1 + kBlock < pn.j0) {
    for (std::int64_t k = k1 + 1; k <= k1 + kBlock; ++k) {
      const Column nc = column(k);
      const double *q = nc.base - std::max(nc.top, pn.vecTop[0]);
      for (std::int64_t r = 0; r < sky::kLeadRows; r += 8) sky::prefetchBelow(q, r);
    }
  }
  alignas(64) double c[kBlock * kPanel] = {};
  // Rows above the block, in segments between the tops of the block's columns and of the
  // vectors of targets; in each, the columns and vectors that started above it take part.
  const int w = kern_.w;
  std::int64_t r = std::max(ks[0].top, pn.vecTop[0]);
  int ak = 0, av = 0;
  while (r < k0) {
    while (ak < nk && ks[ak].top <= r) ++ak;
    while (av < nv && pn.vecTop[av] <= r) ++av;
    std::int64_t next = k0;
    if (ak < nk) next = std::min(next, ks[ak].top);
    if (av < nv) next = std::min(next, pn.vecTop[av]);
    const double *l[kBlock];
    for (int a = 0; a < ak; ++a) l[a] = ks[a].base - r;
    const double *p = pn.row(r);
    for (int a = 0; a < ak; a += kern_.maxK)
      for (int v = 0; v < av; v += kern_.maxV)
        kern_.block[std::min(kern_.maxK, ak - a) - 1][std::min(kern_.maxV, av - v) - 1](
            l + a, p + v * w, next - r, c + a * kPanel + v * w);
    r = next;
  }

  // Down the block: each row adds the rows of the block above it and is then complete.
  for (std::int64_t k = k0; k <= k1; ++k) {
    const Column &kc = ks[slot[k - k0]];
    const std::int64_t from = std::max(k0, kc.top);
    kern_.finishRow(kc.base - from, pn.row(from), k - from, c + slot[k - k0] * kPanel, pn.row(k),
                    nv);
  }
}

// The multipliers of rows k0..k1 (whole row blocks), held in lRows, turned column by column into
// lCols and, when asked, into the targets' places in the profile. Targets that start below a
// row have 0 there.
void Factorization::storeMultipliers(Panel &pn, std::int64_t k0, std::int64_t k1, bool toProfile) {
  const int m = static_cast<int>(k1 - k0 + 1);
  for (int b = 0; b < pn.count; ++b) {
    double *lc = pn.lCols + b * kBatch + (kBatch - 1); // lc[-i] = L(k0 + i, target b)
    const double *l = pn.lRows + b;
    for (int i = 0; i < m; ++i) lc[-i] = l[i * kPanel];
    const Column &t = pn.targets[b];
    if (toProfile && t.top <= k1) {
      const int from = static_cast<int>(std::max<std::int64_t>(t.top - k0, 0));
      std::copy_n(lc - (m - 1), m - from, t.base - k1);
    }
  }
}

// Adds rows k0..k1 (whole row blocks, finished and divided) to the sums among the panel's own
// columns: only the multiplier columns that reach the block, and for each group of them only the
// vectors of targets that hold a later column.
void Factorization::addToOwn(Panel &pn, std::int64_t k0, std::int64_t k1) {
  int ak = 0;
  while (ak < pn.count && pn.targets[ak].top <= k1) ++ak;
  const int nv = vectorsFrom(pn, k1);
  const double *l[kPanel];
  for (int a = 0; a < ak; ++a) l[a] = pn.lCols + a * kBatch + (kBatch - 1);
  const int w = kern_.w;
  const double *p = pn.row(k0);
  for (int a = 0; a < ak; a += kern_.maxK) {
    const int mk = std::min(kern_.maxK, ak - a);
    std::int64_t first = pn.j1;
    for (int b = a; b < a + mk; ++b) first = std::min(first, pn.targets[b].n);
    for (int v = 0; v < nv;) {
      if (pn.vecLast[v] < first) {
        ++v;
        continue;
      }
      int run = 1;
      while (run < kern_.maxV && v + run < nv && pn.vecLast[v + run] >= first) ++run;
      kern_.block[mk - 1][run - 1](l + a, p + v * w, k1 - k0 + 1, pn.own + a * kPanel + v * w);
      v += run;
    }
  }
}

// The workers hand columns to each other every few microseconds; a worker that has to wait for
// a processor at each hand-over makes the whole factorization wait (jobThreads leaves the busy
// processors to the programs that keep them busy).
int threadCount(const SkylineOptions &options, double work, std::int64_t panels) {
  const std::int64_t t = jobThreads(options.workers, options.threads, work >= kThreadedWork);
  return static_cast<int>(std::clamp<std::int64_t>(t, 1, std::max<std::int64_t>(panels, 1)));
}

} // namespace

namespace {
const sky::Kernels &skylineKernels(SkylineKernel which) {
  const sky::Kernels *k = nullptr;
  switch (which) {
  case SkylineKernel::Best:
    k = sky::avx512Kernels();
    if (k == nullptr) k = sky::avx2Kernels();
    if (k == nullptr) k = sky::sse2Kernels();
    break;
  case SkylineKernel::Avx512:
    k = sky::avx512Kernels();
    break;
  case SkylineKernel::Avx2:
    k = sky::avx2Kernels();
    break;
  case SkylineKernel::Sse2:
    k = sky::sse2Kernels();
    break;
  case SkylineKernel::Portable:
    break;
  }
  return k != nullptr ? *k : *sky::portableKernels();
}

} // namespace

const char *skylineKernelName(SkylineKernel which) {
  return skylineKernels(which).name;
}

bool skylineKernelAvailable(SkylineKernel which) {
  switch (which) {
  case SkylineKernel::Avx512:
    return sky::avx512Kernels() != nullptr;
  case SkylineKernel::Avx2:
    return sky::avx2Kernels() != nullptr;
  case SkylineKernel::Sse2:
    return sky::sse2Kernels() != nullptr;
  default:
    return true;
  }
}

// Left-looking active-column reduction (Crout), in panels of kPanel columns. A column's terms
// above the diagonal are reduced row by row from its top, g(k, n) -= sum over r < k of
// L(r, k) g(r, n), then divided by the pivots, which gives the multipliers L(k, n) and
// d(n) = a(n, n) - sum of L(k, n) g(k, n). A panel copies its columns side by side and takes the
// finished columns before it in blocks of rows, every multiplier column read once for the whole
// panel and broadcast against rows of all its targets; each finished row block is divided at
// once and its share of the sums among the panel's own columns added, so that the panel's own
// rows, which wait for the panel before, are only short sums and divisions. Workers take the
// panels in order and wait only for the columns a block needs, so the panels overlap; the pivots
// are tested, replaced and reported in column order by whichever worker finishes them. A
// right-hand side given to reduce forward follows the finished columns: whichever worker finishes
// a panel and finds no other at it takes the columns finished so far, in order, soon after they
// were written, and the calling thread takes what is left at the end.
void skydcmp(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
             std::int32_t autoConstraint, std::int32_t &ierr, const SkylineOptions &options,
             AutoConstrained *constrained) {
  ierr = 0;
  if (constrained != nullptr) constrained->count = 0;
  if (neqns < 1) return;
  // The whole profile lies in stiff (checked slices stop here when it does not).
  (void)stiff(maxa(neqns + 1) - 1);
  const Skyline sk(stiff.data(), maxa.data());

  // The work, and the room each worker needs for a panel's copy.
  double work = 0.0;
  std::int64_t words = 0;
  for (std::int64_t j0 = 1; j0 <= neqns; j0 += kPanel) {
    const std::int64_t j1 = std::min<std::int64_t>(j0 + kPanel - 1, neqns);
    std::int64_t top = j1;
    for (std::int64_t n = j0; n <= j1; ++n) {
      const double h = static_cast<double>(n - sk.top(n));
      work += h * h;
      top = std::min(top, sk.top(n));
    }
    // The copy and 8 words to align it.
    const std::int64_t rowsHeld = j1 - std::min((top - 1) / kBlock * kBlock + 1, j0) + 1;
    words = std::max(words, rowsHeld * kPanel + 8);
  }
  // The right-hand side to reduce forward holds neqns values (checked slices stop here).
  if (!options.forward.empty()) (void)options.forward(neqns);
  // The diagonal terms as they were are taken as each pivot is formed (the profile's lines of
  // them are then in the caches); those of the columns a stop leaves are taken after it.
  if (!options.diagonal.empty()) (void)options.diagonal(neqns);
  Factorization f(sk, skylineKernels(options.kernel), neqns, autoConstraint, constrained,
                  options.forward.empty() ? nullptr : options.forward.data() - 1, options.quiet,
                  options.diagonal.empty() ? nullptr : options.diagonal.data() - 1);
  const int threads = threadCount(options, work, f.panels());
  // Each worker's room for its panels' copies, kept with the pool from call to call. Left as it
  // comes: a worker writes every word of its copy that it reads.
  const BorrowedRoom room(options.workers);
  const int workers = room->reserve(threads, static_cast<std::size_t>(words)); // fewer: less memory
  if (workers == 0) {
    static const Format full("(/5x,a,i12,a/)");
    fput(screenAndListing(), full,
         "** error 01 ** insufficient storage for the factorization: ", words, " reals");
    ierr = code(TermCode::storage);
    return;
  }
  // Workers that do not start take no panels: the others take them all.
  runWorkers(options.workers, workers, [&f, &room](int t) { f.work(room->slot(t)); });
  // The columns that the workers' forward sweep left, on this thread.
  f.follow();
  if (f.stoppedAt() != 0) {
    // The pivots formed up to the stop took their places; the columns from it on keep theirs.
    if (!options.diagonal.empty())
      for (std::int32_t n = static_cast<std::int32_t>(f.stoppedAt()) + 1; n <= neqns; ++n)
        options.diagonal(n) = stiff(maxa(n));
    ierr = static_cast<std::int32_t>(f.stoppedAt());
    return;
  }

  // The negative pivots are counted as they are kept: a count afterwards reads one diagonal a
  // page, most of them from other workers' caches, on one thread, and took 2-3 % of a large
  // factorization on eight threads.
  const PivotWatch &w = f.watch();
  if (!options.quiet) {
    fput(listing(), "(a)", "max diagonal term of stiffness (after decomp)");
    fput(listing(), "(a,i10,a,1pe12.4)", " dof no=", w.nbig, " max diagnal term=", w.big);
    fput(listing(), "(a,i10,a,1pe12.4)", " dof no=", w.nsmall, " min diagnal term=", w.small);
    fput(listing(), "(a,i5)", " number of negative diagnal terms=", w.negative);
  }
  if (options.negative != nullptr) {
    // The room of the workers' copies, made large enough for the motion of a pivot and its
    // magnitudes where one is to be judged again (rarely: a tangent past a limit point).
    std::span<double> judging{};
    const auto words = 2 * static_cast<std::size_t>(neqns + 1);
    if (w.beyondRounding > 0 && room->reserve(1, words) == 1) judging = room->slot(0).first(words);
    *options.negative = judgeNegatives(sk, w, judging, neqns);
  }
  if (options.noisy != nullptr) *options.noisy = w.noisy;
}

void skydcmp(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
             std::int32_t autoConstraint, std::int32_t &ierr) {
  skydcmp(stiff, maxa, neqns, autoConstraint, ierr, SkylineOptions{});
}

double dotv(Span<const double> x, Span<const double> y, std::int32_t n) {
  if (n < 1) return 0.0;
  return sky::dot(x.sub(0, n).data(), y.sub(0, n).data(), n);
}

void diagfix(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns) {
  for (std::int32_t n = 1; n <= neqns; ++n) {
    double &d = stiff(maxa(n));
    if (std::fabs(d) <= 1e-12) d = 1.0;
  }
}

} // namespace tamos
