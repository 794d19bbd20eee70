// Tangent stiffness of the two-node fibre beam: one point per cell at mid-length, the cell's own
// strain-displacement matrix, tangent and weight, and with kanal 2 the initial-stress matrix of
// the cells' committed stresses.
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

// The initial-stress matrix of the live routine.
//
// The end forces are f = sum over the cells of w B^T sigma, in the frame that geofib puts on the
// chord between the mid-increment end positions p_a = x_a + u_a / 2; the stored directors do
// not turn within an increment. At fixed cell stress the translations move the forces in two
// ways: the frame turns with the chord c = p2 - p1, so that the forces turn with it (dT f), and
// the cells see another geometry, a longer chord and directors turned against the frame (the
// cell Jacobian, its weight and B change). The rotations move nothing of the geometry, so the
// derivative has columns of translations only: the end forces against the translations, and
// the end moments against the translations, a coupling that runs one way (no force depends on
// a rotation but through the material). The initial-stress matrix is the symmetric part of the
// first block. The second is left out: halved into a symmetric matrix it couples the moment
// rows with the translations both ways, and under large end moments (a beam rolled up about its
// strong axis) that makes the matrix indefinite and the iteration diverge, where leaving it out
// converges like the exact derivative. Both are taken with the committed cell stresses (the
// state at the start of the increment): the trial stresses in mid-iteration carry the transient
// forces of the predictor, whose geometric terms would steer the iteration away.

// What the cells add up at fixed stress: the local end forces f and their rates when the local
// chord lengthens (column 1 of rate) and when the frame turns about its local x, y and z axes
// against the directors (columns 2, 3, 4).
struct ForceRates {
  double f[12] = {};
  Mat<12, 4> rate;
};

// One cell point as the stiffness loop formed it.
struct CellPoint {
  Span<const double> x, v1, v2, sa, sb, v3;
  double bw = 0, bh = 0, y = 0, z = 0, wy = 0, wz = 0, ky = 1, kz = 1, kt = 1;
  bool warping = false;
  const Mat<3, 3> *jinv = nullptr, *d1 = nullptr, *d2 = nullptr;
  const Mat<3, 12> *b = nullptr;
  double det = 0, w = 0;
  const double *sig = nullptr;
};

// Adds to df the rate of the cell's w B^T sigma when the local chord X2 - X1 moves by dx and
// the local directors by dv1 and dv2 (both ends, 6 values each), the chord length by dlen.
void cellRate(double (&df)[12], const CellPoint &p, const double (&dx)[3], const double (&dv1)[6],
              const double (&dv2)[6], double dlen) {
  // Rows of the Jacobian, as celjac forms them, and their rates.
  Mat<3, 3> dj;
  for (int i = 1; i <= 3; ++i) {
    const int o = i - 1;
    dj(1, i) = 0.5 * (dx[o] + p.y * (dv1[3 + o] - dv1[o]) + p.z * (dv2[3 + o] - dv2[o]));
    dj(2, i) = 0.25 * p.bw * (dv1[o] + dv1[3 + o]);
    dj(3, i) = 0.25 * p.bh * (dv2[o] + dv2[3 + o]);
  }
  // d(J^-1) = -J^-1 dJ J^-1, d det = det tr(J^-1 dJ).
  const Mat<3, 3> &ji = *p.jinv;
  Mat<3, 3> t, dji;
  double tr = 0;
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) {
      double v = 0;
      for (int m = 1; m <= 3; ++m) v += dj(i, m) * ji(m, k);
      t(i, k) = v;
    }
  for (int i = 1; i <= 3; ++i) {
    for (int k = 1; k <= 3; ++k) {
      double v = 0;
      for (int m = 1; m <= 3; ++m) v += ji(i, m) * t(m, k);
      dji(i, k) = -v;
    }
    tr += t(i, i);
  }
  const double dw = p.w * tr;

  Mat<3, 3> dd1, dd2;
  celgrad(dd1, dd2, dji, p.bw, p.bh, p.y, p.z);
  double dsa[18] = {}, dsb[18] = {};
  skewm(Span<const double>(dv1), Span<const double>(dv2), Span<double>(dsa), Span<double>(dsb), 2);
  // B is linear in the gradient sets and, in its rotation columns, in the skew matrices of the
  // directors as well.
  Mat<3, 12> db, db2;
  b0fib(db, dd1, dd2, p.sa, p.sb);
  b0fib(db2, *p.d1, *p.d2, Span<const double>(dsa), Span<const double>(dsb));
  for (int j = 1; j <= 12; ++j)
    if ((j - 1) % 6 >= 3)
      for (int i = 1; i <= 3; ++i) db(i, j) += db2(i, j);
  if (p.warping) {
    // The warping terms are linear in J^-1 and in V1 x V2 and go with 1 / (X2 - X1).
    double dc[6], c1[6], c2[6];
    crossv(Span<double>(c1), 2, Span<const double>(dv1), p.v2);
    crossv(Span<double>(c2), 2, p.v1, Span<const double>(dv2));
    for (int q = 0; q < 6; ++q) dc[q] = c1[q] + c2[q];
    Mat<3, 12> w1, w2, w3;
    fibwarp(w1, dji, p.bw, p.bh, p.wy, p.wz, p.x, p.v3, 2);
    fibwarp(w2, ji, p.bw, p.bh, p.wy, p.wz, p.x, Span<const double>(dc), 2);
    fibwarp(w3, ji, p.bw, p.bh, p.wy, p.wz, p.x, p.v3, 2);
    const double len = p.x[3] - p.x[0];
    for (int q = 0; q < 36; ++q) db.v[q] += w1.v[q] + w2.v[q] - dlen / len * w3.v[q];
  }
  shrfac(Span<double>(db.v), p.ky, p.kz, p.kt, 2);
  const Mat<3, 12> &b = *p.b;
  for (int j = 1; j <= 12; ++j)
    df[j - 1] += dw * (b(1, j) * p.sig[0] + b(2, j) * p.sig[1] + b(3, j) * p.sig[2]) +
                 p.w * (db(1, j) * p.sig[0] + db(2, j) * p.sig[1] + db(3, j) * p.sig[2]);
}

// Adds the cell's forces and their rates to r.
void addCell(ForceRates &r, const CellPoint &p) {
  const Mat<3, 12> &b = *p.b;
  for (int j = 1; j <= 12; ++j)
    r.f[j - 1] += p.w * (b(1, j) * p.sig[0] + b(2, j) * p.sig[1] + b(3, j) * p.sig[2]);
  const double none[6] = {};
  {
    double df[12] = {};
    const double dx[3] = {1, 0, 0};
    cellRate(df, p, dx, none, none, 1.0);
    for (int i = 1; i <= 12; ++i) r.rate(i, 1) += df[i - 1];
  }
  // Turning the frame by psi about local axis k turns every director by -psi about it.
  for (int k = 1; k <= 3; ++k) {
    double dv1[6], dv2[6];
    for (int e = 0; e < 6; e += 3) {
      const double *a = &p.v1[e], *c = &p.v2[e];
      const int k1 = k % 3, k2 = (k + 1) % 3; // -e_k x v = (v_k2, -v_k1) in components k1, k2
      dv1[e + k - 1] = 0, dv2[e + k - 1] = 0;
      dv1[e + k1] = a[k2], dv1[e + k2] = -a[k1];
      dv2[e + k1] = c[k2], dv2[e + k2] = -c[k1];
    }
    double df[12] = {};
    const double dx[3] = {};
    cellRate(df, p, dx, dv1, dv2, 0.0);
    for (int i = 1; i <= 12; ++i) r.rate(i, 1 + k) += df[i - 1];
  }
}

// The initial-stress matrix (local, full) from the forces and rates of all cells. The chord c
// moves by (du2 - du1) / 2 in local components: it lengthens by its x component and turns the
// frame by psi = Om dc, Om = (S(e1) + (vx / vz) e1 e2^T) / len, v the sum of the two stored z
// directors (elrot keeps local y normal to v, so that v has no y component and vz > 0: a turn of
// the chord in the x-y plane also twists the frame about x). The forces turn with the frame,
// df = psi x f per three-vector, and the cells add their rates.
void initialStress(Mat<12, 12> &ks, const ForceRates &r, const BeamFrame &g) {
  const double vx = g.b[0] + g.b[3], vz = g.b[2] + g.b[5];
  Mat<3, 3> om;
  om(2, 3) = -1 / g.len;
  om(3, 2) = 1 / g.len;
  om(1, 2) = vx / vz / g.len;
  Mat<12, 3> d; // the rate of the forces per unit move of the chord
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 3; ++j) {
      double v = j == 1 ? r.rate(i, 1) : 0.0;
      for (int k = 1; k <= 3; ++k) v += r.rate(i, 1 + k) * om(k, j);
      d(i, j) = v;
    }
  for (int blk = 0; blk < 12; blk += 3) {
    const double *f = &r.f[blk];
    for (int j = 1; j <= 3; ++j) {
      // (psi x f) with psi = column j of Om.
      const double p1 = om(1, j), p2 = om(2, j), p3 = om(3, j);
      d(blk + 1, j) += p2 * f[2] - p3 * f[1];
      d(blk + 2, j) += p3 * f[0] - p1 * f[2];
      d(blk + 3, j) += p1 * f[1] - p2 * f[0];
    }
  }
  // The forces of both ends (rows 1-3, 7-9) against the translations: columns of u2 get d / 2,
  // those of u1 -d / 2. The symmetric part of that block is the initial-stress matrix.
  const int tr[6] = {1, 2, 3, 7, 8, 9};
  auto rate = [&](int i, int j) { return j <= 3 ? -0.5 * d(i, j) : 0.5 * d(i, j - 6); };
  for (const int i : tr)
    for (const int j : tr) ks(i, j) += 0.5 * (rate(i, j) + rate(j, i));
}

// The live routine (older = false) and its older form.
void fibreStiffness(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
                    const FibreTables &t, const FibreCellsIn &c, std::int32_t iter,
                    std::int32_t kanal, std::int32_t id, Trace tr, bool older) {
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
  ForceRates rates;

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
      } else if (kanal == 2) {
        CellPoint p{.x = x,
                    .v1 = v1,
                    .v2 = v2,
                    .sa = Span<const double>(sa),
                    .sb = Span<const double>(sb),
                    .v3 = Span<const double>(v3),
                    .bw = bw,
                    .bh = bh,
                    .y = y,
                    .z = z,
                    .wy = wy,
                    .wz = wz,
                    .ky = ky,
                    .kz = kz,
                    .kt = kt,
                    .warping = warping,
                    .jinv = &jinv,
                    .d1 = &d1,
                    .d2 = &d2,
                    .b = &b,
                    .det = det,
                    .w = w,
                    .sig = c.stress(r).data()};
        addCell(rates, p);
      }
    }
  }
  if (kanal == 2 && !older) initialStress(ks, rates, g);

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
             std::int32_t id, Trace tr) {
  fibreStiffness(k, ks, row0, g, t, c, iter, kanal, id, tr, false);
}

void fibmat(Mat<12, 12> &k, Mat<12, 12> &ks, std::int64_t row0, const BeamFrame &g,
            const FibreTables &t, const FibreCellsIn &c, std::int32_t iter, std::int32_t kanal,
            std::int32_t id, Trace tr) {
  fibreStiffness(k, ks, row0, g, t, c, iter, kanal, id, tr, true);
}

} // namespace tamos
