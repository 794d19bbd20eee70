// State initialisation: stinit, and the small state routines around the drivers.
#include <gtest/gtest.h>

#include <string>

#include "anlkit.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::AnlModel;

constexpr double kOld = 7.0; // what a previous case left

// Six nodes; two-node elements: 1 fibre beam, 2 gap, 3 elastic beam, 4 spring; one three-node
// fibre beam. The section (property 1) has one block of 2 x 1 cells of material 1 and one deck
// of 3 point fibres of material 2: 5 cells, rows 1-5 of element 1 and rows 6-15 (two stations
// per cell) of the three-node beam.
struct StateModel : AnlModel {
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 6;
    c.numel = 4;
    c.numqb = 1;
    c.numels = 1;
    c.lshsta = 24;
    c.nptab = 4;
    c.nmtab = 2;
    c.numsec = 2;
    c.numcel = 15;
    c.numns = 2;
    c.numgap = 1;
    c.numrod = 2;
    c.numtru = 1;
    return c;
  }
  explicit StateModel(std::int32_t mtype2 = 5) : AnlModel(counts()) {
    node(1, 0, 0, 0);
    node(2, 1, 0, 0);
    node(3, 0, 0, 0);
    node(4, 3, 4, 0);
    node(5, 2, 0, 0);
    node(6, 0.5, 0, 0);
    // The gap's nodes have moved: the initial distance counts.
    m.coord(10) = 30.0;
    const std::int32_t lnods[] = {1, 2, 3, 4, 1, 5, 2, 5};
    for (int k = 0; k < 8; ++k) m.lnods[k] = lnods[k];
    m.lnodqb(1) = 1;
    m.lnodqb(2) = 2;
    m.lnodqb(3) = 6;
    const std::int32_t pairs[] = {1, 0, 2, 1, 3, 2, 4, 1, 1, 5};
    for (int k = 0; k < 10; ++k) m.lproAll[k] = pairs[k];
    for (int k = 1; k <= 5; ++k) m.idAll(k) = 500 + k;
    ip(1, 1) = 1; // one block
    ip(1, 2) = 1; // one deck
    ip(1, 4) = 0;
    ip(1, 5) = 0;
    ip(2, 5) = 6;
    ip(3, 5) = 10;
    ip(4, 5) = 1;
    const std::int32_t isblk[] = {2, 1, 0, 1, 1, 3, 2, 2};
    for (int k = 0; k < 8; ++k) m.isblk[k] = isblk[k];
    m.mtype(1) = 1;
    m.mtype(2) = mtype2;
    auto field = [&](int mat, int k) -> double & { return m.rmtab(cp.lmreal * (mat - 1) + k); };
    for (int k = 1; k <= 23; ++k) {
      field(1, k) = 100 + k;
      field(2, k) = 200 + k;
    }
    for (auto *v : {&an.sgcel, &an.epcel, &an.hicel, &an.eptru, &an.sgtru, &an.hitru, &an.nsst1,
                    &an.nsst2, &an.nsst3, &an.nshis, &an.gapst, &an.rodst, &an.elfor, &an.qbfor,
                    &an.sgsh, &an.hssh, &an.essh})
      for (double &x : *v) x = kOld;
    for (auto *v : {&an.stcel, &an.itsta, &an.insta, &an.igsta})
      for (std::int32_t &x : *v) x = 9;
  }
  double hi(int k, int r) { return an.hicel(4 * (r - 1) + k); }
};

TEST(Stinit, ResetsEveryStateRowAndSeedsTheHistories) {
  StateModel t;
  std::int32_t ierr = 5;
  stinit(t.m, t.an, t.rows, ierr);
  EXPECT_EQ(ierr, 0);

  for (double x : t.an.sgcel) EXPECT_EQ(x, 0.0);
  for (double x : t.an.epcel) EXPECT_EQ(x, 0.0);
  for (std::int32_t x : t.an.stcel) EXPECT_EQ(x, 0);
  // Concrete (type 1) cells: history word 2 = field 8; type 5 fibres: fields 10, 11, -11.
  for (int r : {1, 2, 6, 7, 8, 9}) {
    EXPECT_EQ(t.hi(1, r), 0.0) << r;
    EXPECT_EQ(t.hi(2, r), 108.0) << r;
    EXPECT_EQ(t.hi(3, r), 0.0) << r;
    EXPECT_EQ(t.hi(4, r), 0.0) << r;
  }
  for (int r : {3, 4, 5, 10, 11, 12, 13, 14, 15}) {
    EXPECT_EQ(t.hi(1, r), 210.0) << r;
    EXPECT_EQ(t.hi(2, r), 211.0) << r;
    EXPECT_EQ(t.hi(3, r), -211.0) << r;
    EXPECT_EQ(t.hi(4, r), 0.0) << r;
  }

  for (double x : t.an.eptru) EXPECT_EQ(x, 0.0);
  for (double x : t.an.sgtru) EXPECT_EQ(x, 0.0);
  for (double x : t.an.hitru) EXPECT_EQ(x, 0.0);
  for (std::int32_t x : t.an.itsta) EXPECT_EQ(x, 0);

  // Spring rows: nsst1 and the third state integer are left as they are.
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(t.an.nsst1(r), kOld);
    EXPECT_EQ(t.an.nsst2(r), 0.0);
    EXPECT_EQ(t.an.nsst3(r), 0.0);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(t.an.nshis(5 * (r - 1) + k), 0.0);
    EXPECT_EQ(t.an.insta(3 * r - 2), 0);
    EXPECT_EQ(t.an.insta(3 * r - 1), 0);
    EXPECT_EQ(t.an.insta(3 * r), 9);
  }

  // Gap: status 1 and the distance of its nodes in coord0 (3-4-5), not in coord.
  EXPECT_EQ(t.an.igsta(1), 1);
  EXPECT_DOUBLE_EQ(t.an.gapst(1), 5.0);
  // The elastic beam's own row only.
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(t.an.rodst(k), kOld);
    EXPECT_EQ(t.an.rodst(6 + k), 0.0);
  }
  for (double x : t.an.elfor) EXPECT_EQ(x, 0.0);
  for (double x : t.an.qbfor) EXPECT_EQ(x, 0.0);
  for (auto *v : {&t.an.sgsh, &t.an.hssh, &t.an.essh})
    for (double x : *v) EXPECT_EQ(x, 0.0);
}

// The history seed of every material type of the second (deck) record.
TEST(Stinit, HistorySeedByMaterialType) {
  struct Seed {
    std::int32_t type;
    double h1, h2, h3;
  };
  for (const Seed s :
       {Seed{-1, 0, 208, 0}, Seed{0, 0, 208, 0}, Seed{2, 0, 208, 0}, Seed{3, 0, 208, 0},
        Seed{7, 0, 208, 0}, Seed{9, 0, 208, 0}, Seed{5, 210, 211, -211}, Seed{6, 210, 211, -211},
        Seed{10, 210, 211, -211}, Seed{30, 210, 212, 0}, Seed{31, 0, 208, 0}, Seed{4, 0, 0, 0},
        Seed{8, 0, 0, 0}, Seed{15, 0, 0, 0}, Seed{19, 0, 0, 0}}) {
    StateModel t(s.type);
    std::int32_t ierr = 0;
    stinit(t.m, t.an, t.rows, ierr);
    for (int r : {3, 5, 10, 15}) {
      EXPECT_EQ(t.hi(1, r), s.h1) << s.type << " row " << r;
      EXPECT_EQ(t.hi(2, r), s.h2) << s.type << " row " << r;
      EXPECT_EQ(t.hi(3, r), s.h3) << s.type << " row " << r;
      EXPECT_EQ(t.hi(4, r), 0.0) << s.type << " row " << r;
    }
  }
}

// What the linear analysis does before each case: with nsst1 and insta word 3 zeroed first,
// nothing of the previous case survives stinit.
TEST(Stinit, LinearCaseStartsFromTheInitialStateOfEveryWord) {
  StateModel t;
  for (int r = 1; r <= 2; ++r) {
    t.an.nsst1(r) = 0.0;
    t.an.insta(3 * r) = 0;
  }
  std::int32_t ierr = 0;
  stinit(t.m, t.an, t.rows, ierr);
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(t.an.nsst1(r), 0.0);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(t.an.insta(3 * (r - 1) + k), 0);
  }
}

// A sliding support's row gets the initial state of its law after the reset.
TEST(Stinit, SlidingSupportStartsInTheInitialStateOfItsLaw) {
  struct Case {
    std::int32_t type, s;
    double nshis[5];
  };
  for (const Case c :
       {Case{30, 0, {1, 7, 0, 0, 0}}, Case{31, 2, {1, 0, 0, 0, 1}}, Case{32, 0, {1, 0, 0, 0, 1}}}) {
    StateModel t;
    t.ip(4, 5) = c.type;
    for (int k = 1; k <= 8; ++k) t.rp(4, k) = k;
    std::int32_t ierr = 5;
    stinit(t.m, t.an, t.rows, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(t.an.insta(1), c.s) << c.type;
    EXPECT_EQ(t.an.insta(2), -1) << c.type;
    EXPECT_EQ(t.an.insta(3), -1) << c.type;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(t.an.nshis(k), c.nshis[k - 1]) << c.type << " " << k;
    EXPECT_EQ(t.an.nsst2(1), 0.0);
    EXPECT_EQ(t.an.nsst3(1), 0.0);
  }
}

TEST(StateRoutines, UpdcrdMovesTheCoordinatesOnlyWhenGeometryIsUpdated) {
  Trace tr{-1};
  LayoutCounts c;
  c.numnp = 3;
  AnlModel t(c);
  t.node(1, 1.5, -2.0, 0.25);
  t.node(2, 0, 0, 0);
  t.node(3, 10, 20, 30);
  for (int k = 1; k <= 18; ++k) {
    t.an.disp(k) = 1.0;
    t.an.ddisp(k) = 0.5 * k;
  }
  test::ListingCapture cap;
  tr.level = 2;
  updcrd(t.an.disp, t.m.coord, t.an.ddisp, 3, 0, tr);
  EXPECT_EQ(cap.text(), "");
  EXPECT_EQ(t.m.coord(1), 1.5);
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(t.an.disp(k), 1.0 + 0.5 * k);

  updcrd(t.an.disp, t.m.coord, t.an.ddisp, 3, 1, tr);
  EXPECT_EQ(t.m.coord(1), 2.0);  // + ddisp(1, 1)
  EXPECT_EQ(t.m.coord(3), 1.75); // + ddisp(3, 1)
  EXPECT_EQ(t.m.coord(4), 3.5);  // + ddisp(1, 2) = 0.5 x 7
  EXPECT_EQ(t.m.coord(9), 30 + 7.5);
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(t.an.disp(k), 1.0 + k);
  EXPECT_EQ(cap.text(), "\n"
                        " node         x         y         z   node         x         y         z\n"
                        "    1     2.000    -1.000     1.750    2     3.500     4.000     4.500\n"
                        "    3    16.500    27.000    37.500\n");
}

TEST(StateRoutines, ShthksetZero2vCopyv) {
  LayoutCounts c;
  c.numnp = 2;
  c.numels = 2;
  c.nptab = 2;
  AnlModel t(c);
  t.m.lpros4(1) = 2;
  t.m.lpros4(3) = 1;
  for (int k = 1; k <= 24; ++k) {
    t.rp(1, k) = 10 + k;
    t.rp(2, k) = 20 + k;
  }
  shthkset(t.m.shthk, t.m, 2);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(t.m.shthk(k), 28 + k);     // shell 1: property 2, words 9-12
    EXPECT_EQ(t.m.shthk(4 + k), 18 + k); // shell 2: property 1
  }

  for (int k = 1; k <= 12; ++k) t.an.rload(k) = t.an.disp(k) = t.an.dload(k) = 3.0;
  zero2v(t.an.rload, t.an.disp, 2);
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(t.an.rload(k) + t.an.disp(k), 0.0);
  EXPECT_EQ(t.an.dload(1), 3.0); // the array after rload is not touched

  const double x[] = {1, 2, 3};
  double y[3] = {9, 9, 9};
  copyv(Span<const double>(x, 3), Span<double>(y, 3), 2);
  EXPECT_EQ(y[1], 2.0);
  EXPECT_EQ(y[2], 9.0);
  copyv(Span<const double>(x, 3), Span<double>(y, 3), 0);
  EXPECT_EQ(y[0], 1.0);
}

} // namespace
} // namespace tamos
