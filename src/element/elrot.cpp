/*
 * Builds each element's local frame from its end nodes and an orientation vector. elrot makes a
 * 6x6 block-diagonal rotation whose columns are the unit local x, y and z axes, once for the
 * translations and once for the rotations. setori runs it over elements 1..numel and keeps each
 * element's local y and z axes. elrot's status tells which length was at most kTiny: 1 the
 * element, 2 the vector, 3 the vector along the element.
 */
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
  // ey is perpendicular to both v and ex, and ez = ex × ey is v's part across the element,
  // normalized: v lies in the local x-z plane on the +z side.
  const V3 w = cross(scaled(vv, 1.0 / vlen), ex);
  const double wlen = norm(w);
  // wlen is the sine of the angle between v and the element, so a vector within about 1e-8 radians
  // of the axis is rejected.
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
    // Axis c fills column b + c, rows b+1..b+3: for example ey (c = 2, b = 3) fills rows 4..6 of
    // column 5.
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
    const Span<const std::int32_t> ends = rowOf<RowWords::kElemNodes>(lnods, e);
    const Span<const double> xi = xyzOf(coord, ends(1)), xj = xyzOf(coord, ends(2));
    const std::int64_t p = elemRef(lpros, e).property();
    std::int32_t status = 0;
    elrot(t, xi(1), xi(2), xi(3), xj(1), xj(2), xj(3), orientationOf(vvec, p), status);
    // The local y and z axes, once for each end.
    const Span<double> d1 = rowOf<RowWords::kElemVectors>(dvec1, e);
    const Span<double> d2 = rowOf<RowWords::kElemVectors>(dvec2, e);
    for (int c = 1; c <= 3; ++c) {
      // Column 2 of t is ey and column 3 is ez; each is written into words 1..3 and again into
      // 4..6.
      d1(c) = d1(3 + c) = t(c, 2);
      d2(c) = d2(3 + c) = t(c, 3);
    }
  }
}

} // namespace tamos
