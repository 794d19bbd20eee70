#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/anlkit.hpp"
#include "dynamic/dynamic.hpp"
#include "element/element.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using Reals = std::vector<double>;

TEST(Dampmv, SymmetricProductOfAPackedMatrix) {
  // A = [[1, 2, 3], [2, 4, 5], [3, 5, 6]], packed by rows of the upper triangle.
  const Reals a = {1, 2, 3, 4, 5, 6};
  Reals y(3, 99.0);
  const Reals ones = {1, 1, 1}, odd = {1, 0, -1};
  dampmv(y, a, 3, ones);
  EXPECT_EQ(y, (Reals{6, 11, 14}));
  dampmv(y, a, 3, odd);
  EXPECT_EQ(y, (Reals{-2, -3, -3}));
}

// A stored element matrix: axial 10 (dofs 1, 7), lateral 4 (dofs 2, 8) and 1 on rotation z of
// node 1 (dof 6). With node 1's velocities (1, 0.5, 0, 0, 0, 2) and node 2's (3, -0.5, 0, ...)
// the product is g = (-20, 4, 0, 0, 0, 2 | 20, -4, 0, 0, 0, 0).
Reals storedMatrix() {
  Reals s(78, 0.0);
  auto at = [&](int i, int j) -> double & { return s[packedPos(i, j, 12) - 1]; };
  at(1, 1) = at(7, 7) = 10;
  at(1, 7) = -10;
  at(2, 2) = at(8, 8) = 4;
  at(2, 8) = -4;
  at(6, 6) = 1;
  return s;
}
const Reals kG = {-20, 4, 0, 0, 0, 2, 20, -4, 0, 0, 0, 0};

// numel elements, each on nodes 2e - 1 and 2e, the same stored matrix, orientation vector
// (0, 0, 1) split over both ends; coordinates A put every element along x, B along y.
struct Damp {
  test::AnlModel am;
  Reals kel, coordA, coordB, dvec, vel, force;

  explicit Damp(int numel) : am(counts(numel)) {
    for (int e = 1; e <= numel; ++e) {
      const Reals s = storedMatrix();
      kel.insert(kel.end(), s.begin(), s.end());
      const Reals v = {0, 0, 0.25, 0, 0, 0.75};
      dvec.insert(dvec.end(), v.begin(), v.end());
      const Reals a = {0, 0, 10.0 * e, 2, 0, 10.0 * e}, b = {0, 0, 10.0 * e, 0, 2, 10.0 * e};
      coordA.insert(coordA.end(), a.begin(), a.end());
      coordB.insert(coordB.end(), b.begin(), b.end());
      const Reals u = {1, 0.5, 0, 0, 0, 2, 3, -0.5, 0, 0, 0, 0};
      vel.insert(vel.end(), u.begin(), u.end());
      am.m.lpros(2 * e - 1) = e;
      am.m.lnods(2 * e - 1) = 2 * e - 1;
      am.m.lnods(2 * e) = 2 * e;
      am.m.idel(e) = 100 + e;
    }
    force.assign(12 * static_cast<size_t>(numel), 7.0);
  }
  static LayoutCounts counts(int numel) {
    LayoutCounts c;
    c.numnp = 2 * numel;
    c.numel = numel;
    c.nptab = numel;
    return c;
  }
  void prop(int p, int type, double pextra) {
    am.ip(p, 5) = type;
    am.m.pextra(p) = pextra;
  }
  void run(std::int32_t iswc, double beta) {
    dampf(force, kel, coordB, coordA, am.cp, am.m, dvec, vel, iswc, beta);
  }
  Reals row(int e) const { return Reals(force.begin() + 12 * (e - 1), force.begin() + 12 * e); }
};

Reals scaled(const Reals &g, double f) {
  Reals r(g);
  for (double &x : r) x *= f;
  return r;
}

TEST(Dampf, DampingFactorByTypeAndExtraCoefficient) {
  struct Case {
    int type;
    double pextra, factor; // beta = 0.5
  };
  const Case cases[] = {
      {2, 0.3, 1.0},    // the stored matrix is the damping matrix
      {10, 0.0, 0.5},   // beta K
      {10, 0.05, 0.55}, // beta + pextra when positive
      {10, -0.3, 0.5},  // a negative extra value is not used here
      {11, 0.0, 0.5},
  };
  for (const Case &c : cases) {
    Damp d(1);
    d.prop(1, c.type, c.pextra);
    d.run(0, 0.5);
    // Along x with the vector along z the element axes are the global ones.
    const Reals expected = scaled(kG, c.factor);
    const Reals got = d.row(1);
    for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(got[i], expected[i]) << c.type << " " << i;
  }
}

TEST(Dampf, EndPointsFromTheCoordinateSetOfTheType) {
  // Along y the axes are x' = y, y' = -x, z' = z: f = (-g2, g1, g3) for forces and moments.
  const Reals alongY = {-4, -20, 0, 0, 0, 2, 4, 20, 0, 0, 0, 0};
  struct Case {
    int type, iswc;
    bool fromB;
  };
  const Case cases[] = {
      {11, 1, true}, {11, 0, false}, {10, 1, true},   {3, 1, false},
      {8, 1, false}, {31, 1, false}, {111, 1, false}, {9, 1, true},
  };
  for (const Case &c : cases) {
    Damp d(1);
    d.prop(1, c.type, 0.0);
    d.run(c.iswc, 1.0);
    const Reals got = d.row(1);
    const Reals &expected = c.fromB ? alongY : kG;
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(got[i], expected[i], 1e-13) << c.type << " switch " << c.iswc << " " << i;
  }
}

TEST(Dampf, ZeroVelocitiesDegenerateElementsAndSkippedRowsAndTheListing) {
  Damp d(4);
  d.prop(1, 10, 0.0);
  d.prop(2, 10, 0.0);
  d.prop(3, 99, 0.0);
  d.prop(4, 10, 0.0);
  for (int i = 12; i < 24; ++i) d.vel[i] = 0.0; // element 2 at rest
  d.coordA[21] = d.coordA[18];                  // element 4: both ends at one point
  test::ListingCapture cap;
  d.run(0, 1.0);
  EXPECT_EQ(d.row(1), kG);
  EXPECT_EQ(d.row(2), Reals(12, 0.0));
  EXPECT_EQ(d.row(3), Reals(12, 7.0)) << "a rigid link's row is neither formed nor cleared";
  EXPECT_EQ(d.row(4), Reals(12, 0.0)) << "no frame: no force";

  const auto lines = test::splitLines(cap.text());
  ASSERT_EQ(lines.size(), 10u) << cap.text();
  EXPECT_EQ(lines[0], " ** damping force**");
  const std::string b5(5, ' '), b7(7, ' ');
  EXPECT_EQ(lines[1], " element" + b7 + "  fx  " + b7 + " fy         fz   " + b5 + " mx " + b7 +
                          "  my          mz");
  const std::string zero = "  0.0000E+00", seven = "  0.7000E+01";
  EXPECT_EQ(lines[2], "     101 -0.2000E+02  0.4000E+01" + zero + zero + zero + "  0.2000E+01");
  EXPECT_EQ(lines[3], "      -   0.2000E+02 -0.4000E+01" + zero + zero + zero + zero);
  EXPECT_EQ(lines[4], "     102" + zero + zero + zero + zero + zero + zero);
  EXPECT_EQ(lines[6], "     103" + seven + seven + seven + seven + seven + seven);
}

} // namespace
} // namespace tamos
