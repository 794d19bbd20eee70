// Integration tables of the shells: the in-plane Gauss points of the four-node shell and the
// eleven thickness rules.
#include <cmath>

#include "shell/shell.hpp"

namespace tamos {

namespace {

// The n-point Gauss-Legendre rule, points ascending, by Newton's method on P_n from the usual
// first guesses; symmetric pairs are mirrored and an odd rule's centre is exactly 0.
void legendre(int n, double *x, double *w) {
  const double pi = std::acos(-1.0);
  for (int i = 1; i <= (n + 1) / 2; ++i) {
    double z = std::cos(pi * (i - 0.25) / (n + 0.5));
    double dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-16) break;
    }
    if (2 * i - 1 == n) z = 0.0;
    double p0 = 1.0, p1 = z; // derivative at the converged point
    for (int k = 2; k <= n; ++k) {
      const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
      p0 = p1;
      p1 = p2;
    }
    dp = n == 1 ? 1.0 : n * (z * p1 - p0) / (z * z - 1.0);
    const double wi = 2.0 / ((1.0 - z * z) * dp * dp);
    x[i - 1] = -z;
    x[n - i] = z;
    w[i - 1] = w[n - i] = wi;
  }
}

} // namespace

void gaustab(IntegrationTables &t) {
  static constexpr std::int32_t kCounts[11] = {1, 2, 3, 3, 4, 5, 7, 8, 9, 10, 11};
  for (int r = 0; r < 11; ++r) t.counts[r] = kCounts[r];

  constexpr double a = 0.5773502691896257, b = 1.7320508075688772;
  const double gx[4] = {-a, a, a, -a}, ge[4] = {-a, -a, a, a};
  const double ex[4] = {-b, b, b, -b}, ee[4] = {-b, -b, b, b};
  for (int k = 0; k < 4; ++k) {
    t.gpxi[k] = gx[k];
    t.gpeta[k] = ge[k];
    t.exxi[k] = ex[k];
    t.exeta[k] = ee[k];
  }

  for (int k = 0; k < 121; ++k) t.pos[k] = t.wgt[k] = 0.0;
  auto row = [&](int r, int k) -> int { return 11 * (r - 1) + k - 1; };
  auto set = [&](int r, int k, double x, double w) {
    t.pos[row(r, k)] = x;
    t.wgt[row(r, k)] = w;
  };
  // Rows 1 to 4 in closed form.
  set(1, 1, 0.0, 2.0);
  set(2, 1, -a, 1.0);
  set(2, 2, a, 1.0);
  constexpr double c3 = 0.7745966692414834;
  set(3, 1, -c3, 5.0 / 9.0);
  set(3, 2, 0.0, 8.0 / 9.0);
  set(3, 3, c3, 5.0 / 9.0);
  set(4, 1, -1.0, 1.0 / 3.0);
  set(4, 2, 0.0, 4.0 / 3.0);
  set(4, 3, 1.0, 1.0 / 3.0);
  // Row 6: the 5-point Gauss-Lobatto rule.
  const double l5 = std::sqrt(3.0 / 7.0);
  set(6, 1, -1.0, 0.1);
  set(6, 2, -l5, 49.0 / 90.0);
  set(6, 3, 0.0, 32.0 / 45.0);
  set(6, 4, l5, 49.0 / 90.0);
  set(6, 5, 1.0, 0.1);
  // Rows 5 and 7 to 11: Gauss-Legendre rules of 4 and 7 to 11 points.
  for (int r : {5, 7, 8, 9, 10, 11}) legendre(kCounts[r - 1], t.pos + row(r, 1), t.wgt + row(r, 1));
}

} // namespace tamos

namespace tamos {

const IntegrationTables &shellRules() {
  static const IntegrationTables tables = [] {
    IntegrationTables t;
    gaustab(t);
    return t;
  }();
  return tables;
}

} // namespace tamos
