// Record layer of the check-point and restart files (see ckpt.hpp for the layout): the list of
// state records for a set of counts, the framed writer and the scan of a file's framing.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "analysis/ckpt.hpp"

namespace tamos::ckptdetail {

// The counts that size the file: the eleven of the header in header order, then the three that
// the reader takes from the record lengths (takeRows: the rows of record 28, 0 without it).
struct Counts {
  std::int32_t numnp = 0, numel = 0, numqb = 0, numels = 0, numspc = 0, numcel = 0, numgap = 0,
               numns = 0, numrod = 0, nrlink = 0, numndeq = 0;
  std::int32_t numtru = 0, lshsta = 0, takeRows = 0;
};
// The header of this edition has 14 words: the step, the eleven counts and the layout edition,
// which says what follows the state records. Headers of earlier editions have the first 13.
inline constexpr int kHeaderWords = 14;
inline constexpr int kEarlierHeaderWords = 13;
inline constexpr std::int64_t kHeaderBytes = 4 * kHeaderWords;
inline constexpr std::int64_t kEarlierHeaderBytes = 4 * kEarlierHeaderWords;
// The layout edition of the files this edition writes: the state records are followed by the
// model print (29), the last increment (30), with shells the drilling strains (31), and the check
// record. A file whose header gives it and that lacks one of them was cut short.
inline constexpr std::int32_t kLayoutEdition = 2;

// The counts of the current model (m.cp, the set-up's state rows, and the take-law history rows
// when the model has take links of law 2).
Counts currentCounts(const Model &m, const SetupResults &rows);
// The rows of record 28 for a model of numns spring rows.
std::int32_t takeHistoryRows(std::int32_t numns);
// Whether the model has a take link whose law selector is 2 (the law with a history).
bool hasDegradingTake(const Model &m);
// The header record: the step, then the eleven counts, then kLayoutEdition.
std::array<std::int32_t, kHeaderWords> header(const std::array<std::int32_t, 2> &step,
                                              const Counts &c);
Counts fromHeader(const std::array<std::int32_t, kHeaderWords> &h);
// Whether a file begins with bytes[0..n) as a check point of this program does: a whole header
// record of either edition (its two length fields equal) whose step is one a check point is
// written at (load case and increment from 1), whose counts are not negative and, of this
// edition, whose layout edition is this edition's.
bool beginsWithHeader(const unsigned char *bytes, std::size_t n);

// One array of a record: its first word and its length in bytes.
struct Piece {
  void *data = nullptr;
  std::int64_t bytes = 0;
};
// One state record: its number in the layout table (2 to 28) and its arrays in order.
struct Rec {
  int id = 0;
  int pieces = 0;
  Piece piece[4];
  std::int64_t bytes = 0;
};
// The state records (2 to 28) that exist for a set of counts, in file order.
struct Plan {
  int count = 0;
  Rec rec[27];
};
// With take, every piece points into the arrays of m and an and into the take-law history (all
// long enough); without, only the lengths are filled.
Plan makePlan(const Counts &c, const Model &m, const Analysis &an, TakeHistory *take);

// Writes one record made of the pieces. False when a write failed.
bool writeRecord(std::FILE *f, std::initializer_list<Piece> pieces);

// The tagged records after the state records (29 to 31 of the layout), before the check record:
// each begins with its four characters.
inline constexpr char kPrintTag[4] = {'m', 'o', 'd', 'l'};
inline constexpr char kIncrTag[4] = {'i', 'n', 'c', 'r'};
inline constexpr char kDrillTag[4] = {'d', 'r', 'l', 'l'};
// Data bytes of record 29: the tag, the analysis control, the number of hashes, the hashes.
inline constexpr std::int64_t kPrintBytes = 4 + 4 + 4 + 8 * ModelPrint::kParts;
// Data bytes of record 30 for numnp nodes: the tag, 6 numnp reals of ddisp, the largest force.
constexpr std::int64_t incrBytes(std::int64_t numnp) {
  return 4 + 48 * numnp + 8;
}
// Data bytes of record 31 for numels shells: the tag and 4 numels reals of shdrl.
constexpr std::int64_t drillBytes(std::int64_t numels) {
  return 4 + 32 * numels;
}
// Writes record 29 of the print, record 30 of ddisp and the largest force, and record 31 of the
// shells' drilling strains.
bool writePrint(std::FILE *f, const ModelPrint &p);
bool writeIncrement(std::FILE *f, Span<const double> ddisp, std::int32_t numnp, double forceScale);
bool writeDrill(std::FILE *f, Span<const double> shdrl, std::int32_t numels);
// Record 29 of a file from its data bytes (kPrintBytes of them, the tag checked by the caller).
// False when it does not hold the number of hashes of this edition.
bool readPrint(const unsigned char *data, ModelPrint &p);

// The check record that ends every file this edition writes, after all other records: 16 data
// bytes, the four characters "cksm", the number of file bytes before the record (a 64-bit
// integer) and the CRC-32 of those bytes (a 32-bit integer). Files written before it existed have
// none and are read all the same.
inline constexpr std::int64_t kSealBytes = 16;
inline constexpr char kSealTag[4] = {'c', 'k', 's', 'm'};
// CRC-32 (the reflected polynomial 0xEDB88320 of zlib and of Python's zlib.crc32) of n bytes,
// continuing from crc (0 for a new sum).
std::uint32_t crc32(std::uint32_t crc, const void *data, std::int64_t n);
// Appends the check record to a file open for reading and writing. False when a read or a write
// failed.
bool sealFile(std::FILE *f);

// Where the records of a file are, as far as its framing is sound.
struct Framing {
  enum Fault { none, truncated, markers, negative, unreadable, tooMany };
  // Records whose place is kept. No file of the layout has as many: the scan ends at the record
  // after them (tooMany), so that a long file of short records is not walked to its end.
  static constexpr int kKept = 40;
  std::int64_t count = 0;                // sound records from the start of the file
  std::int64_t pos[kKept] = {};          // offset of each record's data
  std::int64_t len[kKept] = {};          // data bytes of each record
  Fault fault = none;                    // what ends the scan before the end of the file
  std::int64_t faultAt = 0;              // number of the record where it happened (from 1)
  std::int64_t lastPos = 0, lastLen = 0; // data offset and bytes of the last sound record
};
// Whether the file ends with a check record, and whether that record matches the bytes before it.
enum class Seal { none, sound, broken };
Seal checkSeal(std::FILE *f, const Framing &fr);
// Walks the length fields of the whole file without reading any data.
void scanFraming(std::FILE *f, Framing &fr);
// The data bytes of the first record when the file begins with a whole record (its two length
// fields equal, its data within the file), else -1.
std::int32_t firstRecordLength(std::FILE *f);
// Reads bytes at a file offset. False at a short file or a read error.
bool readAt(std::FILE *f, std::int64_t pos, void *dst, std::int64_t bytes);

// Node rows of a saved model with nlf fewer nodes, carried by node id (rdckptm).
struct NodeMap {
  std::int32_t nlf = 0;
  Span<const std::int32_t> newIds;
  Span<std::int32_t> oldIds;
  Span<double> scratch;
};
// The reader behind rdckpt, rdckpt0 and rdckptm (map not null); see rdckpt.
void readCheckpoint(std::FILE *unit, Model &m, Analysis &an, TakeHistory &take,
                    const SetupResults &rows, const NodeMap *map, RestartRead &io,
                    std::int32_t &ierr);

// The line that ends the lines of a file of another model (ierr -2), to the listing and then to
// the screen: it names the file and the card that names it (`request`, as RestartRead holds it;
// empty when not known) and the cure.
void otherModel(std::int32_t &ierr, const std::string &request = {});
// " *** error *** " and the line that says what is wrong with the file; ierr -3.
void damaged(const std::string &what, std::int32_t &ierr);
// The damage that a framing fault stands for, as a line of text.
std::string framingFault(const Framing &fr);

} // namespace tamos::ckptdetail
