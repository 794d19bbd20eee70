// The materials that the elements use: a type with a modulus whose modulus is not above 0 gives
// the elements no stiffness (or a negative one) where the user meant a structure, as when the
// modulus is written in the wrong columns of the /mate header and reads 0. A counted input error
// that names the /mate card; a material that no element uses may keep it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "material/matkinds.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

// Calls use(material index) for every material that property p gives its elements: the
// section's own, its blocks' and decks' (fibre sections), its three components' (trusses), its
// thickness points' (shells with a rule row of their own).
template <class Use> void materialsOf(const Model &m, std::int32_t p, Use use) {
  const PropRecord pr = m.prop(p);
  switch (kindOf(pr.type()).form) {
  case Formulation::fibreBeam: {
    const std::int32_t first = pr.word(PropInt::FirstBlock) + 1,
                       last = pr.word(PropInt::FirstBlock) + pr.word(PropInt::Blocks) +
                              pr.word(PropInt::Decks);
    for (std::int32_t r = first; r <= last; ++r)
      if (m.block(r).cells() > 0) use(m.block(r).material());
    break;
  }
  case Formulation::elasticBeam:
    use(pr.material());
    break;
  case Formulation::truss:
  case Formulation::linkTruss:
    for (const PropInt::Word w : {PropInt::Material, PropInt::Material2, PropInt::Material3})
      if (pr.word(w) > 0) use(pr.word(w));
    break;
  case Formulation::quadShell:
  case Formulation::triShell: {
    use(pr.material());
    const std::int32_t row = -pr.word(PropInt::Selector);
    if (kindOf(pr.type()).form != Formulation::quadShell || row < 1 || row > m.cp->nthtab) break;
    // The layer materials of the rule row, as the integration takes them: rounded half away
    // from zero, the section's own where the row gives none.
    const std::int64_t lth = m.cp->lthtab, base = 3 * lth * (row - 1);
    for (std::int32_t k = 1; k <= pr.word(PropInt::Points) && k <= lth; ++k) {
      const double d = m.thtab(base + 2 * lth + k);
      const auto id = static_cast<std::int32_t>(d >= 0 ? d + 0.5 : d - 0.5);
      if (id > 0 && id <= m.cp->nmtab) use(id);
    }
    break;
  }
  default:
    break;
  }
}

} // namespace

void chkmate(const Model &m, std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  // The first element (its id) that uses each property, and each material.
  std::vector<std::int32_t> propUser(static_cast<std::size_t>(cp.nptab) + 1, 0);
  auto used = [&](std::int32_t p, std::int32_t id) {
    if (p >= 1 && p <= cp.nptab && propUser[static_cast<std::size_t>(p)] == 0)
      propUser[static_cast<std::size_t>(p)] = id;
  };
  for (std::int32_t k = 1; k <= cp.numel; ++k) used(m.elementRef(k).property(), m.idel(k));
  for (std::int32_t b = 1; b <= cp.numqb; ++b) used(m.qbeamRef(b).property(), m.idqb(b));
  for (std::int32_t s = 1; s <= cp.numels; ++s) used(m.shellRef(s).property(), m.idsh(s));

  std::vector<bool> said(static_cast<std::size_t>(cp.nmtab) + 1, false);
  for (std::int32_t p = 1; p <= cp.nptab; ++p) {
    const std::int32_t user = propUser[static_cast<std::size_t>(p)];
    if (user == 0) continue;
    materialsOf(m, p, [&](std::int32_t i) {
      if (i < 1 || i > cp.nmtab || said[static_cast<std::size_t>(i)]) return;
      const MaterialKind &kind = materialKind(m.mtype(i));
      const double e = m.material(i).modulus();
      if (!hasModulus(kind) || e > 0) return; // not above 0 holds for a NaN too
      said[static_cast<std::size_t>(i)] = true;
      ++ierr;
      fput(listing(),
           "(' ** error ** /mate id=',i8,' (',a,'): its modulus E',1p,e12.4,' is not above 0,',"
           "' and element id=',i8,' uses it (property id=',i8,'); E is columns 51-60 of the',"
           "' header card, or comes from the data card of its type')",
           m.idmat(i), kind.name, e, user, m.idpro(p));
      putCardLine(m.lines, CardLines::mats, i);
    });
  }
}

void chkacce(const Model &m) {
  const ControlParameters &cp = *m.cp;
  if (kSlotAccel > cp.nltype) return;
  const std::int32_t all = cp.numel + cp.numqb + cp.numels;
  // Whether element e (over the three families in turn) has a material with a specific gravity.
  auto weighs = [&](std::int32_t e) {
    bool any = false;
    materialsOf(m, m.ref(e).property(), [&](std::int32_t i) {
      if (i >= 1 && i <= cp.nmtab && m.material(i).row()(MatReal::Gravity) != 0) any = true;
    });
    return any;
  };
  const std::int32_t count = m.ltypdir(kSlotAccel), before = m.ltypdir(cp.nltype + kSlotAccel);
  // The cards in the order of their first item, and whether one of their elements weighs.
  std::vector<std::pair<std::int64_t, bool>> cards;
  for (std::int32_t q = before + 1; q <= before + count; ++q) {
    const std::int64_t line = cardLine(m.lines, CardLines::items, q);
    auto it =
        std::find_if(cards.begin(), cards.end(), [&](const auto &c) { return c.first == line; });
    if (it == cards.end()) it = cards.insert(cards.end(), {line, false});
    if (it->second) continue;
    const std::int32_t e =
        loadItem<AccelItem>(m.ildat, m.rldat, m.ildpnt(q), m.rldpnt(q), 1).element();
    if (e == 0) // every element
      for (std::int32_t k = 1; k <= all && !it->second; ++k) it->second = weighs(k);
    else if (e >= 1 && e <= all)
      it->second = weighs(e);
  }
  for (const auto &[line, weighs] : cards) {
    if (weighs) continue;
    for (TextUnit *u : {&screen(), &listing()})
      fput(*u,
           "(' ** warning ** /acce on line',i8,': no element it loads has a material with a',"
           "' specific gravity (columns 31-40 of /mate), so it loads nothing')",
           line);
  }
}

} // namespace tamos
