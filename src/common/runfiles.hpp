// The files of a run by name: those run.dat names, and those the run writes beside the deck text
// file.
#pragma once

#include <array>
#include <cstddef>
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
// file, the step list of the result files, the block files of the result set in slot order
// (slots 2 to 12; slot 4 has none) and the status file.
inline constexpr std::string_view kModelFileSuffix = ".in";
inline constexpr std::string_view kStepListSuffix = ".lid";
inline constexpr std::array<const char *, 11> kBlockFileSuffixes = {
    ".dis", ".rld", nullptr, ".frc", ".eps", ".sig", ".sta", ".nsp", ".sgs", ".ess", ".unb"};
inline constexpr std::string_view kStatusFileSuffix = ".sts";

// All of them, in that order.
inline constexpr std::array<std::string_view, 13> kDeckTextSuffixes = [] {
  std::array<std::string_view, 13> all{};
  std::size_t n = 0;
  all[n++] = kModelFileSuffix;
  all[n++] = kStepListSuffix;
  for (const char *block : kBlockFileSuffixes)
    if (block != nullptr) all[n++] = block;
  all[n++] = kStatusFileSuffix;
  return all;
}();

} // namespace tamos
