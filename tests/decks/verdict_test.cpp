// The linear analysis's verdict on a solution depends on the model alone: the same cantilever,
// right or wrong, in N and mm or in kN and m, alone or twice side by side, alone or beside a
// chain that carries 1000 loads, gets one verdict each time. The right one ends normally with the
// hand value of its tip; a load on a node that no element reaches (lost) and a clamp that leaves
// the rotation about z free under a tip force along y (a mechanism that rounding alone holds)
// end with -12, whatever share of the loads they carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

bool holds(const std::string &text, const std::string &what) {
  return text.find(what) != std::string::npos;
}

enum class Fault { none, lost, mechanism };

struct Variant {
  const char *name;
  double length = 1.0; // the length unit in mm
  double force = 1.0;  // the force unit in N
  int copies = 1;
  bool loadsElsewhere = false;
};

// The cantilever in N and mm: four elastic beams along x, 1000 long (E 2.05e5, nu 0.3, A 5000,
// I 4.57e7 about both axes, J 9e7), clamped at its first node, P = 10000 at its tip.
constexpr double kL = 1000.0, kE = 2.05e5, kA = 5000.0, kI = 4.57e7, kJ = 9.0e7, kP = 1.0e4;
constexpr int kElems = 4;

// The deck of `copies` cantilevers 1000 apart along y (node ids from 1, 101, ...), each with the
// fault, and, where asked, a chain of 1000 beams of 1 at y = -2000 carrying 1000 loads of P.
std::string deck(Fault fault, const Variant &v) {
  const double len = 1.0 / v.length, frc = 1.0 / v.force; // mm and N in the variant's units
  const double e = kE * frc / (len * len);
  std::string d = "/titl\nverdict\n/node\n";
  for (int c = 0; c < v.copies; ++c) {
    const long long n0 = 1 + 100LL * c;
    d += test::nodes(n0, n0 + kElems, 1, 0, 1000 * c * len, 0, kL / kElems * len, 0, 0);
    if (fault == Fault::lost) d += test::node(n0 + 90, 500 * len, 1000 * c * len, 500 * len);
  }
  if (v.loadsElsewhere) d += test::nodes(10001, 11001, 1, 0, -2000 * len, 0, len, 0, 0);
  d += "/supp\n";
  for (int c = 0; c < v.copies; ++c)
    d += test::supp(1 + 100LL * c, fault == Fault::mechanism ? "111110" : "111111");
  if (v.loadsElsewhere) d += test::supp(10001, "111111");
  d += "/mate\n" + test::linearMaterial(1, e, 0.3);
  const double l2 = len * len, l4 = l2 * l2;
  d += "/prop\n" + test::prop(1, 1, kA * l2, kI * l4, kI * l4, kJ * l4);
  d += "/elem\n";
  for (int c = 0; c < v.copies; ++c) {
    const long long n0 = 1 + 100LL * c;
    d += test::elems(n0, n0 + kElems - 1, 1, 1, n0, n0 + 1);
  }
  if (v.loadsElsewhere) d += test::elems(10001, 11000, 1, 1, 10001, 10002);
  d += "/forc\n";
  const double p = kP * frc;
  for (int c = 0; c < v.copies; ++c) {
    const long long tip = 1 + 100LL * c + kElems;
    d += test::force(1, tip, fault == Fault::mechanism ? 2 : 3, p);
    if (fault == Fault::lost) d += test::force(1, tip - kElems + 90, 3, p);
  }
  if (v.loadsElsewhere) d += test::force(1, 10002, 3, p, 11001);
  return d + test::anal(1, -1, {{.lset = 1}});
}

TEST(LinearVerdict, OneVerdictWhateverTheUnitsTheCopiesOrTheLoadsElsewhere) {
  const Variant variants[] = {
      {.name = "N and mm"},
      {.name = "kN and m", .length = 1000.0, .force = 1000.0},
      {.name = "two side by side", .copies = 2},
      {.name = "1000 loads elsewhere", .loadsElsewhere = true},
      {.name = "kN and m, two, 1000 loads elsewhere",
       .length = 1000.0,
       .force = 1000.0,
       .copies = 2,
       .loadsElsewhere = true},
  };
  // The tip of the right cantilever: this element bends with its mid-length curvature, so that
  // it deflects P L^3 / 3EI (1 - 1 / (4 n^2)) + P L / GA (G = E / 2.6, shear area A).
  const double tip = kP * (kL * kL * kL / (3 * kE * kI) * (1 - 1.0 / (4 * kElems * kElems)) +
                           kL / (kE / 2.6 * kA));
  for (const Variant &v : variants) {
    SCOPED_TRACE(v.name);
    test::TempDir dir;
    const test::DeckRun right =
        test::runDeckIn(dir, "right", test::keyLine(41) + deck(Fault::none, v));
    EXPECT_TRUE(right.normal()) << right.run.out;
    EXPECT_FALSE(holds(right.run.out, "warning")) << right.run.out;
    for (int c = 0; c < v.copies; ++c)
      EXPECT_NEAR(right.disp(1 + 100LL * c + kElems, right.stepIndex())[2] * v.length, tip,
                  1e-6 * tip);

    test::TempDir dl;
    const test::DeckRun lost =
        test::runDeckIn(dl, "lost", test::keyLine(41) + deck(Fault::lost, v));
    EXPECT_EQ(lost.errorCode(), -12) << lost.run.out;
    EXPECT_TRUE(holds(lost.run.out, " dof 3 keeps  1.000E+00 of the forces there")) << lost.run.out;

    test::TempDir dm;
    const test::DeckRun mech =
        test::runDeckIn(dm, "mech", test::keyLine(41) + deck(Fault::mechanism, v));
    EXPECT_EQ(mech.errorCode(), -12) << mech.run.out;
    EXPECT_TRUE(holds(mech.run.out, " moves along a mechanism that rounding alone holds"))
        << mech.run.out;
  }
}

// ---- the checks of the verdict, each on its own model, in both analyses
//
// Five models in N and mm (E 2.05e5): the gap of gap-linear-open.dat (a cantilever of four beams
// of 1000, A 5000, Iy 4.57e7, Iz 2e7, J 9e7, clamped at node 1, -1e4 along z at its tip 5, and a
// gap of length 490, stiffness 1000 from the tip to a support 500 below) with a free strut
// standing on the tip (E A / L 6.2e8), with two bars prestressed by 1e11 from the tip up and down
// (cancelling there), and beside a cantilever of two beams 1e12 apart in stiffness pulled by 1000
// along x; the cantilever with Iz = 0 under 1e4 down and 1e-5 across at its tip; and two /extr
// members from supports at x = 0 and 2000 to an apex at (1000, 0, 1000) under 1e4 down and a
// moment of 1e-3 about y. Each alone, beside a far part (a loaded cantilever 1e6 away), beside a
// stiff rider (a bar of E A / L 6.2e8 from the loaded node along x, its far end free along x
// alone: it carries nothing) and in kN and m.
enum class Check { gapStrut, gapPrestressed, gapStiffPair, beamNoIz, extrApexMoment };

struct Beside {
  const char *name;
  double length = 1.0; // the length unit in mm
  double force = 1.0;  // the force unit in N
  bool farPart = false;
  bool rider = false;
};

// The deck of a check's model, under analysis control kanal (-1 linear, 0 incremental).
std::string checkDeck(Check check, const Beside &b, int kanal) {
  const double l = 1.0 / b.length, f = 1.0 / b.force, l2 = l * l, l4 = l2 * l2;
  const double e = 2.05e5 * f / l2;
  const bool gap = check != Check::beamNoIz && check != Check::extrApexMoment;
  const bool beam = check != Check::extrApexMoment;
  const long long loaded = beam ? 5 : 3;
  using test::card;
  using test::CardText;
  using test::real;
  std::string nodes, supp, mate = test::linearMaterial(1, e, 0.3), prop, gtru, extr, elem, forc,
                           pres;
  if (beam) {
    nodes += test::nodes(1, 5, 1, 0, 0, 0, 1000 * l, 0, 0);
    supp += test::supp(1, "111111");
    prop += test::prop(1, 1, 5000 * l2, 4.57e7 * l4, check == Check::beamNoIz ? 0.0 : 2e7 * l4,
                       9e7 * l4);
    elem += test::elems(1, 4, 1, 1, 1, 2);
    forc += test::force(1, 5, 3, -1e4 * f);
  }
  if (gap) {
    nodes += test::node(6, 4000 * l, 0, -500 * l);
    supp += test::supp(6, "111111");
    elem += test::elem(11, 2, 5, 6);
  }
  switch (check) {
  case Check::gapStrut:
    nodes += test::node(7, 4000 * l, 0, 1000 * l);
    prop += test::prop(3, 1, 3024390.24 * l2, 4.57e7 * l4, 2e7 * l4, 9e7 * l4, {1, 0, 0});
    elem += test::elem(12, 3, 5, 7);
    break;
  case Check::gapPrestressed:
    nodes += test::node(8, 4000 * l, 0, 1000 * l) + test::node(9, 4000 * l, 0, -1000 * l);
    supp += test::supp(8, "111111") + test::supp(9, "111111");
    gtru += card(CardText().ints({4, 1, 0, 0}).at(41, 10, real(1.0 * l2)).at(81, 5, 1)) +
            card(CardText().at(1, 10, "1.").at(11, 10, "0.").at(21, 10, "0."));
    elem += test::elem(13, 4, 5, 8) + test::elem(14, 4, 5, 9);
    pres += card(CardText().ints({1, 13, 14, 1, 0}).at(51, 10, real(1e11 * f)));
    break;
  case Check::gapStiffPair:
    nodes += test::nodes(21, 23, 1, 0, 5000 * l, 0, 1000 * l, 0, 0);
    supp += test::supp(21, "111111");
    mate += test::linearMaterial(3, 1e12 * e, 0.3);
    prop += test::prop(5, 3, 5000 * l2, 4.57e7 * l4, 2e7 * l4, 9e7 * l4);
    elem += test::elem(21, 1, 21, 22) + test::elem(22, 5, 22, 23);
    forc += test::force(1, 23, 1, 1000 * f);
    break;
  case Check::beamNoIz:
    forc += test::force(1, 5, 2, 1e-5 * f);
    break;
  case Check::extrApexMoment:
    nodes += test::node(1, 0, 0, 0) + test::node(2, 2000 * l, 0, 0) +
             test::node(3, 1000 * l, 0, 1000 * l);
    supp += test::supp(1, "111111") + test::supp(2, "111111");
    extr += card(CardText()
                     .ints({1, 1})
                     .at(21, 10, real(e))
                     .at(31, 10, real(e))
                     .at(41, 10, "0.")
                     .at(51, 10, real(5000 * l2))
                     .at(61, 10, real(1e9 * f / l2)));
    elem += test::elem(1, 1, 1, 3) + test::elem(2, 1, 2, 3);
    forc += test::force(1, 3, 3, -1e4 * f) + test::force(1, 3, 5, 1e-3 * f * l);
    break;
  }
  if (b.farPart) {
    nodes += test::nodes(101, 105, 1, 0, 1e6 * l, 0, 1000 * l, 0, 0);
    supp += test::supp(101, "111111");
    prop += test::prop(41, 1, 5000 * l2, 4.57e7 * l4, 2e7 * l4, 9e7 * l4);
    elem += test::elems(101, 104, 1, 41, 101, 102);
    forc += test::force(1, 105, 3, -1e4 * f);
  }
  if (b.rider) {
    const double x = beam ? 4000 : 1000, z = beam ? 0 : 1000;
    nodes += test::node(99, (x + 1000) * l, 0, z * l);
    supp += test::supp(99, "011111");
    gtru += card(CardText().ints({49, 1, 0, 0}).at(41, 10, real(3024390.24 * l2)));
    elem += test::elem(99, 49, loaded, 99);
  }
  std::string d = "/titl\nverdict check\n/node\n" + nodes + "/supp\n" + supp + "/mate\n" + mate;
  if (!prop.empty()) d += "/prop\n" + prop;
  if (!gtru.empty()) d += "/gtru\n" + gtru;
  if (!extr.empty()) d += "/extr\n" + extr;
  if (gap)
    d += "/gap\n" + card(CardText()
                             .ints({2})
                             .at(11, 10, real(490 * l))
                             .at(21, 10, real(1000 * f / l))
                             .at(31, 10, "1."));
  d += "/elem\n" + elem + "/forc\n" + forc;
  if (!pres.empty()) d += "/pres\n" + pres;
  return d + test::anal(20, kanal, {{.lset = 1}});
}

TEST(VerdictChecks, OneVerdictAloneBesideAFarPartOrAStiffRiderAndInOtherUnits) {
  const Beside besides[] = {
      {.name = "alone"},
      {.name = "beside a far part", .farPart = true},
      {.name = "beside a stiff rider", .rider = true},
      {.name = "kN and m", .length = 1000.0, .force = 1000.0},
  };
  const struct {
    Check check;
    const char *name;
  } checks[] = {{Check::gapStrut, "gap with a free strut"},
                {Check::gapPrestressed, "gap with a prestressed pair"},
                {Check::gapStiffPair, "gap beside a stiff pair"},
                {Check::beamNoIz, "beam without Iz"},
                {Check::extrApexMoment, "moment on an /extr apex"}};
  // The gap's tip under the one stiffness, the cantilever's alone: P / kb, kb = 3 E Iy / L^3
  // with the shear and the mid-length curvature of the element (as in LinearVerdict above).
  const double kb = 1.0 / (std::pow(4000.0, 3) / (3 * 2.05e5 * 4.57e7) * (1 - 1.0 / 64) +
                           4000.0 / (2.05e5 / 2.6 * 5000.0));
  for (const auto &c : checks)
    for (const int kanal : {-1, 0}) {
      double first = 0.0; // the tip of the first variant, in mm
      for (const Beside &b : besides) {
        SCOPED_TRACE(std::string(c.name) + (kanal < 0 ? ", linear, " : ", control 0, ") + b.name);
        test::TempDir dir;
        const test::DeckRun r =
            test::runDeckIn(dir, "check", test::keyLine(32) + checkDeck(c.check, b, kanal));
        const std::string &out = r.run.out;
        switch (c.check) {
        case Check::gapStrut:
        case Check::gapPrestressed:
        case Check::gapStiffPair:
          EXPECT_TRUE(r.normal()) << out;
          EXPECT_FALSE(holds(out, "error")) << out;
          if (kanal < 0) {
            // The force pass finds the gap closed and pushing: a warning at the tip, whose
            // deflection is the one stiffness's, 1e4 / kb = 22.517 (the prestressed bars add
            // E A / L = 205 each: 1e4 / (kb + 410) = 11.708).
            EXPECT_TRUE(holds(out, " ** warning ** node id         5 dof 3 keeps ")) << out;
            const double k = c.check == Check::gapPrestressed ? kb + 410 : kb;
            EXPECT_NEAR(r.disp(5, r.stepIndex())[2] * b.length, -1e4 / k, 1e-3);
          } else {
            // The incremental analysis follows the gap: no warning, and one tip for all.
            EXPECT_FALSE(holds(out, "warning")) << out;
            const double tip = r.disp(5, r.stepIndex())[2] * b.length;
            if (first == 0.0) first = tip;
            EXPECT_NEAR(tip, first, 1e-6 * std::abs(first));
          }
          // The pair's far end: 1000 / (E A / L) of the soft beam, the stiff one rigid.
          if (c.check == Check::gapStiffPair) {
            EXPECT_NEAR(r.disp(23, r.stepIndex())[0] * b.length, 1000 * 1000 / (2.05e5 * 5000),
                        1e-9);
          }
          break;
        case Check::beamNoIz:
          EXPECT_EQ(r.errorCode(), -12) << out;
          EXPECT_TRUE(holds(out, " ** error ** node id         5 dof ")) << out;
          EXPECT_TRUE(holds(out, " moves along a mechanism that rounding alone holds")) << out;
          break;
        case Check::extrApexMoment:
          EXPECT_EQ(r.errorCode(), -12) << out;
          EXPECT_TRUE(holds(out, " ** error ** node id         3 dof 5 keeps  1.000E+00 of the"))
              << out;
          break;
        }
      }
    }
}

// ---- mechanisms that only pivots near zero hold, and models that only seem to be one
//
// Seven models in N and mm, each alone, beside a far part (a loaded cantilever 1e6 away), beside a
// stiff rider (a bar of E A / L 6.2e8 from a node of the model, its far end free along the bar
// alone: it carries nothing) and in kN and m, under the linear analysis and analysis controls 0,
// 1 and 2 where each applies:
// - a deck (a beam of 1e12 stiffness from its centre node 20 to four posts) on four springs that
//   act along x alone, free along y, pushed along x: it drifts along y by what rounding leaves;
// - a cylinder of 16 flat shells around and 2 high (R 1000, t 10, height 1200) under internal
//   pressure, its bottom ring held along z, two top nodes held along the tangent at 0 and 90
//   degrees: it is free to turn about a vertical axis through (R, R), along which the pressure
//   does no work;
// - four pin-jointed bars in a square without a diagonal, in a plane turned out of the axes, two
//   corners pinned, pushed along the square's base at a free corner;
// - a node on three springs that act along their own axes in a turned plane, loaded square to it;
// - a girder on two columns pinned at both ends (trusses), pushed along it;
// - a cantilever, a spring of stiffness 0 and a beam held but along x, pushed along x at its end;
// each ends with -12 and names the mechanism (the last two by the load that their constrained
// equation keeps) in every analysis that applies; and
// - the settling beam of tests/decks/beam-support-settles-prestressed.dat (its roller lowered 10
//   while a prestress of 50000 shortens every element freely by N L / (E A) = 1.0 in all): it turns
//   as a rigid body (mid-span uz -5.0) with no reaction, and ends normally;
// - the cantilever of tests/decks/stiff-bar-free-node-linear.dat with a bar (of area 1e12, E A / L
//   1.45e15, unless the test gives another) from its tip to a free node at 45 degrees: the node
//   swings about the tip across the bar with nothing on it, a dangling piece, which the warning of
//   the automatic constraint names; it ends normally with the tip's
//   P L^3 / 3EI + P L / GA - P L^3 / (12 EI n^2) = 35.2270 down;
// - the same with 10 along y on the free node: that load goes to nothing, and the run ends -12.
enum class Mech {
  deck,
  cylinder,
  bars,
  springs,
  pendulum,
  zeroSpring,
  prestressed,
  stiffBar,
  loadedFreeNode
};

// (x, y, z) turned by 30 degrees about z, then by 20 degrees about x.
std::array<double, 3> turned(double x, double y, double z) {
  const double a = 30.0 * std::numbers::pi / 180, b = 20.0 * std::numbers::pi / 180;
  const double x1 = x * std::cos(a) - y * std::sin(a), y1 = x * std::sin(a) + y * std::cos(a);
  return {x1, y1 * std::cos(b) - z * std::sin(b), y1 * std::sin(b) + z * std::cos(b)};
}

// A nonlinear spring of /nspr along local direction `dir` that stays elastic at stiffness k (N/mm,
// yield far away) in units of length l and force f (per mm and per N), with a V-vector card when
// v is given.
std::string spring(long long id, long long dir, double k, double l, double f,
                   const std::vector<double> &v = {}) {
  using test::card;
  using test::CardText;
  using test::real;
  std::string s = card(CardText()
                           .ints({id, dir})
                           .at(21, 10, real(1e9 * f))
                           .at(31, 10, real(k * f / l))
                           .at(41, 10, "10.")
                           .at(51, 10, 2)
                           .at(61, 5, v.empty() ? 0 : 1));
  if (!v.empty())
    s += card(CardText().at(1, 10, real(v[0])).at(11, 10, real(v[1])).at(21, 10, real(v[2])));
  return s + card(CardText()
                      .at(1, 10, "0.")
                      .at(11, 10, "1.")
                      .at(21, 10, "1.")
                      .at(31, 10, real(1e9 * l))
                      .at(41, 10, "1.")
                      .at(51, 10, "1."));
}

std::string mechanismDeck(Mech mech, const Beside &b, int kanal, double barArea) {
  using test::card;
  using test::CardText;
  using test::real;
  const double l = 1.0 / b.length, f = 1.0 / b.force, l2 = l * l, l4 = l2 * l2;
  const double e = 2.05e5 * f / l2;
  std::string nodes, supp, mate = test::linearMaterial(1, e, 0.3), prop, gtru, nspr, pshe, elem,
                           cqua, forc, endi, pres, sufl;
  long long rider = 0; // the node the rider starts from, along x
  std::array<double, 3> at{};
  const auto turnedNode = [&](long long id, double x, double y, double z) {
    const auto p = turned(x, y, z);
    nodes += test::node(id, p[0] * l, p[1] * l, p[2] * l);
  };
  switch (mech) {
  case Mech::deck:
    for (const auto &[id, x, y] : {std::tuple{1, 0.0, 0.0}, std::tuple{2, 1e4, 0.0},
                                   std::tuple{3, 0.0, 8e3}, std::tuple{4, 1e4, 8e3}}) {
      nodes += test::node(id, x * l, y * l, 0) + test::node(id + 10, x * l, y * l, 300 * l);
      supp += test::supp(id, "111111") + test::supp(id + 10, "001110");
      elem += test::elem(id, 2, id, id + 10) + test::elem(id + 10, 1, 20, id + 10);
    }
    nodes += test::node(20, 5000 * l, 4000 * l, 300 * l);
    supp += test::supp(20, "001110");
    prop += test::prop(1, 1, 1e6 * l2, 1e12 * l4, 1e12 * l4, 1e12 * l4);
    nspr += spring(2, 3, 1000.0, l, f, {1, 0, 0});
    forc += test::force(1, 20, 1, 6e5 * f);
    rider = 20;
    at = {5000, 4000, 300};
    break;
  case Mech::cylinder: {
    constexpr int n = 16;
    const auto id = [](int i, int j) { return 1 + i % n + 100LL * j; };
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        nodes += test::node(id(i, j), 1000 * std::cos(a) * l, 1000 * std::sin(a) * l, 600 * j * l);
      }
    supp += test::supp(1, "001000", n) + test::supp(id(0, 2), "010000") +
            test::supp(id(n / 4, 2), "100000");
    pshe += card(CardText().ints({1, 1}).at(21, 10, "0.").at(31, 10, 2).at(41, 10, 0)) +
            card(CardText()
                     .at(1, 10, real(10 * l))
                     .at(11, 10, real(10 * l))
                     .at(21, 10, real(10 * l))
                     .at(31, 10, real(10 * l)));
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < n; ++i)
        cqua += card(CardText().ints(
            {1 + i + n * j, 0, 0, 1, id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}));
    sufl += card(CardText().ints({1, 1, 2 * n, 1}).at(41, 10, real(-0.5 * f / l2)));
    rider = 1;
    at = {1000, 0, 0};
    break;
  }
  case Mech::bars: {
    const double corner[4][3] = {{0, 0, 0}, {1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}};
    for (int i = 0; i < 4; ++i) {
      turnedNode(i + 1, corner[i][0], corner[i][1], corner[i][2]);
      elem += test::elem(i + 1, 1, i + 1, (i + 1) % 4 + 1);
    }
    supp += test::supp(1, "111000") + test::supp(2, "111000");
    gtru += card(CardText().ints({1, 1, 0, 0}).at(41, 10, real(1000 * l2)));
    const auto d = turned(1, 0, 0);
    for (int j = 0; j < 3; ++j) forc += test::force(1, 4, j + 1, 1000 * d[j] * f);
    rider = 4;
    at = turned(0, 0, 1000);
    break;
  }
  case Mech::springs: {
    const double foot[3][2] = {{1000, 0}, {-500, 866}, {-500, -866}};
    for (int i = 0; i < 3; ++i) {
      turnedNode(i + 1, foot[i][0], foot[i][1], 0);
      supp += test::supp(i + 1, "111111");
      elem += test::elem(i + 1, 1, i + 1, 4);
    }
    turnedNode(4, 0, 0, 0);
    nspr += spring(1, 1, 100.0, l, f);
    const auto d = turned(0, 0, 1);
    for (int j = 0; j < 3; ++j) forc += test::force(1, 4, j + 1, 100 * d[j] * f);
    rider = 4;
    at = turned(0, 0, 0);
    break;
  }
  case Mech::pendulum:
    nodes += test::node(1, 0, 0, 0) + test::node(2, 2000 * l, 0, 0) +
             test::node(3, 0, 0, 1000 * l) + test::node(4, 2000 * l, 0, 1000 * l);
    supp += test::supp(1, "111111") + test::supp(2, "111111");
    prop += test::prop(1, 1, 5000 * l2, 4.57e7 * l4, 4.57e7 * l4, 9e7 * l4);
    gtru += card(CardText().ints({2, 1, 0, 0}).at(41, 10, real(5000 * l2)).at(81, 5, 1)) +
            card(CardText().at(1, 10, "1.").at(11, 10, "0.").at(21, 10, "0."));
    elem += test::elem(1, 2, 1, 3) + test::elem(2, 2, 2, 4) + test::elem(3, 1, 3, 4);
    forc += test::force(1, 3, 1, 1000 * f);
    rider = 4;
    at = {2000, 0, 1000};
    break;
  case Mech::zeroSpring:
    nodes += test::nodes(1, 4, 1, 0, 0, 0, 1000 * l, 0, 0);
    supp += test::supp(1, "111111") + test::supp(3, "011111");
    prop += test::prop(1, 1, 5000 * l2, 4.57e7 * l4, 4.57e7 * l4, 9e7 * l4);
    nspr += spring(2, 1, 0.0, l, f);
    elem += test::elem(1, 1, 1, 2) + test::elem(2, 2, 2, 3) + test::elem(3, 1, 3, 4);
    forc += test::force(1, 4, 1, 1000 * f);
    rider = 4;
    at = {3000, 0, 0};
    break;
  case Mech::prestressed:
    nodes += test::nodes(1, 11, 1, 0, 0, 0, 400 * l, 0, 0);
    supp += test::supp(1, "111000") + test::supp(11, "011000");
    mate = test::linearMaterial(1, 2e5 * f / l2, 0.3);
    prop += test::prop(1, 1, 1000 * l2, 1e4 * l4, 1e4 * l4, 2e4 * l4);
    elem += test::elems(1, 10, 1, 1, 1, 2);
    endi += test::force(1, 11, 3, -10 * l);
    pres += card(CardText().ints({1, 1, 10, 1, 0}).at(51, 10, real(5e4 * f)));
    rider = 6;
    at = {2000, 0, 0};
    break;
  case Mech::stiffBar:
  case Mech::loadedFreeNode:
    nodes += test::nodes(1, 6, 1, 0, 0, 0, 200 * l, 0, 0) + test::node(7, 1100 * l, 0, 100 * l);
    supp += test::supp(1, "111111");
    prop += test::prop(1, 1, 5000 * l2, 45700 * l4, 45700 * l4, 9e7 * l4);
    gtru += card(CardText().ints({3, 1, 0, 0}).at(41, 10, real(barArea * l2)));
    elem += test::elems(1, 5, 1, 1, 1, 2) + test::elem(31, 3, 6, 7);
    forc += test::force(1, 6, 3, -1000 * f);
    if (mech == Mech::loadedFreeNode) forc += test::force(1, 7, 2, 10 * f);
    rider = 6;
    at = {1000, 0, 0};
    break;
  }
  if (b.farPart) {
    nodes += test::nodes(9001, 9005, 1, 1e6 * l, 0, 0, 1000 * l, 0, 0);
    supp += test::supp(9001, "111111");
    prop += test::prop(41, 1, 5000 * l2, 4.57e7 * l4, 2e7 * l4, 9e7 * l4);
    elem += test::elems(9001, 9004, 1, 41, 9001, 9002);
    forc += test::force(1, 9005, 3, -1e4 * f);
  }
  if (b.rider) {
    nodes += test::node(9099, (at[0] + 1000) * l, at[1] * l, at[2] * l);
    supp += test::supp(9099, "011111");
    gtru += card(CardText().ints({49, 1, 0, 0}).at(41, 10, real(3024390.24 * l2)));
    elem += test::elem(9099, 49, rider, 9099);
  }
  std::string d = "/titl\nmechanism\n/node\n" + nodes + "/supp\n" + supp + "/mate\n" + mate;
  for (const auto &[key, cards] :
       {std::pair{"/prop", &prop}, std::pair{"/gtru", &gtru}, std::pair{"/nspr", &nspr},
        std::pair{"/pshe", &pshe}, std::pair{"/elem", &elem}, std::pair{"/cqua", &cqua},
        std::pair{"/forc", &forc}, std::pair{"/endi", &endi}, std::pair{"/pres", &pres},
        std::pair{"/sufl", &sufl}})
    if (!cards->empty()) d += std::string(key) + "\n" + *cards;
  return d + test::anal(30, kanal, {{.lset = 1, .incr = kanal < 0 ? 1 : 2}});
}

// Runs the model under each control of `kanals` (-1 linear), alone, beside a far part, beside a
// stiff rider and in kN and m: a normal end with the settling beam's hand value (or the stiff
// bar's tip, and the warning that names its free node) where `lines` is empty, otherwise -12 with
// one of `lines` on the screen. No line speaks of an unbalance at a normal end, but under control
// 1 where `quietUnderControl1` is false.
void oneMechanismVerdict(Mech mech, std::initializer_list<int> kanals,
                         std::initializer_list<const char *> lines, double barArea = 1e12,
                         bool quietUnderControl1 = true) {
  const Beside besides[] = {
      {.name = "alone"},
      {.name = "beside a far part", .farPart = true},
      {.name = "beside a stiff rider", .rider = true},
      {.name = "kN and m", .length = 1000.0, .force = 1000.0},
  };
  for (const int kanal : kanals)
    for (const Beside &b : besides) {
      SCOPED_TRACE(std::string(kanal < 0 ? "linear, " : "control " + std::to_string(kanal) + ", ") +
                   b.name);
      test::TempDir dir;
      const test::DeckRun r =
          test::runDeckIn(dir, "mech", test::keyLine(41) + mechanismDeck(mech, b, kanal, barArea));
      const std::string &out = r.run.out;
      if (lines.size() == 0) {
        EXPECT_TRUE(r.normal()) << out;
        EXPECT_FALSE(holds(out, "error")) << out;
        if (kanal != 1 || quietUnderControl1) {
          EXPECT_FALSE(holds(out, "unbalance")) << out;
        }
        // The stiff bar's tip is the small displacements' (controls 1 and 2 follow the moving
        // geometry); the settling beam turns as a rigid body under either.
        const double tip = mech == Mech::stiffBar ? -35.2270 : -5.0;
        if (mech != Mech::stiffBar || kanal < 1) {
          EXPECT_NEAR(r.disp(6, r.stepIndex())[2] * b.length, tip, 1e-4);
        }
        if (mech == Mech::stiffBar) {
          EXPECT_TRUE(holds(out, " ** warning ** constrained automatically at node id         7"))
              << out;
        }
      } else {
        EXPECT_EQ(r.errorCode(), -12) << out;
        EXPECT_TRUE(std::ranges::any_of(lines, [&](const char *l) { return holds(out, l); }))
            << out;
      }
    }
}

constexpr const char *kRounding = " moves along a mechanism that rounding alone holds";

TEST(MechanismVerdict, DeckOnBearingsFreeAlongYInEveryAnalysis) {
  oneMechanismVerdict(Mech::deck, {-1, 0, 1, 2},
                      {" dof 2 moves along a mechanism that rounding", " dof 2 keeps "});
}
TEST(MechanismVerdict, CylinderFreeToTurnInEveryAnalysis) {
  oneMechanismVerdict(Mech::cylinder, {-1, 0, 1, 2}, {kRounding});
}
TEST(MechanismVerdict, BarsWithoutADiagonal) {
  oneMechanismVerdict(Mech::bars, {-1, 0, 1, 2}, {kRounding});
}
TEST(MechanismVerdict, SpringsInATurnedPlaneLoadedAcrossIt) {
  oneMechanismVerdict(Mech::springs, {-1, 0, 1, 2}, {kRounding});
}
TEST(MechanismVerdict, StoreyOnPendulumColumns) {
  // The sway of the girder, cut off by the constraint of node 4's ux, brings the whole push at
  // node 3 there: that equation keeps all of it, in every analysis and in either units.
  oneMechanismVerdict(Mech::pendulum, {-1, 0, 1, 2},
                      {" node id         4 dof 1 keeps  1.000E+00 of the forces there"});
}
TEST(MechanismVerdict, SpringOfNoStiffnessInTheLoadPath) {
  // The rider from the loaded node, free along x, rides along the mechanism: it is named.
  oneMechanismVerdict(Mech::zeroSpring, {-1, 0, 1, 2}, {" dof 1 keeps "});
}
TEST(MechanismVerdict, PrestressedBeamOnASettlingSupportIsNoMechanism) {
  oneMechanismVerdict(Mech::prestressed, {0, 1}, {});
}
TEST(MechanismVerdict, FreeNodeOnABarOfAnyStiffnessIsADanglingPiece) {
  // From a bar as stiff as the cantilever's bending (E A / L 1.45e5) to one 1e10 times as stiff:
  // what rounding leaves of the bar's force across it, or of its pivot, holds a swing that no
  // load reaches. (Under control 1 the stiffer bars leave an unbalance warning of their own.)
  for (const double area : {1e2, 1e4, 1e7, 1e8, 1e12}) {
    SCOPED_TRACE("bar area " + std::to_string(area));
    oneMechanismVerdict(Mech::stiffBar, {-1, 0, 1}, {}, area, area < 1e7);
  }
}
TEST(MechanismVerdict, LoadedFreeNodeOnABar) {
  // The swing that no load reaches above, with a load on it. (Under control 2 the bar of 1e7 in
  // kN and m passes a limit point and warns instead; the bars of 1e2 and 1e12 are refused.)
  for (const double area : {1e2, 1e7, 1e12}) {
    SCOPED_TRACE("bar area " + std::to_string(area));
    const bool control2 = area != 1e7;
    oneMechanismVerdict(
        Mech::loadedFreeNode,
        control2 ? std::initializer_list{-1, 0, 1, 2} : std::initializer_list{-1, 0, 1},
        {" node id         7 dof 2 keeps", " node id         7 dof 2 carries"}, area);
  }
}

} // namespace
} // namespace tamos
