// Runs deck files and checks the expectations each states in its comment cards:
//   deckcheck DECK.dat ...
// prints every expectation with what the run gave, and exits with 1 when one fails (or a deck
// states none).
#include <cstdio>
#include <string>

#include "support/deckrun.hpp"

int main(int argc, char **argv) {
  using namespace tamos::test;
  int failed = 0;
  for (int k = 1; k < argc; ++k) {
    const std::filesystem::path deck = argv[k];
    const std::string text = readFile(deck);
    const DeckRun r = runDeckFile(deck);
    const std::vector<Check> checks = checkExpectations(text, r);
    std::printf("%s: %zu expectations\n", deck.string().c_str(), checks.size());
    bool ok = !checks.empty();
    for (const Check &c : checks) {
      std::printf("  %s line %d: %s\n      %s\n", c.ok ? "ok  " : "FAIL", c.line, c.card.c_str(),
                  c.detail.c_str());
      ok = ok && c.ok;
    }
    if (!ok) {
      ++failed;
      std::printf("--- screen of the run:\n%s", r.run.out.c_str());
    }
  }
  return failed == 0 ? 0 : 1;
}
