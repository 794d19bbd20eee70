// The drilling modulus of the shell elements.
#include "shell/drill.hpp"

#include <algorithm>

namespace tamos {

double drillModulus(double gint, double t, double a) {
  return gint * std::min(1.0, t * t / a);
}

} // namespace tamos
