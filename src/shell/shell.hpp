// Shells: the integration tables that the analysis drivers fill at their start and hand down to
// the shell loops and the pressure load; the two shell loops, which take every shell of the
// model in blocks of 16 to its formulation (four-node shells, type code 20, to the block driver
// quadsh; every other code to the three-node shell trish) and add the element matrices and
// nodal forces into the global matrix and force vector.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/span.hpp"
#include "common/trace.hpp"
#include "shell/material/layerlaw.hpp"

namespace tamos {

struct Pass;
class ElementFault;

// The shell integration tables of one analysis driver.
struct IntegrationTables {
  // Natural coordinates of the 2 x 2 in-plane Gauss points of the four-node shell, in the order
  // (-a, -a), (a, -a), (a, a), (-a, a), a = 1/sqrt(3).
  double gpxi[4] = {}, gpeta[4] = {};
  // The same pairs with sqrt(3) in place of a: the corners in units of a.
  double exxi[4] = {}, exeta[4] = {};
  // Thickness rules, rows 1 to 11 of 11 places each: point k of row r at place 11 (r - 1) + k
  // (0-based 11 (r - 1) + k - 1), positions from -1 (bottom face) to +1, most negative first;
  // places beyond a row's count hold 0.
  double pos[121] = {}, wgt[121] = {};
  // Points of each row: 1, 2, 3, 3, 4, 5, 7, 8, 9, 10, 11. Rows 4 (3 points) and 6 (5 points)
  // are Gauss-Lobatto rules, the others Gauss-Legendre.
  std::int32_t counts[11] = {};
};

// Fills every table.
void gaustab(IntegrationTables &t);

// Bilinear shape functions of the four-node shell at the 2 x 2 Gauss points, for the pressure
// load: 16 values each, node a at point k at 0-based place 4 (k - 1) + a - 1. Nodes a = 1 to 4
// at (xi, eta) = (1, 1), (-1, 1), (-1, -1), (1, -1); points k = 1 to 4 at (g, g), (-g, g),
// (-g, -g), (g, -g) with g = 0.5773502691896 (13 digits).
struct ShapeTablesQ4 {
  double n[16] = {}, dxi[16] = {}, deta[16] = {};
};

void shpq4(ShapeTablesQ4 &t);

// N, dN/dxi and dN/deta (4 values each, nodes in the order above) at (xi, eta).
void shpq4p(double xi, double eta, Span<double> n, Span<double> dxi, Span<double> deta);

// The tables above as one constant set, filled once: the shell loops of the global stiffness and
// internal-force passes read their thickness rules from it.
const IntegrationTables &shellRules();

// ---- the shell loops and what they hand the formulations
//
// Block, slots and runs. The shells base + 1 .. base + nslot of the shell list form one block
// (base = 16 (iblk - 1), nslot <= 16); slot s (1..16) is shell base + s. A run is a maximal
// sequence of consecutive slots with the same property record; a formulation is called once per
// run with lo..hi its slots. Every per-element quantity of a block is an array of 16 values.

// Sixteen integers, one per slot: t(s), s from 1.
struct SlotInts {
  std::int32_t v[kSlots] = {};
  std::int32_t &operator()(int s) {
#ifdef TAMOS_CHECKED
    if (s < 1 || s > kSlots) sliceOutOfBounds(s - 1, kSlots);
#endif
    return v[s - 1];
  }
  std::int32_t operator()(int s) const {
#ifdef TAMOS_CHECKED
    if (s < 1 || s > kSlots) sliceOutOfBounds(s - 1, kSlots);
#endif
    return v[s - 1];
  }
};

// The slot tables of a block: the four node numbers of each slot's shell (a triangle repeats its
// third node as the fourth), its property record (word 1 of its lpros4 pair) and its stiffness
// extension word (jsinf).
struct SlotTables {
  SlotInts node[4];
  SlotInts prop, flag;
  std::int32_t &n(int a, int s) { return node[a - 1](s); }
  std::int32_t n(int a, int s) const { return node[a - 1](s); }
};

// Length of each slot's packed element matrix (24 x 24; a triangle uses 171 of the places).
inline constexpr int kMatrixSlot = 300;

// The block work arrays of one shell loop: its slot tables, the element matrix of every slot as
// a packed upper triangle row by row in global axes, dofs node-major (six per node; 24 dofs for a
// four-node shell, 18 for a triangle), and the nodal forces of every slot, member 6 (a - 1) + c
// for component c (1..3 forces, 4..6 moments, global axes) at corner a.
// The trial directors and drilling strains that the formulations of a force pass hand to the
// shell loop, slot by slot (from 1); the loop keeps them as the committed ones in a commit pass.
// A slot's count is the number of words handed (0: none).
struct ShellTrial {
  double dir[kSlots][RowWords::kShellNormals] = {}; // the directors (shax row)
  double drill[kSlots][4] = {};                     // the drilling strains (shdrl words 1 to n)
  int dirWords[kSlots + 1] = {}, drillWords[kSlots + 1] = {};
  void clear() {
    std::fill(std::begin(dirWords), std::end(dirWords), 0);
    std::fill(std::begin(drillWords), std::end(drillWords), 0);
  }
};

struct ShellBlock {
  std::int32_t base = 0;  // shells before the block
  std::int32_t nslot = 0; // slots in use
  SlotTables t;
  double k[kSlots * kMatrixSlot] = {};
  SlotGroup<24> force;
  ShellTrial trial;
  // The packed matrix of slot s.
  Span<double> matrix(int s) {
#ifdef TAMOS_CHECKED
    if (s < 1 || s > kSlots) sliceOutOfBounds(s - 1, kSlots);
#endif
    return Span<double>(k + kMatrixSlot * (s - 1), kMatrixSlot);
  }
};

// What changes from pass to pass for the formulations: iphase 2 in the stiffness pass, 3 in the
// force pass; iref, a word that no routine writes (0); commit > 0 makes a force pass store the
// new layer state (every stiffness pass passes 0); itflag 0 in the first pass of a load
// increment, 1 later (the force pass hands down its pass flag in its place); kanal the analysis
// control; trace the print level.
struct ShellPass {
  std::int32_t iphase = 2;
  std::int32_t iref = 0;
  std::int32_t commit = 0;
  std::int32_t itflag = 0;
  std::int32_t kanal = 0;
  Trace trace{};

  // Material nonlinear analysis only (control 0, which the linear analysis passes as well): the
  // shells stay on their initial geometry and directors and take the strains linear in the
  // displacements, as the line elements do under that control, so that their forces are the
  // derivative-consistent partner of the matrix they assemble (K u when elastic). Under the
  // other controls they follow the moving geometry.
  bool initialGeometry() const { return kanal <= 0; }
};

// One run of a block: its slots lo..hi, its property record (integer and real rows) and the
// material of the record (iptab word 1).
struct ShellRun {
  std::int32_t base = 0;
  std::int32_t lo = 1, hi = 0;
  Span<const std::int32_t> iprow;
  Span<const double> rprow;
  std::int32_t mat = 0;
};

// The model and state arrays that the formulations read and write. Per node: coord0 (3), disp
// and ddisp (6: the total displacement at the start of the increment and the increment of the
// load increment so far). Per shell: shax (12, the committed corner directors), shthk (4, the
// corner thicknesses) and the layer state sgsh, hssh, essh (lshsta each: per thickness point k
// 24 values, four groups of six components xx, yy, zz, xy, yz, zx for the in-plane points, at
// 24 (k - 1) + 6 (g - 1) + c). Per material: mtype and a row of lmreal values in rmtab. thtab:
// the explicit thickness-rule rows (lthtab values per vector). idsh: the user ids.
// fromCommitted: the pass is formed at the committed state; ddisp then holds the last increment
// (the line elements' predictor, Pass::predicted) and is read as zero.
struct ShellState {
  Span<const double> coord0, disp, ddisp;
  bool fromCommitted = false;
  // Dof c (1 to 6) of node n in the increments that this pass works with.
  double increment(std::int64_t n, int c) const {
    return fromCommitted ? 0.0 : nodeDofs(ddisp, n)(c);
  }
  Span<double> shax;
  Span<const double> shthk;
  Span<double> sgsh, hssh, essh;
  // Per shell 4: the committed drilling strains of a four-node shell at its 2 x 2 points, of a
  // three-node shell at its three corners (the fourth unused), the sum of the increments under
  // controls 1 and 2 (on the initial geometry the term takes the total displacement and reads
  // none).
  Span<double> shdrl;
  Span<const std::int32_t> mtype;
  Span<const double> rmtab;
  Span<const double> thtab;
  Span<const std::int32_t> idsh;
  std::int32_t lshsta = 0, lthtab = 0, lmreal = 23;
};

ShellState shellState(const Model &m, const Analysis &an);

// The layer state of one run's shells (slots lo..hi, the block's shells from row base + 1 on),
// point by point: point (k, g) is in-plane group g (1 to 4) of thickness point k, and its
// component c of slot s is word (base + s - 1) lshsta + 24 (k - 1) + 6 (g - 1) + c of sgsh
// (stresses), hssh (histories) and essh (strains). A kernel reads a point's committed state into
// the slot arrays its law takes; in a committing pass its thickness loop commits the point's trial
// state once the law has run. A point's words are written by its own commit only, and only those
// of slots lo..hi.
class ShellLayers {
public:
  ShellLayers(const ShellState &st, std::int32_t base, int lo, int hi)
      : sgsh_(st.sgsh), hssh_(st.hssh), essh_(st.essh), base_(base), lshsta_(st.lshsta), lo_(lo),
        hi_(hi) {}

  // Word of component c of point (k, g) of slot s.
  std::int64_t word(int s, int k, int g, int c) const {
    return (base_ + s - 1) * lshsta_ + kPointWords * (k - 1) + kComps * (g - 1) + c;
  }

  // The committed stresses, histories and strains of point (k, g).
  void stress(int k, int g, TensorSlots &to) const { read(sgsh_, k, g, to); }
  void history(int k, int g, HistorySlots &to) const { read(hssh_, k, g, to); }
  void strain(int k, int g, TensorSlots &to) const { read(essh_, k, g, to); }

  // Commits the trial state of point (k, g): stresses, histories and strains.
  void commit(int k, int g, const TensorSlots &sig, const HistorySlots &his,
              const TensorSlots &eps) const {
    write(sgsh_, k, g, sig);
    write(hssh_, k, g, his);
    write(essh_, k, g, eps);
  }
  // Commits point (k, g) whose trial strain is its committed strain plus the increment deps.
  void commitIncrement(int k, int g, const TensorSlots &sig, const HistorySlots &his,
                       const TensorSlots &deps) const {
    write(sgsh_, k, g, sig);
    write(hssh_, k, g, his);
    for (int c = 1; c <= kComps; ++c)
      for (int s = lo_; s <= hi_; ++s) essh_(word(s, k, g, c)) += deps(c, s);
  }
  // Commits group 4 of thickness point k as the mean of its groups 1 to 3, committed before.
  void commitMean(int k) const {
    for (const Span<double> v : {sgsh_, hssh_, essh_})
      for (int c = 1; c <= kComps; ++c)
        for (int s = lo_; s <= hi_; ++s)
          v(word(s, k, 4, c)) =
              (v(word(s, k, 1, c)) + v(word(s, k, 2, c)) + v(word(s, k, 3, c))) / 3.0;
  }

private:
  static constexpr int kComps = 6, kPointWords = 24;
  void read(Span<const double> from, int k, int g, SlotGroup<kComps> &to) const {
    for (int c = 1; c <= kComps; ++c)
      for (int s = lo_; s <= hi_; ++s) to(c, s) = from(word(s, k, g, c));
  }
  void write(Span<double> to, int k, int g, const SlotGroup<kComps> &from) const {
    for (int c = 1; c <= kComps; ++c)
      for (int s = lo_; s <= hi_; ++s) to(word(s, k, g, c)) = from(c, s);
  }
  Span<double> sgsh_, hssh_, essh_;
  std::int64_t base_, lshsta_;
  int lo_, hi_;
};

// Slot tables of slots lo..hi of the block whose shells start at the given rows: lnods4 (4 per
// shell), lpros4 (2 per shell) and jsinf (1 per shell), each from the block's first shell on.
void shgath(Span<const std::int32_t> lnods4, Span<const std::int32_t> lpros4,
            Span<const std::int32_t> jsinf, SlotTables &t, int lo, int hi);

// Global tangent stiffness of the shells: adds every shell's matrix, condensed onto the masters
// of its slave nodes, into an.stiff at the equation numbers of idof (numbers above neqns and 0
// left out). pass.iteration is the pass number of the increment (itflag = iteration != 1). A run
// whose material has E (field 1) not above 0 adds nothing. A stiffness pass writes no state. A
// shell that cannot be formed is reported into fault and left out.
void stifsh(const Model &m, Analysis &an, const IntegrationTables &tabs, std::int32_t neqns,
            const Pass &pass, ElementFault &fault);

// Internal forces of the shells: adds every shell's nodal forces, moved onto the masters of its
// slave nodes, into an.fint at the absolute equation numbers (restrained ones included, 0 left
// out). pass.commit lets the formulations store the new layer state and directors; the material
// mode is handed down in the place of itflag (1 for the laws, 0 for the elastic update). The
// layer state of a run whose material has E not above 0 is set to 0 in every force pass. At print
// level 1 fint of equations 1..neqns is listed. A shell that cannot be formed is reported into
// fault.
void iforsh(const Model &m, Analysis &an, const IntegrationTables &tabs, std::int32_t neqns,
            const Pass &pass, ElementFault &fault);

// The three-node shell's element routine for one run (every shell whose property's type code is
// not 20): in the stiffness pass the 18 x 18 matrix of each slot into blk.matrix(s), in the force
// pass the nodal forces of nodes 1-3 into blk.force (node 4 zero). A committing force pass stores
// the layer state and the element normal (in all four corner places of shax).
void trish(const ShellRun &run, const ShellPass &pass, const ShellState &st,
           const IntegrationTables &tabs, ShellBlock &blk, ElementFault &fault);

} // namespace tamos
