// Shells numbered the other way round from their neighbours. A shell's normal points to the side
// from which its nodes run counter-clockwise, and a pressure (/sufl) pushes against it: one row of
// shells whose nodes run the other way (2, 1, 101, 102 among neighbours numbered 1, 2, 102, 101)
// took its pressure in the opposite direction, without a word. Two shells that share an edge and
// run it the same way have opposite normals there. Where the surface is smooth (the two normals,
// one turned over, lie within kSmooth of each other) that is a numbering against the neighbour;
// across a fold, a box's corner or a shell meeting several others at one edge it is not judged
// (a box may be numbered with its normals along the axes). The shells joined by smooth edges are
// given each a side relative to one of them; where some run the other way from the others, a
// warning on the screen and the listing names the fewer, with a shared edge and its neighbour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"
#include "setup/setup.hpp"

namespace tamos {

namespace {

// The cosine of the largest angle between the normals of two shells (one turned over where they
// run their edge the same way) at which their edge is smooth: 72 degrees, beyond the 60 degrees
// of a hexagonal tube, short of a box's 90.
constexpr double kSmooth = 0.3;

struct V3 {
  double x, y, z;
};
V3 sub(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The unit normal of shell s: of its diagonals for a four-node shell, of its edges for a
// triangle; (0, 0, 0) for a shell of no area.
V3 normalOf(const Model &m, std::int32_t s) {
  const Span<const std::int32_t> n = m.shellNodes(s);
  auto at = [&](int k) {
    const Span<const double> c = m.xyz(n(k));
    return V3{c(1), c(2), c(3)};
  };
  const V3 v = n(3) == n(4) ? cross(sub(at(2), at(1)), sub(at(3), at(1)))
                            : cross(sub(at(3), at(1)), sub(at(4), at(2)));
  const double len = std::sqrt(dot(v, v));
  return len > 0 ? V3{v.x / len, v.y / len, v.z / len} : V3{0, 0, 0};
}

// An edge of a shell as it runs it, from node a to node b; `key` names it whichever way it runs.
struct Edge {
  std::int64_t key;
  std::int32_t a, b, shell;
};

// A smooth edge from one shell to another: `same` when they run it the same way; a, b the edge as
// `shell` runs it.
struct Link {
  std::int32_t shell, other;
  bool same;
  std::int32_t a, b;
};

// The smooth edges of every shell with its neighbours: links(s), in the order of the edges.
class SmoothLinks {
public:
  explicit SmoothLinks(const Model &m) {
    const std::int32_t ns = m.cp->numels;
    std::vector<V3> normal(static_cast<std::size_t>(ns) + 1);
    std::vector<Edge> edges;
    edges.reserve(4 * static_cast<std::size_t>(ns));
    for (std::int32_t s = 1; s <= ns; ++s) {
      normal[static_cast<std::size_t>(s)] = normalOf(m, s);
      const Span<const std::int32_t> n = m.shellNodes(s);
      const int corners = n(3) == n(4) ? 3 : 4;
      for (int k = 1; k <= corners; ++k) {
        const std::int32_t a = n(k), b = n(k % corners + 1);
        const std::int64_t key = (std::int64_t{std::min(a, b)} << 32) | std::max(a, b);
        if (a != b) edges.push_back({key, a, b, s});
      }
    }
    // The shells of each edge side by side, in the order of the shells.
    std::sort(edges.begin(), edges.end(), [](const Edge &p, const Edge &q) {
      return p.key != q.key ? p.key < q.key : p.shell < q.shell;
    });
    std::vector<Link> found;
    found.reserve(edges.size());
    for (std::size_t i = 0; i < edges.size();) {
      std::size_t j = i + 1;
      while (j < edges.size() && edges[j].key == edges[i].key) ++j;
      for (std::size_t p = i; p < j; ++p)
        for (std::size_t q = p + 1; q < j; ++q) {
          const Edge &e = edges[p], &f = edges[q];
          const bool same = e.a == f.a;
          const double d = dot(normal[static_cast<std::size_t>(e.shell)],
                               normal[static_cast<std::size_t>(f.shell)]);
          // A fold, or a shell of no area, is not smooth.
          if (e.shell == f.shell || (same ? -d : d) < kSmooth) continue;
          found.push_back({e.shell, f.shell, same, e.a, e.b});
          found.push_back({f.shell, e.shell, same, f.a, f.b});
        }
      i = j;
    }
    // The links of shell s are links_[first_[s - 1] .. first_[s] - 1].
    first_.assign(static_cast<std::size_t>(ns) + 1, 0);
    for (const Link &l : found) ++first_[static_cast<std::size_t>(l.shell)];
    for (std::size_t s = 1; s < first_.size(); ++s) first_[s] += first_[s - 1];
    links_.resize(found.size());
    std::vector<std::size_t> next(first_.begin(), first_.end() - 1);
    for (const Link &l : found) links_[next[static_cast<std::size_t>(l.shell - 1)]++] = l;
  }
  bool empty() const { return links_.empty(); }
  std::span<const Link> of(std::int32_t s) const {
    return {links_.data() + first_[static_cast<std::size_t>(s - 1)],
            links_.data() + first_[static_cast<std::size_t>(s)]};
  }

private:
  std::vector<Link> links_;
  std::vector<std::size_t> first_;
};

// Gives every shell of the group that `start` belongs to its side relative to `start` (+1 or -1)
// by a walk across the smooth edges, and returns the group.
std::vector<std::int32_t> walk(const SmoothLinks &links, std::int32_t start,
                               std::vector<std::int8_t> &side) {
  std::vector<std::int32_t> group, stack{start};
  side[static_cast<std::size_t>(start)] = 1;
  while (!stack.empty()) {
    const std::int32_t s = stack.back();
    stack.pop_back();
    group.push_back(s);
    const std::int8_t own = side[static_cast<std::size_t>(s)];
    for (const Link &l : links.of(s)) {
      std::int8_t &o = side[static_cast<std::size_t>(l.other)];
      if (o != 0) continue;
      o = static_cast<std::int8_t>(l.same ? -own : own);
      stack.push_back(l.other);
    }
  }
  return group;
}

// The warning for the shells `named` (ascending) of a group of `size` shells joined by smooth
// edges, which run the other way round from the others (of side `odd`).
void warnTurned(const Model &m, const SmoothLinks &links, const std::vector<std::int32_t> &named,
                std::size_t size, const std::vector<std::int8_t> &side, std::int8_t odd) {
  constexpr std::size_t kNamed = 8;
  std::string ids;
  for (std::size_t k = 0; k < named.size() && k < kNamed; ++k)
    ids += fstr("(a,i0)", k == 0 ? "" : ", ", m.idsh(named[k]));
  if (named.size() > kNamed)
    ids += fstr("(' and',i8,' more')", static_cast<std::int64_t>(named.size() - kNamed));
  // An edge that the first of them runs as a neighbour of the other side does.
  const std::int32_t s0 = named.front();
  const std::int64_t line =
      cardLine(m.lines, CardLines::elements, m.idel.size() + m.idqb.size() + s0);
  std::string example;
  for (const Link &l : links.of(s0)) {
    if (!l.same || side[static_cast<std::size_t>(l.other)] == odd) continue;
    example = fstr("('; element id=',i0,' (card on line',i8,') runs the edge from node id',i8,"
                   "' to node id',i8,' as element id=',i0,' does')",
                   m.idsh(s0), line, m.idnp(l.a), m.idnp(l.b), m.idsh(l.other));
    break;
  }
  fput(screenAndListing(),
       "(' ** warning ** the nodes of shell element id= ',a,' (',i0,' of the',i8,' shells',"
       "' joined by smooth edges) run the other way round from their neighbours'', so',"
       "' their normals point against the neighbours'': a pressure (/sufl) pushes them the',"
       "' other way, and their top and bottom layers are swapped',a)",
       ids, static_cast<std::int64_t>(named.size()), static_cast<std::int64_t>(size), example);
}

} // namespace

void chkorient(const Model &m) {
  const std::int32_t ns = m.cp->numels;
  if (ns < 2) return;
  const SmoothLinks links(m);
  if (links.empty()) return;
  std::vector<std::int8_t> side(static_cast<std::size_t>(ns) + 1, 0);
  for (std::int32_t start = 1; start <= ns; ++start) {
    if (side[static_cast<std::size_t>(start)] != 0 || links.of(start).empty()) continue;
    const std::vector<std::int32_t> group = walk(links, start, side);
    const auto turned = std::count_if(group.begin(), group.end(), [&](std::int32_t s) {
      return side[static_cast<std::size_t>(s)] < 0;
    });
    if (turned == 0) continue;
    // The fewer are the ones numbered the other way (at a tie, those without the group's first).
    const std::int8_t odd = 2 * static_cast<std::size_t>(turned) <= group.size() ? -1 : 1;
    std::vector<std::int32_t> named;
    for (const std::int32_t s : group)
      if (side[static_cast<std::size_t>(s)] == odd) named.push_back(s);
    std::sort(named.begin(), named.end());
    warnTurned(m, links, named, group.size(), side, odd);
  }
}

} // namespace tamos
