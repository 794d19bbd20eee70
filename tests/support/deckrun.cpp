/*
 * Runs a deck, and any decks it names as predecessors, in a temporary directory, reads back the
 * listing and every result file present, and checks the deck's own expectation cards against them.
 * runDeckIn fills a DeckRun with the listing text, the raw bytes of each result file keyed by
 * extension, the node and element position tables parsed from the listing, and the step list from
 * the .lid records. The accessors disp, unbalance and endForces then index the unwrapped words of
 * a result file by step and position. checkExpectations splits each "$ expect" card into words and
 * hands them to checkOne, and expectDeck joins running and checking and reports through gtest.
 */
#include "support/deckrun.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace tamos::test {

namespace fs = std::filesystem;

namespace {

// The extensions tried after NAME.ind; a file the run did not write gets no entry in
// DeckRun::files.
const char *const kResultExts[] = {".lid", ".dis", ".rld", ".frc", ".eps", ".sig",
                                   ".sta", ".nsp", ".sgs", ".ess", ".unb", ".sts"};

// Reads four bytes at `at` as a little-endian 32-bit integer: bytes 01 00 00 00 give 1. The caller
// keeps at + 4 within the string; no bound is checked here.
std::int32_t le32(const std::string &b, size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + k]);
  return static_cast<std::int32_t>(v);
}

// The data of each record of a sequential file (length, data, length).
std::vector<std::string> records(const std::string &bytes) {
  std::vector<std::string> recs;
  size_t at = 0;
  // A record needs at least its two 4-byte length words, so a trailing fragment shorter than 8
  // bytes is dropped.
  while (at + 8 <= bytes.size()) {
    const std::int32_t n = le32(bytes, at);
    // A negative length or a record running past the end stops the scan, so a truncated file
    // yields the records before the damage. For 04 00 00 00, four data bytes, 04 00 00 00 the data
    // is bytes 4..7 and the next record starts at 12.
    if (n < 0 || at + 8 + static_cast<size_t>(n) > bytes.size()) break;
    recs.push_back(bytes.substr(at + 4, static_cast<size_t>(n)));
    // Skips leading length, data and trailing length; the trailing length is not compared with the
    // leading one.
    at += static_cast<size_t>(n) + 8;
  }
  return recs;
}

// Reinterprets the bits of a result word as a 32-bit float; memcpy keeps the reinterpretation well
// defined.
float asReal(std::uint32_t w) {
  float f;
  std::memcpy(&f, &w, sizeof f);
  return f;
}

// Element id -> position, from the echo table "element nodal connections".
std::map<std::int64_t, int> elementTable(const std::string &lst) {
  std::map<std::int64_t, int> t;
  // Only the first such heading is used; without it the map is empty and every force card reports
  // its element as missing.
  const auto at = lst.find("     element nodal connections\n");
  if (at == std::string::npos) return t;
  std::istringstream in(lst.substr(at));
  std::string l;
  std::getline(in, l);
  std::getline(in, l); // column heads
  while (std::getline(in, l)) {
    std::istringstream row(l);
    int pos = 0;
    std::int64_t id = 0;
    // The first line that does not start with two integers ends the table; the first number is the
    // position, the second the user id.
    if (!(row >> pos >> id)) break;
    t[id] = pos;
  }
  return t;
}

// The integer written after the first occurrence of `label`, or 0 when the label is absent; atoi
// also gives 0 when no digits follow.
int countAfter(const std::string &lst, const std::string &label) {
  const auto at = lst.find(label);
  if (at == std::string::npos) return 0;
  return std::atoi(lst.c_str() + at + label.size());
}

bool holds(const std::string &text, const std::string &what) {
  return text.find(what) != std::string::npos;
}

} // namespace

std::map<std::int64_t, int> nodeTable(const std::string &lst) {
  std::map<std::int64_t, int> t;
  // No heading gives an empty map, which makes numnp zero in runDeckIn.
  const auto at = lst.find(" new node id refference table\n");
  if (at == std::string::npos) return t;
  std::istringstream in(lst.substr(at));
  std::string l;
  std::getline(in, l);
  // Lines are read while each holds a '('; parentheses become blanks so "12( 3 ) 40( 4 )" parses
  // as the pairs 12 3 and 40 4, user id then internal number.
  while (std::getline(in, l) && l.find('(') != std::string::npos) {
    for (char &c : l)
      if (c == '(' || c == ')') c = ' ';
    std::istringstream items(l);
    std::int64_t id = 0;
    int n = 0;
    while (items >> id >> n) t[id] = n;
  }
  return t;
}

// Unwraps every record and splits its data into 4-byte words; a record whose length is not a
// multiple of 4 loses its last 1 to 3 bytes.
std::vector<std::uint32_t> resultWords(const std::string &bytes) {
  std::vector<std::uint32_t> words;
  for (const std::string &r : records(bytes))
    for (size_t k = 0; k + 4 <= r.size(); k += 4)
      words.push_back(static_cast<std::uint32_t>(le32(r, k)));
  return words;
}

std::vector<std::map<std::int64_t, ListedRow>> listingTables(const std::string &lst,
                                                             const std::string &title) {
  std::vector<std::map<std::int64_t, ListedRow>> out;
  const std::vector<std::string> ls = splitLines(lst);
  auto blank = [](const std::string &l) { return l.find_first_not_of(' ') == std::string::npos; };
  for (size_t i = 0; i < ls.size(); ++i) {
    // Each line exactly equal to the title starts one table, so a title written once per step
    // gives one map per step, in listing order.
    if (ls[i] != title) continue;
    std::map<std::int64_t, ListedRow> t;
    // Headings and blank lines up to the first row, then rows up to the next blank line.
    size_t k = i + 1;
    // Blank is tested first, so find_first_not_of never returns npos where the character is
    // indexed.
    while (k < ls.size() && (blank(ls[k]) || !std::isdigit(static_cast<unsigned char>(
                                                 ls[k][ls[k].find_first_not_of(' ')]))))
      ++k;
    // A blank line or the end of the listing ends the table.
    for (; k < ls.size() && !blank(ls[k]); ++k) {
      std::string row = ls[k];
      for (char &ch : row)
        if (ch == 'D') ch = 'E';
      std::istringstream in(row);
      std::int64_t id = 0;
      ListedRow v{};
      in >> id;
      // Columns missing from a short row stay zero.
      for (double &x : v) in >> x;
      // A repeated id within one table keeps its last row.
      t[id] = v;
    }
    out.push_back(t);
  }
  return out;
}

std::vector<std::map<std::int64_t, ListedRow>> listedDisplacements(const std::string &lst) {
  return listingTables(lst, " /*   displacements   */");
}

std::vector<double> stepValues(const DeckRun &r, const std::string &ext, int step, std::size_t n) {
  const auto f = r.files.find(ext);
  const std::vector<std::uint32_t> w =
      f == r.files.end() ? std::vector<std::uint32_t>{} : resultWords(f->second);
  // Step k starts at word k * n: with n = 6, step 2 reads words 12..17. The max keeps a negative
  // step from wrapping before the test below.
  const std::size_t first = static_cast<std::size_t>(std::max(step, 0)) * n;
  // A missing file, negative step or too few words records a non-fatal gtest failure and returns n
  // zeros, so the caller can go on comparing.
  if (step < 0 || first + n > w.size()) {
    ADD_FAILURE() << r.name << ext << " holds no step " << step << " of " << n << " values";
    return std::vector<double>(n, 0.0);
  }
  std::vector<double> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = asReal(w[first + k]);
  return v;
}

std::string statusText(int ierr, int icase, int istep) {
  char buf[80];
  // Same layout as the text checkOne builds for a status card, each number right-aligned in eight
  // columns.
  std::snprintf(buf, sizeof buf, " ierr=%8d\n icase=%8d\n istep=%8d\n", ierr, icase, istep);
  return buf;
}

bool DeckRun::normal() const {
  // The phrase must stand between line ends with a blank on each side, so a partial match
  // elsewhere on a line does not count.
  return holds(run.out, "\n Normal termination \n");
}

int DeckRun::passes() const {
  int total = 0;
  const std::string label = " total iterations=";
  // Adds the count after every occurrence of the label; up to five characters are parsed, and stoi
  // throws if they hold no number.
  for (auto at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1))
    total += std::stoi(listing.substr(at + label.size(), 5));
  return total;
}

std::optional<int> DeckRun::errorCode() const {
  const std::string key = " Error termination ** error code=";
  // Only the first error termination line on the screen is read.
  const auto at = run.out.find(key);
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(run.out.c_str() + at + key.size());
}

int DeckRun::stepIndex(int c, int i) const {
  // A negative case selects the last step whatever i is, so with no steps the result is -1, which
  // callers treat as no such step. Otherwise the first step matching both case and increment wins.
  if (c < 0) return static_cast<int>(steps.size()) - 1;
  for (size_t k = 0; k < steps.size(); ++k)
    if (steps[k].lcase == c && steps[k].incr == i) return static_cast<int>(k);
  return -1;
}

namespace {

// Values n0 .. n0+count-1 of step `step` of a block file with `perStep` values a step.
template <size_t N>
std::array<double, N> blockValues(const DeckRun &r, const char *ext, int step, std::int64_t perStep,
                                  std::int64_t n0) {
  std::array<double, N> v{};
  const auto f = r.files.find(ext);
  // A missing file or negative step gives all zeros, and values past the end of the file stay zero
  // rather than failing.
  if (f == r.files.end() || step < 0) return v;
  const std::vector<std::uint32_t> w = resultWords(f->second);
  // For internal node 3 of a 10-node model, .dis step 1 starts at 1 * 60 + 12 = 72.
  const std::int64_t at = step * perStep + n0;
  for (size_t k = 0; k < N; ++k)
    if (at + static_cast<std::int64_t>(k) < static_cast<std::int64_t>(w.size()))
      v[k] = asReal(w[static_cast<size_t>(at) + k]);
  return v;
}

} // namespace

std::array<double, 6> DeckRun::disp(std::int64_t node, int step) const {
  // internal.at throws for a node outside the listing's node table; checkOne tests membership
  // before calling.
  return blockValues<6>(*this, ".dis", step, 6LL * numnp, 6LL * (internal.at(node) - 1));
}

std::array<double, 6> DeckRun::unbalance(std::int64_t node, int step) const {
  // Same block layout as .dis; checkOne negates these values to report a reaction.
  return blockValues<6>(*this, ".unb", step, 6LL * numnp, 6LL * (internal.at(node) - 1));
}

std::array<double, 12> DeckRun::endForces(std::int64_t elem, int step) const {
  // Each .frc step holds 12 values per element and 18 per numqb item; numqb is read from the
  // listing on every call.
  const int numqb = countAfter(listing, " numqb =");
  // With numel = 4 and numqb = 0, step 1 of the element at position 2 starts at 48 + 12 = 60.
  return blockValues<12>(*this, ".frc", step, 12LL * numel + 18LL * numqb,
                         12LL * (elemPos.at(elem) - 1));
}

DeckRun runDeckIn(const TempDir &dir, const std::string &name, const std::string &deck) {
  DeckRun r;
  r.name = name;
  r.run = runDeck(dir, name, deck);
  r.listing = readFile(dir / (name + ".lst"));
  for (const char *ext : kResultExts) {
    const fs::path p = dir / (name + ".ind" + ext);
    // Only extensions whose file exists get an entry, so files.find tells written from not
    // written.
    if (fs::exists(p)) r.files[ext] = readFile(p);
  }
  r.internal = nodeTable(r.listing);
  r.elemPos = elementTable(r.listing);
  // numnp is the size of the node table, so a listing without it gives zero values per step in
  // disp and unbalance.
  r.numnp = static_cast<int>(r.internal.size());
  r.numel = countAfter(r.listing, " numel =");
  // Each 12-byte .lid record is one step: load case, increment, load set. Records of other lengths
  // are skipped.
  if (r.files.count(".lid"))
    for (const std::string &rec : records(r.files.at(".lid")))
      if (rec.size() == 12) r.steps.push_back({le32(rec, 0), le32(rec, 4), le32(rec, 8)});
  return r;
}

namespace {

// Runs in `dir`, in order, the decks that `text` names in "$ run after FILE" cards (FILE beside
// the deck at `where`), each after the decks it names itself.
void runPredecessors(const TempDir &dir, const fs::path &where, const std::string &text,
                     int depth) {
  const std::string key = "$ run after ";
  for (const std::string &l : splitLines(text)) {
    // rfind at position 0 tests that the line starts with the key.
    if (l.rfind(key, 0) != 0) continue;
    std::string file = l.substr(key.size());
    // Trailing blanks are cut; an all-blank name becomes empty.
    file.erase(file.find_last_not_of(' ') + 1);
    const fs::path p = where.parent_path() / file;
    const std::string before = readFile(p);
    // An empty predecessor is skipped, and the depth limit stops a cycle of "run after" cards from
    // recursing without end.
    if (before.empty() || depth > 8) continue; // the run that needs it fails on its own
    // Predecessors of the predecessor run first, depth first, so each deck finds in the shared
    // directory the files its own predecessor wrote.
    runPredecessors(dir, p, before, depth + 1);
    // Its DeckRun is dropped; only the files it leaves in dir matter.
    runDeckIn(dir, p.stem().string(), before);
  }
}

} // namespace

DeckRun runDeckFile(const fs::path &deck) {
  // One directory for the whole chain, so the predecessors' files are present when the named deck
  // runs.
  TempDir dir;
  const std::string text = readFile(deck);
  runPredecessors(dir, deck, text, 0);
  return runDeckIn(dir, deck.stem().string(), text);
}

std::string withAnalysis(const std::string &deck, int niter, int kanal, double rtol) {
  // Only the first /anal card is touched; a deck without one comes back unchanged.
  const auto key = deck.find("\n/anal\n");
  if (key == std::string::npos) return deck;
  // 7 is the length of the searched text, so `at` is the first column of the card after it.
  const auto at = key + 7;
  const auto end = deck.find('\n', at);
  std::string card = deck.substr(at, end - at);
  // A card shorter than 40 columns is padded so the four 10-column fields can be replaced; columns
  // past 40 are kept.
  card.resize(std::max<size_t>(card.size(), 40), ' ');
  char f[64];
  // niter 20, kanal 1 and rtol 1e-6 give "        20         1 1.000e-06 1.000e-06".
  std::snprintf(f, sizeof f, "%10d%10d%10.3e%10.3e", niter, kanal, rtol, rtol);
  card.replace(0, 40, f);
  return deck.substr(0, at) + card + deck.substr(end);
}

fs::path testDeck(const std::string &file) {
  return fs::path(TAMOS_TEST_DECKS) / file;
}

fs::path exampleDeck(const std::string &file) {
  return fs::path(TAMOS_EXAMPLES) / file;
}

// ---------------------------------------------------------------- expectation cards

namespace {

// The words of an expectation card after "expect"; a quoted text is one word (quotes removed).
bool words(const std::string &text, std::vector<std::string> &out) {
  // Blanks separate words and a quoted text keeps its blanks as one word.
  size_t k = 0;
  while (k < text.size()) {
    if (text[k] == ' ') {
      ++k;
    } else if (text[k] == '"') {
      const size_t end = text.find('"', k + 1);
      // An unclosed quote fails the whole card, which checkExpectations reports as not understood.
      if (end == std::string::npos) return false;
      std::string q = text.substr(k + 1, end - k - 1);
      // "\n" stands for a line end: a message and the line after it.
      for (size_t at = q.find("\\n"); at != std::string::npos; at = q.find("\\n", at + 1))
        q.replace(at, 2, "\n");
      out.push_back(q);
      k = end + 1;
    } else {
      const size_t end = text.find(' ', k);
      out.push_back(text.substr(k, end == std::string::npos ? std::string::npos : end - k));
      // A word ends at the next blank or at the end of the text.
      k = end == std::string::npos ? text.size() : end;
    }
  }
  return true;
}

// The text of an expectation card after "expect", or nothing when the card is none.
std::optional<std::string> expectation(const std::string &line) {
  // The '$' must be in the first column; blanks may stand between it and "expect".
  if (line.empty() || line[0] != '$') return std::nullopt;
  size_t k = 1;
  while (k < line.size() && line[k] == ' ') ++k;
  // "expect" must be followed by a blank, so a line "$ expect" with nothing after is not a card.
  if (line.compare(k, 7, "expect ") != 0) return std::nullopt;
  std::string rest = line.substr(k + 7);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
  return rest;
}

bool number(const std::string &s, double &v) {
  if (s.empty()) return false;
  char *end = nullptr;
  v = std::strtod(s.c_str(), &end);
  // The whole word must parse and be finite, so "12x", "inf" and "nan" are rejected.
  return end == s.c_str() + s.size() && std::isfinite(v);
}

// Half a unit in the last digit that `s` is written with: 22.52 -> 0.005, 8.539e-3 -> 5e-7.
double writtenTolerance(const std::string &s) {
  // An integer such as 10000 gives 0.5; an exponent without a dot, 1e3, gives 500.
  const size_t e = s.find_first_of("eE");
  const std::string mant = s.substr(0, e);
  const int exp10 = e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1);
  const size_t dot = mant.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mant.size() - dot - 1);
  return 0.5 * std::pow(10.0, exp10 - decimals);
}

// Position 0..5 of the name in the table, or -1 for an unknown name.
int component(const std::string &name, const char *const names[6]) {
  for (int k = 0; k < 6; ++k)
    if (name == names[k]) return k;
  return -1;
}

const char *const kDispNames[6] = {"ux", "uy", "uz", "rx", "ry", "rz"};
const char *const kForceNames[6] = {"fx", "fy", "fz", "mx", "my", "mz"};

std::string fmt(double v) {
  char buf[64];
  // Seven significant digits, about the precision of the 32-bit reals in the result files.
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

// Checks one parsed expectation; false in `parsed` when the card is not understood.
Check checkOne(const std::vector<std::string> &w, const DeckRun &r, bool &parsed) {
  Check c;
  // Set first; each branch that cannot read its card sets it false and returns, both in one
  // statement through the comma operator.
  parsed = true;
  // The card's words against a pattern; nullptr stands for any word.
  auto is = [&](std::initializer_list<const char *> ws) {
    // Word counts must match exactly, so a card with extra words falls through to later patterns.
    if (w.size() != ws.size()) return false;
    size_t k = 0;
    for (const char *x : ws) {
      if (x != nullptr && w[k] != x) return false;
      ++k;
    }
    return true;
  };
  if (is({"normal", "termination"})) {
    c.ok = r.normal();
    c.detail = c.ok ? "normal termination" : "no normal termination";
    // A run without normal termination also names the error code when the screen has one.
    if (!c.ok && r.errorCode()) c.detail += ", error code " + std::to_string(*r.errorCode());
    return c;
  }
  if (is({"error", "termination", nullptr})) {
    double code = 0;
    // The code is read as a real and truncated, so "-10" and "-10.0" match the same code.
    if (!number(w[2], code)) return parsed = false, c;
    c.ok = r.errorCode() && *r.errorCode() == static_cast<int>(code);
    c.detail = r.errorCode() ? "error code " + std::to_string(*r.errorCode())
                             : (r.normal() ? "normal termination" : "no termination line");
    return c;
  }
  // The text is one quoted word; with "\n" in it, the match can span a line end.
  if (w.size() == 2 && (w[0] == "listing" || w[0] == "screen")) {
    const std::string &text = w[0] == "listing" ? r.listing : r.run.out;
    c.ok = holds(text, w[1]);
    c.detail = c.ok ? "found" : "not found";
    return c;
  }
  if (w.size() == 3 && w[0] == "no" && (w[1] == "listing" || w[1] == "screen")) {
    c.ok = !holds(w[1] == "listing" ? r.listing : r.run.out, w[2]);
    c.detail = c.ok ? "not found" : "found";
    return c;
  }
  if (is({"steps", nullptr})) {
    double n = 0;
    if (!number(w[1], n)) return parsed = false, c;
    c.ok = static_cast<double>(r.steps.size()) == n;
    c.detail = std::to_string(r.steps.size()) + " steps";
    return c;
  }
  // The status file must equal the built text exactly; atoi gives 0 for a word that is no number.
  if (is({"status", nullptr, nullptr, nullptr})) {
    const auto f = r.files.find(".sts");
    if (f == r.files.end()) {
      c.detail = "no status file";
      return c;
    }
    char want[128];
    std::snprintf(want, sizeof want, " ierr=%8d\n icase=%8d\n istep=%8d\n", std::atoi(w[1].c_str()),
                  std::atoi(w[2].c_str()), std::atoi(w[3].c_str()));
    c.ok = f->second == want;
    c.detail = "status file: " + f->second;
    // Line ends become blanks so the detail fits on one report line.
    std::replace(c.detail.begin(), c.detail.end(), '\n', ' ');
    return c;
  }
  // Values: disp / reaction NODE DOF VALUE, force ELEM END COMP VALUE, then [+- TOL] [at C/I].
  const bool nodal = w.size() >= 4 && (w[0] == "disp" || w[0] == "reaction");
  const bool force = w.size() >= 5 && w[0] == "force";
  if (!nodal && !force) return parsed = false, c;
  // Index of the value: word 3 in "disp 5 uz -22.52", word 4 in "force 3 2 my 1.0e7".
  size_t k = nodal ? 3 : 4;
  // The written tolerance is taken first and is replaced when an explicit "+-" follows.
  double value = 0, tol = writtenTolerance(w[k]);
  if (!number(w[k], value)) return parsed = false, c;
  ++k;
  if (k < w.size() && w[k] == "+-") {
    if (k + 1 >= w.size() || !number(w[k + 1], tol)) return parsed = false, c;
    k += 2;
  }
  // Without "at", the last step written.
  int step = r.stepIndex();
  if (k < w.size()) {
    int lc = 0, inc = 0;
    // "at" must be the last two words, with two integers split by '/'.
    if (w[k] != "at" || k + 2 != w.size() || std::sscanf(w[k + 1].c_str(), "%d/%d", &lc, &inc) != 2)
      return parsed = false, c;
    step = r.stepIndex(lc, inc);
  } else if (k != w.size()) {
    return parsed = false, c;
  }
  // stepIndex gives -1 when there are no steps or no step matches the case and increment.
  if (step < 0) {
    c.detail = "no such step in the result files";
    return c;
  }
  double id = 0;
  // The id is parsed as a real and truncated, so "5.0" names node 5.
  if (!number(w[1], id)) return parsed = false, c;
  double got = 0;
  if (nodal) {
    const bool react = w[0] == "reaction";
    // Reactions use the force names fx..mz, displacements ux..rz.
    const int d = component(w[2], react ? kForceNames : kDispNames);
    if (d < 0) return parsed = false, c;
    const auto n = static_cast<std::int64_t>(id);
    // Membership is tested first because disp and unbalance look the node up with map::at, which
    // throws.
    if (!r.internal.count(n)) {
      c.detail = "node " + w[1] + " is not in the listing's node table";
      return c;
    }
    got = react ? -r.unbalance(n, step)[static_cast<size_t>(d)]
                : r.disp(n, step)[static_cast<size_t>(d)];
  } else {
    const int d = component(w[3], kForceNames);
    // The end must be written exactly "1" or "2".
    if (d < 0 || (w[2] != "1" && w[2] != "2")) return parsed = false, c;
    const auto e = static_cast<std::int64_t>(id);
    if (!r.elemPos.count(e)) {
      c.detail = "element " + w[1] + " is not in the listing's element table";
      return c;
    }
    // End 2 follows end 1's six values, so end 2 my is index 6 + 4 = 10.
    got = r.endForces(e, step)[static_cast<size_t>(6 * (w[2] == "2") + d)];
  }
  // With -22.52 written and tolerance 0.005, values from -22.525 to -22.515 pass.
  c.ok = std::abs(got - value) <= tol;
  c.detail = "got " + fmt(got) + ", expected " + fmt(value) + " +- " + fmt(tol);
  return c;
}

} // namespace

// Counts the same cards checkExpectations visits, understood or not.
int countExpectations(const std::string &deck) {
  int n = 0;
  for (const std::string &l : splitLines(deck))
    if (expectation(l)) ++n;
  return n;
}

std::vector<Check> checkExpectations(const std::string &deck, const DeckRun &r) {
  std::vector<Check> out;
  // Lines count from 1, matching the deck file when the text is its content.
  int line = 0;
  for (const std::string &l : splitLines(deck)) {
    ++line;
    const auto e = expectation(l);
    if (!e) continue;
    std::vector<std::string> w;
    // A card the word split rejects never reaches checkOne.
    bool parsed = words(*e, w);
    Check c;
    if (parsed) c = checkOne(w, r, parsed);
    if (!parsed) {
      c.ok = false;
      c.detail = "expectation not understood";
    }
    c.line = line;
    c.card = l;
    out.push_back(c);
  }
  return out;
}

DeckRun expectDeck(const fs::path &deck) {
  const std::string text = readFile(deck);
  // A deck without cards is reported but still runs.
  EXPECT_GT(countExpectations(text), 0) << deck << " states no expectation";
  DeckRun r = runDeckFile(deck);
  // Each failing card prints file, line, card and finding, followed by the whole screen output of
  // the run.
  for (const Check &c : checkExpectations(text, r))
    EXPECT_TRUE(c.ok) << deck.filename().string() << ":" << c.line << ": " << c.card << "\n  "
                      << c.detail << "\n"
                      << (c.ok ? "" : r.run.out);
  return r;
}

} // namespace tamos::test
