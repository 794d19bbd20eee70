// Generated space frames for set-up tests and benchmarks: the model tables of a grid of
// nx x ny x nz nodes as the card readers would leave them (user ids throughout).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/control.hpp"
#include "common/layout.hpp"

namespace tamos::test {

// Grid nodes at unit spacing; a beam between every pair of neighbouring nodes along x, y and z,
// all of one elastic-beam property (id 1, material id 1, orientation vector (1, 2, 3)); a fixed
// support under every node of the bottom layer (z = 0); one load case of load set 1 with a
// force in x on the top corner node. Node (i, j, k) has the id 1 + i + nx (j + ny k). With
// `scramble` the nodes are stored in a scattered order, so that the input numbering is poor;
// otherwise x runs fastest.
struct FrameShape {
  std::int32_t nx = 2, ny = 2, nz = 2;
  bool scramble = false;
};

inline std::int64_t frameNodes(const FrameShape &f) {
  return std::int64_t{f.nx} * f.ny * f.nz;
}
inline std::int64_t frameElements(const FrameShape &f) {
  return std::int64_t{f.nx - 1} * f.ny * f.nz + std::int64_t{f.nx} * (f.ny - 1) * f.nz +
         std::int64_t{f.nx} * f.ny * (f.nz - 1);
}

// The counts of the frame, set into `cp` (the other words keep their defaults).
inline void frameCounts(const FrameShape &f, ControlParameters &cp) {
  cp = ControlParameters{};
  cp.numnp = static_cast<std::int32_t>(frameNodes(f));
  cp.numel = static_cast<std::int32_t>(frameElements(f));
  cp.numspc = f.nx * f.ny;
  cp.nptab = 1;
  cp.nmtab = 1;
  cp.nlcase = 1;
  cp.mxlset = 1;
  cp.mxild = 2;
  cp.mxrld = 1;
  cp.nltype = cp.llcase / 3;
}

// Fills the model tables of the frame (placed for the counts of frameCounts, zeroed).
inline void fillFrame(const FrameShape &f, Model &m, RunBlocks &rb) {
  const std::int64_t n = frameNodes(f);
  auto id = [&](std::int64_t i, std::int64_t j, std::int64_t k) {
    return static_cast<std::int32_t>(1 + i + f.nx * (j + f.ny * k));
  };
  // Storage position p of grid index g: a multiplicative scatter when scrambling.
  std::int64_t mult = 1;
  if (f.scramble) {
    mult = 7919;
    auto gcd = [](std::int64_t a, std::int64_t b) {
      while (b != 0) {
        const std::int64_t t = a % b;
        a = b;
        b = t;
      }
      return a;
    };
    while (gcd(mult, n) != 1) mult += 2;
  }
  for (std::int64_t g = 0; g < n; ++g) {
    const std::int64_t p = (g * mult) % n + 1;
    const std::int64_t i = g % f.nx, j = (g / f.nx) % f.ny, k = g / (std::int64_t{f.nx} * f.ny);
    m.idnp(p) = static_cast<std::int32_t>(g + 1);
    m.coord(3 * p - 2) = static_cast<double>(i);
    m.coord(3 * p - 1) = static_cast<double>(j);
    m.coord(3 * p) = static_cast<double>(k);
  }
  std::int64_t e = 0;
  auto beam = [&](std::int32_t a, std::int32_t b) {
    ++e;
    m.idel(e) = static_cast<std::int32_t>(e);
    m.lpros(2 * e - 1) = 1;
    m.lpros(2 * e) = 0;
    m.lnods(2 * e - 1) = a;
    m.lnods(2 * e) = b;
  };
  for (std::int64_t k = 0; k < f.nz; ++k)
    for (std::int64_t j = 0; j < f.ny; ++j)
      for (std::int64_t i = 0; i < f.nx; ++i) {
        if (i + 1 < f.nx) beam(id(i, j, k), id(i + 1, j, k));
        if (j + 1 < f.ny) beam(id(i, j, k), id(i, j + 1, k));
        if (k + 1 < f.nz) beam(id(i, j, k), id(i, j, k + 1));
      }
  std::int64_t s = 0;
  for (std::int64_t j = 0; j < f.ny; ++j)
    for (std::int64_t i = 0; i < f.nx; ++i) {
      ++s;
      m.ispc(2 * s - 1) = id(i, j, 0);
      m.ispc(2 * s) = 111111;
    }
  m.idpro(1) = 1;
  for (int w = 1; w <= 8; ++w) m.iptab(w) = 0;
  m.iptab(1) = 1;
  m.iptab(5) = 10;
  m.vvec(1) = 1.0;
  m.vvec(2) = 2.0;
  m.vvec(3) = 3.0;
  m.rptab(1) = 0.01;
  m.rptab(4) = m.rptab(5) = m.rptab(7) = 1e-5;
  m.rptab(8) = m.rptab(9) = 1.0;
  m.idmat(1) = 1;
  m.mtype(1) = -1;
  m.rmtab(1) = 2.0e11;
  m.rmtab(2) = 8.0e10;
  // Load case 1: set 1, one increment, one nodal force.
  m.lcset(1) = 1;
  m.loadCase(1).increments() = 1;
  m.ltypdir(1) = 1;
  m.ltypdir(m.cp->nltype + 1) = 0;
  m.lsetno(1) = 1;
  m.ildpnt(1) = 0;
  m.rldpnt(1) = 0;
  m.ildat(1) = id(f.nx - 1, f.ny - 1, f.nz - 1);
  m.ildat(2) = 1;
  m.ildpnt(2) = 2;
  m.rldpnt(2) = 1;
  m.rldat(1) = 1000.0;
  rb.ickpo = {0, 0};
}

// A frame over its own work areas, with integer room after the first placement for the set-up.
struct FrameModel {
  explicit FrameModel(const FrameShape &shape) : f(shape) {
    frameCounts(f, cp);
    layout = placeModel(countsFrom(cp, 0));
    // The renumbering needs 4 numel + 5 numnp + 3 words at most.
    spare = 4 * std::int64_t{cp.numel} + 5 * std::int64_t{cp.numnp} + 16;
    a.assign(static_cast<std::size_t>(layout.reqReal + 16), 0.0);
    ia.assign(static_cast<std::size_t>(layout.reqInt + spare), 0);
    m = modelViews(layout, Span<double>(a), Span<std::int32_t>(ia), cp);
    refill();
  }
  // Back to the tables as read (the set-up rewrites them in place).
  void refill() {
    frameCounts(f, cp);
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(ia.begin(), ia.end(), 0);
    fillFrame(f, m, rb);
  }
  Span<std::int32_t> iwk() const { return m.iwk.sub(0, spare); }

  FrameShape f;
  ControlParameters cp;
  RunBlocks rb;
  std::vector<double> a;
  std::vector<std::int32_t> ia;
  FirstLayout layout;
  Model m;
  std::int64_t spare = 0;
};

} // namespace tamos::test
