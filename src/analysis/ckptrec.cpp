/*
 * Reads and writes the framed records of the check-point file and checks its integrity. makePlan
 * lays out records 2 to 28 as pieces bound to the arrays of the model, the analysis and the take
 * history, or as bare byte counts when no history is given. writeRecord frames each record with
 * its byte length before and after it, and sealFile appends the check record with the CRC-32 of
 * every earlier byte. On reading, scanFraming walks the length fields once into a Framing,
 * checkSeal recomputes the CRC over the span the seal names, and readAt fetches data by file
 * position; otherModel, damaged and framingFault set the error codes and word the messages.
 */
#include "analysis/ckptrec.hpp"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos::ckptdetail {

// Records are written straight from memory, so the build stops on a big-endian machine, which
// would write the bytes in the other order.
static_assert(std::endian::native == std::endian::little,
              "check-point files are little-endian and written in the byte order of the machine");

// Caps the history rows: 5 springs give 5 rows, and more than kTakeRows springs give kTakeRows.
std::int32_t takeHistoryRows(std::int32_t numns) {
  return std::min(numns, kTakeRows);
}

// Only the first numel elements are scanned, and a property outside 1 to nptab is skipped. The law
// selector is truncated, so 2.7 counts as law 2 but -2.5 does not.
bool hasDegradingTake(const Model &m) {
  const ControlParameters &cp = *m.cp;
  for (std::int64_t e = 1; e <= cp.numel; ++e) {
    const std::int64_t p = m.elementRef(e).property();
    if (p < 1 || p > cp.nptab) continue;
    if (m.prop(p).kind().type == ElemType::takeLink &&
        std::trunc(m.prop(p).real(PropReal::Take::Law)) == 2.0)
      return true;
  }
  return false;
}

// Together with the model counts, this carries numtru, lshsta and takeRows, which are not in the
// header. takeRows is nonzero only with springs and a law-2 take link, the same rule that decides
// whether record 28 is written.
Counts currentCounts(const Model &m, const SetupResults &rows) {
  const ControlParameters &cp = *m.cp;
  Counts c;
  c.numnp = cp.numnp;
  c.numel = cp.numel;
  c.numqb = cp.numqb;
  c.numels = cp.numels;
  c.numspc = cp.numspc;
  c.numcel = rows.numcel;
  c.numgap = rows.numgap;
  c.numns = rows.numns;
  c.numrod = rows.numrod;
  c.nrlink = rows.nrlink;
  c.numndeq = cp.numndeq;
  c.numtru = rows.numtru;
  c.lshsta = cp.lshsta;
  c.takeRows = rows.numns > 0 && hasDegradingTake(m) ? takeHistoryRows(rows.numns) : 0;
  return c;
}

// The 14 words of record 1, in table order, with the layout edition last.
std::array<std::int32_t, kHeaderWords> header(const std::array<std::int32_t, 2> &step,
                                              const Counts &c) {
  return {step[0],  step[1],  c.numnp, c.numel,  c.numqb,  c.numels,  c.numspc,
          c.numcel, c.numgap, c.numns, c.numrod, c.nrlink, c.numndeq, kLayoutEdition};
}

// Checks raw leading bytes of a file: a length field of either header size, both fields inside the
// n bytes, a matching trailing field, a step of at least (1, 1), and no negative count. The
// edition word is checked only in a 14-word header; a 13-word copy leaves w[13] at 0.
bool beginsWithHeader(const unsigned char *bytes, std::size_t n) {
  std::int32_t head = 0, tail = 0;
  if (n < 4) return false;
  std::memcpy(&head, bytes, 4);
  if ((head != kHeaderBytes && head != kEarlierHeaderBytes) ||
      n < static_cast<std::size_t>(head) + 8)
    return false;
  std::memcpy(&tail, bytes + 4 + head, 4);
  std::int32_t w[kHeaderWords] = {};
  std::memcpy(w, bytes + 4, static_cast<std::size_t>(head));
  if (tail != head || w[0] < 1 || w[1] < 1) return false;
  for (int k = 2; k < kEarlierHeaderWords; ++k)
    if (w[k] < 0) return false;
  return head == kEarlierHeaderBytes || w[kEarlierHeaderWords] == kLayoutEdition;
}

// numtru, lshsta and takeRows keep their defaults here; the reader fills them from record lengths.
Counts fromHeader(const std::array<std::int32_t, kHeaderWords> &h) {
  Counts c;
  c.numnp = h[2];
  c.numel = h[3];
  c.numqb = h[4];
  c.numels = h[5];
  c.numspc = h[6];
  c.numcel = h[7];
  c.numgap = h[8];
  c.numns = h[9];
  c.numrod = h[10];
  c.nrlink = h[11];
  c.numndeq = h[12];
  return c;
}

// With take null, every piece holds only its byte count and a null pointer, so the expected record
// lengths of a file's header can be checked before any array is touched.
Plan makePlan(const Counts &c, const Model &m, const Analysis &an, TakeHistory *take) {
  const bool bind = take != nullptr;
  Plan p;
  auto piece = [bind](auto span, std::int64_t words) {
    using T = typename decltype(span)::value_type;
    // The byte count is words times the element size: coord with numnp 10 is 30 doubles, or 240
    // bytes.
    return Piece{bind ? static_cast<void *>(span.sub(0, words).data()) : nullptr,
                 words * std::int64_t{sizeof(T)}};
  };
  auto add = [&p](int id, std::initializer_list<Piece> pieces) {
    Rec &r = p.rec[p.count++];
    r.id = id;
    for (const Piece &q : pieces) {
      r.piece[r.pieces++] = q;
      r.bytes += q.bytes;
    }
  };
  const std::int64_t np = c.numnp, ne = c.numel, nq = c.numqb, ns = c.numels, nc = c.numcel,
                     ng = c.numgap, nn = c.numns, nr = c.numrod, nt = c.numtru;
  add(2, {piece(m.idnp, np)});
  add(3, {piece(m.coord, 3 * np)});
  add(4, {piece(an.rload, 6 * np)});
  add(5, {piece(an.disp, 6 * np)});
  if (nc > 0) {
    add(6, {piece(an.hicel, 4 * nc)});
    add(7, {piece(an.epcel, 3 * nc)});
    add(8, {piece(an.sgcel, 3 * nc)});
    add(9, {piece(an.stcel, nc)});
  }
  if (ne > 0) {
    add(10, {piece(an.elfor, 12 * ne)});
    add(11, {piece(an.dvec1, 6 * ne), piece(an.dvec2, 6 * ne)});
  }
  if (nq > 0) {
    add(12, {piece(an.qbfor, 18 * nq)});
    add(13, {piece(an.dvecq1, 9 * nq), piece(an.dvecq2, 9 * nq)});
  }
  if (ng > 0) {
    add(14, {piece(an.igsta, ng)});
    add(15, {piece(an.gapst, ng)});
  }
  if (nn > 0) {
    add(16, {piece(an.insta, 3 * nn)});
    add(17,
        {piece(an.nsst1, nn), piece(an.nsst2, nn), piece(an.nsst3, nn), piece(an.nshis, 5 * nn)});
  }
  if (nr > 0) add(18, {piece(an.rodst, 6 * nr)});
  if (nt > 0) {
    add(19, {piece(an.hitru, 12 * nt)});
    add(20, {piece(an.eptru, 3 * nt)});
    add(21, {piece(an.sgtru, 3 * nt)});
    add(22, {piece(an.itsta, 3 * nt)});
  }
  if (ns > 0) {
    // Records 25 to 27 each hold lshsta rows per shell: 3 rows and 4 shells give 12 reals each.
    const std::int64_t nl = std::int64_t{c.lshsta} * ns;
    add(23, {piece(m.shthk, 4 * ns)});
    add(24, {piece(m.shax, 12 * ns)});
    add(25, {piece(an.hssh, nl)});
    add(26, {piece(an.sgsh, nl)});
    add(27, {piece(an.essh, nl)});
  }
  if (c.takeRows > 0)
    add(28, {piece(bind ? take->rows(c.takeRows) : Span<TakeRecord>(), c.takeRows)});
  return p;
}

// Both length fields hold the sum of the pieces. Empty pieces are skipped, so their null data is
// never passed to fwrite. Once a write fails, the `ok &&` skips the remaining data writes, but the
// trailing length field is still attempted.
bool writeRecord(std::FILE *f, std::initializer_list<Piece> pieces) {
  std::int64_t bytes = 0;
  for (const Piece &q : pieces) bytes += q.bytes;
  // The work areas are far below 2 GiB per array, so one length field always holds a record.
  assert(bytes <= std::numeric_limits<std::int32_t>::max());
  const std::int32_t mark = static_cast<std::int32_t>(bytes);
  bool ok = std::fwrite(&mark, 4, 1, f) == 1;
  for (const Piece &q : pieces)
    if (q.bytes > 0)
      ok = ok && std::fwrite(q.data, 1, static_cast<std::size_t>(q.bytes), f) ==
                     static_cast<std::size_t>(q.bytes);
  return ok && std::fwrite(&mark, 4, 1, f) == 1;
}

// Record 29 is the tag, then kanal and the part count, then the hashes: 4 + 8 + 8 kParts bytes.
bool writePrint(std::FILE *f, const ModelPrint &p) {
  std::int32_t words[2] = {p.kanal, ModelPrint::kParts};
  std::uint64_t hash[ModelPrint::kParts];
  std::copy(p.hash.begin(), p.hash.end(), hash);
  return writeRecord(f, {Piece{const_cast<char *>(kPrintTag), 4}, Piece{words, sizeof words},
                         Piece{hash, sizeof hash}});
}

// data points at the record's tag. The words are read at offset 4 and the hashes at offset 12,
// with no length check, so the caller must pass a record at least that long. A part count other
// than kParts leaves p unchanged.
bool readPrint(const unsigned char *data, ModelPrint &p) {
  std::int32_t words[2];
  std::memcpy(words, data + 4, sizeof words);
  if (words[1] != ModelPrint::kParts) return false;
  p.kanal = words[0];
  std::memcpy(p.hash.data(), data + 12, 8 * ModelPrint::kParts);
  return true;
}

// Record 30 is 4 + 48 numnp + 8 bytes; numnp 10 gives 492.
bool writeIncrement(std::FILE *f, Span<const double> ddisp, std::int32_t numnp, double forceScale) {
  const std::int64_t n = 6 * std::int64_t{numnp};
  return writeRecord(f, {Piece{const_cast<char *>(kIncrTag), 4},
                         Piece{const_cast<double *>(ddisp.sub(0, n).data()), 8 * n},
                         Piece{&forceScale, 8}});
}

// Record 31 is 4 + 32 numels bytes.
bool writeDrill(std::FILE *f, Span<const double> shdrl, std::int32_t numels) {
  const std::int64_t n = 4 * std::int64_t{numels};
  return writeRecord(f, {Piece{const_cast<char *>(kDrillTag), 4},
                         Piece{const_cast<double *>(shdrl.sub(0, n).data()), 8 * n}});
}

namespace {

// Tables of the CRC-32 taken eight bytes at a time: t[0] is the byte table, t[k] the effect of a
// byte followed by k zero bytes.
struct CrcTables {
  std::uint32_t t[8][256];
  // Built at compile time, so crc32 needs no setup before its first call.
  constexpr CrcTables() : t{} {
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t c = b;
      // One byte shifted through the reflected CRC register bit by bit.
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][b] = c;
    }
    // Each table row pushes the previous one through one more zero byte, which lets crc32 fold
    // eight bytes at once.
    for (int k = 1; k < 8; ++k)
      for (std::uint32_t b = 0; b < 256; ++b)
        t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
};
constexpr CrcTables kCrc;

// Adds every byte of f from its start to `end` to a CRC-32. False at a short file or a read error.
bool crcOfFile(std::FILE *f, std::int64_t end, std::uint32_t &crc) {
  // Reads from the start in 64 KiB chunks and leaves the position after `end`, so a caller that
  // writes next must seek first.
  if (fseeko(f, 0, SEEK_SET) != 0) return false;
  unsigned char buf[1 << 16];
  crc = 0;
  for (std::int64_t left = end; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof buf));
    if (std::fread(buf, 1, n, f) != n) return false;
    crc = crc32(crc, buf, static_cast<std::int64_t>(n));
    left -= static_cast<std::int64_t>(n);
  }
  return true;
}

} // namespace

// Chainable: start with 0 and pass each result back, so crc32(crc32(0, a), b) equals the CRC of a
// followed by b. The first four bytes of each group are xor'd into the register, all eight index
// their own table, and leftover bytes go one at a time.
std::uint32_t crc32(std::uint32_t crc, const void *data, std::int64_t n) {
  const auto *p = static_cast<const unsigned char *>(data);
  std::uint32_t c = ~crc;
  for (; n >= 8; n -= 8, p += 8) {
    const std::uint32_t lo = c ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                  std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    c = kCrc.t[7][lo & 0xFF] ^ kCrc.t[6][(lo >> 8) & 0xFF] ^ kCrc.t[5][(lo >> 16) & 0xFF] ^
        kCrc.t[4][lo >> 24] ^ kCrc.t[3][p[4]] ^ kCrc.t[2][p[5]] ^ kCrc.t[1][p[6]] ^ kCrc.t[0][p[7]];
  }
  for (; n > 0; --n, ++p) c = kCrc.t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
  return ~c;
}

bool sealFile(std::FILE *f) {
  // The buffered records must be flushed to the file before they can be read back for the CRC.
  if (std::fflush(f) != 0 || fseeko(f, 0, SEEK_END) != 0) return false;
  const std::int64_t end = ftello(f);
  std::uint32_t crc = 0;
  // The seek to the end between reading and writing is required on an update stream, and it puts
  // the seal after the last record. The stream must be open for both reading and writing.
  if (end < 0 || !crcOfFile(f, end, crc) || fseeko(f, 0, SEEK_END) != 0) return false;
  unsigned char seal[kSealBytes];
  // The seal holds the tag, the count of covered bytes as 8 bytes, then the CRC as 4 bytes.
  std::memcpy(seal, kSealTag, 4);
  std::memcpy(seal + 4, &end, 8);
  std::memcpy(seal + 12, &crc, 4);
  return writeRecord(f, {Piece{seal, kSealBytes}}) && std::fflush(f) == 0;
}

// Gives none when the last record is not seal-shaped (fewer than two records, wrong length or
// tag). It gives broken when the seal does not cover exactly the bytes before its own length field
// (lastPos - 4), or when their CRC differs.
Seal checkSeal(std::FILE *f, const Framing &fr) {
  unsigned char seal[kSealBytes];
  if (fr.count < 2 || fr.lastLen != kSealBytes || !readAt(f, fr.lastPos, seal, kSealBytes) ||
      std::memcmp(seal, kSealTag, 4) != 0)
    return Seal::none;
  std::int64_t covered = 0;
  std::uint32_t crc = 0, want = 0;
  std::memcpy(&covered, seal + 4, 8);
  std::memcpy(&want, seal + 12, 4);
  if (covered != fr.lastPos - 4 || !crcOfFile(f, covered, crc) || crc != want) return Seal::broken;
  return Seal::sound;
}

// With zero bytes it only seeks, so dst is not used.
bool readAt(std::FILE *f, std::int64_t pos, void *dst, std::int64_t bytes) {
  if (fseeko(f, static_cast<off_t>(pos), SEEK_SET) != 0) return false;
  if (bytes == 0) return true;
  return std::fread(dst, 1, static_cast<std::size_t>(bytes), f) == static_cast<std::size_t>(bytes);
}

// Walks the records from the start, keeping each data position and length, for up to kKept
// records. faultAt is the 1-based number of the failing record, and an empty file gives no records
// and no fault.
void scanFraming(std::FILE *f, Framing &fr) {
  fr = Framing{};
  if (fseeko(f, 0, SEEK_END) != 0) {
    fr.fault = Framing::unreadable;
    return;
  }
  const std::int64_t size = ftello(f);
  if (size < 0) {
    fr.fault = Framing::unreadable;
    return;
  }
  std::int64_t at = 0;
  while (at < size) {
    const std::int64_t k = fr.count + 1;
    auto fail = [&fr, k](Framing::Fault why) {
      fr.fault = why;
      fr.faultAt = k;
    };
    std::int32_t head = 0, tail = 0;
    if (size - at < 4) return fail(Framing::truncated);
    if (!readAt(f, at, &head, 4)) return fail(Framing::unreadable);
    if (head < 0) return fail(Framing::negative);
    // Written as a subtraction so at + 8 + head cannot overflow: with size 100 and at 90, a length
    // of 4 leaves 2 < 4 and gives truncated.
    if (size - at - 8 < head) return fail(Framing::truncated);
    if (!readAt(f, at + 4 + head, &tail, 4)) return fail(Framing::unreadable);
    if (tail != head) return fail(Framing::markers);
    // The record after the kKept-th is refused before it would be stored past the arrays.
    if (fr.count == Framing::kKept) return fail(Framing::tooMany);
    fr.pos[fr.count] = at + 4;
    fr.len[fr.count] = head;
    fr.lastPos = at + 4;
    fr.lastLen = head;
    ++fr.count;
    at += 8 + std::int64_t{head};
  }
}

// Gives -1 when the first record is missing, has a negative length, runs past the file or has
// differing length fields; otherwise its data length.
std::int32_t firstRecordLength(std::FILE *f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  const std::int64_t size = ftello(f);
  std::int32_t head = 0, tail = 0;
  if (size < 8 || !readAt(f, 0, &head, 4) || head < 0 || head > size - 8 ||
      !readAt(f, 4 + std::int64_t{head}, &tail, 4) || tail != head)
    return -1;
  return head;
}

// The request is named only when known. The caller has already printed the lines that say which
// data differ.
void otherModel(std::int32_t &ierr, const std::string &request) {
  ierr = code(TermCode::restartOtherModel);
  fput(
      screenAndListing(), "(a)",
      " ** error ** the restart file " + (request.empty() ? std::string() : request + " ") +
          "does not fit this deck, as the lines above say: restart from it with the deck that wrote"
          " it (with /rest, changed in nothing but the load cases after its saved step), or run"
          " this deck from its start with a /ckpo card to write a new check point");
}

void damaged(const std::string &what, std::int32_t &ierr) {
  ierr = code(TermCode::restartDamaged);
  lput(screenAndListing(), " *** error *** ");
  fput(screenAndListing(), "(a)", what);
}

// Gives an empty string when there is no fault; record numbers are 1-based, as in faultAt.
std::string framingFault(const Framing &fr) {
  switch (fr.fault) {
  case Framing::truncated:
    return fstr("(' restart file damaged: it ends inside record ',i0)", fr.faultAt);
  case Framing::markers:
    return fstr("(' restart file damaged: the length fields of record ',i0,' differ')", fr.faultAt);
  case Framing::negative:
    return fstr("(' restart file damaged: record ',i0,' has a negative length')", fr.faultAt);
  case Framing::unreadable:
    return " restart file could not be read";
  case Framing::tooMany:
    return fstr("(' restart file damaged: it holds more than ',i0,' records')", Framing::kKept);
  case Framing::none:
    break;
  }
  return {};
}

} // namespace tamos::ckptdetail
