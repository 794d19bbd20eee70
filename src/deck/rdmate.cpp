// Reader of the /mate block: for every material its header card and the data cards of its type,
// with the defaults and checks of each type, into idmat, mtype and the material row rmtab. The
// material kinds (material/matkinds.hpp) say which reader takes a type's cards and how many there
// are; this file keeps one reader per layout of cards.
//
// The row's fields have their names per type in common/records.hpp. Readers of the single-precision
// types (1, 7, 15, 20, 21, 30, 31) take each card value to float, compute in float and store the
// double of the float result; the other readers work in double, some with single-precision
// constants.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "deck/reader.hpp"
#include "material/matkinds.hpp"

namespace tamos {

namespace {

using Row = Span<double>;

// Defaults and factors that are single-precision constants.
constexpr float kUltStrain = 0.1f;     // ultimate strain
constexpr float kTensionEt1 = 0.0005f; // largest tension strain of concrete
constexpr float kTableRaise = 1.01f;   // raise of a table strain below the one before
constexpr float kDpAlphaMax = 0.999f;  // Drucker-Prager alpha limit

double dbl(float v) {
  return static_cast<double>(v);
}
// Kept out of line on purpose: GCC 12.2 at -O2 miscompiles double(float(x)) into x when such
// conversions feed adjacent stores (its SLP vectorizer drops the narrowing), which would lose
// the single-precision rounding of the card values.
[[gnu::noinline]] float sgl(double v) {
  return static_cast<float>(v);
}

// ---- messages; each counts one input error

void strainError(DeckState &s, std::int32_t id, double eps1) {
  fput(listing(), "(' ** error mat id=',i8,'  starin ',e12.4,' must be >0')", id, eps1);
  cardError(s);
}

void tensionError(DeckState &s, double et0, double et1) {
  fput(listing(),
       "(' concrete tension data error **',/,' et0 < et1  but et0=',g12.4,' >= et1=',g12.4)", et0,
       et1);
  cardError(s);
}

// A value that a division (here or in the material law) needs non-zero.
void valueError(DeckState &s, std::int32_t id, const char *what) {
  fput(listing(), "(' ** error mat id=',i8,2x,a)", id, what);
  cardError(s);
}

// Counts an input error about the header card on `line`, naming that line after the message.
void headerError(DeckState &s, std::int64_t line) {
  if (s.in != nullptr) putCardLine(line);
  ++s.ierr;
}

// Field 2: a value below 0.5 is Poisson's ratio and becomes G with the modulus of field 1;
// otherwise G must give a Poisson ratio of at least 0 and below 0.5. Either way the ratio lies in
// [0, 0.5): 0 (a blank field, G = E / 2) is common for beams, a negative ratio is a sign or a
// column written wrong. Errors name the header on `line`.
void chkgmod(DeckState &s, Row row, std::int32_t id, std::int32_t type, std::int64_t line) {
  const double e = row(MatReal::Modulus), g = row(MatReal::ShearModulus);
  if (g < 0.5) {
    if (!(g >= 0.0)) {
      // No Poisson ratio is below -1: such a value is a G written with the wrong sign.
      if (g >= -1.0)
        fput(listing(),
             "(' ** error mat id=',i8,': Poisson ratio',f8.3,' (columns 21-30) is below 0; write',"
             "' it from 0 to below 0.5, or G')",
             id, g);
      else
        fput(listing(),
             "(' ** error mat id=',i8,': G',1p,e12.4,' (columns 21-30) is below 0; write',"
             "' G above 0, or Poisson''s ratio from 0 to below 0.5')",
             id, g);
      headerError(s, line);
      return;
    }
    row(MatReal::ShearModulus) = e / (2.0 * (g + 1.0));
    return;
  }
  const double nu = e / (2.0 * g) - 1.0;
  if (!(nu >= 0.0 && nu < 0.5)) {
    // The ratio in exponent form where its eight columns would not hold it (G of 0.5 beside an
    // E of 2.05e5 gives 204999).
    static const Format f("('**error=> invalid G modulas =>',1p,e12.5,' mid=',i8,' mtype=',i8,/,"
                          "' because Poison Ratio must be 0 <= pr <0.5 ',' pr=',0p,f8.2)",
                          Overflow::fit);
    fput(listing(), f, g, id, type, nu);
    // A value from 0.5 on is read as G: one below 1 was most likely meant as Poisson's ratio.
    if (g < 1.0)
      fput(listing(),
           "(' ** columns 21-30 hold',f8.4,', which reads as G, not as Poisson''s ratio: a value',"
           "' of 0.5 or more is G; write a ratio below 0.5, or G itself, E / (2 (1 + ratio))',"
           "' with E =',1p,e12.4)",
           g, e);
    else
      fput(listing(),
           "(' ** G (columns 21-30) must lie above E / 3 and at most E / 2, E =',1p,e12.4,"
           "': write G of this E, or Poisson''s ratio below 0.5')",
           e);
    headerError(s, line);
  }
}

// Field 2 by the rule of the type the material is stored as: G or Poisson's ratio for a type
// with a modulus, G alone for one without (a value below 0.5 cannot be turned into G), nothing
// for a type whose card gives G or that the post-deck check refuses.
void shearField(DeckState &s, Row row, std::int32_t id, std::int32_t type, std::int64_t line) {
  const MaterialKind &k = materialKind(type);
  switch (k.shearField) {
  case ShearField::orPoisson:
    chkgmod(s, row, id, type, line);
    break;
  case ShearField::required:
    if (row(MatReal::ShearModulus) < 0.5) {
      fput(listing(),
           "(' ** error mat id=',i8,': type',i4,' (',a,') has no modulus to turn a Poisson',"
           "' ratio into G: give G in columns 21-30, not',g12.4)",
           id, type, k.name, row(MatReal::ShearModulus));
      headerError(s, line);
    }
    break;
  case ShearField::asRead:
  case ShearField::fromCards:
    break;
  }
}

// E = sig1/eps1, or the strain message when eps1 is not positive (field 1 then stays).
void modulusFrom(DeckState &s, Row row, std::int32_t id, double sig1, double eps1) {
  if (eps1 > 0.0)
    row(MatReal::Modulus) = sig1 / eps1;
  else
    strainError(s, id, eps1);
}

void raiseStress(double &sig2, double &sig3, double sig1) {
  if (sig2 <= sig1) sig2 = 1.001 * sig1;
  if (sig3 <= sig2) sig3 = 1.001 * sig2;
}

void storeBreakpoints(Row row, const double (&v)[6]) {
  for (int k = 0; k < 6; ++k) row(MatCurve::Eps1 + k) = v[k];
}

// Whether the trilinear row holds the points that the reader makes of a card without a second
// and a third point: each raised to 1.001 times the one before, in stress and in strain.
bool pointsRaised(Row row) {
  const double s1 = row(MatCurve::Sig1), e1 = row(MatCurve::Eps1), s2 = row(MatCurve::Sig2),
               e2 = row(MatCurve::Eps2);
  return s2 == 1.001 * s1 && e2 == 1.001 * e1 && row(MatCurve::Sig3) == 1.001 * s2 &&
         row(MatCurve::Eps3) == 1.001 * e2;
}

// A trap that the cards allow, or a value that the law takes otherwise: a warning on the screen
// and in the listing that names the /mate card on `line`.
void matWarning(std::int32_t id, std::int64_t line, const std::string &what) {
  fput(screenAndListing(), "(' ** warning ** /mate id=',i8,' on line',i8,': ',a)", id, line, what);
}

// Why a value written on a data card is taken as another.
constexpr const char *kBelowZero = "below 0, it takes the default, as 0 or a blank does";
constexpr const char *kFalling = "below the point before it, where the law's points rise";

// A value written other than 0 in field `field` (10 columns) of the data card on `line` that the
// reader or the law replaces: a warning naming the line, the columns, the value and what is
// taken for it.
void replaced(std::int32_t id, std::int64_t line, int field, const char *what, double value,
              double taken, const char *why) {
  const int col = 10 * (field - 1) + 1;
  matWarning(id, line,
             fstr("(a,' (columns ',i0,'-',i0,')',1p,e12.4,' is taken as',e12.4,': ',a)", what, col,
                  col + 9, value, taken, why));
}

// A value below 0 where the card's default stands for 0 or less.
void negativeDefault(std::int32_t id, std::int64_t line, int field, const char *what, double value,
                     double taken) {
  if (value < 0.0) replaced(id, line, field, what, value, taken, kBelowZero);
}

// A breakpoint value written other than 0 and below `before`, the largest of the points before it
// as written, which the reader raised to `taken` (equal ones are raised too, without a word: the
// plateau that docs/cards.md describes).
void fallingPoint(std::int32_t id, std::int64_t line, int field, const char *what, double value,
                  double before, double taken) {
  if (value != 0.0 && value < before) replaced(id, line, field, what, value, taken, kFalling);
}

// The trilinear laws (types 0, 2, 9) cap the slopes of the second and third branches at 0.98 E
// and 0.95 E: a card whose rising points (as written) give a steeper one is warned about.
void cappedSlopes(std::int32_t id, std::int64_t line, const double (&v)[6]) {
  const double eps1 = v[0], sig1 = v[1], eps2 = v[2], sig2 = v[3], eps3 = v[4], sig3 = v[5];
  if (!(eps1 > 0.0)) return;
  const double e = sig1 / eps1;
  auto check = [&](int point, double de, double ds, double cap) {
    if (!(de > 0.0 && ds > 0.0) || ds / de <= cap * e) return;
    matWarning(id, line,
               fstr("('the slope to point',i2,' of the card,',1p,e11.4,', is above',0p,f5.2,"
                    "' E (E = sig1 / eps1 =',1p,e11.4,'): the law takes',0p,f5.2,' E')",
                    point, ds / de, cap, e, cap));
  };
  check(2, eps2 - eps1, sig2 - sig1, kTrilinearCap2);
  check(3, eps3 - eps2, sig3 - sig2, kTrilinearCap3);
}

// Second card of the concrete types 2, 3 and 9: ultimate compressive strain, et0, et1 and
// ultimate tensile strain, with their defaults; et1 is checked against et0 as read.
struct Tension {
  double ultc, et0, et1, ultt;
};

Tension readTension(CardStream &in, DeckState &s, std::int32_t id, double eps1) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  Tension t;
  t.ultc = f.r(10);
  t.et0 = f.r(10);
  t.et1 = f.r(10);
  t.ultt = f.r(10);
  const Tension written = t;
  if (t.et1 <= 0.0) t.et1 = dbl(kTensionEt1);
  if (t.ultt <= 0.0) t.ultt = dbl(kUltStrain);
  if (t.ultc <= 0.0) t.ultc = dbl(kUltStrain);
  negativeDefault(id, line, 1, "the ultimate compressive strain", written.ultc, t.ultc);
  negativeDefault(id, line, 2, "et0", written.et0, eps1 * 0.0001);
  negativeDefault(id, line, 3, "et1", written.et1, t.et1);
  negativeDefault(id, line, 4, "the ultimate tensile strain", written.ultt, t.ultt);
  if (t.et1 <= t.et0) tensionError(s, t.et0, t.et1);
  return t;
}

void storeTension(Row row, const Tension &t, double eps1) {
  row(MatLimit::UltCompression) = t.ultc;
  row(MatLimit::CrackStrain) = t.et0 > 0.0 ? t.et0 : eps1 * 0.0001;
  row(MatLimit::UltTension) = t.ultt;
  row(MatLimit::TensionEnd) = t.et1;
}

// ---- types 0 and 19: trilinear steel
void rdTrilinear(CardStream &in, DeckState &s, Row row, std::int32_t id, std::int32_t type) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  double sig1 = f.r(10), eps1 = f.r(10), sig2 = f.r(10), eps2 = f.r(10), sig3 = f.r(10),
         eps3 = f.r(10), ult = f.r(10);
  const double written[6] = {eps1, sig1, eps2, sig2, eps3, sig3}, ultWritten = ult;
  raiseStress(sig2, sig3, sig1);
  if (eps2 <= eps1) eps2 = 1.001 * eps1;
  if (eps3 <= eps2) eps3 = 1.001 * eps2;
  if (ult <= 0.0) ult = dbl(kUltStrain);
  fallingPoint(id, line, 3, "sig2", written[3], sig1, sig2);
  fallingPoint(id, line, 4, "eps2", written[2], eps1, eps2);
  fallingPoint(id, line, 5, "sig3", written[5], std::max(sig1, written[3]), sig3);
  fallingPoint(id, line, 6, "eps3", written[4], std::max(eps1, written[2]), eps3);
  negativeDefault(id, line, 7, "the ultimate strain", ultWritten, ult);
  if (type == code(MatType::trilinearSteel)) cappedSlopes(id, line, written);
  row(MatLimit::UltCompression) = ult;
  row(MatLimit::UltTension) = ult;
  row(MatLimit::TensionEnd) = 0.0;
  storeBreakpoints(row, {eps1, sig1, eps2, sig2, eps3, sig3});
  modulusFrom(s, row, id, sig1, eps1);
}

// ---- types 2 and 9: trilinear concrete
void rdConcrete(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  double sig1 = f.r(10), eps1 = f.r(10), sig2 = f.r(10), eps2 = f.r(10), sig3 = f.r(10),
         eps3 = f.r(10);
  const double written[6] = {eps1, sig1, eps2, sig2, eps3, sig3};
  raiseStress(sig2, sig3, sig1);
  fallingPoint(id, line, 3, "sig2", written[3], sig1, sig2);
  fallingPoint(id, line, 5, "sig3", written[5], std::max(sig1, written[3]), sig3);
  cappedSlopes(id, line, written);
  const Tension t = readTension(in, s, id, eps1);
  storeBreakpoints(row, {eps1, sig1, eps2, sig2, eps3, sig3});
  modulusFrom(s, row, id, sig1, eps1);
  storeTension(row, t, eps1);
  if (eps2 == eps1) valueError(s, id, "eps2 - eps1 must not be 0");
}

// ---- types 1 and 31: concrete with a descending branch (single precision)
void rdmat1(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const float sigcc = sgl(f.r(10)), epscc = sgl(f.r(10)), edes = sgl(f.r(10));
  FieldCursor g(in.next());
  const std::int64_t line = g.line();
  const float ultc = sgl(g.r(10)), et0 = sgl(g.r(10));
  float et1 = sgl(g.r(10)), ultt = sgl(g.r(10));
  negativeDefault(id, line, 2, "et0", dbl(et0), dbl(epscc * 0.0001f));
  negativeDefault(id, line, 3, "et1", dbl(et1), dbl(kTensionEt1));
  negativeDefault(id, line, 4, "the ultimate tensile strain", dbl(ultt), dbl(kUltStrain));
  row(MatConcrete::EpsPeak) = dbl(epscc);
  row(MatConcrete::SigPeak) = dbl(sigcc);
  row(MatConcrete::Descent) = dbl(edes);
  row(MatConcrete::UnloadShare) = dbl(0.8f);
  row(MatLimit::UltCompression) = dbl(ultc);
  if (epscc != 0.0f) row(MatConcrete::Unloading) = dbl(2.0f * sigcc / epscc);
  row(MatConcrete::Spare14) = 0.0;
  row(MatConcrete::Spare15) = 0.0;
  row(MatLimit::CrackStrain) = dbl(et0 > 0.0f ? et0 : epscc * 0.0001f);
  if (et1 <= 0.0f) et1 = kTensionEt1;
  if (ultt <= 0.0f) ultt = kUltStrain;
  row(MatLimit::UltTension) = dbl(ultt);
  row(MatLimit::TensionEnd) = dbl(et1);
  if (et1 <= et0) tensionError(s, et0, et1);
}

void rdPeakConcrete(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  rdmat1(in, s, row, id);
  if (row(MatConcrete::EpsPeak) != 0.0)
    row(MatReal::Modulus) = 2.0 * row(MatConcrete::SigPeak) / row(MatConcrete::EpsPeak);
  else
    valueError(s, id, "epscc must not be 0");
}

// ---- type 3: exponential concrete
void rdExpConcrete(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const double sig1 = f.r(10), eps1 = f.r(10);
  (void)f.r(10); // two values read and not used
  (void)f.r(10);
  const Tension t = readTension(in, s, id, eps1);
  row(MatExpConcrete::EpsPeak) = eps1;
  row(MatExpConcrete::SigPeak) = sig1;
  row(MatExpConcrete::Stiffness) = 2.0;
  row(MatExpConcrete::Height) = 2.8571429;
  if (eps1 > 0.0)
    row(MatReal::Modulus) = 2.0 * sig1 / eps1;
  else
    strainError(s, id, eps1);
  storeTension(row, t, eps1);
}

// ---- type 4: Menegotto-Pinto steel
void rdMenegotto(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  const double sig1 = f.r(10), eps1 = f.r(10);
  double sig2 = f.r(10);
  const double eps2 = f.r(10);
  (void)f.r(10); // two values read and not used
  (void)f.r(10);
  double ult = f.r(10);
  const double sig2Written = sig2, ultWritten = ult;
  if (sig2 <= sig1) sig2 = 1.001 * sig1;
  if (ult <= 0.0) ult = dbl(kUltStrain);
  fallingPoint(id, line, 3, "sig2", sig2Written, sig1, sig2);
  negativeDefault(id, line, 7, "the ultimate strain", ultWritten, ult);
  row(MatCurve::Eps1) = eps1;
  row(MatCurve::Sig1) = sig1;
  row(MatCurve::Eps2) = eps2;
  row(MatCurve::Sig2) = sig2;
  modulusFrom(s, row, id, sig1, eps1);
  row(MatMenegotto::R0) = 20.0;
  row(MatMenegotto::A1) = 18.5;
  row(MatMenegotto::A2) = 0.15;
  row(MatLimit::UltCompression) = ult;
  row(MatLimit::UltTension) = ult;
  row(MatLimit::TensionEnd) = 0.0;
  if (eps2 == eps1) valueError(s, id, "eps2 - eps1 must not be 0");
}

// ---- type 5: multi-linear steel
void rdMultiLinear(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const double sig1 = f.r(10), eps1 = f.r(10);
  double epsst = f.r(10);
  const double ratio = f.r(10), guzi = f.r(10), c = f.r(10);
  double ult = f.r(10);
  negativeDefault(id, f.line(), 7, "the ultimate strain", ult, dbl(kUltStrain));
  if (ult <= 0.0) ult = dbl(kUltStrain);
  row(MatCurve::Eps1) = eps1;
  row(MatCurve::Sig1) = sig1;
  if (epsst > 1.0) epsst *= eps1; // given as a multiple of eps1
  row(MatMultiLinear::HardeningStart) = epsst;
  modulusFrom(s, row, id, sig1, eps1);
  if (ratio != 0.0)
    row(MatMultiLinear::Hardening) = row(MatReal::Modulus) / ratio;
  else
    valueError(s, id, "E/Est must not be 0");
  row(MatCurve::Share) = c;
  row(MatMultiLinear::Decay) = guzi;
  if (guzi == 0.0) valueError(s, id, "guzi must not be 0");
  row(MatLimit::UltCompression) = ult;
  row(MatLimit::UltTension) = ult;
  row(MatLimit::TensionEnd) = 0.0;
}

// ---- type 6: table steel with five breakpoints
// Raises the strain of table point `field` of the card on `line` to `raise` times the strain
// before it (as raised) when it is below that one, with a warning when it was written other than
// 0 and below `largest`, the largest strain written before it.
void tableStrain(std::int32_t id, std::int64_t line, int field, const char *what, double &eps,
                 double before, double raise, double &largest) {
  const double written = eps;
  if (eps < before) eps = raise * before;
  fallingPoint(id, line, field, what, written, largest, eps);
  largest = std::max(largest, written);
}

void rdTable(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  const double sig1 = f.r(10), eps1 = f.r(10), sig2 = f.r(10);
  double eps2 = f.r(10);
  const double sig3 = f.r(10);
  double eps3 = f.r(10);
  const double c = f.r(10);
  double largest = eps1;
  tableStrain(id, line, 4, "eps2", eps2, eps1, dbl(kTableRaise), largest);
  tableStrain(id, line, 6, "eps3", eps3, eps2, dbl(kTableRaise), largest);
  storeBreakpoints(row, {eps1, sig1, eps2, sig2, eps3, sig3});
  modulusFrom(s, row, id, sig1, eps1);
  FieldCursor g(in.next());
  const std::int64_t line2 = g.line();
  const double sig4 = g.r(10);
  double eps4 = g.r(10);
  const double sig5 = g.r(10);
  double eps5 = g.r(10);
  tableStrain(id, line2, 2, "eps4", eps4, eps3, 1.01, largest);
  tableStrain(id, line2, 4, "eps5", eps5, eps4, 1.01, largest);
  row(MatCurve::Share) = c;
  row(MatCurve::Eps4) = eps4;
  row(MatCurve::Sig4) = sig4;
  row(MatCurve::Eps5) = eps5;
  row(MatCurve::Sig5) = sig5;
  row(MatCurve::Beyond) = sig5;
  row(MatCurve::Beyond + 1) = 10.0;
}

// ---- type 7: concrete confined by lateral reinforcement (single precision)
void rdmat7(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  const float e = sgl(f.r(10)), sigck = sgl(f.r(10)), sigsy = sgl(f.r(10)), ah = sgl(f.r(10)),
              spacing = sgl(f.r(10)), width = sgl(f.r(10));
  float alpha = sgl(f.r(10)), beta = sgl(f.r(10));
  const std::int32_t ultSwitch = f.i(10);
  FieldCursor g(in.next());
  const std::int64_t line2 = g.line();
  float ultc = sgl(g.r(10));
  const float et0 = sgl(g.r(10));
  float et1 = sgl(g.r(10)), ultt = sgl(g.r(10));
  const float ultcWritten = ultc;
  negativeDefault(id, line, 7, "alpha", dbl(alpha), dbl(0.2f));
  negativeDefault(id, line, 8, "beta", dbl(beta), dbl(0.4f));
  negativeDefault(id, line2, 3, "et1", dbl(et1), dbl(kTensionEt1));
  negativeDefault(id, line2, 4, "the ultimate tensile strain", dbl(ultt), dbl(kUltStrain));
  if (et1 <= 0.0f) et1 = kTensionEt1;
  if (ultt <= 0.0f) ultt = kUltStrain;
  if (alpha <= 0.0f) alpha = 0.2f;
  if (beta <= 0.0f) beta = 0.4f;

  // The confinement needs a bar area, a spacing and a width, and the strain at the peak divides
  // by the concrete strength; the descending slope divides by rho_s x sigsy.
  bool derived = true;
  auto mustNotBeZero = [&](float v, const char *what) {
    if (v != 0.0f) return;
    valueError(s, id, what);
    derived = false;
  };
  mustNotBeZero(ah, "Ah must not be 0");
  mustNotBeZero(spacing, "s must not be 0");
  mustNotBeZero(width, "d must not be 0");
  mustNotBeZero(sigck, "sigck must not be 0");
  float rhos = 0.0f;
  if (spacing != 0.0f && width != 0.0f) {
    const float rho = 4.0f * ah / (spacing * width);
    rhos = std::min(rho, 0.018f);
    if (ah != 0.0f) mustNotBeZero(rhos * sigsy, "rho_s x sigsy must not be 0");
  }

  float epscc = 0.0f;
  if (derived) {
    epscc = beta * 0.033f * rhos * sigsy / sigck + 0.002f;
    const float sigcc = alpha * 3.8f * rhos * sigsy + sigck;
    const float edes = 11.2f * sigck * sigck / (rhos * sigsy);
    if (ultc <= 0.0f) ultc = ultSwitch > 1 ? epscc + 0.2f * sigcc / edes : epscc;
    negativeDefault(id, line2, 1, "the ultimate compressive strain", dbl(ultcWritten), dbl(ultc));
    row(MatConcrete::EpsPeak) = dbl(epscc);
    row(MatConcrete::SigPeak) = dbl(sigcc);
    row(MatConcrete::Descent) = dbl(edes);
    row(MatLimit::UltCompression) = dbl(ultc);
  }
  row(MatConcrete::UnloadShare) = dbl(0.2f);
  row(MatConcrete::Unloading) = dbl(e);
  row(MatReal::Modulus) = dbl(e);
  row(MatConcrete::Spare14) = 0.0;
  row(MatConcrete::Spare15) = 0.0;
  if (et0 > 0.0f)
    row(MatLimit::CrackStrain) = dbl(et0);
  else if (derived)
    row(MatLimit::CrackStrain) = dbl(epscc * 0.0001f);
  if (derived) negativeDefault(id, line2, 2, "et0", dbl(et0), dbl(epscc * 0.0001f));
  row(MatLimit::TensionEnd) = dbl(et1);
  row(MatLimit::UltTension) = dbl(ultt);
  if (et1 <= et0) tensionError(s, et0, et1);
}

// ---- type 8: cyclic plateau-hardening steel
void rdPlateau(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const double sig1 = f.r(10), eps1 = f.r(10), lp = f.r(10), a0 = f.r(10), b0 = f.r(10),
               c0 = f.r(10), ka = f.r(10), kc = f.r(10);
  row(MatCurve::Eps1) = eps1;
  row(MatCurve::Sig1) = sig1;
  row(MatPlateau::Plateau) = lp;
  row(MatPlateau::A0) = a0;
  row(MatPlateau::B0) = b0;
  row(MatPlateau::C0) = c0;
  row(MatPlateau::Ka) = ka;
  row(MatPlateau::Kc) = kc;
  modulusFrom(s, row, id, sig1, eps1);
  FieldCursor g(in.next());
  const double la = g.r(10), lb = g.r(10), ma = g.r(10), mb = g.r(10);
  double m0 = g.r(10);
  // Every m0 of 0 or less is the default: one below 0 written as another value is replaced.
  if (m0 < 0.0 && m0 != -0.01)
    replaced(id, g.line(), 5, "m0", m0, -0.01, "0 or less takes the default");
  if (m0 <= 0.0) m0 = -0.01;
  row(MatPlateau::La) = la;
  row(MatPlateau::Lb) = lb;
  row(MatPlateau::Ma) = ma;
  row(MatPlateau::Mb) = mb;
  row(MatPlateau::M0) = m0;
}

// ---- type 10: shear-panel table; field 1 keeps the header modulus
void rdmat10(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  const double sig1 = f.r(10), eps1 = f.r(10), sig2 = f.r(10);
  double eps2 = f.r(10);
  const double sig3 = f.r(10);
  double eps3 = f.r(10);
  const double c = f.r(10);
  (void)f.i(10); // read, not used
  double largest = eps1;
  tableStrain(id, line, 4, "eps2", eps2, eps1, dbl(kTableRaise), largest);
  tableStrain(id, line, 6, "eps3", eps3, eps2, dbl(kTableRaise), largest);
  storeBreakpoints(row, {eps1, sig1, eps2, sig2, eps3, sig3});
  if (eps1 != 0.0)
    row(MatReal::ShearModulus) = sig1 / eps1;
  else
    valueError(s, id, "eps1 must not be 0");
  row(MatCurve::Share) = c;
  row(MatLimit::UltCompression) = eps3;
  row(MatLimit::UltTension) = eps3;
  row(MatLimit::TensionEnd) = 0.0;
}

// ---- type 11: shell von Mises
void rdVonMises(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const double sy = f.r(10), et = f.r(10), share = f.r(10);
  row(MatShell::Yield) = sy;
  row(MatShell::Tangent) = et;
  row(MatShell::IsoShare) = share;
  row(MatShell::Curve) = 0.0;
  // The layer law's hardening modulus E Et / (E - Et) must be finite.
  if (et >= row(MatReal::Modulus)) valueError(s, id, "Et must be less than E");
}

// ---- types 12 and 13: shell Drucker-Prager
void rdDrucker(CardStream &in, DeckState &s, Row row, std::int32_t) {
  FieldCursor f(in.next());
  const double k = f.r(10), alpha = f.r(10), third = f.r(10);
  if (alpha >= dbl(kDpAlphaMax)) {
    fput(listing(),
         "(' **error Drucker Prager -- matrial invarid',/,'alpha=',f8.3,') must be less than 1')",
         alpha);
    cardError(s);
    return;
  }
  row(MatShell::DpK) = k;
  row(MatShell::DpAlpha) = alpha;
  row(MatShell::DpHyperbolic) = third * third;
  row(MatShell::IsoShare) = 0.0;
}

// ---- type 14: shell von Mises with a four-point curve, stored as type 11
void rdVonMisesCurve(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  for (int p = 0; p < 4; ++p) {
    row(MatShell::CurveStrain1 + p) = f.r(10);
    row(MatShell::CurveStress1 + p) = f.r(10);
  }
  row(MatShell::IsoShare) = 0.0;
  row(MatShell::Yield) = row(MatShell::CurveStress1);
  row(MatShell::Curve) = 1.0;
  // Point k (1..4) of the curve: strain x(k), stress y(k).
  auto x = [&](int k) { return row(MatShell::CurveStrain1 + k - 1); };
  auto y = [&](int k) { return row(MatShell::CurveStress1 + k - 1); };
  if (x(2) == 0.0) {
    valueError(s, id, "second curve strain must not be 0");
    return;
  }
  // The layer law's curve lookup divides by the strain step of each segment.
  const int points = x(3) == 0.0 ? 2 : (x(4) == 0.0 ? 3 : 4);
  for (int k = 2; k <= points; ++k) {
    if (x(k) <= x(k - 1)) {
      valueError(s, id, "curve strains must increase");
      return;
    }
  }
  const double e = row(MatReal::Modulus), h = (y(2) - y(1)) / x(2);
  if (h + e == 0.0) {
    valueError(s, id, "E + H must not be 0");
    return;
  }
  row(MatShell::Tangent) = e * h / (h + e);
}

// ---- type 15: Ramberg-Osgood (single precision)
void rdmat15(CardStream &in, Row row) {
  FieldCursor f(in.next());
  const float gmax = sgl(f.r(10)), alpha = sgl(f.r(10)), beta = sgl(f.r(10));
  row(MatRambergOsgood::GammaMax) = dbl(gmax);
  row(MatRambergOsgood::TauMax) = dbl(sgl(row(MatReal::ShearModulus)) * gmax);
  row(MatRambergOsgood::Alpha) = dbl(alpha);
  row(MatRambergOsgood::Beta) = dbl(beta);
}

// ---- type 20: bilinear nonlinear elastic (single precision)
void rdmat20(CardStream &in, DeckState &s, Row row, std::int32_t id) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  const float sig1 = sgl(f.r(10)), eps1 = sgl(f.r(10));
  float sig2 = sgl(f.r(10));
  const float eps2 = sgl(f.r(10)), sig2Written = sig2;
  if (sig2 <= sig1) sig2 = 1.001f * sig1;
  fallingPoint(id, line, 3, "sig2", dbl(sig2Written), dbl(sig1), dbl(sig2));
  row(MatCurve::Eps1) = dbl(eps1);
  row(MatCurve::Sig1) = dbl(sig1);
  row(MatCurve::Eps2) = dbl(eps2);
  row(MatCurve::Sig2) = dbl(sig2);
  if (eps1 <= 0.0f)
    strainError(s, id, eps1);
  else
    row(MatReal::Modulus) = dbl(sig1 / eps1);
  if (eps2 == eps1) valueError(s, id, "eps2 - eps1 must not be 0");
}

// ---- types 21 and 30: non-symmetric laws (single precision)

// The breakpoint strains eps+ and eps- are magnitudes above 0. The modulus is
// (sig+ + sig-) / (eps+ + eps-): a breakpoint with a stress at the strain 0 leaves the other side
// alone to give it (twice the modulus of a symmetric card written with eps+ = 0), and a strain
// below 0 lowers it. Each is an error naming the field; a side of strain 0 and stress 0, which
// carries no stress past 0 (a law without tension, or without compression), is accepted.
void twoSidedStrain(DeckState &s, std::int32_t id, std::int32_t type, int field, const char *what,
                    float eps, float sig) {
  if (eps > 0.0f || (eps == 0.0f && sig == 0.0f)) return;
  const int col = 10 * (field - 1) + 1;
  fput(listing(),
       "(' ** error ** /mate id=',i8,' (type',i3,'): ',a,' (columns ',i0,'-',i0,')',1p,e12.4,"
       "' is not above 0: it is the strain, a magnitude, at the stress',e12.4,' of columns ',"
       "i0,'-',i0,', and the law''s modulus (sig+ + sig-) / (eps+ + eps-) would take it as',"
       "' written')",
       id, type, what, col, col + 9, dbl(eps), dbl(sig), col - 10, col - 1);
  cardError(s);
}

// Both sides of a type-21 or type-30 card share one modulus, (sig+ + sig-) / (eps+ + eps-): it
// passes through both breakpoints only when sig+ / eps+ = sig- / eps-. A card whose two sides
// give slopes more than kSlopesApart apart (a tension-only bar written with eps- = eps+ under
// sig- = 0 ran at half its modulus, and type 21 carried compression) gets a warning on the
// screen and the listing, naming the material and saying what the law makes of the values: type
// 30 yields at sig+ and sig- at the strains they take on that slope; type 21 follows that slope
// up to eps+ and down to eps-, where the stresses are those of the slope, sig+ and sig- playing
// no other part. A side of strain 0 and stress 0 (a law that carries nothing on that side) and a
// strain not above 0 under a stress (an error above) are not compared.
constexpr float kSlopesApart = 0.05f;

void twoSlopes(std::int32_t id, std::int64_t line, std::int32_t type, float sigp, float epsp,
               float sigm, float epsm) {
  if (!(epsp > 0.0f && epsm > 0.0f)) return;
  const double up = dbl(sigp) / dbl(epsp), down = dbl(sigm) / dbl(epsm);
  const double e = (dbl(sigp) + dbl(sigm)) / (dbl(epsp) + dbl(epsm));
  if (std::abs(up - down) <= kSlopesApart * std::max(std::abs(up), std::abs(down))) return;
  const std::string head =
      fstr("('(type',i3,'): sig+ / eps+ =',1p,e11.4,' and sig- / eps- =',e11.4,' (columns 1-40)',"
           "' differ, and the law takes one modulus, (sig+ + sig-) / (eps+ + eps-) =',e11.4)",
           type, up, down, e);
  const std::string law =
      type == 30 ? fstr("(': it yields in tension at sig+ =',1p,e11.4,' at the strain',e11.4,"
                        "' and in compression at sig- =',e11.4,' at the strain',e11.4)",
                        dbl(sigp), e != 0.0 ? dbl(sigp) / e : 0.0, dbl(sigm),
                        e != 0.0 ? dbl(sigm) / e : 0.0)
                 : fstr("(': it carries',1p,e11.4,' at eps+ and',e11.4,' at eps- (not sig+',"
                        "' and sig-), then E2+ and E2- beyond')",
                        e * dbl(epsp), e * dbl(epsm));
  matWarning(id, line,
             head + law +
                 "; a side that carries nothing has its stress and its strain 0 (eps- = sig- = 0"
                 " for a bar without compression)");
}

void rdmat21(CardStream &in, DeckState &s, Row row, std::int32_t id, std::int32_t type) {
  FieldCursor f(in.next());
  const std::int64_t line = f.line();
  const float sigp = sgl(f.r(10)), epsp = sgl(f.r(10)), sigm = sgl(f.r(10)), epsm = sgl(f.r(10)),
              e2p = sgl(f.r(10)), e2m = sgl(f.r(10));
  float ult = sgl(f.r(10));
  twoSidedStrain(s, id, type, 2, "eps+", epsp, sigp);
  twoSidedStrain(s, id, type, 4, "eps-", epsm, sigm);
  twoSlopes(id, line, type, sigp, epsp, sigm, epsm);
  // The law has no falling branch: a slope below 0 past a breakpoint is taken as 0.
  for (const auto &[field, slope, what] : {std::tuple{5, e2p, "E2+"}, std::tuple{6, e2m, "E2-"}})
    if (slope < 0.0f)
      replaced(id, line, field, what, dbl(slope), 0.0,
               "the law takes no slope below 0 beyond"
               " its breakpoint");
  negativeDefault(id, line, 7, "the ultimate strain", dbl(ult), dbl(kUltStrain));
  row(MatTwoSided::EpsPlus) = dbl(epsp);
  row(MatTwoSided::SigPlus) = dbl(sigp);
  if (ult <= 0.0f) ult = kUltStrain;
  row(MatLimit::UltCompression) = dbl(ult);
  row(MatLimit::UltTension) = dbl(ult);
  row(MatTwoSided::EpsMinus) = dbl(-epsm);
  if (epsp + epsm != 0.0f)
    row(MatReal::Modulus) = dbl((sigp + sigm) / (epsp + epsm));
  else
    valueError(s, id, "eps+ + eps- must not be 0");
  row(MatTwoSided::SigMinus) = dbl(-sigm);
  row(MatTwoSided::SlopePlus) = e2p >= 0.0f ? dbl(e2p) : 0.0;
  row(MatTwoSided::SlopeMinus) = e2m >= 0.0f ? dbl(e2m) : 0.0;
  row(MatLimit::TensionEnd) = 0.0;
}

// ---- type 22: its data card carries nothing; E from fields 11 and 10
void rdRatio(CardStream &in, Row row) {
  passOver(in.next(), 1, kCardCols);
  row(MatReal::Modulus) = row(MatCurve::Sig1) / row(MatCurve::Eps1);
}

using MatCardReader = void (*)(CardStream &in, DeckState &s, Row row, std::int32_t id,
                               std::int32_t type);

// The readers that need neither the type nor (rowOnly) the id and the error count, in the
// table's calling form.
template <void (*Read)(CardStream &, DeckState &, Row, std::int32_t)>
void byId(CardStream &in, DeckState &s, Row row, std::int32_t id, std::int32_t) {
  Read(in, s, row, id);
}
template <void (*Read)(CardStream &, Row)>
void rowOnly(CardStream &in, DeckState &, Row row, std::int32_t, std::int32_t) {
  Read(in, row);
}

// The reader of every MatReader of the material kinds, in its order; `none` has none (the caller
// passes over the cards that the pre-scan counted, to stay in step).
struct ReaderRow {
  MatReader reader;
  MatCardReader read;
};
constexpr std::array<ReaderRow, kMatReaders> kReaders{{
    {MatReader::none, nullptr},
    {MatReader::trilinear, rdTrilinear},
    {MatReader::concrete, byId<rdConcrete>},
    {MatReader::peakConcrete, byId<rdPeakConcrete>},
    {MatReader::expConcrete, byId<rdExpConcrete>},
    {MatReader::menegotto, byId<rdMenegotto>},
    {MatReader::multiLinear, byId<rdMultiLinear>},
    {MatReader::table, byId<rdTable>},
    {MatReader::confined, byId<rdmat7>},
    {MatReader::plateau, byId<rdPlateau>},
    {MatReader::shearPanel, byId<rdmat10>},
    {MatReader::vonMises, byId<rdVonMises>},
    {MatReader::drucker, byId<rdDrucker>},
    {MatReader::vonMisesCurve, byId<rdVonMisesCurve>},
    {MatReader::rambergOsgood, rowOnly<rdmat15>},
    {MatReader::nonlinearElastic, byId<rdmat20>},
    {MatReader::twoSided, rdmat21},
    {MatReader::modulusRatio, rowOnly<rdRatio>},
}};

// Row r is the reader r: every reader has its row.
constexpr bool everyReaderHasItsRow() {
  for (std::size_t r = 0; r < kReaders.size(); ++r)
    if (static_cast<std::size_t>(kReaders[r].reader) != r) return false;
  return true;
}
static_assert(everyReaderHasItsRow(), "the /mate readers are not in the order of MatReader");

} // namespace

void rdmate(CardStream &in, DeckState &s, std::int32_t ncard) {
  Model &m = s.m;
  const std::int64_t lrow = s.cp.lmreal;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const std::int64_t i = static_cast<std::int64_t>(s.c.mats) + 1;
    if (i > m.idmat.size() || i > m.mtype.size() || lrow * i > m.rmtab.size())
      stopRun(StopTo::both, {" ** error ** /mate: more materials than the pre-scan counted"});
    const Card &h = in.next();
    const std::int32_t id = intAt(h, 1, 10);
    std::int32_t type = intAt(h, 11, 10);
    const double g = realAt(h, 21, 10), gravity = realAt(h, 31, 10), expansion = realAt(h, 41, 10);
    const bool eGiven = !h.blankIn(51, 60);
    const double eHeader = realAt(h, 51, 10);

    m.idmat(i) = id;
    if (m.lines != nullptr) m.lines->set(CardLines::mats, i, h.line);
    const Row row = materialRow(m.rmtab, lrow, i).row();
    row(MatReal::ShearModulus) = g;
    row(MatReal::Gravity) = gravity;
    row(MatReal::Expansion) = expansion;
    row(MatCurve::Eps1) = 1.0; // every row starts so; a type-22 row divides by it
    row(MatReal::Modulus) = eHeader;

    const std::int64_t headerLine = h.line; // h is the stream's card: the next one overwrites it
    const std::int32_t errors = s.ierr;
    const MaterialKind &kind = materialKind(type);
    if (const MatCardReader read = kReaders[static_cast<std::size_t>(kind.reader)].read)
      read(in, s, row, id, type);
    else
      for (int k = 0; k < kind.cards; ++k) passOver(in.next(), 1, kCardCols); // no law reads them
    if (kind.storedAs != kind.type) type = code(kind.storedAs);
    // A modulus in the header makes the material linear elastic.
    if (kind.headerModulus && eGiven) {
      if (type < 0 || eHeader > 0.0) {
        // Copied from a linear material, it silently replaces the law of the type.
        if (type >= 0)
          matWarning(id, headerLine,
                     fstr("('type',i3,' (',a,') with a modulus in columns 51-60 is taken as',"
                          "' linear elastic (type -1): its data cards are not used; leave',"
                          "' columns 51-60 blank for its law')",
                          type, kind.name));
        row(MatReal::Modulus) = eHeader;
        type = -1;
      } else {
        lput(listing(), " ** error Young modulus must not be 0 value");
      }
    }
    // A steel of sig1 and eps1 alone hardens at the law's slope limits, not on a plateau.
    if (type == code(MatType::trilinearSteel) && s.ierr == errors && pointsRaised(row))
      matWarning(id, headerLine,
                 "type 0 with sig1 and eps1 only (no second or third point above them) has no"
                 " plateau: those points become 1.001 times the first, and beyond sig1 it"
                 " hardens at 0.98 E, then 0.95 E; give sig2, eps2, sig3 and eps3 for a"
                 " plateau");
    // A material whose cards were refused has no modulus to go by.
    if (s.ierr == errors) shearField(s, row, id, type, headerLine);
    m.mtype(i) = type;
    ++s.c.mats;
  }
}

} // namespace tamos
