// The files of a run by name: those run.dat names, and those the run writes beside the deck text
// file.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tamos {

// The files of a run as run.dat names them, relative to the working directory, trailing blanks
// dropped: the deck file, the masked deck file, the listing, and the deck text file made from the
// deck file's name. A name that is not known (a run not set up from run.dat) is empty.
struct RunFiles {
  std::string deck, masked, listing, deckText;
};

// What the run appends to the deck text file name for each file it writes beside it: the model
// file, the result files (the step list, then the block files) and the status file.
inline constexpr std::array<std::string_view, 13> kDeckTextSuffixes = {
    ".in",  ".lid", ".dis", ".rld", ".frc", ".eps", ".sig",
    ".sta", ".nsp", ".sgs", ".ess", ".unb", ".sts"};

} // namespace tamos
