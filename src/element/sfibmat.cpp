// Tangent stiffness of the two-node fibre beam under small displacements: one point per cell at
// mid-length, the cell's own strain-displacement matrix, tangent and weight. Under large
// displacements the beam takes it in its co-rotational frame, which adds the initial-stress terms
// (corot.cpp); the older form adds its own with kanal 2.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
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

// The live routine (older = false) and its older form.
void fibreStiffness(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
                    const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                    std::int32_t kanal, std::int32_t id, Trace tr, Span<double> fl,
                    bool flCommitted, bool older) {
  const std::int32_t kdebug = tr.level;
  const Span<const double> x(g.x), v1(g.a), v2(g.b), du(g.d);
  double v3[6];
  crossv(Span<double>(v3), 2, v1, v2);
  double sa[18] = {}, sb[18] = {};
  skewm(v1, v2, Span<double>(sa), Span<double>(sb), 2);
  const double bw = t.rp(PropReal::Width), bh = t.rp(PropReal::Height);
  const double ky = t.rp(PropReal::ShearY), kz = t.rp(PropReal::ShearZ),
               kt = t.rp(PropReal::ShearT);
  const std::int32_t nb = t.ip(PropInt::Blocks), nd = t.ip(PropInt::Decks), nrec = nb + nd;
  const std::int64_t cell0 = t.ip(PropInt::FirstCell);
  const bool warping = t.ip(PropInt::Kind) > 0;

  for (std::int32_t rec = 1; rec <= nrec; ++rec) {
    const FibreRecord fr = fibreRecord(t, rec);
    const std::int32_t nt = fr.nt, nw = fr.nw, type = fr.type;
    const std::int64_t c0 = fr.c0, ncell = fr.ncell;
    const Span<const double> row = fr.row;
    const double gm = row(MatReal::ShearModulus);
    if (!older && !(std::abs(row(MatReal::Modulus)) > 0)) continue; // E = 0 switches a block off
    if (older && ncell <= 0) continue;
    const bool traced =
        !older && kdebug >= 1 && (rec == 1 || rec == nb || rec == nb + 1 || rec == nrec);

    for (std::int64_t ic = 1; ic <= ncell; ++ic) {
      const CellView<const double> cell = t.cell(cell0 + c0 + ic);
      const double y = cell.y(), z = cell.z(), area = cell.area(), wy = cell.torsionY(),
                   wz = cell.torsionZ();
      const std::int64_t r = row0 + c0 + ic;

      Mat<3, 3> jinv, d1, d2;
      double det = 0;
      std::int32_t status = 0;
      celjac(jinv, det, d1, d2, x, bw, bh, y, z, v1, v2, status);
      if (status != 0) continue; // no gradients: the cell is left out

      Mat<3, 12> b;
      b0fib(b, d1, d2, Span<const double>(sa), Span<const double>(sb));
      if (warping) fibwarp(b, jinv, bw, bh, wy, wz, x, Span<const double>(v3), 2);
      shrfac(Span<double>(b.v), ky, kz, kt, 2);
      if (kdebug >= 3) {
        lput(listing(), " nt=", nt, " nw=", nw, " det=", det);
        if (older)
          lput(listing(), " ** B0 matrix *** ", " icel=", ic, " elid=", id);
        else
          lput(listing(), " ** B0 matrix *** ", " icel=", ic);
        lput(listing(), " wy,wz=", wy, wz, y, z);
        for (int s = 1; s <= 3; ++s) printRow(s, b);
      }

      // The strain increment as the force pass forms it: the live routine takes off the imposed
      // strain and applies the cell factor, so that the tangent is that of the same trial state.
      double de[3];
      for (int s = 1; s <= 3; ++s) {
        double v = 0;
        for (int j = 1; j <= 12; ++j) v += b(s, j) * du[j - 1];
        de[s - 1] = older ? v : (v - c.imposed(r)(s)) * c.factor(r);
      }
      Mat<9, 12> gd;
      if (older && kanal == 2)
        gmatbm(gd, d1, d2, Span<const double>(sa), Span<const double>(sb), tr);

      double dm[3], sig[3];
      std::int32_t err = 0; // the force pass reports a failed law
      celtan(dm, sig, c, r, row, type, de, iter, err);
      if (!older) {
        if (traced && (ic == 1 || ic == ncell)) {
          lput(listing(), "***D matrix *** and area at icel=", ic, " elid=", id);
          lput(listing(), dm[0], gm, area);
        }
        const double fac = c.factor(r);
        for (double &v : dm) v *= fac;
      }

      const double w = area * 8.0 * det / (bw * bh);
      for (int j = 1; j <= 12; ++j) {
        const double b1 = w * dm[0] * b(1, j), b2 = w * dm[1] * b(2, j), b3 = w * dm[2] * b(3, j);
        if (b1 == 0 && b2 == 0 && b3 == 0) continue;
        for (int i = 1; i <= j; ++i) k(i, j) += b(1, i) * b1 + b(2, i) * b2 + b(3, i) * b3;
      }

      if (kanal == 2 && older) {
        ksrot(ks, d1, d2, Span<const double>(sig), v1, v2, w);
        geostf(Span<double>(ks.v), Span<const double>(gd.v), Span<const double>(sig), w, 2);
      }
      if (!fl.empty()) {
        const double *sf = flCommitted ? c.stress(r).data() : sig;
        for (int j = 1; j <= 12; ++j)
          fl[j - 1] += w * (b(1, j) * sf[0] + b(2, j) * sf[1] + b(3, j) * sf[2]);
      }
    }
  }

  if (!older && kdebug >= 2) {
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

} // namespace

void sfibmat(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
             const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t kanal,
             std::int32_t id, Trace tr, Span<double> fl, bool flCommitted) {
  fibreStiffness(k, ks, row0, g, t, c, iter, kanal, id, tr, fl, flCommitted, false);
}

void fibmat(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
            const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t kanal,
            std::int32_t id, Trace tr) {
  fibreStiffness(k, ks, row0, g, t, c, iter, kanal, id, tr, Span<double>(), false, true);
}

} // namespace tamos
