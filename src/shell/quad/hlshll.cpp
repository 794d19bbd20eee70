// Integration loop of the four-node layered shell: every layer point of a run, its stress update
// by the layer law, and its stiffness or internal force.
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "shell/quad/quad.hpp"

namespace tamos {

namespace {

// Material types of the layer laws.
enum : std::int32_t { kElastic = -1, kVonMises = 11, kDrucker = 12, kHyperbolic = 13 };

// The layer material of material number m: its row into the law's record; returns its type.
std::int32_t loadMaterial(const ShellState &st, std::int32_t m, LayerMaterial &row) {
  const Span<const double> field = materialRow(st.rmtab, st.lmreal, m).row();
  for (int k = 1; k <= st.lmreal; ++k) row(k) = field(k);
  return st.mtype(m);
}

// The stress law of type t at one layer point: sigl (point frame) updated, depl(3) solved for zero
// normal stress, the copy in sgeo; the elastic law writes the tangent as well.
void stressLaw(std::int32_t t, double kappa, int lo, int hi, int iphase, QuadPointArrays &pt) {
  LayerPointArrays &l = pt.law;
  switch (t) {
  case kElastic:
    selast(l.matrow, kappa, lo, hi, l.dmat, l.sgeo, l.sigl, l.depl);
    break;
  case kVonMises:
    s3mns(l.matrow, kappa, lo, hi, iphase, l.plfl, l.dlam, l.elsh, l.dela, l.sgeo, l.sigl, l.hisl,
          l.alzz, l.depl, l.rhalf, l.qframe, l.wk9);
    break;
  case kDrucker:
    s12mns(l.matrow, kappa, lo, hi, l.plfl, l.dlam, l.dela, l.sgeo, l.sigl, l.hisl(3), l.depl);
    break;
  default:
    s13mns(l.matrow, kappa, lo, hi, l.plfl, l.dlam, l.dela, l.sgeo, l.sigl, l.hisl(3), l.depl);
    break;
  }
}

// The layer tangent of type t into dmat (the elastic law has written it already).
void tangent(std::int32_t t, int lo, int hi, int itflag, QuadPointArrays &pt) {
  LayerPointArrays &l = pt.law;
  switch (t) {
  case kVonMises:
    d3mns(l.matrow, lo, hi, itflag, l.dmat, l.dela, l.sigl, l.hisl, l.alzz, l.qframe, l.plfl,
          l.dlam, l.elsh, l.wk9);
    break;
  case kDrucker:
    d12mns(l.matrow, lo, hi, itflag, l.dmat, l.dela, l.sigl, l.plfl, l.dlam);
    break;
  case kHyperbolic:
    d13mns(l.matrow, lo, hi, itflag, l.dmat, l.dela, l.sigl, l.plfl, l.dlam);
    break;
  default:
    break;
  }
}

void putForces(const ShellPass &pass, int lo, int hi, const SlotGroup<24> &f) {
  lput(listing(), "element internal force**(hlshll)");
  fput(listing(), "('iphase,iref=',2i4)", pass.iphase, pass.iref);
  static const Format line("(i3,a,4f12.4)");
  const struct {
    const char *label;
    int d;
  } items[] = {{"  rx1,rx2,rx3,rx4=", 1}, {"  rz1,rz2,rz3,rz4=", 3}, {"  ry5,ry6,ry7,ry8=", 5}};
  for (const auto &it : items)
    for (int s = lo; s <= hi; ++s)
      fput(listing(), line, s, it.label, f(it.d, s), f(6 + it.d, s), f(12 + it.d, s),
           f(18 + it.d, s));
}

} // namespace

// Per thickness point the layer-centre work (layer geometry, the rotation of the increment and
// its half, the tying shears of the increment and of the operator) is done once; per in-plane
// point the stored state is turned by the first half of the rotation, taken into the point frame
// of the mid-increment geometry, updated by the law from the point's strain increment (its
// transverse shears tied at the edge midpoints), carried back to global components and through
// the second half of the rotation, and (committing force pass) stored. Then the point's stiffness
// or forces are formed in the point frame of the end-of-increment geometry. The element's
// drilling term, and under control 2 the initial-stress terms of its membrane forces, close the
// pass.
void hlshll(const ShellRun &run, const ShellPass &pass, const ShellState &st,
            const IntegrationTables &tabs, const QuadElementArrays &el, QuadPointArrays &pt,
            ShellBlock &blk, ElementFault &fault) {
  const int lo = run.lo, hi = run.hi;
  const double kappa = run.rprow(1);
  const std::span<const double, 4> e(run.rprow.sub(12, 4).data(), 4);
  const ThicknessRule rule = thkrule(run.iprow, tabs);
  const bool stiffness = pass.iphase <= 2;
  const bool commit = pass.commit > 0 && pass.iphase > 2;
  LayerPointArrays &l = pt.law;
  Span<double> kslots(blk.k);

  const ShellLayers layers(st, run.base, lo, hi);

  // Slots whose layer tangent has no positive thickness-normal stiffness: the condensation would
  // divide by it.
  bool flat[kSlots + 1] = {};
  // Sum over the thickness points of weight times the layer's elastic shear modulus.
  double gsum = 0.0;
  // Initial-stress terms of the membrane forces, from the committed stresses.
  const bool geometric = stiffness && pass.kanal == 2;
  for (TensorSlots &r : pt.nres)
    for (int c = 1; c <= 6; ++c)
      for (int s = lo; s <= hi; ++s) r(c, s) = 0.0;
  for (int k = 1; k <= rule.n; ++k) {
    std::int32_t t = loadMaterial(st, run.mat, l.matrow);
    const ThicknessPoint tp = thkpt(rule, k, tabs, st.thtab, st.lthtab);
    if (tp.mat > 0) t = loadMaterial(st, tp.mat, l.matrow);
    // The type that reaches the law: a section's own points may name other materials.
    if (t != kElastic && t != kVonMises && t != kDrucker && t != kHyperbolic)
      stopRun(StopTo::both, {fstr("('material model type ',i5,' not implemented for shells')", t)});

    gsum += tp.w * l.matrow(MatReal::ShearModulus);

    laygeo(tp.zeta, e, lo, hi, pt.dstr, pt.thinc, l.qframe, pt.lgeo, el.ddir, el.dirm, el.xyzm,
           el.dxd, el.vcm, el.thk);
    // On the initial geometry the stresses keep their axes: no turn of the layer.
    if (pass.initialGeometry())
      for (int c = 1; c <= 3; ++c)
        for (int s = lo; s <= hi; ++s) pt.thinc(c, s) = 0.0;
    for (int c = 1; c <= 3; ++c)
      for (int s = lo; s <= hi; ++s) pt.ecm(c, s) = l.qframe(c, 1, s);
    cayrot(pt.thinc(1), pt.thinc(2), pt.thinc(3), lo, hi, pt.rinc);
    halfrot(lo, hi, pt.rinc, l.rhalf);
    // The in-plane shear of the layer centre, in its frame; the transverse shears of the centre
    // are replaced at each point by the tied ones.
    roteps(lo, hi, l.depl(4), l.depl(5), l.depl(6), pt.dstr, l.qframe, l.wk9);
    tiestr(lo, hi, pt.etie, pt.lgeo, el.thk, el.dirm, el.dxyz, el.ddir);
    bopthk(tp.zeta, e, lo, hi, pt.btie, pt.bgeo, pt.ece, pt.bxy, el.thk, el.vce, el.dirn, el.xyzc);

    for (int g = 1; g <= 4; ++g) {
      const double xi = tabs.gpxi[g - 1], eta = tabs.gpeta[g - 1];
      layers.stress(k, g, l.sigl);
      layers.strain(k, g, pt.epsl);
      layers.history(k, g, l.hisl);
      if (geometric)
        for (int c = 1; c <= 6; ++c)
          for (int s = lo; s <= hi; ++s) pt.nres[g - 1](c, s) += tp.w * l.sigl(c, s);

      rotsym(lo, hi, l.sigl, l.rhalf, l.wk9);
      gpkin(xi, eta, lo, hi, l.qframe, pt.dstr, el.dxyz, el.ddir, el.thk, el.dirm, pt.lgeo, pt.etie,
            pt.ecm);
      rotsymt(lo, hi, l.sigl, l.qframe, l.wk9);
      rotexy(lo, hi, l.depl(1), l.depl(2), pt.dstr, l.qframe, l.wk9);
      rotshr(lo, hi, pt.gxy, l.depl(5), l.depl(6), l.qframe, l.wk9);
      stressLaw(t, kappa, lo, hi, pass.iphase, pt);
      rotacc(lo, hi, pt.epsl, l.depl, l.rhalf, l.qframe, l.wk9);
      rotps(lo, hi, l.sigl, l.qframe, l.wk9);
      rotsym(lo, hi, l.sigl, l.rhalf, l.wk9);
      if (commit) layers.commit(k, g, l.sigl, l.hisl, pt.epsl);

      bopgau(xi, eta, tp.w, lo, hi, pt.bmat, pt.wdv, l.qframe, el.thk, el.dirn, pt.bgeo, pt.btie,
             pt.ece, pt.bxy);
      rotsymt(lo, hi, l.sigl, l.qframe, l.wk9);
      if (stiffness) {
        tangent(t, lo, hi, pass.itflag, pt);
        for (int s = lo; s <= hi; ++s) flat[s] = flat[s] || !(l.dmat(3, 3, s) > 0.0);
        pstiff(lo, hi, kMatrixSlot, kslots, pt.bmat, pt.wdv, l.dmat, pass.trace.at(2));
      } else {
        pforce(lo, hi, blk.force, pt.bmat, pt.wdv, l.sigl(1), l.sigl(2), l.sigl(4), l.sigl(5),
               l.sigl(6));
      }
    }
  }

  // The element's own terms: the membrane forces' initial-stress terms and the drilling term.
  drillk(lo, hi, gsum, el.thk, el.xyzc, pt.kd);
  if (stiffness) {
    if (geometric) pgeom(lo, hi, kMatrixSlot, kslots, pt.nres, el.thk, el.xyzc);
    if (pass.iref == 0) drill4(lo, hi, kMatrixSlot, kslots, pt.kd, el.xyzc);
    if (pass.trace.at(2)) {
      lput(listing(), "** shell element stiffness **");
      putPacked24(blk.matrix(1));
    }
  } else {
    // Under controls 1 and 2 the drilling strain is the sum of its increments, kept from one
    // increment to the next as the layer stresses are; on the initial geometry the term takes
    // the total displacement.
    const bool moving = !pass.initialGeometry();
    const std::int64_t at = 4 * std::int64_t{run.base};
    for (int g = 1; g <= 4; ++g)
      for (int s = lo; s <= hi; ++s) pt.drc(g, s) = moving ? st.shdrl(at + 4 * (s - 1) + g) : 0.0;
    if (pass.iref == 0) drillf(lo, hi, blk.force, pt.kd, el.xyzc, el.udr, pt.drc, pt.drn);
    // The trial drilling strains of the 2 x 2 points, kept under controls 1 and 2.
    if (moving && pass.iref == 0)
      for (int s = lo; s <= hi; ++s) {
        for (int g = 1; g <= 4; ++g) blk.trial.drill[s - 1][g - 1] = pt.drn(g, s);
        blk.trial.drillWords[s] = 4;
      }
    if (pass.trace.at(2)) putForces(pass, lo, hi, blk.force);
  }

  // Such an element is left out of the matrix; the first one ends the analysis.
  for (int s = lo; s <= hi; ++s) {
    if (!flat[s]) continue;
    for (double &x : blk.matrix(s)) x = 0.0;
    if (!fault.any()) {
      static const Format fmt("(' ** error ** element id=',i8,': thickness-normal stiffness of a "
                              "layer not positive; error code=',i4)");
      const std::int32_t id = st.idsh(std::int64_t{run.base} + s);
      fput(screenAndListing(), fmt, id, code(TermCode::thicknessTangent));
      fault.note(code(TermCode::thicknessTangent));
    }
  }
}

} // namespace tamos
