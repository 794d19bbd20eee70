// The resolution of the model's references once the new node numbers are known, one step per
// routine: new numbers into the node lists and supports, the node table into the new order,
// property, material and node ids into indices, the constraint records, the state rows and rigid
// groups, and the masters and slaves that the equation numbering cannot take.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// The block and deck records of fibre section p, first and last.
std::pair<std::int32_t, std::int32_t> sectionBlocks(const PropRecord &pr) {
  const std::int32_t before = pr.word(PropInt::FirstBlock);
  return {before + 1, before + pr.word(PropInt::Blocks) + pr.word(PropInt::Decks)};
}

// Cells of a fibre section: the cells of its block and deck records.
std::int32_t sectionCells(const Model &m, std::int32_t p) {
  std::int32_t cells = 0;
  const auto [first, last] = sectionBlocks(m.prop(p));
  for (std::int32_t r = first; r <= last; ++r) cells += m.block(r).along() * m.block(r).across();
  return cells;
}

// Cell rows are summed in 64 bits and stored no higher than the largest 32-bit value: so many
// rows cannot be placed, and the storage check of the analysis arrays then refuses them.
std::int32_t storedRows(std::int64_t cellRows) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(cellRows, std::numeric_limits<std::int32_t>::max()));
}

// The record of shell s in the element tables of the card lines, after the two- and three-node
// elements.
std::int64_t shellRecord(const Model &m, std::int32_t s) {
  return m.idel.size() + m.idqb.size() + s;
}

// New numbers into the element node lists.
void elementNodes(Model &m) {
  const ControlParameters &cp = *m.cp;
  for (std::int64_t i = 1; i <= 2 * std::int64_t{cp.numel}; ++i) m.lnods(i) = m.newnum(m.lnods(i));
  for (std::int64_t i = 1; i <= 3 * std::int64_t{cp.numqb}; ++i)
    m.lnodqb(i) = m.newnum(m.lnodqb(i));
  for (std::int64_t i = 1; i <= 4 * std::int64_t{cp.numels}; ++i)
    m.lnods4(i) = m.newnum(m.lnods4(i));
}

// Supports name their node by id: the node's new number, found in the node table while it is in
// the input order.
void supportNodes(Model &m, std::int32_t &ierr) {
  CardMessages msgs;
  const IdIndex nodes(m.idnp.sub(0, m.cp->numnp));
  for (std::int32_t k = 1; k <= m.cp->numspc; ++k) {
    const std::int32_t id = m.support(k).node(), at = nodes.first(id);
    if (at != 0) {
      m.support(k).node() = m.newnum(at);
      continue;
    }
    msgs.error(ierr, cardLine(m.lines, CardLines::supports, k), "support node not found",
               [&](LineSink &out) {
                 lput(out, "** error * support node not found(setup0) ");
                 fput(out, "(' node id=',i8)", id);
                 fput(out,
                      "(' ** /supp: node id ',i0,' (columns 1-10, 21-40) is made by no /node',"
                      "' card: write a node''s id')",
                      id);
               });
  }
}

// The node ids and coordinates into the new order; `iwk` holds numnp words.
void nodeOrder(Model &m, Span<std::int32_t> iwk) {
  const std::int32_t numnp = m.cp->numnp;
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
    TextUnit &lst = listing();
    fput(lst, "(/,' internal node table(setup0)  **')");
    static const Format row("(i8,'(',i8,' )',3g12.4)");
    for (std::int32_t n = 1; n <= numnp; ++n) fput(lst, row, m.idnp(n), n, m.xyz(n));
  }
}

// Property ids of the elements into property indices.
void elementProperties(Model &m, std::int32_t &ierr) {
  const std::int32_t numel = m.cp->numel;
  CardMessages msgs;
  const IdIndex props(m.idpro.sub(0, m.cp->nptab));
  for (std::int32_t k = 1; k <= numel + m.cp->numqb; ++k) {
    std::int32_t &word = m.ref(k).property();
    const std::int32_t at = props.first(word);
    if (at != 0) {
      word = at;
      continue;
    }
    // The two families lie one after the other in the element tables of the card lines.
    const std::int64_t record = k <= numel ? k : m.idel.size() + (k - numel);
    msgs.error(ierr, cardLine(m.lines, CardLines::elements, record), "property not found",
               [&](LineSink &out) {
                 lput(out, "** error * property id(", word, ")not found");
                 fput(out, "(' in element id=',i8)", m.idAll(k));
               });
  }
  for (std::int32_t s = 1; s <= m.cp->numels; ++s) {
    std::int32_t &word = m.shellRef(s).property();
    const std::int32_t at = props.first(word);
    if (at != 0) {
      word = at;
      continue;
    }
    msgs.error(ierr, cardLine(m.lines, CardLines::elements, shellRecord(m, s)),
               "property not found", [&](LineSink &out) {
                 lput(out, "** error property id(", word, ")not found");
                 fput(out, "(' in element id=',i8)", m.idsh(s));
               });
  }
}

// The material ids of the property records into indices. A missing id is counted, and its
// message opened here; the caller closes it with what names the property.
class MaterialIds {
public:
  MaterialIds(const Model &m, std::int32_t &ierr)
      : mats_(m.idmat.sub(0, m.cp->nmtab)), ierr_(ierr) {}
  // The index of material `id` into idx; false, with the message opened by `open`, when there is
  // none.
  bool resolve(std::int32_t id, const char *open, std::int32_t &idx) {
    const std::int32_t at = mats_.first(id);
    if (at != 0) {
      idx = at;
      return true;
    }
    ++ierr_;
    lput(listing(), open, id, " not found ", "(setup0)");
    return false;
  }

private:
  IdIndex mats_;
  std::int32_t &ierr_;
};

// The closing line of a missing-id message of property p, and the line of its card.
void missingIn(const Model &m, const char *layout, std::int32_t p) {
  fput(listing(), layout, m.idpro(p));
  putCardLine(m.lines, CardLines::props, p);
}

// The blocks of fibre section p: their first cells and materials. The section's cells follow
// `cellsBefore` cells of the sections before it; returns its cells.
std::int32_t sectionMaterials(const Model &m, std::int32_t p, std::int32_t cellsBefore,
                              MaterialIds &mats) {
  const PropRecord pr = m.prop(p);
  pr.word(PropInt::FirstCell) = cellsBefore;
  std::int32_t cells = 0;
  const auto [first, last] = sectionBlocks(pr);
  for (std::int32_t r = first; r <= last; ++r) {
    const BlockRecord blk = m.block(r);
    blk.firstCell() = cells;
    std::int32_t idx = 0;
    if (mats.resolve(blk.material(), "** error *  material id ", idx))
      blk.setCode(blk.kind(), idx);
    else
      missingIn(m, "(' in section =',i8)", p);
    cells += blk.along() * blk.across();
  }
  return cells;
}

// The material of shell section p, and those of the layers of its rule's row (four-node shells
// with a rule of 2 or more), where the ids are stored as reals in the row's third vector.
void shellMaterials(const Model &m, std::int32_t p, MaterialIds &mats) {
  const PropRecord pr = m.prop(p);
  if (!mats.resolve(pr.material(), "**error * material id ", pr.material()))
    missingIn(m, "(' in pshell =',i8)", p);
  const std::int32_t row = -pr.word(PropInt::Selector), points = pr.word(PropInt::Points);
  if (pr.type() != code(ElemType::quadShell) || pr.word(PropInt::Rule) < 2 || points < 1 ||
      row < 1 || row > m.cp->nthtab)
    return;
  const std::int64_t lth = m.cp->lthtab;
  for (std::int32_t k = 1; k <= points && k <= lth; ++k) {
    double &v = m.thtab(3 * lth * (row - 1) + 2 * lth + k);
    const auto id = static_cast<std::int32_t>(v);
    if (id <= 0) continue;
    std::int32_t idx = 0;
    if (mats.resolve(id, "**error * material id ", idx)) {
      v = idx;
      continue;
    }
    fput(listing(), "(' in integral rule layer=',i3,' pid=',i8)", k, m.idpro(p));
    putCardLine(m.lines, CardLines::props, p);
  }
}

// Material and node ids held in the property records into indices.
void propertyReferences(Model &m, std::int32_t &ierr) {
  MaterialIds mats(m, ierr);
  const IdIndex nodes(m.idnp.sub(0, m.cp->numnp));
  std::int32_t cellsBefore = 0;
  for (std::int32_t p = 1; p <= m.cp->nptab; ++p) {
    const PropRecord pr = m.prop(p);
    switch (kindOf(pr.type()).form) {
    case Formulation::fibreBeam:
      cellsBefore += sectionMaterials(m, p, cellsBefore, mats);
      break;
    case Formulation::elasticBeam:
      if (!mats.resolve(pr.material(), "**error * material id ", pr.material()))
        missingIn(m, "(' in rod =',i8)", p);
      break;
    case Formulation::truss:
    case Formulation::linkTruss:
      // The axial component and the two shear components.
      for (const PropInt::Word w : {PropInt::Material, PropInt::Material2, PropInt::Material3}) {
        if (pr.word(w) <= 0) continue;
        if (!mats.resolve(pr.word(w), "**error * material id ", pr.word(w)))
          missingIn(m, "(' in section =',i8)", p);
      }
      break;
    case Formulation::quadShell:
    case Formulation::triShell:
      shellMaterials(m, p, mats);
      break;
    case Formulation::rigidLink: {
      const std::int32_t id = pr.word(PropInt::Master), at = nodes.first(id);
      if (at != 0) {
        pr.word(PropInt::Master) = at;
        break;
      }
      ++ierr;
      lput(listing(), "* error * master node ", id, " not found", "(setup0)");
      missingIn(m, "(' in rigid =',i8)", p);
      break;
    }
    default:
      break;
    }
  }
}

// Constraint records: master and slave ids into node numbers (the last entry of an id counts).
void constraintNodes(Model &m, std::int32_t &ierr) {
  const IdIndex nodes(m.idnp.sub(0, m.cp->numnp));
  auto pairs = [&](Span<std::int32_t> rec, std::int32_t count, CardLines::Table table) {
    for (std::int32_t r = 1; r <= count; ++r) {
      std::int32_t &master = pairRec(rec, r).master(), &slave = pairRec(rec, r).slave();
      const std::int32_t a = nodes.last(master), b = nodes.last(slave);
      if (a != 0 && b != 0) {
        master = a;
        slave = b;
        continue;
      }
      ++ierr;
      fput(listing(), "('** error master or slave node not found',' msnd=',i8,' nsnd=',i8)", master,
           slave);
      putCardLine(m.lines, table, r);
    }
  };
  pairs(m.mpcnd, m.cp->nummpc, CardLines::mpcs);
  pairs(m.ndeqtb, m.cp->numndeq, CardLines::ndeqs);
}

// Rigid link k of property p joins the rigid group of p: msnd holds the group of each of its
// nodes, and the group's orientation vector is set from the link. A node already in another
// group is an error.
void rigidLink(Model &m, std::int32_t k, std::int32_t p, CardMessages &msgs, std::int32_t &ierr) {
  static const Format groupMsg(
      "('**error Master node must be only one on the same ',' rigid group',"
      "/,' Master node=',i8,' Refer rigid link=',i8,' refer rigid id=',i8)");
  const std::int32_t a = m.elementNodes(k)(1), b = m.elementNodes(k)(2);
  for (const std::int32_t n : {a, b}) {
    if (m.msnd(n) != 0 && m.msnd(n) != p) {
      msgs.error(ierr, cardLine(m.lines, CardLines::elements, k), "node in two rigid groups",
                 [&](LineSink &out) {
                   fput(out, groupMsg, m.idnp(m.prop(p).word(PropInt::Master)), m.idel(k),
                        m.idpro(p));
                 });
      return;
    }
    m.msnd(n) = p;
  }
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

// State rows and rigid groups of the two-node elements; msnd first holds the rigid group of
// each node of a rigid link. A two-node element whose property is a shell section is an error
// naming its card (it would have no orientation vector, and no kernel of its own). Returns the
// cell rows of the fibre beams.
std::int64_t twoNodeRows(SetupResults &res, Model &m, std::int32_t &ierr) {
  res.numcel = res.numns = res.numgap = res.numrod = res.numtru = res.nrlink = 0;
  for (std::int32_t i = 1; i <= m.cp->numnp; ++i) m.msnd(i) = 0;
  CardMessages msgs;
  std::int64_t cellRows = 0;
  for (std::int32_t k = 1; k <= m.cp->numel; ++k) {
    const std::int32_t p = m.elementRef(k).property();
    const ElementKind &kind = kindOf(m.prop(p).type());
    std::int32_t &row = m.elementRef(k).stateRow();
    if (kind.nodes != 2) {
      msgs.error(ierr, cardLine(m.lines, CardLines::elements, k), "property of another kind",
                 [&](LineSink &out) {
                   fput(out,
                        "(' ** error ** element id=',i8,': its property id=',i8,' is a ',a,"
                        "' section, which a two-node element (/elem) cannot take; /elem takes',"
                        "' a beam, truss, spring, link or rigid-link property, and a shell',"
                        "' section goes with ',a)",
                        m.idel(k), m.idpro(p), kind.name, kind.nodes == 4 ? "/cqua" : "/ctri");
                 });
      continue;
    }
    if (kind.rows == RowFamily::cells) {
      row = storedRows(cellRows);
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
      rigidLink(m, k, p, msgs, ierr);
    }
  }
  res.numcel = storedRows(cellRows);
  return cellRows;
}

const Format &badRef() {
  static const Format f("('** invalid property reference **','elid=',i8,' element type=',i3)");
  return f;
}

// Three-node beams: two cell rows per cell of their section, after the `cellRows` of the
// two-node elements. A beam whose property is not a fibre section has no cells to count.
void threeNodeRows(SetupResults &res, Model &m, std::int64_t cellRows, std::int32_t &ierr) {
  CardMessages msgs;
  for (std::int32_t b = 1; b <= m.cp->numqb; ++b) {
    const std::int32_t p = m.qbeamRef(b).property(), type = m.prop(p).type();
    m.qbeamRef(b).stateRow() = storedRows(cellRows);
    if (kindOf(type).type == ElemType::fibreBeam) {
      cellRows += 2 * std::int64_t{sectionCells(m, p)};
      continue;
    }
    msgs.error(ierr, cardLine(m.lines, CardLines::elements, m.idel.size() + b),
               "property of another kind",
               [&](LineSink &out) { fput(out, badRef(), m.idqb(b), type); });
  }
  res.numcel = storedRows(cellRows);
}

// A shell whose third and fourth nodes coincide is a triangle: its property must be one. The
// shells of one property that is not of their kind share one fault, most often the shape field of
// a /pshe card: one message per property names it, the count of its shells and the first of them
// (every shell counts as an error).
void shellKinds(const Model &m, std::int32_t &ierr) {
  struct Wrong {
    std::int32_t first = 0; // the first shell of the property that is not of its kind
    std::int32_t count = 0;
  };
  std::vector<Wrong> wrong(static_cast<std::size_t>(m.cp->nptab) + 1);
  for (std::int32_t s = 1; s <= m.cp->numels; ++s) {
    const std::int32_t p = m.shellRef(s).property(), type = m.prop(p).type();
    const bool triangle = m.shellNodes(s)(3) == m.shellNodes(s)(4);
    if (kindOf(type).type == (triangle ? ElemType::triShell : ElemType::quadShell)) continue;
    Wrong &w = wrong[static_cast<std::size_t>(p)];
    if (w.count++ == 0) w.first = s;
  }
  for (std::int32_t p = 1; p <= m.cp->nptab; ++p) {
    const Wrong &w = wrong[static_cast<std::size_t>(p)];
    if (w.count == 0) continue;
    ierr += w.count;
    const std::int32_t type = m.prop(p).type();
    fput(listing(), badRef(), m.idsh(w.first), type);
    const bool triangle = m.shellNodes(w.first)(3) == m.shellNodes(w.first)(4);
    const CardLines::PropCard card =
        m.lines != nullptr ? m.lines->propCard(p) : CardLines::PropCard{};
    const std::string kw =
        card.keyword.empty() ? std::string("property") : "/" + std::string(card.keyword);
    const std::string shells =
        fstr("(i8,1x,a,' name it (the first: element id',i8,')')", w.count,
             triangle ? "three-node shells" : "four-node shells", m.idsh(w.first));
    const std::int32_t id = m.idpro(p);
    const std::int64_t line = cardLine(m.lines, CardLines::props, p);
    if (kindOf(type).type == ElemType::triShell && card.keyword == "pshe")
      fput(listing(),
           "(' ** ',a,' id=',i8,' (card on line',i8,') is a triangle section by its shape',"
           "' (columns 51-60 not 0), and',a,': write 0 there for a four-node section, or give',"
           "' the four-node shells a section of their own')",
           kw, id, line, shells);
    else if (kindOf(type).type == ElemType::triShell)
      fput(listing(),
           "(' ** ',a,' id=',i8,' (card on line',i8,') is a triangle section, and',a,': give',"
           "' the four-node shells a /pshe section of shape 0 (columns 51-60)')",
           kw, id, line, shells);
    else if (kindOf(type).type == ElemType::quadShell)
      fput(listing(),
           "(' ** ',a,' id=',i8,' (card on line',i8,') is a four-node section by its shape',"
           "' (columns 51-60 blank or 0), and',a,': write 1 there for a triangle section, or',"
           "' give the triangles a section of their own')",
           kw, id, line, shells);
    else
      fput(listing(),
           "(' ** ',a,' id=',i8,' (card on line',i8,') is no shell section, and',a,': give',"
           "' them a /pshe or /ptri section')",
           kw, id, line, shells);
    putCardLine(m.lines, CardLines::elements, shellRecord(m, w.first));
  }
}

const Format &slaveMaster() {
  static const Format f("('** error  Master node=',i8,' must not be a slave node')");
  return f;
}

// The rigid group (/rigi property) whose master is node n; 0 when none.
std::int32_t groupOfMaster(const Model &m, std::int32_t n) {
  for (std::int32_t p = 1; p <= m.cp->nptab; ++p)
    if (m.prop(p).kind().form == Formulation::rigidLink && m.prop(p).word(PropInt::Master) == n)
      return p;
  return 0;
}

// A master that is a slave: the equation numbering would tie the slaves to numbers that are
// themselves tied. One message per slave of the group (a few per /rigi card, the others
// counted), saying whose slave the master is (`tie`), naming the /rigi card of the group.
void masterIsASlave(const Model &m, CardMessages &msgs, std::int32_t group, std::int32_t master,
                    const std::string &tie, std::int32_t &ierr) {
  msgs.error(ierr, cardLine(m.lines, CardLines::props, group), "master node a slave",
             [&](LineSink &out) {
               fput(out, slaveMaster(), m.idnp(master));
               fput(out,
                    "(' ** it is the master of /rigi id=',i8,' and ',a,': a master must not be',"
                    "' a slave; tie the nodes to one master, or give /rigi id=',i8,' a master',"
                    "' of its own')",
                    m.idpro(group), tie, m.idpro(group));
             });
}

// Rigid groups into master node numbers; a master stays independent (a master on its own group's
// links too), and must not be the slave of another group.
void rigidMasters(Model &m, std::int32_t &ierr) {
  const std::int32_t numnp = m.cp->numnp;
  // The group of every node of a rigid link, before msnd takes the masters' numbers.
  std::vector<std::int32_t> group(static_cast<std::size_t>(numnp) + 1, 0);
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int32_t p = m.msnd(i);
    if (p <= 0) continue;
    group[static_cast<std::size_t>(i)] = p;
    const std::int32_t master = m.prop(p).word(PropInt::Master);
    m.msnd(i) = master == i ? 0 : master;
  }
  CardMessages msgs;
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int32_t master = m.msnd(i);
    if (master <= 0 || m.msnd(master) == 0) continue;
    const std::int32_t other = group[static_cast<std::size_t>(master)];
    masterIsASlave(m, msgs, group[static_cast<std::size_t>(i)], master,
                   fstr("('a node of the links of /rigi id=',i8,', a slave of its master node',"
                        "' id=',i8)",
                        m.idpro(other), m.idnp(m.msnd(master))),
                   ierr);
  }
}

// The slaves of the MPC and node-equality records into msnd (-(record), the node-equality
// records after the MPC records); a node that is a slave already is an error.
void constraintSlaves(Model &m, std::int32_t &ierr) {
  CardMessages msgs;
  auto slaves = [&](Span<std::int32_t> rec, std::int32_t count, std::int32_t base,
                    CardLines::Table table) {
    for (std::int32_t j = 1; j <= count; ++j) {
      const std::int32_t s = pairRec(rec, j).slave();
      if (m.msnd(s) == 0) {
        m.msnd(s) = -(base + j);
        continue;
      }
      msgs.error(ierr, cardLine(m.lines, table, j), "slave node of two masters",
                 [&](LineSink &out) { fput(out, slaveMaster(), m.idnp(s)); });
    }
  };
  slaves(m.mpcnd, m.cp->nummpc, 0, CardLines::mpcs);
  slaves(m.ndeqtb, m.cp->numndeq, m.cp->nummpc, CardLines::ndeqs);
}

// The equation numbering takes a master's own numbers for its slaves, so a master must not be
// a slave itself. The checks above and the node-equality chains of the model checks do not see
// these combinations: an MPC master that is any slave, a node-equality master that is a rigid
// or MPC slave, a rigid master that is an MPC or node-equality slave.
void mastersNotSlaves(const Model &m, std::int32_t &ierr) {
  const std::int32_t nummpc = m.cp->nummpc;
  CardMessages msgs;
  auto masterSlave = [&](CardLines::Table table, std::int32_t j, std::int32_t master) {
    msgs.error(ierr, cardLine(m.lines, table, j), "master node a slave",
               [&](LineSink &out) { fput(out, slaveMaster(), m.idnp(master)); });
  };
  for (std::int32_t j = 1; j <= nummpc; ++j) {
    const std::int32_t master = m.mpcPair(j).master();
    if (m.msnd(master) != 0) masterSlave(CardLines::mpcs, j, master);
  }
  for (std::int32_t j = 1; j <= m.cp->numndeq; ++j) {
    const std::int32_t master = m.ndeqPair(j).master(), s = m.msnd(master);
    if (s > 0 || (s < 0 && s >= -nummpc)) masterSlave(CardLines::ndeqs, j, master);
  }
  for (std::int32_t i = 1; i <= m.cp->numnp; ++i) {
    const std::int32_t master = m.msnd(i);
    if (master <= 0 || m.msnd(master) >= 0) continue;
    // The record that makes the master a slave: an MPC record, or a node equality after them.
    const std::int32_t r = -m.msnd(master);
    const bool mpc = r <= nummpc;
    const std::int64_t line = mpc ? cardLine(m.lines, CardLines::mpcs, r)
                                  : cardLine(m.lines, CardLines::ndeqs, r - nummpc);
    masterIsASlave(m, msgs, groupOfMaster(m, master), master,
                   std::string("the slave of the ") + (mpc ? "/mpc" : "/ndeq") +
                       (line > 0 ? fstr("(' on line',i8)", line) : " record"),
                   ierr);
  }
}

} // namespace

void setup0(SetupResults &res, Model &m, Span<std::int32_t> iwk, std::int32_t &ierr) {
  if (m.cp->numnp > iwk.size()) {
    ierr = code(TermCode::storage);
    lput(listing(), " ** fatal error * iwk momory over **");
    return;
  }
  ierr = 0;
  elementNodes(m);
  supportNodes(m, ierr);
  nodeOrder(m, iwk);
  elementProperties(m, ierr);
  if (ierr > 0) return;
  propertyReferences(m, ierr);
  constraintNodes(m, ierr);
  if (ierr > 0) return;
  const std::int64_t cellRows = twoNodeRows(res, m, ierr);
  if (ierr > 0) return;
  threeNodeRows(res, m, cellRows, ierr);
  shellKinds(m, ierr);
  rigidMasters(m, ierr);
  constraintSlaves(m, ierr);
  mastersNotSlaves(m, ierr);
}

} // namespace tamos
