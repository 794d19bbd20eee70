// Material cards of the shell von Mises layers: the data the layer law cannot use is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck/reader.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

// A card of 10-column fields, each right-justified.
std::string card(std::initializer_list<std::string> fields) {
  std::string c;
  // Each field is padded on the left to fill 10 columns, so "0.3" becomes seven blanks then "0.3",
  // and an empty string gives a blank field.
  for (const std::string &f : fields) c += std::string(10 - f.size(), ' ') + f;
  return c;
}

// One reading's result: the error count, the type stored for the material, the captured listing
// and the material's table row.
struct Read {
  std::int32_t ierr = 0, type = 0;
  std::string listing;
  std::vector<double> row;
};

// The cards go into a file in a temporary directory and are read back through a card stream.
// rdmate then reads material 1 into a one-material Model whose spans point at these local vectors.
Read readOne(const std::vector<std::string> &cards) {
  test::TempDir dir;
  std::string text;
  for (const std::string &c : cards) text += c + "\n";
  test::writeFile(dir / "mate.txt", text);
  TextUnit unit;
  EXPECT_TRUE(unit.openRead((dir / "mate.txt").string()));
  CardStream in(unit);
  Read r;
  std::vector<std::int32_t> idmat(1), mtype(1);
  // One material row of 23 values. The spans borrow idmat, mtype and r.row, so these must outlive
  // rdmate.
  r.row.assign(23, 0.0);
  Model m{};
  m.idmat = Span<std::int32_t>(idmat);
  m.mtype = Span<std::int32_t>(mtype);
  m.rmtab = Span<double>(r.row);
  ControlParameters cpDeck;
  RunBlocks rbDeck;
  m.cp = &cpDeck;
  // The state holds r.ierr, so the errors that rdmate counts land in the result.
  DeckState s{m, {}, r.ierr, cpDeck, rbDeck};
  // Listing output is captured only around rdmate, so r.listing holds just its messages.
  listing().capture();
  rdmate(in, s, 1);
  r.listing = listing().captured();
  listing().close();
  r.type = mtype[0];
  return r;
}

TEST(ShellMaterialCards, EtNotBelowEAndCurveStrainsNotIncreasingAreErrors) {
  struct Case {
    const char *name;
    std::vector<std::string> cards;
    std::string listing;
  };
  // Header cards give the material id, the type, Poisson's ratio 0.3 and E = 2.0e5 in columns
  // 51-60.
  const std::string header11 = card({"7", "11", "0.3", "", "", "2.0e5"});
  const std::string header14 = card({"8", "14", "0.3", "", "", "2.0e5"});
  const std::vector<Case> cases = {
      {"type 11, Et below E", {header11, card({"235.", "2000.", ".5"})}, ""},
      {"type 11, softening Et", {header11, card({"235.", "-2000.", ".5"})}, ""},
      {"type 11, Et = E",
       {header11, card({"235.", "2.0e5", ".5"})},
       " ** error mat id=       7  Et must be less than E\n"},
      {"type 11, Et above E",
       {header11, card({"235.", "3.0e5", ".5"})},
       " ** error mat id=       7  Et must be less than E\n"},
      {"type 14, four increasing points",
       {header14, card({"0.", "235.", ".01", "335.", ".02", "400.", ".05", "450."})},
       ""},
      {"type 14, two points; x(4) does not count after x(3) = 0",
       {header14, card({"0.", "235.", ".01", "335.", "", "", ".001", "450."})},
       ""},
      {"type 14, equal strains of the first segment",
       {header14, card({".01", "235.", ".01", "335.", ".02", "400."})},
       " ** error mat id=       8  curve strains must increase\n"},
      {"type 14, last point before the one ahead of it",
       {header14, card({"0.", "235.", ".01", "335.", ".02", "400.", ".015", "450."})},
       " ** error mat id=       8  curve strains must increase\n"},
  };
  for (const Case &c : cases) {
    const Read r = readOne(c.cards);
    EXPECT_EQ(r.listing, c.listing) << c.name;
    EXPECT_EQ(r.ierr, c.listing.empty() ? 0 : 1) << c.name;
    // Type 14 cards are checked to be stored as type 11 too.
    EXPECT_EQ(r.type, 11) << c.name;
  }
}

} // namespace
} // namespace tamos
