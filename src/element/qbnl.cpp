// The three-node fibre beam under large displacements: Green's strains of its cell points against
// the initial configuration, their increments over the load increment, the end forces of the
// cells' stresses on the end-of-increment configuration and their derivative.
//
// A cell point of station xi at the section coordinates (y, z) lies at
//   x = sum_a N_a(xi) [x_a + (b/2) deta y_a + (h/2) dzeta z_a]
// with the nodes' positions x_a and directors y_a, z_a (dvecq1, dvecq2). Its derivatives along
// the axes (X_1, X_2, X_3) of the station's initial frame, F_i, are sums of the nodal vectors with
// the coefficients of the initial configuration's gradients (qbcell on the initial positions and
// directors): the strains of cellstr, which a rigid motion of any size leaves as they are. The
// cell's weight is that of the initial configuration. The stresses of all cells, weighted, form one
// quadratic form of the nodal vectors, whose derivative gives the end forces (formfor) and the
// initial-stress matrix (formstf).
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/cellint.hpp"
#include "element/element.hpp"

namespace tamos {

void qbturn(double (&a)[9], double (&b)[9], const QbeamNodes &q) {
  for (int n = 0; n < 3; ++n) {
    const double t[3] = {q.d[6 * n + 3], q.d[6 * n + 4], q.d[6 * n + 5]};
    Mat<3, 3> r;
    rotmat(r, t);
    for (int i = 0; i < 3; ++i) {
      a[3 * n + i] = q.a[3 * n + i];
      b[3 * n + i] = q.b[3 * n + i];
    }
    rotvec(Span<double>(a + 3 * n, 3), r);
    rotvec(Span<double>(b + 3 * n, 3), r);
  }
}

namespace {

// The nodal vectors of the three-node beam from positions x and directors a, b (3 per node).
NodeVecs vectors(const double *x, const double *a, const double *b) {
  NodeVecs v;
  v.n = 3;
  for (int n = 0; n < 3; ++n)
    for (int i = 0; i < 3; ++i) {
      v.v[n][i] = x[3 * n + i];
      v.v[3 + n][i] = a[3 * n + i];
      v.v[6 + n][i] = b[3 * n + i];
    }
  return v;
}

// Adds to e (the three strains) the warping strains of a thin-walled cell (wn, wy, wz): at the
// initial configuration those of qbwarp, g_a dxidx times the twist of node a, with g_a the gradient
// of (wn d2N_a, (b/2) wy dN_a, (h/2) wz dN_a); here the twist's rate and its derivative along
// the member are the rotation-free measures
//   t1 = (Y' . Zm - Z' . Ym)/2,  t2 = (Y'' . Zm - Z'' . Ym)/2
// of the interpolated directors Ym = sum N_a y_a, Y' = sum dN_a y_a, Y'' = sum d2N_a y_a (and Z),
// so that strain i gains dxidx [jinv(i,1) wn t2 + (jinv(i,2) (b/2) wy + jinv(i,3) (h/2) wz) t1].
void warping(Strain (&e)[3], const Mat<3, 3> &jinv, double dxidx, double xi, double bw, double bh,
             double wn, double wy, double wz) {
  double n[3], dn[3];
  shpq3(n, dn, xi);
  static const double d2n[3] = {1.0, 1.0, -2.0};
  // Coefficients over the nodal vectors x_1..x_3, y_1..y_3, z_1..z_3.
  auto twist = [&](Strain &s, const double(&w)[3], double c) {
    if (c == 0) return;
    StrainTerm &yz = s.add(0.5 * c);
    StrainTerm &zy = s.add(-0.5 * c);
    for (int a = 0; a < 3; ++a) {
      yz.p[3 + a] = w[a];
      yz.q[6 + a] = n[a];
      zy.p[6 + a] = w[a];
      zy.q[3 + a] = n[a];
    }
  };
  for (int i = 1; i <= 3; ++i) {
    twist(e[i - 1], d2n, dxidx * jinv(i, 1) * wn);
    twist(e[i - 1], dn, dxidx * (jinv(i, 2) * bw / 2 * wy + jinv(i, 3) * bh / 2 * wz));
  }
}

// The three strains of a cell point: reference gradients gx (qbcell at the initial configuration)
// with the section's scale on the directors' columns.
void cellStrains(Strain (&e)[3], const QbCell &pt, double bw, double bh, double ky, double kz,
                 double kt) {
  Mat<3, 9> g;
  for (int a = 0; a < 3; ++a)
    for (int i = 1; i <= 3; ++i) {
      g(i, 3 * a + 1) = pt.gx(i, 3 * a + 1);
      g(i, 3 * a + 2) = bw / 2 * pt.gx(i, 3 * a + 2);
      g(i, 3 * a + 3) = bh / 2 * pt.gx(i, 3 * a + 3);
    }
  cellstr(e, g, 3, ky, kz, kt);
}

// The motion of one beam: its nodal vectors at the start and the end of the increment and the
// initial frames of its two stations.
struct QbMotion {
  NodeVecs start, end;
  QbStation ref[2];
};

std::int32_t motion(QbMotion &mo, const QbeamNodes &q, const QbRule &rule, double bh) {
  double a1[9], b1[9];
  qbturn(a1, b1, q);
  mo.start = vectors(q.xs, q.a, q.b);
  mo.end = vectors(q.x, a1, b1);
  QbeamNodes r;
  for (int k = 0; k < 9; ++k) {
    r.x[k] = q.x0[k];
    r.a[k] = q.a0[k];
    r.b[k] = q.b0[k];
  }
  for (int ip = 0; ip < 2; ++ip)
    if (const std::int32_t status = qbstation(mo.ref[ip], r, rule.xi[ip], bh); status != 0)
      return status;
  return 0;
}

// The strains of a cell point of station ip; false when it is to be left out (its initial
// Jacobian failed, counted in ierr).
bool pointStrains(Strain (&e)[3], double &w, const QbMotion &mo, const QbRule &rule, int ip,
                  const CellSection &s, const CellView<const double> &cell, std::int32_t &ierr) {
  const double bw = s.bw, bh = s.bh;
  QbCell pt;
  if (!qbcell(pt, mo.ref[ip], rule.xi[ip], cell.y(), cell.z(), bw, bh, ierr)) return false;
  cellStrains(e, pt, bw, bh, s.ky, s.kz, s.kt);
  if (s.warping) {
    Mat<3, 18> unused;
    Mat<3, 3> g;
    double dxidx = 0;
    qbwarp(unused, g, Span<const double>(mo.ref[ip].v3), dxidx, pt.jinv, rule.xi[ip], bw, bh,
           cell.warping(), cell.torsionY(), cell.torsionZ(), Span<const double>(mo.ref[ip].x));
    warping(e, pt.jinv, dxidx, rule.xi[ip], bw, bh, cell.warping(), cell.torsionY(),
            cell.torsionZ());
  }
  w = 4 * cell.area() / (bw * bh) * rule.w[ip] * pt.det;
  return true;
}

void listRows(const Strain (&e)[3], const NodeVecs &x) {
  Mat<3, 18> b;
  for (int s = 0; s < 3; ++s) {
    double g[18];
    straingrd(Span<double>(g), e[s], x);
    for (int j = 0; j < 18; ++j) b(s + 1, j + 1) = g[j];
  }
  listB(b);
}

// The strain operator of the three-node beam under large displacements: at each cell point of
// a station the strain terms of pointStrains against the initial configuration, the increments
// of their values over the load increment, and the weight of the initial configuration.
class LargeCells {
public:
  static constexpr int kStations = 2;

  LargeCells(const QbMotion &mo, const QbRule &rule, const FibreTables &t, const CellRun &run,
             CellPass pass)
      : mo_(mo), rule_(rule), s_(t), run_(run), pass_(pass) {}

  std::int32_t station(int) { return 0; } // the frames of the motion are formed before
  CellAt point(CellPoint &p, std::int32_t &ierr) {
    e_[0] = e_[1] = e_[2] = Strain{};
    if (!pointStrains(e_, p.w, mo_, rule_, p.ip - 1, s_, p.cell, ierr)) return CellAt::skipped;
    if (pass_ == CellPass::forces && run_.tr.level >= 3) {
      lput(listing(), " icel=", p.ic, "ii=", p.rec, " ipp=", p.ip);
      lput(listing(), " ** B0  matrix *** ");
      listRows(e_, mo_.end);
    }
    return CellAt::formed;
  }
  void strain(double (&eb)[3]) const {
    for (int i = 0; i < 3; ++i) eb[i] = strainval(e_[i], mo_.end) - strainval(e_[i], mo_.start);
  }

  // k += G^T D G w (upper triangle) with the strains' derivatives G at the end of the increment
  // and D the moduli times the cell factor.
  void addTangent(Mat<18, 18> &k, const CellPoint &p) const {
    for (int s = 0; s < 3; ++s) {
      double g[18];
      straingrd(Span<double>(g), e_[s], mo_.end);
      const double d = p.w * p.dm[s] * p.fac;
      if (d == 0) continue;
      for (int j = 1; j <= 18; ++j) {
        const double gj = d * g[j - 1];
        if (gj == 0) continue;
        for (int i = 1; i <= j; ++i) k(i, j) += g[i - 1] * gj;
      }
    }
  }
  // The quadratic form of the stresses sig at the point.
  void addForm(Mat<9, 9> &form, const CellPoint &p, const double *sig) const {
    for (int i = 0; i < 3; ++i) formadd(form, e_[i], p.w * sig[i], 9);
  }

  void listModuli(const CellPoint &p) const { listQbModuli(p, run_); }
  void listState(const CellPoint &p, const FibreCells &c) const { listQbState(p, c, run_); }
  void leave(const CellPoint &) const {}
  std::string_view label() const { return " elem="; }

private:
  const QbMotion &mo_;
  const QbRule &rule_;
  CellSection s_;
  const CellRun &run_;
  CellPass pass_;
  Strain e_[3];
};

} // namespace

std::int32_t qbnlfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCells &c, const CellRun &asked,
                     std::int32_t &ierr, ElementFault &fault) {
  const Trace tr = asked.tr;
  const std::int32_t id = asked.id;
  if (tr.level >= 1) lput(listing(), "**into sfibqfor");
  for (int j = 0; j < 18; ++j) f[j] = 0.0;
  QbMotion mo;
  if (const std::int32_t status = motion(mo, q, rule, t.rp(PropReal::Height)); status != 0)
    return degenerateElement(fault, id, status);
  Mat<9, 9> form;
  const CellRun run{.laws = asked.laws, .commit = asked.commit, .id = id, .tr = tr};
  LargeCells op(mo, rule, t, run, CellPass::forces);
  if (integrateCells<CellPass::forces>(
          op, run, t, c, row0, ierr,
          [&](const LargeCells &o, const CellPoint &p) { o.addForm(form, p, p.sig); })
          .ended)
    return 0;
  formfor(f, form, mo.end);
  if (tr.level >= 1) {
    lput(listing(), "**current force(global)** elem=", id);
    lput(listing(), f.sub(0, 18));
  }
  return 0;
}

std::int32_t qbnlstf(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                     std::int32_t kanal, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                     Trace tr, bool exact) {
  if (tr.level >= 1) lput(listing(), "  ** into sfibqmat");
  k = Mat<18, 18>{};
  QbMotion mo;
  if (const std::int32_t status = motion(mo, q, rule, t.rp(PropReal::Height)); status != 0)
    return degenerateElement(fault, id, status);
  Mat<9, 9> form;
  const CellRun run{.iter = iter, .id = id, .tr = tr};
  LargeCells op(mo, rule, t, run, CellPass::stiffness);
  integrateCells<CellPass::stiffness>(op, run, t, c, row0, ierr,
                                      [&](const LargeCells &o, const CellPoint &p) {
                                        o.addTangent(k, p);
                                        // The derivative takes the trial stresses; the solver's
                                        // matrix the committed ones.
                                        if (kanal >= 2)
                                          o.addForm(form, p, exact ? p.sig : c.stress(p.r).data());
                                      });
  for (int j = 2; j <= 18; ++j)
    for (int i = 1; i < j; ++i) k(j, i) = k(i, j);
  if (kanal < 2) return 0;
  formstf(Span<double>(k.v), form, mo.end);
  if (!exact) {
    // The turn of the end moments with the frame of the end nodes is left out (crfram).
    double f[18];
    formfor(Span<double>(f), form, mo.end);
    NodeVecs ends;
    ends.n = 2;
    for (int a = 0; a < 2; ++a)
      for (int i = 0; i < 3; ++i) {
        ends.v[a][i] = mo.end.v[a][i];
        ends.v[2 + a][i] = mo.end.v[3 + a][i];
        ends.v[4 + a][i] = mo.end.v[6 + a][i];
      }
    CoRot cr;
    if (corot(cr, ends, 1.0) == 0) crfram(Span<double>(k.v), 3, cr, ends, Span<const double>(f));
  }
  return 0;
}

} // namespace tamos
