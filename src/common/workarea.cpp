#include "common/workarea.hpp"

#include <sys/mman.h>

#include <cstdint>

#include "common/stop.hpp"

namespace tamos {

void *mapArea(std::int64_t bytes, bool hugePages) {
  // Anonymous private mappings read as zero and take no memory until a page is written. A large
  // model writes hundreds of megabytes of them (the stiffness profile), and at 4 KB a page the
  // faults of that first touch cost seconds; 2 MB pages cut their number 512-fold. The start is
  // aligned to 2 MB so that the whole area can be mapped that way.
  constexpr std::int64_t kHuge = std::int64_t{2} << 20;
  const std::int64_t span = hugePages ? bytes + kHuge : bytes;
  void *p = mmap(nullptr, static_cast<size_t>(span), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) memoryStop("the work areas");
  if (!hugePages) return p;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto start = (at + kHuge - 1) & ~static_cast<std::uintptr_t>(kHuge - 1);
#ifdef MADV_HUGEPAGE
  // Only a request: without transparent huge pages the area keeps 4 KB pages.
  (void)madvise(reinterpret_cast<void *>(start), static_cast<size_t>(bytes), MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void *>(start);
}

Span<double> realArea() {
  static double *a = static_cast<double *>(mapArea(kRealCapacity * sizeof(double), true));
  return Span<double>(a, kRealCapacity);
}

Span<std::int32_t> intArea() {
  static std::int32_t *ia =
      static_cast<std::int32_t *>(mapArea(kIntCapacity * sizeof(std::int32_t), true));
  return Span<std::int32_t>(ia, kIntCapacity);
}

} // namespace tamos
