// A small model and analysis state over local work areas for the analysis tests: both
// placements from the counts, the views, and the control parameters set to the counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/units.hpp"
#include "support/counts.hpp"

namespace tamos::test {

struct AnlModel {
  explicit AnlModel(const LayoutCounts &counts) : c(counts) {
    first = placeModel(c);
    second = placeAnalysis(c, first);
    a.assign(static_cast<std::size_t>(second.reqReal + 16), 0.0);
    ia.assign(static_cast<std::size_t>(std::max(first.reqInt, second.reqInt) + 16), 0);
    m = modelViews(first, Span<double>(a), Span<std::int32_t>(ia), cp);
    an = analysisViews(second, Span<double>(a), Span<std::int32_t>(ia));
    setCounts(cp, c);
    cp.lpint = static_cast<std::int32_t>(c.lpint);
    cp.lpreal = static_cast<std::int32_t>(c.lpreal);
    cp.lmreal = static_cast<std::int32_t>(c.lmreal);
    cp.llcase = static_cast<std::int32_t>(c.llcase);
    cp.lshsta = static_cast<std::int32_t>(c.lshsta);
    rows.numcel = static_cast<std::int32_t>(c.numcel);
    rows.numns = static_cast<std::int32_t>(c.numns);
    rows.numgap = static_cast<std::int32_t>(c.numgap);
    rows.numrod = static_cast<std::int32_t>(c.numrod);
    rows.numtru = static_cast<std::int32_t>(c.numtru);
  }
  AnlModel(const AnlModel &) = delete;
  AnlModel &operator=(const AnlModel &) = delete;

  // Integer word k (1-based) of property p.
  std::int32_t &ip(int p, int k) { return m.iptab(cp.lpint * (p - 1) + k); }
  double &rp(int p, int k) { return m.rptab(cp.lpreal * (p - 1) + k); }
  void node(int n, double x, double y, double z) {
    m.coord(3 * n - 2) = m.coord0(3 * n - 2) = x;
    m.coord(3 * n - 1) = m.coord0(3 * n - 1) = y;
    m.coord(3 * n) = m.coord0(3 * n) = z;
    m.idnp(n) = 100 + n;
  }

  LayoutCounts c;
  ControlParameters cp; // the counts; m reads them
  FirstLayout first;
  SecondLayout second;
  std::vector<double> a;
  std::vector<std::int32_t> ia;
  Model m;
  Analysis an;
  StateRows rows;
};

// Captures the listing for the lifetime of the object.
struct ListingCapture {
  ListingCapture() { listing().capture(); }
  ~ListingCapture() { listing().close(); }
  std::string text() const { return listing().captured(); }
};

} // namespace tamos::test
