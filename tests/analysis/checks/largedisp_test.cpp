// The large-displacement warning measures each connected part against its own size, beyond its
// own shared translation, and says what the motion is: beyond small displacements, or the motion
// of a mechanism that the run ends on.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "analysis/anlkit.hpp"
#include "analysis/checks/checks.hpp"

namespace tamos {
namespace {

// Six nodes (ids 101-106). Part 1: an elastic beam 1-2 along x, 1000 long, and a spring 2-3 on to
// node 3 at x = 2000. Part 2: an elastic beam 4-5, 1000 long, at y = 1e5. Node 6, at x = 1e8, is
// held by nothing.
struct TwoParts {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 6, c.numel = 3, c.nptab = 2, c.nlcase = 1;
    return c;
  }
  TwoParts() : t(counts()) {
    t.node(1, 0, 0, 0);
    t.node(2, 1000, 0, 0);
    t.node(3, 2000, 0, 0);
    t.node(4, 0, 1e5, 0);
    t.node(5, 1000, 1e5, 0);
    t.node(6, 1e8, 0, 0);
    const int ends[3][2] = {{1, 2}, {2, 3}, {4, 5}}, props[3] = {1, 2, 1};
    for (int e = 1; e <= 3; ++e) {
      t.m.lnods(2 * e - 1) = ends[e - 1][0], t.m.lnods(2 * e) = ends[e - 1][1];
      t.m.lpros(2 * e - 1) = props[e - 1], t.m.lpros(2 * e) = 1;
    }
    t.ip(1, 5) = static_cast<std::int32_t>(ElemType::elasticBeam);
    t.ip(2, 5) = static_cast<std::int32_t>(ElemType::spring);
    screen().capture();
    listing().capture();
  }
  ~TwoParts() {
    listing().close();
    screen().attach(stdout);
  }
  void move(int n, int dof, double u) { nodeDofs(t.an.disp, n)(dof) = u; }
  test::AnlModel t;
};

struct Motion {
  const char *name;
  std::vector<std::tuple<int, int, double>> moves; // node, dof, translation
  bool mechanism;
  std::int32_t istep;
  std::string said; // the screen, whole
};

const std::string kBeamTip = " ** warning ** load case    3: node id       102 moves by  6.000E+02,"
                             "  6.00E-01 times the size of its part ( 1.000E+03, the diagonal of"
                             " the box of the part's beam, truss and shell nodes):\n";
const std::string kAdvice = " ** warning ** beyond 0.50 of it the answer of small displacements is"
                            " far from the model's; check the units (a modulus in GPa with lengths"
                            " in mm?), or use analysis control 2 for large displacements\n";
const std::string kMechanism = " ** warning ** this is the motion of a mechanism, or of a load"
                               " that no element carries, on which the run ends: see the error"
                               " that follows\n";

TEST(WarnLargeDisplacement, EachPartAgainstItsOwnSizeBeyondItsOwnTranslation) {
  const Motion motions[] = {
      {"a beam's tip 0.6 of its length", {{2, 3, 600.0}}, false, 0, kBeamTip + kAdvice},
      {"the same, in a case that ends on a mechanism",
       {{2, 3, 600.0}},
       true,
       0,
       kBeamTip + kMechanism},
      {"a part that translates as a whole beside one at rest",
       {{4, 1, 1e6}, {5, 1, 1e6}},
       false,
       0,
       ""},
      {"a spring's far node, and a node that nothing holds",
       {{3, 2, 1e6}, {6, 3, 1e9}},
       false,
       0,
       ""},
      {"the far part bends 0.6 of its length beyond its translation",
       {{4, 3, 400.0}, {5, 3, 1000.0}},
       false,
       7,
       " ** warning ** load case    3 increment    7: node id       105 moves by  6.000E+02,  "
       "6.00E-01"
       " times the size of its part ( 1.000E+03, the diagonal of the box of the part's beam, truss"
       " and shell nodes):\n" +
           kAdvice},
      {"both parts just below half their size", {{2, 3, 499.0}, {5, 2, -499.0}}, false, 0, ""},
  };
  for (const Motion &mo : motions) {
    SCOPED_TRACE(mo.name);
    TwoParts p;
    for (const auto &[n, d, u] : mo.moves) p.move(n, d, u);
    EXPECT_EQ(warnLargeDisplacement(p.t.m, p.t.an, 3, mo.istep, mo.mechanism), !mo.said.empty());
    EXPECT_EQ(screen().captured(), mo.said);
    EXPECT_EQ(listing().captured(), mo.said);
  }
}

} // namespace
} // namespace tamos
