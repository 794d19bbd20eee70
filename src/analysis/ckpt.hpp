// Check-point and restart files of the incremental analysis.
//
// The check-point file holds the whole analysis state at one load case and increment; a later
// run of the same model reads it back as its restart file (/rest: irest 1; /init: irest 2, or 3
// with the restored geometry as the new initial geometry). The file is a sequential binary
// record file: every record is a 4-byte little-endian signed integer with the number of data
// bytes, the data, and the same integer again. Integers are 32-bit, reals 8-byte IEEE doubles,
// both little-endian. Records in order (a record whose condition does not hold is absent):
//
//    #  condition    data
//    1  always       14 integers: load case, increment, numnp, numel, numqb, numels, numspc,
//                    numcel, numgap, numns, numrod, nrlink, numndeq, the layout edition (2);
//                    13, without the edition, in files of earlier editions
//    2  always       idnp                              numnp integers
//    3  always       coord                             3 numnp reals
//    4  always       rload                             6 numnp reals
//    5  always       disp                              6 numnp reals
//    6  numcel > 0   hicel                             4 numcel reals
//    7  numcel > 0   epcel                             3 numcel reals
//    8  numcel > 0   sgcel                             3 numcel reals
//    9  numcel > 0   stcel                             numcel integers
//   10  numel > 0    elfor                             12 numel reals
//   11  numel > 0    dvec1, dvec2                      6 numel + 6 numel reals
//   12  numqb > 0    qbfor                             18 numqb reals
//   13  numqb > 0    dvecq1, dvecq2                    9 numqb + 9 numqb reals
//   14  numgap > 0   igsta                             numgap integers
//   15  numgap > 0   gapst                             numgap reals
//   16  numns > 0    insta                             3 numns integers
//   17  numns > 0    nsst1, nsst2, nsst3, nshis        numns + numns + numns + 5 numns reals
//   18  numrod > 0   rodst                             6 numrod reals
//   19  numtru > 0   hitru                             12 numtru reals
//   20  numtru > 0   eptru                             3 numtru reals
//   21  numtru > 0   sgtru                             3 numtru reals
//   22  numtru > 0   itsta                             3 numtru integers
//   23  numels > 0   shthk                             4 numels reals
//   24  numels > 0   shax                              12 numels reals
//   25  numels > 0   hssh                              lshsta numels reals
//   26  numels > 0   sgsh                              lshsta numels reals
//   27  numels > 0   essh                              lshsta numels reals
//   28  take links   history of the degrading take     min(numns, kTakeRows) records of 18 reals
//       of law 2     law (TakeRecord), spring row by   and 2 integers, in the field order of
//                    spring row                        TakeRecord
//   29  always       the model print: the four         4 characters, 2 integers, 7 64-bit
//                    characters "modl", the analysis   integers
//                    control, the number of hashes
//                    (7), then the hashes of
//                    ModelPrint::Part in order
//   30  always       the last increment: the four      4 characters, 6 numnp + 1 reals
//                    characters "incr", ddisp of the
//                    saved increment, then the most
//                    a dof has carried in the
//                    analysis so far (the unbalance
//                    check's scale)
//   31  numels > 0   the drilling strains: the four    4 characters, 4 numels reals
//                    characters "drll", then shdrl
//
// Each array is written whole in its storage order. numtru and lshsta are not in the header: a
// reader takes them from the lengths of records 19 and 25. Record 28 is written when the model
// has a take link whose law selector is 2; a file without it is still read, the history then
// starts empty and the listing says so once. Records 29 to 31 are known by their first four
// characters and their lengths; files of earlier editions lack them and are still read: without
// record 29 the model data other than the counts, node ids and coordinates cannot be compared
// (the listing and the screen say so), without record 30 the first pass after the restart forms
// the line elements at the saved state instead of one increment ahead, without record 31 the
// drilling strains of the shells start from 0 (the listing says so). A file whose header holds the
// layout edition 2 was written with records 29, 30 and, with shells, 31: one without them was
// cut short (before record 29 it would otherwise pass for a file of an earlier edition).
//
// A check record ends the file after all others (see ckptrec.hpp): the CRC-32 of every byte
// before it. Every file with record 29 was written with it: such a file without it was cut short,
// and is damaged, and so is one with a header of this edition without it. A file without either
// and with a header of 13 words (written before both existed, or by the edition before this one
// and cut before record 29) is read with a line on the listing and the screen that says it could
// not be verified, unless its header holds a saved step that no check point of the deck is written
// at (see rdckpt).
//
// Error codes: 2222 restart file missing; -2 restart file of another model (any of the eleven
// header counts, numtru or, with shells, lshsta differs from the current model; or its node ids
// are not the deck's; or its coordinates are not the deck's initial ones, as they stand or, when
// the deck's analysis control is 1 or 2, moved by its translations; or its model print differs
// from the deck's); -3 restart file damaged (a first record that is no header, bad length fields,
// more records than the layout has, a record count or record length that does not match the
// file's own header, a check record that does not match or that a file with record 29 lacks, a
// header of a layout edition other than 2, a file of edition 2 without one of its trailing
// records, a negative saved increment, or, for a run that continues after the saved step, an
// increment beyond those of its load case, or a file without check record whose saved step is not
// one of the deck's). The state arrays are untouched after each of them: all of it is checked
// before the first array is written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/span.hpp"
#include "common/termcodes.hpp"
#include "setup/setup.hpp"

namespace tamos {

class TakeHistory;

// The model data that shape a saved state, one 64-bit hash for each part, and the analysis
// control. Two decks whose parts hash alike hold the same data, word for word, in those parts.
struct ModelPrint {
  enum Part : int {
    materials,  // material rows: ids, types, the real fields, the nonlinear-spring curve table
    properties, // property records: ids, integer and real words, orientation vectors
    sections,   // section block records, integer and real
    shells,     // per shell its corner thicknesses and corner nodes, the thickness-rule tables
    elements,   // per element of every family its id, nodes and property
    supports,   // supports, /sets digits, rigid links, node equalities, multi-point constraints
    loads,      // the saved increment; per load case up to the saved one its increments and items
    kParts
  };
  std::int32_t kanal = 0;
  std::array<std::uint64_t, kParts> hash{};
  bool operator==(const ModelPrint &) const = default;
};

// What each part of ModelPrint is called in the line that refuses a restart file.
const char *printPartName(ModelPrint::Part p);

// The print of the deck's model for a check point saved at step `saved` (load case, increment):
// the loads are those of cases 1 to the saved one and the saved increment; a case the deck does
// not have hashes as missing. To be taken before the analysis changes anything, as the
// incremental driver does at its start.
ModelPrint modelPrint(const Model &m, const std::array<std::int32_t, 6> &isets, std::int32_t kanal,
                      const std::array<std::int32_t, 2> &saved);

// What a check point carries beside the state arrays.
struct CheckPointRun {
  ModelPrint print; // the print of the model that writes it, for its request
  // The word of record 30 that an earlier edition's unbalance warning took its scale from (the
  // most a dof had carried in the analysis so far); the incremental driver writes 0 there.
  double forceScale = 0.0;
};

// ---- what the incremental driver calls

// Writes the check-point file when (icase, istep) is the request rb.ickpo and the request named
// a load case (rb.ckpoUnmatched not set); does nothing otherwise. The file rb.ckpfil (trailing
// blanks dropped; when it is a symbolic link, the file it leads to, so that the link stays) is
// written under a temporary name in the same directory, sealed with its check record, flushed to
// the device and then renamed over the old file, so that a run that stops on the way leaves the
// old file whole. " now saved **" and " save file name=" with the name go to
// the listing, then wrckpt writes the file. A file that cannot be created or written stops the
// run with a message that names it; the temporary file is then removed. Returns whether it wrote
// the file.
bool ckpsave(const Model &m, const Analysis &an, TakeHistory &take, const SetupResults &rows,
             const RunBlocks &rb, const CheckPointRun &run, std::int32_t icase, std::int32_t istep);

// Removes the temporary files that runs writing the check point rb.ckpfil left when they were
// killed: NAME.PID.tmp and NAME.PID-K.tmp beside it (beside the file it leads to, when it is a
// symbolic link; see ckpsave) whose PID is below the system's bound of process ids and names no
// process, that are regular files (a link is neither followed nor removed) and that begin with a
// check-point header record. Each removal is said on the screen and the listing. Nothing else is
// removed.
void ckpclean(const RunBlocks &rb);

// How a restart reads its file, and what it gives back besides the state.
struct RestartRead {
  bool continuing = true;              // in: the run goes on after the saved step (/rest)
  std::int32_t kanal = 0;              // in: the deck's analysis control
  std::array<std::int32_t, 6> isets{}; // in: the deck's /sets digits (part of the model print)
  std::string request{};               // in: the file and its card, "NAME (/rest on line N)"
  std::array<std::int32_t, 2> saved{}; // out: the saved step (set once the header is sound)
  double forceScale = 0.0;             // out: that word of record 30 (0 without the record)
};

// Restores the analysis state from the restart file rb.rstfil for restart mode ac.irest (1, 2 or
// 3) and gives the start point (load case, increment) of the analysis and the saved run's largest
// force. A missing file gives " Restart file is not found in this directory" and ierr 2222;
// otherwise " restart(initial) file=" and the name go to the listing and rdckpt reads the file.
// ierr is then rdckpt's code; on any code other than 0 nothing was changed and the driver returns
// at once. irest 2 and 3 start at case 1; irest 3 also makes the restored coord the new coord0 and
// zeroes disp.
void rstart(Model &m, Analysis &an, TakeHistory &take, const SetupResults &rows,
            const AnalysisControls &ac, const RunBlocks &rb, std::array<std::int32_t, 2> &start,
            double &forceScale, std::int32_t &ierr);

// Start point after the saved step (case c, increment s): (c, s + 1), or (c + 1, 1) when s is
// the last increment of case c; (1, 1) when c names no load case (0 included). The load cases
// and their increments come from m.loadCase(c) and m.cp.
std::array<std::int32_t, 2> startpt(const Model &m, const std::array<std::int32_t, 2> &saved);

// ---- the file itself

// Writes the header record, the note " check point file parameter **" with the counts to the
// listing, then records 2 to 30 on an open binary file. The model counts come from m.cp, the
// state-row counts from rows. False when a write failed.
[[nodiscard]] bool wrckpt(std::FILE *unit, const Model &m, const Analysis &an, TakeHistory &take,
                          const SetupResults &rows, const CheckPointRun &run,
                          const std::array<std::int32_t, 2> &ickpo);

// Reads the file on an open binary file into the state arrays of the current model: idnp,
// coord, shthk and shax of m; rload, disp, ddisp and the element and material state of an; the
// take-law history into take. Lists the saved and the current counts on the listing and the
// screen, then checks and reads. io.saved is the step held in the header (set whenever the header
// record is sound). ierr 0 when the file was read, -2 for another model, -3 for a damaged file;
// the arrays are untouched unless 0 (a read error of the system after the checks, which also
// gives -3, may leave them part read). With io.continuing (/rest) the saved step must lie within
// the increments of its load case, and the loads of the model print are compared; without
// (/init), the deck's load cases start anew and their loads are not compared. The deck's model
// print is taken from m, io.isets and io.kanal; the arrays must not have been changed by an
// analysis yet.
void rdckpt(std::FILE *unit, Model &m, Analysis &an, TakeHistory &take, const SetupResults &rows,
            RestartRead &io, std::int32_t &ierr);

// ---- readers that no path reaches

// The same as rdckpt.
void rdckpt0(std::FILE *unit, Model &m, Analysis &an, TakeHistory &take, const SetupResults &rows,
             RestartRead &io, std::int32_t &ierr);

// As rdckpt, for a model that has nlf more nodes than the saved one: accepts a saved node count
// of numnp or numnp - nlf. Records 2 to 5 are read with numnp - nlf rows, the ids into oldIds and
// coord, rload and disp one after another into scratch (6 (numnp - nlf) values at least), and
// each is carried into m.coord, an.rload and an.disp by mapids against the current ids newIds.
// idnp is not read. The other records as rdckpt, except that the model print is not compared
// (the model differs by design) and the last increment is not read (ddisp is left alone).
void rdckptm(std::FILE *unit, Model &m, Analysis &an, TakeHistory &take, const SetupResults &rows,
             std::int32_t nlf, Span<const std::int32_t> newIds, Span<std::int32_t> oldIds,
             Span<double> scratch, std::array<std::int32_t, 2> &saved, std::int32_t &ierr);

// Reads the older layout without header: the packed element matrices, 78 reals per two-node
// element, 171 per three-node beam and 300 per shell (one record for each family with elements),
// the saved node ids (numnp - nlf of them) into oldIds, two records of 6 reals per saved node,
// each read into scratch and carried into vec1 and vec2 by mapids, and a record of two reals
// into last. ierr 0, -2 when a record count or length does not fit the counts given, -3 for a
// damaged file; nothing is written unless 0.
void rdckpt1(std::FILE *unit, std::int32_t numnp, std::int32_t numel, std::int32_t numqb,
             std::int32_t numels, std::int32_t nlf, Span<double> elmat, Span<double> qbmat,
             Span<double> shmat, Span<const std::int32_t> newIds, Span<std::int32_t> oldIds,
             Span<double> scratch, Span<double> vec1, Span<double> vec2, Span<double> last,
             std::int32_t &ierr);

// Carries rows of m values from src (rows of the old ids) to dest (rows of the new ids). Equal
// counts copy the rows in order; otherwise each new row takes the row of the first old row
// with the same id, or zeros when no old id matches.
void mapids(Span<double> dest, Span<const double> src, Span<const std::int32_t> newIds,
            Span<const std::int32_t> oldIds, std::int32_t newCount, std::int32_t oldCount,
            std::int32_t m);

} // namespace tamos
