// Load-item references (node, element and material ids into indices), the check-point request,
// and the expansion of the MPC coefficient blocks.
#include <cstdint>

#include "common/cardmsgs.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "setup/internal.hpp"
#include "setup/setup.hpp"

namespace tamos {

using setupdetail::IdIndex;

namespace {

// Which table the first and second integer words of an item name.
enum class Ref { none, node, elemAll, elemLine, shell, material };

struct LoadRule {
  int type;              // load type (slot of the load-case record)
  Ref first, second;     // what words p + 1 and p + 2 name
  const char *open1;     // opening text of a miss of word p + 1
  const char *open2;     // opening text of a miss of word p + 2
  const char *close;     // closing text
  bool setLine;          // " in lset id=" line after the message
  const char *load = ""; // a line-element load: what it is, said when its id names a shell
};

// In the order the items are resolved.
constexpr LoadRule kRules[] = {
    {1, Ref::node, Ref::none, "**error  node id(", "", " )not found (nordal force)***", true},
    {9, Ref::elemAll, Ref::none, "**error element id(", "", " )not found (accleration)***", true},
    {2, Ref::node, Ref::none, "**error node id(", "", " )not found (enforced disp)***", true},
    {5, Ref::node, Ref::none, " node id(", "", " )not found (deform node)***", true},
    {7, Ref::elemLine, Ref::material, "**error element id(", "**error mat id(",
     " )not found (creep) in setups***", true, "creep load (/cree)"},
    {6, Ref::elemLine, Ref::material, "**error element id(", "**error mat id(",
     " )not found (init. strain) in setups***", true, "initial-strain load (/stra)"},
    {3, Ref::elemLine, Ref::none, "**error element id(", "",
     " )not found (element force) in setups***", true, "element load (/ploa)"},
    {4, Ref::elemLine, Ref::none, "**error element id(", "", " )not found (prestress) in setups***",
     true, "prestress (/pres)"},
    {8, Ref::shell, Ref::none, "", "", "", false},
    {10, Ref::shell, Ref::none, "**error element id(", "", " )not found (stress) in setups***",
     false},
};

// What an id of the table that `ref` names is, when no record has it: the kind of its message.
const char *missing(Ref ref) {
  switch (ref) {
  case Ref::node:
    return "node not found";
  case Ref::material:
    return "material not found";
  default:
    return "element not found";
  }
}

// Number of decimal digits of a positive code.
int digits(std::int32_t code) {
  int n = 0;
  for (; code > 0; code /= 10) ++n;
  return n;
}
// Digit k (from 1, counted from the left) of a code of n digits.
int digitAt(std::int32_t code, int n, int k) {
  for (int i = k; i < n; ++i) code /= 10;
  return code % 10;
}

} // namespace

void ldsetup(Model &m, RunBlocks &rb, std::int32_t &ierr) {
  const std::int32_t numnp = m.cp->numnp, numel = m.cp->numel, numqb = m.cp->numqb,
                     numels = m.cp->numels, nmtab = m.cp->nmtab, nltype = m.cp->nltype;
  const IdIndex nodes(m.idnp.sub(0, numnp));
  const IdIndex elemAll(m.idAll.sub(0, std::int64_t{numel} + numqb + numels));
  const IdIndex elemLine(m.idAll.sub(0, std::int64_t{numel} + numqb));
  const IdIndex shells(m.idsh.sub(0, numels));
  const IdIndex mats(m.idmat.sub(0, nmtab));
  TextUnit &lst = listing();
  // A range card over ids that do not exist misses once per id: a few messages per card.
  CardMessages msgs(lst);

  auto lookup = [&](Ref ref, std::int32_t id) -> std::int32_t {
    switch (ref) {
    case Ref::node:
      return nodes.first(id);
    case Ref::elemAll:
      return id == 0 ? -1 : elemAll.first(id); // 0 loads every element
    case Ref::elemLine:
      return elemLine.first(id);
    case Ref::shell:
      return shells.first(id);
    case Ref::material:
      return mats.first(id);
    case Ref::none:
      break;
    }
    return -1;
  };

  for (const LoadRule &rule : kRules) {
    if (rule.type > nltype) continue;
    const std::int32_t count = m.ltypdir(rule.type), before = m.ltypdir(nltype + rule.type);
    for (std::int32_t q = before + 1; q <= before + count; ++q) {
      const std::int32_t p = m.ildpnt(q), set = m.lsetno(q);
      for (int w = 1; w <= 2; ++w) {
        const Ref ref = w == 1 ? rule.first : rule.second;
        if (ref == Ref::none) continue;
        std::int32_t &word = m.ildat(std::int64_t{p} + w);
        const std::int32_t at = lookup(ref, word);
        if (at > 0) {
          word = at;
          continue;
        }
        if (at < 0) continue;
        // The id is there, but as a shell: a line-element load cannot act on it.
        const bool shell = ref == Ref::elemLine && shells.first(word) != 0;
        msgs.error(ierr, cardLine(m.lines, CardLines::items, q),
                   shell ? "element is a shell" : missing(ref), [&](LineSink &out) {
                     if (rule.type == 8)
                       fput(out,
                            "('**error element_id',i10,' )not found (pressure)*** in lset id=',i8)",
                            word, set);
                     else if (shell)
                       lput(out, rule.open1, word, " )is a shell element, which takes no ",
                            rule.load, " ***");
                     else
                       lput(out, w == 1 ? rule.open1 : rule.open2, word, rule.close);
                     if (rule.setLine) fput(out, "(' in lset id=',i8)", set);
                     if (ref == Ref::node)
                       fput(out,
                            "(' ** node id ',i0,' (columns 11-40) is made by no /node card:',"
                            "' write a node''s id')",
                            word);
                   });
      }
    }
  }

  msgs.flush();

  // The check-point request names a load set; it becomes the first load case of that set.
  const std::int32_t c = m.firstCaseOf(rb.ickpo[0]);
  rb.ckpoUnmatched = c == 0;
  if (c != 0) rb.ickpo[0] = c;
  if (rb.ckpoUnmatched)
    fput(lst, "(' ** No check point exist** lset=',i5,' incr=',i3)", rb.ickpo[0], rb.ickpo[1]);
}

void mpcexp(Model &m) {
  for (std::int32_t r = 1; r <= m.cp->nummpc; ++r) {
    const Span<double> g = m.mpc(r);
    double w[6][6] = {}; // w[row dof - 1][column dof - 1]
    const std::int32_t code = m.mpcPair(r).code();
    const int n = digits(code);
    for (int i = 1; i <= n && i <= 6; ++i) {
      const int rowDof = digitAt(code, n, i);
      const std::int32_t cols = m.mpcColumns(r)(i);
      const int nc = digits(cols);
      for (int j = 1; j <= nc && j <= 6; ++j) {
        const int colDof = digitAt(cols, nc, j);
        // A digit that names no dof (0, 7, 8, 9) places nothing.
        if (rowDof < 1 || rowDof > 6 || colDof < 1 || colDof > 6) continue;
        w[rowDof - 1][colDof - 1] = g(i + 6 * (j - 1));
      }
    }
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) g(i + 6 * (j - 1)) = w[i - 1][j - 1];
  }
}

} // namespace tamos
