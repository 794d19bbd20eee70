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
  if (propRecord(s, p).real(PropReal::Pcca::K1) == 0.0)
    badValue(s, kw, id, p, "the first stiffness k1 may not be 0");
}

// The one local direction of the one-dof springs and links: their element routines act on it.
void checkDirection(DeckState &s, const char *kw, std::int32_t id, std::int32_t p) {
  const std::int32_t d = propRecord(s, p).word(PropInt::Direction);
  if (d < 1 || d > 6) badValue(s, kw, id, p, "the local direction must lie from 1 to 6");
}

// The rubber-bearing law has a skeleton for kinds 1 to 7 only: kinds 1 to 6 of grade 12, scaled
// to grades 8 and 10, and kind 7 (high-damping rubber) of grades 10 and 12; and four unit codes.
// Any other code once ran on another kind's skeleton or stopped the first increment with a
// message that named no property (or printed stray bytes): each is a counted error here, naming
// the property, its columns and the list the code must come from.
void checkBearingCodes(DeckState &s, std::int32_t id, std::int32_t p, std::int32_t kind,
                       std::int32_t grade, std::int32_t unit) {
  if (kind < 1 || kind > 7) {
    badValue(s, "nsp2", id, p,
             fstr("('the kind of bearing ',i0,' (columns 21-30) is none of the kinds 1 to 7:',"
                  "' 1 to 6 of rubber grade 8, 10 or 12, 7 (high-damping rubber) of grade 10',"
                  "' or 12')",
                  kind)
                 .c_str());
  } else if (kind == 7 ? grade != 10 && grade != 12 : grade != 8 && grade != 10 && grade != 12) {
    badValue(s, "nsp2", id, p,
             fstr("('the rubber grade ',i0,' (columns 31-40) is none of ',a,', the grades',"
                  "' (shear moduli in kgf/cm^2) of bearing kind ',i0)",
                  grade, kind == 7 ? "10 and 12" : "8, 10 and 12", kind)
                 .c_str());
  }
  if (unit < 1 || unit > 4)
    badValue(s, "nsp2", id, p,
             fstr("('the unit code ',i0,' (columns 41-50) is none of the codes 1 to 4 (the law',"
                  "' takes the bearing''s force over its area as F / A, F / (1000 A), F / (10^6',"
                  "' A) or 9.8 F / (1000 A) kgf/cm^2)')",
                  unit)
                 .c_str());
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
    const PropRecord pr = propRecord(s, p);
    using W = PropReal::Pcca;
    pr.word(PropInt::Direction) = dir;
    pr.real(W::Play) = absPlay ? std::fabs(r[0]) : r[0];
    pr.real(W::K1) = r[1];
    pr.real(W::K2) = r[2];
    pr.real(W::Yield) = r[3];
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
    const PropRecord pr = propRecord(s, p);
    for (int k = 0; k < 6; ++k) pr.reals()(PropReal::Scal::K1 + k) = w[k];
    if (const Card *v = readVvec(in, s, p, flag)) {
      pr.real(PropReal::Scal::Couple26) = std::fabs(realAt(*v, 31, 10));
      pr.real(PropReal::Scal::Couple35) = std::fabs(realAt(*v, 41, 10));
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
  const PropRecord pr = propRecord(s, p);
  pr.word(PropInt::Direction) = word1;
  pr.real(PropReal::Nspr::Strength) = w[0];
  pr.real(PropReal::Nspr::Stiffness) = w[1];
  pr.real(PropReal::Nspr::Ratio) = w[2];
  pr.word(PropInt::Points) = points;
  readVvec(in, s, p, flag);

  // The curve: three values per point, two points per card, in the next free rows.
  const std::int32_t r0 = s.c.spRows;
  if (static_cast<std::int64_t>(r0) + points > s.cp.nsptab ||
      3 * static_cast<std::int64_t>(s.cp.nsptab) > s.m.nsptb.size())
    stopRun(StopTo::both, {" ** error ** /nspr: more curve points than the pre-scan counted"});
  pr.word(PropInt::CurveRow) = r0;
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
  if (pr.real(PropReal::Nspr::Ratio) == 1.0)
    badValue(s, "nspr", id, p, "the stiffness ratio p3 may not be 1");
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
  const PropRecord pr = propRecord(s, p);
  pr.real(PropReal::Gap::Distance) = r1;
  pr.real(PropReal::Gap::Stiffness) = r2;
  if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= 1e-15) {
    v[0] = 1.0;
    v[1] = 0.0;
    v[2] = 1.0;
  }
  for (int k = 1; k <= 3; ++k) pr.vvec()(k) = v[k - 1];
  if (second) {
    FieldCursor g(in.next());
    for (int k = 0; k < 5; ++k) pr.reals()(PropReal::Gap::Extra1 + k) = g.r(10);
  }
  // A closed gap pushes its nodes apart with this stiffness alone: at 0 it closes and carries
  // nothing, and the run ends as though the gap were not there.
  if (r2 <= 0.0)
    badValue(s, "gap ", id, p,
             fstr("('the stiffness when closed (columns 21-30)',1p,e12.4,' is not above 0: a',"
                  "' closed gap of it carries no force; write the contact stiffness (a blank',"
                  "' field reads 0)')",
                  r2)
                 .c_str());
}

void rdnsp2(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), dir = f.i(10), kind = f.i(10), grade = f.i(10), unit = f.i(10);
    const double r1 = f.r(10), r2 = f.r(10);
    const bool flag = f.i(5) != 0;
    const std::int32_t p = newProperty(in, s, id, 4);
    const PropRecord pr = propRecord(s, p);
    using W = PropReal::Nsp2;
    pr.word(PropInt::Direction) = dir;
    pr.real(W::Area) = r1;
    pr.real(W::Thickness) = r2;
    pr.real(W::Kind) = kind;
    pr.real(W::Grade) = grade;
    pr.real(W::Unit) = unit;
    readVvec(in, s, p, flag);
    // The bearing acts in one local direction; its law divides by the area and the thickness.
    checkDirection(s, "nsp2", id, p);
    if (r1 == 0.0) badValue(s, "nsp2", id, p, "the bearing area may not be 0");
    if (r2 == 0.0) badValue(s, "nsp2", id, p, "the rubber thickness may not be 0");
    checkBearingCodes(s, id, p, kind, grade, unit);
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
    const PropRecord pr = propRecord(s, p);
    pr.word(PropInt::Direction) = dir;
    for (int k = 0; k < 8; ++k) pr.reals()(PropReal::Hsup::Constant1 + k) = w[k];
    const double ds2 = pr.real(PropReal::Hsup::Ds2);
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
    const PropRecord pr = propRecord(s, p);
    using W = PropReal::Dans;
    pr.word(PropInt::Direction) = v.word1;
    // Without a first force the first skeleton point is a fifth of the second one.
    const bool own = r[2] > 0;
    pr.real(W::P1) = own ? r[2] : 0.2 * r[4];
    pr.real(W::P2) = own ? r[1] : 0.2 * r[3];
    pr.real(W::P3) = r[4];
    pr.real(W::P4) = r[3];
    pr.real(W::K3) = r[5];
    pr.real(W::Fs) = std::max(r[1], r[6]);
    readVvec(in, s, p, v.flag);
    checkDirection(s, "dans", v.id, p);
    // The law's slopes are p2 / p1 and (p4 - p2) / (p3 - p1), and it divides by the second.
    if (pr.real(W::P1) == 0.0)
      badValue(s, "dans", v.id, p, "the first skeleton value p1 may not be 0");
    if (pr.real(W::P3) == pr.real(W::P1))
      badValue(s, "dans", v.id, p, "the skeleton values p3 and p1 may not be equal");
    if (pr.real(W::P4) == pr.real(W::P2))
      badValue(s, "dans", v.id, p, "the skeleton values p4 and p2 may not be equal");
  }
}

void rdoons(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    const SixReals v = readSix(in.next());
    const double *r = v.r;
    const std::int32_t p = newProperty(in, s, v.id, 9);
    const PropRecord pr = propRecord(s, p);
    using W = PropReal::Oons;
    pr.word(PropInt::Direction) = v.word1;
    pr.real(W::D1) = r[2];
    pr.real(W::F1) = r[1];
    pr.real(W::D2) = r[4];
    pr.real(W::F2) = r[3];
    pr.real(W::D3) = r[6];
    pr.real(W::F3) = r[5];
    readVvec(in, s, p, v.flag);
    // The law's slopes divide by d1, d2 - d1 and d3 - d2.
    checkDirection(s, "oons", v.id, p);
    if (pr.real(W::D1) == 0.0)
      badValue(s, "oons", v.id, p, "the first deformation d1 may not be 0");
    if (pr.real(W::D2) == pr.real(W::D1))
      badValue(s, "oons", v.id, p, "the deformations d2 and d1 may not be equal");
    if (pr.real(W::D3) == pr.real(W::D2))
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
    const PropRecord pr = propRecord(s, p);
    using W = PropReal::Take;
    pr.word(PropInt::Direction) = word1;
    pr.real(W::Law) = law;
    // r1 .. r5 in words 1 to 5 whatever the law; each law reads them by its own names.
    for (int k = 0; k < 5; ++k) pr.reals()(W::Yield + k) = r[k];
    pr.real(W::Extra) = r[5];
    bool flag3 = false;
    if (flag2) {
      FieldCursor g(in.next(), 31);
      for (int k = 0; k < 6; ++k) pr.reals()(W::N1 + k) = g.r(10);
      flag3 = g.i(5) != 0;
    }
    if (const Card *v = readVvec(in, s, p, flag3)) {
      // Columns 31-60 are read and have no effect.
      noEffectInt(*v, 31, 10);
      noEffectReal(*v, 41, 10);
      noEffectReal(*v, 51, 10);
    }
    // Every law's stiffness divides by word 2 (the stiffness pass forms the tangent of the
    // bilinear or the degrading law whatever the selector); the piecewise-linear law (3) divides
    // by the spans of its breakpoints.
    checkDirection(s, "take", id, p);
    if (pr.real(W::YieldDef) == 0.0)
      badValue(s, "take", id, p, "the deformation of word 2 may not be 0");
    if (law == 3) {
      if (pr.real(W::D1) == pr.real(W::E1))
        badValue(s, "take", id, p, "the breakpoint deformations D1 and E1 may not be equal");
      if (pr.real(W::D2) == pr.real(W::D1))
        badValue(s, "take", id, p, "the breakpoint deformations D2 and D1 may not be equal");
      if (pr.real(W::E2) == pr.real(W::E1))
        badValue(s, "take", id, p, "the breakpoint deformations E2 and E1 may not be equal");
    }
  }
}

} // namespace tamos
