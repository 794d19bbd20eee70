// Fuzz target: the whole run on a deck text, from the pre-scan to the termination line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzzrun.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  tamos::fuzz::runDeck(std::string_view(reinterpret_cast<const char *>(data), size));
  return 0;
}
