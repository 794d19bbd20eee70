// The check-point request of an incremental analysis, checked once the deck is read: a file name
// that is one of the run's own files would replace that file, one that cannot take a check point
// (a dangling link, a directory, a directory that does not exist or cannot be written in) would
// stop the run when the check point is due, and a step that the load cases do not have would
// write nothing. The restart request of an incremental analysis must name its file.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/fortfmt.hpp"
#include "common/replace.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {

namespace fs = std::filesystem;

// The file a name stands for in the working directory, as the file system resolves it: absolute,
// every symbolic link of the part that exists followed, "." and ".." taken out.
fs::path resolved(const std::string &name) {
  std::error_code ec;
  const fs::path abs = fs::absolute(name, ec);
  if (ec) return fs::path(name).lexically_normal();
  const fs::path p = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : p;
}

// Whether two names stand for one file: the same resolved path, or one existing file (a hard link
// to it included).
bool sameFile(const std::string &a, const std::string &b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return resolved(a) == resolved(b);
}

// The run's own file that `name` stands for, said as the message says it; empty when none.
std::string ownFile(const std::string &name, const RunFiles &f) {
  struct Own {
    std::string name;
    std::string what;
  };
  std::vector<Own> own = {{"run.dat", "the run file"},
                          {f.deck, "the deck file"},
                          {f.masked, "the masked deck file"},
                          {f.listing, "the listing"},
                          {f.deckText, "the deck text file"}};
  if (!f.deckText.empty())
    for (const std::string_view suffix : kDeckTextSuffixes)
      own.push_back({f.deckText + std::string(suffix), suffix == kModelFileSuffix ? "the model file"
                                                       : suffix == kStatusFileSuffix
                                                           ? "the status file"
                                                           : "a result file"});
  for (const Own &o : own)
    if (sameFile(name, o.name)) return o.what + " " + o.name;
  return {};
}

} // namespace

void chkckpo(DeckState &s, const AnalysisControls &ac) {
  const RunBlocks &rb = s.rb;
  // The linear analysis ignores the request (and says so).
  if (rb.ckpoLine == 0 || ac.kanal == -1) return;
  const Model &m = s.m;
  TextUnit &lst = listing();
  auto error = [&](const std::string &line) {
    fput(lst, "(a)", line);
    putCardLine(rb.ckpoLine);
    ++s.ierr;
  };

  const std::string name = rb.checkPointFile();
  if (name.empty())
    error(" ** error ** /ckpo gives no check-point file name (columns 31-70)");
  else if (const std::string own = ownFile(name, rb.files); !own.empty())
    error(" ** error ** /ckpo: the check-point file " + name + " is " + own +
          " of this run, which the check point would replace");
  else if (const ReplaceTarget target = replaceTarget(name); target.path.empty())
    error(" ** error ** /ckpo: the check-point file " + name + " " + target.refusal +
          ": no check point could be written");

  // The request names a load set; the check point is written at an increment of the first load
  // case of that set.
  if (s.cp.nlcase < 1) return; // no load case at all is an error of its own
  const std::int32_t c = m.firstCaseOf(rb.ickpo[0]);
  if (c == 0) {
    error(fstr("(' ** error ** /ckpo names load set',i8,', which no load case of /anal applies:"
               " no check point could be written')",
               rb.ickpo[0]));
    return;
  }
  const std::int32_t n = m.loadCase(c).increments();
  if (rb.ickpo[1] < 1 || rb.ickpo[1] > n)
    error(fstr("(' ** error ** /ckpo names increment',i8,' of load case',i5,' (load set',i8,"
               "'), which has',i8,' increments: no check point could be written')",
               rb.ickpo[1], c, rb.ickpo[0], n));
}

void chkrest(DeckState &s, const AnalysisControls &ac) {
  // The linear analysis ignores the request (and says so when it names a file).
  if (s.rb.restLine == 0 || ac.kanal == -1 || !s.rb.restartFile().empty()) return;
  fput(listing(), "(' ** error ** /',a4,' gives no restart file name (columns 11-50)')",
       ac.irest == 1 ? "rest" : "init");
  putCardLine(s.rb.restLine);
  ++s.ierr;
}

} // namespace tamos
