// Prestress: initial stresses and strains written straight into the committed state of fibre
// sections, elastic beams and trusses; the next force pass turns them into internal forces.
#include <algorithm>
#include <cstdlib>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "element/element.hpp"
#include "element/vecaxes.hpp"
#include "material/matkinds.hpp"
#include "setup/sections.hpp"

namespace tamos {

namespace {

constexpr std::int32_t kFibre = code(ElemType::fibreBeam), kBeam = code(ElemType::elasticBeam),
                       kTruss = code(ElemType::truss), kTruss2 = code(ElemType::linkTruss);

// Per-element facts gathered once for each item: its type code, the first row of its saved state
// (w), the number of points per cell (np) and its property index.
struct Elem {
  std::int32_t type = 0, w = 0, np = 1;
  std::int64_t p = 0; // property
};

Elem element(const Model &m, std::int32_t e) {
  Elem x;
  x.p = m.ref(e).property();
  x.w = m.ref(e).stateRow();
  x.type = m.prop(x.p).type();
  // Elements numbered up to numel get one point per cell and all others get two. np is the stride
  // between consecutive cells in the state rows that loadRecord and listItems address.
  x.np = e <= m.cp->numel ? 1 : 2;
  return x;
}

// The section's block or deck count, by the sign of an item's record selector.
std::int32_t records(const Model &m, std::int64_t p, bool decks) {
  return m.prop(p).word(decks ? PropInt::Decks : PropInt::Blocks);
}

// Record r (1-based over isblk) of a section: its cells and its first-cell offset and material.
struct Record {
  std::int32_t cells, c0, mat;
};

Record record(const Model &m, std::int64_t r) {
  const BlockRecord w = m.block(r);
  return {static_cast<std::int32_t>(w.cells()), w.firstCell(), w.material()};
}

Span<const double> matRow(const Model &m, std::int64_t mat) {
  return m.material(mat).row();
}

// Whether an item cannot be applied; its message is then written.
bool refused(const Model &m, const PrestressItem &it, const Elem &x) {
  const std::int32_t id = m.idAll(it.e);
  switch (x.type) {
  case kFibre: {
    if (it.m == 0) return false;
    const bool decks = it.m > 0;
    const std::int32_t have = records(m, x.p, decks);
    for (std::int32_t b : it.nums)
      if (b < 1 || b > have) {
        fput(listing(),
             "(' ** error ** prestress of element id=',i8,': ',a,i6,' is not in its section')", id,
             decks ? "deck" : "block", b);
        return true;
      }
    return false;
  }
  case kBeam:
    if (it.m < 0) {
      fput(listing(),
           "(' ** error ** prestress of element id=',i8,': elastic beam with',i6,"
           "' pairs: give the components with a positive count')",
           id, it.m);
      return true;
    }
    if (it.m > 0)
      for (std::int32_t c : it.nums)
        if (c < 1 || c > 6) {
          fput(listing(),
               "(' ** error ** prestress of element id=',i8,': component',i6,' is not 1 to 6')", id,
               c);
          return true;
        }
    return false;
  case kTruss:
  case kTruss2:
    if (it.n > 1) {
      fput(listing(),
           "(' ** error ** prestress of element id=',i8,': a truss takes one stress, not',i6)", id,
           it.n);
      return true;
    }
    return false;
  default:
    fput(listing(), "('invalid element type ** perhaps scalar elem.',/,' elid=',i8)", id);
    fput(listing(),
         "(' ** /pres: element id',i8,' is a ',a,' (property id',i8,'), which takes no',"
         "' prestress: only trusses (/gtru), elastic beams (/prop, /gpro) and fibre beams',"
         "' (/sect) do; leave it out of the range of the /pres card (columns 11-40)')",
         id, kindOf(x.type).name, m.idpro(x.p));
    // Steps back from the item's first number to the start of its item record, so the offending
    // card can be listed.
    putCardLine(m.lines, CardLines::items,
                itemRecord(m, kSlotPrestress, it.nums.data() - (PrestressItem::FirstNumber - 1)));
    return true;
  }
}

// Adds stress s and strain e to the axial components of every cell point of record r.
void loadRecord(Analysis &an, const Elem &x, const Record &rec, double s, double e) {
  // Each row is w + (c0 + i - 1) * np + q. For example, w = 100, c0 = 3, np = 2, i = 1 and q = 2
  // give row 108. The values are added, not stored, so several items on one cell add up.
  for (std::int32_t i = 1; i <= rec.cells; ++i)
    for (std::int32_t q = 1; q <= x.np; ++q) {
      const std::int64_t row = x.w + std::int64_t{rec.c0 + i - 1} * x.np + q;
      an.cells().stress(row)(CellComp::Axial) += s;
      an.cells().strain(row)(CellComp::Axial) += e;
    }
}

// With m = 0, the single value goes to every block, which are records first+1 to first+Blocks.
// Otherwise each listed number picks its own value. Decks sit after the blocks: with first = 40
// and Blocks = 3, deck 2 is record 45 and block 2 is record 42.
void applyFibre(const Model &m, Analysis &an, const PrestressItem &it, const Elem &x, double rm) {
  const std::int64_t first = m.prop(x.p).word(PropInt::FirstBlock);
  const std::int32_t nrec = it.m == 0 ? m.prop(x.p).word(PropInt::Blocks) : it.n;
  for (std::int32_t k = 1; k <= nrec; ++k) {
    std::int64_t r = 0;
    double s = 0;
    if (it.m == 0) {
      r = first + k;
      s = it.vals(1) * rm;
    } else {
      r = first + (it.m > 0 ? m.prop(x.p).word(PropInt::Blocks) : 0) + it.nums(k);
      s = it.vals(k) * rm;
    }
    const Record rec = record(m, r);
    const Span<const double> row = matRow(m, rec.mat);
    // Cells of a material without stiffness take neither stress nor strain.
    if (row(MatReal::Modulus) <= 1e-16) continue;
    loadRecord(an, x, rec, s, psstrn(s, m.mtype(rec.mat), row));
  }
}

// With m = 0, the value is an axial force and becomes the strain force/(E*A). Otherwise the listed
// components form a force vector f. dmatbm builds the 6x6 section matrix from E, G and the
// property reals, and gausol solves it against f. The resulting deformations are added to the
// element's rod row.
void applyBeam(const Model &m, Analysis &an, const PrestressItem &it, const Elem &x, double rm) {
  const std::int64_t mat = m.prop(x.p).material();
  const double e = matRow(m, mat)(MatReal::Modulus), g = matRow(m, mat)(MatReal::ShearModulus);
  const Span<const double> w = m.prop(x.p).reals();
  const Span<double> rod = an.rodRow(x.w);
  if (it.m == 0) {
    // A beam without axial rigidity takes no axial prestrain.
    if (e * w(PropReal::Area) != 0)
      rod(RodReal::Axial) += it.vals(1) * rm / (e * w(PropReal::Area));
    return;
  }
  double f[12] = {};
  // Components that are not listed stay 0. A component listed twice keeps its last value.
  for (std::int32_t k = 1; k <= it.n; ++k) f[it.nums(k) - 1] = it.vals(k) * rm;
  Mat<6, 6> d;
  dmatbm(d, e, g, w);
  double det = 0;
  std::int32_t err = 0;
  gausol(6, Span<double>(d.v), 12, Span<double>(f), 6, 1, 1e-6, det, err);
  for (int i = 0; i < 6; ++i) rod[i] += f[i];
}

// An element without a material, or whose modulus is at most 1e-16, is left unloaded without a
// message. Otherwise stress s and strain s/E go to the first entry of the truss row.
void applyTruss(const Model &m, Analysis &an, const PrestressItem &it, const Elem &x, double rm) {
  const std::int64_t mat = m.prop(x.p).material();
  if (mat <= 0) return;
  const double e = matRow(m, mat)(MatReal::Modulus);
  if (e <= 1e-16) return;
  const double s = it.vals(1) * rm;
  const TrussRow row = an.trussRow(x.w);
  row.stress(1) += s;
  row.strain(1) += s / e;
}

// The listing of kdebug > 0: every item by its kind, after all items are applied.
void listItems(const Model &m, const Analysis &an, const LoadSlot &items) {
  lput(listing(), " ** prestress ***");
  static const Format head("(' ielem=',i8,' block(deck) no.=',i5)");
  static const Format beam("(' ielem=',i8,6(:,' comp no=',i3,' force=',e12.4))");
  static const Format truss("(' ielem=',i8,' pstr=',1p,e12.4)");
  PrestressItems walk(items.items, items.values, items.count);
  PrestressItem it;
  while (walk.next(it)) {
    const Elem x = element(m, it.e);
    switch (x.type) {
    case kFibre: {
      const std::int64_t first = m.prop(x.p).word(PropInt::FirstBlock);
      const std::int32_t nrec = it.m == 0 ? 1 : it.n;
      for (std::int32_t k = 1; k <= nrec; ++k) {
        const std::int32_t b = it.nums(k);
        // Skips the numbers that refused turned away, so the record index below stays inside the
        // section.
        if (it.m != 0 && (b < 1 || b > records(m, x.p, it.m > 0))) continue;
        const std::int64_t r =
            it.m == 0 ? first + 1 : first + (it.m > 0 ? m.prop(x.p).word(PropInt::Blocks) : 0) + b;
        const Record rec = record(m, r);
        fput(listing(), head, it.e, b);
        // The axial stresses of the record's cells at station 1, five a line.
        static const Format first5("('sigi=',5e11.4)");
        static const Format next5("(5e11.4)");
        // The stresses are buffered five at a time and flushed when the buffer is full or at the
        // record's last cell. Only the first line carries the prefix.
        double five[5];
        std::int32_t n = 0;
        bool started = false;
        for (std::int32_t i = 1; i <= rec.cells; ++i) {
          const std::int64_t row = x.w + std::int64_t{rec.c0 + i - 1} * x.np + 1;
          five[n++] = an.cells().stress(row)(CellComp::Axial);
          if (n == 5 || i == rec.cells) {
            fput(listing(), started ? next5 : first5, Span<const double>(five, n));
            started = true;
            n = 0;
          }
        }
      }
      break;
    }
    case kBeam: {
      // Pairs of component and value after the element.
      FmtArg args[13];
      // At most six component/value pairs fit the format, hence 13 arguments with the element.
      const std::int32_t n = std::min(it.n, 6);
      args[0] = fmtArg(it.e);
      for (std::int32_t k = 0; k < n; ++k) {
        // This loop counts from 0 with [], where the other loops count from 1 with ().
        args[1 + 2 * k] = fmtArg(it.nums[k]);
        args[2 + 2 * k] = fmtArg(it.vals[k]);
      }
      fwriteArgs(listing(), beam, std::span<const FmtArg>(args, 1 + 2 * n));
      break;
    }
    case kTruss:
    case kTruss2:
      fput(listing(), truss, it.e, it.vals(1));
      break;
    default:
      break;
    }
  }
}

} // namespace

// Strain is stress over modulus only for material kinds marked as taking prestrain, and 0
// otherwise. For example, 10 over 200000 gives 5e-5.
double psstrn(double stress, std::int32_t mtype, Span<const double> row) {
  return materialKind(mtype).prestrain ? stress / row(MatReal::Modulus) : 0.0;
}

void psload(const Model &m, Analysis &an, std::int32_t nincr, const LoadSlot &items,
            std::int32_t &ierr, Trace tr) {
  ierr = 0;
  // Each call applies 1/nincr of every value. With nincr = 4, a value of 100 adds 25 per call, so
  // the full value is reached after four increments.
  const double rm = 1.0 / nincr;
  PrestressItems walk(items.items, items.values, items.count);
  PrestressItem it;
  while (walk.next(it)) {
    const Elem x = element(m, it.e);
    if (refused(m, it, x)) {
      ++ierr;
      continue;
    }
    switch (x.type) {
    case kFibre:
      applyFibre(m, an, it, x, rm);
      break;
    case kBeam:
      applyBeam(m, an, it, x, rm);
      break;
    // Only trusses reach this branch, because refused turns away every type other than fibre
    // beams, elastic beams and trusses.
    default:
      applyTruss(m, an, it, x, rm);
      break;
    }
  }
  if (tr.at(1)) listItems(m, an, items);
}

} // namespace tamos
