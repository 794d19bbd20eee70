#include <gtest/gtest.h>

#include <set>

#include "common/kinds.hpp"

namespace tamos {
namespace {

// Every row is reached by its own code, once; codes between and beyond the kinds reach the
// unknown row, which forms nothing.
TEST(ElementKinds, EveryCodeReachesItsOwnRowAndNoOther) {
  std::set<std::int32_t> codes;
  for (const ElementKind &k : kElementKinds) {
    EXPECT_TRUE(codes.insert(code(k.type)).second) << "code " << code(k.type) << " twice";
    EXPECT_EQ(&kindOf(code(k.type)), &k) << k.name;
    EXPECT_EQ(&kindOf(k.type), &k) << k.name;
  }
  for (const std::int32_t c : {-2, 12, 19, 23, 34, 49, 98, 100, 110, 112, 1000}) {
    const ElementKind &k = kindOf(c);
    EXPECT_EQ(k.type, ElemType::unknown) << c;
    EXPECT_EQ(k.form, Formulation::none) << c;
    EXPECT_EQ(k.rows, RowFamily::none) << c;
  }
}

// Facts that the loops and the set-up depend on, kind by kind.
TEST(ElementKinds, RowsAgreeWithWhatTheirFormulationsNeed) {
  for (const ElementKind &k : kElementKinds) {
    const bool shell = k.form == Formulation::quadShell || k.form == Formulation::triShell;
    EXPECT_EQ(k.nodes, shell ? (k.form == Formulation::quadShell ? 4 : 3) : 2) << k.name;
    EXPECT_EQ(k.rows == RowFamily::shellLayers, shell) << k.name;
    // Only the trusses work in translations alone, and they own truss rows.
    const bool truss = k.form == Formulation::truss || k.form == Formulation::linkTruss;
    EXPECT_EQ(k.dofs, truss ? 3 : 6) << k.name;
    EXPECT_EQ(k.rows == RowFamily::trusses, truss) << k.name;
    EXPECT_EQ(k.rows == RowFamily::cells, k.form == Formulation::fibreBeam) << k.name;
    // A kind that forms nothing has no state to keep.
    if (k.form == Formulation::none || k.form == Formulation::rigidLink) {
      EXPECT_EQ(k.rows, RowFamily::none) << k.name;
    }
    EXPECT_FALSE(k.name.empty());
  }
  EXPECT_EQ(kindOf(ElemType::gap).rows, RowFamily::gaps);
  EXPECT_EQ(kindOf(ElemType::elasticBeam).rows, RowFamily::rods);
  EXPECT_EQ(kindOf(ElemType::takeLink).rows, RowFamily::springs);
  EXPECT_TRUE(kindOf(ElemType::viscousSpring).viscous);
}

} // namespace
} // namespace tamos
