// Opening and finishing the result file set.
#include <algorithm>
#include <string>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/runfiles.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

constexpr int kMaxName = 128;

// Keeps the deck text only up to the length lentrim gives within kMaxName characters; every file
// of the set is named as this base plus a suffix.
std::string baseName(std::string_view deckText) {
  return std::string(deckText.substr(0, static_cast<std::size_t>(lentrim(deckText, kMaxName))));
}

[[noreturn]] void openFailed(const RecordFile &f) {
  stopRunWithCure(StopTo::both,
                  " ** file error: cannot open the result file " + f.path() + ": " + f.whyNot(),
                  fileCure(f.errNot(), f.path(), true));
}

// Buffers are kept only from slot 2 on, so slot s uses buf[s - 2], which is kBlockLen words long.
Span<std::uint32_t> bufferOf(ResultSet &rs, int slot) {
  return Span<std::uint32_t>(rs.buf[slot - 2], kBlockLen);
}

// Opens slot 1 under `first` and the block files of slots 2, 3 and 5 onwards as opnres does
// (slots 2 to 5 under `ext2to5` when given).
void openSet(ResultSet &rs, std::string_view deckText, const char *first,
             const char *const *ext2to5, std::int32_t numels, std::int32_t numns,
             std::int32_t numcel) {
  std::fill_n(rs.counter, kStreams, 0);
  const std::string base = baseName(deckText);
  if (!rs.unit[0].create(base + first)) openFailed(rs.unit[0]);
  for (int slot = 2; slot <= 12; ++slot) {
    const char *ext = kBlockFileSuffixes[slot - 2];
    if (ext2to5 && slot <= 5) ext = ext2to5[slot - 2];
    // Slots 6 to 8 open only when numcel > 0, slot 9 when numns > 0, and slots 10 and 11 when
    // numels > 0; the remaining slots open when they have a suffix. For example, numcel = 0 skips
    // slots 6 to 8 even though their suffixes exist.
    const bool wanted = (slot >= 6 && slot <= 8)     ? numcel > 0
                        : slot == 9                  ? numns > 0
                        : (slot == 10 || slot == 11) ? numels > 0
                                                     : ext != nullptr;
    if (wanted) opnblk(rs.unit[slot - 1], rs.counter[slot - 2], base + ext);
  }
}

} // namespace

// Zeroes the stream's word counter and then creates the file; a failed create stops the run
// through openFailed, which does not return.
void opnblk(RecordFile &f, std::int32_t &counter, const std::string &name) {
  counter = 0;
  if (!f.create(name)) openFailed(f);
}

void opnres(ResultSet &rs, std::string_view deckText, std::int32_t numels, std::int32_t numns,
            std::int32_t numcel) {
  openSet(rs, deckText, kStepListSuffix.data(), nullptr, numels, numns, numcel);
}

void opnhist(ResultSet &rs, std::string_view deckText, std::int32_t numels, std::int32_t numns,
             std::int32_t numcel) {
  static constexpr const char *kHist[4] = {".dis", ".vel", ".acc", ".frc"};
  // A history set names slot 1 with .tim and slots 2 to 5 with these four suffixes; slots 6
  // onwards keep the block suffixes.
  openSet(rs, deckText, ".tim", kHist, numels, numns, numcel);
}

void opnnum(RecordFile &f, std::int32_t &counter, std::string_view name, std::int32_t number) {
  // The number is written in four columns and stripped of leading blanks, then inserted before the
  // file part, after the last backslash. For example, dir\res with 7 becomes dir\7res.
  std::string digits = fstr("(i4)", number);
  digits.erase(0, digits.find_first_not_of(' '));
  std::string full = padded(name, kMaxName);
  const std::size_t slash = full.rfind('\\');
  const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
  full.insert(at, digits);
  full = padded(full, kMaxName + 4);
  screen().putLine(full);
  opnblk(f, counter, full.substr(0, static_cast<std::size_t>(lentrim(full, kMaxName + 4))));
}

void clsblk(RecordFile &f, std::int32_t counter, Span<std::uint32_t> buffer) {
  // The buffer tail from counter onwards is padded with kBlockPad, and the full block of kBlockLen
  // 4-byte words is written, so every block has the same length.
  std::fill(buffer.data() + counter, buffer.data() + kBlockLen,
            static_cast<std::uint32_t>(kBlockPad));
  f.write(buffer.data(), 4 * std::int64_t{kBlockLen});
  f.close();
}

void clsres(ResultSet &rs) {
  // Slot 1 is closed without a block flush; the other slots flush their last block only when they
  // are open.
  rs.unit[0].close();
  for (int slot = 2; slot <= 12; ++slot)
    if (rs.unit[slot - 1].isOpen())
      clsblk(rs.unit[slot - 1], rs.counter[slot - 2], bufferOf(rs, slot));
}

} // namespace tamos
