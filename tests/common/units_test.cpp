#include <gtest/gtest.h>

#include <string>

#include "common/stop.hpp"
#include "common/units.hpp"

namespace tamos {
namespace {

// A text file that cannot be written (here a full device) stops the run with its name and the
// reason: when a line first fails to reach the file, at the latest when the unit is closed.
TEST(TextUnitDeathTest, WriteErrorsStopTheRun) {
  const std::string why = "cannot write the file /dev/full \\(No space left on device\\)";
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        TextUnit u;
        if (!u.openWrite("/dev/full")) std::_Exit(9);
        u.putLine(" a line that stays in the buffer");
        u.close();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitStop), why);
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        TextUnit u;
        if (!u.openWrite("/dev/full")) std::_Exit(9);
        const std::string line(1000, 'x');
        for (int k = 0; k < 5000; ++k) u.putLine(line); // more than the buffer holds
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitStop), why);
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        TextUnit u;
        if (!u.openWrite("/dev/full")) std::_Exit(9);
        u.putLine(" one line");
        u.flush();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitStop), why);
}

TEST(TextUnit, FileThatTakesItsLinesClosesQuietly) {
  TextUnit u;
  ASSERT_TRUE(u.openWrite("/dev/null"));
  u.putLine(" a line");
  u.flush();
  u.close();
  EXPECT_FALSE(u.isOpen());
}

} // namespace
} // namespace tamos
