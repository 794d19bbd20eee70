// Checks of the /hsup and /nsp2 readers on the values their element routines cannot take: a local
// direction outside 1 to 6 (the force would land outside the element's twelve components) and a
// bearing area or rubber thickness of 0 (the bearing law divides by both).
#include <gtest/gtest.h>

#include <string>

#include "support/deckbuild.hpp"
#include "support/deckfixture.hpp"

namespace tamos {
namespace {

using test::CardText;
using test::ReadDeck;

using test::card;

const std::string kLoad = "/node\n" + card(CardText().ints({1, 0, 0})) + "/forc\n" +
                          card(CardText().ints({1, 1, 0, 0, 3, 100})) + "/anal\n" +
                          card(CardText().ints({0, -1, 0, 0, 1}).at(51, 10, 1).at(62, 9, 1));

// /nsp2: id, direction, kind, grade, unit, area, thickness.
std::string nsp2(int id, int dir, const char *area, const char *thick) {
  return card(CardText().ints({id, dir, 2, 12, 1}).at(51, 10, area).at(61, 10, thick));
}

// /hsup: id, direction, variant, eight reals.
std::string hsup(int id, int dir, int variant) {
  CardText c;
  c.ints({id, dir, variant});
  for (int k = 0; k < 8; ++k) c.at(31 + 10 * k, 10, k < 7 ? "1." : "-1.");
  return card(c);
}

TEST(LinkaReaders, DirectionAreaAndThicknessChecks) {
  struct Case {
    std::string block;
    std::string messages; // in listing order
  };
  const Case cases[] = {
      {"/nsp2\n" + nsp2(1, 1, "100.", "2.") + nsp2(2, 6, "100.", "2."), ""},
      {"/nsp2\n" + nsp2(3, 0, "100.", "2."),
       " ** error ** /nsp2 property         3: the local direction must lie from 1 to 6\n"},
      {"/nsp2\n" + nsp2(4, 7, "0.", "0."),
       " ** error ** /nsp2 property         4: the local direction must lie from 1 to 6\n"
       " ** error ** /nsp2 property         4: the bearing area may not be 0\n"
       " ** error ** /nsp2 property         4: the rubber thickness may not be 0\n"},
      {"/nsp2\n" + nsp2(5, 2, "-100.", "-2."), ""},
      {"/hsup\n" + hsup(6, 1, 0) + hsup(7, 6, 1) + hsup(8, 3, 2), ""},
      {"/hsup\n" + hsup(9, -1, 1) + hsup(10, 7, 2),
       " ** error ** /hsup property         9: the local direction must lie from 1 to 6\n"
       " ** error ** /hsup property        10: the local direction must lie from 1 to 6\n"},
  };
  for (const Case &c : cases) {
    const ReadDeck r(c.block + kLoad);
    int lines = 0;
    for (char ch : c.messages) lines += ch == '\n';
    EXPECT_EQ(r.ierr, lines) << c.block << r.listing;
    std::string errors;
    for (std::size_t p = r.listing.find(" ** error **"); p != std::string::npos;
         p = r.listing.find(" ** error **", p + 1))
      errors += r.listing.substr(p, r.listing.find('\n', p) + 1 - p);
    EXPECT_EQ(errors, c.messages) << c.block;
  }
}

} // namespace
} // namespace tamos
