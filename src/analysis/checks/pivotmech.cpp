// A mechanism that only pivots near zero hold: the motion that those pivots alone give a
// displacement, and whether it moves every element rigidly.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/checks/checks.hpp"
#include "common/fortfmt.hpp"
#include "common/units.hpp"

namespace tamos {

namespace {

// delta := L^-T (w at the equations where near(e), 0 elsewhere), w = L^T u: the part of u that the
// factors' columns of those equations carry (u = L^-T w for the factors L D L^T in stiff).
template <class Near>
void pivotModes(Span<const double> stiff, Span<const std::int32_t> maxa, std::int32_t neqns,
                Span<const double> u, Near near, Span<double> delta, Workers *workers) {
  for (std::int32_t e = 1; e <= neqns; ++e) delta(e) = near(e) ? u(e) : 0.0;
  // Column n holds L(n, n - j) at maxa(n) + j: (L^T u)_i = u_i + the sum over n > i of L(n, i) u_n.
  for (std::int32_t n = 2; n <= neqns; ++n) {
    const double un = u(n);
    if (un == 0.0) continue;
    const std::int32_t height = maxa(n + 1) - maxa(n) - 1;
    for (std::int32_t j = 1; j <= height; ++j)
      if (near(n - j)) delta(n - j) += stiff(maxa(n) + j) * un;
  }
  // The back sweep divides by the pivots first.
  for (std::int32_t e = 1; e <= neqns; ++e) delta(e) *= stiff(maxa(e));
  redbakAfterForward(stiff, delta, maxa, neqns, workers);
}

} // namespace

PivotMechanism pivotMechanism(const Model &m, Analysis &an, TakeHistory &take, Workers &workers,
                              std::int32_t neqns, Span<const double> diag, Span<const double> u,
                              Span<const double> motion, const ModelParts &parts,
                              std::span<const double> sizes, std::span<const char> loaded,
                              Span<double> delta, Span<double> room, const Pass &pass,
                              std::int32_t &ierr) {
  PivotMechanism out;
  const auto ratio = [&](std::int32_t e) {
    const double d = std::abs(diag(e));
    return d > 0.0 ? std::abs(an.stiff(an.maxa(e))) / d : HUGE_VAL;
  };
  const auto near = [&](std::int32_t e) { return ratio(e) < kNoisePivot; };
  bool any = false;
  for (std::int32_t e = 1; e <= neqns && !any; ++e) any = near(e);
  if (!any) return out;
  out.near = true;
  const std::int64_t nd = 6 * std::int64_t{m.cp->numnp};
  pivotModes(an.stiff, an.maxa, neqns, u, near, delta, &workers);
  std::fill(delta.begin() + neqns, delta.begin() + nd, 0.0);
  // Translations as they are, rotations times their part's size.
  const auto row = [&](std::int64_t k) { return static_cast<std::size_t>(parts.of(nodeOf(k))); };
  const auto length = [&](std::int64_t k) { return dofOf(k) <= 3 ? 1.0 : sizes[row(k)]; };
  // How far each part moves, and how far delta moves it.
  std::vector<double> reach(static_cast<std::size_t>(parts.count) + 1, 0.0), most(reach);
  for (std::int64_t k = 1; k <= nd; ++k) {
    reach[row(k)] = std::max(reach[row(k)], std::abs(motion(k)) * length(k));
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns)
      most[row(k)] = std::max(most[row(k)], std::abs(delta(e)) * length(k));
  }
  const auto share = [&](std::int32_t e, std::int64_t k) {
    const double by = std::abs(delta(e)) * length(k), r = reach[row(k)];
    return by == 0.0 ? 0.0 : (r > 0.0 ? by / r : HUGE_VAL);
  };
  const Worst w = worstShare(m, an.idof, neqns, [&](std::int32_t e, std::int64_t k) {
    return std::pair{share(e, k), 0.0};
  });
  if (w.q < kDigits) return out;
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k);
        e >= 1 && e <= neqns && std::abs(delta(e)) * length(k) < kModeRounding * most[row(k)])
      delta(e) = 0.0;
  if ((ierr = stepEnergies(m, an, take, neqns, delta, room, pass)) != 0) return out;
  // Every element that delta moves counts: where it moves a dof by kDigits of the most it moves
  // the part, too, not only of how far the part moves. A slender cantilever's mode at a pivot near
  // zero bends the span between the support and the pivot's node and carries the rest rigidly;
  // where the mode is a small part of the motion, only its rigid end would count.
  const auto moves = [&](std::int32_t e, std::int64_t k) {
    return share(e, k) >= kDigits || std::abs(delta(e)) * length(k) >= kDigits * most[row(k)];
  };
  const double deformed = worstShare(m, an.idof, neqns, [&](std::int32_t e, std::int64_t k) {
                            return std::pair{moves(e, k) ? room(e) : 0.0, 0.0};
                          }).q;
  if (deformed >= kElementRounding) return out;
  // A dangling piece: no load reaches what it moves.
  if (movesOnlyUnloaded(m, an.idof, neqns, delta, parts, sizes, loaded)) return out;
  const Worst atLoad = worstShare(m, an.idof, neqns, [&](std::int32_t e, std::int64_t k) {
    return std::pair{an.rload(k) != 0.0 ? share(e, k) : 0.0, 0.0};
  });
  out.move = atLoad.q >= kDigits ? atLoad : w;
  // Whether the loads push along the motion: their work on it against the magnitudes it is made
  // of (a pressure all round a tube does none on its turn, a force across a beam without its
  // inertia all of it).
  double work = 0.0, made = 0.0;
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k); e >= 1 && e <= neqns) {
      work += an.rload(k) * delta(e);
      made += std::abs(an.rload(k) * delta(e));
    }
  out.pushed = std::abs(work) > kBackwardError * made;
  out.pivot = HUGE_VAL;
  for (std::int64_t k = 1; k <= nd; ++k)
    if (const std::int32_t e = an.idof(k);
        e >= 1 && e <= neqns && near(e) && row(k) == row(out.move.at))
      out.pivot = std::min(out.pivot, ratio(e));
  return out;
}

void sayPivotMechanism(const char *level, const std::string &dof, double move, double pivot) {
  fput(screenAndListing(),
       "(a,a,' moves along a mechanism that rounding alone holds: the pivots near zero move it',"
       "' by',1p,e10.2,' of how far its part moves and move every element rigidly (a pivot of',"
       "e10.2,' of its diagonal)')",
       level, dof, move, pivot);
}

} // namespace tamos
