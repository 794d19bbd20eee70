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

} // namespace
} // namespace tamos
