/*
 * Helpers that run the built programs in scratch directories and collect what they print. runIn
 * forks a child whose standard output and error both go into one pipe, which the parent reads to
 * the end before it waits. runTamos and runDeck build on runIn, and runDeck masks the deck before
 * tamos runs. A listener registered during static initialization resets the screen and the listing
 * before each test.
 */
#include "support/testutil.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "common/units.hpp"

namespace tamos::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  // A name already taken makes create_directory return false, so another random name is tried;
  // after 100 tries the process aborts.
  for (int tries = 0; tries < 100; ++tries) {
    fs::path p = fs::temp_directory_path() / ("tamos-test-" + std::to_string(rd()));
    if (fs::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  std::abort();
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

RunResult runIn(const fs::path &dir, const std::string &exe, const std::vector<std::string> &args,
                const std::function<void()> &inChild) {
  RunResult r;
  int pipefd[2];
  // When the pipe cannot be made, nothing starts and the result keeps status -1 with no output.
  if (pipe(pipefd) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    close(pipefd[0]);
    close(pipefd[1]);
    // Status 127 from the child means the program never started, whether chdir or execv failed.
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (inChild) inChild();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(exe.c_str()));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  // The parent closes its write end so that read reaches end of file once the child's copies
  // close.
  close(pipefd[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // A child ended by a signal reports 128 plus the signal number.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

std::string readFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const fs::path &p, const std::string &text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::vector<std::string> splitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // A last line without a line end is kept, but a trailing newline adds no empty line: "a\n\nb"
  // gives "a", "", "b".
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

std::string withoutElapsed(const std::string &screen) {
  // The captured line end is put back by $1, so only the elapsed item goes and the lines stay as
  // many.
  static const std::regex item("  elapsed *[0-9]+\\.[0-9]+ s(\n|$)");
  return std::regex_replace(screen, item, "$1");
}

RunResult runTamos(const fs::path &dir, const std::vector<std::string> &args) {
  RunResult r = runIn(dir, TAMOS_EXE, args);
  r.out = withoutElapsed(r.out);
  return r;
}

RunResult runDeck(const TempDir &dir, const std::string &name, const std::string &deck) {
  writeFile(dir / (name + ".dat"), deck);
  RunResult m = runIn(dir.path(), TAMOS_MASK_EXE, {name + ".dat"});
  // A failed mask returns its own result, and tamos is not run.
  if (m.status != 0) return m;
  return runTamos(dir.path());
}

namespace {

// Every test starts with the screen on standard output and no listing, whatever the test before
// it captured or closed, so that tests do not depend on their order within one executable.
class UnitReset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &) override {
    tamos::screen().attach(stdout);
    tamos::listing().close();
  }
};

const bool registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new UnitReset);
  return true;
}();

} // namespace

} // namespace tamos::test
