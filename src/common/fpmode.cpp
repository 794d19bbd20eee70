#include "common/fpmode.hpp"

#if defined(__SSE2__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace tamos {

void setFlushToZero() {
#if defined(__SSE2__) || defined(__x86_64__)
  // FTZ (bit 15) and DAZ (bit 6) of MXCSR.
  _mm_setcsr(_mm_getcsr() | 0x8040u);
#elif defined(__aarch64__)
  unsigned long fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= (1ul << 24); // FZ
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
}

} // namespace tamos
