// Analysis state initialisation and the small state routines around the drivers.
#include <algorithm>
#include <cmath>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "material/material.hpp"
#include "material/matkinds.hpp"

namespace tamos {

namespace {

// v(1 .. n) := 0 (the bound checked first in checked builds).
template <class T> void zero(Span<T> v, std::int64_t n) {
  if (n < 1) return;
  (void)v(n);
  std::fill_n(v.data(), n, T{});
}

// The starting history of a material point of a uniaxial law of material type `type` (material
// row `field`), as its material kind gives it: the law's first yield or crack limits where it
// keeps them in its history.
void seedHistory(std::int32_t type, Span<const double> field, Span<double> hi) {
  for (const SeedTerm &t : materialKind(type).seed)
    if (t.word > 0) hi(t.word) = t.negate ? -field(t.field) : field(t.field);
}

// Seeds the history of every cell point of a fibre element from the material rows of its
// section's block records; `points` stations per cell (1 two-node, 2 three-node).
void seedFibre(const Model &m, Analysis &an, std::int64_t prop, std::int64_t row0, int points) {
  const PropRecord pr = m.prop(prop);
  const std::int64_t nrec = std::int64_t{pr.word(PropInt::Blocks)} + pr.word(PropInt::Decks),
                     r0 = pr.word(PropInt::FirstBlock);
  for (std::int64_t b = 1; b <= nrec; ++b) {
    const BlockRecord blk = m.block(r0 + b);
    const std::int64_t ncell = blk.cells(), c0 = blk.firstCell();
    const std::int64_t mat = blk.material();
    for (std::int64_t c = 0; c < ncell; ++c)
      for (int p = 0; p < points; ++p)
        seedHistory(m.mtype(mat), m.material(mat).row(),
                    an.cells().history(row0 + (c0 + c) * points + p + 1));
  }
}

// Seeds the axial material point of a general truss as a fibre cell of its material is seeded:
// the same uniaxial law then starts from the same limits (a two-sided bilinear bar would
// otherwise first yield below its yield stress, a concrete bar crack late). The shear
// components run laws of their own and start from zero.
void seedTruss(const Model &m, Analysis &an, std::int64_t prop, std::int64_t row) {
  const std::int32_t mat = m.prop(prop).word(PropInt::Material);
  if (mat < 1) return;
  seedHistory(m.mtype(mat), m.material(mat).row(), an.trussRow(row).history(1));
}

} // namespace

void stinit(const Model &m, Analysis &an, const StateRows &rows, std::int32_t &ierr) {
  ierr = 0;
  const std::int64_t numel = m.cp->numel, numqb = m.cp->numqb;

  zero(an.sgcel, 3 * std::int64_t{rows.numcel});
  zero(an.epcel, 3 * std::int64_t{rows.numcel});
  zero(an.hicel, 4 * std::int64_t{rows.numcel});
  zero(an.stcel, rows.numcel);

  zero(an.eptru, 3 * std::int64_t{rows.numtru});
  zero(an.sgtru, 3 * std::int64_t{rows.numtru});
  zero(an.hitru, 12 * std::int64_t{rows.numtru});
  zero(an.itsta, 3 * std::int64_t{rows.numtru});

  zero(an.nsst2, rows.numns);
  zero(an.nsst3, rows.numns);
  zero(an.nshis, SpringRow::kHistory * std::int64_t{rows.numns});
  for (std::int64_t r = 1; r <= rows.numns; ++r) {
    an.instaRow(r)(1) = 0;
    an.instaRow(r)(2) = 0;
  }

  for (std::int64_t e = 1; e <= numel + numqb; ++e) {
    const std::int64_t prop = m.ref(e).property();
    const std::int64_t row = m.ref(e).stateRow();
    const ElementKind &kind = kindOf(m.prop(prop).type());
    const bool beam3 = e > numel;
    switch (kind.rows) {
    case RowFamily::cells:
      seedFibre(m, an, prop, row, beam3 ? 2 : 1);
      break;
    case RowFamily::gaps: { // status 1, the distance of its end nodes in the initial geometry
      const Span<const std::int32_t> ends = beam3 ? m.qbeamNodes(e - numel) : m.elementNodes(e);
      const Span<const double> xi = m.xyz0(ends(1)), xj = m.xyz0(ends(2));
      double s = 0.0;
      for (int k = 1; k <= 3; ++k) {
        const double d = xj(k) - xi(k);
        s += d * d;
      }
      an.igsta(row) = 1;
      an.gapst(row) = std::sqrt(s);
      break;
    }
    case RowFamily::rods:
      for (double &v : an.rodRow(row)) v = 0.0;
      break;
    case RowFamily::trusses:
      seedTruss(m, an, prop, row);
      break;
    case RowFamily::springs: // sliding supports: their law gives the initial state
      if (kind.form == Formulation::slidingSupport)
        hsupini(an.nshisRow(row), an.instaRow(row), m.prop(prop).ints(), m.prop(prop).reals());
      break;
    default:
      break;
    }
  }

  zero(an.elfor, 12 * numel);
  zero(an.qbfor, 18 * numqb);

  if (m.cp->numels > 0 && m.cp->lshsta > 0) {
    const std::int64_t n = std::int64_t{m.cp->numels} * m.cp->lshsta;
    zero(an.sgsh, n);
    zero(an.hssh, n);
    zero(an.essh, n);
  }
  if (m.cp->numels > 0) zero(an.shdrl, 4 * std::int64_t{m.cp->numels});
}

void zero2v(Span<double> a, Span<double> b, std::int32_t numnp) {
  zero(a, 6 * std::int64_t{numnp});
  zero(b, 6 * std::int64_t{numnp});
}

void copyv(Span<const double> x, Span<double> y, std::int64_t n) {
  if (n < 1) return;
  (void)x(n);
  (void)y(n);
  std::copy_n(x.data(), n, y.data());
}

void shthkset(Span<double> shthk, const Model &m, std::int32_t numels) {
  for (std::int64_t s = 1; s <= numels; ++s) {
    const PropRecord prop = m.prop(m.shellRef(s).property());
    const Span<double> t = rowOf<RowWords::kShellThickness>(shthk, s);
    for (int k = 1; k <= 4; ++k) t(k) = prop.thickness(k);
  }
}

void updcrd(Span<double> disp, Span<double> coord, Span<const double> ddisp, std::int32_t numnp,
            std::int32_t kanal, Trace tr) {
  if (kanal > 0) {
    for (std::int64_t n = 1; n <= numnp; ++n)
      for (int k = 1; k <= 3; ++k) xyzOf(coord, n)(k) += nodeDofs(ddisp, n)(k);
    if (tr.at(2)) {
      fput(listing(), "(/,2(' node',9x,'x',9x,'y',9x,'z',2x))");
      auto x = [&](std::int64_t n, int k) { return xyzOf(coord, n)(k); };
      for (std::int32_t n = 1; n <= numnp; n += 2) {
        if (n + 1 <= numnp)
          fput(listing(), "(2(i5,3f10.3))", n, x(n, 1), x(n, 2), x(n, 3), n + 1, x(n + 1, 1),
               x(n + 1, 2), x(n + 1, 3));
        else
          fput(listing(), "(2(i5,3f10.3))", n, x(n, 1), x(n, 2), x(n, 3));
      }
    }
  }
  const std::int64_t n6 = 6 * std::int64_t{numnp};
  for (std::int64_t k = 1; k <= n6; ++k) disp(k) += ddisp(k);
}

} // namespace tamos
