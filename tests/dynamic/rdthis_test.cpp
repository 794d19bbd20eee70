#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/anlkit.hpp"
#include "common/units.hpp"
#include "dynamic/dynamic.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

using Reals = std::vector<double>;
using Ints = std::vector<std::int32_t>;

// Line builders in the reader's columns.
std::string nameLine(int id, const std::string &file = "") {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%10d%-60s", id, file.c_str());
  return buf;
}
// Columns 1-5 and 16-20 are not read: they hold junk that would not convert.
std::string header(int n, int kind, const std::string &scale, const std::string &t1,
                   const std::string &t2 = "") {
  char buf[80];
  std::snprintf(buf, sizeof buf, "xxxxx%5d%5dyyyyy%10s%10s%10s", n, kind, scale.c_str(), t1.c_str(),
                t2.c_str());
  return buf;
}
std::string data(const std::vector<std::string> &fields) {
  std::string s;
  char buf[16];
  for (const std::string &f : fields) {
    std::snprintf(buf, sizeof buf, "%10s", f.c_str());
    s += buf;
  }
  return s;
}

// The reader's tables, sentinel-filled, and the input unit over a file of lines.
struct Tables {
  test::TempDir dir;
  TextUnit in;
  std::int32_t nhist = 0, ntime = 0, nval = 0, nerr = 0;
  Ints htab, hids;
  Reals times, values;

  explicit Tables(const std::vector<std::string> &lines, int hmax = 10, int tmax = 40,
                  int vmax = 40)
      : htab(3 * hmax, -1), hids(hmax, -1), times(tmax, -9.0), values(vmax, -9.0) {
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    test::writeFile(dir / "input.txt", text);
    in.openRead((dir / "input.txt").string());
  }
  void read() { rdthis(nhist, ntime, nval, htab, times, values, hids, in, nerr); }
  // Word w (1-3) of history table entry h.
  std::int32_t entry(int h, int w) const { return htab[3 * (h - 1) + w - 1]; }
};

TEST(Rdthis, EquallySpacedValuesInlineWithCommentsAndImpliedDecimals) {
  const std::string junk(20, 'z'); // beyond column 80: never looked at
  Tables t({
      nameLine(7), "$ a comment before the header", header(9, 0, "2.", "0.01"),
      data({"1234", "12.5", "-3", "", "1.", "2.", "3.", "4."}) + junk,
      "$ and one before a data line", data({"5."}),
      nameLine(8), // the next history is still in its place
  });
  t.read();
  EXPECT_EQ(t.nerr, 0);
  EXPECT_EQ(t.nhist, 1);
  EXPECT_EQ(t.hids[0], 7);
  EXPECT_EQ(t.ntime, 1);
  EXPECT_EQ(t.nval, 9);
  EXPECT_EQ(t.times[0], 0.01);
  const Reals expected = {0.2468, 25.0, -0.0006, 0.0, 2.0, 4.0, 6.0, 8.0, 10.0};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(t.values[i], expected[i]) << i;
  EXPECT_EQ(t.values[9], -9.0);
  EXPECT_EQ(t.entry(1, 1), 0);
  EXPECT_EQ(t.entry(1, 2), 0);
  EXPECT_EQ(t.entry(1, 3), 0);
  EXPECT_EQ(t.entry(2, 2), 1);
  EXPECT_EQ(t.entry(2, 3), 9);
  EXPECT_EQ(t.entry(2, 1), -1) << "the next kind word is written with the next history";
  Card next;
  ASSERT_TRUE(t.in.getCard(next));
  EXPECT_EQ(std::string(next.cols(1, 10)), "         8");
}

TEST(Rdthis, ThreeKindsOneAfterAnother) {
  Tables t({
      // Kind 0, no points: one data line is still read, only the step is stored.
      nameLine(1),
      header(0, 0, "", "0.5"),
      data({"99."}),
      // Kind 0, three values.
      nameLine(2),
      header(3, 0, "", "0.25"),
      data({"1.", "2.", "3."}),
      // Kind 1, five pairs over two lines, scale -2 read as 1.
      nameLine(3),
      header(5, 1, "-2.", ""),
      data({"0.", "10.", "0.1", "11.", "0.2", "12.", "0.3", "13."}),
      data({"0.4", "14."}),
      // Any other kind: no data lines, times t1 and t2, the scale as its value.
      nameLine(4),
      header(0, 2, "3.", "0.5", "1.5"),
      nameLine(5),
      header(0, 7, "", "2.", "4."),
  });
  for (int h = 0; h < 5; ++h) t.read();
  EXPECT_EQ(t.nerr, 0);
  EXPECT_EQ(t.nhist, 5);
  EXPECT_EQ((Ints(t.hids.begin(), t.hids.begin() + 5)), (Ints{1, 2, 3, 4, 5}));
  // Histories 1 and 2: steps at times 1 and 2, values 1 to 3.
  EXPECT_EQ(t.times[0], 0.5);
  EXPECT_EQ(t.times[1], 0.25);
  EXPECT_EQ((Reals(t.values.begin(), t.values.begin() + 3)), (Reals{1, 2, 3}));
  // History 3 stores its times at the positions of its values, 4 to 8; time 3 stays unwritten.
  EXPECT_EQ(t.times[2], -9.0);
  const Reals pairTimes = {0.0, 0.1, 0.2, 0.3, 0.4}, pairValues = {10, 11, 12, 13, 14};
  for (int k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(t.times[3 + k], pairTimes[k]) << k;
    EXPECT_DOUBLE_EQ(t.values[3 + k], pairValues[k]) << k;
  }
  // Histories 4 and 5: (t1, t2) at times 9-10 and 11-12, the scale at values 9 and 10.
  EXPECT_EQ((Reals(t.times.begin() + 8, t.times.begin() + 12)), (Reals{0.5, 1.5, 2.0, 4.0}));
  EXPECT_EQ(t.values[8], 3.0);
  EXPECT_EQ(t.values[9], 1.0);
  EXPECT_EQ(t.ntime, 12);
  EXPECT_EQ(t.nval, 10);
  // (kind, times before, values before) per history, and the counts after the last one.
  const Ints table = {0, 0, 0, 0, 1, 0, 1, 2, 3, 2, 8, 8, 7, 10, 9, -1, 12, 10};
  EXPECT_EQ((Ints(t.htab.begin(), t.htab.begin() + 18)), table);
}

TEST(Rdthis, DataFromANamedFile) {
  Tables t({});
  // The file lives in the test's directory; its name goes into columns 11-70.
  const std::string file = (t.dir / "hist.dat").string();
  ASSERT_LE(file.size(), 60u);
  test::writeFile(t.dir / "hist.dat", "$ ground motion\n" + header(2, 1, "", "") + "\n" +
                                          data({"0.", "1.5", "0.02", "-1.5"}) + "\n");
  test::writeFile(t.dir / "input.txt", nameLine(12, file) + "\n" + nameLine(13) + "\n" +
                                           header(0, 2, "1.", "0.", "1.") + "\n");
  t.in.close();
  t.in.openRead((t.dir / "input.txt").string());
  t.read();
  EXPECT_EQ(t.nval, 2);
  EXPECT_EQ(t.values[0], 1.5);
  EXPECT_EQ(t.values[1], -1.5);
  EXPECT_EQ(t.times[1], 0.02);
  // The caller's input gave only the name line: the next history follows there.
  t.read();
  EXPECT_EQ(t.nhist, 2);
  EXPECT_EQ(t.hids[1], 13);
  EXPECT_EQ(t.entry(2, 1), 2);
}

TEST(Rdthis, CountedErrorsKeepTheInputInStep) {
  test::ListingCapture cap;
  Tables t(
      {
          // A step of 0: counted, the values stay.
          nameLine(1),
          header(2, 0, "", "0."),
          data({"1.", "2."}),
          // A negative point count: counted, read as a history without points (one line).
          nameLine(2),
          header(-3, 1, "", ""),
          data({"5.", "6."}),
          // Nine values do not fit the 12-value table after the two stored: counted, read past.
          nameLine(3),
          header(11, 0, "", "0.1"),
          data({"1.", "1.", "1.", "1.", "1.", "1."}),
          data({"1.", "1.", "1."}),
          // The next history is read as usual.
          nameLine(4),
          header(1, 0, "", "0.2"),
          data({"7."}),
      },
      10, 40, 12);
  for (int h = 0; h < 4; ++h) t.read();
  EXPECT_EQ(t.nerr, 3);
  EXPECT_EQ(t.nhist, 3);
  EXPECT_EQ((Ints(t.hids.begin(), t.hids.begin() + 4)), (Ints{1, 2, 4, -1}));
  EXPECT_EQ((Reals(t.values.begin(), t.values.begin() + 4)), (Reals{1, 2, 7, -9}));
  EXPECT_EQ(t.nval, 3);
  EXPECT_EQ(t.ntime, 3); // the pairs history without points set the time count to 2
  EXPECT_EQ(t.entry(3, 1), 0);
  EXPECT_EQ(t.entry(3, 2), 2);
  EXPECT_EQ(t.entry(3, 3), 2);
  const auto lines = test::splitLines(cap.text());
  const std::vector<std::string> expected = {
      "  ** dt has negative or zero value **",
      " ** error ** time history         2: negative number of points        -3",
      " ** error ** time history         3: no room in the history tables",
  };
  EXPECT_EQ(lines, expected);
}

TEST(Rdthis, AHistoryTableWithoutRoomForTheCountsAfterIt) {
  test::ListingCapture cap;
  Tables t({nameLine(1), header(0, 2, "", "0.", "1.")}, 1);
  t.read();
  EXPECT_EQ(t.nerr, 1);
  EXPECT_EQ(t.nhist, 0);
  EXPECT_EQ(t.htab, (Ints{-1, -1, -1}));
}

// Death tests: the stop's message goes to the screen, read here on the error stream.
void readOne(const std::vector<std::string> &lines) {
  screen().attach(stderr);
  Tables t(lines);
  t.read();
}

TEST(RdthisDeathTest, AMissingFileStops) {
  EXPECT_EXIT(readOne({nameLine(1, "/nonexistent/hist.dat")}), testing::ExitedWithCode(2),
              "cannot open the time-history file /nonexistent/hist.dat");
}

TEST(RdthisDeathTest, AMalformedFileStops) {
  test::TempDir dir;
  const std::string bin = (dir / "bin.dat").string();
  const char bytes[] = "\0\x01\xff\x7f garbage\n\0\0\0";
  test::writeFile(dir / "bin.dat", std::string(bytes, sizeof bytes - 1));
  EXPECT_EXIT(readOne({nameLine(1, bin)}), testing::ExitedWithCode(2),
              "columns 6-10 of line 1 of the time-history file .*bin.dat does not convert");
  // A directory is no file to read.
  EXPECT_EXIT(readOne({nameLine(1, dir.path().string())}), testing::ExitedWithCode(2),
              "cannot open the time-history file .*: it is a directory");
}

TEST(RdthisDeathTest, AFieldThatDoesNotConvertStops) {
  EXPECT_EXIT(readOne({nameLine(1), header(2, 0, "", "0.1"), data({"1.", "abc"})}),
              testing::ExitedWithCode(2),
              "columns 11-20 of line 3 of the time-history input does not convert");
  EXPECT_EXIT(readOne({nameLine(1), header(2, 0, "1,5", "0.1")}), testing::ExitedWithCode(2),
              "columns 21-30 of line 2 of the time-history input");
  EXPECT_EXIT(readOne({"   12x", header(2, 0, "", "0.1")}), testing::ExitedWithCode(2),
              "columns 1-10 of line 1");
}

TEST(RdthisDeathTest, AnInputThatEndsEarlyStops) {
  EXPECT_EXIT(readOne({nameLine(1), header(9, 0, "", "0.1"), data({"1."})}),
              testing::ExitedWithCode(2), "end of the time-history input inside a time history");
  EXPECT_EXIT(readOne({}), testing::ExitedWithCode(2), "end of the time-history input");
}

} // namespace
} // namespace tamos
