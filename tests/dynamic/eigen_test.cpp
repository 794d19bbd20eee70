#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "dynamic/dynamic.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using Reals = std::vector<double>;
using Ints = std::vector<std::int32_t>;

// 1 +/- 0.01 with 0.01 in single precision.
const double kUp = 1.0099999997764826;
const double kDown = 0.9900000002235174;

// Full-profile skyline of a symmetric dense matrix given by rows (column j holds rows j .. 1).
struct Sky {
  Ints maxa;
  Reals a;
  explicit Sky(const std::vector<Reals> &rows) {
    const int n = static_cast<int>(rows.size());
    maxa.push_back(1);
    for (int j = 1; j <= n; ++j) {
      for (int i = j; i >= 1; --i) a.push_back(rows[i - 1][j - 1]);
      maxa.push_back(static_cast<std::int32_t>(a.size()) + 1);
    }
  }
  std::int64_t len() const { return static_cast<std::int64_t>(a.size()); }
};

// Everything subspc needs for nvec eigenpairs of n equations.
struct Eig {
  int n, nvec;
  Reals vecs, vals, conv, w1, w2, norms, up, lo, cu;
  Eig(int n_, int nvec_)
      : n(n_), nvec(nvec_), vecs(static_cast<size_t>(n_) * nvec_), vals(nvec_), conv(nvec_), w1(n_),
        w2(n_), norms(nvec_), up(nvec_), lo(nvec_), cu(nvec_) {}
  double &r(int j, int i) { return vecs[static_cast<size_t>(j - 1) * n + i - 1]; }
  std::string run(Reals &k, const Reals &mass, const Ints &maxa, std::int64_t klen,
                  std::int64_t mlen, int nreq, double tol, int sturm) {
    StringSink out;
    subspc(k, mass, maxa, vecs, vals, w1, w2, norms, conv, up, lo, cu, n, klen, mlen, nreq, tol,
           nvec, sturm, out);
    return out.take();
  }
};

// The tridiagonal (-1, 2, -1) of order 3: eigenvalues 2 - sqrt2, 2, 2 + sqrt2 with M = I and
// eigenvectors (sin(k pi/4), sin(2k pi/4), sin(3k pi/4)).
Sky tridiag3() {
  return Sky({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}});
}
void exactTridiagPairs(Eig &e) {
  const double pi = std::acos(-1.0);
  for (int k = 1; k <= 3; ++k) {
    e.vals[k - 1] = 2.0 - 2.0 * std::cos(k * pi / 4);
    for (int i = 1; i <= 3; ++i) e.r(k, i) = std::sin(i * k * pi / 4);
  }
}

TEST(Skymul, SkylineProductCoversBothTrianglesAndDiagonalMassScales) {
  // A = [[4, 1, 0], [1, 5, 2], [0, 2, 6]] with a short first column above row 2: column 3 holds
  // rows 3 and 2 only.
  const Ints maxa = {1, 2, 4, 6};
  const Reals a = {4, 5, 1, 6, 2};
  const Reals x = {1, -2, 3};
  Reals y(3, 99.0);
  skymul(y, a, x, maxa, 3, 5);
  EXPECT_DOUBLE_EQ(y[0], 4 * 1 + 1 * -2);
  EXPECT_DOUBLE_EQ(y[1], 1 * 1 + 5 * -2 + 2 * 3);
  EXPECT_DOUBLE_EQ(y[2], 2 * -2 + 6 * 3);
  EXPECT_EQ(x, (Reals{1, -2, 3}));

  // A length not above the equation count means a diagonal.
  const Reals d = {2, 3, 4};
  skymul(y, d, x, maxa, 3, 3);
  EXPECT_EQ(y, (Reals{2, -6, 12}));
}

TEST(Subspc, ErrorNormsOfExactAndPerturbedPairsWithoutSturmCheck) {
  // Exact pairs of the tridiagonal matrix, diagonal unit mass: every norm is 0.
  Sky k = tridiag3();
  const Reals kBefore = k.a;
  Eig e(3, 3);
  exactTridiagPairs(e);
  const std::string text = e.run(k.a, Reals{1, 1, 1}, k.maxa, k.len(), 3, 3, 1e-6, 0);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(e.norms[j], 0.0, 1e-15) << j;
  EXPECT_EQ(k.a, kBefore) << "K changes only under the Sturm check";
  const auto lines = test::splitLines(text);
  ASSERT_EQ(lines.size(), 5u) << text;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "     error norms on the eigenvalues");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4].substr(0, 5), "     ");
  EXPECT_EQ(lines[4].size(), 5u + 3 * 18);

  // K = [[2, -1], [-1, 2]], M = diag(1, 2): r = (1, 0), lambda = 2 gives K r = (2, -1) and
  // K r - lambda M r = (0, -1): norm 1/sqrt(5). r = (0, 1), lambda = 1: K r = (-1, 2),
  // residual (-1, 0): norm 1/sqrt(5) as well; lambda = 0.5 gives (-1, 1): sqrt(2/5).
  Sky k2({{2, -1}, {-1, 2}});
  Eig p(2, 3);
  p.r(1, 1) = 1;
  p.r(2, 2) = 1;
  p.r(3, 2) = 1;
  p.vals = {2, 1, 0.5};
  p.run(k2.a, Reals{1, 2}, k2.maxa, k2.len(), 2, 3, 1e-6, 0);
  EXPECT_DOUBLE_EQ(p.norms[0], 1 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(p.norms[1], 1 / std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(p.norms[2], std::sqrt(2.0 / 5.0));
}

TEST(Subspc, SkylineMassAndRigidBodyModes) {
  // K = [[2, -1], [-1, 2]], M = [[2, 1], [1, 2]] as a skyline (length 3 > 2 equations):
  // r = (1, 1) gives K r = (1, 1) and M r = (3, 3); lambda = 1/3 is exact, lambda = 1/2 leaves
  // (-1/2, -1/2): norm sqrt(1/2) / sqrt(2) = 1/2.
  Sky k({{2, -1}, {-1, 2}});
  Sky m({{2, 1}, {1, 2}});
  Eig e(2, 2);
  e.r(1, 1) = e.r(1, 2) = e.r(2, 1) = e.r(2, 2) = 1;
  e.vals = {1.0 / 3.0, 0.5};
  e.run(k.a, m.a, k.maxa, k.len(), m.len(), 2, 1e-6, 0);
  EXPECT_NEAR(e.norms[0], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(e.norms[1], 0.5);

  // A free body: K = [[1, -1], [-1, 1]], M = I; (1, 1) with lambda 0 is an exact pair although
  // K r = 0, and (1, -1) with lambda 2 is the other one.
  Sky f({{1, -1}, {-1, 1}});
  Eig b(2, 2);
  b.r(1, 1) = b.r(1, 2) = 1;
  b.r(2, 1) = 1;
  b.r(2, 2) = -1;
  b.vals = {0, 2};
  b.run(f.a, Reals{1, 1}, f.maxa, f.len(), 2, 2, 1e-6, 0);
  EXPECT_EQ(b.norms[0], 0.0);
  EXPECT_NEAR(b.norms[1], 0.0, 1e-15);
}

TEST(Subspc, SturmCheckFindsTheLowestEigenvalues) {
  Sky k = tridiag3();
  Eig e(3, 3);
  exactTridiagPairs(e);
  const std::string text = e.run(k.a, Reals{1, 1, 1}, k.maxa, k.len(), 3, 3, 1e-6, 1);
  // Separate eigenvalues: the shift is just above the highest one and all three lie below it.
  const double shift = (2 + std::sqrt(2.0)) * kUp;
  EXPECT_NE(text.find(fstr("(4x,' check applied at shift',e22.14)", shift)), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n\n\n      we found the lowest   3 eigenvalues"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("missing"), std::string::npos);
  // K now holds the factors of K - shift I: the first pivot is 2 - shift.
  EXPECT_DOUBLE_EQ(k.a[0], 2 - shift);
  // The norm array became the cluster counts: one eigenvalue per cluster, cumulated.
  EXPECT_EQ(e.norms, (Reals{1, 2, 3}));
}

TEST(Subspc, SturmCheckReportsAMissedEigenvalue) {
  // The middle eigenvalue 2 was not delivered: 3 negative pivots below 1.01 (2 + sqrt2), 2
  // expected.
  Sky k = tridiag3();
  Eig full(3, 3);
  exactTridiagPairs(full);
  Eig e(3, 2);
  for (int i = 1; i <= 3; ++i) {
    e.r(1, i) = full.r(1, i);
    e.r(2, i) = full.r(3, i);
  }
  e.vals = {full.vals[0], full.vals[2]};
  const std::string text = e.run(k.a, Reals{1, 1, 1}, k.maxa, k.len(), 3, 2, 1e-6, 1);
  const std::string last = "\n\n\n      there are   1 eigenvalues missing ";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
  EXPECT_EQ(text.find("we found"), std::string::npos);
}

TEST(Subspc, SturmShiftOfADiagonalMassTouchesOnlyTheDiagonal) {
  // K = [[2, -1], [-1, 2]], M = diag(1, 2): det(K - l M) = 2 l^2 - 6 l + 3, l = 1.5 -/+ sqrt(3)/2.
  // Only the lower one converged; the shift 1.01 l1 has exactly one eigenvalue below it.
  Sky k({{2, -1}, {-1, 2}});
  Eig e(2, 2);
  e.vals = {1.5 - std::sqrt(3.0) / 2, 1.5 + std::sqrt(3.0) / 2};
  e.conv = {1e-9, 1.0};
  const std::string text = e.run(k.a, Reals{1, 2}, k.maxa, k.len(), 2, 0, 1e-6, 1);
  const double shift = e.vals[0] * kUp;
  EXPECT_NE(text.find("we found the lowest   1 eigenvalues"), std::string::npos) << text;
  EXPECT_DOUBLE_EQ(k.a[0], 2 - shift);                       // first pivot
  EXPECT_DOUBLE_EQ(k.a[2], -1 / (2 - shift));                // multiplier of the untouched -1
  EXPECT_DOUBLE_EQ(k.a[1], 2 - 2 * shift - 1 / (2 - shift)); // second pivot
}

TEST(Subspc, SturmShiftOfASkylineMassShiftsEveryTerm) {
  // K = [[2, -1], [-1, 2]], M = [[2, 1], [1, 2]]: eigenvalues 1/3 and 3. K - s M for s just above
  // 1/3 has the eigenvalues 1 - 3s < 0 and 3 - s > 0; with the coupling term left unshifted it
  // would have none below 0.
  Sky k({{2, -1}, {-1, 2}});
  Sky m({{2, 1}, {1, 2}});
  Eig e(2, 2);
  e.vals = {1.0 / 3.0, 3.0};
  e.conv = {0.0, 0.5};
  const std::string text = e.run(k.a, m.a, k.maxa, k.len(), m.len(), 0, 1e-6, 1);
  const double shift = kUp / 3.0;
  EXPECT_NE(text.find("we found the lowest   1 eigenvalues"), std::string::npos) << text;
  EXPECT_DOUBLE_EQ(k.a[0], 2 - 2 * shift);
  EXPECT_DOUBLE_EQ(k.a[2], (-1 - shift) / (2 - 2 * shift));
}

// ---- scheck

struct Check {
  Reals up, lo, cu, counts;
  std::int32_t nexp = -1;
  double shift = -1;
  std::string text;
  Check(const Reals &vals, const Reals &conv, double tol)
      : up(vals.size()), lo(vals.size()), cu(vals.size()), counts(vals.size()) {
    StringSink out;
    scheck(vals, conv, up, lo, cu, counts, static_cast<std::int32_t>(vals.size()), nexp, tol, shift,
           out);
    text = out.take();
  }
};

TEST(Scheck, SeparateEigenvaluesGiveOneClusterEachAndTheListing) {
  const Check c({1, 2, 4}, {0, 0, 0}, 1e-6);
  EXPECT_EQ(c.up, (Reals{kUp, 2 * kUp, 4 * kUp}));
  EXPECT_EQ(c.lo, (Reals{kDown, 2 * kDown, 4 * kDown}));
  EXPECT_EQ(c.shift, 4 * kUp);
  EXPECT_EQ(c.nexp, 3);
  const auto lines = test::splitLines(c.text);
  const std::string one = std::string(18, ' ') + "1.";
  const std::string two = std::string(18, ' ') + "2.";
  const std::string three = std::string(18, ' ') + "3.";
  // 4 x 1.0099999997764826 = 4.03999999910593: the tenth digit stays 9.
  const std::vector<std::string> expected = {
      "",
      "",
      "     upper bounds on eigenvalue clusters ",
      "",
      "       0.1010000000E+01  0.2020000000E+01  0.4039999999E+01",
      "",
      "     no of eigenvalues in each cluster",
      "0" + one + one + one,
      "",
      "     no of eigenvalues less then upper bounds ",
      "0" + one + two + three,
  };
  EXPECT_EQ(lines, expected) << c.text;
}

TEST(Scheck, ClustersAndTheExtensionByUnconvergedEigenvalues) {
  struct Case {
    const char *what;
    Reals vals, conv;
    double shift;
    std::int32_t nexp;
    Reals counts; // cumulative, one per cluster
  };
  const double tol = 1e-4;
  const Case cases[] = {
      // 0.99 x 1.01 lies below 1.01 x 1: one cluster of two, then 3 alone.
      {"overlapping pair", {1, 1.01, 3}, {0, 0, 0}, 3 * kUp, 3, {2, 3}},
      // Just not overlapping (0.99 x 1.0203 > 1.01): two clusters.
      {"2.02 % apart", {1, 1.0203}, {0, 0}, 1.0203 * kUp, 2, {1, 2}},
      // The unconverged 2.01 overlaps 2 and its measure equals the tolerance: it joins.
      {"measure equal to tol joins", {1, 2, 2.01}, {0, 0, tol}, 2.01 * kUp, 3, {1, 3}},
      {"measure above tol stays out", {1, 2, 2.01}, {0, 0, 2 * tol}, 2 * kUp, 2, {1, 2}},
      {"no overlap, no extension", {1, 2, 3}, {0, 0, 0.5 * tol}, 3 * kUp, 3, {1, 2, 3}},
      // Only the first converged: it is extended by the overlapping second.
      {"lone found eigenvalue", {5, 5.001}, {0, tol}, 5.001 * kUp, 2, {2}},
      // The found ones are counted, not located: the first two are taken as found.
      {"found count, not position", {1, 3, 9}, {0, 1, 0}, 3 * kUp, 2, {1, 2}},
  };
  for (const Case &k : cases) {
    const Check c(k.vals, k.conv, tol);
    EXPECT_DOUBLE_EQ(c.shift, k.shift) << k.what;
    EXPECT_EQ(c.nexp, k.nexp) << k.what;
    for (size_t i = 0; i < k.counts.size(); ++i) EXPECT_EQ(c.counts[i], k.counts[i]) << k.what;
  }
}

TEST(Scheck, ASingleEigenvalueNeedsNoSecondEntry) {
  // Arrays of one entry: the extension must not look at a second eigenvalue.
  const Check c({5}, {0}, 1e-6);
  EXPECT_EQ(c.shift, 5 * kUp);
  EXPECT_EQ(c.nexp, 1);
}

// Two unconverged eigenvalues, the listing going to the standard error stream.
void checkUnconverged() {
  TextUnit err;
  err.attach(stderr);
  Reals v = {1, 2}, c = {1, 1}, u(2), l(2), b(2), n(2);
  std::int32_t nexp = 0;
  double shift = 0;
  scheck(v, c, u, l, b, n, 2, nexp, 1e-6, shift, err);
}

TEST(ScheckDeathTest, NoConvergedEigenvalueStopsTheRun) {
  EXPECT_EXIT(
      checkUnconverged(), testing::ExitedWithCode(2),
      "0\\*\\*\\*error   solution stop in \\*scheck\\*\n            no eigenvalues found\\.\n\n");
}

// ---- quadratic forms

TEST(Skyquad, QuadraticFormsAndTheirListing) {
  // K = [[2, -1], [-1, 2]]: (1, 0) gives 2, (1, 2) gives 1*0 + 2*3 = 6.
  Sky k({{2, -1}, {-1, 2}});
  const Reals vecs = {1, 0, 1, 2};
  const Reals div = {2, 3}, vals = {1.5, -0.25};
  Reals q(2), work(2);
  skyquad(q, 2, k.a, k.maxa, vecs, div, 2, work);
  EXPECT_EQ(q, (Reals{1, 2}));

  listing().capture();
  eigprt(2, k.a, k.maxa, vecs, vals, 2, work);
  const std::string text = listing().captured();
  listing().close();
  EXPECT_EQ(text, "check eig=  0.2000E+01 eigen value=  0.1500E+01\n"
                  "check eig=  0.6000E+01 eigen value= -0.2500E+00\n");
}

} // namespace
} // namespace tamos
