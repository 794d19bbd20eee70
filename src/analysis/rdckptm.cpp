/*
 * Reads restart checkpoints back into a model. rdckptm wraps the node counts and id arrays in a
 * NodeMap, passes it to readCheckpoint, and copies out the two saved values. rdckpt1 first scans
 * the file's record framing and checks that the record count and each record's byte length match
 * the layout the given counts imply. Only then does it read each record from its recorded position
 * into the caller's arrays.
 */
#include "analysis/ckpt.hpp"
#include "analysis/ckptrec.hpp"

namespace tamos {

using namespace ckptdetail;

void rdckptm(std::FILE *unit, Model &m, Analysis &an, TakeHistory &take, const SetupResults &rows,
             std::int32_t nlf, Span<const std::int32_t> newIds, Span<std::int32_t> oldIds,
             Span<double> scratch, std::array<std::int32_t, 2> &saved, std::int32_t &ierr) {
  // The map exists only for the duration of the call, and readCheckpoint receives it by address.
  const NodeMap map{nlf, newIds, oldIds, scratch};
  RestartRead io;
  readCheckpoint(unit, m, an, take, rows, &map, io, ierr);
  saved = io.saved;
}

void rdckpt1(std::FILE *unit, std::int32_t numnp, std::int32_t numel, std::int32_t numqb,
             std::int32_t numels, std::int32_t nlf, Span<double> elmat, Span<double> qbmat,
             Span<double> shmat, Span<const std::int32_t> newIds, Span<std::int32_t> oldIds,
             Span<double> scratch, Span<double> vec1, Span<double> vec2, Span<double> last,
             std::int32_t &ierr) {
  ierr = 0;
  Framing fr;
  scanFraming(unit, fr);
  if (fr.fault != Framing::none) return damaged(framingFault(fr), ierr);
  if (fr.count == 0) return damaged(" restart file damaged: it holds no record", ierr);

  // These are the nodes whose ids and vectors are stored. With numnp 10 and nlf 2, kept is 8.
  const std::int64_t kept = std::int64_t{numnp} - nlf;
  if (kept < 0) return otherModel(ierr);
  // The records this layout has for the counts given, in order.
  struct Want {
    Piece piece;
    bool viaMap;
    Span<double> dest;
  } want[7];
  int n = 0;
  // Each matrix record holds count packed blocks of 8-byte values. For example, numel 3 gives 3 ×
  // 78 × 8 = 1872 bytes. A count of zero adds no record.
  auto matrices = [&](std::int32_t count, std::int64_t packed, Span<double> dest) {
    if (count > 0) want[n++] = {{nullptr, 8 * packed * count}, false, dest.sub(0, packed * count)};
  };
  matrices(numel, 78, elmat);
  matrices(numqb, 171, qbmat);
  matrices(numels, 300, shmat);
  const int idsAt = n;
  // The ids record comes before the two mapped vector records, so oldIds is filled before mapids
  // reads it. For 8 nodes it is 32 bytes.
  want[n++] = {{nullptr, 4 * kept}, false, {}};
  // These records hold six doubles per node (48 bytes), read into scratch and then mapped into the
  // destination.
  want[n++] = {{nullptr, 48 * kept}, true, vec1};
  want[n++] = {{nullptr, 48 * kept}, true, vec2};
  want[n++] = {{nullptr, 16}, false, last.sub(0, 2)};
  // A different record count or length means the file belongs to another model, so nothing is
  // read.
  if (fr.count != n) return otherModel(ierr);
  for (int j = 0; j < n; ++j)
    if (fr.len[j] != want[j].piece.bytes) return otherModel(ierr);

  for (int j = 0; j < n; ++j) {
    void *to = j == idsAt       ? static_cast<void *>(oldIds.sub(0, kept).data())
               : want[j].viaMap ? static_cast<void *>(scratch.sub(0, 6 * kept).data())
                                : static_cast<void *>(want[j].dest.data());
    if (!readAt(unit, fr.pos[j], to, want[j].piece.bytes))
      return damaged(" restart file could not be read", ierr);
    if (want[j].viaMap)
      mapids(want[j].dest, scratch, newIds, oldIds, numnp, static_cast<std::int32_t>(kept), 6);
  }
}

} // namespace tamos
