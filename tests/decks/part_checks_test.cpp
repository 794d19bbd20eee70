// The statics and large-displacement checks measure the connected part they speak of: each
// check's model, right or wrong, gets one verdict alone, beside a far part (a bar pulled by 1e9,
// an unloaded beam 1e5 away, a node that no element holds at x = 1e8), with a stiff rider (a short
// member 1e12 times stiffer than the rest, hanging from its tip) and in kN and m instead of N and
// mm. Right models at the extremes (units from 1e-4 to 1e4, 1e5 beams, loads from 1e-6 to 1e7 in
// one part, members 1e12 times stiffer) say nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

int count(const std::string &text, const std::string &what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A deck in N and mm written in other units: lengths in `len` mm, forces in `frc` N.
struct Deck {
  double len = 1.0, frc = 1.0;
  std::string node, supp, mate, prop, scal, rigi, ndeq, elem, forc;

  double l(double mm) const { return mm / len; }
  void at(long long id, double x, double y, double z) { node += test::node(id, l(x), l(y), l(z)); }
  void material(long long id, double e) {
    mate += test::linearMaterial(id, e * len * len / frc, 0.3);
  }
  // An elastic beam section: A 5000, I 4.57e7 about both axes, J 9e7 (mm), all times `times`.
  void beam(long long id, long long mat, double times = 1.0) {
    const double a = 5000 * times / (len * len), i = 4.57e7 * times / (len * len * len * len);
    prop += test::prop(id, mat, a, i, i, 9.0e7 * times / (len * len * len * len));
  }
  // A /scal spring: translational stiffness kt (N/mm) and rotational kr (N mm/rad), its local z
  // along global z.
  void spring(long long id, double kt, double kr) {
    const double t = kt * len / frc, r = kr / (frc * len);
    scal += test::card(test::CardText()
                           .ints({id, 0})
                           .at(21, 10, test::real(t))
                           .at(31, 10, test::real(t))
                           .at(41, 10, test::real(t))
                           .at(51, 10, test::real(r))
                           .at(61, 10, test::real(r))
                           .at(71, 10, test::real(r))
                           .at(81, 5, 1));
    scal += test::card(test::CardText().at(1, 10, "0.").at(11, 10, "0.").at(21, 10, "1."));
  }
  // A spring along the element's axis alone, no V-vector.
  void axialSpring(long long id, double kt) {
    scal += test::card(test::CardText().ints({id, 0}).at(21, 10, test::real(kt * len / frc)));
  }
  void force(long long n, long long dir, double v) {
    forc += test::force(1, n, dir, dir <= 3 ? v / frc : v / (frc * len));
  }
  std::string text() const {
    std::string d = "/titl\nlocal checks\n/node\n" + node + "/supp\n" + supp + "/mate\n" + mate +
                    "/prop\n" + prop;
    if (!scal.empty()) d += "/scal\n" + scal;
    if (!rigi.empty()) d += "/rigi\n" + rigi;
    if (!ndeq.empty()) d += "/ndeq\n" + ndeq;
    d += "/elem\n" + elem + "/forc\n" + forc;
    return test::keyLine(41) + d + test::anal(1, -1, {{.lset = 1}});
  }
};

// The models. The cantilever: four elastic beams along x, nodes 1 to 5, 4000 long (E 2.05e5 of
// material 1, the section of Deck::beam), P = 10000 down z at its tip. With a stiff rider its
// last beam is 1e12 times stiffer (section 4); the beam that translates on its spring 1e5 times,
// 1e12 times its spring.
enum class Model {
  springLong,  // its root on a /scal spring 100 long: the support misses P x 100 of P x 4100
  springShort, // the spring 1 long and a rigid link across the rest: P x 1 of the moments, quiet
  ndeqLoad,    // the load on node 6, 1000 beyond the tip, tied to it by /ndeq 123: misses P 1000
  right,       // clamped at node 1: quiet
  unitsGPa,    // clamped, E written in GPa: the tip moves 5.63 times the cantilever's length
  translation, // a beam 100 long translating 100 on a soft spring, a fixed beam 50 beside it: quiet
  chain,       // the right cantilever of 1e5 beams
  mixed,       // the right cantilever under loads of 1e-6, 1e4 and 1e7
};

void cantilever(Deck &d, double e, bool rider) {
  d.material(1, e);
  d.beam(1, 1);
  d.beam(4, 1, 1e12);
  d.node += test::nodes(1, 5, 1, 0, 0, 0, d.l(1000), 0, 0);
  d.elem += test::elems(1, 3, 1, 1, 1, 2) + test::elem(4, rider ? 4 : 1, 4, 5);
}

void build(Deck &d, Model model, bool rider) {
  switch (model) {
  case Model::springLong:
  case Model::springShort:
    cantilever(d, 2.05e5, rider);
    d.at(10, -100, 0, 0);
    d.supp += test::supp(10, "111111");
    d.spring(2, 1e12, 1e12);
    if (model == Model::springLong) {
      d.elem += test::elem(10, 2, 10, 1);
    } else {
      d.at(11, -99, 0, 0);
      d.rigi += test::card(test::CardText().ints({90, 11}));
      d.elem += test::elem(10, 2, 10, 11) + test::elem(11, 90, 11, 1);
    }
    d.force(5, 3, -1e4);
    return;
  case Model::ndeqLoad:
    cantilever(d, 2.05e5, rider);
    d.supp += test::supp(1, "111111");
    d.at(6, 5000, 0, 0);
    d.ndeq += test::card(test::CardText().ints({5, 0, 0, 6, 123}));
    d.force(6, 3, -1e4);
    return;
  case Model::right:
  case Model::unitsGPa:
    cantilever(d, model == Model::right ? 2.05e5 : 205.0, rider);
    d.supp += test::supp(1, "111111");
    d.force(5, 3, -1e4);
    return;
  case Model::translation:
    d.material(1, 2.05e5);
    d.beam(1, 1, rider ? 1e5 : 1.0);
    d.at(1, 0, 0, 0);
    d.at(2, 100, 0, 0);
    d.at(3, 0, 50, 0);
    d.at(4, 100, 50, 0);
    d.at(10, -10, 0, 0);
    d.supp += test::supp(10, "111111") + test::supp(1, "011111") + test::supp(2, "011111") +
              test::supp(3, "111111");
    d.axialSpring(2, 1.0);
    d.elem += test::elem(1, 1, 1, 2) + test::elem(2, 2, 10, 1) + test::elem(3, 1, 3, 4);
    d.force(2, 1, 100);
    return;
  case Model::chain:
    d.material(1, 2.05e5);
    d.beam(1, 1);
    d.node += test::nodes(1, 100001, 1, 0, 0, 0, d.l(0.04), 0, 0);
    d.elem += test::elems(1, 100000, 1, 1, 1, 2);
    d.supp += test::supp(1, "111111");
    d.force(100001, 3, -1e4);
    return;
  case Model::mixed:
    cantilever(d, 2.05e5, rider);
    d.supp += test::supp(1, "111111");
    d.force(5, 3, -1e4);
    d.force(5, 1, 1e7);
    d.force(3, 4, 1e-6);
    return;
  }
}

struct Variant {
  const char *name;
  bool farBar = false, farBeam = false, loneNode = false, rider = false;
  double len = 1.0, frc = 1.0;
};

// What is added beside the model, in material 2 (E 2.05e5).
void addFarParts(Deck &d, const Variant &v) {
  d.material(2, 2.05e5);
  d.beam(3, 2, 1000.0);
  if (v.farBar) { // a bar 1000 long (section 3) at y = 5000 pulled along its axis by 1e9
    d.at(20, 0, 5000, 0);
    d.at(21, 1000, 5000, 0);
    d.supp += test::supp(20, "111111") + test::supp(21, "011111");
    d.elem += test::elem(20, 3, 20, 21);
    d.force(21, 1, 1e9);
  }
  if (v.farBeam) { // an unloaded cantilever 1000 long at y = 1e5
    d.at(30, 0, 1e5, 0);
    d.at(31, 1000, 1e5, 0);
    d.supp += test::supp(30, "111111");
    d.elem += test::elem(30, 3, 30, 31);
  }
  if (v.loneNode) { // held by no element, its dofs supported
    d.at(40, 1e8, 0, 0);
    d.supp += test::supp(40, "111111");
  }
}

std::string deckOf(Model model, const Variant &v) {
  Deck d;
  d.len = v.len;
  d.frc = v.frc;
  build(d, model, v.rider);
  addFarParts(d, v);
  return d.text();
}

const Variant kVariants[] = {
    {.name = "alone"},
    {.name = "beside a bar pulled by 1e9", .farBar = true},
    {.name = "beside an unloaded beam 1e5 away", .farBeam = true},
    {.name = "beside a node at x = 1e8", .loneNode = true},
    {.name = "with a stiff rider", .rider = true},
    {.name = "in kN and m", .len = 1000.0, .frc = 1000.0},
    {.name = "all of them",
     .farBar = true,
     .farBeam = true,
     .loneNode = true,
     .rider = true,
     .len = 1000.0,
     .frc = 1000.0},
};

// What the model's run says in any variant: each of `lines` once, and `warnings` warning lines in
// all. The shares are those of the part alone, in any units: the cantilever on its spring misses
// P x 100 = 1.0e6 of the moments about x = 1950 of its load, its support's force (10000 x 2050
// each) and its support's moment 4.0e7, 8.1e7 in all; the tied load misses P x 1000 = 1.0e7 of
// those about x = 2500 (10000 x 2500 twice and 4.0e7, 9.0e7), and the tied node's rotations,
// which nothing holds, are constrained automatically; the short spring leaves P x 1 = 1.0e4,
// 1.2e-4 of its moments, within what a modelling approximation may leave. The tip of the
// cantilever in GPa: each beam bends with its mid-length curvature and shears by P / GA
// (G = E / 2.6, shear area A), so that it goes down P (L_e sum of (M_i / P)^2 over its flexible
// beams / EI + L_f / GA), M_i the moments at their middles (3500, 2500, 1500 and 500 P, the last
// one's none with the rider), L_f their length: 22517 (5.63 times 4000) alone, 22225 (5.56 times)
// with the rider.
struct Expect {
  std::vector<std::string> lines;
  int warnings = 0;
};
Expect expected(Model model, const Variant &v) {
  const std::string part =
      " the reactions do not balance the loads of the part of node id         1: about the centre";
  switch (model) {
  case Model::springLong:
    return {{part, "( 1.23E-02 of the moments of its loads and reactions), their force by",
             " ** warning ** element id        10, linear spring (scal) between nodes"},
            2};
  case Model::ndeqLoad:
    return {{part, "( 1.11E-01 of the moments of its loads and reactions), their force by",
             " ** warning ** node equalities or constraints between nodes apart pass their forces",
             " ** warning **         3 equations constrained automatically",
             " ** warning ** constrained automatically at node id         6 (/node card on line"
             "       6): rx, ry, rz: no load and no element's force"},
            4};
  case Model::unitsGPa: {
    const double e = 205.0, g = e / 2.6, ei = e * 4.57e7, p = 1e4;
    double bend = 3500.0 * 3500 + 2500.0 * 2500 + 1500.0 * 1500, flexible = 3000;
    if (!v.rider) bend += 500.0 * 500, flexible += 1000;
    const double tip = p * (1000 * bend / ei + flexible / (g * 5000));
    char ratio[64];
    std::snprintf(ratio, sizeof ratio, "%10.2E times the size of its part", tip / 4000);
    return {{ratio, "check the units (a modulus in GPa"}, 2};
  }
  default:
    return {};
  }
}

// Right models at the extremes say nothing: in units from 1e-4 to 1e4 of a mm and of a N, of
// 1e5 beams, under loads from 1e-6 to 1e7 in one part. The cantilever of n beams goes down
// P L^3 / 3EI (1 - 1 / (4 n^2)) + P L / GA (G = E / 2.6, shear area A): 22.874 for 1e5 beams.
TEST(PartChecks, RightModelsAtTheExtremesSayNothing) {
  struct Extreme {
    Model model;
    double len, frc;
  };
  const Extreme extremes[] = {
      {Model::right, 1e-4, 1e-4},       {Model::right, 1e-4, 1e4},
      {Model::right, 1e4, 1e-4},        {Model::right, 1e4, 1e4},
      {Model::springShort, 1e-4, 1e4},  {Model::springShort, 1e4, 1e-4},
      {Model::translation, 1e-4, 1e-4}, {Model::translation, 1e4, 1e4},
      {Model::chain, 1.0, 1.0},         {Model::mixed, 1.0, 1.0},
  };
  const double tip =
      1e4 * (4000.0 * 4000 * 4000 / (3 * 2.05e5 * 4.57e7) + 4000 / (2.05e5 / 2.6 * 5000));
  for (const Extreme &x : extremes) {
    SCOPED_TRACE("model " + std::to_string(static_cast<int>(x.model)) + " in units of " +
                 std::to_string(x.len) + " mm and " + std::to_string(x.frc) + " N");
    Deck d;
    d.len = x.len;
    d.frc = x.frc;
    build(d, x.model, false);
    test::TempDir dir;
    const test::DeckRun r = test::runDeckIn(dir, "extreme", d.text());
    ASSERT_TRUE(r.normal()) << r.run.out;
    EXPECT_EQ(count(r.run.out, "warning"), 0) << r.run.out;
    if (x.model == Model::chain) {
      EXPECT_NEAR(-r.disp(100001, r.stepIndex())[2], tip, 2e-3);
    }
  }
}

TEST(PartChecks, OneVerdictBesideFarPartsWithAStiffRiderAndInOtherUnits) {
  const Model models[] = {Model::springLong, Model::springShort, Model::ndeqLoad,
                          Model::right,      Model::unitsGPa,    Model::translation};
  for (const Model model : models)
    for (const Variant &v : kVariants) {
      SCOPED_TRACE(std::string("model ") + std::to_string(static_cast<int>(model)) + ", " + v.name);
      test::TempDir dir;
      const test::DeckRun r = test::runDeckIn(dir, "local", deckOf(model, v));
      ASSERT_TRUE(r.normal()) << r.run.out;
      const Expect x = expected(model, v);
      for (const std::string &line : x.lines) EXPECT_EQ(count(r.run.out, line), 1) << r.run.out;
      EXPECT_EQ(count(r.run.out, " ** warning **"), x.warnings) << r.run.out;
    }
}

} // namespace
} // namespace tamos
