// The cells of the two-node fibre beam: its strain operator at mid-length (one point per cell,
// the cell's own Jacobian and strain-displacement matrix) for the fibre-cell integrator
// (cellint.hpp), and what the kernels give it to do at each point: the tangent stiffness
// (sfibmat, fibmat), the end forces with the commit of the cell states (sfibfor, fibfor), and
// both at once in the co-rotational frame of a beam under large displacements (sfibcr).
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/cellint.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

void printRow(std::int32_t r, const Mat<3, 12> &b) {
  double row[12];
  for (int j = 1; j <= 12; ++j) row[j - 1] = b(r, j);
  lput(listing(), r, Span<const double>(row));
}

void printMatrix(const Mat<12, 12> &k) {
  for (int i = 1; i <= 12; ++i) {
    double row[12];
    for (int j = 1; j <= 12; ++j) row[j - 1] = k(i, j);
    lput(listing(), Span<const double>(row));
  }
}

// The strain and stress of a cell point before the state is stored.
void traceCell(bool older, std::int64_t ic, std::int32_t rec, const double (&e)[3],
               const double (&sig)[3], std::int32_t pstat, std::int32_t cstat, double eps1,
               double sig1) {
  if (older) {
    static const Format head("('** incremental strain(1-3) &  epsi',' icel=',i4,"
                             "' strain at last step(intfor)')");
    fput(listing(), head, ic);
  } else {
    static const Format head("('** incremental strain(1-3) &  epsi',' icel=',i4,'block no=',i4,"
                             "' strain at last step(intfor)')");
    fput(listing(), "(a)", "");
    fput(listing(), head, ic, rec);
  }
  lput(listing(), e[0], e[1], e[2], eps1);
  static const Format cur("(' **current  sig(1-3) pstat=',i5,' icel=',i5,"
                          "' normal stress at last step')");
  fput(listing(), cur, pstat, ic);
  static const Format vals("(3e14.7,' cstat=',i3,e14.7)");
  fput(listing(), vals, Span<const double>(sig), cstat, sig1);
}

// The strain operator of the two-node fibre beam in the local frame g: the cell points at
// mid-length with B of b0fib (the warping terms of a thin-walled section, then the shear
// factors) and the weight area x 8 det / (b h). With `gradients` it also forms the displacement
// gradient G of each point (the older form's initial-stress terms).
class TwoNodeCells {
public:
  static constexpr int kStations = 1;

  TwoNodeCells(const BeamFrame &g, const FibreTables &t, const CellRun &run, CellPass pass,
               bool gradients = false)
      : x_(g.x), v1_(g.a), v2_(g.b), du_(g.d), s_(t), run_(run), pass_(pass),
        gradients_(gradients) {
    crossv(Span<double>(v3_), 2, v1_, v2_);
    skewm(v1_, v2_, Span<double>(sa_), Span<double>(sb_), 2);
  }

  std::int32_t station(int) { return 0; }

  CellAt point(CellPoint &p, std::int32_t &) {
    const double y = p.cell.y(), z = p.cell.z();
    std::int32_t status = 0;
    celjac(jinv_, det_, d1_, d2_, x_, s_.bw, s_.bh, y, z, v1_, v2_, status);
    if (status != 0) return CellAt::failed; // no gradients: the cell is left out
    b0fib(b_, d1_, d2_, Span<const double>(sa_), Span<const double>(sb_));
    if (s_.warping)
      fibwarp(b_, jinv_, s_.bw, s_.bh, p.cell.torsionY(), p.cell.torsionZ(), x_,
              Span<const double>(v3_), 2);
    shrfac(Span<double>(b_.v), s_.ky, s_.kz, s_.kt, 2);
    p.w = p.cell.area() * 8.0 * det_ / (s_.bw * s_.bh);
    list(p);
    if (gradients_)
      gmatbm(gd_, d1_, d2_, Span<const double>(sa_), Span<const double>(sb_), run_.tr);
    return CellAt::formed;
  }

  void strain(double (&eb)[3]) const {
    for (int s = 1; s <= 3; ++s) {
      double v = 0;
      for (int j = 1; j <= 12; ++j) v += b_(s, j) * du_[j - 1];
      eb[s - 1] = v;
    }
  }

  // k += B^T D B w (upper triangle), D the moduli times the cell factor.
  void addTangent(Mat<12, 12> &k, const CellPoint &p) const {
    double dm[3];
    for (int s = 0; s < 3; ++s) dm[s] = p.dm[s] * p.fac;
    const double w = p.w;
    for (int j = 1; j <= 12; ++j) {
      const double b1 = w * dm[0] * b_(1, j), b2 = w * dm[1] * b_(2, j), b3 = w * dm[2] * b_(3, j);
      if (b1 == 0 && b2 == 0 && b3 == 0) continue;
      for (int i = 1; i <= j; ++i) k(i, j) += b_(1, i) * b1 + b_(2, i) * b2 + b_(3, i) * b3;
    }
  }
  // f += B^T sig w.
  void addForces(Span<double> f, double w, const double *sig) const {
    for (int j = 1; j <= 12; ++j)
      f[j - 1] += w * (b_(1, j) * sig[0] + b_(2, j) * sig[1] + b_(3, j) * sig[2]);
  }
  // The older form's initial-stress terms of the trial stress (ksrot and geostf on G).
  void addInitialStress(Mat<12, 12> &ks, const CellPoint &p) const {
    ksrot(ks, d1_, d2_, Span<const double>(p.sig), v1_, v2_, p.w);
    geostf(Span<double>(ks.v), Span<const double>(gd_.v), Span<const double>(p.sig), p.w, 2);
  }

  void listModuli(const CellPoint &p) const {
    if (run_.older || run_.tr.level < 1 || !(p.ic == 1 || p.ic == p.fr->ncell)) return;
    if (!(p.rec == 1 || p.rec == p.nb || p.rec == p.nb + 1 || p.rec == p.nrec)) return;
    lput(listing(), "***D matrix *** and area at icel=", p.ic, " elid=", run_.id);
    lput(listing(), p.dm[0], p.fr->row(MatReal::ShearModulus), p.cell.area());
  }
  void listState(const CellPoint &p, const FibreCells &c) const {
    const std::int32_t kdebug = run_.tr.level;
    const bool traced = run_.older ? kdebug >= 2 && (p.rec == 1 || p.rec == p.nb + 1)
                                   : kdebug >= 1 && (p.rec == 1 || p.rec == p.nb ||
                                                     p.rec == p.nb + 1 || p.rec == p.nrec);
    const bool pick = run_.older ? (p.ic - 1) % 50 == 0 : p.ic == 1 || p.ic == p.fr->ncell;
    if (traced && pick)
      traceCell(run_.older, p.ic, p.rec, p.eb, p.sig, c.code(p.r), p.cstat, c.strain(p.r)[0],
                c.stress(p.r)[0]);
  }
  // The message that ends the element after a cell's stress step failed.
  void leave(const CellPoint &p) const {
    if (run_.older)
      lput(listing(), " elem_id=", run_.id, " block+deck no=", p.rec);
    else
      fput(listing(), "(' elid=',i8)", run_.id);
  }
  std::string_view label() const { return run_.older ? " elem=" : " elid="; }

private:
  // The point's matrix B, at the print levels of the pass.
  void list(const CellPoint &p) const {
    const std::int32_t kdebug = run_.tr.level;
    if (pass_ == CellPass::forces) {
      if (kdebug >= (run_.older ? 3 : 2)) {
        lput(listing(), " icel=", p.ic, " ** B0  matrix *** ");
        listB(b_);
      }
      return;
    }
    if (kdebug >= 3) {
      lput(listing(), " nt=", p.fr->nt, " nw=", p.fr->nw, " det=", det_);
      if (run_.older)
        lput(listing(), " ** B0 matrix *** ", " icel=", p.ic, " elid=", run_.id);
      else
        lput(listing(), " ** B0 matrix *** ", " icel=", p.ic);
      lput(listing(), " wy,wz=", p.cell.torsionY(), p.cell.torsionZ(), p.cell.y(), p.cell.z());
      for (int s = 1; s <= 3; ++s) printRow(s, b_);
    }
  }

  Span<const double> x_, v1_, v2_, du_;
  CellSection s_;
  const CellRun &run_;
  CellPass pass_;
  bool gradients_;
  double v3_[6] = {}, sa_[18] = {}, sb_[18] = {};
  Mat<3, 3> jinv_, d1_, d2_;
  double det_ = 0;
  Mat<3, 12> b_;
  Mat<9, 12> gd_;
};

// The stiffness pass of the live routine (older = false) and its older form.
void fibreStiffness(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
                    const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                    std::int32_t kanal, std::int32_t id, Trace tr, bool older) {
  const CellRun run{.iter = iter, .older = older, .id = id, .tr = tr};
  const bool initialStress = older && kanal == 2;
  TwoNodeCells op(g, t, run, CellPass::stiffness, initialStress);
  std::int32_t err = 0; // the force pass reports a failed law
  integrateCells<CellPass::stiffness>(op, run, t, c, row0, err,
                                      [&](const TwoNodeCells &o, const CellPoint &p) {
                                        o.addTangent(k, p);
                                        if (initialStress) o.addInitialStress(ks, p);
                                      });

  if (!older && tr.level >= 2) {
    lput(listing(), " ** local element stiffness (K0)**");
    lput(listing(), " ** elid=", id);
    printMatrix(k);
    if (kanal > 1) {
      lput(listing(), " ** local initial stress matrix(ks) **");
      printMatrix(ks);
    }
  }
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i <= j; ++i) {
      k(i, j) += ks(i, j);
      k(j, i) = k(i, j);
    }
}

// The force pass of the live routine (older = false) and its older form.
void fibreForces(Span<double> f, std::int64_t row0, const BeamFrame &g, const FibreTables &t,
                 const FibreCells &c, const CellRun &asked, std::int32_t &ierr, bool older) {
  if (!older && asked.tr.level >= 1) lput(listing(), " *** into sfibfor");
  for (int j = 0; j < 12; ++j) f[j] = 0.0;
  const CellRun run{
      .laws = asked.laws, .commit = asked.commit, .older = older, .id = asked.id, .tr = asked.tr};
  TwoNodeCells op(g, t, run, CellPass::forces);
  integrateCells<CellPass::forces>(
      op, run, t, c, row0, ierr,
      [&](const TwoNodeCells &o, const CellPoint &p) { o.addForces(f, p.w, p.sig); });
}

} // namespace

void sfibmat(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
             const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t kanal,
             std::int32_t id, Trace tr) {
  fibreStiffness(k, ks, row0, g, t, c, iter, kanal, id, tr, false);
}

void fibmat(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
            const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t kanal,
            std::int32_t id, Trace tr) {
  fibreStiffness(k, ks, row0, g, t, c, iter, kanal, id, tr, true);
}

void sfibcr(Mat<12, 12> &k, Span<double> f, std::int64_t row0, const BeamFrame &g,
            const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t id,
            Trace tr, CellStress stress) {
  const CellRun run{.iter = iter, .id = id, .tr = tr};
  TwoNodeCells op(g, t, run, CellPass::stiffness);
  std::int32_t err = 0;
  integrateCells<CellPass::stiffness>(
      op, run, t, c, row0, err, [&](const TwoNodeCells &o, const CellPoint &p) {
        o.addTangent(k, p);
        o.addForces(f, p.w, stress == CellStress::committed ? c.stress(p.r).data() : p.sig);
      });
  if (tr.level >= 2) {
    lput(listing(), " ** local element stiffness (K0)**");
    lput(listing(), " ** elid=", id);
    printMatrix(k);
  }
  for (int j = 1; j <= 12; ++j)
    for (int i = 1; i < j; ++i) k(j, i) = k(i, j);
}

void sfibfor(Span<double> f, std::int64_t row0, const BeamFrame &g, const FibreTables &t,
             const FibreCells &c, const CellRun &run, std::int32_t &ierr) {
  fibreForces(f, row0, g, t, c, run, ierr, false);
}

void fibfor(Span<double> f, std::int64_t row0, const BeamFrame &g, const FibreTables &t,
            const FibreCells &c, const CellRun &run, std::int32_t &ierr) {
  fibreForces(f, row0, g, t, c, run, ierr, true);
}

} // namespace tamos
