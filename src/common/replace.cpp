/*
 * Decides which file a user's name replaces and checks that a temporary file can be made beside
 * it, then gives the pieces of the write-and-rename sequence. The caller takes the target's path
 * from replaceTarget and creates the temporary file with createBeside. It writes the file, closes
 * it with closeWhole so its bytes are on the device, renames it onto the target, and calls
 * syncDirectoryOf so the rename lasts. besideName recognises the temporary names createBeside
 * gives, with their process ids.
 */
#include "common/replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tamos {

namespace {

// The path stays empty, which is how a caller tells a refusal from a target.
ReplaceTarget refused(const std::string &why) {
  return {{}, why};
}

// What a symbolic link holds, as it was written.
std::string linkText(const std::string &name) {
  // readlink does not end the text with a null, so the string is built from the returned length n;
  // "?" stands in when the link cannot be read.
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(name.c_str(), buf, sizeof buf);
  return n < 0 ? std::string("?") : std::string(buf, static_cast<std::size_t>(n));
}

std::string directoryOf(const std::string &path) {
  const std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare name has no parent path, so its directory is the working directory.
  return dir.empty() ? std::string(".") : dir;
}

// Digits that a process id or a counter is written with: no sign, no leading zero.
bool plainNumber(const std::string &t, std::size_t most) {
  // Refusing a leading zero means each number has one spelling; the length limit keeps std::stoll
  // in besideName within range.
  return !t.empty() && t.size() <= most && t[0] != '0' &&
         t.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

ReplaceTarget replaceTarget(const std::string &name) {
  if (name.empty()) return refused("has no name");
  std::string path = name;
  struct stat st {};
  // lstat looks at the name itself, not what a link leads to, so a link is seen as a link.
  if (::lstat(name.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      const std::string to = linkText(name);
      char buf[PATH_MAX];
      // realpath follows every link in the chain; errno is saved at once, before the string calls
      // below can change it.
      if (::realpath(name.c_str(), buf) == nullptr) {
        const int err = errno;
        if (err == ELOOP) return refused("is a symbolic link that leads round in a loop");
        if (err == ENOENT || err == ENOTDIR)
          return refused("is a symbolic link to " + to + ", which does not exist");
        return refused("is a symbolic link to " + to + ", which cannot be reached (" +
                       std::strerror(err) + ")");
      }
      // Finds the type of the file at the end of the chain.
      if (::stat(buf, &st) != 0)
        return refused("is a symbolic link to " + to + ", which cannot be reached (" +
                       std::strerror(errno) + ")");
      if (S_ISDIR(st.st_mode)) return refused("is a symbolic link to the directory " + to);
      if (!S_ISREG(st.st_mode))
        return refused("is a symbolic link to " + to + ", which is not a regular file");
      // Renaming onto the resolved file replaces what the link leads to and keeps the link.
      path = buf;
    } else if (S_ISDIR(st.st_mode)) {
      return refused("is a directory");
    } else if (!S_ISREG(st.st_mode)) {
      return refused("is not a regular file");
    }
  } else if (errno != ENOENT && errno != ENOTDIR) {
    // ENOENT or ENOTDIR only means the name does not exist yet; it is then made new under the name
    // itself. Any other failure is refused.
    return refused(std::string("cannot be reached (") + std::strerror(errno) + ")");
  }
  // The temporary file is made in the directory of the file.
  const std::string dir = directoryOf(path);
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT)
      return refused("would be written in the directory " + dir + ", which does not exist");
    return refused("would be written in the directory " + dir + ", which cannot be reached (" +
                   std::strerror(errno) + ")");
  }
  if (!S_ISDIR(st.st_mode))
    return refused("would be written in " + dir + ", which is no directory");
  // Write and search permission on the directory are what creating the temporary file and renaming
  // it there need.
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return refused("would be written in the directory " + dir + ", which cannot be written in (" +
                   std::strerror(errno) + ")");
  return {path, {}};
}

int createBeside(const std::string &target, std::string &tmp) {
  const std::string stem = target + "." + std::to_string(::getpid());
  for (int k = 0; k < 100; ++k) {
    tmp = stem + (k == 0 ? "" : "-" + std::to_string(k)) + ".tmp";
    // O_EXCL makes the open fail rather than take over a file that already holds the name.
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name that is taken moves on to the next counter; any other failure returns -1 with
    // its errno.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool besideName(const std::string &file, const std::string &base, long long &pid) {
  const std::string tail = ".tmp";
  // The name must be longer than base, a dot and ".tmp", so that the middle is never empty.
  if (file.size() <= base.size() + 1 + tail.size() || file.compare(0, base.size(), base) != 0 ||
      file[base.size()] != '.' || file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  // For base "ck.dat" and file "ck.dat.1234-3.tmp", mid is "1234-3", digits "1234" and the counter
  // "3"; pid becomes 1234.
  const std::string mid = file.substr(base.size() + 1, file.size() - base.size() - 1 - tail.size());
  const std::size_t dash = mid.find('-');
  const std::string digits = mid.substr(0, dash);
  if (!plainNumber(digits, 9)) return false;
  if (dash != std::string::npos && !plainNumber(mid.substr(dash + 1), 2)) return false;
  pid = std::stoll(digits);
  return true;
}

bool closeWhole(std::FILE *f) {
  bool ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
  // Keeps errno from the flush or fsync so that fclose cannot overwrite it.
  const int err = errno;
  // The file is closed even when the flush failed, so the stream is never left open.
  ok = std::fclose(f) == 0 && ok;
  if (!ok && err != 0) errno = err;
  return ok;
}

void syncDirectoryOf(const std::string &name) {
  const int fd = ::open(directoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened or flushed is ignored.
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

} // namespace tamos
