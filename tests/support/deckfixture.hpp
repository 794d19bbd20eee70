// Runs the two passes over a small deck in memory: the pre-scan, the first placement over
// local work areas and the deck reader, with the listing captured.
#pragma once

#include <string>
#include <vector>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "deck/deck.hpp"

namespace tamos::test {

struct ReadDeck {
  explicit ReadDeck(const std::string &deckText);
  ~ReadDeck();
  ReadDeck(const ReadDeck &) = delete;
  ReadDeck &operator=(const ReadDeck &) = delete;
  ControlParameters cp; // what the pre-scan and the reader left
  RunBlocks rb;
  CardCounter ncard;
  std::vector<double> a;
  std::vector<std::int32_t> ia;
  FirstLayout layout;
  Model m;
  CardLines lines;
  AnalysisControls ac;
  std::int32_t prescanErr = 0;
  std::int32_t ierr = 0;
  std::int32_t mxcels = 0;
  std::string listing; // pre-scan and reader together
};

// Fixed-column card helpers: `card()` places values right-justified in their columns.
class CardText {
public:
  CardText &at(int col, int width, const std::string &value);
  CardText &at(int col, int width, long long value) {
    return at(col, width, std::to_string(value));
  }
  // Text placed from column col on, left-justified.
  CardText &text(int col, const std::string &value);
  // Integers of width w from column 1 on.
  CardText &ints(std::initializer_list<long long> values, int w = 10);
  std::string str() const;

private:
  std::string s_;
  int next_ = 1;
};

} // namespace tamos::test
