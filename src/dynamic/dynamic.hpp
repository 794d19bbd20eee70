// Eigenvalue and dynamic routines: the closing stage of an eigen solution (error norms of the
// computed pairs and the Sturm-sequence check), lumped mass and damping in an effective stiffness
// and load, element damping forces, rigid-body acceleration and spin loads on element blocks,
// and the time-history reader. No analysis driver calls them; each is a self-contained service.
//
// Skyline matrices follow src/analysis/analysis.hpp: equation i has its diagonal at the 1-based
// address maxa(i), the terms of rows i - 1, i - 2, ... after it, and maxa has neqns + 1 values.
// Packed element matrices follow src/element/element.hpp (upper triangle row by row).
#pragma once

#include <array>
#include <cstdint>

#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/span.hpp"
#include "common/units.hpp"

namespace tamos {

// =================================================================================================
// Eigenpairs of K phi = lambda M phi: error norms and the Sturm-sequence check
// =================================================================================================

// y := A x for neqns equations. When neqns >= length, A is a diagonal (y(i) = A(i) x(i));
// otherwise A is a symmetric skyline matrix of `length` stored terms and the product covers both
// triangles. x is left unchanged.
void skymul(Span<double> y, Span<const double> a, Span<const double> x,
            Span<const std::int32_t> maxa, std::int32_t neqns, std::int64_t length);

// Closes an eigen solution. For each of the first nreq pairs (eigenvector j at (j - 1) neqns in
// vecs, eigenvalue vals(j)) the error norm |K r - lambda M r| / |K r| goes to errnorm(j), and the
// norms are listed on `out`. M is a skyline matrix with K's maxa when mlen > neqns, otherwise a
// diagonal of neqns masses. A pair whose K r and residual are both exactly 0 (a rigid-body mode
// with lambda 0) has the norm 0.
//
// When sturm is not 0, scheck (below) picks a shift and the number of eigenvalues expected below
// it, K is overwritten by the L D L^T factors of K - shift M (skydcmp under automatic constraint)
// and the negative pivots are counted against that number; the listing says whether an
// eigenvalue below the shift was missed. scheck uses errnorm as its cluster-count array, so
// errnorm must then hold nvec values, and the norms are overwritten.
//
// work1 and work2 hold neqns values each; upper, lower and cupper nvec values each; conv holds
// the convergence measures of the nvec eigenvalues (converged: below tol). Eigenvalues ascend.
void subspc(Span<double> k, Span<const double> mass, Span<const std::int32_t> maxa,
            Span<const double> vecs, Span<const double> vals, Span<double> work1,
            Span<double> work2, Span<double> errnorm, Span<const double> conv, Span<double> upper,
            Span<double> lower, Span<double> cupper, std::int32_t neqns, std::int64_t klen,
            std::int64_t mlen, std::int32_t nreq, double tol, std::int32_t nvec, std::int32_t sturm,
            LineSink &out);

// Groups the converged eigenvalues into clusters of overlapping bounds (1 +/- 0.01 in single
// precision) and returns the shift just above a cluster boundary and the number of eigenvalues
// expected below it (nexp). upper, lower, cupper and counts (nvec values each) are overwritten;
// the bounds and counts are listed on `out`. With no converged eigenvalue it writes its message
// on `out` and stops the run.
void scheck(Span<const double> vals, Span<const double> conv, Span<double> upper,
            Span<double> lower, Span<double> cupper, Span<double> counts, std::int32_t nvec,
            std::int32_t &nexp, double tol, double &shift, LineSink &out);

// q(j) := r_j^T K r_j / div(j) for the nvec vectors (K a skyline matrix); work holds neqns
// values. Nothing calls it.
void skyquad(Span<double> q, std::int32_t nvec, Span<const double> k, Span<const std::int32_t> maxa,
             Span<const double> vecs, Span<const double> div, std::int32_t neqns,
             Span<double> work);

// Writes "check eig=" r_j^T K r_j and " eigen value=" vals(j) to the listing for the first nreq
// vectors, on every call. work holds neqns values. Nothing calls it.
void eigprt(std::int32_t nreq, Span<const double> k, Span<const std::int32_t> maxa,
            Span<const double> vecs, Span<const double> vals, std::int32_t neqns,
            Span<double> work);

// =================================================================================================
// Lumped mass and mass-proportional damping of an implicit time step
// =================================================================================================

// The node vectors of the time step (six values per node) and its factors.
struct StepVectors {
  Span<const double> u, q, p, v; // u, Q, P, V
  double a0 = 0, a1 = 0;         // factors of the mass and of the damping
  double alpha = 0;              // mass-proportional damping coefficient
};

// Nodal mass records: `count` pairs (node, dof code) in rec and one value each in value. Each
// decimal digit 1 to 6 of the code selects that dof of the node; the value is a weight (divided
// by g).
template <class I> class NodalMassRecord : public WordsView<2, I> {
public:
  using WordsView<2, I>::WordsView;
  constexpr I &node() const { return this->at(1); }
  constexpr I &code() const { return this->at(2); }
};
struct NodalMasses {
  std::int32_t count = 0;
  Span<const std::int32_t> rec;
  Span<const double> value;

  // Record r (from 1) of rec.
  NodalMassRecord<const std::int32_t> record(std::int64_t r) const { return {rec, r}; }
};

// Adds, for every lumped mass m of a dof with damping coefficient c = k m, a0 m + a1 c to the
// diagonal of the effective stiffness aeff (skyline, an.maxa) and
// m (P + Q - a0 u) + c (V - a1 u) to the effective load feff (by equation number, reactions
// included), through rigcon/skyadd and gathdof/asmvec at the element's equation numbers.
// Elements give translational masses: two-node fibre beams and three-node beams those of their
// section cells lumped to the nodes (celmas: weights 1/2, 1/2; 1/6, 1/6, 2/3), trusses and
// elastic beams (types 10, 11, 111) half of (specific gravity / g) x area x length at each node,
// shells the corner masses of vol8 (density: specific gravity / g); k = alpha, or alpha - pextra
// when the property's pextra is negative. Other two-node types give nothing. Nodal masses use
// k = alpha. The counts come from cp (numel, numqb, numels, nummpc, lpint, lpreal, lmreal);
// kdebug >= 1 lists the diagonal and the load. Nothing is checked: a zero g gives non-finite
// masses.
void effmas(Span<double> aeff, Span<double> feff, const ControlParameters &cp, const Model &m,
            const Analysis &an, std::int32_t neqns, const NodalMasses &nm, double g,
            const StepVectors &sv);

// a(i) := a(i) (1 + f3) + b(i) f2 + c(i) f1 for the n terms of three skyline matrices of one
// layout; kdebug >= 2 lists the result column by column.
void prteff(Span<double> a, std::int64_t n, std::int32_t neqns, Span<const double> b,
            Span<const double> c, Span<const std::int32_t> maxa, double f1, double f2, double f3,
            const ControlParameters &cp);

// =================================================================================================
// Element damping forces
// =================================================================================================

// y := A x for the symmetric n x n matrix a, packed.
void dampmv(Span<double> y, Span<const double> a, std::int32_t n, Span<const double> x);

// Damping force of every two-node element (rows of 12 in force: node 1's six, then node 2's):
// g = C_e v_e with C_e the element's stored packed 12 x 12 matrix (78 values per element in kel)
// for property type 2, or (beta + pextra) times it (pextra only when positive) otherwise; each
// node's six values of g are turned by the element rotation from elrot (end points from coordA,
// or from coordB when iswc is not 0 and the type is not 1-8, 30-32 or 111; orientation vector
// the sum of the element's two vectors in dvec). Type 99 rows are left as they are; an element
// without a frame (coincident ends, no orientation) gets a zero row. The rows are listed on
// every call.
void dampf(Span<double> force, Span<const double> kel, Span<const double> coordB,
           Span<const double> coordA, const ControlParameters &cp, const Model &m,
           Span<const double> dvec, Span<const double> vel, std::int32_t iswc, double beta);

// =================================================================================================
// Rigid-body acceleration and spin loads on a block of elements
// =================================================================================================

// Adds to the corner loads of slots lo..hi (1-based) the loads of three accelerations along x, y,
// z and three spins about x, y, z. Component k (1..6) is on when sel[k - 1] is a function number
// (1 .. fval.size()); its magnitude is fval(sel) x amp[k - 1] (a spin's square is its factor).
// cmass holds the four corner masses of each slot together; s and t hold one array per corner
// and direction, (corner 1, x), (1, y), (1, z), (2, x), ..., (4, z), indexed by slot.
void accbody(std::int32_t lo, std::int32_t hi, Span<const double> fval, Span<const double> cmass,
             const std::array<Span<const double>, 12> &s, const std::array<Span<double>, 12> &t,
             const std::array<std::int32_t, 6> &sel, const std::array<double, 6> &amp);

// =================================================================================================
// Time histories
// =================================================================================================

// Reads one time history named on the next line of `in` (id in columns 1-10, file name in 11-70;
// a blank name: the data follow on `in`) and appends it to the tables: htab three words per
// history (kind, times before, values before; entry h + 1 receives the counts after), times and
// values from the counts ntime and nval on, hids the ids. Kinds: 0 equally spaced values (t1 the
// step), 1 (time, value) pairs stored at the value positions, any other a single value (the
// scale) over t1..t2. A history that does not fit the tables, or a negative point count, is a
// counted error in nerr with a listing line (its data lines are read past); a step of 0 or less
// of kind 0 likewise, its values kept. A file that cannot be opened, an input that ends early or
// a field that does not convert stops the run with a message.
void rdthis(std::int32_t &nhist, std::int32_t &ntime, std::int32_t &nval, Span<std::int32_t> htab,
            Span<double> times, Span<double> values, Span<std::int32_t> hids, TextUnit &in,
            std::int32_t &nerr);

} // namespace tamos
