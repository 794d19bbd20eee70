// Helpers shared by the tests: temporary run directories and running the built programs.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tamos::test {

// A fresh directory under the system temporary directory, removed when the object goes away.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1; // exit status of the process
  std::string out; // what it wrote on the screen (standard output and error together)
};

// Runs a program in a directory with no arguments (or the given ones). `inChild`, when given,
// runs in the child process just before the program starts (to set a resource limit, say).
RunResult runIn(const std::filesystem::path &dir, const std::string &exe,
                const std::vector<std::string> &args = {},
                const std::function<void()> &inChild = {});

std::string readFile(const std::filesystem::path &p);
void writeFile(const std::filesystem::path &p, const std::string &text);
std::vector<std::string> splitLines(const std::string &text);

// The screen of tamos with the elapsed time taken off the ends of its progress and termination
// lines ("  elapsed    12.34 s"), so that what tests compare does not depend on the clock.
std::string withoutElapsed(const std::string &screen);
// Runs tamos in a directory (with the given arguments); its screen as withoutElapsed gives it.
RunResult runTamos(const std::filesystem::path &dir, const std::vector<std::string> &args = {});

// The user that cases of permissions and of the user's limits run as: this process's own, or, when
// it is root (whom no permission nor limit of processes stops, as in CI), nobody (65534), to whom
// the directories of the case are given. The programs then run with inChild(), which ends the
// child with status 126 when it cannot become that user.
struct Unprivileged {
  bool root = geteuid() == 0;
  uid_t uid = root ? 65534 : geteuid();
  gid_t gid = root ? 65534 : getegid();
  // Gives a directory (or file) to the user.
  bool own(const std::filesystem::path &p) const {
    return !root || chown(p.c_str(), uid, gid) == 0;
  }
  std::function<void()> inChild() const {
    if (!root) return {};
    return [g = gid, u = uid] {
      if (setgid(g) != 0 || setuid(u) != 0) _exit(126);
    };
  }
};

// Writes `deck` as NAME.dat in dir, masks it with tamos-mask and runs tamos there (runTamos).
RunResult runDeck(const TempDir &dir, const std::string &name, const std::string &deck);

} // namespace tamos::test
