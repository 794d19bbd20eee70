// The keyword table of the deck: one row per card kind. TAMOS_KEYWORDS below is the table; a row,
// ROW(id, name, count, form, reader, slot, repeats), holds
// - id: the kind's enumerator k<id>, its index in the table (1 to 51, in the order of the rows);
// - name: the keyword as it stands in columns 2-5 of its keyword card;
// - count: what the pre-scan counts for a data card of its block (its counting rule, below);
// - form, reader: the routine that takes the block in the second pass, and how it is called:
//   `block` a reader of the whole block in the table's own calling form (BlockReader), `whole`
//   void reader(CardStream &, DeckState &, std::int32_t ncard), `eachCard` void
//   reader(CardStream &, DeckState &) once per counted card, `loadItems` std::int32_t
//   reader(CardStream &, DeckState &, std::int32_t ncard) returning the load items it appended,
//   and `none` (reader `_`): no reader takes the block;
// - slot: the load slot (1 to 10) that its items fill, 0 for the other keywords;
// - repeats: whether the block may stand more than once.
// The rows make the Keyword enumerators, the declarations of the readers and the table
// kKeywordKinds (keywords.cpp) that the pre-scan, the deck reader and the card-reference test
// iterate. A new card kind is its reader, in a file of its own, and one row here; its counting
// rule is one of the kinds below unless its cards are counted as no other keyword's.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tamos {

// clang-format off
//  id     name    count                          form       reader   slot repeats
#define TAMOS_KEYWORDS(ROW) \
  ROW(Titl,  "titl", count::kOnce,                 block,     rdtitl,  0,  true) \
  ROW(Node,  "node", {CountKind::nodes},           whole,     rdnode,  0,  false) \
  ROW(Supp,  "supp", {CountKind::supports},        whole,     rdsupp,  0,  false) \
  ROW(Elem,  "elem", {CountKind::elements},        whole,     rdelem,  0,  false) \
  ROW(Mate,  "mate", {CountKind::materials},       whole,     rdmate,  0,  false) \
  ROW(Sect,  "sect", {CountKind::sections},        whole,     rdsect,  0,  false) \
  ROW(Scal,  "scal", count::property(81),          whole,     rdscal,  0,  false) \
  ROW(Nspr,  "nspr", {CountKind::nodalSprings},    eachCard,  rdnspr,  0,  false) \
  ROW(Gap,   "gap ", count::property(61, 0, true), eachCard,  rdgap,   0,  false) \
  ROW(Sets,  "sets", count::kOnce,                 block,     rdsets,  0,  true) \
  ROW(Grav,  "grav", count::kOnce,                 block,     rdgrav,  0,  true) \
  ROW(Ckpo,  "ckpo", count::kOnce,                 block,     rdckpo,  0,  true) \
  ROW(Rest,  "rest", count::kOnce,                 block,     rdrest,  0,  true) \
  ROW(Debu,  "debu", count::kOnce,                 block,     rddebu,  0,  true) \
  ROW(Prop,  "prop", count::property(76),          eachCard,  rdprop,  0,  false) \
  ROW(Gpro,  "gpro", count::property(81, 76),      whole,     rdgpro,  0,  false) \
  ROW(Nsp2,  "nsp2", count::property(71),          whole,     rdnsp2,  0,  false) \
  ROW(Hsup,  "hsup", count::property(111),         whole,     rdhsup,  0,  false) \
  ROW(Pcca,  "pcca", count::property(61),          whole,     rdpcca,  0,  false) \
  ROW(Pivo,  "pivo", count::property(61),          whole,     rdpivo,  0,  false) \
  ROW(Ndeq,  "ndeq", {CountKind::nodeEqualities},  whole,     rdndeq,  0,  false) \
  ROW(Rigi,  "rigi", count::property(0),           whole,     rdrigi,  0,  false) \
  ROW(Cqua,  "cqua", {CountKind::shells},          whole,     rdcqua,  0,  false) \
  ROW(Pshe,  "pshe", {CountKind::shellSections},   whole,     rdpshe,  0,  false) \
  ROW(Gtru,  "gtru", count::property(81),          whole,     rdgtru,  0,  false) \
  ROW(Cqli,  "cqli", {CountKind::threeNodeBeams},  whole,     rdcqli,  0,  false) \
  ROW(Mpc,   "mpc ", {CountKind::mpcs},            whole,     rdmpc,   0,  false) \
  ROW(Dans,  "dans", count::property(81),          whole,     rddans,  0,  false) \
  ROW(Ctri,  "ctri", {CountKind::shells},          whole,     rdctri,  0,  false) \
  ROW(Ptri,  "ptri", {CountKind::shellSections},   whole,     rdptri,  0,  false) \
  ROW(Oons,  "oons", count::property(81),          whole,     rdoons,  0,  false) \
  ROW(Extr,  "extr", count::property(81),          whole,     rdextr,  0,  false) \
  ROW(Take,  "take", count::property(91, 91),      whole,     rdtake,  0,  false) \
  ROW(Idum1, "idum", count::kNone,                 none,      _,       0,  true) \
  ROW(Idum2, "idum", count::kNone,                 none,      _,       0,  true) \
  ROW(Forc,  "forc", count::items(2, 1),           loadItems, rdforc,  1,  false) \
  ROW(Endi,  "endi", count::items(2, 1),           loadItems, rdforc,  2,  false) \
  ROW(Ploa,  "ploa", count::items(2, 4),           loadItems, rdploa,  3,  false) \
  ROW(Pres,  "pres", {CountKind::pressures},       loadItems, rdpres,  4,  false) \
  ROW(Anal,  "anal", {CountKind::analysis},        block,     rdanal,  0,  true) \
  ROW(Init,  "init", count::kControl,              block,     rdinit,  0,  true) \
  ROW(Dpri,  "dpri", count::kControl,              block,     rdprint, 0,  false) \
  ROW(Fpri,  "fpri", count::kControl,              block,     rdprint, 0,  false) \
  ROW(Spri,  "spri", count::kControl,              block,     rdprint, 0,  false) \
  ROW(Rpri,  "rpri", count::kControl,              block,     rdprint, 0,  false) \
  ROW(Sout,  "sout", count::kControl,              block,     rdprint, 0,  false) \
  ROW(Sufl,  "sufl", count::items(1, 4, 71),       loadItems, rdsufl,  8,  false) \
  ROW(Stra,  "stra", count::items(2, 2),           loadItems, rdstra,  6,  false) \
  ROW(Cree,  "cree", count::items(2, 2),           loadItems, rdcree,  7,  false) \
  ROW(Stre,  "stre", count::items(6, 4, 0, true),  loadItems, rdstre,  10, false) \
  ROW(Acce,  "acce", count::items(2, 1),           loadItems, rdacce,  9,  false)
// clang-format on

// Keyword indexes: entry k of the keyword table, from 1 in the order of the rows; kNoKeyword is
// the index of a keyword not in the table.
#define TAMOS_KEYWORD_ENUMERATOR(id, name, count, form, reader, slot, repeats) k##id,
enum Keyword : int { kBeforeKeywords = 0, TAMOS_KEYWORDS(TAMOS_KEYWORD_ENUMERATOR) kNoKeyword };
#undef TAMOS_KEYWORD_ENUMERATOR
inline constexpr int kNumKeywords = kNoKeyword - 1;

// How the pre-scan counts a data card of a block (besides the keyword's card counter, which
// every kind but `none`, `once` and `analysis` raises by one).
enum class CountKind : std::int8_t {
  none,           // nothing: the placeholders, and a keyword not in the table
  once,           // a control card: the reader takes one card, however many the block holds
  control,        // a control card per data card: /init and the print cards
  nodes,          // a range of node ids (numnp)
  supports,       // a range of supported node ids (numspc)
  elements,       // a range of two-node element ids (numel)
  materials,      // a material header and its data cards (nmtab)
  sections,       // a fibre section and its block and deck cards (nptab, numsec, mxcels)
  property,       // a property card, and its continuation card when a flag announces it (nptab)
  nodalSprings,   // a nonlinear spring and its curve cards (nptab, nsptab)
  nodeEqualities, // a range of node equalities (numndeq)
  shells,         // a range of shell ids (numels)
  shellSections,  // a shell section and its thickness cards (nptab, lshsta, nthtab)
  threeNodeBeams, // a range of three-node beam ids, and the middle nodes it makes (numqb, numnp)
  mpcs,           // a range of MPC records and their row cards (nummpc)
  analysis,       // the /anal card and its load-case cards (nlcase)
  loadItems,      // a range of load items and their words in ildat and rldat (mxild, mxrld)
  pressures,      // a range of pressure items of p values each, and their further value cards
};

struct CountRule {
  CountKind kind = CountKind::none;
  std::int16_t flag = 0;   // property, loadItems: column of the continuation flag (0: none)
  std::int16_t flag2 = 0;  // property: column of a second flag on that card (0: none)
  bool atLeastOne = false; // property: the flag announces its card at 1 or more, not at non-zero
  std::int8_t ild = 0;     // loadItems: integer words per item
  std::int8_t rld = 0;     // loadItems: real words per item
  bool always = false;     // loadItems: one further card follows every data card
};

struct KeywordKind;
struct DeckReader;
// Reads a keyword's block of `ncard` counted cards; returns the load items it appended (0 for a
// keyword that fills no load slot).
using BlockReader = std::int32_t (*)(DeckReader &r, const KeywordKind &k, std::int32_t ncard);

struct KeywordKind {
  Keyword kw;
  std::string_view name; // columns 2-5 of its keyword card
  CountRule count;
  BlockReader read; // nullptr: no reader takes the block
  std::int8_t slot; // load slot (1 to 10) of its items; 0 for the other keywords
  bool repeats;     // may open more than one block
};

namespace count {
using K = CountKind;
inline constexpr CountRule kNone{};
inline constexpr CountRule kOnce{K::once};
inline constexpr CountRule kControl{K::control};
// A property card whose column `flag` announces a continuation card (none when 0).
constexpr CountRule property(std::int16_t flag, std::int16_t flag2 = 0, bool atLeastOne = false) {
  return {K::property, flag, flag2, atLeastOne};
}
// Load items of ild integer and rld real words, with a further card when column `flag` is set
// or always.
constexpr CountRule items(std::int8_t ild, std::int8_t rld, std::int16_t flag = 0,
                          bool always = false) {
  return {K::loadItems, flag, 0, false, ild, rld, always};
}
} // namespace count

// The rows of the table, row k at index k-1, and the row of a keyword not in the table: its block
// is copied, counted by nothing and read by nothing.
extern const std::array<KeywordKind, kNumKeywords> kKeywordKinds;
extern const KeywordKind kUnknownKeyword;

// The row of keyword index k (1..51); the unknown row for any other index.
inline const KeywordKind &keywordKind(int k) {
  return k >= 1 && k <= kNumKeywords ? kKeywordKinds[static_cast<std::size_t>(k - 1)]
                                     : kUnknownKeyword;
}

} // namespace tamos
