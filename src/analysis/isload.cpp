// Cell strain loads: the imposed strains of an increment and the factors on the strain increments
// of the fibre-cell points of one material in the named elements' sections.
#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "material/matkinds.hpp"
#include "setup/sections.hpp"

namespace tamos {

namespace {

// Calls f(row) for every cell point of the records of element e's section whose material is mat;
// nothing for an element whose property is not a fibre section.
template <class F> void eachCellPoint(const Model &m, std::int32_t e, std::int32_t mat, F f) {
  const std::int64_t p = m.ref(e).property();
  const std::int64_t w = m.ref(e).stateRow();
  const Span<const std::int32_t> ip = m.prop(p).ints();
  if (ip(PropInt::Type) != 0) return;
  const std::int64_t np = e <= m.cp->numel ? 1 : 2;
  const std::int64_t first = ip(PropInt::FirstBlock),
                     last = first + ip(PropInt::Blocks) + ip(PropInt::Decks);
  for (std::int64_t r = first + 1; r <= last; ++r) {
    const BlockRecordIn rec = m.block(r);
    if (rec.material() != mat) continue;
    for (std::int64_t i = 1; i <= rec.cells(); ++i)
      for (std::int64_t q = 1; q <= np; ++q) f(w + (rec.firstCell() + i - 1) * np + q);
  }
}

} // namespace

void isload(const CellPointRecords &cells, std::int32_t nincr, const LoadSlot &items,
            const Model &m) {
  for (std::int64_t k = 1; k <= items.count; ++k) {
    const auto it = items.item<CellLoadItem>(k);
    const std::int32_t e = it.element(), mat = it.material();
    const double f = it.strain() / nincr, c = it.coef();
    const bool conc = materialKind(m.mtype(mat)).concrete;
    eachCellPoint(m, e, mat, [&](std::int64_t r) {
      const Span<double> ei = cells.imposed(r);
      const Span<const double> ep = cells.strain(r);
      if (conc) {
        // Concrete takes the imposed strain in compression only.
        if (ep[0] < 0)
          ei[0] += ep[0] * f;
        else
          ei[0] = 0.0;
        ei[1] += ep[1] * f;
        ei[2] += ep[2] * f;
      } else {
        for (int j = 0; j < CellComp::kComps; ++j) ei[j] = ep[j] * f;
      }
      cells.factor(r) = c;
    });
  }
}

void crload(const CellPointRecords &cells, std::int32_t numcel, std::int32_t nincr,
            const LoadSlot &items, const Model &m) {
  for (std::int64_t r = 0; r < numcel; ++r) cells.eacel[r] = 1.0;
  for (std::int64_t r = 0; r < CellComp::kComps * std::int64_t{numcel}; ++r) cells.eicel[r] = 0.0;
  for (std::int64_t k = 1; k <= items.count; ++k) {
    const auto it = items.item<CellLoadItem>(k);
    const std::int32_t e = it.element(), mat = it.material();
    const double v = it.strain() / nincr, c = it.coef();
    eachCellPoint(m, e, mat, [&](std::int64_t r) {
      const Span<double> ei = cells.imposed(r);
      cells.factor(r) = c;
      ei(CellComp::ShearY) = 0.0;
      ei(CellComp::ShearZ) = 0.0;
      ei(CellComp::Axial) += v;
    });
  }
}

} // namespace tamos
