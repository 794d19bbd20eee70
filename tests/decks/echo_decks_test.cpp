// A deck through the model set-up to the input echoes and the model file: the listing shows the
// echo tables with user ids and new node numbers, and the model file holds the renumbered model.
// The deck is tests/decks/data/chain-echo.dat; the expected texts are whole tables, field by
// field, more than its expect cards could say.
#include <gtest/gtest.h>

#include <string>

#include "support/deckrun.hpp"

namespace tamos {
namespace {

std::string lines(std::initializer_list<std::string> ls) {
  std::string s;
  for (const std::string &l : ls) s += l + "\n";
  return s;
}

std::string padTo(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string zeros(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += " 0.00000000E+00";
  return s;
}

// clang-format off
// Expected lines are written one listing or file line per source line, field by field.

TEST(EchoDecks, ChainEchoesAndModelFile) {
  test::TempDir dir;
  // The chain of five nodes of tests/decks/data/chain-echo.dat, renumbered from its end 30.
  const test::RunResult r =
      test::runDeck(dir, "chain", test::readFile(test::testDeck("data/chain-echo.dat")));
  const std::string lst = test::readFile(dir / "chain.lst");
  ASSERT_EQ(r.status, 0) << r.out << lst;

  const std::string echo = lines({
      std::string(72, ' '),
      "",
      "     element nodal connections",
      "no   element id." "   " "property id." "    " "incidences" "   " "etype" "   " "length",
      "     1" "       1" "     " "       1" " " "      30" "      10" "     " " 10" " "
      "   1.000    ",
      "     2" "       2" "     " "       1" " " "      10" "      50" "     " " 10" " "
      "   1.000    ",
      "     3" "       3" "     " "       1" " " "      50" "      20" "     " " 10" " "
      "   1.000    ",
      "     4" "       4" "     " "       1" " " "      20" "      40" "     " " 10" " "
      "   1.000    ",
      // nodes in input order, each with its new number
      "",
      "     /* nodal coordinates */",
      "",
      "  no   ex_ node" "         x" "         y" "         z",
      "    2" "      10" "  " "     1.000" "     0.000" "     0.000",
      "    4" "      20" "  " "     3.000" "     0.000" "     0.000",
      "    1" "      30" "  " "     0.000" "     0.000" "     0.000",
      "    5" "      40" "  " "     4.000" "     0.000" "     0.000",
      "    3" "      50" "  " "     2.000" "     0.000" "     0.000",
      "",
      "     /* support node condition /*",
      "",
      "      node  release     (0:free ,1:fix)",
      "        30" "    " "111111",
      "",
      "",
      "     /* material data */",
      "",
      "      material no.       1",
      "",
      // G = 2.05e5 / (2 x 1.3)
      "       shear modulus G " "  0.7885E+05" "       " "specific gravity " "  0.0000    ",
      "       thermal expansion" "   0.000    " "       " " Young modulus E " "  0.2050E+06",
      "",
      "     /* general elastic beam element properties */",
      "      prop_id       AX       IY            IZ           AJ",
      "                 GY        Gz        IYZ      AKY     AKZ",
      "  " "       1" "    " " 1.0000E+02" "  " " 1.0000E+03" "  " " 1.0000E+03" "  " " 5.0000E+02",
      "              " " 0.0000E+00" " " " 0.0000E+00" " " "  0.0000E+00" " " "  1.0000E+00" " "
      "  1.0000E+00",
      " v-vector =" "   0.000    " "   0.000    " "   1.000    ",
      "  check point information( status variables saved)",
      " load case=" "       1" " step no.=" "    1" " save file name=" + padTo("chain.ckp", 40),
      "",
      "",
      "case no=" "    1" "     " "  load set no=" "      1",
      "",
      "   forces ",
      "",
      " node" "     " "direction " "     " "amplitude",
      "      40" "  " "    3" "          " "-1.0000D+02",
      "",
      "   analysis ",
      " method=0; load incremental method",
      " method=1; arc length method",
      "load case id   no. of incr.   method load case id   no. of incr.   method ",
      "       " "    1" "   " "       " "    1" "   " "    0",
      "  ** linear **",
      "     " " niter =" "    1" "     " " kanal =" "   -1",
      "",
      "     " " rtold =" " 2.0000D-05" "     " " rtolp =" " 1.0000D-03",
  });
  EXPECT_NE(lst.find("\n" + echo), std::string::npos) << lst;

  // The model file: nodes in the new order, elements and supports with new node numbers,
  // elastic-beam rows 1 to 4.
  EXPECT_EQ(test::readFile(dir / "chain.ind.in"), lines({
      "    0   31  tamos   ",
      // numnp numel numspc numcel lpint nptab lmreal nmtab numsec mxcels
      "       5       4       1       0       8       1      23       1       0       0",
      // lpreal numels lshsta (24 x 2) nthtab numns numqb 0 0 0 /sets
      "      24       0      48       0       0       0       0       0       0       0",
      std::string(72, ' '),
      "      30" "   0.000000E+00" "   0.000000E+00" "   0.000000E+00",
      "      10" "   0.100000E+01" "   0.000000E+00" "   0.000000E+00",
      "      50" "   0.200000E+01" "   0.000000E+00" "   0.000000E+00",
      "      20" "   0.300000E+01" "   0.000000E+00" "   0.000000E+00",
      "      40" "   0.400000E+01" "   0.000000E+00" "   0.000000E+00",
      "       1       1       2       1       1",
      "       2       2       3       1       2",
      "       3       3       4       1       3",
      "       4       4       5       1       4",
      "       1  111111",
      "       1       1       0       0       0      10       0       0       0",
      "   0.000000E+00   0.000000E+00   0.100000E+01",
      " 0.10000000E+03" + zeros(2) + " 0.10000000E+04 0.10000000E+04" + zeros(1),
      " 0.50000000E+03 0.10000000E+01 0.10000000E+01" + zeros(3),
      zeros(6),
      zeros(6),
      "       1      -1",
      " 0.20500000E+06 0.78846154E+05" + zeros(4),
      zeros(3) + " 0.10000000E+01" + zeros(2),
      zeros(6),
      zeros(5),
      "       1      31       3       2",
      "       1       1       1       0       0       0       0",
      "      40       3  -0.100000E+03",
  }));
}
// clang-format on

} // namespace
} // namespace tamos
