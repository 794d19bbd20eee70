// The line formulations: the kernels of each formulation of the two-node elements, in the form the
// loops call them, and the one row of kernels per formulation.
#include "element/lineform.hpp"

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "material/material.hpp"

namespace tamos {

Span<const std::int32_t> LineElement::ints() const {
  return m.prop(p).ints();
}

Span<const double> LineElement::reals() const {
  return m.prop(p).reals();
}

bool lineFrame(LineFrames &fr, LineFrameKind kind, const ElemEnds &ends, std::int32_t kanal,
               bool large, ElementFault &fault, Trace tr) {
  fr.large = large && (kind == LineFrameKind::fibre || kind == LineFrameKind::beam);
  if (fr.large) {
    fr.motion = BeamMotion{};
    return beammot(fr.motion, ends, fault, tr) == 0;
  }
  switch (kind) {
  case LineFrameKind::fibre:
    fr.beam = BeamFrame{};
    return geofib(fr.beam, ends, kanal, fault, tr) == 0;
  case LineFrameKind::beam:
    fr.beam = BeamFrame{};
    if (bmgeo(fr.beam, ends, kanal, fault, tr) != 0) return false;
    rotaxes(fr.axes, Span<const double>(fr.beam.a), Span<const double>(fr.beam.b));
    return true;
  case LineFrameKind::chord:
    fr.link = LinkFrame{};
    return geotru(fr.link, ends, kanal, fault, tr) == 0;
  case LineFrameKind::link:
    fr.link = LinkFrame{};
    return lnkgeo(fr.link, ends, fault, tr) == 0;
  case LineFrameKind::none:
    break;
  }
  return true;
}

const Mat<6, 6> &lineRotation(const LineFrames &fr, LineFrameKind kind) {
  if (fr.large) return fr.motion.t;
  switch (kind) {
  case LineFrameKind::fibre:
    return fr.beam.t;
  case LineFrameKind::beam:
    return fr.axes;
  default:
    return fr.link.t;
  }
}

bool followsLargeDisplacements(const LineElement &el, const LineKernels &kern, const Pass &pass) {
  // The older loops differ only in their fibre beam, which keeps its older kinematics.
  return kern.largeDisplacements && pass.kanal > 0 &&
         !(el.older && kindOf(el.type).form == Formulation::fibreBeam);
}

namespace {

Span<double> elforRow(const LineElement &el) {
  return el.an.elementForces(el.e);
}
// The element's two stored orientation vectors.
Span<double> dvec1Row(const LineElement &el) {
  return el.an.endVectors1(el.e);
}
Span<double> dvec2Row(const LineElement &el) {
  return el.an.endVectors2(el.e);
}

// f := the two 6-blocks of fg turned into the frame t (f = T^T fg).
void toLocal(Span<double> f, const double (&fg)[12], const Mat<6, 6> &t) {
  for (int blk = 0; blk < 12; blk += 6)
    for (int i = 1; i <= 6; ++i) {
      double v = 0;
      for (int l = 1; l <= 6; ++l) v += t(l, i) * fg[blk + l - 1];
      f[blk + i - 1] = v;
    }
}

// A commit of a beam under large displacements: its stored directors become the turned ones of
// the end of the increment, and its end forces (local) are kept.
void commitMotion(const LineElement &el, const BeamMotion &m, Span<const double> f) {
  const Span<double> d1 = dvec1Row(el), d2 = dvec2Row(el), stored = elforRow(el);
  for (int a = 0; a < 2; ++a)
    for (int c = 0; c < 3; ++c) {
      d1[3 * a + c] = m.end.v[2 + a][c];
      d2[3 * a + c] = m.end.v[4 + a][c];
    }
  for (int i = 0; i < 12; ++i) stored[i] = f[i];
}

// The matrix k (global) that the solver takes for a beam under large displacements, from the
// local matrix k12 of its small-displacement form in the co-rotational frame (the moduli of the
// trial state) and the local end forces f12 of its committed stresses: under the analysis
// control 2 the initial-stress terms of those forces on the configuration of the pass, less the
// turn of the end moments with the frame (crfram).
void motionStiffness(Mat<12, 12> &k, const BeamMotion &m, const double (&f12)[12],
                     const Mat<12, 12> &k12, const Pass &pass) {
  double fl[7];
  Mat<7, 7> kl;
  crpick(fl, Span<const double>(f12));
  crpick(kl, k12);
  // The end moments' turn with the element's frame is left out of the matrix that the solver
  // takes (see crfram).
  crstf(k, m.c1, m.end, fl, kl,
        pass.kanal >= 2 ? InitialStress::lessFrameTurn : InitialStress::none);
}

// The end forces f (local to the end frame) of a beam under large displacements from the local
// end forces f12 of its small-displacement form in the co-rotational frame.
void motionForces(Span<double> f, const BeamMotion &m, const double (&f12)[12]) {
  double fl[7], fg[12];
  crpick(fl, Span<const double>(f12));
  crfor(Span<double>(fg), m.c1, m.end, fl);
  toLocal(f, fg, m.t);
}

// ---- fibre beam

bool fibreStiffness(const LineElement &el, const LineFrames &fr, const Pass &pass, Mat<12, 12> &k,
                    ElementFault &) {
  Mat<12, 12> ks{};
  const FibreTables ft = fibreTables(el.m, el.p);
  const FibreCellsIn cells(fibreCells(el.an));
  if (fr.large) {
    // The beam's cells in its co-rotational frame, at its initial straight configuration.
    const BeamFrame g = crlocal(fr.motion);
    Mat<12, 12> k12;
    double f12[12] = {};
    sfibcr(k12, Span<double>(f12), el.r, g, ft, cells, pass.iteration, el.id, pass.trace,
           pass.trialStresses ? CellStress::trial : CellStress::committed);
    motionStiffness(k, fr.motion, f12, k12, pass);
    return true;
  }
  if (el.older)
    fibmat(k, ks, el.r, fr.beam, ft, cells, pass.iteration, pass.kanal, el.id, pass.trace);
  else
    sfibmat(k, ks, el.r, fr.beam, ft, cells, pass.iteration, pass.kanal, el.id, pass.trace);
  ktrans(Span<double>(k.v), fr.beam.t, 2);
  return true;
}

std::int32_t fibreForces(const LineElement &el, const LineFrames &fr, const Pass &pass,
                         Span<double> f, ElementFault &) {
  const CellRun run = cellForces(pass, el.id);
  const FibreTables ft = fibreTables(el.m, el.p);
  std::int32_t ierr = 0;
  if (fr.large) {
    const BeamFrame g = crlocal(fr.motion);
    double f12[12];
    sfibfor(Span<double>(f12), el.r, g, ft, fibreCells(el.an), run, ierr);
    if (ierr != 0) return ierr;
    motionForces(f, fr.motion, f12);
    if (pass.commit) commitMotion(el, fr.motion, f);
    return 0;
  }
  if (el.older)
    fibfor(f, el.r, fr.beam, ft, fibreCells(el.an), run, ierr);
  else
    sfibfor(f, el.r, fr.beam, ft, fibreCells(el.an), run, ierr);
  if (ierr != 0 || !pass.commit) return ierr;
  const Span<double> stored = elforRow(el);
  for (int i = 0; i < 12; ++i) stored[i] = f[i];
  if (pass.kanal > 0) rotupd(dvec1Row(el), dvec2Row(el), Span<const double>(fr.beam.h), 2);
  return 0;
}

// ---- elastic beam

// The beam's modulus E and shear modulus G (fields 1 and 2 of its material row).
struct Moduli {
  double e, g;
};
Moduli moduli(const LineElement &el) {
  const MatRecord mat = el.m.material(el.m.prop(el.p).material());
  return {mat.modulus(), mat.shearModulus()};
}

bool elasticBeamDead(const LineElement &el) {
  return moduli(el).e <= 0;
}

Span<double> rodRow(const LineElement &el) {
  return el.an.rodRow(el.r);
}

bool elasticBeamStiffness(const LineElement &el, const LineFrames &fr, const Pass &pass,
                          Mat<12, 12> &k, ElementFault &) {
  const Moduli mo = moduli(el);
  if (fr.large) {
    // The beam in its co-rotational frame, at its initial straight configuration.
    const BeamFrame g = crlocal(fr.motion);
    double f12[12], s[6];
    // The initial-stress terms take the committed section forces (motionStiffness), or those of
    // the increment of the pass.
    const double none[12] = {};
    propfor(Span<double>(f12), Span<double>(s), mo.e, mo.g, el.reals(),
            Span<const double>(pass.trialStresses ? g.d : none), Span<const double>(g.x),
            rodRow(el), g.t, Trace{});
    Mat<12, 12> k12;
    propstf(k12, mo.e, mo.g, el.reals(), Span<const double>(g.x), g.t, el.id, pass.trace);
    motionStiffness(k, fr.motion, f12, k12, pass);
  } else {
    propstf(k, mo.e, mo.g, el.reals(), Span<const double>(fr.beam.x), fr.axes, el.id, pass.trace);
  }
  if (pass.trace.at(2)) {
    lput(listing(), " ** global element stiffness (Kd+Ks)**");
    lput(listing(), " ielem=", el.e);
    static const Format row("(i5,1p,6e12.5,/,5x,1p,6e12.5)");
    for (int i = 1; i <= 12; ++i) {
      double v[12];
      for (int j = 1; j <= 12; ++j) v[j - 1] = k(i, j);
      fput(listing(), row, i, Span<const double>(v));
    }
  }
  return true;
}

std::int32_t elasticBeamForces(const LineElement &el, const LineFrames &fr, const Pass &pass,
                               Span<double> f, ElementFault &) {
  const Moduli mo = moduli(el);
  const Span<double> rod = rodRow(el);
  double s[6];
  if (fr.large) {
    const BeamFrame g = crlocal(fr.motion);
    double f12[12];
    propfor(Span<double>(f12), Span<double>(s), mo.e, mo.g, el.reals(), Span<const double>(g.d),
            Span<const double>(g.x), rod, g.t, pass.trace);
    motionForces(f, fr.motion, f12);
    if (!pass.commit) return 0;
    commitMotion(el, fr.motion, f);
    for (int i = 0; i < 6; ++i) rod[i] = s[i];
    return 0;
  }
  propfor(f, Span<double>(s), mo.e, mo.g, el.reals(), Span<const double>(fr.beam.d),
          Span<const double>(fr.beam.x), rod, fr.axes, pass.trace);
  if (!pass.commit) return 0;
  for (int i = 0; i < 6; ++i) rod[i] = s[i];
  const Span<double> stored = elforRow(el);
  for (int i = 0; i < 12; ++i) stored[i] = f[i];
  return 0;
}

// ---- general truss (on the current chord, with the initial-stress terms under kanal 2, or on
// the link frame) and axial member

TrussData trussData(const LineElement &el) {
  return TrussData{el.ints(), el.reals(), el.m.mtype, el.m.rmtab, el.m.cp->lmreal};
}

template <bool Chord>
bool trussStiffness(const LineElement &el, const LineFrames &fr, const Pass &pass, Mat<12, 12> &k,
                    ElementFault &fault) {
  return trumat(k, trussData(el), el.an.trussRow(el.r).load(), Span<const double>(fr.link.du),
                fr.link.len, pass.iteration, Chord ? pass.kanal : 0, el.id, fault, pass.trace) == 0;
}

template <bool Chord>
std::int32_t trussForces(const LineElement &el, const LineFrames &fr, const Pass &pass,
                         Span<double> f, ElementFault &fault) {
  const TrussRow row = el.an.trussRow(el.r);
  const TrussState c = row.load();
  TrussState t = c;
  const std::int32_t status = trufor(f, trussData(el), c, t, Span<const double>(fr.link.du),
                                     fr.link.len, Chord ? pass.kanal : 0, el.id, fault);
  if (status != 0 || !pass.commit) return fault.code();
  row.store(t);
  const Span<double> stored = elforRow(el);
  for (int i = 0; i < 12; ++i) stored[i] = t.forces[i];
  // A truss on its chord takes its frame along when the increment is committed.
  if (Chord && pass.kanal > 0)
    (void)trudir(dvec1Row(el), dvec2Row(el), el.ends.x1, el.ends.x2, el.ends.u1, el.ends.u2, el.id,
                 fault);
  return fault.code();
}

bool axialStiffness(const LineElement &el, const LineFrames &fr, const Pass &pass, Mat<12, 12> &k,
                    ElementFault &fault) {
  return extrk(k, fr.link.len, el.ints(), el.reals(), el.an.springRow(el.r).load(), pass.iteration,
               el.id, fault) == 0;
}

std::int32_t axialForces(const LineElement &el, const LineFrames &fr, const Pass &pass,
                         Span<double> f, ElementFault &fault) {
  const SpringRow row = el.an.springRow(el.r);
  const SpringState c = row.load();
  SpringState t = c;
  if (extrfor(f, el.reals(), el.ints(), Span<const double>(fr.link.du), fr.link.len, c, t, el.id,
              fault) != 0)
    return fault.code();
  if (!pass.commit) {
    row.store(t, SpringWord::Axial::kEveryPass);
    return fault.code();
  }
  extrCommit(t, f, el.ints());
  row.store(t, SpringWords::all);
  const Span<double> stored = elforRow(el);
  for (int i = 0; i < 12; ++i) stored[i] = f[i];
  return fault.code();
}

// ---- springs, gaps and the links with a uniaxial law

bool linkStiffness(const LineElement &el, const LineFrames &fr, const Pass &pass, Mat<12, 12> &k,
                   ElementFault &fault) {
  return lnkstf(k, el.m, el.an, el.take, el.e, el.type, el.p, el.r, pass.iteration, pass.predicted,
                Span<const double>(fr.link.du), fault);
}

std::int32_t linkForces(const LineElement &el, const LineFrames &fr, const Pass &pass,
                        Span<double> f, ElementFault &) {
  LinkTrial t;
  const std::int32_t status = lnkfor(f, t, el.m, el.an, el.take, el.e, el.type, el.p, el.r,
                                     Span<const double>(fr.link.du), pass.trace);
  if (status != 0) return status;
  if (pass.commit)
    lnkcommit(t, f, el.an, el.e, el.type, el.r);
  else
    lnkkeep(t, el.an, el.type, el.r);
  return 0;
}

// ---- rubber bearing

bool bearingStiffness(const LineElement &el, const LineFrames &fr, const Pass &, Mat<12, 12> &k,
                      ElementFault &) {
  nsp2stf(k, el.ints(), el.reals(), el.an.springRow(el.r).load(), Span<const double>(fr.link.du));
  return true;
}

// Puts back a one-dof element's trial state t as the pass keeps it: the words its family keeps
// in every pass, or in a commit pass the whole state and the end forces f.
void keepSpring(const LineElement &el, const SpringState &t, unsigned everyPass,
                Span<const double> f, const Pass &pass) {
  if (!pass.commit) {
    el.an.springRow(el.r).store(t, everyPass);
    return;
  }
  el.an.springRow(el.r).store(t, SpringWords::all);
  const Span<double> stored = elforRow(el);
  for (int i = 0; i < 12; ++i) stored[i] = f[i];
}

std::int32_t bearingForces(const LineElement &el, const LineFrames &fr, const Pass &pass,
                           Span<double> f, ElementFault &) {
  const SpringState c = el.an.springRow(el.r).load();
  SpringState t = c;
  const BearingStep step = nsp2f(f, el.ints(), el.reals(), Span<const double>(fr.link.du), c, t);
  keepSpring(el, t, SpringWord::Bearing::kEveryPass, f, pass);
  if (pass.commit) nsp2Committed(t, step);
  return 0;
}

// ---- sliding supports: the law acts in one local direction d (integer word 1)

bool supportStiffness(const LineElement &el, const LineFrames &fr, const Pass &, Mat<12, 12> &k,
                      ElementFault &) {
  const std::int32_t d = el.ints()(PropInt::Direction);
  double kk = 0.0;
  hsupk(kk, fr.link.du[d + 5] - fr.link.du[d - 1], el.ints(), el.reals(),
        el.an.springRow(el.r).load());
  k(d, d) = k(d + 6, d + 6) = kk;
  k(d, d + 6) = k(d + 6, d) = -kk;
  return true;
}

std::int32_t supportForces(const LineElement &el, const LineFrames &fr, const Pass &pass,
                           Span<double> f, ElementFault &) {
  const std::int32_t d = el.ints()(PropInt::Direction);
  const SpringState c = el.an.springRow(el.r).load();
  SpringState t = c;
  hsupf(f, d, fr.link.du[d + 5] - fr.link.du[d - 1], el.ints(), el.reals(), c, t);
  keepSpring(el, t, SpringWord::Support::kEveryPass, f, pass);
  return 0;
}

using F = LineFrameKind;

// One row per formulation, in the order of the enum. The axial member forms its matrix on the
// link frame and its forces on the current chord.
constexpr LineKernels kLineKernels[kFormulations] = {
    /* none           */ {},
    /* rigidLink      */ {},
    /* fibreBeam      */ {F::fibre, F::fibre, true, true, nullptr, fibreStiffness, fibreForces},
    /* elasticBeam    */
    {F::beam, F::beam, true, true, elasticBeamDead, elasticBeamStiffness, elasticBeamForces},
    /* truss          */
    {F::chord, F::chord, false, false, nullptr, trussStiffness<true>, trussForces<true>},
    /* linkTruss      */
    {F::link, F::link, false, false, nullptr, trussStiffness<false>, trussForces<false>},
    /* axialMember    */ {F::link, F::chord, false, false, nullptr, axialStiffness, axialForces},
    /* link           */ {F::link, F::link, false, false, nullptr, linkStiffness, linkForces},
    /* rubberBearing  */ {F::link, F::link, false, false, nullptr, bearingStiffness, bearingForces},
    /* slidingSupport */ {F::link, F::link, false, false, nullptr, supportStiffness, supportForces},
    /* quadShell      */ {},
    /* triShell       */ {},
};

} // namespace

bool lineDerivative(const LineElement &el, const LineFrames &fr, const Pass &pass, Mat<12, 12> &k) {
  if (!fr.large) return false;
  const Formulation form = kindOf(el.type).form;
  const BeamFrame g = crlocal(fr.motion);
  Mat<12, 12> k12;
  double f12[12] = {};
  if (form == Formulation::elasticBeam) {
    const Moduli mo = moduli(el);
    double s[6];
    propfor(Span<double>(f12), Span<double>(s), mo.e, mo.g, el.reals(), Span<const double>(g.d),
            Span<const double>(g.x), rodRow(el), g.t, Trace{});
    propstf(k12, mo.e, mo.g, el.reals(), Span<const double>(g.x), g.t, el.id, Trace{});
  } else if (form == Formulation::fibreBeam) {
    sfibcr(k12, Span<double>(f12), el.r, g, fibreTables(el.m, el.p),
           FibreCellsIn(fibreCells(el.an)), pass.iteration, el.id, Trace{}, CellStress::trial);
  } else {
    return false;
  }
  double fl[7];
  Mat<7, 7> kl;
  crpick(fl, Span<const double>(f12));
  crpick(kl, k12);
  crstf(k, fr.motion.c1, fr.motion.end, fl, kl, InitialStress::all);
  return true;
}

const LineKernels &lineKernels(Formulation form) {
  return kLineKernels[static_cast<int>(form)];
}

} // namespace tamos
