// Input routines of earlier card layouts, kept with the deck code; nothing calls them.
#include <algorithm>
#include <utility>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "deck/deck.hpp"
#include "deck/loadsort.hpp"
#include "deck/uncalled.hpp"

namespace tamos {

namespace {

// Each positive ds2 writes one line to the listing and adds one to ierr; zero and negative values
// pass without a message, and the caller decides what a nonzero ierr means.
void ds2Check(double ds2, std::int32_t &ierr) {
  if (ds2 > 0) {
    fput(listing(), "('** error ds2 must be negative or zero but ds2=',f12.4)", ds2);
    ++ierr;
  }
}

// The V-vector: columns 1-30 of the next card when the flag is set, else (0, 0, 1). The card is
// returned for its further fields.
const Card *vector(CardStream &in, const PropertyRecord &rec, bool flag) {
  const Span<double> v = rec.prop.vvec();
  if (!flag) {
    v(1) = 0.0;
    v(2) = 0.0;
    v(3) = 1.0;
    return nullptr;
  }
  const Card &c = in.next();
  // Component k is the 10-column field starting at column 1, 11 or 21.
  for (int k = 1; k <= 3; ++k) v(k) = realAt(c, 1 + 10 * (k - 1), 10);
  return &c;
}

// Equal needed and capacity is accepted; only a strict excess stops the run, so callers pass the
// highest index they will write.
void room(std::int64_t needed, std::int64_t capacity, const char *what) {
  if (needed > capacity)
    stopRun(StopTo::both, {fstr("(' ** error ** ',a,': no room for the load items')", what)});
}

} // namespace

void rdhsup0(CardStream &in, const PropertyRecord &rec, std::int32_t &ierr) {
  FieldCursor f(in.next());
  const std::int32_t id = f.i(5), word1 = f.i(5);
  double r[7];
  for (double &v : r) v = f.r(10);
  const bool flag = f.i(5) != 0;
  rec.id = id;
  rec.prop.word(PropInt::Direction) = word1;
  rec.prop.type() = 22;
  // The eight sliding-support constants in the order of the live card.
  const double words[8] = {r[0], r[1], r[1], r[2], r[3], r[4], r[5], r[6]};
  for (int k = 0; k < 8; ++k) rec.prop.reals()(PropReal::Hsup::Constant1 + k) = words[k];
  // The seventh real, the last constant, is the one checked as ds2.
  ds2Check(r[6], ierr);
  if (const Card *v = vector(in, rec, flag))
    for (int k = 3; k < 6; ++k) (void)realAt(*v, 1 + 10 * k, 10); // read, no effect
}

// One card gives id, direction, six reals and the vector flag; the record gets type 20 and its
// constants in the order r[4], r[0], r[1], r[5], r[2], r[3], so ds2 lands in the sixth constant.
void rdhsup1(CardStream &in, const PropertyRecord &rec, std::int32_t &ierr) {
  FieldCursor f(in.next());
  const std::int32_t id = f.i(5), word1 = f.i(5);
  double r[6];
  for (double &v : r) v = f.r(10);
  const bool flag = f.i(5) != 0;
  rec.id = id;
  rec.prop.word(PropInt::Direction) = word1;
  rec.prop.type() = 20;
  // Seven sliding-support constants, the last from the vector card.
  const Span<double> w = rec.prop.reals();
  constexpr int first = PropReal::Hsup::Constant1;
  const double words[6] = {r[4], r[0], r[1], r[5], r[2], r[3]};
  for (int k = 0; k < 6; ++k) w(first + k) = words[k];
  ds2Check(r[3], ierr);
  if (const Card *v = vector(in, rec, flag)) {
    // Without a vector card the seventh constant is zero rather than left as it was.
    w(first + 6) = realAt(*v, 31, 10);
    for (int k = 4; k < 7; ++k) (void)realAt(*v, 1 + 10 * k, 10); // read, no effect
  } else {
    w(first + 6) = 0.0;
  }
}

void rdptri0(CardStream &in, const PropertyRecord &rec) {
  const Card &c = in.next();
  FieldCursor f(c);
  const std::int32_t id = f.i(5), word1 = f.i(5);
  double r[4];
  for (double &v : r) v = f.r(10);
  // The flag is read from column 71 directly, after the cursor has only reached column 50.
  const bool flag = intAt(c, 71, 5) != 0;
  rec.id = id;
  rec.prop.material() = word1;
  rec.prop.type() = 21;
  // The shear factor and four reals of the old card, in the record's first five words.
  const double words[5] = {r[0], r[0], r[1], r[2], r[3]};
  for (int k = 0; k < 5; ++k) rec.prop.reals()(PropReal::ShellShear + k) = words[k];
  vector(in, rec, flag);
}

// Each card expands from..to by step into items appended after count; item n holds the id and word
// at pairs(2n-1) and pairs(2n) and the value at vals(n). For example, count 3 and a three-item
// range fill pairs 7..12 and vals 4..6 and leave count 6.
void rdforc0(CardStream &in, std::int32_t ncard, std::int32_t &count, Span<std::int32_t> pairs,
             Span<double> vals) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10), word = f.i(10);
    const double value = f.r(10);
    const Range r = makeRange(from, to, step, ToDefault::whenZero);
    // Capacity is checked for the whole card before any entry is written.
    room(2 * (count + r.items()), pairs.size(), "rdforc0");
    room(count + r.items(), vals.size(), "rdforc0");
    for (std::int64_t k = 0; k < r.items(); ++k) {
      const std::int64_t n = count + k + 1;
      pairs(2 * n - 1) = static_cast<std::int32_t>(r.id(k));
      pairs(2 * n) = word;
      vals(n) = value;
    }
    count += static_cast<std::int32_t>(r.items());
  }
}

// One card adds six items, one per degree of freedom of the node, placed before the first item
// whose set exceeds lset, so a set-ordered table stays ordered; each item takes two integer words
// and one real word.
void rdforc6(CardStream &in, std::int32_t lset, const LoadTables &t, std::int32_t &count) {
  FieldCursor f(in.next());
  const std::int32_t node = f.i(10);
  double v[6];
  for (double &x : v) x = f.r(10);

  const std::int32_t n = count;
  // With lsetno 1,2,3,3 and lset 2, at becomes 3 and the new items take entries 3..8.
  std::int32_t at = n + 1; // the first item of a larger set, or the next free entry
  for (std::int32_t k = 1; k <= n; ++k) {
    if (t.lsetno(k) > lset) {
      at = k;
      break;
    }
  }
  // The shift writes pointer entries up to n+7, the moved next-free entry.
  room(n + 7, std::min({t.lsetno.size(), t.ildpnt.size(), t.rldpnt.size()}), "rdforc6");
  room(t.ildpnt(n + 1) + 12, t.ildat.size(), "rdforc6");
  room(t.rldpnt(n + 1) + 6, t.rldat.size(), "rdforc6");

  // Move the words and the entries of items at .. n (and the next-free entry) six items on.
  const std::int32_t i0 = t.ildpnt(at), r0 = t.rldpnt(at);
  // Copying from the top down keeps each word from being overwritten before it is moved.
  for (std::int32_t w = t.ildpnt(n + 1); w > i0; --w) t.ildat(w + 12) = t.ildat(w);
  for (std::int32_t w = t.rldpnt(n + 1); w > r0; --w) t.rldat(w + 6) = t.rldat(w);
  // k = n+1 moves only the pointers of the next-free entry; it has no set number.
  for (std::int32_t k = n + 1; k >= at; --k) {
    if (k <= n) t.lsetno(k + 6) = t.lsetno(k);
    t.ildpnt(k + 6) = t.ildpnt(k) + 12;
    t.rldpnt(k + 6) = t.rldpnt(k) + 6;
  }
  for (std::int32_t d = 1; d <= 6; ++d) {
    const std::int32_t k = at + d - 1;
    t.lsetno(k) = lset;
    t.ildpnt(k) = i0 + 2 * (d - 1);
    t.rldpnt(k) = r0 + d - 1;
    const NodeLoadItem<std::int32_t, double> it(t.ildat.from(i0), t.rldat.from(r0), d);
    it.node() = node;
    it.dof() = d;
    it.value() = v[d - 1];
  }
  count = n + 6;
}

void rdploa0(Span<std::int32_t> lsetno, Span<std::int32_t> pairs, Span<double> vals,
             std::int32_t n) {
  // The callback swaps the two pair words and four reals of items i and j, so each item's data
  // follows its set number through the sort.
  sortBySet(lsetno.sub(0, n), [&](std::int64_t i, std::int64_t j) {
    for (int w = 0; w < 2; ++w) std::swap(pairs[2 * i + w], pairs[2 * j + w]);
    for (int w = 0; w < 4; ++w) std::swap(vals[4 * i + w], vals[4 * j + w]);
  });
  fput(listing(), "(/,'   pload(lsetsrt)  ',/)");
  fput(listing(), "(6x,' element',6x,'direction ',10x,'a          b  ','     pa       pb')");
  for (std::int32_t k = 1; k <= n; ++k)
    fput(listing(), "(i5,1x,i5,5x,i5,10x,1p,4e11.4)", lsetno(k), pairs(2 * k - 1), pairs(2 * k),
         vals(4 * k - 3), vals(4 * k - 2), vals(4 * k - 1), vals(4 * k));
}

// Returns 0 after echoing to out the next card that neither starts with '$' nor is blank in
// columns 1-30, or 1 at end of input; skipped cards are not echoed.
int nxtcard(Card &card, TextUnit &in, TextUnit &out) {
  while (in.getCard(card)) {
    if (card.col(1) == '$' || card.blankIn(1, 30)) continue;
    out.putCard(card);
    return 0;
  }
  return 1;
}

void spcdec(Span<std::int32_t> idof, std::int32_t numnp, std::int32_t numspc,
            const std::array<std::int32_t, 6> &isets, Span<const std::int32_t> ispc) {
  for (std::int64_t k = 1; k <= 6 * static_cast<std::int64_t>(numnp); ++k) idof(k) = 0;
  for (std::int32_t s = 1; s <= numspc; ++s) {
    const std::int32_t node = supportRec(ispc, s).node(), code = supportRec(ispc, s).code();
    // A node number outside the model names no flags to set.
    if (node < 1 || node > numnp) continue;
    std::int32_t scale = 100000;
    // The code's six decimal digits give the six flags, leftmost first: code 110001 sets
    // 1,1,0,0,0,1; a later record for the same node overwrites an earlier one.
    for (int i = 1; i <= 6; ++i, scale /= 10) nodeDofs(idof, node)(i) = code / scale % 10;
  }
  // A nonzero isets entry sets that degree of freedom on every node, whatever the records gave.
  for (int i = 1; i <= 6; ++i)
    if (isets[static_cast<size_t>(i - 1)] != 0)
      for (std::int64_t nd = 1; nd <= numnp; ++nd) nodeDofs(idof, nd)(i) = 1;
}

} // namespace tamos
