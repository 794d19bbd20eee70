// Input echoes of the resolved model and the model file.
//
// Both run after the model set-up: node references in the tables are new node numbers (the
// position of the node in `idnp` and `coord`), property and material references are 1-based
// indices into the property and material tables, element references of load items are indices
// over the element families (two-node, three-node, shells one after another; shells of the
// pressure and layer-stress items count within the shells). Everything printed or written as an
// id goes through `idnp`, `idel`/`idqb`/`idsh`, `idpro` and `idmat`. The counts come from `m.cp`.
#pragma once

#include <cstdint>
#include <string>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/span.hpp"
#include "common/units.hpp"

namespace tamos {

// Writes the model echo to the listing: the title, the element connectivities with their
// lengths, the node table in input order (new number, id, coordinates), the supports, the
// materials with their model names, the fibre sections, the element properties by kind, the MPC
// and node-equality records, the rigid links, the shell properties and the check-point request.
// A part whose table is empty is left out with its heading. Reads rb.title, rb.ickpo and
// rb.ckpfil; changes nothing.
void echomat(const Model &m, const RunBlocks &rb);

// Writes the loads of every load case (nodal forces, acceleration, element loads, enforced
// displacements, prestress, pressure, shell layer stresses), the table of load cases with their
// increments and methods, the kind of analysis and the analysis controls to the listing.
void echoana(const Model &m, const AnalysisControls &ac);

// The model records of the model file: the title, the nodes in the new order, the element
// connectivities with their reference pairs, the supports, every property record (or the block
// records of a fibre section) and every material row.
void wrmodn(LineSink &out, const Model &m, const RunBlocks &rb);

// The load records of the model file: the load-data sizes, then per load case its set id,
// increments and item counts, and its nodal forces, enforced displacements, element loads,
// prestress and pressure items with user ids.
void wrmodc(LineSink &out, const Model &m);

// Writes the model file: the deck text file name up to its last non-blank followed by ".in"
// (kept in rb.modelFile), holding the header record (rb.hdr0, rb.hdr31, rb.edition), the twenty
// counts (mxcels from the pre-scan, numcel and numns from the model set-up, the /sets switches
// of rb.isets as one six-digit integer), then wrmodn and wrmodc. Stops the run when the file
// cannot be written.
void wrmodel(const std::string &deckText, const Model &m, RunBlocks &rb, std::int32_t mxcels,
             std::int32_t numcel, std::int32_t numns);

// ---- routines that no path reaches

// Counts the two-node elements by the type code of their property into counters(1 .. 21),
// which it clears first: 99 -> 1, 0 -> 2, 10 -> 3, 11 -> 4, 1 -> 9, 2 -> 10, 6 -> 11, 3 -> 12,
// 4 -> 13, 5 -> 14, 7 -> 15, 8 -> 16, 30 -> 17, 31 -> 18, 32 -> 19; other types are not counted.
void cntptyp(Span<std::int32_t> counters, const Model &m);

// For ngroup groups (four integers each: row count, first row (from 1), two words not read) of
// rows of six reals: replaces component 3 of every row of every group by its difference to
// component 3 of the nearest other row of all groups in plan (components 1 and 2; the first
// one at the smallest distance). Rows are taken in group order and changed in place, so a later
// row compares with the value an earlier row already holds. A row without another row keeps its
// value.
void nearz(Span<const std::int32_t> groups, std::int32_t ngroup, Span<double> rows);

} // namespace tamos
