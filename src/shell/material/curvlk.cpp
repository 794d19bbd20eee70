// Hardening curve lookup of the von Mises layers.
#include "shell/material/layerlaw.hpp"

namespace tamos {

void curvlk(std::span<const double, 4> x, std::span<const double, 4> y, double q, double &value,
            double &slope) {
  // Points of the curve: x(3) = 0 ends it after two points, x(4) = 0 after three.
  const int n = x[2] == 0.0 ? 2 : (x[3] == 0.0 ? 3 : 4);
  int k = 2; // the segment ends at point k (1-based)
  if (q > x[1]) {
    k = n;
    for (int j = 3; j <= n; ++j) {
      if (q <= x[j - 1]) {
        k = j;
        break;
      }
    }
  }
  slope = (y[k - 1] - y[k - 2]) / (x[k - 1] - x[k - 2]);
  // Beyond the last point the last segment goes on from that point; inside or below the first
  // point a segment is measured from its start.
  if (q > x[n - 1])
    value = y[n - 1] + slope * (q - x[n - 1]);
  else
    value = y[k - 2] + slope * (q - x[k - 2]);
}

} // namespace tamos
