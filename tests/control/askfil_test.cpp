/*
 * Drives askfil with a keyboard read from a file and checks both what it prints and what it
 * returns. It keeps asking until a named file exists and returns that name padded to the given
 * length. After the fourth name that is not found, it stops with failure 1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/units.hpp"
#include "control/control.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

// Feeds `answers` as the keyboard and returns what askfil wrote on the screen.
std::string ask(const test::TempDir &dir, const std::string &answers, std::string &name,
                int &failure) {
  test::writeFile(dir / "answers", answers);
  // From here stdin reads the answers file, so each prompt of askfil takes the next line of it.
  EXPECT_NE(std::freopen((dir / "answers").c_str(), "r", stdin), nullptr);
  screen().capture();
  askfil(" deck file name ", name, 40, failure);
  std::string out = screen().captured();
  screen().attach(stdout);
  return out;
}

TEST(Askfil, RetriesUntilTheFileExists) {
  test::TempDir dir;
  test::writeFile(dir / "here.dat", "x");
  std::string name;
  int failure = -1;
  const std::string exists = (dir / "here.dat").string();
  std::string out = ask(dir, "nope1\nnope2\n" + exists + "\n", name, failure);
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(name.substr(0, exists.size()), exists);
  // The name comes back padded to the 40-character length passed to askfil.
  EXPECT_EQ(name.size(), 40u);
  EXPECT_EQ(out, " deck file name (less than  40 characters)\n"
                 " file nope1 not found re_enter \n"
                 " file nope2 not found re_enter \n");
}

TEST(Askfil, GivesUpAfterTheFourthMissWithoutAMessage) {
  test::TempDir dir;
  std::string name;
  int failure = -1;
  std::string out = ask(dir, "a\nb\nc\nd\n", name, failure);
  // The fourth miss prints no re-enter line: only three messages come before failure is set to 1.
  EXPECT_EQ(failure, 1);
  EXPECT_EQ(out, " deck file name (less than  40 characters)\n"
                 " file a not found re_enter \n"
                 " file b not found re_enter \n"
                 " file c not found re_enter \n");
}

} // namespace
} // namespace tamos
