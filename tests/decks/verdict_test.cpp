// The linear analysis's verdict on a solution depends on the model alone: the same cantilever,
// right or wrong, in N and mm or in kN and m, alone or twice side by side, alone or beside a
// chain that carries 1000 loads, gets one verdict each time. The right one ends normally with the
// hand value of its tip; a load on a node that no element reaches (lost) and a clamp that leaves
// the rotation about z free under a tip force along y (a mechanism that rounding alone holds)
// end with -12, whatever share of the loads they carry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

} // namespace
} // namespace tamos
