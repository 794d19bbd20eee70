// The second pass over the deck: the deck reader and the card readers of every keyword.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/card.hpp"
#include "common/control.hpp"
#include "common/fields.hpp"
#include "common/layout.hpp"
#include "common/units.hpp"
#include "deck/deck.hpp"

namespace tamos {

struct KeywordKind;

// Text on the data cards that no field of its card reads: a value written partly outside its
// field is read without the part outside. Each card that has some gets a warning on the screen
// and the listing naming its line and the columns, for the first few cards of each keyword;
// the others of a block are counted in one line at the end of the block.
class StrayText {
public:
  static constexpr int kShownPerKeyword = 3;
  // The cards that follow belong to a block of keyword kw (kNoKeyword: none, and they are not
  // checked).
  void startBlock(int kw) {
    endBlock();
    kw_ = kw;
  }
  // Writes the count of the block's cards that were not shown.
  void endBlock();
  // Warns of the text of a card of the block outside the columns read.
  void check(const Card &card, const ColumnsRead &read);
  // The keyword of the block (kNoKeyword: none).
  int block() const { return kw_; }

private:
  int kw_ = kNoKeyword;
  std::array<std::int32_t, kNoKeyword + 1> shown_{};
  std::int64_t notShown_ = 0;
};

// The scratch deck as the second pass reads it, with one card of look-ahead. A card that a
// reader took (next) is checked for text that no field read when the reader fetches the card
// after it, or the block or the deck ends.
class CardStream {
public:
  explicit CardStream(TextUnit &unit) : unit_(unit) {}
  // The next card; false at the end of the deck.
  bool get(Card &card);
  // The next card of a block that must have it: the end of the deck here means the two passes
  // disagree, which stops the run.
  const Card &next();
  // Puts the card last returned back, to be read again.
  void unget() { pushed_ = true; }
  // The deck line of the card last returned.
  std::int64_t line() const { return card_.line; }
  // True when the next card opens a block (or the deck has ended): an empty block.
  bool atBlockEnd();
  void rewind();
  // The cards that follow are data cards of keyword kw (kNoKeyword: no reader takes them).
  void startBlock(int kw) {
    finishCard();
    stray_.startBlock(kw);
  }
  // The deck has ended: the last block's count of cards with stray text.
  void endBlocks() { startBlock(kNoKeyword); }
  // The keyword of the block being read (kNoKeyword: none).
  int block() const { return stray_.block(); }

private:
  // Checks the card a reader took, once it is done with it.
  void finishCard();

  TextUnit &unit_;
  Card card_{};
  bool pushed_ = false;
  bool have_ = false;
  bool taken_ = false; // card_ was handed to a reader and is not yet checked
  ColumnsRead read_;   // the columns of card_ that fields read
  StrayText stray_;
};

// Running counters of the records the readers store; each reader appends after the records of
// its kind already written and advances its counter.
struct ReadCounters {
  std::int32_t nodes = 0, supports = 0, elems = 0, beams = 0, shells = 0, props = 0, ndeqs = 0,
               mpcs = 0, mats = 0;
  std::int32_t blocks = 0;   // section block records (isblk / rsblk)
  std::int32_t spRows = 0;   // rows of the nonlinear-spring curve table nsptb
  std::int32_t ruleRows = 0; // rows of the thickness-rule tables thtab
  std::int32_t items = 0;    // load items appended so far
};

// Everything the card readers write: the first-placement views, the running counters, the
// control parameters (the /anal card sets the load-case count, /debu the print words) and the
// run blocks (title, /sets digits, check-point and restart requests).
struct DeckState {
  Model &m;
  ReadCounters c;
  std::int32_t &ierr;
  ControlParameters &cp;
  RunBlocks &rb;
  const CardStream *in = nullptr; // the stream being read, when there is one
};

// What the readers of a block share in the second pass: the scratch deck, the readers' state,
// the analysis controls that /anal, /rest and /init set, and the load cases the pre-scan counted
// (the size of the case tables).
struct DeckReader {
  CardStream &in;
  DeckState &s;
  AnalysisControls &ac;
  std::int32_t nlcasePre = 0;
  bool analRead = false;        // an /anal card has been read
  std::int64_t keywordLine = 0; // the deck line of the keyword card of the block being read

  // The first card of the block, when it has one.
  bool firstCard(Card &c) {
    if (in.atBlockEnd()) return false;
    c = in.next();
    return true;
  }
  // A control block of one card: `read` takes the block's first card, when it has one; every
  // card after it is passed over with a message (notRead). False when the block has no card.
  template <class Read> bool oneCard(const KeywordKind &kind, Read &&read) {
    Card c;
    if (!firstCard(c)) return false;
    read(c);
    notRead(kind);
    return true;
  }
  // The cards of the block after its one card, up to the next keyword: each would be dropped
  // without a word, and the one a user meant may be among them (a second check point, a second
  // restart file). An input error naming its line; for /titl, whose text changes no answer, a
  // warning on the screen and the listing.
  void notRead(const KeywordKind &kind);
};

// A range card whose count is 0 or less (its `to` lies before its `from` in the direction of its
// step) stores nothing, and a load, a support or an element it was meant to make is left out
// without a word: a warning on the screen and the listing names the keyword `kw` (four letters),
// the card's line and its range. The run goes on.
void noItems(const Card &c, std::string_view kw, const Range &r);

// Counts an input error about the card last read, naming its line after the message.
inline void cardError(DeckState &s) {
  if (s.in != nullptr) putCardLine(s.in->line());
  ++s.ierr;
}

// Reads the scratch deck into the model arrays, the load-case records, the control parameters
// and the run blocks, then runs the post-deck checks. `ncard` holds the pre-scan's card counts.
// ierr ends as the number of input errors.
void rddeck(Model &m, AnalysisControls &ac, ControlParameters &cp, RunBlocks &rb,
            const CardCounter &ncard, TextUnit &scratch, std::int32_t &ierr);

// ---- conventions shared by the property readers
// Starts property record p := counter + 1 with its id and type code, from the card last read;
// returns p.
std::int32_t newProperty(const CardStream &in, DeckState &s, std::int32_t id, std::int32_t type);
// The V-vector card: when `flag` is set, the next card's columns 1-30 give the orientation
// vector of property p and the card is returned; otherwise the vector is (0, 0, 1) and nullptr
// is returned.
const Card *readVvec(CardStream &in, DeckState &s, std::int32_t p, bool flag);
// The twelve single-column pin-release flags from column `col` on, as one integer (the first
// flag the highest bit). Any non-zero flag is an input error with its message.
std::int32_t pinCode(const Card &c, int col, std::int32_t pid, DeckState &s);
// A section constant (area, second moment, torsion constant) of an elastic member, written in
// columns col..col+9 of the card on `line` of property pid of keyword `kw` (four letters): a
// value below 0 is an input error with its message naming the card, as the member would carry a
// stiffness of the wrong sign. 0 stays as it is.
void sectionConstant(DeckState &s, const char *kw, std::int32_t pid, std::int64_t line, int col,
                     const char *what, double value);
// The four section constants of an elastic beam's card (/prop, /gpro) in columns 21-60: area,
// Iy, Iz and torsion constant, each as sectionConstant checks it.
void beamConstants(DeckState &s, const char *kw, std::int32_t pid, std::int64_t line, double area,
                   double iy, double iz, double torsion);
// Property record p, as the readers write it.
inline PropRecord propRecord(DeckState &s, std::int32_t p) {
  return PropRecord(s.m.iptab, s.m.rptab, s.m.vvec, s.cp.lpint, s.cp.lpreal, p);
}

// ---- model card readers (keywords 2-33). Each reads exactly `ncard` card groups of its
// keyword from the scratch deck (a property reader called once per property takes one).
void rdnode(CardStream &in, DeckState &s, std::int32_t ncard);
void rdsupp(CardStream &in, DeckState &s, std::int32_t ncard);
void rdelem(CardStream &in, DeckState &s, std::int32_t ncard);
void rdcqli(CardStream &in, DeckState &s, std::int32_t ncard);
void rdrigi(CardStream &in, DeckState &s, std::int32_t ncard);
void rdndeq(CardStream &in, DeckState &s, std::int32_t ncard);
void rdmpc(CardStream &in, DeckState &s, std::int32_t ncard);
void rdmate(CardStream &in, DeckState &s, std::int32_t ncard);
void rdprop(CardStream &in, DeckState &s); // one property per call
void rdgpro(CardStream &in, DeckState &s, std::int32_t ncard);
void rdgtru(CardStream &in, DeckState &s, std::int32_t ncard);
void rdextr(CardStream &in, DeckState &s, std::int32_t ncard);
void rdscal(CardStream &in, DeckState &s, std::int32_t ncard);
void rdnspr(CardStream &in, DeckState &s); // one property per call
void rdgap(CardStream &in, DeckState &s);  // one property per call
void rdnsp2(CardStream &in, DeckState &s, std::int32_t ncard);
void rdhsup(CardStream &in, DeckState &s, std::int32_t ncard);
void rdpcca(CardStream &in, DeckState &s, std::int32_t ncard);
void rdpivo(CardStream &in, DeckState &s, std::int32_t ncard);
void rddans(CardStream &in, DeckState &s, std::int32_t ncard);
void rdoons(CardStream &in, DeckState &s, std::int32_t ncard);
void rdtake(CardStream &in, DeckState &s, std::int32_t ncard);
void rdsect(CardStream &in, DeckState &s, std::int32_t ncard);
void rdcqua(CardStream &in, DeckState &s, std::int32_t ncard);
void rdctri(CardStream &in, DeckState &s, std::int32_t ncard);
void rdpshe(CardStream &in, DeckState &s, std::int32_t ncard);
void rdptri(CardStream &in, DeckState &s, std::int32_t ncard);

// ---- load card readers. Each appends its block's items after the `s.c.items` items already
// stored (the load-item tables' entry s.c.items + 1 on, whose ildpnt and rldpnt already hold the
// words used so far), sorts them by load set id and returns how many it appended. rdforc reads
// both /forc and /endi.
std::int32_t rdforc(CardStream &in, DeckState &s, std::int32_t ncard);
std::int32_t rdploa(CardStream &in, DeckState &s, std::int32_t ncard);
std::int32_t rdpres(CardStream &in, DeckState &s, std::int32_t ncard);
std::int32_t rdsufl(CardStream &in, DeckState &s, std::int32_t ncard);
std::int32_t rdstra(CardStream &in, DeckState &s, std::int32_t ncard);
std::int32_t rdcree(CardStream &in, DeckState &s, std::int32_t ncard);
std::int32_t rdstre(CardStream &in, DeckState &s, std::int32_t ncard);
std::int32_t rdacce(CardStream &in, DeckState &s, std::int32_t ncard);

// A model that the deck left without elements, or without materials where a property needs one
// (a keyword misspelt drops its whole block): one counted error each, saying what is missing. Run
// by the main driver once the deck has been read without error; adds to ierr.
void chkempty(const Model &m, std::int32_t &ierr);

// ---- post-deck checks, run by rddeck after the last card in this order.
void midnod(DeckState &s);
void chkdeck(DeckState &s);
void ldsets(DeckState &s);
void chkcrp(DeckState &s);
// A load set that the load cards fill and no load case of /anal applies: its loads would be
// left out without a word (a load written with the wrong set id). A warning on the screen and
// the listing per set, naming its first card; the run goes on.
void chkunused(DeckState &s, const AnalysisControls &ac);
// The check-point request of an incremental analysis: its file must be none of the run's own
// files, and its step one that the load cases have. Each fault is an input error naming the
// /ckpo card.
void chkckpo(DeckState &s, const AnalysisControls &ac);
// The restart request (/rest or /init) of an incremental analysis without a file name: an input
// error naming its card, where the run would end at its start with the restart file missing.
void chkrest(DeckState &s, const AnalysisControls &ac);
// /endi in a linear analysis (analysis control -1): the linear analysis cannot impose a
// displacement, and its answer would leave it out. One error per /endi card that a load case
// uses, naming the card.
void chkendi(DeckState &s, const AnalysisControls &ac);

} // namespace tamos
