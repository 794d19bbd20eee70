// The line formulations of the two-node element loops: one row of kernels per formulation of the
// kinds table. The loops (sstiff.cpp, sforce.cpp) own the plumbing: the element's ends and
// frame, the turn into global components, the check for non-finite values, the condensation
// onto the masters of slave nodes and the assembly. A kernel forms the element's local matrix or
// end forces from the frame the loop formed, and commits its own state.
#pragma once

#include "common/kinds.hpp"
#include "element/element.hpp"

namespace tamos {

// What a kernel sees of one two-node element.
struct LineElement {
  const Model &m;
  Analysis &an;
  TakeHistory &take;
  std::int32_t e = 0;    // element number (from 1)
  std::int32_t id = 0;   // its user id
  std::int64_t p = 0;    // its property record
  std::int64_t r = 0;    // its state row (the second word of its lpros pair)
  std::int32_t type = 0; // its type code
  bool older = false;    // the older form of the loops (stifbm, intfor)
  ElemEnds ends;         // its ends

  Span<const std::int32_t> ints() const;
  Span<const double> reals() const;
};

// The frame routines of the loops. fibre: geofib; beam: bmgeo, whose frame turns with
// rotaxes(a, b) (`axes`); chord: geotru (the current chord); link: lnkgeo. A beam of either kind
// that follows large displacements (`large`) takes beammot instead: its motion over the
// increment, with the frame at the end of the increment.
enum class LineFrameKind : std::int8_t { none, fibre, beam, chord, link };

// The frame of one element: the loop fills the part its frame routine forms.
struct LineFrames {
  BeamFrame beam;
  LinkFrame link;
  Mat<6, 6> axes;
  BeamMotion motion;
  bool large = false; // the motion was formed (a beam under large displacements)
};

// Forms the frame of `kind` from the element's ends; false when the element is degenerate (the
// routine has reported it into fault). `large`: a beam kind follows large displacements.
bool lineFrame(LineFrames &fr, LineFrameKind kind, const ElemEnds &ends, std::int32_t kanal,
               bool large, ElementFault &fault, Trace tr);

// The rotation that turns the element's local components into global ones.
const Mat<6, 6> &lineRotation(const LineFrames &fr, LineFrameKind kind);

// A stiffness kernel forms the local matrix into k (cleared by the loop); false leaves the element
// out of the matrix (its fault, if any, is in `fault`). A force kernel forms the 12 local end
// forces into f (cleared by the loop), commits the element's state as a commit pass asks, and
// returns 0 or the error code that ends the pass.
using LineStiffness = bool (*)(const LineElement &el, const LineFrames &fr, const Pass &pass,
                               Mat<12, 12> &k, ElementFault &fault);
using LineForces = std::int32_t (*)(const LineElement &el, const LineFrames &fr, const Pass &pass,
                                    Span<double> f, ElementFault &fault);
// An element that forms nothing in this state (an elastic beam without a positive modulus): no
// frame is formed, its matrix is zero and its end forces and its `elfor` row are zero.
using LineDead = bool (*)(const LineElement &el);

struct LineKernels {
  LineFrameKind stiffnessFrame = LineFrameKind::none;
  LineFrameKind forceFrame = LineFrameKind::none;
  bool globalStiffness = false; // the stiffness kernel's matrix is in global components
  // The formulation follows large displacements when the analysis control is above 0 (its frame
  // is then beammot's).
  bool largeDisplacements = false;
  LineDead dead = nullptr;
  LineStiffness stiffness = nullptr; // nullptr: no matrix
  LineForces forces = nullptr;       // nullptr: zero end forces, `elfor` kept
};

// The kernels of a formulation (a row with no kernels for the shells, the rigid link and `none`).
const LineKernels &lineKernels(Formulation form);

// Whether element el of a formulation with kernels kern follows large displacements in a pass:
// its formulation does and the analysis control is above 0 (the older loops' fibre beam keeps
// its older kinematics).
bool followsLargeDisplacements(const LineElement &el, const LineKernels &kern, const Pass &pass);

// k := the derivative of the end forces of a beam under large displacements (fr formed with
// `large`), global, with respect to the translations and the turns of its ends, not symmetric:
// the local moduli and end forces of the trial state of the pass, every initial-stress term
// with them, and the turn of the end moments with the frame. The stiffness kernels form the
// matrix the solver takes from it (the committed end forces, the frame's turn left out); this
// one serves the checks against the forces. False for another kind or frame.
bool lineDerivative(const LineElement &el, const LineFrames &fr, const Pass &pass, Mat<12, 12> &k);

} // namespace tamos
