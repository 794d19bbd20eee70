// The equilibrium iteration of the incremental analysis on the roll-ups, the imperfect column and
// the bent shell strips of tests/decks: each deck as it stands (geometric nonlinear, kanal 2) and
// with kanal 1, run by the built program. The counters are the passes of all increments and the
// increments; the time is that of the whole run. A change that slows the iteration shows in the
// passes (kanal 2 / kanal 1 when last measured: quarter beams 79 / 79, half beams 90 / 90,
// quarter fibres 49 / 49, quarter three-node beams 138 / 138, column 163 / 523, shell strips
// 30 / 30).
#include <benchmark/benchmark.h>

#include <string>

#include "support/deckrun.hpp"

namespace {

using tamos::test::DeckRun;

void BM_Iteration(benchmark::State &state, const char *file, int kanal) {
  std::string deck = tamos::test::readFile(tamos::test::testDeck(file));
  if (kanal != 2) deck = tamos::test::withAnalysis(deck, 400, kanal, 0);
  int passes = 0;
  for (auto _ : state) {
    tamos::test::TempDir dir;
    const DeckRun r = tamos::test::runDeckIn(dir, "it", deck);
    if (!r.normal()) {
      state.SkipWithError("the run did not end normally");
      break;
    }
    passes = r.passes();
    state.counters["increments"] = static_cast<double>(r.steps.size());
  }
  state.counters["passes"] = passes;
}

BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_beams, "rollup-quarter-beams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_beams_kanal1, "rollup-quarter-beams.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_beams, "rollup-half-beams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_fibres, "rollup-quarter-fibres.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_fibres_kanal1, "rollup-quarter-fibres.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_qbeams, "rollup-quarter-qbeams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, column_imperfect, "column-imperfect.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, column_imperfect_kanal1, "column-imperfect.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, quad_strip, "quad-strip-kanal2.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, quad_strip_kanal1, "quad-strip-kanal2.dat", 1);

} // namespace

BENCHMARK_MAIN();
