// Opening the run's files: regular files only, never waiting on what is no file, and no output
// over one of the run's own files.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/runfiles.hpp"

namespace tamos {

namespace {

FileId idOf(const struct stat &st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Whether st is the character device that `path` names.
bool isDevice(const struct stat &st, const char *path) {
  struct stat dev {};
  return S_ISCHR(st.st_mode) && ::stat(path, &dev) == 0 && S_ISCHR(dev.st_mode) &&
         dev.st_rdev == st.st_rdev;
}

OpenedFile failed(int err) {
  OpenedFile f;
  f.err = err;
  f.why = std::strerror(err);
  return f;
}

OpenedFile refused(const std::string &why) {
  OpenedFile f;
  f.why = "it " + why;
  return f;
}

// Closes fd and gives the refusal.
OpenedFile refusedOpen(int fd, const std::string &why) {
  ::close(fd);
  return refused(why);
}

// A descriptor opened without waiting, made to wait on its reads and writes again (a regular
// file never waits; the null and full devices neither).
void blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

} // namespace

std::string_view deckTextFileKind(std::string_view suffix) {
  if (suffix.empty()) return "the deck text file";
  if (suffix == kModelFileSuffix) return "the model file";
  if (suffix == kStatusFileSuffix) return "the status file";
  return "the result file";
}

std::string notRegular(const struct stat &st, Devices devices) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (S_ISFIFO(st.st_mode)) return "is a named pipe (fifo), not a regular file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a regular file";
  if (S_ISBLK(st.st_mode)) return "is a block device (a disk), not a regular file";
  if (S_ISCHR(st.st_mode)) {
    if (devices == Devices::discarding && (isDevice(st, "/dev/null") || isDevice(st, "/dev/full")))
      return {};
    return "is a character device, not a regular file";
  }
  return "is not a regular file";
}

OpenedFile openInput(const std::string &name) {
  // What the name leads to is looked at first: a device is not even opened (opening one may act),
  // a named pipe would wait for a writer.
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return failed(errno);
  if (std::string why = notRegular(st, Devices::none); !why.empty()) return refused(why);
  // Without waiting, in case the name was given to a named pipe since.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return failed(err);
  }
  if (std::string why = notRegular(st, Devices::none); !why.empty()) return refusedOpen(fd, why);
  blocking(fd);
  OpenedFile f;
  f.fd = fd;
  f.id = idOf(st);
  return f;
}

OpenedFile openOutput(const std::string &name, const OutputRules &rules) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0) {
    bool exists = true;
    if (S_ISLNK(st.st_mode)) {
      if (!rules.follow) return refused("is a symbolic link");
      // A link that leads nowhere yet makes its file, as a new name does.
      if (::stat(name.c_str(), &st) != 0) {
        if (errno != ENOENT) return failed(errno);
        exists = false;
      }
    }
    if (std::string why = notRegular(st, rules.devices); exists && !why.empty())
      return refused(why);
  } else if (errno != ENOENT) {
    return failed(errno);
  }
  // Not emptied before it is known to be a file that the run may write; opened without waiting, in
  // case the name was given to a named pipe since (which then has no reader, or is refused).
  const int fd = ::open(name.c_str(),
                        O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                            (rules.follow ? 0 : O_NOFOLLOW),
                        rules.mode);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP && !rules.follow) return refused("is a symbolic link");
    if (err == ENXIO) return refused("is a named pipe (fifo), not a regular file");
    return failed(err);
  }
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return failed(err);
  }
  if (std::string why = notRegular(st, rules.devices); !why.empty()) return refusedOpen(fd, why);
  const FileId id = idOf(st);
  for (const RunFile &own : rules.notOneOf)
    if (own.id == id) return refusedOpen(fd, "is the same file as " + own.named);
  if (S_ISREG(st.st_mode)) {
    if (st.st_nlink > 1)
      return refusedOpen(fd, "is a file of " + std::to_string(st.st_nlink) +
                                 " names (hard links), which writing it would change under its"
                                 " other names too");
    if (rules.empty && ::ftruncate(fd, 0) != 0) {
      const int err = errno;
      ::close(fd);
      return failed(err);
    }
  }
  blocking(fd);
  OpenedFile f;
  f.fd = fd;
  f.id = id;
  return f;
}

std::string fileCure(int err, const std::string &name, bool writing) {
  rlimit limit{};
  switch (err) {
  case EACCES:
  case EPERM:
    return writing ? "    This run may not write " + name +
                         " or the directory it is in: give it write permission there, or name a"
                         " file where it may write."
                   : "    This run may not read " + name +
                         ", or may not search a directory on the way to it: give it read"
                         " permission (chmod u+r " +
                         name + "), or run as a user who may read it.";
  case EMFILE:
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      return "    The process may hold at most " + std::to_string(limit.rlim_cur) +
             " files open at once (ulimit -n " + std::to_string(limit.rlim_cur) +
             "), fewer than the run needs: raise the limit (ulimit -n 1024) and run again.";
    return "    The process may hold no more files open: raise its limit (ulimit -n) and run"
           " again.";
  case ENFILE:
    return "    The system holds as many files open as it allows: close some programs, or raise"
           " the system's limit, and run again.";
  case EFBIG:
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      return "    The process may write files of at most " + std::to_string(limit.rlim_cur) +
             " bytes (its file-size limit, ulimit -f " + std::to_string(limit.rlim_cur / 1024) +
             "): raise the limit (ulimit -f unlimited) and run again.";
    return "    The file is larger than its file system takes: let the run write on another.";
  default:
    return {};
  }
}

std::string writtenPath(const std::string &name) {
  namespace fs = std::filesystem;
  fs::path at(name);
  // As the system follows links: at most 40 of them.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
    if (n < 0) break;
    const fs::path to(std::string(buf, static_cast<std::size_t>(n)));
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return at.string();
}

} // namespace tamos
