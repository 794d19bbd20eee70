// Line elements and element assembly: element frames, element matrix kernels, rigid-link
// condensation and the addition of element matrices into the skyline stiffness.
//
// Element matrices are column by column, rows and columns node by node with six degrees of
// freedom per node (three translations, three rotations). A packed element matrix of order n is
// its upper triangle row by row, n(n+1)/2 values: term (i, j), i <= j, at 1-based position
// (i-1)n - (i-1)(i-2)/2 + (j-i+1). Node, element and equation numbers are 1-based as stored.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/span.hpp"
#include "common/termcodes.hpp"
#include "common/trace.hpp"

namespace tamos {

class TakeHistory;
class Workers;
struct MatState;

// 1-based position of term (i, j), i <= j, of a packed matrix of order n.
constexpr std::int64_t packedPos(std::int64_t i, std::int64_t j, std::int64_t n) {
  return (i - 1) * n - (i - 1) * (i - 2) / 2 + (j - i + 1);
}

// ---- element frame

// Rotation of a two-node element from its end coordinates and orientation vector v (3 values):
// both diagonal 3 x 3 blocks of t get the columns x = unit(end 2 - end 1), y = unit(v x x),
// z = x x y, the other terms 0. status: 0, or 1 when the length, 2 when |v|, 3 when
// |unit(v) x x| is 1e-8 or less; in those three cases t is left as it was.
void elrot(Mat<6, 6> &t, double x1, double y1, double z1, double x2, double y2, double z2,
           Span<const double> v, std::int32_t &status);

// Initial local y axes (dvec1) and z axes (dvec2) of the numel two-node elements, each stored at
// both end nodes (6 values per element), from the coordinates (3 per node), the orientation
// vectors of the properties (3 per property), the reference pairs lpros and the node pairs lnods.
void setori(Span<double> dvec1, Span<double> dvec2, Span<const double> coord,
            Span<const double> vvec, Span<const std::int32_t> lpros, Span<const std::int32_t> lnods,
            std::int32_t numel);

// ---- element matrix kernels

// Turns the element matrix k (order 6 nb, column by column) to global axes node block by node
// block: every block on and below the diagonal becomes T B T^T, then every block above the
// diagonal is overwritten by the transpose of its mirror (the upper blocks are never read).
void ktrans(Span<double> k, const Mat<6, 6> &t, std::int32_t nb);

// Packs the symmetric matrix k of order n into p (n(n+1)/2 values). Nothing for n < 1.
void kpack(Span<double> p, Span<const double> k, std::int32_t n);

// Congruence of the packed symmetric matrix p of order 6 nn with the matrix B equal to the
// identity except t on the diagonal block of node k (1..nn): p := B^T p B.
void kcongr(Span<double> p, const Mat<6, 6> &t, std::int32_t k, std::int32_t nn);

// y := A x for the n x n matrix a (column by column). Nothing for n < 1.
void matvec(Span<double> y, Span<const double> a, Span<const double> x, std::int32_t n);

// B(i:i+2, j:j+2) := R^T A(i:i+2, j:j+2), both of leading dimension n. No path reaches it.
void rtblk3(Span<const double> a, Span<double> b, const Mat<3, 3> &r, std::int32_t i,
            std::int32_t j, std::int32_t n);

// Node transformation of a 12 x 12 matrix with a different matrix at each end, on the lower
// blocks only: K11 := A K11 A^T, K21 := B K21 A^T, K22 := B K22 B^T. No path reaches it.
void ktrans2(Span<double> k, const Mat<6, 6> &a, const Mat<6, 6> &b);

// b := a for 9 values. No path reaches it.
void copy33(Span<const double> a, Span<double> b);

// When flag > 0: a := asrc, b := bsrc (3 values each); always c := csrc (6) and d := dsrc (12).
// No path reaches it.
void cpyset(Span<double> a, Span<double> b, Span<double> c, Span<double> d, Span<const double> dsrc,
            Span<const double> asrc, Span<const double> bsrc, Span<const double> csrc,
            std::int32_t flag);

// ---- rigid-link condensation and skyline addition

// Rigid offset matrix from p = (master x, y, z, slave x, y, z): the identity with
// t(1,5) = dz, t(1,6) = -dy, t(2,4) = -dz, t(2,6) = dx, t(3,4) = dy, t(3,5) = -dx, where
// d = slave - master; it maps the master's six displacements to the slave's.
void rigoff(Mat<6, 6> &t, Span<const double> p);

// Where the columns of the constraint records lead. Column c of a record's matrix is its master's
// dof c. Where the record ties the slave's own dof c (a digit of its row code), the slave's
// number of dof c is the master's already (setdof ties it); where it does not, and a row uses
// master dof c all the same (a lever: slave uz = master uz - a master ry; a slave ux tied to
// master uz), the slave's number of dof c is its own, and the column leads to the master's number
// instead. mpcnd: the records' (master, slave, row code); idof: equation numbers, 6 per node.
struct MpcMasters {
  Span<const std::int32_t> mpcnd;
  Span<const std::int32_t> idof;
};

// For the columns c = 1..6 of constraint record j: cross(c) = minus the master's equation number
// of dof c where the column has a coefficient and c is not a digit of the record's row code (a
// tied number, as setdof gives a slave's tied dofs), 0 elsewhere (the slave's own number of dof c
// serves). Returns whether any is not 0.
bool mpcCross(std::int32_t (&cross)[6], const MpcMasters &mm, Span<const double> mpctb,
              std::int32_t j);

// Condenses a packed element matrix onto the masters of its slave nodes.
//   kout, eqout: result of order nout (packed matrix and equation numbers);
//   code: the element's stiffness extension word (10 x mask + count);
//   eqin: the element's n equation numbers; kin: its packed matrix of order n, transformed in
//   place; nodes: its n/6 node numbers; msnd: master word of every node; pos: 3 coordinates per
//   node; n: 12, 18 or 24; mpctb: 36 values per constraint record; nummpc: constraint records;
//   masters: where the records' columns lead (mpcCross).
// nout = 6 (n/6 + count). eqout is a copy of eqin extended by one block of six for every node
// marked in the mask; a constraint slave's block names at each column that mpcCross gives the
// master's number there.
void rigcon(Span<double> kout, Span<std::int32_t> eqout, std::int32_t &nout, std::int32_t code,
            Span<const std::int32_t> eqin, Span<double> kin, Span<const std::int32_t> nodes,
            Span<const std::int32_t> msnd, Span<const double> pos, std::int32_t n,
            Span<const double> mpctb, std::int32_t nummpc, const MpcMasters &masters);

// Adds the packed matrix k of order n with equation numbers eq into the skyline matrix stiff
// (diagonal of equation a at the 1-based address maxa(a), row b of column a at maxa(a) + a - b).
// Numbers count by their absolute value; pairs with a number above neqns are left out.
void skyadd(Span<double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
            Span<const double> k, Span<const std::int32_t> eq, std::int32_t n);

// ---- element vectors into equation-ordered vectors
//
// Node groups are six values per node (three forces, three moments, global components) beside the
// node's six equation numbers. msnd of a node: m > 0 slave of a rigid link with master node m,
// -j with j <= nummpc slave of constraint record j (mpctb: 36 values per record, column by
// column), 0 (or a node equality, -j beyond nummpc) independent.

// Lists the n node groups of an element (eqin, vin; n nodes in `nodes`) as (value, equation
// number) pairs: count = 6 n, or 6 (n + k) with k = code mod 10 extension groups, one for each set
// bit i - 1 of code div 10 (node i), holding node i's six equation numbers and its input values at
// the numbers above 0 (0 elsewhere). The group of a rigid-link slave becomes [[I, 0], [S, I]]
// times its values, S the skew matrix of (slave - master) from coord: the force stays and the
// moment gains (x_slave - x_master) x f; the group of a constraint slave becomes the transpose of
// its record's matrix times its values, at the master's numbers: the slave's own where the record
// ties them, those that mpcCross gives elsewhere. Extension groups are never transformed. vout
// and eqout need 6 (n + k) values.
void gathdof(Span<double> vout, Span<std::int32_t> eqout, std::int32_t &count, std::int32_t code,
             Span<const std::int32_t> eqin, Span<const double> vin, Span<const std::int32_t> nodes,
             Span<const std::int32_t> msnd, Span<const double> coord, std::int32_t n,
             Span<const double> mpctb, std::int32_t nummpc, const MpcMasters &masters);

// g(|eq_k|) += v_k for k = 1 .. count; number 0 is skipped, numbers above neqns are added too.
void asmvec(Span<double> g, Span<const std::int32_t> eq, Span<const double> v, std::int32_t count);

// Rigid-offset force matrices from p = (p, q) (six values): T = [[I, 0], [S, I]], S the skew
// matrix of d (S w = d x w), d = q - p (rigtrf) or p - q (rigtrf2); all 36 terms written.
void rigtrf(Mat<6, 6> &t, Span<const double> p);
void rigtrf2(Mat<6, 6> &t, Span<const double> p);

// Gauss-Jordan inversion in place of the n x n matrix a (column by column) with row pivoting;
// work holds n integers. info = 0, or -1 (a partly transformed) when a column has no pivot.
void matinv(std::int32_t n, Span<double> a, Span<std::int32_t> work, std::int32_t &info);

// Node transformation step of an enforced displacement: the value v (six per node) of an item is
// used as given at the item's own degree of freedom, which the case restrains, for slave nodes
// too; nothing is carried over to a master. v stays unchanged.
void nodtrf(Span<double> v, Span<const std::int32_t> msnd, Span<const double> coord,
            std::int32_t node, Span<const double> mpctb, std::int32_t nummpc);

// ---- routines that no path reaches

// For each end whose master (master1, master2) is above 0 its six values of v (12, in/out) become
// rigtrf(x_master, x_node) times them; then all twelve are added into g at |eq|, 0 skipped.
void gathdof0(Span<double> g, Span<double> v, Span<const double> coord, std::int32_t master1,
              std::int32_t node1, std::int32_t master2, std::int32_t node2,
              Span<const std::int32_t> eq);

// For each of nv equation-ordered vectors (length len each, one after another in veq): the node
// values (6 per node, numnp nodes, one vector after another in vnode) take the value at the
// absolute equation number of idof when it lies in 1 .. len, else 0; then every slave node takes,
// at each degree of freedom with a negative equation number, the component of T times its six
// values, T = the record's matrix as stored (constraint record within nummpc), the identity
// (beyond), or rigoff(x_master, x_node) (rigid-link slave).
void slvdisp0(Span<double> vnode, Span<const double> veq, Span<const double> coord,
              Span<const std::int32_t> msnd, Span<const std::int32_t> idof, std::int32_t numnp,
              std::int32_t len, std::int32_t nv, Span<const double> mpctb, std::int32_t nummpc);

// s(d) := sum over the count items (six integers each in items) of g(map(j)), j the item's d-th
// integer, counted only when 1 <= j <= bound.
void sumdof(Span<double> s, Span<const double> g, Span<const std::int32_t> items,
            Span<const std::int32_t> map, std::int32_t count, std::int32_t bound);

// ---- small matrix routines that no path reaches

// Stiffness of a two-node shear-flexible beam with one-point shear integration from the section
// table s (A = s(1), Iy = s(4), Iz = s(5), J = s(7), shear factors ky = s(8), kz = s(9)).
void bmstiff(Mat<12, 12> &k, Span<const double> s, double e, double g, double len);

// For i = 1..n in turn: w(i) = 0, w(j) += A(i, j) x(j) for every j, then x := w.
void mxvodd(Span<double> x, Span<const double> a, std::int32_t n, Span<double> w);

// K := B^T K B with B = diag(T, I) (trnod1) or diag(I, T) (trnod2); d(1..6) and d(7..12) are
// rows 6 and 12 of the result in the columns of the transformed node.
void trnod1(Mat<12, 12> &k, const Mat<6, 6> &t, Span<double> d);
void trnod2(Mat<12, 12> &k, const Mat<6, 6> &t, Span<double> d);

// R (3 x 12) := G B, G the 3 x 7 displacement-gradient table of a fibre at (y, z) at station xi
// of a two-node beam of length len, from the nodal increments du (12); b is 7 x 12.
void fibgrad(double len, double xi, double y, double z, Span<const double> du, Span<const double> b,
             Span<double> r);

// Does nothing.
void nulsub();

// A := T^T A T (6 x 6); d := row 6 of the result.
void trsym6(Mat<6, 6> &a, const Mat<6, 6> &t, Span<double> d);

// (x1, x2, x3) := R (x1, x2, x3).
void mv3inpl(const Mat<3, 3> &r, double &x1, double &x2, double &x3);

// C(i:i+2, j:j+2) := A(i:i+2, j:j+2) R, both of leading dimension ld.
void blk3mul(Span<const double> a, Span<double> c, const Mat<3, 3> &r, std::int32_t i,
             std::int32_t j, std::int32_t ld);

// Older cell axial strain load: for each item (element, material) with values (v, ...), every
// cell of the element's fibre section whose record has that material gets v / nincr added to
// its first imposed strain and its other two set to 0; an elastic beam (type 10) gets v / nincr
// added to the first of its six values in elinit. Other element types are skipped.
void celstr0(Span<double> eicel, Span<double> elinit, Span<const std::int32_t> lpros,
             Span<const std::int32_t> iptab, Span<const std::int32_t> isblk,
             Span<const std::int32_t> items, Span<const double> values, std::int32_t lpint,
             std::int32_t nincr, std::int32_t nitems);

// ---- global loops
//
// A pass over the elements: what changes from pass to pass travels in Pass.
//   kanal  the geometry flag (the incremental analysis's control 0, 1 or 2; the linear analysis
//          passes 0): not 0 makes beams use mid-increment or current positions and turns the
//          stored orientation vectors in commit passes; 2 adds the initial-stress stiffness;
//   iteration  the pass number within the increment (1 in the first pass and in the linear
//          analysis);
//   commit makes a force pass write the element states as the committed ones; without it the
//          committed states stay bit-identical;
//   mode   the material switch of a force pass: elastic update from the committed stress (the
//          linear analysis and the starting-residual pass) or the laws (every iteration pass);
//   trace  the print level of the pass;
//   predicted  a stiffness pass that comes before any solution of the increment, with ddisp
//          still holding the last increment: the line elements are formed at that predicted
//          increment, the shells at the committed state;
//   workers  the helper threads the pass may share its elements out to (none: the calling
//          thread alone); the results are the same bits whatever the number of threads;
//   trialStresses  a stiffness pass whose beams under large displacements take the
//          initial-stress terms (kanal 2) from their trial stresses, the state of the pass, rather
//          than from the committed ones, as the other elements do.
// The counts come from m.cp (numnp, numel, numqb, numels, nummpc, lpint, lpreal, lmreal); the
// arrays from the model and analysis views. `take` is the history of the degrading take law.
enum class MaterialMode { elastic, laws };
struct Pass {
  std::int32_t iteration = 1;
  std::int32_t kanal = 0;
  bool commit = false;
  MaterialMode mode = MaterialMode::laws;
  Trace trace{};
  bool predicted = false;
  bool trialStresses = false;
  Workers *workers = nullptr;
  // A stiffness pass into a profile not yet cleared: columns 1..*cleared are clear; the element
  // loops clear each later column just before they first add to it, and sstiff the rest at its
  // end (null: the profile was cleared before the pass).
  std::int32_t *cleared = nullptr;
  // Magnitudes beside a pass, by equation number (the caller zeroes them). A force pass adds the
  // magnitude of every element's force into `magnitudes` where fint receives the force: sum over
  // the elements of |f_e|. A stiffness pass with `magnitudesOf` not empty forms no skyline: it
  // adds each element matrix K_e, as the skyline would receive it, as |K_e| x_e into
  // `magnitudes`, x_e the magnitudes of the values of `magnitudesOf` at the element's numbers
  // (every number but 0, restrained ones included), each raised to the element's energy level
  // (see AssemblyTarget in elemloop.hpp).
  Span<double> magnitudes{};
  Span<const double> magnitudesOf{};
  // With `magnitudesOf`: puts into `magnitudes` instead, at each number, the largest share over
  // the element matrices there of |u_e^T K_e u_e| against |u_e|^T |K_e| |u_e| (the energies
  // target in elemloop.hpp), u = magnitudesOf.
  bool energies = false;
  // With `magnitudesOf`: adds into `magnitudes` the product of each element matrix with the values
  // of `magnitudesOf` at its numbers instead, K u (the product target in elemloop.hpp).
  bool product = false;
  // A stiffness pass into the skyline with `pairs` not empty (kPairWords words per equation, the
  // caller zeroes them) also adds there the pair sums of its element matrices (pairsRange in
  // elemloop.hpp): for two numbers a < b <= a + kPairWords of an element matrix, the sum over
  // the matrices (of order above 12: shells and three-node beams) of the roots of their diagonal
  // terms' product, at word kPairWords (b - 1) + b - a. Times |u_b| (|u_a|) it is a lower bound
  // of row a (row b) of the magnitudes that `magnitudesOf` would give at u, known before the
  // solution.
  Span<double> pairs{};
  // A stiffness pass into the skyline with `besideOf` not empty also adds into `beside` the
  // product of each element matrix, as the skyline receives it, with the values of `besideOf` at
  // its numbers (the product target in elemloop.hpp): K u, read from the matrices while they are
  // at hand, at the equations 1..neqns. The caller zeroes `beside` and gives u zero past neqns.
  Span<double> beside{};
  Span<const double> besideOf{};
};
inline constexpr std::int32_t kPairWords = 5;

// The first fault that a pass over the elements found: its message is written where it is
// found, later faults of the same pass are neither reported nor kept, and the pass returns it.
class ElementFault {
public:
  void note(std::int32_t code) {
    if (code_ == 0) code_ = code;
  }
  std::int32_t code() const { return code_; }
  bool any() const { return code_ != 0; }

private:
  std::int32_t code_ = 0;
};

// The two-node element part of sstiff: returns its first element fault (0 when none).
[[nodiscard]] std::int32_t sstifbm(const Model &m, Analysis &an, TakeHistory &take,
                                   std::int32_t neqns, const Pass &pass);

// The two-node element part of sforce: sets ierr to 0, then to an element's error code, at which
// it returns at once with the later elements unassembled.
void sintfor(const Model &m, Analysis &an, TakeHistory &take, const Pass &pass, std::int32_t &ierr);

// The older loops that no path reaches. stifbm: sstifbm with the fibre beam formed by fibmat, no
// axial members (type 50 adds nothing) and, at print level 1, the diagonal of stiff after the
// loop. intfor: sintfor with the fibre beam by fibfor, zero forces for axial members and its own
// trace texts.
[[nodiscard]] std::int32_t stifbm(const Model &m, Analysis &an, TakeHistory &take,
                                  std::int32_t neqns, const Pass &pass);
void intfor(const Model &m, Analysis &an, TakeHistory &take, const Pass &pass, std::int32_t &ierr);

// ---- element faults
//
// The loops end a pass with the codes of common/termcodes.hpp: a degenerate frame (-4), a take
// link beyond its law's history table (-1), a non-finite value (-7), a shell layer tangent without
// thickness-normal stiffness (-8), besides those of the element laws.

// Reports a degenerate element found by a geometry routine: unless the pass already has a fault,
// writes a message naming element id and the cause (status 1 zero length, 2 zero orientation
// vector, 3 orientation vector along the element) and notes -4. Returns status.
std::int32_t degenerateElement(ElementFault &fault, std::int32_t id, std::int32_t status);

// Reports a non-finite value found in element id: writes a message naming the element and what
// holds the value (`what`: "end forces", "stiffness", "cell stress", ...) to the listing and the
// screen and returns code(TermCode::nonFinite).
std::int32_t nonFiniteElement(std::int32_t id, std::string_view what);

// True when every value of v is finite.
bool allFinite(Span<const double> v);

// ---- element geometry

// What the geometry routines read of one two-node element: the rows of its two nodes in coord
// (current, 3 values), coord0 (initial, 3) and ddisp (increment, 6), its orientation vectors
// dvec1 and dvec2 (6 each: node 1, node 2), and the user ids of its nodes and of itself.
struct ElemEnds {
  Span<const double> x1, x2, x01, x02, u1, u2, dvec1, dvec2;
  std::int32_t id1 = 0, id2 = 0, id = 0;
};

// The ends of two-node element e (1-based).
ElemEnds elemEnds(const Model &m, const Analysis &an, std::int32_t e);

// Frame of a link, spring or truss: rotation, chord length, local end increments (node 1's six,
// then node 2's six).
struct LinkFrame {
  Mat<6, 6> t;
  double len = 0;
  double du[12] = {};
};

// Frame of a beam. geofib: x the local end positions, d the local end increments, a and b the
// local components of dvec1 and dvec2, h the global rotation increments of both ends. bmgeo: x
// the (mid-increment) end positions, d the global end increments, a and b the orientation vectors
// turned to mid-increment, h the half mean rotation increment at both ends.
struct BeamFrame {
  Mat<6, 6> t;
  double len = 0;
  double x[6] = {}, d[12] = {}, a[6] = {}, b[6] = {}, h[6] = {};
};

// The geometry routines return elrot's status. When it is not 0 the element is degenerate: the
// routine reports it into the pass's fault (degenerateElement) and returns without forming the
// frame; the caller must not use the element's frame. At print level 2 they list the element's
// end increments.

// Fibre beam: ends at coord + ddisp/2 when kanal is not 0, at coord0 when it is 0; T from elrot
// with the sum of the two stored z vectors.
std::int32_t geofib(BeamFrame &g, const ElemEnds &n, std::int32_t kanal, ElementFault &fault,
                    Trace tr);

// Truss and axial member: ends at coord when kanal is not 0, at coord0 when it is 0.
std::int32_t geotru(LinkFrame &g, const ElemEnds &n, std::int32_t kanal, ElementFault &fault,
                    Trace tr);

// Links and springs: frame from coord0 and the stored z vector at the first end, whatever the
// nodes have moved.
std::int32_t lnkgeo(LinkFrame &g, const ElemEnds &n, ElementFault &fault, Trace tr);

// Elastic beam: ends p at coord (kanal not 0) or coord0; T from elrot at p, which the loops
// replace by rotaxes(a, b).
std::int32_t bmgeo(BeamFrame &g, const ElemEnds &n, std::int32_t kanal, ElementFault &fault,
                   Trace tr);

// Turns v1 and v2 (3 values per node, n nodes) in place by the finite rotation theta of each node
// (3 values per node): R = I + a W + b W^2, W w = theta x w, with the truncated series
// a = 1 - s/6 + s^2/120 and b = 1/2 - s/24 + s^2/720, s = |theta|^2, for every angle.
void rotupd(Span<double> v1, Span<double> v2, Span<const double> theta, std::int32_t n);

// Re-forms the orientation vectors of a truss on its current chord (x + u at both ends): dvec1 :=
// (n, n), dvec2 := (m, m) with a = unit(dvec2 node 1 + node 2), c the unit chord, n = unit(a x c),
// m = c x n. Returns 0; 1 (and -4 reported into fault with a message naming element id,
// vectors unchanged) when the vector sum, the chord or a x c has length 1e-8 or less.
std::int32_t trudir(Span<double> dvec1, Span<double> dvec2, Span<const double> x1,
                    Span<const double> x2, Span<const double> u1, Span<const double> u2,
                    std::int32_t id, ElementFault &fault);

// T := blockdiag(R, R) with R = [a x b, a, b] (first three values of a and b).
void rotaxes(Mat<6, 6> &t, Span<const double> a, Span<const double> b);

// ---- large displacements of the beams
//
// Under the analysis controls 1 and 2 the beams (elastic, two-node and three-node fibre beams)
// follow their nodes through displacements and rotations of any size. Each node of a beam carries
// its position and two directors, the local y and z axes of the section there (dvec1 and dvec2,
// dvecq1 and dvecq2: unit and square to each other); within a load increment a node moves by its
// translations and turns by the exact rotation of its rotation increment theta (rotmat). A rigid
// motion of any size strains no beam: the two-node beams measure their deformations in a
// co-rotational frame that follows the element (corot), the three-node beam takes Green's strains
// of its points against its initial configuration (cellstr). The increment of a strain is its
// value at the end of the increment less its value at the start, and the stresses it brings act
// on the end-of-increment configuration. The end forces are the derivative of the work of those
// stresses with respect to the translations and the turns (spins) of the nodes: the moments are
// those about the nodes, conjugate to the nodal moments of the loads.
//
// The derivative of an element's end forces with respect to the translations and the turns of
// its nodes (crstf, qbnlstf with `exact`) is not symmetric. The matrix the solver takes is the
// symmetric part of a matrix built from it, which differs in two terms, each chosen by
// measurement on the roll-ups, elastica, column and helix of tests/decks:
//  - the initial-stress terms take the committed stresses (those of the start of the
//    increment) on the configuration of the pass, the moduli those of the trial state. The
//    first pass of an increment solves from the start of the increment along straight lines:
//    members that turn by theta come out stretched by theta^2 / 2, and the initial-stress terms
//    of those passing axial forces, far beyond the members' Euler loads in slender ones, steer
//    the next pass away: they stiffen the bending of a slender roll-up some 1e5 times, the pass
//    sets its bending off, and a correction across a member stretches it by the square of the
//    correction again. With the trial stresses the roll-ups of members with A = 1e4 and I = 1 do
//    not converge and the half roll-up of three-node beams takes 65 passes for 50; with the
//    committed ones all converge, in 4 to 7 passes an increment. Where the stresses do not
//    change within the increment (a rigid turn) the two coincide;
//  - the turn of the end moments with the element's frame is left out (crfram): that coupling
//    runs one way, from the element's turn to its moments, and its symmetric half weakens the
//    stiffness across the plane of bending under large end moments: at the end of a half
//    roll-up of three-node beams the iteration across the plane shrinks its errors by 0.15 a
//    pass without it and by 0.7 with it, and with it the helix under an end moment does not
//    converge (under tip forces it would save a pass an increment).
// It is taken with respect to the turns, which is what the solver's rotation corrections are
// under large displacements: a pass turns a node by its correction after the rotation of the
// increment so far (addCorrection in the equilibrium iteration). The derivative with respect to
// an added-up rotation vector is this one times the rotation's tangent I + [theta]/2 + ...,
// whose symmetric part makes a stiff member's matrix indefinite.
// In the plane of a planar problem the matrix is therefore the derivative wherever the stresses
// have settled, and the iteration converges as Newton's does near the solution; with rotations
// about several axes the committed stresses and the frame's turn that it leaves out make it
// contract errors by 0.03 to 0.1 a pass near the solution (a cantilever under a skew tip force,
// tests/decks/cantilever-3d-beams.dat).

// c := a x b, and a . b, of three values each.
inline void cross3(const double *a, const double *b, double *c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
inline double dot3(const double *a, const double *b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// r := the rotation by the rotation vector t: r = I + (sin a / a) W + ((1 - cos a) / a^2) W^2,
// a = |t|, W w = t x w.
void rotmat(Mat<3, 3> &r, const double (&t)[3]);
// v := r v for the three values of v.
void rotvec(Span<double> v, const Mat<3, 3> &r);
// t := the rotation vector of the rotation by t followed by the rotation by w (R(w) R(t)); of
// the vectors of that rotation, the one nearest t + w (t + w itself when t and w are parallel).
void rotcompose(double (&t)[3], const double (&w)[3]);

// The nodal vectors of a beam of n nodes (2 or 3) in one configuration: its positions x_1..x_n,
// then its y directors y_1..y_n, then its z directors z_1..z_n (global components).
struct NodeVecs {
  int n = 2;
  double v[9][3] = {};
  int count() const { return 3 * n; }
};

// The co-rotational frame of a two-node beam in a configuration x: r = [r1, r2, r3] with r1 along
// the chord (length len), r2 = unit(p x r1), r3 = r1 x r2, p = (z_1 + z_2)/2 (elrot's frame with
// the sum of the z directors); pl = r^T p (its components p1 and p3; the second is 0). The
// deformations dl: the stretch of the axis, then the rotations thl_a of the ends' triads
// [y_a x z_a, y_a, z_a] against the frame (log of r^T Q_a; 3 each), with ji_a the inverse of
// the tangent of the rotation thl_a (d thl_a = ji_a times the turn of the triad against the
// frame). The stretch of the axis is that of the chord, len - len0, plus the length that the
// bowing of the axis between the ends adds, the cubic of end slopes t_1, t_2 in each plane of
// bending: (len0 / 30) (2 t_1^2 - t_1 t_2 + 2 t_2^2) about local y and about local z (bow).
struct CoRot {
  Mat<3, 3> r;
  double len = 0, len0 = 0, p1 = 0, p3 = 0, bow = 0;
  double thl[2][3] = {};
  Mat<3, 3> ji[2];
  double dl[7] = {};
};
// Forms c; returns 0, or 1 when the chord, 3 when p x r1 has length 1e-8 or less.
std::int32_t corot(CoRot &c, const NodeVecs &x, double len0);
// b (7 x 12) := the derivative of the deformations dl with respect to the translations and the
// turns of the ends.
void crdef(Mat<7, 12> &b, const CoRot &c, const NodeVecs &x);
// f (12, global) := the end forces of the local forces fl = (N, ml_1, ml_2), conjugate to the
// deformations dl, in the configuration x with its frame c.
void crfor(Span<double> f, const CoRot &c, const NodeVecs &x, const double (&fl)[7]);
// The initial-stress terms that crstf adds to B^T kl B: none, the derivative of crfor's forces at
// fixed fl (the exact derivative), or that derivative less the turn of the end moments with the
// frame (as crfram takes it out).
enum class InitialStress { none, all, lessFrameTurn };
// k (12 x 12, global, with respect to the translations and the turns of the ends) := B^T kl B,
// B the derivative of the deformations dl, with the initial-stress terms `terms` added; with all
// of them it is the derivative of crfor's forces, not symmetric.
void crstf(Mat<12, 12> &k, const CoRot &c, const NodeVecs &x, const double (&fl)[7],
           const Mat<7, 7> &kl, InitialStress terms);

// k (6n x 6n, column by column; the two end nodes first) += [m_a] om for the end moments m_a of f
// (6n, global) at every node a, om = R oml the turn of the co-rotational frame c (of the end
// nodes' vectors x) along each dof of the end nodes: the part of a beam's derivative by which its
// end moments turn with its frame, d m_a = om x m_a, taken out of k.
void crfram(Span<double> k, int n, const CoRot &c, const NodeVecs &x, Span<const double> f);

// The motion of a two-node beam within the load increment: its nodal vectors at the start of the
// increment (coord and the stored directors) and at its end (coord + ddisp, the directors turned
// by the exact rotations of the ends' rotation increments), those increments theta (3 per end),
// its initial length len0 (coord0), its co-rotational frames at the start (c0) and the end (c1)
// of the increment, and the rotation t of the end frame (diag(c1.r, c1.r)), in which the end
// forces are listed and stored. The positions are taken from the start of end 1 (a shift that
// no deformation sees): the chord at the end of the increment is the start's chord plus the
// ends' translations, not the difference of two positions that carry the rounding of where the
// element stands; and the stretch of the chord over the increment, (2 c . d + d . d) over the
// sum of the two lengths (c the start's chord, d the increment of end 2 against end 1), is
// formed from the displacements, not as the difference of the two lengths, which a member far
// stiffer than its neighbours would turn into forces far beyond theirs. c1.dl[0] is c0.dl[0]
// plus that stretch and the change of the bowing's share.
struct BeamMotion {
  NodeVecs start, end;
  double theta[6] = {};
  double len0 = 0;
  CoRot c0, c1;
  Mat<6, 6> t;
};
// Forms the motion from the element's ends; 0, or the status of a degenerate frame (the
// element is reported into fault). At print level 2 lists the end increments in the end frame.
std::int32_t beammot(BeamMotion &g, const ElemEnds &n, ElementFault &fault, Trace tr);

// The small-displacement beam in the co-rotational frame of the motion m: its local frame at the
// initial, straight configuration (t the identity, ends at 0 and len0 along x, directors y and z)
// and the increment of its local end displacements over the increment, (0, 0, 0, dthl_1, dl, 0,
// 0, dthl_2) with dl and dthl the increments of the deformations.
BeamFrame crlocal(const BeamMotion &m);
// The local forces fl (7) and matrix kl (7 x 7) of the deformations from the local end forces f
// (12) and matrix k (12 x 12) of the small-displacement beam: their terms 7, 4-6, 10-12.
void crpick(double (&fl)[7], Span<const double> f);
void crpick(Mat<7, 7> &kl, const Mat<12, 12> &k);

// ---- general elastic beam

// Section rigidity D from E, G and the property's real record w (the PropReal section words Area
// to ShearZ); every entry not listed is 0.
void dmatbm(Mat<6, 6> &d, double e, double g, Span<const double> w);

// S w = v x w: writes the six terms off the diagonal and leaves the diagonal as it is.
void skew3(Mat<3, 3> &s, Span<const double> v);

// Tangent stiffness k of the elastic beam under small displacements, in global components: x the
// end positions, t the frame. L B^T M B with B = B0 / (L/2) and M = T D T^T.
void propstf(Mat<12, 12> &k, double e, double g, Span<const double> w, Span<const double> x,
             const Mat<6, 6> &t, std::int32_t id, Trace tr);

// End forces f (12, local components) and total section strains s (6) of the elastic beam under
// small displacements: du the global end increments, strain the committed section strains.
void propfor(Span<double> f, Span<double> s, double e, double g, Span<const double> w,
             Span<const double> du, Span<const double> x, Span<const double> strain,
             const Mat<6, 6> &t, Trace tr);

// Co-rotational end forces of the elastic beam, which no path reaches. With the end positions x
// + the translations of du, v half the chord and r half the rotation difference of the ends:
// rotational strains (r . (to + tn) column c) / (2 alp) and translational strains (to column s) .
// w, w = B0^T du / alp, B0 (12 x 6) holding -/+1/2 for the ends' translations and rotations and
// half of S(v) (S(v) a = v x a) in the rotation rows, each plus strain0; the section forces
// D strain (dmatbm) turned by tn give fg = 2 B0 g (12, global) and fn the four triples of fg in
// the tn frame. to, tn: the element frame at the start and end of the step (columns the axes).
// Lists B0, the section forces and fg on every call; more at print levels 2 and 3.
void timmat(Span<double> fg, Span<double> fn, Span<double> strain, double e, double g,
            Span<const double> w, Span<const double> du, Span<const double> x, const Mat<3, 3> &to,
            const Mat<3, 3> &tn, Span<const double> strain0, double alp, std::int32_t id, Trace tr);

// ---- general truss (types 11 and 111) and axial member (type 50)

// What a truss reads of its property and of the materials: integer words 1, 2 and 3 the
// material indices of its axial, y-shear and z-shear components (below 1: no such component),
// real word 1 the area, 8 and 9 the shear factors; the material types and rows (lmreal values
// each, field 1 E, field 2 G).
struct TrussData {
  Span<const std::int32_t> ip;
  Span<const double> rp;
  Span<const std::int32_t> mtype;
  Span<const double> rmtab;
  std::int32_t lmreal = 23;
};

// Tangent stiffness of a general truss in element axes, from the local end increments du of the
// load increment (12) and the chord length len; k must come cleared. The axial component takes
// E in the first pass of an increment (iter < 2) and the tangent of its law's trial state
// otherwise; each shear component its G, or the tangent of its shear law (types 10, 15, 19) from
// the second pass on. kin is the kinematics flag (kanal for type 11, 0 for type 111): not 0 adds
// the transverse term to the axial strain increment, 2 forms the axial block on the current
// chord with the initial-stress terms. Writes no state. Returns 0, or 1 when kin is 2 and the
// current chord has length 1e-8 or less: the element is then reported as degenerate (-4, see
// degenerateElement) and k is left cleared.
std::int32_t trumat(Mat<12, 12> &k, const TrussData &d, const TrussState &st, Span<const double> du,
                    double len, std::int32_t iter, std::int32_t kin, std::int32_t id,
                    ElementFault &fault, Trace tr);

// End forces f (12, element axes) of a general truss for the increments du: the trial stresses
// of the three components from their committed state st (the axial one by its material law, the
// shear ones by their shear law or linearly with G), N = A s, Vy = ky A ty, Vz = kz A tz. With
// `large` not 0 (kanal for type 11, 0 for type 111) the axial strain carries the transverse
// term and N acts along the current chord. The trial state holds the new stresses, codes and
// histories, the total strains with their increments, and the small-displacement end forces
// that a commit keeps. Returns 0, or 1 when `large` is not 0 and the current chord has length
// 1e-8 or less (reported as degenerate, f and the trial state untouched).
std::int32_t trufor(Span<double> f, const TrussData &d, const TrussState &st, TrussState &trial,
                    Span<const double> du, double len, std::int32_t large, std::int32_t id,
                    ElementFault &fault);

// Axial member: acts on the local dof dof = integer word 1 (1 to 6) of its property, with real
// words 1 E, 2 E2 (slope beyond a limit), 4 area A, 5 sy (half the elastic range); its spring
// row holds the words SpringWord::Axial names.

// Stiffness A m / len at (dof, dof), (dof+6, dof+6) and minus it at (dof, dof+6), (dof+6, dof),
// where m is E in the first pass of an increment and otherwise E or the slope word as the two
// branch words of the committed state c say. Returns 0, or 1 when the dof word is not 1 to 6
// (reported into fault as -4, nothing formed).
std::int32_t extrk(Mat<12, 12> &k, double len, Span<const std::int32_t> ip, Span<const double> rp,
                   const SpringState &c, std::int32_t iter, std::int32_t id, ElementFault &fault);

// End forces of the axial member: a bilinear law with moving limits on the strain increment
// (du(dof+6) - du(dof))/len from the committed state c; the trial state t holds the new total
// strain, stress, limits and state, and E in a slope word that was not positive. Every force pass
// keeps the trial state and the slope word (SpringWord::Axial::kEveryPass). Returns 0, or 1 for a
// dof word that is not 1 to 6 (as extrk; f zero, t untouched).
std::int32_t extrfor(Span<double> f, Span<const double> rp, Span<const std::int32_t> ip,
                     Span<const double> du, double len, const SpringState &c, SpringState &t,
                     std::int32_t id, ElementFault &fault);
// What a commit keeps of the trial state t and forces f: every increment starts from zero
// stress, so the stress and the slope word go back to zero and the member adds no force (-0 at
// dof, +0 at dof + 6).
void extrCommit(SpringState &t, Span<double> f, Span<const std::int32_t> ip);

// ---- springs, gaps and links
//
// One-dof elements act on the local dof d of both ends (property integer word 1, 1..6; the gap on
// dof 1): stiffness k at (d, d) and (d+6, d+6), -k at (d, d+6) and (d+6, d); end forces -F at d
// and +F at d + 6, all other terms 0. ul holds the 12 local end increments of the load increment
// (lnkgeo) and the deformation increment is ul(d+6) - ul(d). ip and rp are the property's integer
// and real records. A kernel reads the committed state c of the element's spring row (SpringWord
// names its words per family) and a force routine writes its trial state into t, which comes as
// a copy of c; the force loop keeps the words the family keeps in every pass and, in a commit
// pass, the whole trial state and the end forces as the committed ones (elfor). A dof word
// outside 1..6 forms nothing (the readers refuse it). Stiffness routines add into k, which the
// caller cleared.

// Six-dof linear spring: K = [[S, -S], [-S, S]], S = diag(p1..p6) with S(2,6) = S(6,2) = -p7 and
// S(3,5) = S(5,3) = p8. Clears k first.
void scalk(Mat<12, 12> &k, Span<const double> rp);
// Nodal spring (nspr): k = p2 f (times p3 on the elastic trial branch), f the stiffness factor of
// the curve (nsptab rows per column of nsptb) at the amplitude max(|nsst2 + du|, nsst1).
void nsprk(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp, const SpringState &c,
           std::int32_t nsptab, Span<const double> nsptb, Span<const double> ul);
// Nodal spring force fl (12): steps from the committed branch; the trial state holds the new
// amplitude, deformation, force and branch.
void nsprf(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp, std::int32_t nsptab,
           Span<const double> nsptb, Span<const double> ul, const SpringState &c, SpringState &t);
// Gap: k = p2 on dof 1 while it is closed.
void gapk(Mat<12, 12> &k, Span<const double> rp, std::int32_t closed);
// Gap force: closed (1) once the axial distance c.distance + du is p1 or less, open (0)
// otherwise; a gap that stays closed adds k times the shortening to its committed force elfor(1).
// The trial state holds the new distance and status. id: for the debug line.
void gapf(Span<double> fl, Span<const double> rp, Span<const double> ul, Span<const double> elfor,
          const GapState &c, GapState &t, std::int32_t id, Trace tr);
// Links with play (pcca, pivo): stiffness from their laws on copies of the committed state.
void pccastf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, Span<const double> ul);
void pivostf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, Span<const double> ul);
// oons link: the slope of the committed branch in the first pass of an increment (iter 1), of the
// trial branch of the last force pass later; branches beyond 2 the secant to the reversal point.
void oonsstf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, std::int32_t iter);
// dans link: the second slope in the first pass; later by the trial branch of the last force pass.
void dansstf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, std::int32_t iter);
// take link: the tangent of the law its force follows, by the law selector (the integer part of
// p6): takelw3 for 2 on spring row `row`, takelw2's step without the operator pause for 3,
// takelw1 otherwise.
void takek(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp, const SpringState &c,
           Span<const double> ul, TakeHistory &take, std::int32_t row);
// take link: the elastic slope of its law (Fy / dy; takelw2's middle slope).
void takeElastic(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp);
// Link forces fl (12) and trial states: pcca, pivo and take step their law (SpringWord::Law),
// oons and dans walk their branches (SpringWord::Oons, SpringWord::Dans).
void pccafor(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
             Span<const double> ul, const SpringState &c, SpringState &t);
void pivofor(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
             Span<const double> ul, const SpringState &c, SpringState &t);
void oonsfor(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
             Span<const double> ul, const SpringState &c, SpringState &t);
void takefor(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
             Span<const double> ul, const SpringState &c, SpringState &t, TakeHistory &take,
             std::int32_t row);
void dansf(Span<double> fl, Span<const std::int32_t> ip, Span<const double> rp,
           Span<const double> ul, const SpringState &c, SpringState &t);

// The trial state of a spring, gap or link element: its spring row or its gap row, as its kind
// has one.
struct LinkTrial {
  SpringState spring;
  GapState gap;
};

// The loops' entries for the spring, gap and link types (1, 3, 5, 6, 7, 8, 9, 33) of element e
// with property p and state row r. lnkstf forms the local matrix into k (cleared by the caller);
// it returns false, with the fault reported into `fault`, when the element must be left out.
// `predicted`: the pass forms the stiffness at the last increment's deformations (the first pass
// of an increment that carries forces only), where a take link takes its elastic slope.
// lnkfor forms the 12 local end forces f and the trial state t from the committed state of the
// element's row, and returns 0 or an error code. The force loop then puts back what the pass
// keeps: lnkkeep the trial words that the kind keeps in every pass, lnkcommit (a commit pass)
// the whole trial state and f as the committed end forces. `take` holds the history of the
// degrading take law.
bool lnkstf(Mat<12, 12> &k, const Model &m, const Analysis &an, TakeHistory &take, std::int32_t e,
            std::int32_t type, std::int64_t p, std::int64_t r, std::int32_t iter, bool predicted,
            Span<const double> ul, ElementFault &fault);
std::int32_t lnkfor(Span<double> f, LinkTrial &t, const Model &m, const Analysis &an,
                    TakeHistory &take, std::int32_t e, std::int32_t type, std::int64_t p,
                    std::int64_t r, Span<const double> ul, Trace tr);
void lnkkeep(const LinkTrial &t, const Analysis &an, std::int32_t type, std::int64_t r);
void lnkcommit(const LinkTrial &t, Span<const double> f, const Analysis &an, std::int32_t e,
               std::int32_t type, std::int64_t r);

// ---- rubber bearing (nsp2, type 4)
//
// The bearing acts in the local direction d (1..6, the direction word) of a two-node link; ul holds
// the 12 local end increments of the step, the deformation increment is ul(d+6) - ul(d). Its spring
// row r holds the words SpringWord::Bearing names: the largest deformation reached (nsst1), the
// accumulated deformation (nsst2), the force (nsst3), the loop's branch points and the state
// code. The property reals are the area (word 1), the rubber thickness (2), and the bearing kind,
// rubber grade and unit code (3, 4, 5: each the integer part of the word + 0.1).

// Stiffness k of the step from the committed state c, placed at (d, d), (d+6, d+6) and -k at
// (d, d+6), (d+6, d) of the cleared matrix k.
void nsp2stf(Mat<12, 12> &k, Span<const std::int32_t> ip, Span<const double> rp,
             const SpringState &c, Span<const double> ul);

// The step of a bearing force pass: its tangent, its deformation increment and the law's
// position after it, which the commit's listing lines show.
struct BearingStep {
  double ek = 0.0, du = 0.0, u = 0.0;
};
// End forces f (12, local): -F at d, +F at d+6, 0 elsewhere, and the trial state t (nsst2 grown
// by the increment).
BearingStep nsp2f(Span<double> f, Span<const std::int32_t> ip, Span<const double> rp,
                  Span<const double> ul, const SpringState &c, SpringState &t);
// The two listing lines of a bearing whose trial state t the pass has committed.
void nsp2Committed(const SpringState &t, const BearingStep &step);

// ---- two-node fibre beam
//
// The beam is a degenerated solid: x(xi, eta, zeta) = sum over the ends a of N_a(xi) [X_a +
// (b/2) eta V1_a + (h/2) zeta V2_a], N_1 = (1 - xi)/2, N_2 = (1 + xi)/2, in the element frame of
// geofib (X the local end positions, V1 and V2 the local components of the stored orientation
// vectors at both ends). Every cell of the section is one point at mid-length (xi = 0, y and z
// its centroid) with the weight area x 8 det / (b h). B (3 x 12, rows exx, gxy, gxz; columns u,
// v, w, theta-x, theta-y, theta-z of end 1, then end 2) gives the cell strains of the local end
// increments. Fibre-cell state rows are 1-based: cell c of a record whose first cell is c0 lies
// on row row0 + c0 + c of an element whose state word (lpros word 2) is row0.

// What the fibre-beam routines read of one section: the property's integer record (words 1
// blocks nb, 2 decks nd, 4 block records before the first, 6 section kind, 8 cells before the
// first), its real record (8, 9, 10 shear factors, 11 width b, 12 height h), the block records
// (4 words each: two division counts, cells of the section before the record, kind x 1000000 +
// material index), the cell table (6 words each: y, z, area, wy, wz, wn) and the materials.
struct FibreTables {
  Span<const std::int32_t> ip, isblk, mtype;
  Span<const double> rp, celtb, rmtab;
  std::int32_t lmreal = 23;
  // Cell k of the cell table.
  CellView<const double> cell(std::int64_t k) const { return {celtb, k}; }
};
FibreTables fibreTables(const Model &m, std::int64_t prop);

// Section record rec (1-based) of a fibre section: its division counts nt and nw and its ncell
// cells, the number c0 of the section's cells before it, and its material (type and row).
struct FibreRecord {
  std::int32_t nt = 0, nw = 0;
  std::int64_t ncell = 0, c0 = 0;
  std::int32_t type = 0;
  Span<const double> row;
};
FibreRecord fibreRecord(const FibreTables &t, std::int32_t rec);

// Fibre-cell point state (committed) with the strain load of the current increment, which the
// element routines only read; the same, read only.
using FibreCells = CellPoints<double, std::int32_t, const double>;
using FibreCellsIn = CellPoints<const double, const std::int32_t, const double>;

// What the fibre-cell integrator (cellint.hpp) runs:
// - iter: the stiffness pass's iteration (below 2: the moduli (E, G, G));
// - laws: whether the laws of a force pass act (0: the elastic step from the committed stress);
// - commit: whether a force pass stores the trial states: the element loop's commit, which the
//   integrator makes at each cell point once the point's work is done;
// - older: the older forms (no imposed strain, no cell factor, the state code kept by the
//   elastic step, every record of a stiffness pass integrated whatever its modulus);
// - id, tr: the element and its print level.
struct CellRun {
  std::int32_t iter = 0;
  std::int32_t laws = 0;
  bool commit = false;
  bool older = false;
  std::int32_t id = 0;
  Trace tr{};
};
// The run of a force pass of the element loops over fibre beams, for element id.
inline CellRun cellForces(const Pass &pass, std::int32_t id) {
  return CellRun{.laws = pass.mode == MaterialMode::laws ? 1 : 0,
                 .commit = pass.commit,
                 .id = id,
                 .tr = pass.trace};
}
FibreCells fibreCells(const Analysis &an);

// c_k := a_k x b_k for the n vectors of 3 values.
void crossv(Span<double> c, std::int32_t n, Span<const double> a, Span<const double> b);

// For every k of the n vectors: sa_k and sb_k (3 x 3, column by column, 9 values each) with
// sa_k w = w x a_k, sb_k w = w x b_k. The diagonal terms are left as they are (callers pass
// zeros).
void skewm(Span<const double> a, Span<const double> b, Span<double> sa, Span<double> sb,
           std::int32_t n);

// In every node block of B (3 x 6n, column by column): the gxy terms of the v and theta-z
// columns times sqrt(ky), the gxz terms of the w and theta-y columns times sqrt(kz), the gxy and
// gxz terms of the theta-x column times sqrt(kt).
void shrfac(Span<double> b, double ky, double kz, double kt, std::int32_t n);

// Jacobian of the cell point (y, z) at mid-length: its rows g1 = (X_2 - X_1 + y (V1_2 - V1_1) +
// z (V2_2 - V2_1))/2, g2 = (b/4)(V1_1 + V1_2), g3 = (h/4)(V2_1 + V2_2) and det = g1 . (g2 x g3).
// When det > 1e-7: jinv(i, m) = d(xi_m)/d(x_i) (the natural-coordinate gradients in its
// columns), and the gradient sets of end 1 (d1) and end 2 (d2), column 1 grad N_a, 2 grad(N_a
// y), 3 grad(N_a z) in the element frame. Otherwise writes the message, sets status to -5 and
// leaves jinv, d1 and d2 as they were. A successful call leaves status unchanged.
void celjac(Mat<3, 3> &jinv, double &det, Mat<3, 3> &d1, Mat<3, 3> &d2, Span<const double> x,
            double b, double h, double y, double z, Span<const double> v1, Span<const double> v2,
            std::int32_t &status);

// The gradient sets of celjac from the natural-coordinate gradients jinv: for end 1 grad N_1 =
// -grad xi / 2, grad(N_1 y) = -y grad xi / 2 + (b/4) grad eta, grad(N_1 z) = -z grad xi / 2 +
// (h/4) grad zeta, for end 2 the same with +1/2. Linear in jinv.
void celgrad(Mat<3, 3> &d1, Mat<3, 3> &d2, const Mat<3, 3> &jinv, double b, double h, double y,
             double z);

// Strain-displacement matrix of a cell from the gradient sets of both ends and the skew
// matrices sa, sb of skewm (two ends, 18 values each): the strains exx, gxy, gxz of u = sum N_a
// [u_a + y (theta_a x V1_a) + z (theta_a x V2_a)]. Every term is written.
void b0fib(Mat<3, 12> &b, const Mat<3, 3> &d1, const Mat<3, 3> &d2, Span<const double> sa,
           Span<const double> sb);

// Adds the warping terms of a cell of a thin-walled section (torsion terms wy, wz) to the
// rotation columns of B, from jinv of celjac, the section extents b and h, the local end
// positions x and c = V1 x V2 at both ends; n = 2.
void fibwarp(Mat<3, 12> &bm, const Mat<3, 3> &jinv, double b, double h, double wy, double wz,
             Span<const double> x, Span<const double> c, std::int32_t n);

// Displacement gradient G (9 x 12): row 3(j - 1) + i holds d u_i / d x_j of the interpolated
// displacement per degree of freedom. Lists G at print level 3.
void gmatbm(Mat<9, 12> &g, const Mat<3, 3> &d1, const Mat<3, 3> &d2, Span<const double> sa,
            Span<const double> sb, Trace tr);

// Initial-stress terms of a cell point of an n-node beam: for the node blocks k <= l and every
// column p of block k and q of block l, ks(p, q) += w [sxx (gx_p . gx_q) + txy (gy_p . gx_q +
// gx_p . gy_q) + txz (gz_p . gx_q + gx_p . gz_q)], gx, gy, gz the rows 1-3, 4-6, 7-9 of G (9 x 6n)
// and sig = (sxx, txy, txz). ks is 6n x 6n, column by column.
void geostf(Span<double> ks, Span<const double> g, Span<const double> sig, double w,
            std::int32_t n);

// Second-order rotation terms of a cell point: for each end k with sa = d_k(1,2) txz and sb =
// d_k(1,3) txz, adds w (a_x sa + b_x sb)/2 at (1,3), -w (a_z sa + b_z sb) at (2,2) and
// w (a_y sa + b_y sb)/2 at (2,3) of the end's rotation block (upper triangle), a and b the local
// orientation vectors of the end.
void ksrot(Mat<12, 12> &ks, const Mat<3, 3> &d1, const Mat<3, 3> &d2, Span<const double> sig,
           Span<const double> a, Span<const double> b, double w);

// The committed state of the component of fibre-cell point r (1-based row) that carries its
// law: the normal one, the second shear one for material type 10.
MatState cellLaw(const FibreCellsIn &c, std::int64_t r, std::int32_t mtype);

// Trial stresses sig (3) of one fibre-cell point from its committed stresses sigOld (3) and the
// strain increment deps (3), and the trial state of its law component, returned, from that
// component's committed state `old` (cellLaw): the shear stresses elastic with G (field 2) and
// the normal one by matstr; for material type 10 the normal and first shear stress elastic (E,
// G) and the second shear stress by the table law shrtab. ierr: as matstr leaves it (-9 of the
// trilinear laws).
MatState celstr(Span<double> sig, Span<const double> sigOld, const MatState &old,
                Span<const double> deps, Span<const double> row, std::int32_t mtype,
                std::int32_t &ierr);

// Moduli dm and trial stress sig of fibre-cell point r (1-based row) for the strain increment
// de: iter < 2 the moduli (E, G, G) of the material row and the committed stress plus their step;
// otherwise the trial state of celstr from the committed state and the tangents of that state,
// (E, G, shrtabt) for material type 10 and (mattan, G, G) for the others. ierr: as celstr
// leaves it. No state is written.
void celtan(double (&dm)[3], double (&sig)[3], const FibreCellsIn &c, std::int64_t r,
            Span<const double> row, std::int32_t type, const double (&de)[3], std::int32_t iter,
            std::int32_t &ierr);

// Trial state (sig, hist, cstat) of fibre-cell point r (1-based row) in a force pass for the
// mechanical strain increment de: pass 0 the elastic step with E and G from the committed stress,
// keeping the committed state code and history when `keep` is set and with state 0 and zero
// history otherwise; pass 1 celstr. ierr: as celstr leaves it.
void celtri(double (&sig)[3], double (&hist)[4], std::int32_t &cstat, const FibreCells &c,
            std::int64_t r, Span<const double> row, std::int32_t type, const double (&de)[3],
            std::int32_t pass, bool keep, std::int32_t &ierr);
// Commits the trial state of cell point r and adds the kinematic strain eps to its total strain.
void celcom(const FibreCells &c, std::int64_t r, const double (&sig)[3], const double (&hist)[4],
            std::int32_t cstat, const double (&eps)[3]);
// Lists the three rows of a strain-displacement matrix: the row number, "=>" and its terms.
void listB(const Mat<3, 12> &b);
void listB(const Mat<3, 18> &b);

// The ultimate-strain test of a cell point of material type 1, 2 or 3 on its stored normal strain
// eps: below -(field 6 of the material row) sets ierr to -10, above field 7 to -11, each with its
// message naming element id after `label` (" elid=" or " elem="). Other types are not tested.
void ultstr(double eps, Span<const double> row, std::int32_t type, std::string_view label,
            std::int32_t id, std::int32_t &ierr);

// Local tangent stiffness K (full, symmetric) of a fibre beam under small displacements from the
// frame of geofib, summed over the cells of the records whose material has |E| > 0 (the
// fibre-cell integrator, cellint.hpp). iter < 2: the moduli (E, G, G); otherwise the tangents of
// the cells' trial states (celstr from the committed state and the strain increment of the force
// pass, (B du - eicel) x eacel); the moduli times the row's eacel. k and ks must come cleared; ks
// stays zero. No cell state is written; a cell whose Jacobian fails is left out after the message.
// fibmat forms Ks with kanal 2 from ksrot and geostf of the trial stresses.
void sfibmat(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
             const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t kanal,
             std::int32_t id, Trace tr);
// The stresses whose end forces a stiffness pass of a beam under large displacements adds.
enum class CellStress : std::int8_t { committed, trial };
// The fibre beam under large displacements, in its co-rotational frame (crlocal's g): the local
// tangent k of sfibmat (kanal 0, k cleared on entry, full and symmetric on return) and, from the
// same pass over the cells, the local end forces f (12, cleared on entry) of the cells' committed
// stresses or of their trial stresses, whose derivative the initial-stress terms take.
void sfibcr(Mat<12, 12> &k, Span<double> f, std::int64_t row0, const BeamFrame &g,
            const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t id,
            Trace tr, CellStress stress);
// The older form that only the uncalled loop stifbm reaches: every record with cells is
// integrated whatever its modulus, no eacel factor, no traces at print levels 1 and 2.
void fibmat(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
            const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t kanal,
            std::int32_t id, Trace tr);

// Local end forces f (12) of a fibre beam: every cell of the records whose material has E not 0
// adds B^T sigma w, sigma the trial stress of the cell for the strain increment (B du - eicel)
// x eacel: elastic from the committed stress with state 0 and zero history when pass is 0,
// celstr otherwise. commit > 0 stores the trial state and adds B du to epcel. Cells of material
// types 1, 2, 3 whose committed normal strain lies beyond the ultimate strains set ierr to -10
// (compression) or -11 (tension) and the loop goes on. A failed cell Jacobian sets -5 and the
// cell is left out. With pass 1 a non-zero ierr after a cell's stress step ends the element at
// once (message " elid="), the cell neither added nor stored. ierr is only ever set here.
void sfibfor(Span<double> f, std::int64_t row0, const BeamFrame &g, const FibreTables &t,
             const FibreCells &c, const CellRun &run, std::int32_t &ierr);
// The older form that only the uncalled loop intfor reaches: no imposed strains (strain
// increment B du), the committed state code kept with pass 0, other print levels and texts.
void fibfor(Span<double> f, std::int64_t row0, const BeamFrame &g, const FibreTables &t,
            const FibreCells &c, const CellRun &run, std::int32_t &ierr);

// Strain-displacement matrix of a straight two-node beam of length len at xi for a fibre at
// (y, z) with torsion terms wy, wz (rows exx, gxy, gxz). Writes only its own terms.
void bmatst(double len, double xi, double y, double z, double wy, double wz, Mat<3, 12> &b);

// Seven-row strain-displacement table of a straight two-node beam at xi for a fibre at (y, z).
// Writes only its own terms.
void b7lin(Mat<7, 12> &b, double len, double xi, double y, double z);

// Force of one cell of a straight two-node beam of length len at mid-length: f += area len
// B^T sig, B = bmatst at xi = 0 after shrfac with the factors ky, kz, kt.
void celfor0(Span<double> f, double y, double z, double area, double wy, double wz, double len,
             double ky, double kz, double kt, Span<const double> sig);

// ---- Gauss-Legendre rules of the three-node beams

// The 1-, 2- and 3-point Gauss-Legendre rules: point i of the n-point rule has the weight
// w[i - 1][n - 1] and the abscissa x[i - 1][n - 1]. The 2-point rule is -0.5773502691896,
// +0.5773502691896 (13 digits) with weights 1; the 3-point rule is stored in the order minus,
// plus, centre. Entries beyond a rule's points are 0.
struct Gauss3Rules {
  double w[3][3] = {};
  double x[3][3] = {};
};

// Fills the rules.
void gauss3(Gauss3Rules &g);

// ---- three-node fibre beam
//
// A quadratic beam: end 1 at xi = -1, end 2 at xi = +1, the middle node at xi = 0, with N =
// (xi (xi - 1)/2, xi (xi + 1)/2, 1 - xi^2). Each node carries its position X_a and two directors
// V1_a, V2_a (dvecq1, dvecq2: the local y and z axes at the node). A material point of the section
// at (y, z) lies at x = sum N_a [X_a + y V1_a + z V2_a]; the natural section coordinates are
// deta = 2y/b and dzeta = 2z/h (b, h the property reals 11 and 12), so y = (b/2) deta. The
// element is integrated at the two stations of the two-point rule; at each station every cell of
// the section is one point with its own state row: cell c of a record whose first cell is c0 has
// the rows row0 + 2 (c0 + c - 1) + ip at station ip = 1, 2, row0 the beam's state word (lproqb
// word 2). Element vectors are 18 values, six per node (u, v, w, theta-x, theta-y, theta-z) in
// the node order above.

// Quadratic shape functions N and their derivatives dn at xi.
void shpq3(double (&n)[3], double (&dn)[3], double xi);

// The stations and weights of the two-point rule (column 2 of the gauss3 table).
struct QbRule {
  double xi[2] = {}, w[2] = {};
};
QbRule qbRule(const Gauss3Rules &g3);

// Section terms at (xi, deta, dzeta): n the shape functions and s (3 x 9) one 3 x 3 block per node
// (columns 3(a-1)+1 .. 3a) of the derivatives by (xi, eta, zeta) (rows) of N_a, N_a deta and
// N_a dzeta (columns): (dN_a, 0, 0), (deta dN_a, N_a, 0), (dzeta dN_a, 0, N_a).
void shpqb(double (&n)[3], Mat<3, 9> &s, double xi, double deta, double dzeta);

// Local axes at xi of a beam through the positions x (3 per node) with the reference vector v:
// the columns of r are e1 = unit(sum dN_a X_a), e2 = unit(v x e1), e3 = e1 x e2. Returns 0, or 1
// when the tangent, 2 when v, 3 when unit(v) x e1 has length 1e-8 or less (r not written).
std::int32_t qbaxes(Mat<3, 3> &r, Span<const double> v, Span<const double> x, double xi);

// Frame of a station xi: t = diag(R, R), R with the columns e1 = unit(g1), e2 = unit(g3 x g1),
// e3 = e1 x e2, where g1 = sum dN_a X_a is the tangent of the axis and g3 = (h/2) sum N_a V2_a
// the interpolated second director (x, v2: 3 per node). Returns 0, or 1 when g1, 2 when g3, 3 when
// unit(g3) x e1 has length 1e-8 or less (t not written).
std::int32_t qbgeom(Mat<6, 6> &t, double xi, Span<const double> x, Span<const double> v2, double h);

// What the three-node element routines read of one beam: the node positions x (3 per node: coord,
// plus the translations of ddisp when kanal is not 0), the nodal increments d (6 per node, global)
// and the directors a = dvecq1, b = dvecq2 of the beam (3 per node, global). Under large
// displacements (`large`) also the positions xs at the start of the increment (coord) and the
// beam's initial positions x0 (coord0) and directors a0, b0 (qbref).
struct QbeamNodes {
  double x[9] = {}, d[18] = {}, a[9] = {}, b[9] = {};
  bool large = false;
  double xs[9] = {}, x0[9] = {}, a0[9] = {}, b0[9] = {};
};

// The positions, increments and directors of three-node beam e (1-based); large under the
// analysis controls above 0. `atStart`: the increment taken as zero (the beam at the start of
// the increment). Returns the status of qbref for an initial configuration whose axes cannot be
// formed (q then incomplete).
std::int32_t qbNodes(QbeamNodes &q, const Model &m, const Analysis &an, std::int32_t e,
                     std::int32_t kanal, bool large, bool atStart = false);

// The initial directors of a three-node beam at the positions x (3 per node) with the orientation
// vector v: a (local y) and b (local z), 3 per node, as qbdir sets them. Returns 0 or the status
// of qbaxes (a and b then incomplete).
std::int32_t qbref(double (&a)[9], double (&b)[9], Span<const double> x, Span<const double> v);

// What the cell loop of a station reads, all in the station's frame: t = diag(R, R) of qbgeom,
// the node positions x, the directors a and b (3 per node), the nodal increments d (6 per node),
// v3 = a x b per node and the skew matrices sa, sb of the directors (skewm, 9 per node).
struct QbStation {
  Mat<6, 6> t;
  double x[9] = {}, a[9] = {}, b[9] = {}, d[18] = {}, v3[9] = {}, sa[27] = {}, sb[27] = {};
};
// The station xi of the beam q with the section depth h. Returns the status of qbgeom (s is
// complete only for 0).
std::int32_t qbstation(QbStation &s, const QbeamNodes &q, double xi, double h);

// A cell point of station st: the gradients gx of its section terms, the inverse Jacobian, its
// determinant and its B of b0qb (without warping terms and shear factors).
struct QbCell {
  Mat<3, 9> gx;
  Mat<3, 3> jinv;
  double det = 0;
  Mat<3, 18> bm;
};
// The cell point at the section coordinates (y, z) of station xi (section extents b, h). A
// failed Jacobian counts in ierr, unless ierr holds another code (a law's or an ultimate-strain
// code), which stands. Returns false when the point is to be left out: its Jacobian failed, or a
// count of failed Jacobians stands in ierr.
bool qbcell(QbCell &p, const QbStation &st, double xi, double y, double z, double b, double h,
            std::int32_t &ierr);

// Jacobian of the point mapping at the section terms s of n nodes (2 or 3; x, v1, v2 hold 3 values
// per node): rows d x / d xi = sum [S_a(1,1) X_a + (b/2) S_a(1,2) V1_a + (h/2) S_a(1,3) V2_a],
// likewise d x / d eta (row 2 of S) and d x / d zeta (row 3), and det = its determinant. When det
// > 1e-7: jinv = J^-1 (jinv(i, m) = d xi_m / d x_i) and gx = jinv s, the gradients by (x, y, z) of
// the section terms. Otherwise adds 1 to ierr and writes the message; jinv and gx are left as
// they were. A successful call leaves ierr as it was.
void qbjacob(Mat<3, 3> &jinv, double &det, Mat<3, 9> &gx, std::int32_t n, const Mat<3, 9> &s,
             Span<const double> x, double b, double h, Span<const double> v1, Span<const double> v2,
             std::int32_t &ierr);

// Strain-displacement matrix (rows exx, gxy, gxz) of a cell point from the gradients gx of
// qbjacob and the skew matrices sa, sb (skewm, three nodes): the strains of u = sum N_a [u_a +
// (b/2) deta (theta_a x V1_a) + (h/2) dzeta (theta_a x V2_a)]. Every term is written.
void b0qb(Mat<3, 18> &bm, double b, double h, const Mat<3, 9> &gx, Span<const double> sa,
          Span<const double> sb);

// Displacement gradient of the same field: row 3(m-1)+i holds d u_i / d x_m per degree of freedom.
// Every term is written. Lists the first six columns of each row at print level 3.
void gmatqb(Mat<9, 18> &g, double b, double h, const Mat<3, 9> &gx, Span<const double> sa,
            Span<const double> sb, Trace tr);

// Warping terms of a cell (wn, wy, wz of the cell table) of a thin-walled section, added to the
// rotation columns of bm: dxidx := 1 / sum dN_a X_a,x (x in the station's frame); column a of g
// := jinv (wn d2N_a, (b/2) wy dN_a, (h/2) wz dN_a); with c_a = V3_a dxidx (v3: V1 x V2 per node)
// column theta-x of node a gets g_a c_a,x in its three rows, theta-y g_a,x c_a,y in row gxy and
// theta-z g_a,x c_a,z in row gxz.
void qbwarp(Mat<3, 18> &bm, Mat<3, 3> &g, Span<const double> v3, double &dxidx,
            const Mat<3, 3> &jinv, double xi, double b, double h, double wn, double wy, double wz,
            Span<const double> x);
// The gradient of the same warping displacement: adds V3_a,k g_a,j dxidx to d u_k / d x_j of the
// column theta-k of node a.
void qbwarpg(Mat<9, 18> &gd, const Mat<3, 3> &g, Span<const double> v3, double dxidx);

// Tangent stiffness k (18 x 18, global components, full and symmetric) of a three-node fibre beam:
// at each station the cells of the records whose material has E not 0 (the fibre-cell integrator,
// cellint.hpp), each with B of its point (b0qb, the warping terms when ip(6) > 0, then shrfac) and
// the moduli (E, G, G) when iter < 2, otherwise the tangents of its trial state (celstr from the
// committed state and the strain increment of the force pass, (B d_loc - eicel) x eacel); the
// moduli times the row's eacel. Each station's matrix is turned to global axes and added. A beam
// that follows large displacements (q.large) takes qbnlstf instead, with its initial-stress terms
// under kanal 2. No cell state is written. ierr: a cell Jacobian not above 1e-7 adds 1 (and every
// later cell is skipped); a material law stores its code (-9) and the cells go on. Returns 0, or
// the status of qbgeom for a degenerate station frame, which is reported (see degenerateElement); k
// is then incomplete.
std::int32_t sfibqmat(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                      const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                      std::int32_t kanal, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                      Trace tr);
// The older form that only the uncalled loop stifqb reaches: every record is integrated whatever
// its modulus, no imposed strain and no eacel factor, no entry line, the warping terms of a
// thin-walled section added after the shear factors (as the force routines add them); kanal 2
// adds the initial-stress terms of the trial stresses (gmatqb, qbwarpg and geostf).
std::int32_t fibqmat(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                     std::int32_t kanal, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                     Trace tr);

// End forces f (18, global components) of a three-node fibre beam (the fibre-cell integrator,
// cellint.hpp): every cell point of the records whose material has E not 0 adds B^T sigma w det,
// sigma the trial stress for the mechanical strain increment (B d_loc - eicel) x eacel: elastic
// from the committed stress (state 0, history 0) when pass is 0, celstr otherwise. commit > 0
// stores the trial state and adds B d_loc to epcel. ierr: a cell Jacobian not above 1e-7 adds 1 and
// every later cell is skipped; with pass not 0 a non-zero ierr after a cell's stress step (a law's
// -9, or an ultimate-strain code of an earlier cell) ends the element at once, the cell neither
// added nor stored; cells of material types 1, 2, 3 whose stored normal strain lies beyond the
// ultimate strains set -10 (compression) or -11 (tension) and the loop goes on. Returns 0, or the
// status of a degenerate station frame (reported; f is then incomplete).
std::int32_t sfibqfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                      const FibreTables &t, const FibreCells &c, const CellRun &run,
                      std::int32_t &ierr, ElementFault &fault);
// The older form that only the uncalled loop iforqb0 reaches: no imposed strains (increment B
// d_loc), the committed state code kept with pass 0, other traces.
std::int32_t fibqfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCells &c, const CellRun &run,
                     std::int32_t &ierr, ElementFault &fault);

// ---- large displacements of the three-node beam
//
// Every strain is a sum of terms c P . Q with P = sum p_i v_i and Q = sum q_i v_i over the nodal
// vectors, so that the strains weighted by their stresses and summed over the cells are the
// quadratic form (1/2) sum C_ij v_i . v_j of one symmetric matrix C of the element (formadd), whose
// derivative gives the end forces (formfor) and their derivative the initial-stress matrix
// (formstf).

// A strain: the sum over its terms of c P . Q. Constant parts are left out: only differences of
// values and derivatives are used.
struct StrainTerm {
  double c = 1;
  double p[9] = {}, q[9] = {};
};
struct Strain {
  int nt = 0;
  StrainTerm t[6];
  // Appends the term c P . Q with p = q = 0 (no room: a bug).
  StrainTerm &add(double c);
};

// The value of e in the configuration x.
double strainval(const Strain &e, const NodeVecs &x);
// g (6n): the derivative of e with respect to the translations u_a and the turns w_a of the nodes
// (the spins: dy_a = dw_a x y_a, dz_a = dw_a x z_a), node by node.
void straingrd(Span<double> g, const Strain &e, const NodeVecs &x);
// Adds s e to the quadratic form (1/2) sum c_ij v_i . v_j of the symmetric matrix c (nv = 3n
// vectors).
void formadd(Mat<9, 9> &c, const Strain &e, double s, int nv);
// f (6n) := the derivative of the form c in the configuration x along the translations and the
// turns of the nodes: the end forces and moments (global components) of the stresses gathered
// in c.
void formfor(Span<double> f, const Mat<9, 9> &c, const NodeVecs &x);
// k (6n x 6n, column by column) += the derivative of formfor's f with respect to the translations
// and the turns of the nodes: the initial-stress matrix at fixed c. Not symmetric: the turn of a
// node's own directors adds y n^T - (n . y) I to its rotation block, n the derivative of the
// form along that director.
void formstf(Span<double> k, const Mat<9, 9> &c, const NodeVecs &x);

// The three cell strains (exx, gxy, gxz) of a fibre point of an n-node beam. g (3 x 3n) holds
// the point's derivatives along the initial local axes X_1, X_2, X_3 of the position's
// coefficients, node after node: column 3(a-1)+1 that of x_a, 3(a-1)+2 of y_a, 3(a-1)+3 of z_a.
// With F_i = sum_a [g(i, 3a-2) x_a + g(i, 3a-1) y_a + g(i, 3a) z_a], split into its positions'
// part F_i^x and its directors' part F_i^v:
//   exx = F_1 . F_1 / 2,
//   gxy = (sqrt(ky) F_1^x + sqrt(kt) F_1^v) . F_2^v + F_1 . F_2^x,
//   gxz = (sqrt(kz) F_1^x + sqrt(kt) F_1^v) . F_3^v + F_1 . F_3^x,
// Green's strains whose shear terms carry the shear factors as shrfac puts them on a straight
// beam: at the initial configuration of a straight beam their derivative is the matrix B of the
// small-displacement beam after shrfac.
void cellstr(Strain (&e)[3], const Mat<3, 9> &g, int n, double ky, double kz, double kt);

// The directors a, b (3 per node) of q at the end of the increment: q's directors turned by the
// exact rotations of the nodes' rotation increments.
void qbturn(double (&a)[9], double (&b)[9], const QbeamNodes &q);

// End forces f (18, global) of a three-node fibre beam under large displacements (q.large): the
// strain increment of every cell point of the records whose material has E not 0 is the increment
// of its Green's strains (cellstr, with the warping terms of a thin-walled section) over the
// motion of q; its trial stress (celtri, pass and commit as sfibqfor) weighted at the initial
// configuration forms the element's quadratic form, whose derivative at the end of the increment
// is f. commit > 0 stores the cell states with the strain increments. Faults as sfibqfor.
std::int32_t qbnlfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCells &c, const CellRun &run,
                     std::int32_t &ierr, ElementFault &fault);
// Its tangent k (18 x 18, global, with respect to the translations and the turns of the nodes;
// not symmetric): the cells' moduli (celtan, as sfibqmat) on the strains' derivatives at the end
// of the increment, and with kanal 2 an initial-stress matrix (formstf). `exact`: that of the
// trial stresses, k the derivative of qbnlfor's forces. Otherwise the matrix whose symmetric
// part the solver takes: that of the committed stresses, less the turn of the end moments with
// the frame of the end nodes (corot, crfram).
std::int32_t qbnlstf(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                     std::int32_t kanal, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                     Trace tr, bool exact = false);

// Stores the element forces f (18, global) in node frames: node a's force and moment turned by
// R_a^T, R_a = qbaxes(V2_a, x, xi_a) at xi_a = -1, +1, 0 (x, v2: 3 per node). Returns 0, or the
// status of qbaxes (row left as it was from that node on).
std::int32_t qbfloc(Span<double> row, Span<const double> f, Span<const double> x,
                    Span<const double> v2);

// Initial directors of the numqb three-node beams (9 values each in dvecq1 and dvecq2): at the
// middle node e2 and e3 of qbaxes with the orientation vector of the beam's property, at the ends
// those of qbaxes with the middle node's e3 as reference. Writes its heading to the listing. A
// beam whose axes cannot be formed is reported (degenerateElement with its user id from idqb) and
// its status returned; the beams after it are left as they were.
std::int32_t qbdir(Span<double> dvecq1, Span<double> dvecq2, Span<const double> coord,
                   Span<const double> vvec, Span<const std::int32_t> lproqb,
                   Span<const std::int32_t> lnodqb, std::int32_t numqb,
                   Span<const std::int32_t> idqb, ElementFault &fault);

// The stiffness loop of the three-node beams: for each beam the element matrix (sfibqmat) at the
// positions coord (plus the translations of ddisp when kanal is not 0), packed, condensed by
// rigcon and added by skyadd at its equation numbers leqqb. Sets ierr to 0; an element that leaves
// ierr not 0 ends the loop at once, the later beams not added. A degenerate station frame leaves
// the beam out, reported into the pass's fault.
void sstifqb(const Model &m, Analysis &an, std::int32_t neqns, const Pass &pass,
             ElementFault &fault, std::int32_t &ierr);
// The older loop that no path reaches: fibqmat, its own entry line.
void stifqb(const Model &m, Analysis &an, std::int32_t neqns, const Pass &pass, ElementFault &fault,
            std::int32_t &ierr);

// The internal-force loop of the three-node beams: for each beam sfibqfor at the end-of-increment
// positions (coord plus ddisp when kanal is not 0); a non-zero ierr returns at once with the beam
// unassembled. In a commit pass the directors turn by the nodes' rotation increments when kanal >
// 0 and the forces are stored in node frames in qbfor. The forces go into an.fint through gathdof.
// ierr is set to 0 first.
void iforqb(const Model &m, Analysis &an, const Pass &pass, std::int32_t &ierr);
// The older loop that only eqfor reaches: fibqfor, its own listing texts.
void iforqb0(const Model &m, Analysis &an, const Pass &pass, std::int32_t &ierr);

} // namespace tamos
