// The materials and sections that the elements use. A material must be one that its place in
// the element calls a law for (the uses of the material kinds, by the material takers of
// material/matkinds.hpp): a shell-layer material in a fibre section would keep its stress where
// it started while its modulus stiffens the cells. A type with a modulus whose modulus is not
// above 0 gives the elements no stiffness (or a negative one) where the user meant a structure,
// as when the modulus is written in the wrong columns of the /mate header and reads 0. A fibre
// section without a cell gives its beams no section. Each is a counted input error that names
// the card; a material or section that no element uses may keep it. An elastic beam takes the
// modulus of a type without one too (10, 15: the header's), which must then be above 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "material/matkinds.hpp"
#include "setup/internal.hpp"
#include "setup/setup.hpp"

namespace tamos {

std::string setupdetail::typesAt(MatUse u) {
  std::vector<std::pair<std::int32_t, std::int32_t>> runs;
  for (std::int32_t c = -1; c <= 63; ++c) {
    const MaterialKind &k = materialKind(c);
    if (code(k.type) != c || !mayUse(u, k)) continue;
    if (!runs.empty() && runs.back().second == c - 1 && c != 0)
      runs.back().second = c;
    else
      runs.emplace_back(c, c);
  }
  std::vector<std::string> items;
  for (const auto &[a, b] : runs) {
    if (b > a + 1) {
      items.push_back(std::to_string(a) + " to " + std::to_string(b));
      continue;
    }
    for (std::int32_t c = a; c <= b; ++c) items.push_back(std::to_string(c));
  }
  std::string text;
  for (std::size_t r = 0; r < items.size(); ++r)
    text += (r == 0 ? "" : r + 1 < items.size() ? ", " : " and ") + items[r];
  return text;
}

using setupdetail::typesAt;

namespace {

// Calls use(material index, slot, k) for every material that property p gives its elements, at
// each place that the material takers name: k is the block or deck of a fibre section (from 1,
// the blocks first) or the thickness point of a shell section's own rule row, 0 for a material
// that a word of the property names. Thickness points take their layer material as the
// integration does: rounded half away from zero, the section's own where the point gives none.
template <class Use> void materialsOf(const Model &m, std::int32_t p, Use use) {
  const PropRecord pr = m.prop(p);
  for (const MaterialSlot &s : materialSlots(pr.kind().form)) {
    switch (s.source) {
    case MatSource::cells: {
      const std::int32_t first = pr.word(PropInt::FirstBlock),
                         n = pr.word(PropInt::Blocks) + pr.word(PropInt::Decks);
      for (std::int32_t k = 1; k <= n; ++k)
        if (m.block(first + k).cells() > 0) use(m.block(first + k).material(), s, k);
      break;
    }
    case MatSource::word:
      if (pr.word(s.word) > 0) use(pr.word(s.word), s, 0);
      break;
    case MatSource::layers: {
      use(pr.word(s.word), s, 0);
      const std::int32_t row = -pr.word(PropInt::Selector);
      if (row < 1 || row > m.cp->nthtab) break;
      const std::int64_t lth = m.cp->lthtab, base = 3 * lth * (row - 1);
      for (std::int32_t k = 1; k <= pr.word(PropInt::Points) && k <= lth; ++k) {
        const double d = m.thtab(base + 2 * lth + k);
        const auto id = static_cast<std::int32_t>(d >= 0 ? d + 0.5 : d - 0.5);
        if (id > 0 && id <= m.cp->nmtab) use(id, s, k);
      }
      break;
    }
    }
  }
}

// Where in property pr the material of slot s (and block, deck or point k) stands, for a message.
std::string placeIn(const PropRecord &pr, const MaterialSlot &s, std::int32_t k) {
  switch (s.use) {
  case MatUse::fibreCell:
    return k <= pr.word(PropInt::Blocks)
               ? fstr("(' of its block',i4)", k)
               : fstr("(' of its deck',i4)", k - pr.word(PropInt::Blocks));
  case MatUse::trussAxial:
    return " of its axial component";
  case MatUse::trussShear:
    return s.word == PropInt::Material2 ? " of its shear component in y"
                                        : " of its shear component in z";
  default:
    return "";
  }
}

// What place u lacks in a material that it cannot take.
const char *lackAt(MatUse u) {
  switch (u) {
  case MatUse::fibreCell:
    return "no law of a fibre cell";
  case MatUse::trussAxial:
    return "no law of the axial component of a truss";
  default:
    return "no law of that place";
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

  TextUnit &lst = listing();
  std::vector<bool> said(static_cast<std::size_t>(cp.nmtab) + 1, false);
  for (std::int32_t p = 1; p <= cp.nptab; ++p) {
    const std::int32_t user = propUser[static_cast<std::size_t>(p)];
    if (user == 0) continue;
    const PropRecord pr = m.prop(p);
    // The materials refused at a place of the property, each once.
    std::vector<std::pair<std::int32_t, MatUse>> refused;
    bool anyCell = false; // materialsOf meets the blocks and decks that hold cells only
    materialsOf(m, p, [&](std::int32_t i, const MaterialSlot &s, std::int32_t k) {
      anyCell = anyCell || s.source == MatSource::cells;
      if (i < 1 || i > cp.nmtab) return;
      const MaterialKind &kind = materialKind(m.mtype(i));
      // The shell layers are checked with the shells' geometry (chkquad, chktri), which name a
      // section once with its first shell and the thickness point.
      const bool layer = s.use == MatUse::quadLayer || s.use == MatUse::triLayer;
      if (!layer && !mayUse(s.use, kind) &&
          std::find(refused.begin(), refused.end(), std::pair{i, s.use}) == refused.end()) {
        refused.emplace_back(i, s.use);
        ++ierr;
        fput(lst,
             "(' ** error ** property id=',i8,': material id=',i8,' (type',i4,', ',a,')',a,"
             "' has ',a,'; types ',a,' have; element id=',i8,' uses it')",
             m.idpro(p), m.idmat(i), m.mtype(i), kind.name, placeIn(pr, s, k), lackAt(s.use),
             typesAt(s.use), user);
        putCardLine(m.lines, CardLines::props, p);
      }
      // An elastic beam takes E of every type (the loops pass over one whose E is not above 0).
      const double e = m.material(i).modulus();
      if (said[static_cast<std::size_t>(i)] || e > 0) return; // not above 0 holds for a NaN too
      if (!hasModulus(kind) && s.use != MatUse::elasticBeam) return;
      said[static_cast<std::size_t>(i)] = true;
      ++ierr;
      fput(lst,
           "(' ** error ** /mate id=',i8,' (',a,'): its modulus E',1p,e12.4,' is not above 0,',"
           "' and element id=',i8,' uses it (property id=',i8,'); E is columns 51-60 of the',"
           "' header card, or comes from the data card of its type')",
           m.idmat(i), kind.name, e, user, m.idpro(p));
      putCardLine(m.lines, CardLines::mats, i);
    });
    // A fibre section without a cell has only the place of its cells, which then names no
    // material: nothing above is said of it.
    if (pr.kind().form == Formulation::fibreBeam && !anyCell) {
      fput(lst,
           "(' ** error ** /sect id=',i8,' has no fibre cell: no block, and no deck of one',"
           "' fibre or more (counts in columns 21-40 of its header); element id=',i8,"
           "' uses it')",
           m.idpro(p), user);
      putCardLine(m.lines, CardLines::props, p);
      ++ierr;
    }
  }
}

bool setupdetail::weighs(const Model &m, std::int32_t e) {
  bool any = false;
  materialsOf(m, m.ref(e).property(), [&](std::int32_t i, const MaterialSlot &, std::int32_t) {
    if (i >= 1 && i <= m.cp->nmtab && m.material(i).row()(MatReal::Gravity) != 0) any = true;
  });
  return any;
}

double setupdetail::largestModulus(const Model &m, std::int32_t p) {
  double e = 0.0;
  materialsOf(m, p, [&](std::int32_t i, const MaterialSlot &, std::int32_t) {
    if (i >= 1 && i <= m.cp->nmtab) e = std::max(e, m.material(i).modulus());
  });
  return e;
}

void chkacce(const Model &m) {
  const ControlParameters &cp = *m.cp;
  if (kSlotAccel > cp.nltype) return;
  const std::int32_t all = cp.numel + cp.numqb + cp.numels;
  auto weighs = [&](std::int32_t e) { return setupdetail::weighs(m, e); };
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
    fput(screenAndListing(),
         "(' ** warning ** /acce on line',i8,': no element it loads has a material with a',"
         "' specific gravity (columns 31-40 of /mate), so it loads nothing')",
         line);
  }
}

} // namespace tamos
