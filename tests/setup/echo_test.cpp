// Input echoes and the model file, on tables as the model set-up leaves them: small decks read by
// the deck reader and resolved by hand (the renumbering keeps the input order), or tables filled
// by hand. Every expected line is built field by field from the layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/layout.hpp"
#include "common/units.hpp"
#include "setup/echo.hpp"
#include "setup/sections.hpp"
#include "setup/setup.hpp"
#include "support/deckfixture.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using namespace std::string_literals;

using I32 = std::int32_t;
using I64 = std::int64_t;
using test::CardText;
using test::ReadDeck;

// ---- tables as the set-up leaves them

// Turns the ids of a deck read by the deck reader into what the model set-up makes of them when
// the renumbering keeps the input order: node ids become node positions, property, material and
// element ids their indices, and the check-point request its load case. MPC blocks are left as
// read (the tests that list them put the expanded matrix in by hand).
void resolve(Model &m, RunBlocks &rb) {
  auto find = [](Span<I32> ids, I64 n, I32 id, const char *what) -> I32 {
    for (I64 k = 1; k <= n; ++k)
      if (ids(k) == id) return static_cast<I32>(k);
    ADD_FAILURE() << what << " id " << id << " not found";
    return 0;
  };
  auto node = [&](I32 id) { return find(m.idnp, m.cp->numnp, id, "node"); };
  auto prop = [&](I32 id) { return find(m.idpro, m.cp->nptab, id, "property"); };
  auto mat = [&](I32 id) { return id > 0 ? find(m.idmat, m.cp->nmtab, id, "material") : 0; };
  auto beamOrElement = [&](I32 id) {
    return find(m.idAll, m.cp->numel + m.cp->numqb, id, "element");
  };
  auto shell = [&](I32 id) { return find(m.idsh, m.cp->numels, id, "shell"); };

  for (I32 i = 1; i <= m.cp->numnp; ++i) m.newnum(i) = i;
  for (I64 k = 1; k <= 2 * I64{m.cp->numel}; ++k) m.lnods(k) = node(m.lnods(k));
  for (I64 k = 1; k <= 3 * I64{m.cp->numqb}; ++k) m.lnodqb(k) = node(m.lnodqb(k));
  for (I64 k = 1; k <= 4 * I64{m.cp->numels}; ++k) m.lnods4(k) = node(m.lnods4(k));
  for (I64 k = 1; k <= m.cp->numspc; ++k) m.ispc(2 * k - 1) = node(m.ispc(2 * k - 1));
  for (I64 k = 1; k <= m.cp->nummpc; ++k)
    for (int w = 1; w <= 2; ++w) m.mpcnd(3 * (k - 1) + w) = node(m.mpcnd(3 * (k - 1) + w));
  for (I64 k = 1; k <= m.cp->numndeq; ++k)
    for (int w = 1; w <= 2; ++w) m.ndeqtb(3 * (k - 1) + w) = node(m.ndeqtb(3 * (k - 1) + w));
  for (I64 e = 1; e <= I64{m.cp->numel} + m.cp->numqb + m.cp->numels; ++e)
    m.lproAll(2 * e - 1) = prop(m.lproAll(2 * e - 1));

  for (I32 p = 1; p <= m.cp->nptab; ++p) {
    auto w = [&](int k) -> I32 & { return m.iptab(8 * I64{p - 1} + k); };
    switch (w(5)) {
    case 0:
      for (I64 b = w(4) + 1; b <= w(4) + w(1) + w(2); ++b) {
        I32 &code = m.isblk(4 * (b - 1) + 4);
        const I32 kind = code / 1000000;
        code = kind * 1000000 + mat(code - kind * 1000000);
      }
      break;
    case 10:
    case 21:
      w(1) = mat(w(1));
      break;
    case 11:
    case 111:
      for (int k = 1; k <= 3; ++k) w(k) = mat(w(k));
      break;
    case 20:
      w(1) = mat(w(1));
      if (w(3) >= 2)
        for (I32 k = 1; k <= w(2); ++k) {
          double &v = m.thtab(3 * I64{m.cp->lthtab} * (-w(4) - 1) + 2 * m.cp->lthtab + k);
          if (v > 0) v = mat(static_cast<I32>(v));
        }
      break;
    case 99:
      w(1) = node(w(1));
      break;
    default:
      break;
    }
  }

  for (int t = 1; t <= 10; ++t)
    for (I32 q = m.ltypdir(10 + t) + 1; q <= m.ltypdir(10 + t) + m.ltypdir(t); ++q) {
      I32 &first = m.ildat(m.ildpnt(q) + 1);
      I32 &second = m.ildat(m.ildpnt(q) + 2);
      switch (t) {
      case 1:
      case 2:
      case 5:
        first = node(first);
        break;
      case 9:
        if (first != 0)
          first = find(m.idAll, m.cp->numel + m.cp->numqb + m.cp->numels, first, "element");
        break;
      case 3:
      case 4:
        first = beamOrElement(first);
        break;
      case 6:
      case 7:
        first = beamOrElement(first);
        second = mat(second);
        break;
      default:
        first = shell(first);
        break;
      }
    }
  for (I32 c = 1; c <= m.cp->nlcase; ++c)
    if (m.lcset(c) == rb.ickpo[0]) {
      rb.ickpo[0] = c;
      break;
    }
}

// Model tables for the counts cp, zeroed, over local work areas.
struct Hand {
  ControlParameters cp;
  std::vector<double> a;
  std::vector<I32> ia;
  Model m;
  explicit Hand(const ControlParameters &counts) : cp(counts) {
    const FirstLayout l = placeModel(countsFrom(cp, 0));
    a.assign(static_cast<size_t>(l.reqReal + 16), 0.0);
    ia.assign(static_cast<size_t>(l.reqInt + 16), 0);
    m = modelViews(l, Span<double>(a), Span<I32>(ia), cp);
  }
  Hand(const Hand &) = delete;
};

template <class F> std::string listed(F f) {
  listing().capture();
  f();
  std::string s = listing().captured();
  listing().close();
  return s;
}

// The lines a writer of the model file gives, each with its line end.
template <class F> std::string written(F f) {
  TextUnit u;
  u.capture();
  f(u);
  return u.captured();
}

std::string lines(std::initializer_list<std::string> ls) {
  std::string s;
  for (const std::string &l : ls) s += l + "\n";
  return s;
}

std::string fstrI8(int v) {
  std::string t = std::to_string(v);
  return std::string(8 - t.size(), ' ') + t;
}
std::string fstrI5(int v) {
  std::string t = std::to_string(v);
  return std::string(5 - t.size(), ' ') + t;
}

std::string padTo(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// n zeros in E15.8.
std::string zeros(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += " 0.00000000E+00";
  return s;
}

std::string deckOf(std::initializer_list<std::string> cards) {
  std::string s;
  for (const std::string &c : cards) s += c + "\n";
  return s;
}

// clang-format off
// The decks and expected lines keep one card or one listing line per source line.

// ---- deck 1: a frame with every line-element property kind, constraints and a check point

std::string frameDeck() {
  auto R = [](int col, int w, const char *v) { return CardText().at(col, w, v); };
  return deckOf({
      "/titl",
      "echo frame",
      "/node",
      CardText().ints({10, 20, 10}).at(31, 15, "0.").at(46, 15, "0.").at(61, 15, "0.")
          .at(76, 10, "3.").str(),
      CardText().ints({30}).at(31, 15, "3.").at(46, 15, "4.").at(61, 15, "0.").str(),
      CardText().ints({40}).at(31, 15, "6.").at(46, 15, "4.").at(61, 15, "0.").str(),
      "/supp",
      CardText().at(1, 10, "10").text(11, "111111").str(),
      CardText().at(1, 10, "30").text(11, "001100").str(),
      "/elem",
      CardText().ints({101, 0, 0, 1, 10, 20}).str(),
      CardText().ints({102, 0, 0, 2, 20, 30}).str(),
      CardText().ints({103, 0, 0, 3, 10, 30}).str(),
      CardText().ints({104, 0, 0, 4, 30, 40}).str(),
      CardText().ints({105, 0, 0, 5, 20, 40}).str(),
      CardText().ints({106, 0, 0, 6, 10, 40}).str(),
      "/mate",
      CardText().ints({7, -1}).at(21, 10, "0.3").at(31, 10, "7.85").at(41, 10, "0.000012")
          .at(51, 10, "260000.").str(),
      "/gpro",
      CardText().ints({1, 7}).at(21, 10, "2.5").at(31, 10, "0.125").at(41, 10, "0.25")
          .at(51, 10, "0.5").at(61, 10, "0.01").at(71, 10, "0.02").at(81, 5, "1").str(),
      R(1, 10, "0.03").at(11, 10, "2.").at(21, 10, "0.").at(76, 5, "1").str(),
      R(1, 10, "0.").at(11, 10, "1.").at(21, 10, "0.").str(),
      "/gtru",
      CardText().ints({2, 7, 0, 0}).at(41, 10, "1.5").at(51, 10, "0.").at(61, 10, "0.5")
          .at(71, 10, "0").str(),
      "/scal",
      CardText().ints({3, 0}).at(21, 10, "1.").at(31, 10, "2.").at(41, 10, "3.").at(51, 10, "4.")
          .at(61, 10, "5.").at(71, 10, "6.").at(81, 5, "1").str(),
      R(1, 10, "1.").at(11, 10, "0.").at(21, 10, "0.").at(31, 10, "-7.").at(41, 10, "8.").str(),
      "/nspr",
      CardText().ints({4, 2}).at(21, 10, "100.").at(31, 10, "0.5").at(41, 10, "0.1")
          .at(51, 10, "3").at(61, 5, "0").str(),
      R(1, 10, "0.001").at(11, 10, "1.").at(21, 10, "0.").at(31, 10, "0.002").at(41, 10, "1.5")
          .at(51, 10, "0.5").str(),
      R(1, 10, "0.01").at(11, 10, "2.").at(21, 10, "1.").str(),
      "/gap ",
      R(1, 10, "5").at(11, 10, "0.01").at(21, 10, "1000.").str(),
      "/rigi",
      CardText().ints({6, 10}).str(),
      "/mpc ",
      CardText().ints({20, 0, 0, 30, 13}).str(),
      R(1, 10, "246").at(11, 10, "1.").at(21, 10, "2.").at(31, 10, "3.").str(),
      R(1, 10, "5").at(11, 10, "4.").str(),
      "/ndeq",
      CardText().ints({10, 0, 0, 30, 0}).str(),
      "/sets",
      "001100",
      "/ckpo",
      R(11, 10, "5").at(21, 10, "2").text(31, "ckp.dat").str(),
      "/forc",
      CardText().ints({5, 20, 0, 0, 2}).at(51, 10, "-10.").str(),
      "/anal",
      CardText().ints({0, -1}).at(21, 10, "0.").at(31, 10, "0.").at(41, 10, "1").at(51, 10, "5")
          .at(61, 1, "0").at(62, 9, "1").str(),
  });
}

// Deck 1 read and resolved; the MPC block expanded by hand (dof code 13, column codes 246 and
// 5: A(1,1..3) at W(1,2), W(1,4), W(1,6); A(2,1) at W(3,5)), and the state rows of the
// elements (beam, truss, spring and gap rows from 1; the scalar spring and the rigid link keep 0).
struct Frame {
  ReadDeck d{frameDeck()};
  Frame() {
    EXPECT_EQ(d.prescanErr, 0) << d.listing;
    EXPECT_EQ(d.ierr, 0) << d.listing;
    resolve(d.m, d.rb);
    for (int k = 1; k <= 36; ++k) d.m.mpctb(k) = 0;
    d.m.mpctb(1 + 6 * 1) = 1;
    d.m.mpctb(1 + 6 * 3) = 2;
    d.m.mpctb(1 + 6 * 5) = 3;
    d.m.mpctb(3 + 6 * 4) = 4;
    const I32 rows[6] = {1, 1, 0, 1, 1, 0};
    for (int e = 1; e <= 6; ++e) d.m.lpros(2 * e) = rows[e - 1];
  }
};

TEST(Echomat, FrameModelListsEveryLineElementKind) {
  Frame f;
  const std::string out = listed([&] { echomat(f.d.m, f.d.rb); });
  const std::string expected = lines({
      padTo("echo frame", 72),
      // two-node elements: (i6,i8,5x,i8,1x,2i8,5x,i3.2,1x,g12.4)
      "",
      "     element nodal connections",
      "no   element id." "   " "property id." "    " "incidences" "   " "etype" "   " "length",
      "     1" "     101" "     " "       1" " " "      10" "      20" "     " " 10" " "
      "   3.000    ",
      "     2" "     102" "     " "       2" " " "      20" "      30" "     " " 11" " "
      "   4.000    ",
      "     3" "     103" "     " "       3" " " "      10" "      30" "     " " 01" " "
      "   5.000    ",
      "     4" "     104" "     " "       4" " " "      30" "      40" "     " " 03" " "
      "   3.000    ",
      "     5" "     105" "     " "       5" " " "      20" "      40" "     " " 06" " "
      "   5.000    ",
      "     6" "     106" "     " "       6" " " "      10" "      40" "     " " 99" " "
      "   7.211    ",
      // nodes: (i5,i8,2x,3f10.3)
      "",
      "     /* nodal coordinates */",
      "",
      "  no   ex_ node" "         x" "         y" "         z",
      "    1" "      10" "  " "     0.000" "     0.000" "     0.000",
      "    2" "      20" "  " "     3.000" "     0.000" "     0.000",
      "    3" "      30" "  " "     3.000" "     4.000" "     0.000",
      "    4" "      40" "  " "     6.000" "     4.000" "     0.000",
      // supports: (i10,4x,i6)
      "",
      "     /* support node condition /*",
      "",
      "     " " node" "  " "release" "     " "(0:free ,1:fix)",
      "        10" "    " "111111",
      "        30" "    " "  1100",
      // materials
      "",
      "",
      "     /* material data */",
      "",
      "      material no.       7",
      "",
      "       shear modulus G " "  0.1000E+06" "       " "specific gravity " "  7.8500    ",
      "       thermal expansion" "  0.1200E-04" "       " " Young modulus E " "  0.2600E+06",
      // scalar springs: (2x,i8,8g11.4), (5x,a,' v-vector =',3g12.4)
      "",
      "     /* scaler element */",
      "     scalar id   const (kx,ky,kz,kmx,kmy,kmz,krz,kry)",
      "  " "       3" "  1.000    " "  2.000    " "  3.000    " "  4.000    " "  5.000    "
      "  6.000    " "  7.000    " "  8.000    ",
      "     spri v-vector =" "   1.000    " "   0.000    " "   0.000    ",
      // nonlinear springs: (2x,i8,5x,i5,7x,3g12.5), points (i5,3g13.5)
      "",
      "     /* nonlinear spring */",
      "     prop id  dof no.  yield at 50 %----2-grad. at 50 % ke/kp",
      "  " "       4" "     " "    2" "       " "  100.00    " " 0.50000    " " 0.10000    ",
      "        disp    coef. of yield  coef. of 2-grad.",
      "    1" "  0.10000E-02" "   1.0000    " "   0.0000    ",
      "    2" "  0.20000E-02" "   1.5000    " "  0.50000    ",
      "    3" "  0.10000E-01" "   2.0000    " "   1.0000    ",
      // gaps
      "",
      "     /* gap element input data */",
      "      prop id  gap_length  spring const.",
      "  " "       5" "    " "1.00000E-02" "  " "1.00000E+03",
      " v-vector =" "   1.000    " "   0.000    " "   1.000    ",
      // general elastic beams
      "",
      "     /* general elastic beam element properties */",
      "      prop_id       AX       IY            IZ           AJ",
      "          " "       GY        Gz        IYZ      AKY     AKZ",
      "  " "       1" "    " " 2.5000E+00" "  " " 1.2500E-01" "  " " 2.5000E-01" "  " " 5.0000E-01",
      "              " " 1.0000E-02" " " " 2.0000E-02" " " "  3.0000E-02" " " "  2.0000E+00" " "
      "  1.0000E+00",
      " v-vector =" "   0.000    " "   1.000    " "   0.000    ",
      // general trusses: material ids through idmat, 0 for no material
      "",
      "     /* general truss element properties",
      "      prop_id       AX       Emat      Gmat     AKY        AKZ",
      "  " "       2" "    " " 1.5000E+00" "       7" "  " "       0" "  " " 1.0000E+00" "  "
      " 5.0000E-01",
      " v-vector =" "   0.000    " "   0.000    " "   1.000    ",
      // MPC: rows 1 and 3 of the matrix, the digits of the dof code
      "",
      "     MPC ",
      "   Master node    Slave node     dof",
      " msnd comp =>  coeficients",
      "     " "      20" "     " "      30" "     " "    13",
      "=>" "  0.0000E+00" "  1.0000E+00" "  0.0000E+00" "  2.0000E+00" "  0.0000E+00"
      "  3.0000E+00",
      "=>" "  0.0000E+00" "  0.0000E+00" "  0.0000E+00" "  0.0000E+00" "  4.0000E+00"
      "  0.0000E+00",
      // node equalities
      "",
      "     node equalization",
      "   Master node    Slave node     dof",
      "     " "      10" "     " "      30" "     " "123456",
      // rigid links: the master node's id
      "",
      "      rigid link",
      "     prop=id    Master node",
      "     " "       6" "  " "      10",
      // check point: the request's set 5 is load case 1
      "  check point information( status variables saved)",
      " load case=" "       1" " step no.=" "    2" " save file name=" +
          padTo("ckp.dat", 40),
  });
  EXPECT_EQ(out, expected);
}

TEST(Echoana, FrameModelLoadsAndLinearAnalysis) {
  Frame f;
  const std::string out = listed([&] { echoana(f.d.m, f.d.ac); });
  EXPECT_EQ(out, lines({
                     "",
                     "",
                     "case no=" "    1" "     " "  load set no=" "      5",
                     "",
                     "   forces ",
                     "",
                     " node" "     " "direction " "     " "amplitude",
                     "      20" "  " "    2" "          " "-1.0000D+01",
                     "",
                     "   analysis ",
                     " method=0; load incremental method",
                     " method=1; arc length method",
                     "load case id   no. of incr.   method load case id   no. of incr.   method ",
                     "       " "    5" "   " "       " "    1" "   " "    0",
                     "  ** linear **",
                     "     " " niter =" "   16" "     " " kanal =" "   -1",
                     "",
                     "     " " rtold =" " 2.0000D-05" "     " " rtolp =" " 1.0000D-03",
                 }));
}

// ---- deck 2: a fibre section, a three-node beam, shells with thickness rules, and loads of
// every echoed kind over three load cases

std::string shellDeck() {
  auto R = [](int col, int w, const char *v) { return CardText().at(col, w, v); };
  return deckOf({
      "/titl",
      "sections and shells",
      "/node",
      CardText().ints({1, 3, 1}).at(31, 15, "0.").at(46, 15, "0.").at(61, 15, "0.")
          .at(76, 10, "1.").str(),
      CardText().ints({4, 5, 1}).at(31, 15, "0.").at(46, 15, "1.").at(61, 15, "0.")
          .at(76, 10, "1.").str(),
      "/elem",
      CardText().ints({11, 0, 0, 1, 1, 2}).str(),
      "/cqli",
      CardText().ints({21, 0, 0, 1, 2, 3, 0}).str(),
      "/cqua",
      CardText().ints({31, 0, 0, 2, 1, 2, 5, 4}).str(),
      "/ctri",
      CardText().ints({32, 0, 0, 3, 2, 3, 5}).str(),
      "/mate",
      CardText().ints({7, 0}).at(21, 10, "80000.").str(),
      R(1, 10, "300.").at(11, 10, "0.0015").at(21, 10, "400.").at(31, 10, "0.01")
          .at(41, 10, "500.").at(51, 10, "0.05").at(61, 10, "0.1").str(),
      CardText().ints({8, 11}).at(21, 10, "0.3").at(51, 10, "210000.").str(),
      R(1, 10, "300.").at(11, 10, "1000.").at(21, 10, "0.5").str(),
      "/sect",
      CardText().ints({1, 7, 2, 1}).at(66, 10, "0.").at(76, 10, "1.").at(86, 10, "0.").str(),
      R(1, 10, "2").at(11, 10, "4").at(21, 10, "0.1").at(31, 10, "0.").at(41, 10, "0.2")
          .at(51, 10, "60.").at(61, 10, "0.").at(71, 10, "0.").at(81, 10, "0").at(91, 10, "-1")
              .str(),
      R(1, 10, "1").at(11, 10, "2").at(21, 10, "0.").at(31, 10, "0.").at(41, 10, "1.")
          .at(51, 10, "0.").at(61, 10, "0.1").at(71, 10, "0.").at(91, 10, "0").str(),
      R(1, 10, "4").at(11, 10, "8").at(21, 10, "0.5").at(31, 10, "0.").at(51, 10, "180.")
          .at(61, 10, "0.01").at(91, 10, "-1").str(),
      "/pshe",
      CardText().ints({2, 8}).at(21, 10, "0.").at(31, 10, "3").at(41, 10, "3").at(51, 10, "0")
          .str(),
      R(1, 10, "0.1").at(11, 10, "0.1").at(21, 10, "0.2").at(31, 10, "0.2").at(41, 10, "0.05")
          .str(),
      R(1, 10, "-0.5").at(11, 10, "1.").at(21, 10, "8").str(),
      R(1, 10, "0.").at(11, 10, "1.").at(21, 10, "0").str(),
      R(1, 10, "0.5").at(11, 10, "2.").at(21, 10, "8").str(),
      CardText().ints({4, 7}).at(21, 10, "1.").at(31, 10, "4").at(41, 10, "2").at(51, 10, "0")
          .str(),
      R(1, 10, "0.3").at(11, 10, "0.3").at(21, 10, "0.3").at(31, 10, "0.3").str(),
      "/ptri",
      CardText().ints({3, 8}).at(21, 10, "0.9").at(31, 10, "0").str(),
      R(1, 10, "0.15").str(),
      "/endi",
      CardText().ints({1, 1, 0, 0, 3}).at(51, 10, "0.5").str(),
      "/sufl",
      CardText().ints({1, 31, 0, 0}).at(41, 10, "2.").str(),
      "/acce",
      CardText().ints({1, 0, 0, 0, 3}).at(51, 10, "0.").str(),
      "/ploa",
      CardText().ints({2, 21, 0, 0, 2}).at(51, 10, "3.").str(),
      "/pres",
      CardText().ints({2, 21, 0, 0, -5}).at(51, 10, "100.").at(61, 10, "1").at(71, 10, "200.")
          .at(81, 10, "2").at(91, 10, "300.").at(101, 10, "3").str(),
      R(1, 10, "400.").at(11, 10, "4").at(21, 10, "500.").at(31, 10, "5").str(),
      CardText().ints({2, 11, 0, 0, 0}).at(51, 10, "50.").str(),
      "/stre",
      CardText().ints({2, 32, 0, 0, 1}).str(),
      R(1, 5, "1").at(6, 15, "1.5").at(21, 5, "2").at(26, 15, "2.5").at(41, 5, "3")
          .at(46, 15, "3.5").at(61, 5, "4").at(66, 15, "4.5").str(),
      "/forc",
      CardText().ints({3, 5, 0, 0, 6}).at(51, 10, "1.").str(),
      "/anal",
      CardText().ints({20, 2}).at(21, 10, "0.0001").at(31, 10, "0.").at(41, 10, "3")
          .at(51, 10, "1").at(61, 1, "0").at(62, 9, "1").at(71, 10, "2").at(81, 1, "0")
              .at(82, 9, "2").at(91, 10, "3").at(101, 1, "1").at(102, 9, "4").str(),
  });
}

// Deck 2 read and resolved; the section set-up's first seven section properties (1 .. 7) and
// the fibre elements' state rows (the two-node element's cells from row 0, the beam's after the
// section's 2 x 4 + 1 x 2 + 4 = 14 cells) put in by hand.
struct Shells {
  ReadDeck d{shellDeck()};
  Shells() {
    EXPECT_EQ(d.prescanErr, 0) << d.listing;
    EXPECT_EQ(d.ierr, 0) << d.listing;
    resolve(d.m, d.rb);
    for (int k = 1; k <= 7; ++k) d.m.rptab(k) = k;
    d.m.lpros(2) = 0;
    d.m.lproqb(2) = 14;
  }
};

// The echo of deck 2 as the set-up leaves it.
std::string shellEchomat() {
  return lines({
      padTo("sections and shells", 72), "", "     element nodal connections",
      "no   element id." "   " "property id." "    " "incidences" "   " "etype" "   " "length",
      "     1" "      11" "     " "       1" " " "       1" "       2" "     " " 00" " "
      "   1.000    ",
      // three-node beam: numbered on after the two-node elements; its middle node made by the
      // deck reader (id 10000000 + its position)
      "", "     element nodal connections", "",
      "no   element id." "  " "  " "property id." "    " "incidences" "          " "length",
      "     2" "      21" "     " "       1" "  " "       2" "       3" "10000006" "   1.000    ",
      // shells: (i6,i9,5x,i9,1x,4i9); the triangle repeats its third node
      "", "", "     /* shell nodal connections */", "",
      "no   element no." "    " "property id." "    " "incidences",
      "     1" "       31" "     " "        2" " " "        1" "        2" "        5" "        4",
      "     2" "       32" "     " "        3" " " "        2" "        3" "        5" "        5",
      "", "     /* nodal coordinates */", "",
      "  no   ex_ node" "         x" "         y" "         z",
      "    1" "       1" "  " "     0.000" "     0.000" "     0.000",
      "    2" "       2" "  " "     1.000" "     0.000" "     0.000",
      "    3" "       3" "  " "     2.000" "     0.000" "     0.000",
      "    4" "       4" "  " "     0.000" "     1.000" "     0.000",
      "    5" "       5" "  " "     1.000" "     1.000" "     0.000",
      "    6" "10000006" "  " "     1.500" "     0.000" "     0.000",
      // no supports: no heading
      "", "", "     /* material data */", "", "      material no.       7",
      " Trilinear (steel) model", "",
      "       strain 1 " "  0.1500E-02" "       " "yield point 1" "   300.0    ",
      "       strain 2 " "  0.1000E-01" "       " "yield point 2" "   400.0    ",
      "       strain 3 " "  0.5000E-01" "       " "yield point 3  " "   500.0    ",
      "       ultimate strain" "  0.1000    ",
      "",
      "       shear modulus G " "  0.8000E+05" "       " "specific gravity " "  0.0000    ",
      "       thermal expansion" "   0.000    " "       " " Young modulus E " "  0.2000E+06",
      // type 11 has no model lines
      "", "      material no.       8", "",
      "       shear modulus G " "  0.8077E+05" "       " "specific gravity " "  0.0000    ",
      "       thermal expansion" "   0.000    " "       " " Young modulus E " "  0.2100E+06",
      // the section: its arc block listed (angles in radians as stored), the straight block and
      // the arc deck not
      "", "", "     section data", "",
      "      section  no.  " "       1" " v-vector=" "   0.000    " "   1.000    " "   0.000    ",
      "",
      " block no. inner radius    deg1 -- outer radius" "  " "  deg2  ",
      "          " "  r-div  th-div" "  mat id",
      "         1" "  0.1000    " "   0.000    " "  0.2000    " "   1.047    ",
      "          " "     2" "     4" "  " "       7",
      "", "     /* section properties */",
      "      a =" "   1.000    " "  " " gy=" "   2.000    " "  " " gz=" "   3.000    ",
      "      iy=" "   4.000    " "  " "  iz=" "   5.000    " "  " " iyz=" "   6.000    ",
      "      j =" "   7.000    ",
      // shell sections in property order: two quadrilateral sections under one heading, each
      // with its thickness table, then the triangle section with its own heading
      "", "     /* shell element properties */",
      "   prop_id    mat=id     Kappa         npnts      " "  Integral",
      "          " "    fibl(1)    fibl(2)    Fibl(3)   fibl(4)     zbar",
      " " "       2" " " "       8" " " " 8.3333E-01" "  " " 0.0000E+00" "  " " 0.0000E+00",
      "          " " 1.0000E-01" "  " " 1.0000E-01" "  " " 2.0000E-01" "  " " 2.0000E-01" "  "
      " 5.0000E-02",
      "  Integral table ",
      "  " "  zsi" "     " "weight" "      " "mid",
      "-0.50000" "  " "  0.5000" "  " "       8",
      " 0.00000" "  " "  0.5000" "  " "       0",
      " 0.50000" "  " "  1.0000" "  " "       8",
      " " "       4" " " "       7" " " " 1.0000E+00" "  " " 0.0000E+00" "  " " 0.0000E+00",
      "          " " 3.0000E-01" "  " " 3.0000E-01" "  " " 3.0000E-01" "  " " 3.0000E-01" "  "
      " 0.0000E+00",
      "  Integral table ",
      "  " "  zsi" "     " "weight" "      " "mid",
      "-0.75000" "  " "  0.5000" "  " "       7",
      "-0.25000" "  " "  0.5000" "  " "       7",
      " 0.25000" "  " "  0.5000" "  " "       7",
      " 0.75000" "  " "  0.5000" "  " "       7",
      "   prop_id    mat=id     Kappa         npnts      " "  Integral",
      "          " "    fibl(1) ",
      " " "       3" " " "       8" " " " 9.0000E-01" "  " " 0.0000E+00" "  " " 0.0000E+00",
      "          " " 1.5000E-01" "  " " 1.5000E-01" "  " " 1.5000E-01" "  " " 1.5000E-01" "  "
      " 0.0000E+00",
      // no /ckpo card: nothing
  });
}

TEST(Echomat, SectionsBeamsAndShells) {
  Shells s;
  EXPECT_EQ(listed([&] { echomat(s.d.m, s.d.rb); }), shellEchomat());
}

std::string shellEchoana() {
  return lines({
      "",
      "",
      "case no=" "    1" "     " "  load set no=" "      1",
      // acceleration of all elements (id 0), then the enforced displacement, then the pressure
      "",
      "   accel ",
      "",
      " element" "     " "direction " "     " "amplitude",
      "       0" "  " "    3" "          " "-1.0000D+00",
      "",
      "   enforce displacements ",
      "",
      " node" "       " "direction " "          " "amplitude",
      "       1" "  " "    3" "          " " 5.0000D-01",
      "",
      "  pressure  ",
      "",
      "element " "    " "pressure ",
      "        31" " " " 2.0000D+00" " 2.0000D+00" " 2.0000D+00" " 2.0000D+00",
      "",
      "",
      "case no=" "    2" "     " "  load set no=" "      2",
      // element load on the three-node beam: a, b, pa, pb
      "",
      "   pload  ",
      "",
      "      " " element" "      " "direction " "          " "a          b  " "     pa       pb",
      "    1" " " "      21" "  " "       2" "       " " 0.0000D+00" " 1.0000D+00" " 3.0000D+00"
      " 3.0000D+00",
      // prestress: one line per pair; a count of 0 still gives one line
      "",
      "   prestress  ",
      "",
      "     " "elmid" "  " "deck no." "       " "prestress",
      "      21" "  " "    1" "          " " 1.0000D+02",
      "      21" "  " "    2" "          " " 2.0000D+02",
      "      21" "  " "    3" "          " " 3.0000D+02",
      "      21" "  " "    4" "          " " 4.0000D+02",
      "      21" "  " "    5" "          " " 5.0000D+02",
      "      11" "  " "    0" "          " " 5.0000D+01",
      "",
      "  initial stress  ",
      "",
      " element" "      " "sig type ",
      " intg.pnt " "    " " sig " "  " " intg.pnt " "    " " sig " "  " " intg.pnt " "    " " sig "
      "  " " intg.pnt " "    " " sig ",
      "   32" "     " "    1",
      "    1" "  " "      1.50000" "    2" "  " "      2.50000" "    3" "  " "      3.50000"
      "    4" "  " "      4.50000",
      "",
      "",
      "case no=" "    3" "     " "  load set no=" "      3",
      "",
      "   forces ",
      "",
      " node" "     " "direction " "     " "amplitude",
      "       5" "  " "    6" "          " " 1.0000D+00",
      "",
      "   analysis ",
      " method=0; load incremental method",
      " method=1; arc length method",
      "load case id   no. of incr.   method load case id   no. of incr.   method ",
      "       " "    1" "   " "       " "    1" "   " "    0" "  " "       " "    2" "   "
      "       " "    2" "   " "    0",
      "       " "    3" "   " "       " "    4" "   " "    1",
      " ** material & geometory nonlinear**",
      "     " " niter =" "   20" "     " " kanal =" "    2",
      "",
      "     " " rtold =" " 1.0000D-04" "     " " rtolp =" " 1.0000D-03",
  });
}

TEST(Echoana, EveryLoadKindInItsOrder) {
  Shells s;
  EXPECT_EQ(listed([&] { echoana(s.d.m, s.d.ac); }), shellEchoana());
}

// ---- hand-filled tables

TEST(Echomat, NodeTableInInputOrderWithNewNumbers) {
  // Three nodes read as ids 100, 200, 300 at x = 1, 2, 3 and renumbered 3, 1, 2: idnp and coord
  // come in the new order; one element from the first node read to the second.
  ControlParameters cp;
  cp.numnp = 3;
  cp.numel = 1;
  cp.nptab = 1;
  Hand h(cp);
  const I32 newnum[3] = {3, 1, 2}, ids[3] = {200, 300, 100};
  const double x[3] = {2, 3, 1};
  for (int k = 1; k <= 3; ++k) {
    h.m.newnum(k) = newnum[k - 1];
    h.m.idnp(k) = ids[k - 1];
    h.m.coord(3 * (k - 1) + 1) = x[k - 1];
  }
  h.m.idel(1) = 7;
  h.m.lnods(1) = 3;
  h.m.lnods(2) = 1;
  h.m.lpros(1) = 1;
  h.m.idpro(1) = 55;
  h.m.iptab(5) = 50;
  RunBlocks rb;
  rb.title.fill(' ');
  const std::string out = listed([&] { echomat(h.m, rb); });
  EXPECT_EQ(out, lines({
                     std::string(72, ' '),
                     "",
                     "     element nodal connections",
                     "no   element id." "   " "property id." "    " "incidences" "   " "etype"
                     "   " "length",
                     "     1" "       7" "     " "      55" " " "     100" "     200" "     " " 50"
                     " " "   1.000    ",
                     "",
                     "     /* nodal coordinates */",
                     "",
                     "  no   ex_ node" "         x" "         y" "         z",
                     "    3" "     100" "  " "     1.000" "     0.000" "     0.000",
                     "    1" "     200" "  " "     2.000" "     0.000" "     0.000",
                     "    2" "     300" "  " "     3.000" "     0.000" "     0.000",
                 }));
  // The model file lists the nodes in the new order and the element with new node numbers.
  EXPECT_EQ(written([&](LineSink &u) { wrmodn(u, h.m, rb); }),
            std::string(72, ' ') + "\n" +
                "     200" "   0.200000E+01" "   0.000000E+00" "   0.000000E+00\n"
                "     300" "   0.300000E+01" "   0.000000E+00" "   0.000000E+00\n"
                "     100" "   0.100000E+01" "   0.000000E+00" "   0.000000E+00\n"
                "       7       3       1       1       0\n"
                "      55       0       0       0       0      50       0       0       0\n"
                "   0.000000E+00   0.000000E+00   0.000000E+00\n" +
                zeros(6) + "\n" + zeros(6) + "\n" + zeros(6) + "\n" + zeros(6) + "\n");
}

TEST(Echomat, TriangleSectionsSayWhatTheTriangleIgnores) {
  // Triangle sections (type 21) from /pshe: one with a rule, tapered thicknesses and an offset,
  // one with nothing the triangle ignores.
  ControlParameters cp;
  cp.nptab = 2;
  cp.nmtab = 1;
  Hand h(cp);
  h.m.idmat(1) = 9;
  for (I32 p = 1; p <= 2; ++p) {
    h.m.idpro(p) = 40 + p;
    h.m.iptab(8 * (p - 1) + 1) = 1;
    h.m.iptab(8 * (p - 1) + 2) = 3;
    h.m.iptab(8 * (p - 1) + 5) = 21;
    for (int k = 9; k <= 12; ++k) h.m.rptab(24 * (p - 1) + k) = 0.2;
  }
  h.m.iptab(3) = 1; // rule 1
  h.m.iptab(4) = 1;
  h.m.rptab(11) = 0.3;
  for (int k = 13; k <= 16; ++k) h.m.rptab(k) = 0.5;
  RunBlocks rb;
  rb.title.fill(' ');
  const std::string out = listed([&] { echomat(h.m, rb); });
  EXPECT_NE(out.find(" ** note ** triangle section      41: ignored: thickness rule, thicknesses at"
                     " nodes 2 to 4, offset (zbar)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("triangle section      42"), std::string::npos) << out;
}

// G12.4 of the whole numbers 1 .. 99: F8.3 below 10, F8.2 from 10, then four blanks.
std::string g(int k) {
  return k < 10 ? "   " + std::to_string(k) + ".000    " : "   " + std::to_string(k) + ".00    ";
}

TEST(Echomat, MaterialModelsByType) {
  // One material of each type with a model name, and one without (31); row field k holds k.
  const I32 types[] = {0, 19, 1, 2, 3, 4, 5, 6, 7, 10, 15, 21, 30, 31};
  ControlParameters cp;
  cp.nmtab = 14;
  Hand h(cp);
  for (I32 i = 1; i <= 14; ++i) {
    h.m.idmat(i) = 100 + i;
    h.m.mtype(i) = types[i - 1];
    for (int k = 1; k <= 23; ++k) h.m.rmtab(23 * (i - 1) + k) = k;
  }
  RunBlocks rb;
  rb.title.fill(' ');
  const std::string out = listed([&] { echomat(h.m, rb); });

  auto head = [](int id) { return "\n      material no." + fstrI8(id) + "\n"; };
  const std::string common = "\n" "       shear modulus G " +
                             g(2) + "       specific gravity " +
                             "  3.0000    \n" "       thermal expansion" +
                             g(4) + "        Young modulus E " + g(1) + "\n";
  auto pair = [](const std::string &a, int x, const std::string &b, int y) {
    return "       " + a + g(x) + "       " + b + g(y) + "\n";
  };
  const std::string steel3 = "\n" + pair("strain 1 ", 10, "yield point 1", 11) +
                             pair("strain 2 ", 12, "yield point 2", 13) +
                             pair("strain 3 ", 14, "yield point 3  ", 15);
  const std::string concreteTail =
      pair("elastic strain limit ", 8, "maximum tension strain ", 9) +
      pair("ultimate compresion strain ", 6, " ultimate tensile strain ", 7);
  const std::string ultimate = "       ultimate strain" + g(6) + "\n";
  std::string expected = std::string(72, ' ') + "\n\n\n     /* material data */\n";
  expected += head(101) + " Trilinear (steel) model\n" + steel3 + ultimate + common;
  expected += head(102) + " Trilinear (steel) model\n" + steel3 + ultimate + common;
  expected += head(103) + " road V concrete model\n\n" +
              pair("strain 1 ", 10, "yield point 1", 11) +
              pair("Young modulus", 12, "descent modulus ", 13) + concreteTail + common;
  expected += head(104) + " Trilinear (concrete) model\n" + steel3 + concreteTail + common;
  expected += head(105) + " Okamura(concrete) model\n\n" +
              pair("strain_1 ", 10, "yield point_1", 11) + concreteTail + common;
  expected += head(106) + " Menegotto Pinto(steel) model\n\n" +
              pair("strain 1 ", 10, "yield point 1", 11) +
              pair("strain 2 ", 12, "yield point 2", 13) + ultimate + common;
  expected += head(107) + " Multi Linear(steel) model\n\n" +
              pair("strain 1 ", 10, "yield point 1", 11) + pair(" epsst ", 13, " Est ", 14) +
              pair(" guzi  ", 15, "ultimate strain", 6) + common;
  expected += head(108) + " Multi Linear(steel) table model\n" + steel3 +
              pair("strain 4 ", 16, "yield point 4", 17) +
              pair("strain 5 ", 18, "yield point 5", 19) + ultimate + common;
  expected += head(109) +
              " Concrete model(type=7)\n" "  matid    epscc       sigcc       E0          Edes\n"
              "     109" " " "  1.0000E+01" "  1.1000E+01" "  1.2000E+01" "  1.3000E+01\n" +
              common;
  expected += head(110) + " Shear panel) table model\n" + steel3 + ultimate + common;
  expected += head(111) +
              " Rambelg Osgood model\n" "        gamma=max " "  1.0000E+01" "       " "tau-max "
              "  1.1000E+01\n" "       nonlinear parameter alpha " "  1.2000E+01\n"
              "                           beta " "  1.3000E+01\n" +
              common;
  expected += head(112) + " Non symetric nonlinear elastic model\n\n" +
              pair("strain  ", 10, "yield stress(plus)", 11) +
              pair("strain ", 12, "yield stress(minus)  ", 13) + "       2-modulus(plus)" + g(14) +
              " 2-modulus(minus)" + g(15) + "\n" + common;
  // Type 30: the layout of type 0 with one value fewer, so the last label stands alone.
  expected += head(113) + " Non symetric bilinear plastic model\n" + steel3 +
              "       ultimate strain\n" + common;
  expected += head(114) + common;
  EXPECT_EQ(out, expected);
}

TEST(Echomat, ModelWithNodesOnlyAndAnUnmatchedCheckPoint) {
  // No elements, supports, materials or properties: none of their headings. A check-point
  // request whose set matched no load case still holds its set id, printed as the load case.
  ControlParameters cp;
  cp.numnp = 1;
  Hand h(cp);
  h.m.newnum(1) = 1;
  h.m.idnp(1) = 9;
  h.m.coord(3) = -2.5;
  RunBlocks rb;
  rb.title.fill(' ');
  "only nodes"s.copy(rb.title.data(), 10);
  rb.ickpo = {7, 3};
  rb.ckpfil.fill(' ');
  "state.ckp"s.copy(rb.ckpfil.data(), 9);
  EXPECT_EQ(listed([&] { echomat(h.m, rb); }),
            lines({
                padTo("only nodes", 72),
                "",
                "     /* nodal coordinates */",
                "",
                "  no   ex_ node" "         x" "         y" "         z",
                "    1" "       9" "  " "     0.000" "     0.000" "    -2.500",
                "  check point information( status variables saved)",
                " load case=" "       7" " step no.=" "    3" " save file name=" +
                    padTo("state.ckp", 40),
            }));
}

TEST(Echoana, KindOfAnalysis) {
  struct Case {
    I32 kanal;
    const char *line;
  };
  const Case cases[] = {{2, " ** material & geometory nonlinear**"},
                        {1, " ** material nonlinear & p-delta **"},
                        {0, " ** material nonlinear only **"},
                        {-1, "  ** linear **"},
                        {3, "  ** linear **"}};
  ControlParameters cp;
  Hand h(cp);
  for (const Case &c : cases) {
    AnalysisControls ac;
    ac.kanal = c.kanal;
    ac.niter = 123;
    ac.rtold = 0.5;
    ac.rtolp = 12345.0;
    EXPECT_EQ(listed([&] { echoana(h.m, ac); }),
              lines({
                  "",
                  "   analysis ",
                  " method=0; load incremental method",
                  " method=1; arc length method",
                  "load case id   no. of incr.   method load case id   no. of incr.   method ",
                  c.line,
                  "      niter =" "  123" "      kanal =" +
                      fstrI5(c.kanal),
                  "",
                  "      rtold =" " 5.0000D-01" "      rtolp =" " 1.2345D+04",
              }))
        << c.kanal;
  }
}

// The model records of deck 2 as the set-up leaves it.
std::string shellModelRecords() {
  const std::string nodesAndElements = lines({
      padTo("sections and shells", 72),
      "       1" "   0.000000E+00" "   0.000000E+00" "   0.000000E+00",
      "       2" "   0.100000E+01" "   0.000000E+00" "   0.000000E+00",
      "       3" "   0.200000E+01" "   0.000000E+00" "   0.000000E+00",
      "       4" "   0.000000E+00" "   0.100000E+01" "   0.000000E+00",
      "       5" "   0.100000E+01" "   0.100000E+01" "   0.000000E+00",
      "10000006" "   0.150000E+01" "   0.000000E+00" "   0.000000E+00",
      // element, nodes, property index, state row
      "      11       1       2       1       0",
      "      21       2       3       6       1      14",
      // shell, property index, four nodes
      "      31       2       1       2       5       4",
      "      32       4       2       3       5       5",
  });
  const std::string properties = lines({
      // the fibre section: its records in place of the real record
      "       1       2       1       0       0       0       0       0       0",
      "   0.000000E+00   0.100000E+01   0.000000E+00",
      " 0.10000000E+00 0.00000000E+00 0.20000000E+00 0.10471976E+01 0.00000000E+00 0.00000000E+00",
      "       2       4       0 1000001",
      " 0.00000000E+00 0.00000000E+00 0.10000000E+01 0.00000000E+00 0.10000000E+00 0.10000000E+00",
      "       1       2       8       1",
      " 0.50000000E+00 0.00000000E+00 0.31415927E+01 0.00000000E+00 0.00000000E+00 0.10000000E-01",
      "       1       4      10 1000002",
      // quadrilateral section 2: material index 2, 3 points, rule 3 in table row 1
      "       2       2       3       3      -1      20       0       0       0",
      "   0.000000E+00   0.000000E+00   0.000000E+00",
      " 0.83333333E+00" + zeros(5),
      zeros(2) + " 0.10000000E+00 0.10000000E+00 0.20000000E+00 0.20000000E+00",
      " 0.50000000E-01 0.50000000E-01 0.50000000E-01 0.50000000E-01" + zeros(2),
      zeros(6),
      "       4       1       4       2      -2      20       0       0       0",
      "   0.000000E+00   0.000000E+00   0.000000E+00",
      " 0.10000000E+01" + zeros(5),
      zeros(2) + " 0.30000000E+00 0.30000000E+00 0.30000000E+00 0.30000000E+00",
      zeros(6),
      zeros(6),
      // triangle section
      "       3       2       2       0       0      21       0       0       0",
      "   0.000000E+00   0.000000E+00   0.000000E+00",
      " 0.90000000E+00" + zeros(5),
      zeros(2) + " 0.15000000E+00 0.15000000E+00 0.15000000E+00 0.15000000E+00",
      zeros(6),
      zeros(6),
  });
  const std::string materials = lines({
      "       7       0",
      " 0.20000000E+06 0.80000000E+05" + zeros(3) + " 0.10000000E+00",
      " 0.10000000E+00" + zeros(2) + " 0.15000000E-02 0.30000000E+03 0.10000000E-01",
      " 0.40000000E+03 0.50000000E-01 0.50000000E+03" + zeros(3),
      zeros(5),
      "       8      11",
      " 0.21000000E+06 0.80769231E+05" + zeros(2) + " 0.50000000E+00" + zeros(1),
      zeros(4) + " 0.30000000E+03 0.10000000E+04",
      zeros(6),
      zeros(5),
  });
  return nodesAndElements + properties + materials;
}

// Its load records: acceleration and layer stresses are not written; node, element and shell
// indices go out as ids.
std::string shellLoadRecords() {
  return lines({
      "       3      31      26      22",
      // set, increments, counts of forces, enforced displacements, element loads,
      // prestress, pressure
      "       1       1       0       1       0       0       1",
      "       1       3   0.500000E+00",
      "      31   0.200000E+01   0.200000E+01   0.200000E+01   0.200000E+01",
      "       2       2       0       0       1       2       0",
      "      21       2   0.000000E+00   0.100000E+01   0.300000E+01   0.300000E+01",
      "       5",
      "      21       1   0.100000E+03",
      "      21       2   0.200000E+03",
      "      21       3   0.300000E+03",
      "      21       4   0.400000E+03",
      "      21       5   0.500000E+03",
      "       1",
      "      11       0   0.500000E+02",
      "       3       4       1       0       0       0       0",
      "       5       6   0.100000E+01",
  });
}

TEST(Wrmod, ModelAndLoadRecordsOfSectionsBeamsAndShells) {
  Shells s;
  EXPECT_EQ(written([&](LineSink &u) { wrmodn(u, s.d.m, s.d.rb); }), shellModelRecords());
  EXPECT_EQ(written([&](LineSink &u) { wrmodc(u, s.d.m); }), shellLoadRecords());
}

// ---- deck 2 through the model set-up itself

TEST(EchoAfterSetup, TablesOfTheSetUpGiveTheSameEchoesAndModelFile) {
  // With the renumbering off (fourth field of /debu) the set-up keeps the input order, so the
  // tables it leaves must give what the resolution by hand gave. The section properties that
  // the section set-up computes are replaced by 1 .. 7, as there.
  ReadDeck d{shellDeck() + "/debu\n" + CardText().ints({0, 0, 0, 1}).str() + "\n"};
  ASSERT_EQ(d.prescanErr, 0) << d.listing;
  ASSERT_EQ(d.ierr, 0) << d.listing;
  // The reader's work areas, with room after the model arrays for the set-up's work space.
  std::vector<double> a = d.a;
  std::vector<I32> ia = d.ia;
  a.resize(a.size() + 4096);
  ia.resize(ia.size() + 4096);
  Model m = modelViews(d.layout, Span<double>(a), Span<I32>(ia), d.cp);
  SetupResults res;
  I32 ierr = 0;
  const std::string setupListing = listed([&] {
    modset(res, m, d.rb, m.iwk, ierr);
    if (ierr == 0) secset(m, m.rwk, m.rwk.size(), m.iwk, m.iwk.size(), ierr);
    if (ierr == 0) chkmodl(m, ierr);
    if (ierr == 0) chkslv(m, ierr);
  });
  ASSERT_EQ(ierr, 0) << setupListing;
  // Cells: 2 x 4 + 1 x 2 + 4 = 14 for the two-node element, twice that for the beam.
  EXPECT_EQ(res.numcel, 42);
  for (int k = 1; k <= 7; ++k) m.rptab(k) = k;

  EXPECT_EQ(listed([&] { echomat(m, d.rb); }), shellEchomat());
  EXPECT_EQ(listed([&] { echoana(m, d.ac); }), shellEchoana());

  test::TempDir dir;
  const std::string deckText = (dir / "shells.ind").string();
  d.rb.edition.fill(' ');
  "tamos"s.copy(d.rb.edition.data(), 5);
  wrmodel(deckText, m, d.rb, d.mxcels, res.numcel, res.numns);
  EXPECT_EQ(test::readFile(deckText + ".in"),
            lines({
                "    0   31  tamos   ",
                // numnp numel numspc numcel lpint nptab lmreal nmtab numsec mxcels
                "       6       1       0      42       8       4      23       2       3      14",
                // lpreal numels lshsta (24 x 4 points) nthtab numns numqb 0 0 0, no /sets
                "      24       2      96       2       0       1       0       0       0       0",
            }) + shellModelRecords() + shellLoadRecords());
}

TEST(Wrmod, ModelFileNameHeaderAndCounts) {
  Frame f;
  test::TempDir dir;
  const std::string deckText = (dir / "frame.ind").string();
  f.d.rb.edition.fill(' ');
  "tamos"s.copy(f.d.rb.edition.data(), 5);
  // Counts that the model file takes from the layout words and nowhere else: distinct values.
  f.d.cp.numsec = 17;
  f.d.cp.lshsta = 29;
  f.d.cp.nthtab = 31;
  wrmodel(padTo(deckText, 128), f.d.m, f.d.rb, 19, 11, 13);
  EXPECT_EQ(std::string(f.d.rb.modelFile.data(), f.d.rb.modelFile.size()),
            padTo(deckText + ".in", 128));
  const std::vector<std::string> got = test::splitLines(test::readFile(deckText + ".in"));
  const std::vector<std::string> head = {
      "    0   31  tamos   ",
      // numnp numel numspc numcel lpint nptab lmreal nmtab numsec mxcels
      "       4       6       2      11       8       6      23       1      17      19",
      // lpreal numels lshsta nthtab numns numqb 0 0 0 and the /sets switches 001100
      "      24       0      29      31      13       0       0       0       0    1100",
      padTo("echo frame", 72),
      "      10   0.000000E+00   0.000000E+00   0.000000E+00",
      "      20   0.300000E+01   0.000000E+00   0.000000E+00",
      "      30   0.300000E+01   0.400000E+01   0.000000E+00",
      "      40   0.600000E+01   0.400000E+01   0.000000E+00",
      "     101       1       2       1       1",
      "     102       2       3       2       1",
      "     103       1       3       3       0",
      "     104       3       4       4       1",
      "     105       2       4       5       1",
      "     106       1       4       6       0",
      // both supports on one line: node number and code
      "       1  111111       3    1100",
  };
  ASSERT_GE(got.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(head.size())),
            head);
  // Six properties of 1 + 1 + 4 lines, one material of 1 + 4, then the load records.
  const std::vector<std::string> tail = {
      "       1      31       3       2",
      "       5       1       1       0       0       0       0",
      "      20       2  -0.100000E+02",
  };
  ASSERT_EQ(got.size(), head.size() + 6 * 6 + 5 + tail.size());
  EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<long>(tail.size()), got.end()), tail);
  // The general elastic beam's records: material index 1, type 10, words 8 and 9 (2.0, 1.0).
  const size_t p1 = head.size();
  EXPECT_EQ(got[p1], "       1       1       0       0       0      10       0       0       0");
  EXPECT_EQ(got[p1 + 1], "   0.000000E+00   0.100000E+01   0.000000E+00");
  EXPECT_EQ(got[p1 + 2], " 0.25000000E+01 0.10000000E-01 0.20000000E-01 0.12500000E+00 "
      "0.25000000E+00 0.30000000E-01");
  EXPECT_EQ(got[p1 + 3], " 0.50000000E+00 0.20000000E+01 0.10000000E+01" + zeros(3));
}

TEST(Wrmod, ModelWithoutSupportsOrLoadsHasNoSuchRecords) {
  ControlParameters cp;
  cp.numnp = 1;
  Hand h(cp);
  h.m.idnp(1) = 3;
  RunBlocks rb;
  rb.title.fill(' ');
  EXPECT_EQ(written([&](LineSink &u) {
              wrmodn(u, h.m, rb);
              wrmodc(u, h.m);
            }),
            lines({std::string(72, ' '), "       3   0.000000E+00   0.000000E+00   0.000000E+00",
                   "       0      31       0       0"}));
}

TEST(Uncalled, CntptypCountsTwoNodeElementsByPropertyType) {
  // One property per type code; elements refer to them, type 10 twice; 9, 22 and 50 are not
  // counted.
  const I32 types[] = {99, 0, 10, 11, 1, 2, 6, 3, 4, 5, 7, 8, 30, 31, 32, 9, 22, 50};
  ControlParameters cp;
  cp.nptab = 18;
  cp.numel = 19;
  Hand h(cp);
  for (I32 p = 1; p <= 18; ++p) {
    h.m.iptab(8 * (p - 1) + 5) = types[p - 1];
    h.m.lpros(2 * p - 1) = p;
  }
  h.m.lpros(2 * 19 - 1) = 3;
  std::vector<I32> counters(21, -5);
  cntptyp(Span<I32>(counters), h.m);
  const std::vector<I32> expected = {1, 1, 2, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
  EXPECT_EQ(counters, expected);
}

TEST(Uncalled, NearzTakesTheNearestOtherRowInPlan) {
  // Group 1 holds rows 1 and 2, group 2 row 3, group 3 row 4; rows in plan at x = 0, 10, 1, 5.5
  // with z = 5, 7, 2, 11. Row 1 is nearest to row 3: 5 - 2 = 3. Row 2 to row 4: 7 - 11 = -4.
  // Row 3 to row 1, which now holds 3: 2 - 3 = -1. Row 4 lies 4.5 from rows 2 and 3 and takes
  // the first of them, row 2: 11 - (-4) = 15.
  const std::vector<I32> groups = {2, 1, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0};
  std::vector<double> rows = {0, 0, 5, 0, 0, 0, 10,  0, 7,  0, 0, 0,
                              1, 0, 2, 0, 0, 0, 5.5, 0, 11, 0, 0, 0};
  nearz(Span<const I32>(groups), 3, Span<double>(rows));
  EXPECT_EQ(rows[2], 3);
  EXPECT_EQ(rows[8], -4);
  EXPECT_EQ(rows[14], -1);
  EXPECT_EQ(rows[20], 15);
  // A single row has no other row and keeps its value.
  std::vector<double> one = {1, 2, 3, 0, 0, 0};
  const std::vector<I32> single = {1, 1, 0, 0};
  nearz(Span<const I32>(single), 1, Span<double>(one));
  EXPECT_EQ(one[2], 3);
}

// clang-format on

} // namespace
} // namespace tamos
