// The three-node layered shell: its block arrays and kernels, for one run of slots lo..hi of a
// block of 16 (every kernel reads and writes only those slots and does nothing when hi < lo).
//
// The element is flat, in the frame of its three corners: a constant-strain membrane, bending
// with linear rotations (constant curvatures), the transverse shear field tied at the three edge
// midpoints (the covariant shears along the edges, interpolated linearly over the element) and a
// drilling term that ties the corners' rotations about the normal to the membrane's in-plane
// rotation. The layers are integrated at three in-plane points, at the area coordinates (2/3,
// 1/6, 1/6) and their turns (point g nearest corner g), a third of the area each: membrane and
// bending strains are the same at the three, the tied shear differs. Strain
// increments take the translations in the frame of the mid-increment configuration and the
// rotations, less the element's own turn over the increment, in that of the current one; a rigid
// motion of any size strains nothing. Strain operators, the element matrix and the nodal forces
// are those of the current configuration. Local dofs node by node: u, v, w (along local
// x, y and the normal), thx, thy, thz (rotations about them). Generalized strains: exx = du/dx,
// eyy = dv/dy, gxy = du/dy + dv/dx, kxx = d(thy)/dx, kyy = -d(thx)/dy, kxy = d(thy)/dy -
// d(thx)/dx, gyz = dw/dy - thx, gxz = dw/dx + thy.
// Layer components: xx, yy, zz, xy, yz, xz of the local axes, engineering shear strains.
#pragma once

#include "shell/shell.hpp"

namespace tamos {

// Nine values per slot for the three corners: member 3 (a - 1) + c, component c of corner a.
using CornerSlots = SlotGroup<9>;
inline constexpr int corner(int a, int c) {
  return 3 * (a - 1) + c;
}

// Edge vectors of a configuration: members 1-3 e12 = x2 - x1, 4-6 e13 = x3 - x1, 7-9
// e23 = x3 - x2 (global components).
using EdgeSlots = SlotGroup<9>;

// Increments of the load increment at the corners: member 6 (a - 1) + c, component c (1-3
// translations, 4-6 rotations, global axes) of corner a.
using CornerIncrements = SlotGroup<18>;

// Element frame T per slot: t(i, j, s) is global component i of local axis j (1 x, 2 y, 3 the
// normal); global = T local.
using TriFrame = Mat3Slots;

// Geometric terms of one configuration: local coordinates (node 1 at the origin, node 2 at
// (tx2, 0), node 3 at (tx3, ty3)), area, its guarded inverse, half the classical coefficients
// b1 = y2 - y3, c1 = x3 - x2, b2 = y3 - y1, c2 = x1 - x3, c3 = x2 - x1, the shape-function
// derivatives dN1/dx = tn1x, dN2/dx = -tn1x, dN3/dx = 0, dNk/dy = tnky, and the transverse
// shear coefficients (times the area) of the relative rotations.
struct TriGeom {
  Slots tarea, tainv, tb1, tc1, tb2, tc2, tc3, tx2, tx3, ty3, tn1x, tn1y, tn2y, tn3y;
  Slots gyzx1, gyzy1, gyzx2, gyzy2, gyzx3, gyzy3, gxzx1, gxzy1, gxzx2, gxzy2, gxzy3;
};

// The generalized strain increments of the load increment (dtxdy is minus kyy; dgyz, dgxz the
// tied shear at the centroid, gyzp, gxzp at the in-plane points) and what forms them: the local
// translation increments of the corners (u, v, w: member a) and their rotation increments
// relative to the turn of the element's chord (txr, tyr about the in-plane axes, tzr about the
// normal: the drilling strain increment of the corner).
struct TriStrains {
  Slots dexx, dvdx, dudy, deyy, dtxdx, dkxx, dtxdy, dtydy, dexy, dkxy, dgyz, dgxz;
  SlotGroup<3> gyzp, gxzp;
  SlotGroup<3> dul, dvl, dwl, dtxr, dtyr, dtzr;
};

// Strain-displacement matrices per slot. bmem: rows exx, eyy, gxy; columns u(1..3), v(1..3).
// bbend: rows kxx, kyy, kxy; bshear (the centroid) and bshearp[g - 1] (in-plane point g): rows
// gyz, gxz; all with columns w(1..3), thx(1..3), thy(1..3). dtdw: the derivatives of the
// relative rotations thx'(1..3), thy'(1..3) with respect to w(1..3).
struct TriBop {
  SlotMatrices<3, 6> bmem;
  SlotMatrices<3, 9> bbend;
  SlotMatrices<2, 9> bshear;
  SlotMatrices<2, 9> bshearp[3];
  SlotMatrices<6, 3> dtdw;
};

// Stress resultants times the area: Mxx, Myy, Mxy, Nxx, Nyy, Nxy of the element, then Qyz, Qxz
// of each in-plane point (over its third of the area).
using TriResultants = SlotGroup<12>;
enum TriRes { kMxx = 1, kMyy, kMxy, kNxx, kNyy, kNxy };
inline constexpr int kQyz(int g) {
  return 5 + 2 * g;
}
inline constexpr int kQxz(int g) {
  return 6 + 2 * g;
}

// Section stiffnesses times the area: membrane A, coupling B, bending D (3 x 3 over xx, yy, xy)
// and the transverse shear S of each in-plane point (over its third of the area).
struct TriLaminate {
  Mat3Slots a, b, d;
  SlotGroup<3> s;
};

// Local nodal forces: 1-9 the forces along local x, y and the normal at nodes 1, 2, 3; 10-15 the
// moments about local x and y at nodes 1, 2, 3.
using TriLocalForces = SlotGroup<15>;

// The local element matrix (18 x 18 per slot, column by column), global after trirot.
using TriMatrix = SlotMatrices<18, 18>;

// The in-plane points: their area coordinates (r, s) of corners 2 and 3.
inline constexpr double kPointR[3] = {1.0 / 6.0, 2.0 / 3.0, 1.0 / 6.0};
inline constexpr double kPointS[3] = {1.0 / 6.0, 1.0 / 6.0, 2.0 / 3.0};

// The tied transverse shear field is affine in the area coordinates: its centroid value plus
// c times a field of zero mean, where c, the circulation of the edge shears round the element,
// is c = (x2 (tyr3 - tyr1) - x3 (tyr2 - tyr1) + y3 (txr2 - txr1)) / 2: the area times
// d(thx)/dx + d(thy)/dy of the relative rotations, which no curvature measures (with the
// centroid value alone that rotation field would be a free bending mode). tiedCurl gives dc/dtxr
// (cx) and dc/dtyr (cy) of the three corners, tiedOffset the shear (gxz, gyz) per unit c at
// in-plane point g (1..3) less its centroid value, for the corners (0, 0), (x2, 0), (x3, y3).
template <class T> void tiedCurl(const T &x2, const T &x3, const T &y3, T (&cx)[3], T (&cy)[3]) {
  cx[0] = -0.5 * y3;
  cx[1] = 0.5 * y3;
  cx[2] = T(0.0);
  cy[0] = 0.5 * (x3 - x2);
  cy[1] = -0.5 * x3;
  cy[2] = 0.5 * x2;
}
template <class T> void tiedOffset(const T &x2, const T &x3, const T &y3, int g, T &dxz, T &dyz) {
  const double dr = kPointR[g - 1] - 1.0 / 3.0, ds = kPointS[g - 1] - 1.0 / 3.0;
  dxz = ds / x2;
  dyz = (-dr - ds * x3 / x2) / y3;
}

// ---- kernels

// Frames and edges of the mid-increment (xm) and current (xc) corner positions. The local x axis
// runs along edge 1-2; the normal is e13 x e23 over its length plus the guard kFrameGuard; local
// y = normal x local x.
void trifrm(TriFrame &tmid, TriFrame &tcur, EdgeSlots &edmid, EdgeSlots &edcur,
            const CornerSlots &xm, const CornerSlots &xc, int lo, int hi);

// The guard on the length |n| of the normal of both frames: it keeps the frame of corners in line
// finite, and shortens the local y axis and the normal of any other by a relative guard / |n|,
// which strains a rigid turn w by about guard / |n| times w: 1e-10 w for a triangle of area
// 5e-11.
inline constexpr double kFrameGuard = 1e-20;

// Edges and frame of one configuration x as trifrm builds them, with the guard g.
void triframe(TriFrame &t, EdgeSlots &ed, const CornerSlots &x, double g, int lo, int hi);

// Strain increments of the load increment from the corner increments: translations and geometry
// in the mid-increment frame tmid, the relative rotations about the axes of the current frame
// tcur; also leaves the mid-increment geometric terms in geo. The chord turns by the element's
// turn vector on the moving geometry (finite), by its linear part on the initial one.
void trigeo(const TriFrame &tmid, const TriFrame &tcur, const EdgeSlots &edmid, TriGeom &geo,
            const CornerIncrements &dinc, bool finite, TriStrains &eps, int lo, int hi);

// The tangent of the turn t, J(t) = I + ((1 - cos a)/a^2) [t] + ((a - sin a)/a^3) [t]^2,
// a = |t|, [t] v = t x v: exp(t + d) = exp(J d) exp(t) to the first order in d.
void turnTangent(const double (&t)[3], double (&j)[3][3]);

// The turn vector of the Gibbs vector w (R = (I + [w/2 x])(I - [w/2 x])^-1) is w times
// 2 atan(r/2) / r, r = |w|; this returns that factor (1 at r = 0).
double turnOfGibbs(double r);

// Strain-displacement matrices of the current configuration, and its geometric terms into geo.
void tribop(int lo, int hi, const TriFrame &tcur, TriBop &b, const EdgeSlots &edcur, TriGeom &geo);

// Thickness point at zeta (-1..1) with rule weight omega: thkpt = t, zpt = t zeta / 2 and
// wpt = t omega / 2 times the area, t the first of the four shthk values of each slot (shthk from
// the run's first slot's row on, four per slot).
void trizw(int lo, int hi, Span<const double> shthk, double zeta, double omega, const Slots &tarea,
           Slots &zpt, Slots &wpt, Slots &thkpt);

// The share of the transverse shear rigidity that a triangle of thickness t and longest edge h
// takes, t^2 / (t^2 + a h^2), a = kShearStab: near 1 for an element about as thick as it is wide,
// falling as (t/h)^2 / a for thin ones, so that the tied shear cannot lock a thin plate's bending,
// and tending to 1 as a mesh of a plate of any thickness is refined.
inline constexpr double kShearStab = 0.1;
double shearShare(double t, double h);

// Layer strain increments at z = zpt and in-plane point g: membrane plus z times curvature, zz 0,
// the point's tied shears times the element's share shf (constant through the thickness).
void trilay(int lo, int hi, int g, const TriStrains &eps, const Slots &shf, TensorSlots &epslay,
            const Slots &zpt);

// Adds the stresses of in-plane point g at z = zpt into the resultants: moments by w z, forces by
// w (sigma zz unused), w the point's weight.
void trires(int lo, int hi, int g, const TensorSlots &siglay, TriResultants &res, const Slots &zpt,
            const Slots &wpt);

// Adds the share w C, w z C, w z^2 C of the point at z = zpt, weight w, to the laminate, and
// shf w G to the shear of in-plane point g.
void trilam(int lo, int hi, int g, TriLaminate &lam, const Slots &zpt, const Slots &wpt,
            const Mat3Slots &cplay, const Slots &gslay, const Slots &shf);

// Adds the local element matrix: membrane, coupling (both blocks bmem^T B bbend), bending and
// transverse shear (at each in-plane point); the drilling rows and columns (6, 12, 18) stay as
// they are.
void trik(int lo, int hi, const TriBop &b, const TriLaminate &lam, TriMatrix &k);

// Turns k to global axes (every 3 x 3 block R K_IJ R^T, R the current frame, in which the
// forces take the rotation increments and turn their moments) and packs it into the first 171
// places of each slot's matrix.
void trirot(int lo, int hi, ShellBlock &blk, const TriFrame &tcur, TriMatrix &k);

// The drilling term: its energy (gamma A / 6) sum_k (theta_k - omega)^2 penalises, over a third
// of the area A for each corner k, the difference between the corner's rotation about the
// element's normal theta_k and the in-plane rotation omega = (dv/dx - du/dy)/2 of the membrane, in
// the frame of the current configuration: a rigid motion gives none, and each corner's drilling
// moment is its own. The operator row k (1..3 per slot, over the 18 global dofs node by node)
// gives theta_k - omega of the corner displacements d, the strain's derivative. The strain of
// a corner is the committed one (the sum of the increments before, kept in words 1-3 of the
// shell's drilling strains) plus that of the increment: on the moving geometry the corner's
// rotation increment about the normal relative to the element's turn (trigeo's dtzr), exact for
// a rigid motion of any size; on the initial geometry the operator times the total displacement
// (the forces are then the matrix times the displacements).
using DrillOperator = SlotMatrices<3, 18>;

// The operator of frame t and geometric terms geo, and gamma A per slot from gamma, the drilling
// modulus per unit area.
void tridrl(int lo, int hi, const TriFrame &t, const TriGeom &geo, const Slots &gamma,
            DrillOperator &g, Slots &ga);

// The strains g_k . d of the corners of the displacements d.
void tridrs(int lo, int hi, const DrillOperator &g, const CornerIncrements &d, SlotGroup<3> &dd);

// Adds the drilling forces (gamma A / 3) sum_k g_k delta_k to the force block, delta_k = dc(k) +
// dd(k) the corner's strain, dc the committed one and dd the increment's; writes delta into dn.
void tridrf(int lo, int hi, const DrillOperator &g, const Slots &ga, const SlotGroup<3> &dc,
            const SlotGroup<3> &dd, SlotGroup<3> &dn, ShellBlock &blk);

// Adds the drilling matrix (gamma A / 3) sum_k g_k g_k^T to the packed matrix.
void tridrk(int lo, int hi, const DrillOperator &g, const Slots &ga, ShellBlock &blk);

// Adds the initial-stress matrix to the local element matrix k: the symmetric part of the
// derivative of the nodal forces with respect to the corner translations at fixed layer
// stresses, those of the resultants res (which carry the current area), in local components.
void trigs(int lo, int hi, const TriGeom &geo, const TriResultants &res, TriMatrix &k);

// The 15 local nodal forces of the resultants; the transverse forces from the element's
// equilibrium with its moments.
void triflc(int lo, int hi, const TriBop &b, const TriResultants &res, const TriGeom &geo,
            TriLocalForces &f);

// The nodal forces and moments in global axes into the force block (node 4 zero).
void trifgl(int lo, int hi, const TriFrame &tcur, const TriLocalForces &f, ShellBlock &blk);

// The whole element for one run: frames, strains, the thickness loop with the layer laws and the
// commit of the layer state, then the element matrix (stiffness pass) or the nodal forces (force
// pass). xm and xc are the corner positions at mid-increment and now, dinc the corner increments,
// ddrl the displacements of the drilling term; tcur receives the current frame. Under analysis
// control 2 the matrix adds the initial-stress matrix of the stresses at the start of the
// increment.
void trikern(const ShellRun &run, const ShellPass &pass, const ShellState &st,
             const IntegrationTables &tabs, const CornerIncrements &dinc,
             const CornerIncrements &ddrl, const CornerSlots &xm, const CornerSlots &xc,
             TriFrame &tcur, ShellBlock &blk);

} // namespace tamos
