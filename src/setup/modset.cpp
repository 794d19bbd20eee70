// The model set-up driver and the resolution of the model's references: new node numbers into
// every node list, property, material and node ids into indices, state-row counts, rigid groups
// and the master table msnd.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/cardmsgs.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "setup/internal.hpp"
#include "setup/setup.hpp"

namespace tamos {

using setupdetail::IdIndex;
using setupdetail::npnLength;

void addSetupCounts(LayoutCounts &c, const SetupResults &r) {
  c.nwktl = r.nwktl;
  c.numcel = r.numcel;
  c.numns = r.numns;
  c.numgap = r.numgap;
  c.numrod = r.numrod;
  c.numtru = r.numtru;
}

namespace {

// Cells of a fibre section: the cells of its block and deck records.
std::int32_t sectionCells(const Model &m, std::int32_t p) {
  std::int32_t cells = 0;
  const PropRecord pr = m.prop(p);
  const std::int32_t first = pr.word(PropInt::FirstBlock) + 1, last = pr.word(PropInt::FirstBlock) +
                                                                      pr.word(PropInt::Blocks) +
                                                                      pr.word(PropInt::Decks);
  for (std::int32_t r = first; r <= last; ++r) cells += m.block(r).along() * m.block(r).across();
  return cells;
}

void nodeTable(const Model &m) {
  static const Format row("(4(i8,'(',i7,' )',1x))");
  const std::int32_t numnp = m.cp->numnp;
  std::int32_t line[8];
  for (std::int32_t i = 1; i <= numnp; i += 4) {
    int n = 0;
    for (std::int32_t k = i; k <= numnp && k < i + 4; ++k) {
      line[n++] = m.idnp(k);
      line[n++] = m.newnum(k);
    }
    fput(listing(), row, Span<const std::int32_t>(line, n));
  }
}

} // namespace

void modset(SetupResults &res, Model &m, RunBlocks &rb, Span<std::int32_t> iwk,
            std::int32_t &ierr) {
  res = SetupResults{};
  const std::int32_t numnp = m.cp->numnp;
  gritem(m, ierr);
  if (ierr != 0) return;
  // The profile of the input numbering needs numnp words; when they are not there the storage
  // check of the renumbering fails and reports it.
  std::int64_t profOld = 0, bandOld = 0, profNew = 0, bandNew = 0;
  if (iwk.size() >= numnp) profbw(profOld, bandOld, m, iwk);
  renum(m, iwk, ierr);
  if (ierr != 0) return;

  const std::int64_t lnpn = npnLength(*m.cp);
  for (std::int64_t k = 1; k <= lnpn; ++k) m.npn(k) = m.newnum(m.npn(k));
  profbw(profNew, bandNew, m, iwk);
  TextUnit &lst = listing();
  lput(lst, " profile ( old )        = ", profOld);
  lput(lst, " profile ( new )        = ", profNew);
  lput(lst, " max band width ( old ) = ", bandOld);
  lput(lst, " max band width ( new ) = ", bandNew);
  // A profile-reducing numbering that makes the profile larger is no gain: the input numbering
  // stays (its profile was measured above, so the work list was there).
  std::int64_t profile = profNew;
  if (profNew > profOld && iwk.size() >= numnp) {
    for (std::int32_t i = 1; i <= numnp; ++i) iwk(m.newnum(i)) = i;
    for (std::int64_t k = 1; k <= lnpn; ++k) m.npn(k) = iwk(m.npn(k));
    for (std::int32_t i = 1; i <= numnp; ++i) m.newnum(i) = i;
    profile = profOld;
    lput(lst, " the input numbering is kept: its profile is the smaller");
  }
  res.nwktl = 36 * (profile - numnp) + 21 * std::int64_t{numnp};
  lput(lst, " new node id refference table");
  nodeTable(m);
  lput(lst, " nwktl=", res.nwktl);

  setup0(res, m, iwk, ierr);
  // A fatal setup0 (-1) must not be turned into a count by the load resolution.
  if (ierr >= 0) ldsetup(m, rb, ierr);
  mpcexp(m);
}

void setup0(SetupResults &res, Model &m, Span<std::int32_t> iwk, std::int32_t &ierr) {
  const std::int32_t numnp = m.cp->numnp, numel = m.cp->numel, numqb = m.cp->numqb,
                     numels = m.cp->numels, numspc = m.cp->numspc, nummpc = m.cp->nummpc,
                     numndeq = m.cp->numndeq, nptab = m.cp->nptab, nmtab = m.cp->nmtab;
  TextUnit &lst = listing();
  // A range card makes many records, and a fault of the card repeats for each: a few messages
  // per card.
  CardMessages msgs(lst);
  // Counts the error and hands its message to the limiter.
  auto error = [&](CardLines::Table t, std::int64_t k, const char *kind, auto write) {
    ++ierr;
    msgs.say(cardLine(m.lines, t, k), kind, write);
  };
  if (numnp > iwk.size()) {
    ierr = code(TermCode::storage);
    lput(lst, " ** fatal error * iwk momory over **");
    return;
  }
  ierr = 0;

  // New numbers into the element node lists.
  for (std::int64_t i = 1; i <= 2 * std::int64_t{numel}; ++i) m.lnods(i) = m.newnum(m.lnods(i));
  for (std::int64_t i = 1; i <= 3 * std::int64_t{numqb}; ++i) m.lnodqb(i) = m.newnum(m.lnodqb(i));
  for (std::int64_t i = 1; i <= 4 * std::int64_t{numels}; ++i) m.lnods4(i) = m.newnum(m.lnods4(i));

  // Supports name their node by id.
  {
    const IdIndex nodes(m.idnp.sub(0, numnp));
    for (std::int32_t k = 1; k <= numspc; ++k) {
      const std::int32_t id = m.support(k).node(), at = nodes.first(id);
      if (at != 0) {
        m.support(k).node() = m.newnum(at);
      } else {
        error(CardLines::supports, k, "support node not found", [&](LineSink &out) {
          lput(out, "** error * support node not found(setup0) ");
          fput(out, "(' node id=',i8)", id);
        });
      }
    }
  }

  // The node ids and coordinates into the new order.
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int32_t n = m.newnum(i);
    iwk(n) = m.idnp(i);
    const Span<double> to = m.xyz0(n), from = m.xyz(i);
    for (int c = 1; c <= 3; ++c) to(c) = from(c);
  }
  for (std::int32_t n = 1; n <= numnp; ++n) {
    m.idnp(n) = iwk(n);
    const Span<double> to = m.xyz(n), from = m.xyz0(n);
    for (int c = 1; c <= 3; ++c) to(c) = from(c);
  }
  if (m.cp->kdebug > 0) {
    fput(lst, "(/,' internal node table(setup0)  **')");
    static const Format row("(i8,'(',i8,' )',3g12.4)");
    for (std::int32_t n = 1; n <= numnp; ++n) fput(lst, row, m.idnp(n), n, m.xyz(n));
  }

  // Property ids of the elements.
  const IdIndex props(m.idpro.sub(0, nptab));
  for (std::int32_t k = 1; k <= numel + numqb; ++k) {
    std::int32_t &word = m.ref(k).property();
    const std::int32_t at = props.first(word);
    if (at != 0) {
      word = at;
    } else {
      // The two families lie one after the other in the element tables of the card lines.
      const std::int64_t record = k <= numel ? k : m.idel.size() + (k - numel);
      error(CardLines::elements, record, "property not found", [&](LineSink &out) {
        lput(out, "** error * property id(", word, ")not found");
        fput(out, "(' in element id=',i8)", m.idAll(k));
      });
    }
  }
  for (std::int32_t s = 1; s <= numels; ++s) {
    std::int32_t &word = m.shellRef(s).property();
    const std::int32_t at = props.first(word);
    if (at != 0) {
      word = at;
    } else {
      error(CardLines::elements, m.idel.size() + m.idqb.size() + s, "property not found",
            [&](LineSink &out) {
              lput(out, "** error property id(", word, ")not found");
              fput(out, "(' in element id=',i8)", m.idsh(s));
            });
    }
  }
  if (ierr > 0) return;

  // Material and node ids held in the property records.
  const IdIndex mats(m.idmat.sub(0, nmtab));
  const IdIndex nodes(m.idnp.sub(0, numnp));
  auto material = [&](std::int32_t id, const char *open, std::int32_t &idx) {
    const std::int32_t at = mats.first(id);
    if (at != 0) {
      idx = at;
      return true;
    }
    ++ierr;
    lput(lst, open, id, " not found ", "(setup0)");
    return false;
  };
  // The closing line of a missing-id message of property p, and the line of its card.
  auto missingIn = [&](const char *layout, std::int32_t p) {
    fput(lst, layout, m.idpro(p));
    putCardLine(m.lines, CardLines::props, p);
  };
  std::int32_t cellsBefore = 0;
  for (std::int32_t p = 1; p <= nptab; ++p) {
    const PropRecord pr = m.prop(p);
    const std::int32_t type = pr.type(), pid = m.idpro(p);
    switch (kindOf(type).form) {
    case Formulation::fibreBeam: {
      pr.word(PropInt::FirstCell) = cellsBefore;
      std::int32_t cells = 0;
      const std::int32_t first = pr.word(PropInt::FirstBlock) + 1,
                         last = pr.word(PropInt::FirstBlock) + pr.word(PropInt::Blocks) +
                                pr.word(PropInt::Decks);
      for (std::int32_t r = first; r <= last; ++r) {
        const BlockRecord blk = m.block(r);
        blk.firstCell() = cells;
        std::int32_t idx = 0;
        if (material(blk.material(), "** error *  material id ", idx))
          blk.setCode(blk.kind(), idx);
        else
          missingIn("(' in section =',i8)", p);
        cells += blk.along() * blk.across();
      }
      cellsBefore += cells;
      break;
    }
    case Formulation::elasticBeam:
      if (!material(pr.material(), "**error * material id ", pr.material()))
        missingIn("(' in rod =',i8)", p);
      break;
    case Formulation::truss:
    case Formulation::linkTruss:
      // The axial component and the two shear components.
      for (const PropInt::Word w : {PropInt::Material, PropInt::Material2, PropInt::Material3}) {
        if (pr.word(w) <= 0) continue;
        if (!material(pr.word(w), "**error * material id ", pr.word(w)))
          missingIn("(' in section =',i8)", p);
      }
      break;
    case Formulation::quadShell:
    case Formulation::triShell: {
      if (!material(pr.material(), "**error * material id ", pr.material()))
        missingIn("(' in pshell =',i8)", p);
      const std::int32_t row = -pr.word(PropInt::Selector), points = pr.word(PropInt::Points);
      if (type != code(ElemType::quadShell) || pr.word(PropInt::Rule) < 2 || points < 1 ||
          row < 1 || row > m.cp->nthtab)
        break;
      // Layer materials: the third vector of the rule's row, ids stored as reals.
      const std::int64_t lth = m.cp->lthtab;
      for (std::int32_t k = 1; k <= points && k <= lth; ++k) {
        double &v = m.thtab(3 * lth * (row - 1) + 2 * lth + k);
        const auto id = static_cast<std::int32_t>(v);
        if (id <= 0) continue;
        std::int32_t idx = 0;
        if (material(id, "**error * material id ", idx))
          v = idx;
        else {
          fput(lst, "(' in integral rule layer=',i3,' pid=',i8)", k, pid);
          putCardLine(m.lines, CardLines::props, p);
        }
      }
      break;
    }
    case Formulation::rigidLink: {
      const std::int32_t id = pr.word(PropInt::Master), at = nodes.first(id);
      if (at != 0) {
        pr.word(PropInt::Master) = at;
      } else {
        ++ierr;
        lput(lst, "* error * master node ", id, " not found", "(setup0)");
        missingIn("(' in rigid =',i8)", p);
      }
      break;
    }
    default:
      break;
    }
  }

  // Constraint records: master and slave ids into node numbers (the last entry of an id counts).
  auto pairs = [&](Span<std::int32_t> rec, std::int32_t count, CardLines::Table table) {
    for (std::int32_t r = 1; r <= count; ++r) {
      std::int32_t &master = pairRec(rec, r).master(), &slave = pairRec(rec, r).slave();
      const std::int32_t a = nodes.last(master), b = nodes.last(slave);
      if (a != 0 && b != 0) {
        master = a;
        slave = b;
      } else {
        ++ierr;
        fput(lst, "('** error master or slave node not found',' msnd=',i8,' nsnd=',i8)", master,
             slave);
        putCardLine(m.lines, table, r);
      }
    }
  };
  pairs(m.mpcnd, nummpc, CardLines::mpcs);
  pairs(m.ndeqtb, numndeq, CardLines::ndeqs);
  if (ierr > 0) return;

  // State rows and rigid groups of the two-node elements; msnd first holds the rigid group of
  // each node of a rigid link.
  res.numcel = res.numns = res.numgap = res.numrod = res.numtru = res.nrlink = 0;
  for (std::int32_t i = 1; i <= numnp; ++i) m.msnd(i) = 0;
  // Cell rows are summed in 64 bits and stored no higher than the largest 32-bit value: so many
  // rows cannot be placed, and the storage check of the analysis arrays then refuses them.
  std::int64_t cellRows = 0;
  auto storedRows = [&cellRows] {
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(cellRows, std::numeric_limits<std::int32_t>::max()));
  };
  static const Format groupMsg(
      "('**error Master node must be only one on the same ',' rigid group',"
      "/,' Master node=',i8,' Refer rigid link=',i8,' refer rigid id=',i8)");
  for (std::int32_t k = 1; k <= numel; ++k) {
    const std::int32_t p = m.elementRef(k).property();
    const ElementKind &kind = kindOf(m.prop(p).type());
    std::int32_t &row = m.elementRef(k).stateRow();
    if (kind.rows == RowFamily::cells) {
      row = storedRows();
      cellRows += sectionCells(m, p);
    } else if (kind.rows == RowFamily::springs) {
      row = ++res.numns;
    } else if (kind.rows == RowFamily::gaps) {
      row = ++res.numgap;
    } else if (kind.rows == RowFamily::rods) {
      row = ++res.numrod;
    } else if (kind.rows == RowFamily::trusses) {
      row = ++res.numtru;
    } else if (kind.form == Formulation::rigidLink) {
      ++res.nrlink;
      const std::int32_t master = m.prop(p).word(PropInt::Master);
      const std::int32_t a = m.elementNodes(k)(1), b = m.elementNodes(k)(2);
      auto otherGroup = [&](std::int32_t n) { return m.msnd(n) != 0 && m.msnd(n) != p; };
      auto twoGroups = [&] {
        error(CardLines::elements, k, "node in two rigid groups",
              [&](LineSink &out) { fput(out, groupMsg, m.idnp(master), m.idel(k), m.idpro(p)); });
      };
      if (otherGroup(a)) {
        twoGroups();
        continue;
      }
      m.msnd(a) = p;
      if (otherGroup(b)) {
        twoGroups();
        continue;
      }
      m.msnd(b) = p;
      double dx[3], len2 = 0;
      const Span<const double> xa = m.xyz(a), xb = m.xyz(b);
      for (int c = 1; c <= 3; ++c) {
        dx[c - 1] = xa(c) - xb(c);
        len2 += dx[c - 1] * dx[c - 1];
      }
      // The orientation vector of the group: across x for a link with an x extent, else x.
      const double len = std::sqrt(len2);
      const Span<double> v = m.prop(p).vvec();
      if (len > 0 && std::fabs(dx[0]) > 0.0001 * len) {
        v(2) = 1.0;
        v(3) = 1.0;
      } else {
        v(1) = 1.0;
      }
    }
  }
  res.numcel = storedRows();
  if (ierr > 0) return;

  // Three-node beams: two cell rows per cell of their section, after those of the two-node
  // elements. A beam whose property is not a fibre section has no cells to count.
  static const Format badRef("('** invalid property reference **','elid=',i8,' element type=',i3)");
  for (std::int32_t b = 1; b <= numqb; ++b) {
    const std::int32_t p = m.qbeamRef(b).property(), type = m.prop(p).type();
    m.qbeamRef(b).stateRow() = storedRows();
    if (kindOf(type).type != ElemType::fibreBeam) {
      error(CardLines::elements, m.idel.size() + b, "property of another kind",
            [&](LineSink &out) { fput(out, badRef, m.idqb(b), type); });
      continue;
    }
    cellRows += 2 * std::int64_t{sectionCells(m, p)};
  }
  res.numcel = storedRows();
  // A shell whose third and fourth nodes coincide is a triangle.
  for (std::int32_t s = 1; s <= numels; ++s) {
    const std::int32_t type = m.prop(m.shellRef(s).property()).type();
    const bool triangle = m.shellNodes(s)(3) == m.shellNodes(s)(4);
    if (kindOf(type).type != (triangle ? ElemType::triShell : ElemType::quadShell))
      error(CardLines::elements, m.idel.size() + m.idqb.size() + s, "property of another kind",
            [&](LineSink &out) { fput(out, badRef, m.idsh(s), type); });
  }

  // Rigid groups into master node numbers; a master stays independent.
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int32_t p = m.msnd(i);
    if (p <= 0) continue;
    const std::int32_t master = m.prop(p).word(PropInt::Master);
    m.msnd(i) = master == i ? 0 : master;
  }
  static const Format slaveMaster("('** error  Master node=',i8,' must not be a slave node')");
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int32_t master = m.msnd(i);
    if (master > 0 && m.msnd(master) != 0) {
      ++ierr;
      fput(lst, slaveMaster, m.idnp(master));
    }
  }
  auto slaves = [&](Span<std::int32_t> rec, std::int32_t count, std::int32_t base,
                    CardLines::Table table) {
    for (std::int32_t j = 1; j <= count; ++j) {
      const std::int32_t s = pairRec(rec, j).slave();
      if (m.msnd(s) != 0) {
        error(table, j, "slave node of two masters",
              [&](LineSink &out) { fput(out, slaveMaster, m.idnp(s)); });
      } else {
        m.msnd(s) = -(base + j);
      }
    }
  };
  slaves(m.mpcnd, nummpc, 0, CardLines::mpcs);
  slaves(m.ndeqtb, numndeq, nummpc, CardLines::ndeqs);

  // The equation numbering takes a master's own numbers for its slaves, so a master must not be
  // a slave itself. The checks above and the node-equality chains of the model checks do not see
  // these combinations: an MPC master that is any slave, a node-equality master that is a rigid
  // or MPC slave, a rigid master that is an MPC or node-equality slave.
  for (std::int32_t j = 1; j <= nummpc; ++j) {
    const std::int32_t master = m.mpcPair(j).master();
    if (m.msnd(master) != 0)
      error(CardLines::mpcs, j, "master node a slave",
            [&](LineSink &out) { fput(out, slaveMaster, m.idnp(master)); });
  }
  for (std::int32_t j = 1; j <= numndeq; ++j) {
    const std::int32_t master = m.ndeqPair(j).master(), s = m.msnd(master);
    if (s > 0 || (s < 0 && s >= -nummpc))
      error(CardLines::ndeqs, j, "master node a slave",
            [&](LineSink &out) { fput(out, slaveMaster, m.idnp(master)); });
  }
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int32_t master = m.msnd(i);
    if (master > 0 && m.msnd(master) < 0) {
      ++ierr;
      fput(lst, slaveMaster, m.idnp(master));
    }
  }
}

} // namespace tamos
