// Result-file routines that no path of the program reaches.
#include <algorithm>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

// Writes n values as (n - 1) / m + 1 records of m words through the buffer.
template <class T, class B, class Conv>
void writeRecords(RecordFile &f, Span<const T> values, std::int64_t n, Span<B> buffer,
                  std::int32_t m, Conv conv) {
  if (m < 1) return;
  (void)buffer(m);
  // For n = 10 and m = 4 this gives (10 − 1) / 4 + 1 = 3 records, the last filled from values 8
  // and 9 (0-based). For n = 0 it gives (−1) / 4 + 1 = 1, so one record is still written.
  const std::int64_t nrec = (n - 1) / m + 1; // truncated toward zero, as the records count
  for (std::int64_t r = 0; r < nrec; ++r) {
    const std::int64_t first = r * m, last = std::min<std::int64_t>(n, first + m);
    for (std::int64_t k = first; k < last; ++k) buffer[k - first] = conv(values[k]);
    // Every record is written at its full width of m words. In the n = 10, m = 4 case, words 3 and
    // 4 of the last record keep what the record before left in the buffer.
    f.write(buffer.data(), static_cast<std::int64_t>(sizeof(B)) * m);
  }
}

} // namespace

void wrints(RecordFile &f, Span<const std::int32_t> values, std::int64_t n,
            Span<std::int32_t> buffer, std::int32_t m) {
  writeRecords(f, values, n, buffer, m, [](std::int32_t v) { return v; });
}

void wrreal(RecordFile &f, Span<const double> values, std::int64_t n, Span<float> buffer,
            std::int32_t m) {
  // Doubles are narrowed by toSingle into float words, so each record takes 4 × m bytes.
  writeRecords(f, values, n, buffer, m, toSingle);
}

void dblsng(Span<const double> doubles, Span<float> singles, std::int64_t n) {
  // The spans are indexed from 1 through their call operator, while writeRecords indexes from 0
  // with [].
  for (std::int64_t k = 1; k <= n; ++k) singles(k) = toSingle(doubles(k));
}

void gath6s(Span<const double> v, Span<float> singles, Span<const std::int32_t> nodes,
            std::int64_t n) {
  // The six degrees of freedom of node i land in words 6(i − 1) + 1 to 6i. For i = 2 that is words
  // 7 to 12, taken from the node numbered nodes(2).
  for (std::int64_t i = 1; i <= n; ++i)
    for (int d = 1; d <= 6; ++d) singles(6 * (i - 1) + d) = toSingle(nodeDofs(v, nodes(i))(d));
}

void rdrec(Span<double> values, std::int64_t n, RecordFile &f) {
  if (n > 0) (void)values(n);
  // The read takes 8 bytes per double, and a count of zero or less reads no bytes.
  f.read(values.data(), 8 * std::max<std::int64_t>(n, 0));
}

void trcstep(std::string_view text, std::int32_t ll, std::int32_t istep, std::int32_t isw) {
  fput(listing(), "(' ll=',i3,' istep=',i3,a8,' isw=',i10)", ll, istep, text, isw);
}

} // namespace tamos
