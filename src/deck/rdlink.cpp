// Readers of the link and spring properties: /scal, /nspr, /gap, /nsp2, /hsup, /pcca, /pivo,
// /dans, /oons and /take.
//
// Each reader takes the main card, starts the property record, stores the card's words and then
// fetches the continuation cards its flags announce, the same ones the pre-scan copied.
// Values that a link law divides by are checked once the defaults are applied; a bad one is a
// counted input error, and the property is stored all the same.
#include <algorithm>
#include <cmath>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {

// A property value that a link law divides by; the message names the property's main card.
void badValue(DeckState &s, const char *kw, std::int32_t id, std::int32_t p, const char *what) {
  fput(listing(), "(' ** error ** /',a4,' property',i10,': ',a)", kw, id, what);
  putCardLine(s.m.lines, CardLines::props, p);
  ++s.ierr;
}

// The first stiffness of the links with play: the laws divide the force by it.
void checkFirstStiffness(DeckState &s, const char *kw, std::int32_t id, std::int32_t p) {
  if (rpt(s, p, 2) == 0.0) badValue(s, kw, id, p, "the first stiffness k1 may not be 0");
}

// The one local direction of the one-dof springs and links: their element routines act on it.
void checkDirection(DeckState &s, const char *kw, std::int32_t id, std::int32_t p) {
  if (ipt(s, p, 1) < 1 || ipt(s, p, 1) > 6)
    badValue(s, kw, id, p, "the local direction must lie from 1 to 6");
}

// Column c (1..3) of row r of the nonlinear-spring curve table.
double &nspCell(DeckState &s, std::int64_t r, int c) {
  return s.m.nsptb(static_cast<std::int64_t>(c - 1) * s.cp.nsptab + r);
}

// /pcca and /pivo share their card; only the type code and the sign of the play differ.
void rdplay(CardStream &in, DeckState &s, std::int32_t ncard, const char *kw, std::int32_t type,
            bool absPlay) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), dir = f.i(10);
    double r[4];
    for (double &v : r) v = f.r(10);
    const bool flag = f.i(5) != 0;
    const std::int32_t p = newProperty(in, s, id, type);
    ipt(s, p, 1) = dir;
    rpt(s, p, 1) = absPlay ? std::fabs(r[0]) : r[0];
    for (int k = 2; k <= 4; ++k) rpt(s, p, k) = r[k - 1];
    readVvec(in, s, p, flag);
    checkDirection(s, kw, id, p);
    checkFirstStiffness(s, kw, id, p);
  }
}

// /dans and /oons share their card: an integer and six reals, stored pairwise exchanged.
struct SixReals {
  std::int32_t id, word1;
  double r[7]; // r[1] .. r[6]
  bool flag;
};

SixReals readSix(const Card &c) {
  FieldCursor f(c);
  SixReals v{};
  v.id = f.i(10);
  v.word1 = f.i(10);
  for (int k = 1; k <= 6; ++k) v.r[k] = f.r(10);
  v.flag = f.i(5) != 0;
  return v;
}

} // namespace

void rdscal(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), variant = f.i(10);
    double w[6];
    for (double &v : w) v = f.r(10);
    const bool flag = f.i(5) != 0;
    const std::int32_t p = newProperty(in, s, id, variant == 0 ? 1 : variant == 1 ? 2 : 22);
    for (int k = 1; k <= 6; ++k) rpt(s, p, k) = w[k - 1];
    if (const Card *v = readVvec(in, s, p, flag)) {
      rpt(s, p, 7) = std::fabs(realAt(*v, 31, 10));
      rpt(s, p, 8) = std::fabs(realAt(*v, 41, 10));
    }
  }
}

void rdnspr(CardStream &in, DeckState &s) {
  FieldCursor f(in.next());
  const std::int32_t id = f.i(10), word1 = f.i(10);
  double w[3];
  for (double &v : w) v = f.r(10);
  const std::int32_t points = std::max<std::int32_t>(f.i(10), 2);
  const bool flag = f.i(5) != 0;
  const std::int32_t p = newProperty(in, s, id, 3);
  ipt(s, p, 1) = word1;
  for (int k = 1; k <= 3; ++k) rpt(s, p, k) = w[k - 1];
  ipt(s, p, 2) = points;
  readVvec(in, s, p, flag);

  // The curve: three values per point, two points per card, in the next free rows.
  const std::int32_t r0 = s.c.spRows;
  if (static_cast<std::int64_t>(r0) + points > s.cp.nsptab ||
      3 * static_cast<std::int64_t>(s.cp.nsptab) > s.m.nsptb.size())
    stopRun(StopTo::both, {" ** error ** /nspr: more curve points than the pre-scan counted"});
  ipt(s, p, 4) = r0;
  for (std::int32_t j = 1; j <= points; j += 2) {
    const Card &c = in.next();
    for (std::int32_t q = j; q <= std::min(j + 1, points); ++q)
      for (int col = 1; col <= 3; ++col)
        nspCell(s, r0 + q, col) = realAt(c, 1 + 30 * (q - j) + 10 * (col - 1), 10);
  }
  s.c.spRows = r0 + points;

  checkDirection(s, "nspr", id, p);
  // The spring law divides by k1 - k2 = (p3 - 1) k2, and interpolates the end segments of the
  // curve between distinct abscissae (an interior repeat is a step and is never interpolated).
  if (rpt(s, p, 3) == 1.0) badValue(s, "nspr", id, p, "the stiffness ratio p3 may not be 1");
  if (nspCell(s, r0 + 1, 1) == nspCell(s, r0 + 2, 1))
    badValue(s, "nspr", id, p, "the first two curve points have the same abscissa");
  if (points > 2 && nspCell(s, r0 + points - 1, 1) == nspCell(s, r0 + points, 1))
    badValue(s, "nspr", id, p, "the last two curve points have the same abscissa");
}

void rdgap(CardStream &in, DeckState &s) {
  FieldCursor f(in.next());
  const std::int32_t id = f.i(10);
  const double r1 = f.r(10), r2 = f.r(10);
  double v[3];
  for (double &x : v) x = f.r(10);
  const bool second = f.i(5) > 0;
  const std::int32_t p = newProperty(in, s, id, 6);
  rpt(s, p, 1) = r1;
  rpt(s, p, 2) = r2;
  if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= 1e-15) {
    v[0] = 1.0;
    v[1] = 0.0;
    v[2] = 1.0;
  }
  for (int k = 1; k <= 3; ++k) vvc(s, p, k) = v[k - 1];
  if (second) {
    FieldCursor g(in.next());
    for (int k = 3; k <= 7; ++k) rpt(s, p, k) = g.r(10);
  }
}

void rdnsp2(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), dir = f.i(10), kind = f.i(10), grade = f.i(10), unit = f.i(10);
    const double r1 = f.r(10), r2 = f.r(10);
    const bool flag = f.i(5) != 0;
    const std::int32_t p = newProperty(in, s, id, 4);
    ipt(s, p, 1) = dir;
    rpt(s, p, 1) = r1;
    rpt(s, p, 2) = r2;
    rpt(s, p, 3) = kind;
    rpt(s, p, 4) = grade;
    rpt(s, p, 5) = unit;
    readVvec(in, s, p, flag);
    // The bearing acts in one local direction; its law divides by the area and the thickness.
    checkDirection(s, "nsp2", id, p);
    if (r1 == 0.0) badValue(s, "nsp2", id, p, "the bearing area may not be 0");
    if (r2 == 0.0) badValue(s, "nsp2", id, p, "the rubber thickness may not be 0");
  }
}

void rdhsup(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), dir = f.i(10), variant = f.i(10);
    double w[8];
    for (double &v : w) v = f.r(10);
    const bool flag = f.i(5) != 0;
    const std::int32_t p = newProperty(in, s, id, variant == 1 ? 32 : variant == 2 ? 31 : 30);
    ipt(s, p, 1) = dir;
    for (int k = 1; k <= 8; ++k) rpt(s, p, k) = w[k - 1];
    const double ds2 = w[7];
    if (ds2 > 0) {
      fput(listing(), "('** error ds2 must be negative or zero but ds2=',f12.4)", ds2);
      cardError(s);
    }
    readVvec(in, s, p, flag);
    checkDirection(s, "hsup", id, p);
  }
}

void rdpcca(CardStream &in, DeckState &s, std::int32_t ncard) {
  rdplay(in, s, ncard, "pcca", 5, false);
}

void rdpivo(CardStream &in, DeckState &s, std::int32_t ncard) {
  rdplay(in, s, ncard, "pivo", 7, true);
}

void rddans(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    const SixReals v = readSix(in.next());
    const double *r = v.r;
    const std::int32_t p = newProperty(in, s, v.id, 8);
    ipt(s, p, 1) = v.word1;
    // Without a first force the first skeleton point is a fifth of the second one.
    const bool own = r[2] > 0;
    rpt(s, p, 1) = own ? r[2] : 0.2 * r[4];
    rpt(s, p, 2) = own ? r[1] : 0.2 * r[3];
    rpt(s, p, 3) = r[4];
    rpt(s, p, 4) = r[3];
    rpt(s, p, 5) = r[5];
    rpt(s, p, 6) = std::max(r[1], r[6]);
    readVvec(in, s, p, v.flag);
    checkDirection(s, "dans", v.id, p);
    // The law's slopes are p2 / p1 and (p4 - p2) / (p3 - p1), and it divides by the second.
    if (rpt(s, p, 1) == 0.0)
      badValue(s, "dans", v.id, p, "the first skeleton value p1 may not be 0");
    if (rpt(s, p, 3) == rpt(s, p, 1))
      badValue(s, "dans", v.id, p, "the skeleton values p3 and p1 may not be equal");
    if (rpt(s, p, 4) == rpt(s, p, 2))
      badValue(s, "dans", v.id, p, "the skeleton values p4 and p2 may not be equal");
  }
}

void rdoons(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    const SixReals v = readSix(in.next());
    const double *r = v.r;
    const std::int32_t p = newProperty(in, s, v.id, 9);
    ipt(s, p, 1) = v.word1;
    rpt(s, p, 1) = r[2];
    rpt(s, p, 2) = r[1];
    rpt(s, p, 3) = r[4];
    rpt(s, p, 4) = r[3];
    rpt(s, p, 5) = r[6];
    rpt(s, p, 6) = r[5];
    readVvec(in, s, p, v.flag);
    // The law's slopes divide by d1, d2 - d1 and d3 - d2 (words 1, 3 and 5).
    checkDirection(s, "oons", v.id, p);
    if (rpt(s, p, 1) == 0.0) badValue(s, "oons", v.id, p, "the first deformation d1 may not be 0");
    if (rpt(s, p, 3) == rpt(s, p, 1))
      badValue(s, "oons", v.id, p, "the deformations d2 and d1 may not be equal");
    if (rpt(s, p, 5) == rpt(s, p, 3))
      badValue(s, "oons", v.id, p, "the deformations d3 and d2 may not be equal");
  }
}

void rdtake(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), word1 = f.i(10), law = f.i(10);
    double r[6];
    for (double &v : r) v = f.r(10);
    const bool flag2 = f.i(5) != 0;
    const std::int32_t p = newProperty(in, s, id, 33);
    ipt(s, p, 1) = word1;
    rpt(s, p, 6) = law;
    for (int k = 1; k <= 5; ++k) rpt(s, p, k) = r[k - 1];
    rpt(s, p, 7) = r[5];
    bool flag3 = false;
    if (flag2) {
      FieldCursor g(in.next(), 31);
      for (int k = 8; k <= 13; ++k) rpt(s, p, k) = g.r(10);
      flag3 = g.i(5) != 0;
    }
    if (const Card *v = readVvec(in, s, p, flag3)) {
      // Columns 31-60 are read and have no effect.
      (void)intAt(*v, 31, 10);
      (void)realAt(*v, 41, 10);
      (void)realAt(*v, 51, 10);
    }
    // Every law's stiffness divides by word 2 (the stiffness pass forms the tangent of the
    // bilinear or the degrading law whatever the selector); the piecewise-linear law (3) divides
    // by the spans of its breakpoints.
    checkDirection(s, "take", id, p);
    if (rpt(s, p, 2) == 0.0) badValue(s, "take", id, p, "the deformation of word 2 may not be 0");
    if (law == 3) {
      if (rpt(s, p, 2) == rpt(s, p, 9))
        badValue(s, "take", id, p, "the breakpoint deformations D1 and E1 may not be equal");
      if (rpt(s, p, 4) == rpt(s, p, 2))
        badValue(s, "take", id, p, "the breakpoint deformations D2 and D1 may not be equal");
      if (rpt(s, p, 11) == rpt(s, p, 9))
        badValue(s, "take", id, p, "the breakpoint deformations E2 and E1 may not be equal");
    }
  }
}

} // namespace tamos
