/*
 * Writes and reads sequential binary records framed by a length before and after the data. write
 * sends the leading length, the data and the trailing length in one writev, retrying on short
 * writes. read checks the leading length, takes the bytes asked for, skips the rest of the record
 * and requires the trailing length to match. Every failure goes through fail, which stops the run
 * with the system error and a suggested cure.
 */
#include "analysis/recfile.hpp"

#include <sys/uio.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "common/runfiles.hpp"
#include "common/stop.hpp"

namespace tamos {

static_assert(
    std::endian::native == std::endian::little,
    "record files are written in the byte order of the machine, which must be little-endian");

namespace {

// Writes the iovecs completely, taking up short writes.
bool writeAll(int fd, iovec *v, int n) {
  while (n > 0) {
    const ssize_t w = ::writev(fd, v, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    std::size_t done = static_cast<std::size_t>(w);
    // This skips the iovecs that are fully written and trims the partly written one. With lengths
    // 4, 100, 4 and w = 6, the first is dropped and the second starts 2 bytes in with 98 left.
    while (n > 0 && done >= v->iov_len) {
      done -= v->iov_len;
      ++v;
      --n;
    }
    if (n > 0) {
      v->iov_base = static_cast<char *>(v->iov_base) + done;
      v->iov_len -= done;
    }
  }
  return true;
}

// Reads exactly n bytes; false at a short file or an error.
bool readAll(int fd, void *p, std::size_t n) {
  char *c = static_cast<char *>(p);
  while (n > 0) {
    const ssize_t r = ::read(fd, c, n);
    if (r < 0 && errno == EINTR) continue;
    // A return of 0 means end of file, which counts as a short read.
    if (r <= 0) return false;
    c += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

} // namespace

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RecordFile::create(const std::string &path) {
  close();
  const OpenedFile f = openOutput(path, {.mode = 0644});
  fd_ = f.fd;
  whyNot_ = f.why;
  errNot_ = f.err;
  path_ = path;
  return fd_ >= 0;
}

bool RecordFile::openRead(const std::string &path) {
  close();
  const OpenedFile f = openInput(path);
  fd_ = f.fd;
  whyNot_ = f.why;
  errNot_ = f.err;
  path_ = path;
  return fd_ >= 0;
}

void RecordFile::fail(const char *what) const {
  // errno is saved before the message is built, because building it calls into the library.
  const int e = errno;
  stopRunWithCure(StopTo::both,
                  std::string(" ** file error: cannot ") + what + " the file " + path_ +
                      (e != 0 ? std::string(" (") + std::strerror(e) + ")" : ""),
                  fileCure(e, path_, std::string_view(what) != "read"));
}

void RecordFile::write(const void *data, std::int64_t nbytes) {
  // The frame stores the length as a 32-bit signed integer.
  if (nbytes < 0 || nbytes > std::numeric_limits<std::int32_t>::max()) fail("frame a record of");
  std::int32_t len = static_cast<std::int32_t>(nbytes);
  iovec v[3] = {{&len, 4}, {const_cast<void *>(data), static_cast<std::size_t>(nbytes)}, {&len, 4}};
  // errno is cleared so that a closed file is reported without a system error text.
  errno = 0;
  if (fd_ < 0 || !writeAll(fd_, v, 3)) fail("write");
}

void RecordFile::read(void *data, std::int64_t nbytes) {
  std::int32_t len = 0, tail = 0;
  errno = 0;
  if (fd_ < 0 || !readAll(fd_, &len, 4)) fail("read a record of");
  if (len < nbytes) {
    // No system call failed here, so the message carries no error text.
    errno = 0;
    fail("read enough values from a record of");
  }
  // With len 24 and nbytes 16, the seek skips 8 bytes before the trailing length.
  if (!readAll(fd_, data, static_cast<std::size_t>(nbytes)) ||
      ::lseek(fd_, len - nbytes, SEEK_CUR) < 0 || !readAll(fd_, &tail, 4) || tail != len)
    fail("read a record of");
}

void RecordFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // fd_ is cleared before closing, so a failing close is never attempted twice, including by the
  // destructor.
  fd_ = -1;
  errno = 0;
  if (::close(fd) != 0) {
    fd_ = -1;
    fail("close");
  }
}

} // namespace tamos
