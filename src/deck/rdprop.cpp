// Readers of the beam and truss properties: /prop, /gpro, /gtru and /extr.
#include "common/fields.hpp"
#include "deck/reader.hpp"

namespace tamos {

// Reads one /prop card and builds a property record of kind 10 from it. Columns 1-150 are echoed
// to the listing, and beamConstants checks the four section constants before the record exists.
// The shear factors are always 1, because /prop has no field for them.
void rdprop(CardStream &in, DeckState &s) {
  const Card &c = in.next();
  listing().putLine(c.cols(1, 150));
  FieldCursor f(c);
  // The cursor moves ten columns per field: id in 1-10, material in 11-20, then area, Iy, Iz and
  // torsion in 21-60.
  const std::int32_t id = f.i(10), mat = f.i(10);
  const double area = f.r(10), iy = f.r(10), iz = f.r(10), tor = f.r(10);
  // Read by absolute column rather than by the cursor, which stops at column 60. A nonzero value
  // is passed to readVvec as its flag.
  const bool flag = intAt(c, 76, 5) != 0;
  beamConstants(s, "prop", id, c.line, area, iy, iz, tor);
  const std::int32_t p = newProperty(in, s, id, 10);
  const PropRecord pr = propRecord(s, p);
  pr.word(PropInt::Material) = mat;
  pr.real(PropReal::Area) = area;
  pr.real(PropReal::InertiaY) = iy;
  pr.real(PropReal::InertiaZ) = iz;
  pr.real(PropReal::Torsion) = tor;
  pr.real(PropReal::ShearY) = 1.0;
  pr.real(PropReal::ShearZ) = 1.0;
  // pinCode reads its field from column 61, between the reals and the flag.
  pr.word(PropInt::Pins) = pinCode(c, 61, id, s);
  if (const Card *v = readVvec(in, s, p, flag)) {
    // Columns 31-60 are read and have no effect.
    noEffectInt(*v, 31, 10);
    noEffectReal(*v, 41, 10);
    noEffectReal(*v, 51, 10);
  }
}

// Each general property may take a second card, chosen by the integer in columns 81-85. Without
// that card, the pins and InertiaYZ are not written, and readVvec gets a false flag.
void rdgpro(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), mat = f.i(10);
    // The card order (area, Iy, Iz, torsion, then the two first moments) differs from the record
    // order. beamConstants checks only the first four values.
    const double w1 = f.r(10), w4 = f.r(10), w5 = f.r(10), w7 = f.r(10), w2 = f.r(10), w3 = f.r(10);
    const bool flag2 = f.i(5) != 0;
    beamConstants(s, "gpro", id, f.line(), w1, w4, w5, w7);
    const std::int32_t p = newProperty(in, s, id, 10);
    const PropRecord pr = propRecord(s, p);
    pr.word(PropInt::Material) = mat;
    pr.real(PropReal::Area) = w1;
    pr.real(PropReal::FirstMomentY) = w2;
    pr.real(PropReal::FirstMomentZ) = w3;
    pr.real(PropReal::InertiaY) = w4;
    pr.real(PropReal::InertiaZ) = w5;
    pr.real(PropReal::Torsion) = w7;
    pr.real(PropReal::ShearY) = 1.0;
    pr.real(PropReal::ShearZ) = 1.0;
    bool flag3 = false;
    if (flag2) {
      const Card &c2 = in.next();
      FieldCursor g(c2);
      const double w6 = g.r(10), w8 = g.r(10), w9 = g.r(10);
      g.noEffectI(10); // columns 31-60 have no effect
      g.noEffectR(10);
      g.noEffectR(10);
      pr.real(PropReal::InertiaYZ) = w6;
      // A shear factor of 0 or less falls back to 1.0; for example, w8 = 0 stores 1.0.
      pr.real(PropReal::ShearY) = w8 > 0 ? w8 : 1.0;
      pr.real(PropReal::ShearZ) = w9 > 0 ? w9 : 1.0;
      pr.word(PropInt::Pins) = pinCode(c2, 61, id, s);
      flag3 = intAt(c2, 76, 5) != 0;
    }
    // Called even when flag3 is false, and its result is not used.
    readVvec(in, s, p, flag3);
  }
}

// Reads truss properties with three material ids in columns 11-40 and area and shear factors in
// 41-70. sectionConstant checks the area, which sits at column 41.
void rdgtru(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), m1 = f.i(10), m2 = f.i(10), m3 = f.i(10);
    const double r1 = f.r(10), r2 = f.r(10), r3 = f.r(10);
    const std::int32_t variant = f.i(10);
    const bool flag = f.i(5) != 0;
    sectionConstant(s, "gtru", id, f.line(), 41, "area", r1);
    // A variant of 0 gives kind 11. Any other value, negative included, gives kind 111.
    const std::int32_t p = newProperty(in, s, id, variant == 0 ? 11 : 111);
    const PropRecord pr = propRecord(s, p);
    pr.word(PropInt::Material) = m1;
    pr.word(PropInt::Material2) = m2;
    pr.word(PropInt::Material3) = m3;
    pr.real(PropReal::Area) = r1;
    pr.real(PropReal::ShearY) = r2 > 0 ? r2 : 1.0;
    pr.real(PropReal::ShearZ) = r3 > 0 ? r3 : 1.0;
    if (const Card *v = readVvec(in, s, p, flag)) {
      noEffectInt(*v, 31, 10); // columns 31-60 have no effect
      noEffectReal(*v, 41, 10);
      noEffectReal(*v, 51, 10);
    }
  }
}

// Reads /extr properties of kind 50. The five reals are stored in card order from Extr::Modulus
// onward, columns 71-80 are skipped, and the flag sits in 81-85.
void rdextr(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), word1 = f.i(10);
    double w[5];
    for (double &v : w) v = f.r(10);
    f.skip(10);
    const bool flag = f.i(5) != 0;
    // w[3], the fourth real starting at column 51, is the value checked as the area.
    sectionConstant(s, "extr", id, f.line(), 51, "area", w[3]);
    const std::int32_t p = newProperty(in, s, id, 50);
    const PropRecord pr = propRecord(s, p);
    pr.word(PropInt::Direction) = word1;
    for (int k = 0; k < 5; ++k) pr.reals()(PropReal::Extr::Modulus + k) = w[k];
    readVvec(in, s, p, flag);
  }
}

} // namespace tamos
