// A deck with planted errors: every error is reported with its message and counted, and the
// run ends through the termination line with the count.
#include <gtest/gtest.h>

#include <string>

#include "support/deckfixture.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::CardText;

std::string line(const CardText &c) {
  return c.str() + "\n";
}

TEST(DeckErrors, EveryPlantedErrorIsReportedAndCounted) {
  std::string deck = "$ 000005\n/titl\nplanted errors\n/node\n";
  deck += line(CardText().ints({1, 4, 1}).at(76, 10, "1000."));
  deck += line(CardText().ints({4})); // node 4 again
  deck += "/supp\n" + line(CardText().at(1, 10, 1).text(11, "111111"));
  deck += "/mate\n" + line(CardText().ints({1, -1}).at(21, 10, "0.3").at(51, 10, "2.05e5"));
  deck += line(CardText().ints({2, 16})) + line(CardText().at(1, 10, "1.0")); // type 16
  deck += "/prop\n" + line(CardText()
                               .ints({1, 1})
                               .at(21, 10, "100.")
                               .at(31, 10, "1000.")
                               .at(41, 10, "1000.")
                               .at(51, 10, "500.")
                               .at(61, 1, 1));
  deck += "/elem\n" + line(CardText().ints({1, 3, 1, 1, 1, 2}));
  deck += "/forc\n" + line(CardText().ints({1, 4, 0, 0, 7}).at(51, 10, "100."));
  deck += "/anal\n" + line(CardText().ints({1, -1, 0, 0, 1, 1}).at(62, 9, 1));

  test::TempDir dir;
  test::RunResult r = test::runDeck(dir, "errors", deck);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(" Error termination ** error code=     4\n"), std::string::npos) << r.out;
  const std::string lst = test::readFile(dir / "errors.lst");
  const char *expected[] = {
      // the /prop echo line and its pin flag
      "         1         1      100.     1000.     1000.      500.1",
      "**error>> Now section data can not use pin release condition sid=         1\n",
      // the /forc direction
      " ** error invalid direction\n",
      "lset=       1 elem id=       4 direction=  7\n",
      // the deck checks
      " illegal material type mtype=          16\n",
      " double defined node_id=       4\n",
      " input error count=           4\n",
  };
  size_t from = 0;
  for (const char *text : expected) {
    const size_t at = lst.find(text, from);
    EXPECT_NE(at, std::string::npos) << "missing, in this order: " << text << "\n" << lst;
    if (at != std::string::npos) from = at;
  }
}

TEST(DeckErrors, CardFieldThatDoesNotConvertStopsTheRunNamingItsLine) {
  std::string deck = "$ 5\n/node\n         1\n/elem\n         1         1         1         x\n";
  deck += "/forc\n" + line(CardText().ints({1, 1, 0, 0, 1}).at(51, 10, "1."));
  test::TempDir dir;
  test::RunResult r = test::runDeck(dir, "bad", deck);
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("columns 31-40 of line 5 of the deck text file"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("termination"), std::string::npos);
}

} // namespace
} // namespace tamos
