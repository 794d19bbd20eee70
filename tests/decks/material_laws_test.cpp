// Every uniaxial and shear law reached from the /mate cards through an element. Each deck of the
// table drives general truss bars (and, for the laws that read the committed strain of their
// point, fibre columns) of one material type by enforced displacements past their first yield,
// peak or crack, and for most laws back again, and states in its comment cards the forces the
// law gives there, worked by hand from the law's formulas. The shared runner checks them.
//
// A second table names, for every material type whose kind has a law of its own or a shear law,
// a deck that runs it: the decks above, or decks of the suite that already run it with hand
// values of their own (those are checked where they stand). A new type with a law needs its
// deck here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "material/matkinds.hpp"
#include "support/deckfixture.hpp"
#include "support/deckrun.hpp"

namespace tamos {
namespace {

// The decks of the laws, under tests/decks/data.
const char *const kLawDecks[] = {
    "law01-concrete.dat",           "law03-exponential-concrete.dat", "law04-menegotto-pinto.dat",
    "law05-multi-linear-steel.dat", "law06-table-steel.dat",          "law07-confined-concrete.dat",
    "law08-plateau-hardening.dat",  "law09-mirrored-trilinear.dat",   "law10-shear-panel.dat",
    "law15-ramberg-osgood.dat",     "law19-moving-range.dat",         "law20-nonlinear-elastic.dat",
    "law21-two-sided-elastic.dat",  "law31-reloading-concrete.dat",   "law-fibre-columns.dat",
};

class LawDecks : public ::testing::TestWithParam<const char *> {};

TEST_P(LawDecks, GiveTheForcesWorkedFromTheirLaws) {
  test::expectDeck(test::testDeck(std::string("data/") + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Types, LawDecks, ::testing::ValuesIn(kLawDecks),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           std::string name = info.param;
                           name.resize(name.size() - 4); // .dat
                           for (char &c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// A deck (under tests/decks) that runs each type's law through an element.
struct TypeDeck {
  std::int32_t type;
  const char *deck;
};
const TypeDeck kTypeDecks[] = {
    {-1, "three-bar-incremental.dat"},
    {0, "three-bar-elastoplastic.dat"},
    {1, "data/law01-concrete.dat"},
    {2, "truss-material-limits.dat"},
    {3, "data/law03-exponential-concrete.dat"},
    {4, "data/law04-menegotto-pinto.dat"},
    {4, "data/law-fibre-columns.dat"},
    {5, "data/law05-multi-linear-steel.dat"},
    {6, "data/law06-table-steel.dat"},
    {7, "data/law07-confined-concrete.dat"},
    {8, "data/law08-plateau-hardening.dat"},
    {9, "data/law09-mirrored-trilinear.dat"},
    {10, "data/law10-shear-panel.dat"},
    {15, "data/law15-ramberg-osgood.dat"},
    {19, "data/law19-moving-range.dat"},
    {20, "data/law20-nonlinear-elastic.dat"},
    {20, "data/law-fibre-columns.dat"},
    {21, "data/law21-two-sided-elastic.dat"},
    {21, "data/law-fibre-columns.dat"},
    {30, "truss-material-limits.dat"},
    {31, "data/law31-reloading-concrete.dat"},
};

TEST(LawDecks, EveryTypeWithALawHasADeckThatKeepsItsType) {
  for (const MaterialKind &k : kMaterialKinds) {
    if (!k.accepted || (k.law != UniaxialLaw::own && k.law != UniaxialLaw::shearOnly)) continue;
    const std::int32_t type = code(k.type);
    SCOPED_TRACE("type " + std::to_string(type) + " (" + std::string(k.name) + ")");
    int decks = 0;
    for (const TypeDeck &d : kTypeDecks) {
      if (d.type != type) continue;
      ++decks;
      // The deck's cards make a material of the type itself (a modulus in the header card, for
      // one, would have made it linear).
      const test::ReadDeck r(test::readFile(test::testDeck(d.deck)));
      ASSERT_EQ(r.ierr, 0) << d.deck << "\n" << r.listing;
      bool found = false;
      for (std::int64_t i = 1; i <= r.cp.nmtab; ++i) found = found || r.m.mtype(i) == type;
      EXPECT_TRUE(found) << d.deck;
    }
    EXPECT_GT(decks, 0);
  }
}

} // namespace
} // namespace tamos
