// Internal forces: the two-node element loop.
#include <algorithm>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// The two-node element loop: the live form (older = false) and the older form of intfor, which
// forms the fibre beam with fibfor and has no axial members.
void twoNodeForces(const Model &m, Analysis &an, TakeHistory &take, const Pass &ps,
                   std::int32_t &ierr, bool older) {
  const ControlParameters &cp = *m.cp;
  const Trace tr = ps.trace;
  const std::int32_t commit = ps.commit ? 1 : 0, kanal = ps.kanal;
  const std::int32_t pass = ps.mode == MaterialMode::laws ? 1 : 0;
  if (tr.at(1)) lput(listing(), older ? " ** into intfor **" : " ** into sintfor **");
  ierr = 0;
  if (cp.numel < 1) return;
  const std::int64_t lmreal = cp.lmreal;
  ElementFault fault;

  for (std::int32_t e = 1; e <= cp.numel; ++e) {
    if (tr.at(1)) lput(listing(), " elem_id=", m.idel(e));
    const std::int64_t p = m.lpros(2 * e - 1);
    const std::int64_t r = m.lpros(2 * e);
    const std::int32_t type = m.prop(p).type();
    if (type == 99) continue;

    double f[12] = {}; // local end forces
    double g[12] = {}; // global end forces
    const std::int64_t el = 12 * (static_cast<std::int64_t>(e) - 1);

    // The older loop has no axial members: they get zero forces.
    switch (older && type == 50 ? -1 : type) {
    case 0: { // fibre beam
      BeamFrame b;
      if (geofib(b, elemEnds(m, an, e), kanal, fault, tr) != 0) {
        ierr = fault.code();
        return;
      }
      const FibreTables ft = fibreTables(m, p);
      if (older)
        fibfor(Span<double>(f), r, b, ft, fibreCells(an), pass, commit, m.idel(e), ierr, tr);
      else
        sfibfor(Span<double>(f), r, b, ft, fibreCells(an), pass, commit, m.idel(e), ierr, tr);
      if (ierr != 0) return;
      for (int blk = 0; blk < 12; blk += 6)
        matvec(Span<double>(g + blk, 6), Span<const double>(b.t.v), Span<const double>(f + blk, 6),
               6);
      if (commit > 0) {
        for (int i = 0; i < 12; ++i) an.elfor[el + i] = f[i];
        if (kanal > 0) {
          const std::int64_t o = 6 * (static_cast<std::int64_t>(e) - 1);
          rotupd(an.dvec1.sub(o, 6), an.dvec2.sub(o, 6), Span<const double>(b.h), 2);
        }
      }
      break;
    }
    case 10: {
      const std::int64_t mat = m.prop(p).material();
      const double ee = m.rmtab(lmreal * (mat - 1) + 1);
      const double gg = m.rmtab(lmreal * (mat - 1) + 2);
      if (ee <= 0) { // no formulation: zero forces, written in every pass
        for (int i = 0; i < 12; ++i) an.elfor[el + i] = 0.0;
        break;
      }
      BeamFrame b;
      if (bmgeo(b, elemEnds(m, an, e), kanal, fault, tr) != 0) {
        ierr = fault.code();
        return;
      }
      Mat<6, 6> t;
      rotaxes(t, Span<const double>(b.a), Span<const double>(b.b));
      const Span<double> rod = an.rodst.sub(6 * (r - 1), 6);
      double s[6];
      propfor(Span<double>(f), Span<double>(s), ee, gg, m.prop(p).reals(), Span<const double>(b.d),
              Span<const double>(b.x), rod, t, kanal, tr);
      for (int blk = 0; blk < 12; blk += 6)
        matvec(Span<double>(g + blk, 6), Span<const double>(t.v), Span<const double>(f + blk, 6),
               6);
      if (commit > 0) {
        if (kanal > 0) {
          // The formulation works with the frame turned to mid-increment; the stored frame
          // turns by the whole mean rotation increment of the ends, so that it follows them.
          double h[6];
          for (int i = 0; i < 6; ++i) h[i] = 2 * b.h[i];
          const std::int64_t o = 6 * (static_cast<std::int64_t>(e) - 1);
          rotupd(an.dvec1.sub(o, 6), an.dvec2.sub(o, 6), Span<const double>(h), 2);
        }
        for (int i = 0; i < 6; ++i) rod[i] = s[i];
        for (int i = 0; i < 12; ++i) an.elfor[el + i] = f[i];
      }
      break;
    }
    case 11:   // general truss: current chord; its frame follows the chord at commit
    case 111:  // general truss on the link frame
    case 50: { // axial member: current chord
      LinkFrame lf;
      const ElemEnds ends = elemEnds(m, an, e);
      if ((type == 111 ? lnkgeo(lf, ends, fault, tr) : geotru(lf, ends, kanal, fault, tr)) != 0) {
        ierr = fault.code();
        return;
      }
      const Span<const double> du(lf.du);
      const Span<const std::int32_t> ip = m.prop(p).ints();
      const Span<const double> rp = m.prop(p).reals();
      const Span<double> ef = an.elfor.sub(el, 12);
      const std::int32_t status =
          type == 50
              ? extrfor(Span<double>(f), ef, an.nshis.sub(5 * (r - 1), 5),
                        an.insta.sub(3 * (r - 1), 3), rp, ip, du, lf.len, commit, m.idel(e), fault)
              : trufor(Span<double>(f), ef, TrussData{ip, rp, m.mtype, m.rmtab, cp.lmreal},
                       trussRow(an, r), du, lf.len, commit, type == 11 ? kanal : 0, m.idel(e),
                       fault);
      if (status == 0 && type == 11 && commit > 0 && kanal > 0)
        (void)trudir(an.dvec1.sub(6 * (static_cast<std::int64_t>(e) - 1), 6),
                     an.dvec2.sub(6 * (static_cast<std::int64_t>(e) - 1), 6), ends.x1, ends.x2,
                     ends.u1, ends.u2, m.idel(e), fault);
      if (fault.any()) {
        ierr = fault.code();
        return;
      }
      for (int blk = 0; blk < 12; blk += 6)
        matvec(Span<double>(g + blk, 6), Span<const double>(lf.t.v), Span<const double>(f + blk, 6),
               6);
      break;
    }
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 33: { // springs, gaps and links
      LinkFrame lg;
      if (lnkgeo(lg, elemEnds(m, an, e), fault, tr) != 0) {
        ierr = fault.code();
        return;
      }
      ierr = lnkfor(Span<double>(f), m, an, take, e, type, p, r, commit, Span<const double>(lg.du),
                    tr);
      if (ierr != 0) return;
      for (int blk = 0; blk < 12; blk += 6)
        matvec(Span<double>(g + blk, 6), Span<const double>(lg.t.v), Span<const double>(f + blk, 6),
               6);
      break;
    }
    case 4:  // rubber bearing
    case 30: // sliding supports
    case 31:
    case 32: {
      LinkFrame lf;
      if (lnkgeo(lf, elemEnds(m, an, e), fault, tr) != 0) {
        ierr = fault.code();
        return;
      }
      const Span<const std::int32_t> ip = m.prop(p).ints();
      const Span<const double> rp = m.prop(p).reals();
      const Span<std::int32_t> insta = an.insta.sub(3 * (r - 1), 3);
      const Span<double> nshis = an.nshis.sub(5 * (r - 1), 5);
      if (type == 4) {
        nsp2f(Span<double>(f), an.elfor.sub(el, 12), an.nsst1(r), insta, an.nsst2(r), an.nsst3(r),
              nshis, ip, rp, Span<const double>(lf.du), commit);
      } else {
        const std::int32_t d = ip(PropInt::Direction);
        hsupf(Span<double>(f), an.elfor.sub(el, 12), d, an.nsst3(r), an.nsst2(r),
              lf.du[d + 5] - lf.du[d - 1], ip, rp, insta, nshis, commit);
      }
      for (int blk = 0; blk < 12; blk += 6)
        matvec(Span<double>(g + blk, 6), Span<const double>(lf.t.v), Span<const double>(f + blk, 6),
               6);
      break;
    }
    default:
      break; // scal variants 2 and 22 and every code without a kind: zero forces
    }
    if (!allFinite(Span<const double>(f)) || !allFinite(Span<const double>(g))) {
      ierr = nonFiniteElement(m.idel(e), "end forces");
      return;
    }

    double vals[24];
    std::int32_t eqs[24];
    std::int32_t count = 0;
    gathdof(Span<double>(vals), Span<std::int32_t>(eqs), count, m.jsinf(e), an.leqns.sub(el, 12),
            Span<const double>(g), m.lnods.sub(2 * (static_cast<std::int64_t>(e) - 1), 2), m.msnd,
            m.coord, 2, m.mpctb, cp.nummpc);
    asmvec(an.fint, Span<const std::int32_t>(eqs), Span<const double>(vals), count);

    if (tr.at(1)) {
      lput(listing(),
           older ? "**current force(local) elid=" : "** current force(local)** elid=", m.idel(e));
      fput(listing(), "(1p,6e12.5,/,3x,1p,6e12.5)", Span<const double>(f));
    }
  }
}

} // namespace

void sintfor(const Model &m, Analysis &an, TakeHistory &take, const Pass &pass,
             std::int32_t &ierr) {
  twoNodeForces(m, an, take, pass, ierr, false);
}

void intfor(const Model &m, Analysis &an, TakeHistory &take, const Pass &pass, std::int32_t &ierr) {
  twoNodeForces(m, an, take, pass, ierr, true);
}

} // namespace tamos
