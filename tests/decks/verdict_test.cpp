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

} // namespace
} // namespace tamos
