// Loaded before the C library into a program under test (LD_PRELOAD), it stands for a file system
// that takes no locks: every flock fails with ENOLCK, as on a network file system whose lock
// service does not answer.
#include <cerrno>

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
