// Model set-up of a generated space frame of 50 x 50 x 40 = 100,000 nodes and 293,500 beams:
// the renumbering alone, and the whole set-up (renumbering, references, load items) with the
// model checks. The counters show the profile and band width before and after.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "common/control.hpp"
#include "common/units.hpp"
#include "setup/setup.hpp"
#include "support/framegen.hpp"

namespace {

using tamos::test::FrameModel;
using tamos::test::FrameShape;

long long valueAfter(const std::string &text, const std::string &label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return -1;
  std::istringstream in(text.substr(at + label.size()));
  long long v = -1;
  in >> v;
  return v;
}

void report(benchmark::State &state, const std::string &listing) {
  state.counters["profile_old"] =
      static_cast<double>(valueAfter(listing, "profile ( old )        = "));
  state.counters["profile_new"] =
      static_cast<double>(valueAfter(listing, "profile ( new )        = "));
  state.counters["band_old"] =
      static_cast<double>(valueAfter(listing, "max band width ( old ) = "));
  state.counters["band_new"] =
      static_cast<double>(valueAfter(listing, "max band width ( new ) = "));
}

FrameShape shape(const benchmark::State &state) {
  return FrameShape{50, 50, 40, state.range(0) != 0};
}

// Graph items and Sloan numbering only.
void BM_Renumber(benchmark::State &state) {
  FrameModel fm(shape(state));
  for (auto _ : state) {
    state.PauseTiming();
    fm.refill();
    tamos::listing().capture();
    state.ResumeTiming();
    std::int32_t ierr = 0;
    tamos::gritem(fm.m, ierr);
    tamos::renum(fm.m, fm.iwk(), ierr);
    if (ierr != 0) state.SkipWithError("renumbering failed");
  }
  tamos::listing().close();
  state.SetItemsProcessed(state.iterations() * fm.cp.numnp);
}
BENCHMARK(BM_Renumber)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole model set-up and the model checks.
void BM_ModelSetup(benchmark::State &state) {
  FrameModel fm(shape(state));
  std::string text;
  for (auto _ : state) {
    state.PauseTiming();
    fm.refill();
    tamos::listing().capture();
    state.ResumeTiming();
    tamos::SetupResults res;
    std::int32_t ierr = 0;
    tamos::modset(res, fm.m, fm.rb, fm.iwk(), ierr);
    if (ierr == 0) tamos::chkmodl(fm.m, ierr);
    if (ierr == 0) tamos::chkslv(fm.m, ierr);
    if (ierr != 0) state.SkipWithError("set-up failed");
    state.PauseTiming();
    text = tamos::listing().captured();
    state.ResumeTiming();
  }
  tamos::listing().close();
  report(state, text);
  state.SetItemsProcessed(state.iterations() * fm.cp.numnp);
}
BENCHMARK(BM_ModelSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
