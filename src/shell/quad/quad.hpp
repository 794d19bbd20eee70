// The four-node layered shell: its block arrays and the kinematics kernels that work on them.
//
// The shell works on a run of elements, slots lo..hi of a block of 16 shells that share one
// property record. Every per-element quantity lives in a block array of 16 doubles, one per slot
// (`Slots`, shell/material/layerlaw.hpp); a group is several block arrays under one name with a
// member index from 1. A kernel reads and writes only slots lo..hi of what it is given, writes
// nothing when hi < lo, and has no error word. The geometry kernels test no length, normal or
// determinant: the model checks refuse degenerate four-node shells before an analysis starts.
//
// Conventions of every group below:
// - Corner node a = 1..4 is the shell's a-th node; it sits at (xi, eta) = (-1, -1), (1, -1),
//   (1, 1), (-1, 1) of the bilinear map, N_a = (1 + xi_a xi)(1 + eta_a eta)/4.
// - Nodal groups have 12 members, node-major: node 1 x, y, z, then nodes 2, 3, 4 (global axes);
//   member `nodal(a, c)` is component c of node a.
// - Thickness: corner a has the thickness t_a (`thk`), the director d_a and the offset e_a (the
//   thickness coordinate at which the node lies, property real words 13 to 16). The point at
//   thickness coordinate zeta (-1 to 1) above node a is X_a + c_a d_a with the layer height
//   c_a = t_a (zeta - e_a)/2.
// - A 3 x 3 matrix group (`Mat3Slots`) holds its nine members column by column; a frame is the
//   matrix whose columns are its unit axes e1, e2, e3 (e3 the normal) in global components, so
//   its transpose takes global components to frame components.
// - Tensor groups (`TensorSlots`) are xx, yy, zz, xy, yz, zx; strains carry engineering shears.
// - The 45-degree frame of two tangents g1, g2: e3 = unit(g1 x g2), b = unit(unit(g1) +
//   unit(g2)), m = e3 x b, e1 = (b - m)/sqrt(2), e2 = (b + m)/sqrt(2): e1 and e2 lie 45 degrees
//   on either side of the bisector, e1 towards g1, and e1 x e2 = e3.
#pragma once

#include <cstdint>
#include <span>

#include "common/span.hpp"
#include "shell/material/layerlaw.hpp"
#include "shell/shell.hpp"

namespace tamos {

// ---- block arrays

using NodalSlots = SlotGroup<12>;
constexpr int nodal(int a, int c) {
  return 3 * (a - 1) + c;
}

// Layer geometry of one thickness point: members 1-4 the layer heights c_1..c_4, members 5-16
// the edges of the layer quadrilateral P_1..P_4 in the order (P2-P1)x, (P3-P4)x, (P2-P1)y,
// (P3-P4)y, (P2-P1)z, (P3-P4)z, (P4-P1)x, (P3-P2)x, (P4-P1)y, (P3-P2)y, (P4-P1)z, (P3-P2)z.
using LayerGeoSlots = SlotGroup<16>;

// Strain operator B of a layer point, 8 x 24 per slot, column by column, slot after slot.
// Columns: six per node, node-major: translations x, y, z then rotations about x, y, z (global
// axes); columns 6a - 2 .. 6a are the rotations of node a. Rows are the generalized strains of
// the point in the point's frame that `bopgau` leaves in `qframe`, whose in-plane axes follow
// those of the layer centre (H_ij = du_i/dx_j): 1 H11, 2 H22, 3 H12 + H21, 4 H23 + H32,
// 5 H31 + H13. The displacement field behind it is u = sum_a N_a (u_a + c_a theta_a x d_a), d_a
// the end-of-increment director. The in-plane shear (row 3) is the one of the layer centre, in
// the same axes; the transverse shears 4 and 5 are the assumed ones (`TieRows`). Rows 6 to 8, the
// skew terms H12 - H21, H23 - H32, H31 - H13, are not formed: nothing reads them.
using BmatSlots = SlotMatrices<8, 24>;

// Assumed transverse shear. The covariant shears e_xi,zeta = (g_xi . u,zeta + g_zeta . u,xi)/2
// and e_eta,zeta of a layer are taken at the midpoints of the edges, the tying points, and
// interpolated between them: e_xi,zeta linearly in eta between A (0, -1) on edge 1-2 and
// C (0, 1) on edge 4-3, e_eta,zeta linearly in xi between D (-1, 0) on edge 1-4 and B (1, 0) on
// edge 2-3. A tying point between the corners p -> q of its edge, edge vector s = P_q - P_p,
// has g = s/2 and g_zeta = (t_p d_p + t_q d_q)/4, and its shear is
//   e = (s . (t_p v_p + t_q v_q) + (t_p d_p + t_q d_q) . (U_q - U_p))/16,
// U_a = u_a + c_a v_a, v_a the director change of node a. Members 1 to 4 are A, C, D, B.
using TieSlots = SlotGroup<4>;
// The tying shears as rows over the 24 dofs of the element (end-of-increment geometry), 4 x 24
// per slot, rows A, C, D, B, columns as in BmatSlots.
using TieRows = SlotMatrices<4, 24>;

// Element-level arrays, owned by the block driver: the corner geometry, the nodal increments of
// the load increment and the directors at its start, middle and end.
struct QuadElementArrays {
  NodalSlots xyz0; // initial corner coordinates (coord0)
  NodalSlots dir0; // committed directors: the shell's shax row
  NodalSlots utot; // total translation, disp + ddisp
  NodalSlots dxyz; // translation increments dx1, dy1, dz1, dx2, ..., dz4 (ddisp words 1-3)
  NodalSlots hrot; // half the rotation increments, 0.5 ddisp words 4-6, node-major
  NodalSlots dirn; // directors at the end of the increment (triadup)
  NodalSlots dirm; // mean of the directors at the start and the end of the increment (triadup)
  NodalSlots ddir; // director increments dirn - dir0 (triadup)
  // Diagonal differences of the translation increments (triadup): dx1 - dx3, dx2 - dx4,
  // dy1 - dy3, dy2 - dy4, dz1 - dz3, dz2 - dz4.
  SlotGroup<6> dxd;
  SlotGroup<3> vcm; // centre thickness vector dx/dzeta at mid-increment, 1/8 sum t_a dirm_a
  SlotGroup<3> vce; // the same at the end of the increment, with dirn (triadup)
  SlotGroup<4> thk; // corner thicknesses t_1..t_4: the shell's shthk row (triadup)
  NodalSlots xyzc;  // current corner coordinates, xyz0 + utot
  NodalSlots xyzm;  // mid-increment corner coordinates, xyzc - dxyz/2
  // The dofs the drilling term acts on, node-major, six a node: on the initial geometry the total
  // displacement (disp + ddisp), else the increment of the load increment.
  SlotGroup<24> udr;
};

// Point-level arrays, owned by the integration loop. `law` holds what the loop lends to the
// layer laws, among them the frame `qframe` (in turn the layer-centre frame from laygeo, the
// mid-increment Gauss-point frame from gpkin and the end-of-increment one from bopgau) and the
// half-step rotation `rhalf`.
struct QuadPointArrays {
  LayerPointArrays law;
  SlotGroup<3> thinc; // rotation vector of the increment at the layer centre, about x, y, z
  Mat3Slots rinc;     // rotation R of thinc
  LayerGeoSlots lgeo; // mid-increment layer geometry (laygeo)
  LayerGeoSlots bgeo; // end-of-increment layer geometry (bopthk)
  TensorSlots dstr;   // strain increment in global axes (laygeo at the centre, gpkin at a point)
  TensorSlots epsl;   // total strain of the layer point, global components
  BmatSlots bmat;     // strain operator of the point (bopgau)
  Slots wdv;          // integration weight: thickness weight times det J at the point
  TieSlots etie;      // tying shears of the increment, mid-increment geometry (tiestr)
  TieRows btie;       // tying shear rows, end-of-increment geometry (bopthk)
  Slots kd;           // drilling modulus per unit area (drillk)
  SlotGroup<3> ecm;   // first axis of the layer-centre frame, mid-increment geometry (laygeo)
  SlotGroup<3> ece;   // the same at the end of the increment (bopthk)
  SlotMatrices<1, 24> bxy; // in-plane shear row of the layer centre, end of increment (bopthk)
  Slots gxy;               // scratch
  // Committed layer stresses at each of the four in-plane points, global components, summed
  // over the thickness points with their weights (initial-stress terms, control 2).
  TensorSlots nres[4];
  // Drilling strains at the 2 x 2 points: committed (drc, the sum of the increments under controls
  // 1 and 2, 0 on the initial geometry) and of the pass (drn).
  SlotGroup<4> drc, drn;
};

// ---- kernels

// Rotation matrix R = I + 2k S + k S^2 (S v = theta x v, k = 2/(4 + |theta|^2)) of the rotation
// vector (tx, ty, tz) of every slot: a turn about theta by 2 atan(|theta|/2), orthogonal for
// every theta.
void cayrot(const Slots &tx, const Slots &ty, const Slots &tz, int lo, int hi, Mat3Slots &r);

// Moves the corner directors through the increment: dirn = R dir0, R the turn by the node's
// rotation increment phi = 2 hrot (below half a turn), ddir = dirn - dir0 (formed without the
// cancellation) and dirm = dir0 + ddir/2, the mean of the first and the last. Also fills thk
// from shthk, whose slot s row of 4 values starts at 4 (s - 1), dxd from dxyz, and vcm, vce.
void triadup(Span<const double> shthk, int lo, int hi, NodalSlots &dirn, NodalSlots &dirm,
             SlotGroup<6> &dxd, SlotGroup<3> &vcm, SlotGroup<3> &vce, SlotGroup<4> &thk,
             NodalSlots &ddir, const NodalSlots &dxyz, const NodalSlots &dir0,
             const NodalSlots &hrot);

// Layer at thickness coordinate zeta, mid-increment geometry; e = the four corner offsets. Writes
// lgeo, the 45-degree frame of the centre tangents into qframe, and the gradient of the
// increment field sum_a N_a (du_a + c_a ddir_a) at the layer centre: its symmetric part into
// dstr (global axes, engineering shears) and half its curl into thinc.
void laygeo(double zeta, std::span<const double, 4> e, int lo, int hi, TensorSlots &dstr,
            SlotGroup<3> &thinc, Mat3Slots &qframe, LayerGeoSlots &lgeo, const NodalSlots &ddir,
            const NodalSlots &dirm, const NodalSlots &xyzm, const SlotGroup<6> &dxd,
            const SlotGroup<3> &vcm, const SlotGroup<4> &thk);

// The tying shears of the increment field sum_a N_a (du_a + c_a ddir_a) of the layer that
// laygeo left in lgeo (mid-increment geometry, directors dirm).
void tiestr(int lo, int hi, TieSlots &etie, const LayerGeoSlots &lgeo, const SlotGroup<4> &thk,
            const NodalSlots &dirm, const NodalSlots &dxyz, const NodalSlots &ddir);

// Gauss-point kinematics at (xi, eta) of the layer that laygeo left in lgeo (mid-increment
// geometry): the point's frame into qframe (its normal, and in the layer the axes of the layer
// centre, whose first axis is ecm) and the symmetric gradient of the increment field
// sum_a N_a (du_a + c_a ddir_a) into dstr (global axes, engineering shears), with its covariant
// transverse shears replaced by those interpolated from etie.
void gpkin(double xi, double eta, int lo, int hi, Mat3Slots &qframe, TensorSlots &dstr,
           const NodalSlots &dxyz, const NodalSlots &ddir, const SlotGroup<4> &thk,
           const NodalSlots &dirm, const LayerGeoSlots &lgeo, const TieSlots &etie,
           const SlotGroup<3> &ecm);

// The operator's part of a thickness point, end-of-increment geometry (xyzc, dirn, vce): the
// layer's geometry into bgeo, the tying shear rows into btie, and at the layer centre the first
// axis of its 45-degree frame into ece and its in-plane shear row (in that frame) into bxy.
void bopthk(double zeta, std::span<const double, 4> e, int lo, int hi, TieRows &btie,
            LayerGeoSlots &bgeo, SlotGroup<3> &ece, SlotMatrices<1, 24> &bxy,
            const SlotGroup<4> &thk, const SlotGroup<3> &vce, const NodalSlots &dirn,
            const NodalSlots &xyzc);

// Rows 1 to 5 of the strain operator at (xi, eta) of the layer that bopthk left in bgeo, btie and
// bxy, in the point's frame (into qframe: its normal, and in the layer the centre's axes, the
// first being ece), and the point's weight wdv = wthk det J.
void bopgau(double xi, double eta, double wthk, int lo, int hi, BmatSlots &bmat, Slots &wdv,
            Mat3Slots &qframe, const SlotGroup<4> &thk, const NodalSlots &dirn,
            const LayerGeoSlots &bgeo, const TieRows &btie, const SlotGroup<3> &ece,
            const SlotMatrices<1, 24> &bxy);

// Column groups: the row triple b of rows 3-8 (bopcol, bopcols) or rows 1-2 (bgpcol, bgpcols) of
// the three columns c..c+2 becomes b1 e1 + b2 e2 + b3 e3, e_k column k of `frame`. Each row
// reads only the local entries its strain has: rows 3 and 6 no third entry, 4 and 7 no first,
// 5 and 8 no second; row 1 only its first and row 2 only its second (e3 is not read). The
// `...cols` forms do the eight groups c = 1, 4, ..., 22. Nothing calls them: the operator's rows
// are formed in global components where they are taken (bopgau, bopthk).
void bopcol(BmatSlots &bmat, int c, int lo, int hi, const Mat3Slots &frame);
void bopcols(BmatSlots &bmat, int lo, int hi, const Mat3Slots &frame);
void bgpcol(BmatSlots &bmat, int c, int lo, int hi, const Mat3Slots &frame);
void bgpcols(BmatSlots &bmat, int lo, int hi, const Mat3Slots &frame);

// Node rotation columns: the row triple b of the columns c..c+2 (c = 6a - 2, the first rotation
// column of node a) becomes d x b, d = (dx, dy, dz): coefficients of a director change d' turned
// into coefficients of the node's rotation theta, since b . (theta x d) = theta . (d x b).
// bopnod does rows 3 to 8, bgpnod rows 1 and 2. Nothing calls them (see the column groups).
void bopnod(BmatSlots &bmat, int c, const Slots &dx, const Slots &dy, const Slots &dz, int lo,
            int hi);
void bgpnod(BmatSlots &bmat, int c, const Slots &dx, const Slots &dy, const Slots &dz, int lo,
            int hi);

// ---- element kernels: tensor rotations, point stiffness, forces, drilling terms

// Half-angle rotation: H with H H = R, about the same axis, for the rotation R of every slot (a
// turn by less than a half turn), to the relative precision of R however small the turn; the
// identity gives the identity exactly.
void halfrot(int lo, int hi, const Mat3Slots &r, Mat3Slots &h);

// Local components, on the frame e1, e2, e3 (the columns of `frame`), of a strain tensor S in
// global components with engineering shears: rotexy the normal strains e1.S e1 and e2.S e2,
// roteps the engineering shears 2 e1.S e2, 2 e2.S e3 and 2 e1.S e3. Both halve the three shear
// members of `strain` in place (tensor shears on return) and leave E^T S in wk, member
// c + 3 (r - 1) being component r of S e_c.
void rotexy(int lo, int hi, Slots &xx, Slots &yy, TensorSlots &strain, const Mat3Slots &frame,
            Mat3Slots &wk);
void roteps(int lo, int hi, Slots &xy, Slots &yz, Slots &zx, TensorSlots &strain,
            const Mat3Slots &frame, Mat3Slots &wk);
// The engineering shears 2 e1.S e2, 2 e2.S e3 and 2 e1.S e3 from the E^T S that rotexy left in wk.
void rotshr(int lo, int hi, Slots &xy, Slots &yz, Slots &zx, const Mat3Slots &frame,
            const Mat3Slots &wk);

// A symmetric tensor with tensor shears turned by q, written over it: rotsym Q S Q^T, rotsymt
// Q^T S Q (components on the columns of q), rotps Q S Q^T with S33 taken as 0 (zz is not read):
// a plane-stress tensor in frame components back to global components. wk is left holding Q S
// (rotsym, rotps) or Q^T S (rotsymt). q is used as it is, orthogonal or not.
void rotsym(int lo, int hi, TensorSlots &t, const Mat3Slots &q, Mat3Slots &wk);
void rotsymt(int lo, int hi, TensorSlots &t, const Mat3Slots &q, Mat3Slots &wk);
void rotps(int lo, int hi, TensorSlots &t, const Mat3Slots &q, Mat3Slots &wk);

// Adds the strain increment of a layer point (frame components of qframe, engineering shears,
// thickness component included) to its total strain in global components, both turned with the
// layer as its stress is: epsl := H (H epsl H^T + F E F^T) H^T (H the half-step rotation, shears
// halved and doubled again). wk holds H (H epsl H^T + F E F^T) on return.
void rotacc(int lo, int hi, TensorSlots &epsl, const TensorSlots &depl, const Mat3Slots &rhalf,
            const Mat3Slots &qframe, Mat3Slots &wk);

// Point matrix of a layer point, 8 x 8 per slot, in the generalized strains of the strain
// operator's rows: 1 eps_xx, 2 eps_yy, 3 gamma_xy, 4 gamma_yz, 5 gamma_zx, 6-8 the skew terms
// du/dy - dv/dx, dv/dz - dw/dy, dw/dx - du/dz.
using PointMatSlots = SlotMatrices<8, 8>;
// The nine extended strains: eps_xx, eps_yy, eps_zz, gamma_xy, gamma_yz, gamma_zx and the three
// skew terms; 9 x 9 per slot.
using ExtMatSlots = SlotMatrices<9, 9>;

// The layer tangent c (6 x 6, not assumed symmetric) condensed to zero thickness-normal stress:
// D(a, b) = C(i, j) - C(i, 3) C(3, j) / C(3, 3) over xx, yy, xy, yz, zx; rows and columns 6-8
// are 0. C(3, 3) is divided by as it is.
void pmat0(int lo, int hi, PointMatSlots &d, const TangentSlots &c);
// The same with the layer's initial-stress matrix of the stresses sxx, syy, txy, tyz, tzx (szz
// taken as 0) added to c before the condensation: all 8 x 8 terms. Nothing calls it: layer by
// layer, on a curved shell, the bending stresses leave terms of curvature times moment on the
// translations that the forces do not have; the point stiffness takes the material matrix alone
// and the initial-stress terms come from the membrane forces (pgeom).
void pmatgs(int lo, int hi, PointMatSlots &d, const Slots &sxx, const Slots &syy, const Slots &txy,
            const Slots &tyz, const Slots &tzx, const TangentSlots &c);
// The initial-stress matrix: the second derivative, in the extended strains, of half the sum of
// s_jk du_i/dx_j du_i/dx_k. Writes its non-zero upper-triangle terms and the whole lower triangle
// as their mirror; the caller zeroes m first.
void gsterm(int lo, int hi, ExtMatSlots &m, const Slots &sxx, const Slots &syy, const Slots &txy,
            const Slots &tyz, const Slots &tzx);

// Adds w B^T D B of a layer point to each slot's packed 24 x 24 element matrix (slot s at
// ldk (s - 1) in kslots, the upper triangle row by row), D the material point matrix of dmat
// (pmat0: the first five strains). Term (i, j), j >= i, receives B(:, j)^T D B(:, i): for a
// non-symmetric D that orientation is the one kept. With `print` the point's matrices go to the
// listing.
void pstiff(int lo, int hi, int ldk, Span<double> kslots, const BmatSlots &bmat, const Slots &wdv,
            const TangentSlots &dmat, bool print);

// The packed 24 x 24 matrix k to the listing, row i as "i=>" and terms (i, i)..(i, 24).
void putPacked24(Span<const double> k);

// Adds w B^T sigma of a layer point to each slot's nodal forces: member c of `force` is dof c
// (node-major: forces x, y, z, moments x, y, z per node). Rows 1-5 of B pair with sxx, syy, txy,
// tyz, tzx.
void pforce(int lo, int hi, SlotGroup<24> &force, const BmatSlots &bmat, const Slots &wdv,
            const Slots &sxx, const Slots &syy, const Slots &txy, const Slots &tyz,
            const Slots &tzx);

// Drilling term (shell/drill.hpp). At each 2 x 2 point of the reference surface x (the corners)
// it takes delta = theta_n - omega, theta_n the interpolated nodal rotations about the surface's
// normal n and omega = (du2/dx1 - du1/dx2)/2 its turn about n, both linear in the 24 dofs
// (delta = b . u), with the energy k/2 delta^2, k = kd(s) times the point's area weight. A rigid
// motion gives delta = 0. drillk fills kd: the drilling modulus of the element's mean thickness
// and area, gsum being the sum over the thickness points of weight times the layer's elastic
// shear modulus. drill4 adds k b b^T to each slot's packed matrix. drillf takes at point g the
// strain delta = dc(g) + b . u, dc the committed strain and u (node-major, six dofs a node) the
// displacement the term acts on, adds k delta b to the forces and writes delta into dn(g).
void drillk(int lo, int hi, double gsum, const SlotGroup<4> &thk, const NodalSlots &x, Slots &kd);
void drill4(int lo, int hi, int ldk, Span<double> kslots, const Slots &kd, const NodalSlots &x);
void drillf(int lo, int hi, SlotGroup<24> &force, const Slots &kd, const NodalSlots &x,
            const SlotGroup<24> &u, const SlotGroup<4> &dc, SlotGroup<4> &dn);

// Initial-stress matrix of the membrane forces (analysis control 2): at each 2 x 2 point of the
// reference surface x the membrane force tensor S = (t/2) |g1 x g2| nres (t the thickness at the
// point, nres the layer stresses there summed with the thickness weights, global components,
// tensor shears) acts on the translations of corners a and b through the surface gradients
// g = grad N_a, h = grad N_b: (g . S h) on each axis, less the part that the forces do not have
// for the stretch of the surface (pgeom.cpp). Only the translations take part, and the stresses
// are those at the start of the increment, as for the line elements.
void pgeom(int lo, int hi, int ldk, Span<double> kslots, const TensorSlots (&nres)[4],
           const SlotGroup<4> &thk, const NodalSlots &x);

// ---- thickness rules

// The thickness points of a shell property: n points (0 or less: none) from iptab word 2 (the
// point count, or the row of the built-in rules when word 4, the selector, is 0); word 4 positive
// gives equally spaced points with the trapezoid weights (spacing h = 2/(n - 1) formed in single
// precision), negative the explicit section -word 4 of thtab.
struct ThicknessRule {
  std::int32_t n = 0, sel = 0, row = 0;
  double h = 2.0;
};
// Point k of the rule: its thickness coordinate, weight and layer material (0: the run's own).
struct ThicknessPoint {
  double zeta = 0, w = 0;
  std::int32_t mat = 0;
};
ThicknessRule thkrule(Span<const std::int32_t> iprow, const IntegrationTables &tabs);
ThicknessPoint thkpt(const ThicknessRule &r, int k, const IntegrationTables &tabs,
                     Span<const double> thtab, std::int32_t lthtab);

// ---- kernels that nothing calls

// Prescribes dofs of the packed 24 x 24 matrices k (ldk per slot, read as the upper triangle
// column by column) and the right-hand sides f (rows: translations of nodes 1-4, then their
// rotations) of slots lo..hi, in the form K x + F = 0: for every item j (flags(j) not negative)
// whose id items(j) is among the slot's 24 dof ids (ids, m per slot), that dof takes u(s).
void presc24(SlotGroup<24> &f, Span<double> k, int ldk, Span<const std::int32_t> ids, int m,
             Span<const std::int32_t> items, Span<const std::int32_t> flags, const Slots &u,
             int count, int lo, int hi);
// With enable 1: adds a quarter of q1..q6 to values 1-6 (k = 1) and/or 7-12 (k = n) of each
// slot's record of twelve in r.
void qadd12(int lo, int hi, int k, int n, Span<double> r, const SlotGroup<6> &q, int enable);
// a_n := b_n x a_n for the four nodal vectors of every slot; w1, w2 scratch.
void cross4(int lo, int hi, NodalSlots &a, const NodalSlots &b, Slots &w1, Slots &w2);

// One element: the 9 x 12 operator of two six-dof nodes from their coefficient vectors a, b and
// the 3 x 3 matrices c, d. Rows 3(p - 1) + q: translations of node 1 M(3(p-1)+q, q) = a(p),
// rotations M(i, 3 + j) = a(3 + p) C(q, j) + a(6 + p) D(q, j); node 2 likewise from b in columns
// 7-12. Other entries keep their values. Nothing calls it.
void bopv9(Mat<9, 12> &m, std::span<const double, 9> a, std::span<const double, 9> b,
           const Mat<3, 3> &c, const Mat<3, 3> &d);

// ---- block driver and integration loop

// The block arrays of one element call.
struct QuadWork {
  QuadElementArrays el;
  QuadPointArrays pt;
};

// The four-node shell's element routine for one run, as the shell loops call it: in the stiffness
// pass the 24 x 24 matrix of each slot into blk.matrix(s) (global axes), in the force pass the
// nodal forces of the four corners into blk.force; a committing force pass stores the layer state
// and the end-of-increment directors. A shell that cannot be formed is reported into fault (the
// pass's first fault is kept).
void quadsh(const ShellRun &run, const ShellPass &pass, const ShellState &st,
            const IntegrationTables &tabs, ShellBlock &blk, ElementFault &fault);

// The integration loop of quadsh over the run's thickness and in-plane points, on the element
// arrays that the driver filled. A layer material type without a law stops the run. A stiffness
// pass leaves out (zero matrix) a slot whose layer tangent had a thickness-normal diagonal not
// above 0 at some point, and reports the first such element of the pass into fault (-8).
void hlshll(const ShellRun &run, const ShellPass &pass, const ShellState &st,
            const IntegrationTables &tabs, const QuadElementArrays &el, QuadPointArrays &pt,
            ShellBlock &blk, ElementFault &fault);

} // namespace tamos
