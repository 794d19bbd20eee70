// The mask of the masked deck file, shared by the run set-up and tamos-mask.
#pragma once

#include <cstdint>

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

} // namespace tamos
