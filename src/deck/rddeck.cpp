/*
 * Runs the second pass over the deck. CardStream hands out the scratch copy's cards one at a time,
 * with one card of push-back, and checks each card a reader took for stray fields. rddeck resets
 * the run blocks, walks every card and dispatches each keyword to its table reader. It files the
 * load keywords' item counts in the directory, then runs the cross checks in a fixed order.
 */
#include <algorithm>
#include <cstring>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "deck/keywords.hpp"
#include "deck/reader.hpp"

namespace tamos {

bool CardStream::get(Card &card) {
  // A card pushed back by unget is handed out again without reading on or resetting its read
  // marks.
  if (pushed_) {
    pushed_ = false;
    card = card_;
    return true;
  }
  // The previous card is checked for stray fields before it is replaced, but only if a reader took
  // it through next.
  finishCard();
  have_ = unit_.getCard(card_);
  if (!have_) return false;
  read_.reset(card_.line);
  card_.read = &read_;
  card = card_;
  return true;
}

const Card &CardStream::next() {
  Card c;
  if (!get(c))
    stopRun(StopTo::both, {" ** error ** the deck ended inside a block: the two passes over the"
                           " deck disagree"});
  // Marks the card taken so finishCard checks it; the reference stays valid until the next get.
  taken_ = true;
  return card_;
}

void CardStream::finishCard() {
  if (taken_) stray_.check(card_, read_);
  taken_ = false;
}

bool CardStream::atBlockEnd() {
  Card c;
  if (!get(c)) return true;
  // A peek: the card stays for the next get whether or not it is a keyword.
  unget();
  return isKeywordCard(c);
}

void CardStream::rewind() {
  unit_.rewind();
  pushed_ = false;
  have_ = false;
  taken_ = false;
}

void rddeck(Model &m, AnalysisControls &ac, ControlParameters &cp, RunBlocks &rb,
            const CardCounter &ncard, TextUnit &scratch, std::int32_t &ierr) {
  CardStream in(scratch);
  DeckState s{m, ReadCounters{}, ierr, cp, rb, &in};
  DeckReader r{in, s, ac, s.cp.nlcase};

  // Defaults before the pass: each counted case prints at interval 99999 and outputs at interval 1
  // unless a print card sets them.
  s.cp.kdebug = -1;
  s.cp.kdcase = 0;
  s.rb.ickpo = {0, 0};
  s.rb.ckpoLine = 0;
  s.rb.title.fill(' ');
  s.rb.ckpfil.fill(' ');
  s.rb.rstfil.fill(' ');
  s.rb.restLine = 0;
  ac.irest = 0;
  m.ildpnt(1) = 0;
  m.rldpnt(1) = 0;
  for (std::int32_t k = 1; k <= s.cp.nlcase; ++k) {
    m.lcout(k) = 1;
    for (std::int32_t &w : m.lcPrint(k)) w = 99999;
  }
  s.rb.isets.fill(0);
  ierr = 0;
  // Rewinds so the pass starts from the first card with no pushed or taken card left over.
  in.rewind();

  Card card;
  while (in.get(card)) {
    const KeywordKind &k = keywordKind(isKeywordCard(card) ? keywordIndex(card) : kNoKeyword);
    if (isKeywordCard(card)) in.startBlock(k.kw);
    listing().putLine(" " + std::string(card.cols(1, 5)));
    if (k.read == nullptr) continue; // a placeholder, a keyword not in the table, a stray card
    const std::int32_t n = ncard.n[static_cast<size_t>(k.kw)];
    r.keywordLine = card.line;
    if (k.slot == 0) {
      (void)k.read(r, k, n);
      continue;
    }
    // Load keywords: the reader appends its items; the directory files them under the slot.
    const std::int32_t p = s.c.items;
    // p is the first item slot of this keyword: with 10 items before and a reader returning 4, the
    // directory gets count 4 at the slot and start 10 at nltype+slot, and the next keyword starts
    // at 14.
    const std::int32_t c = k.read(r, k, n);
    m.ltypdir(k.slot) = c;
    m.ltypdir(s.cp.nltype + k.slot) = p;
    s.c.items = p + c;
  }
  in.endBlocks();

  // A deck with no /anal card, or with no load case, is reported here.
  if (!r.analRead || s.cp.nlcase < 1) noLoadCase(ierr);

  // The cross checks run only after every card is read; chkunused and chkendi need the /anal
  // controls.
  midnod(s);
  chkdeck(s);
  ldsets(s);
  chkcrp(s);
  if (r.analRead) chkunused(s, ac);
  chkckpo(s, ac);
  chkrest(s, ac);
  if (r.analRead) chkendi(s, ac);
  if (ierr > 0) lput(listing(), "input error count=", ierr);
}

} // namespace tamos
