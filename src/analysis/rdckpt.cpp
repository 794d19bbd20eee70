#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/ckpt.hpp"
#include "analysis/ckptrec.hpp"
#include "common/fortfmt.hpp"
#include "common/runfiles.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos {

using namespace ckptdetail;

namespace {

// The saved counts, then the current ones, each to the listing and then to the screen.
void listCounts(const Counts &f, const Counts &c, const NodeMap *map) {
  fput(screenAndListing(), "(1(4(a,i8)))", " kumnp=", f.numnp, " kumel=", f.numel,
       " kumqb=", f.numqb, " kumels=", f.numels, " kumspc=", f.numspc, " kumcel=", f.numcel,
       " kumgap", f.numgap, " kumns=", f.numns, " kumrod=", f.numrod, " krlink", f.nrlink,
       " kumndeq=", f.numndeq);
  const char *fmt = map != nullptr
                        ? "(/,' numnp-nlf=',i8,' numel=',i8,' numqb=',i8,' numels=',i8,/,"
                          "' numspc=',i8,' numcel=',i8,' numgap=',i8,' numns=',i8,/,"
                          "' numrod=',i8,' nrlink=',i8,' numndeq=',i8)"
                        : "(/,' numnp=',i8,' numel=',i8,' numqb=',i8,' numels=',i8,/,"
                          "' numspc=',i8,' numcel=',i8,' numgap=',i8,' numns=',i8,/,"
                          "' numrod=',i8,' nrlink=',i8,' numndeq=',i8)";
  const std::int32_t np = map != nullptr ? c.numnp - map->nlf : c.numnp;
  fput(screenAndListing(), fmt, np, c.numel, c.numqb, c.numels, c.numspc, c.numcel, c.numgap,
       c.numns, c.numrod, c.nrlink, c.numndeq);
}

// Index in fr of the record with layout number id for counts c (the record must exist).
int fileIndex(const Counts &c, int id) {
  const Plan p = makePlan(c, Model{}, Analysis{}, nullptr);
  for (int j = 0; j < p.count; ++j)
    if (p.rec[j].id == id) return j + 1;
  assert(false);
  return 0;
}

// Checks that the record count and every record length follow from the file's own header, and
// takes numtru, lshsta and takeRows from records 19, 25 and 28 into fc. Returns what is wrong,
// or "".
std::string checkLayout(Counts &fc, const Framing &fr) {
  for (std::int32_t v : {fc.numnp, fc.numel, fc.numqb, fc.numels, fc.numspc, fc.numcel, fc.numgap,
                         fc.numns, fc.numrod, fc.nrlink, fc.numndeq})
    if (v < 0) return " restart file damaged: its header holds a negative count";
  fc.numtru = 0;
  fc.lshsta = 0;
  fc.takeRows = 0;
  const std::int64_t bare = 1 + makePlan(fc, Model{}, Analysis{}, nullptr).count;
  // Truss rows add four records, the take-law history one, after all the others.
  const std::int64_t extra = fr.count - bare;
  if (extra != 0 && extra != 1 && extra != 4 && extra != 5)
    return fstr("(' restart file damaged: it holds ',i0,' records where its header gives ',i0,"
                "' (',i0,' with truss rows)')",
                fr.count, bare, bare + 4);
  if (extra % 2 == 1) {
    const std::int64_t j = fr.count - 1;
    const std::int64_t row = sizeof(TakeRecord);
    if (fc.numns < 1 || fr.len[j] != row * takeHistoryRows(fc.numns))
      return fstr("(' restart file damaged: record ',i0,' holds ',i0,"
                  "' bytes, not the take-law history of ',i0,' spring rows')",
                  j + 1, fr.len[j], takeHistoryRows(fc.numns));
    fc.takeRows = takeHistoryRows(fc.numns);
  }
  if (extra >= 4) {
    fc.numtru = 1;
    const int j = fileIndex(fc, 19);
    const std::int64_t row = 12 * 8;
    if (fr.len[j] == 0 || fr.len[j] % row != 0)
      return fstr("(' restart file damaged: record ',i0,' holds ',i0,"
                  "' bytes, no whole number of truss rows')",
                  j + 1, fr.len[j]);
    fc.numtru = static_cast<std::int32_t>(fr.len[j] / row);
  }
  if (fc.numels > 0) {
    const int j = fileIndex(fc, 25);
    const std::int64_t row = 8 * std::int64_t{fc.numels};
    if (fr.len[j] % row != 0)
      return fstr("(' restart file damaged: record ',i0,' holds ',i0,"
                  "' bytes, no whole number of layer values per shell')",
                  j + 1, fr.len[j]);
    fc.lshsta = static_cast<std::int32_t>(fr.len[j] / row);
  }
  const Plan p = makePlan(fc, Model{}, Analysis{}, nullptr);
  for (int j = 0; j < p.count; ++j)
    if (fr.len[j + 1] != p.rec[j].bytes)
      return fstr("(' restart file damaged: record ',i0,' holds ',i0,"
                  "' bytes where its header gives ',i0)",
                  j + 2, fr.len[j + 1], p.rec[j].bytes);
  return {};
}

// Whether the saved model is the current one. rdckptm also accepts nlf fewer saved nodes.
bool sameModel(const Counts &f, const Counts &c, const NodeMap *map) {
  bool nodes = f.numnp == c.numnp;
  if (map != nullptr) {
    const std::int64_t kept = std::int64_t{c.numnp} - map->nlf;
    nodes = (nodes || f.numnp == kept) && kept >= 0 && kept <= f.numnp;
  }
  return nodes && f.numel == c.numel && f.numqb == c.numqb && f.numels == c.numels &&
         f.numspc == c.numspc && f.numcel == c.numcel && f.numgap == c.numgap &&
         f.numns == c.numns && f.numrod == c.numrod && f.nrlink == c.nrlink &&
         f.numndeq == c.numndeq && f.numtru == c.numtru && (c.numels == 0 || f.lshsta == c.lshsta);
}

bool readRecord(std::FILE *unit, std::int64_t pos, const Rec &r) {
  for (int q = 0; q < r.pieces; ++q) {
    if (!readAt(unit, pos, r.piece[q].data, r.piece[q].bytes)) return false;
    pos += r.piece[q].bytes;
  }
  return true;
}

// Records 2 to 5 of rdckptm: the saved node rows carried to the current ones by node id.
bool readNodeRows(std::FILE *unit, const Framing &fr, Model &m, Analysis &an, const NodeMap &map) {
  const std::int32_t np = m.cp->numnp, kept = np - map.nlf;
  const Span<double> tmp = map.scratch.sub(0, 6 * std::int64_t{kept});
  if (!readAt(unit, fr.pos[1], map.oldIds.sub(0, kept).data(), 4 * std::int64_t{kept}))
    return false;
  const struct {
    Span<double> dest;
    std::int32_t width;
  } rows[3] = {{m.coord, 3}, {an.rload, 6}, {an.disp, 6}};
  for (int k = 0; k < 3; ++k) {
    if (!readAt(unit, fr.pos[2 + k], tmp.data(), 8 * std::int64_t{rows[k].width} * kept))
      return false;
    mapids(rows[k].dest, tmp, map.newIds, map.oldIds, np, kept, rows[k].width);
  }
  return true;
}

// The saved step of a file that the run continues (/rest): a negative increment, or one past
// the increments of the load case it names, cannot have been written by a run of this deck and
// would start the increments of the case from nonsense (a negative one ran some 2^31 of them).
// A case of 0, or one the deck does not name, starts the analysis at case 1. Returns what is
// wrong, or "".
std::string checkStep(const Model &m, const std::array<std::int32_t, 2> &saved, bool continuing) {
  const std::int32_t c = saved[0], s = saved[1];
  if (s < 0)
    return fstr("(' restart file damaged: the increment in its header (word 2) is negative:',i12)",
                s);
  if (!continuing || c < 1 || c > m.cp->nlcase) return {};
  const std::int32_t ninc = m.loadCase(c).increments();
  if (s > ninc)
    return fstr("(' restart file damaged: the increment in its header (word 2),',i12,"
                "', is above the',i8,' increments of load case',i8)",
                s, ninc, c);
  return {};
}

// The saved step of a file without check record that the run continues (/rest). A check point
// is written at an increment (from 1) of a load case of its deck; a header that names another
// step, a case of 0 or one the deck does not have, or increment 0, would be read with another
// meaning (start at case 1, or redo the case from its first increment) where nothing can show
// that the words are the ones written. Returns what is wrong, or "".
std::string checkUnverifiedStep(const Model &m, const std::array<std::int32_t, 2> &saved) {
  const std::int32_t c = saved[0], s = saved[1];
  if (c < 1 || c > m.cp->nlcase)
    return fstr("(' restart file without a checksum: its header (word 1) names load case',i12,"
                "', which the deck does not have')",
                c);
  if (s == 0)
    return " restart file without a checksum: its header (word 2) names increment 0, at which no"
           " check point is written";
  return {};
}

// Where records 29 to 31 stand in a file: the data offsets of their records, or 0 when the file
// has none.
struct Tagged {
  std::int64_t print = 0, incr = 0, drill = 0;
};

// Whether record j (from 0) of the framing holds `bytes` bytes and begins with the tag.
bool tagged(std::FILE *unit, const Framing &fr, std::int64_t j, const char (&tag)[4],
            std::int64_t bytes, bool &unreadable) {
  if (j < 1 || j >= Framing::kKept || fr.len[j] != bytes) return false;
  char head[4];
  if (!readAt(unit, fr.pos[j], head, 4)) {
    unreadable = true;
    return false;
  }
  return std::memcmp(head, tag, 4) == 0;
}

// Takes records 29 to 31 (in this order, each optional) off the end of the records before the
// check record, where their tags and lengths show them.
Tagged takeTagged(std::FILE *unit, Framing &body, std::int32_t numnp, std::int32_t numels,
                  bool &unreadable) {
  Tagged t;
  if (numels > 0 && tagged(unit, body, body.count - 1, kDrillTag, drillBytes(numels), unreadable))
    t.drill = body.pos[--body.count];
  if (tagged(unit, body, body.count - 1, kIncrTag, incrBytes(numnp), unreadable))
    t.incr = body.pos[--body.count];
  if (tagged(unit, body, body.count - 1, kPrintTag, kPrintBytes, unreadable))
    t.print = body.pos[--body.count];
  return t;
}

// The lines that name every part of the model print that differs from the deck's; empty when
// none does. The loads are compared only for a run that continues the saved one.
std::vector<std::string> printDifferences(const ModelPrint &file, const ModelPrint &deck,
                                          const Model &m, const std::array<std::int32_t, 2> &saved,
                                          bool continuing) {
  std::vector<std::string> lines;
  const std::string head = " restart file of another model: ";
  if (file.kanal != deck.kanal)
    lines.push_back(head + fstr("('it was saved under analysis control',i3,', the deck''s is',i3)",
                                file.kanal, deck.kanal));
  for (int k = 0; k < ModelPrint::loads; ++k)
    if (file.hash[k] != deck.hash[k])
      lines.push_back(head + "its " + printPartName(static_cast<ModelPrint::Part>(k)) +
                      " are not the deck's");
  if (continuing && file.hash[ModelPrint::loads] != deck.hash[ModelPrint::loads]) {
    if (saved[0] > m.cp->nlcase)
      lines.push_back(head + fstr("('it was saved in load case',i8,', which the deck does not "
                                  "have')",
                                  saved[0]));
    else
      lines.push_back(head + fstr("('the loads applied up to its saved step (load case',i8,"
                                  "', increment',i8,') are not the deck''s: the load sets and',"
                                  "' increments of load cases 1 to ',i0,' (/anal) or the load',"
                                  "' cards of their sets differ')",
                                  saved[0], saved[1], saved[0]));
  }
  return lines;
}

// Compares the node ids and coordinates of the file (records 2, 3 and 5) with the deck's. The ids
// must be the same. The coordinates of the file are the deck's initial ones, either unchanged
// (an analysis without a geometry flag leaves them) or, when the deck's analysis control is 1 or
// 2 (`moves`), moved by the file's translations, to 1e-9 of the model's extent. Returns the line
// that names the first node where they differ, or "" when they do not; sets `unreadable` at a
// read error.
std::string checkNodes(std::FILE *unit, const Framing &fr, const Model &m, bool moves,
                       bool &unreadable) {
  const std::int64_t np = m.cp->numnp;
  constexpr std::int64_t kNodes = 512; // node rows read at a time
  std::int32_t ids[kNodes];
  for (std::int64_t n0 = 0; n0 < np; n0 += kNodes) {
    const std::int64_t nn = std::min(kNodes, np - n0);
    if (!readAt(unit, fr.pos[1] + 4 * n0, ids, 4 * nn)) {
      unreadable = true;
      return {};
    }
    for (std::int64_t j = 0; j < nn; ++j)
      if (ids[j] != m.idnp[n0 + j])
        return fstr("(' restart file of another model: it holds node id',i10,"
                    "' where the deck has',i10)",
                    ids[j], m.idnp[n0 + j]);
  }

  double extent = 0.0;
  for (std::int64_t k = 0; k < 3 * np; ++k) extent = std::max(extent, std::fabs(m.coord0[k]));
  if (extent == 0.0) extent = 1.0;
  constexpr double kRel = 1e-9;
  // Node rows of coord (3 values) and disp (6 values) are read together, a piece at a time.
  bool still = true, moved = moves; // the readings that remain possible
  std::int64_t badNode = -1;
  double xyz[3 * kNodes], u[6 * kNodes];
  double fileAt[3] = {}; // the file's coordinates of that node (less its translations: `moves`)
  for (std::int64_t n0 = 0; n0 < np && badNode < 0; n0 += kNodes) {
    const std::int64_t nn = std::min(kNodes, np - n0);
    if (!readAt(unit, fr.pos[2] + 24 * n0, xyz, 24 * nn) ||
        !readAt(unit, fr.pos[4] + 48 * n0, u, 48 * nn)) {
      unreadable = true;
      return {};
    }
    for (std::int64_t j = 0; j < nn && badNode < 0; ++j)
      for (int c = 0; c < 3; ++c) {
        const double x0 = m.xyz0(n0 + j + 1)[c], x = xyz[3 * j + c], d = u[6 * j + c];
        // NaN fails both comparisons.
        if (!(std::fabs(x - x0) <= kRel * extent)) still = false;
        if (moved && !(std::fabs(x - d - x0) <= kRel * (extent + std::fabs(d)))) moved = false;
        if (!still && !moved) {
          badNode = n0 + j;
          for (int k = 0; k < 3; ++k) fileAt[k] = xyz[3 * j + k] - (moves ? u[6 * j + k] : 0.0);
          break;
        }
      }
  }
  if (badNode < 0) return {};
  const Span<const double> deckAt = m.xyz0(badNode + 1);
  return fstr("(' restart file of another model: the coordinates of node id',i10,"
              "' are not the deck''s: (',1p,e11.4,',',e11.4,',',e11.4,') in the file',a,', (',"
              "e11.4,',',e11.4,',',e11.4,') in the deck')",
              m.idnp[badNode], fileAt[0], fileAt[1], fileAt[2],
              moves ? " less its saved translations" : "", deckAt(1), deckAt(2), deckAt(3));
}

// When the file holds the deck's node ids, but in another order, the line that says that the
// nodes were numbered otherwise (the renumbering, /debu columns 31-40, on in one run and off in the
// other: the model print, of node numbers, then differs in its elements, supports and loads too,
// which are not the cause); "" when the order is the deck's or the ids are not all the deck's.
// Sets `unreadable` at a read error.
std::string otherNumbering(std::FILE *unit, const Framing &fr, const Model &m, bool &unreadable) {
  const std::int64_t np = m.cp->numnp;
  constexpr std::int64_t kNodes = 512; // node ids read at a time
  std::int32_t ids[kNodes];
  std::int64_t at = -1; // the first node whose id differs
  for (std::int64_t n0 = 0; n0 < np && at < 0; n0 += kNodes) {
    const std::int64_t nn = std::min(kNodes, np - n0);
    if (!readAt(unit, fr.pos[1] + 4 * n0, ids, 4 * nn)) {
      unreadable = true;
      return {};
    }
    for (std::int64_t j = 0; j < nn && at < 0; ++j)
      if (ids[j] != m.idnp[n0 + j]) at = n0 + j;
  }
  if (at < 0) return {};
  // A file that is refused: its ids are compared whole.
  std::vector<std::int32_t> file(static_cast<std::size_t>(np)), deck(static_cast<std::size_t>(np));
  if (!readAt(unit, fr.pos[1], file.data(), 4 * np)) {
    unreadable = true;
    return {};
  }
  const std::int32_t fileId = file[static_cast<std::size_t>(at)];
  for (std::int64_t n = 0; n < np; ++n) deck[static_cast<std::size_t>(n)] = m.idnp[n];
  std::sort(file.begin(), file.end());
  std::sort(deck.begin(), deck.end());
  if (file != deck) return {};
  const bool off = m.cp->noren != 0;
  return fstr("(' restart file of another node numbering: it holds the deck''s node ids in',"
              "' another order (node id',i10,' where the deck has',i10,'): the deck ',a,"
              "' (/debu, columns 31-40), and the run that wrote the check point most likely',"
              "' did ',a,'; restart with the /debu card of that run')",
              fileId, m.idnp[at], off ? "has the renumbering off" : "renumbers its nodes",
              off ? "renumber them" : "not");
}

// Whether the model data that shape the saved state are the deck's: the model print, when the
// file has one, and the node ids and coordinates. When not, the lines that say what differs and
// the lines of another model (-2) are written, or those of a damaged file (-3).
bool sameModelData(std::FILE *unit, const Framing &fr, const Tagged &tags, const Model &m,
                   const RestartRead &io, std::int32_t &ierr) {
  bool unreadable = false;
  const std::string numbering = otherNumbering(unit, fr, m, unreadable);
  if (unreadable) {
    damaged(" restart file could not be read", ierr);
    return false;
  }
  if (!numbering.empty()) {
    fput(screenAndListing(), "(a)", numbering);
    otherModel(ierr, io.request);
    return false;
  }
  if (tags.print != 0) {
    unsigned char bytes[kPrintBytes];
    ModelPrint file;
    if (!readAt(unit, tags.print, bytes, kPrintBytes)) {
      damaged(" restart file could not be read", ierr);
      return false;
    }
    if (!readPrint(bytes, file)) {
      damaged(" restart file damaged: its model print holds another number of hashes", ierr);
      return false;
    }
    const ModelPrint deck = modelPrint(m, io.isets, io.kanal, io.saved);
    const std::vector<std::string> lines = printDifferences(file, deck, m, io.saved, io.continuing);
    if (!lines.empty()) {
      for (const std::string &line : lines) fput(screenAndListing(), "(a)", line);
      otherModel(ierr, io.request);
      return false;
    }
  }
  const std::string other = checkNodes(unit, fr, m, io.kanal > 0, unreadable);
  if (unreadable) {
    damaged(" restart file could not be read", ierr);
    return false;
  }
  if (!other.empty()) {
    fput(screenAndListing(), "(a)", other);
    otherModel(ierr, io.request);
    return false;
  }
  return true;
}

// Reads record 30 into ddisp and balchk's scale; without it ddisp is zero and the first pass
// after the restart starts from no increment, as the first increment of an analysis does. False
// at a read error.
bool readIncrement(std::FILE *unit, const Tagged &tags, Analysis &an, std::int32_t numnp,
                   double &forceScale) {
  const std::int64_t nd = 6 * std::int64_t{numnp};
  if (tags.incr == 0) {
    std::fill_n(an.ddisp.begin(), nd, 0.0);
    return true;
  }
  return readAt(unit, tags.incr + 4, an.ddisp.sub(0, nd).data(), 8 * nd) &&
         readAt(unit, tags.incr + 4 + 8 * nd, &forceScale, 8);
}

// Reads record 31 into shdrl; without it the drilling strains of the shells start from 0.
bool readDrill(std::FILE *unit, const Tagged &tags, Analysis &an, std::int32_t numels) {
  const std::int64_t n = 4 * std::int64_t{numels};
  if (n < 1) return true;
  if (tags.drill == 0) {
    std::fill_n(an.shdrl.begin(), n, 0.0);
    return true;
  }
  return readAt(unit, tags.drill + 4, an.shdrl.sub(0, n).data(), 8 * n);
}

// What a file lacks of the records that follow its state records, as a line, or "" when it lacks
// nothing it must have. Every file with a model print was written with its check record after the
// records that follow the print: such a file without it was cut short, and the records it lacks
// would restart the analysis elsewhere. A file whose header is of this edition (`trailed`) was
// written with all the trailing records: without its model print it was cut short before it, and
// would otherwise pass for a file of an earlier edition. A file of an earlier edition without
// either may be of an edition before both.
std::string cutShort(const Tagged &tags, Seal seal, bool trailed, std::int32_t numels,
                     std::int64_t records) {
  if (seal == Seal::none && tags.print != 0)
    return fstr("(' restart file damaged: it ends after record ',i0,' without its check record,"
                " which every file with a model print has: it was cut short')",
                records);
  if (!trailed) return {};
  const char *lacks = tags.print == 0                 ? "model print"
                      : tags.incr == 0                ? "last increment"
                      : numels > 0 && tags.drill == 0 ? "drilling strains"
                                                      : nullptr;
  if (lacks == nullptr) return {};
  if (seal == Seal::none)
    return fstr("(' restart file damaged: it ends after record ',i0,' without its ',a,"
                "' and its check record, which every file of this edition has: it was cut"
                " short')",
                records, std::string(lacks));
  return std::string(" restart file damaged: it lacks its ") + lacks +
         ", which every file of this edition holds";
}

} // namespace

namespace ckptdetail {

void readCheckpoint(std::FILE *unit, Model &m, Analysis &an, TakeHistory &take,
                    const SetupResults &rows, const NodeMap *map, RestartRead &io,
                    std::int32_t &ierr) {
  ierr = 0;
  // Nothing is written to the state before the framing of the whole file, its check record, the
  // record count and every record length, the saved step, the model print and the nodes have been
  // checked.
  // A file whose first record is whole but no header (a file of zeros, say) is refused before
  // the framing of the rest is walked.
  auto noHeader = [&ierr](std::int64_t bytes) {
    damaged(fstr("(' restart file damaged: its header record holds ',i0,' bytes, not ',i0,"
                 "' (',i0,' in a file of an earlier edition)')",
                 bytes, kHeaderBytes, kEarlierHeaderBytes),
            ierr);
  };
  auto isHeader = [](std::int64_t bytes) {
    return bytes == kHeaderBytes || bytes == kEarlierHeaderBytes;
  };
  if (const std::int32_t head = firstRecordLength(unit); head >= 0 && !isHeader(head))
    return noHeader(head);
  Framing fr;
  scanFraming(unit, fr);
  if (fr.count == 0)
    return damaged(fr.fault != Framing::none ? framingFault(fr)
                                             : " restart file damaged: it holds no record",
                   ierr);
  if (!isHeader(fr.len[0])) return noHeader(fr.len[0]);
  std::array<std::int32_t, kHeaderWords> h{};
  if (!readAt(unit, fr.pos[0], h.data(), fr.len[0]))
    return damaged(" restart file could not be read", ierr);
  // A header of this edition says that the trailing records follow the state records.
  const bool trailed = fr.len[0] == kHeaderBytes;
  const std::array<std::int32_t, 2> saved = {h[0], h[1]};
  io.saved = saved;
  Counts fc = fromHeader(h);
  const Counts cc = currentCounts(m, rows);
  listCounts(fc, cc, map);

  if (fr.fault != Framing::none) return damaged(framingFault(fr), ierr);
  if (trailed && h[kEarlierHeaderWords] != kLayoutEdition)
    return damaged(fstr("(' restart file damaged: its header gives the layout edition',i12,"
                        "', which this edition does not read')",
                        h[kEarlierHeaderWords]),
                   ierr);
  // The check record, when there is one, is the last record and covers all the others.
  const Seal seal = checkSeal(unit, fr);
  if (seal == Seal::broken)
    return damaged(" restart file damaged: its records do not match its checksum", ierr);
  Framing body = fr;
  if (seal == Seal::sound) --body.count;
  bool unreadable = false;
  const Tagged tags = takeTagged(unit, body, fc.numnp, fc.numels, unreadable);
  if (unreadable) return damaged(" restart file could not be read", ierr);
  std::string fault = checkLayout(fc, body);
  if (fault.empty()) fault = checkStep(m, saved, io.continuing);
  if (fault.empty() && seal == Seal::none && io.continuing) fault = checkUnverifiedStep(m, saved);
  if (!fault.empty()) return damaged(fault, ierr);

  if (!sameModel(fc, cc, map)) {
    {
      if (fc.numtru != cc.numtru)
        fput(screenAndListing(), "(2(a,i8))", " kumtru=", fc.numtru, " numtru=", cc.numtru);
      if (cc.numels > 0 && fc.lshsta != cc.lshsta)
        fput(screenAndListing(), "(2(a,i8))", " kshsta=", fc.lshsta, " lshsta=", cc.lshsta);
    }
    return otherModel(ierr, io.request);
  }
  // Equal counts are not the same model (a reader that carries node rows by id takes another
  // model by design).
  if (map == nullptr && !sameModelData(unit, fr, tags, m, io, ierr)) return;
  if (const std::string cut = cutShort(tags, seal, trailed, fc.numels, fr.count); !cut.empty())
    return damaged(cut, ierr);

  // The file's take-law history is read whether or not the model still needs it.
  Counts rc = cc;
  rc.takeRows = fc.takeRows;
  const Plan p = makePlan(rc, m, an, &take);
  for (int j = 0; j < p.count; ++j) {
    const Rec &r = p.rec[j];
    if (map != nullptr && r.id <= 5) {
      if (r.id == 2 && !readNodeRows(unit, fr, m, an, *map))
        return damaged(" restart file could not be read", ierr);
      continue;
    }
    if (!readRecord(unit, fr.pos[j + 1], r))
      return damaged(" restart file could not be read", ierr);
  }
  io.forceScale = 0.0;
  if (map == nullptr && !readIncrement(unit, tags, an, cc.numnp, io.forceScale))
    return damaged(" restart file could not be read", ierr);
  const Tagged drill = fc.numels == cc.numels ? tags : Tagged{};
  if (!readDrill(unit, drill, an, cc.numels))
    return damaged(" restart file could not be read", ierr);
  if (seal == Seal::none)
    fput(screenAndListing(), "(a)",
         " ** restart file without a checksum: its records could not be verified");
  if (map == nullptr && tags.print == 0)
    fput(screenAndListing(), "(a)",
         " ** restart file of an earlier edition: only its counts, node ids and coordinates could"
         " be compared with the deck's");
  fput(listing(), "(a)", " ** All files were completely read ");
  if (map == nullptr && tags.incr == 0)
    fput(listing(), "(a)",
         " ** restart file holds no last increment: the first pass after the restart forms the"
         " line elements at the saved state");
  if (cc.numels > 0 && drill.drill == 0)
    fput(listing(), "(a)",
         " ** restart file holds no drilling strains: those of the four-node shells start"
         " from 0");
  if (cc.takeRows > 0 && fc.takeRows == 0)
    lput(listing(), " ** restart file holds no take-law history: the take links of law 2 start"
                    " from an empty history");
}

} // namespace ckptdetail

void rdckpt(std::FILE *unit, Model &m, Analysis &an, TakeHistory &take, const SetupResults &rows,
            RestartRead &io, std::int32_t &ierr) {
  readCheckpoint(unit, m, an, take, rows, nullptr, io, ierr);
}

void rdckpt0(std::FILE *unit, Model &m, Analysis &an, TakeHistory &take, const SetupResults &rows,
             RestartRead &io, std::int32_t &ierr) {
  readCheckpoint(unit, m, an, take, rows, nullptr, io, ierr);
}

std::array<std::int32_t, 2> startpt(const Model &m, const std::array<std::int32_t, 2> &saved) {
  const std::int32_t c = saved[0], s = saved[1];
  if (c < 1 || c > m.cp->nlcase) return {1, 1};
  const std::int32_t ninc = m.loadCase(c).increments();
  if (s == ninc) return {c + 1, 1};
  return {c, s + 1};
}

void rstart(Model &m, Analysis &an, TakeHistory &take, const SetupResults &rows,
            const AnalysisControls &ac, const RunBlocks &rb, std::array<std::int32_t, 2> &start,
            double &forceScale, std::int32_t &ierr) {
  const std::int32_t irest = ac.irest;
  assert(irest >= 1 && irest <= 3);
  ierr = 0;
  const std::string name = rb.restartFile();
  const std::string_view field(rb.rstfil.data(), rb.rstfil.size());
  std::error_code ec;
  if (name.empty() || !std::filesystem::exists(name, ec)) {
    lput(listing(), " Restart file is not found in this directory");
    ierr = code(TermCode::restartMissing);
    return;
  }
  // A named pipe or a device would make the run wait, or read without end.
  const OpenedFile opened = openInput(name);
  if (opened.fd < 0 && opened.err == 0)
    stopRun(StopTo::both,
            {" ** file error: cannot read the restart file " + name + ": " + opened.why});
  std::FILE *f = opened.fd >= 0 ? ::fdopen(opened.fd, "rb") : nullptr;
  if (f == nullptr) {
    if (opened.fd >= 0) ::close(opened.fd);
    return damaged(" restart file could not be opened: " + name, ierr);
  }
  lput(listing(), " restart(initial) file=", field);
  const char *card = irest == 1 ? "/rest" : "/init";
  RestartRead io{.continuing = irest == 1,
                 .kanal = ac.kanal,
                 .isets = rb.isets,
                 .request = name + " (" + card +
                            (rb.restLine > 0 ? fstr("(' on line ',i0)", rb.restLine) : "") + ")"};
  rdckpt(f, m, an, take, rows, io, ierr);
  std::fclose(f);
  if (ierr != 0) return;

  std::array<std::int32_t, 2> saved = io.saved;
  if (irest >= 2) saved[0] = 0;
  if (irest == 3) {
    const std::int64_t np = m.cp->numnp;
    for (std::int64_t k = 0; k < 3 * np; ++k) m.coord0[k] = m.coord[k];
    for (std::int64_t k = 0; k < 6 * np; ++k) an.disp[k] = 0.0;
  }
  start = startpt(m, saved);
  forceScale = io.forceScale;
}

} // namespace tamos
