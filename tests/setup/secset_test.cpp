#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "common/units.hpp"
#include "sectionkit.hpp"
#include "support/deckbuild.hpp"
#include "support/deckfixture.hpp"

namespace tamos {
namespace {

using test::OneSection;
using test::runSecset;
using test::SecsetRun;
using test::SectionKit;
using test::SectionModel;
using test::storageLines;
constexpr double kPi = std::numbers::pi;

// ---- cells

struct CellCase {
  double y, z, area;
};

void expectCells(const OneSection &o, std::initializer_list<CellCase> want) {
  std::int32_t row = 1;
  for (const CellCase &c : want) {
    EXPECT_NEAR(o.cel(row, 1), c.y, 1e-12) << "ycel of row " << row;
    EXPECT_NEAR(o.cel(row, 2), c.z, 1e-12) << "zcel of row " << row;
    EXPECT_NEAR(o.cel(row, 3), c.area, 1e-12) << "area of row " << row;
    ++row;
  }
}

TEST(Blkcel, StraightWalls) {
  {
    SCOPED_TRACE("one cell of a uniform wall lies on the middle of its reference line");
    OneSection o(SectionKit{}.wall(1, 1, 2, 1, 6, 1, 0.5, 0.5));
    blkcel(o.s);
    expectCells(o, {{4, 1, 2}});
  }
  {
    SCOPED_TRACE("a tapered wall keeps its first face at t1/2 from the reference line");
    // t1 = 2, t2 = 4 along +y: the face is z = 1; at mid-length t = 3, so the cell centre is
    // 1.5 below the face, 0.5 below the reference line.
    OneSection o(SectionKit{}.wall(1, 1, 0, 0, 10, 0, 2, 4));
    blkcel(o.s);
    expectCells(o, {{5, -0.5, 30}});
    // Two by two: across the thickness fastest; t = 2.5 at s = 2.5 and 3.5 at s = 7.5.
    OneSection q(SectionKit{}.wall(2, 2, 0, 0, 10, 0, 2, 4));
    blkcel(q.s);
    expectCells(q,
                {{2.5, 0.375, 6.25}, {2.5, -0.875, 6.25}, {7.5, 0.125, 8.75}, {7.5, -1.625, 8.75}});
  }
  {
    SCOPED_TRACE("an inclined wall: cells across it along the right-hand normal");
    // Direction (0.6, 0.8), left normal (-0.8, 0.6); face at (-0.4, 0.3) + s e.
    OneSection o(SectionKit{}.wall(2, 1, 0, 0, 3, 4, 1, 1));
    blkcel(o.s);
    expectCells(o, {{1.3, 2.15, 2.5}, {1.7, 1.85, 2.5}});
  }
}

TEST(Blkcel, ArcSectorCells) {
  // Radii 1 to 3 over 0-90 degrees, two cells around: at radius 2 and 22.5 / 67.5 degrees,
  // each of area r dr dtheta = 2 x 2 x pi/4.
  OneSection o(SectionKit{}.arc(1, 2, 1, 0, 3, 90, 0, 0));
  blkcel(o.s);
  const double a = test::rad(22.5), b = test::rad(67.5);
  expectCells(o,
              {{2 * std::cos(a), 2 * std::sin(a), kPi}, {2 * std::cos(b), 2 * std::sin(b), kPi}});

  // Radial fastest, about a centre off the origin; the sector's area is exact.
  OneSection q(SectionKit{}.arc(2, 1, 1, 90, 3, 180, 5, -1));
  blkcel(q.s);
  const double m = test::rad(135);
  expectCells(q, {{5 + 1.5 * std::cos(m), -1 + 1.5 * std::sin(m), 1.5 * kPi / 2},
                  {5 + 2.5 * std::cos(m), -1 + 2.5 * std::sin(m), 2.5 * kPi / 2}});
  EXPECT_NEAR(q.cel(1, 3) + q.cel(2, 3), (9 - 1) * kPi / 4, 1e-12);
}

TEST(Dckcel, PointFibres) {
  // Row layout: a block of one cell, then the decks in order; a deck of 0 points has no row.
  OneSection o(SectionKit{}
                   .wall(1, 1, 0, 0, 1, 0, 1, 1)
                   .deck(3, 0, 0, 4, 2, 0.5)
                   .deck(0, 9, 9, 8, 8, 7.0)
                   .deck(1, -1, 2, 5, 5, 0.25)
                   .arcDeck(1, 2, 30, 80, 1, 1, 0.125)
                   .arcDeck(3, 2, 0, 180, 1, 1, 0.75));
  dckcel(o.s);
  EXPECT_EQ(o.cel(1, 3), 0); // block rows are not written
  expectCells(o, {{0, 0, 0},
                  {0, 0, 0.5},
                  {2, 1, 0.5},
                  {4, 2, 0.5},
                  {-1, 2, 0.25},
                  {1 + 2 * std::cos(test::rad(30)), 1 + 2 * std::sin(test::rad(30)), 0.125},
                  {3, 1, 0.75},
                  {1, 3, 0.75},
                  {-1, 1, 0.75}});
  EXPECT_EQ(o.kit.ncell, 9);
}

TEST(Celtor, SolidTorsionTermsAndZeroForDeckPoints) {
  OneSection o(SectionKit{}.wall(1, 2, 0, 1, 4, 1, 2, 2).deck(2, 1, 1, 3, 1, 0.5));
  // Leftovers in the deck rows must not survive.
  for (int row = 3; row <= 4; ++row)
    for (int c = 4; c <= 6; ++c) o.cells[6 * (row - 1) + c - 1] = 9;
  blkcel(o.s);
  dckcel(o.s);
  celtor(o.s);
  for (int row = 1; row <= 2; ++row) {
    EXPECT_EQ(o.cel(row, 4), -o.cel(row, 2));
    EXPECT_EQ(o.cel(row, 5), o.cel(row, 1));
    EXPECT_EQ(o.cel(row, 6), 0);
  }
  EXPECT_EQ(o.cel(1, 4), -1);
  EXPECT_EQ(o.cel(2, 5), 3);
  for (int row = 3; row <= 4; ++row)
    for (int c = 4; c <= 6; ++c) EXPECT_EQ(o.cel(row, c), 0) << row << "," << c;
}

// ---- properties

// Cells, solid torsion terms and properties of one section into a 24-word record.
std::vector<double> properties(OneSection &o, const std::vector<double> &mats) {
  std::vector<double> rp(24, -7.0);
  rp[7] = rp[8] = rp[9] = 1.0;
  blkcel(o.s);
  dckcel(o.s);
  celtor(o.s);
  secprop(rp, o.s, mats, 23);
  return rp;
}

TEST(Secprop, RectangleOfLayers) {
  // A b x h rectangle as one wall along y of thickness h: nt layers stacked in z, nw columns
  // in y. Sums of squares over equal strips give I (1 - 1/n^2) about the axis across the
  // stacking direction.
  const double b = 4, h = 2, e = 200, g = 80;
  for (int nt : {1, 2, 4}) {
    for (int nw : {1, 3}) {
      SCOPED_TRACE("nt=" + std::to_string(nt) + " nw=" + std::to_string(nw));
      OneSection o(SectionKit{}.wall(nt, nw, -b / 2, 0, b / 2, 0, h, h));
      const auto rp = properties(o, test::materials({{e, g}}));
      const double iy = b * h * h * h / 12 * (1 - 1.0 / (nt * nt));
      const double iz = h * b * b * b / 12 * (1 - 1.0 / (nw * nw));
      EXPECT_NEAR(rp[0], b * h, 1e-12);
      EXPECT_NEAR(rp[1], 0, 1e-12);
      EXPECT_NEAR(rp[2], 0, 1e-12);
      EXPECT_NEAR(rp[3], iy, 1e-12);
      EXPECT_NEAR(rp[4], iz, 1e-12);
      EXPECT_NEAR(rp[5], 0, 1e-12);
      EXPECT_NEAR(rp[6], iy + iz, 1e-12); // polar sum, G / G0 = 1
      EXPECT_NEAR(rp[10], b, 1e-12);
      EXPECT_NEAR(rp[11], h, 1e-12);
      EXPECT_NEAR(rp[12], 0, 1e-12);
      EXPECT_NEAR(rp[13], 0, 1e-12);
      EXPECT_EQ(rp[14], 0);
      // The card's factors and the words no stage writes are kept.
      EXPECT_EQ(rp[7], 1.0);
      EXPECT_EQ(rp[9], 1.0);
      EXPECT_EQ(rp[15], -7.0);
      EXPECT_EQ(rp[23], -7.0);
    }
  }
}

TEST(Secprop, OffsetRectangleMomentsAndNaturalOrigins) {
  // y in [0, 4], z in [0, 2]: area 8 with its centroid at (2, 1).
  OneSection o(SectionKit{}.wall(2, 2, 0, 1, 4, 1, 2, 2));
  const auto rp = properties(o, test::materials({{1, 1}}));
  EXPECT_NEAR(rp[0], 8, 1e-12);
  EXPECT_NEAR(rp[1], 8 * 1, 1e-12);
  EXPECT_NEAR(rp[2], 8 * 2, 1e-12);
  // About the axes through the origin: centroid terms plus the strips' own (1 - 1/4) shares.
  EXPECT_NEAR(rp[3], 8 * 1 + 4 * 8 / 12.0 * 0.75, 1e-12);
  EXPECT_NEAR(rp[4], 8 * 4 + 16 * 8 / 12.0 * 0.75, 1e-12);
  EXPECT_NEAR(rp[5], 8 * 2 * 1, 1e-12);
  EXPECT_NEAR(rp[12], -1, 1e-12);
  EXPECT_NEAR(rp[13], -1, 1e-12);
}

TEST(Secprop, MaterialsAndModuli) {
  {
    SCOPED_TRACE("second material twice as stiff counts twice");
    OneSection o(SectionKit{}.wall(1, 1, 0, 0, 2, 0, 1, 1, 1).wall(1, 1, 0, 5, 2, 5, 1, 1, 2));
    const auto rp = properties(o, test::materials({{100, 40}, {200, 80}}));
    EXPECT_NEAR(rp[0], 2 + 2 * 2, 1e-12);
    EXPECT_NEAR(rp[1], 2 * 2 * 5, 1e-12);
    EXPECT_NEAR(rp[3], 2 * 2 * 25, 1e-12);
    // Torsion referred to G0 = 40: cells at (1, 0) and (1, 5), areas 2.
    EXPECT_NEAR(rp[6], 2 * 1 + 2 * 2 * (1 + 25), 1e-12);
  }
  {
    SCOPED_TRACE("first material with E = 0: no sums, extents all the same");
    OneSection o(SectionKit{}.wall(1, 1, 0, 0, 2, 0, 1, 1, 1).wall(1, 1, 0, 5, 2, 5, 1, 1, 2));
    const auto rp = properties(o, test::materials({{0, 40}, {200, 80}}));
    for (int w : {1, 2, 3, 4, 5, 6, 7, 15}) EXPECT_EQ(rp[w - 1], 0) << "word " << w;
    EXPECT_NEAR(rp[10], 2, 1e-12);
    EXPECT_NEAR(rp[11], 6, 1e-12); // z from -0.5 to 5.5
  }
  {
    SCOPED_TRACE("G0 not above 1e-6 leaves the torsion sum undivided");
    OneSection o(SectionKit{}.wall(1, 1, 0, 0, 2, 0, 1, 1, 1).wall(1, 1, 0, 5, 2, 5, 1, 1, 2));
    const auto rp = properties(o, test::materials({{100, 1e-6}, {200, 80}}));
    EXPECT_NEAR(rp[6], 1e-6 * 2 * 1 + 80 * 2 * 26, 1e-9);
  }
}

TEST(Secprop, DecksCountInTheSumsButNotInTorsionOrExtents) {
  {
    SCOPED_TRACE("decks only: no extents");
    OneSection o(SectionKit{}.deck(2, 0, 1, 0, 3, 0.5, 2).deck(1, 2, 0, 0, 0, 1.0, 1));
    const auto rp = properties(o, test::materials({{100, 40}, {200, 80}}));
    // E0 is the first deck's: 200.
    EXPECT_NEAR(rp[0], 0.5 + 0.5 + 0.5, 1e-12);
    EXPECT_NEAR(rp[1], 0.5 * 1 + 0.5 * 3, 1e-12);
    EXPECT_NEAR(rp[2], 0.5 * 2, 1e-12);
    EXPECT_EQ(rp[6], 0);
    EXPECT_EQ(rp[10], -2e50);
    EXPECT_EQ(rp[11], -2e50);
    EXPECT_EQ(rp[12], 0);
    EXPECT_EQ(rp[13], 0);
  }
  {
    SCOPED_TRACE("a block with a deck: the deck adds area only");
    OneSection o(SectionKit{}.wall(1, 1, -1, 0, 1, 0, 1, 1).deck(1, 10, 10, 0, 0, 0.5));
    const auto rp = properties(o, test::materials({{100, 40}}));
    EXPECT_NEAR(rp[0], 2.5, 1e-12);
    EXPECT_NEAR(rp[6], 0, 1e-12); // the block's one cell is at the origin
    EXPECT_NEAR(rp[10], 2, 1e-12);
    EXPECT_NEAR(rp[11], 1, 1e-12);
  }
  {
    SCOPED_TRACE("no records at all");
    OneSection o(SectionKit{});
    const auto rp = properties(o, test::materials({{100, 40}}));
    EXPECT_EQ(rp[0], 0);
    EXPECT_EQ(rp[10], -2e50);
  }
}

TEST(Secprop, ExtentsOfWallsAndArcs) {
  {
    SCOPED_TRACE("arc of outer radius 1 from 90 to 180 degrees");
    OneSection o(SectionKit{}.arc(1, 2, 0.5, 90, 1, 180, 0, 0));
    const auto rp = properties(o, test::materials({{1, 1}}));
    EXPECT_NEAR(rp[10], 1, 1e-12);
    EXPECT_NEAR(rp[11], 1, 1e-12);
    EXPECT_NEAR(rp[12], 1, 1e-12);  // (-1 + 0) / (-1 - 0)
    EXPECT_NEAR(rp[13], -1, 1e-12); // (0 + 1) / (0 - 1)
  }
  {
    SCOPED_TRACE("a tapered wall counts as centred with its second thickness");
    OneSection o(SectionKit{}.wall(1, 1, 0, 0, 10, 0, 2, 4));
    const auto rp = properties(o, test::materials({{1, 1}}));
    EXPECT_NEAR(rp[10], 10, 1e-12);
    EXPECT_NEAR(rp[11], 4, 1e-12);
    EXPECT_NEAR(rp[12], -1, 1e-12);
    EXPECT_NEAR(rp[13], 0, 1e-12);
  }
  {
    SCOPED_TRACE("an inclined wall: its four corners");
    // From (0,0) to (3,4), t2 = 1: corners (+-0.4, -+0.3) about each end.
    OneSection o(SectionKit{}.wall(1, 1, 0, 0, 3, 4, 1, 1));
    const auto rp = properties(o, test::materials({{1, 1}}));
    EXPECT_NEAR(rp[10], 3.8, 1e-12);
    EXPECT_NEAR(rp[11], 4.6, 1e-12);
  }
}

// ---- the set-up over property records

TEST(Secset, SectionsInPropertyOrder) {
  SectionModel sm;
  sm.section(SectionKit{}.wall(2, 1, -1, 0, 1, 0, 2, 2).deck(2, 0, 1, 0, -1, 0.25));
  sm.other(10);
  sm.section(SectionKit{}.wall(1, 1, 0, 0, 0, 2, 1, 1, 2).deck(1, 3, 4, 0, 0, 0.5, 1));
  sm.build(test::materials({{100, 40}, {300, 60}}));
  const SecsetRun r = runSecset(sm, 1000, 1000);
  EXPECT_EQ(r.ierr, 0);

  // First section: two layers of a 2 x 2 square, then two deck points.
  EXPECT_NEAR(sm.cel(1, 1), 0, 1e-12);
  EXPECT_NEAR(sm.cel(1, 2), 0.5, 1e-12);
  EXPECT_NEAR(sm.cel(2, 2), -0.5, 1e-12);
  EXPECT_NEAR(sm.cel(1, 4), -0.5, 1e-12);
  EXPECT_NEAR(sm.cel(3, 2), 1, 1e-12);
  EXPECT_NEAR(sm.cel(4, 2), -1, 1e-12);
  EXPECT_EQ(sm.cel(4, 4), 0);
  EXPECT_NEAR(sm.rp(1, 1), 4.5, 1e-12);
  EXPECT_NEAR(sm.rp(1, 4), 2 * 0.25 + 2 * 0.25 + 2 * 0.25, 1e-12);
  EXPECT_NEAR(sm.rp(1, 12), 2, 1e-12);

  // The other property is left alone.
  for (int w = 1; w <= 7; ++w) EXPECT_EQ(sm.rp(2, w), 0);
  EXPECT_EQ(sm.rp(2, 11), 0);

  // Second section: a wall along z (row 5) and a deck point (row 6). E0 and G0 are those of
  // its first record, the wall of material 2.
  EXPECT_NEAR(sm.cel(5, 1), 0, 1e-12);
  EXPECT_NEAR(sm.cel(5, 2), 1, 1e-12);
  EXPECT_NEAR(sm.cel(5, 3), 2, 1e-12);
  EXPECT_NEAR(sm.cel(5, 4), -1, 1e-12);
  EXPECT_NEAR(sm.cel(5, 5), 0, 1e-12);
  EXPECT_NEAR(sm.cel(6, 1), 3, 1e-12);
  EXPECT_NEAR(sm.cel(6, 2), 4, 1e-12);
  EXPECT_NEAR(sm.cel(6, 3), 0.5, 1e-12);
  EXPECT_EQ(sm.cel(6, 4), 0);
  EXPECT_NEAR(sm.rp(3, 1), 2 + 0.5 * 100 / 300, 1e-12);
  EXPECT_NEAR(sm.rp(3, 7), 2 * 1, 1e-12);
  EXPECT_NEAR(sm.rp(3, 11), 1, 1e-12);
  EXPECT_NEAR(sm.rp(3, 12), 2, 1e-12);

  // One storage report per section, each of one straight block: S = 1, P = 2, so
  // 2P + 4S + 1 = 9 reals and mxcels (6) + 2S + 4P + 1 = 17 integers.
  const std::string first =
      storageLines(" a()", 9, 1000, true) + storageLines("ia()", 17, 1000, true);
  EXPECT_EQ(r.lst, first + first) << r.lst;
}

TEST(Secset, StorageShortfallEndsTheSetUp) {
  // The first section has decks only (1 real, mxcels + 1 integers); the second needs
  // 2 x 6 + 4 x 4 + 1 = 29 reals for its two walls; the third is never reached.
  SectionModel sm;
  sm.section(SectionKit{}.deck(2, 0, 0, 1, 0, 0.5));
  sm.section(SectionKit{}.wall(1, 1, 0, 0, 1, 0, 0.1, 0.1).wall(1, 1, 0, 0, 0, 1, 0.1, 0.1));
  sm.section(SectionKit{}.deck(1, 0, 0, 0, 0, 0.5));
  sm.build(test::materials({{100, 40}}));
  const SecsetRun r = runSecset(sm, 28, 1000);
  EXPECT_EQ(r.ierr, -1);
  const std::string want = storageLines(" a()", 1, 28, true) + storageLines("ia()", 6, 1000, true) +
                           storageLines(" a()", 29, 28, false) +
                           storageLines("ia()", 5 + 8 + 24 + 1, 1000, true);
  EXPECT_EQ(r.lst, want) << r.lst;
  // Cells of the first section only.
  EXPECT_EQ(sm.cel(1, 3), 0.5);
  for (int row = 3; row <= 5; ++row) EXPECT_EQ(sm.cel(row, 3), 0) << row;
  EXPECT_EQ(sm.rp(2, 1), 0);
  EXPECT_EQ(sm.rp(3, 1), 0);

  // One word more and the second section is built too.
  SectionModel ok;
  ok.section(SectionKit{}.deck(2, 0, 0, 1, 0, 0.5));
  ok.section(SectionKit{}.wall(1, 1, 0, 0, 1, 0, 0.1, 0.1).wall(1, 1, 0, 0, 0, 1, 0.1, 0.1));
  ok.build(test::materials({{100, 40}}));
  EXPECT_EQ(runSecset(ok, 29, 1000).ierr, 0);
  EXPECT_NEAR(ok.cel(3, 3), 0.1, 1e-12);
}

TEST(Secset, IntegerShortfallAndNoSections) {
  SectionModel sm;
  sm.section(SectionKit{}.deck(3, 0, 0, 1, 0, 0.5));
  sm.build(test::materials({{100, 40}}));
  SecsetRun r = runSecset(sm, 10, 3); // mxcels + 1 = 4 integers
  EXPECT_EQ(r.ierr, -1);
  EXPECT_NE(r.lst.find(storageLines("ia()", 4, 3, false)), std::string::npos) << r.lst;
  EXPECT_EQ(sm.cel(1, 3), 0);

  // No fibre section: nothing is checked, written or changed.
  SectionModel none;
  none.other(10).other(6);
  none.build(test::materials({{100, 40}}));
  r = runSecset(none, 0, 0);
  EXPECT_EQ(r.ierr, 99);
  EXPECT_EQ(r.lst, "");
}

// ---- a section read from its cards

using test::card;

TEST(Secset, SectionReadFromTheDeck) {
  // An I section of two materials: flanges 100 x 10 at z = +-100 (the lower one with division
  // counts 0 and -3, so one cell), a web 6 thick between the flanges' inner faces, and three
  // bars of area 5 at z = 90 in a material twice as stiff (E 100 and 200, Poisson ratio 0.25).
  using test::CardText;
  auto block = [](int nt, int nw, std::initializer_list<const char *> reals) {
    CardText c;
    c.ints({nt, nw});
    int col = 21;
    for (const char *v : reals) c.at(std::exchange(col, col + 10), 10, v);
    return card(c);
  };
  const std::string deck = "/node\n" + card(CardText().ints({1, 0, 0})) + "/mate\n" +
                           card(CardText().ints({7, -1}).at(21, 10, "0.25").at(51, 10, "100.")) +
                           card(CardText().ints({9, -1}).at(21, 10, "0.25").at(51, 10, "200.")) +
                           "/sect\n" + card(CardText().ints({1, 7, 3, 1})) +
                           block(2, 4, {"-50.", "100.", "50.", "100.", "10."}) +
                           block(0, -3, {"-50.", "-100.", "50.", "-100.", "10."}) +
                           block(1, 10, {"0.", "-95.", "0.", "95.", "6."}) +
                           card(CardText()
                                    .ints({3, 9})
                                    .at(21, 10, "-40.")
                                    .at(31, 10, "90.")
                                    .at(41, 10, "40.")
                                    .at(51, 10, "90.")
                                    .at(61, 10, "5.")) +
                           "/forc\n" + card(CardText().ints({1, 1, 0, 0, 3, 100})) + "/anal\n" +
                           card(CardText().ints({0, -1, 0, 0, 1}).at(51, 10, 1).at(62, 9, 1));
  test::ReadDeck r(deck);
  ASSERT_EQ(r.ierr, 0) << r.listing;
  ASSERT_EQ(r.mxcels, 8 + 1 + 10 + 3);

  // What the model set-up does before: material ids become indices (7 -> 1, 9 -> 2); the
  // section's cells start at row 1.
  for (int rec = 1; rec <= 4; ++rec) {
    std::int32_t &code = r.m.isblk(4 * (rec - 1) + 4);
    code = code / kCodeBase * kCodeBase + (code % kCodeBase == 7 ? 1 : 2);
  }
  r.m.iptab(8) = 0;

  std::vector<double> rwk(64);
  std::vector<std::int32_t> iwk(128);
  std::int32_t ierr = 99;
  listing().capture();
  secset(r.m, rwk, 64, iwk, 128, ierr);
  listing().close();
  ASSERT_EQ(ierr, 0);

  auto rp = [&](int w) { return r.m.rptab(w); };
  EXPECT_NEAR(rp(1), 1000 + 1000 + 6 * 190 + 2 * 15, 1e-9);
  EXPECT_NEAR(rp(2), 2 * 15 * 90, 1e-9);
  EXPECT_NEAR(rp(3), 0, 1e-9);
  // Top flange in two layers (z = 100 +- 2.5), bottom flange one cell, web t L^3/12 (1 - 1/10^2).
  const double iyBlocks =
      1000 * (10000 + 6.25) + 1000 * 10000.0 + 6 * 190.0 * 190 * 190 / 12 * 0.99;
  EXPECT_NEAR(rp(4), iyBlocks + 2 * 15 * 8100, 1e-6);
  const double izBlocks = 10 * 100.0 * 100 * 100 / 12 * (1 - 1.0 / 16);
  EXPECT_NEAR(rp(5), izBlocks + 2 * 5 * 2 * 1600, 1e-6);
  EXPECT_NEAR(rp(6), 0, 1e-9);
  EXPECT_NEAR(rp(7), iyBlocks + izBlocks, 1e-6);
  EXPECT_NEAR(rp(11), 100, 1e-9);
  EXPECT_NEAR(rp(12), 210, 1e-9);
  EXPECT_NEAR(rp(13), 0, 1e-12);
  EXPECT_NEAR(rp(14), 0, 1e-12);
  // The bars follow the blocks' 19 cells.
  EXPECT_NEAR(r.m.celtb(6 * 19 + 1), -40, 1e-12);
  EXPECT_NEAR(r.m.celtb(6 * 21 + 2), 90, 1e-12);
  EXPECT_EQ(r.m.celtb(6 * 21 + 4), 0);
}

} // namespace
} // namespace tamos
