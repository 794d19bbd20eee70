// The limits of the model checks, each defined once with its reason: derived from the machine
// precision, or named with the models it was set on and the margin it leaves them. A check reads
// its limits here and nowhere else; README.md states them in a user's words, and a test holds the
// figures it states to these values.
#pragma once

#include <limits>

namespace tamos {

// The machine precision of double: the relative rounding of one operation.
inline constexpr double kEps = std::numeric_limits<double>::epsilon();

// ---- what rounding leaves: one measure for a dof, an element and a part (roundingOf)

// The evaluation of an element's forces rounds by a few eps of its terms (and where the members
// take their lengths from the current coordinates, of the node's stiffness times where it stands:
// the stiff half of a cantilever 1e12 times as stiff as its other half keeps 0.37 and 0.51 eps of
// that, 1.6e-16 at most on the right models at the extremes): a force component is a
// sum of at most 48 terms (a condensed shell of 8 nodes) formed in at most three stages of at
// most 12 terms each (strains, stresses, end forces and their turns between frames), and the
// elements and the load that meet at a dof add at most 13 more: 48 + 36 + 13 = 97 roundings,
// taken as 128 eps of what is evaluated (2.8e-14).
inline constexpr double kEvaluationRounding = 128 * kEps;

// The first solution of the factors is backward stable as a whole, not dof by dof: at a dof it
// leaves up to n_w eps (|L| |D| |L^T| |x|)_i, n_w the terms of a column of the factors, which
// exceeds (|K| x)_i where the elimination grows its terms. Its share of (|K| x)_i: 1e-8 (4.5e7
// eps). Set on the right decks of the tests, whose shells (membrane and bending terms 1e6 apart)
// leave up to 6.4e-10 of (|K| x)_i at a dof that carries next to nothing, 15 times below; a gap's
// push beside a strut 1e6 times as stiff as the cantilever it stands on keeps 4.5e-7 of it, 45
// times above.
inline constexpr double kResidualRounding = 1e-8;

// An element's rounding: its measure of a motion (the energy of the motion in it, du_e^T K_e du_e,
// against the same sum with every term taken positive, |du_e|^T |K_e| |du_e|) is what the
// evaluation of its terms leaves, kEvaluationRounding, where the motion is rigid. Measured over
// the tests, every deck of tests/ and examples/ and the right models at the extremes, on the
// motion that the pivots near zero alone carry (pivotMechanism) and on an increment's own motion
// where it imposes deformations (movesMechanism): a rigid motion leaves 1.4e-16 at most (200 times
// below), an element that the motion deforms 4.2e-13 and more (a stiff member riding on a soft
// one, a contrast of 1e13 inside one element: 15 times above), 6.4e-5 a prestressed beam that
// shortens freely as it turns.
inline constexpr double kElementRounding = kEvaluationRounding;

// A refinement step is no pure motion: besides what moves along a pivot near zero it carries what
// settles the rest of the solution, and that deforms the elements by its own share. The same
// measure of an element, taken on the step at the dofs it moves by kMechanism or more, says that
// the step bends the element as a pivot lost to cancellation does above this share: a step along a
// mechanism leaves 1.2e-16 where the verdict rests on it and 4.3e-11 at most on any deck (a truss
// without its diagonals whose constrained equation keeps its load), a lost pivot 2.3e-2 and more
// (the cantilevers of two beams 1e14 to 1e16 apart in modulus, a chain of beams alternating by
// 1e8): 2e4 above and below. The two ranges of the measure overlap (4.2e-13 deforms a pure
// motion, 4.3e-11 is a mechanism's step), so the two motions keep two limits. The same limit
// holds the share by which an increment's enforced motion departs from a rigid one, against how
// far the element moves (deformedShare: a rigid motion 4.1e-17 at most, a deformation 4.7e-3 and
// more).
inline constexpr double kStepDeforms = 1e-6;

// ---- pivots

// A pivot of this magnitude or less is zero: the factorization constrains its equation
// automatically (the pivot becomes 1.0), and a diagonal term above it is a stiffness that the
// elements give the dof.
inline constexpr double kZeroPivot = 1e-20;

// A pivot below this share of the diagonal term its equation had before the factorization keeps
// fewer than half the digits of double precision (sqrt(eps) is 1.5e-8): it may be what rounding
// left of a zero, and its equation move along a mechanism that only rounding holds; refinement
// steps there decide. A zero pivot beside a member 1e13 times as stiff as the rest is 6e-12 of
// its diagonal, far below; the pivots of the right decks without a stiffness contrast are above
// 1e-6 of theirs.
inline constexpr double kNoisePivot = 1e-8;

// A pivot that rounding alone can leave of a zero one: below 1e-13 of its diagonal, some 450 eps.
// A converged increment's residual is its tolerance's, not rounding's, so that one refinement
// step from it moves a dof at a pivot of a sound stiffness contrast by a share of the increment,
// as it moves one held by rounding alone: the incremental verdict takes only the latter for a
// mechanism, and a negative pivot counts only below -1e-13 of its diagonal. Set on a truss past
// its limit point with a rider 1e12 times as stiff, which leaves 1.1e-12 (11 times above, one
// negative pivot), and a beam without Iz, 3.1e-16 (320 times below); a bar 1e14 times as stiff as
// the rest leaves a pivot of -8, 2e-16 of its diagonal (500 times below, none).
inline constexpr double kRoundedPivot = 1e-13;

// A negative pivot below -kRoundedPivot of its diagonal counts only where it is also below this
// share of the energy that the magnitudes of the factors give its motion (the motion that moves
// its equation by 1 and the equations before it as the factorization eliminates them, each term
// of that energy, |d_j| times the square of the magnitudes that reach row j, taken positive):
// the rounding of the factorization's sums is a few eps of those magnitudes, 8 eps (1.8e-15)
// here. A column and a tie that spin about the column's axis, held only by the tie's pull, leave
// -2.1e-10 in kN and m, 1.1e-13 of its diagonal but 1.8e-17 of that energy (100 times below); a
// simply supported beam with a rider whose twist is free leaves 8.0e-17 of it (22 times below);
// the columns past their Euler load with a rider 1e12 times as stiff leave 1.2e-14 and more (7
// times above).
inline constexpr double kPivotEnergyRounding = 8 * kEps;

// A component of the motion that the pivots near zero carry (pivotMechanism) below this share of
// the most it moves its part is rounding's, not the mode's: the drift along y of a deck on
// bearings that act along x alone moves its bearings along x by 4.6e-14 of it (2e5 times below),
// which a bearing would read as its whole deformation; a soft member's deformation is of the order
// of the mode's motion.
inline constexpr double kModeRounding = 1e-8;

// The elements' forces at an equation constrained automatically stand there above this share of
// the largest of the model's: they are exactly 0 at a dof that no element stiffens, and where
// elements meet at a mechanism's dof they cancel to what rounding leaves of theirs, some 1e-16 of
// them (1e7 times below).
inline constexpr double kForceStands = 1e-9;

// ---- the verdict on a solution (both analyses)

// A solution carries its loads where no free equation keeps more than this share of what the
// forces there come to (s_i: the magnitudes of the elements' forces there and the load): the
// componentwise backward error of a solution, which the right decks keep at rounding (their
// residuals count only above the rounding of their forces, kResidualRounding of (|K| x)_i), while
// a load that no element carries keeps all of it.
inline constexpr double kBackwardError = 1e-6;

// A refinement step that moves a dof held by a pivot near zero by this share of its value or more
// moves it along a mechanism: a mechanism's step moves it by as much as the solution (1 and
// above), a settling step by less each time.
inline constexpr double kMechanism = 0.1;

// Where a refinement step's move at such a dof is below this share of its value, the answer keeps
// as many digits as that leaves and says nothing: four digits, within the single precision of the
// result files (7 digits) and of what a design reads; from here to kMechanism, a warning gives
// the digits the answer keeps. The same share says that a mechanism's motion (pivotMechanism's,
// or the one an equation constrained automatically carries alone) moves a dof: a dangling piece
// moves no loaded node by as much (the swing of a free node on a bar E A / L 1e5 times the
// bending stiffness of the cantilever it hangs from turns the cantilever's nodes by 1.4e-8 of it,
// 7,000 times below), while the mechanisms of the wrong models of the tests move a loaded node by
// 0.39 of the most they move a node and more (3,900 times above).
inline constexpr double kDigits = 1e-4;

// A dof whose value is below this share of its node's largest of the same kind (translations or
// rotations) is zero but for rounding, which a step may move by as much as itself: its move is
// measured against the node's (the translation across a curved strip bent along its length).
inline constexpr double kZeroShare = 1e-4;

// A refinement step whose correction is at most this share of the solution (the largest magnitude
// of each) has settled it: the residual then keeps what the rounding of its elements' forces
// leaves (the force of a very stiff member is the difference of two nearly equal displacements),
// which no further step takes away; a mechanism's steps move it as far as its solution.
inline constexpr double kSettled = 1e-6;

// A refinement step must take the unbalance, or that of the whole, below this share of the step
// before, and at most kRefinementSteps steps run: a spring 2e16 times as stiff as the
// cantilevers it ties settles in one step cut back, a chain of 200,000 beams in three. An
// increment's pass whose factorization lost digits is not accepted by its work ratio while the
// residual that the passes can take down still falls below this share of the pass before's.
inline constexpr double kRefinementGain = 0.5;
inline constexpr int kRefinementSteps = 8;

// A correction whose work on the residual it leaves is reversed and above this share of its work
// on the one it was solved for overshoots: it has run past the point along it where the residual
// has no work left (a link swinging between its branches; a pivot that rounding made far too
// small). Such a correction is cut back.
inline constexpr double kOvershoot = 0.5;

// The refinement of the linear analysis for accuracy: a solution is refined where one free dof
// keeps more than kDofUnbalance of the loads, or the resultant force and moment of what the free
// dofs keep more than kWholeUnbalance of them. One dof of a right solution keeps what the
// rounding of its elements' forces leaves: up to 8e-5 of the load in a chain of 200,000 beams
// (12 times below), whatever the refinement does; the first solution of that chain misses its
// tip deflection by 1.6 %.
inline constexpr double kDofUnbalance = 1e-3;
inline constexpr double kWholeUnbalance = 1e-6;

// The linear analysis's unbalance warning: the committing pass's residual above this share of what
// a dof's forces and loads come to there.
inline constexpr double kUnbalanceLinear = 1e-3;

// A nodal load that a converged increment leaves to no element: the elements' forces at its dof
// reach less than this share of it (a moment on a node of trusses, a force square to a bar that
// hangs free: no force at all). An element that carries a load carries all of it, to the
// iteration's tolerance.
inline constexpr double kLostLoad = 1e-6;

// ---- enforced displacements that move a mechanism

// A reaction at most this share of what the elements' forces at its dof come to ((|K| x)_i) is
// none: what the rounding of a mechanism moved rigidly leaves, against reactions of the order of
// the forces where the displacements bend a structure.
inline constexpr double kNoReaction = 1e-6;

// ---- the iteration of an increment

// A correction that does more work on its residual than the loads have done on the whole
// displacement (ewi above 1) has run away from the increment, and the iteration is tested for a
// mechanism it runs along; the right decks of the tests reach ewi of 2.7e9 in such passes (a shell
// rolled up and unloaded), which that test then finds sound.
inline constexpr double kRunaway = 1.0;

// ---- the unbalance of a converged increment

// A dof's unbalance above this share of what it carries (its load and its elements' forces, at
// least kUnbalanceFloor of the most a dof of its part carries) is warned about: the right decks
// of the tests with the default tolerances keep up to 0.09 (a shell rolled up and unloaded), 0.07
// (a column of a portal pushed over) and 0.05 (a plastic hinge under p-delta), 2.8 times below.
inline constexpr double kUnbalanceIncrement = 0.25;
// An increment's ratios weigh the whole model, so a dof that carries little may keep all it
// carries (a free end): it is measured against a fifth of the most a dof of its part carries.
inline constexpr double kUnbalanceFloor = 0.2;

// What rounding leaves of a node's forces in an increment: this share of its stiffness (the
// largest diagonal term of its equations) times how far it has moved; a structure that turns as a
// rigid body, or a bar 1e14 times as stiff as the rest, leaves no more. Measured over the tests,
// every deck of tests/ and examples/ and the right models at the extremes, at the dofs whose
// unbalance this floor alone keeps below kUnbalanceIncrement: right models keep 9.1e-14 of it at
// most (a structure turned as a rigid body), the extremes 3.6e-14, while an axial member whose
// force each commit resets keeps all its load, 4e-13 to 1e-12 of it, beside a rider 1e12 times
// as stiff as it: the floor sits between, 2.7 and 1.6 times from them. It is not roundingOf's
// share of what a dof's forces are made of (kResidualRounding, 1e4 times larger), which holds the
// rounding of a solution, not that of a converged increment's forces: it would silence that
// member; nor the evaluation's (kEvaluationRounding), which the right models exceed threefold.
inline constexpr double kRoundingFloor = 1e-12;

// ---- statics of a part

// What nothing explains (rounding aside) is a miss above this share of the part's scales: each
// element's end forces balance to the rounding of their own magnitudes, far below.
inline constexpr double kStaticsMiss = 1e-6;
// A spring, link or truss between nodes apart, and a tie between nodes apart, leaves the couple of
// its force across its length: a modelling approximation, a miss where one element's couple, all
// of them together, or the ties' is above this share of the moments of the part's loads and
// reactions. A reaction moment is then in error by up to about that share of the largest moment
// the part carries, a tenth of a per cent, below what a support's design reads: a spring 1 long in
// a cantilever 4,100 long leaves 1.2e-4 (8 times below), one 100 long 1.2e-2 (12 times above).
inline constexpr double kStaticsCouple = 1e-3;

// ---- elastic beams that deform mostly in shear although slender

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

// ---- large displacements

// A node that moves by more than this share of its part's size is far outside small-displacement
// theory: members turned by the order of a radian, whose answer under small displacements is tens
// of per cent from the model's (a cantilever whose tip moves half its length under a tip force
// moves about a fifth less under control 2). A modulus in GPa with lengths in mm moves a
// cantilever's tip 5.6 times its length, a member 14 % past its collapse 23 times.
inline constexpr double kLargeDisplacement = 0.5;

// ---- limit points under load control

// Under control 2 the converged tangent is formed where ln |det| of a part's tangent moved by
// this much or more from the increment before: a cantilever column loaded in steps of 0.4 of its
// Euler load moves 0.19 to 2.4, a portal frame under p-delta 0.46 to 0.95 in the increments before
// its bifurcation, an imperfect column 0.03 and more (30 times above); a cantilever rolled up by an
// end moment in 800 increments 6.6e-5 at most, the frame of bench/framedeck.py 10 10 100 2 5,
// far from any bifurcation, 3.5e-6 (15 and 300 times below).
inline constexpr double kPivotsMoved = 1e-3;
// Or where the pivots of a part's nodes fell by this much or more (the sum over its nodes of the
// fall of ln |det| of each node's pivots): a tie that stiffens beside a strut that buckles leaves
// the part's determinant as it was, and the strut's nodes still fall; the cantilever rolled up in
// 800 increments, its bend turning its nodes against each other, falls by 0.0145 at most (7 times
// below).
inline constexpr double kPivotsFell = 0.1;

// Where the three slopes of the cubic of a part's work along an increment (its rise, and the
// stiffness along the increment at its start and its end) differ by more than this factor, the
// cubic does not follow the path and the path is sampled although the cubic rises: a shallow
// truss loaded to 1000 times its limit load in one increment passes its unstable range at 0.05
// to 0.19 of it, with every slope positive.
inline constexpr double kSlopeSpread = 8.0;
// The end's stiffness of the search, du . K du, is taken from what the pass that converged kept
// (K du0 beside its tangent, its correction c = K^-1 r) where the term that leaves out, e . K e
// for the part e of the increment that the correction does not account for (the composition of
// the turns of a node), is within kSlopeRemainder of du . K du; otherwise the factors are read
// again. The two forms agree within 4e-5 on the decks of the tests (within 2e-13 on a frame of
// 22,000 equations) but two with stiff members, where both carry rounding and part by 2e-4
// (tests/decks/stiff-roof-truss-control1.dat) and 0.45 (tests/decks/rider-contrast-control0.dat).
inline constexpr double kSlopeRemainder = 1e-6;
// K du0 beside the tangent costs a product of every element matrix at each pass before
// convergence; reading the factors again, one pass over the profile at the increment's end. The
// product is formed where the profile's columns hold kBesideHeight words on average: a frame of
// 22,000 equations (488 a column, 11,000 beams, 3 passes an increment) spends a third of the
// time on the products that it spent on reading its 86 MB of factors; the half-circle roll-up of
// examples/large-displacement.dat (12 a column, in the caches) spends five times as many
// instructions on them.
inline constexpr std::int64_t kBesideHeight = 200;

// Under control 1 the converged state's tangent A is estimated against the iteration's last
// tangent B by at most kLanczosSteps steps of the Lanczos process on B^-1 A: a column and a portal
// frame past a quarter of their buckling loads come within 1e-3 of their smallest eigenvalue theta
// in three and four steps. The process stops where the next vector is no more than rounding: its
// B-norm squared below kLanczosExhausted of theta's (a frame of 17,400 equations far from any
// bifurcation leaves 2.7e-16 at the first step, 3,700 times below).
inline constexpr int kLanczosSteps = 4;
inline constexpr double kLanczosExhausted = 1e-12;
// The estimate's share of the way to a bifurcation, 1 - theta, grows in proportion to the loads
// (the initial-stress terms do) to 1 there: A is formed and factorized from kBifurcationNear on,
// where the loads are a quarter of what brings the bifurcation, a margin of four on the loads for
// an estimate that comes from below (the steps give theta from above) and for the size of the
// increments; between estimates the share is taken to grow with the loads, and a new estimate is
// made where one of kBifurcationWatch would have reached kBifurcationNear. The frame of
// bench/framedeck.py 10 10 30 1 5 forms A at no increment.
inline constexpr double kBifurcationNear = 0.25;
inline constexpr double kBifurcationWatch = kBifurcationNear / 4;
// The loads of a case's increments are its load set scaled: they differ from proportion by the
// rounding of their sums, some 1e-16 an increment (a million increments stay 1e-10, ten times,
// below this share of the sum of their magnitudes); a later case's loads added to an earlier
// one's depart from it by their own share.
inline constexpr double kProportionalLoads = 1e-9;

// A sample of the work along an increment's path counts where the path follows the part's
// equilibrium: its residual, through the converged tangent, lies along the increment with a
// cosine of at least this. A truss that snaps through gives 1.0; a large turn or a bowing column
// strains a straight path across its members instead (cosines below 0.45 on the roll-ups, the
// elastica and the imperfect column of the test decks).
inline constexpr double kAlongPath = 0.9;

// The halvings of the search along an increment's path after its samples at 1/2, 0, 1/4 and 3/4:
// a snap-through in one increment falls within the first samples on the decks of the tests.
inline constexpr int kPathRefinements = 3;

// ---- how many a message names before it counts the rest

// The equations constrained automatically named node by node: the first kNamed that carry a load
// or an element's force, then the first of the others up to kNamed.
inline constexpr int kNamed = 10;
// The elastic beams that deform mostly in shear, and the enforced rotations above a radian.
inline constexpr int kShearBeamsNamed = 3;
inline constexpr int kBigRotationsNamed = 3;

} // namespace tamos
