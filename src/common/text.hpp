// Small text helpers shared by every subsystem.
#pragma once

#include <string>
#include <string_view>

namespace tamos {

// Position of the last character of text(1..length) that is not a blank; 0 when length < 1 or
// when all of them are blanks. Only the blank counts as trailing space; the caller's length is
// used, not the length of the text.
int lentrim(std::string_view text, int length);

// `s` cut or padded with blanks to exactly `width` characters.
std::string padded(std::string_view s, int width);

} // namespace tamos
