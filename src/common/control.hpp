// The `control parameters` record and the other small blocks of a run. The main driver owns
// one of each in its run context and hands them to the stages that read or write them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/runfiles.hpp"
#include "common/text.hpp"

namespace tamos {

// Model counts, record widths, shell sizing words and print words that every subsystem reads.
// The deck pre-scan fills the counts, widths and sizing words; the main driver sets `nltype`
// and the listing unit; the /debu card sets the print words and `noren`.
struct ControlParameters {
  std::int32_t numnp = 0;   // nodes
  std::int32_t numel = 0;   // two-node elements
  std::int32_t numspc = 0;  // support records
  std::int32_t lpint = 8;   // integers per property record
  std::int32_t nptab = 0;   // property records
  std::int32_t lmreal = 23; // reals per material row
  std::int32_t nmtab = 0;   // materials
  std::int32_t lpreal = 24; // reals per property record
  std::int32_t numsec = 0;  // section blocks
  std::int32_t nsptab = 0;  // rows of the nonlinear-spring curve table
  std::int32_t numndeq = 0; // node-equality records
  std::int32_t numels = 0;  // shells
  std::int32_t lshsta = 0;  // layer-state doubles per shell: 24 x largest thickness point count
  std::int32_t lthtab = 0;  // row length of the thickness-rule tables
  std::int32_t nthtab = 0;  // shell sections with a thickness rule of 2 or more
  std::int32_t numqb = 0;   // three-node beams
  std::int32_t nummpc = 0;  // MPC records
  std::int32_t nlcase = 0;  // load cases
  std::int32_t llcase = 31; // integers per load-case record
  std::int32_t mxild = 0;   // length of the integer load data
  std::int32_t mxrld = 0;   // length of the real load data
  std::int32_t mxlset = 0;  // load items
  std::int32_t nltype = 10; // load types per load-case record, llcase / 3
  std::int32_t lunit = 29;  // listing unit
  std::int32_t kdebug = -1; // print level; -1 when no /debu card was read
  std::int32_t kdcase = 0;  // load case the print level applies to; 0 = every case
  std::int32_t kdstep = 0;  // increment the print level applies to; 0 = every increment
  std::int32_t noren = 0;   // not 0 turns the node renumbering off
};

// The wall clock of a run, started when the run context is made: the screen's progress and
// termination lines show the time elapsed since.
struct RunClock {
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
};

// Blocks shared by the deck reader, the model file and the analysis.
struct RunBlocks {
  std::array<char, 72> title{};        // /titl
  std::array<std::int32_t, 6> isets{}; // /sets
  std::array<std::int32_t, 2> ickpo{}; // check-point request: load case, increment
  std::int64_t ckpoLine = 0;           // deck line of the /ckpo card read last; 0 without one
  // Set by the load-set resolution when the request's load set names no load case: then no
  // check point is written, whatever ickpo holds.
  bool ckpoUnmatched = false;
  std::array<char, 40> ckpfil{};        // check-point file name
  std::array<char, 40> rstfil{};        // restart file name
  std::int64_t restLine = 0;            // deck line of the /rest or /init card read last; 0: none
  std::array<std::int32_t, 9> anltab{}; // the three load-case triples of the /anal card
  // Model-file header record: 0, 31 and the edition name.
  std::int32_t hdr0 = 0, hdr31 = 31;
  std::array<char, 8> edition{};
  std::array<char, 128> modelFile{}; // model file name
  RunFiles files;                    // the files of the run, as run.dat names them
  RunClock clock;

  // The check-point file name of /ckpo and the restart file name of /rest or /init, without
  // their trailing blanks ("" when the card gives none).
  std::string checkPointFile() const { return trimmedName(ckpfil); }
  std::string restartFile() const { return trimmedName(rstfil); }

private:
  static std::string trimmedName(const std::array<char, 40> &name) {
    const std::string_view field(name.data(), name.size());
    const int n = lentrim(field, static_cast<int>(field.size()));
    return std::string(field.substr(0, static_cast<std::size_t>(n)));
  }
};

// Analysis controls of the run, set by the deck reader and passed to the analysis.
struct AnalysisControls {
  std::int32_t niter = 0; // largest number of passes of an increment
  std::int32_t kanal = 0; // -1 linear; 0, 1, 2 incremental variants
  double rtold = 0;       // convergence tolerance on the work ratio
  double rtolp = 0;       // convergence tolerance on the force ratio
  std::int32_t irest = 0; // 0; 1 after /rest; 2 or 3 after /init
};

} // namespace tamos
