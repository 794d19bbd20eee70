#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/ckpt.hpp"
#include "analysis/ckptrec.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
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

} // namespace

void wrckpt(std::FILE *unit, const Model &m, const Analysis &an, TakeHistory &take,
            const SetupResults &rows, const std::array<std::int32_t, 2> &ickpo) {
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
  if (!ok || std::fflush(unit) != 0) fileError("write", "", errno);
}

void ckpsave(const Model &m, const Analysis &an, TakeHistory &take, const SetupResults &rows,
             const RunBlocks &rb, std::int32_t icase, std::int32_t istep) {
  // A request whose load set named no load case keeps the set id in ickpo(1), which may equal
  // a case number by chance: it must never write a file.
  if (rb.ckpoUnmatched || icase != rb.ickpo[0] || istep != rb.ickpo[1]) return;
  const std::string_view field(rb.ckpfil.data(), rb.ckpfil.size());
  const std::string name(
      field.substr(0, static_cast<std::size_t>(lentrim(field, static_cast<int>(field.size())))));
  // Read back as well: the check record covers the bytes as they stand in the file.
  std::FILE *f = name.empty() ? nullptr : std::fopen(name.c_str(), "w+b");
  if (f == nullptr) fileError("create", name, name.empty() ? 0 : errno);
  lput(listing(), " now saved **");
  lput(listing(), " save file name=", field);
  wrckpt(f, m, an, take, rows, rb.ickpo);
  errno = 0;
  if (!sealFile(f)) fileError("write", name, errno);
  if (std::fclose(f) != 0) fileError("write", name, errno);
}

} // namespace tamos
