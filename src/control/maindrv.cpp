#include <string>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/layout.hpp"
#include "common/replace.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"
#include "control/control.hpp"
#include "deck/deck.hpp"
#include "deck/reader.hpp"
#include "setup/echo.hpp"
#include "setup/sections.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {
std::string trimmed(const std::string &s) {
  return s.substr(0, static_cast<size_t>(lentrim(s, static_cast<int>(s.size()))));
}
} // namespace

std::int32_t maindrv(RunContext &run, std::int64_t realCap, std::int64_t intCap, Span<double> a,
                     Span<std::int32_t> ia, const std::string &deckText,
                     const std::string &listName) {
  ControlParameters &cp = run.cp;
  RunBlocks &rb = run.rb;
  cp.lunit = 29;
  TextUnit deck, scratch;
  if (!deck.openRead(trimmed(deckText)))
    stopRunWithCure(StopTo::screen,
                    " ** file error: cannot open the deck text file " + trimmed(deckText) + ": " +
                        deck.whyNot(),
                    fileCure(deck.errNot(), trimmed(deckText), false));
  // The run set-up opened the listing, checked, once; a run set up otherwise opens it here, written
  // through its links (the null device discards it), none of the run's inputs nor the deck text
  // file.
  if (!run.deckFile.listingOpen &&
      !listing().openWrite(
          trimmed(listName),
          {.follow = true, .devices = Devices::discarding, .notOneOf = run.deckFile.own}))
    stopRunWithCure(StopTo::screen,
                    " ** file error: cannot write the listing file " + trimmed(listName) + ": " +
                        listing().whyNot(),
                    fileCure(listing().errNot(), trimmed(listName), true));
  if (!scratch.openScratch())
    stopRunWithCure(StopTo::both,
                    " ** file error: cannot create the scratch deck in the working directory: " +
                        scratch.whyNot(),
                    fileCure(scratch.errNot(), "the working directory", true));

  lstbox();
  fput(listing(), "('  area allocated by program ==> real area=',i10,' integer area=',i10)",
       realCap, intCap);
  // A deck file whose last line has no line end may have been cut inside its last card, which
  // then reads as a card with its last fields short or blank.
  if (run.deckFile.unendedLine > 0)
    fput(screenAndListing(),
         "(' ** warning ** line',i8,' of the deck file ',a,', its last, has no line end:',"
         "' the deck may have been cut short inside that card')",
         run.deckFile.unendedLine, run.deckFile.name);
  // Directories whose file system takes no locks, said on the screen when they were found.
  for (const std::string &line : run.locks.listingNotes()) listing().putLine(line);
  // A masked deck of an earlier edition carries no digest of its deck file: whether the deck file
  // has changed since it was masked cannot be told.
  if (run.deckFile.undigested)
    fput(screenAndListing(),
         "(' ** warning ** the masked deck file ',a,' holds no digest of the deck file ',a,"
         "' (it was masked by an earlier edition): a change to the deck file since cannot be"
         " told; run tamos-mask ',a,' again to have it checked')",
         run.deckFile.masked, run.deckFile.name, run.deckFile.name);

  std::int32_t ierr = 0;
  std::int32_t mxcels = 0;
  bool analysing = false; // the analysis has started
  // Every stage that can fail is followed by this test; a non-zero error word ends the run.
  auto finish = [&]() {
    scratch.close();
    // A listing that cannot be written stops the run here, before the termination line can
    // announce a result that its record has lost.
    listing().flush();
    termin(ierr, rb.clock, analysing);
    listing().close();
    return ierr;
  };

  prescan(cp, mxcels, run.ncard, deck, scratch, ierr);
  deck.close();
  if (ierr != 0) return finish();

  cp.nltype = cp.llcase / 3;
  LayoutCounts counts = countsFrom(cp, mxcels);
  const FirstLayout first = placeModel(counts);
  chkstor(first.reqReal, first.reqInt, realCap, intCap, ierr);
  if (ierr != 0) return finish();
  Model model = modelViews(first, a, ia, cp);
  CardLines cardLines; // where each record came from, for the messages of the input stages
  model.lines = &cardLines;

  // The run's own files, which a check point must not replace.
  rb.files.deck = run.deckFile.name;
  rb.files.masked = run.deckFile.masked;
  rb.files.listing = trimmed(listName);
  rb.files.deckText = trimmed(deckText);
  AnalysisControls ac;
  rddeck(model, ac, cp, rb, run.ncard, scratch, ierr);
  scratch.close(); // the scratch deck is deleted once the deck has been read
  if (ierr != 0) return finish();
  chkempty(model, ierr);
  if (ierr != 0) return finish();

  // Model set-up: renumbering and references. Its work space is the integer area after the
  // first placement.
  SetupResults setup;
  modset(setup, model, rb, model.iwk.sub(0, intCap - first.reqInt), ierr);
  if (ierr != 0) return finish();
  chkmate(model, ierr);
  chkarea(model, ierr);
  if (ierr != 0) return finish();
  chkacce(model);
  chkdupl(model);
  chkheld(model, rb, ac);
  chkimpo(model);
  chkorient(model);

  // Cross-section set-up: the cells and properties of every fibre section, in the work space
  // after the first placement.
  secset(model, model.rwk, realCap - first.reqReal, model.iwk, intCap - first.reqInt, ierr);
  if (ierr != 0) return finish();

  chkmodl(model, ierr);
  if (ierr != 0) return finish();
  chkslv(model, ierr);
  if (ierr != 0) return finish();

  // Second placement: the analysis arrays after the model arrays, sized by the set-up.
  addSetupCounts(counts, setup);
  const SecondLayout second = placeAnalysis(counts, first);
  chkstor(second.reqReal, second.reqInt, realCap, intCap, ierr);
  if (ierr != 0) return finish();
  Analysis analysis = analysisViews(second, a, ia);

  // Input echoes and the model file, complete before the analysis starts.
  echomat(model, rb);
  echoana(model, ac);
  wrmodel(deckText, model, rb, mxcels, setup.numcel, setup.numns);

  const StateRows rows{setup.numcel, setup.numns, setup.numgap, setup.numrod, setup.numtru};
  // The directory of the check point is one the run writes in too.
  if (ac.kanal != -1 && rb.ckpoLine > 0) {
    const ReplaceTarget target = replaceTarget(rb.checkPointFile());
    run.locks.take({target.path.empty() ? rb.checkPointFile() : target.path}, true);
  }
  analysing = true;
  if (ac.kanal == -1)
    ierr = linanl(model, analysis, rows, rb, run.tables, run.take, run.workers, setup.nwktl,
                  realCap - second.reqReal, deckText);
  else
    ierr = incanl(model, analysis, setup, ac, rb, run.tables, run.take, run.workers,
                  realCap - second.reqReal, deckText);

  return finish();
}

} // namespace tamos
