#include "common/workarea.hpp"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

namespace tamos {

namespace {
// Anonymous private mappings read as zero and take no memory until a page is written.
void *mapZeroed(std::int64_t bytes) {
  void *p = mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    std::fputs(" ** cannot reserve the work areas\n", stderr);
    std::_Exit(2);
  }
  return p;
}
} // namespace

Span<double> realArea() {
  static double *a = static_cast<double *>(mapZeroed(kRealCapacity * sizeof(double)));
  return Span<double>(a, kRealCapacity);
}

Span<std::int32_t> intArea() {
  static std::int32_t *ia =
      static_cast<std::int32_t *>(mapZeroed(kIntCapacity * sizeof(std::int32_t)));
  return Span<std::int32_t>(ia, kIntCapacity);
}

} // namespace tamos
