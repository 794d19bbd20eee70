#include <gtest/gtest.h>

#include <set>

#include "material/matkinds.hpp"

namespace tamos {
namespace {

// Every row is reached by its own code, once; -1 is the linear row, any other negative code the
// negative row, and codes between and beyond the rows reach the unknown row, which has no law.
TEST(MaterialKinds, EveryCodeReachesItsOwnRow) {
  std::set<std::int32_t> codes;
  for (const MaterialKind &k : kMaterialKinds) {
    EXPECT_TRUE(codes.insert(code(k.type)).second) << k.name;
    if (k.type == MatType::negative) continue;
    EXPECT_EQ(&materialKind(code(k.type)), &k) << k.name;
    EXPECT_FALSE(k.name.empty());
  }
  for (const std::int32_t c : {-2, -5, -1000}) EXPECT_EQ(materialKind(c).type, MatType::negative);
  for (const std::int32_t c : {16, 17, 18, 23, 29, 32, 50, 53, 1000}) {
    const MaterialKind &k = materialKind(c);
    EXPECT_EQ(k.type, MatType::unknown) << c;
    EXPECT_EQ(k.law, UniaxialLaw::none) << c;
    EXPECT_FALSE(k.accepted) << c;
    EXPECT_EQ(k.cards, 1) << c; // a type of 0 or more has a data card, read or not
  }
}

// The post-deck check accepts -1 to 15, 19, 20, 21, 30 and 31 (the card reference's list), and
// every accepted type has a law of its own or one that serves it elsewhere.
TEST(MaterialKinds, AcceptedCodesAreTheDocumentedOnes) {
  std::set<std::int32_t> accepted;
  for (std::int32_t c = -3; c <= 60; ++c)
    if (materialKind(c).accepted) accepted.insert(c);
  std::set<std::int32_t> documented{19, 20, 21, 30, 31};
  for (std::int32_t c = -1; c <= 15; ++c) documented.insert(c);
  EXPECT_EQ(accepted, documented);
  for (const std::int32_t c : accepted) {
    const MaterialKind &k = materialKind(c);
    EXPECT_NE(k.law, UniaxialLaw::none) << c;
    if (k.law == UniaxialLaw::shearOnly) {
      EXPECT_NE(k.shear, ShearLaw::elastic) << c;
    }
  }
  // Type 14 is read as a curve and stored as the von Mises type it is a form of.
  EXPECT_EQ(materialKind(MatType::shellVonMisesCurve).storedAs, MatType::shellVonMises);
}

// A code mask says of every code what its row says, also for the codes without rows.
TEST(MaterialKinds, CodeMasksAgreeWithTheRows) {
  const auto ultimate = [](const MaterialKind &k) { return k.ultimate; };
  const auto table = [](const MaterialKind &k) { return k.shear == ShearLaw::table; };
  const auto concrete = [](const MaterialKind &k) { return k.concrete; };
  const std::uint64_t masks[] = {codeMask(ultimate), codeMask(table), codeMask(concrete)};
  for (std::int32_t c = -70; c <= 200; ++c) {
    EXPECT_EQ(inMask(masks[0], c), ultimate(materialKind(c))) << c;
    EXPECT_EQ(inMask(masks[1], c), table(materialKind(c))) << c;
    EXPECT_EQ(inMask(masks[2], c), concrete(materialKind(c))) << c;
  }
  EXPECT_TRUE(inMask(masks[0], 2));
  EXPECT_FALSE(inMask(masks[0], 7)); // concrete, but its cells do not check the ultimate strains
  EXPECT_TRUE(inMask(masks[2], 7));
}

} // namespace
} // namespace tamos
