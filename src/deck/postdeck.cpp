#include "deck/reader.hpp"

namespace tamos {

void midnod(DeckState &) {}
void chkdeck(DeckState &) {}
void ldsets(DeckState &) {}
void chkcrp(DeckState &) {}

} // namespace tamos
