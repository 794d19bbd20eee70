// Node renumbering for a small profile: the graph items of the model, the profile and band width
// of a numbering, and Sloan's algorithm (pseudo-peripheral start and end nodes from rooted level
// structures, then numbering by priorities from the distance to the end node and the current
// degree), all in the integer work space.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/cardmsgs.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/termcodes.hpp"
#include "common/units.hpp"
#include "common/workarea.hpp"
#include "setup/internal.hpp"
#include "setup/setup.hpp"

namespace tamos {

using setupdetail::IdIndex;
using setupdetail::itemCount;
using setupdetail::npnLength;

namespace {

// Element classes of the adjacency list: nodes, adjacency slots per element, slots per node and
// the node pairs that are adjacent.
struct ElemClass {
  int nodes, slots, perNode, nedges;
  int edges[12][2];
};
constexpr ElemClass kClasses[6] = {
    {2, 2, 1, 1, {{1, 2}}},                                          // line
    {3, 6, 2, 3, {{1, 2}, {2, 3}, {3, 1}}},                          // triangle
    {4, 8, 2, 4, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}},                  // quadrilateral
    {4, 12, 3, 6, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}}, // tetrahedron
    {6,
     18,
     3,
     9,
     {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}, {6, 4}, {1, 4}, {2, 5}, {3, 6}}}, // wedge
    {8,
     24,
     3,
     12,
     {{1, 2},
      {2, 3},
      {3, 4},
      {4, 1},
      {5, 6},
      {6, 7},
      {7, 8},
      {8, 5},
      {1, 5},
      {2, 6},
      {3, 7},
      {4, 8}}}, // hexahedron
};
// Item codes and their classes (0-based into kClasses), in table order.
constexpr int kNumCodes = 18;
constexpr int kCodes[kNumCodes][2] = {{10, 0},  {11, 0},  {20, 0},  {30, 0},  {100, 0}, {101, 0},
                                      {110, 0}, {111, 0}, {120, 0}, {130, 0}, {140, 0}, {200, 1},
                                      {40, 2},  {60, 2},  {300, 2}, {400, 3}, {500, 4}, {600, 5}};

int codeRow(std::int32_t code) {
  for (int r = 0; r < kNumCodes; ++r)
    if (kCodes[r][0] == code) return r;
  return -1;
}

void graphFailure() {
  fput(screen(), "(/,/,' ***error in graph***',/,/,' cannot assemble node adjacency list',/,/,"
                 "' check npn and xnpn arrays')");
}

// The adjacency list of the graph items in xadj (numnp + 1 words) and adj (E words), with the
// class-ordered node data in `data` (S words) and a count per node in `fill` (numnp words, the
// new-number table, free until the numbering). Returns the compacted length, or -1 when the list
// cannot be assembled.
std::int64_t adjlst(const Model &m, std::int32_t numnp, const std::int64_t (&rowCount)[kNumCodes],
                    Span<std::int32_t> xadj, Span<std::int32_t> adj, Span<std::int32_t> data,
                    Span<std::int32_t> fill) {
  const std::int64_t nelgr = itemCount(*m.cp);
  const std::int64_t lnpn = npnLength(*m.cp);

  // Node data grouped by class, the items of one code in item order.
  std::int64_t put = 0;
  std::int64_t classEnd[6] = {};
  for (int r = 0; r < kNumCodes; ++r) {
    if (rowCount[r] == 0) continue;
    const ElemClass &c = kClasses[kCodes[r][1]];
    for (std::int64_t k = 1; k <= nelgr; ++k) {
      if (m.graph(k) != kCodes[r][0]) continue;
      const std::int64_t first = m.xnpn(k);
      if (first < 1 || first + c.nodes - 1 > lnpn) return -1;
      for (int j = 0; j < c.nodes; ++j) data[put++] = m.npn(first + j);
    }
    classEnd[kCodes[r][1]] = put;
  }
  // Class c's elements end at classEnd[c]; classes without elements end where the one before did.
  for (int c = 1; c < 6; ++c) classEnd[c] = std::max(classEnd[c], classEnd[c - 1]);

  for (std::int64_t j = 0; j < adj.size(); ++j) adj[j] = 0;
  for (std::int64_t i = 0; i < xadj.size(); ++i) xadj[i] = 0;

  // Slots per node, then their start positions.
  std::int64_t pos = 0;
  for (int c = 0; c < 6; ++c) {
    for (; pos < classEnd[c]; ++pos) {
      const std::int32_t n = data[pos];
      if (n < 1 || n > numnp) return -1;
      xadj(n) += kClasses[c].perNode;
    }
  }
  std::int64_t running = 1;
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int32_t count = xadj(i);
    xadj(i) = static_cast<std::int32_t>(running);
    running += count;
  }
  xadj(numnp + 1) = static_cast<std::int32_t>(running);

  // Each edge once in each direction, appended to the filled slots of a and then of b. The lists
  // stay symmetric, so a pair is known when the shorter of the two lists holds it; `fill` counts
  // the filled slots of each node, so that a node joined to very many others costs no search.
  for (std::int32_t i = 1; i <= numnp; ++i) fill(i) = 0;
  auto link = [&](std::int32_t a, std::int32_t b) {
    const bool fromA = fill(a) <= fill(b);
    const std::int32_t owner = fromA ? a : b, other = fromA ? b : a;
    for (std::int64_t j = xadj(owner); j < xadj(owner) + fill(owner); ++j)
      if (adj(j) == other) return true;
    if (xadj(a) + fill(a) >= xadj(a + 1)) return false;
    adj(xadj(a) + fill(a)++) = b;
    if (xadj(b) + fill(b) >= xadj(b + 1)) return false;
    adj(xadj(b) + fill(b)++) = a;
    return true;
  };
  pos = 0;
  for (int c = 0; c < 6; ++c) {
    const ElemClass &ec = kClasses[c];
    for (; pos < classEnd[c]; pos += ec.nodes) {
      for (int e = 0; e < ec.nedges; ++e) {
        if (!link(data[pos + ec.edges[e][0] - 1], data[pos + ec.edges[e][1] - 1])) return -1;
      }
    }
  }

  // Compaction: the empty slots go, node by node.
  std::int64_t w = 1;
  std::int64_t next = xadj(1);
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int64_t s = next, e = xadj(i + 1);
    next = e;
    xadj(i) = static_cast<std::int32_t>(w);
    for (std::int64_t j = s; j < e; ++j)
      if (adj(j) != 0) adj(w++) = adj(j);
  }
  xadj(numnp + 1) = static_cast<std::int32_t>(w);
  return w - 1;
}

// Work lists of the numbering: the adjacency list, the status of each node (newnum), the level
// list, the level pointers and the last-level list. During the numbering of a component the level
// list is the queue and the level pointers hold the priority of each node.
struct Labeller {
  std::int32_t numnp;
  Span<const std::int32_t> xadj, adj;
  Span<std::int32_t> status, ls, xls, hlevel;
  // Start-node search: the smallest degree among unnumbered nodes only grows, and so does the
  // lowest number among the unnumbered nodes of that degree.
  std::int32_t startDeg = -1;
  std::int32_t startCursor = 1;

  std::int32_t degree(std::int32_t n) const { return xadj(n + 1) - xadj(n); }

  struct Levels {
    std::int32_t depth = 0, width = 0, size = 0;
    bool aborted = false;
  };

  // Rooted level structure of `root` in ls and xls, stopped as soon as a level makes the width
  // reach `maxwid`. Nodes with a non-zero status count as marked and are never entered.
  Levels lvlstr(std::int32_t root, std::int32_t maxwid) {
    Levels r;
    status(root) = -1;
    ls(1) = root;
    std::int32_t nc = 1, lstop = 0, lwidth = 1;
    r.width = 1;
    while (lwidth > 0) {
      const std::int32_t lstart = lstop + 1;
      lstop = nc;
      ++r.depth;
      xls(r.depth) = lstart;
      for (std::int32_t i = lstart; i <= lstop; ++i) {
        const std::int32_t node = ls(i);
        for (std::int32_t j = xadj(node); j < xadj(node + 1); ++j) {
          const std::int32_t nbr = adj(j);
          if (status(nbr) == 0) {
            ls(++nc) = nbr;
            status(nbr) = -1;
          }
        }
      }
      lwidth = nc - lstop;
      r.width = std::max(r.width, lwidth);
      if (r.width >= maxwid) {
        r.aborted = true;
        break;
      }
    }
    if (!r.aborted) xls(r.depth + 1) = lstop + 1;
    r.size = nc;
    for (std::int32_t i = 1; i <= nc; ++i) status(ls(i)) = 0;
    return r;
  }

  std::int32_t nextStart() {
    for (;;) {
      if (startDeg >= 0) {
        for (std::int32_t i = startCursor; i <= numnp; ++i) {
          if (status(i) == 0 && degree(i) == startDeg) {
            startCursor = i;
            return i;
          }
        }
      }
      std::int32_t least = INT32_MAX;
      for (std::int32_t i = 1; i <= numnp; ++i)
        if (status(i) == 0) least = std::min(least, degree(i));
      startDeg = least;
      startCursor = 1;
    }
  }

  // The nodes of the last level of the structure in ls/xls, ordered by ascending degree (equal
  // degrees in level order), keeping the first node of each degree; into hlevel. Returns the
  // number kept.
  std::int32_t candidates(std::int32_t depth) {
    std::int32_t kept = 0;
    for (std::int32_t i = xls(depth); i < xls(depth + 1); ++i) {
      const std::int32_t node = ls(i), d = degree(node);
      std::int32_t at = kept;
      while (at > 0 && degree(hlevel(at)) > d) --at;
      if (at > 0 && degree(hlevel(at)) == d) continue;
      for (std::int32_t k = kept; k > at; --k) hlevel(k + 1) = hlevel(k);
      hlevel(at + 1) = node;
      ++kept;
    }
    return kept;
  }

  // Start node s and end node e of the component of the next start node; on return ls holds e's
  // level structure (the component) and status holds each node's distance from e.
  std::int32_t pspnod(std::int32_t &nc) {
    std::int32_t s = nextStart();
    Levels sl = lvlstr(s, numnp + 1);
    std::int32_t sdepth = sl.depth;
    nc = sl.size;
    std::int32_t e = 0, lastTried = 0;
    Levels last, el;
    bool deeper = true;
    while (deeper) {
      deeper = false;
      const std::int32_t hsize = candidates(sdepth);
      std::int32_t ewidth = nc + 1;
      for (std::int32_t i = 1; i <= hsize; ++i) {
        const std::int32_t c = hlevel(i);
        last = lvlstr(c, ewidth);
        lastTried = c;
        if (last.aborted) continue;
        if (last.depth > sdepth) {
          s = c;
          sdepth = last.depth;
          deeper = true;
          break;
        }
        e = c;
        ewidth = last.width;
        el = last;
      }
    }
    // The level structure of e must be the one in ls and xls.
    if (lastTried != e) el = lvlstr(e, nc + 1);
    for (std::int32_t lev = 1; lev <= el.depth; ++lev)
      for (std::int32_t j = xls(lev); j < xls(lev + 1); ++j) status(ls(j)) = lev - 1;
    return s;
  }

  // Numbers the component listed in ls(1..nc) from s; count is the last number given.
  //
  // The queue is the level list; each step numbers the queued node of largest priority, the
  // earliest in the queue on ties, and fills its place with the last entry. Priorities (in the
  // level pointers, by node) only grow by 2. So that a wide front costs no scan of the whole queue
  // at every step, the queue is cut into blocks whose best entry is kept in the last-level list
  // (free while numbering), and the status of a queued node carries its queue position:
  // -(2q + 1) preactive, -(2q + 2) active at position q; -2 inactive; positive when numbered.
  void prinum(std::int32_t nc, std::int32_t s, std::int32_t &count) {
    constexpr std::int32_t kInactive = -2, kTaken = -1;
    Span<std::int32_t> prio = xls, queue = ls, best = hlevel;
    for (std::int32_t i = 1; i <= nc; ++i) {
      const std::int32_t node = queue(i);
      prio(node) = status(node) - 2 * (degree(node) + 1);
      status(node) = kInactive;
    }
    // The block size follows the longest queue so far (about its square root).
    std::int32_t blockSize = 16;
    auto blockOf = [&](std::int32_t q) { return (q - 1) / blockSize + 1; };
    auto queued = [](std::int32_t st) { return st <= -3; };
    auto posOf = [](std::int32_t st) { return (-st - 1) / 2; };
    auto preactive = [](std::int32_t st) { return st <= -3 && (-st) % 2 == 1; };
    auto encode = [](std::int32_t q, bool pre) { return pre ? -(2 * q + 1) : -(2 * q + 2); };

    std::int32_t nn = 0;
    // Position q holds a new entry or one whose priority grew: it may be its block's best.
    auto touch = [&](std::int32_t q) {
      std::int32_t &b = best(blockOf(q));
      if (b == 0 || prio(queue(q)) > prio(queue(b)) || (prio(queue(q)) == prio(queue(b)) && q < b))
        b = q;
    };
    auto rebuild = [&](std::int32_t blk) {
      std::int32_t b = 0;
      const std::int32_t last = std::min(blk * blockSize, nn);
      for (std::int32_t q = (blk - 1) * blockSize + 1; q <= last; ++q)
        if (b == 0 || prio(queue(q)) > prio(queue(b))) b = q;
      best(blk) = b;
    };
    auto push = [&](std::int32_t node) {
      queue(++nn) = node;
      status(node) = encode(nn, true);
      if (static_cast<std::int64_t>(nn) > 4 * static_cast<std::int64_t>(blockSize) * blockSize) {
        blockSize *= 2;
        for (std::int32_t blk = 1; blk <= blockOf(nn); ++blk) rebuild(blk);
        return;
      }
      if ((nn - 1) % blockSize == 0) best(blockOf(nn)) = 0; // a block that was empty
      touch(nn);
    };
    auto bump = [&](std::int32_t node) {
      prio(node) += 2;
      if (queued(status(node))) touch(posOf(status(node)));
    };

    push(s);
    while (nn > 0) {
      std::int32_t addr = 0;
      for (std::int32_t blk = 1; blk <= blockOf(nn); ++blk) {
        const std::int32_t q = best(blk);
        if (q != 0 && (addr == 0 || prio(queue(q)) > prio(queue(addr)))) addr = q;
      }
      const std::int32_t next = queue(addr), lastPos = nn;
      const bool wasPreactive = preactive(status(next));
      status(next) = kTaken;
      if (addr != lastPos) {
        const std::int32_t moved = queue(lastPos);
        queue(addr) = moved;
        status(moved) = encode(addr, preactive(status(moved)));
      }
      --nn;
      rebuild(blockOf(addr));
      if (blockOf(lastPos) != blockOf(addr)) rebuild(blockOf(lastPos));

      const std::int32_t jstart = xadj(next), jstop = xadj(next + 1);
      if (wasPreactive) {
        for (std::int32_t j = jstart; j < jstop; ++j) {
          const std::int32_t nbr = adj(j);
          bump(nbr);
          if (status(nbr) == kInactive) push(nbr);
        }
      }
      status(next) = ++count;
      for (std::int32_t j = jstart; j < jstop; ++j) {
        const std::int32_t nbr = adj(j);
        if (!preactive(status(nbr))) continue;
        bump(nbr);
        status(nbr) = encode(posOf(status(nbr)), false);
        for (std::int32_t k = xadj(nbr); k < xadj(nbr + 1); ++k) {
          const std::int32_t nab = adj(k);
          bump(nab);
          if (status(nab) == kInactive) push(nab);
        }
      }
    }
  }

  void rnlabel() {
    for (std::int32_t i = 1; i <= numnp; ++i) status(i) = 0;
    std::int32_t count = 0;
    while (count < numnp) {
      std::int32_t nc = 0;
      const std::int32_t s = pspnod(nc);
      prinum(nc, s, count);
    }
  }
};

} // namespace

void gritem(Model &m, std::int32_t &ierr) {
  const std::int32_t numnp = m.cp->numnp, numel = m.cp->numel, nummpc = m.cp->nummpc,
                     numndeq = m.cp->numndeq, numqb = m.cp->numqb, numels = m.cp->numels;
  const IdIndex nodes(m.idnp.sub(0, numnp));
  auto resolve = [&](std::int32_t id) {
    const std::int32_t at = nodes.first(id);
    return at != 0 ? at : id;
  };
  const std::int64_t lines = std::int64_t{numel} + nummpc + numndeq;
  for (std::int64_t k = 1; k <= lines; ++k) {
    m.graph(k) = 110;
    m.xnpn(k) = static_cast<std::int32_t>(2 * k - 1);
  }
  for (std::int64_t i = 1; i <= 2 * std::int64_t{numel}; ++i) {
    m.lnods(i) = resolve(m.lnods(i));
    m.npn(i) = m.lnods(i);
  }
  // Constraint pairs: a node that does not exist would leave an id in the graph, so it is
  // reported here, before the graph is read.
  std::int64_t q = 2 * std::int64_t{numel};
  CardMessages msgs;
  auto pair = [&](Span<std::int32_t> rec, std::int32_t count, CardLines::Table table) {
    for (std::int32_t r = 1; r <= count; ++r) {
      const std::int32_t master = pairRec(rec, r).master(), slave = pairRec(rec, r).slave();
      const std::int32_t a = nodes.first(master), b = nodes.first(slave);
      if (a == 0 || b == 0) {
        msgs.error(ierr, cardLine(m.lines, table, r), "master or slave node not found",
                   [&](LineSink &out) {
                     fput(out,
                          "('** error master or slave node not found',' msnd=',i8,' nsnd=',i8)",
                          master, slave);
                   });
      }
      m.npn(++q) = a != 0 ? a : master;
      m.npn(++q) = b != 0 ? b : slave;
    }
  };
  pair(m.mpcnd, nummpc, CardLines::mpcs);
  pair(m.ndeqtb, numndeq, CardLines::ndeqs);
  msgs.flush();
  std::int64_t k = lines;
  for (std::int32_t b = 1; b <= numqb; ++b) {
    m.graph(++k) = 200;
    m.xnpn(k) = static_cast<std::int32_t>(q + 1);
    const Span<std::int32_t> beam = m.qbeamNodes(b);
    for (int j = 1; j <= 3; ++j) {
      beam(j) = resolve(beam(j));
      m.npn(++q) = beam(j);
    }
  }
  for (std::int32_t s = 1; s <= numels; ++s) {
    m.graph(++k) = 300;
    m.xnpn(k) = static_cast<std::int32_t>(q + 1);
    const Span<std::int32_t> corners = m.shellNodes(s);
    for (int j = 1; j <= 4; ++j) {
      corners(j) = resolve(corners(j));
      m.npn(++q) = corners(j);
    }
  }
}

void profbw(std::int64_t &profile, std::int64_t &bandw, const Model &m, Span<std::int32_t> work) {
  const std::int32_t numnp = m.cp->numnp;
  const std::int64_t nelgr = itemCount(*m.cp), lnpn = npnLength(*m.cp);
  Span<std::int32_t> low = work.sub(0, numnp);
  for (std::int32_t i = 1; i <= numnp; ++i) low(i) = i;
  auto inRange = [&](std::int32_t n) { return n >= 1 && n <= numnp; };
  for (std::int64_t k = 1; k <= nelgr; ++k) {
    const std::int64_t first = m.xnpn(k), last = k < nelgr ? m.xnpn(k + 1) - 1 : lnpn;
    std::int32_t least = INT32_MAX;
    for (std::int64_t j = first; j <= last; ++j)
      if (inRange(m.npn(j))) least = std::min(least, m.npn(j));
    for (std::int64_t j = first; j <= last; ++j)
      if (inRange(m.npn(j))) low(m.npn(j)) = std::min(low(m.npn(j)), least);
  }
  profile = 0;
  bandw = 0;
  for (std::int32_t i = 1; i <= numnp; ++i) {
    const std::int64_t h = std::int64_t{i} - low(i) + 1;
    profile += h;
    bandw = std::max(bandw, h);
  }
}

void renum(Model &m, Span<std::int32_t> iwk, std::int32_t &ierr) {
  const std::int32_t numnp = m.cp->numnp;
  const std::int64_t nelgr = itemCount(*m.cp);
  const std::int64_t avail = iwk.size();

  std::int64_t rowCount[kNumCodes] = {};
  for (std::int64_t k = 1; k <= nelgr; ++k) {
    const int r = codeRow(m.graph(k));
    if (r >= 0) ++rowCount[r];
  }
  std::int64_t nodesS = 0, slotsE = 0;
  for (int r = 0; r < kNumCodes; ++r) {
    nodesS += rowCount[r] * kClasses[kCodes[r][1]].nodes;
    slotsE += rowCount[r] * kClasses[kCodes[r][1]].slots;
  }
  chkstor(0, nodesS + slotsE + numnp + 1, 0, avail, ierr);
  if (ierr != 0) return;

  Span<std::int32_t> xadj = iwk.sub(0, numnp + 1);
  Span<std::int32_t> adj = iwk.sub(numnp + 1, slotsE);
  Span<std::int32_t> data = iwk.sub(numnp + 1 + slotsE, nodesS);
  const std::int64_t len = adjlst(m, numnp, rowCount, xadj, adj, data, m.newnum.sub(0, numnp));
  if (len < 0) {
    ierr = code(TermCode::storage);
    graphFailure();
    return;
  }

  TextUnit &lst = listing();
  lput(lst, "size of work area      ...", avail);
  lput(lst, "size of adjancency list...", len);
  lput(lst, "offset1(index)         ...", std::int64_t{1});
  lput(lst, "offset2(list)          ...", std::int64_t{numnp} + 2);
  lput(lst, "offset3(element data)  ...", slotsE + numnp + 2);

  chkstor(0, len + 4 * std::int64_t{numnp} + 2, 0, avail, ierr);
  if (ierr != 0) return;

  if (m.cp->noren != 0) {
    for (std::int32_t i = 1; i <= numnp; ++i) m.newnum(i) = i;
    return;
  }
  const std::int64_t lists = numnp + 1 + len;
  Labeller lab{numnp,
               xadj,
               adj.sub(0, len),
               m.newnum.sub(0, numnp),
               iwk.sub(lists, numnp),
               iwk.sub(lists + numnp, numnp + 1),
               iwk.sub(lists + 2 * std::int64_t{numnp} + 1, numnp)};
  lab.rnlabel();
}

} // namespace tamos
