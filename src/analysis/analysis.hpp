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
struct ModelParts;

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
  // past its limit point with a rider 1e12 times as stiff is one); null: none asked. The listing
  // counts every negative pivot.
  std::int32_t *negative = nullptr;
  // Receives the diagonal terms as they were before the factorization (neqns values, by
  // equation from 1: words 1..neqns), for the ratio of each pivot to them; empty: none asked.
  Span<double> diagonal{};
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
// <= nummpc; the identity beyond) or rigoff(x_master, x_slave) for a rigid link.
void slvdisp(Span<double> ddisp, Span<const double> edvec, Span<const double> coord,
             Span<const std::int32_t> msnd, Span<const std::int32_t> idof, std::int32_t numnp,
             Span<const double> mpctb, std::int32_t nummpc, Trace tr);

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
// outside 1 to 6 are skipped.
void elload(Span<double> dload, std::int32_t nincr, const LoadSlot &items, const Model &m,
            Span<const std::int32_t> leqns, Span<const std::int32_t> leqqb, const Gauss3Rules &g3,
            Trace tr);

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

// What the factorizations of a load case constrained automatically: whether they have been
// reported (autocon), and whether one of the equations is coupled to others (see coupledAmong):
// the model is a mechanism there, where an equation that no element touches at all (the rotation
// of a node that only trusses meet) stands apart and moves nothing else.
struct ConstraintsSeen {
  bool reported = false;
  // The pass of the increment in which the case first constrained one (when reported).
  std::int32_t firstPass = 0;
  bool coupled = false;
  // The equations that the last factorization constrained automatically (listed in an.iwk as far
  // as it reaches, see AutoConstrained).
  std::int64_t last = 0;
};

// A stiffness below zero on the path of an increment: in connected part `part`, the work of its
// elements' forces on the increment's displacement du, at the state u0 + s du (u0 the state it
// started from), falls from workFrom at s = from to workTo at s = to; passes: the force passes the
// search took.
struct PathLoss {
  bool lost = false;
  std::int32_t part = 0;
  double from = 0.0, to = 0.0;
  double workFrom = 0.0, workTo = 0.0;
  int passes = 0;
};

// What the search along an increment's path keeps of each connected part (see pathLoss): the work
// of the first correction on the first residual (first), of the first residual on the increment
// (along), the rise of the work of the part's forces on the increment (rise) and that work at its
// end (atEnd), the stiffness along the increment at its end (end), whether it is still watched,
// and the work at each sample with what its residual comes to along the increment (lies, energy).
struct PathRow {
  static constexpr int kRefinements = 3;
  static constexpr int kSamples = 5 + kRefinements;
  double first = 0.0, along = 0.0, rise = 0.0, atEnd = 0.0, end = 0.0;
  bool watched = false;
  double g[kSamples] = {};
  double lies = 0.0, energy = 0.0;
  double moved = 0.0; // how far ln |det| of the part's tangent moved (see pivotsMoved)
};
// The parts of the model and a row for each, which the incremental driver sizes once for the
// analysis; and, by dof (6 per node), ln |d| of the pivot of its equation in the last iteration's
// tangent of the increment before (logPivots; known: whether there was one).
struct PathWatch {
  const ModelParts &parts;
  std::span<PathRow> rows;
  std::span<double> logPivots;
  bool &known;
  // The first pass's residual r0 of the increment, by equation (word e for equation e), kept
  // until the search along its path.
  std::span<double> firstResidual;
};

// Whether the tangent of a converged increment under control 2 may have lost its positive
// definiteness where the iteration's has not, so that lodinc forms and factorizes it: under
// control 2 the iteration's tangent takes the stresses the increment started from, those of the
// increment before, so its pivots move as the initial-stress terms do (and the geometry and the
// materials). In some part of the model, ln |det| of the part's block of that tangent, the sum of
// ln |d| of the pivots of its equations, moved by kPivotsMoved or more from the last iteration's
// tangent of the increment before to that of this one (its factors in an.stiff): the increment
// before is then taken to be like this one, and near enough a bifurcation to look. The
// determinant does not change when the part turns as a rigid body, as single pivots do. Measured:
// a cantilever column loaded in steps of 0.4 of its Euler load moves 0.19 to 2.4, a portal frame
// under p-delta 0.46 to 0.95 in the increments before its bifurcation, an imperfect column 0.03
// and more; a cantilever rolled up by an end moment in 800 increments 6.6e-5 at most, the frame
// of bench/framedeck.py 10 10 100 2 5, far from any bifurcation, 3.5e-6. None before:
// false (the run's first increment under load control: a bifurcation that it passes is said at
// the next increment, whose iteration's tangent has its stresses). Takes the pivots of this
// increment into the watch.
inline constexpr double kPivotsMoved = 1e-3;
bool pivotsMoved(const Model &m, const Analysis &an, std::int32_t neqns, const PathWatch &w);

// What the iteration of one load increment ends with: its error word (0, or the code that ends
// the analysis), its passes including the committing one, the largest free residual at the start
// of the last pass and the last convergence ratios.
struct IncrementOutcome {
  std::int32_t ierr = 0;
  std::int32_t passes = 0;
  double rmax = 0.0;
  double ewi = 0.0, epi = 0.0;
  // Negative pivots of the tangents: of the first pass (formed at the state the increment
  // starts from, one increment ahead for the line elements: see lodinc.cpp), the most of any later
  // pass (formed at states the iteration reached), and of the committing pass (at the converged
  // state).
  std::int32_t firstNegative = 0, reachedNegative = 0, negative = 0;
  // The equations that the last factorization (of the committing pass) constrained
  // automatically: how many; an.iwk holds their numbers, as far as neqns words reach, and an.dload
  // that factorization's diagonal terms before it, by equation.
  std::int64_t constrained = 0;
  // Under load control (see lodinc): the negative pivots of the tangent of the state the
  // increment converged to with the initial-stress terms of its own stresses (controls 1 and 2;
  // -1 when not formed), and a fall of the work of the forces along the increment's path.
  std::int32_t convergedNegative = -1;
  PathLoss path;
};

// Brings one load increment to equilibrium. On entry rload holds the accumulated load with this
// increment, resid the increment's load and edvec its enforced displacements by equation, iterv
// the total displacement by equation; nonForce counts the increment's loads other than forces
// (a starting force pass without commit then forms the residual). Each pass forms the tangent,
// factorizes, solves into solv, adds it to edvec and evaluates the internal forces (a correction
// that overshoots for the second time in the increment is cut back, see lodinc.cpp); from pass 2
// on, epi < rtolp or ewi < rtold starts one more, committing, pass. More passes than niter end
// the increment with 9999; so does a committing pass whose correction, its work ratio above rtold,
// carried a fibre cell past its ultimate strain (a line names the cause and the cure), where one
// within the tolerance keeps the cell's -10 or -11. On return solv holds, by equation number, the
// magnitudes of the committing pass's element forces (the sum over the elements of |f_e| there,
// restrained numbers included) and dload the diagonal of its stiffness. an.stiff must cover the
// profile of an.maxa. watch: under load control (null otherwise), once the ratios are met and
// before the committing pass, the tangent of the converged state with its own stresses is
// factorized under controls 1 and 2 (convergedNegative) and the increment's path is searched
// (pathLoss, in the parts of watch); the trial state is then formed again as it was. tr: the
// increment's print level. seen: what the factorizations of the load case have constrained
// automatically so far (the first that constrains any reports them, see ConstraintsSeen).
// workers: the helper threads of the solver and of the passes over the elements.
[[nodiscard]] IncrementOutcome lodinc(const Model &m, Analysis &an, TakeHistory &take,
                                      Workers &workers, std::int32_t neqns,
                                      const AnalysisControls &ac, std::int32_t nonForce,
                                      const PathWatch *watch, Trace tr, ConstraintsSeen &seen);

// The search of pathLoss, in two steps. firstWorks, after the solution of an increment's first
// pass (du1 in solv, the first residual r0 in resid): each part's work r0 . du1, du1 . K0 du1, the
// stiffness of the part along du1 where the increment starts (the rows anew).
void firstWorks(const Model &m, const Analysis &an, std::int32_t neqns, const PathWatch &w);
// pathLoss, when the increment has converged under load control (the increment du in edvec, the
// first residual r0 in dload, the residual and forces of the converged state in resid and fint,
// the factors of a tangent of the converged state in an.stiff), looks along its path for a
// stiffness below zero that its iteration jumped across: in each part, the work g(s) of the
// part's forces on du at u0 + s du must rise from the state u0 the increment started from to the
// one it converged to. A part is searched where a cubic of g falls (its rise and its slopes at
// both ends: at least (r0 . du)^2 / (r0 . du1) at the start, du . K du at the end): g is sampled
// by force passes without commit (`pass`) at s = 1/2, 0, 1/4 and 3/4, and the interval where a
// part's g rises least is halved, PathRow::kRefinements times at most. A part's samples count
// only where its path follows its equilibrium, its residual there lying along du in the energy of
// the converged tangent (pathloss.cpp); the search ends where no part does. Returns the first
// part whose g falls, and the force passes taken (0 when none was searched). The trial state is
// that of the last sample: the caller forms the converged one again. x: scratch of 6 numnp
// words; resid and fint are overwritten.
PathLoss pathLoss(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                  std::int32_t neqns, const Pass &pass, const PathWatch &w, Span<double> x);

// ---- what a singular or ill-conditioned model shows (the analysis goes on as before)

// The equations of a factorization under automatic constraint (c): their number on the screen,
// and on the screen and the listing each one that carries a load (rload at its dof), by node and
// dof. Nothing when there is none. The equations must be free ones (1 .. neqns).
// diag: the diagonal terms before the factorization, by equation (empty: not known); where the
// term is above kZeroPivotLimit the elements stiffen the dof, and the line says that its pivot
// was lost to cancellation or that the dof moves along a mechanism, with the term.
inline constexpr double kZeroPivotLimit = 1e-20;
void autocon(const Model &m, const Analysis &an, std::int32_t neqns, const AutoConstrained &c,
             Span<const double> diag = {});

// The equations of c named node by node, on the screen and the listing, once what stands at them
// is known (the solution's internal forces fint, by equation): the first kNamed of those that
// carry a load (rload) or the elements' forces, then the first of the others up to kNamed, each
// with its node id and dof, what stands there and the line of the /node card that made the node;
// then how many more there are and how many of those carry something. An equation that holds a
// load or an element's force stands in for a support that the model lacks (one never written, a
// /sets digit lost, a node of no element's plane); one that holds nothing is a dof that no element
// needs (the rotations of truss nodes). Nothing when c holds none.
inline constexpr int kNamed = 10;
// The elements' forces at an equation stand there above this fraction of the largest of the
// model's: they are exactly 0 at a dof that no element stiffens, and where elements meet at a
// mechanism's dof they cancel to what rounding leaves of theirs, some 1e-16 of them.
inline constexpr double kForceStands = 1e-9;
void constrainedNodes(const Model &m, const Analysis &an, std::int32_t neqns,
                      const AutoConstrained &c, Span<const double> fint);

// Whether an equation of c is coupled to another in the factors of skydcmp (stiff, maxa): a term
// of its column above the diagonal or of its row in a later column is not zero. The factors of an
// equation whose column and row of the stiffness held no term keep none, whatever the pivot was;
// one that the elimination brought to a zero pivot keeps its terms. An equation that c counts but
// does not list counts as coupled.
bool coupledAmong(Span<const double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
                  const AutoConstrained &c);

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

// Warns on the screen and the listing for every nodal force of the slot that acts on such a dof:
// a support that the deck does not have would take it. True when there is one: no element
// carries that load.
bool nostiff(const Model &m, Span<const std::int32_t> idof, const LoadSlot &forces);

// The linear analysis's unbalance warning: the committing pass's residual above this fraction of
// what a dof's forces and loads come to there.
inline constexpr double kUnbalanceLinear = 1e-3;

// A nodal load that a converged increment leaves to no element: at a free dof whose load (above
// what rounding leaves of the forces at that dof, roundingOf(max(sum |f_e|, |K_ii u_i|)), K_ii from
// `diag` by equation, before the last factorization, u = disp + ddisp: the total displacement
// before the increment's coordinates are updated) the elements' forces there (`magnitudes` by
// equation, the sum over the elements of |f_e|) do not reach kLostLoad of. The factorization
// constrained such an equation automatically (a moment on a node of trusses, a force square to a
// bar that hangs free), and its load went nowhere, whatever its share of the loads. Says each on
// the screen and the listing; true when there is one.
inline constexpr double kLostLoad = 1e-6;
bool lostLoads(const Model &m, const Analysis &an, std::int32_t neqns,
               Span<const double> magnitudes, Span<const double> diag);

// What rounding leaves of the forces of a model: kRoundingFloor times the largest product of a
// free dof's pivot (the factors in an.stiff, of the last factorization) and its displacement
// (an.disp), over the force dofs and over the moment dofs: loads, reactions and unbalances below it
// are no measure of anything.
inline constexpr double kRoundingFloor = 1e-12;
struct RoundingFloor {
  double force = 0.0, moment = 0.0;
};
RoundingFloor roundingFloor(const Model &m, const Analysis &an, std::int32_t neqns);

// ---- the verdict on a solution, one for both analyses (verdict.cpp)
//
// A residual r_i at a free equation is judged against what the forces that meet at its dof come
// to, s_i = sum over the elements of |f_e| (the force of each element's deformation: prestress and
// imposed strains count as the net load they put at the dof, not as forces that cancel there) +
// |f_i| (the load, net of those imposed forces), never against the whole model. What rounding
// leaves of the residual, roundingOf((|K| x)_i + |f0|_i), is no measure of anything.

// What rounding leaves of a residual at a dof, r_i = f_i - sum of the element forces f_e = K_e u_e
// + f0_e (f0 the forces that imposed strains and prestress leave): the evaluation of f_e rounds by
// a few eps (|K_e| |u_e| + |f0_e|) and the solution's own rounding adds to the first term only.
// The evaluation: an element's force component is a sum of at most 48 terms (a condensed shell of
// 8 nodes) formed in at most three stages of at most 12 terms each (strains, stresses, end forces
// and their turns between frames), and the elements and the load that meet at a dof add at most
// 13 more: 48 + 36 + 13 = 97 roundings, taken as 128 eps of |f0|_i (kEvaluationRounding). The
// solution: the first solution of the factors is backward stable as a whole, not dof by dof, and
// leaves at a dof up to n_w eps (|L||D||L^T| |x|)_i, n_w the terms of a column of the factors,
// which exceeds (|K| x)_i where the elimination grows its terms (shells, whose membrane and
// bending terms lie 1e6 apart, leave 2.9e6 eps (|K| x)_i at a dof of the right decks that carries
// next to nothing; a refined solution would leave the 128 eps of the evaluation). Its share is
// 1e-8 (4.5e7 eps) of (|K| x)_i (kResidualRounding): 15 times the most a right deck leaves, and 44
// times below what a gap's push keeps beside a stiff member that rides along with it.
inline constexpr double kResidualRounding = 1e-8;
inline constexpr double kEvaluationRounding = 128 * 2.220446049250313e-16;
// What rounding leaves of a residual at a dof whose forces are made of `made` ((|K| x)_i; its
// lower bounds where that is not formed) and `imposed` (|f0|_i).
double roundingOf(double made, double imposed = 0.0);
// The share of s that a residual r keeps, 0 where |r| is within `floor` (what rounding leaves of
// it), infinite where only s is 0.
double keptShare(double r, double s, double floor);

// The largest share over the free equations e (k the dof that carries e; share(e, k) gives
// {share, scale}), its dof (0: none above 0) and the scale there.
struct Worst {
  double q = 0.0;
  std::int64_t at = 0;
  double scale = 0.0;
};
template <class Share>
Worst worstShare(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns, Share share) {
  Worst w;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k) {
    const std::int32_t e = idof(k);
    if (e < 1 || e > neqns) continue;
    const auto [q, s] = share(e, k);
    if (q > w.q) w = {q, k, s};
  }
  return w;
}

// A solution carries its loads where no free equation keeps more than this share of s_i.
inline constexpr double kBackwardError = 1e-6;

// An equation constrained automatically (listed in `eqs`) that keeps its load: its residual
// (resid, by equation) against the elements' forces there and its load (`forces` and `load`, by
// equation), forces within the rounding of their own magnitudes counting as none. An equation
// constrained automatically is held by a spring that the model does not have: its displacement is
// what a pivot of 1.0 makes of its load, in whatever units, so |K| x says nothing there.
// loadedOnly: only the equations that carry a load are judged.
Worst constrainedKeeps(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                       std::span<const std::int32_t> eqs, Span<const double> resid,
                       Span<const double> forces, Span<const double> load, bool loadedOnly = false);

// A pivot below this share of the diagonal term its equation had before the factorization keeps
// fewer than half the digits of double precision: it may be what rounding left of a zero, and
// its equation move along a mechanism that only rounding holds. Refinement steps there decide.
inline constexpr double kNoisePivot = 1e-8;
// A pivot that rounding alone can leave of a zero one: below 1e-13 of its diagonal, some 450
// times the rounding of that term. A converged increment's residual is its tolerance's, not
// rounding's, so that one refinement step from it moves a dof at a pivot of a sound stiffness
// contrast (a rider 1e12 times as stiff leaves 1.1e-12 past a truss's limit point) by a share of
// the increment, as it moves one held by rounding alone (a beam without Iz: 3.1e-16): the
// incremental verdict takes only the latter for a mechanism.
inline constexpr double kRoundedPivot = 1e-13;
// A refinement step that moves such an equation by kMechanism of its value or more moves it
// along a mechanism.
inline constexpr double kMechanism = 0.1;

// How far a correction du moves the solution u at equation e (dof k): |du_e| against the larger
// magnitude of u_e and u_e + du_e, or, where that is below 1e-4 of its node's (the largest over
// the node's free dofs of the same kind, translations or rotations), against the node's: such a
// dof is zero but for rounding, which a step may move by as much as itself.
double moveShare(Span<const std::int32_t> idof, std::int32_t neqns, Span<const double> u,
                 Span<const double> du, std::int32_t e, std::int64_t k);

// A refinement step at a pivot near zero that keeps moving its dof either moves the elements
// rigidly (a mechanism: every element matrix K_e is positive semi-definite in a linear analysis,
// so a null vector of K is a zero-energy mode of each) or deforms them (a pivot lost to
// cancellation: the soft member that a stiff one carries along bends with the step). The
// measure of an element: |du_e^T K_e du_e| against |du_e|^T |K_e| |du_e|, at rounding level for
// a rigid motion (the rounding of the element's own terms, 1e-13 and below on the mechanism
// decks), of order 1 where the step bends or stretches it (0.1 and above on the contrast
// decks). From kDeformed on, the step deforms the element.
inline constexpr double kDeformed = 1e-6;

// That measure for a step (by equation, 6 numnp words; its restrained numbers are set to 0):
// into `into` (6 numnp words), at each equation the largest share over the element matrices
// there, K_e as the stiffness pass `pass` forms it (the state must be the one the factorized
// stiffness was formed at). No skyline is formed or touched. Returns the first element fault,
// as sstiff.
[[nodiscard]] std::int32_t stepEnergies(const Model &m, Analysis &an, TakeHistory &take,
                                        std::int32_t neqns, Span<double> step, Span<double> into,
                                        Pass pass);

// The line of a dof (dof: its " node id ... dof ..." words) whose pivot was lost to
// cancellation (the pivot against its diagonal; the share a refinement step moves it by), with
// its cure, at the level given, on unit u.
void sayLostPivot(TextUnit &u, const char *level, const std::string &dof, double pivot,
                  double move);

// The connected parts of the equations of a factorized (or formed) skyline: two equations are in
// one part when a term of the profile couples them (the factors couple no equations that the
// stiffness leaves apart). After the call |part(e)| is the first equation of e's part (part holds
// neqns words, from 1), and the parts that hold an equation for which `noisy(e)` is true are
// marked: noisyPart(part, e) tells (every equation is, with an empty part: one part for all).
template <class Noisy>
void connectedParts(Span<const double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
                    Span<std::int32_t> part, Noisy noisy);
void linkParts(Span<const double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
               Span<std::int32_t> part);
void markPart(Span<std::int32_t> part, std::int32_t e);
inline bool noisyPart(Span<const std::int32_t> part, std::int32_t e) {
  return part.empty() || part(std::abs(part(e))) < 0;
}
template <class Noisy>
void connectedParts(Span<const double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
                    Span<std::int32_t> part, Noisy noisy) {
  linkParts(stiff, maxa, neqns, part);
  for (std::int32_t e = 1; e <= neqns; ++e)
    if (noisy(e)) markPart(part, e);
}

// The checks of a converged increment of the incremental analysis that the linear analysis makes
// of its solution, so that a linear model under control 0 gets the linear verdict: an equation
// constrained automatically by the increment's last factorization that keeps its load
// (constrainedKeeps: `constrained`), a free dof whose load no element's force carries
// (lostLoads), and an equation whose pivot fell below kNoisePivot of its diagonal (`diag`, by
// equation, before the last factorization, whose factors an.stiff holds) that one more
// refinement step, solved for the increment's residual, moves by kMechanism or more of how far
// the increment moved the dof's part (`parts`, `sizes`: translations, and rotations times the
// part's size) (a motion along a mechanism that rounding alone holds: the tolerance of the
// iteration does not excuse it), at a pivot below kRoundedPivot of its diagonal. `forces` holds the
// magnitudes of the committing pass's element forces by equation; `scratch` and `room` 6 numnp
// words each of room. An axial member's force, which the committing pass drops, comes from a force
// pass without commit (its forces into `room`). Says each on the screen and the listing (level " **
// error **"); true when one holds (or a pass failed: ierr): the increment ends the analysis with
// -12 after its results.
bool incrementVerdict(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                      std::int32_t neqns, std::int32_t kanal, const AutoConstrained &constrained,
                      Span<const double> diag, Span<const double> forces, Span<double> scratch,
                      Span<double> room, const ModelParts &parts, std::span<const double> sizes,
                      std::int32_t &ierr);

// The connected parts of a model: nodes that a two-node element of any kind (springs and links
// included), a three-node beam, a shell, a rigid link, an MPC or a node equality joins, directly
// or through others, are of one part. Supports join nothing: two structures on their own supports
// are two parts. part[n] (n from 1) is node n's part, numbered from 1 in the order of the parts'
// first nodes, or 0 for a node that no element or tie holds. Found anew on each call, in time
// about proportional to the number of nodes and elements.
struct ModelParts {
  std::vector<std::int32_t> part;
  std::int32_t count = 0;
  std::int32_t of(std::int32_t n) const { return part[static_cast<std::size_t>(n)]; }
};
ModelParts modelParts(const Model &m);

// The size of each part of `parts`: the diagonal of the box of its nodes' coordinates, row p for
// part p (1 for a part of one point, and for row 0, the nodes that no element holds).
std::vector<double> partSizes(const Model &m, const ModelParts &parts);

// What the checks of a converged increment measure in each part, one row per part (row 0 for the
// nodes that no element holds): the most at its force dofs and at its moment dofs of what they
// measure, and what rounding leaves there. The driver sizes the rows once for the analysis; each
// check fills them anew.
struct PartRow {
  double force = 0.0, moment = 0.0;
  double forceFloor = 0.0, momentFloor = 0.0;
};

// The unbalance a converged increment leaves, dof by dof: at each free equation |resid| against
// what the dof itself carries, its load |rload| and the magnitudes of its elements' forces there
// (`magnitudes` by equation number: the sum over the elements of |f_e|), but no less than
// kUnbalanceFloor of the most that a dof of the same part carries in this increment, supports
// included, nor than what rounding leaves there (kRoundingFloor of the largest product of a free
// dof's pivot and its displacement over the part's dofs); for a force dof a moment counts as a
// force over the size of the part (`sizes`, partSizes), for a moment dof a force as a moment
// times it. Nothing of another part or of an earlier increment counts. `rows` (one per part of
// `parts`) is the scratch of those scales. Above tol at a dof,
// warns on the screen and the listing, naming the dof of the largest share, that the model is
// unstable or ill-conditioned (or that its forces do not follow its stiffness) and returns false.
// A converged increment leaves what its tolerances allow: its ratios weigh the whole, so a dof
// that carries little may keep all it carries (a free end), and one that carries much a few per
// cent of it (a column near its buckling load about 1 %).
// corotational: the members take their lengths from the current coordinates (control 2), whose
// rounding leaves kPositionRounding of a node's stiffness times its largest coordinate: the
// elements' forces of the stiff half of a cantilever 1e12 times as stiff as its other half keep
// 0.37 and 0.51 of the machine epsilon of it, which this clears some 20 times over.
inline constexpr double kUnbalanceIncrement = 0.25;
inline constexpr double kUnbalanceFloor = 0.2;
inline constexpr double kPositionRounding = 1e-14;
bool balchk(const Model &m, const Analysis &an, std::int32_t neqns, double tol,
            Span<const double> magnitudes, Span<const double> diagonal, const ModelParts &parts,
            std::span<const double> sizes, std::span<const PartRow> loads, std::span<PartRow> rows,
            bool corotational);
// What the load case of an increment loads each part with (`rows`, one per part of `parts`): the
// most that a force dof and a moment dof of the part carry of the loads at the case's start and
// at its end, from the loads so far (rload, this increment's included) and this increment's share
// (dload by equation) of a case of nincr equal increments, istep of them applied.
void caseLoads(const Model &m, const Analysis &an, const ModelParts &parts, std::int32_t istep,
               std::int32_t nincr, std::span<PartRow> rows);

// The box of the nodes' coordinates: its centre and its diagonal (1 for a model of one point).
struct NodeBox {
  double centre[3] = {};
  double size = 1.0;
};
NodeBox nodeBox(const Model &m);

// The scale of the loads b (by equation) that a solution was solved for: the sums of |b| over the
// free force and moment dofs, each with the other's share carried over by the size of the model
// (the diagonal of the box of its nodes, 1 for a model of one point), and the centre of that box.
struct LoadScale {
  double force = 0.0, moment = 0.0;
  double size = 1.0;
  double centre[3] = {};
};
LoadScale loadScale(const Model &m, Span<const std::int32_t> idof, Span<const double> b,
                    std::int32_t neqns);

// How far a residual r (loads less internal forces, by equation) at the free equations is from
// zero, as fractions of a LoadScale: the largest residual of one dof (forces against the force
// scale, moments against the moment scale) and the dof it acts on (word `at` of a per-node
// table), and the resultant force and moment of all of them (the moments of the forces taken
// about the centre of the model). A residual that is not zero against a scale of zero counts as
// infinite.
struct Balance {
  double dof = 0.0;
  std::int64_t at = 0;
  double force = 0.0, moment = 0.0;
};
Balance balance(const Model &m, Span<const std::int32_t> idof, Span<const double> r,
                std::int32_t neqns, const LoadScale &s);

// The statics of one connected part of a model (modelParts), about the centre of the box of its
// nodes' current coordinates: the resultant force and moment of its loads and its reactions less
// what its free equations keep unbalanced, that is of the internal forces fint at its equations
// (each at the node that owns it: a tied dof's forces are in its master's equation, a rigid
// link's offsets in its master's moments), with the nodal forces on the slaves of node equalities
// and constraints taken at their own nodes; it is not zero where an element's own end forces or a
// tie between nodes apart do not balance. The scales it is measured by: the sums of the
// magnitudes of the part's loads and reactions (fint less rload at the restrained equations), as
// forces (a moment as a pair of forces across the part's size) and as moments (a force times its
// distance from the centre); loads and reactions below what rounding leaves of the statics of its
// elements' forces (kStaticsRounding of the magnitudes of those forces, by equation) count at that
// floor. And what explains a miss:
// the sum of the couples that the part's springs, links and trusses leave by their formulation
// (in global components), the element of the largest (its id, couple and the distance of its
// nodes) and how many leave one above kStaticsMiss of the moment scale, and whether the part has
// a node equality of a translation or a constraint between nodes apart. `node` is the lowest
// node id of the part. Nodes that no element or tie holds are in no part.
struct Statics {
  double force[3] = {}, moment[3] = {};
  double forceScale = 0.0, momentScale = 0.0;
  double centre[3] = {};
  double size = 0.0;
  double couples[3] = {};
  std::int32_t worst = 0, count = 0;
  double couple = 0.0, length = 0.0;
  bool tiesApart = false;
  std::int32_t node = 0;
};
// Every part's statics (part p at p - 1) for load case icase of the linear analysis (istep 0) or
// its increment istep, whose loads on the slaves of ties it takes from the load cases;
// `magnitudes` holds, by equation, the sums over the elements of the magnitudes of their forces.
std::vector<Statics> statics(const Model &m, const Analysis &a, const ModelParts &parts,
                             std::int32_t neqns, Span<const double> magnitudes, std::int32_t icase,
                             std::int32_t istep);
// Each element's end forces balance to the rounding of their own magnitudes (1e-16 of them), and
// the sums at the equations add as much of theirs: of the magnitudes of the elements' forces this
// share leaves the rounding of a part's statics a millionth of it (kStaticsMiss). It does not grow
// with a stiff member that moves as a whole, as its pivot times its displacement does.
inline constexpr double kStaticsRounding = 1e-8;

// What nothing explains (rounding aside) is a miss above kStaticsMiss of the part's scales. A
// spring, link or truss between nodes apart, and a tie between nodes apart, leaves by its
// formulation the couple of its force across its length: a modelling approximation, a miss where
// one element's couple, all of them together, or the ties' is above kStaticsCouple of the moments
// of the part's loads and reactions. A reaction moment is then in error by up to about that share
// of the largest moment the part carries (its moment scale counts each moment twice, as a load and
// as a reaction), a tenth of a per cent, below what a support's design reads: a spring 1 long in
// a cantilever 4,100 long leaves 1.2e-4, one 100 long 1.2e-2.
inline constexpr double kStaticsMiss = 1e-6;
inline constexpr double kStaticsCouple = 1e-3;

// A part's shares of its scales: the force and the moment it misses by, the largest couple of an
// element, and the moment that no element's couple explains; and whether that is a miss.
struct StaticsVerdict {
  double force = 0.0, moment = 0.0, element = 0.0, rest = 0.0;
  bool miss = false;
};
StaticsVerdict staticsVerdict(const Statics &s);

// ---- elastic beams that deform mostly in shear although slender (shearbeam.cpp)

// One elastic beam at the state of a solution: the larger of its two shear strains (rod row words
// 2 and 3, V / (k G A)), the shear parameter 12 E I / (k G A L^2) of that plane, and the larger
// of its end nodes' rotations square to its axis. All 0 for an element of another kind, or one
// without a modulus, a shear modulus, an area or a length.
struct ShearBeam {
  double shear = 0.0, phi = 0.0, turn = 0.0;
};
ShearBeam shearBeam(const Model &m, const Analysis &a, std::int32_t e);
// The share of the rotations at its nodes above which an element's shear strain is the wrong
// model's. Measured (elements of E I = 205000 x 4.57e7 and A 5000, or the portal of
// examples/portal.dat): one element per member in double curvature shows 1 or more (2.3 in the
// portal's columns, exactly 1 where both joints turn alike and the chord does not), one clamped at
// one end and turned at the other 0.5, all of them far too stiff; members of two elements and more
// keep it below 1.2 phi (the largest measured: 0.037 at phi 0.032, a beam pinned at one end,
// clamped at the other, two elements, loaded at their joint; 0.021 at phi 0.127 with four
// elements, clamped at both ends), so below 0.12 where phi is below kShearBeamSlender: half the
// limit, which is half the one-element member's least.
inline constexpr double kShearBeamShare = 0.25;
// The shear parameter 12 E I / (k G A L^2) of an element below which it is slender: its exact
// shear strain is a small share of its rotations (below 1.2 phi, above). A deep element (phi of 1
// or more: a short piece of a finely cut member, a stocky member) carries its load in shear in
// good part, rightly.
inline constexpr double kShearBeamSlender = 0.1;
// Strains and rotations at most this share of the largest of the model's elastic beams are what
// rounding leaves (a straight member under axial load alone): not compared.
inline constexpr double kShearBeamFloor = 1e-9;
inline constexpr int kShearBeamsNamed = 3;
// Elastic beams whose shear strain is above kShearBeamShare of the rotations at their nodes while
// their shear parameter is below kShearBeamSlender (and the strain above kShearBeamFloor of the
// largest strain or rotation of the model's elastic beams, what rounding leaves): the first
// kShearBeamsNamed on the screen and the listing, each with its /elem card and the cure, then how
// many more. Load case icase, increment istep (0: the linear analysis). Returns whether any.
bool warnShearBeams(const Model &m, const Analysis &a, std::int32_t icase, std::int32_t istep);

// Where the reactions of a part do not balance its loads (staticsVerdict) in a load case (istep
// 0: the linear analysis) or an increment, says by how much on the screen and the listing, with
// the element whose own end forces leave the largest couple (a spring across a length) and how
// many leave one, and what the ties between nodes apart or nothing known leaves. Returns whether
// it said so for any part.
bool warnStatics(const Model &m, const Analysis &a, std::int32_t neqns,
                 Span<const double> magnitudes, std::int32_t icase, std::int32_t istep);

// A node that moves by more than this fraction of its part's size is far outside
// small-displacement theory: members turned by the order of a radian, whose answer under small
// displacements is tens of per cent from the model's (a cantilever whose tip moves half its length
// under a tip force moves about a fifth less).
inline constexpr double kLargeDisplacement = 0.5;

// Each connected part of the model (modelParts) on its own: where a node of its beams, trusses and
// shells moves (its translation, disp), beyond the translation that all of those nodes share, by
// more than kLargeDisplacement of the part's size (the diagonal of the box of those nodes' initial
// coordinates; nothing when they all stand at one point), names the node that moves most, with
// its displacement, its ratio to that size and the part's size, on the screen and the listing,
// for load case icase (istep 0: the linear analysis) or its increment istep; then, where the case
// or increment ends on a mechanism or a load that nothing carries (`mechanism`), that this is the
// motion the run ends on, otherwise the cure (the units, or large displacements). Springs and
// links, which act in the frame of their first coordinates under every control, are not measured:
// a part of springs and links alone is not. Returns whether it said so for any part.
bool warnLargeDisplacement(const Model &m, const Analysis &a, std::int32_t icase,
                           std::int32_t istep, bool mechanism);

// Convergence ratios over equations 1 .. neqns, u = dispeq + edvec: ewi = sum |resid du| / d,
// epi = sum |u resid| / d, d = sum |p u| (1.0 when below 1e-20).
void convrat(double &ewi, double &epi, Span<const double> dispeq, Span<const double> edvec,
             Span<const double> resid, Span<const double> p, Span<const double> du,
             std::int32_t neqns);

// ---- the status file: the deck text file name (trailing blanks dropped) + ".sts"

std::string statusFileName(std::string_view deckText);
// Writes the three lines " ierr=", " icase=", " istep=" (I8 each); a file that cannot be written
// stops the run.
void wrstat(std::string_view deckText, std::int32_t ierr, std::int32_t icase, std::int32_t istep);

} // namespace tamos
