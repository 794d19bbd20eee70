// The slot conventions of the element kernels of the four-node shell: a run reads and writes
// only its own slots, a slot computed alone gives bit for bit what it gives within a run, and an
// empty run (hi < lo) writes nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "shell/quad/quadkit.hpp"

namespace tamos {
namespace {

using namespace test::q4;

// Every array the kernels read or write: block arrays first (slot fastest), then the per-slot
// matrices (slot slowest).
struct Work {
  // Block arrays sit back to back in one struct, so that slotValues can read slot s of all of them
  // as every kSlots-th double starting at s - 1.
  struct {
    TensorSlots sigl, depl, dstr, epsl;
    Mat3Slots frame, rinc, rhalf, wk;
    SlotGroup<5> out;
    Slots wdv, s[5];
    SlotGroup<24> force, udr;
    NodalSlots dirn, vec;
    TensorSlots nres[4];
    SlotGroup<4> thk, drc, drn;
  } b;
  BmatSlots bmat;
  TangentSlots dmat;
  // Per-slot stiffness storage: 300 doubles for each of 16 slots, slot s owning the s-th run of
  // 300.
  double k[16 * 300];
};

// Gathers the raw bits of every value slot s owns: its strided entries in the block arrays, then
// its contiguous chunks of bmat (192), dmat (36) and k (300). Comparing bits rather than doubles
// makes any change, even to a NaN or a signed zero, count as a difference.
std::vector<std::uint64_t> slotValues(const Work &w, int s) {
  std::vector<std::uint64_t> v;
  const auto *p = reinterpret_cast<const double *>(&w.b);
  // Only the total size is checked; the stride stays per-slot only if each member's size is a
  // whole multiple of kSlots doubles.
  static_assert(sizeof(w.b) % (kSlots * sizeof(double)) == 0);
  for (std::size_t i = static_cast<std::size_t>(s - 1); i < sizeof(w.b) / sizeof(double);
       i += kSlots)
    v.push_back(std::bit_cast<std::uint64_t>(p[i]));
  auto chunk = [&](const double *q, int n) {
    for (int i = 0; i < n; ++i) v.push_back(std::bit_cast<std::uint64_t>(q[n * (s - 1) + i]));
  };
  chunk(w.bmat.v, 192);
  chunk(w.dmat.v, 36);
  chunk(w.k, 300);
  return v;
}

// Fixed seed 41, so every call yields the same Work, and each test run copies one base from it.
std::unique_ptr<Work> filled() {
  std::mt19937 g(41);
  std::uniform_real_distribution<double> u(-1, 1);
  auto w = std::make_unique<Work>();
  auto *p = reinterpret_cast<double *>(&w->b);
  for (std::size_t i = 0; i < sizeof(w->b) / sizeof(double); ++i) p[i] = u(g);
  for (double &x : w->bmat.v) x = u(g);
  for (double &x : w->dmat.v) x = u(g);
  for (double &x : w->k) x = u(g);
  for (int s = 1; s <= kSlots; ++s) {
    // Adds 4 to the first three diagonal entries of each slot's tangent, on top of the random
    // values in [-1, 1].
    for (int i = 1; i <= 3; ++i) w->dmat(i, i, s) += 4.0;
    // Rotations and frames that the kernels expect.
    const P3 th = randomVec(g, 0.3);
    Slots a, b, c;
    a(s) = th[0], b(s) = th[1], c(s) = th[2];
    // The rotation arrays get Cayley rotations of a small random vector, not noise. Each call runs
    // from s to s, and the vector's components are permuted for each array.
    cayrot(a, b, c, s, s, w->b.rinc);
    cayrot(b, c, a, s, s, w->b.frame);
    cayrot(c, a, b, s, s, w->b.rhalf);
  }
  return w;
}

TEST(QuadElementSlots, EveryKernelKeepsToItsSlots) {
  const auto base = filled();
  struct Kernel {
    const char *name;
    std::function<void(Work &, int, int)> run;
  };
  const Kernel kernels[] = {
      {"halfrot", [](Work &w, int lo, int hi) { halfrot(lo, hi, w.b.rinc, w.b.rhalf); }},
      {"rotexy",
       [](Work &w, int lo, int hi) {
         rotexy(lo, hi, w.b.out(1), w.b.out(2), w.b.dstr, w.b.frame, w.b.wk);
       }},
      {"roteps",
       [](Work &w, int lo, int hi) {
         roteps(lo, hi, w.b.out(1), w.b.out(2), w.b.out(3), w.b.dstr, w.b.frame, w.b.wk);
       }},
      {"rotsym", [](Work &w, int lo, int hi) { rotsym(lo, hi, w.b.sigl, w.b.rhalf, w.b.wk); }},
      {"rotsymt", [](Work &w, int lo, int hi) { rotsymt(lo, hi, w.b.sigl, w.b.frame, w.b.wk); }},
      {"rotps", [](Work &w, int lo, int hi) { rotps(lo, hi, w.b.sigl, w.b.frame, w.b.wk); }},
      {"rotacc", [](Work &w, int lo,
                    int hi) { rotacc(lo, hi, w.b.epsl, w.b.depl, w.b.rhalf, w.b.frame, w.b.wk); }},
      {"pstiff",
       [](Work &w, int lo, int hi) {
         // The 300 passed here is the per-slot length of k, matching the chunk read in slotValues.
         pstiff(lo, hi, 300, Span<double>(w.k), w.bmat, w.b.wdv, w.dmat, false);
       }},
      {"pgeom", [](Work &w, int lo,
                   int hi) { pgeom(lo, hi, 300, Span<double>(w.k), w.b.nres, w.b.thk, w.b.vec); }},
      {"drillk", [](Work &w, int lo, int hi) { drillk(lo, hi, 3.0, w.b.thk, w.b.vec, w.b.wdv); }},
      {"pforce",
       [](Work &w, int lo, int hi) {
         pforce(lo, hi, w.b.force, w.bmat, w.b.wdv, w.b.s[0], w.b.s[1], w.b.s[2], w.b.s[3],
                w.b.s[4]);
       }},
      {"rotshr",
       [](Work &w, int lo, int hi) {
         rotshr(lo, hi, w.b.out(1), w.b.out(2), w.b.out(3), w.b.frame, w.b.wk);
       }},
      {"drill4",
       [](Work &w, int lo, int hi) { drill4(lo, hi, 300, Span<double>(w.k), w.b.wdv, w.b.vec); }},
      {"drillf",
       [](Work &w, int lo, int hi) {
         drillf(lo, hi, w.b.force, w.b.wdv, w.b.vec, w.b.udr, w.b.drc, w.b.drn);
       }},
      {"cross4",
       [](Work &w, int lo, int hi) { cross4(lo, hi, w.b.vec, w.b.dirn, w.b.out(4), w.b.out(5)); }},
  };
  // Slot 7 lies inside the run 5..9, so it can be compared between a single-slot call and the full
  // run.
  const int lo = 5, hi = 9, alone = 7;
  for (const Kernel &k : kernels) {
    SCOPED_TRACE(k.name);
    // Each kernel starts from a fresh copy of base, so no kernel sees another's output.
    auto run = std::make_unique<Work>(*base);
    k.run(*run, lo, hi);
    bool changed = false;
    for (int s = 1; s <= kSlots; ++s) {
      if (s >= lo && s <= hi)
        changed = changed || slotValues(*run, s) != slotValues(*base, s);
      else
        EXPECT_TRUE(slotValues(*run, s) == slotValues(*base, s)) << "slot " << s;
    }
    EXPECT_TRUE(changed);
    auto one = std::make_unique<Work>(*base);
    k.run(*one, alone, alone);
    // Slot 7 computed alone must match its value from the run bit for bit, so no result may depend
    // on neighbouring slots.
    EXPECT_TRUE(slotValues(*one, alone) == slotValues(*run, alone));
    auto none = std::make_unique<Work>(*base);
    // The reversed bounds (9, 5) form an empty run, and the whole Work must then stay
    // byte-identical to base.
    k.run(*none, hi, lo);
    EXPECT_EQ(std::memcmp(none.get(), base.get(), sizeof(Work)), 0);
  }
}

} // namespace
} // namespace tamos
