#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "analysis/ckpt.hpp"
#include "analysis/ckptrec.hpp"
#include "common/fortfmt.hpp"
#include "common/replace.hpp"
#include "common/runfiles.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"

namespace tamos {

using namespace ckptdetail;

namespace {

[[noreturn]] void fileError(const char *what, const std::string &name, int err) {
  std::string line = std::string(" ** file error: cannot ") + what + " the check point file";
  if (!name.empty()) line += " " + name;
  if (err != 0) line += std::string(" (") + std::strerror(err) + ")";
  stopRunWithCure(StopTo::both, line, fileCure(err, name, std::string_view(what) != "read"));
}

// The bound of the process ids of the system (pid_max: every id is below it); 2^22, the largest
// the kernel allows, when the system does not say.
long long pidLimit() {
  long long limit = 0;
  if (std::FILE *f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
    if (std::fscanf(f, "%lld", &limit) != 1) limit = 0;
    std::fclose(f);
  }
  return limit > 1 ? limit : 1LL << 22;
}

// Whether the file `name` (not followed if it is a link) is a regular file that begins as a
// check point does; its identity into st when it is.
bool unfinishedCheckPoint(const std::string &name, struct stat &st) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[4 + kHeaderBytes + 4];
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const ssize_t n = regular ? ::pread(fd, head, sizeof head, 0) : -1;
  ::close(fd);
  return n > 0 && beginsWithHeader(head, static_cast<std::size_t>(n));
}

} // namespace

void ckpclean(const RunBlocks &rb) {
  namespace fs = std::filesystem;
  const ReplaceTarget target = replaceTarget(rb.checkPointFile());
  if (target.path.empty()) return;
  const fs::path path(target.path);
  const std::string base = path.filename().string();
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const long long limit = pidLimit();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    long long pid = 0;
    const std::string file = it->path().filename().string();
    // Only a name that createBeside gives, with a number that can be a process here.
    if (!besideName(file, base, pid) || pid < 1 || pid >= limit) continue;
    // A process that exists, or may (another user's), keeps its file.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    // A link is never followed nor removed; a file that does not begin with a check-point header
    // is not one that a run wrote.
    const std::string shown = (dir / file).lexically_normal().string();
    struct stat st {
    }, now{};
    if (!unfinishedCheckPoint(it->path().string(), st)) continue;
    if (::lstat(it->path().c_str(), &now) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino)
      continue; // replaced since it was read
    if (::unlink(it->path().c_str()) != 0) continue;
    const std::string line =
        " ** removed " + shown + ", a check point left unfinished by a run whose process is gone";
    fput(screenAndListing(), "(a)", line);
  }
}

bool wrckpt(std::FILE *unit, const Model &m, const Analysis &an, TakeHistory &take,
            const SetupResults &rows, const CheckPointRun &run,
            const std::array<std::int32_t, 2> &ickpo) {
  const Counts c = currentCounts(m, rows);
  std::array<std::int32_t, kHeaderWords> h = header(ickpo, c);
  bool ok = writeRecord(unit, {Piece{h.data(), kHeaderBytes}});

  lput(listing(), " check point file parameter **");
  fput(listing(),
       "(' numnp=',i10,' numel=',i10,'numqb=',i10,'numels=',i10,/,' numspc=',i10,' numcel=',"
       "i10,/,' numgap=',i10,' numns=',i10,' numrod=',i10,' nrlink=',i10,/,' numndeq=',i10)",
       c.numnp, c.numel, c.numqb, c.numels, c.numspc, c.numcel, c.numgap, c.numns, c.numrod,
       c.nrlink, c.numndeq);

  const Plan p = makePlan(c, m, an, &take);
  for (int k = 0; k < p.count && ok; ++k) {
    const Rec &r = p.rec[k];
    switch (r.pieces) {
    case 1:
      ok = writeRecord(unit, {r.piece[0]});
      break;
    case 2:
      ok = writeRecord(unit, {r.piece[0], r.piece[1]});
      break;
    default:
      ok = writeRecord(unit, {r.piece[0], r.piece[1], r.piece[2], r.piece[3]});
      break;
    }
  }
  ok = ok && writePrint(unit, run.print);
  ok = ok && writeIncrement(unit, an.ddisp, c.numnp, run.forceScale);
  if (c.numels > 0) ok = ok && writeDrill(unit, an.shdrl, c.numels);
  return ok && std::fflush(unit) == 0;
}

bool ckpsave(const Model &m, const Analysis &an, TakeHistory &take, const SetupResults &rows,
             const RunBlocks &rb, const CheckPointRun &run, std::int32_t icase,
             std::int32_t istep) {
  // A request whose load set named no load case keeps the set id in ickpo(1), which may equal
  // a case number by chance: it must never write a file.
  if (rb.ckpoUnmatched || icase != rb.ickpo[0] || istep != rb.ickpo[1]) return false;
  const std::string given = rb.checkPointFile();
  if (given.empty()) fileError("create", given, 0);
  // A name that is a symbolic link is written through: the file it leads to takes the check point
  // and the link stays. The name was checked when the deck was read; one that has changed since
  // so that it cannot be written stops the run.
  const ReplaceTarget target = replaceTarget(given);
  if (target.path.empty())
    stopRun(StopTo::both, {" ** file error: cannot create the check point file " + given + ": it " +
                           target.refusal});
  const std::string &name = target.path;
  // The file is written whole under a temporary name and only then takes the place of the old
  // one: a run that stops on the way, or a device that fills, leaves the old check point as it
  // was. Read back as well: the check record covers the bytes as they stand in the file.
  std::string tmp;
  const int fd = createBeside(name, tmp);
  if (fd < 0) fileError("create", given, errno);
  std::FILE *f = ::fdopen(fd, "w+b");
  if (f == nullptr) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    fileError("create", given, err);
  }
  lput(listing(), " now saved **");
  lput(listing(), " save file name=", std::string_view(rb.ckpfil.data(), rb.ckpfil.size()));
  errno = 0;
  bool ok = wrckpt(f, m, an, take, rows, run, rb.ickpo) && sealFile(f);
  int err = errno;
  if (!closeWhole(f) && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tmp.c_str(), name.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    fileError("write", given, err);
  }
  syncDirectoryOf(name);
  return true;
}

} // namespace tamos
