// The connected parts of a model: the nodes that elements and ties join into one body. A check
// that speaks of a structure (its statics, its size, what its dofs carry) measures the part it
// speaks of, not the model beside it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "analysis/checks/checks.hpp"

namespace tamos {

namespace {

// Union-find over the nodes, by size, with the paths halved on the way up.
class Joins {
public:
  explicit Joins(std::int32_t numnp)
      : up_(static_cast<std::size_t>(numnp) + 1), size_(static_cast<std::size_t>(numnp) + 1, 1) {
    std::iota(up_.begin(), up_.end(), 0);
  }
  std::int32_t root(std::int32_t n) {
    while (up_[at(n)] != n) {
      up_[at(n)] = up_[at(up_[at(n)])];
      n = up_[at(n)];
    }
    return n;
  }
  void join(std::int32_t p, std::int32_t q) {
    p = root(p);
    q = root(q);
    if (p == q) return;
    if (size_[at(p)] < size_[at(q)]) std::swap(p, q);
    up_[at(q)] = p;
    size_[at(p)] += size_[at(q)];
  }

private:
  static std::size_t at(std::int32_t n) { return static_cast<std::size_t>(n); }
  std::vector<std::int32_t> up_, size_;
};

} // namespace

namespace {

// The parts that the elements and ties join, of the nodes for which joins(n) is true (the others
// join nothing and are of no part).
template <class Joining> ModelParts partsOf(const Model &m, Joining joining) {
  const ControlParameters &cp = *m.cp;
  const std::int32_t numnp = cp.numnp;
  Joins joins(numnp);
  ModelParts out;
  out.part.assign(static_cast<std::size_t>(numnp) + 1, 0);
  std::vector<bool> held(static_cast<std::size_t>(numnp) + 1, false);
  const auto valid = [numnp, &joining](std::int32_t n) {
    return n >= 1 && n <= numnp && joining(n);
  };
  // Joins the nodes of one element or tie (numbers outside 1..numnp are none) and marks them.
  const auto together = [&](Span<const std::int32_t> nodes) {
    std::int32_t first = 0;
    for (const std::int32_t n : nodes) {
      if (!valid(n)) continue;
      held[static_cast<std::size_t>(n)] = true;
      if (first == 0)
        first = n;
      else
        joins.join(first, n);
    }
  };
  for (std::int32_t e = 1; e <= cp.numel; ++e) together(m.elementNodes(e));
  for (std::int32_t q = 1; q <= cp.numqb; ++q) together(m.qbeamNodes(q));
  for (std::int32_t s = 1; s <= cp.numels; ++s) together(m.shellNodes(s));
  for (std::int32_t n = 1; n <= numnp; ++n)
    if (const std::int32_t master = m.msnd(n); master > 0 && valid(master)) {
      const std::int32_t pair[2] = {master, n};
      together(Span<const std::int32_t>(pair, 2));
    }
  for (std::int32_t r = 1; r <= cp.nummpc; ++r) {
    const std::int32_t pair[2] = {m.mpcPair(r).master(), m.mpcPair(r).slave()};
    together(Span<const std::int32_t>(pair, 2));
  }
  for (std::int32_t r = 1; r <= cp.numndeq; ++r) {
    const std::int32_t pair[2] = {m.ndeqPair(r).master(), m.ndeqPair(r).slave()};
    together(Span<const std::int32_t>(pair, 2));
  }
  // Parts numbered from 1 in the order of their first node.
  std::vector<std::int32_t> number(static_cast<std::size_t>(numnp) + 1, 0);
  for (std::int32_t n = 1; n <= numnp; ++n) {
    if (!held[static_cast<std::size_t>(n)]) continue;
    std::int32_t &p = number[static_cast<std::size_t>(joins.root(n))];
    if (p == 0) p = ++out.count;
    out.part[static_cast<std::size_t>(n)] = p;
  }
  return out;
}

} // namespace

ModelParts modelParts(const Model &m) {
  return partsOf(m, [](std::int32_t) { return true; });
}

ModelParts equationParts(const Model &m, Span<const std::int32_t> idof, std::int32_t neqns) {
  return partsOf(m, [&](std::int32_t n) {
    const Span<const std::int32_t> d = nodeDofs(idof, n);
    return std::any_of(d.begin(), d.end(),
                       [neqns](std::int32_t e) { return e != 0 && std::abs(e) <= neqns; });
  });
}

std::vector<double> partSizes(const Model &m, const ModelParts &parts) {
  const auto rows = static_cast<std::size_t>(parts.count) + 1;
  std::vector<std::array<double, 6>> box(
      rows, {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL});
  for (std::int32_t n = 1; n <= m.cp->numnp; ++n) {
    std::array<double, 6> &b = box[static_cast<std::size_t>(parts.of(n))];
    for (int c = 0; c < 3; ++c) {
      b[c] = std::min(b[c], m.xyz(n)(c + 1));
      b[3 + c] = std::max(b[3 + c], m.xyz(n)(c + 1));
    }
  }
  std::vector<double> size(rows, 1.0);
  for (std::size_t p = 1; p < rows; ++p) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) d2 += (box[p][3 + c] - box[p][c]) * (box[p][3 + c] - box[p][c]);
    if (d2 > 0.0) size[p] = std::sqrt(d2);
  }
  return size;
}

} // namespace tamos
