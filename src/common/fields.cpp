/*
 * Reads fixed-column card fields. parseInt and parseReal convert a field's text. tryInt, tryReal
 * and textAt cut columns col..col+width-1 from a card and first note them as read through
 * passOver. intAt and realAt end the run through badField when the text does not convert.
 * noEffectInt and noEffectReal convert through a copy of the card with no read record, so their
 * columns stay unnoted. makeRange applies a range card's defaults to its to and step.
 */
#include "common/fields.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/stop.hpp"

namespace tamos {

// Accumulates in 64 bits; a sign counts only before any digit, and blanks anywhere are skipped, so
// " 1 2" reads 12 and an empty or blank field reads 0.
bool parseInt(std::string_view field, std::int32_t &out) {
  bool neg = false, sign = false, digits = false;
  std::int64_t v = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !sign && !digits) {
      sign = true;
      neg = (c == '-');
      continue;
    }
    if (c < '0' || c > '9') return false;
    digits = true;
    v = v * 10 + (c - '0');
    // The bound is one above the 32-bit maximum so that "-2147483648" survives here; the same
    // magnitude without a minus is rejected after the sign is applied.
    if (v > 2147483648LL) return false;
  }
  if (sign && !digits) return false; // a sign alone is not a number
  if (neg) v = -v;
  if (v > 2147483647LL) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool parseReal(std::string_view field, int implied, double &out, bool *scaled) {
  // The field is rewritten as a plain decimal number and converted once, so that the value is
  // the correctly rounded double of what the card says.
  char buf[96];
  int n = 0;
  bool neg = false, point = false, anyMant = false;
  size_t i = 0;
  const size_t len = field.size();
  auto skipBlanks = [&] {
    while (i < len && field[i] == ' ') ++i;
  };
  skipBlanks();
  if (i < len && (field[i] == '+' || field[i] == '-')) {
    neg = field[i] == '-';
    ++i;
  }
  char mant[64];
  int nm = 0;
  for (; i < len; ++i) {
    char c = field[i];
    if (c == ' ') continue;
    if (c >= '0' && c <= '9') {
      anyMant = true;
      // At most 60 mantissa characters, leaving room in mant for the terminating NUL.
      if (nm == 60) return false;
      mant[nm++] = c;
    } else if (c == '.' && !point) {
      point = true;
      if (nm == 60) return false;
      mant[nm++] = c;
    } else {
      break;
    }
  }
  long exp = 0;
  if (i < len) {
    char c = field[i];
    bool letter = (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q');
    // A sign straight after the mantissa starts an exponent with no letter, as in "2.05+5" =
    // 2.05e5.
    if (!letter && c != '+' && c != '-') return false;
    if (letter) ++i;
    skipBlanks();
    bool eneg = false;
    if (i < len && (field[i] == '+' || field[i] == '-')) {
      eneg = field[i] == '-';
      ++i;
    }
    bool edig = false;
    for (; i < len; ++i) {
      char d = field[i];
      if (d == ' ') continue;
      if (d < '0' || d > '9') return false;
      edig = true;
      // Exponent digits stop accumulating at 100000, so a huge exponent cannot overflow; strtod
      // then gives infinity, which is rejected, or underflows.
      if (exp < 100000) exp = exp * 10 + (d - '0');
    }
    if (!edig) return false;
    if (eneg) exp = -exp;
  }
  if (!anyMant) {
    // Only a blank field reads 0; a sign, a point or an exponent without a digit before it is
    // not a number.
    if (field.find_first_not_of(' ') != std::string_view::npos) return false;
    out = 0.0;
    if (scaled != nullptr) *scaled = false;
    return true;
  }
  // Implied decimals shift only a mantissa without a point: "12345" with implied 4 becomes
  // "12345e-4" = 1.2345, while "1.5" stays 1.5.
  if (!point) exp -= implied;
  mant[nm] = '\0';
  n = std::snprintf(buf, sizeof buf, "%s%se%ld", neg ? "-" : "", mant, exp);
  // A rendering that would not fit buf is rejected rather than truncated.
  if (n <= 0 || n >= static_cast<int>(sizeof buf)) return false;
  errno = 0;
  double v = std::strtod(buf, nullptr);
  if (!std::isfinite(v)) return false;
  out = v;
  if (scaled != nullptr) *scaled = !point && implied > 0;
  return true;
}

bool tryInt(const Card &card, int col, int width, std::int32_t &out) {
  passOver(card, col, width);
  return parseInt(card.cols(col, col + width - 1), out);
}

bool tryReal(const Card &card, int col, int width, double &out, int implied, bool *scaled) {
  passOver(card, col, width);
  return parseReal(card.cols(col, col + width - 1), implied, out, scaled);
}

std::string_view textAt(const Card &card, int col, int width) {
  passOver(card, col, width);
  return card.cols(col, col + width - 1);
}

void passOver(const Card &card, int col, int width) {
  // Columns are recorded only when the card carries a read record.
  if (card.read != nullptr) card.read->mark(card.line, col, col + width - 1);
}

bool blankField(const Card &card, int col, int width) {
  for (const char c : card.cols(col, col + width - 1))
    if (c != ' ') return false;
  return true;
}

std::int32_t intAt(const Card &card, int col, int width) {
  std::int32_t v = 0;
  if (!tryInt(card, col, width, v)) badField(card, col, width);
  return v;
}

double realAt(const Card &card, int col, int width, int implied, bool *scaled) {
  double v = 0;
  if (!tryReal(card, col, width, v, implied, scaled)) badField(card, col, width);
  return v;
}

void noEffectInt(const Card &card, int col, int width) {
  // The copy's read record is null, so passOver marks nothing while conversion errors still stop
  // the run.
  Card unwatched = card;
  unwatched.read = nullptr;
  (void)intAt(unwatched, col, width);
}

void noEffectReal(const Card &card, int col, int width) {
  Card unwatched = card;
  unwatched.read = nullptr;
  (void)realAt(unwatched, col, width);
}

void badField(const Card &card, int col, int width) {
  char head[160];
  std::snprintf(head, sizeof head,
                " ** input error: the field in columns %d-%d of line %lld of the deck text file"
                " does not convert",
                col, col + width - 1, static_cast<long long>(card.line));
  std::string text(card.view());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // The third message line names an odd character in the field, else one elsewhere on the card.
  std::string odd = oddChar(card, col, width);
  if (odd.empty()) odd = oddCharOnCard(card, col, width);
  if (odd.empty()) stopRun(StopTo::both, {head, text});
  stopRun(StopTo::both, {head, text, odd});
}

// A step of 0 becomes 1, and count is worked in 64 bits; e.g. from 10, to 1, step 2 gives
// (1-10)/2+1 = -3, which items() reports as 0, and from 10, to 0 under whenZero gives to 10, count
// 1.
Range makeRange(std::int32_t from, std::int32_t to, std::int32_t step, ToDefault rule) {
  Range r;
  r.from = from;
  r.step = step == 0 ? 1 : step;
  bool dflt = rule == ToDefault::whenZero ? to == 0 : to < 1;
  r.to = dflt ? from : to;
  r.count = (static_cast<std::int64_t>(r.to) - r.from) / r.step + 1;
  return r;
}

} // namespace tamos
