// Global tangent stiffness: the two-node element loop.
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// The two-node element loop: the live form (older = false) and the older form of stifbm, which
// forms the fibre beam with fibmat and has no axial members.
std::int32_t twoNodeStiffness(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                              const Pass &pass, bool older) {
  const ControlParameters &cp = *m.cp;
  const std::int32_t iter = pass.iteration, kanal = pass.kanal;
  const Trace tr = pass.trace;
  ElementFault fault;
  if (cp.numel < 1) return 0;
  const std::int64_t lmreal = cp.lmreal;

  Mat<12, 12> k, ks;
  double packed[78];
  double pc[300];
  std::int32_t eqc[24];
  std::int32_t nc = 0;

  for (std::int32_t e = 1; e <= cp.numel; ++e) {
    const std::int64_t p = m.lpros(2 * e - 1);
    const std::int64_t r = m.lpros(2 * e);
    const std::int32_t type = m.prop(p).type();
    if (type == 99) continue;
    k = Mat<12, 12>{};
    ks = Mat<12, 12>{};
    if (older && type == 50) continue; // the older loop has no axial members

    switch (type) {
    case 0: { // fibre beam
      BeamFrame g;
      if (geofib(g, elemEnds(m, an, e), kanal, fault, tr) != 0) continue;
      const FibreTables ft = fibreTables(m, p);
      const FibreCellsIn cells(fibreCells(an));
      if (older)
        fibmat(k, ks, r, g, ft, cells, iter, kanal, m.idel(e), tr);
      else
        sfibmat(k, ks, r, g, ft, cells, iter, kanal, m.idel(e), tr);
      ktrans(Span<double>(k.v), g.t, 2);
      break;
    }
    case 10: { // elastic beam: the matrix comes in global components
      const std::int64_t mat = m.prop(p).material();
      const double ee = m.rmtab(lmreal * (mat - 1) + 1);
      const double gg = m.rmtab(lmreal * (mat - 1) + 2);
      if (ee <= 0) break; // adds a zero matrix
      BeamFrame g;
      if (bmgeo(g, elemEnds(m, an, e), kanal, fault, tr) != 0) continue;
      Mat<6, 6> t;
      rotaxes(t, Span<const double>(g.a), Span<const double>(g.b));
      propstf(k, ks, ee, gg, m.prop(p).reals(), Span<const double>(g.d), Span<const double>(g.x),
              an.rodst.sub(6 * (r - 1), 6), t, kanal, m.idel(e), tr);
      if (tr.at(2)) {
        lput(listing(), " ** global element stiffness (Kd+Ks)**");
        lput(listing(), " ielem=", e);
        static const Format row("(i5,1p,6e12.5,/,5x,1p,6e12.5)");
        for (int i = 1; i <= 12; ++i) {
          double v[12];
          for (int j = 1; j <= 12; ++j) v[j - 1] = k(i, j);
          fput(listing(), row, i, Span<const double>(v));
        }
      }
      break;
    }
    case 11:   // general truss: frame on the current chord, initial-stress terms under kanal 2
    case 111:  // general truss on the link frame
    case 50: { // axial member
      LinkFrame g;
      const ElemEnds ends = elemEnds(m, an, e);
      if ((type == 11 ? geotru(g, ends, kanal, fault, tr) : lnkgeo(g, ends, fault, tr)) != 0)
        continue;
      const Span<const double> du(g.du);
      const Span<const std::int32_t> ip = m.prop(p).ints();
      const Span<const double> rp = m.prop(p).reals();
      const std::int32_t status =
          type == 50 ? extrk(k, g.len, ip, rp, an.insta.sub(3 * (r - 1), 3),
                             an.nshis.sub(5 * (r - 1), 5), iter, m.idel(e), fault)
                     : trumat(k, TrussData{ip, rp, m.mtype, m.rmtab, cp.lmreal}, trussRow(an, r),
                              du, g.len, iter, type == 11 ? kanal : 0, m.idel(e), fault, tr);
      if (status != 0) continue;
      ktrans(Span<double>(k.v), g.t, 2);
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
      LinkFrame g;
      if (lnkgeo(g, elemEnds(m, an, e), fault, tr) != 0) continue;
      if (!lnkstf(k, m, an, take, e, type, p, r, iter, Span<const double>(g.du), fault)) continue;
      ktrans(Span<double>(k.v), g.t, 2);
      break;
    }
    case 4: { // rubber bearing
      LinkFrame g;
      if (lnkgeo(g, elemEnds(m, an, e), fault, tr) != 0) continue;
      nsp2stf(k, m.prop(p).ints(), m.prop(p).reals(), an.nsst2(r), an.nsst3(r), an.nsst1(r),
              an.insta.sub(3 * (r - 1), 3), an.nshis.sub(5 * (r - 1), 5), Span<const double>(g.du));
      ktrans(Span<double>(k.v), g.t, 2);
      break;
    }
    case 30:
    case 31:
    case 32: { // sliding supports: the tangent of the law in the support's direction
      LinkFrame g;
      if (lnkgeo(g, elemEnds(m, an, e), fault, tr) != 0) continue;
      const Span<const std::int32_t> ip = m.prop(p).ints();
      const std::int32_t d = ip(PropInt::Direction);
      double kk = 0.0;
      hsupk(kk, an.nsst3(r), an.nsst2(r), g.du[d + 5] - g.du[d - 1], ip, m.prop(p).reals(),
            an.insta.sub(3 * (r - 1), 3), an.nshis.sub(5 * (r - 1), 5));
      k(d, d) = k(d + 6, d + 6) = kk;
      k(d, d + 6) = k(d + 6, d) = -kk;
      ktrans(Span<double>(k.v), g.t, 2);
      break;
    }
    default:
      continue; // scal variants 2 and 22 and every code without a kind add nothing
    }

    if (!allFinite(Span<const double>(k.v))) {
      // Left out of the matrix; the pass returns the fault and the analysis ends with it.
      if (!fault.any()) fault.note(nonFiniteElement(m.idel(e), "stiffness"));
      continue;
    }
    kpack(Span<double>(packed), Span<const double>(k.v), 12);
    const Span<const std::int32_t> eqs = an.leqns.sub(12 * (static_cast<std::int64_t>(e) - 1), 12);
    rigcon(Span<double>(pc), Span<std::int32_t>(eqc), nc, m.jsinf(e), eqs, Span<double>(packed),
           m.lnods.sub(2 * (static_cast<std::int64_t>(e) - 1), 2), m.msnd, m.coord, 12, m.mpctb,
           cp.nummpc);
    if (tr.at(3)) {
      lput(listing(), "**stiffness including a rigid  effect** elid=", m.idel(e));
      static const Format col("(' col=',i2)");
      static const Format row("(i3,'=>',(t6,1p,6e12.4))");
      for (std::int32_t i = 1; i <= nc; ++i) {
        fput(listing(), col, i);
        const std::int64_t first = packedPos(i, i, nc);
        fput(listing(), row, first, Span<const double>(pc + first - 1, nc - i + 1));
      }
      fput(listing(), "('dof=>',(t6,12i8))", Span<const std::int32_t>(eqc, nc));
    }
    skyadd(an.stiff, an.maxa, neqns, Span<const double>(pc), Span<const std::int32_t>(eqc), nc);
  }
  return fault.code();
}

} // namespace

std::int32_t sstifbm(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                     const Pass &pass) {
  if (pass.trace.at(1)) lput(listing(), " ** into sstifbm **");
  return twoNodeStiffness(m, an, take, neqns, pass, false);
}

std::int32_t stifbm(const Model &m, Analysis &an, TakeHistory &take, std::int32_t neqns,
                    const Pass &pass) {
  if (pass.trace.at(1)) lput(listing(), " ** into sstifbm **");
  const std::int32_t fault = twoNodeStiffness(m, an, take, neqns, pass, true);
  if (pass.trace.at(1)) {
    lput(listing(), "stiffness matrix(2-node only) (diagonal terms)**");
    fput(listing(), "('iiter=',i4)", pass.iteration);
    static const Format diag("(3(i8,'==>',1p,d12.4))");
    for (std::int32_t i = 1; i <= neqns; i += 3) {
      FmtArg items[6];
      int n = 0;
      for (std::int32_t q = i; q <= neqns && q < i + 3; ++q) {
        items[n++] = fmtArg(q);
        items[n++] = fmtArg(an.stiff(an.maxa(q)));
      }
      fwriteArgs(listing(), diag, std::span<const FmtArg>(items, static_cast<std::size_t>(n)));
    }
  }
  return fault;
}

} // namespace tamos
