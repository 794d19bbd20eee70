// Readers of the topology cards: nodes, supports, elements, three-node beams, rigid links,
// node equalities and multi-point constraints.
#include <algorithm>
#include <cmath>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {

// The two passes count a range card alike; a card that would not fit its table means they
// disagree, and the run cannot go on.
void checkRoom(std::int64_t used, std::int64_t items, std::int64_t capacity, const char *kw) {
  // Stops the run when the items would overflow the table; for example, used 98 plus 3 items
  // against a capacity of 100 stops.
  if (used + items > capacity)
    stopRun(StopTo::both,
            {fstr("(' ** error ** /',a4,': more items than the pre-scan counted')", kw)});
}

// A digit code names degrees of freedom 1 to 6 by its decimal digits.
bool dofCodeValid(std::int32_t code) {
  // Zero and negative codes are refused here. The callers turn them into 123456 before calling.
  if (code < 1) return false;
  int digits = 0;
  // Each decimal digit must be 1 to 6, and there can be at most six digits. Repeated digits pass:
  // 1123 is valid, 1207 fails on its 0, and 1111111 fails on its count of seven.
  for (std::int32_t c = code; c > 0; c /= 10, ++digits) {
    const int d = c % 10;
    if (d < 1 || d > 6) return false;
  }
  return digits <= 6;
}

// Logs the fault, echoes the card line and counts an error. Reading goes on, and the records are
// still stored with the bad code.
void badCode(DeckState &s, const Card &c, const char *kw, const char *what, std::int32_t id,
             std::int32_t code) {
  fput(listing(),
       "(' ** error ** /',a4,' node',i10,': ',a,i10,' must hold the digits 1 to 6,',"
       "' at most six of them')",
       kw, id, what, code);
  putCardLine(c.line);
  ++s.ierr;
}

// Gives n consecutive table entries, starting at first, the same card line. It does nothing when
// the model keeps no line table.
void noteLines(Model &m, CardLines::Table t, std::int64_t first, std::int64_t n,
               std::int64_t line) {
  if (m.lines == nullptr) return;
  for (std::int64_t k = 0; k < n; ++k) m.lines->set(t, first + k, line);
}

// Number of decimal digits of a positive code, as the pre-scan counts them.
int digitCount(std::int32_t code) {
  // Uses float log10 plus one, truncated: 123456 gives 5.09 + 1, so 6, and 100 gives 3. The code
  // must be positive.
  return static_cast<int>(std::log10(static_cast<float>(code)) + 1.0f);
}

} // namespace

void rdnode(CardStream &in, DeckState &s, std::int32_t ncard) {
  Model &m = s.m;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = in.next();
    FieldCursor f(c);
    const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10);
    // Coordinates take 15 columns each (31-75), and the increments take 10 each (76-105).
    double x = f.r(15), y = f.r(15), z = f.r(15);
    const double dx = f.r(10), dy = f.r(10), dz = f.r(10);
    const Range r = makeRange(from, to, step, ToDefault::whenZero);
    if (r.items() == 0) noItems(c, "node", r);
    checkRoom(s.c.nodes, r.items(), m.idnp.size(), "node");
    noteLines(m, CardLines::nodes, s.c.nodes + 1, r.items(), c.line);
    for (std::int64_t k = 0; k < r.items(); ++k) {
      const std::int64_t n = s.c.nodes + k + 1;
      m.idnp(n) = static_cast<std::int32_t>(r.id(k));
      const Span<double> xyz = m.xyz(n);
      xyz(1) = x;
      xyz(2) = y;
      xyz(3) = z;
      // Each generated node adds the increments once more; for example, x = 0 and dx = 1.5 give 0,
      // 1.5 and 3.0 for three nodes.
      x += dx;
      y += dy;
      z += dz;
    }
    s.c.nodes += static_cast<std::int32_t>(r.items());
  }
}

void rdsupp(CardStream &in, DeckState &s, std::int32_t ncard) {
  Model &m = s.m;
  // The count starts at zero on every call, so a later call writes over the supports of an earlier
  // one.
  s.c.supports = 0;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = in.next();
    const std::int32_t from = intAt(c, 1, 10);
    std::int32_t code = 0;
    bool digitsOk = true;
    // Columns 11-16 build the code one digit at a time; for example, 1,1,0,0,0,1 gives 110001.
    // Leading zeros vanish, so 001100 gives 1100.
    for (int d = 0; d < 6; ++d) {
      const std::int32_t v = intAt(c, 11 + d, 1);
      digitsOk = digitsOk && (v == 0 || v == 1);
      code = 10 * code + v;
    }
    const Range r = makeRange(from, intAt(c, 21, 10), intAt(c, 31, 10), ToDefault::whenNotPositive);
    if (r.items() == 0) noItems(c, "supp", r);
    // Bad digits are still folded into the code and stored. Only the error count records the
    // fault.
    if (!digitsOk) {
      fput(listing(), "(' ** error ** /supp node',i10,': restraint digits ',a6,' must be 0 or 1')",
           from, c.cols(11, 16));
      putCardLine(c.line);
      ++s.ierr;
    }
    // The support table holds two words per support.
    checkRoom(s.c.supports, r.items(), m.ispc.size() / 2, "supp");
    noteLines(m, CardLines::supports, s.c.supports + 1, r.items(), c.line);
    for (std::int64_t k = 0; k < r.items(); ++k) {
      const std::int64_t n = s.c.supports + k + 1;
      m.support(n).node() = static_cast<std::int32_t>(r.id(k));
      m.support(n).code() = code;
    }
    s.c.supports += static_cast<std::int32_t>(r.items());
  }
}

void rdelem(CardStream &in, DeckState &s, std::int32_t ncard) {
  Model &m = s.m;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = in.next();
    FieldCursor f(c);
    const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10);
    const std::int32_t prop = f.i(10), n1 = f.i(10), n2 = f.i(10);
    const Range r = makeRange(from, to, step, ToDefault::whenNotPositive);
    if (r.items() == 0) noItems(c, "elem", r);
    checkRoom(s.c.elems, r.items(), m.idel.size(), "elem");
    noteLines(m, CardLines::elements, s.c.elems + 1, r.items(), c.line);
    // Both end nodes advance by the range step, as the element ids do. From 10 to 14 with step 2
    // and n1 = 5, the ends are 5, 7 and 9.
    for (std::int64_t k = 0; k < r.items(); ++k) {
      const std::int64_t e = s.c.elems + k + 1;
      m.idel(e) = static_cast<std::int32_t>(r.id(k));
      m.elementRef(e).property() = prop;
      const Span<std::int32_t> ends = m.elementNodes(e);
      ends(1) = static_cast<std::int32_t>(n1 + k * r.step);
      ends(2) = static_cast<std::int32_t>(n2 + k * r.step);
    }
    s.c.elems += static_cast<std::int32_t>(r.items());
  }
}

void rdcqli(CardStream &in, DeckState &s, std::int32_t ncard) {
  Model &m = s.m;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = in.next();
    FieldCursor f(c);
    const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10);
    const std::int32_t prop = f.i(10), n1 = f.i(10), n2 = f.i(10), mid = f.i(10);
    const Range r = makeRange(from, to, step, ToDefault::whenNotPositive);
    if (r.items() == 0) noItems(c, "cqli", r);
    checkRoom(s.c.beams, r.items(), m.idqb.size(), "cqli");
    // Three-node beams take line-table entries after all idel element slots.
    noteLines(m, CardLines::elements, m.idel.size() + s.c.beams + 1, r.items(), c.line);
    for (std::int64_t k = 0; k < r.items(); ++k) {
      const std::int64_t b = s.c.beams + k + 1;
      m.idqb(b) = static_cast<std::int32_t>(r.id(k));
      m.qbeamRef(b).property() = prop;
      const Span<std::int32_t> nodes = m.qbeamNodes(b);
      nodes(1) = static_cast<std::int32_t>(n1 + k * r.step);
      nodes(2) = static_cast<std::int32_t>(n2 + k * r.step);
      // A mid node of 0 or less is stored as read and is not stepped.
      nodes(3) = mid > 0 ? static_cast<std::int32_t>(mid + k * r.step) : mid;
    }
    s.c.beams += static_cast<std::int32_t>(r.items());
  }
}

void rdrigi(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = in.next();
    // The property id comes from columns 1-10 and the master from columns 11-20.
    const std::int32_t p = newProperty(in, s, intAt(c, 1, 10), 99);
    propRecord(s, p).word(PropInt::Master) = intAt(c, 11, 10);
  }
}

void rdndeq(CardStream &in, DeckState &s, std::int32_t ncard) {
  Model &m = s.m;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = in.next();
    FieldCursor f(c);
    const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10), slave = f.i(10);
    std::int32_t code = f.i(10);
    // A missing or nonpositive code becomes 123456, meaning all six degrees of freedom.
    if (code < 1) code = 123456;
    if (!dofCodeValid(code)) badCode(s, c, "ndeq", "dof code", from, code);
    const Range r = makeRange(from, to, step, ToDefault::whenZero);
    if (r.items() == 0) noItems(c, "ndeq", r);
    // Each node-equality record takes three words.
    checkRoom(s.c.ndeqs, r.items(), m.ndeqtb.size() / 3, "ndeq");
    noteLines(m, CardLines::ndeqs, s.c.ndeqs + 1, r.items(), c.line);
    for (std::int64_t k = 0; k < r.items(); ++k) {
      const std::int64_t n = s.c.ndeqs + k + 1;
      m.ndeqPair(n).master() = static_cast<std::int32_t>(r.id(k));
      m.ndeqPair(n).slave() = static_cast<std::int32_t>(slave + k * r.step);
      m.ndeqPair(n).code() = code;
    }
    s.c.ndeqs += static_cast<std::int32_t>(r.items());
  }
}

void rdmpc(CardStream &in, DeckState &s, std::int32_t ncard) {
  Model &m = s.m;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card head = in.next(); // a copy: the row cards follow
    FieldCursor f(head);
    const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10), slave = f.i(10);
    std::int32_t code = f.i(10);
    if (code < 1) code = 123456;
    if (!dofCodeValid(code)) badCode(s, head, "mpc ", "row code", from, code);
    // One row card follows per digit of the row code, so 135 means three row cards. The count is
    // taken even when the code was refused.
    const int n = digitCount(code);
    // The rows as read; a block holds six rows of six coefficients.
    double block[6][6] = {};
    std::int32_t rowCode[6] = {};
    for (int r = 0; r < n; ++r) {
      const Card &c = in.next();
      std::int32_t rc = intAt(c, 1, 10);
      if (rc < 1) rc = 123456;
      if (!dofCodeValid(rc)) badCode(s, c, "mpc ", "column code", from, rc);
      // Cards past the sixth are still read, which keeps the stream in step, but they are not
      // stored.
      if (r >= 6) continue;
      rowCode[r] = rc;
      // Coefficients sit in ten-column fields from column 11, one per digit of the column code, up
      // to six.
      const int cols = std::min(digitCount(rc), 6);
      for (int col = 0; col < cols; ++col) block[r][col] = realAt(c, 11 + 10 * col, 10);
    }
    const Range rg = makeRange(from, to, step, ToDefault::whenZero);
    if (rg.items() == 0) noItems(head, "mpc ", rg);
    checkRoom(s.c.mpcs, rg.items(), m.mpcnd.size() / 3, "mpc ");
    noteLines(m, CardLines::mpcs, s.c.mpcs + 1, rg.items(), head.line);
    for (std::int64_t k = 0; k < rg.items(); ++k) {
      const std::int64_t rec = s.c.mpcs + k + 1;
      m.mpcPair(rec).master() = static_cast<std::int32_t>(rg.id(k));
      m.mpcPair(rec).slave() = static_cast<std::int32_t>(slave + k * rg.step);
      m.mpcPair(rec).code() = code;
      const Span<double> g = m.mpc(rec);
      for (int r = 0; r < std::min(n, 6); ++r) {
        m.mpcColumns(rec)(r + 1) = rowCode[r];
        // The block is stored column-major with 1-based indices: row r, column col goes to
        // (r+1)+6*col, so r=1, col=2 lands at 14. Every record in the range gets the same block.
        for (int col = 0; col < 6; ++col) g((r + 1) + 6 * col) = block[r][col];
      }
    }
    s.c.mpcs += static_cast<std::int32_t>(rg.items());
  }
}

} // namespace tamos
