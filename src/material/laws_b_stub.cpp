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

void law8(double &, Span<double>, std::int32_t &, std::int32_t, Span<const double>, double, double,
          std::int32_t, Span<const double>) {
  notBuilt("law8");
}
void tan8(double &, Span<const double>, Span<const double>, std::int32_t, std::int32_t) {
  notBuilt("tan8");
}
void tan8b(double &, Span<const double>, Span<const double>, std::int32_t, std::int32_t,
           std::int32_t) {
  notBuilt("tan8b");
}
double fn8log(double, double, double, double) {
  notBuilt("fn8log");
}
double fn8hyp(double, double, double, double) {
  notBuilt("fn8hyp");
}
double fn8pow(double, double, double) {
  notBuilt("fn8pow");
}
double fn8sqr(double, double, double) {
  notBuilt("fn8sqr");
}
double fn8exp(double, double, double, double) {
  notBuilt("fn8exp");
}
double fn8plx(double, double, double, double, double) {
  notBuilt("fn8plx");
}
double fn8plg(double, double, double, double, double) {
  notBuilt("fn8plg");
}
void nlel20(double &, double, std::int32_t &, std::int32_t, std::int32_t, double, double,
            Span<const double>) {
  notBuilt("nlel20");
}
void nlel21(double &, double, std::int32_t &, std::int32_t, std::int32_t, double, double,
            Span<const double>) {
  notBuilt("nlel21");
}
void bilin30(double &, Span<double>, std::int32_t &, std::int32_t, Span<const double>, double,
             double, std::int32_t, Span<const double>) {
  notBuilt("bilin30");
}

} // namespace tamos
