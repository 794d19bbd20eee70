// Fuzz target: the restart file. A fixed incremental model with a /rest card reads the input as
// its restart file; a file that is accepted is restored and the analysis goes on from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzrun.hpp"

namespace {

const std::string &restartDeck() {
  static const std::string deck =
      tamos::fuzz::readWhole(TAMOS_FUZZ_DIR "/ckpt-model.dat") + "/rest\n          fuzz.ckp\n";
  return deck;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const tamos::fuzz::InputFile file{"fuzz.ckp",
                                    std::string_view(reinterpret_cast<const char *>(data), size)};
  tamos::fuzz::runDeck(restartDeck(), {&file, 1});
  return 0;
}
