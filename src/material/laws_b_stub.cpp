// Placeholders for the steel, table, moving-range, Ramberg-Osgood, plateau-hardening,
// nonlinear-elastic and bilinear laws until their own files replace this one. Each stops the run
// with a message that names the routine.
#include <string>

#include "common/stop.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {
[[noreturn]] void notBuilt(const char *name) {
  const std::string line = std::string(" ** material law ") + name + " is not built yet";
  stopRun(StopTo::both, {line});
}
} // namespace

void bilin30(double &, Span<double>, std::int32_t &, std::int32_t, Span<const double>, double,
             double, std::int32_t, Span<const double>) {
  notBuilt("bilin30");
}

} // namespace tamos
