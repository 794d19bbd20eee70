// The four-node shell's element work in one stiffness pass and one force pass over a whole mesh:
// every block of 16 shells through the block driver, as the shell loops hand it over, without
// the assembly. Two meshes: a 64 x 64 quarter of the Scordelis-Lo roof (elastic, two thickness
// points) and a 32 x 32 square plate of a von Mises material (seven thickness points) bent so
// far that its outer layers yield. The counter "shells" gives the time per shell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "element/element.hpp"
#include "shell/quad/quad.hpp"
#include "shell/shell.hpp"

namespace {

using namespace tamos;

struct Mesh {
  int n = 0; // n x n shells
  std::vector<double> coord0, disp, ddisp, shax, shthk, sgsh, hssh, essh, shdrl, rmtab, thtab, rp;
  std::vector<std::int32_t> mtype, idsh, ip, lnods;
  std::int32_t lshsta = 0;

  ShellState state() {
    ShellState st;
    st.coord0 = Span<const double>(coord0);
    st.disp = Span<const double>(disp);
    st.ddisp = Span<const double>(ddisp);
    st.shax = Span<double>(shax);
    st.shthk = Span<const double>(shthk);
    st.sgsh = Span<double>(sgsh);
    st.hssh = Span<double>(hssh);
    st.essh = Span<double>(essh);
    st.shdrl = Span<double>(shdrl);
    st.mtype = Span<const std::int32_t>(mtype);
    st.rmtab = Span<const double>(rmtab);
    st.thtab = Span<const double>(thtab);
    st.idsh = Span<const std::int32_t>(idsh);
    st.lshsta = lshsta;
    st.lthtab = 1;
    st.lmreal = 23;
    return st;
  }
};

// An n x n mesh of the surface at(u, v) (u, v in [0, 1]) with the unit normal nrm(u, v), shells
// of thickness t and `points` Gauss points through it, one material of type `type`.
template <class At, class Nrm>
Mesh mesh(int n, At at, Nrm nrm, double t, int points, std::int32_t type, double e, double sy) {
  Mesh m;
  m.n = n;
  const int np = (n + 1) * (n + 1), ns = n * n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const auto x = at(double(i) / n, double(j) / n);
      m.coord0.insert(m.coord0.end(), x.begin(), x.end());
    }
  m.disp.assign(6 * np, 0.0);
  m.ddisp.assign(6 * np, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = 1 + i + (n + 1) * j;
      m.lnods.insert(m.lnods.end(), {a, a + 1, a + n + 2, a + n + 1});
      for (const auto &[di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        const auto d = nrm(double(i + di) / n, double(j + dj) / n);
        m.shax.insert(m.shax.end(), d.begin(), d.end());
      }
      m.shthk.insert(m.shthk.end(), {t, t, t, t});
      m.idsh.push_back(static_cast<std::int32_t>(m.idsh.size()) + 1);
    }
  m.lshsta = 24 * points;
  m.sgsh.assign(static_cast<std::size_t>(m.lshsta) * ns, 0.0);
  m.hssh = m.essh = m.sgsh;
  m.shdrl.assign(4 * static_cast<size_t>(ns), 0.0);
  m.rmtab.assign(23, 0.0);
  m.rmtab[0] = e;
  m.rmtab[1] = e / 2.6; // Poisson's ratio 0.3
  m.rmtab[10] = sy;
  m.mtype = {type};
  m.thtab = {0.0, 0.0, 0.0};
  m.ip = {1, points, 0, 0, 20, 0, 0, 0};
  m.rp.assign(24, 0.0);
  m.rp[0] = 5.0 / 6.0;
  for (int k = 8; k < 12; ++k) m.rp[static_cast<std::size_t>(k)] = t;
  return m;
}

// One pass over every block of the mesh.
void pass(Mesh &m, const ShellState &st, const ShellPass &ps, ShellBlock &blk) {
  const std::int32_t ns = m.n * m.n;
  for (std::int32_t base = 0; base < ns; base += kSlots) {
    blk.base = base;
    blk.nslot = std::min<std::int32_t>(ns - base, kSlots);
    std::fill(std::begin(blk.k), std::end(blk.k), 0.0);
    for (Slots &a : blk.force.m) std::fill(std::begin(a.v), std::end(a.v), 0.0);
    for (int s = 1; s <= blk.nslot; ++s)
      for (int a = 1; a <= 4; ++a)
        blk.t.n(a, s) = m.lnods[static_cast<std::size_t>(4 * (base + s - 1) + a - 1)];
    const ShellRun run{base, 1, blk.nslot, Span<const std::int32_t>(m.ip), Span<const double>(m.rp),
                       1};
    ElementFault fault;
    quadsh(run, ps, st, shellRules(), blk, fault);
  }
}

Mesh roof() {
  constexpr double r = 25.0, phi = 40.0 * 3.141592653589793 / 180.0;
  Mesh m = mesh(
      64,
      [&](double u, double v) {
        return std::array<double, 3>{25.0 * u, r * std::sin(phi * v), r * std::cos(phi * v)};
      },
      [&](double, double v) {
        return std::array<double, 3>{0.0, std::sin(phi * v), std::cos(phi * v)};
      },
      0.25, 2, -1, 4.32e8, 0.0);
  // The deflection shape of the roof under its weight, roughly: w down towards the free edge.
  for (int j = 0; j <= 64; ++j)
    for (int i = 0; i <= 64; ++i) {
      const std::size_t k = 6 * static_cast<std::size_t>(i + 65 * j);
      m.ddisp[k + 2] = -0.3 * std::sin(1.5707963 * i / 64) * j / 64.0;
      m.ddisp[k + 3] = 0.01 * std::sin(1.5707963 * i / 64);
    }
  return m;
}

Mesh plate() {
  Mesh m = mesh(
      32,
      [](double u, double v) {
        return std::array<double, 3>{u, v, 0.0};
      },
      [](double, double) {
        return std::array<double, 3>{0.0, 0.0, 1.0};
      },
      0.01, 7, 11, 2.0e5, 250.0);
  // w = a sin(pi x) sin(pi y) with its rotations: curvatures a pi^2 = 0.5, twice those of first
  // yield (2 sy/(E t) = 0.25).
  const double a = 0.5 / (3.141592653589793 * 3.141592653589793), p = 3.141592653589793;
  for (int j = 0; j <= 32; ++j)
    for (int i = 0; i <= 32; ++i) {
      const double x = i / 32.0, y = j / 32.0;
      const std::size_t k = 6 * static_cast<std::size_t>(i + 33 * j);
      m.ddisp[k + 2] = a * std::sin(p * x) * std::sin(p * y);
      m.ddisp[k + 3] = a * p * std::sin(p * x) * std::cos(p * y);
      m.ddisp[k + 4] = -a * p * std::cos(p * x) * std::sin(p * y);
    }
  return m;
}

void BM_Pass(benchmark::State &state, Mesh (*make)(), int iphase) {
  Mesh m = make();
  const ShellState st = m.state();
  const ShellPass ps{.iphase = iphase, .commit = 0, .itflag = 1, .kanal = 2};
  static ShellBlock blk;
  for (auto _ : state) {
    pass(m, st, ps, blk);
    benchmark::DoNotOptimize(blk.k);
    benchmark::DoNotOptimize(blk.force);
  }
  state.counters["shells"] =
      benchmark::Counter(double(m.n * m.n), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_Pass, roof64_stiffness, roof, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pass, roof64_force, roof, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pass, plastic_plate32_stiffness, plate, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pass, plastic_plate32_force, plate, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
