#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/ckpt.hpp"
#include "analysis/ckptrec.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "material/material.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

// Whether the last lines of `got` begin with the lines of `want`, one for one: the lines that
// say what differs go on with the values that differ.
::testing::AssertionResult endsWithLinesBeginning(const std::vector<std::string> &got,
                                                  const std::vector<std::string> &want) {
  if (got.size() < want.size()) return ::testing::AssertionFailure() << "too few lines";
  const std::size_t from = got.size() - want.size();
  for (std::size_t k = 0; k < want.size(); ++k)
    if (got[from + k].compare(0, want[k].size(), want[k]) != 0)
      return ::testing::AssertionFailure() << "line " << from + k << ": \"" << got[from + k]
                                           << "\" does not begin with \"" << want[k] << "\"";
  return ::testing::AssertionSuccess();
}

// The line that ends the lines of a restart file of another model, as rstart writes it for the
// file ckpt.bin of restart mode irest (a deck line it does not know).
std::string otherModelLine(std::int32_t irest, const std::string &name = "ckpt.bin") {
  return " ** error ** the restart file " + name + (irest == 1 ? " (/rest)" : " (/init)") +
         " does not fit this deck, as the lines above say: restart from it with the deck that"
         " wrote it (with /rest, changed in nothing but the load cases after its saved step), or"
         " run this deck from its start with a /ckpo card to write a new check point";
}

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Counts of a model: those of the control parameters and the state rows of the set-up.
struct Sizes {
  int numnp = 3, numel = 2, numqb = 1, numels = 2, numspc = 4, numndeq = 1, lshsta = 48;
  int numcel = 5, numgap = 2, numns = 2, numrod = 1, numtru = 3, nrlink = 1;
};

// Increments of the three load cases of every test model.
constexpr std::int32_t kIncrements[3] = {4, 2, 5};

// The work areas of one model, laid out as the main driver lays them out.
struct State {
  Sizes z;
  ControlParameters cp; // the counts of the model; m reads them
  TakeHistory take;
  std::vector<double> a;
  std::vector<std::int32_t> ia;
  FirstLayout first;
  Model m;
  Analysis an;
  SetupResults rows;

  explicit State(const Sizes &s) : z(s) {
    LayoutCounts c;
    c.numnp = s.numnp;
    c.numel = s.numel;
    c.numqb = s.numqb;
    c.numels = s.numels;
    c.numspc = s.numspc;
    c.numndeq = s.numndeq;
    c.lshsta = s.lshsta;
    c.nlcase = 3;
    c.nptab = 1;
    c.nmtab = 1;
    c.numsec = 1;
    c.mxild = 8;
    c.mxrld = 4;
    c.numcel = s.numcel;
    c.numgap = s.numgap;
    c.numns = s.numns;
    c.numrod = s.numrod;
    c.numtru = s.numtru;
    c.nwktl = 10;
    first = placeModel(c);
    const SecondLayout second = placeAnalysis(c, first);
    a.assign(static_cast<size_t>(second.reqReal + 8), 0.0);
    ia.assign(static_cast<size_t>(std::max(first.reqInt, second.reqInt) + 8), 0);
    m = modelViews(first, Span<double>(a), Span<std::int32_t>(ia), cp);
    an = analysisViews(second, Span<double>(a), Span<std::int32_t>(ia));
    rows.numcel = s.numcel;
    rows.numgap = s.numgap;
    rows.numns = s.numns;
    rows.numrod = s.numrod;
    rows.numtru = s.numtru;
    rows.nrlink = s.nrlink;
    use();
    setCases();
  }
  // The control parameters of the model.
  void use() {
    cp.numnp = z.numnp;
    cp.numel = z.numel;
    cp.numqb = z.numqb;
    cp.numels = z.numels;
    cp.numspc = z.numspc;
    cp.numndeq = z.numndeq;
    cp.lshsta = z.lshsta;
    cp.nlcase = 3;
    cp.llcase = 31;
    cp.nptab = 1;
    cp.nmtab = 1;
  }
  // A different value in every word of both areas.
  void fill(double seed) {
    for (size_t i = 0; i < a.size(); ++i) a[i] = seed + 0.25 * static_cast<double>(i);
    for (size_t i = 0; i < ia.size(); ++i) ia[i] = static_cast<std::int32_t>(seed) * 7 + 3 * int(i);
    setCases();
  }
  void zero() {
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(ia.begin(), ia.end(), 0);
    setCases();
  }
  // Three load cases without load items, and every shell on property 1: what the model print
  // of a check point reads through.
  void setCases() {
    std::fill(m.lctab.begin(), m.lctab.end(), 0);
    for (int c = 0; c < 3; ++c) m.loadCase(c + 1).increments() = kIncrements[c];
    for (std::int64_t s = 1; s <= z.numels; ++s) m.shellRef(s).property() = 1;
  }
  std::int64_t at(Span<double> s) const { return s.data() - a.data(); }
  std::int64_t at(Span<std::int32_t> s) const { return s.data() - ia.data(); }
  // The arrays a restart restores, real and integer.
  std::vector<Span<double>> restoredReals() const {
    return {m.coord,  m.shthk,  m.shax,   an.rload, an.disp,  an.hicel,  an.epcel,
            an.sgcel, an.elfor, an.dvec1, an.dvec2, an.qbfor, an.dvecq1, an.dvecq2,
            an.gapst, an.nsst1, an.nsst2, an.nsst3, an.nshis, an.rodst,  an.hitru,
            an.eptru, an.sgtru, an.hssh,  an.sgsh,  an.essh,  an.ddisp,  an.shdrl};
  }
  std::vector<Span<std::int32_t>> restoredInts() const {
    return {m.idnp, an.stcel, an.igsta, an.insta, an.itsta};
  }
};

void setName(std::array<char, 40> &field, const std::string &name) {
  field.fill(' ');
  std::memcpy(field.data(), name.data(), name.size());
}

// The records of a framed file (each: 4-byte length, data, the same length).
std::vector<std::string> records(const std::string &bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < bytes.size()) {
    std::int32_t n = 0, tail = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    std::memcpy(&tail, bytes.data() + at + 4 + n, 4);
    EXPECT_EQ(n, tail);
    out.push_back(bytes.substr(at + 4, static_cast<size_t>(n)));
    at += 8 + static_cast<size_t>(n);
  }
  return out;
}
std::string framed(const std::vector<std::string> &recs) {
  std::string out;
  for (const auto &r : recs) {
    const std::int32_t n = static_cast<std::int32_t>(r.size());
    out.append(reinterpret_cast<const char *>(&n), 4)
        .append(r)
        .append(reinterpret_cast<const char *>(&n), 4);
  }
  return out;
}
template <class T> std::string bytesOf(Span<T> s) {
  return std::string(reinterpret_cast<const char *>(s.data()), sizeof(T) * size_t(s.size()));
}
template <class T> std::string bytesOf(const std::vector<T> &v) {
  return std::string(reinterpret_cast<const char *>(v.data()), sizeof(T) * v.size());
}
std::vector<std::int32_t> words(const std::string &r) {
  std::vector<std::int32_t> w(r.size() / 4);
  std::memcpy(w.data(), r.data(), w.size() * 4);
  return w;
}

// CRC-32 bit by bit (reflected polynomial 0xEDB88320, initial and final complement).
std::uint32_t crcBitwise(const std::string &bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// The data of the check record that ends a file whose other records are `body` (framed).
std::string sealOf(const std::string &body) {
  const std::int64_t n = static_cast<std::int64_t>(body.size());
  const std::uint32_t crc = crcBitwise(body);
  return std::string("cksm") + std::string(reinterpret_cast<const char *>(&n), 8) +
         std::string(reinterpret_cast<const char *>(&crc), 4);
}

// A file of these records with its check record.
std::string sealed(const std::vector<std::string> &recs) {
  const std::string body = framed(recs);
  return body + framed({sealOf(body)});
}

// The records of a file of this edition as an earlier edition wrote them: the header without its
// last word (the layout edition), and only the first `count` records (all of them by default).
std::vector<std::string> earlierEdition(std::vector<std::string> recs,
                                        std::size_t count = std::string::npos) {
  recs[0].resize(52);
  if (count < recs.size()) recs.resize(count);
  return recs;
}

// Gives r the model of the deck that wrote w's check point, as the same deck would: every model
// array of w, except those that a restart restores (r keeps its own), and as initial coordinates
// the saved coordinates as they stand.
void sameDeck(State &r, const State &w) {
  const std::vector<double> coord(r.m.coord.begin(), r.m.coord.end()),
      shax(r.m.shax.begin(), r.m.shax.end()), shthk(r.m.shthk.begin(), r.m.shthk.end());
  // The model arrays: the integer ones before the renumbering lists, which the analysis arrays
  // take over, and the real ones up to rldat.
  std::copy_n(w.ia.begin(), w.first.ia[iGraph].start - 1, r.ia.begin());
  std::copy_n(w.a.begin(), w.first.a[aRldat].after() - 1, r.a.begin());
  std::copy(coord.begin(), coord.end(), r.m.coord.begin());
  std::copy(shax.begin(), shax.end(), r.m.shax.begin());
  std::copy(shthk.begin(), shthk.end(), r.m.shthk.begin());
  std::copy(w.m.coord.begin(), w.m.coord.end(), r.m.coord0.begin());
}

class Ckpt : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = fs::current_path();
    fs::current_path(dir_.path());
    listing().capture();
    screen().capture();
    rb_.ickpo = {1, 2};
    rb_.ckpoUnmatched = false;
    setName(rb_.ckpfil, "ckpt.bin");
    setName(rb_.rstfil, "ckpt.bin");
  }
  void TearDown() override {
    listing().close();
    screen().attach(stdout);
    fs::current_path(home_);
  }
  std::vector<std::string> listingLines() const { return test::splitLines(listing().captured()); }
  std::vector<std::string> screenLines() const { return test::splitLines(screen().captured()); }
  void clearOutput() {
    listing().clearCaptured();
    screen().clearCaptured();
  }
  // Writes the check point of `w` at the request (1, 2).
  void save(State &w) {
    w.use();
    ckpsave(w.m, w.an, w.take, w.rows, rb_, runOf(w), 1, 2);
  }
  // What a run of w's deck carries into its check point at the request (1, 2).
  CheckPointRun runOf(const State &w) const {
    return {modelPrint(w.m, rb_.isets, kKanal, rb_.ickpo), kScale};
  }
  // rstart for restart mode irest with the deck's analysis control (kKanal unless given); the
  // saved run's largest force goes to scale_.
  void restart(State &r, std::int32_t irest, std::array<std::int32_t, 2> &start, std::int32_t &ierr,
               std::int32_t kanal = kKanal) {
    AnalysisControls ac;
    ac.irest = irest;
    ac.kanal = kanal;
    rstart(r.m, r.an, r.take, r.rows, ac, rb_, start, scale_, ierr);
  }
  static constexpr std::int32_t kKanal = 2; // the analysis control of every test deck
  static constexpr double kScale = 12.5;    // the largest force of the saved run
  double scale_ = -1.0;
  std::string file() const { return test::readFile(dir_ / "ckpt.bin"); }
  void putFile(const std::string &bytes) const { test::writeFile(dir_ / "ckpt.bin", bytes); }

  test::TempDir dir_;
  RunBlocks rb_;

private:
  fs::path home_;
};

TEST_F(Ckpt, FileHoldsHeaderAndStateRecordsInOrder) {
  State w{Sizes{}};
  w.fill(100.0);
  save(w);

  EXPECT_THAT(listingLines(),
              ElementsAre("  now saved **", "  save file name=ckpt.bin" + std::string(32, ' '),
                          "  check point file parameter **",
                          " numnp=         3 numel=         2numqb=         1numels=         2",
                          " numspc=         4 numcel=         5",
                          " numgap=         2 numns=         2 numrod=         1 nrlink=         1",
                          " numndeq=         1"));

  const std::string bytes = file();
  const std::vector<std::string> r = records(bytes);
  ASSERT_EQ(r.size(), 31u);
  // The check record covers every byte before it.
  EXPECT_TRUE(r[30] == sealOf(bytes.substr(0, bytes.size() - 24)));
  // The step, the eleven counts and the layout edition 2.
  EXPECT_THAT(words(r[0]), ElementsAre(1, 2, 3, 2, 1, 2, 4, 5, 2, 2, 1, 1, 1, 2));
  // Data bytes of records 1 to 27 and 29 to 31 for these counts (no take links: no record 28),
  // worked out by hand.
  const size_t len[30] = {56, 12,  72, 144, 144, 160, 120, 120, 20,  192, 192, 144, 144, 8,   16,
                          24, 128, 48, 288, 72,  72,  36,  64,  192, 768, 768, 768, 68,  156, 68};
  for (size_t k = 0; k < 30; ++k) EXPECT_EQ(r[k].size(), len[k]) << "record " << k + 1;
  const Model &m = w.m;
  const Analysis &an = w.an;
  const std::string content[26] = {
      bytesOf(m.idnp),
      bytesOf(m.coord),
      bytesOf(an.rload),
      bytesOf(an.disp),
      bytesOf(an.hicel),
      bytesOf(an.epcel),
      bytesOf(an.sgcel),
      bytesOf(an.stcel),
      bytesOf(an.elfor),
      bytesOf(an.dvec1) + bytesOf(an.dvec2),
      bytesOf(an.qbfor),
      bytesOf(an.dvecq1) + bytesOf(an.dvecq2),
      bytesOf(an.igsta),
      bytesOf(an.gapst),
      bytesOf(an.insta),
      bytesOf(an.nsst1) + bytesOf(an.nsst2) + bytesOf(an.nsst3) + bytesOf(an.nshis),
      bytesOf(an.rodst),
      bytesOf(an.hitru),
      bytesOf(an.eptru),
      bytesOf(an.sgtru),
      bytesOf(an.itsta),
      bytesOf(m.shthk),
      bytesOf(m.shax),
      bytesOf(an.hssh),
      bytesOf(an.sgsh),
      bytesOf(an.essh)};
  for (size_t k = 0; k < 26; ++k) EXPECT_TRUE(r[k + 1] == content[k]) << "record " << k + 2;
  // The model print: its tag, the analysis control, the number of hashes and the hashes.
  const ModelPrint print = runOf(w).print;
  EXPECT_EQ(r[27].substr(0, 4), "modl");
  EXPECT_THAT(words(r[27].substr(4, 8)), ElementsAre(kKanal, 7));
  EXPECT_TRUE(r[27].substr(12) ==
              std::string(reinterpret_cast<const char *>(print.hash.data()), 56));
  // The last increment: its tag, ddisp and the largest force.
  const double scale = kScale;
  EXPECT_TRUE(r[28] ==
              "incr" + bytesOf(an.ddisp) + std::string(reinterpret_cast<const char *>(&scale), 8));
  // The drilling strains of the shells: its tag and shdrl.
  EXPECT_TRUE(r[29] == "drll" + bytesOf(an.shdrl));
}

TEST_F(Ckpt, ModelWithoutStateRowsHasFiveRecordsAndTheCheckRecord) {
  Sizes z;
  z.numnp = 2;
  z.numel = z.numqb = z.numels = z.numspc = z.numndeq = 0;
  z.numcel = z.numgap = z.numns = z.numrod = z.numtru = z.nrlink = 0;
  State w{z};
  w.fill(5.0);
  save(w);
  const std::string bytes = file();
  // (56 + 8) + (2 x 4 + 8) + (6 x 8 + 8) + 2 x (12 x 8 + 8), the model print (68 + 8), the last
  // increment (4 + 12 x 8 + 8 + 8), then the check record (16 + 8)
  EXPECT_EQ(bytes.size(), 560u);
  EXPECT_EQ(records(bytes).size(), 8u);
}

TEST_F(Ckpt, WrittenOnlyAtTheRequestOfAMatchedLoadCase) {
  struct Case {
    std::array<std::int32_t, 2> ickpo;
    bool unmatched;
    std::int32_t icase, istep;
    bool written;
  } cases[] = {
      {{1, 2}, false, 1, 2, true},  {{1, 2}, false, 1, 1, false}, {{1, 2}, false, 2, 2, false},
      {{2, 1}, false, 1, 2, false}, {{1, 2}, true, 1, 2, false},  {{0, 0}, true, 0, 0, false},
  };
  State w{Sizes{}};
  w.use();
  for (const Case &c : cases) {
    fs::remove(dir_ / "ckpt.bin");
    clearOutput();
    rb_.ickpo = c.ickpo;
    rb_.ckpoUnmatched = c.unmatched;
    ckpsave(w.m, w.an, w.take, w.rows, rb_, runOf(w), c.icase, c.istep);
    EXPECT_EQ(fs::exists(dir_ / "ckpt.bin"), c.written)
        << c.ickpo[0] << "," << c.ickpo[1] << " at " << c.icase << "," << c.istep;
    EXPECT_EQ(listing().captured().empty(), !c.written);
  }
}

TEST_F(Ckpt, FileThatCannotBeCreatedStopsTheRun) {
  State w{Sizes{}};
  w.use();
  setName(rb_.ckpfil, "no-such-dir/ckpt.bin");
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        ckpsave(w.m, w.an, w.take, w.rows, rb_, runOf(w), 1, 2);
      },
      ::testing::ExitedWithCode(kExitStop),
      "cannot create the check point file no-such-dir/ckpt.bin");
}

// The files of the test directory, by name.
std::vector<std::string> dirFiles(const fs::path &dir) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A check point takes the place of the old file only once it is written whole: a write that
// fails (here a file-size limit, as a full device would) stops the run with a message that names
// the file, and leaves the old file as it was and no temporary file.
TEST_F(Ckpt, FileIsReplacedWholeOrNotAtAll) {
  State w{Sizes{}};
  w.fill(100.0);
  putFile("the check point of an earlier run");
  save(w);
  EXPECT_EQ(dirFiles(dir_.path()), std::vector<std::string>{"ckpt.bin"});
  const std::string whole = file();
  EXPECT_EQ(records(whole).size(), 31u);

  putFile("the check point of an earlier run");
  EXPECT_EXIT(
      {
        screen().attach(stderr);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        small.rlim_cur = small.rlim_max = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        save(w);
      },
      ::testing::ExitedWithCode(kExitStop),
      "cannot write the check point file ckpt.bin \\(File too large\\)");
  EXPECT_EQ(dirFiles(dir_.path()), std::vector<std::string>{"ckpt.bin"});
  EXPECT_EQ(file(), "the check point of an earlier run");
}

// Write a state, read it back into zeroed arrays: every restored word equals the saved one, and
// no other word changes, except what the restart mode asks for.
TEST_F(Ckpt, RestartRestoresTheStateInEachMode) {
  for (std::int32_t irest : {1, 2, 3}) {
    SCOPED_TRACE(irest);
    State w{Sizes{}};
    w.fill(100.0);
    save(w);
    clearOutput();

    State r{Sizes{}};
    r.fill(-7.0); // the arrays that a restart does not read
    for (Span<double> s : r.restoredReals()) std::fill(s.begin(), s.end(), 0.0);
    for (Span<std::int32_t> s : r.restoredInts()) std::fill(s.begin(), s.end(), 0);
    sameDeck(r, w); // the deck's node ids and coordinates
    std::vector<double> wantA = r.a;
    std::vector<std::int32_t> wantIa = r.ia;
    for (Span<double> s : w.restoredReals()) std::copy(s.begin(), s.end(), wantA.begin() + w.at(s));
    for (Span<std::int32_t> s : w.restoredInts())
      std::copy(s.begin(), s.end(), wantIa.begin() + w.at(s));
    if (irest == 3) {
      std::copy(w.m.coord.begin(), w.m.coord.end(), wantA.begin() + r.at(r.m.coord0));
      std::fill(wantA.begin() + r.at(r.an.disp), wantA.begin() + r.at(r.an.disp) + 18, 0.0);
    }

    r.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 99;
    restart(r, irest, start, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(r.a == wantA);
    EXPECT_TRUE(r.ia == wantIa);
    EXPECT_EQ(scale_, kScale);
    // Saved at increment 2 of the 4 of case 1.
    EXPECT_EQ(start,
              (irest == 1 ? std::array<std::int32_t, 2>{1, 3} : std::array<std::int32_t, 2>{1, 1}));

    const std::vector<std::string> counts = {
        " kumnp=       3 kumel=       2 kumqb=       1 kumels=       2",
        " kumspc=       4 kumcel=       5 kumgap       2 kumns=       2",
        " kumrod=       1 krlink       1 kumndeq=       1",
        "",
        " numnp=       3 numel=       2 numqb=       1 numels=       2",
        " numspc=       4 numcel=       5 numgap=       2 numns=       2",
        " numrod=       1 nrlink=       1 numndeq=       1"};
    std::vector<std::string> lst = {"  restart(initial) file=ckpt.bin" + std::string(32, ' ')};
    lst.insert(lst.end(), counts.begin(), counts.end());
    lst.push_back(" ** All files were completely read ");
    EXPECT_EQ(listingLines(), lst);
    EXPECT_EQ(screenLines(), counts);
  }
}

TEST_F(Ckpt, Rdckpt0ReadsLikeRdckpt) {
  State w{Sizes{}};
  w.fill(3.0);
  save(w);
  State r{Sizes{}};
  sameDeck(r, w);
  r.use();
  std::FILE *f = std::fopen("ckpt.bin", "rb");
  ASSERT_NE(f, nullptr);
  RestartRead io{.kanal = kKanal};
  std::int32_t ierr = 99;
  rdckpt0(f, r.m, r.an, r.take, r.rows, io, ierr);
  std::fclose(f);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(io.saved, (std::array<std::int32_t, 2>{1, 2}));
  EXPECT_EQ(io.forceScale, kScale);
  for (size_t k = 0; k < w.restoredReals().size(); ++k)
    EXPECT_TRUE(bytesOf(r.restoredReals()[k]) == bytesOf(w.restoredReals()[k])) << k;
  for (size_t k = 0; k < w.restoredInts().size(); ++k)
    EXPECT_TRUE(bytesOf(r.restoredInts()[k]) == bytesOf(w.restoredInts()[k])) << k;
}

// A restart file of another model: -2, the listing and the screen show both sets of counts and
// the three error lines, and no word of the work areas changes.
TEST_F(Ckpt, FileOfAnotherModelIsRefusedAndChangesNothing) {
  struct Case {
    const char *what;
    std::function<void(Sizes &)> saved, current;
    const char *extra; // line naming a differing count that the header does not hold
  } cases[] = {
      {"numnp", {}, [](Sizes &z) { z.numnp = 4; }, nullptr},
      {"numel", {}, [](Sizes &z) { z.numel = 3; }, nullptr},
      {"numqb", {}, [](Sizes &z) { z.numqb = 0; }, nullptr},
      {"numels", {}, [](Sizes &z) { z.numels = 3; }, nullptr},
      {"numspc", {}, [](Sizes &z) { z.numspc = 5; }, nullptr},
      {"numcel", {}, [](Sizes &z) { z.numcel = 6; }, nullptr},
      {"numgap", {}, [](Sizes &z) { z.numgap = 1; }, nullptr},
      {"numns", {}, [](Sizes &z) { z.numns = 3; }, nullptr},
      {"numrod", {}, [](Sizes &z) { z.numrod = 0; }, nullptr},
      {"nrlink", {}, [](Sizes &z) { z.nrlink = 2; }, nullptr},
      {"numndeq", {}, [](Sizes &z) { z.numndeq = 0; }, nullptr},
      {"fewer truss rows", {}, [](Sizes &z) { z.numtru = 2; }, " kumtru=       3 numtru=       2"},
      {"trusses added", [](Sizes &z) { z.numtru = 0; }, {}, " kumtru=       0 numtru=       3"},
      {"trusses removed", {}, [](Sizes &z) { z.numtru = 0; }, " kumtru=       3 numtru=       0"},
      {"layer values per shell",
       {},
       [](Sizes &z) { z.lshsta = 24; },
       " kshsta=      48 lshsta=      24"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sizes ws, rs;
    if (c.saved) c.saved(ws);
    if (c.current) c.current(rs);
    State w{ws};
    w.fill(100.0);
    save(w);
    clearOutput();

    State r{rs};
    r.fill(-7.0);
    const std::vector<double> beforeA = r.a;
    const std::vector<std::int32_t> beforeIa = r.ia;
    r.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 0;
    restart(r, 1, start, ierr);
    EXPECT_EQ(ierr, -2);
    EXPECT_TRUE(r.a == beforeA);
    EXPECT_TRUE(r.ia == beforeIa);
    EXPECT_EQ(start, (std::array<std::int32_t, 2>{-1, -1}));

    std::vector<std::string> tail = {otherModelLine(1)};
    if (c.extra) tail.insert(tail.begin(), c.extra);
    for (const std::vector<std::string> &lines : {listingLines(), screenLines()}) {
      ASSERT_GE(lines.size(), 7 + tail.size());
      // The saved counts, a blank line and the current counts come before any error line.
      EXPECT_THAT(lines[lines.size() - tail.size() - 7], HasSubstr(" kumnp="));
      EXPECT_EQ(lines[lines.size() - tail.size() - 4], "");
      EXPECT_THAT(lines[lines.size() - tail.size() - 3], HasSubstr(" numnp="));
      EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()),
                tail);
    }
  }
}

// A truncated or malformed restart file: -3 with a line that says what is wrong, and no word of
// the work areas changes.
TEST_F(Ckpt, DamagedFileIsRefusedAndChangesNothing) {
  State w{Sizes{}};
  w.fill(100.0);
  save(w);
  const std::string good = file();
  // The records without the check record, the model print and the last increment: edited files
  // are files of the first edition, so that each check of the layout is reached.
  std::vector<std::string> recs = records(good);
  const std::vector<std::string> tagged = {recs[27], recs[28]};
  recs = earlierEdition(recs, 27);
  auto edit = [&recs](const std::function<void(std::vector<std::string> &)> &f) {
    std::vector<std::string> r = recs;
    f(r);
    return framed(r);
  };
  // Offset of record k (from 1) in the good file.
  auto offset = [all = records(good)](size_t k) {
    size_t at = 0;
    for (size_t j = 0; j + 1 < k; ++j) at += all[j].size() + 8;
    return at;
  };
  std::string badMarks = good;
  badMarks[offset(5) - 4] ^= 0x10; // the closing length field of record 4
  std::string negative = good;
  const std::int32_t minus8 = -8;
  std::memcpy(&negative[offset(5)], &minus8, 4);

  struct Case {
    const char *what;
    std::string bytes;
    std::string line;
  } cases[] = {
      {"empty", "", " restart file damaged: it holds no record"},
      {"cut in the first length field", good.substr(0, 2),
       " restart file damaged: it ends inside record 1"},
      {"cut in the header", good.substr(0, 30), " restart file damaged: it ends inside record 1"},
      {"cut in record 17", good.substr(0, offset(17) + 50),
       " restart file damaged: it ends inside record 17"},
      {"cut in the last length field", good.substr(0, good.size() - 2),
       " restart file damaged: it ends inside record 31"},
      {"last five records missing", good.substr(0, offset(23)),
       " restart file damaged: it holds 22 records where its header gives 23 (27 with truss rows)"},
      {"two extra records", edit([](auto &r) {
         r.push_back("12345678");
         r.push_back("12345678");
       }),
       " restart file damaged: it holds 29 records where its header gives 23 (27 with truss rows)"},
      {"a take-law history record of the wrong length",
       edit([](auto &r) { r.push_back("12345678"); }),
       " restart file damaged: record 28 holds 8 bytes, not the take-law history of 2 spring "
       "rows"},
      {"length fields of a record differ", badMarks,
       " restart file damaged: the length fields of record 4 differ"},
      {"negative length", negative, " restart file damaged: record 5 has a negative length"},
      {"header of 12 words", edit([](auto &r) { r[0].resize(48); }),
       " restart file damaged: its header record holds 48 bytes, not 56 (52 in a file of an"
       " earlier edition)"},
      {"coord one value longer", edit([](auto &r) { r[2] += std::string(8, '\0'); }),
       " restart file damaged: record 3 holds 80 bytes where its header gives 72"},
      {"dvec1 and dvec2 one value shorter", edit([](auto &r) { r[10].resize(184); }),
       " restart file damaged: record 11 holds 184 bytes where its header gives 192"},
      {"truss history not whole rows", edit([](auto &r) { r[18] += std::string(8, '\0'); }),
       " restart file damaged: record 19 holds 296 bytes, no whole number of truss rows"},
      {"truss strains shorter than the history", edit([](auto &r) { r[19].resize(48); }),
       " restart file damaged: record 20 holds 48 bytes where its header gives 72"},
      {"layer values not whole per shell", edit([](auto &r) { r[24] += std::string(8, '\0'); }),
       " restart file damaged: record 25 holds 776 bytes, no whole number of layer values per "
       "shell"},
      {"stresses shorter than the history", edit([](auto &r) { r[25].resize(752); }),
       " restart file damaged: record 26 holds 752 bytes where its header gives 768"},
      {"negative count in the header", edit([](auto &r) {
         const std::int32_t v = -5;
         std::memcpy(&r[0][4 * 7], &v, 4);
       }),
       " restart file damaged: its header holds a negative count"},
      // The tagged records are known by their tags and lengths: one that is not is no record of
      // the layout.
      {"a model print of another number of hashes", edit([&tagged](auto &r) {
         r.push_back(tagged[0]);
         r.back()[8] = 6;
         r.push_back(tagged[1]);
       }),
       " restart file damaged: its model print holds another number of hashes"},
      {"a last increment one value short", edit([&tagged](auto &r) {
         r.push_back(tagged[0]);
         r.push_back(tagged[1].substr(0, tagged[1].size() - 8));
       }),
       " restart file damaged: it holds 29 records where its header gives 23 (27 with truss rows)"},
      {"the two tagged records in the other order", edit([&tagged](auto &r) {
         r.push_back(tagged[1]);
         r.push_back(tagged[0]);
       }),
       " restart file damaged: record 28 holds 156 bytes, not the take-law history of 2 spring "
       "rows"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    putFile(c.bytes);
    clearOutput();
    State r{Sizes{}};
    r.fill(-7.0);
    const std::vector<double> beforeA = r.a;
    const std::vector<std::int32_t> beforeIa = r.ia;
    r.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 0;
    restart(r, 1, start, ierr);
    EXPECT_EQ(ierr, -3);
    EXPECT_TRUE(r.a == beforeA);
    EXPECT_TRUE(r.ia == beforeIa);
    for (const std::vector<std::string> &lines : {listingLines(), screenLines()}) {
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[lines.size() - 2], "  *** error *** ");
      EXPECT_EQ(lines.back(), c.line);
    }
  }
}

// The saved step of the header, edited in three kinds of file. Whatever the file: a negative
// increment, or one past the increments of its case for a run that continues after it (/rest), is
// damage, refused before anything is restored; a run that starts the cases anew (/init) reads no
// increment. A file without a check record (of the first edition, or cut before it) is refused
// when its step is one at which no check point is written (case 0, a case the deck does not have,
// increment 0); one whose model print holds the loads of another step is of another model; one
// with a model print that is the deck's was cut short, as every such file was written with its
// check record; a file without model print, of an earlier edition, is read as its step says (a
// case the deck does not name starts at case 1).
TEST_F(Ckpt, SavedStepIsCheckedAsFarAsTheFileAllows) {
  State w{Sizes{}};
  w.fill(100.0);
  save(w); // at increment 2 of load case 1
  const std::vector<std::string> recs = records(file());
  enum Kind { unsealed, earlier, sealedPrint, firstEdition };
  auto bytesOf = [&recs](Kind k, std::int32_t icase, std::int32_t istep) {
    std::vector<std::string> r(recs.begin(), recs.end() - 1); // without the check record
    std::memcpy(&r[0][0], &icase, 4);
    std::memcpy(&r[0][4], &istep, 4);
    if (k == earlier || k == firstEdition) r = earlierEdition(r, 27); // no model print
    return k == unsealed || k == firstEdition ? framed(r) : sealed(r);
  };
  const std::string negative1 =
      " restart file damaged: the increment in its header (word 2) is negative:          -1";
  const std::string above =
      " restart file damaged: the increment in its header (word 2),  2147483647, is above the"
      "       4 increments of load case       1";
  const std::string otherLoads14 = " restart file of another model: the loads applied up to its "
                                   "saved step (load case       1, increment       4) are not "
                                   "the deck's";
  const std::string cut = " restart file damaged: it ends after record 30 without its check"
                          " record, which every file with a model print has: it was cut short";
  const std::string otherLoads35 = " restart file of another model: the loads applied up to its "
                                   "saved step (load case       3, increment       5) are not "
                                   "the deck's";
  struct Case {
    Kind kind;
    std::int32_t icase, istep, irest, ierr;
    std::array<std::int32_t, 2> start;
    std::string line; // the last line of -3, the line before the lines of -2
  } cases[] = {
      {unsealed, 1, -1, 1, -3, {-1, -1}, negative1},
      {unsealed,
       0,
       -5,
       2,
       -3,
       {-1, -1},
       " restart file damaged: the increment in its header (word 2) is negative:          -5"},
      {unsealed, 1, 2147483647, 1, -3, {-1, -1}, above},
      {unsealed,
       3,
       6,
       1,
       -3,
       {-1, -1},
       " restart file damaged: the increment in its header (word 2),           6, is above the"
       "       5 increments of load case       3"},
      {unsealed,
       0,
       2,
       1,
       -3,
       {-1, -1},
       " restart file without a checksum: its header (word 1) names load case           0, which"
       " the deck does not have"},
      {unsealed,
       4,
       9,
       1,
       -3,
       {-1, -1},
       " restart file without a checksum: its header (word 1) names load case           4, which"
       " the deck does not have"},
      {unsealed,
       1,
       0,
       1,
       -3,
       {-1, -1},
       " restart file without a checksum: its header (word 2) names increment 0, at which no"
       " check point is written"},
      {unsealed, 1, 4, 1, -2, {-1, -1}, otherLoads14},
      {unsealed, 1, 2, 1, -3, {-1, -1}, cut},
      {unsealed, 1, 9, 2, -3, {-1, -1}, cut},
      {firstEdition, 1, 2, 1, 0, {1, 3}, ""},
      {firstEdition, 1, 9, 2, 0, {1, 1}, ""},
      {firstEdition, 0, 9, 3, 0, {1, 1}, ""},
      {earlier, 1, -1, 1, -3, {-1, -1}, negative1},
      {earlier, 1, 2147483647, 1, -3, {-1, -1}, above},
      {earlier, 1, 4, 1, 0, {2, 1}, ""},
      {earlier, 3, 5, 1, 0, {4, 1}, ""},
      {earlier, 1, 0, 1, 0, {1, 1}, ""},
      {earlier, 4, 9, 1, 0, {1, 1}, ""},
      {earlier, 0, 2147483647, 1, 0, {1, 1}, ""},
      {sealedPrint, 1, 4, 1, -2, {-1, -1}, otherLoads14},
      {sealedPrint, 3, 5, 1, -2, {-1, -1}, otherLoads35},
      {sealedPrint,
       4,
       9,
       1,
       -2,
       {-1, -1},
       " restart file of another model: it was saved in load case       4, which the deck does "
       "not have"},
      {sealedPrint, 2, 1, 2, 0, {1, 1}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + ": " + std::to_string(c.icase) + "," +
                 std::to_string(c.istep) + " irest " + std::to_string(c.irest));
    putFile(bytesOf(c.kind, c.icase, c.istep));
    clearOutput();
    State rd{Sizes{}};
    rd.fill(-7.0);
    sameDeck(rd, w);
    const std::vector<double> beforeA = rd.a;
    rd.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 99;
    restart(rd, c.irest, start, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(start, c.start);
    for (const std::vector<std::string> &lines : {listingLines(), screenLines()}) {
      if (c.ierr == -3) {
        EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
                  (std::vector<std::string>{"  *** error *** ", c.line}));
      } else if (c.ierr == -2) {
        EXPECT_TRUE(endsWithLinesBeginning(lines, {c.line, otherModelLine(c.irest)}));
      }
    }
    if (c.ierr != 0) {
      EXPECT_TRUE(rd.a == beforeA);
    }
  }
}

// Words and records of a sound file changed as damage or another deck would change them: the
// check record refuses any change to a file that has one; without it (a file of an earlier
// edition) the saved step and the nodes are still checked. A refused file changes nothing.
TEST_F(Ckpt, CorruptedWordsAndRecordsAndOtherNodesAreRefused) {
  State w{Sizes{}};
  w.fill(100.0);
  for (std::int32_t k = 0; k < 3; ++k) w.m.idnp[k] = 100 + k;
  save(w); // at increment 2 of load case 1, which has 4
  const std::string good = file();
  std::vector<std::string> recs = records(good);
  recs.pop_back();
  // The file with its records changed by f, with a check record or without.
  auto edit = [&recs](const std::function<void(std::vector<std::string> &)> &f, bool seal) {
    std::vector<std::string> r = recs;
    f(r);
    return seal ? sealed(r) : framed(r);
  };
  auto word = [](std::int32_t v) {
    return [v](std::vector<std::string> &r) { std::memcpy(&r[0][4], &v, 4); };
  };
  auto flip = [](size_t rec, size_t at) {
    return [rec, at](std::vector<std::string> &r) { r[rec][at] ^= 0x04; };
  };
  auto real = [](size_t rec, size_t k, double v) {
    return [rec, k, v](std::vector<std::string> &r) { std::memcpy(&r[rec][8 * k], &v, 8); };
  };
  std::string badCount = good, badCrc = good;
  badCount[good.size() - 20 + 4] ^= 0x01; // the byte count of the check record
  badCrc[good.size() - 8] ^= 0x80;        // its CRC
  const std::string checksum = " restart file damaged: its records do not match its checksum";
  const double x0 = w.m.coord[4];

  struct Case {
    const char *what;
    std::string bytes;
    std::int32_t irest, ierr;
    std::string line; // the line before the lines of -2, or the last line of -3
  } cases[] = {
      // Record 3 (coord) holds bytes 84 to 155 of the file.
      {"a bit of a coordinate", good.substr(0, 100) + char(good[100] ^ 0x10) + good.substr(101), 1,
       -3, checksum},
      {"a bit of a cell stress", edit(flip(7, 13), false) + framed({records(good).back()}), 1, -3,
       checksum},
      {"the increment, within its case", edit(word(3), false) + framed({records(good).back()}), 1,
       -3, checksum},
      {"the byte count of the check record", badCount, 1, -3, checksum},
      {"the CRC of the check record", badCrc, 1, -3, checksum},
      // With a sound check record the saved step is still checked.
      {"the largest increment", edit(word(2147483647), true), 1, -3,
       " restart file damaged: the increment in its header (word 2),  2147483647, is above the"
       "       4 increments of load case       1"},
      {"another node id", edit([](auto &r) { r[1][4] ^= 0x01; }, true), 1, -2,
       " restart file of another model: it holds node id       100 where the deck has       101"},
      {"another coordinate", edit(real(2, 4, x0 + 1e-6), false), 1, -2,
       " restart file of another model: the coordinates of node id       101 are not the deck's"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    putFile(c.bytes);
    clearOutput();
    State r{Sizes{}};
    r.fill(-7.0);
    sameDeck(r, w);
    const std::vector<double> beforeA = r.a;
    const std::vector<std::int32_t> beforeIa = r.ia;
    r.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 0;
    restart(r, c.irest, start, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_TRUE(r.a == beforeA);
    EXPECT_TRUE(r.ia == beforeIa);
    for (const std::vector<std::string> &lines : {listingLines(), screenLines()}) {
      ASSERT_GE(lines.size(), 4u);
      if (c.ierr == -3)
        EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
                  (std::vector<std::string>{"  *** error *** ", c.line}));
      else
        EXPECT_TRUE(endsWithLinesBeginning(lines, {c.line, otherModelLine(c.irest)}));
    }
  }
}

// What a sound file may hold: no model print and no last increment (an earlier edition), and then
// no check record either (an edition before it; one with a model print but without check record
// was cut short), coordinates moved by the saved translations (an analysis with a geometry flag),
// or off by rounding; and what a deck of analysis control 0, which never moves its coordinates,
// accepts of them. Files that cannot be checked whole are read with a line on the listing and the
// screen; a file without the last increment leaves none.
TEST_F(Ckpt, SoundVariantsAreReadAsFarAsTheDeckAdmitsThem) {
  State w{Sizes{}};
  w.fill(100.0);
  for (std::int32_t k = 0; k < 3; ++k) w.m.idnp[k] = 100 + k;
  save(w);
  std::vector<std::string> recs = records(file());
  recs.pop_back();
  const std::string unverified =
      " ** restart file without a checksum: its records could not be verified";
  const std::string earlier = " ** restart file of an earlier edition: only its counts, node ids"
                              " and coordinates could be compared with the deck's";
  const std::string noIncrement = " ** restart file holds no last increment: the first pass after"
                                  " the restart forms the line elements at the saved state";
  const std::string noDrill = " ** restart file holds no drilling strains: those of the four-node"
                              " shells start from 0";
  const std::string cut = " restart file damaged: it ends after record 30 without its check"
                          " record, which every file with a model print has: it was cut short";
  const std::string otherCoords = " restart file of another model: the coordinates of node id"
                                  "       100 are not the deck's";
  auto moved = [](State &r) {
    for (std::int64_t n = 0; n < 3; ++n)
      for (int c = 0; c < 3; ++c) r.m.coord0[3 * n + c] -= r.an.disp[6 * n + c];
  };
  // Of this edition; of the first edition (without records 29 to 31 and the layout edition); of
  // the edition before this one (its header without the layout edition).
  enum Edition { thisOne, first, before };
  struct Case {
    const char *what;
    bool seal;                         // with a check record
    Edition edition;                   // of the header and the trailing records
    std::function<void(State &)> deck; // the deck's initial coordinates, after sameDeck
    std::int32_t kanal, ierr;
    std::vector<std::string> screenTail; // the last lines on the screen
  } cases[] = {
      {"as written", true, thisOne, {}, 2, 0, {}},
      // Cut before the check record, which every file with a model print has: damaged.
      {"no check record", false, thisOne, {}, 2, -3, {"  *** error *** ", cut}},
      {"an earlier edition", true, first, {}, 2, 0, {earlier}},
      {"an earlier edition without check record", false, first, {}, 2, 0, {unverified, earlier}},
      // The edition before this one wrote every trailing record, with a header of 13 words.
      {"the edition before this one", true, before, {}, 2, 0, {}},
      {"the edition before this one, moved coordinates", true, before, moved, 2, 0, {}},
      {"moved coordinates", true, thisOne, moved, 2, 0, {}},
      {"coordinates within 1e-9 of the extent",
       true,
       thisOne,
       [](State &r) { r.m.coord0[2] += 1e-12 * r.m.coord0[8]; },
       2,
       0,
       {}},
      {"unmoved coordinates, a deck of control 0, an earlier edition",
       true,
       first,
       {},
       0,
       0,
       {earlier}},
      {"moved coordinates, a deck of control 0, an earlier edition",
       true,
       first,
       moved,
       0,
       -2,
       {otherCoords, otherModelLine(1)}},
      {"a deck of control 0",
       true,
       thisOne,
       {},
       0,
       -2,
       {" restart file of another model: it was saved under analysis control  2, the deck's is  0",
        otherModelLine(1)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> r = c.edition == thisOne ? recs
                                       : c.edition == first ? earlierEdition(recs, 27)
                                                            : earlierEdition(recs);
    putFile(c.seal ? sealed(r) : framed(r));
    clearOutput();
    State rd{Sizes{}};
    rd.fill(-7.0);
    sameDeck(rd, w);
    // The moved reading: the deck's coordinates follow from the saved ones and translations.
    if (c.deck) {
      std::copy(w.an.disp.begin(), w.an.disp.end(), rd.an.disp.begin());
      c.deck(rd);
    }
    rd.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 99;
    scale_ = -1.0;
    restart(rd, 1, start, ierr, c.kanal);
    EXPECT_EQ(ierr, c.ierr) << listing().captured();
    const std::vector<std::string> scr = screenLines(), lst = listingLines();
    ASSERT_GE(scr.size(), c.screenTail.size());
    EXPECT_TRUE(endsWithLinesBeginning(scr, c.screenTail));
    if (c.ierr != 0) continue;
    EXPECT_EQ(start, (std::array<std::int32_t, 2>{1, 3}));
    // The listing: the same lines, then the end of the reading.
    std::vector<std::string> tail = c.screenTail;
    tail.push_back(" ** All files were completely read ");
    if (c.edition == first) tail.insert(tail.end(), {noIncrement, noDrill});
    ASSERT_GE(lst.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(lst.end() - static_cast<long>(tail.size()), lst.end()),
              tail);
    // Without the last increment the first pass starts from none.
    const std::vector<double> ddisp(rd.an.ddisp.begin(), rd.an.ddisp.end());
    EXPECT_EQ(ddisp, c.edition == first
                         ? std::vector<double>(ddisp.size(), 0.0)
                         : std::vector<double>(w.an.ddisp.begin(), w.an.ddisp.end()));
    EXPECT_EQ(scale_, c.edition == first ? 0.0 : kScale);
    // Without the drilling strains the shells start theirs from 0.
    const std::vector<double> shdrl(rd.an.shdrl.begin(), rd.an.shdrl.end());
    EXPECT_EQ(shdrl, c.edition == first
                         ? std::vector<double>(shdrl.size(), 0.0)
                         : std::vector<double>(w.an.shdrl.begin(), w.an.shdrl.end()));
  }
}

// The model print: a deck that differs from the one that wrote the check point in the data that
// shape the saved state is refused (-2) with a line for every part that differs; data that do
// not shape it (the title, the loads of later cases, for /init any loads) do not count.
TEST_F(Ckpt, ModelPrintNamesWhatDiffers) {
  State w{Sizes{}};
  w.fill(100.0);
  // One nodal force in load case 1 and one in case 2.
  for (int c = 1; c <= 2; ++c) {
    LoadCaseRecord lc = w.m.loadCase(c);
    lc.count(kSlotForce) = 1;
    lc.intsBefore(kSlotForce) = 2 * (c - 1);
    lc.realsBefore(kSlotForce) = c - 1;
  }
  std::fill(w.m.ildat.begin(), w.m.ildat.end(), 1);
  save(w);
  const std::string head = " restart file of another model: ";
  const std::string loads = head + "the loads applied up to its saved step (load case       1,"
                                   " increment       2) are not the deck's";
  using Change = std::function<void(State &, RunBlocks &)>;
  struct Case {
    const char *what;
    Change change;
    std::int32_t irest, kanal;
    std::vector<std::string> lines; // none: read
  } cases[] = {
      {"the same deck", {}, 1, kKanal, {}},
      {"another title", [](State &, RunBlocks &rb) { rb.title[0] = 'x'; }, 1, kKanal, {}},
      {"a material field",
       [](State &r, RunBlocks &) { r.m.rmtab[3] += 1; },
       1,
       kKanal,
       {head + "its material rows are not the deck's"}},
      {"a material type",
       [](State &r, RunBlocks &) { r.m.mtype[0] += 1; },
       1,
       kKanal,
       {head + "its material rows are not the deck's"}},
      {"a property word",
       [](State &r, RunBlocks &) { r.m.iptab[4] += 1; },
       1,
       kKanal,
       {head + "its property records are not the deck's"}},
      {"an orientation vector",
       [](State &r, RunBlocks &) { r.m.vvec[1] *= -1; },
       1,
       kKanal,
       {head + "its property records are not the deck's"}},
      {"a section block",
       [](State &r, RunBlocks &) { r.m.rsblk[2] += 1; },
       1,
       kKanal,
       {head + "its section records are not the deck's"}},
      {"a shell thickness",
       [](State &r, RunBlocks &) { r.m.prop(1).thickness(3) *= 2; },
       1,
       kKanal,
       {head + "its property records are not the deck's",
        head + "its shell thicknesses and axes are not the deck's"}},
      {"a shell corner",
       [](State &r, RunBlocks &) { r.m.shellNodes(2)[1] += 1; },
       1,
       kKanal,
       {head + "its shell thicknesses and axes are not the deck's",
        head + "its elements (ids, nodes, properties) are not the deck's"}},
      {"an element node",
       [](State &r, RunBlocks &) { r.m.lnods[1] += 1; },
       1,
       kKanal,
       {head + "its elements (ids, nodes, properties) are not the deck's"}},
      {"a three-node beam's property",
       [](State &r, RunBlocks &) { r.m.qbeamRef(1).property() += 1; },
       1,
       kKanal,
       {head + "its elements (ids, nodes, properties) are not the deck's"}},
      {"a support",
       [](State &r, RunBlocks &) { r.m.ispc[1] += 1; },
       1,
       kKanal,
       {head + "its supports and constraints are not the deck's"}},
      {"the /sets digits",
       [](State &, RunBlocks &rb) { rb.isets[2] = 1; },
       1,
       kKanal,
       {head + "its supports and constraints are not the deck's"}},
      {"a node equality",
       [](State &r, RunBlocks &) { r.m.ndeqtb[2] += 1; },
       1,
       kKanal,
       {head + "its supports and constraints are not the deck's"}},
      {"a force of the saved case",
       [](State &r, RunBlocks &) { r.m.rldat[0] *= 2; },
       1,
       kKanal,
       {loads}},
      {"the increments of the saved case",
       [](State &r, RunBlocks &) { r.m.loadCase(1).increments() = 5; },
       1,
       kKanal,
       {loads}},
      {"a force of a later case", [](State &r, RunBlocks &) { r.m.rldat[1] *= 2; }, 1, kKanal, {}},
      {"a force of the saved case, /init",
       [](State &r, RunBlocks &) { r.m.rldat[0] *= 2; },
       2,
       kKanal,
       {}},
      {"the analysis control",
       {},
       1,
       1,
       {head + "it was saved under analysis control  2, the deck's is  1"}},
      {"two parts",
       [](State &r, RunBlocks &) {
         r.m.rmtab[0] += 1;
         r.m.ispc[0] += 1;
       },
       1,
       kKanal,
       {head + "its material rows are not the deck's",
        head + "its supports and constraints are not the deck's"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clearOutput();
    State r{Sizes{}};
    r.fill(-7.0);
    sameDeck(r, w);
    RunBlocks keep = rb_;
    if (c.change) c.change(r, rb_);
    const std::vector<double> beforeA = r.a;
    const std::vector<std::int32_t> beforeIa = r.ia;
    r.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 99;
    restart(r, c.irest, start, ierr, c.kanal);
    rb_ = keep;
    if (c.lines.empty()) {
      EXPECT_EQ(ierr, 0) << listing().captured();
      continue;
    }
    EXPECT_EQ(ierr, -2);
    EXPECT_TRUE(r.a == beforeA);
    EXPECT_TRUE(r.ia == beforeIa);
    std::vector<std::string> tail = c.lines;
    tail.push_back(otherModelLine(c.irest));
    for (const std::vector<std::string> &lines : {listingLines(), screenLines()})
      EXPECT_TRUE(endsWithLinesBeginning(lines, tail));
  }
}

TEST_F(Ckpt, DamagedFileWithASoundHeaderListsTheCountsFirst) {
  State w{Sizes{}};
  save(w);
  const std::string good = file();
  // Into the last increment, before the drilling strains and the check record (76 + 24 bytes).
  putFile(good.substr(0, good.size() - 124));
  clearOutput();
  State r{Sizes{}};
  r.use();
  std::array<std::int32_t, 2> start{};
  std::int32_t ierr = 0;
  restart(r, 2, start, ierr);
  EXPECT_EQ(ierr, -3);
  EXPECT_THAT(screenLines(),
              ElementsAre(" kumnp=       3 kumel=       2 kumqb=       1 kumels=       2",
                          " kumspc=       4 kumcel=       5 kumgap       2 kumns=       2",
                          " kumrod=       1 krlink       1 kumndeq=       1", "",
                          " numnp=       3 numel=       2 numqb=       1 numels=       2",
                          " numspc=       4 numcel=       5 numgap=       2 numns=       2",
                          " numrod=       1 nrlink=       1 numndeq=       1", "  *** error *** ",
                          " restart file damaged: it ends inside record 29"));
}

// A file of this edition cut exactly between two of its trailing records was read as a file of an
// earlier edition, without check record, and restarted elsewhere. A file with a model print was
// always written with the records after it and its check record, and its header of 14 words says
// so before the model print: cut before the model print, the last increment, the drilling strains
// or the check record, it is damaged (-3) for /rest and /init alike, and changes nothing. A file
// with a header of 13 words cut before its model print cannot be told from a file of an earlier
// edition, and is read with the lines that say so.
TEST_F(Ckpt, FileCutBeforeATrailingRecordIsDamaged) {
  State w{Sizes{}};
  w.fill(100.0);
  save(w);
  const std::string good = file();
  const std::vector<std::string> recs = records(good);
  const size_t n = recs.size();
  ASSERT_EQ(recs[n - 4].substr(0, 4), "modl");
  ASSERT_EQ(recs[n - 3].substr(0, 4), "incr");
  ASSERT_EQ(recs[n - 2].substr(0, 4), "drll");
  ASSERT_EQ(recs[n - 1].substr(0, 4), "cksm");
  // The file up to (not including) record k, from 0.
  auto before = [&recs](size_t k) {
    return framed(std::vector<std::string>(recs.begin(), recs.begin() + static_cast<long>(k)));
  };
  const std::string withPrint = " without its check record, which every file with a model print"
                                " has: it was cut short";
  const std::string withoutPrint = " without its model print and its check record, which every"
                                   " file of this edition has: it was cut short";
  for (const size_t k : {n - 4, n - 3, n - 2, n - 1})
    for (const std::int32_t irest : {1, 2}) {
      SCOPED_TRACE("before " + recs[k].substr(0, 4) + ", irest " + std::to_string(irest));
      putFile(before(k));
      clearOutput();
      State r{Sizes{}};
      r.fill(-7.0);
      sameDeck(r, w);
      const std::vector<double> beforeA = r.a;
      const std::vector<std::int32_t> beforeIa = r.ia;
      r.use();
      std::array<std::int32_t, 2> start{-1, -1};
      std::int32_t ierr = 0;
      restart(r, irest, start, ierr);
      EXPECT_EQ(ierr, -3);
      EXPECT_TRUE(r.a == beforeA);
      EXPECT_TRUE(r.ia == beforeIa);
      for (const std::vector<std::string> &lines : {listingLines(), screenLines()})
        EXPECT_EQ(lines.back(), " restart file damaged: it ends after record " + std::to_string(k) +
                                    (k == n - 4 ? withoutPrint : withPrint));
    }

  putFile(framed(earlierEdition(recs, n - 4)));
  clearOutput();
  State r{Sizes{}};
  r.fill(-7.0);
  sameDeck(r, w);
  r.use();
  std::array<std::int32_t, 2> start{-1, -1};
  std::int32_t ierr = 99;
  restart(r, 1, start, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(start, (std::array<std::int32_t, 2>{1, 3}));
  EXPECT_THAT(screenLines(),
              ::testing::IsSupersetOf(
                  {" ** restart file without a checksum: its records could not be verified",
                   " ** restart file of an earlier edition: only its counts, node ids and "
                   "coordinates could be compared with the deck's"}));
}

// A header of 14 words names the layout edition; one that this edition does not know is refused,
// and so is a file of this edition, sealed, that lacks one of the trailing records its edition
// has (written so by no run).
TEST_F(Ckpt, HeaderOfThisEditionAnnouncesItsTrailingRecords) {
  State w{Sizes{}};
  w.fill(100.0);
  save(w);
  std::vector<std::string> recs = records(file());
  recs.pop_back();
  const size_t n = recs.size();
  auto without = [&recs](size_t k) {
    std::vector<std::string> r = recs;
    r.erase(r.begin() + static_cast<long>(k));
    return sealed(r);
  };
  std::vector<std::string> edition3 = recs;
  const std::int32_t three = 3;
  std::memcpy(&edition3[0][52], &three, 4);
  const struct {
    const char *what;
    std::string bytes, line;
  } cases[] = {
      {"layout edition 3", sealed(edition3),
       " restart file damaged: its header gives the layout edition           3, which this"
       " edition does not read"},
      {"no last increment", without(n - 2),
       " restart file damaged: it lacks its last increment, which every file of this edition"
       " holds"},
      {"no drilling strains", without(n - 1),
       " restart file damaged: it lacks its drilling strains, which every file of this edition"
       " holds"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    putFile(c.bytes);
    clearOutput();
    State r{Sizes{}};
    r.fill(-7.0);
    sameDeck(r, w);
    const std::vector<double> beforeA = r.a;
    r.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 0;
    restart(r, 1, start, ierr);
    EXPECT_EQ(ierr, -3);
    EXPECT_TRUE(r.a == beforeA);
    EXPECT_EQ(screenLines().back(), c.line);
  }
}

// A long file of short records took minutes to be refused, its framing walked to the end: a file
// of zeros (its first record has 0 bytes where the header has 52) is refused at once, and so is a
// sound header followed by zeros (more records than any check point has). Here 200 MB, sparse.
TEST_F(Ckpt, LongFileOfZerosIsRefusedAtOnce) {
  State w{Sizes{}};
  save(w);
  const std::string header = framed({records(file())[0]});
  constexpr std::uintmax_t kBytes = 200u << 20;
  const struct {
    std::string head, line;
  } cases[] = {
      {"", " restart file damaged: its header record holds 0 bytes, not 56 (52 in a file of an"
           " earlier edition)"},
      {header, " restart file damaged: it holds more than 40 records"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    putFile(c.head);
    fs::resize_file(dir_ / "ckpt.bin", kBytes);
    clearOutput();
    State r{Sizes{}};
    r.use();
    std::array<std::int32_t, 2> start{};
    std::int32_t ierr = 0;
    const auto t0 = std::chrono::steady_clock::now();
    restart(r, 1, start, ierr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(ierr, -3);
    EXPECT_EQ(screenLines().back(), c.line);
    EXPECT_LT(seconds, 5.0);
  }
}

TEST_F(Ckpt, MissingFileGives2222AndChangesNothing) {
  for (const char *name : {"nofile.bin", ""}) {
    SCOPED_TRACE(name);
    clearOutput();
    setName(rb_.rstfil, name);
    State r{Sizes{}};
    r.fill(-7.0);
    const std::vector<double> beforeA = r.a;
    const std::vector<std::int32_t> beforeIa = r.ia;
    r.use();
    std::array<std::int32_t, 2> start{-1, -1};
    std::int32_t ierr = 0;
    restart(r, 3, start, ierr);
    EXPECT_EQ(ierr, 2222);
    EXPECT_TRUE(r.a == beforeA);
    EXPECT_TRUE(r.ia == beforeIa);
    EXPECT_THAT(listingLines(), ElementsAre("  Restart file is not found in this directory"));
    EXPECT_TRUE(screen().captured().empty());
  }
}

TEST_F(Ckpt, StartPointFollowsTheSavedStep) {
  // Load cases of 4, 2 and 5 increments.
  struct Case {
    std::array<std::int32_t, 2> saved, start;
  } cases[] = {
      {{1, 2}, {1, 3}}, {{1, 4}, {2, 1}}, {{2, 1}, {2, 2}}, {{2, 2}, {3, 1}},  {{3, 5}, {4, 1}},
      {{0, 0}, {1, 1}}, {{0, 3}, {1, 1}}, {{4, 1}, {1, 1}}, {{-1, 2}, {1, 1}},
  };
  State r{Sizes{}};
  r.use();
  for (const Case &c : cases)
    EXPECT_EQ(startpt(r.m, c.saved), c.start) << c.saved[0] << "," << c.saved[1];
}

TEST(CheckRecord, Crc32IsThatOfZlib) {
  EXPECT_EQ(ckptdetail::crc32(0, "123456789", 9), 0xCBF43926u); // the standard check value
  EXPECT_EQ(ckptdetail::crc32(0, "", 0), 0u);
  // Every length and split: eight bytes at a time, the rest one by one, and a sum continued.
  std::string bytes;
  for (int k = 0; k < 100; ++k) bytes.push_back(static_cast<char>((k * 37 + 11) & 0xFF));
  for (size_t n = 0; n <= bytes.size(); ++n) {
    const std::string part = bytes.substr(0, n);
    EXPECT_EQ(ckptdetail::crc32(0, part.data(), static_cast<std::int64_t>(n)), crcBitwise(part))
        << n;
    const std::uint32_t head = ckptdetail::crc32(0, part.data(), static_cast<std::int64_t>(n / 3));
    EXPECT_EQ(ckptdetail::crc32(head, part.data() + n / 3, static_cast<std::int64_t>(n - n / 3)),
              crcBitwise(part))
        << n;
  }
}

TEST(Mapids, CarriesRowsByIdOrInOrder) {
  struct Case {
    const char *what;
    std::vector<std::int32_t> newIds, oldIds;
    std::vector<double> src, want;
  } cases[] = {
      {"equal counts copy in order, ids unread", {7, 8}, {8, 7}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"rows found by id, unknown id zero",
       {30, 10, 40},
       {10, 30},
       {1, 2, 3, 4},
       {3, 4, 1, 2, 0, 0}},
      {"first of equal old ids", {5, 6, 9}, {6, 6}, {1, 2, 3, 4}, {0, 0, 1, 2, 0, 0}},
      {"fewer new rows", {20}, {10, 20, 30}, {1, 2, 3, 4, 5, 6}, {3, 4}},
  };
  for (const Case &c : cases) {
    std::vector<double> dest(c.want.size(), -1.0);
    mapids(Span<double>(dest), Span<const double>(c.src), Span<const std::int32_t>(c.newIds),
           Span<const std::int32_t>(c.oldIds), static_cast<std::int32_t>(c.newIds.size()),
           static_cast<std::int32_t>(c.oldIds.size()), 2);
    EXPECT_EQ(dest, c.want) << c.what;
  }
}

// rdckptm: a saved model with one node fewer; its node rows follow their ids.
TEST_F(Ckpt, RdckptmCarriesNodeRowsById) {
  Sizes ws;
  ws.numnp = 2;
  State w{ws};
  w.fill(100.0);
  w.m.idnp[0] = 11;
  w.m.idnp[1] = 12;
  save(w);
  clearOutput();

  State r{Sizes{}}; // three nodes
  r.zero();
  const std::vector<std::int32_t> ids = {12, 13, 11};
  std::copy(ids.begin(), ids.end(), r.m.idnp.begin());
  r.use();
  std::vector<std::int32_t> oldIds(2, 0);
  std::vector<double> scratch(12, 0.0);
  std::array<std::int32_t, 2> saved{};
  std::int32_t ierr = 99;
  std::FILE *f = std::fopen("ckpt.bin", "rb");
  ASSERT_NE(f, nullptr);
  rdckptm(f, r.m, r.an, r.take, r.rows, 1, Span<const std::int32_t>(r.m.idnp),
          Span<std::int32_t>(oldIds), Span<double>(scratch), saved, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_THAT(oldIds, ElementsAre(11, 12));
  EXPECT_THAT(std::vector<std::int32_t>(r.m.idnp.begin(), r.m.idnp.end()), ElementsAreArray(ids));
  auto rowsOf = [](Span<double> s, int width, std::vector<int> order) {
    std::vector<double> out; // the rows of s in the given order; -1 gives a zero row
    for (int k : order)
      for (int v = 0; v < width; ++v) out.push_back(k < 0 ? 0.0 : s[width * k + v]);
    return out;
  };
  auto all = [](Span<double> s) { return std::vector<double>(s.begin(), s.end()); };
  EXPECT_EQ(all(r.m.coord), rowsOf(w.m.coord, 3, {1, -1, 0}));
  EXPECT_EQ(all(r.an.rload), rowsOf(w.an.rload, 6, {1, -1, 0}));
  EXPECT_EQ(all(r.an.disp), rowsOf(w.an.disp, 6, {1, -1, 0}));
  EXPECT_EQ(all(r.an.hicel), all(w.an.hicel));
  EXPECT_EQ(all(r.an.essh), all(w.an.essh));
  EXPECT_THAT(
      listingLines(),
      ::testing::Contains(" numnp-nlf=       2 numel=       2 numqb=       1 numels=       2"));

  // A node-count difference that fits neither count is another model.
  r.fill(-7.0);
  const std::vector<double> beforeA = r.a;
  f = std::fopen("ckpt.bin", "rb");
  rdckptm(f, r.m, r.an, r.take, r.rows, 2, Span<const std::int32_t>(r.m.idnp),
          Span<std::int32_t>(oldIds), Span<double>(scratch), saved, ierr);
  std::fclose(f);
  EXPECT_EQ(ierr, -2);
  EXPECT_TRUE(r.a == beforeA);
}

// rdckpt1: the older layout of element matrices, node ids, two node vectors and two reals.
TEST_F(Ckpt, Rdckpt1ReadsTheOlderLayout) {
  auto seq = [](size_t n, double from) {
    std::vector<double> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = from + static_cast<double>(k);
    return v;
  };
  const std::vector<double> el = seq(78, 1.0), sh = seq(300, 1000.0), v1 = seq(12, 50.0),
                            v2 = seq(12, 70.0), last = {0.5, 0.25};
  const std::vector<std::int32_t> savedIds = {21, 22};
  // One two-node element, no beam, one shell; two saved nodes.
  const std::vector<std::string> recs = {bytesOf(el), bytesOf(sh), bytesOf(savedIds),
                                         bytesOf(v1), bytesOf(v2), bytesOf(last)};

  struct Out {
    std::vector<double> elmat = std::vector<double>(78, -1), qbmat,
                        shmat = std::vector<double>(300, -1), scratch = std::vector<double>(12, -1),
                        vec1 = std::vector<double>(18, -1), vec2 = std::vector<double>(18, -1),
                        last = std::vector<double>(2, -1);
    std::vector<std::int32_t> oldIds = std::vector<std::int32_t>(2, -1);
  };
  const std::vector<std::int32_t> newIds = {22, 23, 21};
  auto read = [&newIds](Out &o, std::int32_t &ierr) {
    std::FILE *f = std::fopen("ckpt.bin", "rb");
    ASSERT_NE(f, nullptr);
    rdckpt1(f, 3, 1, 0, 1, 1, Span<double>(o.elmat), Span<double>(o.qbmat), Span<double>(o.shmat),
            Span<const std::int32_t>(newIds), Span<std::int32_t>(o.oldIds), Span<double>(o.scratch),
            Span<double>(o.vec1), Span<double>(o.vec2), Span<double>(o.last), ierr);
    std::fclose(f);
  };

  putFile(framed(recs));
  Out o;
  std::int32_t ierr = 99;
  read(o, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(o.elmat, el);
  EXPECT_EQ(o.shmat, sh);
  EXPECT_THAT(o.oldIds, ElementsAre(21, 22));
  std::vector<double> want1(18, 0.0), want2(18, 0.0);
  for (int v = 0; v < 6; ++v) {
    want1[v] = v1[6 + v]; // node 22 was the second saved node
    want1[12 + v] = v1[v];
    want2[v] = v2[6 + v];
    want2[12 + v] = v2[v];
  }
  EXPECT_EQ(o.vec1, want1);
  EXPECT_EQ(o.vec2, want2);
  EXPECT_EQ(o.last, last);

  // A shell record of another length does not fit the counts; a cut file is damaged.
  std::vector<std::string> other = recs;
  other[1].resize(8 * 299);
  for (const auto &[bytes, code] :
       {std::pair{framed(other), -2}, std::pair{framed(recs).substr(0, 700), -3}}) {
    putFile(bytes);
    Out fresh, untouched;
    read(fresh, ierr);
    EXPECT_EQ(ierr, code);
    EXPECT_EQ(fresh.elmat, untouched.elmat);
    EXPECT_EQ(fresh.oldIds, untouched.oldIds);
    EXPECT_EQ(fresh.vec1, untouched.vec1);
  }
}

} // namespace
} // namespace tamos
