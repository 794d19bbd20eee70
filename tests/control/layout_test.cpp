/*
 * Checks that placeModel and placeAnalysis size the integer and real work arrays by closed forms
 * in the model counts. It checks that the model slices follow one another from word 1, and where
 * the analysis slices start and end. It checks that minimum rows hold for absent families and that
 * huge counts do not wrap. Last, it checks how deckTextName derives the deck text file name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/layout.hpp"
#include "control/control.hpp"

namespace tamos {
namespace {

// lpint, llcase, lpreal, lmreal and nltype keep their LayoutCounts defaults; the closed forms read
// them from c, so they hold whatever those defaults are.
LayoutCounts sample() {
  LayoutCounts c;
  c.numnp = 101, c.numel = 53, c.numqb = 7, c.numels = 11, c.numspc = 13, c.numsec = 5;
  c.nptab = 17, c.nmtab = 3, c.numndeq = 2, c.nummpc = 4, c.nsptab = 6, c.nlcase = 9;
  c.mxild = 41, c.mxrld = 29, c.mxlset = 19, c.lshsta = 72, c.lthtab = 4, c.nthtab = 2;
  c.mxcels = 37;
  c.nwktl = 1234, c.numcel = 77, c.numns = 3, c.numgap = 2, c.numrod = 5, c.numtru = 8;
  return c;
}

TEST(Layout, FirstPlacementRequiredLengthsFollowTheirClosedForms) {
  const LayoutCounts c = sample();
  const FirstLayout l = placeModel(c);
  const std::int64_t reqInt = 4 + 3 * c.numnp + 10 * c.numel + 12 * c.numqb + 15 * c.numels +
                              2 * c.numspc + c.lpint * c.nptab + c.llcase * c.nlcase +
                              8 * c.nlcase + 2 * c.nmtab + c.nptab + 7 * c.numndeq + 13 * c.nummpc +
                              4 * c.numsec + c.mxild + 2 * c.nltype + 3 * c.mxlset;
  const std::int64_t reqReal = 1 + 36 * c.nummpc + 6 * c.numnp + 4 * c.nptab + c.lpreal * c.nptab +
                               c.lmreal * c.nmtab + 6 * c.numsec + 3 * c.nsptab + 6 * c.mxcels +
                               16 * c.numels + 3 * c.lthtab * c.nthtab + c.mxrld;
  EXPECT_EQ(l.reqInt, reqInt);
  EXPECT_EQ(l.reqReal, reqReal);
  EXPECT_EQ(l.ia[iMsnd].start, 1);
  EXPECT_EQ(l.a[aMpctb].start, 1);
  // Each integer slice of the model starts right where the one before ends, so the slices run on
  // with no gaps.
  for (int k = 1; k < kIaModel; ++k) EXPECT_EQ(l.ia[k].start, l.ia[k - 1].after());
  EXPECT_EQ(l.ia[iLnods4].size, 5 * c.numels);
  EXPECT_EQ(l.ia[iNpn].after(), l.reqInt);
}

TEST(Layout, SecondPlacementRequiredLengthsFollowTheirClosedForms) {
  const LayoutCounts c = sample();
  const FirstLayout f = placeModel(c);
  const SecondLayout l = placeAnalysis(c, f);
  // The spring count enters as at least one even when numns is zero. numgap is treated the same
  // way in the integer form, but the real form uses numgap as it is.
  const std::int64_t ns = std::max<std::int64_t>(c.numns, 1);
  const std::int64_t reqInt = 5 + 21 * c.numnp + 18 * c.numel + 25 * c.numqb + 9 * c.numels +
                              2 * c.numspc + c.lpint * c.nptab + c.llcase * c.nlcase +
                              8 * c.nlcase + 2 * c.nmtab + c.nptab + 3 * c.numndeq + 9 * c.nummpc +
                              4 * c.numsec + c.mxild + 2 * c.nltype + 3 * c.mxlset + c.numcel +
                              3 * ns + std::max<std::int64_t>(c.numgap, 1) + 3 * c.numtru;
  const std::int64_t reqReal =
      1 + 66 * c.numnp + 24 * c.numel + 36 * c.numqb + 20 * c.numels + 36 * c.nummpc + 4 * c.nptab +
      c.lpreal * c.nptab + c.lmreal * c.nmtab + 6 * c.numsec + 3 * c.nsptab + 6 * c.mxcels +
      3 * c.lthtab * c.nthtab + c.mxrld + 3 * c.lshsta * c.numels + 14 * c.numcel + 8 * ns +
      c.numgap + 6 * c.numrod + 18 * c.numtru + c.nwktl;
  EXPECT_EQ(l.reqInt, reqInt);
  EXPECT_EQ(l.reqReal, reqReal);
  // The analysis slices start where the renumbering lists started.
  EXPECT_EQ(l.ia[iStcel].start, f.ia[iGraph].start);
  EXPECT_EQ(l.a[aSgsh].start, f.a[aRldat].after());
  // aStiff holds nwktl + 1 words and ends the real array: its last word is word reqReal.
  EXPECT_EQ(l.a[aStiff].size, c.nwktl + 1);
  EXPECT_EQ(l.a[aStiff].after() - 1, l.reqReal);
}

TEST(Layout, EmptyFamiliesAndMinimumStateRows) {
  LayoutCounts c;
  // A minimal model: quadratic beams, shells, supports, springs, gaps and the other optional
  // families are left at zero.
  c.numnp = 2, c.numel = 1, c.nptab = 1, c.nmtab = 1, c.nlcase = 1, c.mxild = 3, c.mxrld = 2;
  c.mxlset = 1, c.nsptab = 1, c.lshsta = 48, c.lthtab = 3;
  const FirstLayout f = placeModel(c);
  // Slices of size 0 start where their successors start.
  EXPECT_EQ(f.ia[iLnodqb].size, 0);
  EXPECT_EQ(f.ia[iLnodqb].start, f.ia[iLpros].start);
  const SecondLayout s = placeAnalysis(c, f);
  // As the max(..., 1) terms require, the spring state still gets one row (insta 3 words, nsst1 1,
  // nshis 5) and igsta 1 word. The real gap state, sized by numgap itself, is empty.
  EXPECT_EQ(s.ia[iInsta].size, 3);
  EXPECT_EQ(s.ia[iIgsta].size, 1);
  EXPECT_EQ(s.a[aNsst1].size, 1);
  EXPECT_EQ(s.a[aNshis].size, 5);
  EXPECT_EQ(s.a[aGapst].size, 0);
}

// Two billion nodes and elements would overflow 32-bit sums. With 64-bit lengths, reqInt exceeds
// 10 * numnp and reqReal exceeds 6 * numnp instead of wrapping.
TEST(Layout, HugeCountsDoNotWrap) {
  LayoutCounts c;
  c.numnp = 2'000'000'000;
  c.numel = 2'000'000'000;
  const FirstLayout f = placeModel(c);
  EXPECT_GT(f.reqInt, 10 * 2'000'000'000LL);
  EXPECT_GT(f.reqReal, 6 * 2'000'000'000LL);
}

// The part before the first lower-case ".dat" gets ".ind" and blanks up to 128 characters, so
// plan.dat.dat gives plan.ind. frame.DAT and frame, having no ".dat", give just .ind.
TEST(RunSetup, DeckTextFileName) {
  EXPECT_EQ(deckTextName("bridge.dat").substr(0, 11), "bridge.ind ");
  EXPECT_EQ(deckTextName("plan.dat.dat").substr(0, 9), "plan.ind ");
  EXPECT_EQ(deckTextName("frame.DAT").substr(0, 5), ".ind ");
  EXPECT_EQ(deckTextName("frame").substr(0, 5), ".ind ");
  EXPECT_EQ(deckTextName("frame").size(), 128u);
}

} // namespace
} // namespace tamos
