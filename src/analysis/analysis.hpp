// Static analysis: the skyline factorization and solution.
//
// The stiffness `stiff` is a symmetric matrix stored by active columns. For equation n the
// diagonal term is at the 1-based address maxa(n); addresses maxa(n) + 1 to maxa(n+1) - 1 hold
// the column's terms above the diagonal, row n - 1 first and the top row of the column last.
// `maxa` has neqns + 1 values (maxa(1) = 1), so column n has maxa(n+1) - maxa(n) - 1 terms
// above its diagonal.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/recfile.hpp"
#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/span.hpp"
#include "common/trace.hpp"
#include "element/element.hpp"
#include "setup/setup.hpp"
#include "shell/shell.hpp"

namespace tamos {

class TextUnit;

class TakeHistory;
class Workers;

// Factorizes stiff in place into L D L^T: the diagonal addresses receive the pivots d(n), the
// other addresses the multipliers of L. A pivot of magnitude 1e-20 or less is replaced by 1.0
// with a warning on the listing when autoConstraint is not 0; otherwise the message block goes
// to the screen and the listing and ierr is set to the equation number. The largest and the
// smallest pivot and the number of negative pivots are reported on the listing. A system of
// one equation is tested and reported like any other; one of none does nothing. ierr is 0 on
// success.
void skydcmp(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
             std::int32_t autoConstraint, std::int32_t &ierr);

// Inner kernels of the factorization: Best is the widest one the processor runs. The factors of
// one kernel are the same bits for every thread count; kernels differ by rounding.
enum class SkylineKernel { Best, Avx512, Avx2, Sse2, Portable };
struct SkylineOptions {
  SkylineKernel kernel = SkylineKernel::Best;
  // Workers: 0 lets jobThreads choose (the pool's fixed count when it has one; otherwise one per
  // processor, at most TAMOS_THREADS when that is set to a positive number, and one only for a
  // small system).
  std::int32_t threads = 0;
  // The helper threads to run on; none: threads started for the call.
  Workers *workers = nullptr;
  // A right-hand side of neqns values to reduce forward with the factors as they are formed, each
  // column soon after it is finished, so that the solution streams the factors once instead of
  // twice: on return it holds what the forward sweep of redbak would have left (the same bits),
  // and redbakAfterForward finishes the solution. Left partly reduced when the factorization
  // stops. Empty: none.
  Span<double> forward{};
  // Receives the number of negative pivots of a factorization that finished, beyond what rounding
  // leaves of a zero pivot (below -1e-13 of the diagonal term the equation had before the
  // factorization, some 450 times the rounding of that term: the pivot of -8 that a bar 1e14
  // times as stiff as the rest leaves, 2e-16 of its diagonal, is none; the pivot of -5 of a truss
  // past its limit point with a rider 1e12 times as stiff is one; and below -kPivotEnergyRounding
  // of the energy that the magnitudes of the factors give the pivot's motion: the spin of a column
  // and a tie held only by the tie's pull leaves none); null: none asked. The listing counts every
  // negative pivot.
  std::int32_t *negative = nullptr;
  // Receives the diagonal terms as they were before the factorization (neqns values, by
  // equation from 1: words 1..neqns), for the ratio of each pivot to them; empty: none asked.
  // Each is taken as its pivot is formed, from the copy the factorization reads anyway.
  Span<double> diagonal{};
  // Receives the number of pivots below kNoisePivot of their diagonal terms (as `diagonal` holds
  // them); null: none asked.
  std::int64_t *noisy = nullptr;
  // No listing lines: neither the pivot summary nor the equations constrained automatically.
  bool quiet = false;
};
// The equations whose pivots a factorization under automatic constraint replaced by 1.0: how
// many, and their numbers in increasing order as far as eqs reaches.
struct AutoConstrained {
  std::int64_t count = 0;
  Span<std::int32_t> eqs;
  // The equations listed in eqs (all of them when count does not exceed its room).
  std::span<const std::int32_t> listed() const {
    return {eqs.data(), static_cast<std::size_t>(std::min<std::int64_t>(count, eqs.size()))};
  }
};
// The list of the equations that a factorization of neqns equations constrains automatically, in
// the integer work space: room for neqns of them, the first `count` listed (0: the factorization
// is yet to list them).
inline AutoConstrained constrainedList(const Analysis &a, std::int64_t neqns,
                                       std::int64_t count = 0) {
  return AutoConstrained{.count = count,
                         .eqs = a.iwk.sub(0, std::min<std::int64_t>(neqns, a.iwk.size()))};
}
void skydcmp(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
             std::int32_t autoConstraint, std::int32_t &ierr, const SkylineOptions &options,
             AutoConstrained *constrained = nullptr);
// Whether this build and this processor have the kernel (Best and Portable always), and the
// name of the kernel that a choice runs.
bool skylineKernelAvailable(SkylineKernel which);
const char *skylineKernelName(SkylineKernel which);

// Solves with the factors of skydcmp: v holds the right-hand side (neqns values) on entry and
// the solution on return. Nothing is done when neqns < 1. The forward sweep forms each column's
// sum over its rows in blocks of 64 rows, the blocks' shares added in order; the back sweep
// subtracts every column's terms from the last column down. A large system is solved on the
// workers (as for skydcmp; none: the calling thread), with the same bits on any number of them.
void redbak(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
            std::int32_t neqns, Workers *workers);
void redbak(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
            std::int32_t neqns);
// As redbak, for a v that skydcmp has reduced forward (SkylineOptions::forward): only the division
// by the pivots and the back sweep. Gives the bits redbak gives on the right-hand side.
void redbakAfterForward(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
                        std::int32_t neqns, Workers *workers);
// The forward sweep of redbak alone: v := U^-T v for the factors K = U^T D U that skydcmp leaves
// in stiff (U unit upper triangular, its terms above the diagonal, the pivots D on it), the bits
// that SkylineOptions::forward leaves. Dividing by the pivots and redbakAfterForward finish the
// solution.
void forwardReduce(Span<const double> stiff, Span<double> v, Span<const std::int32_t> maxa,
                   std::int32_t neqns, Workers *workers);
// The product y := U x with those factors over equations 1..neqns (words from 0; y apart from x),
// reading the profile once, in the order of the back sweep.
void factorUpper(Span<const double> stiff, Span<const double> x, Span<double> y,
                 Span<const std::int32_t> maxa, std::int32_t neqns);

// Dot product of the first n values of x and y; 0 when n < 1. No path reaches it.
double dotv(Span<const double> x, Span<const double> y, std::int32_t n);

// Sets every diagonal term of magnitude 1e-12 or less to 1.0. No path reaches it.
void diagfix(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns);

// =================================================================================================
// Analysis support: state initialisation, per-case dof flags, node loads, constraints, result
// files and the result listing. Counts of the model come from `m.cp`; the rows of the state
// arrays that the set-up counted come in StateRows.
// =================================================================================================

// Rows of the material-point and element state arrays (results of the model set-up).
struct StateRows {
  std::int32_t numcel = 0; // fibre-cell points
  std::int32_t numns = 0;  // spring rows
  std::int32_t numgap = 0; // gap rows
  std::int32_t numrod = 0; // elastic-beam rows
  std::int32_t numtru = 0; // truss rows
};

// ---- non-finite values (TermCode::nonFinite, -7)

// True when v holds a finite value at every equation number from 1 to `last` that a node's dof
// carries (idof, 6 per node; tied dofs, which carry minus another number, are seen at that
// number). Otherwise writes a message naming the first such node (user id) and dof and `what`
// ("solution", "residual") to the listing and the screen, sets ierr and returns false.
bool finiteAtDofs(Span<const double> v, std::int32_t last, std::string_view what, const Model &m,
                  Span<const std::int32_t> idof, std::int32_t &ierr);

// True when every word of the element and material state is finite: end forces, fibre-cell,
// spring, gap, elastic-beam and truss rows, and the shell layer arrays. Otherwise reports the
// first non-finite word with the element that owns it (nonFiniteElement), sets ierr and returns
// false.
bool finiteState(const Model &m, const Analysis &an, std::int32_t &ierr);

// ---- load cases

// The items of one slot: `items` starts at the slot's first integer word of ildat, `values` at
// its first real word of rldat.
struct LoadSlot {
  std::int32_t count = 0;
  Span<const std::int32_t> items;
  Span<const double> values;

  // Item k (from 1) through the view of the slot's load type, e.g. item<NodeLoadItem>(k).node().
  template <template <class, class> class V>
  V<const std::int32_t, const double> item(std::int64_t k) const {
    return {items, values, k};
  }
};

// Number of increments of load case icase (1-based).
std::int32_t caseIncrements(const Model &m, std::int32_t icase);
// Slot k of load case icase.
LoadSlot loadSlot(const Model &m, std::int32_t icase, std::int32_t k);
// The load item of type `slot` whose first integer word stands at `first` (in m.ildat): its record
// in the card-line tables (CardLines::items); 0 when none.
std::int64_t itemRecord(const Model &m, std::int32_t slot, const std::int32_t *first);

// ---- state initialisation

// Brings the state arrays to their initial state: fibre-cell, truss and shell layer rows and the
// end forces elfor and qbfor to 0; spring rows: nsst2, nsst3, nshis and insta words 1-2 to 0
// (nsst1 and insta word 3 are left as they are); fibre-cell histories seeded from the material
// rows by material type; gap rows to status 1 and the distance of their nodes in coord0; the
// rows of elastic beams to 0; sliding supports through hsupini. ierr is set to 0.
//
// The linear analysis starts every load case from the initial state of every state word: before
// each case it zeroes nsst1 and insta word 3 of every spring row, then calls stinit, sets every
// eacel value to 1.0 and rebuilds the shell corner normals with shaxes.
void stinit(const Model &m, Analysis &an, const StateRows &rows, std::int32_t &ierr);

// a(1 .. 6 numnp) := 0 and b(1 .. 6 numnp) := 0.
void zero2v(Span<double> a, Span<double> b, std::int32_t numnp);

// y(1 .. n) := x(1 .. n); nothing for n < 1.
void copyv(Span<const double> x, Span<double> y, std::int64_t n);

// shthk(1 .. 4, s) := the corner thicknesses of the property of shell s (word 1 of its pair in
// lpros4), for the numels shells.
void shthkset(Span<double> shthk, const Model &m, std::int32_t numels);

// Commits an increment: when kanal > 0 the coordinates move by the translations of ddisp (listed
// when kdebug >= 2); disp += ddisp (6 numnp values).
void updcrd(Span<double> disp, Span<double> coord, Span<const double> ddisp, std::int32_t numnp,
            std::int32_t kanal, Trace tr);

// ---- per-case dof flags

// Dof codes before the equations of an incremental load case are numbered: every code of idof
// restrained (1), then freed (0) at the nodes of every element (a general truss, types 11 and
// 111, frees only the translations), at both nodes of every node equality and at the master of
// every rigid link and MPC.
void dofflag(Span<std::int32_t> idof, const Model &m);

// Restrains (code 1) the dof of every enforced-displacement item of the slot.
void edfix(Span<std::int32_t> idof, const LoadSlot &enforced);

// Stiffness extension word of one element: c + 10 mask, c the number of its nodes that are MPC
// slaves (msnd negative, magnitude at most nummpc) with at least one equation number of 1 or
// more, bit k - 1 of mask set for such a node k. eqs holds 6 numbers per node, nodes nnode nodes.
std::int32_t jsinfel(Span<const std::int32_t> msnd, Span<const std::int32_t> eqs,
                     Span<const std::int32_t> nodes, std::int32_t nnode, std::int32_t nummpc);

// jsinf of every element (two-node elements, three-node beams, shells in this order) from the
// element equation lists (shells: from idof); listed when kdebug > 0.
void jsinfset(Span<std::int32_t> jsinf, const Model &m, Span<const std::int32_t> leqns,
              Span<const std::int32_t> leqqb, Span<const std::int32_t> idof, Trace tr);

// Raises the column heights (mht, after leqnset) of the elements whose constraint slaves have
// columns that lead to their master's numbers rather than their own (mpcCross): rigcon adds their
// terms at those numbers too. Elements without such a slave keep their heights.
void mpcHeights(Span<std::int32_t> mht, const Model &m, Span<const std::int32_t> leqns,
                Span<const std::int32_t> leqqb, Span<const std::int32_t> idof, std::int32_t neqns);

// The code that marks, between dofflag and the numbering of a load case, a dof that no element
// stiffens and nothing else restrains; the numbering restrains it like a support.
inline constexpr std::int32_t kNoStiffness = 2;
// Node and dof (both from 1) of word k (from 1) of a per-node table of six words a node.
inline std::int32_t nodeOf(std::int64_t k) {
  return static_cast<std::int32_t>((k - 1) / 6 + 1);
}
inline std::int32_t dofOf(std::int64_t k) {
  return static_cast<std::int32_t>((k - 1) % 6 + 1);
}

// ---- passes over the element families
//
// The stiffness and force passes over every element family: the two-node elements and the
// three-node beams (element loops) and the shells (shell loops). Pass and ElementFault are the
// element loops' own.

// Global tangent stiffness: adds every element matrix into an.stiff (which the caller zeroed) at
// the equation numbers of an.leqns (two-node elements), after rigid-link and constraint
// condensation; numbers above neqns are left out. An element that cannot be formed is left out
// after its message; the first such fault is returned (0 when none), and the caller ends the
// analysis with it.
[[nodiscard]] std::int32_t sstiff(const Model &m, Analysis &an, TakeHistory &take,
                                  std::int32_t neqns, const Pass &pass);

// |K| x by equation number, the scale of a balance test that does not move with the units, the
// number of loads or the stiffest member: adds into `into` (6 numnp words; the caller zeroes it),
// for every element matrix K_e as the stiffness pass `pass` forms it in equation space (after the
// condensation of ties and rigid links), |K_e| x_e at the element's numbers; x_e holds the
// magnitudes of u (by equation number, 6 numnp words) at them, each raised to the element's
// energy level max_j sqrt(|k_jj|) |u_j| (x_j at least that level over sqrt(|k_jj|)): a rigid
// motion or a dof where every force is zero by symmetry is measured by what the element's forces
// are made of. Restrained numbers take their terms too (a reaction's scale). No skyline is formed
// or touched; the element state must be the one the stiffness was formed at. The same bits on
// every number of threads. Returns the first element fault, as sstiff.
[[nodiscard]] std::int32_t stiffnessMagnitudes(const Model &m, Analysis &an, TakeHistory &take,
                                               std::int32_t neqns, Span<const double> u,
                                               Span<double> into, Pass pass);

// Internal forces: adds the end forces of every element into an.fint (which the caller zeroed)
// at the absolute equation numbers, restrained numbers included (they collect the reactions).
// Runs the two-node elements, then (ierr still 0) the three-node beams, then the shells. ierr is
// left as it was when there is nothing to run. With pass.magnitudes not empty (zeroed by the
// caller, 6 numnp words) the pass also adds there the magnitude of each element's force at the
// same numbers: sum over the elements of |f_e| at each equation, what the forces at a dof are made
// of (their rounding is of the order of eps times it).
void sforce(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns, const Pass &pass,
            std::int32_t &ierr);

// The older force pass that no path reaches: sforce over intfor and iforqb0 without the error
// tests between the families, listing fint by six at print level 1.
void eqfor(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns, const Pass &pass,
           std::int32_t &ierr);

// ---- node loads and constraints (every increment: no allocation, no output unless kdebug > 0)

// The gathdof code of a nodal load on node n: 11 (node 1 transformed, and an extension group
// that puts its values at its own free dofs) for the slave of a rigid link or of a constraint,
// whose record turns the load onto its master; 0 for any other node, a node equality's slave
// included: its tied dofs carry their master's numbers and the others its own, each value once.
std::int32_t nodeLoadCode(const Model &m, std::int32_t n);

// Adds the nodal forces of the slot, each divided by nincr, into dload at the node's equation
// numbers (through gathdof with nodeLoadCode: slaves load their masters).
void nfload(Span<double> dload, std::int32_t nincr, const LoadSlot &forces,
            Span<const std::int32_t> idof, const Model &m, Trace tr);

// Writes the enforced displacements of the slot, each divided by nincr, into edvec at the
// (restrained) equation number of the item's own dof; a later item on the same dof wins.
void edload(Span<double> edvec, std::int32_t nincr, const LoadSlot &enforced,
            Span<const std::int32_t> idof, const Model &m, Trace tr);

// Node displacements from a vector by equation: ddisp(d, n) := edvec(|idof(d, n)|); then every
// tied dof of a slave takes its constraint's value, w = T u with T the MPC matrix (record -msnd
// <= nummpc; the identity beyond) or rigoff(x_master, x_slave) for a rigid link, u the master's
// six values (those of the slave's tied dofs, and the master's own at the columns that mpcCross
// names, from the records' mpcnd).
void slvdisp(Span<double> ddisp, Span<const double> edvec, Span<const double> coord,
             Span<const std::int32_t> msnd, Span<const std::int32_t> idof, std::int32_t numnp,
             Span<const double> mpctb, std::int32_t nummpc, Span<const std::int32_t> mpcnd,
             Trace tr);

// ---- element, cell and shell loads (every increment: no allocation, no output unless kdebug > 0)
//
// Element numbers in the items run over all families: two-node elements 1 to numel, three-node
// beams numel + 1 to numel + numqb (the reference pairs of m.lproAll, the user ids of m.idAll).
// Shell items name shells 1 to numels. Every value is a whole load case's: each routine applies
// the share of one increment, value / nincr.

// Element loads, per item (element, global dof d) and (a, b, pa, pb): a line load along d from
// the fraction a to the fraction b of the element, pa at a and pb at b, added into dload through
// gathdof. A two-node element gets at its ends the consistent loads of linear interpolation (the
// end reactions of the loaded span simply supported, no end moments), from its current length;
// a three-node beam the integrals of its quadratic shape functions over the loaded part by the
// three-point rule of g3 along its current axis, or nothing when b - a < 0.0005. Items with d
// outside 1 to 6 are skipped. idof: the case's equation numbers (for constraint masters).
void elload(Span<double> dload, std::int32_t nincr, const LoadSlot &items, const Model &m,
            Span<const std::int32_t> leqns, Span<const std::int32_t> leqqb,
            Span<const std::int32_t> idof, const Gauss3Rules &g3, Trace tr);

// Prestress, written into the committed element state (nothing into dload). An item holds
// (element, m, max(1, |m|) numbers) and max(1, |m|) values; by the element's type code:
//   0 fibre section: m = 0 the value is an axial stress on every block, m < 0 one stress per
//     listed block, m > 0 one per listed deck; every cell point of a record whose material has
//     E > 1e-16 gets sgcel(1) += stress and epcel(1) += psstrn(stress);
//   10 elastic beam: m = 0 an axial force, rodst(1) += N / (E A); m > 0 section forces of the
//     listed components 1 to 6, rodst(1..6) += D^-1 F (D from dmatbm, solved by gausol);
//   11, 111 truss: one axial stress, sgtru(1) += s and eptru(1) += s / E (a material with
//     E > 1e-16 only).
// Every other element kind, a block or deck number outside the section, a component outside 1 to
// 6 or a negative count on an elastic beam, and more than one value on a truss are input errors:
// a message, ierr + 1 and the item skipped. ierr is set to 0 on entry.
void psload(const Model &m, Analysis &an, std::int32_t nincr, const LoadSlot &items,
            std::int32_t &ierr, Trace tr);

// Axial strain that goes with a prestress: stress / E (row field 1) for the material types 0 and
// below, 4, 5, 6, 8 and 51; 0 for the others.
double psstrn(double stress, std::int32_t mtype, Span<const double> row);

// Cell strain loads on fibre sections, per item (element, material) and (v, cell factor c): every
// cell point of the element's block and deck records of that material (elements of type code 0
// only; two-node elements one station, three-node beams two) gets eacel := c and
//   isload (initial strain): eicel := its current strains epcel times v / nincr: for the concrete
//     types 1, 2, 3, 7 the axial part is added in compression and cleared in tension and the
//     shear parts added; for the other types all three are replaced;
//   crload (creep): eicel(1) += v / nincr and the shear parts cleared.
// crload first sets every eacel to 1.0 and every eicel to 0 (numcel cell points).
void isload(const CellPointRecords &cells, std::int32_t nincr, const LoadSlot &items,
            const Model &m);
void crload(const CellPointRecords &cells, std::int32_t numcel, std::int32_t nincr,
            const LoadSlot &items, const Model &m);

// Surface pressure on shells, per item (shell) and (p1 .. p4 at its corners): the bilinear
// pressure acting against the normal a x b of the 2 x 2 Gauss points (a, b the tangents along s
// and t) on the shell at its corner positions coord, as consistent corner forces into dload
// through gathdof. shp: the driver's shape tables (shpq4).
void prsload(Span<double> dload, std::int32_t nincr, const LoadSlot &items,
             Span<const std::int32_t> idof, const Model &m, const ShapeTablesQ4 &shp, Trace tr);

// Acceleration, per item (element or 0, global dof d) and (value in units of gravity): masses
// from the specific gravity (material field 3) lumped to the nodes times value / nincr along d,
// into dload through gathdof. A first item of element 0 loads every element with its d and
// value (the other items are ignored); otherwise each item loads its own element (items of
// element 0 or beyond the last element are skipped). Fibre sections: celmas; elastic beams and
// trusses: half the bar mass at each end; shells: vol8; other kinds: nothing. An element whose
// first mass is not above 0 gets nothing.
void acload(Span<double> dload, std::int32_t nincr, const LoadSlot &items, const Model &m,
            const Analysis &an, Trace tr);

// Node masses (n = 2 or 3) of a fibre-section beam of property p: the cells of every record whose
// material has E > 0, weighted by (material field 3) / divisor, integrated through the section
// at each node's station with the volume Jacobian of the element's mapping (the line between the
// two nodes, or the quadratic map through the three nodes of a three-node beam).
// x, v1, v2: 3 values per node (positions, first and second orientation vectors).
void celmas(Span<double> masses, std::int32_t p, const Model &m, double divisor,
            Span<const double> x, Span<const double> v1, Span<const double> v2, std::int32_t n,
            std::int32_t id, Trace tr);

// Linear shape functions of the two end nodes at xi and the 3 x 3 derivative blocks (column by
// column) of N, N (eta_y - c_y) and N (eta_z - c_z) with respect to (xi, eta_y, eta_z).
void shpl2(double (&n)[2], double (&blocks)[18], double xi, double etay, double etaz, double cy,
           double cz);

// Corner masses of a shell: shax (12: unit normal per corner), shthk (4: thickness per corner),
// rp the property reals (offset factors 13 to 16), x (12: corner positions), rho the density.
void vol8(Span<double> masses, Span<const double> shax, Span<const double> shthk,
          Span<const double> rp, Span<const double> x, double rho);

// End masses of a two-node fibre element of property p and length len: each half of len times
// the sum of (field 3) / divisor times the cell area over the records whose material has E > 0.
// No path reaches it.
void celmas0(Span<double> masses, std::int32_t p, const Model &m, double divisor, double len);

// Shell layer stresses, per item (shell, component c, in-plane points t1 .. t4) and (v1 .. v4):
// v_j / nincr added to component c of point t_j at every thickness point of the shell's row of
// lshsta values of sgsh (pairs with t_j below 1 left out; t_j above 4 or c outside 1 to 6 are
// skipped).
void lsload(Span<double> sgsh, std::int32_t lshsta, std::int32_t nincr, const LoadSlot &items);

// ---- result files
//
// Every record is framed by its length in bytes (4-byte little-endian integer) before and after
// its data. ".lid" holds one record of three 32-bit integers per output step; each block file
// holds a stream of 32-bit values cut into records of exactly kBlockLen words, closed by one
// record filled up with the integer kBlockPad.

inline constexpr std::int32_t kBlockLen = 10238;
inline constexpr std::int32_t kStreams = 11;
inline constexpr std::int32_t kBlockPad = 99999;

// The result file set of one analysis driver: 12 slots (slot 1 ".lid", slots 2 to 12 the block
// files of streams 1 to 11; slot 4 is never opened), and per stream its pending value count and
// its block buffer. About 450 kB: it lives in the run context, never on the stack.
struct ResultSet {
  RecordFile unit[12];
  std::int32_t counter[kStreams] = {};
  std::uint32_t buf[kStreams][kBlockLen] = {};
};

// The tables and files that live through one analysis, filled or opened by the driver at its
// start: the shell integration tables, the shape tables of the pressure load, the Gauss rules of
// the three-node beams and the result-file set. Part of the run context.
struct AnalysisTables {
  IntegrationTables tabs;
  ShapeTablesQ4 shp;
  Gauss3Rules g3;
  ResultSet rs;
};

// Opens one block file (created or written again from its start) and sets its counter to 0.
void opnblk(RecordFile &f, std::int32_t &counter, const std::string &name);

// Opens the set under the deck text file name (blank-padded): name + ".lid", ".dis", ".rld",
// ".frc", ".eps", ".sig", ".sta" (numcel > 0), ".nsp" (numns > 0), ".sgs", ".ess" (numels > 0),
// ".unb". A file that cannot be opened stops the run.
void opnres(ResultSet &rs, std::string_view deckText, std::int32_t numels, std::int32_t numns,
            std::int32_t numcel);

// Appends n values to a stream, converted to single precision (wrblkr) or as they are
// (wrblki); every block that fills is written as one record.
void wrblkr(RecordFile &f, Span<const double> values, std::int64_t n, std::int32_t &counter,
            Span<std::uint32_t> buffer);
void wrblki(RecordFile &f, Span<const std::int32_t> values, std::int64_t n, std::int32_t &counter,
            Span<std::uint32_t> buffer);

// True when increment istep is written to the result files at the case's output interval (the
// remainder takes the sign of istep, so a negative interval acts as its magnitude).
constexpr bool stepWritten(std::int32_t istep, std::int32_t interval) {
  return interval != 0 && istep % interval == 0;
}

// True when every value of a step that wrstep writes as a real fits the result files' single
// precision (rounds to a finite single). Otherwise writes a message naming the first one beyond
// it (node id and dof for displacements and unbalances, else the element that owns it) to the
// listing and the screen, sets ierr to code(TermCode::nonFinite) and returns false: such a step is
// written as no step is that holds a non-finite value.
bool fitsResultFiles(const Model &m, const Analysis &an, const StateRows &rows, std::int32_t &ierr);

// Writes one output step when istep is a multiple of the case's output interval: the step record
// (icase, istep, loadId) to ".lid", then disp, elfor with qbfor, sgcel, epcel, stcel, nsst2 then
// nsst3, sgsh, essh and unbal to their streams. Counts from cp and rows.
void wrstep(ResultSet &rs, const ControlParameters &cp, std::int32_t icase, std::int32_t loadId,
            std::int32_t istep, std::int32_t interval, const Analysis &an, const StateRows &rows);

// Fills the rest of the buffer with kBlockPad, writes it as the last record and closes the file.
void clsblk(RecordFile &f, std::int32_t counter, Span<std::uint32_t> buffer);

// Finishes the set: closes ".lid" and finishes every block file that opnres opened.
void clsres(ResultSet &rs);

// Result-file routines that no path reaches.

// opnres for a time-history set: ".tim" (slot 1), ".dis", ".vel", ".acc", ".frc" (slots 2-5,
// always), slots 6 to 12 as opnres.
void opnhist(ResultSet &rs, std::string_view deckText, std::int32_t numels, std::int32_t numns,
             std::int32_t numcel);
// Inserts `number` (I4, leading blanks dropped) into the name after its last backslash (at the
// front when there is none), shows the new name on the screen and opens it with opnblk.
void opnnum(RecordFile &f, std::int32_t &counter, std::string_view name, std::int32_t number);
// Writes n values as (n - 1) / m + 1 records of exactly m words; the words of the last record
// beyond n keep what the buffer held.
void wrints(RecordFile &f, Span<const std::int32_t> values, std::int64_t n,
            Span<std::int32_t> buffer, std::int32_t m);
void wrreal(RecordFile &f, Span<const double> values, std::int64_t n, Span<float> buffer,
            std::int32_t m);
// singles(1 .. n) := doubles(1 .. n) rounded to single precision.
void dblsng(Span<const double> doubles, Span<float> singles, std::int64_t n);
// For each of the n listed nodes its six values of v (6 per node), in single precision.
void gath6s(Span<const double> v, Span<float> singles, Span<const std::int32_t> nodes,
            std::int64_t n);
// Reads one record of n double-precision values.
void rdrec(Span<double> values, std::int64_t n, RecordFile &f);
// The twins that differ only in how they were built: the same routines.
inline constexpr auto &wrints0 = wrints;
inline constexpr auto &wrreal0 = wrreal;
inline constexpr auto &rdrec0 = rdrec;
// Writes (" ll=" I3, " istep=" I3, A8, " isw=" I10) to the listing.
void trcstep(std::string_view text, std::int32_t ll, std::int32_t istep, std::int32_t isw);

// ---- result listing

// Writes the results of a step to the listing, each section only when istep is a multiple of its
// interval. `intervals` is the case's print record (LcPrintInt) as the print cards set it:
// /dpri displacements, /fpri element forces, /spri cell and shell stresses and strains, /rpri
// reactions and unbalance, and the load vectors, which no card sets. ruleCounts: the point
// counts of the tabulated thickness rules (from gaustab).
void prtres(std::int32_t icase, std::int32_t loadId, std::int32_t istep,
            Span<const std::int32_t> intervals, const Model &m, const Analysis &an,
            Span<const std::int32_t> ruleCounts);

// ---- the linear analysis

// Linear static analysis: numbers the equations once from the supports, ties and /sets digits,
// forms and factorizes the stiffness once (automatic constraint on) and solves every load case
// from the initial state, with one committing force pass, writing the result files and the
// result listing. A solution whose residual leaves a share of the loads (per dof and as a whole:
// balance) is refined with the same factors, the residuals taken from force passes without
// commit; so is one whose factorization left pivots near zero, until it settles there. The
// verdict measures the residual at each free equation against what the forces there are made of
// (stiffnessMagnitudes): a solution that leaves a load on an equation constrained automatically,
// moves along a mechanism that rounding alone holds, or does not carry its loads where the model
// shows such a mechanism ends the analysis with code(TermCode::mechanism) after its results; one
// that does not carry them otherwise is warned about. nwktlPlaced is the skyline length the
// stiffness slice was placed for; realFree the real words after it (an exact skyline beyond the
// placed one must fit there). rb gives the /sets digits; t and take are the run's analysis tables
// and take-law history; workers the run's helper threads for the solver. Returns the error word the
// analysis ends with (0 after the last case).
[[nodiscard]] std::int32_t linanl(const Model &m, Analysis &an, const StateRows &rows,
                                  const RunBlocks &rb, AnalysisTables &t, TakeHistory &take,
                                  Workers &workers, std::int64_t nwktlPlaced, std::int64_t realFree,
                                  const std::string &deckText);

// ---- the incremental analysis

// Incremental static analysis (controls ac: kanal 0, 1 or 2, niter, rtold, rtolp, irest). Starts
// from the initial state, or from the restart file (irest 1 continues after its saved step, 2
// and 3 start again at case 1; a missing, foreign or damaged file returns its code at once with
// neither result files nor status file). Then, case after case from the start point, the state
// carrying over: equations numbered with the case's enforced displacements restrained, the
// storage check of the case's skyline (its excess over the placed estimate setup.nwktl must fit
// in realFree, the real words after the placed matrix), and each increment loaded by its share,
// iterated to equilibrium by lodinc, committed (coordinates moved when kanal > 0), and written to
// the result files, the result listing and, when requested, the check-point file. A case whose
// method is not 0 is solved by load increments (there is no arc length solver) unless it carries
// loads other than forces (-30). Ends with the status file. rb gives the /sets digits and the
// check-point and restart requests; t and take are the run's analysis tables and take-law
// history (saved with the check point and restored from the restart file); workers the run's
// helper threads for the solver. Returns the error word the analysis ends with (0 after the
// last case).
[[nodiscard]] std::int32_t incanl(Model &m, Analysis &an, const SetupResults &setup,
                                  const AnalysisControls &ac, const RunBlocks &rb,
                                  AnalysisTables &t, TakeHistory &take, Workers &workers,
                                  std::int64_t realFree, const std::string &deckText);

// ---- the status file: the deck text file name (trailing blanks dropped) + ".sts"

std::string statusFileName(std::string_view deckText);
// Writes the three lines " ierr=", " icase=", " istep=" (I8 each); a file that cannot be written
// stops the run.
void wrstat(std::string_view deckText, std::int32_t ierr, std::int32_t icase, std::int32_t istep);

} // namespace tamos
