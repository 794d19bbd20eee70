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
                  const FibreTables &t, const CellView<const double> &cell, std::int32_t &ierr) {
  const double bw = t.rp(PropReal::Width), bh = t.rp(PropReal::Height);
  QbCell pt;
  if (!qbcell(pt, mo.ref[ip], rule.xi[ip], cell.y(), cell.z(), bw, bh, ierr)) return false;
  cellStrains(e, pt, bw, bh, t.rp(PropReal::ShearY), t.rp(PropReal::ShearZ),
              t.rp(PropReal::ShearT));
  if (t.ip(PropInt::Kind) > 0) {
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

} // namespace

std::int32_t qbnlfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCells &c, std::int32_t pass,
                     std::int32_t commit, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                     Trace tr) {
  const std::int32_t kdebug = tr.level;
  if (kdebug >= 1) lput(listing(), "**into sfibqfor");
  for (int j = 0; j < 18; ++j) f[j] = 0.0;
  QbMotion mo;
  if (const std::int32_t status = motion(mo, q, rule, t.rp(PropReal::Height)); status != 0)
    return degenerateElement(fault, id, status);
  const std::int32_t nb = t.ip(PropInt::Blocks), nrec = nb + t.ip(PropInt::Decks);
  const std::int64_t cell0 = t.ip(PropInt::FirstCell);
  Mat<9, 9> form;

  for (int ip = 1; ip <= 2; ++ip) {
    for (std::int32_t rec = 1; rec <= nrec; ++rec) {
      const FibreRecord fr = fibreRecord(t, rec);
      const std::int32_t type = fr.type;
      const Span<const double> row = fr.row;
      if (!(std::abs(row(MatReal::Modulus)) > 0)) continue; // E = 0 switches a block off
      const bool traced = kdebug >= 1 && (rec == 1 || rec == nb + 1);

      for (std::int64_t ic = 1; ic <= fr.ncell; ++ic) {
        const CellView<const double> cell = t.cell(cell0 + fr.c0 + ic);
        const std::int64_t r = row0 + 2 * (fr.c0 + ic - 1) + ip;
        const Span<double> sgc = c.stress(r), epc = c.strain(r);
        Strain e[3];
        double w = 0;
        if (!pointStrains(e, w, mo, rule, ip - 1, t, cell, ierr)) continue;
        if (kdebug >= 3) {
          lput(listing(), " icel=", ic, "ii=", rec, " ipp=", ip);
          lput(listing(), " ** B0  matrix *** ");
          listRows(e, mo.end);
        }
        double eps[3], de[3];
        for (int i = 0; i < 3; ++i) {
          eps[i] = strainval(e[i], mo.end) - strainval(e[i], mo.start);
          de[i] = (eps[i] - c.imposed(r)(i + 1)) * c.factor(r);
        }
        double sig[3], hist[4];
        std::int32_t cstat = 0;
        celtri(sig, hist, cstat, c, r, row, type, de, pass, false, ierr);
        if (pass != 0) {
          if (traced && (ic - 1) % 50 == 0) {
            lput(listing(), " integ pt no.=", ip, " jadr=", r);
            lput(listing(), "** incremental strain(1-3) &  epsi", " icel=", ic,
                 " strain at last step(sfibqfor)");
            lput(listing(), eps[0], eps[1], eps[2], epc[0]);
            lput(listing(), "**current sig(1-3) pstat=", c.code(r), " icel=", ic, "ii=", rec,
                 " stress at last step");
            lput(listing(), sig[0], sig[1], sig[2], " cstat=", cstat, sgc[0]);
          }
          // A failed law, or an ultimate strain of an earlier cell, ends the element here.
          if (ierr != 0) return 0;
        }
        for (int i = 0; i < 3; ++i) formadd(form, e[i], w * sig[i], 9);
        if (commit > 0) celcom(c, r, sig, hist, cstat, eps);
        ultstr(epc[0], row, type, " elem=", id, ierr);
      }
    }
  }
  formfor(f, form, mo.end);
  if (kdebug >= 1) {
    lput(listing(), "**current force(global)** elem=", id);
    lput(listing(), f.sub(0, 18));
  }
  return 0;
}

std::int32_t qbnlstf(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                     std::int32_t kanal, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                     Trace tr, bool exact) {
  const std::int32_t kdebug = tr.level;
  if (kdebug >= 1) lput(listing(), "  ** into sfibqmat");
  k = Mat<18, 18>{};
  QbMotion mo;
  if (const std::int32_t status = motion(mo, q, rule, t.rp(PropReal::Height)); status != 0)
    return degenerateElement(fault, id, status);
  const std::int32_t nrec = t.ip(PropInt::Blocks) + t.ip(PropInt::Decks);
  const std::int64_t cell0 = t.ip(PropInt::FirstCell);
  Mat<9, 9> form;

  for (int ip = 1; ip <= 2; ++ip) {
    for (std::int32_t rec = 1; rec <= nrec; ++rec) {
      const FibreRecord fr = fibreRecord(t, rec);
      const Span<const double> row = fr.row;
      if (!(std::abs(row(MatReal::Modulus)) > 0)) continue; // E = 0 switches a block off
      for (std::int64_t ic = 1; ic <= fr.ncell; ++ic) {
        const CellView<const double> cell = t.cell(cell0 + fr.c0 + ic);
        const std::int64_t r = row0 + 2 * (fr.c0 + ic - 1) + ip;
        Strain e[3];
        double w = 0;
        if (!pointStrains(e, w, mo, rule, ip - 1, t, cell, ierr)) continue;
        double de[3];
        for (int i = 0; i < 3; ++i)
          de[i] = (strainval(e[i], mo.end) - strainval(e[i], mo.start) - c.imposed(r)(i + 1)) *
                  c.factor(r);
        double dm[3], sig[3];
        celtan(dm, sig, c, r, row, fr.type, de, iter, ierr);
        if (kdebug >= 3) {
          lput(listing(), "  ***D matrix *** and area at icel=", ic, " elid=", id);
          lput(listing(), dm[0], row(MatReal::ShearModulus), cell.area());
        }
        const double fac = c.factor(r);
        for (int s = 0; s < 3; ++s) {
          double g[18];
          straingrd(Span<double>(g), e[s], mo.end);
          const double d = w * dm[s] * fac;
          if (d == 0) continue;
          for (int j = 1; j <= 18; ++j) {
            const double gj = d * g[j - 1];
            if (gj == 0) continue;
            for (int i = 1; i <= j; ++i) k(i, j) += g[i - 1] * gj;
          }
        }
        if (kanal >= 2) {
          // The derivative takes the trial stresses; the solver's matrix the committed ones.
          const Span<const double> committed = c.stress(r);
          for (int i = 0; i < 3; ++i) formadd(form, e[i], w * (exact ? sig[i] : committed[i]), 9);
        }
      }
    }
  }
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
