// Whole runs on a fixed number of threads: the passes over the elements, the clearing of the
// profile, the factorization and the solution share their work out to the run's helper threads,
// and every file a run writes (listing, result files, status) and its screen must be the same
// bytes on 1, 2, 3 and 8 threads. The runs take place in this process, on a run context whose pool
// is fixed to the count (the program itself leaves busy processors alone and keeps small models on
// one thread). The models are large enough for the passes to take several windows of units on
// every count: a frame of elastic beams, a plate of four-node shells with plastic layers, and a
// model of every element family under large displacements; besides them, decks whose passes end
// on an element's error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/fpmode.hpp"
#include "common/units.hpp"
#include "control/control.hpp"
#include "support/deckbuild.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::card;
using test::CardText;
using test::real;

// What a run left: every file of its directory but the deck, and its screen.
struct Outputs {
  std::map<std::string, std::string> files;
  std::string screen;
  std::int32_t ierr = 0;
};

// The working directory of one run; the test's own is back afterwards.
class InDirectory {
public:
  explicit InDirectory(const fs::path &to) : back_(fs::current_path()) { fs::current_path(to); }
  ~InDirectory() { fs::current_path(back_); }
  InDirectory(const InDirectory &) = delete;
  InDirectory &operator=(const InDirectory &) = delete;

private:
  fs::path back_;
};

// Runs the deck as the program does, in a fresh directory, with the run's pool fixed to `threads`.
Outputs runOn(int threads, const std::string &deck) {
  setFlushToZero();
  const test::TempDir dir;
  test::writeFile(dir / "threads.dat", deck);
  const test::RunResult mask = test::runIn(dir.path(), TAMOS_MASK_EXE, {"threads.dat"});
  EXPECT_EQ(mask.status, 0) << mask.out;
  // The work areas of the program are far larger than these models need.
  constexpr std::int64_t kReal = std::int64_t{1} << 23, kInt = std::int64_t{1} << 21;
  std::vector<double> a(kReal);
  std::vector<std::int32_t> ia(kInt);
  Outputs out;
  {
    const InDirectory in(dir.path());
    const auto run = std::make_unique<RunContext>();
    run->workers.fixThreads(threads);
    screen().capture();
    scrbox(run->rb, "tamos");
    std::string deckText, listName;
    runset(deckText, listName, run->deckFile);
    out.ierr =
        maindrv(*run, kReal, kInt, Span<double>(a), Span<std::int32_t>(ia), deckText, listName);
    flushAllUnits();
    out.screen = test::withoutElapsed(screen().captured());
    screen().close();
  }
  for (const fs::directory_entry &f : fs::directory_iterator(dir.path()))
    if (f.path().extension() != ".dat" && f.path().extension() != ".msk")
      out.files[f.path().filename().string()] = test::readFile(f.path());
  return out;
}

// The deck runs on 1, 2, 3 and 8 threads and leaves the same bytes; returns the run on one.
Outputs sameOnEveryCount(const std::string &what, const std::string &deck) {
  const Outputs one = runOn(1, deck);
  EXPECT_GT(one.files.size(), 3U) << what;
  for (int threads : {2, 3, 8}) {
    const Outputs many = runOn(threads, deck);
    EXPECT_EQ(many.ierr, one.ierr) << what << " on " << threads << " threads";
    EXPECT_EQ(many.screen, one.screen) << what << " on " << threads << " threads";
    EXPECT_EQ(many.files.size(), one.files.size()) << what << " on " << threads << " threads";
    for (const auto &[name, bytes] : one.files) {
      const auto it = many.files.find(name);
      if (it == many.files.end()) {
        ADD_FAILURE() << what << ": no " << name << " on " << threads << " threads";
        continue;
      }
      EXPECT_TRUE(it->second == bytes)
          << what << ": " << name << " differs on " << threads << " threads";
    }
  }
  return one;
}

std::string prints(int cases) {
  std::vector<std::pair<long long, long long>> every;
  for (int c = 1; c <= cases; ++c) every.emplace_back(c, 1);
  return test::intervals("/dpri", every) + test::intervals("/fpri", every) +
         test::intervals("/spri", every) + test::intervals("/rpri", every);
}

// A space frame of 4 x 4 x 40 nodes at spacing 1 (elastic beams along x, y and z: 1584 of them),
// clamped at z = 0 and pushed sideways at its top under large displacements.
std::string frameDeck() {
  const int nx = 4, ny = 4, nz = 40;
  auto id = [&](int i, int j, int k) { return 1 + i + nx * (j + ny * k); };
  std::string d = test::keyLine(17) + "/titl\nframe on threads\n/node\n";
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j) d += test::nodes(id(0, j, k), id(nx - 1, j, k), 1, 0, j, k, 1);
  d += "/supp\n" + test::supp(1, "111111", nx * ny);
  d += "/mate\n" + test::linearMaterial(1, 2.05e5, 0.3);
  d += "/prop\n" + test::prop(1, 1, 0.01, 1e-5, 1e-5, 2e-5, {1, 2, 3});
  d += "/elem\n";
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      d += test::elems(id(0, j, k), id(nx - 2, j, k), 1, 1, id(0, j, k), id(1, j, k));
  for (int k = 0; k < nz; ++k)
    for (int i = 0; i < nx; ++i)
      d += test::elems(100000 + id(i, 0, k), 100000 + id(i, ny - 2, k), nx, 1, id(i, 0, k),
                       id(i, 1, k));
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      d += test::elems(200000 + id(i, j, 0), 200000 + id(i, j, nz - 2), nx * ny, 1, id(i, j, 0),
                       id(i, j, 1));
  const int top = id(nx - 1, ny - 1, nz - 1);
  d += "/forc\n" + test::force(1, top, 1, 0.05) + test::force(1, top, 2, 0.02);
  d += test::anal(20, 2, {{1, 0, 5}}, 1e-6, 1e-6) + prints(1);
  return d;
}

// The four-node shells of an n x n plate of side 1 in the x-y plane, ids from `first`, nodes
// 1 + i + (n + 1) j at (i / n, j / n), property `prop`.
std::string quads(int n, int first, int prop) {
  std::string d = "/cqua\n";
  for (int j = 0; j < n; ++j) {
    const int a = 1 + (n + 1) * j;
    d += card(CardText().ints(
        {first + n * j, first + n * j + n - 1, 1, prop, a, a + 1, a + n + 2, a + n + 1}));
  }
  return d;
}

std::string plateNodes(int n) {
  std::string d = "/node\n";
  for (int j = 0; j <= n; ++j)
    d += test::nodes(1 + (n + 1) * j, (n + 1) * (j + 1), 1, 0, double(j) / n, 0, 1.0 / n);
  return d;
}

// A plate of 24 x 24 four-node shells (36 blocks of 16) of von Mises layers, clamped on its edges
// y = 0 and y = 1 and pressed until its layers yield, under large displacements.
std::string plateDeck() {
  const int n = 24;
  std::string d = test::keyLine(17) + "/titl\nplate on threads\n" + plateNodes(n);
  d += "/supp\n" + test::supp(1, "111111", n + 1) +
       test::supp((n + 1) * n + 1, "111111", (n + 1) * (n + 1));
  d += "/mate\n" + card(CardText().ints({1, 11}).at(21, 10, "0.3").at(51, 10, real(1.092e7))) +
       card(CardText().at(1, 10, real(2000.0)).at(11, 10, real(1.0e5)).at(21, 10, "1."));
  d += "/pshe\n" + card(CardText().ints({1, 1}).at(21, 10, "0.").at(31, 10, 5).at(41, 10, 0)) +
       card(CardText().at(1, 10, "0.01").at(11, 10, "0.01").at(21, 10, "0.01").at(31, 10, "0.01"));
  d += quads(n, 1, 1);
  d += "/sufl\n" + card(CardText().ints({1, 1, n * n, 1}).at(41, 10, "0.5"));
  d += test::anal(30, 2, {{1, 0, 3}}, 1e-7, 1e-7) + prints(1);
  return d;
}

// Every family at once, under large displacements: a 12 x 12 plate of four-node shells whose last
// two rows are triangles (each square halved), edged along y = 0 by two-node fibre beams of steel,
// along x = 0 by three-node fibre beams, carried at its free corners by elastic columns; two load
// cases.
std::string mixedDeck() {
  const int n = 12, row = n + 1;
  std::string d = test::keyLine(17) + "/titl\nmixed model on threads\n" + plateNodes(n);
  // Column feet under the corners x = 1.
  d += test::node(1001, 1, 0, -0.5) + test::node(1002, 1, 1, -0.5);
  d += "/supp\n" + test::supp(1, "111111", 1) + test::supp(1 + row * n, "111111") +
       test::supp(1001, "111111") + test::supp(1002, "111111");
  test::FibreCantilever sect;
  sect.b = 0.02, sect.h = 0.05;
  d += test::fibreSteel(sect) + test::linearMaterial(2, 1.092e7, 0.3);
  d += "/pshe\n" + card(CardText().ints({1, 2}).at(21, 10, "0.").at(31, 10, 3)) +
       card(CardText().at(1, 10, "0.01").at(11, 10, "0.01").at(21, 10, "0.01").at(31, 10, "0.01"));
  d += "/ptri\n" + card(CardText().ints({2, 2}).at(21, 10, "0.").at(31, 10, 3)) +
       card(CardText().at(1, 10, "0.01"));
  d += "/sect\n" + test::fibreSectionCards(sect, 3, "0.", "0.", "1.");
  d += "/prop\n" + test::prop(4, 2, 1e-3, 1e-7, 1e-7, 2e-7, {1, 0, 0});
  // Rows 0 .. n - 3 of four-node shells, the last two rows of triangles.
  std::string q = "/cqua\n", t = "/ctri\n";
  for (int j = 0; j < n; ++j) {
    const int a = 1 + row * j, e = 1 + n * j;
    if (j < n - 2) {
      q += card(CardText().ints({e, e + n - 1, 1, 1, a, a + 1, a + row + 1, a + row}));
    } else {
      t += card(CardText().ints({5000 + e, 5000 + e + n - 1, 1, 2, a, a + 1, a + row + 1}));
      t += card(CardText().ints({6000 + e, 6000 + e + n - 1, 1, 2, a, a + row + 1, a + row}));
    }
  }
  d += q + t;
  d += "/elem\n" + test::elems(8001, 8000 + n, 1, 3, 1, 2) + test::elem(8101, 4, 1001, n + 1) +
       test::elem(8102, 4, 1002, row * row);
  d += "/cqli\n";
  for (int k = 0; k < n / 2; ++k)
    d += card(CardText().ints(
        {9001 + k, 0, 0, 3, 1 + 2 * k * row, 1 + (2 * k + 2) * row, 1 + (2 * k + 1) * row}));
  d += "/forc\n" + test::force(1, row * row, 3, -2.0) + test::force(1, n + 1, 3, -1.0) +
       test::force(2, row * row, 2, 1.5);
  d += "/sufl\n" + card(CardText().ints({1, 1, n * (n - 2), 1}).at(41, 10, "0.1"));
  d += test::anal(30, 2, {{1, 0, 3}, {2, 0, 2}}, 1e-5, 1e-4) + prints(2);
  return d;
}

TEST(Threads, AFrameLeavesTheSameBytesOnEveryCount) {
  const Outputs one = sameOnEveryCount("frame", frameDeck());
  EXPECT_EQ(one.ierr, 0) << one.screen;
}

TEST(Threads, AShellPlateLeavesTheSameBytesOnEveryCount) {
  const Outputs one = sameOnEveryCount("plate", plateDeck());
  EXPECT_EQ(one.ierr, 0) << one.screen;
}

TEST(Threads, AModelOfEveryFamilyLeavesTheSameBytesOnEveryCount) {
  const Outputs one = sameOnEveryCount("mixed", mixedDeck());
  EXPECT_EQ(one.ierr, 0) << one.screen;
}

// Passes that end on an element: the cells of a two-node fibre beam crushed in a force pass
// (-10), a fibre cell without a Jacobian (-5), and the three-node beams whose cells have none,
// which end the stiffness loop of their family and the force pass after it.
TEST(Threads, APassThatEndsOnAnElementEndsAlikeOnEveryCount) {
  for (const char *file : {"fibre-concrete-crushed.dat", "fibre-cell-jacobian.dat",
                           "qbeam-cell-jacobian-incremental.dat"}) {
    const Outputs one = sameOnEveryCount(file, test::readFile(test::testDeck(file)));
    EXPECT_NE(one.ierr, 0) << file;
  }
}

} // namespace
} // namespace tamos
