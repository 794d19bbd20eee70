// Result files: file set, record framing, block length, pad, step selection and conversion.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "anlkit.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::AnlModel;
using Words = std::vector<std::uint32_t>;

constexpr std::uint32_t kPad = 99999;

std::vector<char> bytesOf(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

std::int32_t word32(const std::vector<char> &b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// The records of a file; every record must be framed by equal length words.
std::vector<Words> recordsOf(const fs::path &p) {
  const std::vector<char> b = bytesOf(p);
  std::vector<Words> out;
  std::size_t at = 0;
  while (at < b.size()) {
    EXPECT_LE(at + 4, b.size()) << p;
    const std::int32_t len = word32(b, at);
    EXPECT_EQ(len % 4, 0);
    EXPECT_LE(at + 8 + len, b.size()) << p;
    if (at + 8 + len > b.size()) break;
    EXPECT_EQ(word32(b, at + 4 + len), len) << "trailing length of a record of " << p;
    Words w(static_cast<std::size_t>(len / 4));
    std::memcpy(w.data(), b.data() + at + 4, static_cast<std::size_t>(len));
    out.push_back(std::move(w));
    at += 8 + static_cast<std::size_t>(len);
  }
  return out;
}

// In a death test: what the run writes on the screen goes where the test reads it.
void screenToStderr() {
  dup2(2, 1);
}

std::uint32_t bitsOf(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

// Runs in a fresh directory (result files are named relative to it) and comes back after.
class ResultFiles : public ::testing::Test {
protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(old_); }
  static std::string deckName(const std::string &s) { return padded(s, 128); }
  test::TempDir dir_;
  fs::path old_;
};

LayoutCounts frame(std::int64_t numnp, std::int64_t numel) {
  LayoutCounts c;
  c.numnp = numnp;
  c.numel = numel;
  return c;
}

TEST_F(ResultFiles, OneStepOfAFrameModel) {
  AnlModel t(frame(2, 1));
  for (int k = 1; k <= 12; ++k) {
    t.an.disp(k) = 0.5 * k;
    t.an.elfor(k) = -1.0 * k;
    t.an.unbal(k) = 0.25 * k;
  }
  auto rs = std::make_unique<ResultSet>();
  opnres(*rs, deckName("m.ind"), 0, 0, 0);
  wrstep(*rs, t.cp, 3, 77, 1, 1, t.an, t.rows);
  clsres(*rs);

  // Only the files of a model without cells, springs and shells.
  for (const char *ext : {".eps", ".sig", ".sta", ".nsp", ".sgs", ".ess"})
    EXPECT_FALSE(fs::exists(std::string("m.ind") + ext)) << ext;
  const auto lid = recordsOf("m.ind.lid");
  ASSERT_EQ(lid.size(), 1u);
  EXPECT_EQ(lid[0], (Words{3, 1, 77})); // case, increment, load id
  EXPECT_EQ(fs::file_size("m.ind.lid"), 20u);

  for (const char *ext : {".dis", ".rld", ".frc", ".unb"}) {
    EXPECT_EQ(fs::file_size(std::string("m.ind") + ext), 40960u) << ext;
    const auto r = recordsOf(std::string("m.ind") + ext);
    ASSERT_EQ(r.size(), 1u) << ext;
    ASSERT_EQ(r[0].size(), 10238u) << ext;
  }
  const auto dis = recordsOf("m.ind.dis")[0], frc = recordsOf("m.ind.frc")[0],
             unb = recordsOf("m.ind.unb")[0], rld = recordsOf("m.ind.rld")[0];
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(dis[k - 1], bitsOf(0.5f * k));
    EXPECT_EQ(frc[k - 1], bitsOf(-1.0f * k));
    EXPECT_EQ(unb[k - 1], bitsOf(0.25f * k));
  }
  // The rest of each last record is the integer 99999, not the real 99999.
  for (std::size_t k = 12; k < 10238; ++k) {
    ASSERT_EQ(dis[k], kPad);
    ASSERT_EQ(frc[k], kPad);
    ASSERT_EQ(unb[k], kPad);
  }
  EXPECT_NE(kPad, bitsOf(99999.0f));
  EXPECT_EQ(rld, Words(10238, kPad));
}

// A stream that crosses record boundaries over several steps, and one that ends exactly on one.
TEST_F(ResultFiles, StreamsCrossAndEndOnRecordBoundaries) {
  LayoutCounts c = frame(853, 0); // 5118 displacement values per step
  c.numns = 5119;                 // 2 x 5119 = 10238 spring values per step
  c.numcel = 3;
  AnlModel t(c);
  auto rs = std::make_unique<ResultSet>();
  opnres(*rs, deckName("m.ind"), 0, t.rows.numns, t.rows.numcel);
  for (int step = 1; step <= 3; ++step) {
    for (int k = 1; k <= 6 * 853; ++k) t.an.disp(k) = step * 10000.0 + k;
    for (int r = 1; r <= 5119; ++r) {
      t.an.nsst2(r) = r;
      t.an.nsst3(r) = -r;
    }
    for (int r = 1; r <= 3; ++r) t.an.stcel(r) = 10 * step + r;
    wrstep(*rs, t.cp, 1, 5, step, 1, t.an, t.rows);
  }
  clsres(*rs);

  // .dis: 3 x 5118 = 15354 values: one full record, then 5116 values and pad.
  const auto dis = recordsOf("m.ind.dis");
  ASSERT_EQ(dis.size(), 2u);
  Words all = dis[0];
  all.insert(all.end(), dis[1].begin(), dis[1].end());
  for (int step = 1; step <= 3; ++step)
    for (int k = 1; k <= 5118; ++k)
      ASSERT_EQ(all[static_cast<std::size_t>((step - 1) * 5118 + k - 1)],
                bitsOf(static_cast<float>(step * 10000.0 + k)))
          << step << " " << k;
  for (std::size_t k = 15354; k < all.size(); ++k) ASSERT_EQ(all[k], kPad);

  // .nsp: each step fills one record exactly (all nsst2, then all nsst3); the file ends with a
  // whole record of pad.
  const auto nsp = recordsOf("m.ind.nsp");
  ASSERT_EQ(nsp.size(), 4u);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(nsp[s][0], bitsOf(1.0f));
    EXPECT_EQ(nsp[s][5118], bitsOf(5119.0f));
    EXPECT_EQ(nsp[s][5119], bitsOf(-1.0f));
    EXPECT_EQ(nsp[s][10237], bitsOf(-5119.0f));
  }
  EXPECT_EQ(nsp[3], Words(10238, kPad));

  // .sta: the state codes as integers; .eps and .sig exist because there are cells.
  const auto sta = recordsOf("m.ind.sta");
  ASSERT_EQ(sta.size(), 1u);
  EXPECT_EQ((Words(sta[0].begin(), sta[0].begin() + 10)),
            (Words{11, 12, 13, 21, 22, 23, 31, 32, 33, kPad}));
  EXPECT_EQ(recordsOf("m.ind.eps").size(), 1u);
  EXPECT_EQ(recordsOf("m.ind.sig").size(), 1u);
  EXPECT_EQ(recordsOf("m.ind.lid").size(), 3u);
  EXPECT_FALSE(fs::exists("m.ind.sgs"));
}

// Steps are written only when the increment is a multiple of the interval.
TEST_F(ResultFiles, OutputInterval) {
  struct Case {
    std::int32_t istep, interval;
    bool written;
  };
  for (const Case k : {Case{1, 2, false}, Case{2, 2, true}, Case{3, 2, false}, Case{1, 1, true},
                       Case{1, -1, true}, Case{4, -2, true}, Case{5, 4, false}}) {
    AnlModel t(frame(1, 0));
    t.an.disp(1) = 1.0;
    auto rs = std::make_unique<ResultSet>();
    opnres(*rs, deckName("m.ind"), 0, 0, 0);
    wrstep(*rs, t.cp, 1, 1, k.istep, k.interval, t.an, t.rows);
    clsres(*rs);
    EXPECT_EQ(fs::file_size("m.ind.lid"), k.written ? 20u : 0u) << k.istep << "/" << k.interval;
    const auto dis = recordsOf("m.ind.dis");
    ASSERT_EQ(dis.size(), 1u);
    EXPECT_EQ(dis[0][0], k.written ? bitsOf(1.0f) : kPad);
  }
}

TEST_F(ResultFiles, ShellFilesAndElementForcesOfThreeNodeBeams) {
  LayoutCounts c = frame(1, 1);
  c.numqb = 1;
  c.numels = 2;
  c.lshsta = 48;
  AnlModel t(c);
  for (int k = 1; k <= 12; ++k) t.an.elfor(k) = k;
  for (int k = 1; k <= 18; ++k) t.an.qbfor(k) = 100 + k;
  for (int k = 1; k <= 96; ++k) {
    t.an.sgsh(k) = k;
    t.an.essh(k) = -k;
  }
  auto rs = std::make_unique<ResultSet>();
  opnres(*rs, deckName("m.ind"), 2, 0, 0);
  wrstep(*rs, t.cp, 1, 1, 1, 1, t.an, t.rows);
  clsres(*rs);
  const auto frc = recordsOf("m.ind.frc")[0];
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(frc[k - 1], bitsOf(static_cast<float>(k)));
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(frc[11 + k], bitsOf(100.0f + k));
  EXPECT_EQ(frc[30], kPad);
  const auto sgs = recordsOf("m.ind.sgs")[0], ess = recordsOf("m.ind.ess")[0];
  EXPECT_EQ(sgs[95], bitsOf(96.0f));
  EXPECT_EQ(ess[95], bitsOf(-96.0f));
  EXPECT_EQ(sgs[96], kPad);
}

TEST(ResultStreams, SinglePrecisionRounding) {
  test::TempDir dir;
  RecordFile f;
  ASSERT_TRUE(f.create((dir / "x").string()));
  std::uint32_t buf[kBlockLen];
  std::int32_t counter = 0;
  const double v[] = {0.1, -1e-40, 1e-40, 3.0e38, 1.0 / 3.0};
  wrblkr(f, Span<const double>(v, 5), 5, counter, Span<std::uint32_t>(buf, kBlockLen));
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(buf[0], bitsOf(0.1f));
  EXPECT_EQ(buf[1], bitsOf(-0.0f)); // below the smallest normal single: zero
  EXPECT_EQ(buf[2], bitsOf(0.0f));
  EXPECT_EQ(buf[3], bitsOf(3.0e38f));
  EXPECT_EQ(buf[4], bitsOf(1.0f / 3.0f));
  // Nothing is written until a block fills; n = 0 changes nothing.
  wrblkr(f, Span<const double>(v, 5), 0, counter, Span<std::uint32_t>(buf, kBlockLen));
  EXPECT_EQ(counter, 5);
  f.close();
  EXPECT_EQ(fs::file_size(dir / "x"), 0u);
}

// One call with more than two blocks of values writes every full block and keeps the rest.
TEST(ResultStreams, LongAppendWritesWholeBlocks) {
  test::TempDir dir;
  RecordFile f;
  ASSERT_TRUE(f.create((dir / "x").string()));
  std::uint32_t buf[kBlockLen];
  std::vector<std::int32_t> v(2 * kBlockLen + 7);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<std::int32_t>(k);
  std::int32_t counter = 3;
  for (int k = 0; k < 3; ++k) buf[k] = 900 + k;
  wrblki(f, Span<const std::int32_t>(v), static_cast<std::int64_t>(v.size()), counter,
         Span<std::uint32_t>(buf, kBlockLen));
  EXPECT_EQ(counter, 10); // 3 + 2 L + 7 = 2 L + 10
  clsblk(f, counter, Span<std::uint32_t>(buf, kBlockLen));
  const auto r = recordsOf(dir / "x");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0][0], 900u);
  EXPECT_EQ(r[0][3], 0u);
  EXPECT_EQ(r[1][0], static_cast<std::uint32_t>(kBlockLen - 3));
  EXPECT_EQ(r[2][9], static_cast<std::uint32_t>(2 * kBlockLen + 6));
  EXPECT_EQ(r[2][10], kPad);
}

TEST_F(ResultFiles, BlankDeckNameGivesBareExtensions) {
  AnlModel t(frame(1, 0));
  auto rs = std::make_unique<ResultSet>();
  opnres(*rs, deckName(""), 0, 0, 0);
  clsres(*rs);
  for (const char *name : {".lid", ".dis", ".rld", ".frc", ".unb"})
    EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_EQ(fs::file_size(".lid"), 0u);
}

// A deck text name of the full 128 characters keeps its whole name in front of each extension:
// cut to 128 characters, every result name would be the deck text file's own.
TEST_F(ResultFiles, LongestDeckNameIsNotCut) {
  const std::string name = std::string(124, 'd') + ".ind";
  test::writeFile(name, "deck text\n");
  AnlModel t(frame(1, 0));
  auto rs = std::make_unique<ResultSet>();
  opnres(*rs, name, 0, 0, 0);
  wrstep(*rs, t.cp, 1, 1, 1, 1, t.an, t.rows);
  clsres(*rs);
  EXPECT_EQ(test::readFile(name), "deck text\n");
  for (const char *ext : {".lid", ".dis", ".rld", ".frc", ".unb"})
    EXPECT_TRUE(fs::exists(name + ext)) << ext;
}

TEST_F(ResultFiles, FileThatCannotBeOpenedStopsTheRun) {
  auto rs = std::make_unique<ResultSet>();
  EXPECT_EXIT((screenToStderr(), opnres(*rs, deckName("no-such-dir/m.ind"), 0, 0, 0)),
              ::testing::ExitedWithCode(kExitStop),
              "cannot open the result file no-such-dir/m.ind.lid");
}

// Routines that no path reaches.
TEST_F(ResultFiles, TimeHistorySetAndNumberedFile) {
  auto rs = std::make_unique<ResultSet>();
  opnhist(*rs, deckName("h.ind"), 0, 1, 0);
  for (std::int32_t s = 0; s < kStreams; ++s) EXPECT_EQ(rs->counter[s], 0);
  clsres(*rs);
  for (const char *ext : {".tim", ".dis", ".vel", ".acc", ".frc", ".nsp", ".unb"})
    EXPECT_TRUE(fs::exists(std::string("h.ind") + ext)) << ext;
  EXPECT_FALSE(fs::exists("h.ind.rld"));
  EXPECT_FALSE(fs::exists("h.ind.eps"));

  RecordFile f;
  std::int32_t counter = 5;
  fs::create_directory("sub");
  testing::internal::CaptureStdout();
  opnnum(f, counter, "sub\\x.dat", 42);
  const std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(shown.substr(0, 12), "sub\\42x.dat ");
  EXPECT_EQ(shown.size(), 133u); // 132 characters and the line end
  EXPECT_TRUE(fs::exists("sub\\42x.dat"));
  f.close();
  RecordFile g;
  testing::internal::CaptureStdout();
  opnnum(g, counter, "plain", -7);
  EXPECT_EQ(testing::internal::GetCapturedStdout().substr(0, 8), "-7plain ");
  g.close();
  EXPECT_TRUE(fs::exists("-7plain"));
}

TEST_F(ResultFiles, FixedRecordWritersAndReader) {
  RecordFile f;
  ASSERT_TRUE(f.create("w"));
  std::int32_t ib[4] = {-1, -1, -1, -1};
  const std::int32_t iv[] = {1, 2, 3, 4, 5, 6};
  wrints(f, Span<const std::int32_t>(iv, 6), 6, Span<std::int32_t>(ib, 4), 4);
  float rb[3] = {};
  const double rv[] = {1.5, 2.5, 3.5, 4.5};
  wrreal(f, Span<const double>(rv, 4), 4, Span<float>(rb, 3), 3);
  f.close();
  const auto r = recordsOf("w");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], (Words{1, 2, 3, 4}));
  EXPECT_EQ(r[1], (Words{5, 6, 3, 4})); // the words beyond n keep the buffer's values
  EXPECT_EQ(r[2], (Words{bitsOf(1.5f), bitsOf(2.5f), bitsOf(3.5f)}));
  EXPECT_EQ(r[3], (Words{bitsOf(4.5f), bitsOf(2.5f), bitsOf(3.5f)}));

  // rdrec reads the first n doubles of a record and skips the rest.
  RecordFile d;
  ASSERT_TRUE(d.create("d"));
  const double dv[] = {1.25, -2.0, 7.0};
  d.write(dv, sizeof dv);
  d.write(dv, 8);
  d.close();
  RecordFile in;
  ASSERT_TRUE(in.openRead("d"));
  double out[3] = {};
  rdrec(Span<double>(out, 3), 2, in);
  EXPECT_EQ(out[0], 1.25);
  EXPECT_EQ(out[1], -2.0);
  EXPECT_EQ(out[2], 0.0);
  rdrec(Span<double>(out, 3), 1, in);
  EXPECT_EQ(out[0], 1.25);
  EXPECT_EXIT((screenToStderr(), rdrec(Span<double>(out, 3), 1, in)),
              ::testing::ExitedWithCode(kExitStop), "cannot read");

  float s[4];
  const double x[] = {0.1, 2.0};
  dblsng(Span<const double>(x, 2), Span<float>(s, 4), 2);
  EXPECT_EQ(s[0], 0.1f);
  const double v6[] = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};
  const std::int32_t nodes[] = {2};
  float g6[6];
  gath6s(Span<const double>(v6, 12), Span<float>(g6, 6), Span<const std::int32_t>(nodes, 1), 1);
  EXPECT_EQ(g6[0], 11.0f);
  EXPECT_EQ(g6[5], 16.0f);

  test::ListingCapture cap;
  trcstep("lodinc", 3, 12, -4);
  EXPECT_EQ(cap.text(), " ll=  3 istep= 12  lodinc isw=        -4\n");
}

} // namespace
} // namespace tamos
