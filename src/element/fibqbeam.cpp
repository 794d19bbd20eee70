// The cells of the three-node fibre beam under small displacements: its strain operator at the
// two Gauss stations (each station's local frame, every cell point with its own Jacobian and
// strain-displacement matrix) for the fibre-cell integrator (cellint.hpp), and what the kernels
// give it to do at each point: the tangent stiffness, each station's matrix turned to global
// axes (sfibqmat, fibqmat), and the end forces with the commit of the cell states (sfibqfor,
// fibqfor). A beam under large displacements takes qbnl.cpp.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/cellint.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// The strain operator of the three-node fibre beam in the frame of each station: B of qbcell
// with the shear factors and the warping terms of a thin-walled section, and the weight
// 4 area / (b h) x the station's weight x det. The live stiffness scales the warping terms by
// the shear factors too; the older stiffness and the force passes add them after the scaling.
class ThreeNodeCells {
public:
  static constexpr int kStations = 2;

  ThreeNodeCells(const QbeamNodes &q, const QbRule &rule, const FibreTables &t, const CellRun &run,
                 CellPass pass)
      : q_(q), rule_(rule), s_(t), run_(run), pass_(pass) {}

  std::int32_t station(int ip) {
    xi_ = rule_.xi[ip - 1];
    wgt_ = rule_.w[ip - 1];
    return qbstation(st_, q_, xi_, s_.bh);
  }
  const QbStation &frame() const { return st_; }

  CellAt point(CellPoint &p, std::int32_t &ierr) {
    const double y = p.cell.y(), z = p.cell.z();
    if (!qbcell(pt_, st_, xi_, y, z, s_.bw, s_.bh, ierr)) return CellAt::skipped;
    const bool factorsFirst = run_.older || pass_ == CellPass::forces;
    if (factorsFirst) shrfac(Span<double>(pt_.bm.v), s_.ky, s_.kz, s_.kt, 3);
    if (s_.warping)
      qbwarp(pt_.bm, wg_, Span<const double>(st_.v3), dxidx_, pt_.jinv, xi_, s_.bw, s_.bh,
             p.cell.warping(), p.cell.torsionY(), p.cell.torsionZ(), Span<const double>(st_.x));
    if (!factorsFirst) shrfac(Span<double>(pt_.bm.v), s_.ky, s_.kz, s_.kt, 3);
    list(p);
    const double wc = 4 * p.cell.area() / (s_.bw * s_.bh);
    p.w = wc * wgt_ * pt_.det;
    return CellAt::formed;
  }

  void strain(double (&eb)[3]) const {
    for (int i = 1; i <= 3; ++i) {
      double v = 0;
      for (int j = 1; j <= 18; ++j) v += pt_.bm(i, j) * st_.d[j - 1];
      eb[i - 1] = v;
    }
  }

  // k += B^T D B w (upper triangle), D the moduli times the cell factor.
  void addTangent(Mat<18, 18> &k, const CellPoint &p) const {
    double dm[3];
    for (int s = 0; s < 3; ++s) dm[s] = p.dm[s] * p.fac;
    const double w = p.w;
    const Mat<3, 18> &bm = pt_.bm;
    for (int j = 1; j <= 18; ++j) {
      const double b1 = w * dm[0] * bm(1, j), b2 = w * dm[1] * bm(2, j), b3 = w * dm[2] * bm(3, j);
      if (b1 == 0 && b2 == 0 && b3 == 0) continue;
      for (int i = 1; i <= j; ++i) k(i, j) += bm(1, i) * b1 + bm(2, i) * b2 + bm(3, i) * b3;
    }
  }
  // The older form's initial-stress terms of the trial stress (gmatqb, qbwarpg and geostf).
  void addInitialStress(Mat<18, 18> &ks, const CellPoint &p) const {
    Mat<9, 18> gd;
    gmatqb(gd, s_.bw, s_.bh, pt_.gx, Span<const double>(st_.sa), Span<const double>(st_.sb),
           run_.tr);
    if (s_.warping) qbwarpg(gd, wg_, Span<const double>(st_.v3), dxidx_);
    geostf(Span<double>(ks.v), Span<const double>(gd.v), Span<const double>(p.sig), p.w, 3);
  }
  // f += B^T sig w.
  void addForces(double (&f)[18], const CellPoint &p) const {
    const Mat<3, 18> &bm = pt_.bm;
    for (int j = 1; j <= 18; ++j)
      f[j - 1] += p.w * (bm(1, j) * p.sig[0] + bm(2, j) * p.sig[1] + bm(3, j) * p.sig[2]);
  }

  void listModuli(const CellPoint &p) const { listQbModuli(p, run_); }
  void listState(const CellPoint &p, const FibreCells &c) const { listQbState(p, c, run_); }
  void leave(const CellPoint &) const {}
  std::string_view label() const { return " elem="; }

private:
  // The point's matrix B, at the print levels of the pass.
  void list(const CellPoint &p) const {
    if (run_.tr.level < 3) return;
    if (pass_ == CellPass::stiffness) {
      lput(listing(), " nt=", p.fr->nt, " nw=", p.fr->nw, " det=", pt_.det);
      lput(listing(), " ** B0 matrix *** ", " icel=", p.ic);
      lput(listing(), " wy,wz=", p.cell.torsionY(), p.cell.torsionZ(), " y,z=", p.cell.y(),
           p.cell.z());
    } else {
      if (run_.older)
        lput(listing(), " icel=", p.ic, " det=", pt_.det);
      else
        lput(listing(), " icel=", p.ic, "ii=", p.rec, " ipp=", p.ip);
      lput(listing(), " ** B0  matrix *** ");
    }
    listB(pt_.bm);
  }

  const QbeamNodes &q_;
  const QbRule &rule_;
  CellSection s_;
  const CellRun &run_;
  CellPass pass_;
  double xi_ = 0, wgt_ = 0;
  QbStation st_;
  QbCell pt_;
  Mat<3, 3> wg_;
  double dxidx_ = 0;
};

// The stiffness of each station: k0 (upper triangle) and the older form's initial-stress terms
// ks, made symmetric, turned to global axes and added into k at the station's end.
struct StationStiffness {
  Mat<18, 18> &k;
  bool initialStress;
  Mat<18, 18> k0{}, ks{};

  void operator()(const ThreeNodeCells &o, const CellPoint &p) {
    o.addTangent(k0, p);
    if (initialStress) o.addInitialStress(ks, p);
  }
  void endStation(const ThreeNodeCells &o, int) {
    for (int j = 1; j <= 18; ++j)
      for (int i = 1; i <= j; ++i) {
        k0(i, j) += ks(i, j);
        k0(j, i) = k0(i, j);
      }
    ktrans(Span<double>(k0.v), o.frame().t, 3);
    for (int j = 0; j < 18 * 18; ++j) k.v[j] += k0.v[j];
    k0 = Mat<18, 18>{};
    ks = Mat<18, 18>{};
  }
};

// The end forces of each station, local, turned to global axes and added into f at its end.
struct StationForces {
  Span<double> f;
  Trace tr;
  double floc[18] = {};

  void operator()(const ThreeNodeCells &o, const CellPoint &p) { o.addForces(floc, p); }
  void endStation(const ThreeNodeCells &o, int ip) {
    if (tr.level >= 2) {
      lput(listing(), "** current force(local)** ipp=", ip);
      lput(listing(), Span<const double>(floc));
    }
    // f += T f_loc, node by node.
    const Mat<6, 6> &t = o.frame().t;
    for (int a = 0; a < 18; a += 3)
      for (int i = 1; i <= 3; ++i)
        f[a + i - 1] += t(i, 1) * floc[a] + t(i, 2) * floc[a + 1] + t(i, 3) * floc[a + 2];
    for (double &v : floc) v = 0.0;
  }
};

// The live routine (older = false) and its older form.
std::int32_t qbStiffness(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                         const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                         std::int32_t kanal, std::int32_t id, std::int32_t &ierr,
                         ElementFault &fault, Trace tr, bool older) {
  if (!older && tr.level >= 1) lput(listing(), "  ** into sfibqmat");
  k = Mat<18, 18>{};
  const CellRun run{.iter = iter, .older = older, .id = id, .tr = tr};
  ThreeNodeCells op(q, rule, t, run, CellPass::stiffness);
  StationStiffness work{.k = k, .initialStress = older && kanal == 2};
  const CellsDone done = integrateCells<CellPass::stiffness>(op, run, t, c, row0, ierr, work);
  if (done.station != 0) return degenerateElement(fault, id, done.station);
  // The turned blocks on the diagonal are symmetric only up to rounding: the upper triangle
  // takes the lower one, which the packing reads.
  for (int j = 2; j <= 18; ++j)
    for (int i = 1; i < j; ++i) k(i, j) = k(j, i);
  return 0;
}

// The live routine (older = false) and its older form.
std::int32_t qbForces(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                      const FibreTables &t, const FibreCells &c, const CellRun &asked,
                      std::int32_t &ierr, ElementFault &fault, bool older) {
  const Trace tr = asked.tr;
  const std::int32_t id = asked.id;
  if (!older && tr.level >= 1) lput(listing(), "**into sfibqfor");
  for (int j = 0; j < 18; ++j) f[j] = 0.0;
  const CellRun run{.laws = asked.laws, .commit = asked.commit, .older = older, .id = id, .tr = tr};
  ThreeNodeCells op(q, rule, t, run, CellPass::forces);
  StationForces work{.f = f, .tr = tr};
  const CellsDone done = integrateCells<CellPass::forces>(op, run, t, c, row0, ierr, work);
  if (done.station != 0) return degenerateElement(fault, id, done.station);
  if (done.ended) return 0;
  if (!older && tr.level >= 1) {
    lput(listing(), "**current force(global)** elem=", id);
    lput(listing(), f.sub(0, 18));
  }
  return 0;
}

} // namespace

void listQbModuli(const CellPoint &p, const CellRun &run) {
  if (run.tr.level < 3) return;
  lput(listing(), "  ***D matrix *** and area at icel=", p.ic, " elid=", run.id);
  lput(listing(), p.dm[0], p.fr->row(MatReal::ShearModulus), p.cell.area());
}

void listQbState(const CellPoint &p, const FibreCells &c, const CellRun &run) {
  if (!(run.tr.level >= 1 && (p.rec == 1 || p.rec == p.nb + 1) && (p.ic - 1) % 50 == 0)) return;
  const std::int64_t r = p.r;
  lput(listing(), " integ pt no.=", p.ip, " jadr=", r);
  if (run.older) {
    lput(listing(), "** incremental strain(1-3) &  epsi", " icel=", p.ic,
         " strain at last step(intfor)");
    lput(listing(), p.eb[0], p.eb[1], p.eb[2], c.strain(r)[0]);
    lput(listing(), " **current  sig(1-3) pstat=", c.code(r), " icel=", p.ic,
         " normal stress at last step");
  } else {
    lput(listing(), "** incremental strain(1-3) &  epsi", " icel=", p.ic,
         " strain at last step(sfibqfor)");
    lput(listing(), p.eb[0], p.eb[1], p.eb[2], c.strain(r)[0]);
    lput(listing(), "**current sig(1-3) pstat=", c.code(r), " icel=", p.ic, "ii=", p.rec,
         " stress at last step");
  }
  lput(listing(), p.sig[0], p.sig[1], p.sig[2], " cstat=", p.cstat, c.stress(r)[0]);
}

std::int32_t sfibqmat(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                      const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                      std::int32_t kanal, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                      Trace tr) {
  if (q.large) return qbnlstf(k, row0, q, rule, t, c, iter, kanal, id, ierr, fault, tr);
  return qbStiffness(k, row0, q, rule, t, c, iter, kanal, id, ierr, fault, tr, false);
}

std::int32_t fibqmat(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                     std::int32_t kanal, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                     Trace tr) {
  return qbStiffness(k, row0, q, rule, t, c, iter, kanal, id, ierr, fault, tr, true);
}

std::int32_t sfibqfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                      const FibreTables &t, const FibreCells &c, const CellRun &run,
                      std::int32_t &ierr, ElementFault &fault) {
  if (q.large) return qbnlfor(f, row0, q, rule, t, c, run, ierr, fault);
  return qbForces(f, row0, q, rule, t, c, run, ierr, fault, false);
}

std::int32_t fibqfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCells &c, const CellRun &run,
                     std::int32_t &ierr, ElementFault &fault) {
  return qbForces(f, row0, q, rule, t, c, run, ierr, fault, true);
}

} // namespace tamos
