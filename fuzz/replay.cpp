// Runs a fuzz target once on each file named on the command line (directories: on each file in
// them), without the fuzzing engine: the builds without libFuzzer use it to keep the targets and
// their seed corpus working. Exit status 0 when every input ran.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzzrun.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv) {
  namespace fs = std::filesystem;
  // Absolute names first: a target may run in a directory of its own.
  std::vector<fs::path> inputs;
  for (int k = 1; k < argc; ++k) {
    const fs::path p = fs::absolute(argv[k]);
    if (fs::is_directory(p)) {
      for (const fs::directory_entry &e : fs::directory_iterator(p))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else {
      inputs.push_back(p);
    }
  }
  for (const fs::path &p : inputs) {
    const std::string bytes = tamos::fuzz::readWhole(p.string());
    std::printf("%s\n", p.filename().c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
  }
  std::printf("%zu inputs\n", inputs.size());
  return 0;
}
