// Nodal forces and enforced displacements of a load increment.
#include <cassert>
#include <cstdlib>

#include "analysis/analysis.hpp"
#include "common/control.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

// The item line of the debug listing: user node id, "=>", the node vector.
void itemLine(std::int32_t id, const double (&w)[6]) {
  static const Format f("(i5,'=>',6e11.4)");
  fput(listing(), f, id, w[0], w[1], w[2], w[3], w[4], w[5]);
}

} // namespace

std::int32_t nodeLoadCode(const Model &m, std::int32_t n) {
  const std::int32_t master = m.msnd(n);
  return master > 0 || (master < 0 && -master <= m.cp->nummpc) ? 11 : 0;
}

void nfload(Span<double> dload, std::int32_t nincr, const LoadSlot &forces,
            Span<const std::int32_t> idof, const Model &m, Trace tr) {
  const bool debug = tr.at(1);
  if (debug) {
    lput(listing(), " ** nordal force **");
    fput(listing(), "(' ex_node',4x,'fx',8x,'fy',8x,'fz',8x,'mx',8x,'my',8x,'mz')");
  }
  for (std::int64_t k = 1; k <= forces.count; ++k) {
    const auto it = forces.item<NodeLoadItem>(k);
    const std::int32_t n = it.node(), d = it.dof();
    assert(d >= 1 && d <= 6);
    double w[6] = {};
    w[d - 1] = it.value() / nincr;
    const std::int32_t code = nodeLoadCode(m, n);
    double v[12];
    std::int32_t eq[12], count = 0;
    const std::int32_t node[1] = {n};
    gathdof(Span<double>(v, 12), Span<std::int32_t>(eq, 12), count, code, nodeDofs(idof, n),
            Span<const double>(w, 6), Span<const std::int32_t>(node, 1), m.msnd, m.coord, 1,
            m.mpctb, m.cp->nummpc, MpcMasters{m.mpcnd, idof});
    asmvec(dload, Span<const std::int32_t>(eq, 12), Span<const double>(v, 12), count);
    if (debug) itemLine(m.idnp(n), w);
  }
}

void edload(Span<double> edvec, std::int32_t nincr, const LoadSlot &enforced,
            Span<const std::int32_t> idof, const Model &m, Trace tr) {
  const bool debug = tr.at(1);
  if (debug) lput(listing(), "** incr enforced disp vector(edload)**");
  for (std::int64_t k = 1; k <= enforced.count; ++k) {
    const auto it = enforced.item<NodeLoadItem>(k);
    const std::int32_t n = it.node(), d = it.dof();
    assert(d >= 1 && d <= 6);
    double w[6] = {};
    w[d - 1] = it.value() / nincr;
    // The value goes to the item's own dof, which the case restrains (edfix); a slave's
    // enforced displacement is not carried over to its master.
    edvec(std::abs(nodeDofs(idof, n)(d))) = w[d - 1];
    if (debug) itemLine(m.idnp(n), w);
  }
}

} // namespace tamos
