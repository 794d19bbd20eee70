// A card field that does not convert stops the run at once, before any termination line, and
// names the line and the columns of the field (the element card on line 5 holds "x" in columns
// 31-40). The counted input errors are the self-checking decks planted-errors and error-lines-*.
#include <gtest/gtest.h>

#include <string>

#include "support/deckrun.hpp"

namespace tamos {
namespace {

TEST(DeckErrors, CardFieldThatDoesNotConvertStopsTheRunNamingItsLine) {
  const test::DeckRun r = test::runDeckFile(test::testDeck("data/field-does-not-convert.dat"));
  EXPECT_EQ(r.run.status, 2) << r.run.out;
  EXPECT_NE(r.run.out.find("columns 31-40 of line 5 of the deck text file"), std::string::npos)
      << r.run.out;
  EXPECT_EQ(r.run.out.find("termination"), std::string::npos);
}

// A field that holds no digit is no number: the portal's only load written "-" once read 0 and
// ran to a normal end with no load on the frame.
TEST(DeckErrors, FieldWithoutDigitsStopsTheRunNamingItsLine) {
  const test::DeckRun r = test::runDeckFile(test::testDeck("data/portal-load-without-digits.dat"));
  EXPECT_EQ(r.run.status, 2) << r.run.out;
  EXPECT_NE(r.run.out.find("columns 51-60 of line 22 of the deck text file does not convert\n"
                           "         1         5         0         0         1         -\n"),
            std::string::npos)
      << r.run.out;
  EXPECT_EQ(r.run.out.find("termination"), std::string::npos);
}

} // namespace
} // namespace tamos
