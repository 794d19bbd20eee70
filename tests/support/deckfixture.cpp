/*
 * Reads a deck held as a string through the two-pass reader over work areas sized by the first
 * placement, capturing the listing of both passes. CardText builds fixed-column card text by
 * overwriting fields in a blank-padded string.
 */
#include "support/deckfixture.hpp"

#include "common/units.hpp"
#include "deck/deck.hpp"
#include "deck/reader.hpp"
#include "support/testutil.hpp"

namespace tamos::test {

ReadDeck::ReadDeck(const std::string &deckText) {
  TempDir dir;
  writeFile(dir / "deck.ind", deckText);
  TextUnit in, scratch;
  // The reader takes a TextUnit opened by path, so the text is first written to a file in a
  // temporary directory.
  in.openRead((dir / "deck.ind").string());
  scratch.openScratch();
  // Capture starts before the pre-scan so that the lines of both passes end up in `listing`.
  tamos::listing().capture();
  prescan(cp, mxcels, ncard, in, scratch, prescanErr);
  // This must be set before countsFrom(cp, ...) feeds placeModel.
  cp.nltype = cp.llcase / 3;
  layout = placeModel(countsFrom(cp, mxcels));
  // The arrays get 16 slots beyond the sizes the layout requires.
  a.assign(static_cast<size_t>(layout.reqReal + 16), 0.0);
  ia.assign(static_cast<size_t>(layout.reqInt + 16), 0);
  m = modelViews(layout, Span<double>(a), Span<std::int32_t>(ia), cp);
  m.lines = &lines;
  rddeck(m, ac, cp, rb, ncard, scratch, ierr);
  listing = tamos::listing().captured();
  tamos::listing().close();
}

ReadDeck::~ReadDeck() = default;

CardText &CardText::at(int col, int width, const std::string &value) {
  const size_t end = static_cast<size_t>(col + width - 1);
  // The card grows with blanks up to the field's last column. A longer value is cut to its first
  // `width` characters, and a shorter one is right-justified: at(21, 10, "0.5") writes 7 blanks
  // and then "0.5" into columns 21-30.
  if (s_.size() < end) s_.resize(end, ' ');
  const std::string v = value.size() >= static_cast<size_t>(width)
                            ? value.substr(0, static_cast<size_t>(width))
                            : std::string(static_cast<size_t>(width) - value.size(), ' ') + value;
  s_.replace(static_cast<size_t>(col - 1), static_cast<size_t>(width), v);
  next_ = col + width;
  return *this;
}

CardText &CardText::ints(std::initializer_list<long long> values, int w) {
  int col = 1;
  for (long long v : values) {
    at(col, w, v);
    col += w;
  }
  return *this;
}

CardText &CardText::text(int col, const std::string &value) {
  const size_t end = static_cast<size_t>(col - 1) + value.size();
  // No width applies here, so the value overwrites as many columns as it has characters.
  if (s_.size() < end) s_.resize(end, ' ');
  s_.replace(static_cast<size_t>(col - 1), value.size(), value);
  return *this;
}

std::string CardText::str() const {
  return s_;
}

} // namespace tamos::test
