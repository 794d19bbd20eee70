// Floating-point mode of the process.
#pragma once

namespace tamos {

// Results that would be denormal are flushed to zero and denormal operands read as zero.
void setFlushToZero();

} // namespace tamos
