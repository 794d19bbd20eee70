// Elastic beams that deform mostly in shear although slender: a member of one element bent in
// double curvature (or held from turning at one end and turned at the other) is warned about,
// naming the element; the same member cut finely runs silent, at its inflection points too, and
// so does a deep member whose elements carry their load in shear in good part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

int count(const std::string &text, const std::string &what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string kSaid = " deforms mostly in shear (shear strain";

// The portal of examples/portal.dat (columns 4000 high, the beam 6000 long, clamped bases, E
// 205000, Iy 2.0e8 of the columns and 4.0e8 of the beam, H = 10000 along x at the left top) with
// n elements per member and the area `area` (1.0e7: nearly rigid in shear, as slope deflection
// takes it). Left column nodes 1 .. n+1, beam n+1 .. 2n+1, right column 2n+1 .. 3n+1.
std::string portal(int n, double area, int kanal = -1) {
  const double h = 4000, b = 6000;
  std::string d = test::keyLine(41) + "/titl\nportal\n/node\n" +
                  test::nodes(1, n + 1, 1, 0, 0, 0, 0, 0, h / n) +
                  test::nodes(n + 2, 2 * n + 1, 1, b / n, 0, h, b / n, 0, 0) +
                  test::nodes(2 * n + 2, 3 * n + 1, 1, b, 0, h - h / n, 0, 0, -h / n);
  d += "/supp\n" + test::supp(1, "111111") + test::supp(3 * n + 1, "111111");
  d += "/mate\n" + test::linearMaterial(1, 205000, 0.3);
  d += "/prop\n" + test::prop(1, 1, area, 2.0e8, 2.0e8, 1.0e8, {1, 0, 0}) +
       test::prop(2, 1, area, 4.0e8, 4.0e8, 1.0e8);
  d += "/elem\n" + test::elems(1, n, 1, 1, 1, 2) + test::elems(n + 1, 2 * n, 1, 2, n + 1, n + 2) +
       test::elems(2 * n + 1, 3 * n, 1, 1, 2 * n + 1, 2 * n + 2);
  d += "/forc\n" + test::force(1, n + 1, 1, 10000);
  return d + test::anal(10, kanal, {{.lset = 1, .incr = 1}});
}

// A beam of n elements along x, 6000 long, in the x-z plane (E 205000, A 5000, I 4.57e7): held
// at node 1 by `left` and at node n+1 by `right` (digits of /supp; none when empty), under a force
// P = 10000 down z at node `at` (0: its middle node), or a moment 1e7 about y at its end.
std::string beam(int n, const std::string &left, const std::string &right, bool endMoment,
                 int at = 0) {
  std::string d = test::keyLine(17) + "/titl\nbeam\n/sets\n010101\n/node\n" +
                  test::nodes(1, n + 1, 1, 0, 0, 0, 6000.0 / n);
  d += "/supp\n" + test::supp(1, left) + (right.empty() ? "" : test::supp(n + 1, right));
  d += "/mate\n" + test::linearMaterial(1, 205000, 0.3);
  d += "/prop\n" + test::prop(1, 1, 5000, 4.57e7, 4.57e7, 9.0e7);
  d += "/elem\n" + test::elems(1, n, 1, 1, 1, 2);
  d += "/forc\n" + (endMoment ? test::force(1, n + 1, 5, 1.0e7)
                              : test::force(1, at > 0 ? at : n / 2 + 1, 3, -1e4));
  return d + test::anal(1, -1, {{.lset = 1}});
}

TEST(ShearBeams, OneElementMembersAreNamedAndFineOnesAreSilent) {
  struct Case {
    const char *name;
    std::string deck;
    std::vector<std::string> named; // each warned once; none: silent
  };
  const std::string element = " ** warning ** load case    1: elastic beam element id";
  const std::vector<Case> cases = {
      {"the portal in one element per member: the columns in double curvature",
       portal(1, 1.0e7),
       {element + "         1 (/elem card on line", element + "         2 (/elem card on line",
        element + "         3 (/elem card on line"}},
      {"the portal in ten elements per member", portal(10, 1.0e7), {}},
      {"the portal in two elements per member (24 % short, as the docs announce)",
       portal(2, 1.0e7),
       {}},
      {"a deep portal (area 1.0e4) in 40 elements per member: its short elements carry their load"
       " in shear in good part",
       portal(40, 1.0e4),
       {}},
      {"a beam clamped at both ends, two elements: each half in double curvature",
       beam(2, "111111", "111111", false),
       {element + "         1 (/elem card on line", element + "         2 (/elem card on line"}},
      {"the same beam in forty elements, its inflection points at the quarters",
       beam(40, "111111", "111111", false),
       {}},
      {"a beam clamped at one end and turned by a moment at the other, one element",
       beam(1, "111111", "111000", true),
       {element + "         1 (/elem card on line"}},
      {"the same beam in ten elements", beam(10, "111111", "111000", true), {}},
      {"a cantilever of one element under a tip force: single curvature",
       beam(1, "111111", "", false, 2),
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const test::DeckRun r = test::runDeckIn(dir, "beams", c.deck);
    ASSERT_TRUE(r.normal()) << r.run.out;
    EXPECT_EQ(count(r.run.out, kSaid), static_cast<int>(c.named.size())) << r.run.out;
    for (const std::string &line : c.named) EXPECT_EQ(count(r.run.out, line), 1) << r.run.out;
    if (c.named.empty())
      EXPECT_EQ(count(r.run.out, "warning"), 0) << r.run.out;
    else
      EXPECT_GE(count(r.listing, "cut each member into about 10 elements"), 1) << r.listing;
  }
}

// The incremental analysis says it once a case, at the first increment that shows it.
TEST(ShearBeams, IncrementalAnalysisSaysItOnceACase) {
  std::string d = portal(1, 1.0e7, 0);
  d = d.substr(0, d.find("/anal")) + test::anal(10, 0, {{.lset = 1, .incr = 3}});
  test::TempDir dir;
  const test::DeckRun r = test::runDeckIn(dir, "portal", d);
  ASSERT_TRUE(r.normal()) << r.run.out;
  EXPECT_EQ(count(r.run.out, kSaid), 3) << r.run.out;
  EXPECT_EQ(count(r.run.out, " ** warning ** load case    1 increment    1: elastic beam element"),
            3)
      << r.run.out;
}

} // namespace
} // namespace tamos
