// Skyline factorization (skydcmp) and solution (redbak) of banded and skyline systems of 20,000
// equations with half-bandwidths 200 and 600, side by side with LAPACK's band Cholesky
// (dpbtrf/dpbtrs) of the same matrices, a plain copy of the profile as the memory bandwidth
// reference, and the first touch of a freshly mapped work area with 4 KB and with 2 MB pages.
//
// Rates: the factorization counts the sum of the squared column heights as its flops (for every
// library, so the rate ratio is the time ratio); a solve counts the bytes of the matrix storage
// it streams twice (the profile for redbak, the band for dpbtrs); the copy counts the bytes read
// and written. With --benchmark_repetitions=N the summary takes the fastest repetition.
//
// Our factorization and solution run on one thread and on all (TAMOS_THREADS caps them). LAPACK
// libraries are loaded at run time, each into a namespace of its own, because they define the same
// routines: the reference LAPACK together with the reference BLAS (loaded first by its path, so
// that the system's libblas.so.3, which may be OpenBLAS, is not the one it calls), and OpenBLAS
// on one thread and on all. Their paths come from the build (TAMOS_LAPACK_PATH,
// TAMOS_REFBLAS_PATH, TAMOS_OPENBLAS_PATH); a library that is missing is left out. Each row
// names the library that its dgemm_ resolves to.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"
#include "common/workers.hpp"
#include "support/colsol.hpp"

namespace {

constexpr int kEquations = 20000;

// ---- test matrices

struct SkylineMatrix {
  std::string name; // "band/200", "skyline/600"
  int n = 0, kd = 0;
  std::vector<std::int32_t> maxa;
  std::vector<double> stiff; // unfactorized
  double flops = 0.0;        // sum of squared column heights
  std::int64_t nwk() const { return static_cast<std::int64_t>(stiff.size()); }
  int height(int col) const { return maxa[col] - maxa[col - 1] - 1; }
  double at(int r, int c) const { return stiff[maxa[c - 1] + c - r - 1]; } // top <= r <= c
};

// A banded matrix has every column at the full half-bandwidth; a skyline matrix has column
// heights drawn between half and the whole of it. Off-diagonal terms in (-1, 1), diagonal
// 2 kd + 1: diagonally dominant, so positive definite.
SkylineMatrix makeMatrix(bool banded, int kd) {
  SkylineMatrix m;
  m.name = std::string(banded ? "band/" : "skyline/") + std::to_string(kd);
  m.n = kEquations;
  m.kd = kd;
  std::mt19937 g(banded ? 1 : 2);
  std::uniform_int_distribution<int> hd(kd / 2, kd);
  m.maxa.resize(m.n + 1);
  m.maxa[0] = 1;
  for (int i = 1; i <= m.n; ++i) {
    const int h = std::min(i - 1, banded ? kd : hd(g));
    m.maxa[i] = m.maxa[i - 1] + h + 1;
    m.flops += static_cast<double>(h) * h;
  }
  m.stiff.resize(m.maxa[m.n] - 1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (double &x : m.stiff) x = u(g);
  for (int i = 1; i <= m.n; ++i) m.stiff[m.maxa[i - 1] - 1] = 2.0 * kd + 1.0;
  return m;
}

const SkylineMatrix &matrix(const std::string &name) {
  static std::map<std::string, std::unique_ptr<SkylineMatrix>> cache;
  auto &slot = cache[name];
  if (!slot) {
    const bool banded = name.rfind("band/", 0) == 0;
    const int kd = std::atoi(name.c_str() + name.find('/') + 1);
    slot = std::make_unique<SkylineMatrix>(makeMatrix(banded, kd));
  }
  return *slot;
}

std::vector<double> rightHandSide(int n) {
  std::vector<double> b(n);
  for (int i = 0; i < n; ++i) b[i] = std::sin(0.001 * i) + 1.0;
  return b;
}

// LAPACK band storage (leading dimension kd + 1) of the same matrix, upper or lower triangle.
std::vector<double> bandStorage(const SkylineMatrix &m, char uplo) {
  const int ld = m.kd + 1;
  std::vector<double> ab(static_cast<size_t>(ld) * m.n, 0.0);
  for (int c = 1; c <= m.n; ++c)
    for (int r = c - m.height(c); r <= c; ++r) {
      const double v = m.at(r, c);
      if (uplo == 'U')
        ab[(m.kd + r - c) + static_cast<size_t>(ld) * (c - 1)] = v; // AB(kd+1+r-c, c)
      else
        ab[(c - r) + static_cast<size_t>(ld) * (r - 1)] = v; // AB(1+c-r, r) = A(c, r)
    }
  return ab;
}

// ---- LAPACK libraries

using PbtrfFn = void (*)(const char *, const int *, const int *, double *, const int *, int *,
                         std::size_t);
using PbtrsFn = void (*)(const char *, const int *, const int *, const int *, const double *,
                         const int *, double *, const int *, int *, std::size_t);

struct Lapack {
  std::string name;
  PbtrfFn pbtrf = nullptr;
  PbtrsFn pbtrs = nullptr;
  void (*setThreads)(int) = nullptr;
  int threads = 1;
};

std::vector<Lapack> &libraries() {
  static std::vector<Lapack> libs;
  return libs;
}

int allThreads() {
  int t = static_cast<int>(std::thread::hardware_concurrency());
  if (const char *cap = std::getenv("TAMOS_THREADS"))
    if (const int c = std::atoi(cap); c > 0) t = std::min(t, c);
  return std::max(t, 1);
}

// Loads `path` into a new namespace, after `first` (a library that the namespace must use in
// place of the one of the same name the system would find) when given.
void *loadApart(const char *path, const char *first) {
  Lmid_t ns = LM_ID_NEWLM;
  if (first != nullptr && *first != '\0') {
    void *f = dlmopen(LM_ID_NEWLM, first, RTLD_NOW | RTLD_LOCAL);
    if (f == nullptr) {
      std::fprintf(stderr, "%s not loaded: %s\n", first, dlerror());
      return nullptr;
    }
    dlinfo(f, RTLD_DI_LMID, &ns);
  }
  void *h = dlmopen(ns, path, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) std::fprintf(stderr, "%s not loaded: %s\n", path, dlerror());
  return h;
}

void loadLapack(const char *name, const char *path, const char *blasFirst, bool openblas) {
  if (path == nullptr || *path == '\0') return;
  void *h = loadApart(path, blasFirst);
  if (h == nullptr) return;
  Lapack lib{name, reinterpret_cast<PbtrfFn>(dlsym(h, "dpbtrf_")),
             reinterpret_cast<PbtrsFn>(dlsym(h, "dpbtrs_"))};
  if (lib.pbtrf == nullptr || lib.pbtrs == nullptr) {
    std::fprintf(stderr, "%s: no dpbtrf_/dpbtrs_ in %s\n", name, path);
    return;
  }
  lib.setThreads = reinterpret_cast<void (*)(int)>(dlsym(h, "openblas_set_num_threads"));
  // Which BLAS the library's level-3 calls reach.
  Dl_info info{};
  void *gemm = dlsym(h, "dgemm_");
  const char *blas = gemm != nullptr && dladdr(gemm, &info) != 0 ? info.dli_fname : "?";
  if (!openblas) {
    std::printf("%-13s %s, BLAS %s\n", name, path, blas);
    libraries().push_back(lib);
    return;
  }
  if (lib.setThreads == nullptr) std::printf("%s: no openblas_set_num_threads\n", name);
  for (int t : {1, allThreads()}) {
    lib.threads = t;
    lib.name = std::string(name) + "-" + std::to_string(t);
    std::printf("%-13s %s, BLAS %s, %d thread%s\n", lib.name.c_str(), path, blas, t,
                t == 1 ? "" : "s");
    libraries().push_back(lib);
  }
}

// ---- benchmarks

void factorOurs(benchmark::State &state, const std::string &mname, int threads) {
  const SkylineMatrix &m = matrix(mname);
  std::vector<double> work(m.stiff.size());
  tamos::Workers workers; // kept from call to call, as an analysis keeps them
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), m.stiff.data(), m.stiff.size() * sizeof(double));
    tamos::listing().clearCaptured();
    state.ResumeTiming();
    std::int32_t ierr = 0;
    tamos::skydcmp(tamos::Span<double>(work.data(), m.nwk()),
                   tamos::Span<const std::int32_t>(m.maxa.data(), m.n + 1), m.n, 0, ierr,
                   {.threads = threads, .workers = &workers});
    if (ierr != 0) state.SkipWithError("skydcmp stopped");
  }
  state.counters["flops"] =
      benchmark::Counter(m.flops, benchmark::Counter::kIsIterationInvariantRate);
}

void solveOurs(benchmark::State &state, const std::string &mname, int threads) {
  const SkylineMatrix &m = matrix(mname);
  std::vector<double> factors = m.stiff;
  std::int32_t ierr = 0;
  tamos::skydcmp(tamos::Span<double>(factors.data(), m.nwk()),
                 tamos::Span<const std::int32_t>(m.maxa.data(), m.n + 1), m.n, 0, ierr);
  const std::vector<double> b = rightHandSide(m.n);
  std::vector<double> v(m.n);
  tamos::Workers workers;
  workers.fixThreads(threads);
  for (auto _ : state) {
    state.PauseTiming();
    v = b;
    state.ResumeTiming();
    tamos::redbak(tamos::Span<const double>(factors.data(), m.nwk()),
                  tamos::Span<double>(v.data(), m.n),
                  tamos::Span<const std::int32_t>(m.maxa.data(), m.n + 1), m.n, &workers);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetBytesProcessed(state.iterations() * 2 * m.nwk() * std::int64_t{sizeof(double)});
}

void factorLapack(benchmark::State &state, const Lapack &lib, char uplo, const std::string &mname) {
  const SkylineMatrix &m = matrix(mname);
  const std::vector<double> ab0 = bandStorage(m, uplo);
  std::vector<double> ab(ab0.size());
  const int ld = m.kd + 1;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(ab.data(), ab0.data(), ab0.size() * sizeof(double));
    state.ResumeTiming();
    int info = 0;
    if (lib.setThreads != nullptr) lib.setThreads(lib.threads);
    lib.pbtrf(&uplo, &m.n, &m.kd, ab.data(), &ld, &info, 1);
    if (info != 0) state.SkipWithError("dpbtrf failed");
  }
  state.counters["flops"] =
      benchmark::Counter(m.flops, benchmark::Counter::kIsIterationInvariantRate);
}

void solveLapack(benchmark::State &state, const Lapack &lib, char uplo, const std::string &mname) {
  const SkylineMatrix &m = matrix(mname);
  std::vector<double> ab = bandStorage(m, uplo);
  const int ld = m.kd + 1, one = 1;
  int info = 0;
  if (lib.setThreads != nullptr) lib.setThreads(lib.threads);
  lib.pbtrf(&uplo, &m.n, &m.kd, ab.data(), &ld, &info, 1);
  const std::vector<double> b = rightHandSide(m.n);
  std::vector<double> v(m.n);
  for (auto _ : state) {
    state.PauseTiming();
    v = b;
    state.ResumeTiming();
    lib.pbtrs(&uplo, &m.n, &m.kd, &one, ab.data(), &ld, v.data(), &m.n, &info, 1);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(ab.size()) *
                          std::int64_t{sizeof(double)});
}

void copyProfile(benchmark::State &state, const std::string &mname) {
  const SkylineMatrix &m = matrix(mname);
  std::vector<double> from = m.stiff, to(m.stiff.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(double));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * m.nwk() * std::int64_t{sizeof(double)});
}

// The first touch of a work area as large as the profile of a 20,000-node frame (567 MB): the
// mapping is made, zeroed as a stiffness pass zeroes its profile, and given back.
void firstTouch(benchmark::State &state, bool hugePages) {
  constexpr std::int64_t kBytes = 567'000'000;
  for (auto _ : state) {
    auto *a = static_cast<double *>(tamos::mapArea(kBytes, hugePages));
    std::fill_n(a, kBytes / sizeof(double), 0.0);
    benchmark::DoNotOptimize(a);
    munmap(a, kBytes);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

// ---- side-by-side summary

class Collector : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> seconds; // per iteration, fastest repetition, by name
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0) {
        std::string name = r.benchmark_name();
        if (const auto cut = name.find("/real_time"); cut != std::string::npos) name.resize(cut);
        if (const auto cut = name.find("/repeats:"); cut != std::string::npos) name.resize(cut);
        const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
        auto [it, fresh] = seconds.emplace(name, t);
        if (!fresh) it->second = std::min(it->second, t);
      }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Largest differences between our factors and those of the column-by-column reduction.
void factorDifference(const SkylineMatrix &m) {
  std::vector<double> ours = m.stiff, ref = m.stiff;
  std::int32_t ierr = 0;
  tamos::skydcmp(tamos::Span<double>(ours.data(), m.nwk()),
                 tamos::Span<const std::int32_t>(m.maxa.data(), m.n + 1), m.n, 0, ierr);
  tamos::test::colsolReduce(ref, m.maxa, m.n, false);
  double rel = 0.0, abs = 0.0;
  for (size_t i = 0; i < ref.size(); ++i) {
    const double d = std::fabs(ours[i] - ref[i]);
    abs = std::max(abs, d);
    if (std::fabs(ref[i]) >= 1e-8) rel = std::max(rel, d / std::fabs(ref[i]));
  }
  std::printf("  %-12s factors against the column-by-column reduction: largest difference %.2e "
              "(%.2e of the entry, entries of at least 1e-8)\n",
              m.name.c_str(), abs, rel);
}

void summary(const Collector &c, const std::vector<std::string> &names) {
  // --benchmark_report_aggregates_only hands the reporter no single repetition.
  if (c.seconds.empty())
    std::printf("\nNo single runs were reported, so the rates below are left out: run without "
                "--benchmark_report_aggregates_only for them.\n");
  auto time = [&](const std::string &key) {
    auto it = c.seconds.find(key);
    return it == c.seconds.end() ? 0.0 : it->second;
  };
  const std::string all = "ours-" + std::to_string(allThreads());
  std::printf("\nFactorization (flops = sum of squared column heights), rate in Gflop/s, kernel "
              "%s:\n",
              tamos::skylineKernelName(tamos::SkylineKernel::Best));
  for (const std::string &mn : names) {
    const SkylineMatrix &m = matrix(mn);
    const double one = time("factor/ours-1/" + mn), many = time("factor/" + all + "/" + mn);
    if (one <= 0 || many <= 0) continue;
    std::printf("  %-12s ours-1 %6.2f  %s %6.2f (%4.2fx)", mn.c_str(), m.flops / one * 1e-9,
                all.c_str(), m.flops / many * 1e-9, one / many);
    for (const Lapack &lib : libraries()) {
      const double u = time("factor/" + lib.name + "-U/" + mn);
      const double l = time("factor/" + lib.name + "-L/" + mn);
      if (u <= 0 || l <= 0) continue;
      const double best = std::min(u, l);
      std::printf(" | %s %6.2f", lib.name.c_str(), m.flops / best * 1e-9);
    }
    std::printf("\n");
  }
  std::printf("\nRatios, time of the library's faster triangle (U or L) over ours:\n");
  for (const std::string &mn : names) {
    const double one = time("factor/ours-1/" + mn), many = time("factor/" + all + "/" + mn);
    if (one <= 0 || many <= 0) continue;
    std::printf("  %-12s", mn.c_str());
    for (const Lapack &lib : libraries()) {
      const double best = std::min(time("factor/" + lib.name + "-U/" + mn),
                                   time("factor/" + lib.name + "-L/" + mn));
      if (best <= 0) continue;
      std::printf("  %s: / ours-1 %5.2fx, / %s %5.2fx", lib.name.c_str(), best / one, all.c_str(),
                  best / many);
    }
    std::printf("\n");
  }
  std::printf("\n");
  for (const std::string &mn : names) factorDifference(matrix(mn));
  std::printf("\nSolve, streamed bytes in GB/s (copy: bytes read and written):\n");
  for (const std::string &mn : names) {
    const SkylineMatrix &m = matrix(mn);
    const double ours = time("solve/ours-1/" + mn), copy = time("copy/" + mn);
    const double many = time("solve/" + all + "/" + mn);
    if (ours <= 0 || copy <= 0 || many <= 0) continue;
    const double bytes = 2.0 * static_cast<double>(m.nwk()) * sizeof(double);
    std::printf("  %-12s profile %6.1f MB: ours-1 %6.2f, %s %6.2f, copy %6.2f, ours-1 / copy "
                "%4.0f%%",
                mn.c_str(), bytes / 2 * 1e-6, bytes / ours * 1e-9, all.c_str(), bytes / many * 1e-9,
                bytes / copy * 1e-9, 100.0 * copy / ours);
    for (const Lapack &lib : libraries()) {
      const double u = time("solve/" + lib.name + "-U/" + mn);
      const double l = time("solve/" + lib.name + "-L/" + mn);
      if (u <= 0 || l <= 0) continue;
      std::printf(" | %s time / ours U %4.2fx L %4.2fx", lib.name.c_str(), u / ours, l / ours);
    }
    std::printf("\n");
  }
  const double small = time("firsttouch/4k"), huge = time("firsttouch/2m");
  if (small > 0 && huge > 0)
    std::printf("\nFirst touch of 567 MB (map and zero): 4 KB pages %.3f s, 2 MB pages requested "
                "%.3f s\n",
                small, huge);
}

} // namespace

int main(int argc, char **argv) {
  tamos::listing().capture(); // the pivot summaries of skydcmp
#ifndef TAMOS_REFBLAS_PATH
#define TAMOS_REFBLAS_PATH nullptr
#endif
#ifdef TAMOS_LAPACK_PATH
  loadLapack("lapack-ref", TAMOS_LAPACK_PATH, TAMOS_REFBLAS_PATH, false);
#endif
#ifdef TAMOS_OPENBLAS_PATH
  loadLapack("openblas", TAMOS_OPENBLAS_PATH, nullptr, true);
#endif
  const std::vector<std::string> names = {"band/200", "band/600", "skyline/200", "skyline/600"};
  auto reg = [](const std::string &name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  const int all = allThreads();
  for (const std::string &mn : names) {
    reg("factor/ours-1/" + mn, [mn](benchmark::State &s) { factorOurs(s, mn, 1); });
    reg("factor/ours-" + std::to_string(all) + "/" + mn,
        [mn, all](benchmark::State &s) { factorOurs(s, mn, all); });
    for (const Lapack &lib : libraries())
      for (char uplo : {'U', 'L'})
        reg("factor/" + lib.name + "-" + uplo + "/" + mn,
            [&lib, uplo, mn](benchmark::State &s) { factorLapack(s, lib, uplo, mn); });
    reg("solve/ours-1/" + mn, [mn](benchmark::State &s) { solveOurs(s, mn, 1); });
    reg("solve/ours-" + std::to_string(all) + "/" + mn,
        [mn, all](benchmark::State &s) { solveOurs(s, mn, all); });
    for (const Lapack &lib : libraries())
      for (char uplo : {'U', 'L'})
        reg("solve/" + lib.name + "-" + uplo + "/" + mn,
            [&lib, uplo, mn](benchmark::State &s) { solveLapack(s, lib, uplo, mn); });
    reg("copy/" + mn, [mn](benchmark::State &s) { copyProfile(s, mn); });
  }
  reg("firsttouch/4k", [](benchmark::State &s) { firstTouch(s, false); });
  reg("firsttouch/2m", [](benchmark::State &s) { firstTouch(s, true); });
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  summary(collector, names);
  benchmark::Shutdown();
  return 0;
}
