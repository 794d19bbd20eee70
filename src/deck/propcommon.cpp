/*
 * Shared helpers for the property readers. newProperty opens the next property record and notes
 * its card; readVvec fills the record's direction vector from a continuation card or a default.
 * pinCode and sectionConstant report values a section may not carry, and each such report counts
 * an input error in s.ierr.
 */
#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "deck/keywords.hpp"
#include "deck/reader.hpp"

namespace tamos {

std::int32_t newProperty(const CardStream &in, DeckState &s, std::int32_t id, std::int32_t type) {
  // The counter is raised before use, so p is the new count and numbers the new record.
  const std::int32_t p = ++s.c.props;
  s.m.idpro(p) = id;
  propRecord(s, p).type() = type;
  if (s.m.lines != nullptr) {
    s.m.lines->set(CardLines::props, p, in.line());
    const KeywordKind &k = keywordKind(in.block());
    // Only a keyword whose count is carried by properties passes its two flags on; any other
    // keyword records zeros.
    const bool announces = k.count.kind == CountKind::property;
    s.m.lines->setPropCard(p, {k.name, static_cast<std::int16_t>(announces ? k.count.flag : 0),
                               static_cast<std::int16_t>(announces ? k.count.flag2 : 0)});
  }
  return p;
}

const Card *readVvec(CardStream &in, DeckState &s, std::int32_t p, bool flag) {
  const Span<double> v = propRecord(s, p).vvec();
  // Without the flag no card is read: the vector defaults to (0, 0, 1), and the null return tells
  // callers there is no card to read further columns from.
  if (!flag) {
    v(1) = 0.0;
    v(2) = 0.0;
    v(3) = 1.0;
    return nullptr;
  }
  const Card &c = in.next();
  // Three 10-column fields at columns 1, 11 and 21.
  for (int k = 1; k <= 3; ++k) v(k) = realAt(c, 1 + 10 * (k - 1), 10);
  if (s.m.lines != nullptr) s.m.lines->set(CardLines::vvecs, p, c.line);
  return &c;
}

std::int32_t pinCode(const Card &c, int col, std::int32_t pid, DeckState &s) {
  std::int32_t code = 0;
  // Twelve one-column digits form a binary word, the first weighted 2048 and the last 1: a 1
  // followed by eleven 0s gives 2048.
  for (int i = 1; i <= 12; ++i) code += intAt(c, col + i - 1, 1) * (1 << (12 - i));
  if (code != 0) {
    fput(listing(), "('**error>> Now section data can not use pin release condition',' sid=',i10)",
         pid);
    putCardLine(c.line);
    ++s.ierr;
  }
  return code;
}

void sectionConstant(DeckState &s, const char *kw, std::int32_t pid, std::int64_t line, int col,
                     const char *what, double value) {
  // Written as !(value < 0) so that a NaN passes as well as 0 and above.
  if (!(value < 0.0)) return;
  fput(listing(),
       "(' ** error ** /',a4,' id=',i8,': ',a,' (columns ',i0,'-',i0,')',1p,e12.4,"
       "' is below 0; a section constant is 0 or more')",
       kw, pid, what, col, col + 9, value);
  putCardLine(line);
  ++s.ierr;
}

void beamConstants(DeckState &s, const char *kw, std::int32_t pid, std::int64_t line, double area,
                   double iy, double iz, double torsion) {
  // The four fields are 10 wide and start at columns 21, 31, 41 and 51; the message prints col to
  // col+9.
  sectionConstant(s, kw, pid, line, 21, "area", area);
  sectionConstant(s, kw, pid, line, 31, "second moment Iy", iy);
  sectionConstant(s, kw, pid, line, 41, "second moment Iz", iz);
  sectionConstant(s, kw, pid, line, 51, "torsion constant", torsion);
}

} // namespace tamos
