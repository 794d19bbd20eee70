// Tension softening line shared by the concrete laws of this folder.
#pragma once

namespace tamos::softening {

// Stress on the softening envelope at the softening strain h: the line from (0, ft et1/(et1 -
// et0)) falling to zero at h = et1, never below the residual 0.01 ft, and the residual beyond
// et1. A line of zero length (et1 = et0, which the material cards can give when et0 is left to
// its default) drops at once to the residual.
inline double stress(double h, double ft, double et0, double et1) {
  const double residual = 0.01 * ft;
  if (h > et1 || et1 == et0) return residual;
  const double line = (et1 - h) * ft / (et1 - et0);
  return line > residual ? line : residual;
}

} // namespace tamos::softening
