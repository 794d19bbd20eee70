/*
 * Derives a fibre-beam section's properties from its cells. It computes the modulus-weighted area,
 * first and second moments, torsion and warping constants, all referred to the first record's
 * material, and then the bounding extents of the blocks. Cells are read through SectionRecords,
 * with the nb block records first and the deck records after them. Materials come from rows of the
 * real material table. The results go into the property's real words, so cell positions, areas and
 * torsion or warping values must already be filled in.
 */
#include <algorithm>
#include <cmath>

#include "setup/sections.hpp"

namespace tamos {

namespace {
// Reads one real word from material mat's row; lmreal is passed on to materialRow to locate that
// row.
double matField(Span<const double> rmtab, std::int32_t lmreal, std::int32_t mat,
                MatReal::Word field) {
  return materialRow(rmtab, lmreal, mat).field(field);
}
// Cells of record r: a block holds along times across cells, a deck record holds across cells, and
// a negative count is taken as none.
std::int32_t recCells(const SectionRecords &s, std::int32_t r) {
  return r <= s.nb ? s.block(r).along() * s.block(r).across() : std::max(s.block(r).across(), 0);
}
} // namespace

void secprop(Span<double> rp, const SectionRecords &s, Span<const double> rmtab,
             std::int32_t lmreal) {
  const std::int32_t nrec = s.nb + s.nd;
  // The properties are referred to the material of the section's first record; a section
  // without records has none.
  double e0 = 0, g0 = 0;
  if (nrec > 0) {
    e0 = matField(rmtab, lmreal, s.recMat(1), MatReal::Modulus);
    g0 = matField(rmtab, lmreal, s.recMat(1), MatReal::ShearModulus);
  }

  // A non-positive reference modulus, including the no-record case, skips the integrals. Every
  // weighted sum is divided by e0, so each property is the equivalent for the reference material.
  if (e0 > 0) {
    double sa = 0, sz = 0, sy = 0, szz = 0, syy = 0, syz = 0;
    // Each cell adds its area scaled by its own record's modulus. For example, a cell of area 2 in
    // a material twice as stiff as the first adds 2*2*e0 to sa, and so 4 to the area.
    for (std::int32_t r = 1; r <= nrec; ++r) {
      const double e = matField(rmtab, lmreal, s.recMat(r), MatReal::Modulus);
      for (std::int32_t k = 1; k <= recCells(s, r); ++k) {
        const double y = s.cell(r, k).y(), z = s.cell(r, k).z(), ea = e * s.cell(r, k).area();
        sa += ea;
        sz += ea * z;
        sy += ea * y;
        szz += ea * z * z;
        syy += ea * y * y;
        syz += ea * y * z;
      }
    }
    const bool thin = s.kind == 1 || s.kind == 2;
    double tors = 0, warp = 0;
    // Only block records enter the torsion and warping sums; deck cells add axial terms alone.
    // Kind 0 uses each cell's polar moment about the origin. The thin kinds use the stored torsion
    // values with z subtracted and y added, together with the square of the warping value.
    if (s.kind == 0 || thin) {
      for (std::int32_t r = 1; r <= s.nb; ++r) {
        const double e = matField(rmtab, lmreal, s.recMat(r), MatReal::Modulus);
        const double g = matField(rmtab, lmreal, s.recMat(r), MatReal::ShearModulus);
        for (std::int32_t k = 1; k <= recCells(s, r); ++k) {
          const double y = s.cell(r, k).y(), z = s.cell(r, k).z(), area = s.cell(r, k).area();
          if (thin) {
            const double gy = s.cell(r, k).torsionY() - z, gz = s.cell(r, k).torsionZ() + y;
            const double wn = s.cell(r, k).warping();
            tors += g * area * (gy * gy + gz * gz);
            warp += e * area * wn * wn;
          } else {
            tors += g * area * (y * y + z * z);
          }
        }
      }
    }
    rp(PropReal::Area) = sa / e0;
    rp(PropReal::FirstMomentY) = sz / e0;
    rp(PropReal::FirstMomentZ) = sy / e0;
    rp(PropReal::InertiaY) = szz / e0;
    rp(PropReal::InertiaZ) = syy / e0;
    rp(PropReal::InertiaYZ) = syz / e0;
    // Torsion is divided by the first shear modulus only when that modulus exceeds 1e-6; otherwise
    // the G-weighted sum is kept as it is.
    rp(PropReal::Torsion) = g0 > 1e-6 ? tors / g0 : tors;
    rp(PropReal::Warping) = warp / e0;
  } else {
    // Without a positive reference modulus a fixed set of property words is zeroed; the extents
    // below are still set.
    for (int w : {1, 2, 3, 4, 5, 6, 7, 15}) rp(w) = 0;
  }

  // Extents of the blocks: a straight wall as centred on its reference line with its second
  // thickness at both ends, an arc by points on its outer radius.
  double ymin = 1e50, zmin = 1e50, ymax = -1e50, zmax = -1e50;
  auto take = [&](double y, double z) {
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
  };
  // Deck records do not enter the extents, and with no blocks the limits keep their starting
  // values.
  for (std::int32_t r = 1; r <= s.nb; ++r) {
    if (s.recKind(r) == kArc) {
      const double th1 = s.rw(r, BlockReal::Angle1), r2 = s.rw(r, BlockReal::Radius2),
                   th2 = s.rw(r, BlockReal::Angle2);
      const double yc = s.rw(r, BlockReal::ArcCentreY), zc = s.rw(r, BlockReal::ArcCentreZ);
      const std::int32_t nw = s.block(r).across();
      // Takes nw + 1 points on the outer radius r2, from th1 to th2 inclusive.
      for (std::int32_t i = 0; i <= nw; ++i) {
        const double th = th1 + i * (th2 - th1) / nw;
        take(yc + r2 * std::cos(th), zc + r2 * std::sin(th));
      }
      continue;
    }
    const double y1 = s.rw(r, BlockReal::Y1), z1 = s.rw(r, BlockReal::Z1),
                 y2 = s.rw(r, BlockReal::Y2), z2 = s.rw(r, BlockReal::Z2);
    const double t2 = s.rw(r, BlockReal::Thickness2);
    // For a wall from (0,0) to (4,0) with t2 = 2: cy = 1, cz = 0, a = 0 and b = 1. The corners are
    // then (0,-1), (0,1), (4,-1) and (4,1), giving width 4 and height 2.
    const double len = std::sqrt((y2 - y1) * (y2 - y1) + (z2 - z1) * (z2 - z1));
    const double cy = (y2 - y1) / len, cz = (z2 - z1) / len;
    const double a = 0.5 * cz * t2, b = 0.5 * cy * t2;
    take(y1 + a, z1 - b);
    take(y1 - a, z1 + b);
    take(y2 + a, z2 - b);
    take(y2 - a, z2 + b);
  }
  rp(PropReal::Width) = ymax - ymin;
  rp(PropReal::Height) = zmax - zmin;
  rp(PropReal::CentreY) = (ymin + ymax) / (ymin - ymax);
  rp(PropReal::CentreZ) = (zmin + zmax) / (zmin - zmax);
}

} // namespace tamos
