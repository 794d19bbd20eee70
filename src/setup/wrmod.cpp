// The model file: its name, header and counts (wrmodel), the model records (wrmodn) and the
// load records (wrmodc).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/fortfmt.hpp"
#include "common/runfiles.hpp"
#include "common/stop.hpp"
#include "common/text.hpp"
#include "setup/echo.hpp"

namespace tamos {

namespace {

using I32 = std::int32_t;
using I64 = std::int64_t;

// Integer records have ten 8-wide fields to a line, and a longer list goes on over further lines.
const Format &intLine() {
  static const Format f("(10i8)");
  return f;
}
// Real records have six e15.8 fields to a line.
const Format &realLine() {
  static const Format f("(6e15.8)");
  return f;
}

// For each property it writes the id with its integer words, then its vector. It then writes
// either its reals or, for a fibre beam, the records of its blocks and decks.
void properties(LineSink &out, const Model &m) {
  static const Format vector("(3e15.6)");
  for (I32 p = 1; p <= m.cp->nptab; ++p) {
    const PropRecord pr = m.prop(p);
    fput(out, intLine(), m.idpro(p), pr.ints());
    fput(out, vector, pr.vvec());
    if (pr.kind().type != ElemType::fibreBeam) {
      fput(out, realLine(), pr.reals());
      continue;
    }
    // A fibre section: its block records (blocks, then decks) after the record offset.
    const I64 first = pr.word(PropInt::FirstBlock);
    // The records run from first+1 to first+Blocks+Decks. For example, first 10 with 3 blocks and
    // 1 deck gives records 11 to 14.
    for (I64 b = first + 1; b <= first + pr.word(PropInt::Blocks) + pr.word(PropInt::Decks); ++b) {
      fput(out, realLine(), m.blockReals(b).row());
      fput(out, intLine(), m.block(b).words());
    }
  }
}

// The /sets switches as one integer: their six single digits, dof 1 the most significant.
I32 setsCode(const RunBlocks &rb) {
  // For example, switches {1,1,1,0,0,0} give 111000.
  I32 code = 0;
  for (I32 d : rb.isets) code = 10 * code + d;
  return code;
}

} // namespace

// Writes the title, then nodes, elements, quadratic-beam records, shells, supports, properties and
// materials, in that fixed order.
void wrmodn(LineSink &out, const Model &m, const RunBlocks &rb) {
  // The title fills one fixed 72-character field.
  fput(out, "(a72)", std::string_view(rb.title.data(), rb.title.size()));

  static const Format node("(i8,3e15.6)");
  // Each node line holds its external id and three coordinates.
  for (I32 n = 1; n <= m.cp->numnp; ++n) fput(out, node, m.idnp(n), m.xyz(n));

  for (I32 k = 1; k <= m.cp->numel; ++k)
    fput(out, intLine(), m.idel(k), m.elementNodes(k), m.elementRef(k).property(),
         m.elementRef(k).stateRow());
  for (I32 j = 1; j <= m.cp->numqb; ++j)
    fput(out, intLine(), m.idqb(j), m.qbeamNodes(j), m.qbeamRef(j).property(),
         m.qbeamRef(j).stateRow());
  // In shell records the property comes before the nodes, unlike the element records above.
  for (I32 j = 1; j <= m.cp->numels; ++j)
    fput(out, intLine(), m.idsh(j), m.shellRef(j).property(), m.shellNodes(j));

  // All supports in one list, five records to a line.
  if (m.cp->numspc > 0) fput(out, intLine(), m.ispc.sub(0, 2 * static_cast<I64>(m.cp->numspc)));

  properties(out, m);

  // Each material takes a line with its id and type, then its real row.
  for (I32 i = 1; i <= m.cp->nmtab; ++i) {
    fput(out, intLine(), m.idmat(i), m.mtype(i));
    fput(out, realLine(), m.material(i).row());
  }
}

void wrmodc(LineSink &out, const Model &m) {
  // The header holds the case count, then llcase, mxild and mxrld.
  fput(out, intLine(), m.cp->nlcase, m.cp->llcase, m.cp->mxild, m.cp->mxrld);
  static const Format nodal("(2i8,e15.6)");
  static const Format element("(2i8,4e15.6)");
  static const Format count("(i8)");
  static const Format shell("(i8,4e15.6)");
  for (I32 c = 1; c <= m.cp->nlcase; ++c) {
    const LoadCaseRecord lc = m.loadCase(c);
    // Only the counts of slots 1, 2, 3, 4 and 8 are written.
    fput(out, intLine(), m.lcset(c), lc.increments(), lc.count(1), lc.count(2), lc.count(3),
         lc.count(4), lc.count(8));

    // Nodal forces (slot 1) and enforced displacements (slot 2): node, dof, value.
    for (int t = 1; t <= 2; ++t) {
      // Slots 1 and 2 share one item layout. Item k is found from the slot's integer and real
      // offsets.
      for (I32 k = 1; k <= lc.count(t); ++k) {
        const auto it =
            loadItem<NodeLoadItem>(m.ildat, m.rldat, lc.intsBefore(t), lc.realsBefore(t), k);
        // The stored node index is written as its external id.
        fput(out, nodal, m.idnp(it.node()), it.dof(), it.value());
      }
    }
    // Element loads (slot 3): element, direction, four reals.
    for (I32 k = 1; k <= lc.count(3); ++k) {
      const auto it =
          loadItem<ElemLoadItem>(m.ildat, m.rldat, lc.intsBefore(3), lc.realsBefore(3), k);
      fput(out, element, m.idAll(it.element()), it.dof(), it.a(), it.b(), it.pa(), it.pb());
    }
    // Prestress (slot 4): the number of pairs, then one record per pair.
    PrestressItems walk(m.ildat.from(lc.intsBefore(4)), m.rldat.from(lc.realsBefore(4)),
                        lc.count(4));
    PrestressItem it;
    // The loop ends when next returns false.
    while (walk.next(it)) {
      const I32 e = m.idAll(it.e);
      fput(out, count, it.n);
      // Each pair uses the nodal format, with the element's id in the first field.
      for (I32 j = 1; j <= it.n; ++j) fput(out, nodal, e, it.nums(j), it.vals(j));
    }
    // Pressure (slot 8): shell, four reals.
    for (I32 k = 1; k <= lc.count(8); ++k) {
      const auto it =
          loadItem<PressureItem>(m.ildat, m.rldat, lc.intsBefore(8), lc.realsBefore(8), k);
      fput(out, shell, m.idsh(it.shell()), it.pressure(1), it.pressure(2), it.pressure(3),
           it.pressure(4));
    }
  }
}

void wrmodel(const std::string &deckText, const Model &m, RunBlocks &rb, std::int32_t mxcels,
             std::int32_t numcel, std::int32_t numns) {
  // The name is the deck text cut to the length lentrim returns for at most 128 characters, plus
  // the model suffix.
  const std::string name = deckText.substr(0, static_cast<size_t>(lentrim(deckText, 128))) +
                           std::string(kModelFileSuffix);
  // The field is blank-filled and the name copied in without a terminator, cut to the field's size
  // if longer.
  rb.modelFile.fill(' ');
  name.copy(rb.modelFile.data(), std::min(name.size(), rb.modelFile.size()));
  TextUnit unit;
  // A failed open stops the run on the screen, naming the file and the cause.
  if (!unit.openWrite(name))
    stopRunWithCure(StopTo::screen,
                    " ** file error: cannot write the model file " + name + ": " + unit.whyNot(),
                    fileCure(unit.errNot(), name, true));

  fput(unit, "(2i5,2x,a8)", rb.hdr0, rb.hdr31,
       std::string_view(rb.edition.data(), rb.edition.size()));
  // Twenty counts in fixed positions. Positions 17 to 19 are written as 0, and the last is the
  // sets code.
  const I32 counts[20] = {m.cp->numnp,
                          m.cp->numel,
                          m.cp->numspc,
                          numcel,
                          m.cp->lpint,
                          m.cp->nptab,
                          m.cp->lmreal,
                          m.cp->nmtab,
                          m.cp->numsec,
                          mxcels,
                          m.cp->lpreal,
                          m.cp->numels,
                          m.cp->lshsta,
                          m.cp->nthtab,
                          numns,
                          m.cp->numqb,
                          0,
                          0,
                          0,
                          setsCode(rb)};
  // Twenty counts make two full lines of ten.
  fput(unit, intLine(), Span<const I32>(counts));
  // The model records, then the load records, follow the counts in this order before the file is
  // closed.
  wrmodn(unit, m, rb);
  wrmodc(unit, m);
  unit.close();
}

} // namespace tamos
