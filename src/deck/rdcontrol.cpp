// The control cards that the deck reader reads inline: the title, the /sets digits, gravity,
// the check-point and restart requests, the print level, the /anal card with the load cases, and
// the print and output intervals of the load cases.
#include <algorithm>
#include <cstring>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "deck/keywords.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {
template <std::size_t N> void copyText(std::array<char, N> &to, const Card &c, int col) {
  std::memcpy(to.data(), textAt(c, col, static_cast<int>(N)).data(), N);
}

// A request whose block holds no card: the pre-scan drops a card blank in columns 1-30, so one
// whose file name starts further right is lost without it, and the run would start from the
// virgin state or write no check point. An input error naming the keyword's line; `fields` says
// where the card's fields go.
void noCard(DeckReader &r, const KeywordKind &kind, const char *fields) {
  fput(listing(),
       "(' ** error ** /',a4,' on line',i8,' has no card: a card blank in columns 1-30 is',"
       "' dropped; ',a)",
       kind.name, r.keywordLine, fields);
  putCardLine(r.keywordLine);
  ++r.s.ierr;
}
} // namespace

void DeckReader::notRead(const KeywordKind &kind) {
  Card c;
  while (in.get(c)) {
    if (isKeywordCard(c)) {
      in.unget();
      return;
    }
    listing().putLine(" " + std::string(c.cols(1, 5)));
    if (kind.kw == kTitl) {
      fput(screenAndListing(),
           "(' ** warning ** /titl on line',i8,' takes one card: the card on line',i8,"
           "' is not read')",
           keywordLine, c.line);
      continue;
    }
    fput(listing(),
         "(' ** error ** /',a4,' on line',i8,' takes one card: the card on line',i8,"
         "' is not read')",
         kind.name, keywordLine, c.line);
    putCardLine(c.line);
    ++s.ierr;
  }
}

std::int32_t rdtitl(DeckReader &r, const KeywordKind &kind, std::int32_t) {
  r.oneCard(kind, [&](const Card &c) {
    copyText(r.s.rb.title, c, 1);
    // The title card is text from end to end: what stands beyond the title's columns is cut
    // off it, not a value lost.
    passOver(c, 1, kCardCols);
  });
  return 0;
}

std::int32_t rdsets(DeckReader &r, const KeywordKind &kind, std::int32_t) {
  r.oneCard(kind, [&](const Card &c) {
    for (int k = 0; k < 6; ++k) r.s.rb.isets[static_cast<size_t>(k)] = intAt(c, k + 1, 1);
  });
  return 0;
}

std::int32_t rdgrav(DeckReader &r, const KeywordKind &kind, std::int32_t) {
  r.oneCard(kind, [](const Card &c) { (void)realAt(c, 1, 10); }); // read, not kept
  return 0;
}

std::int32_t rdckpo(DeckReader &r, const KeywordKind &kind, std::int32_t) {
  const bool hasCard = r.oneCard(kind, [&](const Card &c) {
    r.s.rb.ickpo[0] = intAt(c, 11, 10);
    r.s.rb.ickpo[1] = intAt(c, 21, 10);
    copyText(r.s.rb.ckpfil, c, 31);
    r.s.rb.ckpoLine = c.line;
  });
  if (!hasCard) {
    noCard(r, kind,
           "its load set goes in columns 11-20, the increment in 21-30, the file name in 31-70");
  }
  return 0;
}

std::int32_t rdrest(DeckReader &r, const KeywordKind &kind, std::int32_t) {
  const bool hasCard = r.oneCard(kind, [&](const Card &c) {
    copyText(r.s.rb.rstfil, c, 11);
    r.s.rb.restLine = c.line;
    r.ac.irest = 1;
  });
  if (!hasCard) {
    noCard(r, kind, "its file name goes in columns 11-50");
  }
  return 0;
}

std::int32_t rddebu(DeckReader &r, const KeywordKind &kind, std::int32_t) {
  r.oneCard(kind, [&](const Card &c) {
    r.s.cp.kdebug = intAt(c, 1, 10);
    r.s.cp.kdcase = intAt(c, 11, 10);
    r.s.cp.kdstep = intAt(c, 21, 10);
    r.s.cp.noren = intAt(c, 31, 10);
  });
  return 0;
}

std::int32_t rdinit(DeckReader &r, const KeywordKind &kind, std::int32_t) {
  const bool hasCard = r.oneCard(kind, [&](const Card &c) {
    copyText(r.s.rb.rstfil, c, 11);
    r.s.rb.restLine = c.line;
    r.ac.irest = intAt(c, 10, 1) != 0 ? 3 : 2;
  });
  if (!hasCard) {
    noCard(r, kind, "its digit goes in column 10, its file name in columns 11-50");
  }
  return 0;
}

// The /anal card: iteration controls, the number of load cases and the cases' load sets,
// methods and increments.
std::int32_t rdanal(DeckReader &r, const KeywordKind &, std::int32_t ncard) {
  Card c;
  if (ncard == 0 || !r.firstCard(c)) return 0;
  DeckState &s = r.s;
  AnalysisControls &ac = r.ac;
  const std::int32_t nlcasePre = r.nlcasePre;
  Model &m = s.m;
  r.analRead = true;
  ac.niter = intAt(c, 1, 10);
  ac.kanal = intAt(c, 11, 10);
  ac.rtold = realAt(c, 21, 10);
  ac.rtolp = realAt(c, 31, 10);
  const std::int32_t nlcase = intAt(c, 41, 10);
  s.cp.nlcase = nlcase;
  // The triples of the cases the card counts; the columns of the others are not read, so that
  // a value spilt into them (an increment count one column to the right) is warned about.
  for (int t = 0; t < std::clamp(nlcase, 0, 3); ++t) {
    s.rb.anltab[static_cast<size_t>(3 * t)] = intAt(c, 51 + 20 * t, 10);
    s.rb.anltab[static_cast<size_t>(3 * t + 1)] = intAt(c, 61 + 20 * t, 1);
    s.rb.anltab[static_cast<size_t>(3 * t + 2)] = intAt(c, 62 + 20 * t, 9);
  }
  // A blank control reads 0, the incremental analysis: as the layout says, but an easy slip
  // for the linear analysis (-1), so it is warned about.
  if (blankField(c, 11, 10))
    fput(screenAndListing(),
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
      const Card &cc = r.in.next();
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
  return 0;
}

// /dpri, /fpri, /spri, /rpri and /sout: per card a load case and an interval.
std::int32_t rdprint(DeckReader &r, const KeywordKind &kind, std::int32_t ncard) {
  DeckState &s = r.s;
  Model &m = s.m;
  const int kw = kind.kw;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = r.in.next();
    const std::int32_t k = intAt(c, 1, 10);
    std::int32_t v = intAt(c, 11, 10);
    if (k < 1 || k > s.cp.nlcase) {
      // Ignored, as a case that does not exist has nothing to print; most likely a slip.
      fput(screenAndListing(),
           "(' ** warning ** /',a4,' card on line',i8,': load case',i10,' does not exist;',"
           "' card ignored')",
           kind.name, c.line, k);
      continue;
    }
    if (v == 0) v = 1;
    if (kw == kSout)
      m.lcout(k) = v;
    else
      m.lcPrint(k)(LcPrintInt::Displacements + (kw - kDpri)) = v;
  }
  return 0;
}

} // namespace tamos
