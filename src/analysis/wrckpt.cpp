#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "analysis/ckpt.hpp"
#include "analysis/ckptrec.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"

namespace tamos {

using namespace ckptdetail;

namespace {

[[noreturn]] void fileError(const char *what, const std::string &name, int err) {
  std::string line = std::string(" ** file error: cannot ") + what + " the check point file";
  if (!name.empty()) line += " " + name;
  if (err != 0) line += std::string(" (") + std::strerror(err) + ")";
  stopRun(StopTo::both, {line});
}

// A new file beside `name` that no other file holds: name.PID.tmp, or name.PID-K.tmp when that
// one is left over. The descriptor, or -1 with errno.
int createTemporary(const std::string &name, std::string &tmp) {
  const std::string stem = name + "." + std::to_string(::getpid());
  for (int k = 0; k < 100; ++k) {
    tmp = stem + (k == 0 ? "" : "-" + std::to_string(k)) + ".tmp";
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Flushes the directory that holds `name`, so that a rename in it lasts. Some file systems cannot
// flush a directory; the file itself is on the device by then, so that is no failure.
void syncDirectory(const std::string &name) {
  std::string dir = std::filesystem::path(name).parent_path().string();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Whether `file` is a temporary name that createTemporary gives beside `base` (base.PID.tmp or
// base.PID-K.tmp); its PID into pid when it is.
bool temporaryOf(const std::string &file, const std::string &base, long long &pid) {
  const std::string tail = ".tmp";
  if (file.size() <= base.size() + 1 + tail.size() || file.compare(0, base.size(), base) != 0 ||
      file[base.size()] != '.' || file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string mid = file.substr(base.size() + 1, file.size() - base.size() - 1 - tail.size());
  const std::size_t dash = mid.find('-');
  const std::string digits = mid.substr(0, dash);
  const std::string k = dash == std::string::npos ? std::string("1") : mid.substr(dash + 1);
  auto allDigits = [](const std::string &t) {
    return !t.empty() && t.size() <= 9 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!allDigits(digits) || !allDigits(k)) return false;
  pid = std::stoll(digits);
  return pid > 0;
}

} // namespace

void ckpclean(const RunBlocks &rb) {
  namespace fs = std::filesystem;
  const std::string name = rb.checkPointFile();
  if (name.empty()) return;
  const fs::path path(name);
  const std::string base = path.filename().string();
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    long long pid = 0;
    const std::string file = it->path().filename().string();
    if (!temporaryOf(file, base, pid) || !it->is_regular_file(ec)) continue;
    // A process that exists, or may (another user's), keeps its file.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code rm;
    if (fs::remove(it->path(), rm))
      lput(listing(), " ** removed ", (dir / file).lexically_normal().string(),
           ", a check point left unfinished by a run whose process is gone");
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
  const std::string name = rb.checkPointFile();
  if (name.empty()) fileError("create", name, 0);
  // The file is written whole under a temporary name and only then takes the place of the old
  // one: a run that stops on the way, or a device that fills, leaves the old check point as it
  // was. Read back as well: the check record covers the bytes as they stand in the file.
  std::string tmp;
  const int fd = createTemporary(name, tmp);
  if (fd < 0) fileError("create", name, errno);
  std::FILE *f = ::fdopen(fd, "w+b");
  if (f == nullptr) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    fileError("create", name, err);
  }
  lput(listing(), " now saved **");
  lput(listing(), " save file name=", std::string_view(rb.ckpfil.data(), rb.ckpfil.size()));
  errno = 0;
  bool ok = wrckpt(f, m, an, take, rows, run, rb.ickpo) && sealFile(f) && ::fsync(fd) == 0;
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tmp.c_str(), name.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    fileError("write", name, err);
  }
  syncDirectory(name);
  return true;
}

} // namespace tamos
