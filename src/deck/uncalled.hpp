// Input routines of earlier card layouts that no keyword, stage or option reaches: three
// single-property readers, two load readers, a sort-and-list routine for element loads, a card
// filter and a support-code decoder. They are kept with the deck code; the live readers of
// reader.hpp do their work.
#pragma once

#include <array>
#include <cstdint>

#include "common/card.hpp"
#include "common/records.hpp"
#include "common/span.hpp"
#include "common/units.hpp"
#include "deck/reader.hpp"

namespace tamos {

// One property: its id entry and its record.
struct PropertyRecord {
  std::int32_t &id;
  PropRecord prop;
};

// The load-item tables and the load data, from the first item on.
struct LoadTables {
  Span<std::int32_t> lsetno, ildpnt, rldpnt, ildat;
  Span<double> rldat;
};

// One sliding-support card (2I5, 7R10, I5): id, integer word 1, r1 .. r7 into real words 1-8
// as r1, r2, r2, r3, r4, r5, r6, r7, type 22; a positive r7 (ds2) is an input error. A flag
// in columns 81-85 fetches the V-vector card.
void rdhsup0(CardStream &in, const PropertyRecord &rec, std::int32_t &ierr);
// One sliding-support card (2I5, 6R10, I5): real words 1-6 as r5, r1, r2, r6, r3, r4, type 20;
// r4 is ds2. A flag in columns 71-75 fetches a card with the vector and real word 7.
void rdhsup1(CardStream &in, const PropertyRecord &rec, std::int32_t &ierr);
// One triangular-shell card (2I5, 4R10, 20X, I5): real words 1-5 as r1, r1, r2, r3, r4,
// type 21. A flag in columns 71-75 fetches the V-vector card.
void rdptri0(CardStream &in, const PropertyRecord &rec);

// Nodal loads without load sets: per card (4I10, R10) a range, an integer and a real; per id
// one pair (id, integer) in `pairs` and one real in `vals`, appended after the `count` stored.
void rdforc0(CardStream &in, std::int32_t ncard, std::int32_t &count, Span<std::int32_t> pairs,
             Span<double> vals);
// Six nodal loads of load set `lset` from one card (I10, 6R10: node, six values), inserted
// after the items of sets up to lset among the `count` nodal-load items of the tables (two
// integer words and one real word each). The later items move six entries on.
void rdforc6(CardStream &in, std::int32_t lset, const LoadTables &t, std::int32_t &count);
// Orders n element loads (pairs: element id, direction; four reals each) by load set id and
// lists them.
void rdploa0(Span<std::int32_t> lsetno, Span<std::int32_t> pairs, Span<double> vals,
             std::int32_t n);

// The next card of `in` that is not a comment ("$" in column 1) and not blank in columns 1-30,
// copied unchanged to `out`: 0, or 1 at the end of `in`.
int nxtcard(Card &card, TextUnit &in, TextUnit &out);

// Dof flags of numnp nodes (six per node) from the support records (internal node number,
// six-digit restraint code) and the /sets digits.
void spcdec(Span<std::int32_t> idof, std::int32_t numnp, std::int32_t numspc,
            const std::array<std::int32_t, 6> &isets, Span<const std::int32_t> ispc);

} // namespace tamos
