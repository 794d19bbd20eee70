// doccodes DOC [--strict]
//
// Writes the table of termination codes of the user documentation DOC (docs/codes.md) from the
// rows of src/common/termcodes.hpp: the lines from the marker "<!-- termination codes" to the
// marker "<!-- end of termination codes" are replaced by the table the rows make. The build runs
// it, so that a new code's row is all the documentation needs. The file is written only when its
// table differs, and then whole, under a temporary name first. With --strict a table that had to
// be written is also a failure (status 1), as a warning is in a build with warnings as errors:
// the documentation that was committed did not follow the rows.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/termcodes.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBegin = "<!-- termination codes";
constexpr std::string_view kEnd = "<!-- end of termination codes";

int fail(const std::string &msg) {
  std::fprintf(stderr, "doccodes: %s\n", msg.c_str());
  return 1;
}

bool startsWith(const std::string &line, std::string_view prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

// A table cell holds no column bar and no line end.
bool fitsACell(std::string_view s) {
  return s.find_first_of("|\n") == std::string_view::npos;
}

std::string table() {
  std::string t;
  t += std::string(kBegin) + ": written by the build from src/common/termcodes.hpp -->\n";
  t += "| Code | Meaning | Usual cure |\n";
  t += "| --- | --- | --- |\n";
  for (const tamos::TermRow &r : tamos::kTermCodes) {
    t += "| " + std::string(r.label) + " | " + std::string(r.reason) + " | " + std::string(r.cure) +
         " |\n";
  }
  t += std::string(kEnd) + " -->\n";
  return t;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string_view(argv[2]) != "--strict"))
    return fail("usage: doccodes DOC [--strict]");
  const fs::path doc = argv[1];
  const bool strict = argc == 3;
  for (const tamos::TermRow &r : tamos::kTermCodes)
    if (!fitsACell(r.label) || !fitsACell(r.reason) || !fitsACell(r.cure))
      return fail("the row of " + std::string(r.label) + " holds a '|' or a line end");

  std::ifstream in(doc, std::ios::binary);
  if (!in) return fail("cannot read " + doc.string());
  std::ostringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();

  // The file's lines before the table, the table, and the lines after it.
  std::string before, after, old;
  int state = 0; // 0 before, 1 in, 2 after
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string &to = state == 0 ? before : (state == 1 ? old : after);
    if (state == 0 && startsWith(line, kBegin)) {
      state = 1;
      old += line + "\n";
    } else if (state == 1 && startsWith(line, kEnd)) {
      old += line + "\n";
      state = 2;
    } else {
      to += line + "\n";
    }
  }
  if (state != 2) return fail(doc.string() + " has no table of codes between its two markers");

  const std::string now = table();
  if (now == old) return 0;
  const fs::path tmp = doc.string() + ".new";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << before << now << after;
    out.close();
    if (!out) return fail("cannot write " + tmp.string());
  }
  std::error_code ec;
  fs::rename(tmp, doc, ec);
  if (ec) return fail("cannot replace " + doc.string() + ": " + ec.message());
  std::fprintf(stderr,
               "doccodes: the table of termination codes in %s was written anew from "
               "src/common/termcodes.hpp%s\n",
               doc.string().c_str(), strict ? " (commit it)" : "");
  return strict ? 1 : 0;
}
