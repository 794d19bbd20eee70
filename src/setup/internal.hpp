// Helpers shared by the set-up stages: the sizes of the renumbering lists and a sorted index of
// user ids, built once per stage, so that ids resolve to table positions without a search
// through the whole table for every reference.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/control.hpp"
#include "common/span.hpp"
#include "material/matkinds.hpp"

namespace tamos {
struct Model;
}

namespace tamos::setupdetail {

// Graph items of the renumbering and the length of their node list.
inline std::int64_t itemCount(const ControlParameters &cp) {
  return std::int64_t{cp.numel} + cp.nummpc + cp.numndeq + cp.numqb + cp.numels;
}
inline std::int64_t npnLength(const ControlParameters &cp) {
  return 2 * (std::int64_t{cp.numel} + cp.nummpc + cp.numndeq) + 3 * std::int64_t{cp.numqb} +
         4 * std::int64_t{cp.numels};
}

class IdIndex {
public:
  explicit IdIndex(Span<const std::int32_t> ids) {
    byId_.reserve(static_cast<std::size_t>(ids.size()));
    for (std::int64_t k = 0; k < ids.size(); ++k)
      byId_.emplace_back(ids[k], static_cast<std::int32_t>(k + 1));
    std::sort(byId_.begin(), byId_.end());
  }
  // 1-based position of the first entry with this id, 0 when there is none.
  std::int32_t first(std::int32_t id) const {
    auto it = std::lower_bound(byId_.begin(), byId_.end(), Entry(id, 0));
    return it != byId_.end() && it->first == id ? it->second : 0;
  }
  // 1-based position of the last entry with this id, 0 when there is none.
  std::int32_t last(std::int32_t id) const {
    auto it = std::upper_bound(byId_.begin(), byId_.end(), Entry(id, INT32_MAX));
    return it != byId_.begin() && (it - 1)->first == id ? (it - 1)->second : 0;
  }

private:
  using Entry = std::pair<std::int32_t, std::int32_t>;
  std::vector<Entry> byId_;
};

// The type codes that may stand at place u, as a message lists them ("-1, 0 to 10, 19 to 21, 30
// and 31"), from the material table: runs of three codes or more as a range, -1 on its own.
std::string typesAt(MatUse u);

// Whether element e (counted over the two-node elements, the three-node beams and the shells in
// turn) has a material with a specific gravity (field 3): only those take a share of an /acce
// load.
bool weighs(const Model &m, std::int32_t e);
// The largest modulus among the materials that property p gives its elements (0 when none).
double largestModulus(const Model &m, std::int32_t p);

} // namespace tamos::setupdetail
