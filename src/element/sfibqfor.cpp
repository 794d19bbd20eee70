// End forces of the three-node fibre beam: the trial stress of every cell point from its committed
// state and the beam's increment at both stations, the commit of the cell states and the
// ultimate-strain test of the concrete laws.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// The live routine (older = false) and its older form.
std::int32_t qbForces(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                      const FibreTables &t, const FibreCells &c, std::int32_t pass,
                      std::int32_t commit, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                      Trace tr, bool older) {
  // Eighteen entries, six for each of the three nodes.
  const std::int32_t kdebug = tr.level;
  if (!older && kdebug >= 1) lput(listing(), "**into sfibqfor");
  for (int j = 0; j < 18; ++j) f[j] = 0.0;
  const double bw = t.rp(PropReal::Width), bh = t.rp(PropReal::Height);
  const double ky = t.rp(PropReal::ShearY), kz = t.rp(PropReal::ShearZ),
               kt = t.rp(PropReal::ShearT);
  const std::int32_t nb = t.ip(PropInt::Blocks), nrec = nb + t.ip(PropInt::Decks);
  const std::int64_t cell0 = t.ip(PropInt::FirstCell);
  const bool warping = t.ip(PropInt::Kind) > 0;

  // Each of the two stations gets its own frame and local force sum. A failed station returns at
  // once; if the second fails, f keeps what the first one added.
  for (int ip = 1; ip <= 2; ++ip) {
    const double xi = rule.xi[ip - 1], wgt = rule.w[ip - 1];
    QbStation st;
    if (const std::int32_t status = qbstation(st, q, xi, bh); status != 0)
      return degenerateElement(fault, id, status);
    const Span<const double> x(st.x), v3(st.v3);
    // Forces stay in the station's local axes until the turn at the end of the station.
    double floc[18] = {};

    for (std::int32_t rec = 1; rec <= nrec; ++rec) {
      const FibreRecord fr = fibreRecord(t, rec);
      const std::int64_t ncell = fr.ncell, c0 = fr.c0;
      const std::int32_t type = fr.type;
      const Span<const double> row = fr.row;
      // The negated test also skips a NaN modulus. A record without cells needs no test, since the
      // cell loop then does not run.
      if (!(std::abs(row(MatReal::Modulus)) > 0)) continue; // E = 0 switches a block off
      // Both forms trace the first block and the first deck record from level 1.
      const bool traced = kdebug >= 1 && (rec == 1 || rec == nb + 1);

      for (std::int64_t ic = 1; ic <= ncell; ++ic) {
        const CellView<const double> cell = t.cell(cell0 + c0 + ic);
        const double y = cell.y(), z = cell.z(), area = cell.area(), wy = cell.torsionY(),
                     wz = cell.torsionZ(), wn = cell.warping();
        // Each cell has two state rows, one for each station, side by side: with c0 = 0, cell 1
        // uses row0 + 1 and row0 + 2, and cell 2 uses row0 + 3 and row0 + 4.
        const std::int64_t r = row0 + 2 * (c0 + ic - 1) + ip;
        const Span<double> sgc = c.stress(r), epc = c.strain(r);
        const double wc = 4 * area / (bw * bh);

        QbCell pt;
        // A cell without a valid point is dropped; any error qbcell reports stays in ierr.
        if (!qbcell(pt, st, xi, y, z, bw, bh, ierr)) continue;
        Mat<3, 18> &bm = pt.bm;
        const double det = pt.det;
        // Here the shear factors scale B before the warping terms are added, in both forms.
        shrfac(Span<double>(bm.v), ky, kz, kt, 3);
        if (warping) {
          Mat<3, 3> wg;
          double dxidx = 0;
          qbwarp(bm, wg, v3, dxidx, pt.jinv, xi, bw, bh, wn, wy, wz, x);
        }
        if (kdebug >= 3) {
          if (older)
            lput(listing(), " icel=", ic, " det=", det);
          else
            lput(listing(), " icel=", ic, "ii=", rec, " ipp=", ip);
          lput(listing(), " ** B0  matrix *** ");
          listB(bm);
        }

        double eps[3], de[3];
        for (int i = 1; i <= 3; ++i) {
          double v = 0;
          for (int j = 1; j <= 18; ++j) v += bm(i, j) * st.d[j - 1];
          eps[i - 1] = v;
          // Only the live form removes the imposed strain and applies the cell factor.
          de[i - 1] = older ? v : (v - c.imposed(r)(i)) * c.factor(r);
        }

        double sig[3], hist[4];
        std::int32_t cstat = 0;
        celtri(sig, hist, cstat, c, r, row, type, de, pass, older, ierr);
        // The trace and the early stop apply only to a pass with output; with pass 0 a nonzero
        // ierr does not stop the summation.
        if (pass != 0) {
          // Cells 1, 51, 101 and so on of the traced records.
          if (traced && (ic - 1) % 50 == 0) {
            lput(listing(), " integ pt no.=", ip, " jadr=", r);
            if (older) {
              lput(listing(), "** incremental strain(1-3) &  epsi", " icel=", ic,
                   " strain at last step(intfor)");
              lput(listing(), eps[0], eps[1], eps[2], epc[0]);
              lput(listing(), " **current  sig(1-3) pstat=", c.code(r), " icel=", ic,
                   " normal stress at last step");
            } else {
              lput(listing(), "** incremental strain(1-3) &  epsi", " icel=", ic,
                   " strain at last step(sfibqfor)");
              lput(listing(), eps[0], eps[1], eps[2], epc[0]);
              lput(listing(), "**current sig(1-3) pstat=", c.code(r), " icel=", ic, "ii=", rec,
                   " stress at last step");
            }
            lput(listing(), sig[0], sig[1], sig[2], " cstat=", cstat, sgc[0]);
          }
          // A failed law, or an ultimate strain of an earlier cell, ends the element here.
          if (ierr != 0) return 0;
        }

        // With bw = bh = 1 and area 0.01, wc = 0.04; with a station weight of 1 and det 0.5, w =
        // 0.02.
        const double w = wc * wgt * det;
        for (int j = 1; j <= 18; ++j)
          floc[j - 1] += w * (bm(1, j) * sig[0] + bm(2, j) * sig[1] + bm(3, j) * sig[2]);

        // The stored strain is eps, the plain B d of this station, into this station's row.
        if (commit > 0) celcom(c, r, sig, hist, cstat, eps);

        // Both forms label the element as elem here.
        ultstr(epc[0], row, type, " elem=", id, ierr);
      }
    }

    if (kdebug >= 2) {
      lput(listing(), "** current force(local)** ipp=", ip);
      lput(listing(), Span<const double>(floc));
    }
    // f += T f_loc, node by node.
    for (int o = 0; o < 18; o += 3)
      for (int i = 1; i <= 3; ++i)
        f[o + i - 1] += st.t(i, 1) * floc[o] + st.t(i, 2) * floc[o + 1] + st.t(i, 3) * floc[o + 2];
  }
  if (!older && kdebug >= 1) {
    lput(listing(), "**current force(global)** elem=", id);
    lput(listing(), f.sub(0, 18));
  }
  // A failure inside a cell also returns 0, so the caller learns of it only through ierr; only a
  // failed station returns another value.
  return 0;
}

} // namespace

std::int32_t sfibqfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                      const FibreTables &t, const FibreCells &c, std::int32_t pass,
                      std::int32_t commit, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                      Trace tr) {
  // Only the live entry sends large displacements to qbnlfor; fibqfor always takes the
  // small-displacement sum.
  if (q.large) return qbnlfor(f, row0, q, rule, t, c, pass, commit, id, ierr, fault, tr);
  return qbForces(f, row0, q, rule, t, c, pass, commit, id, ierr, fault, tr, false);
}

std::int32_t fibqfor(Span<double> f, std::int64_t row0, const QbeamNodes &q, const QbRule &rule,
                     const FibreTables &t, const FibreCells &c, std::int32_t pass,
                     std::int32_t commit, std::int32_t id, std::int32_t &ierr, ElementFault &fault,
                     Trace tr) {
  return qbForces(f, row0, q, rule, t, c, pass, commit, id, ierr, fault, tr, true);
}

} // namespace tamos
