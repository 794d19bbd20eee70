// The mask of the masked deck file, shared by the run set-up and tamos-mask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamos {

// Every 32-bit little-endian word of every 160-byte record of the masked deck file is XORed
// with one mask: the built-in constant XOR (key number x 0x9E3779B1, modulo 2^32), where the key
// number is the signed integer in columns 3-8 of the deck file's first line "$ ...", or 0 when
// that line does not begin with "$ ".
inline constexpr std::uint32_t kDeckMaskConstant = 0x5A3C96E1u;
inline constexpr std::uint32_t kDeckMaskMultiplier = 0x9E3779B1u;
inline constexpr int kMaskedRecordBytes = 160;
inline constexpr int kMaxFileName = 128;

constexpr std::uint32_t deckMask(std::int32_t key) {
  return kDeckMaskConstant ^ (static_cast<std::uint32_t>(key) * kDeckMaskMultiplier);
}

// XORs the 40 little-endian words of one record with the mask, in place.
inline void maskRecord(unsigned char *rec, std::uint32_t mask) {
  for (int w = 0; w < kMaskedRecordBytes; w += 4) {
    for (int b = 0; b < 4; ++b) rec[w + b] ^= static_cast<unsigned char>(mask >> (8 * b));
  }
}

// The digest of a deck file: FNV-1a 64 over its bytes as they stand in the file (offset basis
// 0xCBF29CE484222325, prime 0x100000001B3: each byte is XORed into the low byte of the sum, which
// is then multiplied by the prime modulo 2^64). `h` carries the sum over the bytes before.
inline constexpr std::uint64_t kDigestBasis = 0xCBF29CE484222325u;
inline constexpr std::uint64_t kDigestPrime = 0x100000001B3u;
constexpr std::uint64_t deckDigest(std::uint64_t h, const unsigned char *bytes, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) h = (h ^ bytes[k]) * kDigestPrime;
  return h;
}

// The digest record that tamos-mask appends after the cards of the masked deck file, masked as
// they are: unmasked, a comment card of the prefix below followed by the digest of the deck file
// as 16 lower-case hexadecimal digits, blank-padded to 160 columns. A masked deck file of an
// earlier edition ends with its last card instead.
inline constexpr std::string_view kDigestPrefix = "$ tamos-mask digest fnv1a64 ";
inline constexpr int kDigestColumns = static_cast<int>(kDigestPrefix.size()) + 16;

// The fourth line of run.dat that tamos-mask writes with the masked deck and its digest record.
// A run that reads it refuses a masked deck without the record, which only a cut or a replaced
// file can be; run.dat of three lines (an earlier edition, which neither writes nor reads a
// fourth) leaves a deck without it to run with a warning.
inline constexpr std::string_view kDigestLine = "tamos-mask digest fnv1a64";

// Writes the unmasked digest record of `digest` into rec.
inline void digestRecord(unsigned char *rec, std::uint64_t digest) {
  for (int k = 0; k < kMaskedRecordBytes; ++k) rec[k] = ' ';
  for (std::size_t k = 0; k < kDigestPrefix.size(); ++k)
    rec[k] = static_cast<unsigned char>(kDigestPrefix[k]);
  for (int k = 0; k < 16; ++k)
    rec[kDigestColumns - 1 - k] =
        static_cast<unsigned char>("0123456789abcdef"[(digest >> (4 * k)) & 0xF]);
}

// Whether the unmasked record is a digest record; its digest into `digest` when it is.
inline bool readDigestRecord(const unsigned char *rec, std::uint64_t &digest) {
  for (std::size_t k = 0; k < kDigestPrefix.size(); ++k)
    if (rec[k] != static_cast<unsigned char>(kDigestPrefix[k])) return false;
  std::uint64_t d = 0;
  for (int k = static_cast<int>(kDigestPrefix.size()); k < kDigestColumns; ++k) {
    const unsigned char c = rec[k];
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) return false;
    d = d << 4 | static_cast<std::uint64_t>(v);
  }
  for (int k = kDigestColumns; k < kMaskedRecordBytes; ++k)
    if (rec[k] != ' ') return false;
  digest = d;
  return true;
}

} // namespace tamos
