// Checks and completions after the last card of the deck: middle nodes of three-node beams,
// the deck checks, the load-set resolution and the rule on the loads that may share a set.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "common/cardmsgs.hpp"
#include "common/fortfmt.hpp"
#include "common/kinds.hpp"
#include "deck/keywords.hpp"
#include "deck/reader.hpp"
#include "material/matkinds.hpp"

namespace tamos {

namespace {

// User ids with the index of their first occurrence, for look-ups by id.
class IdIndex {
public:
  explicit IdIndex(Span<const std::int32_t> ids) {
    byId_.reserve(static_cast<size_t>(ids.size()));
    for (std::int64_t k = 0; k < ids.size(); ++k) byId_.emplace_back(ids[k], k + 1);
    std::sort(byId_.begin(), byId_.end());
  }
  // 1-based index of the first entry with this id, or 0.
  std::int64_t find(std::int32_t id) const {
    auto it =
        std::lower_bound(byId_.begin(), byId_.end(), std::pair<std::int32_t, std::int64_t>(id, 0));
    return it != byId_.end() && it->first == id ? it->second : 0;
  }
  // For every pair i < j of entries with the same id, in the order of i and then j, calls
  // report(id, j) with the 1-based index j of the later entry.
  template <class F> void forEachDuplicatePair(F report) const {
    // Where each entry stands in the sorted list; the later entries of its id follow it there.
    std::vector<size_t> at(byId_.size() + 1);
    for (size_t k = 0; k < byId_.size(); ++k) at[static_cast<size_t>(byId_[k].second)] = k;
    for (size_t i = 1; i < at.size(); ++i)
      for (size_t k = at[i] + 1; k < byId_.size() && byId_[k].first == byId_[at[i]].first; ++k)
        report(byId_[k].first, byId_[k].second);
  }

private:
  std::vector<std::pair<std::int32_t, std::int64_t>> byId_;
};

Span<const std::int32_t> first(Span<std::int32_t> s, std::int64_t n) {
  return s.sub(0, n);
}

const char *typeName(std::int32_t type) {
  switch (type) {
  case 0:
    return "sect";
  case 1:
  case 2:
    return "scal";
  case 3:
    return "nspr";
  case 4:
    return "nsp2";
  case 5:
    return "pcca";
  case 6:
    return "gap ";
  case 7:
    return "pivo";
  case 10:
    return "prop";
  case 11:
    return "gtru";
  case 20:
    return "quad";
  case 21:
    return "tria";
  case 30:
  case 31:
  case 32:
    return "hsup";
  default:
    return "dumy";
  }
}

} // namespace

void midnod(DeckState &s) {
  Model &m = s.m;
  const IdIndex nodes(first(m.idnp, s.c.nodes));
  CardMessages msgs;
  for (std::int32_t i = 1; i <= s.c.beams; ++i) {
    const Span<std::int32_t> beam = m.qbeamNodes(i);
    if (beam(3) > 0) continue;
    const std::int64_t a = nodes.find(beam(1));
    const std::int64_t b = nodes.find(beam(2));
    if (a == 0 || b == 0) {
      msgs.error(s.ierr, cardLine(m.lines, CardLines::elements, m.idel.size() + i),
                 "end node not found", [&](LineSink &out) {
                   fput(out,
                        "(' ** error ** three-node beam',i10,': end node',i10,' not found,',"
                        "' no middle node made')",
                        m.idqb(i), a == 0 ? beam(1) : beam(2));
                 });
      continue;
    }
    const std::int32_t n = ++s.c.nodes;
    m.idnp(n) = n + 10000000;
    beam(3) = n + 10000000;
    const Span<double> xn = m.xyz(n), xa = m.xyz(a), xb = m.xyz(b);
    for (int c = 1; c <= 3; ++c) xn(c) = 0.5 * (xa(c) + xb(c));
  }
}

void chkdeck(DeckState &s) {
  Model &m = s.m;
  TextUnit &lst = listing();
  // A range card makes many records, and a fault of the card repeats for each: a few messages
  // per card and kind, every one counted.
  CardMessages msgs(lst);
  for (std::int32_t i = 1; i <= s.c.mats; ++i) {
    if (!materialKind(m.mtype(i)).accepted) {
      lput(lst, "illegal material type mtype=", m.mtype(i));
      putCardLine(m.lines, CardLines::mats, i);
      ++s.ierr;
    }
  }
  // Every pair of materials, of properties and of elements (of all kinds: loads name an element
  // by its id alone) with one id: the first would be used and the second silently dropped.
  IdIndex(first(m.idmat, s.c.mats)).forEachDuplicatePair([&](std::int32_t id, std::int64_t k) {
    fput(lst, "(' double defined material_id=',i8)", id);
    putCardLine(m.lines, CardLines::mats, k);
    ++s.ierr;
  });
  IdIndex(first(m.idpro, s.c.props)).forEachDuplicatePair([&](std::int32_t id, std::int64_t k) {
    fput(lst, "(' *error =>double defined pid')");
    fput(lst, "('pid=',i8,2x,a4)", id,
         typeName(propRecord(s, static_cast<std::int32_t>(k)).type()));
    putCardLine(m.lines, CardLines::props, k);
    ++s.ierr;
  });
  // A four-node shell section with equally spaced thickness points needs two of them at least:
  // one point would sit on the bottom face with half the weight of the whole thickness.
  for (std::int32_t p = 1; p <= s.c.props; ++p) {
    const PropRecord pr = propRecord(s, p);
    if (pr.type() != code(ElemType::quadShell) || pr.word(PropInt::Selector) <= 0 ||
        pr.word(PropInt::Points) >= 2)
      continue;
    fput(lst, "(' ** error ** /pshe id=',i8,': equally spaced thickness points need at least 2')",
         m.idpro(p));
    putCardLine(m.lines, CardLines::props, p);
    ++s.ierr;
  }
  // Support records hold the node id in their first word.
  std::vector<std::int32_t> suppNodes(static_cast<size_t>(s.c.supports));
  for (std::int32_t k = 1; k <= s.c.supports; ++k)
    suppNodes[static_cast<size_t>(k - 1)] = m.support(k).node();
  IdIndex(Span<const std::int32_t>(suppNodes))
      .forEachDuplicatePair([&](std::int32_t id, std::int64_t k) {
        msgs.error(
            s.ierr, cardLine(m.lines, CardLines::supports, k), "support node given twice",
            [&](LineSink &out) { fput(out, "(' double defined support node=id=',i8)", id); });
      });
  // Entry k of the list below is this element record of the card-line tables.
  auto elemRecord = [&](std::int64_t k) {
    if (k <= s.c.elems) return k;
    if (k <= s.c.elems + s.c.beams) return m.idel.size() + (k - s.c.elems);
    return m.idel.size() + m.idqb.size() + (k - s.c.elems - s.c.beams);
  };
  std::vector<std::int32_t> elemIds;
  elemIds.reserve(static_cast<size_t>(s.c.elems) + static_cast<size_t>(s.c.beams) +
                  static_cast<size_t>(s.c.shells));
  for (const Span<const std::int32_t> ids :
       {first(m.idel, s.c.elems), first(m.idqb, s.c.beams), first(m.idsh, s.c.shells)})
    elemIds.insert(elemIds.end(), ids.begin(), ids.end());
  IdIndex(Span<const std::int32_t>(elemIds))
      .forEachDuplicatePair([&](std::int32_t id, std::int64_t k) {
        msgs.error(s.ierr, cardLine(m.lines, CardLines::elements, elemRecord(k)),
                   "element id given twice",
                   [&](LineSink &out) { fput(out, "(' double defined elem_id=',i8)", id); });
      });
  const IdIndex nodes(first(m.idnp, s.c.nodes));
  nodes.forEachDuplicatePair([&](std::int32_t id, std::int64_t k) {
    msgs.error(s.ierr, cardLine(m.lines, CardLines::nodes, k), "node id given twice",
               [&](LineSink &out) { fput(out, "(' double defined node_id=',i8)", id); });
  });
  for (std::int32_t e = 1; e <= s.c.elems; ++e) {
    const std::int32_t left = m.elementNodes(e)(1), right = m.elementNodes(e)(2);
    if (nodes.find(left) == 0)
      msgs.error(s.ierr, cardLine(m.lines, CardLines::elements, e), "left node not found",
                 [&](LineSink &out) {
                   lput(out, "not found node-id connected to element=", m.idel(e),
                        " left node-id=", left);
                 });
    if (nodes.find(right) == 0)
      msgs.error(s.ierr, cardLine(m.lines, CardLines::elements, e), "right node not found",
                 [&](LineSink &out) {
                   lput(out, "not found node-id connected to element=", m.idel(e),
                        " right node-id=", right);
                 });
  }
  for (std::int32_t b = 1; b <= s.c.beams; ++b) {
    for (int k = 0; k < 3; ++k) {
      const std::int32_t id = m.qbeamNodes(b)[k];
      if (nodes.find(id) == 0)
        msgs.error(s.ierr, cardLine(m.lines, CardLines::elements, m.idel.size() + b),
                   "node not found", [&](LineSink &out) {
                     lput(out, "not found node-id connected to element=", m.idqb(b),
                          " node-id=", id);
                   });
    }
  }
  for (std::int32_t e = 1; e <= s.c.shells; ++e) {
    // A triangle keeps its third node as its fourth: that one is named once, as node 3.
    const bool triangle = m.shellNodes(e)(3) == m.shellNodes(e)(4);
    for (int k = 1; k <= (triangle ? 3 : 4); ++k) {
      const std::int32_t id = m.shellNodes(e)(k);
      if (nodes.find(id) == 0)
        msgs.error(s.ierr,
                   cardLine(m.lines, CardLines::elements, m.idel.size() + m.idqb.size() + e),
                   id == 0 ? "node field blank" : "node not found", [&](LineSink &out) {
                     lput(out, "not found node-id connected to element=", m.idsh(e));
                     fput(out, "(i3,'=> node-id=',i8)", k, id);
                     if (id == 0)
                       fput(out,
                            "(' ** node',i2,' of the shell (columns',i3,'-',i0,') is blank: a',"
                            "' triangle (/ctri) takes its three nodes in columns 41-70, a',"
                            "' four-node shell (/cqua) its four in columns 41-80')",
                            k, 31 + 10 * k, 40 + 10 * k);
                   });
    }
  }
}

void ldsets(DeckState &s) {
  Model &m = s.m;
  const std::int64_t ll = s.cp.llcase;
  for (std::int32_t i = 1; i <= s.cp.nlcase; ++i) {
    const LoadCaseRecord lc(m.lctab, ll, i);
    bool any = false;
    for (int t = 1; t <= 10; ++t) {
      const std::int32_t n = m.ltypdir(t), before = m.ltypdir(s.cp.nltype + t);
      std::int32_t count = 0;
      for (std::int32_t item = before + 1; item <= before + n; ++item) {
        if (m.lsetno(item) != m.lcset(i)) continue;
        if (count == 0) {
          lc.intsBefore(t) = m.ildpnt(item);
          lc.realsBefore(t) = m.rldpnt(item);
        }
        ++count;
      }
      lc.count(t) = count;
      any = any || count > 0;
    }
    if (!any) {
      lput(listing(), " loading set not found **", " error lcase=", m.lcset(i));
      // Where the case's load set stands: cases 1 to 3 on the /anal card, seven to a
      // continuation card after it.
      const int col = i <= 3 ? 51 + 20 * (i - 1) : 1 + 20 * ((i - 4) % 7);
      if (m.lcset(i) == 0)
        fput(listing(),
             "(' ** /anal announces ',i0,' load cases (columns 41-50) and load case ',i0,' has no',"
             "' load set (columns ',i0,'-',i0,' blank): write the load set of every case, or',"
             "' lower the number of cases')",
             s.cp.nlcase, i, col, col + 9);
      else
        fput(listing(),
             "(' ** load case ',i0,' applies load set ',i0,' (columns ',i0,'-',i0,'), which no "
             "load',"
             "' card names: write that set in columns 1-10 of its load cards, or the set they',"
             "' have in the case')",
             i, m.lcset(i), col, col + 9);
      putCardLine(m.lines, CardLines::cases, i);
      ++s.ierr;
    }
  }
}

void chkunused(DeckState &s, const AnalysisControls &ac) {
  const Model &m = s.m;
  std::vector<std::int32_t> applied(s.cp.nlcase > 0 ? static_cast<size_t>(s.cp.nlcase) : 0);
  for (std::int32_t c = 1; c <= s.cp.nlcase; ++c) applied[static_cast<size_t>(c - 1)] = m.lcset(c);
  std::sort(applied.begin(), applied.end());
  // The load sets that no case applies, each with the first card (the lowest line) that names
  // it and that card's keyword. A reader sorts its items by load set, so one entry per run of
  // a set in a slot.
  struct Unused {
    std::int32_t set;
    std::int64_t line;
    std::string_view keyword;
  };
  std::vector<Unused> unused;
  for (const KeywordKind &k : kKeywordKinds) {
    if (k.slot == 0) continue;
    const std::int32_t n = m.ltypdir(k.slot), before = m.ltypdir(s.cp.nltype + k.slot);
    for (std::int32_t item = before + 1; item <= before + n; ++item) {
      const std::int32_t set = m.lsetno(item);
      if (std::binary_search(applied.begin(), applied.end(), set)) continue;
      const std::int64_t line = cardLine(m.lines, CardLines::items, item);
      if (!unused.empty() && unused.back().set == set && unused.back().keyword == k.name) {
        unused.back().line = std::min(unused.back().line, line);
        continue;
      }
      unused.push_back({set, line, k.name});
    }
  }
  // One per set, its first card, in the order of the deck.
  std::sort(unused.begin(), unused.end(), [](const Unused &a, const Unused &b) {
    return a.set != b.set ? a.set < b.set : a.line < b.line;
  });
  unused.erase(std::unique(unused.begin(), unused.end(),
                           [](const Unused &a, const Unused &b) { return a.set == b.set; }),
               unused.end());
  std::sort(unused.begin(), unused.end(),
            [](const Unused &a, const Unused &b) { return a.line < b.line; });
  // A deck that writes a check point may define the loads of the run that restarts from it.
  const bool later = s.rb.ckpoLine != 0 && ac.kanal != -1;
  // A deck of many such sets (one per load, say) names the first few and counts the others.
  constexpr std::size_t kNamed = 5;
  for (std::size_t k = 0; k < unused.size() && k < kNamed; ++k)
    fput(screenAndListing(),
         "(' ** warning ** load set',i8,' (/',a4,' on line',i8,') is applied by no load case',"
         "' of /anal: its loads are left out',a)",
         unused[k].set, unused[k].keyword, unused[k].line,
         later ? "; a run that restarts from the check point may apply it" : "");
  if (unused.size() > kNamed)
    fput(screenAndListing(),
         "(' ** warning ** ... and',i8,' more load sets that no load case applies')",
         static_cast<std::int64_t>(unused.size() - kNamed));
}

void chkcrp(DeckState &s) {
  Model &m = s.m;
  const std::int64_t ll = s.cp.llcase;
  for (std::int32_t i = 1; i <= s.cp.nlcase; ++i) {
    const LoadCaseRecord lc(m.lctab, ll, i);
    auto c = [&](int t) { return lc.count(t); };
    if (c(6) > 0 && (c(1) > 0 || c(3) > 0 || c(4) > 0 || c(5) > 0 || c(7) > 0)) {
      fput(listing(), "(' must not load creep with other kinds of load')");
      putCardLine(m.lines, CardLines::cases, i);
      ++s.ierr;
    } else if (c(7) > 0 && (c(1) > 0 || c(3) > 0 || c(4) > 0 || c(5) > 0)) {
      fput(listing(), "('must not load shrinkage with other kinds of load')");
      putCardLine(m.lines, CardLines::cases, i);
      ++s.ierr;
    }
  }
}

void noElements(std::int32_t &ierr) {
  fput(listing(), "(' ** error ** the model has no elements: no /elem, /cqli, /cqua or /ctri',"
                  "' card made one (a keyword the reader does not know drops its cards)')");
  ++ierr;
}

void noLoadCase(std::int32_t &ierr) {
  listing().putLine(" ** error ** no load case: the deck needs an /anal card that names at"
                    " least one load case");
  ++ierr;
}

void noLoads(std::int32_t &ierr) {
  listing().putLine(" ** error ** the deck has no loads: no /forc, /endi, /ploa, /pres, /sufl,"
                    " /stra, /cree, /stre or /acce card made a load item (a card whose range"
                    " makes nothing makes none), and a load case of /anal applies the load set"
                    " that such cards fill");
  ++ierr;
}

void chkempty(const Model &m, std::int32_t &ierr) {
  const ControlParameters &cp = *m.cp;
  if (std::int64_t{cp.numel} + cp.numqb + cp.numels == 0) noElements(ierr);
  if (cp.nmtab > 0) return;
  for (std::int32_t p = 1; p <= cp.nptab; ++p) {
    if (!takesMaterial(m.prop(p))) continue;
    fput(listing(),
         "(' ** error ** the model has no materials: no /mate card was read, and property id=',"
         "i8,' needs one')",
         m.idpro(p));
    putCardLine(m.lines, CardLines::props, p);
    ++ierr;
    return;
  }
}

void chkendi(DeckState &s, const AnalysisControls &ac) {
  if (ac.kanal != -1) return;
  Model &m = s.m;
  const std::int64_t ll = s.cp.llcase;
  std::vector<std::int64_t> named; // the /endi cards already named
  for (std::int32_t i = 1; i <= s.cp.nlcase; ++i) {
    const LoadCaseRecord lc(m.lctab, ll, i);
    if (lc.count(kSlotEnforced) <= 0) continue;
    const std::int32_t n = m.ltypdir(kSlotEnforced),
                       before = m.ltypdir(s.cp.nltype + kSlotEnforced);
    for (std::int32_t item = before + 1; item <= before + n; ++item) {
      if (m.lsetno(item) != m.lcset(i)) continue;
      const std::int64_t line = cardLine(m.lines, CardLines::items, item);
      if (std::find(named.begin(), named.end(), line) != named.end()) continue;
      named.push_back(line);
      fput(listing(),
           "(' ** error ** /endi in a linear analysis: load case',i5,' (load set',i8,') would',"
           "' leave its enforced displacements out; run it as an incremental analysis',"
           "' (analysis control 0, columns 11-20 of /anal)')",
           i, m.lcset(i));
      putCardLine(line);
      ++s.ierr;
    }
  }
}

} // namespace tamos
