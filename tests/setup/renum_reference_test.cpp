// The renumbering against a plain rendering of the algorithm (adjacency slots searched from the
// start, start node by a full scan, stable insertion sort of the candidates, a queue searched
// from end to end) on random graphs: the fast paths must give the very same numbering.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "setup/setup.hpp"
#include "tables.hpp"

namespace tamos {
namespace {

using Items = std::vector<std::vector<int>>; // node lists of 2, 3 or 4 nodes, in item order

// Builds the numbering the slow way and returns each node's new number, index 0 for node 1; nodes
// run 1..n and an item may repeat a node.
std::vector<int> reference(int n, const Items &items) {
  // Adjacency: items of 2 nodes, then 3, then 4 (each group in item order).
  std::vector<int> count(static_cast<size_t>(n + 2), 0);
  // Slots per node: one for a two-node item's single link, two for a ring of three or four nodes,
  // where each node sits on two edges.
  auto perNode = [](size_t len) { return len == 2 ? 1 : 2; };
  for (const auto &it : items)
    for (int v : it) count[static_cast<size_t>(v)] += perNode(it.size());
  std::vector<int> xadj(static_cast<size_t>(n + 2));
  // xadj is 1-based: node i owns slots xadj[i] to xadj[i+1]-1; e.g. counts 1 and 2 give xadj 1, 2,
  // 4.
  xadj[1] = 1;
  for (int i = 1; i <= n; ++i)
    xadj[static_cast<size_t>(i + 1)] = xadj[static_cast<size_t>(i)] + count[static_cast<size_t>(i)];
  // Slot 0 is left unused so that slot indices match xadj; a zero slot is free, as node 0 never
  // occurs.
  std::vector<int> adj(static_cast<size_t>(xadj[static_cast<size_t>(n + 1)] + 1), 0);
  auto link = [&](int a, int b) {
    int j = xadj[static_cast<size_t>(a)];
    for (; j < xadj[static_cast<size_t>(a + 1)]; ++j) {
      // A link already in a's row is not stored again on either side.
      if (adj[static_cast<size_t>(j)] == b) return;
      if (adj[static_cast<size_t>(j)] == 0) break;
    }
    adj[static_cast<size_t>(j)] = b;
    // b's row takes a at its first free slot with no duplicate check; with a == b the node gets
    // itself twice, as the repeated node of a triangular shell does.
    int k = xadj[static_cast<size_t>(b)];
    while (adj[static_cast<size_t>(k)] != 0) ++k;
    adj[static_cast<size_t>(k)] = a;
  };
  // Links are made group by group, so the item order within each size sets the slot order, and the
  // slot order sets the neighbour order that every tie below follows.
  for (size_t len : {2u, 3u, 4u})
    for (const auto &it : items) {
      if (it.size() != len) continue;
      for (size_t e = 0; e < len; ++e) {
        // A two-node item is one edge, not a ring of two.
        if (len == 2 && e == 1) break;
        link(it[e], it[(e + 1) % len]);
      }
    }
  std::vector<std::vector<int>> nb(static_cast<size_t>(n + 1));
  for (int i = 1; i <= n; ++i)
    for (int j = xadj[static_cast<size_t>(i)]; j < xadj[static_cast<size_t>(i + 1)]; ++j)
      if (adj[static_cast<size_t>(j)] != 0)
        nb[static_cast<size_t>(i)].push_back(adj[static_cast<size_t>(j)]);
  // Degree counts stored entries, self and duplicate entries included.
  auto deg = [&](int i) { return static_cast<int>(nb[static_cast<size_t>(i)].size()); };

  // st per node: 0 unnumbered and free, -9 met in the current level search, -2 waiting, -1 in the
  // queue, -3 active, positive the new number.
  std::vector<int> st(static_cast<size_t>(n + 1), 0);
  // Rooted level structure: levels as lists; aborted when the width reaches maxw.
  auto levels = [&](int root, int maxw, bool &aborted) {
    std::vector<std::vector<int>> lv{{root}};
    std::vector<int> all{root};
    // Numbered nodes keep a positive st, so each search stays within the unnumbered part of the
    // root.
    st[static_cast<size_t>(root)] = -9;
    int width = 1;
    aborted = false;
    for (;;) {
      std::vector<int> next;
      for (int v : lv.back())
        for (int w : nb[static_cast<size_t>(v)])
          if (st[static_cast<size_t>(w)] == 0) {
            st[static_cast<size_t>(w)] = -9;
            next.push_back(w);
            all.push_back(w);
          }
      width = std::max(width, static_cast<int>(next.size()));
      // Stops as soon as a level is as wide as maxw; that level is not stored.
      if (width >= maxw) {
        aborted = true;
        break;
      }
      // The returned levels never end in an empty one, so lv.size() is the depth plus one.
      if (next.empty()) break;
      lv.push_back(next);
    }
    // Clears only the nodes this search marked, so st is zero again for every unnumbered node.
    for (int v : all) st[static_cast<size_t>(v)] = 0;
    return std::make_pair(lv, width);
  };

  int numbered = 0;
  // One pass per connected part of the still-unnumbered nodes.
  while (numbered < n) {
    int s = 0;
    // Start node: least degree, ties to the lowest index; an isolated node has degree 0 and is
    // numbered before any part.
    for (int i = 1; i <= n; ++i)
      if (st[static_cast<size_t>(i)] == 0 && (s == 0 || deg(i) < deg(s))) s = i;
    bool ab = false;
    // Width n + 1 cannot be reached, so this search never aborts; nc is then the size of the part.
    auto [sl, sw] = levels(s, n + 1, ab);
    int nc = 0;
    for (const auto &l : sl) nc += static_cast<int>(l.size());
    int e = 0, lastTried = 0;
    std::vector<std::vector<int>> el;
    // A candidate deeper than the start becomes the new start and the search restarts from its
    // last level.
    for (bool again = true; again;) {
      again = false;
      std::vector<int> cand = sl.back();
      for (size_t i = 1; i < cand.size(); ++i) // stable insertion sort by degree
        for (size_t j = i; j > 0 && deg(cand[j - 1]) > deg(cand[j]); --j)
          std::swap(cand[j - 1], cand[j]);
      std::vector<int> thin;
      // Of each run of equal degree only the first candidate is tried.
      for (int c : cand)
        if (thin.empty() || deg(thin.back()) != deg(c)) thin.push_back(c);
      // Widths never exceed nc, so in the pass that ends the search the first candidate always
      // sets e.
      int ew = nc + 1;
      for (int c : thin) {
        auto [cl, cw] = levels(c, ew, ab);
        lastTried = c;
        // A candidate whose width reaches the best width so far is passed over.
        if (ab) continue;
        if (cl.size() > sl.size()) {
          s = c;
          sl = cl;
          again = true;
          break;
        }
        // Not aborting means narrower than the best so far, so the last accepted candidate is the
        // narrowest of those not deeper.
        e = c;
        ew = cw;
        el = cl;
      }
    }
    // Rebuilds the end node's levels when another candidate was tried after it.
    if (lastTried != e) el = levels(e, nc + 1, ab).first;
    std::vector<int> comp;
    std::vector<long> prio(static_cast<size_t>(n + 1), 0);
    for (size_t i = 0; i < el.size(); ++i)
      for (int v : el[i]) {
        // Starting priority: distance from the end node minus 2 (degree + 1); e.g. level 3 and
        // degree 2 give -3.
        prio[static_cast<size_t>(v)] = static_cast<long>(i) - 2 * (deg(v) + 1);
        st[static_cast<size_t>(v)] = -2;
      }
    // Every node of the part is now -2, except the start, which is queued.
    std::vector<int> q{s};
    st[static_cast<size_t>(s)] = -1;
    while (!q.empty()) {
      size_t at = 0;
      // Highest priority wins, ties to the earliest position in q.
      for (size_t i = 1; i < q.size(); ++i)
        if (prio[static_cast<size_t>(q[i])] > prio[static_cast<size_t>(q[at])]) at = i;
      const int next = q[at];
      // Removal moves the last entry into the gap, which reorders later ties.
      q[at] = q.back();
      q.pop_back();
      // Only a node taken while still queued raises its neighbours and queues the waiting ones; an
      // active node taken from the queue skips this.
      if (st[static_cast<size_t>(next)] == -1)
        for (int w : nb[static_cast<size_t>(next)]) {
          prio[static_cast<size_t>(w)] += 2;
          if (st[static_cast<size_t>(w)] == -2) {
            q.push_back(w);
            st[static_cast<size_t>(w)] = -1;
          }
        }
      // Numbers run on across parts: the first part numbered takes 1..nc.
      st[static_cast<size_t>(next)] = ++numbered;
      // Each queued neighbour becomes active and gains 2, and so does each of its neighbours,
      // which pulls in nodes two links away.
      for (int w : nb[static_cast<size_t>(next)]) {
        if (st[static_cast<size_t>(w)] != -1) continue;
        prio[static_cast<size_t>(w)] += 2;
        st[static_cast<size_t>(w)] = -3; // active (any value but -1, -2 and positive)
        for (int x : nb[static_cast<size_t>(w)]) {
          prio[static_cast<size_t>(x)] += 2;
          if (st[static_cast<size_t>(x)] == -2) {
            q.push_back(x);
            st[static_cast<size_t>(x)] = -1;
          }
        }
      }
    }
  }
  // st[1..n] now holds positive numbers only.
  return {st.begin() + 1, st.end()};
}

// A model as node positions: the node count and the items of each kind.
struct Graph {
  int n = 0;
  Items lines, mpcs, ndeqs, beams, shells;
};

// Runs the real set-up on the same model: node k gets id 1000 + k and the items refer to ids
// rather than positions.
std::vector<int> renumbered(const Graph &g) {
  LayoutCounts c;
  c.numnp = g.n;
  c.numel = static_cast<std::int64_t>(g.lines.size());
  c.nummpc = static_cast<std::int64_t>(g.mpcs.size());
  c.numndeq = static_cast<std::int64_t>(g.ndeqs.size());
  c.numqb = static_cast<std::int64_t>(g.beams.size());
  c.numels = static_cast<std::int64_t>(g.shells.size());
  test::Tables t(c);
  for (int k = 1; k <= g.n; ++k) t.node(k, 1000 + k);
  auto id = [](int v) { return 1000 + v; };
  for (size_t e = 0; e < g.lines.size(); ++e)
    t.elem(static_cast<std::int32_t>(e + 1), 1, 1, id(g.lines[e][0]), id(g.lines[e][1]));
  for (size_t e = 0; e < g.mpcs.size(); ++e)
    t.mpc(static_cast<std::int32_t>(e + 1), id(g.mpcs[e][0]), id(g.mpcs[e][1]), 1, {1});
  for (size_t e = 0; e < g.ndeqs.size(); ++e)
    t.ndeq(static_cast<std::int32_t>(e + 1), id(g.ndeqs[e][0]), id(g.ndeqs[e][1]));
  for (size_t e = 0; e < g.beams.size(); ++e)
    t.beam(static_cast<std::int32_t>(e + 1), 1, 1, id(g.beams[e][0]), id(g.beams[e][1]),
           id(g.beams[e][2]));
  for (size_t e = 0; e < g.shells.size(); ++e)
    t.shell(static_cast<std::int32_t>(e + 1), 1, 1,
            {id(g.shells[e][0]), id(g.shells[e][1]), id(g.shells[e][2]), id(g.shells[e][3])});
  std::int32_t ierr = 0;
  // gritem builds the graph of the items, then renum numbers it; an error shows in ierr.
  gritem(t.m, ierr);
  renum(t.m, t.iwk(), ierr);
  EXPECT_EQ(ierr, 0);
  return {t.m.newnum.begin(), t.m.newnum.begin() + g.n};
}

// Items go in as lines, MPCs, node equalities, beams, shells; within each size this order sets the
// slot order.
std::vector<int> reference(const Graph &g) {
  Items all;
  for (const Items *part : {&g.lines, &g.mpcs, &g.ndeqs, &g.beams, &g.shells})
    all.insert(all.end(), part->begin(), part->end());
  return reference(g.n, all);
}

Graph randomGraph(std::mt19937 &rng, int n, int hubs) {
  Graph g;
  g.n = n;
  auto node = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // A few disjoint node ranges, so that there are several parts, plus some unconnected nodes.
  const int parts = node(1, 3);
  // Up to a tenth of the nodes, the highest ones, are left out of every item.
  const int used = n - node(0, n / 10);
  for (int p = 0; p < parts; ++p) {
    // Consecutive disjoint ranges: e.g. used = 95 in three parts gives 1-31, 32-63 and 64-95.
    const int lo = 1 + p * used / parts, hi = (p + 1) * used / parts;
    // A range of one node or none gets no items.
    if (hi <= lo) continue;
    // One to three items per node of the range.
    const int m = (hi - lo + 1) * node(1, 3);
    for (int k = 0; k < m; ++k) {
      const int kind = node(0, 9);
      // b is at most six above a and capped at hi, so b equals a when a is hi; kinds 0-4 make
      // about half the items lines.
      const int a = node(lo, hi), b = std::min(hi, a + node(1, 6));
      if (kind <= 4)
        g.lines.push_back({a, b});
      else if (kind == 5)
        g.mpcs.push_back({a, node(0, 3) == 0 ? a : b}); // some tie a node to itself
      else if (kind == 6)
        g.ndeqs.push_back({b, a});
      else if (kind == 7)
        g.beams.push_back({a, b, node(lo, hi)});
      else {
        const int c = node(lo, hi);
        // A shell with its last node repeated is a triangle.
        g.shells.push_back({a, b, c, node(0, 2) == 0 ? c : node(lo, hi)});
      }
    }
    // Each hub is joined to about half the nodes of its range, possibly to itself.
    for (int h = 0; h < hubs; ++h) {
      const int hub = node(lo, hi);
      for (int v = lo; v <= hi; ++v)
        if (node(0, 1) == 0) g.lines.push_back({hub, v});
    }
  }
  return g;
}

TEST(RenumReference, RandomGraphsGetTheSameNumbering) {
  std::mt19937 rng(12345);
  // Fixed seed, so the models are the same on every run; every third trial has one hub per part.
  for (int trial = 0; trial < 60; ++trial) {
    const int n = std::uniform_int_distribution<int>(1, 400)(rng);
    const Graph g = randomGraph(rng, n, trial % 3 == 0 ? 1 : 0);
    ASSERT_EQ(renumbered(g), reference(g)) << "trial " << trial << " n " << n;
  }
}

TEST(RenumReference, LongQueuesOfHubsAndGrids) {
  std::mt19937 rng(777);
  // A hub joined to every other node: a queue of about n entries.
  Graph star;
  // Node 1 has degree 2999 and every other node 1, so the search starts at node 2.
  star.n = 3000;
  for (int v = 2; v <= star.n; ++v) star.lines.push_back({1, v});
  EXPECT_EQ(renumbered(star), reference(star));
  // A grid of quadrilaterals given in a scattered order with two hubs of rigid-link fans.
  Graph grid;
  const int nx = 40, ny = 30;
  grid.n = nx * ny;
  // As 7 and 1200 share no factor, at maps the grid positions one to one onto 1..1200.
  auto at = [&](int i, int j) { return 1 + (7 * (i + nx * j)) % grid.n; };
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i)
      grid.shells.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  // Every third node is joined to one grid node by a line, every fifth to another by an MPC.
  for (int v = 1; v <= grid.n; v += 3) grid.lines.push_back({at(5, 5), v});
  for (int v = 2; v <= grid.n; v += 5) grid.mpcs.push_back({at(30, 20), v});
  EXPECT_EQ(renumbered(grid), reference(grid));
  // A larger random model with two hubs in each part.
  const Graph dense = randomGraph(rng, 2500, 2);
  EXPECT_EQ(renumbered(dense), reference(dense));
}

} // namespace
} // namespace tamos
