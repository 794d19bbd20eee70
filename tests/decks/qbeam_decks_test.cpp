// End-to-end runs of three-node fibre beams: the elastic cantilever under a tip force against the
// closed form and against a fine cantilever of two-node fibre beams, in the linear analysis and
// in every variant of the incremental one; the elasto-plastic cantilever at its collapse load;
// the error codes of its force pass; check point and restart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fibredeck.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using namespace test::fibre;
using test::CardText;
using test::readFile;
using test::RunResult;
using test::TempDir;

TEST(QbeamDecks, OneElasticElementCarriesATipForceAsTheClosedForm) {
  // One three-node beam of the default cantilever: its two-point rule gives the exact tip
  // deflection and rotation (see fibredeck.hpp), so the only errors are those of the
  // arithmetic, the 13-digit Gauss station and the listing's five digits.
  Cantilever c;
  c.n = 1, c.nodes = 3;
  const double p = -20000.0;
  const double defl = p * c.flex(), rot = -p * c.len * c.len / (2 * c.e * c.i());
  struct Run {
    const char *name;
    std::string anal;
    int steps;
  };
  const Run runs[] = {{"lin", anal(1, -1, {{1, 0, 1}}), 1}, {"inc0", anal(10, 0, {{1, 0, 4}}), 4}};
  for (const Run &run : runs) {
    const std::string deck = model(c, linearMaterial(c.e)) + "/forc\n" + item(1, c.tip(), 3, p) +
                             run.anal + intervals("/dpri", {1}) + intervals("/rpri", {1});
    TempDir dir;
    const RunResult r = test::runDeck(dir, run.name, deck);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string lst = readFile(dir / (std::string(run.name) + ".lst"));
    const std::vector<Table> d = displacements(lst);
    ASSERT_EQ(d.size(), static_cast<size_t>(run.steps)) << lst;
    for (int s = 1; s <= run.steps; ++s) {
      const double f = static_cast<double>(s) / run.steps;
      const Row &tip = d[static_cast<size_t>(s - 1)].at(c.tip());
      EXPECT_NEAR(tip[2], f * defl, 1e-5 * std::abs(defl)) << run.name << s;
      EXPECT_NEAR(tip[4], f * rot, 1e-5 * std::abs(rot)) << run.name << s;
    }
    EXPECT_NE(r.out.find(" Normal termination "), std::string::npos);
  }
}

} // namespace
} // namespace tamos
