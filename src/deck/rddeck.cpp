#include <algorithm>
#include <cstring>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "deck/deck.hpp"
#include "deck/reader.hpp"

namespace tamos {

bool CardStream::get(Card &card) {
  if (pushed_) {
    pushed_ = false;
    card = card_;
    return true;
  }
  have_ = unit_.getCard(card_);
  if (!have_) return false;
  card = card_;
  return true;
}

const Card &CardStream::next() {
  Card c;
  if (!get(c))
    stopRun(StopTo::both, {" ** error ** the deck ended inside a block: the two passes over the"
                           " deck disagree"});
  return card_;
}

bool CardStream::atBlockEnd() {
  Card c;
  if (!get(c)) return true;
  unget();
  return isKeywordCard(c);
}

void CardStream::rewind() {
  unit_.rewind();
  pushed_ = false;
  have_ = false;
}

namespace {

template <std::size_t N> void copyText(std::array<char, N> &to, const Card &c, int col) {
  std::memcpy(to.data(), c.text + col - 1, N);
}

struct Reader {
  CardStream &in;
  DeckState &s;
  AnalysisControls &ac;
  const CardCounter &ncard;
  std::int32_t nlcasePre; // load cases counted by the pre-scan: the size of the case tables
  bool analRead = false;

  // Inline control cards take one card, and only when their block has one.
  bool oneCard(Card &c) {
    if (in.atBlockEnd()) return false;
    c = in.next();
    return true;
  }

  void rdmodl(int kw);
  void rdanal();
  void rdprint(int kw, std::int32_t n);
  std::int32_t load(int kw, std::int32_t n);
};

void Reader::rdmodl(int kw) {
  Model &m = s.m;
  (void)m;
  const std::int32_t n = ncard.n[static_cast<size_t>(kw)];
  Card c;
  switch (kw) {
  case kTitl:
    if (oneCard(c)) copyText(s.rb.title, c, 1);
    break;
  case kNode:
    rdnode(in, s, n);
    break;
  case kSupp:
    rdsupp(in, s, n);
    break;
  case kElem:
    rdelem(in, s, n);
    break;
  case kMate:
    rdmate(in, s, n);
    break;
  case kSect:
    rdsect(in, s, n);
    break;
  case kScal:
    rdscal(in, s, n);
    break;
  case kNspr:
    for (std::int32_t k = 0; k < n; ++k) rdnspr(in, s);
    break;
  case kGap:
    for (std::int32_t k = 0; k < n; ++k) rdgap(in, s);
    break;
  case kSets:
    if (oneCard(c))
      for (int k = 0; k < 6; ++k) s.rb.isets[static_cast<size_t>(k)] = intAt(c, k + 1, 1);
    break;
  case kGrav:
    if (oneCard(c)) (void)realAt(c, 1, 10); // read, not kept
    break;
  case kCkpo:
    if (oneCard(c)) {
      s.rb.ickpo[0] = intAt(c, 11, 10);
      s.rb.ickpo[1] = intAt(c, 21, 10);
      copyText(s.rb.ckpfil, c, 31);
    }
    break;
  case kRest:
    if (oneCard(c)) {
      copyText(s.rb.rstfil, c, 11);
      ac.irest = 1;
    }
    break;
  case kDebu:
    if (oneCard(c)) {
      s.cp.kdebug = intAt(c, 1, 10);
      s.cp.kdcase = intAt(c, 11, 10);
      s.cp.kdstep = intAt(c, 21, 10);
      s.cp.noren = intAt(c, 31, 10);
    }
    break;
  case kProp:
    for (std::int32_t k = 0; k < n; ++k) rdprop(in, s);
    break;
  case kGpro:
    rdgpro(in, s, n);
    break;
  case kNsp2:
    rdnsp2(in, s, n);
    break;
  case kHsup:
    rdhsup(in, s, n);
    break;
  case kPcca:
    rdpcca(in, s, n);
    break;
  case kPivo:
    rdpivo(in, s, n);
    break;
  case kNdeq:
    rdndeq(in, s, n);
    break;
  case kRigi:
    rdrigi(in, s, n);
    break;
  case kCqua:
    rdcqua(in, s, n);
    break;
  case kPshe:
    rdpshe(in, s, n);
    break;
  case kGtru:
    rdgtru(in, s, n);
    break;
  case kCqli:
    rdcqli(in, s, n);
    break;
  case kMpc:
    rdmpc(in, s, n);
    break;
  case kDans:
    rddans(in, s, n);
    break;
  case kCtri:
    rdctri(in, s, n);
    break;
  case kPtri:
    rdptri(in, s, n);
    break;
  case kOons:
    rdoons(in, s, n);
    break;
  case kExtr:
    rdextr(in, s, n);
    break;
  case kTake:
    rdtake(in, s, n);
    break;
  default:
    break; // idum
  }
}

// The /anal card: iteration controls, the number of load cases and the cases' load sets,
// methods and increments.
void Reader::rdanal() {
  Card c;
  if (ncard.n[kAnal] == 0 || !oneCard(c)) return;
  Model &m = s.m;
  analRead = true;
  ac.niter = intAt(c, 1, 10);
  ac.kanal = intAt(c, 11, 10);
  ac.rtold = realAt(c, 21, 10);
  ac.rtolp = realAt(c, 31, 10);
  const std::int32_t nlcase = intAt(c, 41, 10);
  s.cp.nlcase = nlcase;
  for (int t = 0; t < 3; ++t) {
    s.rb.anltab[static_cast<size_t>(3 * t)] = intAt(c, 51 + 20 * t, 10);
    s.rb.anltab[static_cast<size_t>(3 * t + 1)] = intAt(c, 61 + 20 * t, 1);
    s.rb.anltab[static_cast<size_t>(3 * t + 2)] = intAt(c, 62 + 20 * t, 9);
  }
  // A blank control reads 0, the incremental analysis: as the layout says, but an easy slip
  // for the linear analysis (-1), so it is warned about.
  if (blankField(c, 11, 10))
    for (TextUnit *u : {&screen(), &listing()})
      fput(*u,
           "(' ** warning ** /anal on line',i8,': the analysis control (columns 11-20) is blank',"
           "' and reads 0, the incremental analysis of material nonlinearity;',"
           "' write -1 for the linear analysis')",
           c.line);
  if (ac.rtold <= 0) ac.rtold = 2e-5;
  if (ac.rtolp <= 0) ac.rtolp = 0.001;
  if (ac.niter <= 0) ac.niter = 16;
  // Any other value would run the incremental analysis under the label of the linear one, and
  // the element routines read it as a geometry switch of their own.
  if (ac.kanal < -1 || ac.kanal > 2) {
    fput(listing(),
         "(' ** error ** /anal on line',i8,': analysis control',i6,' is not -1, 0, 1 or 2')",
         c.line, ac.kanal);
    ++s.ierr;
  }
  if (nlcase > nlcasePre) {
    fput(listing(),
         "(' ** error ** /anal: number of load cases',i6,' is more than the',i6,"
         "' counted')",
         nlcase, nlcasePre);
    putCardLine(c.line);
    ++s.ierr;
  }
  // The case tables hold the counted cases only.
  const std::int32_t ncase = std::min(nlcase, nlcasePre);
  s.cp.nlcase = ncase;
  auto store = [&](std::int32_t k, const Card &card, int col) {
    if (m.lines != nullptr) m.lines->set(CardLines::cases, k, card.line);
    m.lcset(k) = intAt(card, col, 10);
    m.lcmeth(k) = intAt(card, col + 10, 1);
    LoadCaseRecord(m.lctab, s.cp.llcase, k).increments() = intAt(card, col + 11, 9);
  };
  for (std::int32_t k = 1; k <= std::min(ncase, 3); ++k) store(k, c, 51 + 20 * (k - 1));
  if (nlcase >= 4) {
    for (std::int32_t first = 4; first <= nlcase; first += 7) {
      const Card &cc = in.next();
      for (std::int32_t k = first; k < first + 7 && k <= ncase; ++k)
        store(k, cc, 1 + 20 * (k - first));
    }
  }
  if (ac.kanal != -1) {
    for (std::int32_t k = 1; k <= ncase; ++k) {
      const std::int32_t inc = LoadCaseRecord(m.lctab, s.cp.llcase, k).increments();
      if (inc <= 0) {
        fput(listing(), "(' ** error ** load case',i5,' has',i6,' increments')", k, inc);
        putCardLine(m.lines, CardLines::cases, k);
        ++s.ierr;
      }
    }
  }
}

// /dpri, /fpri, /spri, /rpri and /sout: per card a load case and an interval.
void Reader::rdprint(int kw, std::int32_t n) {
  Model &m = s.m;
  for (std::int32_t j = 0; j < n; ++j) {
    const Card &c = in.next();
    const std::int32_t k = intAt(c, 1, 10);
    std::int32_t v = intAt(c, 11, 10);
    if (k < 1 || k > s.cp.nlcase) {
      // Ignored, as a case that does not exist has nothing to print; most likely a slip.
      for (TextUnit *u : {&screen(), &listing()})
        fput(*u,
             "(' ** warning ** /',a4,' card on line',i8,': load case',i10,' does not exist;',"
             "' card ignored')",
             kKeywords[kw - 1], c.line, k);
      continue;
    }
    if (v == 0) v = 1;
    if (kw == kSout)
      m.lcout(k) = v;
    else
      m.lcPrint(k)(LcPrintInt::Displacements + (kw - kDpri)) = v;
  }
}

// Load keywords: the reader appends its items; the directory files them under the slot.
std::int32_t Reader::load(int kw, std::int32_t n) {
  switch (kw) {
  case kForc:
  case kEndi:
    return rdforc(in, s, n);
  case kPloa:
    return rdploa(in, s, n);
  case kPres:
    return rdpres(in, s, n);
  case kStra:
    return rdstra(in, s, n);
  case kCree:
    return rdcree(in, s, n);
  case kSufl:
    return rdsufl(in, s, n);
  case kAcce:
    return rdacce(in, s, n);
  case kStre:
    return rdstre(in, s, n);
  default:
    return 0;
  }
}

int loadSlot(int kw) {
  switch (kw) {
  case kForc:
    return 1;
  case kEndi:
    return 2;
  case kPloa:
    return 3;
  case kPres:
    return 4;
  case kStra:
    return 6;
  case kCree:
    return 7;
  case kSufl:
    return 8;
  case kAcce:
    return 9;
  case kStre:
    return 10;
  default:
    return 0;
  }
}

} // namespace

void rddeck(Model &m, AnalysisControls &ac, ControlParameters &cp, RunBlocks &rb,
            const CardCounter &ncard, TextUnit &scratch, std::int32_t &ierr) {
  CardStream in(scratch);
  DeckState s{m, ReadCounters{}, ierr, cp, rb, &in};
  Reader r{in, s, ac, ncard, s.cp.nlcase};

  s.cp.kdebug = -1;
  s.cp.kdcase = 0;
  s.rb.ickpo = {0, 0};
  s.rb.title.fill(' ');
  s.rb.ckpfil.fill(' ');
  s.rb.rstfil.fill(' ');
  ac.irest = 0;
  m.ildpnt(1) = 0;
  m.rldpnt(1) = 0;
  for (std::int32_t k = 1; k <= s.cp.nlcase; ++k) {
    m.lcout(k) = 1;
    for (std::int32_t &w : m.lcPrint(k)) w = 99999;
  }
  s.rb.isets.fill(0);
  ierr = 0;
  in.rewind();

  Card card;
  while (in.get(card)) {
    listing().putLine(" " + std::string(card.cols(1, 5)));
    const int kw = isKeywordCard(card) ? keywordIndex(card) : kNoKeyword;
    if (kw <= 35) {
      r.rdmodl(kw);
    } else if (kw == kAnal) {
      r.rdanal();
    } else if (kw == kInit) {
      Card c;
      if (r.oneCard(c)) {
        copyText(s.rb.rstfil, c, 11);
        ac.irest = intAt(c, 10, 1) != 0 ? 3 : 2;
      }
    } else if (kw >= kDpri && kw <= kSout) {
      r.rdprint(kw, ncard.n[static_cast<size_t>(kw)]);
    } else if (kw != kNoKeyword) {
      const int slot = loadSlot(kw);
      const std::int32_t p = s.c.items;
      const std::int32_t c = r.load(kw, ncard.n[static_cast<size_t>(kw)]);
      m.ltypdir(slot) = c;
      m.ltypdir(s.cp.nltype + slot) = p;
      s.c.items = p + c;
    }
  }

  if (!r.analRead || s.cp.nlcase < 1) {
    listing().putLine(" ** error ** no load case: the deck needs an /anal card that names at"
                      " least one load case");
    ++ierr;
  }

  midnod(s);
  chkdeck(s);
  ldsets(s);
  chkcrp(s);
  if (ierr > 0) lput(listing(), "input error count=", ierr);
}

} // namespace tamos
