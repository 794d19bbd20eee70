// Gauss-Legendre rules of one to three points for the three-node beams.
#include "element/element.hpp"

namespace tamos {

void gauss3(Gauss3Rules &g) {
  auto &w = g.w;
  auto &x = g.x;
  for (int i = 0; i < 3; ++i)
    for (int n = 0; n < 3; ++n) w[i][n] = x[i][n] = 0.0;
  w[0][0] = 2.0;
  w[0][1] = w[1][1] = 1.0;
  x[0][1] = -0.5773502691896;
  x[1][1] = 0.5773502691896;
  w[0][2] = w[1][2] = 5.0 / 9.0;
  w[2][2] = 8.0 / 9.0;
  x[0][2] = -0.774596669241483;
  x[1][2] = 0.774596669241483;
}

} // namespace tamos
