// What a field holds that no number has and the echo of its card may not show: a control
// character, or a character outside ASCII (a typographic minus copied from a document, say).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/fields.hpp"

namespace tamos {

namespace {

// Names the ASCII control characters for the messages. Any code without a case of its own, DEL
// (0x7F) included, is "a control character".
std::string controlName(unsigned char c) {
  switch (c) {
  case '\t':
    return "a tab";
  case '\f':
    return "a form feed";
  case '\v':
    return "a vertical tab";
  case '\r':
    return "a carriage return";
  default:
    return "a control character";
  }
}

// Characters outside ASCII that stand for one inside it in a number, and what to write instead.
struct LookAlike {
  char32_t code;
  const char *name;
  const char *write;
};
// oddChar looks a decoded code point up here. A code not listed gets no name and the advice to
// write the field in plain ASCII.
constexpr LookAlike kLookAlikes[] = {
    {0x2212, "minus sign", "the hyphen-minus -"},
    {0x2010, "hyphen", "the hyphen-minus -"},
    {0x2011, "non-breaking hyphen", "the hyphen-minus -"},
    {0x2012, "figure dash", "the hyphen-minus -"},
    {0x2013, "en dash", "the hyphen-minus -"},
    {0x2014, "em dash", "the hyphen-minus -"},
    {0xFF0D, "fullwidth hyphen-minus", "the hyphen-minus -"},
    {0xFF0B, "fullwidth plus sign", "the plus sign +"},
    {0x00A0, "no-break space", "a blank"},
    {0x2007, "figure space", "a blank"},
    {0x2009, "thin space", "a blank"},
    {0x202F, "narrow no-break space", "a blank"},
    {0x3000, "ideographic space", "a blank"},
    {0xFF0E, "fullwidth full stop", "the point ."},
};

// True for the trailing bytes of a UTF-8 sequence (bits 10xxxxxx): 0x88 is one, 0xE2 is not.
bool continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The first control character or byte outside ASCII in columns col .. col + width - 1.
int firstOdd(const Card &card, int col, int width) {
  // Columns count from 1. The start is raised to column 1 and the end stops at kCardCols, so no
  // byte outside the card is read. The function returns 0 when every byte is printable ASCII.
  for (int k = std::max(col, 1); k < col + width && k <= kCardCols; ++k) {
    const auto b = static_cast<unsigned char>(card.text[k - 1]);
    if (b < 0x20 || b >= 0x7F) return k;
  }
  return 0;
}

} // namespace

// Looks first at columns 1 .. col - 1, then from col + width to the end of the card. A control
// character gets the message about shifted columns. A byte outside ASCII goes to oddChar. A plain
// card gives an empty string.
std::string oddCharOnCard(const Card &card, int col, int width) {
  int at = firstOdd(card, 1, col - 1);
  if (at == 0) at = firstOdd(card, col + width, kCardCols);
  if (at == 0) return {};
  const auto c = static_cast<unsigned char>(card.text[at - 1]);
  // Width 1 still decodes the whole character: oddChar may step back to its lead byte and reads
  // its trailing bytes beyond the width.
  if (c >= 0x80) return oddChar(card, at, 1);
  char line[400];
  std::snprintf(line, sizeof line,
                " ** column %d, %s the field, holds %s (character code %d): it takes one column"
                " of the card, not the blanks that an editor shows for it, so the text around it"
                " stands in other columns than it seems to; write the card with blanks in place"
                " of %s",
                at, at < col ? "before" : "after", controlName(c).c_str(), c,
                c == '\t' ? "tabs" : "it");
  return line;
}

std::string oddChar(const Card &card, int col, int width) {
  const auto byte = [&](int k) { return static_cast<unsigned char>(card.text[k - 1]); };
  int at = firstOdd(card, col, width);
  if (at == 0) return {};
  char line[320];
  const unsigned char c = byte(at);
  if (c < 0x80) {
    std::snprintf(line, sizeof line,
                  " ** column %d holds %s (character code %d), which no number has and the card"
                  " above may show as a blank or not at all: delete it",
                  at, controlName(c).c_str(), c);
    return line;
  }
  // A character of UTF-8 that begins before the field is named from its first byte.
  while (continuation(byte(at)) && at > 1 && at > col - 3) --at;
  const unsigned char lead = byte(at);
  // The length comes from the lead byte: 0xC0..0xDF gives two, 0xE0..0xEF three, 0xF0..0xF7 four.
  // A lead below 0xC0 gives 0.
  const int n = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  // A character cut off at the last column of the card is reported as a bare byte.
  bool utf8 = n > 0 && at + n - 1 <= kCardCols;
  char32_t code = n == 0 ? 0 : lead & (0x7F >> n);
  // Each trailing byte adds six bits. For E2 88 92 the code goes 0x2, then 0x88, then 0x2212, the
  // minus sign.
  for (int k = 1; utf8 && k < n; ++k) {
    utf8 = continuation(byte(at + k));
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  if (!utf8) {
    std::snprintf(line, sizeof line,
                  " ** column %d holds the byte 0x%02x, outside ASCII (and not a character of"
                  " UTF-8), which no number has: write the field in plain ASCII",
                  at, lead);
    return line;
  }
  std::string bytes;
  // The bytes in hex, separated by spaces, e.g. "e2 88 92".
  for (int k = 0; k < n; ++k) {
    char b[4];
    std::snprintf(b, sizeof b, k == 0 ? "%02x" : " %02x", byte(at + k));
    bytes += b;
  }
  const LookAlike *like = nullptr;
  for (const LookAlike &l : kLookAlikes)
    if (l.code == code) like = &l;
  const std::string name = like != nullptr ? std::string(" (") + like->name + ")" : "";
  const std::string cure = like != nullptr ? std::string("write ") + like->write + " in its place"
                                           : "write the field in plain ASCII";
  // The later fields shift n - 1 columns: a three-byte minus sign moves them two columns right.
  // "column" drops its s only for a two-byte character.
  std::snprintf(line, sizeof line,
                " ** column %d holds the character U+%04X%s, outside ASCII: its %d bytes of UTF-8"
                " (%s) take a column each, so the fields after it stand %d column%s to the right;"
                " %s",
                at, static_cast<unsigned>(code), name.c_str(), n, bytes.c_str(), n - 1,
                n == 2 ? "" : "s", cure.c_str());
  return line;
}

} // namespace tamos
