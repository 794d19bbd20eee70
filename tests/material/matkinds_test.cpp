#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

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

// Where each type may stand, as docs/cards.md lists it: the places whose laws serve it. A fibre
// cell takes the uniaxial laws and the shear-panel table (on its shear in z), the axial
// component of a truss the uniaxial laws, an elastic beam (E and G of the row) and a truss's
// shear components (by the shear law of the type, or linear with G) every accepted type, the
// shells' layers their layer laws.
TEST(MaterialKinds, PlacesEachTypeMayStand) {
  const std::set<std::int32_t> line{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 20, 21, 30, 31};
  std::set<std::int32_t> cell = line, all = line;
  cell.insert(10);
  for (const std::int32_t c : {10, 11, 12, 13, 14, 15}) all.insert(c);
  const std::pair<MatUse, std::set<std::int32_t>> places[] = {
      {MatUse::fibreCell, cell},
      {MatUse::elasticBeam, all},
      {MatUse::trussAxial, line},
      {MatUse::trussShear, all},
      {MatUse::quadLayer, {-1, 11, 12, 13, 14}},
      {MatUse::triLayer, {-1, 11, 14}},
  };
  for (const auto &[use, codes] : places) {
    std::set<std::int32_t> got;
    for (std::int32_t c = -3; c <= 60; ++c)
      if (mayUse(use, materialKind(c))) got.insert(c);
    EXPECT_EQ(got, codes) << static_cast<int>(use);
  }
}

// The element kinds that take materials, and where their properties name them.
TEST(MaterialKinds, MaterialTakersOfTheElementKinds) {
  auto uses = [](Formulation f) {
    std::vector<MatUse> u;
    for (const MaterialSlot &s : materialSlots(f)) u.push_back(s.use);
    return u;
  };
  EXPECT_EQ(uses(Formulation::fibreBeam), std::vector<MatUse>{MatUse::fibreCell});
  EXPECT_EQ(uses(Formulation::elasticBeam), std::vector<MatUse>{MatUse::elasticBeam});
  const std::vector<MatUse> truss{MatUse::trussAxial, MatUse::trussShear, MatUse::trussShear};
  EXPECT_EQ(uses(Formulation::truss), truss);
  EXPECT_EQ(uses(Formulation::linkTruss), truss);
  EXPECT_EQ(uses(Formulation::quadShell), std::vector<MatUse>{MatUse::quadLayer});
  EXPECT_EQ(uses(Formulation::triShell), std::vector<MatUse>{MatUse::triLayer});
  for (const Formulation f :
       {Formulation::none, Formulation::rigidLink, Formulation::axialMember, Formulation::link,
        Formulation::rubberBearing, Formulation::slidingSupport})
    EXPECT_TRUE(uses(f).empty()) << static_cast<int>(f);
  // A truss whose three components name no material takes none; a beam always does.
  std::int32_t ip[8] = {0, 0, 0, 0, code(ElemType::truss), 0, 0, 0};
  double rp[24] = {}, vv[3] = {};
  const PropRecord truss3(Span<std::int32_t>(ip, 8), Span<double>(rp, 24), Span<double>(vv, 3), 8,
                          24, 1);
  EXPECT_FALSE(takesMaterial(truss3));
  ip[PropInt::Material3 - 1] = 7;
  EXPECT_TRUE(takesMaterial(truss3));
  ip[PropInt::Material3 - 1] = 0;
  ip[PropInt::Type - 1] = code(ElemType::elasticBeam);
  EXPECT_TRUE(takesMaterial(truss3));
}

} // namespace
} // namespace tamos
