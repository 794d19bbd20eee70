// The model checks: what decides whether a run's answer is right, and what it says where it is
// not. The verdict on a solution (both analyses), the equations constrained automatically and the
// loads they keep, the lost-pivot test, the statics of each connected part, the unbalance of an
// increment, large displacements, the connected parts themselves, the search along an
// increment's path for a limit point, and the loads that no element carries. The drivers call them
// after a load case or a converged increment; each check is its own file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/checks/limits.hpp"

namespace tamos {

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
// The parts that the stiffness of a load case couples: as modelParts, but a node that holds no free
// equation of the case (every dof restrained: idof 0 or above neqns) joins nothing and is of no
// part. Two structures that meet only at a node held in all six dofs share no term of the
// stiffness, and each has its own limit points.
ModelParts equationParts(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns);

// The size of each part of `parts`: the diagonal of the box of its nodes' coordinates, row p for
// part p (1 for a part of one point, and for row 0, the nodes that no element holds).
std::vector<double> partSizes(const Model &m, const ModelParts &parts);

// What the checks of a converged increment measure in each part, one row per part (row 0 for the
// nodes that no element holds): the most at its force dofs and at its moment dofs of what they
// measure. The driver sizes the rows once for the analysis; each check fills them anew.
struct PartRow {
  double force = 0.0, moment = 0.0;
};
// Row r of a part of size `size` with a moment also as a force over the size and a force also as
// a moment times it: the larger of each.
inline PartRow eitherWay(const PartRow &r, double size) {
  return {std::max(r.force, r.moment / size), std::max(r.moment, r.force * size)};
}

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

// What the search along an increment's path keeps of each part (see pathLoss): the work of the
// first correction on the first residual (first), of the first residual on the increment (along),
// the rise of the work of the part's forces on the increment (rise) and that work at its end
// (atEnd), the stiffness along the increment at its end (end), whether it is still watched, and
// the work at each sample with what its residual comes to along the increment (lies, energy);
// and how far the pivots of the part's tangent moved since the increment before (see
// pivotsMoved).
struct PathRow {
  static constexpr int kSamples = 5 + kPathRefinements;
  double first = 0.0, along = 0.0, rise = 0.0, atEnd = 0.0, end = 0.0;
  bool watched = false;
  double g[kSamples] = {};
  double lies = 0.0, energy = 0.0;
  double moved = 0.0, fell = 0.0;
};

// The estimate of how near the tangent of a converged increment under control 1 is to losing its
// positive definiteness, and when it was made (see bifurcation.cpp).
struct BifurcationWatch {
  bool made = false;      // an estimate of this load case, still good
  double near = 0.0;      // its share of the way to a bifurcation, mu
  double loads = 0.0;     // the loads it was made at (the sum of their magnitudes)
  std::vector<double> at; // and those loads by equation (word e - 1 for equation e)
  // Its vectors, kept from estimate to estimate; root: the roots of the pivots.
  std::vector<double> t0, t1, v, y, q, root;
};

// What a pass of the iteration keeps for the end's du . K du of each part (see pathLoss), so that
// the search need not read the factors again: the increment before the pass's correction du0 and
// K du0, formed beside the skyline from the element matrices (its stiffness pass: besides), the
// correction c = K^-1 r and the residual r it was solved for (solved). By equation from word 0;
// `formed`: for the factors of the pass, which the skyline still holds.
struct PassSlope {
  std::vector<double> du0, kdu0, c, r;
  bool formed = false;
  // Before the pass's stiffness pass, which overwrites the skyline (the caller has cleared
  // `formed`): du0 from the increment edvec (1..neqns; zero past them, nd words). True when a
  // value is not zero: K du0 is then to be formed beside K, into kdu0 (zeroed); otherwise it is
  // zero already.
  bool besides(Span<const double> edvec, std::int32_t neqns, std::int64_t nd);
  // After its solution: c (solv) and r (resid); `constrained`: the factorization constrained an
  // equation automatically, which changed its terms from K's.
  void solved(Span<const double> c, Span<const double> r, std::int32_t neqns, bool constrained);
};

// du . K du of each part from what a pass kept (for the factors of its tangent K, which the
// skyline still holds), without reading the factors: du = du0 + s c + e, s fitting the correction
// c to what the pass and its cuts added to the increment, du - du0, and e what is left (a node's
// turns compose, rotcompose, which adds to the sum of their rotation vectors a term of the order
// of the product of the two angles): with K c = r,
//   du . K du = du0 . K du0 + 2 (du - du0) . K du0 + s^2 c . r + 2 s e . r + e . K e.
// The last term, of the second order in e, is left out where in every part it comes, taken as
// e . e / c . c times c . K c = c . r, within kSlopeRemainder of the part's du . K du. du: by
// equation (words 1..neqns); part: each equation's part (word e - 1 for equation e); ends: by
// part, each part's added. False (ends left alone) where the pass kept nothing or e is larger.
// The parts share no term of K.
bool keptEnds(const PassSlope &p, Span<const double> du, Span<const std::int32_t> part,
              std::int32_t neqns, std::vector<double> &ends);

// What the watch for limit points under load control keeps from increment to increment: the
// parts of the load case's equations (equationParts) with a row each (row 0: the nodes of no
// part), the pivots of the last iteration's tangent of the increment before by dof, 6 per node
// (|d| of its equation's pivot, 0 where the dof was not free; known: whether there was one), the
// first pass's residual r0 of the increment by equation (word e for equation e), kept until the
// search along its path, whether the increment is its case's last, the estimate of control 1 and
// what the last pass kept for the search.
struct PathWatch {
  ModelParts parts;
  std::vector<PathRow> rows;
  std::vector<double> pivots;
  bool known = false;
  std::vector<double> firstResidual;
  bool last = false;
  BifurcationWatch bifurcation;
  PassSlope slope;
  // A load case's equations: its parts and rows anew; the pivots stay.
  void startCase(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns);
};

// Whether the tangent of a converged increment under control 2 may have lost its positive
// definiteness where the iteration's has not, so that lodinc forms and factorizes it: under
// control 2 the iteration's tangent takes the stresses the increment started from, those of the
// increment before, so its pivots move as the initial-stress terms do (and the geometry and the
// materials). In some part, from the last iteration's tangent of the increment before to that of
// this one (its factors in an.stiff), ln |det| of the part's block of that tangent, the sum of
// ln |d| of the pivots of its equations, moved by kPivotsMoved or more; or the pivots of its
// nodes fell by kPivotsFell or more, the sum over its nodes of the fall of ln |det| of each node's
// pivots (a tie that stiffens beside a strut that buckles leaves the part's determinant as it
// was, and the strut's nodes still fall). The increment before is then taken to be like this one,
// and near enough a bifurcation to look. The determinant does not change when the part turns as a
// rigid body, as single pivots do, nor a node's, when the part turns as a whole. Measured: a
// cantilever column loaded in steps of 0.4 of its Euler load moves 0.19 to 2.4, a portal frame
// under p-delta 0.46 to 0.95 in the increments before its bifurcation, an imperfect column 0.03
// and more; a cantilever rolled up by an end moment in 800 increments 6.6e-5 at most (its nodes
// fall by 0.0145 at most, the bend turning them against each other), the frame of
// bench/framedeck.py 10 10 100 2 5, far from any bifurcation, 3.5e-6. None before: false (the
// run's first increment under load control). Takes the pivots of this increment into the watch,
// and each part's move and fall into its row.
bool pivotsMoved(const Model &m, const Analysis &an, std::int32_t neqns, PathWatch &w);

// The search of pathLoss, in two steps. firstWorks, after the solution of an increment's first
// pass (du1 in solv, the first residual r0 in resid): each part's work r0 . du1, du1 . K0 du1, the
// stiffness of the part along du1 where the increment starts (the rows anew).
void firstWorks(const Model &m, const Analysis &an, std::int32_t neqns, PathWatch &w);
// pathLoss, when the increment has converged under load control (the increment du in edvec, the
// first residual r0 in the watch, the residual and forces of the converged state in resid and
// fint, the factors of a tangent of the converged state in an.stiff), looks along its path for a
// stiffness below zero that its iteration jumped across: in each part, the work g(s) of the
// part's forces on du at u0 + s du must rise from the state u0 the increment started from to the
// one it converged to. A part is searched where a cubic of g falls (its rise and its slopes at
// both ends: at least (r0 . du)^2 / (r0 . du1) at the start, du . K du at the end), or where the
// three differ by more than kSlopeSpread (a cubic does not follow such a path: a truss loaded
// far past its limit in one increment passes its unstable range early in it, and every slope of
// its cubic is positive): g is sampled by force passes without commit (`pass`) at s = 1/2, 0, 1/4
// and 3/4, and the interval where a part's g rises least is halved, kPathRefinements times
// at most. A part's samples count only where its path follows its equilibrium, its residual there
// lying along du in the energy of the converged tangent (pathloss.cpp); the search ends where no
// part does. A sample whose force pass fails is taken again with half the watched parts moving
// (the others at their start), and so on down to the part that fails, which is watched no more.
// Returns the first part whose g falls, and the force passes taken (0 when none was searched).
// The trial state is that of the last sample: the caller forms the converged one again. x:
// scratch of 6 numnp words; resid and fint are overwritten.
PathLoss pathLoss(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                  std::int32_t neqns, const Pass &pass, PathWatch &w, Span<double> x);

// The estimate of bifurcation.cpp, made under control 1 at a converged increment under load
// control from the factors of its iteration's last tangent (an.stiff, positive definite) and the
// tangent of the converged state with its own stresses (formed element by element, not
// assembled): whether that tangent must be factorized to count its negative pivots. Fresh at the
// first increment of each load case, where the pivots of the iteration's tangent moved (as
// pivotsMoved says), at an increment with loads other than forces, where the loads (by equation,
// words 1..neqns) are no longer those of the last estimate scaled (beyond kProportionalLoads of
// the sum of their magnitudes: the loads of a later case added to an earlier one's), and where
// they have grown so far since the last estimate that a share of the way kBifurcationWatch would
// have become one of kBifurcationNear; the tangent is factorized where the estimate is
// kBifurcationNear or more. constrained: the equations the iteration's last
// factorization constrained automatically (which the estimate leaves out). iteration: the pass.
// Returns true where the tangent is to be factorized; ierr: the stiffness pass's fault.
// convergedTangentWanted: whether lodinc forms and factorizes the tangent of a converged
// increment with its own stresses (convergedNegatives), under control 2 where pivotsMoved says
// so, or at the last increment of a load case that has no increment before to measure against
// (a case of one increment: there is no next increment whose iteration would show it), under
// control 1 where bifurcationNear says so (fresh: the increment carries loads other than forces),
// or where the iteration's last tangent has negative pivots (indefinite: it measures nothing
// then). The other controls form none.
bool convergedTangentWanted(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                            std::int32_t neqns, std::int32_t kanal, std::int32_t iteration,
                            bool indefinite, bool fresh, Span<const double> loads,
                            Span<const std::int32_t> constrained, PathWatch &w, std::int32_t &ierr);
bool bifurcationNear(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                     std::int32_t neqns, std::int32_t iteration, Span<const double> loads,
                     bool fresh, Span<const std::int32_t> constrained, BifurcationWatch &w,
                     std::int32_t &ierr);

// ---- what a singular or ill-conditioned model shows (the analysis goes on as before)

// The equations of a factorization under automatic constraint (c): their number on the screen,
// and on the screen and the listing each one that carries a load (rload at its dof), by node and
// dof. Nothing when there is none. The equations must be free ones (1 .. neqns).
// diag: the diagonal terms before the factorization, by equation (empty: not known); where the
// term is above kZeroPivot the elements stiffen the dof, and the line says that its pivot was
// lost to cancellation or that the dof moves along a mechanism, with the term.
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
// The elements' forces stand at an equation above forcesStandAbove.
void constrainedNodes(const Model &m, const Analysis &an, std::int32_t neqns,
                      const AutoConstrained &c, Span<const double> fint);

// The level above which the elements' forces stand at an equation constrained automatically:
// kForceStands of the largest of the model's (fint, the solution's internal forces by equation,
// at its free and held dofs). The forces at the dofs that no element stiffens are exactly 0; where
// elements meet at a mechanism's dof they cancel to what rounding leaves of theirs.
double forcesStandAbove(const Model &m, const Analysis &an, Span<const double> fint);

// Whether an equation of c is coupled to another in the factors of skydcmp (stiff, maxa): a term
// of its column above the diagonal or of its row in a later column is not zero. The factors of an
// equation whose column and row of the stiffness held no term keep none, whatever the pivot was;
// one that the elimination brought to a zero pivot keeps its terms. An equation that c counts but
// does not list counts as coupled.
bool coupledAmong(Span<const double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
                  const AutoConstrained &c);

// Warns on the screen and the listing for every nodal force of the slot that acts on such a dof:
// a support that the deck does not have would take it. True when there is one: no element
// carries that load.
bool nostiff(const Model &m, Span<const std::int32_t> idof, const LoadSlot &forces);

// A nodal load that a converged increment leaves to no element: at a free dof whose load (above
// what rounding leaves of the forces at that dof, roundingOf(max(sum |f_e|, |K_ii u_i|)), K_ii from
// `diag` by equation, before the last factorization, u = disp + ddisp: the total displacement
// before the increment's coordinates are updated) the elements' forces there (`magnitudes` by
// equation, the sum over the elements of |f_e|) do not reach kLostLoad of. The factorization
// constrained such an equation automatically (a moment on a node of trusses, a force square to a
// bar that hangs free), and its load went nowhere, whatever its share of the loads. Says each on
// the screen and the listing; true when there is one.
bool lostLoads(const Model &m, const Analysis &an, std::int32_t neqns,
               Span<const double> magnitudes, Span<const double> diag);

// ---- the verdict on a solution, one for both analyses (verdict.cpp)
//
// A residual r_i at a free equation is judged against what the forces that meet at its dof come
// to, s_i = sum over the elements of |f_e| (the force of each element's deformation: prestress and
// imposed strains count as the net load they put at the dof, not as forces that cancel there) +
// |f_i| (the load, net of those imposed forces), never against the whole model. What rounding
// leaves of the residual, roundingOf((|K| x)_i + |f0|_i), is no measure of anything.

// The one measure of what rounding leaves, for every check: at a dof whose forces are made of
// `made` ((|K| x)_i, or its lower bounds where that is not formed: the magnitudes of the elements'
// forces there, a diagonal term times its displacement) and `imposed` (|f0|_i, the magnitudes of
// the forces that imposed strains and prestress leave, which only the evaluation rounds),
// kResidualRounding of the first and kEvaluationRounding of the second. A residual at a dof, r_i =
// f_i - sum of the element forces f_e = K_e u_e + f0_e, is no measure of anything within it; a part
// rounds by the sum of what it leaves at the part's dofs (the statics of a part), an element by
// kElementRounding (the same kEvaluationRounding) of its own measure, stepEnergies'.
inline double roundingOf(double made, double imposed = 0.0) {
  return kResidualRounding * made + kEvaluationRounding * imposed;
}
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

// An equation constrained automatically (listed in `eqs`) that keeps its load: its residual
// (resid, by equation) against the elements' forces there and its load (`forces` and `load`, by
// equation), forces within the rounding of their own magnitudes counting as none. An equation
// constrained automatically is held by a spring that the model does not have: its displacement is
// what a pivot of 1.0 makes of its load, in whatever units, so |K| x says nothing there.
// loadedOnly: only the equations that carry a load are judged.
Worst constrainedKeeps(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                       std::span<const std::int32_t> eqs, Span<const double> resid,
                       Span<const double> forces, Span<const double> load, bool loadedOnly = false);

// How far a correction du moves the solution u at equation e (dof k): |du_e| against the larger
// magnitude of u_e and u_e + du_e, or, where that is below kZeroShare of its node's (the largest
// over the node's free dofs of the same kind, translations or rotations), against the node's: such
// a dof is zero but for rounding, which a step may move by as much as itself.
double moveShare(Span<const std::int32_t> idof, std::int32_t neqns, Span<const double> u,
                 Span<const double> du, std::int32_t e, std::int64_t k);

// A refinement step at a pivot near zero that keeps moving its dof either moves the elements
// rigidly (a mechanism: every element matrix K_e is positive semi-definite in a linear analysis,
// so a null vector of K is a zero-energy mode of each) or deforms them (a pivot lost to
// cancellation: the soft member that a stiff one carries along bends with the step). The
// measure of an element: |du_e^T K_e du_e| against |du_e|^T |K_e| |du_e|, at rounding level for
// a rigid motion (the rounding of the element's own terms, 1e-13 and below on the mechanism
// decks), of order 1 where the step bends or stretches it (0.1 and above on the contrast
// decks). Above kElementRounding, a pure motion (a mode, an increment) deforms the element;
// above kStepDeforms, a refinement step, which carries what settles the rest too, bends it.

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
// its cure, at the level given, on the screen and the listing.
void sayLostPivot(const char *level, const std::string &dof, double pivot, double move);

// A mechanism that only pivots near zero hold, whether or not the loads push along it (a deck on
// bearings that act along x alone, free along y, pushed along x: the solution drifts along y by
// what rounding leaves of the load over a pivot of 2e-16 of its diagonal). The pivots below
// kNoisePivot of their diagonals (`diag`, by equation, before the factorization whose factors
// an.stiff holds) carry, in the factors' columns, the part of a displacement u (by equation) that
// the solution would lose were their equations held: delta = L^-T (w at those equations, 0
// elsewhere), w = L^T u. Where delta moves a dof by kDigits or more of how far its connected part
// moves in `motion` (by dof: its largest translation, or rotation times the part's size, as
// for moveShare; `parts`, `sizes`) and moves every element rigidly that it moves (the largest
// share of stepEnergies, at the dofs that delta moves by kDigits of that or of the most it moves
// the part, within kElementRounding, the rounding of the element's own
// terms: at most 2.5e-16 on the mechanism decks and the 64-facet cylinder free to turn about a
// vertical axis, 5.2e-13 and above where a stiff member rides on a soft one, up to a contrast of
// 1e13 inside one element), the solution moves along a mechanism: `move` names the dof (one
// that carries a load, where delta moves one by kDigits or more; otherwise the one it moves
// most) with its share, `pivot` the smallest such pivot of that part against its diagonal. No
// mechanism: move.q is 0. A component of delta below kModeRounding of the most it moves its part
// is rounding's, not the mode's: the y drift of the deck above moves its bearings along x by
// 4.6e-14 of it, which a bearing that acts along x alone would read as its whole deformation;
// a soft member's deformation is of the order of the mode's motion. A motion that moves no node
// that `loaded` marks (loadedNodes) is a dangling piece (movesOnlyUnloaded): no mechanism here.
// `delta` and `room`: 6 numnp words each (delta by equation); `pass`: the stiffness pass at the
// state the factors were formed at. Costs a sweep of the factors each way where such pivots are,
// and one pass over the element matrices where delta moves a dof by kDigits or more. ierr: that
// pass's fault.
struct PivotMechanism {
  Worst move;
  double pivot = 0.0;
  // The loads push along the motion: their work on delta is above kBackwardError of the sum of
  // the magnitudes of its terms (a mechanism that leaves the loads to nothing, not one that
  // rounding alone moves while they are carried).
  bool pushed = false;
  // A pivot below kNoisePivot of its diagonal term was found (none: no pivot below any smaller
  // share of it either, which spares the callers' own scans of the pivots).
  bool near = false;
};
PivotMechanism pivotMechanism(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                              std::int32_t neqns, Span<const double> diag, Span<const double> u,
                              Span<const double> motion, const ModelParts &parts,
                              std::span<const double> sizes, std::span<const char> loaded,
                              Span<double> delta, Span<double> room, const Pass &pass,
                              std::int32_t &ierr);
// ---- a dangling piece (dangling.cpp)
//
// A mechanism that rounding alone holds and that moves only nodes that no load of the run reaches
// (a bar hung from a structure to a node that nothing else holds, swinging about its end) leaves
// no load to nothing: where no element's force stands at it either, the warning of the equations
// constrained automatically names its node, and the verdict neither refuses it nor measures it.
// One that moves a loaded node (a deck that drifts on bearings that act along x alone, pushed
// along x) is refused as before.

// The nodes that a load of some case of the run reaches (index n from 1; 0 unused): nodal forces
// other than 0, element loads, pressures, accelerations (every node of the elements they weigh),
// prestress, imposed strains, creep and layer stresses (every node of their element), in any
// direction. An enforced displacement is no load: it holds its dof, which no mode moves, and
// where it moves a mechanism without any force the check of enforced displacements says so.
std::vector<char> loadedNodes(const Model &m);

// Whether a motion (`mode`, by equation) moves only nodes that `loaded` does not mark: a node
// moves where a free dof of it moves by kDigits or more of the most the motion moves its part
// (translations, and rotations times the part's size: `parts`, `sizes`), below which a component
// is what rounding leaves of a null vector beside a stiff member (the free node's swing on a bar
// E A / L 1e5 times the cantilever's bending stiffness turns the cantilever's nodes by 1.4e-8 of
// it). False where it moves nothing, or `loaded` is empty.
bool movesOnlyUnloaded(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                       Span<const double> mode, const ModelParts &parts,
                       std::span<const double> sizes, std::span<const char> loaded);

// Whether equation e, constrained automatically by the factorization whose factors an.stiff
// holds, cut off a dangling piece: the motion that it alone carries (L^-T at e, the column of the
// factors above it, into `mode`, neqns words from 1) moves only nodes that `loaded` does not mark
// (movesOnlyUnloaded). Costs a back sweep of the factors.
bool danglingEquation(const Model &m, const Analysis &an, Workers &workers, std::int32_t neqns,
                      std::int32_t e, const ModelParts &parts, std::span<const double> sizes,
                      std::span<const char> loaded, Span<double> mode);

// The worst of judge(eqs) over the equations constrained automatically in `eqs` (sorted), less
// those of a dangling piece: while the worst keeps above kBackwardError of the forces there and
// its equation, which candidate(e) admits (no load and no element's force standing there), cut
// off a dangling piece (danglingEquation), it is dropped from `eqs` and the others judged again.
// A back sweep of the factors for each equation so dropped, none where the first judgement holds.
template <class Judge, class Candidate>
Worst judgedWithoutDangling(const Model &m, const Analysis &an, Workers &workers,
                            std::int32_t neqns, std::vector<std::int32_t> &eqs,
                            const ModelParts &parts, std::span<const double> sizes,
                            std::span<const char> loaded, Span<double> mode, Judge judge,
                            Candidate candidate) {
  for (;;) {
    const Worst w = judge(std::span<const std::int32_t>(eqs));
    if (w.q <= kBackwardError || w.at == 0) return w;
    const std::int32_t e = an.idof(w.at);
    if (!candidate(e) || !danglingEquation(m, an, workers, neqns, e, parts, sizes, loaded, mode))
      return w;
    eqs.erase(std::lower_bound(eqs.begin(), eqs.end(), e));
  }
}

// The line of a dof (dof: its " node id ... dof ..." words) that such a mechanism moves, on
// the screen and the listing at the level given.
void sayPivotMechanism(const char *level, const std::string &dof, double move, double pivot);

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
// -12 after its results. fromStart: the tangent that the case started from constrained equations
// already, as the linear analysis's stiffness does; then an unloaded equation where no element's
// force stands (kForceStands) is judged as well, as the linear verdict judges it, unless it cut
// off a dangling piece (judgedWithoutDangling, with the nodes that a load of the run reaches,
// `loaded`).
enum class IncrementFault { none, uncarried, mechanism, enforced };
IncrementFault incrementVerdict(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                                std::int32_t neqns, std::int32_t kanal,
                                const AutoConstrained &constrained, Span<const double> diag,
                                Span<const double> forces, Span<double> scratch, Span<double> room,
                                const ModelParts &parts, std::span<const double> sizes,
                                std::span<const char> loaded, std::int32_t &ierr,
                                bool fromStart = false);

// One refinement step at the pivots that rounding alone can leave (below kRoundedPivot of their
// diagonals `diag`): the residual an.resid solved with the factors in an.stiff (into `scratch`).
// Where it moves such a dof by kMechanism or more of how far the increment moved the dof's part
// (but for a dangling piece: no dof with a load moves so, and each such pivot that the step
// moves so cut off a motion that moves no node that `loaded` marks, danglingEquation), the
// increment moves along a mechanism that rounding alone holds, or its pivot was lost to
// cancellation (the step deforms the elements it moves, measured by stepEnergies into `room`):
// said on the screen and the listing, naming a dof that carries a load and moves with it (the load
// is then carried by nothing) or else the one it moves most. `scratch` and `room` 6 numnp words
// each. ierr: a pass's fault, or a step that is not finite.
struct RoundedStep {
  bool mechanism = false, uncarried = false;
};
RoundedStep roundedPivotStep(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                             std::int32_t neqns, std::int32_t kanal, Span<const double> diag,
                             Span<double> scratch, Span<double> room, const ModelParts &parts,
                             std::span<const double> sizes, std::span<const char> loaded,
                             std::int32_t &ierr);

// The line of an equation constrained automatically (dof: its " node id ... dof ..." words) that
// keeps the share `kept` of the forces there, on the screen and the listing.
void sayConstrainedKeeps(const std::string &dof, double kept);
// The elements' forces at the state the last pass reached, by a force pass without commit (it
// forms that trial state again; an's own forces and residual stay as they are): their magnitudes
// are added into `magnitudes` and the forces themselves into `into` (both by equation).
void trialForces(const Model &m, const Analysis &an, TakeHistory &take, Workers &workers,
                 std::int32_t neqns, std::int32_t kanal, Span<double> into, Span<double> magnitudes,
                 std::int32_t &ierr);

// The connected parts of the model with their sizes (partSizes), two vectors of 6 numnp + 1 words
// of room and the diagonal of the pass's factorization, for the tests an increment makes of its own
// iteration (unconvergedMechanism).
struct IterationRoom {
  const ModelParts &parts;
  std::span<const double> sizes;
  Span<double> a, b;
  // The nodes that a load of some case of the run reaches (loadedNodes).
  std::span<const char> loadedNodes;
  // The diagonal terms of the pass's factorization before it, by equation.
  Span<const double> diag;
  // The most a dof of each part is loaded with by the load case (caseLoads), one row per part.
  std::span<const PartRow> loads;
};

// Whether a pivot of the factors in an.stiff is near zero (below kNoisePivot) against its
// diagonal before the factorization (diag, by equation).
bool pivotNearZero(const Analysis &an, std::int32_t neqns, Span<const double> diag);

// An iteration that does not converge because its corrections run along a mechanism, at the state
// a pass reached (its factors in an.stiff, their diagonal before the factorization in room.diag,
// its correction in an.solv, its residual in an.resid, the increment so far in an.ddisp): the
// tests of the verdict that tell a mechanism, made there. With `constrained` (the increment ran
// out of its passes), an equation that the pass's factorization constrained automatically
// (`last`) keeps its load (constrainedKeeps at every such equation, loaded or not, against the
// magnitudes of the elements' forces of a force pass without commit: the residual there is the
// load that the elimination brings to it, which a converged increment leaves only to rounding);
// the correction moves along a mechanism that only pivots near zero hold (pivotMechanism,
// against the increment so far); and, with `constrained` and no such motion, a refinement step at
// the pivots that rounding alone leaves moves along a mechanism or a pivot lost to cancellation
// (roundedPivotStep, on the last pass's residual). Says which on the screen and the listing, as the
// verdict does, and returns the cause (none: neither). Without such an equation or pivot in the
// factorization nothing is formed. ierr: a pass's fault.
IncrementFault unconvergedMechanism(const Model &m, Analysis &an, TakeHistory &take,
                                    Workers &workers, std::int32_t neqns, std::int32_t kanal,
                                    const AutoConstrained &last, const IterationRoom &room,
                                    bool constrained, std::int32_t &ierr);

// A correction that moves along a mechanism before the nodes follow it: under controls 1 and 2 a
// pass's correction (in solv, solved with the factors in an.stiff, their diagonal before the
// factorization in room.diag) turns the model as it moves it, and one that only pivots near zero
// hold moves it by what rounding leaves of the loads over those pivots (a ring of shells free to
// turn about its axis, bars without a diagonal: 1e13 times their size and more), after which the
// pass's forces and the later passes measure the turned model, not the mechanism. The motion
// that those pivots alone give the correction, against the increment it makes (the increment so
// far, edvec, with the correction: the linear analysis's solution, at an increment's first pass
// from rest), moves every element rigidly (pivotMechanism): said on the screen and the listing
// as the verdict says it, and the cause returned (none: no such motion). Before that, as the
// linear verdict does: where the factorization constrained automatically an equation coupled to
// others (`last`, see coupledAmong; its pivot was zero, and the 1.0 put in its place is no measure
// against its diagonal, so that such a pass is tested with or without a pivot near zero), the share
// of the forces there that the correction leaves of the residual (resid - K du against |K| |du|
// and the load, K the element matrices of `pass`, the stiffness pass that formed the factorized
// tangent), named by sayConstrainedKeeps above kBackwardError (a load that the constraint keeps:
// a storey on pendulum columns pushed sideways). Without such an equation or a pivot near zero
// nothing is formed. ierr: a pass's fault.
IncrementFault correctionMechanism(const Model &m, Analysis &an, TakeHistory &take,
                                   Workers &workers, std::int32_t neqns, const Pass &pass,
                                   const AutoConstrained &last, const IterationRoom &room,
                                   std::int32_t &ierr);

// What rounding leaves of the forces of node n in an increment, as a force (a moment dof's is this
// times `size`, the size of the node's part): kRoundingFloor of the node's stiffness (the largest
// diagonal term of its free equations, `diagonal` by equation, a rotation's over size squared)
// times how far it has moved (a rotation as a length by size), and under corotational (control 2:
// the members take their lengths from the current coordinates) what roundingOf gives the
// evaluation of that stiffness times its largest coordinate. The unbalance of a converged
// increment (balchk) and the iteration's acceptance of a pass whose factorization lost digits
// (lodinc) take it.
double nodeRounding(const Model &m, const Analysis &an, std::int32_t neqns,
                    Span<const double> diagonal, double size, std::int32_t n, bool corotational);

// The unbalance a converged increment leaves, dof by dof: at each free equation |resid| against
// what the dof itself carries, its load |rload| and the magnitudes of its elements' forces there
// (`magnitudes` by equation number: the sum over the elements of |f_e|), but no less than
// kUnbalanceFloor of the most that a dof of the same part carries in this increment, supports
// included, nor than what rounding leaves there (kRoundingFloor of the node's stiffness times how
// far it has moved, a rotation taken as a length by the part's size); for a force dof a moment
// counts as a force over the size of the part (`sizes`, partSizes), for a moment dof a force as a
// moment times it. Nothing of another part or of an earlier increment counts. `rows` (one per part
// of `parts`) is the scratch of those scales. Above tol at a dof, warns on the screen and the
// listing, naming the dof of the largest share, that the model is unstable or ill-conditioned (or
// that its forces do not follow its stiffness) and returns false. A converged increment leaves what
// its tolerances allow: its ratios weigh the whole, so a dof that carries little may keep all it
// carries (a free end), and one that carries much a few per cent of it (a column near its buckling
// load about 1 %). corotational: the members take their lengths from the current coordinates
// (control 2), whose rounding leaves what roundingOf gives the evaluation of a node's stiffness
// times its largest coordinate.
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
// elements' forces (roundingOf the magnitudes of those forces, by equation) count at that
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
// A part's rounding is what roundingOf leaves of the magnitudes of its elements' forces, summed
// over its dofs: each element's end forces balance to the rounding of their own magnitudes, and
// the sums at the equations add as much of theirs. It does not grow with a stiff member that moves
// as a whole, as its pivot times its displacement does. What nothing explains (rounding aside) is
// a miss above kStaticsMiss of the part's scales; the couples that springs, links, trusses and
// ties between nodes apart leave by their formulation, above kStaticsCouple.

// A part's shares of its scales: the force and the moment it misses by, the largest couple of an
// element, and the moment that no element's couple explains; and whether that is a miss.
struct StaticsVerdict {
  double force = 0.0, moment = 0.0, element = 0.0, rest = 0.0;
  bool miss = false;
};
StaticsVerdict staticsVerdict(const Statics &s);

// Where the reactions of a part do not balance its loads (staticsVerdict) in a load case (istep
// 0: the linear analysis) or an increment, says by how much on the screen and the listing, with
// the element whose own end forces leave the largest couple (a spring across a length) and how
// many leave one, and what the ties between nodes apart or nothing known leaves. Returns whether
// it said so for any part. parts: the model's connected parts (modelParts).
bool warnStatics(const Model &m, const Analysis &a, const ModelParts &parts, std::int32_t neqns,
                 Span<const double> magnitudes, std::int32_t icase, std::int32_t istep);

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

// Whether the enforced displacements of an increment move a mechanism: they are not all zero, the
// free equations moved, the factorizations of the case constrained automatically an equation
// coupled to others (`seen.coupled`: the model is singular there), and at an equation that the
// last factorization constrained (`seen.last`, listed in iwk) the motion runs through the
// mechanism: an element at its node deforms (deformedShare above kStepDeforms; a three-node
// beam or a shell there counts as deformed) and, where the case imposes deformations of its own
// (`imposed`: prestress, imposed strains, creep or layer stresses), stores no energy in it (the
// increment's energy in each element against the magnitudes of its terms, stepEnergies' measure
// at every number, the enforced ones included, into `room` (6 numnp words): an element at every
// number of which that share is kElementRounding or more stores some; the beams of the settling
// beam of tests/decks/beam-support-settles.dat that a prestress shortens freely as they turn store
// 6.4e-5 of it; without such loads no element stores energy while nothing reacts) while no
// restrained equation of its part (support or enforced dof) takes a reaction above kNoReaction of
// its own (|K| x)_i (the stiffness pass's |K_e| x_e at the state the increment committed, x_e the
// increment's displacements raised to each element's energy level; into `scratch`, 6 numnp words).
// An element deformed without any force deforms along a mechanism; a structure bent by the
// displacements takes reactions of the order of its forces, whatever the stiffness of other
// members, and a part of the model that carries loads of its own does not speak for another. A
// structure that the displacements move as a rigid body beside a mechanism that they leave alone (a
// simply supported beam whose support settles, its ends free to twist) deforms no element and is
// sound; so is one whose constrained equations stand apart (the rotations of truss nodes). `rows`:
// one per part. ierr: the stiffness pass's fault.
bool movesMechanism(const Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                    std::int32_t neqns, std::int32_t kanal, const ConstraintsSeen &seen,
                    const ModelParts &parts, std::span<PartRow> rows, Span<double> scratch,
                    Span<double> room, bool imposed, std::int32_t &ierr);

// An increment whose loads nothing carries, after its results: says why on the screen and the
// listing (uncarried: nodal forces that no element carries; mechanism: a solution that moves
// along a mechanism or a pivot lost to cancellation, named above; enforced: enforced
// displacements that move a mechanism) and returns the code that ends the analysis.
std::int32_t mechanismEnd(std::int32_t icase, std::int32_t istep, IncrementFault cause);
// After mechanismEnd, where the case's tangents held every free dof through its first increment
// (firstStep, the increment that first constrained one automatically, is a later one) and loads
// end uncarried where an increment's tangent lost them: the elements there yielded through within
// one step of 1/nincr of the case, which an increment that large brings about where the load lies
// below what the structure carries (a stiffness contrast beyond what double precision holds
// loses its pivots in the first increment already). Says so, with the cure (firstPass: the pass
// of that increment).
void stepTooLarge(std::int32_t icase, std::int32_t nincr, std::int32_t firstStep,
                  std::int32_t firstPass);

// The enforced rotations of load case icase above 1 radian, on the screen and the listing, once
// the case has warned (large displacements) or failed: rotations are in radians, and a
// translation written on the direction of a rotation (dof 5 for dof 3) reads as one. The first
// three items with their /endi cards, then their count. The rotation that a right model
// enforces (a quarter turn of 1.57) is not named where the run goes well.
void bigRotations(const Model &m, std::int32_t icase);

// ---- elastic beams that deform mostly in shear although slender (shearbeam.cpp)

// One elastic beam at the state of a solution: the larger of its two shear strains (rod row words
// 2 and 3, V / (k G A)), the shear parameter 12 E I / (k G A L^2) of that plane, and the larger
// of its end nodes' rotations square to its axis. All 0 for an element of another kind, or one
// without a modulus, a shear modulus, an area or a length.
struct ShearBeam {
  double shear = 0.0, phi = 0.0, turn = 0.0;
};
ShearBeam shearBeam(const Model &m, const Analysis &a, std::int32_t e);
// Elastic beams whose shear strain is above kShearBeamShare of the rotations at their nodes while
// their shear parameter is below kShearBeamSlender (and the strain above kShearBeamFloor of the
// largest strain or rotation of the model's elastic beams, what rounding leaves): the first
// kShearBeamsNamed on the screen and the listing, each with its /elem card and the cure, then how
// many more. Load case icase, increment istep (0: the linear analysis). Returns whether any.
bool warnShearBeams(const Model &m, const Analysis &a, std::int32_t icase, std::int32_t istep);

// An increment under load control whose iteration formed a tangent with `negative` negative
// pivots at a state it reached (pass 2 on), where the converged tangent of the increment before
// had none: the load has passed a limit or bifurcation point there, whether the increment ends on
// the unstable branch beyond it (its converged tangent keeps the negative pivots) or has jumped to
// another stable one (a snap-through). Says so on the screen and the listing.
void warnLimitPoint(std::int32_t icase, std::int32_t istep, std::int32_t negative);

// An increment under load control whose converged tangent is positive definite, as was the one
// before, but along whose path the work of the forces on its displacement falls (lodinc's
// PathLoss): it passed a limit point and the unstable branch beyond it within itself, and lies on
// another branch (a snap-through in one increment). Says so on the screen and the listing.
void warnPathLoss(const Model &m, const ModelParts &parts, std::int32_t icase, std::int32_t istep,
                  const PathLoss &p);

// The negative pivots, beyond rounding, of the tangent of the state the iteration converged to
// (ddisp and the trial state of its last force pass) with the initial-stress terms of its own
// stresses: the tangent of control 1 leaves those terms out and that of control 2 takes them from
// the stresses the increment started from, so that neither shows a bifurcation that the increment
// passed. The elements form the tangent of control 2 with the stresses of the pass
// (Pass::trialStresses); as that of the iteration, it leaves out the turn of the beams' end
// moments with their frames, whose symmetric part alone would take a cantilever rolled up by an
// end moment, stable out of its plane, for unstable. The matrix is factorized quietly in an.stiff,
// which the committing pass forms again. ierr: the stiffness pass's fault.
std::int32_t convergedNegatives(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                                std::int32_t neqns, std::int32_t iteration, std::int32_t &ierr);

// ---- whether the solution carries its loads: the verdict
//
// The verdict does not measure the residual against the loads of the whole model, whose sum
// grows with their number and whose largest pivot grows with the stiffest member: at each free
// equation i the residual r_i is measured against s_i, what the forces there are made of,
// s_i = sum over the elements of (|K_e| x_e)_i + |f_i| (+ the magnitudes of the imposed-strain and
// prestress forces), the componentwise backward error of the solution. x_e holds the element's
// displacements |u_e|, each raised to the element's own energy level (largest sqrt(|k_jj|) |u_j|
// over its dofs): a dof at which every force is zero by symmetry keeps the rounding of its
// elements' inner sums (fibre cells, layers, points), which that level measures. s_i does not
// change with the units, with copies of the model side by side or with loads elsewhere; a load on
// a dof that no element stiffens has s_i = |f_i| and keeps all of it.

// Whether equation e's pivot fell below kNoisePivot of the diagonal term it had before the
// factorization (in diag).
bool noisePivot(const Analysis &a, Span<const double> diag, std::int32_t e);

// What the refinement steps at the noise-pivot equations came to: the last step's move there (the
// largest |correction| / max(|solution|, |solution + correction|), the solution's that of the
// node where the dof's own is zero but for rounding (see settle), and its dof), the same step's
// largest move at a dof that carries a load (the dof that a mechanism leaves its load to, named
// where the solution moves along one), and the steps added to the solution.
struct Settled {
  Worst move, loaded;
  int steps = 0;
  // Where the last step moves a dof by kMechanism or more: the most it deforms an element there
  // (stepEnergies).
  double deformed = 0.0;
};

// Refinement steps for a solution whose factorization left pivots below kNoisePivot of their
// diagonals: from the state the case started with, each step's force pass without commit gives
// the residual, the factors the correction, and its move at those equations decides: at most
// kSettled, the solution is determined there (a sound model with a stiffness contrast, refined
// until its rounding settles). The steps go on while each correction there is at most half the
// one before; a mechanism's correction stays as large as the solution it came with, step after
// step. A solution left moving by kMechanism or more is put back as it came (its results are
// those of the first solution); one that settles, or keeps moving by less, is kept. A connected
// part without such pivots (part: the connected parts, those with such pivots marked, see
// connectedParts) moves only where a step settles it. diag: the diagonal terms before the
// factorization, by equation; first: room for the solution as it came (neqns words). Leaves the
// state as the case started.
Settled settle(const Model &m, Analysis &a, const StateRows &rows, TakeHistory &take,
               Workers &workers, std::int32_t neqns, std::int32_t icase,
               Span<const std::int32_t> part, Span<const double> diag, Span<double> first,
               std::int32_t &ierr);

// The verdict on a load case's solution and where it is decided.
struct Verdict {
  // The backward error at the free equations (kBackwardError) and its dof.
  Worst backward;
  // An equation constrained automatically that keeps its load: the largest residual there against
  // the forces there (sum |f_e| + |f_i|), and its dof; `unlisted`: such equations that the
  // factorization counted but did not list.
  Worst constrained;
  bool unlisted = false;
  Settled settled;
  bool noise = false; // the factorization left pivots below kNoisePivot
  // The backward error fails in a connected part that holds such a pivot.
  bool noiseThere = false;
  // The solution moves along a mechanism that only pivots near zero hold (pivotMechanism).
  PivotMechanism rigid;
};

// The backward error of the committing pass from what it gives at no cost: at each free equation
// the residual against sum |f_e| (magnitudes, by equation) + |f_i| (the loads solved for, a.unbal
// by equation), what rounding leaves of it bounded below by roundingOf of the largest of sum
// |f_e|, |K_ii u_i| (diag: the diagonal before the factorization) and the pair sums of the
// stiffness pass times the displacements of their partners (pairs, where formed: they raise the
// bound where every force is zero but for rounding, the in-plane dofs of a plate in bending),
// each no larger than (|K| x)_i. A share found there is at least the one of the exact floor, so
// a solution that passes here passes the exact test too. Only for a case without imposed strains
// or prestress, whose forces are those of the deformation.
Worst cheapBackward(const Model &m, const Analysis &a, std::int32_t neqns,
                    Span<const double> magnitudes, Span<const double> diag,
                    Span<const double> pairs);

// What the exact verdict measures, for use once the case's results are written (exactScale).
// forces: sum |f_e| of the deformation by equation; made: (|K| x)_i and imposed: |f0|_i by
// equation (the floor's measures); load: the load by dof, net of the imposed forces; the residual
// into a.resid.
struct ExactRoom {
  Span<double> forces, made, imposed, load;
};

// constrainedKeeps from the exact measures of a linear load case (room: exactScale's, the load by
// dof; the residual in resid by equation). At an equation of `standing` (where the elements'
// forces stand, forcesStandAbove) that carries no load, the residual is what stands of those
// forces, and their evaluation rounds them by kEvaluationRounding of the terms that make them,
// (|K| x)_i (room.made): a free node that a bar very much stiffer than the rest carries along
// keeps the rounding of the bar's force across it (E A / L times a stretch that its ends'
// coordinates hold to a few eps), not a load. Only that rounding counts as none, not the
// solution's backward error (kResidualRounding): the equation was held by the pivot of 1.0, not
// solved. Elsewhere as constrainedKeeps: a load counts whole, and forces that do not stand (a
// mechanism's dof where the elements that meet cancel) are judged against their own magnitudes.
Worst constrainedKeepsExact(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                            std::span<const std::int32_t> eqs,
                            std::span<const std::int32_t> standing, Span<const double> resid,
                            const ExactRoom &room);

// The exact measures of the verdict: from the state the case started with, where the case has
// imposed strains or prestress, the forces that they leave at no displacement (a force pass
// without commit: their magnitudes into `imposed`, and the net load, the loads less them, into
// `load`), then the state without them (the initial state, no imposed strain); a force pass
// without commit at the solution gives sum |f_e| of the deformation (`forces`) and the residual,
// where the case has imposed loads or an axial member (whose force the committing pass drops),
// otherwise the committing pass's (`forces` as it came, a.unbal by dof); then (|K_e| x_e)_i of the
// stiffness pass that formed the factorized matrix into `made`. `imposed` must not be a.fint,
// which the passes use. Leaves the state as the
// case started (its prestress and imposed strains) and the total displacements at 0.
std::int32_t exactScale(const Model &m, Analysis &a, const StateRows &rows, TakeHistory &take,
                        Workers &workers, std::int32_t neqns, std::int32_t icase,
                        const ExactRoom &room);

// Whether the verdict finds the solution carrying its loads and determined by the model.
bool carries(const Verdict &v);

// Whether the model shows a mechanism where the solution does not carry its loads: an equation
// constrained automatically keeps its load (or such equations went unlisted), or a pivot that
// rounding may have left of a zero in the connected part of the dof whose residual fails (the
// solution then does not carry its loads there, or moves along it). A part apart from it, sound
// or not, says nothing of it.
bool mechanism(const Verdict &v);

// The linear unbalance warning: a committing pass whose residual (written to the unbalance file)
// keeps above kUnbalanceLinear of s_i at a dof, measured against the lower bounds of s_i
// (cheap) or, where they were not enough, against s_i (scale by equation, the loads' share added
// here, the residual by dof in a.unbal). Says so on the screen and the listing.
void unbalanceWarning(const Model &m, const Analysis &a, const Worst &w);

// The lines of a load case whose solution does not carry its loads (level " ** error **" where
// the model shows a mechanism, " ** warning **" otherwise), and of one whose answer keeps fewer
// digits than its contrast allows: on the screen and the listing (diag: the diagonal terms before
// the factorization, by equation, for the pivots it names). Returns the code that ends the
// analysis, or 0.
std::int32_t sayVerdict(const Model &m, const Analysis &a, Span<const double> diag,
                        std::int32_t icase, int steps, const Verdict &v);

// ---- the checks of a run: one object for the linear and the incremental analysis

// What the linear driver does for the checks of a load case (ModelChecks::linearCase): the
// committing force pass again, on the solution the refinement left (the magnitudes of the
// elements' forces added into `magnitudes`, zero on entry), and the case's results written from
// the committed state. Each returns the error word.
class LinearCaseSteps {
public:
  virtual std::int32_t commit(Span<double> magnitudes) = 0;
  virtual std::int32_t writeResults() = 0;

protected:
  LinearCaseSteps() = default;
  LinearCaseSteps(const LinearCaseSteps &) = default;
  LinearCaseSteps &operator=(const LinearCaseSteps &) = default;
  ~LinearCaseSteps() = default;
};

struct IncrementOutcome;

// What a load case is, for the checks of its increments: whether it is under load control (its
// path is watched for limit points), whether it deforms elements by loads of its own (prestress,
// imposed strains, creep or layer stresses), and whether its nodal forces load dofs that no element
// stiffens (named when its equations were numbered: the case ends after its first increment's
// results).
struct CaseKind {
  bool loadControl = false;
  bool imposed = false;
  bool uncarried = false;
};

// What the checks of a converged increment found: the error word of a pass they ran; the verdict
// on its solution; whether its enforced displacements move a mechanism; and whether the case's
// nodal forces load dofs that no element stiffens. Any of these ends the analysis after the
// increment's results (ModelChecks::end).
struct IncrementEnd {
  std::int32_t ierr = 0;
  IncrementFault fault = IncrementFault::none;
  bool moving = false;
  bool uncarried = false;
  bool ends() const { return uncarried || moving || fault != IncrementFault::none; }
};

// The checks of a run, made once for it, whether linear or incremental. The object owns what they
// keep:
// the model's connected parts and their sizes, the rows of each part, the watch of an increment's
// path under load control with the pivots of the increment before and the estimate of control 1,
// the negative pivots of the converged tangent before, what the factorizations of the case have
// constrained automatically, what a case has said once, and its own vectors (the magnitudes of
// the committing pass's forces and the diagonal of each factorization, which lodinc writes there,
// and the checks' scratch, with the room of the linear verdict's exact measures). The linear
// driver tells it what the one factorization showed (factorized) and calls linearCase() once a
// load case. The incremental driver tells it where a case starts and its loads; lodinc takes its
// watch, its room, its record of the constraints and its vectors; after each increment's
// iteration the driver calls iterated(), and once it has converged increment(), once.
class ModelChecks {
public:
  ModelChecks(const Model &m, std::int32_t kanal);
  ModelChecks(const ModelChecks &) = delete;
  ModelChecks &operator=(const ModelChecks &) = delete;

  // A load case of `kind` starts at increment firstStep, its equations numbered (idof, neqns).
  void startCase(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns,
                 std::int32_t firstStep, const CaseKind &kind);
  // The loads of increment istep of the case's nincr are in rload and dload.
  void loadsApplied(const Model &m, const Analysis &a, std::int32_t istep, std::int32_t nincr);

  // What lodinc keeps for the checks: the path watch under load control (null otherwise), the
  // room of the test of an iteration that runs along a mechanism (with the diagonal below), what
  // the case's factorizations constrained automatically, the magnitudes of the committing pass's
  // forces (by equation number, 6 numnp words) and the diagonal terms of each factorization before
  // it (by equation).
  PathWatch *watch() { return kind_.loadControl ? &watch_ : nullptr; }
  // (Its two vectors are made at the first call: a linear analysis without pivots near zero
  // needs none.)
  IterationRoom room();
  // After the solution of an increment's first pass (its residual r0 in resid, its correction du1
  // in solv), under load control: r0 is kept, and each part's works on it (firstWorks).
  void firstPass(const Model &m, const Analysis &an, std::int32_t neqns);
  ConstraintsSeen &seen() { return seen_; }
  Span<double> magnitudes() { return Span<double>(magnitudes_).sub(0, nd_); }
  Span<double> diagonal() { return Span<double>(diagonal_).sub(0, nd_); }
  // The diagonal of the factorization before the next: kept (its first neqns terms) where a
  // measure of the state before that factorization needs it only once the factorization has shown
  // whether it lost digits.
  void keepDiagonal(std::int32_t neqns);
  Span<const double> keptDiagonal() const { return Span<const double>(kept_).sub(0, nd_); }

  // After the iteration of increment istep of load case icase (inc), converged or not: the
  // equations its factorizations were the first of the case to constrain automatically, named
  // node by node with what stands at them (fint); an iteration that ended on a mechanism it named
  // ends as a converged increment that shows one (mechanismEnd). Returns the code that ends the
  // analysis (inc's own, or the mechanism's: the enforced rotations above a radian are then named
  // too), or 0.
  std::int32_t iterated(const Model &m, const Analysis &a, std::int32_t neqns,
                        const IncrementOutcome &inc, std::int32_t icase, std::int32_t istep);

  // The checks of increment istep of load case icase, converged as `inc` says, before its
  // coordinates and displacements are updated: the limit points passed, the unbalance, the
  // verdict on its solution, enforced displacements that move a mechanism; then, with them
  // updated (updcrd), the statics of the reactions, elastic beams that deform mostly in shear and
  // under control 0 large displacements, each said once a case.
  IncrementEnd increment(Model &m, Analysis &a, TakeHistory &take, Workers &workers,
                         std::int32_t neqns, const IncrementOutcome &inc, std::int32_t icase,
                         std::int32_t istep, Trace tr);

  // After the results of an increment that ends the analysis (end.ends()): why, on the screen and
  // the listing (nodal forces that nothing carries first; then enforced displacements that move a
  // mechanism, which the verdict may have named too), with the likely cause where an increment
  // after the case's first lost the tangent that held its loads, and the enforced rotations above a
  // radian where no warning of large displacements named them. Returns the code that ends the
  // analysis.
  std::int32_t end(const Model &m, std::int32_t icase, std::int32_t istep, std::int32_t nincr,
                   const IncrementEnd &end) const;

  // The one factorization of the linear analysis is done: its factors in a.stiff and its
  // diagonal terms before it in diagonal(); c: the equations it constrained automatically (listed
  // in a.iwk as far as it reaches); noisy: how many pivots fell below kNoisePivot of their
  // diagonals; pairs: the pair sums of the element matrices of its stiffness (empty: not formed).
  // The connected parts of the equations that hold such pivots are found here.
  void factorized(const Analysis &a, std::int32_t neqns, const AutoConstrained &c,
                  std::int64_t noisy, Span<const double> pairs);
  const AutoConstrained &constrained() const { return constrained_; }

  // The checks of load case icase of the linear analysis, its solution committed (the magnitudes
  // of the committing pass's forces in magnitudes()); `refined`: the refinement for accuracy ran
  // (refinedSteps steps) and left the state as the case started. Where the factorization left
  // pivots near zero, refinement steps there (settle) and the motion those pivots alone give the
  // solution (pivotMechanism); the committing pass again where either ran (steps.commit); the
  // equations constrained automatically named with what stands at them; the verdict's cheap
  // measures; the results written (steps.writeResults); the statics of the reactions and elastic
  // beams that deform mostly in shear; where the cheap measures do not show the solution carrying
  // its loads, the exact ones; large displacements, the unbalance warning and the verdict
  // (sayVerdict). Returns the code that ends the analysis, or 0.
  std::int32_t linearCase(const Model &m, Analysis &a, const StateRows &rows, TakeHistory &take,
                          Workers &workers, std::int32_t neqns, std::int32_t icase,
                          int refinedSteps, bool refined, LinearCaseSteps &steps);

  // A check point was written: a run restarted from it knows no pivots of an increment before,
  // nor an estimate of control 1, and neither does this one, so that both take the same
  // increments' tangents (pivotsMoved, bifurcationNear).
  void checkPointSaved() {
    watch_.known = false;
    watch_.bifurcation.made = false;
  }

private:
  void limitPoints(const Model &m, const IncrementOutcome &inc, std::int32_t icase,
                   std::int32_t istep);
  void warnOnce(const Model &m, const Analysis &a, std::int32_t neqns, std::int32_t icase,
                std::int32_t istep, bool farOff);

  std::int32_t kanal_;
  std::int64_t nd_;
  ModelParts parts_;
  std::vector<double> sizes_;
  // The nodes that a load of some case of the run reaches (loadedNodes).
  std::vector<char> loadedNodes_;
  std::vector<PartRow> rows_, loaded_;
  PathWatch watch_;
  std::vector<double> magnitudes_, diagonal_, kept_, scratch_, spare_;
  // The negative pivots of the converged tangent of the increment before (-1: none formed yet).
  std::int32_t negative_ = -1;
  CaseKind kind_;
  // What the factorizations of the case constrained automatically; the case's first increment,
  // the one whose factorizations first constrained one, and whether they had been reported before
  // the increment under way.
  ConstraintsSeen seen_;
  std::int32_t firstStep_ = 1, firstConstrained_ = 0;
  bool reportedBefore_ = false;
  // What the increments of a case have said once: that the reactions miss the loads, that elastic
  // beams deform mostly in shear, that a node moved beyond small displacements.
  bool saidStatics_ = false, saidShear_ = false, saidLarge_ = false;
  // The linear analysis: what its factorization showed, and the room of the exact measures.
  AutoConstrained constrained_;
  bool noise_ = false;
  Span<const double> pairs_;
  std::vector<std::int32_t> noiseParts_;
  std::vector<double> made_, imposed_, load_;
};

} // namespace tamos
