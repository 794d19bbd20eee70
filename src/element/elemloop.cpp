#include "element/elemloop.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <memory>
#include <vector>

#include "common/kinds.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "common/workers.hpp"

namespace tamos {

void skyaddRange(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
                 Span<const double> k, Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo,
                 std::int32_t hi) {
  constexpr std::int32_t kOrder = 48; // the largest piece of the loops
  if (n > kOrder) {
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::int32_t a = std::abs(eq(i));
      if (a > neqns || a < 1 || a < lo || a > hi) continue;
      for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t b = std::abs(eq(j));
        if (b > neqns || b < 1 || a - b < 0) continue;
        assert(a - b < maxa(a + 1) - maxa(a));
        stiff(maxa(a) + a - b) += i <= j ? k(packedPos(i, j, n)) : k(packedPos(j, i, n));
      }
    }
    return;
  }
  std::int32_t col[kOrder];  // |eq|, or 0 where the number is outside 1..neqns
  std::int64_t row0[kOrder]; // packed position of (i, j), i <= j, is row0[i] + j (0-based)
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t a = std::abs(eq[i]);
    col[i] = a >= 1 && a <= neqns ? a : 0;
    row0[i] = packedPos(i + 1, i + 1, n) - 1 - i;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t a = col[i];
    if (a < lo || a > hi || a == 0) continue;
    // Column a: the diagonal at maxa(a), row b at maxa(a) + a - b.
    const std::int64_t top = std::int64_t{maxa(a)} + a;
    for (std::int32_t j = 0; j < n; ++j) {
      const std::int32_t b = col[j];
      if (b == 0 || b > a) continue;
      // Row b must lie within column a's height, or the term would land in the next column.
      assert(a - b < maxa(a + 1) - maxa(a));
      stiff(top - b) += i <= j ? k[row0[i] + j] : k[row0[j] + i];
    }
  }
}

void asmvecRange(Span<double> g, Span<const std::int32_t> eq, Span<const double> v,
                 std::int32_t count, std::int32_t lo, std::int32_t hi, Span<double> gAbs) {
  if (gAbs.empty()) {
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t j = std::abs(eq[i]);
      if (j != 0 && j >= lo && j <= hi) g(j) += v[i];
    }
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t j = std::abs(eq[i]);
    if (j == 0 || j < lo || j > hi) continue;
    g(j) += v[i];
    gAbs(j) += std::abs(v[i]);
  }
}

void magnitudesRange(Span<double> g, Span<const double> u, Span<const double> k,
                     Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo,
                     std::int32_t hi) {
  constexpr std::int32_t kOrder = 48; // the largest piece of the loops
  assert(n <= kOrder);
  double x[kOrder];
  // The piece's energy level: the largest sqrt(|k_jj|) |u_j|; each |u_j| is raised to it.
  double level = 0.0;
  for (std::int32_t j = 1; j <= n; ++j)
    if (const std::int32_t b = std::abs(eq(j)); b != 0)
      level = std::max(level, std::sqrt(std::abs(k(packedPos(j, j, n)))) * std::abs(u(b)));
  for (std::int32_t j = 1; j <= n; ++j) {
    const std::int32_t b = std::abs(eq(j));
    const double d = std::sqrt(std::abs(k(packedPos(j, j, n))));
    x[j - 1] = b == 0 ? 0.0 : (d > 0.0 ? std::max(std::abs(u(b)), level / d) : std::abs(u(b)));
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t a = std::abs(eq(i));
    if (a == 0 || a < lo || a > hi) continue;
    double sum = 0.0;
    for (std::int32_t j = 1; j <= n; ++j)
      sum += std::abs(i <= j ? k(packedPos(i, j, n)) : k(packedPos(j, i, n))) * x[j - 1];
    g(a) += sum;
  }
}

void energiesRange(Span<double> g, Span<const double> u, Span<const double> k,
                   Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo, std::int32_t hi) {
  double energy = 0.0, made = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t a = std::abs(eq(i));
    if (a == 0) continue;
    for (std::int32_t j = 1; j <= n; ++j) {
      const std::int32_t b = std::abs(eq(j));
      if (b == 0) continue;
      const double kij = i <= j ? k(packedPos(i, j, n)) : k(packedPos(j, i, n));
      energy += u(a) * kij * u(b);
      made += std::abs(u(a) * kij * u(b));
    }
  }
  if (made == 0.0) return;
  const double share = std::abs(energy) / made;
  for (std::int32_t i = 1; i <= n; ++i)
    if (const std::int32_t a = std::abs(eq(i)); a != 0 && a >= lo && a <= hi)
      g(a) = std::max(g(a), share);
}

void productRange(Span<double> g, Span<const double> u, Span<const double> k,
                  Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo, std::int32_t hi) {
  constexpr std::int32_t kOrder = 48; // the largest piece of the loops
  assert(n <= kOrder);
  // The displacements at the numbers (0 at number 0, which does not move), and the products.
  double x[kOrder], y[kOrder];
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t b = std::abs(eq[j]);
    x[j] = b != 0 ? u(b) : 0.0;
    y[j] = 0.0;
  }
  // Row i of the packed upper triangle (its terms (i, i..n-1) side by side) adds K(i, j) x_j to
  // y_i and K(i, j) x_i to each later y_j: every y_j takes its terms in the order of the
  // numbers, the terms of the numbers that do not move zero.
  std::int64_t at = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double xi = x[i];
    double yi = y[i] + k[at] * xi;
    for (std::int32_t j = i + 1; j < n; ++j) {
      const double kij = k[at + j - i];
      yi += kij * x[j];
      y[j] += kij * xi;
    }
    y[i] = yi;
    at += n - i;
  }
  for (std::int32_t i = 0; i < n; ++i)
    if (const std::int32_t a = std::abs(eq[i]); a != 0 && a >= lo && a <= hi) g(a) += y[i];
}

void pairsRange(Span<double> pairs, std::int32_t neqns, Span<const double> k,
                Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo, std::int32_t hi) {
  constexpr std::int32_t kOrder = 48; // the largest piece of the loops
  if (n > kOrder || n <= kPairOrder) return;
  // The numbers in increasing order, each once, with the largest root of its diagonal terms.
  std::int32_t num[kOrder];
  double root[kOrder];
  std::int32_t count = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t a = std::abs(eq(i));
    if (a < 1 || a > neqns) continue;
    const double r = std::sqrt(std::abs(k(packedPos(i, i, n))));
    std::int32_t at = count;
    while (at > 0 && num[at - 1] > a) --at;
    if (at > 0 && num[at - 1] == a) {
      root[at - 1] = std::max(root[at - 1], r);
      continue;
    }
    for (std::int32_t j = count; j > at; --j) {
      num[j] = num[j - 1];
      root[j] = root[j - 1];
    }
    num[at] = a;
    root[at] = r;
    ++count;
  }
  for (std::int32_t i = 1; i < count; ++i) {
    const std::int32_t b = num[i];
    if (b < lo || b > hi) continue;
    const std::int64_t at = std::int64_t{kPairWords} * (b - 1);
    for (std::int32_t j = i - 1; j >= 0 && b - num[j] <= kPairWords; --j)
      pairs(at + b - num[j]) += root[i] * root[j];
  }
}

AssemblyTarget stiffnessTarget(const Analysis &an, std::int32_t neqns, const Pass &pass) {
  if (!pass.magnitudesOf.empty())
    return pass.product    ? AssemblyTarget::product(pass.magnitudes, pass.magnitudesOf)
           : pass.energies ? AssemblyTarget::energies(pass.magnitudes, pass.magnitudesOf)
                           : AssemblyTarget::magnitudes(pass.magnitudes, pass.magnitudesOf);
  return AssemblyTarget::skyline(an.stiff, an.maxa, neqns, pass.cleared, pass.pairs,
                                 pass.besideOf.empty() ? Span<double>{} : pass.beside,
                                 pass.besideOf);
}

AssemblyTarget forceTarget(const Analysis &an, const Pass &pass) {
  return AssemblyTarget::vector(an.fint, pass.magnitudes);
}

void clearColumns(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t from,
                  std::int32_t to, Workers *workers) {
  if (to < from) return;
  const std::int64_t w0 = std::int64_t{maxa(from)} - 1; // words w0..w1 - 1, from 0
  const std::int64_t n = std::int64_t{maxa(to + 1)} - 1 - w0;
  double *a = stiff.sub(w0, n).data();
  // Below this many words one thread does it: the pages are mapped by then.
  constexpr std::int64_t kThreadedWords = std::int64_t{1} << 23;
  constexpr std::int64_t kChunk = std::int64_t{1} << 18; // about 2 MB
  const std::int64_t chunks = (n + kChunk - 1) / kChunk;
  const int threads =
      static_cast<int>(std::min<std::int64_t>(jobThreads(workers, 0, n >= kThreadedWords), chunks));
  if (threads <= 1) {
    std::fill_n(a, n, 0.0);
    return;
  }
  std::atomic<std::int64_t> next{0};
  runWorkers(workers, threads, [&](int) {
    for (std::int64_t c; (c = next.fetch_add(1)) < chunks;)
      std::fill(a + c * kChunk, a + std::min(n, (c + 1) * kChunk), 0.0);
  });
}

namespace {

// A skyline cleared as the pass goes is cleared this many words at a time at least: a chunk that
// the caches hold while the terms are added.
constexpr std::int64_t kClearWords = std::int64_t{1} << 15; // 256 KB

// The last column of the chunk that starts at column `from`: the columns from `from` on whose
// words fit in kClearWords, at least `from` itself, at most `last`.
std::int32_t chunkEnd(Span<const std::int32_t> maxa, std::int32_t from, std::int32_t last) {
  const std::int32_t *ma = maxa.data(); // ma[j - 1] = maxa(j)
  const std::int64_t limit = std::int64_t{ma[from - 1]} + kClearWords;
  // The first column j > from whose end, maxa(j + 1), lies beyond the limit.
  const std::int32_t *p = std::upper_bound(ma + from, ma + last + 1, limit,
                                           [](std::int64_t v, std::int32_t m) { return v < m; });
  return std::max(from, static_cast<std::int32_t>(p - ma) - 1);
}

// Sets the words of the target's columns from..to to 0 on the calling thread.
void fillColumns(const AssemblyTarget &t, std::int32_t from, std::int32_t to) {
  const std::int64_t w0 = std::int64_t{t.maxa(from)} - 1;
  const std::int64_t n = std::int64_t{t.maxa(to + 1)} - 1 - w0;
  std::fill_n(t.stiff.sub(w0, n).data(), n, 0.0);
}

// Clears the target's columns after *cleared up to column hi, and on by a chunk, on the calling
// thread.
void clearThrough(const AssemblyTarget &t, std::int32_t hi) {
  const std::int32_t c0 = *t.cleared;
  if (hi <= c0) return;
  const std::int32_t to = std::max(hi, chunkEnd(t.maxa, c0 + 1, t.neqns));
  fillColumns(t, c0 + 1, to);
  *t.cleared = to;
}

} // namespace

bool inOrderKinds(const Model &m) {
  for (std::int64_t p = 1; p <= m.cp->nptab; ++p)
    if (m.prop(p).kind().inOrder) return true;
  return false;
}

namespace {

// A piece kept for the window: its values and numbers in the memory of its thread, and the
// equations it adds to.
struct Piece {
  std::int64_t v;  // first value
  std::int64_t e;  // first equation number
  std::int32_t n;  // its order (matrix) or its length (vector)
  std::int32_t lo; // first and last equation it adds to
  std::int32_t hi;
};

// What a unit of the window left: where its pieces are, the equations they add to, its fault
// and the code that ended the pass with it.
struct UnitRecord {
  int thread = 0;
  std::int32_t first = 0, count = 0; // pieces, in its thread's list
  std::int32_t lo = 0, hi = -1;
  std::int32_t fault = 0;
  std::int32_t code = 0;
  bool stopped = false; // an immediate stop (stopRun)
};

// Units of one window at most.
constexpr std::int32_t kWindowUnits = 1 << 15;
// Values a thread keeps for a window: a window ends when the threads' memory is used up.
constexpr std::int64_t kThreadValues = std::int64_t{1} << 17; // 1 MB

} // namespace

// The memory of the threads of a pass, kept with the pool from pass to pass: every thread's
// values, equation numbers, pieces and text of the window, and the window's unit records.
class LoopRoom : public Workers::Kept {
public:
  struct Thread {
    std::unique_ptr<double[]> v;
    std::unique_ptr<std::int32_t[]> e;
    std::int64_t nv = 0, ne = 0;     // their sizes
    std::int64_t vTop = 0, eTop = 0; // used so far in the window
    std::vector<Piece> pieces;
    LineCapture lines;
    std::vector<std::int32_t> hits; // units that add to a range of equations
  };
  std::vector<Thread> threads;
  std::vector<UnitRecord> units;

  // Room for `count` threads whose units put at most the given values and numbers each.
  void reserve(int count, std::int64_t unitValues, std::int64_t unitEqs, std::int32_t pieces) {
    const std::int64_t nv = std::max(kThreadValues, 4 * unitValues);
    const std::int64_t ne = std::max(kThreadValues / 4, 4 * unitEqs);
    if (static_cast<int>(threads.size()) < count) threads.resize(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
      Thread &th = threads[static_cast<std::size_t>(t)];
      if (th.nv < nv) th.v.reset(new double[static_cast<std::size_t>(th.nv = nv)]);
      if (th.ne < ne) th.e.reset(new std::int32_t[static_cast<std::size_t>(th.ne = ne)]);
      th.pieces.reserve(static_cast<std::size_t>(std::max<std::int64_t>(
          th.pieces.capacity(), std::max(nv / 8, std::int64_t{4} * pieces))));
    }
    units.resize(kWindowUnits);
  }

  void startWindow(int count) {
    for (int t = 0; t < count; ++t) {
      Thread &th = threads[static_cast<std::size_t>(t)];
      th.vTop = th.eTop = 0;
      th.pieces.clear();
      th.lines.clear();
    }
  }

  // Whether thread t has room for one more unit.
  bool fits(int t, std::int64_t values, std::int64_t eqs, std::int32_t pieces) const {
    const Thread &th = threads[static_cast<std::size_t>(t)];
    return th.vTop + values <= th.nv && th.eTop + eqs <= th.ne &&
           th.pieces.size() + static_cast<std::size_t>(pieces) <= th.pieces.capacity();
  }

  UnitOutput output(int t, const AssemblyTarget &target) {
    Thread &th = threads[static_cast<std::size_t>(t)];
    UnitOutput out(target, th.v.get() + th.vTop, th.nv - th.vTop, th.e.get() + th.eTop,
                   static_cast<std::int32_t>(std::min<std::int64_t>(th.ne - th.eTop, INT32_MAX)));
    out.room_ = this;
    out.thread_ = t;
    return out;
  }

  // Keeps the piece that out's room holds: n numbers and nv values.
  void keep(UnitOutput &out, std::int32_t n, std::int64_t nv, std::int32_t lo, std::int32_t hi) {
    Thread &th = threads[static_cast<std::size_t>(out.thread_)];
    th.pieces.push_back({th.vTop, th.eTop, n, lo, hi});
    th.vTop += nv;
    th.eTop += n;
    out.v_ = th.v.get() + th.vTop;
    out.nv_ = th.nv - th.vTop;
    out.e_ = th.e.get() + th.eTop;
    out.ne_ -= n;
  }

  // Adds the pieces of units [a, b] of the window starting at w0 into the target's equations
  // lo..hi, unit after unit.
  void add(const AssemblyTarget &target, std::int32_t w0, std::int32_t a, std::int32_t b,
           std::int32_t lo, std::int32_t hi) const {
    for (std::int32_t u = a; u <= b; ++u)
      addUnit(target, units[static_cast<std::size_t>(u - w0)], lo, hi);
  }
  // The same for the units listed, in the list's order.
  void add(const AssemblyTarget &target, std::int32_t w0, const std::vector<std::int32_t> &list,
           std::int32_t lo, std::int32_t hi) const {
    for (const std::int32_t u : list)
      addUnit(target, units[static_cast<std::size_t>(u - w0)], lo, hi);
  }
  // The units among [a, b] that add to equations lo..hi, in order, into `list`.
  void unitsIn(std::int32_t w0, std::int32_t a, std::int32_t b, std::int32_t lo, std::int32_t hi,
               std::vector<std::int32_t> &list) const {
    list.clear();
    for (std::int32_t u = a; u <= b; ++u) {
      const UnitRecord &r = units[static_cast<std::size_t>(u - w0)];
      if (r.hi >= lo && r.lo <= hi) list.push_back(u);
    }
  }

private:
  void addUnit(const AssemblyTarget &target, const UnitRecord &r, std::int32_t lo,
               std::int32_t hi) const {
    if (r.hi < lo || r.lo > hi) return;
    const Thread &th = threads[static_cast<std::size_t>(r.thread)];
    for (std::int32_t p = r.first; p < r.first + r.count; ++p) {
      const Piece &pc = th.pieces[static_cast<std::size_t>(p)];
      if (pc.hi < lo || pc.lo > hi) continue;
      const Span<const std::int32_t> eq(th.e.get() + pc.e, pc.n);
      const std::int64_t nv = target.packed() ? std::int64_t{pc.n} * (pc.n + 1) / 2 : pc.n;
      const Span<const double> v(th.v.get() + pc.v, nv);
      switch (target.kind) {
      case AssemblyTarget::Kind::skyline:
        skyaddRange(target.stiff, target.maxa, target.neqns, v, eq, pc.n, lo, hi);
        if (!target.pairs.empty()) pairsRange(target.pairs, target.neqns, v, eq, pc.n, lo, hi);
        if (!target.g.empty()) productRange(target.g, target.u, v, eq, pc.n, lo, hi);
        break;
      case AssemblyTarget::Kind::vector:
        asmvecRange(target.g, eq, v, pc.n, lo, hi, target.gAbs);
        break;
      case AssemblyTarget::Kind::magnitudes:
        magnitudesRange(target.g, target.u, v, eq, pc.n, lo, hi);
        break;
      case AssemblyTarget::Kind::energies:
        energiesRange(target.g, target.u, v, eq, pc.n, lo, hi);
        break;
      case AssemblyTarget::Kind::product:
        productRange(target.g, target.u, v, eq, pc.n, lo, hi);
        break;
      }
    }
  }
};

Span<double> UnitOutput::values(std::int64_t count) {
  assert(count <= nv_);
  return Span<double>(v_, count);
}

Span<std::int32_t> UnitOutput::eqs(std::int32_t count) {
  assert(count <= ne_);
  return Span<std::int32_t>(e_, count);
}

void UnitOutput::put(std::int32_t n) {
  const bool skyline = target_.kind == AssemblyTarget::Kind::skyline;
  const std::int64_t nv = target_.packed() ? std::int64_t{n} * (n + 1) / 2 : n;
  const Span<const double> v(v_, nv);
  const Span<const std::int32_t> eq(e_, n);
  // The equations the piece adds to (hi < 0: none).
  std::int32_t lo = INT32_MAX, hi = -1;
  if (room_ != nullptr || target_.cleared != nullptr) {
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t a = std::abs(eq[i]);
      if (a == 0 || (skyline && a > target_.neqns)) continue;
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
  }
  if (room_ == nullptr) {
    switch (target_.kind) {
    case AssemblyTarget::Kind::skyline:
      if (target_.cleared != nullptr) clearThrough(target_, hi);
      skyaddRange(target_.stiff, target_.maxa, target_.neqns, v, eq, n, 1, target_.neqns);
      if (!target_.pairs.empty())
        pairsRange(target_.pairs, target_.neqns, v, eq, n, 1, target_.neqns);
      if (!target_.g.empty()) productRange(target_.g, target_.u, v, eq, n, 1, target_.neqns);
      break;
    case AssemblyTarget::Kind::vector:
      asmvecRange(target_.g, eq, v, n, 1, INT32_MAX, target_.gAbs);
      break;
    case AssemblyTarget::Kind::magnitudes:
      magnitudesRange(target_.g, target_.u, v, eq, n, 1, INT32_MAX);
      break;
    case AssemblyTarget::Kind::energies:
      energiesRange(target_.g, target_.u, v, eq, n, 1, INT32_MAX);
      break;
    case AssemblyTarget::Kind::product:
      productRange(target_.g, target_.u, v, eq, n, 1, INT32_MAX);
      break;
    }
    return;
  }
  if (hi < 0) return; // adds nothing
  room_->keep(*this, n, nv, lo, hi);
  lo_ = std::min(lo_, lo);
  hi_ = std::max(hi_, hi);
}

namespace {

// The units from `from` on, in order on the calling thread, each piece added as it is put.
std::int32_t runInOrder(const LoopSetup &s, ElementFault &fault, UnitWork work, std::int32_t from) {
  double v[48 * 49 / 2]; // the largest piece: a condensed shell matrix of order 48
  std::int32_t e[48];
  for (std::int32_t u = from; u <= s.units; ++u) {
    UnitOutput out(s.target, Span<double>(v), Span<std::int32_t>(e));
    if (const std::int32_t code = work(u, fault, out); code != 0) return code;
  }
  return 0;
}

} // namespace

std::int32_t runUnits(const LoopSetup &s, ElementFault &fault, UnitWork work) {
  const int threads = s.inOrder || s.workers == nullptr || s.units < 2
                          ? 1
                          : std::min(jobThreads(s.workers, 0, s.large), static_cast<int>(s.units));
  if (threads <= 1) return runInOrder(s, fault, work, 1);

  Workers &workers = *s.workers;
  std::unique_ptr<LoopRoom> room = workers.take<LoopRoom>();
  struct GiveBack {
    Workers &w;
    std::unique_ptr<LoopRoom> &r;
    ~GiveBack() { w.give(std::move(r)); }
  } giveBack{workers, room};
  room->reserve(threads, s.unitValues, s.unitEqs, s.unitPieces);

  for (std::int32_t w0 = 1; w0 <= s.units;) {
    room->startWindow(threads);
    const std::int32_t last = std::min<std::int64_t>(s.units, std::int64_t{w0} + kWindowUnits - 1);
    std::atomic<std::int32_t> next{w0};
    // The first unit of the window that ends the work: a code, an immediate stop, or (when the
    // window can be formed again) a fault.
    std::atomic<std::int32_t> end{last + 1};

    runWorkers(&workers, threads, [&](int t) {
      LoopRoom::Thread &th = room->threads[static_cast<std::size_t>(t)];
      const LineCapture::Scope scope(th.lines);
      while (room->fits(t, s.unitValues, s.unitEqs, s.unitPieces)) {
        const std::int32_t u = next.fetch_add(1, std::memory_order_relaxed);
        if (u > last || u > end.load(std::memory_order_relaxed)) return;
        th.lines.item(u);
        UnitRecord &r = room->units[static_cast<std::size_t>(u - w0)];
        r = UnitRecord{};
        r.thread = t;
        r.first = static_cast<std::int32_t>(th.pieces.size());
        UnitOutput out = room->output(t, s.target);
        ElementFault own;
        try {
          r.code = work(u, own, out);
        } catch (const CapturedStop &) {
          r.stopped = true;
        }
        r.count = static_cast<std::int32_t>(th.pieces.size()) - r.first;
        r.lo = out.lowest();
        r.hi = out.highest();
        r.fault = own.code();
        if (r.code != 0 || r.stopped || (s.again && r.fault != 0)) {
          std::int32_t seen = end.load();
          while (u < seen && !end.compare_exchange_weak(seen, u)) {
          }
        }
      }
    });

    // Every unit from w0 up to the end (or to where the threads' memory ran out) is formed.
    const std::int32_t stop = end.load();
    const std::int32_t formed = std::min({next.load() - 1, last, stop});
    if (s.again && stop <= last) {
      // Formed again in order, with the pass's fault and text, from the window's first unit on.
      room->startWindow(threads);
      return runInOrder(s, fault, work, w0);
    }

    // The pieces of the units before the one that ended the pass, by ranges of equations.
    const std::int32_t addTo = stop <= formed ? stop - 1 : formed;
    std::int32_t lo = INT32_MAX, hi = -1;
    for (std::int32_t u = w0; u <= addTo; ++u) {
      const UnitRecord &r = room->units[static_cast<std::size_t>(u - w0)];
      if (r.hi < r.lo) continue;
      lo = std::min(lo, r.lo);
      hi = std::max(hi, r.hi);
    }
    if (hi >= lo) {
      // Columns after c0 are cleared here, each range its own, a chunk at a time just before the
      // chunk's terms are added; those before the window's lowest are cleared too.
      const bool clearing = s.target.cleared != nullptr && hi > *s.target.cleared;
      const std::int32_t c0 = clearing ? *s.target.cleared : INT32_MAX;
      if (clearing) lo = std::min(lo, c0 + 1);
      const std::int64_t span = std::int64_t{hi} - lo + 1;
      const std::int64_t ranges = std::min<std::int64_t>(4 * threads, (span + 63) / 64);
      std::atomic<std::int64_t> range{0};
      runWorkers(&workers, static_cast<int>(std::min<std::int64_t>(threads, ranges)), [&](int t) {
        for (std::int64_t c; (c = range.fetch_add(1, std::memory_order_relaxed)) < ranges;) {
          const auto a = static_cast<std::int32_t>(lo + span * c / ranges);
          const auto b = static_cast<std::int32_t>(lo + span * (c + 1) / ranges - 1);
          if (b <= c0) {
            room->add(s.target, w0, w0, addTo, a, b);
            continue;
          }
          std::vector<std::int32_t> &hits = room->threads[static_cast<std::size_t>(t)].hits;
          room->unitsIn(w0, w0, addTo, a, b, hits);
          if (a <= c0) room->add(s.target, w0, hits, a, c0);
          for (std::int32_t f = std::max(a, c0 + 1); f <= b;) {
            const std::int32_t g = chunkEnd(s.target.maxa, f, b);
            fillColumns(s.target, f, g);
            room->add(s.target, w0, hits, f, g);
            f = g + 1;
          }
        }
      });
      if (clearing) *s.target.cleared = hi;
    }

    // The text and the faults of the units, in order, up to the one that ended the pass.
    const std::int32_t writeTo = std::min(stop, formed);
    LineCapture::Stop stopLines;
    for (std::int32_t u = w0; u <= writeTo; ++u) {
      const UnitRecord &r = room->units[static_cast<std::size_t>(u - w0)];
      const bool stopped =
          room->threads[static_cast<std::size_t>(r.thread)].lines.write(u, stopLines);
      if (r.fault != 0) fault.note(r.fault);
      if (stopped) {
        const std::vector<std::string_view> lines(stopLines.lines.begin(), stopLines.lines.end());
        stopRun(static_cast<StopTo>(stopLines.where), std::span<const std::string_view>(lines));
      }
    }
    if (stop <= formed) return room->units[static_cast<std::size_t>(stop - w0)].code;
    w0 = formed + 1;
  }
  return 0;
}

} // namespace tamos
