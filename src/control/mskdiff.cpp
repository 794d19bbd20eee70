// Why a masked deck is not that of the deck file run.dat names: where the two part (mskdiff), or
// the key that the masked deck was masked with (digestKey).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/deckmask.hpp"
#include "common/runfiles.hpp"
#include "control/control.hpp"

namespace tamos {

namespace {

// The inverse of the odd multiplier of the mask modulo 2^32 (Newton's iteration doubles the bits
// that are right each time).
constexpr std::uint32_t inverseMultiplier() {
  std::uint32_t x = kDeckMaskMultiplier;
  for (int k = 0; k < 5; ++k) x *= 2u - kDeckMaskMultiplier * x;
  return x;
}
static_assert(inverseMultiplier() * kDeckMaskMultiplier == 1u);

std::uint32_t word(const unsigned char *p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// The next line of f as tamos-mask makes it a card: without its line end and a CR before it. False
// at the end of the file.
bool nextLine(std::FILE *f, std::string &line) {
  line.clear();
  int c = std::getc(f);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(f)) line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

} // namespace

bool digestKey(const unsigned char *rec, std::int32_t &key) {
  // The record begins with the known prefix: its first words give the mask, which every word of
  // the prefix must give alike.
  const auto *prefix = reinterpret_cast<const unsigned char *>(kDigestPrefix.data());
  const std::uint32_t mask = word(rec) ^ word(prefix);
  for (std::size_t at = 4; at + 4 <= kDigestPrefix.size(); at += 4)
    if ((word(rec + at) ^ word(prefix + at)) != mask) return false;
  unsigned char plain[kMaskedRecordBytes];
  std::memcpy(plain, rec, sizeof plain);
  maskRecord(plain, mask);
  std::uint64_t digest = 0;
  if (!readDigestRecord(plain, digest)) return false;
  key = static_cast<std::int32_t>((mask ^ kDeckMaskConstant) * inverseMultiplier());
  return true;
}

std::vector<std::string> mskdiff(const std::string &deckName, const std::string &maskedName,
                                 std::FILE *masked, std::int64_t cards, std::uint32_t mask) {
  const std::string head = " ** file error: " + deckName +
                           " has changed since it was masked into " + maskedName + ", or " +
                           maskedName + " was masked from another deck file";
  const std::string cure = "    Run tamos-mask " + deckName +
                           " again (the run would read the deck as it was when it was masked).";
  const OpenedFile opened = openInput(deckName);
  std::FILE *deck = opened.fd >= 0 ? ::fdopen(opened.fd, "rb") : nullptr;
  if (deck == nullptr || std::fseek(masked, 0, SEEK_SET) != 0) {
    if (deck != nullptr) std::fclose(deck);
    return {head + ": run tamos-mask " + deckName + " again"};
  }
  std::string detail, line;
  std::int64_t lines = 0;
  unsigned char rec[kMaskedRecordBytes];
  for (std::int64_t k = 1; k <= cards; ++k) {
    if (std::fread(rec, 1, sizeof rec, masked) != sizeof rec) break;
    if (!nextLine(deck, line)) break;
    lines = k;
    maskRecord(rec, mask);
    std::size_t col = 0;
    while (col < kMaskedRecordBytes &&
           static_cast<unsigned char>(col < line.size() ? line[col] : ' ') == rec[col])
      ++col;
    if (col < kMaskedRecordBytes || line.size() > kMaskedRecordBytes) {
      detail = "line " + std::to_string(k) + " of " + deckName +
               " is not the card masked for it (they differ from column " +
               std::to_string(col + 1) + " on)";
      break;
    }
  }
  if (detail.empty()) {
    // Every card so far is the line's: the counts, or bytes that the cards do not keep, differ.
    while (nextLine(deck, line)) ++lines;
    if (lines != cards)
      detail = deckName + " has " + std::to_string(lines) + " lines, " + maskedName + " holds " +
               std::to_string(cards) + " cards";
    else
      detail = "its cards are those masked, but its bytes are not (its line ends, or blanks at the"
               " ends of its lines, have changed)";
  }
  std::fclose(deck);
  return {head + ": " + detail, cure};
}

} // namespace tamos
