// What the run asks of the system for its process: one run to a directory at a time, a file-size
// limit reported as a write error, and memory and stack that the system refuses reported too.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <tuple>

#include "common/stop.hpp"
#include "common/units.hpp"
#include "control/control.hpp"

namespace tamos {

namespace {

// How a directory is named in the messages of the locks: "this directory" for the working
// directory, else "the directory DIR" with DIR as the file system resolves it.
std::string directoryNamed(const std::string &dir, bool working) {
  if (working) return "this directory";
  std::error_code ec;
  const std::filesystem::path shown = std::filesystem::weakly_canonical(dir, ec);
  return "the directory " + (ec ? dir : shown.string());
}

[[noreturn]] void anotherRun(const std::string &named, bool working, bool masking,
                             bool listingOpen) {
  const StopTo to = listingOpen ? StopTo::both : StopTo::screen;
  if (masking) {
    const std::string line = " ** file error: tamos-mask is writing a masked deck and run.dat in " +
                             named + (working ? "" : ", where this run writes its files") +
                             "; this run would read or mix them half written.";
    stopRun(to, {line, "    Run tamos again once tamos-mask has finished."});
  }
  if (working)
    stopRun(to, {" ** file error: another run of tamos is running in this directory; its files"
                 " would be mixed with this run's.",
                 "    Wait for it to end, or run this deck in a directory of its own."});
  stopRun(to, {" ** file error: another run of tamos is running in " + named +
                   ", where this run writes its files; its files would be mixed with this run's.",
               "    Wait for it to end, or give this run's files a directory of their own."});
}

[[noreturn]] void cannotLock(const std::string &named, const std::string &dir, int err,
                             bool listingOpen) {
  const StopTo to = listingOpen ? StopTo::both : StopTo::screen;
  const std::string line = " ** file error: cannot lock " + named +
                           ", where this run writes its files: " + std::strerror(err);
  if (err == EACCES)
    stopRun(to, {line,
                 "    A run locks every directory it writes in, so that no other run writes"
                 " there at once, and it needs read permission on it to do so:",
                 "    give it (chmod u+r " + dir + ") or let the run write elsewhere."});
  stopRun(to, {line, "    A run locks every directory it writes in, so that no other run writes"
                     " there at once."});
}

// Error numbers of a lock that the file system does not take (as opposed to one that fails).
bool takesNoLocks(int err) {
  return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == ENOSYS;
}

// The mark of tamos-mask: a read lock on the first byte of the directory, of the open file
// description that holds the directory lock, so that it goes with that lock.
constexpr off_t kMaskMarkStart = 0, kMaskMarkLength = 1;

// The record lock on the mark bytes that tamos-mask holds while it writes: `type` F_RDLCK to
// hold it beside the directory's lock, F_WRLCK to ask whether another process holds it.
struct flock maskMark(short type) {
  struct flock mark {};
  mark.l_type = type;
  mark.l_whence = SEEK_SET;
  mark.l_start = kMaskMarkStart;
  mark.l_len = kMaskMarkLength;
  return mark;
}

} // namespace

DirectoryLock lockDirectory(const std::string &dir, bool mask) {
  // An advisory lock on the directory itself: it creates no file, and the system drops it with
  // the last descriptor, so a run that is killed leaves none behind. The directory must be opened
  // for reading: a descriptor that only names it (O_PATH) takes no lock.
  DirectoryLock lk;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    lk.err = errno;
    return lk;
  }
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) {
    if (mask) {
      struct flock mark = maskMark(F_RDLCK);
      (void)::fcntl(fd, F_OFD_SETLK, &mark); // without it a run says "another run"
    }
    lk.outcome = DirectoryLock::held;
    lk.fd = fd;
    return lk;
  }
  lk.err = errno;
  if (lk.err == EWOULDBLOCK) {
    struct flock probe = maskMark(F_WRLCK);
    const bool marked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    lk.outcome = marked ? DirectoryLock::masking : DirectoryLock::busy;
  } else {
    lk.outcome = takesNoLocks(lk.err) ? DirectoryLock::noLocks : DirectoryLock::failed;
  }
  ::close(fd);
  return lk;
}

RunLocks::~RunLocks() {
  for (const Held &h : held_)
    if (h.fd >= 0) ::close(h.fd);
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
  struct stat here {};
  const bool haveHere = ::stat(".", &here) == 0;
  for (const std::string &file : files) {
    if (file.empty()) continue;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) continue;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    const std::string dir = parent.empty() ? std::string(".") : parent.string();
    if (::stat(dir.c_str(), &st) != 0) {
      // A directory that is not there takes no file either: the file's own open says so.
      if (errno == ENOENT || errno == ENOTDIR) continue;
      const StopTo to = listingOpen ? StopTo::both : StopTo::screen;
      stopRun(to, {" ** file error: cannot reach " + directoryNamed(dir, false) +
                   ", where this run writes its files: " + std::strerror(errno)});
    }
    if (!S_ISDIR(st.st_mode)) continue;
    const auto dev = static_cast<std::uint64_t>(st.st_dev);
    const auto ino = static_cast<std::uint64_t>(st.st_ino);
    if (!known(dev, ino)) dirs.push_back({dev, ino, dir});
  }
  std::sort(dirs.begin(), dirs.end(), [](const Dir &a, const Dir &b) {
    return std::tie(a.dev, a.ino) < std::tie(b.dev, b.ino);
  });
  for (const Dir &d : dirs) {
    const DirectoryLock lk = lockDirectory(d.path);
    const bool working = haveHere && static_cast<std::uint64_t>(here.st_dev) == d.dev &&
                         static_cast<std::uint64_t>(here.st_ino) == d.ino;
    switch (lk.outcome) {
    case DirectoryLock::held:
      held_.push_back({d.dev, d.ino, lk.fd});
      break;
    case DirectoryLock::busy:
    case DirectoryLock::masking:
      anotherRun(directoryNamed(d.path, working), working, lk.outcome == DirectoryLock::masking,
                 listingOpen);
    case DirectoryLock::noLocks: {
      held_.push_back({d.dev, d.ino, -1}); // said once
      const std::string line = " ** warning ** the file system of " +
                               directoryNamed(d.path, working) + " takes no locks (" +
                               std::strerror(lk.err) +
                               "): another run that writes there at the same time is not stopped";
      screen().putLine(line);
      if (listingOpen)
        listing().putLine(line);
      else
        notes_.push_back(line);
      break;
    }
    case DirectoryLock::failed:
      cannotLock(directoryNamed(d.path, working), d.path, lk.err, listingOpen);
    }
  }
}

namespace {

// The handler of an allocation that fails: instead of the exception, which no one catches and
// which would end the process by abort without a word.
void outOfMemory() {
  memoryStop("");
}

struct RunThread {
  int (*body)();
  int status = 0;
};

extern "C" void *runThreadMain(void *arg) {
  auto *t = static_cast<RunThread *>(arg);
  t->status = t->body();
  return nullptr;
}

} // namespace

void reportMemoryShortage() {
  std::set_new_handler(outOfMemory);
}

namespace {

// Whether the calling (main) thread's stack may grow to `bytes`: its limit (ulimit -s) is that
// large, or is raised to it within the hard limit (the system grows the main stack up to the limit
// in force when it grows).
bool mainStackReaches(std::size_t bytes) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_STACK, &limit) != 0) return false;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= bytes) return true;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bytes) return false;
  limit.rlim_cur = bytes;
  return ::setrlimit(RLIMIT_STACK, &limit) == 0;
}

// No thread for the run, and a main stack too small for it: the limits, and what to do.
[[noreturn]] void noThreadStop(int err) {
  rlimit procs{}, stack{};
  const bool procLimit = ::getrlimit(RLIMIT_NPROC, &procs) == 0 && procs.rlim_cur != RLIM_INFINITY;
  (void)::getrlimit(RLIMIT_STACK, &stack);
  const std::string kb = std::to_string(kRunStackBytes >> 10);
  stopRun(StopTo::both,
          {" ** process error: the system starts no thread for this run (" +
               std::string(std::strerror(err)) + ")" +
               (procLimit ? ": the user may run at most " + std::to_string(procs.rlim_cur) +
                                " processes and threads (ulimit -u " +
                                std::to_string(procs.rlim_cur) + ")"
                          : std::string()) +
               ", and the stack of its main thread may grow to " +
               std::to_string(stack.rlim_cur >> 10) + " KB only (ulimit -s " +
               std::to_string(stack.rlim_cur >> 10) + "), less than the " + kb +
               " KB that the run needs",
           "    Raise either limit (ulimit -u, or ulimit -s " + kb +
               ") and run again; the run needs one thread, and takes more where they are given."});
}

} // namespace

int runOnOwnStack(int (*body)()) {
  // Every thread started from here on takes this stack, the helpers of the run too.
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kRunStackBytes) != 0)
    memoryStop("the stack of the run");
  (void)pthread_setattr_default_np(&attr);
  RunThread run{body};
  pthread_t thread;
  const int err = pthread_create(&thread, &attr, runThreadMain, &run);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    // No thread (the user's limit of processes, ulimit -u, or no memory for its stack): the run
    // goes on the main thread where its stack may grow as far, and on the helpers that start, as
    // many as there are (its answers do not depend on their number).
    if (err == EAGAIN && mainStackReaches(kRunStackBytes)) return body();
    if (err == EAGAIN) noThreadStop(err);
    memoryStop("the stack of the run");
  }
  pthread_join(thread, nullptr);
  return run.status;
}

void reportFileSizeLimit() {
  // By default the signal ends the process without a word; ignored, a write beyond the limit
  // fails with EFBIG, and the writer stops the run naming its file (status 2).
  std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tamos
