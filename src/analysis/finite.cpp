// Non-finite values in the analysis: vectors by equation and the element and material state.
// A NaN compares false with everything, so it would pass every tolerance and limit test; these
// checks end the analysis at the first one instead, naming where it lies.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "analysis/analysis.hpp"
#include "analysis/recfile.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

bool finiteAtDofs(Span<const double> v, std::int32_t last, std::string_view what, const Model &m,
                  Span<const std::int32_t> idof, std::int32_t &ierr) {
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n)
    for (std::int32_t c = 1; c <= 6; ++c) {
      const std::int32_t e = nodeDofs(idof, n)(c);
      if (e < 1 || e > last || std::isfinite(v(e))) continue;
      static const Format fmt(
          "(' ** error ** node id=',i8,' dof=',i2,': non-finite ',a,'; error code=',i4)");
      fput(screenAndListing(), fmt, m.idnp(n), c, what, code(TermCode::nonFinite));
      ierr = code(TermCode::nonFinite);
      return false;
    }
  return true;
}

namespace {

// User id of the element that owns row r of a family; 0 when none does. Fibre elements own the
// cell rows after their state word up to the next fibre element's word (an element without
// cells shares its word with the next one).
std::int32_t ownerOf(const Model &m, RowFamily family, std::int64_t r) {
  auto rowsOf = [&](std::int32_t p) { return kindOf(m.prop(p).type()).rows; };
  std::int32_t id = 0;
  std::int64_t best = -1;
  for (std::int32_t e = 1; e <= m.cp->numel; ++e) {
    const std::int32_t p = m.elementRef(e).property();
    const std::int64_t w = m.elementRef(e).stateRow();
    if (rowsOf(p) != family) continue;
    if (family != RowFamily::cells) {
      if (w == r) return m.idel(e);
    } else if (w < r && w >= best) {
      best = w;
      id = m.idel(e);
    }
  }
  if (family == RowFamily::cells)
    for (std::int32_t q = 1; q <= m.cp->numqb; ++q) {
      const std::int64_t w = m.qbeamRef(q).stateRow();
      if (w < r && w >= best) {
        best = w;
        id = m.idqb(q);
      }
    }
  return id;
}

// One state array: its values per row, the family of its rows, and what it holds.
struct StateArray {
  Span<const double> v;
  std::int64_t width;
  RowFamily family;
  const char *what;
};

} // namespace

bool fitsResultFiles(const Model &m, const Analysis &an, const StateRows &rows,
                     std::int32_t &ierr) {
  auto fits = [](double x) { return std::isfinite(toSingle(x)); };
  static const Format nodeMsg("(' ** error ** node id=',i8,' dof=',i2,': ',a,1p,e12.4,"
                              "' beyond the single precision of the result files; error code=',"
                              "i4)");
  static const Format elemMsg("(' ** error ** element id=',i8,': ',a,1p,e12.4,"
                              "' beyond the single precision of the result files; error code=',"
                              "i4)");
  auto refuse = [&](const Format &f, std::int32_t id, auto... more) {
    fput(screenAndListing(), f, id, more..., code(TermCode::nonFinite));
    ierr = code(TermCode::nonFinite);
    return false;
  };
  // Per node: displacements first (the step's answer), then unbalances and reactions.
  const std::int32_t numnp = m.cp->numnp;
  for (const auto &[v, what] : {std::pair{an.disp, "displacement"}, {an.unbal, "unbalance"}})
    for (std::int32_t n = 1; n <= numnp; ++n)
      for (std::int32_t c = 1; c <= 6; ++c) {
        const double x = v(6 * std::int64_t{n - 1} + c);
        if (!fits(x)) return refuse(nodeMsg, m.idnp(n), c, what, x);
      }
  // Element values: one row per element, or per state row of its kind.
  const struct {
    Span<const double> v;
    std::int64_t n, width;
    RowFamily family; // none: row r is element r of `ids`
    Span<const std::int32_t> ids;
    const char *what;
  } arrays[] = {
      {an.elfor, 12 * std::int64_t{m.cp->numel}, 12, RowFamily::none, m.idel, "end force"},
      {an.qbfor, 18 * std::int64_t{m.cp->numqb}, 18, RowFamily::none, m.idqb, "end force"},
      {an.sgcel, 3 * std::int64_t{rows.numcel}, 3, RowFamily::cells, {}, "cell stress"},
      {an.epcel, 3 * std::int64_t{rows.numcel}, 3, RowFamily::cells, {}, "cell strain"},
      {an.nsst2, rows.numns, 1, RowFamily::springs, {}, "spring state"},
      {an.nsst3, rows.numns, 1, RowFamily::springs, {}, "spring state"},
      {an.sgsh, std::int64_t{m.cp->lshsta} * m.cp->numels, m.cp->lshsta, RowFamily::none, m.idsh,
       "layer stress"},
      {an.essh, std::int64_t{m.cp->lshsta} * m.cp->numels, m.cp->lshsta, RowFamily::none, m.idsh,
       "layer strain"},
  };
  for (const auto &a : arrays)
    for (std::int64_t k = 1; k <= a.n; ++k) {
      const double x = a.v(k);
      if (fits(x)) continue;
      const std::int64_t r = (k - 1) / a.width + 1;
      return refuse(elemMsg, a.family == RowFamily::none ? a.ids(r) : ownerOf(m, a.family, r),
                    a.what, x);
    }
  return true;
}

bool finiteState(const Model &m, const Analysis &an, std::int32_t &ierr) {
  const std::int64_t lsh = m.cp->lshsta > 0 ? m.cp->lshsta : 1;
  const StateArray arrays[] = {
      {an.elfor, 12, RowFamily::none, "end forces"},
      {an.sgcel, 3, RowFamily::cells, "cell stress"},
      {an.epcel, 3, RowFamily::cells, "cell strain"},
      {an.hicel, 4, RowFamily::cells, "cell history"},
      {an.nsst1, 1, RowFamily::springs, "spring state"},
      {an.nsst2, 1, RowFamily::springs, "spring state"},
      {an.nsst3, 1, RowFamily::springs, "spring state"},
      {an.nshis, 5, RowFamily::springs, "spring history"},
      {an.gapst, 1, RowFamily::gaps, "gap state"},
      {an.rodst, 6, RowFamily::rods, "beam state"},
      {an.eptru, 3, RowFamily::trusses, "truss strain"},
      {an.sgtru, 3, RowFamily::trusses, "truss stress"},
      {an.hitru, 12, RowFamily::trusses, "truss history"},
  };
  for (const StateArray &s : arrays)
    for (std::int64_t k = 0; k < s.v.size(); ++k) {
      if (std::isfinite(s.v[k])) continue;
      const std::int64_t r = k / s.width + 1;
      ierr = nonFiniteElement(s.family == RowFamily::none ? m.idel(static_cast<std::int32_t>(r))
                                                          : ownerOf(m, s.family, r),
                              s.what);
      return false;
    }
  // Three-node beams and shells: one row per element.
  const struct {
    Span<const double> v;
    std::int64_t width;
    Span<const std::int32_t> ids;
    const char *what;
  } rowed[] = {
      {an.qbfor, 18, m.idqb, "end forces"},     {an.sgsh, lsh, m.idsh, "layer stress"},
      {an.essh, lsh, m.idsh, "layer strain"},   {an.hssh, lsh, m.idsh, "layer history"},
      {an.shdrl, 4, m.idsh, "drilling strain"},
  };
  for (const auto &s : rowed)
    for (std::int64_t k = 0; k < s.v.size(); ++k) {
      if (std::isfinite(s.v[k])) continue;
      ierr = nonFiniteElement(s.ids(k / s.width + 1), s.what);
      return false;
    }
  return true;
}

} // namespace tamos
