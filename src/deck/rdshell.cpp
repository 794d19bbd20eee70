// Readers of the shell cards: the connectivity of quadrilaterals (/cqua) and triangles (/ctri)
// and the shell sections (/pshe, /ptri) with their thickness-rule rows.
//
// Shell tables, one record per shell over both connectivity keywords in deck order: `idsh` the
// user id, `lpros4` two words (word 1 the property id), `lnods4` four node ids. The work area
// reserves five words of `lnods4` per shell, but every stage that reads it (model set-up,
// renumbering, equation numbering, the shell loops) takes four per shell, so the records are
// written with a stride of four and the fifth words at the end stay unused.
#include <cmath>
#include <cstdint>

#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {

// Transverse shear factor taken when the card gives none.
constexpr double kShearFactor = 5.0 / 6.0;

// One /cqua or /ctri range card: `nodes` holds nodes 1 to 4 of the first shell.
void storeShells(DeckState &s, const Card &c, const Range &r, std::int32_t prop,
                 const std::int32_t (&nodes)[4], const char *kw) {
  Model &m = s.m;
  const std::int64_t first = s.c.shells;
  const std::int64_t n = r.items();
  if (n == 0) noItems(c, kw, r);
  if (first + n > m.idsh.size() ||
      ElemRefView<std::int32_t>::kWords * (first + n) > m.lpros4.size() ||
      RowWords::kShellNodes * (first + n) > m.lnods4.size())
    stopRun(StopTo::both,
            {fstr("(' ** error ** /',a4,': more shells than the pre-scan counted')", kw)});
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t e = first + k + 1;
    m.idsh(e) = static_cast<std::int32_t>(r.id(k));
    m.shellRef(e).property() = prop;
    const Span<std::int32_t> corners = m.shellNodes(e);
    for (int a = 0; a < 4; ++a) corners[a] = static_cast<std::int32_t>(nodes[a] + k * r.step);
    if (m.lines != nullptr && s.in != nullptr)
      m.lines->set(CardLines::elements, m.idel.size() + m.idqb.size() + e, s.in->line());
  }
  s.c.shells = static_cast<std::int32_t>(first + n);
}

// The section's shear factor, thickness-point count and zero words common to both keywords.
void shellDefaults(const PropRecord &pr, double shear, std::int32_t npts) {
  pr.real(PropReal::ShellShear) = shear > 0 ? shear : kShearFactor;
  pr.word(PropInt::Points) = npts == 0 ? 2 : npts;
}

// Rules 0 to 3 are defined; the others read as the nearest of them in kind: a negative rule as
// rule 0, a rule above 3 as rule 2.
void ruleWarning(std::int32_t id, std::int64_t line, std::int32_t rule) {
  fput(screenAndListing(),
       "(' ** warning ** /pshe id=',i8,' on line',i8,': thickness rule',i6,' (columns 41-50)',"
       "' is read as rule',i2,', ',a)",
       id, line, rule, rule < 0 ? 0 : 2,
       rule < 0 ? "the built-in rule row of the thickness points"
                : "equally spaced points of equal weight");
}

} // namespace

void rdcqua(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = in.next();
    FieldCursor f(c);
    const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10), prop = f.i(10);
    std::int32_t nodes[4];
    for (std::int32_t &n : nodes) n = f.i(10);
    storeShells(s, c, makeRange(from, to, step, ToDefault::whenNotPositive), prop, nodes, "cqua");
  }
}

void rdctri(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card &c = in.next();
    FieldCursor f(c);
    const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10), prop = f.i(10);
    const std::int32_t n1 = f.i(10), n2 = f.i(10), n3 = f.i(10);
    // A triangle is kept as a quadrilateral whose fourth node repeats the third.
    storeShells(s, c, makeRange(from, to, step, ToDefault::whenNotPositive), prop, {n1, n2, n3, n3},
                "ctri");
  }
}

void rdpshe(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), mat = f.i(10);
    const double shear = f.r(10);
    const std::int32_t npts = f.i(10), rule = f.i(10), shape = f.i(10);
    const std::int64_t line = in.line();
    const std::int32_t p = newProperty(in, s, id, shape == 0 ? 20 : 21);
    const PropRecord pr = propRecord(s, p);
    pr.word(PropInt::Material) = mat;

    // The four corner thicknesses, then one offset for every corner.
    FieldCursor t(in.next());
    for (int c = 1; c <= 4; ++c) pr.thickness(c) = t.r(10);
    pr.eccentricity(1) = t.r(10);
    shellDefaults(pr, shear, npts);
    const std::int32_t m = pr.word(PropInt::Points);
    pr.word(PropInt::Rule) = rule;
    for (int c = 2; c <= 4; ++c) pr.eccentricity(c) = pr.eccentricity(1);
    if (rule < 0 || rule > 3) ruleWarning(id, line, rule);

    if (rule <= 0) {
      pr.word(PropInt::Selector) = 0;
      continue;
    }
    if (rule == 1) {
      pr.word(PropInt::Selector) = 1;
      continue;
    }

    // Rule 2 and above: the points become row r of the thickness-rule tables, three vectors of
    // lthtab values (positions, weights, layer material ids), k fastest.
    const std::int32_t r = ++s.c.ruleRows;
    const std::int64_t len = s.cp.lthtab;
    if (len < 1 || m > len || 3 * len * r > s.m.thtab.size())
      stopRun(StopTo::both, {" ** error ** /pshe: more thickness-rule points or rows than the"
                             " pre-scan counted"});
    const std::int64_t base = 3 * len * (r - 1);
    auto cell = [&](int vec, std::int32_t k) -> double & {
      return s.m.thtab(base + len * (vec - 1) + k);
    };
    for (std::int32_t k = 1; k <= m; ++k) {
      if (rule == 3) {
        FieldCursor q(in.next());
        const double pos = q.r(10), w = q.r(10);
        const std::int32_t lmat = q.i(10);
        if (pos < -1.0 || pos > 1.0) {
          fput(listing(), "(' ** error integral point invarid **',/,'-1<=',f10.7,'<=1  ?')", pos);
          cardError(s);
          continue;
        }
        cell(1, k) = pos;
        cell(2, k) = w > 0 ? w : 1.0;
        cell(3, k) = lmat;
      } else {
        // Equally spaced cell centres of equal weight.
        cell(1, k) = -1.0 + (2.0 * k - 1.0) / m;
        cell(2, k) = 2.0 / m;
        cell(3, k) = mat;
      }
    }
    // The weights of a rule add up to 2, the length of [-1, 1]. A row that holds no point (all
    // positions refused) has nothing to scale.
    double sum = 0.0;
    for (std::int32_t k = 1; k <= m; ++k) sum += cell(2, k);
    if (sum > 0 && std::abs(sum - 2.0) > 1e-5)
      for (std::int32_t k = 1; k <= m; ++k) cell(2, k) *= 2.0 / sum;
    pr.word(PropInt::Selector) = -r;
  }
}

void rdptri(CardStream &in, DeckState &s, std::int32_t ncard) {
  for (std::int32_t j = 0; j < ncard; ++j) {
    FieldCursor f(in.next());
    const std::int32_t id = f.i(10), mat = f.i(10);
    const double shear = f.r(10);
    const std::int32_t npts = f.i(10);
    const std::int32_t p = newProperty(in, s, id, 21);
    const PropRecord pr = propRecord(s, p);
    pr.word(PropInt::Material) = mat;
    shellDefaults(pr, shear, npts);
    pr.word(PropInt::Rule) = 0;
    pr.word(PropInt::Selector) = 0;
    const double thick = realAt(in.next(), 1, 10);
    for (int c = 1; c <= 4; ++c) pr.thickness(c) = thick;
    for (int c = 1; c <= 4; ++c) pr.eccentricity(c) = 0.0;
  }
}

} // namespace tamos
