// Whether a solution carries its loads: the residual at the free equations (loads less the
// elements' internal forces) against the loads the solution was solved for, dof by dof and as the
// resultant force and moment of the whole model.
#include <algorithm>
#include <cmath>

#include "analysis/checks/checks.hpp"

namespace tamos {

namespace {

double norm3(const double (&v)[3]) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// v against a scale: 0 when v is 0, infinite when only the scale is.
double share(double v, double scale) {
  if (v == 0.0) return 0.0;
  return scale > 0.0 ? v / scale : HUGE_VAL;
}

} // namespace

NodeBox nodeBox(const Model &m) {
  const std::int32_t numnp = m.cp->numnp;
  NodeBox box;
  double lo[3], hi[3];
  for (int c = 0; c < 3; ++c) {
    lo[c] = numnp > 0 ? m.xyz(1)(c + 1) : 0.0;
    hi[c] = lo[c];
  }
  for (std::int32_t n = 1; n <= numnp; ++n)
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], m.xyz(n)(c + 1));
      hi[c] = std::max(hi[c], m.xyz(n)(c + 1));
    }
  double d2 = 0.0;
  for (int c = 0; c < 3; ++c) {
    box.centre[c] = 0.5 * (lo[c] + hi[c]);
    d2 += (hi[c] - lo[c]) * (hi[c] - lo[c]);
  }
  if (d2 > 0.0) box.size = std::sqrt(d2);
  return box;
}

LoadScale loadScale(const Model &m, Span<const std::int32_t> idof, Span<const double> b,
                    std::int32_t neqns) {
  const std::int32_t numnp = m.cp->numnp;
  LoadScale s;
  const NodeBox box = nodeBox(m);
  std::copy_n(box.centre, 3, s.centre);
  s.size = box.size;
  double forces = 0.0, moments = 0.0;
  for (std::int64_t k = 1; k <= 6 * std::int64_t{numnp}; ++k) {
    const std::int32_t e = idof(k);
    if (e < 1 || e > neqns) continue;
    (dofOf(k) <= 3 ? forces : moments) += std::abs(b(e));
  }
  s.force = forces + moments / s.size;
  s.moment = moments + forces * s.size;
  return s;
}

Balance balance(const Model &m, Span<const std::int32_t> idof, Span<const double> r,
                std::int32_t neqns, const LoadScale &s) {
  Balance out;
  double force[3] = {}, moment[3] = {};
  for (std::int64_t k = 1; k <= 6 * std::int64_t{m.cp->numnp}; ++k) {
    const std::int32_t e = idof(k);
    if (e < 1 || e > neqns) continue;
    const std::int32_t n = nodeOf(k), d = dofOf(k);
    const double v = r(e);
    if (const double q = share(std::abs(v), d <= 3 ? s.force : s.moment); q > out.dof) {
      out.dof = q;
      out.at = k;
    }
    if (d > 3) {
      moment[d - 4] += v;
      continue;
    }
    force[d - 1] += v;
    // The moment of the force about the centre of the model: x cross f.
    double x[3];
    for (int c = 0; c < 3; ++c) x[c] = m.xyz(n)(c + 1) - s.centre[c];
    const int i = d - 1, j = (i + 1) % 3, l = (i + 2) % 3;
    moment[j] += x[l] * v; // x cross e_i has x_l along e_j and -x_j along e_l
    moment[l] -= x[j] * v;
  }
  out.force = share(norm3(force), s.force);
  out.moment = share(norm3(moment), s.moment);
  return out;
}

} // namespace tamos
