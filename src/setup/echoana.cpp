// Echo of the load cases and the analysis controls on the listing (echoana).
#include <cstdint>
#include <cstdlib>

#include "common/fortfmt.hpp"
#include "setup/echo.hpp"

namespace tamos {

namespace {

using I32 = std::int32_t;
using I64 = std::int64_t;

// Load-type slots of the load-case record.
enum Slot {
  // These numbers are the load-type positions that LoadCaseRecord's count, intsBefore and
  // realsBefore take. Only these seven slots are named and echoed here.
  forces = 1,
  enforced = 2,
  elementLoads = 3,
  prestress = 4,
  pressure = 8,
  accel = 9,
  layerStress = 10
};

// One slot of load case c: its item count and the positions after which its integer and real
// words start in ildat and rldat.
struct SlotItems {
  I32 count, ipos, rpos;
};
// Item k (from 1) of slot s through the view of its load type.
template <template <class, class> class V>
V<const I32, const double> itemOf(const Model &m, const SlotItems &s, I32 k) {
  // Hands both word arrays and both bases to loadItem. One helper therefore serves the node,
  // acceleration, element-load, pressure and layer-stress items; prestress items are read with a
  // walker instead.
  return loadItem<V>(m.ildat, m.rldat, s.ipos, s.rpos, k);
}
// Reads the load-case record once per slot. A slot whose count is 0 makes loadCase skip its
// heading as well.
SlotItems slotOf(const Model &m, I32 c, int t) {
  const LoadCaseRecord lc = m.loadCase(c);
  return {lc.count(t), lc.intsBefore(t), lc.realsBefore(t)};
}

// User id of an element index over all element families (0: all elements), and of a shell
// index within the shells.
I32 elementId(const Model &m, I32 e) {
  // An index below 1 prints as 0 without calling idAll. Acceleration and element-load items use
  // this for a load on all elements.
  return e >= 1 ? m.idAll(e) : 0;
}
// Pressure and layer-stress items count within the shells, so they go through idsh and not idAll.
I32 shellId(const Model &m, I32 s) {
  return m.idsh(s);
}

// Nodal forces and enforced displacements: node, dof and value per item.
void nodalItems(const Model &m, const SlotItems &s) {
  // Same layout as the acceleration and prestress rows: id in eight columns, dof in five, then the
  // value in exponent form.
  static const Format line("(i8,2x,i5,10x,1p,d11.4)");
  for (I32 k = 1; k <= s.count; ++k) {
    const auto it = itemOf<NodeLoadItem>(m, s, k);
    fput(listing(), line, m.idnp(it.node()), it.dof(), it.value());
  }
}

// Prints the case header, then each non-empty slot in a fixed order: forces, acceleration, element
// loads, enforced displacements, prestress, pressure, layer stresses. This order differs from the
// slot numbers.
void loadCase(const Model &m, I32 c) {
  fput(listing(), "(/,/,'case no=',i5,5x,'  load set no=',i7)", c, m.lcset(c));
  if (const SlotItems s = slotOf(m, c, forces); s.count > 0) {
    fput(listing(), "(/,'   forces ',/,/,' node',5x,'direction ',5x,'amplitude')");
    nodalItems(m, s);
  }
  if (const SlotItems s = slotOf(m, c, accel); s.count > 0) {
    fput(listing(), "(/,'   accel ',/,/,' element',5x,'direction ',5x,'amplitude')");
    for (I32 k = 1; k <= s.count; ++k) {
      const auto it = itemOf<AccelItem>(m, s, k);
      fput(listing(), "(i8,2x,i5,10x,1p,d11.4)", elementId(m, it.element()), it.dof(), it.accel());
    }
  }
  if (const SlotItems s = slotOf(m, c, elementLoads); s.count > 0) {
    fput(listing(), "(/,'   pload  ',/,/,6x,' element',6x,'direction ',10x,'a          b  ',"
                    "'     pa       pb')");
    for (I32 k = 1; k <= s.count; ++k) {
      const auto it = itemOf<ElemLoadItem>(m, s, k);
      // k numbers the items within this case, and the element column is 0 for a load on all
      // elements.
      fput(listing(), "(i5,1x,i8,2x,i8,7x,4(1p,d11.4))", k, elementId(m, it.element()), it.dof(),
           it.a(), it.b(), it.pa(), it.pb());
    }
  }
  if (const SlotItems s = slotOf(m, c, enforced); s.count > 0) {
    fput(listing(), "(/,'   enforce displacements ',/,/,' node',7x,'direction ',10x,'amplitude')");
    nodalItems(m, s);
  }
  if (const SlotItems s = slotOf(m, c, prestress); s.count > 0) {
    fput(listing(), "(/,'   prestress  ',/,/,5x,'elmid',2x,'deck no.',7x,'prestress')");
    // Prestress items are walked, not indexed; each gives an element and n pairs of deck number
    // and value. Every pair prints on its own line under the same element id.
    PrestressItems walk(m.ildat.from(s.ipos), m.rldat.from(s.rpos), s.count);
    PrestressItem it;
    while (walk.next(it)) {
      const I32 e = elementId(m, it.e);
      for (I32 j = 1; j <= it.n; ++j)
        fput(listing(), "(i8,2x,i5,10x,1p,d11.4)", e, it.nums(j), it.vals(j));
    }
  }
  if (const SlotItems s = slotOf(m, c, pressure); s.count > 0) {
    fput(listing(), "(/,'  pressure  ',/,/,1('element ',4x,'pressure '))");
    for (I32 k = 1; k <= s.count; ++k) {
      const auto it = itemOf<PressureItem>(m, s, k);
      fput(listing(), "(i10,1x,1p,4d11.4)", shellId(m, it.shell()), it.pressure(1), it.pressure(2),
           it.pressure(3), it.pressure(4));
    }
  }
  if (const SlotItems s = slotOf(m, c, layerStress); s.count > 0) {
    fput(listing(), "(/,'  initial stress  ',/,/,' element',6x,'sig type ')");
    // The second heading line names four point/stress pairs, matching the four pairs printed for
    // each item below.
    fput(listing(), "(4(' intg.pnt ',4x,' sig ',2x))");
    for (I32 k = 1; k <= s.count; ++k) {
      const auto it = itemOf<LayerStressItem>(m, s, k);
      // Each item takes two lines: the shell id and stress component, then four integration points
      // with their stresses.
      fput(listing(), "(i5,5x,i5)", shellId(m, it.shell()), it.component());
      fput(listing(), "(4(i5,2x,f13.5))", it.point(1), it.stress(1), it.point(2), it.stress(2),
           it.point(3), it.stress(3), it.point(4), it.stress(4));
    }
  }
}

} // namespace

void echoana(const Model &m, const AnalysisControls &ac) {
  // Cases print in index order c = 1 .. nlcase; lcset turns the index into the user's set id.
  for (I32 c = 1; c <= m.cp->nlcase; ++c) loadCase(m, c);

  fput(listing(), "(/,'   analysis ',/,' method=0; load incremental method',/,"
                  "' method=1; arc length method',/,2('load case id',3x,'no. of incr.',3x,"
                  "'method '))");
  // Two cases per line: set id, increments, method.
  if (m.cp->nlcase > 0) {
    static const Format cases("(2(7x,i5,3x,7x,i5,3x,i5,2x))");
    const I32 n = m.cp->nlcase;
    // row holds at most two cases of three integers each, and the span passes only the filled
    // part. Example: nlcase = 3 gives k = 6 for c = 1, then k = 3 for c = 3.
    I32 row[6];
    for (I32 c = 1; c <= n; c += 2) {
      I64 k = 0;
      for (I32 d = c; d <= n && d < c + 2; ++d) {
        row[k++] = m.lcset(d);
        row[k++] = m.loadCase(d).increments();
        row[k++] = m.lcmeth(d);
      }
      fput(listing(), cases, Span<const I32>(row, k));
    }
  }

  // Any kanal other than 0, 1 and 2, for example -1, prints as linear. kanal is also printed as a
  // number below.
  switch (ac.kanal) {
  case 2:
    lput(listing(), "** material & geometory nonlinear**");
    break;
  case 1:
    lput(listing(), "** material nonlinear & p-delta **");
    break;
  case 0:
    lput(listing(), "** material nonlinear only **");
    break;
  default:
    lput(listing(), " ** linear **");
    break;
  }
  // The iteration count and both tolerances print for every kind of analysis.
  fput(listing(),
       "(5x,' niter =',i5,5x,' kanal =',i5,/,/,5x,' rtold =',1p,d11.4,5x,' rtolp =',"
       "1p,d11.4)",
       ac.niter, ac.kanal, ac.rtold, ac.rtolp);
}

} // namespace tamos
