// What the run asks of the system for its process: one run to a directory at a time, and a
// file-size limit reported as a write error.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "common/stop.hpp"
#include "control/control.hpp"

namespace tamos {

RunDirectoryLock::RunDirectoryLock() {
  // An advisory lock on the directory itself: it creates no file, and the system drops it with
  // the last descriptor, so a run that is killed leaves none behind. A file system that takes
  // no such lock leaves the run unguarded rather than stopped.
  fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  int r;
  do r = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0 || errno != EWOULDBLOCK) return;
  stopRun(StopTo::screen,
          {" ** file error: another run of tamos is running in this directory; its files would be"
           " mixed with this run's.",
           "    Wait for it to end, or run this deck in a directory of its own."});
}

RunDirectoryLock::~RunDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

void reportFileSizeLimit() {
  // By default the signal ends the process without a word; ignored, a write beyond the limit
  // fails with EFBIG, and the writer stops the run naming its file (status 2).
  std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tamos
