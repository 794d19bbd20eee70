// Writing the output steps of an analysis into the result file set.
#include <algorithm>
#include <bit>

#include "analysis/analysis.hpp"
#include "common/control.hpp"

namespace tamos {

namespace {

std::uint32_t singleBits(double x) {
  // The float's bit pattern is kept as a 32-bit word, so real and integer values can share one
  // word buffer.
  return std::bit_cast<std::uint32_t>(toSingle(x));
}

// Appends n values, each turned into one word by `word`, to a stream of pending `counter` words.
template <class T, class Word>
void append(RecordFile &f, Span<const T> values, std::int64_t n, std::int32_t &counter,
            Span<std::uint32_t> buffer, Word word) {
  if (n <= 0) return;
  (void)values(n);
  (void)buffer(kBlockLen);
  const T *v = values.data();
  std::uint32_t *b = buffer.data();
  // counter holds how many words already wait in the buffer from earlier calls. The buffer is
  // written only when it reaches kBlockLen words, so a partial block stays pending between calls.
  std::int64_t k = counter;
  while (n > 0) {
    // With counter = kBlockLen − 2 and n = 5, the first pass takes 2 words and writes the block,
    // and the second takes 3, leaving counter at 3.
    const std::int64_t take = std::min<std::int64_t>(kBlockLen - k, n);
    for (std::int64_t i = 0; i < take; ++i) b[k + i] = word(v[i]);
    v += take;
    n -= take;
    k += take;
    if (k == kBlockLen) {
      f.write(b, 4 * std::int64_t{kBlockLen});
      k = 0;
    }
  }
  counter = static_cast<std::int32_t>(k);
}

} // namespace

void wrblkr(RecordFile &f, Span<const double> values, std::int64_t n, std::int32_t &counter,
            Span<std::uint32_t> buffer) {
  append(f, values, n, counter, buffer, singleBits);
}

void wrblki(RecordFile &f, Span<const std::int32_t> values, std::int64_t n, std::int32_t &counter,
            Span<std::uint32_t> buffer) {
  append(f, values, n, counter, buffer,
         [](std::int32_t i) { return static_cast<std::uint32_t>(i); });
}

void wrstep(ResultSet &rs, const ControlParameters &cp, std::int32_t icase, std::int32_t loadId,
            std::int32_t istep, std::int32_t interval, const Analysis &an, const StateRows &rows) {
  // An increment outside the output interval writes nothing, not even its step record.
  if (!stepWritten(istep, interval)) return;
  const std::int32_t step[3] = {icase, istep, loadId};
  // The step record goes straight to the first unit, outside the block streams.
  rs.unit[0].write(step, sizeof step);

  // slot is a 1-based unit number: unit index slot − 1 pairs with counter and buffer index slot −
  // 2, so the first unit has no block buffer.
  auto real = [&](int slot, Span<const double> v, std::int64_t n) {
    wrblkr(rs.unit[slot - 1], v, n, rs.counter[slot - 2],
           Span<std::uint32_t>(rs.buf[slot - 2], kBlockLen));
  };
  const std::int64_t numnp = cp.numnp, numcel = rows.numcel, numns = rows.numns;
  real(2, an.disp, 6 * numnp);
  real(5, an.elfor, 12 * std::int64_t{cp.numel});
  // Beam forces go to the same slot as element forces, so they continue the same pending block
  // right after the element values.
  real(5, an.qbfor, 18 * std::int64_t{cp.numqb});
  if (numcel > 0) {
    real(7, an.sgcel, 3 * numcel);
    real(6, an.epcel, 3 * numcel);
    wrblki(rs.unit[7], an.stcel, numcel, rs.counter[6], Span<std::uint32_t>(rs.buf[6], kBlockLen));
  }
  if (numns > 0) {
    real(9, an.nsst2, numns);
    real(9, an.nsst3, numns);
  }
  if (cp.numels > 0) {
    // The layer-state count is lshsta doubles per shell, multiplied in 64 bits.
    const std::int64_t n = std::int64_t{cp.lshsta} * cp.numels;
    real(10, an.sgsh, n);
    real(11, an.essh, n);
  }
  real(12, an.unbal, 6 * numnp);
}

} // namespace tamos
