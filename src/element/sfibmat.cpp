// Tangent stiffness of the two-node fibre beam: one point per cell at mid-length, the cell's own
// strain-displacement matrix, tangent and weight, and with kanal 2 the initial-stress matrix of
// the cells' trial stresses.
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
                    std::int32_t kanal, std::int32_t id, bool older) {
  const std::int32_t kdebug = cpar.kdebug;
  const Span<const double> x(g.x), v1(g.a), v2(g.b), du(g.d);
  double v3[6];
  crossv(Span<double>(v3), 2, v1, v2);
  double sa[18] = {}, sb[18] = {};
  skewm(v1, v2, Span<double>(sa), Span<double>(sb), 2);
  const double bw = t.rp(11), bh = t.rp(12);
  const double ky = t.rp(8), kz = t.rp(9), kt = t.rp(10);
  const std::int32_t nb = t.ip(1), nd = t.ip(2), nrec = nb + nd;
  const std::int64_t rec0 = t.ip(4), cell0 = t.ip(8);
  const bool warping = t.ip(6) > 0;

  for (std::int32_t rec = 1; rec <= nrec; ++rec) {
    const Span<const std::int32_t> blk = t.isblk.sub(4 * (rec0 + rec - 1), 4);
    const std::int32_t nt = blk(1), nw = blk(2);
    const std::int64_t c0 = blk(3);
    const std::int64_t mat = blk(4) % 1000000;
    const std::int32_t type = t.mtype(mat);
    const Span<const double> row = t.rmtab.sub(std::int64_t{t.lmreal} * (mat - 1), t.lmreal);
    const double e = row(1), gm = row(2);
    if (!older && !(std::abs(e) > 0)) continue; // E = 0 switches a block off
    const std::int64_t ncell = std::int64_t{nt} * nw;
    if (older && ncell <= 0) continue;
    const bool traced =
        !older && kdebug >= 1 && (rec == 1 || rec == nb || rec == nb + 1 || rec == nrec);

    for (std::int64_t ic = 1; ic <= ncell; ++ic) {
      const Span<const double> cell = t.celtb.sub(6 * (cell0 + c0 + ic - 1), 6);
      const double y = cell(1), z = cell(2), area = cell(3), wy = cell(4), wz = cell(5);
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

      double de[3];
      for (int s = 1; s <= 3; ++s) {
        double v = 0;
        for (int j = 1; j <= 12; ++j) v += b(s, j) * du[j - 1];
        de[s - 1] = v;
      }
      Mat<9, 12> gd;
      if (older && kanal == 2) gmatbm(gd, d1, d2, Span<const double>(sa), Span<const double>(sb));

      double dm[3], sig[3];
      if (iter < 2) {
        dm[0] = e;
        dm[1] = dm[2] = gm;
        sig[0] = e * de[0] + c.sgcel(3 * (r - 1) + 1);
        sig[1] = gm * de[1] + c.sgcel(3 * (r - 1) + 2);
        sig[2] = gm * de[2] + c.sgcel(3 * (r - 1) + 3);
      } else {
        double hist[4];
        std::int32_t cstat = 0, err = 0;
        const Span<const double> hold = c.hicel.sub(4 * (r - 1), 4);
        celstr(Span<double>(sig), Span<double>(hist), cstat, c.stcel(r), hold,
               c.sgcel.sub(3 * (r - 1), 3), c.epcel.sub(3 * (r - 1), 3), Span<const double>(de),
               row, t.lmreal, type, err);
        dm[1] = gm;
        if (type == 10) {
          dm[0] = e;
          shrtabt(dm[2], row, cstat, t.lmreal);
        } else {
          mattan(dm[0], type, row, cstat, Span<const double>(hist), hold, t.lmreal);
          dm[2] = gm;
        }
      }
      if (!older) {
        if (traced && (ic == 1 || ic == ncell)) {
          lput(listing(), "***D matrix *** and area at icel=", ic, " elid=", id);
          lput(listing(), dm[0], gm, area);
        }
        const double fac = c.eacel(r);
        for (double &v : dm) v *= fac;
      }

      const double w = area * 8.0 * det / (bw * bh);
      for (int j = 1; j <= 12; ++j) {
        const double b1 = w * dm[0] * b(1, j), b2 = w * dm[1] * b(2, j), b3 = w * dm[2] * b(3, j);
        if (b1 == 0 && b2 == 0 && b3 == 0) continue;
        for (int i = 1; i <= j; ++i) k(i, j) += b(1, i) * b1 + b(2, i) * b2 + b(3, i) * b3;
      }

      if (kanal == 2) {
        if (!older) gmatbm(gd, d1, d2, Span<const double>(sa), Span<const double>(sb));
        ksrot(ks, d1, d2, Span<const double>(sig), v1, v2, w);
        geostf(Span<double>(ks.v), Span<const double>(gd.v), Span<const double>(sig), w, 2);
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
             std::int32_t id) {
  fibreStiffness(k, ks, row0, g, t, c, iter, kanal, id, false);
}

void fibmat(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
            const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t kanal,
            std::int32_t id) {
  fibreStiffness(k, ks, row0, g, t, c, iter, kanal, id, true);
}

} // namespace tamos
