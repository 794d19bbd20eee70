// Front door of the uniaxial material library: the stress update and the tangent of one
// material point, by the law that its row of the material kinds (matkinds.hpp) names.
#include "material/material.hpp"
#include "material/matkinds.hpp"

namespace tamos {

MatState matstr(Span<const double> row, std::int32_t mtype, const MatState &old, double deps,
                std::int32_t &ierr) {
  const MaterialKind &k = materialKind(mtype);
  return k.stress != nullptr ? k.stress(row, old, deps, ierr) : old;
}

void mattan(double &et, Span<const double> row, std::int32_t mtype, const MatState &trial,
            const MatState &old) {
  const MaterialKind &k = materialKind(mtype);
  if (k.tangent != nullptr) k.tangent(et, row, trial, old);
}

} // namespace tamos
