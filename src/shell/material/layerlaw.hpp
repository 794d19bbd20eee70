// Shell layer laws of the four-node layered shell: the stress update and the layer tangent at one
// layer point for a run of slots lo..hi of a block of 16 shells, and the block arrays through
// which the integration loop lends the state of the layer point to the laws.
//
// Block arrays. Every per-element quantity of a run is a block array of 16 doubles, one per slot
// (slot s from 1 to 16); a group is several block arrays under one name with a member index.
// Tensor groups hold xx, yy, zz, xy, yz, zx in the layer frame (z along the shell normal):
// stresses and back stress with tensor shears, strain increments with engineering shears. A 3 x 3
// matrix group holds its nine members column by column. A law reads and writes only the slots
// lo..hi of the arrays it is given; lo > hi changes nothing but the elastic matrix `dela`.
//
// Layer material record: the copy of the layer material's row, fields 1 to 23 as numbered in the
// material formats (1 E, 2 G, 5 isotropic hardening share, 10 curve switch, 11 yield stress or k,
// 12 Et or alpha, 13 a of the hyperbolic cone, 14-17 curve strains, 18-21 curve stresses,
// 23 stress cut-off, 0 meaning none).
//
// Dispatch by material type: -1 `selast` (writes the tangent itself); 11 `s3mns` then, in the
// stiffness pass, `d3mns`; 12 `s12mns` / `d12mns`; 13 `s13mns` / `d13mns`.
#pragma once

#include <cstdint>
#include <span>

#include "common/records.hpp"
#include "common/span.hpp"

namespace tamos {

inline constexpr int kSlots = 16;

// One block array: slot s (1..16) at a(s).
struct Slots {
  double v[kSlots] = {};
  double &operator()(int s) {
#ifdef TAMOS_CHECKED
    if (s < 1 || s > kSlots) sliceOutOfBounds(s - 1, kSlots);
#endif
    return v[s - 1];
  }
  double operator()(int s) const {
#ifdef TAMOS_CHECKED
    if (s < 1 || s > kSlots) sliceOutOfBounds(s - 1, kSlots);
#endif
    return v[s - 1];
  }
};

// N block arrays under one name: member k (1..N) at g(k), slot s of member k at g(k, s).
template <int N> struct SlotGroup {
  Slots m[N];
  Slots &operator()(int k) {
#ifdef TAMOS_CHECKED
    if (k < 1 || k > N) sliceOutOfBounds(k - 1, N);
#endif
    return m[k - 1];
  }
  const Slots &operator()(int k) const {
#ifdef TAMOS_CHECKED
    if (k < 1 || k > N) sliceOutOfBounds(k - 1, N);
#endif
    return m[k - 1];
  }
  double &operator()(int k, int s) {
    return (*this)(k)(s);
  }
  double operator()(int k, int s) const {
    return (*this)(k)(s);
  }
};

// Tensor group: xx, yy, zz, xy, yz, zx.
using TensorSlots = SlotGroup<6>;

// History values of a layer point: back stress xx, back stress yy, accumulated plastic measure
// (equivalent plastic strain of type 11, sum of the plastic multipliers of types 12 and 13),
// back stress xy, yz, zx. The back stress is deviatoric; its zz is -(xx + yy).
using HistorySlots = SlotGroup<6>;

// A 3 x 3 matrix per slot, nine members column by column: entry (i, j) is member i + 3 (j - 1).
struct Mat3Slots : SlotGroup<9> {
  using SlotGroup<9>::operator();
  double &operator()(int i, int j, int s) { return (*this)(i + 3 * (j - 1), s); }
  double operator()(int i, int j, int s) const { return (*this)(i + 3 * (j - 1), s); }
};

// An R x C matrix per slot, stored matrix after matrix (the slot slowest), each column by column.
template <int R, int C> struct SlotMatrices {
  double v[R * C * kSlots] = {};
  double &operator()(int i, int j, int s) {
#ifdef TAMOS_CHECKED
    if (i < 1 || i > R || j < 1 || j > C || s < 1 || s > kSlots)
      sliceOutOfBounds(s * 1000 + i, kSlots * 1000 + R);
#endif
    return v[R * C * (s - 1) + (i - 1) + R * (j - 1)];
  }
  double operator()(int i, int j, int s) const {
#ifdef TAMOS_CHECKED
    if (i < 1 || i > R || j < 1 || j > C || s < 1 || s > kSlots)
      sliceOutOfBounds(s * 1000 + i, kSlots * 1000 + R);
#endif
    return v[R * C * (s - 1) + (i - 1) + R * (j - 1)];
  }
  // The R x C values of slot s.
  Span<double> slot(int s) {
    return Span<double>(v + R * C * (s - 1), R * C);
  }
};

// The 6 x 6 layer tangent of every slot: rows and columns xx, yy, zz, xy, yz, zx, mapping a
// strain with engineering shears to a stress with tensor shears.
using TangentSlots = SlotMatrices<6, 6>;

// Copy of a layer material's row: field k (1..23) at mat(k), named as in MatReal and MatShell;
// one spare word.
struct LayerMaterial {
  double w[24] = {};
  double &operator()(int k) {
#ifdef TAMOS_CHECKED
    if (k < 1 || k > 24) sliceOutOfBounds(k - 1, 24);
#endif
    return w[k - 1];
  }
  double operator()(int k) const {
#ifdef TAMOS_CHECKED
    if (k < 1 || k > 24) sliceOutOfBounds(k - 1, 24);
#endif
    return w[k - 1];
  }
};

// The arrays of one layer point that the integration loop lends to the layer laws.
struct LayerPointArrays {
  LayerMaterial matrow; // material row of the thickness point's layer
  TensorSlots sigl;     // stress: committed on entry, updated by the stress law
  TensorSlots sgeo;     // copy of the updated stress
  TensorSlots depl;     // strain increment; member 3 (thickness) is solved by the stress law
  HistorySlots hisl;    // history values
  Slots alzz;           // back stress zz, -(xx + yy), left by `s3mns` for `d3mns`
  Slots plfl;           // 1.0 where the point ends plastic, else 0.0
  Slots dlam;           // type 11: plastic share of the increment; 12, 13: plastic multiplier
  Slots elsh;           // type 11: elastic share of the increment, 1 - dlam
  Mat<6, 6> dela;       // elastic matrix of the run
  TangentSlots dmat;    // layer tangent of every slot
  Mat3Slots rhalf;      // rotation by half the incremental rotation of the layer point
  Mat3Slots qframe;     // layer frame T: stored-frame tensor S is T^T S T in the layer frame
  Mat3Slots wk9;        // scratch
};

// ---- laws

// Linear elastic layer (type -1): writes the elastic tangent of every slot into dmat, the
// thickness strain increment that makes the normal stress vanish into depl(3), updates sigl and
// copies it into sgeo. kappa is the factor on the transverse shear modulus.
void selast(const LayerMaterial &mat, double kappa, int lo, int hi, TangentSlots &dmat,
            TensorSlots &sgeo, TensorSlots &sigl, TensorSlots &depl);

// Von Mises layer with mixed isotropic and kinematic hardening (type 11). iphase is 2 in the
// stiffness pass, 3 in the internal-force pass. The history is given and returned in the stored
// frame: the back stress is turned by rhalf before and after the return (when the working
// isotropic share is below 0.9999999) and taken into the layer frame through qframe. Writes
// dela, sigl (zz = 0), sgeo, depl(3), plfl, hisl, alzz, and in the stiffness pass, when a slot
// yields at the elastic thickness strain, dlam and elsh of every slot. An unconverged thickness
// iteration writes a warning on the screen once per call.
void s3mns(const LayerMaterial &mat, double kappa, int lo, int hi, int iphase, Slots &plfl,
           Slots &dlam, Slots &elsh, Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl,
           HistorySlots &hisl, Slots &alzz, TensorSlots &depl, const Mat3Slots &rhalf,
           const Mat3Slots &qframe, Mat3Slots &wk9);

// The older version of s3mns, which no path calls: the back stress zz is its own scratch, it
// writes "E,H=" on the screen when Et is not below E, and the unconverged-iteration warning goes
// to the listing for every such slot.
void s3mns0(const LayerMaterial &mat, double kappa, int lo, int hi, int iphase, Slots &plfl,
            Slots &dlam, Slots &elsh, Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl,
            HistorySlots &hisl, TensorSlots &depl, const Mat3Slots &rhalf, const Mat3Slots &qframe,
            Mat3Slots &wk9);

// Layer tangent of type 11, after s3mns in the stiffness pass: the elastic matrix, 1e-6 times it
// beyond the stress cut-off, and (itflag not 0) for plastic slots the continuum elasto-plastic
// matrix blended with the elastic one by the shares dlam and elsh. The back stress is read as
// s3mns left it (stored frame) and turned into the layer frame locally.
void d3mns(const LayerMaterial &mat, int lo, int hi, int itflag, TangentSlots &dmat,
           const Mat<6, 6> &dela, const TensorSlots &sigl, const HistorySlots &hisl,
           const Slots &alzz, const Mat3Slots &qframe, const Slots &plfl, const Slots &dlam,
           const Slots &elsh, Mat3Slots &wk9);

// Perfectly plastic Drucker-Prager layer, f = sqrt(3 J2) + alpha I1 - k (type 12). Writes dela,
// sigl (zz = 0), sgeo, depl(3), plfl; when a slot yields, the plastic multiplier of every slot
// into dlam (0 where elastic), added to epbar. Warnings go to the listing, one per slot.
void s12mns(const LayerMaterial &mat, double kappa, int lo, int hi, Slots &plfl, Slots &dlam,
            Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl, Slots &epbar, TensorSlots &depl);

// The hyperbolic Drucker-Prager layer, f = sqrt(3 J2 + a) + alpha I1 - k (type 13); same
// arguments and outputs as s12mns.
void s13mns(const LayerMaterial &mat, double kappa, int lo, int hi, Slots &plfl, Slots &dlam,
            Mat<6, 6> &dela, TensorSlots &sgeo, TensorSlots &sigl, Slots &epbar, TensorSlots &depl);

// Consistent tangents of types 12 and 13, after their stress laws in the stiffness pass: dela for
// elastic slots and when itflag is 0, otherwise for a plastic slot
// (I + dlam C H)^-1 C less its flow-vector term.
void d12mns(const LayerMaterial &mat, int lo, int hi, int itflag, TangentSlots &dmat,
            const Mat<6, 6> &dela, const TensorSlots &sigl, const Slots &plfl, const Slots &dlam);
void d13mns(const LayerMaterial &mat, int lo, int hi, int itflag, TangentSlots &dmat,
            const Mat<6, 6> &dela, const TensorSlots &sigl, const Slots &plfl, const Slots &dlam);

// ---- laws of the three-node shell
//
// The triangle hands a layer law the element-frame strain increments of one thickness point
// (dstrn: exx, eyy, -, gxy, gyz, gzx; the law solves ezz for zero normal stress) and the
// committed stress and history, which the law updates in place. For the laminate it takes the
// in-plane tangent dplane (3 x 3 over xx, yy, xy) and the transverse shear stiffness gshear. The
// material record is the material's own row; kappa the section's transverse shear factor.

// Linear elastic layer (type -1): the plane-stress update from the committed stress (its zz does
// not enter and becomes 0), dplane [[E1, E2, 0], [E2, E1, 0], [0, 0, G]] with E1 = E/(1 - nu^2),
// E2 = nu E1, and gshear = kappa G.
void triela(const LayerMaterial &mat, double kappa, int lo, int hi, TensorSlots &sig,
            TensorSlots &dstrn, Mat3Slots &dplane, Slots &gshear);

// Von Mises layer (type 11): the return of s3mns without any turn of the back stress. Writes
// dmat (the elastic matrix of the call), sig (zz = 0), hist, dstrn(3) and plflag; in the
// stiffness pass (iphase 2) the shares plfrac and elfrac of the slots that end plastic. No
// cut-off when field 23 is 0. Every slot whose thickness iteration does not settle writes a
// warning on the screen and the listing.
void tripla(const LayerMaterial &mat, double kappa, int lo, int hi, int iphase, Mat<6, 6> &dmat,
            TensorSlots &sig, HistorySlots &hist, TensorSlots &dstrn, Slots &plflag, Slots &plfrac,
            Slots &elfrac);

// Tangent of type 11 after tripla in the stiffness pass, into dtan6 (6 x 6 per slot) and, through
// tricond, dplane; gshear = kappa G. itflag 0 (first pass of an increment): the elastic matrix,
// 1e-6 of it where the yield stress at the returned plastic strain exceeds the cut-off, and the
// elasto-plastic blend by plfrac and elfrac for the slots that end plastic; itflag 1: the elastic
// matrix for every slot.
void tritan(const LayerMaterial &mat, double kappa, int lo, int hi, int itflag,
            const Mat<6, 6> &dmat, TangentSlots &dtan6, const TensorSlots &sig,
            const HistorySlots &hist, const Slots &plflag, const Slots &plfrac, const Slots &elfrac,
            Mat3Slots &dplane, Slots &gshear);

// Static condensation of the normal component out of each slot's layer tangent:
// dplane(p, q) = K(p, q) - K(p, 3) K(3, q) / K(3, 3) over p, q = xx, yy, xy.
void tricond(int lo, int hi, const TangentSlots &dtan6, Mat3Slots &dplane);

// ---- helpers

// Piecewise-linear hardening curve through up to four points (x strains, y yield stresses; the
// curve ends at the third point when x(3) = 0, at the fourth when x(4) = 0): the value and the
// slope at q. A query at a point takes the segment on its left; queries outside the points
// continue the first or the last segment.
void curvlk(std::span<const double, 4> x, std::span<const double, 4> y, double q, double &value,
            double &slope);

// Turns the traceless back stress (xx, yy, xy, yz, zx; zz = -(xx + yy)) of slots lo..hi into
// R S R^T, R the matrix group r. w receives S R^T, row by row: W(i, j) is member 3 (i - 1) + j.
void rotbak(int lo, int hi, Slots &axx, Slots &ayy, Slots &axy, Slots &ayz, Slots &azx,
            const Mat3Slots &r, Mat3Slots &w);

// a := a b for m x m matrices held column by column, row by row through the work vector w
// (m values); a and b must not be the same array. Nothing for m < 1.
void matmul(Span<double> a, Span<const double> b, int m, Span<double> w);

} // namespace tamos
