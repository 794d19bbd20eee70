#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "deck/deck.hpp"
#include "deck/keywords.hpp"
#include "material/matkinds.hpp"

namespace tamos {

namespace {

std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// What one pre-scan counts. Sums are kept in 64 bits; a count beyond 32 bits is stored
// saturated, which the storage check then reports as insufficient storage.
struct Counts {
  std::int64_t numnp, numel, numqb, numspc, nmtab, nptab, numsec, mxcels, numndeq, nummpc, numels,
      lshsta, nthtab;
  std::int64_t nsptab = 0, mxild = 0, mxrld = 0, nlcase = 0;
  std::int64_t loads[11] = {}; // load items by load slot (1 to 10)
  // The count reset: the largest thickness point count starts at 2, everything else at 0.
  void zercnt() {
    numnp = numel = numqb = numspc = nmtab = nptab = numsec = mxcels = numndeq = nummpc = numels =
        nthtab = 0;
    lshsta = 2;
  }
};

class Prescan {
public:
  Prescan(CardCounter &cnt, TextUnit &deck, TextUnit &scratch, std::int32_t &ierr)
      : cnt_(cnt), deck_(deck), scratch_(scratch), ierr_(ierr) {}

  void run(ControlParameters &cp, std::int32_t &mxcels);

private:
  // `what` names the card fetched, for the message when it is not there.
  bool getcont(int width, std::string_view what);
  // The continuation card that the flag in columns col..col+4 of its card announces.
  static std::string flagged(int col) {
    return fstr("('the continuation card that columns',i4,'-',i0,' announce')", col, col + 4);
  }
  bool count(const Card &c);
  bool countProperty(const Card &c, const CountRule &rule);
  bool countSection(const Card &c);
  bool countNodalSpring(const Card &c);
  bool countShellSection(const Card &c);
  bool countMpc(const Card &c);
  void countAnalysis(const Card &c);
  void countLoads(const Card &c, const CountRule &rule);
  void error(std::initializer_list<std::string_view> lines);
  // The keyword of the block being counted.
  const KeywordKind &kind() const { return keywordKind(kw_); }
  // The items of the range in the fields from, to and step (columns 1-30 unless given). A counted
  // field that does not convert ends the run at once, naming the line and the columns, as every
  // other field of the deck does (intAt).
  static std::int64_t range(const Card &c, ToDefault rule, int fromCol = 1, int toCol = 11,
                            int stepCol = 21);
  bool fetch(std::int64_t n, int width, std::string_view what) {
    for (std::int64_t k = 0; k < n; ++k)
      if (!getcont(width, fstr("('card',i6,' of the',i6,1x,a)", k + 1, n, what))) return false;
    return true;
  }
  void ignoredBlock();

  CardCounter &cnt_;
  TextUnit &deck_;
  TextUnit &scratch_;
  std::int32_t &ierr_;
  Counts c_{};
  int kw_ = kNoKeyword;
  Card cont_{};
  std::int64_t dataLine_ = 0; // line of the data card being counted
  std::int64_t analLine_ = 0; // line of the /anal card
  bool stopped_ = false;
  bool opened_[kNoKeyword + 1] = {};
  // The block being ignored: that of a keyword not in the table (its card kept here), or the
  // cards before the first keyword card (no card yet); and its data cards so far.
  Card ignoredKey_{};
  bool anyKeyword_ = false;
  std::int64_t ignored_ = 0;
};

// Says on the screen and the listing that the block that ends here was ignored, with the
// keywords that a misspelt one most likely meant: it would otherwise drop its cards without a
// word.
void Prescan::ignoredBlock() {
  if (kw_ != kNoKeyword) return;
  std::string meant;
  if (anyKeyword_) {
    const std::vector<std::string_view> near = nearKeywords(ignoredKey_.cols(2, 5));
    for (std::size_t k = 0; k < near.size(); ++k) {
      meant += k == 0 ? "; did you mean /" : k + 1 < near.size() ? ", /" : " or /";
      meant += near[k];
    }
    if (!near.empty()) meant += "?";
  }
  {
    if (anyKeyword_)
      fput(screenAndListing(),
           "(' ** warning ** unknown keyword ',a,' on line',i8,' ignored with its data cards:',i8,"
           "a)",
           ignoredKey_.cols(1, 5), ignoredKey_.line, ignored_, meant);
    else if (ignored_ > 0)
      fput(screenAndListing(),
           "(' ** warning ** data cards before the first keyword card ignored:',i8)", ignored_);
  }
  ignored_ = 0;
}

void Prescan::error(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) listing().putLine(l);
  ++ierr_;
}

// Fetches the next card as a continuation card: comment cards are skipped, blank cards are not.
// A keyword card or the end of the deck is an error that ends the pre-scan; the message says
// which card was missing (`what`) and what came instead.
bool Prescan::getcont(int width, std::string_view what) {
  bool ended = true;
  for (;;) {
    if (!deck_.getCard(cont_)) break;
    if (cont_.col(1) == '$') continue;
    if (isKeywordCard(cont_)) {
      ended = false;
      break;
    }
    scratch_.putCard(cont_, width);
    return true;
  }
  std::string instead = "the deck ends";
  if (!ended) {
    instead = "the next card is the keyword card " + std::string(cont_.cols(1, 5));
    while (instead.back() == ' ') instead.pop_back();
    instead += fstr("(' on line',i8)", cont_.line);
  }
  error({fstr("(' ** error ** /',a,': ',a,' is missing: ',a)", kind().name, what, instead)});
  // The card whose fields announced the continuation cards.
  putCardLine(dataLine_);
  return false;
}

std::int64_t Prescan::range(const Card &c, ToDefault rule, int fromCol, int toCol, int stepCol) {
  const std::int32_t from = intAt(c, fromCol, 10), to = intAt(c, toCol, 10),
                     step = intAt(c, stepCol, 10);
  return makeRange(from, to, step, rule).items();
}

// Continuation cards of the model keywords keep their first 150 columns, those of the analysis
// and load cards all of them.
int contWidth(CountKind k) {
  constexpr int kModelCont = 150;
  const bool load =
      k == CountKind::analysis || k == CountKind::loadItems || k == CountKind::pressures;
  return load ? kCardCols : kModelCont;
}

// Counts one data card of the block by its keyword's counting rule; false when the pre-scan
// must stop.
bool Prescan::count(const Card &card) {
  const CountRule &rule = kind().count;
  if (rule.kind == CountKind::once)
    cnt_.n[kw_] = 1;
  else if (rule.kind != CountKind::none && rule.kind != CountKind::analysis)
    ++cnt_.n[kw_];
  bool ok = true;
  switch (rule.kind) {
  case CountKind::none:
  case CountKind::once:
    break;
  case CountKind::control:
    return true;
  case CountKind::nodes:
    c_.numnp += range(card, ToDefault::whenZero);
    break;
  case CountKind::supports:
    c_.numspc += range(card, ToDefault::whenNotPositive, 1, 21, 31);
    break;
  case CountKind::elements:
    c_.numel += range(card, ToDefault::whenNotPositive);
    break;
  case CountKind::materials: {
    const std::int32_t type = intAt(card, 11, 10);
    std::int32_t id = 0;
    tryInt(card, 1, 10, id); // for the message; the reader checks the field
    ++c_.nmtab;
    const MaterialKind &mk = materialKind(type);
    // The type decides the data cards: a type and an id written in each other's columns, or a
    // type that is none, take cards that are not there.
    const std::string what =
        mk.accepted
            ? fstr("('data cards of type',i4,' (',a,'), in columns 11-20 of the card of material',"
                   "' id=',i0,',')",
                   type, mk.name, id)
            : fstr("('data cards of material id=',i0,', whose type',i4,' (columns 11-20) is not a',"
                   "' material type (the types are -1 to 15, 19, 20, 21, 30 and 31),')",
                   id, type);
    ok = fetch(mk.cards, contWidth(rule.kind), what);
    break;
  }
  case CountKind::sections:
    ok = countSection(card);
    break;
  case CountKind::property:
    ok = countProperty(card, rule);
    break;
  case CountKind::nodalSprings:
    ok = countNodalSpring(card);
    break;
  case CountKind::nodeEqualities:
    c_.numndeq += range(card, ToDefault::whenZero);
    break;
  case CountKind::shells:
    c_.numels += range(card, ToDefault::whenNotPositive);
    break;
  case CountKind::shellSections:
    ok = countShellSection(card);
    break;
  case CountKind::threeNodeBeams: {
    const std::int64_t n = range(card, ToDefault::whenNotPositive);
    c_.numqb += n;
    if (intAt(card, 61, 10) <= 0) c_.numnp += n; // the middle nodes are generated
    break;
  }
  case CountKind::mpcs:
    ok = countMpc(card);
    break;
  case CountKind::analysis:
    countAnalysis(card);
    return true;
  case CountKind::loadItems:
  case CountKind::pressures:
    countLoads(card, rule);
    return true;
  }
  // After every data card of a model keyword (and of a block no reader takes).
  c_.nsptab = std::max<std::int64_t>(c_.nsptab, 1);
  return ok;
}

// A property card: one property, and its continuation card when the flag in column rule.flag is
// set (not 0, or 1 or more); a second flag on that card announces one more.
bool Prescan::countProperty(const Card &card, const CountRule &rule) {
  const int width = contWidth(rule.kind);
  ++c_.nptab;
  if (rule.flag == 0) return true;
  const std::int32_t v = intAt(card, rule.flag, 5);
  if (rule.atLeastOne ? v < 1 : v == 0) return true;
  if (!getcont(width, flagged(rule.flag))) return false;
  if (rule.flag2 == 0) return true;
  return intAt(cont_, rule.flag2, 5) == 0 ||
         getcont(width, "the second continuation card that columns " + std::to_string(rule.flag2) +
                            "-" + std::to_string(rule.flag2 + 4) + " of the first announce");
}

bool Prescan::countSection(const Card &card) {
  const int width = contWidth(CountKind::sections);
  const std::int32_t nblk = intAt(card, 21, 10), ndck = intAt(card, 31, 10);
  ++c_.nptab;
  if (nblk < 0 || ndck < 0) {
    error({fstr("(' ** error ** /sect: the block count',i6,' and the deck count',i6,"
                "' may not be negative')",
                nblk, ndck)});
    return true;
  }
  c_.numsec += static_cast<std::int64_t>(nblk) + ndck;
  for (std::int32_t k = 0; k < nblk; ++k) {
    if (!getcont(width, fstr("('block card',i6,' of',i6)", k + 1, nblk))) return false;
    const std::int32_t across = intAt(cont_, 1, 10), along = intAt(cont_, 11, 10);
    // The reader raises division counts below 1 to 1: every block has at least one cell.
    c_.mxcels += std::max<std::int64_t>(across, 1) * std::max<std::int64_t>(along, 1);
  }
  for (std::int32_t k = 0; k < ndck; ++k) {
    if (!getcont(width, fstr("('deck card',i6,' of',i6)", k + 1, ndck))) return false;
    const std::int32_t points = intAt(cont_, 1, 10);
    if (points < 0)
      error({fstr("(' ** error ** /sect: a deck of',i6,' points')", points), cont_.view()});
    else
      c_.mxcels += points;
  }
  return true;
}

bool Prescan::countNodalSpring(const Card &card) {
  const int width = contWidth(CountKind::nodalSprings);
  const std::int32_t points = intAt(card, 51, 10);
  const bool flag = intAt(card, 61, 5) != 0;
  ++c_.nptab;
  if (flag && !getcont(width, flagged(61))) return false;
  const std::int64_t q = std::max<std::int32_t>(points, 2);
  const std::int64_t cards = (q + 1) / 2;
  const std::int64_t line = card.line; // card is the buffer of the next fetch
  c_.nsptab += q;
  for (std::int64_t k = 1; k <= cards; ++k) {
    if (!getcont(width, fstr("('card',i6,' of the',i6,' cards of the curve points of the /nspr',"
                             "' card on line ',i0,' (',i0,' points, two to a card: columns 1-30',"
                             "' and 31-60)')",
                             k, cards, line, q)))
      return false;
    // Points written one to a card leave the second point of a card blank, and the cards after
    // them are read as springs of their own.
    if ((k < cards || q % 2 == 0) && cont_.blankIn(31, 60)) {
      error({fstr("(' ** error ** /nspr: the card on line',i8,' holds one curve point, in',"
                  "' columns 1-30: the /nspr card on line',i8,' gives',i6,' points, which stand',"
                  "' two to a card, in columns 1-30 and 31-60')",
                  cont_.line, line, q)});
      putCardLine(cont_.line);
    }
  }
  return true;
}

bool Prescan::countShellSection(const Card &card) {
  const int width = contWidth(CountKind::shellSections);
  const bool pshe = kw_ == kPshe; // /pshe carries a rule and a shape, /ptri neither
  const std::int32_t t = intAt(card, 31, 10), rule = pshe ? intAt(card, 41, 10) : 0,
                     shape = pshe ? intAt(card, 51, 10) : 1;
  ++c_.nptab;
  c_.lshsta = std::max<std::int64_t>(c_.lshsta, t);
  // The thickness points of a section that takes a row of the built-in 1- to 11-point rules
  // must lie in that range; a quadrilateral section with its own rule takes any count.
  const std::int32_t m = t == 0 ? 2 : t;
  const bool builtIn = !pshe || shape != 0 || rule <= 0;
  if (m < 1 || (builtIn && m > 11)) {
    std::int32_t id = 0;
    tryInt(card, 1, 10, id);
    error({fstr("(' ** error ** /',a4,' property',i10,': number of thickness points',i6,"
                "' is out of range')",
                kind().name, id, m)});
    putCardLine(card.line);
  }
  if (!getcont(width, "the thickness card (card 2)")) return false;
  if (!pshe) return true;
  if (rule >= 2) ++c_.nthtab;
  return rule != 3 || fetch(t >= 1 ? t : (t == 0 ? 2 : 0), width, "thickness-point cards");
}

bool Prescan::countMpc(const Card &card) {
  c_.nummpc += range(card, ToDefault::whenZero);
  std::int32_t code = intAt(card, 41, 10);
  if (code < 1) code = 123456;
  return fetch(static_cast<std::int64_t>(std::log10(static_cast<float>(code)) + 1.0f),
               contWidth(CountKind::mpcs), "coefficient cards");
}

// The /anal card: the number of load cases, and the cards of the cases after the third. A second
// data card under /anal is an error.
void Prescan::countAnalysis(const Card &card) {
  if (cnt_.n[kw_] != 0) {
    // A second /anal card, in this block or another, or a card after the load-case cards that
    // the first one announces.
    error({fstr("(' ** error ** /anal: the card on line',i8,' is not read: a deck has one /anal',"
                "' card (line',i8,'), which names all its load cases: their number in columns',"
                "' 41-50 (',i0,' there), the first three on it and seven to each card after it')",
                card.line, analLine_, clamp32(c_.nlcase))});
    putCardLine(card.line);
    return;
  }
  cnt_.n[kw_] = 1;
  analLine_ = card.line;
  const std::int32_t v = intAt(card, 41, 10);
  c_.nlcase = v;
  if (v < 0) {
    error({fstr("(' ** error ** /anal: the number of load cases',i6,' is negative')", v)});
    return;
  }
  if (v >= 4 && !fetch((v - 4) / 7 + 1, contWidth(CountKind::analysis),
                       fstr("('cards of the load cases after the third (',i0,' load cases in',"
                            "' columns 41-50: three on the /anal card, seven to each card after',"
                            "' it)')",
                            v)))
    stopped_ = true;
}

// A load card: its range of items (columns 11-40) into the count of its slot and their words
// into mxild and mxrld, and its further cards.
void Prescan::countLoads(const Card &card, const CountRule &rule) {
  const int width = contWidth(rule.kind);
  const std::int64_t items = range(card, ToDefault::whenZero, 11, 21, 31);
  c_.loads[kind().slot] += items;
  if (rule.kind == CountKind::pressures) {
    // p values per item (columns 41-50, 1 when 0), four more to each further card.
    const std::int32_t v = intAt(card, 41, 10);
    const std::int64_t p = v == 0 ? 1 : std::abs(static_cast<std::int64_t>(v));
    c_.mxild += (p + 2) * items;
    c_.mxrld += p * items;
    if (p >= 4 && !fetch((p - 4) / 4 + 1, width, "cards of its further (value, code) pairs"))
      stopped_ = true;
    return;
  }
  const bool flag = rule.always || (rule.flag != 0 && intAt(card, rule.flag, 5) != 0);
  c_.mxild += rule.ild * items;
  c_.mxrld += rule.rld * items;
  if (flag && !getcont(width, rule.flag != 0 ? flagged(rule.flag) : "its second card"))
    stopped_ = true;
}

void Prescan::run(ControlParameters &cp, std::int32_t &mxcels) {
  ierr_ = 0;
  setwid(cp.lmreal, cp.lpint, cp.lpreal);
  c_.zercnt();
  cp.llcase = 31;
  cnt_.n.fill(0);

  Card card;
  while (!stopped_ && deck_.getCard(card)) {
    if (card.col(1) == '$' || card.blankIn(1, 30)) continue;
    scratch_.putCard(card);
    if (isKeywordCard(card)) {
      ignoredBlock();
      listing().putLine(card.view());
      kw_ = keywordIndex(card);
      anyKeyword_ = true;
      if (kw_ == kNoKeyword) ignoredKey_ = card;
      if (!kind().repeats && opened_[kw_]) {
        error({fstr("(' ** error ** keyword /',a4,' opens a second block: its cards must"
                    " stand in one block')",
                    kind().name)});
        putCardLine(card.line);
      }
      opened_[kw_] = true;
      continue;
    }
    cont_ = card; // a failed fetch reports the card in the buffer
    dataLine_ = card.line;
    if (kw_ == kNoKeyword) ++ignored_;
    if (!count(card)) return;
  }
  if (stopped_) return;

  // End of the deck.
  ignoredBlock();
  c_.mxild += 1;
  c_.mxrld += 1;
  std::int64_t mxlset = 0;
  for (std::int64_t l : c_.loads) mxlset += l;

  cp.numnp = clamp32(c_.numnp);
  cp.numel = clamp32(c_.numel);
  cp.numqb = clamp32(c_.numqb);
  cp.numspc = clamp32(c_.numspc);
  cp.nptab = clamp32(c_.nptab);
  cp.nmtab = clamp32(c_.nmtab);
  cp.numsec = clamp32(c_.numsec);
  cp.numndeq = clamp32(c_.numndeq);
  cp.nummpc = clamp32(c_.nummpc);
  cp.nsptab = clamp32(c_.nsptab);
  cp.numels = clamp32(c_.numels);
  cp.nthtab = clamp32(c_.nthtab);
  cp.nlcase = clamp32(c_.nlcase);
  cp.mxild = clamp32(c_.mxild);
  cp.mxrld = clamp32(c_.mxrld);
  cp.mxlset = clamp32(mxlset);
  cp.lthtab = clamp32(c_.lshsta + 1);
  cp.lshsta = clamp32(24 * c_.lshsta);
  mxcels = clamp32(c_.mxcels);

  TextUnit &lst = listing();
  const auto ld = [&](Keyword k) { return clamp32(c_.loads[keywordKind(k).slot]); };
  fput(lst, "(' number of nordal forces ',i6,' number of enforced displacements',i6)", ld(kForc),
       ld(kEndi));
  fput(lst, "(' number of element forces',i6,' number of prestresses ',i6)", ld(kPloa), ld(kPres));
  fput(lst, "(' number of pressure loads ',i6,' number of stresses(for shell) ',i6)", ld(kSufl),
       ld(kStre));
  fput(lst, "(//' /**  control parameters  **/')");
  fput(lst, "(' numnp =',i8,' numel =',i8,' numqb =',i8,' numspc =',i8)", cp.numnp, cp.numel,
       cp.numqb, cp.numspc);
  fput(lst, "(' numsec =',i8,' nptab =',i8,' nmtab =',i8,' mxcels=',i8)", cp.numsec, cp.nptab,
       cp.nmtab, mxcels);
  fput(lst, "(' numels=',i8,' nlcase =',i5,' mxild=',i8,' mxrld =',i8)", cp.numels, cp.nlcase,
       cp.mxild, cp.mxrld);
  fput(lst, "(' mxlset=',i8)", cp.mxlset);
  fput(lst, "(' numndeq=',i6,4x,' nummpc=',i6)", cp.numndeq, cp.nummpc);
  // A deck without loads cannot be read on (the load tables would have no room): what else it
  // lacks is said here too, so that an empty deck, or one of a title alone, is told that it
  // makes no model.
  if (mxlset <= 0) {
    if (c_.numel + c_.numqb + c_.numels == 0) noElements(ierr_);
    if (c_.nlcase < 1) noLoadCase(ierr_);
    noLoads(ierr_);
  }
}

} // namespace

void prescan(ControlParameters &cp, std::int32_t &mxcels, CardCounter &counter, TextUnit &deck,
             TextUnit &scratch, std::int32_t &ierr) {
  Prescan(counter, deck, scratch, ierr).run(cp, mxcels);
}

} // namespace tamos
