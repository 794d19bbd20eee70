// The keyword table of the deck: one row per keyword, entry k (1..51) at index k-1, in the order
// of the Keyword indexes. A row holds the keyword as it stands in columns 2-5 of its keyword card,
// what the pre-scan counts for a data card of its block (its counting rule), the reader that
// takes the block in the second pass, the load slot that its items fill, and whether the block
// may stand more than once. The pre-scan, the deck reader and the card-reference test iterate
// it; a compile-time check keeps its rows in the order of the indexes.
//
// A new card kind is its reader and one row; its counting rule is one of the kinds below unless
// its cards are counted as no other keyword's.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "deck/deck.hpp"
#include "deck/reader.hpp"

namespace tamos {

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
  bool firmFields;  // a counted field that does not convert is an invalid card, not a stop
};

// The card readers of the second pass in the calling form of the table: a reader of the whole
// block, one called once per counted card, and one of load items.
template <void (*Read)(CardStream &, DeckState &, std::int32_t)>
std::int32_t whole(DeckReader &r, const KeywordKind &, std::int32_t ncard) {
  Read(r.in, r.s, ncard);
  return 0;
}
template <void (*Read)(CardStream &, DeckState &)>
std::int32_t eachCard(DeckReader &r, const KeywordKind &, std::int32_t ncard) {
  for (std::int32_t k = 0; k < ncard; ++k) Read(r.in, r.s);
  return 0;
}
template <std::int32_t (*Read)(CardStream &, DeckState &, std::int32_t)>
std::int32_t loadItems(DeckReader &r, const KeywordKind &, std::int32_t ncard) {
  return Read(r.in, r.s, ncard);
}

// The control cards read inline (rdcontrol.cpp).
std::int32_t rdtitl(DeckReader &r, const KeywordKind &k, std::int32_t ncard);
std::int32_t rdsets(DeckReader &r, const KeywordKind &k, std::int32_t ncard);
std::int32_t rdgrav(DeckReader &r, const KeywordKind &k, std::int32_t ncard);
std::int32_t rdckpo(DeckReader &r, const KeywordKind &k, std::int32_t ncard);
std::int32_t rdrest(DeckReader &r, const KeywordKind &k, std::int32_t ncard);
std::int32_t rddebu(DeckReader &r, const KeywordKind &k, std::int32_t ncard);
std::int32_t rdanal(DeckReader &r, const KeywordKind &k, std::int32_t ncard);
std::int32_t rdinit(DeckReader &r, const KeywordKind &k, std::int32_t ncard);
// /dpri, /fpri, /spri, /rpri and /sout: per card a load case and an interval.
std::int32_t rdprint(DeckReader &r, const KeywordKind &k, std::int32_t ncard);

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

// clang-format off
inline constexpr std::array<KeywordKind, kNumKeywords> kKeywordKinds{{
  // kw     name    count                                reader                       slot repeats firm
  {kTitl,  "titl", count::kOnce,                        rdtitl,                      0, true,  false},
  {kNode,  "node", {CountKind::nodes},                  whole<rdnode>,               0, false, true},
  {kSupp,  "supp", {CountKind::supports},               whole<rdsupp>,               0, false, true},
  {kElem,  "elem", {CountKind::elements},               whole<rdelem>,               0, false, true},
  {kMate,  "mate", {CountKind::materials},              whole<rdmate>,               0, false, true},
  {kSect,  "sect", {CountKind::sections},               whole<rdsect>,               0, false, true},
  {kScal,  "scal", count::property(81),                 whole<rdscal>,               0, false, false},
  {kNspr,  "nspr", {CountKind::nodalSprings},           eachCard<rdnspr>,            0, false, false},
  {kGap,   "gap ", count::property(61, 0, true),        eachCard<rdgap>,             0, false, false},
  {kSets,  "sets", count::kOnce,                        rdsets,                      0, true,  false},
  {kGrav,  "grav", count::kOnce,                        rdgrav,                      0, true,  false},
  {kCkpo,  "ckpo", count::kOnce,                        rdckpo,                      0, true,  false},
  {kRest,  "rest", count::kOnce,                        rdrest,                      0, true,  false},
  {kDebu,  "debu", count::kOnce,                        rddebu,                      0, true,  false},
  {kProp,  "prop", count::property(76),                 eachCard<rdprop>,            0, false, false},
  {kGpro,  "gpro", count::property(81, 76),             whole<rdgpro>,               0, false, false},
  {kNsp2,  "nsp2", count::property(71),                 whole<rdnsp2>,               0, false, false},
  {kHsup,  "hsup", count::property(111),                whole<rdhsup>,               0, false, false},
  {kPcca,  "pcca", count::property(61),                 whole<rdpcca>,               0, false, false},
  {kPivo,  "pivo", count::property(61),                 whole<rdpivo>,               0, false, false},
  {kNdeq,  "ndeq", {CountKind::nodeEqualities},         whole<rdndeq>,               0, false, false},
  {kRigi,  "rigi", count::property(0),                  whole<rdrigi>,               0, false, false},
  {kCqua,  "cqua", {CountKind::shells},                 whole<rdcqua>,               0, false, false},
  {kPshe,  "pshe", {CountKind::shellSections},          whole<rdpshe>,               0, false, true},
  {kGtru,  "gtru", count::property(81),                 whole<rdgtru>,               0, false, false},
  {kCqli,  "cqli", {CountKind::threeNodeBeams},         whole<rdcqli>,               0, false, false},
  {kMpc,   "mpc ", {CountKind::mpcs},                   whole<rdmpc>,                0, false, false},
  {kDans,  "dans", count::property(81),                 whole<rddans>,               0, false, false},
  {kCtri,  "ctri", {CountKind::shells},                 whole<rdctri>,               0, false, false},
  {kPtri,  "ptri", {CountKind::shellSections},          whole<rdptri>,               0, false, false},
  {kOons,  "oons", count::property(81),                 whole<rdoons>,               0, false, false},
  {kExtr,  "extr", count::property(81),                 whole<rdextr>,               0, false, false},
  {kTake,  "take", count::property(91, 91),             whole<rdtake>,               0, false, false},
  {kIdum1, "idum", count::kNone,                        nullptr,                     0, true,  false},
  {kIdum2, "idum", count::kNone,                        nullptr,                     0, true,  false},
  {kForc,  "forc", count::items(2, 1),                  loadItems<rdforc>,           1, false, false},
  {kEndi,  "endi", count::items(2, 1),                  loadItems<rdforc>,           2, false, false},
  {kPloa,  "ploa", count::items(2, 4),                  loadItems<rdploa>,           3, false, false},
  {kPres,  "pres", {CountKind::pressures},              loadItems<rdpres>,           4, false, false},
  {kAnal,  "anal", {CountKind::analysis},               rdanal,                      0, true,  false},
  {kInit,  "init", count::kControl,                     rdinit,                      0, true,  false},
  {kDpri,  "dpri", count::kControl,                     rdprint,                     0, false, false},
  {kFpri,  "fpri", count::kControl,                     rdprint,                     0, false, false},
  {kSpri,  "spri", count::kControl,                     rdprint,                     0, false, false},
  {kRpri,  "rpri", count::kControl,                     rdprint,                     0, false, false},
  {kSout,  "sout", count::kControl,                     rdprint,                     0, false, false},
  {kSufl,  "sufl", count::items(1, 4, 71),              loadItems<rdsufl>,           8, false, false},
  {kStra,  "stra", count::items(2, 2),                  loadItems<rdstra>,           6, false, false},
  {kCree,  "cree", count::items(2, 2),                  loadItems<rdcree>,           7, false, false},
  {kStre,  "stre", count::items(6, 4, 0, true),         loadItems<rdstre>,          10, false, false},
  {kAcce,  "acce", count::items(2, 1),                  loadItems<rdacce>,           9, false, false},
}};
// The row of a keyword not in the table: its block is copied, counted by nothing and read by
// nothing.
inline constexpr KeywordKind kUnknownKeyword{static_cast<Keyword>(kNoKeyword), "    ",
                                             count::kNone, nullptr, 0, true, false};
// clang-format on

namespace detail {
constexpr bool keywordsInIndexOrder() {
  for (std::size_t k = 0; k < kKeywordKinds.size(); ++k)
    if (kKeywordKinds[k].kw != static_cast<int>(k) + 1 || kKeywordKinds[k].name.size() != 4)
      return false;
  return true;
}
} // namespace detail
static_assert(detail::keywordsInIndexOrder(),
              "the keyword table's rows are not in the order of the Keyword indexes");

// The row of keyword index k (1..51); the unknown row for any other index.
constexpr const KeywordKind &keywordKind(int k) {
  return k >= 1 && k <= kNumKeywords ? kKeywordKinds[static_cast<std::size_t>(k - 1)]
                                     : kUnknownKeyword;
}

} // namespace tamos
