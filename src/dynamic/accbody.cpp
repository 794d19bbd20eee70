// Rigid-body acceleration and spin loads on the corner points of a block of elements.
#include "dynamic/dynamic.hpp"

namespace tamos {

void accbody(std::int32_t lo, std::int32_t hi, Span<const double> fval, Span<const double> cmass,
             const std::array<Span<const double>, 12> &s, const std::array<Span<double>, 12> &t,
             const std::array<std::int32_t, 6> &sel, const std::array<double, 6> &amp) {
  // A component is on when its selector names a function value; any other selector (0, or a
  // number outside the table) leaves it off.
  bool on[6];
  bool any = false;
  for (int k = 0; k < 6; ++k) {
    on[k] = sel[k] >= 1 && sel[k] <= fval.size();
    any = any || on[k];
  }
  if (!any) return;
  auto factor = [&](int k) { return fval(sel[k]) * amp[k]; };
  auto mass = [&](int c, std::int32_t slot) {
    return cmass[4 * (static_cast<std::int64_t>(slot) - 1) + c];
  };

  // Accelerations along y, z and x (d = 1, 2, 0): every corner gets its mass times a.
  for (int d : {1, 2, 0}) {
    if (!on[d]) continue;
    const double a = factor(d);
    for (int c = 0; c < 4; ++c) {
      const Span<double> load = t[3 * c + d];
      for (std::int32_t slot = lo; slot <= hi; ++slot) load(slot) += mass(c, slot) * a;
    }
  }
  // Spins about x, y and z: each corner is pulled towards the axis by w times its mass and its
  // distance components across the axis.
  for (int axis = 0; axis < 3; ++axis) {
    if (!on[3 + axis]) continue;
    const double f = factor(3 + axis);
    const double w = f * f;
    if (w == 0.0) continue;
    for (int c = 0; c < 4; ++c)
      for (int d = 0; d < 3; ++d) {
        if (d == axis) continue;
        const Span<double> load = t[3 * c + d];
        const Span<const double> pos = s[3 * c + d];
        for (std::int32_t slot = lo; slot <= hi; ++slot)
          load(slot) -= pos(slot) * w * mass(c, slot);
      }
  }
}

} // namespace tamos
