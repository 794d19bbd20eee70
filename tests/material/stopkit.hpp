// Immediate stops of the laws: runs a statement in a death-test child whose screen goes to a file
// and returns the exact bytes it wrote there before the process ended with status 2.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "common/units.hpp"
#include "support/testutil.hpp"

namespace tamos::test {

inline std::string screenOfStop(const std::function<void()> &body) {
  TempDir dir;
  const std::string path = (dir / "screen.txt").string();
  EXPECT_EXIT(
      {
        screen().attach(std::fopen(path.c_str(), "w"));
        body();
      },
      testing::ExitedWithCode(2), "");
  return readFile(path);
}

} // namespace tamos::test
