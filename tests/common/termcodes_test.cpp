// The termination codes against the program and its documentation: the table of docs/codes.md
// is the table of common/termcodes.hpp, every fixed code is set by some routine of the program,
// and no routine sets a code that is not in the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/termcodes.hpp"
#include "support/testutil.hpp"

namespace tamos {
namespace {

namespace fs = std::filesystem;

const fs::path kSrc = fs::path(TAMOS_DOCS) / ".." / "src";
const fs::path kTable = kSrc / "common" / "termcodes.hpp";

// The documentation's rows, as the table of codes writes them.
std::vector<std::string> expectedRows() {
  std::vector<std::string> rows;
  for (const TermRow &r : kTermCodes)
    rows.push_back("| " + std::string(r.label) + " | " + std::string(r.reason) + " | " +
                   std::string(r.cure) + " |");
  return rows;
}

TEST(TerminationCodes, TheDocumentationsTableIsTheEnumerations) {
  const std::vector<std::string> lines =
      test::splitLines(test::readFile(fs::path(TAMOS_DOCS) / "codes.md"));
  std::vector<std::string> inDoc;
  bool in = false;
  for (const std::string &l : lines) {
    if (l.rfind("<!-- termination codes", 0) == 0) {
      in = true;
    } else if (l.rfind("<!-- end of termination codes", 0) == 0) {
      in = false;
    } else if (in && l.rfind("| ", 0) == 0 && l.rfind("| Code |", 0) != 0 &&
               l.rfind("| ---", 0) != 0) {
      inDoc.push_back(l);
    }
  }
  const std::vector<std::string> expected = expectedRows();
  std::string text;
  for (const std::string &r : expected) text += r + "\n";
  EXPECT_EQ(inDoc, expected) << "docs/codes.md should list, between its markers:\n" << text;
}

// Every source file of the program but the table itself.
std::vector<fs::path> sources() {
  std::vector<fs::path> files;
  for (const auto &e : fs::recursive_directory_iterator(kSrc)) {
    const std::string ext = e.path().extension().string();
    if ((ext == ".cpp" || ext == ".hpp") && !fs::equivalent(e.path(), kTable))
      files.push_back(e.path());
  }
  return files;
}

TEST(TerminationCodes, EveryCodeOfTheTableIsOneTheProgramCanEndWith) {
  std::map<std::string, std::int32_t> names;
  for (const TermRow &r : kTermCodes)
    if (r.kind == TermKind::fixed) names[std::string(r.name)] = code(r.code);
  ASSERT_EQ(names.size(), kTermCodes.size() - 2) << "one enumerator for each fixed row";
  for (const auto &[name, value] : names)
    EXPECT_EQ(std::to_string(value), std::string(termRow(value, true)->label)) << name;

  std::set<std::int32_t> set;
  for (const fs::path &f : sources()) {
    const std::string text = test::readFile(f);
    for (const auto &[name, value] : names)
      if (text.find("TermCode::" + name) != std::string::npos) set.insert(value);
  }
  for (const auto &[name, value] : names) {
    if (value != code(TermCode::normal)) {
      EXPECT_TRUE(set.count(value)) << "no routine ends a run with " << value;
    }
  }
}

// A code written as a number where the program sets an error word or notes an element's fault:
// every code the program ends with is an enumerator of the table (counts grow by +=).
TEST(TerminationCodes, EveryCodeTheProgramSetsIsInTheTable) {
  const std::regex literal(
      R"((\bierr\s*=\s*-?[1-9]\d*\s*;)|(\.note\(\s*-?\d)|(\bstatus\s*=\s*-\d))");
  for (const fs::path &f : sources()) {
    int n = 0;
    for (const std::string &l : test::splitLines(test::readFile(f))) {
      ++n;
      const auto comment = l.find("//");
      const std::string code = l.substr(0, comment);
      EXPECT_FALSE(std::regex_search(code, literal))
          << f.lexically_relative(kSrc).string() << ":" << n << ": " << l;
    }
  }
}

} // namespace
} // namespace tamos
