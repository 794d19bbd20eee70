// The result listing: every section and layout for a small hand-filled state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anlkit.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::AnlModel;

// Nodes 1 (id 11) and 2 (id 22), listed in the order 2, 1 (newnum); two-node elements 1001 (a
// fibre beam of property 1: a block of 3 x 2 cells and a deck of 1 x 2 fibres) and 1002 (an
// elastic beam, property 2); the three-node beam 2001 (property 4: one block of 1 x 3 cells);
// the shell 3001 with two thickness points (property 3); three support records.
struct ListModel : AnlModel {
  // Each count sizes the arrays filled below. The twelve cells give three stress and strain words,
  // four history words and one status word per cell. lshsta 48 covers two layers of four points
  // with six words each. Case 3 is the one every listing names. The four ildat words hold the two
  // enforced items of the support test.
  static LayoutCounts counts() {
    LayoutCounts c;
    c.numnp = 2;
    c.numel = 2;
    c.numqb = 1;
    c.numels = 1;
    c.lshsta = 48;
    c.numspc = 3;
    c.nptab = 4;
    c.numsec = 3;
    c.numcel = 12;
    c.nlcase = 3;
    c.mxild = 4;
    c.mxrld = 1;
    return c;
  }
  ListModel() : AnlModel(counts()) {
    // Ids 11 and 22 are what the listing prints. The newnum order puts node 22 first in the
    // load-vector and displacement sections, while the unbalance rows keep node order.
    m.idnp(1) = 11;
    m.idnp(2) = 22;
    m.newnum(1) = 2;
    m.newnum(2) = 1;
    // Element ids in one run: the two two-node elements, then the three-node beam, then the shell.
    const std::int32_t ids[] = {1001, 1002, 2001, 3001};
    for (int k = 0; k < 4; ++k) m.idAll[k] = ids[k];
    // Two words per element in the same order. The expected listing reads 2001's cells from state
    // row 9, after 1001's eight rows, which matches its second word of 8.
    const std::int32_t pairs[] = {1, 0, 2, 1, 4, 8, 3, 0};
    for (int k = 0; k < 8; ++k) m.lproAll[k] = pairs[k];
    ip(1, 1) = 1;
    ip(1, 2) = 1;
    ip(1, 4) = 0;
    ip(1, 5) = 0;
    ip(2, 1) = 3; // an elastic beam's words 1 and 2 mean something else
    ip(2, 5) = 10;
    ip(3, 2) = 2; // a four-node shell: its own count of thickness points
    ip(3, 4) = 1;
    ip(3, 5) = 20;
    ip(4, 1) = 1;
    ip(4, 4) = 2;
    // Three section records of four words. The deck's 6 matches its listed cell 1 showing row 7's
    // values, right after the 3 x 2 block.
    const std::int32_t isblk[] = {3, 2, 0, 1, 1, 2, 6, 1, 1, 3, 0, 1};
    for (int k = 0; k < 12; ++k) m.isblk[k] = isblk[k];
    // Pairs of node and digit string per support record. A digit 1 lists the negated unbalance and
    // a 2 lists zero. So node 11 gets -10, -20 and -60, and node 22 gets 0, -2 and -3. The totals
    // add every row, including node 11's second record: trx = -10 + 0 - 10 = -20.
    const std::int32_t ispc[] = {1, 110001, 2, 211000, 1, 100000};
    for (int k = 0; k < 6; ++k) m.ispc[k] = ispc[k];

    // Six dofs per node, node 1 first; node 22's row shows the second six words.
    const double rload[] = {1, 2, 3, 4, 5, 6, -1.5, 0, 0, 0, 0, 250.0};
    const double disp[] = {0.001, 0, 0, 0, 0, -0.002, 0.5, 0, 0, 0, 0, 0};
    const double unbal[] = {10, 20, 30, 40, 50, 60, 1, 2, 3, 0, 0, 0};
    for (int k = 0; k < 12; ++k) {
      an.rload[k] = rload[k];
      an.disp[k] = disp[k];
      an.unbal[k] = unbal[k];
      // Words 1 to 12 are 1001's two end rows; words 13 to 24 are 1002's constant -0.5.
      an.elfor[k] = k + 1;
      an.elfor[12 + k] = -0.5;
    }
    // Eighteen words for the three nodes of 2001, listed 10 to 180 over three rows.
    for (int k = 0; k < 18; ++k) an.qbfor[k] = 10.0 * (k + 1);
    // Cell r gets stress r and strain 0.001 r, so each listed row identifies its cell. The first
    // two history words appear as p-strain and t-strain, and the status word is the fibre beam's
    // last column.
    for (int r = 1; r <= 12; ++r) {
      const double s[3] = {1.0 * r, -2.0, 0.5}, e[3] = {0.001 * r, 0.0, -0.25};
      for (int k = 1; k <= 3; ++k) {
        an.sgcel(3 * (r - 1) + k) = s[k - 1];
        an.epcel(3 * (r - 1) + k) = e[k - 1];
      }
      an.hicel(4 * r - 3) = 1.0e-3;
      an.hicel(4 * r - 2) = 2.0;
      an.stcel(r) = r;
    }
    // Shell layer point (L, p) at (L - 1) 24 + (p - 1) 6.
    for (int p = 1; p <= 4; ++p)
      for (int l = 1; l <= 2; ++l) {
        const int at = (l - 1) * 24 + (p - 1) * 6;
        // Only sigma xx is set, to 10 L + p, so its equivalent stress equals it. For example,
        // layer 2 point 1 lists 21 twice.
        an.sgsh[at] = 10 * l + p;
        // The third history word is the plastic-eps column: 0.01 p on both layers.
        an.hssh[at + 2] = 0.01 * p;
      }
    const double point11[6] = {1.0, -1.0, 0.0, 0.0, 0.0, 1.0}; // equivalent stress sqrt(6)
    // This overwrites layer 1 point 1's value of 11. With xx 1, yy -1 and xz 1, 0.5 (4 + 1 + 1) +
    // 3 xz² = 6, which lists as 2.4495.
    for (int k = 0; k < 6; ++k) an.sgsh[k] = point11[k];
    // Offset 24 + 18 is the first word of layer 2 point 4 (eps xx) and 24 + 23 is its sixth (eps
    // xz). They are the only nonzero strains listed.
    an.essh[24 + 18] = 1e-3;
    an.essh[24 + 23] = -2e-3;
  }
};

// Passed as prtres's last argument. A shell whose fourth property word is 0 takes its point count
// from here.
const std::vector<std::int32_t> kRules = {1, 2, 3, 3, 4, 5, 7, 8, 9, 10, 11};

// The five intervals are, in order, for displacements, forces, stresses, reactions and load
// vectors. The listing still prints load vectors first.
std::vector<std::string> listed(const ListModel &t, std::int32_t istep,
                                std::vector<std::int32_t> intervals) {
  test::ListingCapture cap;
  // The case is always 3 and the load id 77, as every case line shows.
  prtres(3, 77, istep, Span<const std::int32_t>(intervals), t.m, t.an,
         Span<const std::int32_t>(kRules));
  return test::splitLines(cap.text());
}

TEST(Prtres, EverySectionAndLayout) {
  ListModel t;
  // These lines repeat in the expectation. The two lines of three spaces close the fibre-beam cell
  // rows.
  const std::string kBlock1 = "  element  block no.=           1";
  const std::string kDeck1 = "  element  deck no.=           1";
  const std::string kSpace = "   ";
  const std::string kShellStress = "     stress for shell ";
  const std::string kShellStrain = "     strain for shell ";
  const std::vector<std::string> expect = {
      "",
      "",
      " loading case=    3 load id=      77 incremental step=    1",
      "",
      "",
      " /*   load vectors   */",
      "",
      "node   x-rload     y-rload     z-rload    rx-rload     ry-rload     rz-rload",
      "",
      "      22 -1.5000D+00  0.0000D+00  0.0000D+00  0.0000D+00  0.0000D+00  2.5000D+02",
      "      11  1.0000D+00  2.0000D+00  3.0000D+00  4.0000D+00  5.0000D+00  6.0000D+00",
      "",
      "",
      " loading case=    3 load id=      77 incremental step=    1",
      "",
      "",
      " /*   displacements   */",
      "",
      "node   x-disp      y-disp     z-disp        x-rot     y-rot     z-rot",
      "",
      "      22  5.0000D-01  0.0000D+00  0.0000D+00  0.0000D+00  0.0000D+00  0.0000D+00",
      "      11  1.0000D-03  0.0000D+00  0.0000D+00  0.0000D+00  0.0000D+00 -2.0000D-03",
      "",
      "",
      " loading case=    3 load id=      77 incremental step=    1",
      "",
      "",
      " /*   element forces   */",
      " element         fx          fy         fz         mx          my          mz",
      "    1001        1.00        2.00        3.00        4.00        5.00        6.00",
      "      -         7.00        8.00        9.00       10.00       11.00       12.00",
      "    1002       -0.50       -0.50       -0.50       -0.50       -0.50       -0.50",
      "      -        -0.50       -0.50       -0.50       -0.50       -0.50       -0.50",
      "    2001       10.00       20.00       30.00       40.00       50.00       60.00",
      "      -        70.00       80.00       90.00      100.00      110.00      120.00",
      "      -       130.00      140.00      150.00      160.00      170.00      180.00",
      "",
      "",
      " loading case=    3 load id=      77 incremental step=    1",
      "     stress",
      "",
      "element  cell     sigma     tauxy    tauxz     epsx      epsxy       epsxz ",
      "                                                                                 p-strain   "
      " t-strain",
      "                                                                                 (emax)     "
      " (smax) status",
      kBlock1,
      "    1001    1  1.000D+00 -2.000D+00  5.000D-01  1.000D-03  0.000D+00 -2.500D-01  1.000D-03  "
      "2.000D+00  1",
      "    1001    3  3.000D+00 -2.000D+00  5.000D-01  3.000D-03  0.000D+00 -2.500D-01  1.000D-03  "
      "2.000D+00  3",
      kDeck1,
      "    1001    1  7.000D+00 -2.000D+00  5.000D-01  7.000D-03  0.000D+00 -2.500D-01  1.000D-03  "
      "2.000D+00  7",
      kSpace,
      kSpace,
      "",
      "element gpt cell     sigma     tauxy    tauxz     epsx      epsxy       epsxz ",
      "                                                                                 p-strain   "
      " t-strain",
      kBlock1,
      "          ipp, cel",
      "    2001   1   1  9.000D+00 -2.000D+00  5.000D-01  9.000D-03  0.000D+00 -2.500D-01  "
      "1.000D-03  2.000D+00",
      "    2001   2   1  1.000D+01 -2.000D+00  5.000D-01  1.000D-02  0.000D+00 -2.500D-01  "
      "1.000D-03  2.000D+00",
      "    2001   1   2  1.100D+01 -2.000D+00  5.000D-01  1.100D-02  0.000D+00 -2.500D-01  "
      "1.000D-03  2.000D+00",
      "    2001   2   2  1.200D+01 -2.000D+00  5.000D-01  1.200D-02  0.000D+00 -2.500D-01  "
      "1.000D-03  2.000D+00",
      kShellStress,
      "",
      "  elem  ipt layer   sigma xx     sigma yy     sigma zz     sigma xy     sigma yz     sigma "
      "xz    equiv-str    plastic-eps   status",
      "  3001    1    2   2.1000E+01   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00   2.1000E+01   1.0000E-02",
      "  3001    1    1   1.0000E+00  -1.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "1.0000E+00   2.4495E+00   1.0000E-02",
      "  3001    2    2   2.2000E+01   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00   2.2000E+01   2.0000E-02",
      "  3001    2    1   1.2000E+01   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00   1.2000E+01   2.0000E-02",
      "  3001    3    2   2.3000E+01   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00   2.3000E+01   3.0000E-02",
      "  3001    3    1   1.3000E+01   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00   1.3000E+01   3.0000E-02",
      "  3001    4    2   2.4000E+01   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00   2.4000E+01   4.0000E-02",
      "  3001    4    1   1.4000E+01   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00   1.4000E+01   4.0000E-02",
      kShellStrain,
      "",
      "  elem  ipt layer   eps xx      eps yy       eps zz       eps xy        eps yz      eps xz  "
      " ",
      "  3001    1    2   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00",
      "  3001    1    1   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00",
      "  3001    2    2   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00",
      "  3001    2    1   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00",
      "  3001    3    2   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00",
      "  3001    3    1   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00",
      "  3001    4    2   1.0000E-03   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00  "
      "-2.0000E-03",
      "  3001    4    1   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   0.0000E+00   "
      "0.0000E+00",
      "",
      "",
      " loading case=    3 load id=      77 incremental step=    1",
      "",
      "reaction forces",
      "support node   rea(i=1,ndofn)",
      "      11 -0.1000E+02 -0.2000E+02  0.0000E+00  0.0000E+00  0.0000E+00 -0.6000E+02",
      "      22  0.0000E+00 -0.2000E+01 -0.3000E+01  0.0000E+00  0.0000E+00  0.0000E+00",
      "      11 -0.1000E+02  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00",
      "  ** total reactions **",
      "    trx        try        trz        trmx        trmy      trmz",
      "  -20.00      -22.00      -3.000       0.000       0.000      -60.00    ",
      " unbalance force",
      "      11  0.1000E+02  0.2000E+02  0.3000E+02  0.4000E+02  0.5000E+02  0.6000E+02",
      "      22  0.1000E+01  0.2000E+01  0.3000E+01  0.0000E+00  0.0000E+00  0.0000E+00",
  };
  const std::vector<std::string> got = listed(t, 1, {1, 1, 1, 1, 1});
  // This is asserted first so the loop below never indexes past got.
  ASSERT_EQ(got.size(), expect.size());
  // Reports the 1-based listing line on a mismatch.
  for (std::size_t k = 0; k < expect.size(); ++k) EXPECT_EQ(got[k], expect[k]) << "line " << k + 1;
}

// A result wider than its field keeps its columns in exponent form, and the reaction of a dof that
// the case's /endi holds is listed: at a support record's node beside its /supp digits, and on a
// row of its own for a node that no /supp card names; the totals count both.
TEST(Prtres, WideResultsFitAndSettledSupportsTakeReactions) {
  ListModel t;
  t.an.elfor[4] = -1.23456789e8; // a moment about y of element 1001 beyond f12.2
  // This is also beyond f12.2. The expected row shows both in exponent form, each at its own
  // precision.
  t.an.elfor[5] = 2.5e9;
  // The support record of node 11 alone (dofs 1, 2 and 6); case 3 enforces its dof 5 and dof 4
  // of node 22, which no /supp card names.
  t.cp.numspc = 1;
  // Writes made through the record land in case 3's words of the model. Zero ints and reals before
  // the slot make its items start at the first ildat word.
  const LoadCaseRecord lc = t.m.loadCase(3);
  lc.count(kSlotEnforced) = 2;
  lc.intsBefore(kSlotEnforced) = 0;
  lc.realsBefore(kSlotEnforced) = 0;
  // Two (node, dof) items: node 1 dof 5 and node 2 dof 4.
  const std::int32_t items[] = {1, 5, 2, 4};
  for (int k = 0; k < 4; ++k) t.m.ildat[k] = items[k];
  // Offset (1 - 1) 6 + 4 lists negated, as -7.5, in node 11's dof 5 column beside its /supp
  // digits.
  t.an.unbal[4] = 7.5;                                                // node 1, dof 5
  // Offset 6 + 3 gives node 22 a row of its own with 12. The totals become -10, -20, 0, 12, -7.5
  // and -60.
  t.an.unbal[9] = -12.0;                                              // node 2, dof 4
  const std::vector<std::string> got = listed(t, 1, {0, 1, 0, 1, 0}); // forces, reactions
  std::string all;
  for (const std::string &l : got) all += l + "\n";
  // Appending the newline anchors the match at a line end. A needle with embedded newlines checks
  // consecutive lines.
  auto has = [&](const std::string &line) { return all.find(line + "\n") != std::string::npos; };
  EXPECT_TRUE(
      has("    1001        1.00        2.00        3.00        4.00 -1.2346E+08 2.50000E+09"))
      << all;
  EXPECT_TRUE(
      has("reaction forces\nsupport node   rea(i=1,ndofn)\n"
          "      11 -0.1000E+02 -0.2000E+02  0.0000E+00  0.0000E+00 -0.7500E+01 -0.6000E+02\n"
          "      22  0.0000E+00  0.0000E+00  0.0000E+00  0.1200E+02  0.0000E+00  0.0000E+00"))
      << all;
  EXPECT_TRUE(has("  -10.00      -20.00       0.000       12.00      -7.500      -60.00    "))
      << all;
}

// Each section at its own interval; the load vectors at the word that no print card sets.
TEST(Prtres, SectionsAtTheirIntervals) {
  ListModel t;
  // Step 1 and step 3 are multiples of neither 2 nor 99999, so nothing is listed, not even a case
  // line.
  EXPECT_TRUE(listed(t, 1, {2, 2, 2, 2, 99999}).empty());
  EXPECT_TRUE(listed(t, 3, {2, 2, 2, 2, 99999}).empty());
  auto titles = [](const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &l : lines)
      if (l.rfind(" /*", 0) == 0 || l == "     stress" || l == "reaction forces") out.push_back(l);
    return out;
  };
  using V = std::vector<std::string>;
  // Step 2 is a multiple only of the displacement interval.
  EXPECT_EQ(titles(listed(t, 2, {2, 3, 3, 3, 3})), V{" /*   displacements   */"});
  EXPECT_EQ(titles(listed(t, 3, {2, 3, 2, 2, 5})), V{" /*   element forces   */"});
  EXPECT_EQ(titles(listed(t, 4, {3, 3, 2, 3, 3})), V{"     stress"});
  EXPECT_EQ(titles(listed(t, 10, {3, 3, 3, 5, 3})), V{"reaction forces"});
  EXPECT_EQ(titles(listed(t, 7, {2, 2, 2, 2, 7})), V{" /*   load vectors   */"});
  // Step 99999 is a multiple of 1 and of 99999, so all five sections are due.
  EXPECT_EQ(titles(listed(t, 99999, {1, 1, 1, 1, 99999})).size(), 5u);
  // A negative interval acts as its magnitude.
  EXPECT_EQ(titles(listed(t, 2, {-2, 3, 3, 3, 3})), V{" /*   displacements   */"});
  // Every section that is due starts with the case line.
  const auto lines = listed(t, 6, {2, 3, 99999, 99999, 99999});
  // Two blank lines precede the case line, which is why it is index 2.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], " loading case=    3 load id=      77 incremental step=    6");
}

// Without elements the force section is only its case line; a shell whose rule row gives its
// point count lists that many points; a point count below 1 gives the heading alone.
TEST(Prtres, EmptyFamiliesAndRuleRows) {
  ListModel t;
  t.cp.numel = 0;
  t.cp.numqb = 0;
  // Only forces are due at step 1. With no elements, the section is its two blank lines and the
  // case line.
  auto lines = listed(t, 1, {99999, 1, 99999, 99999, 99999});
  EXPECT_EQ(lines.size(), 3u);
  // Restores the counts so the shell checks below see all elements again.
  t.cp.numel = 2;
  t.cp.numqb = 1;

  t.ip(3, 4) = 0; // tabulated rule row 1: one point
  // Word 2 then selects rule row 1 rather than giving the count itself.
  t.ip(3, 2) = 1;
  lines = listed(t, 1, {99999, 99999, 1, 99999, 99999});
  int shellLines = 0;
  for (const std::string &l : lines)
    if (l.rfind("  3001", 0) == 0) ++shellLines;
  EXPECT_EQ(shellLines, 8); // 4 in-plane points x 1 layer, stresses and strains

  // With word 4 set, word 2 is the count itself. A count of 0 leaves both shell headings with no
  // point rows.
  t.ip(3, 4) = 1;
  t.ip(3, 2) = 0;
  lines = listed(t, 1, {99999, 99999, 1, 99999, 99999});
  shellLines = 0;
  for (const std::string &l : lines)
    if (l.rfind("  3001", 0) == 0) ++shellLines;
  EXPECT_EQ(shellLines, 0);
}

} // namespace
} // namespace tamos
