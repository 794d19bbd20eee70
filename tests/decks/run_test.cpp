// End-to-end runs of the built programs on small decks in fresh directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/deckmask.hpp"
#include "support/deckrun.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::runIn;
using test::RunResult;
using test::runTamos;
using test::TempDir;
using test::writeFile;

const std::string kBox = "****************************************\n*\n*\n"
                         "****************************************\n";
const std::string kNormal = "\n\n********************\n\n Normal termination \n\n"
                            "********************\n";

std::string errorLine(int code) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " Error termination ** error code=%6d\n", code);
  return "\n\n********************\n\n" + std::string(buf) + "\n********************\n";
}

std::string pad160(const std::string &s) {
  return s + std::string(160 - s.size(), ' ');
}

TEST(Run, ExampleDeckRunsToNormalTermination) {
  TempDir dir;
  fs::copy_file(fs::path(TAMOS_EXAMPLES) / "cantilever.dat", dir / "cantilever.dat");
  RunResult m = runIn(dir.path(), TAMOS_MASK_EXE, {"cantilever.dat"});
  ASSERT_EQ(m.status, 0) << m.out;
  RunResult r = runTamos(dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.substr(0, kBox.size()), kBox);
  EXPECT_NE(r.out.find(kNormal), std::string::npos) << r.out;

  const std::string lst = readFile(dir / "cantilever.lst");
  EXPECT_EQ(lst.substr(0, kBox.size()), kBox);
  EXPECT_NE(
      lst.find("  area allocated by program ==> real area= 180000000 integer area=  45000000\n"),
      std::string::npos);
  EXPECT_NE(lst.find(pad160("/node") + "\n"), std::string::npos);
  EXPECT_NE(lst.find(" numnp =       5 numel =       4 numqb =       0 numspc =       1\n"),
            std::string::npos)
      << lst;
  EXPECT_NE(lst.find("     ** sufficient storage in  a()\n"), std::string::npos);
  EXPECT_NE(lst.find("     ** sufficient storage in ia()\n"), std::string::npos);
  EXPECT_EQ(lst.substr(lst.size() - kNormal.size()), kNormal);
  // The deck text file stays on disk; the scratch deck does not.
  EXPECT_TRUE(fs::exists(dir / "cantilever.ind"));
  for (const auto &e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("tamos-scratch"), std::string::npos);
}

TEST(Run, DeckTextFileHoldsTheUnmaskedCards) {
  TempDir dir;
  const std::string force = "         1         1                             1       10.";
  const std::string anal = "         1        -1                             1         1";
  test::runDeck(dir, "tiny",
                "$     17\n/node\n         1\n/forc\n" + force + "\n/anal\n" + anal + "\n");
  const std::string ind = readFile(dir / "tiny.ind");
  EXPECT_EQ(ind, pad160("$     17") + "\n" + pad160("/node") + "\n" + pad160("         1") + "\n" +
                     pad160("/forc") + "\n" + pad160(force) + "\n" + pad160("/anal") + "\n" +
                     pad160(anal) + "\n");
}

TEST(Run, KeyWrittenWithLeadingZerosOrBlanksIsTheSame) {
  TempDir a, b;
  writeFile(a / "k.dat", "$ 000017\n/node\n");
  writeFile(b / "k.dat", "$     17\n/node\n");
  ASSERT_EQ(runIn(a.path(), TAMOS_MASK_EXE, {"k.dat"}).status, 0);
  ASSERT_EQ(runIn(b.path(), TAMOS_MASK_EXE, {"k.dat"}).status, 0);
  // Record 2 holds the same card in both files, so the same key gives the same bytes.
  EXPECT_EQ(readFile(a / "k.msk").substr(160, 160), readFile(b / "k.msk").substr(160, 160));
  EXPECT_EQ(readFile(a / "run.dat"), "k.dat\nk.msk\nk.lst\ntamos-mask digest fnv1a64\n");
}

// A deck of one node makes no model: the pre-scan, which finds no load, says all it lacks.
TEST(Run, PrescanErrorEndsWithErrorTermination) {
  TempDir dir;
  RunResult r = test::runDeck(dir, "noload", "$ 1\n/node\n         1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(errorLine(3)), std::string::npos) << r.out;
  const std::string lst = readFile(dir / "noload.lst");
  EXPECT_NE(lst.find(" ** error ** the model has no elements: no /elem, /cqli, /cqua or /ctri card"
                     " made one (a keyword the reader does not know drops its cards)\n"
                     " ** error ** no load case: the deck needs an /anal card that names at least"
                     " one load case\n"
                     " ** error ** the deck has no loads: no /forc, /endi, /ploa, /pres, /sufl,"
                     " /stra, /cree, /stre or /acce card made a load item"),
            std::string::npos)
      << lst;
  EXPECT_EQ(lst.substr(lst.size() - errorLine(3).size()), errorLine(3));
}

TEST(Run, InsufficientStorageEndsWithMinusOne) {
  TempDir dir;
  RunResult r = test::runDeck(dir, "big",
                              "$ 1\n/node\n         1  60000000\n/forc\n"
                              "         1         1                             1       10.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("     ** error 01 ** insufficient storage in  a()\n"
                       "           required =  360000006  available =  180000000\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(errorLine(-1)), std::string::npos);
  EXPECT_NE(readFile(dir / "big.lst").find("insufficient storage in ia()"), std::string::npos);
}

TEST(Run, FileErrors) {
  {
    TempDir dir; // no run.dat
    RunResult r = runTamos(dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("run.dat"), std::string::npos);
  }
  {
    TempDir dir; // the deck file named on line 1 does not exist
    writeFile(dir / "run.dat", "gone.dat\ngone.msk\ngone.lst\n");
    RunResult r = runTamos(dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("\n\n********************\n\n"
                         "** File I-O error==> maybe File not found! error no=     2\n"
                         "fname=gone.dat" +
                         std::string(120, ' ') + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("termination"), std::string::npos);
  }
  {
    TempDir dir; // run.dat of one line
    writeFile(dir / "d.dat", "$ 1\n");
    writeFile(dir / "run.dat", "d.dat\n");
    RunResult r = runTamos(dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("second line"), std::string::npos) << r.out;
  }
  {
    TempDir dir; // masked deck cut inside a record
    writeFile(dir / "d.dat", "$ 1\n");
    writeFile(dir / "d.msk", std::string(170, 'x'));
    writeFile(dir / "run.dat", "d.dat\nd.msk\nd.lst\n");
    RunResult r = runTamos(dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("160-byte records"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "d.ind"));
  }
  {
    TempDir dir; // missing masked deck
    writeFile(dir / "d.dat", "$ 1\n");
    writeFile(dir / "run.dat", "d.dat\nd.msk\nd.lst\n");
    RunResult r = runTamos(dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("d.msk"), std::string::npos) << r.out;
  }
}

TEST(Run, EmptyMaskedDeckAndARecordOfMaskWords) {
  TempDir dir;
  writeFile(dir / "e.dat", "no key line\n");
  writeFile(dir / "e.msk", "");
  writeFile(dir / "run.dat", "e.dat\ne.msk\ne.lst\n");
  RunResult r = runTamos(dir.path());
  EXPECT_EQ(r.status, 1); // an empty deck has no load
  EXPECT_EQ(readFile(dir / "e.ind"), "");

  // Without "$ " the key is 0: a record made of the mask words unmasks to NUL characters.
  std::string rec;
  for (int w = 0; w < 40; ++w)
    for (int b = 0; b < 4; ++b) rec.push_back(static_cast<char>(deckMask(0) >> (8 * b)));
  writeFile(dir / "e.msk", rec);
  runTamos(dir.path());
  EXPECT_EQ(readFile(dir / "e.ind"), std::string(160, '\0') + "\n");
}

// A deck cut inside its last card still masks and runs: the card's last field is short (a /forc
// value -100.0 cut to -100 reads -0.01 with its implied decimals). The last line of such a deck
// has no line end, which tamos-mask and tamos warn about, naming the line; a whole deck gets no
// such warning.
TEST(Run, DeckWhoseLastLineHasNoLineEndIsWarnedAbout) {
  // A cantilever of two beams, its tip force on the last line.
  const std::string deck =
      "$ 000017\n/node\n         1         3         1" + std::string(51, ' ') +
      "500.\n/supp\n         1111111\n/mate\n         1        -1       0.3" +
      std::string(25, ' ') + "2.0e5\n/prop\n         1         1      100.     1000.     1000.\n" +
      "/elem\n         1         2         1         1         1         2\n/anal\n"
      "         1        -1                             1         1\n"
      "/forc\n         1         3         0         0         3      -100";
  const std::string mask =
      " ** warning ** line 15 of cut.dat, its last, has no line end: the deck may have been cut"
      " short inside that card\n";
  const std::string run = " ** warning ** line      15 of the deck file cut.dat, its last, has no"
                          " line end: the deck may have been cut short inside that card\n";
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole" : "cut");
    TempDir dir;
    writeFile(dir / "cut.dat", whole ? deck + ".0\n" : deck);
    const RunResult m = runIn(dir.path(), TAMOS_MASK_EXE, {"cut.dat"});
    EXPECT_EQ(m.status, 0) << m.out;
    const RunResult r = runIn(dir.path(), TAMOS_EXE);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string lst = readFile(dir / "cut.lst");
    if (whole) {
      EXPECT_EQ(m.out.find("no line end"), std::string::npos) << m.out;
      EXPECT_EQ(r.out.find("no line end"), std::string::npos) << r.out;
      EXPECT_EQ(lst.find("no line end"), std::string::npos);
    } else {
      EXPECT_NE(m.out.find(mask), std::string::npos) << m.out;
      EXPECT_NE(r.out.find(run), std::string::npos) << r.out;
      // In the listing after its head, before the pre-scan's echo of the first keyword card.
      const auto at = lst.find(run);
      EXPECT_NE(at, std::string::npos) << lst;
      EXPECT_LT(at, lst.find("/node"));
    }
  }
}

// The files of a directory, by name, with their bytes.
std::map<std::string, std::string> filesOf(const fs::path &dir) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::directory_iterator(dir))
    files[e.path().filename().string()] = readFile(e.path());
  return files;
}

// A deck edited after it was masked once ran as it was before the edit, with its old load and
// exit status 0. The masked deck carries the digest of the deck file it was masked from: a run of
// the edited deck stops before it writes anything (status 2) and says what to run; masked again,
// the edited deck runs. A masked deck of an earlier edition, without digest, runs with a warning.
TEST(Run, DeckEditedAfterMaskingIsRefusedUntilMaskedAgain) {
  TempDir dir;
  const std::string deck = readFile(test::testDeck("sound-cantilever.dat"));
  const std::string load = "         1         3         0         0         3       10.";
  ASSERT_NE(deck.find(load), std::string::npos);
  writeFile(dir / "sc.dat", deck);
  ASSERT_EQ(runIn(dir.path(), TAMOS_MASK_EXE, {"sc.dat"}).status, 0);
  ASSERT_EQ(runTamos(dir.path()).status, 0);

  std::string edited = deck;
  edited.replace(edited.find(load), load.size(), load.substr(0, load.size() - 3) + "20.");
  writeFile(dir / "sc.dat", edited);
  const std::map<std::string, std::string> before = filesOf(dir.path());
  const RunResult stale = runTamos(dir.path());
  EXPECT_EQ(stale.status, 2) << stale.out;
  // The load of line 25 ("       10." in columns 51-60) now reads 20.: its card differs from
  // column 58 on.
  EXPECT_NE(stale.out.find(" ** file error: sc.dat has changed since it was masked into sc.msk, or"
                           " sc.msk was masked from another deck file: line 25 of sc.dat is not"
                           " the card masked for it (they differ from column 58 on)\n"
                           "    Run tamos-mask sc.dat again (the run would read the deck as it was"
                           " when it was masked).\n"),
            std::string::npos)
      << stale.out;
  EXPECT_EQ(stale.out.find("termination"), std::string::npos) << stale.out;
  EXPECT_TRUE(filesOf(dir.path()) == before) << "a file was written";

  ASSERT_EQ(runIn(dir.path(), TAMOS_MASK_EXE, {"sc.dat"}).status, 0);
  const RunResult again = runTamos(dir.path());
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(again.out.find("warning"), std::string::npos) << again.out;
  EXPECT_NE(readFile(dir / "sc.ind").find(load.substr(0, load.size() - 3) + "20."),
            std::string::npos);

  // The masked deck of an earlier edition: the cards without the digest record after them, and
  // run.dat of three lines.
  const std::string msk = readFile(dir / "sc.msk");
  writeFile(dir / "sc.msk", msk.substr(0, msk.size() - 160));
  writeFile(dir / "run.dat", "sc.dat\nsc.msk\nsc.lst\n");
  writeFile(dir / "sc.dat", deck); // a change that cannot be told
  const RunResult old = runTamos(dir.path());
  EXPECT_EQ(old.status, 0) << old.out;
  const std::string warning =
      " ** warning ** the masked deck file sc.msk holds no digest of the deck file sc.dat (it was"
      " masked by an earlier edition): a change to the deck file since cannot be told; run"
      " tamos-mask sc.dat again to have it checked\n";
  EXPECT_NE(old.out.find(warning), std::string::npos) << old.out;
  EXPECT_NE(readFile(dir / "sc.lst").find(warning), std::string::npos);
  EXPECT_NE(readFile(dir / "sc.ind").find(load.substr(0, load.size() - 3) + "20."),
            std::string::npos);
}

// A masked deck that is not the deck file's (a copy of another deck's, say) was taken for a deck
// file changed since it was masked, with no word of where. The stop now names the first line whose
// card differs and the column, or the counts of lines and cards, or says that only the bytes
// differ; one masked under another key names both keys.
TEST(Run, MaskedDeckOfAnotherDeckSaysWhereTheyPart) {
  const std::string deck = readFile(test::testDeck("sound-cantilever.dat")); // 27 lines
  std::string crlf;
  for (const char c : deck) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string head = " ** file error: sc.dat has changed since it was masked into sc.msk, or"
                           " sc.msk was masked from another deck file: ";
  struct Row {
    const char *what;
    std::string other; // the deck file that sc.msk was masked from
    std::string line;
  } rows[] = {
      {"a card more", deck + "$ a comment\n", head + "sc.dat has 27 lines, sc.msk holds 28 cards"},
      {"line ends of CR LF", crlf,
       head + "its cards are those masked, but its bytes are not (its line ends, or blanks at the"
              " ends of its lines, have changed)"},
      {"a title of another deck", std::string(deck).replace(deck.find("/titl") + 6, 1, "#"),
       head + "line 13 of sc.dat is not the card masked for it (they differ from column 1 on)"},
      {"another key", "$ 000018" + deck.substr(8),
       " ** file error: the masked deck file sc.msk was masked from a deck file whose key number"
       " (columns 3-8 of its first line) is 18, sc.dat's is 17: it was masked from another deck"
       " file, or the key of sc.dat has changed since"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    writeFile(dir / "sc.dat", row.other);
    ASSERT_EQ(runIn(dir.path(), TAMOS_MASK_EXE, {"sc.dat"}).status, 0);
    writeFile(dir / "sc.dat", deck);
    const std::map<std::string, std::string> before = filesOf(dir.path());
    const RunResult r = runTamos(dir.path());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(row.line + "\n    Run tamos-mask sc.dat again (the run would read "),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(filesOf(dir.path()) == before) << "a file was written";
  }
}

// A line longer than a card is named with its length and what the columns beyond 160 hold; a
// deck whose lines end in a carriage return alone is one line to tamos-mask, which says so.
TEST(Run, MaskToolSaysWhyALineIsNoCard) {
  const std::string deck = readFile(test::testDeck("sound-cantilever.dat"));
  std::string cr = deck;
  for (char &c : cr)
    if (c == '\n') c = '\r';
  const std::string wide = "$ 1\n" + std::string(160, ' ') + "abc\n";
  struct Row {
    const char *what;
    std::string deck, message;
  } rows[] = {
      {"three columns too many", wide,
       "tamos-mask: w.dat: line 2 is 163 columns long, longer than a card (160 columns): columns"
       " 161 to 163 hold \"abc\"; shorten the line to 160 columns (a card's fields end there)\n"},
      {"lines that end in CR alone", cr,
       "tamos-mask: w.dat: line 1 is " + std::to_string(cr.size() - 1) +
           " columns long, longer than a card (160 columns): it holds carriage returns (CR) that"
           " end no line, the first in column 9: the deck's lines end in CR alone, as some old"
           " editors write them; give it line ends of LF (tr '\\r' '\\n' < OLD.dat > NEW.dat)"
           " and mask that\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    writeFile(dir / "w.dat", row.deck);
    const RunResult m = runIn(dir.path(), TAMOS_MASK_EXE, {"w.dat"});
    EXPECT_EQ(m.status, 1);
    EXPECT_NE(m.out.find(row.message), std::string::npos) << m.out;
    EXPECT_FALSE(fs::exists(dir / "run.dat"));
  }
}

TEST(Run, MaskToolRefusesNamesRunDatCannotCarry) {
  TempDir dir;
  writeFile(dir / "a.dat.dat", "$ 1\n");
  writeFile(dir / "b.txt", "$ 1\n");
  const std::string longName = std::string(125, 'x') + ".dat";
  writeFile(dir / longName, "$ 1\n");
  writeFile(dir / "wide.dat", "$ 1\n" + std::string(161, 'x') + "\n");
  for (const std::string &name : {std::string("a.dat.dat"), std::string("b.txt"), longName,
                                  std::string("wide.dat"), std::string("missing.dat")}) {
    RunResult r = runIn(dir.path(), TAMOS_MASK_EXE, {name});
    EXPECT_NE(r.status, 0) << name;
    EXPECT_NE(r.out.find("tamos-mask:"), std::string::npos) << r.out;
  }
  EXPECT_FALSE(fs::exists(dir / "run.dat"));
  EXPECT_FALSE(fs::exists(dir / "wide.msk"));
}

// tamos runs the deck that run.dat names and takes no arguments: a deck file named on the command
// line would otherwise be ignored while the deck of the last tamos-mask ran in its place. Any
// argument is refused, before anything is written, with the way a deck is run.
TEST(Run, ArgumentsAreRefusedWithHowADeckIsRun) {
  TempDir dir;
  fs::copy_file(fs::path(TAMOS_EXAMPLES) / "cantilever.dat", dir / "cantilever.dat");
  fs::copy_file(fs::path(TAMOS_EXAMPLES) / "truss.dat", dir / "truss.dat");
  ASSERT_EQ(runIn(dir.path(), TAMOS_MASK_EXE, {"cantilever.dat"}).status, 0);
  std::vector<std::string> before;
  for (const auto &e : fs::directory_iterator(dir.path()))
    before.push_back(e.path().filename().string());
  const std::vector<std::vector<std::string>> argLists = {
      {"truss.dat"}, {"cantilever.dat"}, {"--help"}, {"-h"}, {""}, {"truss.dat", "x"}};
  for (const std::vector<std::string> &args : argLists) {
    const RunResult r = runTamos(dir.path(), args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.out.find("tamos: takes no arguments (got \"" + args[0] + "\")"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("    tamos-mask NAME.dat      (writes NAME.msk and run.dat)\n"
                         "    tamos\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("****"), std::string::npos) << r.out; // not even the start-up box
  }
  std::vector<std::string> after;
  for (const auto &e : fs::directory_iterator(dir.path()))
    after.push_back(e.path().filename().string());
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before); // no listing, no deck text file
  EXPECT_EQ(readFile(dir / "run.dat"),
            "cantilever.dat\ncantilever.msk\ncantilever.lst\ntamos-mask digest fnv1a64\n");
}

// The screen's progress lines and its termination line end with the time elapsed since the run
// started, after the texts they have without it; the listing's lines have none.
TEST(Run, ScreenLinesTellTheElapsedTimeAfterTheirTexts) {
  const std::regex progress(" Load case no\\.=    1 increment/total increments=    [1-4]/    4"
                            "  elapsed +[0-9]+\\.[0-9]{2} s");
  const std::regex normal(" Normal termination   elapsed +[0-9]+\\.[0-9]{2} s");
  const std::regex error(
      " Error termination \\*\\* error code=     3  elapsed +[0-9]+\\.[0-9]{2} s");
  // A bar along x, pulled in four increments.
  const std::string deck = "$ 1\n/node\n         1         0         0             0.\n"
                           "         2         0         0          1000.\n"
                           "/supp\n         1111111\n         2011111\n"
                           "/mate\n         1        -1       0.3                       200000.\n"
                           "/gtru\n         1         1         0         0      100.\n"
                           "/elem\n         1         0         0         1         1         2\n"
                           "/forc\n         1         2         0         0         1     1000.\n"
                           "/anal\n         5         0        0.        0.         1"
                           "         1         4\n";
  TempDir dir;
  test::writeFile(dir / "bar.dat", deck);
  ASSERT_EQ(runIn(dir.path(), TAMOS_MASK_EXE, {"bar.dat"}).status, 0);
  const RunResult r = runIn(dir.path(), TAMOS_EXE);
  ASSERT_EQ(r.status, 0) << r.out;
  int progressLines = 0, normalLines = 0;
  for (const std::string &line : test::splitLines(r.out)) {
    progressLines += std::regex_match(line, progress);
    normalLines += std::regex_match(line, normal);
  }
  EXPECT_EQ(progressLines, 4) << r.out;
  EXPECT_EQ(normalLines, 1) << r.out;
  EXPECT_EQ(readFile(dir / "bar.lst").find("elapsed"), std::string::npos);
  // Without the elapsed items the lines are the specified texts.
  EXPECT_NE(test::withoutElapsed(r.out).find(
                "\n Load case no.=    1 increment/total increments=    4/    4\n"),
            std::string::npos);
  EXPECT_NE(test::withoutElapsed(r.out).find(kNormal), std::string::npos);

  TempDir bad; // no element, no load case, no load: three input errors
  test::writeFile(bad / "e.dat", "$ 1\n/node\n         1\n");
  ASSERT_EQ(runIn(bad.path(), TAMOS_MASK_EXE, {"e.dat"}).status, 0);
  const RunResult e = runIn(bad.path(), TAMOS_EXE);
  EXPECT_EQ(e.status, 1);
  int errorLines = 0;
  for (const std::string &line : test::splitLines(e.out))
    errorLines += std::regex_match(line, error);
  EXPECT_EQ(errorLines, 1) << e.out;
  EXPECT_NE(test::withoutElapsed(e.out).find(errorLine(3)), std::string::npos);
  EXPECT_EQ(readFile(bad / "e.lst").find("elapsed"), std::string::npos);
}

} // namespace
} // namespace tamos
