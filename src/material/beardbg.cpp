// Variants of the rubber-bearing law that no path reaches: the skeleton without listing lines
// and with the high-damping rows under kind 4, its second entry, and a bearing step that writes
// its echo to a debug file of its own.
#include <utility>

#include "common/stop.hpp"
#include "material/bearcore.hpp"
#include "material/material.hpp"

namespace tamos {

void bearprm0(std::int32_t kb, std::int32_t kg, double g, BearSkeleton &sk) {
  using namespace bearing;
  // Kind 4 is the high-damping bearing of two grades; kind 7 has no row here.
  if (kb < 1 || kb > 6) halt("ERROR:  UNKNOWN BEARING TYPE IS FOUND");
  if (kb == 4 && kg != 10 && kg != 12) halt("ERROR: KG SHOULD BE 10 or 12 FOR SHDR BEARINGS");
  evaluate(kRows[kb != 4 ? kb - 1 : (kg == 10 ? kHighDamping10 : kHighDamping12)], g, sk);
  if (kb != 4) scaleGrade(kg, sk);
}

void bearprm1(std::int32_t kb, std::int32_t kg, double g, BearSkeleton &sk) {
  bearprm0(kb, kg, g, sk);
}

BearDebugFile::BearDebugFile(std::string path) : path_(std::move(path)) {}

LineSink &BearDebugFile::sink() {
  if (!unit.isOpen() && !unit.openWrite(path_))
    stopRun(StopTo::both, {" ** file error: cannot open the bearing debug file " + path_});
  return unit;
}

BearDebugStep beardbg(BearDebugFile &dbg, std::int32_t kb, std::int32_t kg, std::int32_t unit,
                      double t, double a, double du, double &k, std::int32_t &s, double &u0,
                      double &f, double &umax, double &x1, double &x2) {
  if (kb > 7) return BearDebugStep::noAction;
  if (kb == 7) return BearDebugStep::gapSpringNotAvailable;
  bearing::step(bearprm0, dbg.sink(), kb, kg, unit, t, a, du, k, s, u0, f, umax, x1, x2);
  return BearDebugStep::stepped;
}

} // namespace tamos
