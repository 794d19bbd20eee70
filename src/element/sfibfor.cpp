// End forces of the two-node fibre beam: the trial stress of every cell point from its committed
// state and the element's increment, integrated at mid-length; the commit of the cell states and
// the ultimate-strain test of the concrete laws.
#include <cmath>

#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

namespace {

// The strain and stress of a cell point before the state is stored.
void traceCell(bool older, std::int64_t ic, std::int32_t rec, const double (&e)[3],
               const double (&sig)[3], std::int32_t pstat, std::int32_t cstat, double eps1,
               double sig1) {
  // The older form heads the trace with the cell number only; the live form puts a blank line
  // first and adds the record number.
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
  // These are the increments B du before any imposed strain or factor is taken off, next to the
  // committed axial strain.
  lput(listing(), e[0], e[1], e[2], eps1);
  static const Format cur("(' **current  sig(1-3) pstat=',i5,' icel=',i5,"
                          "' normal stress at last step')");
  // pstat is the stored code of the cell; cstat, printed below, is the one the trial step just
  // returned, beside the committed axial stress.
  fput(listing(), cur, pstat, ic);
  static const Format vals("(3e14.7,' cstat=',i3,e14.7)");
  fput(listing(), vals, Span<const double>(sig), cstat, sig1);
}

// Twelve entries, six per node of the two-node beam; the sum is taken at one point per cell.
void fibreForces(Span<double> f, std::int64_t row0, const BeamFrame &g, const FibreTables &t,
                 const FibreCells &c, std::int32_t pass, std::int32_t commit, std::int32_t id,
                 std::int32_t &ierr, Trace tr, bool older) {
  const std::int32_t kdebug = tr.level;
  if (!older && kdebug >= 1) lput(listing(), " *** into sfibfor");
  // The forces are cleared first, so an element with no records or with every cell left out
  // returns zeros.
  for (int j = 0; j < 12; ++j) f[j] = 0.0;
  const Span<const double> x(g.x), v1(g.a), v2(g.b), du(g.d);
  double v3[6];
  // v3 only feeds the warping terms of fibwarp.
  crossv(Span<double>(v3), 2, v1, v2);
  double sa[18] = {}, sb[18] = {};
  skewm(v1, v2, Span<double>(sa), Span<double>(sb), 2);
  const double bw = t.rp(PropReal::Width), bh = t.rp(PropReal::Height);
  const double ky = t.rp(PropReal::ShearY), kz = t.rp(PropReal::ShearZ),
               kt = t.rp(PropReal::ShearT);
  const std::int32_t nb = t.ip(PropInt::Blocks), nd = t.ip(PropInt::Decks), nrec = nb + nd;
  if (nrec < 1) return;
  const std::int64_t cell0 = t.ip(PropInt::FirstCell);
  // A positive kind adds the warping terms to each cell's B matrix, before the shear factors scale
  // it.
  const bool warping = t.ip(PropInt::Kind) > 0;

  // The message that ends the element after a cell's stress step failed.
  auto leave = [&](std::int32_t rec) {
    if (older)
      lput(listing(), " elem_id=", id, " block+deck no=", rec);
    else
      fput(listing(), "(' elid=',i8)", id);
  };

  for (std::int32_t rec = 1; rec <= nrec; ++rec) {
    const FibreRecord fr = fibreRecord(t, rec);
    const std::int64_t ncell = fr.ncell, c0 = fr.c0;
    const std::int32_t type = fr.type;
    const Span<const double> row = fr.row;
    // Written as a negated comparison so that a NaN modulus, like zero, also skips the record.
    if (!(std::abs(row(MatReal::Modulus)) > 0) || ncell <= 0) continue;
    // The older form traces the first block and first deck from level 2; the live form traces the
    // first and last block and deck from level 1.
    const bool traced =
        older ? kdebug >= 2 && (rec == 1 || rec == nb + 1)
              : kdebug >= 1 && (rec == 1 || rec == nb || rec == nb + 1 || rec == nrec);

    for (std::int64_t ic = 1; ic <= ncell; ++ic) {
      const CellView<const double> cell = t.cell(cell0 + c0 + ic);
      const double y = cell.y(), z = cell.z(), area = cell.area(), wy = cell.torsionY(),
                   wz = cell.torsionZ();
      // Each cell has one row in the state tables: the element's base row0, plus the record's
      // offset c0, plus the cell number.
      const std::int64_t r = row0 + c0 + ic;
      const Span<double> sgc = c.stress(r), epc = c.strain(r);

      Mat<3, 3> jinv, d1, d2;
      double det = 0;
      std::int32_t status = 0;
      celjac(jinv, det, d1, d2, x, bw, bh, y, z, v1, v2, status);
      if (status != 0) {
        // No gradients: the cell is left out and the pass ends with -5.
        ierr = status;
        // In the pass without output the cell is just dropped and ierr stays set for the caller.
        if (pass != 0) {
          leave(rec);
          return;
        }
        continue;
      }

      Mat<3, 12> b;
      b0fib(b, d1, d2, Span<const double>(sa), Span<const double>(sb));
      if (warping) fibwarp(b, jinv, bw, bh, wy, wz, x, Span<const double>(v3), 2);
      shrfac(Span<double>(b.v), ky, kz, kt, 2);
      if (kdebug >= (older ? 3 : 2)) {
        lput(listing(), " icel=", ic, " ** B0  matrix *** ");
        listB(b);
      }

      double eb[3], de[3];
      for (int s = 1; s <= 3; ++s) {
        double v = 0;
        for (int j = 1; j <= 12; ++j) v += b(s, j) * du[j - 1];
        eb[s - 1] = v;
        // The live form removes the imposed strain and scales by the cell factor, so the law sees
        // the same increment as the tangent routine; the older form passes B du unchanged.
        de[s - 1] = older ? v : (v - c.imposed(r)(s)) * c.factor(r);
      }

      double sig[3], hist[4];
      std::int32_t cstat = 0;
      celtri(sig, hist, cstat, c, r, row, type, de, pass, older, ierr);
      if (pass != 0) {
        // The older form samples cells 1, 51, 101 and so on; the live form samples the first and
        // last cell.
        const bool pick = older ? (ic - 1) % 50 == 0 : ic == 1 || ic == ncell;
        if (traced && pick) traceCell(older, ic, rec, eb, sig, c.code(r), cstat, epc[0], sgc[0]);
        // Only a pass with output stops at a failed law; with pass 0 the summation runs on.
        if (ierr != 0) {
          leave(rec);
          return;
        }
      }

      // With bw = bh = 1, area 0.01 and det 0.5, w = 0.01 * 8 * 0.5 = 0.04.
      const double w = area * 8.0 * det / (bw * bh);
      for (int j = 1; j <= 12; ++j)
        f[j - 1] += w * (b(1, j) * sig[0] + b(2, j) * sig[1] + b(3, j) * sig[2]);

      // The committed strain stored is eb, the plain B du, not the adjusted increment.
      if (commit > 0) celcom(c, r, sig, hist, cstat, eb);

      // The test runs after the commit, on the cell's stored axial strain, and reports through
      // ierr.
      ultstr(epc[0], row, type, older ? " elem=" : " elid=", id, ierr);
    }
  }
}

} // namespace

void sfibfor(Span<double> f, std::int64_t row0, const BeamFrame &g, const FibreTables &t,
             const FibreCells &c, std::int32_t pass, std::int32_t commit, std::int32_t id,
             std::int32_t &ierr, Trace tr) {
  // Live form: imposed strain, cell factor and the wider trace.
  fibreForces(f, row0, g, t, c, pass, commit, id, ierr, tr, false);
}

void fibfor(Span<double> f, std::int64_t row0, const BeamFrame &g, const FibreTables &t,
            const FibreCells &c, std::int32_t pass, std::int32_t commit, std::int32_t id,
            std::int32_t &ierr, Trace tr) {
  // Older form: raw increments and the reduced trace.
  fibreForces(f, row0, g, t, c, pass, commit, id, ierr, tr, true);
}

} // namespace tamos
