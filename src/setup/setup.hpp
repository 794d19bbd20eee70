// Model set-up: references resolved to internal indices, the profile-reducing node renumbering,
// and the model checks that run before the analysis arrays are placed.
#pragma once

#include <cstdint>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/span.hpp"

namespace tamos {

// What the model set-up returns to the driver: the skyline length estimate and the state-row
// counts that size the analysis arrays (and the check-point header).
struct SetupResults {
  std::int64_t nwktl = 0;  // skyline length estimate: 36 (profile - numnp) + 21 numnp
  std::int32_t numcel = 0; // fibre-cell state rows
  std::int32_t numns = 0;  // spring and link rows
  std::int32_t numgap = 0; // gap rows
  std::int32_t numrod = 0; // elastic-beam rows
  std::int32_t numtru = 0; // truss rows
  std::int32_t nrlink = 0; // rigid-link elements
};

// Puts the set-up results into the counts of the second placement.
void addSetupCounts(LayoutCounts &c, const SetupResults &r);

// Renumbers the nodes, prints the profile and band width before and after and the new-number
// table, then resolves every reference of the model tables (setup0, ldsetup, mpcexp). `iwk` is
// the integer work space after the first placement. The counts come from `m.cp`; `rb.ickpo`
// becomes a load-case index when its load set matches a case, and `rb.ckpoUnmatched` tells
// whether it did not. ierr: 0, a positive error count, or -1 when the work space is short.
void modset(SetupResults &res, Model &m, RunBlocks &rb, Span<std::int32_t> iwk, std::int32_t &ierr);

// ---- the stages of modset, callable on their own

// Graph items of all elements and constraints (codes, xnpn, npn); turns the node ids of lnods,
// lnodqb and lnods4 into node positions. An MPC or node-equality record that names a node that
// does not exist is reported and counted in ierr (the graph is then unusable).
void gritem(Model &m, std::int32_t &ierr);

// Profile and largest band width of the node numbering held in npn. `work` holds numnp words.
void profbw(std::int64_t &profile, std::int64_t &bandw, const Model &m, Span<std::int32_t> work);

// New node numbers (m.newnum) from the graph lists, in `iwk`; the identity when m.cp->noren is not
// 0. ierr -1 when the work space is short or the adjacency list cannot be assembled.
void renum(Model &m, Span<std::int32_t> iwk, std::int32_t &ierr);

// For each node record (id, -, k) of recs (3 words each, nrec records) whose id is negative:
// every support record (node, code) of ispc of node -id that stands before it gets digit k (1 to
// 6, from the left) of its code d1..d6 cleared; then the pair (-id, id) is appended to pairs, id
// to ids and the support record (id, k) to ispc. The counts npair, nid and nspc grow with them.
// No path reaches it.
void renpair(Span<const std::int32_t> recs, std::int32_t nrec, Span<std::int32_t> pairs,
             std::int32_t &npair, Span<std::int32_t> ids, std::int32_t &nid,
             Span<std::int32_t> ispc, std::int32_t &nspc);

// Applies the new numbers and resolves node, property and material references; counts the state
// rows and fills msnd. Resets ierr to 0 first (-1 when iwk cannot hold numnp words).
void setup0(SetupResults &res, Model &m, Span<std::int32_t> iwk, std::int32_t &ierr);

// Resolves the node, element and material ids of the load items and the check-point request.
// Adds its errors to ierr.
void ldsetup(Model &m, RunBlocks &rb, std::int32_t &ierr);

// Expands the compact coefficient block of every MPC record into its 6 x 6 matrix in dof order.
void mpcexp(Model &m);

// What the elements use through their properties (the material takers of material/matkinds.hpp):
// a material at a place of a line element that has no law for it (a shell-layer type in a fibre
// section), and a fibre section without a cell, each a counted error naming the property's card
// (the shells' layers are checked by chkquad and chktri); a material of a type with a modulus
// (hasModulus) whose modulus is not above 0, one counted error naming the /mate card. Adds to
// ierr.
void chkmate(const Model &m, std::int32_t &ierr);
// The area of a general truss (with a material in a component) or an axial member that a
// two-node element uses must not be 0 (a blank field): such an element carries nothing. One
// counted error per property, naming its card and its first element; adds to ierr. An elastic
// beam of area 0 carries its moments alone: a warning on the screen and the listing.
void chkarea(const Model &m, std::int32_t &ierr);
// Two elements of one family (two-node, three-node, shell) on the same nodes with the same
// property, rigid links apart: most likely a card copied with new ids. A warning on the screen
// and the listing naming both elements and their cards (a few per card, the others counted).
void chkdupl(const Model &m);
// /acce cards none of whose elements has a material with a specific gravity (field 3) load
// nothing: a warning on the screen and in the listing for each, naming its line.
void chkacce(const Model &m);
// A /forc or /acce card all of whose loads land on dofs that a support card, a /sets digit or (in
// an incremental analysis) an /endi card of the load case holds: the card moves nothing. A
// warning on the screen and the listing per card, naming its line, its nodes and dofs and what
// holds them; a card that loads a free dof too says nothing.
void chkheld(const Model &m, const RunBlocks &rb, const AnalysisControls &ac);
// A /cree strain above what its material takes (0.05, or its law's ultimate strain), or a /stre
// layer stress above 0.05 times the largest modulus of its shell's section: a temperature in
// degrees, a stress in the wrong units. A warning on the screen and the listing per card.
void chkimpo(const Model &m);
// Shells that share a smooth edge with neighbours and run their nodes the other way round from
// them (their normals point against the neighbours'): a warning on the screen and the listing
// naming them. Folds, a box's corners and edges of several shells at an angle are not judged.
void chkorient(const Model &m);

// ---- model checks on the resolved tables (each resets ierr to 0 and counts its faults)

// Supports on rigid-link slaves, orientation vectors, element axes, node-equality chains, the
// map of three-node beams (chkqbeam) and the geometry of four-node shells (chkquad) and
// three-node shells (chktri).
void chkmodl(const Model &m, std::int32_t &ierr);
// Enforced displacements on rigid-link slaves, and on nodes that no element holds (of any kind,
// directly or through a rigid link, a node equality or an MPC): an error each, naming the /endi
// card.
void chkslv(const Model &m, std::int32_t &ierr);
// Part of chkmodl, adding to ierr: sections of four-node shells of a live material (E > 0) with a
// corner thickness not above 0 (once per section, naming its card), and such shells with
// coincident nodes, edges in line at a corner, or a Jacobian (of the shell, or of its layer
// surface against the normal at the centre) that is not positive at the centre or a Gauss point
// of the bottom face, mid-surface or top face.
void chkquad(const Model &m, std::int32_t &ierr);
// Counts, for every three-node shell (type code other than 20) of a material with E > 0, one
// error with a listing line naming it: two nodes within 1e-8, an area not above 1e-8 times the
// longest edge squared, or a thickness (property real word 9, the one the element takes) that is
// not positive.
void chktri(const Model &m, std::int32_t &ierr);
// Part of chkmodl, adding to ierr: three-node beams whose middle node does not lie between 0.2625
// and 0.7375 of the chord from node 1 (along it), where the Jacobian of the quadratic map along
// the member stays above 5 % of its mean; outside, the map folds back near an end node.
void chkqbeam(const Model &m, std::int32_t &ierr);

} // namespace tamos
