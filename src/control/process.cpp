// What the run asks of the system for its process: one run to a directory at a time, and a
// file-size limit reported as a write error.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "common/stop.hpp"
#include "control/control.hpp"

namespace tamos {

namespace {

[[noreturn]] void anotherRun(const std::string &dir, bool workingDirectory, bool listingOpen) {
  const StopTo to = listingOpen ? StopTo::both : StopTo::screen;
  if (workingDirectory)
    stopRun(to, {" ** file error: another run of tamos is running in this directory; its files"
                 " would be mixed with this run's.",
                 "    Wait for it to end, or run this deck in a directory of its own."});
  stopRun(to, {" ** file error: another run of tamos is running in the directory " + dir +
                   ", where this run writes its files; its files would be mixed with this run's.",
               "    Wait for it to end, or give this run's files a directory of their own."});
}

} // namespace

int lockDirectory(const std::string &dir) {
  // An advisory lock on the directory itself: it creates no file, and the system drops it with
  // the last descriptor, so a run that is killed leaves none behind.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kDirectoryUnlocked;
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) return fd;
  const int err = errno;
  ::close(fd);
  return err == EWOULDBLOCK ? kDirectoryBusy : kDirectoryUnlocked;
}

RunLocks::~RunLocks() {
  for (const Held &h : held_) ::close(h.fd);
}

void RunLocks::take(const std::vector<std::string> &files, bool listingOpen) {
  struct Dir {
    std::uint64_t dev, ino;
    std::string path;
  };
  std::vector<Dir> dirs;
  auto known = [&](std::uint64_t dev, std::uint64_t ino) {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Held &h) { return h.dev == dev && h.ino == ino; }) ||
           std::any_of(dirs.begin(), dirs.end(),
                       [&](const Dir &d) { return d.dev == dev && d.ino == ino; });
  };
  for (const std::string &file : files) {
    if (file.empty()) continue;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) continue;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    const std::string dir = parent.empty() ? std::string(".") : parent.string();
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const auto dev = static_cast<std::uint64_t>(st.st_dev);
    const auto ino = static_cast<std::uint64_t>(st.st_ino);
    if (!known(dev, ino)) dirs.push_back({dev, ino, dir});
  }
  std::sort(dirs.begin(), dirs.end(), [](const Dir &a, const Dir &b) {
    return std::tie(a.dev, a.ino) < std::tie(b.dev, b.ino);
  });
  struct stat here {};
  const bool haveHere = ::stat(".", &here) == 0;
  for (const Dir &d : dirs) {
    const int fd = lockDirectory(d.path);
    if (fd >= 0) {
      held_.push_back({d.dev, d.ino, fd});
      continue;
    }
    if (fd == kDirectoryUnlocked) continue; // left unguarded
    const bool working = haveHere && static_cast<std::uint64_t>(here.st_dev) == d.dev &&
                         static_cast<std::uint64_t>(here.st_ino) == d.ino;
    std::error_code ec;
    const std::filesystem::path shown = std::filesystem::weakly_canonical(d.path, ec);
    anotherRun(ec ? d.path : shown.string(), working, listingOpen);
  }
}

void reportFileSizeLimit() {
  // By default the signal ends the process without a word; ignored, a write beyond the limit
  // fails with EFBIG, and the writer stops the run naming its file (status 2).
  std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tamos
