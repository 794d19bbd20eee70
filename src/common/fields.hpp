// The fixed-column field reader: every card field of the deck is read here.
//
// Integer fields: blanks anywhere are ignored, an all-blank field reads 0, an optional sign
// leads; a field holding only a sign and values outside 32 bits are rejected.
// Real fields: blanks are ignored; a mantissa written with a decimal point is read as written,
// one without a point carries the implied decimals of its card (0, 4 or 7); an exponent may
// follow as E, D or Q (either case) with an optional sign, or as a bare sign ("2.05+5"); an
// all-blank field reads 0; a field without a digit in its mantissa ("-", ".", "e5", "-.E4") and
// values that overflow are rejected.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/card.hpp"

namespace tamos {

bool parseInt(std::string_view field, std::int32_t &out);
// `scaled`, when given, is set to whether the implied decimals were applied: a mantissa with
// digits and no decimal point, and implied > 0. The value read does not depend on it.
bool parseReal(std::string_view field, int implied, double &out, bool *scaled = nullptr);

// Columns col .. col+width-1 of the card (1-based). False when the field does not convert.
// Every field read from a card is noted in the card's record of the columns read, when it has
// one.
bool tryInt(const Card &card, int col, int width, std::int32_t &out);
bool tryReal(const Card &card, int col, int width, double &out, int implied = 0,
             bool *scaled = nullptr);

// True when the field holds nothing but blanks (it reads 0).
bool blankField(const Card &card, int col, int width);

// A text field: columns col .. col+width-1 as they stand.
std::string_view textAt(const Card &card, int col, int width);
// A field of the card's layout that its reader passes over, as an earlier count or flag leaves
// it out (or no law reads the card): its columns count as read, so that text in them is not
// taken for text outside every field of the card.
void passOver(const Card &card, int col, int width);

// The same, for readers that cannot go on without the value: a field that does not convert ends
// the run at once with a message naming the deck line, the columns and the card.
std::int32_t intAt(const Card &card, int col, int width);
double realAt(const Card &card, int col, int width, int implied = 0, bool *scaled = nullptr);
[[noreturn]] void badField(const Card &card, int col, int width);
// A field of the card's layout that has no effect: it is read as the layout gives it (one that
// does not convert ends the run, as above), but its columns are not noted as read, so that a
// value written there, which changes nothing, is warned about as text that no field reads.
void noEffectInt(const Card &card, int col, int width);
void noEffectReal(const Card &card, int col, int width);
// The line that names what field col..col+width-1 of the card holds that no number has and the
// echo of the card may not show: the first control character, or the first character outside
// ASCII (by its code point and its UTF-8 bytes, each of which takes a column, with what to write
// in its place for the look-alikes of a minus, a plus, a blank or a point). Empty when the field
// holds neither.
std::string oddChar(const Card &card, int col, int width);
// The same for a field that holds neither, where such a character stands elsewhere on the card
// (the first before the field, else the first after it): a tab takes one column, not the blanks
// that an editor shows for it, so the text around it stands in other columns than it seems to,
// and every further byte of a character outside ASCII moves the text after it likewise. Empty
// when the card holds none.
std::string oddCharOnCard(const Card &card, int col, int width);

// Reads a card field after field in the order of its layout, e.g. (2I10, 4R10, 12I1, 3X, I5):
//   FieldCursor f(card); id = f.i(10); mat = f.i(10); area = f.r(10); ...; f.skip(3);
class FieldCursor {
public:
  explicit FieldCursor(const Card &card, int col = 1) : card_(card), col_(col) {}
  std::int32_t i(int width) {
    std::int32_t v = intAt(card_, col_, width);
    col_ += width;
    return v;
  }
  double r(int width, int implied = 0, bool *scaled = nullptr) {
    double v = realAt(card_, col_, width, implied, scaled);
    col_ += width;
    return v;
  }
  void skip(int width) { col_ += width; }
  // A field of no effect (noEffectInt, noEffectReal).
  void noEffectI(int width) {
    noEffectInt(card_, col_, width);
    col_ += width;
  }
  void noEffectR(int width) {
    noEffectReal(card_, col_, width);
    col_ += width;
  }
  int column() const { return col_; }
  // The deck line of the card (read it before the stream hands out the next card).
  std::int64_t line() const { return card_.line; }

private:
  const Card &card_;
  int col_;
};

// A range card's from, to and step with the defaults of its keyword applied.
enum class ToDefault {
  whenZero,       // to := from when to = 0 (node, ndeq, mpc, load cards)
  whenNotPositive // to := from when to < 1 (supp, elem, cqli, cqua, ctri)
};

struct Range {
  std::int32_t from = 0, to = 0, step = 1;
  std::int64_t count = 0; // (to - from) / step + 1, truncating toward zero; may be 0 or negative
  // Number of items the card generates: never negative.
  std::int64_t items() const { return count > 0 ? count : 0; }
  std::int64_t id(std::int64_t k) const { return from + k * step; }
};

Range makeRange(std::int32_t from, std::int32_t to, std::int32_t step, ToDefault rule);

} // namespace tamos
