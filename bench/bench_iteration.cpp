// The equilibrium iteration of the incremental analysis on the roll-ups, the elastica, the
// imperfect columns and the bent shell strips of tests/decks: each deck as it stands (geometric
// nonlinear, kanal 2) and with kanal 1, run by the built program. The counters are the passes of
// all increments and the increments; the time is that of the whole run. A change that slows the
// iteration shows in the passes (kanal 2 / kanal 1 when last measured, ten increments a roll-up
// or elastica: roll-ups of elastic beams 40 / 40 (quarter) and 40 / 40 (half), of fibre beams
// 40 / 40 and 40 / 40, of three-node beams 43 / 50 and 50 / 50; slender roll-ups of elastic
// beams 42 / 42 and 50 / 50, of three-node beams 55 / 50 and 70 / 66; elastica of elastic,
// fibre and three-node beams 40 / 52, 41 / 60, 40 / 58; columns 160 / 390 (20 elements) and
// 305 / 604 (80 elements); cantilevers under a skew tip force, elastic beams 54 / 83, fibre
// beams 47 / 75; helix 61 / 59; lateral-torsional buckling to 0.8 of its critical load, tight
// tolerances, 41; shell strips 30 / 30).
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
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_beams_kanal1, "rollup-half-beams.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_fibres, "rollup-quarter-fibres.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_fibres_kanal1, "rollup-quarter-fibres.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_fibres, "rollup-half-fibres.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_fibres_kanal1, "rollup-half-fibres.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_qbeams, "rollup-quarter-qbeams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_qbeams_kanal1, "rollup-quarter-qbeams.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_qbeams, "rollup-half-qbeams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_qbeams_kanal1, "rollup-half-qbeams.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_beams_slender, "rollup-quarter-beams-slender.dat",
                  2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_beams_slender_kanal1,
                  "rollup-quarter-beams-slender.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_beams_slender, "rollup-half-beams-slender.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_beams_slender_kanal1, "rollup-half-beams-slender.dat",
                  1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_qbeams_slender, "rollup-quarter-qbeams-slender.dat",
                  2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_quarter_qbeams_slender_kanal1,
                  "rollup-quarter-qbeams-slender.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_qbeams_slender, "rollup-half-qbeams-slender.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, rollup_half_qbeams_slender_kanal1, "rollup-half-qbeams-slender.dat",
                  1);
BENCHMARK_CAPTURE(BM_Iteration, elastica_beams, "elastica-beams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, elastica_beams_kanal1, "elastica-beams.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, elastica_fibres, "elastica-fibres.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, elastica_fibres_kanal1, "elastica-fibres.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, elastica_qbeams, "elastica-qbeams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, elastica_qbeams_kanal1, "elastica-qbeams.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, column_imperfect, "column-imperfect.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, column_imperfect_kanal1, "column-imperfect.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, column_imperfect_fine, "column-imperfect-fine.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, column_imperfect_fine_kanal1, "column-imperfect-fine.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, cantilever_3d_beams, "cantilever-3d-beams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, cantilever_3d_beams_kanal1, "cantilever-3d-beams.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, cantilever_3d_fibres, "cantilever-3d-fibres.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, cantilever_3d_fibres_kanal1, "cantilever-3d-fibres.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, helix_beams, "helix-beams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, helix_beams_kanal1, "helix-beams.dat", 1);
BENCHMARK_CAPTURE(BM_Iteration, ltb_cantilever_beams, "ltb-cantilever-beams.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, quad_strip, "quad-strip-kanal2.dat", 2);
BENCHMARK_CAPTURE(BM_Iteration, quad_strip_kanal1, "quad-strip-kanal2.dat", 1);

} // namespace

BENCHMARK_MAIN();
