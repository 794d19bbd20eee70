// Readers of the load cards: /forc and /endi, /ploa, /pres, /sufl, /stra, /cree, /stre and
// /acce. Each card names a load set and a range of node or element ids and stands for one load
// item per id; a block's items follow the items already stored and end sorted by load set id.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cardmsgs.hpp"
#include "common/fields.hpp"
#include "common/fortfmt.hpp"
#include "common/stop.hpp"
#include "common/units.hpp"
#include "deck/loadsort.hpp"
#include "deck/reader.hpp"

namespace tamos {

namespace {

// The items of one keyword block: block item k (from 1) is load item p + k of the tables, p
// being the number of items stored before the block.
class Block {
public:
  Block(DeckState &s, const char *kw) : m_(s.m), kw_(kw), p_(s.c.items) {}

  std::int32_t count() const { return n_; }
  std::int32_t lset(std::int32_t k) const { return m_.lsetno(p_ + k); }
  // The deck line of the card of block item k (0 when not known).
  std::int64_t line(std::int32_t k) const {
    return cardLine(m_.lines, CardLines::items, static_cast<std::int64_t>(p_) + k);
  }
  // Block item k through the view of its load type.
  template <template <class, class> class V> V<std::int32_t, double> item(std::int32_t k) const {
    const std::int64_t e = static_cast<std::int64_t>(p_) + k;
    return {m_.ildat.from(m_.ildpnt(e)), m_.rldat.from(m_.rldpnt(e)), 1};
  }

  // Appends an item of load type V with its words 0 and returns its view, for the reader to
  // fill in.
  template <template <class, class> class V>
  V<std::int32_t, double> add(const Card &card, std::int32_t lset) {
    using View = V<std::int32_t, double>;
    const std::int32_t iwords[View::kInts] = {};
    const double rwords[View::kReals] = {};
    add(card, lset, iwords, rwords);
    return item<V>(n_);
  }

  // Appends an item after the block's last one; the entries after it then hold the words used.
  // `card` is the card the item comes from.
  void add(const Card &card, std::int32_t lset, std::span<const std::int32_t> iwords,
           std::span<const double> rwords) {
    const std::int64_t e = static_cast<std::int64_t>(p_) + n_ + 1;
    const auto ni = static_cast<std::int64_t>(iwords.size());
    const auto nr = static_cast<std::int64_t>(rwords.size());
    // The pre-scan sized the tables from the same cards; running past them means the two passes
    // disagree.
    if (e + 1 > m_.lsetno.size() || e + 1 > m_.ildpnt.size() || e + 1 > m_.rldpnt.size() ||
        m_.ildpnt(e) + ni > m_.ildat.size() || m_.rldpnt(e) + nr > m_.rldat.size())
      stopRun(StopTo::both,
              {fstr("(' ** error ** /',a,': more load items than the pre-scan counted')", kw_)});
    const std::int64_t ip = m_.ildpnt(e), rp = m_.rldpnt(e);
    m_.lsetno(e) = lset;
    for (std::int64_t j = 0; j < ni; ++j) m_.ildat(ip + j + 1) = iwords[static_cast<size_t>(j)];
    for (std::int64_t j = 0; j < nr; ++j) m_.rldat(rp + j + 1) = rwords[static_cast<size_t>(j)];
    m_.ildpnt(e + 1) = static_cast<std::int32_t>(ip + ni);
    m_.rldpnt(e + 1) = static_cast<std::int32_t>(rp + nr);
    if (m_.lines != nullptr) m_.lines->set(CardLines::items, e, card.line);
    ++n_;
  }

  // Orders the block's items by load set id. The items' words are rewritten contiguously in
  // the new order from the block's first offsets, and the position entries with them, so that
  // items of different widths move as whole items.
  void sort() {
    if (n_ < 2) return;
    const auto n = static_cast<size_t>(n_);
    std::vector<std::int32_t> ids(n), order(n);
    for (size_t k = 0; k < n; ++k) {
      ids[k] = lset(static_cast<std::int32_t>(k) + 1);
      order[k] = static_cast<std::int32_t>(k) + 1;
    }
    bool moved = false;
    sortBySet(Span<std::int32_t>(ids), [&](std::int64_t i, std::int64_t j) {
      std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
      moved = true;
    });
    if (!moved) return;
    std::vector<std::int32_t> iwords, ilen(n);
    std::vector<double> rwords;
    std::vector<std::int32_t> rlen(n);
    for (size_t k = 0; k < n; ++k) {
      const std::int64_t e = p_ + order[k];
      for (std::int32_t w = m_.ildpnt(e) + 1; w <= m_.ildpnt(e + 1); ++w)
        iwords.push_back(m_.ildat(w));
      for (std::int32_t w = m_.rldpnt(e) + 1; w <= m_.rldpnt(e + 1); ++w)
        rwords.push_back(m_.rldat(w));
      ilen[k] = m_.ildpnt(e + 1) - m_.ildpnt(e);
      rlen[k] = m_.rldpnt(e + 1) - m_.rldpnt(e);
    }
    std::vector<std::int64_t> lines(n);
    if (m_.lines != nullptr)
      for (size_t k = 0; k < n; ++k) lines[k] = m_.lines->of(CardLines::items, p_ + order[k]);
    std::int32_t ip = m_.ildpnt(p_ + 1), rp = m_.rldpnt(p_ + 1);
    size_t iw = 0, rw = 0;
    for (size_t k = 0; k < n; ++k) {
      const std::int64_t e = p_ + static_cast<std::int64_t>(k) + 1;
      if (m_.lines != nullptr) m_.lines->set(CardLines::items, e, lines[k]);
      m_.lsetno(e) = ids[k];
      m_.ildpnt(e) = ip;
      m_.rldpnt(e) = rp;
      for (std::int32_t w = 0; w < ilen[k]; ++w) m_.ildat(++ip) = iwords[iw++];
      for (std::int32_t w = 0; w < rlen[k]; ++w) m_.rldat(++rp) = rwords[rw++];
    }
  }

private:
  Model &m_;
  const char *kw_;
  std::int32_t p_;
  std::int32_t n_ = 0;
};

// The load set id and the id range of columns 1-40, common to every load card. The readers keep
// a copy of each card: a continuation card read after it reuses the stream's buffer, and the
// items name the card's line.
struct RangeCard {
  std::int32_t lset;
  Range r;
};

// A card whose range makes no item is warned about (noItems), naming the block's keyword.
RangeCard rangeCard(FieldCursor &f, const Card &c, const CardStream &in) {
  RangeCard rc;
  rc.lset = f.i(10);
  const std::int32_t from = f.i(10), to = f.i(10), step = f.i(10);
  rc.r = makeRange(from, to, step, ToDefault::whenZero);
  if (rc.r.items() == 0) noItems(c, keywordKind(in.block()).name, rc.r);
  return rc;
}

std::int32_t itemId(const Range &r, std::int64_t k) {
  return static_cast<std::int32_t>(r.id(k));
}

// The next real field of a card whose layout gives it implied decimals. A value written without
// a decimal point reads 10^-implied times what it shows (10000 on /forc reads 1.0): as the
// layout says, and a common slip, so the screen and the listing get a warning that names the
// line and the field. The value is read all the same.
double impliedReal(FieldCursor &f, const Card &c, int width, int implied, const char *what) {
  const int col = f.column();
  bool scaled = false;
  const double v = f.r(width, implied, &scaled);
  if (scaled && v != 0) {
    std::string shown;
    for (const char ch : c.cols(col, col + width - 1))
      if (ch != ' ') shown.push_back(ch);
    const std::string cols = std::to_string(col) + "-" + std::to_string(col + width - 1);
    fput(screenAndListing(),
         "(' ** warning ** line',i8,', columns ',a,' (',a,'): ',a,' has no decimal point',"
         "' and reads',1pe12.4,' with its',i2,' implied decimals')",
         c.line, cols, what, shown, v, implied);
  }
  return v;
}

// Directions of nodal and element loads: translations x, y, z and rotations about x, y, z.
bool dirValid(std::int32_t dir) {
  return dir >= 1 && dir <= 6;
}

void badDirection(DeckState &s, const Card &c, std::int32_t lset, std::int32_t id,
                  std::int32_t dir) {
  lput(listing(), "** error invalid direction");
  fput(listing(), "('lset=',i8,' elem id=',i8,' direction=',i3)", lset, id, dir);
  fput(listing(),
       "(' ** direction ',i0,' (columns 41-50) is not 1 to 6: 1, 2, 3 along x, y, z; 4, 5, 6',"
       "' about them')",
       dir);
  putCardLine(c.line);
  ++s.ierr;
}

// Title lines of a load table: a blank line, the title, a blank line and the heading (a layout).
void tableHead(std::string_view title, std::string_view heading) {
  fput(listing(), "(/,a,/)", title);
  fput(listing(), heading);
}

// The rows that a load table lists of the items of one card: a range card over a gap of ids
// (whose items the load-set resolution refuses) would otherwise list a row for every id. The
// rows of a card differ in their id alone.
constexpr int kTableRowsPerCard = 1000;

// /stra and /cree share their layout and differ in their listing only.
struct CellLoadText {
  const char *kw;
  const char *itemLine;
  const char *title;
  const char *heading;
  const char *row;
};

std::int32_t readCellLoad(CardStream &in, DeckState &s, std::int32_t ncard, const CellLoadText &t) {
  Block b(s, t.kw);
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card c = in.next();
    FieldCursor f(c);
    const RangeCard rc = rangeCard(f, c, in);
    const std::int32_t mid = f.i(10);
    const double value = f.r(10);
    double coef = f.r(10);
    if (coef <= 0) coef = 1.0;
    for (std::int64_t k = 0; k < rc.r.items(); ++k) {
      const auto it = b.add<CellLoadItem>(c, rc.lset);
      it.element() = itemId(rc.r, k);
      it.material() = mid;
      it.strain() = value;
      it.coef() = coef;
    }
  }
  auto list = [&](CardMessages &rows, const char *kind, const char *line, std::int32_t k) {
    rows.put(b.line(k), kind, [&](LineSink &out) {
      const auto it = b.item<CellLoadItem>(k);
      fput(out, line, b.lset(k), it.element(), it.material(), it.strain(), it.coef());
    });
  };
  {
    CardMessages rows(kTableRowsPerCard);
    for (std::int32_t k = 1; k <= b.count(); ++k) list(rows, "item lines", t.itemLine, k);
  }
  b.sort();
  tableHead(t.title, t.heading);
  CardMessages rows(kTableRowsPerCard);
  for (std::int32_t k = 1; k <= b.count(); ++k) list(rows, "table rows", t.row, k);
  return b.count();
}

} // namespace

// /forc and /endi: per item the node id and direction, and the value (4 implied decimals).
std::int32_t rdforc(CardStream &in, DeckState &s, std::int32_t ncard) {
  Block b(s, "forc or /endi");
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card c = in.next();
    FieldCursor f(c);
    const RangeCard rc = rangeCard(f, c, in);
    const std::int32_t dir = f.i(10);
    const double value = impliedReal(f, c, 10, 4, "load value");
    if (!dirValid(dir)) badDirection(s, c, rc.lset, rc.r.from, dir);
    for (std::int64_t k = 0; k < rc.r.items(); ++k) {
      const auto it = b.add<NodeLoadItem>(c, rc.lset);
      it.node() = itemId(rc.r, k);
      it.dof() = dir;
      it.value() = value;
    }
  }
  b.sort();
  return b.count();
}

// /ploa: a load from the fraction a to the fraction b of the element, pa at a and pb at b.
std::int32_t rdploa(CardStream &in, DeckState &s, std::int32_t ncard) {
  Block b(s, "ploa");
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card c = in.next();
    FieldCursor f(c);
    const RangeCard rc = rangeCard(f, c, in);
    const std::int32_t dir = f.i(10);
    const double pa = f.r(10);
    double pb = f.r(10), a = f.r(10), bb = f.r(10);
    if (!dirValid(dir)) badDirection(s, c, rc.lset, rc.r.from, dir);
    // A card that gives pa alone loads the whole element uniformly.
    if (a <= 0 && bb <= 0 && pb == 0) {
      pb = pa;
      bb = 1.0;
    }
    if (!(a >= 0 && a < bb && bb <= 1)) {
      lput(listing(), "**  distribution pattern invalid (0<=a<b<=1) ");
      fput(listing(), "(' a=',f10.2,' b=',f10.2)", a, bb);
      putCardLine(c.line);
      ++s.ierr;
    }
    for (std::int64_t k = 0; k < rc.r.items(); ++k) {
      const auto it = b.add<ElemLoadItem>(c, rc.lset);
      it.element() = itemId(rc.r, k);
      it.dof() = dir;
      it.a() = a;
      it.b() = bb;
      it.pa() = pa;
      it.pb() = pb;
    }
  }
  b.sort();
  return b.count();
}

// /pres: a signed number n of (value, code) pairs, three on the card and four on each
// continuation card. An item holds the element id, n and the codes, and the values.
std::int32_t rdpres(CardStream &in, DeckState &s, std::int32_t ncard) {
  Block b(s, "pres");
  std::vector<std::int32_t> iw;
  std::vector<double> rw;
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card c = in.next();
    FieldCursor f(c);
    const RangeCard rc = rangeCard(f, c, in);
    const std::int32_t n = f.i(10);
    const std::int64_t m = std::max<std::int64_t>(std::abs(static_cast<std::int64_t>(n)), 1);
    iw.assign(PrestressItem::FirstNumber - 1, 0);
    rw.clear();
    for (std::int64_t k = 0; k < std::min<std::int64_t>(m, 3); ++k) {
      rw.push_back(f.r(10));
      iw.push_back(std::max(f.i(10), 1));
    }
    for (std::int64_t first = 4; first <= m; first += 4) {
      FieldCursor g(in.next());
      for (std::int64_t k = first; k < first + 4 && k <= m; ++k) {
        rw.push_back(g.r(10));
        iw.push_back(g.i(10));
      }
    }
    iw[PrestressItem::Count - 1] = n;
    if (n == 0) iw[PrestressItem::FirstNumber - 1] = 0;
    for (std::int64_t k = 0; k < rc.r.items(); ++k) {
      iw[PrestressItem::Element - 1] = itemId(rc.r, k);
      b.add(c, rc.lset, iw, rw);
    }
  }
  b.sort();
  return b.count();
}

// /sufl: pressures p1 to p4 on a shell, given on a continuation card when the flag is set.
std::int32_t rdsufl(CardStream &in, DeckState &s, std::int32_t ncard) {
  Block b(s, "sufl");
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card c = in.next();
    FieldCursor f(c);
    const RangeCard rc = rangeCard(f, c, in);
    double p[4];
    p[0] = f.r(10);
    const bool flag = intAt(c, 71, 5) != 0;
    if (flag) {
      FieldCursor g(in.next());
      for (int k = 1; k < 4; ++k) p[k] = g.r(10);
      g.noEffectI(10);
    } else {
      p[1] = p[2] = p[3] = p[0];
    }
    for (std::int64_t k = 0; k < rc.r.items(); ++k) {
      const auto it = b.add<PressureItem>(c, rc.lset);
      it.shell() = itemId(rc.r, k);
      for (int q = 1; q <= 4; ++q) it.pressure(q) = p[q - 1];
    }
  }
  b.sort();
  tableHead("  pressure  ", "(5x,'lset     element ',4x,'pressure ')");
  CardMessages rows(kTableRowsPerCard);
  for (std::int32_t k = 1; k <= b.count(); ++k) {
    rows.put(b.line(k), "table rows", [&](LineSink &out) {
      const auto it = b.item<PressureItem>(k);
      fput(out, "(i10,1x,i10,1x,1p,4e11.4)", b.lset(k), it.shell(), it.pressure(1), it.pressure(2),
           it.pressure(3), it.pressure(4));
    });
  }
  return b.count();
}

// /stra: cell strain loads.
std::int32_t rdstra(CardStream &in, DeckState &s, std::int32_t ncard) {
  static const CellLoadText text{
      "stra", "('lset,id,mid=',3i8,' strain,coef=',2f12.4)", "   strain(lsetsrt)  ",
      "(6x,' element',6x,'mid ',10x,'strain    coef')", "(i8,1x,i8,2x,i8,7x,1p,2e11.4)"};
  return readCellLoad(in, s, ncard, text);
}

// /cree: cell axial strain loads.
std::int32_t rdcree(CardStream &in, DeckState &s, std::int32_t ncard) {
  static const CellLoadText text{
      "cree", "('lset,elid,mid=',3i8,' creep,coef=',2f12.4)", "   creep(lsetsrt)  ",
      "(10x,' element',8x,'mid ',10x,'creep    coef')", "(i8,1x,i8,5x,i8,10x,1p,2e11.4)"};
  return readCellLoad(in, s, ncard, text);
}

// /stre: a stress component and four (in-plane point, stress) pairs on a second card, the
// stresses with 7 implied decimals.
std::int32_t rdstre(CardStream &in, DeckState &s, std::int32_t ncard) {
  Block b(s, "stre");
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card c = in.next();
    FieldCursor f(c);
    const RangeCard rc = rangeCard(f, c, in);
    const std::int32_t comp = f.i(10);
    // The component and the points index the shell's stresses later on.
    if (comp < 1 || comp > 6) {
      fput(listing(),
           "(' ** error ** /stre load set',i10,' element',i10,': stress component',i10,"
           "' must be 1 to 6')",
           rc.lset, rc.r.from, comp);
      putCardLine(c.line);
      ++s.ierr;
    }
    const Card c2 = in.next();
    FieldCursor g(c2);
    std::int32_t point[4];
    double stress[4];
    for (int k = 0; k < 4; ++k) {
      point[k] = g.i(5);
      stress[k] = impliedReal(g, c2, 15, 7, "stress");
      if (point[k] < 1 || point[k] > 4) {
        fput(listing(), "('** error invarid integral point num.=',i3,' in elid=',i8)", point[k],
             rc.r.from);
        putCardLine(c2.line);
        ++s.ierr;
      }
    }
    for (std::int64_t k = 0; k < rc.r.items(); ++k) {
      const auto it = b.add<LayerStressItem>(c, rc.lset);
      it.shell() = itemId(rc.r, k);
      it.component() = comp;
      for (int j = 1; j <= 4; ++j) {
        it.point(j) = point[j - 1];
        it.stress(j) = stress[j - 1];
      }
    }
  }
  b.sort();
  return b.count();
}

// /acce: an acceleration in units of gravity on a range of elements, or on every element when
// the block is a single item of element id 0.
std::int32_t rdacce(CardStream &in, DeckState &s, std::int32_t ncard) {
  Block b(s, "acce");
  for (std::int32_t j = 0; j < ncard; ++j) {
    const Card c = in.next();
    FieldCursor f(c);
    const RangeCard rc = rangeCard(f, c, in);
    const std::int32_t dir = f.i(10);
    double g = f.r(10);
    if (g == 0) g = -1.0;
    // The direction indexes the element's degrees of freedom later on.
    if (!dirValid(dir)) {
      fput(listing(),
           "(' ** error ** /acce load set',i10,' element',i10,': direction',i10,"
           "' must be 1 to 6')",
           rc.lset, rc.r.from, dir);
      putCardLine(c.line);
      ++s.ierr;
    }
    for (std::int64_t k = 0; k < rc.r.items(); ++k) {
      const auto it = b.add<AccelItem>(c, rc.lset);
      it.element() = itemId(rc.r, k);
      it.dof() = dir;
      it.accel() = g;
    }
  }
  if (b.count() > 1 && b.item<AccelItem>(1).element() == 0) {
    fput(listing(), "('** error ** Do not specify member when you want to',' load all members')");
    ++s.ierr;
    return b.count();
  }
  b.sort();
  tableHead("  acceleration force  ", "(5x,'lset    elem_id   dir      accel(G) ')");
  CardMessages rows(kTableRowsPerCard);
  for (std::int32_t k = 1; k <= b.count(); ++k) {
    rows.put(b.line(k), "table rows", [&](LineSink &out) {
      const auto it = b.item<AccelItem>(k);
      fput(out, "(i10,1x,i6,1x,i6,1x,1p,e11.4)", b.lset(k), it.element(), it.dof(), it.accel());
    });
  }
  return b.count();
}

} // namespace tamos
