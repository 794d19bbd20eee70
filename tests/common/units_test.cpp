#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "common/stop.hpp"
#include "common/units.hpp"

namespace tamos {
namespace {

// The null and the full device, which a listing may be.
const OutputRules kDevices{.follow = true, .devices = Devices::discarding};

// A text file that cannot be written (here a full device) stops the run with its name and the
// reason: when a line first fails to reach the file, at the latest when the unit is closed.
TEST(TextUnitDeathTest, WriteErrorsStopTheRun) {
  const std::string why = "cannot write the file /dev/full \\(No space left on device\\)";
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        TextUnit u;
        if (!u.openWrite("/dev/full", kDevices)) std::_Exit(9);
        u.putLine(" a line that stays in the buffer");
        u.close();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitStop), why);
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        TextUnit u;
        if (!u.openWrite("/dev/full", kDevices)) std::_Exit(9);
        const std::string line(1000, 'x');
        for (int k = 0; k < 5000; ++k) u.putLine(line); // more than the buffer holds
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitStop), why);
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        TextUnit u;
        if (!u.openWrite("/dev/full", kDevices)) std::_Exit(9);
        u.putLine(" one line");
        u.flush();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kExitStop), why);
}

TEST(TextUnit, FileThatTakesItsLinesClosesQuietly) {
  TextUnit u;
  ASSERT_TRUE(u.openWrite("/dev/null", kDevices));
  u.putLine(" a line");
  u.flush();
  u.close();
  EXPECT_FALSE(u.isOpen());
}

// A stream the unit does not own (the screen) gets each line as it is written, also when it is a
// pipe or a file, where the C library would otherwise keep the lines until its buffer fills or
// the program ends: the lines are on the pipe before anything is flushed or closed.
TEST(TextUnit, AttachedStreamGetsEachLineAsItIsWritten) {
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  std::FILE *w = fdopen(fd[1], "w");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(fcntl(fd[0], F_SETFL, O_NONBLOCK), 0);
  TextUnit u;
  u.attach(w);
  char buf[256];
  for (const std::string line : {" Load case no.=    1", " Load case no.=    2"}) {
    u.putLine(line);
    const ssize_t n = read(fd[0], buf, sizeof buf);
    ASSERT_GT(n, 0) << line;
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), line + "\n");
  }
  u.attach(nullptr);
  std::fclose(w);
  close(fd[0]);
}

} // namespace
} // namespace tamos
