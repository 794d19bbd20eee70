// Non-finite values in the analysis: vectors by equation and the element and material state.
// A NaN compares false with everything, so it would pass every tolerance and limit test; these
// checks end the analysis at the first one instead, naming where it lies.
#include <cmath>
#include <cstdlib>

#include "analysis/analysis.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "element/element.hpp"

namespace tamos {

bool finiteAtDofs(Span<const double> v, std::int32_t last, std::string_view what, const Model &m,
                  Span<const std::int32_t> idof, std::int32_t &ierr) {
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n)
    for (std::int32_t c = 1; c <= 6; ++c) {
      const std::int32_t e = idof(6 * (std::int64_t{n} - 1) + c);
      if (e < 1 || e > last || std::isfinite(v(e))) continue;
      static const Format fmt(
          "(' ** error ** node id=',i8,' dof=',i2,': non-finite ',a,'; error code=',i4)");
      fput(listing(), fmt, m.idnp(n), c, what, kNonFinite);
      fput(screen(), fmt, m.idnp(n), c, what, kNonFinite);
      ierr = kNonFinite;
      return false;
    }
  return true;
}

namespace {

// The state rows an element owns.
enum class Rows { none, cells, springs, gaps, rods, trusses };

Rows rowsOf(std::int32_t type) {
  switch (type) {
  case 0:
    return Rows::cells;
  case 6:
    return Rows::gaps;
  case 10:
    return Rows::rods;
  case 11:
  case 111:
    return Rows::trusses;
  default:
    return Rows::springs; // a kind without spring rows has the row word 0
  }
}

// User id of the element that owns row r of a family; 0 when none does. Fibre elements own the
// cell rows after their state word up to the next fibre element's word (an element without
// cells shares its word with the next one).
std::int32_t ownerOf(const Model &m, Rows family, std::int64_t r) {
  const std::int32_t lpint = m.cp->lpint;
  auto typeOf = [&](std::int32_t p) { return m.iptab(std::int64_t{lpint} * (p - 1) + 5); };
  std::int32_t id = 0;
  std::int64_t best = -1;
  for (std::int32_t e = 1; e <= m.cp->numel; ++e) {
    const std::int32_t p = m.lpros(2 * std::int64_t{e} - 1);
    const std::int64_t w = m.lpros(2 * std::int64_t{e});
    if (rowsOf(typeOf(p)) != family) continue;
    if (family != Rows::cells) {
      if (w == r) return m.idel(e);
    } else if (w < r && w >= best) {
      best = w;
      id = m.idel(e);
    }
  }
  if (family == Rows::cells)
    for (std::int32_t q = 1; q <= m.cp->numqb; ++q) {
      const std::int64_t w = m.lproqb(2 * std::int64_t{q});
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
  Rows family;
  const char *what;
};

} // namespace

bool finiteState(const Model &m, const Analysis &an, std::int32_t &ierr) {
  const std::int64_t lsh = m.cp->lshsta > 0 ? m.cp->lshsta : 1;
  const StateArray arrays[] = {
      {an.elfor, 12, Rows::none, "end forces"},
      {an.sgcel, 3, Rows::cells, "cell stress"},
      {an.epcel, 3, Rows::cells, "cell strain"},
      {an.hicel, 4, Rows::cells, "cell history"},
      {an.nsst1, 1, Rows::springs, "spring state"},
      {an.nsst2, 1, Rows::springs, "spring state"},
      {an.nsst3, 1, Rows::springs, "spring state"},
      {an.nshis, 5, Rows::springs, "spring history"},
      {an.gapst, 1, Rows::gaps, "gap state"},
      {an.rodst, 6, Rows::rods, "beam state"},
      {an.eptru, 3, Rows::trusses, "truss strain"},
      {an.sgtru, 3, Rows::trusses, "truss stress"},
      {an.hitru, 12, Rows::trusses, "truss history"},
  };
  for (const StateArray &s : arrays)
    for (std::int64_t k = 0; k < s.v.size(); ++k) {
      if (std::isfinite(s.v[k])) continue;
      const std::int64_t r = k / s.width + 1;
      ierr = nonFiniteElement(s.family == Rows::none ? m.idel(static_cast<std::int32_t>(r))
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
      {an.qbfor, 18, m.idqb, "end forces"},
      {an.sgsh, lsh, m.idsh, "layer stress"},
      {an.essh, lsh, m.idsh, "layer strain"},
      {an.hssh, lsh, m.idsh, "layer history"},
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
