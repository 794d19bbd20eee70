// The one runner of end-to-end decks: runs a deck file (or a generated deck) with tamos-mask and
// tamos in a directory, reads back the listing and the result files, and checks the expectations
// that the deck itself states in comment cards.
//
// Expectation cards are comment cards whose text after "$" starts with "expect":
//
//   $ expect normal termination
//   $ expect error termination -10
//   $ expect disp 5 uz -22.52                 displacement of node 5, dof uz (ux uy uz rx ry rz)
//   $ expect reaction 1 fz 10000 +- 1         support reaction (fx fy fz mx my mz)
//   $ expect force 3 2 my 1.0e7 at 1/1        end force of element 3, end 2, in element axes
//   $ expect steps 4                          number of steps in the result files
//   $ expect status 0 3 5                     the status file: ierr, icase, istep
//   $ expect listing "text"                   a listing line holds the text ("\n" ends a line)
//   $ expect no listing "text"                no listing line holds it
//   $ expect screen "text"                    a screen line holds the text
//   $ expect no screen "text"                 no screen line holds it
//
// A value without "+- tol" is matched to the digits it is written with: -22.52 accepts
// -22.525 .. -22.515. Values come from the result files of step "at CASE/INCR" (load case and
// increment), by default the last step written.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/testutil.hpp"

namespace tamos::test {

// One written step of the result files (a record of NAME.ind.lid).
struct Step {
  int lcase = 0, incr = 0, lset = 0;
};

// What one run left behind.
struct DeckRun {
  std::string name;                         // deck name without .dat
  RunResult run;                            // exit status and screen
  std::string listing;                      // NAME.lst
  std::map<std::string, std::string> files; // ".dis", ".frc", ".sts", ... (NAME.ind + ext)
  std::map<std::int64_t, int> internal;     // node id -> internal node number
  std::map<std::int64_t, int> elemPos;      // two-node element id -> position from 1
  std::vector<Step> steps;
  int numnp = 0, numel = 0;

  bool normal() const;
  // The code of the error termination line, or nothing when the run did not write one.
  std::optional<int> errorCode() const;
  // The passes of the incremental analysis: the sum of the convergence summaries' counts.
  int passes() const;
  // Index (0-based) of the step of load case c and increment i in the result files; -1 = last.
  int stepIndex(int c = -1, int i = -1) const;
  // Values of the result files at step `step` (0-based index into `steps`).
  std::array<double, 6> disp(std::int64_t node, int step) const;       // .dis
  std::array<double, 6> unbalance(std::int64_t node, int step) const;  // .unb
  std::array<double, 12> endForces(std::int64_t elem, int step) const; // .frc, end 1 then end 2
};

// The values of a block result file put end to end (records unwrapped, pad included).
std::vector<std::uint32_t> resultWords(const std::string &bytes);

// Runs the deck text `deck` as NAME.dat in `dir` and reads back what the run wrote.
DeckRun runDeckIn(const TempDir &dir, const std::string &name, const std::string &deck);
// Runs a deck file in a fresh directory of its own. A deck that continues the run of another
// (a restart from its check point) says so in a comment card "$ run after FILE.dat", FILE beside
// it: that deck runs first, in the same directory.
DeckRun runDeckFile(const std::filesystem::path &deck);

// The deck with its /anal card's pass limit, analysis control and both tolerances replaced.
std::string withAnalysis(const std::string &deck, int niter, int kanal, double rtol);

// The deck files of the test suite and of the examples.
std::filesystem::path testDeck(const std::string &file);    // tests/decks/<file>
std::filesystem::path exampleDeck(const std::string &file); // examples/<file>

// One expectation card and its outcome.
struct Check {
  int line = 0;     // line of the deck file
  std::string card; // the card's text
  bool ok = false;
  std::string detail; // what was found
};

// Checks every expectation card of `deck` against the run. A card that cannot be parsed fails.
std::vector<Check> checkExpectations(const std::string &deck, const DeckRun &r);
// The number of expectation cards in the deck.
int countExpectations(const std::string &deck);

// Runs a deck file and reports every failed expectation (and a deck without any) as a test
// failure; returns the run for further checks.
DeckRun expectDeck(const std::filesystem::path &deck);

// Every table of six values per user id (node or element) that follows a line equal to `title`
// in the listing, in listing order: " /*   displacements   */", " unbalance force".
using ListedRow = std::array<double, 6>;
std::vector<std::map<std::int64_t, ListedRow>> listingTables(const std::string &lst,
                                                             const std::string &title);
std::vector<std::map<std::int64_t, ListedRow>> listedDisplacements(const std::string &lst);

// The n values of step `step` (0-based, as stepIndex) of the result file `ext`, as reals.
std::vector<double> stepValues(const DeckRun &r, const std::string &ext, int step, std::size_t n);

// The text of a status file: " ierr=", " icase=", " istep=" lines.
std::string statusText(int ierr, int icase, int istep);

// User node id -> internal node number, from the listing's node table ("id( n )" entries).
std::map<std::int64_t, int> nodeTable(const std::string &lst);

} // namespace tamos::test
