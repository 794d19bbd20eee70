// Loaded before the C library into a program under test (LD_PRELOAD), it does to the program's
// files, at a moment the test chooses, what a kill or another program could do then:
//   TAMOS_KILL_AT_UNLINK=N          the N-th call of unlink ends the process by SIGKILL, before it
//                                   removes anything;
//   TAMOS_SWAP_AT_OPEN=NAME and     the first open of NAME for writing is preceded by putting a
//   TAMOS_SWAP_TO=TARGET            symbolic link to TARGET in place of NAME.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

template <class F> F next(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int g_unlinks = 0;
bool g_swapped = false;

void swapBefore(const char *path, int flags) {
  if (g_swapped || (flags & (O_WRONLY | O_RDWR)) == 0) return;
  const char *at = std::getenv("TAMOS_SWAP_AT_OPEN");
  const char *to = std::getenv("TAMOS_SWAP_TO");
  if (at == nullptr || to == nullptr || std::strcmp(at, path) != 0) return;
  g_swapped = true;
  next<int (*)(const char *)>("unlink")(path);
  if (symlink(to, path) != 0) _exit(125);
}

} // namespace

extern "C" int unlink(const char *path) {
  if (const char *at = std::getenv("TAMOS_KILL_AT_UNLINK");
      at != nullptr && ++g_unlinks == std::atoi(at))
    raise(SIGKILL);
  return next<int (*)(const char *)>("unlink")(path);
}

extern "C" int open(const char *path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  swapBefore(path, flags);
  return next<int (*)(const char *, int, ...)>("open")(path, flags, mode);
}
