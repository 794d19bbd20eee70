// The files a run writes, checked before it writes any (chkfiles), and those of an earlier run
// removed when it starts writing (rmfiles).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/runfiles.hpp"
#include "common/stop.hpp"
#include "control/control.hpp"

namespace tamos {

namespace {

namespace fs = std::filesystem;

// A file written beside the deck text file: its name and how the messages call it.
struct Beside {
  std::string name;
  std::string_view kind;
};

// The deck text file and every file the run writes beside it.
std::vector<Beside> besideFiles(const std::string &textName) {
  std::vector<Beside> files{{textName, deckTextFileKind("")}};
  for (const std::string_view suffix : kDeckTextSuffixes)
    files.push_back({textName + std::string(suffix), deckTextFileKind(suffix)});
  return files;
}

// Where a name is written, as one path: its directory as the file system resolves it, and its
// last part (after following the links of the name itself when `follow`).
fs::path whereWritten(const std::string &name, bool follow) {
  std::error_code ec;
  const fs::path abs = fs::absolute(follow ? writtenPath(name) : name, ec);
  if (ec) return fs::path(name).lexically_normal();
  const fs::path dir = fs::weakly_canonical(abs.parent_path(), ec);
  return ec ? abs.lexically_normal() : dir / abs.filename();
}

std::string linkText(const std::string &name) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(name.c_str(), buf, sizeof buf);
  return n < 0 ? std::string("?") : std::string(buf, static_cast<std::size_t>(n));
}

FileId idOf(const struct stat &st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

const RunFile *oneOf(const struct stat &st, std::span<const RunFile> files) {
  const FileId id = idOf(st);
  for (const RunFile &f : files)
    if (f.id == id) return &f;
  return nullptr;
}

[[noreturn]] void stop(const std::string &line, const std::string &cure) {
  stopRun(StopTo::screen, {" ** file error: " + line, "    " + cure});
}

const char *const kOwnName = "Give the listing a file of its own on line 3 of run.dat (tamos-mask"
                             " names it NAME.lst beside the deck file NAME.dat).";

std::string restartNamed(const RestartName &r) {
  return r.name + " of /" + std::string(r.keyword) + " on line " + std::to_string(r.line);
}

// A file the deck restarts from that is one of the files written beside the deck text file, by
// its name or as a file: the run would remove it when it starts, before it is read, and write its
// own file there.
void restartApart(const RestartName &r, std::span<const Beside> beside) {
  const fs::path where = whereWritten(r.name, true);
  struct stat rs {};
  const bool exists = ::stat(r.name.c_str(), &rs) == 0;
  for (const Beside &b : beside) {
    struct stat bs {};
    const bool same =
        where == whereWritten(b.name, false) || (exists && ::lstat(b.name.c_str(), &bs) == 0 &&
                                                 !S_ISLNK(bs.st_mode) && idOf(bs) == idOf(rs));
    if (!same) continue;
    const std::string &deckText = beside.front().name;
    std::string cure = "A file to restart from needs a name apart from the deck text file ";
    cure += deckText;
    cure += " and the files beside it (" + deckText + ".*): rename it (mv " + r.name + " ";
    cure += deckText.substr(0, deckText.size() - 4); // r.ckp beside r.ind
    cure += ".ckp, say) and name that on /" + std::string(r.keyword) + ".";
    stop("the restart file " + restartNamed(r) + " is " + std::string(b.kind) + " " + b.name +
             " of this run, which the run removes when it starts and then writes anew",
         cure);
  }
}

} // namespace

void chkfiles(const std::string &textName, const std::string &listing,
              std::span<const RunFile> inputs, std::span<const RestartName> restarts) {
  const std::vector<Beside> beside = besideFiles(textName);
  for (const RestartName &r : restarts) restartApart(r, beside);

  // Each is removed when the run starts and made anew (rmfiles): it may be a regular file (of any
  // number of names: only this name goes) or missing. A link would lead the run to write, or to
  // remove, a file that is not its own; a named pipe or a device was put there for some other use.
  for (const Beside &b : beside) {
    // A name that cannot be looked at is left to the locks of its directory and to its open,
    // which say why.
    struct stat st {};
    if (::lstat(b.name.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode))
      stop(std::string(b.kind) + " " + b.name + ", which this run writes, is a symbolic link to " +
               linkText(b.name) + ": the run would write through it into a file not its own",
           "A run writes its deck text, model, result and status files as files of its own beside"
           " the deck text file: remove the link and run again.");
    if (const std::string why = notRegular(st, Devices::none); !why.empty())
      stop("cannot write " + std::string(b.kind) + " " + b.name + ": it " + why,
           "A run writes its deck text, model, result and status files into regular files:"
           " remove it and run again.");
    if (const RunFile *in = oneOf(st, inputs))
      stop(std::string(b.kind) + " " + b.name + ", which this run writes, is the same file as " +
               in->named + ": writing it would destroy that",
           "Give the run's inputs names of their own in run.dat (tamos-mask NAME.dat names them"
           " NAME.dat and NAME.msk, and the run writes NAME.ind and NAME.ind.*).");
  }

  // The listing is written through its links, into a regular file of one name or the null device.
  if (listing.empty()) return; // its open says so
  struct stat st {};
  if (::stat(listing.c_str(), &st) == 0) {
    if (const std::string why = notRegular(st, Devices::discarding); !why.empty())
      stop("cannot write the listing file " + listing + ": it " + why,
           "A listing is written into a regular file, or discarded on /dev/null.");
    if (S_ISREG(st.st_mode)) {
      if (const RunFile *in = oneOf(st, inputs))
        stop("the listing file " + listing + " is the same file as " + in->named +
                 ": the listing would be written over it",
             kOwnName);
      if (st.st_nlink > 1)
        stop("cannot write the listing file " + listing + ": it is a file of " +
                 std::to_string(st.st_nlink) +
                 " names (hard links), which writing it would change under its other names too",
             "Remove " + listing + " (the file stays under its other names) and run again.");
    }
  }
  if (S_ISCHR(st.st_mode)) return;
  const fs::path where = whereWritten(listing, true);
  for (const Beside &b : beside)
    if (where == whereWritten(b.name, false))
      stop("the listing file " + listing + " is " + std::string(b.kind) + " " + b.name +
               " of this run: the one would be written over the other",
           kOwnName);
  // One that does not exist yet, named as a restart file is: the run would read its own listing.
  for (const RestartName &r : restarts)
    if (where == whereWritten(r.name, true))
      stop("the listing file " + listing + " is the restart file " + restartNamed(r) +
               ": the listing would be written over it",
           kOwnName);
}

OpenedFile openListing(const std::string &listing, std::span<const RunFile> inputs,
                       const std::string &textName, RunLocks *locks) {
  // Kept as it is until the file opened is known to be the run's own.
  OpenedFile f = openOutput(
      listing,
      {.follow = true, .devices = Devices::discarding, .notOneOf = inputs, .empty = false});
  if (f.fd < 0)
    stopRunWithCure(StopTo::screen,
                    " ** file error: cannot write the listing file " + listing + ": " + f.why,
                    fileCure(f.err, listing, true));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return f; // a device that discards
  auto refuse = [&](const std::string &line, const std::string &cure) {
    ::close(f.fd);
    stop(line, cure);
  };
  for (const Beside &b : besideFiles(textName))
    if (struct stat bs{}; ::lstat(b.name.c_str(), &bs) == 0 && idOf(bs) == f.id)
      refuse("the listing file " + listing + " is " + std::string(b.kind) + " " + b.name +
                 " of this run: the one would be written over the other",
             kOwnName);
  // The directory where the file opened is must be the run's: where the name leads now is
  // locked, and it must be the file opened (a link put at the name between the checks and the
  // open led the open into another directory, maybe another run's).
  const std::string path = writtenPath(listing);
  if (locks != nullptr) locks->take({path});
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0 || idOf(now) != f.id)
    refuse("the listing file " + listing + " changed while the run opened it (it leads to " + path +
               " now, which is not the file opened): another program is changing it",
           "Run again once nothing else changes the listing's name.");
  if (::ftruncate(f.fd, 0) != 0) {
    const int err = errno;
    ::close(f.fd);
    stopRunWithCure(StopTo::screen,
                    " ** file error: cannot write the listing file " + listing + ": " +
                        std::strerror(err),
                    fileCure(err, listing, true));
  }
  return f;
}

void rmfiles(const std::string &textName) {
  // The status file vouches for the result files: it goes before them. The step list then, without
  // which the block files hold no step that can be found; the deck text file, which the run
  // writes anew at once, last.
  std::vector<Beside> files = besideFiles(textName);
  std::reverse(files.begin(), files.end());
  const auto list = std::find_if(files.begin(), files.end(),
                                 [](const Beside &b) { return b.name.ends_with(kStepListSuffix); });
  std::rotate(files.begin() + 1, list, list + 1);
  for (const Beside &b : files) {
    if (::unlink(b.name.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) continue;
    const int err = errno;
    // A directory that the run may not change keeps the file; emptied, it holds nothing of the run
    // before (a regular file only: its name is no link, chkfiles has seen to that).
    const int fd =
        ::open(b.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    const bool emptied = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         st.st_nlink == 1 && ::ftruncate(fd, 0) == 0;
    if (fd >= 0) ::close(fd);
    if (!emptied)
      stopRun(StopTo::both,
              {" ** file error: cannot remove " + std::string(b.kind) + " " + b.name +
                   " of an earlier run: " + std::strerror(err),
               "    A run removes the files it writes beside the deck text file when it starts,"
               " so that none of an earlier run is taken for one of its own."});
  }
}

} // namespace tamos
