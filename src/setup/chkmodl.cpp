// Consistency checks of the resolved model: supports and enforced displacements on rigid-link
// slaves, orientation vectors, element axes, node-equality chains, the map of three-node beams
// and shell geometry.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/cardmsgs.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "common/units.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

constexpr double kTol = 1e-8;

struct Vec3 {
  double x, y, z;
};
double norm(const Vec3 &v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
Vec3 cross(const Vec3 &a, const Vec3 &b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 node(const Model &m, std::int32_t n) {
  const Span<const double> x = m.xyz(n);
  return {x(1), x(2), x(3)};
}
Vec3 vvecOf(const Model &m, std::int32_t p) {
  const Span<const double> v = m.prop(p).vvec();
  return {v(1), v(2), v(3)};
}

void vline(LineSink &out, const Vec3 &v) {
  fput(out, "('  v-vector comp.=',3e12.4)", v.x, v.y, v.z);
}

// The property p of an element that lies along its orientation vector, and how its card gives
// the element another: the flag that announces the V-vector card, or the V-vector card that
// gives one along the element.
void vvecCure(LineSink &out, const Model &m, std::int32_t p, const Vec3 &axis) {
  // A vector off the element's axis: the global axis farthest from it.
  const double ax = std::abs(axis.x), ay = std::abs(axis.y), az = std::abs(axis.z);
  const char *off = ax <= ay && ax <= az ? "1. 0. 0." : ay <= az ? "0. 1. 0." : "0. 0. 1.";
  const std::int64_t line = cardLine(m.lines, CardLines::props, p);
  const std::int64_t vecLine = cardLine(m.lines, CardLines::vvecs, p);
  const CardLines::PropCard card =
      m.lines != nullptr ? m.lines->propCard(p) : CardLines::PropCard{};
  const std::string which = card.keyword.empty()
                                ? fstr("(' ** property id=',i8)", m.idpro(p))
                                : fstr("(' ** property id=',i8,' (/',a,' card on line',i8,')')",
                                       m.idpro(p), card.keyword, line);
  if (vecLine > 0) {
    fput(out,
         "(a,': its V-vector card on line',i8,' gives a vector along this element: give one off',"
         "' its axis (',a,' for this one, say)')",
         which, vecLine, off);
    return;
  }
  if (card.keyword == "sect") {
    fput(out,
         "(a,' leaves its orientation vector (columns 66-95) blank, which reads (0, 0, 1) and',"
         "' lies along this element: write a vector off its axis there (',a,' for this one,',"
         "' say)')",
         which, off);
    return;
  }
  const int flag = card.keyword == "nspr" ? 61 : card.flag;
  if (flag == 0) {
    fput(out,
         "(a,': give it an orientation vector off the element''s axis (see the V-vector card',"
         "' in docs/cards.md)')",
         which);
    return;
  }
  const std::string how =
      card.flag2 > 0
          ? fstr(
                "(' write 1 in columns ',i0,'-',i0,' of that card and in columns ',i0,'-',i0,' of',"
                "' the card it announces, and after that one a V-vector card')",
                flag, flag + 4, card.flag2, card.flag2 + 4)
          : fstr("(' write 1 in columns ',i0,'-',i0,' of that card and after it a V-vector card')",
                 flag, flag + 4);
  fput(out,
       "(a,' gives no V-vector card: the default vector (0, 0, 1) lies along this element;',a,"
       "' with a vector off the element''s axis in columns 1-30 (',a,' for this one, say)')",
       which, how, off);
}

// Length and axis tests of one element with end nodes a and b; `zeroVectorMsg` says whether a
// zero orientation vector is reported here (two-node elements) or passed over (three-node beams,
// whose property is reported on its own).
// `record` is the element's record in the card-line tables; a range card's elements share the
// card, and `msgs` its few messages.
void axisChecks(const Model &m, std::int64_t record, std::int32_t elemId, std::int32_t a,
                std::int32_t b, std::int32_t p, bool zeroVectorMsg, CardMessages &msgs,
                std::int32_t &ierr) {
  const std::int64_t line = cardLine(m.lines, CardLines::elements, record);
  const Vec3 xa = node(m, a), xb = node(m, b);
  const Vec3 d{xb.x - xa.x, xb.y - xa.y, xb.z - xa.z};
  const double len = norm(d);
  if (len <= kTol) {
    msgs.error(ierr, line, "element of no length", [&](LineSink &out) {
      fput(out, "(' ** error ---no length of element=',i8)", elemId);
    });
    return;
  }
  const Vec3 v = vvecOf(m, p);
  const double vlen = norm(v);
  if (vlen <= kTol) {
    if (!zeroVectorMsg) return;
    msgs.error(ierr, line, "orientation vector zero", [&](LineSink &out) {
      fput(out, "('** error  V-vector amplitude is zero **',' element=',i8)", elemId);
      vline(out, v);
    });
    return;
  }
  const Vec3 e{d.x / len, d.y / len, d.z / len}, u{v.x / vlen, v.y / vlen, v.z / vlen};
  if (norm(cross(e, u)) <= kTol) {
    msgs.error(ierr, line, "element along its orientation vector", [&](LineSink &out) {
      fput(out, "(' ** error --the local x axis agrees with V vector of')");
      fput(out, "(10x,' element=',i8,' l_node=',i8,' r_node=',i8)", elemId, m.idnp(a), m.idnp(b));
      vline(out, v);
      vvecCure(out, m, p, e);
    });
  }
}

} // namespace

void chkmodl(const Model &m, std::int32_t &ierr) {
  ierr = 0;
  const std::int32_t numel = m.cp->numel, numqb = m.cp->numqb, numspc = m.cp->numspc,
                     nptab = m.cp->nptab, numndeq = m.cp->numndeq;
  TextUnit &lst = listing();
  CardMessages msgs(lst);

  for (std::int32_t k = 1; k <= numspc; ++k) {
    const std::int32_t n = m.support(k).node(), master = m.msnd(n);
    if (master > 0) {
      msgs.error(ierr, cardLine(m.lines, CardLines::supports, k), "support on a slave node",
                 [&](LineSink &out) {
                   fput(out, "('** error **You must not support Slave node(',i8,')')", m.idnp(n));
                   fput(out, "(' You should support Master node(',i8,')')", m.idnp(master));
                 });
    }
  }

  for (std::int32_t p = 1; p <= nptab; ++p) {
    if (!kindOf(m.prop(p).type()).orientation) continue;
    const Vec3 v = vvecOf(m, p);
    if (norm(v) <= kTol) {
      ++ierr;
      fput(lst, "('** error  V-vector amplitude is zero **',' pid=',i8)", m.idpro(p));
      vline(lst, v);
      putCardLine(m.lines, CardLines::props, p);
    }
  }

  for (std::int32_t k = 1; k <= numel; ++k)
    axisChecks(m, k, m.idel(k), m.elementNodes(k)(1), m.elementNodes(k)(2),
               m.elementRef(k).property(), true, msgs, ierr);
  for (std::int32_t b = 1; b <= numqb; ++b)
    axisChecks(m, m.idel.size() + b, m.idqb(b), m.qbeamNodes(b)(1), m.qbeamNodes(b)(2),
               m.qbeamRef(b).property(), false, msgs, ierr);

  // A node-equality master that is the slave of a node-equality record: one message for every
  // such pair of records.
  std::vector<std::int32_t> slaves(static_cast<std::size_t>(numndeq));
  for (std::int32_t j = 1; j <= numndeq; ++j)
    slaves[static_cast<std::size_t>(j - 1)] = m.ndeqPair(j).slave();
  std::sort(slaves.begin(), slaves.end());
  static const Format chain("(' Master node(',i8,' ) can not be redefined as ',' Slave node(',i8)");
  for (std::int32_t i = 1; i <= numndeq; ++i) {
    const std::int32_t master = m.ndeqPair(i).master();
    const auto range = std::equal_range(slaves.begin(), slaves.end(), master);
    for (auto it = range.first; it != range.second; ++it) {
      msgs.error(ierr, cardLine(m.lines, CardLines::ndeqs, i), "master node a slave",
                 [&](LineSink &out) { fput(out, chain, m.idnp(master), m.idnp(master)); });
    }
  }

  msgs.flush();
  chkqbeam(m, ierr);
  chkquad(m, ierr);
  chktri(m, ierr);
}

namespace {

// How many dofs of each node (from 1) the elements hold: 0 for a node that no element holds,
// else the most dofs that an element of the node works in (3 where only trusses and other
// translational members meet it, 6 for beams, shells and springs). A node tied to others, as
// master or slave, by a rigid link, a node equality or an MPC, directly or along a chain of such
// ties, is held in all 6 when any node of the chain is held.
std::vector<int> heldDofs(const Model &m) {
  const std::int32_t numnp = m.cp->numnp;
  // The ties join nodes into groups (union-find); a group is held when one of its nodes is.
  std::vector<std::int32_t> root(static_cast<std::size_t>(numnp) + 1);
  auto up = [&](std::int32_t n) -> std::int32_t & { return root[static_cast<std::size_t>(n)]; };
  for (std::int32_t n = 0; n <= numnp; ++n) up(n) = n;
  auto find = [&](std::int32_t n) {
    while (up(n) != n) n = up(n) = up(up(n)); // halves the path as it goes
    return n;
  };
  auto tie = [&](std::int32_t a, std::int32_t b) {
    if (a >= 1 && a <= numnp && b >= 1 && b <= numnp) up(find(a)) = find(b);
  };
  for (std::int32_t n = 1; n <= numnp; ++n)
    if (m.msnd(n) > 0) tie(n, m.msnd(n));
  for (std::int32_t r = 1; r <= m.cp->numndeq; ++r)
    tie(m.ndeqPair(r).master(), m.ndeqPair(r).slave());
  for (std::int32_t r = 1; r <= m.cp->nummpc; ++r) tie(m.mpcPair(r).master(), m.mpcPair(r).slave());

  std::vector<int> own(static_cast<std::size_t>(numnp) + 1, 0);
  std::vector<bool> groupHeld(static_cast<std::size_t>(numnp) + 1, false);
  auto hold = [&](std::int32_t n, int dofs) {
    if (n < 1 || n > numnp) return;
    int &o = own[static_cast<std::size_t>(n)];
    o = std::max(o, dofs);
    groupHeld[static_cast<std::size_t>(find(n))] = true;
  };
  for (std::int32_t e = 1; e <= m.cp->numel; ++e) {
    const int dofs = kindOf(m.prop(m.elementRef(e).property()).type()).dofs;
    for (const std::int32_t n : m.elementNodes(e)) hold(n, dofs);
  }
  for (std::int32_t q = 1; q <= m.cp->numqb; ++q)
    for (const std::int32_t n : m.qbeamNodes(q)) hold(n, 6);
  for (std::int32_t s = 1; s <= m.cp->numels; ++s)
    for (const std::int32_t n : m.shellNodes(s)) hold(n, 6);
  std::vector<std::int32_t> members(static_cast<std::size_t>(numnp) + 1, 0);
  for (std::int32_t n = 1; n <= numnp; ++n) ++members[static_cast<std::size_t>(find(n))];
  for (std::int32_t n = 1; n <= numnp; ++n)
    if (const auto r = static_cast<std::size_t>(find(n)); members[r] > 1)
      own[static_cast<std::size_t>(n)] = groupHeld[r] ? 6 : 0;
  return own;
}

} // namespace

void chkslv(const Model &m, std::int32_t &ierr) {
  ierr = 0;
  const std::int32_t count = m.ltypdir(2), before = m.ltypdir(m.cp->nltype + 2);
  if (count <= 0) return;
  const std::vector<int> held = heldDofs(m);
  CardMessages msgs;
  for (std::int32_t q = before + 1; q <= before + count; ++q) {
    const auto it = loadItem<NodeLoadItem>(m.ildat, m.rldat, m.ildpnt(q), m.rldpnt(q), 1);
    const std::int32_t n = it.node();
    const std::int32_t master = m.msnd(n);
    const std::int64_t line = cardLine(m.lines, CardLines::items, q);
    if (master > 0) {
      msgs.error(ierr, line, "enforced displacement of a slave node", [&](LineSink &out) {
        fput(out, "('** error *You must not constrain Slave node(',i8,')')", m.idnp(n));
        fput(out, "(' You should support Master node(',i8,')')", m.idnp(master));
      });
    } else if (held[static_cast<std::size_t>(n)] == 0) {
      // Most likely an id written wrong: the displacement moves a node that nothing joins to the
      // structure, which stays where it is with no reaction anywhere.
      msgs.error(ierr, line, "enforced displacement of a node held by nothing", [&](LineSink &out) {
        fput(out,
             "(' ** error ** /endi on node id',i10,', which no element holds (nor a"
             " rigid link,',' /ndeq or /mpc ties to one): its enforced displacement"
             " would move nothing else')",
             m.idnp(n));
      });
    } else if (it.dof() > held[static_cast<std::size_t>(n)] && it.value() != 0.0) {
      // A rotation of a node that only trusses (or other members without rotations) hold: the
      // displacement moves nothing, and takes no reaction.
      msgs.error(ierr, line, "enforced displacement of a dof held by nothing", [&](LineSink &out) {
        fput(out,
             "(' ** error ** /endi on node id',i10,' dof',i2,', which no element of"
             " the node works in (they take dofs 1 to',i2,'): its enforced"
             " displacement would move nothing')",
             m.idnp(n), it.dof(), held[static_cast<std::size_t>(n)]);
      });
    }
  }
}

} // namespace tamos
