// The slot conventions that every kinematics kernel of the four-node shell keeps: a run reads and
// writes only its own slots, a slot computed alone gives bit for bit what it gives within a run,
// and an empty run (hi < lo) writes nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "shell/quad/quadkit.hpp"

namespace tamos {
namespace {

using namespace test::q4;

// Every value that belongs to slot s, in a fixed order, as bit patterns.
template <class G> void addSlot(std::vector<std::uint64_t> &v, const G &group, int s) {
  // Reads the group as one flat array of doubles whose slot s values sit at indices s-1,
  // s-1+kSlots, s-1+2kSlots and so on. Comparing bit patterns instead of values makes the checks
  // exact, so a changed sign of zero or a NaN counts as a difference.
  const auto *p = reinterpret_cast<const double *>(&group);
  for (std::size_t i = static_cast<std::size_t>(s - 1); i < sizeof(group) / sizeof(double);
       i += kSlots)
    v.push_back(std::bit_cast<std::uint64_t>(p[i]));
}
std::vector<std::uint64_t> slotValues(const Block &b, int s) {
  // The stride walk covers the whole element record at once, so its size must be a whole number of
  // rows of kSlots doubles.
  static_assert(sizeof(QuadElementArrays) % (kSlots * sizeof(double)) == 0);
  std::vector<std::uint64_t> v;
  addSlot(v, b.el, s);
  const QuadPointArrays &p = b.pt;
  addSlot(v, p.thinc, s);
  addSlot(v, p.rinc, s);
  addSlot(v, p.lgeo, s);
  addSlot(v, p.bgeo, s);
  addSlot(v, p.dstr, s);
  addSlot(v, p.epsl, s);
  addSlot(v, p.wdv, s);
  addSlot(v, p.law.qframe, s);
  addSlot(v, p.etie, s);
  addSlot(v, p.ecm, s);
  addSlot(v, p.ece, s);
  // These three arrays keep each slot as one contiguous block of 24, 192 and 96 values, not
  // strided by slot, so they are copied block by block.
  for (int i = 0; i < 24; ++i) v.push_back(std::bit_cast<std::uint64_t>(p.bxy.v[24 * (s - 1) + i]));
  for (int i = 0; i < 192; ++i)
    v.push_back(std::bit_cast<std::uint64_t>(p.bmat.v[192 * (s - 1) + i]));
  for (int i = 0; i < 96; ++i)
    v.push_back(std::bit_cast<std::uint64_t>(p.btie.v[96 * (s - 1) + i]));
  return v;
}
// The layer-law arrays apart from the frame, which the kernels never touch.
bool lawRestSame(const Block &a, const Block &b) {
  // Copies b's frames into a's law record so that memcmp compares only the other members. The
  // frames themselves are checked slot by slot through slotValues.
  LayerPointArrays x = a.pt.law;
  x.qframe = b.pt.law.qframe;
  return std::memcmp(&x, &b.pt.law, sizeof x) == 0;
}

// A block whose 16 slots hold valid, different shells in every array the kernels read.
std::unique_ptr<Block> filledBlock(std::array<double, 4> &e, std::vector<double> &shthk) {
  // The fixed seed gives the same block on every run, so a failure can be reproduced.
  std::mt19937 g(12);
  std::uniform_real_distribution<double> u(-1, 1);
  auto b = newBlock();
  shthk.assign(4 * kSlots, 0.0);
  // These offsets are returned through e and passed to laygeo and bopthk by every caller.
  e = {0.1, -0.2, 0.0, 0.3};
  for (int s = 1; s <= kSlots; ++s) {
    Shell sh = warpedShell(g);
    // Each shell takes the shared offsets so that its geometry agrees with what the kernels are
    // given.
    sh.e = e;
    putEnd(b->el, s, sh);
    // The same shell serves as both the end-of-increment and the mid-increment geometry.
    putMid(b->el, s, sh);
    std::array<P3, 4> du, dd;
    for (int a = 0; a < 4; ++a) {
      du[a] = randomVec(g, 0.1), dd[a] = randomVec(g, 0.05);
      for (int c = 1; c <= 3; ++c) {
        // The committed directors are the shell's own; the half rotations are random within 0.1.
        b->el.dir0(nodal(a + 1, c), s) = sh.d[a][static_cast<std::size_t>(c - 1)];
        b->el.hrot(nodal(a + 1, c), s) = 0.1 * u(g);
      }
      // Row s of shthk holds the four thicknesses at 4(s-1)+a, the layout triadup reads.
      shthk[static_cast<std::size_t>(4 * (s - 1) + a)] = sh.t[a];
    }
    putIncrements(b->el, s, du, dd);
    for (int c = 1; c <= 3; ++c) b->pt.thinc(c, s) = 0.1 * u(g);
    for (int k = 1; k <= 4; ++k) b->pt.etie(k, s) = 0.01 * u(g);
    // A first component of 1 keeps these vectors away from zero.
    for (int c = 1; c <= 3; ++c) b->pt.ecm(c, s) = b->pt.ece(c, s) = c == 1 ? 1.0 : 0.1 * u(g);
    for (int i = 1; i <= 8; ++i)
      for (int c = 1; c <= 24; ++c) b->pt.bmat(i, c, s) = u(g);
  }
  // Layer geometry and frames as the kernels leave them for their readers.
  laygeo(0.3, e, 1, kSlots, b->pt.dstr, b->pt.thinc, b->pt.law.qframe, b->pt.lgeo, b->el.ddir,
         b->el.dirm, b->el.xyzm, b->el.dxd, b->el.vcm, b->el.thk);
  bopthk(0.3, e, 1, kSlots, b->pt.btie, b->pt.bgeo, b->pt.ece, b->pt.bxy, b->el.thk, b->el.vce,
         b->el.dirn, b->el.xyzc);
  return b;
}

TEST(QuadSlots, EveryKernelKeepsToItsSlots) {
  std::array<double, 4> e;
  std::vector<double> shthk;
  const auto base = filledBlock(e, shthk);
  struct Kernel {
    const char *name;
    std::function<void(Block &, int, int)> run;
  };
  const Kernel kernels[] = {
      {"cayrot",
       [](Block &b, int lo, int hi) {
         cayrot(b.pt.thinc(1), b.pt.thinc(2), b.pt.thinc(3), lo, hi, b.pt.rinc);
       }},
      {"triadup",
       [&](Block &b, int lo, int hi) {
         triadup(Span<const double>(shthk), lo, hi, b.el.dirn, b.el.dirm, b.el.dxd, b.el.vcm,
                 b.el.vce, b.el.thk, b.el.ddir, b.el.dxyz, b.el.dir0, b.el.hrot);
       }},
      {"laygeo",
       [&](Block &b, int lo, int hi) {
         laygeo(-0.6, e, lo, hi, b.pt.dstr, b.pt.thinc, b.pt.law.qframe, b.pt.lgeo, b.el.ddir,
                b.el.dirm, b.el.xyzm, b.el.dxd, b.el.vcm, b.el.thk);
       }},
      {"tiestr",
       [](Block &b, int lo, int hi) {
         tiestr(lo, hi, b.pt.etie, b.pt.lgeo, b.el.thk, b.el.dirm, b.el.dxyz, b.el.ddir);
       }},
      {"gpkin",
       [](Block &b, int lo, int hi) {
         gpkin(0.57, -0.57, lo, hi, b.pt.law.qframe, b.pt.dstr, b.el.dxyz, b.el.ddir, b.el.thk,
               b.el.dirm, b.pt.lgeo, b.pt.etie, b.pt.ecm);
       }},
      {"bopthk",
       [&](Block &b, int lo, int hi) {
         bopthk(0.9, e, lo, hi, b.pt.btie, b.pt.bgeo, b.pt.ece, b.pt.bxy, b.el.thk, b.el.vce,
                b.el.dirn, b.el.xyzc);
       }},
      {"bopgau",
       [](Block &b, int lo, int hi) {
         bopgau(-0.57, 0.57, 0.5, lo, hi, b.pt.bmat, b.pt.wdv, b.pt.law.qframe, b.el.thk, b.el.dirn,
                b.pt.bgeo, b.pt.btie, b.pt.ece, b.pt.bxy);
       }},
      {"bopcols", [](Block &b, int lo, int hi) { bopcols(b.pt.bmat, lo, hi, b.pt.law.qframe); }},
      {"bgpcols", [](Block &b, int lo, int hi) { bgpcols(b.pt.bmat, lo, hi, b.pt.law.qframe); }},
      {"bopnod",
       [](Block &b, int lo, int hi) {
         bopnod(b.pt.bmat, 16, b.el.dirn(7), b.el.dirn(8), b.el.dirn(9), lo, hi);
       }},
      {"bgpnod",
       [](Block &b, int lo, int hi) {
         bgpnod(b.pt.bmat, 4, b.el.dirn(1), b.el.dirn(2), b.el.dirn(3), lo, hi);
       }},
  };
  // Slot 7 lies inside the run 5..9, so its result alone can be compared with its result within
  // the run.
  const int lo = 5, hi = 9, alone = 7;
  for (const Kernel &k : kernels) {
    SCOPED_TRACE(k.name);
    // Each kernel starts from a fresh copy of the base block, so no kernel sees another's output.
    auto run = std::make_unique<Block>(*base);
    k.run(*run, lo, hi);
    bool changed = false;
    for (int s = 1; s <= kSlots; ++s) {
      if (s >= lo && s <= hi) {
        // Inside the run no slot has to change, but at least one must; this catches a kernel that
        // does nothing.
        changed = changed || slotValues(*run, s) != slotValues(*base, s);
        continue;
      }
      EXPECT_TRUE(slotValues(*run, s) == slotValues(*base, s)) << "slot " << s;
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(lawRestSame(*base, *run));

    auto one = std::make_unique<Block>(*base);
    k.run(*one, alone, alone);
    // A slot computed alone must match, bit for bit, the same slot computed within the run.
    EXPECT_TRUE(slotValues(*one, alone) == slotValues(*run, alone));

    auto none = std::make_unique<Block>(*base);
    // hi before lo makes an empty run; the whole block must then match the base byte for byte.
    k.run(*none, hi, lo);
    EXPECT_EQ(std::memcmp(none.get(), base.get(), sizeof(Block)), 0);
  }
}

} // namespace
} // namespace tamos
