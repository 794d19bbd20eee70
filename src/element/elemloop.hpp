// The passes over the elements on the run's helper threads. A pass takes its elements in units
// (an element, or a block of shells); each unit forms its element matrices or vectors (its
// pieces) and the loop adds them into the skyline stiffness or the force vector. On several
// threads the units are formed side by side, a window of them at a time, each into the memory of
// the thread that formed it, and the window is then added by ranges of equations, one thread to
// a range: every word receives its terms from the units in unit order, as on one thread, so the
// sums are the same bits for every thread count. What the units write to the listing and the
// screen is kept per thread and written after the window in unit order; so are the first fault
// and the code that ends the pass.
#pragma once

#include <climits>
#include <cstdint>

#include "common/span.hpp"
#include "element/element.hpp"

namespace tamos {

class Workers;

// Where the pieces of a pass go: packed element matrices into the skyline stiffness (equations
// 1..neqns: numbers above neqns and 0 are left out, negative ones count by their absolute value,
// as skyadd adds them), or element vectors into an equation-ordered vector (every number but 0,
// by its absolute value, as asmvec adds them; with `gAbs` not empty their magnitudes |v| are added
// into it too), or packed element matrices K_e times magnitudes: |K_e| x_e into the vector g, x_e
// the magnitudes of the values of `u` at the piece's numbers, each raised to the piece's energy
// level L = max_j sqrt(|k_jj|) |u_j|: x_j = max(|u_j|, L / sqrt(|k_jj|)) (every number but 0, by
// its absolute value, for the rows and for u alike; the values of a row are summed first, then
// added). The level makes x_e the same in any units (sqrt(k_jj) u_j is the root of an energy):
// at a dof where every force is zero by symmetry, |K_e| x_e measures the rounding of the
// element's inner sums, which |K_e| |u_e| (zero there) does not.
// Or, for a step u (energies), at each number of a packed matrix the largest over the matrices
// there of |u_e^T K_e u_e| / (|u_e|^T |K_e| |u_e|) (0 where the denominator is), u_e the values of
// `u` at the matrix's numbers (every number but 0, by its absolute value): how far the step
// deforms the element against the magnitudes of the terms its energy is made of (at rounding level
// for a rigid motion of the element, of order 1 where the step bends or stretches it).
// A skyline may come with its columns 1..*cleared clear and the rest not yet: the pass then
// clears each later column just before the first term lands in it, while its words are about to
// be written anyway, and moves *cleared on; the columns that no term of the pass reaches are left
// to the caller.
struct AssemblyTarget {
  enum class Kind { skyline, vector, magnitudes, energies, product };
  Kind kind = Kind::skyline;
  Span<double> stiff;
  Span<const std::int32_t> maxa;
  std::int32_t neqns = 0;
  Span<double> g;                  // skyline: K u beside it (productRange; empty: not asked)
  Span<double> gAbs;               // vector: the magnitudes of the values too (empty: not asked)
  Span<const double> u;            // magnitudes, product: the values the matrices multiply
  std::int32_t *cleared = nullptr; // null: the skyline is clear
  Span<double> pairs;              // skyline: the pair sums too (pairsRange; empty: not asked)

  // Pieces of packed matrices (n (n + 1) / 2 values for order n), or of n values.
  bool packed() const { return kind != Kind::vector; }

  static AssemblyTarget skyline(Span<double> stiff, Span<const std::int32_t> maxa,
                                std::int32_t neqns, std::int32_t *cleared = nullptr,
                                Span<double> pairs = {}, Span<double> beside = {},
                                Span<const double> besideOf = {}) {
    return {Kind::skyline, stiff, maxa, neqns, beside, {}, besideOf, cleared, pairs};
  }
  static AssemblyTarget vector(Span<double> g, Span<double> gAbs = {}) {
    return {Kind::vector, {}, {}, 0, g, gAbs, {}, nullptr, {}};
  }
  static AssemblyTarget magnitudes(Span<double> g, Span<const double> u) {
    return {Kind::magnitudes, {}, {}, 0, g, {}, u, nullptr, {}};
  }
  static AssemblyTarget energies(Span<double> g, Span<const double> u) {
    return {Kind::energies, {}, {}, 0, g, {}, u, nullptr, {}};
  }
  static AssemblyTarget product(Span<double> g, Span<const double> u) {
    return {Kind::product, {}, {}, 0, g, {}, u, nullptr, {}};
  }
};

// The target of a stiffness pass: the skyline an.stiff (equations 1..neqns, cleared as
// pass.cleared says), or |K_e| x_e into pass.magnitudes where pass.magnitudesOf is not empty (the
// energies target there where pass.energies is set).
// The target of a force pass: an.fint, and the magnitudes of the forces into pass.magnitudes
// where that is not empty.
AssemblyTarget stiffnessTarget(const Analysis &an, std::int32_t neqns, const Pass &pass);
AssemblyTarget forceTarget(const Analysis &an, const Pass &pass);

// Sets the words of the skyline's columns from..to to 0, on the workers when there are many.
void clearColumns(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t from,
                  std::int32_t to, Workers *workers);

class LoopRoom;

// What one unit hands on: its pieces, in the order they are added. Each is written into the room
// that values() and eqs() give (rigcon and gathdof write into it) and handed on by put(n): a
// packed matrix of order n (n (n + 1) / 2 values) or a vector of n values, with n equation
// numbers. On one thread a piece is added when it is put; on several it is kept for the window.
class UnitOutput {
public:
  // Adds every piece into the target when it is put, from the room given (at least the largest
  // piece's values and numbers).
  UnitOutput(const AssemblyTarget &target, Span<double> values, Span<std::int32_t> eqs)
      : target_(target), v_(values.data()), nv_(values.size()), e_(eqs.data()),
        ne_(static_cast<std::int32_t>(eqs.size())) {}

  Span<double> values(std::int64_t count);
  Span<std::int32_t> eqs(std::int32_t count);
  void put(std::int32_t n);
  // The lowest and highest equation that the pieces kept so far add to (lowest > highest: none).
  std::int32_t lowest() const { return lo_; }
  std::int32_t highest() const { return hi_; }

private:
  friend class LoopRoom;
  UnitOutput(const AssemblyTarget &target, double *v, std::int64_t nv, std::int32_t *e,
             std::int32_t ne)
      : target_(target), v_(v), nv_(nv), e_(e), ne_(ne) {}
  const AssemblyTarget &target_;
  double *v_;
  std::int64_t nv_;
  std::int32_t *e_;
  std::int32_t ne_;
  LoopRoom *room_ = nullptr; // none: added at once
  int thread_ = 0;
  std::int32_t lo_ = INT32_MAX, hi_ = -1; // the equations the unit's pieces add to
};

// The work of one unit u (from 1): forms its pieces into out and returns 0, or a code that ends
// the pass after it (its pieces are then not put). Faults that leave the pass going on are noted
// in `fault`, which on several threads is the unit's own.
class UnitWork {
public:
  template <class F>
  explicit UnitWork(F &f)
      : obj_(const_cast<void *>(static_cast<const void *>(&f))),
        call_([](void *o, std::int32_t u, ElementFault &fault, UnitOutput &out) {
          return (*static_cast<F *>(o))(u, fault, out);
        }) {}
  std::int32_t operator()(std::int32_t u, ElementFault &fault, UnitOutput &out) const {
    return call_(obj_, u, fault, out);
  }

private:
  void *obj_;
  std::int32_t (*call_)(void *, std::int32_t, ElementFault &, UnitOutput &);
};

struct LoopSetup {
  std::int32_t units = 0; // units 1..units
  AssemblyTarget target;
  // The most values and equation numbers that one unit puts, and the most pieces.
  std::int64_t unitValues = 0;
  std::int32_t unitEqs = 0;
  std::int32_t unitPieces = 1;
  // The helper threads (none: the calling thread alone), and whether the pass is large enough to
  // gain from them.
  Workers *workers = nullptr;
  bool large = false;
  // The pass must run on the calling thread, in order (a traced pass, an element kind whose law
  // may wait for the operator).
  bool inOrder = false;
  // The units write nothing but their pieces (a stiffness pass): a window in which a unit faulted
  // or ended the pass is formed again on the calling thread, with the pass's fault, and so is the
  // rest of the pass. Otherwise (a force pass, whose units commit their state) the first unit in
  // order that ends the pass ends it, its text written, the units after it neither added nor
  // written.
  bool again = false;
};

// Runs the units of the pass in order on the calling thread, or on the workers as told above, and
// returns the code that ended it (0: every unit ran). `fault` is the pass's: a unit's fault is
// noted there in unit order. A unit that stops the run at once (stopRun) does so once the text of
// the units before it is written.
std::int32_t runUnits(const LoopSetup &s, ElementFault &fault, UnitWork work);

// Passes over the line elements gain from the helper threads from this many elements on, over
// the shells from this many blocks of 16.
inline constexpr std::int32_t kThreadedLineElements = 256;
inline constexpr std::int32_t kThreadedShellBlocks = 8;

// Whether the model has a property of a kind whose law may stop for the operator (its passes
// then run in order on the calling thread).
bool inOrderKinds(const Model &m);

// skyadd and asmvec restricted to the terms that land in equations lo..hi: for a matrix, the
// terms of the columns lo..hi (the larger of the two numbers of a term); for a vector, the values
// at numbers lo..hi. Within a word the terms come in the order of skyadd (asmvec). asmvecRange
// adds |v| into gAbs too when that is not empty.
void skyaddRange(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
                 Span<const double> k, Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo,
                 std::int32_t hi);
void asmvecRange(Span<double> g, Span<const std::int32_t> eq, Span<const double> v,
                 std::int32_t count, std::int32_t lo, std::int32_t hi, Span<double> gAbs = {});
// The magnitudes target's adder restricted to the rows at numbers lo..hi: g(|eq_i|) += sum over j
// of |k_ij| x_j (x as above from u at the numbers |eq_j|), k packed of order n (at most 48),
// numbers 0 left out.
void magnitudesRange(Span<double> g, Span<const double> u, Span<const double> k,
                     Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo, std::int32_t hi);

// The energies target's adder restricted to the rows at numbers lo..hi: g(|eq_i|) becomes the
// larger of itself and |u_k^T k u_k| / (|u_k|^T |k| |u_k|), u_k the values of u at the numbers
// |eq_j| (numbers 0 left out), k packed of order n.
void energiesRange(Span<double> g, Span<const double> u, Span<const double> k,
                   Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo, std::int32_t hi);

// The product target's adder restricted to the rows at numbers lo..hi: g(|eq_i|) += sum over j
// of k_ij u(|eq_j|) (numbers 0 left out), k packed of order n (at most 48).
void productRange(Span<double> g, Span<const double> u, Span<const double> k,
                  Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo, std::int32_t hi);

// The pair sums of a skyline's element matrices: for two numbers a < b <= a + kPairWords of one
// packed matrix k (both in 1..neqns, by their absolute values), sqrt(|k_pp| |k_qq|) at word
// kPairWords (b - 1) + b - a of `pairs`, k_pp the largest diagonal term of the positions p of
// number a, k_qq that of b; summed over the matrices. Restricted to b in lo..hi; a matrix of order
// above 48 adds nothing. Each matrix's term times |u_b| is at most the diagonal term's share of
// the magnitudes target's row a (x and the energy level L as in AssemblyTarget): |k_pp| x_p >=
// sqrt(|k_pp|) L >= sqrt(|k_pp| |k_qq|) |u_b|; and the same with a and b swapped. So the sum at
// (a, b) times |u_b| is a lower bound of (|K| x)_a, and times |u_a| one of (|K| x)_b, that needs
// no further pass over the elements once u is known. Only matrices of order above kPairOrder
// add (shells, three-node beams): the bound serves the in-plane dofs of shells in bending, which
// carry nothing but rounding; a matrix of two-node elements (springs, links, trusses, beams)
// would only cost, one scattered add for each of its pairs (a tenth of the stiffness pass of a
// frame of beams), and leaving it out only lowers a bound.
inline constexpr std::int32_t kPairOrder = 12;
void pairsRange(Span<double> pairs, std::int32_t neqns, Span<const double> k,
                Span<const std::int32_t> eq, std::int32_t n, std::int32_t lo, std::int32_t hi);

} // namespace tamos
