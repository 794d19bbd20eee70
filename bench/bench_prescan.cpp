// Unmasking and pre-scanning a generated deck of 1,000,000 node cards.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/control.hpp"
#include "common/deckmask.hpp"
#include "common/units.hpp"
#include "control/control.hpp"
#include "deck/deck.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int kNodes = 1'000'000;

// Writes big.dat, big.msk and run.dat in a fresh directory and makes it the working directory.
fs::path makeDeck() {
  // A directory named by the process id, made the working directory, so that every relative file
  // name below is written and read inside it.
  fs::path dir = fs::temp_directory_path() / ("tamos-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  // big.dat holds only the header line; the cards themselves go, masked, into big.msk.
  std::FILE *dat = std::fopen("big.dat", "wb");
  std::fputs("$ 000042\n", dat);
  std::fclose(dat);
  std::FILE *msk = std::fopen("big.msk", "wb");
  const std::uint32_t mask = tamos::deckMask(42);
  unsigned char rec[160];
  // Each card becomes one 160-byte record, padded with blanks and masked with the same number the
  // header carries; a card longer than 160 characters does not fit.
  auto put = [&](const std::string &s) {
    std::memset(rec, ' ', 160);
    std::memcpy(rec, s.data(), s.size());
    tamos::maskRecord(rec, mask);
    std::fwrite(rec, 1, 160, msk);
  };
  put("$ 000042");
  put("/node");
  char card[161];
  for (int k = 1; k <= kNodes; ++k) {
    // Node k lies at x = k/2: node 3 gives "3, 0, 0, 1.500, 1.000, 2.000" in fields of 10, 10, 10,
    // 15, 15 and 15 columns, 75 in all.
    std::snprintf(card, sizeof card, "%10d%10d%10d%15.3f%15.3f%15.3f", k, 0, 0, k * 0.5, 1.0, 2.0);
    put(card);
  }
  put("/forc");
  put("         1         1                             1       10.");
  std::fclose(msk);
  std::FILE *run = std::fopen("run.dat", "wb");
  std::fputs("big.dat\nbig.msk\nbig.lst\n", run);
  std::fclose(run);
  return dir;
}

void BM_UnmaskAndPrescan(benchmark::State &state) {
  // The deck is written once, before the loop, so its writing is not timed.
  const fs::path dir = makeDeck();
  for (auto _ : state) {
    std::string deckText, listName;
    tamos::DeckFileNote note;
    tamos::runset(deckText, listName, note);
    tamos::TextUnit deck, scratch;
    // big.ind is not one of the files makeDeck writes.
    deck.openRead("big.ind");
    scratch.openScratch();
    tamos::listing().openWrite("big.lst");
    std::int32_t mxcels = 0, ierr = 0;
    tamos::ControlParameters cp;
    tamos::CardCounter ncard;
    tamos::prescan(cp, mxcels, ncard, deck, scratch, ierr);
    tamos::listing().close();
    // A run that counts other than one million nodes is reported as an error, not as a time.
    if (ierr != 0 || cp.numnp != kNodes) state.SkipWithError("pre-scan failed");
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
  // Leaves the directory before removing it.
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
}
BENCHMARK(BM_UnmaskAndPrescan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
