// Tangent stiffness of the three-node fibre beam: at each of the two stations every cell point
// with its own strain-displacement matrix, tangent and weight, each station's matrix turned to
// global axes; in the older form with kanal 2 the initial-stress terms of the trial stresses
// (geostf). A beam under large displacements takes qbnlstf.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "material/material.hpp"

namespace tamos {

namespace {

// The live routine (older = false) and its older form.
std::int32_t qbStiffness(Mat<18, 18> &k, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                         const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                         std::int32_t kanal, std::int32_t id, std::int32_t &ierr,
                         ElementFault &fault, Trace tr, bool older) {
  const std::int32_t kdebug = tr.level;
  if (!older && kdebug >= 1) lput(listing(), "  ** into sfibqmat");
  k = Mat<18, 18>{};
  const double bw = t.rp(PropReal::Width), bh = t.rp(PropReal::Height);
  const double ky = t.rp(PropReal::ShearY), kz = t.rp(PropReal::ShearZ),
               kt = t.rp(PropReal::ShearT);
  const std::int32_t nrec = t.ip(PropInt::Blocks) + t.ip(PropInt::Decks);
  const std::int64_t cell0 = t.ip(PropInt::FirstCell);
  const bool warping = t.ip(PropInt::Kind) > 0;

  for (int ip = 1; ip <= 2; ++ip) {
    const double xi = rule.xi[ip - 1], wgt = rule.w[ip - 1];
    QbStation st;
    if (const std::int32_t status = qbstation(st, q, xi, bh); status != 0)
      return degenerateElement(fault, id, status);
    const Span<const double> x(st.x), v3(st.v3), sa(st.sa), sb(st.sb);
    Mat<18, 18> k0, ks;

    for (std::int32_t rec = 1; rec <= nrec; ++rec) {
      const FibreRecord fr = fibreRecord(t, rec);
      const std::int32_t nt = fr.nt, nw = fr.nw, type = fr.type;
      const std::int64_t c0 = fr.c0, ncell = fr.ncell;
      const Span<const double> row = fr.row;
      if (!older && !(std::abs(row(MatReal::Modulus)) > 0)) continue; // E = 0 switches a block off

      for (std::int64_t ic = 1; ic <= ncell; ++ic) {
        const CellView<const double> cell = t.cell(cell0 + c0 + ic);
        const double y = cell.y(), z = cell.z(), area = cell.area(), wy = cell.torsionY(),
                     wz = cell.torsionZ(), wn = cell.warping();
        const std::int64_t r = row0 + 2 * (c0 + ic - 1) + ip;
        const double wc = 4 * area / (bw * bh);

        QbCell pt;
        if (!qbcell(pt, st, xi, y, z, bw, bh, ierr)) continue;
        Mat<3, 18> &bm = pt.bm;
        const Mat<3, 9> &gx = pt.gx;
        const double det = pt.det;
        Mat<3, 3> wg;
        double dxidx = 0;
        // The live routine scales the warping terms by the shear factors too; the older form
        // adds them after the scaling, as the force routines do.
        if (older) shrfac(Span<double>(bm.v), ky, kz, kt, 3);
        if (warping) qbwarp(bm, wg, v3, dxidx, pt.jinv, xi, bw, bh, wn, wy, wz, x);
        if (!older) shrfac(Span<double>(bm.v), ky, kz, kt, 3);
        if (kdebug >= 3) {
          lput(listing(), " nt=", nt, " nw=", nw, " det=", det);
          lput(listing(), " ** B0 matrix *** ", " icel=", ic);
          lput(listing(), " wy,wz=", wy, wz, " y,z=", y, z);
          listB(bm);
        }

        // The strain increment as the force pass forms it: the live routine takes off the
        // imposed strain and applies the cell factor, so that the tangent is that of the same
        // trial state.
        double de[3];
        for (int i = 1; i <= 3; ++i) {
          double v = 0;
          for (int j = 1; j <= 18; ++j) v += bm(i, j) * st.d[j - 1];
          de[i - 1] = older ? v : (v - c.imposed(r)(i)) * c.factor(r);
        }
        double dm[3], sig[3];
        celtan(dm, sig, c, r, row, type, de, iter, ierr);
        if (kdebug >= 3) {
          lput(listing(), "  ***D matrix *** and area at icel=", ic, " elid=", id);
          lput(listing(), dm[0], row(MatReal::ShearModulus), area);
        }
        if (!older) {
          const double fac = c.factor(r);
          for (double &v : dm) v *= fac;
        }

        const double w = wc * wgt * det;
        for (int j = 1; j <= 18; ++j) {
          const double b1 = w * dm[0] * bm(1, j), b2 = w * dm[1] * bm(2, j),
                       b3 = w * dm[2] * bm(3, j);
          if (b1 == 0 && b2 == 0 && b3 == 0) continue;
          for (int i = 1; i <= j; ++i) k0(i, j) += bm(1, i) * b1 + bm(2, i) * b2 + bm(3, i) * b3;
        }

        if (kanal == 2 && older) {
          Mat<9, 18> gd;
          gmatqb(gd, bw, bh, gx, sa, sb, tr);
          if (warping) qbwarpg(gd, wg, v3, dxidx);
          geostf(Span<double>(ks.v), Span<const double>(gd.v), Span<const double>(sig), w, 3);
        }
      }
    }

    for (int j = 1; j <= 18; ++j)
      for (int i = 1; i <= j; ++i) {
        k0(i, j) += ks(i, j);
        k0(j, i) = k0(i, j);
      }
    ktrans(Span<double>(k0.v), st.t, 3);
    for (int j = 0; j < 18 * 18; ++j) k.v[j] += k0.v[j];
  }
  // The turned blocks on the diagonal are symmetric only up to rounding: the upper triangle
  // takes the lower one, which the packing reads.
  for (int j = 2; j <= 18; ++j)
    for (int i = 1; i < j; ++i) k(i, j) = k(j, i);
  return 0;
}

} // namespace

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

} // namespace tamos
