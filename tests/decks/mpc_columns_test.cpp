// Constraint rows whose columns name master dofs that the slave does not tie: a bracket from a
// cantilever's tip written as one row (slave uz = master uz - 1000 master ry), a slave ux tied to
// the master's uz, one row of two such columns, and a slave above the tip whose ux takes the
// master's ry. Each is loaded on the slave, on the master and by an enforced displacement of the
// master, and checked against the closed form of the cantilever and against the six-row and
// rigid-link forms of the same model where they exist.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using test::CardText;

// examples/cantilever.dat: four elastic beams along x, 1000 each, clamped at node 1, tip node 5.
constexpr double kL = 4000, kE = 205000, kNu = 0.3, kA = 5000, kI = 4.57e7;

// The tip's motion (ux, uz, ry) under tip loads (Px, Pz, My). A two-node elastic beam bends with
// the curvature at its mid-length, which takes 1 / (4 n^2) off the bending deflection under a
// tip force (n = 4 elements); shear adds P L / (G A). The rotation under a tip force, the
// deflection and rotation under a tip moment are exact: -P L^2 / (2 E I), -M L^2 / (2 E I),
// M L / (E I) (a positive ry lowers the points beyond the node).
struct Tip {
  double ux, uz, ry;
};
Tip tipMotion(double px, double pz, double my) {
  const double ei = kE * kI, ga = kE / (2 * (1 + kNu)) * kA;
  const double azz = kL * kL * kL / (3 * ei) * (1 - 1.0 / 64) + kL / ga;
  const double azr = -kL * kL / (2 * ei), arr = kL / ei;
  return {px * kL / (kE * kA), azz * pz + azr * my, azr * pz + arr * my};
}
// The tip force that holds the tip at uz = delta, ry free.
double tipForceFor(double delta) {
  return delta / tipMotion(0, 1, 0).uz;
}

// A slave dof tied to the tip: coefficients on the master's ux, uz, ry.
struct Tie {
  int dof;
  double cux, cuz, cry;
  double of(const Tip &t) const { return cux * t.ux + cuz * t.uz + cry * t.ry; }
};

// One way of writing the constraint: its cards after the /elem card of the four beams.
struct Form {
  const char *name;
  std::string cards;
};

struct Shape {
  const char *name;
  double x, z;           // the slave node 6
  std::vector<Tie> ties; // the slave's tied dofs, worked out by hand
  std::vector<Form> forms;
  // The rows are a rigid motion of the slave with the master: the reactions balance the loads
  // where they act. Rows that turn a force (a slave ux on the master's uz) pass a load on the
  // slave as another force on the master, which the reactions balance instead, and the statics
  // check says so.
  bool rigid;
};

std::string mpcRows(long long code,
                    const std::vector<std::pair<long long, std::vector<double>>> &r) {
  std::string s = "/mpc\n" + test::card(CardText().ints({5, 0, 0, 6, code}));
  for (const auto &[cols, coef] : r) {
    CardText c;
    c.at(1, 10, cols);
    for (std::size_t k = 0; k < coef.size(); ++k)
      c.at(11 + 10 * static_cast<int>(k), 10, test::real(coef[k]));
    s += test::card(c);
  }
  return s;
}

const std::string kRigid = test::elem(5, 9, 5, 6) + "/rigi\n" + test::card(CardText().ints({9, 5}));

const std::vector<Shape> &shapes() {
  static const std::vector<Shape> s = {
      // uz6 = uz5 - 1000 ry5: a rigid bracket 1000 long as far as uz goes.
      {"bracket",
       5000,
       0,
       {{3, 0, 1, -1000}},
       {{"one row", mpcRows(3, {{35, {1.0, -1000.0}}})},
        {"six rows", mpcRows(123456, {{1, {1.0}},
                                      {26, {1.0, 1000.0}},
                                      {35, {1.0, -1000.0}},
                                      {4, {1.0}},
                                      {5, {1.0}},
                                      {6, {1.0}}})},
        {"rigid link", kRigid}},
       true},
      // ux6 = uz5, the slave at the tip: a force along x on the slave is a force along z on the
      // tip.
      {"ux on uz", 4000, 0, {{1, 0, 1, 0}}, {{"one row", mpcRows(1, {{3, {1.0}}})}}, false},
      // ux6 = uz5 - 1000 ry5: both columns of the row are dofs that the slave does not tie.
      {"two columns",
       5000,
       0,
       {{1, 0, 1, -1000}},
       {{"one row", mpcRows(1, {{35, {1.0, -1000.0}}})}},
       false},
      // The slave 1000 above the tip: ux6 = ux5 + 1000 ry5, uz6 = uz5, as a rigid offset has it.
      {"above the tip",
       4000,
       1000,
       {{1, 1, 0, 1000}, {3, 0, 1, 0}},
       {{"two rows", mpcRows(13, {{15, {1.0, 1000.0}}, {3, {1.0}}})}, {"rigid link", kRigid}},
       true},
  };
  return s;
}

std::string deck(const Shape &s, const Form &f, const std::string &loadCards, int kanal) {
  return test::keyLine(17) + "/titl\ncantilever with a constrained node beyond its tip\n/node\n" +
         test::nodes(1, 5, 1, 0, 0, 0, 1000, 0, 0) + test::node(6, s.x, 0, s.z) + "/mate\n" +
         test::linearMaterial(1, kE, kNu) + "/prop\n" + test::prop(1, 1, kA, kI, kI, 9.0e7) +
         "/elem\n" + test::elems(1, 4, 1, 1, 1, 2) + f.cards + "/supp\n" + test::supp(1, "111111") +
         loadCards + test::anal(30, kanal, {{1, 0, 1}}) + test::intervals("/dpri", {{1, 1}}) +
         test::intervals("/rpri", {{1, 1}});
}

TEST(MpcColumns, EveryColumnReachesTheMastersDofInEachFormAndAnalysis) {
  const double p = -10000.0, delta = -20.0;
  for (const Shape &s : shapes())
    for (const Form &f : s.forms) {
      // The loads: a force on each tied dof of the slave, a force along z on the master, and
      // the master's uz held at delta. The tip takes from a force F on a slave dof F times the
      // tie's coefficients (the transpose of the row).
      struct Load {
        std::string what, cards;
        double px, pz, my; // at the tip
        std::vector<int> kanals;
        bool onSlave = false;
      };
      std::vector<Load> loads;
      for (const Tie &t : s.ties)
        loads.push_back({"a force on slave dof " + std::to_string(t.dof),
                         "/forc\n" + test::force(1, 6, t.dof, p),
                         t.cux * p,
                         t.cuz * p,
                         t.cry * p,
                         {-1, 0},
                         true});
      loads.push_back(
          {"a force on the master", "/forc\n" + test::force(1, 5, 3, p), 0, p, 0, {-1, 0}});
      const double held = tipForceFor(delta);
      loads.push_back(
          {"the master's uz enforced", "/endi\n" + test::force(1, 5, 3, delta), 0, held, 0, {0}});
      for (const Load &l : loads)
        for (int kanal : l.kanals) {
          SCOPED_TRACE(std::string(s.name) + ", " + f.name + ", " + l.what + ", control " +
                       std::to_string(kanal));
          test::TempDir dir;
          const test::DeckRun r = test::runDeckIn(dir, "mpc", deck(s, f, l.cards, kanal));
          if (!r.normal()) {
            ADD_FAILURE() << r.run.out;
            continue;
          }
          // The checks see a right model: no statics miss, no unstable model.
          if (s.rigid || !l.onSlave) {
            EXPECT_EQ(r.run.out.find("do not balance"), std::string::npos) << r.run.out;
          }
          EXPECT_EQ(r.run.out.find("unstable"), std::string::npos) << r.run.out;
          const Tip t = tipMotion(l.px, l.pz, l.my);
          const int last = r.stepIndex();
          const std::array<double, 6> tip = r.disp(5, last), slave = r.disp(6, last);
          const double us = 1e-4 * std::abs(t.uz) + 1e-9, rs = 1e-4 * std::abs(t.ry) + 1e-12;
          EXPECT_NEAR(tip[0], t.ux, 1e-4 * std::abs(t.ux) + 1e-9);
          EXPECT_NEAR(tip[2], t.uz, us);
          EXPECT_NEAR(tip[4], t.ry, rs);
          for (const Tie &tie : s.ties)
            EXPECT_NEAR(slave[tie.dof - 1], tie.of(t), 1e-4 * std::abs(tie.of(t)) + 1e-9)
                << "slave dof " << tie.dof;
          // The clamp holds the tip's loads: -Pz, and L Pz - My about y (a reaction is minus
          // the unbalance of its node).
          const std::array<double, 6> clamp = r.unbalance(1, last);
          EXPECT_NEAR(-clamp[0], -l.px, 1e-6 * std::abs(p) + 1e-6);
          EXPECT_NEAR(-clamp[2], -l.pz, 1e-6 * std::abs(p));
          EXPECT_NEAR(-clamp[4], kL * l.pz - l.my, 1e-6 * std::abs(p) * kL);
        }
    }
}

} // namespace
} // namespace tamos
