#include "fuzzrun.hpp"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "common/control.hpp"
#include "common/fpmode.hpp"
#include "common/span.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "control/control.hpp"
#include "deck/deck.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos::fuzz {

namespace fs = std::filesystem;

namespace {

// Work areas far smaller than the program's: a fuzzed deck that needs more ends with the
// storage error, as a large model does in the program, and zeroing them for every deck stays
// cheap.
constexpr std::int64_t kRealCap = std::int64_t{1} << 20;
constexpr std::int64_t kIntCap = std::int64_t{1} << 19;

// The temporary directory and the work areas, made at the first run and given back at exit.
struct Workplace {
  fs::path dir;
  std::vector<double> a;
  std::vector<std::int32_t> ia;

  Workplace() : a(static_cast<size_t>(kRealCap)), ia(static_cast<size_t>(kIntCap)) {
    std::string pattern = (fs::temp_directory_path() / "tamos-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("tamos fuzz: cannot make a temporary directory");
      std::abort();
    }
    dir = pattern;
    setFlushToZero();
    screen().capture(); // the screen lines of millions of runs are not worth printing
  }
  ~Workplace() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Workplace(const Workplace &) = delete;
  Workplace &operator=(const Workplace &) = delete;
};

Workplace &workplace() {
  static Workplace w;
  return w;
}

// The working directory of one run; the caller's is back when the run ends or stops, before
// the fuzzer writes anything relative to it.
class InDirectory {
public:
  explicit InDirectory(const fs::path &to) : back_(fs::current_path()) { fs::current_path(to); }
  ~InDirectory() {
    std::error_code ec;
    fs::current_path(back_, ec);
  }
  InDirectory(const InDirectory &) = delete;
  InDirectory &operator=(const InDirectory &) = delete;

private:
  fs::path back_;
};

void writeFile(const fs::path &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "tamos fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

// Every file of the previous run goes, so that no run reads what another one left.
void emptyDirectory(const fs::path &dir) {
  for (const fs::directory_entry &e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

} // namespace

RunOutcome runDeck(std::string_view deckText, std::span<const InputFile> files) {
  Workplace &w = workplace();
  emptyDirectory(w.dir);
  writeFile(w.dir / "fuzz.ind", deckText);
  for (const InputFile &f : files) writeFile(w.dir / f.name, f.bytes);

  // The state the program starts with: a fresh run context and zero work areas.
  const auto run = std::make_unique<RunContext>();
  std::memset(w.a.data(), 0, w.a.size() * sizeof(double));
  std::memset(w.ia.data(), 0, w.ia.size() * sizeof(std::int32_t));
  screen().clearCaptured();
  scrbox(run->rb, "tamos");

  const std::string deckName = deckTextName("fuzz.dat");
  const std::string listName = padded("fuzz.lst", static_cast<int>(deckName.size()));
  InDirectory in(w.dir);
  RunOutcome out;
  try {
    out.ierr = maindrv(*run, kRealCap, kIntCap, Span<double>(w.a.data(), kRealCap),
                       Span<std::int32_t>(w.ia.data(), kIntCap), deckName, listName);
  } catch (const RunStopped &) {
    out.stopped = true;
    listing().close();
  }
  return out;
}

std::string readWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tamos fuzz: cannot read %s\n", path.c_str());
    std::abort();
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace tamos::fuzz
