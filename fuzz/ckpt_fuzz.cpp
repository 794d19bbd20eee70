// Fuzz target: the restart file. A fixed incremental model with a /rest card reads the input as
// its restart file; a file that is accepted is restored and the analysis goes on from it. There
// are two models: fibre beams, elastic beams and a gap (ckpt-model.dat), and layered shells with
// three-node fibre beams under large displacements (ckpt-shell-model.dat). An input whose header
// gives shells (its sixth word, numels, above 0) is read by the second, any other by the first,
// so that a seed of either model reaches the records of its own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzzrun.hpp"

namespace {

std::string restartDeck(const char *model) {
  return tamos::fuzz::readWhole(std::string(TAMOS_FUZZ_DIR "/") + model) +
         "/rest\n          fuzz.ckp\n";
}

const std::string &deckFor(const std::uint8_t *data, std::size_t size) {
  static const std::string frame = restartDeck("ckpt-model.dat");
  static const std::string shells = restartDeck("ckpt-shell-model.dat");
  // The header record's data begin after its 4-byte length; numels is its sixth word.
  constexpr std::size_t kNumels = 4 + 4 * 5;
  std::int32_t numels = 0;
  if (size >= kNumels + 4) std::memcpy(&numels, data + kNumels, 4);
  return numels > 0 ? shells : frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const tamos::fuzz::InputFile file{"fuzz.ckp",
                                    std::string_view(reinterpret_cast<const char *>(data), size)};
  tamos::fuzz::runDeck(deckFor(data, size), {&file, 1});
  return 0;
}
