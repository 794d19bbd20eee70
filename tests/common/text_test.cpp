#include <gtest/gtest.h>

#include <string>

#include "common/deckmask.hpp"
#include "common/text.hpp"

namespace tamos {
namespace {

TEST(Lentrim, CountsToTheLastNonBlankWithinTheGivenLength) {
  EXPECT_EQ(lentrim("abc  ", 5), 3);
  EXPECT_EQ(lentrim("     ", 5), 0);
  EXPECT_EQ(lentrim("abc", 0), 0);
  EXPECT_EQ(lentrim("abc", -3), 0);
  EXPECT_EQ(lentrim("ab c", 2), 2);
  EXPECT_EQ(lentrim(std::string("a\tb\0 ", 5), 5), 4); // only the blank is trailing space
}

TEST(DeckMask, MaskingTwiceGivesTheRecordBack) {
  unsigned char rec[kMaskedRecordBytes];
  for (int k = 0; k < kMaskedRecordBytes; ++k) rec[k] = static_cast<unsigned char>(k * 7 + 3);
  unsigned char orig[kMaskedRecordBytes];
  std::copy(rec, rec + kMaskedRecordBytes, orig);
  for (std::int32_t key : {0, 17, -1, 2147483647}) {
    maskRecord(rec, deckMask(key));
    EXPECT_NE(std::string(rec, rec + 160), std::string(orig, orig + 160));
    maskRecord(rec, deckMask(key));
    EXPECT_EQ(std::string(rec, rec + 160), std::string(orig, orig + 160));
  }
  // Words are little-endian: byte k of every word takes byte k of the mask.
  unsigned char zero[kMaskedRecordBytes] = {};
  maskRecord(zero, 0x04030201u);
  EXPECT_EQ(zero[0], 1);
  EXPECT_EQ(zero[3], 4);
  EXPECT_EQ(zero[156], 1);
  EXPECT_EQ(deckMask(0), kDeckMaskConstant);
  EXPECT_NE(deckMask(17), deckMask(18));
}

// The digest is FNV-1a 64: its published values for "", "a" and "foobar".
TEST(DeckMask, DigestIsFnv1a64AndItsRecordReadsBack) {
  auto of = [](const std::string &s) {
    return deckDigest(kDigestBasis, reinterpret_cast<const unsigned char *>(s.data()), s.size());
  };
  EXPECT_EQ(of(""), 0xCBF29CE484222325u);
  EXPECT_EQ(of("a"), 0xAF63DC4C8601EC8Cu);
  EXPECT_EQ(of("foobar"), 0x85944171F73967E8u);

  unsigned char rec[kMaskedRecordBytes];
  digestRecord(rec, 0x0123456789ABCDEFu);
  EXPECT_EQ(std::string(rec, rec + kMaskedRecordBytes),
            "$ tamos-mask digest fnv1a64 0123456789abcdef" + std::string(116, ' '));
  std::uint64_t d = 0;
  EXPECT_TRUE(readDigestRecord(rec, d));
  EXPECT_EQ(d, 0x0123456789ABCDEFu);
  // A card that is not one: another comment, a digit that is not hexadecimal, text after it.
  for (const int at : {2, 30, 44}) {
    unsigned char other[kMaskedRecordBytes];
    std::copy(rec, rec + kMaskedRecordBytes, other);
    other[at] = 'X';
    EXPECT_FALSE(readDigestRecord(other, d)) << at;
  }
}

} // namespace
} // namespace tamos
