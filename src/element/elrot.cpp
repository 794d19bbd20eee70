#include <cmath>

#include "element/element.hpp"

namespace tamos {

namespace {
constexpr double kTiny = 1e-8;

struct V3 {
  double x, y, z;
};
V3 cross(const V3 &a, const V3 &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(const V3 &a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
V3 scaled(const V3 &a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
} // namespace

void elrot(Mat<6, 6> &t, double x1, double y1, double z1, double x2, double y2, double z2,
           Span<const double> v, std::int32_t &status) {
  const V3 d{x2 - x1, y2 - y1, z2 - z1};
  const double len = norm(d);
  if (len <= kTiny) {
    status = 1;
    return;
  }
  const V3 ex = scaled(d, 1.0 / len);
  const V3 vv{v[0], v[1], v[2]};
  const double vlen = norm(vv);
  if (vlen <= kTiny) {
    status = 2;
    return;
  }
  const V3 w = cross(scaled(vv, 1.0 / vlen), ex);
  const double wlen = norm(w);
  if (wlen <= kTiny) {
    status = 3;
    return;
  }
  const V3 ey = scaled(w, 1.0 / wlen);
  const V3 ez = cross(ex, ey);
  status = 0;
  t = Mat<6, 6>{};
  const V3 *axes[3] = {&ex, &ey, &ez};
  for (int c = 1; c <= 3; ++c) {
    const V3 &a = *axes[c - 1];
    for (int b = 0; b <= 3; b += 3) {
      t(b + 1, b + c) = a.x;
      t(b + 2, b + c) = a.y;
      t(b + 3, b + c) = a.z;
    }
  }
}

void setori(Span<double> dvec1, Span<double> dvec2, Span<const double> coord,
            Span<const double> vvec, Span<const std::int32_t> lpros, Span<const std::int32_t> lnods,
            std::int32_t numel) {
  // The model checks reject degenerate elements before an analysis starts; should one come
  // through anyway, it takes the frame of the element before it (zero for the first).
  Mat<6, 6> t;
  for (std::int32_t e = 1; e <= numel; ++e) {
    const std::int64_t i = lnods(2 * e - 1), j = lnods(2 * e);
    const std::int64_t p = lpros(2 * e - 1);
    std::int32_t status = 0;
    elrot(t, coord(3 * i - 2), coord(3 * i - 1), coord(3 * i), coord(3 * j - 2), coord(3 * j - 1),
          coord(3 * j), vvec.sub(3 * (p - 1), 3), status);
    for (int c = 1; c <= 3; ++c) {
      dvec1(6 * e - 6 + c) = dvec1(6 * e - 3 + c) = t(c, 2);
      dvec2(6 * e - 6 + c) = dvec2(6 * e - 3 + c) = t(c, 3);
    }
  }
}

} // namespace tamos
