/*
 * Builds unit vectors from differences and cross products of 3-vectors, and from them the corner
 * normals of each shell. shaxes gathers a shell's corner coordinates and property reals, and
 * shnorm crosses unit edge vectors at each corner. Every unit vector passes through unitOf, and
 * shnorm checks its flag after each step before going on.
 */
#include "element/vecaxes.hpp"

#include <cmath>

#include "common/records.hpp"

namespace tamos {

namespace {
// Divides by the Euclidean length: d = (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). Only an
// exactly zero length takes the flag path.
void unitOf(const double (&d)[3], Vec3Out c, std::int32_t &flag) {
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len == 0.0) {
    for (int k = 0; k < 3; ++k) c[k] = d[k];
    flag = 1;
    return;
  }
  for (int k = 0; k < 3; ++k) c[k] = d[k] / len;
  flag = 0;
}
} // namespace

void zerov(Span<double> a, std::int64_t n) {
  for (std::int64_t k = 1; k <= n; ++k) a(k) = 0.0;
}

void unitdif(Vec3In a, Vec3In b, Vec3Out c, std::int32_t mode, std::int32_t &flag) {
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = mode == 2 ? a[k] + b[k] : a[k] - b[k];
  unitOf(d, c, flag);
}

void unitcrs(Vec3In a, Vec3In b, Vec3Out c, std::int32_t &flag) {
  const double d[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  unitOf(d, c, flag);
}

void shnorm(std::span<const double, 12> x, std::span<double, 12> normals,
            std::span<double, 4> thickness, Span<const double> rprop,
            std::span<const std::int32_t, 4> nodes, std::int32_t &flag) {
  // Corner k counts from 1, and normal(k) views into normals, so results are written in place.
  auto corner = [&](int k) { return Vec3In(x.subspan(3 * (k - 1), 3)); };
  auto normal = [&](int k) { return Vec3Out(normals.subspan(3 * (k - 1), 3)); };
  double e12[3], e23[3], e14[3], e43[3];
  unitdif(corner(2), corner(1), e12, 1, flag);
  if (flag == 1) return;
  unitdif(corner(3), corner(2), e23, 1, flag);
  if (flag == 1) return;
  unitdif(corner(4), corner(1), e14, 1, flag);
  if (flag == 1) return;
  unitcrs(e12, e14, normal(1), flag);
  if (flag == 1) return;
  unitcrs(e12, e23, normal(2), flag);
  if (flag == 1) return;
  // For a triangle the edge from corner 4 to corner 3 has zero length, so corner 3 crosses e14
  // with e23 and corner 4 copies that normal.
  if (nodes[2] == nodes[3]) {
    unitcrs(e14, e23, normal(3), flag);
    if (flag == 1) return;
    for (int k = 0; k < 3; ++k) normals[9 + k] = normals[6 + k];
  } else {
    unitdif(corner(3), corner(4), e43, 1, flag);
    if (flag == 1) return;
    unitcrs(e43, e23, normal(3), flag);
    if (flag == 1) return;
    unitcrs(e43, e14, normal(4), flag);
    if (flag == 1) return;
  }
  // Reached only when every normal succeeded; rprop counts its words from 1.
  for (int k = 0; k < 4; ++k) thickness[k] = rprop(9 + k);
}

void shaxes(Span<const double> coord0, Span<const double> rptab, Span<const std::int32_t> lpros4,
            Span<const std::int32_t> lnods4, Span<double> shax, Span<double> shthk,
            std::int32_t numels, std::int32_t lpreal, std::int32_t &flag) {
  // A failing shell does not stop the loop.
  for (std::int32_t e = 1; e <= numels; ++e) {
    double x[12];
    std::int32_t nodes[4];
    const Span<const std::int32_t> corners = rowOf<RowWords::kShellNodes>(lnods4, e);
    for (int k = 0; k < 4; ++k) {
      nodes[k] = corners[k];
      const Span<const double> xk = xyzOf(coord0, nodes[k]);
      for (int c = 0; c < 3; ++c) x[3 * k + c] = xk[c];
    }
    const std::int32_t p = elemRef(lpros4, e).property();
    const PropView<const std::int32_t, const double> prop({}, rptab, {}, 0, lpreal, p);
    // The row lengths kShellNormals and kShellThickness must equal the fixed extents 12 and 4 of
    // these spans.
    shnorm(x,
           std::span<double, 12>(rowOf<RowWords::kShellNormals>(shax, e).data(),
                                 RowWords::kShellNormals),
           std::span<double, 4>(rowOf<RowWords::kShellThickness>(shthk, e).data(),
                                RowWords::kShellThickness),
           prop.reals(), nodes, flag);
  }
}

} // namespace tamos
