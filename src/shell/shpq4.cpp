// Bilinear shape functions of the four-node shell at the 2 x 2 Gauss points.
#include "shell/shell.hpp"

namespace tamos {

void shpq4p(double xi, double eta, Span<double> n, Span<double> dxi, Span<double> deta) {
  const double p = 1.0 + xi, m = 1.0 - xi, q = 1.0 + eta, r = 1.0 - eta;
  // Products in this order; negated values as 0 minus the term.
  n(1) = q * (p * 0.25);
  n(2) = q * (m * 0.25);
  n(3) = r * (m * 0.25);
  n(4) = r * (p * 0.25);
  dxi(1) = q * 0.25;
  dxi(2) = 0.0 - q * 0.25;
  dxi(3) = r * -0.25;
  dxi(4) = 0.0 - r * -0.25;
  deta(1) = p * 0.25;
  deta(2) = m * 0.25;
  deta(3) = 0.0 - m * 0.25;
  deta(4) = 0.0 - p * 0.25;
}

void shpq4(ShapeTablesQ4 &t) {
  constexpr double g = 0.5773502691896;
  constexpr double xi[4] = {g, -g, -g, g};
  constexpr double eta[4] = {g, g, -g, -g};
  for (int k = 0; k < 4; ++k)
    shpq4p(xi[k], eta[k], Span<double>(t.n + 4 * k, 4), Span<double>(t.dxi + 4 * k, 4),
           Span<double>(t.deta + 4 * k, 4));
}

} // namespace tamos
