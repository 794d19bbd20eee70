// The deck runner's expectation cards, checked against one run of the example cantilever (tip
// deflection -22.517, tip rotation 8.5393e-3, reaction 10000 at node 1, two steps nowhere), and
// a deck that runs after another in one directory.
#include <gtest/gtest.h>

#include <string>

#include "support/deckrun.hpp"

namespace tamos {
namespace {

using test::Check;
using test::DeckRun;

struct CardCase {
  const char *card;
  bool ok;
};

TEST(DeckRunner, ExpectationCardsAgainstTheExampleCantilever) {
  const DeckRun r = test::runDeckFile(test::exampleDeck("cantilever.dat"));
  ASSERT_TRUE(r.normal()) << r.run.out;
  const CardCase cases[] = {
      {"$ expect normal termination", true},
      {"$ expect error termination 9999", false},
      {"$expect disp 5 uz -22.52", true},           // matched to the digits written
      {"$ expect disp 5 uz -22.53", false},         // 0.013 off, half a unit is 0.005
      {"$ expect disp 5 uz -22.5", true},           // +- 0.05
      {"$ expect disp 5 uz -22 +- 0.6", true},      // explicit tolerance
      {"$ expect disp 5 uz -22 +- 0.4", false},     //
      {"$ expect disp 5 ry 8.539e-3", true},        // +- 5e-7
      {"$ expect disp 5 ry 8.54e-3 at 1/1", true},  // the one step
      {"$ expect disp 5 ry 8.54e-3 at 1/2", false}, // no such step
      {"$ expect disp 9 uz 0", false},              // no such node
      {"$ expect reaction 1 fz 10000", true},       // minus the unbalance at a restrained dof
      {"$ expect reaction 1 fz -10000", false},
      {"$ expect force 4 2 my 0 +- 1", true}, // free end
      {"$ expect force 1 1 my -4.0e7 +- 100", true},
      {"$ expect force 7 1 my 0", false}, // no such element
      {"$ expect steps 1", true},
      {"$ expect steps 2", false},
      {"$ expect listing \"new node id refference table\"", true},
      {"$ expect no listing \"new node id refference table\"", false},
      {"$ expect screen \" Normal termination \"", true},
      {"$ expect screen \"Error\"", false},
      {"$ expect no screen \"Error\"", true},
      {"$ expect no screen \"Normal\"", false},
      {"$ expect status 0 2 2", false},     // a linear analysis writes no status file
      {"$ expect disp 5 wz -22.52", false}, // not understood
      {"$ expect disp 5 uz", false},
      {"$ expect listing \"unclosed", false},
  };
  for (const CardCase &c : cases) {
    const std::vector<Check> got = test::checkExpectations(std::string("$ 000017\n") + c.card, r);
    ASSERT_EQ(got.size(), 1u) << c.card;
    EXPECT_EQ(got[0].ok, c.ok) << c.card << ": " << got[0].detail;
    EXPECT_EQ(got[0].line, 2);
  }
  // Comment cards that are no expectations are left alone.
  EXPECT_EQ(test::countExpectations("$ 000017\n$ expected: 3\n$expect disp 1 ux 0\n"), 1);
}

TEST(DeckRunner, DeckThatRunsAfterAnotherFindsWhatThatRunLeft) {
  // examples/restart.dat restarts from the check point that examples/checkpoint.dat writes: the
  // runner runs that deck first in the same directory. Run alone, it finds no check point.
  const DeckRun after = test::runDeckFile(test::exampleDeck("restart.dat"));
  EXPECT_TRUE(after.normal()) << after.run.out;
  EXPECT_EQ(after.steps.size(), 2u);
  test::TempDir dir;
  const DeckRun alone =
      test::runDeckIn(dir, "restart", test::readFile(test::exampleDeck("restart.dat")));
  EXPECT_EQ(alone.errorCode(), 2222) << alone.run.out;
}

} // namespace
} // namespace tamos
