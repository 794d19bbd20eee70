// A small model and analysis state over local work areas for the analysis tests: both
// placements from the counts, the views, and cpar set to the counts (restored afterwards).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/layout.hpp"
#include "common/units.hpp"

namespace tamos::test {

struct AnlModel {
  explicit AnlModel(const LayoutCounts &counts) : c(counts), saved(cpar) {
    first = placeModel(c);
    second = placeAnalysis(c, first);
    a.assign(static_cast<std::size_t>(second.reqReal + 16), 0.0);
    ia.assign(static_cast<std::size_t>(std::max(first.reqInt, second.reqInt) + 16), 0);
    m = modelViews(first, Span<double>(a), Span<std::int32_t>(ia));
    an = analysisViews(second, Span<double>(a), Span<std::int32_t>(ia));
    cpar.numnp = static_cast<std::int32_t>(c.numnp);
    cpar.numel = static_cast<std::int32_t>(c.numel);
    cpar.numqb = static_cast<std::int32_t>(c.numqb);
    cpar.numels = static_cast<std::int32_t>(c.numels);
    cpar.numspc = static_cast<std::int32_t>(c.numspc);
    cpar.numsec = static_cast<std::int32_t>(c.numsec);
    cpar.nptab = static_cast<std::int32_t>(c.nptab);
    cpar.nmtab = static_cast<std::int32_t>(c.nmtab);
    cpar.numndeq = static_cast<std::int32_t>(c.numndeq);
    cpar.nummpc = static_cast<std::int32_t>(c.nummpc);
    cpar.nlcase = static_cast<std::int32_t>(c.nlcase);
    cpar.mxild = static_cast<std::int32_t>(c.mxild);
    cpar.mxrld = static_cast<std::int32_t>(c.mxrld);
    cpar.lpint = static_cast<std::int32_t>(c.lpint);
    cpar.lpreal = static_cast<std::int32_t>(c.lpreal);
    cpar.lmreal = static_cast<std::int32_t>(c.lmreal);
    cpar.llcase = static_cast<std::int32_t>(c.llcase);
    cpar.lshsta = static_cast<std::int32_t>(c.lshsta);
    cpar.kdebug = -1;
    rows.numcel = static_cast<std::int32_t>(c.numcel);
    rows.numns = static_cast<std::int32_t>(c.numns);
    rows.numgap = static_cast<std::int32_t>(c.numgap);
    rows.numrod = static_cast<std::int32_t>(c.numrod);
    rows.numtru = static_cast<std::int32_t>(c.numtru);
  }
  ~AnlModel() { cpar = saved; }
  AnlModel(const AnlModel &) = delete;
  AnlModel &operator=(const AnlModel &) = delete;

  // Integer word k (1-based) of property p.
  std::int32_t &ip(int p, int k) { return m.iptab(cpar.lpint * (p - 1) + k); }
  double &rp(int p, int k) { return m.rptab(cpar.lpreal * (p - 1) + k); }
  void node(int n, double x, double y, double z) {
    m.coord(3 * n - 2) = m.coord0(3 * n - 2) = x;
    m.coord(3 * n - 1) = m.coord0(3 * n - 1) = y;
    m.coord(3 * n) = m.coord0(3 * n) = z;
    m.idnp(n) = 100 + n;
  }

  LayoutCounts c;
  ControlParameters saved;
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
