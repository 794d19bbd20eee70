// End-to-end runs of the incremental analysis on cantilevers of elastic beams: load cases in
// increments against the linear answer, the beam-column and the elastica, enforced displacements,
// the pass limit and the other errors with the status file, check point and restart.
//
// The cantilevers lie along x with node 1 clamped. Their element bends with a constant curvature
// (the moment at its middle) and its chord follows the mean of its end rotations, so under a tip
// force P across an n-element cantilever the end rotations are exact and the deflections are the
// trapezoidal sums of them:
//   tip deflection = P L^3 / (3 E I) (1 - 1 / (4 n^2)) + P L / (G A),  tip rotation P L^2 / (2 E
//   I),
// with G = E / 2.6 for Poisson's ratio 0.3.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::anal;
using test::card;
using test::CardText;
using test::readFile;
using test::RunResult;
using test::TempDir;

constexpr double kPi = 3.14159265358979323846;

// ---- deck text

struct Beam {
  int n = 4; // elements; nodes 1 .. n + 1 along x
  double len = 4000, e = 2.05e5, area = 5000, iy = 4.57e7, iz = 2.0e7, tor = 9.0e7;
  const char *support = "111111"; // restraint digits of node 1
  double g() const { return e / 2.6; }
};

// The cantilever's model: no load and no analysis card.
std::string model(const Beam &b) {
  return test::keyLine(17) + "/titl\ncantilever of elastic beams\n/node\n" +
         test::nodes(1, b.n + 1, 1, 0, 0, 0, b.len / b.n) + "/supp\n" + test::supp(1, b.support) +
         "/mate\n" + test::linearMaterial(1, b.e, 0.3) + "/prop\n" +
         test::prop(1, 1, b.area, b.iy, b.iz, b.tor) + "/elem\n" + test::elems(1, b.n, 1, 1, 1, 2);
}

// One /forc or /endi item range: load set, nodes from .. to, direction, value.
std::string item(int set, int from, int to, int dir, double v) {
  return test::force(set, from, dir, v, to);
}

// A print or output interval block (/dpri, /rpri, /sout) for cases 1, 2, ...
std::string intervals(const char *kw, const std::vector<long long> &every) {
  std::vector<std::pair<long long, long long>> pairs;
  for (size_t k = 0; k < every.size(); ++k) pairs.emplace_back(k + 1, every[k]);
  return test::intervals(kw, pairs);
}

// The deck file tests/decks/data/NAME.dat.
std::string dataDeck(const std::string &name) {
  return readFile(test::testDeck("data/" + name + ".dat"));
}

// ---- what a run leaves

using Row = test::ListedRow;
using Table = std::map<std::int64_t, Row>; // user node id -> six values

std::vector<std::string> lines(const std::string &text) {
  return test::splitLines(text);
}

std::vector<Table> tables(const std::string &lst, const std::string &title) {
  return test::listingTables(lst, title);
}

std::vector<Table> displacements(const std::string &lst) {
  return test::listedDisplacements(lst);
}

std::size_t count(const std::string &text, const std::string &what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The data words of every record of a result file, end to end.
std::vector<std::uint32_t> words(const fs::path &p) {
  return test::resultWords(readFile(p));
}

// Values of step k (1-based) of a result file with `per` values a step.
std::vector<float> stepValues(const fs::path &p, int k, int per) {
  const std::vector<std::uint32_t> w = words(p);
  std::vector<float> v(static_cast<size_t>(per));
  for (int i = 0; i < per; ++i) {
    const std::uint32_t x = w.at(static_cast<size_t>((k - 1) * per + i));
    std::memcpy(&v[static_cast<size_t>(i)], &x, 4);
  }
  return v;
}

std::string firstProgressLine(const std::string &screen) {
  const std::size_t at = screen.find(" Load case no.=");
  if (at == std::string::npos) return "";
  return screen.substr(at, screen.find('\n', at) - at);
}

std::string status(int ierr, int icase, int istep) {
  return test::statusText(ierr, icase, istep);
}

std::string errorLine(int code) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " Error termination ** error code=%6d\n", code);
  return buf;
}

// Tip deflection of an n-element cantilever under a tip force p across it (see the top).
double tipDeflection(const Beam &b, double p, double i) {
  const double l = b.len;
  return p * l * l * l / (3 * b.e * i) * (1 - 1.0 / (4.0 * b.n * b.n)) + p * l / (b.g() * b.area);
}

// ---- load cases in increments

// Two stages: a tip force in -z in four increments, then one in +y in two; the state carries over.
std::string stagedDeck(int niter, int kanal, int method = 0) {
  const Beam b;
  return model(b) + "/forc\n" + item(1, 5, 5, 3, -10000.) + item(2, 5, 5, 2, 4000.) +
         anal(niter, kanal, {{1, method, 4}, {2, method, 2}}) + intervals("/dpri", {1, 1}) +
         intervals("/rpri", {1, 1}) + intervals("/sout", {2, 1});
}

TEST(Incremental, LoadCasesInIncrementsGiveTheLinearAnswerInThreePasses) {
  const Beam b;
  const double dz = tipDeflection(b, 10000., b.iy), dy = tipDeflection(b, 4000., b.iz);
  const double rz = 10000. * b.len * b.len / (2 * b.e * b.iy);
  TempDir dir;
  const RunResult r = test::runDeck(dir, "st", stagedDeck(3, 0));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "st.lst");

  // Progress line, three passes (the third commits) and the summary, on screen and listing.
  for (const std::string *t : {&r.out, &lst}) {
    EXPECT_EQ(count(*t, " Load case no.="), 6u);
    EXPECT_EQ(count(*t, "** Convergence Check **  total iterations=    3\n Error: ewi="), 6u);
  }
  EXPECT_NE(r.out.find("\n\n Load case no.=    1 increment/total increments=    4/    4\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(count(lst, " iteration=    3\n"), 6u);
  EXPECT_EQ(count(lst, " iteration=    4\n"), 0u);
  EXPECT_EQ(count(lst, "iiter=   3 nid="), 6u);
  EXPECT_EQ(count(lst, " jcheck= 1\n"), 6u);

  // Every step of both stages against the closed form.
  const std::vector<Table> d = displacements(lst);
  ASSERT_EQ(d.size(), 6u);
  for (int s = 1; s <= 6; ++s) {
    const double fz = s <= 4 ? s / 4.0 : 1.0, fy = s <= 4 ? 0.0 : (s - 4) / 2.0;
    const Row &tip = d[static_cast<size_t>(s - 1)].at(5);
    EXPECT_NEAR(tip[2], -fz * dz, 2e-4 * dz) << s;
    EXPECT_NEAR(tip[1], fy * dy, 2e-4 * dy) << s;
    EXPECT_NEAR(tip[4], fz * rz, 2e-4 * rz) << s;
    EXPECT_EQ(d[static_cast<size_t>(s - 1)].at(1), Row{}) << s;
  }
  // The clamped node carries the applied force and its moment about it; the free nodes are in
  // balance.
  const std::vector<Table> u = tables(lst, " unbalance force");
  ASSERT_EQ(u.size(), 6u);
  EXPECT_NEAR(u[3].at(1)[2], -10000., 1.);
  EXPECT_NEAR(u[3].at(1)[4], 10000. * b.len, 1e-4 * 10000. * b.len);
  EXPECT_NEAR(u[5].at(1)[1], 4000., 1.);
  for (int n = 2; n <= 5; ++n)
    for (double v : u[5].at(n)) EXPECT_LT(std::abs(v), 1e-3) << n;

  // Result steps at the output intervals: case 1 every second increment, case 2 every one.
  const std::vector<std::uint32_t> lid = words(dir / "st.ind.lid");
  EXPECT_EQ(lid, (std::vector<std::uint32_t>{1, 2, 1, 1, 4, 1, 2, 1, 2, 2, 2, 2}));
  const std::vector<float> last = stepValues(dir / "st.ind.dis", 4, 30);
  float ymax = 0, zmin = 0;
  for (int node = 0; node < 5; ++node) {
    ymax = std::max(ymax, last[static_cast<size_t>(6 * node + 1)]);
    zmin = std::min(zmin, last[static_cast<size_t>(6 * node + 2)]);
  }
  EXPECT_NEAR(ymax, dy, 1e-5 * dy);
  EXPECT_NEAR(zmin, -dz, 1e-5 * dz);

  EXPECT_EQ(readFile(dir / "st.ind.sts"), status(0, 3, 3));

  // The linear analysis of the same deck gives case 1 in one step.
  TempDir lin;
  ASSERT_EQ(test::runDeck(lin, "st", stagedDeck(3, -1)).status, 0);
  const std::vector<Table> l = displacements(readFile(lin / "st.lst"));
  ASSERT_EQ(l.size(), 2u);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(l[0].at(5)[k], d[3].at(5)[k], 1e-4 * dz) << k;
  EXPECT_FALSE(fs::exists(lin / "st.ind.sts"));
}

TEST(Incremental, PrintLevelAppliesToTheChosenCaseAndIncrement) {
  struct Row {
    int kdcase, kdstep;
    size_t printed; // increments that list their load vector
  };
  for (const Row &row : {Row{0, 0, 6}, Row{2, 0, 2}, Row{1, 3, 1}, Row{0, 2, 2}, Row{2, 3, 0}}) {
    TempDir dir;
    const std::string deck =
        stagedDeck(3, 0) + "/debu\n" + card(CardText().ints({1, row.kdcase, row.kdstep}));
    ASSERT_EQ(test::runDeck(dir, "pl", deck).status, 0);
    const std::string lst = readFile(dir / "pl.lst");
    EXPECT_EQ(count(lst, " load vector(rload)\n"), row.printed) << row.kdcase << row.kdstep;
    EXPECT_EQ(count(lst, "** into lodinc **"), row.printed) << row.kdcase << row.kdstep;
  }
}

TEST(Incremental, DebugTablesCarryTheirTitlesAsTheLinearAnalysisWritesThem) {
  // The first increment of case 1 at level 3: its load vector once, then per pass (three) the
  // matrix, the correction, the increment and the residual, each under its own title line.
  struct Row {
    int kanal;
    size_t loads, passes, matrices;
  };
  for (const Row &row : {Row{0, 1, 3, 3}, Row{-1, 1, 1, 0}}) {
    TempDir dir;
    const std::string deck =
        stagedDeck(3, row.kanal) + "/debu\n" + card(CardText().ints({3, 1, 1}));
    ASSERT_EQ(test::runDeck(dir, "dt", deck).status, 0);
    const std::vector<std::string> ls = lines(readFile(dir / "dt.lst"));
    auto exact = [&](const std::string &title) {
      return static_cast<size_t>(std::count(ls.begin(), ls.end(), title));
    };
    EXPECT_EQ(exact(" load vector(rload)"), row.loads) << row.kanal;
    EXPECT_EQ(exact(" load vector(after redbak)***"), row.passes) << row.kanal;
    EXPECT_EQ(exact(" ** incremental disp(ddisp) in sub lodinc **"), row.passes) << row.kanal;
    EXPECT_EQ(exact(" residual vector "), row.passes) << row.kanal;
    EXPECT_EQ(exact(" ** global stiffness matrix ***"), row.matrices) << row.kanal;
  }
}

TEST(Incremental, ErrorsEndTheRunWithTheStatusOfTheIncrementInProgress) {
  const Beam b;
  struct Row {
    std::string deck;
    int code, icase, istep;
    std::string message; // on the listing
  };
  const std::vector<Row> rows = {
      // The third pass commits: two passes are never enough.
      {stagedDeck(2, 0), 9999, 1, 1, "\n *** error iteration over *** total iterations=    2\n"},
      // A prestress that cannot be applied, in the second stage.
      {dataDeck("prestress-bad-component"), 1, 2, 1,
       " ** error ** prestress of element id=       2: component     9 is not 1 to 6\n"
       "  after psload ierr=           1\n"},
      // Arc length with an enforced displacement.
      {readFile(test::testDeck("arc-length-enforced-displacement.dat")), -30, 1, 1,
       "  *** error **\n  arc length method can be applied to nordal forces or  element forces "
       "only\n"},
  };
  for (const Row &row : rows) {
    TempDir dir;
    const RunResult r = test::runDeck(dir, "er", row.deck);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(errorLine(row.code)), std::string::npos) << r.out;
    EXPECT_NE(readFile(dir / "er.lst").find(row.message), std::string::npos) << row.code;
    EXPECT_EQ(readFile(dir / "er.ind.sts"), status(row.code, row.icase, row.istep));
    // The result files are finished: ".lid" holds the steps written before the error.
    EXPECT_EQ(words(dir / "er.ind.lid").size(), row.code == 1 ? 6u : 0u) << row.code;
  }
  // The pass limit is reported on the screen too, in one line.
  TempDir dir;
  const RunResult r = test::runDeck(dir, "er", rows[0].deck);
  EXPECT_NE(r.out.find("\n *** error iteration over *** total iterations=    2\n"),
            std::string::npos)
      << r.out;
}

TEST(Incremental, CaseOfTheArcLengthMethodIsSolvedByLoadIncrements) {
  const Beam b;
  TempDir dir;
  const RunResult r = test::runDeck(dir, "arc", stagedDeck(3, 0, 1));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "arc.lst");
  for (const std::string *t : {&r.out, &lst}) {
    EXPECT_EQ(count(*t, "solved by load increments"), 2u);
    EXPECT_EQ(count(*t, " ** load case    1: no arc length solver, solved by load increments\n"),
              1u);
    EXPECT_EQ(count(*t, " ** load case    2: no arc length solver, solved by load increments\n"),
              1u);
  }
  const std::vector<Table> d = displacements(lst);
  ASSERT_EQ(d.size(), 6u);
  EXPECT_NEAR(d[3].at(5)[2], -tipDeflection(b, 10000., b.iy), 2e-4 * 22.5);
  EXPECT_NEAR(d[5].at(5)[1], tipDeflection(b, 4000., b.iz), 2e-4 * 22.5);
  EXPECT_EQ(readFile(dir / "arc.ind.sts"), status(0, 3, 3));
}

TEST(Incremental, EnforcedDisplacementRestrainsItsDofForItsCaseOnly) {
  // The tip is pushed down 10 in two increments, then released in a case that carries only a
  // zero force: it springs back.
  const Beam b;
  const double flex = tipDeflection(b, 1.0, b.iy);
  const std::string deck = dataDeck("tip-enforced-then-released");
  TempDir dir;
  const RunResult r = test::runDeck(dir, "ed", deck);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string lst = readFile(dir / "ed.lst");
  EXPECT_EQ(count(r.out, "total iterations=    3\n"), 3u);
  // Node 1 is clamped; the tip's z is restrained in case 1 only.
  EXPECT_EQ(count(lst, " neqns=        23\n"), 1u);
  EXPECT_EQ(count(lst, " neqns=        24\n"), 1u);
  const std::vector<Table> d = displacements(lst);
  const std::vector<Table> u = tables(lst, " unbalance force");
  ASSERT_EQ(d.size(), 3u);
  ASSERT_EQ(u.size(), 3u);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_NEAR(d[static_cast<size_t>(s - 1)].at(5)[2], -5.0 * s, 1e-9) << s;
    // The force that holds the tip down, as the residual at its restrained dof.
    EXPECT_NEAR(u[static_cast<size_t>(s - 1)].at(5)[2], 5.0 * s / flex, 1e-3 * 10 / flex) << s;
    EXPECT_NEAR(u[static_cast<size_t>(s - 1)].at(1)[2], -5.0 * s / flex, 1e-3 * 10 / flex) << s;
  }
  for (int n = 2; n <= 5; ++n)
    for (double v : d[2].at(n)) EXPECT_LT(std::abs(v), 1e-6) << n;
  EXPECT_EQ(readFile(dir / "ed.ind.sts"), status(0, 3, 2));
}

// ---- geometric nonlinearity

TEST(Incremental, BeamColumnDeflectsByTheAmplificationOfItsAxialLoad) {
  // A compressive tip force P at kL = 1.2 (0.58 of the buckling load), then a small lateral
  // tip force H: y = H (tan kL - kL) / (k^3 E I), 2.38 times the linear deflection.
  Beam b;
  b.n = 20, b.len = 1000, b.e = 2e5, b.area = 1000, b.iy = b.iz = 1e4, b.tor = 2e4;
  const double kl = 1.2, k = kl / b.len, p = kl * kl * b.e * b.iz / (b.len * b.len), h = 1.0;
  const double column = h * (std::tan(kl) - kl) / (k * k * k * b.e * b.iz);
  const double linear = tipDeflection(b, h, b.iz);
  ASSERT_GT(column / linear, 2.3);
  struct Row {
    int kanal;
    double rtol; // 0: the default tolerances
    double expected;
  };
  for (const Row &row : {Row{2, 0, column}, Row{1, 1e-9, column}, Row{0, 0, linear}}) {
    const std::string deck = model(b) + "/forc\n" + item(1, 21, 21, 1, -p) + item(2, 21, 21, 2, h) +
                             anal(40, row.kanal, {{1, 0, 4}, {2, 0, 3}}, row.rtol, row.rtol) +
                             intervals("/dpri", {4, 3});
    TempDir dir;
    const RunResult r = test::runDeck(dir, "bc", deck);
    ASSERT_EQ(r.status, 0) << row.kanal << r.out;
    const std::vector<Table> d = displacements(readFile(dir / "bc.lst"));
    ASSERT_EQ(d.size(), 2u);
    // The first stage only shortens the column.
    const double shortening = p * b.len / (b.e * b.area);
    EXPECT_NEAR(d[0].at(21)[0], -shortening, 1e-3 * shortening) << row.kanal;
    EXPECT_NEAR(d[0].at(21)[1], 0.0, 1e-12) << row.kanal;
    EXPECT_NEAR(d[1].at(21)[1], row.expected, 4e-3 * row.expected) << row.kanal;
  }
}

TEST(Incremental, EndMomentRollsTheCantileverIntoAHalfCircle) {
  // examples/large-displacement.dat: 20 elements, L = 1000, E I = 2e9, the tip moment
  // M = pi E I / L in 800 increments bends the beam to the curvature k = pi / L: the point at
  // arc length s goes to (sin(k s) / k, (1 - cos(k s)) / k) and turns by k s.
  Beam b;
  b.n = 20, b.len = 1000, b.e = 2e5, b.area = 100, b.iy = b.iz = 1e4, b.tor = 2e4;
  const double k = kPi / b.len;
  const int steps = 800;
  const std::string deck = readFile(test::exampleDeck("large-displacement.dat"));
  TempDir dir;
  const RunResult r = test::runDeck(dir, "el", deck);
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  const std::vector<Table> d = displacements(readFile(dir / "el.lst"));
  ASSERT_EQ(d.size(), 1u);
  for (const int node : {11, 21}) {
    const double s = b.len * (node - 1) / b.n;
    const Row &u = d[0].at(node);
    EXPECT_NEAR(s + u[0], std::sin(k * s) / k, 5e-3 * b.len) << node;
    EXPECT_NEAR(u[1], (1 - std::cos(k * s)) / k, 5e-3 * b.len) << node;
    EXPECT_NEAR(u[5], k * s, 5e-3 * kPi) << node;
    EXPECT_NEAR(u[2], 0.0, 1e-9) << node;
  }
  EXPECT_EQ(readFile(dir / "el.ind.sts"), status(0, 2, steps + 1));
}

TEST(Incremental, BeamRolledAboutItsAxisBendsOnItsTurnedSection) {
  // Every node turns by a quarter turn about x (the root's rx is left free for it): a rigid
  // motion that the element frames must follow. Then, with the rolls held, a tip force in y
  // bends the beam about what is now its local y axis, on iy.
  Beam b;
  b.n = 10, b.len = 1000, b.e = 2e5, b.area = 1000, b.iy = 1e4, b.iz = 4e4, b.tor = 2e4;
  b.support = "111011";
  const double h = 1.0;
  const std::string deck = dataDeck("roll-then-bend");
  TempDir dir;
  const RunResult r = test::runDeck(dir, "roll", deck);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<Table> d = displacements(readFile(dir / "roll.lst"));
  ASSERT_EQ(d.size(), 2u);
  for (int node = 1; node <= 11; ++node) EXPECT_NEAR(d[0].at(node)[3], kPi / 2, 1e-4) << node;
  const Row &tip = d[1].at(11);
  const double y = tipDeflection(b, h, b.iy);
  EXPECT_NEAR(tip[1], y, 2e-4 * y);
  EXPECT_NEAR(tip[2], 0.0, 1e-5 * y);
}

// ---- check point and restart

// Two stages on a 10-element column: an axial tip force in four increments, then a lateral one
// in three; `extra` adds the check-point or restart card. niter 16 unless given.
std::string restartDeck(int kanal, const std::string &extra, int niter = 16) {
  Beam b;
  b.n = 10, b.len = 1000, b.e = 2e5, b.area = 1000, b.iy = b.iz = 1e4, b.tor = 2e4;
  return model(b) + "/forc\n" + item(1, 11, 11, 1, -2000.) + item(2, 11, 11, 2, 1.) +
         anal(niter, kanal, {{1, 0, 4}, {2, 0, 3}}) + intervals("/dpri", {1, 1}) + extra;
}

std::string ckpoCard(int set, int incr) {
  return "/ckpo\n" + card(CardText().at(11, 10, set).at(21, 10, incr).text(31, "save.ckp"));
}

const std::string kRest = "/rest\n" + card(CardText().text(11, "save.ckp"));

// Runs the deck with a check point at (case `set`, increment `incr`) in `full` and copies the
// file to `into`.
void checkPoint(const TempDir &full, const TempDir &into, int kanal, int set = 1, int incr = 2) {
  const RunResult r = test::runDeck(full, "cp", restartDeck(kanal, ckpoCard(set, incr)));
  ASSERT_EQ(r.status, 0) << r.out;
  fs::copy_file(full / "save.ckp", into / "save.ckp");
}

TEST(IncrementalRestart, ContinuesFromTheCheckPointToTheResultsOfTheContinuousRun) {
  struct Point {
    int set, incr;
    const char *first; // the first increment the restarted run takes
    int steps;         // and the number it takes
  };
  for (const int kanal : {0, 1, 2})
    for (const Point &pt : {Point{1, 2, "    1 increment/total increments=    3/    4", 5},
                            Point{2, 1, "    2 increment/total increments=    2/    3", 2}}) {
      TempDir full, part;
      checkPoint(full, part, kanal, pt.set, pt.incr);
      const std::string fl = readFile(full / "cp.lst");
      EXPECT_EQ(count(fl, " now saved **\n"), 1u);
      EXPECT_NE(fl.find("  save file name=save.ckp"), std::string::npos);

      const RunResult r = test::runDeck(part, "cp", restartDeck(kanal, kRest));
      ASSERT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(firstProgressLine(r.out), std::string(" Load case no.=") + pt.first);
      EXPECT_EQ(count(r.out, " Load case no.="), static_cast<size_t>(pt.steps));
      EXPECT_EQ(readFile(part / "cp.ind.sts"), status(0, 3, 4));

      // The last step: the same words.
      EXPECT_EQ(stepValues(full / "cp.ind.dis", 7, 66),
                stepValues(part / "cp.ind.dis", pt.steps, 66));
    }
}

// tests/decks/data/take-link-degrading.dat: node 2 hangs on a take link of the degrading law
// (Fy 100, dy 1, exponent 0.5) from the fixed node 1 and is loaded along it: to just past 4 dy,
// back by 50, then back by 100 more. The unloading stiffness k0 (dy / umax)^0.5 needs the largest
// deformation of case 1, which only the law's history holds once case 2 has unloaded.
std::string takeDeck(const std::string &extra) {
  return dataDeck("take-link-degrading") + extra;
}

TEST(IncrementalRestart, TakeLinkHistoryCarriesOverToTheRestartedRun) {
  TempDir full, part, bare;
  const RunResult f = test::runDeck(full, "tk", takeDeck(ckpoCard(2, 1)));
  ASSERT_EQ(f.status, 0) << f.out << readFile(full / "tk.lst");
  const std::string ckp = readFile(full / "save.ckp");
  test::writeFile(part / "save.ckp", ckp);
  // The same file without its last four records, the check record, the last increment, the model
  // print and before them the history of the one spring row (152 bytes), and with the header of
  // 13 words, without the layout edition: as a file of an edition that saved none of them.
  std::size_t end = 0;
  std::vector<std::size_t> ends; // the end of every record
  while (end < ckp.size()) {
    std::int32_t n = 0;
    std::memcpy(&n, ckp.data() + end, 4);
    end += 8 + static_cast<std::size_t>(n);
    ends.push_back(end);
  }
  ASSERT_GE(ends.size(), 5u);
  ASSERT_EQ(ends[ends.size() - 4] - ends[ends.size() - 5], 160u);
  const std::int32_t earlierHeader = 52;
  const std::string mark(reinterpret_cast<const char *>(&earlierHeader), 4);
  ASSERT_EQ(ends[0], 64u);
  test::writeFile(bare / "save.ckp", mark + ckp.substr(4, 52) + mark +
                                         ckp.substr(ends[0], ends[ends.size() - 5] - ends[0]));

  const RunResult r = test::runDeck(part, "tk", takeDeck(kRest));
  ASSERT_EQ(r.status, 0) << r.out;
  const float whole = stepValues(full / "tk.ind.dis", 3, 12)[8];
  EXPECT_EQ(stepValues(part / "tk.ind.dis", 1, 12)[8], whole);
  EXPECT_EQ(count(readFile(part / "tk.lst"), "no take-law history"), 0u);

  // Without the record the run goes on from an empty history and says so once; the unloading
  // then starts from the deformation at the restart as if it were the largest one, and the run
  // does not reach the continuous run's end.
  const RunResult b = test::runDeck(bare, "tk", takeDeck(kRest));
  EXPECT_EQ(count(readFile(bare / "tk.lst"),
                  " ** restart file holds no take-law history: the take links of law 2 start"
                  " from an empty history\n"),
            1u);
  EXPECT_FALSE(b.status == 0 && stepValues(bare / "tk.ind.dis", 1, 12)[8] == whole) << b.out;
}

TEST(IncrementalRestart, ModesStartWhereTheirStateSaysAndTheLoadsComeOnTop) {
  // Without a geometry flag the tip moves by a quarter of the linear deflection each increment
  // of case 1. The check point holds two increments: /rest and /init 0 keep the displacement
  // (3/4 after one more increment), /init 1 takes the saved geometry as the initial one (1/4).
  Beam b;
  b.n = 10, b.len = 1000, b.e = 2e5, b.area = 1000, b.iy = b.iz = 1e4, b.tor = 2e4;
  struct Row {
    std::string card;
    int firstStep;
    double fraction;
  };
  const std::vector<Row> rows = {
      {kRest, 3, 0.75},
      {"/init\n" + card(CardText().at(10, 1, 0).text(11, "save.ckp")), 1, 0.75},
      {"/init\n" + card(CardText().at(10, 1, 1).text(11, "save.ckp")), 1, 0.25},
  };
  for (const Row &row : rows) {
    TempDir full, part;
    checkPoint(full, part, 0);
    const RunResult r = test::runDeck(part, "cp", restartDeck(0, row.card));
    ASSERT_EQ(r.status, 0) << r.out;
    char line[80];
    std::snprintf(line, sizeof line, " Load case no.=    1 increment/total increments=%5d/    4",
                  row.firstStep);
    EXPECT_EQ(firstProgressLine(r.out), line);
    // Axial: the shortening under the case-1 force.
    const std::vector<Table> d = displacements(readFile(part / "cp.lst"));
    ASSERT_FALSE(d.empty());
    const double full1 = 2000. * b.len / (b.e * b.area);
    EXPECT_NEAR(d[0].at(11)[0], -row.fraction * full1, 1e-3 * full1) << row.card;
  }
}

TEST(IncrementalRestart, CheckPointAfterTheLastIncrementLeavesNothingToRun) {
  TempDir full, part;
  checkPoint(full, part, 0, 2, 3);
  const RunResult r = test::runDeck(part, "cp", restartDeck(0, kRest));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(count(r.out, " Load case no.="), 0u);
  // The status reads as after the last increment.
  EXPECT_EQ(readFile(part / "cp.ind.sts"), status(0, 3, 4));
}

TEST(IncrementalRestart, PassLimitInTheFirstIncrementAfterTheRestart) {
  TempDir full, part;
  checkPoint(full, part, 0);
  const RunResult r = test::runDeck(part, "cp", restartDeck(0, kRest, 2));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(errorLine(9999)), std::string::npos) << r.out;
  EXPECT_EQ(readFile(part / "cp.ind.sts"), status(9999, 1, 3));
}

// A check point written after the last increment of a deck's cases, read by a deck that adds a
// load case: the run continues with the new case, as the deck with all three cases runs.
TEST(IncrementalRestart, ContinuesWithNewLoadCases) {
  Beam b;
  b.n = 10, b.len = 1000, b.e = 2e5, b.area = 1000, b.iy = b.iz = 1e4, b.tor = 2e4;
  const std::string loads =
      "/forc\n" + item(1, 11, 11, 1, -2000.) + item(2, 11, 11, 2, 1.) + item(3, 11, 11, 3, 2.);
  const std::string two = model(b) + loads + anal(16, 0, {{1, 0, 4}, {2, 0, 3}});
  const std::string three = model(b) + loads + anal(16, 0, {{1, 0, 4}, {2, 0, 3}, {3, 0, 2}});
  TempDir first, part, whole;
  ASSERT_EQ(test::runDeck(first, "cp", two + ckpoCard(2, 3)).status, 0);
  fs::copy_file(first / "save.ckp", part / "save.ckp");
  const RunResult r = test::runDeck(part, "cp", three + kRest);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(firstProgressLine(r.out),
            " Load case no.=    3 increment/total increments=    1/    2");
  EXPECT_EQ(readFile(part / "cp.ind.sts"), status(0, 4, 3));
  ASSERT_EQ(test::runDeck(whole, "cp", three).status, 0);
  // Without a geometry flag the restarted run repeats the continuous one word for word.
  EXPECT_EQ(stepValues(part / "cp.ind.dis", 2, 66), stepValues(whole / "cp.ind.dis", 9, 66));
}

// A check point of a deck with the same counts and other coordinates, one with a byte changed,
// and one of an earlier edition (no check record) whose saved increment was overwritten: each is
// refused before any state is restored, without result files and without status file.
TEST(IncrementalRestart, CheckPointOfAnotherDeckOrDamagedIsRefused) {
  Beam longer;
  longer.n = 10, longer.len = 1100, longer.e = 2e5, longer.area = 1000;
  longer.iy = longer.iz = 1e4, longer.tor = 2e4;
  struct Row {
    const char *what;
    int code;
    std::string message; // on the screen
  };
  const std::vector<Row> rows = {
      // Node 2 stands at 1100 / 10 in the file, at 1000 / 10 in the deck.
      {"another deck", -2,
       " restart file of another model: the coordinates of node id         2 are not the deck's:"
       " ( 1.1000E+02, 0.0000E+00, 0.0000E+00) in the file, ( 1.0000E+02, 0.0000E+00, 0.0000E+00)"
       " in the deck\n ** error ** the restart file save.ckp (/rest on line "},
      {"a changed byte", -3,
       "  *** error *** \n restart file damaged: its records do not match its checksum\n"},
      {"an increment overwritten", -3,
       "  *** error *** \n restart file damaged: the increment in its header (word 2),  2147483647,"
       " is above the       4 increments of load case       1\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TempDir full, part;
    if (row.code == -2) {
      const std::string deck = model(longer) + "/forc\n" + item(1, 11, 11, 1, -2000.) +
                               item(2, 11, 11, 2, 1.) + anal(16, 0, {{1, 0, 4}, {2, 0, 3}});
      ASSERT_EQ(test::runDeck(full, "cp", deck + ckpoCard(1, 2)).status, 0);
      fs::copy_file(full / "save.ckp", part / "save.ckp");
    } else {
      checkPoint(full, part, 0);
      std::string bytes = readFile(part / "save.ckp");
      if (row.code == -3 && std::string(row.what) == "a changed byte") {
        bytes[bytes.size() / 2] ^= 0x01;
      } else {
        bytes.resize(bytes.size() - 24); // the check record
        const std::int32_t big = 2147483647;
        std::memcpy(&bytes[8], &big, 4); // word 2 of the header record
      }
      test::writeFile(part / "save.ckp", bytes);
    }
    const RunResult r = test::runDeck(part, "cp", restartDeck(0, kRest));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(errorLine(row.code)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(row.message), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(part / "cp.ind.sts"));
    EXPECT_FALSE(fs::exists(part / "cp.ind.dis"));
  }
}

// A check point of the same mesh and counts from another model: another section, doubled loads,
// another increment count of the saved case, another analysis control, a thicker shell strip.
// Each is refused before any state is restored (-2, without result files and without status
// file), with lines that name what differs, and one that names the file, its card and the cure.
TEST(IncrementalRestart, CheckPointOfTheSameMeshFromAnotherModelIsRefused) {
  // The column of restartDeck with its section, its axial force and its analysis control.
  auto column = [](double iy, double force, int kanal, int increments = 4) {
    Beam b;
    b.n = 10, b.len = 1000, b.e = 2e5, b.area = 1000, b.iy = iy, b.iz = 1e4, b.tor = 2e4;
    return model(b) + "/forc\n" + item(1, 11, 11, 1, force) + item(2, 11, 11, 2, 1.) +
           anal(16, kanal, {{1, 0, increments}, {2, 0, 3}});
  };
  const std::string strip = readFile(test::testDeck("quad-strip-kanal2.dat"));
  std::string thicker = strip;
  for (size_t at = thicker.find("       0.1"); at != std::string::npos;
       at = thicker.find("       0.1", at))
    thicker.replace(at, 10, "      0.12");
  const std::string head = " restart file of another model: ";
  struct Row {
    const char *what;
    std::string saving, restarting; // the decks without /ckpo and /rest
    std::vector<std::string> lines; // on the screen, before " *** error *** "
  } rows[] = {
      {"another section",
       column(2e4, -2000., 0),
       column(1e4, -2000., 0),
       {head + "its property records are not the deck's"}},
      {"doubled loads",
       column(1e4, -4000., 0),
       column(1e4, -2000., 0),
       {head + "the loads applied up to its saved step (load case       1, increment       2) "
               "are not the deck's: the load sets and increments of load cases 1 to 1 (/anal) or"
               " the load cards of their sets differ"}},
      {"five increments saved, four restarting",
       column(1e4, -2000., 0, 5),
       column(1e4, -2000., 0),
       {head + "the loads applied up to its saved step (load case       1, increment       2) "
               "are not the deck's: the load sets and increments of load cases 1 to 1 (/anal) or"
               " the load cards of their sets differ"}},
      {"control 2 saved, control 0 restarting",
       column(1e4, -2000., 2),
       column(1e4, -2000., 0),
       {head + "it was saved under analysis control  2, the deck's is  0"}},
      {"a thicker shell strip",
       thicker,
       strip,
       {head + "its property records are not the deck's",
        head + "its shell thicknesses and axes are not the deck's"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TempDir full, part;
    ASSERT_EQ(test::runDeck(full, "cp", row.saving + ckpoCard(1, 2)).status, 0);
    fs::copy_file(full / "save.ckp", part / "save.ckp");
    const RunResult r = test::runDeck(part, "cp", row.restarting + kRest);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(errorLine(-2)), std::string::npos) << r.out;
    std::string want;
    for (const std::string &line : row.lines) want += line + "\n";
    want += " ** error ** the restart file save.ckp (/rest on line ";
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(") does not fit this deck, as the lines above say: restart from it with"
                         " the deck that wrote it (with /rest, changed in nothing but the load"
                         " cases after its saved step), or run this deck from its start with a"
                         " /ckpo card to write a new check point\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("do not change structure"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(part / "cp.ind.sts"));
    EXPECT_FALSE(fs::exists(part / "cp.ind.dis"));
    // The deck that wrote it reads it.
    TempDir same;
    fs::copy_file(full / "save.ckp", same / "save.ckp");
    EXPECT_EQ(test::runDeck(same, "cp", row.saving + kRest).status, 0);
  }
}

// A restart whose deck numbers its nodes otherwise than the run that wrote the check point (the
// renumbering of /debu, columns 31-40, on in one and off in the other) was told that the file was
// of another model, its elements and loads not the deck's. The line says what differs: the
// deck's node ids in another order. The cantilever's nodes stand on their cards in the order of
// their ids, 1 to 5, and its elements join them 1-4-2-5-3: renumbered, the nodes follow the
// chain, so that the second node is node 4 where the cards' order has node 2.
TEST(IncrementalRestart, RestartWithAnotherNodeNumberingSaysSo) {
  const std::string cantilever =
      test::keyLine(17) + "/node\n" + test::node(1, 0, 0, 0) + test::node(2, 2000, 0, 0) +
      test::node(3, 4000, 0, 0) + test::node(4, 1000, 0, 0) + test::node(5, 3000, 0, 0) +
      "/supp\n" + test::supp(1, "111111") + "/mate\n" + test::linearMaterial(1, 2.05e5, 0.3) +
      "/prop\n" + test::prop(1, 1, 5000, 4.57e7, 4.57e7, 9e7) + "/elem\n" + test::elem(1, 1, 1, 4) +
      test::elem(2, 1, 4, 2) + test::elem(3, 1, 2, 5) + test::elem(4, 1, 5, 3) + "/forc\n" +
      item(1, 3, 3, 3, -10000.) + anal(16, 0, {{1, 0, 2}});
  // A card blank in columns 1-30 is dropped: the print level 0 is written.
  const std::string off = "/debu\n" + card(CardText().ints({0, 0, 0, 1}));
  struct Row {
    const char *what;
    std::string saving, restarting;
    std::string line;
  } rows[] = {
      {"renumbered when saved, as they stand when restarting", cantilever, cantilever + off,
       " restart file of another node numbering: it holds the deck's node ids in another order"
       " (node id         4 where the deck has         2): the deck has the renumbering off"
       " (/debu, columns 31-40), and the run that wrote the check point most likely did renumber"
       " them; restart with the /debu card of that run\n"},
      {"as they stand when saved, renumbered when restarting", cantilever + off, cantilever,
       " (node id         2 where the deck has         4): the deck renumbers its nodes (/debu,"
       " columns 31-40), and the run that wrote the check point most likely did not;"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TempDir full, part;
    ASSERT_EQ(test::runDeck(full, "cp", row.saving + ckpoCard(1, 1)).status, 0);
    fs::copy_file(full / "save.ckp", part / "save.ckp");
    const RunResult r = test::runDeck(part, "cp", row.restarting + kRest);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(errorLine(-2)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(row.line), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("of another model"), std::string::npos) << r.out;
    // With the numbering of the run that wrote it, the deck restarts from it.
    TempDir same;
    fs::copy_file(full / "save.ckp", same / "save.ckp");
    EXPECT_EQ(test::runDeck(same, "cp", row.saving + kRest).status, 0);
  }
}

TEST(IncrementalRestart, RunsThatWriteNoStatusFileLeaveNone) {
  struct Row {
    const char *what;
    int code;
    std::string message; // on the screen
  };
  const std::vector<Row> rows = {
      {"missing", 2222, ""},
      {"another model", -2, " ** error ** the restart file save.ckp (/rest on line "},
      {"linear", 0, ""},
  };
  for (const Row &row : rows) {
    TempDir full, part;
    checkPoint(full, part, 0);
    std::string deck;
    if (row.code == 2222) {
      fs::remove(part / "save.ckp");
      deck = restartDeck(0, kRest);
    } else if (row.code == -2) {
      Beam other;
      other.n = 5; // another node count
      deck = model(other) + "/forc\n" + item(1, 6, 6, 1, -2000.) + anal(16, 0, {{1, 0, 4}}) + kRest;
    } else {
      deck = restartDeck(-1, "");
    }
    test::writeFile(part / "cp.ind.sts", status(0, 9, 9)); // left by an earlier run
    const RunResult r = test::runDeck(part, "cp", deck);
    EXPECT_EQ(r.status, row.code == 0 ? 0 : 1) << row.what << r.out;
    if (row.code != 0) {
      EXPECT_NE(r.out.find(errorLine(row.code)), std::string::npos) << row.what << r.out;
    }
    EXPECT_NE(r.out.find(row.message), std::string::npos) << row.what << r.out;
    EXPECT_FALSE(fs::exists(part / "cp.ind.sts")) << row.what;
    if (row.code != 0) {
      EXPECT_FALSE(fs::exists(part / "cp.ind.dis")) << row.what;
    }
  }
  TempDir dir;
  test::runDeck(dir, "cp", restartDeck(0, kRest));
  EXPECT_NE(readFile(dir / "cp.lst").find(" Restart file is not found in this directory\n"),
            std::string::npos);
}

} // namespace
} // namespace tamos
