// Shells: the integration tables that the analysis drivers fill at their start and hand down to
// the shell loops and the pressure load.
#pragma once

#include <cstdint>

#include "common/span.hpp"

namespace tamos {

// The shell integration tables of one analysis driver.
struct IntegrationTables {
  // Natural coordinates of the 2 x 2 in-plane Gauss points of the four-node shell, in the order
  // (-a, -a), (a, -a), (a, a), (-a, a), a = 1/sqrt(3).
  double gpxi[4] = {}, gpeta[4] = {};
  // The same pairs with sqrt(3) in place of a: the corners in units of a.
  double exxi[4] = {}, exeta[4] = {};
  // Thickness rules, rows 1 to 11 of 11 places each: point k of row r at place 11 (r - 1) + k
  // (0-based 11 (r - 1) + k - 1), positions from -1 (bottom face) to +1, most negative first;
  // places beyond a row's count hold 0.
  double pos[121] = {}, wgt[121] = {};
  // Points of each row: 1, 2, 3, 3, 4, 5, 7, 8, 9, 10, 11. Rows 4 (3 points) and 6 (5 points)
  // are Gauss-Lobatto rules, the others Gauss-Legendre.
  std::int32_t counts[11] = {};
};

// Fills every table.
void gaustab(IntegrationTables &t);

// Bilinear shape functions of the four-node shell at the 2 x 2 Gauss points, for the pressure
// load: 16 values each, node a at point k at 0-based place 4 (k - 1) + a - 1. Nodes a = 1 to 4
// at (xi, eta) = (1, 1), (-1, 1), (-1, -1), (1, -1); points k = 1 to 4 at (g, g), (-g, g),
// (-g, -g), (g, -g) with g = 0.5773502691896 (13 digits).
struct ShapeTablesQ4 {
  double n[16] = {}, dxi[16] = {}, deta[16] = {};
};

void shpq4(ShapeTablesQ4 &t);

// N, dN/dxi and dN/deta (4 values each, nodes in the order above) at (xi, eta).
void shpq4p(double xi, double eta, Span<double> n, Span<double> dxi, Span<double> deta);

} // namespace tamos
